/*
 * Loads plug-in shared libraries and registers the classes they describe. LoadPlugin first puts
 * the path in a canonical form and skips a module already in the process-wide list. It then opens
 * the library, checks the six entry points, the reported interface version and initialisation,
 * registers each class descriptor the module returns and records the module. LoadPluginFolder
 * gathers a folder's ".dlm" files, sorts them and passes each to LoadPlugin, collecting the
 * messages of those that fail.
 */
#include "host/scene/plugins.h"

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>

#include "host/scene/classdesc.h"

namespace {

std::vector<LoadedPlugin>& Plugins() {
  static std::vector<LoadedPlugin> p;
  return p;
}

void Fail(MSTR* error, const MSTR& text) {
  if (error) *error = text;
}

}  // namespace

const std::vector<LoadedPlugin>& LoadedPlugins() { return Plugins(); }

bool LoadPlugin(const MSTR& path, MSTR* error) {
  std::error_code ec;
  // weakly_canonical makes two spellings of one existing file compare equal. If it fails, the path
  // is used exactly as given, so the duplicate check then matches only that spelling.
  std::filesystem::path p = std::filesystem::weakly_canonical(WideToUtf8(path), ec);
  MSTR full = Utf8ToWide(ec ? WideToUtf8(path) : p.string());
  for (const LoadedPlugin& lp : Plugins())
    if (lp.path == full) return true;

  // RTLD_NOW resolves every symbol here, so a module with unresolved imports fails at load instead
  // of at its first call.
  void* h = dlopen(WideToUtf8(full).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!h) {
    const char* why = dlerror();
    Fail(error, MSTR(_M("Cannot load ")) + full + _M(": ") + Utf8ToWide(why ? why : ""));
    return false;
  }
  using DescFn = const MCHAR* (*)();
  using CountFn = int (*)();
  using ClassFn = ClassDesc* (*)(int);
  using VersionFn = ULONG (*)();
  using InitFn = int (*)();
  auto desc = reinterpret_cast<DescFn>(dlsym(h, "LibDescription"));
  auto count = reinterpret_cast<CountFn>(dlsym(h, "LibNumberClasses"));
  auto cls = reinterpret_cast<ClassFn>(dlsym(h, "LibClassDesc"));
  auto ver = reinterpret_cast<VersionFn>(dlsym(h, "LibVersion"));
  auto init = reinterpret_cast<InitFn>(dlsym(h, "LibInitialize"));
  auto shut = reinterpret_cast<InitFn>(dlsym(h, "LibShutdown"));
  // Nothing from the module is registered yet, so each rejection from here on only needs to close
  // the library again.
  if (!desc || !count || !cls || !ver || !init || !shut) {
    Fail(error, MSTR(_M("Not a plug-in module (entry points missing): ")) + full);
    dlclose(h);
    return false;
  }
  if (ver() != VERSION_3DSMAX) {
    Fail(error, MSTR(_M("Plug-in built for another host version: ")) + full);
    dlclose(h);
    return false;
  }
  if (!init()) {
    Fail(error, MSTR(_M("Plug-in refused to initialise: ")) + full);
    dlclose(h);
    return false;
  }
  LoadedPlugin lp;
  lp.path = full;
  lp.handle = h;  // never closed: instances of its classes may live until the process ends
  lp.description = desc() ? desc() : _M("");
  lp.version = ver();
  for (int i = 0, n = count(); i < n; ++i) {
    ClassDesc* cd = cls(i);
    if (cd && ClassDirectory::Get().Register(cd)) lp.classes.push_back(cd);
  }
  Plugins().push_back(lp);
  return true;
}

int LoadPluginFolder(const MSTR& folder, std::vector<MSTR>* errors) {
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(WideToUtf8(folder), ec))
    if (e.is_regular_file() && e.path().extension() == ".dlm") files.push_back(e.path());
  if (ec && errors) errors->push_back(MSTR(_M("Cannot read the plug-in folder ")) + folder);
  // Sorting fixes the load order, and so the registration order, whatever order the directory
  // listing returns.
  std::sort(files.begin(), files.end());
  int loaded = 0;
  for (const auto& f : files) {
    MSTR err;
    if (LoadPlugin(Utf8ToWide(f.string()), &err)) ++loaded;
    else if (errors) errors->push_back(err);
  }
  return loaded;
}
