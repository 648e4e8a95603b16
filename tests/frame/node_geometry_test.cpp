/*
 * Checks the qmk node helpers on nodes in a freshly reset scene. GetNodePolyObject returns a new
 * polygon object that the caller deletes. Its vertices carry the object offset, rotation and scale
 * but not the node's position. Null or deleted nodes are unusable, and a shape node yields null.
 */
#include "frame/node_geometry.h"

#include <gtest/gtest.h>

#include "host/scene/interface.h"
#include "tests/fixtures/meshes.h"

namespace {

class NodeGeometry : public ::testing::Test {
 protected:
  void SetUp() override { GetCOREInterface()->ResetScene(); }
  void TearDown() override { GetCOREInterface()->ResetScene(); }

  INode* MeshNode() {
    TriObject* obj = CreateNewTriObject();
    obj->mesh = fixtures::UnitBoxMesh();
    return GetCOREInterface()->CreateObjectNode(obj);
  }
};

// Expected vertex: source plus offset (1,0,0), turned 90° about z and doubled, with (100,200,300)
// dropped.
TEST_F(NodeGeometry, CopyIsTurnedByTheObjectTransformWithoutItsTranslation) {
  INode* node = MeshNode();
  Matrix3 tm = RotateZMatrix(HALFPI) * ScaleMatrix(Point3(2, 2, 2));
  tm.SetTrans(Point3(100, 200, 300));
  node->SetNodeTM(0, tm);
  node->SetObjOffsetPos(Point3(1, 0, 0));
  PolyObject* p = qmk::GetNodePolyObject(node, 0, true);
  ASSERT_NE(p, nullptr);
  Matrix3 objTM = node->GetObjectTM(0);
  objTM.NoTrans();
  const Mesh& src = static_cast<TriObject*>(node->GetObjectRef())->mesh;
  EXPECT_EQ(p->mm.VNum(), src.getNumVerts());
  for (int i = 0; i < p->mm.VNum(); ++i) {
    Point3 want = (src.verts[i] + Point3(1, 0, 0)) * objTM;
    EXPECT_NEAR((p->mm.P(i) - want).Length(), 0.0f, 1e-4f) << i;
  }
  std::string why;
  EXPECT_TRUE(p->mm.CheckAllData(&why)) << why;
  p->DeleteThis();
}

TEST_F(NodeGeometry, UnusableNodesAndShapesGiveNothing) {
  EXPECT_FALSE(qmk::IsNodeUsable(nullptr));
  EXPECT_EQ(qmk::GetNodePolyObject(nullptr, 0, false), nullptr);
  INode* node = MeshNode();
  EXPECT_TRUE(qmk::IsNodeUsable(node));
  node->SetAFlag(A_IS_DELETED);
  EXPECT_FALSE(qmk::IsNodeUsable(node));
  node->ClearAFlag(A_IS_DELETED);

  auto* shape = new SplineShape;
  INode* shapeNode = GetCOREInterface()->CreateObjectNode(shape);
  EXPECT_EQ(qmk::GetNodePolyObject(shapeNode, 0, true), nullptr);
  EXPECT_EQ(qmk::GetNodePolyObject(shapeNode, 0, false), nullptr);  // cannot become a mesh
}

}  // namespace
