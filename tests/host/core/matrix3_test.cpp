/*
 * Checks the host's vector and matrix maths: row vectors are multiplied on the left, so p * (a *
 * b) applies a first. It also covers the direction of rotations, inverses of affine and singular
 * matrices, NoScale and NoTrans, quaternion–matrix conversion, and the scale–rotation–node
 * transform the exporters build. The two ExpectNear helpers compare component by component within
 * a tolerance; the matrix version compares each of the four rows.
 */
#include "host/core/matrix3.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

void ExpectNear(const Point3& a, const Point3& b, float eps = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

void ExpectNear(const Matrix3& a, const Matrix3& b, float eps = 1e-5f) {
  for (int i = 0; i < 4; ++i) ExpectNear(a[i], b[i], eps);
}

TEST(Point3, CrossIsRightHandedAndNormalizeOfZeroIsZero) {
  EXPECT_EQ(Point3::XAxis ^ Point3::YAxis, Point3::ZAxis);
  EXPECT_EQ(Point3(0, 0, 0).Normalize(), Point3(0, 0, 0));
  ExpectNear(Point3(3, 0, 4).Normalize(), Point3(0.6f, 0.0f, 0.8f));
}

TEST(Matrix3, RowVectorProductAppliesLeftFirst) {
  Matrix3 a = TransMatrix(Point3(1, 0, 0)), b = RotateZMatrix(HALFPI);
  Point3 p(1, 0, 0);
  ExpectNear(p * (a * b), (p * a) * b);
  // Translating (1, 0, 0) by +x gives (2, 0, 0), and a quarter turn about Z then moves it to (0,
  // 2, 0).
  ExpectNear(p * (a * b), Point3(0, 2, 0));
}

TEST(Matrix3, RotationsAreCounterClockwiseSeenFromTheAxis) {
  struct Case {
    Matrix3 m;
    Point3 in, out;
  } cases[] = {
      {RotateZMatrix(HALFPI), {1, 0, 0}, {0, 1, 0}},
      {RotateXMatrix(HALFPI), {0, 1, 0}, {0, 0, 1}},
      {RotateYMatrix(HALFPI), {0, 0, 1}, {1, 0, 0}},
      {RotateZMatrix(-HALFPI), {0, 1, 0}, {1, 0, 0}},
      {RotAngleAxisMatrix(Point3::ZAxis, HALFPI), {1, 0, 0}, {0, 1, 0}},
  };
  // Each quarter turn moves one axis to the next axis counter-clockwise: Z to X for the Y
  // rotation, and a negative angle turns the other way.
  for (const auto& c : cases) ExpectNear(c.m.PointTransform(c.in), c.out);
}

TEST(Matrix3, InverseUndoesAffineAndSingularGivesIdentity) {
  Matrix3 m = ScaleMatrix(Point3(2, 3, 4)) * RotateXMatrix(0.3f) * TransMatrix(Point3(5, -1, 2));
  ExpectNear(m * Inverse(m), Matrix3());
  // Inverting a singular matrix (zero scale on X) returns the identity.
  EXPECT_EQ(Inverse(ScaleMatrix(Point3(0, 1, 1))), Matrix3());
}

TEST(Matrix3, NoScaleNormalisesAxesAndNoTransClearsTranslation) {
  Matrix3 m = ScaleMatrix(Point3(2, 2, 2)) * RotateZMatrix(0.5f) * TransMatrix(Point3(1, 2, 3));
  m.NoTrans();
  // NoTrans clears only the translation row. NoScale then brings each axis row to unit length,
  // leaving the bare rotation.
  EXPECT_EQ(m.GetTrans(), Point3());
  m.NoScale();
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(m[i].Length(), 1.0f, 1e-6f);
  ExpectNear(m, RotateZMatrix(0.5f));
}

TEST(Matrix3, QuatMatrixRoundTripAndComposition) {
  Quat a = QFromAngAxis(0.4f, Point3(1, 2, 3)), b = QFromAngAxis(-1.1f, Point3(0, 1, 0));
  Matrix3 ma, mb, mab;
  a.MakeMatrix(ma);
  b.MakeMatrix(mb);
  (a * b).MakeMatrix(mab);
  // The quaternion product a * b gives the same matrix as ma * mb, so both compose in the same
  // order.
  ExpectNear(mab, ma * mb);
  Matrix3 back;
  Quat(ma).MakeMatrix(back);
  ExpectNear(back, ma);
}

TEST(Matrix3, OffsetTransformReproducesScaleRotationThenNodePart) {
  // p * S * Q * R + P, built as the text encodings build their export transform.
  Point3 P(10, 20, 30);
  Quat q = QFromAngAxis(0.7f, Point3(0, 0, 1));
  ScaleValue sv(Point3(2, 1, 1), QFromAngAxis(0.2f, Point3(1, 0, 0)));
  Matrix3 R = RotateXMatrix(0.3f);
  Matrix3 tm = TransMatrix(P) * R;
  tm.SetTrans(P);
  PreRotateMatrix(tm, q);
  // Both calls act ahead of the node part, so a point is scaled first, then turned by q, then by
  // R, and finally moved by P.
  ApplyScaling(tm, sv);

  Matrix3 S, Sq, Sqi, Q;
  sv.q.MakeMatrix(Sq);
  sv.q.Inverse().MakeMatrix(Sqi);
  // S scales along the axes of sv.q: it turns into that frame, scales by sv.s, and turns back.
  S = Sqi * ScaleMatrix(sv.s) * Sq;
  q.MakeMatrix(Q);
  Point3 p(1, 2, 3);
  ExpectNear(p * tm, ((p * S) * Q) * R + P, 1e-4f);
}

}  // namespace
