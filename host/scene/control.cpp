/*
 * Implements the constant point and transform controllers, which each hold one value, and a master
 * controller whose only state is a list of sub-controller references. Every value change goes
 * through Change: it puts a ValueRestore on theHold while holding, stores the new value and
 * notifies dependents, and undo and redo later write values back through Store. Save and Load use
 * one chunk per controller, and loading skips chunks it does not know. RegisterControllerClasses
 * hands the host one descriptor per class so that scene files can recreate these controllers.
 */
#include "host/scene/control.h"

#include "host/scene/classdesc.h"
#include "host/scene/hold.h"
#include "host/scene/iosave.h"

namespace {

// Chunk holding the single value of a point or matrix controller.
constexpr unsigned short kValueChunk = 0x0100;
// Chunk holding the master controller's sub-controller count.
constexpr unsigned short kCountChunk = 0x0110;
// More sub-controllers than any editor keeps: a larger count read from a file is damage.
constexpr std::int32_t kMaxSubControllers = 1 << 20;

// Undo record of one value change; it keeps the controller alive while it exists.
template <class C, class T>
class ValueRestore : public RestoreObj {
 public:
  // The HoldRef taken here is paired with the ReleaseHold in the destructor, so the reference
  // lasts exactly as long as the record.
  ValueRestore(C* c, const T& before, const T& after) : c_(c), before_(before), after_(after) {
    c_->HoldRef();
  }
  ~ValueRestore() override { c_->ReleaseHold(); }
  // The isUndo flag is ignored: a user undo and a cancelled hold both put back the earlier value.
  void Restore(int) override { Apply(before_); }
  void Redo() override { Apply(after_); }
  MSTR Description() override { return _M("Controller"); }

 private:
  // Writes through Store rather than Change, so replaying a record never adds another record.
  void Apply(const T& v) {
    c_->Store(v);
    c_->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
  }
  C* c_;
  T before_, after_;
};

// The old value must be read before Store overwrites it. Example: v_ is (1,2,3) and a relative set
// of (1,0,0) arrives; the record keeps (1,2,3) and (2,2,3), and v_ becomes (2,2,3). When no hold
// is open the change still happens, but it cannot be undone.
template <class C, class T>
void Change(C* c, const T& before, const T& after) {
  if (theHold.Holding()) theHold.Put(new ValueRestore<C, T>(c, before, after));
  c->Store(after);
  c->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
}

// Applies a change given in the axis frame to the world transform w.
Matrix3 AboutAxis(const Matrix3& w, const Matrix3& change, const SetXFormPacket& p) {
  // Takes w into the axis frame, applies the change there and takes the result back out. With
  // localOrigin the pivot moves to w's own position. Example: scaling by 2 with the axis at the
  // origin moves a translation of (10,0,0) to (20,0,0); with localOrigin it stays at (10,0,0).
  Matrix3 axis = p.tmAxis;
  if (p.localOrigin) axis.SetTrans(w.GetTrans());
  return w * Inverse(axis) * change * axis;
}

// Describes one controller class by its name, superclass, class ID and factory; the same name
// serves as both the class name and the internal name.
class ControlClassDesc : public ClassDesc2 {
 public:
  using Maker = void* (*)();
  ControlClassDesc(const MCHAR* name, SClass_ID sc, Class_ID cid, Maker make)
      : name_(name), sc_(sc), cid_(cid), make_(make) {}
  int IsPublic() override { return 0; }
  void* Create(BOOL) override { return make_(); }
  const MCHAR* ClassName() override { return name_; }
  SClass_ID SuperClassID() override { return sc_; }
  Class_ID ClassID() override { return cid_; }
  const MCHAR* Category() override { return _M("Controllers"); }
  const MCHAR* InternalName() override { return name_; }

 private:
  const MCHAR* name_;
  SClass_ID sc_;
  Class_ID cid_;
  Maker make_;
};

}  // namespace

// Time and the validity interval are ignored because the value is constant; a relative get adds v_
// to what the caller passes in.
void Point3Control::GetValue(TimeValue, void* val, Interval&, GetSetMethod method) {
  if (!val) return;
  auto* p = static_cast<Point3*>(val);
  if (method == CTRL_RELATIVE)
    *p += v_;
  else
    *p = v_;
}

void Point3Control::SetValue(TimeValue, void* val, int, GetSetMethod method) {
  if (!val) return;
  const Point3& p = *static_cast<const Point3*>(val);
  // A relative set is stored as one absolute change. Example: v_ (1,1,1) plus p (0,2,0) becomes
  // (1,3,1).
  Change(this, v_, method == CTRL_RELATIVE ? v_ + p : p);
}

RefTargetHandle Point3Control::Clone(RemapDir& remap) {
  auto* c = new Point3Control;
  c->v_ = v_;
  // The value is copied before BaseClone runs, so the clone is complete when BaseClone sees it.
  BaseClone(this, c, remap);
  return c;
}

IOResult Point3Control::Save(ISave* isave) {
  isave->BeginChunk(kValueChunk);
  // EndChunk runs even when the write fails; the write's result is what the caller gets back.
  IOResult r = isave->WriteValue(v_);
  isave->EndChunk();
  return r;
}

IOResult Point3Control::Load(ILoad* iload) {
  IOResult r;
  // Reads chunks until OpenChunk stops returning IO_OK. Unknown chunks are closed unread. If no
  // value chunk is found, the value stays at its default.
  while ((r = iload->OpenChunk()) == IO_OK) {
    if (iload->CurChunkID() == kValueChunk && iload->ReadValue(v_) != IO_OK) return IO_ERROR;
    iload->CloseChunk();
  }
  // IO_END means the chunks ran out normally; any other stop is reported as an error.
  return r == IO_END ? IO_OK : IO_ERROR;
}

void Matrix3Control::GetValue(TimeValue, void* val, Interval&, GetSetMethod method) {
  if (!val) return;
  auto* m = static_cast<Matrix3*>(val);
  // A relative get pre-multiplies, so the controller's value is applied before the caller's
  // matrix.
  if (method == CTRL_RELATIVE)
    *m = m_ * *m;
  else
    *m = m_;
}

void Matrix3Control::SetValue(TimeValue, void* val, int, GetSetMethod method) {
  if (!val) return;
  if (method == CTRL_ABSOLUTE) {
    Change(this, m_, *static_cast<const Matrix3*>(val));
    return;
  }
  // In relative mode the caller must pass a SetXFormPacket, not a Matrix3.
  const SetXFormPacket& p = *static_cast<const SetXFormPacket*>(val);
  Matrix3 next = m_;
  switch (p.command) {
    case XFORM_MOVE: {
      // VectorTransform ignores translation, so the offset is carried only through each frame's
      // rotation and scale, first into the world and then into the parent frame.
      Point3 world = p.tmAxis.VectorTransform(p.p);
      next.Translate(Inverse(p.tmParent).VectorTransform(world));
      break;
    }
    case XFORM_ROTATE: {
      Matrix3 r;
      p.q.MakeMatrix(r);
      // Rotation works on the world transform m_ * tmParent; multiplying by the inverse parent
      // afterwards turns the result back into a value relative to the parent.
      next = AboutAxis(m_ * p.tmParent, r, p) * Inverse(p.tmParent);
      break;
    }
    case XFORM_SCALE:
      next = AboutAxis(m_ * p.tmParent, ScaleMatrix(p.p), p) * Inverse(p.tmParent);
      break;
    case XFORM_SET:
      // For a set, the packet's constructor stores the target world transform in tmAxis.
      next = p.tmAxis * Inverse(p.tmParent);
      break;
  }
  // next starts as m_, so every path, changed or not, is recorded and notified through Change.
  Change(this, m_, next);
}

RefTargetHandle Matrix3Control::Clone(RemapDir& remap) {
  auto* c = new Matrix3Control;
  c->m_ = m_;
  BaseClone(this, c, remap);
  return c;
}

IOResult Matrix3Control::Save(ISave* isave) {
  isave->BeginChunk(kValueChunk);
  IOResult r = isave->WriteValue(m_);
  isave->EndChunk();
  return r;
}

IOResult Matrix3Control::Load(ILoad* iload) {
  IOResult r;
  while ((r = iload->OpenChunk()) == IO_OK) {
    if (iload->CurChunkID() == kValueChunk && iload->ReadValue(m_) != IO_OK) return IO_ERROR;
    iload->CloseChunk();
  }
  return r == IO_END ? IO_OK : IO_ERROR;
}

void MasterPointControl::GetValue(TimeValue, void*, Interval&, GetSetMethod) {}

void MasterPointControl::SetNumSubControllers(int n, BOOL keep) {
  // A negative count is ignored.
  if (n < 0) return;
  // Walks down from the top and releases references through ReplaceReference. Example: with 3
  // subs, n=1 and keep set, slots 2 and 1 are released and slot 0 stays.
  for (int i = GetNumSubControllers() - 1; i >= 0; --i)
    if (i >= n || !keep) ReplaceReference(i, nullptr);
  // The resize comes after the releases because SetReference ignores indices past the current
  // size. New slots start empty.
  subs_.resize(size_t(n), nullptr);
  NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
}

Control* MasterPointControl::GetSubController(int i) {
  return i >= 0 && i < GetNumSubControllers() ? subs_[size_t(i)] : nullptr;
}

void MasterPointControl::SetSubController(int i, Control* c) {
  // Only existing slots can be set; to add one, grow the list with SetNumSubControllers first.
  if (i >= 0 && i < GetNumSubControllers()) ReplaceReference(i, c);
}

// Names are one-based: sub 0 is "Point 1".
MSTR MasterPointControl::SubAnimName(int i) { return _M("Point ") + std::to_wstring(i + 1); }

void MasterPointControl::SelectSubAnim(int i) {
  Control* c = GetSubController(i);
  if (!c) return;
  // The makers are copied into a local vector so the loop does not walk a list that the
  // SelectSubAnim callbacks could change.
  std::vector<ReferenceMaker*> makers = c->Dependents();
  for (ReferenceMaker* m : makers) {
    // The master itself is skipped because it refers to c as well and would call itself again.
    if (m == this) continue;
    // A maker's reference index is passed on as its sub-anim index.
    for (int r = 0, n = m->NumRefs(); r < n; ++r)
      if (m->GetReference(r) == c) m->SelectSubAnim(r);
  }
}

void MasterPointControl::SetReference(int i, RefTargetHandle r) {
  // A target that is not a Control is stored as null.
  if (i >= 0 && i < GetNumSubControllers()) subs_[size_t(i)] = dynamic_cast<Control*>(r);
}

RefTargetHandle MasterPointControl::Clone(RemapDir& remap) {
  auto* c = new MasterPointControl;
  // The clone is sized first so that ReplaceReference finds every index in range; empty slots stay
  // empty.
  c->SetNumSubControllers(GetNumSubControllers());
  for (int i = 0; i < GetNumSubControllers(); ++i)
    if (subs_[size_t(i)]) c->ReplaceReference(i, remap.CloneRef(subs_[size_t(i)]));
  BaseClone(this, c, remap);
  return c;
}

IOResult MasterPointControl::Save(ISave* isave) {
  isave->BeginChunk(kCountChunk);
  // Only the count is written.
  IOResult r = isave->WriteValue(std::int32_t(GetNumSubControllers()));
  isave->EndChunk();
  return r;
}

IOResult MasterPointControl::Load(ILoad* iload) {
  IOResult r;
  while ((r = iload->OpenChunk()) == IO_OK) {
    if (iload->CurChunkID() == kCountChunk) {
      std::int32_t n = 0;
      // The count is limited to 0..kMaxSubControllers; -1 or (1<<20)+1 fails the load.
      if (iload->ReadValue(n) != IO_OK || n < 0 || n > kMaxSubControllers) return IO_ERROR;
      // Null slots are created here and filled as the scene restores the references.
      subs_.assign(size_t(n), nullptr);
    }
    iload->CloseChunk();
  }
  return r == IO_END ? IO_OK : IO_ERROR;
}

Control* NewDefaultPoint3Controller() { return new Point3Control; }
Control* NewDefaultMatrix3Controller() { return new Matrix3Control; }
Control* NewDefaultMasterPointController() { return new MasterPointControl; }

void RegisterControllerClasses(ClassDirectory& dir) {
  // These descriptors are static so the pointers handed to dir stay valid for the rest of the
  // program; each factory returns an Animatable* cast to void*.
  static ControlClassDesc point(
      _M("Point3 Constant"), CTRL_POINT3_CLASS_ID, point3ControlClassID,
      []() -> void* { return static_cast<Animatable*>(new Point3Control); });
  static ControlClassDesc matrix(
      _M("Matrix3 Constant"), CTRL_MATRIX3_CLASS_ID, matrix3ControlClassID,
      []() -> void* { return static_cast<Animatable*>(new Matrix3Control); });
  static ControlClassDesc master(
      _M("Master Point Controller"), CTRL_MASTERPOINT_CLASS_ID, masterPointControlClassID,
      []() -> void* { return static_cast<Animatable*>(new MasterPointControl); });
  dir.Register(&point);
  dir.Register(&matrix);
  dir.Register(&master);
}
