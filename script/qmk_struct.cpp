// Functions that later work fills in are registered already, so scripts see the whole struct
// and get a clear error instead of an unknown property.
#include "script/qmk_struct.h"

#include "host/script/errors.h"
#include "host/script/primitives.h"
#include "script/text_functions.h"

namespace qmk {

namespace {

template <const char* Name>
Value NotAvailable(Interp&, const CallArgs&) {
  throw RuntimeError(std::string("qmk.") + Name + " is not available in this build");
}

constexpr char kBezier[] = "bezier";
constexpr char kGetBound[] = "getBound";
constexpr char kGetDoorsBd[] = "getDoorsBd";
constexpr char kMergeImgs[] = "mergeImgs";
constexpr char kPolyline[] = "polyline";
constexpr char kRemoveEdges[] = "removeEdges";

const StructPrimitiveDef kFunctions[] = {
    {kBezier, NotAvailable<kBezier>, 0},
    {kGetBound, NotAvailable<kGetBound>, 0},
    {kGetDoorsBd, NotAvailable<kGetDoorsBd>, 0},
    {kMergeImgs, NotAvailable<kMergeImgs>, 0},
    {"mesh2str", Mesh2Str, 0},
    {kPolyline, NotAvailable<kPolyline>, 0},
    {kRemoveEdges, NotAvailable<kRemoveEdges>, 0},
    {"spl2str", Spl2Str, 0},
    {"str2mesh", Str2Mesh, 0},
    {"str2spl", Str2Spl, 0},
};

}  // namespace

int RegisterScriptFunctions() {
  return RegisterStructPrimitives("qmk", kFunctions, int(std::size(kFunctions)));
}

}  // namespace qmk
