// The triangle mesh. Arrays sized by setNumVerts / setNumFaces, which keep selections and the
// map faces of supported channels in step with the faces so readers can index them blindly.
#include "host/mesh/mesh.h"

#include <algorithm>

// kHidden + 2 entries, the same size setNumMaps(2) gives.
Mesh::Mesh() : maps_(kHidden + 2) {}

bool Mesh::setNumVerts(int n, bool keep) {
  if (n < 0) return false;
  // With keep false the array is cleared first, so every vertex comes back value-initialized;
  // otherwise existing vertices survive the resize.
  if (!keep) verts.clear();
  verts.resize(n);
  numVerts = n;
  vertSel.SetSize(n, keep);
  return true;
}

bool Mesh::setNumFaces(int n, bool keep) {
  if (n < 0) return false;
  if (!keep) faces.clear();
  faces.resize(n);
  numFaces = n;
  faceSel.SetSize(n, keep);
  // Three edge bits per face.
  edgeSel.SetSize(3 * n, keep);
  // Supported channels get one map face per face so map faces can be indexed by face number;
  // unsupported channels are left untouched.
  for (auto& m : maps_) {
    if (!m.supported) continue;
    if (!keep) m.tf.clear();
    m.tf.resize(n);
  }
  return true;
}

void Mesh::setNumMaps(int n, bool keep) {
  // Clamped to 0..kMaxMaps; shrinking drops the highest channels, and keep false resets every map
  // first.
  n = std::clamp(n, 0, kMaxMaps);
  if (!keep) {
    for (auto& m : maps_) m = MeshMap();
  }
  maps_.resize(n + kHidden);
}

bool Mesh::mapSupport(int ch) const { return validChannel(ch) && Map(ch).supported; }

void Mesh::setMapSupport(int ch, bool on) {
  // Valid channels run from -kHidden to kMaxMaps - 1; enabling one past the current count grows
  // the channel list, while disabling one there does nothing.
  if (ch < -kHidden || ch >= kMaxMaps) return;
  if (ch >= getNumMaps()) {
    if (!on) return;
    setNumMaps(ch + 1, true);
  }
  MeshMap& m = Map(ch);
  if (!on) {
    m = MeshMap();
    return;
  }
  // A channel that is already on keeps its data.
  if (m.supported) return;
  m.supported = true;
  // A newly enabled channel starts as a copy of the geometry: map vertex i is vertex i, and map
  // face i uses face i's vertex indices.
  m.tv.assign(verts.begin(), verts.begin() + numVerts);
  m.tf.resize(numFaces);
  for (int i = 0; i < numFaces; ++i) m.tf[i] = TVFace(faces[i].v[0], faces[i].v[1], faces[i].v[2]);
}

int Mesh::getNumMapVerts(int ch) const { return validChannel(ch) ? Map(ch).tv.Count() : 0; }

void Mesh::setNumMapVerts(int ch, int n, bool keep) {
  if (!validChannel(ch) || n < 0) return;
  auto& tv = Map(ch).tv;
  if (!keep) tv.clear();
  tv.resize(n);
}

int Mesh::getNumMapFaces(int ch) const { return validChannel(ch) ? Map(ch).tf.Count() : 0; }

void Mesh::setNumMapFaces(int ch, int n, bool keep) {
  if (!validChannel(ch) || n < 0) return;
  auto& tf = Map(ch).tf;
  if (!keep) tf.clear();
  tf.resize(n);
}

UVVert* Mesh::mapVerts(int ch) {
  // Null for an invalid channel or an empty array, so callers test the pointer rather than relying
  // on mapSupport alone.
  return validChannel(ch) && !Map(ch).tv.empty() ? Map(ch).tv.data() : nullptr;
}
const UVVert* Mesh::mapVerts(int ch) const {
  return validChannel(ch) && !Map(ch).tv.empty() ? Map(ch).tv.data() : nullptr;
}
TVFace* Mesh::mapFaces(int ch) {
  return validChannel(ch) && !Map(ch).tf.empty() ? Map(ch).tf.data() : nullptr;
}
const TVFace* Mesh::mapFaces(int ch) const {
  return validChannel(ch) && !Map(ch).tf.empty() ? Map(ch).tf.data() : nullptr;
}

Box3 Mesh::getBoundingBox(const Matrix3* tm) const {
  Box3 b;
  for (int i = 0; i < numVerts; ++i) b += tm ? tm->PointTransform(verts[i]) : verts[i];
  return b;
}

void Mesh::ElementFromFace(int f, BitArray& set) const {
  if (f < 0 || f >= numFaces) return;
  // Bits already in set stay set; the element's faces are added to them.
  if (set.GetSize() < numFaces) set.SetSize(numFaces, 1);
  // Vertex -> faces in one flat table, then a flood over shared vertices.
  std::vector<int> start(numVerts + 1, 0), list;
  auto valid = [&](int fi) {
    for (DWORD v : faces[fi].v)
      if (v >= DWORD(numVerts)) return false;
    return true;
  };
  // Counting pass: start[v + 1] counts faces at v; the prefix sum then makes start[v] to start[v +
  // 1] - 1 the range in list of faces touching v. Faces with an out-of-range vertex are left out.
  for (int i = 0; i < numFaces; ++i)
    if (valid(i))
      for (DWORD v : faces[i].v) ++start[v + 1];
  for (int v = 0; v < numVerts; ++v) start[v + 1] += start[v];
  list.resize(start[numVerts]);
  // fill holds the next free slot in list for each vertex.
  std::vector<int> fill(start.begin(), start.end() - 1);
  for (int i = 0; i < numFaces; ++i)
    if (valid(i))
      for (DWORD v : faces[i].v) list[fill[v]++] = i;

  std::vector<char> seenFace(numFaces, 0), seenVert(numVerts, 0);
  // Depth-first flood in which each vertex is expanded once and each face pushed once. From face
  // 0, faces (0,1,2), (2,3,4), (5,6,7) select faces 0 and 1.
  std::vector<int> stack{f};
  seenFace[f] = 1;
  while (!stack.empty()) {
    int cur = stack.back();
    stack.pop_back();
    set.Set(cur);
    // The start face is selected even when it has an out-of-range vertex, but the flood spreads no
    // further from it.
    if (!valid(cur)) continue;
    for (DWORD v : faces[cur].v) {
      if (seenVert[v]) continue;
      seenVert[v] = 1;
      for (int k = start[v]; k < start[v + 1]; ++k) {
        int g = list[k];
        if (!seenFace[g]) {
          seenFace[g] = 1;
          stack.push_back(g);
        }
      }
    }
  }
}

void Mesh::FreeAll() { *this = Mesh(); }

void Mesh::DeepCopy(const Mesh* src, DWORD channels) {
  if (!src) return;
  if (src == this) {
    Mesh copy(*this);
    DeepCopy(&copy, channels);
    return;
  }
  // Built in a fresh mesh and moved in, so parts outside channels come out empty rather than
  // keeping this mesh's old data.
  Mesh out;
  if (channels & GEOM_CHANNEL) {
    out.verts = src->verts;
    out.numVerts = src->numVerts;
  }
  if (channels & TOPO_CHANNEL) {
    out.faces = src->faces;
    out.numFaces = src->numFaces;
  }
  // Selections are sized to the copied counts even without SELECT_CHANNEL; with it, the copied
  // bits are then fitted to those counts.
  out.vertSel.SetSize(out.numVerts);
  out.faceSel.SetSize(out.numFaces);
  out.edgeSel.SetSize(3 * out.numFaces);
  if (channels & SELECT_CHANNEL) {
    out.vertSel = src->vertSel;
    out.faceSel = src->faceSel;
    out.edgeSel = src->edgeSel;
    out.vertSel.SetSize(out.numVerts, 1);
    out.faceSel.SetSize(out.numFaces, 1);
    out.edgeSel.SetSize(3 * out.numFaces, 1);
  }
  out.setNumMaps(src->getNumMaps(), false);
  for (int ch = -kHidden; ch < src->getNumMaps(); ++ch) {
    // Channels 0 and below count as vertex colour, positive ones as texture maps.
    bool color = ch <= 0;
    if ((color && (channels & VERTCOLOR_CHANNEL)) || (!color && (channels & TEXMAP_CHANNEL)))
      out.Map(ch) = src->Map(ch);
  }
  *this = std::move(out);
}

void Mesh::ApplyUVWMap(int type, float utile, float vtile, float /*wtile*/, int uflip, int vflip,
                       int /*wflip*/, int /*cap*/, const Matrix3& tm, int channel) {
  // Only the planar projection is used by callers; other types are refused.
  if (type != MAP_PLANAR || channel < -kHidden || channel >= kMaxMaps) return;
  // Turns the channel on if needed; its arrays are then resized and fully overwritten, so earlier
  // data in the channel does not survive.
  setMapSupport(channel, true);
  MeshMap& m = Map(channel);
  m.tv.resize(numVerts);
  for (int i = 0; i < numVerts; ++i) {
    Point3 q = tm.PointTransform(verts[i]);
    float u = uflip ? -q.x : q.x;
    float v = vflip ? -q.y : q.y;
    // Flips negate before the 0.5 offset: q.x = 0.25 with utile 2 gives u = 1.5, or 0.5 when
    // flipped.
    m.tv[i] = UVVert((u + 0.5f) * utile, (v + 0.5f) * vtile, 0.0f);
  }
  m.tf.resize(numFaces);
  for (int i = 0; i < numFaces; ++i) m.tf[i] = TVFace(faces[i].v[0], faces[i].v[1], faces[i].v[2]);
}
