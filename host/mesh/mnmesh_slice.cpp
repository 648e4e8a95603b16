// MNMesh::Slice: cuts the mesh with the plane N.p = offset.
//
// One pass classifies every vertex (+, - or on the plane within thresh); one pass over the
// edges splits those whose ends lie on opposite sides (SplitEdge) when an in-scope face uses
// them. Only faces next to a split edge or an on-plane vertex can cross the plane, so only
// those are looked at: each crossing in-scope face is cut (SplitFace) between the on-plane
// corners where its boundary goes from one side to the other. A convex face has two such
// crossings; a concave face may have more, which are paired along the cut line as a line
// crosses a polygon: in, out, in, out. The new edges are marked MN_SEL and nothing else.
// Splitting and removing then work from the side of each face.
#include <algorithm>
#include <cmath>
#include <vector>

#include "host/mesh/mnmesh_topo.h"

namespace {

bool Finite(const Point3& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// +1 when the face has corners on the positive side only (or lies in the plane), -1 when on
// the negative side only, 0 when it has both.
int FaceSide(const MNFace& F, const std::vector<signed char>& side) {
  bool pos = false, neg = false;
  for (int k = 0; k < F.deg; ++k) {
    pos |= side[F.vtx[k]] > 0;
    neg |= side[F.vtx[k]] < 0;
  }
  return pos && neg ? 0 : (neg ? -1 : 1);
}

}  // namespace

bool MNMesh::Slice(const Point3& N, float offset, float thresh, bool split, bool remove,
                   bool flaggedFacesOnly, DWORD faceFlags) {
  if (!Finite(N) || !std::isfinite(offset) || !std::isfinite(thresh) || thresh < 0) return false;
  double nx = N.x, ny = N.y, nz = N.z, off = offset;
  double len = std::sqrt(nx * nx + ny * ny + nz * nz);
  if (!(len > 0) || !std::isfinite(len)) return false;
  // A unit normal is taken as given so that planes through exact coordinates stay exact.
  if (std::fabs(len - 1.0) > 1e-6) {
    nx /= len, ny /= len, nz /= len, off /= len;
  }
  if (!MNTopo::EnsureFilled(*this)) return false;

  auto dist = [&](int v) {
    const Point3& p = v_[v].p;
    return nx * p.x + ny * p.y + nz * p.z - off;
  };
  auto inScope = [&](int f) {
    return f >= 0 && !f_[f].GetFlag(MN_DEAD) &&
           (!flaggedFacesOnly || (f_[f].flags & faceFlags) != 0);
  };

  const int nv0 = VNum();
  std::vector<signed char> side(nv0, 0);
  std::vector<int> onPlane;
  for (int v = 0; v < nv0; ++v) {
    if (v_[v].GetFlag(MN_DEAD)) continue;
    double d = dist(v);
    side[v] = d > thresh ? 1 : (d < -thresh ? -1 : 0);
    if (side[v] == 0) onPlane.push_back(v);
  }

  // Crossed edges get their cut vertex; neighbours out of scope gain it as a corner too.
  std::vector<int> cand;
  const int ne0 = ENum();
  for (int e = 0; e < ne0; ++e) {
    const MNEdge& E = e_[e];
    if (E.GetFlag(MN_DEAD) || side[E.v1] * side[E.v2] >= 0) continue;
    int f1 = E.f1, f2 = E.f2;
    if (!inScope(f1) && !inScope(f2)) continue;
    double d1 = dist(E.v1), d2 = dist(E.v2);
    int nv = SplitEdge(e, float(d1 / (d1 - d2)));
    if (nv < 0) continue;
    Point3& p = v_[nv].p;
    double d = dist(nv);
    p = Point3(p.x - nx * d, p.y - ny * d, p.z - nz * d);
    side.push_back(0);
    onPlane.push_back(nv);
    if (inScope(f1)) cand.push_back(f1);
    if (inScope(f2)) cand.push_back(f2);
  }
  for (int v = 0; v < nv0; ++v) {
    if (side[v] != 0 || v_[v].GetFlag(MN_DEAD)) continue;
    for (int f : vfac_[v])
      if (inScope(f)) cand.push_back(f);
  }
  std::sort(cand.begin(), cand.end());
  cand.erase(std::unique(cand.begin(), cand.end()), cand.end());

  struct Crossing {
    int first, last;  // on-plane corner vertices of the run, in face order
    double lo = 0, hi = 0;
  };
  std::vector<Crossing> cross;
  std::vector<int> pieces;
  for (int f : cand) {
    const MNFace& F = f_[f];
    int deg = F.deg, start = -1;
    for (int k = 0; k < deg && start < 0; ++k)
      if (side[F.vtx[k]] != 0) start = k;
    if (start < 0) continue;
    // Runs of on-plane corners between opposite sides are where the boundary crosses.
    cross.clear();
    int prev = side[F.vtx[start]], runFirst = -1, runLast = -1;
    for (int i = 1; i <= deg; ++i) {
      int v = F.vtx[(start + i) % deg], s = side[v];
      if (s == 0) {
        if (runFirst < 0) runFirst = v;
        runLast = v;
        continue;
      }
      if (runFirst >= 0 && s != prev) cross.push_back({runFirst, runLast});
      runFirst = -1;
      prev = s;
    }
    if (cross.size() < 2) continue;

    std::vector<std::pair<int, int>> chords;
    bool simple =
        cross.size() == 2 && cross[0].first == cross[0].last && cross[1].first == cross[1].last;
    if (simple) {
      chords.push_back({cross[0].first, cross[1].first});
    } else {
      // Order the crossings along the cut line and join them in pairs, nearest ends facing.
      Point3 fn = GetFaceNormal(f, false);
      double lx = ny * fn.z - nz * fn.y, ly = nz * fn.x - nx * fn.z, lz = nx * fn.y - ny * fn.x;
      auto at = [&](int v) { return lx * v_[v].p.x + ly * v_[v].p.y + lz * v_[v].p.z; };
      for (Crossing& c : cross) {
        double a = at(c.first), b = at(c.last);
        if (b < a) std::swap(c.first, c.last), std::swap(a, b);
        c.lo = a, c.hi = b;
      }
      std::sort(cross.begin(), cross.end(),
                [](const Crossing& a, const Crossing& b) { return a.lo + a.hi < b.lo + b.hi; });
      for (size_t i = 0; i + 1 < cross.size(); i += 2)
        chords.push_back({cross[i].last, cross[i + 1].first});
    }

    pieces.assign(1, f);
    for (auto [va, vb] : chords) {
      if (va == vb) continue;
      int p = -1, ia = -1, ib = -1;
      for (int q : pieces) {
        ia = f_[q].VertIndex(va), ib = f_[q].VertIndex(vb);
        if (ia >= 0 && ib >= 0) {
          p = q;
          break;
        }
      }
      if (p < 0) continue;
      // The new face takes the part whose corners lie on the negative side.
      auto firstSide = [&](int from, int to) {
        const MNFace& Q = f_[p];
        for (int k = (from + 1) % Q.deg; k != to; k = (k + 1) % Q.deg)
          if (side[Q.vtx[k]] != 0) return int(side[Q.vtx[k]]);
        return 0;
      };
      int sa = firstSide(ia, ib), sb = firstSide(ib, ia);
      int nf = -1;
      if (sa < 0 || (sa == 0 && sb > 0))
        nf = SplitFace(p, ia, ib);
      else if (sa > 0 || sb < 0)
        nf = SplitFace(p, ib, ia);
      if (nf < 0) continue;
      e_[ENum() - 1].flags = MN_SEL;
      pieces.push_back(nf);
    }
  }

  if (split) {
    BitArray cut(ENum()), keep(FNum());
    for (int v : onPlane) {
      for (int e : vedg_[v]) {
        const MNEdge& E = e_[e];
        if (side[E.OtherVert(v)] != 0 || E.f1 < 0 || E.f2 < 0 || E.f1 == E.f2) continue;
        if (!inScope(E.f1) && !inScope(E.f2)) continue;
        int s1 = FaceSide(f_[E.f1], side), s2 = FaceSide(f_[E.f2], side);
        if (s1 * s2 >= 0) continue;
        cut.Set(e);
        keep.Set(s1 > 0 ? E.f1 : E.f2);
      }
    }
    int before = VNum();
    if (!cut.IsEmpty()) SeparateAlongEdges(cut, &keep);
    // Every vertex a slice makes starts with no flags, copies of old vertices included, so
    // callers can tell the vertices they had from the ones the cut made.
    for (int v = before; v < VNum(); ++v) v_[v].flags = 0;
  }
  side.resize(VNum(), 0);

  if (remove) {
    std::vector<int> edges, verts;
    for (int f = 0; f < FNum(); ++f) {
      if (!inScope(f) || FaceSide(f_[f], side) >= 0) continue;
      const MNFace& F = f_[f];
      edges.insert(edges.end(), F.edg.begin(), F.edg.end());
      verts.insert(verts.end(), F.vtx.begin(), F.vtx.end());
      KillFace(f);
    }
    MNTopo::KillOrphans(*this, edges, verts);
  }
  return true;
}
