// The descriptor of the host's material and map classes: fixed names and ids, and a maker.
#pragma once
#include "host/scene/classdesc.h"

// Each instance answers the host's class queries with the fixed values given at construction, so
// one class serves every material and map type; it reports every class as public.
class MtlClassDesc : public ClassDesc2 {
 public:
  using Maker = Animatable* (*)();
  MtlClassDesc(const MCHAR* name, const MCHAR* internal, SClass_ID sc, Class_ID cid,
               const MCHAR* category, Maker make)
      : name_(name), internal_(internal), sc_(sc), cid_(cid), category_(category), make_(make) {}
  int IsPublic() override { return 1; }
  // The BOOL argument is ignored, and the maker is called without a check, so every descriptor
  // needs one.
  void* Create(BOOL) override { return make_(); }
  const MCHAR* ClassName() override { return name_; }
  SClass_ID SuperClassID() override { return sc_; }
  Class_ID ClassID() override { return cid_; }
  const MCHAR* Category() override { return category_; }
  const MCHAR* InternalName() override { return internal_; }

 private:
  // The names are kept as pointers, not copied, so the strings passed in must outlive the
  // descriptor.
  const MCHAR* name_;
  const MCHAR* internal_;
  SClass_ID sc_;
  Class_ID cid_;
  const MCHAR* category_;
  Maker make_;
};
