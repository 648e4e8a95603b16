// Module resources: the string table and dialog templates of a loaded module, registered by
// the module under its instance handle when it is attached.
#pragma once
#include <map>
#include <vector>

#include "host/ui/window.h"

struct DlgItem {
  int id = 0;
  CtrlKind kind = CTRL_STATIC;
  MSTR text;
};

struct DlgTemplate {
  int id = 0;
  int width = 0, height = 0;  // dialog units
  std::vector<DlgItem> items;
};

struct ModuleResources {
  std::map<int, MSTR> strings;
  std::map<int, DlgTemplate> dialogs;
};

// The module keeps the table alive while it is registered.
void RegisterModuleResources(HINSTANCE inst, const ModuleResources* res);
void UnregisterModuleResources(HINSTANCE inst);
// Copies string id of the module into buf (at most max - 1 characters and a terminator);
// returns the number of characters copied, 0 when there is no such string.
int LoadStringW(HINSTANCE inst, UINT id, MCHAR* buf, int max);
const DlgTemplate* FindDlgTemplate(HINSTANCE inst, int id);
// A new panel window holding the template's controls.
HWND CreateDialogFromTemplate(const DlgTemplate& t, const MSTR& title);
