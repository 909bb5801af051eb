#pragma once
#include <eng/core.h>
#include <eng/ui.h>

#include <string>

// Types out the text of the label on its object when the object is first
// started: one character (UTF-16 unit, as the game's texts count) every
// 1 / typingSpeed seconds of game time. It types only once in its life.
class TypewriterEffect : public eng::Component {
 public:
  float typingSpeed = 50;  // characters per second
  std::string fullText;
  std::string currentText;
  eng::Ref<eng::Text> textComponent;

  void Start() override;

 private:
  eng::Routine Type();
};
