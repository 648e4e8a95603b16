// Built-in functions and the struct primitives a plug-in module adds (`qmk.mesh2str`).
// A primitive receives its positional arguments and its keyword arguments apart, reads the
// keywords by name with a default, and returns a value or throws a script error.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "host/script/value.h"

struct KeyArg {
  std::string name;  // lower case
  Value value;
};

// A view over the arguments of one call; the caller owns the storage.
class CallArgs {
 public:
  CallArgs(const Value* pos, int npos, const KeyArg* keys, int nkeys)
      : pos_(pos), npos_(npos), keys_(keys), nkeys_(nkeys) {}
  // Positional arguments.
  int size() const { return npos_; }
  const Value& operator[](int i) const { return pos_[i]; }
  // Keyword arguments.
  int num_keys() const { return nkeys_; }
  const KeyArg& key_at(int i) const { return keys_[i]; }
  // Every argument, each keyword counting one.
  int count() const { return npos_ + nkeys_; }
  const Value* key(std::string_view name) const;
  Value key_or(std::string_view name, const Value& def) const;

 private:
  const Value* pos_;
  int npos_;
  const KeyArg* keys_;
  int nkeys_;
};

using PrimitiveFn = Value (*)(Interp& ip, const CallArgs& args);

// Argument checks raising the host's argument-count error with the function's name.
void check_arg_count(const std::string& fn, int expected, const CallArgs& args);
// Counts keywords too ("each keyword argument counts one").
void check_arg_count_total(const std::string& fn, int expected, const CallArgs& args);
void check_arg_range(const std::string& fn, int lo, int hi, const CallArgs& args);

// A built-in function value.
class Primitive : public ScriptObject {
 public:
  Primitive(std::string name, PrimitiveFn fn) : name_(std::move(name)), fn_(fn) {}
  std::string print_form() const override { return name_ + "()"; }
  std::string class_name() const override { return "Primitive"; }
  bool callable() const override { return true; }
  Value call(Interp& ip, const CallArgs& args) override { return fn_(ip, args); }
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  PrimitiveFn fn_;
};

// Struct primitives: the module hands its table over at load time; scripts reach them as
// `struct.fn`. Registering the same name twice replaces the function. Returns false for an
// empty name or a null function.
struct StructPrimitiveDef {
  const char* name;
  PrimitiveFn fn;
  int flags;
};
bool RegisterStructPrimitive(const char* structName, const char* fnName, PrimitiveFn fn,
                             int flags = 0);
int RegisterStructPrimitives(const char* structName, const StructPrimitiveDef* table, int n);
// A struct value holding the primitives registered under that name, or null.
ScriptObject* FindStructPrimitives(std::string_view structName);
