// Parameter blocks: a class describes its parameters once (ParamBlockDesc2); each instance
// holds their values in an IParamBlock2, usually as its reference 0.
#pragma once
#include <initializer_list>
#include <memory>
#include <vector>

#include "host/core/matrix3.h"
#include "host/scene/pbbitmap.h"
#include "host/scene/ref.h"

class ClassDesc2;
class INode;
class IParamMap2;
class ParamMap2UserDlgProc;
class IParamBlock2;

using ParamID = short;
using BlockID = short;

enum ParamType2 {
  TYPE_FLOAT = 0,
  TYPE_INT = 1,
  TYPE_RGBA = 2,
  TYPE_POINT3 = 3,
  TYPE_BOOL = 4,
  TYPE_ANGLE = 5,
  TYPE_PCNT_FRAC = 6,
  TYPE_WORLD = 7,  // a float length in system units
  TYPE_STRING = 8,
  TYPE_FILENAME = 9,
  TYPE_TIMEVALUE = 12,
  TYPE_RADIOBTN_INDEX = 13,
  TYPE_MTL = 14,
  TYPE_TEXMAP = 15,
  TYPE_BITMAP = 16,
  TYPE_INODE = 17,
  TYPE_REFTARG = 18,
  TYPE_INDEX = 19,
  TYPE_MATRIX3 = 20,
};

// Parameter flags.
constexpr int P_ANIMATABLE = 0x1;
constexpr int P_TRANSIENT = 0x2;
constexpr int P_NO_INIT = 0x4;
constexpr int P_COMPUTED_NAME = 0x8;
constexpr int P_INVISIBLE = 0x10;
constexpr int P_RESET_DEFAULT = 0x20;
constexpr int P_SUBANIM = 0x40;
constexpr int P_NO_AUTO_LABELS = 0x4000;

// Block flags.
constexpr int P_AUTO_CONSTRUCT = 0x1;
constexpr int P_AUTO_UI = 0x2;
constexpr int P_USE_PARAMS = 0x4;
constexpr int P_CLASS_PARAMS = 0x8;

// Panel controls a parameter can drive.
enum ControlType2 {
  TYPE_NONE_UI = 0,
  TYPE_SPINNER,
  TYPE_RADIO,
  TYPE_SINGLECHEKBOX,
  TYPE_CHECKBUTTON,
  TYPE_PICKNODEBUTTON,
  TYPE_BITMAPBUTTON,
  TYPE_EDITBOX,
};

enum EditSpinnerType {
  EDITTYPE_INT = 1,
  EDITTYPE_FLOAT,
  EDITTYPE_UNIVERSE,
  EDITTYPE_POS_INT,
  EDITTYPE_POS_FLOAT,
  EDITTYPE_POS_UNIVERSE,
  EDITTYPE_TIME,
};

// One parameter value; the field used follows the parameter type.
struct PB2Value {
  int i = 0;
  float f = 0.0f;
  Point3 p;
  Matrix3 m;
  ReferenceTarget* r = nullptr;  // node, material, map or other target
  PBBitmap* bm = nullptr;        // bitmap parameters; owned by the block when stored
  MSTR s;

  PB2Value() = default;
  static PB2Value Int(int v) { PB2Value x; x.i = v; x.f = float(v); return x; }
  static PB2Value Float(float v) { PB2Value x; x.f = v; x.i = int(v); return x; }
  static PB2Value Pt(const Point3& v) { PB2Value x; x.p = v; return x; }
  static PB2Value Ref(ReferenceTarget* v) { PB2Value x; x.r = v; return x; }
  static PB2Value Str(const MSTR& v) { PB2Value x; x.s = v; return x; }
};

// Lets a class see and change values as they are read and written.
class PBAccessor {
 public:
  virtual ~PBAccessor() = default;
  virtual void Get(PB2Value& v, ReferenceMaker* owner, ParamID id, int tabIndex, TimeValue t,
                   Interval& valid) {
    (void)v; (void)owner; (void)id; (void)tabIndex; (void)t; (void)valid;
  }
  virtual void Set(PB2Value& v, ReferenceMaker* owner, ParamID id, int tabIndex, TimeValue t) {
    (void)v; (void)owner; (void)id; (void)tabIndex; (void)t;
  }
};

// Decides whether a value offered by a pick (or a script assigning a node) may be stored.
class PBValidator {
 public:
  virtual ~PBValidator() = default;
  virtual BOOL Validate(PB2Value& v) { (void)v; return TRUE; }
  virtual BOOL Validate(PB2Value& v, ReferenceMaker* owner, ParamID id, int tabIndex) {
    (void)owner; (void)id; (void)tabIndex;
    return Validate(v);
  }
};

// The definition of one parameter, written with a chain of setters:
//   ParamDef(kSegX, _M("segx"), TYPE_INT, P_RESET_DEFAULT).Default(5).Range(1, 1000)
//       .Spinner(EDITTYPE_INT, 1490, 1496, 1.0f)
struct ParamDef {
  ParamID id = 0;
  MSTR int_name;
  ParamType2 type = TYPE_FLOAT;
  int flags = 0;
  PB2Value def;
  bool hasRange = false;
  PB2Value lo, hi;
  int localName = 0;  // string id of the shown name

  ControlType2 ui = TYPE_NONE_UI;
  EditSpinnerType editType = EDITTYPE_FLOAT;
  std::vector<int> ctrlIds;  // spinner: edit, spinner; radio: one per value; others: one
  float step = 0.0f;
  int promptId = 0;                  // pick buttons: the prompt shown while picking
  std::vector<SClass_ID> pickFilter;  // pick buttons: super classes accepted (empty: any)
  PBValidator* validator = nullptr;
  PBAccessor* accessor = nullptr;

  ParamDef() = default;
  ParamDef(ParamID pid, const MCHAR* name, ParamType2 t, int fl)
      : id(pid), int_name(name), type(t), flags(fl) {}

  ParamDef& Default(int v) { def = PB2Value::Int(v); return *this; }
  ParamDef& Default(float v) { def = PB2Value::Float(v); return *this; }
  ParamDef& Default(double v) { return Default(float(v)); }
  ParamDef& Default(bool v) { return Default(v ? 1 : 0); }
  ParamDef& Default(const Point3& v) { def = PB2Value::Pt(v); return *this; }
  ParamDef& Default(const MCHAR* v) { def = PB2Value::Str(v); return *this; }
  ParamDef& Range(int a, int b) { hasRange = true; lo = PB2Value::Int(a); hi = PB2Value::Int(b); return *this; }
  ParamDef& Range(float a, float b) { hasRange = true; lo = PB2Value::Float(a); hi = PB2Value::Float(b); return *this; }
  ParamDef& Range(double a, double b) { return Range(float(a), float(b)); }
  ParamDef& LocalName(int sid) { localName = sid; return *this; }
  ParamDef& Spinner(EditSpinnerType et, int editId, int spinId, float stepSize) {
    ui = TYPE_SPINNER; editType = et; ctrlIds = {editId, spinId}; step = stepSize; return *this;
  }
  ParamDef& CheckBox(int ctrlId) { ui = TYPE_SINGLECHEKBOX; ctrlIds = {ctrlId}; return *this; }
  ParamDef& CheckButton(int ctrlId) { ui = TYPE_CHECKBUTTON; ctrlIds = {ctrlId}; return *this; }
  ParamDef& Radio(std::initializer_list<int> ids) { ui = TYPE_RADIO; ctrlIds = ids; return *this; }
  ParamDef& PickNode(int buttonId, int promptStringId, std::initializer_list<SClass_ID> filter = {}) {
    ui = TYPE_PICKNODEBUTTON; ctrlIds = {buttonId}; promptId = promptStringId; pickFilter = filter;
    return *this;
  }
  ParamDef& BitmapButton(int ctrlId) { ui = TYPE_BITMAPBUTTON; ctrlIds = {ctrlId}; return *this; }
  ParamDef& EditBox(int ctrlId) { ui = TYPE_EDITBOX; ctrlIds = {ctrlId}; return *this; }
  ParamDef& Validator(PBValidator* v) { validator = v; return *this; }
  ParamDef& Accessor(PBAccessor* a) { accessor = a; return *this; }
};

// True for the types whose value is a reference held by the block.
bool IsRefParamType(ParamType2 t);

class ParamBlockDesc2 {
 public:
  // Registers itself with its class descriptor (which may be null for host-internal use).
  ParamBlockDesc2(BlockID id, const MCHAR* int_name, int local_name, ClassDesc2* cd, int flags,
                  int ref_no, int dlg_template, int title, int rollup_flags,
                  ParamMap2UserDlgProc* proc, std::initializer_list<ParamDef> params);
  ParamBlockDesc2(const ParamBlockDesc2&) = delete;
  ParamBlockDesc2& operator=(const ParamBlockDesc2&) = delete;
  ~ParamBlockDesc2();

  BlockID ID = 0;
  MSTR int_name;
  int local_name = 0;
  ClassDesc2* cd = nullptr;
  int flags = 0;
  int ref_no = 0;
  int dlg_template = 0;
  int title = 0;
  int rollup_flags = 0;

  int Count() const { return int(params_.size()); }
  const ParamDef& GetParamDefByIndex(int i) const { return params_[i]; }
  ParamDef& GetParamDef(ParamID id);
  // -1 when the id is not in the block.
  int IDtoIndex(ParamID id) const;
  ParamID IndextoID(int i) const { return i >= 0 && i < Count() ? params_[i].id : ParamID(-1); }
  // The parameter with this internal name (case-insensitive), or null.
  const ParamDef* FindByName(const MSTR& name) const;

  // The panel procedure of the open map; installed on the map at once when it is open, and
  // deleted (DeleteThis) by the map when it closes, after which the procedure given to the
  // constructor, if any, is the one used again.
  void SetUserDlgProc(ParamMap2UserDlgProc* proc = nullptr);
  ParamMap2UserDlgProc* GetUserDlgProc() const { return proc_; }
  void RestoreUserDlgProc() { proc_ = defaultProc_; }
  // Refreshes the open panel's controls from the block (one parameter, or all for -1).
  void InvalidateUI(ParamID id = -1);
  // The map open for this description, if any (one instance is edited at a time).
  IParamMap2* GetMap() const { return map_; }
  void SetMap(IParamMap2* m) { map_ = m; }

 private:
  std::vector<ParamDef> params_;
  ParamMap2UserDlgProc* proc_ = nullptr;
  ParamMap2UserDlgProc* defaultProc_ = nullptr;
  IParamMap2* map_ = nullptr;
};

class IParamBlock2 : public ReferenceTarget {
 public:
  IParamBlock2(ParamBlockDesc2* desc, ReferenceMaker* owner);
  ~IParamBlock2() override;

  BlockID ID() const { return desc_ ? desc_->ID : BlockID(-1); }
  ParamBlockDesc2* GetDesc() const { return desc_; }
  // The maker holding this block at its description's reference index.
  ReferenceMaker* GetOwner();
  void SetOwner(ReferenceMaker* o) { owner_ = o; }
  int NumParams() const { return desc_ ? desc_->Count() : 0; }
  ParamID IndextoID(int i) const { return desc_ ? desc_->IndextoID(i) : ParamID(-1); }
  int IDtoIndex(ParamID id) const { return desc_ ? desc_->IDtoIndex(id) : -1; }
  ParamType2 GetParameterType(ParamID id) const;
  // The id of the parameter with this internal name, or -1.
  ParamID FindParam(const MSTR& name) const;

  // Reads a value at t, narrowing valid by the value's validity; false for an unknown id or
  // a value of another type.
  BOOL GetValue(ParamID id, TimeValue t, float& v, Interval& valid, int tabIndex = 0);
  BOOL GetValue(ParamID id, TimeValue t, int& v, Interval& valid, int tabIndex = 0);
  BOOL GetValue(ParamID id, TimeValue t, Point3& v, Interval& valid, int tabIndex = 0);
  BOOL GetValue(ParamID id, TimeValue t, Matrix3& v, Interval& valid, int tabIndex = 0);
  BOOL GetValue(ParamID id, TimeValue t, INode*& v, Interval& valid, int tabIndex = 0);
  BOOL GetValue(ParamID id, TimeValue t, ReferenceTarget*& v, Interval& valid, int tabIndex = 0);
  BOOL GetValue(ParamID id, TimeValue t, PBBitmap*& v, Interval& valid, int tabIndex = 0);
  BOOL GetValue(ParamID id, TimeValue t, const MCHAR*& v, Interval& valid, int tabIndex = 0);
  // Any type, as the value record (the script layer's entry).
  BOOL GetValue(ParamID id, TimeValue t, PB2Value& v, Interval& valid, int tabIndex = 0);

  int GetInt(ParamID id, TimeValue t = 0, int tabIndex = 0);
  float GetFloat(ParamID id, TimeValue t = 0, int tabIndex = 0);
  Point3 GetPoint3(ParamID id, TimeValue t = 0, int tabIndex = 0);
  Matrix3 GetMatrix3(ParamID id, TimeValue t = 0, int tabIndex = 0);
  INode* GetINode(ParamID id, TimeValue t = 0, int tabIndex = 0);
  ReferenceTarget* GetReferenceTarget(ParamID id, TimeValue t = 0, int tabIndex = 0);
  PBBitmap* GetBitmap(ParamID id, TimeValue t = 0, int tabIndex = 0);
  const MCHAR* GetStr(ParamID id, TimeValue t = 0, int tabIndex = 0);

  // Stores a value (clamped to the range), calls the accessor's Set with the stored value,
  // records undo while holding, notifies dependents and refreshes the open panel.
  BOOL SetValue(ParamID id, TimeValue t, float v, int tabIndex = 0);
  BOOL SetValue(ParamID id, TimeValue t, int v, int tabIndex = 0);
  BOOL SetValue(ParamID id, TimeValue t, bool v, int tabIndex = 0) { return SetValue(id, t, v ? 1 : 0, tabIndex); }
  BOOL SetValue(ParamID id, TimeValue t, double v, int tabIndex = 0) { return SetValue(id, t, float(v), tabIndex); }
  BOOL SetValue(ParamID id, TimeValue t, const Point3& v, int tabIndex = 0);
  BOOL SetValue(ParamID id, TimeValue t, const Matrix3& v, int tabIndex = 0);
  BOOL SetValue(ParamID id, TimeValue t, INode* v, int tabIndex = 0);
  BOOL SetValue(ParamID id, TimeValue t, ReferenceTarget* v, int tabIndex = 0);
  BOOL SetValue(ParamID id, TimeValue t, PBBitmap* v, int tabIndex = 0);  // copied
  BOOL SetValue(ParamID id, TimeValue t, const MCHAR* v, int tabIndex = 0);
  BOOL SetValue(ParamID id, TimeValue t, const PB2Value& v, int tabIndex = 0);
  // Runs the parameter's validator (a missing one accepts); for picks and scripts.
  BOOL Validate(ParamID id, PB2Value& v, int tabIndex = 0);

  // Animation keys of animatable numeric parameters.
  int NumKeys(ParamID id) const;
  bool IsAnimated(ParamID id) const { return NumKeys(id) > 0; }
  // Every parameter (or those flagged P_RESET_DEFAULT when onlyResetFlagged) to its default.
  void ResetAll(bool onlyResetFlagged = false);

  IParamMap2* GetMap() const { return map_; }
  void SetMap(IParamMap2* m) { map_ = m; }

  // One reference per parameter: the target of reference-typed parameters, null otherwise.
  int NumRefs() override { return NumParams(); }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle r) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                             RefMessage message, BOOL propagate) override;

  SClass_ID SuperClassID() override { return PARAMETER_BLOCK2_CLASS_ID; }
  Class_ID ClassID() override;
  void GetClassName(MSTR& s) override { s = _M("ParamBlock2"); }
  RefTargetHandle Clone(RemapDir& remap) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;
  // Scene loading creates blocks before it knows their description.
  void SetDesc(ParamBlockDesc2* d);

  // Plain value access without accessor, undo or notification (undo records and loading).
  struct Slot {
    PB2Value v;
    std::vector<std::pair<TimeValue, PB2Value>> keys;  // sorted by time
  };
  Slot* GetSlot(ParamID id);

 private:
  BOOL Set(ParamID id, TimeValue t, PB2Value v, int tabIndex);
  BOOL Get(ParamID id, TimeValue t, PB2Value& v, Interval& valid, int tabIndex);
  void Store(int index, const PB2Value& v);
  void InitDefaults();
  PB2Value Sample(const Slot& s, const ParamDef& d, TimeValue t, Interval& valid) const;

  ParamBlockDesc2* desc_ = nullptr;
  ReferenceMaker* owner_ = nullptr;
  std::vector<Slot> slots_;
  IParamMap2* map_ = nullptr;
};

// Makes a block for one description, owned by its caller.
IParamBlock2* CreateParameterBlock2(ParamBlockDesc2* desc, ReferenceMaker* owner);
