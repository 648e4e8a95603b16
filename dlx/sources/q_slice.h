// Q_Slice: cuts a polygon mesh into a regular grid of segments along the gizmo's axes,
// then removes the slivers and needless vertices the cuts leave.
#pragma once
#include "frame/qmodifier.h"

enum QSliceParam { qslice_segx, qslice_segy, qslice_segz };

class QSlice : public qmk::QModifierT<QSlice> {
 public:
  QSlice();
  int segx = 5;
  int segy = 1;
  int segz = 1;

  ClassDesc2* Desc() override;
  void ReadParams(TimeValue t, Interval& valid) override;
  void ModifyPoly(MNMesh& mm, TimeValue t, ModContext& mc, INode* node) override;
};

// Inserts segx - 1, segy - 1 and segz - 1 equally spaced planes across the gizmo box (x
// planes first, then y, then z), collapses edges shorter than 0.001, removes cut vertices
// left on exactly two edges, and clears the selection. Vertices that existed before keep
// MN_USER.
void SliceMesh(MNMesh& mm, const QSlice& s, const ModContext& mc);
