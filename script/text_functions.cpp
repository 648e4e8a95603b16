// Each function checks its arguments first, then reads or parses completely before it
// touches the scene, so an error never leaves a half-built node behind.
#include "script/text_functions.h"

#include <cmath>

#include "host/scene/interface.h"
#include "host/script/errors.h"
#include "host/script/scene_values.h"
#include "script/export_tm.h"
#include "script/mesh_text.h"
#include "script/spline_text.h"

namespace qmk {

namespace {

// Millimetres per system unit, from the host's reading of "1mm". That reading is a float;
// unit lengths are decimals of at most seven digits (25.4 mm, 1609344 mm), so rounding the
// reciprocal to seven significant digits undoes the float error and 1000 mm stays 1000 mm.
double MillimetresPerUnit(const char* fn) {
  BOOL valid = TRUE;
  float mm = GetCOREInterface()->DecodeUniverseValue(_M("1mm"), &valid);
  if (!valid || !(mm > 0.0f) || !std::isfinite(mm))
    throw RuntimeError(std::string(fn) + ": the system unit is unusable");
  double per = 1.0 / double(mm);
  double mag = std::pow(10.0, 6 - std::floor(std::log10(per)));
  return std::round(per * mag) / mag;
}

// The object a node evaluates to, as the class asked for: the object itself, a converted
// copy (owned by `owned`), or null.
Object* EvalAs(INode* node, TimeValue t, Class_ID cls, Object*& owned) {
  owned = nullptr;
  Object* obj = node->EvalWorldState(t, TRUE).obj;
  if (!obj) return nullptr;
  if (obj->IsSubClassOf(cls)) return obj;
  if (!obj->CanConvertToType(cls)) return nullptr;
  Object* conv = obj->ConvertToType(t, cls);
  if (conv && conv != obj) owned = conv;
  return conv;
}

struct OwnedObject {
  Object* obj = nullptr;
  ~OwnedObject() {
    if (obj) obj->DeleteThis();
  }
};

Value PlaceNode(Object* obj, const Matrix3& tm, TimeValue t) {
  INode* node = GetCOREInterface()->CreateObjectNode(obj);
  node->SetNodeTM(t, tm);
  return Value::object(new NodeValue(node));
}

}  // namespace

Value Mesh2Str(Interp&, const CallArgs& args) {
  static const std::string fn = "qmk.mesh2str";
  check_arg_count(fn, 1, args);
  INode* node = args[0].to_node();
  bool withMaps = args.key_or("map", Value::boolean(true)).to_bool();
  const double mmPerUnit = MillimetresPerUnit(fn.c_str());
  const TimeValue t = GetCOREInterface()->GetTime();
  OwnedObject owned;
  auto* tri = static_cast<TriObject*>(EvalAs(node, t, triObjectClassID, owned.obj));
  if (!tri) return Value();
  return Value::string(MeshToText(tri->GetMesh(), ExportTM(node, t), mmPerUnit, withMaps));
}

Value Str2Mesh(Interp&, const CallArgs& args) {
  static const std::string fn = "qmk.str2mesh";
  check_arg_count(fn, 1, args);
  const std::string text = args[0].to_string();
  const Matrix3 tm = args.key_or("tm", Value::matrix3(Matrix3())).to_matrix3();
  Mesh mesh;
  std::string error;
  if (!TextToMesh(text, MillimetresPerUnit(fn.c_str()), mesh, &error))
    throw RuntimeError(fn + ": " + error);
  TriObject* obj = CreateNewTriObject();
  obj->mesh = std::move(mesh);
  return PlaceNode(obj, tm, GetCOREInterface()->GetTime());
}

Value Spl2Str(Interp&, const CallArgs& args) {
  static const std::string fn = "qmk.spl2str";
  check_arg_count_total(fn, 1, args);
  INode* node = args[0].to_node();
  const double mmPerUnit = MillimetresPerUnit(fn.c_str());
  const TimeValue t = GetCOREInterface()->GetTime();
  OwnedObject owned;
  auto* shape = static_cast<SplineShape*>(EvalAs(node, t, splineShapeClassID, owned.obj));
  if (!shape) return Value();
  const Matrix3 tm = ExportTM(node, t);
  std::vector<TextSpline> splines;
  const int curves = shape->NumberOfCurves();
  for (int i = 0; i < curves; ++i) {
    Spline3D* s = shape->shape.GetSpline(i);
    if (!s) continue;
    TextSpline ts;
    ts.closed = s->Closed();
    for (int k = 0; k < s->KnotCount(); ++k) {
      TextKnot kn;
      kn.type = s->GetKnotType(k);
      kn.p = s->GetKnotPoint(k) * tm;
      if (KnotHasHandles(kn.type)) {
        kn.in = s->GetInVec(k) * tm;
        kn.out = s->GetOutVec(k) * tm;
      }
      ts.knots.push_back(kn);
    }
    splines.push_back(std::move(ts));
  }
  // The header counts the shape's curves; readers accept any integer there.
  return Value::string(SplinesToText(curves, splines, mmPerUnit));
}

Value Str2Spl(Interp&, const CallArgs& args) {
  static const std::string fn = "qmk.str2spl";
  check_arg_count(fn, 1, args);
  const std::string text = args[0].to_string();
  const Matrix3 tm = args.key_or("tm", Value::matrix3(Matrix3())).to_matrix3();
  std::vector<TextSpline> splines;
  std::string error;
  if (!TextToSplines(text, splines, &error, MillimetresPerUnit(fn.c_str())))
    throw RuntimeError(fn + ": " + error);
  auto* obj = new SplineShape;
  for (const TextSpline& ts : splines) {
    Spline3D* s = obj->shape.NewSpline(KTYPE_CORNER, KTYPE_BEZIER, PARAM_UNIFORM);
    for (const TextKnot& kn : ts.knots)
      s->AddKnot(SplineKnot(kn.type, LTYPE_CURVE, kn.p, kn.in, kn.out), -1);
    if (ts.closed) s->SetClosed();
  }
  obj->shape.InvalidateGeomCache();
  obj->shape.UpdateSels();
  return PlaceNode(obj, tm, GetCOREInterface()->GetTime());
}

}  // namespace qmk
