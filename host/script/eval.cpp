// Evaluation of the syntax tree. Each node that can fail stamps its own position on an
// error that has none yet, so the innermost expression names the line and column.
#include <cmath>
#include <cstdint>

#include "host/script/ast.h"

namespace {

// Growing an array to a huge index would take the machine's memory; refuse it instead.
constexpr int kMaxArrayIndex = 50000000;

// Makes the callee's frame current for the length of a call, whatever way it ends.
struct FrameGuard {
  // The destructor puts the previous frame back, so any exception leaving the call, whether a
  // ScriptError or a signal, does not leave the callee's frame current.
  Interp& ip;
  Frame* saved;
  FrameGuard(Interp& i, Frame* f) : ip(i), saved(i.frame) { ip.frame = f; }
  ~FrameGuard() { ip.frame = saved; }
};

void Store(Interp& ip, Node* target, const Value& v);

// Keeps the low 32 bits of a 64-bit result; for example 2147483647 + 1 is 2147483648 in 64 bits
// and comes back as -2147483648.
int IntWrap(std::int64_t x) { return int(std::uint32_t(std::uint64_t(x))); }

}  // namespace

// There is no coercion: 0, undefined or a string raise a conversion error to Boolean instead of
// counting as false.
bool Truth(const Value& v) {
  if (v.is_bool()) return v.b();
  throw ConversionError(v, "Boolean");
}

Value ArrayLit::Eval(Interp& ip) {
  std::vector<Value> out;
  out.reserve(items.size());
  for (auto& e : items) out.push_back(e->Eval(ip));
  return Value::array(std::move(out));
}

// Each pair is an inclusive 1-based range stored in zero-based bits; a range 2 to 4 sets bits 1 to
// 3 and grows the array to size 4. A single index uses its value as both ends, and a range whose
// end is below its start sets nothing.
Value BitsLit::Eval(Interp& ip) {
  BitArray bits;
  try {
    for (auto& [lo, hi] : ranges) {
      int a = lo->Eval(ip).to_int();
      int b = hi ? hi->Eval(ip).to_int() : a;
      // Checked before growing, so a huge upper index is refused instead of allocated; the message
      // names the lower index when it is below 1, else the upper one.
      if (a < 1 || b > kMaxArrayIndex)
        throw RuntimeError("bit array index out of range: " + std::to_string(a < 1 ? a : b));
      if (b >= bits.GetSize()) bits.SetSize(b, 1);
      for (int k = a; k <= b; ++k) bits.Set(k - 1);
    }
  } catch (ScriptError& e) {
    Locate(e);
    throw;
  }
  return Value::bitarray(bits);
}

// Two items make a Point2; otherwise a Point3 is made, whose components left unset stay 0.
Value PointLit::Eval(Interp& ip) {
  float c[3] = {0, 0, 0};
  try {
    for (size_t k = 0; k < items.size(); ++k) c[k] = items[k]->Eval(ip).to_float();
  } catch (ScriptError& e) {
    Locate(e);
    throw;
  }
  if (items.size() == 2) return Value::point2({c[0], c[1]});
  return Value::point3({c[0], c[1], c[2]});
}

// Depth 0 reads the running frame directly. Only the global read can throw here, so only that path
// stamps a position. A positive depth walks that many parent links.
Value Var::Eval(Interp& ip) {
  if (depth == 0) return ip.frame->slots[size_t(slot)];
  if (depth < 0) {
    try {
      return ip.ReadGlobal(cell);
    } catch (ScriptError& e) {
      Locate(e);
      throw;
    }
  }
  Frame* f = ip.frame;
  for (int d = depth; d > 0; --d) f = f->parent.get();
  return f->slots[size_t(slot)];
}

// Mirrors the three cases of Eval; errors from WriteGlobal are not stamped here but by the
// caller's node.
void Var::Store(Interp& ip, const Value& v) {
  if (depth == 0) {
    ip.frame->slots[size_t(slot)] = v;
  } else if (depth < 0) {
    ip.WriteGlobal(cell, v);
  } else {
    Frame* f = ip.frame;
    for (int d = depth; d > 0; --d) f = f->parent.get();
    f->slots[size_t(slot)] = v;
  }
}

// Without a resolve_path hook a path yields undefined instead of an error.
Value PathRef::Eval(Interp& ip) {
  if (!ip.hooks.resolve_path) return Value();
  try {
    return ip.hooks.resolve_path(ip, path);
  } catch (ScriptError& e) {
    Locate(e);
    throw;
  }
}

// The object is evaluated outside the try because its own nodes stamp their errors, and Locate
// only fills an empty position anyway.
Value Property::Eval(Interp& ip) {
  Value o = obj->Eval(ip);
  try {
    return GetProperty(ip, o, name);
  } catch (ScriptError& e) {
    Locate(e);
    throw;
  }
}

Value Index::Eval(Interp& ip) {
  Value o = obj->Eval(ip);
  Value i = index->Eval(ip);
  try {
    return GetIndexed(ip, o, i);
  } catch (ScriptError& e) {
    Locate(e);
    throw;
  }
}

// Up to six positional arguments live in a stack buffer and more spill into a vector. All
// arguments, positional then keyword, are evaluated before the callee is checked, so their side
// effects happen even when the callee is not callable. CallArgs points into buf or spill and into
// kv, so it is only valid during the call.
Value Call::Eval(Interp& ip) {
  constexpr size_t kInline = 6;
  Value f = callee->Eval(ip);
  Value buf[kInline];
  std::vector<Value> spill;
  Value* pos = buf;
  size_t n = args.size();
  if (n > kInline) {
    spill.resize(n);
    pos = spill.data();
  }
  for (size_t k = 0; k < n; ++k) pos[k] = args[k]->Eval(ip);
  std::vector<KeyArg> kv;
  if (!keys.empty()) {
    kv.reserve(keys.size());
    for (auto& k : keys) kv.push_back({k.name, k.value->Eval(ip)});
  }
  try {
    if (!f.is_object() || !f.obj()->callable()) throw TypeError("Call", f, "function or class");
    return f.obj()->call(ip, CallArgs(pos, int(n), kv.data(), int(kv.size())));
  } catch (ScriptError& e) {
    Locate(e);
    throw;
  }
}

// When both operands are integers, addition, subtraction, multiplication and comparisons are done
// in 64 bits, and sums, differences and products are wrapped to 32. Div and Pow, and every mixed
// or non-integer pair, go to Arith; 7 / 2, for example, is computed there.
Value Binary::Eval(Interp& ip) {
  Value x = a->Eval(ip);
  Value y = b->Eval(ip);
  if (x.is_int() && y.is_int()) {
    std::int64_t p = x.i(), q = y.i();
    switch (op) {
      case BinOp::Add: return Value::integer(IntWrap(p + q));
      case BinOp::Sub: return Value::integer(IntWrap(p - q));
      case BinOp::Mul: return Value::integer(IntWrap(p * q));
      case BinOp::Eq: return Value::boolean(p == q);
      case BinOp::Ne: return Value::boolean(p != q);
      case BinOp::Lt: return Value::boolean(p < q);
      case BinOp::Le: return Value::boolean(p <= q);
      case BinOp::Gt: return Value::boolean(p > q);
      case BinOp::Ge: return Value::boolean(p >= q);
      default: break;
    }
  }
  try {
    return Arith(op, x, y);
  } catch (ScriptError& e) {
    Locate(e);
    throw;
  }
}

// Short-circuits: and stops on a false left side, or stops on a true one, and returns that left
// truth without evaluating b. Both sides must be booleans.
Value Logical::Eval(Interp& ip) {
  try {
    bool l = Truth(a->Eval(ip));
    if (is_and ? !l : l) return Value::boolean(l);
    return Value::boolean(Truth(b->Eval(ip)));
  } catch (ScriptError& e) {
    Locate(e);
    throw;
  }
}

Value Not::Eval(Interp& ip) {
  try {
    return Value::boolean(!Truth(a->Eval(ip)));
  } catch (ScriptError& e) {
    Locate(e);
    throw;
  }
}

Value Negate::Eval(Interp& ip) {
  Value v = a->Eval(ip);
  try {
    return NegateValue(v);
  } catch (ScriptError& e) {
    Locate(e);
    throw;
  }
}

// The value and the class are both evaluated before the conversion, value first.
Value AsExpr::Eval(Interp& ip) {
  Value v = a->Eval(ip);
  Value c = cls->Eval(ip);
  try {
    return ConvertAs(ip, v, c);
  } catch (ScriptError& e) {
    Locate(e);
    throw;
  }
}

namespace {

// Stores into a variable, a property or an element. Points, colours and matrices are
// values: changing a component makes a changed copy that is stored back where the whole
// value came from ($b.pos.x = 5 sets the node's position).
void Store(Interp& ip, Node* target, const Value& v) {
  // The node's type decides the kind of store. Any node other than Var, Property or Index reaches
  // the final error.
  if (auto* var = dynamic_cast<Var*>(target)) {
    var->Store(ip, v);
    return;
  }
  if (auto* p = dynamic_cast<Property*>(target)) {
    // The object expression is evaluated again here, so in a compound assignment it runs twice:
    // once when the target is read and once when it is stored.
    Value base = p->obj->Eval(ip);
    bool back = false;
    Value changed;
    try {
      changed = SetProperty(ip, base, p->name, v, &back);
    } catch (ScriptError& e) {
      p->Locate(e);
      throw;
    }
    // For value kinds, the changed copy is stored into the base expression, recursively. For
    // $b.pos.x = 5, the new point is stored into $b.pos, which sets the node's position. When the
    // base cannot be assigned, for example a call result, the copy is dropped.
    if (back && p->obj->Assignable()) Store(ip, p->obj.get(), changed);
    return;
  }
  if (auto* ix = dynamic_cast<Index*>(target)) {
    Value base = ix->obj->Eval(ip);
    Value i = ix->index->Eval(ip);
    bool back = false;
    Value changed;
    try {
      changed = SetIndexed(ip, base, i, v, &back);
    } catch (ScriptError& e) {
      ix->Locate(e);
      throw;
    }
    if (back && ix->obj->Assignable()) Store(ip, ix->obj.get(), changed);
    return;
  }
  throw RuntimeError("cannot assign to this expression");
}

}  // namespace

// The right side is evaluated first, then the target is read for a compound operator. op 1 is
// BinOp::Add + 1, so x += 2 computes Arith(Add, x, 2) without the integer fast path. The stored
// value is returned.
Value Assign::Eval(Interp& ip) {
  Value v = value->Eval(ip);
  try {
    if (op) v = Arith(BinOp(op - 1), target->Eval(ip), v);
    Store(ip, target.get(), v);
  } catch (ScriptError& e) {
    Locate(e);
    throw;
  }
  return v;
}

// Only the condition is stamped here, since the branches stamp their own errors; a false condition
// with no else yields undefined.
Value If::Eval(Interp& ip) {
  bool c;
  try {
    c = Truth(cond->Eval(ip));
  } catch (ScriptError& e) {
    Locate(e);
    throw;
  }
  if (c) return then->Eval(ip);
  if (otherwise) return otherwise->Eval(ip);
  return Value();
}

// do_first runs the body once before the first test. Exit leaves without testing again; continue
// goes straight to the test. Only the do form returns the last body value; while returns
// undefined.
Value While::Eval(Interp& ip) {
  auto test = [&] {
    try {
      return Truth(cond->Eval(ip));
    } catch (ScriptError& e) {
      Locate(e);
      throw;
    }
  };
  Value last;
  if (do_first || test()) {
    do {
      try {
        last = body->Eval(ip);
      } catch (ExitSignal&) {
        break;
      } catch (ContinueSignal&) {
      }
    } while (test());
  }
  return do_first ? last : Value();
}

// The loop variable is a slot of the running frame, so no frame is made per pass. step returns
// false only on exit. A where filter that fails skips the body and adds nothing to a collected
// array.
Value ForLoop::Eval(Interp& ip) {
  std::vector<Value> collected;
  auto step = [&](const Value& v) {
    // false: the loop ends (exit)
    ip.frame->slots[size_t(slot)] = v;
    try {
      if (where) {
        bool w;
        try {
          w = Truth(where->Eval(ip));
        } catch (ScriptError& e) {
          Locate(e);
          throw;
        }
        if (!w) return true;
      }
      Value r = body->Eval(ip);
      if (collect) collected.push_back(std::move(r));
    } catch (ExitSignal&) {
      return false;
    } catch (ContinueSignal&) {
    }
    return true;
  };
  if (in_seq) {
    Value s = seq->Eval(ip);
    if (s.is_array()) {
      // Walks the live array: elements appended by the body are visited too, removed ones
      // end the walk early, as the host's loop does.
      Value keep = s;
      for (size_t k = 0; k < keep.arr().items.size(); ++k)
        if (!step(keep.arr().items[k])) break;
    } else {
      // Sequences other than arrays are turned into a list by IterItems before the first pass, so
      // the body's changes to them are not seen.
      std::vector<Value> items;
      try {
        items = IterItems(ip, s);
      } catch (ScriptError& e) {
        Locate(e);
        throw;
      }
      for (auto& v : items)
        if (!step(v)) break;
    }
  } else {
    Value lo = from->Eval(ip), hi = to->Eval(ip), st = by ? by->Eval(ip) : Value::integer(1);
    try {
      // The integer loop counts in 64 bits, so k += s cannot overflow before the bound test ends
      // it; from 1 to 10 by 3 visits 1, 4, 7 and 10. A negative step counts down while k is at
      // least the bound.
      if (lo.is_int() && hi.is_int() && st.is_int()) {
        std::int64_t a = lo.i(), b = hi.i(), s = st.i();
        if (s == 0) throw RuntimeError("for loop step is 0");
        for (std::int64_t k = a; s > 0 ? k <= b : k >= b; k += s)
          if (!step(Value::integer(int(k)))) break;
      } else {
        double a = lo.to_float(), b = hi.to_float(), s = st.to_float();
        // If any bound or the step is not an integer, all three become floats and the variable
        // gets floats; an infinite or NaN step is refused with the same message as 0.
        if (s == 0 || !std::isfinite(s)) throw RuntimeError("for loop step is 0");
        for (double k = a; s > 0 ? k <= b : k >= b; k += s)
          if (!step(Value::flt(float(k)))) break;
      }
    } catch (ScriptError& e) {
      Locate(e);
      throw;
    }
  }
  if (collect) return Value::array(std::move(collected));
  return Value::ok();
}

// The block's value is that of its last item; an empty block yields undefined.
Value Block::Eval(Interp& ip) {
  Value last;
  for (auto& e : items) last = e->Eval(ip);
  return last;
}

// An uninitialised local, with depth 0 or more, is reset to undefined each time the declaration
// runs, for example on each loop pass. An uninitialised global keeps its value. The result is the
// last initialiser's value.
Value Decl::Eval(Interp& ip) {
  Value last;
  for (auto& [var, init] : vars) {
    if (init) {
      last = init->Eval(ip);
      var->Store(ip, last);
    } else if (var->depth >= 0) {
      var->Store(ip, Value());
    }
  }
  return last;
}

// The closure holds the current frame itself, so the function sees later changes to the enclosing
// locals.
Value FnDef::Eval(Interp& ip) {
  Value f = Value::object(new ScriptFunction(info, Ref<Frame>(ip.frame)));
  target->Store(ip, f);
  return f;
}

// A return without a value yields ok. The signal is caught in ScriptFunction::call.
Value Return::Eval(Interp& ip) {
  throw ReturnSignal{value ? value->Eval(ip) : Value::ok()};
}

Value LoopJump::Eval(Interp&) {
  if (is_exit) throw ExitSignal{};
  throw ContinueSignal{};
}

// Only ScriptError and bad_alloc are caught; return, exit and continue signals pass through.
// ip.frame is reset to the frame current on entry. During the handler, current_exception holds
// this error's text. Restore puts the outer text back even if the handler throws, so nested try
// blocks each see their own error.
Value TryCatch::Eval(Interp& ip) {
  Frame* frame = ip.frame;
  std::string text;
  try {
    return body->Eval(ip);
  } catch (ScriptError& e) {
    text = e.text();
  } catch (std::bad_alloc&) {
    text = "-- Runtime error: out of memory";
  }
  ip.frame = frame;
  std::string saved = std::move(ip.current_exception);
  ip.current_exception = text;
  struct Restore {
    Interp& ip;
    std::string s;
    ~Restore() { ip.current_exception = std::move(s); }
  } restore{ip, std::move(saved)};
  return handler->Eval(ip);
}

// The label and the enabled flag are evaluated before anything else. When undo is off, or there is
// no undo_begin hook, the body just runs. catch (...) also catches return and exit signals, so
// leaving the body that way still ends the undo step.
Value UndoCtx::Eval(Interp& ip) {
  std::string name;
  bool on;
  try {
    if (label) name = label->Eval(ip).format_form();
    on = Truth(enabled->Eval(ip));
  } catch (ScriptError& e) {
    Locate(e);
    throw;
  }
  if (!on || !ip.hooks.undo_begin) return body->Eval(ip);
  ip.hooks.undo_begin(ip);
  Value r;
  try {
    r = body->Eval(ip);
  } catch (...) {
    // An error inside still leaves one undo step for what was done before it.
    ip.hooks.undo_end(ip, name, true);
    throw;
  }
  ip.hooks.undo_end(ip, name, true);
  return r;
}

// A missing hook, or a hook that returns false, becomes an error stamped with this node's
// position.
Value MaxCmd::Eval(Interp& ip) {
  if (ip.hooks.max_command && ip.hooks.max_command(ip, command)) return Value::ok();
  ScriptError e = RuntimeError("unknown max command: " + command);
  Locate(e);
  throw e;
}

// The subject is evaluated once and the labels are tried in order, evaluating none after the first
// hit. A default is remembered wherever it appears and used only when no label hits. Without a
// subject, each label must be a boolean. No hit and no default yields undefined.
Value CaseExpr::Eval(Interp& ip) {
  Value s;
  if (subject) s = subject->Eval(ip);
  Node* fallback = nullptr;
  for (auto& [label, e] : cases) {
    if (!label) {
      fallback = e.get();
      continue;
    }
    Value l = label->Eval(ip);
    bool hit;
    try {
      hit = subject ? ValuesEqual(s, l) : Truth(l);
    } catch (ScriptError& err) {
      label->Locate(err);
      throw;
    }
    if (hit) return e->Eval(ip);
  }
  return fallback ? fallback->Eval(ip) : Value();
}

// Breaks cycles in which the frame's other references all come from functions closing over it that
// only its own slots hold. The caller's Ref is the 1 subtracted. For a call that defined two inner
// functions, refs is 3 and own is 2, so both slots are cleared and the frame can be freed. A
// closure that escaped, for example one returned or stored elsewhere, has more than one reference
// or adds to refs, so nothing is cleared.
void ReleaseFrame(Frame* frame) {
  if (!frame || frame->refs <= 1) return;
  auto ownClosure = [frame](const Value& v) {
    if (!v.is_object() || v.heap()->refs != 1) return false;
    auto* fn = dynamic_cast<const ScriptFunction*>(v.obj());
    return fn && fn->closure() == frame;
  };
  int own = 0;
  for (const Value& v : frame->slots) own += ownClosure(v);
  if (own == 0 || frame->refs - 1 != own) return;
  for (Value& v : frame->slots)
    if (ownClosure(v)) v = Value();
}

namespace {
// Declared after the call's Ref, so it is destroyed first, while that Ref still counts toward
// refs.
struct FrameRelease {
  Frame* f;
  ~FrameRelease() { ReleaseFrame(f); }
};
}  // namespace

// The stack is checked before anything else, and the positional count must match exactly. Keyword
// arguments the function does not declare are ignored. Defaults are evaluated after the callee's
// frame becomes current, so they can read the positional parameters. A keyword that is not given
// and has no default is undefined. Exit and continue signals are not caught here.
Value ScriptFunction::call(Interp& ip, const CallArgs& args) {
  ip.CheckStack();
  const FnInfo& fi = *info_;
  if (args.size() != int(fi.pos_slots.size()))
    throw ArgCountError(fi.name, int(fi.pos_slots.size()), args.size());
  Ref<Frame> f(new Frame(ip, fi.nslots, closure_));
  FrameRelease release{f.get()};
  for (size_t k = 0; k < fi.pos_slots.size(); ++k)
    f->slots[size_t(fi.pos_slots[k])] = args[int(k)];
  FrameGuard guard(ip, f.get());
  for (auto& kp : fi.keys) {
    const Value* given = args.key(kp.name);
    f->slots[size_t(kp.slot)] = given ? *given : (kp.def ? kp.def->Eval(ip) : Value());
  }
  try {
    return fi.body->Eval(ip);
  } catch (ReturnSignal& r) {
    return std::move(r.v);
  }
}
