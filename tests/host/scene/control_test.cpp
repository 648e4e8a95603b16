// Controllers: relative gets and sets of transforms in their frames, undo while holding, and
// the master point controller's list of sub-controllers.
#include "host/scene/control.h"

#include <gtest/gtest.h>

#include <cmath>

#include "host/scene/hold.h"

namespace {

// Checks all four rows, the last being the translation, against three columns with a tolerance of
// 1e-5.
void ExpectNear(const Matrix3& a, const Matrix3& b) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(a[r][c], b[r][c], 1e-5f) << "row " << r << " column " << c;
}

// Counts the changes a controller reports.
class Watcher : public ReferenceMaker {
 public:
  // The single reference slot: NumRefs reports 1, and GetReference and SetReference read and write
  // this field whatever index they are given.
  ReferenceTarget* ref = nullptr;
  int changes = 0;
  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int) override { return ref; }
  void SetReference(int, RefTargetHandle r) override { ref = r; }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage m,
                             BOOL) override {
    // Only REFMSG_CHANGE messages count; the comparison adds 1 or 0.
    changes += m == REFMSG_CHANGE;
    return REF_SUCCEED;
  }
};

// Every case starts from a quarter turn about Z placed at (1, 2, 3). A move of (1, 0, 0) in an
// axis frame turned that way lands at (1, 3, 3), while the same move seen from a parent turned
// that way lands at (1, 1, 3). Rotating about its own origin keeps the position and reaches a half
// turn; rotating about the axis origin also turns the position.
TEST(Matrix3Control, RelativeChangesWorkInTheirFrames) {
  const Matrix3 start = RotateZMatrix(PI / 2) * TransMatrix(Point3(1, 2, 3));
  const Matrix3 turned = RotateZMatrix(PI / 2);  // x runs along world y
  struct Case {
    const char* what;
    SetXFormPacket packet;
    Matrix3 want;
  } cases[] = {
      {"move in the world", SetXFormPacket(Point3(1, 0, 0)),
       RotateZMatrix(PI / 2) * TransMatrix(Point3(2, 2, 3))},
      {"move along a turned axis frame", SetXFormPacket(Point3(1, 0, 0), Matrix3(), turned),
       RotateZMatrix(PI / 2) * TransMatrix(Point3(1, 3, 3))},
      {"move seen from a turned parent", SetXFormPacket(Point3(1, 0, 0), turned, Matrix3()),
       RotateZMatrix(PI / 2) * TransMatrix(Point3(1, 1, 3))},
      {"rotate about the axis origin", SetXFormPacket(QFromAngAxis(PI / 2, Point3::ZAxis), FALSE),
       start * RotateZMatrix(PI / 2)},
      {"rotate about its own origin", SetXFormPacket(QFromAngAxis(PI / 2, Point3::ZAxis), TRUE),
       RotateZMatrix(PI) * TransMatrix(Point3(1, 2, 3))},
      {"set in a parent frame",
       SetXFormPacket(TransMatrix(Point3(5, 0, 0)), TransMatrix(Point3(1, 0, 0))),
       TransMatrix(Point3(4, 0, 0))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh controller per case, given the start value by an absolute set before the relative
    // one.
    Matrix3Control ctrl;
    Matrix3 m = start;
    ctrl.SetValue(0, &m);
    SetXFormPacket p = c.packet;
    ctrl.SetValue(0, &p, 1, CTRL_RELATIVE);
    ExpectNear(ctrl.Value(), c.want);
  }
  // A relative get applies the value before what it is given.
  Matrix3Control ctrl;
  Matrix3 v = TransMatrix(Point3(1, 0, 0));
  ctrl.SetValue(0, &v);
  Matrix3 got = RotateZMatrix(PI / 2);
  Interval iv = FOREVER;
  // The controller's value is multiplied before the matrix passed in, and a constant controller
  // leaves the interval at FOREVER.
  ctrl.GetValue(0, &got, iv, CTRL_RELATIVE);
  ExpectNear(got, TransMatrix(Point3(1, 0, 0)) * RotateZMatrix(PI / 2));
  EXPECT_EQ(iv, FOREVER);
}

TEST(Point3Control, ChangesAreUndoneOnlyWhenHeld) {
  Watcher w;
  auto* p = static_cast<Point3Control*>(NewDefaultPoint3Controller());
  w.ReplaceReference(0, p);
  // A baseline: a set made outside Begin and Accept must add no undo step.
  const int steps = theHold.NumUndoSteps();
  Point3 v(1, 2, 3);
  p->SetValue(0, &v);
  EXPECT_EQ(theHold.NumUndoSteps(), steps);
  theHold.Begin();
  Point3 d(1, 1, 1);
  // A relative set adds (1, 1, 1) to (1, 2, 3), giving (2, 3, 4).
  p->SetValue(0, &d, 1, CTRL_RELATIVE);
  theHold.Accept(_M("Nudge"));
  EXPECT_EQ(p->Value(), Point3(2, 3, 4));
  Point3 sum(10, 10, 10);
  Interval iv = FOREVER;
  // A relative get adds the value to what it is given: (10, 10, 10) plus (2, 3, 4) gives (12, 13,
  // 14).
  p->GetValue(0, &sum, iv, CTRL_RELATIVE);
  EXPECT_EQ(sum, Point3(12, 13, 14));
  int before = w.changes;
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(p->Value(), Point3(1, 2, 3));
  EXPECT_GT(w.changes, before);  // dependents re-evaluate after an undo
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(p->Value(), Point3(2, 3, 4));
  // Drops the held steps and then releases the watcher's reference to the controller.
  theHold.ClearHistory();
  w.ReplaceReference(0, nullptr);
}

TEST(MasterPointControl, SubControllersAreItsReferences) {
  Watcher w;
  Control* master = NewDefaultMasterPointController();
  w.ReplaceReference(0, master);
  // Each sub-controller slot is one reference, so three slots give NumRefs 3.
  master->SetNumSubControllers(3);
  EXPECT_EQ(master->NumRefs(), 3);
  Control* a = NewDefaultPoint3Controller();
  Control* b = NewDefaultPoint3Controller();
  master->SetSubController(0, a);
  master->SetSubController(2, b);
  EXPECT_EQ(master->SubAnim(2), b);
  // An empty slot and an index past the end both read back as nullptr.
  EXPECT_EQ(master->GetSubController(1), nullptr);
  EXPECT_EQ(master->GetSubController(7), nullptr);
  master->SetNumSubControllers(4, TRUE);  // keeps what it has
  EXPECT_EQ(master->GetSubController(0), a);
  EXPECT_EQ(master->GetSubController(2), b);
  master->SetNumSubControllers(2, TRUE);  // b leaves, and nothing else held it
  EXPECT_EQ(master->GetNumSubControllers(), 2);
  master->SetNumSubControllers(2);  // without keep, emptied
  EXPECT_EQ(master->GetSubController(0), nullptr);
  // Releases the master so the watcher holds nothing once the test ends.
  w.ReplaceReference(0, nullptr);
}

}  // namespace
