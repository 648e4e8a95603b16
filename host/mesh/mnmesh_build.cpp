// Building a polygon mesh: vertices and faces are appended; edges wait for FillInMesh. Map
// channels are kept parallel to the faces from the moment a face exists, so a channel is
// either off (MN_DEAD, empty) or has exactly one map face per face.
#include <algorithm>
#include <cmath>

#include "host/mesh/mnmesh.h"

namespace {

bool Finite(const Point3& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Faces above this size check repeated corners by sorting instead of pairwise.
constexpr int kPairwiseCornerCheck = 16;

bool HasRepeat(const SmallIntVec& c) {
  int n = c.size();
  if (n <= kPairwiseCornerCheck) {
    for (int i = 0; i < n; ++i)
      for (int j = i + 1; j < n; ++j)
        if (c[i] == c[j]) return true;
    return false;
  }
  std::vector<int> s(c.begin(), c.end());
  std::sort(s.begin(), s.end());
  return std::adjacent_find(s.begin(), s.end()) != s.end();
}

// Room for n more entries, growing geometrically so that repeated appends stay linear.
template <class V>
void Grow(V& v, size_t n) {
  if (v.size() + n > v.capacity()) v.reserve(std::max(v.size() + n, 2 * v.capacity()));
}

}  // namespace

std::vector<MNMap> MNMesh::DeadMaps(int n) {
  std::vector<MNMap> m(n);
  for (auto& c : m) c.SetFlag(MN_DEAD);
  return m;
}

void MNMesh::VAlloc(int n) {
  if (n <= VNum()) return;
  v_.reserve(n);
  vedg_.reserve(n);
  vfac_.reserve(n);
}

void MNMesh::EAlloc(int n) {
  if (n > ENum()) e_.reserve(n);
}

void MNMesh::FAlloc(int n) {
  if (n > FNum()) f_.reserve(n);
}

void MNMesh::setNumVerts(int n) {
  if (n < 0) return;
  v_.resize(n);
  vedg_.resize(n);
  vfac_.resize(n);
}

int MNMesh::NewVert(const Point3& p) {
  if (!Finite(p)) return -1;
  MNVert v;
  v.p = p;
  v_.push_back(v);
  vedg_.emplace_back();
  vfac_.emplace_back();
  return VNum() - 1;
}

int MNMesh::CreateFace(int deg, const int* vtx) {
  if (deg < 3 || !vtx) return -1;
  SmallIntVec c;
  c.reserve(deg);
  for (int i = 0; i < deg; ++i) {
    int v = vtx[i];
    if (v < 0 || v >= VNum() || v_[v].GetFlag(MN_DEAD)) return -1;
    if (c.empty() || c.back() != v) c.push_back(v);
  }
  while (c.size() > 1 && c.back() == c[0]) c.erase(c.size() - 1);
  if (c.size() < 3 || HasRepeat(c)) return -1;

  int fi = FNum();
  f_.emplace_back();
  MNFace& f = f_.back();
  f.deg = c.size();
  f.vtx = std::move(c);
  f.edg.resize(f.deg);
  std::fill(f.edg.begin(), f.edg.end(), -1);
  vfac_.resize(VNum());
  for (int v : f.vtx) vfac_[v].push_back(fi);

  for (int ch = -NUM_HIDDENMAPS; ch < MNum(); ++ch) {
    if (!MapLive(ch)) continue;
    MNMap& m = *M(ch);
    m.f.resize(fi);  // a channel that fell out of step is padded, never read past
    MNMapFace mf;
    mf.SetSize(f.deg);
    for (int k = 0; k < f.deg; ++k) mf.tv[k] = m.v.Append(P(f.vtx[k]));
    m.f.push_back(std::move(mf));
  }
  ClearFlag(MN_MESH_FILLED_IN);
  return fi;
}

int MNMesh::NewTri(int a, int b, int c) {
  int v[3] = {a, b, c};
  return CreateFace(3, v);
}

int MNMesh::NewQuad(int a, int b, int c, int d) {
  int v[4] = {a, b, c, d};
  return CreateFace(4, v);
}

void MNMesh::SetMapNum(int n) {
  n = std::clamp(n, 0, MAX_MESHMAPS);
  size_t old = maps_.size();
  maps_.resize(n + NUM_HIDDENMAPS);
  for (size_t i = old; i < maps_.size(); ++i) maps_[i].SetFlag(MN_DEAD);
}

bool MNMesh::MapLive(int ch) const {
  return ch >= -NUM_HIDDENMAPS && ch < MNum() && !M(ch)->GetFlag(MN_DEAD);
}

void MNMesh::InitMap(int ch) {
  if (ch < -NUM_HIDDENMAPS || ch >= MAX_MESHMAPS) return;
  if (ch >= MNum()) SetMapNum(ch + 1);
  MNMap& m = *M(ch);
  m.ClearFlags();
  m.v.resize(VNum());
  for (int i = 0; i < VNum(); ++i) m.v[i] = v_[i].p;
  m.f.resize(FNum());
  for (int i = 0; i < FNum(); ++i) {
    m.f[i].SetSize(f_[i].deg);
    for (int k = 0; k < f_[i].deg; ++k) m.f[i].tv[k] = f_[i].vtx[k];
  }
}

void MNMesh::ClearMap(int ch) {
  if (ch < -NUM_HIDDENMAPS || ch >= MNum()) return;
  MNMap& m = *M(ch);
  m = MNMap();
  m.SetFlag(MN_DEAD);
}

void MNMesh::Clear() {
  v_.clear();
  e_.clear();
  f_.clear();
  vedg_.clear();
  vfac_.clear();
  maps_ = DeadMaps(NUM_HIDDENMAPS + 2);
  ClearFlags();
}

void MNMesh::ClearAndFree() { *this = MNMesh(); }

void MNMesh::Transform(const Matrix3& tm) {
  for (auto& v : v_) v.p = tm.PointTransform(v.p);
}

MNMesh& MNMesh::operator+=(const MNMesh& from) {
  if (&from == this) {
    MNMesh copy(*this);
    return *this += copy;
  }
  const int nv = VNum(), ne = ENum(), nf = FNum();
  const bool filled = FilledIn() && from.FilledIn();

  // Channels live on one side only get map faces on the other side that all point at one
  // added (0,0,0) map vertex.
  int nm = std::max(MNum(), from.MNum());
  if (nm > MNum()) SetMapNum(nm);
  for (int ch = -NUM_HIDDENMAPS; ch < nm; ++ch) {
    bool mine = MapLive(ch), theirs = from.MapLive(ch);
    if (!mine && !theirs) continue;
    MNMap& m = *M(ch);
    if (!mine) {
      m.ClearFlags();
      m.v.clear();
      m.f.clear();
      int zero = m.v.Append(UVVert());
      m.f.resize(nf);
      for (int i = 0; i < nf; ++i) {
        m.f[i].SetSize(f_[i].deg);
        std::fill(m.f[i].tv.begin(), m.f[i].tv.end(), zero);
      }
    }
    m.f.resize(nf);
    Grow(m.f, from.f_.size());
    if (theirs) {
      const MNMap& o = *from.M(ch);
      int off = m.v.Count();
      Grow(m.v, o.v.size());
      m.v.insert(m.v.end(), o.v.begin(), o.v.end());
      for (int i = 0; i < from.FNum(); ++i) {
        if (i < o.FNum()) {
          m.f.emplace_back(o.f[i]).tv.ShiftIndices(off);
        } else {
          m.f.emplace_back().SetSize(from.f_[i].deg);  // a short channel never indexes past its end
        }
      }
    } else {
      int zero = m.v.Append(UVVert());
      for (int i = 0; i < from.FNum(); ++i) {
        MNMapFace& mf = m.f.emplace_back();
        mf.SetSize(from.f_[i].deg);
        std::fill(mf.tv.begin(), mf.tv.end(), zero);
      }
    }
  }

  // Each record is copied into place and renumbered while it is still in cache.
  Grow(v_, from.v_.size());
  v_.insert(v_.end(), from.v_.begin(), from.v_.end());
  vedg_.resize(nv);
  vfac_.resize(nv);
  Grow(vedg_, from.v_.size());
  Grow(vfac_, from.v_.size());
  const int listed = std::min({from.VNum(), int(from.vedg_.size()), int(from.vfac_.size())});
  for (int i = 0; i < listed; ++i) {
    vedg_.emplace_back(from.vedg_[i]).ShiftIndices(ne);
    vfac_.emplace_back(from.vfac_[i]).ShiftIndices(nf);
  }
  for (int i = listed; i < from.VNum(); ++i) {
    SmallIntVec& ve =
        i < int(from.vedg_.size()) ? vedg_.emplace_back(from.vedg_[i]) : vedg_.emplace_back();
    ve.ShiftIndices(ne);
    SmallIntVec& vf =
        i < int(from.vfac_.size()) ? vfac_.emplace_back(from.vfac_[i]) : vfac_.emplace_back();
    vf.ShiftIndices(nf);
  }
  Grow(e_, from.e_.size());
  for (const MNEdge& src : from.e_) {
    MNEdge e = src;  // renumbered in registers, stored once
    e.v1 += nv;
    e.v2 += nv;
    e.f1 = e.f1 < 0 ? -1 : e.f1 + nf;
    e.f2 = e.f2 < 0 ? -1 : e.f2 + nf;
    e_.push_back(e);
  }
  Grow(f_, from.f_.size());
  for (const MNFace& src : from.f_) {
    MNFace& f = f_.emplace_back(src);
    f.vtx.ShiftIndices(nv);
    f.edg.ShiftIndices(ne);
  }
  SetFlag(MN_MESH_FILLED_IN, filled);
  return *this;
}
