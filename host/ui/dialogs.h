// The message box, pop-up menus, the wait cursor, and the key and mouse state, headless:
// tests and the script host read what was shown and choose what the user answers.
#pragma once
#include <functional>
#include <vector>

#include "host/ui/window.h"

// Message box.
constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_ICONERROR = 0x10;
constexpr UINT MB_ICONWARNING = 0x30;
constexpr UINT MB_ICONINFORMATION = 0x40;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

struct MessageBoxRecord {
  HWND owner = nullptr;
  MSTR text;
  MSTR caption;
  UINT type = 0;
};

// Records the box and answers OK (or Yes); the sink, when set, sees every box.
int MessageBoxW(HWND owner, const MCHAR* text, const MCHAR* caption, UINT type);

// Pop-up menus.
using HMENU = struct PopupMenu*;
constexpr UINT MF_STRING = 0x0;
constexpr UINT MF_SEPARATOR = 0x800;
constexpr UINT TPM_RETURNCMD = 0x100;
constexpr UINT TPM_RIGHTBUTTON = 0x2;
constexpr UINT TPM_LEFTALIGN = 0x0;
struct POINT {
  long x = 0, y = 0;
};

HMENU CreatePopupMenu();
BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR id, const MCHAR* text);
// Answers the next queued choice: its id, or 0 for a dismissed menu (also when nothing is
// queued or the queued text is not an item).
int TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner,
                   const void* rect);
BOOL DestroyMenu(HMENU menu);
BOOL GetCursorPos(POINT* p);

// Keys and buttons.
constexpr int VK_LBUTTON = 0x01;
constexpr int VK_RBUTTON = 0x02;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;
constexpr int VK_ESCAPE = 0x1B;
// Non-zero (high bit set) while the key is down.
short GetAsyncKeyState(int vk);
short GetKeyState(int vk);
HWND GetForegroundWindow();

// Wait cursor.
void SetWaitCursor(bool on);

namespace ui {

// Everything a headless session records and answers; Reset brings back the defaults.
struct State {
  std::vector<MessageBoxRecord> boxes;
  std::function<void(const MessageBoxRecord&)> boxSink;
  std::vector<MSTR> menuChoices;  // queued answers by item text, first first
  std::vector<MSTR> lastMenu;     // the items of the last menu shown
  bool keys[256] = {};
  bool hostInFront = true;
  bool waitCursor = false;
  POINT cursor;
};
State& Get();
void Reset();

void SetKeyDown(int vk, bool down);
void SetHostInFront(bool front);
// Queues the answer to the next pop-up menu; an empty text dismisses it.
void QueueMenuChoice(const MSTR& itemText);

}  // namespace ui
