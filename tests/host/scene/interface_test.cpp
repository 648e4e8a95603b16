// Core interface services: units, notifications, selection, and modifier data saved with
// the scene.
#include <gtest/gtest.h>

#include <cstring>

#include "host/scene/classdesc.h"
#include "host/scene/interface.h"
#include "host/scene/iosave.h"
#include "host/scene/scenefile.h"

namespace {

// Each test starts from an empty scene, and afterwards the master unit goes back to inches at
// scale 1, because the unit test changes it.
class InterfaceTest : public ::testing::Test {
 protected:
  void SetUp() override { ip->ResetScene(); }
  void TearDown() override {
    ip->SetMasterUnitInfo(UNITS_INCHES, 1.0f);
    ip->ResetScene();
  }
  Interface* ip = GetCOREInterface();
};

// Results are in system units. For example, with millimetres at scale 10, "2cm" is 20 mm, which is
// 2 system units. Bare numbers like "2.5" are taken as system units, and text with no number or an
// unknown suffix decodes as 0 with valid false.
TEST_F(InterfaceTest, LengthsWithUnitsDecodeIntoSystemUnits) {
  struct Case {
    int type;
    float scale;
    const MCHAR* text;
    float value;
    bool valid;
  } cases[] = {
      {UNITS_CENTIMETERS, 1, _M("1mm"), 0.1f, true},   {UNITS_METERS, 1, _M("1mm"), 0.001f, true},
      {UNITS_INCHES, 1, _M("1ft"), 12.0f, true},       {UNITS_MILLIMETERS, 10, _M("2cm"), 2.0f, true},
      {UNITS_METERS, 1, _M("2.5"), 2.5f, true},        {UNITS_METERS, 1, _M("3 km"), 3000.0f, true},
      {UNITS_METERS, 1, _M("abc"), 0.0f, false},       {UNITS_METERS, 1, _M("4parsec"), 0.0f, false},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(ip->SetMasterUnitInfo(c.type, c.scale));
    // Starts at -1 so the checks also show that the call wrote the flag.
    BOOL valid = -1;
    EXPECT_NEAR(ip->DecodeUniverseValue(c.text, &valid), c.value, 1e-6f) << WideToUtf8(c.text);
    EXPECT_EQ(valid != 0, c.valid) << WideToUtf8(c.text);
  }
  // Both an unknown unit type and a zero scale are refused.
  EXPECT_FALSE(ip->SetMasterUnitInfo(42, 1.0f));
  EXPECT_FALSE(ip->SetMasterUnitInfo(UNITS_METERS, 0.0f));
}

// Collects notification codes in the order they arrive, plus the node and modifier from the last
// modifier-added message.
struct Heard {
  std::vector<int> codes;
  INode* node = nullptr;
  Modifier* mod = nullptr;
};
// param is the Heard pointer given at registration; callParam is cast only for the modifier-added
// code, the one that carries a NotifyModAddDelParam.
void Listen(void* param, NotifyInfo* info) {
  auto* h = static_cast<Heard*>(param);
  h->codes.push_back(info->intcode);
  if (info->intcode == NOTIFY_POST_MODIFIER_ADDED) {
    auto* p = static_cast<NotifyModAddDelParam*>(info->callParam);
    h->node = p->node;
    h->mod = p->mod;
  }
}

// Keeps one number per application in its local data, saved with the scene.
class TagData : public LocalModData {
 public:
  explicit TagData(int v) : value(v) {}
  LocalModData* Clone() override { return new TagData(value); }
  int value;
};
// Touches no channels. On its first evaluation it creates data holding 41, and each evaluation
// adds one, so one evaluation leaves 42.
class TagMod : public Modifier {
 public:
  Class_ID ClassID() override { return Class_ID(0x7e57, 4); }
  ChannelMask ChannelsUsed() override { return 0; }
  ChannelMask ChannelsChanged() override { return 0; }
  void ModifyObject(TimeValue, ModContext& mc, ObjectState*, INode*) override {
    if (!mc.localData) mc.localData = new TagData(41);
    static_cast<TagData*>(mc.localData)->value++;
  }
  IOResult SaveLocalData(ISave* s, LocalModData* ld) override {
    // Writes -1 when there is no local data to save.
    return s->WriteValue(ld ? static_cast<TagData*>(ld)->value : -1);
  }
  IOResult LoadLocalData(ILoad* l, LocalModData** pld) override {
    int v = 0;
    // If the read fails, it returns IO_ERROR without setting *pld.
    if (l->ReadValue(v) != IO_OK) return IO_ERROR;
    *pld = new TagData(v);
    return IO_OK;
  }
};
// Reports the same Class_ID and OSM super class as TagMod, so a scene load can find it and create
// the modifier.
class TagDesc : public ClassDesc2 {
 public:
  int IsPublic() override { return 0; }
  void* Create(BOOL) override { return static_cast<Animatable*>(new TagMod); }
  const MCHAR* ClassName() override { return _M("Tag"); }
  SClass_ID SuperClassID() override { return OSM_CLASS_ID; }
  Class_ID ClassID() override { return Class_ID(0x7e57, 4); }
  const MCHAR* Category() override { return _M("test"); }
} tagDesc;

TEST_F(InterfaceTest, AddingAModifierIsAnnouncedWithNodeAndModifier) {
  // Static, so the pointer passed to RegisterNotification stays valid after the test returns.
  static Heard heard;
  RegisterNotification(Listen, &heard, NOTIFY_POST_MODIFIER_ADDED);
  RegisterNotification(Listen, &heard, NOTIFY_PRE_RENDER);
  INode* n = ip->CreateObjectNode(new TriObject);
  auto* m = new TagMod;
  ip->AddModifier(n, m);
  BroadcastNotification(NOTIFY_PRE_RENDER);
  EXPECT_EQ(heard.codes, (std::vector<int>{NOTIFY_POST_MODIFIER_ADDED, NOTIFY_PRE_RENDER}));
  EXPECT_EQ(heard.node, n);
  EXPECT_EQ(heard.mod, m);
  // Adding a modifier the node already has is refused.
  EXPECT_FALSE(ip->AddModifier(n, m));  // already there
  UnRegisterNotification(Listen, &heard, NOTIFY_POST_MODIFIER_ADDED);
  UnRegisterNotification(Listen, &heard, NOTIFY_PRE_RENDER);
}

TEST_F(InterfaceTest, LocalModifierDataTravelsWithTheScene) {
  // Registering the descriptor lets the load recreate TagMod from its class ID.
  ClassDirectory::Get().Register(&tagDesc);
  INode* n = ip->CreateObjectNode(new TriObject);
  ip->AddModifier(n, new TagMod);
  n->EvalWorldState(0);  // the modifier makes its data: 42
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(SaveSceneBytes(ip, bytes));
  ASSERT_TRUE(LoadSceneBytes(ip, bytes));
  // Finds the reloaded node by the name the first created mesh node is expected to have.
  INode* back = ip->GetINodeByName(_M("Mesh001"));
  ASSERT_NE(back, nullptr);
  auto* d = static_cast<IDerivedObject*>(back->GetObjectRef());
  // dynamic_cast yields null if context 0's data did not load back as a TagData.
  auto* ld = dynamic_cast<TagData*>(d->GetModContext(0)->localData);
  ASSERT_NE(ld, nullptr);
  EXPECT_EQ(ld->value, 42);
}

// SelectNode with its default argument replaces the selection, while passing 0 adds to it, so the
// count goes to 2 and then back to 1.
TEST_F(InterfaceTest, SelectionAndTreeWalksFollowTheScene) {
  INode* a = ip->CreateObjectNode(new TriObject);
  INode* b = ip->CreateObjectNode(new TriObject);
  INode* c = ip->CreateObjectNode(new TriObject);
  a->AttachChild(c);
  ip->SelectNode(a);
  ip->SelectNode(b, 0);
  EXPECT_EQ(ip->GetSelNodeCount(), 2);
  ip->SelectNode(c);
  EXPECT_EQ(ip->GetSelNodeCount(), 1);
  EXPECT_FALSE(a->Selected());
  struct Names : ITreeEnumProc {
    std::vector<MSTR> seen;
    int callback(INode* n) override {
      seen.push_back(n->GetName());
      return TREE_CONTINUE;
    }
  } names;
  // The walk is depth first: a, then its child c, then b.
  ip->EnumTree(&names);
  EXPECT_EQ(names.seen, (std::vector<MSTR>{a->GetName(), c->GetName(), b->GetName()}));
  // Deleting a parent keeps its children in the scene.
  ip->DeleteNode(a);
  EXPECT_EQ(ip->AllNodes().size(), 2u);
  // The orphaned child is reattached to the scene root.
  EXPECT_EQ(c->GetParentNode(), ip->GetRootNode());
  EXPECT_TRUE(a->IsDeleted());
}

}  // namespace
