// A single pass over the text with one character of look-ahead (two for ".5" and "1..3").
// Keywords are recognised without letter case. The lexer never fails silently: anything it
// cannot read becomes an Error token carrying the position.
#include "host/script/lexer.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

#include "host/script/value.h"

namespace {

const std::unordered_map<std::string, Tok>& Keywords() {
  static const std::unordered_map<std::string, Tok> k = {
      {"and", Tok::KwAnd},       {"or", Tok::KwOr},
      {"not", Tok::KwNot},       {"if", Tok::KwIf},
      {"then", Tok::KwThen},     {"else", Tok::KwElse},
      {"do", Tok::KwDo},         {"while", Tok::KwWhile},
      {"for", Tok::KwFor},       {"in", Tok::KwIn},
      {"to", Tok::KwTo},         {"by", Tok::KwBy},
      {"where", Tok::KwWhere},   {"collect", Tok::KwCollect},
      {"fn", Tok::KwFn},         {"function", Tok::KwFn},
      {"return", Tok::KwReturn}, {"local", Tok::KwLocal},
      {"global", Tok::KwGlobal}, {"try", Tok::KwTry},
      {"catch", Tok::KwCatch},   {"true", Tok::KwTrue},
      {"false", Tok::KwFalse},   {"on", Tok::KwOn},
      {"off", Tok::KwOff},       {"undefined", Tok::KwUndefined},
      {"ok", Tok::KwOk},         {"undo", Tok::KwUndo},
      {"max", Tok::KwMax},       {"exit", Tok::KwExit},
      {"continue", Tok::KwContinue}, {"as", Tok::KwAs},
      {"case", Tok::KwCase},     {"of", Tok::KwOf},
      {"default", Tok::KwDefault},
  };
  return k;
}

// Every byte from 0x80 up may start or continue an identifier, so UTF-8 letters pass through as
// part of a name.
bool IsIdentStart(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
}
bool IsIdentChar(unsigned char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Walks s_ with the cursor p_. line_ and line_start_ follow each newline, so col() is the 1-based
// distance from the start of the current line.
class Lexer {
 public:
  explicit Lexer(std::string_view s) : s_(s) {}

  // Each token records the position and the nl/ws flags as they stand after the gap before it. The
  // flags are cleared per token, so they describe only that gap. The list stops at the first Error
  // token with no End after it; otherwise End is last, placed after any trailing blanks.
  std::vector<Token> Run() {
    std::vector<Token> out;
    for (;;) {
      bool nl = false, ws = false;
      if (!SkipSpace(nl, ws)) {
        out.push_back(Err("unterminated /* comment"));
        return out;
      }
      Token t;
      t.line = line_;
      t.col = col();
      t.nl_before = nl;
      t.ws_before = ws;
      if (p_ >= s_.size()) {
        t.kind = Tok::End;
        out.push_back(t);
        return out;
      }
      if (!Next(t)) {
        out.push_back(t);
        return out;
      }
      out.push_back(std::move(t));
    }
  }

 private:
  int col() const { return int(p_ - line_start_) + 1; }
  // Returns '\0' past the end. No digit or identifier test accepts '\0', so the scanning loops
  // stop there without their own bounds checks.
  char peek(size_t k = 0) const { return p_ + k < s_.size() ? s_[p_ + k] : '\0'; }
  // Called only once p_ is past the '\n', so line_start_ is the first character of the new line
  // and its first column is 1.
  void newline() {
    ++line_;
    line_start_ = p_;
  }

  Token Err(std::string msg) {
    Token t;
    t.kind = Tok::Error;
    t.text = std::move(msg);
    t.line = line_;
    t.col = col();
    return t;
  }

  // Skips blanks, comments and backslash line continuations. False on an open comment.
  bool SkipSpace(bool& nl, bool& ws) {
    while (p_ < s_.size()) {
      char c = s_[p_];
      if (c == '\n') {
        ++p_;
        newline();
        nl = ws = true;
      } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
        ++p_;
        ws = true;
      } else if (c == '-' && peek(1) == '-') {
        while (p_ < s_.size() && s_[p_] != '\n') ++p_;
        ws = true;
      } else if (c == '/' && peek(1) == '*') {
        p_ += 2;
        for (;;) {
          if (p_ >= s_.size()) return false;
          if (s_[p_] == '*' && peek(1) == '/') {
            p_ += 2;
            break;
          }
          if (s_[p_] == '\n') {
            ++p_;
            newline();
            nl = true;
          } else {
            ++p_;
          }
        }
        ws = true;
      } else if (c == '\\' && (peek(1) == '\n' || (peek(1) == '\r' && peek(2) == '\n'))) {
        p_ += peek(1) == '\n' ? 2 : 3;
        newline();
        ws = true;
      } else {
        break;
      }
    }
    return true;
  }

  // Only unsigned forms are read here; a leading minus is lexed as its own Minus token.
  bool Number(Token& t) {
    size_t start = p_;
    bool isFloat = false;
    if (peek() == '0' && (peek(1) == 'x' || peek(1) == 'X')) {
      p_ += 2;
      size_t ds = p_;
      while (std::isxdigit((unsigned char)peek())) ++p_;
      // "0x" with no hex digits after it is an error.
      if (p_ == ds) {
        t = Err("bad hexadecimal number");
        return false;
      }
      unsigned long long v = std::strtoull(std::string(s_.substr(ds, p_ - ds)).c_str(),
                                           nullptr, 16);
      t.kind = Tok::Int;
      // Only the low 32 bits are kept, read as a signed int, so 0xFFFFFFFF gives -1 where int is
      // 32-bit two's complement.
      t.ival = int(static_cast<unsigned>(v));
      return true;
    }
    while (IsDigit(peek())) ++p_;
    // A dot counts as a decimal point only if neither a second dot nor an identifier follows. So
    // "1..3" gives Int, DotDot, Int, and "2.x" gives Int, Dot, Ident. "1.5" and "1." are floats.
    if (peek() == '.' && peek(1) != '.' && !IsIdentStart(peek(1))) {
      isFloat = true;
      ++p_;
      while (IsDigit(peek())) ++p_;
    }
    // An exponent needs a digit, possibly after a sign. The step of two skips the 'e' together
    // with the sign or the first digit. Thus "1e5" and "2E-3" are floats, while in "1e" the 'e' is
    // left over and fails the check below.
    if ((peek() == 'e' || peek() == 'E') &&
        (IsDigit(peek(1)) || ((peek(1) == '-' || peek(1) == '+') && IsDigit(peek(2))))) {
      isFloat = true;
      p_ += 2;
      while (IsDigit(peek())) ++p_;
    }
    // A number running straight into a letter, such as "12abc" or "1e", is refused rather than
    // split into two tokens.
    if (IsIdentStart(peek())) {
      t = Err("bad number");
      return false;
    }
    std::string text(s_.substr(start, p_ - start));
    if (!isFloat) {
      errno = 0;
      long long v = std::strtoll(text.c_str(), nullptr, 10);
      // An integer above 2147483647, or one strtoll reports as out of range, falls through to a
      // Float. For example, "3000000000" becomes the float 3e9 instead of wrapping.
      if (errno == 0 && v <= 2147483647LL) {
        t.kind = Tok::Int;
        t.ival = int(v);
        return true;
      }
    }
    t.kind = Tok::Float;
    t.fval = std::strtof(text.c_str(), nullptr);
    return true;
  }

  bool String(Token& t, bool verbatim) {
    // The start position is kept so that an unterminated string is reported at its opening quote,
    // not at the end of the input.
    int line = t.line, column = t.col;
    ++p_;  // opening quote
    std::string r;
    for (;;) {
      if (p_ >= s_.size()) {
        t = Err("unterminated string");
        t.line = line;
        t.col = column;
        return false;
      }
      char c = s_[p_++];
      // In a verbatim @"..." string, the first quote ends it; there is no escape for a quote.
      if (c == '"') break;
      if (c == '\n') newline();
      if (c == '\\' && !verbatim) {
        // A backslash as the very last byte is dropped here, and the next pass reports the string
        // as unterminated.
        if (p_ >= s_.size()) continue;
        char e = s_[p_++];
        switch (e) {
          case 'n': r += '\n'; break;
          case 't': r += '\t'; break;
          case 'r': r += '\r'; break;
          case '"': r += '"'; break;
          case '\\': r += '\\'; break;
          case '%': r += '%'; break;
          // A backslash before a real newline keeps the newline in the text and still advances the
          // line count.
          case '\n': newline(); r += '\n'; break;
          // An unknown escape is kept as written: "\q" yields a backslash followed by q.
          default: r += '\\'; r += e;
        }
        continue;
      }
      r += c;
    }
    t.kind = Tok::String;
    t.text = std::move(r);
    return true;
  }

  // 'quoted name' after # or $.
  bool Quoted(Token& t, std::string& out) {
    ++p_;
    size_t start = p_;
    while (p_ < s_.size() && s_[p_] != '\'' && s_[p_] != '\n') ++p_;
    if (p_ >= s_.size() || s_[p_] != '\'') {
      t = Err("unterminated quoted name");
      return false;
    }
    out = std::string(s_.substr(start, p_ - start));
    ++p_;
    return true;
  }

  bool Next(Token& t) {
    char c = peek();
    // ".5" is sent to Number, which reads it as the float 0.5.
    if (IsDigit(c) || (c == '.' && IsDigit(peek(1)))) return Number(t);
    if (IsIdentStart(c)) {
      size_t start = p_;
      while (IsIdentChar(peek())) ++p_;
      t.text = std::string(s_.substr(start, p_ - start));
      auto it = Keywords().find(ToLowerAscii(t.text));
      t.kind = it == Keywords().end() ? Tok::Ident : it->second;
      return true;
    }
    if (c == '"') return String(t, false);
    if (c == '@' && peek(1) == '"') {
      // Skipping the @ leaves p_ on the quote, which String consumes as its opening quote.
      ++p_;
      return String(t, true);  // reported at the quote
    }
    if (c == '#') {
      char d = peek(1);
      if (d == '(') {
        p_ += 2;
        t.kind = Tok::ArrayOpen;
        return true;
      }
      if (d == '{') {
        p_ += 2;
        t.kind = Tok::BitsOpen;
        return true;
      }
      if (d == '\'') {
        ++p_;
        t.kind = Tok::Name;
        return Quoted(t, t.text);
      }
      // Digits are accepted too, so "#1st" is the name "1st".
      if (IsIdentChar(d)) {
        ++p_;
        size_t start = p_;
        while (IsIdentChar(peek())) ++p_;
        t.kind = Tok::Name;
        t.text = std::string(s_.substr(start, p_ - start));
        return true;
      }
      t = Err("bad name after #");
      return false;
    }
    if (c == '$') {
      ++p_;
      t.kind = Tok::Path;
      if (peek() == '\'') return Quoted(t, t.text);
      // Besides identifier characters, a bare path may hold the wildcards * and ?. A lone "$"
      // gives a Path with empty text.
      size_t start = p_;
      while (IsIdentChar(peek()) || peek() == '*' || peek() == '?') ++p_;
      t.text = std::string(s_.substr(start, p_ - start));
      return true;
    }
    // The character is consumed before the switch, so two() looks at the one after it to choose a
    // two-character operator such as "+=" or "..".
    ++p_;
    auto two = [&](char next, Tok yes, Tok no) {
      if (peek() == next) {
        ++p_;
        t.kind = yes;
      } else {
        t.kind = no;
      }
      return true;
    };
    switch (c) {
      case '(': t.kind = Tok::LParen; return true;
      case ')': t.kind = Tok::RParen; return true;
      case '[': t.kind = Tok::LBracket; return true;
      case ']': t.kind = Tok::RBracket; return true;
      // A lone '{' has no case and falls through to the error; an opening brace is only read as
      // part of "#{".
      case '}': t.kind = Tok::RBrace; return true;
      case ',': t.kind = Tok::Comma; return true;
      case ';': t.kind = Tok::Semi; return true;
      case ':': t.kind = Tok::Colon; return true;
      case '.': return two('.', Tok::DotDot, Tok::Dot);
      case '+': return two('=', Tok::PlusAssign, Tok::Plus);
      case '-': return two('=', Tok::MinusAssign, Tok::Minus);
      case '*': return two('=', Tok::StarAssign, Tok::Star);
      case '/': return two('=', Tok::SlashAssign, Tok::Slash);
      case '^': t.kind = Tok::Caret; return true;
      case '=': return two('=', Tok::Eq, Tok::Assign);
      case '<': return two('=', Tok::Le, Tok::Lt);
      case '>': return two('=', Tok::Ge, Tok::Gt);
      case '!':
        if (peek() == '=') {
          ++p_;
          t.kind = Tok::Ne;
          return true;
        }
        break;
      default: break;
    }
    // Steps back so the error's column points at the offending character itself.
    --p_;
    unsigned char uc = (unsigned char)c;
    // Printable ASCII is quoted as is. Any other byte is shown as \x followed by its number.
    std::string shown = uc >= 0x20 && uc < 0x7f ? std::string(1, c) : "\\x" + std::to_string(uc);
    t = Err("unexpected character '" + shown + "'");
    return false;
  }

  std::string_view s_;
  size_t p_ = 0;
  size_t line_start_ = 0;
  int line_ = 1;
};

}  // namespace

std::vector<Token> Tokenize(std::string_view src) { return Lexer(src).Run(); }

// Gives the wording used when a token kind appears in a message: Int and Float both read as
// "number", and punctuation shows its own spelling.
const char* TokName(Tok t) {
  switch (t) {
    case Tok::End: return "end of input";
    case Tok::Int: case Tok::Float: return "number";
    case Tok::String: return "string";
    case Tok::Name: return "name";
    case Tok::Path: return "path";
    case Tok::Ident: return "identifier";
    case Tok::LParen: return "(";
    case Tok::RParen: return ")";
    case Tok::LBracket: return "[";
    case Tok::RBracket: return "]";
    case Tok::ArrayOpen: return "#(";
    case Tok::BitsOpen: return "#{";
    case Tok::RBrace: return "}";
    case Tok::Comma: return ",";
    case Tok::Semi: return ";";
    case Tok::Colon: return ":";
    case Tok::Dot: return ".";
    case Tok::DotDot: return "..";
    case Tok::Plus: return "+";
    case Tok::Minus: return "-";
    case Tok::Star: return "*";
    case Tok::Slash: return "/";
    case Tok::Caret: return "^";
    case Tok::Assign: return "=";
    case Tok::PlusAssign: return "+=";
    case Tok::MinusAssign: return "-=";
    case Tok::StarAssign: return "*=";
    case Tok::SlashAssign: return "/=";
    case Tok::Eq: return "==";
    case Tok::Ne: return "!=";
    case Tok::Lt: return "<";
    case Tok::Le: return "<=";
    case Tok::Gt: return ">";
    case Tok::Ge: return ">=";
    case Tok::KwAnd: return "and";
    case Tok::KwOr: return "or";
    case Tok::KwNot: return "not";
    case Tok::KwIf: return "if";
    case Tok::KwThen: return "then";
    case Tok::KwElse: return "else";
    case Tok::KwDo: return "do";
    case Tok::KwWhile: return "while";
    case Tok::KwFor: return "for";
    case Tok::KwIn: return "in";
    case Tok::KwTo: return "to";
    case Tok::KwBy: return "by";
    case Tok::KwWhere: return "where";
    case Tok::KwCollect: return "collect";
    case Tok::KwFn: return "fn";
    case Tok::KwReturn: return "return";
    case Tok::KwLocal: return "local";
    case Tok::KwGlobal: return "global";
    case Tok::KwTry: return "try";
    case Tok::KwCatch: return "catch";
    case Tok::KwTrue: return "true";
    case Tok::KwFalse: return "false";
    case Tok::KwOn: return "on";
    case Tok::KwOff: return "off";
    case Tok::KwUndefined: return "undefined";
    case Tok::KwOk: return "ok";
    case Tok::KwUndo: return "undo";
    case Tok::KwMax: return "max";
    case Tok::KwExit: return "exit";
    case Tok::KwContinue: return "continue";
    case Tok::KwAs: return "as";
    case Tok::KwCase: return "case";
    case Tok::KwOf: return "of";
    case Tok::KwDefault: return "default";
    case Tok::Error: return "error";
  }
  return "?";
}
