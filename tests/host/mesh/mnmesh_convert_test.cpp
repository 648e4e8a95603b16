/*
 * Tests conversion between triangle meshes (Mesh) and polygon meshes (MNMesh) in both directions.
 * Building an MNMesh from triangles joins them across edges hidden on both sides when material,
 * smoothing and map corners agree. OutToTri splits each live polygon back into deg - 2 triangles
 * along its stored diagonals and renumbers the surviving vertices. AreaZ and Triangles compare
 * triangulations by covered area and facing, or by their set of triangles in any order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "tests/fixtures/meshes.h"

namespace {

// Streams the validator's reason into the failure message, so the broken invariant is named in the
// output.
void ExpectValid(const MNMesh& m) {
  std::string why;
  EXPECT_TRUE(m.CheckAllData(&why)) << why;
}

// Signed area of a triangle mesh projected on z, and whether every triangle faces +z.
double AreaZ(const Mesh& m, bool* allUp) {
  double sum = 0;
  *allUp = true;
  for (const Face& f : m.faces) {
    // Cross product of two edges leaving corner 0. Its z is twice the signed area projected on z,
    // positive when the corners run counterclockwise seen from +z; a zero-area triangle counts as
    // not facing up.
    Point3 n = (m.verts[f.v[1]] - m.verts[f.v[0]]) ^ (m.verts[f.v[2]] - m.verts[f.v[0]]);
    sum += 0.5 * n.z;
    if (n.z <= 0) *allUp = false;
  }
  return sum;
}

// Triangles as vertex triples starting at their lowest corner, sorted: equal for two
// triangulations with the same triangles in any order.
std::vector<std::array<DWORD, 3>> Triangles(const Mesh& m) {
  std::vector<std::array<DWORD, 3>> out;
  for (const Face& f : m.faces) {
    // Index of the smallest corner. For (5, 2, 7) it gives lo = 1, so the triple becomes (2, 7,
    // 5): the winding is kept and the start is canonical.
    int lo = f.v[0] < f.v[1] ? (f.v[0] < f.v[2] ? 0 : 2) : (f.v[1] < f.v[2] ? 1 : 2);
    out.push_back({f.v[lo], f.v[(lo + 1) % 3], f.v[(lo + 2) % 3]});
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST(MNMeshConvert, BoxBecomesSixQuadsAndTriangulatesBackExactly) {
  Mesh box = fixtures::UnitBoxMesh();
  // The twelve box triangles join across their hidden diagonals into six quads on the same eight
  // vertices.
  MNMesh m(box);
  ExpectValid(m);
  ASSERT_EQ(m.FNum(), 6);
  EXPECT_EQ(m.VNum(), 8);
  EXPECT_EQ(m.ENum(), 12);
  MNMesh quads = fixtures::UnitBoxPoly();
  for (int f = 0; f < 6; ++f) {
    EXPECT_EQ(m.F(f)->vtx, quads.F(f)->vtx) << "face " << f;
    EXPECT_EQ(m.F(f)->material, f);
    // Face f carries material f and smoothing bit f, so any mix-up between faces shows here.
    EXPECT_EQ(m.F(f)->smGroup, 1u << f);
  }
  for (int e = 0; e < m.ENum(); ++e) EXPECT_FALSE(m.E(e)->GetFlag(MN_EDGE_INVIS));

  Mesh back;
  // Splitting must give back the original vertex and face arrays exactly, so the joined quads kept
  // the original diagonals.
  m.OutToTri(back);
  EXPECT_EQ(back.verts, box.verts);
  EXPECT_EQ(back.faces, box.faces);  // same triangles, diagonals and attributes
}

TEST(MNMeshConvert, PolygonFixturesSurviveATripThroughTriangles) {
  struct Case {
    const char* name;
    MNMesh mesh;
  } cases[] = {{"box", fixtures::UnitBoxPoly()},
               {"grid", fixtures::QuadGrid(4, 3)},
               {"strip", fixtures::QuadStrip()},
               {"quad", fixtures::SingleQuad()},
               {"roof", fixtures::GableRoof()}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Mesh tri;
    c.mesh.OutToTri(tri);
    int corners = 0;
    // A face of degree d splits into d - 2 triangles, e.g. a quad into two, so this sum is the
    // expected triangle count.
    for (int f = 0; f < c.mesh.FNum(); ++f) corners += c.mesh.F(f)->deg - 2;
    EXPECT_EQ(tri.numFaces, corners);
    MNMesh back(tri);
    ExpectValid(back);
    ASSERT_EQ(back.FNum(), c.mesh.FNum());
    EXPECT_EQ(back.ENum(), c.mesh.ENum());
    for (int f = 0; f < back.FNum(); ++f) EXPECT_EQ(back.F(f)->vtx, c.mesh.F(f)->vtx);
  }
}

TEST(MNMeshConvert, TriangleGridJoinsIntoQuadsAndRoundTrips) {
  Mesh grid = fixtures::TriGrid(5, 4);
  grid.setMapSupport(1);
  MNMesh m(grid);
  ExpectValid(m);
  EXPECT_EQ(m.FNum(), 20);
  // 5 * 5 counts five horizontal edges in each of five vertex rows, and 6 * 4 counts six vertical
  // edges in each of four face rows: 49 in all.
  EXPECT_EQ(m.ENum(), 5 * 5 + 6 * 4);
  Mesh back;
  m.OutToTri(back);
  EXPECT_EQ(back.faces, grid.faces);
  ASSERT_TRUE(back.mapSupport(1));
  // The map channel set before conversion must come back face for face through the join and the
  // split.
  for (int f = 0; f < back.numFaces; ++f) EXPECT_EQ(back.mapFaces(1)[f], grid.mapFaces(1)[f]) << f;
}

// Two triangles of a unit square sharing the hidden diagonal 0-2, changed one way per row.
TEST(MNMeshConvert, JoinsOnlyAcrossEdgesHiddenOnBothSidesWithEqualAttributes) {
  struct Case {
    const char* name;
    void (*change)(Mesh&);
    int faces;
  } cases[] = {
      {"plain", [](Mesh&) {}, 1},
      {"visible on one side", [](Mesh& m) { m.faces[1].setEdgeVis(2, EDGE_VIS); }, 2},
      {"other material", [](Mesh& m) { m.faces[1].setMatID(4); }, 2},
      {"other smoothing", [](Mesh& m) { m.faces[1].setSmGroup(2); }, 2},
      {"map seam on the diagonal",
       [](Mesh& m) {
         m.setMapSupport(1);
         m.setNumMapVerts(1, 5, true);
         // Map vertex 4 is new, so triangle 1's third corner (vertex 0) names a different map
         // vertex than triangle 0 uses there, which puts a seam on the diagonal.
         m.mapFaces(1)[1].t[2] = 4;
       },
       2},
      {"seam on a hidden channel only",
       [](Mesh& m) {
         m.setMapSupport(-1);
         m.setNumMapVerts(-1, 5, true);
         m.mapFaces(-1)[0].t[0] = 4;
       },
       2},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Mesh tri;
    tri.setNumVerts(4);
    tri.setVert(0, Point3(0, 0, 0));
    tri.setVert(1, Point3(1, 0, 0));
    tri.setVert(2, Point3(1, 1, 0));
    tri.setVert(3, Point3(0, 1, 0));
    tri.setNumFaces(2);
    tri.faces[0].setVerts(0, 1, 2);
    // Sides 0 and 1 of each triangle lie on the square's border and are visible; side 2 is the
    // shared diagonal, which is hidden.
    tri.faces[0].setEdgeVisFlags(1, 1, 0);
    tri.faces[1].setVerts(2, 3, 0);
    tri.faces[1].setEdgeVisFlags(1, 1, 0);
    c.change(tri);
    MNMesh m(tri);
    ExpectValid(m);
    EXPECT_EQ(m.FNum(), c.faces);
    Mesh back;
    m.OutToTri(back);
    // A side drawn from either triangle is drawn from both after the trip.
    if (tri.faces[1].getEdgeVis(2)) tri.faces[0].setEdgeVis(2, EDGE_VIS);
    EXPECT_EQ(back.faces, tri.faces);
    // Starts at -2 so the two hidden channels are compared too. Each corner is compared through
    // the map value it names, so only the values must match, not the indices.
    for (int ch = -2; ch < tri.getNumMaps(); ++ch) {
      if (!tri.mapSupport(ch)) continue;
      ASSERT_TRUE(back.mapSupport(ch));
      for (int f = 0; f < 2; ++f) {
        for (int k = 0; k < 3; ++k)
          EXPECT_EQ(back.mapVerts(ch)[back.mapFaces(ch)[f].t[k]],
                    tri.mapVerts(ch)[tri.mapFaces(ch)[f].t[k]]);
      }
    }
  }
}

TEST(MNMeshConvert, HiddenFanAroundAVertexKeepsEveryCorner) {
  // Four triangles round the centre 4, every edge hidden: no single polygon can hold the
  // centre, so pieces merge only while their outlines stay simple.
  Mesh fan;
  fan.setNumVerts(5);
  const Point3 p[5] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {1, 1, 0}};
  for (int i = 0; i < 5; ++i) fan.setVert(i, p[i]);
  fan.setNumFaces(4);
  // Triangle i is (4, i, (i + 1) % 4): the centre, then two neighbouring outer corners, e.g.
  // triangle 3 is (4, 3, 0).
  for (int i = 0; i < 4; ++i) fan.faces[i].setVerts(4, i, (i + 1) % 4);
  MNMesh m(fan);
  ExpectValid(m);
  EXPECT_EQ(m.FNum(), 2);
  int corners = 0;
  for (int f = 0; f < m.FNum(); ++f) corners += m.F(f)->deg;
  // Two faces whose degrees add to 8 split into 8 - 2 * 2 = 4 triangles, matching the count
  // checked below.
  EXPECT_EQ(corners, 5 + 3);
  Mesh back;
  m.OutToTri(back);
  bool up;
  EXPECT_EQ(back.numFaces, 4);
  // The triangles must cover the 2 by 2 square once, area 4, with all of them facing +z.
  EXPECT_NEAR(AreaZ(back, &up), 4.0, 1e-6);
  EXPECT_TRUE(up);
}

TEST(MNMeshConvert, NonConvexFacesTriangulateInsideTheirOutline) {
  // An L (6 corners), a comb (8), and the L tilted out of every axis plane, each facing up.
  struct Case {
    const char* name;
    std::vector<Point3> outline;
    double area;
  } cases[] = {
      {"L", {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}}, 3},
      {"comb",
       {{0, 0, 0}, {3, 0, 0}, {3, 2, 0}, {2, 2, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}},
       5},
      {"L starting at the reflex corner",
       {{1, 1, 0}, {1, 2, 0}, {0, 2, 0}, {0, 0, 0}, {2, 0, 0}, {2, 1, 0}},
       3},
  };
  // Tilts each outline out of every axis plane; the inverse undoes the tilt before the area is
  // measured.
  Matrix3 tilt = RotateXMatrix(0.4f) * RotateYMatrix(-0.3f);
  for (auto& c : cases)
    for (bool tilted : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (tilted ? " tilted" : ""));
      MNMesh m;
      std::vector<int> idx;
      for (const Point3& q : c.outline) idx.push_back(m.NewVert(q));
      ASSERT_EQ(m.CreateFace(int(idx.size()), idx.data()), 0);
      m.FillInMesh();
      if (tilted) m.Transform(tilt);
      Mesh out;
      m.OutToTri(out);
      ASSERT_EQ(out.numFaces, int(idx.size()) - 2);
      if (tilted) {
        Matrix3 back = Inverse(tilt);
        for (Point3& v : out.verts) v = back.PointTransform(v);
      }
      bool up;
      // A triangulation inside the outline covers exactly its area, 3 for the L and 5 for the
      // comb, with every triangle facing +z. A triangle outside the outline or folded back would
      // change the sum or the facing.
      EXPECT_NEAR(AreaZ(out, &up), c.area, 1e-4);
      EXPECT_TRUE(up);
      m.RetriangulateFace(0);
      // Each of the d - 3 diagonals is stored as two corner entries; the L's six corners give 3
      // diagonals, so 6 entries.
      EXPECT_EQ(m.F(0)->diag.size(), 2 * (int(idx.size()) - 3));
      Mesh again;
      m.OutToTri(again);
      EXPECT_EQ(Triangles(again), Triangles(out));  // stored diagonals: the same triangulation
    }
}

TEST(MNMeshConvert, OutToTriSkipsDeadElementsAndCarriesAttributes) {
  MNMesh m = fixtures::QuadStrip();
  m.InitMap(1);
  m.InitMap(-2);
  m.M(-2)->v[m.M(-2)->f[1].tv[2]] = UVVert(0.25f, 0.5f, 0);
  m.F(1)->smGroup = 6;
  m.F(1)->material = 3;
  m.F(1)->SetFlag(MN_SEL);
  m.E(m.FindEdge(2, 5))->SetFlag(MN_EDGE_INVIS);
  // Kill face 0 and vertices 0 and 3, which only it used.
  m.F(0)->SetFlag(MN_DEAD);
  m.V(0)->SetFlag(MN_DEAD);
  m.V(3)->SetFlag(MN_DEAD);
  // Edges 0-1, 0-3 and 3-4 bordered only face 0, so they die with it.
  for (int e : {m.FindEdge(0, 1), m.FindEdge(0, 3), m.FindEdge(3, 4)}) m.E(e)->SetFlag(MN_DEAD);
  m.E(m.FindEdge(1, 4))->f1 = 1;  // face 1 runs 4 -> 1: the edge is now its own
  std::swap(m.E(m.FindEdge(1, 4))->v1, m.E(m.FindEdge(1, 4))->v2);
  m.E(m.FindEdge(1, 4))->f2 = -1;
  m.InvalidateTopoCache();
  m.FillInMesh();
  // The invisible flag on edge 2-5 is set again after FillInMesh, so it is in place when OutToTri
  // runs.
  m.E(m.FindEdge(2, 5))->SetFlag(MN_EDGE_INVIS);
  ExpectValid(m);

  Mesh out;
  m.OutToTri(out);
  ASSERT_EQ(out.numVerts, 4);  // 1 2 4 5 renumbered 0 1 2 3
  EXPECT_EQ(out.verts[0], Point3(1, 0, 0));
  ASSERT_EQ(out.numFaces, 2);
  // Face 1 (1 2 5 4) -> (0 1 3), (3 2 0); side 2-5 is invisible.
  EXPECT_EQ(out.faces[0].v[0], 0u);
  EXPECT_EQ(out.faces[0].v[2], 3u);
  EXPECT_EQ(out.faces[0].getEdgeVis(0), EDGE_VIS);
  EXPECT_EQ(out.faces[0].getEdgeVis(1), EDGE_INVIS);
  EXPECT_EQ(out.faces[0].getEdgeVis(2), EDGE_INVIS);
  // Triangle (3 2 0) takes the old sides 5-4 and 4-1, both visible (A and B), then the hidden
  // diagonal.
  EXPECT_EQ(out.faces[1].flags & EDGE_ALL, EDGE_A | EDGE_B);
  EXPECT_EQ(out.faces[1].getMatID(), 3);
  EXPECT_EQ(out.faces[1].smGroup, 6u);
  EXPECT_TRUE(out.faceSel[0] && out.faceSel[1]);
  ASSERT_TRUE(out.mapSupport(-2) && out.mapSupport(1));
  EXPECT_FALSE(out.mapSupport(0));
  EXPECT_EQ(out.mapVerts(-2)[out.mapFaces(-2)[0].t[2]], UVVert(0.25f, 0.5f, 0));
  EXPECT_EQ(out.mapVerts(1)[out.mapFaces(1)[1].t[0]], UVVert(2, 1, 0));
}

TEST(MNMeshConvert, AddTriKeepsTrianglesInOrderWithTheirAttributes) {
  Mesh src = fixtures::UnitBoxMesh();
  // Vertex 8 is used by no face, yet it must still be carried over and come back.
  src.setNumVerts(9, true);  // an unused vertex stays
  src.setVert(8, Point3(3, 3, 3));
  src.faces[4].setEdgeVis(2, EDGE_VIS);  // a front diagonal drawn from both sides
  src.faces[5].setEdgeVis(2, EDGE_VIS);
  src.setMapSupport(1);
  src.mapVerts(1)[2] = UVVert(0.5f, 0.5f, 0);
  src.faceSel.Set(5);
  // Edge selection is indexed as 3 * face + side, so this selects side 1 of triangle 5.
  src.edgeSel.Set(3 * 5 + 1);
  MNMesh m;
  m.AddTri(src);
  m.FillInMesh();
  ExpectValid(m);
  EXPECT_EQ(m.FNum(), 12);
  EXPECT_EQ(m.VNum(), 9);
  Mesh back;
  m.OutToTri(back);
  EXPECT_EQ(back.verts, src.verts);
  EXPECT_EQ(back.faces, src.faces);
  EXPECT_TRUE(back.faceSel[5]);
  EXPECT_TRUE(back.edgeSel[3 * 5 + 1]);
  for (int f = 0; f < 12; ++f)
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(back.mapVerts(1)[back.mapFaces(1)[f].t[k]],
                src.mapVerts(1)[src.mapFaces(1)[f].t[k]]);

  // A second AddTri appends with offset indices.
  m.AddTri(src);
  ExpectValid(m);
  EXPECT_EQ(m.FNum(), 24);
  // The second copy's vertex indices are offset by the nine already present, e.g. corner 0 of face
  // 12 is corner 0 of face 0 plus 9.
  EXPECT_EQ(m.F(12)->vtx[0], m.F(0)->vtx[0] + 9);
}

TEST(MNMeshConvert, BadTrianglesAreSkippedAndTheMeshStaysValid) {
  Mesh src = fixtures::UnitBoxMesh();
  // Three faces are appended to the box's twelve. Faces 12 and 13 are malformed; face 14 is well
  // formed and is kept, even with an out-of-range map corner.
  src.setNumFaces(15, true);
  src.faces[12].setVerts(0, 1, 99);  // out of range
  src.faces[13].setVerts(2, 2, 5);   // two corners
  src.faces[14].setVerts(0, 5, 3);
  src.setVert(7, Point3(NAN, 0.0f, 0.0f));  // faces on vertex 7 go too
  src.setMapSupport(1);
  src.mapFaces(1)[14].t[1] = 1000;  // unreadable map corner
  for (bool join : {false, true}) {
    SCOPED_TRACE(join ? "SetFromTri" : "AddTri");
    MNMesh m;
    if (join)
      m.SetFromTri(src);
    else
      m.AddTri(src);
    ExpectValid(m);
    EXPECT_TRUE(m.V(7)->GetFlag(MN_DEAD));
    Mesh out;
    m.OutToTri(out);
    EXPECT_EQ(out.numVerts, 7);
    for (const Point3& v : out.verts) EXPECT_TRUE(std::isfinite(v.x));
    // Box faces off vertex 7: bottom 2, front 2, left 2, back 1; plus face 14.
    EXPECT_EQ(out.numFaces, 8);
  }
}

}  // namespace
