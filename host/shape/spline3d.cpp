/*
 * Holds a spline's knots, each with a point and absolute in and out handles. Setters mark dirty_,
 * and readers of handles or whole knots call Refresh first. ComputeBezPoints clears dirty_ and
 * rebuilds the handles of corner and auto knots from the current points. Knots of other types keep
 * the handles they were given.
 */
#include "host/shape/spline3d.h"

#include <algorithm>

bool SplineKnot::operator==(const SplineKnot& o) const {
  return ktype_ == o.ktype_ && ltype_ == o.ltype_ && p_ == o.p_ && in_ == o.in_ &&
         out_ == o.out_ && std::equal(aux_, aux_ + 9, o.aux_) && flags_ == o.flags_;
}

Spline3D::Spline3D(int itype, int dtype, int ptype) : itype_(itype), dtype_(dtype), ptype_(ptype) {}

// An open spline of n knots has n-1 segments and a closed one has n, the last joining knot n-1
// back to 0. For example, 4 open knots give 3 segments.
int Spline3D::Segments() const {
  int n = KnotCount();
  if (n == 0) return 0;
  return closed_ ? n : n - 1;
}

SplineKnot Spline3D::GetKnot(int k) {
  if (!Valid(k)) return SplineKnot();
  Refresh();
  return knots_[k];
}

bool Spline3D::SetKnot(int k, const SplineKnot& knot) {
  if (!Valid(k)) return false;
  knots_[k] = knot;
  dirty_ = true;
  return true;
}

int Spline3D::AddKnot(const SplineKnot& knot, int where) {
  // Any out-of-range position, such as -1, appends: with 3 knots, where 5 adds at index 3 and
  // returns 3.
  if (where < 0 || where >= KnotCount()) {
    knots_.push_back(knot);
    where = KnotCount() - 1;
  } else {
    knots_.insert(knots_.begin() + where, knot);
  }
  dirty_ = true;
  return where;
}

bool Spline3D::DeleteKnot(int k) {
  if (!Valid(k)) return false;
  knots_.erase(knots_.begin() + k);
  dirty_ = true;
  return true;
}

int Spline3D::GetKnotType(int k) const { return Valid(k) ? knots_[k].Ktype() : -1; }

bool Spline3D::SetKnotType(int k, int type) {
  // The accepted types are those in the enum range from KTYPE_AUTO to KTYPE_BEZIER_CORNER.
  if (!Valid(k) || type < KTYPE_AUTO || type > KTYPE_BEZIER_CORNER) return false;
  Refresh();  // so that the handles kept are the ones computed for the old type
  knots_[k].SetKtype(type);
  dirty_ = true;
  return true;
}

int Spline3D::GetLineType(int k) const { return Valid(k) ? knots_[k].Ltype() : -1; }

bool Spline3D::SetLineType(int k, int type) {
  if (!Valid(k) || (type != LTYPE_CURVE && type != LTYPE_LINE)) return false;
  knots_[k].SetLtype(type);
  dirty_ = true;
  return true;
}

Point3 Spline3D::GetKnotPoint(int k) const { return Valid(k) ? knots_[k].Knot() : Point3(); }

bool Spline3D::SetKnotPoint(int k, const Point3& p) {
  if (!Valid(k)) return false;
  knots_[k].SetKnot(p);  // Bezier handles are absolute and stay where they are
  dirty_ = true;
  return true;
}

Point3 Spline3D::GetInVec(int k) {
  if (!Valid(k)) return Point3();
  Refresh();
  return knots_[k].InVec();
}

Point3 Spline3D::GetOutVec(int k) {
  if (!Valid(k)) return Point3();
  Refresh();
  return knots_[k].OutVec();
}

bool Spline3D::SetInVec(int k, const Point3& p) {
  if (!Valid(k)) return false;
  knots_[k].SetInVec(p);
  dirty_ = true;
  return true;
}

bool Spline3D::SetOutVec(int k, const Point3& p) {
  if (!Valid(k)) return false;
  knots_[k].SetOutVec(p);
  dirty_ = true;
  return true;
}

void Spline3D::ComputeBezPoints() {
  dirty_ = false;
  int n = KnotCount();
  for (int k = 0; k < n; ++k) {
    SplineKnot& kn = knots_[k];
    Point3 p = kn.Knot();
    // A corner knot's handles collapse onto its point.
    if (kn.Ktype() == KTYPE_CORNER) {
      kn.SetInVec(p);
      kn.SetOutVec(p);
      continue;
    }
    // Knots that are neither corner nor auto keep their stored handles.
    if (kn.Ktype() != KTYPE_AUTO) continue;
    // In a closed spline every knot has both neighbours once there are two knots, found by
    // wrapping modulo n.
    bool hasPrev = closed_ ? n > 1 : k > 0;
    bool hasNext = closed_ ? n > 1 : k < n - 1;
    Point3 prev = hasPrev ? knots_[(k + n - 1) % n].Knot() : p;
    Point3 next = hasNext ? knots_[(k + 1) % n].Knot() : p;
    // Each handle is a third of the distance to its neighbour, along the prev-to-next direction.
    // Example: prev (0,0,0), p (3,0,0), next (9,0,0) give dir (1,0,0), lin 1 and lout 2, so the in
    // handle is (2,0,0) and the out handle is (5,0,0).
    float lin = (p - prev).Length() / 3.0f;
    float lout = (next - p).Length() / 3.0f;
    Point3 dir;
    if (hasPrev && hasNext) dir = (next - prev).Normalize();
    else if (hasNext) dir = (next - p).Normalize();
    else if (hasPrev) dir = (p - prev).Normalize();
    // An open end points its handle straight at its neighbour.
    kn.SetInVec(p - dir * lin);
    kn.SetOutVec(p + dir * lout);
  }
}

void Spline3D::Reverse() {
  Refresh();
  int n = KnotCount();
  if (n < 2) return;
  int segs = Segments();
  // segType[s] holds the line type of knot s, which governs the segment leaving that knot.
  std::vector<int> segType(n, LTYPE_CURVE);
  for (int s = 0; s < segs; ++s) segType[s] = knots_[s].Ltype();
  std::reverse(knots_.begin(), knots_.end());
  for (SplineKnot& k : knots_) {
    // Running the other way swaps each knot's in and out handles.
    Point3 in = k.InVec();
    k.SetInVec(k.OutVec());
    k.SetOutVec(in);
  }
  // Old segment s (knot s to s + 1) now runs from knot n - 2 - s to n - 1 - s; the closing
  // segment (n - 1 to 0) becomes n - 1 (knot n - 1 back to 0) as well.
  for (int s = 0; s < n; ++s) knots_[s].SetLtype(LTYPE_CURVE);
  for (int s = 0; s < segs; ++s) {
    // Example with 4 open knots: old segment 0, from knot 0 to 1, now runs from knot 2 to 3, so
    // new knot 2 takes its type.
    int ns = (s == n - 1) ? n - 1 : n - 2 - s;
    knots_[ns].SetLtype(segType[s]);
  }
}

Box3 Spline3D::Bound() const {
  Box3 b;
  // The handles are included because a Bezier curve lies inside the convex hull of its control
  // points, so this box encloses the curve.
  for (const SplineKnot& k : knots_) {
    b += k.Knot();
    b += k.InVec();
    b += k.OutVec();
  }
  return b;
}

void Spline3D::Transform(const Matrix3& tm) {
  for (SplineKnot& k : knots_) {
    // Handles are absolute positions, so they are transformed as points, the same way as the knot.
    k.SetKnot(tm.PointTransform(k.Knot()));
    k.SetInVec(tm.PointTransform(k.InVec()));
    k.SetOutVec(tm.PointTransform(k.OutVec()));
  }
}

bool Spline3D::operator==(const Spline3D& o) const {
  // The types given to the constructor (itype_, dtype_, ptype_) take no part in equality.
  return knots_ == o.knots_ && closed_ == o.closed_;
}
