/*
 * Edits a polygon mesh over bit sets of edges, vertices or faces. The removals walk the set and
 * skip dead elements. DissolveEdgeSet takes the end vertices with EdgeSetVertices before removing
 * the edges, then removes each end left with at most one live edge or with two opposite ones.
 * BevelFaceSet marks the faces MN_USER with MarkFaceSet, extrudes them through the host and moves
 * vertices along the extrusion directions, then along outline directions; ExtrudeFaceSet is that
 * bevel with no outline.
 */
#include "frame/mesh_edits.h"

#include <algorithm>

#include "frame/mesh_sets.h"
#include "host/mesh/mnmesh_extrude.h"

namespace qmk {

void RemoveEdgeSet(MNMesh& mesh, const BitArray& edges) {
  for (int e = 0; e < mesh.ENum(); ++e)
    if (edges[e] && !mesh.E(e)->GetFlag(MN_DEAD)) mesh.RemoveEdge(e);
}

void RemoveVertexSet(MNMesh& mesh, const BitArray& verts) {
  for (int v = 0; v < mesh.VNum(); ++v)
    if (verts[v] && !mesh.V(v)->GetFlag(MN_DEAD)) mesh.RemoveVertex(v);
}

namespace {

// Number of live edges at v and, when there are exactly two, their other ends (ascending).
int LiveEdgeEnds(const MNMesh& mesh, int v, int ends[2]) {
  int n = 0;
  for (int e : mesh.VEdges(v)) {
    const MNEdge* ed = mesh.E(e);
    if (ed->GetFlag(MN_DEAD)) continue;
    if (n < 2) ends[n] = ed->OtherVert(v);
    ++n;
  }
  if (n == 2 && ends[0] > ends[1]) std::swap(ends[0], ends[1]);
  return n;
}

}  // namespace

void DissolveEdgeSet(MNMesh& mesh, const BitArray& edges) {
  BitArray candidates = EdgeSetVertices(mesh, edges);
  RemoveEdgeSet(mesh, edges);
  for (int v = 0; v < mesh.VNum(); ++v) {
    if (!candidates[v]) continue;
    int ends[2];
    int n = LiveEdgeEnds(mesh, v, ends);
    if (n >= 3) {
      candidates.Clear(v);
    } else if (n == 2) {
      // Two edges back to one neighbour have no direction to test: keep such a vertex.
      if (ends[0] == ends[1]) {
        candidates.Clear(v);
        continue;
      }
      Point3 u1 = (mesh.P(ends[0]) - mesh.P(v)).Normalize();
      Point3 u2 = (mesh.P(ends[1]) - mesh.P(v)).Normalize();
      // u1 % u2 is the dot product: a midpoint of a straight run gives -1 and is removed, a
      // right-angle corner gives 0 and is kept.
      if (u1 % u2 > -0.999f) candidates.Clear(v);  // a corner, not a straight run
    }
  }
  RemoveVertexSet(mesh, candidates);
  mesh.CollapseDeadStructs();
}

namespace {

void MoveLiveVerts(MNMesh& mesh, const Tab<Point3>& dir, float amount) {
  // Bounded by both counts, so a direction table shorter than the vertex list leaves the extra
  // vertices where they are.
  const int n = std::min(mesh.VNum(), dir.Count());
  for (int v = 0; v < n; ++v)
    if (!mesh.V(v)->GetFlag(MN_DEAD)) mesh.P(v) += dir[v] * amount;
}

// Extrusion directions from the clusters of the MN_USER faces and their normals.
void ClusterDirections(MNMesh& mesh, MNChamferData& mcd) {
  MNFaceClusters clusters(mesh, MN_USER);
  Tab<Point3> normals, centres;
  clusters.GetNormalsCenters(mesh, normals, centres);
  mesh.GetExtrudeDirection(&mcd, &clusters, normals.data());
}

}  // namespace

bool BevelFaceSet(MNMesh& mesh, const BitArray& faces, float height, float outline, int type) {
  MarkFaceSet(mesh, faces);
  MNChamferData mcd;
  // Type 2 or more extrudes faces one by one yet still takes its directions from clusters of the
  // MN_USER faces.
  if (type >= 2) {
    if (!mesh.ExtrudeFaces(MN_USER)) return false;
    ClusterDirections(mesh, mcd);
  } else {
    MNFaceClusters clusters(mesh, MN_USER);
    if (!mesh.ExtrudeFaceClusters(clusters)) return false;
    if (type == 1) mesh.GetExtrudeDirection(&mcd, MN_USER);
    else ClusterDirections(mesh, mcd);
  }
  MoveLiveVerts(mesh, mcd.vdir, height);
  if (outline != 0.0f) {
    MNTempData temp(mesh);
    Tab<Point3>* dirs =
        temp.OutlineDir(type != 0 ? MESH_EXTRUDE_LOCAL : MESH_EXTRUDE_CLUSTER, MN_USER);
    if (dirs && !dirs->empty()) MoveLiveVerts(mesh, *dirs, outline);
  }
  return true;
}

bool ExtrudeFaceSet(MNMesh& mesh, const BitArray& faces, float height, int type) {
  return BevelFaceSet(mesh, faces, height, 0.0f, type);
}

}  // namespace qmk
