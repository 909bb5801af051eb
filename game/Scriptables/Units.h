#pragma once
#include <optional>
#include <vector>

#include "Scriptables/Unit.h"

// The unit catalog (EstadoJuego::units): the 67 warriors, ids 0 to 66, plus
// the two minions that the sorcerer summons. The minions carry the sorcerer's
// id 63 and minWorldToReward 0 (that is how a dying minion is told apart) and
// are therefore kept beside the list, never in it.
class Units {
 public:
  std::vector<Unit> units;
  std::optional<Unit> unitMinionOne;
  std::optional<Unit> unitMinionTwo;

  // The unit of the list with that id (searched in list order), or none.
  const Unit* GetUnitById(int id) const;
  Unit* GetUnitById(int id);
  // True when some unit is ready to unlock (the main menu's advice marker).
  bool ActiveAdviceIco() const;
};
