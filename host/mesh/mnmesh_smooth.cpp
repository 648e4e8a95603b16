// Elements, dihedral angles and smoothing groups. AutoSmooth grows regions of faces across
// edges flatter than the threshold, then colours the regions greedily, in the order of their
// lowest face, with the lowest smoothing bit that no face next to the region holds.
#include <algorithm>
#include <cmath>

#include "host/mesh/mnmesh.h"

void MNMesh::ElementFromFace(int f, BitArray& set) const {
  const int nf = FNum();
  if (f < 0 || f >= nf || f_[f].GetFlag(MN_DEAD)) return;
  if (set.GetSize() < nf) set.SetSize(nf, 1);
  // Faces around each vertex; the stored lists serve when they are up to date.
  std::vector<std::vector<int>> around;
  if (!FilledIn()) {
    around.resize(VNum());
    for (int g = 0; g < nf; ++g)
      if (!f_[g].GetFlag(MN_DEAD))
        for (int v : f_[g].vtx) around[v].push_back(g);
  }
  std::vector<char> seenV(VNum(), 0), seenF(nf, 0);
  std::vector<int> stack{f};
  seenF[f] = 1;
  while (!stack.empty()) {
    int g = stack.back();
    stack.pop_back();
    set.Set(g);
    for (int v : f_[g].vtx) {
      if (seenV[v]) continue;
      seenV[v] = 1;
      auto visit = [&](int h) {
        if (h >= 0 && h < nf && !seenF[h] && !f_[h].GetFlag(MN_DEAD)) {
          seenF[h] = 1;
          stack.push_back(h);
        }
      };
      if (FilledIn())
        for (int h : vfac_[v]) visit(h);
      else
        for (int h : around[v]) visit(h);
    }
  }
}

float MNMesh::EdgeAngle(int e) const {
  if (e < 0 || e >= ENum() || e_[e].GetFlag(MN_DEAD)) return 0.0f;
  const MNEdge& E = e_[e];
  auto live = [&](int f) { return f >= 0 && f < FNum() && !f_[f].GetFlag(MN_DEAD); };
  if (!live(E.f1) || !live(E.f2)) return 0.0f;
  Point3 a = GetFaceNormal(E.f1, true), b = GetFaceNormal(E.f2, true);
  // atan2 keeps small angles accurate where acos of a dot product near 1 would not.
  Point3 c = a ^ b;
  return float(std::atan2(double(c.Length()), double(a % b)));
}

void MNMesh::AutoSmooth(float angle, bool useSel, bool preventIndirect) {
  FillInMesh();
  const int nf = FNum();
  auto inScope = [&](int f) {
    return f >= 0 && f < nf && !f_[f].GetFlag(MN_DEAD) && (!useSel || f_[f].GetFlag(MN_SEL));
  };
  for (int f = 0; f < nf; ++f)
    if (inScope(f)) f_[f].smGroup = 0;

  std::vector<int> region(nf, -1), members, stack;
  std::vector<int> mark(nf, -1);
  int regions = 0;
  for (int f = 0; f < nf; ++f) {
    if (!inScope(f) || region[f] >= 0) continue;
    const int r = regions++;
    members.clear();
    region[f] = r;
    stack.push_back(f);
    while (!stack.empty()) {
      int g = stack.back();
      stack.pop_back();
      members.push_back(g);
      for (int e : f_[g].edg) {
        if (e < 0 || e >= ENum() || e_[e].GetFlag(MN_DEAD)) continue;
        int h = e_[e].OtherFace(g);
        if (inScope(h) && region[h] < 0 && EdgeAngle(e) < angle) {
          region[h] = r;
          stack.push_back(h);
        }
      }
    }

    // Bits held by faces next to the region but outside it.
    DWORD used = 0;
    auto neighbour = [&](int h) {
      if (h >= 0 && h < nf && !f_[h].GetFlag(MN_DEAD) && region[h] != r && mark[h] != r) {
        mark[h] = r;
        used |= f_[h].smGroup;
      }
    };
    for (int g : members) {
      for (int e : f_[g].edg)
        if (e >= 0 && e < ENum() && !e_[e].GetFlag(MN_DEAD)) neighbour(e_[e].OtherFace(g));
      if (preventIndirect)
        for (int v : f_[g].vtx)
          for (int h : vfac_[v]) neighbour(h);
    }
    DWORD bit = 0;
    for (int b = 0; b < 32 && !bit; ++b)
      if (!(used & (1u << b))) bit = 1u << b;
    for (int g : members) f_[g].smGroup = bit;
  }
}

void MNMesh::Resmooth(bool smooth, bool targonly, DWORD targmask) {
  DWORD lowest = targmask & (~targmask + 1);
  for (MNFace& F : f_) {
    if (F.GetFlag(MN_DEAD) || (targonly && !F.GetFlag(MN_TARG))) continue;
    F.smGroup &= ~targmask;
    if (smooth) F.smGroup |= lowest;
  }
}
