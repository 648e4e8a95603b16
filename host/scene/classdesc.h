// Class descriptors and the host's class directory: every class the host can create, its
// own and the plug-ins', found by super class and class id or by name.
#pragma once
#include <vector>

#include "host/scene/ref.h"

class ParamBlockDesc2;
class ReferenceMaker;
using BlockID = short;

class ClassDesc {
 public:
  virtual ~ClassDesc() = default;
  virtual int IsPublic() = 0;
  // A new instance: the Animatable (or, for exporters, the SceneExport) as void*.
  virtual void* Create(BOOL loading = FALSE) = 0;
  virtual const MCHAR* ClassName() = 0;
  virtual SClass_ID SuperClassID() = 0;
  virtual Class_ID ClassID() = 0;
  virtual const MCHAR* Category() = 0;
  virtual const MCHAR* InternalName() { return nullptr; }
  virtual HINSTANCE HInstance() { return nullptr; }
  virtual void ResetClassParams(BOOL fileReset) { (void)fileReset; }
  virtual int NumParamBlockDescs() { return 0; }
  virtual ParamBlockDesc2* GetParamBlockDesc(int) { return nullptr; }
  virtual ParamBlockDesc2* GetParamBlockDescByID(BlockID) { return nullptr; }
};

class ClassDesc2 : public ClassDesc {
 public:
  ~ClassDesc2() override = default;

  void AddParamBlockDesc(ParamBlockDesc2* pbd);
  void RemoveParamBlockDesc(ParamBlockDesc2* pbd);
  int NumParamBlockDescs() override { return int(pbDescs_.size()); }
  ParamBlockDesc2* GetParamBlockDesc(int i) override;
  ParamBlockDesc2* GetParamBlockDescByID(BlockID id) override;

  // Creates every auto-construct block of the class and wires it in as the owner's
  // reference at the block's given index.
  void MakeAutoParamBlocks(ReferenceMaker* owner);
  // Opens a rollout and parameter map for every auto-UI block of obj; EndEditParams closes
  // them again (deleting any panel procedure installed on them).
  virtual void BeginEditParams(IObjParam* ip, ReferenceMaker* obj, ULONG flags, Animatable* prev);
  virtual void EndEditParams(IObjParam* ip, ReferenceMaker* obj, ULONG flags, Animatable* next);
  // Resets the P_RESET_DEFAULT parameters of the blocks of an instance to their defaults.
  void ResetParams(ReferenceMaker* obj);

 private:
  std::vector<ParamBlockDesc2*> pbDescs_;
};

// Finds the instance's block built from this description: its reference at the block's index.
IParamBlock2* FindOwnerBlock(ReferenceMaker* owner, ParamBlockDesc2* pbd);

class ClassDirectory {
 public:
  static ClassDirectory& Get();

  // False (and not added) when a class with the same super class and id is already known,
  // or for a null descriptor.
  bool Register(ClassDesc* cd);
  void Unregister(ClassDesc* cd);
  ClassDesc* FindClass(SClass_ID sclass, const Class_ID& cid) const;
  // By internal name, then by display name; case-insensitive; null when unknown.
  ClassDesc* FindClassByName(const MSTR& name) const;
  int Count() const { return int(classes_.size()); }
  ClassDesc* GetClass(int i) const { return i >= 0 && i < Count() ? classes_[i] : nullptr; }
  // Classes of one super class, in registration order.
  std::vector<ClassDesc*> ClassesOf(SClass_ID sclass) const;

 private:
  std::vector<ClassDesc*> classes_;
};

// Creates an instance of a registered class, or null.
Animatable* CreateInstance(SClass_ID sclass, const Class_ID& cid);

// The host's own classes (primitives, objects, blocks); the directory registers them when
// it is first used.
void RegisterHostClasses(ClassDirectory& dir);

// Case-insensitive comparison of host text.
bool EqualsNoCase(const MSTR& a, const MSTR& b);
