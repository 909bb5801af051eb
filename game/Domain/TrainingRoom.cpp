/*
 * Tracks who trains in a room and since when; the methods change the room's fields and leave
 * saving to the caller.
 */
#include "Domain/TrainingRoom.h"

#include <eng/log.h>

#include "Scriptables/Units.h"

// The steps widen after room 4: n = 4 gives 20, n = 5 gives 30.
int TrainingRoom::MinBattlePassLevelOf(int n) { return n <= 4 ? 5 * n : 10 * n - 20; }

TrainingRoom::TrainingRoom(int numRoom_)
    : numRoom(numRoom_), minBattlePassLevel(MinBattlePassLevelOf(numRoom_)), idUnit(-1) {
  unlocked = minBattlePassLevel == 0;
}

bool TrainingRoom::OccupiesRoom(const Unit& unit, std::optional<UnitAttrTypes> attrType,
                                const std::optional<DateTime>& now) {
  if (!now) {
    // A training started without the clock would count as finished at once.
    eng::Debug::LogError("TrainingRoom: the game clock is not set; the training was not started");
    return false;
  }
  idUnit = unit.id;
  attrTypeSelected = attrType;
  startTime = *now;
  return true;
}

// startTime keeps its old value, so read it just while the room is occupied.
void TrainingRoom::FreeRoom() {
  idUnit = -1;
  attrTypeSelected.reset();
}
