/*
 * Moves the fairground host's speech bubble and picks what it says. The authored lines are copied
 * into one list per kind, and a random draw from each language's list supplies the text. Showing a
 * message swaps the host's picture, clears the label, brings the bubble in and then types the new
 * line; hiding restores the idle picture and takes the bubble away.
 */
#include "Minigames/FerianteMessageManager.h"

#include <eng/ui.h>

#include <vector>

#include "DMComponents/MultiLangText.h"
#include "DMComponents/MultiLangTextController.h"
#include "DMComponents/TweenyCodeIA.h"

namespace {

// The member pointer selects the language, so both getters share this one draw. The empty check
// comes first because an empty list has no index to draw.
std::optional<std::string> Pick(const FerianteMessageList* list, std::vector<std::string> FerianteMessageList::*lines) {
  if (!list) return std::nullopt;
  const std::vector<std::string>& options = list->*lines;
  if (options.empty()) return std::nullopt;
  return options[std::size_t(eng::Random::Cosmetic().Range(0, int(options.size())))];
}

eng::Image* BubbleImage(const eng::Ref<eng::GameObject>& bubble) {
  return bubble ? bubble->GetComponent<eng::Image>() : nullptr;
}

void SetActive(const eng::Ref<eng::GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}

}  // namespace

void FerianteMessageManager::SetLines(const FerianteLines& lines) {
  for (std::size_t k = 0; k < kFerianteKinds.size(); ++k)
    if (FerianteMessageList* list = List(kFerianteKinds[k].type)) *list = lines.lists[k];
}

FerianteMessageList* FerianteMessageManager::List(FerianteMessageType type) {
  switch (type) {
    case FerianteMessageType::Welcome: return &welcomeMessages;
    case FerianteMessageType::Spinning: return &spinningMessages;
    case FerianteMessageType::Reward: return &rewardMessages;
    case FerianteMessageType::ExtraRound: return &extraRoundMessages;
    case FerianteMessageType::Goodbye: return &goodbyeMessages;
  }
  return nullptr;
}

const FerianteMessageList* FerianteMessageManager::GetMessageList(FerianteMessageType type) const {
  // Reuses the switch of List instead of repeating it; the cast only serves to find the address,
  // which goes back to the caller as const.
  return const_cast<FerianteMessageManager*>(this)->List(type);
}

std::optional<std::string> FerianteMessageManager::GetRandomSpanish(FerianteMessageType type) const {
  return Pick(GetMessageList(type), &FerianteMessageList::spanish);
}

std::optional<std::string> FerianteMessageManager::GetRandomEnglish(FerianteMessageType type) const {
  return Pick(GetMessageList(type), &FerianteMessageList::english);
}

eng::Routine FerianteMessageManager::ShowText(bool isIdleSprite, FerianteMessageType type) {
  SetActive(ferianteIdle, isIdleSprite);
  SetActive(ferianteFeliz, !isIdleSprite);
  // Emptied before the fades, so the bubble does not come back in carrying the previous line.
  if (ferianteText) ferianteText->UpdateMLTexts("", "");

  if (baseText && baseText->activeSelf()) {
    co_await TweenyCodeIA::Fade(BubbleImage(baseText), kFadeOutTime, 1, 0);
    co_await eng::WaitForSeconds{kPauseTime};
  }
  SetActive(baseText, true);
  co_await TweenyCodeIA::Fade(BubbleImage(baseText), kFadeInTime, 0, 1);

  // Each language is drawn on its own; the label keeps the player's one.
  const std::string spanish = GetRandomSpanish(type).value_or("");
  // A kind without lines gives an empty text here, not a missing value.
  const std::string english = GetRandomEnglish(type).value_or("");
  if (!ferianteText) co_return;
  ferianteText->UpdateMLTexts(spanish, english);
  co_await TweenyCodeIA::ShowTextByChar(ferianteText->GetComponent<MultiLangText>(), nullptr);
}

eng::Routine FerianteMessageManager::HideText() {
  SetActive(ferianteFeliz, false);
  SetActive(ferianteIdle, true);
  // The fade is awaited before the bubble is switched off; in the other order it would vanish at
  // once.
  co_await TweenyCodeIA::Fade(BubbleImage(baseText), kFadeOutTime, 1, 0);
  SetActive(baseText, false);
}
