// BezierShape: the splines of a shape object, owned by it, with interpolation settings.
#pragma once
#include <vector>

#include "host/core/bitarray.h"
#include "host/shape/spline3d.h"

class BezierShape {
 public:
  BezierShape() = default;
  BezierShape(const BezierShape& o) { *this = o; }
  BezierShape& operator=(const BezierShape& o);
  ~BezierShape() { NewShape(); }

  // Kept equal to splines.size().
  int splineCount = 0;
  std::vector<Spline3D*> splines;
  int steps = 6;          // interpolation steps per segment
  bool optimize = false;
  bool steps_adaptive = false;
  BitArray splineSel;     // one bit per spline, resized by UpdateSels

  Spline3D* GetSpline(int i) const { return i >= 0 && i < splineCount ? splines[i] : nullptr; }
  // A new empty spline appended to the shape.
  Spline3D* NewSpline(int itype = KTYPE_CORNER, int dtype = KTYPE_BEZIER, int ptype = PARAM_UNIFORM);
  // Appends a spline the shape then owns; returns it.
  Spline3D* AddSpline(Spline3D* spline);
  // Deletes spline i; later splines move down. False when out of range.
  bool DeleteSpline(int i);
  // Removes every spline.
  void NewShape();
  void InvalidateGeomCache();
  void UpdateSels();
  Box3 BuildBoundingBox() const;
  void Transform(const Matrix3& tm);
  bool operator==(const BezierShape& o) const;
};
