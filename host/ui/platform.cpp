/*
 * Process services on POSIX. The clock counts milliseconds from static initialisation unless a
 * fake time is set; with a fake time, Sleep advances the clock instead of blocking. Module paths
 * come from dladdr, or from the executable's /proc link when the module handle is null.
 */
#include "host/ui/platform.h"

#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <thread>

namespace {
// -1 means real time; any value of 0 or above is the frozen clock.
clock_ms g_fake = -1;
const auto g_start = std::chrono::steady_clock::now();
}  // namespace

clock_ms HostClock() {
  if (g_fake >= 0) return g_fake;
  return clock_ms(std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - g_start)
                      .count());
}

void SetFakeClock(clock_ms ms) { g_fake = ms < 0 ? -1 : ms; }

void Sleep(DWORD ms) {
  // With a fake clock, Sleep returns at once and moves time forward, so sleeping 100 ms from 500
  // reads 600.
  if (g_fake >= 0) g_fake += clock_ms(ms);
  else std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

HINSTANCE ModuleFromAddress(const void* address) {
  Dl_info info{};
  if (!address || !dladdr(address, &info)) return nullptr;
  // The image's base address serves as the module handle.
  return info.dli_fbase;
}

DWORD GetModuleFileNameW(HINSTANCE module, MCHAR* buf, DWORD max) {
  if (!buf || max == 0) return 0;
  buf[0] = 0;
  std::string path;
  if (!module) {
    char tmp[PATH_MAX];
    // A null module means the executable itself; one byte of tmp is kept free.
    ssize_t n = readlink("/proc/self/exe", tmp, sizeof tmp - 1);
    if (n <= 0) return 0;
    path.assign(tmp, size_t(n));
  } else {
    Dl_info info{};
    if (!dladdr(module, &info) || !info.dli_fname) return 0;
    // realpath resolves links; if it fails, the name dladdr gave is used as it is.
    char* real = realpath(info.dli_fname, nullptr);
    path = real ? real : info.dli_fname;
    std::free(real);
  }
  MSTR w = Utf8ToWide(path);
  // A path that does not fit along with its terminator yields 0 and leaves buf empty rather than
  // being cut short.
  if (w.size() >= max) return 0;
  for (size_t i = 0; i < w.size(); ++i) buf[i] = w[i];
  buf[w.size()] = 0;
  return DWORD(w.size());
}

MSTR PathFolder(const MSTR& path) {
  size_t slash = path.find_last_of(_M("/\\"));
  // The folder keeps its trailing separator; a bare file name gives an empty string.
  return slash == MSTR::npos ? MSTR() : path.substr(0, slash + 1);
}
