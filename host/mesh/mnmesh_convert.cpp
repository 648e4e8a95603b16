// Conversions between the triangle mesh and the polygon mesh.
//
// From triangles: vertices keep their indices (a non-finite one is kept dead, and triangles
// on it are skipped, as are triangles with bad or repeated corners). With joining, triangles
// meeting across an edge hidden on both sides, with equal material, smoothing and map
// corners, are grouped; a group whose outline is one simple loop becomes one polygon whose
// diagonals are the joined edges, so it triangulates back into the same triangles. A group
// that is not such a disc (a ring, a pinch) is merged pair by pair instead, each merge kept
// only while the outline stays simple.
//
// To triangles: live faces in order, each by its triangulation; polygon sides visible unless
// their edge carries MN_EDGE_INVIS, diagonals hidden; dead vertices dropped.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "host/mesh/mesh.h"
#include "host/mesh/mnmesh.h"

namespace {

bool Finite(const Point3& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

int Find(std::vector<int>& parent, int x) {
  while (parent[x] != x) x = parent[x] = parent[parent[x]];
  return x;
}

// Half-edge k of triangle t runs from corner k to corner k + 1; id 3t + k.
struct TriTopo {
  std::vector<char> valid;
  std::vector<int> twin;  // the opposite half-edge, or -1
};

TriTopo MatchHalfEdges(const Mesh& from, const std::vector<char>& deadVert) {
  const int nf = from.numFaces, nv = from.numVerts;
  TriTopo t;
  t.valid.assign(nf, 0);
  t.twin.assign(3 * size_t(nf), -1);
  for (int f = 0; f < nf; ++f) {
    const DWORD* v = from.faces[f].v;
    bool ok = v[0] < DWORD(nv) && v[1] < DWORD(nv) && v[2] < DWORD(nv) && v[0] != v[1] &&
              v[1] != v[2] && v[2] != v[0];
    for (int k = 0; ok && k < 3; ++k) ok = !deadVert[v[k]];
    t.valid[f] = ok;
  }
  // Half-edges listed by their lower vertex, threaded through flat arrays.
  std::vector<int> head(nv, -1), next(3 * size_t(nf), -1);
  for (int f = 0; f < nf; ++f) {
    if (!t.valid[f]) continue;
    for (int k = 0; k < 3; ++k) {
      int h = 3 * f + k;
      int a = int(from.faces[f].v[k]), b = int(from.faces[f].v[(k + 1) % 3]);
      int key = std::min(a, b);
      for (int o = head[key]; o >= 0; o = next[o]) {
        if (t.twin[o] >= 0) continue;
        int of = o / 3, ok = o % 3;
        if (int(from.faces[of].v[ok]) == b && int(from.faces[of].v[(ok + 1) % 3]) == a) {
          t.twin[o] = h;
          t.twin[h] = o;
          break;
        }
      }
      next[h] = head[key];
      head[key] = h;
    }
  }
  return t;
}

// Polygons under construction, flat: corners as half-edge ids (each corner starts a boundary
// half-edge, in winding order) and the joined half-edges inside, which become diagonals.
struct Polys {
  std::vector<int> corners, cornerStart{0};
  std::vector<int> inner, innerStart{0};
  int Count() const { return int(cornerStart.size()) - 1; }
  void Close() {
    cornerStart.push_back(int(corners.size()));
    innerStart.push_back(int(inner.size()));
  }
  void Rollback() {
    corners.resize(cornerStart.back());
    inner.resize(innerStart.back());
  }
};

}  // namespace

static void BuildFromTri(MNMesh& out, const Mesh& from, bool join) {
  out.Clear();
  const int nv = from.numVerts, nf = from.numFaces;
  std::vector<char> deadVert(nv, 0);
  out.setNumVerts(nv);
  for (int i = 0; i < nv; ++i) {
    if (Finite(from.verts[i])) {
      out.P(i) = from.verts[i];
    } else {
      deadVert[i] = 1;
      out.V(i)->SetFlag(MN_DEAD);
    }
    if (from.vertSel[i]) out.V(i)->SetFlag(MN_SEL);
  }
  TriTopo topo = MatchHalfEdges(from, deadVert);
  const auto& faces = from.faces;
  auto vert = [&](int h) { return int(faces[h / 3].v[h % 3]); };
  auto hidden = [&](int h) { return !faces[h / 3].getEdgeVis(h % 3); };

  // Live channels; map corners that cannot be read point at one added zero map vertex.
  std::vector<int> chans;
  for (int ch = -Mesh::kHidden; ch < from.getNumMaps(); ++ch)
    if (from.mapSupport(ch)) chans.push_back(ch);
  std::vector<int> zeroVert(chans.size(), -1);
  auto mapCorner = [&](size_t ci, int h) -> int {
    const MeshMap& m = from.Map(chans[ci]);
    int f = h / 3;
    if (f < m.tf.Count() && m.tf[f].t[h % 3] < DWORD(m.tv.Count())) return int(m.tf[f].t[h % 3]);
    return -1;
  };

  auto joinable = [&](int h) {
    int o = topo.twin[h];
    if (o < 0 || !hidden(h) || !hidden(o)) return false;
    const Face &a = faces[h / 3], &b = faces[o / 3];
    if (a.getMatID() != b.getMatID() || a.smGroup != b.smGroup) return false;
    int hn = 3 * (h / 3) + (h % 3 + 1) % 3, on = 3 * (o / 3) + (o % 3 + 1) % 3;
    for (size_t ci = 0; ci < chans.size(); ++ci) {
      int h0 = mapCorner(ci, h), h1 = mapCorner(ci, hn);
      if (h0 < 0 || h1 < 0 || h0 != mapCorner(ci, on) || h1 != mapCorner(ci, o)) return false;
    }
    return true;
  };

  // Groups of triangles joined across hidden edges.
  std::vector<int> parent(nf);
  std::iota(parent.begin(), parent.end(), 0);
  std::vector<char> joined(3 * size_t(nf), 0);
  if (join) {
    for (int h = 0; h < 3 * nf; ++h) {
      int o = topo.twin[h];
      if (!topo.valid[h / 3] || o < h || !joinable(h)) continue;
      joined[h] = joined[o] = 1;
      int a = Find(parent, h / 3), b = Find(parent, o / 3);
      if (a != b) parent[std::max(a, b)] = std::min(a, b);
      // A joined edge inside one group already closes a cycle: the group is not a disc,
      // which the outline check below finds.
    }
  }

  // Triangles of each group, groups in the order of their lowest triangle.
  std::vector<int> groupStart(nf + 1, 0), members;
  for (int f = 0; f < nf; ++f)
    if (topo.valid[f]) ++groupStart[Find(parent, f) + 1];
  for (int f = 0; f < nf; ++f) groupStart[f + 1] += groupStart[f];
  members.resize(groupStart[nf]);
  {
    std::vector<int> fill(groupStart.begin(), groupStart.end() - 1);
    for (int f = 0; f < nf; ++f)
      if (topo.valid[f]) members[fill[Find(parent, f)]++] = f;
  }

  std::vector<int> outFrom(nv, -1);  // boundary half-edge leaving a vertex, during tracing
  std::vector<int> seen(nv, -1);
  std::vector<int> owner;  // piece of a half-edge, for groups merged pair by pair
  Polys polys;

  auto traceDisc = [&](int g) {
    // One simple loop of boundary half-edges covering them all, with T = n - 2.
    int first = -1, count = 0, tris = groupStart[g + 1] - groupStart[g];
    bool ok = true;
    for (int i = groupStart[g]; i < groupStart[g + 1]; ++i)
      for (int k = 0; k < 3; ++k) {
        int h = 3 * members[i] + k;
        if (joined[h]) {
          if (topo.twin[h] > h) polys.inner.push_back(h);
          continue;
        }
        if (outFrom[vert(h)] >= 0) ok = false;
        outFrom[vert(h)] = h;
        // Start at the lowest boundary half-edge so a quad keeps its first triangle's corners.
        if (first < 0) first = h;
        ++count;
      }
    if (ok && count == tris + 2) {
      int h = first, n = 0;
      do {
        polys.corners.push_back(h);
        h = outFrom[vert(3 * (h / 3) + (h % 3 + 1) % 3)];
      } while (h >= 0 && h != first && ++n <= count);
      ok = h == first && int(polys.corners.size()) - polys.cornerStart.back() == count;
    } else {
      ok = false;
    }
    for (int i = groupStart[g]; i < groupStart[g + 1]; ++i)
      for (int k = 0; k < 3; ++k) outFrom[vert(3 * members[i] + k)] = -1;
    if (ok)
      polys.Close();
    else
      polys.Rollback();
    return ok;
  };

  auto mergePairwise = [&](int g) {
    // Pieces start as single triangles and merge across joined edges while the merged
    // outline stays simple. Only reached for groups that are not discs.
    struct Piece {
      std::vector<int> corners, inner;
    };
    std::vector<Piece> local;
    if (owner.empty()) owner.assign(3 * size_t(nf), -1);
    for (int i = groupStart[g]; i < groupStart[g + 1]; ++i) {
      int t = members[i];
      local.push_back({{3 * t, 3 * t + 1, 3 * t + 2}, {}});
      for (int k = 0; k < 3; ++k) owner[3 * t + k] = int(local.size()) - 1;
    }
    std::vector<int> alias(local.size());
    std::iota(alias.begin(), alias.end(), 0);
    for (int i = groupStart[g]; i < groupStart[g + 1]; ++i)
      for (int k = 0; k < 3; ++k) {
        int h = 3 * members[i] + k, o = topo.twin[h];
        if (!joined[h] || o < h) continue;
        int pa = Find(alias, owner[h]), pb = Find(alias, owner[o]);
        if (pa == pb) continue;
        Piece &A = local[pa], &B = local[pb];
        auto ia = std::find(A.corners.begin(), A.corners.end(), h);
        auto ib = std::find(B.corners.begin(), B.corners.end(), o);
        if (ia == A.corners.end() || ib == B.corners.end()) continue;
        // A runs ... h (a->b) ...; B runs ... o (b->a) ...; the merged loop follows A from
        // after h round to before h, then B from after o round to before o.
        std::vector<int> merged;
        size_t na = A.corners.size(), nb = B.corners.size();
        size_t sa = size_t(ia - A.corners.begin()), sb = size_t(ib - B.corners.begin());
        for (size_t j = 1; j < na; ++j) merged.push_back(A.corners[(sa + j) % na]);
        for (size_t j = 1; j < nb; ++j) merged.push_back(B.corners[(sb + j) % nb]);
        bool simple = true;
        for (int c : merged) {
          if (seen[vert(c)] == g) simple = false;
          seen[vert(c)] = g;
        }
        for (int c : merged) seen[vert(c)] = -1;
        if (!simple) continue;
        A.corners = std::move(merged);
        A.inner.insert(A.inner.end(), B.inner.begin(), B.inner.end());
        A.inner.push_back(h);
        alias[pb] = pa;
      }
    for (size_t p = 0; p < local.size(); ++p) {
      if (Find(alias, int(p)) != int(p)) continue;
      auto& c = local[p].corners;
      std::rotate(c.begin(), std::min_element(c.begin(), c.end()), c.end());
      polys.corners.insert(polys.corners.end(), c.begin(), c.end());
      polys.inner.insert(polys.inner.end(), local[p].inner.begin(), local[p].inner.end());
      polys.Close();
    }
  };

  // Groups come in the order of their lowest triangle, which is their root.
  for (int g = 0; g < nf; ++g) {
    int size = groupStart[g + 1] - groupStart[g];
    if (size == 0) continue;
    if (size == 1) {
      int t = members[groupStart[g]];
      polys.corners.insert(polys.corners.end(), {3 * t, 3 * t + 1, 3 * t + 2});
      polys.Close();
    } else if (!traceDisc(g)) {
      mergePairwise(g);
    }
  }

  // Faces, then maps, then edges and their visibility.
  out.SetMapNum(from.getNumMaps());
  const int np = polys.Count();
  std::vector<int> polyFace(np, -1), corners, pos(nv, -1);
  for (int p = 0; p < np; ++p) {
    const int c0 = polys.cornerStart[p], c1 = polys.cornerStart[p + 1];
    corners.clear();
    for (int c = c0; c < c1; ++c) corners.push_back(vert(polys.corners[c]));
    int fi = out.CreateFace(int(corners.size()), corners.data());
    polyFace[p] = fi;
    if (fi < 0) continue;
    MNFace& F = *out.F(fi);
    const int t0 = polys.corners[c0] / 3;
    F.smGroup = faces[t0].smGroup;
    F.material = faces[t0].getMatID();
    if (from.faceSel[t0]) F.SetFlag(MN_SEL);
    if (polys.innerStart[p + 1] > polys.innerStart[p]) {
      for (int k = 0; k < F.deg; ++k) pos[F.vtx[k]] = k;
      for (int i = polys.innerStart[p]; i < polys.innerStart[p + 1]; ++i) {
        int h = polys.inner[i];
        F.diag.push_back(pos[vert(h)]);
        F.diag.push_back(pos[vert(topo.twin[h])]);
      }
      for (int k = 0; k < F.deg; ++k) pos[F.vtx[k]] = -1;
    }
  }
  for (size_t ci = 0; ci < chans.size(); ++ci) {
    const MeshMap& src = from.Map(chans[ci]);
    MNMap& m = *out.M(chans[ci]);
    m.ClearFlags();
    m.v.assign(src.tv.begin(), src.tv.end());
    m.f.resize(out.FNum());
    for (int p = 0; p < np; ++p) {
      if (polyFace[p] < 0) continue;
      MNMapFace& mf = m.f[polyFace[p]];
      const int c0 = polys.cornerStart[p], c1 = polys.cornerStart[p + 1];
      mf.SetSize(c1 - c0);
      for (int c = c0; c < c1; ++c) {
        int t = mapCorner(ci, polys.corners[c]);
        if (t < 0) {
          if (zeroVert[ci] < 0) zeroVert[ci] = m.v.Append(UVVert());
          t = zeroVert[ci];
        }
        mf.tv[c - c0] = t;
      }
    }
  }

  out.FillInMesh();
  // An edge is hidden only when every triangle side on it was hidden.
  for (int pass = 0; pass < 2; ++pass)
    for (int p = 0; p < np; ++p) {
      if (polyFace[p] < 0) continue;
      const MNFace& F = *out.F(polyFace[p]);
      for (int c = polys.cornerStart[p]; c < polys.cornerStart[p + 1]; ++c) {
        int h = polys.corners[c];
        MNEdge* e = out.E(F.edg[c - polys.cornerStart[p]]);
        if (pass == 0 && hidden(h)) e->SetFlag(MN_EDGE_INVIS);
        if (pass == 1 && !hidden(h)) e->ClearFlag(MN_EDGE_INVIS);
        if (pass == 1 && from.edgeSel[h]) e->SetFlag(MN_SEL);
      }
    }
}

void MNMesh::SetFromTri(const Mesh& from) { BuildFromTri(*this, from, true); }

void MNMesh::AddTri(const Mesh& from) {
  MNMesh part;
  BuildFromTri(part, from, false);
  if (VNum() == 0 && FNum() == 0 && ENum() == 0) {
    *this = std::move(part);
    return;
  }
  *this += part;
  FillInMesh();
}

void MNMesh::OutToTri(Mesh& to) const {
  to.FreeAll();
  std::vector<int> vmap(VNum(), -1);
  int nv = 0;
  for (int i = 0; i < VNum(); ++i)
    if (!v_[i].GetFlag(MN_DEAD)) vmap[i] = nv++;
  auto usable = [&](const MNFace& F) {
    if (F.GetFlag(MN_DEAD) || F.deg < 3 || F.vtx.size() != F.deg || F.edg.size() != F.deg)
      return false;
    for (int v : F.vtx)
      if (v < 0 || v >= VNum() || vmap[v] < 0) return false;
    return true;
  };
  int nt = 0;
  for (const MNFace& F : f_)
    if (usable(F)) nt += F.deg - 2;

  to.setNumVerts(nv);
  for (int i = 0; i < VNum(); ++i) {
    if (vmap[i] < 0) continue;
    to.verts[vmap[i]] = v_[i].p;
    if (v_[i].GetFlag(MN_SEL)) to.vertSel.Set(vmap[i]);
  }
  to.setNumFaces(nt);

  // Triangles of each face, kept for the map pass: corner triples, face by face.
  std::vector<int> triStart, triCorners;
  triStart.reserve(FNum() + 1);
  triCorners.reserve(3 * size_t(nt));
  Tab<int> tri;
  int t = 0;
  for (int fi = 0; fi < FNum(); ++fi) {
    triStart.push_back(int(triCorners.size()));
    const MNFace& F = f_[fi];
    if (!usable(F)) continue;
    GetTriangles(fi, tri);
    for (int j = 0; j + 2 < tri.Count(); j += 3, ++t) {
      Face& out = to.faces[t];
      out.setVerts(vmap[F.vtx[tri[j]]], vmap[F.vtx[tri[j + 1]]], vmap[F.vtx[tri[j + 2]]]);
      out.smGroup = F.smGroup;
      out.setMatID(F.material);
      if (F.GetFlag(MN_SEL)) to.faceSel.Set(t);
      for (int k = 0; k < 3; ++k) {
        int a = tri[j + k], b = tri[j + (k + 1) % 3];
        bool side = b == (a + 1) % F.deg;
        int e = side ? F.edg[a] : -1;
        const MNEdge* ed = e >= 0 && e < ENum() ? &e_[e] : nullptr;
        out.setEdgeVis(k, side && !(ed && ed->GetFlag(MN_EDGE_INVIS)));
        if (ed && ed->GetFlag(MN_SEL)) to.edgeSel.Set(3 * t + k);
      }
      triCorners.insert(triCorners.end(), {tri[j], tri[j + 1], tri[j + 2]});
    }
  }
  triStart.push_back(int(triCorners.size()));

  to.setNumMaps(std::max(MNum(), 0), false);
  for (int ch = -NUM_HIDDENMAPS; ch < MNum(); ++ch) {
    if (!MapLive(ch)) continue;
    const MNMap& m = *M(ch);
    to.setMapSupport(ch, true);
    MeshMap& out = to.Map(ch);
    out.tv.assign(m.v.begin(), m.v.end());
    int zero = -1;
    auto corner = [&](int fi, int k) {
      if (fi < m.FNum() && k < m.f[fi].tv.size()) {
        int tv = m.f[fi].tv[k];
        if (tv >= 0 && tv < m.VNum()) return tv;
      }
      if (zero < 0) zero = out.tv.Append(UVVert());
      return zero;
    };
    t = 0;
    for (int fi = 0; fi < FNum(); ++fi)
      for (int j = triStart[fi]; j < triStart[fi + 1]; j += 3, ++t)
        out.tf[t].setTVerts(corner(fi, triCorners[j]), corner(fi, triCorners[j + 1]),
                            corner(fi, triCorners[j + 2]));
  }
}
