// Mesh: the host's triangle mesh. Vertices, triangles with smoothing groups, material ids and
// edge visibility, map channels -2..99 with one map face per triangle, and selections.
// Counts change only through setNumVerts / setNumFaces, which keep the selections and the
// map faces of supported channels sized to match.
#pragma once
#include <vector>

#include "host/core/bitarray.h"
#include "host/core/box3.h"
#include "host/core/matrix3.h"
#include "host/core/tab.h"

// Edge visibility values of Face::setEdgeVis.
constexpr int EDGE_INVIS = 0;
constexpr int EDGE_VIS = 1;

constexpr DWORD EDGE_A = 1u << 0;  // v0 -> v1
constexpr DWORD EDGE_B = 1u << 1;  // v1 -> v2
constexpr DWORD EDGE_C = 1u << 2;  // v2 -> v0
constexpr DWORD EDGE_ALL = EDGE_A | EDGE_B | EDGE_C;
constexpr int FACE_MATID_SHIFT = 16;
constexpr DWORD FACE_MATID_MASK = 0xFFFFu;

// Channel bits of DeepCopy.
constexpr DWORD TOPO_CHANNEL = 0x01;       // faces: corners, smoothing, material, edge flags
constexpr DWORD GEOM_CHANNEL = 0x02;       // vertex positions
constexpr DWORD TEXMAP_CHANNEL = 0x04;     // map channels 1..99
constexpr DWORD SELECT_CHANNEL = 0x10;     // vertSel, faceSel, edgeSel
constexpr DWORD VERTCOLOR_CHANNEL = 0x80;  // map channel 0 and the hidden channels -1, -2
constexpr DWORD ALL_CHANNELS =
    TOPO_CHANNEL | GEOM_CHANNEL | TEXMAP_CHANNEL | SELECT_CHANNEL | VERTCOLOR_CHANNEL;

constexpr int MESH_MAX_MAPS = 100;  // channels 0..99

// ApplyUVWMap types.
constexpr int MAP_PLANAR = 0;

class Face {
 public:
  DWORD v[3] = {0, 0, 0};
  DWORD smGroup = 0;
  DWORD flags = 0;  // bits 0..2 edge visibility, material id in the upper 16 bits

  void setVerts(int a, int b, int c) {
    v[0] = DWORD(a);
    v[1] = DWORD(b);
    v[2] = DWORD(c);
  }
  void setVerts(const int* vv) { setVerts(vv[0], vv[1], vv[2]); }
  DWORD getVert(int i) const { return v[i]; }
  DWORD* getAllVerts() { return v; }
  void setSmGroup(DWORD g) { smGroup = g; }
  DWORD getSmGroup() const { return smGroup; }
  void setMatID(MtlID id) {
    flags = (flags & ~(FACE_MATID_MASK << FACE_MATID_SHIFT)) |
            ((DWORD(id) & FACE_MATID_MASK) << FACE_MATID_SHIFT);
  }
  MtlID getMatID() const { return MtlID(flags >> FACE_MATID_SHIFT); }
  void setEdgeVis(int edge, int vis) {
    if (edge < 0 || edge > 2) return;
    if (vis)
      flags |= (1u << edge);
    else
      flags &= ~(1u << edge);
  }
  void setEdgeVisFlags(int va, int vb, int vc) {
    flags = (flags & ~EDGE_ALL) | (va ? EDGE_A : 0) | (vb ? EDGE_B : 0) | (vc ? EDGE_C : 0);
  }
  int getEdgeVis(int edge) const {
    return (edge >= 0 && edge <= 2 && (flags & (1u << edge))) ? EDGE_VIS : EDGE_INVIS;
  }
  bool operator==(const Face& o) const {
    return v[0] == o.v[0] && v[1] == o.v[1] && v[2] == o.v[2] && smGroup == o.smGroup &&
           flags == o.flags;
  }
};

// A map face: three map vertex indices, parallel to one Face.
class TVFace {
 public:
  DWORD t[3] = {0, 0, 0};
  TVFace() = default;
  TVFace(DWORD a, DWORD b, DWORD c) : t{a, b, c} {}
  void setTVerts(int a, int b, int c) {
    t[0] = DWORD(a);
    t[1] = DWORD(b);
    t[2] = DWORD(c);
  }
  void setTVerts(const int* tt) { setTVerts(tt[0], tt[1], tt[2]); }
  DWORD getTVert(int i) const { return t[i]; }
  bool operator==(const TVFace& o) const {
    return t[0] == o.t[0] && t[1] == o.t[1] && t[2] == o.t[2];
  }
};

// One map channel of a Mesh.
struct MeshMap {
  bool supported = false;
  Tab<UVVert> tv;
  Tab<TVFace> tf;
  int getNumVerts() const { return tv.Count(); }
  int getNumFaces() const { return tf.Count(); }
};

class Mesh {
 public:
  // Hidden channels -1 and -2 sit before channel 0.
  static constexpr int kHidden = 2;
  static constexpr int kMaxMaps = MESH_MAX_MAPS;

  int numVerts = 0;
  int numFaces = 0;
  Tab<Point3> verts;
  Tab<Face> faces;
  BitArray vertSel;
  BitArray faceSel;
  BitArray edgeSel;  // bit 3f + e: edge e of face f

  Mesh();
  Mesh(const Mesh&) = default;
  Mesh(Mesh&&) noexcept = default;
  Mesh& operator=(const Mesh&) = default;
  Mesh& operator=(Mesh&&) noexcept = default;

  // keep = false discards the old content; new elements are zero.
  bool setNumVerts(int n, bool keep = false);
  bool setNumFaces(int n, bool keep = false);
  int getNumVerts() const { return numVerts; }
  int getNumFaces() const { return numFaces; }
  void setVert(int i, const Point3& p) {
    if (i >= 0 && i < numVerts) verts[i] = p;
  }
  void setVert(int i, float x, float y, float z) { setVert(i, Point3(x, y, z)); }
  Point3& getVert(int i) { return verts[i]; }
  const Point3& getVert(int i) const { return verts[i]; }

  // Map channels: 0..getNumMaps()-1 plus the hidden -1 and -2. A fresh mesh has 2 channels,
  // neither supported.
  int getNumMaps() const { return int(maps_.size()) - kHidden; }
  void setNumMaps(int n, bool keep = false);
  bool mapSupport(int ch) const;
  // Switching a channel on gives it map vertices copied from the vertices and map faces equal
  // to the faces, so its data is always valid; a channel at or beyond the count grows it.
  void setMapSupport(int ch, bool on = true);
  int getNumMapVerts(int ch) const;
  void setNumMapVerts(int ch, int n, bool keep = false);
  int getNumMapFaces(int ch) const;
  void setNumMapFaces(int ch, int n, bool keep = false);
  // Null when the channel is out of range or holds no data.
  UVVert* mapVerts(int ch);
  const UVVert* mapVerts(int ch) const;
  TVFace* mapFaces(int ch);
  const TVFace* mapFaces(int ch) const;
  // Direct access to a channel's arrays; ch must be in range.
  MeshMap& Map(int ch) { return maps_[ch + kHidden]; }
  const MeshMap& Map(int ch) const { return maps_[ch + kHidden]; }

  Box3 getBoundingBox(const Matrix3* tm = nullptr) const;
  // Sets the bits of every face sharing a vertex, directly or through others, with face f.
  void ElementFromFace(int f, BitArray& set) const;
  void InvalidateGeomCache() {}
  void InvalidateTopologyCache() {}
  void FreeAll();
  // Replaces this mesh with the named channels of src; everything else is left empty
  // (selections sized to the counts, no map channels supported).
  void DeepCopy(const Mesh* src, DWORD channels);
  // Switches channel on with one map vertex per vertex and map faces equal to the faces.
  // Planar: q = p * tm; u = (±q.x + 0.5) * utile, v = (±q.y + 0.5) * vtile, w = 0.
  void ApplyUVWMap(int type, float utile, float vtile, float wtile, int uflip, int vflip, int wflip,
                   int cap, const Matrix3& tm, int channel = 1);

 private:
  bool validChannel(int ch) const { return ch >= -kHidden && ch < getNumMaps(); }
  std::vector<MeshMap> maps_;
};
