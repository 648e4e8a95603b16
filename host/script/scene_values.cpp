// Nodes, instances, classes and interfaces as script values.
#include "host/script/scene_values.h"

#include <cmath>
#include <map>

#include "host/scene/hold.h"
#include "host/scene/interface.h"
#include "host/scene/object.h"
#include "host/script/ast.h"
#include "host/script/library.h"

// Script strings are UTF-8 and the host's strings are wide, and these two helpers convert between
// them.
std::string Narrow(const MSTR& s) { return WideToUtf8(s); }
MSTR Wide(const std::string& s) { return Utf8ToWide(s); }

ScriptRef::ScriptRef(ReferenceTarget* t) {
  // The script's own hold on a target is no change to the scene: keep it out of undo.
  theHold.Suspend();
  // Reference slot 0 is the script's only hold on the target.
  ReplaceReference(0, t);
  theHold.Resume();
}

// Dropping the reference is also kept out of undo.
ScriptRef::~ScriptRef() {
  theHold.Suspend();
  DeleteAllRefsFromMe();
  theHold.Resume();
}

RefResult ScriptRef::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&,
                                      RefMessage message, BOOL) {
  // Only a deletion of the held target is acted on. Every other message is ignored.
  if (message == REFMSG_TARGET_DELETED && hTarget == target_) target_ = nullptr;
  return REF_DONTCARE;
}

namespace {

// Every property read and write in this file acts at the current scene time.
TimeValue Now() { return GetCOREInterface()->GetTime(); }

// Turns a display class name into an identifier, for example "Box Thing" becomes "Box_Thing".
std::string Underscored(std::string s) {
  for (char& c : s)
    if (c == ' ') c = '_';
  return s;
}

// The packed value has red in the low byte, green in the next and blue in the third. For example,
// 0x00FF8000 gives red 0, green 128 and blue 255.
Value ColorFromRef(DWORD c) {
  return Value::color(float(c & 0xFF), float((c >> 8) & 0xFF), float((c >> 16) & 0xFF));
}

DWORD RefFromColor(const Value& v) {
  if (!v.is_color()) throw ConversionError(v, "Color");
  // Each channel is clamped to 0..255 and then rounded, so 300.4 becomes 255 and 127.6 becomes
  // 128.
  auto clamp = [](float f) { return DWORD(std::lround(std::fmin(std::fmax(f, 0.0f), 255.0f))); };
  return clamp(v.v()[0]) | (clamp(v.v()[1]) << 8) | (clamp(v.v()[2]) << 16);
}

// Euler angles in degrees, x applied first: M = Rx * Ry * Rz in the row-vector convention.
Point3 EulerOf(Matrix3 m) {
  // Translation and scale are stripped so the three rows are unit rotation axes.
  m.NoTrans();
  m.NoScale();
  // The sine is clamped to [-1, 1] so that rounding just past unit length cannot turn asin into
  // NaN. b ends up in [-90, 90] degrees.
  double b = std::asin(std::fmax(-1.0, std::fmin(1.0, -double(m[0].z))));
  double c = std::atan2(double(m[0].y), double(m[0].x));
  double a = std::atan2(double(m[1].z), double(m[2].z));
  auto deg = [](double r) { return float(r * 180.0 / 3.14159265358979323846); };
  return {deg(a), deg(b), deg(c)};
}

// Builds the matrix in the same order EulerOf reads it, so feeding the result of EulerOf back in
// gives the same rotation.
Matrix3 RotationOf(const Point3& deg) {
  return RotateXMatrix(DegToRad(deg.x)) * RotateYMatrix(DegToRad(deg.y)) *
         RotateZMatrix(DegToRad(deg.z));
}

// Each axis scale is the length of its row, so it is never negative.
Point3 ScaleOf(const Matrix3& m) { return {m[0].Length(), m[1].Length(), m[2].Length()}; }

// The transform with rotation r (degrees) and scale s, placed at p.
Matrix3 Compose(const Point3& s, const Point3& r, const Point3& p) {
  // In row-vector order the scale applies first, then the rotation, then the translation.
  Matrix3 m = ScaleMatrix(s) * RotationOf(r);
  m.SetTrans(p);
  return m;
}

IDerivedObject* DerivedOf(INode* n) {
  Object* o = n->GetObjectRef();
  // The node's object is a derived object only when a modifier stack sits on it.
  if (o && o->SuperClassID() == GEN_DERIVOB_CLASS_ID) return static_cast<IDerivedObject*>(o);
  return nullptr;
}

Object* BaseOf(INode* n) {
  IDerivedObject* d = DerivedOf(n);
  // Returns the object the stack rests on, or the node's object itself when there is no stack.
  return d ? d->GetObjRef() : n->GetObjectRef();
}

}  // namespace

namespace {

// Materials, maps and their coordinate generators are known to scripts by their internal
// names (StandardMaterial), while they show their display names (Standard).
bool ScriptUsesInternalName(SClass_ID sc) {
  return sc == MATERIAL_CLASS_ID || sc == TEXMAP_CLASS_ID || sc == UVGEN_CLASS_ID;
}

// Only materials and maps are treated as MtlBase here, which is what makes the cast in callers
// valid; UV generators are not included.
bool IsMtlBase(ReferenceTarget* t) {
  SClass_ID sc = t->SuperClassID();
  return sc == MATERIAL_CLASS_ID || sc == TEXMAP_CLASS_ID;
}

}  // namespace

// The internal name is used only when the class has one. Otherwise the display name is used with
// its spaces replaced by underscores.
std::string ScriptClassName(ClassDesc* cd) {
  if (!cd) return "UndefinedClass";
  if (ScriptUsesInternalName(cd->SuperClassID()) && cd->InternalName()) return Narrow(cd->InternalName());
  return Underscored(Narrow(cd->ClassName()));
}

// The internal-name path needs the class descriptor from the directory. If the descriptor is not
// found, this falls back to the instance's own class name.
std::string ScriptClassName(Animatable* a) {
  if (!a) return "UndefinedClass";
  if (ScriptUsesInternalName(a->SuperClassID()))
    if (ClassDesc* cd = ClassDirectory::Get().FindClass(a->SuperClassID(), a->ClassID()))
      return ScriptClassName(cd);
  MSTR n;
  a->GetClassName(n);
  return Underscored(Narrow(n));
}

namespace {

// The hooks are stored per interpreter as an extension named "instanceProps", keyed by superclass.
struct InstancePropsTable : Interp::Extension {
  std::map<SClass_ID, InstanceProps> bySuperClass;
};

}  // namespace

// The table is created on the first registration. Registering the same superclass again replaces
// its hooks.
void RegisterInstanceProps(Interp& ip, SClass_ID sclass, const InstanceProps& props) {
  auto* table = static_cast<InstancePropsTable*>(ip.GetExtension("instanceProps"));
  if (!table) {
    auto made = std::make_unique<InstancePropsTable>();
    table = made.get();
    ip.SetExtension("instanceProps", std::move(made));
  }
  table->bySuperClass[sclass] = props;
}

const InstanceProps* FindInstanceProps(Interp& ip, SClass_ID sclass) {
  auto* table = static_cast<InstancePropsTable*>(ip.GetExtension("instanceProps"));
  if (!table) return nullptr;
  auto it = table->bySuperClass.find(sclass);
  return it == table->bySuperClass.end() ? nullptr : &it->second;
}

// The order is: the registered set hook (which may decline by returning false), then the name of a
// material or map, then the parameter blocks. The result is false only when none of them takes the
// value.
bool SetInstanceProperty(Interp& ip, ReferenceTarget* t, const std::string& name, const Value& v) {
  const InstanceProps* props = FindInstanceProps(ip, t->SuperClassID());
  if (props && props->set && props->set(ip, t, name, v)) return true;
  if (name == "name" && IsMtlBase(t)) {
    static_cast<MtlBase*>(t)->SetName(Wide(v.to_string()));
    return true;
  }
  return SetParameter(ip, t, name, v);
}

// A null node gives the undefined value.
Value NodeToValue(INode* n) { return n ? Value::object(new NodeValue(n)) : Value(); }
Value InstanceToValue(ReferenceTarget* t) {
  if (!t) return Value();
  // Nodes become NodeValue so that node properties such as position apply to them.
  if (t->SuperClassID() == BASENODE_CLASS_ID) return NodeToValue(static_cast<INode*>(t));
  return Value::object(new InstanceValue(t));
}

// The exact name is tried first. Then underscores become spaces, so "Box_Thing" also finds "Box
// Thing". The second lookup runs only if the name contained an underscore.
ClassDesc* FindSceneClass(const std::string& name) {
  ClassDirectory& dir = ClassDirectory::Get();
  if (ClassDesc* cd = dir.FindClassByName(Wide(name))) return cd;
  std::string spaced = name;
  for (char& c : spaced)
    if (c == '_') c = ' ';
  return spaced == name ? nullptr : dir.FindClassByName(Wide(spaced));
}

ReferenceTarget* ValueToInstance(const Value& v, const char* fn) {
  if (v.is_object()) {
    if (auto* iv = dynamic_cast<InstanceValue*>(v.obj())) return iv->target();
    // A node value stands for its base object here, not for the node itself.
    if (v.obj()->is_node_value()) return BaseOf(v.obj()->node());
  }
  throw TypeError(fn, v, "an object, modifier or material");
}

// Parameter values.
namespace {

// Colors are scaled from 0..1 to 0..255, so 0.5 becomes 127.5. A type not listed gives the
// undefined value.
Value ParamToValue(const PB2Value& p, ParamType2 type) {
  switch (type) {
    case TYPE_INT:
    case TYPE_INDEX:
    case TYPE_RADIOBTN_INDEX:
    case TYPE_TIMEVALUE: return Value::integer(p.i);
    case TYPE_BOOL: return Value::boolean(p.i != 0);
    case TYPE_FLOAT:
    case TYPE_WORLD:
    case TYPE_ANGLE:
    case TYPE_PCNT_FRAC: return Value::flt(p.f);
    case TYPE_POINT3: return Value::point3(p.p);
    case TYPE_RGBA: return Value::color(p.p.x * 255.0f, p.p.y * 255.0f, p.p.z * 255.0f);
    case TYPE_MATRIX3: return Value::matrix3(p.m);
    case TYPE_STRING:
    case TYPE_FILENAME: return Value::string(Narrow(p.s));
    case TYPE_INODE:
    case TYPE_MTL:
    case TYPE_TEXMAP:
    case TYPE_REFTARG: return InstanceToValue(p.r);
    case TYPE_BITMAP: return p.bm ? BitmapFileValue(p.bm->bi.Name()) : Value();
  }
  return Value();
}

PB2Value ValueToParam(const Value& v, ParamType2 type) {
  PB2Value p;
  switch (type) {
    case TYPE_INT:
    case TYPE_INDEX:
    case TYPE_RADIOBTN_INDEX:
    // Booleans become 1 or 0 for integer parameters. Any other value goes through to_int.
    case TYPE_TIMEVALUE: return PB2Value::Int(v.is_bool() ? (v.b() ? 1 : 0) : v.to_int());
    // For a boolean parameter a number counts as true when it is nonzero.
    case TYPE_BOOL: return PB2Value::Int(v.is_number() ? (v.to_int() != 0) : v.to_bool());
    case TYPE_FLOAT:
    case TYPE_WORLD:
    case TYPE_ANGLE:
    case TYPE_PCNT_FRAC: return PB2Value::Float(v.to_float());
    case TYPE_POINT3: return PB2Value::Pt(v.to_point3());
    case TYPE_RGBA: {
      Color c = v.to_color();
      return PB2Value::Pt({c.r, c.g, c.b});
    }
    case TYPE_MATRIX3: p.m = v.to_matrix3(); return p;
    case TYPE_STRING:
    case TYPE_FILENAME: return PB2Value::Str(Wide(v.to_string()));
    case TYPE_INODE:
      // The undefined value clears the reference.
      if (v.is_undefined()) return PB2Value::Ref(nullptr);
      return PB2Value::Ref(v.to_node());
    case TYPE_MTL:
    case TYPE_TEXMAP:
    case TYPE_REFTARG:
      if (v.is_undefined()) return PB2Value::Ref(nullptr);
      return PB2Value::Ref(ValueToInstance(v, "parameter"));
    case TYPE_BITMAP: {
      // The block keeps the file's name and loads it when asked; the caller frees p.bm.
      MSTR file;
      // The undefined value leaves the bitmap null. A string is taken as a file name, and any
      // other value must be a bitmap with a file.
      if (v.is_undefined()) return p;
      if (v.is_string()) file = Wide(v.str());
      else if (!BitmapValueFile(v, &file)) throw ConversionError(v, "BitMap");
      p.bm = new PBBitmap(BitmapInfo(file));
      return p;
    }
  }
  return p;
}

}  // namespace

// Parameter blocks are searched in order, and the first block that has the name answers. If that
// block's GetValue fails, *found stays true and the undefined value is returned. *found is false
// only when no block has the name.
Value GetParameter(Interp&, Animatable* a, const std::string& name, bool* found) {
  *found = false;
  MSTR wname = Wide(name);
  for (int b = 0; a && b < a->NumParamBlocks(); ++b) {
    IParamBlock2* pb = a->GetParamBlock(b);
    if (!pb) continue;
    ParamID id = pb->FindParam(wname);
    if (id < 0) continue;
    *found = true;
    PB2Value v;
    // The validity interval is required by the call but not used.
    Interval valid = FOREVER;
    if (!pb->GetValue(id, Now(), v, valid)) return Value();
    return ParamToValue(v, pb->GetParameterType(id));
  }
  return Value();
}

// Uses the same block search as GetParameter and returns true once the first block with the name
// has taken the value. It returns false when no block has the name, so the caller can try
// elsewhere or raise an error.
bool SetParameter(Interp&, Animatable* a, const std::string& name, const Value& v) {
  MSTR wname = Wide(name);
  for (int b = 0; a && b < a->NumParamBlocks(); ++b) {
    IParamBlock2* pb = a->GetParamBlock(b);
    if (!pb) continue;
    ParamID id = pb->FindParam(wname);
    if (id < 0) continue;
    ParamType2 type = pb->GetParameterType(id);
    PB2Value p = ValueToParam(v, type);
    // Taking ownership here frees the bitmap on every exit, including the throws below.
    std::unique_ptr<PBBitmap> bitmap(p.bm);  // the block stores a copy
    // A node offered by a script passes the validator as a pick would; clearing never asks.
    if (type == TYPE_INODE && p.r && !pb->Validate(id, p))
      throw RuntimeError("the parameter " + name + " refuses ", v);
    // The block refuses a target of the wrong kind (a material offered as a map).
    if (!pb->SetValue(id, Now(), p) && IsRefParamType(type))
      throw ConversionError(v, type == TYPE_MTL      ? "Material"
                               : type == TYPE_TEXMAP ? "TextureMap"
                               : type == TYPE_INODE  ? "Node"
                                                     : "MAXObject");
    return true;
  }
  return false;
}

// Nodes.
INode* NodeValue::raw() const {
  // A node that is still held but marked deleted counts as gone, just like a cleared reference.
  auto* n = static_cast<INode*>(ref_->Get());
  return n && !n->IsDeleted() ? n : nullptr;
}

// Callers that need a live node use node(). print_form and class_name use raw() so that a deleted
// node can still be shown.
INode* NodeValue::node() const {
  INode* n = raw();
  if (!n) throw DeletedObjectError();
  return n;
}

std::string NodeValue::class_name() const {
  INode* n = raw();
  // The class comes from the base object, so a node whose base object is a box reports that box's
  // class.
  return n ? ScriptClassName(BaseOf(n)) : "Node";
}

std::string NodeValue::print_form() const {
  INode* n = raw();
  if (!n) return "<Deleted scene node>";
  Point3 p = n->GetNodeTM(Now()).GetTrans();
  char pos[128];
  // The output looks like "$Box:Box001 @ [0.000000,0.000000,10.000000]", using the world position.
  std::snprintf(pos, sizeof pos, "[%f,%f,%f]", double(p.x), double(p.y), double(p.z));
  std::string r = "$";
  r += class_name();
  r += ':';
  r += Narrow(n->GetName());
  r += " @ ";
  r += pos;
  return r;
}

bool NodeValue::equals(const ScriptObject& other) const {
  auto* o = dynamic_cast<const NodeValue*>(&other);
  // Compares the held targets, not names, so two values for the same node are equal.
  return o && o->ref_->Get() == ref_->Get();
}

// Names are compared exactly, so callers pass them in lower case, which is also how modifier class
// names are matched below.
Value NodeValue::get_prop(Interp& ip, const std::string& name) {
  INode* n = node();
  TimeValue t = Now();
  Matrix3 tm = n->GetNodeTM(t);
  if (name == "name") return Value::string(Narrow(n->GetName()));
  if (name == "pos" || name == "position") return Value::point3(tm.GetTrans());
  if (name == "rotation") return Value::point3(EulerOf(tm));
  if (name == "scale") return Value::point3(ScaleOf(tm));
  if (name == "transform") return Value::matrix3(tm);
  if (name == "objectoffsetpos") return Value::point3(n->GetObjOffsetPos());
  if (name == "objectoffsetrot") {
    Matrix3 r;
    n->GetObjOffsetRot().MakeMatrix(r);
    return Value::point3(EulerOf(r));
  }
  if (name == "objectoffsetscale") return Value::point3(n->GetObjOffsetScale().s);
  if (name == "parent") {
    INode* p = n->GetParentNode();
    // A child of the scene root reports an undefined parent.
    return p && !p->IsRootNode() ? NodeToValue(p) : Value();
  }
  if (name == "children") {
    std::vector<Value> kids;
    for (int i = 0; i < n->NumberOfChildren(); ++i) kids.push_back(NodeToValue(n->GetChildNode(i)));
    return Value::array(std::move(kids));
  }
  if (name == "material") return InstanceToValue(n->GetMtl());
  if (name == "isselected") return Value::boolean(n->Selected() != 0);
  if (name == "ishidden") return Value::boolean(n->IsHidden() != 0);
  if (name == "layer") return Value::string(Narrow(n->GetLayerName()));
  if (name == "wirecolor") return ColorFromRef(n->GetWireColor());
  if (name == "isgrouphead") return Value::boolean(n->IsGroupHead() != 0);
  if (name == "modifiers") {
    std::vector<Value> mods;
    if (IDerivedObject* d = DerivedOf(n))
      for (int i = 0; i < d->NumModifiers(); ++i) mods.push_back(InstanceToValue(d->GetModifier(i)));
    return Value::array(std::move(mods));
  }
  if (name == "baseobject") return InstanceToValue(BaseOf(n));
  // As the host does: the base object's parameters, then a modifier by its class name.
  bool found;
  Value v = GetParameter(ip, BaseOf(n), name, &found);
  if (found) return v;
  // A modifier is matched by its lower-cased script class name, and the first match on the stack
  // wins. For example, "bend" finds a Bend modifier.
  if (IDerivedObject* d = DerivedOf(n))
    for (int i = 0; i < d->NumModifiers(); ++i)
      if (ToLowerAscii(ScriptClassName(d->GetModifier(i))) == name)
        return InstanceToValue(d->GetModifier(i));
  throw UnknownPropertyError(name, Value::object(this));
}

// Position, rotation and scale are each rebuilt from the current value of the other two. For
// example, setting the rotation keeps the node's position and scale.
void NodeValue::set_prop(Interp& ip, const std::string& name, const Value& v) {
  INode* n = node();
  TimeValue t = Now();
  Matrix3 tm = n->GetNodeTM(t);
  if (name == "name") {
    n->SetName(Wide(v.to_string()).c_str());
  } else if (name == "pos" || name == "position") {
    tm.SetTrans(v.to_point3());
    n->SetNodeTM(t, tm);
  } else if (name == "rotation") {
    n->SetNodeTM(t, Compose(ScaleOf(tm), v.to_point3(), tm.GetTrans()));
  } else if (name == "scale") {
    n->SetNodeTM(t, Compose(v.to_point3(), EulerOf(tm), tm.GetTrans()));
  } else if (name == "transform") {
    n->SetNodeTM(t, v.to_matrix3());
  } else if (name == "objectoffsetpos") {
    n->SetObjOffsetPos(v.to_point3());
  } else if (name == "objectoffsetrot") {
    n->SetObjOffsetRot(Quat(RotationOf(v.to_point3())));
  } else if (name == "objectoffsetscale") {
    n->SetObjOffsetScale(ScaleValue(v.to_point3()));
  } else if (name == "parent") {
    if (v.is_undefined()) {
      // Setting the parent to undefined detaches the node from its parent.
      n->Detach(t, 1);
    } else {
      INode* p = v.to_node();
      // Walks up from the new parent, which also catches p == n, so a cycle can never form.
      for (INode* a = p; a; a = a->GetParentNode())
        if (a == n) throw RuntimeError("a node cannot be its own ancestor");
      p->AttachChild(n, 1);
    }
  } else if (name == "material") {
    if (v.is_undefined()) {
      n->SetMtl(nullptr);
    } else {
      ReferenceTarget* m = ValueToInstance(v, "material");
      // Only materials are accepted; a map or any other instance is refused.
      if (m->SuperClassID() != MATERIAL_CLASS_ID) throw ConversionError(v, "Material");
      n->SetMtl(static_cast<Mtl*>(m));
    }
  } else if (name == "isselected") {
    if (v.to_bool())
      GetCOREInterface()->SelectNode(n, 0);
    else
      GetCOREInterface()->DeSelectNode(n);
  } else if (name == "ishidden") {
    n->Hide(v.to_bool());
  } else if (name == "layer") {
    // The value's display text becomes the layer name.
    n->SetLayerName(Wide(v.format_form()).c_str());
  } else if (name == "wirecolor") {
    n->SetWireColor(RefFromColor(v));
  } else if (!SetParameter(ip, BaseOf(n), name, v)) {
    throw UnknownPropertyError(name, Value::object(this));
  }
}

// Instances.
ReferenceTarget* InstanceValue::target() const {
  ReferenceTarget* t = ref_->Get();
  if (!t) throw DeletedObjectError();
  return t;
}

std::string InstanceValue::class_name() const {
  ReferenceTarget* t = ref_->Get();
  return t ? ScriptClassName(t) : "UndefinedClass";
}

std::string InstanceValue::print_form() const {
  ReferenceTarget* t = ref_->Get();
  if (!t) return "<Deleted object>";
  std::string cls = ScriptClassName(t);
  // Materials and maps print their own name and then their display class, for example
  // "Rock:Standard". Other instances print the script class twice.
  if (IsMtlBase(t)) return Narrow(static_cast<MtlBase*>(t)->GetName()) + ":" + Narrow(t->ClassName());
  return cls + ":" + cls;
}

bool InstanceValue::equals(const ScriptObject& other) const {
  auto* o = dynamic_cast<const InstanceValue*>(&other);
  return o && o->ref_->Get() == ref_->Get();
}

namespace {

// A mixin interface of the instance's class that has a function or property of that name.
FPInterfaceDesc* FindMixin(ReferenceTarget* t, const std::string& name, bool* is_fn) {
  MSTR wname = Wide(name);
  for (FPInterfaceDesc* d : RegisteredFPInterfaces()) {
    // Only mixin interfaces are considered, in registry order, and the first match wins.
    if (!(d->Flags() & FP_MIXIN)) continue;
    ClassDesc* cd = d->GetClassDesc();
    // An interface tied to a class must match both the class ID and the superclass ID. An
    // interface with no class is not filtered here.
    if (cd && (cd->ClassID() != t->ClassID() || cd->SuperClassID() != t->SuperClassID())) continue;
    if (!t->GetInterface(d->GetID())) continue;
    // A function name takes precedence over a property name. The interface's own name also
    // matches, with is_fn set to false.
    if (d->FindFunction(wname)) {
      *is_fn = true;
      return d;
    }
    if (d->FindProperty(wname) || EqualsNoCase(d->InternalName(), wname)) {
      *is_fn = false;
      return d;
    }
  }
  return nullptr;
}

}  // namespace

// The order is: the registered get hook, then the name of a material or map, then parameters, then
// mixin interfaces.
Value InstanceValue::get_prop(Interp& ip, const std::string& name) {
  ReferenceTarget* t = target();
  if (const InstanceProps* props = FindInstanceProps(ip, t->SuperClassID()); props && props->get) {
    Value out;
    if (props->get(ip, t, name, &out)) return out;
  }
  if (name == "name" && IsMtlBase(t)) return Value::string(Narrow(static_cast<MtlBase*>(t)->GetName()));
  bool found;
  Value v = GetParameter(ip, t, name, &found);
  if (found) return v;
  bool is_fn = false;
  if (FPInterfaceDesc* d = FindMixin(t, name, &is_fn)) {
    InterfaceValue* iface = new InterfaceValue(d, Value::object(this));
    Value keep = Value::object(iface);
    // When the name is the interface's own name and not a member of it, the interface value itself
    // is returned so that its members can be reached from it.
    if (EqualsNoCase(d->InternalName(), Wide(name)) && !is_fn && !d->FindProperty(Wide(name)))
      return keep;
    return iface->get_prop(ip, name);
  }
  throw UnknownPropertyError(name, Value::object(this));
}

void InstanceValue::set_prop(Interp& ip, const std::string& name, const Value& v) {
  ReferenceTarget* t = target();
  if (SetInstanceProperty(ip, t, name, v)) return;
  bool is_fn = false;
  // Only mixin properties can be set; a name that matches a function falls through to the error.
  if (FPInterfaceDesc* d = FindMixin(t, name, &is_fn); d && !is_fn) {
    Value keep = Value::object(new InterfaceValue(d, Value::object(this)));
    keep.obj()->set_prop(ip, name, v);
    return;
  }
  throw UnknownPropertyError(name, Value::object(this));
}

// Indexing works only through a registered hook. Without one, the base class handles it.
Value InstanceValue::get_index(Interp& ip, const Value& index) {
  ReferenceTarget* t = target();
  const InstanceProps* props = FindInstanceProps(ip, t->SuperClassID());
  Value out;
  if (props && props->get_index && props->get_index(ip, t, index, &out)) return out;
  return ScriptObject::get_index(ip, index);
}

void InstanceValue::set_index(Interp& ip, const Value& index, const Value& v) {
  ReferenceTarget* t = target();
  const InstanceProps* props = FindInstanceProps(ip, t->SuperClassID());
  if (props && props->set_index && props->set_index(ip, t, index, v)) return;
  ScriptObject::set_index(ip, index, v);
}

// Classes.
std::string SceneClassValue::print_form() const { return ScriptClassName(cd_); }

// The category is chosen by superclass, and any other superclass reports "MAXClass".
std::string SceneClassValue::class_name() const {
  switch (cd_->SuperClassID()) {
    case GEOMOBJECT_CLASS_ID: return "GeometryClass";
    case SHAPE_CLASS_ID: return "Shape";
    case OSM_CLASS_ID: return "Modifier";
    case WSM_CLASS_ID: return "SpacewarpModifier";
    case WSM_OBJECT_CLASS_ID: return "SpacewarpObject";
    case MATERIAL_CLASS_ID: return "Material";
    case TEXMAP_CLASS_ID: return "TextureMap";
    case UVGEN_CLASS_ID: return "UVGenClass";
    case HELPER_CLASS_ID: return "Helper";
    default: return "MAXClass";
  }
}

bool SceneClassValue::equals(const ScriptObject& other) const {
  auto* o = dynamic_cast<const SceneClassValue*>(&other);
  return o && o->cd_ == cd_;
}

// Interfaces and their methods.
namespace {

// Only the listed types convert; any other type throws. An undefined value for a node argument
// passes null.
FPValue ToFP(const Value& v, int type) {
  switch (type) {
    case TYPE_BOOL: return FPValue::Bool(v.to_bool());
    case TYPE_INT:
    case TYPE_INDEX: return FPValue::Int(v.to_int());
    case TYPE_FLOAT:
    case TYPE_WORLD:
    case TYPE_ANGLE: return FPValue::Float(v.to_float());
    case TYPE_STRING:
    case TYPE_FILENAME: return FPValue::Str(Wide(v.to_string()));
    case TYPE_POINT3: {
      FPValue f;
      f.type = TYPE_POINT3;
      f.p = v.to_point3();
      return f;
    }
    case TYPE_INODE: {
      FPValue f;
      f.type = TYPE_INODE;
      f.n = v.is_undefined() ? nullptr : v.to_node();
      return f;
    }
    default: throw ConversionError(v, "interface argument");
  }
}

// A result type not listed gives the ok value, so such a call still returns something.
Value FromFP(const FPValue& f) {
  switch (f.type) {
    case TYPE_BOOL: return Value::boolean(f.i != 0);
    case TYPE_INT:
    case TYPE_INDEX: return Value::integer(f.i);
    case TYPE_FLOAT:
    case TYPE_WORLD:
    case TYPE_ANGLE: return Value::flt(f.f);
    case TYPE_STRING:
    case TYPE_FILENAME: return Value::string(Narrow(f.s));
    case TYPE_POINT3: return Value::point3(f.p);
    case TYPE_INODE: return NodeToValue(f.n);
    default: return Value::ok();
  }
}

class MethodValue : public ScriptObject {
 public:
  // Holding the interface value keeps the interface and its owner alive for as long as the method
  // value exists.
  MethodValue(Value iface, const FPFunctionDef* fn) : iface_(std::move(iface)), fn_(fn) {}
  std::string print_form() const override {
    auto* i = static_cast<InterfaceValue*>(iface_.obj());
    return Narrow(i->desc()->InternalName()) + "." + Narrow(fn_->internal_name) + "()";
  }
  std::string class_name() const override { return "InterfaceFunction"; }
  bool callable() const override { return true; }
  Value call(Interp&, const CallArgs& args) override {
    auto* i = static_cast<InterfaceValue*>(iface_.obj());
    std::string fname = Narrow(i->desc()->InternalName()) + "." + Narrow(fn_->internal_name);
    // Only positional arguments are counted, and the count must be exact.
    if (args.size() != int(fn_->params.size()))
      throw ArgCountError(fname, int(fn_->params.size()), args.size());
    FPParams p;
    for (size_t k = 0; k < fn_->params.size(); ++k)
      p.params.push_back(ToFP(args[int(k)], fn_->params[k].type));
    // The interface is resolved on every call, so an owner that has since lost the interface
    // raises an error instead of being called.
    FPInterface* fpi = i->Resolve();
    FPValue result;
    // The result type is set before Invoke so the call knows what kind of value to fill in.
    result.type = fn_->result_type;
    FPStatus s = fpi->Invoke(fn_->id, Now(), result, &p);
    if (s == FPS_NO_SUCH_FUNCTION) throw RuntimeError("no such interface function: " + fname);
    if (s != FPS_OK) throw RuntimeError(fname + " failed");
    return FromFP(result);
  }

 private:
  Value iface_;
  const FPFunctionDef* fn_;
};

}  // namespace

std::string InterfaceValue::print_form() const {
  return "<Interface:" + Narrow(desc_->InternalName()) + ">";
}

bool InterfaceValue::equals(const ScriptObject& other) const {
  auto* o = dynamic_cast<const InterfaceValue*>(&other);
  // Two interface values are equal only when both the descriptor and the owner match.
  return o && o->desc_ == desc_ && ValuesEqual(o->owner_, owner_);
}

FPInterface* InterfaceValue::Resolve() const {
  // With no owner the interface is static, and the descriptor itself is the interface.
  if (owner_.is_undefined()) return desc_;
  // The owner must still be an instance or a node; a node resolves through its base object.
  ReferenceTarget* t = ValueToInstance(owner_, "interface");
  auto* fpi = dynamic_cast<FPInterface*>(t->GetInterface(desc_->GetID()));
  if (!fpi) throw RuntimeError("the object no longer has the interface " + Narrow(desc_->InternalName()));
  return fpi;
}

Value InterfaceValue::get_prop(Interp&, const std::string& name) {
  MSTR wname = Wide(name);
  // A property takes precedence over a function with the same name.
  if (const FPPropertyDef* p = desc_->FindProperty(wname)) {
    FPValue result;
    result.type = p->type;
    if (Resolve()->Invoke(p->getter, Now(), result) != FPS_OK)
      throw RuntimeError("cannot read " + Narrow(desc_->InternalName()) + "." + name);
    return FromFP(result);
  }
  if (const FPFunctionDef* f = desc_->FindFunction(wname))
    return Value::object(new MethodValue(Value::object(this), f));
  throw UnknownPropertyError(name, Value::object(this));
}

void InterfaceValue::set_prop(Interp&, const std::string& name, const Value& v) {
  const FPPropertyDef* p = desc_->FindProperty(Wide(name));
  if (!p) throw UnknownPropertyError(name, Value::object(this));
  // Read-only properties are refused before the value is converted.
  if (p->setter == FP_NO_FUNCTION)
    throw RuntimeError(Narrow(desc_->InternalName()) + "." + name + " is read-only");
  FPParams params;
  params.params.push_back(ToFP(v, p->type));
  FPValue result;
  if (Resolve()->Invoke(p->setter, Now(), result, &params) != FPS_OK)
    throw RuntimeError("cannot set " + Narrow(desc_->InternalName()) + "." + name);
}
