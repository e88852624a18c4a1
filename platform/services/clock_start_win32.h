// What a benchmark process asks of Windows for its clock at start (TimerPeriodScope), through calls
// a test can replace: the 1 ms timer period, and no power throttling of the process.
#pragma once

#include "platform/win32/windows_include.h"

struct ClockStartCalls {
    UINT(WINAPI* beginPeriod)(UINT period);
    UINT(WINAPI* endPeriod)(UINT period);
    // Null where kernel32 has no SetProcessInformation (before Windows 8).
    BOOL(WINAPI* setProcessInformation)
    (HANDLE process, PROCESS_INFORMATION_CLASS what, LPVOID information, DWORD size);
};

// timeBeginPeriod and timeEndPeriod of winmm, SetProcessInformation looked up in kernel32.
ClockStartCalls SystemClockStartCalls();

// The 1 ms timer period, and the process opted out of execution-speed throttling and of the
// throttling that ignores its timer period. Returns whether Windows took the opt-out (false where
// it cannot be asked or refuses: older versions know neither the call nor the class).
bool StartClock(const ClockStartCalls& calls);
// Ends the 1 ms period StartClock began.
void StopClock(const ClockStartCalls& calls);
