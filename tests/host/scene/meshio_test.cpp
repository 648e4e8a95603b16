// Meshes and shapes through the scene-file streams.
#include <gtest/gtest.h>

#include "host/scene/meshio.h"
#include "tests/fixtures/meshes.h"

namespace {

// Saves the value inside chunk 1 and reads it back from the same bytes. It succeeds only if the
// chunk opens, the loader returns IO_OK and the chunk closes cleanly. CloseChunk is called even
// when loading failed.
template <class T, class SaveFn, class LoadFn>
bool RoundTrip(const T& in, T& out, SaveFn save, LoadFn load) {
  MemSave s;
  s.BeginChunk(1);
  save(&s, in);
  s.EndChunk();
  MemLoad l(s.Bytes().data(), s.Bytes().size());
  if (l.OpenChunk() != IO_OK) return false;
  bool ok = load(&l, out) == IO_OK;
  return l.CloseChunk() == IO_OK && ok;
}

TEST(MeshIO, PolygonMeshesKeepFacesFlagsEdgesAndMaps) {
  MNMesh m = fixtures::UnitBoxPoly();
  // Only map channel 1 is set up. Loading must therefore report channel 1 live and channel 0 not
  // live.
  m.InitMap(1);
  m.M(1)->v[3] = UVVert(0.25f, 0.75f, 0);
  m.F(2)->SetFlag(MN_SEL | MN_USER);
  m.V(5)->SetFlag(MN_USER);
  // Flags are placed on a face, a vertex and an edge found by its two end vertices, so the test
  // checks that all three kinds are kept.
  m.E(m.FindEdge(0, 1))->SetFlag(MN_SEL);
  m.F(4)->smGroup = 0x30;
  m.F(4)->material = 7;
  MNMesh back;
  ASSERT_TRUE(RoundTrip(m, back, SaveMNMesh, LoadMNMesh));
  ASSERT_EQ(back.VNum(), m.VNum());
  ASSERT_EQ(back.FNum(), m.FNum());
  EXPECT_EQ(back.ENum(), m.ENum());
  for (int i = 0; i < m.VNum(); ++i) {
    EXPECT_EQ(back.P(i), m.P(i));
    EXPECT_EQ(back.V(i)->flags, m.V(i)->flags);
  }
  for (int f = 0; f < m.FNum(); ++f) {
    EXPECT_TRUE(back.F(f)->vtx == m.F(f)->vtx);
    EXPECT_EQ(back.F(f)->flags, m.F(f)->flags);
    EXPECT_EQ(back.F(f)->smGroup, m.F(f)->smGroup);
    EXPECT_EQ(back.F(f)->material, m.F(f)->material);
  }
  EXPECT_TRUE(back.E(back.FindEdge(0, 1))->GetFlag(MN_SEL));
  ASSERT_TRUE(back.MapLive(1));
  EXPECT_EQ(back.M(1)->v[3], UVVert(0.25f, 0.75f, 0));
  EXPECT_FALSE(back.MapLive(0));
  std::string why;
  // CheckAllData reports in why what is inconsistent in the loaded mesh.
  EXPECT_TRUE(back.CheckAllData(&why)) << why;
}

TEST(MeshIO, TriangleMeshesKeepEverything) {
  Mesh m = fixtures::UnitBoxMesh();
  m.setMapSupport(1);
  m.mapVerts(1)[0] = UVVert(0.5f, 0.5f, 0);
  m.vertSel.Set(3);
  m.edgeSel.Set(5);
  Mesh back;
  ASSERT_TRUE(RoundTrip(m, back, SaveMesh, LoadMesh));
  ASSERT_EQ(back.numFaces, m.numFaces);
  for (int f = 0; f < m.numFaces; ++f) EXPECT_TRUE(back.faces[f] == m.faces[f]);
  EXPECT_TRUE(back.mapSupport(1));
  EXPECT_EQ(back.mapVerts(1)[0], UVVert(0.5f, 0.5f, 0));
  EXPECT_TRUE(back.vertSel[3]);
  EXPECT_TRUE(back.edgeSel[5]);
}

TEST(MeshIO, BadIndicesAreRefused) {
  Mesh m = fixtures::UnitBoxMesh();
  // Vertex index 99 is beyond the box's vertices. The loader must refuse the mesh, so the round
  // trip fails.
  m.faces[3].v[1] = 99;  // a corner beyond the vertices
  Mesh back;
  EXPECT_FALSE(RoundTrip(m, back, SaveMesh, LoadMesh));
  // A truncated stream is refused too.
  MemSave s;
  // Saves straight to the stream without a chunk and drops the last 3 bytes. LoadMNMesh must then
  // report IO_ERROR.
  SaveMNMesh(&s, fixtures::QuadGrid(2, 2));
  MNMesh p;
  MemLoad l(s.Bytes().data(), s.Bytes().size() - 3);
  EXPECT_EQ(LoadMNMesh(&l, p), IO_ERROR);
}

TEST(MeshIO, ShapesKeepKnotsAndClosure) {
  BezierShape sh;
  Spline3D* s = sh.NewSpline();
  // The two knots differ in knot type, line type and handles, and the spline is closed with 3
  // steps. The == comparison then covers each of these.
  s->AddKnot(SplineKnot(KTYPE_BEZIER, LTYPE_LINE, Point3(0, 0, 0), Point3(-1, 0, 0), Point3(1, 0, 0)));
  s->AddKnot(SplineKnot(KTYPE_CORNER, LTYPE_CURVE, Point3(4, 0, 0), Point3(), Point3()));
  s->SetClosed();
  sh.steps = 3;
  BezierShape back;
  ASSERT_TRUE(RoundTrip(sh, back, SaveBezierShape, LoadBezierShape));
  EXPECT_TRUE(back == sh);
  EXPECT_TRUE(back.GetSpline(0)->Closed());
}

}  // namespace
