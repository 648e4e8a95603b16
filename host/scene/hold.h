// Undo: theHold collects restore records between Begin and Accept; each outermost Accept
// makes one named step on the undo stack.
#pragma once
#include <memory>
#include <vector>

#include "host/scene/maxtypes.h"

class RestoreObj {
 public:
  virtual ~RestoreObj() = default;
  // isUndo is true for an undo by the user, false when a hold is cancelled.
  virtual void Restore(int isUndo) = 0;
  virtual void Redo() = 0;
  virtual int Size() { return 1; }
  virtual void EndHold() {}
  virtual MSTR Description() { return _M("---"); }
};

class Hold {
 public:
  Hold() = default;
  ~Hold();
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;

  // Opens a hold; holds nest and only the outermost Accept makes an undo step.
  void Begin();
  // True while a hold is open and not suspended.
  bool Holding() const { return depth_ > 0 && suspended_ == 0; }
  // Appends a record while holding (the hold owns it); otherwise the record is discarded.
  void Put(RestoreObj* rec);
  void Accept(const MCHAR* name = nullptr);
  void Accept(const MSTR& name) { Accept(name.c_str()); }
  // Closes the innermost hold, restoring and discarding the records it collected.
  void Cancel();
  // While suspended nothing is recorded (used while undoing and loading).
  void Suspend() { ++suspended_; }
  void Resume() { if (suspended_ > 0) --suspended_; }
  bool IsSuspended() const { return suspended_ > 0; }
  // True while an undo or redo is being played back.
  bool Restoring() const { return restoring_; }

  // Undo and redo of whole steps; false when there is none.
  bool Undo();
  bool Redo();
  int NumUndoSteps() const { return int(undo_.size()); }
  int NumRedoSteps() const { return int(redo_.size()); }
  // Name of undo step i counted from the newest (0); empty when out of range.
  MSTR UndoStepName(int i = 0) const;
  MSTR RedoStepName(int i = 0) const;
  // Drops every step (a new or loaded scene starts with an empty history).
  void ClearHistory();
  // Aborts every open hold, restoring what it collected.
  void Reset();

 private:
  struct Step {
    MSTR name;
    std::vector<std::unique_ptr<RestoreObj>> recs;
  };
  int depth_ = 0;
  int suspended_ = 0;
  bool restoring_ = false;
  std::vector<std::unique_ptr<RestoreObj>> open_;
  std::vector<size_t> marks_;  // size of open_ at each Begin
  std::vector<Step> undo_, redo_;
};

// The host's one hold.
extern Hold theHold;
