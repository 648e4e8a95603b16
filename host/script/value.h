// Script values. A Value is a small tagged record: scalars and points live inline, everything
// else in a reference-counted heap object. Arrays, bit arrays and scene objects are shared
// by reference, as the host's script does; matrices and strings are never changed in place
// once shared, so they behave as values.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/core/bitarray.h"
#include "host/core/color.h"
#include "host/core/matrix3.h"

class INode;
class Interp;
class CallArgs;
class Value;

enum class ValueKind : std::uint8_t {
  Undefined,
  Ok,
  Bool,
  Integer,
  Float,
  String,
  Name,
  Point2,
  Point3,
  Color,
  Matrix3,
  Array,
  BitArray,
  Object,  // functions, classes, nodes, plug-in instances, interfaces ...
};

// Intrusive, single-threaded reference count: the script runs on the host's one thread.
class HeapObj {
 public:
  virtual ~HeapObj() = default;
  int refs = 0;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(T* p) : p_(p) { if (p_) ++p_->refs; }  // NOLINT: implicit by design
  Ref(const Ref& o) : p_(o.p_) { if (p_) ++p_->refs; }
  Ref(Ref&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  template <class U>
  Ref(const Ref<U>& o) : Ref(o.get()) {}  // NOLINT
  ~Ref() { release(); }
  Ref& operator=(const Ref& o) {
    if (o.p_) ++o.p_->refs;
    release();
    p_ = o.p_;
    return *this;
  }
  Ref& operator=(Ref&& o) noexcept {
    if (this != &o) {
      release();
      p_ = o.p_;
      o.p_ = nullptr;
    }
    return *this;
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  void release() {
    if (p_ && --p_->refs == 0) delete p_;
    p_ = nullptr;
  }
  T* p_ = nullptr;
};

struct StringObj : HeapObj {
  std::string s;
  explicit StringObj(std::string v) : s(std::move(v)) {}
};
struct ArrayObj : HeapObj {
  std::vector<Value> items;
  // Releases nested arrays without recursion, so a million-deep #(#(#(...))) cannot
  // overflow the stack when it goes.
  ~ArrayObj() override;
};
struct MatrixObj : HeapObj {
  Matrix3 m;
  explicit MatrixObj(const Matrix3& v) : m(v) {}
};
struct BitArrayObj : HeapObj {
  BitArray bits;
};
class ScriptObject;

class Value {
 public:
  Value() : kind_(ValueKind::Undefined) {}
  static Value ok() { return Value(ValueKind::Ok); }
  static Value boolean(bool b) { Value v(ValueKind::Bool); v.b_ = b; return v; }
  static Value integer(int i) { Value v(ValueKind::Integer); v.i_ = i; return v; }
  static Value flt(float f) { Value v(ValueKind::Float); v.f_ = f; return v; }
  static Value string(std::string s);
  static Value name(std::string s);
  static Value point2(const Point2& p);
  static Value point3(const Point3& p);
  // Components 0..255, as the host's script writes colours.
  static Value color(float r, float g, float b, float a = 255.0f);
  static Value matrix3(const Matrix3& m);
  static Value array(std::vector<Value> items = {});
  static Value bitarray(const BitArray& b);
  static Value object(ScriptObject* o);

  ValueKind kind() const { return kind_; }
  bool is_undefined() const { return kind_ == ValueKind::Undefined; }
  bool is_ok() const { return kind_ == ValueKind::Ok; }
  bool is_bool() const { return kind_ == ValueKind::Bool; }
  bool is_int() const { return kind_ == ValueKind::Integer; }
  bool is_float() const { return kind_ == ValueKind::Float; }
  bool is_number() const { return is_int() || is_float(); }
  bool is_string() const { return kind_ == ValueKind::String; }
  bool is_name() const { return kind_ == ValueKind::Name; }
  bool is_point2() const { return kind_ == ValueKind::Point2; }
  bool is_point3() const { return kind_ == ValueKind::Point3; }
  bool is_color() const { return kind_ == ValueKind::Color; }
  bool is_matrix3() const { return kind_ == ValueKind::Matrix3; }
  bool is_array() const { return kind_ == ValueKind::Array; }
  bool is_bitarray() const { return kind_ == ValueKind::BitArray; }
  bool is_object() const { return kind_ == ValueKind::Object; }
  bool is_node() const;

  // Raw access; the caller has checked the kind.
  bool b() const { return b_; }
  int i() const { return i_; }
  float f() const { return f_; }
  const float* v() const { return v_; }
  const std::string& str() const { return static_cast<StringObj*>(h_.get())->s; }
  ArrayObj& arr() const { return *static_cast<ArrayObj*>(h_.get()); }
  BitArrayObj& bits() const { return *static_cast<BitArrayObj*>(h_.get()); }
  const Matrix3& mat() const { return static_cast<MatrixObj*>(h_.get())->m; }
  ScriptObject* obj() const;
  HeapObj* heap() const { return h_.get(); }

  // Conversions with the host's conversion error ("Unable to convert: 5 to type: Node").
  int to_int() const;
  float to_float() const;
  bool to_bool() const;
  std::string to_string() const;  // strings and names as text; nothing else converts
  Point2 to_point2() const;
  Point3 to_point3() const;
  Color to_color() const;  // 0..1 floats
  Matrix3 to_matrix3() const;
  BitArray to_bitarray() const;  // script bit {1..n} is bit 0..n-1
  INode* to_node() const;        // also raises the deleted-object error

  // The literal form the host prints ("s" with quotes, #(1, 2), [1,2,3]). Arrays nested
  // deeper than a screen can show print as "#(...)".
  std::string print_form() const;
  // As `format` and `as string` write it: strings and names bare, else the print form.
  std::string format_form() const;
  // The class name the host reports for the value (Integer, Point3, Box ...).
  std::string class_name() const;

 private:
  explicit Value(ValueKind k) : kind_(k) {}
  ValueKind kind_;
  union {
    bool b_;
    int i_;
    float f_;
    float v_[4] = {0, 0, 0, 0};
  };
  Ref<HeapObj> h_;
};

// Equality as the script's == sees it: numbers by value across Integer and Float, names
// without letter case, strings with it, a string never equal to a name, arrays element-wise,
// objects by identity unless they say otherwise.
bool ValuesEqual(const Value& a, const Value& b);

// Case-insensitive helpers for identifiers, names and properties.
std::string ToLowerAscii(std::string_view s);
bool EqualsNoCase(std::string_view a, std::string_view b);

// Number formatting shared by printing and `as string`: six significant digits, floats
// keep a ".0" when they print as whole numbers.
std::string FormatFloat(float f);
std::string FormatComponent(float f);

// Everything that is not a plain value: functions, classes, nodes, instances, interfaces,
// structs. The evaluator reaches them only through this interface.
class ScriptObject : public HeapObj {
 public:
  virtual std::string print_form() const = 0;
  virtual std::string class_name() const = 0;
  // Functions, classes and methods answer true and accept calls.
  virtual bool callable() const { return false; }
  virtual Value call(Interp& ip, const CallArgs& args);
  // Properties by name; the name arrives lower-cased. Unknown ones raise the host's
  // "Unknown property" error.
  virtual Value get_prop(Interp& ip, const std::string& name);
  virtual void set_prop(Interp& ip, const std::string& name, const Value& v);
  // Elements by 1-based index (multi-materials, collections).
  virtual Value get_index(Interp& ip, const Value& index);
  virtual void set_index(Interp& ip, const Value& index, const Value& v);
  virtual bool equals(const ScriptObject& other) const { return this == &other; }
  // Scene nodes answer their node; a deleted one raises the deleted-object error.
  virtual INode* node() const { return nullptr; }
  virtual bool is_node_value() const { return false; }
  // Collections (objects, selection) and other sequences iterate like arrays.
  virtual bool iterable() const { return false; }
  virtual std::vector<Value> items(Interp& ip) const;
};
