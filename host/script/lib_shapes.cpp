// Spline shapes from scripts: editable shapes and their knots, and the rectangle, circle
// and line shapes made as editable splines.
#include "host/scene/interface.h"
#include "host/scene/object.h"
#include "host/script/library.h"
#include "host/script/scene_lib.h"
#include "host/script/scene_values.h"

namespace {

using lib::Want;

// The editable spline a node is based on.
SplineShape* BaseShape(const Value& v, const char* fn) {
  // Looks through a derived object to the base object, so edits act on the base spline beneath any
  // modifiers; anything else throws a TypeError.
  INode* n = v.to_node();
  Object* o = n->GetObjectRef();
  if (o && o->SuperClassID() == GEN_DERIVOB_CLASS_ID) o = static_cast<IDerivedObject*>(o)->GetObjRef();
  if (!o || o->ClassID() != splineShapeClassID) throw TypeError(fn, v, "SplineShape");
  return static_cast<SplineShape*>(o);
}

Spline3D* SplineAt(SplineShape* s, const Value& index, const char* fn) {
  int i = index.to_int();
  // The script index is 1-based; an index for which GetSpline gives null throws.
  Spline3D* sp = s->shape.GetSpline(i - 1);
  if (!sp) throw RuntimeError(std::string(fn) + ": spline index out of range: ", index);
  return sp;
}

int KnotType(const Value& v) {
  std::string n = ToLowerAscii(v.to_string());
  // Names match ignoring case; "smooth" maps to KTYPE_AUTO.
  if (n == "smooth") return KTYPE_AUTO;
  if (n == "corner") return KTYPE_CORNER;
  if (n == "bezier") return KTYPE_BEZIER;
  if (n == "beziercorner") return KTYPE_BEZIER_CORNER;
  throw RuntimeError("unknown knot type: ", v);
}

int LineType(const Value& v) {
  std::string n = ToLowerAscii(v.to_string());
  if (n == "curve") return LTYPE_CURVE;
  if (n == "line") return LTYPE_LINE;
  throw RuntimeError("unknown line type: ", v);
}

void Changed(SplineShape* s) {
  // Every edit ends here: the geometry cache is cleared, then dependents are told to re-evaluate.
  s->shape.InvalidateGeomCache();
  s->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
}

INode* NewShapeNode(const std::string& base, SplineShape** out) {
  // out is set before the node is made, so the caller can fill the shape the node shows.
  auto* s = new SplineShape;
  *out = s;
  return scenelib::MakeNode(s, base);
}

Value SplineShapeFn(Interp& ip, const CallArgs& a) {
  Want("splineShape", 0, a);
  SplineShape* s;
  INode* n = NewShapeNode("Shape", &s);
  Value v = NodeToValue(n);
  // Every keyword is set as a property of the new node.
  for (int k = 0; k < a.num_keys(); ++k) v.obj()->set_prop(ip, a.key_at(k).name, a.key_at(k).value);
  return v;
}

Value AddNewSpline(Interp&, const CallArgs& a) {
  Want("addNewSpline", 1, a);
  SplineShape* s = BaseShape(a[0], "addNewSpline");
  s->shape.NewSpline();
  Changed(s);
  // The new spline's 1-based index is the new count.
  return Value::integer(s->shape.splineCount);
}

// addKnot shape spline type lineType pos [inVec outVec]
Value AddKnot(Interp&, const CallArgs& a) {
  // Takes 5 or 7 arguments; the error reports 5 as expected.
  if (a.size() != 5 && a.size() != 7) throw ArgCountError("addKnot", 5, a.size());
  SplineShape* s = BaseShape(a[0], "addKnot");
  Spline3D* sp = SplineAt(s, a[1], "addKnot");
  int kt = KnotType(a[2]), lt = LineType(a[3]);
  Point3 p = a[4].to_point3();
  // Without handles, both in and out vectors equal the knot position.
  Point3 in = a.size() == 7 ? a[5].to_point3() : p;
  Point3 out = a.size() == 7 ? a[6].to_point3() : p;
  sp->AddKnot(SplineKnot(kt, lt, p, in, out));
  Changed(s);
  // Returns the count, which is the new knot's 1-based index.
  return Value::integer(sp->KnotCount());
}

Value CloseFn(Interp&, const CallArgs& a) {
  Want("close", 2, a);
  SplineShape* s = BaseShape(a[0], "close");
  SplineAt(s, a[1], "close")->SetClosed(1);
  Changed(s);
  return Value::ok();
}

Value OpenFn(Interp&, const CallArgs& a) {
  Want("open", 2, a);
  SplineShape* s = BaseShape(a[0], "open");
  SplineAt(s, a[1], "open")->SetOpen();
  Changed(s);
  return Value::ok();
}

Value UpdateShape(Interp&, const CallArgs& a) {
  Want("updateShape", 1, a);
  SplineShape* s = BaseShape(a[0], "updateShape");
  // Selection data is rebuilt to match the current splines before dependents are notified.
  s->shape.UpdateSels();
  Changed(s);
  return Value::ok();
}

// Node keywords of the shape constructors (name:, pos: ...), the shape's own ones skipped.
void NodeKeywords(Interp& ip, const Value& node, const CallArgs& a,
                  std::initializer_list<const char*> own) {
  for (int k = 0; k < a.num_keys(); ++k) {
    const KeyArg& key = a.key_at(k);
    bool mine = false;
    // Keywords the shape itself uses are skipped; every other one is set on the node.
    for (const char* o : own) mine = mine || key.name == o;
    if (!mine) node.obj()->set_prop(ip, key.name, key.value);
  }
}

Value RectangleFn(Interp& ip, const CallArgs& a) {
  Want("Rectangle", 0, a);
  // Length and width default to 10.
  float l = a.key_or("length", Value::flt(10)).to_float();
  float w = a.key_or("width", Value::flt(10)).to_float();
  SplineShape* s;
  INode* n = NewShapeNode("Rectangle", &s);
  Spline3D* sp = s->shape.NewSpline();
  // Corners centred on the origin: width 20 and length 10 give x from -10 to 10 and y from -5 to
  // 5.
  Point3 c[4] = {{-w / 2, -l / 2, 0.0f}, {w / 2, -l / 2, 0.0f}, {w / 2, l / 2, 0.0f}, {-w / 2, l / 2, 0.0f}};
  for (const Point3& p : c) sp->AddKnot(SplineKnot(KTYPE_CORNER, LTYPE_LINE, p, p, p));
  sp->SetClosed(1);
  Changed(s);
  Value v = NodeToValue(n);
  NodeKeywords(ip, v, a, {"length", "width"});
  return v;
}

Value CircleFn(Interp& ip, const CallArgs& a) {
  Want("Circle", 0, a);
  float r = a.key_or("radius", Value::flt(10)).to_float();
  // Handle length that makes four Bezier arcs closest to a circle.
  const float k = 0.5517861843f * r;
  SplineShape* s;
  INode* n = NewShapeNode("Circle", &s);
  Spline3D* sp = s->shape.NewSpline();
  for (int i = 0; i < 4; ++i) {
    // Knots at 0, 90, 180 and 270 degrees; t is the tangent scaled to k. With r=10, the first knot
    // is (10,0,0) with handles at y = -5.518 and +5.518, so the curve runs counterclockwise.
    float ang = float(i) * HALFPI;
    Point3 p(r * std::cos(ang), r * std::sin(ang), 0.0f);
    Point3 t(-std::sin(ang) * k, std::cos(ang) * k, 0.0f);
    sp->AddKnot(SplineKnot(KTYPE_BEZIER, LTYPE_CURVE, p, p - t, p + t));
  }
  sp->SetClosed(1);
  Changed(s);
  Value v = NodeToValue(n);
  NodeKeywords(ip, v, a, {"radius"});
  return v;
}

Value LineFn(Interp& ip, const CallArgs& a) {
  Want("Line", 0, a);
  SplineShape* s;
  // Line makes an empty shape; knots are added later with addNewSpline and addKnot.
  Value v = NodeToValue(NewShapeNode("Line", &s));
  NodeKeywords(ip, v, a, {});
  return v;
}

}  // namespace

void scenelib::RegisterShapes(Interp& ip) {
  struct {
    const char* name;
    PrimitiveFn fn;
  } fns[] = {
      {"splineShape", SplineShapeFn}, {"addNewSpline", AddNewSpline}, {"addKnot", AddKnot},
      {"close", CloseFn},             {"open", OpenFn},               {"updateShape", UpdateShape},
      {"Rectangle", RectangleFn},     {"Circle", CircleFn},           {"Line", LineFn},
  };
  for (auto& f : fns) ip.DefineFn(f.name, f.fn);
}
