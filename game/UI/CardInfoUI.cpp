/*
 * Draws one card button from the catalog and the player's saved records, looking the card up
 * afresh on each redraw.
 */
#include "UI/CardInfoUI.h"

#include "Domain/CardAttributes.h"
#include "Managers/EstadoJuego.h"
#include "Scriptables/Card.h"
#include "Scriptables/Cards.h"
#include "Scriptables/CatalogState.h"

namespace {

const eng::Color kWhite{1, 1, 1, 1};

}  // namespace

void CardInfoUI::OnEnable() { UpdateButtonStatus(); }

Card* CardInfoUI::card() const {
  EstadoJuego* state = EstadoJuego::estadoJuego.get();
  return state && state->cards ? state->cards->GetCardById(cardId) : nullptr;
}

std::string CardInfoUI::CopiesText(const Card& card) {
  const std::string count = std::to_string(card.GetCollectedCards());
  return card.IsMaxLevelReached() ? count : count + "/" + std::to_string(Card::CARDS_PER_LEVEL);
}

bool CardInfoUI::IsUnlocked(const Card& card) {
  // A card without a saved record counts as locked.
  const CardAttributes* record = catalog_state::CardRecord(card.id);
  return record && record->unlocked;
}

void CardInfoUI::UpdateButtonStatus() {
  const Card* c = card();
  if (!c) return;
  if (cardCollecteds) cardCollecteds->text = CopiesText(*c);
  if (buttonImage) buttonImage->color = IsUnlocked(*c) ? kWhite : notUnlockedColor;
  // The badge is the second child, so a button with fewer than two children is left alone.
  if (gameObject()->childCount() > 1) gameObject()->GetChild(1)->SetActive(c->ReadyToUnlockOrUpgrade());
}
