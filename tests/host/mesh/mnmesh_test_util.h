// Small readers over an MNMesh shared by the edit and slice tests.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/mesh/mnmesh.h"

namespace meshtest {

// Tallies live vertices, edges and faces; the defaulted == lets EXPECT_EQ compare two tallies
// field by field.
struct Counts {
  int v = 0, e = 0, f = 0;
  bool operator==(const Counts&) const = default;
};

// GoogleTest prints a Counts through this when an EXPECT_EQ on two tallies fails.
inline std::ostream& operator<<(std::ostream& o, const Counts& c) {
  return o << "{v " << c.v << ", e " << c.e << ", f " << c.f << "}";
}

// Dead elements stay in the arrays, so VNum, ENum and FNum overcount; negating the MN_DEAD flag
// adds 1 for each live entry and 0 for each dead one.
inline Counts Live(const MNMesh& m) {
  Counts c;
  for (int i = 0; i < m.VNum(); ++i) c.v += !m.V(i)->GetFlag(MN_DEAD);
  for (int i = 0; i < m.ENum(); ++i) c.e += !m.E(i)->GetFlag(MN_DEAD);
  for (int i = 0; i < m.FNum(); ++i) c.f += !m.F(i)->GetFlag(MN_DEAD);
  return c;
}

// Wraps CheckAllData so that a failed check carries its reason string into the test's failure
// message.
inline ::testing::AssertionResult Valid(const MNMesh& m) {
  std::string why;
  if (m.CheckAllData(&why)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << why;
}

// Indices come out ascending, and dead edges are skipped even if they still carry the flag.
inline std::vector<int> EdgesWith(const MNMesh& m, DWORD flag) {
  std::vector<int> out;
  for (int e = 0; e < m.ENum(); ++e)
    if (!m.E(e)->GetFlag(MN_DEAD) && m.E(e)->GetFlag(flag)) out.push_back(e);
  return out;
}

// Sums the cross products of consecutive vertex positions around the face, wrapping from the last
// vertex to the first; half the length is the area of a planar polygon. For example, a unit square
// in z = 0 gives a sum of (0, 0, 2), so the area is 1.
inline float FaceArea(const MNMesh& m, int f) {
  const MNFace& F = *m.F(f);
  Point3 n;
  for (int k = 0; k < F.deg; ++k) n += m.P(F.vtx[k]) ^ m.P(F.vtx[(k + 1) % F.deg]);
  return 0.5f * n.Length();
}

// Accumulates in double over live faces only.
inline double Area(const MNMesh& m) {
  double a = 0;
  for (int f = 0; f < m.FNum(); ++f)
    if (!m.F(f)->GetFlag(MN_DEAD)) a += FaceArea(m, f);
  return a;
}

// For a closed box, the result is 8 - 12 + 6 = 2.
inline int Euler(const MNMesh& m) {
  Counts c = Live(m);
  return c.v - c.e + c.f;
}

// Connected pieces of live faces, joined through shared edges.
inline int Pieces(const MNMesh& m) {
  // Marks faces reached so far; dead faces are skipped only as starting points, and each new
  // starting face counts one more piece.
  std::vector<int> seen(m.FNum(), 0);
  int n = 0;
  for (int s = 0; s < m.FNum(); ++s) {
    if (seen[s] || m.F(s)->GetFlag(MN_DEAD)) continue;
    ++n;
    std::vector<int> stack{s};
    seen[s] = 1;
    while (!stack.empty()) {
      int f = stack.back();
      stack.pop_back();
      // A border edge has f1 or f2 below zero, which the g >= 0 test drops.
      for (int e : m.F(f)->edg)
        for (int g : {m.E(e)->f1, m.E(e)->f2})
          if (g >= 0 && !seen[g]) seen[g] = 1, stack.push_back(g);
    }
  }
  return n;
}

}  // namespace meshtest
