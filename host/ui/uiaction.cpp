/*
 * Drives panel controls headlessly, the way a user would. Controls are found by caption or numeric
 * id, changed, and then announced to their parent panel with the messages a real click or spinner
 * drag sends, so the panel's handler reacts as it would to user input.
 */
#include "host/ui/uiaction.h"

#include <cwctype>

#include "host/scene/interface.h"
#include "host/ui/custctrl.h"

namespace ui {

namespace {
bool IsNumber(const MSTR& s) {
  if (s.empty()) return false;
  for (wchar_t c : s)
    if (!std::iswdigit(c)) return false;
  return true;
}

HWND FindIn(HWND panel, const MSTR& text) {
  if (!panel) return nullptr;
  // A text made only of digits is taken as a control id, so "102" finds id 102 and never a control
  // captioned 102.
  if (IsNumber(text)) return panel->Find(std::stoi(text));
  return panel->FindByCaption(text);
}

void Notify(HWND ctrl, UINT code) {
  SendMessage(ctrl->Parent(), WM_COMMAND, MAKEWPARAM(unsigned(ctrl->Id()), code),
              reinterpret_cast<LPARAM>(ctrl));
}
}  // namespace

HWND FindControl(const MSTR& captionOrId, HWND panel) {
  if (panel) return FindIn(panel, captionOrId);
  Interface* ip = GetCOREInterface();
  // Without a panel, the rollups are searched in order and the first match wins.
  for (int i = 0; i < ip->NumRollups(); ++i)
    if (HWND w = FindIn(ip->GetRollup(i)->GetHWnd(), captionOrId)) return w;
  return nullptr;
}

HWND SpinnerOf(HWND ctrl) {
  if (!ctrl) return nullptr;
  if (ctrl->Kind() == CTRL_SPINNER) return ctrl;
  HWND p = ctrl->Parent();
  if (!p) return nullptr;
  bool after = false;
  for (int i = 0; i < p->NumChildren(); ++i) {
    HWND c = p->Child(i);
    // Only edit fields after ctrl are scanned, so an edit followed by its spinner finds that
    // spinner, while a row with another kind of control in between finds nothing.
    if (c == ctrl) { after = true; continue; }
    if (!after) continue;
    if (c->Kind() == CTRL_SPINNER) return c;
    if (c->Kind() != CTRL_EDIT) break;  // the row ends at the next control of another kind
  }
  return nullptr;
}

bool Press(HWND ctrl) {
  // A control without a parent panel cannot be notified, so it is refused.
  if (!ctrl || !ctrl->Enabled() || !ctrl->Parent()) return false;
  switch (ctrl->Kind()) {
    case CTRL_BUTTON:
      if (ctrl->IsCheckButton()) {
        // Pick buttons are driven by their map; plain check buttons toggle here.
        auto* map = static_cast<IParamMap2*>(ctrl->Parent()->userData);
        bool pick = false;
        if (map && map->GetDesc())
          for (int i = 0; i < map->GetDesc()->Count(); ++i) {
            const ParamDef& d = map->GetDesc()->GetParamDefByIndex(i);
            // A pick button's check state is set when its pick mode enters and exits, so it is not
            // toggled here.
            if (d.ui == TYPE_PICKNODEBUTTON && !d.ctrlIds.empty() && d.ctrlIds[0] == ctrl->Id()) pick = true;
          }
        if (!pick) ctrl->SetCheck(ctrl->Check() ? 0 : 1);
      }
      Notify(ctrl, BN_CLICKED);
      return true;
    case CTRL_CHECKBOX:
      ctrl->SetCheck(ctrl->Check() ? 0 : 1);
      Notify(ctrl, BN_CLICKED);
      return true;
    case CTRL_RADIO: {
      // The radio group: neighbouring radio buttons on the panel.
      HWND p = ctrl->Parent();
      int at = -1;
      for (int i = 0; i < p->NumChildren(); ++i)
        if (p->Child(i) == ctrl) at = i;
      // Clears the run of adjacent radio children on both sides of ctrl, stopping at the first
      // child that is not a radio button, and then checks ctrl.
      for (int i = at; i >= 0 && p->Child(i)->Kind() == CTRL_RADIO; --i) p->Child(i)->SetCheck(0);
      for (int i = at; i < p->NumChildren() && p->Child(i)->Kind() == CTRL_RADIO; ++i) p->Child(i)->SetCheck(0);
      ctrl->SetCheck(1);
      Notify(ctrl, BN_CLICKED);
      return true;
    }
    default:
      return false;
  }
}

bool RightClick(HWND ctrl) {
  // Only enabled buttons that asked for right-click notices respond.
  if (!ctrl || ctrl->Kind() != CTRL_BUTTON || !ctrl->RightClickNotify() || !ctrl->Enabled()) return false;
  Notify(ctrl, BN_RIGHTCLICK);
  return true;
}

bool SetSpinner(HWND ctrl, float value) {
  HWND s = SpinnerOf(ctrl);
  if (!s || !s->Enabled() || !s->Parent()) return false;
  // The wrapper clamps the value to the spinner's limits before the notice is sent.
  ISpinnerControl spin(s);
  spin.SetValue(value);
  WPARAM wp = MAKEWPARAM(unsigned(s->Id()), 0);
  auto lp = reinterpret_cast<LPARAM>(&spin);
  // A change notice is followed by a button-up with TRUE in the high word, as at the end of a
  // drag; the parameter map stores the value on the change notice.
  SendMessage(s->Parent(), CC_SPINNER_CHANGE, wp, lp);
  SendMessage(s->Parent(), CC_SPINNER_BUTTONUP, MAKEWPARAM(unsigned(s->Id()), TRUE), lp);
  return true;
}

}  // namespace ui
