// Ray casts against a polygon mesh. The live faces are cut into triangles (each face's own
// triangulation) and kept in a bounding volume hierarchy built once: a binary tree of boxes
// split at the median along the widest axis, leaves of a few triangles. Triangle tests run in
// double precision with a little tolerance on the barycentric bounds, so that a ray through a
// shared edge or corner hits at least one of its faces.
//
// Callers edit meshes freely between casts, so the index checks itself against the mesh on
// every cast, cheaply: the vertex records are compared whole in one memory compare (any moved,
// added or killed vertex shows), the face count must match, and each face a ray meets must
// still have the corners and diagonals it had; otherwise the index is rebuilt. Edits that
// keep every vertex and the face count yet change faces no ray has met since are the one
// thing this cannot see (a dead face brought back to life, say).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/mesh/mnmesh_extrude.h"

namespace {

// Triangles per leaf: few enough that leaves test quickly, enough to keep the tree shallow.
constexpr int kLeafSize = 4;
// Barycentric slack, relative: hits this close outside a triangle still count.
constexpr double kBaryTolerance = 1e-7;

struct Tri {
  int face;
  int c[3];  // corner positions in the face
};

struct Node {
  float lo[3], hi[3];
  int first = 0, count = 0;  // a leaf's triangles; count 0 for an inner node
  int right = -1;            // an inner node's second child; the first follows it
};

double Dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
void Cross(const double* a, const double* b, double* r) {
  r[0] = a[1] * b[2] - a[2] * b[1];
  r[1] = a[2] * b[0] - a[0] * b[2];
  r[2] = a[0] * b[1] - a[1] * b[0];
}

}  // namespace

struct MNRayIndex {
  std::vector<Tri> tris;
  std::vector<Node> nodes;
  // What the index was built from: the vertex records, and per face (-1 when dead) an offset
  // into sig, which holds the face's degree, corners, diagonal count and diagonals.
  std::vector<MNVert> verts;
  std::vector<int> faceAt, sig;

  // Vertex records are compared whole: positions and flags (a vertex killed or moved shows).
  bool VertsMatch(const std::vector<MNVert>& v) const {
    static_assert(sizeof(MNVert) == sizeof(DWORD) + sizeof(Point3), "MNVert has padding");
    return v.size() == verts.size() &&
           (v.empty() || std::memcmp(v.data(), verts.data(), v.size() * sizeof(MNVert)) == 0);
  }

  bool FaceMatches(const MNFace& F, int f) const {
    int i = faceAt[f];
    if (i < 0 || F.GetFlag(MN_DEAD) || sig[i++] != F.deg) return false;
    for (int v : F.vtx)
      if (sig[i++] != v) return false;
    if (sig[i++] != F.diag.size()) return false;
    for (int d : F.diag)
      if (sig[i++] != d) return false;
    return true;
  }

  void Build(const MNMesh& m, const std::vector<MNVert>& v) {
    verts = v;
    faceAt.assign(m.FNum(), -1);
    Tab<int> corners;
    for (int f = 0; f < m.FNum(); ++f) {
      const MNFace& F = *m.F(f);
      if (F.GetFlag(MN_DEAD)) continue;
      faceAt[f] = int(sig.size());
      sig.push_back(F.deg);
      sig.insert(sig.end(), F.vtx.begin(), F.vtx.end());
      sig.push_back(F.diag.size());
      sig.insert(sig.end(), F.diag.begin(), F.diag.end());
      corners.clear();
      m.GetTriangles(f, corners);
      for (int t = 0; t + 2 < corners.Count(); t += 3)
        tris.push_back({f, {corners[t], corners[t + 1], corners[t + 2]}});
    }
    if (tris.empty()) return;
    std::vector<Point3> centre(tris.size());
    for (size_t t = 0; t < tris.size(); ++t) {
      const MNFace& F = *m.F(tris[t].face);
      centre[t] =
          (m.P(F.vtx[tris[t].c[0]]) + m.P(F.vtx[tris[t].c[1]]) + m.P(F.vtx[tris[t].c[2]])) / 3.0f;
    }
    std::vector<int> order(tris.size());
    for (size_t t = 0; t < order.size(); ++t) order[t] = int(t);
    nodes.reserve(2 * tris.size() / kLeafSize + 1);
    Split(m, order, centre, 0, int(order.size()));
    std::vector<Tri> sorted(tris.size());
    for (size_t t = 0; t < order.size(); ++t) sorted[t] = tris[order[t]];
    tris = std::move(sorted);
    // Pad every box a little so that float rounding of the slab test never loses a hit on a
    // box face.
    const Node& root = nodes[0];
    float pad = 1e-5f * std::max({root.hi[0] - root.lo[0], root.hi[1] - root.lo[1],
                                  root.hi[2] - root.lo[2], 1e-3f});
    for (Node& n : nodes)
      for (int i = 0; i < 3; ++i) {
        n.lo[i] -= pad;
        n.hi[i] += pad;
      }
  }

  int Split(const MNMesh& m, std::vector<int>& order, const std::vector<Point3>& centre, int b,
            int e) {
    int id = int(nodes.size());
    nodes.emplace_back();
    Node n;
    for (int i = 0; i < 3; ++i) {
      n.lo[i] = INFINITY;
      n.hi[i] = -INFINITY;
    }
    float clo[3] = {INFINITY, INFINITY, INFINITY}, chi[3] = {-INFINITY, -INFINITY, -INFINITY};
    for (int t = b; t < e; ++t) {
      const Tri& tr = tris[order[t]];
      const MNFace& F = *m.F(tr.face);
      for (int c : tr.c) {
        const Point3& p = m.P(F.vtx[c]);
        for (int i = 0; i < 3; ++i) {
          n.lo[i] = std::min(n.lo[i], p[i]);
          n.hi[i] = std::max(n.hi[i], p[i]);
        }
      }
      for (int i = 0; i < 3; ++i) {
        clo[i] = std::min(clo[i], centre[order[t]][i]);
        chi[i] = std::max(chi[i], centre[order[t]][i]);
      }
    }
    if (e - b <= kLeafSize) {
      n.first = b;
      n.count = e - b;
      nodes[id] = n;
      return id;
    }
    int axis = 0;
    for (int i = 1; i < 3; ++i)
      if (chi[i] - clo[i] > chi[axis] - clo[axis]) axis = i;
    int mid = (b + e) / 2;
    std::nth_element(order.begin() + b, order.begin() + mid, order.begin() + e,
                     [&](int x, int y) { return centre[x][axis] < centre[y][axis]; });
    nodes[id] = n;
    Split(m, order, centre, b, mid);
    int right = Split(m, order, centre, mid, e);
    nodes[id].right = right;
    return id;
  }

  enum Result { kMiss, kHit, kStale };

  // Nearest hit; kStale when a face met on the way is no longer what the index holds.
  Result Cast(const MNMesh& m, const double* o, const double* d, double& best, double& bu,
              double& bv, int& bestTri) const {
    best = INFINITY;
    bestTri = -1;
    if (nodes.empty()) return kMiss;
    auto boxHit = [&](const Node& n) {
      double t0 = 0, t1 = best;
      for (int i = 0; i < 3; ++i) {
        if (d[i] == 0) {
          if (o[i] < n.lo[i] || o[i] > n.hi[i]) return false;
          continue;
        }
        double a = (n.lo[i] - o[i]) / d[i], b = (n.hi[i] - o[i]) / d[i];
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return false;
      }
      return true;
    };

    // The tree is balanced by median splits, so its depth stays far below the stack size.
    int stack[64];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
      const int id = stack[--top];
      const Node& n = nodes[id];
      if (!boxHit(n)) continue;
      if (n.count == 0) {
        stack[top++] = n.right;
        stack[top++] = id + 1;
        continue;
      }
      for (int t = n.first; t < n.first + n.count; ++t) {
        const Tri& tr = tris[t];
        if (tr.face >= m.FNum()) return kStale;
        const MNFace& F = *m.F(tr.face);
        if (!FaceMatches(F, tr.face)) return kStale;
        const Point3 &A = m.P(F.vtx[tr.c[0]]), &B = m.P(F.vtx[tr.c[1]]), &C = m.P(F.vtx[tr.c[2]]);
        double e1[3] = {double(B.x) - A.x, double(B.y) - A.y, double(B.z) - A.z};
        double e2[3] = {double(C.x) - A.x, double(C.y) - A.y, double(C.z) - A.z};
        double pv[3], qv[3];
        Cross(d, e2, pv);
        double det = Dot(e1, pv);
        if (det == 0) continue;  // the ray runs in the triangle's plane
        double inv = 1.0 / det;
        double tv[3] = {o[0] - A.x, o[1] - A.y, o[2] - A.z};
        double u = Dot(tv, pv) * inv;
        if (u < -kBaryTolerance || u > 1 + kBaryTolerance) continue;
        Cross(tv, e1, qv);
        double v = Dot(d, qv) * inv;
        if (v < -kBaryTolerance || u + v > 1 + kBaryTolerance) continue;
        double s = Dot(e2, qv) * inv;
        if (s < 0) continue;
        if (s < best || (s == best && bestTri >= 0 && tr.face < tris[bestTri].face)) {
          best = s;
          bu = u;
          bv = v;
          bestTri = t;
        }
      }
    }
    return bestTri >= 0 ? kHit : kMiss;
  }
};

bool MNMesh::IntersectRay(const Ray& ray, float& at, Point3& norm, int& face,
                          Tab<float>& bary) const {
  const double o[3] = {ray.p.x, ray.p.y, ray.p.z}, d[3] = {ray.dir.x, ray.dir.y, ray.dir.z};
  for (int i = 0; i < 3; ++i)
    if (!std::isfinite(o[i]) || !std::isfinite(d[i])) return false;
  if (d[0] == 0 && d[1] == 0 && d[2] == 0) return false;

  double best = 0, bu = 0, bv = 0;
  int bestTri = -1;
  MNRayIndex::Result r = MNRayIndex::kStale;
  for (int attempt = 0; attempt < 2 && r == MNRayIndex::kStale; ++attempt) {
    if (attempt > 0 || !rayIndex_ || int(rayIndex_->faceAt.size()) != FNum() ||
        !rayIndex_->VertsMatch(v_)) {
      auto index = std::make_shared<MNRayIndex>();
      index->Build(*this, v_);
      rayIndex_ = std::move(index);
    }
    r = rayIndex_->Cast(*this, o, d, best, bu, bv, bestTri);
  }
  if (r != MNRayIndex::kHit) return false;

  const Tri& tr = rayIndex_->tris[bestTri];
  at = float(best);
  face = tr.face;
  norm = GetFaceNormal(face, true);
  double w[3] = {std::max(0.0, 1 - bu - bv), std::max(0.0, bu), std::max(0.0, bv)};
  double sum = w[0] + w[1] + w[2];
  bary.assign(f_[face].deg, 0.0f);
  for (int i = 0; i < 3; ++i) bary[tr.c[i]] = float(w[i] / sum);
  return true;
}

bool MNMesh::IntersectRay(const Ray& ray, float& at, Point3& norm) const {
  int face;
  Tab<float> bary;
  return IntersectRay(ray, at, norm, face, bary);
}
