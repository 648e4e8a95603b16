// Platform services of the host's process: the run-time clock, sleeping, and where a module
// lies on disk.
#pragma once
#include "host/scene/maxtypes.h"

using clock_ms = long;
// Milliseconds of the run-time clock (1000 ticks a second); tests may fix it.
clock_ms HostClock();
// Fixes the clock at ms (Sleep then advances it); a negative value returns to real time.
void SetFakeClock(clock_ms ms);
void Sleep(DWORD ms);

// Full path of the module whose image holds address (a module handle is such an address);
// the number of characters written, 0 on failure.
DWORD GetModuleFileNameW(HINSTANCE module, MCHAR* buf, DWORD max);
// The handle (image base) of the module holding this address, or null.
HINSTANCE ModuleFromAddress(const void* address);
// Splits a path into its folder (with the trailing separator) and file name.
MSTR PathFolder(const MSTR& path);
