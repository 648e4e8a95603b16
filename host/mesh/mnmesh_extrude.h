// Helper classes of the polygon mesh's extrusion family and of its map-preserving moves:
// face clusters, per-vertex extrusion directions (chamfer data), outline directions, the ray
// type of IntersectRay, and the data that keeps texture coordinates fixed on a moving surface.
#pragma once
#include <vector>

#include "host/mesh/mnmesh.h"

// A half line from p along dir. dir need not be unit: hits are measured in lengths of dir.
class Ray {
 public:
  Point3 p, dir;
  Ray() = default;
  Ray(const Point3& origin, const Point3& direction) : p(origin), dir(direction) {}
};

// Extrusion kinds of MNTempData::OutlineDir.
constexpr int MESH_EXTRUDE_CLUSTER = 1;  // outline in each cluster's plane
constexpr int MESH_EXTRUDE_LOCAL = 2;    // outline in each vertex's own plane

// Flagged faces joined through shared edges form clusters, numbered 0.. in the order of their
// lowest face.
class MNFaceClusters {
 public:
  Tab<int> clust;  // per face: its cluster, or -1 (unflagged or dead)
  int count = 0;

  MNFaceClusters() = default;
  MNFaceClusters(const MNMesh& mesh, DWORD clusterFlags);
  int operator[](int f) const { return f >= 0 && f < clust.Count() ? clust[f] : -1; }
  // Per cluster: the unit normal (area-weighted sum of the face normals, normalised) and the
  // centre (average of its distinct vertices).
  void GetNormalsCenters(const MNMesh& mesh, Tab<Point3>& norm, Tab<Point3>& ctr) const;
};

// Per-vertex directions of a move whose size is chosen later: GetDelta(amount) is
// vdir * amount, linear in amount. Map channels have directions of their own per map vertex.
class MNChamferData {
 public:
  Tab<Point3> vdir;
  Tab<float> vmax;  // limits of the move per vertex; kept, never enforced

  MNChamferData() = default;
  explicit MNChamferData(const MNMesh& mesh) { InitToMesh(mesh); }
  // Every direction zero, sized to the mesh's vertices and live channels' map vertices.
  void InitToMesh(const MNMesh& mesh);
  // Resizes the vertex tables; new entries are zero.
  void setNumVerts(int n);
  void ClearLimits();
  // Direction table of map channel ch (from -NUM_HIDDENMAPS), or null outside the range.
  Tab<UVVert>* MDir(int ch);
  const Tab<UVVert>* MDir(int ch) const;
  // delta[v] = vdir[v] * amount, sized to vdir.
  void GetDelta(float amount, Tab<Point3>& delta) const;
  // delta sized to the channel's map vertices; entries without a direction are zero. False
  // for a channel that is not live.
  bool GetMapDelta(const MNMesh& mesh, int ch, float amount, Tab<UVVert>& delta) const;

 private:
  std::vector<Tab<UVVert>> mdir_ = std::vector<Tab<UVVert>>(NUM_HIDDENMAPS + MAX_MESHMAPS);
};

// Derived data of one mesh, worked out on demand.
class MNTempData {
 public:
  explicit MNTempData(MNMesh* mesh) : mesh_(mesh) {}
  explicit MNTempData(MNMesh& mesh) : mesh_(&mesh) {}
  // Per vertex, the in-plane direction that moves the border of the flagged region outward:
  // scaled so that moving by dir * outline shifts each border edge by outline (a corner
  // vertex goes 1 / sin(half the corner angle) as far); zero inside the region and off it.
  // extrusionType MESH_EXTRUDE_CLUSTER works in each cluster's plane, MESH_EXTRUDE_LOCAL in
  // the plane of each vertex's average normal. Owned here; valid until the next call.
  Tab<Point3>* OutlineDir(int extrusionType, DWORD faceFlag = MN_SEL);
  void Invalidate() { outline_.clear(); }

 private:
  MNMesh* mesh_;
  Tab<Point3> outline_;
};

// A set of map channels, -NUM_HIDDENMAPS to MAX_MESHMAPS - 1. Channels never set answer the
// default of their kind: texture channels (0 up) and hidden ones (negative) have their own.
class MapBitArray {
 public:
  explicit MapBitArray(bool textureDefault = true, bool hiddenDefault = false)
      : texDefault_(textureDefault), hiddenDefault_(hiddenDefault) {
    for (auto& b : bits_) b = -1;
  }
  bool Get(int ch) const;
  void Set(int ch, bool on = true);

 private:
  bool texDefault_, hiddenDefault_;
  signed char bits_[NUM_HIDDENMAPS + MAX_MESHMAPS];  // -1 = default
};

// Keeps texture coordinates attached to the surface while vertices slide: Initialize records,
// per channel and face, how map coordinates change along the face's plane; Apply then moves
// each map vertex by the in-plane part of its vertex's offset carried through that rate,
// averaged over the faces around it. Offsets along the normal, and zero offsets, leave map
// vertices exactly as they were.
class MNMapPreserveData {
 public:
  void Initialize(const MNMesh& mesh, const MapBitArray& channels);
  // offsets[v] for v < numOffsets; vertices past the end count as unmoved. Does nothing when
  // the mesh's faces no longer match the recorded ones.
  void Apply(MNMesh& mesh, const Point3* offsets, int numOffsets) const;
  void Clear() { channels_.clear(); }

 private:
  struct Channel {
    int ch;
    // Per face: rows whose dot with an offset gives the change of u, v and w.
    std::vector<Point3> rate;  // 3 per face
  };
  std::vector<Channel> channels_;
  int numFaces_ = 0;
};
