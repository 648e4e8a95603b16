// Internals shared by the files that rewire MNMesh connectivity (topology edits, slice, edits,
// collapse). Not for callers outside host/mesh.
//
// Adjacency lists: VEdges(v) holds every live edge using v once, VFaces(v) every live face
// using v once (a face that passes v twice is listed once).
#pragma once
#include <vector>

#include "host/mesh/mnmesh.h"

struct MNTopo {
  // Adjacency.
  static SmallIntVec& VE(MNMesh& m, int v) { return m.vedg_[v]; }
  static SmallIntVec& VF(MNMesh& m, int v) { return m.vfac_[v]; }
  static void AddUnique(SmallIntVec& l, int x) {
    if (!l.contains(x)) l.push_back(x);
  }
  // Brings f's entry in v's face list in line with whether f (live) still uses v.
  static void SyncVertFace(MNMesh& m, int v, int f);
  // Makes sure the mesh has edges and adjacency lists; false when it cannot be built.
  static bool EnsureFilled(MNMesh& m);
  static bool LiveVert(const MNMesh& m, int v) {
    return v >= 0 && v < m.VNum() && !m.V(v)->GetFlag(MN_DEAD);
  }
  static bool LiveEdge(const MNMesh& m, int e) {
    return e >= 0 && e < m.ENum() && !m.E(e)->GetFlag(MN_DEAD);
  }
  static bool LiveFace(const MNMesh& m, int f) {
    return f >= 0 && f < m.FNum() && !m.F(f)->GetFlag(MN_DEAD);
  }

  // New elements, always appended.
  static int AddVert(MNMesh& m, const Point3& p, DWORD flags);
  static int AddEdge(MNMesh& m, int v1, int v2, int f1, int f2, DWORD flags);
  // A face with no corners yet, plus an empty map face in every live channel.
  static int AddFace(MNMesh& m);

  // Attribute inheritance: every element an edit creates gets its attributes here.
  // Faces: flags, smoothing group and material of the face they were cut from.
  static void InheritFace(MNMesh& m, int to, int from);
  // Edges: the flags of the edge they were cut from.
  static void InheritEdge(MNMesh& m, int to, int from);
  // A new map vertex at fraction t from map vertex a to b; returns its index.
  static int LerpMapVert(MNMap& map, int a, int b, float t);

  // Face surgery. Corner k is removed from the corner, edge and map lists alike, so the lists
  // stay aligned whatever k is.
  static void EraseCorner(MNMesh& m, int f, int k);
  // Splits a face that passes vertex v twice into its two loops; returns the new face or -1.
  static int SplitPinched(MNMesh& m, int f, int v, std::vector<int>& loose);
  // Replaces face f by face nf in e's side slot that runs the way f passes corner k.
  static void ReplaceEdgeFace(MNMesh& m, int e, int f, int k, int nf);
  // Keeps "f1 runs v1 to v2" true when only the f2 side is left.
  static void NormalizeEdge(MNMesh& m, int e);
  // Merges live edges joining v to the same neighbour when their faces fit one edge's two
  // sides (the lower index survives with the OR of both flag words).
  static void MergeDoubledEdges(MNMesh& m, int v);
  // Kills the listed edges that have no live face left and the listed vertices (except keep)
  // that have no live edge left.
  static void KillOrphans(MNMesh& m, const std::vector<int>& edges, const std::vector<int>& verts,
                          int keep = -1);
  // Live channels, hidden ones first.
  template <class Fn>
  static void ForEachMap(MNMesh& m, Fn fn) {
    for (int ch = -NUM_HIDDENMAPS; ch < m.MNum(); ++ch)
      if (m.MapLive(ch)) fn(*m.M(ch));
  }
};
