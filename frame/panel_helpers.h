// Small helpers over a roll-up panel's controls. Missing controls are skipped silently.
#pragma once
#include <string>
#include <vector>

#include "host/ui/window.h"

namespace qmk {

// Enables the label and the spinner (which carries its edit box); spinnerId 0 leaves the
// spinner alone.
void EnableSpinnerGroup(HWND panel, int labelId, int editId, int spinnerId, bool enable);
void EnableCustButton(HWND panel, int buttonId, bool enable);
// A pick button's label ends in "  (1)" exactly while it holds an object.
void MarkPickButton(HWND panel, int controlId, bool picked);
void ReportRightClicks(HWND panel, int buttonId);
void UncheckButton(HWND panel, int buttonId);
// Shows a pop-up menu of the texts at the cursor; the chosen item's number (from 1), or 0
// when the menu was dismissed.
int ChoosePopupItem(HWND panel, const std::vector<MSTR>& items);

}  // namespace qmk
