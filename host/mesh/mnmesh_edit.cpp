// Edge removal, vertex removal and vertex welding, written with the low-level topology edits.
// Removal keeps the surviving elements' indices: nothing is renumbered until
// CollapseDeadStructs.
#include <algorithm>
#include <numeric>
#include <vector>

#include "host/mesh/mnmesh_topo.h"

namespace {

// Faces below three corners die; vertices they leave without edges die with them.
void KillDegenerate(MNMesh& m, const std::vector<int>& faces, std::vector<int>& verts) {
  for (int f : faces) {
    if (!MNTopo::LiveFace(m, f) || m.F(f)->deg >= 3) continue;
    const MNFace& F = *m.F(f);
    verts.insert(verts.end(), F.vtx.begin(), F.vtx.end());
    m.KillFace(f);
  }
}

}  // namespace

// The two faces of e join into f1 (JoinFaces); e's end vertices stay, possibly with two
// edges. A border edge, or one whose faces also touch elsewhere, is refused.
bool MNMesh::RemoveEdge(int e) {
  if (!MNTopo::LiveEdge(*this, e) || !MNTopo::EnsureFilled(*this)) return false;
  return JoinFaces(e);
}

// Before:  a --ea-- v --eb-- b      After:  a ----keep---- b
// v leaves every face's corner list; the lower-numbered of its two edges survives as a-b.
// With no edges v just dies. With three or more edges its faces are first joined into one
// across its edges, which leaves v with two border edges or none; that is refused unless the
// faces round v form a single fan.
bool MNMesh::RemoveVertex(int v) {
  if (!MNTopo::LiveVert(*this, v) || !MNTopo::EnsureFilled(*this)) return false;
  const SmallIntVec edges = MNTopo::VE(*this, v);
  const SmallIntVec faces = MNTopo::VF(*this, v);

  if (edges.size() == 0) {
    KillVert(v);
    return true;
  }
  if (edges.size() == 1) return false;  // a valid mesh has no loose edge

  if (edges.size() == 2) {
    int ea = edges[0], eb = edges[1];
    int a = e_[ea].OtherVert(v), b = e_[eb].OtherVert(v);
    if (a == b) return false;
    auto sideSet = [&](int e) {
      std::vector<int> s;
      for (int f : {e_[e].f1, e_[e].f2})
        if (f >= 0) s.push_back(f);
      std::sort(s.begin(), s.end());
      return s;
    };
    std::vector<int> fs(faces.begin(), faces.end());
    std::sort(fs.begin(), fs.end());
    if (sideSet(ea) != fs || sideSet(eb) != fs) return false;

    int keep = std::min(ea, eb), drop = std::max(ea, eb);
    for (int f : fs) {
      MNFace& F = f_[f];
      int k = F.VertIndex(v);
      F.edg[(k + F.deg - 1) % F.deg] = keep;
      MNTopo::EraseCorner(*this, f, k);
    }
    MNEdge& K = e_[keep];
    K.v1 = a, K.v2 = b, K.f1 = K.f2 = -1;
    for (int f : fs) {
      const MNFace& F = f_[f];
      int j = F.EdgeIndex(keep);
      if (K.f1 < 0) {
        K.v1 = F.vtx[j], K.v2 = F.vtx[(j + 1) % F.deg], K.f1 = f;
      } else {
        K.f2 = f;
      }
    }
    MNEdge& D = e_[drop];
    D.f1 = D.f2 = -1;
    D.SetFlag(MN_DEAD);
    for (int x : {a, b}) {
      MNTopo::VE(*this, x).remove_value(ea);
      MNTopo::VE(*this, x).remove_value(eb);
      MNTopo::AddUnique(MNTopo::VE(*this, x), keep);
    }
    MNTopo::VE(*this, v).clear();
    MNTopo::VF(*this, v).clear();
    v_[v].SetFlag(MN_DEAD);
    std::vector<int> vs{a, b};
    KillDegenerate(*this, fs, vs);
    if (MNTopo::LiveEdge(*this, keep)) MNTopo::MergeDoubledEdges(*this, a);
    MNTopo::KillOrphans(*this, {}, vs);
    return true;
  }

  // Three or more edges: the faces must form one fan round v, joined by edges with a face on
  // each side.
  std::vector<int> root(faces.size());
  std::iota(root.begin(), root.end(), 0);
  auto find = [&](int i) {
    while (root[i] != i) i = root[i] = root[root[i]];
    return i;
  };
  int borders = 0;
  for (int e : edges) {
    int i = faces.find(e_[e].f1), j = faces.find(e_[e].f2);
    if (i < 0 && j < 0) return false;
    if (i < 0 || j < 0)
      ++borders;
    else
      root[find(i)] = find(j);
  }
  int fans = 0;
  for (int i = 0; i < faces.size(); ++i) fans += find(i) == i;
  if (fans != 1 || (borders != 0 && borders != 2)) return false;
  // The joins can still be refused (the outer ring of the fan passes a vertex twice); this
  // path is rare, so a copy buys the "nothing changed" promise.
  MNMesh before = *this;
  bool ok = true;
  for (int e : edges) {
    const MNEdge& E = e_[e];
    if (!E.GetFlag(MN_DEAD) && E.f1 >= 0 && E.f2 >= 0 && E.f1 != E.f2) ok &= JoinFaces(e);
  }
  if (!ok || MNTopo::VE(*this, v).size() > 2 || !RemoveVertex(v)) {
    *this = std::move(before);
    return false;
  }
  return true;
}

// b merges into a at their midpoint.
bool MNMesh::WeldVerts(int a, int b) {
  if (a == b || !MNTopo::LiveVert(*this, a) || !MNTopo::LiveVert(*this, b)) return false;
  if (!MNTopo::EnsureFilled(*this)) return false;
  Point3 mid = (P(a) + P(b)) * 0.5f;
  if (!MergeVerts(a, b)) return false;
  P(a) = mid;
  return true;
}
