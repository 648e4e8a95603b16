// Matrix3 and Quat arithmetic. All in single precision, as the host computes.
#include "host/core/matrix3.h"

#include <cmath>

// Matrix3(1) keeps the member initialisers, the identity; zero init also clears the translation
// row.
Matrix3::Matrix3(int init) {
  if (!init) m[0] = m[1] = m[2] = m[3] = Point3::Origin;
}

void Matrix3::NoScale() {
  // Normalize leaves a zero axis zero, so a degenerate matrix keeps zero rows instead of NaN.
  for (int i = 0; i < 3; ++i) m[i] = m[i].Normalize();
}

void Matrix3::NoRot() {
  // Each axis row becomes its length on its own axis: scale (2, 3, 4) under any rotation gives
  // rows (2,0,0), (0,3,0), (0,0,4); the translation is untouched.
  for (int i = 0; i < 3; ++i) {
    float l = m[i].Length();
    Point3 axis;
    axis[i] = l;
    m[i] = axis;
  }
}

void Matrix3::RotateX(float a) { *this = *this * RotateXMatrix(a); }
void Matrix3::RotateY(float a) { *this = *this * RotateYMatrix(a); }
void Matrix3::RotateZ(float a) { *this = *this * RotateZMatrix(a); }

void Matrix3::Scale(const Point3& s, bool trans) {
  // Component-wise, so the x column of every axis row is multiplied by s.x, and so on; this equals
  // M * ScaleMatrix(s) for the axes, and for row 3 only when trans is set.
  for (int i = 0; i < 3; ++i) m[i] = m[i] * s;
  if (trans) m[3] = m[3] * s;
}

Matrix3 Matrix3::operator*(const Matrix3& b) const {
  Matrix3 r;
  // Row i of the product is row i of this matrix carried through b: axes as vectors, so b's
  // translation enters only once, through row 3.
  for (int i = 0; i < 3; ++i) r.m[i] = b.VectorTransform(m[i]);
  r.m[3] = b.PointTransform(m[3]);
  return r;
}

Matrix3 Matrix3::operator+(const Matrix3& b) const {
  Matrix3 r;
  for (int i = 0; i < 4; ++i) r.m[i] = m[i] + b.m[i];
  return r;
}

Matrix3 Matrix3::operator-(const Matrix3& b) const {
  Matrix3 r;
  for (int i = 0; i < 4; ++i) r.m[i] = m[i] - b.m[i];
  return r;
}

bool Matrix3::operator==(const Matrix3& b) const {
  return m[0] == b.m[0] && m[1] == b.m[1] && m[2] == b.m[2] && m[3] == b.m[3];
}

// Scalar triple product (row 0 x row 1) . row 2; the identity gives 1, a mirrored x axis -1.
float Matrix3::Determinant() const { return (m[0] ^ m[1]) % m[2]; }

Matrix3 Inverse(const Matrix3& M) {
  const Point3 &a = M.m[0], &b = M.m[1], &c = M.m[2];
  // Computed in double by cofactor expansion along row 0, which reduces cancellation when the
  // matrix is near singular.
  double det = double(a.x) * (double(b.y) * c.z - double(b.z) * c.y) -
               double(a.y) * (double(b.x) * c.z - double(b.z) * c.x) +
               double(a.z) * (double(b.x) * c.y - double(b.y) * c.x);
  // NaN or infinite entries also end here, since det then fails isfinite.
  if (det == 0.0 || !std::isfinite(det)) return Matrix3();
  double id = 1.0 / det;
  Matrix3 r;
  // Each row is the matching adjugate row divided by det: ScaleMatrix(2, 4, 1) has det 8 and
  // inverse rows (0.5,0,0), (0,0.25,0), (0,0,1).
  r.m[0] = Point3((double(b.y) * c.z - double(b.z) * c.y) * id,
                  (double(a.z) * c.y - double(a.y) * c.z) * id,
                  (double(a.y) * b.z - double(a.z) * b.y) * id);
  r.m[1] = Point3((double(b.z) * c.x - double(b.x) * c.z) * id,
                  (double(a.x) * c.z - double(a.z) * c.x) * id,
                  (double(a.z) * b.x - double(a.x) * b.z) * id);
  r.m[2] = Point3((double(b.x) * c.y - double(b.y) * c.x) * id,
                  (double(a.y) * c.x - double(a.x) * c.y) * id,
                  (double(a.x) * b.y - double(a.y) * b.x) * id);
  r.m[3] = Point3::Origin;
  // Since p' = p * A + t, p = (p' - t) * A^-1, so the inverse translation is -t carried through
  // the inverted 3x3 part.
  r.m[3] = -r.VectorTransform(M.m[3]);
  return r;
}

Matrix3 TransMatrix(const Point3& p) {
  Matrix3 r;
  r.m[3] = p;
  return r;
}

Matrix3 ScaleMatrix(const Point3& s) {
  Matrix3 r;
  r.m[0] = Point3(s.x, 0.0f, 0.0f);
  r.m[1] = Point3(0.0f, s.y, 0.0f);
  r.m[2] = Point3(0.0f, 0.0f, s.z);
  return r;
}

Matrix3 RotateXMatrix(float a) {
  float c = std::cos(a), s = std::sin(a);
  // Rows are the rotated axes: with a = pi/2 the y axis maps to (0,0,1) and z to (0,-1,0).
  return Matrix3(Point3(1.0f, 0.0f, 0.0f), Point3(0.0f, c, s), Point3(0.0f, -s, c), Point3());
}

Matrix3 RotateYMatrix(float a) {
  float c = std::cos(a), s = std::sin(a);
  return Matrix3(Point3(c, 0.0f, -s), Point3(0.0f, 1.0f, 0.0f), Point3(s, 0.0f, c), Point3());
}

Matrix3 RotateZMatrix(float a) {
  float c = std::cos(a), s = std::sin(a);
  return Matrix3(Point3(c, s, 0.0f), Point3(-s, c, 0.0f), Point3(0.0f, 0.0f, 1.0f), Point3());
}

Matrix3 RotAngleAxisMatrix(const Point3& axis, float angle) {
  Matrix3 r;
  QFromAngAxis(angle, axis).MakeMatrix(r);
  return r;
}

void PreRotateMatrix(Matrix3& M, const Quat& q) {
  Matrix3 r;
  q.MakeMatrix(r);
  M = r * M;
}

void PreTranslate(Matrix3& M, const Point3& p) { M = TransMatrix(p) * M; }

// Quaternion convention: QFromAngAxis(a, n) is counter-clockwise by a about n seen from +n,
// matching the Rotate*Matrix functions under the row-vector rule.
Quat QFromAngAxis(float angle, const Point3& axis) {
  // The axis is normalised, so any length works; a zero axis gives a zero vector part, which
  // MakeMatrix turns into the identity whatever the angle.
  Point3 n = axis.Normalize();
  float s = std::sin(angle * 0.5f);
  return Quat(n.x * s, n.y * s, n.z * s, std::cos(angle * 0.5f));
}

void AngAxisFromQ(const Quat& q0, float* angle, Point3& axis) {
  Quat q = q0.Normalize();
  // Rounding can push w just past 1 or -1, where acos would return NaN.
  float w = q.w < -1 ? -1 : (q.w > 1 ? 1 : q.w);
  *angle = 2.0f * std::acos(w);
  float s = std::sqrt(1.0f - w * w);
  // s is sin(angle / 2); at angle 0 or 2 pi it is 0 and the axis is undefined, so the X axis
  // stands in.
  axis = s > 1e-6f ? Point3(q.x / s, q.y / s, q.z / s) : Point3::XAxis;
}

Quat Quat::Normalize() const {
  float l = std::sqrt(x * x + y * y + z * z + w * w);
  // A zero quaternion normalises to the identity rather than NaN.
  return l > 0 ? Quat(x / l, y / l, z / l, w / l) : Quat();
}

void Quat::MakeMatrix(Matrix3& M) const {
  // Normalising first lets a non-unit q still give a pure rotation matrix.
  Quat q = Normalize();
  float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  // Rows are the images of the axes (row-vector convention: the transpose of the column form).
  M.m[0] = Point3(1 - 2 * (yy + zz), 2 * (xy + wz), 2 * (xz - wy));
  M.m[1] = Point3(2 * (xy - wz), 1 - 2 * (xx + zz), 2 * (yz + wx));
  M.m[2] = Point3(2 * (xz + wy), 2 * (yz - wx), 1 - 2 * (xx + yy));
  M.m[3] = Point3::Origin;
}

Quat::Quat(const Matrix3& M0) {
  Matrix3 M = M0;
  // Normalised axes keep scaled matrices from producing non-unit quaternions.
  M.NoScale();
  // Column-form element (r, c) is M.m[c][r].
  float m00 = M.m[0].x, m11 = M.m[1].y, m22 = M.m[2].z;
  float tr = m00 + m11 + m22;
  // The branch with the largest of trace and diagonal keeps the divisor s away from zero; for the
  // identity tr = 3, s = 4, w = 1 and x = y = z = 0.
  if (tr > 0) {
    float s = std::sqrt(tr + 1.0f) * 2;
    w = 0.25f * s;
    x = (M.m[1].z - M.m[2].y) / s;
    y = (M.m[2].x - M.m[0].z) / s;
    z = (M.m[0].y - M.m[1].x) / s;
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
    w = (M.m[1].z - M.m[2].y) / s;
    x = 0.25f * s;
    y = (M.m[1].x + M.m[0].y) / s;
    z = (M.m[2].x + M.m[0].z) / s;
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
    w = (M.m[2].x - M.m[0].z) / s;
    x = (M.m[1].x + M.m[0].y) / s;
    y = 0.25f * s;
    z = (M.m[2].y + M.m[1].z) / s;
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
    w = (M.m[0].y - M.m[1].x) / s;
    x = (M.m[2].x + M.m[0].z) / s;
    y = (M.m[2].y + M.m[1].z) / s;
    z = 0.25f * s;
  }
}

Quat Quat::operator*(const Quat& b) const {
  // Matrix order a-then-b equals the Hamilton product b * a.
  const Quat& a = *this;
  return Quat(b.w * a.x + b.x * a.w + b.y * a.z - b.z * a.y,
              b.w * a.y - b.x * a.z + b.y * a.w + b.z * a.x,
              b.w * a.z + b.x * a.y - b.y * a.x + b.z * a.w,
              b.w * a.w - b.x * a.x - b.y * a.y - b.z * a.z);
}

void ApplyScaling(Matrix3& M, const ScaleValue& sv) {
  Matrix3 r, ri;
  sv.q.MakeMatrix(r);
  // Inverse() is only the conjugate, but MakeMatrix normalises, so ri undoes r even for a non-unit
  // sv.q.
  sv.q.Inverse().MakeMatrix(ri);
  M = ri * ScaleMatrix(sv.s) * r * M;
}
