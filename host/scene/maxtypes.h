// Identity and text types shared by the scene, the plug-in machinery and the panels.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "host/core/types.h"

// Host text is wide; literals are written _M("...").
using MCHAR = wchar_t;
using MSTR = std::wstring;
#ifndef _M
#define _M(x) L##x
#endif

using ULONG = unsigned long;
using UINT = unsigned int;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using INT_PTR = std::intptr_t;
using LRESULT = std::intptr_t;
// A loaded module: the base address of its image.
using HINSTANCE = void*;

using SClass_ID = ULONG;

class Class_ID {
 public:
  constexpr Class_ID() = default;
  constexpr Class_ID(ULONG a, ULONG b) : a_(a), b_(b) {}
  constexpr ULONG PartA() const { return a_; }
  constexpr ULONG PartB() const { return b_; }
  void SetPartA(ULONG a) { a_ = a; }
  void SetPartB(ULONG b) { b_ = b; }
  constexpr bool operator==(const Class_ID& o) const { return a_ == o.a_ && b_ == o.b_; }
  constexpr bool operator!=(const Class_ID& o) const { return !(*this == o); }
  constexpr bool operator<(const Class_ID& o) const {
    return a_ < o.a_ || (a_ == o.a_ && b_ < o.b_);
  }

 private:
  ULONG a_ = 0xFFFFFFFF, b_ = 0xFFFFFFFF;
};

class Interface_ID {
 public:
  constexpr Interface_ID() = default;
  constexpr Interface_ID(ULONG a, ULONG b) : a_(a), b_(b) {}
  constexpr ULONG PartA() const { return a_; }
  constexpr ULONG PartB() const { return b_; }
  constexpr bool operator==(const Interface_ID& o) const { return a_ == o.a_ && b_ == o.b_; }
  constexpr bool operator!=(const Interface_ID& o) const { return !(*this == o); }

 private:
  ULONG a_ = 0, b_ = 0;
};

// Super classes with fixed values.
constexpr SClass_ID GEOMOBJECT_CLASS_ID = 0x10;
constexpr SClass_ID CAMERA_CLASS_ID = 0x20;
constexpr SClass_ID LIGHT_CLASS_ID = 0x30;
constexpr SClass_ID SHAPE_CLASS_ID = 0x40;
constexpr SClass_ID HELPER_CLASS_ID = 0x50;
constexpr SClass_ID OSM_CLASS_ID = 0x810;
constexpr SClass_ID WSM_CLASS_ID = 0x820;
constexpr SClass_ID WSM_OBJECT_CLASS_ID = 0x830;
constexpr SClass_ID SCENE_EXPORT_CLASS_ID = 0xA20;
// Super classes whose values are this host's own.
constexpr SClass_ID GEN_DERIVOB_CLASS_ID = 0x80;
constexpr SClass_ID WSM_DERIVOB_CLASS_ID = 0x81;
constexpr SClass_ID PARAMETER_BLOCK2_CLASS_ID = 0x82;
constexpr SClass_ID BASENODE_CLASS_ID = 0x1;
constexpr SClass_ID MATERIAL_CLASS_ID = 0xC00;
constexpr SClass_ID TEXMAP_CLASS_ID = 0xC10;
constexpr SClass_ID CTRL_FLOAT_CLASS_ID = 0x9003;
constexpr SClass_ID CTRL_POINT3_CLASS_ID = 0x900B;
constexpr SClass_ID CTRL_MATRIX3_CLASS_ID = 0x9008;
constexpr SClass_ID UTILITY_CLASS_ID = 0x1020;
constexpr SClass_ID UVGEN_CLASS_ID = 0xC20;  // texture coordinate generators of maps

// Results of Save and Load.
enum IOResult { IO_OK = 0, IO_ERROR = 1, IO_END = 2 };

// Text conversions between host wide text and UTF-8 (the narrow code page of this host).
std::string WideToUtf8(const MSTR& w);
MSTR Utf8ToWide(const std::string& s);
