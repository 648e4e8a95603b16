// Value classes and built-in structs.
#include "host/script/classes.h"

#include "host/script/errors.h"

// A class made without a constructor passes the call on to ScriptObject::call, which matches
// callable() reporting false for it.
Value ValueClass::call(Interp& ip, const CallArgs& args) {
  if (!ctor_) return ScriptObject::call(ip, args);
  return ctor_(ip, args);
}

// Compares keys exactly, so the key must already be lower case; Has and the Add methods lower the
// name before searching.
BuiltinStruct::Member* BuiltinStruct::find(const std::string& key) {
  for (auto& m : members_)
    if (m.key == key) return &m;
  return nullptr;
}

bool BuiltinStruct::Has(const std::string& name) const {
  std::string key = ToLowerAscii(name);
  for (auto& m : members_)
    if (m.key == key) return true;
  return false;
}

void BuiltinStruct::AddFn(const std::string& name, PrimitiveFn fn) {
  AddValue(name, Value::object(new Primitive(name_ + "." + name, fn)));
}

// Re-adding a name, in any letter case, replaces the value of the existing member instead of
// adding a second one; a getter already set on that member still wins in get_prop.
void BuiltinStruct::AddValue(const std::string& name, const Value& v) {
  std::string key = ToLowerAscii(name);
  if (Member* m = find(key)) {
    m->v = v;
    return;
  }
  members_.push_back({key, v});
}

// Adds a member with an undefined value when the name is new, else overwrites only its accessors;
// a null setter leaves the property read-only.
void BuiltinStruct::AddProperty(const std::string& name, Value (*get)(Interp&),
                                void (*set)(Interp&, const Value&)) {
  std::string key = ToLowerAscii(name);
  Member* m = find(key);
  if (!m) {
    members_.push_back({key, Value()});
    m = &members_.back();
  }
  m->get = get;
  m->set = set;
}

Value BuiltinStruct::get_prop(Interp& ip, const std::string& name) {
  Member* m = find(name);
  if (!m) return ScriptObject::get_prop(ip, name);
  return m->get ? m->get(ip) : m->v;
}

// A known member without a setter raises an error; only names that are not members at all go on to
// ScriptObject::set_prop.
void BuiltinStruct::set_prop(Interp& ip, const std::string& name, const Value& v) {
  Member* m = find(name);
  if (!m || !m->set) {
    if (m) throw RuntimeError("cannot assign to " + name_ + "." + name);
    ScriptObject::set_prop(ip, name, v);
    return;
  }
  m->set(ip, v);
}
