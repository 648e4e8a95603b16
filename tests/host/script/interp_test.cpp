// The interpreter seen from C++: struct primitives as a module registers them, error places,
// and robustness against malformed input.
#include "host/script/interp.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "host/script/lexer.h"
#include "host/script/parser.h"

namespace {

struct Outcome {
  std::string out;
  std::string error;  // "-- Kind: message", empty when the run succeeded
  int line = 0, col = 0;
};

Outcome RunIn(Interp& ip, const std::string& src) {
  Outcome o;
  ip.out = [&](std::string_view s) { o.out += s; };
  try {
    ip.Run(src, "test");
  } catch (const ScriptError& e) {
    o.error = e.text();
    o.line = e.line();
    o.col = e.column();
  }
  return o;
}

Outcome RunScript(const std::string& src) {
  Interp ip;
  return RunIn(ip, src);
}

// A primitive in the style of the module's: one positional argument, keywords by name.
Value Describe(Interp&, const CallArgs& a) {
  check_arg_count("qtest.describe", 1, a);
  Value scale = a.key_or("scale", Value::integer(1));
  return Value::string(a[0].format_form() + " x" + scale.format_form());
}

Value Strict(Interp&, const CallArgs& a) {
  check_arg_count_total("qtest.strict", 1, a);
  return Value::ok();
}

TEST(StructPrimitives, RegisteredTableIsCalledWithPositionalAndKeywordArguments) {
  StructPrimitiveDef table[] = {
      {"describe", Describe, 0}, {"strict", Strict, 0}, {"", Describe, 0}, {"nothing", nullptr, 0}};
  EXPECT_EQ(RegisterStructPrimitives("qtest", table, 4), 2);
  Interp ip;
  Outcome o = RunIn(ip,
                    "print (qtest.describe \"a\")\n"
                    "print (qtest.describe 5 scale:3)\n"
                    "print qtest.describe\n");
  EXPECT_EQ(o.error, "");
  EXPECT_EQ(o.out, "\"a x1\"\n\"5 x3\"\nqtest.describe()\n");

  struct {
    const char* src;
    const char* error;
  } cases[] = {
      // keywords do not count for a function that accepts them ...
      {"qtest.describe 1 2 scale:2", "-- Argument count error: qtest.describe wanted 1, got 2"},
      {"qtest.describe()", "-- Argument count error: qtest.describe wanted 1, got 0"},
      // ... and count one each for a function that takes none
      {"qtest.strict 1 x:2", "-- Argument count error: qtest.strict wanted 1, got 2"},
      {"qtest.nothing 1", "-- Unknown property: \"nothing\" in #Struct:qtest"},
  };
  for (auto& c : cases) EXPECT_EQ(RunIn(ip, c.src).error, c.error) << c.src;
}

TEST(StructPrimitives, StructRegisteredAfterItsNameWasCompiledIsFound) {
  Interp ip;
  Outcome before = RunIn(ip, "fn f = qlate.one()\nprint (try (f()) catch \"missing\")");
  EXPECT_EQ(before.out, "\"missing\"\n");
  RegisterStructPrimitive("qlate", "one",
                          [](Interp&, const CallArgs&) { return Value::integer(1); });
  EXPECT_EQ(RunIn(ip, "print (f())").out, "1\n");
}

TEST(Errors, CarryTheLineAndColumnOfTheInnermostExpression) {
  struct {
    const char* src;
    int line, col;
  } cases[] = {
      {"x = 1\ny = x + \"a\"", 2, 7},     {"fn f a = (\n  a.nope\n)\nf 1", 2, 5},
      {"a = #(1)\na[0]", 2, 2},           {"print (1 +\n  undefined)", 1, 10},
      {"x = (\n 1; 2; sin \"s\")", 2, 8}, {"for i = 1 to \"a\" do ()", 1, 1},
  };
  for (auto& c : cases) {
    Outcome o = RunScript(c.src);
    EXPECT_FALSE(o.error.empty()) << c.src;
    EXPECT_EQ(o.line, c.line) << c.src;
    EXPECT_EQ(o.col, c.col) << c.src;
  }
}

TEST(Robustness, DeepNestingIsRefusedNotCrashed) {
  std::string parens(100000, '(');
  std::string minus;
  for (int k = 0; k < 50000; ++k) minus += "- ";  // "--" would start a comment
  std::string chain = "x = 1";
  for (int k = 0; k < 100000; ++k) chain += "+1";
  for (const std::string& src : {parens, minus + "1", chain, std::string(50000, '[')}) {
    Outcome o = RunScript(src);
    EXPECT_EQ(o.error.rfind("-- Syntax error:", 0), 0u) << o.error;
  }
}

TEST(Robustness, HugeRuntimeStructuresAreReleasedAndPrintedSafely) {
  Outcome o = RunScript(
      "a = #()\n"
      "for i = 1 to 300000 do a = #(a)\n"
      "s = a as string\n"
      "print s.count\n"
      "a = undefined\n"
      "b = #(); b[60000000] = 1");
  EXPECT_EQ(o.out, "306\n");
  EXPECT_EQ(o.error, "-- Runtime error: array index out of range: 60000000");
}

// Malformed input of every kind: random text over the language's alphabet and mutations of
// valid scripts. The interpreter must answer each with a value or a script error. Inputs
// that still hold a loop are only parsed, so that a mutation cannot hang the test.
TEST(Robustness, RandomAndMutatedInputNeverCrashes) {
  const std::string seeds[] = {
      "fn f a b:2 = (local x = a * b; if x > 3 then x else -x)\nprint (f 2 b:5)",
      "a = #(1, [1,2,3], #{1..3}, \"s\\n\", @\"v\", #n, $Box001)\na[2].x += 1",
      "try (throw \"e\") catch (print (getCurrentException()))",
      "m = matrix3 1; p = [1,2,3] * m; q = p.x as string + \"/\"",
      "case 2 of (1: \"a\"; 2: \"b\"; default: 0)\nundo \"n\" on (x = 1)",
  };
  const char alphabet[] = "abcdefxyz0123456789 \n\t()[]{}#$@\"'.,;:+-*/^=<>!\\";
  std::mt19937 rng(20240607);
  auto pick = [&](size_t n) {
    return size_t(std::uniform_int_distribution<size_t>(0, n - 1)(rng));
  };
  Interp ip;
  ip.out = [](std::string_view) {};
  for (int round = 0; round < 20000; ++round) {
    std::string src;
    if (round % 3 == 0) {
      size_t n = pick(80);
      for (size_t k = 0; k < n; ++k) src += alphabet[pick(sizeof alphabet - 1)];
    } else {
      src = seeds[pick(std::size(seeds))];
      for (int m = int(pick(6)); m >= 0 && !src.empty(); --m) {
        size_t at = pick(src.size());
        switch (pick(3)) {
          case 0:
            src.erase(at, 1 + pick(4));
            break;
          case 1:
            src.insert(at, 1, alphabet[pick(sizeof alphabet - 1)]);
            break;
          default:
            src.insert(at, src.substr(pick(src.size()), pick(8)));
            break;
        }
      }
    }
    bool loops = src.find("for") != std::string::npos || src.find("while") != std::string::npos ||
                 src.find("do") != std::string::npos;
    try {
      if (loops) {
        Parser p(ip, Tokenize(src));
        int n;
        while (p.More()) p.ParseTop(&n);
      } else {
        ip.Run(src, "fuzz");
      }
    } catch (const ScriptError&) {
    }
  }
  SUCCEED();
}

}  // namespace

namespace {

// A value that counts how many of its kind are alive.
int g_tokens = 0;
struct Token : ScriptObject {
  Token() { ++g_tokens; }
  ~Token() override { --g_tokens; }
  std::string print_form() const override { return "token"; }
  std::string class_name() const override { return "Token"; }
};

TEST(Closures, LocalFunctionsDoNotKeepTheirCallFramesAlive) {
  // Each call holds a token in a local next to a local function; the function and the frame
  // hold each other, which must not outlive the call.
  g_tokens = 0;
  {
    Interp ip;
    ip.DefineFn("newToken", [](Interp&, const CallArgs&) { return Value::object(new Token); });
    Outcome o = RunIn(ip,
                      "fn outer x = (t = newToken(); fn inner y = y * 2; inner x)\n"
                      "for i = 1 to 100 do outer i\n"
                      "(t2 = newToken(); fn here z = z; here 1)\n"
                      "fn mk n = (t3 = newToken(); fn add x = x + n; add)\n"
                      "keep = mk 5\n"
                      "print (keep 1)");
    EXPECT_EQ(o.error, "");
    EXPECT_EQ(o.out, "6\n");
    EXPECT_EQ(g_tokens, 1);  // only the frame of the escaped `add` stays, with its token
  }
  EXPECT_EQ(g_tokens, 0);  // closing the interpreter breaks that last cycle
}

}  // namespace
