#pragma once
#include <vector>

#include "Scriptables/Card.h"

// The spell card catalog (EstadoJuego::cards): the 25 cards, ids 0 to 24.
class Cards {
 public:
  std::vector<Card> cards;

  // The card of the list with that id (searched in list order), or none.
  const Card* GetCardById(int id) const;
  Card* GetCardById(int id);
  // The card whose cardName is exactly `name`, or none.
  const Card* GetCardByName(const std::string& name) const;
  // True when some card is ready to unlock or upgrade (the main menu's advice marker).
  bool ActiveAdviceIco() const;
};
