// GDI+'s C++ classes, with the COM types they use that WIN32_LEAN_AND_MEAN leaves out.
#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>
