/*
 * These tests cover turning a Mesh into nested-list text and back. The text has six parts:
 * vertices, 1-based face triples, hidden edges as face number and edge numbers, smoothing groups,
 * material IDs, and one entry per map channel made of a support flag, map vertices and map faces.
 * Writing applies the transform first, then multiplies by the unit factor, and the last flag
 * decides whether map channels are written. Reading divides by the same factor, and on failure it
 * sets an error and leaves the mesh empty.
 */
#include "script/mesh_text.h"

#include <gtest/gtest.h>

namespace {

// One triangle (0,0,0), (1000,0,0), (0,1000,0) with channel 1 mapped onto the unit square.
Mesh ExampleTriangle() {
  Mesh m;
  m.setNumVerts(3);
  m.verts[0] = Point3(0, 0, 0);
  m.verts[1] = Point3(1000, 0, 0);
  m.verts[2] = Point3(0, 1000, 0);
  m.setNumFaces(1);
  m.faces[0].setVerts(0, 1, 2);
  m.faces[0].setEdgeVisFlags(1, 1, 1);
  m.faces[0].setSmGroup(1);
  m.setMapSupport(1);
  m.setNumMapVerts(1, 3);
  m.mapVerts(1)[0] = Point3(0, 0, 0);
  m.mapVerts(1)[1] = Point3(1, 0, 0);
  m.mapVerts(1)[2] = Point3(0, 1, 0);
  m.mapFaces(1)[0].setTVerts(0, 1, 2);
  return m;
}

// With factor 1.0 the coordinates are written as they are. Channel 0 is unsupported and written as
// #(false,#(),#()).
const char* kExample =
    "#(#([0.000000,0.000000,0.000000],[1000.000000,0.000000,0.000000],[0.000000,1000.000000,0."
    "000000]),#([1,2,3]),#(),#(1),#(0),#(#(false,#(),#()),#(true,#([0.000000,0.000000,0.000000]"
    ",[1.000000,0.000000,0.000000],[0.000000,1.000000,0.000000]),#([1,2,3]))))";

TEST(MeshText, WritesTheDocumentedExample) {
  Mesh m = ExampleTriangle();
  EXPECT_EQ(qmk::MeshToText(m, Matrix3(), 1.0, true), kExample);
  // Hiding edge index 2 writes #(1,#(3)), with both the face and the edge counted from 1. With the
  // map flag false, channel 1 is written as unsupported as well.
  m.faces[0].setEdgeVis(2, EDGE_INVIS);
  std::string t = qmk::MeshToText(m, Matrix3(), 1.0, true);
  EXPECT_NE(t.find("#([1,2,3]),#(#(1,#(3))),#(1)"), std::string::npos) << t;
  EXPECT_NE(qmk::MeshToText(m, Matrix3(), 1.0, false).find("#(#(false,#(),#()),#(false,#(),#()))"),
            std::string::npos);
}

TEST(MeshText, EmptyMeshesWriteEmptyParts) {
  Mesh m;
  EXPECT_EQ(qmk::MeshToText(m, Matrix3(), 1.0, true),
            "#(#(),#(),#(),#(),#(),#(#(false,#(),#()),#(false,#(),#())))");
  // The expected text shows that turning on channel 1 here gives it one zero map vertex per mesh
  // vertex and no map faces.
  m.setNumVerts(2);
  m.setMapSupport(1);
  EXPECT_EQ(qmk::MeshToText(m, Matrix3(), 1.0, true),
            "#(#([0.000000,0.000000,0.000000],[0.000000,0.000000,0.000000]),#(),#(),#(),#(),#(#("
            "false,#(),#()),#(true,#([0.000000,0.000000,0.000000],[0.000000,0.000000,0.000000]),#"
            "())))");
}

// The second face adds a smoothing group with its top bit set and material ID 65535. The tolerance
// is 1e-6 mm plus 1e-7 of the value. The final check requires that writing the mesh read back
// gives the same text, byte for byte.
TEST(MeshText, RoundTripKeepsEverythingInAnyUnit) {
  Mesh m = ExampleTriangle();
  m.setNumVerts(4, true);
  m.verts[3] = Point3(12.3456789f, -0.25f, 7.0f);
  m.setNumFaces(2, true);
  m.faces[1].setVerts(3, 2, 1);
  m.faces[1].setEdgeVisFlags(0, 1, 0);
  m.faces[1].setSmGroup(0x80000001u);
  m.faces[1].setMatID(65535);
  m.faces[0].setMatID(3);
  m.setNumMapFaces(1, 2, true);
  m.mapFaces(1)[1].setTVerts(2, 1, 0);
  for (double per : {1.0, 10.0, 1000.0, 25.4, 304.8}) {  // mm, cm, m, inches, feet
    std::string text = qmk::MeshToText(m, Matrix3(), per, true);
    Mesh back;
    std::string err;
    ASSERT_TRUE(qmk::TextToMesh(text, per, back, &err)) << err;
    ASSERT_EQ(back.getNumVerts(), 4);
    ASSERT_EQ(back.getNumFaces(), 2);
    for (int i = 0; i < 4; ++i)
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(back.verts[i][k] * per, m.verts[i][k] * per,
                    1e-6 + 1e-7 * std::abs(m.verts[i][k] * per))
            << "unit " << per;
    for (int i = 0; i < 2; ++i) EXPECT_EQ(back.faces[i], m.faces[i]) << i;
    // The top bit survives reading, even though a negative smoothing group is refused as broken
    // text.
    EXPECT_EQ(back.faces[1].smGroup, 0x80000001u);
    EXPECT_FALSE(back.mapSupport(0));
    ASSERT_TRUE(back.mapSupport(1));
    EXPECT_EQ(back.Map(1).tv, m.Map(1).tv);
    EXPECT_EQ(back.Map(1).tf, m.Map(1).tf);
    EXPECT_EQ(qmk::MeshToText(back, Matrix3(), per, true), text);
  }
}

TEST(MeshText, WholeMillimetresSurviveUnitsThatFloatsCannotHold) {
  // 1000 mm in metres is 1.0f exactly, but 0.001f is not 0.001: a float division would
  // write 999.999939. (In inches 1000 mm is 39.37008f, which no arithmetic can turn back
  // into a whole millimetre.)
  for (double per : {1000.0, 10.0, 1.0}) {
    Mesh back;
    // The error pointer may be null.
    ASSERT_TRUE(qmk::TextToMesh(kExample, per, back, nullptr));
    EXPECT_EQ(qmk::MeshToText(back, Matrix3(), per, true), kExample) << per;
  }
}

// (1000,0,0) is moved by (1,2,3) and then doubled, giving (2002,4,6). rfind with position 0 checks
// only the start of the text.
TEST(MeshText, TransformIsAppliedBeforeScaling) {
  Mesh m = ExampleTriangle();
  std::string t = qmk::MeshToText(m, TransMatrix(Point3(1, 2, 3)), 2.0, false);
  EXPECT_EQ(t.rfind("#(#([2.000000,4.000000,6.000000],[2002.000000,", 0), 0u) << t;
}

TEST(MeshText, RefusesBrokenTextAndLeavesNoMesh) {
  const char* bad[] = {
      "",
      "[1,2,3]",
      "#(#(),#(),#(),#(),#())",                          // five parts
      "#(#([0,0]),#(),#(),#(),#(),#())",                 // two-number point
      "#(#([0,0,x]),#(),#(),#(),#(),#())",               // not a number
      "#(#([0,0,0]),#([1,1,2]),#(),#(0),#(0),#())",      // face names vertex 2 of 1
      "#(#([0,0,0]),#([1,1,0]),#(),#(0),#(0),#())",      // vertex 0
      "#(#([0,0,0]),#([1,1,1]),#(),#(),#(0),#())",       // smoothing list too short
      "#(#([0,0,0]),#([1,1,1]),#(),#(-1),#(0),#())",     // negative smoothing group
      "#(#([0,0,0]),#([1,1,1]),#(#(2,#(1))),#(0),#(0),#())",  // hidden edge of face 2
      "#(#([0,0,0]),#([1,1,1]),#(#(1,#(4))),#(0),#(0),#())",  // edge 4
      "#(#([0,0,0]),#([1,1,1]),#(),#(0),#(0),#(#(true,#([0,0,0]),#([1,2,1]))))",  // map vertex
      "#(#([0,0,0]),#([1,1,1]),#(),#(0),#(0),#(#(true,#(),#([1,1,1],[1,1,1]))))",  // map faces
      "#(#([0,0,0],[1,0,0]),#([1,2,1]),#(),#(0),#(0),#(#(true,#([0,0,0]),#())))",  // dangling
      "#(x,#(),#(),#(),#(),#())",
  };
  // Every case starts from a full triangle, so a vertex count of 0 shows the failed read cleared
  // the mesh rather than leaving old data.
  for (const char* t : bad) {
    Mesh m = ExampleTriangle();
    std::string err;
    EXPECT_FALSE(qmk::TextToMesh(t, 1.0, m, &err)) << t;
    EXPECT_FALSE(err.empty()) << t;
    EXPECT_EQ(m.getNumVerts(), 0) << t;
  }
}

}  // namespace
