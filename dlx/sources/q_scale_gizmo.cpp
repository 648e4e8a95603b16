// Q_Scale in the viewports: its two sub-object levels and the gizmo modes they offer, the cage
// of control points and the centre cross it draws, picking of control points and their
// selection. Everything is drawn in the gizmo frame: the box's own space taken back through
// the mod context and on through the node's object transform.
#include "dlx/sources/q_scale.h"
#include "frame/resource_ids.h"
#include "host/scene/inode.h"
#include "host/scene/subobj.h"

namespace {

// Pixel size handed to MakeHitRegion for every control point pick in HitTest.
constexpr int kHitRegionPixels = 4;
// The centre cross spans this share of the view's width at the gizmo, a quarter of that when
// the centre is not being edited.
constexpr float kCrossShare = 0.1f;
constexpr float kSmallCross = 0.25f;
// Each pair differs in exactly one bit of the point index (1, 2 or 4), four pairs per bit, so with
// the corners numbered by those bits these twelve pairs are the edges of a box.
constexpr int kCage[12][2] = {{0, 1}, {2, 3}, {0, 2}, {1, 3}, {4, 5}, {6, 7},
                              {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

// The level records, made when first asked for, with the names of the string table.
GenSubObjType* LevelType(int i) {
  // Each record is a function static, built once on the first request for its index, with the same
  // address returned on later calls; any index other than 0 and 1 gets null.
  if (i == 0) {
    static GenSubObjType points(GetResString(IDS_CONTROL_POINTS), _M("SubObjectIcons"), 27);
    return &points;
  }
  if (i == 1) {
    static GenSubObjType centre(GetResString(IDS_CENTER), _M("SubObjectIcons"), 18);
    return &centre;
  }
  return nullptr;
}

}  // namespace

ISubObjType* QScale::GetSubObjType(int i) { return LevelType(i); }

void QScale::ActivateSubobjSel(int level, XFormModes& modes) {
  if (!ip) return;
  // Level 0 takes all six command modes out of the interface, skipping null ones; any other level
  // offers all six to the host through modes.
  if (level == 0) {
    for (CommandMode* m : std::initializer_list<CommandMode*>{moveMode, rotMode, uscaleMode,
                                                              nuscaleMode, squashMode, selectMode})
      if (m) ip->DeleteMode(m);
  } else {
    modes = XFormModes(moveMode, rotMode, uscaleMode, nuscaleMode, squashMode, selectMode);
  }
  // Redrawn with PART_DISPLAY so the viewports switch to the new level's markers and cross.
  NotifyDependents(FOREVER, PART_DISPLAY, REFMSG_CHANGE);
}

Matrix3 QScale::GizmoTM(TimeValue t, INode* node, ModContext* mc) const {
  // Points go through Inverse(mc->tm) first and the object transform second; a null mc or tm
  // leaves only the object transform, a null node only the inverse.
  Matrix3 g = mc && mc->tm ? Inverse(*mc->tm) : Matrix3();
  if (node) g = g * node->GetObjectTM(t);
  return g;
}

int QScale::DrawPoints(TimeValue t, INode* node, ViewExp* vpt, ModContext* mc, int flags,
                       bool picking) {
  GraphicsWindow* gw = vpt->getGW();
  // Markers are drawn, and so can be hit, only at the points level; at any other level picking
  // draws just the cage, logs nothing and returns 0.
  const bool markers = Level() == QSCALE_LEVEL_POINTS;
  Point3 pos[kQScalePoints];
  int hit = 0;
  for (int k = 0; k < kQScalePoints; ++k) {
    // pos is filled before the selection filters below, so the cage still has every corner when a
    // point is skipped.
    pos[k] = RelToBox(GetPoint(k, t));
    if ((flags & HIT_SELONLY) && !sel[k]) continue;
    if ((flags & HIT_UNSELONLY) && sel[k]) continue;
    gw->setColor(LINE_COLOR, GetUIColor(sel[k] ? COLOR_SEL_GIZMOS : COLOR_GIZMOS));
    if (!markers) continue;
    // Cleared before each marker so checkHitCode reports this marker alone.
    if (picking) gw->clearHitCode();
    gw->marker(&pos[k], HOLLOW_BOX_MRKR);
    if (picking && gw->checkHitCode()) {
      // The hit info is the point index k, which SelectSubComponent reads back.
      vpt->LogHit(node, mc, gw->getHitDistance(), ULONG(k));
      hit = 1;
      // With HIT_ABORTONHIT the first hit returns at once, before the cage is drawn.
      if (flags & HIT_ABORTONHIT) return hit;
    }
  }
  gw->setColor(LINE_COLOR, GetUIColor(COLOR_GIZMOS));
  for (const auto& e : kCage) {
    Point3 seg[2] = {pos[e[0]], pos[e[1]]};
    gw->polyline(2, seg, nullptr, FALSE, nullptr);
  }
  return hit;
}

int QScale::HitTest(TimeValue t, INode* inode, int type, int crossing, int flags, IPoint2* p,
                    ViewExp* vpt, ModContext* mc) {
  if (!vpt) return 0;
  GraphicsWindow* gw = vpt->getGW();
  HitRegion hr;
  MakeHitRegion(hr, type, crossing, kHitRegionPixels, p);
  // The render limits are saved here and restored after drawing, so GW_PICK does not stay on for
  // later drawing.
  const DWORD limits = gw->getRndLimits();
  gw->setHitRegion(&hr);
  gw->setRndLimits(limits | GW_PICK);
  // The same transform Display uses, so picks land on the markers as drawn.
  gw->setTransform(GizmoTM(t, inode, mc));
  gw->clearHitCode();
  int hit = DrawPoints(t, inode, vpt, mc, flags, true);
  gw->setRndLimits(limits);
  return hit;
}

int QScale::Display(TimeValue t, INode* inode, ViewExp* vpt, int flags, ModContext* mc) {
  if (!vpt) return 0;
  GraphicsWindow* gw = vpt->getGW();
  Matrix3 g = GizmoTM(t, inode, mc);
  gw->setTransform(g);
  DrawPoints(t, inode, vpt, mc, flags, false);
  // While scaleMode is non-zero only the points and cage are drawn, no centre cross.
  if (scaleMode) return 0;
  Interval iv = FOREVER;
  Point3 c = RelToBox(GetCenter(t, iv));
  // s is each arm's half-length, scaled by the view's width at the gizmo origin; with a width of
  // 200 units s is 20, so an arm runs from c - 20 to c + 20, and 5 when the centre is not being
  // edited.
  float s = kCrossShare * vpt->GetVPWorldWidth(g.GetTrans());
  const DWORD limits = gw->getRndLimits();
  if (Level() == QSCALE_LEVEL_CENTER) {
    gw->setColor(LINE_COLOR, GetUIColor(COLOR_SEL_GIZMOS));
    // The z-buffer is off so the cross shows through the mesh while the centre is edited; the
    // limits are restored below.
    gw->setRndLimits(limits & ~GW_Z_BUFFER);
  } else {
    gw->setColor(LINE_COLOR, GetUIColor(COLOR_GIZMOS));
    s *= kSmallCross;
  }
  for (const Point3& axis : {Point3::XAxis, Point3::YAxis, Point3::ZAxis}) {
    Point3 seg[2] = {c - axis * s, c + axis * s};
    gw->polyline(2, seg, nullptr, FALSE, nullptr);
  }
  gw->setRndLimits(limits);
  return 0;
}

void QScale::GetWorldBoundBox(TimeValue t, INode* inode, ViewExp*, Box3& b, ModContext* mc) {
  Matrix3 g = GizmoTM(t, inode, mc);
  // Starts empty and grows by each corner taken into the gizmo frame.
  b = Box3();
  for (int k = 0; k < kQScalePoints; ++k) b += g.PointTransform(RelToBox(GetPoint(k, t)));
}

void QScale::GetSubObjectCenters(SubObjAxisCallback* cb, TimeValue t, INode* node, ModContext* mc) {
  if (!cb) return;
  Matrix3 g = GizmoTM(t, node, mc);
  const int level = Level();
  // The centre level reports the box-relative centre; the points level reports the mean of the
  // selected points, for (0,0,0) and (2,0,0) the point (1,0,0), and reports nothing when none is
  // selected.
  if (level == QSCALE_LEVEL_CENTER) {
    Interval iv = FOREVER;
    cb->Center(g.PointTransform(RelToBox(GetCenter(t, iv))), 0);
  } else if (level == QSCALE_LEVEL_POINTS) {
    Point3 sum;
    int n = 0;
    for (int k = 0; k < kQScalePoints; ++k)
      if (sel[k]) sum += GetPoint(k, t), ++n;
    if (n) cb->Center(g.PointTransform(RelToBox(sum / float(n))), 0);
  }
}

void QScale::GetSubObjectTMs(SubObjAxisCallback* cb, TimeValue t, INode* node, ModContext* mc) {
  if (cb) cb->TM(GizmoTM(t, node, mc), 0);
}

void QScale::SelectSubComponent(HitRecord* hitRec, BOOL selected, BOOL all, BOOL invert) {
  // Hits at the centre level change nothing and send no notification.
  if (Level() == QSCALE_LEVEL_CENTER) return;
  for (HitRecord* h = hitRec; h; h = h->Next()) {
    int k = int(h->hitInfo);
    // Indices outside the point range are ignored; invert flips a bit, otherwise it takes
    // selected.
    if (k >= 0 && k < kQScalePoints) sel.Set(k, invert ? !sel[k] : selected != 0);
    // Without all only the first record in the list is applied.
    if (!all) break;
  }
  NotifyDependents(FOREVER, PART_SELECT, REFMSG_CHANGE);
}

void QScale::ClearSelection(int selLevel) {
  // Unlike SelectAll and InvertSelection, which ignore the level, clearing at the centre level
  // does nothing.
  if (selLevel == QSCALE_LEVEL_CENTER) return;
  sel.ClearAll();
  NotifyDependents(FOREVER, PART_SELECT, REFMSG_CHANGE);
}

void QScale::SelectAll(int) {
  sel.SetAll();
  NotifyDependents(FOREVER, PART_SELECT, REFMSG_CHANGE);
}

void QScale::InvertSelection(int) {
  sel = ~sel;
  NotifyDependents(FOREVER, PART_SELECT, REFMSG_CHANGE);
}
