// Q_Scale: the class, its controllers and panel, the deformation and the control-point move.
//
// The block's "min", "max" and "center" hold nothing themselves: the accessor reads and writes
// control points 0 and 7 and the centre controller, so scripts, "Reset" and undo all go
// through the controllers. The deformation works out, per vertex, the offset that carries it
// with its side of the box (or scales it into the box) and adds it; the same offsets tell the
// map-preserving data how far each vertex slid.
#include "dlx/sources/q_scale.h"

#include <vector>

#include "frame/class_ids.h"
#include "frame/class_table.h"
#include "frame/resource_ids.h"
#include "host/mesh/mnmesh_extrude.h"
#include "host/scene/interface.h"
#include "host/scene/subobj.h"
#include "host/ui/dialogs.h"

namespace {

// Texture channels whose coordinates "Preserve UV" keeps (vertex colour and the map channels).
constexpr int kLastPreservedChannel = 98;

// Implements the Q_Scale modifier on top of controllers that it holds as references: a matrix
// controller for the centre, a master point controller, and eight point controllers that are also
// attached to the master as its sub-controllers. The block's min, max and center go through
// QScaleAccessor to points 0 and 7 and the centre translation. ModifyObject records a drawable box
// before the base evaluation reaches ModifyPoly and ScaleMesh, which offsets each vertex by side
// or by stretch. Move edits the controllers in relative box coordinates, and QScaleMoveRestore
// snapshots all eight points for undo. The gizmo modes and ip exist only between BeginEditParams
// and EndEditParams.
class QScaleClassDesc : public qmk::QClassDesc {
 public:
  void* Create(BOOL) override { return static_cast<Animatable*>(new QScale); }
  const MCHAR* ClassName() override { return GetResString(IDS_QSCALE); }
  SClass_ID SuperClassID() override { return OSM_CLASS_ID; }
  Class_ID ClassID() override { return QSCALE_CLASS_ID; }
  const MCHAR* InternalName() override { return _M("Q_Scale"); }
};

QScaleAccessor qscale_accessor;

ParamBlockDesc2 qscale_param_blk(
    0, _M("params"), 0, GetQScaleDesc(), P_AUTO_CONSTRUCT | P_AUTO_UI, 0, IDD_QSCALE, IDS_PARAMS, 0,
    nullptr,
    {ParamDef(qscale_min, _M("min"), TYPE_POINT3, P_RESET_DEFAULT).Accessor(&qscale_accessor),
     ParamDef(qscale_max, _M("max"), TYPE_POINT3, P_RESET_DEFAULT).Accessor(&qscale_accessor),
     ParamDef(qscale_center, _M("center"), TYPE_POINT3, P_RESET_DEFAULT).Accessor(&qscale_accessor),
     ParamDef(qscale_scaleMode, _M("scaleMode"), TYPE_BOOL, P_RESET_DEFAULT)
         .Default(false)
         .CheckBox(IDC_QSCALE_SCALEMODE),
     ParamDef(qscale_preserveUv, _M("preserveUv"), TYPE_BOOL, P_RESET_DEFAULT)
         .Default(true)
         .CheckBox(IDC_QSCALE_PRESERVEUV)});

qmk::DialogTemplateRegistrar qscale_dialog(
    {IDD_QSCALE,
     108,
     50,
     {{IDC_QSCALE_RESET, CTRL_BUTTON, _M("Reset")},
      {IDC_QSCALE_SCALEMODE, CTRL_CHECKBOX, _M("Scale Mode")},
      {IDC_QSCALE_PRESERVEUV, CTRL_CHECKBOX, _M("Preserve UV")}}});

// Yields null for any owner that is not a QScale, and both accessor methods then return without
// touching v.
QScale* Owner(ReferenceMaker* owner) { return dynamic_cast<QScale*>(owner); }

}  // namespace

ClassDesc2* GetQScaleDesc() {
  static QScaleClassDesc desc;
  return &desc;
}

// The three bits of k pick one side per axis: k = 5 (binary 101) gives (hi.x, lo.y, hi.z), k = 0
// gives lo and k = 7 gives hi, which is why points 0 and 7 serve as min and max.
Point3 CornerPoint(int k, const Point3& lo, const Point3& hi) {
  return {(k & 4) ? hi.x : lo.x, (k & 2) ? hi.y : lo.y, (k & 1) ? hi.z : lo.z};
}

QScale::QScale() {
  // A new modifier's controllers start at the unit box; that is no change to undo.
  theHold.Suspend();
  MakeBlock();
  ReplaceReference(QSCALE_CENTER_REF, NewDefaultMatrix3Controller());
  ReplaceReference(QSCALE_MASTER_REF, NewDefaultMasterPointController());
  // The master is created before the points, so SetReference attaches each new point to it as
  // sub-controller k. SetCorners runs last because SetPoint does nothing for a point that has no
  // controller yet.
  for (int k = 0; k < kQScalePoints; ++k)
    ReplaceReference(QSCALE_POINT_REF + k, NewDefaultPoint3Controller());
  TimeValue t = GetCOREInterface()->GetTime();
  SetCenter(t, Point3(0.5f, 0.5f, 0.5f));
  SetCorners(t, Point3(0, 0, 0), Point3(1, 1, 1));
  theHold.Resume();
}

// EndEditParams deletes the modes and nulls these pointers, so a modifier that was edited reaches
// this point with nulls and nothing is deleted twice.
QScale::~QScale() {
  delete moveMode;
  delete rotMode;
  delete uscaleMode;
  delete nuscaleMode;
  delete squashMode;
  delete selectMode;
}

ClassDesc2* QScale::Desc() { return GetQScaleDesc(); }

ParamMap2UserDlgProc* QScale::MakePanelProc() { return new QScaleDlgProc(this); }

// Only the block, the centre and the master are sub-anims; the points are reached through the
// master's sub-controllers.
Animatable* QScale::SubAnim(int i) {
  switch (i) {
    case 0:
      return pblock;
    case 1:
      return centerCtrl;
    case 2:
      return masterCtrl;
    default:
      return nullptr;
  }
}

MSTR QScale::SubAnimName(int i) {
  if (i == 0) return QModifier::SubAnimName(i);
  if (i == 1) return _M("CenterTM");
  if (i == 2) return _M("Points Master");
  // Point references are named from one: reference 3 gives "p 1" and reference 10 gives "p 8".
  if (i >= QSCALE_POINT_REF && i < kQScaleRefs)
    return _M("p ") + std::to_wstring(i - QSCALE_POINT_REF + 1);
  return MSTR();
}

RefTargetHandle QScale::GetReference(int i) {
  if (i == QSCALE_PBLOCK_REF) return pblock;
  if (i == QSCALE_CENTER_REF) return centerCtrl;
  if (i == QSCALE_MASTER_REF) return masterCtrl;
  if (i >= QSCALE_POINT_REF && i < kQScaleRefs) return points[i - QSCALE_POINT_REF];
  return nullptr;
}

// A target of the wrong type is cast to null and stored as such.
void QScale::SetReference(int i, RefTargetHandle r) {
  if (i == QSCALE_PBLOCK_REF) {
    pblock = dynamic_cast<IParamBlock2*>(r);
  } else if (i == QSCALE_CENTER_REF) {
    centerCtrl = dynamic_cast<Control*>(r);
  } else if (i == QSCALE_MASTER_REF) {
    masterCtrl = dynamic_cast<Control*>(r);
    if (!masterCtrl) return;
    // A new master gathers the points this modifier already has.
    masterCtrl->SetNumSubControllers(kQScalePoints, TRUE);
    for (int k = 0; k < kQScalePoints; ++k)
      if (points[k] && masterCtrl->GetSubController(k) != points[k])
        masterCtrl->SetSubController(k, points[k]);
  } else if (i >= QSCALE_POINT_REF && i < kQScaleRefs) {
    int k = i - QSCALE_POINT_REF;
    points[k] = dynamic_cast<Control*>(r);
    if (points[k] && masterCtrl && masterCtrl->GetSubController(k) != points[k])
      masterCtrl->SetSubController(k, points[k]);
  }
}

RefResult QScale::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&,
                                   RefMessage message, BOOL) {
  // Only deletion matters here: the matching pointer is nulled so later getters take their
  // no-controller paths; every other message passes with no action.
  if (message != REFMSG_TARGET_DELETED) return REF_SUCCEED;
  if (hTarget == pblock) pblock = nullptr;
  if (hTarget == centerCtrl) centerCtrl = nullptr;
  if (hTarget == masterCtrl) masterCtrl = nullptr;
  for (Control*& p : points)
    if (hTarget == p) p = nullptr;
  return REF_SUCCEED;
}

RefTargetHandle QScale::Clone(RemapDir& remap) {
  auto* c = new QScale;
  // The points first, so that the master's clone finds them already in place.
  for (int i = kQScaleRefs - 1; i >= 0; --i)
    if (RefTargetHandle r = GetReference(i)) c->ReplaceReference(i, remap.CloneRef(r));
  BaseClone(this, c, remap);
  return c;
}

void QScale::SelectSubAnim(int subNum) {
  int k = subNum - QSCALE_POINT_REF;
  if (k < 0 || k >= kQScalePoints) return;
  // GetKeyState is negative while the key is held down.
  const bool ctrl = GetKeyState(VK_CONTROL) < 0, alt = GetKeyState(VK_MENU) < 0;
  if (!ctrl && !alt) sel.ClearAll();
  sel.Set(k, !alt);
  NotifyDependents(FOREVER, PART_SELECT, REFMSG_CHANGE);
}

Point3 QScale::GetPoint(int k, TimeValue t, Interval& valid) {
  Point3 p;
  // The controller narrows valid to the span over which its value holds.
  if (k >= 0 && k < kQScalePoints && points[k]) points[k]->GetValue(t, &p, valid);
  return p;
}

Point3 QScale::GetPoint(int k, TimeValue t) {
  Interval iv = FOREVER;
  return GetPoint(k, t, iv);
}

void QScale::SetPoint(int k, TimeValue t, const Point3& p) {
  if (k < 0 || k >= kQScalePoints || !points[k]) return;
  // Copied because SetValue takes a non-const pointer.
  Point3 v = p;
  points[k]->SetValue(t, &v, 1, CTRL_ABSOLUTE);
}

Point3 QScale::GetCenter(TimeValue t, Interval& valid) {
  // Without a controller the box's middle is returned, and only the translation of the centre's
  // matrix is used.
  if (!centerCtrl) return Point3(0.5f, 0.5f, 0.5f);
  Matrix3 m;
  centerCtrl->GetValue(t, &m, valid);
  return m.GetTrans();
}

void QScale::SetCenter(TimeValue t, const Point3& c) {
  if (!centerCtrl) return;
  Matrix3 m = TransMatrix(c);
  centerCtrl->SetValue(t, &m, 1, CTRL_ABSOLUTE);
}

void QScale::SetCorners(TimeValue t, const Point3& lo, const Point3& hi) {
  for (int k = 0; k < kQScalePoints; ++k) SetPoint(k, t, CornerPoint(k, lo, hi));
}

int QScale::Level() const { return ip ? ip->GetSubObjectLevel() : 0; }

Interval QScale::LocalValidity(TimeValue t) {
  // While the modifier is being edited, the result is never cached, so every drag re-evaluates.
  if (TestAFlag(A_MOD_BEING_EDITED)) return NEVER;
  Interval valid = FOREVER;
  GetCenter(t, valid);
  for (int k = 0; k < kQScalePoints; ++k) GetPoint(k, t, valid);
  return valid;
}

void QScale::ModifyObject(TimeValue t, ModContext& mc, ObjectState* os, INode* node) {
  if (mc.box && !mc.box->IsEmpty())
    box = *mc.box;
  else
    box = Box3(Point3(0, 0, 0), Point3(1, 1, 1));
  // Keeps the box drawable and invertible: a flat box with pmin.z = pmax.z = 2 gets pmax.z =
  // 2.001. ScaleMesh reads mc.box itself and not this copy.
  for (int a = 0; a < 3; ++a)
    if (box.pmax[a] - box.pmin[a] < kMinExtent) box.pmax[a] = box.pmin[a] + kMinExtent;
  QModifier::ModifyObject(t, mc, os, node);
}

void QScale::ReadParams(TimeValue t, Interval& valid) {
  if (!pblock) return;
  pblock->GetValue(qscale_min, t, min, valid);
  pblock->GetValue(qscale_max, t, max, valid);
  pblock->GetValue(qscale_center, t, center, valid);
  int b = 0;
  pblock->GetValue(qscale_scaleMode, t, b, valid);
  scaleMode = b;
  pblock->GetValue(qscale_preserveUv, t, b, valid);
  preserveUv = b;
}

void QScale::ModifyPoly(MNMesh& mm, TimeValue, ModContext& mc, INode*) { ScaleMesh(mm, *this, mc); }

void QScale::BeginEditParams(IObjParam* ipIn, ULONG flags, Animatable* prev) {
  ip = ipIn;
  QModifier::BeginEditParams(ipIn, flags, prev);
  moveMode = new MoveModBoxCMode(this, ipIn);
  rotMode = new RotateModBoxCMode(this, ipIn);
  uscaleMode = new UScaleModBoxCMode(this, ipIn);
  nuscaleMode = new NUScaleModBoxCMode(this, ipIn);
  squashMode = new SquashModBoxCMode(this, ipIn);
  selectMode = new SelectModBoxCMode(this, ipIn);
}

void QScale::EndEditParams(IObjParam* ipIn, ULONG flags, Animatable* next) {
  for (CommandMode* m : std::initializer_list<CommandMode*>{moveMode, rotMode, uscaleMode,
                                                            nuscaleMode, squashMode, selectMode}) {
    if (m) ipIn->DeleteMode(m);
    delete m;
  }
  moveMode = nullptr;
  rotMode = nullptr;
  uscaleMode = nullptr;
  nuscaleMode = nullptr;
  squashMode = nullptr;
  selectMode = nullptr;
  QModifier::EndEditParams(ipIn, flags, next);
  ip = nullptr;
}

void QScale::Move(TimeValue t, Matrix3& partm, Matrix3& tmAxis, Point3& val, BOOL) {
  const int level = Level();
  if (level != QSCALE_LEVEL_POINTS && level != QSCALE_LEVEL_CENTER) return;
  // Relative coordinates to the box's space and back, with the move made in the axis frame.
  Point3 size = box.pmax - box.pmin;
  for (int a = 0; a < 3; ++a) size[a] = std::max(size[a], kMinExtent);
  Matrix3 f = ScaleMatrix(size) * TransMatrix(box.pmin);
  Matrix3 toAxis = partm * Inverse(tmAxis);
  Matrix3 rel = f * toAxis * TransMatrix(val) * Inverse(toAxis) * Inverse(f);

  if (level == QSCALE_LEVEL_CENTER) {
    Interval iv = FOREVER;
    Point3 c = GetCenter(t, iv);
    SetXFormPacket move(rel.PointTransform(c) - c);
    if (centerCtrl) centerCtrl->SetValue(t, &move, 1, CTRL_RELATIVE);
    return;
  }
  // Only the first Move of a hold records a restore; EndHold clears A_HELD so the next drag
  // records again.
  if (theHold.Holding() && !TestAFlag(A_HELD)) {
    theHold.Put(new QScaleMoveRestore(this));
    SetAFlag(A_HELD);
  }
  // lo and hi start from the current corners 0 and 7, and each selected point overwrites the sides
  // its bits name; when two selected points disagree on a side, the later one wins. The unselected
  // points are then snapped back onto the corners of the new box.
  Point3 lo = GetPoint(0, t), hi = GetPoint(kQScalePoints - 1, t);
  for (int k = 0; k < kQScalePoints; ++k) {
    if (!sel[k]) continue;
    Point3 p = rel.PointTransform(GetPoint(k, t));
    SetPoint(k, t, p);
    // Its corner bits say which side of the box each coordinate belongs to.
    for (int a = 0; a < 3; ++a) {
      // 4 >> a gives bit 4 for x, 2 for y and 1 for z, the same bit order as CornerPoint.
      if (k & (4 >> a))
        hi[a] = p[a];
      else
        lo[a] = p[a];
    }
  }
  for (int k = 0; k < kQScalePoints; ++k)
    if (!sel[k]) SetPoint(k, t, CornerPoint(k, lo, hi));
  NotifyDependents(FOREVER, PART_GEOM, REFMSG_CHANGE);
}

void ScaleMesh(MNMesh& mm, const QScale& s, const ModContext& mc) {
  // Without a mod context box, the mesh's own bounds in tm space are used; an empty box leaves the
  // mesh untouched.
  const Matrix3 tm = mc.tm ? *mc.tm : Matrix3();
  const bool moved = !tm.IsIdentity();
  const Matrix3 itm = moved ? Inverse(tm) : Matrix3();
  const Box3 b = mc.box ? *mc.box : mm.getBoundingBox(&tm);
  if (b.IsEmpty()) return;
  const Point3 a = b.pmin, d = b.pmax - b.pmin;
  // Offsets of the two sides of the box, and the dividing centre, in the box's space. Written
  // as offsets (d * min is the move of the minimum side, d * (max - 1) that of the maximum
  // side) so that the default values move nothing at all.
  const Point3 lowMove = d * s.min, highMove = d * (s.max - Point3(1, 1, 1));
  const Point3 pc = a + d * s.center;
  // Scale mode maps the box linearly: with d = 10, min 0 and max 2, stretch is 1, so a vertex 4
  // past a gets offset 4 and lands at 8, and one at 10 lands at 20, matching highMove = 10.
  const Point3 stretch = s.max - s.min - Point3(1, 1, 1);

  MNMapPreserveData preserve;
  if (s.preserveUv) {
    MapBitArray channels(true, false);
    for (int ch = 0; ch <= kLastPreservedChannel; ++ch) channels.Set(ch, true);
    // Initialized before any vertex moves, so it holds the original layout that Apply later
    // compares against.
    preserve.Initialize(mm, channels);
  }
  std::vector<Point3> offsets(s.preserveUv ? size_t(mm.VNum()) : 0);
  for (int v = 0; v < mm.VNum(); ++v) {
    Point3& p = mm.P(v);
    Point3 q = moved ? tm.PointTransform(p) : p;
    Point3 off;
    if (s.scaleMode) {
      off = lowMove + (q - a) * stretch;
    } else {
      // Each coordinate follows one side: with center 0.5 and d = 10, a vertex 3 past a takes
      // lowMove and one 7 past takes highMove; one exactly at pc goes with the high side.
      for (int k = 0; k < 3; ++k) off[k] = q[k] < pc[k] ? lowMove[k] : highMove[k];
    }
    // The offset is added in box space and brought back by the inverse transform, so the recorded
    // offset is the object-space slide np - p.
    Point3 np = moved ? itm.PointTransform(q + off) : p + off;
    if (s.preserveUv) offsets[size_t(v)] = np - p;
    p = np;
  }
  if (s.preserveUv) preserve.Apply(mm, offsets.data(), int(offsets.size()));
}

void QScaleAccessor::Get(PB2Value& v, ReferenceMaker* owner, ParamID id, int, TimeValue t,
                         Interval& valid) {
  QScale* s = Owner(owner);
  if (!s) return;
  if (id == qscale_min)
    v.p = s->GetPoint(0, t, valid);
  else if (id == qscale_max)
    v.p = s->GetPoint(kQScalePoints - 1, t, valid);
  else if (id == qscale_center)
    v.p = s->GetCenter(t, valid);
}

// Setting min or max lays all eight corners out again from points 0 and 7, so the points stay a
// box: max (2,1,1) puts x = 2 on corners 4 to 7.
void QScaleAccessor::Set(PB2Value& v, ReferenceMaker* owner, ParamID id, int, TimeValue t) {
  QScale* s = Owner(owner);
  if (!s) return;
  if (id == qscale_center) {
    s->SetCenter(t, v.p);
  } else if (id == qscale_min || id == qscale_max) {
    s->SetPoint(id == qscale_min ? 0 : kQScalePoints - 1, t, v.p);
    s->SetCorners(t, s->GetPoint(0, t), s->GetPoint(kQScalePoints - 1, t));
  }
}

INT_PTR QScaleDlgProc::DlgProc(TimeValue t, IParamMap2*, HWND, UINT msg, WPARAM wParam, LPARAM) {
  // Reacts only to a click on Reset; every other message is left to the default handling.
  if (msg != WM_COMMAND || LOWORD(wParam) != IDC_QSCALE_RESET || HIWORD(wParam) != BN_CLICKED)
    return FALSE;
  if (!mod || !mod->pblock) return FALSE;
  // The three SetValue calls pass through the accessor to the controllers, and the hold groups
  // them into one undo step.
  theHold.Begin();
  mod->pblock->SetValue(qscale_min, t, Point3(0, 0, 0));
  mod->pblock->SetValue(qscale_max, t, Point3(1, 1, 1));
  mod->pblock->SetValue(qscale_center, t, Point3(0.5f, 0.5f, 0.5f));
  theHold.Accept(_M("Reset Scale"));
  return FALSE;
}

QScaleMoveRestore::QScaleMoveRestore(QScale* m) : mod_(m) {
  // HoldRef keeps the modifier alive for as long as this restore exists in the undo stack. Both
  // arrays start as the points at the current time.
  mod_->HoldRef();
  TimeValue t = GetCOREInterface()->GetTime();
  for (int k = 0; k < kQScalePoints; ++k) undo_[k] = redo_[k] = mod_->GetPoint(k, t);
}

QScaleMoveRestore::~QScaleMoveRestore() { mod_->ReleaseHold(); }

void QScaleMoveRestore::Apply(const Point3* pts) {
  TimeValue t = GetCOREInterface()->GetTime();
  for (int k = 0; k < kQScalePoints; ++k) mod_->SetPoint(k, t, pts[k]);
  mod_->NotifyDependents(FOREVER, PART_GEOM, REFMSG_CHANGE);
}

void QScaleMoveRestore::Restore(int isUndo) {
  // On undo the points as they are now become the redo state before the drag's starting points are
  // put back.
  if (isUndo) {
    TimeValue t = GetCOREInterface()->GetTime();
    for (int k = 0; k < kQScalePoints; ++k) redo_[k] = mod_->GetPoint(k, t);
  }
  Apply(undo_);
}

void QScaleMoveRestore::Redo() { Apply(redo_); }

void QScaleMoveRestore::EndHold() { mod_->ClearAFlag(A_HELD); }
