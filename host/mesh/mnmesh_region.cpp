// Low-level edits on regions of faces: detaching regions onto copies of their border
// vertices, and reversing a face's winding. Like the other low-level edits they are the only
// code here that rewires connectivity; extrusion is written with them, CreateFace-style
// appends and the incremental FillInMesh.
#include <algorithm>

#include "host/mesh/mnmesh.h"

// Each region R (faces f with region[f] == R) gets a copy of every vertex it shares with a
// face outside R or that lies on an edge R uses on one side only. Edges with R on both sides
// follow R onto the copies; every other edge stays in place with its other side, and R's
// corners on it are left without an edge (edg = -1) for the next FillInMesh. An edge that lost
// its f1 but keeps an f2 is turned round, so that its remaining face is f1.
//
//   before:  a---b---c        after:  a---b---c      R = {left face}: its border vertices
//            | R | S |                    | S |      a, b, d, e get copies a' b' d' e';
//            d---e---f                d---e---f      b-e stays with S, a-b, a-d, d-e with
//                                     a'--b'         nothing; R's corners wait for edges.
//                                     | R |
//                                     d'--e'
//
// Copies are appended (flags 0) at the original positions. In every live map channel a region
// corner at a copied vertex moves to a copy of its map vertex, one copy per map vertex and
// region. Vertices inside a region (all their edges have R on both sides) stay with it.
// Returns the number of vertex copies; the mesh is left to be filled in.
int MNMesh::DetachRegions(const Tab<int>& region) {
  const int nf = FNum();
  auto regionOf = [&](int f) {
    return f >= 0 && f < nf && f < region.Count() && !f_[f].GetFlag(MN_DEAD) ? region[f] : -1;
  };
  std::vector<int> faces;
  for (int f = 0; f < nf; ++f)
    if (regionOf(f) >= 0) faces.push_back(f);
  if (faces.empty()) return 0;
  FillInMesh();
  std::stable_sort(faces.begin(), faces.end(),
                   [&](int a, int b) { return regionOf(a) < regionOf(b); });

  const int nv = VNum();
  // Copies of the region being worked on: copyOf[v] is valid where stamp[v] is its number.
  std::vector<int> stamp(nv, -1), copyOf(nv, -1);
  struct MapScratch {
    int ch;
    std::vector<int> stamp, copyOf;
  };
  std::vector<MapScratch> maps;
  for (int ch = -NUM_HIDDENMAPS; ch < MNum(); ++ch)
    if (MapLive(ch))
      maps.push_back({ch, std::vector<int>(M(ch)->VNum(), -1), std::vector<int>(M(ch)->VNum())});

  auto needsCopy = [&](int v, int R) {
    for (int g : vfac_[v])
      if (regionOf(g) != R) return true;
    for (int e : vedg_[v]) {
      const MNEdge& E = e_[e];
      if (!E.GetFlag(MN_DEAD) && (regionOf(E.f1) == R) != (regionOf(E.f2) == R)) return true;
    }
    return false;
  };

  int made = 0, opened = 0;
  for (size_t i = 0; i < faces.size();) {
    const int R = regionOf(faces[i]);
    size_t j = i;
    while (j < faces.size() && regionOf(faces[j]) == R) ++j;

    for (size_t q = i; q < j; ++q)
      for (int v : f_[faces[q]].vtx)
        if (stamp[v] != R) {
          stamp[v] = R;
          copyOf[v] = -1;
          if (needsCopy(v, R)) {
            MNVert c;
            c.p = v_[v].p;
            v_.push_back(c);
            vedg_.emplace_back();
            vfac_.emplace_back();
            copyOf[v] = VNum() - 1;
            ++made;
          }
        }
    auto copy = [&](int v) { return v >= 0 && v < nv && stamp[v] == R ? copyOf[v] : -1; };

    for (size_t q = i; q < j; ++q) {
      const int f = faces[q];
      MNFace& F = f_[f];
      for (int k = 0; k < F.deg; ++k) {
        int c = copy(F.vtx[k]);
        if (c < 0) continue;
        F.vtx[k] = c;
        for (MapScratch& s : maps) {
          MNMap& m = *M(s.ch);
          if (f >= m.FNum() || k >= m.f[f].deg) continue;
          int& t = m.f[f].tv[k];
          if (t < 0 || t >= int(s.stamp.size())) continue;
          if (s.stamp[t] != R) {
            s.stamp[t] = R;
            s.copyOf[t] = m.v.Append(m.v[t]);
          }
          t = s.copyOf[t];
        }
      }
    }

    for (size_t q = i; q < j; ++q) {
      const int f = faces[q];
      MNFace& F = f_[f];
      for (int k = 0; k < F.deg; ++k) {
        int e = F.edg[k];
        if (e < 0 || e >= ENum() || e_[e].GetFlag(MN_DEAD)) continue;
        MNEdge& E = e_[e];
        int other = E.f1 == f ? E.f2 : E.f1;
        if (other != f && regionOf(other) == R) {
          if (copy(E.v1) >= 0) E.v1 = copy(E.v1);
          if (copy(E.v2) >= 0) E.v2 = copy(E.v2);
          continue;
        }
        if (E.f1 == f) E.f1 = -1;
        if (E.f2 == f) E.f2 = -1;
        if (E.f1 < 0 && E.f2 >= 0) {
          std::swap(E.v1, E.v2);
          std::swap(E.f1, E.f2);
        }
        F.edg[k] = -1;
        ++opened;
      }
    }
    i = j;
  }
  if (made || opened) ClearFlag(MN_MESH_FILLED_IN);
  return made;
}

// Reverses f's corner order; corner k moves to deg - 1 - k, and the edge list, diagonals and
// map faces follow. On a filled mesh each edge of f is re-attached to suit the new winding:
//
//   before:  a---b---c   (R runs b->e, S runs e->b on edge b-e)
//            | R | S |
//            d---e---f   after flipping R both run e->b, which one edge record cannot hold:
//                        S keeps the edge and R gets a new edge on the same two vertices.
//
// An edge left to f alone turns round in place (same index), and when a twin edge on the same
// two vertices runs the other way with a free side (a neighbour flipped earlier), the two
// merge into the lower-numbered one, OR-ing their flags; flipping every face of a piece thus
// ends with the edge records and indices it started with.
void MNMesh::FlipNormal(int f) {
  if (f < 0 || f >= FNum() || f_[f].GetFlag(MN_DEAD)) return;
  MNFace& F = f_[f];
  const int deg = F.deg;
  if (deg < 3 || F.vtx.size() != deg || F.edg.size() != deg) return;
  std::reverse(F.vtx.begin(), F.vtx.end());
  SmallIntVec oldEdg = F.edg;
  for (int k = 0; k < deg; ++k) F.edg[k] = oldEdg[(2 * deg - 2 - k) % deg];
  for (int& d : F.diag) d = deg - 1 - d;
  for (int ch = -NUM_HIDDENMAPS; ch < MNum(); ++ch) {
    if (!MapLive(ch) || f >= M(ch)->FNum()) continue;
    SmallIntVec& tv = M(ch)->f[f].tv;
    std::reverse(tv.begin(), tv.end());
  }
  if (!FilledIn()) return;

  auto live = [&](int e) { return e >= 0 && e < ENum() && !e_[e].GetFlag(MN_DEAD); };
  auto kill = [&](int e) {
    e_[e].SetFlag(MN_DEAD);
    vedg_[e_[e].v1].remove_value(e);
    vedg_[e_[e].v2].remove_value(e);
  };
  // A live edge on {a, b} other than skip, running b -> a with a free second side.
  auto twin = [&](int a, int b, int skip) {
    for (int e : vedg_[a])
      if (e != skip && live(e) && e_[e].v1 == b && e_[e].v2 == a && e_[e].f2 < 0) return e;
    return -1;
  };

  for (int k = 0; k < deg; ++k) {
    const int a = F.vtx[k], b = F.vtx[(k + 1) % deg];
    int e = F.edg[k];
    if (!live(e)) continue;
    MNEdge& E = e_[e];
    if (E.f1 == f && E.f2 == f) continue;  // a spur: f still runs it once each way
    if (E.f1 == f) E.f1 = -1;
    if (E.f2 == f) E.f2 = -1;
    if (E.f1 < 0 && E.f2 >= 0) {
      std::swap(E.v1, E.v2);
      std::swap(E.f1, E.f2);
    }

    int use = -1;
    if (E.f1 < 0) {
      E.v1 = a;
      E.v2 = b;
      E.f1 = f;
      use = e;
      int t = twin(a, b, e);
      if (t >= 0 && e_[t].f1 >= 0) {
        // Rejoin the halves of an edge split by an earlier flip.
        int keep = std::min(e, t), drop = std::max(e, t);
        DWORD fl = (e_[e].flags | e_[t].flags) & ~MN_DEAD;
        if (keep == t) {
          e_[t].f2 = f;
        } else {
          int g = e_[t].f1;
          e_[e].v1 = b;
          e_[e].v2 = a;
          e_[e].f1 = g;
          e_[e].f2 = f;
          MNFace& G = f_[g];
          for (int& x : G.edg)
            if (x == t) x = e;
        }
        kill(drop);
        e_[keep].flags = fl;
        use = keep;
      }
    } else if (E.v1 == b && E.v2 == a && E.f2 < 0) {
      E.f2 = f;
      use = e;
    } else {
      int t = twin(a, b, e);
      if (t >= 0 && e_[t].f1 >= 0) {
        e_[t].f2 = f;
        use = t;
      } else {
        MNEdge n;
        n.v1 = a;
        n.v2 = b;
        n.f1 = f;
        n.flags = E.flags & ~MN_DEAD;
        e_.push_back(n);
        use = ENum() - 1;
        vedg_[a].push_back(use);
        vedg_[b].push_back(use);
      }
    }
    F.edg[k] = use;
  }
  for (int v : F.vtx) {
    bool border = false;
    for (int e : vedg_[v]) border |= live(e) && e_[e].f2 < 0;
    v_[v].SetFlag(MN_VERT_BORDER, border);
  }
}
