// The host's materials: the standard material (colours, opacity and twelve map slots, the
// diffuse map in slot 1), the multi/sub-object material (numbered slots of sub-materials,
// any of which may be empty) and the double-sided material (a facing and a back material).
// Their parameters live in parameter blocks, so scripts, undo, cloning and scene files
// treat them like any other parameters.
#pragma once
#include <functional>
#include <vector>

#include "host/scene/iparamb2.h"
#include "host/scene/mtl.h"

class ClassDesc2;
class ClassDirectory;

// Class ids with fixed values.
constexpr ULONG DMTL_CLASS_ID = 2;
constexpr ULONG MULTI_CLASS_ID = 0x200;
constexpr ULONG DOUBLESIDED_CLASS_ID = 0x210;
inline constexpr Class_ID stdMtlClassID(DMTL_CLASS_ID, 0);
inline constexpr Class_ID multiMtlClassID(MULTI_CLASS_ID, 0);
inline constexpr Class_ID doubleSidedClassID(DOUBLESIDED_CLASS_ID, 0);

// Map slots of the standard material.
enum StdMapSlot {
  ID_AM = 0,   // ambient
  ID_DI = 1,   // diffuse
  ID_SP = 2,   // specular
  ID_SH = 3,   // specular level
  ID_SS = 4,   // glossiness
  ID_SI = 5,   // self-illumination
  ID_OP = 6,   // opacity
  ID_FI = 7,   // filter colour
  ID_BU = 8,   // bump
  ID_RL = 9,   // reflection
  ID_RR = 10,  // refraction
  ID_DP = 11,  // displacement
  STD_NUM_MAPS = 12,
};

// Parameters of the standard material's block ("ambient", "diffuse", "specular",
// "glossiness", "specularLevel", "selfIllumAmount", "opacity" in percent, "twoSided",
// "wire", "faceted"); map slot i is parameter std_map_first + i ("diffuseMap" ...).
enum StdMatParam {
  std_ambient,
  std_diffuse,
  std_specular,
  std_glossiness,
  std_spec_level,
  std_self_illum,
  std_opacity,
  std_two_sided,
  std_wire,
  std_faceted,
  std_map_first = 20,
};

// A material whose whole state is its parameter block, reference 0.
class BlockMtl : public Mtl {
 public:
  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int i) override { return i == 0 ? pblock : nullptr; }
  void SetReference(int i, RefTargetHandle r) override;
  int NumParamBlocks() override { return 1; }
  IParamBlock2* GetParamBlock(int i) override { return i == 0 ? pblock : nullptr; }
  IParamBlock2* GetParamBlockByID(short id) override { return id == 0 ? pblock : nullptr; }
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                             RefMessage message, BOOL propagate) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

  IParamBlock2* pblock = nullptr;

 protected:
  // Gives copy a clone of the block, then the base data.
  RefTargetHandle CloneInto(BlockMtl* copy, RemapDir& remap);
};

class StdMat : public BlockMtl {
 public:
  StdMat();
  Class_ID ClassID() override { return stdMtlClassID; }
  void GetClassName(MSTR& s) override { s = _M("Standard"); }

  Color GetAmbient(int mtlNum = 0, BOOL backFace = FALSE);
  Color GetDiffuse(int mtlNum = 0, BOOL backFace = FALSE) override;
  Color GetSpecular(int mtlNum = 0, BOOL backFace = FALSE);
  float GetXParency(int mtlNum = 0, BOOL backFace = FALSE) override;
  void SetAmbient(Color c, TimeValue t);
  void SetDiffuse(Color c, TimeValue t);
  void SetSpecular(Color c, TimeValue t);
  // Opacity 0 (clear) to 1 (solid); scripts see it in percent.
  void SetOpacity(float v, TimeValue t);
  float GetOpacity(TimeValue t);

  int NumSubTexmaps() override { return STD_NUM_MAPS; }
  Texmap* GetSubTexmap(int i) override;
  void SetSubTexmap(int i, Texmap* m) override;
  MSTR GetSubTexmapSlotName(int i) override;

  RefTargetHandle Clone(RemapDir& remap) override;
};

// Sub-materials beyond this many are refused (the host's own limit).
constexpr int kMaxSubMtls = 1000;

class MultiMtl : public Mtl {
 public:
  MultiMtl();
  Class_ID ClassID() override { return multiMtlClassID; }
  void GetClassName(MSTR& s) override { s = _M("Multi/Sub-Object"); }
  BOOL IsMultiMtl() override { return TRUE; }

  int NumSubMtls() override { return int(subs_.size()); }
  // Slot i (0-based); null when empty or out of range.
  Mtl* GetSubMtl(int i) override;
  // Ignored for a slot out of range.
  void SetSubMtl(int i, Mtl* m) override;
  // Grows with empty slots (ids continuing 1, 2, ...) or drops the last slots; clamped to
  // 0..kMaxSubMtls. Undoable while holding.
  void SetNumSubMtls(int n);
  MSTR GetSubMtlSlotName(int i) override;
  void SetSubMtlSlotName(int i, const MSTR& name);
  // The material id a slot stands for in scripts (1-based, as scripts number them).
  int GetSubMtlID(int i) const;
  void SetSubMtlID(int i, int id);
  // The first existing sub-material's colour and transparency, as the host shows them.
  Color GetDiffuse(int mtlNum = 0, BOOL backFace = FALSE) override;
  float GetXParency(int mtlNum = 0, BOOL backFace = FALSE) override;

  int NumRefs() override { return NumSubMtls(); }
  RefTargetHandle GetReference(int i) override { return GetSubMtl(i); }
  void SetReference(int i, RefTargetHandle r) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                             RefMessage message, BOOL propagate) override;
  RefTargetHandle Clone(RemapDir& remap) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

 private:
  friend class MultiCountRestore;
  struct Slot {
    Mtl* mtl = nullptr;
    MSTR name;
    int id = 0;
  };
  // Sets the slot count without touching references (the caller released the dropped ones).
  void Resize(int n);
  std::vector<Slot> subs_;
};

// Parameters of the double-sided material's block ("material1" facing, "material2" back,
// "translucency" in percent).
enum DoubleSidedParam { ds_material1, ds_material2, ds_translucency };

class DoubleSidedMtl : public BlockMtl {
 public:
  // Starts with a new standard material on each side, as the host makes one.
  DoubleSidedMtl();
  Class_ID ClassID() override { return doubleSidedClassID; }
  void GetClassName(MSTR& s) override { s = _M("Double Sided"); }

  int NumSubMtls() override { return 2; }
  Mtl* GetSubMtl(int i) override;
  void SetSubMtl(int i, Mtl* m) override;
  MSTR GetSubMtlSlotName(int i) override;
  // The facing material's, or the back material's for the back face.
  Color GetDiffuse(int mtlNum = 0, BOOL backFace = FALSE) override;
  float GetXParency(int mtlNum = 0, BOOL backFace = FALSE) override;

  RefTargetHandle Clone(RemapDir& remap) override;
};

// A new standard material with the host's defaults and a fresh "Material #n" name.
StdMat* NewDefaultStdMat();
// A new multi/sub-object material without sub-materials.
MultiMtl* NewEmptyMultiMtl();

ClassDesc2* GetStdMatDesc();
ClassDesc2* GetMultiMtlDesc();
ClassDesc2* GetDoubleSidedDesc();

// Registers the materials, maps and coordinate generators with the class directory.
void RegisterMaterialClasses(ClassDirectory& dir);

// Scene files of materials and maps: the name chunk every class writes, and the loop over
// the chunks of one Load, which reads the name and hands any other chunk to more.
IOResult SaveMtlName(ISave* isave, MtlBase* m);
IOResult LoadMtlChunks(ILoad* iload, MtlBase* m, const std::function<IOResult(ILoad*)>& more = {});

// Fresh default names: "Material #1", "Material #2" ... and "Map #1" ...
MSTR NextMaterialName();
MSTR NextMapName();
