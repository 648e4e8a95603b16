// The core interface: the host's services as modules see them (time, units, prompt line,
// progress bar, viewports, scene and node creation, selection, the command panel, pick
// mode, notifications), headless. Tests and the script host drive and read it.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "host/scene/gfx.h"
#include "host/scene/inode.h"
#include "host/ui/window.h"

class IParamMap2;
class ClassDesc;

constexpr DWORD REDRAW_NORMAL = 1;
constexpr DWORD REDRAW_INTERACTIVE = 2;
constexpr DWORD REDRAW_END = 4;
constexpr DWORD TASK_MODE_MODIFY = 2;

// Unit types of GetMasterUnitInfo.
constexpr int UNITS_INCHES = 0;
constexpr int UNITS_FEET = 1;
constexpr int UNITS_MILES = 2;
constexpr int UNITS_MILLIMETERS = 3;
constexpr int UNITS_CENTIMETERS = 4;
constexpr int UNITS_METERS = 5;
constexpr int UNITS_KILOMETERS = 6;

// Notification codes.
constexpr int NOTIFY_PRE_RENDER = 0x11;
constexpr int NOTIFY_POST_RENDER = 0x12;
constexpr int NOTIFY_SYSTEM_PRE_RESET = 0x13;
constexpr int NOTIFY_SYSTEM_POST_RESET = 0x14;
constexpr int NOTIFY_FILE_PRE_OPEN = 0x15;
constexpr int NOTIFY_FILE_POST_OPEN = 0x16;
constexpr int NOTIFY_FILE_PRE_SAVE = 0x17;
constexpr int NOTIFY_FILE_POST_SAVE = 0x18;
constexpr int NOTIFY_NODE_CREATED = 0x19;
constexpr int NOTIFY_SCENE_PRE_DELETED_NODE = 0x1A;
constexpr int NOTIFY_POST_MODIFIER_ADDED = 0x6B;
constexpr int NOTIFY_PRE_MODIFIER_DELETED = 0x6C;

struct NotifyInfo {
  int intcode = 0;
  void* callParam = nullptr;
};
using NOTIFYPROC = void (*)(void* param, NotifyInfo* info);
// The call parameter of NOTIFY_POST_MODIFIER_ADDED.
struct NotifyModAddDelParam {
  INode* node = nullptr;
  Modifier* mod = nullptr;
  ModContext* mc = nullptr;
};

int RegisterNotification(NOTIFYPROC proc, void* param, int code);
int UnRegisterNotification(NOTIFYPROC proc, void* param, int code);
void BroadcastNotification(int code, void* callParam = nullptr);

// The active viewport, with its graphics window and the hit list that hit testing fills.
class ViewExp {
 public:
  ViewExp() = default;
  ViewExp(const ViewExp&) = delete;
  ViewExp& operator=(const ViewExp&) = delete;

  float GetFOV() const { return fov_; }
  void SetFOV(float f) { fov_ = f; }
  // World to view; the camera is its inverse and looks along its -Z.
  void GetAffineTM(Matrix3& tm) const { tm = affine_; }
  void SetAffineTM(const Matrix3& tm) { affine_ = tm; }
  bool IsAlive() const { return true; }
  // World width of the view at the depth of p (a 400-pixel-wide view of the given field).
  float GetVPWorldWidth(const Point3& p) const;
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetSize(int w, int h) { width_ = w; height_ = h; }

  GraphicsWindow* getGW() { return &gw_; }
  void LogHit(INode* nr, ModContext* mc, DWORD dist, ULONG info, HitData* hitdat = nullptr) {
    hits_.LogHit(nr, mc, dist, info, hitdat);
  }
  HitLog& GetSubObjHitList() { return hits_; }
  void ClearSubObjHitList() { hits_.Clear(); }

 private:
  float fov_ = 0.7853982f;  // 45 degrees
  Matrix3 affine_;
  int width_ = 640, height_ = 480;
  GraphicsWindow gw_{this};
  HitLog hits_;
};

// A pick mode: the user clicks nodes in the viewports until Pick answers TRUE.
class PickModeCallback {
 public:
  virtual ~PickModeCallback() = default;
  // Whether the node may be picked at all.
  virtual BOOL Filter(INode* node) { (void)node; return TRUE; }
  // The user picked node (it passed Filter); TRUE ends the mode.
  virtual BOOL Pick(IObjParam* ip, INode* node) = 0;
  virtual void EnterMode(IObjParam* ip) { (void)ip; }
  virtual void ExitMode(IObjParam* ip) { (void)ip; }
  // A right click in the viewport; TRUE ends the mode.
  virtual BOOL RightClick(IObjParam* ip) { (void)ip; return TRUE; }
};

class CommandMode {
 public:
  virtual ~CommandMode() = default;
  virtual int Class() { return 0; }
  virtual void EnterMode() {}
  virtual void ExitMode() {}
};

// The transform modes an object offers at its active sub-object level (null: none of that kind).
struct XFormModes {
  CommandMode* move = nullptr;
  CommandMode* rotate = nullptr;
  CommandMode* uscale = nullptr;
  CommandMode* nuscale = nullptr;
  CommandMode* squash = nullptr;
  CommandMode* select = nullptr;
  XFormModes() = default;
  XFormModes(CommandMode* m, CommandMode* r, CommandMode* us, CommandMode* nus, CommandMode* sq, CommandMode* sel)
      : move(m), rotate(r), uscale(us), nuscale(nus), squash(sq), select(sel) {}
};

class Interface {
 public:
  Interface();
  ~Interface();
  Interface(const Interface&) = delete;
  Interface& operator=(const Interface&) = delete;

  // Time and animation.
  TimeValue GetTime() const { return time_; }
  void SetTime(TimeValue t, BOOL redraw = TRUE);
  BOOL GetAnimateButtonState() const { return animating_; }
  void SetAnimateButtonState(BOOL on) { animating_ = on != 0; }

  HWND GetMAXHWnd() { return &mainWnd_; }

  // Prompt line: the latest text replaces the earlier one. The sink sees every prompt.
  void DisplayTempPrompt(const MCHAR* msg, int msec = 2000);
  void RemoveTempPrompt();
  void PushPrompt(const MCHAR* msg);
  void PopPrompt();
  void ReplacePrompt(const MCHAR* msg);
  const MSTR& GetPrompt() const { return prompt_; }
  int GetPromptDuration() const { return promptMsec_; }
  const std::vector<MSTR>& PromptHistory() const { return promptHistory_; }
  void SetPromptSink(std::function<void(const MSTR&)> sink) { promptSink_ = std::move(sink); }

  // Progress bar.
  BOOL ProgressStart(const MCHAR* title, BOOL dispBar, void* fn = nullptr, void* arg = nullptr);
  void ProgressUpdate(int pct, BOOL showPct = TRUE, const MCHAR* title = nullptr);
  void ProgressEnd();
  BOOL GetCancel() const { return cancel_; }
  void SetCancel(BOOL c) { cancel_ = c != 0; }
  bool ProgressActive() const { return progressActive_; }
  int ProgressPercent() const { return progressPct_; }
  const MSTR& ProgressTitle() const { return progressTitle_; }

  // Viewports.
  void RedrawViews(TimeValue t, DWORD vpFlags = REDRAW_NORMAL, ReferenceTarget* change = nullptr);
  void ForceCompleteRedraw(BOOL doDisabled = TRUE);
  int RedrawCount() const { return redraws_; }
  ViewExp& GetActiveViewExp() { return view_; }

  // Units.
  void GetMasterUnitInfo(int* type, float* scale) const;
  int SetMasterUnitInfo(int type, float scale);
  // Parses a length with an optional unit suffix (mm, cm, m, km, in or ", ft or ', mi) into
  // system units; a bare number is in system units. *valid tells whether it parsed.
  float DecodeUniverseValue(const MCHAR* s, BOOL* valid = nullptr) const;

  // Scene.
  INode* GetRootNode() { return root_.get(); }
  // A new node under the root owning obj, with identity transform and a unique name made
  // from the object's name ("Box001").
  INode* CreateObjectNode(Object* obj);
  INode* CreateObjectNode(Object* obj, const MCHAR* baseName);
  // base + the lowest three-digit number above every number already used with that base.
  MSTR MakeNameUnique(const MSTR& base) const;
  INode* GetINodeByName(const MCHAR* name);
  // Every node except the root, parents before children.
  std::vector<INode*> AllNodes();
  void EnumTree(ITreeEnumProc* proc);
  // Removes a node (its children move to its parent); undoable while holding. The node
  // reads as deleted to whoever still refers to it.
  void DeleteNode(INode* node, BOOL redraw = TRUE);
  // Empties the scene and the undo history.
  void ResetScene();
  // Deletes removed nodes that no undo step can bring back.
  void PurgeDeletedNodes();

  // Selection.
  void SelectNode(INode* node, int clearSel = 1);
  void DeSelectNode(INode* node);
  void ClearNodeSelection(BOOL redraw = TRUE);
  int GetSelNodeCount();
  INode* GetSelNode(int i);

  // Modifiers. Index 0 is the top of a stack. The modifier-added notification follows.
  bool AddModifier(INode* node, Modifier* mod, int before = 0);
  bool DeleteModifier(INode* node, int index);
  bool DeleteModifier(INode* node, Modifier* mod);
  // Binds node to a space warp: the warp's modifier goes on top of the node's world-space
  // stack.
  bool BindToSpaceWarp(INode* node, INode* warpNode);
  // Replaces the node's pipeline with its evaluated result.
  bool CollapseNode(INode* node);

  // Command panel: the object being edited has its rollouts open.
  void OpenCommandPanel(Animatable* obj, INode* node = nullptr);
  void CloseCommandPanel();
  Animatable* GetEditedObject() const { return edited_; }
  void AddRollup(IParamMap2* map);
  void RemoveRollup(IParamMap2* map);
  int NumRollups() const { return int(rollups_.size()); }
  IParamMap2* GetRollup(int i) const { return rollups_[i]; }
  // Mod contexts and nodes of the modifier being edited.
  void GetModContexts(ModContextList& list, INodeTab& nodes);
  int GetSubObjectLevel() const { return subLevel_; }
  // Makes level (0: the object itself) active on the edited object, which hands back the
  // transform modes it offers there; a level the object does not have is refused.
  void SetSubObjectLevel(int level);
  const XFormModes& GetXFormModes() const { return xform_; }
  void SuspendEditing(DWORD = TASK_MODE_MODIFY, BOOL = FALSE) {}
  void ResumeEditing(DWORD = TASK_MODE_MODIFY, BOOL = FALSE) {}

  // Pick mode.
  void SetPickMode(PickModeCallback* pcb);
  PickModeCallback* GetCurPickMode() const { return pick_; }
  void ClearPickMode();
  // The user clicks node while a pick mode runs; false when none runs or it was refused.
  bool PickNode(INode* node);
  // The user right-clicks the viewport while a pick mode runs.
  void PickRightClick();

  // Command modes.
  void PushCommandMode(CommandMode* m);
  void SetCommandMode(CommandMode* m);
  void DeleteMode(CommandMode* m);
  CommandMode* GetCommandMode() const { return modes_.empty() ? nullptr : modes_.back(); }

  // Scene files; false with a message in *error when the file is refused (the scene is then
  // unchanged).
  bool SaveToFile(const MSTR& path, MSTR* error = nullptr);
  bool LoadFromFile(const MSTR& path, MSTR* error = nullptr);

 private:
  TimeValue time_ = 0;
  bool animating_ = false;
  Window mainWnd_{0, CTRL_WINDOW, _M("qmk")};
  MSTR prompt_;
  int promptMsec_ = 0;
  std::vector<MSTR> promptStack_;
  std::vector<MSTR> promptHistory_;
  std::function<void(const MSTR&)> promptSink_;
  bool progressActive_ = false, cancel_ = false;
  int progressPct_ = 0;
  MSTR progressTitle_;
  int redraws_ = 0;
  ViewExp view_;
  int unitType_ = UNITS_INCHES;
  float unitScale_ = 1.0f;
  std::unique_ptr<INode> root_;
  std::vector<INode*> deleted_;  // removed nodes kept for undo
  std::vector<INode*> selection_;
  Animatable* edited_ = nullptr;
  INode* editedNode_ = nullptr;
  std::vector<IParamMap2*> rollups_;
  int subLevel_ = 0;
  XFormModes xform_;
  PickModeCallback* pick_ = nullptr;
  std::vector<CommandMode*> modes_;
};

using IObjParam = Interface;
Interface* GetCOREInterface();
// Core interfaces published by id (function-published static interfaces).
BaseInterface* GetCOREInterface(Interface_ID id);
void RegisterCOREInterface(BaseInterface* fpi);
void UnregisterCOREInterface(BaseInterface* fpi);
