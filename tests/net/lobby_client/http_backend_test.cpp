// The HTTP back end against a tiny service of the test's own on a loopback
// port: what goes on the wire, and how each failure of the transport reaches
// the caller (no connection 17001, no answer 17002, not an envelope 17003).
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "client_fixture.h"

namespace nettest {
namespace {

using net::LobbyServiceError;
using net::Reason;

// A service that answers each path with what the test set; "/v1/hang" holds
// its request until the test ends.
class TinyService {
 public:
  TinyService() {
    // Runs on the server's threads while the test runs on its own, so replies, seen and release
    // are touched only under the mutex. The part of the path after /v1/ is the operation name.
    server.Post(R"(/v1/([a-zA-Z.]+))", [this](const httplib::Request& req, httplib::Response& res) {
      std::unique_lock lock(mutex);
      // Recorded before the request is held or answered, so a test can tell that a hanging call
      // has arrived.
      seen.push_back(req);
      if (req.matches[1] == "hang") {
        // Waiting gives up the mutex, so other requests and the test itself can go on meanwhile.
        // The condition is tested before sleeping too, so a release set earlier isn't missed.
        released.wait(lock, [&] { return release; });
        return;
      }
      auto it = replies.find(req.matches[1]);
      if (it == replies.end()) {
        // An operation without a set reply gets a bare 404 with no envelope.
        res.status = 404;
        return;
      }
      res.status = it->second.first;
      res.set_content(it->second.second, "application/json");
    });
    // The system picks a free port, so test runs side by side don't collide.
    port = server.bind_to_any_port("127.0.0.1");
    // Bound means listening: connections wait until the loop takes them.
    thread = std::thread([this] { server.listen_after_bind(); });
  }
  ~TinyService() {
    {
      // The order matters: held handlers are let go first, then the server is stopped and its
      // thread joined. The server waits for its running handlers when it shuts down, so joining
      // with one still held would never return. The inner scope frees the mutex that the woken
      // handler needs.
      std::lock_guard lock(mutex);
      release = true;
    }
    released.notify_all();
    server.stop();
    thread.join();
  }
  void Reply(const std::string& op, int status, std::string body) {
    // Replaces an earlier reply for the same operation; locked because a server thread may be
    // looking one up.
    std::lock_guard lock(mutex);
    replies[op] = {status, std::move(body)};
  }

  httplib::Server server;
  int port = 0;
  std::thread thread;
  std::mutex mutex;
  std::condition_variable released;
  bool release = false;
  std::map<std::string, std::pair<int, std::string>> replies;
  // Hold the mutex when reading this, as server threads append to it.
  std::vector<httplib::Request> seen;
};

std::string Address(int port) { return "http://127.0.0.1:" + std::to_string(port); }

class HttpBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("vellmora-nethttp-" + std::to_string(::getpid()));
    // Set for each test, so that SignIn works without further preparation.
    service.Reply("auth.signIn", 200, Ok({{"playerId", "P1"}, {"token", "secret-token"}, {"expiresIn", 3600}}).dump());
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // The timeout is in seconds. The clock option is left empty, since these tests wait for a real
  // socket and don't drive the time by hand.
  std::unique_ptr<net::LobbyClient> Connect(int port, double timeout = 8) {
    auto address = net::ServiceAddress::Parse(Address(port));
    EXPECT_TRUE(address);
    return std::make_unique<net::LobbyClient>(net::MakeHttpBackend(*address, {timeout, 2, ""}),
                                              net::LobbyClientOptions{dir / "online_install", 8.0, {}});
  }

  // Pumps until `ended` holds: a bounded wait for the real socket's answer.
  static bool PumpUntil(net::LobbyClient& client, const std::function<bool()>& ended) {
    // At most 2000 rounds with 5 ms of sleep, so about 10 seconds. That is longer than the default
    // timeout of 8, which leaves room for a timeout error to arrive before the wait gives up.
    for (int i = 0; i < 2000 && !ended(); ++i) {
      client.Pump();
      if (!ended()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return ended();
  }

  void SignIn(net::LobbyClient& client) {
    bool done = false;
    client.Initialize("Ann");
    // Only success is handled, so a failed sign-in shows up as the wait running out. The ASSERT
    // ends this helper only, not the calling test.
    client.SignInAnonymouslyAsync().Then([&] { done = true; });
    ASSERT_TRUE(PumpUntil(client, [&] { return done; }));
  }

  std::optional<LobbyServiceError> GetFails(net::LobbyClient& client) {
    std::optional<LobbyServiceError> error;
    bool ok = false;
    // Either outcome ends the wait, so an unexpected success fails at once at the check of ok
    // instead of after the full wait. The result is empty when no error came.
    client.GetLobbyAsync("L1").Then([&](const net::Lobby&) { ok = true; },
                                    [&](const LobbyServiceError& e) { error = e; });
    EXPECT_TRUE(PumpUntil(client, [&] { return ok || error; }));
    EXPECT_FALSE(ok);
    return error;
  }

  std::filesystem::path dir;
  TinyService service;
};

TEST_F(HttpBackendTest, ACallIsOnePostWithItsTokenAndArguments) {
  auto client = Connect(service.port);
  SignIn(*client);
  service.Reply("lobby.get", 200, Ok(net::ToJson(SampleLobby())).dump());
  std::optional<net::Lobby> lobby;
  client->GetLobbyAsync("L1").Then([&](const net::Lobby& l) { lobby = l; });
  ASSERT_TRUE(PumpUntil(*client, [&] { return lobby.has_value(); }));
  EXPECT_EQ(*lobby, SampleLobby());

  // The server's threads write to seen, so it is locked for as long as the references below are
  // used.
  std::lock_guard lock(service.mutex);
  // Exactly the sign-in and the get: Initialize sends no request of its own.
  ASSERT_EQ(service.seen.size(), 2u);
  const httplib::Request& signIn = service.seen[0];
  EXPECT_EQ(signIn.path, "/v1/auth.signIn");
  // There is no token before the sign-in has been answered; the get after it must carry the one
  // from that answer.
  EXPECT_FALSE(signIn.has_header("Authorization"));
  EXPECT_EQ(json::parse(signIn.body)["profileName"], "Ann");
  const httplib::Request& get = service.seen[1];
  EXPECT_EQ(get.path, "/v1/lobby.get");
  EXPECT_EQ(get.get_header_value("Authorization"), "Bearer secret-token");
  EXPECT_EQ(get.get_header_value("Content-Type"), "application/json");
  // The whole body is compared, so an additional argument would fail too.
  EXPECT_EQ(json::parse(get.body), (json{{"lobbyId", "L1"}}));
}

struct ReplyCase {
  const char* label;
  int status;
  std::string body;
  Reason reason;
  const char* message;  // "" = any
};

// An error envelope decides the reason, whatever the HTTP status. The other rows must all end as a
// bad reply, even with status 200: the cut-off one keeps 40 characters and no longer parses, while
// the last is a valid envelope whose lobby lacks its fields.
const ReplyCase kReplies[] = {
    {"error envelope", 404, Failure(16001, "lobby not found").dump(), Reason::kLobbyNotFound, "lobby not found"},
    {"rate limited", 429, Failure(16429, "too many requests").dump(), Reason::kRateLimited, "too many requests"},
    {"html page", 502, "<html>Bad gateway</html>", Reason::kBadReply, ""},
    {"empty body", 200, "", Reason::kBadReply, ""},
    {"cut short", 200, Ok(net::ToJson(SampleLobby())).dump().substr(0, 40), Reason::kBadReply, ""},
    {"a lobby with a wrong field", 200, Ok({{"id", "L1"}}).dump(), Reason::kBadReply, ""},
};

TEST_F(HttpBackendTest, RepliesBecomeTheirReasonOrABadReply) {
  auto client = Connect(service.port);
  SignIn(*client);
  // One client serves all the rows, so this also shows that a bad reply doesn't keep the next call
  // from working.
  for (const ReplyCase& c : kReplies) {
    SCOPED_TRACE(c.label);
    service.Reply("lobby.get", c.status, c.body);
    auto error = GetFails(*client);
    // Must be an ASSERT, because the lines below read the optional.
    ASSERT_TRUE(error);
    EXPECT_EQ(error->reason, c.reason);
    if (*c.message) {
      EXPECT_EQ(error->message, c.message);
    }
  }
}

TEST_F(HttpBackendTest, NoServiceOnThePortIsUnreachable) {
  // A port the system gave us and that nobody listens on.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // The zeroed address leaves the port at 0, which asks the system to choose one.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  // The chosen port is read back through the still open socket and arrives in network byte order,
  // hence ntohs. Closing the socket then leaves a port where nothing accepts connections.
  int port = ntohs(addr.sin_port);
  ::close(fd);
  auto client = Connect(port);
  bool ended = false;
  std::optional<LobbyServiceError> error;
  client->Initialize("Ann");
  client->SignInAnonymouslyAsync().Then([&] { ended = true; }, [&](const LobbyServiceError& e) { error = e; });
  // Success ends the wait as well, so a wrong outcome is seen at the next line without waiting out
  // the limit.
  ASSERT_TRUE(PumpUntil(*client, [&] { return ended || error; }));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->reason, Reason::kUnreachable);
  EXPECT_FALSE(client->IsSignedIn());
}

TEST_F(HttpBackendTest, AServiceThatNeverAnswersTimesOut) {
  // Seconds: the sign-in is answered well within them, even on a loaded
  // machine; the call the service holds is what runs out the time.
  auto client = Connect(service.port, 2);
  SignIn(*client);
  std::optional<LobbyServiceError> error;
  // The service holds this path until its destructor runs, after the test body, so the client's 2
  // seconds must run out first. The wait of about 10 seconds covers that.
  client->Call("hang", json::object()).Then([](const json&) {}, [&](const LobbyServiceError& e) { error = e; });
  ASSERT_TRUE(PumpUntil(*client, [&] { return error.has_value(); }));
  EXPECT_EQ(error->reason, Reason::kTimeout);
}

TEST_F(HttpBackendTest, AClientDestroyedWhileARequestHangsRunsNothing) {
  auto client = Connect(service.port);
  SignIn(*client);
  // The handlers refer to this local, which is destroyed before client at the end of the test.
  // Resetting the client explicitly below keeps the variable alive for as long as a handler could
  // run.
  bool ran = false;
  client->Call("hang", json::object()).Then([&](const json&) { ran = true; }, [&](const LobbyServiceError&) { ran = true; });
  // Two requests seen means the sign-in and the hanging call. Waiting for the second makes sure
  // the client is destroyed with a request under way, not with one still to be sent.
  auto reached = [&] {
    std::lock_guard lock(service.mutex);
    return service.seen.size() == 2;
  };
  ASSERT_TRUE(PumpUntil(*client, reached));
  client.reset();
  // Neither handler may run on destruction, not even the one for errors.
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace nettest
