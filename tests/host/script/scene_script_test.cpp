// Scripts driving the scene through a small probe modifier: parameters by name through the
// block (clamping, accessor, validator, undo), a mixin interface and a core interface, and
// a scene exported as GLB that tinygltf opens.
#include <gtest/gtest.h>
#include <tiny_gltf.h>

#include <cstdio>

#include "host/scene/classdesc.h"
#include "host/scene/hold.h"
#include "host/scene/interface.h"
#include "host/scene/modifier.h"
#include "host/script/fp.h"
#include "host/script/interp.h"

namespace {

// Parameter IDs for the block's two entries.
enum { kSegs, kTarget };
// kOpsId names the mixin interface and kCoreId the core interface.
constexpr Interface_ID kOpsId(0x7E570001, 0x1);
constexpr Interface_ID kCoreId(0x7E570002, 0x1);

// Bumped by the accessor on every Set. The parameter test expects three.
int g_accessorSets = 0;
// Bumped by each Probe destructor.
int g_probesDestroyed = 0;

struct ProbeAccessor : PBAccessor {
  void Set(PB2Value&, ReferenceMaker*, ParamID, int, TimeValue) override { ++g_accessorSets; }
} g_accessor;

// Refuses nodes whose name starts with "Bad".
struct ProbeValidator : PBValidator {
  // Also refuses a null node. MSTR rfind at position 0 is a prefix test, so Bad1 fails and Box001
  // passes. The test expects clearing to undefined to succeed all the same.
  BOOL Validate(PB2Value& v) override {
    auto* n = static_cast<INode*>(v.r);
    return n && MSTR(n->GetName()).rfind(_M("Bad"), 0) != 0;
  }
} g_validator;

class ProbeDesc : public ClassDesc2 {
 public:
  int IsPublic() override { return 1; }
  void* Create(BOOL) override;
  const MCHAR* ClassName() override { return _M("T_Probe"); }
  SClass_ID SuperClassID() override { return OSM_CLASS_ID; }
  Class_ID ClassID() override { return Class_ID(0x7E57, 1); }
  const MCHAR* Category() override { return _M("Test"); }
  const MCHAR* InternalName() override { return _M("T_Probe"); }
};
ProbeDesc g_desc;

// segs defaults to 2 and is held to 1..10, so segs:50 reads back as 10 and -3 as 1. target holds a
// node and is checked by g_validator.
ParamBlockDesc2 g_block(0, _M("params"), 0, &g_desc, P_AUTO_CONSTRUCT, 0, 0, 0, 0, nullptr,
                        {ParamDef(kSegs, _M("segs"), TYPE_INT, 0).Default(2).Range(1, 10).Accessor(&g_accessor),
                         ParamDef(kTarget, _M("target"), TYPE_INODE, 0).Validator(&g_validator)});

// Function 0, Bump, returns an int. Function 1, Twice, takes one float x. The expected argument
// count in the script error (wanted 1) matches this list.
FPInterfaceDesc g_ops(kOpsId, _M("T_ProbeOps"), &g_desc, FP_MIXIN,
                      {{0, _M("Bump"), TYPE_INT, {}}, {1, _M("Twice"), TYPE_FLOAT, {{_M("x"), TYPE_FLOAT}}}});

// Is both a modifier and the mixin. GetInterface returns the mixin only for kOpsId, and GetDesc
// ties script calls to g_ops.
class Probe : public Modifier, public FPMixinInterface {
 public:
  Probe() { g_desc.MakeAutoParamBlocks(this); }
  ~Probe() override { ++g_probesDestroyed; }
  void ModifyObject(TimeValue, ModContext&, ObjectState*, INode*) override {}
  ChannelMask ChannelsUsed() override { return 0; }
  ChannelMask ChannelsChanged() override { return 0; }
  Class_ID ClassID() override { return g_desc.ClassID(); }
  void GetClassName(MSTR& s) override { s = _M("T_Probe"); }
  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int) override { return pb_; }
  void SetReference(int, RefTargetHandle r) override { pb_ = static_cast<IParamBlock2*>(r); }
  int NumParamBlocks() override { return 1; }
  IParamBlock2* GetParamBlock(int) override { return pb_; }
  BaseInterface* GetInterface(Interface_ID id) override {
    return id == kOpsId ? static_cast<FPMixinInterface*>(this) : nullptr;
  }
  FPInterfaceDesc* GetDesc() override { return &g_ops; }
  // The function IDs match g_ops. Bump pre-increments, so the first call returns 1 and the second
  // 2. Twice doubles its float, turning 2.5 into 5.0. Any other ID is reported as no such
  // function.
  FPStatus _dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) override {
    if (fid == 0) {
      result = FPValue::Int(++bumps_);
      return FPS_OK;
    }
    if (fid == 1) {
      result = FPValue::Float(p->params[0].f * 2);
      return FPS_OK;
    }
    return FPS_NO_SUCH_FUNCTION;
  }

 private:
  IParamBlock2* pb_ = nullptr;
  int bumps_ = 0;
};

void* ProbeDesc::Create(BOOL) { return static_cast<Animatable*>(new Probe); }

// A static interface with no descriptor. flag reads through function 0 and writes through 1. count
// reads through 3 and has FP_NO_FUNCTION for writing, and the test expects it to be read-only.
// Echo is function 2.
class ProbeCore : public FPStaticInterface {
 public:
  ProbeCore()
      : FPStaticInterface(kCoreId, _M("T_Core"), nullptr, FP_CORE,
                          {{2, _M("Echo"), TYPE_BOOL, {{_M("text"), TYPE_STRING}}}},
                          {{_M("flag"), 0, 1, TYPE_BOOL}, {_M("count"), 3, FP_NO_FUNCTION, TYPE_INT}}) {}
  FPStatus _dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) override {
    switch (fid) {
      case 0: result = FPValue::Bool(flag_); return FPS_OK;
      case 1: flag_ = p->params[0].i != 0; return FPS_OK;
      // Echo answers true for any non-empty text.
      case 2: result = FPValue::Bool(!p->params[0].s.empty()); return FPS_OK;
      case 3: result = FPValue::Int(7); return FPS_OK;
      default: return FPS_NO_SUCH_FUNCTION;
    }
  }

 private:
  bool flag_ = false;
};
// One global instance, registered in SetUpTestSuite.
ProbeCore g_core;

class SceneScript : public testing::Test {
 protected:
  // Runs once for the whole suite, so each class and interface is registered once however many
  // tests run.
  static void SetUpTestSuite() {
    ClassDirectory::Get().Register(&g_desc);
    RegisterFPInterface(&g_ops);
    RegisterFPInterface(&g_core);
  }
  void SetUp() override { GetCOREInterface()->ResetScene(); }
  // Collects printed output and, on a script error, appends the error text as one more line, so
  // tests compare both in a single string. The interpreter is a fixture member, so globals set by
  // one Run are seen by the next Run in the same test.
  std::string Run(const std::string& src) {
    std::string out;
    ip.out = [&](std::string_view s) { out += s; };
    try {
      ip.Run(src, "test");
    } catch (const ScriptError& e) {
      out += e.text() + "\n";
    }
    return out;
  }
  Interp ip;
};

TEST_F(SceneScript, ModifierParametersGoThroughTheBlock) {
  g_accessorSets = 0;
  EXPECT_EQ(Run("m = T_Probe segs:50\n"
                "print m.segs\n"
                "m.segs = -3\n"
                "print m.segs\n"
                "b = Box()\n"
                "addModifier b m\n"
                "print b.modifiers\n"
                "print (b.T_Probe == m)\n"
                "undo \"segs\" on (m.segs = 4)\n"
                "max undo\n"
                "print m.segs\n"),
            "10\n1\n#(T_Probe:T_Probe)\ntrue\n1\n");
  EXPECT_EQ(g_accessorSets, 3);
}

TEST_F(SceneScript, NodeParametersAskTheValidatorExceptForClearing) {
  // Box() is named Box001 and passes. Bad1 is refused and the old target stays. undefined clears
  // the target, and 5 is not a node.
  EXPECT_EQ(Run("m = T_Probe()\n"
                "m.target = Box()\n"
                "print m.target.name\n"
                "print (try (m.target = Box name:\"Bad1\") catch (getCurrentException()))\n"
                "print m.target.name\n"
                "m.target = undefined\n"
                "print m.target\n"
                "print (try (m.target = 5) catch (getCurrentException()))\n"),
            "\"Box001\"\n"
            "\"-- Runtime error: the parameter target refuses $Box:Bad1 @ [0.000000,0.000000,0.000000]\"\n"
            "\"Box001\"\nundefined\n"
            "\"-- Unable to convert: 5 to type: Node\"\n");
}

TEST_F(SceneScript, MixinAndCoreInterfacesByName) {
  // The first Bump call is not printed, so the printed one returns 2.
  EXPECT_EQ(Run("m = T_Probe()\n"
                "m.Bump()\n"
                "print (m.Bump())\n"
                "print (m.Twice 2.5)\n"
                "print (try (m.Twice()) catch (getCurrentException()))\n"
                "print T_Core\n"
                "print T_Core.flag\n"
                "T_Core.flag = true\n"
                "print T_Core.flag\n"
                "print (T_Core.Echo \"x\")\n"
                "print (try (T_Core.count = 1) catch (getCurrentException()))\n"
                "print (try (T_Core.nope) catch (getCurrentException()))\n"),
            "2\n5.0\n"
            "\"-- Argument count error: T_ProbeOps.Twice wanted 1, got 0\"\n"
            "<Interface:T_Core>\nfalse\ntrue\ntrue\n"
            "\"-- Runtime error: T_Core.count is read-only\"\n"
            "\"-- Unknown property: \\\"nope\\\" in <Interface:T_Core>\"\n");
}

TEST_F(SceneScript, InstanceHeldOnlyByAScriptLivesAsLongAsTheScriptHoldsIt) {
  g_probesDestroyed = 0;
  // m is held only by the script. n is held by the script and by the box's stack.
  Run("m = T_Probe()\nn = T_Probe()\naddModifier (Box()) n");
  EXPECT_EQ(g_probesDestroyed, 0);
  Run("m = undefined\nn = undefined");
  EXPECT_EQ(g_probesDestroyed, 1);  // the one on the box stays with the box
  EXPECT_EQ(Run("print $Box001.modifiers.count"), "1\n");
}

TEST_F(SceneScript, GlbExportOpensInTinygltf) {
  std::string path = testing::TempDir() + "scene_script.glb";
  ASSERT_EQ(Run("units.SystemType = #meters\n"
                "b = Box length:2 width:2 height:2 pos:[0,0,5] name:\"Base\"\n"
                "s = Sphere radius:1 segs:8 pos:[0,0,7] name:\"Top\"\n"
                "s.parent = b\n"
                "print (exportFile \"" + path + "\")\n"),
            "true\n");
  tinygltf::Model m;
  tinygltf::TinyGLTF loader;
  std::string err, warn;
  ASSERT_TRUE(loader.LoadBinaryFromFile(&m, &err, &warn, path)) << err;
  // Removed right after loading, so the failed assertions below leave no file behind.
  std::remove(path.c_str());
  ASSERT_EQ(m.nodes.size(), 2u);
  EXPECT_EQ(m.nodes[0].name, "Base");
  EXPECT_EQ(m.nodes[0].children, std::vector<int>{1});
  EXPECT_EQ(m.scenes[0].nodes, std::vector<int>{0});
  // The base stands 5 m up glTF's Y axis; the child sits 2 m above it in its own frame.
  EXPECT_NEAR(m.nodes[0].matrix[13], 5.0, 1e-5);
  EXPECT_NEAR(m.nodes[1].matrix[14], 2.0, 1e-5);
  // A one-segment box has 12 triangles, so 36 indices.
  EXPECT_EQ(m.accessors[size_t(m.meshes[0].primitives[0].indices)].count, 36u);
}

}  // namespace
