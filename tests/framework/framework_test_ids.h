// Resources of the framework tests (framework_test.rc).
#pragma once

#define IDD_TEST_DIALOG 500
#define IDC_TEST_EDIT 501
#define IDC_TEST_BUTTON 502
#define IDC_TEST_LABEL 503
