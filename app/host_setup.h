// What the command sets up around the interpreter: the module from the plug-in folder
// beside the executable, and the host's prompt line on standard error.
#pragma once
#include <string>

class Interp;

class HostSetup {
 public:
  explicit HostSetup(const char* argv0);
  ~HostSetup();
  void Attach(Interp& ip);

 private:
  std::string plugin_dir_;
};
