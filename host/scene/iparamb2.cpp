/*
 * Keeps the parameter blocks of scene objects. A ParamBlockDesc2 lists parameter definitions and
 * registers itself with its class descriptor. An IParamBlock2 holds one slot per definition, in
 * the same order, with a static value and optional time-sorted keys. Reads sample the keys by
 * linear interpolation and then pass the value to an optional accessor. Writes go through Set,
 * which normalizes the value, keys it or shifts the track, records a PBRestore undo step and
 * notifies dependents and the UI map. Reference-typed slots double as the block's references at
 * the parameter's index. Save and Load use a header chunk naming the class and block, then one
 * chunk per parameter.
 */
#include "host/scene/iparamb2.h"

#include <algorithm>
#include <cmath>

#include "host/scene/classdesc.h"
#include "host/scene/hold.h"
#include "host/scene/inode.h"
#include "host/scene/interface.h"
#include "host/scene/iosave.h"
#include "host/ui/parammap.h"

// Slots of these types hold their target as a reference at the parameter's index and change only
// through the reference calls.
bool IsRefParamType(ParamType2 t) {
  return t == TYPE_INODE || t == TYPE_MTL || t == TYPE_TEXMAP || t == TYPE_REFTARG;
}

namespace {

// Each group reads its PB2Value field: integers in i, floats in f, points in p, strings in s.
bool IsIntType(ParamType2 t) {
  return t == TYPE_INT || t == TYPE_BOOL || t == TYPE_RADIOBTN_INDEX || t == TYPE_INDEX ||
         t == TYPE_TIMEVALUE;
}
bool IsFloatType(ParamType2 t) {
  return t == TYPE_FLOAT || t == TYPE_WORLD || t == TYPE_ANGLE || t == TYPE_PCNT_FRAC;
}
bool IsPointType(ParamType2 t) { return t == TYPE_POINT3 || t == TYPE_RGBA; }
bool IsStringType(ParamType2 t) { return t == TYPE_STRING || t == TYPE_FILENAME; }
// Only animatable integer, float and point parameters get keys. Strings, references, matrices and
// bitmaps are always stored statically.
bool Keyable(const ParamDef& d) {
  return (d.flags & P_ANIMATABLE) && (IsIntType(d.type) || IsFloatType(d.type) || IsPointType(d.type));
}

// Fits a value to its parameter: the field of its type, bools as 0/1, the range.
void Normalize(const ParamDef& d, PB2Value& v) {
  // Integers are mirrored into f, so either field reads the same number. For example, a bool of 5
  // becomes i = 1 and f = 1.0.
  if (IsIntType(d.type)) {
    if (d.type == TYPE_BOOL) v.i = v.i ? 1 : 0;
    if (d.hasRange) v.i = std::clamp(v.i, d.lo.i, d.hi.i);
    v.f = float(v.i);
  } else if (IsFloatType(d.type)) {
    // NaN is replaced by the default before clamping, since comparisons with NaN are all false and
    // clamp would pass it through.
    if (std::isnan(v.f)) v.f = d.def.f;
    if (d.hasRange) v.f = std::clamp(v.f, d.lo.f, d.hi.f);
    // The integer mirror truncates toward zero, so 2.7 gives 2.
    v.i = int(v.f);
  }
}

// Integer types round the blend: from 1 to 2 at u = 0.5 gives 1.5, which rounds to 2. Types not
// listed return a unchanged, so they step.
PB2Value Lerp(const ParamDef& d, const PB2Value& a, const PB2Value& b, float u) {
  PB2Value r = a;
  if (IsIntType(d.type)) {
    r.i = int(std::lround(float(a.i) + (float(b.i) - float(a.i)) * u));
    r.f = float(r.i);
  } else if (IsFloatType(d.type)) {
    r.f = a.f + (b.f - a.f) * u;
  } else if (IsPointType(d.type)) {
    r.p = a.p + (b.p - a.p) * u;
  }
  return r;
}

// Undo record of one parameter: both states whole, keys included.
class PBRestore : public RestoreObj {
 public:
  // The slots are copies whose bitmap pointers still belong to the block. CopyBitmap gives the
  // record its own bitmaps, so neither side deletes the other's. Holds on the block and on both
  // targets keep them alive while the step exists.
  PBRestore(IParamBlock2* pb, ParamID id, const IParamBlock2::Slot& before,
            const IParamBlock2::Slot& after)
      : pb_(pb), id_(id), before_(before), after_(after) {
    pb_->HoldRef();
    Hold(before_, true);
    Hold(after_, true);
    CopyBitmap(before_);
    CopyBitmap(after_);
  }
  ~PBRestore() override {
    Hold(before_, false);
    Hold(after_, false);
    delete before_.v.bm;
    delete after_.v.bm;
    pb_->ReleaseHold();
  }
  void Restore(int) override { Apply(before_); }
  void Redo() override { Apply(after_); }
  MSTR Description() override { return _M("Parameter"); }

 private:
  static void Hold(IParamBlock2::Slot& s, bool on) {
    if (!s.v.r) return;
    if (on) s.v.r->HoldRef();
    else s.v.r->ReleaseHold();
  }
  static void CopyBitmap(IParamBlock2::Slot& s) {
    if (s.v.bm) s.v.bm = new PBBitmap(*s.v.bm);
  }
  // Restores the whole slot, keys included. If the parameter has left the description, nothing
  // happens.
  void Apply(const IParamBlock2::Slot& s) {
    IParamBlock2::Slot* cur = pb_->GetSlot(id_);
    if (!cur) return;
    int index = pb_->IDtoIndex(id_);
    const ParamDef& d = pb_->GetDesc()->GetParamDefByIndex(index);
    cur->keys = s.keys;
    if (IsRefParamType(d.type)) {
      pb_->ReplaceReference(index, s.v.r, FALSE);
    } else if (d.type == TYPE_BITMAP) {
      delete cur->v.bm;
      // The record copies again rather than handing over its bitmap, so the same step can be
      // applied again by undo or redo.
      cur->v.bm = s.v.bm ? new PBBitmap(*s.v.bm) : nullptr;
    } else {
      PB2Value v = s.v;
      // The slot's pointer fields are nulled rather than set to the record's pointers.
      v.r = nullptr;
      v.bm = nullptr;
      cur->v = v;
    }
    pb_->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    if (IParamMap2* m = pb_->GetMap()) m->Invalidate(id_);
  }

  IParamBlock2* pb_;
  ParamID id_;
  IParamBlock2::Slot before_, after_;
};

}  // namespace

ParamBlockDesc2::ParamBlockDesc2(BlockID id, const MCHAR* name, int localName, ClassDesc2* c,
                                 int fl, int refNo, int dlgTemplate, int titleId, int rollupFlags,
                                 ParamMap2UserDlgProc* proc, std::initializer_list<ParamDef> params)
    : ID(id), int_name(name ? name : _M("")), local_name(localName), cd(c), flags(fl),
      ref_no(refNo), dlg_template(dlgTemplate), title(titleId), rollup_flags(rollupFlags),
      params_(params), proc_(proc), defaultProc_(proc) {
  // Defaults are fitted once at construction. For example, a default of 150 with range 0..100
  // becomes 100.
  for (ParamDef& d : params_) Normalize(d, d.def);
  if (cd) cd->AddParamBlockDesc(this);
}

ParamBlockDesc2::~ParamBlockDesc2() {
  if (cd) cd->RemoveParamBlockDesc(this);
}

ParamDef& ParamBlockDesc2::GetParamDef(ParamID id) {
  int i = IDtoIndex(id);
  // Unknown ids get one shared, default-constructed definition instead of null.
  static ParamDef none;
  return i >= 0 ? params_[i] : none;
}

// Linear search. The position found is also the slot index and the reference index.
int ParamBlockDesc2::IDtoIndex(ParamID id) const {
  for (int i = 0; i < Count(); ++i)
    if (params_[i].id == id) return i;
  return -1;
}

const ParamDef* ParamBlockDesc2::FindByName(const MSTR& name) const {
  for (const ParamDef& d : params_)
    if (EqualsNoCase(d.int_name, name)) return &d;
  return nullptr;
}

void ParamBlockDesc2::SetUserDlgProc(ParamMap2UserDlgProc* proc) {
  proc_ = proc;
  // The procedure is kept even with no map open; a live map only receives a non-null one.
  if (map_ && proc) map_->SetUserDlgProc(proc);
}

void ParamBlockDesc2::InvalidateUI(ParamID id) {
  if (map_) map_->Invalidate(id);
}

IParamBlock2* CreateParameterBlock2(ParamBlockDesc2* desc, ReferenceMaker* owner) {
  return new IParamBlock2(desc, owner);
}

IParamBlock2::IParamBlock2(ParamBlockDesc2* desc, ReferenceMaker* owner) : owner_(owner) {
  SetDesc(desc);
}

IParamBlock2::~IParamBlock2() {
  for (Slot& s : slots_) delete s.v.bm;
}

// Frees bitmaps and drops all slots and keys, then rebuilds the slots from the new description's
// defaults.
void IParamBlock2::SetDesc(ParamBlockDesc2* d) {
  for (Slot& s : slots_) delete s.v.bm;
  slots_.clear();
  desc_ = d;
  InitDefaults();
}

void IParamBlock2::InitDefaults() {
  if (!desc_) return;
  slots_.resize(desc_->Count());
  for (int i = 0; i < desc_->Count(); ++i) {
    const ParamDef& d = desc_->GetParamDefByIndex(i);
    slots_[i].v = d.def;
    // Slots never start with a default's target or bitmap; references are set only through the
    // reference calls.
    slots_[i].v.r = nullptr;
    slots_[i].v.bm = nullptr;
  }
}

Class_ID IParamBlock2::ClassID() { return paramBlock2ClassID; }

ParamType2 IParamBlock2::GetParameterType(ParamID id) const {
  int i = IDtoIndex(id);
  // -1 marks an unknown id; the generic SetValue tests for it.
  return i >= 0 ? desc_->GetParamDefByIndex(i).type : ParamType2(-1);
}

ParamID IParamBlock2::FindParam(const MSTR& name) const {
  if (!desc_) return -1;
  const ParamDef* d = desc_->FindByName(name);
  return d ? d->id : ParamID(-1);
}

IParamBlock2::Slot* IParamBlock2::GetSlot(ParamID id) {
  int i = IDtoIndex(id);
  return i >= 0 ? &slots_[i] : nullptr;
}

ReferenceMaker* IParamBlock2::GetOwner() {
  // The owner is whoever holds the block at the description's reference index; clones and
  // loaded blocks learn it when they are wired in.
  if (owner_) {
    // The cached owner is kept only while it still depends on this block.
    for (ReferenceMaker* d : Dependents())
      if (d == owner_) return owner_;
  }
  if (desc_)
    for (ReferenceMaker* d : Dependents())
      if (d->GetReference(desc_->ref_no) == this) return owner_ = d;
  return owner_;
}

// Narrows valid by intersection, so callers start with FOREVER. Outside the keys the end value
// holds and the interval runs to infinity on that side. Between keys it is the instant t. For
// example, keys (0,10) and (100,20) at t = 25 give u = 0.25 and a value of 12.5.
PB2Value IParamBlock2::Sample(const Slot& s, const ParamDef& d, TimeValue t, Interval& valid) const {
  if (s.keys.empty()) return s.v;
  const auto& k = s.keys;
  if (t <= k.front().first) {
    valid &= Interval(TIME_NegInfinity, k.front().first);
    return k.front().second;
  }
  if (t >= k.back().first) {
    valid &= Interval(k.back().first, TIME_PosInfinity);
    return k.back().second;
  }
  valid &= Interval(t, t);
  for (size_t i = 1; i < k.size(); ++i) {
    if (t <= k[i].first) {
      float u = float(t - k[i - 1].first) / float(k[i].first - k[i - 1].first);
      return Lerp(d, k[i - 1].second, k[i].second, u);
    }
  }
  return k.back().second;
}

BOOL IParamBlock2::Get(ParamID id, TimeValue t, PB2Value& v, Interval& valid, int tabIndex) {
  int i = IDtoIndex(id);
  if (i < 0) return FALSE;
  const ParamDef& d = desc_->GetParamDefByIndex(i);
  v = Sample(slots_[i], d, t, valid);
  // A node removed from the scene reads as empty.
  if (v.r && v.r->SuperClassID() == BASENODE_CLASS_ID && static_cast<INode*>(v.r)->IsDeleted())
    v.r = nullptr;
  // The accessor sees the sampled value last and may replace it and narrow valid.
  if (d.accessor) d.accessor->Get(v, GetOwner(), id, tabIndex, t, valid);
  return TRUE;
}

BOOL IParamBlock2::GetValue(ParamID id, TimeValue t, float& v, Interval& valid, int tabIndex) {
  ParamType2 ty = GetParameterType(id);
  if (!IsFloatType(ty) && !IsIntType(ty)) return FALSE;
  PB2Value x;
  if (!Get(id, t, x, valid, tabIndex)) return FALSE;
  // Integer parameters are converted to float; the int getter below truncates floats instead, so
  // 2.9 gives 2.
  v = IsFloatType(ty) ? x.f : float(x.i);
  return TRUE;
}

BOOL IParamBlock2::GetValue(ParamID id, TimeValue t, int& v, Interval& valid, int tabIndex) {
  ParamType2 ty = GetParameterType(id);
  if (!IsFloatType(ty) && !IsIntType(ty)) return FALSE;
  PB2Value x;
  if (!Get(id, t, x, valid, tabIndex)) return FALSE;
  v = IsIntType(ty) ? x.i : int(x.f);
  return TRUE;
}

BOOL IParamBlock2::GetValue(ParamID id, TimeValue t, Point3& v, Interval& valid, int tabIndex) {
  if (!IsPointType(GetParameterType(id))) return FALSE;
  PB2Value x;
  if (!Get(id, t, x, valid, tabIndex)) return FALSE;
  v = x.p;
  return TRUE;
}

BOOL IParamBlock2::GetValue(ParamID id, TimeValue t, Matrix3& v, Interval& valid, int tabIndex) {
  if (GetParameterType(id) != TYPE_MATRIX3) return FALSE;
  PB2Value x;
  if (!Get(id, t, x, valid, tabIndex)) return FALSE;
  v = x.m;
  return TRUE;
}

BOOL IParamBlock2::GetValue(ParamID id, TimeValue t, INode*& v, Interval& valid, int tabIndex) {
  if (GetParameterType(id) != TYPE_INODE) return FALSE;
  PB2Value x;
  if (!Get(id, t, x, valid, tabIndex)) return FALSE;
  v = x.r && x.r->SuperClassID() == BASENODE_CLASS_ID ? static_cast<INode*>(x.r) : nullptr;
  return TRUE;
}

BOOL IParamBlock2::GetValue(ParamID id, TimeValue t, ReferenceTarget*& v, Interval& valid, int tabIndex) {
  if (!IsRefParamType(GetParameterType(id))) return FALSE;
  PB2Value x;
  if (!Get(id, t, x, valid, tabIndex)) return FALSE;
  v = x.r;
  return TRUE;
}

BOOL IParamBlock2::GetValue(ParamID id, TimeValue t, PBBitmap*& v, Interval& valid, int tabIndex) {
  if (GetParameterType(id) != TYPE_BITMAP) return FALSE;
  PB2Value x;
  if (!Get(id, t, x, valid, tabIndex)) return FALSE;
  v = x.bm;
  return TRUE;
}

BOOL IParamBlock2::GetValue(ParamID id, TimeValue t, const MCHAR*& v, Interval& valid, int) {
  if (!IsStringType(GetParameterType(id))) return FALSE;
  int i = IDtoIndex(id);
  // Sampled only for its effect on valid. The string comes from the static value, and the pointer
  // lasts until that string changes.
  Sample(slots_[i], desc_->GetParamDefByIndex(i), t, valid);
  v = slots_[i].v.s.c_str();
  return TRUE;
}

BOOL IParamBlock2::GetValue(ParamID id, TimeValue t, PB2Value& v, Interval& valid, int tabIndex) {
  return Get(id, t, v, valid, tabIndex);
}

// These wrappers discard validity and return the zero or default-constructed value when the id is
// unknown or of another type.
int IParamBlock2::GetInt(ParamID id, TimeValue t, int tabIndex) {
  int v = 0;
  Interval iv = FOREVER;
  GetValue(id, t, v, iv, tabIndex);
  return v;
}

float IParamBlock2::GetFloat(ParamID id, TimeValue t, int tabIndex) {
  float v = 0;
  Interval iv = FOREVER;
  GetValue(id, t, v, iv, tabIndex);
  return v;
}

Point3 IParamBlock2::GetPoint3(ParamID id, TimeValue t, int tabIndex) {
  Point3 v;
  Interval iv = FOREVER;
  GetValue(id, t, v, iv, tabIndex);
  return v;
}

Matrix3 IParamBlock2::GetMatrix3(ParamID id, TimeValue t, int tabIndex) {
  Matrix3 v;
  Interval iv = FOREVER;
  GetValue(id, t, v, iv, tabIndex);
  return v;
}

INode* IParamBlock2::GetINode(ParamID id, TimeValue t, int tabIndex) {
  INode* v = nullptr;
  Interval iv = FOREVER;
  GetValue(id, t, v, iv, tabIndex);
  return v;
}

ReferenceTarget* IParamBlock2::GetReferenceTarget(ParamID id, TimeValue t, int tabIndex) {
  ReferenceTarget* v = nullptr;
  Interval iv = FOREVER;
  GetValue(id, t, v, iv, tabIndex);
  return v;
}

PBBitmap* IParamBlock2::GetBitmap(ParamID id, TimeValue t, int tabIndex) {
  PBBitmap* v = nullptr;
  Interval iv = FOREVER;
  GetValue(id, t, v, iv, tabIndex);
  return v;
}

const MCHAR* IParamBlock2::GetStr(ParamID id, TimeValue t, int tabIndex) {
  const MCHAR* v = nullptr;
  Interval iv = FOREVER;
  GetValue(id, t, v, iv, tabIndex);
  return v;
}

void IParamBlock2::Store(int index, const PB2Value& v) {
  const ParamDef& d = desc_->GetParamDefByIndex(index);
  Slot& s = slots_[index];
  if (IsRefParamType(d.type)) {
    // The reference change is kept out of the undo stack here; Set puts one PBRestore that covers
    // the whole slot.
    theHold.Suspend();  // the parameter's own record restores the reference
    ReplaceReference(index, v.r, FALSE);
    theHold.Resume();
  } else if (d.type == TYPE_BITMAP) {
    // Skipping the same pointer avoids deleting the bitmap and then copying freed memory.
    if (s.v.bm != v.bm) {
      delete s.v.bm;
      s.v.bm = v.bm ? new PBBitmap(*v.bm) : nullptr;
    }
  } else {
    ReferenceTarget* r = s.v.r;
    PBBitmap* bm = s.v.bm;
    s.v = v;
    // A plain value can never overwrite the slot's target or bitmap pointers.
    s.v.r = r;
    s.v.bm = bm;
  }
}

BOOL IParamBlock2::Set(ParamID id, TimeValue t, PB2Value v, int tabIndex) {
  int i = IDtoIndex(id);
  if (i < 0) return FALSE;
  const ParamDef& d = desc_->GetParamDefByIndex(i);
  Normalize(d, v);
  // The snapshot is taken before any change, so the undo record can restore keys as well as the
  // value.
  Slot before = slots_[i];
  bool holding = theHold.Holding();

  Slot& s = slots_[i];
  Interface* ip = GetCOREInterface();
  bool animate = ip && ip->GetAnimateButtonState();
  // Keys are written when the animate button is on, or when the track already has keys.
  if (Keyable(d) && (animate || !s.keys.empty())) {
    // A first key at a nonzero time seeds a key at 0 with the old value. For example, a value of 5
    // set to 10 at t = 100 gives keys (0,5) and (100,10).
    if (s.keys.empty() && t != 0) s.keys.push_back({0, s.v});
    // Keys stay sorted; this finds the first key at or after t.
    auto it = std::find_if(s.keys.begin(), s.keys.end(), [t](auto& k) { return k.first >= t; });
    if (animate || (it != s.keys.end() && it->first == t)) {
      if (it != s.keys.end() && it->first == t) it->second = v;
      else s.keys.insert(it, {t, v});
    } else {
      // Animation off: the whole track moves by the change at t.
      Interval iv = FOREVER;
      // For example, keys (0,5) and (100,10) set to 20 at t = 50 sample 7.5, so every key moves by
      // 12.5, giving (0,17.5) and (100,22.5). Normalize then rederives the mirror fields and
      // clamps.
      PB2Value cur = Sample(s, d, t, iv);
      for (auto& k : s.keys) {
        k.second.i += v.i - cur.i;
        k.second.f += v.f - cur.f;
        k.second.p += v.p - cur.p;
        Normalize(d, k.second);
      }
    }
    // On a keyed track the static value tracks the first key.
    s.v = s.keys.front().second;
  } else {
    Store(i, v);
  }

  if (d.accessor) {
    PB2Value stored;
    Interval iv = FOREVER;
    // The accessor gets the value as stored and sampled at t, after normalizing and keying, not
    // the caller's raw value.
    stored = Sample(slots_[i], d, t, iv);
    d.accessor->Set(stored, GetOwner(), id, tabIndex, t);
  }
  if (holding) {
    // An undo record is made only while the hold is recording, and it holds the full slot after
    // the change.
    Slot after = slots_[i];
    theHold.Put(new PBRestore(this, id, before, after));
  }
  // A target the parameter let go of is freed once nothing keeps it (the undo record just
  // made keeps it while the step lives); Store could not, as the record did not exist yet.
  if (IsRefParamType(d.type) && before.v.r && before.v.r != slots_[i].v.r) before.v.r->MaybeAutoDelete();
  NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
  if (map_) map_->Invalidate(id);
  return TRUE;
}

BOOL IParamBlock2::SetValue(ParamID id, TimeValue t, float v, int tabIndex) {
  ParamType2 ty = GetParameterType(id);
  if (!IsFloatType(ty) && !IsIntType(ty)) return FALSE;
  PB2Value x = PB2Value::Float(v);
  // Integer parameters round the float: 2.5 becomes 3.
  if (IsIntType(ty)) x = PB2Value::Int(int(std::lround(v)));
  return Set(id, t, x, tabIndex);
}

BOOL IParamBlock2::SetValue(ParamID id, TimeValue t, int v, int tabIndex) {
  ParamType2 ty = GetParameterType(id);
  if (!IsFloatType(ty) && !IsIntType(ty)) return FALSE;
  return Set(id, t, PB2Value::Int(v), tabIndex);
}

BOOL IParamBlock2::SetValue(ParamID id, TimeValue t, const Point3& v, int tabIndex) {
  if (!IsPointType(GetParameterType(id))) return FALSE;
  return Set(id, t, PB2Value::Pt(v), tabIndex);
}

BOOL IParamBlock2::SetValue(ParamID id, TimeValue t, const Matrix3& v, int tabIndex) {
  if (GetParameterType(id) != TYPE_MATRIX3) return FALSE;
  PB2Value x;
  x.m = v;
  return Set(id, t, x, tabIndex);
}

BOOL IParamBlock2::SetValue(ParamID id, TimeValue t, INode* v, int tabIndex) {
  if (GetParameterType(id) != TYPE_INODE) return FALSE;
  return Set(id, t, PB2Value::Ref(v), tabIndex);
}

// Node, material and texmap parameters require the matching superclass, while TYPE_REFTARG accepts
// any target. Null passes every check and clears the reference.
BOOL IParamBlock2::SetValue(ParamID id, TimeValue t, ReferenceTarget* v, int tabIndex) {
  ParamType2 ty = GetParameterType(id);
  if (!IsRefParamType(ty)) return FALSE;
  if (v) {
    SClass_ID sc = v->SuperClassID();
    if (ty == TYPE_INODE && sc != BASENODE_CLASS_ID) return FALSE;
    if (ty == TYPE_MTL && sc != MATERIAL_CLASS_ID) return FALSE;
    if (ty == TYPE_TEXMAP && sc != TEXMAP_CLASS_ID) return FALSE;
  }
  return Set(id, t, PB2Value::Ref(v), tabIndex);
}

BOOL IParamBlock2::SetValue(ParamID id, TimeValue t, PBBitmap* v, int tabIndex) {
  if (GetParameterType(id) != TYPE_BITMAP) return FALSE;
  PB2Value x;
  x.bm = v;
  return Set(id, t, x, tabIndex);
}

BOOL IParamBlock2::SetValue(ParamID id, TimeValue t, const MCHAR* v, int tabIndex) {
  if (!IsStringType(GetParameterType(id))) return FALSE;
  // A null string is stored as empty.
  return Set(id, t, PB2Value::Str(v ? v : _M("")), tabIndex);
}

BOOL IParamBlock2::SetValue(ParamID id, TimeValue t, const PB2Value& v, int tabIndex) {
  ParamType2 ty = GetParameterType(id);
  if (int(ty) < 0) return FALSE;
  // Reference values go through the typed setter so the superclass checks apply.
  if (IsRefParamType(ty)) return SetValue(id, t, v.r, tabIndex);
  return Set(id, t, v, tabIndex);
}

BOOL IParamBlock2::Validate(ParamID id, PB2Value& v, int tabIndex) {
  int i = IDtoIndex(id);
  if (i < 0) return FALSE;
  const ParamDef& d = desc_->GetParamDefByIndex(i);
  // With no validator, every value is accepted. The slot is never changed here.
  if (!d.validator) return TRUE;
  return d.validator->Validate(v, GetOwner(), id, tabIndex);
}

int IParamBlock2::NumKeys(ParamID id) const {
  int i = IDtoIndex(id);
  return i >= 0 ? int(slots_[i].keys.size()) : 0;
}

void IParamBlock2::ResetAll(bool onlyResetFlagged) {
  if (!desc_) return;
  for (int i = 0; i < desc_->Count(); ++i) {
    const ParamDef& d = desc_->GetParamDefByIndex(i);
    // With onlyResetFlagged set, only parameters carrying P_RESET_DEFAULT are reset.
    if (onlyResetFlagged && !(d.flags & P_RESET_DEFAULT)) continue;
    slots_[i].keys.clear();
    PB2Value v = d.def;
    v.r = nullptr;
    v.bm = nullptr;
    // The default has its pointers cleared, so reference slots are emptied through
    // ReplaceReference and bitmaps are freed by Store.
    Store(i, v);
  }
  NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
  if (map_) map_->Invalidate();
}

RefTargetHandle IParamBlock2::GetReference(int i) {
  if (!desc_ || i < 0 || i >= desc_->Count()) return nullptr;
  // Reference index i is parameter index i. Non-reference parameters report null and ignore
  // SetReference.
  return IsRefParamType(desc_->GetParamDefByIndex(i).type) ? slots_[i].v.r : nullptr;
}

void IParamBlock2::SetReference(int i, RefTargetHandle r) {
  if (!desc_ || i < 0 || i >= desc_->Count()) return;
  if (IsRefParamType(desc_->GetParamDefByIndex(i).type)) slots_[i].v.r = r;
}

RefResult IParamBlock2::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&,
                                         RefMessage message, BOOL) {
  // A deleted target is cleared from every slot that holds it; the keys are left as they are.
  // Other messages are ignored.
  if (message == REFMSG_TARGET_DELETED) {
    for (Slot& s : slots_)
      if (s.v.r == hTarget) s.v.r = nullptr;
  }
  return REF_SUCCEED;
}

RefTargetHandle IParamBlock2::Clone(RemapDir& remap) {
  // The clone starts with no owner; GetOwner finds it once the clone is wired in at ref_no.
  auto* c = new IParamBlock2(desc_, nullptr);
  for (int i = 0; i < int(slots_.size()); ++i) {
    c->slots_[i].keys = slots_[i].keys;
    PB2Value v = slots_[i].v;
    if (desc_ && IsRefParamType(desc_->GetParamDefByIndex(i).type)) {
      // Targets go through the remap so shared targets are cloned once. Bitmaps are deep-copied
      // and keys are copied as they are.
      c->ReplaceReference(i, remap.CloneRef(v.r));
    } else {
      c->slots_[i].v = v;
      c->slots_[i].v.r = nullptr;
      c->slots_[i].v.bm = v.bm ? new PBBitmap(*v.bm) : nullptr;
    }
  }
  BaseClone(this, c, remap);
  return c;
}

namespace {
// Chunk ids: one header chunk, then one chunk per saved parameter.
constexpr unsigned short kPBHeader = 0x0100;
constexpr unsigned short kPBParam = 0x0110;

// The field order must match ReadValue. Bitmaps are saved by name only, and reference types write
// no bytes here.
void WriteValue(ISave* s, ParamType2 type, const PB2Value& v) {
  if (IsIntType(type)) s->WriteValue(v.i);
  else if (IsFloatType(type)) s->WriteValue(v.f);
  else if (IsPointType(type)) s->WriteValue(v.p);
  else if (type == TYPE_MATRIX3) s->WriteValue(v.m);
  else if (IsStringType(type)) s->WriteWString(v.s);
  else if (type == TYPE_BITMAP) s->WriteWString(v.bm ? MSTR(v.bm->bi.Name()) : MSTR());
}

IOResult ReadValue(ILoad* l, ParamType2 type, PB2Value& v) {
  if (IsIntType(type)) return l->ReadValue(v.i);
  if (IsFloatType(type)) return l->ReadValue(v.f);
  if (IsPointType(type)) return l->ReadValue(v.p);
  if (type == TYPE_MATRIX3) return l->ReadValue(v.m);
  if (IsStringType(type)) return l->ReadWString(v.s);
  if (type == TYPE_BITMAP) {
    MSTR name;
    if (l->ReadWString(name) != IO_OK) return IO_ERROR;
    // An empty name reads as no bitmap. Otherwise a new bitmap is built that the caller's value
    // owns.
    v.bm = name.empty() ? nullptr : new PBBitmap(BitmapInfo(name));
    return IO_OK;
  }
  return IO_OK;
}
}  // namespace

IOResult IParamBlock2::Save(ISave* isave) {
  if (!desc_ || !desc_->cd) return IO_ERROR;
  isave->BeginChunk(kPBHeader);
  // The header names the class by superclass and the two halves of its Class_ID, plus the block
  // id, so Load can find the description.
  isave->WriteValue(std::uint32_t(desc_->cd->SuperClassID()));
  isave->WriteValue(std::uint32_t(desc_->cd->ClassID().PartA()));
  isave->WriteValue(std::uint32_t(desc_->cd->ClassID().PartB()));
  isave->WriteValue(std::int16_t(desc_->ID));
  isave->EndChunk();
  for (int i = 0; i < desc_->Count(); ++i) {
    const ParamDef& d = desc_->GetParamDefByIndex(i);
    // Transient parameters are not saved, so on load they keep their defaults.
    if (d.flags & P_TRANSIENT) continue;
    isave->BeginChunk(kPBParam);
    // Layout: id, type, static value, key count, then a time and value for each key.
    isave->WriteValue(std::int16_t(d.id));
    isave->WriteValue(std::int32_t(d.type));
    WriteValue(isave, d.type, slots_[i].v);
    isave->WriteValue(std::uint32_t(slots_[i].keys.size()));
    for (auto& k : slots_[i].keys) {
      isave->WriteValue(std::int32_t(k.first));
      WriteValue(isave, d.type, k.second);
    }
    isave->EndChunk();
  }
  return IO_OK;
}

IOResult IParamBlock2::Load(ILoad* iload) {
  IOResult res;
  // Loops until OpenChunk stops returning IO_OK. Unknown chunk ids fall to default and are skipped
  // by CloseChunk.
  while ((res = iload->OpenChunk()) == IO_OK) {
    switch (iload->CurChunkID()) {
      case kPBHeader: {
        std::uint32_t sc = 0, a = 0, b = 0;
        std::int16_t bid = 0;
        // Each read result is tested as a truth value, so any nonzero result aborts the load.
        if (iload->ReadValue(sc) || iload->ReadValue(a) || iload->ReadValue(b) || iload->ReadValue(bid))
          return IO_ERROR;
        ClassDesc* cd = ClassDirectory::Get().FindClass(sc, Class_ID(a, b));
        ParamBlockDesc2* d = cd ? cd->GetParamBlockDescByID(bid) : nullptr;
        if (!d) return IO_ERROR;
        // The header resets every slot to the defaults, so it must come before the parameter
        // chunks; a parameter seen first fails the load.
        SetDesc(d);
        break;
      }
      case kPBParam: {
        if (!desc_) return IO_ERROR;
        std::int16_t id = 0;
        std::int32_t type = 0;
        if (iload->ReadValue(id) || iload->ReadValue(type)) return IO_ERROR;
        int i = IDtoIndex(id);
        // Parameters that no longer exist or changed their type keep their defaults.
        if (i < 0 || desc_->GetParamDefByIndex(i).type != type) break;
        const ParamDef& d = desc_->GetParamDefByIndex(i);
        // Reading starts from the default with its pointers cleared, so a value that leaves fields
        // unread keeps the default's other fields.
        PB2Value v = d.def;
        v.r = nullptr;
        v.bm = nullptr;
        if (ReadValue(iload, d.type, v) != IO_OK) return IO_ERROR;
        std::uint32_t nk = 0;
        // v owns any bitmap it read, so each failure path frees that bitmap.
        if (iload->ReadValue(nk)) { delete v.bm; return IO_ERROR; }
        std::vector<std::pair<TimeValue, PB2Value>> keys;
        for (std::uint32_t k = 0; k < nk; ++k) {
          std::int32_t kt = 0;
          PB2Value kv = d.def;
          kv.r = nullptr;
          kv.bm = nullptr;
          if (iload->ReadValue(kt) || ReadValue(iload, d.type, kv) != IO_OK) {
            delete v.bm;
            return IO_ERROR;
          }
          Normalize(d, kv);
          // Key times must strictly increase, as Sample and Set rely on that order. Times 0, 100,
          // 100 fail the load.
          if (!keys.empty() && kt <= keys.back().first) { delete v.bm; return IO_ERROR; }
          keys.push_back({kt, kv});
        }
        Normalize(d, v);
        Slot& s = slots_[i];
        // The slot's old bitmap is freed before the loaded one replaces it.
        delete s.v.bm;
        s.v = v;  // owns v.bm
        s.keys = keys;
        break;
      }
      default:
        break;
    }
    if (iload->CloseChunk() != IO_OK) return IO_ERROR;
  }
  // Success needs the chunks to end cleanly with IO_END and a description to be set. A damaged
  // chunk or a missing header fails the load.
  return res == IO_END && desc_ ? IO_OK : IO_ERROR;
}
