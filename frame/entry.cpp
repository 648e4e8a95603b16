// The six entry points the host looks up by name.
#include "frame/class_table.h"
#include "host/scene/plugins.h"
#include "script/qmk_struct.h"

#define QMK_EXPORT extern "C" __attribute__((visibility("default")))

QMK_EXPORT const MCHAR* LibDescription() { return _M("Quillmark Lib"); }

QMK_EXPORT int LibNumberClasses() { return kNumClasses; }

QMK_EXPORT ClassDesc* LibClassDesc(int i) { return qmk::ClassTableEntry(i); }

QMK_EXPORT ULONG LibVersion() { return VERSION_3DSMAX; }

// The script struct is handed over here, explicitly, rather than by a static initialiser.
QMK_EXPORT int LibInitialize() {
  qmk::RegisterScriptFunctions();
  return TRUE;
}

// Descriptors live until the module is unloaded.
QMK_EXPORT int LibShutdown() { return TRUE; }
