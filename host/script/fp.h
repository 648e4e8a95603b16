// Function publishing: interfaces whose functions and properties scripts reach by name.
// A mixin interface belongs to an instance (found by GetInterface(id); scripts write
// `obj.Update()`); a core interface is static and reached as a global by its internal name
// (`QSuExportInterface.LowVer "f.skp"`, `QSuExportInterface.imageSize = 512`).
//
// A module describes each interface once with an FPInterfaceDesc (functions and properties
// by id, with their types) and hands the descriptions to the host with RegisterFPInterface;
// calls arrive at the interface's _dispatch_fn.
#pragma once
#include <string>
#include <vector>

#include "host/scene/iparamb2.h"
#include "host/scene/maxtypes.h"
#include "host/scene/ref.h"

class ClassDesc;

using FunctionID = int;
using FPStatus = int;
constexpr FPStatus FPS_FAIL = 0;
constexpr FPStatus FPS_OK = 1;
constexpr FPStatus FPS_NO_SUCH_FUNCTION = -1;
constexpr FunctionID FP_NO_FUNCTION = -1;

// Interface flags.
constexpr ULONG FP_MIXIN = 0x1;
constexpr ULONG FP_CORE = 0x2;
constexpr ULONG FP_STATIC_METHODS = 0x4;

// The type of a function's result when it has none.
constexpr int TYPE_VOID = 0x100;

// One argument or result: the field used follows `type` (TYPE_BOOL and TYPE_INT use i,
// TYPE_FLOAT and TYPE_WORLD f, TYPE_STRING s, TYPE_POINT3 p, TYPE_INODE n).
struct FPValue {
  int type = TYPE_VOID;
  int i = 0;
  float f = 0.0f;
  MSTR s;
  Point3 p;
  INode* n = nullptr;
  FPValue() = default;
  static FPValue Bool(bool b) { FPValue v; v.type = TYPE_BOOL; v.i = b ? 1 : 0; return v; }
  static FPValue Int(int x) { FPValue v; v.type = TYPE_INT; v.i = x; return v; }
  static FPValue Float(float x) { FPValue v; v.type = TYPE_FLOAT; v.f = x; return v; }
  static FPValue Str(const MSTR& x) { FPValue v; v.type = TYPE_STRING; v.s = x; return v; }
};

class FPParams {
 public:
  std::vector<FPValue> params;
  int Count() const { return int(params.size()); }
};

struct FPParamDef {
  MSTR internal_name;
  int type;
};

struct FPFunctionDef {
  FunctionID id;
  MSTR internal_name;
  int result_type;
  std::vector<FPParamDef> params;
};

struct FPPropertyDef {
  MSTR internal_name;
  FunctionID getter;
  FunctionID setter;  // FP_NO_FUNCTION: read-only
  int type;
};

class FPInterfaceDesc;

class FPInterface : public BaseInterface {
 public:
  virtual FPInterfaceDesc* GetDesc() = 0;
  // Runs function (or property accessor) fid; the result goes into result.
  virtual FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) {
    (void)fid; (void)t; (void)result; (void)p;
    return FPS_NO_SUCH_FUNCTION;
  }
  FPStatus Invoke(FunctionID fid, TimeValue t, FPValue& result, FPParams* p = nullptr) {
    return _dispatch_fn(fid, t, result, p);
  }
};

// The description of an interface. A core interface is its own description and its own
// implementation (derive from FPStaticInterface and override _dispatch_fn).
class FPInterfaceDesc : public FPInterface {
 public:
  FPInterfaceDesc(Interface_ID id, const MCHAR* internal_name, ClassDesc* cd, ULONG flags,
                  std::vector<FPFunctionDef> functions, std::vector<FPPropertyDef> properties = {});
  Interface_ID GetID() override { return id_; }
  FPInterfaceDesc* GetDesc() override { return this; }
  const MSTR& InternalName() const { return internal_name_; }
  ClassDesc* GetClassDesc() const { return cd_; }
  ULONG Flags() const { return flags_; }
  const std::vector<FPFunctionDef>& Functions() const { return functions_; }
  const std::vector<FPPropertyDef>& Properties() const { return properties_; }
  // By internal name, without letter case; null when there is none.
  const FPFunctionDef* FindFunction(const MSTR& name) const;
  const FPPropertyDef* FindProperty(const MSTR& name) const;

 private:
  Interface_ID id_;
  MSTR internal_name_;
  ClassDesc* cd_;
  ULONG flags_;
  std::vector<FPFunctionDef> functions_;
  std::vector<FPPropertyDef> properties_;
};

using FPStaticInterface = FPInterfaceDesc;

// A mixin implemented by an instance; GetDesc names its static description.
class FPMixinInterface : public FPInterface {
 public:
  Interface_ID GetID() override { return GetDesc() ? GetDesc()->GetID() : Interface_ID(); }
};

// Hands an interface description to the host: core interfaces become script globals and
// GetCOREInterface(id) answers them; mixins are looked up on instances of their class.
// False for null or an id already registered.
bool RegisterFPInterface(FPInterfaceDesc* desc);
void UnregisterFPInterface(FPInterfaceDesc* desc);
const std::vector<FPInterfaceDesc*>& RegisteredFPInterfaces();
