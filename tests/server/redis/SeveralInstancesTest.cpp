// Several service instances on one Redis, as behind one address: each is a
// Service with its own RedisStore and HTTP front on a loopback port of its own,
// all on one redis-server and one fake clock. A lobby made through one is
// listed, joined and updated through another; join codes, tokens and rate
// limits hold across them; an instance with another key refuses the others'
// tokens. Last, two vellmora-online programs started with --store redis://.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "online/clock.h"
#include "online/http_front.h"
#include "online/redis_store.h"
#include "online/service.h"
#include "support/redis_server.h"
#include "support/scoped_env.h"

namespace {

using online::Json;

constexpr const char* kKey = "one key for every instance of the test";

// One instance: its store, its service and its front, and a client to call it.
class Instance {
 public:
  Instance(const testsupport::RedisServer& redis, const online::Clock& clock, std::string key, bool rateLimits)
      : store_({"127.0.0.1", redis.port()}, clock),
        service_(store_, clock, Config(std::move(key), rateLimits)),
        front_(service_, Front()) {
    std::string error;
    started_ = front_.Start(&error);
    EXPECT_TRUE(started_) << error;
    client_ = std::make_unique<httplib::Client>("127.0.0.1", front_.port());
  }

  // The reply's envelope; `status` gets the HTTP status.
  Json Call(const std::string& op, const std::string& token, const Json& args, int* status = nullptr) {
    httplib::Headers headers;
    if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
    auto res = client_->Post(("/v1/" + op).c_str(), headers, args.dump(), "application/json");
    if (!res) {
      ADD_FAILURE() << op << ": no answer";
      return Json::object();
    }
    if (status) *status = res->status;
    return Json::parse(res->body);
  }
  // The result of a call that must succeed.
  Json Ok(const std::string& op, const std::string& token, const Json& args) {
    Json reply = Call(op, token, args);
    EXPECT_TRUE(reply.value("ok", false)) << op << ": " << reply.dump();
    return reply.value("result", Json::object());
  }
  // The reason of a call that must fail.
  int Reason(const std::string& op, const std::string& token, const Json& args) {
    Json reply = Call(op, token, args);
    EXPECT_FALSE(reply.value("ok", true)) << op << ": " << reply.dump();

    return reply.contains("error") ? reply["error"].value("reason", 0) : 0;
  }

  online::Service& service() { return service_; }

 private:
  static online::HttpOptions Front() {
    online::HttpOptions http;
    http.port = 0;  // a free loopback port
    http.threads = 4;
    return http;
  }
  static online::ServiceConfig Config(std::string key, bool rateLimits) {
    online::ServiceConfig config;
    config.key = std::move(key);
    config.rateLimits.enabled = rateLimits;
    return config;
  }
  online::RedisStore store_;
  online::Service service_;
  online::HttpFront front_;
  bool started_ = false;
  std::unique_ptr<httplib::Client> client_;
};

struct SignedIn {
  std::string id;
  std::string token;
};

std::string Secret(char fill) { return std::string(42, fill) + "A"; }

SignedIn SignIn(Instance& at, char secret, const std::string& name) {
  Json r = at.Ok("auth.signIn", "", {{"installSecret", Secret(secret)}, {"profileName", name}});
  return {r.value("playerId", ""), r.value("token", "")};
}

Json Value(const std::string& v, const char* visibility, const char* index = nullptr) {
  Json j = {{"value", v}, {"visibility", visibility}};
  if (index) j["index"] = index;
  return j;
}

Json PlayerRecord(const std::string& name) {
  return {{"data",
           {{"PlayerName", Value(name, "public")},
            {"playerMessage", Value("", "member")},
            {"playerState", Value("IN_LOBBY", "member")}}}};
}

// The lobby the game makes, open to others unless private.
Json CreateArgs(const SignedIn& host, int world, bool isPrivate = false) {
  return {{"name", host.id},
          {"maxPlayers", 2},
          {"isPrivate", isPrivate},
          {"player", PlayerRecord("host")},
          {"data",
           {{"lobbyVersion", Value("3", "public", "N1")},
            {"lobbyCurrentWorld", Value(std::to_string(world), "public", "N2")},
            {"lobbyRelayCode", Value("0", "member")},
            {"lobbyState", Value("IN_REQUEST", "public", "S1")}}}};
}

// The game's first list query, for a player of `world`.
Json ListQuery(int world) {
  return {{"count", 8},
          {"filters",
           {{{"field", "AvailableSlots"}, {"op", "GT"}, {"value", "0"}},
            {{"field", "N1"}, {"op", "EQ"}, {"value", "3"}},
            {{"field", "N2"}, {"op", "LE"}, {"value", std::to_string(world)}},
            {{"field", "S1"}, {"op", "EQ"}, {"value", "IN_REQUEST"}}}},
          {"order", {{{"field", "N2"}, {"asc", false}}}}};
}

std::vector<std::string> MemberIds(const Json& lobby) {
  std::vector<std::string> ids;
  for (const Json& p : lobby.value("players", Json::array())) ids.push_back(p.value("id", ""));
  return ids;
}

std::string DataValue(const Json& record, const std::string& key) {
  return record["data"].contains(key) ? record["data"][key].value("value", "") : "<absent>";
}

class SeveralInstancesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(redis.Start()) << redis.error(); }
  std::unique_ptr<Instance> Make(std::string key = kKey, bool rateLimits = false) {
    return std::make_unique<Instance>(redis, clock, std::move(key), rateLimits);
  }
  testsupport::RedisServer redis;
  online::FakeClock clock;
};

TEST_F(SeveralInstancesTest, ALobbyMadeThroughOneIsListedJoinedAndUpdatedThroughTheOther) {
  auto a = Make();
  auto b = Make();
  const SignedIn ann = SignIn(*a, 'a', "Ann");
  const SignedIn bob = SignIn(*b, 'b', "Bob");

  const Json created = a->Ok("lobby.create", ann.token, CreateArgs(ann, 3));
  const std::string lobbyId = created.value("id", "");
  ASSERT_FALSE(lobbyId.empty());

  // Listed through B, as a non-member sees it.
  const Json listed = b->Ok("lobby.query", bob.token, ListQuery(5));
  ASSERT_EQ(listed["results"].size(), 1u);
  EXPECT_EQ(listed["results"][0].value("id", ""), lobbyId);
  EXPECT_EQ(listed["results"][0].value("name", ""), ann.id);
  EXPECT_EQ(listed["results"][0].value("lobbyCode", "?"), "");

  // Joined through B; the host's poll through A sees the new member second.
  const Json joined = b->Ok("lobby.joinById", bob.token, {{"lobbyId", lobbyId}, {"player", PlayerRecord("Bob")}});
  EXPECT_EQ(MemberIds(joined), (std::vector<std::string>{ann.id, bob.id}));
  Json polled = a->Ok("lobby.get", ann.token, {{"lobbyId", lobbyId}});
  EXPECT_EQ(MemberIds(polled), (std::vector<std::string>{ann.id, bob.id}));
  EXPECT_EQ(polled.value("availableSlots", -1), 0);
  EXPECT_TRUE(a->Ok("lobby.query", ann.token, ListQuery(5))["results"].empty());  // full: no longer listed

  // The host accepts through B; the member's update goes through A.
  b->Ok("lobby.update", ann.token, {{"lobbyId", lobbyId}, {"data", {{"lobbyState", Value("ACCEPTED", "public")}}}});
  a->Ok("lobby.updatePlayer", bob.token,
        {{"lobbyId", lobbyId}, {"playerId", bob.id}, {"data", {{"playerMessage", Value("3", "member")}}}});
  polled = b->Ok("lobby.get", ann.token, {{"lobbyId", lobbyId}});
  EXPECT_EQ(DataValue(polled, "lobbyState"), "ACCEPTED");
  EXPECT_EQ(DataValue(polled, "lobbyCurrentWorld"), "3");  // merged, not replaced
  ASSERT_EQ(polled["players"].size(), 2u);
  EXPECT_EQ(DataValue(polled["players"][1], "playerMessage"), "3");

  // Host-only stays host-only through either instance.
  EXPECT_EQ(a->Reason("lobby.delete", bob.token, {{"lobbyId", lobbyId}}), 16002);
  // The host leaves through A: Bob, polling through B, is host of what remains.
  a->Ok("lobby.removePlayer", ann.token, {{"lobbyId", lobbyId}, {"playerId", ann.id}});
  polled = b->Ok("lobby.get", bob.token, {{"lobbyId", lobbyId}});
  EXPECT_EQ(polled.value("hostId", ""), bob.id);
  EXPECT_EQ(MemberIds(polled), (std::vector<std::string>{bob.id}));
}

TEST_F(SeveralInstancesTest, JoinCodesAndExpiryHoldAcrossInstances) {
  auto a = Make();
  auto b = Make();
  const SignedIn dan = SignIn(*b, 'd', "Dan");
  const SignedIn eve = SignIn(*a, 'e', "Eve");
  const Json invite = b->Ok("lobby.create", dan.token, CreateArgs(dan, 1, /*isPrivate=*/true));
  const std::string code = invite.value("lobbyCode", "");
  ASSERT_EQ(code.size(), 6u);
  EXPECT_TRUE(a->Ok("lobby.query", eve.token, ListQuery(9))["results"].empty());  // private: never listed
  std::string typed = code;
  for (char& c : typed) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const Json joined = a->Ok("lobby.joinByCode", eve.token, {{"code", "  " + typed + " "}, {"player", PlayerRecord("Eve")}});
  EXPECT_EQ(joined.value("id", ""), invite.value("id", ""));
  EXPECT_EQ(MemberIds(joined), (std::vector<std::string>{dan.id, eve.id}));

  // Nobody heartbeats: after 60 s on the clock, a sweep by either instance
  // deletes the lobby for both, and its code with it.
  clock.AdvanceSeconds(61);
  a->service().Sweep();
  int status = 0;
  const Json gone = b->Call("lobby.get", dan.token, {{"lobbyId", invite.value("id", "")}}, &status);
  EXPECT_EQ(status, 404);
  EXPECT_EQ(gone["error"].value("reason", 0), 16001) << gone.dump();  // what the game's poll tells apart
  const SignedIn fay = SignIn(*b, 'f', "Fay");
  EXPECT_EQ(b->Reason("lobby.joinByCode", fay.token, {{"code", code}, {"player", PlayerRecord("Fay")}}), 16001);
}

TEST_F(SeveralInstancesTest, TokensHoldAcrossInstancesOfOneKeyOnly) {
  auto a = Make();
  auto b = Make();
  auto other = Make("another deployment's key, not ours");
  const SignedIn ann = SignIn(*a, 'a', "Ann");
  // The same install secret is the same player through either instance.
  EXPECT_EQ(SignIn(*b, 'a', "Ann").id, ann.id);
  EXPECT_NE(SignIn(*other, 'a', "Ann").id, ann.id);

  const Json made = b->Ok("lobby.create", ann.token, CreateArgs(ann, 2));
  EXPECT_EQ(made.value("hostId", ""), ann.id);
  int status = 0;
  const Json refused = other->Call("lobby.get", ann.token, {{"lobbyId", made.value("id", "")}}, &status);
  EXPECT_EQ(status, 401);
  EXPECT_EQ(refused["error"].value("reason", 0), 16010);
  // Expired is expired everywhere.
  clock.AdvanceSeconds(3601);
  EXPECT_EQ(b->Reason("lobby.get", ann.token, {{"lobbyId", made.value("id", "")}}), 16010);
  EXPECT_EQ(a->Reason("lobby.get", ann.token, {{"lobbyId", made.value("id", "")}}), 16010);
}

TEST_F(SeveralInstancesTest, RateLimitsAreCountedAcrossInstances) {
  auto a = Make(kKey, /*rateLimits=*/true);
  auto b = Make(kKey, /*rateLimits=*/true);
  const SignedIn ann = SignIn(*a, 'a', "Ann");
  const std::string lobbyId = a->Ok("lobby.create", ann.token, CreateArgs(ann, 2)).value("id", "");
  const online::OpSpec* get = a->service().ops().Find("lobby.get");
  ASSERT_NE(get, nullptr);
  const std::int64_t limit = get->ratePerWindow;
  ASSERT_GT(limit, 2);
  // Alternating instances, the limit is reached at the total count.
  for (std::int64_t i = 0; i < limit; ++i) {
    Instance& at = i % 2 ? *b : *a;
    ASSERT_TRUE(at.Call("lobby.get", ann.token, {{"lobbyId", lobbyId}}).value("ok", false)) << "request " << i;
  }
  EXPECT_EQ(a->Reason("lobby.get", ann.token, {{"lobbyId", lobbyId}}), 16429);
  EXPECT_EQ(b->Reason("lobby.get", ann.token, {{"lobbyId", lobbyId}}), 16429);
  // Another player is not held back by Ann's count.
  const SignedIn bob = SignIn(*b, 'b', "Bob");
  EXPECT_TRUE(b->Call("lobby.get", bob.token, {{"lobbyId", lobbyId}}).value("ok", false));
  // The next window on the clock starts from zero.
  clock.Advance(a->service().config().rateLimits.windowMs);
  EXPECT_TRUE(b->Call("lobby.get", ann.token, {{"lobbyId", lobbyId}}).value("ok", false));
}

// vellmora-online as a program: started with --store redis://, its first line
// names its port; stopped with SIGTERM.
class Program {
 public:
  explicit Program(const std::vector<std::string>& args) {
    int out[2];
    if (::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      ::dup2(out[1], STDERR_FILENO);
      ::close(out[0]);
      ::close(out[1]);
      std::vector<std::string> all = {VELLMORA_BINARY_DIR "/server/vellmora-online"};
      all.insert(all.end(), args.begin(), args.end());
      std::vector<char*> argv;
      for (auto& a : all) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    // Its first line, or everything it said before it exited.
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') firstLine_ += c;
    ::close(out[0]);
    const size_t colon = firstLine_.rfind(':');
    if (firstLine_.rfind("listening on ", 0) == 0 && colon != std::string::npos)
      port_ = std::stoi(firstLine_.substr(colon + 1));
  }
  ~Program() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  // The exit code once it ended by itself (after a refusal at start).
  int ExitCode() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  int port() const { return port_; }
  const std::string& firstLine() const { return firstLine_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  std::string firstLine_;
};

Json Post(int port, const std::string& op, const std::string& token, const Json& args) {
  httplib::Client client("127.0.0.1", port);
  httplib::Headers headers;
  if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
  auto res = client.Post(("/v1/" + op).c_str(), headers, args.dump(), "application/json");
  return res ? Json::parse(res->body) : Json::object();
}

TEST_F(SeveralInstancesTest, TwoProgramsShareOneRedis) {
  testsupport::ScopedEnv key("VELLMORA_ONLINE_KEY", kKey);
  Program one({"--listen", "127.0.0.1:0", "--store", redis.url()});
  Program two({"--listen", "127.0.0.1:0", "--store", redis.url()});
  ASSERT_NE(one.port(), 0) << one.firstLine();
  ASSERT_NE(two.port(), 0) << two.firstLine();

  const Json signedIn = Post(one.port(), "auth.signIn", "", {{"installSecret", Secret('p')}, {"profileName", "Pat"}});
  ASSERT_TRUE(signedIn.value("ok", false)) << signedIn.dump();
  const SignedIn pat{signedIn["result"]["playerId"], signedIn["result"]["token"]};
  const Json made = Post(two.port(), "lobby.create", pat.token, CreateArgs(pat, 4));
  ASSERT_TRUE(made.value("ok", false)) << made.dump();
  const Json fetched = Post(one.port(), "lobby.get", pat.token, {{"lobbyId", made["result"]["id"]}});
  ASSERT_TRUE(fetched.value("ok", false)) << fetched.dump();
  EXPECT_EQ(fetched["result"].value("hostId", ""), pat.id);
  EXPECT_EQ(fetched["result"].value("lobbyCode", ""), made["result"].value("lobbyCode", "?"));
}

TEST(SeveralInstancesStartTest, AnUnreachableRedisStopsTheProgramWithAReason) {
  Program program({"--listen", "127.0.0.1:0", "--store",
                   "redis://127.0.0.1:" + std::to_string(testsupport::FreeLoopbackPort())});
  EXPECT_EQ(program.port(), 0);
  EXPECT_NE(program.firstLine().find("redis"), std::string::npos) << program.firstLine();
  EXPECT_EQ(program.ExitCode(), 1);
}

}  // namespace
