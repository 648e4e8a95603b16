// OBJ files: what the writer puts out the reader gives back, and malformed text is refused
// with the line that is wrong.
#include "host/io/obj.h"

#include <gtest/gtest.h>

#include "tests/fixtures/meshes.h"

namespace {

// Parse fails the test on a parse error but still returns whatever was read.
ObjData Parse(const std::string& text) {
  ObjData d;
  std::string err;
  EXPECT_TRUE(ParseObj(text.data(), text.size(), &d, &err)) << err;
  return d;
}

TEST(Obj, PolygonsTrianglesAndTextureCoordinatesRoundTrip) {
  MNMesh box = fixtures::UnitBoxPoly();
  Mesh grid = fixtures::TriGrid(2, 1);
  grid.ApplyUVWMap(MAP_PLANAR, 1, 1, 1, 0, 0, 0, 0, Matrix3(1));
  // Each item carries either a triangle Mesh or a polygon MNMesh, plus a transform. The box is
  // moved 10 along x.
  std::vector<ObjWriteItem> items = {{"Box001", nullptr, &box, TransMatrix({10, 0, 0})},
                                     {"Grid 2", &grid, nullptr, Matrix3(1)}};
  ObjData d = Parse(ObjText(items));

  ASSERT_EQ(d.objects.size(), 2u);
  EXPECT_EQ(d.objects[0].name, "Box001");
  EXPECT_EQ(d.objects[1].name, "Grid 2");

  MNMesh back;
  ObjToMNMesh(d, d.objects[0], &back);
  std::string why;
  EXPECT_TRUE(back.CheckAllData(&why)) << why;
  ASSERT_EQ(back.FNum(), 6);
  ASSERT_EQ(back.VNum(), box.VNum());
  // The writer bakes each item's transform into the vertex positions, so the box comes back moved
  // by (10, 0, 0).
  for (int i = 0; i < box.VNum(); ++i) EXPECT_EQ(back.P(i), box.P(i) + Point3(10, 0, 0));
  for (int f = 0; f < 6; ++f) EXPECT_EQ(back.F(f)->vtx, box.F(f)->vtx);

  Mesh tri;
  ObjToMesh(d, d.objects[1], &tri);
  ASSERT_EQ(tri.getNumFaces(), grid.getNumFaces());
  ASSERT_TRUE(tri.mapSupport(1));
  for (int f = 0; f < grid.getNumFaces(); ++f)
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(tri.getVert(int(tri.faces[f].v[k])), grid.getVert(int(grid.faces[f].v[k])));
      // Texture coordinates are compared by value through each mesh's own map indices, not by
      // index.
      EXPECT_EQ(tri.mapVerts(1)[tri.mapFaces(1)[f].t[k]], grid.mapVerts(1)[grid.mapFaces(1)[f].t[k]]);
    }
}

TEST(Obj, ReadsGroupsSmoothingMaterialsAndRelativeIndices) {
  // Relative indices count back from the last vertex, so -4 with four vertices is index 0. "s 3"
  // sets bit 1 << 2, and "s off" gives 0. Material ids follow first use, brick 0 and glass 1, so
  // b's faces are {1, 0}. Both "g" and "o" start a new object, "1//1" has no texture index, and
  // the last line ends in "\r\n".
  ObjData d = Parse(
      "# comment\n"
      "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
      "vt 0 0\nvt 1 0\nvt 1 1\n"
      "g first\n"
      "usemtl brick\ns 3\n"
      "f -4/1 -3/2 -2/3 -1/3\n"
      "o second\nusemtl glass\ns off\n"
      "f 1//1 2//1 3//1\n"
      "usemtl brick\n"
      "f 1 3 4\r\n");
  ASSERT_EQ(d.objects.size(), 2u);
  const ObjObject &a = d.objects[0], &b = d.objects[1];
  EXPECT_EQ(a.name, "first");
  EXPECT_EQ(a.corner_v, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(a.corner_vt, (std::vector<int>{0, 1, 2, 2}));
  EXPECT_EQ(a.smooth[0], 1u << 2);
  EXPECT_EQ(b.NumFaces(), 2);
  EXPECT_EQ(b.smooth[0], 0u);
  EXPECT_EQ(b.material, (std::vector<MtlID>{1, 0}));
  EXPECT_EQ(d.materials, (std::vector<std::string>{"brick", "glass"}));

  Mesh m;
  ObjToMesh(d, a, &m);  // the quad fans into two triangles with a hidden diagonal
  ASSERT_EQ(m.getNumFaces(), 2);
  // The hidden diagonal is edge 2 of the first triangle and edge 0 of the second.
  EXPECT_EQ(m.faces[0].getEdgeVis(2), EDGE_INVIS);
  EXPECT_EQ(m.faces[1].getEdgeVis(0), EDGE_INVIS);
  EXPECT_EQ(m.faces[0].getMatID(), 0);
}

TEST(Obj, MalformedTextIsRefusedWithItsLine) {
  struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"v 0 0 0\nv 1 0 0\nf 1 2\n", "line 3: a face needs at least 3 corners"},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 4\n", "line 4: bad vertex index in face"},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 1 2\n", "line 4: bad vertex index in face"},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1/1 2 3\n", "line 4: bad texture index in face"},
      {"v 0 x 0\n", "line 1: bad vertex"},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3x\n", "line 4: unexpected text in face"},
      {"vt\n", "line 1: bad texture vertex"},
  };
  for (auto& c : cases) {
    ObjData d;
    std::string err;
    EXPECT_FALSE(ParseObj(c.text, std::strlen(c.text), &d, &err)) << c.text;
    EXPECT_EQ(err, c.error);
    EXPECT_TRUE(d.objects.empty() && d.v.empty());
  }
}

TEST(Obj, MissingFileIsAnErrorNotACrash) {
  ObjData d;
  std::string err;
  EXPECT_FALSE(ReadObjFile("/nonexistent/file.obj", &d, &err));
  EXPECT_EQ(err, "cannot open /nonexistent/file.obj");
}

}  // namespace
