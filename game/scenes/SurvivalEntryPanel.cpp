#include "scenes/SurvivalEntryPanel.h"

#include <eng/core.h>
#include <eng/ui.h>

#include <functional>
#include <string>

#include "DMComponents/MultiLangTextController.h"
#include "UI/ManageCanvasSurvival.h"
#include "UI/UiKit.h"
#include "content/Startup.h"
#include "scenes/CollectionKit.h"

namespace scenes {

namespace {

using eng::GameObject;
using eng::Vector2;
using Screen = eng::Ref<ManageCanvasSurvival>;
using collection::Picture;

// The guide's art is 400 x 600.
constexpr Vector2 kGuideArt{400, 600};
// The board as authored; it rests at ManageCanvasSurvival::kSettledScale.
constexpr Vector2 kBoard{760, 520};

std::function<void()> Call(const Screen& screen, void (ManageCanvasSurvival::*op)()) {
  return [screen, op] {
    if (screen) (screen.get()->*op)();
  };
}

const SurvivalTexts::Line* LineAt(const std::vector<SurvivalTexts::Line>* lines, std::size_t i) {
  return lines && i < lines->size() ? &(*lines)[i] : nullptr;
}

// How a text's panel is drawn: its face, and the room its text leaves free
// (across, along and the lift of the text above the panel's centre).
struct PanelLook {
  const char* face;
  Vector2 margin;
  float lift;
};
// The board's scroll, its rollers at either end.
constexpr PanelLook kScroll{"abyss/scroll", {130, 60}, 0};
// The guide's bubble, its tail below.
constexpr PanelLook kBubble{"abyss/bubble", {70, 80}, 18};

// A text in a panel of its own; the text is the returned label, the panel its parent.
MultiLangTextController* TextPanel(const std::string& name, GameObject* parent, Vector2 at, Vector2 size,
                                   const PanelLook& look, int fontSize, const SurvivalTexts::Line* line) {
  GameObject* panel = ui::Node(name, parent, at, size);
  ui::AddImage(panel, eng::Color{1, 1, 1, 1}, look.face)->raycastTarget = false;
  GameObject* text = ui::Node("Text", panel, {0, look.lift}, {size.x - look.margin.x, size.y - look.margin.y});
  MultiLangTextController* label =
      ui::FittedLabel(text, line ? line->textES : "", line ? line->textEN : "", fontSize, ui::kDarkInk);
  panel->SetActive(false);
  return label;
}

// A button with its picture on the left and its two-language name on the right.
eng::Button* PicturedButton(const std::string& name, GameObject* parent, Vector2 at, Vector2 size,
                            const std::string& es, const std::string& en, std::function<void()> onClick,
                            const std::string& face, const std::string& picture) {
  eng::Button* button = ui::AddButton(name, parent, at, size, es, en, std::move(onClick), face, 34);
  GameObject* go = button->gameObject();
  const float side = size.y * 0.78f;
  Picture(ui::Node("Picture", go, {-size.x / 2 + 12 + side / 2, 0}, {side, side}), picture)->raycastTarget = false;
  eng::RectTransform::Of(go->FindChild("Text"))->SetOffsetMin({side + 18, 6});
  auto* text = go->FindChild("Text")->GetComponent<eng::Text>();
  text->resizeTextForBestFit = true;
  text->resizeTextMinSize = text->fontSize / 2;
  text->resizeTextMaxSize = text->fontSize;
  return button;
}

// The board that drops in on a normal visit: a title, one panel per short
// text, the used-up text's panel, and the start and tutorial buttons.
GameObject* BuildBoard(GameObject* parent, ManageCanvasSurvival* screen, const Screen& self,
                       const SurvivalTexts* texts) {
  GameObject* board = ui::Node("BaseInstructions", parent, {}, kBoard);
  Picture(board, "abyss/board");
  GameObject* title = ui::Node("Title", board, {0, 181}, {480, 60});
  ui::FittedLabel(title, "El abismo", "The abyss", 46, ui::kInk);
  ui::DarkRim(title);
  const std::size_t generic = texts && !texts->generic.empty() ? texts->generic.size() : 1;
  for (std::size_t i = 0; i < generic; ++i)
    screen->genericTexts.emplace_back(TextPanel("GenericText_" + std::to_string(i), board, {0, 40}, {640, 200},
                                                kScroll, 30, LineAt(texts ? &texts->generic : nullptr, i)));
  screen->usedUpText = TextPanel("UsedUpText", board, {0, 40}, {640, 200}, kScroll, 30,
                                 texts ? &texts->usedUp : nullptr);
  screen->tutorialButton =
      PicturedButton("ButtonTutorial", board, {-190, -180}, {300, 96}, "Guía", "Guide",
                     Call(self, &ManageCanvasSurvival::ShowTutorial), "ui/button_blue", "abyss/guide_book")
          ->gameObject();
  screen->startButton =
      PicturedButton("ButtonStart", board, {170, -180}, {340, 96}, "¡Entrar!", "Enter!",
                     Call(self, &ManageCanvasSurvival::Button_StartGame), "ui/button_green", "abyss/portal")
          ->gameObject();
  board->SetActive(false);
  return board;
}

// The guide with the bubbles he speaks in and his Next button.
void BuildGuide(GameObject* parent, ManageCanvasSurvival* screen, const SurvivalTexts* texts) {
  const float height = 760;
  const float scale = height / kGuideArt.y;
  GameObject* guide = ui::Node("DialogAbyssCharacter", parent, {-580, -90}, {kGuideArt.x * scale, height});
  Picture(guide, "abyss/guide");
  guide->SetActive(false);
  screen->dialogAbyssCharacter = guide;

  const Vector2 at{300, 160}, size{1080, 420};
  screen->notReadyText =
      TextPanel("NotReadyText", parent, at, size, kBubble, 46, texts ? &texts->notReady : nullptr);
  screen->notReadyTextParent = ManageCanvasSurvival::PanelOf(screen->notReadyText.get());
  for (std::size_t i = 0; i < SurvivalTexts::FIRST_VISIT_TEXTS; ++i) {
    MultiLangTextController* text = TextPanel("TutorialText_" + std::to_string(i), parent, at, size, kBubble, 46,
                                              LineAt(texts ? &texts->firstVisit : nullptr, i));
    screen->tutorialTexts.emplace_back(text);
    screen->tutorialTextParents.emplace_back(ManageCanvasSurvival::PanelOf(text));
  }
  eng::Button* next = PicturedButton("ButtonNext", parent, {560, -300}, {380, 110}, "Siguiente", "Next", {},
                                     "ui/button_green", "ui/arrow_right");
  next->gameObject()->SetActive(false);  // its action is set by each opening
  screen->nextButton = next->gameObject();
}

}  // namespace

GameObject* BuildSurvivalPanel(GameObject* canvasUI) {
  const Content::GameContent* content = Content::Current();
  const SurvivalTexts* texts = content && content->Loaded(SurvivalTexts::FILE_NAME) ? &content->survivalTexts : nullptr;

  GameObject* root = ui::Node("CanvasSurvival", canvasUI);
  ui::Stretch(root);
  root->SetActive(false);  // the opening runs each time the panel is shown, not as it is built
  auto* screen = root->AddComponent<ManageCanvasSurvival>();
  const Screen self(screen);
  screen->texts = texts;

  GameObject* veil = ui::Node("Veil", root);
  ui::Stretch(veil);
  ui::AddImage(veil, eng::Color{0.03f, 0.0f, 0.08f, 0.8f});  // takes the taps meant for the menu
  GameObject* panel = ui::Node("Panel", root);
  ui::Stretch(panel);

  screen->baseInstructions = BuildBoard(panel, screen, self, texts);
  BuildGuide(panel, screen, texts);

  const eng::Ref<GameObject> shown(root);
  ui::AsBack(ui::AddButton("ButtonClose", panel, {880, 350}, {110, 110}, "", "",
                           [shown] {
                             ui::ClickSound();
                             if (shown) shown->SetActive(false);
                           },
                           "ui/close"));
  return root;
}

}  // namespace scenes
