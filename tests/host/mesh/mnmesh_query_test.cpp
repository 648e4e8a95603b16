/*
 * Covers read-only queries and selection setters on MNMesh: unit and area-weighted face normals,
 * face centres, bounding boxes with dead vertices and a transform, and the Vertex/Face/EdgeSelect
 * round trip with flag clearing.
 */
#include <gtest/gtest.h>

#include "tests/fixtures/meshes.h"

namespace {

TEST(MNMeshQuery, BoxFaceNormalsCentresAndBounds) {
  MNMesh m = fixtures::UnitBoxPoly();
  const Point3 normal[6] = {-Point3::ZAxis, Point3::ZAxis, -Point3::YAxis,
                            Point3::XAxis,  Point3::YAxis, -Point3::XAxis};
  for (int f = 0; f < 6; ++f) {
    // With true the normal is unit length; without it, its length equals the face area, which is 1
    // for a unit side.
    EXPECT_EQ(m.GetFaceNormal(f, true), normal[f]) << f;
    EXPECT_FLOAT_EQ(m.GetFaceNormal(f).Length(), 1.0f);  // the area of a unit side
    Point3 c = m.GetFaceCenter(f);
    // % is the dot product; each face centre lies half a side from the box centre (0,0,0.5) along
    // that face's outward normal.
    EXPECT_FLOAT_EQ((c - Point3(0.0f, 0.0f, 0.5f)) % normal[f], 0.5f);
  }
  EXPECT_EQ(m.GetFaceNormal(99), Point3());

  // A dead vertex far away must not widen the box.
  int far = m.NewVert(Point3(50, 50, 50));
  m.V(far)->SetFlag(MN_DEAD);
  Box3 b = m.getBoundingBox();
  EXPECT_EQ(b.pmin, Point3(-0.5f, -0.5f, 0.0f));
  EXPECT_EQ(b.pmax, Point3(0.5f, 0.5f, 1.0f));
  Matrix3 tm = ScaleMatrix(Point3(2, 2, 2));
  EXPECT_EQ(m.getBoundingBox(&tm).pmax, Point3(1, 1, 2));
}

TEST(MNMeshQuery, NewellNormalOfANonConvexFace) {
  MNMesh m;
  const Point3 p[6] = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}};
  int v[6];
  for (int i = 0; i < 6; ++i) v[i] = m.NewVert(p[i]);
  m.CreateFace(6, v);
  // The L shape is 2x2 minus the 1x1 notch, so its area-weighted normal is (0,0,3), even though
  // the face is non-convex.
  EXPECT_EQ(m.GetFaceNormal(0), Point3(0, 0, 3));
}

TEST(MNMeshQuery, SelectionsSetExactlyTheGivenBitsAndSkipDead) {
  MNMesh m = fixtures::QuadGrid(2, 2);
  BitArray want(m.VNum());
  want.Set(1);
  want.Set(4);
  // VertexSelect replaces the whole selection, so vertex 0 set here must end unselected.
  m.V(0)->SetFlag(MN_SEL);
  m.VertexSelect(want);
  BitArray got;
  m.getVertexSel(got);
  EXPECT_EQ(got, want);
  m.V(4)->SetFlag(MN_DEAD);
  m.getVertexSel(got);
  EXPECT_EQ(got.NumberSet(), 1);

  BitArray faces(4);
  faces.Set(3);
  m.FaceSelect(faces);
  m.getFaceSel(got);
  EXPECT_EQ(got, faces);
  // ClearFFlags clears only the bits given, so MN_USER survives.
  m.F(2)->SetFlag(MN_USER);
  m.ClearFFlags(MN_SEL);
  m.getFaceSel(got);
  EXPECT_TRUE(got.IsEmpty());
  EXPECT_TRUE(m.F(2)->GetFlag(MN_USER));

  BitArray edges(m.ENum());
  edges.SetAll();
  m.EdgeSelect(edges);
  m.ClearEFlags(MN_SEL);
  m.getEdgeSel(got);
  EXPECT_TRUE(got.IsEmpty());
  // The edge selection array stays sized to ENum even when empty.
  EXPECT_EQ(got.GetSize(), m.ENum());
}

}  // namespace
