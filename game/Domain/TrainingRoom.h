#pragma once
#include <optional>

#include "Domain/AttrTypes.h"
#include "Domain/DateTime.h"

class Unit;

// One of the eight training rooms: the battle-pass level from which it can be
// unlocked, the unit and attribute in training and the start of the training.
struct TrainingRoom {
  int numRoom = 0;
  int minBattlePassLevel = 0;
  int idUnit = -1;  // -1 = free
  std::optional<UnitAttrTypes> attrTypeSelected;
  DateTime startTime;
  bool unlocked = false;

  // An empty slot (filled by the load).
  TrainingRoom() = default;
  // Room `numRoom` as a new game has it: free, unlocked only when it needs no battle-pass level.
  explicit TrainingRoom(int numRoom);

  // Battle-pass level from which room n can be unlocked: 0, 5, 10, 15, 20, 30, 40, 50.
  static int MinBattlePassLevelOf(int numRoom);

  bool IsFree() const { return idUnit < 0; }
  // Starts training the unit's attribute at `now`, the game clock's reading.
  // True when the room changed: the caller saves. Without a reading (the
  // clock is not set yet) the room stays as it is, an error is logged and
  // false is returned.
  [[nodiscard]] bool OccupiesRoom(const Unit& unit, std::optional<UnitAttrTypes> attrType,
                                  const std::optional<DateTime>& now);
  // Frees the room; the caller saves.
  void FreeRoom();
};
