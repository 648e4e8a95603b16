// The host's maps: the bitmap texture (an image file, cropped or placed, through a
// coordinate generator) and the checker map (two colours or two sub-maps in a 2 x 2 pattern),
// and the coordinate generator with tiling and offset that both carry as their "coords".
#pragma once
#include "host/scene/iparamb2.h"
#include "host/scene/mtl.h"

class ClassDesc2;

constexpr ULONG BMTEX_CLASS_ID = 0x240;
inline constexpr Class_ID bmTexClassID(BMTEX_CLASS_ID, 0);
// Ids of the host's own.
inline constexpr Class_ID checkerClassID(0x51A00201, 0);
inline constexpr Class_ID stdUVGenClassID(0x51A00210, 0);

// Parameters of the coordinate generator's block ("U_Offset", "V_Offset", "U_Tiling",
// "V_Tiling", "W_Angle" in degrees, "U_Tile", "V_Tile", "mapChannel").
enum UVGenParam {
  uv_u_offset,
  uv_v_offset,
  uv_u_tiling,
  uv_v_tiling,
  uv_w_angle,
  uv_u_tile,
  uv_v_tile,
  uv_map_channel
};

class UVGen : public MtlBase {
 public:
  UVGen();
  SClass_ID SuperClassID() override { return UVGEN_CLASS_ID; }
  Class_ID ClassID() override { return stdUVGenClassID; }
  void GetClassName(MSTR& s) override { s = _M("StandardUVGen"); }

  float GetUScl(TimeValue t);
  float GetVScl(TimeValue t);
  void SetUScl(float f, TimeValue t);
  void SetVScl(float f, TimeValue t);
  float GetUOffs(TimeValue t);
  float GetVOffs(TimeValue t);
  void SetUOffs(float f, TimeValue t);
  void SetVOffs(float f, TimeValue t);
  int GetMapChannel();
  // Map coordinates to the map's own: rotation by the W angle and the offset about the
  // centre (0.5, 0.5), then tiling. *inside is false when a non-tiling direction falls
  // outside 0..1.
  Point2 Transform(TimeValue t, Point2 uv, bool* inside);

  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int i) override { return i == 0 ? pblock : nullptr; }
  void SetReference(int i, RefTargetHandle r) override;
  int NumParamBlocks() override { return 1; }
  IParamBlock2* GetParamBlock(int i) override { return i == 0 ? pblock : nullptr; }
  IParamBlock2* GetParamBlockByID(short id) override { return id == 0 ? pblock : nullptr; }
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                             RefMessage message, BOOL propagate) override;
  RefTargetHandle Clone(RemapDir& remap) override;

  IParamBlock2* pblock = nullptr;

 private:
  // The block's values at one time, so that evaluating a whole image reads the block once.
  struct Cache {
    bool valid = false;
    TimeValue t = 0;
    float uOffs = 0, vOffs = 0, uScl = 1, vScl = 1, cosW = 1, sinW = 0;
    bool uTile = true, vTile = true;
  };
  const Cache& Current(TimeValue t);
  Cache cache_;
};

// Parameters of the bitmap texture's block: crop or placement region "clipu", "clipv",
// "clipw", "cliph" (fractions of the image), "apply" (use the region), "cropPlace" (0 crop,
// 1 place), "filename".
enum BitmapTexParam {
  bmtex_clipu = 0,
  bmtex_clipv = 1,
  bmtex_clipw = 2,
  bmtex_cliph = 3,
  bmtex_apply = 6,
  bmtex_crop_place = 7,
  bmtex_filename = 13,
};

// A map driven by its parameter block (reference 0) through a coordinate generator
// (reference 1). What the two references change is dropped from the map's cache.
class UVMap : public Texmap {
 public:
  UVGen* GetTheUVGen() { return uvGen; }

  int NumRefs() override { return 2; }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle r) override;
  int NumParamBlocks() override { return 1; }
  IParamBlock2* GetParamBlock(int i) override { return i == 0 ? pblock : nullptr; }
  IParamBlock2* GetParamBlockByID(short id) override { return id == 0 ? pblock : nullptr; }
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                             RefMessage message, BOOL propagate) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

  IParamBlock2* pblock = nullptr;
  UVGen* uvGen = nullptr;

 protected:
  // Forgets values read from the block or the generator.
  virtual void Changed() = 0;
  // Gives copy clones of both references, then the base data.
  RefTargetHandle CloneInto(UVMap* copy, RemapDir& remap);
};

class BitmapTex : public UVMap {
 public:
  BitmapTex();
  ~BitmapTex() override;
  Class_ID ClassID() override { return bmTexClassID; }
  void GetClassName(MSTR& s) override { s = _M("Bitmap"); }

  const MCHAR* GetMapName();
  void SetMapName(const MCHAR* name);
  // The image of the file named, loaded on first use and kept until the name changes; null
  // when there is no name or the file cannot be read.
  Bitmap* GetBitmap(TimeValue t);
  // Drops the loaded image, so the next GetBitmap reads the file again.
  void ReloadBitmapAndUpdate();
  UVGen* GetUVGen() { return uvGen; }

  // The image's colour through the coordinate generator and the crop or placement region;
  // transparent black where there is no image.
  AColor EvalColorUV(TimeValue t, float u, float v) override;

  RefTargetHandle Clone(RemapDir& remap) override;

 private:
  // The image and the block's values at one time; a change of the block or the generator
  // empties it.
  struct Cache {
    bool valid = false;
    TimeValue t = 0;
    bool apply = false, place = false;
    float cu = 0, cv = 0, cw = 1, ch = 1;
  };
  void Changed() override { cache_.valid = false; }
  const Cache& Current(TimeValue t);
  Cache cache_;
  Bitmap* bitmap_ = nullptr;
  MSTR loadedName_;  // the file bitmap_ came from, or whose reading failed
};

// Parameters of the checker map's block ("color1", "color2", "map1", "map2",
// "map1Enabled", "map2Enabled").
enum CheckerParam {
  checker_color1,
  checker_color2,
  checker_map1,
  checker_map2,
  checker_map1_on,
  checker_map2_on
};

class Checker : public UVMap {
 public:
  Checker();
  Class_ID ClassID() override { return checkerClassID; }
  void GetClassName(MSTR& s) override { s = _M("Checker"); }

  int NumSubTexmaps() override { return 2; }
  Texmap* GetSubTexmap(int i) override;
  void SetSubTexmap(int i, Texmap* m) override;
  MSTR GetSubTexmapSlotName(int i) override;

  // Squares of colour 1 where floor(2u) + floor(2v) is even (the bottom-left quarter of
  // the map), colour 2 elsewhere; an enabled sub-map replaces its colour.
  AColor EvalColorUV(TimeValue t, float u, float v) override;

  RefTargetHandle Clone(RemapDir& remap) override;

 private:
  struct Cache {
    bool valid = false;
    TimeValue t = 0;
    AColor color[2];
    int mapRef[2] = {-1, -1};  // the block's references of the enabled sub-maps
  };
  void Changed() override { cache_.valid = false; }
  const Cache& Current(TimeValue t);
  Cache cache_;
};

// A new bitmap texture without a file, named "Map #n".
BitmapTex* NewDefaultBitmapTex();

ClassDesc2* GetBitmapTexDesc();
ClassDesc2* GetCheckerDesc();
ClassDesc2* GetUVGenDesc();
