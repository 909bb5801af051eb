#pragma once
// One spell card of the spell cards screen's list: the card's picture, its
// copies ("12/10", or "12" alone at the top level) and the ready badge.
//
// Guarantees:
// - The card is held by its catalog id and looked up on every use, so a
//   catalog that changes or goes away never leaves a dangling card behind;
//   with no catalog, or an id it lacks, the button shows nothing new.
// - The picture is drawn white for an owned card and in notUnlockedColor for
//   a locked one; child 1 of the button (the ready badge) is shown exactly
//   when the card has the copies for its next unlock or upgrade.
// - UpdateButtonStatus runs each time the object is enabled and whenever the
//   screen opens the card.
#include <eng/core.h>
#include <eng/ui.h>

#include <string>

class Card;

class CardInfoUI : public eng::Component {
 public:
  // ---- set on the scene object ----
  int cardId = -1;  // the card's catalog id
  eng::Ref<eng::Text> cardCollecteds;
  eng::Color notUnlockedColor{0.35f, 0.35f, 0.4f, 1};
  eng::Ref<eng::Image> buttonImage;

  void OnEnable() override;

  // Redraws the copies, the colour and the ready badge.
  void UpdateButtonStatus();

  // The card of the game state's catalog with cardId; null when there is none.
  Card* card() const;

  // The collected copies followed by "/10", or the count alone once the card
  // stands at its top level. The detail panel shows the same text.
  static std::string CopiesText(const Card& card);
  // Whether the player owns the card (its saved record says so).
  static bool IsUnlocked(const Card& card);
};
