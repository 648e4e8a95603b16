// Script speed: the command's start-up (load the module, run an empty script) and a loop of
// a million iterations of integer arithmetic and array appends.
#include <benchmark/benchmark.h>
#include <limits.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <string>

#include "host/script/interp.h"

extern char** environ;

namespace {

// The qmk executable sits one directory above this benchmark's: /b/bench/script_bench gives
// /b/qmk.
std::string QmkPath() {
  char buf[PATH_MAX];
  std::string self = realpath("/proc/self/exe", buf) ? buf : "";
  std::string dir = self.substr(0, self.find_last_of('/'));
  return dir.substr(0, dir.find_last_of('/')) + "/qmk";
}

void BM_CommandStartup(benchmark::State& state) {
  std::string qmk = QmkPath();
  char arg_e[] = "-e";
  char empty[] = "";
  for (auto _ : state) {
    // Runs qmk -e "", so each start loads the plug-ins and evaluates an empty expression; a spawn
    // failure or nonzero exit stops the benchmark.
    char* argv[] = {qmk.data(), arg_e, empty, nullptr};
    pid_t pid;
    if (posix_spawn(&pid, qmk.c_str(), nullptr, nullptr, argv, environ) != 0) {
      state.SkipWithError("cannot start qmk");
      return;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("qmk failed");
      return;
    }
  }
}
BENCHMARK(BM_CommandStartup)->Unit(benchmark::kMillisecond);

void BM_MillionIterationLoop(benchmark::State& state) {
  const char* src =
      "a = #()\n"
      "x = 0\n"
      "for i = 1 to 1000000 do (x = x + i * 2 - 1; append a i)\n";
  // A new interpreter per iteration, so its setup is timed too; the loop appends 1,000,000
  // integers to a.
  for (auto _ : state) {
    Interp ip;
    ip.Run(src);
  }
}
BENCHMARK(BM_MillionIterationLoop)->Unit(benchmark::kMillisecond);

}  // namespace
