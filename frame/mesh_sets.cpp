/*
 * Small numeric helpers, queries that turn one kind of element set into another, and flag writers
 * that mark sets MN_USER or clear MN_SEL. Queries scan the mesh's arrays by index, skip MN_DEAD
 * elements and return BitArrays sized to the mesh. VertexEdges and VertexEdgeCount use the
 * vertex's edge list when the mesh is filled in and scan every edge otherwise.
 */
#include "frame/mesh_sets.h"

#include <algorithm>
#include <cmath>

namespace qmk {

float Clamp(float value, float low, float high) {
  if (!(value >= low)) return low;
  if (value > high) return high;
  return value;
}

float PointDistance(const Point3& a, const Point3& b) { return (a - b).Length(); }

Point3 FlattenXY(const Point3& p) { return {p.x, p.y, 0.0f}; }

Point3 NormalizeXY(const Point3& p) { return FlattenXY(p).Normalize(); }

std::vector<int> BitArrayToIndices(const BitArray& set) {
  std::vector<int> out;
  for (int i = 0; i < set.GetSize(); ++i)
    if (set[i]) out.push_back(i);
  return out;
}

// 1.4 gives floor(1.9) = 1 and -1.6 gives ceil(-2.1) = -2.
float RoundHalfAway(float v) { return v > 0 ? std::floor(v + 0.5f) : std::ceil(v - 0.5f); }

BitArray VertexSetEdges(const MNMesh& mesh, const BitArray& verts) {
  BitArray out(mesh.ENum());
  for (int e = 0; e < mesh.ENum(); ++e) {
    const MNEdge& E = *mesh.E(e);
    if (!E.GetFlag(MN_DEAD) && (verts[E.v1] || verts[E.v2])) out.Set(e);
  }
  return out;
}

int VertexEdgeCount(const MNMesh& mesh, int v) {
  if (v < 0 || v >= mesh.VNum()) return 0;
  int n = 0;
  if (mesh.FilledIn()) {
    // Counts only live edges that still name v as an end, so a stale list entry adds nothing.
    for (int e : mesh.VEdges(v)) n += !mesh.E(e)->GetFlag(MN_DEAD) && mesh.E(e)->Uses(v);
  } else {
    for (int e = 0; e < mesh.ENum(); ++e) n += !mesh.E(e)->GetFlag(MN_DEAD) && mesh.E(e)->Uses(v);
  }
  return n;
}

BitArray VertexEdges(const MNMesh& mesh, int v) {
  // The adjacency list answers without a scan of every edge; callers ask vertex by vertex.
  if (mesh.FilledIn() && v >= 0 && v < mesh.VNum()) {
    BitArray out(mesh.ENum());
    for (int e : mesh.VEdges(v)) {
      const MNEdge& E = *mesh.E(e);
      if (!E.GetFlag(MN_DEAD) && E.Uses(v)) out.Set(e);
    }
    return out;
  }
  // A mesh not filled in goes through VertexSetEdges with a one-bit set, a scan of every edge.
  BitArray one(mesh.VNum());
  one.Set(v);
  return VertexSetEdges(mesh, one);
}

BitArray EdgeSetVertices(const MNMesh& mesh, const BitArray& edges) {
  BitArray out(mesh.VNum());
  // Bounded by both sizes, so a short set is never read past its end.
  int n = std::min(edges.GetSize(), mesh.ENum());
  for (int e = 0; e < n; ++e) {
    const MNEdge& E = *mesh.E(e);
    if (!edges[e] || E.GetFlag(MN_DEAD)) continue;
    out.Set(E.v1);
    out.Set(E.v2);
  }
  return out;
}

BitArray EdgeSetFaces(const MNMesh& mesh, const BitArray& edges) {
  BitArray out(mesh.FNum());
  for (int f = 0; f < mesh.FNum(); ++f) {
    const MNFace& F = *mesh.F(f);
    if (F.GetFlag(MN_DEAD)) continue;
    for (int k = 0; k < F.deg; ++k) {
      if (edges[F.edg[k]]) {
        out.Set(f);
        break;
      }
    }
  }
  return out;
}

BitArray OpenEdges(const MNMesh& mesh) {
  BitArray out(mesh.ENum());
  for (int e = 0; e < mesh.ENum(); ++e) {
    const MNEdge& E = *mesh.E(e);
    // A negative face index means no face on that side.
    if (!E.GetFlag(MN_DEAD) && (E.f1 < 0 || E.f2 < 0)) out.Set(e);
  }
  return out;
}

void SetAllVertFlags(MNMesh& mesh, DWORD flag) {
  for (int v = 0; v < mesh.VNum(); ++v) mesh.V(v)->SetFlag(flag);
}

void SetAllFaceFlags(MNMesh& mesh, DWORD flag) {
  for (int f = 0; f < mesh.FNum(); ++f) mesh.F(f)->SetFlag(flag);
}

// With keep true the set is added to the flags faces already carry.
void SetFaceFlagsFromSet(MNMesh& mesh, const BitArray& faces, DWORD flag, bool keep) {
  for (int f = 0; f < mesh.FNum(); ++f) {
    if (!keep) mesh.F(f)->ClearFlag(flag);
    if (faces[f]) mesh.F(f)->SetFlag(flag);
  }
}

void MarkFaceSet(MNMesh& mesh, const BitArray& faces) {
  int n = std::min(faces.GetSize(), mesh.FNum());
  for (int f = 0; f < n; ++f)
    if (!mesh.F(f)->GetFlag(MN_DEAD)) mesh.F(f)->SetFlag(MN_USER, faces[f]);
}

void MarkEdgeSet(MNMesh& mesh, const BitArray& edges) {
  int n = std::min(edges.GetSize(), mesh.ENum());
  for (int e = 0; e < n; ++e)
    if (!mesh.E(e)->GetFlag(MN_DEAD)) mesh.E(e)->SetFlag(MN_USER, edges[e]);
}

void ClearSelectionFlags(MNMesh& mesh) {
  for (int v = 0; v < mesh.VNum(); ++v) mesh.V(v)->ClearFlag(MN_SEL);
  for (int e = 0; e < mesh.ENum(); ++e) mesh.E(e)->ClearFlag(MN_SEL);
  for (int f = 0; f < mesh.FNum(); ++f) mesh.F(f)->ClearFlag(MN_SEL);
}

}  // namespace qmk
