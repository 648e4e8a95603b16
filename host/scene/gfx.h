// The viewport's graphics window and hit records, headless. What an object's Display draws is
// recorded (polylines and markers in world space, with colour and depth-test state), so tests
// can read it back. With GW_PICK among the render limits the same calls test the hit region
// instead, as the host's picking pass does, and objects log what they hit in the viewport's
// hit list.
#pragma once
#include <memory>
#include <vector>

#include "host/core/matrix3.h"
#include "host/scene/maxtypes.h"

class ViewExp;
class INode;
class ModContext;

// Render limits.
constexpr DWORD GW_Z_BUFFER = 1u << 0;  // depth test on
constexpr DWORD GW_WIREFRAME = 1u << 1;
constexpr DWORD GW_PICK = 1u << 2;  // drawing calls test the hit region instead of drawing

enum ColorType { LINE_COLOR, FILL_COLOR, TEXT_COLOR };
enum MarkerType {
  POINT_MRKR,
  HOLLOW_BOX_MRKR,
  PLUS_SIGN_MRKR,
  ASTERISK_MRKR,
  X_MRKR,
  BIG_BOX_MRKR,
  CIRCLE_MRKR
};

// Hit regions.
constexpr int HITTYPE_POINT = 1;
constexpr int HITTYPE_BOX = 2;
// Hit-test flags.
constexpr int HIT_SELONLY = 1 << 0;     // only selected sub-objects
constexpr int HIT_UNSELONLY = 1 << 1;   // only unselected ones
constexpr int HIT_ABORTONHIT = 1 << 2;  // stop at the first hit

struct HitRegion {
  int type = HITTYPE_POINT;
  int crossing = 0;  // box: TRUE hits what crosses it, FALSE only what lies wholly inside
  int epsilon = 0;   // pixels around the point
  IPoint2 pt;
  IPoint2 rect[2];
};

// A point region of epsi pixels around p[0], or the box p[0] - p[1].
void MakeHitRegion(HitRegion& hr, int type, int crossing, int epsi, const IPoint2* p);

// Colours of the user interface (r, g, b in 0..1).
constexpr int COLOR_GIZMOS = 1;
constexpr int COLOR_SEL_GIZMOS = 2;
Point3 GetUIColor(int which);

class GraphicsWindow {
 public:
  explicit GraphicsWindow(const ViewExp* vp) : vp_(vp) {}
  GraphicsWindow(const GraphicsWindow&) = delete;
  GraphicsWindow& operator=(const GraphicsWindow&) = delete;

  // Object to world for the calls that follow.
  void setTransform(const Matrix3& m) { tm_ = m; }
  const Matrix3& getTransform() const { return tm_; }
  void setColor(ColorType t, float r, float g, float b) { setColor(t, Point3(r, g, b)); }
  void setColor(ColorType t, const Point3& c) {
    if (t == LINE_COLOR) color_ = c;
  }
  DWORD getRndLimits() const { return limits_; }
  void setRndLimits(DWORD l) { limits_ = l; }
  void setHitRegion(const HitRegion* hr) { region_ = hr ? *hr : HitRegion(); }
  void clearHitCode() {
    hit_ = false;
    hitDist_ = 0;
  }
  BOOL checkHitCode() const { return hit_; }
  // Pixels from the region's point to the nearest hit since clearHitCode.
  DWORD getHitDistance() const { return hitDist_; }

  // ct points; closed joins the last to the first. rgb and es (per-segment visibility) are
  // accepted and not used.
  void polyline(int ct, const Point3* xyz, const Point3* rgb, int closed, const int* es);
  void segment(const Point3* xyz, int vis) {
    (void)vis;
    polyline(2, xyz, nullptr, FALSE, nullptr);
  }
  void marker(const Point3* xyz, MarkerType type);

  // What was drawn since ClearItems, in world space.
  struct Item {
    bool isMarker = false;
    std::vector<Point3> pts;
    bool closed = false;
    Point3 color;
    bool zbuffer = true;
    MarkerType marker = POINT_MRKR;
  };
  const std::vector<Item>& Items() const { return items_; }
  void ClearItems() { items_.clear(); }

  // Pixel position (x right, y down) of a world point; false behind the camera.
  bool Project(const Point3& world, Point2& screen) const;

 private:
  void Hit(float dist);
  const ViewExp* vp_;
  Matrix3 tm_;
  Point3 color_{1, 1, 1};
  DWORD limits_ = GW_Z_BUFFER | GW_WIREFRAME;
  HitRegion region_;
  bool hit_ = false;
  DWORD hitDist_ = 0;
  std::vector<Item> items_;
};

// Whatever an object wants to keep with a hit.
class HitData {
 public:
  virtual ~HitData() = default;
};

class HitRecord {
 public:
  INode* nodeRef = nullptr;
  ModContext* modContext = nullptr;
  DWORD distance = 0;
  ULONG hitInfo = 0;  // what was hit: for sub-objects, their number
  std::unique_ptr<HitData> hitData;
  HitRecord* Next() const { return next_; }

 private:
  friend class HitLog;
  HitRecord* next_ = nullptr;
};

// Hits in the order they were logged.
class HitLog {
 public:
  HitRecord* First() const { return recs_.empty() ? nullptr : recs_.front().get(); }
  HitRecord* ClosestHit() const;
  int Count() const { return int(recs_.size()); }
  void LogHit(INode* nr, ModContext* mc, DWORD dist, ULONG info, HitData* hitdat = nullptr);
  void Clear() { recs_.clear(); }

 private:
  std::vector<std::unique_ptr<HitRecord>> recs_;
};
