/*
 * Grows, tests and transforms an axis-aligned box that is empty when pmin exceeds pmax on any
 * axis. Adding a point to the default empty box sets both corners to it; an empty argument to +=
 * is ignored, and Contains, EnlargeBy, Scale and operator* answer false, do nothing or return
 * empty for an empty box.
 */
#include "host/core/box3.h"

#include <algorithm>

Box3& Box3::operator+=(const Point3& p) {
  pmin = Point3(std::min(pmin.x, p.x), std::min(pmin.y, p.y), std::min(pmin.z, p.z));
  pmax = Point3(std::max(pmax.x, p.x), std::max(pmax.y, p.y), std::max(pmax.z, p.z));
  return *this;
}

Box3& Box3::operator+=(const Box3& b) {
  if (b.IsEmpty()) return *this;
  *this += b.pmin;
  *this += b.pmax;
  return *this;
}

bool Box3::Contains(const Point3& p) const {
  return !IsEmpty() && p.x >= pmin.x && p.x <= pmax.x && p.y >= pmin.y && p.y <= pmax.y &&
         p.z >= pmin.z && p.z <= pmax.z;
}

void Box3::EnlargeBy(float s) {
  if (IsEmpty()) return;
  pmin -= Point3(s, s, s);
  pmax += Point3(s, s, s);
}

void Box3::Scale(float s) {
  if (IsEmpty()) return;
  Point3 c = Center(), h = (pmax - pmin) * (0.5f * s);
  pmin = c - h;
  pmax = c + h;
}

Box3 Box3::operator*(const Matrix3& tm) const {
  Box3 r;
  if (IsEmpty()) return r;
  // All eight corners are transformed, because under rotation the images of pmin and pmax alone
  // would not bound the result.
  for (int i = 0; i < 8; ++i) r += tm.PointTransform((*this)[i]);
  return r;
}
