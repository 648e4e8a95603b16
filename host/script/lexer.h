// The script lexer: turns source text into tokens that remember their line and column and
// whether a line break or white space came before them (the parser needs both: a line
// break ends an expression, a space separates call arguments).
#pragma once
#include <string>
#include <string_view>
#include <vector>

enum class Tok {
  End,
  Int,
  Float,
  String,
  Name,   // #foo
  Path,   // $Box001, $'Name with spaces'
  Ident,
  // punctuation
  LParen,
  RParen,
  LBracket,
  RBracket,
  ArrayOpen,  // #(
  BitsOpen,   // #{
  RBrace,
  Comma,
  Semi,
  Colon,
  Dot,
  DotDot,
  Plus,
  Minus,
  Star,
  Slash,
  Caret,
  Assign,
  PlusAssign,
  MinusAssign,
  StarAssign,
  SlashAssign,
  Eq,
  Ne,
  Lt,
  Le,
  Gt,
  Ge,
  // keywords
  KwAnd,
  KwOr,
  KwNot,
  KwIf,
  KwThen,
  KwElse,
  KwDo,
  KwWhile,
  KwFor,
  KwIn,
  KwTo,
  KwBy,
  KwWhere,
  KwCollect,
  KwFn,
  KwReturn,
  KwLocal,
  KwGlobal,
  KwTry,
  KwCatch,
  KwTrue,
  KwFalse,
  KwOn,
  KwOff,
  KwUndefined,
  KwOk,
  KwUndo,
  KwMax,
  KwExit,
  KwContinue,
  KwAs,
  KwCase,
  KwOf,
  KwDefault,
  Error,  // a lexical error; text holds the message
};

struct Token {
  Tok kind = Tok::End;
  std::string text;  // identifiers (as written), string contents, names, paths, messages
  int ival = 0;
  float fval = 0;
  int line = 1, col = 1;
  bool nl_before = false;  // a line break lies between the previous token and this one
  bool ws_before = false;  // white space (or a comment) lies directly before this one
};

// Tokenises the whole text. The list always ends with End; a lexical error stops it with an
// Error token (the parser reports it with its position).
std::vector<Token> Tokenize(std::string_view src);
const char* TokName(Tok t);
