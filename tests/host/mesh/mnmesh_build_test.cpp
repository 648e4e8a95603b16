/*
 * Builds polygon MNMesh objects face by face and checks each result with CheckAllData. It covers
 * which corner lists CreateFace refuses or repairs, the refusal of non-finite vertices, and map
 * faces for faces added to live channels. It also covers switching map channels on and off,
 * appending meshes with +=, and clearing and transforming. Faces can be added before FillInMesh
 * builds the edge data; FilledIn reports whether that has happened.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/fixtures/meshes.h"

namespace {

TEST(MNMeshBuild, CreateFaceRefusesBadCornersAndMergesRepeatedNeighbours) {
  struct Case {
    const char* name;
    std::vector<int> corners;
    int expectDeg;  // 0: refused
  } cases[] = {
      {"quad", {0, 1, 2, 3}, 4},
      {"two corners", {0, 1}, 0},
      {"out of range", {0, 1, 9}, 0},
      {"negative", {0, -1, 2}, 0},
      {"dead vertex", {0, 1, 4}, 0},
      {"two distinct", {0, 1, 1, 0}, 0},
      {"neighbour repeats merged", {0, 1, 1, 2, 2, 0}, 3},
      {"wrapping repeat merged", {0, 1, 2, 3, 0}, 4},
      {"pinched", {0, 1, 2, 0, 3, 2}, 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    MNMesh m;
    // The vertices lie at (i, i * i, 0), so no three of the first four are in line.
    for (int i = 0; i < 5; ++i) m.NewVert(Point3(i, i * i, 0));
    m.V(4)->SetFlag(MN_DEAD);
    int f = m.CreateFace(int(c.corners.size()), c.corners.data());
    if (c.expectDeg == 0) {
      EXPECT_EQ(f, -1);
      EXPECT_EQ(m.FNum(), 0);
    } else {
      ASSERT_EQ(f, 0);
      EXPECT_EQ(m.F(f)->deg, c.expectDeg);
    }
    // FillInMesh runs after refused faces too, so the check covers a mesh with no faces.
    m.FillInMesh();
    std::string why;
    EXPECT_TRUE(m.CheckAllData(&why)) << why;
  }
  MNMesh m;
  EXPECT_EQ(m.CreateFace(3, nullptr), -1);
}

TEST(MNMeshBuild, NonFiniteVerticesAreRefused) {
  MNMesh m;
  EXPECT_EQ(m.NewVert(Point3(0, 0, 0)), 0);
  EXPECT_EQ(m.NewVert(Point3(NAN, 0.0f, 0.0f)), -1);
  EXPECT_EQ(m.NewVert(Point3(0.0f, INFINITY, 0.0f)), -1);
  EXPECT_EQ(m.VNum(), 1);
}

TEST(MNMeshBuild, NewFacesOnLiveMapChannelsGetMapFaces) {
  MNMesh m = fixtures::SingleQuad();
  m.InitMap(1);
  m.M(1)->v[2] = UVVert(7, 7, 0);
  int a = m.NewVert(Point3(2, 0, 0));
  // The new face gets a map face on live channel 1. Its new corner gets a map vertex at that
  // vertex's position, (2, 0, 0); channel 0 is not live and gets no faces.
  int f = m.NewTri(1, a, 2);
  ASSERT_GE(f, 0);
  m.FillInMesh();
  std::string why;
  ASSERT_TRUE(m.CheckAllData(&why)) << why;
  const MNMapFace& mf = m.M(1)->f[f];
  EXPECT_EQ(m.M(1)->v[mf.tv[1]], Point3(2, 0, 0));
  EXPECT_EQ(m.M(1)->v[2], UVVert(7, 7, 0));  // existing map data untouched
  EXPECT_FALSE(m.MapLive(0));
  EXPECT_EQ(m.M(0)->FNum(), 0);
}

}  // namespace

namespace {

void ExpectValid(const MNMesh& m) {
  std::string why;
  EXPECT_TRUE(m.CheckAllData(&why)) << why;
}

TEST(MNMeshBuild, MapChannelsSwitchOnWithValidContentAndOff) {
  MNMesh m = fixtures::QuadStrip();
  EXPECT_EQ(m.MNum(), 2);
  for (int ch = -2; ch < 2; ++ch) EXPECT_FALSE(m.MapLive(ch));
  m.InitMap(4);  // beyond the count: grows it
  EXPECT_EQ(m.MNum(), 5);
  EXPECT_TRUE(m.MapLive(4));
  EXPECT_FALSE(m.MapLive(3));
  // A channel switched on copies the vertex positions and each face's vertex indices.
  EXPECT_EQ(m.M(4)->v[5], m.P(5));
  EXPECT_EQ(m.M(4)->f[1].tv, m.F(1)->vtx);
  ExpectValid(m);
  m.ClearMap(4);
  EXPECT_FALSE(m.MapLive(4));
  EXPECT_EQ(m.M(4)->VNum(), 0);
  m.InitMap(-2);
  EXPECT_TRUE(m.MapLive(-2));
  m.InitMap(100);  // out of range: ignored
  // Channel 100 and the hidden channel -3 are outside the range, so both calls do nothing.
  m.ClearMap(-3);
  EXPECT_FALSE(m.MapLive(100));
  // Shrinking the count to 1 does not touch the hidden channel -2.
  m.SetMapNum(1);
  EXPECT_EQ(m.MNum(), 1);
  EXPECT_TRUE(m.MapLive(-2));
  ExpectValid(m);
}

TEST(MNMeshBuild, AppendOffsetsEverythingAndUnitesMapChannels) {
  MNMesh a = fixtures::UnitBoxPoly();
  a.InitMap(1);
  a.F(2)->SetFlag(MN_DEAD | MN_USER);  // flags travel, dead stays dead
  MNMesh b = fixtures::QuadStrip();
  b.InitMap(0);
  b.InitMap(1);
  b.M(1)->v[0] = UVVert(9, 9, 9);
  b.E(3)->SetFlag(MN_SEL);

  MNMesh sum = a;
  sum.F(2)->ClearFlag(MN_DEAD);
  sum.F(2)->SetFlag(MN_USER);
  sum += b;
  ExpectValid(sum);
  // Counts add up, and b's indices move past a's: b's first face starts at vertex 8, its first
  // edge (12) borders face 6, and vertex 8's first edge is 12.
  EXPECT_EQ(sum.VNum(), 8 + 6);
  EXPECT_EQ(sum.ENum(), 12 + 7);
  EXPECT_EQ(sum.FNum(), 6 + 2);
  EXPECT_TRUE(sum.FilledIn());
  EXPECT_TRUE(sum.F(2)->GetFlag(MN_USER));
  EXPECT_TRUE(sum.E(12 + 3)->GetFlag(MN_SEL));
  EXPECT_EQ(sum.F(6)->vtx[0], 8);
  EXPECT_EQ(sum.E(12)->f1, 6);
  EXPECT_EQ(sum.VEdges(8)[0], 12);
  // Channel 1 in both: b's map vertices follow a's. Channel 0 only in b: a's faces point
  // at one zero map vertex.
  EXPECT_EQ(sum.M(1)->VNum(), 8 + 6);
  EXPECT_EQ(sum.M(1)->v[sum.M(1)->f[6].tv[0]], UVVert(9, 9, 9));
  ASSERT_TRUE(sum.MapLive(0));
  // a has no channel 0, so all of a's faces point at one zero map vertex, followed by b's six.
  EXPECT_EQ(sum.M(0)->VNum(), 1 + 6);
  EXPECT_EQ(sum.M(0)->v[sum.M(0)->f[3].tv[2]], UVVert());
  EXPECT_EQ(sum.M(0)->f[3].deg, 4);

  MNMesh self = b;
  // Appending a mesh to itself doubles it, from 2 faces to 4.
  self += self;
  ExpectValid(self);
  EXPECT_EQ(self.FNum(), 4);

  MNMesh open = b;
  MNMesh loose;
  loose.NewVert(Point3(0, 0, 0));
  loose.NewVert(Point3(1, 0, 0));
  loose.NewVert(Point3(0, 1, 0));
  loose.NewTri(0, 1, 2);  // not filled in yet
  open += loose;
  // Appending a mesh whose edges were not built leaves the sum not filled in until FillInMesh
  // builds 7 + 3 edges.
  EXPECT_FALSE(open.FilledIn());
  open.FillInMesh();
  ExpectValid(open);
  EXPECT_EQ(open.ENum(), 7 + 3);
}

TEST(MNMeshBuild, ClearEmptiesAndTransformMovesEveryVertex) {
  MNMesh m = fixtures::GableRoof();
  m.InitMap(3);
  m.V(1)->SetFlag(MN_DEAD);
  m.Transform(TransMatrix(Point3(0, 0, 5)));
  EXPECT_EQ(m.P(1), Point3(4, 0, 5));        // dead ones too
  EXPECT_EQ(m.M(3)->v[1], Point3(4, 0, 0));  // maps untouched
  m.Clear();
  EXPECT_EQ(m.VNum() + m.ENum() + m.FNum(), 0);
  // Clear keeps the two counted channels but switches them off and empties everything else.
  EXPECT_EQ(m.MNum(), 2);
  EXPECT_FALSE(m.MapLive(3) || m.MapLive(0) || m.FilledIn());
  ExpectValid(m);
  m = fixtures::GableRoof();
  m.ClearAndFree();
  EXPECT_EQ(m.VNum(), 0);
  ExpectValid(m);
}

}  // namespace
