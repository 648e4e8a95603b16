/*
 * Implements the headless window tree and, on top of it, the dialog calls that modules use. Each
 * window owns its children through unique pointers and keeps a back pointer to its parent. Lookups
 * by id or caption walk the tree depth first and return the first match. The dialog calls treat a
 * null window or panel as absent and return zero, false or null. Focus is a single file-level
 * pointer that SetFocus only records.
 */
#include "host/ui/window.h"

#include <algorithm>
#include <cwchar>

#include "host/scene/classdesc.h"

Window* Window::AddChild(int id, CtrlKind kind, const MSTR& text) {
  children_.push_back(std::make_unique<Window>(id, kind, text));
  // Children are held by unique pointer, so the returned pointer stays valid when the vector
  // grows.
  children_.back()->parent_ = this;
  return children_.back().get();
}

// Depth first: each child is checked, then its whole subtree, before the next child. A duplicate
// id resolves to the earliest one in that order.
Window* Window::Find(int id) const {
  for (const auto& c : children_) {
    if (c->id_ == id) return c.get();
    if (Window* w = c->Find(id)) return w;
  }
  return nullptr;
}

namespace {
MSTR StripPickMark(const MSTR& s) {
  static const MSTR mark = _M("  (1)");
  if (s.size() >= mark.size() && s.compare(s.size() - mark.size(), mark.size(), mark) == 0)
    return s.substr(0, s.size() - mark.size());
  return s;
}
}  // namespace

Window* Window::FindByCaption(const MSTR& text) const {
  MSTR want = StripPickMark(text);
  for (const auto& c : children_) {
    // Empty captions never match, so an empty search text finds nothing.
    if (!c->text_.empty() && EqualsNoCase(StripPickMark(c->text_), want)) return c.get();
    if (Window* w = c->FindByCaption(text)) return w;
  }
  return nullptr;
}

INT_PTR Window::Send(UINT msg, WPARAM wp, LPARAM lp) {
  return handler_ ? handler_(this, msg, wp, lp) : 0;
}

namespace {
HWND g_focus = nullptr;
}

HWND GetDlgItem(HWND panel, int id) { return panel ? panel->Find(id) : nullptr; }
int GetDlgCtrlID(HWND w) { return w ? w->Id() : 0; }
HWND GetParent(HWND w) { return w ? w->Parent() : nullptr; }

BOOL EnableWindow(HWND w, BOOL enable) {
  if (!w) return FALSE;
  BOOL was = w->Enabled() ? FALSE : TRUE;  // non-zero when it was disabled, as the platform
  w->SetEnabled(enable != 0);
  return was;
}

BOOL IsWindowEnabled(HWND w) { return w && w->Enabled(); }

int GetWindowText(HWND w, MCHAR* buf, int max) {
  if (!buf || max <= 0) return 0;
  buf[0] = 0;
  if (!w) return 0;
  // Copies at most max - 1 characters and always terminates; text "Radius" with max 4 gives "Rad"
  // and returns 3.
  int n = std::min<int>(int(w->Text().size()), max - 1);
  std::wmemcpy(buf, w->Text().c_str(), size_t(n));
  buf[n] = 0;
  return n;
}

int GetWindowTextLength(HWND w) { return w ? int(w->Text().size()) : 0; }

BOOL SetWindowText(HWND w, const MCHAR* text) {
  if (!w) return FALSE;
  w->SetText(text ? text : _M(""));
  return TRUE;
}

BOOL SetDlgItemText(HWND panel, int id, const MCHAR* text) {
  return SetWindowText(GetDlgItem(panel, id), text);
}

BOOL CheckDlgButton(HWND panel, int id, UINT check) {
  HWND w = GetDlgItem(panel, id);
  if (!w) return FALSE;
  w->SetCheck(int(check));
  return TRUE;
}

UINT IsDlgButtonChecked(HWND panel, int id) {
  HWND w = GetDlgItem(panel, id);
  // Any non-zero check state reports as checked.
  return w && w->Check() ? BST_CHECKED : BST_UNCHECKED;
}

BOOL CheckRadioButton(HWND panel, int first, int last, int check) {
  if (!panel) return FALSE;
  // Ids in the range with no control are skipped. A check id outside the range clears every button
  // in it.
  for (int id = first; id <= last; ++id)
    if (HWND w = GetDlgItem(panel, id)) w->SetCheck(id == check ? 1 : 0);
  return TRUE;
}

LRESULT SendMessage(HWND w, UINT msg, WPARAM wp, LPARAM lp) { return w ? w->Send(msg, wp, lp) : 0; }

HWND SetFocus(HWND w) {
  HWND old = g_focus;
  g_focus = w;
  return old;
}

HWND GetFocus() { return g_focus; }
