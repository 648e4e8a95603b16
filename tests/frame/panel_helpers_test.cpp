/*
 * Checks the qmk panel helpers on a small window tree holding a label, edit, spinner and button.
 * Each helper acts on controls by id and skips ids that are absent. Button helpers leave
 * non-buttons alone. ChoosePopupItem returns the 1-based position of a queued menu choice.
 */
#include "frame/panel_helpers.h"

#include <gtest/gtest.h>

#include "host/ui/dialogs.h"

namespace {

struct Panel {
  Window root{0, CTRL_WINDOW};
  Panel() {
    root.AddChild(1083, CTRL_STATIC, _M("Width Segs"));
    root.AddChild(1490, CTRL_EDIT);
    root.AddChild(1496, CTRL_SPINNER);
    root.AddChild(1200, CTRL_BUTTON, _M("Pick the Rail"));
  }
  Window* at(int id) { return root.Find(id); }
};

TEST(PanelHelpers, SpinnerGroupEnablesLabelAndSpinner) {
  Panel p;
  qmk::EnableSpinnerGroup(&p.root, 1083, 1490, 1496, false);
  EXPECT_FALSE(p.at(1083)->Enabled());
  EXPECT_FALSE(p.at(1496)->Enabled());
  EXPECT_TRUE(p.at(1490)->Enabled());  // the edit id is not used
  qmk::EnableSpinnerGroup(&p.root, 1083, 1490, 0, true);
  EXPECT_TRUE(p.at(1083)->Enabled());
  EXPECT_FALSE(p.at(1496)->Enabled());  // spinner id 0: label only
  qmk::EnableSpinnerGroup(&p.root, 9999, 0, 9998, true);  // missing controls are skipped
}

TEST(PanelHelpers, PickMarkIsAppendedOnceAndRemoved) {
  Panel p;
  for (int i = 0; i < 3; ++i) qmk::MarkPickButton(&p.root, 1200, true);
  // However many times it is called, the mark "  (1)" is appended once, and clearing strips it
  // back to the bare label.
  EXPECT_EQ(p.at(1200)->Text(), MSTR(_M("Pick the Rail  (1)")));
  qmk::MarkPickButton(&p.root, 1200, false);
  EXPECT_EQ(p.at(1200)->Text(), MSTR(_M("Pick the Rail")));
  qmk::MarkPickButton(&p.root, 4242, true);
}

TEST(PanelHelpers, ButtonsAndPopupMenu) {
  Panel p;
  qmk::ReportRightClicks(&p.root, 1200);
  EXPECT_TRUE(p.at(1200)->RightClickNotify());
  p.at(1200)->SetCheck(1);
  qmk::UncheckButton(&p.root, 1200);
  EXPECT_EQ(p.at(1200)->Check(), 0);
  qmk::EnableCustButton(&p.root, 1200, false);
  EXPECT_FALSE(p.at(1200)->Enabled());
  qmk::EnableCustButton(&p.root, 1496, true);  // not a button: untouched
  EXPECT_TRUE(p.at(1496)->Enabled());

  ui::Reset();
  ui::QueueMenuChoice(_M("Clear"));
  EXPECT_EQ(qmk::ChoosePopupItem(&p.root, {_M("Clear")}), 1);
  EXPECT_EQ(ui::Get().lastMenu, std::vector<MSTR>{_M("Clear")});
  // The first call used up the queued choice, so this one reads as dismissed and returns 0.
  EXPECT_EQ(qmk::ChoosePopupItem(&p.root, {_M("Clear")}), 0);  // dismissed
}

}  // namespace
