#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "tests/fixtures/meshes.h"
#include "tests/host/mesh/mnmesh_test_util.h"

namespace {

using meshtest::Counts;
using meshtest::Live;
using meshtest::Valid;

constexpr DWORD kBit25 = 1u << 25, kBit26 = 1u << 26;

float Dist(const MNMesh& m, int v, const Point3& n, float off) { return n % m.P(v) - off; }

// Corners of face f on each side of the plane.
void Sides(const MNMesh& m, int f, const Point3& n, float off, bool& pos, bool& neg,
           float eps = 1e-5f) {
  pos = neg = false;
  for (int v : m.F(f)->vtx) {
    float d = Dist(m, v, n, off);
    pos |= d > eps;
    neg |= d < -eps;
  }
}

struct Row {
  const char* name;
  std::function<MNMesh()> mesh;
  Point3 n;
  float offset, thresh;
  bool split, remove, flagged;
  int flagFace;  // face given faceFlags before slicing, -1 for none
  DWORD faceFlags;
  Counts live;
  int cutEdges;  // live MN_SEL edges after the slice (a split doubles them)
  int pieces;    // connected pieces, -1 when not checked
};

const float kDiag = std::sqrt(0.5f);

// Strip: 3---4---5 over 0---1---2 (x 0..2, y 0..1), faces 0 (left) and 1 (right).
// Box: x, y in [-0.5, 0.5], z in [0, 1]: 8 vertices, 12 edges, 6 quads.
// clang-format off
const Row kRows[] = {
    {"strip cut through face 0", fixtures::QuadStrip, {1, 0, 0}, 0.5f, 0, false, false, false,
     -1, MN_SEL, {8, 10, 3}, 1, 1},
    {"strip along its middle edge: nothing to cut", fixtures::QuadStrip, {1, 0, 0}, 1, 0,
     false, false, false, -1, MN_SEL, {6, 7, 2}, 0, 1},
    {"strip split along its middle edge", fixtures::QuadStrip, {1, 0, 0}, 1, 0, true, false,
     false, -1, MN_SEL, {8, 8, 2}, 0, 2},
    {"strip remove left of the middle edge", fixtures::QuadStrip, {1, 0, 0}, 1, 0, false, true,
     false, -1, MN_SEL, {4, 4, 1}, 0, 1},
    {"strip split through face 0", fixtures::QuadStrip, {1, 0, 0}, 0.5f, 0, true, false, false,
     -1, MN_SEL, {10, 11, 3}, 2, 2},
    {"strip remove through face 0", fixtures::QuadStrip, {1, 0, 0}, 0.5f, 0, false, true, false,
     -1, MN_SEL, {6, 7, 2}, 1, 1},
    {"strip split and remove through face 0", fixtures::QuadStrip, {1, 0, 0}, 0.5f, 0, true,
     true, false, -1, MN_SEL, {6, 7, 2}, 1, 1},
    {"strip near vertices, within threshold", fixtures::QuadStrip, {1, 0, 0}, 0.999f, 0.01f,
     false, false, false, -1, MN_SEL, {6, 7, 2}, 0, 1},
    {"strip near vertices, threshold 0", fixtures::QuadStrip, {1, 0, 0}, 0.999f, 0, false,
     false, false, -1, MN_SEL, {8, 10, 3}, 1, 1},
    {"strip flagged face only: neighbour gains the cut vertex", fixtures::QuadStrip,
     {0, 1, 0}, 0.5f, 0, false, false, true, 0, MN_SEL, {8, 10, 3}, 1, 1},
    {"strip flagged by a caller bit", fixtures::QuadStrip, {0, 1, 0}, 0.5f, 0, false, false,
     true, 1, kBit26, {8, 10, 3}, 1, 1},
    {"strip flagged-only: unflagged face not cut, flagged one removed", fixtures::QuadStrip,
     {1, 0, 0}, 1.5f, 0, true, true, true, 0, kBit26, {4, 4, 1}, 0, 1},
    {"strip plane beside it", fixtures::QuadStrip, {1, 0, 0}, 5, 0, false, false, false, -1,
     MN_SEL, {6, 7, 2}, 0, 1},
    {"strip remove all: wholly on the negative side", fixtures::QuadStrip, {1, 0, 0}, 5, 0,
     false, true, false, -1, MN_SEL, {0, 0, 0}, 0, 0},
    {"strip remove nothing: wholly on the positive side", fixtures::QuadStrip, {1, 0, 0}, -5,
     0, false, true, false, -1, MN_SEL, {6, 7, 2}, 0, 1},
    {"box round the middle", fixtures::UnitBoxPoly, {0, 0, 1}, 0.5f, 0, false, false, false,
     -1, MN_SEL, {12, 20, 10}, 4, 1},
    {"box split round the middle", fixtures::UnitBoxPoly, {0, 0, 1}, 0.5f, 0, true, false,
     false, -1, MN_SEL, {16, 24, 10}, 8, 2},
    {"box remove the lower half", fixtures::UnitBoxPoly, {0, 0, -1}, -0.5f, 0, false, true,
     false, -1, MN_SEL, {8, 12, 5}, 4, 1},
    {"box non-unit normal is normalised", fixtures::UnitBoxPoly, {0, 0, 2}, 1, 0, false, false,
     false, -1, MN_SEL, {12, 20, 10}, 4, 1},
    {"box diagonal through two vertical edges", fixtures::UnitBoxPoly, {kDiag, kDiag, 0}, 0, 0,
     false, false, false, -1, MN_SEL, {8, 14, 8}, 2, 1},
    {"box split diagonally", fixtures::UnitBoxPoly, {kDiag, kDiag, 0}, 0, 0, true, false, false,
     -1, MN_SEL, {12, 18, 8}, 4, 2},
    {"box remove diagonally", fixtures::UnitBoxPoly, {kDiag, kDiag, 0}, 0, 0, false, true,
     false, -1, MN_SEL, {6, 9, 4}, 2, 1},
};
// clang-format on

TEST(MNMeshSlice, Table) {
  for (const Row& r : kRows) {
    SCOPED_TRACE(r.name);
    MNMesh m = r.mesh();
    const int nv0 = m.VNum(), ne0 = m.ENum(), nf0 = m.FNum();
    for (int v = 0; v < nv0; ++v) m.V(v)->SetFlag(MN_USER);
    for (int e = 0; e < ne0; ++e) m.E(e)->SetFlag(kBit26);
    std::vector<DWORD> faceFlags(nf0);
    std::vector<bool> crossed(nf0);
    Point3 n = r.n.Normalize();
    for (int f = 0; f < nf0; ++f) {
      MNFace& F = *m.F(f);
      F.SetFlag(kBit25);
      if (f == r.flagFace) F.SetFlag(r.faceFlags);
      F.material = MtlID(f);
      F.smGroup = 1u << f;
      faceFlags[f] = F.flags;
      bool pos, neg;
      Sides(m, f, n, r.offset / r.n.Length(), pos, neg, std::max(r.thresh, 1e-5f));
      crossed[f] = pos && neg && (!r.flagged || f == r.flagFace);
    }

    ASSERT_TRUE(m.Slice(r.n, r.offset, r.thresh, r.split, r.remove, r.flagged, r.faceFlags));
    ASSERT_TRUE(Valid(m));
    EXPECT_EQ(Live(m), r.live);
    if (r.pieces >= 0) {
      EXPECT_EQ(meshtest::Pieces(m), r.pieces);
    }

    // MN_SEL exactly on new edges lying in the plane, and on nothing else.
    std::vector<int> sel = meshtest::EdgesWith(m, MN_SEL);
    EXPECT_EQ(int(sel.size()), r.cutEdges);
    float off = r.offset / r.n.Length();
    for (int e : sel) {
      EXPECT_GE(e, ne0) << "edge " << e;
      EXPECT_NEAR(Dist(m, m.E(e)->v1, n, off), 0, 1e-5f);
      EXPECT_NEAR(Dist(m, m.E(e)->v2, n, off), 0, 1e-5f);
      EXPECT_EQ(m.E(e)->flags, MN_SEL) << "edge " << e;
    }
    // Pieces of split edges keep the edge's flags; new vertices carry none.
    for (int e = ne0; e < m.ENum(); ++e)
      if (!m.E(e)->GetFlag(MN_DEAD) && !m.E(e)->GetFlag(MN_SEL)) {
        EXPECT_TRUE(m.E(e)->GetFlag(kBit26)) << "edge " << e;
      }
    for (int v = nv0; v < m.VNum(); ++v) {
      if (!m.V(v)->GetFlag(MN_DEAD)) {
        EXPECT_EQ(m.V(v)->flags, 0u) << "vertex " << v;
      }
    }
    // Pieces of a split face keep all its attributes; the original index stays on the
    // positive piece.
    for (int f = 0; f < m.FNum(); ++f) {
      const MNFace& F = *m.F(f);
      if (F.GetFlag(MN_DEAD)) continue;
      int parent = f < nf0 ? f : F.material;
      ASSERT_LT(parent, nf0);
      EXPECT_EQ(F.flags, faceFlags[parent]) << "face " << f;
      EXPECT_EQ(F.smGroup, 1u << parent) << "face " << f;
      bool pos, neg;
      Sides(m, f, n, off, pos, neg, std::max(r.thresh, 1e-5f));
      if (f < nf0 && crossed[f]) {
        EXPECT_FALSE(neg) << "face " << f;
      }
      if (crossed[parent]) {
        EXPECT_FALSE(pos && neg) << "face " << f;
      }
    }
  }
}

TEST(MNMeshSlice, RefusesBadPlanesAndLeavesTheMeshAlone) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    Point3 n;
    float offset, thresh;
  } cases[] = {
      {{0, 0, 0}, 0.5f, 0}, {{nan, 0, 1}, 0.5f, 0}, {{0, inf, 0}, 0.5f, 0}, {{0, 0, 1}, nan, 0},
      {{0, 0, 1}, inf, 0},  {{0, 0, 1}, 0.5f, nan}, {{0, 0, 1}, 0.5f, -1},
  };
  for (const Case& c : cases) {
    MNMesh m = fixtures::UnitBoxPoly();
    EXPECT_FALSE(m.Slice(c.n, c.offset, c.thresh, true, true));
    EXPECT_TRUE(Valid(m));
    EXPECT_EQ(Live(m), (Counts{8, 12, 6}));
    EXPECT_EQ(m.VNum(), 8);
  }
}

TEST(MNMeshSlice, KeepsSelectionsElsewhereAndFillsInAnUnfilledMesh) {
  MNMesh m;
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 3; ++i) m.NewVert(Point3(i, j, 0));
  m.NewQuad(0, 1, 4, 3);
  m.NewQuad(1, 2, 5, 4);
  ASSERT_FALSE(m.FilledIn());
  ASSERT_TRUE(m.Slice({1, 0, 0}, 1.5f, 0, false, false));
  ASSERT_TRUE(Valid(m));
  int sel = m.FindEdge(0, 1);
  m.E(sel)->SetFlag(MN_SEL);
  ASSERT_TRUE(m.Slice({1, 0, 0}, 0.5f, 0, false, false));
  ASSERT_TRUE(Valid(m));
  // Both halves of the selected edge stay selected, beside the two cut edges.
  EXPECT_TRUE(m.E(sel)->GetFlag(MN_SEL));
  EXPECT_EQ(meshtest::EdgesWith(m, MN_SEL).size(), 4u);
}

// Map channels follow: with maps equal to the positions, every map corner must still equal
// its vertex after the cut, whatever pieces were made.
TEST(MNMeshSlice, InterpolatesMapChannels) {
  for (bool split : {false, true}) {
    SCOPED_TRACE(split ? "split" : "no split");
    MNMesh m = fixtures::UnitBoxPoly();
    m.InitMap(1);
    m.InitMap(-1);
    ASSERT_TRUE(m.Slice(Point3(1, 2, 3).Normalize(), 0.6f, 0, split, false));
    ASSERT_TRUE(Valid(m));
    ASSERT_GT(m.FNum(), 6);
    for (int ch : {-1, 1}) {
      const MNMap& map = *m.M(ch);
      for (int f = 0; f < m.FNum(); ++f) {
        const MNFace& F = *m.F(f);
        for (int k = 0; k < F.deg; ++k) {
          Point3 uv = map.v[map.f[f].tv[k]], p = m.P(F.vtx[k]);
          EXPECT_NEAR((uv - p).Length(), 0, 1e-5f) << "channel " << ch << " face " << f;
        }
      }
    }
  }
}

// Shared map vertices stay shared across a cut edge: both faces of a split edge get the
// same new map vertex when they shared the map edge.
TEST(MNMeshSlice, SharesTheNewMapVertexAcrossASeamlessEdge) {
  MNMesh m = fixtures::QuadStrip();
  m.InitMap(0);
  ASSERT_TRUE(m.Slice({0, 1, 0}, 0.5f, 0, false, false));
  ASSERT_TRUE(Valid(m));
  EXPECT_EQ(m.M(0)->VNum(), 6 + 3);
}

// A U-shaped face cut across both arms: four crossings, three pieces.
//
//   7-6   3-2      y = 2
//   | 5---4 |      y = 1
//   0-------1      y = 0
TEST(MNMeshSlice, CutsAConcaveFaceAcrossBothArms) {
  MNMesh m;
  const Point3 p[8] = {{0, 0, 0}, {3, 0, 0}, {3, 2, 0}, {2, 2, 0},
                       {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}};
  int vtx[8];
  for (int i = 0; i < 8; ++i) vtx[i] = m.NewVert(p[i]);
  m.CreateFace(8, vtx);
  m.FillInMesh();
  double area = meshtest::Area(m);
  ASSERT_TRUE(m.Slice({0, 1, 0}, 1.5f, 0, false, false));
  ASSERT_TRUE(Valid(m));
  EXPECT_EQ(Live(m), (Counts{12, 14, 3}));
  EXPECT_NEAR(meshtest::Area(m), area, 1e-5);
  EXPECT_EQ(meshtest::EdgesWith(m, MN_SEL).size(), 2u);
  for (int f = 0; f < 3; ++f) {
    bool pos, neg;
    Sides(m, f, {0, 1, 0}, 1.5f, pos, neg);
    EXPECT_FALSE(pos && neg) << "face " << f;
    if (f == 0) {
      EXPECT_FALSE(neg);
    }
  }
}

// Properties over a family of planes through the unit box: the validator, the surface area
// kept, the Euler characteristic (2 for the closed box, and still 2 after a split: two discs
// or the untouched box), every border a closed loop, every in-scope face on one side.
TEST(MNMeshSlice, PropertiesOverAFamilyOfPlanes) {
  const float thetas[] = {0, 0.3f, 0.785398f, 1.2f, 2};
  const float phis[] = {0, 0.5f, 1.5707963f, 2.2f};
  const float offsets[] = {-0.3f, 0, 0.25f, 0.5f, 0.7f};
  const double boxArea = 6;
  for (float th : thetas)
    for (float ph : phis)
      for (float off : offsets)
        for (int mode = 0; mode < 3; ++mode) {
          bool split = mode == 1, remove = mode == 2;
          Point3 n(std::cos(th) * std::sin(ph), std::sin(th) * std::sin(ph), std::cos(ph));
          SCOPED_TRACE(::testing::Message()
                       << "theta " << th << " phi " << ph << " offset " << off << " mode " << mode);
          MNMesh m = fixtures::UnitBoxPoly();
          ASSERT_TRUE(m.Slice(n, off, 0, split, remove));
          ASSERT_TRUE(Valid(m));
          std::vector<int> border(m.VNum(), 0);
          for (int e = 0; e < m.ENum(); ++e)
            if (!m.E(e)->GetFlag(MN_DEAD) && m.E(e)->f2 < 0)
              ++border[m.E(e)->v1], ++border[m.E(e)->v2];
          for (int v = 0; v < m.VNum(); ++v)
            EXPECT_TRUE(border[v] == 0 || border[v] == 2) << "vertex " << v;
          for (int f = 0; f < m.FNum(); ++f) {
            if (m.F(f)->GetFlag(MN_DEAD)) continue;
            bool pos, neg;
            Sides(m, f, n, off, pos, neg);
            EXPECT_FALSE(pos && neg) << "face " << f;
            if (remove) {
              EXPECT_FALSE(neg) << "face " << f;
            }
          }
          if (!remove) {
            EXPECT_NEAR(meshtest::Area(m), boxArea, 1e-4);
            EXPECT_EQ(meshtest::Euler(m), 2);
          }
          if (!split && !remove) {
            EXPECT_EQ(meshtest::Pieces(m), 1);
          }
        }
}

// Cutting a box into a 5 x 5 x 5 grid of slabs, one plane at a time, as a grid-slicing
// modifier does: each side ends as 25 quads.
TEST(MNMeshSlice, RepeatedPlanesMakeAGridOnEverySide) {
  MNMesh m = fixtures::UnitBoxPoly();
  const Point3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const float lo[3] = {-0.5f, -0.5f, 0}, size[3] = {1, 1, 1};
  for (int a = 0; a < 3; ++a)
    for (int i = 1; i < 5; ++i) {
      ASSERT_TRUE(m.Slice(axes[a], lo[a] + size[a] * i / 5, 0, false, false));
      ASSERT_TRUE(Valid(m));
    }
  EXPECT_EQ(Live(m), (Counts{152, 300, 150}));
  EXPECT_NEAR(meshtest::Area(m), 6, 1e-4);
  for (int f = 0; f < m.FNum(); ++f) EXPECT_EQ(m.F(f)->deg, 4) << "face " << f;
}

// Face corners on the plane: a triangle cut from its apex through the opposite edge.
TEST(MNMeshSlice, CutsFromACornerOnThePlane) {
  MNMesh m;
  m.NewVert({0, 0, 0});
  m.NewVert({2, 0, 0});
  m.NewVert({1, 2, 0});
  m.NewTri(0, 1, 2);
  m.FillInMesh();
  ASSERT_TRUE(m.Slice({1, 0, 0}, 1, 0, false, false));
  ASSERT_TRUE(Valid(m));
  EXPECT_EQ(Live(m), (Counts{4, 5, 2}));
  ASSERT_EQ(meshtest::EdgesWith(m, MN_SEL).size(), 1u);
  const MNEdge& cut = *m.E(meshtest::EdgesWith(m, MN_SEL)[0]);
  EXPECT_TRUE(cut.Uses(2) && cut.Uses(3));
}

}  // namespace
