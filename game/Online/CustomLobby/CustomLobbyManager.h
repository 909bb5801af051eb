#pragma once
// The online lobby's manager: one per load of the lobby scene
// "CustomLobbySceneOnline", reached through Instance. It signs the player in,
// keeps a lobby of the player's own (so the player can always be found), runs
// the five periodic tasks (list refresh, heartbeat, poll, liveness code and
// the opponent's liveness check), brings two players (or the player and a
// bot) together, takes them from planning to battle and back, and sorts the
// service's errors into those it ignores, those it recovers from and those
// that end online mode.
//
// Guarantees:
//  - Main thread only. Every service call completes later, from the client's
//    Pump() once a frame; a completion whose manager is gone is dropped, and
//    so is every routine of the manager.
//  - The periodic tasks count the frame's real (unscaled) time: a paused or
//    slowed game does not slow the lobby down. Their periods:
//      | task         | runs when                        | period                    |
//      |--------------|----------------------------------|---------------------------|
//      | list refresh | signed in, lobby not accepted    | 6 s after the last ended  |
//      | heartbeat    | host of the joined lobby         | 15 s                      |
//      | poll         | a lobby is joined                | 1.1 s after the last ended|
//      | ping send    | joined, at least two members     | 3 s                       |
//      | ping check   | joined, more than one member     | 10 s                      |
//  - The read operations change nothing and send nothing; with no lobby
//    joined each answers false / none / 0; in a bot lobby the current bot's
//    record stands in for the other member; state comparisons are exact.
//  - A result is stored as joinedLobby only while it is still the joined
//    lobby (same id): an answer that comes back after a leave or a join
//    elsewhere never brings the old lobby back.
//  - Every recovery from a lost opponent or a lost lobby ends alone in a new
//    own lobby (through OnLeftLobby, on which the lobby screen creates it).
//  - A start or join of a battle that fails (the relay included) leaves both
//    players back in the lobby, planning: never READY or IN_GAME with nothing
//    under way.
//  - Connected goes from true to false once (ManagePlayerDisconnected); then
//    nothing more is sent while the manager lives.
//  - Every caught failure is logged as the analytics event "lobby_error" with
//    "method" (the operation) and "error_message".
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <eng/core.h>
#include <eng/per_run.h>

#include "Online/CustomLobby/CustomFakeLobbyManager.h"
#include "Online/CustomLobby/LobbyKeys.h"
#include "Online/CustomLobby/LobbyPopupTypes.h"
#include "net/lobby_client.h"

class CustomRelayManager;
class OnlineAssets;

// The joined lobby after a change (OnJoinedLobby, OnJoinedLobbyUpdate).
struct LobbyEventArgs {
  net::Lobby lobby;
};

// A lobby list row: a real lobby or a bot's fake one.
using LobbyListEntry = std::variant<net::Lobby, FakeLobby>;

// The lobby list of a refresh: the real lobbies in display order, then one
// fake lobby per pool bot.
struct OnLobbyListChangedEventArgs {
  std::vector<LobbyListEntry> lobbyList;
};

// What the lobby screens show for the manager (the request, info and error
// popups and the lobby screen). An empty entry shows nothing; the private
// toggle reads as off.
struct LobbyScreens {
  std::function<void(LobbyErrorType)> showError;        // with a close button
  std::function<void(LobbyErrorType)> showExitOnline;   // only the leave-online button
  std::function<void(LobbyInfoType)> showInfo;
  // The waiting popup: host form (true) or client form, naming the other
  // player (none: the remote member's name).
  std::function<void(bool isHost, std::optional<std::string> remotePlayer)> showRequest;
  std::function<void()> closeRequest;
  std::function<void()> checkClientRequestPending;  // the host rejected this client
  std::function<void()> checkHostRequestPending;    // the other player cancelled
  std::function<void()> endLoadingOnlineGame;       // hide the battle's loading cover
  std::function<bool()> isPrivateLobby;             // the private toggle
};

// What the manager drives outside the lobby: the relay connection, the
// networking layer, the online battle and its asset preloading. An empty
// entry is a piece that is not there (a relay that is missing fails).
struct OnlineBattleLink {
  // Allocates the relay for one peer, preloads both armies and starts this
  // device as network host: the join code, or none after a failure.
  std::function<void(std::function<void(std::optional<std::string> joinCode)>)> createRelay;
  // Preloads both armies, joins the relay by code and starts as network
  // client: whether it did.
  std::function<void(const std::string& joinCode, std::function<void(bool ok)>)> joinRelay;
  // Loads a scene additively through the networking layer's scene manager
  // (empty: the engine's scene loader).
  std::function<void(const std::string& scene)> loadNetworkScene;
  // Shuts the networking layer down, discarding queued messages.
  std::function<void()> shutdownNetwork;
  // Destroys the networking layer's manager object (leaving online mode).
  std::function<void()> destroyNetworkManager;
  // The online battle's own disconnect watch runs.
  std::function<bool()> isCheckingDisconnectInGame;
  // The online battle drops its objects.
  std::function<void()> clearObjectsOnScene;
};

class CustomLobbyManager : public eng::Component, public LobbyKeys {
 public:
  static inline eng::PerRun<eng::Ref<CustomLobbyManager>> Instance;

  // This manager's client of the online services: `client` when set (two
  // players in one test; this manager's Update pumps it), else the run's own
  // (OnlineServices::Client(): one per run, so the player stays signed in
  // across visits to the lobby scene, pumped by OnlineServices).
  std::shared_ptr<net::LobbyClient> client;
  net::LobbyClient& Client() const;

  static inline eng::PerRun<OnlineBattleLink> battleLink;

  // Set on the scene object: the online cosmetics catalog.
  OnlineAssets* onlineAssets = nullptr;
  LobbyScreens screens;

  // Raised at once, inside the operation that raises them.
  eng::Event<const LobbyEventArgs&> OnJoinedLobby;
  eng::Event<const LobbyEventArgs&> OnJoinedLobbyUpdate;
  eng::Event<> OnLeftLobby;
  eng::Event<const OnLobbyListChangedEventArgs&> OnLobbyListChanged;

  // ---- sign-in, own lobby ----
  // Signs in and starts the lobby work; returns at once.
  void Authenticate();
  // Creates the own lobby under `lobbyName` (the player id) and joins it.
  void CreateLobby(const std::string& lobbyName);

  // ---- list and joining ----
  void RefreshLobbyListNearWorld(bool fromButton);
  void QuickJoinLobby();
  void QuickJoinFakeLobby();
  void JoinLobbyByCode(const std::string& lobbyCode);
  void DestroyAndJoinLobby(const net::Lobby& newLobby);
  // A bot joins the own lobby: it becomes a private, accepted bot lobby.
  void JoinFakeLobby(const std::string& botPlayerId);
  void ChangeLobbyState(LobbyStateType lobbyState);
  void KickPlayer(const std::string& playerId);
  void LeaveLobby(bool onAppQuit);

  // ---- ready, battle, chat ----
  void UpdatePlayerState(PlayerStateType state, bool success, bool resetWins);
  void UpdatePlayerMessage(const std::string& message);
  void UpdatePlayerWarriorsSpells();
  void SetLastPlayerMessage(const std::string& playerId, const std::string& message);
  std::string GetLastPlayerMessage(const std::string& playerId) const;
  void ClearPlayersMessages();
  // The decision after every successful poll.
  void ManageStates();
  void StartGame();
  void JoinGame();
  void FinishGame(bool success);
  // Leaves the online battle locally: shuts the networking down, drops the
  // battle's objects and preloaded assets, unloads "GameSceneOnline" so the
  // lobby shows again. Each step is skipped when its piece is not there.
  static void ExitGame();

  // ---- lost players, errors ----
  void ManageRemotePlayerDisconnected();
  void ManagePlayerDisconnected(LobbyErrorType message);
  void ResetLobby();
  void ExitOnline();
  static bool IsRateLimitedException(const std::exception* e);
  static bool IsNotFoundException(const std::exception* e);
  static bool IsKeyNotFoundException(const std::exception* e);

  // ---- the joined lobby, read only ----
  bool IsLobbyHost() const;
  bool IsPlayerInLobby() const;
  const net::PlayerRecord* GetLocalPlayerInLobby() const;
  const net::PlayerRecord* GetRemotePlayerInLobby() const;
  bool IsInFakeLobby() const;
  bool IsAcceptedLobby() const;
  bool IsInRequestLobby() const;
  bool IsReadyLocalPlayer() const;
  bool AllPlayersReady() const;
  int GetLocalPlayerNumWins() const;

  // The local player's record, built anew from the equipment.
  net::PlayerRecord GetPlayer() const;
  static PlayerRecordValues LocalPlayerValues();

  const std::optional<net::Lobby>& joinedLobby() const { return joinedLobby_; }
  const std::string& playerId() const { return playerId_; }
  bool connected() const { return connected_; }
  bool inGame() const { return inGame_; }
  const std::vector<net::Lobby>& allLobies() const { return allLobies_; }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnApplicationQuit() override;

 protected:
  const net::PlayerRecord* CurrentBotRecord() const;

  std::optional<net::Lobby> joinedLobby_;
  std::string playerId_;

 private:
  // Replies bound to this manager.
  net::Alive Alive() const;
  // A lobby created or joined becomes the joined lobby.
  void EnterLobby(const net::Lobby& lobby);
  // Stores `lobby` when it is still the joined lobby; false otherwise.
  bool StoreJoined(const net::Lobby& lobby);
  bool IsJoined(const std::string& lobbyId) const;
  bool Releasing() const;
  void RaiseLeft();
  void LogLobbyError(std::string_view method, const std::exception& e) const;
  void OnSignedIn();
  void StartLobbyWork();
  eng::Routine StartAfterDelay();
  void HandleRefreshLobbyList(float dt);
  void HandleLobbyHeartbeat(float dt);
  void HandleLobbyPolling(float dt);
  void HandlePlayerPingSend(float dt);
  void HandlePlayerPingReceive(float dt);
  void HandlePollResult(const std::string& lobbyId, const net::Lobby& lobby);
  void HandlePollFailure(const std::string& lobbyId, const std::exception& e);
  net::CreateLobbyOptions CreationOptions() const;
  // Before a join elsewhere: the joined lobby is deleted (own) or left.
  net::Task<void> ReleaseJoinedLobby();
  eng::Routine RefreshRoutine(bool fromButton);
  eng::Routine QuickJoinRoutine();
  eng::Routine QuickJoinFakeRoutine();
  eng::Routine JoinByCodeRoutine(std::string lobbyCode);
  eng::Routine DestroyAndJoinRoutine(std::string lobbyId);
  // Lets the joined lobby go (deleted or left) and joins another through
  // `join`, then runs `joined`. A failure of either step raises OnLeftLobby,
  // closes the request popup, shows `error` and logs "lobby_error" as `method`.
  eng::Routine ReleaseAndJoin(std::function<net::Task<net::Lobby>()> join, std::function<void()> joined,
                              LobbyErrorType error, const char* method);
  eng::Routine LeaveRoutine(bool onAppQuit);
  eng::Routine StartGameRoutine();
  eng::Routine JoinGameRoutine(std::string relayCode);
  eng::Routine FinishGameRoutine(bool success);
  eng::Routine UnloadBattleScene();
  void UpdateLocalPlayer(net::DataMap data, std::string_view method, std::function<void()> onOk,
                         std::function<void()> onError);
  // A start or join that failed: back to planning, nothing under way.
  void AbandonBattleStart(std::string_view method, const std::string& why);
  // While the host waits in a started battle: the other member could not join.
  bool OpponentMissedTheStart() const;
  void ResetRelayCode(std::function<void(bool ok)> done);
  // Tells the lobby's neighbours (the fake-lobby manager, the asset
  // preloading) where to read the joined lobby, and joins the battle link to
  // the relay manager: each field still empty is filled (a test's own stay),
  // and emptied again when this manager goes (UnwireNeighbours), so the next
  // visit to the lobby scene wires its own.
  void WireNeighbours();
  void UnwireNeighbours();

  bool inGame_ = false;
  bool connected_ = true;
  bool refreshLobbyListWIP_ = false;
  bool relayCodeResetPending_ = false;
  bool startWritten_ = false;  // the host's start wrote its relay code
  // The joined lobby while this player leaves or deletes it ("" otherwise):
  // no poll, heartbeat or ping is sent for it, and answers about it are dropped.
  std::string releasingLobbyId_;
  float heartbeatTimer_ = 0;
  float lobbyPollTimer_ = 0;
  float refreshLobbyListTimer_ = 6;
  float playerPingSendTimer_ = 0;
  float playerPingReceiveTimer_ = 0;
  std::string playerName_;
  std::string prevRemotePlayerPing_;
  std::map<std::string, std::string> playersMessages_;
  std::vector<net::Lobby> allLobies_;
  net::Subscription signedIn_;
  // What WireNeighbours filled in, to empty on the way out.
  struct Wired {
    bool createRelay = false, joinRelay = false, shutdownNetwork = false;
    eng::Ref<CustomRelayManager> relay;
    bool lobbyClient = false, preloadTemplates = false;
  } wired_;
};
