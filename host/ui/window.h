// Headless windows: a roll-up panel is a window holding controls by id, each with a caption,
// an enabled state, a check state and a value. Panels hand control notices to a handler
// (their parameter map), as dialog messages would.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "host/scene/maxtypes.h"

enum CtrlKind {
  CTRL_WINDOW = 0,  // the main window, panels
  CTRL_STATIC,      // a label
  CTRL_EDIT,        // an edit box (spinners carry their own)
  CTRL_SPINNER,
  CTRL_BUTTON,      // a custom button (push, check or pick button)
  CTRL_CHECKBOX,
  CTRL_RADIO,
  CTRL_GROUP,
  CTRL_COMBO,
  CTRL_LIST,
};

class Window;
using HWND = Window*;

class Window {
 public:
  using Handler = std::function<INT_PTR(HWND, UINT, WPARAM, LPARAM)>;

  Window(int id, CtrlKind kind, const MSTR& text = MSTR()) : id_(id), kind_(kind), text_(text) {}
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  int Id() const { return id_; }
  CtrlKind Kind() const { return kind_; }
  const MSTR& Text() const { return text_; }
  void SetText(const MSTR& t) { text_ = t; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool e) { enabled_ = e; }
  int Check() const { return check_; }
  void SetCheck(int c) { check_ = c; }
  Window* Parent() const { return parent_; }

  // Spinner state.
  float Value() const { return value_; }
  void SetValue(float v) { value_ = v; }
  bool IsIntSpinner() const { return intSpinner_; }
  void SetIntSpinner(bool i) { intSpinner_ = i; }
  void SetLimits(float lo, float hi) { lo_ = lo; hi_ = hi; }
  float Min() const { return lo_; }
  float Max() const { return hi_; }

  // Custom-button state.
  bool RightClickNotify() const { return rightClick_; }
  void SetRightClickNotify(bool r) { rightClick_ = r; }
  bool IsCheckButton() const { return checkButton_; }
  void SetCheckButton(bool c) { checkButton_ = c; }

  Window* AddChild(int id, CtrlKind kind, const MSTR& text = MSTR());
  int NumChildren() const { return int(children_.size()); }
  Window* Child(int i) const { return children_[i].get(); }
  // The descendant with this id, or null.
  Window* Find(int id) const;
  // The child whose caption equals text, ignoring case and a trailing "  (1)"; null if none.
  Window* FindByCaption(const MSTR& text) const;

  void SetHandler(Handler h) { handler_ = std::move(h); }
  INT_PTR Send(UINT msg, WPARAM wp, LPARAM lp);
  // Free slot for the owner of a panel (the parameter map).
  void* userData = nullptr;

 private:
  int id_;
  CtrlKind kind_;
  MSTR text_;
  bool enabled_ = true;
  int check_ = 0;
  float value_ = 0.0f, lo_ = -1e30f, hi_ = 1e30f;
  bool intSpinner_ = false;
  bool rightClick_ = false;
  bool checkButton_ = false;
  Window* parent_ = nullptr;
  std::vector<std::unique_ptr<Window>> children_;
  Handler handler_;
};

// Messages and notification codes.
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_USER = 0x0400;
constexpr UINT CC_SPINNER_CHANGE = WM_USER + 600;
constexpr UINT CC_SPINNER_BUTTONDOWN = WM_USER + 601;
constexpr UINT CC_SPINNER_BUTTONUP = WM_USER + 602;
constexpr UINT BN_CLICKED = 0;
constexpr UINT BN_BUTTONDOWN = 1;
constexpr UINT BN_BUTTONUP = 2;
constexpr UINT BN_RIGHTCLICK = 0x0800;
constexpr UINT EN_CHANGE = 0x0300;
constexpr UINT BST_UNCHECKED = 0;
constexpr UINT BST_CHECKED = 1;

constexpr WPARAM MAKEWPARAM(unsigned lo, unsigned hi) {
  return WPARAM((lo & 0xFFFF) | ((hi & 0xFFFF) << 16));
}
constexpr unsigned LOWORD(WPARAM w) { return unsigned(w & 0xFFFF); }
constexpr unsigned HIWORD(WPARAM w) { return unsigned((w >> 16) & 0xFFFF); }

// The dialog calls modules use.
HWND GetDlgItem(HWND panel, int id);
int GetDlgCtrlID(HWND w);
HWND GetParent(HWND w);
BOOL EnableWindow(HWND w, BOOL enable);
BOOL IsWindowEnabled(HWND w);
int GetWindowText(HWND w, MCHAR* buf, int max);
int GetWindowTextLength(HWND w);
BOOL SetWindowText(HWND w, const MCHAR* text);
BOOL SetDlgItemText(HWND panel, int id, const MCHAR* text);
BOOL CheckDlgButton(HWND panel, int id, UINT check);
UINT IsDlgButtonChecked(HWND panel, int id);
BOOL CheckRadioButton(HWND panel, int first, int last, int check);
LRESULT SendMessage(HWND w, UINT msg, WPARAM wp, LPARAM lp);
HWND SetFocus(HWND w);
HWND GetFocus();
