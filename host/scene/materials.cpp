// Standard, multi/sub-object and double-sided materials. The standard and double-sided
// materials keep everything in their block (reference 0), so the block's own undo, cloning
// and saving serve them; the multi material holds its sub-materials as its references 0..n-1
// and records its slot count for undo itself.
#include "host/scene/materials.h"

#include <algorithm>

#include "host/scene/hold.h"
#include "host/scene/iosave.h"
#include "host/scene/mtlclassdesc.h"
#include "host/scene/texmaps.h"

namespace {

// Chunk id of the name chunk written by SaveMtlName and read by LoadMtlChunks.
constexpr unsigned short kNameChunk = 0x5000;
// Chunk id of the multi material's slot list; LoadMtlChunks passes it to the callback in
// MultiMtl::Load.
constexpr unsigned short kMultiChunk = 0x5010;

// Counters behind the default names; each call to NextMaterialName or NextMapName raises its
// counter, and nothing shown resets it.
int materialCount = 0;
int mapCount = 0;

// Colour parameters are stored as Point3 values (TYPE_RGBA), with x, y and z holding red, green
// and blue; these two convert between the forms.
Color ToColor(const Point3& p) { return Color(p.x, p.y, p.z); }
Point3 ToPoint(const Color& c) { return Point3(c.r, c.g, c.b); }

// Host defaults: grey ambient and diffuse, a near-white highlight.
const Point3 kStdAmbient(0.588f, 0.588f, 0.588f);
const Point3 kStdDiffuse(0.588f, 0.588f, 0.588f);
const Point3 kStdSpecular(0.9f, 0.9f, 0.9f);

// Indexed by map slot, so entry i names the parameter std_map_first + i. Its order must match
// kStdSlotNames, which gives the shown slot names.
const MCHAR* const kStdMapNames[STD_NUM_MAPS] = {
    _M("ambientMap"),    _M("diffuseMap"),    _M("specularMap"),   _M("specularLevelMap"),
    _M("glossinessMap"), _M("selfIllumMap"),  _M("opacityMap"),    _M("filterMap"),
    _M("bumpMap"),       _M("reflectionMap"), _M("refractionMap"), _M("displacementMap")};
const MCHAR* const kStdSlotNames[STD_NUM_MAPS] = {
    _M("Ambient Color"), _M("Diffuse Color"),     _M("Specular Color"), _M("Specular Level"),
    _M("Glossiness"),    _M("Self-Illumination"), _M("Opacity"),        _M("Filter Color"),
    _M("Bump"),          _M("Reflection"),        _M("Refraction"),     _M("Displacement")};

// An animatable colour parameter with a Point3 default.
ParamDef Rgb(ParamID id, const MCHAR* name, const Point3& def) {
  return ParamDef(id, name, TYPE_RGBA, P_ANIMATABLE).Default(def);
}
// An animatable percentage clamped to 0..hi when set; only specularLevel passes a larger bound
// (999).
ParamDef Pct(ParamID id, const MCHAR* name, float def, float hi = 100.0f) {
  return ParamDef(id, name, TYPE_FLOAT, P_ANIMATABLE).Default(def).Range(0.0f, hi);
}
// The parameter id is std_map_first + slot. GetSubTexmap and SetSubTexmap depend on the same
// offset, so slot 3 lives at std_map_first + 3.
ParamDef MapParam(int slot) {
  return ParamDef(ParamID(std_map_first + slot), kStdMapNames[slot], TYPE_TEXMAP, P_SUBANIM);
}

// Checks the super class before the downcast, so any other target, or null, gives null.
IParamBlock2* AsBlock(RefTargetHandle r) {
  return r && r->SuperClassID() == PARAMETER_BLOCK2_CLASS_ID ? static_cast<IParamBlock2*>(r)
                                                             : nullptr;
}

// Same check as AsBlock, for materials.
Mtl* AsMtl(RefTargetHandle r) {
  return r && r->SuperClassID() == MATERIAL_CLASS_ID ? static_cast<Mtl*>(r) : nullptr;
}

}  // namespace

// Undo record of a multi material's slot count, with the names and ids of both states; the
// references of dropped slots have records of their own.
class MultiCountRestore : public RestoreObj {
 public:
  // Holds a reference on the material so it stays alive while the record exists; the destructor
  // releases it.
  MultiCountRestore(MultiMtl* m, std::vector<MultiMtl::Slot> before,
                    std::vector<MultiMtl::Slot> after)
      : m_(m), before_(std::move(before)), after_(std::move(after)) {
    m_->HoldRef();
  }
  ~MultiCountRestore() override { m_->ReleaseHold(); }
  void Restore(int) override { Apply(before_); }
  void Redo() override { Apply(after_); }
  MSTR Description() override { return _M("Sub-material count"); }

 private:
  // Resize first sets the count, giving new slots default names and ids, and the saved names and
  // ids then replace them. Sub-material pointers are left alone; their own reference records
  // restore them.
  void Apply(const std::vector<MultiMtl::Slot>& s) {
    m_->Resize(int(s.size()));
    for (size_t i = 0; i < s.size(); ++i) {
      m_->subs_[i].name = s[i].name;
      m_->subs_[i].id = s[i].id;
    }
    // Structure change rather than a plain change, because the number of sub-animatables differs.
    m_->NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
  }
  MultiMtl* m_;
  std::vector<MultiMtl::Slot> before_, after_;
};

// The counter is raised before use, so the first call gives "Material #1".
MSTR NextMaterialName() { return _M("Material #") + std::to_wstring(++materialCount); }
MSTR NextMapName() { return _M("Map #") + std::to_wstring(++mapCount); }

// Returns the result of the string write only.
IOResult SaveMtlName(ISave* isave, MtlBase* m) {
  isave->BeginChunk(kNameChunk);
  IOResult r = isave->WriteWString(m->GetName());
  isave->EndChunk();
  return r;
}

// Reads chunks until OpenChunk stops returning IO_OK. Only IO_END counts as a normal end. The name
// chunk is handled here, and other chunks go to more when it is given, otherwise they are skipped.
// Every opened chunk is closed before the next is opened.
IOResult LoadMtlChunks(ILoad* iload, MtlBase* m, const std::function<IOResult(ILoad*)>& more) {
  IOResult res;
  while ((res = iload->OpenChunk()) == IO_OK) {
    if (iload->CurChunkID() == kNameChunk) {
      MSTR name;
      if (iload->ReadWString(name) != IO_OK) return IO_ERROR;
      m->SetName(name);
    } else if (more && more(iload) != IO_OK) {
      return IO_ERROR;
    }
    if (iload->CloseChunk() != IO_OK) return IO_ERROR;
  }
  return res == IO_END ? IO_OK : IO_ERROR;
}

// Standard material.
StdMat::StdMat() {
  // The block description has P_AUTO_CONSTRUCT and reference number 0, so the block arrives
  // through SetReference(0) into pblock.
  SetName(NextMaterialName());
  GetStdMatDesc()->MakeAutoParamBlocks(this);
}

// With no block the getters return a default Color instead of failing.
Color StdMat::GetAmbient(int, BOOL) {
  return pblock ? ToColor(pblock->GetPoint3(std_ambient)) : Color();
}
Color StdMat::GetDiffuse(int, BOOL) {
  return pblock ? ToColor(pblock->GetPoint3(std_diffuse)) : Color();
}
Color StdMat::GetSpecular(int, BOOL) {
  return pblock ? ToColor(pblock->GetPoint3(std_specular)) : Color();
}
// Reads opacity at time 0; for example, opacity 75 gives 0.75 and a transparency of 0.25.
float StdMat::GetXParency(int, BOOL) { return 1.0f - GetOpacity(0); }

void StdMat::SetAmbient(Color c, TimeValue t) {
  if (pblock) pblock->SetValue(std_ambient, t, ToPoint(c));
}
void StdMat::SetDiffuse(Color c, TimeValue t) {
  if (pblock) pblock->SetValue(std_diffuse, t, ToPoint(c));
}
void StdMat::SetSpecular(Color c, TimeValue t) {
  if (pblock) pblock->SetValue(std_specular, t, ToPoint(c));
}
// Takes a fraction and stores a percentage: 0.5 is stored as 50. The 0..100 range clamps values
// past 1 to 100.
void StdMat::SetOpacity(float v, TimeValue t) {
  if (pblock) pblock->SetValue(std_opacity, t, v * 100.0f);
}
// With no block a material is fully opaque (1.0).
float StdMat::GetOpacity(TimeValue t) {
  return pblock ? pblock->GetFloat(std_opacity, t) / 100.0f : 1.0f;
}

// A target of another super class in the slot reads as no map. Indices outside 0..STD_NUM_MAPS-1
// also give null.
Texmap* StdMat::GetSubTexmap(int i) {
  if (!pblock || i < 0 || i >= STD_NUM_MAPS) return nullptr;
  RefTargetHandle r = pblock->GetReferenceTarget(ParamID(std_map_first + i));
  return r && r->SuperClassID() == TEXMAP_CLASS_ID ? static_cast<Texmap*>(r) : nullptr;
}

// Written at time 0, since map parameters are not animatable. Out-of-range slots are ignored.
void StdMat::SetSubTexmap(int i, Texmap* m) {
  if (pblock && i >= 0 && i < STD_NUM_MAPS)
    pblock->SetValue(ParamID(std_map_first + i), 0, static_cast<ReferenceTarget*>(m));
}

MSTR StdMat::GetSubTexmapSlotName(int i) {
  return i >= 0 && i < STD_NUM_MAPS ? MSTR(kStdSlotNames[i]) : MSTR();
}

// Only reference 0 is kept; a target that is not a block leaves pblock null.
void BlockMtl::SetReference(int i, RefTargetHandle r) {
  if (i == 0) pblock = AsBlock(r);
}

// Drops the pointer when the block is deleted, so the getters fall back to their defaults.
RefResult BlockMtl::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&,
                                     RefMessage message, BOOL) {
  if (message == REFMSG_TARGET_DELETED && hTarget == pblock) pblock = nullptr;
  return REF_SUCCEED;
}

// The block is cloned through remap so targets shared within the copy are remapped consistently.
// BaseClone runs after the new block is in place.
RefTargetHandle BlockMtl::CloneInto(BlockMtl* copy, RemapDir& remap) {
  copy->SetName(GetName());
  copy->ReplaceReference(0, remap.CloneRef(pblock));
  BaseClone(this, copy, remap);
  return copy;
}

// Writes only the name chunk; the block's data is not written here.
IOResult BlockMtl::Save(ISave* isave) { return SaveMtlName(isave, this); }
IOResult BlockMtl::Load(ILoad* iload) { return LoadMtlChunks(iload, this); }

// The new StdMat builds its own block and takes a name number first; CloneInto then replaces both.
RefTargetHandle StdMat::Clone(RemapDir& remap) { return CloneInto(new StdMat, remap); }


// Multi/sub-object material.
MultiMtl::MultiMtl() { SetName(NextMaterialName()); }

Mtl* MultiMtl::GetSubMtl(int i) {
  return i >= 0 && i < NumSubMtls() ? subs_[size_t(i)].mtl : nullptr;
}

// Out-of-range indices are ignored. ReplaceReference ends up in SetReference, which stores the
// pointer in the slot.
void MultiMtl::SetSubMtl(int i, Mtl* m) {
  if (i < 0 || i >= NumSubMtls()) return;
  ReplaceReference(i, m);
  NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
}

// Reference i is sub-material slot i; a target that is not a material is stored as null.
void MultiMtl::SetReference(int i, RefTargetHandle r) {
  if (i >= 0 && i < NumSubMtls()) subs_[size_t(i)].mtl = AsMtl(r);
}

// New slots get no material, an empty name and id i + 1, so growing from 2 to 4 slots gives ids 3
// and 4. Shrinking only drops entries; callers release their references first.
void MultiMtl::Resize(int n) {
  size_t old = subs_.size();
  subs_.resize(size_t(n));
  for (size_t i = old; i < subs_.size(); ++i) subs_[i] = Slot{nullptr, MSTR(), int(i) + 1};
}

// The count is clamped to 0..kMaxSubMtls. The dropped references are deleted before Resize, while
// their indices are still inside the slot range that SetReference accepts. The record keeps copies
// of the slots before and after.
void MultiMtl::SetNumSubMtls(int n) {
  n = std::clamp(n, 0, kMaxSubMtls);
  int old = NumSubMtls();
  if (n == old) return;
  std::vector<Slot> before = subs_;
  for (int i = n; i < old; ++i) DeleteReference(i);  // each undoable on its own
  Resize(n);
  // Recorded only while holding, after the change, so it carries both states.
  if (theHold.Holding()) theHold.Put(new MultiCountRestore(this, before, subs_));
  NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
}

MSTR MultiMtl::GetSubMtlSlotName(int i) {
  return i >= 0 && i < NumSubMtls() ? subs_[size_t(i)].name : MSTR();
}

void MultiMtl::SetSubMtlSlotName(int i, const MSTR& name) {
  if (i >= 0 && i < NumSubMtls()) subs_[size_t(i)].name = name;
}

// Returns -1 for an index out of range.
int MultiMtl::GetSubMtlID(int i) const {
  return i >= 0 && i < int(subs_.size()) ? subs_[size_t(i)].id : -1;
}

void MultiMtl::SetSubMtlID(int i, int id) {
  if (i >= 0 && i < NumSubMtls()) subs_[size_t(i)].id = id;
}

// The first slot that holds a material answers, whatever mtlNum is; mtlNum is only passed through.
// With no material the base class answers.
Color MultiMtl::GetDiffuse(int mtlNum, BOOL backFace) {
  for (auto& s : subs_)
    if (s.mtl) return s.mtl->GetDiffuse(mtlNum, backFace);
  return Mtl::GetDiffuse(mtlNum, backFace);
}

// As in GetDiffuse, the first material present answers; with none the result is 0.
float MultiMtl::GetXParency(int mtlNum, BOOL backFace) {
  for (auto& s : subs_)
    if (s.mtl) return s.mtl->GetXParency(mtlNum, backFace);
  return 0.0f;
}

// Clears every slot that held the deleted target but keeps the slot, so the count and ids stay
// unchanged.
RefResult MultiMtl::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&,
                                     RefMessage message, BOOL) {
  if (message == REFMSG_TARGET_DELETED)
    for (auto& s : subs_)
      if (s.mtl == hTarget) s.mtl = nullptr;
  return REF_SUCCEED;
}

// Copies the count, names and ids, then clones each sub-material through remap into the matching
// reference.
RefTargetHandle MultiMtl::Clone(RemapDir& remap) {
  auto* c = new MultiMtl;
  c->SetName(GetName());
  c->Resize(NumSubMtls());
  for (int i = 0; i < NumSubMtls(); ++i) {
    c->subs_[size_t(i)].name = subs_[size_t(i)].name;
    c->subs_[size_t(i)].id = subs_[size_t(i)].id;
    c->ReplaceReference(i, remap.CloneRef(subs_[size_t(i)].mtl));
  }
  BaseClone(this, c, remap);
  return c;
}

// Writes the name chunk, then the slot count as 32 bits, then each slot's name followed by its id
// as a 32-bit int. The sub-materials are not written here.
IOResult MultiMtl::Save(ISave* isave) {
  if (SaveMtlName(isave, this) != IO_OK) return IO_ERROR;
  isave->BeginChunk(kMultiChunk);
  isave->WriteValue(std::uint32_t(subs_.size()));
  for (auto& s : subs_) {
    isave->WriteWString(s.name);
    isave->WriteValue(std::int32_t(s.id));
  }
  isave->EndChunk();
  return IO_OK;
}

// Chunks other than the slot list are accepted unread.
IOResult MultiMtl::Load(ILoad* iload) {
  return LoadMtlChunks(iload, this, [this](ILoad* l) {
    if (l->CurChunkID() != kMultiChunk) return IO_OK;
    std::uint32_t n = 0;
    // Each slot takes at least a length and an id: a count beyond the chunk is damage.
    if (l->ReadValue(n) || n > std::uint32_t(kMaxSubMtls) ||
        std::uint64_t(n) * 8 > l->CurChunkLength())
      return IO_ERROR;
    // Refuses to load when any slot already holds a material.
    for (auto& s : subs_)
      if (s.mtl) return IO_ERROR;  // loading fills a fresh material only
    // Resize sets default ids, which the loop then replaces with the saved ones.
    Resize(int(n));
    for (auto& s : subs_) {
      std::int32_t id = 0;
      if (l->ReadWString(s.name) != IO_OK || l->ReadValue(id)) return IO_ERROR;
      s.id = id;
    }
    return IO_OK;
  });
}

// Double-sided material.
DoubleSidedMtl::DoubleSidedMtl() {
  // The block must exist before SetSubMtl, which writes into it.
  SetName(NextMaterialName());
  GetDoubleSidedDesc()->MakeAutoParamBlocks(this);
  theHold.Suspend();  // a new material's parts are no change to undo
  SetSubMtl(0, NewDefaultStdMat());
  SetSubMtl(1, NewDefaultStdMat());
  theHold.Resume();
}

// Index 0 is material1 and index 1 is material2; anything else gives null.
Mtl* DoubleSidedMtl::GetSubMtl(int i) {
  if (!pblock || i < 0 || i > 1) return nullptr;
  return AsMtl(pblock->GetReferenceTarget(i == 0 ? ds_material1 : ds_material2));
}

void DoubleSidedMtl::SetSubMtl(int i, Mtl* m) {
  if (pblock && (i == 0 || i == 1))
    pblock->SetValue(i == 0 ? ds_material1 : ds_material2, 0, static_cast<ReferenceTarget*>(m));
}

MSTR DoubleSidedMtl::GetSubMtlSlotName(int i) {
  return i == 0 ? MSTR(_M("Facing Material")) : i == 1 ? MSTR(_M("Back Material")) : MSTR();
}

// Back faces use the second material. That material is asked with backFace FALSE, so it answers as
// though showing its own front face.
Color DoubleSidedMtl::GetDiffuse(int mtlNum, BOOL backFace) {
  Mtl* m = GetSubMtl(backFace ? 1 : 0);
  return m ? m->GetDiffuse(mtlNum, FALSE) : Mtl::GetDiffuse(mtlNum, backFace);
}

float DoubleSidedMtl::GetXParency(int mtlNum, BOOL backFace) {
  Mtl* m = GetSubMtl(backFace ? 1 : 0);
  // With no material the result is 0.
  return m ? m->GetXParency(mtlNum, FALSE) : 0.0f;
}

RefTargetHandle DoubleSidedMtl::Clone(RemapDir& remap) { return CloneInto(new DoubleSidedMtl, remap); }


StdMat* NewDefaultStdMat() { return new StdMat; }
MultiMtl* NewEmptyMultiMtl() { return new MultiMtl; }

// Built on first call as function-level statics. The block description takes &cd and registers
// itself with it, so cd must be declared first. Glossiness defaults to 10 within 0..100, and the
// specular level allows up to 999.
ClassDesc2* GetStdMatDesc() {
  static MtlClassDesc cd(_M("Standard"), _M("StandardMaterial"), MATERIAL_CLASS_ID, stdMtlClassID,
                         _M("Materials"), []() -> Animatable* { return new StdMat; });
  static ParamBlockDesc2 pb(0, _M("params"), 0, &cd, P_AUTO_CONSTRUCT, 0, 0, 0, 0, nullptr,
                            {Rgb(std_ambient, _M("ambient"), kStdAmbient),
                             Rgb(std_diffuse, _M("diffuse"), kStdDiffuse),
                             Rgb(std_specular, _M("specular"), kStdSpecular),
                             Pct(std_glossiness, _M("glossiness"), 10.0f),
                             Pct(std_spec_level, _M("specularLevel"), 0.0f, 999.0f),
                             Pct(std_self_illum, _M("selfIllumAmount"), 0.0f),
                             Pct(std_opacity, _M("opacity"), 100.0f),
                             ParamDef(std_two_sided, _M("twoSided"), TYPE_BOOL, 0).Default(false),
                             ParamDef(std_wire, _M("wire"), TYPE_BOOL, 0).Default(false),
                             ParamDef(std_faceted, _M("faceted"), TYPE_BOOL, 0).Default(false),
                             MapParam(ID_AM),
                             MapParam(ID_DI),
                             MapParam(ID_SP),
                             MapParam(ID_SH),
                             MapParam(ID_SS),
                             MapParam(ID_SI),
                             MapParam(ID_OP),
                             MapParam(ID_FI),
                             MapParam(ID_BU),
                             MapParam(ID_RL),
                             MapParam(ID_RR),
                             MapParam(ID_DP)});
  return &cd;
}

// No block description; the multi material keeps its slots itself.
ClassDesc2* GetMultiMtlDesc() {
  static MtlClassDesc cd(_M("Multi/Sub-Object"), _M("MultiMaterial"), MATERIAL_CLASS_ID,
                         multiMtlClassID, _M("Materials"),
                         []() -> Animatable* { return new MultiMtl; });
  return &cd;
}

ClassDesc2* GetDoubleSidedDesc() {
  static MtlClassDesc cd(_M("Double Sided"), _M("DoubleSidedMaterial"), MATERIAL_CLASS_ID,
                         doubleSidedClassID, _M("Materials"),
                         []() -> Animatable* { return new DoubleSidedMtl; });
  // Both sub-materials are reference parameters of the block, and translucency is a percentage
  // from 0 to 100.
  static ParamBlockDesc2 pb(0, _M("params"), 0, &cd, P_AUTO_CONSTRUCT, 0, 0, 0, 0, nullptr,
                            {ParamDef(ds_material1, _M("material1"), TYPE_MTL, P_SUBANIM),
                             ParamDef(ds_material2, _M("material2"), TYPE_MTL, P_SUBANIM),
                             Pct(ds_translucency, _M("translucency"), 0.0f)});
  return &cd;
}

// Calling each getter builds its statics, so all six descriptors exist before they are registered.
void RegisterMaterialClasses(ClassDirectory& dir) {
  for (ClassDesc* cd :
       {static_cast<ClassDesc*>(GetStdMatDesc()), static_cast<ClassDesc*>(GetMultiMtlDesc()),
        static_cast<ClassDesc*>(GetDoubleSidedDesc()), static_cast<ClassDesc*>(GetBitmapTexDesc()),
        static_cast<ClassDesc*>(GetCheckerDesc()), static_cast<ClassDesc*>(GetUVGenDesc())})
    dir.Register(cd);
}
