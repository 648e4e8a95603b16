// Mesh edits over sets of elements: edge and vertex removal, edge dissolving, and face
// extrusion and bevelling. Sets are BitArrays indexed like the mesh; bits beyond a set's
// size count as clear.
#pragma once
#include "host/core/bitarray.h"
#include "host/mesh/mnmesh.h"

namespace qmk {

void RemoveEdgeSet(MNMesh& mesh, const BitArray& edges);
void RemoveVertexSet(MNMesh& mesh, const BitArray& verts);
// Removes the edges, then every end vertex they leave loose or running straight on (two
// edges at 180 degrees), then collapses dead structures.
void DissolveEdgeSet(MNMesh& mesh, const BitArray& edges);
// Extrudes the faces and moves the new cap by height along its directions, then insets it
// by outline. Type 0 extrudes each contiguous group along the group's normal, 1 along local
// normals, 2 or more each polygon by itself. False when the host refuses the faces.
bool BevelFaceSet(MNMesh& mesh, const BitArray& faces, float height, float outline, int type);
bool ExtrudeFaceSet(MNMesh& mesh, const BitArray& faces, float height, int type);

}  // namespace qmk
