/*
 * Leads the player through the first battle as a numbered series of steps. After the name and
 * avatar are set, NextStep raises tutorialStep and starts ShowText for it, which sets the clock,
 * swaps narrator panels and carries out the step's action in the battle. Most texts are typed out
 * first and then reveal the button that leads on; steps 5 and 6 move on by themselves. Steps that
 * wait ask Still before they continue. A defeat before the story steps reloads the battle through
 * GameOver and Retry.
 */
#include "Game/ManageGameTutorial.h"

#include <algorithm>
#include <eng/animation.h>
#include <eng/audio.h>
#include <eng/ui.h>
#include <eng/ui/rich_text_escape.h>

#include "DMComponents/MultiLangText.h"
#include "DMComponents/MultiLangTextController.h"
#include "Game/BattleState.h"
#include "Game/ManageGame.h"
#include "Game/ManageGameBackgrounds.h"
#include "Game/ManageGameCards.h"
#include "Game/ManageGameMana.h"
#include "Game/ManageGameUI.h"
#include "Game/ManageGameUnits.h"
#include "Domain/Nickname.h"
#include "Managers/EstadoJuego.h"
#include "Managers/Messages.h"
#include "Managers/NotificationCenter.h"
#include "Managers/SoundManager.h"
#include "Scriptables/TutorialTexts.h"
#include "UI/UiKit.h"

namespace {

constexpr const char* kLoadingScene = "LoadingGameScene";
constexpr const char* kBattleScene = "GameScene";
constexpr const char* kMenuScene = "MainScene";
constexpr const char* kNamePlaceholder = "playerName";
constexpr const char* kPauseButtonName = "ButtonPause";
constexpr const char* kSpeedButtonName = "ButtonSpeed";

// The enemy rush after the first summon: the enemy slots summoned together,
// then the real seconds waited.
struct RushEntry {
  std::vector<int> slots;
  float wait;
};
// The fifteen entries call for 24 units over 9.8 real seconds. A repeated slot is summoned again:
// {1, 1} asks for two units of slot 1.
const std::vector<RushEntry>& EnemyRush() {
  static const std::vector<RushEntry> rush = {
      {{1}, 0.5f},    {{0}, 0.5f},    {{1}, 0.5f},          {{0}, 0.5f},          {{0}, 0.5f},
      {{1}, 2.f},     {{0}, 0.5f},    {{0}, 0.5f},          {{0}, 0.5f},          {{1, 1}, 0.5f},
      {{2, 2}, 0.5f}, {{0}, 2.f},     {{2, 2}, 0.3f},       {{1, 0, 0}, 0.3f},    {{2, 0, 0, 0, 1}, 0.2f},
  };
  return rush;
}

EstadoJuego* State() { return EstadoJuego::estadoJuego.get(); }

void Show(const eng::Ref<eng::GameObject>& obj, bool on) {
  if (obj) obj->SetActive(on);
}

void ReplaceAll(std::string& text, const std::string& what, const std::string& with) {
  // An empty search string would match at every position, and the loop would not end.
  if (what.empty()) return;
  // The search resumes behind the inserted text. A player named "playerName" would otherwise be
  // found and replaced forever.
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
}

void ApplyLanguage(eng::Text* text) {
  if (!text) return;
  if (auto* controller = text->gameObject()->GetComponent<MultiLangTextController>()) controller->UpdateMLTexts();
}

void StopMusic() {
  if (SoundManager* sm = SoundManager::soundManager.get(); sm && sm->sourceMusic) sm->sourceMusic->Stop();
}

}  // namespace

void ManageGameTutorial::Start() {
  RegisterMessage(Msg::GameOver, [this] { GameOver(); });
  NotificationCenter::DefaultCenter()->AddObserver(this, Msg::GameOver);
  // The heads-up's pause and speed buttons, by their names when the scene did
  // not hand them over: a speed change would start the clock the steps stop.
  if (!pauseButton) pauseButton = eng::GameObject::FindByName(kPauseButtonName);
  if (!speedButton) speedButton = eng::GameObject::FindByName(kSpeedButtonName);
  Show(pauseButton, false);
  Show(speedButton, false);
  // The battle stands still until step 1. The intro text still types, because TypeText waits for
  // frames and not for game time.
  eng::Time::SetTimeScale(0);
  ApplyLanguage(introText.get());
  ShowTextByChar(introText.get());
  StopMusic();
  if (!battlefieldScroll) battlefieldScroll = eng::FindObjectOfType<eng::ScrollRect>(true);
  PlaceStepButtons();
  RefreshConfirm();
}

// Copies each widget's position once, at Start, so a widget that moves later is not followed. If
// either of a pair is missing, the button stays where the scene put it.
void ManageGameTutorial::PlaceStepButtons() {
  const auto over = [](const eng::Ref<eng::GameObject>& button, const eng::Ref<eng::GameObject>& widget) {
    if (button && widget) button->transform().SetPosition(widget->transform().position());
  };
  over(upgradeManaButton, manaBallWidget);
  over(instatiateWarriorButton, firstUnitWidget);
  over(showCardsButton, cardsWidget);
  over(useSpellButton, firstCardWidget);
}

void ManageGameTutorial::OnDestroy() {
  if (NotificationCenter* bus = NotificationCenter::DefaultCenter(false)) bus->RemoveObserver(this, Msg::GameOver);
}

// ---------------------------------------------------------------------------
// Nickname and avatar

std::string ManageGameTutorial::TypedNickname() const {
  return nicknameInput ? Nickname::Clean(nicknameInput->text()) : std::string();
}

// Length is counted in code points of the cleaned name, and without an EstadoJuego no name is
// accepted.
bool ManageGameTutorial::NicknameAccepted() const {
  const EstadoJuego* state = State();
  const std::string name = TypedNickname();
  return state && Nickname::CodePoints(name) <= nicknameMaxLength &&
         Nickname::Check(name, state->equipment.playerName) == Nickname::Verdict::Ok;
}

void ManageGameTutorial::SelectAvatar(int index) {
  if (index < 0 || index >= NUM_AVATARS) return;
  ui::ClickSound();
  for (int i = 0; i < NUM_AVATARS; ++i) Show(selectedAvatarRings[i], i == index);
  selectedAvatar = index;
  RefreshConfirm();
}

void ManageGameTutorial::SelectName() {
  // The field is cut without notifying, so this correction does not set off the input's own change
  // handler again.
  if (nicknameInput && Nickname::CodePoints(nicknameInput->text()) > nicknameMaxLength)
    nicknameInput->SetTextWithoutNotify(Nickname::Truncate(nicknameInput->text(), nicknameMaxLength));
  RefreshConfirm();
}

void ManageGameTutorial::RefreshConfirm() {
  const bool accepted = NicknameAccepted();
  if (setAvatarAndNameButton) setAvatarAndNameButton->interactable = accepted && selectedAvatar >= 0;
  if (!nicknameHint || !texts) return;
  const EstadoJuego* state = State();
  const BilingualText* hint = &texts->hintReady;
  // Declared outside the switch because hint may point to it until the end of the method.
  BilingualText ruleHint;
  // Name problems come before the avatar: an empty name with no avatar chosen shows the empty-name
  // hint, and the avatar hint appears once the name is fine. hintReady stays for a good name with
  // an avatar.
  switch (const Nickname::Verdict verdict =
              Nickname::Check(TypedNickname(), state ? state->equipment.playerName : std::string())) {
    case Nickname::Verdict::Empty: hint = &texts->hintEmptyName; break;
    case Nickname::Verdict::SameAsCurrent: hint = &texts->hintSameName; break;
    case Nickname::Verdict::TooLong:
      ruleHint = Nickname::Explain(verdict);
      hint = &ruleHint;
      break;
    case Nickname::Verdict::Ok:
      if (selectedAvatar < 0) hint = &texts->hintChooseAvatar;
      break;
  }
  if (auto* controller = nicknameHint->gameObject()->GetComponent<MultiLangTextController>())
    controller->UpdateMLTexts(hint->spanish, hint->english);
  else
    nicknameHint->text = MultiLangTextController::IsEnglish() ? hint->english : hint->spanish;
}

void ManageGameTutorial::SetNameAndAvatar() {
  EstadoJuego* state = State();
  // The conditions behind the button are tested again here, and the step must still be 0, so a
  // late call cannot rename the player in mid-tutorial.
  if (!state || tutorialStep != 0 || !NicknameAccepted() || selectedAvatar < 0) return;
  ui::ClickSound();
  state->equipment.playerName = TypedNickname();
  state->equipment.currentPlayerAvatar = selectedAvatar;
  if (ManageGame::Instance) ManageGame::Instance->UpdateProfile();
  if (nicknameInput && nicknameInput->isFocused()) nicknameInput->DeactivateInputField();
  Show(introStep, false);
  // The step stays 0 while text 0 is shown; its next button leads to step 1.
  ShowNarratorText(0, nextButton.get());
  BattleState::ResumeMusic();
}

// ---------------------------------------------------------------------------
// Narrator texts

void ManageGameTutorial::ShowTextByChar(eng::Text* text, eng::GameObject* then) {
  // One text types at a time. Stopping the old coroutine also means that its follow-up object is
  // not switched on.
  if (typingCoroutine) StopCoroutine(typingCoroutine);
  // emplace keeps the first entry for a label. TypeText overwrites the label, so a second showing
  // would otherwise start from a half-revealed text or one with the name already filled in.
  if (text) authoredTexts_.emplace(text, text->text);
  typingCoroutine = StartCoroutine(TypeText(eng::Ref<eng::Text>(text), eng::Ref<eng::GameObject>(then)));
}

// The label and follow-up are held as Ref because either may be destroyed between frames; the
// label is checked again after each wait.
eng::Routine ManageGameTutorial::TypeText(eng::Ref<eng::Text> text, eng::Ref<eng::GameObject> then) {
  if (!text) co_return;
  const EstadoJuego* state = State();
  const auto authored = authoredTexts_.find(text.get());
  std::string source = authored != authoredTexts_.end() ? authored->second : text->text;
  if (state && state->languageDetected == 1)
    if (const auto* label = text->gameObject()->GetComponent<MultiLangText>()) source = label->englishText;
  text->richText = true;
  // The name shows as the player typed it, never as markup.
  if (state) ReplaceAll(source, kNamePlaceholder, eng::EscapeRichText(state->equipment.playerName));

  // Shown characters first, the rest laid out but invisible, so the lines do
  // not jump while the text grows.
  const std::size_t length = eng::Utf16Length(eng::StripRichText(source));
  // Counts visible characters without markup: "<b>Hola</b>" takes 4 frames, not 11. The typing
  // speed follows the frame rate and goes on while the clock is stopped.
  for (std::size_t n = 1; n <= length; ++n) {
    if (!text) co_return;
    text->text = eng::RevealRichText(source, n);
    co_await eng::WaitForEndOfFrame{};
  }
  if (!text) co_return;
  // Leaves the plain text without the invisible remainder, and also covers an empty source, for
  // which the loop does not run.
  text->text = source;
  if (auto* animator = text->gameObject()->GetComponentInParent<eng::Animator>();
      animator && animator->HasState("SabioIdle"))
    animator->Play("SabioIdle");
  // Comes last, so a button passed as the follow-up cannot be pressed before the text is complete.
  if (then) then->SetActive(true);
}

void ManageGameTutorial::ShowNarratorText(int k, eng::GameObject* then) {
  if (k < 0 || k >= NUM_TEXTS) return;
  // The language must be applied before ShowTextByChar, which records the label's text as the
  // authored one.
  ApplyLanguage(tutorialTexts[k].get());
  Show(tutorialTextsParents[k], true);
  ShowTextByChar(tutorialTexts[k].get(), then);
}

void ManageGameTutorial::HidePanel(int k) {
  if (k >= 0 && k < NUM_TEXTS) Show(tutorialTextsParents[k], false);
}

eng::Routine ManageGameTutorial::FadeIn(eng::Ref<eng::Image> image, float duration) {
  if (!image) co_return;
  image->gameObject()->SetActive(true);
  // The picture's caption comes in with it.
  const auto show = [&image](float alpha) {
    image->color = eng::Color{1, 1, 1, alpha};
    for (eng::Text* caption : image->gameObject()->GetComponentsInChildren<eng::Text>()) caption->color.a = alpha;
  };
  // Starts fully transparent, since the object has just been switched on. The fade runs on game
  // time, so it stands still at time scale 0; a duration of 0 skips the loop and goes straight to
  // full opacity.
  show(0);
  float elapsed = 0;
  while (elapsed < duration) {
    co_await eng::NextFrame{};
    if (!image) co_return;
    elapsed += eng::Time::deltaTime();
    show(std::clamp(duration > 0 ? elapsed / duration : 1.f, 0.f, 1.f));
  }
  show(1);
}

// ---------------------------------------------------------------------------
// Steps

void ManageGameTutorial::NextStep() {
  // Refuses to move while a retry is pending or after the last step.
  if (retrying_ || tutorialStep >= LAST_STEP) return;
  Show(nextButton, false);
  // Raised before the coroutine starts, so ShowText already runs with tutorialStep at its own
  // step.
  ++tutorialStep;
  StartCoroutine(ShowText(tutorialStep));
}

void ManageGameTutorial::SetBattlefieldTouches(bool on) {
  if (!battlefieldScroll) return;
  if (auto* image = battlefieldScroll->GetComponent<eng::Image>()) image->raycastTarget = on;
}

// Text numbers fall behind step numbers: steps 1 to 5 show the text of their own number, 7 and 8
// show step - 1, and 10 to 15 show step - 2, because steps 6 and 9 have no text. Adding or
// removing a step means shifting the panel numbers after it.
eng::Routine ManageGameTutorial::ShowText(int step) {
  switch (step) {
    case 1:
      // The clock runs while the view goes to the enemy's fortress and stops again for the text.
      eng::Time::SetTimeScale(1);
      HidePanel(0);
      if (backgroundsManager) co_await backgroundsManager->ShowEnemyFortressOnly();
      if (!Still(1)) co_return;
      eng::Time::SetTimeScale(0);
      ShowNarratorText(1, nextButton.get());
      break;
    case 2:
      // From here the clock keeps running through step 6, so mana goes on growing while the next
      // texts are read; step 7 stops it.
      eng::Time::SetTimeScale(1);
      HidePanel(1);
      if (backgroundsManager) co_await backgroundsManager->ShowPlayerFortressOnly();
      if (!Still(2)) co_return;
      ShowNarratorText(2, nextButton.get());
      break;
    case 3:
      HidePanel(2);
      ShowNarratorText(3, upgradeManaButton.get());
      break;
    case 4:
      // An ordinary upgrade with its usual price and conditions; the step goes on whether or not
      // it was bought.
      if (manaManager) manaManager->ManaBallButton_Player();
      Show(upgradeManaButton, false);
      HidePanel(3);
      ShowNarratorText(4, instatiateWarriorButton.get());
      break;
    case 5:
      Show(instatiateWarriorButton, false);
      HidePanel(4);
      ApplyLanguage(tutorialTexts[5].get());
      Show(tutorialTextsParents[5], true);
      if (unitsManager) unitsManager->InstantiateUnitButton_Player(0);
      ShowTextByChar(tutorialTexts[5].get());
      // Lets the player act freely from here until step 10 puts the blocker back.
      Show(inputBlocker, false);
      co_await eng::WaitForSeconds{3};
      // This text has no button to follow it: the step moves on by itself after three seconds of
      // game time.
      if (Still(5)) NextStep();
      break;
    case 6:
      HidePanel(5);
      co_await eng::WaitForSecondsRealtime{0.5f};
      for (const RushEntry& entry : EnemyRush()) {
        // Asked before each group, so the rush breaks off once the step no longer holds.
        if (!Still(6)) co_return;
        for (int slot : entry.slots)
          if (unitsManager) unitsManager->InstantiateUnitButton_Enemy(slot);
        co_await eng::WaitForSecondsRealtime{entry.wait};
      }
      if (Still(6)) NextStep();
      break;
    case 7:
      // Battlefield touches stay off until step 9, while the player is led to the cards.
      SetBattlefieldTouches(false);
      eng::Time::SetTimeScale(0);
      ShowNarratorText(6, showCardsButton.get());
      break;
    case 8:
      eng::Time::SetTimeScale(1);
      Show(showCardsButton, false);
      if (switchButtonAnim && switchButtonAnim->HasState("ShowCards")) switchButtonAnim->Play("ShowCards");
      BattleState::PlaySfx(switchSfx, 0.3f);
      HidePanel(6);
      // Half a real second for the switch animation; the clock is stopped after it, not before.
      co_await eng::WaitForSecondsRealtime{0.5f};
      if (!Still(8)) co_return;
      ShowNarratorText(7, useSpellButton.get());
      eng::Time::SetTimeScale(0);
      break;
    case 9:
      SetBattlefieldTouches(true);
      eng::Time::SetTimeScale(1);
      Show(useSpellButton, false);
      HidePanel(7);
      // No button follows: the battle runs on, and the tutorial rests at step 9 until NextStep is
      // called again.
      if (cardsManager) cardsManager->InstantiateCardButton_Player(0);
      break;
    case 10:
      Show(inputBlocker, true);
      ShowNarratorText(8, nextButton.get());
      if (SoundManager* sm = SoundManager::soundManager.get(); sm && !storyBGM.empty())
        sm->PlaySelectedBGMWithFade(eng::AudioClip::Load(storyBGM), 0.3f, 1.5f);
      break;
    case 11:
      HidePanel(8);
      ShowNarratorText(9, nextButton.get());
      break;
    case 12:
    case 13:
    case 14:
      // Step 13, for example, hides panel 10, shows text 11 and fades in picture 1 over five
      // seconds. The fade is a coroutine of its own, so it runs alongside the typing.
      HidePanel(step - 3);
      ShowNarratorText(step - 2, nextButton.get());
      StartCoroutine(FadeIn(storyImages[std::size_t(step - 12)], 5));
      break;
    case 15:
      HidePanel(12);
      ShowNarratorText(13, nextButton.get());
      break;
    case 16:
      // The flag is static and the time scale is global, so both are reset before the scene is
      // left. nextScene has to be set before the loading scene starts.
      ManageGameUI::gameFinished = false;
      if (EstadoJuego* state = State()) state->nextScene = kMenuScene;
      eng::Time::SetTimeScale(1);
      eng::SceneManager::LoadScene(kLoadingScene);
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------
// Defeat

void ManageGameTutorial::GameOver() {
  if (retrying_ || tutorialStep >= FIRST_STORY_STEP) return;
  // A fortress that falls after the enemy's was already taken does not undo the victory.
  if (ManageGame::Instance && ManageGame::Instance->battleResult == 1) return;
  // Set before the coroutine starts, so another GameOver message during its one-second wait starts
  // no second reload and NextStep stands still.
  retrying_ = true;
  StartCoroutine(Retry());
}

eng::Routine ManageGameTutorial::Retry() {
  // A step may have stopped the clock: the wait below runs on game time.
  eng::Time::SetTimeScale(1);
  co_await eng::WaitForSeconds{1};
  // The battle is played again through the loading scene, which preloads the
  // units the battle needs; the first-run flag is still set, so the tutorial
  // starts over with the nickname panel.
  ManageGameUI::gameFinished = false;
  if (EstadoJuego* state = State()) state->nextScene = kBattleScene;
  // Set once more because a step's coroutine may have stopped the clock during the wait, and the
  // time scale would carry over into the next scene.
  eng::Time::SetTimeScale(1);
  eng::SceneManager::LoadScene(kLoadingScene);
}
