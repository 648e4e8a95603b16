/*
 * Writes and reads meshes, editable poly meshes and Bézier shapes as sequences of chunks, each
 * holding counted arrays or runs of fixed-size values. The Save functions write chunks in a fixed
 * order. The Load functions loop over whatever chunks follow and refuse a chunk that arrives
 * before what it depends on (faces before vertices, maps before faces), a count the current chunk
 * cannot hold, or an index out of range. IO_OK is zero, so the readers chain calls with ||, and
 * the first nonzero result, IO_END included, fails the read.
 */
#include "host/scene/meshio.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr unsigned short kVerts = 0x10, kFaces = 0x11, kSel = 0x12, kMap = 0x13;
constexpr unsigned short kMNVerts = 0x20, kMNFaces = 0x21, kMNEdges = 0x22, kMNMap = 0x23,
                         kMNFlags = 0x24;
constexpr unsigned short kShapeHead = 0x30, kSpline = 0x31;

// Writes the count as a 32-bit value, then the raw bytes of n elements. A zero count writes no
// payload, and ReadArray skips the read to match.
template <class T>
IOResult WriteArray(ISave* s, const T* p, std::uint32_t n) {
  ULONG nw = 0;
  if (s->WriteValue(n) != IO_OK) return IO_ERROR;
  return n ? s->Write(p, ULONG(n * sizeof(T)), &nw) : IO_OK;
}

// Reads a counted array, refusing counts the chunk cannot hold.
template <class T, class V>
IOResult ReadArray(ILoad* l, V& out) {
  std::uint32_t n = 0;
  ULONG nr = 0;
  if (l->ReadValue(n) != IO_OK) return IO_ERROR;
  // The product is taken in 64 bits so a huge count cannot wrap: n = 0x40000000 with 12-byte
  // elements is 12 GiB, which a 32-bit product wraps to 0 and would let through. The bound is
  // checked before the resize allocates anything.
  if (std::uint64_t(n) * sizeof(T) > l->CurChunkLength()) return IO_ERROR;
  out.resize(n);
  return n ? l->Read(out.data(), ULONG(n * sizeof(T)), &nr) : IO_OK;
}

// Stores the size, then the indices of the set bits as int32, so a selection of k elements costs
// 4*k bytes plus the counts.
void WriteBits(ISave* s, const BitArray& b) {
  s->WriteValue(std::int32_t(b.GetSize()));
  std::vector<std::int32_t> on;
  for (int i = 0; i < b.GetSize(); ++i)
    if (b[i]) on.push_back(i);
  WriteArray(s, on.data(), std::uint32_t(on.size()));
}

// A negative size, or any index outside 0..size-1, refuses the whole array instead of growing it.
IOResult ReadBits(ILoad* l, BitArray& b) {
  std::int32_t size = 0;
  std::vector<std::int32_t> on;
  if (l->ReadValue(size) || size < 0 || ReadArray<std::int32_t>(l, on)) return IO_ERROR;
  b.SetSize(size);
  for (std::int32_t i : on) {
    if (i < 0 || i >= size) return IO_ERROR;
    b.Set(i);
  }
  return IO_OK;
}

bool Finite(const Point3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

}  // namespace

// Order: vertices, faces, the three selections, then one chunk per map channel from the hidden
// (negative) channels upward. Each map chunk carries its supported flag and its arrays even when
// the channel is unsupported.
IOResult SaveMesh(ISave* s, const Mesh& m) {
  s->BeginChunk(kVerts);
  WriteArray(s, m.verts.data(), std::uint32_t(m.numVerts));
  s->EndChunk();
  s->BeginChunk(kFaces);
  WriteArray(s, m.faces.data(), std::uint32_t(m.numFaces));
  s->EndChunk();
  s->BeginChunk(kSel);
  WriteBits(s, m.vertSel);
  WriteBits(s, m.faceSel);
  WriteBits(s, m.edgeSel);
  s->EndChunk();
  for (int ch = -Mesh::kHidden; ch < m.getNumMaps(); ++ch) {
    const MeshMap& mp = m.Map(ch);
    s->BeginChunk(kMap);
    s->WriteValue(std::int32_t(ch));
    s->WriteValue(std::uint8_t(mp.supported));
    WriteArray(s, mp.tv.data(), std::uint32_t(mp.tv.Count()));
    WriteArray(s, mp.tf.data(), std::uint32_t(mp.tf.Count()));
    s->EndChunk();
  }
  return IO_OK;
}

IOResult LoadMesh(ILoad* l, Mesh& m) {
  // The mesh is emptied first, so a load that fails partway leaves a partly filled mesh, not the
  // previous contents.
  m.FreeAll();
  std::vector<Point3> verts;
  std::vector<Face> faces;
  IOResult res;
  bool gotVerts = false, gotFaces = false;
  while ((res = l->OpenChunk()) == IO_OK) {
    switch (l->CurChunkID()) {
      case kVerts:
        if (ReadArray<Point3>(l, verts)) return IO_ERROR;
        m.setNumVerts(int(verts.size()));
        for (int i = 0; i < int(verts.size()); ++i) m.verts[i] = verts[i];
        gotVerts = true;
        break;
      case kFaces:
        // Faces are checked against numVerts, so a faces chunk before the vertices chunk is an
        // error. Every vertex index of every face must be below numVerts.
        if (!gotVerts || ReadArray<Face>(l, faces)) return IO_ERROR;
        for (const Face& f : faces)
          for (DWORD v : f.v)
            if (v >= DWORD(m.numVerts)) return IO_ERROR;
        m.setNumFaces(int(faces.size()));
        for (int i = 0; i < int(faces.size()); ++i) m.faces[i] = faces[i];
        gotFaces = true;
        break;
      case kSel: {
        BitArray vs, fs, es;
        if (ReadBits(l, vs) || ReadBits(l, fs) || ReadBits(l, es)) return IO_ERROR;
        m.vertSel = vs;
        m.faceSel = fs;
        m.edgeSel = es;
        // The stored selections may have any size. Resizing them to the loaded counts keeps them
        // in step with the mesh, and the edge selection is sized at three bits per face.
        m.vertSel.SetSize(m.numVerts, 1);
        m.faceSel.SetSize(m.numFaces, 1);
        m.edgeSel.SetSize(3 * m.numFaces, 1);
        break;
      }
      case kMap: {
        std::int32_t ch = 0;
        std::uint8_t sup = 0;
        std::vector<UVVert> tv;
        std::vector<TVFace> tf;
        if (!gotFaces || l->ReadValue(ch) || l->ReadValue(sup) || ReadArray<UVVert>(l, tv) ||
            ReadArray<TVFace>(l, tf))
          return IO_ERROR;
        // Channels run from -Mesh::kHidden to kMaxMaps-1. An out-of-range number is refused even
        // when the channel is marked unsupported, whose arrays are then read only to be dropped.
        if (ch < -Mesh::kHidden || ch >= Mesh::kMaxMaps) return IO_ERROR;
        if (!sup) break;
        // A supported channel needs one map face per geometry face and every map-vertex index
        // below the map-vertex count. With 10 map vertices, an index of 10 refuses the load.
        if (int(tf.size()) != m.numFaces) return IO_ERROR;
        for (const TVFace& f : tf)
          for (DWORD t : f.t)
            if (t >= DWORD(tv.size())) return IO_ERROR;
        m.setMapSupport(ch, true);
        m.setNumMapVerts(ch, int(tv.size()));
        for (int i = 0; i < int(tv.size()); ++i) m.mapVerts(ch)[i] = tv[i];
        for (int i = 0; i < int(tf.size()); ++i) m.mapFaces(ch)[i] = tf[i];
        break;
      }
      default:
        break;
    }
    if (l->CloseChunk() != IO_OK) return IO_ERROR;
  }
  // The loop must end with IO_END, and both vertices and faces must have been read. A file holding
  // only a selection chunk is refused.
  return res == IO_END && gotVerts && gotFaces ? IO_OK : IO_ERROR;
}

namespace {
struct SavedVert {
  Point3 p;
  DWORD flags;
};
}  // namespace

// Scans for any dead vertex, face or edge. Only when one is found is the mesh copied and the copy
// collapsed; otherwise the input is written directly.
IOResult SaveMNMesh(ISave* s, const MNMesh& in) {
  bool dead = false;
  for (int i = 0; i < in.VNum() && !dead; ++i) dead = in.V(i)->GetFlag(MN_DEAD);
  for (int i = 0; i < in.FNum() && !dead; ++i) dead = in.F(i)->GetFlag(MN_DEAD);
  for (int i = 0; i < in.ENum() && !dead; ++i) dead = in.E(i)->GetFlag(MN_DEAD);
  MNMesh copy;
  if (dead) {
    copy = in;
    copy.CollapseDeadStructs();
  }
  const MNMesh& m = dead ? copy : in;

  s->BeginChunk(kMNFlags);
  // The filled-in bit is left out because LoadMNMesh rebuilds topology with FillInMesh and takes
  // that bit from the rebuilt mesh.
  s->WriteValue(std::uint32_t(m.flags & ~MN_MESH_FILLED_IN));
  s->EndChunk();
  s->BeginChunk(kMNVerts);
  std::vector<SavedVert> vs(m.VNum());
  for (int i = 0; i < m.VNum(); ++i) vs[i] = {m.P(i), m.V(i)->flags};
  WriteArray(s, vs.data(), std::uint32_t(vs.size()));
  s->EndChunk();
  s->BeginChunk(kMNFaces);
  // Faces vary in degree, so each face is written field by field: the degree, that many vertex
  // ints, the smoothing group, the material, the flags and a counted diagonal array.
  s->WriteValue(std::uint32_t(m.FNum()));
  for (int i = 0; i < m.FNum(); ++i) {
    const MNFace* f = m.F(i);
    s->WriteValue(std::int32_t(f->deg));
    ULONG nw = 0;
    s->Write(f->vtx.data(), ULONG(sizeof(int) * f->deg), &nw);
    s->WriteValue(f->smGroup);
    s->WriteValue(f->material);
    s->WriteValue(f->flags);
    WriteArray(s, f->diag.data(), std::uint32_t(f->diag.size()));
  }
  s->EndChunk();
  // Edges are stored only as vertex pairs with flags. The loader does not build edges from them;
  // it looks each pair up after rebuilding.
  s->BeginChunk(kMNEdges);
  s->WriteValue(std::uint32_t(m.ENum()));
  for (int i = 0; i < m.ENum(); ++i) {
    s->WriteValue(std::int32_t(m.E(i)->v1));
    s->WriteValue(std::int32_t(m.E(i)->v2));
    s->WriteValue(m.E(i)->flags);
  }
  s->EndChunk();
  // A channel that is not live is written with only its number and a zero flag, which lets the
  // loader clear a channel it already holds.
  for (int ch = -NUM_HIDDENMAPS; ch < m.MNum(); ++ch) {
    s->BeginChunk(kMNMap);
    s->WriteValue(std::int32_t(ch));
    bool live = m.MapLive(ch);
    s->WriteValue(std::uint8_t(live));
    if (live) {
      const MNMap* mp = m.M(ch);
      WriteArray(s, mp->v.data(), std::uint32_t(mp->v.Count()));
      s->WriteValue(std::uint32_t(mp->f.Count()));
      for (const MNMapFace& f : mp->f) {
        s->WriteValue(std::int32_t(f.deg));
        ULONG nw = 0;
        s->Write(f.tv.data(), ULONG(sizeof(int) * f.deg), &nw);
      }
    }
    s->EndChunk();
  }
  return IO_OK;
}

IOResult LoadMNMesh(ILoad* l, MNMesh& m) {
  // Edge flags are gathered here and applied after FillInMesh, because the edges they belong to
  // exist only after that call.
  m.Clear();
  DWORD meshFlags = 0;
  struct EdgeFlag {
    int v1, v2;
    DWORD flags;
  };
  std::vector<EdgeFlag> edges;
  bool gotVerts = false, gotFaces = false;
  IOResult res;
  while ((res = l->OpenChunk()) == IO_OK) {
    switch (l->CurChunkID()) {
      case kMNFlags:
        if (l->ReadValue(meshFlags)) return IO_ERROR;
        break;
      case kMNVerts: {
        std::vector<SavedVert> vs;
        if (ReadArray<SavedVert>(l, vs)) return IO_ERROR;
        m.VAlloc(int(vs.size()));
        for (const SavedVert& v : vs) {
          // Positions must be finite. Dead flags are stripped because only live elements were
          // written.
          if (!Finite(v.p)) return IO_ERROR;
          int i = m.NewVert(v.p);
          if (i < 0) return IO_ERROR;
          m.V(i)->flags = v.flags & ~MN_DEAD;
        }
        gotVerts = true;
        break;
      }
      case kMNFaces: {
        std::uint32_t n = 0;
        // A face takes more than one byte, so a count above the chunk's byte length cannot be real
        // and is refused before FAlloc.
        if (!gotVerts || l->ReadValue(n) || n > l->CurChunkLength()) return IO_ERROR;
        m.FAlloc(int(n));
        for (std::uint32_t i = 0; i < n; ++i) {
          std::int32_t deg = 0;
          if (l->ReadValue(deg) || deg < 3 || std::uint64_t(deg) * sizeof(int) > l->CurChunkLength())
            return IO_ERROR;
          std::vector<int> vtx(deg);
          ULONG nr = 0;
          if (l->Read(vtx.data(), ULONG(sizeof(int) * deg), &nr)) return IO_ERROR;
          DWORD sm = 0, fl = 0;
          MtlID mat = 0;
          std::vector<int> diag;
          if (l->ReadValue(sm) || l->ReadValue(mat) || l->ReadValue(fl) || ReadArray<int>(l, diag))
            return IO_ERROR;
          int f = m.CreateFace(deg, vtx.data());
          // Faces are created in file order, so CreateFace must return index i with the same
          // degree. Any other result fails the load.
          if (f != int(i) || m.F(f)->deg != deg) return IO_ERROR;
          MNFace* face = m.F(f);
          face->smGroup = sm;
          face->material = mat;
          face->flags = fl & ~MN_DEAD;
          // Diagonals are kept only when there are exactly 2*(deg-3) of them, each a corner below
          // deg. A quad takes 2 entries and a pentagon 4. Any other list is dropped without
          // failing the load.
          if (diag.size() == size_t(2 * (deg - 3))) {
            bool ok = true;
            for (int d : diag) ok = ok && d >= 0 && d < deg;
            if (ok) face->diag.assign(diag.data(), int(diag.size()));
          }
        }
        gotFaces = true;
        break;
      }
      case kMNEdges: {
        std::uint32_t n = 0;
        // The edge count is bounded in 64 bits against the chunk length, using a fixed size per
        // edge, before the edge array is allocated.
        if (l->ReadValue(n) || std::uint64_t(n) * 12 > l->CurChunkLength()) return IO_ERROR;
        edges.resize(n);
        for (auto& e : edges) {
          std::int32_t a = 0, b = 0;
          if (l->ReadValue(a) || l->ReadValue(b) || l->ReadValue(e.flags)) return IO_ERROR;
          e.v1 = a;
          e.v2 = b;
        }
        break;
      }
      case kMNMap: {
        std::int32_t ch = 0;
        std::uint8_t live = 0;
        if (!gotFaces || l->ReadValue(ch) || l->ReadValue(live)) return IO_ERROR;
        if (ch < -NUM_HIDDENMAPS || ch >= MAX_MESHMAPS) return IO_ERROR;
        if (!live) {
          // A channel marked not live in the file clears the same channel if the mesh already has
          // it live.
          if (ch < m.MNum() && m.MapLive(ch)) m.ClearMap(ch);
          break;
        }
        std::vector<UVVert> tv;
        std::uint32_t nf = 0;
        // There must be one map face per geometry face, and the loop below also requires each map
        // face's degree to match its geometry face.
        if (ReadArray<UVVert>(l, tv) || l->ReadValue(nf) || nf != std::uint32_t(m.FNum())) return IO_ERROR;
        m.InitMap(ch);
        MNMap* mp = m.M(ch);
        mp->v.assign(tv.begin(), tv.end());
        mp->f.SetCount(int(nf));
        for (std::uint32_t i = 0; i < nf; ++i) {
          std::int32_t deg = 0;
          if (l->ReadValue(deg) || deg != m.F(int(i))->deg) return IO_ERROR;
          mp->f[i].SetSize(deg);
          ULONG nr = 0;
          if (l->Read(mp->f[i].tv.data(), ULONG(sizeof(int) * deg), &nr)) return IO_ERROR;
          for (int k = 0; k < deg; ++k)
            if (mp->f[i].tv[k] < 0 || mp->f[i].tv[k] >= int(tv.size())) return IO_ERROR;
        }
        break;
      }
      default:
        break;
    }
    if (l->CloseChunk() != IO_OK) return IO_ERROR;
  }
  // Faces are linked and edges are rebuilt only after every chunk is read. Saved edge flags are
  // then matched by vertex pair: a pair with no edge is ignored, but a vertex number out of range
  // fails the load.
  if (res != IO_END || !gotVerts || !gotFaces) return IO_ERROR;
  m.FillInMesh();
  for (const EdgeFlag& e : edges) {
    if (e.v1 < 0 || e.v2 < 0 || e.v1 >= m.VNum() || e.v2 >= m.VNum()) return IO_ERROR;
    int k = m.FindEdge(e.v1, e.v2);
    if (k >= 0) m.E(k)->flags = e.flags & ~MN_DEAD;
  }
  // The rebuilt filled-in bit is kept, and every other mesh flag comes from the file.
  m.flags = (m.flags & MN_MESH_FILLED_IN) | (meshFlags & ~MN_MESH_FILLED_IN);
  return IO_OK;
}

// Writes a header chunk with the step settings, then one chunk per spline. Each knot is written as
// its two types, the point, the in and out vectors, nine aux ints and the flags.
IOResult SaveBezierShape(ISave* s, const BezierShape& sh) {
  s->BeginChunk(kShapeHead);
  s->WriteValue(std::int32_t(sh.steps));
  s->WriteValue(std::uint8_t(sh.optimize));
  s->WriteValue(std::uint8_t(sh.steps_adaptive));
  s->EndChunk();
  for (Spline3D* sp : sh.splines) {
    s->BeginChunk(kSpline);
    s->WriteValue(std::int32_t(sp->InitialType()));
    s->WriteValue(std::int32_t(sp->DrawType()));
    s->WriteValue(std::int32_t(sp->ParamType()));
    s->WriteValue(std::uint8_t(sp->Closed()));
    s->WriteValue(std::uint32_t(sp->KnotCount()));
    for (int k = 0; k < sp->KnotCount(); ++k) {
      SplineKnot kn = sp->GetKnot(k);
      s->WriteValue(std::int32_t(kn.Ktype()));
      s->WriteValue(std::int32_t(kn.Ltype()));
      s->WriteValue(kn.Knot());
      s->WriteValue(kn.InVec());
      s->WriteValue(kn.OutVec());
      for (int a = 0; a < 9; ++a) s->WriteValue(std::int32_t(kn.Aux(a)));
      s->WriteValue(kn.Flags());
    }
    s->EndChunk();
  }
  return IO_OK;
}

IOResult LoadBezierShape(ILoad* l, BezierShape& sh) {
  // The shape is reset first. If the header chunk is absent, the reset step settings remain, and
  // splines are appended in chunk order.
  sh.NewShape();
  IOResult res;
  while ((res = l->OpenChunk()) == IO_OK) {
    if (l->CurChunkID() == kShapeHead) {
      std::int32_t steps = 0;
      std::uint8_t opt = 0, adapt = 0;
      if (l->ReadValue(steps) || l->ReadValue(opt) || l->ReadValue(adapt)) return IO_ERROR;
      sh.steps = steps;
      sh.optimize = opt != 0;
      sh.steps_adaptive = adapt != 0;
    } else if (l->CurChunkID() == kSpline) {
      std::int32_t it = 0, dt = 0, pt = 0;
      std::uint8_t closed = 0;
      std::uint32_t n = 0;
      // The knot count is bounded in 64 bits against the chunk length, using a fixed size per
      // knot, before any knot is read.
      if (l->ReadValue(it) || l->ReadValue(dt) || l->ReadValue(pt) || l->ReadValue(closed) ||
          l->ReadValue(n) || std::uint64_t(n) * 84 > l->CurChunkLength())
        return IO_ERROR;
      Spline3D* sp = sh.NewSpline(it, dt, pt);
      for (std::uint32_t k = 0; k < n; ++k) {
        std::int32_t kt = 0, lt = 0, aux[9];
        Point3 p, in, out;
        DWORD fl = 0;
        if (l->ReadValue(kt) || l->ReadValue(lt) || l->ReadValue(p) || l->ReadValue(in) ||
            l->ReadValue(out))
          return IO_ERROR;
        for (auto& a : aux)
          if (l->ReadValue(a)) return IO_ERROR;
        if (l->ReadValue(fl)) return IO_ERROR;
        // The knot type must lie in KTYPE_AUTO..KTYPE_BEZIER_CORNER and the line type must be
        // curve or line. The spline is already in the shape when a bad knot fails the load.
        if (kt < KTYPE_AUTO || kt > KTYPE_BEZIER_CORNER || (lt != LTYPE_CURVE && lt != LTYPE_LINE))
          return IO_ERROR;
        sp->AddKnot(SplineKnot(kt, lt, p, in, out, aux[0], aux[1], aux[2], aux[3], aux[4], aux[5],
                               aux[6], aux[7], aux[8], fl));
      }
      sp->SetClosed(closed ? 1 : 0);
    }
    if (l->CloseChunk() != IO_OK) return IO_ERROR;
  }
  // The selection sets are brought in line with the loaded splines before the loop's result is
  // reported.
  sh.UpdateSels();
  return res == IO_END ? IO_OK : IO_ERROR;
}
