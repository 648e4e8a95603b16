#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <vector>

#include "host/mesh/mnmesh_extrude.h"
#include "tests/fixtures/meshes.h"
#include "tests/host/mesh/mnmesh_test_util.h"

namespace {

using meshtest::Counts;
using meshtest::Live;
using meshtest::Valid;

// The box's top and right sides: a region bent through 90 degrees.
constexpr int kBoxTop = 1, kBoxRight = 3;

// How a caller extrudes: 0 = clusters along cluster normals, 1 = clusters along local
// normals, 2 = each face by itself. Returns the chamfer data whose GetDelta(height) lifts the
// caps, or false when the extrusion refused.
bool Extrude(MNMesh& m, int type, MNChamferData& mcd) {
  if (type >= 2) {
    if (!m.ExtrudeFaces(MN_USER)) return false;
  } else {
    MNFaceClusters before(m, MN_USER);
    if (!m.ExtrudeFaceClusters(before)) return false;
  }
  if (type == 1) {
    m.GetExtrudeDirection(&mcd, MN_USER);
    return true;
  }
  MNFaceClusters caps(m, MN_USER);
  Tab<Point3> normal, centre;
  caps.GetNormalsCenters(m, normal, centre);
  m.GetExtrudeDirection(&mcd, &caps, normal.data());
  return true;
}

struct Row {
  const char* name;
  std::function<MNMesh()> mesh;
  std::vector<int> faces;
  int type;
  int sides;     // side quads appended
  int newVerts;  // vertex copies
  bool flat;     // every cap is planar, so a lift moves it by exactly the height
};

const Row kRows[] = {
    {"one quad, cluster", fixtures::SingleQuad, {0}, 0, 4, 4, true},
    {"one quad, local", fixtures::SingleQuad, {0}, 1, 4, 4, true},
    {"one quad, by face", fixtures::SingleQuad, {0}, 2, 4, 4, true},
    {"grid centre", [] { return fixtures::QuadGrid(3, 3); }, {4}, 0, 4, 4, true},
    {"two neighbours as one cluster", [] { return fixtures::QuadGrid(3, 3); }, {0, 1}, 0, 6, 6,
     true},
    {"two neighbours by face", [] { return fixtures::QuadGrid(3, 3); }, {0, 1}, 2, 8, 8, true},
    {"two apart", [] { return fixtures::QuadGrid(3, 3); }, {0, 8}, 0, 8, 8, true},
    // The four inner vertices stay with the cap: only the border is copied.
    {"whole grid", [] { return fixtures::QuadGrid(3, 3); }, {0, 1, 2, 3, 4, 5, 6, 7, 8}, 0, 12,
     12, true},
    {"whole grid by face", [] { return fixtures::QuadGrid(3, 3); }, {0, 1, 2, 3, 4, 5, 6, 7, 8},
     2, 36, 36, true},
    // Faces touching at one vertex are separate clusters; the vertex is copied for each.
    {"corner to corner", [] { return fixtures::QuadGrid(2, 2); }, {0, 3}, 0, 8, 8, true},
    {"box top", fixtures::UnitBoxPoly, {kBoxTop}, 0, 4, 4, true},
    {"bent region, local", fixtures::UnitBoxPoly, {kBoxTop, kBoxRight}, 1, 6, 6, false},
    {"bent region, by face", fixtures::UnitBoxPoly, {kBoxTop, kBoxRight}, 2, 8, 8, true},
    {"roof, both slopes", fixtures::GableRoof, {0, 1}, 0, 6, 6, false},
    // A closed piece has no border: nothing to add, and it still counts as done.
    {"whole box", fixtures::UnitBoxPoly, {0, 1, 2, 3, 4, 5}, 0, 0, 0, false},
};

TEST(MNMeshExtrude, TableOfFaceSetsAndTypes) {
  for (const Row& r : kRows) {
    SCOPED_TRACE(r.name);
    MNMesh m = r.mesh();
    m.InitMap(1);  // map vertices equal to positions, so every corner can be checked
    for (int f : r.faces) {
      m.F(f)->SetFlag(MN_USER);
      m.F(f)->SetFlag(MN_SEL);
      m.F(f)->smGroup = 4;
      m.F(f)->material = 7;
    }
    const MNMesh before = m;
    const Counts c0 = Live(m);
    const int f0 = m.FNum();

    MNChamferData mcd;
    ASSERT_TRUE(Extrude(m, r.type, mcd));
    ASSERT_TRUE(Valid(m));
    EXPECT_EQ(Live(m).f, c0.f + r.sides);
    EXPECT_EQ(Live(m).v, c0.v + r.newVerts);

    // Extruded faces keep index and flags; side faces are appended, unflagged, and take
    // smoothing and material from their face.
    for (int f : r.faces) {
      EXPECT_TRUE(m.F(f)->GetFlag(MN_USER) && m.F(f)->GetFlag(MN_SEL));
      EXPECT_EQ(m.F(f)->deg, before.F(f)->deg);
    }
    for (int f = f0; f < m.FNum(); ++f) {
      EXPECT_EQ(m.F(f)->deg, 4);
      EXPECT_FALSE(m.F(f)->GetFlag(MN_USER) || m.F(f)->GetFlag(MN_SEL));
      EXPECT_EQ(m.F(f)->smGroup, 4u);
      EXPECT_EQ(m.F(f)->material, 7);
    }

    // Edges on the border of the extruded set keep their index and ends, and now border
    // side faces.
    std::set<int> in(r.faces.begin(), r.faces.end());
    auto inSet = [&](int f) { return f >= 0 && in.count(f) > 0; };
    for (int e = 0; e < before.ENum(); ++e) {
      const MNEdge& E = *before.E(e);
      bool border = r.type == 2 ? inSet(E.f1) || inSet(E.f2) : inSet(E.f1) != inSet(E.f2);
      if (!border) continue;
      EXPECT_EQ(std::set<int>({E.v1, E.v2}), std::set<int>({m.E(e)->v1, m.E(e)->v2})) << e;
      EXPECT_TRUE(m.E(e)->f1 >= f0 || m.E(e)->f2 >= f0) << e;
    }

    // Map channel: every corner's map vertex still sits at the corner's position.
    for (int f = 0; f < m.FNum(); ++f)
      for (int k = 0; k < m.F(f)->deg; ++k)
        ASSERT_EQ(m.M(1)->v[m.M(1)->f[f].tv[k]], m.P(m.F(f)->vtx[k])) << f << " " << k;

    // Directions: unit on the caps, zero everywhere else.
    ASSERT_EQ(mcd.vdir.Count(), m.VNum());
    std::vector<bool> onCap(m.VNum(), false);
    for (int f : r.faces)
      for (int v : m.F(f)->vtx) onCap[v] = true;
    for (int v = 0; v < m.VNum(); ++v) {
      if (onCap[v] && r.sides > 0) {
        EXPECT_NEAR(mcd.vdir[v].Length(), 1.0f, 1e-6f) << v;
      } else if (!onCap[v]) {
        EXPECT_EQ(mcd.vdir[v], Point3()) << v;
      }
    }

    // Lifting by vdir * height: each planar cap moves by exactly height along its normal, the
    // base stays.
    const float h = 0.75f;
    Tab<Point3> delta;
    mcd.GetDelta(h, delta);
    MNMesh lifted = m;
    for (int v = 0; v < m.VNum(); ++v) lifted.P(v) += delta[v];
    EXPECT_TRUE(Valid(lifted));
    for (int v = 0; v < before.VNum(); ++v) {
      if (onCap[v]) continue;
      EXPECT_EQ(lifted.P(v), m.P(v)) << v;
    }
    if (r.flat && r.sides > 0)
      for (int f : r.faces) {
        Point3 n = m.GetFaceNormal(f, true);
        for (int v : m.F(f)->vtx)
          EXPECT_NEAR((lifted.P(v) - m.P(v)) % n, h, 1e-5f) << f << " " << v;
        EXPECT_NEAR((lifted.GetFaceNormal(f, true) - n).Length(), 0.0f, 1e-6f);
      }
  }
}

TEST(MNMeshExtrude, ClosedSolidAfterLiftingAQuad) {
  // A lifted quad plus its sides is a box without a bottom: the sides face outward and every
  // edge but the four base edges has two faces.
  MNMesh m = fixtures::SingleQuad();
  m.F(0)->SetFlag(MN_USER);
  MNChamferData mcd;
  ASSERT_TRUE(Extrude(m, 0, mcd));
  Tab<Point3> d;
  mcd.GetDelta(2.0f, d);
  for (int v = 0; v < m.VNum(); ++v) m.P(v) += d[v];
  Point3 centre(0.5f, 0.5f, 1.0f);
  for (int f = 1; f < m.FNum(); ++f)
    EXPECT_GT(m.GetFaceNormal(f, true) % (m.GetFaceCenter(f) - centre), 0.4f) << f;
  int open = 0;
  for (int e = 0; e < m.ENum(); ++e) open += m.E(e)->f2 < 0;
  EXPECT_EQ(open, 4);
  for (int e = 0; e < 4; ++e) EXPECT_LT(m.E(e)->f2, 0) << "base edge " << e;
}

TEST(MNMeshExtrude, SlabsAboveAndBelowASlopeMeetAlongTheirOpenBases) {
  // A: the roof lifted 3 along its cluster normal. B: the roof flipped, then lifted 1 along
  // its (now downward) normal. Every border edge of the roof keeps its index in both, at the
  // base of one side face each, and the two run opposite ways over the same points, so
  // welding A's and B's bases closes a solid; on the eave the two walls face the same way.
  const MNMesh roof = fixtures::GableRoof();
  auto slab = [&](bool flip, float height) {
    MNMesh m = roof;
    for (int f = 0; f < m.FNum(); ++f) {
      if (flip) m.FlipNormal(f);
      m.F(f)->SetFlag(MN_USER);
    }
    MNChamferData mcd;
    EXPECT_TRUE(Extrude(m, 0, mcd));
    Tab<Point3> d;
    mcd.GetDelta(height, d);
    for (int v = 0; v < m.VNum(); ++v) m.P(v) += d[v];
    EXPECT_TRUE(Valid(m));
    return m;
  };
  const MNMesh a = slab(false, 3.0f), b = slab(true, 1.0f);
  EXPECT_FLOAT_EQ(a.GetFaceCenter(0).z, roof.GetFaceCenter(0).z + 3.0f);
  EXPECT_FLOAT_EQ(b.GetFaceCenter(0).z, roof.GetFaceCenter(0).z - 1.0f);
  const int eave = roof.FindEdge(0, 1);
  for (int e = 0; e < roof.ENum(); ++e) {
    if (roof.E(e)->f2 >= 0) continue;
    SCOPED_TRACE(e);
    for (const MNMesh* m : {&a, &b}) {
      EXPECT_GE(m->E(e)->f1, roof.FNum());
      EXPECT_LT(m->E(e)->f2, 0);
    }
    EXPECT_EQ(a.P(a.E(e)->v1), b.P(b.E(e)->v2));
    EXPECT_EQ(a.P(a.E(e)->v2), b.P(b.E(e)->v1));
    if (e == eave) {
      EXPECT_LT(a.GetFaceNormal(a.E(e)->f1, true).y, -0.9f);
      EXPECT_LT(b.GetFaceNormal(b.E(e)->f1, true).y, -0.9f);
    }
  }
}

TEST(MNMeshExtrude, RefusedWithoutFacesInScopeAndLeavesTheMeshAlone) {
  MNMesh m = fixtures::QuadGrid(2, 2);
  m.InitMap(1);
  m.F(3)->SetFlag(MN_USER);
  m.F(3)->SetFlag(MN_DEAD);  // flagged but dead: not in scope
  const Counts c0 = Live(m);
  const int e0 = m.ENum(), mv0 = m.M(1)->VNum();

  EXPECT_FALSE(m.ExtrudeFaces(MN_USER));
  MNFaceClusters none(m, MN_USER);
  EXPECT_EQ(none.count, 0);
  EXPECT_FALSE(m.ExtrudeFaceClusters(none));
  MNFaceClusters empty;  // no table at all
  EXPECT_FALSE(m.ExtrudeFaceClusters(empty));
  EXPECT_EQ(Live(m), c0);
  EXPECT_EQ(m.ENum(), e0);
  EXPECT_EQ(m.M(1)->VNum(), mv0);
}

TEST(MNMeshExtrude, ExtrudingTwiceStacksCaps) {
  MNMesh m = fixtures::QuadGrid(2, 1);
  for (int f = 0; f < 2; ++f) m.F(f)->SetFlag(MN_USER);
  for (int round = 0; round < 2; ++round) {
    MNChamferData mcd;
    ASSERT_TRUE(Extrude(m, 0, mcd));
    ASSERT_TRUE(Valid(m));
    Tab<Point3> d;
    mcd.GetDelta(1.0f, d);
    for (int v = 0; v < m.VNum(); ++v) m.P(v) += d[v];
  }
  EXPECT_EQ(Live(m).f, 2 + 6 + 6);
  for (int f = 0; f < 2; ++f)
    for (int v : m.F(f)->vtx) EXPECT_FLOAT_EQ(m.P(v).z, 2.0f);
}

TEST(MNMeshClusters, EdgeConnectedFacesShareACluster) {
  // Grid 3x3 faces: 0 1 . / . 4 . / 6 . 8 -> {0, 1, 4} join through edges; 6 and 8 alone.
  MNMesh m = fixtures::QuadGrid(3, 3);
  for (int f : {0, 1, 4, 6, 8}) m.F(f)->SetFlag(MN_SEL);
  MNMesh loose;  // the same faces before any edges exist
  for (int v = 0; v < m.VNum(); ++v) loose.NewVert(m.P(v));
  for (int f = 0; f < m.FNum(); ++f) {
    loose.CreateFace(4, m.F(f)->vtx.data());
    loose.F(f)->flags = m.F(f)->flags;
  }
  const Tab<int> want = {0, 0, -1, -1, 0, -1, 1, -1, 2};
  for (const MNMesh* mesh : {&m, &loose}) {
    MNFaceClusters c(*mesh, MN_SEL);
    EXPECT_EQ(c.count, 3);
    EXPECT_EQ(c.clust, want);
  }
}

TEST(MNMeshClusters, NormalsAreAreaWeightedAndCentresAverageVertices) {
  MNMesh m = fixtures::GableRoof();
  m.F(0)->SetFlag(MN_SEL);
  m.F(1)->SetFlag(MN_SEL);
  MNFaceClusters c(m, MN_SEL);
  ASSERT_EQ(c.count, 1);
  Tab<Point3> n, ctr;
  c.GetNormalsCenters(m, n, ctr);
  EXPECT_NEAR((n[0] - Point3::ZAxis).Length(), 0.0f, 1e-6f);
  EXPECT_NEAR((ctr[0] - Point3(2.0f, 1.0f, 1.0f / 3.0f)).Length(), 0.0f, 1e-6f);

  // A larger face weighs more: stretch slope 0 to twice its width along y.
  m.P(0).y = -1.0f;
  m.P(1).y = -1.0f;
  m.P(0).z = -1.0f;
  m.P(1).z = -1.0f;
  c.GetNormalsCenters(m, n, ctr);
  EXPECT_LT(n[0].y, -0.3f);
}

TEST(MNMeshExtrudeDirection, LocalNormalsAverageAndClusterNormalsOverride) {
  // Bent region (box top + right): the shared edge's vertices lean at 45 degrees.
  MNMesh m = fixtures::UnitBoxPoly();
  m.F(kBoxTop)->SetFlag(MN_USER);
  m.F(kBoxRight)->SetFlag(MN_USER);
  MNChamferData mcd;
  m.GetExtrudeDirection(&mcd, MN_USER);
  const float s = std::sqrt(0.5f);
  EXPECT_NEAR((mcd.vdir[5] - Point3(s, 0.0f, s)).Length(), 0.0f, 1e-6f);  // on both
  EXPECT_EQ(mcd.vdir[4], Point3::ZAxis);                                 // top only
  EXPECT_EQ(mcd.vdir[1], Point3::XAxis);                                 // right only
  EXPECT_EQ(mcd.vdir[0], Point3());

  Point3 given[1] = {Point3(0, 0, -1)};
  MNFaceClusters c(m, MN_USER);
  m.GetExtrudeDirection(&mcd, &c, given);
  for (int v : {1, 3, 4, 5, 6, 7}) EXPECT_EQ(mcd.vdir[v], given[0]) << v;
  EXPECT_EQ(mcd.vdir[0], Point3());
  m.GetExtrudeDirection(&mcd, &c, nullptr);  // no normals: all zero, no crash
  EXPECT_EQ(mcd.vdir[5], Point3());
  m.GetExtrudeDirection(nullptr, MN_USER);
}

TEST(MNChamferData, DeltasAreLinearAndMapDeltasFollowTheirChannel) {
  MNMesh m = fixtures::SingleQuad();
  m.InitMap(0);
  MNChamferData mcd(m);
  EXPECT_EQ(mcd.vdir.Count(), 4);
  mcd.vdir[2] = Point3(1, 2, 3);
  (*mcd.MDir(0))[2] = UVVert(0.5f, 0, 0);
  Tab<Point3> d;
  mcd.GetDelta(-2.0f, d);
  EXPECT_EQ(d[2], Point3(-2, -4, -6));
  EXPECT_EQ(d[0], Point3());
  Tab<UVVert> md;
  ASSERT_TRUE(mcd.GetMapDelta(m, 0, 4.0f, md));
  EXPECT_EQ(md.Count(), m.M(0)->VNum());
  EXPECT_EQ(md[2], UVVert(2, 0, 0));
  EXPECT_FALSE(mcd.GetMapDelta(m, 5, 1.0f, md));  // not a live channel
  EXPECT_EQ(mcd.MDir(MAX_MESHMAPS), nullptr);
  mcd.setNumVerts(6);
  EXPECT_EQ(mcd.vdir[5], Point3());
  EXPECT_EQ(mcd.vdir[2], Point3(1, 2, 3));
}

// Outline directions of a flat region in the z = 0 plane, by vertex.
struct OutlineRow {
  const char* name;
  std::function<MNMesh()> mesh;
  std::vector<int> faces;
  std::vector<std::pair<int, Point3>> dirs;  // every other vertex: zero
};

// Grid 2x2 vertices:  6 7 8 / 3 4 5 / 0 1 2; the L is faces 0, 1, 2 (bottom row and top left).
const OutlineRow kOutlineRows[] = {
    {"square: corners go sqrt 2 out along the diagonal",
     fixtures::SingleQuad,
     {0},
     {{0, {-1, -1, 0}}, {1, {1, -1, 0}}, {3, {1, 1, 0}}, {2, {-1, 1, 0}}}},
    {"L: the inner corner goes out diagonally too, straight borders by one",
     [] { return fixtures::QuadGrid(2, 2); },
     {0, 1, 2},
     {{0, {-1, -1, 0}},
      {1, {0, -1, 0}},
      {2, {1, -1, 0}},
      {5, {1, 1, 0}},
      {4, {1, 1, 0}},
      {7, {1, 1, 0}},
      {6, {-1, 1, 0}},
      {3, {-1, 0, 0}}}},
    {"inner vertex of a square region stays",
     [] { return fixtures::QuadGrid(2, 2); },
     {0, 1, 2, 3},
     {{0, {-1, -1, 0}},
      {1, {0, -1, 0}},
      {2, {1, -1, 0}},
      {5, {1, 0, 0}},
      {8, {1, 1, 0}},
      {7, {0, 1, 0}},
      {6, {-1, 1, 0}},
      {3, {-1, 0, 0}}}},
};

TEST(MNTempData, OutlineDirectionsShiftEveryBorderEdgeByTheOutline) {
  for (const OutlineRow& r : kOutlineRows)
    for (int kind : {MESH_EXTRUDE_CLUSTER, MESH_EXTRUDE_LOCAL}) {
      SCOPED_TRACE(std::string(r.name) + (kind == MESH_EXTRUDE_CLUSTER ? ", cluster" : ", local"));
      MNMesh m = r.mesh();
      for (int f : r.faces) m.F(f)->SetFlag(MN_USER);
      MNTempData temp(m);
      Tab<Point3>* dir = temp.OutlineDir(kind, MN_USER);
      ASSERT_NE(dir, nullptr);
      ASSERT_EQ(dir->Count(), m.VNum());
      std::vector<Point3> want(m.VNum());
      for (auto& [v, d] : r.dirs) want[v] = d;
      for (int v = 0; v < m.VNum(); ++v)
        EXPECT_NEAR(((*dir)[v] - want[v]).Length(), 0.0f, 1e-6f) << v;
    }
}

TEST(MNTempData, NegativeOutlineShrinksACapAfterExtrusion) {
  // The cap of an extruded quad insets by 0.25 on every side; the base is untouched.
  MNMesh m = fixtures::SingleQuad();
  m.F(0)->SetFlag(MN_USER);
  ASSERT_TRUE(m.ExtrudeFaces(MN_USER));
  MNTempData temp(&m);
  const Tab<Point3>& dir = *temp.OutlineDir(MESH_EXTRUDE_LOCAL, MN_USER);
  for (int v = 0; v < m.VNum(); ++v) m.P(v) += dir[v] * -0.25f;
  EXPECT_TRUE(Valid(m));
  for (int k = 0; k < 4; ++k) {
    const Point3& p = m.P(m.F(0)->vtx[k]);
    EXPECT_FLOAT_EQ(std::fabs(p.x - 0.5f), 0.25f);
    EXPECT_FLOAT_EQ(std::fabs(p.y - 0.5f), 0.25f);
  }
  for (int v = 0; v < 4; ++v) EXPECT_EQ(m.P(v), fixtures::SingleQuad().P(v));
  EXPECT_EQ(temp.OutlineDir(7, MN_USER)->Count(), m.VNum());  // unknown kind: all zero
  EXPECT_EQ((*temp.OutlineDir(7, MN_USER))[4], Point3());
}

TEST(MNTempData, LocalOutlineFollowsEachSlopeOfABentRegion) {
  // Roof slopes as one region: eave corners move out within their own slope, so after the
  // move each eave vertex is still on its slope's plane.
  MNMesh m = fixtures::GableRoof();
  m.F(0)->SetFlag(MN_USER);
  m.F(1)->SetFlag(MN_USER);
  MNTempData temp(m);
  const Tab<Point3>& dir = *temp.OutlineDir(MESH_EXTRUDE_LOCAL, MN_USER);
  Point3 n0 = m.GetFaceNormal(0, true);
  EXPECT_NEAR(dir[0] % n0, 0.0f, 1e-6f);
  EXPECT_NEAR(dir[1] % n0, 0.0f, 1e-6f);
  // The eave edge 0-1 moves straight down the slope by exactly the outline.
  Point3 down = Point3(0.0f, -1.0f, -1.0f).Normalize();
  EXPECT_NEAR((dir[0] + dir[1]) % down / 2.0f, 1.0f, 1e-5f);
}

}  // namespace
