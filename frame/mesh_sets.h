// Numeric helpers, element sets of a polygon mesh and the flags that tell the host's polygon
// operations which elements to work on.
//
// Sets are BitArrays indexed by vertex, edge or face number; a set shorter than the mesh
// reads as if padded with clear bits. Queries return fresh sets sized to the mesh's full
// count and skip dead elements of the kind they scan. MN_USER marks the elements an
// operation works on.
#pragma once
#include <vector>

#include "host/core/bitarray.h"
#include "host/core/point3.h"
#include "host/mesh/mnmesh.h"

namespace qmk {

// low when value is below low or not a number, high when above high, else value.
float Clamp(float value, float low, float high);
float PointDistance(const Point3& a, const Point3& b);
Point3 FlattenXY(const Point3& p);
// Unit vector of (x, y, 0); zero when p is vertical.
Point3 NormalizeXY(const Point3& p);
std::vector<int> BitArrayToIndices(const BitArray& set);
// Halves round away from zero: 2.5 -> 3, -2.5 -> -3.
float RoundHalfAway(float v);

// Live edges with an end in the vertex set.
BitArray VertexSetEdges(const MNMesh& mesh, const BitArray& verts);
// Live edges using vertex v.
BitArray VertexEdges(const MNMesh& mesh, int v);
// VertexEdges(mesh, v).NumberSet() without building the set: cheap enough to ask for every
// vertex of a large mesh.
int VertexEdgeCount(const MNMesh& mesh, int v);
// Vertices at an end of a live edge of the set.
BitArray EdgeSetVertices(const MNMesh& mesh, const BitArray& edges);
// Live faces with an edge in the set.
BitArray EdgeSetFaces(const MNMesh& mesh, const BitArray& edges);
// Live edges with a face on one side only (or none).
BitArray OpenEdges(const MNMesh& mesh);

// Flag helpers. The "All" and "FromSet" ones reach dead elements too.
void SetAllVertFlags(MNMesh& mesh, DWORD flag);
void SetAllFaceFlags(MNMesh& mesh, DWORD flag);
// Unless keep, clears flag on every face first; then sets it on every face of the set.
void SetFaceFlagsFromSet(MNMesh& mesh, const BitArray& faces, DWORD flag, bool keep);
// Live faces below the set's size get MN_USER exactly when in the set; others keep theirs.
void MarkFaceSet(MNMesh& mesh, const BitArray& faces);
// The same for edges.
void MarkEdgeSet(MNMesh& mesh, const BitArray& edges);
// Clears MN_SEL on every vertex, edge and face.
void ClearSelectionFlags(MNMesh& mesh);

}  // namespace qmk
