#include "host/ui/dialogs.h"

#include "host/scene/classdesc.h"
#include "host/scene/interface.h"

struct PopupMenu {
  std::vector<std::pair<UINT_PTR, MSTR>> items;
};

namespace ui {

State& Get() {
  static State s;
  return s;
}

void Reset() { Get() = State(); }

void SetKeyDown(int vk, bool down) {
  if (vk >= 0 && vk < 256) Get().keys[vk] = down;
}

void SetHostInFront(bool front) { Get().hostInFront = front; }

void QueueMenuChoice(const MSTR& itemText) { Get().menuChoices.push_back(itemText); }

}  // namespace ui

int MessageBoxW(HWND owner, const MCHAR* text, const MCHAR* caption, UINT type) {
  MessageBoxRecord r{owner, text ? text : _M(""), caption ? caption : _M(""), type};
  ui::Get().boxes.push_back(r);
  if (ui::Get().boxSink) ui::Get().boxSink(r);
  // Only the low four bits choose the buttons, so MB_YESNO | MB_ICONWARNING (0x34) still answers
  // IDYES, while MB_OKCANCEL answers IDOK.
  UINT buttons = type & 0xF;
  return buttons == MB_YESNO ? IDYES : IDOK;
}

HMENU CreatePopupMenu() { return new PopupMenu; }

BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR id, const MCHAR* text) {
  if (!menu) return FALSE;
  // Separators are accepted but not stored, so they never appear in lastMenu and cannot be chosen.
  if (flags & MF_SEPARATOR) return TRUE;
  menu->items.push_back({id, text ? text : _M("")});
  return TRUE;
}

int TrackPopupMenu(HMENU menu, UINT flags, int, int, int, HWND owner, const void*) {
  if (!menu) return 0;
  ui::State& s = ui::Get();
  s.lastMenu.clear();
  // lastMenu is filled before the queue is checked, so a test can read the items even when no
  // answer is queued.
  for (auto& it : menu->items) s.lastMenu.push_back(it.second);
  if (s.menuChoices.empty()) return 0;
  MSTR want = s.menuChoices.front();
  // The queued choice is used up even when no item matches it; matching ignores case, and the
  // first equal item wins.
  s.menuChoices.erase(s.menuChoices.begin());
  for (auto& it : menu->items) {
    if (!EqualsNoCase(it.second, want)) continue;
    if (flags & TPM_RETURNCMD) return int(it.first);
    // Without TPM_RETURNCMD the chosen id is sent to the owner as a WM_COMMAND, and the call
    // answers 1.
    SendMessage(owner, WM_COMMAND, MAKEWPARAM(unsigned(it.first), 0), 0);
    return 1;
  }
  return 0;
}

BOOL DestroyMenu(HMENU menu) {
  delete menu;
  return TRUE;
}

BOOL GetCursorPos(POINT* p) {
  if (!p) return FALSE;
  *p = ui::Get().cursor;
  return TRUE;
}

short GetAsyncKeyState(int vk) {
  // 0x8001 sets the high bit (down) and the low bit; key codes outside 0..255 read as up.
  return vk >= 0 && vk < 256 && ui::Get().keys[vk] ? short(0x8001) : short(0);
}

short GetKeyState(int vk) { return GetAsyncKeyState(vk); }

HWND GetForegroundWindow() {
  return ui::Get().hostInFront ? GetCOREInterface()->GetMAXHWnd() : nullptr;
}

void SetWaitCursor(bool on) { ui::Get().waitCursor = on; }
