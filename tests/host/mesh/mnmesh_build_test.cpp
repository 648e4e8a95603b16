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
