// The qmk command as a user meets it: exit codes, output streams and the error format.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// The command lies beside the plug-in folder that the test environment names.
std::string QmkPath() {
  // The command's folder is the plug-in folder's parent. The default "build/plugins" gives
  // "build/qmk". A value with no slash keeps the whole text, so "plugins" gives "plugins/qmk".
  const char* dir = std::getenv("QMK_PLUGIN_DIR");
  std::string d = dir ? dir : "build/plugins";
  return d.substr(0, d.find_last_of('/')) + "/qmk";
}

// A file that cannot be opened reads as an empty string. The tour test relies on this to notice an
// output file that was never written.
std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct Result {
  int code;
  std::string out, err;
};

// Runs the command through the shell; `args` is shell text.
Result Qmk(const std::string& args, const std::string& input = "") {
  // Temporary names carry the process id so that test processes running side by side do not share
  // files. With no input, the command reads /dev/null and meets end of input at once, not the
  // test's own standard input.
  std::string base = testing::TempDir() + "qmk_cmd_" + std::to_string(::getpid());
  std::string in = input.empty() ? "/dev/null" : base + ".in";
  if (!input.empty()) std::ofstream(in) << input;
  std::string cmd;
  // Only the command path is quoted here. `args` goes in as it is, so the shell reads its quotes,
  // and both output streams go to files that are read back below.
  for (const std::string& part :
       {std::string("'"), QmkPath(), std::string("' "), args, std::string(" <"), in,
        std::string(" >"), base, std::string(".out 2>"), base, std::string(".err")})
    cmd += part;
  int status = std::system(cmd.c_str());
  // A command ended by a signal has no exit status and is reported as -1.
  Result r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, Slurp(base + ".out"), Slurp(base + ".err")};
  std::remove((base + ".out").c_str());
  std::remove((base + ".err").c_str());
  if (!input.empty()) std::remove(in.c_str());
  return r;
}

TEST(QmkCommand, ExitCodesAndStreams) {
  std::string script = testing::TempDir() + "qmk_cmd_script.ms";
  std::ofstream(script) << "print scriptArgs\nx = 1\nprint (x + #a)\n";
  std::string quoted = "'";
  quoted += script;
  quoted += "'";
  // Column 10 of the script's third line is where the "+" stands in `print (x + #a)`.
  std::string place = "-- in ";
  place += script;
  place += ", line 3, column 10\n";
  struct {
    std::string args, input;
    int code;
    std::string out, err;  // err: text standard error must hold
  } cases[] = {
      {"--version", "", 0, "qmk 0.1\n", ""},
      {"-e 'print 1' -e 'print (1 + 1)'", "", 0, "1\n2\n", ""},
      {"-e 'format \"a%b\" 1'", "", 0, "a1b", ""},
      {"", "print 3\n", 0, "3\n", ""},
      {"-e 'x = (1 +'", "", 1, "",
       "-- Syntax error: expected an operand, got end of input\n-- in -e, line 1, column 9\n"},
      {quoted + " a 'b c'", "", 1, "#(\"a\", \"b c\")\n",
       "-- Runtime error: No \"+\" function for 1\n" + place},
      {"--frobnicate", "", 2, "", "qmk: unknown option --frobnicate\n"},
      {"-e", "", 2, "", "qmk: -e needs an expression\n"},
      {"/nonexistent/x.ms", "", 2, "", "qmk: cannot open /nonexistent/x.ms\n"},
      {"-e 'print 1' extra.ms", "", 2, "", "qmk: give either -e expressions or a script file\n"},
  };
  for (auto& c : cases) {
    Result r = Qmk(c.args, c.input);
    EXPECT_EQ(r.code, c.code) << c.args;
    EXPECT_EQ(r.out, c.out) << c.args;
    // Standard error is matched as a substring. An empty expected text therefore accepts any
    // output there.
    EXPECT_NE(r.err.find(c.err), std::string::npos) << c.args << ": " << r.err;
  }
  std::remove(script.c_str());
}

TEST(QmkCommand, HelpGoesToStandardOutput) {
  Result r = Qmk("--help");
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.out.find("usage: qmk SCRIPT.ms"), std::string::npos);
}

}  // namespace

namespace {

// The tour a new user runs first: it must run clean and leave a scene file and a GLB.
TEST(QmkCommand, TourRunsAndWritesItsFiles) {
  std::string src = __FILE__;
  // The examples folder is found from this source file's own path, cut at its "/tests/" part.
  std::string tour = src.substr(0, src.rfind("/tests/")) + "/examples/tour.ms";
  std::string dir = testing::TempDir() + "qmk_tour_" + std::to_string(::getpid());
  ASSERT_EQ(std::system(("mkdir -p '" + dir + "'").c_str()), 0);
  // Running in a fresh folder makes the tour's output files land there and lets the whole folder
  // be removed afterwards.
  std::string cmd = "cd '" + dir + "' && '" + QmkPath() + "' '" + tour + "' >out.txt 2>err.txt";
  int status = std::system(cmd.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Slurp(dir + "/err.txt");
  EXPECT_NE(Slurp(dir + "/out.txt").find("wrote tour.max and tour.glb"), std::string::npos);
  EXPECT_FALSE(Slurp(dir + "/tour.glb").empty());
  EXPECT_FALSE(Slurp(dir + "/tour.max").empty());
  std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
