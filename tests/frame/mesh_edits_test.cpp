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
