#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>

#include "tests/fixtures/meshes.h"
#include "tests/host/mesh/mnmesh_test_util.h"

namespace {

using meshtest::Valid;

// Two unit quads hinged on edge 1-2; the second is folded back onto the first.
//
//   0---1---...      face 0: 0 1 2 3 in z = 0 facing +z
//   |   |            face 1: 1 4 5 2 with 4, 5 on top of 0, 3 (facing -z)
//   3---2
MNMesh FoldedQuads() {
  MNMesh m;
  const Point3 p[6] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {0, 1, 0}};
  for (const Point3& q : p) m.NewVert(q);
  m.NewQuad(0, 1, 2, 3);
  m.NewQuad(1, 4, 5, 2);
  m.FillInMesh();
  return m;
}

TEST(MNMeshEdgeAngle, TableOfEdges) {
  struct Case {
    const char* name;
    std::function<MNMesh()> mesh;
    int a, b;  // the edge's ends
    float angle;
  } cases[] = {
      {"flat", fixtures::QuadStrip, 1, 4, 0.0f},
      {"ridge", fixtures::GableRoof, 2, 3, HALFPI},
      {"box edge", fixtures::UnitBoxPoly, 4, 5, HALFPI},
      {"folded back", FoldedQuads, 1, 2, PI},
      {"border", fixtures::QuadStrip, 0, 1, 0.0f},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    MNMesh m = c.mesh();
    int e = m.FindEdge(c.a, c.b);
    ASSERT_GE(e, 0);
    EXPECT_NEAR(m.EdgeAngle(e), c.angle, 1e-6f);
  }
  MNMesh m = fixtures::QuadStrip();
  EXPECT_EQ(m.EdgeAngle(-1), 0.0f);
  EXPECT_EQ(m.EdgeAngle(m.ENum()), 0.0f);
  // A slight bend is still measured, not lost to rounding: 0.05 degrees.
  m.P(2).z = m.P(5).z = std::tan(DegToRad(0.05f));
  EXPECT_NEAR(RadToDeg(m.EdgeAngle(m.FindEdge(1, 4))), 0.05f, 1e-4f);
}

TEST(MNMeshElementFromFace, PiecesJoinThroughSharedVerticesOnly) {
  MNMesh boxes = fixtures::UnitBoxPoly();
  MNMesh other = fixtures::UnitBoxPoly();
  other.Transform(TransMatrix(Point3(3, 0, 0)));
  boxes += other;
  // Two triangles of a third piece touching at one vertex only.
  int a = boxes.NewVert({10, 0, 0}), b = boxes.NewVert({11, 0, 0}), c = boxes.NewVert({11, 1, 0});
  int d = boxes.NewVert({9, 0, 0}), e = boxes.NewVert({9, -1, 0});
  boxes.NewTri(a, b, c);
  boxes.NewTri(a, d, e);
  MNMesh unfilled = boxes;
  boxes.FillInMesh();
  for (const MNMesh* m : {&boxes, &unfilled}) {
    BitArray set;
    m->ElementFromFace(7, set);
    EXPECT_EQ(set.NumberSet(), 6);
    for (int f = 6; f < 12; ++f) EXPECT_TRUE(set[f]);
    m->ElementFromFace(0, set);  // adds to what the set holds
    EXPECT_EQ(set.NumberSet(), 12);
    BitArray tris;
    m->ElementFromFace(13, tris);
    EXPECT_EQ(tris.NumberSet(), 2);
    EXPECT_TRUE(tris[12] && tris[13]);
    m->ElementFromFace(99, tris);  // out of range: nothing
    EXPECT_EQ(tris.NumberSet(), 2);
  }
}

// Every face ends in exactly one smoothing group.
void ExpectOneBitPerFace(const MNMesh& m) {
  for (int f = 0; f < m.FNum(); ++f) EXPECT_EQ(std::popcount(m.F(f)->smGroup), 1) << f;
}

TEST(MNMeshAutoSmooth, RegionsAcrossFlatEdgesDistinctBitsAcrossSharpOnes) {
  MNMesh box = fixtures::UnitBoxPoly();
  box.AutoSmooth(DegToRad(45), false);
  ASSERT_TRUE(Valid(box));
  ExpectOneBitPerFace(box);
  for (int e = 0; e < box.ENum(); ++e)
    EXPECT_EQ(box.F(box.E(e)->f1)->smGroup & box.F(box.E(e)->f2)->smGroup, 0u) << e;

  // A gentle roof is one region at 100 degrees, two at 45.
  MNMesh roof = fixtures::GableRoof();
  roof.AutoSmooth(DegToRad(100), false);
  EXPECT_EQ(roof.F(0)->smGroup, 1u);
  EXPECT_EQ(roof.F(1)->smGroup, 1u);
  roof.AutoSmooth(DegToRad(45), false);
  EXPECT_EQ(roof.F(0)->smGroup, 1u);
  EXPECT_EQ(roof.F(1)->smGroup, 2u);

  MNMesh grid = fixtures::QuadGrid(3, 3);
  grid.AutoSmooth(DegToRad(1), false);
  for (int f = 0; f < 9; ++f) EXPECT_EQ(grid.F(f)->smGroup, 1u);
}

TEST(MNMeshAutoSmooth, OnlySelectedFacesChangeAndTheyAvoidTheirNeighboursBits) {
  MNMesh box = fixtures::UnitBoxPoly();  // side s has group 1 << s
  box.F(1)->SetFlag(MN_SEL);
  box.AutoSmooth(DegToRad(45));
  EXPECT_EQ(box.F(1)->smGroup, 1u);  // bit 0 is the bottom's, which never touches the top
  for (int f : {0, 2, 3, 4, 5}) EXPECT_EQ(box.F(f)->smGroup, 1u << f);

  // Face 0 shares only vertex 4 with face 3: its bit is avoided only with preventIndirect.
  MNMesh grid = fixtures::QuadGrid(2, 2);
  grid.F(0)->smGroup = 1;
  grid.F(1)->smGroup = 4;
  grid.F(2)->smGroup = 8;
  grid.F(3)->SetFlag(MN_SEL);
  grid.AutoSmooth(DegToRad(45));
  EXPECT_EQ(grid.F(3)->smGroup, 1u);
  grid.AutoSmooth(DegToRad(45), true, true);
  EXPECT_EQ(grid.F(3)->smGroup, 2u);
}

TEST(MNMeshResmooth, ClearsOrJoinsTheTargetedBits) {
  MNMesh box = fixtures::UnitBoxPoly();
  box.F(2)->SetFlag(MN_TARG);
  box.Resmooth(false, true, ~DWORD(0));
  EXPECT_EQ(box.F(2)->smGroup, 0u);
  EXPECT_EQ(box.F(3)->smGroup, 8u);
  box.Resmooth(false, false, 0xF);
  for (int f = 0; f < 6; ++f) EXPECT_EQ(box.F(f)->smGroup, f < 4 ? 0u : 1u << f);
  box.Resmooth(true, false, 0xF0);
  for (int f = 0; f < 6; ++f) EXPECT_EQ(box.F(f)->smGroup & 0xF0, 0x10u) << f;
}

}  // namespace
