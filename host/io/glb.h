// GLB export: the host's nodes and meshes as one binary glTF file that any glTF viewer
// opens. The host is Z-up in system units, glTF Y-up in metres: the top-level nodes carry the
// turn and the scale, so every node keeps its own name, place in the hierarchy and local
// transform. Polygons arrive triangulated (a Mesh); map channel 1 becomes TEXCOORD_0.
#pragma once
#include <string>
#include <vector>

#include "host/core/color.h"
#include "host/mesh/mesh.h"

struct GlbNode {
  std::string name;
  int parent = -1;   // index of an earlier node, or -1 for a top-level node
  Matrix3 local;     // relative to the parent, in system units
  const Mesh* mesh = nullptr;  // in the node's own space; null for a node without geometry
  Color color{0.8f, 0.8f, 0.8f};
};

// metres_per_unit: the length of one system unit in metres (0.0254 for inches).
// False with *error when the nodes are inconsistent or the file cannot be written.
bool WriteGlbFile(const std::string& path, const std::vector<GlbNode>& nodes,
                  float metres_per_unit, std::string* error);
