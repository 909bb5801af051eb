#pragma once
#include <string>

#include <eng/core.h>
#include <eng/ui.h>

// A floating number or word over a unit or a fortress. It sits on a child of
// a pooled text object; when the object is shown it writes its text and
// colour into its label, and the end of its animation hides the object.
class GameText : public eng::Component {
 public:
  // Name of the text's animation state and of its end event.
  static constexpr const char* kFloatState = "Float";
  static constexpr const char* kDeactiveEvent = "Deactive";

  eng::Ref<eng::Text> textComponent;
  std::string text;
  eng::Color color{1, 1, 1, 1};
  // Pixels per second the label rises while it shows (look only).
  float riseSpeed = 60;

  void Awake() override;
  void OnEnable() override;
  void Update() override;

  // Hides the pooled object (the nearest one with a pool mark, from this one up).
  void Deactive();

 private:
  eng::Vector3 restPosition_{};
  bool restKnown_ = false;
};
