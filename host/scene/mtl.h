// Materials and maps: the base the material classes build on (materials.h, texmaps.h).
#pragma once
#include "host/core/color.h"
#include "host/scene/ref.h"

class Bitmap;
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
  virtual MSTR GetSubMtlSlotName(int) { return MSTR(); }
  virtual Color GetDiffuse(int mtlNum = 0, BOOL backFace = FALSE) {
    (void)mtlNum; (void)backFace;
    return Color(0.5f, 0.5f, 0.5f);
  }
  // Transparency, 0 (opaque) to 1.
  virtual float GetXParency(int mtlNum = 0, BOOL backFace = FALSE) {
    (void)mtlNum; (void)backFace;
    return 0.0f;
  }
  virtual int NumSubTexmaps() { return 0; }
  virtual Texmap* GetSubTexmap(int) { return nullptr; }
  virtual void SetSubTexmap(int, Texmap*) {}
  virtual MSTR GetSubTexmapSlotName(int) { return MSTR(); }
  virtual BOOL IsMultiMtl() { return FALSE; }
};

class Texmap : public MtlBase {
 public:
  SClass_ID SuperClassID() override { return TEXMAP_CLASS_ID; }
  virtual int NumSubTexmaps() { return 0; }
  virtual Texmap* GetSubTexmap(int) { return nullptr; }
  virtual void SetSubTexmap(int, Texmap*) {}
  virtual MSTR GetSubTexmapSlotName(int) { return MSTR(); }

  // The map's colour at texture coordinates (u, v) at time t; 0..1 spans the map once before
  // its coordinate generator's tiling and offset.
  virtual AColor EvalColorUV(TimeValue t, float u, float v) {
    (void)t; (void)u; (void)v;
    return AColor(0.0f, 0.0f, 0.0f, 1.0f);
  }
  // Fills bm with the map over UV [0,1]^2, each pixel evaluated at its centre; the top row
  // of the bitmap is v = 1. scale3D and filter are accepted for callers written against
  // the host; the stand-in's maps are two-dimensional and sampled once per pixel.
  virtual void RenderBitmap(TimeValue t, Bitmap* bm, float scale3D = 1.0f, BOOL filter = TRUE);
};
