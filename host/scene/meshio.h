// Scene-file form of meshes and shapes: the host's own chunked layout, checked on reading
// so that a damaged file is refused rather than half read.
#pragma once
#include "host/mesh/mesh.h"
#include "host/mesh/mnmesh.h"
#include "host/scene/iosave.h"
#include "host/shape/bezier_shape.h"

IOResult SaveMesh(ISave* isave, const Mesh& m);
IOResult LoadMesh(ILoad* iload, Mesh& m);
// Live elements only: a mesh with dead elements is written as if collapsed. Vertices and
// faces keep their order; edges are rebuilt on reading and keep their flags.
IOResult SaveMNMesh(ISave* isave, const MNMesh& m);
IOResult LoadMNMesh(ILoad* iload, MNMesh& m);
IOResult SaveBezierShape(ISave* isave, const BezierShape& s);
IOResult LoadBezierShape(ILoad* iload, BezierShape& s);
