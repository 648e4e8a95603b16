// Picking works in pixels: points are projected through the active viewport's camera (its
// affine transform and field of view, square pixels), and a drawn item is hit when it comes
// within the region's epsilon of the point, or meets the box.
#include "host/scene/gfx.h"

#include <algorithm>
#include <cmath>

#include "host/scene/interface.h"

namespace {

// Closest camera depth at which points are still shown.
constexpr float kNearDepth = 1e-6f;

// Projects p onto line a-b and clamps t to the segment. Example: a (0,0), b (10,0), p (15,3) gives
// t=1.5, clamped to 1, so the distance is measured from (10,0): sqrt(34), about 5.83. A
// zero-length segment measures from a.
float SegmentDistance(const Point2& p, const Point2& a, const Point2& b) {
  Point2 ab = b - a, ap = p - a;
  float len2 = ab.x * ab.x + ab.y * ab.y;
  float t = len2 > 0 ? std::clamp((ap.x * ab.x + ap.y * ab.y) / len2, 0.0f, 1.0f) : 0.0f;
  return (p - (a + ab * t)).Length();
}

bool InBox(const Point2& p, const HitRegion& r) {
  // The corners are ordered first, so a box dragged in any direction works; points on an edge
  // count as inside.
  float x0 = float(std::min(r.rect[0].x, r.rect[1].x)),
        x1 = float(std::max(r.rect[0].x, r.rect[1].x));
  float y0 = float(std::min(r.rect[0].y, r.rect[1].y)),
        y1 = float(std::max(r.rect[0].y, r.rect[1].y));
  return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1;
}

// Whether segment a-b meets the box (either end inside, or crossing one of its sides).
bool SegmentMeetsBox(const Point2& a, const Point2& b, const HitRegion& r) {
  if (InBox(a, r) || InBox(b, r)) return true;
  // The corners run around the box in order, so each pair k, k+1 is one side.
  Point2 c[4] = {Point2(float(r.rect[0].x), float(r.rect[0].y)),
                 Point2(float(r.rect[1].x), float(r.rect[0].y)),
                 Point2(float(r.rect[1].x), float(r.rect[1].y)),
                 Point2(float(r.rect[0].x), float(r.rect[1].y))};
  auto cross = [](const Point2& o, const Point2& u, const Point2& v) {
    return (u.x - o.x) * (v.y - o.y) - (u.y - o.y) * (v.x - o.x);
  };
  for (int k = 0; k < 4; ++k) {
    const Point2 &p = c[k], &q = c[(k + 1) % 4];
    // The segment and the side cross when each one's ends lie on opposite sides of the other's
    // line; a product of zero means touching, which also counts.
    if (cross(a, b, p) * cross(a, b, q) <= 0 && cross(p, q, a) * cross(p, q, b) <= 0) return true;
  }
  return false;
}

}  // namespace

void MakeHitRegion(HitRegion& hr, int type, int crossing, int epsi, const IPoint2* p) {
  // Starts from defaults; with a null p, the point and rect stay at their defaults.
  hr = HitRegion();
  hr.type = type;
  hr.crossing = crossing;
  hr.epsilon = epsi;
  if (!p) return;
  hr.pt = p[0];
  hr.rect[0] = p[0];
  // A point region collapses rect to its single point.
  hr.rect[1] = type == HITTYPE_BOX ? p[1] : p[0];
}

Point3 GetUIColor(int which) {
  // Any unknown id gets mid grey.
  switch (which) {
    case COLOR_SEL_GIZMOS:
      return Point3(1.0f, 0.0f, 0.0f);
    case COLOR_GIZMOS:
      return Point3(1.0f, 1.0f, 0.0f);
    default:
      return Point3(0.5f, 0.5f, 0.5f);
  }
}

bool GraphicsWindow::Project(const Point3& world, Point2& screen) const {
  Matrix3 view;
  vp_->GetAffineTM(view);
  Point3 v = view.PointTransform(world);
  // The camera looks down -z, so depth is -z. Points at or behind kNearDepth, or with a NaN depth,
  // fail the negated test.
  float depth = -v.z;
  if (!(depth > kNearDepth)) return false;
  // Pixels per unit at depth 1, taken from the horizontal field of view. Example: width 800 and a
  // fov of 90° give 400, so the point (1,0,-2) lands at x = 400 + 0.5*400 = 600.
  float perUnit = float(vp_->Width()) / (2.0f * std::tan(vp_->GetFOV() * 0.5f));
  screen = Point2(float(vp_->Width()) * 0.5f + v.x / depth * perUnit,
                  float(vp_->Height()) * 0.5f - v.y / depth * perUnit);
  return true;
}

void GraphicsWindow::Hit(float dist) {
  // Distances are rounded to whole pixels and the smallest is kept: 4.6 and then 2.2 leave 2. The
  // first hit always sets the distance.
  DWORD d = DWORD(std::lround(std::max(dist, 0.0f)));
  if (!hit_ || d < hitDist_) hitDist_ = d;
  hit_ = true;
}

void GraphicsWindow::polyline(int ct, const Point3* xyz, const Point3*, int closed, const int*) {
  if (ct <= 0 || !xyz) return;
  // Outside picking, the points are recorded in world space with the current colour and depth-test
  // state.
  if (!(limits_ & GW_PICK)) {
    Item it;
    for (int i = 0; i < ct; ++i) it.pts.push_back(tm_.PointTransform(xyz[i]));
    it.closed = closed != 0;
    it.color = color_;
    it.zbuffer = (limits_ & GW_Z_BUFFER) != 0;
    items_.push_back(std::move(it));
    return;
  }
  std::vector<Point2> s;
  for (int i = 0; i < ct; ++i) {
    Point2 p;
    if (!Project(tm_.PointTransform(xyz[i]), p)) return;  // partly behind the camera: not pickable
    s.push_back(p);
  }
  // The closing segment is added only for three or more points.
  if (closed && ct > 2) s.push_back(s.front());
  Point2 at(float(region_.pt.x), float(region_.pt.y));
  if (region_.type == HITTYPE_BOX) {
    bool all = true, any = false;
    for (const Point2& p : s) all = all && InBox(p, region_);
    for (size_t i = 0; i + 1 < s.size() && !any; ++i)
      any = SegmentMeetsBox(s[i], s[i + 1], region_);
    // A single point has no segments, so crossing mode falls back to the inside test.
    if (s.size() == 1) any = all;
    // A window box (crossing off) needs every point inside; a crossing box needs any segment to
    // meet it. Box hits report distance 0.
    if (region_.crossing ? any : all) Hit(0);
    return;
  }
  // In point mode a single point measures to itself; otherwise the nearest segment counts, and a
  // hit needs a distance within epsilon.
  float best = s.size() == 1 ? (s[0] - at).Length() : 1e30f;
  for (size_t i = 0; i + 1 < s.size(); ++i)
    best = std::min(best, SegmentDistance(at, s[i], s[i + 1]));
  if (best <= float(region_.epsilon)) Hit(best);
}

void GraphicsWindow::marker(const Point3* xyz, MarkerType type) {
  if (!xyz) return;
  if (!(limits_ & GW_PICK)) {
    Item it;
    it.isMarker = true;
    it.pts.push_back(tm_.PointTransform(*xyz));
    it.color = color_;
    it.zbuffer = (limits_ & GW_Z_BUFFER) != 0;
    it.marker = type;
    items_.push_back(std::move(it));
    return;
  }
  Point2 p;
  // A marker behind the camera cannot be hit.
  if (!Project(tm_.PointTransform(*xyz), p)) return;
  if (region_.type == HITTYPE_BOX) {
    if (InBox(p, region_)) Hit(0);
    return;
  }
  float d = (p - Point2(float(region_.pt.x), float(region_.pt.y))).Length();
  if (d <= float(region_.epsilon)) Hit(d);
}

HitRecord* HitLog::ClosestHit() const {
  HitRecord* best = nullptr;
  for (const auto& r : recs_)
    if (!best || r->distance < best->distance) best = r.get();
  return best;
}

void HitLog::LogHit(INode* nr, ModContext* mc, DWORD dist, ULONG info, HitData* hitdat) {
  auto r = std::make_unique<HitRecord>();
  r->nodeRef = nr;
  r->modContext = mc;
  r->distance = dist;
  r->hitInfo = info;
  // The record takes ownership of hitdat.
  r->hitData.reset(hitdat);
  // Chains the previous record to this one so First and Next walk the hits in log order; the
  // records live on the heap, so these pointers survive vector growth.
  if (!recs_.empty()) recs_.back()->next_ = r.get();
  recs_.push_back(std::move(r));
}
