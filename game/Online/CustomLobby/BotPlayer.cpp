/*
 * Builds an online opponent by drawing its attributes around the player's progress world. The
 * constructor runs the draws in a fixed order: they share one random stream, so another order
 * would give other bots for the same seed, and SetLobbyPlayer() copies what the earlier steps
 * filled in. Units and cards take the same path, filtered by Candidate(), then shuffled and cut to
 * four by FirstFour(). Lifetimes are measured with Now(), whose starting point is shared by all
 * bots of a run.
 */
#include "Online/CustomLobby/BotPlayer.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <utility>

#include <eng/core.h>

#include "Managers/ConstantsDM.h"
#include "Managers/EstadoJuego.h"
#include "Online/CustomLobby/BotNames.h"
#include "Online/CustomLobby/LobbyKeys.h"
#include "Scriptables/Cards.h"
#include "Scriptables/Fortresses.h"
#include "Scriptables/Levels.h"
#include "Scriptables/OnlineAssets.h"
#include "Scriptables/Units.h"
#include "Utils/RandomGuid.h"
#include "content/Startup.h"

namespace {

using Difficulty = BotPlayer::DifficultyLevel;

using Keys = LobbyKeys;

// From world 17 on every unit is a candidate, units and cards take their top
// levels and the top fortress is in play; every card is a candidate from 13.
constexpr int kEveryUnitWorld = 17;
constexpr int kTopLevelsWorld = 17;
constexpr int kEveryCardWorld = 13;
constexpr int kTopFortressWorld = 17;
constexpr int kSecondFortressWorld = 14;
constexpr int kTopFortress = 14;
constexpr int kSecondFortress = 13;

// An inclusive range of whole numbers, drawn uniformly.
struct Span {
  int lo, hi;
  // The integer Range leaves out its upper end, hence the + 1: Span{0, 1} draws 0 or 1.
  int Draw() const { return eng::Random::Range(lo, hi + 1); }
};

// One range per difficulty, in the order of DifficultyLevel.
using BySkill = std::array<Span, 3>;
// Indexes by the enum's number, so reordering DifficultyLevel means reordering every table.
const Span& Of(const BySkill& table, Difficulty d) { return table[std::size_t(d)]; }

constexpr BySkill kTopFortressLevels{{{0, 1}, {2, 3}, {4, 5}}};
constexpr BySkill kFortressLevels{{{0, 3}, {2, 4}, {3, 5}}};
constexpr BySkill kUnitLevels{{{0, 2}, {1, 4}, {4, 7}}};
constexpr Span kTopUnitLevels{6, 9};
constexpr BySkill kCardLevels{{{0, 2}, {1, 5}, {5, 9}}};
constexpr Span kTopCardLevels{8, 11};
constexpr BySkill kCardChances{{{5, 14}, {10, 29}, {20, 49}}};
// The window of minWorldToReward around W, as offsets from W.
constexpr BySkill kRewardWindow{{{-4, -1}, {-3, 0}, {-3, 1}}};

// Null when there is no game state; callers test it and go on as if the catalogs were empty.
EstadoJuego* State() { return EstadoJuego::estadoJuego.get(); }

// A uniform random order (Fisher-Yates on the game stream).
void Shuffle(std::vector<int>& ids) {
  // Slot i is swapped with one of 0..i, itself included, which keeps every order equally likely.
  // Lists of zero or one entry never enter the loop.
  for (int i = int(ids.size()) - 1; i > 0; --i) std::swap(ids[std::size_t(i)], ids[std::size_t(eng::Random::Range(0, i + 1))]);
}

// Whether an entry rewarded from world m is a candidate at world w.
bool Candidate(int m, int w, Difficulty d) {
  // The Easy window at world 0 is -4..-1, which would shut out the entries of world 0 itself. The
  // next line does the same service at world 1, where Easy would stop at 0.
  if (w == 0 && m == 0) return true;
  if (w == 1 && m <= 1) return true;
  const Span& window = Of(kRewardWindow, d);
  // At world 10 this accepts 6..9 for Easy, 7..10 for Normal and 7..11 for Hard.
  return m >= w + window.lo && m <= w + window.hi;
}

// The first four of the shuffled candidates, -1 for the slots they leave empty.
std::array<int, BotPlayer::SLOTS> FirstFour(std::vector<int> candidates) {
  // Shuffles the function's own copy. Of six candidates the last two after the shuffle are
  // dropped; with two, the third and fourth slots stay -1.
  Shuffle(candidates);
  std::array<int, BotPlayer::SLOTS> slots{-1, -1, -1, -1};
  for (std::size_t i = 0; i < slots.size() && i < candidates.size(); ++i) slots[i] = candidates[i];
  return slots;
}

DateTime DeviceLocalNow() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  const DateTime utc = DateTime::FromTimePoint(now, DateTimeKind::Local);
  // localtime_r is called only for this offset from UTC in seconds, daylight saving included: a
  // zone two hours ahead adds 7200.
  return utc + TimeSpan::FromSeconds(double(local.tm_gmtoff));
}

}  // namespace

// Members are initialised in the order the class declares them, whatever the order written here.
// Since id and minsOnSession both draw, moving those fields would change the bots a seed gives.
// The draws in the body read difficulty, so it has to be set by then.
BotPlayer::BotPlayer(DifficultyLevel level)
    : id(RandomGuid::NewText()),
      difficulty(level),
      creationDate(Now()),
      minsOnSession(eng::Random::Range(2, 30)) {
  playerName = SetPlayerName();
  playerSubname = SetPlayerSubname();
  playerAvatar = SetPlayerAvatar();
  SetFortress();
  SetArmy();
  SetSpells();
  lobbyPlayer = SetLobbyPlayer();
}

int BotPlayer::ProgressWorld() { return Levels::GetProgressWorld(true); }

int BotPlayer::PretendedOnlineGames(int world) {
  if (world <= 1) return 100;
  if (world <= 5) return 300;
  if (world <= 11) return 600;
  return 1200;
}

// The upper ends are exclusive. With 10 unlocked of 20, Easy draws 4..9, Normal 6..9 and Hard
// 8..11, so only a Hard bot can show something the player has yet to unlock. Callers without a
// catalog pass 0 and 0 and rely on that empty range giving 0.
int BotPlayer::DrawUnlockedIndex(DifficultyLevel level, int unlocked, int total) {
  switch (level) {
    case DifficultyLevel::Easy:
      return eng::Random::Range(std::max(unlocked - 6, 0), unlocked);
    case DifficultyLevel::Normal:
      return eng::Random::Range(std::max(unlocked - 4, 0), unlocked);
    case DifficultyLevel::Hard:
      return eng::Random::Range(std::max(unlocked - 2, 0), std::min(total, unlocked + 2));
  }
  return 0;
}

std::string BotPlayer::SetPlayerName() const {
  std::vector<std::string> entries;
  if (const Content::GameContent* content = Content::Current()) entries = content->botNames.Entries();
  // Covers both missing content and empty lists, which would leave the draw below nothing to pick
  // from. The number has four digits, 1000 to 9999.
  if (entries.empty()) return "Rival" + std::to_string(eng::Random::Range(1000, 10000));
  return entries[std::size_t(eng::Random::Range(0, int(entries.size())))];
}

int BotPlayer::SetPlayerSubname() const {
  const EstadoJuego* state = State();
  const OnlineAssets* assets = state ? state->onlineAssets : nullptr;
  if (!assets) return DrawUnlockedIndex(difficulty, 0, 0);
  const int games = PretendedOnlineGames(ProgressWorld());
  // Only the count is kept, not which entries passed, so the drawn index fits the unlocked titles
  // as long as the catalog is ordered by rising minOnlineGames. The pictures below depend on
  // minWorld in the same way.
  const auto unlocked = std::count_if(assets->subnames.begin(), assets->subnames.end(),
                                      [&](const OnlineAssets::SubnameData& s) { return s.minOnlineGames <= games; });
  return DrawUnlockedIndex(difficulty, int(unlocked), int(assets->subnames.size()));
}

int BotPlayer::SetPlayerAvatar() const {
  const EstadoJuego* state = State();
  const OnlineAssets* assets = state ? state->onlineAssets : nullptr;
  if (!assets) return DrawUnlockedIndex(difficulty, 0, 0);
  const int world = ProgressWorld();
  const auto unlocked = std::count_if(assets->avatars.begin(), assets->avatars.end(),
                                      [&](const OnlineAssets::AvatarData& a) { return a.minWorld <= world; });
  return DrawUnlockedIndex(difficulty, int(unlocked), int(assets->avatars.size()));
}

void BotPlayer::SetFortress() {
  const int w = ProgressWorld();
  // From here on the world alone decides the fortress, and difficulty affects just its level.
  if (w >= kSecondFortressWorld) {
    fortressIndex = w >= kTopFortressWorld ? kTopFortress : kSecondFortress;
    fortressLevel = Of(kTopFortressLevels, difficulty).Draw();
    return;
  }
  switch (difficulty) {
    case DifficultyLevel::Easy:
      // Range excludes w, so an Easy bot stays a step behind: at world 5 it draws 2, 3 or 4. The
      // Span draws below include their upper end.
      fortressIndex = eng::Random::Range(std::max(w - 3, 0), w);
      break;
    case DifficultyLevel::Normal:
      fortressIndex = Span{std::max(w - 1, 0), w}.Draw();
      break;
    case DifficultyLevel::Hard:
      // The cap takes effect at world 13, where w + 1 would already bring in the top fortress; the
      // draw there is 12 or 13.
      fortressIndex = Span{std::max(w - 1, 0), std::min(w + 1, kSecondFortress)}.Draw();
      break;
  }
  fortressLevel = Of(kFortressLevels, difficulty).Draw();
}

void BotPlayer::SetArmy() {
  const int w = ProgressWorld();
  std::vector<int> candidates;
  if (const EstadoJuego* state = State(); state && state->units)
    for (const Unit& unit : state->units->units)
      if (w >= kEveryUnitWorld || Candidate(unit.minWorldToReward, w, difficulty)) candidates.push_back(unit.id);
  armyIds = FirstFour(std::move(candidates));
  // Done after the draw, so an Easy bot at world 0 has at most two units. Levels are still drawn
  // for all four slots, empty ones included.
  if (w == 0 && difficulty == DifficultyLevel::Easy) armyIds[2] = armyIds[3] = -1;
  for (int& level : armyLevels) level = w >= kTopLevelsWorld ? kTopUnitLevels.Draw() : Of(kUnitLevels, difficulty).Draw();
}

void BotPlayer::SetSpells() {
  const int w = ProgressWorld();
  std::vector<int> candidates;
  if (const EstadoJuego* state = State(); state && state->cards)
    for (const Card& card : state->cards->cards)
      if (w >= kEveryCardWorld || Candidate(card.minWorldToReward, w, difficulty)) candidates.push_back(card.id);
  // Lets the gap fall in any slot; without it three cards would always leave the last slot empty.
  // When the line below also clears slots at world 0, a bot can end up with a single card.
  if (candidates.size() == 3) candidates.push_back(-1);
  cardsIds = FirstFour(std::move(candidates));
  if (w == 0 && difficulty != DifficultyLevel::Hard) cardsIds[2] = cardsIds[3] = -1;
  for (int& level : cardsLevels) level = w >= kTopLevelsWorld ? kTopCardLevels.Draw() : Of(kCardLevels, difficulty).Draw();
  for (float& chance : cardsProbs) chance = float(Of(kCardChances, difficulty).Draw());
}

BotLobbyPlayer BotPlayer::SetLobbyPlayer() const {
  BotLobbyPlayer record;
  record.id = id;
  // Only these five values go into the record; fortress, levels and card chances stay on the
  // BotPlayer.
  record.data = BuildPlayerData({playerName, playerSubname, playerAvatar, armyIds, cardsIds});
  // A bot's draws all come from the game stream, its ping code too.
  SetPlayerValue(record.data, Keys::KEY_PLAYER_PING_CODE, RandomGuid::NewText());
  return record;
}

void BotPlayer::UpdateLobbyPlayerData(std::string_view key, const std::string& value) {
  if (auto it = lobbyPlayer.data.find(key); it != lobbyPlayer.data.end()) {
    it->second.value = value;
    return;
  }
  eng::Debug::LogWarning("La clave '" + std::string(key) + "' no existe en el bot. Se agregará como nueva.");
  lobbyPlayer.data[std::string(key)] = net::DataObject{value, net::Visibility::Public, net::IndexSlot::None};
}

// Resets what chat and battles change; the name, army and cards in the record stay as drawn.
void BotPlayer::ResetLobbyPlayer() {
  UpdateLobbyPlayerData(Keys::KEY_PLAYER_MESSAGE, "");
  UpdateLobbyPlayerData(Keys::KEY_PLAYER_STATE, std::string(StateText(PlayerStateType::IN_LOBBY)));
  UpdateLobbyPlayerData(Keys::KEY_PLAYER_NUM_WINS, "0");
  UpdateLobbyPlayerData(Keys::KEY_PLAYER_PING_CODE, RandomGuid::NewText());
}

const std::string* BotPlayer::LobbyPlayerValue(std::string_view key) const { return FindText(lobbyPlayer.data, key); }

const Fortress* BotPlayer::GetBotFortress() const {
  const EstadoJuego* state = State();
  return state && state->fortresses ? state->fortresses->GetFortressById(fortressIndex) : nullptr;
}

DateTime BotPlayer::Now() {
  // Read before the anchor is made, so the first call adds zero seconds and returns the local time
  // itself. With an anchor of 12:00 taken at second 100, a call at second 160 gives 12:01.
  const double realtime = eng::Time::realtimeSinceStartupAsDouble();
  if (!clockAnchor_.value()) {
    const DateTime local = deviceLocalNow ? deviceLocalNow() : DeviceLocalNow();
    clockAnchor_ = ClockAnchor{local, realtime};
  }
  return clockAnchor_.value()->local + TimeSpan::FromSeconds(realtime - clockAnchor_.value()->realtime);
}

double BotPlayer::MinutesAlive() const { return (Now() - creationDate).TotalMinutes(); }

bool BotPlayer::IsExpired() const { return MinutesAlive() >= double(minsOnSession); }
