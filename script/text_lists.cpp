// Formatting uses std::to_chars, which rounds exactly like printf's "%f" and "%d" but without
// the locale and format-string overhead: the mesh text of a million faces is mostly numbers.
#include "script/text_lists.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace qmk {

std::string joinList(const std::vector<std::string>& items) {
  std::string out = "#(";
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out += ',';
    out += items[i];
  }
  out += ')';
  return out;
}

// Needs at least "#()": three characters starting with "#(" and ending with ")". Brackets inside
// are not checked for balance.
bool IsListText(std::string_view s) {
  return s.size() > 2 && s[0] == '#' && s[1] == '(' && s.back() == ')';
}

// Splits only at commas outside nested (), [] and {}. Empty items are dropped. For example,
// "#(1,[2,3],#(4,5))" gives "1", "[2,3]" and "#(4,5)", and the outer ')' is cut off at the end.
std::vector<std::string_view> splitList(std::string_view s) {
  std::vector<std::string_view> out;
  if (!IsListText(s)) return out;
  int paren = 0, square = 0, curly = 0;
  size_t start = 2;
  for (size_t i = 2; i < s.size(); ++i) {
    char c = s[i];
    switch (c) {
      case '(': ++paren; break;
      case ')': --paren; break;
      case '[': ++square; break;
      case ']': --square; break;
      case '{': ++curly; break;
      case '}': --curly; break;
      default: break;
    }
    bool cut = (c == ',' && paren == 0) || i + 1 == s.size();
    if (cut && square == 0 && curly == 0) {
      // The i > start test drops empty items, so "#(1,,2)" gives only "1" and "2".
      if (i > start) out.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  return out;
}

// Fixed notation with six decimals, so 1.5 is written as "1.500000".
void AppendReal(std::string& out, double v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
  if (r.ec != std::errc()) {
    out += std::signbit(v) ? "-0.000000" : "0.000000";  // unreachable for finite floats
    return;
  }
  out.append(buf, r.ptr);
}

void AppendInt(std::string& out, long long v) {
  char buf[24];
  // 24 bytes hold the longest long long (20 characters with its sign), so this conversion cannot
  // run out of room.
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

// Each component is multiplied by scale before formatting, as the vertex and spline writers need.
void AppendPoint(std::string& out, const Point3& p, double scale) {
  out += '[';
  AppendReal(out, p.x * scale);
  out += ',';
  AppendReal(out, p.y * scale);
  out += ',';
  AppendReal(out, p.z * scale);
  out += ']';
}

void AppendTriple(std::string& out, int a, int b, int c) {
  out += '[';
  AppendInt(out, a);
  out += ',';
  AppendInt(out, b);
  out += ',';
  AppendInt(out, c);
  out += ']';
}

std::string point2str(const Point3& p) {
  std::string s;
  AppendPoint(s, p);
  return s;
}

std::string triple2str(int a, int b, int c) {
  std::string s;
  AppendTriple(s, a, b, c);
  return s;
}

namespace {

// Trims surrounding whitespace and one leading plus sign, so " +2.5 " parses as 2.5.
std::string_view TrimNumber(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  if (b < e && s[b] == '+') ++b;  // from_chars refuses a plus sign that strtod takes
  return s.substr(b, e - b);
}

// The three tokens between the brackets of "[a,b,c]"; false when there are fewer.
bool ThreeTokens(std::string_view s, std::string_view tok[3]) {
  if (s.size() < 2) return false;
  s = s.substr(1, s.size() - 2);
  for (int i = 0; i < 3; ++i) {
    size_t comma = s.find(',');
    if (comma == std::string_view::npos) {
      if (i < 2) return false;
      tok[i] = s;
    } else {
      tok[i] = s.substr(0, comma);
      s = s.substr(comma + 1);
    }
  }
  return true;
}

}  // namespace

bool ParseReal(std::string_view s, double& v) {
  s = TrimNumber(s);
  if (s.empty()) return false;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole token must be consumed, and infinities and NaN are refused.
  return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(v);
}

bool ParseInt(std::string_view s, long long& v) {
  s = TrimNumber(s);
  if (s.empty()) return false;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // Values outside long long make from_chars report an error, so they fail here as well.
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool str2point(std::string_view s, Point3& p, double scale) {
  std::string_view tok[3];
  if (!ThreeTokens(s, tok)) return false;
  double x, y, z;
  if (!ParseReal(tok[0], x) || !ParseReal(tok[1], y) || !ParseReal(tok[2], z)) return false;
  // Divides by scale, which reverses the multiplication done by AppendPoint.
  p = Point3(x / scale, y / scale, z / scale);
  return true;
}

bool str2triple(std::string_view s, int& a, int& b, int& c) {
  std::string_view tok[3];
  if (!ThreeTokens(s, tok)) return false;
  long long v[3];
  for (int i = 0; i < 3; ++i)
    if (!ParseInt(tok[i], v[i]) || v[i] < INT32_MIN || v[i] > INT32_MAX) return false;
  a = int(v[0]);
  b = int(v[1]);
  c = int(v[2]);
  return true;
}

std::string_view knot2str(int type) {
  switch (type) {
    case 0: return "#smooth";
    case 2: return "#bezier";
    case 3: return "#bezierCorner";
    // Types other than 0, 2 and 3 are written as corner.
    default: return "#corner";
  }
}

// Comparison ignores case, and any unknown word gives 1 (corner).
int str2knot(std::string_view word) {
  std::string w(word);
  for (auto& c : w) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (w == "#smooth") return 0;
  if (w == "#bezier") return 2;
  if (w == "#beziercorner") return 3;
  return 1;
}

}  // namespace qmk
