/*
 * Keeps the single undo history behind theHold. Begin marks the position in open_, Put collects
 * records while a hold is open, and the outermost Accept moves them into one named step and clears
 * redo. Cancel restores back to the innermost mark. Undo replays a step newest record first and
 * Redo oldest first; both suspend recording while they run.
 */
#include "host/scene/hold.h"

Hold theHold;

Hold::~Hold() = default;

void Hold::Begin() {
  // The mark lets Cancel restore only the records of the hold it closes.
  marks_.push_back(open_.size());
  ++depth_;
}

void Hold::Put(RestoreObj* rec) {
  if (!rec) return;
  if (!Holding()) {
    delete rec;
    return;
  }
  open_.emplace_back(rec);
}

void Hold::Accept(const MCHAR* name) {
  if (depth_ == 0) return;
  --depth_;
  marks_.pop_back();
  // An inner Accept leaves its records in open_ for the outer hold.
  if (depth_ > 0) return;
  // A hold that collected nothing makes no step.
  if (open_.empty()) return;
  Step s;
  s.name = name ? name : _M("");
  s.recs = std::move(open_);
  open_.clear();
  for (auto& r : s.recs) r->EndHold();
  undo_.push_back(std::move(s));
  // A new step makes the redo steps unreachable, so they are dropped.
  redo_.clear();
}

void Hold::Cancel() {
  if (depth_ == 0) return;
  size_t mark = marks_.back();
  marks_.pop_back();
  --depth_;
  // Records restore newest first; recording stays off meanwhile.
  ++suspended_;
  bool wasRestoring = restoring_;
  restoring_ = true;
  while (open_.size() > mark) {
    std::unique_ptr<RestoreObj> r = std::move(open_.back());
    open_.pop_back();
    r->Restore(FALSE);
  }
  restoring_ = wasRestoring;
  --suspended_;
}

bool Hold::Undo() {
  if (depth_ > 0 || undo_.empty()) return false;
  Step s = std::move(undo_.back());
  undo_.pop_back();
  ++suspended_;
  restoring_ = true;
  for (auto it = s.recs.rbegin(); it != s.recs.rend(); ++it) (*it)->Restore(TRUE);
  restoring_ = false;
  --suspended_;
  redo_.push_back(std::move(s));
  return true;
}

bool Hold::Redo() {
  if (depth_ > 0 || redo_.empty()) return false;
  Step s = std::move(redo_.back());
  redo_.pop_back();
  ++suspended_;
  restoring_ = true;
  for (auto& r : s.recs) r->Redo();
  restoring_ = false;
  --suspended_;
  undo_.push_back(std::move(s));
  return true;
}

MSTR Hold::UndoStepName(int i) const {
  if (i < 0 || i >= int(undo_.size())) return MSTR();
  return undo_[undo_.size() - 1 - i].name;
}

MSTR Hold::RedoStepName(int i) const {
  if (i < 0 || i >= int(redo_.size())) return MSTR();
  return redo_[redo_.size() - 1 - i].name;
}

void Hold::ClearHistory() {
  // Records may release targets as they go, which must not re-enter the hold.
  std::vector<Step> u = std::move(undo_), r = std::move(redo_);
  undo_.clear();
  redo_.clear();
  // Redo steps are destroyed before undo steps, both from local vectors.
  r.clear();
  u.clear();
}

void Hold::Reset() {
  while (depth_ > 0) Cancel();
}
