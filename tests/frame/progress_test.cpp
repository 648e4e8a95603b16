// Progress on the prompt line and the error box.
#include <gtest/gtest.h>

#include "frame/progress.h"
#include "host/ui/dialogs.h"

namespace {

// Each test starts with the fake clock at 50000 and ends by setting it to -1. Advancing the clock
// by 30000 reads as 30 seconds used, so the clock counts milliseconds.
class Progress : public ::testing::Test {
 protected:
  void SetUp() override { SetFakeClock(50000); }
  void TearDown() override { SetFakeClock(-1); }
  // Bar(n) is the expected bar of n '#' characters. Its length is the shown percent rounded to a
  // whole number, so 50.5% draws 51 characters.
  static MSTR Bar(int n) { return MSTR(size_t(n), _M('#')); }
  Interface* ip = GetCOREInterface();
};

TEST_F(Progress, DurationsReadAsHoursMinutesSeconds) {
  struct Case {
    int s;
    const MCHAR* text;
  } cases[] = {{3725, _M("01:02:05")}, {0, _M("00:00:00")}, {59, _M("00:00:59")}, {360000, _M("100:00:00")}};
  for (const Case& c : cases) EXPECT_EQ(qmk::FormatDuration(c.s), c.text) << c.s;
}

TEST_F(Progress, TheLineShowsTimeUsedTimeLeftBarAndPercent) {
  qmk::ProgressReporter r;
  qmk::ProgressStart(r);
  EXPECT_EQ(ip->GetPrompt(), _M("Ready..."));
  EXPECT_EQ(ip->GetPromptDuration(), 2000);
  // With 30 s used, a fraction of 0.25 projects a 120 s total and 90 s left. A fraction of 0.505
  // projects about 59.4 s, and the remaining 29.4 s shows as 29. Fractions above 1 show 100% with
  // nothing left, while 0 and negative fractions show 0.0%, an empty bar and no time left.
  SetFakeClock(50000 + 30000);
  struct Case {
    float f;
    MSTR line;
  } cases[] = {
      {0.25f, _M("Time used: 00:00:30. Time left: 00:01:30 ") + Bar(25) + _M(" [ 25.0% ]")},
      {1.7f, _M("Time used: 00:00:30. Time left: 00:00:00 ") + Bar(100) + _M(" [ 100.0% ]")},
      {0.505f, _M("Time used: 00:00:30. Time left: 00:00:29 ") + Bar(51) + _M(" [ 50.5% ]")},
      {0.0f, _M("Time used: 00:00:30. Time left: 00:00:00  [ 0.0% ]")},
      {-3.0f, _M("Time used: 00:00:30. Time left: 00:00:00  [ 0.0% ]")},
  };
  for (const Case& c : cases) {
    qmk::ProgressShow(r, c.f);
    EXPECT_EQ(ip->GetPrompt(), c.line) << c.f;
  }
}

TEST_F(Progress, StepsShowEachNewWholePercentOnce) {
  qmk::ProgressReporter r;
  qmk::ProgressStart(r);
  size_t before = ip->PromptHistory().size();
  std::vector<int> shown;
  for (int i = 0; i < 3; ++i) {
    // Each of the three calls moves the reporter a third of the way. r.shown holds the whole
    // percent last put on the line, so the calls give 33, 66 and 100, and each one pushes exactly
    // one prompt.
    qmk::ProgressStep(r, 3, 100.0f);
    shown.push_back(r.shown);
  }
  EXPECT_EQ(shown, (std::vector<int>{33, 66, 100}));
  EXPECT_EQ(ip->PromptHistory().size(), before + 3);
  EXPECT_NE(ip->GetPrompt().find(_M("[ 100.0% ]")), MSTR::npos);
  // Small steps below a whole percent show nothing new.
  qmk::ProgressStart(r);
  // ProgressStart on the same reporter begins counting again. The history size is read again so
  // that only prompts from the next step are counted.
  before = ip->PromptHistory().size();
  qmk::ProgressStep(r, 1000, 0.5f);
  EXPECT_EQ(ip->PromptHistory().size(), before);
  qmk::ProgressFinish(r);
  EXPECT_EQ(ip->GetPrompt(), _M("Operation finished!"));
}

TEST(ErrorBox, IsModalOverTheMainWindowWithTheModuleTitle) {
  ui::Reset();
  qmk::ShowErrorBox(_M("Unknown Error!"));
  // ui::Reset clears boxes left by earlier tests, so exactly one recorded box is expected.
  ASSERT_EQ(ui::Get().boxes.size(), 1u);
  const MessageBoxRecord& b = ui::Get().boxes[0];
  EXPECT_EQ(b.text, _M("Unknown Error!"));
  EXPECT_EQ(b.caption, _M("QMK Error"));
  EXPECT_EQ(b.type, 0x10u);
  // The owner is the main window handle, which makes the box modal over it.
  EXPECT_EQ(b.owner, GetCOREInterface()->GetMAXHWnd());
}

}  // namespace
