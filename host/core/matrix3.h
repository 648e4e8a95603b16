// Matrix3: the host's affine transform with the row-vector convention. Rows 0 to 2 are the
// axes, row 3 the translation, and a point is transformed as p' = p * M; so M1 * M2 applies
// M1 first.
#pragma once
#include "host/core/point3.h"

class Quat;

class Matrix3 {
 public:
  Point3 m[4] = {Point3::XAxis, Point3::YAxis, Point3::ZAxis, Point3::Origin};

  Matrix3() = default;
  // Matrix3(1) is the identity, Matrix3(0) all zero (the host's init flag).
  explicit Matrix3(int init);
  Matrix3(const Point3& r0, const Point3& r1, const Point3& r2, const Point3& r3)
      : m{r0, r1, r2, r3} {}

  Point3& operator[](int i) { return m[i]; }
  const Point3& operator[](int i) const { return m[i]; }
  Point3 GetRow(int i) const { return m[i]; }
  void SetRow(int i, const Point3& p) { m[i] = p; }
  Point3 GetTrans() const { return m[3]; }
  void SetTrans(const Point3& p) { m[3] = p; }
  void IdentityMatrix() { *this = Matrix3(); }
  void Zero() { *this = Matrix3(0); }
  bool IsIdentity() const { return *this == Matrix3(); }

  Point3 PointTransform(const Point3& p) const {
    return m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3];
  }
  Point3 VectorTransform(const Point3& v) const { return m[0] * v.x + m[1] * v.y + m[2] * v.z; }

  void NoTrans() { m[3] = Point3::Origin; }
  // Removes scale by normalising the three axis rows in place.
  void NoScale();
  void NoRot();

  // In-place edits; each applies the new transform after the existing one (M = M * X).
  void Translate(const Point3& p) { m[3] += p; }
  void RotateX(float angle);
  void RotateY(float angle);
  void RotateZ(float angle);
  void Scale(const Point3& s, bool trans = false);

  Matrix3 operator*(const Matrix3& b) const;
  Matrix3& operator*=(const Matrix3& b) { return *this = *this * b; }
  Matrix3 operator+(const Matrix3& b) const;
  Matrix3 operator-(const Matrix3& b) const;
  bool operator==(const Matrix3& b) const;
  bool operator!=(const Matrix3& b) const { return !(*this == b); }

  // Determinant of the 3x3 part.
  float Determinant() const;
  // True when the axes form a left-handed (mirrored) frame.
  bool Parity() const { return Determinant() < 0; }
};

inline Point3 operator*(const Point3& p, const Matrix3& M) { return M.PointTransform(p); }
inline Point3 VectorTransform(const Matrix3& M, const Point3& v) { return M.VectorTransform(v); }
inline Point3 VectorTransform(const Point3& v, const Matrix3& M) { return M.VectorTransform(v); }

// Affine inverse; a singular matrix gives the identity rather than infinities.
Matrix3 Inverse(const Matrix3& M);
Matrix3 TransMatrix(const Point3& p);
Matrix3 ScaleMatrix(const Point3& s);
Matrix3 RotateXMatrix(float angle);
Matrix3 RotateYMatrix(float angle);
Matrix3 RotateZMatrix(float angle);
Matrix3 RotAngleAxisMatrix(const Point3& axis, float angle);
// M = R(q) * M: the rotation acts before M.
void PreRotateMatrix(Matrix3& M, const Quat& q);
void PreTranslate(Matrix3& M, const Point3& p);

class Quat {
 public:
  float x = 0, y = 0, z = 0, w = 1;
  constexpr Quat() = default;
  constexpr Quat(float X, float Y, float Z, float W) : x(X), y(Y), z(Z), w(W) {}
  // The rotation part of a matrix (its axes are normalised first).
  explicit Quat(const Matrix3& M);
  bool operator==(const Quat& b) const { return x == b.x && y == b.y && z == b.z && w == b.w; }
  bool operator!=(const Quat& b) const { return !(*this == b); }
  // Composition: (a * b) rotates by a first, then by b, as the matrices do.
  Quat operator*(const Quat& b) const;
  Quat Inverse() const { return {-x, -y, -z, w}; }
  Quat Normalize() const;
  bool IsIdentity() const { return x == 0 && y == 0 && z == 0 && w == 1; }
  void Identity() { *this = Quat(); }
  void MakeMatrix(Matrix3& M) const;
};

// The quaternion of a rotation by angle about axis: its matrix equals RotAngleAxisMatrix.
Quat QFromAngAxis(float angle, const Point3& axis);
void AngAxisFromQ(const Quat& q, float* angle, Point3& axis);

struct ScaleValue {
  Point3 s{1.0f, 1.0f, 1.0f};
  Quat q;
  ScaleValue() = default;
  explicit ScaleValue(const Point3& S) : s(S) {}
  ScaleValue(const Point3& S, const Quat& Q) : s(S), q(Q) {}
};

// M = (R(sv.q)^-1 * ScaleMatrix(sv.s) * R(sv.q)) * M: scale about its own axes, before M.
void ApplyScaling(Matrix3& M, const ScaleValue& sv);
