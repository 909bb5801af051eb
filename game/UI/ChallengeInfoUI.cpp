/*
 * Draws one challenge row from the game state's record. OnLoad stores the kind and writes the
 * description, then UpdateStatus looks the record up and sets bar, percentage, mark and button;
 * call UpdateStatus again whenever the record changes. Scene references left unset are skipped.
 */
#include "UI/ChallengeInfoUI.h"

#include "DMComponents/MultiLangTextController.h"
#include "DMComponents/TweenyController.h"
#include "Managers/EstadoJuego.h"
#include "Utils/Utils.h"

namespace {

void SetActive(const eng::Ref<eng::GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}

}  // namespace

// Looked up on each call, so no pointer into the book is held between draws.
Challenge* ChallengeInfoUI::challenge() const {
  EstadoJuego* state = EstadoJuego::estadoJuego.get();
  if (!state || !kind_) return nullptr;
  return state->challenges.GetChallengeByType(*kind_);
}

std::string ChallengeInfoUI::ProgressText(float progress) {
  return std::to_string(int(progress * 100.0f)) + " %";
}

void ChallengeInfoUI::OnLoad(const Challenge& bound) {
  kind_ = bound.ChallengeType;
  if (mlText) mlText->UpdateMLTexts(bound.DescriptionEs, bound.DescriptionEn);
  UpdateStatus();
}

void ChallengeInfoUI::UpdateStatus() {
  const Challenge* c = challenge();
  if (!c) return;
  const float progress = c->GetProgress();
  if (slider) slider->SetValueWithoutNotify(progress);
  // Read back from the slider, so the percentage matches the value the bar holds; without a slider
  // the raw progress is used.
  const float shown = slider ? slider->value() : progress;
  if (progressText) progressText->text = ProgressText(shown);
  eng::Button* button = obtainButton ? obtainButton->GetComponent<eng::Button>() : nullptr;
  const bool achieved = c->IsAchieved();
  const bool claimable = achieved && !c->Obtained;
  SetActive(imageCheck, achieved && c->Obtained);
  if (slider) slider->gameObject()->SetActive(!claimable);
  SetActive(obtainButton, claimable);
  if (button) {
    if (claimable)
      Utils::EnableButton(button, false);
    else
      Utils::DisableButton(button, false);
  }
  if (tweenyButton) tweenyButton->SetEnabled(claimable);
}
