// Writing goes straight into one buffer in the order the lists appear; reading splits the
// text into its six parts and checks every index against the mesh it builds, so a broken
// text is refused before anything reaches the scene.
#include "script/mesh_text.h"

#include "script/text_lists.h"

namespace qmk {

namespace {

// The text names at most the host's map channels 0..99.
constexpr int kMaxMapEntries = MESH_MAX_MAPS;

// A channel that is off, or every channel when maps are not wanted, is written as an empty false
// entry so that each position still matches its channel number. Map face indices are written
// 1-based.
void AppendMap(std::string& out, const Mesh& mesh, int ch, bool withMaps) {
  if (!withMaps || !mesh.mapSupport(ch)) {
    out += "#(false,#(),#())";
    return;
  }
  const MeshMap& m = mesh.Map(ch);
  out += "#(true,#(";
  for (int i = 0; i < m.tv.Count(); ++i) {
    if (i) out += ',';
    AppendPoint(out, m.tv[i]);
  }
  out += "),#(";
  for (int i = 0; i < m.tf.Count(); ++i) {
    if (i) out += ',';
    const TVFace& f = m.tf[i];
    AppendTriple(out, int(f.t[0]) + 1, int(f.t[1]) + 1, int(f.t[2]) + 1);
  }
  out += "))";
}

// Stores the message only when the caller asked for one, and always returns false so that callers
// can return it directly.
bool Fail(std::string* error, std::string msg) {
  if (error) *error = std::move(msg);
  return false;
}

// Turns a 0-based index into the 1-based count used in messages; Nth("face", 0) gives "face 1".
std::string Nth(const char* what, size_t i) { return std::string(what) + " " + std::to_string(i + 1); }

}  // namespace

std::string MeshToText(const Mesh& mesh, const Matrix3& tm, double mmPerUnit, bool withMaps) {
  const int nv = mesh.getNumVerts(), nf = mesh.getNumFaces();
  std::string out;
  // Reserves about 40 bytes per vertex and per face. This only limits reallocation and does not
  // bound the output.
  out.reserve(size_t(nv) * 40 + size_t(nf) * 40);
  out += "#(#(";
  for (int i = 0; i < nv; ++i) {
    if (i) out += ',';
    // Each vertex is transformed by tm, then scaled into millimetres as it is formatted.
    AppendPoint(out, mesh.verts[i] * tm, mmPerUnit);
  }
  out += "),#(";
  for (int i = 0; i < nf; ++i) {
    if (i) out += ',';
    const Face& f = mesh.faces[i];
    AppendTriple(out, int(f.v[0]) + 1, int(f.v[1]) + 1, int(f.v[2]) + 1);
  }
  out += "),#(";
  bool first = true;
  // The hidden-edge part lists only faces that have at least one invisible edge, as
  // #(face,#(edges)) with 1-based numbers. For example, face 4 with its second edge hidden gives
  // "#(4,#(2))".
  for (int i = 0; i < nf; ++i) {
    const Face& f = mesh.faces[i];
    if ((f.flags & EDGE_ALL) == EDGE_ALL) continue;
    if (!first) out += ',';
    first = false;
    out += "#(";
    AppendInt(out, i + 1);
    out += ",#(";
    bool firstEdge = true;
    for (int e = 0; e < 3; ++e) {
      if (f.getEdgeVis(e)) continue;
      if (!firstEdge) out += ',';
      firstEdge = false;
      AppendInt(out, e + 1);
    }
    out += "))";
  }
  out += "),#(";
  for (int i = 0; i < nf; ++i) {
    if (i) out += ',';
    AppendInt(out, mesh.faces[i].smGroup);
  }
  out += "),#(";
  for (int i = 0; i < nf; ++i) {
    if (i) out += ',';
    AppendInt(out, mesh.faces[i].getMatID());
  }
  out += "),#(";
  // Every channel up to getNumMaps is written, so a channel's number is its position in this list.
  for (int ch = 0; ch < mesh.getNumMaps(); ++ch) {
    if (ch) out += ',';
    AppendMap(out, mesh, ch, withMaps);
  }
  out += "))";
  return out;
}

bool TextToMesh(std::string_view text, double mmPerUnit, Mesh& mesh, std::string* error) {
  // The output mesh is cleared before any check, so every failure path leaves it empty.
  mesh = Mesh();
  if (!IsListText(text)) return Fail(error, "the text is not a list \"#(...)\"");
  auto parts = splitList(text);
  // Parts beyond the sixth are ignored.
  if (parts.size() < 6)
    return Fail(error, "the text has " + std::to_string(parts.size()) + " parts, not 6");
  static const char* kPartNames[6] = {"vertices", "faces", "hidden edges",
                                      "smoothing groups", "material ids", "map channels"};
  std::vector<std::string_view> lists[6];
  for (int i = 0; i < 6; ++i) {
    if (parts[i] != "#()" && !IsListText(parts[i]))
      return Fail(error, std::string("the ") + kPartNames[i] + " part is not a list");
    lists[i] = splitList(parts[i]);
  }
  const auto &vs = lists[0], &fs = lists[1], &hidden = lists[2], &sms = lists[3],
             &mats = lists[4], &maps = lists[5];
  const size_t nv = vs.size(), nf = fs.size();
  // Smoothing groups and material ids must each have exactly one entry per face.
  if (sms.size() != nf)
    return Fail(error, std::to_string(sms.size()) + " smoothing groups for " +
                           std::to_string(nf) + " faces");
  if (mats.size() != nf)
    return Fail(error, std::to_string(mats.size()) + " material ids for " +
                           std::to_string(nf) + " faces");
  if (maps.size() > size_t(kMaxMapEntries))
    return Fail(error, "more than " + std::to_string(kMaxMapEntries) + " map channels");

  Mesh m;
  // Both arrays are sized before parsing so that entries can be filled in place.
  m.setNumVerts(int(nv));
  m.setNumFaces(int(nf));
  for (size_t i = 0; i < nv; ++i) {
    if (!str2point(vs[i], m.verts[i], mmPerUnit))
      return Fail(error, Nth("vertex", i) + " is not a point");
  }
  for (size_t i = 0; i < nf; ++i) {
    int a, b, c;
    if (!str2triple(fs[i], a, b, c)) return Fail(error, Nth("face", i) + " is not a triple");
    // Indices must lie in 1..nv; with 4 vertices, a face naming vertex 5 or 0 is refused.
    for (int k : {a, b, c})
      if (k < 1 || size_t(k) > nv)
        return Fail(error, Nth("face", i) + " names vertex " + std::to_string(k) + " of " +
                               std::to_string(nv));
    Face& f = m.faces[i];
    f.setVerts(a - 1, b - 1, c - 1);
    // All edges start visible, and the hidden-edge part clears only the edges it lists.
    f.setEdgeVisFlags(1, 1, 1);
    long long sm, mat;
    // The smoothing group must fit 32 unsigned bits; negative values are refused.
    if (!ParseInt(sms[i], sm) || sm < 0 || sm > 0xFFFFFFFFLL)
      return Fail(error, Nth("smoothing group", i) + " is not an unsigned 32-bit integer");
    if (!ParseInt(mats[i], mat)) return Fail(error, Nth("material id", i) + " is not an integer");
    f.setSmGroup(DWORD(sm));
    // Only the low 16 bits of the material id are kept, so 65537 becomes 1 and -1 becomes 65535.
    f.setMatID(MtlID(mat & 0xFFFF));
  }
  // Read after the faces exist, because each entry names a face by its 1-based number.
  for (size_t i = 0; i < hidden.size(); ++i) {
    auto entry = splitList(hidden[i]);
    long long fn;
    if (entry.size() < 2 || !ParseInt(entry[0], fn) || (entry[1] != "#()" && !IsListText(entry[1])))
      return Fail(error, Nth("hidden-edge entry", i) + " is not #(face,#(edges))");
    if (fn < 1 || size_t(fn) > nf)
      return Fail(error, Nth("hidden-edge entry", i) + " names face " + std::to_string(fn));
    for (auto e : splitList(entry[1])) {
      long long en;
      if (!ParseInt(e, en) || en < 1 || en > 3)
        return Fail(error, Nth("hidden-edge entry", i) + " has an edge number outside 1..3");
      m.faces[fn - 1].setEdgeVis(int(en - 1), EDGE_INVIS);
    }
  }
  // The channel count equals the number of entries, and each entry's position is its channel
  // number.
  m.setNumMaps(int(maps.size()));
  for (size_t ch = 0; ch < maps.size(); ++ch) {
    std::string where = "map channel " + std::to_string(ch);
    auto entry = splitList(maps[ch]);
    if (entry.size() < 3) return Fail(error, where + " is not #(flag,#(verts),#(faces))");
    // Any flag other than exactly "true" leaves the channel unsupported, and its lists are not
    // examined.
    if (entry[0] != "true") continue;
    for (int k : {1, 2})
      if (entry[k] != "#()" && !IsListText(entry[k]))
        return Fail(error, where + " has a part that is not a list");
    auto tv = splitList(entry[1]), tf = splitList(entry[2]);
    m.setMapSupport(int(ch), true);
    // An empty vertex or face list leaves the count that setMapSupport gave the channel.
    if (!tv.empty()) m.setNumMapVerts(int(ch), int(tv.size()));
    if (!tf.empty()) {
      // When map faces are given, there must be exactly one per mesh face.
      if (tf.size() != nf)
        return Fail(error, where + " has " + std::to_string(tf.size()) + " map faces for " +
                               std::to_string(nf) + " faces");
      m.setNumMapFaces(int(ch), int(tf.size()));
    }
    MeshMap& mp = m.Map(int(ch));
    for (size_t i = 0; i < tv.size(); ++i)
      if (!str2point(tv[i], mp.tv[i]))
        return Fail(error, where + ", " + Nth("map vertex", i) + " is not a point");
    // The count is taken from the channel after it is set up, so it covers default map vertices
    // when the text gave none.
    const size_t nmv = mp.tv.size();
    for (size_t i = 0; i < tf.size(); ++i) {
      int a, b, c;
      if (!str2triple(tf[i], a, b, c))
        return Fail(error, where + ", " + Nth("map face", i) + " is not a triple");
      for (int k : {a, b, c})
        if (k < 1 || size_t(k) > nmv)
          return Fail(error, where + ", " + Nth("map face", i) + " names map vertex " +
                                 std::to_string(k) + " of " + std::to_string(nmv));
      mp.tf[i].setTVerts(a - 1, b - 1, c - 1);
    }
    // Default map faces follow the mesh faces; a shorter vertex list leaves them dangling.
    for (const TVFace& f : mp.tf)
      for (DWORD t : f.t)
        if (t >= nmv) return Fail(error, where + " has map faces naming missing map vertices");
  }
  // Vertices and faces were written directly, so cached geometry has to be dropped.
  m.InvalidateGeomCache();
  // The caller's mesh receives the result only after every check has passed.
  mesh = std::move(m);
  return true;
}

}  // namespace qmk
