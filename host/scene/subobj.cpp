/*
 * Implements the drags and picks of the gizmo command modes. Each drag hands local copies of its
 * arguments to the edited object between theHold.Begin and theHold.Accept, so one drag is one
 * named undo step. Click and Region both go through Pick, which hit-tests in the active viewport
 * and applies Ctrl and Alt.
 */
#include "host/scene/subobj.h"

#include "host/scene/hold.h"
#include "host/ui/dialogs.h"

void MoveModBoxCMode::Drag(TimeValue t, const Matrix3& partm, const Matrix3& tmAxis,
                           const Point3& offset, BOOL localOrigin) {
  // A mode with no object does nothing and records no undo step.
  if (!obj_) return;
  Matrix3 p = partm, a = tmAxis;
  Point3 v = offset;
  theHold.Begin();
  obj_->Move(t, p, a, v, localOrigin);
  theHold.Accept(_M("Move"));
}

void RotateModBoxCMode::Drag(TimeValue t, const Matrix3& partm, const Matrix3& tmAxis,
                             const Quat& q, BOOL localOrigin) {
  if (!obj_) return;
  Matrix3 p = partm, a = tmAxis;
  Quat v = q;
  theHold.Begin();
  obj_->Rotate(t, p, a, v, localOrigin);
  theHold.Accept(_M("Rotate"));
}

void ScaleModBoxCMode::Drag(TimeValue t, const Matrix3& partm, const Matrix3& tmAxis,
                            const Point3& factors, BOOL localOrigin) {
  if (!obj_) return;
  Matrix3 p = partm, a = tmAxis;
  Point3 v = factors;
  theHold.Begin();
  obj_->Scale(t, p, a, v, localOrigin);
  theHold.Accept(_M("Scale"));
}

bool SelectModBoxCMode::Pick(TimeValue t, INode* node, ModContext* mc, int type, int crossing,
                             IPoint2* p, bool all) {
  if (!obj_ || !ip_) return false;
  ViewExp& vpt = ip_->GetActiveViewExp();
  vpt.ClearSubObjHitList();
  bool hit = obj_->HitTest(t, node, type, crossing, 0, p, &vpt, mc) != 0;
  // GetKeyState is negative while the key is down. Ctrl adds to the selection and Alt (VK_MENU)
  // removes from it.
  const bool add = GetKeyState(VK_CONTROL) < 0, remove = GetKeyState(VK_MENU) < 0;
  const int level = ip_->GetSubObjectLevel();
  if (!add && !remove) obj_->ClearSelection(level);
  HitLog& log = vpt.GetSubObjHitList();
  if (hit && log.First())
    obj_->SelectSubComponent(all ? log.First() : log.ClosestHit(), !remove, all, FALSE);
  // The hit list is emptied before and after each pick, so no hits carry over to the next one.
  vpt.ClearSubObjHitList();
  return hit;
}

bool SelectModBoxCMode::Click(TimeValue t, INode* node, ModContext* mc, IPoint2 p) {
  return Pick(t, node, mc, HITTYPE_POINT, FALSE, &p, false);
}

bool SelectModBoxCMode::Region(TimeValue t, INode* node, ModContext* mc, IPoint2 a, IPoint2 b,
                               bool crossing) {
  IPoint2 box[2] = {a, b};
  return Pick(t, node, mc, HITTYPE_BOX, crossing, box, true);
}
