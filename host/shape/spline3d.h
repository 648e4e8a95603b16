// Spline3D: one Bezier spline of a shape, as knots with absolute in and out handles. The
// segment k runs from knot k to knot k + 1 (closed: the last back to knot 0) and takes its
// line type from knot k.
#pragma once
#include <vector>

#include "host/core/box3.h"

constexpr int KTYPE_AUTO = 0;
constexpr int KTYPE_CORNER = 1;
constexpr int KTYPE_BEZIER = 2;
constexpr int KTYPE_BEZIER_CORNER = 3;

constexpr int LTYPE_CURVE = 0;
constexpr int LTYPE_LINE = 1;

// How new splines spread their parameter (only uniform is used).
constexpr int PARAM_UNIFORM = 0;
// Curve evaluation: simple = per-segment Bezier parameter, normalized = arc-length fraction.
constexpr int PARAM_SIMPLE = 0;
constexpr int PARAM_NORMALIZED = 1;

class SplineKnot {
 public:
  SplineKnot() = default;
  SplineKnot(int ktype, int ltype, const Point3& p, const Point3& in, const Point3& out,
             int a1 = -1, int a2 = -1, int a3 = -1, int ia1 = -1, int ia2 = -1, int ia3 = -1,
             int oa1 = -1, int oa2 = -1, int oa3 = -1, DWORD flags = 0)
      : ktype_(ktype), ltype_(ltype), p_(p), in_(in), out_(out),
        aux_{a1, a2, a3, ia1, ia2, ia3, oa1, oa2, oa3}, flags_(flags) {}

  int Ktype() const { return ktype_; }
  void SetKtype(int t) { ktype_ = t; }
  int Ltype() const { return ltype_; }
  void SetLtype(int t) { ltype_ = t; }
  Point3 Knot() const { return p_; }
  void SetKnot(const Point3& p) { p_ = p; }
  Point3 InVec() const { return in_; }
  void SetInVec(const Point3& p) { in_ = p; }
  Point3 OutVec() const { return out_; }
  void SetOutVec(const Point3& p) { out_ = p; }
  int Aux(int i) const { return i >= 0 && i < 9 ? aux_[i] : -1; }
  DWORD Flags() const { return flags_; }
  void SetFlags(DWORD f) { flags_ = f; }
  bool operator==(const SplineKnot& o) const;

 private:
  int ktype_ = KTYPE_CORNER;
  int ltype_ = LTYPE_CURVE;
  Point3 p_, in_, out_;
  int aux_[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
  DWORD flags_ = 0;
};

class Spline3D {
 public:
  explicit Spline3D(int itype = KTYPE_CORNER, int dtype = KTYPE_BEZIER, int ptype = PARAM_UNIFORM);

  int KnotCount() const { return int(knots_.size()); }
  // Segment count: knots - 1 when open, knots when closed (0 without knots).
  int Segments() const;
  int Closed() const { return closed_ ? 1 : 0; }
  void SetClosed(int flag = 1) { closed_ = flag != 0; dirty_ = true; }
  void SetOpen() { SetClosed(0); }

  // Knot k with its handles computed; a default knot for an index out of range.
  SplineKnot GetKnot(int k);
  bool SetKnot(int k, const SplineKnot& knot);
  // Appends (where = -1 or beyond the end) or inserts before index where; returns the index.
  int AddKnot(const SplineKnot& knot, int where = -1);
  bool DeleteKnot(int k);
  void NewSpline() { knots_.clear(); closed_ = false; }

  int GetKnotType(int k) const;
  // Making an auto knot Bezier keeps its current computed handles.
  bool SetKnotType(int k, int type);
  int GetLineType(int k) const;
  bool SetLineType(int k, int type);
  Point3 GetKnotPoint(int k) const;
  bool SetKnotPoint(int k, const Point3& p);
  // Absolute handle positions.
  Point3 GetInVec(int k);
  Point3 GetOutVec(int k);
  bool SetInVec(int k, const Point3& p);
  bool SetOutVec(int k, const Point3& p);

  // Recomputes the handles of auto and corner knots: corner handles sit on the knot; an auto
  // knot's handles run parallel to (next - previous), each a third of its adjacent chord.
  void ComputeBezPoints();
  void InvalidateGeomCache() { dirty_ = true; }
  // Knot i becomes knot n - 1 - i with in and out handles swapped; each segment keeps its
  // line type; the closed flag stays.
  void Reverse();

  int InitialType() const { return itype_; }
  int DrawType() const { return dtype_; }
  int ParamType() const { return ptype_; }
  Box3 Bound() const;
  void Transform(const Matrix3& tm);
  bool operator==(const Spline3D& o) const;

 private:
  void Refresh() {
    if (dirty_) ComputeBezPoints();
  }
  bool Valid(int k) const { return k >= 0 && k < KnotCount(); }

  std::vector<SplineKnot> knots_;
  bool closed_ = false;
  bool dirty_ = true;
  int itype_, dtype_, ptype_;
};
