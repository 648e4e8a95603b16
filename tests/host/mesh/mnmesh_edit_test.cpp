/*
 * Table-driven tests of MNMesh topology edits: RemoveEdge, RemoveVertex, WeldVerts and
 * MNMeshUtilities::CollapseEdges. Each row builds a fresh mesh, checks that it is valid, applies
 * the edit, and compares the returned flag and meshtest::Live's vertex, edge and face counts; a
 * refused edit must leave the counts as they were. Further tests check what an edit keeps: face
 * and edge indices, flags, selection, smoothing, material, map values and positions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "tests/fixtures/meshes.h"
#include "tests/host/mesh/mnmesh_test_util.h"

namespace {

using meshtest::Counts;
using meshtest::Live;
using meshtest::Valid;

// Two separate unit quads, 0 1 2 3 at x 0..1 and 4 5 6 7 at x 1..2, not sharing anything.
//
//   3---2 7---6
//   | 0 | | 1 |
//   0---1 4---5
MNMesh TwoLooseQuads() {
  // Vertices 1 and 4, and 2 and 7, share positions but not indices, so the quads only touch in
  // space until they are welded.
  MNMesh m;
  const Point3 p[8] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                       {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}};
  for (const Point3& q : p) m.NewVert(q);
  m.NewQuad(0, 1, 2, 3);
  m.NewQuad(4, 5, 6, 7);
  m.FillInMesh();
  return m;
}

// Two triangles touching at vertex 0 only (a bow tie).
MNMesh BowTie() {
  MNMesh m;
  // The two triangles share vertex 0 but no edge, which is the case where removing vertex 0 must
  // be refused.
  const Point3 p[5] = {{0, 0, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}, {-1, -1, 0}};
  for (const Point3& q : p) m.NewVert(q);
  m.NewTri(0, 1, 2);
  m.NewTri(0, 3, 4);
  m.FillInMesh();
  return m;
}

struct EditRow {
  const char* name;
  std::function<MNMesh()> mesh;
  std::function<bool(MNMesh&)> edit;
  bool result;
  // Live vertex, edge and face counts after the edit, e.g. {6, 6, 1} for the strip once its middle
  // edge is gone.
  Counts live;
};

int Edge(const MNMesh& m, int a, int b) { return m.FindEdge(a, b); }

// Grid vertex numbers: QuadGrid(nx, ny) vertex (i, j) is j * (nx + 1) + i.
// clang-format off
const EditRow kRows[] = {
    {"remove the middle edge of a strip", fixtures::QuadStrip,
     [](MNMesh& m) { return m.RemoveEdge(Edge(m, 1, 4)); }, true, {6, 6, 1}},
    {"remove a border edge: refused", fixtures::QuadStrip,
     [](MNMesh& m) { return m.RemoveEdge(Edge(m, 0, 1)); }, false, {6, 7, 2}},
    {"remove an edge out of range: refused", fixtures::QuadStrip,
     [](MNMesh& m) { return m.RemoveEdge(99) || m.RemoveEdge(-1); }, false, {6, 7, 2}},
    {"remove a dead edge: refused", fixtures::QuadStrip,
     [](MNMesh& m) {
       // The second call finds the edge already dead and must fail, so the counts match a single
       // removal.
       int e = Edge(m, 1, 4);
       return m.RemoveEdge(e) && m.RemoveEdge(e);
     },
     false, {6, 6, 1}},
    {"remove all edges round a grid's centre: the last join cuts off a spur",
     [] { return fixtures::QuadGrid(2, 2); },
     [](MNMesh& m) {
       // Removing three edges would leave nine of the twelve, but eight are expected: the third
       // join also removes the leftover spur edge 4-7, while vertex 4 stays live.
       return m.RemoveEdge(Edge(m, 4, 1)) && m.RemoveEdge(Edge(m, 4, 3)) &&
              m.RemoveEdge(Edge(m, 4, 5));
     },
     true, {9, 8, 1}},
    {"remove a corner vertex of a quad", fixtures::SingleQuad,
     [](MNMesh& m) { return m.RemoveVertex(0); }, true, {3, 3, 1}},
    {"remove a straight vertex left by an edge removal", fixtures::QuadStrip,
     [](MNMesh& m) { return m.RemoveEdge(Edge(m, 1, 4)) && m.RemoveVertex(1); }, true,
     {5, 5, 1}},
    {"remove a corner of a lone triangle: the triangle dies",
     [] {
       // Removing any corner of a lone triangle leaves too few corners, so the face, all its edges
       // and all its vertices die.
       MNMesh m;
       m.NewVert({0, 0, 0});
       m.NewVert({1, 0, 0});
       m.NewVert({0, 1, 0});
       m.NewTri(0, 1, 2);
       m.FillInMesh();
       return m;
     },
     [](MNMesh& m) { return m.RemoveVertex(0); }, true, {0, 0, 0}},
    {"remove a vertex with no edges",
     [] {
       MNMesh m = fixtures::SingleQuad();
       // Vertex 4 has no edges or faces, so removing it only kills that vertex.
       m.NewVert({5, 5, 5});
       return m;
     },
     [](MNMesh& m) { return m.RemoveVertex(4); }, true, {4, 4, 1}},
    {"remove a grid's centre vertex: its four faces become one",
     [] { return fixtures::QuadGrid(2, 2); }, [](MNMesh& m) { return m.RemoveVertex(4); },
     true, {8, 8, 1}},
    {"remove a border vertex with three edges", [] { return fixtures::QuadGrid(2, 1); },
     [](MNMesh& m) { return m.RemoveVertex(1); }, true, {5, 5, 1}},
    {"remove the waist of a bow tie: refused", BowTie,
     [](MNMesh& m) { return m.RemoveVertex(0); }, false, {5, 6, 2}},
    {"weld the ends of a strip's middle edge", fixtures::QuadStrip,
     [](MNMesh& m) { return m.WeldVerts(1, 4); }, true, {5, 6, 2}},
    {"weld across a quad's diagonal: the quad dies", fixtures::SingleQuad,
     [](MNMesh& m) { return m.WeldVerts(0, 3); }, true, {1, 0, 0}},
    {"weld a vertex to itself: refused", fixtures::SingleQuad,
     [](MNMesh& m) { return m.WeldVerts(1, 1); }, false, {4, 4, 1}},
    {"weld to a dead vertex: refused", fixtures::QuadStrip,
     [](MNMesh& m) { return m.WeldVerts(1, 4) && m.WeldVerts(0, 4); }, false, {5, 6, 2}},
    {"close a seam between two loose quads", TwoLooseQuads,
     [](MNMesh& m) { return m.WeldVerts(1, 4) && m.WeldVerts(2, 7); }, true, {6, 7, 2}},
};
// clang-format on

TEST(MNMeshEdit, Table) {
  for (const EditRow& r : kRows) {
    SCOPED_TRACE(r.name);
    MNMesh m = r.mesh();
    // The mesh is validated before the edit, so a later failure points at the edit itself.
    ASSERT_TRUE(Valid(m));
    EXPECT_EQ(r.edit(m), r.result);
    EXPECT_TRUE(Valid(m));
    EXPECT_EQ(Live(m), r.live);
  }
}

TEST(MNMeshEdit, RemoveEdgeKeepsTheFirstFaceAndOtherSelections) {
  MNMesh m = fixtures::QuadStrip();
  MNFace& f0 = *m.F(0);
  f0.SetFlag(MN_USER);
  f0.smGroup = 4;
  f0.material = 3;
  int border = Edge(m, 0, 1), mid = Edge(m, 1, 4);
  m.E(border)->SetFlag(MN_SEL);
  // The shared edge goes and face 1 is merged into face 0. Face 0 keeps its index, flags,
  // smoothing and material and grows to six corners; face 1 is only marked dead.
  ASSERT_TRUE(m.RemoveEdge(mid));
  ASSERT_TRUE(Valid(m));
  EXPECT_TRUE(m.F(1)->GetFlag(MN_DEAD));
  EXPECT_TRUE(m.E(mid)->GetFlag(MN_DEAD));
  const MNFace& f = *m.F(0);
  EXPECT_EQ(f.deg, 6);
  EXPECT_TRUE(f.GetFlag(MN_USER));
  EXPECT_EQ(f.smGroup, 4u);
  EXPECT_EQ(f.material, 3);
  EXPECT_TRUE(m.E(border)->GetFlag(MN_SEL));
  // Vertices 1 and 4 each lose the middle edge and keep their two border edges.
  EXPECT_EQ(m.VEdges(1).size(), 2);
  EXPECT_EQ(m.VEdges(4).size(), 2);
}

// Removing edges round a hole joins the ring of faces, but never into a face that would pass
// a vertex twice (round the hole, or touching itself at a corner of the hole): those joins
// are refused and change nothing, so the ring ends as two faces.
TEST(MNMeshEdit, RemoveEdgeRefusesJoinsThatWouldPassAVertexTwice) {
  // With its centre face killed, the 3 by 3 grid is a ring of eight quads round a hole.
  MNMesh m = fixtures::QuadGrid(3, 3);
  m.KillFace(4);
  ASSERT_TRUE(Valid(m));
  // Passes repeat until one removes nothing; dead and border edges (no f2) are skipped.
  for (bool progress = true; progress;) {
    progress = false;
    for (int e = 0; e < m.ENum(); ++e) {
      const MNEdge& E = *m.E(e);
      if (E.GetFlag(MN_DEAD) || E.f2 < 0) continue;
      Counts before = Live(m);
      if (m.RemoveEdge(e)) {
        progress = true;
      } else {
        EXPECT_EQ(Live(m), before);
      }
      ASSERT_TRUE(Valid(m));
    }
  }
  EXPECT_EQ(Live(m).f, 2);
  // The two faces still cover the ring: 9 unit cells minus the hole gives 8.
  EXPECT_NEAR(meshtest::Area(m), 8, 1e-5);
}

TEST(MNMeshEdit, RemoveVertexKeepsTheLowerEdgeAndCarriesMaps) {
  MNMesh m = fixtures::SingleQuad();
  m.InitMap(1);
  int e01 = Edge(m, 0, 1), e20 = Edge(m, 2, 0);
  ASSERT_TRUE(m.RemoveVertex(0));
  ASSERT_TRUE(Valid(m));
  // Of the two edges at vertex 0, the one with the lower index survives and is rewired to join 1
  // and 2.
  int keep = std::min(e01, e20);
  EXPECT_FALSE(m.E(keep)->GetFlag(MN_DEAD));
  EXPECT_TRUE(m.E(keep)->Uses(1) && m.E(keep)->Uses(2));
  const MNFace& f = *m.F(0);
  // InitMap made each map value equal its vertex position, so each corner must still match after
  // the face loses a corner.
  for (int k = 0; k < f.deg; ++k)
    EXPECT_EQ(m.M(1)->v[m.M(1)->f[0].tv[k]], m.P(f.vtx[k])) << "corner " << k;
}

TEST(MNMeshEdit, WeldMovesToTheMidpointAndMergesDoubledEdgesKeepingTheirFlags) {
  MNMesh m = TwoLooseQuads();
  int left = Edge(m, 1, 2), right = Edge(m, 4, 7);
  m.E(right)->SetFlag(MN_SEL);
  // Moving vertex 4 to x = 1.2 makes the weld's midpoint visible: (1.0 + 1.2) / 2 = 1.1.
  m.P(4) = Point3(1.2f, 0, 0);
  ASSERT_TRUE(m.WeldVerts(1, 4));
  EXPECT_EQ(m.P(1), Point3(1.1f, 0, 0));
  ASSERT_TRUE(m.WeldVerts(2, 7));
  ASSERT_TRUE(Valid(m));
  int seam = Edge(m, 1, 2);
  ASSERT_GE(seam, 0);
  // The doubled edges 1-2 and 4-7 merge into the lower index, which takes the selection from 4-7
  // and now has a face on each side.
  EXPECT_EQ(seam, std::min(left, right));
  EXPECT_TRUE(m.E(seam)->GetFlag(MN_SEL));
  EXPECT_GE(m.E(seam)->f2, 0);
  EXPECT_EQ(meshtest::Pieces(m), 1);
}

struct CollapseRow {
  const char* name;
  std::function<MNMesh()> mesh;
  std::vector<std::pair<int, int>> flagged;  // edges by their end vertices
  Counts live;
  // Euler characteristic expected afterwards, e.g. 8 - 12 + 6 = 2 for the box, or 6 - 8 + 3 = 1
  // for the collapsed grid.
  int euler;
};

// A 3 x 1 grid whose middle column is squeezed to 0.0005 wide.
//
//   4---5-6---7
//   | 0 |1| 2 |
//   0---1-2---3
MNMesh SqueezedGrid() {
  MNMesh m = fixtures::QuadGrid(3, 1);
  // Vertices 2 and 6 move to x 1.0005, next to vertices 1 and 5 at x 1, so face 1 becomes 0.0005
  // wide.
  m.P(2).x = m.P(6).x = 1.0005f;
  return m;
}

MNMesh Grid3x1() { return fixtures::QuadGrid(3, 1); }

const CollapseRow kCollapse[] = {
    {"a sliver face between two quads", SqueezedGrid, {{1, 2}, {5, 6}}, {6, 7, 2}, 1},
    {"a chain of two edges to one vertex", Grid3x1, {{0, 1}, {1, 2}}, {6, 8, 3}, 1},
    {"every edge of a quad", fixtures::SingleQuad, {{0, 1}, {1, 3}, {3, 2}, {2, 0}}, {1, 0, 0}, 1},
    {"one edge of a closed box", fixtures::UnitBoxPoly, {{0, 1}}, {7, 11, 6}, 2},
    {"nothing flagged", fixtures::UnitBoxPoly, {}, {8, 12, 6}, 2},
};

TEST(MNMeshCollapse, Table) {
  for (const CollapseRow& r : kCollapse) {
    SCOPED_TRACE(r.name);
    MNMesh m = r.mesh();
    for (int v = 0; v < m.VNum(); ++v) m.V(v)->SetFlag(MN_USER);
    std::vector<Point3> before;
    for (int v = 0; v < m.VNum(); ++v) before.push_back(m.P(v));
    // Starting past the last index lets a row with nothing flagged skip the check on the kept
    // endpoint.
    int lowest = m.VNum();
    for (auto [a, b] : r.flagged) {
      m.E(m.FindEdge(a, b))->SetFlag(MN_TARG);
      lowest = std::min({lowest, a, b});
    }
    // Survivors must not move, and the lowest-numbered flagged endpoint must be the one that
    // survives.
    ASSERT_TRUE(MNMeshUtilities(&m).CollapseEdges(MN_TARG));
    ASSERT_TRUE(Valid(m));
    EXPECT_EQ(Live(m), r.live);
    EXPECT_EQ(meshtest::Euler(m), r.euler);
    // Survivors stay where they were and keep their flags.
    for (int v = 0; v < m.VNum(); ++v) {
      if (m.V(v)->GetFlag(MN_DEAD)) continue;
      EXPECT_EQ(m.P(v), before[v]) << "vertex " << v;
      EXPECT_TRUE(m.V(v)->GetFlag(MN_USER)) << "vertex " << v;
    }
    if (lowest < m.VNum()) {
      EXPECT_FALSE(m.V(lowest)->GetFlag(MN_DEAD));
    }
  }
}

TEST(MNMeshCollapse, SliverDiesAndNeighboursKeepTheirIndices) {
  MNMesh m = SqueezedGrid();
  m.E(m.FindEdge(1, 2))->SetFlag(MN_USER);
  m.E(m.FindEdge(5, 6))->SetFlag(MN_USER);
  // Collapsing both short edges kills face 1 and vertices 2 and 6, leaving faces 0 and 2 on the
  // single edge 1-5.
  ASSERT_TRUE(MNMeshUtilities(&m).CollapseEdges(MN_USER));
  ASSERT_TRUE(Valid(m));
  EXPECT_TRUE(m.F(1)->GetFlag(MN_DEAD));
  EXPECT_EQ(m.F(0)->deg, 4);
  EXPECT_EQ(m.F(2)->deg, 4);
  // Faces 0 and 2 now share the one edge 1-5.
  int shared = m.FindEdge(1, 5);
  ASSERT_GE(shared, 0);
  EXPECT_TRUE((m.E(shared)->f1 == 0 && m.E(shared)->f2 == 2) ||
              (m.E(shared)->f1 == 2 && m.E(shared)->f2 == 0));
  EXPECT_TRUE(m.V(2)->GetFlag(MN_DEAD));
  EXPECT_TRUE(m.V(6)->GetFlag(MN_DEAD));
}

TEST(MNMeshCollapse, IgnoresDeadFlaggedEdges) {
  MNMesh m = fixtures::QuadStrip();
  int mid = m.FindEdge(1, 4);
  ASSERT_TRUE(m.RemoveEdge(mid));
  // The removed middle edge is already dead, so flagging it must leave the counts at {6, 6, 1}.
  m.E(mid)->SetFlag(MN_USER);
  ASSERT_TRUE(MNMeshUtilities(&m).CollapseEdges(MN_USER));
  ASSERT_TRUE(Valid(m));
  EXPECT_EQ(Live(m), (Counts{6, 6, 1}));
}

}  // namespace
