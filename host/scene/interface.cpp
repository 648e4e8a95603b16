/*
 * Implements the headless core interface: a process-wide notification registry, a registry of core
 * interfaces looked up by id, and the scene, selection, modifier, command-panel, pick-mode and
 * file operations of Interface. Nodes form a tree under a root that Interface owns. Deleting a
 * node unlinks it, flags it and keeps it in deleted_, so NodeRestore records can relink it on
 * undo; PurgeDeletedNodes frees such nodes only once no undo step, redo step or open hold remains.
 * Command-panel and pick-mode state are torn down in a fixed order before the objects they point
 * at change or go away.
 */
#include "host/scene/interface.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <tuple>

#include "host/scene/classdesc.h"
#include "host/scene/hold.h"
#include "host/scene/scenefile.h"
#include "host/ui/parammap.h"

namespace {

// One entry per successful RegisterNotification call; the same triple may be added twice and then
// fires twice per broadcast.
struct Registration {
  NOTIFYPROC proc;
  void* param;
  int code;
};
// A function-local static is built on first call, so registrations made while other statics
// initialize still find it ready.
std::vector<Registration>& Registrations() {
  static std::vector<Registration> r;
  return r;
}

std::vector<BaseInterface*>& CoreInterfaces() {
  static std::vector<BaseInterface*> c;
  return c;
}

// Undo record of a node entering or leaving the scene.
class NodeRestore : public RestoreObj {
 public:
  // created true records a creation (undo removes, redo returns); false records a deletion, with
  // the directions swapped.
  NodeRestore(Interface* ip, INode* node, INode* parent, bool created)
      : ip_(ip), node_(node), parent_(parent), created_(created) {}
  void Restore(int) override { created_ ? Remove() : Return(); }
  void Redo() override { created_ ? Return() : Remove(); }
  MSTR Description() override { return created_ ? _M("Create") : _M("Delete"); }

 private:
  // The hold is suspended so that this DeleteNode does not put a second NodeRestore while an undo
  // or redo runs.
  void Remove() {
    theHold.Suspend();
    ip_->DeleteNode(node_, FALSE);
    theHold.Resume();
  }
  // Relinks under the recorded parent unless that parent is itself deleted, then under the root.
  // The node is appended last, so its sibling order can differ. It stays in deleted_, but with the
  // flag cleared PurgeDeletedNodes skips it.
  void Return() {
    node_->ClearAFlag(A_IS_DELETED);
    INode* p = parent_ && !parent_->IsDeleted() ? parent_ : ip_->GetRootNode();
    p->RawChildren().push_back(node_);
    node_->RawSetParent(p);
    node_->InvalidateWS();
    node_->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
  }
  Interface* ip_;
  INode* node_;
  INode* parent_;
  bool created_;
};

// Meters per unit; an unknown type falls back to inches.
double UnitMeters(int type) {
  switch (type) {
    case UNITS_INCHES: return 0.0254;
    case UNITS_FEET: return 0.3048;
    case UNITS_MILES: return 1609.344;
    case UNITS_MILLIMETERS: return 0.001;
    case UNITS_CENTIMETERS: return 0.01;
    case UNITS_METERS: return 1.0;
    case UNITS_KILOMETERS: return 1000.0;
    default: return 0.0254;
  }
}

// Preorder over the children of n, without n itself, so the root never appears in the result.
void Walk(INode* n, std::vector<INode*>& out) {
  for (int i = 0; i < n->NumberOfChildren(); ++i) {
    out.push_back(n->GetChildNode(i));
    Walk(n->GetChildNode(i), out);
  }
}

// TREE_IGNORECHILDREN skips only that node's subtree and goes on with its siblings; TREE_ABORT
// stops the whole walk up through every level; any other value continues.
int WalkEnum(INode* n, ITreeEnumProc* proc) {
  for (int i = 0; i < n->NumberOfChildren(); ++i) {
    INode* c = n->GetChildNode(i);
    int r = proc->callback(c);
    if (r == TREE_ABORT) return TREE_ABORT;
    if (r != TREE_IGNORECHILDREN && WalkEnum(c, proc) == TREE_ABORT) return TREE_ABORT;
  }
  return TREE_CONTINUE;
}

}  // namespace

// A null proc is refused with FALSE.
int RegisterNotification(NOTIFYPROC proc, void* param, int code) {
  if (!proc) return FALSE;
  Registrations().push_back({proc, param, code});
  return TRUE;
}

// Removes only the first matching entry, so a triple registered twice needs two calls.
int UnRegisterNotification(NOTIFYPROC proc, void* param, int code) {
  auto& r = Registrations();
  auto it = std::find_if(r.begin(), r.end(), [&](const Registration& x) {
    return x.proc == proc && x.param == param && x.code == code;
  });
  if (it == r.end()) return FALSE;
  r.erase(it);
  return TRUE;
}

void BroadcastNotification(int code, void* callParam) {
  // Iterates a copy, so callbacks may register or unregister safely here; their changes take
  // effect from the next broadcast.
  std::vector<Registration> r = Registrations();
  NotifyInfo info{code, callParam};
  for (const Registration& x : r)
    if (x.code == code) x.proc(x.param, &info);
}

// Linear search; with two objects of the same id, the earlier registration wins.
BaseInterface* GetCOREInterface(Interface_ID id) {
  for (BaseInterface* b : CoreInterfaces())
    if (b->GetID() == id) return b;
  return nullptr;
}

// Refuses the same pointer twice, but not a second object with an id already present.
void RegisterCOREInterface(BaseInterface* fpi) {
  if (fpi && std::find(CoreInterfaces().begin(), CoreInterfaces().end(), fpi) == CoreInterfaces().end())
    CoreInterfaces().push_back(fpi);
}

void UnregisterCOREInterface(BaseInterface* fpi) {
  auto& c = CoreInterfaces();
  c.erase(std::remove(c.begin(), c.end(), fpi), c.end());
}

Interface* GetCOREInterface() {
  // Never destroyed: scene objects may belong to modules whose statics go first at exit.
  static Interface* ip = new Interface;
  return ip;
}

// Depth is |z| of p in view space; width is 2·depth·tan(fov/2). At depth 10 and the 45° default
// this gives 2·10·tan(22.5°) ≈ 8.28.
float ViewExp::GetVPWorldWidth(const Point3& p) const {
  Point3 v = affine_.PointTransform(p);
  float depth = std::fabs(v.z);
  return 2.0f * depth * std::tan(fov_ * 0.5f);
}

// The root is owned here, never enters deleted_, and DeleteNode, SelectNode and PickNode all
// refuse it.
Interface::Interface() : root_(std::make_unique<INode>()) {
  root_->SetRoot(true);
  root_->SetName(_M("Scene Root"));
}

Interface::~Interface() = default;

void Interface::SetTime(TimeValue t, BOOL) { time_ = t; }

// Every message is recorded in the history, including those from PushPrompt and ReplacePrompt,
// which show with duration 0.
void Interface::DisplayTempPrompt(const MCHAR* msg, int msec) {
  prompt_ = msg ? msg : _M("");
  promptMsec_ = msec;
  promptHistory_.push_back(prompt_);
  if (promptSink_) promptSink_(prompt_);
}

// Falls back to the top of the prompt stack, or to empty text when the stack is empty.
void Interface::RemoveTempPrompt() {
  prompt_ = promptStack_.empty() ? MSTR() : promptStack_.back();
}

void Interface::PushPrompt(const MCHAR* msg) {
  promptStack_.push_back(msg ? msg : _M(""));
  DisplayTempPrompt(msg, 0);
}

// After popping, the new top shows, or nothing; popping an empty stack just clears the prompt.
void Interface::PopPrompt() {
  if (!promptStack_.empty()) promptStack_.pop_back();
  prompt_ = promptStack_.empty() ? MSTR() : promptStack_.back();
}

// With an empty stack nothing is stored, and the text is only displayed.
void Interface::ReplacePrompt(const MCHAR* msg) {
  if (!promptStack_.empty()) promptStack_.back() = msg ? msg : _M("");
  DisplayTempPrompt(msg, 0);
}

// Clears cancel_ so that a cancel left over from an earlier run does not end this one.
BOOL Interface::ProgressStart(const MCHAR* title, BOOL, void*, void*) {
  progressActive_ = true;
  cancel_ = false;
  progressPct_ = 0;
  progressTitle_ = title ? title : _M("");
  return TRUE;
}

void Interface::ProgressUpdate(int pct, BOOL, const MCHAR* title) {
  // For example, 150 is stored as 100 and -5 as 0; a null title keeps the previous one.
  progressPct_ = std::clamp(pct, 0, 100);
  if (title) progressTitle_ = title;
}

void Interface::ProgressEnd() { progressActive_ = false; }

void Interface::RedrawViews(TimeValue, DWORD, ReferenceTarget*) { ++redraws_; }

void Interface::ForceCompleteRedraw(BOOL) { ++redraws_; }

void Interface::GetMasterUnitInfo(int* type, float* scale) const {
  if (type) *type = unitType_;
  if (scale) *scale = unitScale_;
}

int Interface::SetMasterUnitInfo(int type, float scale) {
  // !(scale > 0) also rejects NaN, which a plain scale <= 0 test would let through.
  if (type < UNITS_INCHES || type > UNITS_KILOMETERS || !(scale > 0)) return FALSE;
  unitType_ = type;
  unitScale_ = scale;
  return TRUE;
}

// wcstod reads the number; every following non-space character, lowercased, forms the unit. For
// example, with inches at scale 1 as the system unit, "2 ft" gives 2·0.3048/0.0254 = 24. With
// centimeters, "5 mm" gives 5·0.001/0.01 = 0.5.
float Interface::DecodeUniverseValue(const MCHAR* s, BOOL* valid) const {
  if (valid) *valid = FALSE;
  if (!s) return 0.0f;
  MCHAR* end = nullptr;
  double v = std::wcstod(s, &end);
  // No leading number: returns 0 with *valid left FALSE.
  if (end == s) return 0.0f;
  MSTR unit;
  for (const MCHAR* p = end; *p; ++p)
    if (!std::iswspace(*p)) unit += MCHAR(std::towlower(*p));
  int type = -1;
  if (unit.empty()) {
    if (valid) *valid = TRUE;
    return float(v);
  }
  if (unit == _M("mm")) type = UNITS_MILLIMETERS;
  else if (unit == _M("cm")) type = UNITS_CENTIMETERS;
  else if (unit == _M("m")) type = UNITS_METERS;
  else if (unit == _M("km")) type = UNITS_KILOMETERS;
  else if (unit == _M("in") || unit == _M("\"")) type = UNITS_INCHES;
  else if (unit == _M("ft") || unit == _M("'")) type = UNITS_FEET;
  else if (unit == _M("mi")) type = UNITS_MILES;
  // An unknown suffix, such as "yd", also returns 0 and leaves *valid FALSE.
  if (type < 0) return 0.0f;
  if (valid) *valid = TRUE;
  return float(v * UnitMeters(type) / (double(unitScale_) * UnitMeters(unitType_)));
}

// Takes the largest digits-only suffix after base among all nodes and adds one. For example,
// Box001 and Box007 give Box008, and Box1000 gives Box1001 (%03d sets only a minimum width). The
// prefix match is case-sensitive, unlike GetINodeByName.
MSTR Interface::MakeNameUnique(const MSTR& base) const {
  int top = 0;
  std::vector<INode*> nodes;
  Walk(root_.get(), nodes);
  for (INode* n : nodes) {
    MSTR name = n->GetName();
    if (name.size() <= base.size() || name.compare(0, base.size(), base) != 0) continue;
    MSTR rest = name.substr(base.size());
    if (!std::all_of(rest.begin(), rest.end(), [](MCHAR c) { return std::iswdigit(c); })) continue;
    // Suffixes longer than nine digits are skipped, so std::stoi stays within int range.
    if (rest.size() > 9) continue;
    top = std::max(top, std::stoi(rest));
  }
  MCHAR buf[32];
  std::swprintf(buf, 32, _M("%03d"), top + 1);
  return base + buf;
}

// A null object, or one with an empty name, falls back to the base name "Object".
INode* Interface::CreateObjectNode(Object* obj) {
  MSTR base = obj ? obj->GetObjectName() : _M("");
  if (base.empty()) base = _M("Object");
  return CreateObjectNode(obj, base.c_str());
}

INode* Interface::CreateObjectNode(Object* obj, const MCHAR* baseName) {
  auto* node = new INode;
  // Keeps the reference assignment out of the undo record; the one NodeRestore below covers the
  // whole creation.
  theHold.Suspend();
  node->ReplaceReference(0, obj);
  theHold.Resume();
  node->SetName(MakeNameUnique(baseName ? baseName : _M("Object")).c_str());
  node->RawSetParent(root_.get());
  root_->RawChildren().push_back(node);
  if (theHold.Holding()) theHold.Put(new NodeRestore(this, node, root_.get(), true));
  BroadcastNotification(NOTIFY_NODE_CREATED, node);
  return node;
}

// Case-insensitive; if names repeat, the first node in depth-first order is returned.
INode* Interface::GetINodeByName(const MCHAR* name) {
  if (!name) return nullptr;
  for (INode* n : AllNodes())
    if (EqualsNoCase(n->GetName(), name)) return n;
  return nullptr;
}

std::vector<INode*> Interface::AllNodes() {
  std::vector<INode*> out;
  Walk(root_.get(), out);
  return out;
}

void Interface::EnumTree(ITreeEnumProc* proc) {
  if (proc) WalkEnum(root_.get(), proc);
}

// Null, root and already-deleted nodes are ignored. If the node is being edited, the panel closes
// first. Listeners are notified while the node is still linked.
void Interface::DeleteNode(INode* node, BOOL) {
  if (!node || node->IsRootNode() || node->IsDeleted()) return;
  if (editedNode_ == node) CloseCommandPanel();
  BroadcastNotification(NOTIFY_SCENE_PRE_DELETED_NODE, node);
  INode* parent = node->GetParentNode();
  // Children stay in the scene, at the root.
  std::vector<INode*> kids = node->RawChildren();
  // The child list is copied because AttachChild changes it. Children go to the root, keeping
  // their world transforms, before the node itself is unlinked.
  for (INode* c : kids) root_->AttachChild(c, 1);
  if (parent) {
    auto& sib = parent->RawChildren();
    sib.erase(std::remove(sib.begin(), sib.end(), node), sib.end());
  }
  node->RawSetParent(nullptr);
  DeSelectNode(node);
  node->SetAFlag(A_IS_DELETED);
  if (std::find(deleted_.begin(), deleted_.end(), node) == deleted_.end()) deleted_.push_back(node);
  // The record keeps the original parent so that undo can relink the node there.
  if (theHold.Holding()) theHold.Put(new NodeRestore(this, node, parent, false));
  node->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
}

// Frees nothing while any undo step, redo step or open hold could still bring a node back.
void Interface::PurgeDeletedNodes() {
  if (theHold.NumUndoSteps() || theHold.NumRedoSteps() || theHold.Holding()) return;
  std::vector<INode*> d = std::move(deleted_);
  deleted_.clear();
  for (INode* n : d)
    if (n->IsDeleted()) n->DeleteMe();
}

// The panel and pick mode end while the nodes are still alive, and the undo history is cleared so
// that no record outlives a freed node. Every link is then cut before any DeleteMe call, so
// deleting one node cannot reach another.
void Interface::ResetScene() {
  BroadcastNotification(NOTIFY_SYSTEM_PRE_RESET);
  CloseCommandPanel();
  ClearPickMode();
  theHold.Reset();
  theHold.ClearHistory();
  selection_.clear();
  std::vector<INode*> nodes = AllNodes();
  for (INode* n : nodes) {
    n->RawChildren().clear();
    n->RawSetParent(nullptr);
  }
  root_->RawChildren().clear();
  for (INode* n : nodes) n->SetAFlag(A_IS_DELETED);
  // Merges in earlier-deleted nodes without duplicates, so each node is deleted exactly once; the
  // root survives.
  for (INode* n : deleted_)
    if (std::find(nodes.begin(), nodes.end(), n) == nodes.end()) nodes.push_back(n);
  deleted_.clear();
  for (INode* n : nodes) n->DeleteMe();
  time_ = 0;
  BroadcastNotification(NOTIFY_SYSTEM_POST_RESET);
}

void Interface::SelectNode(INode* node, int clearSel) {
  // The selection is cleared before the node is validated, so SelectNode(nullptr) still empties
  // it.
  if (clearSel) ClearNodeSelection(FALSE);
  if (!node || node->IsRootNode() || node->IsDeleted()) return;
  if (!node->Selected()) {
    node->SetSelectedFlag(true);
    selection_.push_back(node);
  }
}

void Interface::DeSelectNode(INode* node) {
  if (!node) return;
  node->SetSelectedFlag(false);
  selection_.erase(std::remove(selection_.begin(), selection_.end(), node), selection_.end());
}

void Interface::ClearNodeSelection(BOOL) {
  for (INode* n : selection_) n->SetSelectedFlag(false);
  selection_.clear();
}

int Interface::GetSelNodeCount() { return int(selection_.size()); }

// An index out of range returns null.
INode* Interface::GetSelNode(int i) {
  return i >= 0 && i < int(selection_.size()) ? selection_[i] : nullptr;
}

// World-space modifiers go to the world-space stack, made on demand; object-space modifiers go to
// the object-space one; any other kind, or a modifier already present, is refused. The index is
// looked up again because `before` decides where the modifier lands.
bool Interface::AddModifier(INode* node, Modifier* mod, int before) {
  if (!node || !mod || node->IsRootNode() || node->IsDeleted()) return false;
  IDerivedObject* d;
  if (mod->SuperClassID() == WSM_CLASS_ID) d = node->GetWSMDerivedObject(true);
  else if (mod->SuperClassID() == OSM_CLASS_ID) d = node->GetOrMakeDerivedObject();
  else return false;
  if (!d || d->FindModifier(mod) >= 0) return false;
  d->AddModifier(mod, nullptr, before);
  NotifyModAddDelParam p{node, mod, d->GetModContext(d->FindModifier(mod))};
  BroadcastNotification(NOTIFY_POST_MODIFIER_ADDED, &p);
  return true;
}

// Works only on the object-space stack. The notification is sent while the modifier is still in
// place.
bool Interface::DeleteModifier(INode* node, int index) {
  if (!node) return false;
  Object* o = node->GetObjectRef();
  if (!o || o->SuperClassID() != GEN_DERIVOB_CLASS_ID) return false;
  auto* d = static_cast<IDerivedObject*>(o);
  Modifier* m = d->GetModifier(index);
  if (!m) return false;
  if (m == edited_) CloseCommandPanel();
  NotifyModAddDelParam p{node, m, d->GetModContext(index)};
  BroadcastNotification(NOTIFY_PRE_MODIFIER_DELETED, &p);
  return d->DeleteModifier(index);
}

bool Interface::DeleteModifier(INode* node, Modifier* mod) {
  if (!node || !mod) return false;
  // The world-space path removes the modifier without sending the pre-delete notification.
  if (mod->SuperClassID() == WSM_CLASS_ID) {
    IDerivedObject* w = node->GetWSMDerivedObject();
    int i = w ? w->FindModifier(mod) : -1;
    if (i < 0) return false;
    if (mod == edited_) CloseCommandPanel();
    return w->DeleteModifier(i);
  }
  Object* o = node->GetObjectRef();
  if (!o || o->SuperClassID() != GEN_DERIVOB_CLASS_ID) return false;
  return DeleteModifier(node, static_cast<IDerivedObject*>(o)->FindModifier(mod));
}

// Unwraps any derived objects on the warp node down to its base object, which must be a
// world-space object. The warp's modifier goes to index 0 with a fresh identity context, and
// dependents are notified so the node evaluates again.
bool Interface::BindToSpaceWarp(INode* node, INode* warpNode) {
  if (!node || !warpNode || node == warpNode || node->IsDeleted() || warpNode->IsDeleted()) return false;
  Object* o = warpNode->GetObjectRef();
  while (o && o->SuperClassID() == GEN_DERIVOB_CLASS_ID) o = static_cast<IDerivedObject*>(o)->GetObjRef();
  if (!o || o->SuperClassID() != WSM_OBJECT_CLASS_ID) return false;
  Modifier* mod = static_cast<WSMObject*>(o)->CreateWSMMod(warpNode);
  if (!mod) return false;
  IDerivedObject* w = node->GetWSMDerivedObject(true);
  w->AddModifier(mod, new ModContext(new Matrix3(), new Box3(), nullptr), 0);
  NotifyModAddDelParam p{node, mod, w->GetModContext(0)};
  BroadcastNotification(NOTIFY_POST_MODIFIER_ADDED, &p);
  node->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
  return true;
}

bool Interface::CollapseNode(INode* node) {
  if (!node || !node->GetObjectRef()) return false;
  Object* o = node->GetObjectRef();
  // A node with no modifier stack has nothing to collapse and counts as success.
  if (o->SuperClassID() != GEN_DERIVOB_CLASS_ID) return true;
  auto* d = static_cast<IDerivedObject*>(o);
  for (int i = 0; i < d->NumModifiers(); ++i)
    if (Modifier* m = d->GetModifier(i)) m->NotifyPreCollapse(node, d, i);
  // Every modifier is told before the stack is evaluated at the current time. A shallow copy of
  // all channels is tried first, then a conversion to the default object class.
  ObjectState os = d->Eval(time_, node);
  if (!os.obj) return false;
  Object* copy = os.obj->MakeShallowCopy(ALL_CHANNELS);
  if (!copy) copy = PrepareModifierInput(os.obj, defObjectClassID, time_);
  if (!copy) return false;
  // The panel closes before the object is swapped, because the edited modifier may belong to the
  // replaced stack.
  if (edited_) CloseCommandPanel();
  node->SetObjectRef(copy);
  return true;
}

void Interface::OpenCommandPanel(Animatable* obj, INode* node) {
  // Only one object is edited at a time; a null obj just closes the panel.
  CloseCommandPanel();
  if (!obj) return;
  edited_ = obj;
  editedNode_ = node;
  obj->BeginEditParams(this, 0, nullptr);
}

void Interface::SetSubObjectLevel(int level) {
  auto* obj = dynamic_cast<BaseObject*>(edited_);
  // Negative levels are refused. A level above the edited object's sub-object count is refused
  // only when the edited object is a BaseObject.
  if (level < 0 || (obj && level > obj->NumSubObjTypes())) return;
  subLevel_ = level;
  // The modes are reset before ActivateSubobjSel so the object fills them in; kinds it does not
  // offer stay null.
  xform_ = XFormModes();
  if (obj) obj->ActivateSubobjSel(level, xform_);
}

void Interface::CloseCommandPanel() {
  if (!edited_) return;
  // The level is reset while edited_ is still set, so the object leaves its sub-object mode.
  // edited_ is cleared before EndEditParams, so a close reached from inside returns at once.
  if (subLevel_ != 0) SetSubObjectLevel(0);
  subLevel_ = 0;
  xform_ = XFormModes();
  Animatable* obj = edited_;
  edited_ = nullptr;
  editedNode_ = nullptr;
  ClearPickMode();
  obj->EndEditParams(this, END_EDIT_REMOVEUI, nullptr);
}

void Interface::AddRollup(IParamMap2* map) {
  if (map && std::find(rollups_.begin(), rollups_.end(), map) == rollups_.end()) rollups_.push_back(map);
}

void Interface::RemoveRollup(IParamMap2* map) {
  rollups_.erase(std::remove(rollups_.begin(), rollups_.end(), map), rollups_.end());
}

// Searches both stacks of every node. list and nodes stay parallel, with entry i of each belonging
// together; both are empty when nothing is being edited.
void Interface::GetModContexts(ModContextList& list, INodeTab& nodes) {
  list.ZeroCount();
  nodes.ZeroCount();
  if (!edited_) return;
  for (INode* n : AllNodes()) {
    for (IDerivedObject* d : {dynamic_cast<IDerivedObject*>(n->GetObjectRef()), n->GetWSMDerivedObject()}) {
      if (!d) continue;
      for (int i = 0; i < d->NumModifiers(); ++i)
        if (d->GetModifier(i) == edited_) {
          list.Append(d->GetModContext(i));
          nodes.Append(n);
        }
    }
  }
}

void Interface::SetPickMode(PickModeCallback* pcb) {
  // The previous mode exits before the new one enters.
  ClearPickMode();
  pick_ = pcb;
  if (pick_) pick_->EnterMode(this);
}

void Interface::ClearPickMode() {
  if (!pick_) return;
  PickModeCallback* p = pick_;
  // pick_ is cleared before ExitMode, so an ExitMode that calls ClearPickMode or sets a new mode
  // neither recurses nor loses the new mode.
  pick_ = nullptr;
  p->ExitMode(this);
}

bool Interface::PickNode(INode* node) {
  if (!pick_ || !node || node->IsDeleted() || node->IsRootNode()) return false;
  PickModeCallback* p = pick_;
  if (!p->Filter(node)) return false;
  // The mode ends only if Pick returns TRUE and did not install another mode itself. The result is
  // true even when Pick keeps the mode running.
  if (p->Pick(this, node) && pick_ == p) ClearPickMode();
  return true;
}

void Interface::PickRightClick() {
  if (pick_ && pick_->RightClick(this)) ClearPickMode();
}

void Interface::PushCommandMode(CommandMode* m) {
  if (!m) return;
  // The top of the stack is the active mode; pushing does not call ExitMode on the previous top.
  modes_.push_back(m);
  m->EnterMode();
}

void Interface::SetCommandMode(CommandMode* m) {
  // Exits modes top-down, then pushes m; a null m leaves the stack empty.
  while (!modes_.empty()) {
    CommandMode* top = modes_.back();
    modes_.pop_back();
    top->ExitMode();
  }
  PushCommandMode(m);
}

void Interface::DeleteMode(CommandMode* m) {
  auto it = std::find(modes_.begin(), modes_.end(), m);
  if (it == modes_.end()) return;
  // ExitMode runs only if m was the active top; the mode below is not entered again.
  bool active = it + 1 == modes_.end();
  modes_.erase(it);
  if (active) m->ExitMode();
}

bool Interface::SaveToFile(const MSTR& path, MSTR* error) {
  // The post notification is sent whether or not the save succeeded.
  BroadcastNotification(NOTIFY_FILE_PRE_SAVE);
  bool ok = SaveSceneFile(this, path, error);
  BroadcastNotification(NOTIFY_FILE_POST_SAVE);
  return ok;
}

bool Interface::LoadFromFile(const MSTR& path, MSTR* error) {
  BroadcastNotification(NOTIFY_FILE_PRE_OPEN);
  bool ok = LoadSceneFile(this, path, error);
  BroadcastNotification(NOTIFY_FILE_POST_OPEN);
  return ok;
}
