// The gizmo frame the slicing modifiers share: the inverse of the mod context's transform
// and the corners of its box measured along the gizmo's axes, in object space. With a gizmo
// made of rotation and translation only, planes at equal steps between a and b divide the
// gizmo box into equal slabs.
#pragma once
#include "host/mesh/mnmesh.h"
#include "host/scene/modifier.h"

namespace qmk {

struct GizmoFrame {
  Matrix3 itm;  // object space to gizmo space
  Point3 a, b;  // box corners along the gizmo's axes
};

// A missing transform counts as the identity and a missing box as the mesh's own box.
GizmoFrame GetGizmoFrame(const MNMesh& mm, const ModContext& mc);

}  // namespace qmk
