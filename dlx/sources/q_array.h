// Q_Array: repeats a polygon mesh in a grid along the gizmo's x and y axes within the same
// object. Counts are real numbers: a fractional part cuts the last copy down to that fraction.
#pragma once
#include "frame/qmodifier.h"

enum QArrayParam {
  qarray_numx,
  qarray_numy,
  qarray_ofsx,
  qarray_ofsy,
  qarray_gapx,
  qarray_gapy,
  qarray_useGap,
  qarray_human
};

// Panel controls the enable rule touches.
constexpr int IDC_QARRAY_USEGAP = 1017;

class QArray : public qmk::QModifierT<QArray> {
 public:
  QArray();
  float numx = 5.0f;
  float numy = 1.0f;
  float gapx = 0.0f;
  float gapy = 0.0f;
  float ofsx = 10.0f;
  float ofsy = 10.0f;
  BOOL useGap = TRUE;
  // On: a fractional count measures the cut over the element's own size inside the last copy;
  // off: over whole steps from the first element's start.
  BOOL human = TRUE;

  ClassDesc2* Desc() override;
  ParamMap2UserDlgProc* MakePanelProc() override;
  void ReadParams(TimeValue t, Interval& valid) override;
  void ModifyPoly(MNMesh& mm, TimeValue t, ModContext& mc, INode* node) override;
};

// Keeps exactly one of the offset pair and the space pair editable, following "Use Space Mode".
class QArrayDlgProc : public ParamMap2UserDlgProc {
 public:
  explicit QArrayDlgProc(QArray* m) : mod(m) {}
  INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam,
                  LPARAM lParam) override;
  void DeleteThis() override { delete this; }
  QArray* mod;
};

// Runs the same enable rule when a script sets useGap while the panel is open.
class QArrayAccessor : public PBAccessor {
 public:
  void Set(PB2Value& v, ReferenceMaker* owner, ParamID id, int tabIndex, TimeValue t) override;
};

// Enables the offset spinners when useGap is off and the space spinners when it is on.
void UpdateArrayPanel(HWND panel, bool useGap);

// The array on mm: whole copies along x, the fractional cut of the last one, then the same
// along y over the whole row; the result's topology is rebuilt and its selection cleared.
// The step or the gap that is not set is worked out into a's fields. Counts of 0 empty mm.
void ArrayMesh(MNMesh& mm, QArray& a, const ModContext& mc);
