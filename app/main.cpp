// The qmk command: runs script files, -e expressions, or an interactive prompt, with the
// module loaded from the plug-in folder beside the executable.
//
// Exit codes: 0 success, 1 a script error (reported on standard error as "-- Kind: message"
// and its place), 2 a usage error.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/host_setup.h"
#include "host/script/interp.h"
#include "host/script/parser.h"

namespace {

// Printed by --version, which returns before any plug-in is loaded.
constexpr const char* kVersion = "qmk 0.1";

void Usage(std::FILE* to) {
  std::fputs(
      "usage: qmk SCRIPT.ms [ARG ...]   run a script; ARGs are in the array scriptArgs\n"
      "       qmk -e \"EXPR\" [-e ...]     evaluate expressions in order\n"
      "       qmk                       interactive prompt (on a terminal)\n"
      "       qmk --version | --help\n",
      to);
}

// The place falls back to where ("-e", "<prompt>" or the file named on the command line) when the
// error carries no file name; stdout is flushed first so output printed earlier comes before the
// message.
void Report(const ScriptError& e, const std::string& where) {
  std::fflush(stdout);
  std::string loc = e.file().empty() ? where : e.file();
  std::fprintf(stderr, "%s\n", e.text().c_str());
  if (e.located())
    std::fprintf(stderr, "-- in %s, line %d, column %d\n", loc.c_str(), e.line(), e.column());
  else
    std::fprintf(stderr, "-- in %s\n", loc.c_str());
}

// True when the text only lacks its end (an open bracket, string or comment): the prompt
// then reads another line before running anything.
bool Unfinished(Interp& ip, const std::string& text) {
  // Parses the whole text without running it, and a parse that completes returns false. Any other
  // parse error also returns false, so running the text then reports it.
  try {
    Parser p(ip, Tokenize(text));
    int n;
    while (p.More()) p.ParseTop(&n);
    return false;
  } catch (const ScriptError& e) {
    const std::string& m = e.message();
    return m.find("got end of input") != std::string::npos ||
           m == "unterminated string" || m == "unterminated /* comment";
  }
}

// Lines gather in text until they parse. Each complete input runs once and its value is printed.
// Errors are reported and the loop goes on, and end of input ends it with exit code 0.
int Interactive(Interp& ip) {
  std::string text, line;
  for (;;) {
    std::fputs(text.empty() ? "qmk> " : "...> ", stderr);
    std::fflush(stderr);
    if (!std::getline(std::cin, line)) break;
    text += line;
    text += '\n';
    if (Unfinished(ip, text)) continue;
    try {
      Value v = ip.Run(text, "<prompt>");
      std::printf("%s\n", v.print_form().c_str());
      std::fflush(stdout);
    } catch (const ScriptError& e) {
      Report(e, "<prompt>");
    }
    text.clear();
  }
  std::fputs("\n", stderr);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> exprs;
  std::string file;
  std::vector<std::string> scriptArgs;
  // Every argument after the script file is a script argument, even one starting with a dash, so
  // "qmk s.ms -e x" passes "-e" and "x" to the script; a lone "-" counts as a file name.
  for (int k = 1; k < argc; ++k) {
    std::string a = argv[k];
    if (!file.empty()) {
      scriptArgs.push_back(a);
    } else if (a == "--version") {
      std::printf("%s\n", kVersion);
      return 0;
    } else if (a == "--help" || a == "-h") {
      Usage(stdout);
      return 0;
    } else if (a == "-e") {
      if (k + 1 >= argc) {
        std::fputs("qmk: -e needs an expression\n", stderr);
        Usage(stderr);
        return 2;
      }
      exprs.push_back(argv[++k]);
    } else if (a.size() > 1 && a[0] == '-') {
      std::fprintf(stderr, "qmk: unknown option %s\n", a.c_str());
      Usage(stderr);
      return 2;
    } else if (!exprs.empty()) {
      std::fputs("qmk: give either -e expressions or a script file\n", stderr);
      Usage(stderr);
      return 2;
    } else {
      file = a;
    }
  }

  // The file is read before the host is set up, so a file that cannot be opened exits with 2
  // before any plug-in loads.
  std::string source;
  if (!file.empty()) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "qmk: cannot open %s\n", file.c_str());
      return 2;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    source = ss.str();
  }

  HostSetup host(argv[0]);
  host.LoadPlugins();
  Interp ip;
  std::vector<Value> args;
  for (auto& s : scriptArgs) args.push_back(Value::string(s));
  // Defined even when there are no arguments, as an empty array.
  ip.Define("scriptArgs", Value::array(std::move(args)));

  try {
    if (!file.empty()) {
      host.WatchEscapeKey();
      ip.Run(source, file);
    } else if (!exprs.empty()) {
      host.WatchEscapeKey();
      for (auto& e : exprs) ip.Run(e, "-e");
    } else if (::isatty(0)) {
      return Interactive(ip);
    } else {
      std::stringstream ss;
      ss << std::cin.rdbuf();
      ip.Run(ss.str(), "<stdin>");
    }
  } catch (const ScriptError& e) {
    Report(e, file.empty() ? "-e" : file);
    return 1;
  }
  std::fflush(stdout);
  return 0;
}
