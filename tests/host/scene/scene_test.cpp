// Objects, primitives, nodes, the modifier stack, world-space modifiers and scene files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "host/scene/iosave.h"

#include "host/scene/classdesc.h"
#include "host/scene/hold.h"
#include "host/scene/interface.h"
#include "host/scene/primitives.h"
#include "host/scene/scenefile.h"

namespace {

// Moves every vertex up by its "lift" parameter; counts its evaluations.
enum { lift_amount };
class LiftMod;
// Declared ahead because the LiftMod constructor needs the descriptor to build its block, while
// the descriptor's Create needs the complete LiftMod.
ClassDesc2* GetLiftDesc();

class LiftMod : public Modifier {
 public:
  // MakeAutoParamBlocks builds the P_AUTO_CONSTRUCT block described in GetLiftDesc for this
  // instance. ModifyObject reads pb without a null check, so every LiftMod must be built through
  // here.
  LiftMod() { GetLiftDesc()->MakeAutoParamBlocks(this); }
  IParamBlock2* pb = nullptr;
  // Shared by all instances and bumped on every ModifyObject call. SceneTest::SetUp zeroes it, and
  // the caching test clears it again before each count.
  static inline int runs = 0;
  // When set, LocalValidity reports NEVER, so the result of this modifier cannot be kept from one
  // evaluation to the next.
  bool never = false;
  // Returned by InputType. Set it to polyObjectClassID to have the stack hand this modifier a
  // PolyObject instead of the default.
  Class_ID input = defObjectClassID;

  Class_ID ClassID() override;
  void GetClassName(MSTR& s) override { s = _M("Lift"); }
  ChannelMask ChannelsUsed() override { return GEOM_CHANNEL; }
  ChannelMask ChannelsChanged() override { return GEOM_CHANNEL; }
  Class_ID InputType() override { return input; }
  Interval LocalValidity(TimeValue) override { return never ? NEVER : FOREVER; }
  // Reads the amount at time t and adds it to the z of each vertex, for TriObject and PolyObject
  // input alike. Any other object, such as a shape, is left as it is. With the default 1.0, a box
  // of height 8 comes out with its top at 9.
  void ModifyObject(TimeValue t, ModContext&, ObjectState* os, INode*) override {
    ++runs;
    float dz = pb->GetFloat(lift_amount, t);
    if (os->obj->IsSubClassOf(triObjectClassID)) {
      Mesh& m = static_cast<TriObject*>(os->obj)->GetMesh();
      for (int i = 0; i < m.numVerts; ++i) m.verts[i].z += dz;
    } else if (os->obj->IsSubClassOf(polyObjectClassID)) {
      MNMesh& m = static_cast<PolyObject*>(os->obj)->GetMesh();
      for (int i = 0; i < m.VNum(); ++i) m.P(i).z += dz;
    }
  }
  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int) override { return pb; }
  // The only reference is the parameter block. The dynamic_cast leaves pb null for any target that
  // is not an IParamBlock2.
  void SetReference(int, RefTargetHandle r) override { pb = dynamic_cast<IParamBlock2*>(r); }
  // The new LiftMod first builds a block of its own in its constructor. ReplaceReference then
  // swaps in the remapped copy of this block, so the clone keeps this one's values.
  RefTargetHandle Clone(RemapDir& remap) override {
    auto* c = new LiftMod;
    c->ReplaceReference(0, remap.CloneRef(pb));
    BaseClone(this, c, remap);
    return c;
  }
};

class LiftDesc : public ClassDesc2 {
 public:
  int IsPublic() override { return 1; }
  // Returned through Animatable* so that the void* holds the Animatable base pointer.
  void* Create(BOOL) override { return static_cast<Animatable*>(new LiftMod); }
  const MCHAR* ClassName() override { return _M("Lift"); }
  SClass_ID SuperClassID() override { return OSM_CLASS_ID; }
  Class_ID ClassID() override { return Class_ID(0x7e57, 2); }
  const MCHAR* Category() override { return _M("test"); }
};

// The function-local statics are built once, on the first call, which the first LiftMod
// constructor or LiftMod::ClassID makes. They are the descriptor, its block description (one
// float, amount, default 1.0) and the registration.
ClassDesc2* GetLiftDesc() {
  static LiftDesc cd;
  static ParamBlockDesc2 pb(0, _M("params"), 0, &cd, P_AUTO_CONSTRUCT, 0, 0, 0, 0, nullptr,
                            {ParamDef(lift_amount, _M("amount"), TYPE_FLOAT, 0).Default(1.0f)});
  // Kept in a static so that Register runs only once, however often this function is called.
  static bool registered = ClassDirectory::Get().Register(&cd);
  (void)registered;
  return &cd;
}
Class_ID LiftMod::ClassID() { return GetLiftDesc()->ClassID(); }

// Creates the box through the class directory and sets its size and segment counts at time 0. The
// segment counts default to 1 each.
Object* NewBox(float l, float w, float h, int ls = 1, int ws = 1, int hs = 1) {
  auto* box = static_cast<Object*>(CreateInstance(GEOMOBJECT_CLASS_ID, boxObjectClassID));
  IParamBlock2* pb = box->GetParamBlock(0);
  pb->SetValue(box_length, 0, l);
  pb->SetValue(box_width, 0, w);
  pb->SetValue(box_height, 0, h);
  pb->SetValue(box_lsegs, 0, ls);
  pb->SetValue(box_wsegs, 0, ws);
  pb->SetValue(box_hsegs, 0, hs);
  return box;
}

// Returns a copy of the mesh evaluated at time 0. ConvertToType returns the object itself when it
// already is a TriObject, and that one belongs to the pipeline, so only a converted copy is
// deleted.
Mesh EvalMesh(INode* n) {
  Object* o = n->EvalWorldState(0).obj;
  Object* t = o->ConvertToType(0, triObjectClassID);
  Mesh m = static_cast<TriObject*>(t)->GetMesh();
  if (t != o) t->DeleteThis();
  return m;
}

// Each test starts and ends on an empty scene, with the LiftMod run count at zero.
class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ip = GetCOREInterface();
    ip->ResetScene();
    LiftMod::runs = 0;
  }
  void TearDown() override { ip->ResetScene(); }
  Interface* ip = nullptr;
};

TEST_F(SceneTest, BoxesAreBuiltAsTheHostBuildsThem) {
  // Width runs along x and length along y, so a box of 4, 6, 8 spans x -3..3, y -2..2 and z 0..8.
  // For segments 2, 3, 4 the two caps hold (2+1)(3+1) = 12 vertices each, and each of the 3 inner
  // rings holds 2(2+3) = 10. The faces are two triangles for each of the quads, 2*(2*3 + 2*4 +
  // 3*4)*2 = 104.
  struct Case {
    int ls, ws, hs, verts, faces;
  } cases[] = {{1, 1, 1, 8, 12}, {2, 1, 1, 12, 20}, {2, 3, 4, 2 * 12 + 3 * 10, 2 * (6 + 8 + 12) * 2},
               {20, 20, 20, 2 * 441 + 19 * 80, 2 * 1200 * 2}};
  for (const Case& c : cases) {
    Mesh m;
    BuildBoxMesh(m, 4, 6, 8, c.ls, c.ws, c.hs);
    // Labels any failure with the expected vertex count, which differs in every case.
    SCOPED_TRACE(c.verts);
    EXPECT_EQ(m.numVerts, c.verts);
    EXPECT_EQ(m.numFaces, c.faces);
    EXPECT_EQ(m.getBoundingBox(), Box3(Point3(-3, -2, 0), Point3(3, 2, 8)));
  }
  // Each quad is two triangles joined by a hidden diagonal, facing outwards.
  Mesh m;
  BuildBoxMesh(m, 1, 1, 1, 1, 1, 1);
  // Each quad's diagonal is hidden in both of its triangles, so the six quads of a one-segment box
  // give 12 hidden edge flags.
  int hidden = 0;
  for (int f = 0; f < m.numFaces; ++f) {
    for (int e = 0; e < 3; ++e) hidden += m.faces[f].getEdgeVis(e) ? 0 : 1;
    Point3 a = m.verts[m.faces[f].v[0]], b = m.verts[m.faces[f].v[1]], c = m.verts[m.faces[f].v[2]];
    // Here ^ is the cross product and % the dot product. Subtracting 0.5 in z measures the face
    // centre from the middle of the unit box, so a positive dot means the winding turns the normal
    // outwards.
    Point3 n = (b - a) ^ (c - b);
    Point3 center = (a + b + c) / 3.0f - Point3(0.0f, 0.0f, 0.5f);
    EXPECT_GT(n % center, 0.0f) << "face " << f;
  }
  EXPECT_EQ(hidden, 12);
}

TEST_F(SceneTest, ObjectsConvertAmongTriPolyAndShape) {
  Object* box = NewBox(10, 10, 10);
  // The one-segment box becomes six four-sided polygons, one per side. Converted back to a
  // TriObject it has two triangles per side.
  auto* poly = static_cast<PolyObject*>(box->ConvertToType(0, polyObjectClassID));
  ASSERT_NE(poly, nullptr);
  EXPECT_EQ(poly->GetMesh().FNum(), 6);
  EXPECT_EQ(poly->GetMesh().F(0)->deg, 4);
  EXPECT_EQ(poly->ConvertToType(0, polyObjectClassID), poly);  // already one: the same object
  auto* tri = static_cast<TriObject*>(poly->ConvertToType(0, triObjectClassID));
  EXPECT_EQ(tri->GetMesh().numFaces, 12);
  auto* shape = new SplineShape;
  EXPECT_FALSE(shape->CanConvertToType(triObjectClassID));
  EXPECT_EQ(shape->ConvertToType(0, polyObjectClassID), nullptr);
  EXPECT_TRUE(shape->IsShapeObject());
  // box, poly, tri and shape are four distinct objects here, each deleted once.
  for (Object* o : {box, static_cast<Object*>(poly), static_cast<Object*>(tri), static_cast<Object*>(shape)})
    o->DeleteThis();
}

TEST_F(SceneTest, NodesAreNamedAndPlacedAsTheHostDoes) {
  // Unnamed nodes take the class name and a three-digit counter. A given name gets the counter
  // appended, as Sphere001 shows.
  INode* a = ip->CreateObjectNode(NewBox(1, 1, 1));
  INode* b = ip->CreateObjectNode(NewBox(1, 1, 1));
  INode* s = ip->CreateObjectNode(NewBox(1, 1, 1), _M("Sphere"));
  EXPECT_STREQ(a->GetName(), _M("Box001"));
  EXPECT_STREQ(b->GetName(), _M("Box002"));
  EXPECT_STREQ(s->GetName(), _M("Sphere001"));
  ip->DeleteNode(a);
  // The counter does not fall back after a deletion, so the next box is Box003 and not Box002.
  EXPECT_STREQ(ip->CreateObjectNode(NewBox(1, 1, 1))->GetName(), _M("Box003"));
  // Lookup by name ignores case.
  EXPECT_EQ(ip->GetINodeByName(_M("box002")), b);

  // Object offset (scale, rotation, position) comes before the node transform; children
  // follow their parent.
  b->SetNodeTM(0, TransMatrix(Point3(10, 0, 0)));
  b->SetObjOffsetPos(Point3(0, 0, 5));
  b->SetObjOffsetScale(ScaleValue(Point3(2, 2, 2)));
  // Traced: (1,0,0) scaled by 2 is (2,0,0), offset by (0,0,5) is (2,0,5), and the node's x
  // translation of 10 makes (12,0,5).
  EXPECT_EQ(b->GetObjectTM(0).PointTransform(Point3(1, 0, 0)), Point3(12, 0, 5));
  b->AttachChild(s);
  // s sat at the origin before AttachChild and stays there.
  EXPECT_EQ(s->GetNodeTM(0).GetTrans(), Point3(0, 0, 0));  // kept its world place
  b->SetNodeTM(0, TransMatrix(Point3(20, 0, 0)));
  // Moving the parent from x 10 to x 20 carries the child 10 along.
  EXPECT_EQ(s->GetNodeTM(0).GetTrans(), Point3(10, 0, 0));
  EXPECT_EQ(s->GetParentNode(), b);
}

TEST_F(SceneTest, AModifierGetsAnIdentityGizmoAndTheBoxOfItsInput) {
  INode* n = ip->CreateObjectNode(NewBox(4, 6, 8));
  auto* lift = new LiftMod;
  ASSERT_TRUE(ip->AddModifier(n, lift));
  auto* d = static_cast<IDerivedObject*>(n->GetObjectRef());
  // Index 0 is the top of the stack. Its context box comes from the object below it, here the 4 by
  // 6 by 8 box.
  ModContext* mc = d->GetModContext(0);
  EXPECT_TRUE(mc->tm->IsIdentity());
  EXPECT_EQ(*mc->box, Box3(Point3(-3, -2, 0), Point3(3, 2, 8)));
  // The next one sees the first one's result.
  ip->AddModifier(n, new LiftMod);
  // The new modifier goes on top at index 0. Its box comes from the first lift's output, 8 + 1 =
  // 9, and the first lift moves down to index 1.
  EXPECT_EQ(d->GetModContext(0)->box->pmax.z, 9.0f);
  EXPECT_EQ(d->GetModifier(1), lift);
}

TEST_F(SceneTest, TheStackCachesValidResultsAndRerunsNeverValidOnes) {
  INode* n = ip->CreateObjectNode(NewBox(4, 6, 8));
  auto* low = new LiftMod;
  auto* high = new LiftMod;
  ip->AddModifier(n, low);
  ip->AddModifier(n, high);
  low->pb->SetValue(lift_amount, 0, 1.0f);  // drops the cached results from low up
  // With both lifts at 1.0, the top of the box lands at 8 + 1 + 1 = 10. The count is cleared after
  // the set, so only evaluations are counted.
  LiftMod::runs = 0;
  EXPECT_EQ(EvalMesh(n).getBoundingBox().pmax.z, 10.0f);
  EvalMesh(n);
  EXPECT_EQ(LiftMod::runs, 2);  // both cached after the first evaluation

  high->never = true;
  // Changing high invalidates only from high upward, so low stays cached. The top is now at 8 + 1
  // + 3 = 12.
  high->pb->SetValue(lift_amount, 0, 3.0f);
  LiftMod::runs = 0;
  EXPECT_EQ(EvalMesh(n).getBoundingBox().pmax.z, 12.0f);
  EvalMesh(n);
  EXPECT_EQ(LiftMod::runs, 2);  // the top one reruns every time, the one below stays cached

  low->pb->SetValue(lift_amount, 0, 0.0f);
  // 8 + 0 + 3 = 11.
  EXPECT_EQ(EvalMesh(n).getBoundingBox().pmax.z, 11.0f);
  // A change of the base object reaches the top.
  n->GetObjectRef()->GetParamBlock(0);
  auto* d = static_cast<IDerivedObject*>(n->GetObjectRef());
  // The base box sits under the derived object. At height 1, with lifts 0 and 3, the top is at 4.
  d->GetObjRef()->GetParamBlock(0)->SetValue(box_height, 0, 1.0f);
  EXPECT_EQ(EvalMesh(n).getBoundingBox().pmax.z, 4.0f);
}

TEST_F(SceneTest, EachModifierGetsTheKindOfObjectItAsksFor) {
  INode* n = ip->CreateObjectNode(NewBox(4, 6, 8));
  auto* m = new LiftMod;
  // Asking for polyObjectClassID makes the stack convert the box, so the world state is a
  // PolyObject with six quads.
  m->input = polyObjectClassID;
  ip->AddModifier(n, m);
  Object* o = n->EvalWorldState(0).obj;
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->ClassID(), polyObjectClassID);
  EXPECT_EQ(static_cast<PolyObject*>(o)->GetMesh().FNum(), 6);
  // A modifier on a shape that asks for meshes passes the shape through.
  auto* shape = new SplineShape;
  shape->shape.NewSpline()->AddKnot(SplineKnot(KTYPE_CORNER, LTYPE_LINE, Point3(1, 2, 3), Point3(), Point3()));
  INode* sn = ip->CreateObjectNode(shape);
  auto* sm = new LiftMod;
  sm->input = polyObjectClassID;
  ip->AddModifier(sn, sm);
  // A SplineShape cannot become a mesh, so it comes out as it went in and the knot keeps its z of
  // 3.
  Object* so = sn->EvalWorldState(0).obj;
  ASSERT_EQ(so->ClassID(), splineShapeClassID);
  EXPECT_EQ(static_cast<SplineShape*>(so)->shape.GetSpline(0)->GetKnotPoint(0), Point3(1, 2, 3));
}

TEST_F(SceneTest, AddingAndDeletingModifiersUndoes) {
  INode* n = ip->CreateObjectNode(NewBox(4, 6, 8));
  // Begin and Accept wrap the add in one undo record, named by the string.
  theHold.Begin();
  ip->AddModifier(n, new LiftMod);
  theHold.Accept(_M("Add Modifier"));
  EXPECT_EQ(EvalMesh(n).getBoundingBox().pmax.z, 9.0f);
  // Undo takes the modifier off, putting the top back at 8. Redo puts it back, giving 9.
  theHold.Undo();
  EXPECT_EQ(EvalMesh(n).getBoundingBox().pmax.z, 8.0f);
  theHold.Redo();
  EXPECT_EQ(EvalMesh(n).getBoundingBox().pmax.z, 9.0f);
  theHold.Begin();
  // Deleting index 0 removes the only modifier. Undoing the delete restores its lift.
  EXPECT_TRUE(ip->DeleteModifier(n, 0));
  theHold.Accept(_M("Delete Modifier"));
  EXPECT_EQ(EvalMesh(n).getBoundingBox().pmax.z, 8.0f);
  theHold.Undo();
  EXPECT_EQ(EvalMesh(n).getBoundingBox().pmax.z, 9.0f);
  // An index past the end of the stack is refused with false.
  EXPECT_FALSE(ip->DeleteModifier(n, 5));
}

// A space warp that lifts everything bound to it by 10 in world space.
class UpWarpMod : public WSModifier {
 public:
  ChannelMask ChannelsUsed() override { return GEOM_CHANNEL; }
  ChannelMask ChannelsChanged() override { return GEOM_CHANNEL; }
  // Casts without a check because InputType asks for a TriObject. Adds 10 to each z in world
  // coordinates.
  void ModifyObject(TimeValue, ModContext&, ObjectState* os, INode*) override {
    Mesh& m = static_cast<TriObject*>(os->obj)->GetMesh();
    for (int i = 0; i < m.numVerts; ++i) m.verts[i].z += 10;
  }
  Class_ID InputType() override { return triObjectClassID; }
};
class UpWarp : public WSMObject {
 public:
  // Each bound node gets its own modifier instance.
  Modifier* CreateWSMMod(INode*) override { return new UpWarpMod; }
};

TEST_F(SceneTest, BoundObjectsAreModifiedInWorldSpace) {
  INode* n = ip->CreateObjectNode(NewBox(2, 2, 2));
  n->SetNodeTM(0, TransMatrix(Point3(100, 0, 0)));
  INode* w = ip->CreateObjectNode(new UpWarp, _M("Warp"));
  ASSERT_TRUE(ip->BindToSpaceWarp(n, w));
  EXPECT_FALSE(ip->BindToSpaceWarp(w, n));  // a box is no space warp
  // With a warp bound, the mesh is carried into world space. The object TM is therefore identity,
  // and the node's placement is still seen before the warp.
  EXPECT_TRUE(n->GetObjectTM(0).IsIdentity());
  EXPECT_EQ(n->GetObjTMBeforeWSM(0).GetTrans(), Point3(100, 0, 0));
  // The 2 by 2 by 2 box at x 100 spans 99..101 in x and, lifted by 10, 10..12 in z.
  EXPECT_EQ(EvalMesh(n).getBoundingBox(), Box3(Point3(99, -1, 10), Point3(101, 1, 12)));
}

TEST_F(SceneTest, ASceneSavesAndReloadsIntoTheSameClassesAndValues) {
  // Non-default segments, a transform, a modifier with a non-default value, a child and a
  // selection all go through the save.
  INode* n = ip->CreateObjectNode(NewBox(4, 6, 8, 2, 3, 4));
  n->SetNodeTM(0, TransMatrix(Point3(1, 2, 3)));
  auto* lift = new LiftMod;
  ip->AddModifier(n, lift);
  lift->pb->SetValue(lift_amount, 0, 2.5f);
  INode* child = ip->CreateObjectNode(new PolyObject);
  child->SetName(_M("Child"));
  n->AttachChild(child);
  ip->SelectNode(child);
  Mesh before = EvalMesh(n);

  std::vector<std::uint8_t> bytes;
  MSTR err;
  ASSERT_TRUE(SaveSceneBytes(ip, bytes, &err)) << WideToUtf8(err);
  ip->ResetScene();
  // The reset empties the scene, so every node found below came from the bytes.
  EXPECT_EQ(ip->AllNodes().size(), 0u);
  ASSERT_TRUE(LoadSceneBytes(ip, bytes, &err)) << WideToUtf8(err);

  INode* box = ip->GetINodeByName(_M("Box001"));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetNodeTM(0).GetTrans(), Point3(1, 2, 3));
  ASSERT_EQ(box->NumberOfChildren(), 1);
  EXPECT_STREQ(box->GetChildNode(0)->GetName(), _M("Child"));
  EXPECT_EQ(ip->GetSelNode(0), box->GetChildNode(0));
  auto* d = dynamic_cast<IDerivedObject*>(box->GetObjectRef());
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->NumModifiers(), 1);
  auto* m = dynamic_cast<LiftMod*>(d->GetModifier(0));
  ASSERT_NE(m, nullptr);
  EXPECT_FLOAT_EQ(m->pb->GetFloat(lift_amount), 2.5f);
  // The loaded block is tied back to its modifier as its owner.
  EXPECT_EQ(m->pb->GetOwner(), m);
  // The context box is restored as saved: still the 4 by 6 by 8 input box.
  EXPECT_EQ(*d->GetModContext(0)->box, Box3(Point3(-3, -2, 0), Point3(3, 2, 8)));
  EXPECT_EQ(d->GetObjRef()->GetParamBlock(0)->GetInt(box_hsegs), 4);
  Mesh after = EvalMesh(box);
  ASSERT_EQ(after.numVerts, before.numVerts);
  for (int i = 0; i < after.numVerts; ++i) EXPECT_EQ(after.verts[i], before.verts[i]);
  // Changes still flow after loading.
  m->pb->SetValue(lift_amount, 0, 0.0f);
  // The loaded block still drives the stack, so a lift of 0 returns the top to 8.
  EXPECT_EQ(EvalMesh(box).getBoundingBox().pmax.z, 8.0f);
}

TEST_F(SceneTest, DamagedOrForeignFilesAreRefusedAndTheSceneStays) {
  ip->CreateObjectNode(NewBox(4, 6, 8));
  std::vector<std::uint8_t> good;
  ASSERT_TRUE(SaveSceneBytes(ip, good));
  // A second node is added after saving. Each refused load must leave both nodes in place.
  ip->CreateObjectNode(NewBox(1, 1, 1))->SetName(_M("Keep"));

  std::vector<std::vector<std::uint8_t>> bad;
  // Five bad inputs: an empty file, the first half of the file, one bit flipped seven bytes from
  // the end, a replaced first byte, and 100 repeated bytes.
  bad.push_back({});
  bad.push_back(std::vector<std::uint8_t>(good.begin(), good.begin() + long(good.size() / 2)));
  auto flipped = good;
  flipped.at(flipped.size() - 7) ^= 0x40;
  bad.push_back(flipped);
  auto magic = good;
  magic.at(0) = 0x58;
  bad.push_back(magic);
  bad.push_back(std::vector<std::uint8_t>(100, 0xAB));
  for (size_t i = 0; i < bad.size(); ++i) {
    SCOPED_TRACE(i);
    MSTR err;
    EXPECT_FALSE(LoadSceneBytes(ip, bad[i], &err));
    EXPECT_FALSE(err.empty());
    // ASSERT stops the loop as soon as a failed load has changed the scene.
    ASSERT_EQ(ip->AllNodes().size(), 2u);
    EXPECT_NE(ip->GetINodeByName(_M("Keep")), nullptr);
  }
  MSTR err;
  // A path that cannot be opened is refused as well.
  EXPECT_FALSE(ip->LoadFromFile(_M("/nonexistent/scene.max"), &err));
}

TEST_F(SceneTest, AFileWithAnUnknownClassIsRefused) {
  // Written by hand: one record whose class nobody registered.
  MemSave s;
  // An outer chunk 0x0010 holding one 0x0011 record: the superclass, then a class ID in two parts
  // that no descriptor registered.
  s.BeginChunk(0x0010);
  s.BeginChunk(0x0011);
  s.WriteValue(std::uint32_t(OSM_CLASS_ID));
  s.WriteValue(std::uint32_t(0xDEAD));
  s.WriteValue(std::uint32_t(0xBEEF));
  s.EndChunk();
  s.EndChunk();
  std::vector<std::uint8_t> good;
  ASSERT_TRUE(SaveSceneBytes(ip, good));
  // Same header layout as a real file, with this payload and its checksum.
  const std::vector<std::uint8_t>& payload = s.Bytes();
  // The file is the 28-byte header of a real save followed by the hand-written payload.
  std::vector<std::uint8_t> file(28 + payload.size());
  std::memcpy(file.data(), good.data(), 28);
  std::uint64_t len = payload.size(), h = 1469598103934665603ull;
  // The checksum is computed over the payload alone: each byte is xored in, then the result is
  // multiplied.
  for (std::uint8_t b : payload) h = (h ^ b) * 1099511628211ull;
  // Bytes 12..19 take the payload length and bytes 20..27 the checksum, both copied in host byte
  // order.
  std::memcpy(file.data() + 12, &len, 8);
  std::memcpy(file.data() + 20, &h, 8);
  std::memcpy(file.data() + 28, payload.data(), payload.size());
  MSTR err;
  EXPECT_FALSE(LoadSceneBytes(ip, file, &err));
  // The error message has to mention the class.
  EXPECT_NE(err.find(_M("class")), MSTR::npos);
}

}  // namespace
