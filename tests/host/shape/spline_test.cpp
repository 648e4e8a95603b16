// Knot data of splines and shapes.
#include <gtest/gtest.h>

#include "host/shape/bezier_shape.h"

namespace {

SplineKnot Corner(float x, float y, int ltype = LTYPE_CURVE) {
  return SplineKnot(KTYPE_CORNER, ltype, Point3(x, y, 0), Point3(), Point3());
}

TEST(Spline3D, KnotsAddDeleteAndCountSegments) {
  Spline3D s;
  EXPECT_EQ(s.Segments(), 0);
  s.AddKnot(Corner(0, 0));
  s.AddKnot(Corner(2, 0));
  EXPECT_EQ(s.AddKnot(Corner(1, 5), 1), 1);  // inserted before index 1
  EXPECT_EQ(s.GetKnotPoint(1), Point3(1, 5, 0));
  EXPECT_EQ(s.Segments(), 2);
  s.SetClosed();
  EXPECT_EQ(s.Segments(), 3);
  EXPECT_TRUE(s.DeleteKnot(1));
  EXPECT_FALSE(s.DeleteKnot(7));
  EXPECT_EQ(s.KnotCount(), 2);
  // Bad indices are refused and read as defaults.
  EXPECT_FALSE(s.SetKnotPoint(-1, Point3()));
  EXPECT_EQ(s.GetKnotType(9), -1);
  EXPECT_FALSE(s.SetKnotType(0, 9));
}

TEST(Spline3D, HandlesFollowTheKnotType) {
  Spline3D s;
  s.AddKnot(Corner(0, 0));
  s.AddKnot(SplineKnot(KTYPE_AUTO, LTYPE_CURVE, Point3(3, 0, 0), Point3(), Point3()));
  s.AddKnot(Corner(3, 6));
  // Corner handles sit on the knot.
  EXPECT_EQ(s.GetInVec(0), Point3(0, 0, 0));
  EXPECT_EQ(s.GetOutVec(0), Point3(0, 0, 0));
  // Auto handles run parallel to next - previous, a third of each adjacent chord long.
  Point3 dir = Point3(3, 6, 0).Normalize();
  Point3 in = s.GetInVec(1), out = s.GetOutVec(1);
  EXPECT_NEAR((Point3(3, 0, 0) - in).Length(), 1.0f, 1e-5f);
  EXPECT_NEAR((out - Point3(3, 0, 0)).Length(), 2.0f, 1e-5f);
  EXPECT_NEAR(((out - in).Normalize() - dir).Length(), 0.0f, 1e-5f);
  // Turning it into a Bezier knot keeps those handles; moving a neighbour then leaves them.
  ASSERT_TRUE(s.SetKnotType(1, KTYPE_BEZIER));
  s.SetKnotPoint(2, Point3(10, 10, 0));
  EXPECT_EQ(s.GetInVec(1), in);
  EXPECT_EQ(s.GetOutVec(1), out);
}

TEST(Spline3D, ReverseSwapsHandlesAndKeepsSegmentLineTypes) {
  Spline3D s;
  s.AddKnot(SplineKnot(KTYPE_BEZIER, LTYPE_LINE, Point3(0, 0, 0), Point3(-1, 0, 0), Point3(1, 0, 0)));
  s.AddKnot(SplineKnot(KTYPE_BEZIER, LTYPE_CURVE, Point3(5, 0, 0), Point3(4, 1, 0), Point3(6, 1, 0)));
  s.AddKnot(Corner(9, 0));
  s.Reverse();
  EXPECT_EQ(s.GetKnotPoint(0), Point3(9, 0, 0));
  EXPECT_EQ(s.GetKnotPoint(2), Point3(0, 0, 0));
  EXPECT_EQ(s.GetInVec(1), Point3(6, 1, 0));
  EXPECT_EQ(s.GetOutVec(1), Point3(4, 1, 0));
  // Segment 0 (0 -> 5) was a line; it is now segment 1 (5 -> 0).
  EXPECT_EQ(s.GetLineType(1), LTYPE_LINE);
  EXPECT_EQ(s.GetLineType(0), LTYPE_CURVE);
  EXPECT_FALSE(s.Closed());
}

TEST(BezierShape, OwnsItsSplinesAndCopiesThemDeep) {
  BezierShape a;
  a.NewSpline()->AddKnot(Corner(1, 1));
  a.AddSpline(new Spline3D)->AddKnot(Corner(2, 2));
  EXPECT_EQ(a.splineCount, 2);
  BezierShape b = a;
  b.GetSpline(0)->SetKnotPoint(0, Point3(7, 7, 7));
  EXPECT_EQ(a.GetSpline(0)->GetKnotPoint(0), Point3(1, 1, 0));
  EXPECT_TRUE(a.DeleteSpline(0));
  EXPECT_EQ(a.splineCount, 1);
  EXPECT_EQ(a.GetSpline(0)->GetKnotPoint(0), Point3(2, 2, 0));
  EXPECT_EQ(a.GetSpline(3), nullptr);
  EXPECT_FALSE(a.DeleteSpline(3));
  a.UpdateSels();
  EXPECT_EQ(a.splineSel.GetSize(), 1);
}

}  // namespace
