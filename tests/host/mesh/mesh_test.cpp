/*
 * Checks the triangle Mesh. Edge-visibility flags and the material id share one flags field
 * without disturbing each other. Selections and map channels are resized along with vertex and
 * face counts, DeepCopy takes only the channels in its mask, elements are flooded through shared
 * vertices, and planar mapping is checked. Most cases use the fixtures' unit box: 8 vertices and
 * 12 triangles spanning -0.5..0.5 in x and y and 0..1 in z.
 */
#include <gtest/gtest.h>

#include "tests/fixtures/meshes.h"

namespace {

TEST(Mesh, FaceFlagsKeepVisibilityAndMaterialApart) {
  Face f;
  f.setEdgeVisFlags(1, 0, 1);
  f.setMatID(0xABCD);
  EXPECT_EQ(f.getMatID(), 0xABCD);
  // Edge flags and the material id are kept in separate bits of flags, so 0xABCD survives
  // alongside them.
  EXPECT_EQ(f.flags & EDGE_ALL, EDGE_A | EDGE_C);
  f.setEdgeVis(1, EDGE_VIS);
  f.setEdgeVis(0, EDGE_INVIS);
  f.setEdgeVis(5, EDGE_VIS);  // ignored
  EXPECT_EQ(f.getEdgeVis(0), EDGE_INVIS);
  EXPECT_EQ(f.getEdgeVis(1), EDGE_VIS);
  EXPECT_EQ(f.getMatID(), 0xABCD);
  f.setMatID(3);
  EXPECT_EQ(f.flags & EDGE_ALL, EDGE_B | EDGE_C);
}

TEST(Mesh, CountsKeepSelectionsAndSupportedMapsInStep) {
  Mesh m = fixtures::UnitBoxMesh();
  EXPECT_EQ(m.getNumMaps(), 2);
  EXPECT_FALSE(m.mapSupport(1));
  EXPECT_EQ(m.mapVerts(1), nullptr);

  m.setMapSupport(3);  // beyond the count: grows it, with valid initial content
  EXPECT_EQ(m.getNumMaps(), 4);
  ASSERT_TRUE(m.mapSupport(3));
  // A channel that is switched on starts as a copy of the geometry: its map vertices equal the
  // vertices, and its map faces repeat the face indices.
  EXPECT_EQ(m.getNumMapVerts(3), 8);
  EXPECT_EQ(m.mapVerts(3)[5], m.verts[5]);
  EXPECT_EQ(m.mapFaces(3)[7].t[2], m.faces[7].v[2]);

  m.edgeSel.Set(35);
  m.setNumFaces(14, true);
  // The edge selection holds three bits per face, 14 * 3 = 42. Keeping old data preserves bit 35,
  // new faces start with flags 0, and supported channels follow the new face count.
  EXPECT_EQ(m.edgeSel.GetSize(), 42);
  EXPECT_TRUE(m.edgeSel[35]);
  EXPECT_EQ(m.getNumMapFaces(3), 14);
  EXPECT_EQ(m.faces[13].flags, 0u);
  m.setNumVerts(3, false);
  EXPECT_EQ(m.vertSel.GetSize(), 3);
  // Without keeping, the old positions are dropped and new vertices start at the origin. A
  // negative count is refused.
  EXPECT_EQ(m.verts[0], Point3());
  EXPECT_FALSE(m.setNumVerts(-1));

  // Negative channels are hidden: they can be supported but are never counted in getNumMaps.
  m.setMapSupport(-2);
  EXPECT_TRUE(m.mapSupport(-2));
  EXPECT_EQ(m.getNumMaps(), 4);  // hidden channels are never counted
  m.setMapSupport(3, false);
  EXPECT_FALSE(m.mapSupport(3));
  EXPECT_EQ(m.getNumMapVerts(3), 0);
  m.setMapSupport(100);  // out of range: ignored
  EXPECT_EQ(m.getNumMaps(), 4);
}

TEST(Mesh, DeepCopyTakesOnlyTheNamedChannels) {
  Mesh src = fixtures::UnitBoxMesh();
  src.setMapSupport(1);
  src.setMapSupport(0);
  src.faceSel.Set(2);
  src.vertSel.Set(1);

  Mesh topo;
  topo.setMapSupport(5);
  topo.DeepCopy(&src, TOPO_CHANNEL | GEOM_CHANNEL);
  EXPECT_EQ(topo.numVerts, 8);
  EXPECT_EQ(topo.faces, src.faces);
  EXPECT_EQ(topo.verts, src.verts);
  // A geometry-and-topology copy drops every map channel, including the destination's own channel
  // 5. The selections are resized to the new counts (12 faces, 36 edges) but left empty.
  EXPECT_FALSE(topo.mapSupport(1) || topo.mapSupport(0) || topo.mapSupport(5));
  EXPECT_EQ(topo.faceSel.GetSize(), 12);
  EXPECT_EQ(topo.edgeSel.GetSize(), 36);
  EXPECT_TRUE(topo.faceSel.IsEmpty());

  Mesh tex;
  tex.DeepCopy(&src, ALL_CHANNELS & ~VERTCOLOR_CHANNEL);
  EXPECT_TRUE(tex.mapSupport(1));
  EXPECT_FALSE(tex.mapSupport(0));
  // Leaving VERTCOLOR_CHANNEL out of the mask leaves out map channel 0, while selections are
  // copied.
  EXPECT_TRUE(tex.faceSel[2] && tex.vertSel[1]);

  Mesh self = src;
  self.DeepCopy(&self, GEOM_CHANNEL | TOPO_CHANNEL);
  EXPECT_EQ(self.faces, src.faces);
  // Copying from itself with only geometry and topology still drops channel 1.
  EXPECT_FALSE(self.mapSupport(1));

  Mesh all = src;
  all.verts[0].x = 9;
  EXPECT_EQ(src.verts[0].x, -0.5f);  // a copy shares nothing
  src.FreeAll();
  EXPECT_EQ(src.numFaces, 0);
  EXPECT_EQ(src.getNumMapVerts(1), 0);
}

TEST(Mesh, ElementFromFaceFollowsSharedVertices) {
  // Box (faces 0..11) plus a separate triangle 12 and one touching the box at vertex 7 (13).
  Mesh m = fixtures::UnitBoxMesh();
  m.setNumVerts(13, true);
  m.setNumFaces(14, true);
  m.faces[12].setVerts(8, 9, 10);
  m.faces[13].setVerts(7, 11, 12);
  BitArray set(14);
  set.Set(12);
  m.ElementFromFace(13, set);
  // ElementFromFace ORs into the set. Face 13 reaches all 12 box faces through vertex 7, and bit
  // 12, set beforehand, stays set.
  EXPECT_EQ(set.NumberSet(), 14);  // the box, 13, and the untouched bit 12
  BitArray alone(14);
  m.ElementFromFace(12, alone);
  EXPECT_EQ(alone.NumberSet(), 1);
  m.faces[12].setVerts(8, 9, 400);  // a bad face joins nothing and breaks nothing
  alone.ClearAll();
  m.ElementFromFace(12, alone);
  EXPECT_EQ(alone.NumberSet(), 1);
  m.ElementFromFace(99, alone);
}

TEST(Mesh, BoundingBoxAndPlanarMap) {
  Mesh m = fixtures::UnitBoxMesh();
  Box3 b = m.getBoundingBox();
  EXPECT_EQ(b.pmin, Point3(-0.5f, -0.5f, 0.0f));
  EXPECT_EQ(b.pmax, Point3(0.5f, 0.5f, 1.0f));
  Matrix3 tm = TransMatrix(Point3(1, 2, 3));
  // Passing a matrix bounds the transformed vertices: the top corner moves by (1, 2, 3).
  EXPECT_EQ(m.getBoundingBox(&tm).pmax, Point3(1.5f, 2.5f, 4.0f));

  m.ApplyUVWMap(MAP_PLANAR, 1, 1, 1, 0, 0, 0, 0, Matrix3(1), 1);
  ASSERT_TRUE(m.mapSupport(1));
  EXPECT_EQ(m.mapVerts(1)[0], UVVert(0, 0, 0));
  // The map spans the box's bounds, so vertex 0 at the low corner gets (0, 0) and vertex 7 at the
  // high corner gets (1, 1).
  EXPECT_EQ(m.mapVerts(1)[7], UVVert(1, 1, 0));
  m.ApplyUVWMap(MAP_PLANAR, 2, 1, 1, 1, 0, 0, 0, Matrix3(1), 1);
  EXPECT_EQ(m.mapVerts(1)[1], UVVert(0, 0, 0));  // u flipped, then tiled twice
  // Vertex 0's u of 0 becomes 1 when flipped and 2 when tiled twice; vertex 1's u of 1 becomes 0.
  EXPECT_EQ(m.mapVerts(1)[0], UVVert(2, 0, 0));
  EXPECT_EQ(m.getNumMapFaces(1), 12);
}

}  // namespace
