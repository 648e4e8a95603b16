// Plug-in modules: shared libraries in the plug-in folder with the six entry points. The
// host loads each once, asks for its classes and registers every one it gets.
#pragma once
#include <vector>

#include "host/scene/maxtypes.h"

class ClassDesc;

struct LoadedPlugin {
  MSTR path;
  void* handle = nullptr;
  MSTR description;
  ULONG version = 0;
  std::vector<ClassDesc*> classes;  // registered classes (rows answering null are skipped)
};

// The plug-in interface version modules must report.
constexpr ULONG VERSION_3DSMAX = 0x46502E00;

// Loads one module; false with a message when it is missing, lacks an entry point, reports
// another interface version or refuses to initialise. A module already loaded is not
// loaded again (true).
bool LoadPlugin(const MSTR& path, MSTR* error = nullptr);
// Loads every ".dlm" of a folder (sorted by name); returns how many loaded.
int LoadPluginFolder(const MSTR& folder, std::vector<MSTR>* errors = nullptr);
const std::vector<LoadedPlugin>& LoadedPlugins();
