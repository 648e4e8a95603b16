// Face triangulation. A face either carries diagonals (kept from the triangles it was built
// from, or set by RetriangulateFace) or is ear-clipped on the fly. Ear clipping works in the
// plane of the face: the corners are projected along the dominant axis of the Newell normal,
// keeping the winding counter-clockwise, so non-convex faces come out right. Triangles always
// keep the face's winding.
#include <algorithm>
#include <cmath>
#include <vector>

#include "host/mesh/mnmesh.h"

namespace {

struct P2 {
  double x, y;
};

double Cross(const P2& a, const P2& b, const P2& c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Inside or on the border of the counter-clockwise triangle abc.
bool InTriangle(const P2& p, const P2& a, const P2& b, const P2& c) {
  return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}

// Projects face corners into 2D so that the face winds counter-clockwise. False when the
// face has no area to speak of.
bool Project(const MNMesh& m, const MNFace& F, std::vector<P2>& out) {
  double nx = 0, ny = 0, nz = 0;
  for (int k = 0; k < F.deg; ++k) {
    const Point3& a = m.P(F.vtx[k]);
    const Point3& b = m.P(F.vtx[(k + 1) % F.deg]);
    nx += double(a.y - b.y) * (a.z + b.z);
    ny += double(a.z - b.z) * (a.x + b.x);
    nz += double(a.x - b.x) * (a.y + b.y);
  }
  double ax = std::fabs(nx), ay = std::fabs(ny), az = std::fabs(nz);
  if (!(ax + ay + az > 0)) return false;
  int drop = az >= ax && az >= ay ? 2 : (ay >= ax ? 1 : 0);
  double sign = drop == 2 ? nz : (drop == 1 ? ny : nx);
  out.resize(F.deg);
  for (int k = 0; k < F.deg; ++k) {
    const Point3& p = m.P(F.vtx[k]);
    // (y, z), (z, x), (x, y) are counter-clockwise about +x, +y, +z.
    double u = drop == 0 ? p.y : (drop == 1 ? p.z : p.x);
    double v = drop == 0 ? p.z : (drop == 1 ? p.x : p.y);
    out[k] = sign > 0 ? P2{u, v} : P2{v, u};
  }
  return true;
}

void Fan(int deg, Tab<int>& tri) {
  for (int k = 1; k + 1 < deg; ++k) tri.insert(tri.end(), {0, k, k + 1});
}

void EarClip(const std::vector<P2>& p, Tab<int>& tri) {
  const int n = int(p.size());
  if (n == 4) {
    // A quad splits through its reflex corner if it has one.
    bool reflex13 = Cross(p[0], p[1], p[2]) <= 0 || Cross(p[2], p[3], p[0]) <= 0;
    if (reflex13)
      tri.insert(tri.end(), {1, 2, 3, 3, 0, 1});
    else
      tri.insert(tri.end(), {0, 1, 2, 2, 3, 0});
    return;
  }
  std::vector<int> idx(n);
  for (int i = 0; i < n; ++i) idx[i] = i;
  int i = 1, misses = 0;
  while (idx.size() > 3) {
    int s = int(idx.size());
    i %= s;
    int a = idx[(i + s - 1) % s], b = idx[i], c = idx[(i + 1) % s];
    bool ear = Cross(p[a], p[b], p[c]) > 0;
    for (int j = 0; ear && j < s; ++j) {
      int q = idx[j];
      if (q == a || q == b || q == c) continue;
      if (InTriangle(p[q], p[a], p[b], p[c])) ear = false;
    }
    if (!ear && ++misses < s) {
      ++i;
      continue;
    }
    if (!ear) {
      // No clean ear (self-touching or degenerate outline): clip the most convex corner so
      // that the result still covers every corner.
      double best = -1e300;
      for (int j = 0; j < s; ++j) {
        double cr = Cross(p[idx[(j + s - 1) % s]], p[idx[j]], p[idx[(j + 1) % s]]);
        if (cr > best) {
          best = cr;
          i = j;
        }
      }
      a = idx[(i + s - 1) % s];
      b = idx[i];
      c = idx[(i + 1) % s];
    }
    tri.insert(tri.end(), {a, b, c});
    idx.erase(idx.begin() + i);
    misses = 0;
  }
  tri.insert(tri.end(), {idx[0], idx[1], idx[2]});
}

// Splits the corner cycle along the stored diagonals. False when they do not form a
// triangulation.
bool FromDiagonals(const MNFace& F, Tab<int>& tri) {
  const int n = F.deg;
  if (n == 4) {
    int a = std::min(F.diag[0], F.diag[1]), b = std::max(F.diag[0], F.diag[1]);
    if (a == 0 && b == 2)
      tri.insert(tri.end(), {0, 1, 2, 2, 3, 0});
    else if (a == 1 && b == 3)
      tri.insert(tri.end(), {1, 2, 3, 3, 0, 1});
    else
      return false;
    return true;
  }
  std::vector<std::vector<int>> polys(1);
  for (int k = 0; k < n; ++k) polys[0].push_back(k);
  for (int d = 0; d + 1 < F.diag.size(); d += 2) {
    int a = std::min(F.diag[d], F.diag[d + 1]), b = std::max(F.diag[d], F.diag[d + 1]);
    bool split = false;
    for (size_t pi = 0; pi < polys.size() && !split; ++pi) {
      auto& poly = polys[pi];
      int s = int(poly.size());
      int ia = int(std::find(poly.begin(), poly.end(), a) - poly.begin());
      int ib = int(std::find(poly.begin(), poly.end(), b) - poly.begin());
      if (ia == s || ib == s) continue;
      int gap = (ib - ia + s) % s;
      if (gap < 2 || gap > s - 2) return false;  // a side, not a diagonal
      std::vector<int> first, second;
      for (int k = ia;; k = (k + 1) % s) {
        first.push_back(poly[k]);
        if (k == ib) break;
      }
      for (int k = ib;; k = (k + 1) % s) {
        second.push_back(poly[k]);
        if (k == ia) break;
      }
      poly = std::move(first);
      polys.push_back(std::move(second));
      split = true;
    }
    if (!split) return false;
  }
  for (auto& poly : polys) {
    if (poly.size() != 3) return false;
    tri.insert(tri.end(), poly.begin(), poly.end());
  }
  return true;
}

}  // namespace

void MNMesh::GetTriangles(int f, Tab<int>& tri) const {
  tri.clear();
  if (f < 0 || f >= FNum()) return;
  const MNFace& F = f_[f];
  if (F.deg < 3) return;
  if (F.deg == 3) {
    tri.insert(tri.end(), {0, 1, 2});
    return;
  }
  if (F.diag.size() == 2 * (F.deg - 3)) {
    bool ok = true;
    for (int d : F.diag) ok &= d >= 0 && d < F.deg;
    if (ok && FromDiagonals(F, tri)) return;
    tri.clear();
  }
  std::vector<P2> p;
  if (!Project(*this, F, p)) {
    Fan(F.deg, tri);
    return;
  }
  EarClip(p, tri);
}

void MNMesh::RetriangulateFace(int f) {
  if (f < 0 || f >= FNum()) return;
  MNFace& F = f_[f];
  F.diag.clear();
  if (F.deg <= 3) return;
  Tab<int> tri;
  GetTriangles(f, tri);
  // Every side of a triangle joining corners that are not neighbours is a diagonal; each
  // one is shared by two triangles, so keep the copy whose first corner is the lower.
  for (int t = 0; t + 2 < tri.Count(); t += 3)
    for (int k = 0; k < 3; ++k) {
      int a = tri[t + k], b = tri[t + (k + 1) % 3];
      int gap = (b - a + F.deg) % F.deg;
      if (gap != 1 && gap != F.deg - 1 && a < b) {
        F.diag.push_back(a);
        F.diag.push_back(b);
      }
    }
}
