// Settings and time: system units, the time slider, the active viewport, and the undo
// forms of the language (undo "name" on (...), max undo, max redo).
#include "host/scene/hold.h"
#include "host/scene/interface.h"
#include "host/script/library.h"
#include "host/script/scene_lib.h"
#include "host/script/scene_values.h"

namespace {

using lib::Want;

Interface* Core() { return GetCOREInterface(); }

// Unit names in the order of the host's unit type numbers.
const char* const kUnits[] = {"inches", "feet", "miles", "millimeters", "centimeters", "meters",
                              "kilometers"};
// The slider counts 30 frames per second; frame n is n*kTicksPerFrame ticks.
constexpr int kTicksPerFrame = TIME_TICKSPERSEC / 30;

Value GetSystemType(Interp&) {
  int type;
  float scale;
  Core()->GetMasterUnitInfo(&type, &scale);
  // A unit type outside 0 to 6 reads as "inches".
  return Value::name(type >= 0 && type < 7 ? kUnits[type] : "inches");
}
void SetSystemType(Interp&, const Value& v) {
  // Names match ignoring case; only the unit type changes and the current scale is kept.
  std::string n = ToLowerAscii(v.to_string());
  for (int k = 0; k < 7; ++k)
    if (n == kUnits[k]) {
      int type;
      float scale;
      Core()->GetMasterUnitInfo(&type, &scale);
      Core()->SetMasterUnitInfo(k, scale);
      return;
    }
  throw RuntimeError("unknown unit: ", v);
}
Value GetSystemScale(Interp&) {
  int type;
  float scale;
  Core()->GetMasterUnitInfo(&type, &scale);
  return Value::flt(scale);
}
void SetSystemScale(Interp&, const Value& v) {
  float s = v.to_float();
  // Written as !(s > 0), so NaN is rejected along with zero and negatives.
  if (!(s > 0)) throw RuntimeError("units.SystemScale must be positive, got: ", v);
  int type;
  float scale;
  Core()->GetMasterUnitInfo(&type, &scale);
  Core()->SetMasterUnitInfo(type, s);
}
Value DecodeValue(Interp&, const CallArgs& a) {
  Want("units.decodeValue", 1, a);
  BOOL valid = FALSE;
  // The host parses the text with its units; a failed parse throws instead of returning a number.
  float f = Core()->DecodeUniverseValue(Wide(a[0].to_string()).c_str(), &valid);
  if (!valid) throw RuntimeError("units.decodeValue: not a length: ", a[0]);
  return Value::flt(f);
}

// The time slider in frames (30 per second).
Value GetSliderTime(Interp&) { return Value::integer(Core()->GetTime() / kTicksPerFrame); }
// Frame 10 becomes 10*kTicksPerFrame ticks; reading back divides, so a time between frames gives
// the lower frame for times from 0 up.
void SetSliderTime(Interp&, const Value& v) { Core()->SetTime(v.to_int() * kTicksPerFrame); }

Value ViewportSetTM(Interp&, const CallArgs& a) {
  Want("viewport.setTM", 1, a);
  Core()->GetActiveViewExp().SetAffineTM(a[0].to_matrix3());
  return Value::ok();
}
Value ViewportGetTM(Interp&, const CallArgs& a) {
  Want("viewport.getTM", 0, a);
  Matrix3 tm;
  Core()->GetActiveViewExp().GetAffineTM(tm);
  return Value::matrix3(tm);
}
Value ViewportSetFOV(Interp&, const CallArgs& a) {
  Want("viewport.setFOV", 1, a);
  float deg = a[0].to_float();
  // The angle must lie strictly between 0 and 180 degrees; it is given to the viewport in radians.
  if (!(deg > 0 && deg < 180)) throw RuntimeError("viewport.setFOV: angle out of range: ", a[0]);
  Core()->GetActiveViewExp().SetFOV(DegToRad(deg));
  return Value::ok();
}
Value ViewportGetFOV(Interp&, const CallArgs& a) {
  Want("viewport.getFOV", 0, a);
  // Read back in degrees, matching setFOV.
  return Value::flt(RadToDeg(Core()->GetActiveViewExp().GetFOV()));
}

Value RedrawViews(Interp&, const CallArgs& a) {
  Want("redrawViews", 0, a);
  Core()->RedrawViews(Core()->GetTime());
  return Value::ok();
}

// Starts holding changes for an undo block.
void UndoBegin(Interp&) { theHold.Begin(); }
void UndoEnd(Interp&, const std::string& label, bool accept) {
  // An accepted block gets the script's label, or "Script" when none was given; otherwise the hold
  // is cancelled.
  if (accept)
    theHold.Accept(Wide(label.empty() ? std::string("Script") : label).c_str());
  else
    theHold.Cancel();
}

// Handles max undo and max redo; any other command returns false so it is handled elsewhere.
bool MaxCommand(Interp&, const std::string& cmd) {
  if (cmd == "undo") {
    theHold.Undo();
    return true;
  }
  if (cmd == "redo") {
    theHold.Redo();
    return true;
  }
  return false;
}

}  // namespace

void scenelib::RegisterSettings(Interp& ip) {
  auto* units = new BuiltinStruct("units");
  units->AddProperty("SystemType", GetSystemType, SetSystemType);
  units->AddProperty("SystemScale", GetSystemScale, SetSystemScale);
  units->AddFn("decodeValue", DecodeValue);
  ip.Define("units", Value::object(units));
  ip.DefineDynamic("sliderTime", GetSliderTime, SetSliderTime);
  auto* vp = new BuiltinStruct("viewport");
  vp->AddFn("setTM", ViewportSetTM);
  vp->AddFn("getTM", ViewportGetTM);
  vp->AddFn("setFOV", ViewportSetFOV);
  vp->AddFn("getFOV", ViewportGetFOV);
  ip.Define("viewport", Value::object(vp));
  ip.DefineFn("redrawViews", RedrawViews);
  ip.hooks.undo_begin = UndoBegin;
  ip.hooks.undo_end = UndoEnd;
  ip.hooks.max_command = MaxCommand;
}
