// Q_Scale: resizes an object by moving the faces of its box rather than stretching it, for
// windows, doors and panels whose frames must keep their size. Eight control points sit on
// the corners of the box and a centre point inside it, all in relative box coordinates
// ((0,0,0) the box's minimum corner, (1,1,1) its maximum). By default each half of the object,
// split at the centre, moves rigidly with its side of the box; in scale mode the whole object
// is scaled to fit the box. The artist drags the points with the gizmo's move tool at the
// "Control Points" and "Center" sub-object levels.
#pragma once
#include "frame/qmodifier.h"
#include "host/core/bitarray.h"
#include "host/scene/control.h"
#include "host/scene/gfx.h"
#include "host/scene/hold.h"

class MoveModBoxCMode;
class RotateModBoxCMode;
class UScaleModBoxCMode;
class NUScaleModBoxCMode;
class SquashModBoxCMode;
class SelectModBoxCMode;

enum QScaleParam { qscale_min, qscale_max, qscale_center, qscale_scaleMode, qscale_preserveUv };

// References: the block, the centre's transform controller, the master point controller and
// the eight control points.
constexpr int QSCALE_PBLOCK_REF = 0;
constexpr int QSCALE_CENTER_REF = 1;
constexpr int QSCALE_MASTER_REF = 2;
constexpr int QSCALE_POINT_REF = 3;
constexpr int kQScalePoints = 8;
constexpr int kQScaleRefs = QSCALE_POINT_REF + kQScalePoints;

// Sub-object levels.
constexpr int QSCALE_LEVEL_POINTS = 1;
constexpr int QSCALE_LEVEL_CENTER = 2;

constexpr int IDC_QSCALE_RESET = 1045;
constexpr int IDC_QSCALE_SCALEMODE = 1046;
constexpr int IDC_QSCALE_PRESERVEUV = 1047;

// Corner k of the box [lo, hi]: x from hi when bit 2 of k is set, y by bit 1, z by bit 0.
Point3 CornerPoint(int k, const Point3& lo, const Point3& hi);

class QScale : public qmk::QModifier {
 public:
  QScale();
  ~QScale() override;

  Control* centerCtrl = nullptr;
  Control* masterCtrl = nullptr;
  Control* points[kQScalePoints] = {};
  BitArray sel{kQScalePoints};  // selected control points

  // Copied from the block at each evaluation.
  Point3 min{0, 0, 0};
  Point3 max{1, 1, 1};
  Point3 center{0.5f, 0.5f, 0.5f};
  BOOL scaleMode = FALSE;
  BOOL preserveUv = TRUE;
  // The mod context's box at the last evaluation, made drawable: never empty, no axis
  // narrower than kMinExtent.
  Box3 box{Point3(0, 0, 0), Point3(1, 1, 1)};
  static constexpr float kMinExtent = 0.001f;

  // While the panel is open: the host and the gizmo modes.
  IObjParam* ip = nullptr;
  MoveModBoxCMode* moveMode = nullptr;
  RotateModBoxCMode* rotMode = nullptr;
  UScaleModBoxCMode* uscaleMode = nullptr;
  NUScaleModBoxCMode* nuscaleMode = nullptr;
  SquashModBoxCMode* squashMode = nullptr;
  SelectModBoxCMode* selectMode = nullptr;

  ClassDesc2* Desc() override;
  ParamMap2UserDlgProc* MakePanelProc() override;
  void ModifyObject(TimeValue t, ModContext& mc, ObjectState* os, INode* node) override;
  void ReadParams(TimeValue t, Interval& valid) override;
  void ModifyPoly(MNMesh& mm, TimeValue t, ModContext& mc, INode* node) override;
  // Empty while the panel is open; else as long as every controller keeps its value.
  Interval LocalValidity(TimeValue t) override;

  int NumSubs() override { return 3; }
  Animatable* SubAnim(int i) override;
  MSTR SubAnimName(int i) override;
  int NumRefs() override { return kQScaleRefs; }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle r) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                             RefMessage message, BOOL propagate) override;
  RefTargetHandle Clone(RemapDir& remap) override;
  // Track-view selection of a control point (reference numbers 3 to 10): Ctrl adds, Alt removes,
  // neither selects it alone.
  void SelectSubAnim(int subNum) override;

  void BeginEditParams(IObjParam* ip, ULONG flags, Animatable* prev) override;
  void EndEditParams(IObjParam* ip, ULONG flags, Animatable* next) override;

  // Moves the selected control points, or at the centre level the centre, by the gizmo's
  // offset; the other points follow as corners of the new box.
  void Move(TimeValue t, Matrix3& partm, Matrix3& tmAxis, Point3& val,
            BOOL localOrigin = FALSE) override;

  // Sub-object levels, drawing, picking and selection: q_scale_gizmo.cpp.
  int NumSubObjTypes() override { return 2; }
  ISubObjType* GetSubObjType(int i) override;
  void ActivateSubobjSel(int level, XFormModes& modes) override;
  int HitTest(TimeValue t, INode* inode, int type, int crossing, int flags, IPoint2* p,
              ViewExp* vpt, ModContext* mc) override;
  int Display(TimeValue t, INode* inode, ViewExp* vpt, int flags, ModContext* mc) override;
  void GetWorldBoundBox(TimeValue t, INode* inode, ViewExp* vpt, Box3& box,
                        ModContext* mc) override;
  void GetSubObjectCenters(SubObjAxisCallback* cb, TimeValue t, INode* node,
                           ModContext* mc) override;
  void GetSubObjectTMs(SubObjAxisCallback* cb, TimeValue t, INode* node, ModContext* mc) override;
  void SelectSubComponent(HitRecord* hitRec, BOOL selected, BOOL all, BOOL invert = FALSE) override;
  void ClearSelection(int selLevel) override;
  void SelectAll(int selLevel) override;
  void InvertSelection(int selLevel) override;

  // Control values, in relative box coordinates. Sets are absolute and committed.
  Point3 GetPoint(int k, TimeValue t, Interval& valid);
  Point3 GetPoint(int k, TimeValue t);
  void SetPoint(int k, TimeValue t, const Point3& p);
  Point3 GetCenter(TimeValue t, Interval& valid);
  void SetCenter(TimeValue t, const Point3& c);
  // Puts every control point on its corner of [lo, hi].
  void SetCorners(TimeValue t, const Point3& lo, const Point3& hi);
  // The sub-object level while the panel is open, else 0.
  int Level() const;
  // Relative box coordinates to the box's own space (the gizmo's, before G).
  Point3 RelToBox(const Point3& r) const { return box.pmin + r * (box.pmax - box.pmin); }
  // The frame the gizmo is drawn in: the mod context's inverse, then the node's object
  // transform.
  Matrix3 GizmoTM(TimeValue t, INode* node, ModContext* mc) const;

 private:
  // The eight points and the cage in the graphics window (and, when picking, the hits).
  int DrawPoints(TimeValue t, INode* node, ViewExp* vpt, ModContext* mc, int flags, bool picking);
};

// Moves the box faces: the deformation of mm with the values copied into s, in the space of
// the mod context's box. With preserveUv the texture stays where it was on the surface.
void ScaleMesh(MNMesh& mm, const QScale& s, const ModContext& mc);

// min and max are control points 0 and 7, center the centre controller's translation.
class QScaleAccessor : public PBAccessor {
 public:
  void Get(PB2Value& v, ReferenceMaker* owner, ParamID id, int tabIndex, TimeValue t,
           Interval& valid) override;
  void Set(PB2Value& v, ReferenceMaker* owner, ParamID id, int tabIndex, TimeValue t) override;
};

// "Reset" puts the box back to the unit cube and the centre in its middle, as one undo step.
class QScaleDlgProc : public ParamMap2UserDlgProc {
 public:
  explicit QScaleDlgProc(QScale* m) : mod(m) {}
  INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam,
                  LPARAM lParam) override;
  void DeleteThis() override { delete this; }
  QScale* mod;
};

// Undo of a control-point drag: the points before it, and after it once undone.
class QScaleMoveRestore : public RestoreObj {
 public:
  explicit QScaleMoveRestore(QScale* m);
  ~QScaleMoveRestore() override;
  void Restore(int isUndo) override;
  void Redo() override;
  void EndHold() override;
  MSTR Description() override { return _M("Q_Scale Move"); }

 private:
  void Apply(const Point3* pts);
  QScale* mod_;
  Point3 undo_[kQScalePoints];
  Point3 redo_[kQScalePoints];
};
