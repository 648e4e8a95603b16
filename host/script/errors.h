// Script errors: thrown as C++ exceptions from anywhere below the evaluator (built-ins,
// conversions, the module's primitives) and caught by `try` or by the command. The
// evaluator stamps the line and column of the innermost expression that was running.
#pragma once
#include <stdexcept>
#include <string>

class Value;

class ScriptError : public std::exception {
 public:
  ScriptError(std::string kind, std::string message)
      : kind_(std::move(kind)), message_(std::move(message)) {}
  const std::string& kind() const { return kind_; }
  const std::string& message() const { return message_; }
  // "-- Kind: message", as the command prints it and getCurrentException returns it.
  std::string text() const { return "-- " + kind_ + ": " + message_; }
  const char* what() const noexcept override { return message_.c_str(); }

  bool located() const { return line_ > 0; }
  int line() const { return line_; }
  int column() const { return column_; }
  const std::string& file() const { return file_; }
  void locate(int line, int column) {
    line_ = line;
    column_ = column;
  }
  void set_file(const std::string& f) {
    if (file_.empty()) file_ = f;
  }

 private:
  std::string kind_, message_, file_;
  int line_ = 0, column_ = 0;
};

// "Argument count error: qmk.mesh2str wanted 1, got 2".
ScriptError ArgCountError(const std::string& fn, int expected, int given);
// "Type error: qmk.mergeImgs requires Array, got: 5".
ScriptError TypeError(const std::string& fn, const Value& got, const std::string& wanted);
// "Unable to convert: 5 to type: Node".
ScriptError ConversionError(const Value& got, const std::string& type);
// "Runtime error: <message>".
ScriptError RuntimeError(const std::string& message);
ScriptError RuntimeError(const std::string& message, const Value& v);
// "Unknown property: "foo" in 5".
ScriptError UnknownPropertyError(const std::string& prop, const Value& in);
// "Runtime error: No "+" function for undefined".
ScriptError NoFunctionError(const std::string& op, const Value& v);
ScriptError SyntaxError(const std::string& message, int line, int column);
// Using a node that was deleted.
ScriptError DeletedObjectError();
