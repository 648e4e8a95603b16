// The command's host: plug-ins, the prompt line, message boxes and the Escape key.
//
// The prompt line goes to standard error: on a terminal one line rewritten in place, else
// one plain line per prompt. The Escape key is read by a small thread from the terminal put
// in character mode; the terminal is restored when the command ends.
#include "app/host_setup.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "host/scene/interface.h"
#include "host/scene/plugins.h"
#include "host/ui/dialogs.h"

#ifndef QMK_PLUGIN_SUBDIR
#define QMK_PLUGIN_SUBDIR "plugins"
#endif

namespace {

std::string ExeDir(const char* argv0) {
  char buf[PATH_MAX];
  std::string path;
  if (realpath("/proc/self/exe", buf)) {
    path = buf;
  } else if (argv0 && realpath(argv0, buf)) {
    path = buf;
  }
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

}  // namespace

struct HostSetup::EscapeWatch {
  termios saved{};
  std::atomic<bool> stop{false};
  std::thread reader;

  EscapeWatch() {
    tcgetattr(0, &saved);
    termios raw = saved;
    raw.c_lflag &= ~tcflag_t(ICANON | ECHO);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    tcsetattr(0, TCSANOW, &raw);
    reader = std::thread([this] {
      while (!stop) {
        pollfd p{0, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        char c;
        if (read(0, &c, 1) == 1 && c == 0x1B) ui::SetKeyDown(VK_ESCAPE, true);
      }
    });
  }
  ~EscapeWatch() {
    stop = true;
    reader.join();
    tcsetattr(0, TCSANOW, &saved);
  }
};

HostSetup::HostSetup(const char* argv0) {
  plugin_dir_ = ExeDir(argv0) + "/" + QMK_PLUGIN_SUBDIR;
  bool tty = isatty(2);
  GetCOREInterface()->SetPromptSink([tty](const MSTR& text) {
    std::fflush(stdout);
    std::string s = WideToUtf8(text);
    if (tty)
      std::fprintf(stderr, "\r\033[K%s", s.c_str());
    else
      std::fprintf(stderr, "%s\n", s.c_str());
    std::fflush(stderr);
  });
  ui::Get().boxSink = [](const MessageBoxRecord& box) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\n", WideToUtf8(box.caption).c_str(), WideToUtf8(box.text).c_str());
  };
}

HostSetup::~HostSetup() {
  escape_.reset();
  if (isatty(2) && !GetCOREInterface()->PromptHistory().empty()) std::fputs("\n", stderr);
}

void HostSetup::LoadPlugins() {
  std::vector<MSTR> errors;
  LoadPluginFolder(Utf8ToWide(plugin_dir_), &errors);
  for (const MSTR& e : errors) std::fprintf(stderr, "qmk: %s\n", WideToUtf8(e).c_str());
}

void HostSetup::WatchEscapeKey() {
  if (isatty(0) && !escape_) escape_ = std::make_unique<EscapeWatch>();
}
