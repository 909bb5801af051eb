#pragma once
#include <cstdint>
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
  float riseSpeed = 120;
  // Seconds the label shows (its animation's length) and the share of them
  // at full strength; after that it fades out to nothing by the end.
  float lifeSeconds = 1;
  float fullShare = 0.5f;

  // The label's strength (alpha factor) `age` seconds after it was shown:
  // 1 until fullShare of its life, then linear down to 0 at lifeSeconds.
  float FadeAt(float age) const;

  void Awake() override;
  void OnEnable() override;
  void Update() override;

  // Hides the pooled object (the nearest one with a pool mark, from this one up).
  void Deactive();

 private:
  void ApplyFade();
  // The label's outline, if it has one: looked up again only when a component
  // was added or destroyed somewhere (eng::detail::HierarchyVersion).
  eng::Outline* FindOutline();
  eng::Ref<eng::Outline> outline_;
  std::uint64_t outlineVersion_ = 0;
  eng::Vector3 restPosition_{};
  float age_ = 0;
  eng::Color outlineColor_{};
  bool outlineKnown_ = false;
  bool restKnown_ = false;
};
