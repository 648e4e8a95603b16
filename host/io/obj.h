// OBJ mesh files: the host's own writer and reader.
//
// The writer puts every object in world space as one "o" block of "v", "vt" (map channel 1
// when the mesh has it) and "f" lines; polygons stay polygons. The reader keeps the file's
// polygons, its objects or groups, smoothing groups ("s") and materials ("usemtl", numbered
// in order of first use), and refuses malformed text with the line that is wrong.
#pragma once
#include <string>
#include <vector>

#include "host/mesh/mesh.h"
#include "host/mesh/mnmesh.h"

// One object to write: either a triangle mesh or a polygon mesh, placed by tm.
struct ObjWriteItem {
  std::string name;
  const Mesh* tri = nullptr;
  const MNMesh* poly = nullptr;
  Matrix3 tm;
};

// The whole file as text (used by WriteObjFile; tests and benchmarks call it directly).
std::string ObjText(const std::vector<ObjWriteItem>& items);
// False with *error set when the file cannot be written.
bool WriteObjFile(const std::string& path, const std::vector<ObjWriteItem>& items,
                  std::string* error);

// One object as read: polygons over the file's global vertex list, in plain arrays.
struct ObjObject {
  std::string name;
  std::vector<int> face_start;  // faces: corners face_start[f] .. face_start[f + 1] - 1
  std::vector<int> corner_v;    // 0-based into ObjData::v
  std::vector<int> corner_vt;   // 0-based into ObjData::vt, or -1
  std::vector<DWORD> smooth;    // per face
  std::vector<MtlID> material;  // per face
  int NumFaces() const { return face_start.empty() ? 0 : int(face_start.size()) - 1; }
};

struct ObjData {
  std::vector<Point3> v;
  std::vector<Point3> vt;
  std::vector<ObjObject> objects;  // objects without faces are dropped
  std::vector<std::string> materials;
};

// Parses OBJ text. False with *error ("line 12: bad vertex index 9") on malformed input;
// *out is then empty.
bool ParseObj(const char* text, size_t size, ObjData* out, std::string* error);
bool ReadObjFile(const std::string& path, ObjData* out, std::string* error);

// An object's own vertices (only those its faces use, in first-use order) as a polygon mesh
// with map channel 1 when the file has texture coordinates; filled in.
void ObjToMNMesh(const ObjData& data, const ObjObject& obj, MNMesh* out);
// The same as a triangle mesh: polygons fanned into triangles with hidden diagonals.
void ObjToMesh(const ObjData& data, const ObjObject& obj, Mesh* out);
