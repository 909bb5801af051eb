#pragma once
// A redis-server of the test's own, on a free loopback port, for the tests of
// the Redis store and of several service instances sharing one Redis.
//
//   testsupport::RedisServer redis;
//   ASSERT_TRUE(redis.Start()) << redis.error();
//   ... connect to 127.0.0.1:redis.port() ...
//
// Guarantees:
//  - Nothing is written to disk (--save "" --appendonly no) and it listens on
//    127.0.0.1 only; its working folder is a temp folder of the test's own.
//  - Start() returns only once the server answers PING, or gives up after a
//    bounded number of short polls (a few seconds) and says why in error().
//    A missing redis-server is a failure, never a skip: CI installs it.
//  - The server is stopped (SIGTERM, then SIGKILL if it lingers) and reaped
//    when the object goes, or by Stop(); a test may Stop() and Start() again
//    (another free port) to play a Redis that went away.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

namespace testsupport {

// A loopback TCP port nobody listens on right now (the kernel's pick for port 0).
inline int FreeLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return 0;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
    port = ntohs(addr.sin_port);
  ::close(fd);
  return port;
}

// Whether a Redis answers PING with PONG on 127.0.0.1:port within one short try.
inline bool RedisAnswersPing(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  timeval tv{0, 200000};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  bool pong = false;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
    static constexpr char kPing[] = "PING\r\n";
    if (::send(fd, kPing, sizeof kPing - 1, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof kPing - 1)) {
      char buf[16] = {};
      const ssize_t n = ::recv(fd, buf, sizeof buf - 1, 0);
      pong = n >= 5 && std::strncmp(buf, "+PONG", 5) == 0;
    }
  }
  ::close(fd);
  return pong;
}

class RedisServer {
 public:
  RedisServer() = default;
  ~RedisServer() { Stop(); }
  RedisServer(const RedisServer&) = delete;
  RedisServer& operator=(const RedisServer&) = delete;

  // Starts redis-server (from PATH) and waits until it answers PING. A port
  // taken between the pick and the start is retried with another one. With a
  // port, on that port only (a Redis coming back where it was).
  bool Start(int port = 0) {
    Stop();
    dir_ = OwnTempDir("vellmora-redis");
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
    std::filesystem::create_directories(dir_);
    for (int attempt = 0; attempt < (port ? 1 : 3); ++attempt) {
      port_ = port ? port : FreeLoopbackPort();
      if (port_ == 0) return Fail("no free loopback port");
      if (!Spawn()) return false;
      // Bounded poll: 20 ms steps, 5 s at most. The wait is for a real
      // process to come up, not for any logic under test.
      for (int i = 0; i < 250; ++i) {
        if (RedisAnswersPing(port_)) return true;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {  // it exited: port taken, or no redis-server
          pid_ = -1;
          const bool notFound = WIFEXITED(status) && WEXITSTATUS(status) == 127;
          if (notFound) return Fail("redis-server not found on PATH (install the redis-server package)");
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      Stop();
    }
    return Fail("redis-server did not answer PING on 127.0.0.1:" + std::to_string(port_));
  }

  void Stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    for (int i = 0; i < 250; ++i) {
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  bool running() const { return pid_ > 0; }
  int port() const { return port_; }
  // "redis://127.0.0.1:PORT", the form vellmora-online's --store takes.
  std::string url() const { return "redis://127.0.0.1:" + std::to_string(port_); }
  const std::string& error() const { return error_; }

 private:
  bool Fail(std::string why) {
    error_ = std::move(why);
    return false;
  }

  bool Spawn() {
    const std::string port = std::to_string(port_);
    const std::string log = (dir_ / "redis.log").string();
    const std::string dir = dir_.string();
    std::vector<std::string> args = {"redis-server", "--port", port, "--bind", "127.0.0.1", "--save", "",
                                     "--appendonly", "no", "--daemonize", "no", "--dir", dir,
                                     "--logfile", log};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ < 0) return Fail(std::string("fork: ") + std::strerror(errno));
    if (pid_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // a test that crashes leaves no server behind
      ::execvp("redis-server", argv.data());
      ::_exit(127);
    }
    return true;
  }

  std::filesystem::path dir_;
  pid_t pid_ = -1;
  int port_ = 0;
  std::string error_;
};

}  // namespace testsupport
