// Parameter maps: a headless rollout bound to a parameter block. Spinners, check boxes,
// radio groups and pick buttons follow the block; a class's panel procedure gets the
// dialog messages after the map has handled its own controls.
#pragma once
#include "host/scene/iparamb2.h"
#include "host/ui/window.h"

class IParamMap2;

class ParamMap2UserDlgProc {
 public:
  virtual ~ParamMap2UserDlgProc() = default;
  virtual INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam,
                          LPARAM lParam) = 0;
  virtual void DeleteThis() = 0;
  virtual void SetThing(ReferenceTarget* m) { (void)m; }
  virtual void Update(TimeValue t) { (void)t; }
};

class IParamMap2 {
 public:
  IParamMap2(IParamBlock2* pb, HWND panel, const MSTR& title);
  ~IParamMap2();
  IParamMap2(const IParamMap2&) = delete;
  IParamMap2& operator=(const IParamMap2&) = delete;

  HWND GetHWnd() const { return hwnd_; }
  IParamBlock2* GetParamBlock() const { return pb_; }
  ParamBlockDesc2* GetDesc() const { return pb_ ? pb_->GetDesc() : nullptr; }
  const MSTR& Title() const { return title_; }

  // Refreshes the controls of one parameter (or all) from the block.
  void Invalidate(ParamID id = -1);
  // Enables or disables the controls of a parameter.
  void Enable(ParamID id, BOOL onOff);
  // Installs a panel procedure (deleting the previous one) and sends it WM_INITDIALOG.
  void SetUserDlgProc(ParamMap2UserDlgProc* proc);
  ParamMap2UserDlgProc* GetUserDlgProc() const { return proc_; }
  // Points the map at another block of the same description.
  void SetParamBlock(IParamBlock2* pb);

  // Handles a notice from one of the panel's controls.
  INT_PTR HandleMessage(UINT msg, WPARAM wp, LPARAM lp);
  // Sends a message to the panel procedure, if any.
  INT_PTR SendToProc(UINT msg, WPARAM wp, LPARAM lp);

 private:
  void BindValue(const ParamDef& d);
  bool StoreFromControl(int ctrlId, UINT code);
  void StartPick(const ParamDef& d, HWND button);

  IParamBlock2* pb_;
  HWND hwnd_;
  MSTR title_;
  ParamMap2UserDlgProc* proc_ = nullptr;
};

// Opens a rollout of the command panel for a block: the panel is built from the module's
// dialog template; returns null when the template is unknown.
IParamMap2* CreateCPParamMap2(IParamBlock2* pb, IObjParam* ip, HINSTANCE inst, int dlgTemplate,
                              const MCHAR* title, DWORD flags = 0,
                              ParamMap2UserDlgProc* proc = nullptr);
// Closes the rollout; the panel procedure gets WM_DESTROY and then DeleteThis.
void DestroyCPParamMap2(IParamMap2* map);
