// Maps and their coordinate generator. Each map keeps its parameters in its block
// (reference 0) and its coordinate generator as reference 1. The bitmap texture loads its
// image through the bitmap manager when first asked and keeps it until the file name
// changes; maps sample with the nearest pixel, and RenderBitmap samples each pixel's centre.
#include "host/scene/texmaps.h"

#include <algorithm>
#include <cmath>

#include "host/bitmap/bitmap.h"
#include "host/scene/hold.h"
#include "host/scene/materials.h"
#include "host/scene/mtlclassdesc.h"

namespace {

// Makes an animatable float parameter with its default and its allowed range.
ParamDef Float(ParamID id, const MCHAR* name, float def, float lo, float hi) {
  return ParamDef(id, name, TYPE_FLOAT, P_ANIMATABLE).Default(def).Range(lo, hi);
}
// Boolean parameters are not animatable here.
ParamDef Bool(ParamID id, const MCHAR* name, bool def) {
  return ParamDef(id, name, TYPE_BOOL, 0).Default(def);
}

// Each of these returns null for a reference of the wrong super class, so a SetReference built on
// them stores nothing for such a target. The scene loader reads that as a refused reference.
IParamBlock2* AsBlock(RefTargetHandle r) {
  return r && r->SuperClassID() == PARAMETER_BLOCK2_CLASS_ID ? static_cast<IParamBlock2*>(r)
                                                             : nullptr;
}
UVGen* AsUVGen(RefTargetHandle r) {
  return r && r->SuperClassID() == UVGEN_CLASS_ID ? static_cast<UVGen*>(r) : nullptr;
}
Texmap* AsTexmap(RefTargetHandle r) {
  return r && r->SuperClassID() == TEXMAP_CLASS_ID ? static_cast<Texmap*>(r) : nullptr;
}

// Fractional part, also for negatives: Wrap(-0.25) is 0.75 and Wrap(1.25) is 0.25.
float Wrap(float f) { return f - std::floor(f); }

// Maps 0..1 to 0..65535 with rounding and clamps values outside that range; 0.5 gives 32768.
std::uint16_t To16(float f) {
  if (!(f > 0.0f)) return 0;  // also NaN
  if (f >= 1.0f) return 65535;
  return std::uint16_t(f * 65535.0f + 0.5f);
}

// A map's own coordinate generator, made with the map and not an undoable change.
UVGen* MakeUVGen(ReferenceMaker* owner) {
  // Undo is suspended, so creating a map does not record the generator as a separate undoable
  // step. The generator becomes reference 1 of owner.
  auto* g = new UVGen;
  theHold.Suspend();
  owner->ReplaceReference(1, g);
  theHold.Resume();
  return g;
}

}  // namespace

// Samples EvalColorUV at each pixel's centre and writes the image one row per PutPixels call.
// scale3D and filter are not used.
void Texmap::RenderBitmap(TimeValue t, Bitmap* bm, float scale3D, BOOL filter) {
  (void)scale3D;
  (void)filter;
  if (!bm) return;
  const int w = bm->Width(), h = bm->Height();
  std::vector<BMM_Color_64> row(static_cast<size_t>(w));
  for (int y = 0; y < h; ++y) {
    // v runs upward while rows run downward: with h = 4, row 0 samples v = 0.875 and row 3 samples
    // v = 0.125.
    float v = 1.0f - (float(y) + 0.5f) / float(h);
    for (int x = 0; x < w; ++x) {
      AColor c = EvalColorUV(t, (float(x) + 0.5f) / float(w), v);
      row[size_t(x)] = {To16(c.r), To16(c.g), To16(c.b), To16(c.a)};
    }
    bm->PutPixels(0, y, w, row.data());
  }
}

// Coordinate generator.
UVGen::UVGen() { GetUVGenDesc()->MakeAutoParamBlocks(this); }

// Without a block, the getters return tiling 1 and offset 0, and the setters do nothing.
float UVGen::GetUScl(TimeValue t) { return pblock ? pblock->GetFloat(uv_u_tiling, t) : 1.0f; }
float UVGen::GetVScl(TimeValue t) { return pblock ? pblock->GetFloat(uv_v_tiling, t) : 1.0f; }
float UVGen::GetUOffs(TimeValue t) { return pblock ? pblock->GetFloat(uv_u_offset, t) : 0.0f; }
float UVGen::GetVOffs(TimeValue t) { return pblock ? pblock->GetFloat(uv_v_offset, t) : 0.0f; }
void UVGen::SetUScl(float f, TimeValue t) {
  if (pblock) pblock->SetValue(uv_u_tiling, t, f);
}
void UVGen::SetVScl(float f, TimeValue t) {
  if (pblock) pblock->SetValue(uv_v_tiling, t, f);
}
void UVGen::SetUOffs(float f, TimeValue t) {
  if (pblock) pblock->SetValue(uv_u_offset, t, f);
}
void UVGen::SetVOffs(float f, TimeValue t) {
  if (pblock) pblock->SetValue(uv_v_offset, t, f);
}
// Returns channel 1 when there is no block; the block keeps the channel within 1 to 99.
int UVGen::GetMapChannel() { return pblock ? pblock->GetInt(uv_map_channel) : 1; }

// Parameter values are read once per time and reused for every sample at that time. SetReference
// and NotifyRefChanged mark the cache invalid so that changes are picked up.
const UVGen::Cache& UVGen::Current(TimeValue t) {
  if (cache_.valid && cache_.t == t) return cache_;
  Cache c;
  c.valid = true;
  c.t = t;
  if (pblock) {
    float a = DegToRad(pblock->GetFloat(uv_w_angle, t));
    c.cosW = std::cos(a);
    c.sinW = std::sin(a);
    c.uOffs = pblock->GetFloat(uv_u_offset, t);
    c.vOffs = pblock->GetFloat(uv_v_offset, t);
    c.uScl = pblock->GetFloat(uv_u_tiling, t);
    c.vScl = pblock->GetFloat(uv_v_tiling, t);
    c.uTile = pblock->GetInt(uv_u_tile, t) != 0;
    c.vTile = pblock->GetInt(uv_v_tile, t) != 0;
  }
  cache_ = c;
  return cache_;
}

Point2 UVGen::Transform(TimeValue t, Point2 uv, bool* inside) {
  const Cache& c = Current(t);
  // Rotates by the W angle about the centre (0.5, 0.5), subtracts the offset, scales by the tiling
  // and shifts back. With no angle, no offset and U tiling 2, u = 0.75 becomes (0.25 - 0) * 2 +
  // 0.5 = 1.0.
  float x = uv.x - 0.5f, y = uv.y - 0.5f;
  float rx = c.cosW * x + c.sinW * y, ry = -c.sinW * x + c.cosW * y;
  Point2 p((rx - c.uOffs) * c.uScl + 0.5f, (ry - c.vOffs) * c.vScl + 0.5f);
  // An axis with tiling off counts as inside only within 0..1; p itself is never clamped.
  if (inside)
    *inside =
        (c.uTile || (p.x >= 0.0f && p.x <= 1.0f)) && (c.vTile || (p.y >= 0.0f && p.y <= 1.0f));
  return p;
}

void UVGen::SetReference(int i, RefTargetHandle r) {
  // Only reference 0, the block, is stored, and every call drops the cached values.
  if (i == 0) pblock = AsBlock(r);
  cache_.valid = false;
}

RefResult UVGen::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&,
                                  RefMessage message, BOOL) {
  // The block pointer is dropped when the block is deleted; any message drops the cached values.
  if (message == REFMSG_TARGET_DELETED && hTarget == pblock) pblock = nullptr;
  cache_.valid = false;
  return REF_SUCCEED;
}

RefTargetHandle UVGen::Clone(RemapDir& remap) {
  auto* c = new UVGen;
  // The block is cloned through the remap, so a block shared within one clone operation is cloned
  // only once.
  c->ReplaceReference(0, remap.CloneRef(pblock));
  BaseClone(this, c, remap);
  return c;
}

// Bitmap texture.
BitmapTex::BitmapTex() {
  // Sets the name, then builds the block from the descriptor, then creates the generator as
  // reference 1.
  SetName(NextMapName());
  GetBitmapTexDesc()->MakeAutoParamBlocks(this);
  MakeUVGen(this);
}

BitmapTex::~BitmapTex() {
  // The texture owns the bitmap it loaded.
  if (bitmap_) bitmap_->DeleteThis();
}

const MCHAR* BitmapTex::GetMapName() {
  const MCHAR* n = pblock ? pblock->GetStr(bmtex_filename) : nullptr;
  return n ? n : _M("");
}

void BitmapTex::SetMapName(const MCHAR* name) {
  // The name is set at time 0, and a null name is stored as empty.
  if (pblock) pblock->SetValue(bmtex_filename, 0, name ? name : _M(""));
}

Bitmap* BitmapTex::GetBitmap(TimeValue) {
  MSTR name = GetMapName();
  // Loads only when the name differs from the one last loaded. The name is recorded whatever Load
  // returns, so a load is not repeated until the name changes. An empty name leaves no bitmap.
  if (name != loadedName_) {
    ReloadBitmapAndUpdate();
    loadedName_ = name;
    if (!name.empty()) {
      BitmapInfo bi(name);
      bitmap_ = TheManager->Load(&bi);
    }
  }
  return bitmap_;
}

void BitmapTex::ReloadBitmapAndUpdate() {
  // Also clears the remembered name and the cache, so the next Current or GetBitmap call loads the
  // image again.
  if (bitmap_) bitmap_->DeleteThis();
  bitmap_ = nullptr;
  loadedName_.clear();
  cache_.valid = false;
}

const BitmapTex::Cache& BitmapTex::Current(TimeValue t) {
  if (cache_.valid && cache_.t == t) return cache_;
  Cache c;
  c.valid = true;
  c.t = t;
  if (pblock) {
    c.apply = pblock->GetInt(bmtex_apply, t) != 0;
    c.place = pblock->GetInt(bmtex_crop_place, t) != 0;
    c.cu = pblock->GetFloat(bmtex_clipu, t);
    c.cv = pblock->GetFloat(bmtex_clipv, t);
    c.cw = pblock->GetFloat(bmtex_clipw, t);
    c.ch = pblock->GetFloat(bmtex_cliph, t);
  }
  // The bitmap is brought up to date only here, when the cache is rebuilt; EvalColorUV then reads
  // bitmap_ directly.
  GetBitmap(t);
  cache_ = c;
  return cache_;
}

AColor BitmapTex::EvalColorUV(TimeValue t, float u, float v) {
  const Cache& c = Current(t);
  Bitmap* bm = bitmap_;
  // With no image, or at a point outside a non-tiling range, the result is transparent black.
  if (!bm) return AColor(0.0f, 0.0f, 0.0f, 0.0f);
  bool inside = true;
  Point2 p = uvGen ? uvGen->Transform(t, Point2(u, v), &inside) : Point2(u, v);
  if (!inside) return AColor(0.0f, 0.0f, 0.0f, 0.0f);
  // Image fractions: x from the left, y from the top line down.
  float x = Wrap(p.x), y = 1.0f - Wrap(p.y);
  // Crop maps the whole 0..1 range into the clip rectangle. With cu 0.25 and cw 0.5, a fraction of
  // 0 samples image column fraction 0.25 and a fraction of 0.5 samples 0.5.
  if (c.apply && !c.place) {
    x = c.cu + x * c.cw;
    y = c.cv + y * c.ch;
  } else if (c.apply) {
    if (c.cw <= 0.0f || c.ch <= 0.0f || x < c.cu || x > c.cu + c.cw || y < c.cv || y > c.cv + c.ch)
      return AColor(0.0f, 0.0f, 0.0f, 0.0f);
    x = (x - c.cu) / c.cw;
    y = (y - c.cv) / c.ch;
  }
  // Takes the nearest pixel. The clamp catches x = 1.0, which would otherwise index one past the
  // last column.
  int px = std::clamp(int(x * float(bm->Width())), 0, bm->Width() - 1);
  int py = std::clamp(int(y * float(bm->Height())), 0, bm->Height() - 1);
  const BMM_Color_64& s = bm->Pixels()[size_t(py) * size_t(bm->Width()) + size_t(px)];
  return AColor(s.r / 65535.0f, s.g / 65535.0f, s.b / 65535.0f, s.a / 65535.0f);
}

RefTargetHandle UVMap::GetReference(int i) {
  // Reference 0 is the block and reference 1 the coordinate generator; any other index gives null.
  return i == 0 ? static_cast<RefTargetHandle>(pblock) : i == 1 ? uvGen : nullptr;
}

void UVMap::SetReference(int i, RefTargetHandle r) {
  // Each slot accepts only a target of its own super class, and every call goes to Changed.
  if (i == 0) pblock = AsBlock(r);
  if (i == 1) uvGen = AsUVGen(r);
  Changed();
}

RefResult UVMap::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&,
                                  RefMessage message, BOOL) {
  // Deleted targets are forgotten, and every message goes to Changed.
  if (message == REFMSG_TARGET_DELETED) {
    if (hTarget == pblock) pblock = nullptr;
    if (hTarget == uvGen) uvGen = nullptr;
  }
  Changed();
  return REF_SUCCEED;
}

// Clone body shared by the maps: it copies the name, clones the block and the generator through
// the remap, and then BaseClone copies the per-target state the host keeps.
RefTargetHandle UVMap::CloneInto(UVMap* copy, RemapDir& remap) {
  copy->SetName(GetName());
  copy->ReplaceReference(0, remap.CloneRef(pblock));
  copy->ReplaceReference(1, remap.CloneRef(uvGen));
  BaseClone(this, copy, remap);
  return copy;
}

// Save writes the name through SaveMtlName, and Load reads through LoadMtlChunks.
IOResult UVMap::Save(ISave* isave) { return SaveMtlName(isave, this); }
IOResult UVMap::Load(ILoad* iload) { return LoadMtlChunks(iload, this); }

RefTargetHandle BitmapTex::Clone(RemapDir& remap) { return CloneInto(new BitmapTex, remap); }


BitmapTex* NewDefaultBitmapTex() { return new BitmapTex; }

// Checker.
Checker::Checker() {
  SetName(NextMapName());
  GetCheckerDesc()->MakeAutoParamBlocks(this);
  MakeUVGen(this);
}

Texmap* Checker::GetSubTexmap(int i) {
  // There are two slots, 0 and 1, each backed by one texmap parameter of the block.
  if (!pblock || i < 0 || i > 1) return nullptr;
  return AsTexmap(pblock->GetReferenceTarget(i == 0 ? checker_map1 : checker_map2));
}

void Checker::SetSubTexmap(int i, Texmap* m) {
  // The map is set at time 0; other slot numbers are ignored.
  if (pblock && (i == 0 || i == 1))
    pblock->SetValue(i == 0 ? checker_map1 : checker_map2, 0, static_cast<ReferenceTarget*>(m));
}

MSTR Checker::GetSubTexmapSlotName(int i) {
  return i == 0 ? MSTR(_M("Color 1")) : i == 1 ? MSTR(_M("Color 2")) : MSTR();
}

const Checker::Cache& Checker::Current(TimeValue t) {
  if (cache_.valid && cache_.t == t) return cache_;
  Cache c;
  c.valid = true;
  c.t = t;
  if (pblock) {
    // mapRef holds the block's reference index only for an enabled slot, and EvalColorUV treats a
    // negative value as no map.
    for (int k = 0; k < 2; ++k) {
      Point3 col = pblock->GetPoint3(k == 0 ? checker_color1 : checker_color2, t);
      c.color[k] = AColor(col.x, col.y, col.z, 1.0f);
      if (pblock->GetInt(k == 0 ? checker_map1_on : checker_map2_on, t))
        c.mapRef[k] = pblock->IDtoIndex(k == 0 ? checker_map1 : checker_map2);
    }
  }
  cache_ = c;
  return cache_;
}

AColor Checker::EvalColorUV(TimeValue t, float u, float v) {
  const Cache& c = Current(t);
  Point2 p = uvGen ? uvGen->Transform(t, Point2(u, v), nullptr) : Point2(u, v);
  // Chooses a colour by the parity of the two half-cell indices. For example, p = (0.3, 0.7) gives
  // 0 + 1, so k = 1 and colour 2 is used. The sub-map is evaluated at the untransformed u and v.
  int k = (int(std::floor(Wrap(p.x) * 2.0f)) + int(std::floor(Wrap(p.y) * 2.0f))) % 2;
  // The sub-map is looked up each time: a deleted map leaves the block without telling us.
  Texmap* m = c.mapRef[k] >= 0 && pblock ? AsTexmap(pblock->GetReference(c.mapRef[k])) : nullptr;
  return m ? m->EvalColorUV(t, u, v) : c.color[k];
}

RefTargetHandle Checker::Clone(RemapDir& remap) { return CloneInto(new Checker, remap); }


ClassDesc2* GetBitmapTexDesc() {
  // These are function-local statics, built on the first call and then returned on every later
  // call.
  static MtlClassDesc cd(_M("Bitmap"), _M("Bitmaptexture"), TEXMAP_CLASS_ID, bmTexClassID,
                         _M("Maps"), []() -> Animatable* { return new BitmapTex; });
  // Clip values range over 0..1. cropPlace is 0 for crop and nonzero for place, as EvalColorUV
  // reads it.
  static ParamBlockDesc2 pb(
      0, _M("params"), 0, &cd, P_AUTO_CONSTRUCT, 0, 0, 0, 0, nullptr,
      {Float(bmtex_clipu, _M("clipu"), 0.0f, 0.0f, 1.0f),
       Float(bmtex_clipv, _M("clipv"), 0.0f, 0.0f, 1.0f),
       Float(bmtex_clipw, _M("clipw"), 1.0f, 0.0f, 1.0f),
       Float(bmtex_cliph, _M("cliph"), 1.0f, 0.0f, 1.0f), Bool(bmtex_apply, _M("apply"), false),
       ParamDef(bmtex_crop_place, _M("cropPlace"), TYPE_INT, 0).Default(0).Range(0, 1),
       ParamDef(bmtex_filename, _M("filename"), TYPE_FILENAME, 0).Default(_M(""))});
  return &cd;
}

ClassDesc2* GetCheckerDesc() {
  static MtlClassDesc cd(_M("Checker"), _M("Checker"), TEXMAP_CLASS_ID, checkerClassID, _M("Maps"),
                         []() -> Animatable* { return new Checker; });
  static ParamBlockDesc2 pb(0, _M("params"), 0, &cd, P_AUTO_CONSTRUCT, 0, 0, 0, 0, nullptr,
                            {ParamDef(checker_color1, _M("color1"), TYPE_RGBA, P_ANIMATABLE)
                                 .Default(Point3(0.0f, 0.0f, 0.0f)),
                             ParamDef(checker_color2, _M("color2"), TYPE_RGBA, P_ANIMATABLE)
                                 .Default(Point3(1.0f, 1.0f, 1.0f)),
                             ParamDef(checker_map1, _M("map1"), TYPE_TEXMAP, P_SUBANIM),
                             ParamDef(checker_map2, _M("map2"), TYPE_TEXMAP, P_SUBANIM),
                             Bool(checker_map1_on, _M("map1Enabled"), true),
                             Bool(checker_map2_on, _M("map2Enabled"), true)});
  return &cd;
}

ClassDesc2* GetUVGenDesc() {
  static MtlClassDesc cd(_M("StandardUVGen"), _M("StandardUVGen"), UVGEN_CLASS_ID, stdUVGenClassID,
                         _M("Maps"), []() -> Animatable* { return new UVGen; });
  // Offsets, tilings and the angle are bounded only at ±1e6. The angle is in degrees and is
  // converted to radians in Current.
  static ParamBlockDesc2 pb(
      0, _M("coords"), 0, &cd, P_AUTO_CONSTRUCT, 0, 0, 0, 0, nullptr,
      {Float(uv_u_offset, _M("U_Offset"), 0.0f, -1e6f, 1e6f),
       Float(uv_v_offset, _M("V_Offset"), 0.0f, -1e6f, 1e6f),
       Float(uv_u_tiling, _M("U_Tiling"), 1.0f, -1e6f, 1e6f),
       Float(uv_v_tiling, _M("V_Tiling"), 1.0f, -1e6f, 1e6f),
       Float(uv_w_angle, _M("W_Angle"), 0.0f, -1e6f, 1e6f), Bool(uv_u_tile, _M("U_Tile"), true),
       Bool(uv_v_tile, _M("V_Tile"), true),
       ParamDef(uv_map_channel, _M("mapChannel"), TYPE_INT, 0).Default(1).Range(1, 99)});
  return &cd;
}
