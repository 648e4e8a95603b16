// Custom controls seen through interfaces, as modules drive them: buttons and spinners.
#pragma once
#include "host/ui/window.h"

enum CustButType { CBT_PUSH = 1, CBT_CHECK = 2 };

class ICustButton {
 public:
  explicit ICustButton(HWND w) : w_(w) {}
  HWND GetHwnd() const { return w_; }
  void Enable(BOOL onOff = TRUE) { w_->SetEnabled(onOff != 0); }
  void Disable() { w_->SetEnabled(false); }
  BOOL IsEnabled() const { return w_->Enabled(); }
  // Right clicks then reach the panel as WM_COMMAND with BN_RIGHTCLICK.
  void SetRightClickNotify(BOOL notify) { w_->SetRightClickNotify(notify != 0); }
  void SetType(int type) { w_->SetCheckButton(type == CBT_CHECK); }
  void SetCheck(BOOL checked) { w_->SetCheck(checked ? 1 : 0); }
  BOOL IsChecked() const { return w_->Check() != 0; }
  void SetText(const MCHAR* text) { w_->SetText(text ? text : _M("")); }
  void GetText(MCHAR* buf, int max) const;

 private:
  HWND w_;
};

class ISpinnerControl {
 public:
  explicit ISpinnerControl(HWND w) : w_(w) {}
  HWND GetHwnd() const { return w_; }
  int GetIVal() const;
  float GetFVal() const { return w_->Value(); }
  // Values are clamped to the limits, as typing into the spinner would.
  void SetValue(int v, int notify = FALSE);
  void SetValue(float v, int notify = FALSE);
  void SetLimits(float lo, float hi, int limitCurValue = TRUE);
  void SetLimits(int lo, int hi, int limitCurValue = TRUE) { SetLimits(float(lo), float(hi), limitCurValue); }
  void Enable(BOOL onOff = TRUE) { w_->SetEnabled(onOff != 0); }
  void Disable() { w_->SetEnabled(false); }
  BOOL IsEnabled() const { return w_->Enabled(); }

 private:
  HWND w_;
};

// Null when the window is missing or not of that kind; release what was got.
ICustButton* GetICustButton(HWND w);
void ReleaseICustButton(ICustButton* b);
ISpinnerControl* GetISpinner(HWND w);
void ReleaseISpinner(ISpinnerControl* s);
