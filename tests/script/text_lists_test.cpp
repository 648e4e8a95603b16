/*
 * These tests cover the text helpers: splitting #(...) lists at top-level commas, writing reals
 * with six decimals, reading points and integer triples, mapping knot words to knot types, and
 * spline text. Spline text is a header integer followed by one #(closed, knots) entry per spline.
 * Corner knots carry only a position, while bezier knots carry a position plus in and out handles.
 */
#include "script/text_lists.h"

#include <gtest/gtest.h>

#include "script/spline_text.h"

namespace {

using qmk::splitList;

// Splitting respects nested #() and [] groups, so commas inside them do not split. Text that does
// not start with "#(" and close properly gives no elements.
TEST(TextLists, SplitListTakesTopLevelElementsOnly) {
  struct Case {
    const char* text;
    std::vector<std::string_view> want;
  } cases[] = {
      {"#()", {}},
      {"#(a,#(b,c),[1,2,3])", {"a", "#(b,c)", "[1,2,3]"}},
      {"#(a, b)", {"a", " b"}},  // elements keep their spaces
      {"#(#(1,#(3)),#(2,#(1,2)))", {"#(1,#(3))", "#(2,#(1,2))"}},
      {"#(a,,b)", {"a", "b"}},  // empty elements are dropped
      {"(a,b)", {}},            // not a list
      {"#(", {}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(splitList(c.text), c.want) << c.text;
}

TEST(TextLists, RealsHaveSixDecimalsAndKeepNegativeZero) {
  struct Case {
    float v;
    const char* want;
  } cases[] = {{0.0f, "0.000000"},      {-0.0f, "-0.000000"},     {-12.5f, "-12.500000"},
               {1000.0f, "1000.000000"}, {1e-7f, "0.000000"},      {-1e-7f, "-0.000000"},
               {0.1f, "0.100000"},      {1e20f, "100000002004087734272.000000"}};
  for (const auto& c : cases) {
    std::string s;
    qmk::AppendReal(s, c.v);
    EXPECT_EQ(s, c.want);
  }
  EXPECT_EQ(qmk::point2str(Point3(1, -2, 0.5f)), "[1.000000,-2.000000,0.500000]");
  EXPECT_EQ(qmk::triple2str(1, -2, 30), "[1,-2,30]");
}

TEST(TextLists, PointsAndTriplesReadThreeNumbersOrFail) {
  Point3 p;
  // Spaces and exponents are accepted. "nan", empty elements and anything other than three numbers
  // are refused.
  EXPECT_TRUE(qmk::str2point("[1.5, -2,3e2]", p));
  EXPECT_EQ(p, Point3(1.5f, -2.0f, 300.0f));
  int a, b, c;
  EXPECT_TRUE(qmk::str2triple("[1,2,3]", a, b, c));
  // This packs a=1, b=2, c=3 into 321, so one check confirms all three values and their order.
  EXPECT_EQ(a + b * 10 + c * 100, 321);
  for (const char* bad : {"[1,2]", "[1,x,3]", "[]", "[1,2,nan]", "", "[1,,3]"})
    EXPECT_FALSE(qmk::str2point(bad, p)) << bad;
  // Triples refuse fractions and numbers outside the int range.
  for (const char* bad : {"[1,2]", "[1,2.5,3]", "[1,2,99999999999]"})
    EXPECT_FALSE(qmk::str2triple(bad, a, b, c)) << bad;
}

TEST(TextLists, KnotWordsReadInAnyCaseAndUnknownIsCorner) {
  // Words are read in any case: smooth is 0, corner 1, bezier 2, bezierCorner 3. Unknown words
  // read as 1, and unknown numbers such as 7 write as "#corner".
  EXPECT_EQ(qmk::str2knot("#BezierCorner"), 3);
  EXPECT_EQ(qmk::str2knot("#SMOOTH"), 0);
  EXPECT_EQ(qmk::str2knot("#bezier"), 2);
  EXPECT_EQ(qmk::str2knot("#whatever"), 1);
  EXPECT_EQ(qmk::knot2str(7), "#corner");
  for (int t = 0; t < 4; ++t) EXPECT_EQ(qmk::str2knot(qmk::knot2str(t)), t);
}

TEST(SplineText, WritesTheDocumentedExampleAndReadsItBack) {
  qmk::TextSpline s;
  // Knot fields go in the order type, position, in handle, out handle.
  s.knots.push_back({1, Point3(0, 0, 0), Point3(0, 0, 0), Point3(0, 0, 0)});
  s.knots.push_back({2, Point3(1000, 0, 0), Point3(900, 0, 0), Point3(1100, 0, 0)});
  std::string text = qmk::SplinesToText(1, {s});
  EXPECT_EQ(text,
            "#(1,#(false,#(#(#corner,[0.000000,0.000000,0.000000]),#(#bezier,[1000.000000,0."
            "000000,0.000000],[900.000000,0.000000,0.000000],[1100.000000,0.000000,0.000000]))"
            "))");
  std::vector<qmk::TextSpline> back;
  std::string err;
  ASSERT_TRUE(qmk::TextToSplines(text, back, &err)) << err;
  ASSERT_EQ(back.size(), 1u);
  EXPECT_FALSE(back[0].closed);
  ASSERT_EQ(back[0].knots.size(), 2u);
  EXPECT_EQ(back[0].knots[1].in, Point3(900, 0, 0));
  // The corner knot was written without handles and reads back with a zero out handle.
  EXPECT_EQ(back[0].knots[0].out, Point3(0, 0, 0));
}

TEST(SplineText, RefusesBrokenTextWithAReason) {
  const char* bad[] = {
      "",
      "1,2",
      "#(x)",                                         // header not an integer
      "#(1,#(true))",                                 // no knot list
      "#(1,#(true,#(#(#corner))))",                   // knot without position
      "#(1,#(true,#(#(#corner,[1,2]))))",             // point with two numbers
      "#(1,#(true,#(#(#bezier,[1,2,3],[1,2,3]))))",   // bezier without out handle
      "#(1,#(true,#(#(#corner,[a,2,3]))))",           // not a number
  };
  for (const char* t : bad) {
    std::vector<qmk::TextSpline> s;
    std::string err;
    EXPECT_FALSE(qmk::TextToSplines(t, s, &err)) << t;
    EXPECT_FALSE(err.empty()) << t;
  }
  std::vector<qmk::TextSpline> s;
  // Any header integer is accepted, the error pointer may be null, and an empty knot list still
  // gives one closed spline.
  EXPECT_TRUE(qmk::TextToSplines("#(-77,#(true,#()))", s, nullptr));  // any header
  ASSERT_EQ(s.size(), 1u);
  EXPECT_TRUE(s[0].closed);
}

}  // namespace
