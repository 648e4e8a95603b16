// The host's error texts.
#include "host/script/errors.h"

#include "host/script/value.h"

namespace {
// Long values (a mesh text, a big array) would drown the message; keep their start.
constexpr size_t kMaxValueText = 200;

// Cuts the print form after 200 characters and appends "...", so a 500-character mesh text shows
// as 203 characters.
std::string Short(const Value& v) {
  std::string s = v.print_form();
  if (s.size() > kMaxValueText) s = s.substr(0, kMaxValueText) + "...";
  return s;
}
}  // namespace

// Each builder pairs a kind, printed after "-- " by text(), with a message; apart from SyntaxError
// none sets a position, which the evaluator's nodes stamp later through Locate.
ScriptError ArgCountError(const std::string& fn, int expected, int given) {
  return ScriptError("Argument count error", fn + " wanted " + std::to_string(expected) +
                                                 ", got " + std::to_string(given));
}
ScriptError TypeError(const std::string& fn, const Value& got, const std::string& wanted) {
  return ScriptError("Type error", fn + " needs " + wanted + ", got: " + Short(got));
}
ScriptError ConversionError(const Value& got, const std::string& type) {
  return ScriptError("Unable to convert", Short(got) + " to type: " + type);
}
ScriptError RuntimeError(const std::string& message) {
  return ScriptError("Runtime error", message);
}
// The value is appended directly after the message, so the message carries its own separator.
ScriptError RuntimeError(const std::string& message, const Value& v) {
  return ScriptError("Runtime error", message + Short(v));
}
ScriptError UnknownPropertyError(const std::string& prop, const Value& in) {
  return ScriptError("Unknown property", "\"" + prop + "\" in " + Short(in));
}
ScriptError NoFunctionError(const std::string& op, const Value& v) {
  return ScriptError("Runtime error", "No \"" + op + "\" function for " + Short(v));
}
// Parse errors have no running node to stamp them, so the position is set here; since located()
// needs a line above 0, a line of 0 leaves the error unlocated.
ScriptError SyntaxError(const std::string& message, int line, int column) {
  ScriptError e("Syntax error", message);
  e.locate(line, column);
  return e;
}
ScriptError DeletedObjectError() {
  return ScriptError("Runtime error", "Attempt to access deleted scene object");
}
