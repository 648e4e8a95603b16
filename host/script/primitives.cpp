// Call arguments, argument checks, and the registry of struct primitives.
#include "host/script/primitives.h"

#include <unordered_map>

#include "host/script/classes.h"
#include "host/script/errors.h"

// Scans the keywords in order and compares names without case, so if a name appears twice the
// first one wins. Returns null when the name is absent; otherwise the pointer points into the
// caller's storage.
const Value* CallArgs::key(std::string_view name) const {
  for (int k = 0; k < nkeys_; ++k)
    if (EqualsNoCase(keys_[k].name, name)) return &keys_[k].value;
  return nullptr;
}

Value CallArgs::key_or(std::string_view name, const Value& def) const {
  const Value* v = key(name);
  return v ? *v : def;
}

// Counts positional arguments only, so keyword arguments never affect this check.
void check_arg_count(const std::string& fn, int expected, const CallArgs& args) {
  if (args.size() != expected) throw ArgCountError(fn, expected, args.size());
}

void check_arg_count_total(const std::string& fn, int expected, const CallArgs& args) {
  if (args.count() != expected) throw ArgCountError(fn, expected, args.count());
}

// Too few arguments reports lo as the expected count and too many reports hi. For example, range
// 1..2 called with 3 reports 2.
void check_arg_range(const std::string& fn, int lo, int hi, const CallArgs& args) {
  if (args.size() < lo) throw ArgCountError(fn, lo, args.size());
  if (args.size() > hi) throw ArgCountError(fn, hi, args.size());
}

namespace {
// The map is built on first use and lives for the whole process. Its keys are lower-cased, so
// later lookups ignore ASCII case.
std::unordered_map<std::string, Ref<BuiltinStruct>>& Structs() {
  static std::unordered_map<std::string, Ref<BuiltinStruct>> s;
  return s;
}
}  // namespace

bool RegisterStructPrimitive(const char* structName, const char* fnName, PrimitiveFn fn,
                             int /*flags*/) {
  // Bad input is rejected before the map is touched, so a failed registration never creates an
  // empty struct.
  if (!structName || !*structName || !fnName || !*fnName || !fn) return false;
  auto& slot = Structs()[ToLowerAscii(structName)];
  // The first function registered under a name creates the struct, which keeps the name as given.
  if (!slot) slot = new BuiltinStruct(structName);
  slot->AddFn(fnName, fn);
  return true;
}

int RegisterStructPrimitives(const char* structName, const StructPrimitiveDef* table, int n) {
  int done = 0;
  // A null table registers nothing. The result counts only accepted entries: three entries with
  // one null function gives 2.
  for (int k = 0; table && k < n; ++k)
    if (RegisterStructPrimitive(structName, table[k].name, table[k].fn, table[k].flags)) ++done;
  return done;
}

ScriptObject* FindStructPrimitives(std::string_view structName) {
  auto it = Structs().find(ToLowerAscii(structName));
  return it == Structs().end() ? nullptr : it->second.get();
}
