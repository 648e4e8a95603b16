// Recursive descent with one rule per precedence level, lowest first:
//   assignment, or, and, not, comparison, + -, * /, ^, as, unary minus, call, operand.
// A call is an operand followed, on the same line, by argument operands or name:value
// keywords. Line breaks end an expression except inside [ ], #( ) and #{ }, after an operator,
// and before keywords that continue one (then, else, do, collect, catch ...).
//
// Variables are resolved here. A function (or the top-level expression) owns a frame; its
// blocks declare names into that frame's slots. Assigning a name that is not known makes a
// local of the innermost parenthesised block or function, or a global when outside any
// block at top level, or when a script global of that name already exists.
#include "host/script/parser.h"

#include <algorithm>
#include <unordered_map>

namespace {

// Nesting depth of the source that the parser accepts; deeper input is refused as a syntax
// error so that neither parsing nor running can exhaust the stack.
constexpr int kMaxNesting = 200;
// A node's height is one more than its tallest child, and grow refuses trees taller than this.
// This bounds trees that stay shallow in call nesting, such as long left-associative chains.
constexpr int kMaxHeight = 400;

// One lexical block: names maps lower-cased variable names to slots of the enclosing function
// frame.
struct BlockScope {
  std::unordered_map<std::string, int> names;
  bool implicit_ok;  // takes implicitly declared locals (parentheses and function bodies)
};

// Per-function parse state. nslots counts every slot declared, since slots are never reused. loops
// counts enclosing loops in this function only, so exit inside a nested function defined in a loop
// is still refused.
struct FnScope {
  std::vector<BlockScope> blocks;
  int nslots = 0;
  bool top = false;
  int loops = 0;
};

}  // namespace

struct Parser::Impl {
  Interp& ip;
  std::vector<Token> toks;
  size_t pos = 0;
  // While positive, line breaks do not end expressions; set inside [ ], #( ) and #{ }, and reset
  // to 0 inside ( ) and case bodies.
  int nl_ignore = 0;
  int depth = 0;
  // Stack of function scopes; the back is the function being parsed, and the first is the
  // top-level expression.
  std::vector<FnScope> fns;

  Impl(Interp& i, std::vector<Token> t) : ip(i), toks(std::move(t)) {
    // An End token is appended if missing, so peek and next always have a sentinel to stop on.
    if (toks.empty() || toks.back().kind != Tok::End) {
      Token e;
      e.kind = Tok::End;
      toks.push_back(e);
    }
  }

  const Token& peek(size_t k = 0) const {
    // Lookahead past the end is clamped to the final End token.
    size_t i = std::min(pos + k, toks.size() - 1);
    return toks[i];
  }
  bool at(Tok t) const { return peek().kind == t; }
  const Token& next() {
    const Token& t = peek();
    // next never moves past End, so repeated calls at the end keep returning End.
    if (pos < toks.size() - 1) ++pos;
    return t;
  }
  bool sameLine() const { return nl_ignore > 0 || !peek().nl_before; }

  [[noreturn]] void fail(const std::string& msg, const Token& t) {
    // A lexer error token carries its own message, which replaces msg.
    if (t.kind == Tok::Error) throw SyntaxError(t.text, t.line, t.col);
    std::string got = t.kind == Tok::Ident ? "\"" + t.text + "\"" : TokName(t.kind);
    throw SyntaxError(msg + ", got " + got, t.line, t.col);
  }
  [[noreturn]] void fail(const std::string& msg) { fail(msg, peek()); }
  const Token& expect(Tok k, const char* what) {
    if (!at(k)) fail(std::string("expected ") + what);
    return next();
  }

  struct DepthGuard {
    Impl& p;
    explicit DepthGuard(Impl& q) : p(q) {
      // The counter is undone before failing, because the destructor never runs when the
      // constructor throws.
      if (++p.depth > kMaxNesting) {
        --p.depth;
        p.fail("expression nested too deeply");
      }
    }
    ~DepthGuard() { --p.depth; }
  };

  template <class T>
  std::unique_ptr<T> make(const Token& at_tok) {
    auto n = std::make_unique<T>();
    n->line = at_tok.line;
    n->col = at_tok.col;
    return n;
  }
  void grow(Node* n, const Node* child) {
    if (!child) return;
    // Example: a node over a child of height 3 gets height at least 4.
    n->height = std::max(n->height, child->height + 1);
    if (n->height > kMaxHeight)
      throw SyntaxError("expression nested too deeply", n->line, n->col);
  }

  // Scopes.
  FnScope& fn() { return fns.back(); }
  std::unique_ptr<Var> globalVar(const std::string& name, const Token& t) {
    auto v = make<Var>(t);
    v->name = name;
    // depth -1 marks a global; its cell is fetched from the interpreter at parse time.
    v->depth = -1;
    v->cell = ip.Global(name);
    return v;
  }
  std::unique_ptr<Var> localVar(const std::string& name, int depth, int slot, const Token& t) {
    auto v = make<Var>(t);
    v->name = name;
    v->depth = depth;
    v->slot = slot;
    return v;
  }
  bool find(const std::string& key, int* depth, int* slot) {
    int d = 0;
    // d counts function frames outward from the current one (0 is the current function). Within
    // each frame, blocks are searched innermost first, so inner declarations shadow outer ones.
    for (int k = int(fns.size()) - 1; k >= 0; --k, ++d) {
      auto& bl = fns[size_t(k)].blocks;
      for (int b = int(bl.size()) - 1; b >= 0; --b) {
        auto it = bl[size_t(b)].names.find(key);
        if (it != bl[size_t(b)].names.end()) {
          *depth = d;
          *slot = it->second;
          return true;
        }
      }
    }
    return false;
  }
  bool atTopLevel() {
    // True only in the top-level frame and outside any parenthesised block. A top-level for loop's
    // block is not implicit_ok, so assignments in a top-level loop body still make globals.
    if (!fn().top) return false;
    for (auto& b : fn().blocks)
      if (b.implicit_ok) return false;
    return true;
  }
  int declare(const std::string& key, bool implicit) {
    auto& bl = fn().blocks;
    int b = int(bl.size()) - 1;
    // Implicit declarations go to the nearest block that accepts them; if none does, the innermost
    // block takes the name.
    if (implicit)
      while (b >= 0 && !bl[size_t(b)].implicit_ok) --b;
    if (b < 0) b = int(bl.size()) - 1;
    // Slots are numbered per function in declaration order.
    int slot = fn().nslots++;
    bl[size_t(b)].names[key] = slot;
    return slot;
  }
  std::unique_ptr<Var> resolveRead(const std::string& written, const Token& t) {
    // Locals are looked up lower-cased; unresolved names go to a global under their written
    // spelling.
    std::string key = ToLowerAscii(written);
    int d, s;
    if (find(key, &d, &s)) return localVar(key, d, s, t);
    return globalVar(written, t);
  }
  std::unique_ptr<Var> resolveWrite(const std::string& written, const Token& t) {
    std::string key = ToLowerAscii(written);
    int d, s;
    if (find(key, &d, &s)) return localVar(key, d, s, t);
    // Resolution order for writes: a known local, then a top-level global marked assigned, then an
    // existing assigned global, and otherwise a new local.
    if (atTopLevel()) {
      auto v = globalVar(written, t);
      v->cell->assigned = true;
      return v;
    }
    GlobalCell* c = ip.FindGlobal(key);
    if (c && c->assigned) return globalVar(written, t);
    return localVar(key, 0, declare(key, true), t);
  }

  // Top level.
  void skipSemis() {
    while (at(Tok::Semi)) next();
  }

  NodeP top(int* nslots) {
    skipSemis();
    // The top-level expression gets its own frame, whose slot count is reported through nslots.
    fns.push_back(FnScope{});
    fn().top = true;
    nl_ignore = 0;
    NodeP e = expr();
    // A top-level expression must be followed by ;, the end of input, or a line break.
    if (!at(Tok::Semi) && !at(Tok::End) && !peek().nl_before)
      fail("expected a new line or ; after the expression");
    *nslots = fn().nslots;
    fns.pop_back();
    return e;
  }

  // Expressions.
  NodeP expr() {
    DepthGuard g(*this);
    switch (peek().kind) {
      case Tok::KwIf: return ifExpr();
      case Tok::KwWhile: return whileExpr();
      case Tok::KwDo: return doWhile();
      case Tok::KwFor: return forExpr();
      case Tok::KwFn: return fnDef();
      case Tok::KwLocal:
      case Tok::KwGlobal: return decl();
      case Tok::KwReturn: return returnExpr();
      case Tok::KwExit:
      case Tok::KwContinue: return jump();
      case Tok::KwTry: return tryExpr();
      case Tok::KwUndo: return undoExpr();
      case Tok::KwMax: return maxCmd();
      case Tok::KwCase: return caseExpr();
      default: break;
    }
    const Token& start = peek();
    NodeP lhs = orExpr();
    Tok k = peek().kind;
    int op = -1;
    switch (k) {
      // op 0 is plain assignment; a compound operator stores its BinOp plus 1.
      case Tok::Assign: op = 0; break;
      case Tok::PlusAssign: op = int(BinOp::Add) + 1; break;
      case Tok::MinusAssign: op = int(BinOp::Sub) + 1; break;
      case Tok::StarAssign: op = int(BinOp::Mul) + 1; break;
      case Tok::SlashAssign: op = int(BinOp::Div) + 1; break;
      default: break;
    }
    // An assignment operator on a following line does not continue this expression.
    if (op < 0 || !sameLine()) return lhs;
    if (!lhs->Assignable()) fail("cannot assign to this expression");
    const Token& optok = next();
    // factor resolved a bare name as a read; it is resolved again as a write, so an unknown name
    // can become a new local instead of a global.
    if (auto* v = dynamic_cast<Var*>(lhs.get())) lhs = resolveWrite(v->name, start);
    auto a = make<Assign>(optok);
    a->op = op;
    a->target = std::move(lhs);
    // The value is a full expr, so a = b = 1 assigns right to left.
    a->value = expr();
    grow(a.get(), a->target.get());
    grow(a.get(), a->value.get());
    return a;
  }

  NodeP cond() {
    NodeP c = orExpr();
    // Rejects a single = in a condition, unless it sits on the next line.
    if (at(Tok::Assign) && sameLine()) fail("use == to compare; = assigns");
    return c;
  }

  NodeP ifExpr() {
    auto n = make<If>(next());
    n->cond = cond();
    if (at(Tok::KwThen)) {
      next();
      n->then = expr();
      if (at(Tok::KwElse)) {
        next();
        n->otherwise = expr();
      }
    } else if (at(Tok::KwDo)) {
      next();
      n->then = expr();
    } else {
      fail("expected then or do");
    }
    grow(n.get(), n->cond.get());
    grow(n.get(), n->then.get());
    grow(n.get(), n->otherwise.get());
    return n;
  }

  NodeP whileExpr() {
    auto n = make<While>(next());
    n->cond = cond();
    expect(Tok::KwDo, "do");
    ++fn().loops;
    n->body = expr();
    --fn().loops;
    grow(n.get(), n->cond.get());
    grow(n.get(), n->body.get());
    return n;
  }

  NodeP doWhile() {
    auto n = make<While>(next());
    n->do_first = true;
    ++fn().loops;
    n->body = expr();
    --fn().loops;
    expect(Tok::KwWhile, "while");
    n->cond = cond();
    grow(n.get(), n->cond.get());
    grow(n.get(), n->body.get());
    return n;
  }

  NodeP forExpr() {
    auto n = make<ForLoop>(next());
    const Token& var = expect(Tok::Ident, "a loop variable");
    // The loop variable gets its own block, which does not take implicit locals. That block is
    // pushed before the range or sequence is parsed, so those expressions already see the loop
    // variable's name.
    fn().blocks.push_back(BlockScope{{}, false});
    n->slot = declare(ToLowerAscii(var.text), false);
    if (at(Tok::Assign)) {
      next();
      n->from = orExpr();
      expect(Tok::KwTo, "to");
      n->to = orExpr();
      if (at(Tok::KwBy)) {
        next();
        n->by = orExpr();
      }
    } else if (at(Tok::KwIn)) {
      next();
      n->in_seq = true;
      n->seq = orExpr();
    } else {
      fail("expected = or in");
    }
    if (at(Tok::KwWhere)) {
      next();
      n->where = cond();
    }
    if (at(Tok::KwCollect)) {
      // collect and do are both consumed by the next() below.
      n->collect = true;
    } else if (!at(Tok::KwDo)) {
      fail("expected do or collect");
    }
    next();
    ++fn().loops;
    n->body = expr();
    --fn().loops;
    fn().blocks.pop_back();
    for (Node* c : {n->from.get(), n->to.get(), n->by.get(), n->seq.get(), n->where.get(),
                    n->body.get()})
      grow(n.get(), c);
    return n;
  }

  NodeP fnDef() {
    const Token& kw = next();
    const Token& nameTok = expect(Tok::Ident, "a function name");
    auto n = make<FnDef>(kw);
    n->info = std::make_shared<FnInfo>();
    n->info->name = nameTok.text;
    std::string key = ToLowerAscii(nameTok.text);
    // The function's name is bound before its body is parsed, so the body can call itself.
    if (atTopLevel()) {
      n->target = globalVar(nameTok.text, nameTok);
      n->target->cell->assigned = true;
    } else {
      n->target = localVar(key, 0, declare(key, false), nameTok);
    }
    // The new frame's first block holds the parameters and takes implicit locals from the body.
    fns.push_back(FnScope{});
    fn().blocks.push_back(BlockScope{{}, true});
    // Parameters run until '='. A name followed by ':' is a keyword parameter; the others are
    // positional, in order.
    while (!at(Tok::Assign)) {
      const Token& p = expect(Tok::Ident, "a parameter name or =");
      std::string pk = ToLowerAscii(p.text);
      if (fn().blocks[0].names.count(pk)) fail("parameter named twice", p);
      int slot = declare(pk, false);
      if (at(Tok::Colon)) {
        next();
        NodeP def;
        // A keyword parameter has no default when the next token is '=' or starts another keyword
        // parameter.
        if (!at(Tok::Assign) && !(at(Tok::Ident) && peek(1).kind == Tok::Colon)) def = argOperand();
        n->info->keys.push_back({pk, slot, std::move(def)});
      } else {
        n->info->pos_slots.push_back(slot);
      }
    }
    next();
    n->info->body = expr();
    n->info->nslots = fn().nslots;
    fns.pop_back();
    return n;
  }

  NodeP decl() {
    const Token& kw = next();
    // At top level, local declares a global, like global does.
    bool global = kw.kind == Tok::KwGlobal || atTopLevel();
    auto n = make<Decl>(kw);
    for (;;) {
      const Token& nameTok = expect(Tok::Ident, "a variable name");
      std::unique_ptr<Var> v;
      if (global) {
        v = globalVar(nameTok.text, nameTok);
        v->cell->assigned = true;
      } else {
        std::string key = ToLowerAscii(nameTok.text);
        v = localVar(key, 0, declare(key, false), nameTok);
      }
      NodeP init;
      if (at(Tok::Assign)) {
        next();
        init = expr();
        grow(n.get(), init.get());
      }
      n->vars.emplace_back(std::move(v), std::move(init));
      if (!at(Tok::Comma)) break;
      next();
    }
    return n;
  }

  // return takes no value when the next token closes a construct, separates items, or is on a new
  // line.
  bool endsExpr() const {
    Tok k = peek().kind;
    return k == Tok::RParen || k == Tok::Semi || k == Tok::End || k == Tok::RBracket ||
           k == Tok::Comma || k == Tok::RBrace || !sameLine();
  }

  NodeP returnExpr() {
    const Token& kw = next();
    // fn().top means no function is open.
    if (fn().top) fail("return outside a function", kw);
    auto n = make<Return>(kw);
    if (!endsExpr()) {
      n->value = expr();
      grow(n.get(), n->value.get());
    }
    return n;
  }

  NodeP jump() {
    const Token& kw = next();
    if (fn().loops == 0) fail(std::string(TokName(kw.kind)) + " outside a loop", kw);
    auto n = make<LoopJump>(kw);
    n->is_exit = kw.kind == Tok::KwExit;
    return n;
  }

  NodeP tryExpr() {
    auto n = make<TryCatch>(next());
    n->body = expr();
    expect(Tok::KwCatch, "catch");
    n->handler = expr();
    grow(n.get(), n->body.get());
    grow(n.get(), n->handler.get());
    return n;
  }

  static bool isSwitch(Tok k) {
    return k == Tok::KwOn || k == Tok::KwOff || k == Tok::KwTrue || k == Tok::KwFalse;
  }

  NodeP undoExpr() {
    auto n = make<UndoCtx>(next());
    // The label is optional; a switch keyword next means only the enabled operand follows.
    if (!isSwitch(peek().kind)) n->label = operand();
    n->enabled = operand();
    n->body = expr();
    grow(n.get(), n->label.get());
    grow(n.get(), n->enabled.get());
    grow(n.get(), n->body.get());
    return n;
  }

  NodeP maxCmd() {
    auto n = make<MaxCmd>(next());
    // Consecutive same-line words, identifiers or keywords, are lower-cased and joined with single
    // spaces.
    while (sameLine() && !peek().text.empty() &&
           (at(Tok::Ident) || (peek().kind >= Tok::KwAnd && peek().kind <= Tok::KwDefault))) {
      if (!n->command.empty()) n->command += ' ';
      n->command += ToLowerAscii(next().text);
    }
    if (n->command.empty()) fail("expected a max command");
    return n;
  }

  NodeP caseExpr() {
    auto n = make<CaseExpr>(next());
    // The subject is optional; "case of (...)" has none.
    if (!at(Tok::KwOf)) n->subject = orExpr();
    expect(Tok::KwOf, "of");
    int saved = nl_ignore;
    // Inside the case parentheses, line breaks separate cases even when the case itself sits
    // inside brackets.
    nl_ignore = 0;
    expect(Tok::LParen, "(");
    for (;;) {
      skipSemis();
      if (at(Tok::RParen)) break;
      NodeP label;
      if (at(Tok::KwDefault)) {
        next();
      } else {
        label = orExpr();
      }
      expect(Tok::Colon, ":");
      NodeP e = expr();
      grow(n.get(), label.get());
      grow(n.get(), e.get());
      n->cases.emplace_back(std::move(label), std::move(e));
      // Each case must be followed by ;, ) or a line break.
      if (at(Tok::Semi) || at(Tok::RParen) || peek().nl_before) continue;
      fail("expected ) or a new line");
    }
    next();
    nl_ignore = saved;
    grow(n.get(), n->subject.get());
    return n;
  }

  NodeP binary(BinOp op, const Token& t, NodeP a, NodeP b) {
    auto n = make<Binary>(t);
    n->op = op;
    n->a = std::move(a);
    n->b = std::move(b);
    grow(n.get(), n->a.get());
    grow(n.get(), n->b.get());
    return n;
  }

  NodeP orExpr() {
    // or and and chain left-associatively: a or b or c parses as (a or b) or c.
    NodeP a = andExpr();
    while (at(Tok::KwOr) && sameLine()) {
      auto n = make<Logical>(next());
      n->is_and = false;
      n->a = std::move(a);
      n->b = andExpr();
      grow(n.get(), n->a.get());
      grow(n.get(), n->b.get());
      a = std::move(n);
    }
    return a;
  }

  NodeP andExpr() {
    NodeP a = notExpr();
    while (at(Tok::KwAnd) && sameLine()) {
      auto n = make<Logical>(next());
      n->is_and = true;
      n->a = std::move(a);
      n->b = notExpr();
      grow(n.get(), n->a.get());
      grow(n.get(), n->b.get());
      a = std::move(n);
    }
    return a;
  }

  NodeP notExpr() {
    if (at(Tok::KwNot)) {
      // Guarded because "not not ..." recurses once per not.
      DepthGuard g(*this);
      auto n = make<Not>(next());
      n->a = notExpr();
      grow(n.get(), n->a.get());
      return n;
    }
    return compare();
  }

  NodeP compare() {
    // Comparisons chain left to right: a < b < c compares (a < b) with c.
    NodeP a = sum();
    for (;;) {
      BinOp op;
      switch (peek().kind) {
        case Tok::Eq: op = BinOp::Eq; break;
        case Tok::Ne: op = BinOp::Ne; break;
        case Tok::Lt: op = BinOp::Lt; break;
        case Tok::Le: op = BinOp::Le; break;
        case Tok::Gt: op = BinOp::Gt; break;
        case Tok::Ge: op = BinOp::Ge; break;
        default: return a;
      }
      if (!sameLine()) return a;
      const Token& t = next();
      a = binary(op, t, std::move(a), sum());
    }
  }

  NodeP sum() {
    NodeP a = product();
    while ((at(Tok::Plus) || at(Tok::Minus)) && sameLine()) {
      const Token& t = next();
      a = binary(t.kind == Tok::Plus ? BinOp::Add : BinOp::Sub, t, std::move(a), product());
    }
    return a;
  }

  NodeP product() {
    NodeP a = power();
    while ((at(Tok::Star) || at(Tok::Slash)) && sameLine()) {
      const Token& t = next();
      a = binary(t.kind == Tok::Star ? BinOp::Mul : BinOp::Div, t, std::move(a), power());
    }
    return a;
  }

  NodeP power() {
    NodeP a = asExpr();
    // ^ recurses on its right side, so it is right-associative: 2^3^2 is 2^(3^2). The guard bounds
    // that recursion.
    if (at(Tok::Caret) && sameLine()) {
      DepthGuard g(*this);
      const Token& t = next();
      return binary(BinOp::Pow, t, std::move(a), power());
    }
    return a;
  }

  NodeP asExpr() {
    NodeP a = unary();
    while (at(Tok::KwAs) && sameLine()) {
      auto n = make<AsExpr>(next());
      n->a = std::move(a);
      n->cls = unary();
      grow(n.get(), n->a.get());
      grow(n.get(), n->cls.get());
      a = std::move(n);
    }
    return a;
  }

  NodeP unary() {
    if (at(Tok::Minus)) {
      DepthGuard g(*this);
      const Token& t = next();
      // The literal form needs the number to follow the minus with no space; "- 2" negates an
      // expression instead.
      if ((at(Tok::Int) || at(Tok::Float)) && !peek().ws_before) {
        // A negative literal binds tighter than ^ and calls: -2 is a number.
        NodeP lit = negLiteral(t);
        return postfix(std::move(lit));
      }
      auto n = make<Negate>(t);
      n->a = unary();
      grow(n.get(), n->a.get());
      return n;
    }
    return callExpr();
  }

  NodeP negLiteral(const Token& minus) {
    const Token& num = next();
    auto l = make<Literal>(minus);
    // Negating through unsigned arithmetic keeps the negation itself free of signed overflow.
    if (num.kind == Tok::Int)
      l->v = Value::integer(int(0u - unsigned(num.ival)));
    else
      l->v = Value::flt(-num.fval);
    return l;
  }

  // Decides whether the same-line token that follows is another argument of a call without
  // parentheses.
  bool canStartArg() const {
    if (!sameLine()) return false;
    const Token& t = peek();
    switch (t.kind) {
      case Tok::Int:
      case Tok::Float:
      case Tok::String:
      case Tok::Name:
      case Tok::Path:
      case Tok::Ident:
      case Tok::LParen:
      case Tok::ArrayOpen:
      case Tok::BitsOpen:
      case Tok::KwTrue:
      case Tok::KwFalse:
      case Tok::KwOn:
      case Tok::KwOff:
      case Tok::KwUndefined:
      case Tok::KwOk: return true;
      // A '[' after whitespace starts a point literal argument; without whitespace, postfix takes
      // it as an index.
      case Tok::LBracket: return t.ws_before;
      case Tok::Minus:
        // "f -1" passes -1 as an argument, while "f - 1" and "f -x" subtract.
        return t.ws_before && (peek(1).kind == Tok::Int || peek(1).kind == Tok::Float) &&
               !peek(1).ws_before;
      default: return false;
    }
  }

  // Arguments are operands, not full expressions, so "f a + b" parses as (f a) + b.
  NodeP argOperand() {
    if (at(Tok::Minus) && (peek(1).kind == Tok::Int || peek(1).kind == Tok::Float) &&
        !peek(1).ws_before) {
      const Token& t = next();
      return postfix(negLiteral(t));
    }
    return operand();
  }

  NodeP callExpr() {
    const Token& start = peek();
    NodeP f = operand();
    if (!canStartArg()) return f;
    auto c = make<Call>(start);
    while (canStartArg()) {
      // An identifier directly followed by ':' is a keyword argument; its key is lower-cased.
      if (at(Tok::Ident) && peek(1).kind == Tok::Colon) {
        std::string key = ToLowerAscii(next().text);
        next();
        NodeP v = argOperand();
        grow(c.get(), v.get());
        c->keys.push_back({key, std::move(v)});
      } else {
        NodeP v = argOperand();
        grow(c.get(), v.get());
        c->args.push_back(std::move(v));
      }
    }
    c->callee = std::move(f);
    grow(c.get(), c->callee.get());
    return c;
  }

  NodeP operand() {
    DepthGuard g(*this);
    return postfix(factor());
  }

  NodeP postfix(NodeP e) {
    for (;;) {
      const Token& t = peek();
      if (t.kind == Tok::Dot && sameLine()) {
        next();
        const Token& nm = peek();
        // Keywords are also accepted as property names.
        bool word = nm.kind == Tok::Ident ||
                    (nm.kind >= Tok::KwAnd && nm.kind <= Tok::KwDefault);
        if (!word) fail("expected a property name");
        next();
        auto p = make<Property>(nm);
        p->written = nm.text;
        p->name = ToLowerAscii(nm.text);
        p->obj = std::move(e);
        grow(p.get(), p->obj.get());
        e = std::move(p);
      } else if (t.kind == Tok::LBracket && !t.ws_before) {
        auto ix = make<Index>(next());
        int saved = nl_ignore;
        nl_ignore = 1;
        ix->index = expr();
        expect(Tok::RBracket, "]");
        nl_ignore = saved;
        ix->obj = std::move(e);
        grow(ix.get(), ix->obj.get());
        grow(ix.get(), ix->index.get());
        e = std::move(ix);
      } else if (t.kind == Tok::LParen && !t.ws_before && peek(1).kind == Tok::RParen) {
        auto c = make<Call>(next());
        next();
        c->callee = std::move(e);
        grow(c.get(), c->callee.get());
        e = std::move(c);
      } else {
        return e;
      }
    }
  }

  NodeP literal(const Token& t, Value v) {
    auto l = make<Literal>(t);
    l->v = std::move(v);
    return l;
  }

  NodeP factor() {
    const Token& t = peek();
    switch (t.kind) {
      case Tok::Int: next(); return literal(t, Value::integer(t.ival));
      case Tok::Float: next(); return literal(t, Value::flt(t.fval));
      case Tok::String: next(); return literal(t, Value::string(t.text));
      case Tok::Name: next(); return literal(t, Value::name(t.text));
      case Tok::KwTrue:
      case Tok::KwOn: next(); return literal(t, Value::boolean(true));
      case Tok::KwFalse:
      case Tok::KwOff: next(); return literal(t, Value::boolean(false));
      case Tok::KwUndefined: next(); return literal(t, Value());
      case Tok::KwOk: next(); return literal(t, Value::ok());
      case Tok::Path: {
        next();
        auto p = make<PathRef>(t);
        p->path = t.text;
        return p;
      }
      // Every identifier in an operand is resolved as a read here; expr re-resolves it if an
      // assignment follows.
      case Tok::Ident: next(); return resolveRead(t.text, t);
      case Tok::LParen: return block();
      case Tok::LBracket: return point();
      case Tok::ArrayOpen: return arrayLit();
      case Tok::BitsOpen: return bitsLit();
      default: fail("expected an operand");
    }
  }

  NodeP block() {
    const Token& open = next();
    int saved = nl_ignore;
    nl_ignore = 0;
    // Each parenthesised block is a scope that takes implicit locals; its items are separated by ;
    // or line breaks.
    fn().blocks.push_back(BlockScope{{}, true});
    auto b = make<Block>(open);
    for (;;) {
      skipSemis();
      if (at(Tok::RParen)) break;
      NodeP e = expr();
      grow(b.get(), e.get());
      b->items.push_back(std::move(e));
      if (at(Tok::Semi) || at(Tok::RParen) || peek().nl_before) continue;
      fail("expected ) or a new line");
    }
    next();
    fn().blocks.pop_back();
    nl_ignore = saved;
    // A block holding a single item is replaced by that item. Its slots remain declared in the
    // frame.
    if (b->items.size() == 1) return std::move(b->items[0]);
    return b;
  }

  NodeP point() {
    auto p = make<PointLit>(next());
    int saved = nl_ignore;
    nl_ignore = 1;
    for (;;) {
      NodeP e = expr();
      grow(p.get(), e.get());
      p->items.push_back(std::move(e));
      if (at(Tok::Comma)) {
        next();
        continue;
      }
      break;
    }
    expect(Tok::RBracket, "]");
    nl_ignore = saved;
    // A point literal must have 2 or 3 comma-separated components.
    if (p->items.size() < 2 || p->items.size() > 3)
      throw SyntaxError("a point has 2 or 3 components", p->line, p->col);
    return p;
  }

  NodeP arrayLit() {
    auto a = make<ArrayLit>(next());
    int saved = nl_ignore;
    nl_ignore = 1;
    // An empty array #() is allowed.
    if (!at(Tok::RParen)) {
      for (;;) {
        NodeP e = expr();
        grow(a.get(), e.get());
        a->items.push_back(std::move(e));
        if (!at(Tok::Comma)) break;
        next();
      }
    }
    expect(Tok::RParen, ") or ,");
    nl_ignore = saved;
    return a;
  }

  NodeP bitsLit() {
    auto a = make<BitsLit>(next());
    int saved = nl_ignore;
    nl_ignore = 1;
    if (!at(Tok::RBrace)) {
      for (;;) {
        // Each entry is a single value or a lo..hi range; hi stays null for a single value.
        NodeP lo = orExpr(), hi;
        if (at(Tok::DotDot)) {
          next();
          hi = orExpr();
        }
        grow(a.get(), lo.get());
        grow(a.get(), hi.get());
        a->ranges.emplace_back(std::move(lo), std::move(hi));
        if (!at(Tok::Comma)) break;
        next();
      }
    }
    expect(Tok::RBrace, "} or ,");
    nl_ignore = saved;
    return a;
  }
};

Parser::Parser(Interp& ip, std::vector<Token> tokens)
    : impl_(std::make_unique<Impl>(ip, std::move(tokens))) {}
Parser::~Parser() = default;

// Skips separating semicolons and reports a pending lexer error before saying whether another
// top-level expression follows.
bool Parser::More() {
  impl_->skipSemis();
  if (impl_->at(Tok::Error)) impl_->fail("");
  return !impl_->at(Tok::End);
}

NodeP Parser::ParseTop(int* nslots) { return impl_->top(nslots); }
