// GLB writing through tinygltf. Each mesh becomes one primitive: a vertex for every distinct
// (position, texture vertex) pair of its corners, 32-bit indices, one material per colour.
#include "host/io/glb.h"

#include <tiny_gltf.h>

#include <cstring>
#include <map>
#include <unordered_map>

namespace {

// Column-major 4x4 of a row-vector host matrix (the same sixteen numbers read row by row).
std::vector<double> GltfMatrix(const Matrix3& m) {
  // Each host row becomes one glTF column, padded with 0 for the three axis rows and 1 for the
  // translation row; for a pure translation (tx, ty, tz) the last four values are tx, ty, tz, 1.
  std::vector<double> r;
  for (int row = 0; row < 4; ++row) {
    r.push_back(m[row].x);
    r.push_back(m[row].y);
    r.push_back(m[row].z);
    r.push_back(row == 3 ? 1.0 : 0.0);
  }
  return r;
}

// Copies data to the end of buf and then pads buf to a multiple of four bytes, so every later view
// starts on a four-byte boundary as float and 32-bit index accessors need; returns the start
// offset, and callers pass the unpadded length.
template <class T>
size_t Append(std::vector<unsigned char>& buf, const std::vector<T>& data) {
  size_t at = buf.size();
  buf.resize(at + data.size() * sizeof(T));
  if (!data.empty()) std::memcpy(buf.data() + at, data.data(), data.size() * sizeof(T));
  while (buf.size() % 4) buf.push_back(0);
  return at;
}

// Every view lives in buffer 0, the one buffer WriteGlbFile builds; returns the new view's index.
int AddView(tinygltf::Model& model, size_t offset, size_t length, int target) {
  tinygltf::BufferView v;
  v.buffer = 0;
  v.byteOffset = offset;
  v.byteLength = length;
  v.target = target;
  model.bufferViews.push_back(v);
  return int(model.bufferViews.size()) - 1;
}

int AddAccessor(tinygltf::Model& model, int view, int componentType, int type, size_t count) {
  tinygltf::Accessor a;
  a.bufferView = view;
  a.componentType = componentType;
  a.type = type;
  a.count = count;
  model.accessors.push_back(a);
  return int(model.accessors.size()) - 1;
}

// Returns the glTF mesh index, or -1 for a mesh without faces.
int AddMesh(tinygltf::Model& model, std::vector<unsigned char>& buf, const Mesh& mesh,
            int material) {
  // Besides -1, returns -2 when any corner names a vertex or texture vertex outside its array,
  // which WriteGlbFile turns into an error; vertices that no face uses are never emitted.
  int nf = mesh.getNumFaces(), nv = mesh.getNumVerts();
  if (nf == 0 || nv == 0) return -1;
  const TVFace* tf = mesh.mapSupport(1) ? mesh.mapFaces(1) : nullptr;
  const UVVert* tv = tf ? mesh.mapVerts(1) : nullptr;
  int ntv = tf ? mesh.getNumMapVerts(1) : 0;
  std::vector<float> pos, uv;
  std::vector<std::uint32_t> idx;
  idx.reserve(size_t(nf) * 3);
  // seen maps a packed (vertex, texture vertex) pair to its output vertex; direct does the same
  // per vertex when there are no texture coordinates, -1 meaning not yet emitted. Two faces
  // sharing vertex 5 with texture vertices 2 and 9 yield two output vertices.
  std::unordered_map<std::uint64_t, std::uint32_t> seen;
  std::vector<std::int64_t> direct(tf ? 0 : size_t(nv), -1);
  for (int f = 0; f < nf; ++f) {
    for (int k = 0; k < 3; ++k) {
      int v = int(mesh.faces[f].v[k]);
      if (v < 0 || v >= nv) return -2;
      int t = tf ? int(tf[f].t[k]) : 0;
      if (tf && (t < 0 || t >= ntv)) return -2;
      std::uint32_t out;
      if (tf) {
        // Vertex in the high 32 bits, texture vertex in the low 32, so distinct pairs never share
        // a key.
        std::uint64_t key = (std::uint64_t(std::uint32_t(v)) << 32) | std::uint32_t(t);
        // The tentative index is the count of vertices emitted so far; it only becomes real when
        // the pair is new, and the position appended below then lands at exactly that index.
        auto [it, added] = seen.emplace(key, std::uint32_t(pos.size() / 3));
        out = it->second;
        if (!added) {
          idx.push_back(out);
          continue;
        }
      } else {
        if (direct[size_t(v)] >= 0) {
          idx.push_back(std::uint32_t(direct[size_t(v)]));
          continue;
        }
        out = std::uint32_t(pos.size() / 3);
        direct[size_t(v)] = out;
      }
      const Point3& p = mesh.verts[v];
      pos.insert(pos.end(), {p.x, p.y, p.z});
      // The host's v runs up from the bottom of an image, glTF's down from the top.
      if (tf) uv.insert(uv.end(), {tv[t].x, 1.0f - tv[t].y});
      idx.push_back(out);
    }
  }
  size_t nvert = pos.size() / 3;
  // glTF requires min and max on POSITION accessors; the first corner of the first face is always
  // new, so at least one vertex replaces these sentinels.
  std::vector<double> lo(3, 1e300), hi(3, -1e300);
  for (size_t i = 0; i < nvert; ++i)
    for (int c = 0; c < 3; ++c) {
      lo[size_t(c)] = std::min(lo[size_t(c)], double(pos[i * 3 + size_t(c)]));
      hi[size_t(c)] = std::max(hi[size_t(c)], double(pos[i * 3 + size_t(c)]));
    }

  tinygltf::Primitive prim;
  prim.mode = TINYGLTF_MODE_TRIANGLES;
  prim.material = material;
  size_t at = Append(buf, pos);
  int view = AddView(model, at, pos.size() * sizeof(float), TINYGLTF_TARGET_ARRAY_BUFFER);
  int acc = AddAccessor(model, view, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, nvert);
  model.accessors[size_t(acc)].minValues = lo;
  model.accessors[size_t(acc)].maxValues = hi;
  prim.attributes["POSITION"] = acc;
  if (tf) {
    at = Append(buf, uv);
    view = AddView(model, at, uv.size() * sizeof(float), TINYGLTF_TARGET_ARRAY_BUFFER);
    prim.attributes["TEXCOORD_0"] =
        AddAccessor(model, view, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC2, nvert);
  }
  // Indices go last, in a view whose target is the element array buffer.
  at = Append(buf, idx);
  view = AddView(model, at, idx.size() * sizeof(std::uint32_t), TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
  prim.indices = AddAccessor(model, view, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT,
                             TINYGLTF_TYPE_SCALAR, idx.size());
  tinygltf::Mesh m;
  m.primitives.push_back(prim);
  model.meshes.push_back(m);
  return int(model.meshes.size()) - 1;
}

}  // namespace

bool WriteGlbFile(const std::string& path, const std::vector<GlbNode>& nodes,
                  float metres_per_unit, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  // The negated test also refuses NaN.
  if (!(metres_per_unit > 0)) return fail("bad unit scale");
  tinygltf::Model model;
  model.asset.version = "2.0";
  model.asset.generator = "qmk";
  std::vector<unsigned char> buf;
  std::map<std::tuple<float, float, float>, int> materials;
  // Z-up system units to Y-up metres: (x, y, z) -> (x, z, -y) * s.
  float s = metres_per_unit;
  // Row-vector matrix: (x, y, z) * toGltf gives (s x, s z, -s y); with s = 0.0254 the point (0, 1,
  // 0) in inches becomes (0, 0, -0.0254) in metres.
  Matrix3 toGltf(Point3(s, 0.0f, 0.0f), Point3(0.0f, 0.0f, -s), Point3(0.0f, s, 0.0f),
                 Point3(0.0f, 0.0f, 0.0f));
  tinygltf::Scene scene;
  for (size_t i = 0; i < nodes.size(); ++i) {
    const GlbNode& n = nodes[i];
    // Parents must come earlier so that model.nodes[parent] already exists when the child is
    // attached below.
    if (n.parent >= int(i) || n.parent < -1) return fail("node parent out of order: " + n.name);
    tinygltf::Node gn;
    gn.name = n.name;
    // Only top-level nodes get the axis and unit change, applied after their own transform;
    // children inherit it through the hierarchy.
    Matrix3 m = n.parent < 0 ? n.local * toGltf : n.local;
    // An identity leaves matrix empty, which glTF reads as the identity.
    if (!m.IsIdentity()) gn.matrix = GltfMatrix(m);
    if (n.mesh) {
      // Materials are shared by exact RGB; the first node with a new colour creates color_N, with
      // N counting from 0.
      auto key = std::make_tuple(n.color.r, n.color.g, n.color.b);
      auto it = materials.find(key);
      if (it == materials.end()) {
        tinygltf::Material mat;
        mat.name = "color_" + std::to_string(materials.size());
        mat.pbrMetallicRoughness.baseColorFactor = {n.color.r, n.color.g, n.color.b, 1.0};
        mat.pbrMetallicRoughness.metallicFactor = 0.0;
        mat.pbrMetallicRoughness.roughnessFactor = 1.0;
        model.materials.push_back(mat);
        it = materials.emplace(key, int(model.materials.size()) - 1).first;
      }
      // A result of -1 (no faces) is stored as is and leaves the node without a mesh, as tinygltf
      // reads a mesh index of -1.
      int mesh = AddMesh(model, buf, *n.mesh, it->second);
      if (mesh == -2) return fail("mesh of " + n.name + " has a face outside its vertices");
      gn.mesh = mesh;
    }
    model.nodes.push_back(gn);
    if (n.parent < 0)
      scene.nodes.push_back(int(i));
    else
      model.nodes[size_t(n.parent)].children.push_back(int(i));
  }
  tinygltf::Buffer b;
  b.data = std::move(buf);
  // With no geometry the buffer would be empty; four zero bytes keep it non-empty.
  if (b.data.empty()) b.data.resize(4, 0);
  model.buffers.push_back(std::move(b));
  model.scenes.push_back(scene);
  model.defaultScene = 0;
  tinygltf::TinyGLTF writer;
  // Arguments: embed images, embed buffers, no pretty printing, binary GLB output.
  if (!writer.WriteGltfSceneToFile(&model, path, true, true, false, true))
    return fail("cannot write " + path);
  return true;
}
