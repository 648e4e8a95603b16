// The interpreter's state and its entry point.
#include "host/script/interp.h"

#include <sys/resource.h>

#include <cstdio>

#include "host/script/ast.h"
#include "host/script/parser.h"

namespace {
// How much of the thread's stack the script may use before deep recursion is refused.
constexpr size_t kMinStackBudget = 256 * 1024;
constexpr size_t kMaxStackBudget = 16 * 1024 * 1024;
}  // namespace

Interp::Interp() {
  out = [](std::string_view s) { std::fwrite(s.data(), 1, s.size(), stdout); };
  rlimit rl{};
  size_t limit = 8 * 1024 * 1024;
  if (getrlimit(RLIMIT_STACK, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY) limit = rl.rlim_cur;
  stack_budget_ = std::min(std::max(limit / 2, kMinStackBudget), kMaxStackBudget);
  RegisterCoreLibrary(*this);
}

Interp::~Interp() {
  // Values may refer to each other through globals (functions closing over frames that hold
  // them); drop the values first so that destruction sees consistent cells.
  for (auto& [k, c] : globals_) c->v = Value();
  // Frames still alive are held only by cycles (a function kept in the slot of the frame it
  // closes over): empty them all, holding each until every one is emptied.
  std::vector<Ref<Frame>> left;
  for (Frame* f = liveFrames; f; f = f->nextLive) left.emplace_back(f);
  for (auto& f : left) {
    std::vector<Value> slots;
    slots.swap(f->slots);
  }
  left.clear();
  // A frame something outside still holds outlives the interpreter: it forgets its owner.
  for (Frame* f = liveFrames; f; f = f->nextLive) f->owner = nullptr;
  liveFrames = nullptr;
}

Frame::Frame(Interp& ip, int n, Ref<Frame> p)
    : parent(std::move(p)), slots(size_t(n)), owner(&ip), nextLive(ip.liveFrames) {
  if (nextLive) nextLive->prevLive = this;
  ip.liveFrames = this;
}

Frame::~Frame() {
  if (!owner) return;
  if (prevLive) prevLive->nextLive = nextLive;
  else owner->liveFrames = nextLive;
  if (nextLive) nextLive->prevLive = prevLive;
}

void Interp::Print(std::string_view s) const {
  if (out) out(s);
}

GlobalCell* Interp::FindGlobal(std::string_view name) {
  auto it = globals_.find(ToLowerAscii(name));
  return it == globals_.end() ? nullptr : it->second.get();
}

GlobalCell* Interp::Global(std::string_view name) {
  std::string key = ToLowerAscii(name);
  auto it = globals_.find(key);
  if (it != globals_.end()) return it->second.get();
  auto c = std::make_unique<GlobalCell>();
  c->name = std::string(name);
  GlobalCell* p = c.get();
  globals_.emplace(std::move(key), std::move(c));
  return p;
}

void Interp::Define(std::string_view name, const Value& v) {
  GlobalCell* c = Global(name);
  c->v = v;
  c->builtin = true;
}

void Interp::DefineFn(std::string_view name, PrimitiveFn fn) {
  Define(name, Value::object(new Primitive(std::string(name), fn)));
}

void Interp::DefineDynamic(std::string_view name, Value (*get)(Interp&),
                           void (*set)(Interp&, const Value&)) {
  GlobalCell* c = Global(name);
  c->getter = get;
  c->setter = set;
  c->builtin = true;
}

Value Interp::ReadGlobal(GlobalCell* c) {
  if (c->getter) return c->getter(*this);
  if (c->v.is_undefined() && !c->assigned) {
    // Struct primitives may be registered after the name was first compiled.
    if (ScriptObject* s = FindStructPrimitives(c->name)) {
      c->v = Value::object(s);
      c->builtin = true;
    } else if (hooks.late_global) {
      // Not cached: a class or interface may come and go with the module.
      return hooks.late_global(*this, c->name);
    }
  }
  return c->v;
}

void Interp::WriteGlobal(GlobalCell* c, const Value& v) {
  if (c->setter) {
    c->setter(*this, v);
    return;
  }
  if (c->getter) throw RuntimeError("cannot assign to the read-only global " + c->name);
  c->v = v;
  c->assigned = true;
}

void Interp::CheckStack() const {
  char here;
  if (stack_base_ && size_t(stack_base_ - &here) > stack_budget_)
    throw RuntimeError("stack overflow: calls nested too deeply");
}

Interp::Extension* Interp::GetExtension(const std::string& key) const {
  auto it = extensions_.find(key);
  return it == extensions_.end() ? nullptr : it->second.get();
}

void Interp::SetExtension(const std::string& key, std::unique_ptr<Extension> e) {
  extensions_[key] = std::move(e);
}

Value Interp::Run(std::string_view source, const std::string& file) {
  char here;
  if (run_depth_ == 0) stack_base_ = &here;
  struct Depth {
    int& d;
    explicit Depth(int& x) : d(x) { ++d; }
    ~Depth() { --d; }
  } depth(run_depth_);
  Frame* saved = frame;
  try {
    Parser parser(*this, Tokenize(source));
    Value last;
    while (parser.More()) {
      int nslots = 0;
      NodeP e = parser.ParseTop(&nslots);
      Ref<Frame> f(new Frame(*this, nslots, Ref<Frame>()));
      frame = f.get();
      try {
        last = e->Eval(*this);
      } catch (...) {
        ReleaseFrame(f.get());
        throw;
      }
      frame = saved;
      ReleaseFrame(f.get());
    }
    return last;
  } catch (ScriptError& e) {
    frame = saved;
    e.set_file(file);
    throw;
  } catch (std::bad_alloc&) {
    frame = saved;
    ScriptError e = RuntimeError("out of memory");
    e.set_file(file);
    throw e;
  }
}
