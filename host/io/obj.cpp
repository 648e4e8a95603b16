// OBJ writing and reading without streams: the writer formats numbers with std::to_chars
// into one growing buffer written at once; the reader takes the whole file into memory and
// walks it line by line with std::from_chars. Both stay near memory speed on large meshes.
#include "host/io/obj.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <unordered_map>

namespace {

// Writes v in decimal; returns the end.
char* PutUInt(char* p, std::uint64_t v) {
  // Counts the digits first so the number can be written backwards from its last digit; 0 still
  // gives one digit, and 1234 gives n = 4.
  int n = 1;
  for (std::uint64_t x = v; x >= 10; x /= 10) ++n;
  char* e = p + n;
  do {
    *--e = char('0' + v % 10);
    v /= 10;
  } while (v);
  return p + n;
}

// Six decimals with trailing zeros dropped, like "%.6f" but shorter; values too small or
// too large for that keep their shortest exact form. At most 32 characters.
char* PutFloat(char* p, float f) {
  float a = std::fabs(f);
  // Both +0 and -0 print as 0.
  if (f == 0) {
    *p = '0';
    return p + 1;
  }
  // NaN and infinities fail the range test too and go to std::to_chars, as do magnitudes below
  // 0.001 or from 1e9 up.
  if (!(a >= 1e-3f && a < 1e9f)) return std::to_chars(p, p + 32, f).ptr;
  if (f < 0) *p++ = '-';
  // Rounds to the nearest millionth in double: 1.5f gives 1500000, written as 1 then .5;
  // 0.9999996f rounds to 1000000 and prints as 1.
  std::uint64_t scaled = std::uint64_t(double(a) * 1e6 + 0.5);
  p = PutUInt(p, scaled / 1000000);
  unsigned frac = unsigned(scaled % 1000000);
  if (frac) {
    char d[6];
    // Fills all six fraction digits including leading zeros, so 0.05 gives 050000 and then 05
    // after trailing zeros are cut; frac is nonzero, so the trim always stops at a digit.
    for (int k = 5; k >= 0; --k, frac /= 10) d[k] = char('0' + frac % 10);
    int n = 6;
    while (d[n - 1] == '0') --n;
    *p++ = '.';
    std::memcpy(p, d, size_t(n));
    p += n;
  }
  return p;
}

// Text built in a fixed block that is handed to a sink whenever it fills, so a large file
// never needs its whole text in memory at once.
class TextOut {
 public:
  using Sink = std::function<bool(const char*, size_t)>;
  // buf_ holds kBlock bytes; n_ counts those still pending for the sink.
  explicit TextOut(Sink sink) : sink_(std::move(sink)), buf_(new char[kBlock]) {}
  char* room(size_t k) {
    // Flushes pending text when k more bytes would not fit; k must not exceed kBlock for the
    // returned room to hold them.
    if (n_ + k > kBlock) flush();
    return buf_.get() + n_;
  }
  void put(char c) {
    *room(1) = c;
    ++n_;
  }
  void put(const char* s, size_t k) {
    while (k > 0) {
      // Half a block per step keeps each room request within kBlock however long s is.
      size_t part = std::min(k, kBlock / 2);
      std::memcpy(room(part), s, part);
      n_ += part;
      s += part;
      k -= part;
    }
  }
  void put(const std::string& s) { put(s.data(), s.size()); }
  // Raw writing of one line (at most kMaxLine characters): reserve, write, commit.
  char* line(size_t max) { return room(max); }
  // end must lie inside the room returned by the last line call; n_ becomes its offset from the
  // block start.
  void commit(char* end) { n_ = size_t(end - buf_.get()); }
  // False once the sink refused a block.
  bool flush() {
    // After the first refusal ok_ stays false and later blocks are dropped, but n_ still resets so
    // writing carries on into the buffer.
    if (n_ && ok_) ok_ = sink_(buf_.get(), n_);
    n_ = 0;
    return ok_;
  }

 private:
  static constexpr size_t kBlock = 1 << 20;
  Sink sink_;
  std::unique_ptr<char[]> buf_;
  size_t n_ = 0;
  bool ok_ = true;
};

void WritePoint(TextOut& o, const char* tag, size_t taglen, const Point3& p, int n) {
  // Room for a tag of up to 3 characters, three floats of up to 32 characters each, two spaces and
  // the newline.
  char* w = o.line(8 + 3 * 33);
  std::memcpy(w, tag, taglen);
  w = PutFloat(w + taglen, p.x);
  *w++ = ' ';
  w = PutFloat(w, p.y);
  if (n == 3) {
    *w++ = ' ';
    w = PutFloat(w, p.z);
  }
  *w++ = '\n';
  o.commit(w);
}

// Object names may not hold line breaks; anything else is kept as written.
std::string CleanName(const std::string& s) {
  // Empty names become object, so every o line carries a name.
  std::string r = s;
  for (char& c : r)
    if (c == '\n' || c == '\r') c = ' ';
  return r.empty() ? "object" : r;
}

void WriteTri(TextOut& o, const Mesh& m, const Matrix3& tm, int* vbase, int* tbase) {
  // Positions are moved into world space by tm; texture vertices are written as stored.
  for (int i = 0; i < m.getNumVerts(); ++i) WritePoint(o, "v ", 2, m.getVert(i) * tm, 3);
  const TVFace* tf = m.mapSupport(1) ? m.mapFaces(1) : nullptr;
  const UVVert* tv = tf ? m.mapVerts(1) : nullptr;
  int ntv = tf ? m.getNumMapVerts(1) : 0;
  for (int i = 0; i < ntv; ++i) WritePoint(o, "vt ", 3, tv[i], 2);
  // OBJ indices are 1-based and count across the whole file, so each object's indices start after
  // all vertices written before it.
  std::uint64_t vb = std::uint64_t(*vbase) + 1, tb = std::uint64_t(*tbase) + 1;
  for (int f = 0; f < m.getNumFaces(); ++f) {
    // 74 bytes cover f, three corners and the newline: an int base plus a DWORD stays below 10^10,
    // so each index needs at most 10 digits and a corner at most 22 characters.
    char* w = o.line(2 + 3 * 24);
    *w++ = 'f';
    for (int k = 0; k < 3; ++k) {
      *w++ = ' ';
      w = PutUInt(w, vb + m.faces[f].v[k]);
      if (tf) {
        *w++ = '/';
        w = PutUInt(w, tb + tf[f].t[k]);
      }
    }
    *w++ = '\n';
    o.commit(w);
  }
  *vbase += m.getNumVerts();
  *tbase += ntv;
}

void WritePoly(TextOut& o, const MNMesh& m, const Matrix3& tm, int* vbase, int* tbase) {
  // vmap renumbers live vertices densely, skipping those flagged MN_DEAD, so face indices match
  // the v lines actually written.
  std::vector<int> vmap(size_t(m.VNum()), -1);
  int nv = 0;
  for (int i = 0; i < m.VNum(); ++i) {
    if (m.V(i)->GetFlag(MN_DEAD)) continue;
    vmap[size_t(i)] = nv++;
    WritePoint(o, "v ", 2, m.P(i) * tm, 3);
  }
  // Texture coordinates come from map channel 1 only when the mesh has that channel and it is
  // live.
  const MNMap* map = m.MNum() > 1 && m.MapLive(1) ? m.M(1) : nullptr;
  int ntv = map ? map->VNum() : 0;
  for (int i = 0; i < ntv; ++i) WritePoint(o, "vt ", 3, map->v[i], 2);
  std::uint64_t vb = std::uint64_t(*vbase) + 1, tb = std::uint64_t(*tbase) + 1;
  for (int f = 0; f < m.FNum(); ++f) {
    const MNFace* face = m.F(f);
    // Dead faces and faces with fewer than three corners produce no f line.
    if (face->GetFlag(MN_DEAD) || face->deg < 3) continue;
    // A face gets /t indices only when channel 1 has a face at the same index with the same
    // degree; otherwise its corners carry vertex indices alone.
    bool uv = map && f < map->FNum() && map->f[f].deg == face->deg;
    o.put('f');
    // Each corner is reserved and committed on its own, so a face of any degree needs only 48
    // bytes of room at a time.
    for (int k = 0; k < face->deg; ++k) {
      char* w = o.line(48);  // one corner: " v/t"
      *w++ = ' ';
      w = PutUInt(w, vb + std::uint64_t(vmap[size_t(face->vtx[k])]));
      if (uv) {
        *w++ = '/';
        w = PutUInt(w, tb + std::uint64_t(map->f[f].tv[k]));
      }
      o.commit(w);
    }
    o.put('\n');
  }
  *vbase += nv;
  *tbase += ntv;
}

}  // namespace

namespace {

bool WriteText(TextOut& o, const std::vector<ObjWriteItem>& items) {
  o.put("# qmk\n", 6);
  // vbase and tbase carry the running totals from one item to the next.
  int vbase = 0, tbase = 0;
  for (auto& it : items) {
    o.put("o ", 2);
    o.put(CleanName(it.name));
    o.put('\n');
    // An item with both tri and poly set writes both meshes into the same o block.
    if (it.tri) WriteTri(o, *it.tri, it.tm, &vbase, &tbase);
    if (it.poly) WritePoly(o, *it.poly, it.tm, &vbase, &tbase);
  }
  // The final flush sends the partial block and reports whether every block reached the sink.
  return o.flush();
}

}  // namespace

std::string ObjText(const std::vector<ObjWriteItem>& items) {
  std::string text;
  // Appending to the string never refuses a block.
  TextOut o([&](const char* p, size_t n) {
    text.append(p, n);
    return true;
  });
  WriteText(o, items);
  return text;
}

bool WriteObjFile(const std::string& path, const std::vector<ObjWriteItem>& items,
                  std::string* error) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    if (error) *error = "cannot write " + path;
    return false;
  }
  // A short fwrite marks the output as failed.
  TextOut o([f](const char* p, size_t n) { return std::fwrite(p, 1, n, f) == n; });
  bool ok = WriteText(o, items);
  // fclose runs before ok is tested, so the file is closed on every path, and a failing close also
  // fails the write.
  ok = std::fclose(f) == 0 && ok;
  if (!ok && error) *error = "cannot write " + path;
  return ok;
}

namespace {

// Refuses absurd counts before they become allocations.
constexpr int kMaxFaceCorners = 1 << 16;

// Walks one line: p moves forward, end stays at the line's end, and every test checks p < end
// before reading.
struct Cursor {
  const char* p;
  const char* end;  // end of the line
  bool at_end() const { return p >= end; }
  void skip_blank() {
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\r')) ++p;
  }
  // Matches w only as a whole word: v does not match vt, because the character after it must be a
  // blank or the line end.
  bool word(const char* w) {
    size_t n = std::strlen(w);
    if (size_t(end - p) < n || std::memcmp(p, w, n) != 0) return false;
    if (p + n < end && p[n] != ' ' && p[n] != '\t' && p[n] != '\r') return false;
    p += n;
    return true;
  }
  // Decimal numbers with up to 19 significant digits and a small exponent are exact in a
  // double (one multiply or divide); anything else goes to std::from_chars.
  bool number(float* f) {
    // Fast path: m collects up to 19 significant digits and exp10 the power of ten, so -12.5 gives
    // m = 125, exp10 = -1, then 12.5 negated. Leading zeros do not count toward the 19; later
    // integer digits raise exp10, later fraction digits are dropped.
    skip_blank();
    const char* s = p;
    if (p < end && (*p == '+' || *p == '-')) ++p;
    std::uint64_t m = 0;
    int sig = 0, exp10 = 0;
    bool any = false;
    for (; p < end && unsigned(*p - '0') < 10; ++p, any = true) {
      if (sig < 19) {
        m = m * 10 + unsigned(*p - '0');
        if (m) ++sig;
      } else {
        ++exp10;
      }
    }
    if (p < end && *p == '.') {
      for (++p; p < end && unsigned(*p - '0') < 10; ++p, any = true) {
        if (sig < 19) {
          m = m * 10 + unsigned(*p - '0');
          if (m) ++sig;
          --exp10;
        }
      }
    }
    // No digit at all (a lone sign or dot) rewinds p and fails, so the caller can treat the value
    // as absent.
    if (!any) {
      p = s;
      return false;
    }
    // An exponent sends the whole token, from its sign on, to std::from_chars.
    if (p < end && (*p == 'e' || *p == 'E')) return slow(s, f);
    static const double pow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    // Mantissas of 2^53 or more, or powers of ten beyond the table, also go to std::from_chars.
    if (m >= (std::uint64_t(1) << 53) || exp10 < -22 || exp10 > 22) return slow(s, f);
    double v = double(m);
    v = exp10 < 0 ? v / pow10[-exp10] : v * pow10[exp10];
    *f = float(*s == '-' ? -v : v);
    return true;
  }
  bool slow(const char* s, float* f) {
    // std::from_chars does not accept a leading plus sign, so it is skipped here.
    if (*s == '+') ++s;
    auto r = std::from_chars(s, end, *f);
    if (r.ec != std::errc()) return false;
    p = r.ptr;
    return true;
  }
  bool integer(int* i) {
    bool neg = false;
    if (p < end && (*p == '+' || *p == '-')) neg = *p++ == '-';
    std::int64_t v = 0;
    const char* s = p;
    for (; p < end && unsigned(*p - '0') < 10; ++p) {
      v = v * 10 + (*p - '0');
      // Magnitudes above 2147483647 fail, so -2147483648 is refused as well.
      if (v > 2147483647) return false;
    }
    if (p == s) return false;
    *i = int(neg ? -v : v);
    return true;
  }
  std::string rest() {
    // Returns the remainder of the line with blanks trimmed at both ends.
    skip_blank();
    const char* e = end;
    while (e > p && (e[-1] == ' ' || e[-1] == '\t' || e[-1] == '\r')) --e;
    return std::string(p, size_t(e - p));
  }
};

// OBJ indices: 1-based, or negative counting back from the last one read.
bool Resolve(int idx, size_t count, int* out) {
  // Computed in long long so count + idx cannot overflow. With 10 vertices read, 3 gives 2 and -1
  // gives 9; 0, 11 and -11 fail.
  long long r = idx > 0 ? (long long)idx - 1 : (long long)count + idx;
  if (idx == 0 || r < 0 || r >= (long long)count) return false;
  *out = int(r);
  return true;
}

}  // namespace

bool ParseObj(const char* text, size_t size, ObjData* out, std::string* error) {
  ObjData d;
  ObjObject cur;
  cur.name = "default";
  // smooth and material persist across lines, and across o and g statements, until the next s or
  // usemtl.
  DWORD smooth = 0;
  MtlID material = 0;
  std::unordered_map<std::string, int> mtlIndex;
  int lineNo = 0;
  // Any failure empties *out and reports the line number, counted from 1.
  auto fail = [&](const std::string& what) {
    if (error) *error = "line " + std::to_string(lineNo) + ": " + what;
    *out = ObjData();
    return false;
  };
  // Only objects with faces are kept; cur always restarts empty.
  auto flush = [&]() {
    if (cur.NumFaces() > 0) d.objects.push_back(std::move(cur));
    cur = ObjObject();
  };
  // Room for the largest counts the text could hold; pages never written cost nothing.
  d.v.reserve(size / 8);
  d.vt.reserve(size / 10);
  cur.corner_v.reserve(size / 5);
  cur.corner_vt.reserve(size / 5);
  cur.face_start.reserve(size / 14);
  cur.smooth.reserve(size / 14);
  cur.material.reserve(size / 14);
  const char* p = text;
  const char* end = text + size;
  while (p < end) {
    ++lineNo;
    const char* nl = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
    // The line excludes its \n; a trailing \r counts as a blank for every Cursor test.
    Cursor c{p, nl ? nl : end};
    p = nl ? nl + 1 : end;
    c.skip_blank();
    if (c.at_end() || *c.p == '#') continue;
    if (c.word("v")) {
      Point3 v;
      if (!c.number(&v.x) || !c.number(&v.y) || !c.number(&v.z)) return fail("bad vertex");
      d.v.push_back(v);
    } else if (c.word("vt")) {
      Point3 t;
      if (!c.number(&t.x)) return fail("bad texture vertex");
      if (!c.number(&t.y)) t.y = 0;
      if (!c.number(&t.z)) t.z = 0;
      d.vt.push_back(t);
    } else if (c.word("f")) {
      // face_start opens with 0 on the first face, so NumFaces is its size minus one.
      if (cur.face_start.empty()) cur.face_start.push_back(0);
      int corners = 0;
      for (;;) {
        c.skip_blank();
        if (c.at_end()) break;
        // ti stays -1 when the corner has no texture index, as in 7 or 7//3.
        int vi, ti = -1, raw;
        // Indices resolve against the vertices read so far, so a face can only name vertices that
        // appear above it in the file.
        if (!c.integer(&raw) || !Resolve(raw, d.v.size(), &vi))
          return fail("bad vertex index in face");
        if (!c.at_end() && *c.p == '/') {
          ++c.p;
          if (!c.at_end() && *c.p != '/') {
            if (!c.integer(&raw) || !Resolve(raw, d.vt.size(), &ti))
              return fail("bad texture index in face");
          }
          // Normal indices must parse but are neither checked against a list nor kept.
          if (!c.at_end() && *c.p == '/') {
            ++c.p;
            if (!c.integer(&raw)) return fail("bad normal index in face");
          }
        }
        // A corner must end at a blank or the line end, so 7/2x fails here.
        if (!c.at_end() && *c.p != ' ' && *c.p != '\t' && *c.p != '\r')
          return fail("unexpected text in face");
        cur.corner_v.push_back(vi);
        cur.corner_vt.push_back(ti);
        if (++corners > kMaxFaceCorners) return fail("face has too many corners");
      }
      // Corners pushed by a refused face need no cleanup, since fail empties the output.
      if (corners < 3) return fail("a face needs at least 3 corners");
      cur.face_start.push_back(int(cur.corner_v.size()));
      cur.smooth.push_back(smooth);
      cur.material.push_back(material);
    } else if (c.word("o") || c.word("g")) {
      std::string name = c.rest();
      // A name on an object without faces just replaces its name, so consecutive o and g lines
      // keep only the last one.
      if (cur.NumFaces() > 0) flush();
      cur.name = name.empty() ? "default" : name;
    } else if (c.word("s")) {
      std::string s = c.rest();
      int g = 0;
      auto r = std::from_chars(s.data(), s.data() + s.size(), g);
      // s 3 gives bit 2 (value 4); off, 0, and numbers above 32 give 0.
      smooth = (r.ec == std::errc() && g >= 1 && g <= 32) ? (1u << (g - 1)) : 0u;
    } else if (c.word("usemtl")) {
      std::string m = c.rest();
      auto it = mtlIndex.find(m);
      if (it == mtlIndex.end()) {
        // Material indices must fit MtlID, so the table stops before 0xFFFF entries and indices
        // stay at most 0xFFFE.
        if (d.materials.size() >= 0xFFFF) return fail("too many materials");
        it = mtlIndex.emplace(m, int(d.materials.size())).first;
        d.materials.push_back(m);
      }
      material = MtlID(it->second);
    }
    // vn, mtllib, l, p and other statements carry nothing the host keeps.
  }
  // The last object is flushed here, since no statement follows it.
  flush();
  *out = std::move(d);
  return true;
}

bool ReadObjFile(const std::string& path, ObjData* out, std::string* error) {
  // The file is mapped rather than copied: the parser reads the page cache directly.
  int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) {
    if (error) *error = "cannot open " + path;
    return false;
  }
  struct stat st {};
  // Directories and other files that are not regular are refused.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    if (error) *error = "cannot read " + path;
    return false;
  }
  size_t size = size_t(st.st_size);
  // mmap refuses a zero length, so an empty file is parsed as empty text instead.
  if (size == 0) {
    ::close(fd);
    return ParseObj("", 0, out, error);
  }
  // The descriptor can be closed once mapped; the mapping stays valid until munmap.
  void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
  ::close(fd);
  if (map == MAP_FAILED) {
    if (error) *error = "cannot read " + path;
    return false;
  }
  bool ok = ParseObj(static_cast<const char*>(map), size, out, error);
  ::munmap(map, size);
  return ok;
}

namespace {

// Renumbers the indices an object uses into its own compact list, keeping the file's order:
// a table over the whole file's list when the object uses much of it, else a sorted set.
void CompactIndices(const std::vector<int>& used, size_t universe, std::vector<int>* order,
                    std::vector<int>* local) {
  local->resize(used.size());
  // The table path runs when used has at least a quarter as many entries as the universe; both
  // paths number used indices in ascending file order. Example: used {7, 3, 7, -1} over 100
  // entries takes the sorted path, giving order {3, 7} and local {1, 0, 1, -1}.
  if (used.size() * 4 >= universe) {
    std::vector<int> table(universe, -1);
    for (int i : used)
      if (i >= 0) table[size_t(i)] = 0;
    for (size_t i = 0; i < universe; ++i)
      if (table[i] == 0) {
        table[i] = int(order->size());
        order->push_back(int(i));
      }
    for (size_t k = 0; k < used.size(); ++k) (*local)[k] = used[k] < 0 ? -1 : table[size_t(used[k])];
    return;
  }
  for (int i : used)
    if (i >= 0) order->push_back(i);
  std::sort(order->begin(), order->end());
  order->erase(std::unique(order->begin(), order->end()), order->end());
  for (size_t k = 0; k < used.size(); ++k)
    (*local)[k] = used[k] < 0 ? -1
                              : int(std::lower_bound(order->begin(), order->end(), used[k]) -
                                    order->begin());
}

struct Compacted {
  std::vector<int> vorder, torder;
  std::vector<int> cv, ct;  // per corner, local
  bool has_tv = false;
};

Compacted Compact(const ObjData& d, const ObjObject& o) {
  Compacted c;
  CompactIndices(o.corner_v, d.v.size(), &c.vorder, &c.cv);
  CompactIndices(o.corner_vt, d.vt.size(), &c.torder, &c.ct);
  // has_tv is false only when no corner of the object has a texture index.
  c.has_tv = !c.torder.empty();
  return c;
}

}  // namespace

void ObjToMNMesh(const ObjData& d, const ObjObject& o, MNMesh* out) {
  Compacted c = Compact(d, o);
  MNMesh& m = *out;
  m.Clear();
  // Mesh vertex k is file vertex c.vorder[k], so the local indices in c.cv address these vertices
  // directly.
  for (int vi : c.vorder) m.NewVert(d.v[size_t(vi)]);
  std::vector<int> kept;  // file face of each mesh face
  for (int f = 0; f < o.NumFaces(); ++f) {
    int s = o.face_start[size_t(f)], e = o.face_start[size_t(f) + 1];
    int nf = m.CreateFace(e - s, c.cv.data() + s);
    if (nf < 0) continue;  // fewer than three distinct corners
    m.F(nf)->smGroup = o.smooth[size_t(f)];
    m.F(nf)->material = o.material[size_t(f)];
    // kept lets the loop below find each mesh face's corners in the file even when CreateFace
    // refused some faces.
    kept.push_back(f);
  }
  if (c.has_tv) {
    m.SetMapNum(2);
    m.InitMap(1);
    MNMap* map = m.M(1);
    // One map vertex beyond the compacted list serves as the fallback.
    map->v.SetCount(int(c.torder.size()) + 1);
    for (size_t k = 0; k < c.torder.size(); ++k) map->v[int(k)] = d.vt[size_t(c.torder[k])];
    int fallback = int(c.torder.size());  // corners without a texture vertex use (0,0,0)
    map->v[fallback] = Point3();
    for (int nf = 0; nf < m.FNum(); ++nf) {
      // Mesh face nf came from file face kept[nf], whose corners start at s in c.ct.
      int s = o.face_start[size_t(kept[size_t(nf)])];
      MNMapFace& mf = map->f[nf];
      for (int k = 0; k < mf.deg; ++k) {
        int t = c.ct[size_t(s + k)];
        mf.tv[k] = t < 0 ? fallback : t;
      }
    }
  }
  m.FillInMesh();
}

void ObjToMesh(const ObjData& d, const ObjObject& o, Mesh* out) {
  Compacted c = Compact(d, o);
  Mesh& m = *out;
  // A polygon of deg corners fans into deg - 2 triangles, so a pentagon gives 3.
  int ntri = 0;
  for (int f = 0; f < o.NumFaces(); ++f)
    ntri += o.face_start[size_t(f) + 1] - o.face_start[size_t(f)] - 2;
  m.setNumVerts(int(c.vorder.size()));
  m.setNumFaces(ntri);
  for (size_t k = 0; k < c.vorder.size(); ++k) m.verts[int(k)] = d.v[size_t(c.vorder[k])];
  TVFace* tf = nullptr;
  if (c.has_tv) {
    // Existing channels are kept; only a mesh with fewer than two gets room for channel 1.
    if (m.getNumMaps() < 2) m.setNumMaps(2, true);
    MeshMap& map = m.Map(1);  // filled below, so no copy of the faces first
    map.supported = true;
    // torder.size() + 1 map vertices: the last is the (0,0,0) fallback for corners without a
    // texture index.
    map.tv.SetCount(int(c.torder.size()) + 1);
    map.tf.SetCount(ntri);
    for (size_t k = 0; k < c.torder.size(); ++k) map.tv[int(k)] = d.vt[size_t(c.torder[k])];
    map.tv[int(c.torder.size())] = Point3();
    tf = map.tf.data();
  }
  int fallback = int(c.torder.size());
  int t = 0;
  for (int f = 0; f < o.NumFaces(); ++f) {
    int s = o.face_start[size_t(f)], e = o.face_start[size_t(f) + 1];
    int deg = e - s;
    // A fan from the first corner; the fan's diagonals are hidden edges.
    for (int k = 1; k + 1 < deg; ++k, ++t) {
      Face& face = m.faces[t];
      face.setVerts(c.cv[size_t(s)], c.cv[size_t(s + k)], c.cv[size_t(s + k + 1)]);
      // The first flag shows the edge from the first corner only on the first triangle, the middle
      // edge always, the closing edge only on the last triangle; a quad gives (1,1,0) then
      // (0,1,1).
      face.setEdgeVisFlags(k == 1, 1, k + 2 == deg);
      face.setSmGroup(o.smooth[size_t(f)]);
      face.setMatID(o.material[size_t(f)]);
      if (tf) {
        auto tvi = [&](int corner) {
          int x = c.ct[size_t(corner)];
          return x < 0 ? fallback : x;
        };
        // tvi replaces a missing texture index (-1) with the fallback map vertex.
        tf[t].setTVerts(tvi(s), tvi(s + k), tvi(s + k + 1));
      }
    }
  }
}
