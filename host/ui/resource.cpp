/*
 * Keeps a table from instance handle to a module's resource set. String loads and dialog lookups
 * find the module there, and dialog creation builds a panel window with one child for each
 * template item.
 */
#include "host/ui/resource.h"

#include <algorithm>
#include <cwchar>

namespace {
// Never destroyed: a module's detach routine may run after this library's statics are gone.
std::map<HINSTANCE, const ModuleResources*>& Table() {
  static auto* t = new std::map<HINSTANCE, const ModuleResources*>;
  return *t;
}
}  // namespace

void RegisterModuleResources(HINSTANCE inst, const ModuleResources* res) {
  // A null set is ignored; registering the same handle again replaces the earlier set.
  if (res) Table()[inst] = res;
}

void UnregisterModuleResources(HINSTANCE inst) { Table().erase(inst); }

int LoadStringW(HINSTANCE inst, UINT id, MCHAR* buf, int max) {
  if (!buf || max <= 0) return 0;
  buf[0] = 0;
  auto t = Table().find(inst);
  if (t == Table().end()) return 0;
  auto s = t->second->strings.find(int(id));
  if (s == t->second->strings.end()) return 0;
  // At most max - 1 characters are copied, so a 10-character string with max 5 gives 4 characters
  // and a terminator.
  int n = std::min<int>(int(s->second.size()), max - 1);
  std::wmemcpy(buf, s->second.c_str(), size_t(n));
  buf[n] = 0;
  return n;
}

const DlgTemplate* FindDlgTemplate(HINSTANCE inst, int id) {
  auto t = Table().find(inst);
  if (t == Table().end()) return nullptr;
  auto d = t->second->dialogs.find(id);
  return d == t->second->dialogs.end() ? nullptr : &d->second;
}

HWND CreateDialogFromTemplate(const DlgTemplate& t, const MSTR& title) {
  auto* panel = new Window(t.id, CTRL_WINDOW, title);
  // The template's width and height are not used; only the id, kind and text of each item are.
  for (const DlgItem& it : t.items) panel->AddChild(it.id, it.kind, it.text);
  return panel;
}
