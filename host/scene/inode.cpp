/*
 * Keeps a scene node: a local transform relative to its parent, an object offset, a list of
 * children and three references (object 0, material 1, world-space modifier holder 2). The world
 * transform is recomputed from the parent chain on every call. Transform changes mark the cached
 * world state stale on the node and all its descendants. EvalWorldState runs the object's pipeline
 * and then the world-space modifiers, and the node owns the object they produce. Save and Load use
 * one chunk holding the name, layer, transforms, flags and wire colour.
 */
#include "host/scene/inode.h"

#include <algorithm>

#include "host/scene/hold.h"
#include "host/scene/interface.h"
#include "host/scene/iosave.h"

namespace {

// Undo record of a node transform change.
class TMRestore : public RestoreObj {
 public:
  TMRestore(INode* n, const Matrix3& before, const Matrix3& after) : n_(n), before_(before), after_(after) {}
  void Restore(int) override { Apply(before_); }
  void Redo() override { Apply(after_); }
  MSTR Description() override { return _M("Transform"); }

 private:
  void Apply(const Matrix3& m) {
    // Uses SetLocalTM, so replaying the record adds no new record.
    n_->SetLocalTM(m);
    n_->NotifyDependents(FOREVER, PART_TM, REFMSG_CHANGE);
  }
  INode* n_;
  Matrix3 before_, after_;
};

INode* RootOf(INode* n) {
  while (n && !n->IsRootNode()) n = n->GetParentNode();
  return n;
}

}  // namespace

INode::INode() = default;

INode::~INode() {
  if (wsOwned_) wsOwned_->DeleteThis();
  // A child's parent pointer is cleared only if it still points at this node.
  for (INode* c : children_)
    if (c->parent_ == this) c->parent_ = nullptr;
}

void INode::SetName(const MCHAR* name) {
  // A null name becomes an empty name.
  name_ = name ? name : _M("");
  NotifyDependents(FOREVER, PART_ALL, REFMSG_NODE_NAMECHANGE);
}

Matrix3 INode::GetNodeTM(TimeValue t, Interval* valid) {
  (void)valid;  // transforms are constant: the interval stays as it is
  // A root node is always the identity; any other node is its local transform times its parent's
  // world transform, recursively.
  if (root_) return Matrix3();
  return parent_ ? local_ * parent_->GetNodeTM(t) : local_;
}

void INode::SetLocalTM(const Matrix3& m) {
  // No undo and no notice here; callers add those.
  local_ = m;
  ChildrenMoved();
}

void INode::ChildrenMoved() {
  InvalidateWS();
  for (INode* c : children_) c->ChildrenMoved();
}

void INode::SetNodeTM(TimeValue t, const Matrix3& tm) {
  if (root_) return;
  Matrix3 parentTM = parent_ ? parent_->GetNodeTM(t) : Matrix3();
  // Example: with the parent at translation (5,0,0), a requested world translation of (8,0,0)
  // gives a local translation of (3,0,0).
  Matrix3 local = tm * Inverse(parentTM);
  // An unchanged transform records and notifies nothing.
  if (local == local_) return;
  if (theHold.Holding()) theHold.Put(new TMRestore(this, local_, local));
  SetLocalTM(local);
  NotifyDependents(FOREVER, PART_TM, REFMSG_CHANGE);
}

void INode::SetObjOffsetPos(const Point3& p) {
  offPos_ = p;
  InvalidateWS();
  NotifyDependents(FOREVER, PART_TM, REFMSG_CHANGE);
}

void INode::SetObjOffsetRot(const Quat& q) {
  offRot_ = q;
  InvalidateWS();
  NotifyDependents(FOREVER, PART_TM, REFMSG_CHANGE);
}

void INode::SetObjOffsetScale(const ScaleValue& s) {
  offScale_ = s;
  InvalidateWS();
  NotifyDependents(FOREVER, PART_TM, REFMSG_CHANGE);
}

Matrix3 INode::GetObjectOffsetTM() const {
  // Translation first, then rotation, then scaling.
  Matrix3 m = TransMatrix(offPos_);
  PreRotateMatrix(m, offRot_);
  ApplyScaling(m, offScale_);
  return m;
}

Matrix3 INode::GetObjTMBeforeWSM(TimeValue t, Interval* valid) {
  return GetObjectOffsetTM() * GetNodeTM(t, valid);
}

Matrix3 INode::GetObjectTM(TimeValue t, Interval* valid) {
  // Once world-space modifiers apply, EvalWorldState has already moved the geometry into world
  // space, so the object transform is the identity.
  if (wsm_ && wsm_->NumModifiers() > 0) return Matrix3();
  return GetObjTMBeforeWSM(t, valid);
}

INode* INode::GetChildNode(int i) const {
  return i >= 0 && i < NumberOfChildren() ? children_[i] : nullptr;
}

void INode::AttachChild(INode* child, int keepTM) {
  // Refuses null, the node itself, a root, and any ancestor, because attaching an ancestor would
  // form a cycle.
  if (!child || child == this || child->root_) return;
  for (INode* p = this; p; p = p->parent_)
    if (p == child) return;  // no cycles
  TimeValue t = GetCOREInterface()->GetTime();
  Matrix3 world = child->GetNodeTM(t);
  if (child->parent_) {
    auto& sib = child->parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), child), sib.end());
  }
  child->parent_ = this;
  children_.push_back(child);
  // keepTM recomputes the local transform so the child stays put in the world; without it the
  // local transform is kept and the child moves with its new parent.
  if (keepTM) child->SetLocalTM(world * Inverse(GetNodeTM(t)));
  else child->ChildrenMoved();
  child->NotifyDependents(FOREVER, PART_TM, REFMSG_CHANGE);
}

void INode::Detach(TimeValue, int keepTM) {
  INode* root = RootOf(this);
  // Detaching means reparenting under the scene root.
  if (root && root != this) root->AttachChild(this, keepTM);
}

void INode::SetMtl(Mtl* m) {
  ReplaceReference(1, m);
  NotifyDependents(FOREVER, PART_MTL, REFMSG_CHANGE);
}

void INode::SetObjectRef(Object* obj) {
  ReplaceReference(0, obj);
  InvalidateWS();
  NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
}

IDerivedObject* INode::GetWSMDerivedObject(bool create) {
  // The world-space modifier holder is created only on request.
  if (!wsm_ && create) ReplaceReference(2, CreateWSDerivedObject());
  return wsm_;
}

IDerivedObject* INode::GetOrMakeDerivedObject() {
  // An existing derived object is reused; otherwise the current object is wrapped in a new one.
  if (obj_ && obj_->SuperClassID() == GEN_DERIVOB_CLASS_ID) return static_cast<IDerivedObject*>(obj_);
  IDerivedObject* d = CreateDerivedObject(obj_);
  ReplaceReference(0, d);
  return d;
}

void INode::InvalidateWS() { wsValid_ = false; }

const ObjectState& INode::EvalWorldState(TimeValue t, BOOL) {
  // A re-entrant call returns the previous result instead of recursing.
  if (evaluating_) return ws_;  // evaluating ourselves from inside our own pipeline
  evaluating_ = true;
  ObjectState os;
  if (obj_) {
    if (obj_->SuperClassID() == GEN_DERIVOB_CLASS_ID) os = static_cast<IDerivedObject*>(obj_)->Eval(t, this);
    else os = obj_->Eval(t);
  }
  // The previously owned result is freed only after the new one is built.
  Object* old = wsOwned_;
  wsOwned_ = nullptr;
  if (os.obj && wsm_ && wsm_->NumModifiers() > 0) {
    // World-space modifiers see the object moved into world space, bottom of the stack first.
    Object* cur = PrepareModifierInput(os.obj, defObjectClassID, t);
    // Geometry is moved by the object transform before any world-space modifier runs; if that
    // fails, the result has no object.
    if (cur && !cur->TransformGeometry(GetObjTMBeforeWSM(t))) {
      cur->DeleteThis();
      cur = nullptr;
    }
    // The highest index is the bottom of the stack.
    for (int i = wsm_->NumModifiers() - 1; i >= 0 && cur; --i) {
      Modifier* m = wsm_->GetModifier(i);
      if (!m || !m->IsEnabled()) continue;
      Object* in = cur;
      if (!in->IsSubClassOf(m->InputType()) && m->InputType() != defObjectClassID) {
        in = PrepareModifierInput(cur, m->InputType(), t);
        if (!in) continue;
        cur->DeleteThis();
      }
      ObjectState ms(in);
      m->ModifyObject(t, *wsm_->GetModContext(i), &ms, this);
      // When a modifier hands back a different object, its input is freed.
      if (ms.obj != in) in->DeleteThis();
      cur = ms.obj;
    }
    wsOwned_ = cur;
    os.obj = cur;
  }
  if (old) old->DeleteThis();
  ws_ = os;
  wsValid_ = true;
  wsTime_ = t;
  evaluating_ = false;
  return ws_;
}

RefTargetHandle INode::GetReference(int i) {
  switch (i) {
    case 0: return obj_;
    case 1: return mtl_;
    case 2: return wsm_;
    default: return nullptr;
  }
}

void INode::SetReference(int i, RefTargetHandle r) {
  switch (i) {
    case 0: obj_ = dynamic_cast<Object*>(r); break;
    // Only a material-class target is kept; anything else leaves slot 1 empty.
    case 1: mtl_ = r && r->SuperClassID() == MATERIAL_CLASS_ID ? static_cast<Mtl*>(r) : nullptr; break;
    case 2: wsm_ = r && r->SuperClassID() == WSM_DERIVOB_CLASS_ID ? static_cast<IDerivedObject*>(r) : nullptr; break;
    default: break;
  }
  InvalidateWS();
}

RefResult INode::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&,
                                  RefMessage message, BOOL) {
  if (message == REFMSG_TARGET_DELETED) {
    // Pointers to deleted targets are cleared.
    if (hTarget == obj_) obj_ = nullptr;
    if (hTarget == mtl_) mtl_ = nullptr;
    if (hTarget == wsm_) wsm_ = nullptr;
  }
  // Changes raised during this node's own evaluation stop here.
  if (evaluating_ && message == REFMSG_CHANGE) return REF_STOP;
  InvalidateWS();
  return REF_SUCCEED;
}

namespace {
constexpr unsigned short kNodeData = 0x4000;
}

IOResult INode::Save(ISave* isave) {
  isave->BeginChunk(kNodeData);
  isave->WriteWString(name_);
  isave->WriteWString(layer_);
  isave->WriteValue(local_);
  isave->WriteValue(offPos_);
  isave->WriteValue(offRot_);
  isave->WriteValue(offScale_);
  // Bits: 1 group head, 2 group member, 4 selected, 8 hidden.
  std::uint8_t fl = (groupHead_ ? 1 : 0) | (groupMember_ ? 2 : 0) | (selected_ ? 4 : 0) | (hidden_ ? 8 : 0);
  isave->WriteValue(fl);
  isave->WriteValue(wire_);
  isave->EndChunk();
  return IO_OK;
}

IOResult INode::Load(ILoad* iload) {
  IOResult res;
  bool got = false;
  while ((res = iload->OpenChunk()) == IO_OK) {
    if (iload->CurChunkID() == kNodeData) {
      std::uint8_t fl = 0;
      // Any read that does not return zero aborts the load.
      if (iload->ReadWString(name_) || iload->ReadWString(layer_) || iload->ReadValue(local_) ||
          iload->ReadValue(offPos_) || iload->ReadValue(offRot_) || iload->ReadValue(offScale_) ||
          iload->ReadValue(fl) || iload->ReadValue(wire_))
        return IO_ERROR;
      groupHead_ = fl & 1;
      groupMember_ = fl & 2;
      selected_ = fl & 4;
      hidden_ = fl & 8;
      got = true;
    }
    if (iload->CloseChunk() != IO_OK) return IO_ERROR;
  }
  // The load fails unless the node chunk was found.
  return res == IO_END && got ? IO_OK : IO_ERROR;
}
