/*
 * Implements parameter-block bookkeeping for class descriptors and the host's class directory.
 * ClassDesc2 keeps a list of block descriptions with no repeats. MakeAutoParamBlocks builds the
 * blocks on an owner, BeginEditParams opens maps for them, and EndEditParams closes only the maps
 * that FindOwnerBlock ties to the given object. ClassDirectory is a singleton filled on first use:
 * the first Get registers the host classes, Register rejects a repeated super class and id pair,
 * and CreateInstance and the lookups all go through it.
 */
#include "host/scene/classdesc.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>

#include "host/scene/hold.h"
#include "host/scene/interface.h"
#include "host/scene/iparamb2.h"
#include "host/ui/parammap.h"
#include "host/ui/resource.h"

// Strings of different lengths never match; otherwise each character is compared after towlower,
// so "Box" equals "BOX".
bool EqualsNoCase(const MSTR& a, const MSTR& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::towlower(a[i]) != std::towlower(b[i])) return false;
  return true;
}

void ClassDesc2::AddParamBlockDesc(ParamBlockDesc2* pbd) {
  if (pbd && std::find(pbDescs_.begin(), pbDescs_.end(), pbd) == pbDescs_.end())
    pbDescs_.push_back(pbd);
}

void ClassDesc2::RemoveParamBlockDesc(ParamBlockDesc2* pbd) {
  pbDescs_.erase(std::remove(pbDescs_.begin(), pbDescs_.end(), pbd), pbDescs_.end());
}

ParamBlockDesc2* ClassDesc2::GetParamBlockDesc(int i) {
  return i >= 0 && i < int(pbDescs_.size()) ? pbDescs_[i] : nullptr;
}

ParamBlockDesc2* ClassDesc2::GetParamBlockDescByID(BlockID id) {
  for (ParamBlockDesc2* d : pbDescs_)
    if (d->ID == id) return d;
  return nullptr;
}

// Both checks matter: the reference must be a parameter block, and that block must have been built
// from pbd, so a different block held at the same index yields null.
IParamBlock2* FindOwnerBlock(ReferenceMaker* owner, ParamBlockDesc2* pbd) {
  if (!owner || !pbd) return nullptr;
  RefTargetHandle r = owner->GetReference(pbd->ref_no);
  if (!r || r->SuperClassID() != PARAMETER_BLOCK2_CLASS_ID) return nullptr;
  auto* pb = static_cast<IParamBlock2*>(r);
  return pb->GetDesc() == pbd ? pb : nullptr;
}

void ClassDesc2::MakeAutoParamBlocks(ReferenceMaker* owner) {
  if (!owner) return;
  // The loop has no early exit, so the Resume below is reached after every Suspend.
  theHold.Suspend();  // building an instance is not an undoable change
  for (ParamBlockDesc2* d : pbDescs_) {
    if (!(d->flags & P_AUTO_CONSTRUCT)) continue;
    owner->ReplaceReference(d->ref_no, CreateParameterBlock2(d, owner));
  }
  theHold.Resume();
}

void ClassDesc2::BeginEditParams(IObjParam* ip, ReferenceMaker* obj, ULONG flags, Animatable* prev) {
  (void)prev;
  if (!obj) return;
  for (ParamBlockDesc2* d : pbDescs_) {
    if (!(d->flags & P_AUTO_UI)) continue;
    IParamBlock2* pb = FindOwnerBlock(obj, d);
    // A description that already has a map is skipped, so a repeated BeginEditParams does not open
    // a second rollout.
    if (!pb || d->GetMap()) continue;
    MCHAR title[256] = {0};
    // If the title resource cannot be loaded into the 256-character buffer, "Parameters" is used
    // instead.
    if (!LoadStringW(HInstance(), UINT(d->title), title, 256)) std::wcscpy(title, _M("Parameters"));
    IParamMap2* map = CreateCPParamMap2(pb, ip, HInstance(), d->dlg_template, title, flags,
                                        d->GetUserDlgProc());
    if (!map) continue;
    d->SetMap(map);
    pb->SetMap(map);
  }
}

void ClassDesc2::EndEditParams(IObjParam* ip, ReferenceMaker* obj, ULONG flags, Animatable* next) {
  (void)ip; (void)flags; (void)next;
  for (ParamBlockDesc2* d : pbDescs_) {
    IParamMap2* map = d->GetMap();
    if (!map) continue;
    IParamBlock2* pb = map->GetParamBlock();
    // When obj is given, a map whose block is not obj's own stays open; a null obj closes every
    // open map.
    if (obj && pb && FindOwnerBlock(obj, d) != pb) continue;
    // Both links to the map are cleared before it is destroyed, so no description or block is left
    // pointing at a freed map.
    d->RestoreUserDlgProc();
    d->SetMap(nullptr);
    if (pb) pb->SetMap(nullptr);
    DestroyCPParamMap2(map);
  }
}

void ClassDesc2::ResetParams(ReferenceMaker* obj) {
  for (ParamBlockDesc2* d : pbDescs_)
    if (IParamBlock2* pb = FindOwnerBlock(obj, d)) pb->ResetAll(true);
}

ClassDirectory& ClassDirectory::Get() {
  static ClassDirectory dir;
  static bool hostClasses = false;
  if (!hostClasses) {
    // The flag is set before registering, so a Get call made during RegisterHostClasses returns
    // the same directory without registering again.
    hostClasses = true;
    RegisterHostClasses(dir);
  }
  return dir;
}

bool ClassDirectory::Register(ClassDesc* cd) {
  if (!cd) return false;
  if (FindClass(cd->SuperClassID(), cd->ClassID())) return false;
  classes_.push_back(cd);
  return true;
}

void ClassDirectory::Unregister(ClassDesc* cd) {
  classes_.erase(std::remove(classes_.begin(), classes_.end(), cd), classes_.end());
}

ClassDesc* ClassDirectory::FindClass(SClass_ID sclass, const Class_ID& cid) const {
  for (ClassDesc* cd : classes_)
    if (cd->SuperClassID() == sclass && cd->ClassID() == cid) return cd;
  return nullptr;
}

ClassDesc* ClassDirectory::FindClassByName(const MSTR& name) const {
  for (ClassDesc* cd : classes_) {
    const MCHAR* n = cd->InternalName();
    if (n && EqualsNoCase(n, name)) return cd;
  }
  // Display names are tried only after no internal name matched, so an internal-name match wins
  // even over a class registered earlier.
  for (ClassDesc* cd : classes_) {
    const MCHAR* n = cd->ClassName();
    if (n && EqualsNoCase(n, name)) return cd;
  }
  return nullptr;
}

std::vector<ClassDesc*> ClassDirectory::ClassesOf(SClass_ID sclass) const {
  std::vector<ClassDesc*> out;
  for (ClassDesc* cd : classes_)
    if (cd->SuperClassID() == sclass) out.push_back(cd);
  return out;
}

Animatable* CreateInstance(SClass_ID sclass, const Class_ID& cid) {
  ClassDesc* cd = ClassDirectory::Get().FindClass(sclass, cid);
  // Exporter classes are refused even when registered, because their Create returns a SceneExport
  // rather than an Animatable.
  if (!cd || sclass == SCENE_EXPORT_CLASS_ID) return nullptr;
  return static_cast<Animatable*>(cd->Create(FALSE));
}
