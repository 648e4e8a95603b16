#include "frame/mesh_edits.h"

#include <gtest/gtest.h>

#include "tests/fixtures/meshes.h"

namespace {

void ExpectValid(const MNMesh& m) {
  std::string why;
  EXPECT_TRUE(m.CheckAllData(&why)) << why;
}

int LiveFaces(const MNMesh& m) {
  int n = 0;
  for (int f = 0; f < m.FNum(); ++f) n += !m.F(f)->GetFlag(MN_DEAD);
  return n;
}

TEST(DissolveEdgeSet, MiddleEdgeOfAStripLeavesOneQuad) {
  //   3---4---5        3-------5
  //   | 0 | 1 |   ->   |   0   |
  //   0---1---2        0-------2
  MNMesh m = fixtures::QuadStrip();
  BitArray edges(m.ENum());
  edges.Set(m.FindEdge(1, 4));
  qmk::DissolveEdgeSet(m, edges);
  ExpectValid(m);
  EXPECT_EQ(m.FNum(), 1);
  EXPECT_EQ(m.VNum(), 4);
  EXPECT_EQ(m.F(0)->deg, 4);
  for (int v = 0; v < m.VNum(); ++v) EXPECT_NE(m.P(v).x, 1.0f) << "vertex on the old edge kept";
}

TEST(DissolveEdgeSet, EndVertexKeepingThreeEdgesStays) {
  // In a 2x2 grid the middle column edge (1,0)-(1,1) ends at the centre vertex 4, which keeps
  // three edges; its outer end 1 runs straight on and goes.
  MNMesh m = fixtures::QuadGrid(2, 2);
  BitArray edges(m.ENum());
  edges.Set(m.FindEdge(1, 4));
  qmk::DissolveEdgeSet(m, edges);
  ExpectValid(m);
  EXPECT_EQ(LiveFaces(m), 3);
  EXPECT_EQ(m.VNum(), 8);
  bool centreKept = false;
  for (int v = 0; v < m.VNum(); ++v) centreKept |= m.P(v) == Point3(1, 1, 0);
  EXPECT_TRUE(centreKept);
}

TEST(DissolveEdgeSet, CornerVerticesStay) {
  // Dissolving the edge between the two quads of an L keeps the inner corner.
  //   6---7
  //   | 2 |
  //   3---4---5
  //   | 0 | 1 |
  //   0---1---2
  MNMesh m = fixtures::QuadGrid(2, 2);
  for (int f : {3}) {  // drop the top-right quad to make an L
    m.KillFace(f);
  }
  m.CollapseDeadStructs();
  ExpectValid(m);
  BitArray edges(m.ENum());
  edges.Set(m.FindEdge(3, 4));
  qmk::DissolveEdgeSet(m, edges);
  ExpectValid(m);
  EXPECT_EQ(LiveFaces(m), 2);
  bool corner = false;
  for (int v = 0; v < m.VNum(); ++v) corner |= m.P(v) == Point3(1, 1, 0);
  EXPECT_TRUE(corner);
}

TEST(RemoveSets, SkipDeadAndShortSets) {
  MNMesh m = fixtures::QuadGrid(2, 1);
  BitArray none(1);
  qmk::RemoveEdgeSet(m, none);
  qmk::RemoveVertexSet(m, none);
  EXPECT_EQ(LiveFaces(m), 2);
  BitArray all(m.ENum());
  all.SetAll();
  qmk::RemoveEdgeSet(m, all);  // border edges are refused, the inner one merges
  ExpectValid(m);
  EXPECT_EQ(LiveFaces(m), 1);
}

}  // namespace

namespace {

// Face normals of a 2x1 grid point up (+z); its two quads are one cluster.
struct BevelCase {
  int type;
  float height, outline;
  int faces;  // bits of the grid's faces to extrude
  int liveFaces;
};

TEST(BevelFaceSet, ExtrudesAndInsetsTheCap) {
  const BevelCase cases[] = {
      {0, 2.0f, 0.0f, 0b11, 2 + 6},        // one cluster: six side quads around it
      {1, 2.0f, 0.0f, 0b11, 2 + 6},
      {2, 2.0f, 0.0f, 0b11, 2 + 8},        // each quad by itself: four sides each
      {0, 1.0f, -0.25f, 0b01, 2 + 4},
      {2, -1.0f, 0.1f, 0b10, 2 + 4},
  };
  for (const BevelCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " faces " << c.faces);
    MNMesh m = fixtures::QuadGrid(2, 1);
    BitArray sel(m.FNum());
    for (int f = 0; f < 2; ++f) sel.Set(f, (c.faces >> f) & 1);
    ASSERT_TRUE(qmk::BevelFaceSet(m, sel, c.height, c.outline, c.type));
    ExpectValid(m);
    EXPECT_EQ(LiveFaces(m), c.liveFaces);
    for (int f = 0; f < 2; ++f) {
      if (!sel[f]) continue;
      Box3 cap;
      for (int k = 0; k < m.F(f)->deg; ++k) cap += m.P(m.F(f)->vtx[k]);
      EXPECT_FLOAT_EQ(cap.pmin.z, c.height);  // the cap keeps its index and moves by height
      EXPECT_FLOAT_EQ(cap.pmax.z, c.height);
      if (c.outline != 0.0f && c.type != 1) {  // a lone unit quad insets by outline all round
        EXPECT_NEAR(cap.Width().x, 1.0f + 2 * c.outline, 1e-5f);
        EXPECT_NEAR(cap.Width().y, 1.0f + 2 * c.outline, 1e-5f);
      }
    }
  }
}

TEST(BevelFaceSet, NothingSelectedIsRefused) {
  MNMesh m = fixtures::QuadGrid(2, 1);
  EXPECT_FALSE(qmk::ExtrudeFaceSet(m, BitArray(m.FNum()), 1.0f, 0));
  EXPECT_FALSE(qmk::ExtrudeFaceSet(m, BitArray(), 1.0f, 2));
  ExpectValid(m);
  EXPECT_EQ(LiveFaces(m), 2);
}

}  // namespace
