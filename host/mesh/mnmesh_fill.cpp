// Derived topology: the edge table, face edge lists and the per-vertex lists.
//
// FillInMesh finds the edge of a vertex pair through singly linked lists threaded through
// flat arrays, one list per lower vertex index. Lists stay as short as a vertex's valence,
// so the whole pass is linear with no per-edge allocation. Faces are visited in order, so new
// edges are numbered in the order their faces first use them.
#include <algorithm>

#include "host/mesh/mnmesh.h"

void MNMesh::FillInMesh() {
  if (FilledIn()) return;
  const int nv = VNum();
  vedg_.resize(nv);
  vfac_.resize(nv);

  auto edgeUsable = [&](int e) {
    if (e < 0 || e >= ENum()) return false;
    const MNEdge& ed = e_[e];
    return !ed.GetFlag(MN_DEAD) && ed.v1 >= 0 && ed.v1 < nv && ed.v2 >= 0 && ed.v2 < nv;
  };

  std::vector<int> head(nv, -1), next(e_.size(), -1);
  for (int e = 0; e < ENum(); ++e) {
    if (!edgeUsable(e)) continue;
    int key = std::min(e_[e].v1, e_[e].v2);
    next[e] = head[key];
    head[key] = e;
  }

  // Room for the worst case (every open corner a new edge), grown geometrically so that
  // many small fills after single edits stay linear overall. Untouched room costs no memory.
  size_t open = 0;
  for (const MNFace& f : f_)
    if (!f.GetFlag(MN_DEAD))
      for (int e : f.edg) open += !edgeUsable(e);
  size_t need = e_.size() + open;
  if (need > e_.capacity()) {
    e_.reserve(std::max(need, 2 * e_.capacity()));
    next.reserve(e_.capacity());
  }

  for (int fi = 0; fi < FNum(); ++fi) {
    MNFace& f = f_[fi];
    if (f.GetFlag(MN_DEAD)) continue;
    for (int k = 0; k < f.deg; ++k) {
      int& slot = f.edg[k];
      if (edgeUsable(slot)) continue;
      int a = f.vtx[k], b = f.vtx[(k + 1) % f.deg];
      int key = std::min(a, b), found = -1;
      for (int e = head[key]; e >= 0; e = next[e]) {
        MNEdge& ed = e_[e];
        if (ed.f1 < 0 && ed.f2 < 0 && ed.Uses(a) && ed.Uses(b)) {
          // A free edge: this face becomes its first.
          ed.v1 = a;
          ed.v2 = b;
          ed.f1 = fi;
          found = e;
          break;
        }
        if (ed.v1 == b && ed.v2 == a && ed.f2 < 0 && ed.f1 != fi) {
          ed.f2 = fi;
          found = e;
          break;
        }
      }
      if (found < 0) {
        MNEdge ed;
        ed.v1 = a;
        ed.v2 = b;
        ed.f1 = fi;
        found = ENum();
        e_.push_back(ed);
        next.push_back(head[key]);
        head[key] = found;
      }
      slot = found;
    }
  }

  for (auto& l : vedg_) l.clear();
  for (auto& l : vfac_) l.clear();
  for (auto& v : v_) v.ClearFlag(MN_VERT_BORDER);
  for (int e = 0; e < ENum(); ++e) {
    MNEdge& ed = e_[e];
    if (!edgeUsable(e)) continue;
    vedg_[ed.v1].push_back(e);
    vedg_[ed.v2].push_back(e);
    if (ed.f2 < 0) {
      v_[ed.v1].SetFlag(MN_VERT_BORDER);
      v_[ed.v2].SetFlag(MN_VERT_BORDER);
    }
  }
  for (int fi = 0; fi < FNum(); ++fi) {
    if (f_[fi].GetFlag(MN_DEAD)) continue;
    for (int v : f_[fi].vtx) vfac_[v].push_back(fi);
  }
  SetFlag(MN_MESH_FILLED_IN);
}

void MNMesh::InvalidateTopoCache(bool clearFilledIn) {
  // Without clearFilledIn only derived caches would go, and this mesh keeps none.
  if (!clearFilledIn) return;
  e_.clear();
  for (auto& f : f_) std::fill(f.edg.begin(), f.edg.end(), -1);
  for (auto& l : vedg_) l.clear();
  ClearFlag(MN_MESH_FILLED_IN);
}

void MNMesh::CollapseDeadStructs() {
  const int nv = VNum(), ne = ENum(), nf = FNum();
  // A live face on a dead or missing vertex cannot survive renumbering.
  for (auto& f : f_) {
    if (f.GetFlag(MN_DEAD)) continue;
    for (int v : f.vtx)
      if (v < 0 || v >= nv || v_[v].GetFlag(MN_DEAD)) f.SetFlag(MN_DEAD);
  }
  std::vector<int> vmap(nv, -1), emap(ne, -1), fmap(nf, -1);
  int n = 0;
  for (int i = 0; i < nv; ++i)
    if (!v_[i].GetFlag(MN_DEAD)) vmap[i] = n++;
  const int nv2 = n;
  n = 0;
  for (int i = 0; i < ne; ++i) {
    const MNEdge& e = e_[i];
    bool ends =
        e.v1 >= 0 && e.v1 < nv && e.v2 >= 0 && e.v2 < nv && vmap[e.v1] >= 0 && vmap[e.v2] >= 0;
    if (!e.GetFlag(MN_DEAD) && ends) emap[i] = n++;
  }
  const int ne2 = n;
  n = 0;
  for (int i = 0; i < nf; ++i)
    if (!f_[i].GetFlag(MN_DEAD)) fmap[i] = n++;
  const int nf2 = n;
  auto mapF = [&](int f) { return f >= 0 && f < nf ? fmap[f] : -1; };
  auto mapE = [&](int e) { return e >= 0 && e < ne ? emap[e] : -1; };

  // Maps first: they read the old face order.
  for (int ch = -NUM_HIDDENMAPS; ch < MNum(); ++ch) {
    if (!MapLive(ch)) continue;
    MNMap& m = *M(ch);
    Tab<MNMapFace> faces;
    faces.reserve(nf2);
    for (int i = 0; i < nf; ++i)
      if (fmap[i] >= 0) faces.push_back(i < m.FNum() ? std::move(m.f[i]) : MNMapFace());
    std::vector<int> tmap(m.VNum(), -1);
    for (auto& mf : faces)
      for (int t : mf.tv)
        if (t >= 0 && t < m.VNum()) tmap[t] = 0;
    int k = 0;
    for (int t = 0; t < m.VNum(); ++t)
      if (tmap[t] >= 0) {
        tmap[t] = k;
        m.v[k++] = m.v[t];
      }
    m.v.resize(k);
    for (auto& mf : faces)
      for (int& t : mf.tv) t = t >= 0 && t < int(tmap.size()) ? std::max(tmap[t], 0) : 0;
    m.f = std::move(faces);
  }

  for (int i = 0; i < nv; ++i) {
    if (vmap[i] < 0) continue;
    SmallIntVec& le = vedg_[i];
    SmallIntVec& lf = vfac_[i];
    int w = 0;
    for (int e : le)
      if (mapE(e) >= 0) le[w++] = mapE(e);
    le.resize(w);
    w = 0;
    for (int f : lf)
      if (mapF(f) >= 0) lf[w++] = mapF(f);
    lf.resize(w);
    v_[vmap[i]] = v_[i];
    vedg_[vmap[i]] = std::move(le);
    vfac_[vmap[i]] = std::move(lf);
  }
  v_.resize(nv2);
  vedg_.resize(nv2);
  vfac_.resize(nv2);

  for (int i = 0; i < ne; ++i) {
    if (emap[i] < 0) continue;
    MNEdge e = e_[i];
    e.v1 = vmap[e.v1];
    e.v2 = vmap[e.v2];
    e.f1 = mapF(e.f1);
    e.f2 = mapF(e.f2);
    if (e.f1 < 0 && e.f2 >= 0) {
      std::swap(e.f1, e.f2);
      std::swap(e.v1, e.v2);
    }
    e_[emap[i]] = e;
  }
  e_.resize(ne2);

  for (int i = 0; i < nf; ++i) {
    if (fmap[i] < 0) continue;
    MNFace& f = f_[i];
    for (int& v : f.vtx) v = vmap[v];
    for (int& e : f.edg) e = mapE(e);
    if (fmap[i] != i) f_[fmap[i]] = std::move(f);
  }
  f_.resize(nf2);
}
