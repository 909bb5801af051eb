#pragma once
#include <string>

#include <eng/core.h>
#include <eng/ui.h>

// A card pickup on the battle canvas: it flies up and away from where an enemy
// fell and counts one card when the player touches it.
class GameCard : public eng::Component, public eng::IPointerDownHandler {
 public:
  static constexpr float SPEED = 15;
  static constexpr float OFFSET_X = 200;
  static constexpr float OFFSET_Y = 400;
  static constexpr float LIMIT_Y = 300;

  std::string gotCardVFX;  // template shown where the card was picked up
  std::string gotCardSFX;  // sound played on pick-up
  eng::Ref<eng::RectTransform> myRT;
  // In the local coordinates of the pickup's parent (the container).
  eng::Vector3 startPosition{};
  eng::Vector3 targetPosition{};

  void Awake() override;
  void OnEnable() override;

  // Puts the pickup at the world position (in its parent's coordinates) and
  // picks the point it flies to.
  void SetValues(eng::Vector3 position);
  // A touch that begins on the pickup: effect, sound, one card, hidden.
  void PointerDown();
  void OnPointerDown(eng::PointerEventData& e) override;
  // Hides the pickup (its pool mark clears with it).
  void Hide();

 private:
  eng::Routine CheckLimit();
  eng::WaitForSeconds _waitTime_1{1};
};
