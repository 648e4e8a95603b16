// MNMeshUtilities::CollapseEdges: the vertices joined by live flagged edges form groups (a
// union-find over the edges); every other vertex of a group merges into the group's
// lowest-numbered vertex, which keeps its position and flags. Merging is MergeVerts, so the
// edges inside a group die, faces lose their doubled corners (and die below three), and the
// edges that end up doubled merge.
#include <algorithm>
#include <numeric>
#include <vector>

#include "host/mesh/mnmesh_topo.h"

bool MNMeshUtilities::CollapseEdges(DWORD flag) {
  if (!mesh_ || !MNTopo::EnsureFilled(*mesh_)) return false;
  MNMesh& m = *mesh_;
  std::vector<int> root(m.VNum());
  std::iota(root.begin(), root.end(), 0);
  auto find = [&](int v) {
    while (root[v] != v) v = root[v] = root[root[v]];
    return v;
  };
  bool any = false;
  for (int e = 0; e < m.ENum(); ++e) {
    const MNEdge& E = *m.E(e);
    if (E.GetFlag(MN_DEAD) || (E.flags & flag) == 0) continue;
    if (!MNTopo::LiveVert(m, E.v1) || !MNTopo::LiveVert(m, E.v2)) continue;
    int a = find(E.v1), b = find(E.v2);
    // The root is always the group's lowest vertex.
    if (a != b) root[std::max(a, b)] = std::min(a, b);
    any = true;
  }
  if (!any) return true;
  for (int v = 0; v < m.VNum(); ++v) {
    int r = find(v);
    if (r != v && MNTopo::LiveVert(m, v) && MNTopo::LiveVert(m, r)) m.MergeVerts(r, v);
  }
  return true;
}
