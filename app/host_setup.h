// What the command sets up around the interpreter: the module from the plug-in folder
// beside the executable, the host's prompt line and message boxes on standard error, and
// on a terminal the Escape key as the host's Escape-key state.
#pragma once
#include <memory>
#include <string>

class Interp;

class HostSetup {
 public:
  explicit HostSetup(const char* argv0);
  ~HostSetup();
  HostSetup(const HostSetup&) = delete;
  HostSetup& operator=(const HostSetup&) = delete;
  // Loads the plug-ins; messages about modules that failed go to standard error.
  void LoadPlugins();
  // While a script runs on a terminal, an Escape key press sets the Escape-key state.
  void WatchEscapeKey();

 private:
  struct EscapeWatch;
  std::string plugin_dir_;
  std::unique_ptr<EscapeWatch> escape_;
};
