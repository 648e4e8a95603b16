// References, change notification and the undo hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/scene/hold.h"
#include "host/scene/ref.h"

namespace {

// A target that can also refer to one other target, and counts what reaches it.
class Item : public ReferenceTarget {
 public:
  // deaths is optional; when it is given, the destructor counts each deletion into it.
  explicit Item(int* deaths = nullptr) : deaths_(deaths) {}
  ~Item() override {
    if (deaths_) ++*deaths_;
  }
  ReferenceTarget* ref = nullptr;
  std::vector<RefMessage> got;
  RefResult answer = REF_SUCCEED;

  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int i) override { return i == 0 ? ref : nullptr; }
  void SetReference(int i, RefTargetHandle r) override {
    if (i == 0) ref = r;
  }
  // Records every message it receives. On TARGET_DELETED from its own target it clears ref, so the
  // pointer never dangles. It returns answer, so a test can stop a message from travelling
  // further.
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle h, PartID&, RefMessage m, BOOL) override {
    got.push_back(m);
    if (m == REFMSG_TARGET_DELETED && h == ref) ref = nullptr;
    return answer;
  }

 private:
  int* deaths_;
};

TEST(References, ChangesTravelUpTheChainUntilADependentStopsThem) {
  Item base, mid, top;
  mid.ReplaceReference(0, &base);
  top.ReplaceReference(0, &mid);
  // base is referenced by mid, and mid by top, so one change from base reaches both.
  base.NotifyDependents(FOREVER, PART_GEOM, REFMSG_CHANGE);
  EXPECT_EQ(mid.got, std::vector<RefMessage>{REFMSG_CHANGE});
  EXPECT_EQ(top.got, std::vector<RefMessage>{REFMSG_CHANGE});

  // mid answers REF_STOP. It still receives the message, but the message goes no further, so top
  // keeps its single entry.
  mid.answer = REF_STOP;
  base.NotifyDependents(FOREVER, PART_GEOM, REFMSG_CHANGE);
  EXPECT_EQ(mid.got.size(), 2u);
  EXPECT_EQ(top.got.size(), 1u);
  // FALSE keeps the old target from being deleted. These items live on the stack and must not be
  // deleted.
  top.ReplaceReference(0, nullptr, FALSE);
  mid.ReplaceReference(0, nullptr, FALSE);
}

TEST(References, ACycleDoesNotNotifyForever) {
  Item a, b;
  a.ReplaceReference(0, &b);
  b.ReplaceReference(0, &a);
  // a and b refer to each other. Each must get the message exactly once instead of passing it
  // around forever.
  a.NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
  EXPECT_EQ(b.got.size(), 1u);
  EXPECT_EQ(a.got.size(), 1u);
  a.ReplaceReference(0, nullptr, FALSE);
  b.ReplaceReference(0, nullptr, FALSE);
}

TEST(References, DeletingATargetEmptiesTheReferencesToIt) {
  int deaths = 0;
  auto* target = new Item(&deaths);
  Item holder;
  holder.ReplaceReference(0, target);
  // DeleteMe destroys the target. The holder gets TARGET_DELETED, its ref is cleared, and it is
  // left with no references.
  target->DeleteMe();
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(holder.ref, nullptr);
  EXPECT_EQ(holder.got.back(), REFMSG_TARGET_DELETED);
  EXPECT_TRUE(holder.RefsTo().empty());
}

TEST(References, ReplacedTargetsGoWhenNothingElseHoldsThem) {
  int deaths = 0;
  auto* a = new Item(&deaths);
  auto* b = new Item(&deaths);
  Item holder, other;
  holder.ReplaceReference(0, a);
  other.ReplaceReference(0, a);
  // a is still referenced by other, so replacing it in holder does not delete it. Dropping the
  // last reference below does.
  holder.ReplaceReference(0, b);  // a is still held by other
  EXPECT_EQ(deaths, 0);
  other.ReplaceReference(0, nullptr);
  EXPECT_EQ(deaths, 1);
  // b is kept by passing FALSE, so it has to be deleted by hand.
  holder.ReplaceReference(0, nullptr, FALSE);  // kept on request
  EXPECT_EQ(deaths, 1);
  delete b;
}

TEST(References, DeletingAMakerTakesItsOwnTargetsAlong) {
  int deaths = 0;
  auto* owner = new Item(&deaths);
  auto* part = new Item(&deaths);
  auto* leaf = new Item(&deaths);
  owner->ReplaceReference(0, part);
  part->ReplaceReference(0, leaf);
  // Deleting owner also deletes part, which only owner held, and leaf, which only part held: 3
  // deaths.
  owner->DeleteThis();
  EXPECT_EQ(deaths, 3);
}

TEST(References, CloneRefClonesEachTargetOnce) {
  struct Cl : Item {
    int clones = 0;
    // BaseClone copies the base-class state into the new object. clones counts how often Clone
    // actually runs.
    RefTargetHandle Clone(RemapDir& remap) override {
      ++clones;
      auto* c = new Cl;
      BaseClone(this, c, remap);
      return c;
    }
  } t;
  RemapDir remap;
  RefTargetHandle c1 = remap.CloneRef(&t);
  RefTargetHandle c2 = remap.CloneRef(&t);
  // Cloning the same target twice through one RemapDir returns the first clone again without
  // calling Clone a second time. Cloning null gives null.
  EXPECT_EQ(c1, c2);
  EXPECT_EQ(t.clones, 1);
  EXPECT_EQ(remap.CloneRef(nullptr), nullptr);
  delete c1;
}

// Records what happens to it, into a shared log.
class LogRestore : public RestoreObj {
 public:
  LogRestore(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
  // isUndo tells a real undo apart from a cancel; the log names which one happened.
  void Restore(int isUndo) override { log_->push_back((isUndo ? "undo " : "cancel ") + name_); }
  void Redo() override { log_->push_back("redo " + name_); }
  void EndHold() override { log_->push_back("end " + name_); }

 private:
  std::string name_;
  std::vector<std::string>* log_;
};

class HoldTest : public ::testing::Test {
 protected:
  // Both SetUp and TearDown reset open holds and clear history, so one test's holds or steps
  // cannot reach another.
  void SetUp() override {
    theHold.Reset();
    theHold.ClearHistory();
  }
  void TearDown() override {
    theHold.Reset();
    theHold.ClearHistory();
  }
  std::vector<std::string> log;
};

TEST_F(HoldTest, NestedHoldsMakeOneNamedStepPlayedBackInOrder) {
  theHold.Begin();
  theHold.Put(new LogRestore("a", &log));
  theHold.Begin();
  theHold.Put(new LogRestore("b", &log));
  // Accepting the inner hold while the outer one is open makes no step of its own. Its records
  // join the outer step.
  theHold.Accept(_M("inner"));
  EXPECT_TRUE(theHold.Holding());
  EXPECT_EQ(theHold.NumUndoSteps(), 0);
  theHold.Put(new LogRestore("c", &log));
  theHold.Accept(_M("Update"));
  EXPECT_FALSE(theHold.Holding());
  ASSERT_EQ(theHold.NumUndoSteps(), 1);
  EXPECT_EQ(theHold.UndoStepName(), _M("Update"));
  // Closing the outer hold ends each record in the order it was put, and the outer name names the
  // single step.
  EXPECT_EQ(log, (std::vector<std::string>{"end a", "end b", "end c"}));

  log.clear();
  EXPECT_TRUE(theHold.Undo());
  EXPECT_TRUE(theHold.Redo());
  // Undo plays the records newest first, and redo plays them oldest first. Afterwards nothing is
  // left to redo.
  EXPECT_EQ(log, (std::vector<std::string>{"undo c", "undo b", "undo a", "redo a", "redo b", "redo c"}));
  EXPECT_FALSE(theHold.Redo());
}

TEST_F(HoldTest, CancelRestoresOnlyTheInnermostHold) {
  theHold.Begin();
  theHold.Put(new LogRestore("a", &log));
  theHold.Begin();
  theHold.Put(new LogRestore("b", &log));
  // Cancel restores only the records of the innermost open hold, each as a cancel. The outer hold
  // stays open.
  theHold.Cancel();
  EXPECT_EQ(log, (std::vector<std::string>{"cancel b"}));
  theHold.Accept(_M("step"));
  EXPECT_EQ(theHold.NumUndoSteps(), 1);
}

TEST_F(HoldTest, RecordsOutsideAHoldAreDroppedAndANewStepLosesRedo) {
  // Nothing is holding here, so the record is dropped and makes no step.
  theHold.Put(new LogRestore("stray", &log));
  EXPECT_EQ(theHold.NumUndoSteps(), 0);
  for (const char* n : {"one", "two"}) {
    theHold.Begin();
    theHold.Put(new LogRestore(n, &log));
    theHold.Accept(Utf8ToWide(n));
  }
  theHold.Undo();
  EXPECT_EQ(theHold.NumRedoSteps(), 1);
  theHold.Begin();
  theHold.Put(new LogRestore("three", &log));
  theHold.Accept(_M("three"));
  // Accepting a new step after an undo discards the redo. UndoStepName(0) is the newest step, so
  // the undone "two" is gone.
  EXPECT_EQ(theHold.NumRedoSteps(), 0);
  EXPECT_EQ(theHold.UndoStepName(0), _M("three"));
  EXPECT_EQ(theHold.UndoStepName(1), _M("one"));
  // An empty hold makes no step.
  theHold.Begin();
  // A hold with no records makes no step, so the count stays at 2.
  theHold.Accept(_M("nothing"));
  EXPECT_EQ(theHold.NumUndoSteps(), 2);
}

TEST_F(HoldTest, AReferenceChangeIsUndoneAndTheOldTargetKeptUntilHistoryGoes) {
  int deaths = 0;
  auto* a = new Item(&deaths);
  auto* b = new Item(&deaths);
  Item holder;
  holder.ReplaceReference(0, a);
  theHold.Begin();
  holder.ReplaceReference(0, b);
  theHold.Accept(_M("swap"));
  // The undo record of the swap holds the old target a, so it survives the replacement. Only
  // clearing the history releases it.
  EXPECT_EQ(deaths, 0);  // the undo step still needs a
  theHold.Undo();
  EXPECT_EQ(holder.ref, a);
  theHold.Redo();
  EXPECT_EQ(holder.ref, b);
  theHold.ClearHistory();
  EXPECT_EQ(deaths, 1);
  // Releasing b, which nothing else holds, deletes it, making 2 deaths.
  holder.ReplaceReference(0, nullptr);
  EXPECT_EQ(deaths, 2);
}

}  // namespace
