// Q_Array: the array's geometry for whole, fractional, negative and zero counts; the fast
// build against the plain step-by-step algorithm; the panel's enable rule; the modifier in a
// scene.
#include "dlx/sources/q_array.h"

#include <gtest/gtest.h>

#include <cmath>

#include "frame/mesh_sets.h"
#include "host/scene/hold.h"
#include "host/scene/interface.h"
#include "host/scene/primitives.h"
#include "host/scene/scenefile.h"
#include "host/ui/uiaction.h"
#include "tests/fixtures/meshes.h"
#include "tests/fixtures/module.h"

namespace {

// Mirrors the QArray fields a case sets. Set copies them across one by one and leaves any other
// field of the array as it was.
struct Params {
  float numx, numy, ofsx, ofsy, gapx, gapy;
  bool useGap, human;
};

void Set(QArray& a, const Params& p) {
  a.numx = p.numx;
  a.numy = p.numy;
  a.ofsx = p.ofsx;
  a.ofsy = p.ofsy;
  a.gapx = p.gapx;
  a.gapy = p.gapy;
  a.useGap = p.useGap;
  a.human = p.human;
}

// The gizmo box is the mesh's own box in gizmo space, as when the modifier is applied.
ModContext Gizmo(const MNMesh& m, const Matrix3& tm = Matrix3()) {
  // The box is taken through `tm`, so with a turned gizmo it is the mesh's extent measured along
  // the gizmo's axes.
  return ModContext(new Matrix3(tm), new Box3(m.getBoundingBox(&tm)), nullptr);
}

// The array as its steps read: copies appended one by one, the whole mesh cut, the edges
// rebuilt over everything.
void PlainArray(MNMesh& mm, QArray& q, const ModContext& mc) {
  // A zero count on either axis leaves nothing: the whole mesh is cleared.
  if (q.numx == 0 || q.numy == 0) {
    mm.Clear();
    return;
  }
  // The box corners are brought back out of gizmo space and then turned by the gizmo's rotation
  // alone, with translation and scale removed. This makes `size` the element's extent along the
  // array's axes.
  Matrix3 tm = *mc.tm, itm = Inverse(tm), r = tm;
  Point3 a = itm.PointTransform(mc.box->pmin), b = itm.PointTransform(mc.box->pmax);
  r.NoTrans();
  r.NoScale();
  a = r.PointTransform(a);
  b = r.PointTransform(b);
  Point3 size = b - a;
  // Only one of step and gap is an input; the other is worked out and written back into `q`. For
  // the unit box, a gap of 0.5 gives a step of 1.5, and a step of 3 gives a gap of 2.
  if (q.useGap) {
    q.ofsx = size.x + q.gapx;
    q.ofsy = size.y + q.gapy;
  } else {
    q.gapx = q.ofsx - size.x;
    q.gapy = q.ofsy - size.y;
  }
  mm.FillInMesh();
  // `k` starts as the whole mesh so far, so the y pass repeats every x copy. It moves one more
  // step each time round, which puts copy i at i * ofs. The loop runs while i < count: a count of
  // 3 or of 2.5 adds two copies, and 0.5 adds none.
  auto along = [&](Point3 unit, float count, float ofs, float gap, float sz, float start) {
    MNMesh k = mm;
    Point3 t = itm.VectorTransform(unit).Normalize() * ofs;
    for (int i = 1; float(i) < count; ++i) {
      k.Transform(TransMatrix(t));
      mm += k;
    }
    if (std::floor(count) >= count) return;
    Point3 n = itm.VectorTransform(-unit).Normalize();
    // `far` is the far side of the last, partial copy. The element rule cuts that copy back by the
    // missing part of its size; the step rule cuts at count whole steps from the start. With start
    // -0.5, size 1, step 3, gap 2 and count 2.5, far is 6.5, the element cut is 6.0, and the step
    // cut is 7.0, which lies past the mesh and removes nothing.
    float far = start + ofs * std::ceil(count) - gap;
    float cut = q.human ? far - sz * (std::ceil(count) - count) : start + ofs * count;
    // A negative step runs the copies along the negative axis, so the normal and the cut turn
    // round. With start -0.5, size 1, step -3 (gap -4) and count 2.5, far is -5.5, the element cut
    // is 6 and the step cut is 7. This gives extents of -6 and -6.5.
    if (ofs < 0) {
      n = itm.VectorTransform(unit).Normalize();
      cut = q.human ? -(far - sz * (count - std::floor(count))) : -(start + ofs * count + sz);
    }
    mm.Slice(n, -cut, 0.0f, true, true, false, MN_SEL);
  };
  along(Point3::XAxis, q.numx, q.ofsx, q.gapx, size.x, a.x);
  along(Point3::YAxis, q.numy, q.ofsy, q.gapy, size.y, a.y);
  // Topology caches are dropped and rebuilt once over everything after both axes. Selection flags
  // are then cleared, matching the rule that no face or edge is left selected.
  mm.InvalidateTopoCache(true);
  mm.FillInMesh();
  qmk::ClearSelectionFlags(mm);
}

// Compares in index order, so the two builds must also number vertices, edges, faces and map data
// alike. Map channels run up from the hidden ones at -NUM_HIDDENMAPS, and each channel must be
// live in both meshes or dead in both.
void ExpectSameMesh(const MNMesh& a, const MNMesh& b) {
  ASSERT_EQ(a.VNum(), b.VNum());
  ASSERT_EQ(a.ENum(), b.ENum());
  ASSERT_EQ(a.FNum(), b.FNum());
  for (int i = 0; i < a.VNum(); ++i) {
    ASSERT_EQ(a.P(i), b.P(i)) << "vertex " << i;
    ASSERT_EQ(a.V(i)->flags, b.V(i)->flags) << "vertex " << i;
  }
  for (int i = 0; i < a.ENum(); ++i) {
    const MNEdge &x = *a.E(i), &y = *b.E(i);
    ASSERT_TRUE(x.v1 == y.v1 && x.v2 == y.v2 && x.f1 == y.f1 && x.f2 == y.f2 && x.flags == y.flags)
        << "edge " << i;
  }
  for (int i = 0; i < a.FNum(); ++i) {
    const MNFace &x = *a.F(i), &y = *b.F(i);
    ASSERT_TRUE(x.vtx == y.vtx && x.edg == y.edg && x.flags == y.flags && x.smGroup == y.smGroup &&
                x.material == y.material)
        << "face " << i;
  }
  ASSERT_EQ(a.MNum(), b.MNum());
  for (int ch = -NUM_HIDDENMAPS; ch < a.MNum(); ++ch) {
    ASSERT_EQ(a.MapLive(ch), b.MapLive(ch)) << "channel " << ch;
    if (!a.MapLive(ch)) continue;
    ASSERT_TRUE(a.M(ch)->v == b.M(ch)->v) << "channel " << ch;
    for (int f = 0; f < a.M(ch)->FNum(); ++f)
      ASSERT_TRUE(a.M(ch)->f[f].tv == b.M(ch)->f[f].tv) << "channel " << ch;
  }
}

// FNum counts every face slot, so faces flagged MN_DEAD are left out here.
int LiveFaces(const MNMesh& m) {
  int n = 0;
  for (int f = 0; f < m.FNum(); ++f) n += !m.F(f)->GetFlag(MN_DEAD);
  return n;
}

// On the unit box (x and y in [-0.5, 0.5]) the array's extent and face count show where the
// copies stand and where the fraction was cut.
TEST(ArrayMesh, CopiesAndCutsStandWhereTheCountsSay) {
  // clang-format off
  struct Case {
    const char* what;
    Params p;
    float xlo, xhi, ylo, yhi;
    // The unit box has six faces, so three whole copies give 18. A cut copy keeps five faces, so a
    // count of 2.5 gives 17, and two by 1.5 gives 12 plus two cut copies, 22.
    int faces;
  } cases[] = {
      {"three touching copies", {3, 1, 10, 10, 0, 0, true, true}, -0.5f, 2.5f, -0.5f, 0.5f, 18},
      {"2.5 over whole steps", {2.5f, 1, 1, 1, 0, 0, false, false}, -0.5f, 2.0f, -0.5f, 0.5f, 17},
      {"2.5 with a gap, over the element", {2.5f, 1, 0, 0, 2, 0, true, true}, -0.5f, 6.0f, -0.5f, 0.5f, 17},
      {"2.5 with a gap, over whole steps", {2.5f, 1, 0, 0, 2, 0, true, false}, -0.5f, 6.5f, -0.5f, 0.5f, 18},
      {"0.5 over whole steps: half a step", {0.5f, 1, 1.5f, 1, 0, 0, false, false}, -0.5f, 0.25f, -0.5f, 0.5f, 5},
      {"0.5 over the element: half of it", {0.5f, 1, 1.5f, 1, 0, 0, false, true}, -0.5f, 0.0f, -0.5f, 0.5f, 5},
      {"negative offset runs along -x", {2.5f, 1, -3, 1, 0, 0, false, true}, -6.0f, 0.5f, -0.5f, 0.5f, 17},
      {"negative offset over whole steps", {2.5f, 1, -3, 1, 0, 0, false, false}, -6.5f, 0.5f, -0.5f, 0.5f, 18},
      {"rows repeat the whole x array", {2, 1.5f, 0, 0, 1, 1, true, true}, -0.5f, 2.5f, -0.5f, 2.0f, 22},
      {"zero across", {0, 3, 10, 10, 0, 0, true, true}, 0, 0, 0, 0, 0},
      {"zero along y", {3, 0, 10, 10, 0, 0, true, true}, 0, 0, 0, 0, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MNMesh m = fixtures::UnitBoxPoly();
    m.Transform(TransMatrix(Point3(0, 0, -0.5f)));
    ModContext mc = Gizmo(m);
    QArray a;
    Set(a, c.p);
    ArrayMesh(m, a, mc);
    std::string why;
    ASSERT_TRUE(m.CheckAllData(&why)) << why;
    EXPECT_EQ(LiveFaces(m), c.faces);
    // Zero counts leave an empty mesh with no box to check.
    if (c.faces == 0) {
      EXPECT_EQ(m.VNum(), 0);
      continue;
    }
    Box3 b = m.getBoundingBox();
    EXPECT_NEAR(b.pmin.x, c.xlo, 1e-5f);
    EXPECT_NEAR(b.pmax.x, c.xhi, 1e-5f);
    EXPECT_NEAR(b.pmin.y, c.ylo, 1e-5f);
    EXPECT_NEAR(b.pmax.y, c.yhi, 1e-5f);
    for (int f = 0; f < m.FNum(); ++f) EXPECT_FALSE(m.F(f)->GetFlag(MN_SEL));
    for (int e = 0; e < m.ENum(); ++e) EXPECT_FALSE(m.E(e)->GetFlag(MN_SEL));
  }
}

TEST(ArrayMesh, TheUnusedStepOrGapIsWorkedOutIntoTheFields) {
  MNMesh m = fixtures::UnitBoxPoly();
  ModContext mc = Gizmo(m);
  QArray gap;
  // Gap mode with the unit box's size of 1 gives steps of 1 + 0.5 and 1 + 0.25.
  Set(gap, {2, 2, 0, 0, 0.5f, 0.25f, true, true});
  ArrayMesh(m, gap, mc);
  EXPECT_FLOAT_EQ(gap.ofsx, 1.5f);
  EXPECT_FLOAT_EQ(gap.ofsy, 1.25f);
  m = fixtures::UnitBoxPoly();
  QArray step;
  // Step mode gives gaps of 3 - 1 = 2 and 0.5 - 1 = -0.5; the gaps given as 9 are overwritten.
  Set(step, {2, 2, 3, 0.5f, 9, 9, false, true});
  ArrayMesh(m, step, mc);
  EXPECT_FLOAT_EQ(step.gapx, 2.0f);
  EXPECT_FLOAT_EQ(step.gapy, -0.5f);
}

// The build that skips work must give exactly what the plain steps give: same elements, same
// numbering, same maps. Overlapping copies (a negative gap) let the cut reach more than the
// last copy; a turned gizmo runs the array off the object's axes.
TEST(ArrayMesh, TheFastBuildEqualsThePlainSteps) {
  // clang-format off
  struct Case {
    const char* what;
    Params p;
    float turn;
  } cases[] = {
      {"whole counts", {4, 3, 0, 0, 0.5f, 0.5f, true, true}, 0},
      {"fractions on both axes", {3.4f, 2.7f, 0, 0, 0.3f, 0.2f, true, true}, 0},
      {"fractions over whole steps", {3.4f, 2.7f, 2.5f, 1.5f, 0, 0, false, false}, 0},
      {"overlapping copies", {5.5f, 3.5f, 0.4f, 0.3f, 0, 0, false, true}, 0},
      {"overlapping copies over whole steps", {5.5f, 3.5f, 0.4f, 0.3f, 0, 0, false, false}, 0},
      {"negative steps", {3.5f, 2.25f, -2.5f, -1.5f, 0, 0, false, true}, 0},
      {"negative overlapping steps", {4.5f, 2.25f, -0.5f, -0.5f, 0, 0, false, false}, 0},
      {"counts below one", {0.3f, 0.6f, 2, 2, 0, 0, false, true}, 0},
      {"one by a fraction", {1, 2.5f, 0, 0, 0, 0, true, true}, 0},
      {"turned gizmo", {3.5f, 2.5f, 0, 0, 0.5f, 0.5f, true, true}, 0.4f},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A selected face and a live map channel make the comparison cover flags and map data as well
    // as positions.
    MNMesh in = fixtures::QuadGrid(3, 2);
    in.InitMap(1);
    in.F(2)->SetFlag(MN_SEL);
    ModContext mc = Gizmo(in, RotateZMatrix(c.turn));
    // Each build gets its own input and its own QArray, since both write the worked-out step or
    // gap back.
    MNMesh fast = in, plain = in;
    QArray a, b;
    Set(a, c.p);
    Set(b, c.p);
    ArrayMesh(fast, a, mc);
    PlainArray(plain, b, mc);
    ExpectSameMesh(fast, plain);
    std::string why;
    EXPECT_TRUE(fast.CheckAllData(&why)) << why;
  }
}

class QArrayScene : public ::testing::Test {
 protected:
  void SetUp() override {
    MSTR why;
    ASSERT_NE(fixtures::LoadModule(&why), nullptr) << WideToUtf8(why);
    ip = GetCOREInterface();
    ip->ResetScene();
  }
  void TearDown() override { ip->ResetScene(); }

  INode* Box(float l, float w, float h) {
    auto* box = static_cast<Object*>(fixtures::CreateByName(_M("Box")));
    IParamBlock2* pb = box->GetParamBlock(0);
    pb->SetValue(box_length, 0, l);
    pb->SetValue(box_width, 0, w);
    pb->SetValue(box_height, 0, h);
    return ip->CreateObjectNode(box);
  }
  // Evaluates at time 0 and expects the stack to end in a polygon object.
  const MNMesh& Result(INode* n) {
    Object* o = n->EvalWorldState(0).obj;
    EXPECT_EQ(o->ClassID(), polyObjectClassID);
    return static_cast<PolyObject*>(o)->GetMesh();
  }
  Interface* ip = nullptr;
};

TEST_F(QArrayScene, TheBlockHasTheDocumentedParameters) {
  auto* m = static_cast<Modifier*>(fixtures::CreateByName(_M("Q_Array")));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->ClassID(), Class_ID(0x21F028CD, 0x1F3F2B3D));
  EXPECT_EQ(m->ChannelsUsed(), 0xB7u);
  EXPECT_EQ(m->ChannelsChanged(), 0x97u);
  IParamBlock2* pb = m->GetParamBlock(0);
  ASSERT_NE(pb, nullptr);
  struct Case {
    const MCHAR* name;
    float def, lo, hi;
  } floats[] = {{_M("numx"), 5, 0, 1000},          {_M("numy"), 1, 0, 1000},
                {_M("ofsx"), 10, -100000, 100000}, {_M("ofsy"), 10, -100000, 100000},
                {_M("gapx"), 0, -100000, 100000},  {_M("gapy"), 0, -100000, 100000}};
  for (const Case& c : floats) {
    ParamID id = pb->FindParam(c.name);
    ASSERT_GE(id, 0) << WideToUtf8(c.name);
    EXPECT_EQ(pb->GetFloat(id), c.def);
    // Values past each end must be clamped. The test uses twice the limit plus one above and twice
    // the limit minus one below, for example 2001 for numx and -1 for a lower limit of 0.
    pb->SetValue(id, 0, c.hi * 2 + 1);
    EXPECT_EQ(pb->GetFloat(id), c.hi);
    pb->SetValue(id, 0, c.lo * 2 - 1);
    EXPECT_EQ(pb->GetFloat(id), c.lo);
  }
  EXPECT_EQ(pb->GetInt(pb->FindParam(_M("useGap"))), 1);
  EXPECT_EQ(pb->GetInt(pb->FindParam(_M("human"))), 1);
  m->DeleteThis();
}

TEST_F(QArrayScene, TheArrayLeavesTheStackAsOnePolygonObject) {
  INode* n = Box(2, 4, 1);
  auto* mod = static_cast<Modifier*>(fixtures::CreateByName(_M("Q_Array")));
  ASSERT_TRUE(ip->AddModifier(n, mod));
  IParamBlock2* pb = mod->GetParamBlock(0);
  // The box is 4 wide in x and 2 long in y. Three touching copies (default gap 0) span -2 to 10 in
  // x, and two rows with a gap of 1 step 3 in y, reaching 4. Six boxes of six faces give 36.
  pb->SetValue(qarray_numx, 0, 3.0f);
  pb->SetValue(qarray_numy, 0, 2.0f);
  pb->SetValue(qarray_gapy, 0, 1.0f);
  const MNMesh& m = Result(n);
  EXPECT_EQ(LiveFaces(m), 6 * 6);
  Box3 b = m.getBoundingBox();
  EXPECT_FLOAT_EQ(b.pmin.x, -2);
  EXPECT_FLOAT_EQ(b.pmax.x, 10);
  EXPECT_FLOAT_EQ(b.pmax.y, 4);
  // The change is held so that undo brings the 36 faces back after a zero count has removed them
  // all.
  theHold.Begin();
  pb->SetValue(qarray_numx, 0, 0.0f);
  theHold.Accept(_M("Parameter Change"));
  EXPECT_EQ(Result(n).FNum(), 0);
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(LiveFaces(Result(n)), 36);
}

// "Use Space Mode" decides which pair of spinners is editable, whether it is clicked on the
// panel or set on the block while the panel is open.
TEST_F(QArrayScene, SpaceModeEnablesOnePairOfSpinners) {
  INode* n = Box(2, 2, 2);
  auto* mod = static_cast<Modifier*>(fixtures::CreateByName(_M("Q_Array")));
  ASSERT_TRUE(ip->AddModifier(n, mod));
  IParamBlock2* pb = mod->GetParamBlock(0);
  // Offset mode is set before the panel opens, so the first check sees the panel's initial
  // enabling.
  pb->SetValue(qarray_useGap, 0, false);
  ip->OpenCommandPanel(mod, n);
  auto expectSpace = [&](bool on) {
    for (const MCHAR* c : {_M("Space X"), _M("Space Y")}) {
      HWND label = ui::FindControl(c);
      ASSERT_NE(label, nullptr);
      EXPECT_EQ(label->Enabled(), on) << WideToUtf8(c);
      EXPECT_EQ(ui::SpinnerOf(label)->Enabled(), on) << WideToUtf8(c);
    }
    for (const MCHAR* c : {_M("Offset X"), _M("Offset Y")}) {
      HWND label = ui::FindControl(c);
      ASSERT_NE(label, nullptr);
      EXPECT_EQ(label->Enabled(), !on) << WideToUtf8(c);
      EXPECT_EQ(ui::SpinnerOf(label)->Enabled(), !on) << WideToUtf8(c);
    }
    EXPECT_TRUE(ui::FindControl(_M("Num X"))->Enabled());
  };
  expectSpace(false);  // as the panel opens
  ASSERT_TRUE(ui::Press(ui::FindControl(_M("Use Space Mode"))));
  EXPECT_EQ(pb->GetInt(qarray_useGap), 1);
  expectSpace(true);
  // Setting the block directly while the panel is open must update the enabling as well.
  pb->SetValue(qarray_useGap, 0, false);
  expectSpace(false);
  ip->CloseCommandPanel();
  pb->SetValue(qarray_useGap, 0, true);  // no panel: nothing to update, nothing breaks
}

}  // namespace
