// The lobby client's contract with the game: completions only inside Pump(),
// the protocol's arguments for each call, continuations dropped with their
// owner, one error type, timeouts on the client's clock, one transparent
// sign-in again after an expired session, and the signed-in event.
#include <optional>

#include "client_fixture.h"

namespace nettest {
namespace {

using net::LobbyClient;
using net::LobbyServiceError;
using net::Reason;

// The id stays empty and the slot is None, and kMe below shows what is sent for that: neither an
// id nor an index.
net::PlayerRecord Me() { return {"", {{"PlayerName", {"Ann", net::Visibility::Public, net::IndexSlot::None}}}}; }
const json kMe = {{"data", {{"PlayerName", {{"value", "Ann"}, {"visibility", "public"}}}}}};

// Starts one call; `ended` is set by whichever callback runs.
using Starter = std::function<void(LobbyClient&, int& ended)>;

// Success sets bit 1 and failure bit 2, so a task that ran both callbacks would leave 3, a value
// no test here accepts. `ended` is captured by reference and has to outlive the task. The void
// case needs its own branch because its success callback takes no argument.
template <class T>
void Watch(net::Task<T> task, int& ended) {
  if constexpr (std::is_void_v<T>)
    task.Then([&] { ended |= 1; }, [&](const LobbyServiceError&) { ended |= 2; });
  else
    task.Then([&](const T&) { ended |= 1; }, [&](const LobbyServiceError&) { ended |= 2; });
}

// The test compares `args` for equality with the whole object sent, so a key too many fails as
// surely as a missing one.
struct CallCase {
  const char* label;
  Starter start;
  const char* op;
  json args;
};

const CallCase kCalls[] = {
    {"create",
     [](LobbyClient& c, int& e) {
       Watch(c.CreateLobbyAsync("P1", 2,
                                {true, Me(), {{"lobbyVersion", {"3", net::Visibility::Public, net::IndexSlot::N1}}}}),
             e);
     },
     "lobby.create",
     {{"name", "P1"},
      {"maxPlayers", 2},
      {"isPrivate", true},
      {"player", kMe},
      {"data", {{"lobbyVersion", {{"value", "3"}, {"visibility", "public"}, {"index", "N1"}}}}}}},
    {"query",
     [](LobbyClient& c, int& e) {
       Watch(c.QueryLobbiesAsync({8,
                                  {{net::QueryField::AvailableSlots, net::QueryOp::GT, "0"},
                                   {net::QueryField::N2, net::QueryOp::LE, "4"}},
                                  {{net::QueryField::N2, false}}}),
             e);
     },
     "lobby.query",
     {{"count", 8},
      {"filters",
       {{{"field", "AvailableSlots"}, {"op", "GT"}, {"value", "0"}}, {{"field", "N2"}, {"op", "LE"}, {"value", "4"}}}},
      {"order", {{{"field", "N2"}, {"asc", false}}}}}},
    {"quick join",
     [](LobbyClient& c, int& e) {
       Watch(c.QuickJoinLobbyAsync({{{net::QueryField::N1, net::QueryOp::EQ, "3"}}, Me()}), e);
     },
     "lobby.quickJoin",
     {{"filters", {{{"field", "N1"}, {"op", "EQ"}, {"value", "3"}}}}, {"player", kMe}}},
    {"join by code", [](LobbyClient& c, int& e) { Watch(c.JoinLobbyByCodeAsync("ABC234", {Me()}), e); },
     "lobby.joinByCode", {{"code", "ABC234"}, {"player", kMe}}},
    {"join by id", [](LobbyClient& c, int& e) { Watch(c.JoinLobbyByIdAsync("L1", {Me()}), e); }, "lobby.joinById",
     {{"lobbyId", "L1"}, {"player", kMe}}},
    {"get", [](LobbyClient& c, int& e) { Watch(c.GetLobbyAsync("L1"), e); }, "lobby.get", {{"lobbyId", "L1"}}},
    {"update, private flag only", [](LobbyClient& c, int& e) { Watch(c.UpdateLobbyAsync("L1", {true, {}}), e); },
     "lobby.update", {{"lobbyId", "L1"}, {"isPrivate", true}}},
    {"update, data without a slot",
     [](LobbyClient& c, int& e) {
       // The empty first member is an absent private flag, so no isPrivate key is sent; that
       // differs from sending false. The data entry gives a value only, and goes out with
       // visibility public and no index.
       Watch(c.UpdateLobbyAsync("L1", {{}, net::DataMap{{"lobbyState", {"ACCEPTED"}}}}), e);
     },
     "lobby.update", {{"lobbyId", "L1"}, {"data", {{"lobbyState", {{"value", "ACCEPTED"}, {"visibility", "public"}}}}}}},
    {"update player",
     [](LobbyClient& c, int& e) {
       // An empty value is sent as an empty string and not left out of the request.
       Watch(c.UpdatePlayerAsync("L1", "P1", {{{"playerMessage", {"", net::Visibility::Member}}}}), e);
     },
     "lobby.updatePlayer",
     {{"lobbyId", "L1"}, {"playerId", "P1"}, {"data", {{"playerMessage", {{"value", ""}, {"visibility", "member"}}}}}}},
    {"remove player", [](LobbyClient& c, int& e) { Watch(c.RemovePlayerAsync("L1", "P2"), e); }, "lobby.removePlayer",
     {{"lobbyId", "L1"}, {"playerId", "P2"}}},
    {"delete", [](LobbyClient& c, int& e) { Watch(c.DeleteLobbyAsync("L1"), e); }, "lobby.delete", {{"lobbyId", "L1"}}},
    {"heartbeat", [](LobbyClient& c, int& e) { Watch(c.SendHeartbeatPingAsync("L1"), e); }, "lobby.heartbeat",
     {{"lobbyId", "L1"}}},
    {"generic call", [](LobbyClient& c, int& e) { Watch(c.Call("relay.joinCode", {{"allocationId", "ab"}}), e); },
     "relay.joinCode", {{"allocationId", "ab"}}},
};

TEST_F(ClientTest, EveryCallEndsInALaterPumpWithTheProtocolsArguments) {
  answers["relay.joinCode"] = [](const json&) { return Ok({{"joinCode", "ABCDEFGH"}}); };
  SignIn();
  for (const CallCase& c : kCalls) {
    SCOPED_TRACE(c.label);
    requests.clear();
    int ended = 0;
    c.start(*client, ended);
    // The in-process service has answered already; the caller hears nothing yet.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(requests[0].op, c.op);
    EXPECT_EQ(requests[0].token, "tok-1");
    EXPECT_EQ(requests[0].args, c.args);
    client->Pump();
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(client->InFlight(), 0u);
  }
}

TEST_F(ClientTest, SignInAndRefusalsAlsoEndOnlyInPump) {
  int ended = 0;
  Watch(client->GetLobbyAsync("L1"), ended);  // before sign-in: refused without a request
  // Even a refusal known at once waits for Pump(), so a caller's callbacks do not run inside the
  // call that started the task.
  EXPECT_EQ(ended, 0);
  client->Pump();
  EXPECT_EQ(ended, 2);
  EXPECT_TRUE(requests.empty());

  ended = 0;
  Watch(client->Initialize("Ann"), ended);
  EXPECT_EQ(ended, 0);
  EXPECT_FALSE(client->IsInitialized());
  client->Pump();
  EXPECT_EQ(ended, 1);
  EXPECT_TRUE(client->IsInitialized());

  ended = 0;
  Watch(client->SignInAnonymouslyAsync(), ended);
  EXPECT_EQ(ended, 0);
  EXPECT_FALSE(client->IsSignedIn());
  client->Pump();
  EXPECT_EQ(ended, 1);
  EXPECT_TRUE(client->IsSignedIn());
  EXPECT_EQ(client->PlayerId(), "P1");
  // A single request after both steps shows that Initialize sends nothing; the sign-in itself
  // carries an empty token, as there is no session yet.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].op, "auth.signIn");
  EXPECT_EQ(requests[0].token, "");
  EXPECT_EQ(requests[0].args["profileName"], "Ann");
  EXPECT_EQ(requests[0].args["installSecret"].get<std::string>().size(), 43u);
}

TEST_F(ClientTest, AContinuationWhoseOwnerIsGoneIsDropped) {
  SignIn();
  int ownerGone = 0, ownerAlive = 0, refusedOwner = 0;
  {
    // The owner dies at the closing brace, after the request went out and before the Pump() that
    // would deliver its answer. The bound check therefore has to be made at delivery, not when the
    // task is started.
    net::Lifetime owner;
    Watch(client->GetLobbyAsync("L1").BoundTo(owner.Watch()), ownerGone);
  }
  net::Lifetime kept;
  Watch(client->GetLobbyAsync("L1").BoundTo(kept.Watch()), ownerAlive);
  Watch(client->GetLobbyAsync("L1").BoundTo([] { return false; }), refusedOwner);
  EXPECT_EQ(requests.size(), 3u);  // all three were sent
  client->Pump();
  EXPECT_EQ(ownerGone, 0);
  EXPECT_EQ(refusedOwner, 0);
  EXPECT_EQ(ownerAlive, 1);
  EXPECT_EQ(client->InFlight(), 0u);
}

TEST_F(ClientTest, ADestroyedClientRunsNothingOfWhatWasInFlight) {
  SignIn();
  int ended = 0;
  Watch(client->GetLobbyAsync("L1"), ended);
  ASSERT_EQ(requests.size(), 1u);
  // The in-process service has answered by now and the reply only waits for a Pump(), so
  // destroying the client must discard it without running the callback.
  client.reset();
  EXPECT_EQ(ended, 0);
}

struct ErrorCase {
  const char* label;
  json reply;
  Reason reason;
  const char* message;  // "" = any
};

// The first three are well-formed refusals whose number picks the reason and whose message is
// passed on. The rest break the envelope or the result, and all of them end as kBadReply: a reason
// sent as the text "16001" is not read as the number.
const ErrorCase kErrors[] = {
    {"not found", Failure(16001, "lobby not found"), Reason::kLobbyNotFound, "lobby not found"},
    {"rate limited", Failure(16429, "slow down"), Reason::kRateLimited, "slow down"},
    {"no open lobby", Failure(16006, "no open lobby"), Reason::kNoOpenLobby, "no open lobby"},
    {"result not a lobby", Ok({{"id", 5}}), Reason::kBadReply, ""},
    {"not an envelope", json::array({1, 2}), Reason::kBadReply, ""},
    {"ok without result", json{{"ok", true}}, Reason::kBadReply, ""},
    {"error without reason", json{{"ok", false}, {"error", {{"message", "x"}}}}, Reason::kBadReply, ""},
    {"reason not a number", json{{"ok", false}, {"error", {{"reason", "16001"}, {"message", "x"}}}},
     Reason::kBadReply, ""},
};

TEST_F(ClientTest, FailuresReachOnErrorAsOneErrorType) {
  SignIn();
  for (const ErrorCase& c : kErrors) {
    SCOPED_TRACE(c.label);
    // The answer holds a reference to `c`, which is good for this round only; the next round puts
    // in a new one before it calls.
    answers["lobby.get"] = [&](const json&) { return c.reply; };
    std::optional<LobbyServiceError> error;
    bool ok = false;
    client->GetLobbyAsync("L1").Then([&](const net::Lobby&) { ok = true; },
                                     [&](const LobbyServiceError& e) { error = e; });
    client->Pump();
    EXPECT_FALSE(ok);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->reason, c.reason);
    if (*c.message) {
      EXPECT_EQ(error->message, c.message);
    }
  }
}

// Keeps every request unanswered until the test answers it.
class SilentBackend final : public net::LobbyBackend {
 public:
  // The token and arguments are dropped; the operation and its Done are kept in sending order, so
  // that a test can answer late or not at all.
  void Send(std::string op, std::string, json, Done done) override { held.emplace_back(std::move(op), std::move(done)); }
  std::vector<std::pair<std::string, Done>> held;
};

TEST_F(ClientTest, ACallWithoutAnAnswerTimesOutOnTheClientsClock) {
  auto silent = std::make_unique<SilentBackend>();
  // The reference is taken before the pointer is moved into the client; it stays valid for as long
  // as that client owns the backend.
  SilentBackend& backend = *silent;
  client = std::make_unique<LobbyClient>(std::move(silent),
                                         net::LobbyClientOptions{dir / "online_install", 8.0, [this] { return clock; }});
  client->Initialize("Ann");
  client->SignInAnonymouslyAsync();
  client->Pump();
  ASSERT_EQ(backend.held.size(), 1u);
  backend.held[0].second(Ok({{"playerId", "P1"}, {"token", "t"}, {"expiresIn", 3600}}));
  client->Pump();
  ASSERT_TRUE(client->IsSignedIn());

  std::optional<LobbyServiceError> error;
  bool ok = false;
  client->GetLobbyAsync("L1").Then([&](const net::Lobby&) { ok = true; },
                                   [&](const LobbyServiceError& e) { error = e; });
  // The limit is 8.0: at 7.9 the call is still open, and the next 0.1 completes the 8.0 and ends
  // it with kTimeout.
  clock += 7.9;
  client->Pump();
  EXPECT_FALSE(error);
  clock += 0.1;
  client->Pump();
  ASSERT_TRUE(error);
  EXPECT_EQ(error->reason, Reason::kTimeout);
  // The answer that comes after all is dropped: the task has ended once.
  error.reset();
  // held[0] was the sign-in, so held[1] is the lobby request. Its reply is a good one, so only the
  // ended state of the task keeps it from the caller.
  backend.held[1].second(Ok(net::ToJson(SampleLobby())));
  client->Pump();
  EXPECT_FALSE(ok);
  EXPECT_FALSE(error);
}

TEST_F(ClientTest, AnExpiredSessionSignsInAgainOnceAndRepeatsTheCall) {
  SignIn();
  int refusals = 1;
  answers["lobby.get"] = [&](const json&) {
    // With refusals at 1 the first request sees 1 > 0 and is refused; the second sees 0 > 0 and
    // gets the lobby.
    return refusals-- > 0 ? Failure(16010, "token expired") : Ok(net::ToJson(SampleLobby()));
  };
  std::optional<net::Lobby> lobby;
  client->GetLobbyAsync("L1").Then([&](const net::Lobby& l) { lobby = l; });
  client->Pump();  // the refusal: sign in again
  EXPECT_FALSE(lobby);
  client->Pump();  // the new session: the call again
  client->Pump();  // its answer
  ASSERT_TRUE(lobby);
  EXPECT_EQ(*lobby, SampleLobby());
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[1].op, "auth.signIn");
  EXPECT_EQ(requests[2].op, "lobby.get");
  EXPECT_EQ(requests[2].token, "tok-2");
  EXPECT_EQ(client->PlayerId(), "P1");

  // A service that refuses the new session too: the caller sees 16010, after one sign-in only.
  requests.clear();
  answers["lobby.get"] = [](const json&) { return Failure(16010, "token expired"); };
  std::optional<LobbyServiceError> error;
  client->GetLobbyAsync("L1").Then([](const net::Lobby&) {}, [&](const LobbyServiceError& e) { error = e; });
  // Three pumps cover the refusal, the new session and the second refusal; the two more would show
  // a further sign-in or repeat.
  for (int i = 0; i < 5; ++i) client->Pump();
  ASSERT_TRUE(error);
  EXPECT_EQ(error->reason, Reason::kUnauthenticated);
  EXPECT_EQ(requests.size(), 3u);
}

TEST_F(ClientTest, CallsRefusedTogetherShareOneSignInAgain) {
  SignIn();
  answers["lobby.get"] = [&](const json&) {
    // This relies on the request being recorded before its answer is asked for, so that back() is
    // the request at hand. Three calls with tok-1 are refused, one sign-in brings tok-2, and the
    // three repeats pass.
    return requests.back().token == "tok-1" ? Failure(16010, "token expired") : Ok(net::ToJson(SampleLobby()));
  };
  int ok = 0;
  for (int i = 0; i < 3; ++i) client->GetLobbyAsync("L1").Then([&](const net::Lobby&) { ++ok; });
  for (int i = 0; i < 4; ++i) client->Pump();
  EXPECT_EQ(ok, 3);
  EXPECT_EQ(signIns, 2);  // the first and one again
}

TEST_F(ClientTest, TheSignedInEventRunsBeforeTheSignInContinuationAndOnceWhenAsked) {
  std::vector<std::string> order;
  net::Subscription every = client->OnSignedIn([&] { order.push_back("every"); });
  net::Subscription once = client->OnSignedIn([&] { order.push_back("once"); }, true);
  net::Subscription dropped = client->OnSignedIn([&] { order.push_back("dropped"); });
  dropped.reset();
  client->Initialize("Ann");
  client->SignInAnonymouslyAsync().Then([&] { order.push_back("continuation"); });
  client->Pump();
  // Handlers run in the order they subscribed, and before the sign-in's own continuation; the one
  // reset beforehand does not appear.
  EXPECT_EQ(order, (std::vector<std::string>{"every", "once", "continuation"}));
  order.clear();
  client->SignInAnonymouslyAsync();
  client->Pump();
  // The one-time handler ended with the first sign-in, while the other runs again.
  EXPECT_EQ(order, (std::vector<std::string>{"every"}));
  // A subscription may outlive its client.
  client.reset();
  every.reset();
}

// The first sign-in fixes the player id at P1. A later reply naming P2 is refused as a bad reply
// and leaves the stored id as it was, although its form is right.
TEST_F(ClientTest, AServiceThatChangesThePlayerIdIsRefused) {
  SignIn();
  answers["auth.signIn"] = [](const json&) { return Ok({{"playerId", "P2"}, {"token", "x"}, {"expiresIn", 1}}); };
  std::optional<LobbyServiceError> error;
  client->SignInAnonymouslyAsync().Then([] {}, [&](const LobbyServiceError& e) { error = e; });
  client->Pump();
  ASSERT_TRUE(error);
  EXPECT_EQ(error->reason, Reason::kBadReply);
  EXPECT_EQ(client->PlayerId(), "P1");
}

struct NameCase {
  const char* label;
  std::string name;
  bool taken;
};

// The limit is 32 characters, not bytes: "\xC3\xAB" thirty-two times is 64 bytes and still taken,
// while 33 letters are refused. The broken UTF-8 cases include "\xE2\x82", where the first byte
// announces three bytes and only two are there.
const NameCase kNames[] = {
    {"plain", "Ann", true},
    {"32 characters", std::string(32, 'a'), true},
    {"32 characters of two bytes", [] { std::string s; for (int i = 0; i < 32; ++i) s += "\xC3\xAB"; return s; }(), true},
    {"empty", "", false},
    {"33 characters", std::string(33, 'a'), false},
    {"new line", "a\nb", false},
    {"delete", "a\x7f", false},
    {"C1 control", "a\xC2\x85", false},
    {"not UTF-8", "a\xff", false},
    {"overlong", "\xC0\xAF", false},
    {"cut short", "a\xE2\x82", false},
};

TEST_F(ClientTest, InitializeTakesOnlyProfileNamesTheServiceTakes) {
  for (const NameCase& c : kNames) {
    SCOPED_TRACE(c.label);
    // A new client for each name keeps an earlier success from showing in IsInitialized().
    client = MakeClient();
    std::optional<LobbyServiceError> error;
    bool ok = false;
    client->Initialize(c.name).Then([&] { ok = true; }, [&](const LobbyServiceError& e) { error = e; });
    client->Pump();
    EXPECT_EQ(ok, c.taken);
    EXPECT_EQ(client->IsInitialized(), c.taken);
    if (!c.taken) {
      ASSERT_TRUE(error);
      EXPECT_EQ(error->reason, Reason::kProfileNameRefused);
    }
  }
  // Refused names are caught in the client, and taken ones send nothing until sign-in.
  EXPECT_TRUE(requests.empty());
}

TEST_F(ClientTest, InitializeAgainTakesTheNewNameForTheNextSignIn) {
  SignIn();
  client->Initialize("Bea");
  client->Pump();
  // Initialize on a signed-in client keeps the session; the new name goes out only with the next
  // sign-in, and the player id stays P1.
  EXPECT_TRUE(client->IsSignedIn());
  client->SignInAnonymouslyAsync();
  client->Pump();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].args["profileName"], "Bea");
  EXPECT_EQ(client->PlayerId(), "P1");
}

}  // namespace
}  // namespace nettest
