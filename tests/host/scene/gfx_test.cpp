// The headless graphics window: what drawing records, and which drawn items a hit region
// picks, measured in pixels through the viewport's camera.
#include <gtest/gtest.h>

#include "host/scene/interface.h"

namespace {

// A 640 x 480 view looking down -Z from 100 units above the origin: at that depth one unit is
// 640 / (2 tan 22.5 degrees) / 100 = 7.725 pixels, and the origin is the centre pixel.
class Viewport : public ::testing::Test {
 protected:
  void SetUp() override {
    vp.SetAffineTM(TransMatrix(Point3(0, 0, -100)));
    gw = vp.getGW();
  }
  ViewExp vp;
  GraphicsWindow* gw = nullptr;
};

TEST_F(Viewport, DrawingIsRecordedInWorldSpace) {
  gw->setTransform(TransMatrix(Point3(10, 0, 0)));
  gw->setColor(LINE_COLOR, 1, 0, 0);
  Point3 line[2] = {Point3(0, 0, 0), Point3(0, 1, 0)};
  gw->polyline(2, line, nullptr, FALSE, nullptr);
  gw->setRndLimits(gw->getRndLimits() & ~GW_Z_BUFFER);
  gw->marker(&line[1], X_MRKR);
  ASSERT_EQ(gw->Items().size(), 2u);
  EXPECT_FALSE(gw->Items()[0].isMarker);
  EXPECT_EQ(gw->Items()[0].pts[1], Point3(10, 1, 0));
  EXPECT_EQ(gw->Items()[0].color, Point3(1, 0, 0));
  EXPECT_TRUE(gw->Items()[0].zbuffer);
  EXPECT_TRUE(gw->Items()[1].isMarker);
  EXPECT_FALSE(gw->Items()[1].zbuffer);
  Point2 s;
  ASSERT_TRUE(gw->Project(Point3(0, 0, 0), s));
  EXPECT_EQ(s, Point2(320, 240));
  EXPECT_FALSE(gw->Project(Point3(0, 0, 150), s));  // behind the camera
}

TEST_F(Viewport, PickingTestsTheRegionInsteadOfDrawing) {
  // Marker at the origin (pixel 320, 240); a vertical line at x = 2 units (335.45).
  struct Case {
    const char* what;
    int type, crossing;
    IPoint2 p[2];
    bool marker, line;
  } cases[] = {
      {"on the marker", HITTYPE_POINT, 0, {{320, 240}, {}}, true, false},
      {"4 pixels off", HITTYPE_POINT, 0, {{324, 240}, {}}, true, false},
      {"5 pixels off", HITTYPE_POINT, 0, {{325, 240}, {}}, false, false},
      {"beside the line", HITTYPE_POINT, 0, {{338, 300}, {}}, false, true},
      {"box around both", HITTYPE_BOX, 0, {{300, 100}, {340, 400}}, true, true},
      {"box cutting the line, window", HITTYPE_BOX, 0, {{300, 200}, {340, 260}}, true, false},
      {"box cutting the line, crossing", HITTYPE_BOX, 1, {{300, 200}, {340, 260}}, true, true},
  };
  Point3 origin(0, 0, 0), line[2] = {Point3(2, -10, 0), Point3(2, 10, 0)};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HitRegion hr;
    MakeHitRegion(hr, c.type, c.crossing, 4, c.p);
    gw->setHitRegion(&hr);
    gw->setRndLimits(GW_PICK | GW_Z_BUFFER);
    gw->clearHitCode();
    gw->marker(&origin, POINT_MRKR);
    EXPECT_EQ(gw->checkHitCode() != 0, c.marker);
    gw->clearHitCode();
    gw->polyline(2, line, nullptr, FALSE, nullptr);
    EXPECT_EQ(gw->checkHitCode() != 0, c.line);
  }
  EXPECT_TRUE(gw->Items().empty());
  HitRegion hr;
  IPoint2 at(323, 244);
  MakeHitRegion(hr, HITTYPE_POINT, 0, 8, &at);
  gw->setHitRegion(&hr);
  gw->clearHitCode();
  gw->marker(&origin, POINT_MRKR);
  EXPECT_EQ(gw->getHitDistance(), 5u);
}

TEST(HitLog, KeepsHitsInOrderAndFindsTheClosest) {
  HitLog log;
  log.LogHit(nullptr, nullptr, 3, 7);
  log.LogHit(nullptr, nullptr, 1, 2);
  log.LogHit(nullptr, nullptr, 2, 5);
  ASSERT_EQ(log.Count(), 3);
  EXPECT_EQ(log.First()->hitInfo, 7u);
  EXPECT_EQ(log.First()->Next()->Next()->hitInfo, 5u);
  EXPECT_EQ(log.First()->Next()->Next()->Next(), nullptr);
  EXPECT_EQ(log.ClosestHit()->hitInfo, 2u);
}

}  // namespace
