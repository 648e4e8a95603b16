// What every object-space modifier of the module shares, written once: the descriptor
// defaults, the single parameter block as reference 0, the edit-panel calls, the validity
// rule and the evaluation skeleton that hands the class a polygon mesh.
#pragma once
#include "frame/module.h"
#include "host/scene/classdesc.h"
#include "host/scene/iparamb2.h"
#include "host/scene/modifier.h"
#include "host/ui/parammap.h"

namespace qmk {

// Descriptor defaults of the module's classes: public, category "QMK", the module's handle.
class QClassDesc : public ClassDesc2 {
 public:
  int IsPublic() override { return 1; }
  const MCHAR* Category() override { return _M("QMK"); }
  HINSTANCE HInstance() override { return ModuleInstance(); }
};

class QModifier : public Modifier {
 public:
  IParamBlock2* pblock = nullptr;

  // The class's descriptor (its getter).
  virtual ClassDesc2* Desc() = 0;
  // The panel procedure to install on the rollout, or null for a panel the map drives alone.
  virtual ParamMap2UserDlgProc* MakePanelProc() { return nullptr; }
  // Evaluation core: copy the parameters at t into the instance, narrowing valid ...
  virtual void ReadParams(TimeValue t, Interval& valid) = 0;
  // ... then change the polygon mesh.
  virtual void ModifyPoly(MNMesh& mm, TimeValue t, ModContext& mc, INode* node) = 0;

  // Skeleton: geometry only; a polygon object in place (its geometry and topology validity
  // narrowed), anything convertible through a new polygon object that leaves in the state.
  void ModifyObject(TimeValue t, ModContext& mc, ObjectState* os, INode* node) override;
  Interval LocalValidity(TimeValue t) override;
  Class_ID InputType() override { return defObjectClassID; }
  // The mesh modifiers read topology, geometry, maps, selection and its level, and vertex
  // colours, and change all of them but the selection level (0xB7 and 0x97).
  ChannelMask ChannelsUsed() override {
    return TOPO_CHANNEL | GEOM_CHANNEL | TEXMAP_CHANNEL | SELECT_CHANNEL | SUBSEL_TYPE_CHANNEL |
           VERTCOLOR_CHANNEL;
  }
  ChannelMask ChannelsChanged() override {
    return TOPO_CHANNEL | GEOM_CHANNEL | TEXMAP_CHANNEL | SELECT_CHANNEL | VERTCOLOR_CHANNEL;
  }
  void NotifyInputChanged(const Interval&, PartID, RefMessage, ModContext*) override {}

  int NumSubs() override { return 1; }
  Animatable* SubAnim(int) override { return pblock; }
  MSTR SubAnimName(int) override;
  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int i) override { return i == 0 ? pblock : nullptr; }
  void SetReference(int i, RefTargetHandle r) override;
  int NumParamBlocks() override { return 1; }
  IParamBlock2* GetParamBlock(int) override { return pblock; }
  IParamBlock2* GetParamBlockByID(short id) override {
    return pblock && pblock->ID() == id ? pblock : nullptr;
  }
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                             RefMessage message, BOOL propagate) override;

  void BeginEditParams(IObjParam* ip, ULONG flags, Animatable* prev) override;
  void EndEditParams(IObjParam* ip, ULONG flags, Animatable* next) override;
  // All state lives in the block, which the host saves as a reference.
  IOResult Save(ISave*) override { return IO_OK; }
  IOResult Load(ILoad*) override { return IO_OK; }
  void GetClassName(MSTR& s) override;
  const MCHAR* GetObjectName() override;
  Class_ID ClassID() override { return Desc()->ClassID(); }
  SClass_ID SuperClassID() override { return OSM_CLASS_ID; }

 protected:
  // Builds the class's auto-constructed block (call from the derived constructor).
  void MakeBlock() { Desc()->MakeAutoParamBlocks(this); }
};

// Cloning for a concrete class T: a new instance whose block is the remap's clone.
template <class T>
class QModifierT : public QModifier {
 public:
  RefTargetHandle Clone(RemapDir& remap) override {
    T* c = new T;
    c->ReplaceReference(0, remap.CloneRef(pblock));
    BaseClone(this, c, remap);
    return c;
  }
};

}  // namespace qmk
