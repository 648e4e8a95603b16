// GLB export read back with tinygltf: names, hierarchy, the Z-up to Y-up turn with the unit
// scale, triangles and texture coordinates.
#include "host/io/glb.h"

#include <gtest/gtest.h>
#include <tiny_gltf.h>

#include <cstdio>

#include "tests/fixtures/meshes.h"

namespace {

// p transformed by a column-major glTF matrix.
std::array<double, 3> Apply(const std::vector<double>& m, const Point3& p) {
  // In glTF's column-major layout, m[12 + i] holds the translation and m[4 * j + i] is column j.
  std::array<double, 3> r{};
  for (int i = 0; i < 3; ++i)
    r[size_t(i)] = m[size_t(i)] * p.x + m[size_t(4 + i)] * p.y + m[size_t(8 + i)] * p.z + m[size_t(12 + i)];
  return r;
}

TEST(Glb, WritesNodesMeshesAndUnitsThatAViewerReads) {
  Mesh box = fixtures::UnitBoxMesh();
  Mesh grid = fixtures::TriGrid(2, 2);
  // The planar map gives the grid texture coordinates; the box has none, so TEXCOORD_0 is expected
  // only on the grid.
  grid.ApplyUVWMap(MAP_PLANAR, 1, 1, 1, 0, 0, 0, 0, Matrix3(1));
  std::vector<GlbNode> nodes(3);
  nodes[0].name = "Box001";
  nodes[0].local = TransMatrix({0, 0, 10});
  nodes[0].mesh = &box;
  nodes[0].color = Color(1, 0, 0);
  nodes[1].name = "Child grid";
  // The child names node 0 as its parent. Nodes without a parent, including the mesh-less "Empty",
  // become scene roots.
  nodes[1].parent = 0;
  nodes[1].local = TransMatrix({1, 0, 0});
  nodes[1].mesh = &grid;
  nodes[2].name = "Empty";
  std::string path = testing::TempDir() + "glb_test.glb";
  std::string err;
  // 0.0254 is the factor from the host's inches to metres.
  ASSERT_TRUE(WriteGlbFile(path, nodes, 0.0254f, &err)) << err;

  tinygltf::Model m;
  tinygltf::TinyGLTF loader;
  std::string warn;
  ASSERT_TRUE(loader.LoadBinaryFromFile(&m, &err, &warn, path)) << err;
  std::remove(path.c_str());
  ASSERT_EQ(m.nodes.size(), 3u);
  EXPECT_EQ(m.nodes[0].name, "Box001");
  EXPECT_EQ(m.nodes[1].name, "Child grid");
  EXPECT_EQ(m.nodes[0].children, std::vector<int>{1});
  EXPECT_EQ(m.scenes[0].nodes, (std::vector<int>{0, 2}));
  EXPECT_EQ(m.nodes[2].mesh, -1);

  // The host's (0, 0, 10) inches is 0.254 m up glTF's Y axis; host +Y points to glTF -Z.
  auto up = Apply(m.nodes[0].matrix, Point3(0, 0, 0));
  EXPECT_NEAR(up[0], 0.0, 1e-6);
  EXPECT_NEAR(up[1], 0.254, 1e-6);
  EXPECT_NEAR(up[2], 0.0, 1e-6);
  // The point (0, 1, -10) cancels the node's 10-inch lift, leaving 1 inch along host +Y, which
  // lands at -0.0254 on glTF Z.
  auto y = Apply(m.nodes[0].matrix, Point3(0, 1, -10));
  EXPECT_NEAR(y[2], -0.0254, 1e-6);
  // Children keep their own local transform.
  EXPECT_DOUBLE_EQ(m.nodes[1].matrix[12], 1.0);

  const tinygltf::Primitive& boxPrim = m.meshes[size_t(m.nodes[0].mesh)].primitives[0];
  // The box has 12 triangles (36 indices) over 8 positions. The 2x2 grid has 8 triangles, so it
  // has 24 indices.
  EXPECT_EQ(m.accessors[size_t(boxPrim.indices)].count, 36u);
  EXPECT_EQ(m.accessors[size_t(boxPrim.attributes.at("POSITION"))].count, 8u);
  EXPECT_EQ(boxPrim.attributes.count("TEXCOORD_0"), 0u);
  EXPECT_DOUBLE_EQ(m.materials[size_t(boxPrim.material)].pbrMetallicRoughness.baseColorFactor[0], 1.0);

  const tinygltf::Primitive& gridPrim = m.meshes[size_t(m.nodes[1].mesh)].primitives[0];
  EXPECT_EQ(m.accessors[size_t(gridPrim.indices)].count, 24u);
  ASSERT_EQ(gridPrim.attributes.count("TEXCOORD_0"), 1u);
  const auto& pos = m.accessors[size_t(gridPrim.attributes.at("POSITION"))];
  EXPECT_EQ(pos.maxValues[0], 2.0);
  EXPECT_EQ(m.accessors[size_t(gridPrim.attributes.at("TEXCOORD_0"))].count, pos.count);
}

TEST(Glb, RefusesBadInput) {
  Mesh bad = fixtures::UnitBoxMesh();
  // Index 99 is beyond the box's vertices, and the error message names the node.
  bad.faces[0].v[1] = 99;
  std::vector<GlbNode> nodes(1);
  nodes[0].mesh = &bad;
  nodes[0].name = "bad";
  std::string err;
  EXPECT_FALSE(WriteGlbFile(testing::TempDir() + "bad.glb", nodes, 1, &err));
  EXPECT_EQ(err, "mesh of bad has a face outside its vertices");
  nodes[0].mesh = nullptr;
  // A node that is its own parent is refused.
  nodes[0].parent = 0;
  EXPECT_FALSE(WriteGlbFile(testing::TempDir() + "bad.glb", nodes, 1, &err));
}

}  // namespace
