/*
 * Keeps a shape's splines as heap pointers the shape owns. Copying deep-copies each Spline3D, and
 * deleting a spline frees it. Every add or remove resets splineCount to splines.size(), so the
 * bounds test in GetSpline stays right. The settings and the selection travel with copies, and
 * UpdateSels resizes the selection to the current count.
 */
#include "host/shape/bezier_shape.h"

BezierShape& BezierShape::operator=(const BezierShape& o) {
  // Self-assignment has to return early, because NewShape would otherwise delete the very splines
  // about to be copied.
  if (this == &o) return *this;
  // The old splines are freed before the deep copy, so assignment drops them rather than leaking
  // them.
  NewShape();
  for (const Spline3D* s : o.splines) splines.push_back(new Spline3D(*s));
  splineCount = int(splines.size());
  steps = o.steps;
  optimize = o.optimize;
  steps_adaptive = o.steps_adaptive;
  splineSel = o.splineSel;
  return *this;
}

Spline3D* BezierShape::NewSpline(int itype, int dtype, int ptype) {
  return AddSpline(new Spline3D(itype, dtype, ptype));
}

Spline3D* BezierShape::AddSpline(Spline3D* spline) {
  // A null spline is ignored and the count stays as it was.
  if (!spline) return nullptr;
  splines.push_back(spline);
  splineCount = int(splines.size());
  return spline;
}

bool BezierShape::DeleteSpline(int i) {
  if (i < 0 || i >= splineCount) return false;
  delete splines[i];
  splines.erase(splines.begin() + i);
  splineCount = int(splines.size());
  return true;
}

void BezierShape::NewShape() {
  for (Spline3D* s : splines) delete s;
  splines.clear();
  splineCount = 0;
}

void BezierShape::InvalidateGeomCache() {
  for (Spline3D* s : splines) s->InvalidateGeomCache();
}

void BezierShape::UpdateSels() { splineSel.SetSize(splineCount, 1); }

Box3 BezierShape::BuildBoundingBox() const {
  Box3 b;
  for (const Spline3D* s : splines) b += s->Bound();
  return b;
}

void BezierShape::Transform(const Matrix3& tm) {
  for (Spline3D* s : splines) s->Transform(tm);
}

bool BezierShape::operator==(const BezierShape& o) const {
  // Equality looks at the count, steps and each spline in order; optimize, steps_adaptive and
  // splineSel are not compared.
  if (splineCount != o.splineCount || steps != o.steps) return false;
  for (int i = 0; i < splineCount; ++i)
    if (!(*splines[i] == *o.splines[i])) return false;
  return true;
}
