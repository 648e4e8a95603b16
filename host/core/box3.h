// Box3: an axis-aligned box that starts empty and grows by points.
#pragma once
#include "host/core/matrix3.h"

class Box3 {
 public:
  Point3 pmin{1e30f, 1e30f, 1e30f};
  Point3 pmax{-1e30f, -1e30f, -1e30f};

  Box3() = default;
  Box3(const Point3& a, const Point3& b) : pmin(a), pmax(b) {}

  void Init() { *this = Box3(); }
  bool IsEmpty() const { return pmin.x > pmax.x || pmin.y > pmax.y || pmin.z > pmax.z; }
  Point3 Min() const { return pmin; }
  Point3 Max() const { return pmax; }
  Point3 Width() const { return IsEmpty() ? Point3() : pmax - pmin; }
  Point3 Center() const { return (pmin + pmax) * 0.5f; }
  // Corner i: bit 0 picks max x, bit 1 max y, bit 2 max z.
  Point3 operator[](int i) const {
    return {(i & 1) ? pmax.x : pmin.x, (i & 2) ? pmax.y : pmin.y, (i & 4) ? pmax.z : pmin.z};
  }
  Box3& operator+=(const Point3& p);
  Box3& operator+=(const Box3& b);
  Box3 operator+(const Box3& b) const { Box3 r = *this; return r += b; }
  bool Contains(const Point3& p) const;
  void EnlargeBy(float s);
  void Scale(float s);
  void Translate(const Point3& p) { pmin += p; pmax += p; }
  // The box of the eight transformed corners.
  Box3 operator*(const Matrix3& tm) const;
  bool operator==(const Box3& b) const { return pmin == b.pmin && pmax == b.pmax; }
};
