// Scene nodes: a name, a place in the hierarchy, a transform with an object offset, the
// object reference (base object or modifier stack), world-space modifiers, a material and
// display flags. The scene owns its nodes; references to a node never delete it.
#pragma once
#include <vector>

#include "host/scene/modifier.h"
#include "host/scene/mtl.h"

class INode : public ReferenceTarget {
 public:
  INode();
  ~INode() override;

  SClass_ID SuperClassID() override { return BASENODE_CLASS_ID; }
  Class_ID ClassID() override { return nodeClassID; }
  void GetClassName(MSTR& s) override { s = _M("Node"); }

  const MCHAR* GetName() const { return name_.c_str(); }
  void SetName(const MCHAR* name);

  // World transform of the node at t.
  Matrix3 GetNodeTM(TimeValue t, Interval* valid = nullptr);
  // Sets the world transform (children follow); notifies dependents.
  void SetNodeTM(TimeValue t, const Matrix3& tm);
  // Transform relative to the parent.
  Matrix3 GetLocalTM() const { return local_; }

  Point3 GetObjOffsetPos() const { return offPos_; }
  void SetObjOffsetPos(const Point3& p);
  Quat GetObjOffsetRot() const { return offRot_; }
  void SetObjOffsetRot(const Quat& q);
  ScaleValue GetObjOffsetScale() const { return offScale_; }
  void SetObjOffsetScale(const ScaleValue& s);
  // S * Q * T(P): the object offset alone.
  Matrix3 GetObjectOffsetTM() const;
  // Object offset followed by the node transform; identity when world-space modifiers have
  // already put the evaluated object into world space.
  Matrix3 GetObjectTM(TimeValue t, Interval* valid = nullptr);
  Matrix3 GetObjTMBeforeWSM(TimeValue t, Interval* valid = nullptr);
  Matrix3 GetObjTMAfterWSM(TimeValue t, Interval* valid = nullptr) { return GetObjectTM(t, valid); }

  INode* GetParentNode() const { return parent_; }
  int NumberOfChildren() const { return int(children_.size()); }
  INode* GetChildNode(int i) const;
  BOOL IsRootNode() const { return root_; }
  // Makes child a child of this node; keepTM keeps its world transform.
  void AttachChild(INode* child, int keepTM = 1);
  // Moves the node to the root, keeping its world transform when keepTM.
  void Detach(TimeValue t, int keepTM = 1);
  BOOL IsGroupHead() const { return groupHead_; }
  void SetGroupHead(BOOL b) { groupHead_ = b != 0; }
  BOOL IsGroupMember() const { return groupMember_; }
  void SetGroupMember(BOOL b) { groupMember_ = b != 0; }

  const MCHAR* GetLayerName() const { return layer_.c_str(); }
  void SetLayerName(const MCHAR* name) { layer_ = name ? name : _M("0"); }
  Mtl* GetMtl() const { return mtl_; }
  void SetMtl(Mtl* m);
  DWORD GetWireColor() const { return wire_; }
  void SetWireColor(DWORD c) { wire_ = c; }
  int Selected() const { return selected_; }
  void SetSelectedFlag(bool s) { selected_ = s; }
  BOOL IsHidden(DWORD = 0, BOOL = FALSE) const { return hidden_; }
  void Hide(BOOL onOff) { hidden_ = onOff != 0; }
  // True once the node was deleted from the scene (it may still be held for undo).
  bool IsDeleted() const { return TestAFlag(A_IS_DELETED); }

  // The base object or the object-space derived object.
  Object* GetObjectRef() const { return obj_; }
  void SetObjectRef(Object* obj);
  // The world-space derived object, made on first use when create is set.
  IDerivedObject* GetWSMDerivedObject(bool create = false);
  Object* GetObjOrWSMRef() { return wsm_ ? static_cast<Object*>(wsm_) : obj_; }
  // The object-space derived object, made on first use (wrapping the base object).
  IDerivedObject* GetOrMakeDerivedObject();

  // Evaluates the node's whole pipeline at t; the object belongs to the node or its stack and
  // stays valid until the next evaluation or change.
  const ObjectState& EvalWorldState(TimeValue t, BOOL evalHidden = TRUE);
  void InvalidateWS();

  int NumRefs() override { return 3; }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle r) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                             RefMessage message, BOOL propagate) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

  // Scene bookkeeping (used by the scene and scene loading).
  void SetRoot(bool r) { root_ = r; }
  void RawSetParent(INode* p) { parent_ = p; }
  std::vector<INode*>& RawChildren() { return children_; }
  void SetLocalTM(const Matrix3& m);

 protected:
  bool CanAutoDelete() override { return false; }

 private:
  void ChildrenMoved();

  MSTR name_;
  MSTR layer_ = _M("0");
  Matrix3 local_;
  Point3 offPos_;
  Quat offRot_;
  ScaleValue offScale_;
  INode* parent_ = nullptr;
  std::vector<INode*> children_;
  bool root_ = false, groupHead_ = false, groupMember_ = false;
  bool selected_ = false, hidden_ = false;
  DWORD wire_ = 0x808080;
  Object* obj_ = nullptr;
  Mtl* mtl_ = nullptr;
  IDerivedObject* wsm_ = nullptr;

  ObjectState ws_;
  Object* wsOwned_ = nullptr;  // the world-space result, when the node made one
  bool wsValid_ = false;
  TimeValue wsTime_ = 0;
  bool evaluating_ = false;
};

// Visits nodes depth-first, parents before children.
class ITreeEnumProc {
 public:
  virtual ~ITreeEnumProc() = default;
  virtual int callback(INode* node) = 0;
};
constexpr int TREE_CONTINUE = 0;
constexpr int TREE_IGNORECHILDREN = 1;
constexpr int TREE_ABORT = 2;
