/*
 * Tests the mesh validator CheckAllData. Each case copies a fresh quad strip, confirms it passes,
 * applies one corruption, and expects a failure with a non-empty reason. A second test shows that
 * a dead vertex no face or edge refers to is accepted, even with a NaN position.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "tests/fixtures/meshes.h"

namespace {

// Each row breaks one invariant of a valid strip; the validator must notice every one.
TEST(MNMeshCheck, CatchesEachKindOfCorruption) {
  struct Case {
    const char* name;
    std::function<void(MNMesh&)> corrupt;
  } cases[] = {
      {"face on dead vertex", [](MNMesh& m) { m.V(0)->SetFlag(MN_DEAD); }},
      {"face corner out of range", [](MNMesh& m) { m.F(0)->vtx[2] = 99; }},
      {"repeated corner", [](MNMesh& m) { m.F(0)->vtx[2] = m.F(0)->vtx[0]; }},
      {"degree differs from lists", [](MNMesh& m) { m.F(0)->deg = 3; }},
      {"face on dead edge", [](MNMesh& m) { m.E(m.F(1)->edg[0])->SetFlag(MN_DEAD); }},
      {"edge against f1 winding", [](MNMesh& m) { std::swap(m.E(0)->v1, m.E(0)->v2); }},
      {"shared edge names wrong f2", [](MNMesh& m) { m.E(m.FindEdge(1, 4))->f2 = -1; }},
      {"edge on dead face", [](MNMesh& m) { m.F(1)->SetFlag(MN_DEAD); }},
      {"vertex edge list short", [](MNMesh& m) { const_cast<SmallIntVec&>(m.VEdges(1)).clear(); }},
      {"non-finite position", [](MNMesh& m) { m.P(5).x = NAN; }},
      {"map face degree",
       [](MNMesh& m) {
         // InitMap builds channel 1 before its face 0 is cut to three corners, so the map face no
         // longer matches its geometry face's degree.
         m.InitMap(1);
         m.M(1)->f[0].SetSize(3);
       }},
      {"map index out of range",
       [](MNMesh& m) {
         m.InitMap(1);
         m.M(1)->f[1].tv[0] = 50;
       }},
      {"map not parallel",
       [](MNMesh& m) {
         m.InitMap(0);
         m.M(0)->f.pop_back();
       }},
      {"bad diagonal",
       [](MNMesh& m) {
         m.F(0)->diag = {0, 7};
       }},
  };
  for (auto& c : cases) {
    // A new strip for each case keeps corruptions from piling up across rows.
    MNMesh m = fixtures::QuadStrip();
    std::string why;
    // The untouched strip is checked first, so a failure afterwards can only come from the change
    // just applied.
    ASSERT_TRUE(m.CheckAllData(&why)) << why;
    c.corrupt(m);
    EXPECT_FALSE(m.CheckAllData(&why)) << c.name;
    EXPECT_FALSE(why.empty()) << c.name;
  }
}

TEST(MNMeshCheck, DeadElementsNamedByNothingAreFine) {
  MNMesh m = fixtures::QuadStrip();
  int v = m.NewVert(Point3(5, 5, 5));
  m.V(v)->SetFlag(MN_DEAD);
  m.P(v).x = NAN;  // dead vertices are never read
  std::string why;
  EXPECT_TRUE(m.CheckAllData(&why)) << why;
}

}  // namespace
