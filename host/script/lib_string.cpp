// Strings: search, patterns, splitting, case, and a few file-name helpers.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "host/script/library.h"

namespace {

using lib::Want;

// '*' matches any run, '?' any one character.
bool Match(const char* s, const char* p, bool nocase) {
  // With nocase set, only ASCII A-Z are folded to lower case before comparing; every other byte
  // must match exactly.
  auto eq = [&](char a, char b) {
    if (nocase) {
      if (a >= 'A' && a <= 'Z') a = char(a - 'A' + 'a');
      if (b >= 'A' && b <= 'Z') b = char(b - 'A' + 'a');
    }
    return a == b;
  };
  // star holds the pattern position of the latest '*' and retry the string position that star was
  // last tried from. A mismatch backtracks only to that star, which then absorbs one more
  // character. Example: "abcbd" against "*bd" fails on 'a' and on "cbd", then restarts at s =
  // "bd", where both characters match.
  const char *star = nullptr, *retry = nullptr;
  while (*s) {
    if (*p == '*') {
      star = p++;
      retry = s;
    } else if (*p == '?' || (*p && eq(*p, *s))) {
      ++p;
      ++s;
    } else if (star) {
      p = star + 1;
      s = ++retry;
    } else {
      return false;
    }
  }
  while (*p == '*') ++p;
  return !*p;
}

Value MatchPattern(Interp&, const CallArgs& a) {
  Want("matchPattern", 1, a);
  std::string s = a[0].to_string();
  const Value* pat = a.key("pattern");
  if (!pat) throw RuntimeError("matchPattern needs pattern:");
  // Case is ignored unless the call passes ignoreCase:false.
  bool nocase = a.key_or("ignoreCase", Value::boolean(true)).to_bool();
  return Value::boolean(Match(s.c_str(), pat->to_string().c_str(), nocase));
}

Value FindString(Interp&, const CallArgs& a) {
  Want("findString", 2, a);
  std::string s = a[0].to_string(), sub = a[1].to_string();
  size_t at = s.find(sub);
  // The result is 1-based: "hello" and "l" gives 3. No occurrence gives the undefined value, not
  // 0.
  return at == std::string::npos ? Value() : Value::integer(int(at) + 1);
}

Value Substring(Interp&, const CallArgs& a) {
  Want("substring", 3, a);
  std::string s = a[0].to_string();
  // start is 1-based and clamped up to 1, and a negative length takes the rest. Example: "hello" 2
  // 3 gives substr(1, 3) = "ell". A start past the end gives "".
  int start = a[1].to_int(), len = a[2].to_int();
  if (start < 1) start = 1;
  if (size_t(start) > s.size()) return Value::string("");
  size_t n = len < 0 ? std::string::npos : size_t(len);
  return Value::string(s.substr(size_t(start - 1), n));
}

Value FilterString(Interp&, const CallArgs& a) {
  Want("filterString", 2, a);
  std::string s = a[0].to_string(), seps = a[1].to_string();
  // Each character of the second argument is a separator. Without splitEmptyTokens, runs of
  // separators give no empty tokens. With it, "a,,b" split on "," gives "a", "", "b".
  bool keepEmpty = a.key_or("splitEmptyTokens", Value::boolean(false)).to_bool();
  std::vector<Value> out;
  std::string cur;
  bool any = false;
  for (char c : s) {
    if (seps.find(c) != std::string::npos) {
      if (!cur.empty() || keepEmpty) out.push_back(Value::string(cur));
      cur.clear();
      any = true;
    } else {
      cur += c;
    }
  }
  // any lets a trailing empty token appear only after at least one separator. So "a," with
  // keepEmpty gives "a", "", while an empty input gives an empty array.
  if (!cur.empty() || (keepEmpty && any)) out.push_back(Value::string(cur));
  return Value::array(std::move(out));
}

Value ToUpper(Interp&, const CallArgs& a) {
  Want("toUpper", 1, a);
  std::string s = a[0].to_string();
  // Only ASCII a-z are changed; other bytes pass through.
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return Value::string(s);
}

Value ToLower(Interp&, const CallArgs& a) {
  Want("toLower", 1, a);
  return Value::string(ToLowerAscii(a[0].to_string()));
}

Value Trim(const CallArgs& a, const char* name, bool left) {
  lib::WantRange(name, 1, 2, a);
  std::string s = a[0].to_string();
  // The default trim set is space, tab, newline and carriage return; a second argument replaces it
  // entirely.
  std::string chars = a.size() > 1 ? a[1].to_string() : std::string(" \t\n\r");
  if (left) {
    size_t k = s.find_first_not_of(chars);
    // A string made only of trim characters becomes "".
    return Value::string(k == std::string::npos ? "" : s.substr(k));
  }
  size_t k = s.find_last_not_of(chars);
  return Value::string(k == std::string::npos ? "" : s.substr(0, k + 1));
}
Value TrimLeft(Interp&, const CallArgs& a) { return Trim(a, "trimLeft", true); }
Value TrimRight(Interp&, const CallArgs& a) { return Trim(a, "trimRight", false); }

Value SubstituteString(Interp&, const CallArgs& a) {
  Want("substituteString", 3, a);
  std::string s = a[0].to_string(), from = a[1].to_string(), to = a[2].to_string();
  // An empty search string returns the input unchanged; the loop below would never advance on it.
  if (from.empty()) return Value::string(s);
  std::string out;
  size_t at = 0;
  // The search resumes after each replaced occurrence, so inserted text is never rescanned: "aa"
  // with "a" to "aa" gives "aaaa".
  for (size_t k; (k = s.find(from, at)) != std::string::npos; at = k + from.size())
    out += s.substr(at, k - at) + to;
  return Value::string(out + s.substr(at));
}

Value DoesFileExist(Interp&, const CallArgs& a) {
  Want("doesFileExist", 1, a);
  struct stat st {};
  // Any path that stat succeeds on counts, directories included.
  return Value::boolean(::stat(a[0].to_string().c_str(), &st) == 0);
}

Value DeleteFile(Interp&, const CallArgs& a) {
  Want("deleteFile", 1, a);
  return Value::boolean(std::remove(a[0].to_string().c_str()) == 0);
}

// getDir #temp: the temporary folder, with a trailing separator as the host gives it.
Value GetDir(Interp&, const CallArgs& a) {
  Want("getDir", 1, a);
  // The keyword is matched case-insensitively. "scripts", "maxroot" and "current" all give the
  // working directory. Unknown keywords, or a failing getcwd, give undefined.
  std::string which = ToLowerAscii(a[0].to_string());
  if (which == "temp") {
    const char* t = std::getenv("TMPDIR");
    std::string d = t && *t ? t : "/tmp";
    // Guarantees the trailing '/' even when TMPDIR lacks one.
    if (d.back() != '/') d += '/';
    return Value::string(d);
  }
  if (which == "scripts" || which == "maxroot" || which == "current") {
    char buf[4096];
    if (::getcwd(buf, sizeof buf)) return Value::string(std::string(buf) + "/");
  }
  return Value();
}

Value FilenamePart(const CallArgs& a, const char* name, int part) {
  Want(name, 1, a);
  std::string s = a[0].to_string();
  // Both '/' and '\' separate folders. Example: "C:\a\x.tar.gz" gives path "C:\a\", file "x.tar"
  // and type ".gz". The dot is searched only in the file part, so "a.b/c" has no type.
  size_t slash = s.find_last_of("/\\");
  std::string dir = slash == std::string::npos ? "" : s.substr(0, slash + 1);
  std::string file = slash == std::string::npos ? s : s.substr(slash + 1);
  size_t dot = file.find_last_of('.');
  if (part == 0) return Value::string(dir);
  if (part == 1) return Value::string(dot == std::string::npos ? file : file.substr(0, dot));
  return Value::string(dot == std::string::npos ? "" : file.substr(dot));
}
Value GetFilenamePath(Interp&, const CallArgs& a) { return FilenamePart(a, "getFilenamePath", 0); }
Value GetFilenameFile(Interp&, const CallArgs& a) { return FilenamePart(a, "getFilenameFile", 1); }
Value GetFilenameType(Interp&, const CallArgs& a) { return FilenamePart(a, "getFilenameType", 2); }

}  // namespace

void RegisterStringLibrary(Interp& ip) {
  struct {
    const char* name;
    PrimitiveFn fn;
  } fns[] = {
      {"matchPattern", MatchPattern},   {"findString", FindString},
      {"substring", Substring},         {"filterString", FilterString},
      {"toUpper", ToUpper},             {"toLower", ToLower},
      {"trimLeft", TrimLeft},           {"trimRight", TrimRight},
      {"substituteString", SubstituteString}, {"doesFileExist", DoesFileExist},
      {"deleteFile", DeleteFile},       {"getDir", GetDir},
      {"getFilenamePath", GetFilenamePath}, {"getFilenameFile", GetFilenameFile},
      {"getFilenameType", GetFilenameType},
  };
  // Binds each script-visible name to its primitive through DefineFn.
  for (auto& f : fns) ip.DefineFn(f.name, f.fn);
}
