// Q_Array. The copies along an axis are appended one after another from a moving copy of the
// element, its position accumulating step by step; then the plane of a fractional count cuts
// away what lies beyond it, and at the end the result's edges are rebuilt and its selection
// cleared. Two shortcuts keep a ten-million-face array near copying speed, both giving
// exactly what the plain steps give:
// - The cut reaches only the copies whose extent passes its plane (normally the last one);
//   those are built apart, cut and appended. A cut leaves everything it does not reach as it
//   was and appends what it creates, so this equals cutting the whole array.
// - Rebuilding the edges numbers those of each disjoint piece in the order of its faces, so
//   the rebuilt array is the rebuilt row repeated with offset indices: the row is rebuilt
//   once, and the copies along y are made from it.
#include "dlx/sources/q_array.h"

#include <cmath>
#include <limits>

#include "frame/class_ids.h"
#include "frame/class_table.h"
#include "frame/gizmo_frame.h"
#include "frame/mesh_sets.h"
#include "frame/panel_helpers.h"
#include "frame/resource_ids.h"

namespace {

constexpr int IDC_NUMX_LABEL = 1043, IDC_NUMY_LABEL = 1044;
constexpr int IDC_OFSX_LABEL = 1013, IDC_OFSY_LABEL = 1014;
constexpr int IDC_GAPX_LABEL = 1015, IDC_GAPY_LABEL = 1016;
constexpr int IDC_NUMX_EDIT = 1001, IDC_NUMX_SPIN = 1002;
constexpr int IDC_NUMY_EDIT = 1003, IDC_NUMY_SPIN = 1004;
constexpr int IDC_OFSX_EDIT = 1005, IDC_OFSX_SPIN = 1006;
constexpr int IDC_OFSY_EDIT = 1007, IDC_OFSY_SPIN = 1008;
constexpr int IDC_GAPX_EDIT = 1009, IDC_GAPX_SPIN = 1010;
constexpr int IDC_GAPY_EDIT = 1011, IDC_GAPY_SPIN = 1012;
// The block's range of counts; also caps direct callers, who are not clamped.
constexpr int kMaxCopies = 1000;
constexpr float kMaxOffset = 100000.0f;

class QArrayClassDesc : public qmk::QClassDesc {
 public:
  void* Create(BOOL) override { return static_cast<Animatable*>(new QArray); }
  const MCHAR* ClassName() override { return GetResString(IDS_QARRAY); }
  SClass_ID SuperClassID() override { return OSM_CLASS_ID; }
  Class_ID ClassID() override { return QARRAY_CLASS_ID; }
  const MCHAR* InternalName() override { return _M("Q_Array"); }
};

QArrayAccessor qarray_accessor;

ParamDef Count(ParamID id, const MCHAR* name, float def, int edit, int spin) {
  return ParamDef(id, name, TYPE_FLOAT, P_ANIMATABLE | P_RESET_DEFAULT)
      .Default(def)
      .Range(0.0f, float(kMaxCopies))
      .Spinner(EDITTYPE_FLOAT, edit, spin, 0.1f);
}

ParamDef Length(ParamID id, const MCHAR* name, float def, int edit, int spin) {
  return ParamDef(id, name, TYPE_FLOAT, P_ANIMATABLE | P_RESET_DEFAULT)
      .Default(def)
      .Range(-kMaxOffset, kMaxOffset)
      .Spinner(EDITTYPE_UNIVERSE, edit, spin, 1.0f);
}

ParamBlockDesc2 qarray_param_blk(
    0, _M("params"), 0, GetQArrayDesc(), P_AUTO_CONSTRUCT | P_AUTO_UI, 0, IDD_QARRAY, IDS_PARAMS, 0,
    nullptr,
    {Count(qarray_numx, _M("numx"), 5.0f, IDC_NUMX_EDIT, IDC_NUMX_SPIN),
     Count(qarray_numy, _M("numy"), 1.0f, IDC_NUMY_EDIT, IDC_NUMY_SPIN),
     Length(qarray_ofsx, _M("ofsx"), 10.0f, IDC_OFSX_EDIT, IDC_OFSX_SPIN),
     Length(qarray_ofsy, _M("ofsy"), 10.0f, IDC_OFSY_EDIT, IDC_OFSY_SPIN),
     Length(qarray_gapx, _M("gapx"), 0.0f, IDC_GAPX_EDIT, IDC_GAPX_SPIN),
     Length(qarray_gapy, _M("gapy"), 0.0f, IDC_GAPY_EDIT, IDC_GAPY_SPIN),
     ParamDef(qarray_useGap, _M("useGap"), TYPE_BOOL, P_RESET_DEFAULT)
         .Default(true)
         .CheckBox(IDC_QARRAY_USEGAP)
         .Accessor(&qarray_accessor),
     ParamDef(qarray_human, _M("human"), TYPE_BOOL, P_RESET_DEFAULT).Default(true)});

DlgItem Row(int id, CtrlKind kind, const MCHAR* text = _M("")) { return {id, kind, text}; }

// 108 x 102 dialog units: six label, edit and spinner rows 13 units apart from y 7, and the
// check box at y 85.
qmk::DialogTemplateRegistrar qarray_dialog(
    {IDD_QARRAY,
     108,
     102,
     {Row(IDC_NUMX_LABEL, CTRL_STATIC, _M("Num X")), Row(IDC_NUMX_EDIT, CTRL_EDIT),
      Row(IDC_NUMX_SPIN, CTRL_SPINNER), Row(IDC_NUMY_LABEL, CTRL_STATIC, _M("Num Y")),
      Row(IDC_NUMY_EDIT, CTRL_EDIT), Row(IDC_NUMY_SPIN, CTRL_SPINNER),
      Row(IDC_OFSX_LABEL, CTRL_STATIC, _M("Offset X")), Row(IDC_OFSX_EDIT, CTRL_EDIT),
      Row(IDC_OFSX_SPIN, CTRL_SPINNER), Row(IDC_OFSY_LABEL, CTRL_STATIC, _M("Offset Y")),
      Row(IDC_OFSY_EDIT, CTRL_EDIT), Row(IDC_OFSY_SPIN, CTRL_SPINNER),
      Row(IDC_GAPX_LABEL, CTRL_STATIC, _M("Space X")), Row(IDC_GAPX_EDIT, CTRL_EDIT),
      Row(IDC_GAPX_SPIN, CTRL_SPINNER), Row(IDC_GAPY_LABEL, CTRL_STATIC, _M("Space Y")),
      Row(IDC_GAPY_EDIT, CTRL_EDIT), Row(IDC_GAPY_SPIN, CTRL_SPINNER),
      Row(IDC_QARRAY_USEGAP, CTRL_CHECKBOX, _M("Use Space Mode"))}});

// One axis of the array: the step between copies, the count, and the plane of the fractional
// cut (n.p = offset; the negative side, beyond the last copy, goes).
struct Axis {
  Point3 step;
  float count = 1.0f;
  bool cut = false;
  Point3 n;
  float offset = 0.0f;
};

Axis MakeAxis(const Matrix3& itm, const Point3& unit, float count, float ofs, float gap, float size,
              float start, bool human) {
  Axis ax;
  ax.step = itm.VectorTransform(unit).Normalize() * ofs;
  ax.count = count;
  ax.cut = std::floor(count) < count;
  const float whole = std::floor(count), c = std::ceil(count);
  const float far = start + ofs * c - gap;  // the far side of the last, partial copy
  float cut;
  if (ofs < 0.0f) {
    ax.n = itm.VectorTransform(unit).Normalize();
    cut = human ? -(far - size * (count - whole)) : -(start + ofs * count + size);
  } else {
    ax.n = itm.VectorTransform(-unit).Normalize();
    cut = human ? far - size * (c - count) : start + ofs * count;
  }
  ax.offset = -cut;
  return ax;
}

// The input and the copies 1, 2, ... made while the copy's number is below the count.
int Elements(float count) {
  int n = 1;
  while (n <= kMaxCopies && float(n) < count) ++n;
  return n;
}

void Translate(MNMesh& m, const Point3& step) {
  for (int v = 0; v < m.VNum(); ++v) m.P(v) += step;
}

void CopyPositions(const MNMesh& from, MNMesh& to) {
  for (int v = 0; v < to.VNum() && v < from.VNum(); ++v) to.P(v) = from.P(v);
}

// What the end of ArrayMesh does to the whole result, done to one piece.
void Finish(MNMesh& m) {
  m.InvalidateTopoCache(true);
  m.FillInMesh();
  qmk::ClearSelectionFlags(m);
}

// The first of the n elements (element e lying e steps on from mm) that the cut plane
// reaches; n when it reaches none. Elements are judged from mm's extent along the plane
// normal with a margin for the rounding of the accumulated steps, so one counted as reached
// is merely cut for real.
int FirstReached(const MNMesh& mm, const Axis& ax, int n) {
  double nx = ax.n.x, ny = ax.n.y, nz = ax.n.z;
  double dmin = std::numeric_limits<double>::infinity(), scale = std::fabs(double(ax.offset));
  for (int v = 0; v < mm.VNum(); ++v) {
    if (mm.V(v)->GetFlag(MN_DEAD)) continue;
    const Point3& p = mm.P(v);
    double np = nx * p.x + ny * p.y + nz * p.z;
    dmin = std::min(dmin, np - ax.offset);
    scale = std::max(scale, std::fabs(np));
  }
  if (dmin == std::numeric_limits<double>::infinity()) return n;
  double ns = nx * ax.step.x + ny * ax.step.y + nz * ax.step.z;
  if (ns > 0) return 0;  // copies running towards the kept side: cut them all for real
  double margin = 1e-4 * (1.0 + scale + n * -ns);
  for (int e = 0; e < n; ++e)
    if (dmin + e * ns <= margin) return e;
  return n;
}

// Room for `copies` more copies of k, so that the appends never move what is already there.
void Reserve(MNMesh& mm, const MNMesh& k, int copies) {
  if (copies <= 0) return;
  mm.VAlloc(mm.VNum() + copies * k.VNum());
  mm.EAlloc(mm.ENum() + copies * k.ENum());
  mm.FAlloc(mm.FNum() + copies * k.FNum());
  for (int ch = -NUM_HIDDENMAPS; ch < mm.MNum() && ch < k.MNum(); ++ch) {
    if (!mm.MapLive(ch) || !k.MapLive(ch)) continue;
    MNMap& m = *mm.M(ch);
    m.v.reserve(m.v.size() + size_t(copies) * k.M(ch)->v.size());
    m.f.reserve(m.f.size() + size_t(copies) * k.M(ch)->f.size());
  }
}

// Repeats the element held in mm along one axis and makes the fractional cut. With finish,
// the pieces are given their final topology and selection as they are appended.
void RepeatAlong(MNMesh& mm, const Axis& ax, bool finish) {
  const int n = Elements(ax.count);
  const int j = ax.cut ? FirstReached(mm, ax, n) : n;
  if (n == 1 && j == 1) {
    if (finish) Finish(mm);
    return;
  }
  // The cut sees the element as it comes in, before any finishing.
  MNMesh moving;
  if (j < n) moving = mm;
  MNMesh whole;  // moving copy for the whole copies, as the result shows them
  if (j == 0) {
    mm.Clear();
  } else {
    if (finish) Finish(mm);
    if (j >= 2) whole = mm;
    Reserve(mm, mm, (j - 1) + 2 * (n - j));
  }
  for (int e = 1; e < j; ++e) {
    Translate(whole, ax.step);
    mm += whole;
  }
  if (j == n) return;

  // Elements j to n - 1, cut apart from the rest.
  if (j >= 2) CopyPositions(whole, moving);
  whole.ClearAndFree();
  if (j >= 1) Translate(moving, ax.step);
  MNMesh cut = moving;
  Reserve(cut, moving, n - j - 1);
  for (int e = j + 1; e < n; ++e) {
    Translate(moving, ax.step);
    cut += moving;
  }
  moving.ClearAndFree();
  cut.Slice(ax.n, ax.offset, 0.0f, true, true, false, MN_SEL);
  if (finish) Finish(cut);
  if (j == 0)
    mm = std::move(cut);
  else
    mm += cut;
}

}  // namespace

ClassDesc2* GetQArrayDesc() {
  static QArrayClassDesc desc;
  return &desc;
}

QArray::QArray() { MakeBlock(); }

ClassDesc2* QArray::Desc() { return GetQArrayDesc(); }

ParamMap2UserDlgProc* QArray::MakePanelProc() { return new QArrayDlgProc(this); }

void QArray::ReadParams(TimeValue t, Interval& valid) {
  if (!pblock) return;
  pblock->GetValue(qarray_numx, t, numx, valid);
  pblock->GetValue(qarray_numy, t, numy, valid);
  pblock->GetValue(qarray_gapx, t, gapx, valid);
  pblock->GetValue(qarray_gapy, t, gapy, valid);
  pblock->GetValue(qarray_ofsx, t, ofsx, valid);
  pblock->GetValue(qarray_ofsy, t, ofsy, valid);
  int b = 0;
  pblock->GetValue(qarray_useGap, t, b, valid);
  useGap = b;
  pblock->GetValue(qarray_human, t, b, valid);
  human = b;
}

void QArray::ModifyPoly(MNMesh& mm, TimeValue, ModContext& mc, INode*) { ArrayMesh(mm, *this, mc); }

void UpdateArrayPanel(HWND panel, bool useGap) {
  qmk::EnableSpinnerGroup(panel, IDC_OFSX_LABEL, IDC_OFSX_EDIT, IDC_OFSX_SPIN, !useGap);
  qmk::EnableSpinnerGroup(panel, IDC_OFSY_LABEL, IDC_OFSY_EDIT, IDC_OFSY_SPIN, !useGap);
  qmk::EnableSpinnerGroup(panel, IDC_GAPX_LABEL, IDC_GAPX_EDIT, IDC_GAPX_SPIN, useGap);
  qmk::EnableSpinnerGroup(panel, IDC_GAPY_LABEL, IDC_GAPY_EDIT, IDC_GAPY_SPIN, useGap);
}

INT_PTR QArrayDlgProc::DlgProc(TimeValue, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam,
                               LPARAM) {
  if (msg == WM_INITDIALOG || (msg == WM_COMMAND && LOWORD(wParam) == IDC_QARRAY_USEGAP)) {
    IParamBlock2* pb = mod && mod->pblock ? mod->pblock : (map ? map->GetParamBlock() : nullptr);
    if (pb && hWnd) UpdateArrayPanel(hWnd, pb->GetInt(qarray_useGap, 0) != 0);
  }
  return FALSE;
}

void QArrayAccessor::Set(PB2Value&, ReferenceMaker* owner, ParamID id, int, TimeValue t) {
  if (id != qarray_useGap || !owner) return;
  IParamBlock2* pb = owner->GetParamBlock(0);
  if (!pb || !pb->GetMap()) return;
  UpdateArrayPanel(pb->GetMap()->GetHWnd(), pb->GetInt(qarray_useGap, t) != 0);
}

void ArrayMesh(MNMesh& mm, QArray& a, const ModContext& mc) {
  if (!(a.numx > 0.0f) || !(a.numy > 0.0f)) {
    mm.Clear();
    return;
  }
  const qmk::GizmoFrame g = qmk::GetGizmoFrame(mm, mc);
  const Matrix3& itm = g.itm;
  const Point3 lo = g.a, hi = g.b;
  const float sx = hi.x - lo.x, sy = hi.y - lo.y;
  if (a.useGap) {
    a.ofsx = sx + a.gapx;
    a.ofsy = sy + a.gapy;
  } else {
    a.gapx = a.ofsx - sx;
    a.gapy = a.ofsy - sy;
  }
  if (!mm.FilledIn()) mm.FillInMesh();
  RepeatAlong(mm, MakeAxis(itm, Point3::XAxis, a.numx, a.ofsx, a.gapx, sx, lo.x, a.human), false);
  RepeatAlong(mm, MakeAxis(itm, Point3::YAxis, a.numy, a.ofsy, a.gapy, sy, lo.y, a.human), true);
}
