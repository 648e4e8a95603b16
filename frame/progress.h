// Progress of long operations on the host's prompt line, with elapsed and remaining time,
// and the module's error box.
#pragma once
#include <cstdint>

#include "host/scene/interface.h"
#include "host/ui/platform.h"

namespace qmk {

struct ProgressReporter {
  Interface* ip = nullptr;
  float accumulated = 0.0f;  // percent added up by ProgressStep
  std::int32_t shown = 0;    // the last whole percentage shown by ProgressStep
  std::int32_t start = 0;    // the run-time clock at the start
};

// Resets the reporter, notes the clock and shows "Ready...".
void ProgressStart(ProgressReporter& r);
// Adds weight / n percent; shows the line whenever the whole percentage grows.
void ProgressStep(ProgressReporter& r, std::uint64_t n, float weight);
// Shows "Time used: .. Time left: .. ### [ 25.0% ]" for a fraction f of the work (clamped
// to 0..1; with nothing done yet the time left reads 00:00:00).
void ProgressShow(ProgressReporter& r, float f);
// Waits 100 ms, then shows "Operation finished!".
void ProgressFinish(ProgressReporter& r);
// "hh:mm:ss" of whole seconds.
MSTR FormatDuration(std::int32_t seconds);
// The modal "QMK Error" box over the host's main window, with a single OK button.
void ShowErrorBox(const MCHAR* text);

}  // namespace qmk
