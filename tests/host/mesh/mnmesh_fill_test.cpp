#include <gtest/gtest.h>

#include "tests/fixtures/meshes.h"

namespace {

int BorderEdges(const MNMesh& m) {
  int n = 0;
  for (int e = 0; e < m.ENum(); ++e) n += m.E(e)->f2 < 0;
  return n;
}

TEST(MNMeshFill, EdgeCountsOfFixtures) {
  struct Case {
    const char* name;
    MNMesh mesh;
    int edges, border;
  } cases[] = {
      {"box", fixtures::UnitBoxPoly(), 12, 0},
      {"quad", fixtures::SingleQuad(), 4, 4},
      {"strip", fixtures::QuadStrip(), 7, 6},
      {"grid 3x2", fixtures::QuadGrid(3, 2), 3 * 3 + 4 * 2, 10},
      {"roof", fixtures::GableRoof(), 7, 6},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    EXPECT_TRUE(c.mesh.CheckAllData(&why)) << why;
    EXPECT_EQ(c.mesh.ENum(), c.edges);
    EXPECT_EQ(BorderEdges(c.mesh), c.border);
    for (int v = 0; v < c.mesh.VNum(); ++v) {
      bool border = false;
      for (int e : c.mesh.VEdges(v)) border |= c.mesh.E(e)->f2 < 0;
      EXPECT_EQ(c.mesh.V(v)->GetFlag(MN_VERT_BORDER), border) << "vertex " << v;
    }
  }
}

TEST(MNMeshFill, EdgesAreNumberedInFaceOrderAndRunAlongTheirFirstFace) {
  MNMesh m = fixtures::QuadStrip();
  // Face 0 (0 1 4 3) makes edges 0..3; face 1 (1 2 5 4) reuses 1-4 and adds three.
  EXPECT_EQ(m.F(0)->edg[0], 0);
  EXPECT_EQ(m.F(0)->edg[3], 3);
  int shared = m.F(0)->edg[1];
  EXPECT_EQ(m.F(1)->edg[3], shared);
  EXPECT_EQ(m.E(shared)->v1, 1);
  EXPECT_EQ(m.E(shared)->v2, 4);
  EXPECT_EQ(m.E(shared)->f1, 0);
  EXPECT_EQ(m.E(shared)->f2, 1);
  EXPECT_EQ(m.FindEdge(4, 1), shared);
  EXPECT_EQ(m.FindEdge(0, 2), -1);
  EXPECT_EQ(m.FindEdge(0, 99), -1);
}

TEST(MNMeshFill, IsIdempotentAndExtendsAfterAppendedFaces) {
  MNMesh m = fixtures::QuadStrip();
  m.E(2)->SetFlag(MN_SEL);
  MNMesh before = m;
  m.FillInMesh();
  EXPECT_EQ(m.ENum(), before.ENum());

  // A face appended later joins the existing edges; old edges keep index and flags.
  int a = m.NewVert(Point3(1, 2, 0));
  int f = m.NewTri(3, 4, a);
  ASSERT_GE(f, 0);
  EXPECT_FALSE(m.FilledIn());
  m.FillInMesh();
  std::string why;
  ASSERT_TRUE(m.CheckAllData(&why)) << why;
  EXPECT_EQ(m.ENum(), before.ENum() + 2);
  EXPECT_TRUE(m.E(2)->GetFlag(MN_SEL));
  int top = m.FindEdge(3, 4);
  EXPECT_LT(top, before.ENum());
  EXPECT_EQ(m.E(top)->f2, f);
}

TEST(MNMeshFill, NonManifoldAndFlippedNeighboursGetTheirOwnEdges) {
  // Three fins on the pair 0-1, the third wound like the first.
  MNMesh m;
  m.NewVert(Point3(0, 0, 0));
  m.NewVert(Point3(1, 0, 0));
  m.NewVert(Point3(0, 1, 0));
  m.NewVert(Point3(0, -1, 0));
  m.NewVert(Point3(0, 0, 1));
  m.NewTri(0, 1, 2);
  m.NewTri(1, 0, 3);
  m.NewTri(0, 1, 4);
  m.FillInMesh();
  std::string why;
  ASSERT_TRUE(m.CheckAllData(&why)) << why;
  EXPECT_EQ(m.ENum(), 8);
  EXPECT_EQ(m.F(0)->edg[0], m.F(1)->edg[0]);
  EXPECT_NE(m.F(2)->edg[0], m.F(0)->edg[0]);
  EXPECT_EQ(m.E(m.F(2)->edg[0])->f2, -1);
}

TEST(MNMeshFill, InvalidateTopoCacheRebuildsEdgesWithoutFlags) {
  MNMesh m = fixtures::UnitBoxPoly();
  m.ClearEFlags(~0u);
  for (int e = 0; e < m.ENum(); ++e) m.E(e)->SetFlag(MN_SEL);
  m.F(3)->SetFlag(MN_SEL);
  m.InvalidateTopoCache();
  EXPECT_FALSE(m.FilledIn());
  EXPECT_EQ(m.FNum(), 6);
  m.FillInMesh();
  std::string why;
  ASSERT_TRUE(m.CheckAllData(&why)) << why;
  EXPECT_EQ(m.ENum(), 12);
  BitArray sel;
  m.getEdgeSel(sel);
  EXPECT_TRUE(sel.IsEmpty());
  EXPECT_TRUE(m.F(3)->GetFlag(MN_SEL));
}

}  // namespace
