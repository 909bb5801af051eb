#pragma once
// A fresh save folder per test, a game state that saves to it for real, the log, and
// helpers to read and write files and run programs.
#include <eng/core.h>
#include <gtest/gtest.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "DMComponents/MultiLangTextController.h"
#include "Managers/EstadoJuego.h"
#include "Managers/SaveFile.h"
#include "UI/SaveNotice.h"
#include "UI/UiKit.h"
#include "Utils/EventListenersChallenges.h"

namespace save_test {

namespace fs = std::filesystem;

inline std::vector<std::uint8_t> ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const fs::path& p, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

struct RunResult {
  int exitCode = -1;
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs a shell command, capturing both outputs (stderr through a file in `scratch`).
inline RunResult Shell(const std::string& command, const fs::path& scratch) {
  const fs::path errFile = scratch / "stderr.txt";
  RunResult r;
  FILE* pipe = ::popen((command + " 2>" + Quote(errFile.string())).c_str(), "r");
  if (!pipe) return r;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) r.out.append(buffer, n);
  const int status = ::pclose(pipe);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.err = ReadText(errFile);
  return r;
}

// The full path of a program on PATH, or "".
inline std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (!path) return "";
  std::string_view rest(path);
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const std::string dir(rest.substr(0, colon));
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    if (dir.empty()) continue;
    const fs::path candidate = fs::path(dir) / name;
    std::error_code ec;
    if (fs::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return "";
}

// Files of this process larger than `bytes` cannot be written while it lives, as on a
// full disk (the write fails with EFBIG; the signal that would stop the process is ignored).
class ScopedFileSizeLimit {
 public:
  explicit ScopedFileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    previousSignal_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = previous_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~ScopedFileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    ::signal(SIGXFSZ, previousSignal_);
  }
  ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
  ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

 private:
  rlimit previous_{};
  sighandler_t previousSignal_ = SIG_DFL;
};

// A forked copy of this process that ran `body`: its exit code and what it wrote to `out`.
// The child leaves with _exit, never through the test's own teardown.
struct ChildRun {
  int code = -1;  // -1 when it did not exit normally
  std::string out;
};
inline ChildRun InChild(const std::function<int(std::string& out)>& body) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid < 0) return {};
  if (pid == 0) {
    ::close(fds[0]);
    std::string out;
    const int code = body(out);
    for (std::size_t at = 0; at < out.size();) {
      const ssize_t n = ::write(fds[1], out.data() + at, out.size() - at);
      if (n <= 0) break;
      at += std::size_t(n);
    }
    ::_exit(code);
  }
  ::close(fds[1]);
  ChildRun run;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) run.out.append(buffer, std::size_t(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// The exit code of a child that could not become another user (ChildRun::code).
inline constexpr int kCannotDropToNobody = 77;
// Makes this (child) process the unprivileged user "nobody", for whom file permissions hold.
inline bool DropToNobody() {
  return ::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0 && ::geteuid() == 65534;
}

class SaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Engine::Reset();
    previousSink_ = eng::Debug::SetSink([this](eng::LogLevel level, std::string_view msg) {
      (level == eng::LogLevel::Info ? infos : problems).emplace_back(msg);
    });
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::path(::testing::TempDir()) / "vellmora-save" /
          (std::string(info->test_suite_name()) + "." + info->name() + "." + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    EstadoJuego::persistentDataPath = dir.string();
    EstadoJuego::languageOverride = "en";
    file = dir / SaveFile::kFileName;
  }
  void TearDown() override {
    eng::Engine::Reset();
    EstadoJuego::persistentDataPath.clear();
    EstadoJuego::languageOverride.clear();
    eng::Debug::SetSink(previousSink_);
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  // A game state on an object of its own, as the first scene makes it (it loads the save).
  static EstadoJuego* MakeState() { return eng::GameObject::Create("EstadoJuego")->AddComponent<EstadoJuego>(); }

  // A second run of the game: the engine emptied, a new game state loading the folder.
  EstadoJuego* Restart() {
    eng::Engine::Reset();
    return MakeState();
  }

  // Files of the save folder whose names start with `prefix`.
  std::vector<fs::path> FilesStartingWith(const std::string& prefix) const {
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (entry.path().filename().string().rfind(prefix, 0) == 0) out.push_back(entry.path());
    }
    return out;
  }

  // The notice that progress is not saved, as the next frame shows it; "" while hidden.
  static std::string NoticeShown() {
    eng::Engine::Step(1.0 / 60);
    SaveNotice* notice = SaveNotice::saveNotice.get();
    if (!notice || !notice->banner || !notice->banner->activeInHierarchy()) return "";
    return ui::ShownText(notice->text->gameObject());
  }

  bool Logged(std::string_view text) const {
    for (const std::string& p : problems)
      if (p.find(text) != std::string::npos) return true;
    return false;
  }

  fs::path dir;
  fs::path file;
  std::vector<std::string> problems;  // warnings and errors
  std::vector<std::string> infos;

 private:
  eng::Debug::Sink previousSink_;
};

}  // namespace save_test
