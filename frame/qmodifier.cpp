/*
 * The shared modifier base. Evaluation reads the parameters first, then hands ModifyPoly a polygon
 * mesh, either in place or through a converted object that replaces the pipeline object. Reference
 * 0 is the parameter block, and the pointer is cleared when the block is deleted. The edit calls
 * wrap the descriptor's panel in begin and end notifications and set the being-edited flag.
 */
#include "frame/qmodifier.h"

#include "frame/resource_ids.h"
#include "host/scene/interface.h"

namespace qmk {

void QModifier::ModifyObject(TimeValue t, ModContext& mc, ObjectState* os, INode* node) {
  // The interval starts at FOREVER so that ReadParams can only narrow it.
  Interval valid = FOREVER;
  ReadParams(t, valid);
  Object* obj = os->obj;
  // Inputs that are not geometry pass through unchanged.
  if (!obj || obj->SuperClassID() != GEOMOBJECT_CLASS_ID) return;
  if (obj->IsSubClassOf(polyObjectClassID)) {
    auto* poly = static_cast<PolyObject*>(obj);
    ModifyPoly(poly->GetMesh(), t, mc, node);
    poly->UpdateValidity(GEOM_CHAN_NUM, valid);
    poly->UpdateValidity(TOPO_CHAN_NUM, valid);
  } else if (obj->CanConvertToType(polyObjectClassID)) {
    auto* poly = static_cast<PolyObject*>(obj->ConvertToType(t, polyObjectClassID));
    if (!poly) return;
    ModifyPoly(poly->GetMesh(), t, mc, node);
    // The converted object takes the place of the input in the object state, so the pipeline
    // carries the new object from here on.
    os->obj = poly;
  }
}

// NEVER means the modifier's result counts as valid at no time, so it is re-evaluated on each
// request whatever ReadParams narrowed.
Interval QModifier::LocalValidity(TimeValue) { return NEVER; }

MSTR QModifier::SubAnimName(int) {
  const MCHAR* s = GetResString(IDS_PARAMS);
  return s ? MSTR(s) : MSTR();
}

void QModifier::SetReference(int i, RefTargetHandle r) {
  // A reference that is not a parameter block leaves pblock null through the dynamic_cast.
  if (i == 0) pblock = dynamic_cast<IParamBlock2*>(r);
}

RefResult QModifier::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&,
                                      RefMessage message, BOOL) {
  // Dropping the pointer here keeps SubAnim and GetParamBlock from handing out a deleted block.
  if (message == REFMSG_TARGET_DELETED && hTarget == pblock) pblock = nullptr;
  return REF_SUCCEED;
}

void QModifier::BeginEditParams(IObjParam* ip, ULONG flags, Animatable* prev) {
  TimeValue t = ip->GetTime();
  NotifyDependents(Interval(t, t), PART_ALL, REFMSG_BEGIN_EDIT);
  NotifyDependents(Interval(t, t), PART_ALL, REFMSG_MOD_DISPLAY_ON);
  SetAFlag(A_MOD_BEING_EDITED);
  Desc()->BeginEditParams(ip, this, flags, prev);
  // The user procedure is installed after the descriptor has opened the rollout; a null procedure
  // leaves the map to drive the panel alone.
  if (ParamMap2UserDlgProc* proc = MakePanelProc())
    if (ParamBlockDesc2* d = Desc()->GetParamBlockDesc(0)) d->SetUserDlgProc(proc);
}

void QModifier::EndEditParams(IObjParam* ip, ULONG flags, Animatable* next) {
  TimeValue t = ip->GetTime();
  // Teardown mirrors BeginEditParams in reverse: the panel closes first, then the flag is cleared,
  // then dependents are notified.
  Desc()->EndEditParams(ip, this, flags, next);
  ClearAFlag(A_MOD_BEING_EDITED);
  NotifyDependents(Interval(t, t), PART_ALL, REFMSG_END_EDIT);
  NotifyDependents(Interval(t, t), PART_ALL, REFMSG_MOD_DISPLAY_OFF);
}

void QModifier::GetClassName(MSTR& s) {
  const MCHAR* n = Desc()->ClassName();
  s = n ? n : _M("");
}

const MCHAR* QModifier::GetObjectName() {
  const MCHAR* n = Desc()->ClassName();
  return n ? n : _M("");
}

}  // namespace qmk
