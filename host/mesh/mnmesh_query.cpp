// Read-only questions about a polygon mesh, and the flag and selection helpers. Dead
// elements are skipped by every query.
#include "host/mesh/mnmesh.h"

// An index out of range gives the zero vector; halving makes the unnormalized result's length the
// face's area.
Point3 MNMesh::GetFaceNormal(int f, bool normalize) const {
  if (f < 0 || f >= FNum()) return Point3();
  const MNFace& F = f_[f];
  // Newell's sum: exact for planar faces, a sensible average for warped ones.
  Point3 n;
  for (int k = 0; k < F.deg; ++k) {
    const Point3& a = P(F.vtx[k]);
    const Point3& b = P(F.vtx[(k + 1) % F.deg]);
    n.x += (a.y - b.y) * (a.z + b.z);
    n.y += (a.z - b.z) * (a.x + b.x);
    n.z += (a.x - b.x) * (a.y + b.y);
  }
  // The sum is twice the area vector.
  n *= 0.5f;
  return normalize ? n.Normalize() : n;
}

// A plain average of the corners, not the area centroid: corners (0,0,0), (3,0,0), (0,3,0) give
// (1,1,0). An index out of range or a face of degree zero gives the origin.
Point3 MNMesh::GetFaceCenter(int f) const {
  if (f < 0 || f >= FNum() || f_[f].deg == 0) return Point3();
  const MNFace& F = f_[f];
  Point3 c;
  for (int v : F.vtx) c += P(v);
  return c / float(F.deg);
}

// With tm, each live vertex is transformed before it joins the box, so the box encloses the
// transformed points.
Box3 MNMesh::getBoundingBox(const Matrix3* tm) const {
  Box3 b;
  for (const auto& v : v_)
    if (!v.GetFlag(MN_DEAD)) b += tm ? tm->PointTransform(v.p) : v.p;
  return b;
}

void MNMesh::ClearVFlags(DWORD fl) {
  for (auto& v : v_) v.ClearFlag(fl);
}
void MNMesh::ClearEFlags(DWORD fl) {
  for (auto& e : e_) e.ClearFlag(fl);
}
void MNMesh::ClearFFlags(DWORD fl) {
  for (auto& f : f_) f.ClearFlag(fl);
}

namespace {

// Sizes sel to the item count and only sets bits, for items that are selected and alive.
template <class T>
void GetSel(const std::vector<T>& items, BitArray& sel) {
  sel.SetSize(int(items.size()));
  for (int i = 0; i < int(items.size()); ++i)
    if (items[i].GetFlag(MN_SEL) && !items[i].GetFlag(MN_DEAD)) sel.Set(i);
}

// Writes MN_SEL on every item, dead ones too, so sel must have at least as many bits as there are
// items.
template <class T>
void SetSel(std::vector<T>& items, const BitArray& sel) {
  for (int i = 0; i < int(items.size()); ++i) items[i].SetFlag(MN_SEL, sel[i]);
}

}  // namespace

void MNMesh::getVertexSel(BitArray& sel) const { GetSel(v_, sel); }
void MNMesh::getEdgeSel(BitArray& sel) const { GetSel(e_, sel); }
void MNMesh::getFaceSel(BitArray& sel) const { GetSel(f_, sel); }
void MNMesh::VertexSelect(const BitArray& sel) { SetSel(v_, sel); }
void MNMesh::EdgeSelect(const BitArray& sel) { SetSel(e_, sel); }
void MNMesh::FaceSelect(const BitArray& sel) { SetSel(f_, sel); }

// Either vertex order matches, since Uses checks both ends. When filled in, only v1's edge list is
// searched; otherwise every edge is scanned.
int MNMesh::FindEdge(int v1, int v2) const {
  if (v1 < 0 || v1 >= VNum() || v2 < 0 || v2 >= VNum() || v1 == v2) return -1;
  auto joins = [&](int e) {
    return e >= 0 && e < ENum() && !e_[e].GetFlag(MN_DEAD) && e_[e].Uses(v1) && e_[e].Uses(v2);
  };
  if (FilledIn() && v1 < int(vedg_.size())) {
    for (int e : vedg_[v1])
      if (joins(e)) return e;
    return -1;
  }
  for (int e = 0; e < ENum(); ++e)
    if (joins(e)) return e;
  return -1;
}
