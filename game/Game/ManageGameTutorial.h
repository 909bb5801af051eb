#pragma once
#include <array>
#include <map>
#include <string>

#include <eng/core.h>

#include "Domain/Nickname.h"

namespace eng {
class Animator;
class Button;
class Image;
class InputField;
class ScrollRect;
class Text;
}  // namespace eng

class ManageGameUnits;
class ManageGameCards;
class ManageGameBackgrounds;
class ManageGameMana;
struct TutorialTexts;

// The first battle of a new player, scripted. It sits on the tutorial canvas,
// which the battlefield switches on instead of the opening pan while the
// first-run flag is set, and starts on the canvas's first frame: the player
// picks a nickname and one of two avatars, is shown both fortresses, upgrades
// the mana ball, summons a warrior, survives a rush of enemy units, plays a
// spell card and fights on freely. After the victory (handed over by the
// result screen through NextStep) a short illustrated story leads to the main
// menu; a defeat plays the battle again through the loading scene.
//
// The narrator's lines are typed one character per frame, whatever the time
// scale; "playerName" in a line shows the chosen nickname.
class ManageGameTutorial : public eng::Component {
 public:
  static constexpr int NUM_TEXTS = 14;
  static constexpr int NUM_STORY_IMAGES = 3;
  static constexpr int NUM_AVATARS = 2;
  // The step the result screen's first-run victory leads into.
  static constexpr int FIRST_STORY_STEP = 10;
  static constexpr int LAST_STEP = 16;

  // ---- scene data ----
  eng::Ref<eng::GameObject> introStep;  // the nickname and avatar panel
  eng::Ref<eng::Text> introText;
  eng::Ref<eng::InputField> nicknameInput;
  eng::Ref<eng::Button> setAvatarAndNameButton;
  std::array<eng::Ref<eng::GameObject>, NUM_AVATARS> selectedAvatarRings;
  eng::Ref<ManageGameUnits> unitsManager;
  eng::Ref<ManageGameCards> cardsManager;
  eng::Ref<ManageGameBackgrounds> backgroundsManager;
  eng::Ref<ManageGameMana> manaManager;
  std::array<eng::Ref<eng::GameObject>, NUM_TEXTS> tutorialTextsParents;
  std::array<eng::Ref<eng::Text>, NUM_TEXTS> tutorialTexts;  // two-language labels
  std::array<eng::Ref<eng::Image>, NUM_STORY_IMAGES> storyImages;
  eng::Ref<eng::GameObject> speedButton;
  eng::Ref<eng::GameObject> pauseButton;
  eng::Ref<eng::GameObject> nextButton;
  eng::Ref<eng::GameObject> upgradeManaButton;
  eng::Ref<eng::GameObject> instatiateWarriorButton;
  eng::Ref<eng::GameObject> showCardsButton;
  eng::Ref<eng::GameObject> useSpellButton;
  eng::Ref<eng::GameObject> inputBlocker;
  std::string switchSfx;  // sound key of the card switch
  std::string storyBGM;   // music key of the closing story
  eng::Ref<eng::Animator> switchButtonAnim;
  // The battlefield's scroll view: its own image decides whether the field
  // takes touches. Looked up in the scene on the first frame when not set.
  eng::Ref<eng::ScrollRect> battlefieldScroll;
  // The battle's widgets the step buttons lie over: the buttons are moved
  // onto them on the first frame, once the battle has laid its slots out.
  eng::Ref<eng::GameObject> manaBallWidget;
  eng::Ref<eng::GameObject> firstUnitWidget;
  eng::Ref<eng::GameObject> cardsWidget;
  eng::Ref<eng::GameObject> firstCardWidget;
  // The hint under the nickname field (two-language label) and its words.
  eng::Ref<eng::Text> nicknameHint;
  const TutorialTexts* texts = nullptr;
  int nicknameMaxLength = Nickname::MAX_LENGTH;  // characters the field takes

  // ---- state ----
  int tutorialStep = 0;
  int selectedAvatar = -1;
  eng::Coroutine typingCoroutine;

  void Start() override;
  void OnDestroy() override;

  // Avatar buttons: marks avatar 0 or 1 as chosen.
  void SelectAvatar(int index);
  // The nickname field changed: cut to the longest name, the confirm button
  // and the hint follow.
  void SelectName();
  // Confirm button: takes the nickname and avatar and shows the first line.
  void SetNameAndAvatar();
  // Moves on to the next step (the next and step buttons; the first-run victory).
  void NextStep();
  // Types the label out, stopping a typing in progress; `then` is switched on at the end.
  void ShowTextByChar(eng::Text* text, eng::GameObject* then = nullptr);

  eng::Routine TypeText(eng::Ref<eng::Text> text, eng::Ref<eng::GameObject> then);
  // The picture turns white and fades in over `duration` seconds of game time.
  eng::Routine FadeIn(eng::Ref<eng::Image> image, float duration);

  // "GameOver" during the tutorial battle: the battle is played again.
  void GameOver();

  // The nickname typed so far, cleaned, and whether it may be confirmed.
  std::string TypedNickname() const;
  bool NicknameAccepted() const;
  bool Retrying() const { return retrying_; }

 private:
  eng::Routine ShowText(int step);
  eng::Routine Retry();
  // Applies the language to narrator line k, switches its panel on and types it.
  void ShowNarratorText(int k, eng::GameObject* then);
  void HidePanel(int k);
  void RefreshConfirm();
  void SetBattlefieldTouches(bool on);
  void PlaceStepButtons();
  // The step routine may go on: the step is still `step` and no retry runs.
  bool Still(int step) const { return tutorialStep == step && !retrying_; }

  bool retrying_ = false;
  // Each label's text as authored, kept from its first typing: a label typed
  // again starts from its line, not from the half-typed markup it shows.
  std::map<const eng::Text*, std::string> authoredTexts_;
};
