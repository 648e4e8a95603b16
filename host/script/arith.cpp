// Operators, `as` conversions, and properties and elements of the plain value kinds, with
// the host's rules: integer op integer stays integer, a float anywhere makes a float,
// points and matrices combine as the host's Point3 and Matrix3 do (p * tm transforms).
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "host/script/ast.h"
#include "host/script/classes.h"

namespace {

// Upper bound on array and bit array counts and 1-based indices. Conversions, count assignment and
// indexed stores check against it before any resize, so a script's value can grow a container to
// at most fifty million entries.
constexpr int kMaxArrayIndex = 50000000;

// Gives the operator's script spelling for the "no function" error that Arith throws when no rule
// fits the operands; any value not listed here gives "?".
const char* OpName(BinOp op) {
  switch (op) {
    case BinOp::Add: return "+";
    case BinOp::Sub: return "-";
    case BinOp::Mul: return "*";
    case BinOp::Div: return "/";
    case BinOp::Pow: return "^";
    case BinOp::Eq: return "==";
    case BinOp::Ne: return "!=";
    case BinOp::Lt: return "<";
    case BinOp::Le: return "<=";
    case BinOp::Gt: return ">";
    case BinOp::Ge: return ">=";
  }
  return "?";
}

// Keeps the low 32 bits of a 64-bit result, so integer arithmetic wraps instead of overflowing:
// 2147483647 + 1 is computed exactly as 2147483648 in 64 bits and comes back as -2147483648.
int IntWrap(std::int64_t x) { return int(std::uint32_t(std::uint64_t(x))); }

// Builds the host point from the value's component floats; callers check the kind first, since
// only Point3 has a third component to read.
Point3 P3(const Value& v) { return {v.v()[0], v.v()[1], v.v()[2]}; }
Point2 P2(const Value& v) { return {v.v()[0], v.v()[1]}; }

// Both operands are widened to 64 bits before the operation, so the exact result exists before
// IntWrap cuts it down. For example, -2147483648 / -1 is 2147483648 in 64 bits and wraps back to
// -2147483648.
Value IntArith(BinOp op, int a, int b) {
  std::int64_t p = a, q = b;
  switch (op) {
    case BinOp::Add: return Value::integer(IntWrap(p + q));
    case BinOp::Sub: return Value::integer(IntWrap(p - q));
    case BinOp::Mul: return Value::integer(IntWrap(p * q));
    case BinOp::Div:
      // Only integer division raises an error for a zero divisor; the float path divides by zero
      // under float rules instead.
      if (q == 0) throw RuntimeError("Integer divide by zero");
      return Value::integer(IntWrap(p / q));
    case BinOp::Pow: {
      // A negative exponent can give a fraction, so the result turns into a float: 2 ^ -1 gives
      // 0.5.
      if (q < 0) return Value::flt(float(std::pow(double(p), double(q))));
      // Exponentiation by squaring on unsigned 32-bit values, so it wraps modulo 2^32 like the
      // other integer operations. For 3 ^ 5, e = 5 sets r = 3 and base = 9, e = 2 only squares
      // base to 81, and e = 1 sets r = 3 * 81 = 243. For 0 ^ 0 the loop does not run and the
      // result is 1.
      std::uint32_t r = 1, base = std::uint32_t(a);
      for (std::int64_t e = q; e > 0; e >>= 1) {
        if (e & 1) r *= base;
        base *= base;
      }
      return Value::integer(int(r));
    }
    default: return Value();
  }
}

// Reached whenever either operand is a float. Division by zero follows float rules and gives
// infinity or NaN rather than an error.
Value FloatArith(BinOp op, float a, float b) {
  switch (op) {
    case BinOp::Add: return Value::flt(a + b);
    case BinOp::Sub: return Value::flt(a - b);
    case BinOp::Mul: return Value::flt(a * b);
    case BinOp::Div: return Value::flt(a / b);
    case BinOp::Pow: return Value::flt(std::pow(a, b));
    default: return Value();
  }
}

// At least one operand is a point here. Two points must be the same kind; mixing a Point2 with a
// Point3 returns undefined. The flag `two` only matters when a point meets a number, so that a
// Point2 result stays a Point2.
Value PointArith(BinOp op, const Value& a, const Value& b) {
  bool two = a.is_point2() || b.is_point2();
  auto make = [&](const Point3& p) {
    return two ? Value::point2({p.x, p.y}) : Value::point3(p);
  };
  // A Point2 is widened with z = 0, so the same Point3 operators serve both kinds before make
  // narrows the result again.
  auto asP = [&](const Value& v) { return v.is_point2() ? Point3(P2(v).x, P2(v).y, 0.0f) : P3(v); };
  bool pa = a.is_point3() || a.is_point2(), pb = b.is_point3() || b.is_point2();
  if (pa && pb) {
    if (a.kind() != b.kind()) return Value();
    Point3 x = asP(a), y = asP(b);
    switch (op) {
      case BinOp::Add: return make(x + y);
      case BinOp::Sub: return make(x - y);
      case BinOp::Mul: return make(x * y);
      // Division is done component by component; multiplication uses Point3's own operator*.
      case BinOp::Div: return make({x.x / y.x, x.y / y.y, x.z / y.z});
      default: return Value();
    }
  }
  if (pa && b.is_number()) {
    Point3 x = asP(a);
    float f = b.to_float();
    switch (op) {
      case BinOp::Add: return make(x + Point3(f, f, f));
      case BinOp::Sub: return make(x - Point3(f, f, f));
      case BinOp::Mul: return make(x * f);
      case BinOp::Div: return make(x / f);
      default: return Value();
    }
  }
  // With the number on the left there is no division case, so number / point returns undefined and
  // Arith reports no function.
  if (a.is_number() && pb) {
    Point3 y = asP(b);
    float f = a.to_float();
    switch (op) {
      case BinOp::Add: return make(Point3(f, f, f) + y);
      case BinOp::Sub: return make(Point3(f, f, f) - y);
      case BinOp::Mul: return make(y * f);
      default: return Value();
    }
  }
  // Only Point3 * Matrix3, in that order, transforms a point. It is reached when the right operand
  // is neither a point nor a number.
  if (a.is_point3() && b.is_matrix3() && op == BinOp::Mul) return Value::point3(P3(a) * b.mat());
  return Value();
}

// A number acts as a grey colour with alpha 255. Only r, g and b are combined; alpha is taken from
// the left operand when it is a colour, otherwise from the right. For example, (10,20,30,128) + 5
// gives (15,25,35,128).
Value ColorArith(BinOp op, const Value& a, const Value& b) {
  auto c4 = [](const Value& v, float out[4]) {
    if (v.is_color()) {
      for (int k = 0; k < 4; ++k) out[k] = v.v()[k];
    } else {
      float f = v.to_float();
      for (int k = 0; k < 3; ++k) out[k] = f;
      out[3] = 255.0f;
    }
  };
  // A colour combined with anything other than a colour or a number, such as a matrix, returns
  // undefined.
  if (!(a.is_color() || a.is_number()) || !(b.is_color() || b.is_number())) return Value();
  float x[4], y[4], r[4];
  c4(a, x);
  c4(b, y);
  for (int k = 0; k < 3; ++k) {
    switch (op) {
      case BinOp::Add: r[k] = x[k] + y[k]; break;
      case BinOp::Sub: r[k] = x[k] - y[k]; break;
      case BinOp::Mul: r[k] = x[k] * y[k]; break;
      case BinOp::Div: r[k] = x[k] / y[k]; break;
      default: return Value();
    }
  }
  return Value::color(r[0], r[1], r[2], a.is_color() ? x[3] : y[3]);
}

// Set algebra on bits: + is union, - clears each bit that is set in the right operand, and * is
// intersection.
Value BitsArith(BinOp op, const Value& a, const Value& b) {
  const BitArray &x = a.bits().bits, &y = b.bits().bits;
  switch (op) {
    case BinOp::Add: return Value::bitarray(x | y);
    case BinOp::Sub: {
      BitArray r = x;
      for (int k = 0; k < r.GetSize(); ++k)
        if (y[k]) r.Clear(k);
      return Value::bitarray(r);
    }
    case BinOp::Mul: return Value::bitarray(x & y);
    default: return Value();
  }
}

}  // namespace

// Comparisons are all built from LessThan: a > b tests b < a, a <= b is not (b < a), and a >= b is
// not (a < b).
Value Arith(BinOp op, const Value& a, const Value& b) {
  switch (op) {
    case BinOp::Eq: return Value::boolean(ValuesEqual(a, b));
    case BinOp::Ne: return Value::boolean(!ValuesEqual(a, b));
    case BinOp::Lt: return Value::boolean(LessThan(a, b, "<"));
    case BinOp::Gt: return Value::boolean(LessThan(b, a, ">"));
    case BinOp::Le: return Value::boolean(!LessThan(b, a, "<="));
    case BinOp::Ge: return Value::boolean(!LessThan(a, b, ">="));
    default: break;
  }
  // The order of the checks decides the rule. Two integers stay integer, and any other pair of
  // numbers goes to float. Strings only concatenate with +. A point on either side is tested
  // before colours, so point + colour goes to PointArith and fails. Matrices support only *, + and
  // -.
  Value r;
  if (a.is_int() && b.is_int()) {
    r = IntArith(op, a.i(), b.i());
  } else if (a.is_number() && b.is_number()) {
    r = FloatArith(op, a.to_float(), b.to_float());
  } else if (a.is_string() && b.is_string() && op == BinOp::Add) {
    r = Value::string(a.str() + b.str());
  } else if (a.is_point3() || a.is_point2() || b.is_point3() || b.is_point2()) {
    r = PointArith(op, a, b);
  } else if (a.is_color() || b.is_color()) {
    r = ColorArith(op, a, b);
  } else if (a.is_matrix3() && b.is_matrix3()) {
    if (op == BinOp::Mul) r = Value::matrix3(a.mat() * b.mat());
    if (op == BinOp::Add) r = Value::matrix3(a.mat() + b.mat());
    if (op == BinOp::Sub) r = Value::matrix3(a.mat() - b.mat());
  } else if (a.is_bitarray() && b.is_bitarray()) {
    r = BitsArith(op, a, b);
  }
  if (r.is_undefined()) throw NoFunctionError(OpName(op), a);
  return r;
}

// Two integers are compared exactly, without converting to float. Strings compare by their
// characters as stored, while names compare after ASCII lowercasing, so the name "Box" equals
// "box" here. Any other pair is an error naming the operator passed in.
bool LessThan(const Value& a, const Value& b, const char* op) {
  if (a.is_int() && b.is_int()) return a.i() < b.i();
  if (a.is_number() && b.is_number()) return a.to_float() < b.to_float();
  if (a.is_string() && b.is_string()) return a.str() < b.str();
  if (a.is_name() && b.is_name()) return ToLowerAscii(a.str()) < ToLowerAscii(b.str());
  throw NoFunctionError(op, a);
}

Value NegateValue(const Value& a) {
  switch (a.kind()) {
    // Negation is done in 64 bits and wrapped, so -(-2147483648) stays -2147483648.
    case ValueKind::Integer: return Value::integer(IntWrap(-std::int64_t(a.i())));
    case ValueKind::Float: return Value::flt(-a.f());
    case ValueKind::Point2: return Value::point2(-P2(a));
    case ValueKind::Point3: return Value::point3(-P3(a));
    case ValueKind::Color:
      // Negating a colour flips r, g and b but keeps alpha.
      return Value::color(-a.v()[0], -a.v()[1], -a.v()[2], a.v()[3]);
    default: throw NoFunctionError("unary minus", a);
  }
}

namespace {

// Accepts the whole string as one number, with spaces or tabs allowed on either side. An empty or
// blank string, any other trailing text, or an integer out of range fails.
bool ParseWhole(const std::string& s, bool integer, double* out) {
  const char* b = s.c_str();
  while (*b == ' ' || *b == '\t') ++b;
  if (!*b) return false;
  char* end = nullptr;
  errno = 0;
  double v = integer ? double(std::strtoll(b, &end, 10)) : std::strtod(b, &end);
  if (errno == ERANGE && integer) return false;
  // In integer mode strtoll stops at a '.', so strtod re-reads from the start only to move end
  // past the fraction. The value still comes from strtoll: "1.5" gives 1, while "1e5" fails
  // because end stops at 'e'.
  if (integer && end && *end == '.') std::strtod(b, &end);  // "1.5" as integer is 1
  while (end && (*end == ' ' || *end == '\t')) ++end;
  if (!end || *end) return false;
  *out = v;
  return true;
}

}  // namespace

// The class must be a ValueClass object; its name, lowercased, picks the target. Each branch
// returns as soon as it matches. A pair with no rule falls through to the ConversionError at the
// end, but a string that fails to parse as an integer or float returns undefined instead.
Value ConvertAs(Interp& ip, const Value& v, const Value& cls) {
  auto* vc = cls.is_object() ? dynamic_cast<ValueClass*>(cls.obj()) : nullptr;
  if (!vc) throw ConversionError(v, cls.print_form());
  std::string n = ToLowerAscii(vc->name());
  if (n == "string") return v.is_string() ? v : Value::string(v.format_form());
  if (n == "name") {
    if (v.is_name()) return v;
    if (v.is_string()) return Value::name(v.str());
  }
  if (n == "integer") {
    if (v.is_int()) return v;
    if (v.is_float()) return Value::integer(v.to_int());
    if (v.is_bool()) return Value::integer(v.b() ? 1 : 0);
    if (v.is_string()) {
      double d;
      if (!ParseWhole(v.str(), true, &d)) return Value();
      // The check is on the magnitude, so -2147483648 also returns undefined.
      if (std::fabs(d) > 2147483647.0) return Value();
      return Value::integer(int(d));
    }
  }
  if (n == "float") {
    if (v.is_number()) return Value::flt(v.to_float());
    if (v.is_bool()) return Value::flt(v.b() ? 1.0f : 0.0f);
    if (v.is_string()) {
      double d;
      if (!ParseWhole(v.str(), false, &d)) return Value();
      return Value::flt(float(d));
    }
  }
  if (n == "point3") {
    if (v.is_point3()) return v;
    if (v.is_point2()) return Value::point3({v.v()[0], v.v()[1], 0.0f});
    if (v.is_color()) return Value::point3({v.v()[0], v.v()[1], v.v()[2]});
  }
  if (n == "point2") {
    if (v.is_point2()) return v;
    if (v.is_point3()) return Value::point2({v.v()[0], v.v()[1]});
  }
  if (n == "color") {
    if (v.is_color()) return v;
    if (v.is_point3()) return Value::color(v.v()[0], v.v()[1], v.v()[2]);
  }
  if (n == "array") {
    if (v.is_array()) return v;
    // Any value that IterItems can walk becomes an array; anything else raises IterItems' error.
    return Value::array(IterItems(ip, v));
  }
  if (n == "bitarray") {
    if (v.is_bitarray()) return v;
    if (v.is_array()) {
      // Each element is a 1-based bit index, and the array grows to the largest one. For example,
      // #(3, 1) gives size 3 with bits 0 and 2 set.
      BitArray b;
      for (auto& e : v.arr().items) {
        int k = e.to_int();
        if (k < 1 || k > kMaxArrayIndex) throw RuntimeError("bit array index out of range: ", e);
        if (k > b.GetSize()) b.SetSize(k, 1);
        b.Set(k - 1);
      }
      return Value::bitarray(b);
    }
  }
  if (n == "booleanclass") {
    if (v.is_bool()) return v;
    if (v.is_string()) {
      if (EqualsNoCase(v.str(), "true")) return Value::boolean(true);
      if (EqualsNoCase(v.str(), "false")) return Value::boolean(false);
    }
  }
  throw ConversionError(v, vc->name());
}

namespace {

// Linear search by exact string match; returns the 0-based position, or -1 when the name is not
// among the first n entries.
int Component(const std::string& name, const char* const* names, int n) {
  for (int k = 0; k < n; ++k)
    if (name == names[k]) return k;
  return -1;
}

const char* const kXYZ[] = {"x", "y", "z"};
const char* const kRGBA[] = {"r", "g", "b", "a"};
const char* const kRGBALong[] = {"red", "green", "blue", "alpha"};
const char* const kRows[] = {"row1", "row2", "row3", "row4"};

int ColorComponent(const std::string& name) {
  int k = Component(name, kRGBA, 4);
  return k >= 0 ? k : Component(name, kRGBALong, 4);
}

int MatrixRow(const std::string& name) {
  int k = Component(name, kRows, 4);
  // "translation" and "pos" are both other names for the fourth row, index 3.
  if (k < 0 && (name == "translation" || name == "pos")) k = 3;
  return k;
}

// 1-based index of an array-like value, checked.
int ElementIndex(const Value& index) {
  if (!index.is_number()) throw RuntimeError("array index must be a number, got: ", index);
  int k = index.to_int();
  if (k < 1) throw RuntimeError("array index must be positive, got: ", index);
  return k;
}

}  // namespace

Value GetProperty(Interp& ip, const Value& obj, const std::string& name) {
  switch (obj.kind()) {
    case ValueKind::Point3:
    case ValueKind::Point2: {
      // Passing n = 2 for a Point2 makes "z" not found, so it ends in UnknownPropertyError.
      int k = Component(name, kXYZ, obj.is_point3() ? 3 : 2);
      if (k >= 0) return Value::flt(obj.v()[k]);
      break;
    }
    case ValueKind::Color: {
      int k = ColorComponent(name);
      if (k >= 0) return Value::flt(obj.v()[k]);
      break;
    }
    case ValueKind::Matrix3: {
      int k = MatrixRow(name);
      if (k >= 0) return Value::point3(obj.mat()[k]);
      break;
    }
    case ValueKind::Array:
      if (name == "count") return Value::integer(int(obj.arr().items.size()));
      break;
    case ValueKind::String:
      if (name == "count") return Value::integer(int(obj.str().size()));
      break;
    case ValueKind::BitArray:
      if (name == "count") return Value::integer(obj.bits().bits.GetSize());
      if (name == "numberset") return Value::integer(obj.bits().bits.NumberSet());
      if (name == "isempty") return Value::boolean(obj.bits().bits.IsEmpty());
      break;
    // Objects answer their own properties; every other kind that reaches the end raises
    // UnknownPropertyError.
    case ValueKind::Object: return obj.obj()->get_prop(ip, name);
    default: break;
  }
  throw UnknownPropertyError(name, obj);
}

// Points, colours and matrices are not changed in place. A copy with the component replaced is
// returned, and *stored_back tells the caller to assign it back to where obj came from. Arrays,
// bit arrays and objects are changed in place and return undefined with *stored_back false.
Value SetProperty(Interp& ip, const Value& obj, const std::string& name, const Value& v,
                  bool* stored_back) {
  *stored_back = false;
  switch (obj.kind()) {
    case ValueKind::Point3:
    case ValueKind::Point2: {
      int k = Component(name, kXYZ, obj.is_point3() ? 3 : 2);
      if (k < 0) break;
      float c[3] = {obj.v()[0], obj.v()[1], obj.v()[2]};
      c[k] = v.to_float();
      *stored_back = true;
      return obj.is_point3() ? Value::point3({c[0], c[1], c[2]}) : Value::point2({c[0], c[1]});
    }
    case ValueKind::Color: {
      int k = ColorComponent(name);
      if (k < 0) break;
      float c[4] = {obj.v()[0], obj.v()[1], obj.v()[2], obj.v()[3]};
      c[k] = v.to_float();
      *stored_back = true;
      return Value::color(c[0], c[1], c[2], c[3]);
    }
    case ValueKind::Matrix3: {
      int k = MatrixRow(name);
      if (k < 0) break;
      Matrix3 m = obj.mat();
      m[k] = v.to_point3();
      *stored_back = true;
      return Value::matrix3(m);
    }
    case ValueKind::Array:
      if (name == "count") {
        int n = v.to_int();
        if (n < 0 || n > kMaxArrayIndex) throw RuntimeError("array count out of range: ", v);
        // Shrinking drops the trailing items; growing adds default (undefined) values.
        obj.arr().items.resize(size_t(n));
        return Value();
      }
      break;
    case ValueKind::BitArray:
      if (name == "count") {
        int n = v.to_int();
        if (n < 0 || n > kMaxArrayIndex) throw RuntimeError("bit array count out of range: ", v);
        obj.bits().bits.SetSize(n, 1);
        return Value();
      }
      break;
    case ValueKind::Object: obj.obj()->set_prop(ip, name, v); return Value();
    default: break;
  }
  throw UnknownPropertyError(name, obj);
}

Value GetIndexed(Interp& ip, const Value& obj, const Value& index) {
  switch (obj.kind()) {
    case ValueKind::Array: {
      int k = ElementIndex(index);
      auto& items = obj.arr().items;
      // Reading past the end of an array gives undefined rather than an error, while strings,
      // points and matrices throw.
      return size_t(k) <= items.size() ? items[size_t(k - 1)] : Value();
    }
    case ValueKind::BitArray: return Value::boolean(obj.bits().bits[ElementIndex(index) - 1]);
    case ValueKind::String: {
      int k = ElementIndex(index);
      if (size_t(k) > obj.str().size()) throw RuntimeError("string index out of range: ", index);
      // A string index picks one byte as a one-character string.
      return Value::string(obj.str().substr(size_t(k - 1), 1));
    }
    case ValueKind::Point3:
    case ValueKind::Point2: {
      int k = ElementIndex(index);
      if (k > (obj.is_point3() ? 3 : 2)) throw RuntimeError("point index out of range: ", index);
      return Value::flt(obj.v()[k - 1]);
    }
    case ValueKind::Matrix3: {
      int k = ElementIndex(index);
      if (k > 4) throw RuntimeError("matrix row out of range: ", index);
      return Value::point3(obj.mat()[k - 1]);
    }
    case ValueKind::Object: return obj.obj()->get_index(ip, index);
    default: throw NoFunctionError("get", obj);
  }
}

Value SetIndexed(Interp& ip, const Value& obj, const Value& index, const Value& v,
                 bool* stored_back) {
  *stored_back = false;
  switch (obj.kind()) {
    case ValueKind::Array: {
      int k = ElementIndex(index);
      if (k > kMaxArrayIndex) throw RuntimeError("array index out of range: ", index);
      auto& items = obj.arr().items;
      // Storing past the end grows the array to k, and the gap is filled with undefined values:
      // storing at 5 into a 2-item array leaves items 3 and 4 undefined.
      if (size_t(k) > items.size()) items.resize(size_t(k));
      items[size_t(k - 1)] = v;
      return Value();
    }
    case ValueKind::BitArray: {
      int k = ElementIndex(index);
      if (k > kMaxArrayIndex) throw RuntimeError("bit array index out of range: ", index);
      BitArray& b = obj.bits().bits;
      if (k > b.GetSize()) b.SetSize(k, 1);
      b.Set(k - 1, v.to_bool());
      return Value();
    }
    case ValueKind::Point3:
    case ValueKind::Point2: {
      int k = ElementIndex(index);
      if (k > (obj.is_point3() ? 3 : 2)) throw RuntimeError("point index out of range: ", index);
      // Goes through SetProperty with the component's name, so indexed and named stores share the
      // copy and *stored_back rule.
      return SetProperty(ip, obj, kXYZ[k - 1], v, stored_back);
    }
    case ValueKind::Matrix3: {
      int k = ElementIndex(index);
      if (k > 4) throw RuntimeError("matrix row out of range: ", index);
      return SetProperty(ip, obj, kRows[k - 1], v, stored_back);
    }
    case ValueKind::Object: obj.obj()->set_index(ip, index, v); return Value();
    default: throw NoFunctionError("put", obj);
  }
}

std::vector<Value> IterItems(Interp& ip, const Value& seq) {
  // An array gives a copy of its items, so the caller can change the result without touching the
  // array.
  if (seq.is_array()) return seq.arr().items;
  if (seq.is_bitarray()) {
    std::vector<Value> r;
    const BitArray& b = seq.bits().bits;
    // A bit array walks as the 1-based indices of its set bits: bits 0 and 2 give #(1, 3).
    for (int k = 0; k < b.GetSize(); ++k)
      if (b[k]) r.push_back(Value::integer(k + 1));
    return r;
  }
  if (seq.is_object() && seq.obj()->iterable()) return seq.obj()->items(ip);
  throw RuntimeError("cannot walk through ", seq);
}
