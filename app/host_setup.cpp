// Finds the plug-in folder from the executable's own path.
#include "app/host_setup.h"

#include <climits>
#include <cstdlib>
#include <string>

#include "host/script/interp.h"

#ifndef QMK_PLUGIN_SUBDIR
#define QMK_PLUGIN_SUBDIR "plugins"
#endif

namespace {
std::string ExeDir(const char* argv0) {
  char buf[PATH_MAX];
  std::string path;
  if (realpath("/proc/self/exe", buf)) {
    path = buf;
  } else if (argv0 && realpath(argv0, buf)) {
    path = buf;
  }
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}
}  // namespace

HostSetup::HostSetup(const char* argv0) {
  plugin_dir_ = ExeDir(argv0) + "/" + QMK_PLUGIN_SUBDIR;
}

HostSetup::~HostSetup() = default;

void HostSetup::Attach(Interp&) {}
