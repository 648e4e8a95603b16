// Class values of the plain value kinds (Integer, Point3, Color ...): what `classOf`
// returns and what `as` converts to. Some also construct (`color 255 0 0`, `matrix3 1`).
#pragma once
#include <string>

#include "host/script/primitives.h"

class ValueClass : public ScriptObject {
 public:
  explicit ValueClass(std::string name, PrimitiveFn ctor = nullptr)
      : name_(std::move(name)), ctor_(ctor) {}
  std::string print_form() const override { return name_; }
  std::string class_name() const override { return "ValueClass"; }
  bool callable() const override { return ctor_ != nullptr; }
  Value call(Interp& ip, const CallArgs& args) override;
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  PrimitiveFn ctor_;
};

// A struct of named members reached as `name.member` (polyop, units, viewport, hostInput,
// and the struct primitives a module registers). Members are functions or values;
// properties may have a getter and setter.
class BuiltinStruct : public ScriptObject {
 public:
  explicit BuiltinStruct(std::string name) : name_(std::move(name)) {}
  std::string print_form() const override { return "#Struct:" + name_; }
  std::string class_name() const override { return "StructDef"; }
  Value get_prop(Interp& ip, const std::string& name) override;
  void set_prop(Interp& ip, const std::string& name, const Value& v) override;

  void AddFn(const std::string& name, PrimitiveFn fn);
  void AddValue(const std::string& name, const Value& v);
  void AddProperty(const std::string& name, Value (*get)(Interp&),
                   void (*set)(Interp&, const Value&) = nullptr);
  bool Has(const std::string& name) const;

 private:
  struct Member {
    std::string key;  // lower case
    Value v;
    Value (*get)(Interp&) = nullptr;
    void (*set)(Interp&, const Value&) = nullptr;
  };
  Member* find(const std::string& key);
  std::string name_;
  std::vector<Member> members_;
};
