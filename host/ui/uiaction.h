// What a person does with the open roll-up panels, for tests and the script host: find a
// control by caption or id, press it, right-click it, type a spinner value.
#pragma once
#include "host/ui/parammap.h"

namespace ui {

// The control with that caption (ignoring case and a "  (1)" pick mark), or with that id
// when the text is a number, in the open rollouts (or one given panel); null if none.
HWND FindControl(const MSTR& captionOrId, HWND panel = nullptr);
// A spinner row is found by its label: the spinner that follows the label on the panel.
HWND SpinnerOf(HWND ctrl);
// Presses a button, check box, radio button or pick button; false when the control is
// missing, disabled or not pressable.
bool Press(HWND ctrl);
// Right-clicks a custom button; only buttons asking for right-click notices react.
bool RightClick(HWND ctrl);
// Types a value into a spinner (or the spinner of a label or edit box) and releases it.
bool SetSpinner(HWND ctrl, float value);

}  // namespace ui
