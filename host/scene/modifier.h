// Modifiers and the modifier stack. A derived object holds a base object and the modifiers
// applied to it; evaluating it runs the modifiers bottom to top on copies of what lies
// below, converting each input to the kind the modifier asks for, and caches each level for
// as long as it stays valid.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "host/core/tab.h"
#include "host/scene/object.h"

class INode;
class IDerivedObject;

class LocalModData {
 public:
  virtual ~LocalModData() = default;
  virtual LocalModData* Clone() = 0;
  virtual void DeleteThis() { delete this; }
};

// Per application of a modifier: its gizmo transform (object space to gizmo space), the
// object's box in gizmo space when it was applied, and the modifier's data for that object.
// The context owns all three.
class ModContext {
 public:
  Matrix3* tm = nullptr;
  Box3* box = nullptr;
  LocalModData* localData = nullptr;

  ModContext() = default;
  ModContext(Matrix3* t, Box3* b, LocalModData* ld) : tm(t), box(b), localData(ld) {}
  ModContext(const ModContext& o);
  ModContext& operator=(const ModContext&) = delete;
  ~ModContext();
};

class ModContextList : public Tab<ModContext*> {};
class INodeTab : public Tab<INode*> {};

class Modifier : public BaseObject {
 public:
  SClass_ID SuperClassID() override { return OSM_CLASS_ID; }

  virtual void ModifyObject(TimeValue t, ModContext& mc, ObjectState* os, INode* node) = 0;
  virtual ChannelMask ChannelsUsed() = 0;
  virtual ChannelMask ChannelsChanged() = 0;
  // The kind of object the modifier works on; the stack converts its input to it.
  virtual Class_ID InputType() { return defObjectClassID; }
  // How long the modifier's own result stays valid; NEVER makes the stack rerun it at
  // every evaluation.
  virtual Interval LocalValidity(TimeValue t) { (void)t; return FOREVER; }
  virtual void NotifyInputChanged(const Interval& changeInt, PartID partID, RefMessage message,
                                  ModContext* mc) {
    (void)changeInt; (void)partID; (void)message; (void)mc;
  }
  virtual void NotifyPreCollapse(INode* node, IDerivedObject* derObj, int index) {
    (void)node; (void)derObj; (void)index;
  }
  virtual void NotifyPostCollapse(INode* node, Object* obj, IDerivedObject* derObj, int index) {
    (void)node; (void)obj; (void)derObj; (void)index;
  }
  virtual IOResult SaveLocalData(ISave* isave, LocalModData* ld) { (void)isave; (void)ld; return IO_OK; }
  virtual IOResult LoadLocalData(ILoad* iload, LocalModData** pld) { (void)iload; (void)pld; return IO_OK; }
  virtual BOOL DependOnTopology(ModContext& mc) { (void)mc; return FALSE; }
  BOOL IsEnabled() { return !TestAFlag(A_MOD_DISABLED); }
  void EnableMod() { ClearAFlag(A_MOD_DISABLED); }
  void DisableMod() { SetAFlag(A_MOD_DISABLED); }
};

using OSModifier = Modifier;

// A world-space modifier: applied after the object-space stack to the object already moved
// into world space.
class WSModifier : public Modifier {
 public:
  SClass_ID SuperClassID() override { return WSM_CLASS_ID; }
};

// A space-warp object: placed in the scene, it binds other nodes through a modifier it makes.
class WSMObject : public Object {
 public:
  SClass_ID SuperClassID() override { return WSM_OBJECT_CLASS_ID; }
  virtual Modifier* CreateWSMMod(INode* node) = 0;
};

// Holds an object and the modifiers applied to it. Modifier 0 is the top of the stack (the
// most recently added); reference 0 is the object, 1 + i modifier i.
class IDerivedObject : public Object {
 public:
  explicit IDerivedObject(bool worldSpace = false) : worldSpace_(worldSpace) {}
  ~IDerivedObject() override;

  SClass_ID SuperClassID() override { return worldSpace_ ? WSM_DERIVOB_CLASS_ID : GEN_DERIVOB_CLASS_ID; }
  Class_ID ClassID() override { return worldSpace_ ? wsmDerivObjClassID : derivObjClassID; }
  void GetClassName(MSTR& s) override { s = _M("Derived Object"); }

  int NumModifiers() const { return int(mods_.size()); }
  Modifier* GetModifier(int i) const;
  ModContext* GetModContext(int i) const;
  // The index of mod in the stack, or -1.
  int FindModifier(Modifier* mod) const;
  Object* GetObjRef() const { return obj_; }
  void ReferenceObject(Object* obj);
  // Inserts mod at stack index `before` (0 = top, -1 or beyond the end = bottom). A missing
  // context gets an identity gizmo and the box of the object below at the current time.
  // Recorded for undo while holding.
  void AddModifier(Modifier* mod, ModContext* mc = nullptr, int before = 0);
  bool DeleteModifier(int index);
  // Copies of the stack's modifiers share nothing but the base object reference.

  // The state at the top of the stack; the object belongs to the stack (or is the base).
  ObjectState Eval(TimeValue t) override;
  ObjectState Eval(TimeValue t, INode* node);
  // The state entering modifier index (what that modifier would receive), evaluated afresh
  // from the stack below; the object belongs to the stack.
  ObjectState EvalBelow(TimeValue t, int index, INode* node = nullptr);
  // Drops cached results from stack level `fromBottom` up (0 = everything).
  void InvalidateCache(int fromBottom = 0);

  int CanConvertToType(Class_ID obtype) override;
  Object* ConvertToType(TimeValue t, Class_ID obtype) override;
  void GetDeformBBox(TimeValue t, Box3& box, Matrix3* tm = nullptr, BOOL useSel = FALSE) override;
  BOOL IsShapeObject() override;

  int NumRefs() override { return 1 + NumModifiers(); }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle r) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                             RefMessage message, BOOL propagate) override;
  RefTargetHandle Clone(RemapDir& remap) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;
  // Scene loading sizes the stack before references are restored, and hands each modifier
  // its local data once they are.
  void SetNumModifiers(int n);
  IOResult FinishLoad();

 private:
  friend class ModStackRestore;
  struct Level {
    std::unique_ptr<Object, void (*)(Object*)> obj{nullptr, [](Object* o) { if (o) o->DeleteThis(); }};
    Interval valid;
  };
  ObjectState EvalTo(TimeValue t, int levels, INode* node);
  void InsertRaw(Modifier* mod, ModContext* mc, int index);
  void RemoveRaw(int index, Modifier** mod, ModContext** mc);

  bool worldSpace_;
  Object* obj_ = nullptr;
  std::vector<Modifier*> mods_;
  std::vector<ModContext*> mcs_;
  std::vector<Level> cache_;  // cache_[k]: result after the k-th modifier from the bottom
  std::vector<std::vector<std::uint8_t>> pendingLocal_;
  bool evaluating_ = false;
};

IDerivedObject* CreateDerivedObject(Object* obj = nullptr);
IDerivedObject* CreateWSDerivedObject(Object* obj = nullptr);

// Gives an object of the kind a modifier asks for at t: a copy of a plain data object of
// that kind, or a conversion; null when it cannot be had. The caller owns the result.
Object* PrepareModifierInput(Object* in, Class_ID inputType, TimeValue t);
