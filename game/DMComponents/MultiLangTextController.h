#pragma once
#include <string>

#include <eng/core.h>

#include "DMComponents/MultiLangText.h"

// Switches the MultiLangText on its object to the detected language
// (EstadoJuego::languageDetected: 0 Spanish, 1 English; English when there is no
// game state). Text set through UpdateMLTexts before the label's first frame is
// kept: the switch at start only applies to labels that code has not filled.
class MultiLangTextController : public eng::Component {
 public:
  eng::Ref<MultiLangText> myMLText;
  bool hasBeenUpdated = false;

  void Awake() override;
  void Start() override;

  // In English the label shows its englishText; in Spanish it keeps its text.
  void UpdateMLTexts();
  // The label shows the version of the detected language.
  void UpdateMLTexts(const std::string& spanishText, const std::string& englishText);

  // True when the detected language is English (also when there is no game state).
  static bool IsEnglish();

 private:
  MultiLangText* Label();
};
