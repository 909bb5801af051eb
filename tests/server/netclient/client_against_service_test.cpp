// The game's lobby client against the real service core: two players sign in
// and go through the lobby's life (create, list, join by code, poll, update,
// accept, kick, delete, quick join on nothing), with the service's own
// permissions and views; an expired session is renewed on the way; and the
// same over HTTP on a loopback port.
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <thread>

#include "net/lobby_client.h"
#include "online/http_front.h"
#include "online/memory_store.h"
#include "online/service.h"

namespace {

using net::DataMap;
using net::IndexSlot;
using net::LobbyServiceError;
using net::Reason;
using net::Visibility;
using nlohmann::json;

// Turns the client's callback-based calls into steps a test can write one after another. Into
// hooks an Outcome to a task, Wait pumps the clients until that outcome holds a value or an error,
// and Ok and Fails wrap both for calls expected to succeed or to be refused. The fixture owns one
// fake clock, store and service, shared by the clients of a test, so what one player writes the
// other can read. In-process clients reach the service through a lambda that also logs op names;
// the last test puts an HTTP front before the same service. Tests sign a client in before its
// lobby calls.
online::ServiceConfig Config() {
  online::ServiceConfig config;
  config.key = "the client test's key, sixteen bytes or more";
  return config;
}

// What a call ended with.
template <class T>
struct Outcome {
  std::optional<T> value;
  std::optional<LobbyServiceError> error;
  bool ended() const { return value || error; }
};

template <class T>
net::Task<T>& Into(net::Task<T>&& task, Outcome<T>& out) {
  // Both callbacks keep a reference to out, so it has to stay alive until the task has ended; the
  // callers keep it on their own stack while Wait pumps.
  return task.Then([&out](const T& v) { out.value = v; }, [&out](const LobbyServiceError& e) { out.error = e; });
}
// A void task has no result to store, so true stands in for it and Wait can treat both kinds
// alike.
inline net::Task<void>& Into(net::Task<void>&& task, Outcome<bool>& out) {
  return task.Then([&out] { out.value = true; }, [&out](const LobbyServiceError& e) { out.error = e; });
}

// The id is left empty; the service fills in the signed-in player's, as the checks on
// players[0].id and players[1].id show. The name is public and the other two values are for
// members, which lets the tests tell an outsider's view from a member's.
net::PlayerRecord Player(const std::string& name) {
  return {"",
          {{"PlayerName", {name, Visibility::Public}},
           {"playerState", {"IN_LOBBY", Visibility::Member}},
           {"playerPingCode", {"6f1c0a52-5a1e-4d2e-9b53-0f0d6c3e8a11", Visibility::Member}}}};
}

// The three indexed values are the ones NearWorld filters on: N1 the version, N2 the world, S1 the
// state. Changing a slot here without changing the query there would empty the listing.
DataMap LobbyData(int world) {
  return {{"lobbyVersion", {"3", Visibility::Public, IndexSlot::N1}},
          {"lobbyCurrentWorld", {std::to_string(world), Visibility::Public, IndexSlot::N2}},
          {"lobbyRelayCode", {"0", Visibility::Member}},
          {"lobbyState", {"IN_REQUEST", Visibility::Public, IndexSlot::S1}},
          {"lobbyFake", {"False", Visibility::Public}}};
}

// Free slots above 0 and below 2 means exactly one, which fits a two-player lobby with just its
// host. The world filter is an upper bound: a lobby of world 4 matches NearWorld(5) but not
// NearWorld(3).
net::QueryLobbiesOptions NearWorld(int world) {
  return {8,
          {{net::QueryField::AvailableSlots, net::QueryOp::GT, "0"},
           {net::QueryField::AvailableSlots, net::QueryOp::LT, "2"},
           {net::QueryField::N1, net::QueryOp::EQ, "3"},
           {net::QueryField::N2, net::QueryOp::LE, std::to_string(world)},
           {net::QueryField::S1, net::QueryOp::EQ, "IN_REQUEST"}},
          {{net::QueryField::N2, false}}};
}

class ClientAgainstService : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep tests running at the same time out of each other's
    // directories.
    dir = std::filesystem::temp_directory_path() /
          ("vellmora-client-service-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::unique_ptr<net::LobbyClient> InProcess(const std::string& who) {
    auto backend = net::MakeInProcessBackend(
        [this](const std::string& op, const std::string& token, const json& args) {
          // Logged before the call, so an op the service refuses is in the list as well; the
          // expired-session test depends on that.
          ops.push_back(op);
          return service.Call(op, token, args);
        });
    return std::make_unique<net::LobbyClient>(std::move(backend),
                                              net::LobbyClientOptions{dir / who, 8.0, {}});
  }

  // Pumps both clients until `out` has ended (in process: one Pump is enough;
  // over sockets: a bounded wait for the answer).
  template <class T>
  void Wait(Outcome<T>& out, std::initializer_list<net::LobbyClient*> clients) {
    // At most 2000 rounds with 2 ms of sleep each, so a call that never ends fails after four
    // seconds or a little more instead of hanging the test.
    for (int i = 0; i < 2000 && !out.ended(); ++i) {
      for (auto* c : clients) c->Pump();
      if (!out.ended()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(out.ended());
  }

  void SignIn(net::LobbyClient& client, const std::string& name) {
    Outcome<bool> done;
    client.Initialize(name);
    Into(client.SignInAnonymouslyAsync(), done);
    Wait(done, {&client});
    ASSERT_TRUE(done.value) << done.error->message;
  }

  template <class T>
  T Ok(net::Task<T>&& task, net::LobbyClient& client) {
    Outcome<T> out;
    Into(std::move(task), out);
    Wait(out, {&client});
    if (out.error) ADD_FAILURE() << int(out.error->reason) << " " << out.error->message;
    // After a timeout or an error there is no value, and a default-constructed T is returned so
    // that the test can go on; the failure is already recorded by then.
    return out.value.value_or(T{});
  }
  void Ok(net::Task<void>&& task, net::LobbyClient& client) {
    Outcome<bool> out;
    Into(std::move(task), out);
    Wait(out, {&client});
    if (out.error) ADD_FAILURE() << int(out.error->reason) << " " << out.error->message;
  }
  template <class T>
  Reason Fails(net::Task<T>&& task, net::LobbyClient& client) {
    // A Task<void> needs an Outcome<bool> to match its Into overload; other tasks use an outcome
    // of their own type.
    Outcome<std::conditional_t<std::is_void_v<T>, bool, T>> out;
    Into(std::move(task), out);
    Wait(out, {&client});
    EXPECT_TRUE(out.error);
    return out.error ? out.error->reason : Reason::kInternal;
  }

  std::filesystem::path dir;
  std::vector<std::string> ops;  // every op the in-process clients sent
  // The order matters: store is built from clock, and service from both, so each must be declared
  // after what it uses.
  online::FakeClock clock;
  online::MemoryStore store{clock};
  online::Service service{store, clock, Config()};
};

TEST_F(ClientAgainstService, TwoPlayersThroughTheLobbysLife) {
  auto host = InProcess("host");
  auto guest = InProcess("guest");
  SignIn(*host, "Ann");
  SignIn(*guest, "Bea");
  EXPECT_EQ(host->PlayerId().size(), 20u);
  EXPECT_NE(host->PlayerId(), guest->PlayerId());

  net::Lobby own = Ok(host->CreateLobbyAsync(host->PlayerId(), 2, {false, Player("Ann"), LobbyData(4)}), *host);
  EXPECT_EQ(own.name, host->PlayerId());
  EXPECT_EQ(own.hostId, host->PlayerId());
  ASSERT_EQ(own.players.size(), 1u);
  EXPECT_EQ(own.players[0].id, host->PlayerId());
  EXPECT_EQ(own.lobbyCode.size(), 6u);
  EXPECT_EQ(own.availableSlots, 1);

  // Listed for the guest as an outsider sees it: no code, no member values.
  net::QueryResponse listed = Ok(guest->QueryLobbiesAsync(NearWorld(5)), *guest);
  ASSERT_EQ(listed.results.size(), 1u);
  const net::Lobby& row = listed.results[0];
  EXPECT_EQ(row.id, own.id);
  EXPECT_EQ(row.lobbyCode, "");
  EXPECT_FALSE(row.data.count("lobbyRelayCode"));
  EXPECT_EQ(net::Lookup(row.data, "lobbyCurrentWorld").value, "4");
  EXPECT_EQ(net::Lookup(row.players[0].data, "PlayerName").value, "Ann");
  // Lookup throws for an absent key, which separates a value withheld from one that is merely
  // empty.
  EXPECT_THROW(net::Lookup(row.players[0].data, "playerPingCode"), net::MissingKeyError);
  EXPECT_TRUE(Ok(guest->QueryLobbiesAsync(NearWorld(3)), *guest).results.empty());  // above my world

  // Joined by its code as a person types it.
  std::string typed = " " + own.lobbyCode + " ";
  for (char& c : typed) c = char(std::tolower(static_cast<unsigned char>(c)));
  net::Lobby joined = Ok(guest->JoinLobbyByCodeAsync(typed, {Player("Bea")}), *guest);
  ASSERT_EQ(joined.players.size(), 2u);
  EXPECT_EQ(joined.players[1].id, guest->PlayerId());
  EXPECT_EQ(net::Lookup(joined.data, "lobbyRelayCode").value, "0");  // a member sees member values

  // The guest's own update reaches the host's poll; nobody updates another's record.
  Ok(guest->UpdatePlayerAsync(own.id, guest->PlayerId(), {{{"playerState", {"READY", Visibility::Member}}}}), *guest);
  EXPECT_EQ(Fails(host->UpdatePlayerAsync(own.id, guest->PlayerId(), {{{"playerState", {"X", Visibility::Member}}}}), *host),
            Reason::kForbidden);
  net::Lobby polled = Ok(host->GetLobbyAsync(own.id), *host);
  ASSERT_EQ(polled.players.size(), 2u);
  EXPECT_EQ(net::Lookup(polled.players[1].data, "playerState").value, "READY");
  EXPECT_EQ(net::Lookup(polled.players[1].data, "PlayerName").value, "Bea");  // merged, not replaced

  // Host-only operations.
  EXPECT_EQ(Fails(guest->UpdateLobbyAsync(own.id, {{}, DataMap{{"lobbyState", {"ACCEPTED"}}}}), *guest),
            Reason::kForbidden);
  EXPECT_EQ(Fails(guest->SendHeartbeatPingAsync(own.id), *guest), Reason::kForbidden);
  Ok(host->SendHeartbeatPingAsync(own.id), *host);
  net::Lobby accepted = Ok(host->UpdateLobbyAsync(own.id, {{}, DataMap{{"lobbyState", {"ACCEPTED"}}}}), *host);
  // The update sent only a value, so the entry must still be in slot S1, where the list query
  // looks for the state.
  EXPECT_EQ(net::Lookup(accepted.data, "lobbyState"), (net::DataObject{"ACCEPTED", Visibility::Public, IndexSlot::S1}));

  // Kicked: the guest's poll still answers, without the guest.
  Ok(host->RemovePlayerAsync(own.id, guest->PlayerId()), *host);
  net::Lobby seenAfterKick = Ok(guest->GetLobbyAsync(own.id), *guest);
  ASSERT_EQ(seenAfterKick.players.size(), 1u);
  EXPECT_EQ(seenAfterKick.players[0].id, host->PlayerId());
  EXPECT_EQ(seenAfterKick.lobbyCode, "");

  // Deleted: gone for everyone; quick join then finds nothing.
  EXPECT_EQ(Fails(guest->DeleteLobbyAsync(own.id), *guest), Reason::kForbidden);
  Ok(host->DeleteLobbyAsync(own.id), *host);
  EXPECT_EQ(Fails(guest->GetLobbyAsync(own.id), *guest), Reason::kLobbyNotFound);
  EXPECT_EQ(Fails(guest->QuickJoinLobbyAsync({{{net::QueryField::N1, net::QueryOp::EQ, "3"}}, Player("Bea")}), *guest),
            Reason::kNoOpenLobby);
}

TEST_F(ClientAgainstService, QuickJoinAndJoinByIdWithTheServicesRules) {
  auto host = InProcess("host");
  auto guest = InProcess("guest");
  SignIn(*host, "Ann");
  SignIn(*guest, "Bea");
  net::Lobby own = Ok(host->CreateLobbyAsync(host->PlayerId(), 2, {false, Player("Ann"), LobbyData(1)}), *host);
  // The host's own lobby is never quick-joined by the host.
  EXPECT_EQ(Fails(host->QuickJoinLobbyAsync({{{net::QueryField::AvailableSlots, net::QueryOp::GT, "0"}}, Player("Ann")}),
                  *host),
            Reason::kNoOpenLobby);
  net::Lobby quick =
      Ok(guest->QuickJoinLobbyAsync({{{net::QueryField::AvailableSlots, net::QueryOp::GT, "0"}}, Player("Bea")}), *guest);
  EXPECT_EQ(quick.id, own.id);
  // The lobby is full at this point too, two players of two, yet the reason must be the membership
  // and not the lack of room.
  EXPECT_EQ(Fails(guest->JoinLobbyByIdAsync(own.id, {Player("Bea")}), *guest), Reason::kAlreadyMember);
  // The guest leaves; a private lobby refuses a join by id.
  Ok(guest->RemovePlayerAsync(own.id, guest->PlayerId()), *guest);
  // Sets only the private flag. The guest has left and a place is free, so the refusal below can
  // be put down to the privacy.
  Ok(host->UpdateLobbyAsync(own.id, {true, {}}), *host);
  EXPECT_EQ(Fails(guest->JoinLobbyByIdAsync(own.id, {Player("Bea")}), *guest), Reason::kForbidden);
}

TEST_F(ClientAgainstService, AnExpiredSessionIsRenewedWithoutTheCallerSeeingIt) {
  auto host = InProcess("host");
  SignIn(*host, "Ann");
  const std::string id = host->PlayerId();
  clock.AdvanceSeconds(3601);  // the session's hour is over
  // Drops the first sign-in from the log, so the list below holds just what this create caused.
  ops.clear();
  net::Lobby own = Ok(host->CreateLobbyAsync(id, 2, {false, Player("Ann"), LobbyData(1)}), *host);
  EXPECT_EQ(own.hostId, id);
  // The first create goes out with the old token and is refused, the client signs in again, and
  // the same op is sent a second time.
  EXPECT_EQ(ops, (std::vector<std::string>{"lobby.create", "auth.signIn", "lobby.create"}));
  EXPECT_EQ(host->PlayerId(), id);
}

TEST_F(ClientAgainstService, OverHttpOnALoopbackPort) {
  online::HttpOptions options;
  // Port 0 lets the system pick a free port; front.port() gives the real one once Start has
  // succeeded.
  options.port = 0;
  online::HttpFront front(service, options);
  std::string error;
  ASSERT_TRUE(front.Start(&error)) << error;
  auto address = net::ServiceAddress::Parse("http://127.0.0.1:" + std::to_string(front.port()));
  ASSERT_TRUE(address);
  {
    net::LobbyClient client(net::MakeHttpBackend(*address), {dir / "http", 8.0, {}});
    SignIn(client, "Ann");
    net::Lobby own = Ok(client.CreateLobbyAsync(client.PlayerId(), 2, {true, Player("Ann"), LobbyData(2)}), client);
    EXPECT_TRUE(own.isPrivate);
    EXPECT_EQ(Ok(client.GetLobbyAsync(own.id), client), own);
    Ok(client.DeleteLobbyAsync(own.id), client);
    EXPECT_EQ(Fails(client.GetLobbyAsync(own.id), client), Reason::kLobbyNotFound);
  }  // the client closes its connections before the service stops
  front.Stop();
}

}  // namespace
