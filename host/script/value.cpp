// Value construction, printing, conversion and equality.
#include "host/script/value.h"

#include <cmath>
#include <cstdio>

#include "host/script/errors.h"
#include "host/script/primitives.h"

// Names use the same heap object as strings; only the kind tag keeps them apart for printing and
// equality.
Value Value::string(std::string s) {
  Value v(ValueKind::String);
  v.h_ = new StringObj(std::move(s));
  return v;
}
Value Value::name(std::string s) {
  Value v(ValueKind::Name);
  v.h_ = new StringObj(std::move(s));
  return v;
}
// z and w are zeroed so a Point2 carries no leftover components.
Value Value::point2(const Point2& p) {
  Value v(ValueKind::Point2);
  v.v_[0] = p.x;
  v.v_[1] = p.y;
  v.v_[2] = v.v_[3] = 0;
  return v;
}
Value Value::point3(const Point3& p) {
  Value v(ValueKind::Point3);
  v.v_[0] = p.x;
  v.v_[1] = p.y;
  v.v_[2] = p.z;
  v.v_[3] = 0;
  return v;
}
// Components stay on the 0..255 scale as given. to_color divides by 255 and drops alpha, so (color
// 255 0 0) converts to 1, 0, 0.
Value Value::color(float r, float g, float b, float a) {
  Value v(ValueKind::Color);
  v.v_[0] = r;
  v.v_[1] = g;
  v.v_[2] = b;
  v.v_[3] = a;
  return v;
}
Value Value::matrix3(const Matrix3& m) {
  Value v(ValueKind::Matrix3);
  v.h_ = new MatrixObj(m);
  return v;
}
Value Value::array(std::vector<Value> items) {
  Value v(ValueKind::Array);
  auto* a = new ArrayObj;
  a->items = std::move(items);
  v.h_ = a;
  return v;
}
Value Value::bitarray(const BitArray& b) {
  Value v(ValueKind::BitArray);
  auto* o = new BitArrayObj;
  o->bits = b;
  v.h_ = o;
  return v;
}
// A null pointer gives undefined, so every Object value has a target for obj() to return.
Value Value::object(ScriptObject* o) {
  if (!o) return Value();
  Value v(ValueKind::Object);
  v.h_ = o;
  return v;
}

// The cast checks no kind, so callers must test is_object first, as is_node and to_node do.
ScriptObject* Value::obj() const { return static_cast<ScriptObject*>(h_.get()); }
bool Value::is_node() const { return is_object() && obj()->is_node_value(); }

int Value::to_int() const {
  if (is_int()) return i_;
  // Floats truncate toward zero (3.9 gives 3, -3.9 gives -3). The 2.1e9 bound keeps the result
  // inside int range; NaN, infinities and larger magnitudes raise the conversion error.
  if (is_float() && std::isfinite(f_) && std::fabs(f_) < 2.1e9f) return int(f_);
  throw ConversionError(*this, "Integer");
}
float Value::to_float() const {
  if (is_float()) return f_;
  // Integers widen to float, which rounds above 2^24: 16777217 becomes 16777216.0.
  if (is_int()) return float(i_);
  throw ConversionError(*this, "Float");
}
// Only booleans convert; 0, 1 and undefined raise.
bool Value::to_bool() const {
  if (is_bool()) return b_;
  throw ConversionError(*this, "Boolean");
}
std::string Value::to_string() const {
  if (is_string() || is_name()) return str();
  throw ConversionError(*this, "String");
}
Point2 Value::to_point2() const {
  if (is_point2()) return {v_[0], v_[1]};
  throw ConversionError(*this, "Point2");
}
Point3 Value::to_point3() const {
  if (is_point3()) return {v_[0], v_[1], v_[2]};
  throw ConversionError(*this, "Point3");
}
Color Value::to_color() const {
  if (is_color()) return {v_[0] / 255.0f, v_[1] / 255.0f, v_[2] / 255.0f};
  throw ConversionError(*this, "Color");
}
Matrix3 Value::to_matrix3() const {
  if (is_matrix3()) return mat();
  throw ConversionError(*this, "Matrix3");
}
BitArray Value::to_bitarray() const {
  if (is_bitarray()) return bits().bits;
  throw ConversionError(*this, "BitArray");
}
INode* Value::to_node() const {
  // node() itself raises the deleted-object error for a removed node; this conversion error is
  // only for values that are not nodes.
  if (is_object() && obj()->is_node_value()) return obj()->node();
  throw ConversionError(*this, "Node");
}

// Only ASCII A-Z are folded; every other byte, including UTF-8 sequences, passes unchanged.
std::string ToLowerAscii(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return r;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  // Folding is byte for byte, so different lengths can never match.
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k) {
    char x = a[k], y = b[k];
    if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string FormatComponent(float f) {
  // -0 compares equal to 0, so this assignment turns negative zero into positive zero.
  if (f == 0) f = 0;  // no "-0" inside points
  char buf[32];
  // %.6g keeps six significant digits and switches to exponent form for large or small magnitudes:
  // 1234567 prints as 1.23457e+06.
  std::snprintf(buf, sizeof buf, "%.6g", double(f));
  return buf;
}

std::string FormatFloat(float f) {
  std::string s = FormatComponent(f);
  // %.6g prints 3.0 as "3", which gets ".0" back. "1e+10" already has an exponent, and inf or nan
  // are not finite, so those stay as they are.
  if (std::isfinite(f) && s.find_first_of(".e") == std::string::npos) s += ".0";
  return s;
}

namespace {

// Only quote, backslash, newline, tab and carriage return are escaped; other bytes are copied raw.
std::string QuoteString(const std::string& s) {
  std::string r = "\"";
  for (char c : s) {
    switch (c) {
      case '"': r += "\\\""; break;
      case '\\': r += "\\\\"; break;
      case '\n': r += "\\n"; break;
      case '\t': r += "\\t"; break;
      case '\r': r += "\\r"; break;
      default: r += c;
    }
  }
  return r + "\"";
}

// Bytes from 0x80 up count as name characters, so UTF-8 names print bare. An empty name is not
// plain and prints as #''.
bool PlainName(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_' || (unsigned char)c >= 0x80;
    if (!ok) return false;
  }
  return true;
}

// Runs of set bits print as ranges with 1-based numbers: bits 0, 1, 2 and 4 print as #{1..3, 5},
// and no set bits print as #{}.
std::string PrintBits(const BitArray& b) {
  std::string r = "#{";
  bool first = true;
  int n = b.GetSize();
  for (int i = 0; i < n;) {
    if (!b[i]) {
      ++i;
      continue;
    }
    int j = i;
    while (j + 1 < n && b[j + 1]) ++j;
    if (!first) r += ", ";
    first = false;
    r += std::to_string(i + 1);
    if (j > i) r += ".." + std::to_string(j + 1);
    i = j + 1;
  }
  return r + "}";
}

std::string PrintPoint(const float* v, int n) {
  std::string r = "[";
  for (int k = 0; k < n; ++k) {
    // Components are joined by a comma without a space: [1,2,3].
    if (k) r += ",";
    r += FormatComponent(v[k]);
  }
  return r + "]";
}

}  // namespace

// The outermost destructor owns the queue mine. Destructors nested inside it find pending set and
// only hand over their sole-owned child arrays.
ArrayObj::~ArrayObj() {
  static thread_local std::vector<Value>* pending = nullptr;
  std::vector<Value> mine;
  std::vector<Value>& queue = pending ? *pending : mine;
  for (Value& v : items)
    if (v.is_array() && v.heap()->refs == 1) queue.push_back(std::move(v));
  items.clear();
  if (pending) return;  // an outer destructor is draining the queue
  // The loop moves each array out and pops it, and its last reference ends with the loop body. Its
  // destructor, seeing pending, pushes its own children onto mine, so the loop drains any depth
  // with constant stack.
  pending = &mine;
  while (!mine.empty()) {
    Value v = std::move(mine.back());
    mine.pop_back();
  }
  // Reset so the next top-level destruction on this thread starts its own queue.
  pending = nullptr;
}

namespace {
// Printing deeper than this would only make an unreadable line (and could exhaust the stack).
constexpr int kMaxPrintDepth = 100;
thread_local int print_depth = 0;
constexpr int kMaxCompareDepth = 1000;
thread_local int compare_depth = 0;

// Counts depth for the life of a scope, so every return or throw undoes its increment.
struct DepthCount {
  int& d;
  explicit DepthCount(int& x) : d(x) { ++d; }
  ~DepthCount() { --d; }
};
}  // namespace

std::string Value::print_form() const {
  switch (kind_) {
    case ValueKind::Undefined: return "undefined";
    case ValueKind::Ok: return "OK";
    case ValueKind::Bool: return b_ ? "true" : "false";
    case ValueKind::Integer: return std::to_string(i_);
    case ValueKind::Float: return FormatFloat(f_);
    case ValueKind::String: return QuoteString(str());
    case ValueKind::Name: return PlainName(str()) ? "#" + str() : "#'" + str() + "'";
    case ValueKind::Point2: return PrintPoint(v_, 2);
    case ValueKind::Point3: return PrintPoint(v_, 3);
    case ValueKind::Color: {
      std::string r = "(color " + FormatComponent(v_[0]) + " " + FormatComponent(v_[1]) + " " +
                      FormatComponent(v_[2]);
      // Alpha is left out at its default 255: (color 255 0 0).
      if (v_[3] != 255.0f) {
        r += ' ';
        r += FormatComponent(v_[3]);
      }
      r += ')';
      return r;
    }
    case ValueKind::Matrix3: {
      const Matrix3& m = mat();
      std::string r = "(matrix3";
      // All four stored rows print, so the identity prints as (matrix3 [1,0,0] [0,1,0] [0,0,1]
      // [0,0,0]).
      for (int k = 0; k < 4; ++k) {
        float row[3] = {m[k].x, m[k].y, m[k].z};
        r += ' ';
        r += PrintPoint(row, 3);
      }
      r += ')';
      return r;
    }
    case ValueKind::Array: {
      DepthCount depth(print_depth);
      // The count is raised before the test, so the 101st nested level prints "#(...)" while the
      // levels outside it print normally.
      if (print_depth > kMaxPrintDepth) return "#(...)";
      std::string r = "#(";
      const auto& items = arr().items;
      for (size_t k = 0; k < items.size(); ++k) {
        if (k) r += ", ";
        r += items[k].print_form();
      }
      return r + ")";
    }
    case ValueKind::BitArray: return PrintBits(bits().bits);
    case ValueKind::Object: return obj()->print_form();
  }
  // Reached only for a kind value outside the enumerators.
  return "undefined";
}

std::string Value::format_form() const {
  // Strings and names print bare here: "abc" gives abc and #foo gives foo.
  if (is_string() || is_name()) return str();
  return print_form();
}

std::string Value::class_name() const {
  switch (kind_) {
    case ValueKind::Undefined: return "UndefinedClass";
    case ValueKind::Ok: return "OkClass";
    case ValueKind::Bool: return "BooleanClass";
    case ValueKind::Integer: return "Integer";
    case ValueKind::Float: return "Float";
    case ValueKind::String: return "String";
    case ValueKind::Name: return "Name";
    case ValueKind::Point2: return "Point2";
    case ValueKind::Point3: return "Point3";
    case ValueKind::Color: return "Color";
    case ValueKind::Matrix3: return "Matrix3";
    case ValueKind::Array: return "Array";
    case ValueKind::BitArray: return "BitArray";
    case ValueKind::Object: return obj()->class_name();
  }
  return "UndefinedClass";
}

bool ValuesEqual(const Value& a, const Value& b) {
  if (a.is_number() && b.is_number()) {
    // Two integers compare exactly; as floats, 16777217 would equal 16777216.
    if (a.is_int() && b.is_int()) return a.i() == b.i();
    // Mixed Integer and Float compare as floats, so 1 == 1.0 is true.
    return a.to_float() == b.to_float();
  }
  // Different kinds never match, so "a" and #a are unequal, as are undefined and OK.
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case ValueKind::Undefined:
    case ValueKind::Ok: return true;
    case ValueKind::Bool: return a.b() == b.b();
    case ValueKind::String: return a.str() == b.str();
    case ValueKind::Name: return EqualsNoCase(a.str(), b.str());
    case ValueKind::Point2: return a.v()[0] == b.v()[0] && a.v()[1] == b.v()[1];
    case ValueKind::Point3:
      return a.v()[0] == b.v()[0] && a.v()[1] == b.v()[1] && a.v()[2] == b.v()[2];
    case ValueKind::Color:
      return a.v()[0] == b.v()[0] && a.v()[1] == b.v()[1] && a.v()[2] == b.v()[2] &&
             a.v()[3] == b.v()[3];
    case ValueKind::Matrix3: return a.mat() == b.mat();
    case ValueKind::Array: {
      // The same heap object is equal at once, which also settles an array that contains itself
      // compared with itself.
      if (a.heap() == b.heap()) return true;
      DepthCount depth(compare_depth);
      // Beyond 1000 nested levels the comparison throws instead of recursing further.
      if (compare_depth > kMaxCompareDepth)
        throw RuntimeError("arrays nested too deeply to compare");
      const auto &x = a.arr().items, &y = b.arr().items;
      if (x.size() != y.size()) return false;
      for (size_t k = 0; k < x.size(); ++k)
        if (!ValuesEqual(x[k], y[k])) return false;
      return true;
    }
    case ValueKind::BitArray: {
      // Compare the set bits only: #{1..3} equals itself whatever size it was grown to.
      const BitArray &x = a.bits().bits, &y = b.bits().bits;
      int n = std::max(x.GetSize(), y.GetSize());
      for (int k = 0; k < n; ++k)
        if (x[k] != y[k]) return false;
      return true;
    }
    // This delegates to the object; the base ScriptObject::equals compares identity.
    case ValueKind::Object: return a.obj()->equals(*b.obj());
    default: return false;
  }
}

// These base versions raise the host's errors, so a subclass overrides only the operations it
// supports.
Value ScriptObject::call(Interp&, const CallArgs&) {
  throw TypeError("Call", Value::object(this), "function or class");
}
Value ScriptObject::get_prop(Interp&, const std::string& name) {
  throw UnknownPropertyError(name, Value::object(this));
}
void ScriptObject::set_prop(Interp&, const std::string& name, const Value&) {
  throw UnknownPropertyError(name, Value::object(this));
}
Value ScriptObject::get_index(Interp&, const Value&) {
  throw NoFunctionError("get", Value::object(this));
}
void ScriptObject::set_index(Interp&, const Value&, const Value&) {
  throw NoFunctionError("put", Value::object(this));
}
std::vector<Value> ScriptObject::items(Interp&) const { return {}; }
