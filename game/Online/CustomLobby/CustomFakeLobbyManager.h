#pragma once
// Makes the online lobby look busy and lets a player always find an opponent.
//
// It keeps a pool of generated bots (EstadoJuego::botPlayers) for as long as
// the application runs, offers one fake lobby per pool bot in the lobby list,
// replaces bots whose time is up, lets a bot "join" the player's own lobby a
// few seconds after the player asked for it, makes the bot chat with icons and
// declare itself ready, and does the bot's bookkeeping after a battle. A bot's
// lobby presence exists only on this device; nothing of it reaches the lobby
// service. One manager per lobby scene, reached through Instance.
//
// Guarantees:
//  - The pool is filled once per run (5 to 8 bots: 2-3 Easy, 2-3 Normal,
//    1-2 Hard, shuffled); entering the lobby again keeps the bots and resets
//    their lobby records.
//  - A bot lobby always has its bot: the rotation never removes the current
//    bot nor the bot of a simulated join under way; a simulated join whose
//    bot has left the pool takes another pool bot, or gives up (tells the
//    lobby side) when the pool is empty; PickBotForQuickJoin gives none on an
//    empty pool.
//  - A simulated join happens only while the lobby it was started for (same
//    join code) is still joined.
//  - One bot message shows at a time (IsSpeaking); the readiness simulation
//    acts once per pairing or rematch (IsReady).
//  - Every wait runs on scaled game time; every draw on the engine's game
//    stream. The routines that run on other objects (the lobby screen, a list
//    row, the lobby manager) end by themselves once this manager is gone.
//
// Timings and chances (waits inclusive, whole seconds [a, b)):
//
//   | what                          | rule                                       |
//   |-------------------------------|--------------------------------------------|
//   | rotation tick                 | every 30 s, after the last replacement     |
//   | replacement of an expired bot | 20..119 s after its tick, same difficulty  |
//   | simulated join                | 2..5 s after the request                   |
//   | opening message               | 30 %: GoodLuck 70 % / IconHappy (no wins), |
//   |                               | Revenge 60 % / GoodGame (a rematch)        |
//   | second opening message        | 20 %: after 2.2..3 s, GetFirstFriendlyMessage |
//   | READY after the messages      | 2..6 s / 1..5 s / 0.5..2 s (0, 1, 2 sent)  |
//   | one message on show           | 2 s                                        |
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <eng/core.h>
#include <eng/per_run.h>

#include "Online/CustomLobby/BotPlayer.h"

// A lobby-list entry that stands for a bot's lobby. The list row shows the
// bot's name, title and picture from its lobby record; the row keeps the bot
// it was made for even after the pool has replaced it.
struct FakeLobby {
  explicit FakeLobby(std::shared_ptr<const ::BotPlayer> bot) : BotPlayer(std::move(bot)) {}
  std::shared_ptr<const ::BotPlayer> BotPlayer;
};

class CustomFakeLobbyManager : public eng::Component {
 public:
  // The chat icons players and bots send (the number before "-" in "playerMessage").
  enum class MessageType : int {
    Revenge = 0,
    GoodGame = 1,
    Thanks = 2,
    WellPlayed = 3,
    Sorry = 4,
    GoodLuck = 5,
    IconCrying = 6,
    IconHappy = 7,
    IconTired = 8,
    IconAngry = 9,
    IconMock = 10,
    IconSurprise = 11,
  };

  // What this manager asks of the lobby manager, which fills it in when it
  // starts. An empty entry reads as "no lobby joined", 0 wins, and does nothing.
  struct LobbySide {
    // The join code of the joined lobby; none when no lobby is joined.
    std::function<std::optional<std::string>()> joinedLobbyCode;
    // Turns the joined lobby into a bot lobby with this pool bot (the lobby
    // manager's JoinFakeLobby, which calls SetCurrentBot).
    std::function<void(const std::string& botPlayerId)> joinFakeLobby;
    // A simulated join found no bot left in the pool and gave up (the lobby
    // manager closes its waiting popup).
    std::function<void()> botJoinGivenUp;
    // "playerNumWins" of the local member of the joined lobby.
    std::function<int()> localPlayerNumWins;
  };

  // The newest manager; none once it is destroyed.
  static inline eng::PerRun<eng::Ref<CustomFakeLobbyManager>> Instance;

  // The bot of the current fake lobby; kept until another bot joins or the
  // scene goes.
  std::shared_ptr<BotPlayer> CurrentBotPlayer;
  // The readiness simulation of the current pairing has started.
  bool IsReady = false;
  // A bot message is on show; any other bot message is dropped.
  bool IsSpeaking = false;
  LobbySide lobbySide;

  void Awake() override;
  void OnDestroy() override;

  // ---- the pool ----
  // Once each time the lobby scene starts, signed in: fills the pool when it
  // is empty, resets every pool bot's lobby record, starts the rotation.
  void InitBotPlayers();
  // One fake lobby per pool bot, in pool order.
  std::vector<FakeLobby> InjectBotLobbies() const;
  // The pool of the game state (empty without one).
  static const std::vector<std::shared_ptr<BotPlayer>>& Pool();
  // The first pool bot with that id, or none.
  static std::shared_ptr<BotPlayer> FindPoolBot(const std::string& botPlayerId);
  // A pool bot drawn uniformly for quick join's bot fallback; none on an empty
  // pool (then quick join does not start a simulated join).
  static std::shared_ptr<BotPlayer> PickBotForQuickJoin();
  // A bot joins: CurrentBotPlayer = the pool bot with that id and IsReady
  // cleared; false, with nothing changed, when no pool bot has that id.
  bool SetCurrentBot(const std::string& botPlayerId);
  // A simulated join for this bot is waiting for its moment.
  bool IsJoinUnderWay(const std::string& botPlayerId) const;

  // ---- routines the callers run on their own objects ----
  // After 2..5 s, when the lobby with `joinedLobbyCode` is still joined: the
  // lobby side's joinFakeLobby with this bot, or with another pool bot when
  // this one has left the pool, or botJoinGivenUp when the pool is empty.
  eng::Routine SimulateJoinFakeLobbyBehavior(std::string botPlayerId, std::string joinedLobbyCode);
  // The current bot's opening chat and its READY (once per pairing or rematch).
  eng::Routine SimulateBotLobbyBehavior();
  // The bot's reply to the player's chat icon, and a friendly follow-up.
  eng::Routine SimulateBotLobbyResponsePlayerMessageBehavior(int playerMessage);
  // Shows one bot message for 2 s (dropped while another one shows): writes
  // the current bot's "playerMessage" as "<icon>-<new GUID>", or "" for "".
  eng::Routine SendBotMessage(std::string message);

  // ---- chat icons, as decimal text ----
  // The reply to the player's icon; "" for none.
  std::string GetBotResponse(MessageType playerMessage) const;
  // IconCrying, IconHappy, IconTired, IconAngry, IconMock or IconSurprise.
  std::string GetRandomIcon() const;
  // IconMock, IconSurprise or Revenge.
  std::string GetRandomTaunt() const;
  // GoodGame, Thanks or WellPlayed.
  std::string GetFriendlyMessage() const;
  // GoodGame, GoodLuck, IconHappy, IconMock or IconSurprise.
  std::string GetFirstFriendlyMessage() const;

  // ---- bookkeeping ----
  // After a battle against the current bot, with the bot's own result: the
  // bot back to "IN_LOBBY", one win more when it won, IsReady cleared.
  void FinishGame(bool success);
  // The player joined or created a real lobby: the current bot's record is reset.
  void OnUserJoinedNotFakeLobby();

 private:
  eng::Routine Rotation();
  std::vector<std::string> joinsUnderWay_;  // bot ids, one entry per simulated join waiting
};
