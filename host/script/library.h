// Helpers shared by the files of the built-in library.
#pragma once
#include <string>

#include "host/script/classes.h"
#include "host/script/interp.h"

namespace lib {

// Raises the host's argument-count error unless exactly n positional arguments came.
inline void Want(const char* fn, int n, const CallArgs& a) { check_arg_count(fn, n, a); }
inline void WantRange(const char* fn, int lo, int hi, const CallArgs& a) {
  check_arg_range(fn, lo, hi, a);
}
// A class value registered as a global by the base library (Integer, Point3 ...).
Value ClassValue(Interp& ip, const std::string& name);
// A point from a Point3 value, or a Point2 widened with z = 0.
Point3 AnyPoint(const Value& v);

}  // namespace lib
