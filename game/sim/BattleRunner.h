#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "content/Progression.h"

namespace Content {
struct GameContent;
}

// Runs one campaign battle headless at a fixed frame time, the player's side
// played by a simple policy (upgrade the mana ball first, then summon the
// dearest ready unit the mana pays for, play each ready card when it has
// something to act on), and reports how it went. Used by vellmora-sim.
namespace sim {

struct BattleOptions {
  int level = 0;  // index of the level in the campaign catalog, 0 = the first
  int lap = 0;    // completed laps (the second-lap enemies from 1 on)
  std::uint32_t seed = 1;
  std::optional<std::vector<int>> army;  // unit ids (at most 4); none: the new player's army
  std::optional<std::vector<int>> cards;  // spell card ids (at most 4); none: no cards
  int upgrades = 0;                       // level of every attribute of the army, cards and fortress
  // A whole loadout (army, cards, fortress and their levels); when set it
  // replaces army, cards and upgrades.
  std::optional<Content::ExpectedProgress> progress;
  double frameTime = 1.0 / 60;
  double maxSeconds = 3600;  // battle seconds after which the run stops unfinished
  // The battle is heard: a SoundManager plays its sounds through the installed
  // audio backend (headless, the recorder). It changes nothing of the battle.
  bool heard = false;
  // Nobody looks at the battle: what only shows (poses, particles, fading
  // numbers, card looks) skips its work (eng::Engine::SetNothingDrawn). It
  // changes nothing of the battle, only how long it takes.
  bool unseen = false;
};

struct SideStats {
  int summons = 0;      // units put on the field (copies included, minions not)
  int kills = 0;        // units of the other side fallen
  int cardsPlayed = 0;  // spell cards played
};

struct BattleReport {
  int level = 0;
  int lap = 0;
  std::uint32_t seed = 0;
  std::string result;  // "victory", "defeat" or "timeout"
  double seconds = 0;  // battle (scaled) seconds
  long long frames = 0;
  SideStats player, enemy;
  std::string digest;  // 16 hex digits over the final state
  // Frames drawn offscreen during the battle (vellmora-sim --draw draws every
  // one); none when nothing drew. Written as "drawn" only when set.
  std::optional<long long> drawn;

  std::string ToJson() const;
};

// "" when the options fit the content, else what is wrong.
std::string CheckOptions(const BattleOptions& options, const Content::GameContent& content);

// Runs the battle with the current content (Content::Current()). Resets the engine first.
BattleReport RunBattle(const BattleOptions& options);

// A survival run played headless from wave index `wave` by the same simulated
// player: a won wave goes on to the next (the victory screen's Next, 3 battle
// seconds after the wave's end) until `waves` were won; a lost wave ends the
// run (no revive). Nothing is saved to disk.
struct SurvivalOptions {
  int wave = 0;  // wave index (0-based) the run starts at
  int waves = 1;  // waves to win
  std::uint32_t seed = 1;
  // The loadout to play with; none: the new player's army.
  std::optional<Content::ExpectedProgress> progress;
  double frameTime = 1.0 / 60;
  double maxSeconds = 3600;  // battle seconds after which the run stops unfinished
};

struct SurvivalReport {
  int wave = 0;
  std::uint32_t seed = 0;
  int wavesWon = 0;
  std::string result;  // "victory" (every wave asked for won), "defeat" or "timeout"
  double seconds = 0;  // battle (scaled) seconds
  long long frames = 0;
  int kills = 0;       // enemy units killed over the run (minions not)
  std::string digest;  // 16 hex digits over the final state

  std::string ToJson() const;
};

// "" when the options fit the content, else what is wrong.
std::string CheckSurvivalOptions(const SurvivalOptions& options, const Content::GameContent& content);

// The world whose expected progression plays wave index `wave` (--progression).
int SurvivalProgressionWorld(int wave);

// Runs the survival run with the current content. Resets the engine first.
SurvivalReport RunSurvival(const SurvivalOptions& options);

// A comma-separated list of integers ("3,17,-1"); none when malformed.
std::optional<std::vector<int>> ParseIdList(const std::string& text);

}  // namespace sim
