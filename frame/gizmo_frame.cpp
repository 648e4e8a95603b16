/*
 * Builds the gizmo frame: box corners taken through the inverse mod context transform, then
 * through that transform's rotation alone.
 */
#include "frame/gizmo_frame.h"

namespace qmk {

GizmoFrame GetGizmoFrame(const MNMesh& mm, const ModContext& mc) {
  const Matrix3 tm = mc.tm ? *mc.tm : Matrix3();
  GizmoFrame g;
  g.itm = Inverse(tm);
  const Box3 box = mc.box ? *mc.box : mm.getBoundingBox(&tm);
  Matrix3 r = tm;
  r.NoTrans();
  r.NoScale();
  g.a = r.PointTransform(g.itm.PointTransform(box.pmin));
  g.b = r.PointTransform(g.itm.PointTransform(box.pmax));
  return g;
}

}  // namespace qmk
