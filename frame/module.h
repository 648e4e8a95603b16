// The module itself: its instance handle, its resources (string table and panel templates)
// and where it lies on disk.
#pragma once
#include "host/ui/resource.h"

namespace qmk {

// Stored when the library is attached; null before.
HINSTANCE ModuleInstance();
// The module's resource table, registered with the host under the instance handle.
ModuleResources& Resources();
// Adds a panel template to the module's resources (class files do this at start-up).
struct DialogTemplateRegistrar {
  explicit DialogTemplateRegistrar(const DlgTemplate& t);
};
// The folder holding the module file, with a trailing separator; empty when unknown.
MSTR ModuleFolder();

}  // namespace qmk

// String id of the module's string table into one shared 256-character buffer, which the
// next call overwrites; null while no instance handle is stored or for a missing string.
const MCHAR* GetResString(int id);
