#pragma once
#include <vector>

#include "Scriptables/Fortress.h"

// The fortress catalog (EstadoJuego::fortresses): the 15 fortresses, ids 0 to 14,
// taken by the player in id order.
class Fortresses {
 public:
  std::vector<Fortress> fortresses;

  // The fortress of the list with that id (searched in list order), or none.
  const Fortress* GetFortressById(int id) const;
  Fortress* GetFortressById(int id);
};
