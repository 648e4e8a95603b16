// MNMesh: the host's polygon mesh. Plain arrays of vertex, edge and face records joined by
// int indices (no pointers), so a mesh copies, compares and serialises trivially. Removed
// elements carry MN_DEAD and keep their slot until CollapseDeadStructs; new elements are
// always appended. Counts include dead elements.
//
// Edge e runs from v1 to v2 along the winding of face f1; f2 is the face on the other side
// (-1 for none). Face corner k runs from vtx[k] to vtx[(k + 1) % deg] along edg[k].
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "host/core/bitarray.h"
#include "host/core/box3.h"
#include "host/core/matrix3.h"
#include "host/core/smallintvec.h"
#include "host/core/tab.h"

class Mesh;
class MNFaceClusters;
class MNChamferData;
class Ray;
struct MNRayIndex;

// Element flags. Bits 24 to 27 belong to callers: host operations never set or clear them.
constexpr DWORD MN_SEL = 1u << 0;
constexpr DWORD MN_DEAD = 1u << 1;
constexpr DWORD MN_TARG = 1u << 2;
constexpr DWORD MN_HIDDEN = 1u << 3;
// Edge flag: the edge is drawn hidden (an invisible triangle edge), kept by OutToTri.
constexpr DWORD MN_EDGE_INVIS = 1u << 4;
// Vertex flag: the vertex lies on an open border.
constexpr DWORD MN_VERT_BORDER = 1u << 5;
constexpr DWORD MN_USER = 1u << 24;

// Mesh-level flags.
constexpr DWORD MN_MESH_FILLED_IN = 1u << 0;

constexpr int NUM_HIDDENMAPS = 2;  // map channels -1 and -2
constexpr int MAX_MESHMAPS = 100;  // channels 0..99

struct FlagUser {
  DWORD flags = 0;
  bool GetFlag(DWORD f) const { return (flags & f) != 0; }
  void SetFlag(DWORD f, bool on = true) { on ? flags |= f : flags &= ~f; }
  void ClearFlag(DWORD f) { flags &= ~f; }
  void ClearFlags() { flags = 0; }
};

struct MNVert : FlagUser {
  Point3 p;
};

struct MNEdge : FlagUser {
  int v1 = -1, v2 = -1;
  int f1 = -1, f2 = -1;
  int OtherVert(int v) const { return v == v1 ? v2 : v1; }
  int OtherFace(int f) const { return f == f1 ? f2 : f1; }
  bool Uses(int v) const { return v == v1 || v == v2; }
};

struct MNFace : FlagUser {
  int deg = 0;
  SmallIntVec vtx;  // corners in winding order
  SmallIntVec edg;  // edg[k] joins vtx[k] and vtx[(k + 1) % deg]
  DWORD smGroup = 0;
  MtlID material = 0;
  // Triangulation as deg - 3 diagonals, each a pair of corner positions; empty means "work
  // it out from the outline" (ear clipping in the face's plane).
  SmallIntVec diag;

  void SetDeg(int d) {
    deg = d;
    vtx.resize(d);
    edg.resize(d);
    diag.clear();
  }
  int VertIndex(int v) const { return vtx.find(v); }
  int EdgeIndex(int e) const { return edg.find(e); }
};

struct MNMapFace {
  int deg = 0;
  SmallIntVec tv;
  void SetSize(int d) {
    deg = d;
    tv.resize(d);
  }
};

// One map channel: map vertices and one map face per mesh face (parallel to the faces).
struct MNMap : FlagUser {
  Tab<UVVert> v;
  Tab<MNMapFace> f;
  int VNum() const { return v.Count(); }
  int FNum() const { return f.Count(); }
};

class MNMesh : public FlagUser {
 public:
  MNMesh() = default;
  explicit MNMesh(const Mesh& from) { SetFromTri(from); }

  // Counts, dead elements included.
  int VNum() const { return int(v_.size()); }
  int ENum() const { return int(e_.size()); }
  int FNum() const { return int(f_.size()); }
  MNVert* V(int i) { return &v_[i]; }
  const MNVert* V(int i) const { return &v_[i]; }
  Point3& P(int i) { return v_[i].p; }
  const Point3& P(int i) const { return v_[i].p; }
  MNEdge* E(int i) { return &e_[i]; }
  const MNEdge* E(int i) const { return &e_[i]; }
  MNFace* F(int i) { return &f_[i]; }
  const MNFace* F(int i) const { return &f_[i]; }
  // Edges and faces around a vertex, in no particular order; valid while filled in.
  const SmallIntVec& VEdges(int v) const { return vedg_[v]; }
  const SmallIntVec& VFaces(int v) const { return vfac_[v]; }

  // Map channels run from -NUM_HIDDENMAPS to MNum() - 1. A channel carrying MN_DEAD is off.
  int MNum() const { return int(maps_.size()) - NUM_HIDDENMAPS; }
  void SetMapNum(int n);
  MNMap* M(int ch) { return &maps_[ch + NUM_HIDDENMAPS]; }
  const MNMap* M(int ch) const { return &maps_[ch + NUM_HIDDENMAPS]; }
  bool MapLive(int ch) const;
  // Switches a channel on (map vertices copied from the mesh vertices, map faces equal to the
  // faces) or off; grows the channel count when needed.
  void InitMap(int ch);
  void ClearMap(int ch);

  // Building.
  // Room for n vertices, edges or faces in all (counts unchanged), so large builds grow
  // their arrays once.
  void VAlloc(int n);
  void EAlloc(int n);
  void FAlloc(int n);
  void setNumVerts(int n);
  // Returns the new vertex, or -1 for a non-finite position.
  int NewVert(const Point3& p);
  // A new face over the given corners; its edges are made by the next FillInMesh. Repeated
  // neighbouring corners are merged; the face is refused (-1) when fewer than three distinct
  // corners remain, a corner repeats elsewhere, or a corner is out of range or dead. Every
  // live map channel gets a map face over new map vertices at the corner positions, which
  // callers with better map data overwrite.
  int CreateFace(int deg, const int* vtx);
  int NewFace(int deg, const int* vtx) { return CreateFace(deg, vtx); }
  int NewTri(int a, int b, int c);
  int NewQuad(int a, int b, int c, int d);
  // Appends every triangle of the mesh as a face, in order, with its vertices (indices
  // offset by the current count), smoothing, material, maps, selections and visibility (an
  // edge is MN_EDGE_INVIS when every triangle side on it was hidden); fills in. Triangles
  // with bad or repeated corners, or on a non-finite vertex (kept, dead), are skipped.
  void AddTri(const Mesh& from);
  // Replaces this mesh with the triangles joined into polygons, as a triangle object becomes
  // a polygon object: triangles meeting across an edge hidden on both sides, with equal
  // material, smoothing and map corners, join while the outline stays one simple loop; the
  // joined edges are kept as the face's diagonals. A box becomes six quads.
  void SetFromTri(const Mesh& from);
  // Replaces to with the live faces as triangles, face by face in order: polygon sides
  // visible unless MN_EDGE_INVIS, diagonals hidden; smoothing, material, every live map
  // channel and MN_SEL (vertSel, faceSel, edgeSel) carried; dead vertices dropped and the
  // rest renumbered in order.
  void OutToTri(Mesh& to) const;

  // Structure.
  // Gives every face corner without an edge one: an existing edge running the other way
  // with a free f2, else a new edge. Existing edges keep their indices and flags, so it can
  // follow any edit that appends faces. A third face on a vertex pair, or a second face
  // running the same way, gets its own edge. Rebuilds the vertex edge and face lists.
  void FillInMesh();
  bool FilledIn() const { return GetFlag(MN_MESH_FILLED_IN); }
  // Drops every edge so the next FillInMesh rebuilds them (flags 0); faces, vertices and
  // their flags stay. With clearFilledIn false nothing is dropped.
  void InvalidateTopoCache(bool clearFilledIn = true);
  void InvalidateGeomCache() {}
  // Removes dead vertices, edges, faces, the map faces of dead faces and map vertices no
  // live map face uses; survivors keep their order and every index is renumbered.
  void CollapseDeadStructs();
  // Both leave a fresh mesh (two channels, both off); ClearAndFree also releases storage.
  void Clear();
  void ClearAndFree();
  // Appends everything with offset indices, flags included. A channel live on one side only
  // is live in the result; faces from the other side get map faces on one (0,0,0) vertex.
  MNMesh& operator+=(const MNMesh& from);
  void Transform(const Matrix3& tm);

  // Queries.
  Point3 GetFaceNormal(int f, bool normalize = false) const;
  Point3 GetFaceCenter(int f) const;
  Box3 getBoundingBox(const Matrix3* tm = nullptr) const;
  void ClearVFlags(DWORD fl);
  void ClearEFlags(DWORD fl);
  void ClearFFlags(DWORD fl);
  void getVertexSel(BitArray& sel) const;
  void getEdgeSel(BitArray& sel) const;
  void getFaceSel(BitArray& sel) const;
  void VertexSelect(const BitArray& sel);
  void EdgeSelect(const BitArray& sel);
  void FaceSelect(const BitArray& sel);
  // The edge joining two vertices, or -1.
  int FindEdge(int v1, int v2) const;
  // Face f as triangles: corner positions, three per triangle, from its stored diagonals or
  // else by ear clipping in its plane.
  void GetTriangles(int f, Tab<int>& tri) const;
  // Recomputes f's stored diagonals for its current outline.
  void RetriangulateFace(int f);

  // Extrusion (host/mesh/mnmesh_extrude.h has the helper classes). Each returns false and
  // changes nothing when no live face is in scope.
  // Every flagged face moves onto its own copies of its corners, joined to the old corners by
  // one appended side quad per face edge.
  bool ExtrudeFaces(DWORD flag = MN_SEL);
  // Each cluster moves as one piece onto copies of its border vertices; its border edges stay
  // at the base of the appended side quads, and the base is left open.
  bool ExtrudeFaceClusters(MNFaceClusters& fclust);
  // mcd->vdir, sized to the vertices: the cluster's normal on every vertex of its faces, or
  // the normalised average of the unit normals of the flagged faces on each vertex; zero
  // elsewhere. Map directions are zero: caps keep their texture coordinates.
  void GetExtrudeDirection(MNChamferData* mcd, MNFaceClusters* fclust, Point3* clusterNormals);
  void GetExtrudeDirection(MNChamferData* mcd, DWORD faceFlag);

  // Region edits, the low-level edits extrusion is written with (mnmesh_region.cpp).
  // Gives each region of faces (region[f] >= 0; shorter arrays pad with -1) its own copies of
  // its border vertices; see the file for the sketch. Leaves the mesh to be filled in.
  int DetachRegions(const Tab<int>& region);
  // Reverses the winding of face f, its edge list, diagonals and map faces. Edge records keep
  // their indices wherever the neighbour agrees with the new winding.
  void FlipNormal(int f);

  // Elements, smoothing and rays.
  // Sets the bits of every live face connected to f through shared vertices.
  void ElementFromFace(int f, BitArray& set) const;
  // Angle in radians between the unit normals of e's two faces; 0 without two faces.
  float EdgeAngle(int e) const;
  // Faces in scope (MN_SEL with useSel, else all live faces) joined through edges whose
  // EdgeAngle is below angle form regions; each region gets the lowest smoothing bit that no
  // face next to it uses (next through a shared vertex too with preventIndirect).
  void AutoSmooth(float angle, bool useSel = true, bool preventIndirect = false);
  // smooth = false clears the targmask bits of every live face (only MN_TARG faces with
  // targonly); smooth = true puts all of them in the lowest group of targmask.
  void Resmooth(bool smooth = true, bool targonly = false, DWORD targmask = ~DWORD(0));
  // Nearest hit with at >= 0 of any live face, either side: the point is ray.p + ray.dir * at,
  // norm the face's unit normal, bary the weights of the face's corners. The faces are indexed
  // once and the index kept while vertices and faces stay as they were.
  bool IntersectRay(const Ray& ray, float& at, Point3& norm, int& face, Tab<float>& bary) const;
  bool IntersectRay(const Ray& ray, float& at, Point3& norm) const;

  // Edits. Each returns false, changing nothing, when its input is refused.
  // Cuts with the plane N.p = offset (N is normalised when it is not unit; zero or
  // non-finite input is refused). Vertices within thresh count as on the plane. In-scope
  // faces (all live faces, or with flaggedFacesOnly those carrying a bit of faceFlags) that
  // cross the plane are divided; the new edges across them get exactly MN_SEL, nothing else is
  // selected or cleared. Out-of-scope neighbours gain the cut vertex as a corner. The piece on
  // the positive side keeps the face's index; new vertices have flags 0. split separates the
  // sides (cut vertices and edges duplicated); remove kills the in-scope faces on the negative
  // side (N.p - offset < 0) and what they leave unused, without collapsing.
  bool Slice(const Point3& N, float offset, float thresh, bool split, bool remove,
             bool flaggedFacesOnly = false, DWORD faceFlags = MN_SEL);
  // Joins the two faces of e (JoinFaces); false for a border edge.
  bool RemoveEdge(int e);
  // Two edges: they become one (the lower index survives) and v leaves its faces; no edges:
  // v dies; three or more: its faces are joined into one first (refused unless they form one
  // fan). Faces falling below three corners die.
  bool RemoveVertex(int v);
  // b merges into a (MergeVerts) and a moves to their midpoint.
  bool WeldVerts(int a, int b);

  // Low-level topology edits: the only code that rewires connectivity. They need a filled-in
  // mesh and refuse (-1 / false, nothing changed) anything that would break CheckAllData.
  // Splits edge e at a new vertex placed at fraction t from v1 to v2. Returns the new vertex
  // (flags 0); e keeps the v1 half and a new edge, with e's flags, the other half. Map
  // channels get interpolated vertices.
  int SplitEdge(int e, float t);
  // Splits face f along a new edge (flags 0) between its corners ca and cb (corner positions,
  // not vertex indices). f keeps the part running from cb to ca; the new face, with f's flags,
  // smoothing and material, gets ca to cb. Returns the new face; -1 for adjacent corners.
  int SplitFace(int f, int ca, int cb);
  // Joins the two faces of edge e into f1; f2 and e die. Edges the faces also shared in a run
  // (through corners of degree two) die too, leaving those corners without edges. False for a
  // border edge, or when the joined face would pass a vertex twice.
  bool JoinFaces(int e);
  // Removal. A dead face leaves its edges' face slots and takes edges left with no face with
  // it; an edge takes its faces with it, a vertex its edges and faces. No renumbering: dead
  // elements wait for CollapseDeadStructs.
  void KillFace(int f);
  void KillEdge(int e);
  void KillVert(int v);
  // Merges vertex b into a, which keeps its position and flags: edges a-b die, faces lose the
  // doubled corner (a face then passing a twice falls into its two loops; loops below three
  // corners die), doubled edges merge, OR-ing their flags.
  bool MergeVerts(int a, int b);
  // Cuts the mesh open along the given edges: each edge with two faces gets a second copy for
  // its f2 side, and each vertex whose faces fall apart into several fans gets one copy per
  // extra fan. A fan holding a face of keepFaces keeps the original vertex (else the fan with
  // the lowest face). Copies keep the flags of their originals.
  void SeparateAlongEdges(const BitArray& edges, const BitArray* keepFaces = nullptr);

  // Topology check used by tests: edges agree with faces, adjacency is symmetric, no live
  // element names a dead one, map faces match face degrees. On failure, *why says what.
  bool CheckAllData(std::string* why = nullptr) const;

 private:
  friend struct MNTopo;  // the low-level edits and their helpers, host/mesh/mnmesh_topo.h
  std::vector<MNVert> v_;
  std::vector<MNEdge> e_;
  std::vector<MNFace> f_;
  std::vector<SmallIntVec> vedg_, vfac_;
  static std::vector<MNMap> DeadMaps(int n);
  std::vector<MNMap> maps_ = DeadMaps(NUM_HIDDENMAPS + 2);
  // Ray index of the live faces, checked against the mesh before each use; shared by copies.
  mutable std::shared_ptr<const MNRayIndex> rayIndex_;
};

// The mesh utilities interface of the host, bound to one mesh.
class MNMeshUtilities {
 public:
  explicit MNMeshUtilities(MNMesh* m) : mesh_(m) {}
  // Collapses every live edge carrying flag; connected flagged edges collapse to one vertex
  // (the lowest-numbered survives, keeping its position and flags). Degenerate faces and
  // doubled edges die; the mesh stays valid.
  bool CollapseEdges(DWORD flag);

 private:
  MNMesh* mesh_;
};
