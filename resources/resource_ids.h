// Identifiers of the program's embedded resources and of the controls in its dialog templates.
// Shared by the .rc (compiled by windres, hence plain macros) and the C++ code.
#pragma once

// Icon, templates, strings.
#define IDI_APP_ICON 128
#define IDD_SVTPATCHER_DIALOG 102
#define IDD_OPTION_POPUP 103
#define IDS_ABOUTBOX 101
#define IDM_ABOUTBOX 0x0010  // system-menu command of the about item

// Pictures (resource type "PNG").
#define IDB_PNG_BACKGROUND 129
#define IDB_PNG_OVERLAY 130
#define IDB_PNG_LEFT_PANEL 131
#define IDB_PNG_NOTICE_FRAME 132
#define IDB_PNG_TITLE_MARK 133
#define IDB_PNG_CLOSE 134
#define IDB_PNG_CLOSE_HOVER 135
#define IDB_PNG_MINIMIZE 136
#define IDB_PNG_MINIMIZE_HOVER 137
#define IDB_PNG_SETTINGS 138
#define IDB_PNG_SETTINGS_HOVER 139
#define IDB_PNG_HOMEPAGE 140
#define IDB_PNG_HOMEPAGE_HOVER 141
#define IDB_PNG_MEMBERSHIP 142
#define IDB_PNG_MEMBERSHIP_HOVER 143
#define IDB_PNG_NOTICE 144
#define IDB_PNG_NOTICE_HOVER 145
#define IDB_PNG_GUIDE 146
#define IDB_PNG_GUIDE_HOVER 147
#define IDB_PNG_SUPPORT 148
#define IDB_PNG_SUPPORT_HOVER 149
#define IDB_PNG_START_DISABLED 150  // also the backdrop the window paints under the start button
#define IDB_PNG_START 151
#define IDB_PNG_START_HOVER 152
#define IDB_PNG_AUTOSTART 153
#define IDB_PNG_AUTOSTART_HOVER 154
#define IDB_PNG_AUTOSTART_ON 155
#define IDB_PNG_AUTOSTART_ON_HOVER 156
#define IDB_PNG_FILECHECK 157
#define IDB_PNG_FILECHECK_HOVER 158

// Sounds (resource type "WAVE"): PCM, one channel, 44,100 Hz, 16 bits.
#define IDW_HOVER 159
#define IDW_CLICK 160

// Main window (template 102).
#define IDC_BTN_GUIDE 1001
#define IDC_BTN_START 1002
#define IDC_CHK_AUTOSTART 1003
#define IDC_BTN_CLOSE 1004
#define IDC_BTN_MINIMIZE 1005
#define IDC_BTN_SETTINGS 1006
#define IDC_BTN_HOMEPAGE 1007
#define IDC_BTN_MEMBERSHIP 1008
#define IDC_BTN_NOTICE 1009
#define IDC_BTN_SUPPORT 1011
#define IDC_BTN_FILECHECK 1012
#define IDC_NOTICE_BROWSER 1013
#define IDC_TXT_PERCENT 1014
#define IDC_TXT_STATUS 1015
#define IDC_TXT_COUNTER 1016
#define IDC_TXT_TIME_LABEL 1017
#define IDC_TXT_TIME 1018
#define IDC_PROGRESS_FILE 1020
#define IDC_PROGRESS_TOTAL 1021
#define IDC_PICTURE (-1)

// Game settings dialog (template 103).
#define IDC_GRP_RESOLUTION 1031
#define IDC_CMB_WINMODE 1032
#define IDC_CMB_RESOLUTION 1033
#define IDC_LBL_RESOLUTION 1034
#define IDC_BTN_DEFAULTS 1035
#define IDC_BTN_SETTINGS_OK 1036
#define IDC_BTN_SETTINGS_CANCEL 1037
#define IDC_LBL_WINMODE 1038
#define IDC_LBL_DIRECTX 1039
#define IDC_CMB_DIRECTX 1040
