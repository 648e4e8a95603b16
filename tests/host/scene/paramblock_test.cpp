// Parameter blocks: defaults, ranges, accessors, validators, validity, undo, node values.
#include <gtest/gtest.h>

#include "host/scene/classdesc.h"
#include "host/scene/hold.h"
#include "host/scene/interface.h"
#include "host/scene/iparamb2.h"

namespace {

// Parameter ids, used as the ParamDef ids in desc and as the ParamIDs in every call below.
enum { p_count, p_size, p_flag, p_pos, p_node, p_free };

// Counts Set calls and keeps the value passed in. When doubleOnRead is true, a read of size comes
// back doubled. A single global instance is shared by the block and reset in SetUp.
struct SeenAccessor : PBAccessor {
  int sets = 0;
  PB2Value last;
  void Set(PB2Value& v, ReferenceMaker*, ParamID, int, TimeValue) override {
    ++sets;
    last = v;
  }
  void Get(PB2Value& v, ReferenceMaker*, ParamID id, int, TimeValue, Interval&) override {
    if (id == p_size && doubleOnRead) v.f *= 2;
  }
  bool doubleOnRead = false;
};

// Accepts only a non-null node whose name starts with "Good"; rfind at position 0 is a prefix
// test.
struct NamedOnly : PBValidator {
  BOOL Validate(PB2Value& v) override {
    auto* n = static_cast<INode*>(v.r);
    return n && MSTR(n->GetName()).rfind(_M("Good"), 0) == 0;
  }
};

SeenAccessor accessor;
NamedOnly validator;

// The class descriptor creates nothing. It gives desc an owner class so MakeAutoParamBlocks can
// build blocks for Owner.
class OwnerDesc : public ClassDesc2 {
 public:
  int IsPublic() override { return 0; }
  void* Create(BOOL) override { return nullptr; }
  const MCHAR* ClassName() override { return _M("PB Owner"); }
  SClass_ID SuperClassID() override { return UTILITY_CLASS_ID; }
  Class_ID ClassID() override { return Class_ID(0x7e57, 1); }
  const MCHAR* Category() override { return _M("test"); }
};
OwnerDesc ownerDesc;

// count is clamped to 1–1000 and is restored by ResetAll. size is clamped to 0–100 and is the only
// animatable parameter. free has no range and no reset flag. node goes through the validator.
// count and size also go through the accessor.
ParamBlockDesc2 desc(
    0, _M("params"), 0, &ownerDesc, P_AUTO_CONSTRUCT, 0, 0, 0, 0, nullptr,
    {ParamDef(p_count, _M("count"), TYPE_INT, P_RESET_DEFAULT).Default(5).Range(1, 1000).Accessor(&accessor),
     ParamDef(p_size, _M("size"), TYPE_WORLD, P_ANIMATABLE).Default(2.5f).Range(0.0f, 100.0f).Accessor(&accessor),
     ParamDef(p_flag, _M("flag"), TYPE_BOOL, 0).Default(false),
     ParamDef(p_pos, _M("pos"), TYPE_POINT3, 0).Default(Point3(1, 2, 3)),
     ParamDef(p_node, _M("node"), TYPE_INODE, 0).Validator(&validator),
     ParamDef(p_free, _M("free"), TYPE_FLOAT, 0).Default(1.0f)});

// Holds the block as its reference 0, as classes do.
class Owner : public ReferenceTarget {
 public:
  // MakeAutoParamBlocks builds the block and sets it as reference 0, which stores it in pb through
  // SetReference. NotifyRefChanged counts only REFMSG_CHANGE messages.
  Owner() { ownerDesc.MakeAutoParamBlocks(this); }
  IParamBlock2* pb = nullptr;
  int changes = 0;
  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int) override { return pb; }
  void SetReference(int, RefTargetHandle r) override { pb = static_cast<IParamBlock2*>(r); }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage m, BOOL) override {
    if (m == REFMSG_CHANGE) ++changes;
    return REF_SUCCEED;
  }
};

// Owner is a member, so each test gets a fresh block. TearDown turns the animate button off in
// case a test left it on.
class ParamBlockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GetCOREInterface()->ResetScene();
    accessor = SeenAccessor();
  }
  void TearDown() override {
    GetCOREInterface()->SetAnimateButtonState(FALSE);
    GetCOREInterface()->ResetScene();
  }
  Owner owner;
};

TEST_F(ParamBlockTest, AutoConstructionWiresTheBlockWithItsDefaults) {
  ASSERT_NE(owner.pb, nullptr);
  EXPECT_EQ(owner.pb->GetOwner(), &owner);
  EXPECT_EQ(owner.pb->GetInt(p_count), 5);
  EXPECT_FLOAT_EQ(owner.pb->GetFloat(p_size), 2.5f);
  EXPECT_EQ(owner.pb->GetPoint3(p_pos), Point3(1, 2, 3));
  EXPECT_EQ(owner.pb->GetINode(p_node), nullptr);
  // Name lookup ignores case, and an unknown name gives −1.
  EXPECT_EQ(owner.pb->FindParam(_M("COUNT")), p_count);
  EXPECT_EQ(owner.pb->FindParam(_M("nothing")), -1);
}

TEST_F(ParamBlockTest, ValuesAreClampedToTheirRange) {
  struct Case {
    ParamID id;
    float in, out;
  } cases[] = {{p_count, 0, 1}, {p_count, 1001, 1000}, {p_count, 7, 7},       {p_size, -3, 0},
               {p_size, 250, 100}, {p_free, -1e6f, -1e6f}, {p_count, 2.6f, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_TRUE(owner.pb->SetValue(c.id, 0, c.in));
    EXPECT_FLOAT_EQ(owner.pb->GetFloat(c.id), c.out);
  }
  EXPECT_TRUE(owner.pb->SetValue(p_flag, 0, 7));
  // A bool parameter stores any nonzero value as 1.
  EXPECT_EQ(owner.pb->GetInt(p_flag), 1);
  // A value of another kind, or an unknown id, is refused and changes nothing.
  EXPECT_FALSE(owner.pb->SetValue(p_count, 0, Point3(1, 1, 1)));
  EXPECT_FALSE(owner.pb->SetValue(ParamID(99), 0, 1));
  int v = -1;
  Interval iv = FOREVER;
  EXPECT_FALSE(owner.pb->GetValue(ParamID(99), 0, v, iv));
}

TEST_F(ParamBlockTest, SetStoresFirstThenCallsTheAccessorAndNotifies) {
  owner.changes = 0;
  // 2000 is clamped to 1000 before the accessor runs. The accessor is called once, and the owner
  // gets exactly one change message.
  owner.pb->SetValue(p_count, 0, 2000);
  EXPECT_EQ(accessor.sets, 1);
  EXPECT_EQ(accessor.last.i, 1000);  // the accessor sees the stored, clamped value
  EXPECT_EQ(owner.changes, 1);
  accessor.doubleOnRead = true;
  // The accessor's Get runs after the stored value is read, so 2.5 comes back as 5.
  EXPECT_FLOAT_EQ(owner.pb->GetFloat(p_size), 5.0f);
}

TEST_F(ParamBlockTest, AnimatedValuesNarrowTheValidityInterval) {
  Interval iv = FOREVER;
  float f = 0;
  owner.pb->GetValue(p_size, 100, f, iv);
  // An unanimated value is the same at every time, so the interval stays FOREVER.
  EXPECT_EQ(iv, FOREVER);  // constant

  Interface* ip = GetCOREInterface();
  ip->SetAnimateButtonState(TRUE);
  // The first animated set keys the old value 2.5 at time 0 and the new value 10 at time 100.
  owner.pb->SetValue(p_size, 100, 10.0f);  // keys at 0 (old value) and 100
  ip->SetAnimateButtonState(FALSE);
  EXPECT_EQ(owner.pb->NumKeys(p_size), 2);

  struct Case {
    TimeValue t;
    float value;
    Interval valid;
  } cases[] = {{-50, 2.5f, Interval(TIME_NegInfinity, 0)},
               {50, 6.25f, Interval(50, 50)},
               {100, 10.0f, Interval(100, TIME_PosInfinity)},
               {400, 10.0f, Interval(100, TIME_PosInfinity)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    iv = FOREVER;
    owner.pb->GetValue(p_size, c.t, f, iv);
    EXPECT_FLOAT_EQ(f, c.value);
    EXPECT_EQ(iv, c.valid);
  }
  // Non-animatable parameters never get keys.
  ip->SetAnimateButtonState(TRUE);
  // count is not animatable, so setting it at time 100 replaces the one constant value, and
  // reading at −1000 gives 9.
  owner.pb->SetValue(p_count, 100, 9);
  ip->SetAnimateButtonState(FALSE);
  EXPECT_EQ(owner.pb->NumKeys(p_count), 0);
  EXPECT_EQ(owner.pb->GetInt(p_count, -1000), 9);
}

TEST_F(ParamBlockTest, ChangesUndoAndRedoAsOneStep) {
  // Both sets fall inside one hold, so a single undo reverts both and a single redo reapplies
  // both.
  theHold.Begin();
  owner.pb->SetValue(p_count, 0, 7);
  owner.pb->SetValue(p_pos, 0, Point3(4, 5, 6));
  theHold.Accept(_M("Parameter Change"));
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(owner.pb->GetInt(p_count), 5);
  EXPECT_EQ(owner.pb->GetPoint3(p_pos), Point3(1, 2, 3));
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(owner.pb->GetInt(p_count), 7);
  EXPECT_EQ(owner.pb->GetPoint3(p_pos), Point3(4, 5, 6));
  // Outside a hold nothing is recorded.
  owner.pb->SetValue(p_count, 0, 9);
  EXPECT_EQ(theHold.NumUndoSteps(), 1);
}

TEST_F(ParamBlockTest, ResetRestoresOnlyFlaggedDefaults) {
  owner.pb->SetValue(p_count, 0, 9);
  owner.pb->SetValue(p_free, 0, 9.0f);
  // ResetAll restores only parameters flagged P_RESET_DEFAULT: count goes back to 5 while free
  // keeps 9.
  owner.pb->ResetAll(true);
  EXPECT_EQ(owner.pb->GetInt(p_count), 5);
  EXPECT_FLOAT_EQ(owner.pb->GetFloat(p_free), 9.0f);
}

TEST_F(ParamBlockTest, NodeValuesFollowTheNodeAndItsDeletion) {
  Interface* ip = GetCOREInterface();
  INode* good = ip->CreateObjectNode(new TriObject, _M("Good"));
  INode* bad = ip->CreateObjectNode(new TriObject, _M("Bad"));
  PB2Value v = PB2Value::Ref(bad);
  // Validate applies the parameter's validator, which refuses the node named "Bad".
  EXPECT_FALSE(owner.pb->Validate(p_node, v));
  v.r = good;
  EXPECT_TRUE(owner.pb->Validate(p_node, v));
  EXPECT_TRUE(owner.pb->SetValue(p_node, 0, good));
  EXPECT_EQ(owner.pb->GetINode(p_node), good);

  owner.changes = 0;
  // The block refers to the picked node, so the node's change message is passed on to the block's
  // owner.
  good->NotifyDependents(FOREVER, PART_TM, REFMSG_CHANGE);
  EXPECT_EQ(owner.changes, 1);  // a picked node's change reaches the block's owner

  theHold.Begin();
  // Deleting the node inside a hold empties the parameter. Undo puts the same node back.
  ip->DeleteNode(good);
  theHold.Accept(_M("Delete"));
  EXPECT_EQ(owner.pb->GetINode(p_node), nullptr);
  theHold.Undo();
  EXPECT_EQ(owner.pb->GetINode(p_node), good);
  // Setting a node into the wrong kind of parameter is refused; empty is always allowed.
  EXPECT_FALSE(owner.pb->SetValue(p_count, 0, good));
  EXPECT_TRUE(owner.pb->SetValue(p_node, 0, static_cast<INode*>(nullptr)));
}

TEST_F(ParamBlockTest, ACloneHasItsOwnValuesAndSharesPickedNodes) {
  INode* n = GetCOREInterface()->CreateObjectNode(new TriObject, _M("Good"));
  owner.pb->SetValue(p_node, 0, n);
  owner.pb->SetValue(p_count, 0, 11);
  RemapDir remap;
  // The copy made through RemapDir has its own values. Its node parameter points to the same node
  // rather than a clone. Nothing holds the copy, so it is freed by hand.
  auto* copy = static_cast<IParamBlock2*>(remap.CloneRef(owner.pb));
  copy->SetValue(p_count, 0, 12);
  EXPECT_EQ(owner.pb->GetInt(p_count), 11);
  EXPECT_EQ(copy->GetInt(p_count), 12);
  EXPECT_EQ(copy->GetINode(p_node), n);
  copy->DeleteThis();
}

}  // namespace
