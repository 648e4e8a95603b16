// Q_Scale: the deformation in both modes with its texture handling; the block, the
// controllers and "Reset"; and the viewport side driven as a person would: picking control
// points, dragging them with the move gizmo, undoing, and what the cage draws.
#include "dlx/sources/q_scale.h"

#include <gtest/gtest.h>

#include "host/scene/hold.h"
#include "host/scene/interface.h"
#include "host/scene/primitives.h"
#include "host/scene/scenefile.h"
#include "host/scene/subobj.h"
#include "host/ui/dialogs.h"
#include "host/ui/uiaction.h"
#include "tests/fixtures/meshes.h"
#include "tests/fixtures/module.h"

namespace {

ModContext BoxOf(const MNMesh& m) {
  return ModContext(new Matrix3(), new Box3(m.getBoundingBox()), nullptr);
}

void ExpectNear(const Box3& a, const Box3& b) {
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(a.pmin[i], b.pmin[i], 1e-5f) << "axis " << i;
    EXPECT_NEAR(a.pmax[i], b.pmax[i], 1e-5f) << "axis " << i;
  }
}

// A 4 x 2 grid (x in [0, 4], y in [0, 2], flat in z): the box's centre is at (2, 1) and its z
// extent is zero. Each row gives the x where the five vertices of a row end up and the y where
// the three rows end up.
TEST(ScaleMesh, TheSidesOfTheBoxCarryTheirHalvesOrScaleTheWhole) {
  // clang-format off
  struct Case {
    const char* what;
    Point3 min, max, center;
    bool scaleMode;
    float x[5], y[3];
  } cases[] = {
      {"defaults", {0, 0, 0}, {1, 1, 1}, {.5f, .5f, .5f}, false, {0, 1, 2, 3, 4}, {0, 1, 2}},
      {"defaults in scale mode", {0, 0, 0}, {1, 1, 1}, {.5f, .5f, .5f}, true, {0, 1, 2, 3, 4}, {0, 1, 2}},
      {"max side out: the centre column goes with it", {0, 0, 0}, {1.5f, 1, 1}, {.5f, .5f, .5f}, false,
       {0, 1, 4, 5, 6}, {0, 1, 2}},
      {"min side in", {.25f, 0, 0}, {1, 1, 1}, {.5f, .5f, .5f}, false, {1, 2, 2, 3, 4}, {0, 1, 2}},
      {"centre moved left", {0, 0, 0}, {1.5f, 1, 1}, {.1f, .5f, .5f}, false, {0, 3, 4, 5, 6}, {0, 1, 2}},
      {"both sides along y", {0, -.5f, 0}, {1, 1.5f, 1}, {.5f, .5f, .5f}, false, {0, 1, 2, 3, 4}, {-1, 2, 3}},
      {"a flat axis stays", {0, 0, -2}, {1, 1, 3}, {.5f, .5f, .5f}, false, {0, 1, 2, 3, 4}, {0, 1, 2}},
      {"scale mode doubles x about the moved minimum", {.5f, 0, 0}, {2.5f, 1, 1}, {.5f, .5f, .5f}, true,
       {2, 4, 6, 8, 10}, {0, 1, 2}},
      {"scale mode ignores the centre", {0, 0, 0}, {1, .5f, 1}, {.9f, .9f, .9f}, true, {0, 1, 2, 3, 4},
       {0, .5f, 1}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MNMesh m = fixtures::QuadGrid(4, 2);
    ModContext mc = BoxOf(m);
    QScale s;
    s.min = c.min;
    s.max = c.max;
    s.center = c.center;
    s.scaleMode = c.scaleMode;
    ScaleMesh(m, s, mc);
    for (int j = 0; j <= 2; ++j)
      for (int i = 0; i <= 4; ++i) {
        EXPECT_EQ(m.P(j * 5 + i), Point3(c.x[i], c.y[j], 0)) << "vertex " << i << ", " << j;
      }
  }
}

// The grid's texture is its own positions: kept on the surface, each map vertex moves as its
// vertex did; left alone, it stays where it was.
TEST(ScaleMesh, PreserveUvKeepsTheTextureOnTheSurface) {
  for (bool preserve : {true, false}) {
    SCOPED_TRACE(preserve ? "preserve" : "leave");
    MNMesh m = fixtures::QuadGrid(4, 2);
    m.InitMap(1);
    const MNMesh before = m;
    ModContext mc = BoxOf(m);
    QScale s;
    s.max = Point3(1.5f, 1.5f, 1);
    s.preserveUv = preserve;
    ScaleMesh(m, s, mc);
    for (int v = 0; v < m.VNum(); ++v) {
      Point3 uv = m.M(1)->v[v], want = preserve ? m.P(v) : before.P(v);
      EXPECT_NEAR(uv.x, want.x, 1e-5f) << v;
      EXPECT_NEAR(uv.y, want.y, 1e-5f) << v;
    }
    EXPECT_EQ(m.P(4), Point3(6, 0, 0));
  }
}

class QScaleScene : public ::testing::Test {
 protected:
  void SetUp() override {
    MSTR why;
    ASSERT_NE(fixtures::LoadModule(&why), nullptr) << WideToUtf8(why);
    ip = GetCOREInterface();
    ip->ResetScene();
    ui::Reset();
    // Looking down at the scene, tilted so that no two corners of a box share a pixel.
    ip->GetActiveViewExp().SetAffineTM(RotateXMatrix(-PI / 3) * TransMatrix(Point3(0, 0, -100)));
    ip->GetActiveViewExp().getGW()->ClearItems();
  }
  void TearDown() override {
    ip->ResetScene();
    ui::Reset();
  }

  // A 10-unit box (x, y in [-5, 5], z in [0, 10]) with a Q_Scale on top.
  QScale* ScaledBox() {
    auto* box = static_cast<Object*>(fixtures::CreateByName(_M("Box")));
    node = ip->CreateObjectNode(box);
    auto* m =
        dynamic_cast<QScale*>(static_cast<Animatable*>(fixtures::CreateByName(_M("Q_Scale"))));
    EXPECT_NE(m, nullptr);
    EXPECT_TRUE(ip->AddModifier(node, m));
    mc = static_cast<IDerivedObject*>(node->GetObjectRef())->GetModContext(0);
    Result();
    return m;
  }
  Box3 Result() {
    Object* o = node->EvalWorldState(ip->GetTime()).obj;
    EXPECT_EQ(o->ClassID(), polyObjectClassID);
    return static_cast<PolyObject*>(o)->GetMesh().getBoundingBox();
  }
  // Where control point k shows on the screen.
  IPoint2 ScreenOf(QScale* m, int k) {
    Point2 s;
    Point3 w = m->GizmoTM(0, node, mc).PointTransform(m->RelToBox(m->GetPoint(k, 0)));
    EXPECT_TRUE(ip->GetActiveViewExp().getGW()->Project(w, s));
    return IPoint2(int(std::lround(s.x)), int(std::lround(s.y)));
  }
  SelectModBoxCMode* Select() {
    return static_cast<SelectModBoxCMode*>(ip->GetXFormModes().select);
  }
  MoveModBoxCMode* Mover() { return static_cast<MoveModBoxCMode*>(ip->GetXFormModes().move); }

  Interface* ip = nullptr;
  INode* node = nullptr;
  ModContext* mc = nullptr;
};

TEST_F(QScaleScene, ANewModifierHoldsTheUnitBoxInItsControllers) {
  QScale* m = ScaledBox();
  EXPECT_EQ(m->ClassID(), Class_ID(0x163C63C3, 0x3DEB1B2D));
  EXPECT_EQ(m->NumRefs(), 11);
  EXPECT_EQ(m->NumSubs(), 3);
  EXPECT_EQ(m->SubAnimName(1), _M("CenterTM"));
  EXPECT_EQ(m->SubAnimName(2), _M("Points Master"));
  ASSERT_EQ(m->NumSubObjTypes(), 2);
  EXPECT_EQ(MSTR(m->GetSubObjType(0)->GetName()), _M("Control Points"));
  EXPECT_EQ(MSTR(m->GetSubObjType(1)->GetName()), _M("Center"));
  EXPECT_EQ(m->GetSubObjType(2), nullptr);
  ASSERT_NE(m->masterCtrl, nullptr);
  ASSERT_EQ(m->masterCtrl->GetNumSubControllers(), 8);
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(m->masterCtrl->GetSubController(k), m->points[k]);
    EXPECT_EQ(m->GetPoint(k, 0), CornerPoint(k, Point3(0, 0, 0), Point3(1, 1, 1))) << k;
  }
  // A master put in its place gathers the same points; the old one goes, the points stay.
  Control* fresh = NewDefaultMasterPointController();
  m->ReplaceReference(QSCALE_MASTER_REF, fresh);
  ASSERT_EQ(fresh->GetNumSubControllers(), 8);
  for (int k = 0; k < 8; ++k) EXPECT_EQ(fresh->GetSubController(k), m->points[k]);
  IParamBlock2* pb = m->GetParamBlock(0);
  EXPECT_EQ(pb->GetPoint3(qscale_min), Point3(0, 0, 0));
  EXPECT_EQ(pb->GetPoint3(qscale_max), Point3(1, 1, 1));
  EXPECT_EQ(pb->GetPoint3(qscale_center), Point3(0.5f, 0.5f, 0.5f));
  EXPECT_EQ(pb->GetInt(qscale_scaleMode), 0);
  EXPECT_EQ(pb->GetInt(qscale_preserveUv), 1);
  EXPECT_EQ(m->LocalValidity(0), FOREVER);
  EXPECT_EQ(Result(), Box3(Point3(-5, -5, 0), Point3(5, 5, 10)));
}

// Setting min or max through the block puts every control point on the new box's corners.
TEST_F(QScaleScene, MinAndMaxThroughTheBlockMoveAllCorners) {
  QScale* m = ScaledBox();
  IParamBlock2* pb = m->GetParamBlock(0);
  pb->SetValue(qscale_max, 0, Point3(1.5f, 1, 2));
  pb->SetValue(qscale_min, 0, Point3(0, -0.5f, 0));
  for (int k = 0; k < 8; ++k)
    EXPECT_EQ(m->GetPoint(k, 0), CornerPoint(k, Point3(0, -0.5f, 0), Point3(1.5f, 1, 2)));
  EXPECT_EQ(Result(), Box3(Point3(-5, -10, 0), Point3(10, 5, 20)));
  pb->SetValue(qscale_center, 0, Point3(0.2f, 0.5f, 0.5f));
  Matrix3 c;
  Interval iv = FOREVER;
  m->centerCtrl->GetValue(0, &c, iv);
  EXPECT_EQ(c, TransMatrix(Point3(0.2f, 0.5f, 0.5f)));
}

TEST_F(QScaleScene, ResetIsOneUndoStep) {
  QScale* m = ScaledBox();
  IParamBlock2* pb = m->GetParamBlock(0);
  pb->SetValue(qscale_max, 0, Point3(2, 2, 2));
  pb->SetValue(qscale_center, 0, Point3(0.1f, 0.2f, 0.3f));
  ip->OpenCommandPanel(m, node);
  int steps = theHold.NumUndoSteps();
  ASSERT_TRUE(ui::Press(ui::FindControl(_M("Reset"))));
  EXPECT_EQ(theHold.NumUndoSteps(), steps + 1);
  EXPECT_EQ(theHold.UndoStepName(), _M("Reset Scale"));
  EXPECT_EQ(pb->GetPoint3(qscale_max), Point3(1, 1, 1));
  EXPECT_EQ(pb->GetPoint3(qscale_center), Point3(0.5f, 0.5f, 0.5f));
  EXPECT_EQ(Result(), Box3(Point3(-5, -5, 0), Point3(5, 5, 10)));
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(pb->GetPoint3(qscale_max), Point3(2, 2, 2));
  EXPECT_EQ(m->GetPoint(6, 0), Point3(2, 2, 0));
  EXPECT_EQ(pb->GetPoint3(qscale_center), Point3(0.1f, 0.2f, 0.3f));
  EXPECT_EQ(Result(), Box3(Point3(-5, -5, 0), Point3(15, 15, 20)));
  ip->CloseCommandPanel();
}

// Picking a corner at the control-point level and dragging it with the move gizmo moves that
// side of the object; undo and redo replay the drag.
TEST_F(QScaleScene, DraggingAControlPointUndoesAndRedoes) {
  QScale* m = ScaledBox();
  ip->OpenCommandPanel(m, node);
  ip->SetSubObjectLevel(QSCALE_LEVEL_POINTS);
  ASSERT_NE(Select(), nullptr);
  ASSERT_NE(Mover(), nullptr);
  EXPECT_FALSE(Select()->Click(0, node, mc, IPoint2(3, 3)));  // empty space: nothing
  ASSERT_TRUE(Select()->Click(0, node, mc, ScreenOf(m, 7)));
  EXPECT_EQ(m->sel.NumberSet(), 1);
  EXPECT_TRUE(m->sel[7]);
  ui::SetKeyDown(VK_CONTROL, true);  // Ctrl adds to the selection
  ASSERT_TRUE(Select()->Click(0, node, mc, ScreenOf(m, 5)));
  ui::SetKeyDown(VK_CONTROL, false);
  EXPECT_EQ(m->sel.NumberSet(), 2);

  Matrix3 g = m->GizmoTM(0, node, mc);
  Mover()->Drag(0, g, Matrix3(), Point3(2, 0, 0));
  EXPECT_EQ(theHold.UndoStepName(), _M("Move"));
  EXPECT_FALSE(m->TestAFlag(A_HELD));
  Box3 dragged(Point3(-5, -5, 0), Point3(7, 5, 10));
  ExpectNear(Result(), dragged);
  Point3 moved = m->GetPoint(7, 0);
  EXPECT_NEAR(moved.x, 1.2f, 1e-6f);
  EXPECT_EQ(m->GetPoint(6, 0).x, moved.x);  // an unselected corner follows the new box

  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(m->GetPoint(7, 0), Point3(1, 1, 1));
  EXPECT_EQ(Result(), Box3(Point3(-5, -5, 0), Point3(5, 5, 10)));
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(m->GetPoint(7, 0), moved);
  ExpectNear(Result(), dragged);
  ip->CloseCommandPanel();
}

TEST_F(QScaleScene, AtTheCentreLevelClicksPickNothingAndTheGizmoMovesTheCentre) {
  QScale* m = ScaledBox();
  ip->OpenCommandPanel(m, node);
  m->sel.Set(3);
  ip->SetSubObjectLevel(QSCALE_LEVEL_CENTER);
  ip->SetSubObjectLevel(3);  // no such level: refused
  EXPECT_EQ(ip->GetSubObjectLevel(), QSCALE_LEVEL_CENTER);
  EXPECT_FALSE(Select()->Click(0, node, mc, ScreenOf(m, 7)));
  EXPECT_TRUE(m->sel[3]);  // the level's selection is the centre's: points stay as they were
  Mover()->Drag(0, m->GizmoTM(0, node, mc), Matrix3(), Point3(0, -3, 0));
  Interval iv = FOREVER;
  Point3 c = m->GetCenter(0, iv);
  EXPECT_NEAR(c.x, 0.5f, 1e-6f);
  EXPECT_NEAR(c.y, 0.2f, 1e-6f);
  EXPECT_EQ(m->GetPoint(7, 0), Point3(1, 1, 1));
  ip->SetSubObjectLevel(0);
  EXPECT_EQ(ip->GetXFormModes().move, nullptr);
  ip->CloseCommandPanel();
}

struct CentreProbe : SubObjAxisCallback {
  std::vector<Point3> centres;
  void Center(Point3 c, int) override { centres.push_back(c); }
  void TM(Matrix3, int) override {}
};

TEST_F(QScaleScene, TheSubObjectCentreIsThatOfTheSelection) {
  QScale* m = ScaledBox();
  ip->OpenCommandPanel(m, node);
  ip->SetSubObjectLevel(QSCALE_LEVEL_POINTS);
  CentreProbe none;
  m->GetSubObjectCenters(&none, 0, node, mc);
  EXPECT_TRUE(none.centres.empty());
  m->sel.Set(6);
  m->sel.Set(7);
  CentreProbe two;
  m->GetSubObjectCenters(&two, 0, node, mc);
  ASSERT_EQ(two.centres.size(), 1u);
  EXPECT_EQ(two.centres[0], Point3(5, 5, 5));
  ip->SetSubObjectLevel(QSCALE_LEVEL_CENTER);
  CentreProbe centre;
  m->GetSubObjectCenters(&centre, 0, node, mc);
  ASSERT_EQ(centre.centres.size(), 1u);
  EXPECT_EQ(centre.centres[0], Point3(0, 0, 5));
  ip->CloseCommandPanel();
}

// What the viewport shows at each level and mode: markers only when points are edited, the
// cage always, the centre cross only outside scale mode (large and over everything while the
// centre is edited).
TEST_F(QScaleScene, TheCageAndCrossAreDrawnForTheLevel) {
  QScale* m = ScaledBox();
  ip->OpenCommandPanel(m, node);
  GraphicsWindow* gw = ip->GetActiveViewExp().getGW();
  struct Case {
    int level;
    bool scaleMode;
    int markers, lines;
    bool crossOnTop;
  } cases[] = {{0, false, 0, 15, false},
               {1, false, 8, 15, false},
               {2, false, 0, 15, true},
               {1, true, 8, 12, false}};
  m->sel.Set(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << (c.scaleMode ? " scale mode" : ""));
    m->GetParamBlock(0)->SetValue(qscale_scaleMode, 0, c.scaleMode);
    Result();
    ip->SetSubObjectLevel(c.level);
    gw->ClearItems();
    m->Display(0, node, &ip->GetActiveViewExp(), 0, mc);
    int markers = 0, lines = 0;
    for (const auto& it : gw->Items()) (it.isMarker ? markers : lines)++;
    EXPECT_EQ(markers, c.markers);
    EXPECT_EQ(lines, c.lines);
    for (const auto& it : gw->Items()) {
      if (!it.isMarker) continue;
      bool first = &it == &gw->Items()[2];
      EXPECT_EQ(it.color, GetUIColor(first ? COLOR_SEL_GIZMOS : COLOR_GIZMOS));
    }
    if (c.markers) {
      EXPECT_EQ(gw->Items()[7].pts[0], Point3(5, 5, 10));
    }
    if (c.lines == 15) {
      const auto& cross = gw->Items().back();
      EXPECT_EQ(cross.zbuffer, !c.crossOnTop);
      EXPECT_EQ(cross.color, GetUIColor(c.crossOnTop ? COLOR_SEL_GIZMOS : COLOR_GIZMOS));
      float half = (cross.pts[1] - cross.pts[0]).Length() / 2;
      float width = ip->GetActiveViewExp().GetVPWorldWidth(Point3(0, 0, 0));
      EXPECT_NEAR(half, (c.crossOnTop ? 0.1f : 0.025f) * width, 1e-3f);
    }
  }
  Box3 b;
  m->GetWorldBoundBox(0, node, &ip->GetActiveViewExp(), b, mc);
  EXPECT_EQ(b, Box3(Point3(-5, -5, 0), Point3(5, 5, 10)));
  ip->CloseCommandPanel();
}

TEST_F(QScaleScene, TrackViewSelectionFollowsCtrlAndAlt) {
  QScale* m = ScaledBox();
  m->sel.Set(0);
  m->masterCtrl->SelectSubAnim(4);  // through the master: the modifier's reference 7
  EXPECT_EQ(m->sel.NumberSet(), 1);
  EXPECT_TRUE(m->sel[4]);
  ui::SetKeyDown(VK_CONTROL, true);
  m->SelectSubAnim(QSCALE_POINT_REF + 1);
  ui::SetKeyDown(VK_CONTROL, false);
  EXPECT_TRUE(m->sel[1] && m->sel[4]);
  ui::SetKeyDown(VK_MENU, true);
  m->SelectSubAnim(QSCALE_POINT_REF + 4);
  ui::SetKeyDown(VK_MENU, false);
  EXPECT_TRUE(m->sel[1]);
  EXPECT_FALSE(m->sel[4]);
}

TEST_F(QScaleScene, ControlPointsSaveReloadAndClone) {
  QScale* m = ScaledBox();
  m->GetParamBlock(0)->SetValue(qscale_max, 0, Point3(1.5f, 1, 1));
  m->GetParamBlock(0)->SetValue(qscale_center, 0, Point3(0.25f, 0.5f, 0.5f));
  Box3 before = Result();

  RemapDir remap;
  auto* c = static_cast<QScale*>(remap.CloneRef(m));
  for (int k = 0; k < 8; ++k) {
    EXPECT_NE(c->points[k], m->points[k]);
    EXPECT_EQ(c->masterCtrl->GetSubController(k), c->points[k]);
    EXPECT_EQ(c->GetPoint(k, 0), m->GetPoint(k, 0));
  }
  c->SetPoint(7, 0, Point3(3, 3, 3));
  EXPECT_EQ(m->GetPoint(7, 0), Point3(1.5f, 1, 1));
  c->DeleteThis();

  std::vector<std::uint8_t> bytes;
  MSTR err;
  ASSERT_TRUE(SaveSceneBytes(ip, bytes, &err)) << WideToUtf8(err);
  ip->ResetScene();
  ASSERT_TRUE(LoadSceneBytes(ip, bytes, &err)) << WideToUtf8(err);
  node = ip->GetINodeByName(_M("Box001"));
  ASSERT_NE(node, nullptr);
  auto* loaded =
      dynamic_cast<QScale*>(static_cast<IDerivedObject*>(node->GetObjectRef())->GetModifier(0));
  ASSERT_NE(loaded, nullptr);
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(loaded->GetPoint(k, 0), CornerPoint(k, Point3(0, 0, 0), Point3(1.5f, 1, 1)));
    EXPECT_EQ(loaded->masterCtrl->GetSubController(k), loaded->points[k]);
  }
  EXPECT_EQ(loaded->GetParamBlock(0)->GetPoint3(qscale_center), Point3(0.25f, 0.5f, 0.5f));
  EXPECT_EQ(Result(), before);
}

}  // namespace
