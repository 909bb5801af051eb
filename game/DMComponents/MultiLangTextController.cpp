#include "DMComponents/MultiLangTextController.h"

#include "Managers/EstadoJuego.h"

namespace {
constexpr int kEnglish = 1;
}

bool MultiLangTextController::IsEnglish() {
  const EstadoJuego* state = EstadoJuego::estadoJuego.get();
  return (state ? state->languageDetected : kEnglish) == kEnglish;
}

void MultiLangTextController::Awake() { myMLText = GetComponent<MultiLangText>(); }

void MultiLangTextController::Start() {
  if (IsEnglish() && !hasBeenUpdated)
    if (MultiLangText* label = Label()) label->text = label->englishText;
}

void MultiLangTextController::UpdateMLTexts() {
  if (IsEnglish())
    if (MultiLangText* label = Label()) label->text = label->englishText;
  hasBeenUpdated = true;
}

void MultiLangTextController::UpdateMLTexts(const std::string& spanishText, const std::string& englishText) {
  if (MultiLangText* label = Label()) label->text = IsEnglish() ? englishText : spanishText;
  hasBeenUpdated = true;
}

// The label is found when the controller wakes; code may fill a label whose
// object has not been active yet, so look it up on demand as well.
MultiLangText* MultiLangTextController::Label() {
  if (!myMLText) myMLText = GetComponent<MultiLangText>();
  return myMLText.get();
}
