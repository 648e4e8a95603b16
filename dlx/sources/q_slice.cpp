/*
 * Registers Q_Slice with the host: its class descriptor, a parameter block of three segment counts
 * and the dialog that edits them. ReadParams copies the counts into segx, segy and segz, and
 * ModifyPoly hands the mesh to SliceMesh. SliceMesh measures the gizmo box with GetGizmoFrame,
 * cuts it along each gizmo axis with CutAlong, then collapses near-zero edges and removes cut
 * vertices left between two edges.
 */
#include "dlx/sources/q_slice.h"

#include "frame/class_ids.h"
#include "frame/class_table.h"
#include "frame/gizmo_frame.h"
#include "frame/mesh_sets.h"
#include "frame/resource_ids.h"

namespace {

constexpr int IDC_SEGX_LABEL = 1083, IDC_SEGY_LABEL = 1084, IDC_SEGZ_LABEL = 1085;
constexpr int IDC_SEGX_EDIT = 1490, IDC_SEGY_EDIT = 1491, IDC_SEGZ_EDIT = 1492;
constexpr int IDC_SEGX_SPIN = 1496, IDC_SEGY_SPIN = 1497, IDC_SEGZ_SPIN = 1498;
// Edges shorter than this after cutting are collapsed.
constexpr float kShortEdge = 0.001f;

class QSliceClassDesc : public qmk::QClassDesc {
 public:
  // Returned as Animatable*, so the void* points at that base.
  void* Create(BOOL) override { return static_cast<Animatable*>(new QSlice); }
  const MCHAR* ClassName() override { return GetResString(IDS_QSLICE); }
  SClass_ID SuperClassID() override { return OSM_CLASS_ID; }
  Class_ID ClassID() override { return QSLICE_CLASS_ID; }
  const MCHAR* InternalName() override { return _M("Q_Slice"); }
};

// The ids follow QSliceParam; a count of 1, the lower bound, makes CutAlong insert no plane on
// that axis.
ParamBlockDesc2 qslice_param_blk(
    0, _M("params"), 0, GetQSliceDesc(), P_AUTO_CONSTRUCT | P_AUTO_UI, 0, IDD_QSLICE, IDS_PARAMS, 0, nullptr,
    {ParamDef(qslice_segx, _M("segx"), TYPE_INT, P_RESET_DEFAULT)
         .Default(5).Range(1, 1000).Spinner(EDITTYPE_INT, IDC_SEGX_EDIT, IDC_SEGX_SPIN, 1.0f),
     ParamDef(qslice_segy, _M("segy"), TYPE_INT, P_RESET_DEFAULT)
         .Default(1).Range(1, 1000).Spinner(EDITTYPE_INT, IDC_SEGY_EDIT, IDC_SEGY_SPIN, 1.0f),
     ParamDef(qslice_segz, _M("segz"), TYPE_INT, P_RESET_DEFAULT)
         .Default(1).Range(1, 1000).Spinner(EDITTYPE_INT, IDC_SEGZ_EDIT, IDC_SEGZ_SPIN, 1.0f)});

// 108 x 50 dialog units: three label, edit and spinner rows, 13 units apart from y 7.
qmk::DialogTemplateRegistrar qslice_dialog({IDD_QSLICE, 108, 50,
                                            {{IDC_SEGX_LABEL, CTRL_STATIC, _M("Width Segs")},
                                             {IDC_SEGX_EDIT, CTRL_EDIT, _M("")},
                                             {IDC_SEGX_SPIN, CTRL_SPINNER, _M("")},
                                             {IDC_SEGY_LABEL, CTRL_STATIC, _M("Length Segs")},
                                             {IDC_SEGY_EDIT, CTRL_EDIT, _M("")},
                                             {IDC_SEGY_SPIN, CTRL_SPINNER, _M("")},
                                             {IDC_SEGZ_LABEL, CTRL_STATIC, _M("Height Segs")},
                                             {IDC_SEGZ_EDIT, CTRL_EDIT, _M("")},
                                             {IDC_SEGZ_SPIN, CTRL_SPINNER, _M("")}}});

void CutAlong(MNMesh& mm, const Matrix3& itm, const Point3& axis, float a, float d, int segs) {
  // The plane normal is the axis taken through itm and made unit length.
  Point3 n = itm.VectorTransform(axis).Normalize();
  for (int i = 1; i < segs; ++i) {
    // With a = -10, d = 20 and segs = 4 the planes sit at -5, 0 and 5, dividing the span into four
    // slabs of 5.
    float offset = a + (d * float(i)) / float(segs);
    mm.Slice(n, offset, 0.0f, false, false, false, MN_SEL);
  }
}

}  // namespace

ClassDesc2* GetQSliceDesc() {
  static QSliceClassDesc desc;
  return &desc;
}

QSlice::QSlice() { MakeBlock(); }

ClassDesc2* QSlice::Desc() { return GetQSliceDesc(); }

void QSlice::ReadParams(TimeValue t, Interval& valid) {
  // With no block the fields keep their values and valid is untouched.
  if (!pblock) return;
  pblock->GetValue(qslice_segx, t, segx, valid);
  pblock->GetValue(qslice_segy, t, segy, valid);
  pblock->GetValue(qslice_segz, t, segz, valid);
}

void QSlice::ModifyPoly(MNMesh& mm, TimeValue, ModContext& mc, INode*) { SliceMesh(mm, *this, mc); }

void SliceMesh(MNMesh& mm, const QSlice& s, const ModContext& mc) {
  const qmk::GizmoFrame g = qmk::GetGizmoFrame(mm, mc);
  const Matrix3& itm = g.itm;
  const Point3 a = g.a, b = g.b;
  const Point3 d = b - a;

  // Compacted first so no dead vertex is flagged MN_USER and mistaken for an original one.
  mm.CollapseDeadStructs();
  qmk::SetAllVertFlags(mm, MN_USER);  // what existed before cutting
  CutAlong(mm, itm, Point3(1.0f, 0.0f, 0.0f), a.x, d.x, s.segx);
  CutAlong(mm, itm, Point3(0.0f, 1.0f, 0.0f), a.y, d.y, s.segy);
  CutAlong(mm, itm, Point3(0.0f, 0.0f, 1.0f), a.z, d.z, s.segz);

  // Cleared on every edge so only the short edges flagged below reach CollapseEdges.
  mm.ClearEFlags(MN_USER);
  for (int e = 0; e < mm.ENum(); ++e) {
    MNEdge* edge = mm.E(e);
    // Edges with an end outside the vertex range are skipped.
    if (edge->v1 < 0 || edge->v2 < 0 || edge->v1 >= mm.VNum() || edge->v2 >= mm.VNum()) continue;
    if (qmk::PointDistance(mm.P(edge->v1), mm.P(edge->v2)) < kShortEdge) edge->SetFlag(MN_USER);
  }
  MNMeshUtilities(&mm).CollapseEdges(MN_USER);

  for (int i = 0; i < mm.VNum(); ++i) {
    const MNVert* v = mm.V(i);
    // Vertices flagged MN_USER existed before cutting and are always kept; only a cut vertex left
    // on exactly two live edges is removed.
    if (v->GetFlag(MN_DEAD) || v->GetFlag(MN_USER)) continue;
    if (qmk::VertexEdgeCount(mm, i) == 2) mm.RemoveVertex(i);
  }
  // Compacts the mesh again after the collapses and removals.
  mm.CollapseDeadStructs();
  qmk::ClearSelectionFlags(mm);
}
