#pragma once
// A generated online opponent. The lobby list always offers a few of them
// beside human players (CustomFakeLobbyManager keeps the pool), and a battle
// against one is run from the bot's army, spell cards and fortress.
//
// A bot is made in one step, by its constructor: everything but the
// difficulty is drawn around the player's own campaign progress W (the world
// of the last unlocked level counted from 0, plus 18 per completed lap), so
// that an Easy bot lags a little behind the player, a Normal one is level and
// a Hard one is a little ahead. A bot is never saved; it lives in the pool
// (EstadoJuego::botPlayers) while the application runs.
//
// Guarantees:
//  - Every draw comes from the engine's game stream (eng::Random), so a run
//    seeded alike makes the same bots.
//  - armyIds and cardsIds always hold four entries, -1 for an empty slot, at
//    every world and difficulty; so do the three level/chance arrays.
//  - The generated fields never change after construction; only lobbyPlayer
//    does (chat, readiness and wins, written by the fake-lobby manager).
//  - With no game state or no catalogs the bot is still complete: W is 0,
//    title, picture and fortress index 0, and no army or card (all -1).
//
// Draw ranges, inclusive, by W and difficulty (Easy / Normal / Hard):
//
//   | W      | fortress index                    | fortress level    |
//   |--------|-----------------------------------|-------------------|
//   | >= 17  | 14                                | 0-1 / 2-3 / 4-5   |
//   | 14..16 | 13                                | 0-1 / 2-3 / 4-5   |
//   | <= 13  | max(W-3,0)..W-1 (0 at W 0) /      | 0-3 / 2-4 / 3-5   |
//   |        | max(W-1,0)..W / max(W-1,0)..min(W+1,13) |             |
//
//   unit candidates: every unit from W 17; else m = minWorldToReward with
//   (W 0 and m 0) or (W 1 and m <= 1) or m in W-4..W-1 / W-3..W / W-3..W+1;
//   card candidates: the same, but every card from W 13; exactly three
//   candidates get a fourth, -1, before the shuffle.
//   unit levels 6-9 from W 17, else 0-2 / 1-4 / 4-7;
//   card levels 8-11 from W 17, else 0-2 / 1-5 / 5-9;
//   card chances (percent, whole) 5-14 / 10-29 / 20-49 at every W.
//   At W 0 an Easy bot has army slots 3 and 4 empty, an Easy or Normal bot
//   card slots 3 and 4.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <eng/per_run.h>

#include "Domain/DateTime.h"
#include "net/lobby_client.h"

class Fortress;

// The bot's lobby player record: the same type as a lobby member's record.
using BotLobbyPlayer = net::PlayerRecord;

class BotPlayer {
 public:
  enum class DifficultyLevel : int { Easy = 0, Normal = 1, Hard = 2 };

  // Army and card slots of a bot, like the player's equipment.
  static constexpr int SLOTS = 4;

  // Draws the whole bot, in this order: id, difficulty, creationDate,
  // minsOnSession, name, title, picture, fortress, army, spells, and last the
  // lobby player record from the values drawn before it.
  explicit BotPlayer(DifficultyLevel difficulty);

  std::string id;  // a new random GUID's text; also the lobby record's id
  DifficultyLevel difficulty = DifficultyLevel::Normal;
  DateTime creationDate;  // BotPlayer::Now() at creation (local clock)
  int minsOnSession = 0;  // lifetime in minutes, 2 to 29
  std::string playerName;
  int playerSubname = 0;  // index into OnlineAssets::subnames
  int playerAvatar = 0;   // index into OnlineAssets::avatars
  int fortressIndex = 0;  // fortress catalog id
  int fortressLevel = 0;
  std::array<int, SLOTS> armyIds{-1, -1, -1, -1};
  std::array<int, SLOTS> armyLevels{};
  std::array<int, SLOTS> cardsIds{-1, -1, -1, -1};
  std::array<int, SLOTS> cardsLevels{};
  std::array<float, SLOTS> cardsProbs{};  // percent, whole numbers
  BotLobbyPlayer lobbyPlayer;

  // ---- the draws (the constructor runs them; each reads W afresh) ----
  // One entry of the nickname list (bot_names.json), uniformly.
  std::string SetPlayerName() const;
  // A title / picture index around the unlocked ones (see the class comment).
  int SetPlayerSubname() const;
  int SetPlayerAvatar() const;
  void SetFortress();
  void SetArmy();
  void SetSpells();
  // The record of the nine player keys (LobbyKeys.h's BuildPlayerData, the
  // builder of the local player's record): name, title, picture, army and
  // spells, no message, "IN_LOBBY", "0" wins and a new ping code; its id is
  // the bot's id.
  BotLobbyPlayer SetLobbyPlayer() const;

  // ---- the lobby record ----
  // Replaces the value of `key`, keeping its visibility. A key the record
  // lacks is added as public, after the warning
  // "La clave '<key>' no existe en el bot. Se agregará como nueva.".
  void UpdateLobbyPlayerData(std::string_view key, const std::string& value);
  // Back to the starting values: no message, "IN_LOBBY", no wins, a new ping code.
  void ResetLobbyPlayer();
  // The value of `key` in the record, or none.
  const std::string* LobbyPlayerValue(std::string_view key) const;

  // The fortress catalog entry whose id is fortressIndex, or none.
  const Fortress* GetBotFortress() const;

  // ---- helpers the draws are made of ----
  // The player's progress world with laps (Levels::GetProgressWorld(true)).
  static int ProgressWorld();
  // Online battles the bot pretends to have played, by W: 100 up to W 1,
  // 300 for 2..5, 600 for 6..11, 1200 from 12.
  static int PretendedOnlineGames(int world);
  // The index drawn among `unlocked` of `total` entries (unlocked ones first).
  static int DrawUnlockedIndex(DifficultyLevel difficulty, int unlocked, int total);

  // ---- the local clock of the bots' lifetimes ----
  // The device's local time read once per run, then advanced by the engine's
  // real-time counter (so tests drive it by stepping frames, and moving the
  // device clock during a run moves no bot's lifetime).
  static DateTime Now();
  // Minutes since creationDate by Now(), with fractions.
  double MinutesAlive() const;
  // The lifetime is over: MinutesAlive() >= minsOnSession.
  bool IsExpired() const;
  // Where Now() takes its first reading; tests put a fixed time here.
  static inline eng::PerRun<std::function<DateTime()>> deviceLocalNow;

 private:
  struct ClockAnchor {
    DateTime local;
    double realtime = 0;
  };
  static inline eng::PerRun<std::optional<ClockAnchor>> clockAnchor_;
};
