// The host's parametric primitives: Box, Plane, Cylinder and Sphere, triangle meshes built
// from their blocks as the host builds them (quads split by hidden diagonals).
#pragma once
#include "host/scene/object.h"

class ClassDesc2;

// Parameter ids of the primitives' blocks (internal names in brackets).
enum BoxParam { box_length, box_width, box_height, box_wsegs, box_lsegs, box_hsegs };
// ("length", "width", "height", "widthsegs", "lengthsegs", "heightsegs")
enum PlaneParam { plane_length, plane_width, plane_lsegs, plane_wsegs };
// ("length", "width", "lengthsegs", "widthsegs")
enum CylinderParam { cyl_radius, cyl_height, cyl_hsegs, cyl_capsegs, cyl_sides, cyl_smooth };
// ("radius", "height", "heightsegs", "capsegs", "sides", "smooth")
enum SphereParam { sph_radius, sph_segs, sph_smooth };
// ("radius", "segs", "smooth")

ClassDesc2* GetBoxDesc();
ClassDesc2* GetPlaneDesc();
ClassDesc2* GetCylinderDesc();
ClassDesc2* GetSphereDesc();

// Mesh builders, also for callers that want the geometry without an object. Width runs
// along X, length along Y, height along Z; a box stands on its bottom face's centre.
void BuildBoxMesh(Mesh& m, float length, float width, float height, int lsegs, int wsegs, int hsegs);
void BuildPlaneMesh(Mesh& m, float length, float width, int lsegs, int wsegs);
void BuildCylinderMesh(Mesh& m, float radius, float height, int hsegs, int capsegs, int sides, bool smooth);
void BuildSphereMesh(Mesh& m, float radius, int segs, bool smooth);
