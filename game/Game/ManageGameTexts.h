#pragma once
#include <string>

#include <eng/core.h>

// Floating damage numbers of a battle. Minimal until the result screens and
// pickups exist: showing a text does nothing.
class ManageGameTexts : public eng::Component {
 public:
  static inline eng::Ref<ManageGameTexts> Instance;

  void Awake() override { Instance = this; }
  void OnDestroy() override {
    if (Instance == this) Instance.reset();
  }

  // type 0: near a fortress (size: its rectangle); any other type: near a unit.
  void InstantiateGameText(eng::Vector3 position, eng::Vector2 size, const std::string& text, eng::Color color,
                           int type) {
    (void)position;
    (void)size;
    (void)text;
    (void)color;
    (void)type;
  }
};
