// Animatables, references and change notification: the graph every scene item lives in.
//
// A ReferenceMaker holds numbered references to ReferenceTargets; a target knows its
// dependents and tells them of changes (NotifyDependents), which they may pass further up.
#pragma once
#include <map>
#include <vector>

#include "host/core/interval.h"
#include "host/scene/maxtypes.h"

class ReferenceTarget;
class ReferenceMaker;
class IParamBlock2;
class ISave;
class ILoad;
class Interface;
using IObjParam = Interface;
using RefTargetHandle = ReferenceTarget*;
using RefMakerHandle = ReferenceMaker*;

enum RefResult { REF_FAIL = 0, REF_SUCCEED = 1, REF_DONTCARE = 2, REF_STOP = 3, REF_INVALID = 4 };

using RefMessage = unsigned int;
constexpr RefMessage REFMSG_CHANGE = 0x21;
constexpr RefMessage REFMSG_TARGET_DELETED = 0x9;
constexpr RefMessage REFMSG_BEGIN_EDIT = 0x30;
constexpr RefMessage REFMSG_END_EDIT = 0x31;
constexpr RefMessage REFMSG_MOD_DISPLAY_ON = 0x40;
constexpr RefMessage REFMSG_MOD_DISPLAY_OFF = 0x41;
constexpr RefMessage REFMSG_CONTROLREF_CHANGE = 0x50;
constexpr RefMessage REFMSG_NODE_NAMECHANGE = 0x60;
constexpr RefMessage REFMSG_SUBANIM_STRUCTURE_CHANGED = 0x70;
constexpr RefMessage REFMSG_REF_DELETED = 0x80;

using PartID = DWORD;
constexpr PartID PART_TOPO = 1u << 0;
constexpr PartID PART_GEOM = 1u << 1;
constexpr PartID PART_TEXMAP = 1u << 2;
constexpr PartID PART_MTL = 1u << 3;
constexpr PartID PART_SELECT = 1u << 4;
constexpr PartID PART_SUBSEL_TYPE = 1u << 5;
constexpr PartID PART_DISPLAY = 1u << 6;
constexpr PartID PART_VERTCOLOR = 1u << 7;
constexpr PartID PART_TM = 1u << 8;
constexpr PartID PART_ALL = 0xFFFFFFFF;

// Animatable flags.
constexpr DWORD A_WORK1 = 1u << 0;
constexpr DWORD A_WORK2 = 1u << 1;
constexpr DWORD A_HELD = 1u << 2;
constexpr DWORD A_MOD_BEING_EDITED = 1u << 3;
constexpr DWORD A_MOD_DISABLED = 1u << 4;
constexpr DWORD A_OBJ_CREATING = 1u << 5;
constexpr DWORD A_IS_DELETED = 0x4000;  // the node or object has been deleted

// Flags passed to BeginEditParams / EndEditParams.
constexpr ULONG BEGIN_EDIT_CREATE = 1u << 0;
constexpr ULONG BEGIN_EDIT_MOTION = 1u << 1;
constexpr ULONG END_EDIT_REMOVEUI = 1u << 0;

class BaseInterface {
 public:
  virtual ~BaseInterface() = default;
  virtual Interface_ID GetID() { return Interface_ID(); }
};

class Animatable {
 public:
  Animatable() = default;
  Animatable(const Animatable&) = delete;
  Animatable& operator=(const Animatable&) = delete;
  virtual ~Animatable() = default;

  void SetAFlag(DWORD f) { aflag_ |= f; }
  void ClearAFlag(DWORD f) { aflag_ &= ~f; }
  bool TestAFlag(DWORD f) const { return (aflag_ & f) != 0; }

  virtual void DeleteThis() { delete this; }
  virtual Class_ID ClassID() { return Class_ID(0, 0); }
  virtual SClass_ID SuperClassID() { return 0; }
  virtual void GetClassName(MSTR& s) { s.clear(); }
  // The class name as a value, for callers that have no string at hand.
  MSTR ClassName() { MSTR s; GetClassName(s); return s; }

  virtual int NumSubs() { return 0; }
  virtual Animatable* SubAnim(int) { return nullptr; }
  virtual MSTR SubAnimName(int) { return MSTR(); }

  // The track view selected the item this animatable knows by number subNum (a sub-anim, or
  // for items a master controller gathers, the reference number).
  virtual void SelectSubAnim(int subNum) { (void)subNum; }

  virtual int NumParamBlocks() { return 0; }
  virtual IParamBlock2* GetParamBlock(int) { return nullptr; }
  virtual IParamBlock2* GetParamBlockByID(short) { return nullptr; }

  virtual BaseInterface* GetInterface(Interface_ID) { return nullptr; }

  virtual void BeginEditParams(IObjParam*, ULONG, Animatable*) {}
  virtual void EndEditParams(IObjParam*, ULONG, Animatable*) {}

  virtual bool IsRefMaker() { return false; }
  virtual bool IsRefTarget() { return false; }

 private:
  DWORD aflag_ = 0;
};

class RemapDir;

class ReferenceMaker : public Animatable {
 public:
  ReferenceMaker() = default;
  ~ReferenceMaker() override;

  bool IsRefMaker() override { return true; }
  virtual int NumRefs() { return 0; }
  virtual RefTargetHandle GetReference(int) { return nullptr; }
  // Raw store of a reference; called by the host, which keeps the dependency lists.
  virtual void SetReference(int, RefTargetHandle) {}

  // Points reference `which` at newTarget and registers the dependency. The old target is
  // deleted when delOld is set and nothing else refers to it (and no undo record keeps it).
  RefResult ReplaceReference(int which, RefTargetHandle newTarget, BOOL delOld = TRUE);
  RefResult DeleteReference(int which) { return ReplaceReference(which, nullptr); }
  void DeleteAllRefsFromMe();
  // Called by the target of one of our references when it changes; the host propagates the
  // message further up when this returns REF_SUCCEED.
  virtual RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget,
                                     PartID& partID, RefMessage message, BOOL propagate) {
    (void)changeInt; (void)hTarget; (void)partID; (void)message; (void)propagate;
    return REF_SUCCEED;
  }

  virtual IOResult Save(ISave*) { return IO_OK; }
  virtual IOResult Load(ILoad*) { return IO_OK; }

  // Targets this maker refers to (with repeats), kept by ReplaceReference.
  const std::vector<ReferenceTarget*>& RefsTo() const { return refsTo_; }

 private:
  friend class ReferenceTarget;
  std::vector<ReferenceTarget*> refsTo_;
};

class ReferenceTarget : public ReferenceMaker {
 public:
  ReferenceTarget();
  ~ReferenceTarget() override;

  bool IsRefTarget() override { return true; }

  // Tells every dependent of a change; each may pass it on to its own dependents.
  RefResult NotifyDependents(const Interval& changeInt, PartID partID, RefMessage message,
                             SClass_ID sclass = 0, BOOL propagate = TRUE,
                             RefTargetHandle hTarget = nullptr);
  // Deletes this target: dependents get REFMSG_TARGET_DELETED and drop their references.
  virtual void DeleteMe();

  virtual RefTargetHandle Clone(RemapDir& remap) { (void)remap; return nullptr; }
  // Copies what the host keeps for every target (flags) from one instance to its clone.
  virtual void BaseClone(ReferenceTarget* from, ReferenceTarget* to, RemapDir& remap);

  const std::vector<ReferenceMaker*>& Dependents() const { return dependents_; }
  bool HasDependents() const { return !dependents_.empty(); }

  // Undo records that still point at this target keep it alive.
  void HoldRef() { ++holds_; }
  void ReleaseHold();
  // Deletes the target when nothing refers to it or holds it.
  void MaybeAutoDelete();

 protected:
  // False for targets owned outside the reference graph (scene nodes).
  virtual bool CanAutoDelete() { return true; }

 private:
  friend class ReferenceMaker;
  void AddDependent(ReferenceMaker* m) { dependents_.push_back(m); }
  void RemoveDependent(ReferenceMaker* m);

  std::vector<ReferenceMaker*> dependents_;
  int holds_ = 0;
  bool notifying_ = false;
  bool deleting_ = false;
};

// Clones each target at most once per clone operation.
class RemapDir {
 public:
  RefTargetHandle CloneRef(RefTargetHandle oldTarg);
  // The clone made so far for a target, or null.
  RefTargetHandle FindMapping(RefTargetHandle from) const;
  void AddEntry(RefTargetHandle from, RefTargetHandle to) { map_[from] = to; }

 private:
  std::map<RefTargetHandle, RefTargetHandle> map_;
};

// Clones a target graph through a fresh remap.
RefTargetHandle CloneRefHierarchy(RefTargetHandle t);
