/*
 * Tracks the player's place in the campaign through two saved indexes: the level being played and
 * the highest one unlocked. The current world is derived from the unlocked index, and it selects
 * which block of the mini-game flags the map stops read and write. A won battle moves the unlocked
 * index on or starts a new lap, while choosing the next level to play is a separate step.
 */
#include "Scriptables/Levels.h"

#include <algorithm>

#include "Domain/CoinMath.h"
#include "Domain/LevelsProgress.h"
#include "Managers/EstadoJuego.h"
#include "Utils/ConstantsDM.h"

namespace {

// Mini-game stops per world: the saved flags hold one per stop and world.
constexpr int kWheelsPerWorld = LevelsProgress::NUM_OPENED_CHESTS / ConstantsDM::NUM_WORLDS;  // 4
constexpr int kKnivesPerWorld = LevelsProgress::NUM_KNIVES_PLAYED / ConstantsDM::NUM_WORLDS;  // 5

// Position of `value` in `list`, or -1.
int PositionIn(const std::vector<int>& list, int value) {
  auto it = std::find(list.begin(), list.end(), value);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// flags[index], false outside the array.
bool FlagAt(const std::vector<bool>& flags, int index) {
  return index >= 0 && index < static_cast<int>(flags.size()) && flags[static_cast<size_t>(index)];
}

// An index outside the array is ignored, which also covers the -1 given for a position that is no
// such stop.
void SetFlag(std::vector<bool>& flags, int index) {
  if (index >= 0 && index < static_cast<int>(flags.size())) flags[static_cast<size_t>(index)] = true;
}

}  // namespace

LevelsProgress* Levels::Progress() {
  EstadoJuego* state = EstadoJuego::estadoJuego.get();
  return state ? &state->levelsProgress : nullptr;
}

const Level* Levels::GetCurrentGameLevel() const {
  const LevelsProgress* p = Progress();
  if (!p || p->indexCurrentGameLevel < 0 || p->indexCurrentGameLevel >= static_cast<int>(levels.size()))
    return nullptr;
  return &levels[static_cast<size_t>(p->indexCurrentGameLevel)];
}

void Levels::SetCurrentGameLevel(int levelIndex) {
  if (LevelsProgress* p = Progress()) p->indexCurrentGameLevel = levelIndex;
}

void Levels::LoadNextGameLevel() const {
  LevelsProgress* p = Progress();
  if (!p) return;
  const int next = p->indexCurrentGameLevel + 1;
  // Anything outside the list goes back to 0, so an empty list also gives 0.
  p->indexCurrentGameLevel = (next < 0 || next >= static_cast<int>(levels.size())) ? 0 : next;
}

int Levels::GetIndexOfLastLevelSuccess() {
  const LevelsProgress* p = Progress();
  return p ? p->indexLastLevel : 0;
}

int Levels::GetProgressWorld(bool total) {
  const LevelsProgress* p = Progress();
  if (!p) return 0;
  // With indexLastLevel 60, integer division by 26 gives world 2; after one completed lap the
  // total is 2 + 18 = 20.
  const int world = p->indexLastLevel / ConstantsDM::LEVELS_PER_WORLD;
  return total ? world + ConstantsDM::NUM_WORLDS * p->laps : world;
}

int Levels::GetIndexOfLevelButton(int indexButton) {
  // In world 2, button 3 stands for level 3 + 26 x 2 = 55.
  return indexButton + ConstantsDM::LEVELS_PER_WORLD * GetProgressWorld(false);
}

// Positions count from 0, so the last stop is 34: (34 + 1) % 35 is 0.
bool Levels::IsFinalLevelButton(int indexButton) { return (indexButton + 1) % MAP_STOPS_PER_WORLD == 0; }

bool Levels::IsSpinWheelButton(int position) const { return PositionIn(spinWheelsLevelsIndex, position) >= 0; }

bool Levels::IsKnivesButton(int position) const { return PositionIn(knivesLevelsIndex, position) >= 0; }

int Levels::SpinWheelFlagIndex(int world, int position) const {
  const int k = PositionIn(spinWheelsLevelsIndex, position);
  // Each world owns a run of four flags, ordered as the stops are listed. Position 20 is entry 2
  // of the list, so in world 2 its flag is 2 x 4 + 2 = 10. Entries beyond the fourth are refused
  // because they would land on the next world's flags.
  return k < 0 || k >= kWheelsPerWorld ? -1 : world * kWheelsPerWorld + k;
}

int Levels::KnivesFlagIndex(int world, int position) const {
  const int k = PositionIn(knivesLevelsIndex, position);
  // Same layout with five flags per world: position 17 is entry 2, so in world 2 its flag is 2 x 5
  // + 2 = 12.
  return k < 0 || k >= kKnivesPerWorld ? -1 : world * kKnivesPerWorld + k;
}

bool Levels::IsSpinWheelPlayed(int position) const {
  const LevelsProgress* p = Progress();
  return p && FlagAt(p->openedChests, SpinWheelFlagIndex(GetProgressWorld(false), position));
}

bool Levels::IsKnivesPlayed(int position) const {
  const LevelsProgress* p = Progress();
  return p && FlagAt(p->knivesPlayed, KnivesFlagIndex(GetProgressWorld(false), position));
}

void Levels::PlaySpinWheel(int position) const {
  if (LevelsProgress* p = Progress()) SetFlag(p->openedChests, SpinWheelFlagIndex(GetProgressWorld(false), position));
}

void Levels::PlayKnives(int position) const {
  if (LevelsProgress* p = Progress()) SetFlag(p->knivesPlayed, KnivesFlagIndex(GetProgressWorld(false), position));
}

void Levels::ResetSpinWheels() {
  // Assigning also restores the full length, whatever size the list had before.
  if (LevelsProgress* p = Progress()) p->openedChests.assign(LevelsProgress::NUM_OPENED_CHESTS, false);
}

void Levels::ResetKnives() {
  if (LevelsProgress* p = Progress()) p->knivesPlayed.assign(LevelsProgress::NUM_KNIVES_PLAYED, false);
}

void Levels::CheckProgressOnSuccessLevel() const {
  EstadoJuego* state = EstadoJuego::estadoJuego.get();
  // Bonus battles and the first-run battle do not advance the campaign; with no
  // campaign loaded there is nothing to advance through.
  if (!state || state->bonusLevel || state->isFirstTime || levels.empty()) return;
  LevelsProgress& p = state->levelsProgress;
  const int lastIndex = static_cast<int>(levels.size()) - 1;
  if (p.indexCurrentGameLevel >= lastIndex) {
    // The last level of the campaign was won: a lap is complete. The current
    // index stays; the next LoadNextGameLevel wraps it to 0.
    p.indexLastLevel = 0;
    // The flags are indexed by world and not by lap, so they must be cleared here or the new lap
    // would find its stops already played.
    CoinMath::AddTo(p.laps, 1);
    ResetSpinWheels();
    ResetKnives();
    // Tested first because calling an empty std::function throws.
    if (onLogEvent) onLogEvent("full_lap", "next_lap", p.laps);
  } else if (p.indexCurrentGameLevel == p.indexLastLevel) {
    // Only a win on the frontier level unlocks another; replaying an earlier level leaves the
    // progress as it is.
    p.indexLastLevel += 1;
  }
}
