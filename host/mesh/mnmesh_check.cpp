// The validator: every invariant of the polygon mesh in one place, so each edit can be tested
// by running it afterwards. It reads only, never assumes an index is in range, and stops at
// the first fault, naming it.
#include <cmath>
#include <sstream>

#include "host/mesh/mnmesh.h"

namespace {

// Collects the first fault. Calling it stores the message in *why when why is non-null and returns
// false, so each check can end with `return fail(...)`.
struct Fault {
  std::string* why;
  bool operator()(const std::string& msg) const {
    if (why) *why = msg;
    return false;
  }
};

// Joins a label and an index with one space, e.g. Str("repeated corner in face", 7) gives
// "repeated corner in face 7".
std::string Str(const char* what, int i) {
  std::ostringstream s;
  s << what << ' ' << i;
  return s.str();
}

}  // namespace

// Runs the checks in order: hidden map channels, vertex list sizes, positions, faces, edges,
// per-vertex lists (only when filled in), then map channels. It returns false at the first fault
// and true only if every check passes.
bool MNMesh::CheckAllData(std::string* why) const {
  Fault fail{why};
  const int nv = VNum(), ne = ENum(), nf = FNum();
  // When the mesh is not filled in, a face corner may have edge -1 and an edge may have no faces.
  // The stricter face and edge cross-checks apply only when filled.
  const bool filled = FilledIn();
  // These lambdas test the range before reading the flag, so a bad index is reported as a fault
  // instead of being read out of bounds.
  auto liveV = [&](int v) { return v >= 0 && v < nv && !v_[v].GetFlag(MN_DEAD); };
  auto liveE = [&](int e) { return e >= 0 && e < ne && !e_[e].GetFlag(MN_DEAD); };
  auto liveF = [&](int f) { return f >= 0 && f < nf && !f_[f].GetFlag(MN_DEAD); };

  if (int(maps_.size()) < NUM_HIDDENMAPS) return fail("hidden map channels missing");
  if (int(vedg_.size()) != nv || int(vfac_.size()) != nv)
    return fail("vertex lists not sized to the vertices");

  for (int v = 0; v < nv; ++v) {
    const Point3& p = v_[v].p;
    if (!v_[v].GetFlag(MN_DEAD) &&
        !(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)))
      return fail(Str("non-finite position at vertex", v));
  }

  for (int f = 0; f < nf; ++f) {
    const MNFace& F = f_[f];
    if (F.GetFlag(MN_DEAD)) continue;
    if (F.deg < 3) return fail(Str("fewer than three corners in face", f));
    if (F.vtx.size() != F.deg || F.edg.size() != F.deg)
      return fail(Str("corner lists do not match the degree of face", f));
    // An n-corner face triangulates into n - 2 triangles with n - 3 diagonals, two corner indices
    // each. A pentagon has 2 diagonals, so 4 entries. An empty list is also accepted.
    if (!F.diag.empty() && F.diag.size() != 2 * (F.deg - 3))
      return fail(Str("wrong diagonal count in face", f));
    for (int d : F.diag)
      if (d < 0 || d >= F.deg) return fail(Str("diagonal corner out of range in face", f));
    for (int k = 0; k < F.deg; ++k) {
      int a = F.vtx[k];
      if (!liveV(a)) return fail(Str("dead or missing vertex in face", f));
      for (int j = k + 1; j < F.deg; ++j)
        if (F.vtx[j] == a) return fail(Str("repeated corner in face", f));
      int e = F.edg[k];
      // Without fill-in, only a set edge (not -1) must be live, and the direction check below is
      // skipped.
      if (!filled) {
        if (e != -1 && !liveE(e)) return fail(Str("dead or missing edge in face", f));
        continue;
      }
      if (!liveE(e)) return fail(Str("dead or missing edge in face", f));
      int b = F.vtx[(k + 1) % F.deg];
      const MNEdge& E = e_[e];
      // Side k runs from corner k to corner k + 1. For face (3,5,8) at k = 0, the edge must be
      // either v1 = 3, v2 = 5 with f1 = f, or v1 = 5, v2 = 3 with f2 = f.
      bool along = E.v1 == a && E.v2 == b && E.f1 == f;
      bool against = E.v1 == b && E.v2 == a && E.f2 == f;
      if (!along && !against)
        return fail(Str("edge does not run along its corner, or does not name face", f));
    }
  }

  for (int e = 0; e < ne; ++e) {
    const MNEdge& E = e_[e];
    if (E.GetFlag(MN_DEAD)) continue;
    if (!liveV(E.v1) || !liveV(E.v2)) return fail(Str("dead or missing vertex at edge", e));
    if (E.v1 == E.v2) return fail(Str("both ends equal at edge", e));
    // Outside fill-in, an edge with no face on either side is accepted.
    if (!filled && E.f1 < 0 && E.f2 < 0) continue;
    if (!liveF(E.f1)) return fail(Str("dead or missing first face at edge", e));
    if (E.f2 != -1 && !liveF(E.f2)) return fail(Str("dead or missing second face at edge", e));
    // Because f1 is already known to be live, this rejects an edge that names the same face on
    // both sides.
    if (E.f1 == E.f2) return fail(Str("same face on both sides of edge", e));
    // Finds the side of f that runs from `from` to `to` and requires the face to record this edge
    // there. This checks the face-edge link from the edge's side.
    auto at = [&](int f, int from, int to) {
      const MNFace& F = f_[f];
      for (int k = 0; k < F.deg; ++k)
        if (F.vtx[k] == from && F.vtx[(k + 1) % F.deg] == to) return F.edg[k] == e;
      return false;
    };
    if (!at(E.f1, E.v1, E.v2)) return fail(Str("first face does not run v1 to v2 along edge", e));
    if (E.f2 >= 0 && !at(E.f2, E.v2, E.v1))
      return fail(Str("second face does not run v2 to v1 along edge", e));
  }

  // The earlier passes guarantee that live faces and edges only use in-range vertex indices, so
  // these counters index safely.
  if (filled) {
    // Each list holds exactly the live elements on its vertex, once each.
    std::vector<int> ecount(nv, 0), fcount(nv, 0);
    for (int e = 0; e < ne; ++e)
      if (!e_[e].GetFlag(MN_DEAD)) {
        ++ecount[e_[e].v1];
        ++ecount[e_[e].v2];
      }
    for (int f = 0; f < nf; ++f)
      if (!f_[f].GetFlag(MN_DEAD))
        for (int v : f_[f].vtx) ++fcount[v];
    for (int v = 0; v < nv; ++v) {
      if (v_[v].GetFlag(MN_DEAD)) {
        if (ecount[v] || fcount[v]) return fail(Str("live element on dead vertex", v));
        continue;
      }
      const SmallIntVec& le = vedg_[v];
      const SmallIntVec& lf = vfac_[v];
      // Equal size, every entry correct, and no entry repeated together mean the list holds
      // exactly the counted elements.
      if (le.size() != ecount[v]) return fail(Str("edge list does not match at vertex", v));
      if (lf.size() != fcount[v]) return fail(Str("face list does not match at vertex", v));
      for (int i = 0; i < le.size(); ++i) {
        if (!liveE(le[i]) || !e_[le[i]].Uses(v))
          return fail(Str("edge list names a wrong edge at vertex", v));
        for (int j = i + 1; j < le.size(); ++j)
          if (le[j] == le[i]) return fail(Str("edge listed twice at vertex", v));
      }
      for (int i = 0; i < lf.size(); ++i) {
        if (!liveF(lf[i]) || !f_[lf[i]].vtx.contains(v))
          return fail(Str("face list names a wrong face at vertex", v));
        for (int j = i + 1; j < lf.size(); ++j)
          if (lf[j] == lf[i]) return fail(Str("face listed twice at vertex", v));
      }
    }
  }

  // Channels run from -NUM_HIDDENMAPS up to MNum() - 1, and channels that are not live are
  // skipped. Each live channel must have one map face per face, with the same degree, and every
  // map vertex index must lie within that channel's vertex table.
  for (int ch = -NUM_HIDDENMAPS; ch < MNum(); ++ch) {
    if (!MapLive(ch)) continue;
    const MNMap& m = *M(ch);
    if (m.FNum() != nf) return fail(Str("map faces not parallel to faces in channel", ch));
    for (int f = 0; f < nf; ++f) {
      if (f_[f].GetFlag(MN_DEAD)) continue;
      const MNMapFace& mf = m.f[f];
      if (mf.deg != f_[f].deg || mf.tv.size() != mf.deg)
        return fail(Str("map face degree differs from face", f) + Str(" in channel", ch));
      for (int t : mf.tv)
        if (t < 0 || t >= m.VNum())
          return fail(Str("map vertex out of range at face", f) + Str(" in channel", ch));
    }
  }
  return true;
}
