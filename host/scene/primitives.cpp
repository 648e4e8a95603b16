/*
 * Builds triangle meshes for four parametric shapes and offers them as scene classes. Each
 * Build*Mesh function clamps its segment counts and adds vertices to a Builder. It then turns
 * lattice quads and pole or centre fans into outward-facing triangles with per-side smoothing
 * groups and material ids, and writes them into a Mesh. Each primitive object reads its block
 * values at a given time, narrowing its validity interval, and calls its builder. The Get*Desc
 * functions create one descriptor and block description per shape on first call, and
 * RegisterHostClasses adds those plus the internal host, material and controller classes to a
 * directory.
 */
#include "host/scene/primitives.h"

#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "host/scene/classdesc.h"
#include "host/scene/control.h"
#include "host/scene/inode.h"
#include "host/scene/materials.h"

namespace {

// Collects triangles; a quad a-b-c-d (counter-clockwise seen from outside) becomes a-b-c and
// c-d-a with the shared diagonal hidden.
struct Builder {
  // Positions in insertion order; a vertex's index is its position here, which Vert returns.
  std::vector<Point3> verts;
  struct Tri {
    int v[3];
    DWORD sm;
    MtlID mat;
    // Edge visibility for the edges v0-v1, v1-v2 and v2-v0, in that order.
    int vis[3];
  };
  std::vector<Tri> tris;

  int Vert(const Point3& p) {
    verts.push_back(p);
    return int(verts.size()) - 1;
  }
  // Both triangles get visibility {1,1,0}, so in each the third edge, running along the diagonal
  // a-c, is hidden and the quad's four outer edges stay visible.
  void Quad(int a, int b, int c, int d, DWORD sm, MtlID mat) {
    tris.push_back({{a, b, c}, sm, mat, {1, 1, 0}});
    tris.push_back({{c, d, a}, sm, mat, {1, 1, 0}});
  }
  // A lone triangle, as in cap and pole fans, shows all three edges.
  void Tri3(int a, int b, int c, DWORD sm, MtlID mat) { tris.push_back({{a, b, c}, sm, mat, {1, 1, 1}}); }
  // Replaces whatever m held: FreeAll first, then vertices and faces copied one to one, so face i
  // of m is tris[i].
  void Out(Mesh& m) const {
    m.FreeAll();
    m.setNumVerts(int(verts.size()));
    for (int i = 0; i < int(verts.size()); ++i) m.verts[i] = verts[i];
    m.setNumFaces(int(tris.size()));
    for (int i = 0; i < int(tris.size()); ++i) {
      Face& f = m.faces[i];
      f.setVerts(tris[i].v[0], tris[i].v[1], tris[i].v[2]);
      f.setSmGroup(tris[i].sm);
      f.setMatID(tris[i].mat);
      f.setEdgeVisFlags(tris[i].vis[0], tris[i].vis[1], tris[i].vis[2]);
    }
  }
};

// Clamps v into [lo, hi]; e.g. ClampParam(0, 1, 1000) gives 1 and ClampParam(5000, 1, 1000) gives
// 1000.
template <class T>
T ClampParam(T v, T lo, T hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}

}  // namespace

void BuildBoxMesh(Mesh& m, float length, float width, float height, int lsegs, int wsegs, int hsegs) {
  // Same limits as the block ranges, so direct callers are held to them too; a zero count would
  // divide by zero in point.
  wsegs = ClampParam(wsegs, 1, 1000);
  lsegs = ClampParam(lsegs, 1, 1000);
  hsegs = ClampParam(hsegs, 1, 1000);
  Builder b;
  // Surface lattice points, bottom layer first, then the rings of the inner layers, then
  // the top layer; each point once.
  std::map<std::tuple<int, int, int>, int> id;
  // Lattice to position: i spans X from -width/2 to width/2, j spans Y from -length/2 to length/2,
  // k spans Z from 0 to height. With width 10 and wsegs 2, i = 1 gives x = 0.
  auto point = [&](int i, int j, int k) {
    return Point3(-width / 2 + width * float(i) / float(wsegs), -length / 2 + length * float(j) / float(lsegs),
                  height * float(k) / float(hsegs));
  };
  for (int k = 0; k <= hsegs; ++k)
    for (int j = 0; j <= lsegs; ++j)
      for (int i = 0; i <= wsegs; ++i) {
        // Interior points are never stored, so a 2x2x2 box keeps 26 of its 27 lattice points and a
        // 1x1x1 box just its 8 corners.
        bool surface = k == 0 || k == hsegs || i == 0 || i == wsegs || j == 0 || j == lsegs;
        if (surface) id[{i, j, k}] = b.Vert(point(i, j, k));
      }
  // at() throws for a point absent from the map; the face loops ask only for points on the side
  // being built, and those are all stored.
  auto V = [&](int i, int j, int k) { return id.at({i, j, k}); };
  // Each side: lattice steps u and v with u x v pointing outwards.
  for (int j = 0; j < lsegs; ++j)  // bottom (-Z): u = +Y, v = +X
    for (int i = 0; i < wsegs; ++i)
      b.Quad(V(i, j, 0), V(i, j + 1, 0), V(i + 1, j + 1, 0), V(i + 1, j, 0), 1u << 1, 1);
  // Each side has its own smoothing bit, 1u << 1 to 1u << 6, so no two sides smooth across a
  // shared edge. Material ids are bottom 1, top 0, left 2, right 3, front 4, back 5.
  for (int j = 0; j < lsegs; ++j)  // top (+Z): u = +X, v = +Y
    for (int i = 0; i < wsegs; ++i)
      b.Quad(V(i, j, hsegs), V(i + 1, j, hsegs), V(i + 1, j + 1, hsegs), V(i, j + 1, hsegs), 1u << 2, 0);
  for (int k = 0; k < hsegs; ++k)  // front (-Y): u = +X, v = +Z
    for (int i = 0; i < wsegs; ++i)
      b.Quad(V(i, 0, k), V(i + 1, 0, k), V(i + 1, 0, k + 1), V(i, 0, k + 1), 1u << 3, 4);
  for (int k = 0; k < hsegs; ++k)  // right (+X): u = +Y, v = +Z
    for (int j = 0; j < lsegs; ++j)
      b.Quad(V(wsegs, j, k), V(wsegs, j + 1, k), V(wsegs, j + 1, k + 1), V(wsegs, j, k + 1), 1u << 4, 3);
  // The back and left loops count down so u runs in the negative direction and u x v still points
  // out; for the back, -X cross +Z is +Y.
  for (int k = 0; k < hsegs; ++k)  // back (+Y): u = -X, v = +Z
    for (int i = wsegs; i > 0; --i)
      b.Quad(V(i, lsegs, k), V(i - 1, lsegs, k), V(i - 1, lsegs, k + 1), V(i, lsegs, k + 1), 1u << 5, 5);
  for (int k = 0; k < hsegs; ++k)  // left (-X): u = -Y, v = +Z
    for (int j = lsegs; j > 0; --j)
      b.Quad(V(0, j, k), V(0, j - 1, k), V(0, j - 1, k + 1), V(0, j, k + 1), 1u << 6, 2);
  // The box has 2*(w*l + w*h + l*h) quads of two triangles each; a 1x1x1 box gives 12 faces over 8
  // vertices.
  b.Out(m);
}

void BuildPlaneMesh(Mesh& m, float length, float width, int lsegs, int wsegs) {
  wsegs = ClampParam(wsegs, 1, 1000);
  lsegs = ClampParam(lsegs, 1, 1000);
  Builder b;
  // Unlike the box, every lattice point is stored, row by row along X, so V computes an index
  // instead of looking one up: with wsegs 4, point (1, 1) is 1*5 + 1 = 6.
  for (int j = 0; j <= lsegs; ++j)
    for (int i = 0; i <= wsegs; ++i)
      b.Vert(Point3(-width / 2 + width * float(i) / float(wsegs), -length / 2 + length * float(j) / float(lsegs), 0.0f));
  auto V = [&](int i, int j) { return j * (wsegs + 1) + i; };
  // Quads run +X then +Y, so faces point up (+Z), all in smoothing group 1 with material 0. The
  // 4x4 defaults give 25 vertices and 32 triangles.
  for (int j = 0; j < lsegs; ++j)
    for (int i = 0; i < wsegs; ++i) b.Quad(V(i, j), V(i + 1, j), V(i + 1, j + 1), V(i, j + 1), 1, 0);
  b.Out(m);
}

void BuildCylinderMesh(Mesh& m, float radius, float height, int hsegs, int capsegs, int sides, bool smooth) {
  // Same limits as the block ranges; at least three sides keeps each ring a polygon.
  hsegs = ClampParam(hsegs, 1, 200);
  capsegs = ClampParam(capsegs, 1, 100);
  sides = ClampParam(sides, 3, 200);
  Builder b;
  // When not smooth the side faces get group 0, which puts them in no smoothing group.
  DWORD sideSm = smooth ? 1 : 0;
  // Adds sides vertices at radius r and height z, starting at angle 0 and going counter-clockwise
  // seen from +Z, and returns the index of the first.
  auto ring = [&](float r, float z) {
    int first = int(b.verts.size());
    for (int s = 0; s < sides; ++s) {
      float a = TWOPI * float(s) / float(sides);
      b.Vert(Point3(r * std::cos(a), r * std::sin(a), z));
    }
    return first;
  };
  // Vertex order: bottom centre, inner bottom rings, hsegs+1 side rings, inner top rings, top
  // centre. The defaults (18 sides, 5 height, 1 cap segment) give 2 + 18*6 = 110 vertices.
  int bottomCenter = b.Vert(Point3(0.0f, 0.0f, 0.0f));
  std::vector<int> bottomRings;  // inner to outer
  // Only capsegs-1 inner rings: the outermost cap ring is the side ring at the same height, so cap
  // and side share those vertices.
  for (int c = 1; c < capsegs; ++c) bottomRings.push_back(ring(radius * float(c) / float(capsegs), 0.0f));
  std::vector<int> sideRings;
  for (int k = 0; k <= hsegs; ++k) sideRings.push_back(ring(radius, height * float(k) / float(hsegs)));
  std::vector<int> topRings;  // outer to inner
  for (int c = capsegs - 1; c >= 1; --c) topRings.push_back(ring(radius * float(c) / float(capsegs), height));
  int topCenter = b.Vert(Point3(0.0f, 0.0f, height));
  // Wraps the step around the ring, so s + 1 == sides closes it at the ring's first vertex.
  auto at = [&](int first, int s) { return first + (s % sides); };

  // Bottom cap faces down: fan and rings wind clockwise seen from above.
  std::vector<int> bottom = bottomRings;
  // With capsegs 1, bottom holds only the side ring, the quad loop runs zero times and the fan
  // reaches straight to the rim.
  bottom.push_back(sideRings.front());
  for (int s = 0; s < sides; ++s) b.Tri3(bottomCenter, at(bottom[0], s + 1), at(bottom[0], s), 2, 1);
  for (size_t r = 0; r + 1 < bottom.size(); ++r)
    for (int s = 0; s < sides; ++s)
      b.Quad(at(bottom[r], s), at(bottom[r], s + 1), at(bottom[r + 1], s + 1), at(bottom[r + 1], s), 2, 1);
  // Side quads step around (s to s+1), then up (k to k+1); around cross up points out. Sides use
  // material 2, bottom 1, top 0; caps use groups 2 and 4 so they never smooth into the sides.
  for (int k = 0; k < hsegs; ++k)
    for (int s = 0; s < sides; ++s)
      b.Quad(at(sideRings[k], s), at(sideRings[k], s + 1), at(sideRings[k + 1], s + 1), at(sideRings[k + 1], s), sideSm, 2);
  std::vector<int> top;
  top.push_back(sideRings.back());
  for (int r : topRings) top.push_back(r);
  // Each top quad steps around, then inwards to the next ring; at angle 0 that is +Y cross -X =
  // +Z, so top faces point up.
  for (size_t r = 0; r + 1 < top.size(); ++r)
    for (int s = 0; s < sides; ++s)
      b.Quad(at(top[r], s), at(top[r], s + 1), at(top[r + 1], s + 1), at(top[r + 1], s), 4, 0);
  // This fan winds counter-clockwise seen from above, the reverse of the bottom fan, so its faces
  // point up.
  for (int s = 0; s < sides; ++s) b.Tri3(topCenter, at(top.back(), s), at(top.back(), s + 1), 4, 0);
  b.Out(m);
}

void BuildSphereMesh(Mesh& m, float radius, int segs, bool smooth) {
  // rows is segs/2 by integer division, so 4 and 5 both give 2 rows and a single equatorial ring.
  // The lower bound of 4 keeps rings non-empty for front() and back().
  segs = ClampParam(segs, 4, 200);
  int rows = segs / 2;
  Builder b;
  DWORD sm = smooth ? 1 : 0;
  int top = b.Vert(Point3(0.0f, 0.0f, radius));
  std::vector<int> rings;
  for (int r = 1; r < rows; ++r) {
    // Polar angle from +Z; ring r sits at PI*r/rows, so the rings stop one row short of each pole,
    // and each pole is a single vertex instead.
    float polar = PI * float(r) / float(rows);
    rings.push_back(int(b.verts.size()));
    for (int s = 0; s < segs; ++s) {
      float a = TWOPI * float(s) / float(segs);
      b.Vert(Point3(radius * std::sin(polar) * std::cos(a), radius * std::sin(polar) * std::sin(a),
                    radius * std::cos(polar)));
    }
  }
  // The default 32 segments give 16 rows, 15 rings of 32 and 2 + 480 = 482 vertices.
  int bottom = b.Vert(Point3(0.0f, 0.0f, -radius));
  auto at = [&](int first, int s) { return first + (s % segs); };
  // Every face, poles included, shares one smoothing group (1 or 0) and material 0. With 32
  // segments: 32 + 14*32*2 + 32 = 960 triangles.
  for (int s = 0; s < segs; ++s) b.Tri3(top, at(rings.front(), s), at(rings.front(), s + 1), sm, 0);
  for (size_t r = 0; r + 1 < rings.size(); ++r)
    for (int s = 0; s < segs; ++s)
      b.Quad(at(rings[r], s), at(rings[r + 1], s), at(rings[r + 1], s + 1), at(rings[r], s + 1), sm, 0);
  for (int s = 0; s < segs; ++s) b.Tri3(bottom, at(rings.back(), s + 1), at(rings.back(), s), sm, 0);
  b.Out(m);
}

namespace {

// One descriptor type serves every host class.
class HostClassDesc : public ClassDesc2 {
 public:
  using Maker = void* (*)();
  // The name pointers are kept, not copied; every construction shown passes string literals or
  // null.
  HostClassDesc(const MCHAR* name, const MCHAR* internal, SClass_ID sc, Class_ID cid, int pub, Maker make)
      : name_(name), internal_(internal), sc_(sc), cid_(cid), pub_(pub), make_(make) {}
  int IsPublic() override { return pub_; }
  // The BOOL is ignored; make_ returns the new instance as void*, which each maker below produces
  // from an Animatable*.
  void* Create(BOOL) override { return make_(); }
  const MCHAR* ClassName() override { return name_; }
  SClass_ID SuperClassID() override { return sc_; }
  Class_ID ClassID() override { return cid_; }
  // The same category for every instance, the internal host classes included.
  const MCHAR* Category() override { return _M("Standard Primitives"); }
  const MCHAR* InternalName() override { return internal_; }

 private:
  const MCHAR* name_;
  const MCHAR* internal_;
  SClass_ID sc_;
  Class_ID cid_;
  int pub_;
  Maker make_;
};

template <class T>
class Primitive : public SimpleObject2 {
 public:
  // T::Desc() also builds, on its first call, the block description tied to the descriptor, before
  // the object asks for its automatic blocks.
  Primitive() { T::Desc()->MakeAutoParamBlocks(this); }
  Class_ID ClassID() override { return T::Desc()->ClassID(); }
  void GetClassName(MSTR& s) override { s = T::Desc()->ClassName(); }
  const MCHAR* GetObjectName() override { return T::Desc()->ClassName(); }
  // new T builds its own block in its constructor; reference 0 is then replaced by remap's clone
  // of this block. BaseClone records this -> c so later CloneRef calls on this object return c.
  RefTargetHandle Clone(RemapDir& remap) override {
    auto* c = new T;
    c->ReplaceReference(0, remap.CloneRef(pblock2));
    BaseClone(this, c, remap);
    return c;
  }
};

class BoxObject : public Primitive<BoxObject> {
 public:
  static ClassDesc2* Desc() { return GetBoxDesc(); }
  void BuildMesh(TimeValue t) override {
    // ivalid starts at FOREVER and each GetValue may narrow it. Without a block the mesh is left
    // as it was and reported valid forever.
    ivalid = FOREVER;
    if (!pblock2) return;
    float l, w, h;
    int ls, ws, hs;
    pblock2->GetValue(box_length, t, l, ivalid);
    pblock2->GetValue(box_width, t, w, ivalid);
    pblock2->GetValue(box_height, t, h, ivalid);
    pblock2->GetValue(box_lsegs, t, ls, ivalid);
    pblock2->GetValue(box_wsegs, t, ws, ivalid);
    pblock2->GetValue(box_hsegs, t, hs, ivalid);
    BuildBoxMesh(mesh, l, w, h, ls, ws, hs);
  }
};

class PlaneObject : public Primitive<PlaneObject> {
 public:
  static ClassDesc2* Desc() { return GetPlaneDesc(); }
  void BuildMesh(TimeValue t) override {
    ivalid = FOREVER;
    if (!pblock2) return;
    float l, w;
    int ls, ws;
    pblock2->GetValue(plane_length, t, l, ivalid);
    pblock2->GetValue(plane_width, t, w, ivalid);
    pblock2->GetValue(plane_lsegs, t, ls, ivalid);
    pblock2->GetValue(plane_wsegs, t, ws, ivalid);
    BuildPlaneMesh(mesh, l, w, ls, ws);
  }
};

class CylinderObject : public Primitive<CylinderObject> {
 public:
  static ClassDesc2* Desc() { return GetCylinderDesc(); }
  void BuildMesh(TimeValue t) override {
    ivalid = FOREVER;
    if (!pblock2) return;
    float r, h;
    int hs, cs, sides, smooth;
    pblock2->GetValue(cyl_radius, t, r, ivalid);
    pblock2->GetValue(cyl_height, t, h, ivalid);
    pblock2->GetValue(cyl_hsegs, t, hs, ivalid);
    pblock2->GetValue(cyl_capsegs, t, cs, ivalid);
    pblock2->GetValue(cyl_sides, t, sides, ivalid);
    // smooth is read as an int and passed on as smooth != 0.
    pblock2->GetValue(cyl_smooth, t, smooth, ivalid);
    BuildCylinderMesh(mesh, r, h, hs, cs, sides, smooth != 0);
  }
};

class SphereObject : public Primitive<SphereObject> {
 public:
  static ClassDesc2* Desc() { return GetSphereDesc(); }
  void BuildMesh(TimeValue t) override {
    ivalid = FOREVER;
    if (!pblock2) return;
    float r;
    int segs, smooth;
    pblock2->GetValue(sph_radius, t, r, ivalid);
    pblock2->GetValue(sph_segs, t, segs, ivalid);
    pblock2->GetValue(sph_smooth, t, smooth, ivalid);
    BuildSphereMesh(mesh, r, segs, smooth != 0);
  }
};

// World-unit, animatable lengths with a declared range of 0 to 1e9.
ParamDef Len(ParamID id, const MCHAR* name, float def) {
  return ParamDef(id, name, TYPE_WORLD, P_ANIMATABLE).Default(def).Range(0.0f, 1e9f);
}
// The ranges passed in match the clamps the builders apply.
ParamDef Segs(ParamID id, const MCHAR* name, int def, int lo, int hi) {
  return ParamDef(id, name, TYPE_INT, P_ANIMATABLE).Default(def).Range(lo, hi);
}

}  // namespace

// Both statics are built on the first call, and the same descriptor is returned every time; pb
// takes &cd, tying the block to this descriptor. Box segments default to 1 on each axis.
ClassDesc2* GetBoxDesc() {
  static HostClassDesc cd(_M("Box"), _M("Box"), GEOMOBJECT_CLASS_ID, boxObjectClassID, 1,
                          []() -> void* { return static_cast<Animatable*>(new BoxObject); });
  static ParamBlockDesc2 pb(0, _M("params"), 0, &cd, P_AUTO_CONSTRUCT, 0, 0, 0, 0, nullptr,
                            {Len(box_length, _M("length"), 10.0f), Len(box_width, _M("width"), 10.0f),
                             Len(box_height, _M("height"), 10.0f), Segs(box_wsegs, _M("widthsegs"), 1, 1, 1000),
                             Segs(box_lsegs, _M("lengthsegs"), 1, 1, 1000),
                             Segs(box_hsegs, _M("heightsegs"), 1, 1, 1000)});
  return &cd;
}

// The plane defaults to 4 segments each way, unlike the box's 1.
ClassDesc2* GetPlaneDesc() {
  static HostClassDesc cd(_M("Plane"), _M("Plane"), GEOMOBJECT_CLASS_ID, planeObjectClassID, 1,
                          []() -> void* { return static_cast<Animatable*>(new PlaneObject); });
  static ParamBlockDesc2 pb(0, _M("params"), 0, &cd, P_AUTO_CONSTRUCT, 0, 0, 0, 0, nullptr,
                            {Len(plane_length, _M("length"), 10.0f), Len(plane_width, _M("width"), 10.0f),
                             Segs(plane_lsegs, _M("lengthsegs"), 4, 1, 1000),
                             Segs(plane_wsegs, _M("widthsegs"), 4, 1, 1000)});
  return &cd;
}

ClassDesc2* GetCylinderDesc() {
  static HostClassDesc cd(_M("Cylinder"), _M("Cylinder"), GEOMOBJECT_CLASS_ID, cylinderObjectClassID, 1,
                          []() -> void* { return static_cast<Animatable*>(new CylinderObject); });
  static ParamBlockDesc2 pb(0, _M("params"), 0, &cd, P_AUTO_CONSTRUCT, 0, 0, 0, 0, nullptr,
                            {Len(cyl_radius, _M("radius"), 10.0f), Len(cyl_height, _M("height"), 20.0f),
                             Segs(cyl_hsegs, _M("heightsegs"), 5, 1, 200),
                             Segs(cyl_capsegs, _M("capsegs"), 1, 1, 100),
                             Segs(cyl_sides, _M("sides"), 18, 3, 200),
                             ParamDef(cyl_smooth, _M("smooth"), TYPE_BOOL, 0).Default(true)});
  return &cd;
}

ClassDesc2* GetSphereDesc() {
  static HostClassDesc cd(_M("Sphere"), _M("Sphere"), GEOMOBJECT_CLASS_ID, sphereObjectClassID, 1,
                          []() -> void* { return static_cast<Animatable*>(new SphereObject); });
  static ParamBlockDesc2 pb(0, _M("params"), 0, &cd, P_AUTO_CONSTRUCT, 0, 0, 0, 0, nullptr,
                            {Len(sph_radius, _M("radius"), 10.0f), Segs(sph_segs, _M("segs"), 32, 4, 200),
                             ParamDef(sph_smooth, _M("smooth"), TYPE_BOOL, 0).Default(true)});
  return &cd;
}

void RegisterHostClasses(ClassDirectory& dir) {
  // These seven internal classes report IsPublic 0, while the four primitives report 1; the
  // derived objects, node and block have a null internal name.
  static HostClassDesc tri(_M("Editable Mesh"), _M("Editable_Mesh"), GEOMOBJECT_CLASS_ID, triObjectClassID, 0,
                           []() -> void* { return static_cast<Animatable*>(new TriObject); });
  static HostClassDesc poly(_M("Editable Poly"), _M("Editable_Poly"), GEOMOBJECT_CLASS_ID, polyObjectClassID, 0,
                            []() -> void* { return static_cast<Animatable*>(new PolyObject); });
  static HostClassDesc spline(_M("SplineShape"), _M("SplineShape"), SHAPE_CLASS_ID, splineShapeClassID, 0,
                              []() -> void* { return static_cast<Animatable*>(new SplineShape); });
  static HostClassDesc deriv(_M("Derived Object"), nullptr, GEN_DERIVOB_CLASS_ID, derivObjClassID, 0,
                             []() -> void* { return static_cast<Animatable*>(CreateDerivedObject()); });
  static HostClassDesc wsmDeriv(_M("WSM Derived Object"), nullptr, WSM_DERIVOB_CLASS_ID, wsmDerivObjClassID, 0,
                                []() -> void* { return static_cast<Animatable*>(CreateWSDerivedObject()); });
  static HostClassDesc node(_M("Node"), nullptr, BASENODE_CLASS_ID, nodeClassID, 0,
                            []() -> void* { return static_cast<Animatable*>(new INode); });
  static HostClassDesc block(_M("ParamBlock2"), nullptr, PARAMETER_BLOCK2_CLASS_ID, paramBlock2ClassID, 0,
                             []() -> void* { return static_cast<Animatable*>(new IParamBlock2(nullptr, nullptr)); });
  // Calling the Get*Desc functions here also builds their block descriptions if that has not yet
  // happened; Register's result is not checked.
  for (ClassDesc* cd : std::initializer_list<ClassDesc*>{GetBoxDesc(), GetPlaneDesc(), GetCylinderDesc(),
                                                         GetSphereDesc(), &tri, &poly, &spline, &deriv,
                                                         &wsmDeriv, &node, &block})
    dir.Register(cd);
  // Materials and controllers are registered after the geometry and host classes.
  RegisterMaterialClasses(dir);
  RegisterControllerClasses(dir);
}
