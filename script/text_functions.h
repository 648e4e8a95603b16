// qmk.mesh2str, qmk.str2mesh, qmk.spl2str and qmk.str2spl: scene geometry to and from the
// mesh and spline texts, lengths in millimetres whatever the system unit.
#pragma once
#include "host/script/primitives.h"

namespace qmk {

Value Mesh2Str(Interp& ip, const CallArgs& args);
Value Str2Mesh(Interp& ip, const CallArgs& args);
Value Spl2Str(Interp& ip, const CallArgs& args);
Value Str2Spl(Interp& ip, const CallArgs& args);

}  // namespace qmk
