#include <gtest/gtest.h>

#include <set>

#include "tests/fixtures/meshes.h"
#include "tests/host/mesh/mnmesh_test_util.h"

namespace {

using meshtest::Live;
using meshtest::Valid;

std::set<int> Ends(const MNMesh& m, int e) { return {m.E(e)->v1, m.E(e)->v2}; }

TEST(MNMeshDetachRegions, BoxTopComesAwayOntoItsOwnCorners) {
  MNMesh m = fixtures::UnitBoxPoly();
  m.InitMap(1);
  const MNMesh before = m;
  Tab<int> region(6, -1);
  region[1] = 0;  // the top
  EXPECT_EQ(m.DetachRegions(region), 4);
  m.FillInMesh();
  ASSERT_TRUE(Valid(m));
  EXPECT_EQ(Live(m).v, 12);
  EXPECT_EQ(Live(m).e, 16);
  // The old top edges stay with the walls; the top has four new edges on new corners.
  for (int e = 0; e < before.ENum(); ++e) {
    EXPECT_EQ(Ends(m, e), Ends(before, e)) << e;
    EXPECT_TRUE(m.E(e)->f1 != 1 && m.E(e)->f2 != 1) << e;
  }
  for (int k = 0; k < 4; ++k) {
    EXPECT_GE(m.F(1)->vtx[k], 8);
    EXPECT_EQ(m.P(m.F(1)->vtx[k]), before.P(before.F(1)->vtx[k]));
    EXPECT_GE(m.F(1)->edg[k], before.ENum());
    // The top's map corners moved to copies of the same values.
    int t = m.M(1)->f[1].tv[k];
    EXPECT_GE(t, before.M(1)->VNum());
    EXPECT_EQ(m.M(1)->v[t], before.M(1)->v[before.M(1)->f[1].tv[k]]);
  }
  for (int f : {0, 2, 3, 4, 5}) EXPECT_EQ(m.F(f)->vtx, before.F(f)->vtx);
}

TEST(MNMeshDetachRegions, InnerVerticesStayAndNothingHappensWithoutARegion) {
  MNMesh m = fixtures::QuadGrid(3, 3);
  Tab<int> none(9, -1);
  EXPECT_EQ(m.DetachRegions(none), 0);
  EXPECT_TRUE(m.FilledIn());
  Tab<int> all(9, 5);
  // Only the twelve border vertices of the 4x4 grid need copies; the centre face keeps its
  // corners.
  EXPECT_EQ(m.DetachRegions(all), 12);
  EXPECT_TRUE(m.F(4)->vtx == SmallIntVec({5, 6, 10, 9}));
}

TEST(MNMeshFlipNormal, FlippingEveryFaceKeepsEdgeRecordsAndIndices) {
  for (MNMesh m : {fixtures::QuadGrid(2, 2), fixtures::UnitBoxPoly(), fixtures::GableRoof()}) {
    m.InitMap(0);
    m.E(0)->SetFlag(MN_SEL);
    const MNMesh before = m;
    for (int f = 0; f < m.FNum(); ++f) {
      m.FlipNormal(f);
      ASSERT_TRUE(Valid(m)) << "after flipping face " << f;
      EXPECT_EQ(m.GetFaceNormal(f), -before.GetFaceNormal(f)) << f;
    }
    EXPECT_EQ(Live(m), Live(before));
    for (int e = 0; e < before.ENum(); ++e) {
      EXPECT_FALSE(m.E(e)->GetFlag(MN_DEAD)) << e;
      EXPECT_EQ(Ends(m, e), Ends(before, e)) << e;
    }
    EXPECT_TRUE(m.E(0)->GetFlag(MN_SEL));
    // Map corners turned with the faces: each still sits at its corner's position.
    for (int f = 0; f < m.FNum(); ++f)
      for (int k = 0; k < m.F(f)->deg; ++k)
        EXPECT_EQ(m.M(0)->v[m.M(0)->f[f].tv[k]], m.P(m.F(f)->vtx[k]));
  }
}

TEST(MNMeshFlipNormal, OneFlippedFaceGetsItsOwnEdgeWhereItsNeighbourDisagrees) {
  MNMesh m = fixtures::QuadStrip();
  const int middle = m.FindEdge(1, 4);
  m.FlipNormal(0);
  ASSERT_TRUE(Valid(m));
  EXPECT_EQ(Live(m).e, 8);
  EXPECT_EQ(m.E(middle)->f1, 1);  // the unflipped neighbour keeps the edge
  EXPECT_EQ(m.E(middle)->f2, -1);
  m.FlipNormal(0);  // and back: the halves join again in the old record
  ASSERT_TRUE(Valid(m));
  EXPECT_EQ(Live(m).e, 7);
  EXPECT_TRUE(m.E(middle)->f1 >= 0 && m.E(middle)->f2 >= 0);
}

TEST(MNMeshFlipNormal, TriangulationAndUnfilledMeshesFollow) {
  // A concave hexagon carries diagonals; after the flip its triangles cover the same corners.
  MNMesh m;
  const Point3 p[6] = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}};
  for (const Point3& q : p) m.NewVert(q);
  int v[6] = {0, 1, 2, 3, 4, 5};
  m.CreateFace(6, v);
  m.RetriangulateFace(0);
  auto triangles = [&] {
    Tab<int> tri;
    m.GetTriangles(0, tri);
    std::multiset<std::set<int>> out;
    for (int t = 0; t + 2 < tri.Count(); t += 3)
      out.insert({m.F(0)->vtx[tri[t]], m.F(0)->vtx[tri[t + 1]], m.F(0)->vtx[tri[t + 2]]});
    return out;
  };
  auto want = triangles();
  m.FlipNormal(0);  // not filled in: corners only
  EXPECT_TRUE(Valid(m));
  EXPECT_EQ(m.GetFaceNormal(0), Point3(0, 0, -3));
  EXPECT_EQ(triangles(), want);
  m.FlipNormal(5);  // out of range: ignored
  m.FillInMesh();
  m.FlipNormal(0);
  EXPECT_TRUE(Valid(m));
  EXPECT_EQ(triangles(), want);
}

}  // namespace
