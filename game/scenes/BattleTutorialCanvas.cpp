/*
 * Builds the first-run tutorial's widget tree in code and stores its pieces in the fields of the
 * ManageGameTutorial on the root canvas. Taps and typing go back to that controller through
 * callbacks, so this code holds no step logic. Every text comes from the current content; when
 * there is none, the same widgets are built with default texts, so the controller's arrays are
 * still filled. The heads-up managers' buttons are read once during the build, so they have to
 * exist before it runs.
 */
#include "scenes/BattleTutorialCanvas.h"

#include <string>

#include <eng/ui.h>

#include "DMComponents/MultiLangText.h"
#include "DMComponents/MultiLangTextController.h"
#include "Game/ManageGameBackgrounds.h"
#include "Game/ManageGameCards.h"
#include "Game/ManageGameMana.h"
#include "Game/ManageGameTutorial.h"
#include "Game/ManageGameUnits.h"
#include "Scriptables/TutorialTexts.h"
#include "UI/UiKit.h"
#include "content/Startup.h"

namespace scenes {

namespace {

// Above the battle's heads-up canvas (10), the dark veil of the battle's end
// (20) and the result screens (22), so the closing story shows over the
// veil; below the pause screen (30).
constexpr int kSortingOrder = 25;

// Where the step buttons lie until the tutorial moves them over the heads-up
// widgets they point at, in pixels from the screen centre.
constexpr eng::Vector2 kManaBallAt{-820, -420};
constexpr eng::Vector2 kFirstArmySlotAt{-135, -444};
constexpr eng::Vector2 kCardsAt{650, -440};
// Same row as kCardsAt: the 500 wide cards ring covers x 400 to 900, and this 116 wide ring covers
// 427 to 543, inside its left end.
constexpr eng::Vector2 kFirstCardAt{485, -440};

// The panel covers y 180 to 420, while the story pictures reach up to y 110, so a line and the
// pictures can show together.
constexpr eng::Vector2 kPanelAt{0, 300};
constexpr eng::Vector2 kPanelSize{1240, 240};
constexpr float kTextInset = 30;  // the narrator's line from the scroll's edges

// Lives at namespace scope because Line() and the fallbacks below hand out references to it; a
// local would dangle.
const BilingualText kNoText{};
const eng::Color kHintInk = eng::Color::FromBytes(150, 70, 20);

// Gives line k, or kNoText when there are no texts or k is out of range, so a content with fewer
// lines than panels leaves the last panels wordless. The reference points into `texts` and lasts
// only as long as it does.
const BilingualText& Line(const TutorialTexts* texts, int k) {
  if (!texts || k < 0 || k >= int(texts->narratorTexts.size())) return kNoText;
  return texts->narratorTexts[std::size_t(k)];
}

// Gets from a label's language controller to the text component on the same object, which is what
// the tutorial's fields store.
eng::Text* LabelText(MultiLangTextController* controller) { return controller->GetComponent<MultiLangText>(); }

// A step button: a bright ring over the widget the player must tap next.
eng::GameObject* StepButton(const std::string& name, eng::GameObject* canvas, eng::Vector2 at, eng::Vector2 size,
                            ManageGameTutorial* tutorial) {
  // Every ring calls the same NextStep(), so a ring doesn't say which step it belongs to: the
  // tutorial has to show only the one that fits the current step.
  eng::Button* button = ui::AddButton(name, canvas, at, size, "", "", [tutorial] { tutorial->NextStep(); },
                                      "tutorial/pointer_ring");
  button->gameObject()->SetActive(false);
  return button->gameObject();
}

// Fills the intro fields of `tutorial`. Both `texts` and `content` may be null: the labels then
// get kNoText and the avatar buttons an empty picture key.
void BuildIntro(eng::GameObject* canvas, ManageGameTutorial* tutorial, const TutorialTexts* texts,
                const Content::GameContent* content) {
  eng::GameObject* intro = ui::Node("IntroStep", canvas, {0, 0}, {1100, 720});
  ui::AddImage(intro, eng::Color{}, "ui/panel");  // takes the taps around the panel's widgets
  tutorial->introStep = intro;

  const BilingualText& welcome = texts ? texts->introText : kNoText;
  tutorial->introText = LabelText(ui::AddLabel(ui::Node("IntroText", intro, {0, 240}, {980, 160}), welcome.spanish,
                                               welcome.english, 34, eng::TextAnchor::MiddleCenter, ui::kDarkInk));

  eng::GameObject* fieldGo = ui::Node("NicknameInput", intro, {0, 95}, {560, 80});
  ui::AddImage(fieldGo, eng::Color{}, "ui/panel_dark");
  eng::GameObject* textGo = eng::CreateUiObject("Text", fieldGo);
  ui::Stretch(textGo, 14);
  // Plain text, not a bilingual label as the placeholder is: what the player types has no
  // translation.
  eng::Text* typed = ui::AddText(textGo, "", 36, eng::TextAnchor::MiddleCenter);
  const BilingualText& placeholderText = texts ? texts->nicknamePlaceholder : kNoText;
  eng::GameObject* placeholderGo = eng::CreateUiObject("Placeholder", fieldGo);
  ui::Stretch(placeholderGo, 14);
  eng::Text* placeholder = LabelText(ui::AddLabel(placeholderGo, placeholderText.spanish, placeholderText.english, 36,
                                                  eng::TextAnchor::MiddleCenter, eng::Color::FromBytes(150, 150, 165)));
  placeholder->fontStyle = eng::FontStyle::Italic;
  auto* field = fieldGo->AddComponent<eng::InputField>();
  field->textComponent = typed;
  field->placeholder = placeholder;
  // The new value is dropped because the tutorial reaches the field itself through nicknameInput,
  // so that field must be set before the player can type.
  field->onValueChanged.AddListener([tutorial](const std::string&) { tutorial->SelectName(); });
  tutorial->nicknameInput = field;

  tutorial->nicknameHint =
      LabelText(ui::AddLabel(ui::Node("NameHint", intro, {0, 25}, {760, 44}), "", "", 28,
                             eng::TextAnchor::MiddleCenter, kHintInk));

  // Index 0 goes to x -150 and any other index to x 150, so this layout serves two avatars; a
  // third would land on top of the second.
  for (int i = 0; i < ManageGameTutorial::NUM_AVATARS; ++i) {
    std::string picture;
    // When the content has fewer avatars than NUM_AVATARS the button is still made, which keeps
    // button, ring and avatar index in step.
    if (content && i < int(content->onlineAssets.avatars.size()))
      picture = content->onlineAssets.avatars[std::size_t(i)].avatar;
    eng::Button* avatar = ui::AddButton("Avatar" + std::to_string(i), intro, {i == 0 ? -150.f : 150.f, -125},
                                        {170, 170}, "", "", [tutorial, i] { tutorial->SelectAvatar(i); }, picture);
    // 206 against the button's 170 leaves 18 pixels of ring showing on each side. It takes no
    // raycasts, so a tap on it still reaches the avatar button.
    eng::GameObject* ring = ui::Node("Ring", avatar->gameObject(), {0, 0}, {206, 206});
    ui::AddImage(ring, ui::kAccent, "tutorial/avatar_ring")->raycastTarget = false;
    ring->SetActive(false);
    tutorial->selectedAvatarRings[std::size_t(i)] = ring;
  }

  const BilingualText& confirm = texts ? texts->confirmButton : kNoText;
  eng::Button* confirmButton = ui::AddButton("SetAvatarAndNameButton", intro, {0, -290}, {380, 90}, confirm.spanish,
                                             confirm.english, [tutorial] { tutorial->SetNameAndAvatar(); });
  // Starts disabled, so a tap can't confirm until the button is made interactable through
  // setAvatarAndNameButton.
  confirmButton->interactable = false;
  tutorial->setAvatarAndNameButton = confirmButton;
}

}  // namespace

// Any manager may be null: its widget fields, or the canvasTutorial link, are then simply not set.
// The returned controller belongs to the canvas and goes away with it.
ManageGameTutorial* BuildBattleTutorialCanvas(ManageGameBackgrounds* backgrounds, ManageGameUnits* units,
                                              ManageGameCards* cards, ManageGameMana* mana) {
  // The tutorial keeps a pointer into this content, not a copy, so the content must outlive the
  // canvas.
  const Content::GameContent* content = Content::Current();
  const TutorialTexts* texts = content ? &content->tutorial : nullptr;

  // Placed like the heads-up canvas, so the step buttons lie over its widgets.
  eng::GameObject* canvas = eng::CreateUiObject("CanvasTutorial", nullptr);
  auto* canvasComponent = canvas->AddComponent<eng::Canvas>();
  canvasComponent->renderMode = eng::RenderMode::ScreenSpaceOverlay;
  canvasComponent->sortingOrder = kSortingOrder;
  auto* tutorial = canvas->AddComponent<ManageGameTutorial>();
  tutorial->backgroundsManager = backgrounds;
  tutorial->unitsManager = units;
  tutorial->cardsManager = cards;
  tutorial->manaManager = mana;
  tutorial->texts = texts;
  // Without texts the controller keeps its own default length.
  if (texts) tutorial->nicknameMaxLength = texts->nicknameMaxLength;
  tutorial->switchSfx = "tutorial/card_switch";
  tutorial->storyBGM = "music/story";

  // Taps on the battle's own controls stop here while it is on.
  eng::GameObject* blocker = eng::CreateUiObject("InputBlocker", canvas);
  ui::Stretch(blocker);
  // Alpha 0 draws nothing; the image exists only to catch taps, so raycastTarget stays on here
  // while the decorative images below turn it off.
  ui::AddImage(blocker, eng::Color{0, 0, 0, 0});
  tutorial->inputBlocker = blocker;

  eng::GameObject* story = eng::CreateUiObject("StoryImages", canvas);
  ui::Stretch(story);
  for (int i = 0; i < ManageGameTutorial::NUM_STORY_IMAGES; ++i) {
    // Centres at -600, 0 and 600: pictures 520 wide leave gaps of 80. The row is balanced around
    // the centre for three pictures only.
    const float x = -600.f + 600.f * float(i);
    eng::GameObject* pictureGo = ui::Node("StoryImage" + std::to_string(i), story, {x, -60}, {520, 340});
    std::string sprite;
    BilingualText caption;
    if (texts && i < int(texts->storyImages.size())) {
      sprite = texts->storyImages[std::size_t(i)].sprite;
      caption = texts->storyImages[std::size_t(i)].caption;
    }
    // Hidden twice, by alpha 0 and by the inactive object, so showing a picture takes both
    // switching it on and raising its alpha.
    eng::Image* picture = ui::AddImage(pictureGo, eng::Color{1, 1, 1, 0}, sprite);
    picture->raycastTarget = false;
    ui::AddLabel(ui::Node("Caption", pictureGo, {0, -200}, {520, 44}), caption.spanish, caption.english, 28);
    pictureGo->SetActive(false);
    tutorial->storyImages[std::size_t(i)] = picture;
  }

  eng::GameObject* panels = eng::CreateUiObject("Texts", canvas);
  ui::Stretch(panels);
  for (int k = 0; k < ManageGameTutorial::NUM_TEXTS; ++k) {
    // All line panels share one position, so two active at once would cover each other.
    eng::GameObject* panel = ui::Node("TextPanel" + std::to_string(k), panels, kPanelAt, kPanelSize);
    ui::AddImage(panel, eng::Color{}, "ui/panel")->raycastTarget = false;
    // The sage covers x -605 to -415. The text is 1240 - 60 - 190 = 990 wide around x 95, so it
    // covers -400 to 590: 15 clear of the sage and 30 from the panel's right edge. Change these
    // numbers together.
    ui::AddImage(ui::Node("Sage", panel, {-510, 0}, {190, 190}), eng::Color{}, "tutorial/sage")->raycastTarget = false;
    const BilingualText& line = Line(texts, k);
    // The line keeps clear of the scroll's rolled rim (kTextInset on every side) and
    // shrinks a little when a long line (often the Spanish one) needs more room.
    eng::Text* text =
        LabelText(ui::AddLabel(ui::Node("Text", panel, {95, 0}, {kPanelSize.x - 2 * kTextInset - 190, kPanelSize.y - 2 * kTextInset}),
                               line.spanish, line.english, 34, eng::TextAnchor::MiddleLeft, ui::kDarkInk));
    // The maximum equals the label's own size of 34, so fitting can only shrink a line, never
    // enlarge a short one.
    text->resizeTextForBestFit = true;
    text->resizeTextMinSize = 24;
    text->resizeTextMaxSize = 34;
    // Text and panel are stored under the same k: the panel is what gets switched on, the text is
    // what it shows.
    tutorial->tutorialTexts[std::size_t(k)] = text;
    panel->SetActive(false);
    tutorial->tutorialTextsParents[std::size_t(k)] = panel;
  }

  tutorial->upgradeManaButton = StepButton("UpgradeManaButton", canvas, kManaBallAt, {200, 200}, tutorial);
  tutorial->instatiateWarriorButton =
      StepButton("InstatiateWarriorButton", canvas, kFirstArmySlotAt, {110, 122}, tutorial);
  tutorial->showCardsButton = StepButton("ShowCardsButton", canvas, kCardsAt, {500, 160}, tutorial);
  tutorial->useSpellButton = StepButton("UseSpellButton", canvas, kFirstCardAt, {116, 140}, tutorial);

  // Each widget is optional; where one is missing, its ring has only the fixed position above to
  // go by.
  if (mana && mana->manaBallButton) tutorial->manaBallWidget = mana->manaBallButton->gameObject();
  if (units && units->unitsButtons[0]) tutorial->firstUnitWidget = units->unitsButtons[0]->gameObject();
  if (cards && cards->cardsButtons[0]) {
    tutorial->firstCardWidget = cards->cardsButtons[0]->gameObject();
    // The cards ring points at the parent that holds the first card button, not at a single card.
    tutorial->cardsWidget = cards->cardsButtons[0]->gameObject()->parent();
  }

  const BilingualText& next = texts ? texts->nextButton : kNoText;
  // Centred at (500, 190), it straddles the panel's lower edge at y 180, near the right corner.
  eng::Button* nextButton =
      ui::AddButton("NextButton", canvas, {kPanelAt.x + 500, kPanelAt.y - 110}, {220, 76}, next.spanish, next.english,
                    [tutorial] { tutorial->NextStep(); }, "ui/button_green", 32);
  nextButton->gameObject()->SetActive(false);
  tutorial->nextButton = nextButton->gameObject();

  BuildIntro(canvas, tutorial, texts, content);

  // The intro panel isn't switched off by itself, unlike the lines, pictures and buttons, so it is
  // there as soon as the canvas is switched on.
  canvas->SetActive(false);
  if (backgrounds) backgrounds->canvasTutorial = canvas;
  return tutorial;
}

}  // namespace scenes
