/*
 * Keeps the module's instance handle and its resource table for the host. A library constructor
 * captures the handle and registers the table, and a destructor unregisters it. GetResString reads
 * strings back through the stored handle. Panel templates join the same table through
 * DialogTemplateRegistrar. Resources builds the table on its first call, so registrars and Attach
 * all reach one object whatever order they run in.
 */
#include "frame/module.h"

#include "frame/resource_ids.h"
#include "host/ui/platform.h"

namespace qmk {

namespace {
HINSTANCE g_instance = nullptr;
}

HINSTANCE ModuleInstance() { return g_instance; }

ModuleResources& Resources() {
  // A function-local static is built once, on the first call, so every caller shares this table;
  // the second member, the panel templates, starts empty and is filled by registrars.
  static ModuleResources res{
      {{IDS_QSLICE, _M("Q_Slice")},
       {IDS_PARAMS, _M("Parameters")},
       {IDS_QARRAY, _M("Q_Array")},
       {IDS_QMOUTAIN, _M("Q_Moutain")},
       {IDS_QPATHDEFORM, _M("Q_PathDeform")},
       {IDS_PICK_PATH, _M("Pick the Path")},
       {IDS_QRAIL, _M("Q_Rail")},
       {IDS_PICK_RAIL, _M("Pick the Rail Object (Right Click the Button to Remove)")},
       {IDS_PICK_COLUMN, _M("Pick the Column Object (Right Click the Button to Remove)")},
       {IDS_QSLOT, _M("Q_Slot")},
       {IDS_START_POINT, _M("Start Point")},
       {IDS_QSCALE, _M("Q_Scale")},
       {IDS_CONTROL_POINTS, _M("Control Points")},
       {IDS_CENTER, _M("Center")},
       {IDS_QTILE, _M("Q_Tile")},
       {IDS_PICK_TILE, _M("Pick the Tile Object (Right Click the Button to Remove)")},
       {IDS_QDASHLINE, _M("Q_DashLine")},
       {IDS_QTERRAIN, _M("Q_Terrain")},
       {IDS_QSECTIONBOX, _M("Q_SectionBox")}},
      {}};
  return res;
}

DialogTemplateRegistrar::DialogTemplateRegistrar(const DlgTemplate& t) { Resources().dialogs[t.id] = t; }

MSTR ModuleFolder() {
  MCHAR path[4096];
  // A null handle and a failed lookup both give an empty string, which matches the header's "empty
  // when unknown".
  if (!g_instance || !GetModuleFileNameW(g_instance, path, 4096)) return MSTR();
  return PathFolder(path);
}

namespace {
// The library's attach routine: store the handle and hand the host our resources. The
// host's language-pack locale and thread notices need nothing here.
__attribute__((constructor)) void Attach() {
  // The handle is looked up from the address of a function inside this library, so it names this
  // module and not the host executable.
  g_instance = ModuleFromAddress(reinterpret_cast<const void*>(&Attach));
  RegisterModuleResources(g_instance, &Resources());
}

__attribute__((destructor)) void Detach() {
  // This is skipped when Attach never stored a handle, so nothing is unregistered that was not
  // registered.
  if (g_instance) UnregisterModuleResources(g_instance);
}
}  // namespace

}  // namespace qmk

const MCHAR* GetResString(int id) {
  static MCHAR buf[256];
  if (!qmk::ModuleInstance()) return nullptr;
  return LoadStringW(qmk::ModuleInstance(), UINT(id), buf, 256) ? buf : nullptr;
}
