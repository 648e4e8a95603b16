/*
 * Implements per-channel validity for objects and the triangle, polygon, spline-shape and
 * parametric object classes. Each object keeps one validity interval per channel, and the whole
 * object is valid only where all of them overlap. Triangle and polygon objects convert into each
 * other by building a new object that takes over the source's channel validities. For their own
 * class, or a deformable or mappable request, they return themselves. Data objects save their
 * geometry in a single chunk, and Load fails without it. Parametric objects rebuild their mesh
 * lazily through UpdateMesh, which every reader here calls first, and they empty ivalid whenever
 * their parameter block changes or is replaced.
 */
#include "host/scene/object.h"

#include "host/scene/classdesc.h"
#include "host/scene/hold.h"
#include "host/scene/iosave.h"
#include "host/scene/meshio.h"

namespace {
// These ids wrap the geometry written by Save; Load closes and skips any other chunk it meets.
constexpr unsigned short kMeshChunk = 0x2000;
constexpr unsigned short kShapeChunk = 0x2001;

// With no tm the box is returned untransformed.
Box3 TransformedBox(const Box3& b, const Matrix3* tm) { return tm ? b * *tm : b; }
}  // namespace

Object::Object() {
  // A new object is valid at every time until a channel is narrowed or set.
  for (Interval& iv : chanValid_) iv = FOREVER;
}

Object* Object::ConvertToType(TimeValue, Class_ID obtype) {
  return obtype == ClassID() ? this : nullptr;
}

void Object::GetDeformBBox(TimeValue, Box3& box, Matrix3*, BOOL) { box.Init(); }

Interval Object::ChannelValidity(TimeValue, int nchan) {
  // A channel number outside 0..7 reads as NEVER, so it always counts as invalid; for example,
  // nchan 8 gives NEVER.
  return nchan >= 0 && nchan < NUM_OBJ_CHANS ? chanValid_[nchan] : NEVER;
}

void Object::SetChannelValidity(int nchan, Interval v) {
  if (nchan >= 0 && nchan < NUM_OBJ_CHANS) chanValid_[nchan] = v;
}

// This intersects rather than replaces, so it can only shrink: FOREVER narrowed by [0,10] leaves
// [0,10].
void Object::UpdateValidity(int nchan, Interval v) {
  if (nchan >= 0 && nchan < NUM_OBJ_CHANS) chanValid_[nchan] &= v;
}

void Object::SetValidity(Interval v) {
  for (Interval& iv : chanValid_) iv = v;
}

Interval Object::ObjectValidity(TimeValue t) {
  Interval iv = FOREVER;
  // This goes through the virtual ChannelValidity so subclass overrides count, and a single NEVER
  // channel makes the whole object NEVER.
  for (int c = 0; c < NUM_OBJ_CHANS; ++c) iv &= ChannelValidity(t, c);
  return iv;
}

TriObject* CreateNewTriObject() { return new TriObject; }

TriObject* MakeTriObject(const Mesh& m) {
  auto* t = new TriObject;
  t->mesh = m;
  return t;
}

PolyObject* MakePolyObject(const MNMesh& m) {
  auto* p = new PolyObject;
  p->mm = m;
  return p;
}

int TriObject::CanConvertToType(Class_ID obtype) {
  return obtype == triObjectClassID || obtype == polyObjectClassID || obtype == defObjectClassID ||
         obtype == mapObjectClassID;
}

Object* TriObject::ConvertToType(TimeValue, Class_ID obtype) {
  // Returning this means no new object was made, so a caller that frees conversion results must
  // skip the case where the result equals the input.
  if (obtype == triObjectClassID || obtype == defObjectClassID || obtype == mapObjectClassID)
    return this;
  if (obtype == polyObjectClassID) {
    auto* p = new PolyObject;
    p->mm.SetFromTri(mesh);
    // The new polygon object expires exactly when the source mesh would.
    for (int c = 0; c < NUM_OBJ_CHANS; ++c) p->SetChannelValidity(c, chanValid_[c]);
    return p;
  }
  return nullptr;
}

void TriObject::GetDeformBBox(TimeValue, Box3& box, Matrix3* tm, BOOL) {
  box = mesh.getBoundingBox(tm);
}

Object* TriObject::MakeShallowCopy(ChannelMask) {
  TriObject* c = MakeTriObject(mesh);
  for (int k = 0; k < NUM_OBJ_CHANS; ++k) c->SetChannelValidity(k, chanValid_[k]);
  return c;
}

// This always succeeds, even on an empty mesh, since there are simply no vertices to move.
bool TriObject::TransformGeometry(const Matrix3& tm) {
  for (int i = 0; i < mesh.numVerts; ++i) mesh.verts[i] = tm.PointTransform(mesh.verts[i]);
  return true;
}

RefTargetHandle TriObject::Clone(RemapDir& remap) {
  TriObject* c = MakeTriObject(mesh);
  BaseClone(this, c, remap);
  return c;
}

IOResult TriObject::Save(ISave* isave) {
  isave->BeginChunk(kMeshChunk);
  IOResult r = SaveMesh(isave, mesh);
  isave->EndChunk();
  return r;
}

IOResult TriObject::Load(ILoad* iload) {
  IOResult res;
  bool got = false;
  // Chunks are read until OpenChunk stops returning IO_OK; each one is closed whether it was used
  // or not.
  while ((res = iload->OpenChunk()) == IO_OK) {
    if (iload->CurChunkID() == kMeshChunk) {
      if (LoadMesh(iload, mesh) != IO_OK) return IO_ERROR;
      got = true;
    }
    if (iload->CloseChunk() != IO_OK) return IO_ERROR;
  }
  // Success needs both a normal end of chunks (IO_END) and a mesh chunk, so a cleanly read file
  // with no mesh still fails.
  return res == IO_END && got ? IO_OK : IO_ERROR;
}

int PolyObject::CanConvertToType(Class_ID obtype) {
  return obtype == polyObjectClassID || obtype == triObjectClassID || obtype == defObjectClassID ||
         obtype == mapObjectClassID;
}

Object* PolyObject::ConvertToType(TimeValue, Class_ID obtype) {
  if (obtype == polyObjectClassID || obtype == defObjectClassID || obtype == mapObjectClassID)
    return this;
  if (obtype == triObjectClassID) {
    auto* t = new TriObject;
    mm.OutToTri(t->mesh);
    for (int c = 0; c < NUM_OBJ_CHANS; ++c) t->SetChannelValidity(c, chanValid_[c]);
    return t;
  }
  return nullptr;
}

void PolyObject::GetDeformBBox(TimeValue, Box3& box, Matrix3* tm, BOOL) {
  box = mm.getBoundingBox(tm);
}

Object* PolyObject::MakeShallowCopy(ChannelMask) {
  PolyObject* c = MakePolyObject(mm);
  for (int k = 0; k < NUM_OBJ_CHANS; ++k) c->SetChannelValidity(k, chanValid_[k]);
  return c;
}

bool PolyObject::TransformGeometry(const Matrix3& tm) {
  mm.Transform(tm);
  return true;
}

RefTargetHandle PolyObject::Clone(RemapDir& remap) {
  PolyObject* c = MakePolyObject(mm);
  BaseClone(this, c, remap);
  return c;
}

IOResult PolyObject::Save(ISave* isave) {
  isave->BeginChunk(kMeshChunk);
  IOResult r = SaveMNMesh(isave, mm);
  isave->EndChunk();
  return r;
}

IOResult PolyObject::Load(ILoad* iload) {
  IOResult res;
  bool got = false;
  while ((res = iload->OpenChunk()) == IO_OK) {
    if (iload->CurChunkID() == kMeshChunk) {
      if (LoadMNMesh(iload, mm) != IO_OK) return IO_ERROR;
      got = true;
    }
    if (iload->CloseChunk() != IO_OK) return IO_ERROR;
  }
  return res == IO_END && got ? IO_OK : IO_ERROR;
}

void SplineShape::GetDeformBBox(TimeValue, Box3& box, Matrix3* tm, BOOL) {
  box = TransformedBox(shape.BuildBoundingBox(), tm);
}

Object* SplineShape::MakeShallowCopy(ChannelMask) {
  auto* c = new SplineShape;
  c->shape = shape;
  for (int k = 0; k < NUM_OBJ_CHANS; ++k) c->SetChannelValidity(k, chanValid_[k]);
  return c;
}

bool SplineShape::TransformGeometry(const Matrix3& tm) {
  shape.Transform(tm);
  return true;
}

BOOL SplineShape::CurveClosed(TimeValue, int curve) {
  // A curve index with no spline reads as open instead of failing.
  Spline3D* s = shape.GetSpline(curve);
  return s && s->Closed();
}

RefTargetHandle SplineShape::Clone(RemapDir& remap) {
  auto* c = new SplineShape;
  c->shape = shape;
  BaseClone(this, c, remap);
  return c;
}

IOResult SplineShape::Save(ISave* isave) {
  isave->BeginChunk(kShapeChunk);
  IOResult r = SaveBezierShape(isave, shape);
  isave->EndChunk();
  return r;
}

IOResult SplineShape::Load(ILoad* iload) {
  IOResult res;
  bool got = false;
  while ((res = iload->OpenChunk()) == IO_OK) {
    if (iload->CurChunkID() == kShapeChunk) {
      if (LoadBezierShape(iload, shape) != IO_OK) return IO_ERROR;
      got = true;
    }
    if (iload->CloseChunk() != IO_OK) return IO_ERROR;
  }
  return res == IO_END && got ? IO_OK : IO_ERROR;
}

void SimpleObject2::UpdateMesh(TimeValue t) {
  // UpdateMesh does not set ivalid itself, so BuildMesh runs on every call until something makes
  // ivalid cover t.
  if (ivalid.InInterval(t)) return;
  BuildMesh(t);
}

ObjectState SimpleObject2::Eval(TimeValue t) {
  UpdateMesh(t);
  return ObjectState(this);
}

int SimpleObject2::CanConvertToType(Class_ID obtype) {
  return obtype == ClassID() || obtype == triObjectClassID || obtype == polyObjectClassID ||
         obtype == defObjectClassID || obtype == mapObjectClassID;
}

Object* SimpleObject2::ConvertToType(TimeValue t, Class_ID obtype) {
  // A request for its own class returns this without rebuilding the mesh.
  if (obtype == ClassID()) return this;
  UpdateMesh(t);
  if (obtype == triObjectClassID || obtype == defObjectClassID || obtype == mapObjectClassID) {
    TriObject* tri = MakeTriObject(mesh);
    // Every channel of the copy gets the parametric mesh's interval, so the copy expires when the
    // parameters would change it.
    tri->SetValidity(ivalid);
    return tri;
  }
  if (obtype == polyObjectClassID) {
    auto* p = new PolyObject;
    p->mm.SetFromTri(mesh);
    p->SetValidity(ivalid);
    return p;
  }
  return nullptr;
}

void SimpleObject2::GetDeformBBox(TimeValue t, Box3& box, Matrix3* tm, BOOL) {
  UpdateMesh(t);
  box = mesh.getBoundingBox(tm);
}

Interval SimpleObject2::ObjectValidity(TimeValue t) {
  UpdateMesh(t);
  return ivalid;
}

// The channel number is ignored because all channels share ivalid.
Interval SimpleObject2::ChannelValidity(TimeValue t, int) { return ObjectValidity(t); }

void SimpleObject2::SetReference(int i, RefTargetHandle r) {
  if (i != 0) return;
  // Only a parameter block 2 is kept and anything else clears pblock2; ivalid is emptied so the
  // next read rebuilds from the new block.
  pblock2 = r && r->SuperClassID() == PARAMETER_BLOCK2_CLASS_ID ? static_cast<IParamBlock2*>(r) : nullptr;
  ivalid.SetEmpty();
}

RefResult SimpleObject2::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&,
                                          RefMessage message, BOOL) {
  if (hTarget != pblock2) return REF_SUCCEED;
  // Dropping the pointer keeps GetClassDesc and the param-block accessors from reaching a deleted
  // block.
  if (message == REFMSG_TARGET_DELETED) pblock2 = nullptr;
  if (message == REFMSG_CHANGE) ivalid.SetEmpty();
  return REF_SUCCEED;
}

void SimpleObject2::BeginEditParams(IObjParam* ip, ULONG flags, Animatable* prev) {
  // Without a block there is no descriptor, and the panel call is skipped.
  if (ClassDesc2* cd = GetClassDesc()) cd->BeginEditParams(ip, this, flags, prev);
}

void SimpleObject2::EndEditParams(IObjParam* ip, ULONG flags, Animatable* next) {
  if (ClassDesc2* cd = GetClassDesc()) cd->EndEditParams(ip, this, flags, next);
}
