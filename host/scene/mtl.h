// Materials and maps: the base the material classes build on.
#pragma once
#include "host/core/color.h"
#include "host/scene/ref.h"

class Texmap;

class MtlBase : public ReferenceTarget {
 public:
  const MSTR& GetName() const { return name_; }
  void SetName(const MSTR& n) { name_ = n; }

 private:
  MSTR name_;
};

class Mtl : public MtlBase {
 public:
  SClass_ID SuperClassID() override { return MATERIAL_CLASS_ID; }
  virtual int NumSubMtls() { return 0; }
  virtual Mtl* GetSubMtl(int) { return nullptr; }
  virtual void SetSubMtl(int, Mtl*) {}
  virtual Color GetDiffuse(int mtlNum = 0, BOOL backFace = FALSE) {
    (void)mtlNum; (void)backFace;
    return Color(0.5f, 0.5f, 0.5f);
  }
  virtual float GetXParency(int mtlNum = 0, BOOL backFace = FALSE) {
    (void)mtlNum; (void)backFace;
    return 0.0f;
  }
  virtual int NumSubTexmaps() { return 0; }
  virtual Texmap* GetSubTexmap(int) { return nullptr; }
  virtual BOOL IsMultiMtl() { return FALSE; }
};

class Texmap : public MtlBase {
 public:
  SClass_ID SuperClassID() override { return TEXMAP_CLASS_ID; }
  virtual int NumSubTexmaps() { return 0; }
  virtual Texmap* GetSubTexmap(int) { return nullptr; }
};
