// Face extrusion and the directions that go with it.
//
// Both extrusions are one routine: the faces in scope are split into regions (a cluster each,
// or one face each), the border corners of every region are noted, DetachRegions moves each
// region onto copies of its border vertices, and one quad per noted corner is appended
// between the old and the new corners; FillInMesh then gives the quads their edges, reusing
// the base edges the regions left behind. Nothing moves here: callers add GetDelta of the
// chamfer data that GetExtrudeDirection fills, and OutlineDir for an inset.
#include <algorithm>

#include "host/mesh/mnmesh_extrude.h"

namespace {

// Unit normals are used as they come when only one contributes, so that a cap moved by
// vdir * height moves by exactly height.
struct NormalSum {
  Point3 sum, first;
  int n = 0;
  void Add(const Point3& d) {
    if (n++ == 0) first = d;
    sum += d;
  }
  Point3 Get() const { return n == 1 ? first : sum.Normalize(); }
};

}  // namespace

MNFaceClusters::MNFaceClusters(const MNMesh& mesh, DWORD clusterFlags) {
  const int nf = mesh.FNum();
  clust.assign(nf, -1);
  auto in = [&](int f) {
    return f >= 0 && f < nf && !mesh.F(f)->GetFlag(MN_DEAD) && mesh.F(f)->GetFlag(clusterFlags);
  };
  // Neighbours across edges: from the edge table when filled in, else by vertex pairs.
  std::vector<std::vector<int>> pairNeighbours;
  if (!mesh.FilledIn()) {
    struct Side {
      int a, b, f;
    };
    std::vector<Side> sides;
    for (int f = 0; f < nf; ++f) {
      if (!in(f)) continue;
      const MNFace& F = *mesh.F(f);
      for (int k = 0; k < F.deg; ++k) {
        int a = F.vtx[k], b = F.vtx[(k + 1) % F.deg];
        sides.push_back({std::min(a, b), std::max(a, b), f});
      }
    }
    std::sort(sides.begin(), sides.end(),
              [](const Side& x, const Side& y) { return x.a != y.a ? x.a < y.a : x.b < y.b; });
    pairNeighbours.resize(nf);
    for (size_t i = 0; i < sides.size();) {
      size_t j = i;
      while (j < sides.size() && sides[j].a == sides[i].a && sides[j].b == sides[i].b) ++j;
      for (size_t p = i; p < j; ++p)
        for (size_t q = i; q < j; ++q)
          if (p != q) pairNeighbours[sides[p].f].push_back(sides[q].f);
      i = j;
    }
  }

  std::vector<int> stack;
  for (int f = 0; f < nf; ++f) {
    if (!in(f) || clust[f] >= 0) continue;
    clust[f] = count;
    stack.push_back(f);
    while (!stack.empty()) {
      int g = stack.back();
      stack.pop_back();
      auto visit = [&](int h) {
        if (in(h) && clust[h] < 0) {
          clust[h] = count;
          stack.push_back(h);
        }
      };
      if (!pairNeighbours.empty()) {
        for (int h : pairNeighbours[g]) visit(h);
        continue;
      }
      for (int e : mesh.F(g)->edg) {
        if (e < 0 || e >= mesh.ENum() || mesh.E(e)->GetFlag(MN_DEAD)) continue;
        visit(mesh.E(e)->OtherFace(g));
      }
    }
    ++count;
  }
}

void MNFaceClusters::GetNormalsCenters(const MNMesh& mesh, Tab<Point3>& norm,
                                       Tab<Point3>& ctr) const {
  norm.assign(count, Point3());
  ctr.assign(count, Point3());
  std::vector<std::vector<int>> faces(count);
  for (int f = 0; f < std::min(clust.Count(), mesh.FNum()); ++f)
    if (clust[f] >= 0 && clust[f] < count && !mesh.F(f)->GetFlag(MN_DEAD))
      faces[clust[f]].push_back(f);
  std::vector<int> stamp(mesh.VNum(), -1);
  for (int c = 0; c < count; ++c) {
    Point3 area;
    int nverts = 0;
    for (int f : faces[c]) {
      area += mesh.GetFaceNormal(f);
      for (int v : mesh.F(f)->vtx)
        if (stamp[v] != c) {
          stamp[v] = c;
          ctr[c] += mesh.P(v);
          ++nverts;
        }
    }
    norm[c] = area.Normalize();
    if (nverts) ctr[c] /= float(nverts);
  }
}

bool MNMesh::ExtrudeFaceClusters(MNFaceClusters& fclust) {
  const int nf = FNum();
  Tab<int> region(nf, -1);
  bool any = false;
  for (int f = 0; f < nf; ++f)
    if (!f_[f].GetFlag(MN_DEAD) && fclust[f] >= 0) {
      region[f] = fclust[f];
      any = true;
    }
  if (!any) return false;
  FillInMesh();

  // The border corners of each region, with the map vertices of their ends: these stay at
  // the base of the side quads.
  struct Side {
    int f, k, a, b;
  };
  std::vector<Side> sides;
  std::vector<int> liveMaps;
  for (int ch = -NUM_HIDDENMAPS; ch < MNum(); ++ch)
    if (MapLive(ch)) liveMaps.push_back(ch);
  std::vector<std::vector<int>> baseTv(liveMaps.size());
  for (int f = 0; f < nf; ++f) {
    if (region[f] < 0) continue;
    const MNFace& F = f_[f];
    for (int k = 0; k < F.deg; ++k) {
      int e = F.edg[k];
      if (e < 0 || e >= ENum()) continue;
      int other = e_[e].f1 == f ? e_[e].f2 : e_[e].f1;
      if (other != f && other >= 0 && region[other] == region[f]) continue;
      int k1 = (k + 1) % F.deg;
      sides.push_back({f, k, F.vtx[k], F.vtx[k1]});
      for (size_t i = 0; i < liveMaps.size(); ++i) {
        const MNMap& m = *M(liveMaps[i]);
        bool has = f < m.FNum() && m.f[f].deg == F.deg;
        baseTv[i].push_back(has ? m.f[f].tv[k] : 0);
        baseTv[i].push_back(has ? m.f[f].tv[k1] : 0);
      }
    }
  }

  DetachRegions(region);

  f_.reserve(f_.size() + sides.size());
  for (size_t s = 0; s < sides.size(); ++s) {
    const Side& sd = sides[s];
    const int k1 = (sd.k + 1) % f_[sd.f].deg;
    const int a2 = f_[sd.f].vtx[sd.k], b2 = f_[sd.f].vtx[k1];
    if (a2 == sd.a || b2 == sd.b) continue;  // border vertices always get copies
    MNFace side;
    side.deg = 4;
    side.vtx = {sd.a, sd.b, b2, a2};
    side.edg = {-1, -1, -1, -1};
    side.smGroup = f_[sd.f].smGroup;
    side.material = f_[sd.f].material;
    const int fi = FNum();
    for (size_t i = 0; i < liveMaps.size(); ++i) {
      MNMap& m = *M(liveMaps[i]);
      m.f.resize(fi);
      MNMapFace mf;
      mf.SetSize(4);
      bool has = sd.f < m.FNum() && m.f[sd.f].deg == f_[sd.f].deg;
      int ta2 = has ? m.f[sd.f].tv[sd.k] : 0, tb2 = has ? m.f[sd.f].tv[k1] : 0;
      mf.tv = {baseTv[i][2 * s], baseTv[i][2 * s + 1], tb2, ta2};
      m.f.push_back(std::move(mf));
    }
    f_.push_back(std::move(side));
  }
  ClearFlag(MN_MESH_FILLED_IN);
  FillInMesh();
  return true;
}

bool MNMesh::ExtrudeFaces(DWORD flag) {
  MNFaceClusters each;
  each.clust.assign(FNum(), -1);
  for (int f = 0; f < FNum(); ++f)
    if (!f_[f].GetFlag(MN_DEAD) && f_[f].GetFlag(flag)) each.clust[f] = each.count++;
  return ExtrudeFaceClusters(each);
}

void MNMesh::GetExtrudeDirection(MNChamferData* mcd, MNFaceClusters* fclust,
                                 Point3* clusterNormals) {
  if (!mcd) return;
  mcd->InitToMesh(*this);
  if (!fclust || !clusterNormals) return;
  std::vector<NormalSum> sum(VNum());
  std::vector<int> last(VNum(), -1);
  for (int f = 0; f < FNum(); ++f) {
    int c = (*fclust)[f];
    if (c < 0 || c >= fclust->count || f_[f].GetFlag(MN_DEAD)) continue;
    for (int v : f_[f].vtx)
      if (last[v] != c) {
        last[v] = c;
        sum[v].Add(clusterNormals[c]);
      }
  }
  for (int v = 0; v < VNum(); ++v)
    if (sum[v].n) mcd->vdir[v] = sum[v].Get();
}

void MNMesh::GetExtrudeDirection(MNChamferData* mcd, DWORD faceFlag) {
  if (!mcd) return;
  mcd->InitToMesh(*this);
  std::vector<NormalSum> sum(VNum());
  for (int f = 0; f < FNum(); ++f) {
    if (f_[f].GetFlag(MN_DEAD) || !f_[f].GetFlag(faceFlag)) continue;
    Point3 n = GetFaceNormal(f, true);
    for (int v : f_[f].vtx) sum[v].Add(n);
  }
  for (int v = 0; v < VNum(); ++v)
    if (sum[v].n) mcd->vdir[v] = sum[v].Get();
}

void MNChamferData::InitToMesh(const MNMesh& mesh) {
  vdir.assign(mesh.VNum(), Point3());
  vmax.assign(mesh.VNum(), 0.0f);
  for (int ch = -NUM_HIDDENMAPS; ch < MAX_MESHMAPS; ++ch) {
    Tab<UVVert>& d = mdir_[ch + NUM_HIDDENMAPS];
    d.clear();
    if (mesh.MapLive(ch)) d.assign(mesh.M(ch)->VNum(), UVVert());
  }
}

void MNChamferData::setNumVerts(int n) {
  n = std::max(n, 0);
  vdir.resize(n);
  vmax.resize(n);
}

void MNChamferData::ClearLimits() { std::fill(vmax.begin(), vmax.end(), 0.0f); }

Tab<UVVert>* MNChamferData::MDir(int ch) {
  return ch >= -NUM_HIDDENMAPS && ch < MAX_MESHMAPS ? &mdir_[ch + NUM_HIDDENMAPS] : nullptr;
}

const Tab<UVVert>* MNChamferData::MDir(int ch) const {
  return ch >= -NUM_HIDDENMAPS && ch < MAX_MESHMAPS ? &mdir_[ch + NUM_HIDDENMAPS] : nullptr;
}

void MNChamferData::GetDelta(float amount, Tab<Point3>& delta) const {
  delta.resize(vdir.size());
  for (size_t v = 0; v < vdir.size(); ++v) delta[v] = vdir[v] * amount;
}

bool MNChamferData::GetMapDelta(const MNMesh& mesh, int ch, float amount,
                                Tab<UVVert>& delta) const {
  if (!mesh.MapLive(ch)) return false;
  const Tab<UVVert>& d = *MDir(ch);
  const int n = mesh.M(ch)->VNum();
  delta.assign(n, UVVert());
  for (int t = 0; t < std::min(n, d.Count()); ++t) delta[t] = d[t] * amount;
  return true;
}

Tab<Point3>* MNTempData::OutlineDir(int extrusionType, DWORD faceFlag) {
  MNMesh& m = *mesh_;
  outline_.assign(m.VNum(), Point3());
  if (extrusionType != MESH_EXTRUDE_CLUSTER && extrusionType != MESH_EXTRUDE_LOCAL)
    return &outline_;
  m.FillInMesh();
  const int nf = m.FNum();
  auto flagged = [&](int f) {
    return f >= 0 && f < nf && !m.F(f)->GetFlag(MN_DEAD) && m.F(f)->GetFlag(faceFlag);
  };

  // The plane each border vertex works in.
  MNFaceClusters clusters;
  Tab<Point3> clusterNormal, centre;
  std::vector<NormalSum> local;
  if (extrusionType == MESH_EXTRUDE_CLUSTER) {
    clusters = MNFaceClusters(m, faceFlag);
    clusters.GetNormalsCenters(m, clusterNormal, centre);
  } else {
    local.resize(m.VNum());
    for (int f = 0; f < nf; ++f)
      if (flagged(f)) {
        Point3 n = m.GetFaceNormal(f, true);
        for (int v : m.F(f)->vtx) local[v].Add(n);
      }
  }

  // Per vertex: the outward perpendiculars of the border edges entering and leaving it,
  // following the winding of the flagged face on each edge.
  struct Corner {
    Point3 in, out, sum, inDir;
    int nin = 0, nout = 0;
  };
  std::vector<Corner> corner(m.VNum());
  for (int e = 0; e < m.ENum(); ++e) {
    const MNEdge& E = *m.E(e);
    if (E.GetFlag(MN_DEAD)) continue;
    bool r1 = flagged(E.f1), r2 = flagged(E.f2);
    if (r1 == r2) continue;
    int f = r1 ? E.f1 : E.f2;
    int a = r1 ? E.v1 : E.v2, b = r1 ? E.v2 : E.v1;
    Point3 d = m.P(b) - m.P(a);
    auto normalAt = [&](int v) {
      return extrusionType == MESH_EXTRUDE_CLUSTER ? clusterNormal[clusters[f]] : local[v].Get();
    };
    Point3 pa = (d ^ normalAt(a)).Normalize(), pb = (d ^ normalAt(b)).Normalize();
    corner[a].out = pa;
    corner[a].sum += pa;
    ++corner[a].nout;
    corner[b].in = pb;
    corner[b].inDir = d.Normalize();
    corner[b].sum += pb;
    ++corner[b].nin;
  }

  // Below this, the two sides of a corner nearly fold back on each other (a spike) and the
  // mitre length has no useful value.
  constexpr float kSpike = 1e-6f;
  for (int v = 0; v < m.VNum(); ++v) {
    const Corner& c = corner[v];
    if (c.nin == 1 && c.nout == 1) {
      float cosine = c.in % c.out;
      outline_[v] = 1.0f + cosine > kSpike ? (c.in + c.out) / (1.0f + cosine) : c.inDir;
    } else if (c.nin + c.nout > 0) {
      outline_[v] = c.sum.Normalize();
    }
  }
  return &outline_;
}
