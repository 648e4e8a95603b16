// Point2, Point3 and IPoint2: the host's single-precision vectors.
#pragma once
#include <cmath>
#include <type_traits>

#include "host/core/types.h"

// Three floats, default zero, with the host's operator set, and all arithmetic in float.
class Point3 {
 public:
  float x = 0, y = 0, z = 0;

  constexpr Point3() = default;
  // Any mix of arithmetic arguments, as the host's overloads allow.
  template <class A, class B, class C>
    requires std::is_arithmetic_v<A> && std::is_arithmetic_v<B> && std::is_arithmetic_v<C>
  constexpr Point3(A X, B Y, C Z) : x(float(X)), y(float(Y)), z(float(Z)) {}

  static const Point3 Origin;
  static const Point3 XAxis;
  static const Point3 YAxis;
  static const Point3 ZAxis;

  // Any index other than 0 or 1 reads z, so p[5] is p.z and never reads outside the object.
  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

  Point3 operator-() const { return {-x, -y, -z}; }
  Point3 operator+(const Point3& b) const { return {x + b.x, y + b.y, z + b.z}; }
  Point3 operator-(const Point3& b) const { return {x - b.x, y - b.y, z - b.z}; }
  Point3 operator*(float f) const { return {x * f, y * f, z * f}; }
  Point3 operator/(float f) const { return {x / f, y / f, z / f}; }
  // Component-wise product, as the host's Point3 * Point3.
  Point3 operator*(const Point3& b) const { return {x * b.x, y * b.y, z * b.z}; }
  Point3& operator+=(const Point3& b) { x += b.x; y += b.y; z += b.z; return *this; }
  Point3& operator-=(const Point3& b) { x -= b.x; y -= b.y; z -= b.z; return *this; }
  Point3& operator*=(float f) { x *= f; y *= f; z *= f; return *this; }
  Point3& operator/=(float f) { x /= f; y /= f; z /= f; return *this; }
  // Exact comparison with no tolerance: values reached by different arithmetic may compare
  // unequal.
  bool operator==(const Point3& b) const { return x == b.x && y == b.y && z == b.z; }
  bool operator!=(const Point3& b) const { return !(*this == b); }
  // Dot product (the host's % operator) and cross product (^).
  float operator%(const Point3& b) const { return x * b.x + y * b.y + z * b.z; }
  Point3 operator^(const Point3& b) const {
    // Right-handed: XAxis ^ YAxis is (0*0 - 0*1, 0*0 - 1*0, 1*1 - 0*0) = ZAxis.
    return {y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x};
  }

  float Length() const { return std::sqrt(x * x + y * y + z * z); }
  // Skips the square root, enough for comparing distances.
  float LengthSquared() const { return x * x + y * y + z * z; }
  Point3& Set(float X, float Y, float Z) { x = X; y = Y; z = Z; return *this; }
  // Unit vector; the zero vector stays zero so that later arithmetic never sees NaN.
  Point3 Normalize() const {
    float l = Length();
    return l > 0 ? Point3(x / l, y / l, z / l) : Point3();
  }
  // The same as Normalize, zero-safe as well.
  Point3 FNormalize() const { return Normalize(); }
  // Normalises in place; a zero vector stays zero.
  void Unify() { *this = Normalize(); }
};

// Defined inline in the header, so each translation unit shares one object per constant with no
// separate definition.
inline constexpr Point3 Point3::Origin{0.0f, 0.0f, 0.0f};
inline constexpr Point3 Point3::XAxis{1.0f, 0.0f, 0.0f};
inline constexpr Point3 Point3::YAxis{0.0f, 1.0f, 0.0f};
inline constexpr Point3 Point3::ZAxis{0.0f, 0.0f, 1.0f};

// Lets a scalar stand on either side of the product.
inline Point3 operator*(float f, const Point3& p) { return p * f; }
inline float DotProd(const Point3& a, const Point3& b) { return a % b; }
inline Point3 CrossProd(const Point3& a, const Point3& b) { return a ^ b; }
inline float Length(const Point3& p) { return p.Length(); }
inline float LengthSquared(const Point3& p) { return p.LengthSquared(); }
inline Point3 Normalize(const Point3& p) { return p.Normalize(); }
// Identical to Normalize.
inline Point3 FNormalize(const Point3& p) { return p.Normalize(); }

using UVVert = Point3;

// The two-component counterpart of Point3 with the same zero-safe Normalize; it has no cross or
// component-wise product.
class Point2 {
 public:
  float x = 0, y = 0;
  constexpr Point2() = default;
  template <class A, class B>
    requires std::is_arithmetic_v<A> && std::is_arithmetic_v<B>
  constexpr Point2(A X, B Y) : x(float(X)), y(float(Y)) {}
  // Any index other than 0 reads y.
  float& operator[](int i) { return i == 0 ? x : y; }
  float operator[](int i) const { return i == 0 ? x : y; }
  Point2 operator-() const { return {-x, -y}; }
  Point2 operator+(const Point2& b) const { return {x + b.x, y + b.y}; }
  Point2 operator-(const Point2& b) const { return {x - b.x, y - b.y}; }
  Point2 operator*(float f) const { return {x * f, y * f}; }
  Point2 operator/(float f) const { return {x / f, y / f}; }
  Point2& operator+=(const Point2& b) { x += b.x; y += b.y; return *this; }
  Point2& operator-=(const Point2& b) { x -= b.x; y -= b.y; return *this; }
  bool operator==(const Point2& b) const { return x == b.x && y == b.y; }
  bool operator!=(const Point2& b) const { return !(*this == b); }
  float Length() const { return std::sqrt(x * x + y * y); }
  Point2 Normalize() const {
    float l = Length();
    return l > 0 ? Point2(x / l, y / l) : Point2();
  }
};

// Dot product; there is no % operator for Point2.
inline float DotProd(const Point2& a, const Point2& b) { return a.x * b.x + a.y * b.y; }

// An integer pair with equality only; it defines no arithmetic.
struct IPoint2 {
  int x = 0, y = 0;
  constexpr IPoint2() = default;
  constexpr IPoint2(int X, int Y) : x(X), y(Y) {}
  bool operator==(const IPoint2& b) const { return x == b.x && y == b.y; }
};
