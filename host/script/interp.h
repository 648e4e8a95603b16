// The interpreter: global variables, the running frame, output, and the entry that reads a
// source text expression by expression, compiling and running each in turn (so that a
// global made by one top-level expression is known when the next one compiles).
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/script/errors.h"
#include "host/script/primitives.h"
#include "host/script/value.h"

// A variable slot of the global scope. Dynamic globals (sliderTime, objects) read and write
// through functions instead of the stored value.
struct GlobalCell {
  std::string name;  // as first written
  Value v;
  bool builtin = false;   // defined by the host's library
  bool assigned = false;  // set by a script (or declared global)
  Value (*getter)(Interp&) = nullptr;
  void (*setter)(Interp&, const Value&) = nullptr;
};

// Local variables of one function call (or of one top-level expression). Inner functions
// keep the frame they were made in alive, so closures see their outer locals.
struct Frame : HeapObj {
  Ref<Frame> parent;
  std::vector<Value> slots;
  Frame(Interp& ip, int n, Ref<Frame> p);
  ~Frame() override;

  // Every frame alive in one interpreter, so that the interpreter can break what cycles are
  // left when it closes.
  Interp* owner;
  Frame* prevLive = nullptr;
  Frame* nextLive = nullptr;
};

// Called when the call or expression that owns a frame ends. A function defined there and
// kept only in the frame's own slot holds the frame, which holds the function: a cycle that
// reference counts never free. When such functions are all that still hold the frame, they
// are let go; a function that escaped (returned or stored elsewhere) keeps it alive.
void ReleaseFrame(Frame* frame);

class Interp {
 public:
  Interp();
  ~Interp();
  Interp(const Interp&) = delete;
  Interp& operator=(const Interp&) = delete;

  // Runs a source text; returns the value of its last expression. Errors are thrown as
  // ScriptError carrying file, line and column.
  Value Run(std::string_view source, const std::string& file = "");

  // Output of print and format. Defaults to standard output.
  std::function<void(std::string_view)> out;
  void Print(std::string_view s) const;

  // Globals. Names are case-insensitive.
  GlobalCell* Global(std::string_view name);      // created when missing
  GlobalCell* FindGlobal(std::string_view name);  // null when missing
  void Define(std::string_view name, const Value& v);
  void DefineFn(std::string_view name, PrimitiveFn fn);
  void DefineDynamic(std::string_view name, Value (*get)(Interp&),
                     void (*set)(Interp&, const Value&) = nullptr);
  Value ReadGlobal(GlobalCell* c);
  void WriteGlobal(GlobalCell* c, const Value& v);

  // Hooks through which the scene side of the library serves the language: node paths
  // ($Box001), undo contexts and max commands. Unset hooks make those forms raise errors.
  struct Hooks {
    Value (*resolve_path)(Interp&, const std::string& path) = nullptr;
    void (*undo_begin)(Interp&) = nullptr;
    void (*undo_end)(Interp&, const std::string& label, bool accept) = nullptr;
    bool (*max_command)(Interp&, const std::string& command) = nullptr;
    // Names no script or library defined: scene classes, core interfaces.
    Value (*late_global)(Interp&, const std::string& name) = nullptr;
  } hooks;

  // The text of the error being handled by the innermost catch ("" outside one).
  std::string current_exception;

  // Running state used by the evaluator.
  Frame* frame = nullptr;
  Frame* liveFrames = nullptr;  // see Frame
  // Raises a runtime error instead of letting deep recursion overflow the C++ stack.
  void CheckStack() const;

  // Per-run host extensions keep their state here (scene bindings, panels ...), keyed by
  // a name; each is destroyed with the interpreter.
  struct Extension {
    virtual ~Extension() = default;
  };
  Extension* GetExtension(const std::string& key) const;
  void SetExtension(const std::string& key, std::unique_ptr<Extension> e);

 private:
  std::unordered_map<std::string, std::unique_ptr<GlobalCell>> globals_;
  std::unordered_map<std::string, std::unique_ptr<Extension>> extensions_;
  const char* stack_base_ = nullptr;
  size_t stack_budget_ = 0;
  int run_depth_ = 0;
};

// Registers the built-in library (math, strings, arrays, printing, and the scene functions
// when a scene is present). Called by the Interp constructor.
void RegisterCoreLibrary(Interp& ip);
// Library parts that register through RegisterCoreLibrary; each lives in its own file.
void RegisterMathLibrary(Interp& ip);
void RegisterStringLibrary(Interp& ip);
void RegisterArrayLibrary(Interp& ip);
void RegisterBaseLibrary(Interp& ip);
void RegisterSceneLibrary(Interp& ip);
