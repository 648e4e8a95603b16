// Materials and maps for scripts. Their parameters (diffuse, opacity, diffuseMap, clipu,
// cropPlace, filename, U_Tiling ...) come through their blocks like any other parameters;
// this file adds what is not a parameter: a multi material's slots (numsubs, materialList,
// materialIDList, names, mat[i]), a map's coordinate generator (coords) and a bitmap
// texture's image as a bitmap value (bitmap). A multi material a script makes starts with
// ten standard materials, as the host makes it.
#include "host/scene/materials.h"
#include "host/scene/texmaps.h"
#include "host/script/library.h"
#include "host/script/scene_lib.h"
#include "host/script/scene_values.h"

namespace {

// Sub-materials of a multi material a script makes when it asks for no count.
constexpr int kDefaultSubMtls = 10;

MultiMtl* AsMulti(ReferenceTarget* t) {
  return t->ClassID() == multiMtlClassID ? static_cast<MultiMtl*>(t) : nullptr;
}

Mtl* ToMtl(const Value& v, const char* what) {
  if (v.is_undefined()) return nullptr;
  if (!v.is_object()) throw ConversionError(v, "Material");
  ReferenceTarget* t = ValueToInstance(v, what);
  if (t->SuperClassID() != MATERIAL_CLASS_ID) throw ConversionError(v, "Material");
  return static_cast<Mtl*>(t);
}

const std::vector<Value>& ArrayItems(const Value& v, const char* what) {
  if (!v.is_array()) throw TypeError(what, v, "Array");
  return v.arr().items;
}

// Grows or shrinks the slots; new slots get new standard materials.
void SetSubCount(MultiMtl* m, const Value& v) {
  int n = v.to_int();
  if (n < 0 || n > kMaxSubMtls) throw RuntimeError("numsubs out of range: ", v);
  int old = m->NumSubMtls();
  m->SetNumSubMtls(n);
  for (int i = old; i < n; ++i) m->SetSubMtl(i, NewDefaultStdMat());
}

// The 0-based slot of a 1-based script index; raises for anything out of range.
int SlotOf(MultiMtl* m, const Value& index) {
  int k = index.to_int();
  if (k < 1 || k > m->NumSubMtls()) throw RuntimeError("sub-material index out of range: ", index);
  return k - 1;
}

bool MtlGet(Interp&, ReferenceTarget* t, const std::string& name, Value* out) {
  MultiMtl* m = AsMulti(t);
  if (!m) return false;
  std::vector<Value> items;
  if (name == "numsubs") {
    *out = Value::integer(m->NumSubMtls());
    return true;
  }
  if (name == "materiallist") {
    for (int i = 0; i < m->NumSubMtls(); ++i) items.push_back(InstanceToValue(m->GetSubMtl(i)));
  } else if (name == "materialidlist") {
    for (int i = 0; i < m->NumSubMtls(); ++i) items.push_back(Value::integer(m->GetSubMtlID(i)));
  } else if (name == "names") {
    for (int i = 0; i < m->NumSubMtls(); ++i)
      items.push_back(Value::string(Narrow(m->GetSubMtlSlotName(i))));
  } else {
    return false;
  }
  *out = Value::array(std::move(items));
  return true;
}

bool MtlSet(Interp&, ReferenceTarget* t, const std::string& name, const Value& v) {
  MultiMtl* m = AsMulti(t);
  if (!m) return false;
  if (name == "numsubs") {
    SetSubCount(m, v);
    return true;
  }
  if (name == "materiallist") {
    const auto& items = ArrayItems(v, "materialList");
    if (int(items.size()) > kMaxSubMtls)
      throw RuntimeError("too many sub-materials: ", Value::integer(int(items.size())));
    std::vector<Mtl*> mtls;
    for (const Value& e : items) mtls.push_back(ToMtl(e, "materialList"));  // all checked first
    m->SetNumSubMtls(int(mtls.size()));
    for (size_t i = 0; i < mtls.size(); ++i) m->SetSubMtl(int(i), mtls[i]);
    return true;
  }
  if (name == "materialidlist" || name == "names") {
    const auto& items = ArrayItems(v, name == "names" ? "names" : "materialIDList");
    if (int(items.size()) != m->NumSubMtls())
      throw RuntimeError(name + " needs one entry per sub-material, got ", v);
    for (size_t i = 0; i < items.size(); ++i) {
      if (name == "names")
        m->SetSubMtlSlotName(int(i), Wide(items[i].to_string()));
      else
        m->SetSubMtlID(int(i), items[i].to_int());
    }
    return true;
  }
  return false;
}

bool MtlGetIndex(Interp&, ReferenceTarget* t, const Value& index, Value* out) {
  MultiMtl* m = AsMulti(t);
  if (!m) return false;
  *out = InstanceToValue(m->GetSubMtl(SlotOf(m, index)));
  return true;
}

bool MtlSetIndex(Interp&, ReferenceTarget* t, const Value& index, const Value& v) {
  MultiMtl* m = AsMulti(t);
  if (!m) return false;
  Mtl* sub = ToMtl(v, "material");
  m->SetSubMtl(SlotOf(m, index), sub);
  return true;
}

void MtlCreated(Interp&, ReferenceTarget* t, const CallArgs& args) {
  if (MultiMtl* m = AsMulti(t); m && !args.key("numsubs"))
    SetSubCount(m, Value::integer(kDefaultSubMtls));
}

UVGen* CoordsOf(ReferenceTarget* t) {
  if (t->ClassID() == bmTexClassID) return static_cast<BitmapTex*>(t)->GetTheUVGen();
  if (t->ClassID() == checkerClassID) return static_cast<Checker*>(t)->GetTheUVGen();
  return nullptr;
}

// A bitmap texture's image as a bitmap value, and a bitmap value giving it its file.
bool MapGet(Interp&, ReferenceTarget* t, const std::string& name, Value* out) {
  if (name == "bitmap" && t->ClassID() == bmTexClassID) {
    *out = BitmapFileValue(static_cast<BitmapTex*>(t)->GetMapName());
    return true;
  }
  if (name != "coords") return false;
  UVGen* g = CoordsOf(t);
  if (!g) return false;
  *out = InstanceToValue(g);
  return true;
}

bool MapSet(Interp&, ReferenceTarget* t, const std::string& name, const Value& v) {
  if (name == "bitmap" && t->ClassID() == bmTexClassID) {
    MSTR file;
    if (!v.is_undefined() && !BitmapValueFile(v, &file)) throw ConversionError(v, "BitMap");
    static_cast<BitmapTex*>(t)->SetMapName(file.c_str());
    return true;
  }
  if (name != "coords" || !CoordsOf(t)) return false;
  throw RuntimeError("coords cannot be replaced; set its properties instead: ", v);
}

}  // namespace

void scenelib::RegisterMaterials(Interp& ip) {
  InstanceProps mtl;
  mtl.get = MtlGet;
  mtl.set = MtlSet;
  mtl.get_index = MtlGetIndex;
  mtl.set_index = MtlSetIndex;
  mtl.created = MtlCreated;
  RegisterInstanceProps(ip, MATERIAL_CLASS_ID, mtl);
  InstanceProps map;
  map.get = MapGet;
  map.set = MapSet;
  RegisterInstanceProps(ip, TEXMAP_CLASS_ID, map);
}
