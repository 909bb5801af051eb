#pragma once
#include <string>

#include <eng/core.h>
#include <eng/ui.h>

// A pickup on the battle canvas (a coin pack, a card): it flies up and away
// from where an enemy fell, hides itself once it is high enough, and counts
// for the player when touched.
class BattlePickup : public eng::Component, public eng::IPointerDownHandler {
 public:
  static constexpr float OFFSET_X = 200;
  static constexpr float OFFSET_Y = 400;
  static constexpr float LIMIT_Y = 300;

  eng::Ref<eng::RectTransform> myRT;
  // In the local coordinates of the pickup's parent (the container).
  eng::Vector3 startPosition{};
  eng::Vector3 targetPosition{};

  void Awake() override;
  void OnEnable() override;

  // Puts the pickup at the world position (in its parent's coordinates) and
  // picks the point it flies to.
  void SetValues(eng::Vector3 position);
  // A touch that begins on the pickup: effect, sound, counted, hidden.
  void PointerDown();
  void OnPointerDown(eng::PointerEventData& e) override;
  // Hides the pickup (its pool mark clears with it).
  void Hide();

 protected:
  // How fast it flies, the effect template and sound of a pick-up, and what
  // a pick-up counts.
  virtual float Speed() const = 0;
  virtual const std::string& PickedVFX() const = 0;
  virtual const std::string& PickedSFX() const = 0;
  virtual void Count() = 0;

 private:
  eng::Routine CheckLimit();
  eng::WaitForSeconds _waitTime_1{1};
};
