#pragma once
// Runs a shell command line the way a player or a script would, and gives its
// exit code and everything it printed (stdout and stderr together).
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace testsupport {

struct ProgramRun {
  int code = -1;  // exit code; -1 when it did not exit normally
  std::string out;
};

inline ProgramRun RunCommand(const std::string& commandLine) {
  ProgramRun r;
  FILE* p = popen((commandLine + " 2>&1").c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  const int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// The game program headless-capable: no display or sound card needed.
inline ProgramRun RunHeadless(const std::string& program, const std::string& args) {
  return RunCommand("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" + program + "' " + args);
}

// The exit code of a program stopped for taking longer than its time limit.
inline constexpr int kTimedOut = 124;

// A program that must end by itself within `seconds` (one that would wait
// forever, on a FIFO say, is stopped and gives kTimedOut instead of hanging
// the test), headless as above.
inline ProgramRun RunWithin(int seconds, const std::string& program, const std::string& args) {
  return RunCommand("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout -k 5 " + std::to_string(seconds) + " '" +
                    program + "' " + args);
}

}  // namespace testsupport
