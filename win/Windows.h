#pragma once
// The Win32 API for the program's units, included here alone: Windows 10 functions
// (per-monitor DPI), and without the GetMessage macro, which would rename the core's
// Exception::GetMessage in any unit that sees both. The units call GetMessageW by name.

#ifndef _WIN32_WINNT
#define _WIN32_WINNT 0x0A00
#endif
#ifndef WINVER
#define WINVER 0x0A00
#endif
#include <windows.h>

#undef GetMessage
