/*
 * Thin wrappers that forward button and spinner calls to the wrapped window; the Get functions
 * allocate a new wrapper on each call, and the matching Release deletes only that wrapper, not the
 * window.
 */
#include "host/ui/custctrl.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

void ICustButton::GetText(MCHAR* buf, int max) const { GetWindowText(w_, buf, max); }

int ISpinnerControl::GetIVal() const { return int(std::lround(w_->Value())); }

void ISpinnerControl::SetValue(int v, int notify) { SetValue(float(v), notify); }

void ISpinnerControl::SetValue(float v, int notify) {
  (void)notify;
  // The value is clamped before it is rounded, so an int spinner limited to 0..10 turns 10.6 into
  // 10 and 3.5 into 4; notify has no effect.
  v = std::clamp(v, w_->Min(), w_->Max());
  if (w_->IsIntSpinner()) v = std::round(v);
  w_->SetValue(v);
}

void ISpinnerControl::SetLimits(float lo, float hi, int limitCurValue) {
  w_->SetLimits(lo, hi);
  if (limitCurValue) w_->SetValue(std::clamp(w_->Value(), lo, hi));
}

ICustButton* GetICustButton(HWND w) {
  return w && w->Kind() == CTRL_BUTTON ? new ICustButton(w) : nullptr;
}
void ReleaseICustButton(ICustButton* b) { delete b; }

ISpinnerControl* GetISpinner(HWND w) {
  return w && w->Kind() == CTRL_SPINNER ? new ISpinnerControl(w) : nullptr;
}
void ReleaseISpinner(ISpinnerControl* s) { delete s; }
