// Reading results: a node's evaluated object at the current time, as a triangle mesh
// (getNumVerts ...), a polygon mesh (polyop.*) or a shape (numSplines ...). Positions come
// in world space, indices and material ids 1-based, as scripts count.
#include <memory>

#include "host/scene/interface.h"
#include "host/scene/object.h"
#include "host/script/library.h"
#include "host/script/scene_lib.h"
#include "host/script/scene_values.h"

namespace {

using lib::Want;

// The host's current time; every read below evaluates the node at it, so results follow the time
// slider.
TimeValue Now() { return GetCOREInterface()->GetTime(); }

// The evaluated object of a node converted to class T, freed afterwards when the conversion
// made a new one.
template <class T>
class Evaluated {
 public:
  // Uses the evaluated object directly when its class already matches; otherwise converts it and
  // takes ownership only when the conversion returned a different object, so the node's own
  // evaluated object is not deleted here. Throws, naming fn and the node value, when there is no
  // object or it cannot convert.
  Evaluated(const Value& nodeValue, Class_ID cls, const char* fn, const char* what) {
    node_ = nodeValue.to_node();
    const ObjectState& os = node_->EvalWorldState(Now());
    Object* o = os.obj;
    if (o && o->ClassID() == cls) {
      obj_ = static_cast<T*>(o);
    } else if (o && o->CanConvertToType(cls)) {
      Object* c = o->ConvertToType(Now(), cls);
      if (c && c != o) owned_.reset(c);
      obj_ = static_cast<T*>(c);
    }
    if (!obj_) throw RuntimeError(std::string(fn) + ": the object is not " + what + ": ", nodeValue);
    // Taken after evaluation; positions read through this wrapper are multiplied by it to come out
    // in world space.
    tm_ = node_->GetObjectTM(Now());
  }
  // The pointer may be owned by this wrapper, so it is only valid while the wrapper lives.
  T* operator->() const { return obj_; }
  const Matrix3& tm() const { return tm_; }
  // Reads go to copy from now on; it is freed with this.
  void Replace(T* copy) {
    // Any object owned before is freed by this reset before reads switch to the copy.
    owned_.reset(copy);
    obj_ = copy;
  }

 private:
  // Objects are released with DeleteThis rather than delete.
  struct Free {
    void operator()(Object* o) const { o->DeleteThis(); }
  };
  INode* node_ = nullptr;
  T* obj_ = nullptr;
  // Null when obj_ points at the node's own evaluated object.
  std::unique_ptr<Object, Free> owned_;
  Matrix3 tm_;
};

using TriMesh = Evaluated<TriObject>;
using PolyMesh = Evaluated<PolyObject>;
using Shape = Evaluated<SplineShape>;

TriMesh Tri(const Value& v, const char* fn) { return TriMesh(v, triObjectClassID, fn, "a mesh"); }
// A modifier's result may keep removed elements until something collapses them; scripts
// count and index the live mesh, so such a result is read through a collapsed copy.
PolyMesh Poly(const Value& v, const char* fn) {
  // The three scans stop at the first element flagged dead, checking faces, then edges, then
  // vertices.
  PolyMesh m(v, polyObjectClassID, fn, "a mesh");
  const MNMesh& mm = m->mm;
  bool dead = false;
  for (int i = 0; i < mm.FNum() && !dead; ++i) dead = mm.F(i)->GetFlag(MN_DEAD);
  for (int i = 0; i < mm.ENum() && !dead; ++i) dead = mm.E(i)->GetFlag(MN_DEAD);
  for (int i = 0; i < mm.VNum() && !dead; ++i) dead = mm.V(i)->GetFlag(MN_DEAD);
  if (dead) {
    // The collapse runs on a copy, so the node's evaluated mesh is left as it is; Replace hands
    // the copy to m, which frees it.
    auto* live = new PolyObject;
    live->mm = mm;
    live->mm.CollapseDeadStructs();
    m.Replace(live);
  }
  return m;
}
Shape Spl(const Value& v, const char* fn) { return Shape(v, splineShapeClassID, fn, "a shape"); }

// A 1-based index checked against a count; returns it 0-based.
int Index(const Value& v, int count, const char* fn, const char* what) {
  // With count 8, an argument of 1 gives 0 and 8 gives 7; 0 or 9 throws, naming fn and what.
  int i = v.to_int();
  if (i < 1 || i > count)
    throw RuntimeError(std::string(fn) + ": " + what + " index out of range: ", v);
  return i - 1;
}

Value GetPolygonCount(Interp&, const CallArgs& a) {
  Want("getPolygonCount", 1, a);
  TriMesh m = Tri(a[0], "getPolygonCount");
  // Returns #(faces, vertices), both taken from the same evaluation.
  return Value::array({Value::integer(m->mesh.getNumFaces()), Value::integer(m->mesh.getNumVerts())});
}
Value GetNumVerts(Interp&, const CallArgs& a) {
  Want("getNumVerts", 1, a);
  return Value::integer(Tri(a[0], "getNumVerts")->mesh.getNumVerts());
}
Value GetNumFaces(Interp&, const CallArgs& a) {
  Want("getNumFaces", 1, a);
  return Value::integer(Tri(a[0], "getNumFaces")->mesh.getNumFaces());
}
Value GetVert(Interp&, const CallArgs& a) {
  Want("getVert", 2, a);
  TriMesh m = Tri(a[0], "getVert");
  int i = Index(a[1], m->mesh.getNumVerts(), "getVert", "vertex");
  // The vertex is in object space; multiplying by the object transform gives its world position.
  return Value::point3(m->mesh.getVert(i) * m.tm());
}
Value GetFace(Interp&, const CallArgs& a) {
  Want("getFace", 2, a);
  TriMesh m = Tri(a[0], "getFace");
  const Face& f = m->mesh.faces[Index(a[1], m->mesh.getNumFaces(), "getFace", "face")];
  // The three 0-based vertex indices are shifted to 1-based and packed into a point3 as floats, so
  // a face on vertices 0, 1, 2 reads as [1,2,3].
  return Value::point3({float(f.v[0] + 1), float(f.v[1] + 1), float(f.v[2] + 1)});
}
Value GetFaceMatID(Interp&, const CallArgs& a) {
  Want("getFaceMatID", 2, a);
  TriMesh m = Tri(a[0], "getFaceMatID");
  const Face& f = m->mesh.faces[Index(a[1], m->mesh.getNumFaces(), "getFaceMatID", "face")];
  // Stored material ids start at 0; scripts see them from 1.
  return Value::integer(f.getMatID() + 1);
}
Value GetFaceSmoothGroup(Interp&, const CallArgs& a) {
  Want("getFaceSmoothGroup", 2, a);
  TriMesh m = Tri(a[0], "getFaceSmoothGroup");
  const Face& f = m->mesh.faces[Index(a[1], m->mesh.getNumFaces(), "getFaceSmoothGroup", "face")];
  // The smoothing-group bits are returned as one integer.
  return Value::integer(int(f.smGroup));
}
Value GetEdgeVis(Interp&, const CallArgs& a) {
  Want("getEdgeVis", 3, a);
  TriMesh m = Tri(a[0], "getEdgeVis");
  const Face& f = m->mesh.faces[Index(a[1], m->mesh.getNumFaces(), "getEdgeVis", "face")];
  // The edge argument is checked against 3 (edges 1 to 3 of the face); true only when the flag
  // equals EDGE_VIS.
  return Value::boolean(f.getEdgeVis(Index(a[2], 3, "getEdgeVis", "edge")) == EDGE_VIS);
}

Value PolyNumVerts(Interp&, const CallArgs& a) {
  Want("polyop.getNumVerts", 1, a);
  // Counted after any collapse done in Poly, so the counts match the indices the other polyop
  // readers accept.
  return Value::integer(Poly(a[0], "polyop.getNumVerts")->mm.VNum());
}
Value PolyNumEdges(Interp&, const CallArgs& a) {
  Want("polyop.getNumEdges", 1, a);
  return Value::integer(Poly(a[0], "polyop.getNumEdges")->mm.ENum());
}
Value PolyNumFaces(Interp&, const CallArgs& a) {
  Want("polyop.getNumFaces", 1, a);
  return Value::integer(Poly(a[0], "polyop.getNumFaces")->mm.FNum());
}
Value PolyVert(Interp&, const CallArgs& a) {
  Want("polyop.getVert", 2, a);
  PolyMesh m = Poly(a[0], "polyop.getVert");
  int i = Index(a[1], m->mm.VNum(), "polyop.getVert", "vertex");
  return Value::point3(m->mm.P(i) * m.tm());
}
Value PolyFaceVerts(Interp&, const CallArgs& a) {
  Want("polyop.getFaceVerts", 2, a);
  PolyMesh m = Poly(a[0], "polyop.getFaceVerts");
  // Checked against the live face count, so a 1-based face index maps to a face that is not dead.
  const MNFace* f = m->mm.F(Index(a[1], m->mm.FNum(), "polyop.getFaceVerts", "face"));
  std::vector<Value> out;
  // deg is the number of corners; vertex indices come out 1-based in the face's own order.
  for (int k = 0; k < f->deg; ++k) out.push_back(Value::integer(f->vtx[k] + 1));
  return Value::array(std::move(out));
}
Value PolyFaceSel(Interp&, const CallArgs& a) {
  Want("polyop.getFaceSelection", 1, a);
  BitArray b;
  // getFaceSel fills b with one bit per face of the possibly collapsed mesh.
  Poly(a[0], "polyop.getFaceSelection")->mm.getFaceSel(b);
  return Value::bitarray(b);
}
Value PolyEdgeSel(Interp&, const CallArgs& a) {
  Want("polyop.getEdgeSelection", 1, a);
  BitArray b;
  Poly(a[0], "polyop.getEdgeSelection")->mm.getEdgeSel(b);
  return Value::bitarray(b);
}

Value NumSplines(Interp&, const CallArgs& a) {
  Want("numSplines", 1, a);
  return Value::integer(Spl(a[0], "numSplines")->shape.splineCount);
}

// The 1-based spline index is checked against splineCount before the spline is fetched.
Spline3D* SplineOf(const Shape& s, const Value& index, const char* fn) {
  return s->shape.GetSpline(Index(index, s->shape.splineCount, fn, "spline"));
}

Value NumKnots(Interp&, const CallArgs& a) {
  lib::WantRange("numKnots", 1, 2, a);
  Shape s = Spl(a[0], "numKnots");
  // With a spline argument, only that spline's knots are counted.
  if (a.size() == 2) return Value::integer(SplineOf(s, a[1], "numKnots")->KnotCount());
  int n = 0;
  // Otherwise knots are summed over every spline: splines with 4 and 2 knots give 6.
  for (int i = 0; i < s->shape.splineCount; ++i) n += s->shape.GetSpline(i)->KnotCount();
  return Value::integer(n);
}

// getKnotPoint and its kin: shape, spline, knot.
template <class F>
Value KnotRead(const CallArgs& a, const char* fn, F read) {
  // Arguments are shape, 1-based spline, 1-based knot; the knot index is checked against that
  // spline's own count.
  Want(fn, 3, a);
  Shape s = Spl(a[0], fn);
  Spline3D* sp = SplineOf(s, a[1], fn);
  // The read gets the knot index 0-based and the object transform for world-space results.
  return read(*sp, Index(a[2], sp->KnotCount(), fn, "knot"), s.tm());
}

Value GetKnotPoint(Interp&, const CallArgs& a) {
  return KnotRead(a, "getKnotPoint", [](Spline3D& sp, int k, const Matrix3& tm) {
    return Value::point3(sp.GetKnotPoint(k) * tm);
  });
}
Value GetInVec(Interp&, const CallArgs& a) {
  return KnotRead(a, "getInVec", [](Spline3D& sp, int k, const Matrix3& tm) {
    // The vector is transformed like a point, in the same way as the knot position.
    return Value::point3(sp.GetInVec(k) * tm);
  });
}
Value GetOutVec(Interp&, const CallArgs& a) {
  return KnotRead(a, "getOutVec", [](Spline3D& sp, int k, const Matrix3& tm) {
    return Value::point3(sp.GetOutVec(k) * tm);
  });
}
Value GetKnotType(Interp&, const CallArgs& a) {
  return KnotRead(a, "getKnotType", [](Spline3D& sp, int k, const Matrix3&) {
    // Knot types 0 to 3 map to these names in array order; any other value reads as corner.
    static const char* names[] = {"smooth", "corner", "bezier", "bezierCorner"};
    int t = sp.GetKnotType(k);
    return Value::name(t >= 0 && t < 4 ? names[t] : "corner");
  });
}
Value IsClosed(Interp&, const CallArgs& a) {
  Want("isClosed", 2, a);
  Shape s = Spl(a[0], "isClosed");
  // Closed() gives an integer; any non-zero value counts as closed.
  return Value::boolean(SplineOf(s, a[1], "isClosed")->Closed() != 0);
}

}  // namespace

void scenelib::RegisterReaders(Interp& ip) {
  struct {
    const char* name;
    PrimitiveFn fn;
  } fns[] = {
      {"getPolygonCount", GetPolygonCount}, {"getNumVerts", GetNumVerts},
      {"getNumFaces", GetNumFaces},         {"getVert", GetVert},
      {"getFace", GetFace},                 {"getFaceMatID", GetFaceMatID},
      {"getFaceSmoothGroup", GetFaceSmoothGroup}, {"getEdgeVis", GetEdgeVis},
      {"numSplines", NumSplines},           {"numKnots", NumKnots},
      {"getKnotPoint", GetKnotPoint},       {"getKnotType", GetKnotType},
      {"getInVec", GetInVec},               {"getOutVec", GetOutVec},
      {"isClosed", IsClosed},
  };
  for (auto& f : fns) ip.DefineFn(f.name, f.fn);
  // The polyop functions live on a struct value, so scripts call polyop.getVert; each function
  // passes the prefixed name to Want and Poly so errors show the name scripts used.
  auto* polyop = new BuiltinStruct("polyop");
  polyop->AddFn("getNumVerts", PolyNumVerts);
  polyop->AddFn("getNumEdges", PolyNumEdges);
  polyop->AddFn("getNumFaces", PolyNumFaces);
  polyop->AddFn("getVert", PolyVert);
  polyop->AddFn("getFaceVerts", PolyFaceVerts);
  polyop->AddFn("getFaceSelection", PolyFaceSel);
  polyop->AddFn("getEdgeSelection", PolyEdgeSel);
  ip.Define("polyop", Value::object(polyop));
}
