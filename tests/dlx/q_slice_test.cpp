// Q_Slice through the loaded module: applied in a scene, evaluated, undone, saved and
// reloaded; and its core on small meshes.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "dlx/sources/q_slice.h"
#include "frame/mesh_sets.h"
#include "host/scene/hold.h"
#include "host/scene/interface.h"
#include "host/scene/primitives.h"
#include "host/scene/scenefile.h"
#include "host/ui/uiaction.h"
#include "tests/fixtures/meshes.h"
#include "tests/fixtures/module.h"

namespace {

// Each test starts with the module loaded and an empty scene. TearDown resets again, so nodes from
// one test never reach the next.
class QSliceScene : public ::testing::Test {
 protected:
  void SetUp() override {
    MSTR why;
    // A fatal failure in SetUp keeps the test body from running, and the loader's reason is
    // printed with it.
    ASSERT_NE(fixtures::LoadModule(&why), nullptr) << WideToUtf8(why);
    ip = GetCOREInterface();
    ip->ResetScene();
  }
  void TearDown() override { ip->ResetScene(); }

  // Builds a box through the class directory and creates its node. Length, width and height are
  // set at time 0, and one segment count is shared by all three axes. The default of one segment
  // leaves each side as a single quad, and the face counts below rely on that.
  INode* Box(float l, float w, float h, int segs = 1) {
    auto* box = static_cast<Object*>(fixtures::CreateByName(_M("Box")));
    IParamBlock2* pb = box->GetParamBlock(0);
    pb->SetValue(box_length, 0, l);
    pb->SetValue(box_width, 0, w);
    pb->SetValue(box_height, 0, h);
    for (ParamID id : {box_lsegs, box_wsegs, box_hsegs}) pb->SetValue(id, 0, segs);
    return ip->CreateObjectNode(box);
  }
  // A slice modifier made by the loaded module, applied on top of the node.
  Modifier* Slice(INode* n, int x, int y, int z) {
    auto* m = static_cast<Modifier*>(fixtures::CreateByName(_M("Q_Slice")));
    EXPECT_TRUE(ip->AddModifier(n, m));
    IParamBlock2* pb = m->GetParamBlock(0);
    pb->SetValue(qslice_segx, 0, x);
    pb->SetValue(qslice_segy, 0, y);
    pb->SetValue(qslice_segz, 0, z);
    return m;
  }
  // Evaluates the whole stack at time 0 and reads the mesh of the resulting object. Every sliced
  // result, even from a triangle mesh, is expected to come out as a polygon object.
  const MNMesh& Result(INode* n) {
    Object* o = n->EvalWorldState(0).obj;
    EXPECT_EQ(o->ClassID(), polyObjectClassID);
    return static_cast<PolyObject*>(o)->GetMesh();
  }
  // VNum and FNum still count elements flagged MN_DEAD, so this skips them. With faces true it
  // counts faces, otherwise vertices.
  static int Live(const MNMesh& m, bool faces) {
    int c = 0;
    for (int i = 0, n = faces ? m.FNum() : m.VNum(); i < n; ++i)
      c += (faces ? m.F(i)->GetFlag(MN_DEAD) : m.V(i)->GetFlag(MN_DEAD)) ? 0 : 1;
    return c;
  }
  Interface* ip = nullptr;
};

// The block holds three segment counts with defaults 5, 1 and 1, and each is held to 1..1000:
// writing 5000 reads back 1000 and writing 0 reads back 1. The block is the modifier's only
// reference and answers only to ID 0.
TEST_F(QSliceScene, TheBlockHasTheDocumentedParameters) {
  auto* m = static_cast<Modifier*>(fixtures::CreateByName(_M("Q_Slice")));
  ASSERT_NE(m, nullptr);
  IParamBlock2* pb = m->GetParamBlock(0);
  ASSERT_NE(pb, nullptr);
  EXPECT_EQ(pb->ID(), 0);
  EXPECT_EQ(m->GetParamBlockByID(0), pb);
  EXPECT_EQ(m->GetParamBlockByID(1), nullptr);
  EXPECT_EQ(m->GetReference(0), pb);
  EXPECT_EQ(m->NumRefs(), 1);
  EXPECT_EQ(m->SubAnimName(0), _M("Parameters"));
  EXPECT_EQ(m->ChannelsUsed(), 0xB7u);
  EXPECT_EQ(m->ChannelsChanged(), 0x97u);
  EXPECT_EQ(m->LocalValidity(0), NEVER);
  EXPECT_EQ(m->InputType(), defObjectClassID);
  struct Case {
    const MCHAR* name;
    int def;
  } cases[] = {{_M("segx"), 5}, {_M("segy"), 1}, {_M("segz"), 1}};
  for (const Case& c : cases) {
    ParamID id = pb->FindParam(c.name);
    ASSERT_GE(id, 0);
    EXPECT_EQ(pb->GetInt(id), c.def);
    pb->SetValue(id, 0, 5000);
    EXPECT_EQ(pb->GetInt(id), 1000);
    pb->SetValue(id, 0, 0);
    EXPECT_EQ(pb->GetInt(id), 1);
  }
  m->DeleteThis();
}

// The box spans x from -5 to 5, so five width segments step 10 / 5 = 2 and put planes at -3, -1, 1
// and 3. The unsliced box has 8 vertices and 6 faces, and the two end caps at x = ±5 stay whole.
TEST_F(QSliceScene, WidthSegmentsCutTheBoxAtEqualSteps) {
  INode* n = Box(4, 10, 2);
  Slice(n, 5, 1, 1);
  const MNMesh& m = Result(n);
  // Four rings of four new vertices; the four long sides become five quads each.
  EXPECT_EQ(Live(m, false), 8 + 16);
  EXPECT_EQ(Live(m, true), 2 + 4 * 5);
  std::set<float> xs;
  for (int i = 0; i < m.VNum(); ++i) xs.insert(m.P(i).x);
  // Compares exact floats, so the plane positions must land exactly on these values.
  EXPECT_EQ(xs, (std::set<float>{-5, -3, -1, 1, 3, 5}));
  // Width runs along x, length along y, and height along z upward from 0.
  EXPECT_EQ(m.getBoundingBox(), Box3(Point3(-5, -2, 0), Point3(5, 2, 2)));
  std::string why;
  // Besides the counts, the result must pass the mesh's own consistency check and leave no face or
  // edge selected.
  EXPECT_TRUE(m.CheckAllData(&why)) << why;
  for (int f = 0; f < m.FNum(); ++f) EXPECT_FALSE(m.F(f)->GetFlag(MN_SEL));
  for (int e = 0; e < m.ENum(); ++e) EXPECT_FALSE(m.E(e)->GetFlag(MN_SEL));
}

TEST_F(QSliceScene, AllThreeAxesCutInTurn) {
  INode* n = Box(6, 6, 6);
  Slice(n, 2, 3, 2);
  const MNMesh& m = Result(n);
  // A 2 x 3 x 2 grid on the surface: 2*(2*3) + 2*(2*2) + 2*(3*2) quads.
  EXPECT_EQ(Live(m, true), 12 + 8 + 12);
  // Three length segments over the 6-unit y span step 2, giving planes at y = -1 and 1.
  std::set<float> ys;
  for (int i = 0; i < m.VNum(); ++i) ys.insert(m.P(i).y);
  EXPECT_EQ(ys, (std::set<float>{-3, -1, 1, 3}));
}

// With one segment on every axis no plane cuts. The 0.0005-long edge between vertices 1 and 2 is
// still merged, and every selection flag is cleared.
TEST_F(QSliceScene, OneSegmentEverywhereStillCleansAndClearsTheSelection) {
  // A polygon object with a selected face and an edge shorter than 0.001.
  auto* poly = new PolyObject;
  MNMesh& mm = poly->GetMesh();
  for (Point3 p : {Point3(0, 0, 0), Point3(1, 0, 0), Point3(1.0005f, 0, 0), Point3(1, 1, 0), Point3(0, 1, 0)})
    mm.NewVert(p);
  // Five corners make one face of degree 5, which becomes a quad once the short edge goes.
  int quad[] = {0, 1, 2, 3, 4};
  mm.CreateFace(5, quad);
  // Builds the edges and adjacency from the face so the mesh is complete before it enters the
  // stack.
  mm.FillInMesh();
  mm.F(0)->SetFlag(MN_SEL);
  // The selected vertex is one end of the short edge, so the clearing is checked on a vertex that
  // takes part in the merge.
  mm.V(2)->SetFlag(MN_SEL);
  INode* n = ip->CreateObjectNode(poly);
  Slice(n, 1, 1, 1);
  const MNMesh& m = Result(n);
  EXPECT_EQ(Live(m, false), 4);  // the short edge collapsed
  // Faces are counted raw here, so no dead face may be left behind. The vertex loop below also
  // visits dead entries.
  EXPECT_EQ(m.FNum(), 1);
  EXPECT_EQ(m.F(0)->deg, 4);
  for (int i = 0; i < m.VNum(); ++i) {
    EXPECT_FALSE(m.V(i)->GetFlag(MN_SEL));
    EXPECT_TRUE(m.V(i)->GetFlag(MN_USER));  // every vertex existed before
  }
  EXPECT_FALSE(m.F(0)->GetFlag(MN_SEL));
}

// A triangle mesh comes out as a polygon object. The spline node evaluates to a shape equal to its
// input, so a shape passes through the modifier unchanged.
TEST_F(QSliceScene, ATriangleMeshLeavesAsAPolygonObjectAndAShapeIsUntouched) {
  auto* tri = new TriObject;
  tri->GetMesh() = fixtures::TriGrid(2, 1);
  INode* n = ip->CreateObjectNode(tri);
  Slice(n, 2, 1, 1);
  const MNMesh& m = Result(n);
  EXPECT_EQ(Live(m, true), 2);  // the quads come back whole: the plane runs along x = 1

  auto* shape = new SplineShape;
  Spline3D* s = shape->shape.NewSpline();
  s->AddKnot(SplineKnot(KTYPE_CORNER, LTYPE_LINE, Point3(-5, 0, 0), Point3(), Point3()));
  s->AddKnot(SplineKnot(KTYPE_CORNER, LTYPE_LINE, Point3(5, 0, 0), Point3(), Point3()));
  INode* sn = ip->CreateObjectNode(shape);
  // Ten segments over a 10-unit line would cut at every unit if shapes were sliced; equality with
  // the original shows none was.
  Slice(sn, 10, 1, 1);
  Object* so = sn->EvalWorldState(0).obj;
  ASSERT_EQ(so->ClassID(), splineShapeClassID);
  EXPECT_TRUE(static_cast<SplineShape*>(so)->shape == shape->shape);
}

// Two width segments give 2 + 4 * 2 = 10 faces. Undo restores the value 5 and the 22 faces, and
// redo brings back 10. Re-evaluating after each step shows the output follows the block.
TEST_F(QSliceScene, AParameterChangeUndoesAndRedoes) {
  INode* n = Box(4, 10, 2);
  Modifier* mod = Slice(n, 5, 1, 1);
  IParamBlock2* pb = mod->GetParamBlock(0);
  EXPECT_EQ(Live(Result(n), true), 22);
  // Begin and Accept group the block change into one undo entry, which Undo and Redo then act on.
  theHold.Begin();
  pb->SetValue(qslice_segx, ip->GetTime(), 2);
  theHold.Accept(_M("Parameter Change"));
  EXPECT_EQ(Live(Result(n), true), 2 + 4 * 2);
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(pb->GetInt(qslice_segx), 5);
  EXPECT_EQ(Live(Result(n), true), 22);
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(Live(Result(n), true), 10);
}

// Opening the panel shows one rollup and marks the modifier as being edited. Spinners, found by
// label or id text, write into the block and clamp as it does. Closing removes the rollup and
// clears the mark.
TEST_F(QSliceScene, ThePanelSpinnersDriveTheBlock) {
  INode* n = Box(4, 10, 2);
  Modifier* mod = Slice(n, 5, 1, 1);
  ip->OpenCommandPanel(mod, n);
  ASSERT_EQ(ip->NumRollups(), 1);
  EXPECT_EQ(ip->GetRollup(0)->Title(), _M("Parameters"));
  EXPECT_TRUE(mod->TestAFlag(A_MOD_BEING_EDITED));
  HWND spin = ui::SpinnerOf(ui::FindControl(_M("Width Segs")));
  ASSERT_NE(spin, nullptr);
  EXPECT_EQ(spin->Value(), 5.0f);
  EXPECT_EQ(spin->Id(), 1496);
  ASSERT_TRUE(ui::SetSpinner(ui::FindControl(_M("Length Segs")), 3));
  EXPECT_EQ(mod->GetParamBlock(0)->GetInt(qslice_segy), 3);
  ASSERT_TRUE(ui::SetSpinner(ui::FindControl(_M("1498")), 2000));  // clamped like the block
  EXPECT_EQ(mod->GetParamBlock(0)->GetInt(qslice_segz), 1000);
  // One undo reverts the latest spinner edit, putting segz back to 1, and the panel's display is
  // expected to follow.
  theHold.Undo();
  EXPECT_EQ(mod->GetParamBlock(0)->GetInt(qslice_segz), 1);
  EXPECT_EQ(ui::SpinnerOf(ui::FindControl(_M("Height Segs")))->Value(), 1.0f);  // the panel follows
  ip->CloseCommandPanel();
  EXPECT_EQ(ip->NumRollups(), 0);
  EXPECT_FALSE(mod->TestAFlag(A_MOD_BEING_EDITED));
}

// A sliced box with two segments per side is saved to memory, the scene is reset, and the saved
// bytes are loaded again. The node is found by its default name, and its single modifier keeps its
// class and values. The re-evaluated mesh must match vertex for vertex and face for face.
TEST_F(QSliceScene, ASlicedBoxSavesAndReloadsWithTheSameResult) {
  INode* n = Box(4, 10, 2, 2);
  Slice(n, 4, 3, 2);
  // Copied by value so the mesh outlives ResetScene.
  MNMesh before = Result(n);
  std::vector<std::uint8_t> bytes;
  MSTR err;
  ASSERT_TRUE(SaveSceneBytes(ip, bytes, &err)) << WideToUtf8(err);
  ip->ResetScene();
  ASSERT_TRUE(LoadSceneBytes(ip, bytes, &err)) << WideToUtf8(err);
  INode* box = ip->GetINodeByName(_M("Box001"));
  ASSERT_NE(box, nullptr);
  // A node with a modifier holds a derived object. dynamic_cast yields null otherwise, and the
  // assert then fails.
  auto* d = dynamic_cast<IDerivedObject*>(box->GetObjectRef());
  ASSERT_TRUE(d && d->NumModifiers() == 1);
  Modifier* mod = d->GetModifier(0);
  EXPECT_EQ(mod->ClassID(), Class_ID(0xC8839C93, 0x8C320886));
  IParamBlock2* pb = mod->GetParamBlock(0);
  EXPECT_EQ(pb->GetInt(qslice_segx), 4);
  EXPECT_EQ(pb->GetInt(qslice_segy), 3);
  EXPECT_EQ(pb->GetInt(qslice_segz), 2);
  const MNMesh& after = Result(box);
  ASSERT_EQ(after.VNum(), before.VNum());
  ASSERT_EQ(after.FNum(), before.FNum());
  for (int i = 0; i < after.VNum(); ++i) EXPECT_EQ(after.P(i), before.P(i));
  // Whole vertex lists are compared, so each face must keep both its corners and their order.
  for (int f = 0; f < after.FNum(); ++f) EXPECT_TRUE(after.F(f)->vtx == before.F(f)->vtx);
}

// Neither modifier is placed in the scene, so both are deleted by hand. The clone must hold its
// own block, with segy 7 copied and the clone as owner.
TEST_F(QSliceScene, ACloneHasItsOwnBlockWithTheSameValues) {
  auto* m = static_cast<Modifier*>(fixtures::CreateByName(_M("Q_Slice")));
  m->GetParamBlock(0)->SetValue(qslice_segy, 0, 7);
  RemapDir remap;
  auto* c = static_cast<Modifier*>(remap.CloneRef(m));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->ClassID(), m->ClassID());
  EXPECT_NE(c->GetParamBlock(0), m->GetParamBlock(0));
  EXPECT_EQ(c->GetParamBlock(0)->GetInt(qslice_segy), 7);
  EXPECT_EQ(c->GetParamBlock(0)->GetOwner(), c);
  c->DeleteThis();
  m->DeleteThis();
}

// The core on meshes given directly, with gizmos of our choosing.
TEST(SliceMesh, PlanesFollowARotatedGizmo) {
  // Calls SliceMesh directly, with a context holding a gizmo matrix and the mesh's box measured in
  // the gizmo's frame. Two x segments cut the unit box once at its middle, y = 0. The rounding to
  // thousandths absorbs float error from the rotation. Only two distinct x values show no plane
  // cut across x.
  MNMesh m = fixtures::UnitBoxPoly();
  QSlice s;
  s.segx = 2;
  s.segy = 1;
  s.segz = 1;
  Matrix3 tm = RotateZMatrix(HALFPI);  // the gizmo's x axis runs along object y
  Box3 box = m.getBoundingBox(&tm);
  ModContext mc(new Matrix3(tm), new Box3(box), nullptr);
  SliceMesh(m, s, mc);
  std::set<float> ys;
  for (int i = 0; i < m.VNum(); ++i) ys.insert(std::round(m.P(i).y * 1000) / 1000);
  EXPECT_EQ(ys, (std::set<float>{-0.5f, 0.0f, 0.5f}));
  std::set<float> xs;
  for (int i = 0; i < m.VNum(); ++i) xs.insert(m.P(i).x);
  EXPECT_EQ(xs.size(), 2u);
}

// No cut may land 0.0004 from the middle column, since that would leave edges under 0.001. Vertex
// and face counts stay at 9 and 4. No added vertex, one without MN_USER, may sit in a straight run
// of exactly two edges.
TEST(SliceMesh, APlaneNearAVertexLeavesNoSliversAndNoNeedlessVertices) {
  // A grid whose middle column sits 0.0004 off the plane x = 1.
  MNMesh m = fixtures::QuadGrid(2, 2);
  // Rows hold three vertices, so j * 3 + 1 is the middle vertex of row j.
  for (int j = 0; j <= 2; ++j) m.P(j * 3 + 1).x = 1.0004f;
  QSlice s;
  s.segx = 2;
  s.segy = 1;
  s.segz = 1;
  // A null matrix leaves the box in object space: 0..2 in x with two segments puts the plane at x
  // = 1.
  ModContext mc(nullptr, new Box3(Point3(0, 0, 0), Point3(2, 2, 0)), nullptr);
  SliceMesh(m, s, mc);
  std::string why;
  ASSERT_TRUE(m.CheckAllData(&why)) << why;
  EXPECT_EQ(m.VNum(), 9);
  EXPECT_EQ(m.FNum(), 4);
  for (int e = 0; e < m.ENum(); ++e)
    EXPECT_GE(qmk::PointDistance(m.P(m.E(e)->v1), m.P(m.E(e)->v2)), 0.001f) << e;
  for (int i = 0; i < m.VNum(); ++i) {
    if (m.V(i)->GetFlag(MN_USER)) continue;
    EXPECT_NE(qmk::VertexEdges(m, i).NumberSet(), 2) << i;
  }
}

// A default context has neither matrix nor box, so the slicer measures the mesh itself. The 4 x 1
// grid keeps its 10 vertices and 4 faces.
TEST(SliceMesh, MissingGizmoAndBoxFallBackToTheMesh) {
  MNMesh m = fixtures::QuadGrid(4, 1);
  QSlice s;
  s.segx = 2;
  s.segy = 1;
  s.segz = 1;
  ModContext mc;
  SliceMesh(m, s, mc);
  EXPECT_EQ(m.FNum(), 4);  // x = 2 is already an edge: nothing new
  EXPECT_EQ(m.VNum(), 10);
}

}  // namespace
