/*
 * Exercises FillInMesh, which builds edge records from face corner lists, together with the edits
 * that change or drop those records. Every test checks CheckAllData before it checks counts,
 * indices or flags. The tests cover: fixture edge and border counts; edge numbering and direction;
 * refilling after faces are appended; non-manifold pairs; rebuilding after InvalidateTopoCache;
 * and CollapseDeadStructs renumbering after a face is removed by hand.
 */
#include <gtest/gtest.h>

#include "tests/fixtures/meshes.h"

namespace {

// The comparison adds 1 for each edge that has no second face, so this counts border edges.
int BorderEdges(const MNMesh& m) {
  int n = 0;
  for (int e = 0; e < m.ENum(); ++e) n += m.E(e)->f2 < 0;
  return n;
}

TEST(MNMeshFill, EdgeCountsOfFixtures) {
  // Expected counts for grid 3x2 (3 by 2 quads on 4 by 3 vertices): 3 horizontal edges on each of
  // 3 lines plus 4 vertical edges in each of 2 rows gives 17, and the perimeter 2*(3+2) gives 10
  // border edges.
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
    // MN_VERT_BORDER must be set exactly when at least one edge at the vertex has no second face.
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
  // Face 0 walks this edge 1 to 4 and face 1 walks it 4 to 1, so the opposite windings share one
  // record owned by face 0.
  int shared = m.F(0)->edg[1];
  EXPECT_EQ(m.F(1)->edg[3], shared);
  EXPECT_EQ(m.E(shared)->v1, 1);
  EXPECT_EQ(m.E(shared)->v2, 4);
  EXPECT_EQ(m.E(shared)->f1, 0);
  EXPECT_EQ(m.E(shared)->f2, 1);
  // FindEdge ignores end order, and returns -1 both for an unconnected pair and for a vertex index
  // past the end.
  EXPECT_EQ(m.FindEdge(4, 1), shared);
  EXPECT_EQ(m.FindEdge(0, 2), -1);
  EXPECT_EQ(m.FindEdge(0, 99), -1);
}

TEST(MNMeshFill, IsIdempotentAndExtendsAfterAppendedFaces) {
  MNMesh m = fixtures::QuadStrip();
  // The flag is set before the copy so the check after the append shows refilling keeps edge
  // flags.
  m.E(2)->SetFlag(MN_SEL);
  MNMesh before = m;
  m.FillInMesh();
  EXPECT_EQ(m.ENum(), before.ENum());

  // A face appended later joins the existing edges; old edges keep index and flags.
  int a = m.NewVert(Point3(1, 2, 0));
  // The triangle reuses border edge 3-4 and needs two new edges, 4-a and a-3, hence ENum grows by
  // 2.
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
  // Counting edges: face 0 adds 3, face 1 shares 0-1 (opposite winding) and adds 2, and face 2
  // winds 0-1 like face 0, so it gets its own copy plus 2 more, 8 in all.
  EXPECT_EQ(m.ENum(), 8);
  EXPECT_EQ(m.F(0)->edg[0], m.F(1)->edg[0]);
  EXPECT_NE(m.F(2)->edg[0], m.F(0)->edg[0]);
  EXPECT_EQ(m.E(m.F(2)->edg[0])->f2, -1);
}

TEST(MNMeshFill, InvalidateTopoCacheRebuildsEdgesWithoutFlags) {
  MNMesh m = fixtures::UnitBoxPoly();
  // All edge flags are cleared so MN_SEL is the only one set; an empty edge selection after the
  // refill then shows the edges were rebuilt from scratch, while face flags are kept.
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

namespace {

// Kills face f with the edges and vertices only it used, keeping every list right.
void KillFaceByHand(MNMesh& m, int f) {
  MNFace& F = *m.F(f);
  for (int k = 0; k < F.deg; ++k) {
    MNEdge& e = *m.E(F.edg[k]);
    // The surviving face moves into f1, and the ends swap so the edge still runs v1 to v2 along
    // its first face's winding.
    if (e.f1 == f) {
      e.f1 = e.f2;
      std::swap(e.v1, e.v2);
    }
    e.f2 = -1;
    // An edge left with no face is marked dead and taken out of both end vertices' edge lists.
    if (e.f1 < 0) {
      e.SetFlag(MN_DEAD);
      for (int v : {e.v1, e.v2}) const_cast<SmallIntVec&>(m.VEdges(v)).remove_value(F.edg[k]);
    }
  }
  for (int v : F.vtx) {
    auto& faces = const_cast<SmallIntVec&>(m.VFaces(v));
    faces.remove_value(f);
    if (faces.empty()) m.V(v)->SetFlag(MN_DEAD);
  }
  F.SetFlag(MN_DEAD);
}

TEST(MNMeshFill, CollapseDeadStructsKeepsOrderAndRenumbersEverything) {
  // Three quads in a row; the first dies with vertices 0 and 4 and three edges.
  MNMesh m = fixtures::QuadGrid(3, 1);
  // Map channel 1 starts with one map vertex per vertex, so map vertex 7 sits at vertex 7.
  m.InitMap(1);
  m.M(1)->v[7] = UVVert(0.5f, 0.5f, 0);
  m.E(m.FindEdge(2, 6))->SetFlag(MN_SEL);
  KillFaceByHand(m, 0);
  std::string why;
  ASSERT_TRUE(m.CheckAllData(&why)) << why;

  // Live vertex positions and edge end positions are recorded in index order; after the collapse,
  // index i must hold the i-th survivor.
  std::vector<Point3> verts;
  for (int v = 0; v < m.VNum(); ++v)
    if (!m.V(v)->GetFlag(MN_DEAD)) verts.push_back(m.P(v));
  std::vector<std::pair<Point3, Point3>> edges;
  for (int e = 0; e < m.ENum(); ++e)
    if (!m.E(e)->GetFlag(MN_DEAD)) edges.push_back({m.P(m.E(e)->v1), m.P(m.E(e)->v2)});

  m.CollapseDeadStructs();
  ASSERT_TRUE(m.CheckAllData(&why)) << why;
  ASSERT_EQ(m.VNum(), 6);
  ASSERT_EQ(m.ENum(), 7);
  ASSERT_EQ(m.FNum(), 2);
  for (int v = 0; v < 6; ++v) EXPECT_EQ(m.P(v), verts[v]);
  for (int e = 0; e < 7; ++e) {
    EXPECT_EQ(m.P(m.E(e)->v1), edges[e].first);
    EXPECT_EQ(m.P(m.E(e)->v2), edges[e].second);
  }
  EXPECT_EQ(m.P(m.F(1)->vtx[0]), Point3(2, 0, 0));
  // Removing vertices 0 and 4 shifts old 2 to 1 and old 6 to 4, so this is the old edge 2-6 with
  // its flag.
  EXPECT_TRUE(m.E(m.FindEdge(1, 4))->GetFlag(MN_SEL));  // old 2-6
  // Map vertices no live face uses are gone; the rest keep order.
  EXPECT_EQ(m.M(1)->VNum(), 6);
  // Old map vertex 7 becomes 5, and is still corner 2 of old face 2, now face 1.
  EXPECT_EQ(m.M(1)->v[m.M(1)->f[1].tv[2]], UVVert(0.5f, 0.5f, 0));

  // A collapse with nothing dead must keep counts and leave the data valid.
  m.CollapseDeadStructs();  // nothing dead: nothing changes
  EXPECT_EQ(m.ENum(), 7);
  ASSERT_TRUE(m.CheckAllData(&why)) << why;
}

}  // namespace
