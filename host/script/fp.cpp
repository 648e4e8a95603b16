// Interface descriptions and the host's list of them.
#include "host/script/fp.h"

#include <algorithm>

#include "host/scene/classdesc.h"
#include "host/scene/interface.h"

// A null internal name becomes an empty string, so InternalName never holds a null.
FPInterfaceDesc::FPInterfaceDesc(Interface_ID id, const MCHAR* internal_name, ClassDesc* cd,
                                 ULONG flags, std::vector<FPFunctionDef> functions,
                                 std::vector<FPPropertyDef> properties)
    : id_(id),
      internal_name_(internal_name ? internal_name : _M("")),
      cd_(cd),
      flags_(flags),
      functions_(std::move(functions)),
      properties_(std::move(properties)) {}

// A linear search that ignores letter case, so when two names differ only in case, the first one
// listed wins.
const FPFunctionDef* FPInterfaceDesc::FindFunction(const MSTR& name) const {
  for (auto& f : functions_)
    if (EqualsNoCase(f.internal_name, name)) return &f;
  return nullptr;
}

const FPPropertyDef* FPInterfaceDesc::FindProperty(const MSTR& name) const {
  for (auto& p : properties_)
    if (EqualsNoCase(p.internal_name, name)) return &p;
  return nullptr;
}

namespace {
// A function-local static, so the list exists on first use whatever order registration code runs
// in; it holds the pointers without owning them.
std::vector<FPInterfaceDesc*>& Registry() {
  static std::vector<FPInterfaceDesc*> r;
  return r;
}
}  // namespace

// Refuses null, the same description twice, or another description with an equal id. Only an
// accepted core interface is also passed to RegisterCOREInterface.
bool RegisterFPInterface(FPInterfaceDesc* desc) {
  if (!desc) return false;
  for (FPInterfaceDesc* d : Registry())
    if (d == desc || d->GetID() == desc->GetID()) return false;
  Registry().push_back(desc);
  if (desc->Flags() & FP_CORE) RegisterCOREInterface(desc);
  return true;
}

// A description that is not in the list is ignored, so a core interface is unregistered from the
// core list only if it was registered here.
void UnregisterFPInterface(FPInterfaceDesc* desc) {
  auto& r = Registry();
  auto it = std::find(r.begin(), r.end(), desc);
  if (it == r.end()) return;
  r.erase(it);
  if (desc->Flags() & FP_CORE) UnregisterCOREInterface(desc);
}

const std::vector<FPInterfaceDesc*>& RegisteredFPInterfaces() { return Registry(); }
