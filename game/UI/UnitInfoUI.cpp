/*
 * Redraws a unit's card from the game state each time it is enabled. CheckLockedUnit looks the
 * unit up by id, compares its collected cards with the number needed and takes one of two
 * branches. Both set the button, picture, markers, sparkle and text, so nothing from an earlier
 * draw lingers. Without a game state or a matching unit the card keeps its present look.
 */
#include "UI/UnitInfoUI.h"

#include <string>

#include "Managers/EstadoJuego.h"
#include "Scriptables/Units.h"

namespace {

constexpr int kPicture = 0;
constexpr int kUsableMarker = 1;
constexpr int kShortMarker = 2;
constexpr int kReadySparkle = 3;

const eng::Color kLit{1, 1, 1, 1};
const eng::Color kSilhouette{0, 0, 0, 1};

// Gives null for a missing child, which Show and Tint accept, so a card may have fewer pieces.
// Only the upper bound is checked: indexes must not be negative.
eng::GameObject* Child(eng::GameObject* go, int index) {
  return go && index < go->childCount() ? go->GetChild(index) : nullptr;
}

void Show(eng::GameObject* go, bool on) {
  if (go) go->SetActive(on);
}

void Tint(eng::GameObject* picture, eng::Color color) {
  if (auto* image = picture ? picture->GetComponent<eng::Image>() : nullptr) image->color = color;
}

}  // namespace

void UnitInfoUI::OnEnable() { CheckLockedUnit(); }

Unit* UnitInfoUI::unit() const {
  EstadoJuego* state = EstadoJuego::estadoJuego.get();
  return state && state->units ? state->units->GetUnitById(unitId) : nullptr;
}

bool UnitInfoUI::UnitOnTraining(int unitId) {
  EstadoJuego* state = EstadoJuego::estadoJuego.get();
  if (!state) return false;
  for (const TrainingRoom& room : state->trainingRooms)
    if (room.idUnit == unitId) return true;
  return false;
}

void UnitInfoUI::CheckLockedUnit() {
  const Unit* u = unit();
  if (!u) return;
  eng::GameObject* go = gameObject();
  auto* button = GetComponent<eng::Button>();
  eng::Text* text = countText ? countText.get() : go->GetComponentInChildren<eng::Text>(true);
  eng::GameObject* picture = Child(go, kPicture);
  eng::GameObject* sparkle = Child(go, kReadySparkle);
  // The sparkle is optional: a text or anything else in its place is left alone.
  if (sparkle && (sparkle->GetComponent<eng::Text>() || sparkle == (text ? text->gameObject() : nullptr)))
    sparkle = nullptr;

  const bool unlocked = u->IsUnlocked();
  // Enough cards is not the same as unlocked. A locked unit with 10 of 10 cards is a pressable
  // silhouette with the sparkle on an ordinary card, but on a training card it takes the other
  // branch and shows "10/10".
  if (u->GetCollectedCards() >= u->necessaryCards && (!isTraining || unlocked)) {
    // On a training card, a unit already in a training room cannot be pressed again.
    if (button) button->interactable = !(isTraining && UnitOnTraining(u->id));
    Tint(picture, unlocked ? kLit : kSilhouette);
    Show(sparkle, !unlocked);
    Show(Child(go, kUsableMarker), true);
    Show(Child(go, kShortMarker), false);
    if (text) text->text = std::to_string(u->manaCost);
  } else {
    if (button) button->interactable = false;
    Show(Child(go, kUsableMarker), false);
    Show(Child(go, kShortMarker), true);
    if (text) text->text = std::to_string(u->GetCollectedCards()) + "/" + std::to_string(u->necessaryCards);
    Tint(picture, kSilhouette);
    Show(sparkle, false);
  }
}
