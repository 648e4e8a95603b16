// The scene side of the library: making objects and nodes by class, node paths, node
// functions (modifiers, conversion, selection, hierarchy, copies), collections, shapes and
// meshes from data. Each library part registers itself from RegisterSceneLibrary.
#include "host/scene/hold.h"
#include "host/scene/interface.h"
#include "host/scene/object.h"
#include "host/script/ast.h"
#include "host/script/library.h"
#include "host/script/scene_lib.h"
#include "host/script/scene_values.h"

namespace {

using lib::Want;

TimeValue Now() { return GetCOREInterface()->GetTime(); }
// The host interface; every scene change in this file goes through it.
Interface* Core() { return GetCOREInterface(); }

// Keywords every object constructor takes besides its parameters.
bool ApplyNodeKeyword(Interp& ip, INode* n, const KeyArg& k) {
  // Node keywords are routed through the node value's property setter, the same path a script
  // takes when setting them on the node; false tells the caller the key is an object parameter
  // instead.
  if (k.name == "name" || k.name == "pos" || k.name == "wirecolor" || k.name == "parent" ||
      k.name == "transform" || k.name == "rotation" || k.name == "scale" ||
      k.name == "ishidden" || k.name == "layer" || k.name == "material") {
    Value nv = NodeToValue(n);
    nv.obj()->set_prop(ip, k.name, k.value);
    return true;
  }
  return false;
}

void ApplyParameters(Interp& ip, Animatable* a, const CallArgs& args, INode* node,
                     const std::string& cls) {
  // Each keyword is offered to the node first, when there is one, then to the object's parameters;
  // an unknown name throws, leaving earlier keywords applied.
  for (int k = 0; k < args.num_keys(); ++k) {
    const KeyArg& key = args.key_at(k);
    if (node && ApplyNodeKeyword(ip, node, key)) continue;
    if (!SetParameter(ip, a, key.name, key.value))
      throw RuntimeError(cls + " has no parameter " + key.name);
  }
}

}  // namespace

// Makes a node for an object just created, named after base ("Box001").
INode* scenelib::MakeNode(Object* obj, const std::string& base) {
  // The host makes a unique name from base, such as "Box001" from "Box".
  return Core()->CreateObjectNode(obj, Wide(base).c_str());
}

Value SceneClassValue::call(Interp& ip, const CallArgs& args) {
  std::string cls = ScriptClassName(cd_);
  // Object constructors take keywords only; any positional argument is an error.
  if (args.size() != 0) throw ArgCountError(cls, 0, args.size());
  void* made = cd_->Create(FALSE);
  if (!made) throw RuntimeError("cannot create " + cls);
  // Exporters cannot be made by call; the message points scripts to exportFile.
  if (cd_->SuperClassID() == SCENE_EXPORT_CLASS_ID)
    throw RuntimeError(cls + " is an exporter: use exportFile using:" + cls);
  auto* a = static_cast<Animatable*>(made);
  // Anything that is not a reference target is freed before throwing.
  if (!a->IsRefTarget()) {
    a->DeleteThis();
    throw RuntimeError("cannot create " + cls);
  }
  auto* t = static_cast<ReferenceTarget*>(a);
  SClass_ID sc = cd_->SuperClassID();
  // Only objects of these superclasses get a node in the scene; every other class is returned as a
  // bare instance value.
  bool placed = sc == GEOMOBJECT_CLASS_ID || sc == SHAPE_CLASS_ID || sc == HELPER_CLASS_ID ||
                sc == WSM_OBJECT_CLASS_ID;
  if (!placed) {
    Value v = InstanceToValue(t);  // holds the instance from here on
    // The superclass's created hook runs before the keywords, so keywords can change what the hook
    // set.
    if (const InstanceProps* props = FindInstanceProps(ip, sc); props && props->created)
      props->created(ip, t, args);
    for (int k = 0; k < args.num_keys(); ++k) {
      const KeyArg& key = args.key_at(k);
      if (!SetInstanceProperty(ip, t, key.name, key.value))
        throw RuntimeError(cls + " has no parameter " + key.name);
    }
    return v;
  }
  auto* obj = static_cast<Object*>(t);
  MSTR base = obj->GetObjectName();
  // The node is named after the object's own name, or the class name when that is empty.
  INode* n = Core()->CreateObjectNode(obj, base.empty() ? cd_->ClassName() : base.c_str());
  Value v = NodeToValue(n);
  try {
    ApplyParameters(ip, obj, args, n, cls);
  } catch (...) {
    // Deleting the node here also keeps a half-set object out of the scene.
    Core()->DeleteNode(n);  // no half-made node stays behind
    throw;
  }
  return v;
}

namespace {

// $Name, $'Name with spaces'; a wildcard gives the array of matching nodes.
Value ResolvePath(Interp& ip, const std::string& path) {
  (void)ip;
  // An empty path means the selection: a single selected node comes back on its own, otherwise an
  // array, empty when nothing is selected.
  if (path.empty()) {
    std::vector<Value> sel;
    for (int i = 0; i < Core()->GetSelNodeCount(); ++i) sel.push_back(NodeToValue(Core()->GetSelNode(i)));
    return sel.size() == 1 ? sel[0] : Value::array(std::move(sel));
  }
  // Wildcards call the script-level matchPattern global on each node name, so matching follows
  // that function; hits keep the order of AllNodes.
  if (path.find_first_of("*?") != std::string::npos) {
    std::vector<Value> hits;
    Value pat = Value::string(path);
    for (INode* n : Core()->AllNodes()) {
      Value nm = Value::string(Narrow(n->GetName()));
      KeyArg key{"pattern", pat};
      Value r = ip.ReadGlobal(ip.Global("matchPattern")).obj()->call(ip, CallArgs(&nm, 1, &key, 1));
      if (r.b()) hits.push_back(NodeToValue(n));
    }
    return Value::array(std::move(hits));
  }
  // A plain name is looked up exactly with GetINodeByName.
  return NodeToValue(Core()->GetINodeByName(Wide(path).c_str()));
}

Value LateGlobal(Interp& ip, const std::string& name) {
  (void)ip;
  MSTR w = Wide(name);
  // An unknown global is tried first against core function-published interfaces, ignoring case,
  // then against scene class names; an empty value means neither matched.
  for (FPInterfaceDesc* d : RegisteredFPInterfaces())
    if ((d->Flags() & FP_CORE) && EqualsNoCase(d->InternalName(), w))
      return Value::object(new InterfaceValue(d, Value()));
  if (ClassDesc* cd = FindSceneClass(name)) return Value::object(new SceneClassValue(cd));
  return Value();
}

// Accepts one node or an array; each array element must itself convert to a node.
std::vector<INode*> NodesOf(const Value& v, const char* fn) {
  std::vector<INode*> out;
  if (v.is_array()) {
    for (auto& e : v.arr().items) out.push_back(e.to_node());
  } else if (v.is_node()) {
    out.push_back(v.to_node());
  } else {
    throw TypeError(fn, v, "Node");
  }
  return out;
}

Modifier* AsModifier(const Value& v, const char* fn) {
  // Node values are turned away before ValueToInstance; only OSM and WSM superclasses count as
  // modifiers.
  ReferenceTarget* t = v.is_node() ? nullptr : ValueToInstance(v, fn);
  if (!t || (t->SuperClassID() != OSM_CLASS_ID && t->SuperClassID() != WSM_CLASS_ID))
    throw TypeError(fn, v, "Modifier");
  return static_cast<Modifier*>(t);
}

Value AddModifierFn(Interp&, const CallArgs& a) {
  Want("addModifier", 2, a);
  Modifier* m = AsModifier(a[1], "addModifier");
  // The before keyword defaults to 0.
  int before = a.key_or("before", Value::integer(0)).to_int();
  bool ok = true;
  // The call comes before && ok, so every node is tried even after one fails; the error is raised
  // only after the loop.
  for (INode* n : NodesOf(a[0], "addModifier")) ok = Core()->AddModifier(n, m, before) && ok;
  if (!ok) throw RuntimeError("addModifier: the modifier does not apply to ", a[0]);
  return Value::ok();
}

Value DeleteModifierFn(Interp&, const CallArgs& a) {
  Want("deleteModifier", 2, a);
  INode* n = a[0].to_node();
  bool ok;
  if (a[1].is_number()) {
    // Scripts count from 1 at the top of the stack; the host counts from 0.
    ok = Core()->DeleteModifier(n, a[1].to_int() - 1);  // 1 is the top of the stack
  } else {
    ok = Core()->DeleteModifier(n, AsModifier(a[1], "deleteModifier"));
  }
  return Value::boolean(ok);
}

Value CollapseStack(Interp&, const CallArgs& a) {
  Want("collapseStack", 1, a);
  for (INode* n : NodesOf(a[0], "collapseStack")) Core()->CollapseNode(n);
  return Value::ok();
}

// The node's evaluated result becomes its base object, as the given class.
Value ConvertNode(const CallArgs& a, const char* fn, Class_ID cls) {
  Want(fn, 1, a);
  for (INode* n : NodesOf(a[0], fn)) {
    // Collapsing first makes the base object hold the evaluated result; a node that cannot convert
    // throws after earlier nodes in the array were already converted.
    Core()->CollapseNode(n);
    Object* base = n->GetObjectRef();
    if (!base || !base->CanConvertToType(cls)) throw RuntimeError(std::string(fn) + ": cannot convert ", a[0]);
    Object* conv = base->ConvertToType(Now(), cls);
    // The base is replaced only when conversion produced a new object.
    if (conv && conv != base) n->SetObjectRef(conv);
  }
  return Value::ok();
}
Value ConvertToPoly(Interp&, const CallArgs& a) { return ConvertNode(a, "convertToPoly", polyObjectClassID); }
Value ConvertToMesh(Interp&, const CallArgs& a) { return ConvertNode(a, "convertToMesh", triObjectClassID); }
Value ConvertToSplineShape(Interp&, const CallArgs& a) {
  return ConvertNode(a, "convertToSplineShape", splineShapeClassID);
}

Value DeleteFn(Interp&, const CallArgs& a) {
  Want("delete", 1, a);
  std::vector<INode*> nodes = NodesOf(a[0], "delete");
  for (INode* n : nodes) Core()->DeleteNode(n);
  // Returns how many nodes were passed, counted before deletion.
  return Value::integer(int(nodes.size()));
}

Value SelectFn(Interp&, const CallArgs& a) {
  Want("select", 1, a);
  // select replaces the selection; selectMore below adds to it.
  Core()->ClearNodeSelection();
  for (INode* n : NodesOf(a[0], "select")) Core()->SelectNode(n, 0);
  return Value::ok();
}

Value SelectMore(Interp&, const CallArgs& a) {
  Want("selectMore", 1, a);
  for (INode* n : NodesOf(a[0], "selectMore")) Core()->SelectNode(n, 0);
  return Value::ok();
}

Value ClearSelection(Interp&, const CallArgs& a) {
  Want("clearSelection", 0, a);
  Core()->ClearNodeSelection();
  return Value::ok();
}

Value GetNodeByName(Interp&, const CallArgs& a) {
  Want("getNodeByName", 1, a);
  return NodeToValue(Core()->GetINodeByName(Wide(a[0].to_string()).c_str()));
}

Value IsValidNode(Interp&, const CallArgs& a) {
  Want("isValidNode", 1, a);
  if (!a[0].is_node()) return Value::boolean(false);
  // A non-node gives false rather than an error; a node value whose raw pointer is null is a
  // deleted node.
  return Value::boolean(static_cast<NodeValue*>(a[0].obj())->raw() != nullptr);
}

Value IsDeleted(Interp&, const CallArgs& a) {
  Want("isDeleted", 1, a);
  // Unlike isValidNode, a non-node argument is an error here.
  if (!a[0].is_node()) throw TypeError("isDeleted", a[0], "Node");
  return Value::boolean(static_cast<NodeValue*>(a[0].obj())->raw() == nullptr);
}

// group nodes name:"g": a helper node at the nodes' centre becomes their group head.
Value GroupFn(Interp& ip, const CallArgs& a) {
  Want("group", 1, a);
  std::vector<INode*> nodes = NodesOf(a[0], "group");
  // An empty array gives an empty value and makes no group.
  if (nodes.empty()) return Value();
  Box3 box;
  // The box covers the nodes' positions, not their bounds: nodes at x=0 and x=10 put the head at
  // x=5.
  for (INode* n : nodes) box += n->GetNodeTM(Now()).GetTrans();
  ClassDesc* cd = ClassDirectory::Get().FindClass(HELPER_CLASS_ID, dummyClassID);
  Object* dummy = cd ? static_cast<Object*>(static_cast<Animatable*>(cd->Create(FALSE))) : nullptr;
  // Without a name the base "Group" is numbered by the host; an explicit name is then set exactly
  // with SetName.
  std::string name = a.key_or("name", Value::string("")).format_form();
  INode* head = scenelib::MakeNode(dummy, name.empty() ? "Group" : name);
  if (!name.empty()) head->SetName(Wide(name).c_str());
  // Identity rotation and scale, moved to the box centre.
  Matrix3 tm(1);
  tm.SetTrans(box.Center());
  head->SetNodeTM(Now(), tm);
  head->SetGroupHead(TRUE);
  for (INode* n : nodes) {
    head->AttachChild(n, 1);
    n->SetGroupMember(TRUE);
  }
  (void)ip;
  return NodeToValue(head);
}

Value BindSpaceWarp(Interp&, const CallArgs& a) {
  Want("bindSpaceWarp", 2, a);
  return Value::boolean(Core()->BindToSpaceWarp(a[0].to_node(), a[1].to_node()));
}

// A new node beside the original: an instance shares the object (and its modifiers), a copy
// clones it.
Value DuplicateNode(INode* n, bool share) {
  Object* obj = n->GetObjectRef();
  Object* use = obj;
  // An instance keeps the same object; a copy takes a full clone of its reference hierarchy.
  if (!share && obj) use = static_cast<Object*>(CloneRefHierarchy(obj));
  std::string base = Narrow(n->GetName());
  while (!base.empty() && base.back() >= '0' && base.back() <= '9') base.pop_back();
  INode* m = scenelib::MakeNode(use, base.empty() ? "Object" : base);
  // Transform, object offset, wire colour, material and layer are copied; parent and children are
  // not.
  m->SetNodeTM(Now(), n->GetNodeTM(Now()));
  m->SetObjOffsetPos(n->GetObjOffsetPos());
  m->SetObjOffsetRot(n->GetObjOffsetRot());
  m->SetObjOffsetScale(n->GetObjOffsetScale());
  m->SetWireColor(n->GetWireColor());
  m->SetMtl(n->GetMtl());
  m->SetLayerName(n->GetLayerName());
  return NodeToValue(m);
}

Value InstanceFn(Interp&, const CallArgs& a) {
  Want("instance", 1, a);
  return DuplicateNode(a[0].to_node(), true);
}

Value CopyFn(Interp&, const CallArgs& a) {
  Want("copy", 1, a);
  if (a[0].is_node()) return DuplicateNode(a[0].to_node(), false);
  // Arrays and bit arrays give new values built from the same items or bits; other objects are
  // cloned, and every other value is returned as is.
  if (a[0].is_array()) return Value::array(a[0].arr().items);
  if (a[0].is_bitarray()) return Value::bitarray(a[0].bits().bits);
  if (a[0].is_object()) {
    ReferenceTarget* t = ValueToInstance(a[0], "copy");
    return InstanceToValue(CloneRefHierarchy(t));
  }
  return a[0];
}

// Collections: arrays made afresh on each read.
Value CollectNodes(bool (*keep)(INode*)) {
  // Built on every read, so an array already read does not follow later scene changes.
  std::vector<Value> out;
  for (INode* n : Core()->AllNodes())
    if (keep(n)) out.push_back(NodeToValue(n));
  return Value::array(std::move(out));
}

SClass_ID EvalClass(INode* n) {
  const ObjectState& os = n->EvalWorldState(Now());
  // Superclass of the evaluated result, so modifiers can change which collection a node falls in;
  // 0 when there is no object.
  return os.obj ? os.obj->SuperClassID() : 0;
}

Value Objects(Interp&) { return CollectNodes([](INode*) { return true; }); }
Value Geometry(Interp&) {
  return CollectNodes([](INode* n) { return EvalClass(n) == GEOMOBJECT_CLASS_ID; });
}
Value Shapes(Interp&) {
  return CollectNodes([](INode* n) { return EvalClass(n) == SHAPE_CLASS_ID; });
}
Value Selection(Interp&) {
  std::vector<Value> out;
  for (int i = 0; i < Core()->GetSelNodeCount(); ++i) out.push_back(NodeToValue(Core()->GetSelNode(i)));
  return Value::array(std::move(out));
}

// mesh vertices:#([x,y,z], ...) faces:#([a,b,c], ...) with 1-based vertex indices.
Value MeshFn(Interp& ip, const CallArgs& a) {
  // Only keywords are accepted; vertices and faces default to empty arrays.
  Want("mesh", 0, a);
  Value verts = a.key_or("vertices", Value::array()), faces = a.key_or("faces", Value::array());
  if (!verts.is_array()) throw TypeError("mesh", verts, "Array");
  if (!faces.is_array()) throw TypeError("mesh", faces, "Array");
  TriObject* obj = CreateNewTriObject();
  Mesh& m = obj->GetMesh();
  const auto& vs = verts.arr().items;
  const auto& fs = faces.arr().items;
  try {
    m.setNumVerts(int(vs.size()));
    // Positions are stored as given, in object space.
    for (size_t i = 0; i < vs.size(); ++i) m.setVert(int(i), vs[i].to_point3());
    m.setNumFaces(int(fs.size()));
    for (size_t i = 0; i < fs.size(); ++i) {
      Point3 f = fs[i].to_point3();
      // Face entries are 1-based: [1,2,3] stores vertices 0, 1, 2.
      int idx[3] = {int(f.x) - 1, int(f.y) - 1, int(f.z) - 1};
      for (int k : idx)
        if (k < 0 || k >= int(vs.size())) throw RuntimeError("mesh: face vertex out of range: ", fs[i]);
      m.faces[int(i)].setVerts(idx);
      // Every face gets all three edges visible and smoothing group 1.
      m.faces[int(i)].setEdgeVisFlags(1, 1, 1);
      m.faces[int(i)].setSmGroup(1);
    }
  } catch (...) {
    obj->DeleteThis();
    throw;
  }
  // The node is made only once the mesh is complete.
  INode* n = scenelib::MakeNode(obj, "Object");
  for (int k = 0; k < a.num_keys(); ++k) {
    const KeyArg& key = a.key_at(k);
    // Keywords other than vertices and faces must be node keywords.
    if (key.name != "vertices" && key.name != "faces" && !ApplyNodeKeyword(ip, n, key))
      throw RuntimeError("mesh has no keyword " + key.name);
  }
  return NodeToValue(n);
}

}  // namespace

void scenelib::RegisterNodes(Interp& ip) {
  // Path lookups and unknown globals are sent to this file's resolvers.
  ip.hooks.resolve_path = ResolvePath;
  ip.hooks.late_global = LateGlobal;
  struct {
    const char* name;
    PrimitiveFn fn;
  } fns[] = {
      {"addModifier", AddModifierFn},     {"deleteModifier", DeleteModifierFn},
      {"collapseStack", CollapseStack},   {"convertToPoly", ConvertToPoly},
      {"convertToMesh", ConvertToMesh},   {"convertToSplineShape", ConvertToSplineShape},
      {"delete", DeleteFn},               {"select", SelectFn},
      {"selectMore", SelectMore},         {"clearSelection", ClearSelection},
      {"getNodeByName", GetNodeByName},   {"isValidNode", IsValidNode},
      {"isDeleted", IsDeleted},           {"group", GroupFn},
      {"bindSpaceWarp", BindSpaceWarp},   {"instance", InstanceFn},
      {"copy", CopyFn},                   {"mesh", MeshFn},
  };
  for (auto& f : fns) ip.DefineFn(f.name, f.fn);
  // Dynamic globals are computed on each read.
  ip.DefineDynamic("objects", Objects);
  ip.DefineDynamic("geometry", Geometry);
  ip.DefineDynamic("shapes", Shapes);
  ip.DefineDynamic("selection", Selection);
}

void RegisterSceneLibrary(Interp& ip) {
  // Nodes are registered before the other parts.
  scenelib::RegisterNodes(ip);
  scenelib::RegisterShapes(ip);
  scenelib::RegisterReaders(ip);
  scenelib::RegisterSettings(ip);
  scenelib::RegisterFiles(ip);
  scenelib::RegisterPanels(ip);
  scenelib::RegisterMaterials(ip);
  scenelib::RegisterBitmaps(ip);
}
