// Files: scene files (save, load, reset) and the host's own mesh export and import (OBJ and
// GLB). Paths are taken as given, relative to the working folder.
#include <memory>

#include "host/io/glb.h"
#include "host/io/obj.h"
#include "host/scene/hold.h"
#include "host/scene/interface.h"
#include "host/scene/object.h"
#include "host/script/library.h"
#include "host/script/scene_lib.h"
#include "host/script/scene_values.h"

namespace {

using lib::Want;

// Shorthand for the host's core interface, used by every function here.
Interface* Core() { return GetCOREInterface(); }

std::string Extension(const std::string& path) {
  size_t dot = path.find_last_of('.');
  size_t slash = path.find_last_of('/');
  // A dot counts only when it comes after the last '/', so "a.dir/file" has no extension. The
  // result is lower-cased, so "x/Mesh.OBJ" gives ".obj".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return ToLowerAscii(path.substr(dot));
}

Value SaveMaxFile(Interp&, const CallArgs& a) {
  Want("saveMaxFile", 1, a);
  MSTR err;
  // The host reports failure through err, which becomes the script's error message.
  if (!Core()->SaveToFile(Wide(a[0].to_string()), &err))
    throw RuntimeError("saveMaxFile: " + Narrow(err));
  return Value::boolean(true);
}

Value LoadMaxFile(Interp&, const CallArgs& a) {
  Want("loadMaxFile", 1, a);
  MSTR err;
  if (!Core()->LoadFromFile(Wide(a[0].to_string()), &err))
    throw RuntimeError("loadMaxFile: " + Narrow(err));
  return Value::boolean(true);
}

Value ResetMaxFile(Interp&, const CallArgs& a) {
  // Accepts one optional argument, such as #noPrompt, and ignores it.
  lib::WantRange("resetMaxFile", 0, 1, a);
  Core()->ResetScene();
  return Value::ok();
}

// The evaluated geometry of the nodes to export, as triangle meshes kept alive for the write.
struct ExportMesh {
  INode* node;
  TriObject* tri;
  // Deletes only an object that the conversion created. When the evaluated object converts to
  // itself, owned stays empty and the object is left where it belongs.
  std::unique_ptr<Object, void (*)(Object*)> owned{nullptr, [](Object* o) { o->DeleteThis(); }};
};

std::vector<ExportMesh> Gather(bool selectedOnly) {
  std::vector<ExportMesh> out;
  TimeValue t = Core()->GetTime();
  for (INode* n : Core()->AllNodes()) {
    if (selectedOnly && !n->Selected()) continue;
    // Every node that passes the selection filter is kept. tri stays null when the evaluated
    // object is not convertible geometry, so the GLB export still writes that node into the
    // hierarchy.
    ExportMesh e{n, nullptr};
    Object* o = n->EvalWorldState(t).obj;
    if (o && o->SuperClassID() == GEOMOBJECT_CLASS_ID && o->CanConvertToType(triObjectClassID)) {
      Object* c = o->ConvertToType(t, triObjectClassID);
      if (c && c != o) e.owned.reset(c);
      e.tri = static_cast<TriObject*>(c);
    }
    out.push_back(std::move(e));
  }
  return out;
}

float MetresPerUnit() {
  static const float perType[] = {0.0254f, 0.3048f, 1609.344f, 0.001f, 0.01f, 1.0f, 1000.0f};
  int type;
  float scale;
  Core()->GetMasterUnitInfo(&type, &scale);
  // Each table entry is metres per unit for the unit type at that index, multiplied by the host's
  // scale. A type outside 0..6 falls back to the first entry. For example, type 5 with scale 2
  // gives 2 metres per unit.
  return (type >= 0 && type < 7 ? perType[type] : 0.0254f) * scale;
}

bool ExportObj(const std::string& path, bool selectedOnly, std::string* err) {
  // meshes must outlive the write, since items point at meshes inside it and at converted objects
  // it owns.
  std::vector<ExportMesh> meshes = Gather(selectedOnly);
  std::vector<ObjWriteItem> items;
  TimeValue t = Core()->GetTime();
  for (auto& e : meshes)
    if (e.tri) items.push_back({Narrow(e.node->GetName()), &e.tri->mesh, nullptr, e.node->GetObjectTM(t)});
  return WriteObjFile(path, items, err);
}

bool ExportGlb(const std::string& path, bool selectedOnly, std::string* err) {
  std::vector<ExportMesh> meshes = Gather(selectedOnly);
  TimeValue t = Core()->GetTime();
  std::vector<GlbNode> nodes;
  // Sized before the loop so that the &local[i] pointers stored in nodes stay valid; growing the
  // vector later could move them.
  std::vector<Mesh> local(meshes.size());  // geometry moved into each node's own space
  std::vector<INode*> order;
  for (size_t i = 0; i < meshes.size(); ++i) {
    INode* n = meshes[i].node;
    GlbNode g;
    g.name = Narrow(n->GetName());
    Matrix3 tm = n->GetNodeTM(t);
    INode* p = n->GetParentNode();
    g.parent = -1;
    // Only nodes already emitted can be parents. A parent that comes later in AllNodes, or is
    // filtered out, leaves parent at -1, and the node keeps its world transform.
    for (size_t k = 0; k < order.size(); ++k)
      if (order[k] == p) g.parent = int(k);
    g.local = g.parent >= 0 ? tm * Inverse(p->GetNodeTM(t)) : tm;
    if (meshes[i].tri) {
      local[i] = meshes[i].tri->mesh;
      // The object-to-node offset moves the vertices into the node's own space, because the node's
      // local transform carries the rest. The loop is skipped when there is no offset.
      Matrix3 toNode = n->GetObjectTM(t) * Inverse(tm);
      if (!toNode.IsIdentity())
        for (int v = 0; v < local[i].getNumVerts(); ++v) local[i].verts[v] = local[i].verts[v] * toNode;
      g.mesh = &local[i];
    }
    DWORD wc = n->GetWireColor();
    // The wire colour's bytes are red, green and blue from the low byte up; for example,
    // 0x0000FF80 gives 0.502, 1, 0. A material's diffuse colour replaces it.
    g.color = Color(float(wc & 0xFF) / 255.0f, float((wc >> 8) & 0xFF) / 255.0f,
                    float((wc >> 16) & 0xFF) / 255.0f);
    if (Mtl* m = n->GetMtl()) g.color = m->GetDiffuse();
    nodes.push_back(g);
    order.push_back(n);
  }
  return WriteGlbFile(path, nodes, MetresPerUnit(), err);
}

// exportFile path [#noPrompt] [selectedOnly:b] [using:cls]
Value ExportFile(Interp&, const CallArgs& a) {
  lib::WantRange("exportFile", 1, 2, a);
  std::string path = a[0].to_string();
  bool selectedOnly = a.key_or("selectedOnly", Value::boolean(false)).to_bool();
  std::string ext = Extension(path);
  // A using: keyword picks the writer by name and overrides the extension, so using:ObjExp writes
  // OBJ whatever the path ends in.
  if (const Value* cls = a.key("using")) {
    std::string n = ToLowerAscii(cls->format_form());
    if (n == "obj" || n == "objexp") ext = ".obj";
    else if (n == "glb" || n == "gltf") ext = ".glb";
    else throw RuntimeError("exportFile: no exporter ", *cls);
  }
  std::string err;
  bool ok;
  if (ext == ".obj")
    ok = ExportObj(path, selectedOnly, &err);
  else if (ext == ".glb")
    ok = ExportGlb(path, selectedOnly, &err);
  else
    throw RuntimeError("exportFile: no exporter for \"" + ext + "\" files");
  // Returns the writer's success flag instead of raising.
  return Value::boolean(ok);
}

// importFile path #noPrompt: each object of an OBJ file becomes an editable poly node.
Value ImportFile(Interp&, const CallArgs& a) {
  lib::WantRange("importFile", 1, 2, a);
  std::string path = a[0].to_string();
  // The second argument, such as #noPrompt, is accepted and ignored.
  if (Extension(path) != ".obj") throw RuntimeError("importFile: only .obj files are read, got: ", a[0]);
  ObjData data;
  std::string err;
  if (!ReadObjFile(path, &data, &err)) throw RuntimeError("importFile: " + err);
  // Each object in the file becomes its own editable poly node, named after the object.
  for (const ObjObject& o : data.objects) {
    auto* obj = new PolyObject;
    ObjToMNMesh(data, o, &obj->mm);
    INode* n = scenelib::MakeNode(obj, o.name);
    n->SetName(Wide(o.name).c_str());
  }
  return Value::boolean(true);
}

}  // namespace

void scenelib::RegisterFiles(Interp& ip) {
  ip.DefineFn("saveMaxFile", SaveMaxFile);
  ip.DefineFn("loadMaxFile", LoadMaxFile);
  ip.DefineFn("resetMaxFile", ResetMaxFile);
  ip.DefineFn("exportFile", ExportFile);
  ip.DefineFn("importFile", ImportFile);
}
