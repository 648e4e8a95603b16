// Sub-object levels and the gizmo command modes a modifier offers at them, headless. The
// modes stand for the host's tools: a drag in the move, rotate or scale mode calls the edited
// object's Move, Rotate or Scale once, inside one undo step; a click or a drawn box in the
// select mode hit-tests the object in the active viewport and selects what it hit.
#pragma once
#include "host/scene/interface.h"

class ISubObjType {
 public:
  virtual ~ISubObjType() = default;
  virtual const MCHAR* GetName() = 0;
  virtual const MCHAR* GetIconFile() { return _M(""); }
  virtual int GetIconIndex() { return 0; }
};

// A sub-object level's name and its icon in an icon file.
class GenSubObjType : public ISubObjType {
 public:
  GenSubObjType(const MCHAR* name, const MCHAR* iconFile, int iconIndex)
      : name_(name ? name : _M("")), file_(iconFile ? iconFile : _M("")), index_(iconIndex) {}
  const MCHAR* GetName() override { return name_.c_str(); }
  const MCHAR* GetIconFile() override { return file_.c_str(); }
  int GetIconIndex() override { return index_; }
  void SetName(const MCHAR* name) { name_ = name ? name : _M(""); }

 private:
  MSTR name_, file_;
  int index_;
};

// Receives the centres and frames a transform gizmo may stand at.
class SubObjAxisCallback {
 public:
  virtual ~SubObjAxisCallback() = default;
  virtual void Center(Point3 c, int id) = 0;
  virtual void TM(Matrix3 tm, int id) = 0;
};

// Command mode classes.
constexpr int MOVE_COMMAND = 1;
constexpr int ROTATE_COMMAND = 2;
constexpr int SCALE_COMMAND = 3;
constexpr int SELECT_COMMAND = 4;

class ModBoxCMode : public CommandMode {
 public:
  ModBoxCMode(BaseObject* obj, IObjParam* ip) : obj_(obj), ip_(ip) {}
  BaseObject* GetObject() const { return obj_; }

 protected:
  BaseObject* obj_;
  IObjParam* ip_;
};

class MoveModBoxCMode : public ModBoxCMode {
 public:
  using ModBoxCMode::ModBoxCMode;
  int Class() override { return MOVE_COMMAND; }
  // One drag by offset (in the axis frame), as the undo step "Move".
  void Drag(TimeValue t, const Matrix3& partm, const Matrix3& tmAxis, const Point3& offset,
            BOOL localOrigin = FALSE);
};

class RotateModBoxCMode : public ModBoxCMode {
 public:
  using ModBoxCMode::ModBoxCMode;
  int Class() override { return ROTATE_COMMAND; }
  void Drag(TimeValue t, const Matrix3& partm, const Matrix3& tmAxis, const Quat& q,
            BOOL localOrigin = FALSE);
};

// The three scale tools differ only in what the user may drag; each hands Scale its factors.
class ScaleModBoxCMode : public ModBoxCMode {
 public:
  using ModBoxCMode::ModBoxCMode;
  int Class() override { return SCALE_COMMAND; }
  void Drag(TimeValue t, const Matrix3& partm, const Matrix3& tmAxis, const Point3& factors,
            BOOL localOrigin = FALSE);
};
class UScaleModBoxCMode : public ScaleModBoxCMode {
 public:
  using ScaleModBoxCMode::ScaleModBoxCMode;
};
class NUScaleModBoxCMode : public ScaleModBoxCMode {
 public:
  using ScaleModBoxCMode::ScaleModBoxCMode;
};
class SquashModBoxCMode : public ScaleModBoxCMode {
 public:
  using ScaleModBoxCMode::ScaleModBoxCMode;
};

class SelectModBoxCMode : public ModBoxCMode {
 public:
  using ModBoxCMode::ModBoxCMode;
  int Class() override { return SELECT_COMMAND; }
  // A click at p in the active viewport on node (whose application of the modifier is mc):
  // without Ctrl or Alt held the level's selection is cleared first; the nearest hit is then
  // selected, or deselected with Alt held. True when something was hit.
  bool Click(TimeValue t, INode* node, ModContext* mc, IPoint2 p);
  // A box drawn from a to b: every hit is selected (deselected with Alt held), after the
  // same clearing as a click; crossing also takes what only crosses the box.
  bool Region(TimeValue t, INode* node, ModContext* mc, IPoint2 a, IPoint2 b, bool crossing);

 private:
  bool Pick(TimeValue t, INode* node, ModContext* mc, int type, int crossing, IPoint2* p, bool all);
};
