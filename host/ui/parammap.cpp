/*
 * Binds a panel window to a parameter block. The constructor hooks the panel's message handler,
 * sets spinner limits and check-button styles from each parameter definition, and then copies the
 * block's values into the controls. Control notices come back through HandleMessage, which writes
 * the control's value into the block inside an undo hold and then passes the message on to the
 * panel procedure. Pick-node buttons start a pick mode that is kept per map in a static table; the
 * destructor removes that entry and clears the interface's pick mode if it belongs to this map.
 */
#include "host/ui/parammap.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <cwchar>
#include <sstream>

#include "host/scene/classdesc.h"
#include "host/scene/hold.h"
#include "host/scene/interface.h"
#include "host/ui/custctrl.h"
#include "host/ui/resource.h"

namespace {

TimeValue Now() { return GetCOREInterface()->GetTime(); }

MSTR FormatValue(float v, bool isInt) {
  std::wostringstream os;
  // Ints are rounded first, so 2.6 shows as 3; floats use the stream's default formatting.
  if (isInt) os << long(std::lround(v));
  else os << v;
  return os.str();
}

// Pick mode of a pick-node button: nodes of the accepted super classes that the
// parameter's validator accepts are picked into the parameter.
class ParamPickMode : public PickModeCallback {
 public:
  ParamPickMode(IParamMap2* map, ParamID id, HWND button) : map_(map), id_(id), button_(button) {}
  // A node passes when it is live and not the root, when its evaluated object's super class is in
  // the parameter's pick filter (an empty filter accepts any class), and when the block's
  // validator accepts it.
  BOOL Filter(INode* node) override {
    if (!node || node->IsDeleted() || node->IsRootNode()) return FALSE;
    IParamBlock2* pb = map_->GetParamBlock();
    if (!pb) return FALSE;
    const ParamDef& d = pb->GetDesc()->GetParamDef(id_);
    if (!d.pickFilter.empty()) {
      Object* o = node->EvalWorldState(Now()).obj;
      if (!o) return FALSE;
      bool ok = false;
      for (SClass_ID sc : d.pickFilter) ok = ok || o->SuperClassID() == sc;
      if (!ok) return FALSE;
    }
    PB2Value v = PB2Value::Ref(node);
    return pb->Validate(id_, v);
  }
  BOOL Pick(IObjParam*, INode* node) override {
    IParamBlock2* pb = map_->GetParamBlock();
    if (!pb) return TRUE;
    // The value is set inside its own hold, so each pick is one undo step.
    theHold.Begin();
    pb->SetValue(id_, Now(), node);
    theHold.Accept(_M("Pick"));
    return TRUE;
  }
  void EnterMode(IObjParam* ip) override {
    button_->SetCheck(1);
    IParamBlock2* pb = map_->GetParamBlock();
    const ParamDef& d = pb->GetDesc()->GetParamDef(id_);
    MCHAR text[256] = {0};
    ClassDesc2* cd = pb->GetDesc()->cd;
    // A prompt is pushed only when the parameter names a prompt string and the module's string
    // table holds it.
    if (d.promptId && cd && LoadStringW(cd->HInstance(), UINT(d.promptId), text, 256))
      ip->PushPrompt(text);
  }
  void ExitMode(IObjParam*) override { button_->SetCheck(0); }
  ParamID Id() const { return id_; }

 private:
  IParamMap2* map_;
  ParamID id_;
  HWND button_;
};

// Holds one pick mode per map; starting a new pick replaces the entry, which destroys the old mode
// object.
std::map<IParamMap2*, std::unique_ptr<ParamPickMode>>& PickModes() {
  static std::map<IParamMap2*, std::unique_ptr<ParamPickMode>> m;
  return m;
}

}  // namespace

IParamMap2::IParamMap2(IParamBlock2* pb, HWND panel, const MSTR& title)
    : pb_(pb), hwnd_(panel), title_(title) {
  // userData lets code that holds only the panel, such as ui::Press, reach the map.
  hwnd_->userData = this;
  hwnd_->SetHandler([this](HWND, UINT msg, WPARAM wp, LPARAM lp) { return HandleMessage(msg, wp, lp); });
  if (ParamBlockDesc2* d = GetDesc())
    for (int i = 0; i < d->Count(); ++i) BindValue(d->GetParamDefByIndex(i));
  // Fills every control from the block after all limits and styles have been set.
  Invalidate();
}

IParamMap2::~IParamMap2() {
  auto& pm = PickModes();
  auto it = pm.find(this);
  if (it != pm.end()) {
    Interface* ip = GetCOREInterface();
    // The interface's pick mode is cleared only when it is this map's mode, before erasing the
    // entry destroys that mode object.
    if (ip->GetCurPickMode() == it->second.get()) ip->ClearPickMode();
    pm.erase(it);
  }
  if (proc_) {
    // The procedure gets WM_DESTROY while the panel still exists; the panel is deleted last.
    SendToProc(WM_DESTROY, 0, 0);
    proc_->DeleteThis();
    proc_ = nullptr;
  }
  delete hwnd_;
}

void IParamMap2::BindValue(const ParamDef& d) {
  // ctrlIds[0] is the edit field and ctrlIds[1] the spinner, and Invalidate and StoreFromControl
  // rely on the same layout.
  if (d.ui == TYPE_SPINNER && d.ctrlIds.size() >= 2) {
    if (HWND s = hwnd_->Find(d.ctrlIds[1])) {
      bool isInt = d.editType == EDITTYPE_INT || d.editType == EDITTYPE_POS_INT ||
                   d.editType == EDITTYPE_TIME;
      s->SetIntSpinner(isInt);
      // Without a declared range the limits are plus or minus 1e30; the POS edit types then raise
      // the low limit to 0, so a range of -5..5 becomes 0..5.
      float lo = -1e30f, hi = 1e30f;
      if (d.hasRange) {
        lo = d.type == TYPE_INT ? float(d.lo.i) : d.lo.f;
        hi = d.type == TYPE_INT ? float(d.hi.i) : d.hi.f;
      }
      if (d.editType == EDITTYPE_POS_FLOAT || d.editType == EDITTYPE_POS_UNIVERSE ||
          d.editType == EDITTYPE_POS_INT)
        lo = std::max(lo, 0.0f);
      s->SetLimits(lo, hi);
    }
  } else if (d.ui == TYPE_PICKNODEBUTTON || d.ui == TYPE_CHECKBUTTON) {
    if (HWND b = hwnd_->Find(d.ctrlIds.empty() ? -1 : d.ctrlIds[0])) b->SetCheckButton(true);
  }
}

void IParamMap2::Invalidate(ParamID id) {
  ParamBlockDesc2* desc = GetDesc();
  if (!desc || !pb_) return;
  TimeValue t = Now();
  for (int i = 0; i < desc->Count(); ++i) {
    const ParamDef& d = desc->GetParamDefByIndex(i);
    // A negative id refreshes every parameter; parameters without controls are skipped.
    if (id >= 0 && d.id != id) continue;
    if (d.ctrlIds.empty()) continue;
    Interval iv = FOREVER;
    PB2Value v;
    pb_->GetValue(d.id, t, v, iv);
    switch (d.ui) {
      case TYPE_SPINNER: {
        // Int and index parameters are read from the value's int member; all others are read from
        // its float member.
        float f = (d.type == TYPE_INT || d.type == TYPE_INDEX) ? float(v.i) : v.f;
        if (d.ctrlIds.size() >= 2)
          if (HWND s = hwnd_->Find(d.ctrlIds[1])) {
            s->SetValue(f);
            if (HWND e = hwnd_->Find(d.ctrlIds[0])) e->SetText(FormatValue(f, s->IsIntSpinner()));
          }
        break;
      }
      case TYPE_SINGLECHEKBOX:
      case TYPE_CHECKBUTTON:
        if (HWND c = hwnd_->Find(d.ctrlIds[0])) c->SetCheck(v.i ? 1 : 0);
        break;
      case TYPE_RADIO:
        for (size_t k = 0; k < d.ctrlIds.size(); ++k)
          if (HWND c = hwnd_->Find(d.ctrlIds[k])) c->SetCheck(int(k) == v.i ? 1 : 0);
        break;
      default:
        break;
    }
  }
}

void IParamMap2::Enable(ParamID id, BOOL onOff) {
  ParamBlockDesc2* desc = GetDesc();
  if (!desc) return;
  int i = desc->IDtoIndex(id);
  if (i < 0) return;
  for (int c : desc->GetParamDefByIndex(i).ctrlIds)
    if (HWND w = hwnd_->Find(c)) w->SetEnabled(onOff != 0);
}

void IParamMap2::SetUserDlgProc(ParamMap2UserDlgProc* proc) {
  // Installing the current procedure again does nothing, so it is neither deleted nor sent
  // WM_INITDIALOG a second time.
  if (proc_ == proc) return;
  if (proc_) proc_->DeleteThis();
  proc_ = proc;
  if (proc_) SendToProc(WM_INITDIALOG, 0, 0);
}

void IParamMap2::SetParamBlock(IParamBlock2* pb) {
  // The old block is detached first, so it no longer refers to this map.
  if (pb_) pb_->SetMap(nullptr);
  pb_ = pb;
  if (pb_) pb_->SetMap(this);
  Invalidate();
}

INT_PTR IParamMap2::SendToProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (!proc_) return FALSE;
  return proc_->DlgProc(Now(), this, hwnd_, msg, wp, lp);
}

bool IParamMap2::StoreFromControl(int ctrlId, UINT code) {
  ParamBlockDesc2* desc = GetDesc();
  if (!desc || !pb_) return false;
  for (int i = 0; i < desc->Count(); ++i) {
    const ParamDef& d = desc->GetParamDefByIndex(i);
    for (size_t k = 0; k < d.ctrlIds.size(); ++k) {
      if (d.ctrlIds[k] != ctrlId) continue;
      HWND c = hwnd_->Find(ctrlId);
      if (!c) return false;
      // A hold is opened only when none is running, so a change made within an outer hold joins
      // that undo step; own makes this call close only the hold it opened.
      bool own = !theHold.Holding();
      if (own) theHold.Begin();
      switch (d.ui) {
        case TYPE_SPINNER:
          // The value is read from the spinner (ctrlIds[1]) whichever control of the pair sent the
          // notice; ints are rounded, so 4.5 stores 5.
          if (d.type == TYPE_INT || d.type == TYPE_INDEX)
            pb_->SetValue(d.id, Now(), int(std::lround(hwnd_->Find(d.ctrlIds[1])->Value())));
          else
            pb_->SetValue(d.id, Now(), hwnd_->Find(d.ctrlIds[1])->Value());
          break;
        case TYPE_SINGLECHEKBOX:
        case TYPE_CHECKBUTTON:
          pb_->SetValue(d.id, Now(), c->Check() ? 1 : 0);
          break;
        case TYPE_RADIO:
          // The position k of the clicked id in the radio group's list is the value stored.
          pb_->SetValue(d.id, Now(), int(k));
          break;
        case TYPE_PICKNODEBUTTON:
          // A pick button stores nothing here, although the hold is still opened and accepted.
          if (code == BN_CLICKED) StartPick(d, c);
          break;
        default:
          break;
      }
      if (own) theHold.Accept(_M("Parameter Change"));
      // The first definition that owns the control id handles it; later definitions are not
      // checked.
      return true;
    }
  }
  return false;
}

void IParamMap2::StartPick(const ParamDef& d, HWND button) {
  Interface* ip = GetCOREInterface();
  auto& pm = PickModes();
  auto it = pm.find(this);
  // A second press on the running pick button ends it.
  if (it != pm.end() && ip->GetCurPickMode() == it->second.get()) {
    bool same = it->second->Id() == d.id;
    ip->ClearPickMode();
    if (same) return;
  }
  pm[this] = std::make_unique<ParamPickMode>(this, d.id, button);
  ip->SetPickMode(pm[this].get());
}

INT_PTR IParamMap2::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND) {
    unsigned code = HIWORD(wp);
    // Only WM_COMMAND clicks and spinner changes store values; every message, stored or not, then
    // reaches the panel procedure.
    if (code == BN_CLICKED) StoreFromControl(int(LOWORD(wp)), code);
  } else if (msg == CC_SPINNER_CHANGE) {
    StoreFromControl(int(LOWORD(wp)), 0);
  }
  return SendToProc(msg, wp, lp);
}

IParamMap2* CreateCPParamMap2(IParamBlock2* pb, IObjParam* ip, HINSTANCE inst, int dlgTemplate,
                              const MCHAR* title, DWORD flags, ParamMap2UserDlgProc* proc) {
  (void)flags;
  const DlgTemplate* t = FindDlgTemplate(inst, dlgTemplate);
  if (!t || !pb) return nullptr;
  HWND panel = CreateDialogFromTemplate(*t, title ? title : _M(""));
  auto* map = new IParamMap2(pb, panel, title ? title : _M(""));
  // The constructor does not register the map on the block, so it is done here.
  pb->SetMap(map);
  if (ip) ip->AddRollup(map);
  // The procedure is installed last, so its WM_INITDIALOG finds the controls already filled from
  // the block.
  if (proc) map->SetUserDlgProc(proc);
  return map;
}

void DestroyCPParamMap2(IParamMap2* map) {
  if (!map) return;
  GetCOREInterface()->RemoveRollup(map);
  if (IParamBlock2* pb = map->GetParamBlock())
    if (pb->GetMap() == map) pb->SetMap(nullptr);
  delete map;
}
