/*
 * Writes the scene to a byte image and reads it back. Saving collects every node that is not
 * deleted and everything it reaches through references, gives each an index, and writes a
 * scene-info chunk, one record per item and a hierarchy chunk, all behind a fixed header that
 * carries the version, the payload length and a hash. Loading checks the header, builds every item
 * and every link with undo suspended, and touches the open scene only after all checks pass, by
 * resetting it and hanging the loaded nodes under its root. Any failure deletes what the load had
 * made.
 */
#include "host/scene/scenefile.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include "host/scene/classdesc.h"
#include "host/scene/hold.h"
#include "host/scene/interface.h"
#include "host/scene/iosave.h"

namespace {

// The header is the eight marker bytes, a 4-byte version, an 8-byte payload length and an 8-byte
// payload hash. That makes kHeaderSize 28, with the fields at offsets 0, 8, 12 and 20, each copied
// in the host's byte order.
constexpr char kMagic[8] = {'Q', 'M', 'K', 'S', 'C', 'E', 'N', 'E'};
constexpr std::uint32_t kVersion = 1;
constexpr size_t kHeaderSize = sizeof kMagic + sizeof(std::uint32_t) + 2 * sizeof(std::uint64_t);

// kRecClass, kRecData and kRecRefs occur only inside a kRecord; kSceneInfo, kRecord and kHierarchy
// are top-level chunks.
constexpr unsigned short kSceneInfo = 0x0001;
constexpr unsigned short kRecord = 0x0010;
constexpr unsigned short kRecClass = 0x0011;
constexpr unsigned short kRecData = 0x0012;
constexpr unsigned short kRecRefs = 0x0013;
constexpr unsigned short kHierarchy = 0x0020;

// 64-bit FNV-1a over the payload: each byte is XORed in, then the hash is multiplied by the FNV
// prime. An empty payload hashes to the offset basis.
std::uint64_t Fnv1a(const std::uint8_t* p, size_t n) {
  std::uint64_t h = 1469598103934665603ull;
  for (size_t i = 0; i < n; ++i) {
    h ^= p[i];
    h *= 1099511628211ull;
  }
  return h;
}

void SetError(MSTR* error, const MSTR& text) {
  if (error) *error = text;
}

// What is reachable from the scene's nodes, in a stable order: nodes depth-first, then the
// targets they refer to.
struct Collector {
  std::vector<ReferenceTarget*> items;
  std::map<ReferenceTarget*, int> index;

  // Deleted nodes are left out, and with them anything that only they reach.
  static bool Skip(ReferenceTarget* t) {
    return t->SuperClassID() == BASENODE_CLASS_ID && static_cast<INode*>(t)->IsDeleted();
  }
  // An item's index is its position in items. A null or already added target is ignored, which
  // also stops reference cycles.
  void Add(ReferenceTarget* t) {
    if (!t || Skip(t) || index.count(t)) return;
    index[t] = int(items.size());
    items.push_back(t);
  }
  // Nodes are added first, in the order given, and then walked breadth-first. items grows while
  // the loop runs, so each newly added target has its own references visited later in the same
  // loop.
  void Run(const std::vector<INode*>& nodes) {
    for (INode* n : nodes) Add(n);
    for (size_t i = 0; i < items.size(); ++i) {
      ReferenceTarget* t = items[i];
      for (int r = 0, n = t->NumRefs(); r < n; ++r) Add(t->GetReference(r));
    }
  }
  // Returns -1 for null and for anything not collected, such as a deleted node; -1 is how a
  // missing reference is written.
  int Find(ReferenceTarget* t) const {
    if (!t) return -1;
    auto it = index.find(t);
    return it == index.end() ? -1 : it->second;
  }
};

class CollectSave : public MemSave {
 public:
  explicit CollectSave(const Collector& c) : c_(c) {}
  // Lets an item's Save write a pointer to another target as that target's collected index.
  int GetRefID(void* target) override { return c_.Find(static_cast<ReferenceTarget*>(target)); }

 private:
  const Collector& c_;
};

class IndexLoad : public MemLoad {
 public:
  IndexLoad(const std::uint8_t* d, size_t n, const std::vector<ReferenceMaker*>& items)
      : MemLoad(d, n), items_(items) {}
  // Ids outside the items made so far give null. Because items grows record by record, the id of
  // an item whose record comes later is null while an earlier record is being read.
  void* GetAddr(int id) override {
    return id >= 0 && id < int(items_.size()) ? items_[size_t(id)] : nullptr;
  }

 private:
  const std::vector<ReferenceMaker*>& items_;
};

// Frees what a failed load made, without touching anything of the open scene.
void Discard(std::vector<ReferenceMaker*>& items) {
  theHold.Suspend();
  std::map<ReferenceMaker*, bool> mine;
  for (ReferenceMaker* m : items)
    if (m) mine[m] = true;
  for (ReferenceMaker* m : items) {
    if (!m) continue;
    for (int i = 0, n = m->NumRefs(); i < n; ++i) {
      RefTargetHandle t = m->GetReference(i);
      // Targets that are among the loaded items are not deleted here, because the loop below
      // deletes each of them once. Any other target may be deleted when nothing else refers to it
      // or holds it.
      if (t) m->ReplaceReference(i, nullptr, mine.count(t) ? FALSE : TRUE);
    }
  }
  for (ReferenceMaker* m : items)
    if (m) {
      // Clears the parent and child links that the hierarchy pass set, before the node is deleted.
      if (auto* n = dynamic_cast<INode*>(m)) {
        n->RawChildren().clear();
        n->RawSetParent(nullptr);
      }
      m->DeleteThis();
    }
  // Leaves the caller's vector empty, so no deleted pointer stays in it.
  items.clear();
  theHold.Resume();
}

}  // namespace

// The payload is built first and out is written only at the end, so a failed save leaves out
// untouched.
bool SaveSceneBytes(Interface* ip, std::vector<std::uint8_t>& out, MSTR* error) {
  Collector c;
  c.Run(ip->AllNodes());
  CollectSave s(c);
  s.BeginChunk(kSceneInfo);
  int utype = 0;
  float uscale = 1;
  // Scene info holds the current time, the unit type and the unit scale, and the loader reads them
  // back in that order.
  ip->GetMasterUnitInfo(&utype, &uscale);
  s.WriteValue(std::int32_t(ip->GetTime()));
  s.WriteValue(std::int32_t(utype));
  s.WriteValue(uscale);
  s.EndChunk();
  for (ReferenceTarget* t : c.items) {
    SClass_ID sc = t->SuperClassID();
    Class_ID cid = t->ClassID();
    // A load can only re-create classes the class directory knows, so saving refuses any other
    // class.
    if (!ClassDirectory::Get().FindClass(sc, cid)) {
      SetError(error, MSTR(_M("Cannot save an object of class ")) + t->ClassName());
      return false;
    }
    s.BeginChunk(kRecord);
    s.BeginChunk(kRecClass);
    s.WriteValue(std::uint32_t(sc));
    s.WriteValue(std::uint32_t(cid.PartA()));
    s.WriteValue(std::uint32_t(cid.PartB()));
    s.EndChunk();
    s.BeginChunk(kRecData);
    // The item's Save must close every chunk it opens. An unbalanced Save would shift the nesting
    // of every later chunk, so it fails the save.
    int depth = s.Depth();
    IOResult r = t->Save(&s);
    bool balanced = s.Depth() == depth;
    s.EndChunk();
    if (r != IO_OK || !balanced) {
      SetError(error, MSTR(_M("Saving failed in ")) + t->ClassName());
      return false;
    }
    s.BeginChunk(kRecRefs);
    int n = t->NumRefs();
    s.WriteValue(std::uint32_t(n));
    // Every reference slot is written, with nulls as -1, so the loader can check the slot count
    // against NumRefs.
    for (int i = 0; i < n; ++i) s.WriteValue(std::int32_t(c.Find(t->GetReference(i))));
    s.EndChunk();
    s.EndChunk();
  }
  s.BeginChunk(kHierarchy);
  std::vector<INode*> nodes = ip->AllNodes();
  s.WriteValue(std::uint32_t(nodes.size()));
  for (INode* n : nodes) {
    INode* p = n->GetParentNode();
    s.WriteValue(std::int32_t(c.Find(n)));
    // Children of the root node are written with parent -1, and the loader attaches them to the
    // new scene's root.
    s.WriteValue(std::int32_t(p && !p->IsRootNode() ? c.Find(p) : -1));
  }
  s.EndChunk();

  const std::vector<std::uint8_t>& payload = s.Bytes();
  std::uint64_t len = payload.size(), hash = Fnv1a(payload.data(), payload.size());
  out.assign(kHeaderSize + payload.size(), 0);
  std::uint8_t* o = out.data();
  std::memcpy(o, kMagic, sizeof kMagic);
  std::memcpy(o + 8, &kVersion, sizeof kVersion);
  std::memcpy(o + 12, &len, sizeof len);
  std::memcpy(o + 20, &hash, sizeof hash);
  if (!payload.empty()) std::memcpy(o + kHeaderSize, payload.data(), payload.size());
  return true;
}

bool LoadSceneBytes(Interface* ip, const std::vector<std::uint8_t>& in, MSTR* error) {
  // The checks run cheapest first: size and marker, then version, then length and hash.
  if (in.size() < kHeaderSize || std::memcmp(in.data(), kMagic, sizeof kMagic) != 0) {
    SetError(error, _M("Not a scene file"));
    return false;
  }
  std::uint32_t version = 0;
  std::uint64_t len = 0, hash = 0;
  std::memcpy(&version, in.data() + 8, sizeof version);
  std::memcpy(&len, in.data() + 12, sizeof len);
  std::memcpy(&hash, in.data() + 20, sizeof hash);
  if (version != kVersion) {
    SetError(error, _M("Unsupported scene file version"));
    return false;
  }
  const std::uint8_t* payload = in.data() + kHeaderSize;
  // The stored length must equal the number of bytes after the header exactly; for example, a
  // 100-byte input needs len 72. A mismatch or a wrong hash is reported as damage.
  if (len != in.size() - kHeaderSize || Fnv1a(payload, size_t(len)) != hash) {
    SetError(error, _M("The scene file is damaged"));
    return false;
  }

  // items and refs stay parallel: each record adds exactly one item and one refs entry, so refs[i]
  // belongs to items[i].
  std::vector<ReferenceMaker*> items;
  std::vector<std::vector<int>> refs;
  std::vector<std::pair<int, int>> hierarchy;
  std::int32_t time = 0, utype = 0;
  float uscale = 1;
  IndexLoad l(payload, size_t(len), items);
  MSTR fail;
  // Undo recording stays off while items are created and linked, so nothing from a discarded load
  // enters the undo stack.
  theHold.Suspend();

  auto body = [&]() -> bool {
    IOResult res;
    // Top-level chunks are read until IO_END. Unknown chunk ids fall to the default case and are
    // skipped, both here and inside records.
    while ((res = l.OpenChunk()) == IO_OK) {
      switch (l.CurChunkID()) {
        case kSceneInfo:
          if (l.ReadValue(time) || l.ReadValue(utype) || l.ReadValue(uscale)) return false;
          break;
        case kRecord: {
          ReferenceMaker* obj = nullptr;
          std::vector<int> r;
          IOResult sub;
          bool gotClass = false, gotData = false;
          while ((sub = l.OpenChunk()) == IO_OK) {
            switch (l.CurChunkID()) {
              case kRecClass: {
                std::uint32_t sc = 0, a = 0, b = 0;
                // A second class chunk in the same record fails the load, as does a nonzero result
                // from any ReadValue.
                if (gotClass || l.ReadValue(sc) || l.ReadValue(a) || l.ReadValue(b)) return false;
                Animatable* an = CreateInstance(sc, Class_ID(a, b));
                obj = an && an->IsRefMaker() ? static_cast<ReferenceMaker*>(an) : nullptr;
                if (!obj) {
                  if (an) an->DeleteThis();
                  fail = _M("The scene uses a class that is not available");
                  return false;
                }
                // The item joins items before its data is read. A later failure therefore still
                // discards it, and its own index resolves during its Load.
                items.push_back(obj);
                gotClass = true;
                break;
              }
              case kRecData:
                // Data needs the class chunk before it and may appear only once per record.
                if (!obj || gotData || obj->Load(&l) != IO_OK) {
                  if (fail.empty() && obj) fail = MSTR(_M("Reading failed in ")) + obj->ClassName();
                  return false;
                }
                gotData = true;
                break;
              case kRecRefs: {
                std::uint32_t n = 0;
                // Before resizing, the count is bounded by the chunk length at 4 bytes per index,
                // so a damaged count cannot ask for a huge vector.
                if (l.ReadValue(n) || std::uint64_t(n) * 4 > l.CurChunkLength()) return false;
                r.resize(n);
                for (auto& x : r)
                  if (l.ReadValue(x)) return false;
                break;
              }
              default:
                break;
            }
            if (l.CloseChunk() != IO_OK) return false;
          }
          // A record without a class chunk, or one that does not end cleanly, fails. A record
          // without a refs chunk keeps an empty list, which passes the check below only if the
          // item has no references.
          if (sub != IO_END || !gotClass) return false;
          refs.push_back(r);
          break;
        }
        case kHierarchy: {
          std::uint32_t n = 0;
          // The same bound applies here at 8 bytes per node-and-parent pair.
          if (l.ReadValue(n) || std::uint64_t(n) * 8 > l.CurChunkLength()) return false;
          for (std::uint32_t i = 0; i < n; ++i) {
            std::int32_t a = 0, b = 0;
            if (l.ReadValue(a) || l.ReadValue(b)) return false;
            hierarchy.push_back({a, b});
          }
          break;
        }
        default:
          break;
      }
      if (l.CloseChunk() != IO_OK) return false;
    }
    if (res != IO_END) return false;

    // References, now that every item exists and knows how many it has.
    for (size_t i = 0; i < items.size(); ++i) {
      ReferenceMaker* m = items[i];
      // The saved slot count must match what the newly made item reports.
      if (int(refs[i].size()) != m->NumRefs()) return false;
      for (int j = 0; j < int(refs[i].size()); ++j) {
        int k = refs[i][size_t(j)];
        if (k == -1) continue;
        if (k < 0 || k >= int(items.size()) || !items[size_t(k)]->IsRefTarget()) return false;
        auto* t = static_cast<ReferenceTarget*>(items[size_t(k)]);
        m->ReplaceReference(j, t);
        if (m->GetReference(j) != t) return false;  // the maker refused a target of that kind
      }
    }
    // FinishLoad runs only after every reference has been set.
    for (ReferenceMaker* m : items)
      if (auto* d = dynamic_cast<IDerivedObject*>(m))
        if (d->FinishLoad() != IO_OK) return false;
    // Hierarchy: every node exactly once, parents among the nodes, no cycles.
    std::map<int, bool> seen;
    // A parent must appear earlier in the list, which rules out cycles. For example, (0,-1),(3,0)
    // is accepted, but (3,0),(0,-1) fails because node 0 has not yet been seen.
    for (auto [n, p] : hierarchy) {
      if (n < 0 || n >= int(items.size()) || seen.count(n)) return false;
      auto* node = dynamic_cast<INode*>(items[size_t(n)]);
      if (!node || node->IsRootNode()) return false;
      if (p >= 0) {
        if (p >= int(items.size()) || !seen.count(p)) return false;  // parents come first
        auto* parent = dynamic_cast<INode*>(items[size_t(p)]);
        if (!parent) return false;
        // Links are set only between loaded nodes; top-level nodes are attached to the root after
        // all checks pass.
        node->RawSetParent(parent);
        parent->RawChildren().push_back(node);
      }
      seen[n] = true;
    }
    // Every loaded node must appear in the hierarchy.
    for (size_t i = 0; i < items.size(); ++i)
      if (dynamic_cast<INode*>(items[i]) && !seen.count(int(i))) return false;
    return true;
  };

  bool ok = body();
  theHold.Resume();
  if (!ok) {
    Discard(items);
    SetError(error, fail.empty() ? MSTR(_M("The scene file is damaged")) : fail);
    return false;
  }

  // Only here is the open scene touched: it is reset, then given the saved units and time.
  ip->ResetScene();
  ip->SetMasterUnitInfo(utype, uscale);
  ip->SetTime(time);
  INode* root = ip->GetRootNode();
  for (auto [n, p] : hierarchy) {
    // body already checked that each of these indices names an INode.
    auto* node = static_cast<INode*>(items[size_t(n)]);
    if (p < 0) {
      node->RawSetParent(root);
      root->RawChildren().push_back(node);
    }
  }
  for (auto [n, p] : hierarchy) {
    auto* node = static_cast<INode*>(items[size_t(n)]);
    // Nodes whose loaded selected flag is set have that flag cleared and are then selected again
    // through the interface.
    if (node->Selected()) {
      node->SetSelectedFlag(false);
      ip->SelectNode(node, 0);
    }
  }
  return true;
}

bool SaveSceneFile(Interface* ip, const MSTR& path, MSTR* error) {
  std::vector<std::uint8_t> bytes;
  if (!SaveSceneBytes(ip, bytes, error)) return false;
  // trunc replaces any existing content, and the path is converted to UTF-8 for the stream.
  std::ofstream f(WideToUtf8(path), std::ios::binary | std::ios::trunc);
  if (!f) {
    SetError(error, MSTR(_M("Cannot write ")) + path);
    return false;
  }
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!f) {
    SetError(error, MSTR(_M("Cannot write ")) + path);
    return false;
  }
  return true;
}

bool LoadSceneFile(Interface* ip, const MSTR& path, MSTR* error) {
  std::ifstream f(WideToUtf8(path), std::ios::binary);
  if (!f) {
    SetError(error, MSTR(_M("Cannot open ")) + path);
    return false;
  }
  // Reads the whole file into memory; every check on the bytes happens in LoadSceneBytes.
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  return LoadSceneBytes(ip, bytes, error);
}
