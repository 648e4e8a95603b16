// The mesh text: a list of six lists (vertices, faces, hidden edges, smoothing groups,
// material ids, map channels) in the script's literal syntax. Vertex positions are written
// as p * tm / mm, so that with mm = the system-unit length of one millimetre the text is in
// millimetres; map coordinates are written unscaled.
#pragma once
#include <string>
#include <string_view>

#include "host/core/matrix3.h"
#include "host/mesh/mesh.h"

namespace qmk {

std::string MeshToText(const Mesh& mesh, const Matrix3& tm, float mm, bool withMaps);
// Replaces mesh with the one the text describes (positions multiplied by mm). False with a
// message naming the fault when the text is not a mesh text; mesh is then left empty.
bool TextToMesh(std::string_view text, float mm, Mesh& mesh, std::string* error);

}  // namespace qmk
