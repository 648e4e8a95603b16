/*
 * Reports the progress of long operations on the host's temporary prompt line. ProgressStart
 * resets the reporter and notes the clock. ProgressStep adds up weighted percent and redraws only
 * when the whole percentage rises. ProgressShow formats the elapsed time and an estimated
 * remaining time with a bar of '#' characters.
 */
#include "frame/progress.h"

#include <cwchar>

#include "frame/mesh_sets.h"
#include "host/ui/dialogs.h"

namespace qmk {

namespace {
constexpr int kPromptMs = 2000;
}

void ProgressStart(ProgressReporter& r) {
  r.accumulated = 0.0f;
  r.shown = 0;
  r.ip = GetCOREInterface();
  r.start = std::int32_t(HostClock());
  r.ip->DisplayTempPrompt(_M("Ready..."), kPromptMs);
}

void ProgressStep(ProgressReporter& r, std::uint64_t n, float weight) {
  if (n == 0) return;
  // Each of n calls adds weight/n percent; for example n = 400 and weight 100 add 0.25 each time,
  // so the line redraws on every fourth call.
  r.accumulated += weight / float(n);
  auto p = std::int32_t(r.accumulated);
  if (p > r.shown) {
    r.shown = p;
    ProgressShow(r, float(p) / 100.0f);
  }
}

void ProgressShow(ProgressReporter& r, float f) {
  if (!r.ip) r.ip = GetCOREInterface();
  f = Clamp(f, 0.0f, 1.0f);
  std::int32_t used = (std::int32_t(HostClock()) - r.start) / 1000;
  // The remaining time is a linear extrapolation: 30 s used at f = 0.25 gives 30 / 0.25 * 0.75 =
  // 90 s left.
  std::int32_t left = f > 0.0f ? std::int32_t(float(used) / f * (1.0f - f)) : 0;
  float percent = f * 100.0f;
  MSTR bar;
  // The bar has one '#' per started percent: 25.0% gives 25 marks and 25.5% gives 26.
  for (int i = 0; float(i) < percent; ++i) bar += _M('#');
  MCHAR line[512];
  std::swprintf(line, 512, _M("Time used: %ls. Time left: %ls %ls [ %.1f%% ]"), FormatDuration(used).c_str(),
                FormatDuration(left).c_str(), bar.c_str(), double(percent));
  r.ip->DisplayTempPrompt(line, kPromptMs);
}

void ProgressFinish(ProgressReporter& r) {
  if (!r.ip) r.ip = GetCOREInterface();
  Sleep(100);
  r.ip->DisplayTempPrompt(_M("Operation finished!"), kPromptMs);
}

MSTR FormatDuration(std::int32_t s) {
  // For example, 3725 s gives h = 1, m = 2 and sec = 5, printed as "01:02:05".
  std::int32_t h = s / 3600;
  std::int32_t m = (s - 3600 * h) / 60;
  std::int32_t sec = s - 3600 * h - 60 * m;
  MCHAR buf[64];
  std::swprintf(buf, 64, _M("%02d:%02d:%02d"), h, m, sec);
  return buf;
}

void ShowErrorBox(const MCHAR* text) {
  MessageBoxW(GetCOREInterface()->GetMAXHWnd(), text, _M("QMK Error"), MB_ICONERROR | MB_OK);
}

}  // namespace qmk
