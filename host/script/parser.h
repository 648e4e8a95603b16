// The parser: recursive descent over the token list, one top-level expression at a time,
// resolving variables as it goes (see ast.h).
#pragma once
#include <memory>
#include <string_view>
#include <vector>

#include "host/script/ast.h"
#include "host/script/lexer.h"

class Parser {
 public:
  Parser(Interp& ip, std::vector<Token> tokens);
  ~Parser();
  // True while top-level expressions remain.
  bool More();
  // The next top-level expression and the number of local slots its frame needs. Raises a
  // syntax error with position on malformed input.
  NodeP ParseTop(int* nslots);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
