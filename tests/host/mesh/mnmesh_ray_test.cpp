/*
 * Tests IntersectRay, which returns the nearest hit face, the ray parameter, the face normal and
 * one barycentric weight per corner. A table of rays covers the roof, the box and a concave
 * hexagon, including ties, starts inside or on a face, and degenerate rays. Random vertical rays
 * over a large wavy grid check that the cell directly below is found. A last test checks that hits
 * follow position edits, copies, transforms, dead faces and flips.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "host/mesh/mnmesh_extrude.h"
#include "tests/fixtures/meshes.h"

namespace {

// An L-shaped hexagon in z = 0: the unit square (1..2, 1..2) is its notch.
MNMesh LHexagon() {
  MNMesh m;
  const Point3 p[6] = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}};
  for (const Point3& q : p) m.NewVert(q);
  int v[6] = {0, 1, 2, 3, 4, 5};
  m.CreateFace(6, v);
  // FillInMesh is called here, unlike the table's fixtures, so the hexagon comes back with its
  // edges built.
  m.FillInMesh();
  return m;
}

struct RayRow {
  const char* name;
  std::function<MNMesh()> mesh;
  Ray ray;
  // For a miss, at and norm are not compared.
  int face;  // -1: no hit
  // The parameter is measured in lengths of the ray's direction: a direction (0,0,-2) halves the
  // 4.5 of the unit-direction row to 2.25.
  float at;
  Point3 norm;
};

// A 45-degree roof slope has unit normal components of sqrt(0.5).
const float kR = std::sqrt(0.5f);
const Point3 kDown(0, 0, -1);

// Notable rows: a ray on the ridge gets face 0; a ray starting inside the box hits the far side at
// 0.5; starting on a face gives 0; rays in the face plane, with zero direction or with a NaN
// origin all miss.
const RayRow kRays[] = {
    {"down onto a slope", fixtures::GableRoof, Ray({2, 0.5f, 5}, kDown), 0, 4.5f, {0, -kR, kR}},
    {"down onto the ridge: the lower face wins the tie", fixtures::GableRoof,
     Ray({2, 1, 5}, kDown), 0, 4.0f, {0, -kR, kR}},
    {"along an eave edge's end", fixtures::GableRoof, Ray({0, 0, 3}, kDown), 0, 3.0f,
     {0, -kR, kR}},
    {"up from below hits the back of a slope", fixtures::GableRoof, Ray({3, 1.5f, -1}, {0, 0, 1}),
     1, 1.5f, {0, kR, kR}},
    {"a long direction measures in its own lengths", fixtures::GableRoof,
     Ray({2, 0.5f, 5}, {0, 0, -2}), 0, 2.25f, {0, -kR, kR}},
    {"pointing away", fixtures::GableRoof, Ray({2, 0.5f, 5}, {0, 0, 1}), -1, 0, {}},
    {"beside the roof", fixtures::GableRoof, Ray({5, 0.5f, 5}, kDown), -1, 0, {}},
    {"nearest side of the box from outside", fixtures::UnitBoxPoly,
     Ray({-3, 0.1f, 0.5f}, {1, 0, 0}), 5, 2.5f, {-1, 0, 0}},
    {"from inside the box, its far side", fixtures::UnitBoxPoly,
     Ray({0.1f, 0.1f, 0.5f}, {0, 0, 1}), 1, 0.5f, {0, 0, 1}},
    {"starting on a face", fixtures::UnitBoxPoly, Ray({0.1f, 0.1f, 1}, {0, 0, 1}), 1, 0, {0, 0, 1}},
    {"into the notch of a concave face", LHexagon, Ray({1.5f, 1.5f, 1}, kDown), -1, 0, {}},
    {"into an arm of a concave face", LHexagon, Ray({0.5f, 1.5f, 1}, kDown), 0, 1, {0, 0, 1}},
    {"in the plane of a face", LHexagon, Ray({-1, 0.5f, 0}, {1, 0, 0}), -1, 0, {}},
    {"no direction", LHexagon, Ray({0.5f, 0.5f, 1}, {0, 0, 0}), -1, 0, {}},
    {"not a number", LHexagon, Ray({NAN, 0.5f, 1}, kDown), -1, 0, {}},
};

TEST(MNMeshIntersectRay, TableOfRays) {
  for (const RayRow& r : kRays) {
    SCOPED_TRACE(r.name);
    MNMesh m = r.mesh();
    // Sentinel values that differ from every expected result, so a hit must overwrite them.
    float at = -1;
    Point3 n;
    int face = -7;
    Tab<float> bary;
    bool hit = m.IntersectRay(r.ray, at, n, face, bary);
    ASSERT_EQ(hit, r.face >= 0);
    if (!hit) continue;
    EXPECT_EQ(face, r.face);
    EXPECT_NEAR(at, r.at, 1e-6f);
    EXPECT_NEAR((n - r.norm).Length(), 0.0f, 1e-6f);
    // The corner weights rebuild the hit point.
    ASSERT_EQ(bary.Count(), m.F(face)->deg);
    Point3 p, want = r.ray.p + r.ray.dir * at;
    float sum = 0;
    for (int k = 0; k < bary.Count(); ++k) {
      EXPECT_GE(bary[k], 0.0f);
      sum += bary[k];
      p += m.P(m.F(face)->vtx[k]) * bary[k];
    }
    EXPECT_NEAR(sum, 1.0f, 1e-6f);
    EXPECT_NEAR((p - want).Length(), 0.0f, 1e-5f);
  }
}

// A wavy height field of nx by ny quads; quad (i, j) is j * nx + i.
MNMesh Terrain(int nx, int ny) {
  MNMesh m = fixtures::QuadGrid(nx, ny);
  for (int v = 0; v < m.VNum(); ++v)
    m.P(v).z = std::sin(m.P(v).x * 0.7f) * std::cos(m.P(v).y * 0.4f);
  return m;
}

TEST(MNMeshIntersectRay, VerticalRaysFindTheCellBelowThemOnALargeGrid) {
  const int nx = 60, ny = 40;
  MNMesh m = Terrain(nx, ny);
  unsigned seed = 12345;
  auto next = [&] {
    // Linear congruential step with a fixed seed, so every run casts the same rays; the top 24
    // bits of the state scale to [0,1).
    seed = seed * 1664525u + 1013904223u;
    return float(seed >> 8) / float(1u << 24);
  };
  for (int i = 0; i < 500; ++i) {
    // Keeps x and y at least 0.001 inside the grid's outer border.
    float x = 0.001f + next() * (nx - 0.002f), y = 0.001f + next() * (ny - 0.002f);
    // Stay clear of cell borders, where either neighbour is a right answer.
    if (std::fabs(x - std::round(x)) < 1e-3f || std::fabs(y - std::round(y)) < 1e-3f) continue;
    Ray ray(Point3(x, y, 10), kDown);
    float at;
    Point3 n;
    int face;
    Tab<float> bary;
    ASSERT_TRUE(m.IntersectRay(ray, at, n, face, bary)) << x << " " << y;
    // For example, x 12.3 and y 5.7 give quad 5*60+12 = 312.
    EXPECT_EQ(face, int(y) * nx + int(x)) << x << " " << y;
    float lo = 1e9f, hi = -1e9f;
    for (int v : m.F(face)->vtx) {
      lo = std::min(lo, m.P(v).z);
      hi = std::max(hi, m.P(v).z);
    }
    // The ray starts at z 10 with a unit downward direction, so the hit height is 10 - at, and it
    // must lie within the cell's corner heights.
    float z = 10 - at;
    EXPECT_TRUE(z >= lo - 1e-5f && z <= hi + 1e-5f) << z;
  }
}

TEST(MNMeshIntersectRay, EditsBetweenCastsAreSeen) {
  MNMesh m = fixtures::QuadGrid(4, 4);
  Ray ray(Point3(1.5f, 1.5f, 5), kDown);
  float at;
  Point3 n;
  ASSERT_TRUE(m.IntersectRay(ray, at, n));
  // The flat 4x4 grid lies at z 0, five units below the ray start.
  EXPECT_FLOAT_EQ(at, 5.0f);

  // The copy keeps the z 0 positions, so it must still report 5 after the original is raised to z
  // 2.
  MNMesh copy = m;  // copies answer alike, whichever casts first
  for (int v = 0; v < m.VNum(); ++v) m.P(v).z = 2;
  ASSERT_TRUE(m.IntersectRay(ray, at, n));
  EXPECT_FLOAT_EQ(at, 3.0f);
  ASSERT_TRUE(copy.IntersectRay(ray, at, n));
  EXPECT_FLOAT_EQ(at, 5.0f);

  // Moved away whole: the old place is empty, the new one is hit.
  MNMesh moved = copy;
  // Shifted 10 along x, the grid no longer lies under x 1.5, but it does lie under x 11.5.
  moved.Transform(TransMatrix(Point3(10, 0, 0)));
  EXPECT_FALSE(moved.IntersectRay(ray, at, n));
  EXPECT_TRUE(moved.IntersectRay(Ray(Point3(11.5f, 1.5f, 5), kDown), at, n));

  // A dead face is no longer hit; the ray goes through the hole.
  m.F(5)->SetFlag(MN_DEAD);
  EXPECT_FALSE(m.IntersectRay(ray, at, n));
  // A flipped face is hit from either side all the same.
  copy.FlipNormal(5);
  ASSERT_TRUE(copy.IntersectRay(ray, at, n));
  // The returned normal follows the flipped winding, pointing down.
  EXPECT_EQ(n, Point3(0, 0, -1));

  MNMesh empty;
  EXPECT_FALSE(empty.IntersectRay(ray, at, n));
}

}  // namespace
