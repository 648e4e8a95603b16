// The low-level topology edits of MNMesh: split an edge, split a face, join two faces, kill an
// element, merge two vertices, cut the mesh open along edges. They are the only code that
// rewires connectivity; slice, remove, weld and collapse are written with them.
//
// Every edit keeps the face corner lists, edge side slots, vertex adjacency lists and map faces
// in step, appends what it creates and leaves what it removes as MN_DEAD in place. New
// elements take their attributes through the MNTopo::Inherit* helpers and LerpMapVert, so no
// edit drops a map channel, smoothing group, material or flag.
#include "host/mesh/mnmesh_topo.h"

#include <algorithm>
#include <cmath>
#include <numeric>


void MNTopo::SyncVertFace(MNMesh& m, int v, int f) {
  bool uses = LiveFace(m, f) && m.F(f)->vtx.contains(v);
  if (uses)
    AddUnique(VF(m, v), f);
  else
    VF(m, v).remove_value(f);
}

bool MNTopo::EnsureFilled(MNMesh& m) {
  if (!m.FilledIn()) m.FillInMesh();
  return m.FilledIn() && int(m.vedg_.size()) == m.VNum() && int(m.vfac_.size()) == m.VNum();
}

int MNTopo::AddVert(MNMesh& m, const Point3& p, DWORD flags) {
  MNVert v;
  v.p = p;
  v.flags = flags & ~MN_DEAD;
  m.v_.push_back(v);
  m.vedg_.resize(m.v_.size());
  m.vfac_.resize(m.v_.size());
  return m.VNum() - 1;
}

int MNTopo::AddEdge(MNMesh& m, int v1, int v2, int f1, int f2, DWORD flags) {
  MNEdge e;
  e.v1 = v1;
  e.v2 = v2;
  e.f1 = f1;
  e.f2 = f2;
  e.flags = flags & ~MN_DEAD;
  m.e_.push_back(e);
  int id = m.ENum() - 1;
  AddUnique(VE(m, v1), id);
  AddUnique(VE(m, v2), id);
  return id;
}

int MNTopo::AddFace(MNMesh& m) {
  int id = m.FNum();
  m.f_.emplace_back();
  ForEachMap(m, [&](MNMap& map) {
    if (map.FNum() < id) map.f.resize(id);
    map.f.emplace_back();
  });
  return id;
}

void MNTopo::InheritFace(MNMesh& m, int to, int from) {
  const MNFace& s = *m.F(from);
  MNFace& d = *m.F(to);
  d.flags = s.flags & ~MN_DEAD;
  d.smGroup = s.smGroup;
  d.material = s.material;
}

void MNTopo::InheritEdge(MNMesh& m, int to, int from) {
  m.E(to)->flags = m.E(from)->flags & ~MN_DEAD;
}

int MNTopo::LerpMapVert(MNMap& map, int a, int b, float t) {
  UVVert ua = a >= 0 && a < map.VNum() ? map.v[a] : UVVert();
  UVVert ub = b >= 0 && b < map.VNum() ? map.v[b] : UVVert();
  return map.v.Append(ua + (ub - ua) * t);
}

void MNTopo::EraseCorner(MNMesh& m, int f, int k) {
  MNFace& F = *m.F(f);
  int deg = F.deg;
  F.vtx.erase(k);
  F.edg.erase(k);
  F.deg = deg - 1;
  F.diag.clear();
  ForEachMap(m, [&](MNMap& map) {
    if (f >= map.FNum() || map.f[f].deg != deg) return;
    map.f[f].tv.erase(k);
    map.f[f].deg = deg - 1;
  });
}

// Before: a p q a r s (a twice)    After: f = a p q, nf = a r s
// The larger loop stays in f; the other becomes a new face when it has three corners or more,
// otherwise its edges just lose f (their ids are added to loose).
int MNTopo::SplitPinched(MNMesh& m, int f, int v, std::vector<int>& loose) {
  const MNFace old = *m.F(f);
  int deg = old.deg, i = old.vtx.find(v), j = -1;
  for (int k = i + 1; k < deg; ++k)
    if (old.vtx[k] == v) j = k;
  if (i < 0 || j < 0) return -1;
  auto loop = [deg](int from, int n) {
    std::vector<int> r(n);
    for (int k = 0; k < n; ++k) r[k] = (from + k) % deg;
    return r;
  };
  std::vector<int> l1 = loop(i, j - i), l2 = loop(j, deg - (j - i));
  if (l2.size() > l1.size()) std::swap(l1, l2);
  int nf = -1;
  if (l2.size() >= 3) {
    nf = AddFace(m);
    InheritFace(m, nf, f);
    for (int k : l2) ReplaceEdgeFace(m, old.edg[k], f, k, nf);
  } else {
    for (int k : l2) {
      MNEdge& E = *m.E(old.edg[k]);
      bool forward = old.vtx[k] == E.v1;
      if (forward && E.f1 == f)
        E.f1 = -1;
      else if (!forward && E.f2 == f)
        E.f2 = -1;
      NormalizeEdge(m, old.edg[k]);
      loose.push_back(old.edg[k]);
    }
  }
  auto fill = [&](int face, const std::vector<int>& l) {
    MNFace& F = *m.F(face);
    F.SetDeg(int(l.size()));
    for (size_t k = 0; k < l.size(); ++k) {
      F.vtx[int(k)] = old.vtx[l[k]];
      F.edg[int(k)] = old.edg[l[k]];
    }
  };
  fill(f, l1);
  if (nf >= 0) fill(nf, l2);
  ForEachMap(m, [&](MNMap& map) {
    if (f >= map.FNum() || map.f[f].deg != deg) return;
    const MNMapFace om = map.f[f];
    auto mfill = [&](int face, const std::vector<int>& l) {
      MNMapFace& mf = map.f[face];
      mf.SetSize(int(l.size()));
      for (size_t k = 0; k < l.size(); ++k) mf.tv[int(k)] = om.tv[l[k]];
    };
    mfill(f, l1);
    if (nf >= 0) mfill(nf, l2);
  });
  for (int k = 0; k < deg; ++k) {
    SyncVertFace(m, old.vtx[k], f);
    if (nf >= 0) SyncVertFace(m, old.vtx[k], nf);
  }
  return nf;
}

void MNTopo::ReplaceEdgeFace(MNMesh& m, int e, int f, int k, int nf) {
  MNEdge& E = *m.E(e);
  bool forward = m.F(f)->vtx[k] == E.v1;
  if (forward && E.f1 == f)
    E.f1 = nf;
  else if (!forward && E.f2 == f)
    E.f2 = nf;
  else if (E.f1 == f)
    E.f1 = nf;
  else if (E.f2 == f)
    E.f2 = nf;
}

void MNTopo::NormalizeEdge(MNMesh& m, int e) {
  MNEdge& E = *m.E(e);
  if (E.f1 < 0 && E.f2 >= 0) {
    std::swap(E.v1, E.v2);
    E.f1 = E.f2;
    E.f2 = -1;
  }
}

void MNTopo::MergeDoubledEdges(MNMesh& m, int v) {
  for (bool merged = true; merged;) {
    merged = false;
    const SmallIntVec& ve = VE(m, v);
    for (int i = 0; i < ve.size() && !merged; ++i) {
      for (int j = i + 1; j < ve.size() && !merged; ++j) {
        int keep = std::min(ve[i], ve[j]), drop = std::max(ve[i], ve[j]);
        MNEdge& K = *m.E(keep);
        MNEdge D = *m.E(drop);
        if (K.OtherVert(v) != D.OtherVert(v)) continue;
        // The drop edge's sides, expressed as K's slots.
        int s1 = D.v1 == K.v1 ? D.f1 : D.f2;  // face running K.v1 -> K.v2
        int s2 = D.v1 == K.v1 ? D.f2 : D.f1;
        if ((s1 >= 0 && K.f1 >= 0) || (s2 >= 0 && K.f2 >= 0)) continue;  // non-manifold
        int n1 = s1 >= 0 ? s1 : K.f1, n2 = s2 >= 0 ? s2 : K.f2;
        if (n1 >= 0 && n1 == n2) continue;  // would be a spur
        if (s1 >= 0) K.f1 = s1;
        if (s2 >= 0) K.f2 = s2;
        K.flags |= D.flags & ~MN_DEAD;
        for (int f : {D.f1, D.f2}) {
          if (f < 0) continue;
          MNFace& F = *m.F(f);
          for (int k = 0; k < F.deg; ++k)
            if (F.edg[k] == drop) F.edg[k] = keep;
        }
        NormalizeEdge(m, keep);
        MNEdge& Dd = *m.E(drop);
        Dd.f1 = Dd.f2 = -1;
        Dd.SetFlag(MN_DEAD);
        VE(m, D.v1).remove_value(drop);
        VE(m, D.v2).remove_value(drop);
        merged = true;
      }
    }
  }
}

void MNTopo::KillOrphans(MNMesh& m, const std::vector<int>& edges, const std::vector<int>& verts,
                         int keep) {
  for (int e : edges) {
    if (!LiveEdge(m, e)) continue;
    const MNEdge& E = *m.E(e);
    if (!LiveFace(m, E.f1) && !LiveFace(m, E.f2)) m.KillEdge(e);
  }
  for (int v : verts)
    if (v != keep && LiveVert(m, v) && VE(m, v).empty()) m.KillVert(v);
}


// Before:  a ----------e---------- b
// After:   a ----e---- nv ---ne--- b      (ne appended, same faces and flags as e)
// Each face of e gains nv as a corner between a and b; its map face gains a map vertex
// interpolated at t between the corners' map vertices (one map vertex is shared by both faces
// when they share the map edge).
int MNMesh::SplitEdge(int e, float t) {
  if (!MNTopo::LiveEdge(*this, e) || !std::isfinite(t) || !FilledIn()) return -1;
  const MNEdge old = e_[e];
  int a = old.v1, b = old.v2;
  int nv = MNTopo::AddVert(*this, P(a) + (P(b) - P(a)) * t, 0);
  int ne = MNTopo::AddEdge(*this, nv, b, old.f1, old.f2, 0);
  MNTopo::InheritEdge(*this, ne, e);
  e_[e].v2 = nv;
  MNTopo::VE(*this, b).remove_value(e);
  MNTopo::AddUnique(MNTopo::VE(*this, nv), e);

  struct Shared {
    const MNMap* map;
    int ta, tb, tv;
  };
  std::vector<Shared> made;
  for (int f : {old.f1, old.f2 == old.f1 ? -1 : old.f2}) {
    if (f < 0) continue;
    MNFace& F = f_[f];
    for (int k = F.deg - 1; k >= 0; --k) {
      if (F.edg[k] != e) continue;
      int deg = F.deg, k1 = (k + 1) % deg;
      bool forward = F.vtx[k] == a;
      F.vtx.insert(k + 1, nv);
      F.edg[k] = forward ? e : ne;
      F.edg.insert(k + 1, forward ? ne : e);
      F.deg = deg + 1;
      F.diag.clear();
      MNTopo::ForEachMap(*this, [&](MNMap& map) {
        if (f >= map.FNum() || map.f[f].deg != deg) return;
        MNMapFace& mf = map.f[f];
        int ta = forward ? mf.tv[k] : mf.tv[k1], tb = forward ? mf.tv[k1] : mf.tv[k];
        int tv = -1;
        for (const Shared& s : made)
          if (s.map == &map && s.ta == ta && s.tb == tb) tv = s.tv;
        if (tv < 0) {
          tv = MNTopo::LerpMapVert(map, ta, tb, t);
          made.push_back({&map, ta, tb, tv});
        }
        mf.tv.insert(k + 1, tv);
        mf.deg = deg + 1;
      });
    }
    MNTopo::AddUnique(MNTopo::VF(*this, nv), f);
  }
  return nv;
}

// Before:  ca ......... cb        After:  ca ......... cb
//          |     f       |                 |  nf (ca..cb) |
//          |             |                 ca -- ne ---- cb
//          ...............                 |  f (cb..ca)  |
// The new edge ne runs vtx[ca] -> vtx[cb] with f on its f1 side and nf on f2. nf takes f's
// flags, smoothing group and material; both map faces are cut at the same corners.
int MNMesh::SplitFace(int f, int ca, int cb) {
  if (!MNTopo::LiveFace(*this, f) || !FilledIn()) return -1;
  const MNFace old = f_[f];
  int deg = old.deg;
  if (ca < 0 || cb < 0 || ca >= deg || cb >= deg || ca == cb) return -1;
  if ((ca + 1) % deg == cb || (cb + 1) % deg == ca) return -1;
  int va = old.vtx[ca], vb = old.vtx[cb];
  if (va == vb) return -1;

  int nf = MNTopo::AddFace(*this);
  MNTopo::InheritFace(*this, nf, f);
  int ne = MNTopo::AddEdge(*this, va, vb, f, nf, 0);

  auto range = [deg](int from, int to) {  // corners from..to inclusive, cyclic
    std::vector<int> r;
    for (int k = from;; k = (k + 1) % deg) {
      r.push_back(k);
      if (k == to) break;
    }
    return r;
  };
  std::vector<int> partN = range(ca, cb), partF = range(cb, ca);

  // Edges along nf's part now see nf where they saw f.
  for (size_t i = 0; i + 1 < partN.size(); ++i) {
    int k = partN[i];
    MNTopo::ReplaceEdgeFace(*this, old.edg[k], f, k, nf);
  }
  MNFace& N = f_[nf];
  N.SetDeg(int(partN.size()));
  for (size_t i = 0; i < partN.size(); ++i) {
    N.vtx[int(i)] = old.vtx[partN[i]];
    N.edg[int(i)] = i + 1 < partN.size() ? old.edg[partN[i]] : ne;
  }
  MNFace& F = f_[f];
  F.SetDeg(int(partF.size()));
  for (size_t i = 0; i < partF.size(); ++i) {
    F.vtx[int(i)] = old.vtx[partF[i]];
    F.edg[int(i)] = i + 1 < partF.size() ? old.edg[partF[i]] : ne;
  }
  MNTopo::ForEachMap(*this, [&](MNMap& map) {
    if (f >= map.FNum() || map.f[f].deg != deg) return;
    const MNMapFace om = map.f[f];
    MNMapFace& mn = map.f[nf];
    mn.SetSize(int(partN.size()));
    for (size_t i = 0; i < partN.size(); ++i) mn.tv[int(i)] = om.tv[partN[i]];
    MNMapFace& mf = map.f[f];
    mf.SetSize(int(partF.size()));
    for (size_t i = 0; i < partF.size(); ++i) mf.tv[int(i)] = om.tv[partF[i]];
  });
  for (int k = 0; k < deg; ++k) {
    MNTopo::SyncVertFace(*this, old.vtx[k], f);
    MNTopo::SyncVertFace(*this, old.vtx[k], nf);
  }
  return nf;
}

// Before:  +----+----+      After:  +----+----+
//          | f1 e f2 |              |    f1   |
//          +----+----+              +----+----+
// f1 takes f2's corners (f1's own order first, from e's v2 round to v1) and keeps its index
// and attributes; f2 and e die. Where the faces shared a run of edges (a corner of degree two
// between them) the run becomes a spur of f1, which is cut off: its edges die and its tip
// vertices stay without edges. Refused when the joined outline would pass a vertex twice (the
// faces also touch elsewhere) or keep fewer than three corners.
bool MNMesh::JoinFaces(int e) {
  if (!MNTopo::LiveEdge(*this, e) || !FilledIn()) return false;
  const MNEdge E = e_[e];
  int fa = E.f1, fb = E.f2;
  if (fa == fb || !MNTopo::LiveFace(*this, fa) || !MNTopo::LiveFace(*this, fb)) return false;
  const MNFace A = f_[fa], B = f_[fb];
  int ka = -1, kb = -1;
  for (int k = 0; k < A.deg; ++k)
    if (A.edg[k] == e && A.vtx[k] == E.v1) ka = k;
  for (int k = 0; k < B.deg; ++k)
    if (B.edg[k] == e && B.vtx[k] == E.v2) kb = k;
  if (ka < 0 || kb < 0) return false;
  const int da = A.deg, db = B.deg;

  // The joined outline as corner sources: (face, corner) pairs.
  std::vector<std::pair<int, int>> src;
  for (int i = 0; i < da; ++i) src.push_back({0, (ka + 1 + i) % da});
  for (int i = 0; i < db - 2; ++i) src.push_back({1, (kb + 2 + i) % db});
  std::vector<int> vtx, edg;
  for (size_t i = 0; i < src.size(); ++i) {
    auto [w, k] = src[i];
    vtx.push_back(w == 0 ? A.vtx[k] : B.vtx[k]);
    edg.push_back(w == 0 ? (i + 1 < size_t(da) ? A.edg[k] : B.edg[(kb + 1) % db]) : B.edg[k]);
  }
  // Cut off spurs: corners k, k + 1 where the outline goes out along an edge and back.
  std::vector<int> spurEdges;
  for (bool again = true; again && vtx.size() >= 3;) {
    again = false;
    int n = int(vtx.size());
    for (int k = 0; k < n; ++k) {
      int k1 = (k + 1) % n;
      if (edg[k] != edg[k1]) continue;
      spurEdges.push_back(edg[k]);
      for (int at : {std::max(k, k1), std::min(k, k1)}) {
        vtx.erase(vtx.begin() + at);
        edg.erase(edg.begin() + at);
        src.erase(src.begin() + at);
      }
      again = true;
      break;
    }
  }
  if (vtx.size() < 3) return false;
  std::vector<int> sorted = vtx;
  std::sort(sorted.begin(), sorted.end());
  if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) return false;

  int deg = int(vtx.size());
  MNTopo::ForEachMap(*this, [&](MNMap& map) {
    if (fb >= map.FNum() || map.f[fa].deg != da || map.f[fb].deg != db) return;
    const MNMapFace ma = map.f[fa], mb = map.f[fb];
    MNMapFace& mf = map.f[fa];
    mf.SetSize(deg);
    for (int i = 0; i < deg; ++i)
      mf.tv[i] = src[i].first == 0 ? ma.tv[src[i].second] : mb.tv[src[i].second];
  });
  MNFace& F = f_[fa];
  F.SetDeg(deg);
  for (int i = 0; i < deg; ++i) {
    F.vtx[i] = vtx[i];
    F.edg[i] = edg[i];
  }
  for (int k = 0; k < db; ++k) {
    MNEdge& X = e_[B.edg[k]];
    if (X.f1 == fb) X.f1 = fa;
    if (X.f2 == fb) X.f2 = fa;
  }
  f_[fb].SetFlag(MN_DEAD);
  spurEdges.push_back(e);
  for (int x : spurEdges) {
    MNEdge& X = e_[x];
    X.SetFlag(MN_DEAD);
    X.f1 = X.f2 = -1;
    MNTopo::VE(*this, X.v1).remove_value(x);
    MNTopo::VE(*this, X.v2).remove_value(x);
  }
  for (int k = 0; k < db; ++k) MNTopo::VF(*this, B.vtx[k]).remove_value(fb);
  for (int k = 0; k < da; ++k) MNTopo::SyncVertFace(*this, A.vtx[k], fa);
  for (int k = 0; k < db; ++k) MNTopo::SyncVertFace(*this, B.vtx[k], fa);
  return true;
}

// The face dies; its edges forget it (an edge left with only its f2 side is turned round so
// that f1 is that side) and edges left with no face die. Vertices stay, even unused ones.
void MNMesh::KillFace(int f) {
  if (!MNTopo::LiveFace(*this, f)) return;
  MNFace& F = f_[f];
  F.SetFlag(MN_DEAD);
  if (!FilledIn()) return;
  for (int k = 0; k < F.deg; ++k)
    if (F.vtx[k] >= 0 && F.vtx[k] < VNum()) MNTopo::VF(*this, F.vtx[k]).remove_value(f);
  for (int k = 0; k < F.deg; ++k) {
    int e = F.edg[k];
    if (!MNTopo::LiveEdge(*this, e)) continue;
    MNEdge& E = e_[e];
    if (E.f1 == f) E.f1 = -1;
    if (E.f2 == f) E.f2 = -1;
    MNTopo::NormalizeEdge(*this, e);
    if (E.f1 < 0) {
      E.SetFlag(MN_DEAD);
      MNTopo::VE(*this, E.v1).remove_value(e);
      MNTopo::VE(*this, E.v2).remove_value(e);
    }
  }
}

// The edge dies with the faces using it; its end vertices stay.
void MNMesh::KillEdge(int e) {
  if (!MNTopo::LiveEdge(*this, e)) return;
  if (FilledIn()) {
    int f1 = e_[e].f1, f2 = e_[e].f2;
    KillFace(f1);
    KillFace(f2);
    MNTopo::VE(*this, e_[e].v1).remove_value(e);
    MNTopo::VE(*this, e_[e].v2).remove_value(e);
  }
  e_[e].f1 = e_[e].f2 = -1;
  e_[e].SetFlag(MN_DEAD);
}

// The vertex dies with every edge and face using it.
void MNMesh::KillVert(int v) {
  if (!MNTopo::LiveVert(*this, v)) return;
  if (FilledIn()) {
    SmallIntVec faces = MNTopo::VF(*this, v), edges = MNTopo::VE(*this, v);
    for (int f : faces) KillFace(f);
    for (int e : edges) KillEdge(e);
    MNTopo::VE(*this, v).clear();
    MNTopo::VF(*this, v).clear();
  } else {
    for (MNFace& F : f_)
      if (!F.GetFlag(MN_DEAD) && F.vtx.contains(v)) F.SetFlag(MN_DEAD);
  }
  v_[v].SetFlag(MN_DEAD);
}

// Before:  x --- a ==e== b --- y      After:  x --- a --- y
// Faces passing b pass a instead; where a and b followed each other the doubled corner goes.
// A face that now passes a twice falls into its two loops; a loop below three corners is no
// face. Edges a-b die, edges that became doubles of one another merge, and edges and vertices
// left with no face or edge by this die too.
bool MNMesh::MergeVerts(int a, int b) {
  if (a == b || !MNTopo::LiveVert(*this, a) || !MNTopo::LiveVert(*this, b)) return false;
  if (!MNTopo::EnsureFilled(*this)) return false;
  const SmallIntVec faces = MNTopo::VF(*this, b), edges = MNTopo::VE(*this, b);
  std::vector<int> touchedE, touchedV, allFaces(faces.begin(), faces.end());
  for (int f : faces) {
    MNFace& F = f_[f];
    for (int k = 0; k < F.deg; ++k)
      if (F.vtx[k] == b) F.vtx[k] = a;
  }
  std::vector<int> collapsed;
  for (int e : edges) {
    MNEdge& E = e_[e];
    if (E.v1 == b) E.v1 = a;
    if (E.v2 == b) E.v2 = a;
    if (E.v1 == a && E.v2 == a)
      collapsed.push_back(e);
    else
      MNTopo::AddUnique(MNTopo::VE(*this, a), e);
  }
  for (int f : faces) {
    for (int k = 0; k < f_[f].deg && f_[f].deg > 1;) {
      const MNFace& F = f_[f];
      if (F.vtx[k] == F.vtx[(k + 1) % F.deg])
        MNTopo::EraseCorner(*this, f, k);
      else
        ++k;
    }
  }
  for (int e : collapsed) {
    MNEdge& E = e_[e];
    E.f1 = E.f2 = -1;
    E.SetFlag(MN_DEAD);
    MNTopo::VE(*this, a).remove_value(e);
  }
  MNTopo::VE(*this, b).clear();
  MNTopo::VF(*this, b).clear();
  v_[b].SetFlag(MN_DEAD);
  for (int f : faces) {
    int nf = MNTopo::SplitPinched(*this, f, a, touchedE);
    if (nf >= 0) allFaces.push_back(nf);
    MNTopo::SyncVertFace(*this, a, f);
  }
  for (int f : allFaces) {
    const MNFace& F = f_[f];
    if (F.deg >= 3) continue;
    touchedV.insert(touchedV.end(), F.vtx.begin(), F.vtx.end());
    KillFace(f);
  }
  for (int e : touchedE)
    if (MNTopo::LiveEdge(*this, e)) {
      touchedV.push_back(e_[e].v1);
      touchedV.push_back(e_[e].v2);
    }
  MNTopo::MergeDoubledEdges(*this, a);
  MNTopo::KillOrphans(*this, touchedE, touchedV, a);
  return true;
}

// Two passes: first every listed edge with two different faces gets a copy that takes its f2
// side (both copies keep the flags), then every vertex on those edges whose faces no longer
// connect through its edges is copied once per extra fan.
void MNMesh::SeparateAlongEdges(const BitArray& edges, const BitArray* keepFaces) {
  if (!MNTopo::EnsureFilled(*this)) return;
  std::vector<int> verts;
  int ne0 = ENum();
  for (int e = 0; e < ne0; ++e) {
    if (!edges[e] || e_[e].GetFlag(MN_DEAD)) continue;
    const MNEdge E = e_[e];
    verts.push_back(E.v1);
    verts.push_back(E.v2);
    if (E.f1 < 0 || E.f2 < 0 || E.f1 == E.f2) continue;
    int c = MNTopo::AddEdge(*this, E.v2, E.v1, E.f2, -1, 0);
    MNTopo::InheritEdge(*this, c, e);
    e_[e].f2 = -1;
    MNFace& F = f_[E.f2];
    for (int k = 0; k < F.deg; ++k)
      if (F.edg[k] == e) F.edg[k] = c;
  }
  std::sort(verts.begin(), verts.end());
  verts.erase(std::unique(verts.begin(), verts.end()), verts.end());

  for (int v : verts) {
    const SmallIntVec fs = MNTopo::VF(*this, v);
    if (fs.size() < 2) continue;
    // Fans: faces of v joined through edges of v with faces on both sides.
    std::vector<int> root(fs.size());
    std::iota(root.begin(), root.end(), 0);
    auto find = [&](int i) {
      while (root[i] != i) i = root[i] = root[root[i]];
      return i;
    };
    for (int e : MNTopo::VE(*this, v)) {
      int i = fs.find(e_[e].f1), j = fs.find(e_[e].f2);
      if (i >= 0 && j >= 0) root[find(i)] = find(j);
    }
    int keepRoot = -1;
    for (int i = 0; i < fs.size(); ++i)
      if (keepFaces && (*keepFaces)[fs[i]] && (keepRoot < 0 || fs[i] < fs[keepRoot])) keepRoot = i;
    if (keepRoot < 0) keepRoot = int(std::min_element(fs.begin(), fs.end()) - fs.begin());
    keepRoot = find(keepRoot);
    std::vector<int> copyOf(fs.size(), -1);
    for (int i = 0; i < fs.size(); ++i) {
      int r = find(i);
      if (r == keepRoot) continue;
      if (copyOf[r] < 0) copyOf[r] = MNTopo::AddVert(*this, P(v), v_[v].flags);
      int nv = copyOf[r], f = fs[i];
      MNFace& F = f_[f];
      for (int k = 0; k < F.deg; ++k) {
        if (F.vtx[k] != v) continue;
        F.vtx[k] = nv;
        for (int e : {F.edg[k], F.edg[(k + F.deg - 1) % F.deg]}) {
          MNEdge& E = e_[e];
          if (!E.Uses(v)) continue;
          if (E.v1 == v)
            E.v1 = nv;
          else
            E.v2 = nv;
          MNTopo::VE(*this, v).remove_value(e);
          MNTopo::AddUnique(MNTopo::VE(*this, nv), e);
        }
      }
      MNTopo::VF(*this, v).remove_value(f);
      MNTopo::AddUnique(MNTopo::VF(*this, nv), f);
    }
  }
}
