/*
 * Evaluates an object through a stack of modifiers, edits the stack with undo, and saves and loads
 * it. IDerivedObject holds the base object as reference 0 and mods_[i] as reference i+1, with mcs_
 * parallel to mods_. Index 0 is the top of the stack, so evaluation runs from the last index down
 * to 0. cache_[k] holds the result after the k+1 lowest modifiers, so an edit drops only the
 * cached levels from the edited one upward. Loading takes two steps: Load keeps each modifier's
 * local-data bytes, and FinishLoad decodes them once the modifiers are wired in.
 */
#include "host/scene/modifier.h"

#include <algorithm>

#include "host/scene/hold.h"
#include "host/scene/inode.h"
#include "host/scene/interface.h"
#include "host/scene/iosave.h"

// A deep copy: the matrix and the box are duplicated and the local data cloned, so each context
// frees only what it owns.
ModContext::ModContext(const ModContext& o)
    : tm(o.tm ? new Matrix3(*o.tm) : nullptr),
      box(o.box ? new Box3(*o.box) : nullptr),
      localData(o.localData ? o.localData->Clone() : nullptr) {}

ModContext::~ModContext() {
  delete tm;
  delete box;
  if (localData) localData->DeleteThis();
}

// Returns an object the caller owns, fitted to inputType. The two any-kind ids take any input and
// shallow-copy it, as does a matching subclass. Anything else is converted, and the any-kind ids
// fall back from a triangle object to a poly object. Returns null when nothing fits.
Object* PrepareModifierInput(Object* in, Class_ID inputType, TimeValue t) {
  if (!in) return nullptr;
  bool anyKind = inputType == defObjectClassID || inputType == mapObjectClassID;
  if (anyKind || in->IsSubClassOf(inputType)) {
    if (Object* c = in->MakeShallowCopy(ALL_CHANNELS)) return c;
  }
  // Objects with parameters become the deformable kind (a triangle object) or the kind asked.
  Class_ID want = anyKind ? triObjectClassID : inputType;
  if (!in->CanConvertToType(want)) {
    if (anyKind && in->CanConvertToType(polyObjectClassID)) want = polyObjectClassID;
    else return nullptr;
  }
  Object* c = in->ConvertToType(t, want);
  if (c == in) c = in->MakeShallowCopy(ALL_CHANNELS);
  return c;
}

// Undo record of a modifier added to or removed from a stack.
class ModStackRestore : public RestoreObj {
 public:
  // The record keeps its own copy of the context and holds the derived object and the modifier for
  // its whole life. Repeated undo and redo can then reinsert the modifier after it has left the
  // stack.
  ModStackRestore(IDerivedObject* d, Modifier* mod, ModContext* mc, int index, bool added)
      : d_(d), mod_(mod), mc_(new ModContext(*mc)), index_(index), added_(added) {
    d_->HoldRef();
    mod_->HoldRef();
  }
  ~ModStackRestore() override {
    delete mc_;
    mod_->ReleaseHold();
    d_->ReleaseHold();
  }
  void Restore(int) override { Apply(!added_); }
  void Redo() override { Apply(added_); }
  MSTR Description() override { return added_ ? _M("Add Modifier") : _M("Delete Modifier"); }

 private:
  void Apply(bool add) {
    if (add) {
      // A fresh copy each time: the stack takes over the inserted context, and the record keeps
      // its own copy for the next redo.
      d_->InsertRaw(mod_, new ModContext(*mc_), index_);
    } else {
      // Found by pointer, since later edits may have moved the modifier. If it is no longer in the
      // stack, nothing is done.
      int i = d_->FindModifier(mod_);
      if (i < 0) return;
      Modifier* m = nullptr;
      ModContext* mc = nullptr;
      d_->RemoveRaw(i, &m, &mc);
      delete mc;
    }
    d_->InvalidateCache();
    d_->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    d_->NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
  }

  IDerivedObject* d_;
  Modifier* mod_;
  ModContext* mc_;
  int index_;
  bool added_;
};

IDerivedObject* CreateDerivedObject(Object* obj) {
  auto* d = new IDerivedObject(false);
  if (obj) d->ReferenceObject(obj);
  return d;
}

IDerivedObject* CreateWSDerivedObject(Object* obj) {
  auto* d = new IDerivedObject(true);
  if (obj) d->ReferenceObject(obj);
  return d;
}

IDerivedObject::~IDerivedObject() {
  for (ModContext* mc : mcs_) delete mc;
}

Modifier* IDerivedObject::GetModifier(int i) const {
  return i >= 0 && i < NumModifiers() ? mods_[i] : nullptr;
}

ModContext* IDerivedObject::GetModContext(int i) const {
  return i >= 0 && i < NumModifiers() ? mcs_[i] : nullptr;
}

int IDerivedObject::FindModifier(Modifier* mod) const {
  auto it = std::find(mods_.begin(), mods_.end(), mod);
  return it == mods_.end() ? -1 : int(it - mods_.begin());
}

void IDerivedObject::ReferenceObject(Object* obj) {
  ReplaceReference(0, obj);
  InvalidateCache();
}

void IDerivedObject::InsertRaw(Modifier* mod, ModContext* mc, int index) {
  // The slot is inserted empty and then filled through reference 1+index, whose SetReference
  // stores mods_[index]. The hold is suspended so this reference change is not recorded on its
  // own; ModStackRestore records the insertion as one step.
  index = std::clamp(index, 0, NumModifiers());
  mods_.insert(mods_.begin() + index, nullptr);
  mcs_.insert(mcs_.begin() + index, mc);
  theHold.Suspend();
  ReplaceReference(1 + index, mod);
  theHold.Resume();
}

// index must be in range, and the caller takes ownership of the returned context. The reference is
// dropped before the slots are erased, so reference numbers still match mods_ while it is
// released.
void IDerivedObject::RemoveRaw(int index, Modifier** mod, ModContext** mc) {
  *mod = mods_[index];
  *mc = mcs_[index];
  theHold.Suspend();
  ReplaceReference(1 + index, nullptr, FALSE);
  theHold.Resume();
  mods_.erase(mods_.begin() + index);
  mcs_.erase(mcs_.begin() + index);
}

void IDerivedObject::AddModifier(Modifier* mod, ModContext* mc, int before) {
  if (!mod) return;
  // before is an index into mods_. Out of range means the end of mods_, which is the bottom of the
  // stack and is applied first.
  if (before < 0 || before > NumModifiers()) before = NumModifiers();
  if (!mc) {
    // A fresh application: no gizmo, and the box of what the modifier receives.
    TimeValue t = GetCOREInterface()->GetTime();
    Box3 box;
    // Evaluating n-before levels from the bottom applies exactly the modifiers at indices
    // before..n-1, which is what the new one will receive. With n=3 and before=1, mods_[2] runs,
    // then mods_[1].
    ObjectState below = EvalTo(t, NumModifiers() - before, nullptr);
    if (below.obj) below.obj->GetDeformBBox(t, box);
    mc = new ModContext(new Matrix3(), new Box3(box), nullptr);
  }
  InsertRaw(mod, mc, before);
  if (theHold.Holding()) theHold.Put(new ModStackRestore(this, mod, mc, before, true));
  // The new modifier sits at level NumModifiers()-1-before, and the results below it stay cached.
  // If n becomes 4 with before=1, the level is 2, so cache_[0] and cache_[1] are kept.
  InvalidateCache(NumModifiers() - 1 - before);
  NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
  NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
}

bool IDerivedObject::DeleteModifier(int index) {
  if (index < 0 || index >= NumModifiers()) return false;
  Modifier* mod = mods_[index];
  // The record is made while mcs_[index] still exists. It copies the context, which is deleted
  // below.
  if (theHold.Holding()) theHold.Put(new ModStackRestore(this, mod, mcs_[index], index, false));
  mod->HoldRef();  // the modifier goes only after it left the stack
  Modifier* m = nullptr;
  ModContext* mc = nullptr;
  RemoveRaw(index, &m, &mc);
  delete mc;
  InvalidateCache();
  mod->ReleaseHold();
  NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
  NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
  return true;
}

// Used by Load. Existing contexts are freed, and n empty modifier slots are made, each with a
// default matrix and box. A negative n gives an empty stack.
void IDerivedObject::SetNumModifiers(int n) {
  for (ModContext* mc : mcs_) delete mc;
  mods_.assign(size_t(std::max(n, 0)), nullptr);
  mcs_.assign(size_t(std::max(n, 0)), nullptr);
  for (auto& mc : mcs_) mc = new ModContext(new Matrix3(), new Box3(), nullptr);
  InvalidateCache();
}

// Keeps only the lowest fromBottom cached results, so 0 or a negative value empties the cache.
void IDerivedObject::InvalidateCache(int fromBottom) {
  fromBottom = std::max(fromBottom, 0);
  if (int(cache_.size()) > fromBottom) cache_.resize(size_t(fromBottom));
}

RefTargetHandle IDerivedObject::GetReference(int i) {
  if (i == 0) return obj_;
  return GetModifier(i - 1);
}

void IDerivedObject::SetReference(int i, RefTargetHandle r) {
  if (i == 0) {
    obj_ = dynamic_cast<Object*>(r);
    return;
  }
  // Indices past the stack are ignored. A target that is not a Modifier is stored as null through
  // dynamic_cast.
  if (i - 1 < NumModifiers()) {
    mods_[i - 1] = dynamic_cast<Modifier*>(r);
  }
}

RefResult IDerivedObject::NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget,
                                           PartID& partID, RefMessage message, BOOL) {
  // A deleted target leaves a null slot instead of shrinking the stack. EvalTo passes the input
  // through such a slot.
  if (message == REFMSG_TARGET_DELETED) {
    if (hTarget == obj_) obj_ = nullptr;
    for (auto& m : mods_)
      if (m == hTarget) m = nullptr;
    InvalidateCache();
    return REF_SUCCEED;
  }
  if (message != REFMSG_CHANGE) return REF_SUCCEED;
  if (evaluating_) return REF_STOP;  // a modifier touching its own inputs while it runs
  int n = NumModifiers();
  if (hTarget == obj_) {
    InvalidateCache();
    for (int i = 0; i < n; ++i)
      if (mods_[i]) mods_[i]->NotifyInputChanged(changeInt, partID, message, mcs_[i]);
  } else {
    int i = FindModifier(static_cast<Modifier*>(hTarget));
    if (i >= 0) {
      // Modifier i sits at level n-1-i, so the cached results below it stay valid. Only modifiers
      // above it, at indices below i, are told their input changed. With n=4 and i=2, the level is
      // 1: cache_[0] is kept, and mods_[0] and mods_[1] are notified.
      int level = n - 1 - i;
      InvalidateCache(level);
      for (int k = 0; k < i; ++k)
        if (mods_[k]) mods_[k]->NotifyInputChanged(changeInt, partID, message, mcs_[k]);
    }
  }
  return REF_SUCCEED;
}

// Applies the lowest levels modifiers. It starts from the highest cached level below levels that
// is valid at t, runs only the modifiers above it, and caches each new result with its validity.
// With n=3, levels=3 and cache_[1] valid, only mods_[0] runs. When a modifier runs, the returned
// object is held by cache_, so the caller must not free it.
ObjectState IDerivedObject::EvalTo(TimeValue t, int levels, INode* node) {
  if (!obj_) return ObjectState();
  evaluating_ = true;
  ObjectState base = obj_->Eval(t);
  Object* cur = base.obj;
  Interval valid = cur ? cur->ObjectValidity(t) : NEVER;
  int n = NumModifiers();
  levels = std::clamp(levels, 0, n);
  // resize keeps the existing entries and adds empty ones. Levels dropped by InvalidateCache come
  // back empty and fail the lookup below.
  cache_.resize(size_t(n));
  int start = 0;
  for (int k = levels - 1; k >= 0; --k) {
    if (cache_[k].obj && cache_[k].valid.InInterval(t)) {
      cur = cache_[k].obj.get();
      valid = cache_[k].valid;
      start = k + 1;
      break;
    }
  }
  for (int k = start; k < levels && cur; ++k) {
    int i = n - 1 - k;
    Modifier* m = mods_[i];
    Object* out = nullptr;
    Interval mv = valid;
    if (m && m->IsEnabled()) out = PrepareModifierInput(cur, m->InputType(), t);
    if (out) {
      ObjectState os(out);
      // ModifyObject may replace os.obj. The prepared object is then deleted and the replacement
      // kept, with its validity narrowed by its own and the modifier's.
      m->ModifyObject(t, *mcs_[i], &os, node);
      if (os.obj != out) {
        out->DeleteThis();
        out = os.obj;
      }
      if (out) mv &= out->ObjectValidity(t) & m->LocalValidity(t);
    } else if (cur) {
      // A modifier that is off, or cannot take this input, passes its input through.
      out = cur->MakeShallowCopy(ALL_CHANNELS);
      if (!out) out = PrepareModifierInput(cur, defObjectClassID, t);
    }
    // The cache owns each level's output. A null output is stored as never valid and stops the
    // loop.
    cache_[k].obj.reset(out);
    cache_[k].valid = out ? mv : NEVER;
    cur = out;
    valid = mv;
  }
  evaluating_ = false;
  return ObjectState(cur);
}

ObjectState IDerivedObject::Eval(TimeValue t) { return Eval(t, nullptr); }

ObjectState IDerivedObject::Eval(TimeValue t, INode* node) { return EvalTo(t, NumModifiers(), node); }

// An index of -1 evaluates the whole stack. Otherwise the result is the one just below
// mods_[index], from the n-1-index modifiers beneath it.
ObjectState IDerivedObject::EvalBelow(TimeValue t, int index, INode* node) {
  int n = NumModifiers();
  if (index < 0) return EvalTo(t, n, node);
  return EvalTo(t, n - 1 - index, node);
}

int IDerivedObject::CanConvertToType(Class_ID obtype) {
  ObjectState os = Eval(GetCOREInterface()->GetTime());
  return os.obj ? os.obj->CanConvertToType(obtype) : 0;
}

Object* IDerivedObject::ConvertToType(TimeValue t, Class_ID obtype) {
  ObjectState os = Eval(t);
  if (!os.obj) return nullptr;
  Object* c = os.obj->ConvertToType(t, obtype);
  // The stack keeps its own result; the caller gets an object of its own.
  if (c == os.obj) c = os.obj->MakeShallowCopy(ALL_CHANNELS);
  return c;
}

void IDerivedObject::GetDeformBBox(TimeValue t, Box3& box, Matrix3* tm, BOOL useSel) {
  ObjectState os = Eval(t);
  if (os.obj) os.obj->GetDeformBBox(t, box, tm, useSel);
  else box.Init();
}

BOOL IDerivedObject::IsShapeObject() {
  ObjectState os = Eval(GetCOREInterface()->GetTime());
  return os.obj ? os.obj->IsShapeObject() : FALSE;
}

// Rebuilds bottom-up by inserting each clone at index 0, which keeps the original order. A
// modifier whose clone is null is left out along with its context, so a stack of three with one
// failed clone becomes two.
RefTargetHandle IDerivedObject::Clone(RemapDir& remap) {
  auto* c = new IDerivedObject(worldSpace_);
  c->ReplaceReference(0, remap.CloneRef(obj_));
  for (int i = NumModifiers() - 1; i >= 0; --i) {
    auto* m = static_cast<Modifier*>(remap.CloneRef(mods_[i]));
    if (!m) continue;
    c->InsertRaw(m, new ModContext(*mcs_[i]), 0);
  }
  BaseClone(this, c, remap);
  return c;
}

namespace {
constexpr unsigned short kDerivHead = 0x3000;
constexpr unsigned short kModContext = 0x3001;
constexpr unsigned short kLocalData = 0x3002;
}  // namespace

// Writes the count, then for each modifier its index, the tm and the box each behind a presence
// byte, and a nested local-data chunk only when the slot holds a modifier.
IOResult IDerivedObject::Save(ISave* isave) {
  isave->BeginChunk(kDerivHead);
  isave->WriteValue(std::int32_t(NumModifiers()));
  isave->EndChunk();
  for (int i = 0; i < NumModifiers(); ++i) {
    ModContext* mc = mcs_[i];
    isave->BeginChunk(kModContext);
    isave->WriteValue(std::int32_t(i));
    isave->WriteValue(std::uint8_t(mc->tm != nullptr));
    if (mc->tm) isave->WriteValue(*mc->tm);
    isave->WriteValue(std::uint8_t(mc->box != nullptr));
    if (mc->box) isave->WriteValue(*mc->box);
    if (mods_[i]) {
      isave->BeginChunk(kLocalData);
      IOResult r = mods_[i]->SaveLocalData(isave, mc->localData);
      isave->EndChunk();
      if (r != IO_OK) return r;
    }
    isave->EndChunk();
  }
  return IO_OK;
}

IOResult IDerivedObject::Load(ILoad* iload) {
  pendingLocal_.clear();
  IOResult res;
  while ((res = iload->OpenChunk()) == IO_OK) {
    if (iload->CurChunkID() == kDerivHead) {
      std::int32_t n = 0;
      // Negative counts and counts above 100000 are refused before SetNumModifiers allocates
      // contexts.
      if (iload->ReadValue(n) || n < 0 || n > 100000) return IO_ERROR;
      SetNumModifiers(n);
      pendingLocal_.assign(size_t(n), {});
    } else if (iload->CurChunkID() == kModContext) {
      std::int32_t i = 0;
      std::uint8_t hasTm = 0, hasBox = 0;
      // The index must fall within the count from the head chunk, so a context chunk that comes
      // before the head chunk fails.
      if (iload->ReadValue(i) || i < 0 || i >= NumModifiers() || iload->ReadValue(hasTm)) return IO_ERROR;
      ModContext* mc = mcs_[i];
      delete mc->tm;
      mc->tm = nullptr;
      delete mc->box;
      mc->box = nullptr;
      if (hasTm) {
        mc->tm = new Matrix3();
        if (iload->ReadValue(*mc->tm)) return IO_ERROR;
      }
      if (iload->ReadValue(hasBox)) return IO_ERROR;
      if (hasBox) {
        mc->box = new Box3();
        if (iload->ReadValue(*mc->box)) return IO_ERROR;
      }
      // The local data needs the modifier, which is wired in after loading: keep its bytes.
      if (iload->OpenChunk() == IO_OK) {
        if (iload->CurChunkID() == kLocalData) {
          std::vector<std::uint8_t>& b = pendingLocal_[size_t(i)];
          b.resize(iload->CurChunkLength());
          ULONG nr = 0;
          if (!b.empty() && iload->Read(b.data(), ULONG(b.size()), &nr)) return IO_ERROR;
        }
        if (iload->CloseChunk() != IO_OK) return IO_ERROR;
      }
    }
    if (iload->CloseChunk() != IO_OK) return IO_ERROR;
  }
  return res == IO_END ? IO_OK : IO_ERROR;
}

// Each pending buffer is read back by its own modifier through an in-memory loader, and a null
// modifier slot fails. A null result leaves the existing local data in place; a new one frees and
// replaces it. Afterwards the buffers are dropped and the whole cache is cleared.
IOResult IDerivedObject::FinishLoad() {
  for (int i = 0; i < NumModifiers() && i < int(pendingLocal_.size()); ++i) {
    if (!mods_[i]) return IO_ERROR;
    const std::vector<std::uint8_t>& b = pendingLocal_[size_t(i)];
    MemLoad l(b.data(), b.size());
    LocalModData* ld = nullptr;
    if (mods_[i]->LoadLocalData(&l, &ld) != IO_OK) {
      if (ld) ld->DeleteThis();
      return IO_ERROR;
    }
    if (ld) {
      if (mcs_[i]->localData) mcs_[i]->localData->DeleteThis();
      mcs_[i]->localData = ld;
    }
  }
  pendingLocal_.clear();
  InvalidateCache();
  return IO_OK;
}
