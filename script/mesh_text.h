// The mesh text: a list of six lists (vertices, faces, hidden edges, smoothing groups,
// material ids, map channels) in the script's literal syntax. Vertex positions are written
// as p * tm * mmPerUnit (millimetres per system unit), so the text is in millimetres; map
// coordinates are written unscaled.
#pragma once
#include <string>
#include <string_view>

#include "host/core/matrix3.h"
#include "host/mesh/mesh.h"

namespace qmk {

std::string MeshToText(const Mesh& mesh, const Matrix3& tm, double mmPerUnit, bool withMaps);
// Replaces mesh with the one the text describes (positions divided by mmPerUnit). False with a
// message naming the fault when the text is not a mesh text; mesh is then left empty.
bool TextToMesh(std::string_view text, double mmPerUnit, Mesh& mesh, std::string* error);

}  // namespace qmk
