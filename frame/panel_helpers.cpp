/*
 * Thin wrappers over a roll-up panel's custom controls. Each one looks up the control by id, takes
 * its interface, acts, and releases the interface again, so no interface outlives the call.
 */
#include "frame/panel_helpers.h"

#include "host/ui/custctrl.h"
#include "host/ui/dialogs.h"

namespace qmk {

namespace {

const MCHAR kPickedMark[] = _M("  (1)");

}  // namespace

void EnableSpinnerGroup(HWND panel, int labelId, int /*editId*/, int spinnerId, bool enable) {
  if (HWND label = GetDlgItem(panel, labelId)) EnableWindow(label, enable);
  // The label is still toggled when spinnerId is 0; only the spinner is left alone.
  if (spinnerId == 0) return;
  if (ISpinnerControl* spin = GetISpinner(GetDlgItem(panel, spinnerId))) {
    enable ? spin->Enable() : spin->Disable();
    ReleaseISpinner(spin);
  }
}

void EnableCustButton(HWND panel, int buttonId, bool enable) {
  if (ICustButton* b = GetICustButton(GetDlgItem(panel, buttonId))) {
    b->Enable(enable);
    ReleaseICustButton(b);
  }
}

void MarkPickButton(HWND panel, int controlId, bool picked) {
  HWND w = GetDlgItem(panel, controlId);
  if (!w) return;
  MSTR text = w->Text();
  const MSTR mark = kPickedMark;
  // Any existing mark is stripped first, so repeated calls never stack marks: "Pick the Path  (1)"
  // with picked false becomes "Pick the Path", and with picked true it keeps exactly one mark.
  if (text.size() >= mark.size() && text.compare(text.size() - mark.size(), mark.size(), mark) == 0)
    text.resize(text.size() - mark.size());
  if (picked) text += mark;
  SetWindowText(w, text.c_str());
}

void ReportRightClicks(HWND panel, int buttonId) {
  if (ICustButton* b = GetICustButton(GetDlgItem(panel, buttonId))) {
    b->SetRightClickNotify(true);
    ReleaseICustButton(b);
  }
}

void UncheckButton(HWND panel, int buttonId) {
  if (ICustButton* b = GetICustButton(GetDlgItem(panel, buttonId))) {
    b->SetCheck(false);
    ReleaseICustButton(b);
  }
}

int ChoosePopupItem(HWND panel, const std::vector<MSTR>& items) {
  HMENU menu = CreatePopupMenu();
  // Command ids start at 1 because TrackPopupMenu with TPM_RETURNCMD returns 0 for a dismissed
  // menu, so item i is returned as i + 1.
  for (size_t i = 0; i < items.size(); ++i) AppendMenuW(menu, MF_STRING, i + 1, items[i].c_str());
  POINT at;
  GetCursorPos(&at);
  int chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, panel, nullptr);
  DestroyMenu(menu);
  if (chosen) SetFocus(nullptr);
  return chosen;
}

}  // namespace qmk
