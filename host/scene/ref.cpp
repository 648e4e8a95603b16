/*
 * Keeps the two-way reference graph between makers and targets consistent. A maker lists the
 * targets it refers to in refsTo_, and each target lists its dependents. ReplaceReference updates
 * both sides, records an undo step while holding, and may auto-delete a target left without
 * dependents or holds. Destructors on each side unlink the other, and a set of live targets lets
 * cascades skip targets already destroyed. NotifyDependents spreads messages through the graph,
 * and RemapDir copies each target at most once per clone.
 */
#include "host/scene/ref.h"

#include <algorithm>
#include <unordered_set>

#include "host/scene/hold.h"

namespace {

// Every live target, so that cascades of deletions never touch one twice.
std::unordered_set<const ReferenceTarget*>& LiveTargets() {
  static std::unordered_set<const ReferenceTarget*> live;
  return live;
}

// Undo record of one reference change; it keeps both targets alive while it exists.
class RefRestore : public RestoreObj {
 public:
  // Holding both targets stops MaybeAutoDelete from freeing either while undo or redo may still
  // put it back.
  RefRestore(ReferenceMaker* maker, int which, ReferenceTarget* oldT, ReferenceTarget* newT)
      : maker_(maker), which_(which), old_(oldT), new_(newT) {
    if (old_) old_->HoldRef();
    if (new_) new_->HoldRef();
  }
  ~RefRestore() override {
    if (old_) old_->ReleaseHold();
    if (new_) new_->ReleaseHold();
  }
  // delOld FALSE: undo and redo never auto-delete the target they swap out.
  void Restore(int) override { maker_->ReplaceReference(which_, old_, FALSE); }
  void Redo() override { maker_->ReplaceReference(which_, new_, FALSE); }
  MSTR Description() override { return _M("Reference"); }

 private:
  ReferenceMaker* maker_;
  int which_;
  ReferenceTarget* old_;
  ReferenceTarget* new_;
};

bool IsLive(const ReferenceTarget* t) { return LiveTargets().count(t) != 0; }

}  // namespace


ReferenceMaker::~ReferenceMaker() {
  // Moved out and cleared, so refsTo_ is empty while dependents are removed and targets possibly
  // deleted.
  std::vector<ReferenceTarget*> refs = std::move(refsTo_);
  refsTo_.clear();
  // One RemoveDependent call per entry, duplicates included.
  for (ReferenceTarget* t : refs) t->RemoveDependent(this);
  // Duplicates go so each target is offered auto-deletion once; IsLive skips a target that an
  // earlier deletion in this loop already destroyed.
  std::sort(refs.begin(), refs.end());
  refs.erase(std::unique(refs.begin(), refs.end()), refs.end());
  for (ReferenceTarget* t : refs)
    if (IsLive(t)) t->MaybeAutoDelete();
}

RefResult ReferenceMaker::ReplaceReference(int which, RefTargetHandle newTarget, BOOL delOld) {
  if (which < 0 || which >= NumRefs()) return REF_FAIL;
  RefTargetHandle old = GetReference(which);
  if (old == newTarget) {
    // A raw store may have set the pointer without the dependency; register it once.
    if (newTarget && std::find(refsTo_.begin(), refsTo_.end(), newTarget) == refsTo_.end()) {
      newTarget->AddDependent(this);
      refsTo_.push_back(newTarget);
    }
    return REF_SUCCEED;
  }
  // Recorded before the change, while old is still this maker's reference.
  if (theHold.Holding()) theHold.Put(new RefRestore(this, which, old, newTarget));
  if (old) {
    auto it = std::find(refsTo_.begin(), refsTo_.end(), old);
    if (it != refsTo_.end()) {
      refsTo_.erase(it);
      old->RemoveDependent(this);
    }
  }
  SetReference(which, newTarget);
  if (newTarget) {
    newTarget->AddDependent(this);
    refsTo_.push_back(newTarget);
  }
  // Even with delOld, MaybeAutoDelete keeps old while other dependents or holds remain.
  if (old && delOld && IsLive(old)) old->MaybeAutoDelete();
  return REF_SUCCEED;
}

void ReferenceMaker::DeleteAllRefsFromMe() {
  for (int i = 0, n = NumRefs(); i < n; ++i)
    if (GetReference(i)) DeleteReference(i);
}

ReferenceTarget::ReferenceTarget() { LiveTargets().insert(this); }

ReferenceTarget::~ReferenceTarget() {
  // Leaves the live set first, so a cascade started by this destruction no longer treats it as
  // alive.
  LiveTargets().erase(this);
  // Dependents still pointing here lose the reference.
  std::vector<ReferenceMaker*> deps = std::move(dependents_);
  dependents_.clear();
  for (ReferenceMaker* d : deps) {
    auto& r = d->refsTo_;
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
    // Each slot pointing here is cleared through SetReference, a raw store with no undo record or
    // notification.
    for (int i = 0, n = d->NumRefs(); i < n; ++i)
      if (d->GetReference(i) == this) d->SetReference(i, nullptr);
  }
}

void ReferenceTarget::RemoveDependent(ReferenceMaker* m) {
  auto it = std::find(dependents_.begin(), dependents_.end(), m);
  if (it != dependents_.end()) dependents_.erase(it);
}

void ReferenceTarget::ReleaseHold() {
  // holds_ never drops below zero; each call at zero tries auto-deletion, so a target kept only by
  // undo records goes with the last one.
  if (holds_ > 0) --holds_;
  if (holds_ == 0) MaybeAutoDelete();
}

void ReferenceTarget::MaybeAutoDelete() {
  // deleting_ stops a second deletion while DeleteThis runs and destructors call back.
  if (deleting_ || holds_ > 0 || !dependents_.empty()) return;
  if (!CanAutoDelete()) return;
  deleting_ = true;
  DeleteThis();  // the destructors unlink the references in both directions
}

RefResult ReferenceTarget::NotifyDependents(const Interval& changeInt, PartID partID,
                                            RefMessage message, SClass_ID sclass,
                                            BOOL propagate, RefTargetHandle hTarget) {
  (void)hTarget;
  // The flag also drops a message that reaches this target again while it is still notifying.
  if (notifying_) return REF_SUCCEED;  // a cycle in the graph: stop here
  notifying_ = true;
  // A copy, as handlers may add or remove dependents.
  std::vector<ReferenceMaker*> deps = dependents_;
  for (ReferenceMaker* d : deps) {
    // A dependent may have gone while an earlier one handled the message.
    if (std::find(dependents_.begin(), dependents_.end(), d) == dependents_.end()) continue;
    // An sclass of 0 sends the message to every dependent.
    if (sclass && d->SuperClassID() != sclass) continue;
    PartID p = partID;
    RefResult r = d->NotifyRefChanged(changeInt, this, p, message, propagate);
    // p goes on as the dependent may have changed it; a deletion message reaches only direct
    // dependents.
    if (r == REF_SUCCEED && propagate && message != REFMSG_TARGET_DELETED && d->IsRefTarget())
      static_cast<ReferenceTarget*>(d)->NotifyDependents(changeInt, p, message, sclass, propagate);
  }
  notifying_ = false;
  return REF_SUCCEED;
}

void ReferenceTarget::DeleteMe() {
  // deleting_ is set before notifying, so a handler that triggers auto-deletion of this target
  // cannot delete it twice.
  if (deleting_) return;
  deleting_ = true;
  std::vector<ReferenceMaker*> deps = dependents_;
  for (ReferenceMaker* d : deps) {
    if (std::find(dependents_.begin(), dependents_.end(), d) == dependents_.end()) continue;
    PartID p = PART_ALL;
    d->NotifyRefChanged(FOREVER, this, p, REFMSG_TARGET_DELETED, TRUE);
  }
  DeleteThis();  // the destructors unlink dependents that kept their pointer
}

void ReferenceTarget::BaseClone(ReferenceTarget* from, ReferenceTarget* to, RemapDir& remap) {
  if (from && to) remap.AddEntry(from, to);
}

RefTargetHandle RemapDir::CloneRef(RefTargetHandle oldTarg) {
  if (!oldTarg) return nullptr;
  // Memoised, so a target reached twice in one clone is copied once and shared.
  if (RefTargetHandle c = FindMapping(oldTarg)) return c;
  // Scene nodes are shared, never duplicated, by a clone.
  if (oldTarg->SuperClassID() == BASENODE_CLASS_ID) return oldTarg;
  RefTargetHandle c = oldTarg->Clone(*this);
  if (c) map_[oldTarg] = c;
  return c;
}

RefTargetHandle RemapDir::FindMapping(RefTargetHandle from) const {
  auto it = map_.find(from);
  return it == map_.end() ? nullptr : it->second;
}

RefTargetHandle CloneRefHierarchy(RefTargetHandle t) {
  // A fresh map per call: two calls give independent copies.
  RemapDir remap;
  return remap.CloneRef(t);
}
