// The script struct `qmk`: its ten functions, handed to the host's script when the module
// initialises.
#pragma once

namespace qmk {

// Registers qmk.bezier ... qmk.str2spl; returns how many were registered.
int RegisterScriptFunctions();

}  // namespace qmk
