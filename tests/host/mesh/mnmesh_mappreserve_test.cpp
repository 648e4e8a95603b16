#include <gtest/gtest.h>

#include <vector>

#include "host/mesh/mnmesh_extrude.h"
#include "tests/fixtures/meshes.h"
#include "tests/host/mesh/mnmesh_test_util.h"

namespace {

using meshtest::Valid;

// 3x3 grid with channel ch planar-mapped: u = x / 2, v = y / 4, w = 0.
MNMesh MappedGrid(int ch) {
  MNMesh m = fixtures::QuadGrid(3, 3);
  m.InitMap(ch);
  for (UVVert& uv : m.M(ch)->v) uv = UVVert(uv.x / 2, uv.y / 4, 0);
  return m;
}

TEST(MapBitArray, TextureChannelsDefaultOnHiddenOff) {
  MapBitArray a;
  EXPECT_TRUE(a.Get(0) && a.Get(1) && a.Get(MAX_MESHMAPS - 1));
  EXPECT_FALSE(a.Get(-1) || a.Get(-2));
  EXPECT_FALSE(a.Get(MAX_MESHMAPS) || a.Get(-3));  // out of range
  a.Set(1, false);
  a.Set(-1, true);
  a.Set(500, true);  // ignored
  EXPECT_FALSE(a.Get(1));
  EXPECT_TRUE(a.Get(-1) && a.Get(2));
  MapBitArray off(false);
  EXPECT_FALSE(off.Get(0));
}

TEST(MNMapPreserveData, InPlaneMovesCarryTheTextureAlongNormalMovesDoNot) {
  MNMesh m = MappedGrid(1);
  const MNMesh before = m;
  MNMapPreserveData keep;
  keep.Initialize(m, MapBitArray());

  // Vertex 5 = (1, 1) slides in the plane; vertex 6 = (2, 1) is pushed off it.
  std::vector<Point3> offset(m.VNum());
  offset[5] = Point3(0.3f, -0.2f, 0.0f);
  offset[6] = Point3(0.0f, 0.0f, 1.0f);
  for (int v = 0; v < m.VNum(); ++v) m.P(v) += offset[v];
  keep.Apply(m, offset.data(), int(offset.size()));
  ASSERT_TRUE(Valid(m));

  // Map vertices are the vertices here (InitMap), so index v is vertex v's map vertex.
  for (int t = 0; t < m.M(1)->VNum(); ++t) {
    UVVert want = before.M(1)->v[t];
    if (t == 5) want += UVVert(0.15f, -0.05f, 0.0f);
    EXPECT_NEAR((m.M(1)->v[t] - want).Length(), 0.0f, 1e-6f) << t;
    if (t != 5) {
      EXPECT_EQ(m.M(1)->v[t], before.M(1)->v[t]) << t;  // exactly
    }
  }
  // The texture point under the moved vertex is what was there before the move.
  EXPECT_NEAR(m.M(1)->v[5].x, m.P(5).x / 2, 1e-6f);
  EXPECT_NEAR(m.M(1)->v[5].y, m.P(5).y / 4, 1e-6f);
}

TEST(MNMapPreserveData, ScalingTheWholeGridKeepsTheTextureInPlace) {
  MNMesh m = MappedGrid(0);
  MNMapPreserveData keep;
  keep.Initialize(m, MapBitArray());
  std::vector<Point3> offset(m.VNum());
  for (int v = 0; v < m.VNum(); ++v) offset[v] = Point3(m.P(v).x, -0.5f * m.P(v).y, 0.0f);
  for (int v = 0; v < m.VNum(); ++v) m.P(v) += offset[v];
  keep.Apply(m, offset.data(), int(offset.size()));
  for (int v = 0; v < m.VNum(); ++v) {
    EXPECT_NEAR(m.M(0)->v[v].x, m.P(v).x / 2, 1e-5f) << v;
    EXPECT_NEAR(m.M(0)->v[v].y, m.P(v).y / 4, 1e-5f) << v;
  }
}

TEST(MNMapPreserveData, ChannelsOutsideTheSetZeroOffsetsAndStaleDataChangeNothing) {
  MNMesh m = MappedGrid(1);
  m.InitMap(-1);
  m.InitMap(2);
  const MNMesh before = m;
  std::vector<Point3> offset(m.VNum(), Point3(0.25f, 0.0f, 0.0f));

  MapBitArray some;
  some.Set(1, false);
  MNMapPreserveData keep;
  keep.Initialize(m, some);
  keep.Apply(m, offset.data(), 3);  // only the first three vertices count as moved
  EXPECT_EQ(m.M(1)->v, before.M(1)->v);   // switched off
  EXPECT_EQ(m.M(-1)->v, before.M(-1)->v);  // hidden: off by default
  EXPECT_NE(m.M(2)->v[0], before.M(2)->v[0]);
  EXPECT_EQ(m.M(2)->v[3], before.M(2)->v[3]);

  MNMesh still = before;
  MNMapPreserveData all;
  all.Initialize(still, MapBitArray(true, true));
  std::vector<Point3> zero(still.VNum());
  all.Apply(still, zero.data(), int(zero.size()));
  for (int ch : {-1, 1, 2}) EXPECT_EQ(still.M(ch)->v, before.M(ch)->v) << ch;

  // Faces added since Initialize: the recorded rates no longer fit, so nothing moves.
  still.NewTri(0, 1, 5);
  all.Apply(still, offset.data(), int(offset.size()));
  EXPECT_EQ(still.M(1)->v[0], before.M(1)->v[0]);
  all.Apply(still, nullptr, 5);
}

}  // namespace
