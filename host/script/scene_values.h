// Script values of the scene: nodes, plug-in instances (objects, modifiers, materials),
// classes, and function-published interfaces with their methods.
//
// A node or instance value holds a host reference to its target, so an instance a script
// made and has not placed anywhere yet stays alive while the script holds it, and a target
// the host deletes is seen as gone instead of dangling.
#pragma once
#include <memory>
#include <string>

#include "host/scene/classdesc.h"
#include "host/scene/inode.h"
#include "host/script/fp.h"
#include "host/script/interp.h"

// One reference from the script to a scene target.
class ScriptRef : public ReferenceMaker {
 public:
  explicit ScriptRef(ReferenceTarget* t);
  ~ScriptRef() override;
  ReferenceTarget* Get() const { return target_; }
  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int) override { return target_; }
  void SetReference(int, RefTargetHandle r) override { target_ = r; }
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                             RefMessage message, BOOL propagate) override;

 private:
  ReferenceTarget* target_ = nullptr;
};

class NodeValue : public ScriptObject {
 public:
  explicit NodeValue(INode* n) : ref_(std::make_unique<ScriptRef>(n)) {}
  std::string print_form() const override;
  std::string class_name() const override;
  bool is_node_value() const override { return true; }
  // The live node; raises the deleted-object error for a deleted one.
  INode* node() const override;
  // The node, or null when it was deleted.
  INode* raw() const;
  Value get_prop(Interp& ip, const std::string& name) override;
  void set_prop(Interp& ip, const std::string& name, const Value& v) override;
  bool equals(const ScriptObject& other) const override;

 private:
  std::unique_ptr<ScriptRef> ref_;
};

class InstanceValue : public ScriptObject {
 public:
  explicit InstanceValue(ReferenceTarget* t) : ref_(std::make_unique<ScriptRef>(t)) {}
  std::string print_form() const override;
  std::string class_name() const override;
  Value get_prop(Interp& ip, const std::string& name) override;
  void set_prop(Interp& ip, const std::string& name, const Value& v) override;
  Value get_index(Interp& ip, const Value& index) override;
  void set_index(Interp& ip, const Value& index, const Value& v) override;
  bool equals(const ScriptObject& other) const override;
  // The instance; raises an error when the host deleted it.
  ReferenceTarget* target() const;

 private:
  std::unique_ptr<ScriptRef> ref_;
};

// A class of the host's class directory; calling it makes an instance (a node for objects).
class SceneClassValue : public ScriptObject {
 public:
  explicit SceneClassValue(ClassDesc* cd) : cd_(cd) {}
  std::string print_form() const override;
  std::string class_name() const override;
  bool callable() const override { return true; }
  Value call(Interp& ip, const CallArgs& args) override;
  bool equals(const ScriptObject& other) const override;
  ClassDesc* desc() const { return cd_; }

 private:
  ClassDesc* cd_;
};

// A function-published interface: a core interface reached by name, or a mixin of an
// instance (owner keeps the instance alive).
class InterfaceValue : public ScriptObject {
 public:
  InterfaceValue(FPInterfaceDesc* desc, Value owner) : desc_(desc), owner_(std::move(owner)) {}
  std::string print_form() const override;
  std::string class_name() const override { return "Interface"; }
  Value get_prop(Interp& ip, const std::string& name) override;
  void set_prop(Interp& ip, const std::string& name, const Value& v) override;
  bool equals(const ScriptObject& other) const override;
  // The implementation: the description itself for core interfaces, else the owner's mixin.
  FPInterface* Resolve() const;
  FPInterfaceDesc* desc() const { return desc_; }
  const Value& owner() const { return owner_; }

 private:
  FPInterfaceDesc* desc_;
  Value owner_;
};

// Script properties a family of classes (one super class) serves itself, beyond the
// parameters of its blocks: materials' numsubs and sub-material slots, maps' coords. Each
// function answers false for a name or index that is not its own.
struct InstanceProps {
  bool (*get)(Interp&, ReferenceTarget*, const std::string& name, Value* out) = nullptr;
  bool (*set)(Interp&, ReferenceTarget*, const std::string& name, const Value& v) = nullptr;
  bool (*get_index)(Interp&, ReferenceTarget*, const Value& index, Value* out) = nullptr;
  bool (*set_index)(Interp&, ReferenceTarget*, const Value& index, const Value& v) = nullptr;
  // Runs when a script made an instance, before its keyword arguments apply.
  void (*created)(Interp&, ReferenceTarget*, const CallArgs& args) = nullptr;
};
void RegisterInstanceProps(Interp& ip, SClass_ID sclass, const InstanceProps& props);
const InstanceProps* FindInstanceProps(Interp& ip, SClass_ID sclass);
// Sets a property of an instance that is not a node: the family's own properties, a
// material's or map's name, then block parameters. False when it has none of that name.
bool SetInstanceProperty(Interp& ip, ReferenceTarget* t, const std::string& name, const Value& v);

// The script name of a host class: its name with spaces as underscores ("Editable_Mesh").
std::string ScriptClassName(ClassDesc* cd);
std::string ScriptClassName(Animatable* a);
// Values for scene pointers; undefined for null.
Value NodeToValue(INode* n);
Value InstanceToValue(ReferenceTarget* t);
// The animatable behind an instance value (or a node's base object); raises a type error
// naming fn otherwise.
ReferenceTarget* ValueToInstance(const Value& v, const char* fn);
// The class named (without letter case, underscores matching spaces), or null.
ClassDesc* FindSceneClass(const std::string& name);
// Parameters by internal name over all of an animatable's blocks. *found tells whether the
// name is a parameter.
Value GetParameter(Interp& ip, Animatable* a, const std::string& name, bool* found);
bool SetParameter(Interp& ip, Animatable* a, const std::string& name, const Value& v);
// Bitmaps (lib_bitmaps.cpp): a bitmap value of the image file, or undefined when it cannot be
// read; the file a bitmap value names (false for any other value).
Value BitmapFileValue(const MSTR& file);
bool BitmapValueFile(const Value& v, MSTR* file);
// Host text and script text.
std::string Narrow(const MSTR& s);
MSTR Wide(const std::string& s);
