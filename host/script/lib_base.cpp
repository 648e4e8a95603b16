// The base library: printing and formatting, classes and conversions, errors, constants.
#include <chrono>
#include <cstdio>
#include <random>

#include "host/script/ast.h"
#include "host/script/library.h"

namespace lib {

// Reads the global that holds a class value. ClassOf turns an undefined result into a name, so a
// class that was never registered as a global still gives a usable result.
Value ClassValue(Interp& ip, const std::string& name) {
  return ip.ReadGlobal(ip.Global(name));
}

// Widens a Point2 to a Point3 with z = 0, so dot and distance in the math library accept either
// kind or a mix of the two. Anything else goes through to_point3 and its own conversion rules.
Point3 AnyPoint(const Value& v) {
  if (v.is_point2()) return {v.v()[0], v.v()[1], 0.0f};
  return v.to_point3();
}

}  // namespace lib

namespace {

using lib::Want;

// The formatting of formattedPrint: a printf conversion such as "8.3f", "d", "x", "s".
std::string Formatted(const Value& v, const std::string& conversion) {
  // Flag, width and precision characters are gathered from anywhere in the conversion, and the
  // last character is the conversion letter. So "8.3f" builds "%8.3f", and an empty conversion
  // builds "%g".
  std::string flags;
  for (char c : conversion)
    if (std::string("-+ #0123456789.").find(c) != std::string::npos) flags += c;
  char conv = conversion.empty() ? 'g' : conversion.back();
  // Refuse lengths that would overflow the buffer below.
  if (flags.size() > 8) flags = flags.substr(0, 8);
  char buf[512];
  std::string f = "%" + flags;
  // Integer letters pass to_int and float letters pass a double, matching what snprintf reads for
  // each. Any other letter raises before a format string is used.
  switch (conv) {
    case 'd':
    case 'i':
    case 'x':
    case 'X':
    case 'o':
    case 'u': {
      f += conv;
      std::snprintf(buf, sizeof buf, f.c_str(), v.to_int());
      return buf;
    }
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G': {
      f += conv;
      std::snprintf(buf, sizeof buf, f.c_str(), double(v.to_float()));
      return buf;
    }
    case 's': {
      f += 's';
      std::string s = v.format_form();
      // A string longer than 400 characters is returned without its flags, so the 512-byte buffer
      // never cuts a long string short.
      if (s.size() > 400) return s;
      std::snprintf(buf, sizeof buf, f.c_str(), s.c_str());
      return buf;
    }
    default: throw RuntimeError("formattedPrint: bad format \"" + conversion + "\"");
  }
}

Value Print(Interp& ip, const CallArgs& a) {
  Want("print", 1, a);
  // Returns its argument, so print can wrap an expression and pass the value on.
  ip.Print(a[0].print_form() + "\n");
  return a[0];
}

// format "text % and %\n" a b: each % takes the next argument; a % left over is written
// as it is.
Value Format(Interp& ip, const CallArgs& a) {
  if (a.size() < 1) throw ArgCountError("format", 1, 0);
  std::string fmt = a[0].to_string(), out;
  int next = 1;
  for (char c : fmt) {
    // Each % takes the next argument. For example, format "% of %\n" 3 4 writes "3 of 4" and a
    // newline, and format "100%" with no further arguments writes "100%". Arguments beyond the
    // marks are ignored, and no newline is added.
    if (c == '%' && next < a.size()) {
      out += a[next++].format_form();
    } else {
      out += c;
    }
  }
  ip.Print(out);
  return Value::ok();
}

Value FormattedPrint(Interp&, const CallArgs& a) {
  Want("formattedPrint", 1, a);
  // The format keyword defaults to "g". The result is returned as a string, not printed.
  return Value::string(Formatted(a[0], a.key_or("format", Value::string("g")).to_string()));
}

Value ClassOf(Interp& ip, const CallArgs& a) {
  Want("classOf", 1, a);
  Value c = lib::ClassValue(ip, a[0].class_name());
  return c.is_undefined() ? Value::name(a[0].class_name()) : c;
}

Value IsKindOf(Interp& ip, const CallArgs& a) {
  Want("isKindOf", 2, a);
  // Builds a one-argument list without keywords so that ClassOf's arity check passes. A match is
  // either the same class value or a class name equal, ignoring case, to the second argument's
  // format form, so a class given as a name also matches.
  Value c = ClassOf(ip, CallArgs(&a[0], 1, nullptr, 0));
  return Value::boolean(ValuesEqual(c, a[1]) ||
                        EqualsNoCase(a[0].class_name(), a[1].format_form()));
}

Value GetCurrentException(Interp& ip, const CallArgs& a) {
  Want("getCurrentException", 0, a);
  return Value::string(ip.current_exception);
}

Value Throw(Interp& ip, const CallArgs& a) {
  lib::WantRange("throw", 0, 1, a);
  // With no argument, rethrows the exception being handled. A stored text of the form "-- Kind:
  // message" is raised again as that kind; for example, "-- Type error: bad" gives kind "Type
  // error" and message "bad". Any other text becomes a runtime error.
  if (a.size() == 0) {
    if (ip.current_exception.empty()) throw RuntimeError("throw outside a catch");
    std::string t = ip.current_exception;
    // "-- Kind: message" back into its parts.
    size_t colon = t.find(": ");
    if (t.rfind("-- ", 0) == 0 && colon != std::string::npos)
      throw ScriptError(t.substr(3, colon - 3), t.substr(colon + 2));
    throw RuntimeError(t);
  }
  // With an argument, raises a runtime error whose message is the argument's format form.
  throw RuntimeError(a[0].format_form());
}

Value MakePoint3(Interp&, const CallArgs& a) {
  Want("Point3", 3, a);
  return Value::point3({a[0].to_float(), a[1].to_float(), a[2].to_float()});
}
Value MakePoint2(Interp&, const CallArgs& a) {
  Want("Point2", 2, a);
  return Value::point2({a[0].to_float(), a[1].to_float()});
}
Value MakeColor(Interp&, const CallArgs& a) {
  lib::WantRange("color", 3, 4, a);
  // Alpha defaults to 255 when only red, green and blue are given.
  return Value::color(a[0].to_float(), a[1].to_float(), a[2].to_float(),
                      a.size() > 3 ? a[3].to_float() : 255.0f);
}
Value MakeMatrix3(Interp&, const CallArgs& a) {
  // A single argument must be 0 or 1 and goes to the one-value Matrix3 constructor. Otherwise
  // exactly four rows are required, each converted to a Point3.
  if (a.size() == 1) {
    int k = a[0].to_int();
    if (k != 0 && k != 1) throw RuntimeError("matrix3 takes 0 or 1, got: ", a[0]);
    return Value::matrix3(Matrix3(k));
  }
  if (a.size() != 4) throw ArgCountError("matrix3", 4, a.size());
  return Value::matrix3(
      Matrix3(a[0].to_point3(), a[1].to_point3(), a[2].to_point3(), a[3].to_point3()));
}
Value MakeArray(Interp&, const CallArgs& a) {
  Want("Array", 0, a);
  return Value::array();
}
Value MakeBitArray(Interp&, const CallArgs& a) {
  Want("BitArray", 0, a);
  return Value::bitarray(BitArray());
}

std::mt19937& Rng() {
  // The seed is fixed, so scripts get the same sequence on every run until seed is called. random
  // and seed share this one generator.
  static std::mt19937 r(12345);
  return r;
}

Value Random(Interp&, const CallArgs& a) {
  Want("random", 2, a);
  if (a[0].is_int() && a[1].is_int()) {
    // Two integers give an inclusive integer range in either order, so random 5 1 yields 1 to 5.
    // If either argument is a float, the result is a float between the two.
    int lo = std::min(a[0].i(), a[1].i()), hi = std::max(a[0].i(), a[1].i());
    return Value::integer(std::uniform_int_distribution<int>(lo, hi)(Rng()));
  }
  float lo = a[0].to_float(), hi = a[1].to_float();
  if (lo > hi) std::swap(lo, hi);
  return Value::flt(std::uniform_real_distribution<float>(lo, hi)(Rng()));
}

Value Seed(Interp&, const CallArgs& a) {
  Want("seed", 1, a);
  // The integer is cast to unsigned, so negative seeds are accepted and wrap.
  Rng().seed(unsigned(a[0].to_int()));
  return Value::ok();
}

Value TimeStamp(Interp&, const CallArgs& a) {
  Want("timeStamp", 0, a);
  using namespace std::chrono;
  // steady_clock has no fixed epoch, so only differences between stamps mean anything. Masking to
  // 31 bits keeps the result non-negative; it wraps every 2^31 ms, about 24.8 days.
  auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  return Value::integer(int(ms & 0x7fffffff));
}

// Accepts any arguments and does nothing.
Value Gc(Interp&, const CallArgs&) { return Value::ok(); }

}  // namespace

void RegisterBaseLibrary(Interp& ip) {
  ip.DefineFn("print", Print);
  ip.DefineFn("format", Format);
  ip.DefineFn("formattedPrint", FormattedPrint);
  ip.DefineFn("classOf", ClassOf);
  ip.DefineFn("isKindOf", IsKindOf);
  ip.DefineFn("getCurrentException", GetCurrentException);
  ip.DefineFn("throw", Throw);
  ip.DefineFn("random", Random);
  ip.DefineFn("seed", Seed);
  ip.DefineFn("timeStamp", TimeStamp);
  ip.DefineFn("gc", Gc);

  // Each class is defined as a global holding a class value. Entries with a null constructor get a
  // class value without one.
  struct {
    const char* name;
    PrimitiveFn ctor;
  } classes[] = {
      {"Integer", nullptr},  {"Float", nullptr},          {"String", nullptr},
      {"Name", nullptr},     {"BooleanClass", nullptr},   {"UndefinedClass", nullptr},
      {"OkClass", nullptr},  {"Point2", MakePoint2},      {"Point3", MakePoint3},
      {"Color", MakeColor},  {"Matrix3", MakeMatrix3},    {"Array", MakeArray},
      {"BitArray", MakeBitArray}, {"ScriptFunction", nullptr}, {"Primitive", nullptr},
  };
  for (auto& c : classes) ip.Define(c.name, Value::object(new ValueClass(c.name, c.ctor)));

  ip.Define("pi", Value::flt(PI));
  ip.Define("e", Value::flt(2.718281828f));
  ip.Define("x_axis", Value::point3(Point3::XAxis));
  ip.Define("y_axis", Value::point3(Point3::YAxis));
  ip.Define("z_axis", Value::point3(Point3::ZAxis));
  struct {
    const char* name;
    float r, g, b;
  } colors[] = {{"red", 255, 0, 0},     {"green", 0, 255, 0},    {"blue", 0, 0, 255},
                {"white", 255, 255, 255}, {"black", 0, 0, 0},    {"yellow", 255, 255, 0},
                {"orange", 255, 128, 0}, {"gray", 128, 128, 128}};
  // Components are on the 0..255 scale, and the three-argument color is used.
  for (auto& c : colors) ip.Define(c.name, Value::color(c.r, c.g, c.b));
}

void RegisterCoreLibrary(Interp& ip) {
  RegisterBaseLibrary(ip);
  RegisterMathLibrary(ip);
  RegisterStringLibrary(ip);
  RegisterArrayLibrary(ip);
  RegisterSceneLibrary(ip);
}
