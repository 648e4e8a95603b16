/*
 * Checks the qmk set helpers: clamping and rounding, small vector helpers, turning bit sets into
 * index lists, mapping sets of vertices or edges to edges, faces or vertices, and setting flags
 * from sets. Fixture grids give known topology, and removed edges or killed faces check that dead
 * elements are skipped. Query results are sized to the mesh's element count. Input sets shorter
 * than the mesh read as padded with clear bits. Each test builds its own mesh, so flags never
 * carry over between tests.
 */
#include "frame/mesh_sets.h"

#include <gtest/gtest.h>

#include <limits>

#include "tests/fixtures/meshes.h"

namespace {

using namespace qmk;

// Makes a bit set of the given size with the listed bits on; each index must be below size.
BitArray Set(int size, std::initializer_list<int> bits) {
  BitArray b(size);
  for (int i : bits) b.Set(i);
  return b;
}

// Clamp sends NaN to the low bound 0. Halves round away from zero: 2.5 gives 3 and -0.5 gives -1.
TEST(MeshSetsNumeric, ClampAndRoundHalfAway) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct {
    float v, want;
  } clamps[] = {{5, 1}, {-2, 0}, {0.5f, 0.5f}, {0, 0}, {1, 1}, {nan, 0}};
  for (auto c : clamps) EXPECT_EQ(Clamp(c.v, 0, 1), c.want) << c.v;

  struct {
    float v, want;
  } rounds[] = {{2.5f, 3}, {-2.5f, -3}, {0, 0}, {0.49f, 0}, {-0.5f, -1}, {1.5f, 2}, {-1.4f, -1}};
  for (auto r : rounds) EXPECT_EQ(RoundHalfAway(r.v), r.want) << r.v;
}

// (1,2,3) to (4,6,3) differs by (3,4,0), so the distance is 5. NormalizeXY drops z before scaling:
// (3,4) / 5 = (0.6, 0.8), and a zero xy part stays zero. Bits 64 and 69 lie past the first 64.
TEST(MeshSetsNumeric, VectorsAndIndices) {
  EXPECT_EQ(PointDistance({1, 2, 3}, {4, 6, 3}), 5);
  EXPECT_EQ(FlattenXY({1, 2, 3}), Point3(1, 2, 0));
  EXPECT_EQ(NormalizeXY({3, 4, 9}), Point3(0.6f, 0.8f, 0));
  EXPECT_EQ(NormalizeXY({0, 0, 9}), Point3(0, 0, 0));
  EXPECT_EQ(BitArrayToIndices(Set(70, {0, 3, 64, 69})), (std::vector<int>{0, 3, 64, 69}));
  EXPECT_TRUE(BitArrayToIndices(BitArray(10)).empty());
}

// Queries on a 2 x 2 grid: vertex 4 is the centre, edges from FillInMesh.
TEST(MeshSetsQueries, EdgesOfVerticesSkipDeadEdges) {
  MNMesh m = fixtures::QuadGrid(2, 2);
  EXPECT_EQ(VertexEdges(m, 4).NumberSet(), 4);
  EXPECT_EQ(VertexEdges(m, 0).NumberSet(), 2);
  EXPECT_EQ(VertexEdges(m, 4).GetSize(), m.ENum());
  for (int e : BitArrayToIndices(VertexEdges(m, 4))) EXPECT_TRUE(m.E(e)->Uses(4));

  // Removing edge 4–1 merges two faces and kills that edge. Afterwards the centre reports three
  // edges, and VertexEdgeCount agrees with the set's count at every vertex.
  int e = m.FindEdge(4, 1);
  ASSERT_TRUE(m.RemoveEdge(e));
  ASSERT_TRUE(m.CheckAllData());
  BitArray after = VertexEdges(m, 4);
  EXPECT_EQ(after.NumberSet(), 3);
  EXPECT_FALSE(after[e]);
  for (int v = 0; v < m.VNum(); ++v) EXPECT_EQ(VertexEdgeCount(m, v), VertexEdges(m, v).NumberSet());
  // The dead edge stays out even though both of its ends are in the set.
  EXPECT_FALSE(VertexSetEdges(m, Set(9, {1, 4}))[e]);

  // A set shorter than the mesh reads as padded with clear bits.
  EXPECT_EQ(VertexSetEdges(m, Set(1, {0})).NumberSet(), 2);
  EXPECT_EQ(VertexSetEdges(m, BitArray()).NumberSet(), 0);
}

// Inner edge 1–4 borders faces 0 and 1, and border edge 0–1 borders only face 0. Together their
// ends are vertices 0, 1 and 4.
TEST(MeshSetsQueries, VerticesAndFacesOfEdges) {
  MNMesh m = fixtures::QuadGrid(2, 2);
  int inner = m.FindEdge(1, 4), border = m.FindEdge(0, 1);
  BitArray faces = EdgeSetFaces(m, Set(m.ENum(), {inner}));
  EXPECT_EQ(faces.GetSize(), m.FNum());
  EXPECT_EQ(BitArrayToIndices(faces), (std::vector<int>{0, 1}));
  EXPECT_EQ(BitArrayToIndices(EdgeSetFaces(m, Set(m.ENum(), {border}))), (std::vector<int>{0}));

  BitArray verts = EdgeSetVertices(m, Set(m.ENum(), {inner, border}));
  EXPECT_EQ(verts.GetSize(), m.VNum());
  EXPECT_EQ(BitArrayToIndices(verts), (std::vector<int>{0, 1, 4}));
  EXPECT_EQ(EdgeSetVertices(m, Set(1, {0})).NumberSet(), 2);

  // Dead elements are never reported.
  ASSERT_TRUE(m.RemoveEdge(inner));
  ASSERT_TRUE(m.CheckAllData());
  EXPECT_EQ(EdgeSetVertices(m, Set(m.ENum(), {inner})).NumberSet(), 0);
  EXPECT_EQ(BitArrayToIndices(EdgeSetFaces(m, Set(m.ENum(), {border}))), (std::vector<int>{0}));
}

// The closed box has no open edges, a single quad has 4, and the 2 x 2 grid has its 8 outer edges.
TEST(MeshSetsQueries, OpenEdges) {
  EXPECT_TRUE(OpenEdges(fixtures::UnitBoxPoly()).IsEmpty());
  MNMesh quad = fixtures::SingleQuad();
  EXPECT_EQ(OpenEdges(quad).NumberSet(), 4);
  MNMesh grid = fixtures::QuadGrid(2, 2);
  EXPECT_EQ(OpenEdges(grid).NumberSet(), 8);
}

// With false, each face's flag is replaced by its membership, so an empty set clears all. With
// true, members are only added: {1} and then {3} leaves faces 1 and 3 flagged.
TEST(MeshSetsFlags, FaceFlagsFromSets) {
  MNMesh m = fixtures::QuadGrid(2, 2);
  SetAllFaceFlags(m, MN_USER);
  SetFaceFlagsFromSet(m, BitArray(), MN_USER, false);
  for (int f = 0; f < 4; ++f) EXPECT_FALSE(m.F(f)->GetFlag(MN_USER));

  SetFaceFlagsFromSet(m, Set(4, {1}), MN_USER, false);
  SetFaceFlagsFromSet(m, Set(4, {3}), MN_USER, true);
  for (int f = 0; f < 4; ++f) EXPECT_EQ(m.F(f)->GetFlag(MN_USER), f == 1 || f == 3) << f;

  // MarkFaceSet: faces at or beyond the set's size keep their mark; dead faces are left alone.
  SetAllFaceFlags(m, MN_USER);
  m.KillFace(0);
  ASSERT_TRUE(m.CheckAllData());
  MarkFaceSet(m, Set(3, {2}));
  EXPECT_TRUE(m.F(0)->GetFlag(MN_USER));
  EXPECT_FALSE(m.F(1)->GetFlag(MN_USER));
  EXPECT_TRUE(m.F(2)->GetFlag(MN_USER));
  EXPECT_TRUE(m.F(3)->GetFlag(MN_USER));
}

// A two-bit set clears edge 0 and keeps edge 1. Edge 2 lies beyond the set and keeps its mark.
// ClearSelectionFlags removes MN_SEL from vertices, edges and faces but leaves MN_USER.
TEST(MeshSetsFlags, EdgeMarksVertexFlagsAndSelectionClearing) {
  MNMesh m = fixtures::QuadStrip();
  for (int e = 0; e < m.ENum(); ++e) m.E(e)->SetFlag(MN_USER | MN_SEL);
  MarkEdgeSet(m, Set(2, {1}));
  EXPECT_FALSE(m.E(0)->GetFlag(MN_USER));
  EXPECT_TRUE(m.E(1)->GetFlag(MN_USER));
  EXPECT_TRUE(m.E(2)->GetFlag(MN_USER));

  SetAllVertFlags(m, MN_SEL);
  m.F(1)->SetFlag(MN_SEL | MN_USER);
  ClearSelectionFlags(m);
  for (int v = 0; v < m.VNum(); ++v) EXPECT_EQ(m.V(v)->flags & MN_SEL, 0u);
  for (int e = 0; e < m.ENum(); ++e) EXPECT_EQ(m.E(e)->flags & MN_SEL, 0u);
  EXPECT_FALSE(m.F(1)->GetFlag(MN_SEL));
  EXPECT_TRUE(m.F(1)->GetFlag(MN_USER));
  EXPECT_TRUE(m.E(1)->GetFlag(MN_USER));
}

}  // namespace
