// Controllers: the values scene items keep outside their parameter blocks (a transform, a
// point), as reference targets of their own. The default controllers are constant: one value,
// valid forever, set with or without undo. A master point controller gathers point
// controllers as its sub-controllers, for editors that work on many points at once.
#pragma once
#include <vector>

#include "host/core/matrix3.h"
#include "host/scene/ref.h"

enum GetSetMethod { CTRL_ABSOLUTE = 0, CTRL_RELATIVE = 1 };

constexpr SClass_ID CTRL_MASTERPOINT_CLASS_ID = 0x9050;  // this host's own value

inline constexpr Class_ID matrix3ControlClassID(0x51A00201, 0);
inline constexpr Class_ID point3ControlClassID(0x51A00202, 0);
inline constexpr Class_ID masterPointControlClassID(0x51A00203, 0);

enum XFormCommand { XFORM_MOVE, XFORM_ROTATE, XFORM_SCALE, XFORM_SET };

// A relative change handed to a transform controller's SetValue.
class SetXFormPacket {
 public:
  XFormCommand command = XFORM_SET;
  Matrix3 tmParent;  // the frame the controller's value lives in, as seen from the world
  Matrix3 tmAxis;    // the frame the change is given in
  Point3 p;          // move: the offset in the axis frame; scale: the factors
  Quat q;            // rotate
  BOOL localOrigin = FALSE;

  // Move by pt, given in the axis frame.
  explicit SetXFormPacket(const Point3& pt, const Matrix3& partm = Matrix3(),
                          const Matrix3& axis = Matrix3())
      : command(XFORM_MOVE), tmParent(partm), tmAxis(axis), p(pt) {}
  // Rotate by qt about the axis frame's origin (the value's own origin with localOrigin).
  SetXFormPacket(const Quat& qt, BOOL local, const Matrix3& partm = Matrix3(),
                 const Matrix3& axis = Matrix3())
      : command(XFORM_ROTATE), tmParent(partm), tmAxis(axis), q(qt), localOrigin(local) {}
  // Set the value to the world transform mat, given the parent frame.
  SetXFormPacket(const Matrix3& mat, const Matrix3& partm = Matrix3())
      : command(XFORM_SET), tmParent(partm), tmAxis(mat) {}
};

class Control : public ReferenceTarget {
 public:
  // Writes the value at t into *val (CTRL_ABSOLUTE) or applies it to *val (CTRL_RELATIVE: a
  // point is added, a matrix pre-multiplied: *M = value * M), narrowing valid.
  virtual void GetValue(TimeValue t, void* val, Interval& valid,
                        GetSetMethod method = CTRL_ABSOLUTE) = 0;
  // Sets the value from *val: the value itself (CTRL_ABSOLUTE) or a change to it
  // (CTRL_RELATIVE: a point offset, or a SetXFormPacket for matrices). Records undo while
  // holding and notifies dependents.
  virtual void SetValue(TimeValue t, void* val, int commit = 1,
                        GetSetMethod method = CTRL_ABSOLUTE) = 0;

  // Master controllers; plain controllers have no sub-controllers.
  virtual int GetNumSubControllers() { return 0; }
  virtual void SetNumSubControllers(int n, BOOL keep = FALSE) {
    (void)n;
    (void)keep;
  }
  virtual Control* GetSubController(int i) {
    (void)i;
    return nullptr;
  }
  virtual void SetSubController(int i, Control* c) {
    (void)i;
    (void)c;
  }
};

// A constant point.
class Point3Control : public Control {
 public:
  SClass_ID SuperClassID() override { return CTRL_POINT3_CLASS_ID; }
  Class_ID ClassID() override { return point3ControlClassID; }
  void GetClassName(MSTR& s) override { s = _M("Point3 Constant"); }
  void GetValue(TimeValue t, void* val, Interval& valid,
                GetSetMethod method = CTRL_ABSOLUTE) override;
  void SetValue(TimeValue t, void* val, int commit = 1,
                GetSetMethod method = CTRL_ABSOLUTE) override;
  RefTargetHandle Clone(RemapDir& remap) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

  const Point3& Value() const { return v_; }
  // Stores without undo or notice (undo records and loading).
  void Store(const Point3& v) { v_ = v; }

 private:
  Point3 v_;
};

// A constant transform.
class Matrix3Control : public Control {
 public:
  SClass_ID SuperClassID() override { return CTRL_MATRIX3_CLASS_ID; }
  Class_ID ClassID() override { return matrix3ControlClassID; }
  void GetClassName(MSTR& s) override { s = _M("Matrix3 Constant"); }
  void GetValue(TimeValue t, void* val, Interval& valid,
                GetSetMethod method = CTRL_ABSOLUTE) override;
  // Absolute: *val is a Matrix3. Relative: *val is a SetXFormPacket. A move shifts the
  // translation by the axis-frame offset, taken to the world and then into the parent frame; a
  // rotation turns the value about the axis frame's origin (its own with localOrigin); a
  // set makes the value the given world transform seen from the parent frame.
  void SetValue(TimeValue t, void* val, int commit = 1,
                GetSetMethod method = CTRL_ABSOLUTE) override;
  RefTargetHandle Clone(RemapDir& remap) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

  const Matrix3& Value() const { return m_; }
  void Store(const Matrix3& m) { m_ = m; }

 private:
  Matrix3 m_;
};

// Gathers point controllers: its sub-controllers are its references and its sub-anims. Its own
// value is nothing; getting and setting pass nothing on.
class MasterPointControl : public Control {
 public:
  SClass_ID SuperClassID() override { return CTRL_MASTERPOINT_CLASS_ID; }
  Class_ID ClassID() override { return masterPointControlClassID; }
  void GetClassName(MSTR& s) override { s = _M("Master Point Controller"); }
  void GetValue(TimeValue t, void* val, Interval& valid,
                GetSetMethod method = CTRL_ABSOLUTE) override;
  void SetValue(TimeValue, void*, int = 1, GetSetMethod = CTRL_ABSOLUTE) override {}

  int GetNumSubControllers() override { return int(subs_.size()); }
  // Grows or shrinks the list; without keep every entry is emptied first.
  void SetNumSubControllers(int n, BOOL keep = FALSE) override;
  Control* GetSubController(int i) override;
  void SetSubController(int i, Control* c) override;

  int NumSubs() override { return GetNumSubControllers(); }
  Animatable* SubAnim(int i) override { return GetSubController(i); }
  MSTR SubAnimName(int i) override;
  // The track view selected sub-controller i: each maker that refers to it hears of it as the
  // selection of its own sub-anim of that reference number.
  void SelectSubAnim(int i) override;

  int NumRefs() override { return GetNumSubControllers(); }
  RefTargetHandle GetReference(int i) override { return GetSubController(i); }
  void SetReference(int i, RefTargetHandle r) override;
  RefTargetHandle Clone(RemapDir& remap) override;
  // The count is saved; the sub-controllers are references the scene file restores.
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

 private:
  std::vector<Control*> subs_;
};

Control* NewDefaultPoint3Controller();
Control* NewDefaultMatrix3Controller();
Control* NewDefaultMasterPointController();

class ClassDirectory;
// The controllers' classes, so that scene files can make them again.
void RegisterControllerClasses(ClassDirectory& dir);
