// Math: numbers (angles in degrees, as the host's script), vectors and matrices.
#include <cmath>

#include "host/script/ast.h"
#include "host/script/library.h"

namespace {

using lib::Want;

// Converts between radians and degrees in double precision; script angles are in degrees, both in
// and out.
float Deg(double rad) { return float(rad * 180.0 / 3.14159265358979323846); }
double Rad(float deg) { return double(deg) * 3.14159265358979323846 / 180.0; }

Value Abs(Interp&, const CallArgs& a) {
  Want("abs", 1, a);
  // Integers stay integers. Negation goes through unsigned so the most negative int does not
  // overflow; that value converts back to itself.
  if (a[0].is_int()) return Value::integer(a[0].i() < 0 ? int(0u - unsigned(a[0].i())) : a[0].i());
  return Value::flt(std::fabs(a[0].to_float()));
}

// The function is a template argument, so each wrapper below binds the double overload. Input and
// result both pass through float.
template <double (*F)(double)>
Value Unary(const char* name, const CallArgs& a) {
  Want(name, 1, a);
  return Value::flt(float(F(double(a[0].to_float()))));
}

Value Sqrt(Interp&, const CallArgs& a) { return Unary<std::sqrt>("sqrt", a); }
Value Exp(Interp&, const CallArgs& a) { return Unary<std::exp>("exp", a); }
Value Log(Interp&, const CallArgs& a) { return Unary<std::log>("log", a); }
Value Log10(Interp&, const CallArgs& a) { return Unary<std::log10>("log10", a); }
Value Floor(Interp&, const CallArgs& a) { return Unary<std::floor>("floor", a); }
Value Ceil(Interp&, const CallArgs& a) { return Unary<std::ceil>("ceil", a); }
Value Sin(Interp&, const CallArgs& a) {
  Want("sin", 1, a);
  // Converts degrees to radians first, so sin 30 gives 0.5.
  return Value::flt(float(std::sin(Rad(a[0].to_float()))));
}
Value Cos(Interp&, const CallArgs& a) {
  Want("cos", 1, a);
  return Value::flt(float(std::cos(Rad(a[0].to_float()))));
}
Value Tan(Interp&, const CallArgs& a) {
  Want("tan", 1, a);
  return Value::flt(float(std::tan(Rad(a[0].to_float()))));
}
Value Asin(Interp&, const CallArgs& a) {
  Want("asin", 1, a);
  // Results come back in degrees: asin 1 gives 90.
  return Value::flt(Deg(std::asin(double(a[0].to_float()))));
}
Value Acos(Interp&, const CallArgs& a) {
  Want("acos", 1, a);
  return Value::flt(Deg(std::acos(double(a[0].to_float()))));
}
Value Atan(Interp&, const CallArgs& a) {
  Want("atan", 1, a);
  return Value::flt(Deg(std::atan(double(a[0].to_float()))));
}
Value Atan2(Interp&, const CallArgs& a) {
  Want("atan2", 2, a);
  // The first argument is y and the second is x: atan2 1 1 gives 45, and atan2 1 -1 gives 135.
  return Value::flt(Deg(std::atan2(double(a[0].to_float()), double(a[1].to_float()))));
}
Value Mod(Interp&, const CallArgs& a) {
  Want("mod", 2, a);
  // fmod keeps the sign of the first argument, so mod -7 3 gives -1.0; the result is always a
  // float.
  return Value::flt(std::fmod(a[0].to_float(), a[1].to_float()));
}
Value Pow(Interp&, const CallArgs& a) {
  Want("pow", 2, a);
  return Value::flt(std::pow(a[0].to_float(), a[1].to_float()));
}
Value DegToRadFn(Interp&, const CallArgs& a) {
  Want("degToRad", 1, a);
  return Value::flt(float(Rad(a[0].to_float())));
}
Value RadToDegFn(Interp&, const CallArgs& a) {
  Want("radToDeg", 1, a);
  return Value::flt(Deg(double(a[0].to_float())));
}

// amax 1 5 3, or amax #(1, 5, 3).
Value Extreme(const char* name, const CallArgs& a, bool want_max) {
  std::vector<Value> items;
  // A single array argument is unpacked. Any other call compares the arguments themselves, so a
  // single non-array argument is returned as is. With no items the result is undefined.
  if (a.size() == 1 && a[0].is_array()) {
    items = a[0].arr().items;
  } else {
    for (int k = 0; k < a.size(); ++k) items.push_back(a[k]);
  }
  if (items.empty()) return Value();
  Value best = items[0];
  for (size_t k = 1; k < items.size(); ++k) {
    // The less-than test runs for amax too, so a pair LessThan cannot compare raises in both
    // functions. Only a strictly better item replaces best, so ties keep the earliest; amax 1 5 3
    // gives 5.
    bool less = LessThan(items[k], best, name);
    if (want_max ? LessThan(best, items[k], name) : less) best = items[k];
  }
  return best;
}
Value Amax(Interp&, const CallArgs& a) { return Extreme("amax", a, true); }
Value Amin(Interp&, const CallArgs& a) { return Extreme("amin", a, false); }

Value Length(Interp&, const CallArgs& a) {
  Want("length", 1, a);
  // A Point2 stays two-dimensional; anything else goes through to_point3.
  if (a[0].is_point2()) return Value::flt(a[0].to_point2().Length());
  return Value::flt(a[0].to_point3().Length());
}
Value NormalizeFn(Interp&, const CallArgs& a) {
  Want("normalize", 1, a);
  if (a[0].is_point2()) return Value::point2(a[0].to_point2().Normalize());
  return Value::point3(a[0].to_point3().Normalize());
}
Value Dot(Interp&, const CallArgs& a) {
  Want("dot", 2, a);
  // % is the dot product. Both sides are widened, so a Point2 and a Point3 combine with z = 0; dot
  // [1,2] [3,4,5] gives 11.
  return Value::flt(lib::AnyPoint(a[0]) % lib::AnyPoint(a[1]));
}
Value Cross(Interp&, const CallArgs& a) {
  Want("cross", 2, a);
  // ^ is the cross product; both arguments must convert to Point3.
  return Value::point3(a[0].to_point3() ^ a[1].to_point3());
}
Value Distance(Interp&, const CallArgs& a) {
  Want("distance", 2, a);
  return Value::flt((lib::AnyPoint(a[0]) - lib::AnyPoint(a[1])).Length());
}
Value InverseFn(Interp&, const CallArgs& a) {
  Want("inverse", 1, a);
  return Value::matrix3(Inverse(a[0].to_matrix3()));
}
Value TransMatrixFn(Interp&, const CallArgs& a) {
  Want("transMatrix", 1, a);
  return Value::matrix3(TransMatrix(a[0].to_point3()));
}
Value ScaleMatrixFn(Interp&, const CallArgs& a) {
  Want("scaleMatrix", 1, a);
  return Value::matrix3(ScaleMatrix(a[0].to_point3()));
}
Value RotateXFn(Interp&, const CallArgs& a) {
  Want("rotateXMatrix", 1, a);
  // The angle is in degrees and is converted to radians before the matrix is built, as with sin.
  return Value::matrix3(RotateXMatrix(float(Rad(a[0].to_float()))));
}
Value RotateYFn(Interp&, const CallArgs& a) {
  Want("rotateYMatrix", 1, a);
  return Value::matrix3(RotateYMatrix(float(Rad(a[0].to_float()))));
}
Value RotateZFn(Interp&, const CallArgs& a) {
  Want("rotateZMatrix", 1, a);
  return Value::matrix3(RotateZMatrix(float(Rad(a[0].to_float()))));
}

}  // namespace

void RegisterMathLibrary(Interp& ip) {
  struct {
    const char* name;
    PrimitiveFn fn;
  } fns[] = {
      {"abs", Abs},         {"sqrt", Sqrt},           {"exp", Exp},
      {"log", Log},         {"log10", Log10},         {"floor", Floor},
      {"ceil", Ceil},       {"sin", Sin},             {"cos", Cos},
      {"tan", Tan},         {"asin", Asin},           {"acos", Acos},
      {"atan", Atan},       {"atan2", Atan2},         {"mod", Mod},
      {"pow", Pow},         {"degToRad", DegToRadFn}, {"radToDeg", RadToDegFn},
      {"amax", Amax},       {"amin", Amin},           {"length", Length},
      {"normalize", NormalizeFn}, {"dot", Dot},       {"cross", Cross},
      {"distance", Distance}, {"inverse", InverseFn}, {"transMatrix", TransMatrixFn},
      {"scaleMatrix", ScaleMatrixFn}, {"rotateXMatrix", RotateXFn},
      {"rotateYMatrix", RotateYFn}, {"rotateZMatrix", RotateZFn},
  };
  for (auto& f : fns) ip.DefineFn(f.name, f.fn);
}
