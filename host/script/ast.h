// Syntax tree of the script language. Variables are resolved by the parser: a node names
// either a slot of a frame (so many frames up) or a global cell, so running never looks a
// name up by text.
#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/script/interp.h"

struct Node {
  int line = 0, col = 0;
  int height = 1;  // of the subtree; bounded by the parser so that evaluation cannot overflow
  virtual ~Node() = default;
  virtual Value Eval(Interp& ip) = 0;
  virtual bool Assignable() const { return false; }
  // Stamps the position on an error that has none yet.
  void Locate(ScriptError& e) const {
    if (!e.located()) e.locate(line, col);
  }
};
using NodeP = std::unique_ptr<Node>;

struct Literal : Node {
  Value v;
  Value Eval(Interp&) override { return v; }
};

struct ArrayLit : Node {
  std::vector<NodeP> items;
  Value Eval(Interp& ip) override;
};

struct BitsLit : Node {
  std::vector<std::pair<NodeP, NodeP>> ranges;  // second null for a single index
  Value Eval(Interp& ip) override;
};

struct PointLit : Node {
  std::vector<NodeP> items;
  Value Eval(Interp& ip) override;
};

struct Var : Node {
  std::string name;
  int depth = -1;  // frames up; -1 for a global
  int slot = 0;
  GlobalCell* cell = nullptr;
  Value Eval(Interp& ip) override;
  bool Assignable() const override { return true; }
  void Store(Interp& ip, const Value& v);
};

struct PathRef : Node {
  std::string path;
  Value Eval(Interp& ip) override;
};

struct Property : Node {
  NodeP obj;
  std::string name;  // lower case
  std::string written;
  Value Eval(Interp& ip) override;
  bool Assignable() const override { return true; }
};

struct Index : Node {
  NodeP obj, index;
  Value Eval(Interp& ip) override;
  bool Assignable() const override { return true; }
};

struct KeyArgNode {
  std::string name;  // lower case
  NodeP value;
};

struct Call : Node {
  NodeP callee;
  std::vector<NodeP> args;
  std::vector<KeyArgNode> keys;
  Value Eval(Interp& ip) override;
};

enum class BinOp { Add, Sub, Mul, Div, Pow, Eq, Ne, Lt, Le, Gt, Ge };

struct Binary : Node {
  BinOp op;
  NodeP a, b;
  Value Eval(Interp& ip) override;
};

struct Logical : Node {
  bool is_and;
  NodeP a, b;
  Value Eval(Interp& ip) override;
};

struct Not : Node {
  NodeP a;
  Value Eval(Interp& ip) override;
};

struct Negate : Node {
  NodeP a;
  Value Eval(Interp& ip) override;
};

struct AsExpr : Node {
  NodeP a, cls;
  Value Eval(Interp& ip) override;
};

struct Assign : Node {
  NodeP target, value;
  int op = 0;  // 0 for =, else the BinOp + 1 of a compound assignment
  Value Eval(Interp& ip) override;
};

struct If : Node {
  NodeP cond, then, otherwise;
  Value Eval(Interp& ip) override;
};

struct While : Node {
  NodeP cond, body;
  bool do_first = false;  // do e while c
  Value Eval(Interp& ip) override;
};

struct ForLoop : Node {
  int slot = 0;  // the loop variable, in the running frame
  bool in_seq = false;
  NodeP from, to, by, seq, where, body;
  bool collect = false;
  Value Eval(Interp& ip) override;
};

struct Block : Node {
  std::vector<NodeP> items;
  Value Eval(Interp& ip) override;
};

struct Decl : Node {
  std::vector<std::pair<std::unique_ptr<Var>, NodeP>> vars;  // init may be null
  Value Eval(Interp& ip) override;
};

// What a function definition shares with every function value made from it.
struct FnInfo {
  struct KeyParam {
    std::string name;  // lower case
    int slot;
    NodeP def;  // may be null: undefined
  };
  std::string name;
  std::vector<int> pos_slots;  // positional parameters in order
  std::vector<KeyParam> keys;
  int nslots = 0;
  NodeP body;
};

struct FnDef : Node {
  std::shared_ptr<FnInfo> info;
  std::unique_ptr<Var> target;
  Value Eval(Interp& ip) override;
};

struct Return : Node {
  NodeP value;  // may be null
  Value Eval(Interp& ip) override;
};

struct LoopJump : Node {
  bool is_exit;
  Value Eval(Interp& ip) override;
};

struct TryCatch : Node {
  NodeP body, handler;
  Value Eval(Interp& ip) override;
};

struct UndoCtx : Node {
  NodeP label, enabled, body;  // label may be null
  Value Eval(Interp& ip) override;
};

struct MaxCmd : Node {
  std::string command;  // lower case words joined by a space
  Value Eval(Interp& ip) override;
};

struct CaseExpr : Node {
  NodeP subject;  // null: the first true label wins
  std::vector<std::pair<NodeP, NodeP>> cases;  // label null for default
  Value Eval(Interp& ip) override;
};

// Signals for return, exit and continue; rare enough that exceptions cost nothing that
// matters, and they unwind through any nesting.
struct ReturnSignal {
  Value v;
};
struct ExitSignal {};
struct ContinueSignal {};

// A function written in the script.
class ScriptFunction : public ScriptObject {
 public:
  ScriptFunction(std::shared_ptr<FnInfo> info, Ref<Frame> closure)
      : info_(std::move(info)), closure_(std::move(closure)) {}
  std::string print_form() const override { return info_->name + "()"; }
  std::string class_name() const override { return "ScriptFunction"; }
  bool callable() const override { return true; }
  Value call(Interp& ip, const CallArgs& args) override;
  const Frame* closure() const { return closure_.get(); }

 private:
  std::shared_ptr<FnInfo> info_;
  Ref<Frame> closure_;
};

// Operators shared by the evaluator and the library.
Value Arith(BinOp op, const Value& a, const Value& b);
bool LessThan(const Value& a, const Value& b, const char* op);
Value NegateValue(const Value& a);
Value ConvertAs(Interp& ip, const Value& v, const Value& cls);
// Truth of a condition: booleans only, as the host requires.
bool Truth(const Value& v);
// Property access on plain values (points, arrays, strings, matrices ...) and objects.
Value GetProperty(Interp& ip, const Value& obj, const std::string& name);
// Sets a property; for value kinds (points, colours, matrices) returns the changed copy
// for the caller to store back, else returns undefined and changes the object itself.
Value SetProperty(Interp& ip, const Value& obj, const std::string& name, const Value& v,
                  bool* stored_back);
Value GetIndexed(Interp& ip, const Value& obj, const Value& index);
Value SetIndexed(Interp& ip, const Value& obj, const Value& index, const Value& v,
                 bool* stored_back);
// Items of anything a for ... in loop walks (arrays, bit arrays as indices, collections).
std::vector<Value> IterItems(Interp& ip, const Value& seq);
