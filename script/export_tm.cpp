/*
 * Builds a node's export transform from its rotation and scale plus the full object offset,
 * dropping the node's translation.
 */
#include "script/export_tm.h"

namespace qmk {

Matrix3 ExportTM(INode* node, TimeValue t) {
  Matrix3 r = node->GetNodeTM(t);
  r.NoTrans();
  const Point3 offset = node->GetObjOffsetPos();
  Matrix3 tm = TransMatrix(offset) * r;
  tm.SetTrans(offset);
  PreRotateMatrix(tm, node->GetObjOffsetRot());
  ApplyScaling(tm, node->GetObjOffsetScale());
  return tm;
}

}  // namespace qmk
