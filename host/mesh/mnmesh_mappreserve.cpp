// Map channel sets, and keeping texture coordinates attached to a surface whose vertices
// slide. For each face the map coordinates are fitted, by least squares over its corners, as
// an affine function of position in the face's plane; the fit's rates turn a vertex offset
// into the change of map coordinates that keeps the texture where it was. The fit is exact for
// planar faces mapped affinely (planar projections), and a sensible average otherwise.
#include <cmath>

#include "host/mesh/mnmesh_extrude.h"

namespace {

int MapSlot(int ch) { return ch >= -NUM_HIDDENMAPS && ch < MAX_MESHMAPS ? ch + NUM_HIDDENMAPS : -1; }

}  // namespace

bool MapBitArray::Get(int ch) const {
  int s = MapSlot(ch);
  if (s < 0) return false;
  if (bits_[s] >= 0) return bits_[s] != 0;
  return ch < 0 ? hiddenDefault_ : texDefault_;
}

void MapBitArray::Set(int ch, bool on) {
  int s = MapSlot(ch);
  if (s >= 0) bits_[s] = on ? 1 : 0;
}

void MNMapPreserveData::Initialize(const MNMesh& mesh, const MapBitArray& channels) {
  channels_.clear();
  numFaces_ = mesh.FNum();
  for (int ch = -NUM_HIDDENMAPS; ch < mesh.MNum(); ++ch) {
    if (!channels.Get(ch) || !mesh.MapLive(ch)) continue;
    const MNMap& map = *mesh.M(ch);
    Channel c{ch, std::vector<Point3>(3 * size_t(numFaces_))};
    for (int f = 0; f < numFaces_ && f < map.FNum(); ++f) {
      const MNFace& F = *mesh.F(f);
      const MNMapFace& mf = map.f[f];
      if (F.GetFlag(MN_DEAD) || mf.deg != F.deg) continue;
      Point3 n = mesh.GetFaceNormal(f, true);
      if (n == Point3()) continue;
      // Any in-plane basis will do.
      Point3 e1 = (std::fabs(n.x) < 0.9f ? Point3::XAxis : Point3::YAxis) ^ n;
      e1 = e1.Normalize();
      Point3 e2 = n ^ e1;
      double cx[3] = {0, 0, 0}, cuv[3] = {0, 0, 0};
      bool ok = true;
      for (int k = 0; k < F.deg; ++k) {
        int t = mf.tv[k];
        if (t < 0 || t >= map.VNum()) ok = false;
        if (!ok) break;
        for (int i = 0; i < 3; ++i) {
          cx[i] += mesh.P(F.vtx[k])[i];
          cuv[i] += map.v[t][i];
        }
      }
      if (!ok) continue;
      for (int i = 0; i < 3; ++i) {
        cx[i] /= F.deg;
        cuv[i] /= F.deg;
      }
      double sss = 0, sst = 0, stt = 0, su[3] = {0, 0, 0}, tu[3] = {0, 0, 0};
      for (int k = 0; k < F.deg; ++k) {
        const Point3& p = mesh.P(F.vtx[k]);
        double d[3] = {p.x - cx[0], p.y - cx[1], p.z - cx[2]};
        double s = d[0] * e1.x + d[1] * e1.y + d[2] * e1.z;
        double t = d[0] * e2.x + d[1] * e2.y + d[2] * e2.z;
        sss += s * s;
        sst += s * t;
        stt += t * t;
        const UVVert& uv = map.v[mf.tv[k]];
        for (int i = 0; i < 3; ++i) {
          su[i] += s * (uv[i] - cuv[i]);
          tu[i] += t * (uv[i] - cuv[i]);
        }
      }
      double det = sss * stt - sst * sst;
      if (!(std::fabs(det) > 1e-12 * (sss + stt) * (sss + stt))) continue;
      for (int i = 0; i < 3; ++i) {
        double a = (su[i] * stt - tu[i] * sst) / det;  // change per unit along e1
        double b = (tu[i] * sss - su[i] * sst) / det;  // along e2
        c.rate[3 * size_t(f) + i] = e1 * float(a) + e2 * float(b);
      }
    }
    channels_.push_back(std::move(c));
  }
}

void MNMapPreserveData::Apply(MNMesh& mesh, const Point3* offsets, int numOffsets) const {
  if (!offsets || numOffsets <= 0 || mesh.FNum() != numFaces_) return;
  for (const Channel& c : channels_) {
    if (!mesh.MapLive(c.ch)) continue;
    MNMap& map = *mesh.M(c.ch);
    std::vector<UVVert> sum(map.VNum());
    std::vector<int> count(map.VNum(), 0);
    for (int f = 0; f < numFaces_ && f < map.FNum(); ++f) {
      const MNFace& F = *mesh.F(f);
      const MNMapFace& mf = map.f[f];
      if (F.GetFlag(MN_DEAD) || mf.deg != F.deg) continue;
      const Point3* rate = &c.rate[3 * size_t(f)];
      for (int k = 0; k < F.deg; ++k) {
        int t = mf.tv[k], v = F.vtx[k];
        if (t < 0 || t >= map.VNum()) continue;
        ++count[t];
        if (v < 0 || v >= numOffsets) continue;
        const Point3& o = offsets[v];
        sum[t] += UVVert(o % rate[0], o % rate[1], o % rate[2]);
      }
    }
    for (int t = 0; t < map.VNum(); ++t)
      if (count[t] && sum[t] != UVVert()) map.v[t] += sum[t] / float(count[t]);
  }
}
