/*
 * Searches the card list by id, through the shared catalog lookup, or by exact name. The advice
 * check stops at the first card that is ready.
 */
#include "Scriptables/Cards.h"

#include "Domain/CatalogLookup.h"

const Card* Cards::GetCardById(int id) const { return catalog_lookup::FindById(cards, id); }

Card* Cards::GetCardById(int id) { return catalog_lookup::FindById(cards, id); }

const Card* Cards::GetCardByName(const std::string& name) const {
  for (const Card& card : cards) {
    if (card.cardName == name) return &card;
  }
  return nullptr;
}

bool Cards::ActiveAdviceIco() const {
  for (const Card& card : cards) {
    if (card.ReadyToUnlockOrUpgrade()) return true;
  }
  return false;
}
