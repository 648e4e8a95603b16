// Objects: the geometry a node shows. Triangle, polygon and spline-shape objects hold plain
// data; parametric objects build a mesh from their parameter block. Objects convert into
// one another where the host can.
#pragma once
#include "host/mesh/mesh.h"
#include "host/mesh/mnmesh.h"
#include "host/scene/iparamb2.h"
#include "host/shape/bezier_shape.h"

// Channels by number; their masks are 1 << number (the geometry masks come with the mesh).
constexpr int TOPO_CHAN_NUM = 0;
constexpr int GEOM_CHAN_NUM = 1;
constexpr int TEXMAP_CHAN_NUM = 2;
constexpr int MTL_CHAN_NUM = 3;
constexpr int SELECT_CHAN_NUM = 4;
constexpr int SUBSEL_TYPE_CHAN_NUM = 5;
constexpr int DISP_ATTRIB_CHAN_NUM = 6;
constexpr int VERT_COLOR_CHAN_NUM = 7;
constexpr int NUM_OBJ_CHANS = 8;
using ChannelMask = DWORD;
constexpr ChannelMask MTL_CHANNEL = 1u << MTL_CHAN_NUM;
constexpr ChannelMask SUBSEL_TYPE_CHANNEL = 1u << SUBSEL_TYPE_CHAN_NUM;
constexpr ChannelMask DISP_ATTRIB_CHANNEL = 1u << DISP_ATTRIB_CHAN_NUM;
static_assert(TOPO_CHANNEL == 1u << TOPO_CHAN_NUM && GEOM_CHANNEL == 1u << GEOM_CHAN_NUM &&
              TEXMAP_CHANNEL == 1u << TEXMAP_CHAN_NUM && SELECT_CHANNEL == 1u << SELECT_CHAN_NUM &&
              VERTCOLOR_CHANNEL == 1u << VERT_COLOR_CHAN_NUM);

// Class ids: fixed ones, then this host's own.
inline constexpr Class_ID splineShapeClassID(10, 0);
inline constexpr Class_ID dummyClassID(0x876234, 0);
inline constexpr Class_ID triObjectClassID(0x51A00001, 0);
inline constexpr Class_ID polyObjectClassID(0x51A00002, 0);
inline constexpr Class_ID defObjectClassID(0x51A00003, 0);  // any deformable object
inline constexpr Class_ID mapObjectClassID(0x51A00004, 0);
inline constexpr Class_ID derivObjClassID(0x51A00010, 0);
inline constexpr Class_ID wsmDerivObjClassID(0x51A00011, 0);
inline constexpr Class_ID nodeClassID(0x51A00020, 0);
inline constexpr Class_ID paramBlock2ClassID(0x51A00030, 0);
inline constexpr Class_ID boxObjectClassID(0x51A00101, 0);
inline constexpr Class_ID planeObjectClassID(0x51A00102, 0);
inline constexpr Class_ID cylinderObjectClassID(0x51A00103, 0);
inline constexpr Class_ID sphereObjectClassID(0x51A00104, 0);

class Object;
class INode;

// The result of evaluating an object or a pipeline. Whoever made obj owns it; see the
// pipeline for who frees replaced objects.
class ObjectState {
 public:
  ObjectState() = default;
  explicit ObjectState(Object* o) : obj(o) {}
  Object* obj = nullptr;
};

class CreateMouseCallBack;
class ViewExp;
class HitRecord;
class ISubObjType;
class SubObjAxisCallback;
class ModContext;
struct XFormModes;

class BaseObject : public ReferenceTarget {
 public:
  virtual const MCHAR* GetObjectName() { return _M(""); }
  virtual CreateMouseCallBack* GetCreateMouseCallBack() { return nullptr; }

  // Viewport: what the object draws besides its geometry (a modifier's gizmo, once for each
  // object it is applied to through mc), how that is picked, and how far it reaches.
  virtual int Display(TimeValue t, INode* inode, ViewExp* vpt, int flags, ModContext* mc) {
    (void)t; (void)inode; (void)vpt; (void)flags; (void)mc;
    return 0;
  }
  // Logs a hit in vpt's hit list for each sub-object within the region; non-zero when any.
  virtual int HitTest(TimeValue t, INode* inode, int type, int crossing, int flags, IPoint2* p,
                      ViewExp* vpt, ModContext* mc) {
    (void)t; (void)inode; (void)type; (void)crossing; (void)flags; (void)p; (void)vpt; (void)mc;
    return 0;
  }
  virtual void GetWorldBoundBox(TimeValue t, INode* inode, ViewExp* vpt, Box3& box, ModContext* mc) {
    (void)t; (void)inode; (void)vpt; (void)mc;
    box = Box3();
  }

  // Sub-object levels, numbered from 1 as the host counts them (0 is the object itself).
  virtual int NumSubObjTypes() { return 0; }
  virtual ISubObjType* GetSubObjType(int i) { (void)i; return nullptr; }
  // The host made level active; the object fills in the transform modes it offers there.
  virtual void ActivateSubobjSel(int level, XFormModes& modes) { (void)level; (void)modes; }
  // Selects (or with invert toggles) the sub-objects of the hit records: only the first
  // record unless all.
  virtual void SelectSubComponent(HitRecord* hitRec, BOOL selected, BOOL all, BOOL invert = FALSE) {
    (void)hitRec; (void)selected; (void)all; (void)invert;
  }
  virtual void ClearSelection(int selLevel) { (void)selLevel; }
  virtual void SelectAll(int selLevel) { (void)selLevel; }
  virtual void InvertSelection(int selLevel) { (void)selLevel; }
  // Where the transform gizmo stands for the selection, and the frames it may align to.
  virtual void GetSubObjectCenters(SubObjAxisCallback* cb, TimeValue t, INode* node, ModContext* mc) {
    (void)cb; (void)t; (void)node; (void)mc;
  }
  virtual void GetSubObjectTMs(SubObjAxisCallback* cb, TimeValue t, INode* node, ModContext* mc) {
    (void)cb; (void)t; (void)node; (void)mc;
  }
  // Sub-object transforms from the gizmo modes: partm is the frame of the object being
  // edited, tmAxis the frame the change is given in. By default they change nothing.
  virtual void Move(TimeValue t, Matrix3& partm, Matrix3& tmAxis, Point3& val, BOOL localOrigin = FALSE) {
    (void)t; (void)partm; (void)tmAxis; (void)val; (void)localOrigin;
  }
  virtual void Rotate(TimeValue t, Matrix3& partm, Matrix3& tmAxis, Quat& val, BOOL localOrigin = FALSE) {
    (void)t; (void)partm; (void)tmAxis; (void)val; (void)localOrigin;
  }
  virtual void Scale(TimeValue t, Matrix3& partm, Matrix3& tmAxis, Point3& val, BOOL localOrigin = FALSE) {
    (void)t; (void)partm; (void)tmAxis; (void)val; (void)localOrigin;
  }
};

class Object : public BaseObject {
 public:
  Object();

  virtual ObjectState Eval(TimeValue t) { (void)t; return ObjectState(this); }
  virtual BOOL IsSubClassOf(Class_ID classID) { return classID == ClassID(); }
  // Non-zero when ConvertToType can make an object of that class.
  virtual int CanConvertToType(Class_ID obtype) { return obtype == ClassID(); }
  // This object when it already is of that class; else a new object owned by the caller, or
  // null when the conversion is not supported.
  virtual Object* ConvertToType(TimeValue t, Class_ID obtype);
  // Object-space box of the geometry (each point transformed by tm when given).
  virtual void GetDeformBBox(TimeValue t, Box3& box, Matrix3* tm = nullptr, BOOL useSel = FALSE);

  virtual Interval ChannelValidity(TimeValue t, int nchan);
  virtual void SetChannelValidity(int nchan, Interval v);
  // Narrows one channel's validity.
  virtual void UpdateValidity(int nchan, Interval v);
  void SetValidity(Interval v);  // every channel
  // Validity of the whole object: all channels together.
  virtual Interval ObjectValidity(TimeValue t);

  // A copy carrying all the data of a plain data object; null for objects with parameters,
  // which the pipeline converts instead.
  virtual Object* MakeShallowCopy(ChannelMask channels) { (void)channels; return nullptr; }
  virtual BOOL IsShapeObject() { return FALSE; }
  virtual int IsDeformable() { return 0; }
  // Moves the geometry by tm (world-space evaluation); false when the object has none.
  virtual bool TransformGeometry(const Matrix3& tm) { (void)tm; return false; }
  virtual Class_ID PreferredCollapseType() { return triObjectClassID; }
  virtual void InvalidateGeomCache() {}

 protected:
  Interval chanValid_[NUM_OBJ_CHANS];
};

class GeomObject : public Object {
 public:
  SClass_ID SuperClassID() override { return GEOMOBJECT_CLASS_ID; }
};

// A shape: curves that modifiers and exporters walk by index. Curve evaluation is given by
// the classes that have curves.
class ShapeObject : public GeomObject {
 public:
  SClass_ID SuperClassID() override { return SHAPE_CLASS_ID; }
  BOOL IsShapeObject() override { return TRUE; }
  virtual int NumberOfCurves() { return 0; }
  virtual BOOL CurveClosed(TimeValue t, int curve) { (void)t; (void)curve; return FALSE; }
};

class TriObject : public GeomObject {
 public:
  Mesh mesh;
  Mesh& GetMesh() { return mesh; }

  Class_ID ClassID() override { return triObjectClassID; }
  void GetClassName(MSTR& s) override { s = _M("Editable Mesh"); }
  const MCHAR* GetObjectName() override { return _M("Mesh"); }
  int CanConvertToType(Class_ID obtype) override;
  Object* ConvertToType(TimeValue t, Class_ID obtype) override;
  void GetDeformBBox(TimeValue t, Box3& box, Matrix3* tm = nullptr, BOOL useSel = FALSE) override;
  Object* MakeShallowCopy(ChannelMask channels) override;
  int IsDeformable() override { return 1; }
  bool TransformGeometry(const Matrix3& tm) override;
  RefTargetHandle Clone(RemapDir& remap) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;
};
TriObject* CreateNewTriObject();

class PolyObject : public GeomObject {
 public:
  MNMesh mm;
  MNMesh& GetMesh() { return mm; }

  Class_ID ClassID() override { return polyObjectClassID; }
  void GetClassName(MSTR& s) override { s = _M("Editable Poly"); }
  const MCHAR* GetObjectName() override { return _M("Poly"); }
  int CanConvertToType(Class_ID obtype) override;
  Object* ConvertToType(TimeValue t, Class_ID obtype) override;
  void GetDeformBBox(TimeValue t, Box3& box, Matrix3* tm = nullptr, BOOL useSel = FALSE) override;
  Object* MakeShallowCopy(ChannelMask channels) override;
  int IsDeformable() override { return 1; }
  bool TransformGeometry(const Matrix3& tm) override;
  Class_ID PreferredCollapseType() override { return polyObjectClassID; }
  RefTargetHandle Clone(RemapDir& remap) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;
};

class SplineShape : public ShapeObject {
 public:
  BezierShape shape;

  Class_ID ClassID() override { return splineShapeClassID; }
  void GetClassName(MSTR& s) override { s = _M("Editable Spline"); }
  const MCHAR* GetObjectName() override { return _M("Shape"); }
  void GetDeformBBox(TimeValue t, Box3& box, Matrix3* tm = nullptr, BOOL useSel = FALSE) override;
  Object* MakeShallowCopy(ChannelMask channels) override;
  int IsDeformable() override { return 1; }
  bool TransformGeometry(const Matrix3& tm) override;
  Class_ID PreferredCollapseType() override { return splineShapeClassID; }
  int NumberOfCurves() override { return shape.splineCount; }
  BOOL CurveClosed(TimeValue t, int curve) override;
  void InvalidateGeomCache() override { shape.InvalidateGeomCache(); }
  RefTargetHandle Clone(RemapDir& remap) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;
};

// A parametric object: its block (reference 0) drives BuildMesh, which runs whenever the
// mesh is not valid at the time asked.
class SimpleObject2 : public GeomObject {
 public:
  IParamBlock2* pblock2 = nullptr;
  Mesh mesh;
  Interval ivalid;  // empty: the mesh must be rebuilt

  virtual void BuildMesh(TimeValue t) = 0;
  void UpdateMesh(TimeValue t);
  // The class descriptor that built the block (for the panel).
  virtual ClassDesc2* GetClassDesc() { return pblock2 ? pblock2->GetDesc()->cd : nullptr; }

  ObjectState Eval(TimeValue t) override;
  int CanConvertToType(Class_ID obtype) override;
  Object* ConvertToType(TimeValue t, Class_ID obtype) override;
  void GetDeformBBox(TimeValue t, Box3& box, Matrix3* tm = nullptr, BOOL useSel = FALSE) override;
  Interval ObjectValidity(TimeValue t) override;
  Interval ChannelValidity(TimeValue t, int nchan) override;
  void InvalidateUI() {}

  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int i) override { return i == 0 ? pblock2 : nullptr; }
  void SetReference(int i, RefTargetHandle r) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                             RefMessage message, BOOL propagate) override;
  int NumSubs() override { return 1; }
  Animatable* SubAnim(int) override { return pblock2; }
  MSTR SubAnimName(int) override { return _M("Parameters"); }
  int NumParamBlocks() override { return 1; }
  IParamBlock2* GetParamBlock(int) override { return pblock2; }
  IParamBlock2* GetParamBlockByID(short id) override {
    return pblock2 && pblock2->ID() == id ? pblock2 : nullptr;
  }
  void BeginEditParams(IObjParam* ip, ULONG flags, Animatable* prev) override;
  void EndEditParams(IObjParam* ip, ULONG flags, Animatable* next) override;
};

// Copies of one object's data into another class (the conversions above, as functions).
TriObject* MakeTriObject(const Mesh& m);
PolyObject* MakePolyObject(const MNMesh& m);
