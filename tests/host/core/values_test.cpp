/*
 * Checks edge cases of bit arrays, boxes and intervals: reads outside a bit array are clear, and
 * operators work on arrays of different sizes. An empty box grows point by point and transforms
 * through its corners; intervals intersect and handle FOREVER and NEVER.
 */
#include <gtest/gtest.h>

#include "host/core/bitarray.h"
#include "host/core/box3.h"
#include "host/core/interval.h"

namespace {

TEST(BitArray, ReadsBeyondSizeAreClearAndResizeKeepsBits) {
  BitArray b(70);
  b.Set(3);
  b.Set(69);
  b.Set(500);  // ignored: outside the set
  EXPECT_TRUE(b[69]);
  EXPECT_FALSE(b[500]);
  EXPECT_FALSE(b[-1]);
  EXPECT_EQ(b.NumberSet(), 2);
  // SetSize with a second argument of 1 keeps existing bits, and with 0 it clears them.
  b.SetSize(200, 1);
  EXPECT_TRUE(b[3] && b[69]);
  EXPECT_EQ(b.NumberSet(), 2);
  b.SetSize(200, 0);
  EXPECT_TRUE(b.IsEmpty());
}

TEST(BitArray, OperatorsTreatMissingBitsAsClear) {
  BitArray a(10), b(100);
  a.Set(1);
  a.Set(2);
  b.Set(2);
  b.Set(90);
  EXPECT_EQ((a & b).NumberSet(), 1);
  EXPECT_EQ((a | b).NumberSet(), 3);
  // The result takes the larger size. Bits {1, 2} against {2, 90} give 1 shared bit, 3 in the
  // union, and 2 that differ.
  EXPECT_EQ((a | b).GetSize(), 100);
  EXPECT_EQ((a ^ b).NumberSet(), 2);
  BitArray n = ~a;
  // ~ flips only a's 10 bits, so 10 - 2 = 8 are set.
  EXPECT_EQ(n.NumberSet(), 8);
  a.SetAll();
  EXPECT_EQ(a.NumberSet(), 10);
}

TEST(Box3, EmptyGrowsAndTransformsByCorners) {
  Box3 b;
  EXPECT_TRUE(b.IsEmpty());
  EXPECT_EQ(b.Width(), Point3());
  b += Point3(1, 2, 3);
  b += Point3(-1, 0, 5);
  EXPECT_EQ(b.pmin, Point3(-1, 0, 3));
  EXPECT_EQ(b.pmax, Point3(1, 2, 5));
  EXPECT_EQ(b[7], b.pmax);
  // All eight corners are rotated and then bounded. x in [-1, 1] and y in [0, 2] become x in [-2,
  // 0] and y in [-1, 1].
  Box3 r = b * RotateZMatrix(HALFPI);
  EXPECT_NEAR(r.pmin.x, -2, 1e-5f);
  EXPECT_NEAR(r.pmax.y, 1, 1e-5f);
}

TEST(Interval, IntersectionAndSpecialValues) {
  Interval v = FOREVER;
  EXPECT_TRUE(v.InInterval(0));
  v &= Interval(5, 10);
  EXPECT_EQ(v, Interval(5, 10));
  v &= Interval(11, 20);
  EXPECT_TRUE(v.Empty());
  EXPECT_FALSE(NEVER.InInterval(0));
  Interval w = FOREVER;
  w &= NEVER;
  EXPECT_TRUE(w.Empty());
}

}  // namespace
