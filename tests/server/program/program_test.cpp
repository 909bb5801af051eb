// vellmora-online as a program: started on a free loopback port, it signs a
// player in, creates and lists a lobby over HTTP, and stops on SIGTERM; it
// refuses an address beyond loopback without TLS.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

// Runs the built server binary as a child process and checks it from outside, through its output,
// its HTTP answers and its exit status. Program spawns it with both output streams on one pipe,
// WaitFor gathers what it prints, and Stop signals and reaps it. The serving test must wait for
// the first output line before it can connect, since that line holds the port the system picked.
// The refusal tests let the child exit first and read the pipe afterwards.
extern char** environ;

namespace {

using Json = nlohmann::json;

const char* const kProgram = VELLMORA_BINARY_DIR "/server/vellmora-online";

// The program running with its stdout and stderr on a pipe.
class Program {
 public:
  // args is taken by value so that argv can point into writable strings, which live until the
  // spawn is done. If pipe fails, pid_ and out_ stay at -1 and started() is false.
  explicit Program(std::vector<std::string> args) {
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> argv{const_cast<char*>(kProgram)};
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // posix_spawn returns an error number instead of setting errno, and pid_ is not to be relied
    // on after a failure, hence the reset.
    if (posix_spawn(&pid_, kProgram, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its copy of the write end; otherwise read would never report the end
    // of the output once the child has exited.
    close(fds[1]);
    out_ = fds[0];
  }
  ~Program() {
    // A reaped pid may belong to another process by now, so the flag set in Stop keeps the signal
    // from being sent.
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
  }

  // Reads output until it holds `text` or the program closes it (bounded).
  bool WaitFor(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (output_.find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      char buffer[512];
      const ssize_t n = read(out_, buffer, sizeof buffer);
      // End of output or a read error: no more text will come, so what has been gathered so far
      // decides.
      if (n <= 0) return output_.find(text) != std::string::npos;
      output_.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
  }
  // The exit status after the signal (or after it ended by itself).
  int Stop(int signal) {
    // Signal 0 sends nothing and just waits, for a program expected to end by itself.
    if (signal) kill(pid_, signal);
    int status = 0;
    waitpid(pid_, &status, 0);
    exited_ = true;
    // A death by signal maps to 128 plus its number, so SIGTERM (15) gives 143; a result of 0
    // after SIGTERM therefore shows that the program handled it and exited by itself.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  const std::string& output() const { return output_; }
  bool started() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  bool exited_ = false;
  std::string output_;
};

TEST(ProgramTest, ServesSignInAndLobbiesOnAFreeLoopbackPortAndStopsOnSigterm) {
  Program program({"--listen", "127.0.0.1:0", "--instance", "test-one"});
  ASSERT_TRUE(program.started());
  ASSERT_TRUE(program.WaitFor("\n")) << program.output();
  const std::string line = program.output();
  ASSERT_EQ(line.rfind("listening on 127.0.0.1:", 0), 0u) << line;
  const int port = std::stoi(line.substr(line.rfind(':') + 1));
  ASSERT_GT(port, 0);

  httplib::Client client("127.0.0.1", port);
  auto health = client.Get("/v1/health");
  ASSERT_TRUE(health);
  EXPECT_EQ(Json::parse(health->body)["result"]["instance"], "test-one");

  auto signIn = client.Post("/v1/auth.signIn", Json{{"installSecret", std::string(43, 'p')}, {"profileName", "Ann"}}.dump(),
                            "application/json");
  ASSERT_TRUE(signIn);
  ASSERT_EQ(signIn->status, 200) << signIn->body;
  const std::string token = Json::parse(signIn->body)["result"]["token"];
  const std::string playerId = Json::parse(signIn->body)["result"]["playerId"];
  const httplib::Headers auth{{"Authorization", "Bearer " + token}};

  const Json create{{"name", playerId},
                    {"maxPlayers", 2},
                    {"isPrivate", false},
                    {"player", {{"data", {{"PlayerName", {{"value", "Ann"}, {"visibility", "public"}}}}}}},
                    {"data", {{"lobbyVersion", {{"value", "3"}, {"visibility", "public"}, {"index", "N1"}}}}}};
  auto created = client.Post("/v1/lobby.create", auth, create.dump(), "application/json");
  ASSERT_TRUE(created);
  ASSERT_EQ(created->status, 200) << created->body;
  const std::string lobbyId = Json::parse(created->body)["result"]["id"];

  auto listed = client.Post("/v1/lobby.query", auth, R"({"count":8})", "application/json");
  ASSERT_TRUE(listed);
  const Json results = Json::parse(listed->body)["result"]["results"];
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0]["id"], lobbyId);
  EXPECT_EQ(results[0]["name"], playerId);

  auto noToken = client.Post("/v1/lobby.query", R"({"count":8})", "application/json");
  ASSERT_TRUE(noToken);
  EXPECT_EQ(noToken->status, 401);
  EXPECT_EQ(Json::parse(noToken->body)["error"]["reason"], 16010);
  auto missing = client.Post("/v1/lobby.get", auth, R"({"lobbyId":"nope"})", "application/json");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);

  EXPECT_EQ(program.Stop(SIGTERM), 0);
  EXPECT_EQ(program.output().find(token), std::string::npos) << "the token is never printed";
}

TEST(ProgramTest, RefusesAnAddressBeyondLoopbackWithoutTls) {
  Program program({"--listen", "0.0.0.0:0"});
  ASSERT_TRUE(program.started());
  EXPECT_EQ(program.Stop(0), 1);
  // The child is gone, but its output stays in the pipe until read, so it can be fetched now.
  program.WaitFor("tls");
  EXPECT_NE(program.output().find("--tls-cert"), std::string::npos) << program.output();
}

TEST(ProgramTest, RefusesAShortKeyAndUnknownOptions) {
  {
    // /dev/null reads as empty, which makes the shortest possible key.
    Program program({"--key-file", "/dev/null"});
    EXPECT_EQ(program.Stop(0), 2);
  }
  {
    Program program({"--frobnicate"});
    EXPECT_EQ(program.Stop(0), 2);
    program.WaitFor("unknown option");
    EXPECT_NE(program.output().find("unknown option --frobnicate"), std::string::npos) << program.output();
  }
}

}  // namespace
