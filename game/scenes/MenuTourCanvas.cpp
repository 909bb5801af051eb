/*
 * Builds the menu tour's canvas in code and fills the ManageMainSceneTutorial on its root with the
 * parts it works with: highlight masks, prize cards, narrators, speech panels and the Next button.
 * Texts, art, panel places and mask targets come from the MenuTour; when it is null or one of its
 * lists is too short, the objects are still made, with empty texts and sprite names. The root is
 * switched off before the manager is added and is returned that way, so the caller starts the tour
 * by activating it. Taps come back through the Next button and the highlight rings.
 */
#include "scenes/MenuTourCanvas.h"

#include <eng/audio.h>
#include <eng/ui.h>

#include <string>

#include "DMComponents/MultiLangText.h"
#include "DMComponents/MultiLangTextController.h"
#include "Scriptables/MenuTour.h"
#include "UI/ManageMainSceneTutorial.h"
#include "UI/UiKit.h"
#include "Utils/InvertedUIMask.h"
#include "content/Startup.h"

namespace scenes {

namespace {

using eng::GameObject;
using eng::Vector2;

constexpr Vector2 kPanelSize{1040, 230};
constexpr Vector2 kNarratorSize{260, 300};
constexpr Vector2 kNextSize{250, 86};
// The tutorial battle's prize: ten cards of this unit and of this spell.
constexpr int kPrizeUnit = 29;
// Zero is looked up as an id like any other here; it does not mean "no card".
constexpr int kPrizeCard = 0;

// Stands in for a missing text. As a named constant of the same type it lets the conditional
// expressions below bind a reference without copying, and that reference stays valid.
const BilingualText kNoText{};

// AddLabel returns the controller, but the manager stores the MultiLangText, which sits on the
// same object.
eng::Text* LabelText(MultiLangTextController* controller) { return controller->GetComponent<MultiLangText>(); }

GameObject* Stretched(const std::string& name, GameObject* parent) {
  GameObject* go = ui::Node(name, parent);
  ui::Stretch(go);
  return go;
}

// A narrator's portrait with its mouth (hidden until the narrator talks) over
// the portrait's closed mouth; `mouthAt` in pixels from the portrait's centre.
GameObject* Narrator(const std::string& name, GameObject* parent, const MenuTour::NarratorArt* art, Vector2 mouthAt,
                     GameObject** mouth) {
  // With null art the portrait and mouth are still created, so the manager's fields are set either
  // way. Each has its own active flag: showing the narrator leaves the mouth hidden until it is
  // switched on too.
  GameObject* go = ui::Node(name, parent, {}, kNarratorSize);
  ui::AddImage(go, eng::Color{}, art ? art->sprite : "")->raycastTarget = false;
  *mouth = ui::Node("Mouth", go, mouthAt, {40, 26});
  ui::AddImage(*mouth, eng::Color{}, art ? art->mouth : "")->raycastTarget = false;
  (*mouth)->SetActive(false);
  go->SetActive(false);
  return go;
}

// Highlight mask k: the hole (a stencil) with the veil around it and the ring
// that takes the tap in the hole.
GameObject* Highlight(int k, GameObject* parent, const MenuTour* tour, ManageMainSceneTutorial* manager) {
  GameObject* go = Stretched("Mask" + std::to_string(k), parent);
  auto* highlight = go->AddComponent<TourHighlight>();
  highlight->index = k;
  highlight->tour = manager;
  // When the tour lists fewer masks than there are highlights, the target keeps its default value.
  if (tour && k < int(tour->masks.size())) highlight->target = tour->masks[std::size_t(k)];

  // The hole and the ring both start with no size, so the highlight has to size and place them
  // through the rects stored below before they are of use.
  GameObject* hole = ui::Node("Hole", go, {}, {0, 0});
  ui::AddImage(hole, eng::Color{1, 1, 1, 1})->raycastTarget = false;
  // The white image is needed although it is not drawn, because the mask takes its shape from it.
  hole->AddComponent<eng::Mask>()->showMaskGraphic = false;
  // The veil has to be a child of the hole for the stencil to apply to it. It therefore moves
  // along with the hole, and the highlight is given both rects.
  GameObject* veil = ui::Node("Veil", hole, {}, ui::kReference);
  auto* veilImage = veil->AddComponent<InvertedUIMask>();
  veilImage->color = ui::kVeil;  // takes every tap outside the hole
  highlight->hole = eng::RectTransform::Of(hole);
  highlight->veil = eng::RectTransform::Of(veil);

  const eng::Ref<TourHighlight> self(highlight);
  // The ring is a sibling of the hole and not its child, so the mask does not clip it. The Ref
  // makes a tap do nothing once the highlight is gone.
  eng::Button* ring = ui::AddButton("HoleButton", go, {}, {0, 0}, "", "", [self] { if (self) self->Tap(); },
                                    "tour/hole_ring");
  ring->GetComponent<eng::Image>()->type = eng::Image::Type::Sliced;
  ring->transition = eng::Selectable::Transition::None;
  highlight->catcher = eng::RectTransform::Of(ring->gameObject());
  go->SetActive(false);
  return go;
}

// One prize card: the frame, the picture, the name and the "x10" ribbon.
void PrizeCard(GameObject* parent, Vector2 at, const std::string& frame, const std::string& picture,
               const std::string& es, const std::string& en) {
  GameObject* card = ui::Node("Card", parent, at, {300, 400});
  ui::AddImage(card, eng::Color{}, frame)->raycastTarget = false;
  eng::Image* image = ui::AddImage(ui::Node("Picture", card, {0, 40}, {230, 230}), eng::Color{}, picture);
  image->preserveAspect = true;
  image->raycastTarget = false;
  ui::AddLabel(ui::Node("Name", card, {0, -120}, {270, 54}), es, en, 30, eng::TextAnchor::MiddleCenter, ui::kDarkInk)
      ->UpdateMLTexts(es, en);
  // The ribbon is 70 high around y -205, from -240 to -170, so it straddles the card's bottom edge
  // at -200 and hangs 40 below it.
  GameObject* ribbon = ui::Node("Ribbon", card, {0, -205}, {220, 70});
  auto* ribbonImage = ui::AddImage(ribbon, eng::Color{}, "tour/prize_ribbon");
  ribbonImage->type = eng::Image::Type::Sliced;
  ribbonImage->raycastTarget = false;
  // The count is fixed text. Nothing here reads the number of cards awarded, so the two must be
  // changed together.
  ui::AddText(ui::Node("Count", ribbon, {0, 2}, {200, 60}), "x10", 40, eng::TextAnchor::MiddleCenter, ui::kInk);
}

GameObject* CardsPrize(GameObject* parent) {
  GameObject* go = ui::Node("CardsPrize", parent, {0, -170}, {900, 520});
  eng::Image* shine = ui::AddImage(ui::Node("Shine", go, {0, 0}, {720, 720}), eng::Color{1, 1, 1, 0.9f}, "prizes/shine");
  shine->preserveAspect = true;
  shine->raycastTarget = false;
  // Missing content or an unknown id leaves the pointers null. The card frames are then still
  // built, with an empty picture name and empty names.
  const Content::GameContent* content = Content::Current();
  const Unit* unit = content ? content->units.GetUnitById(kPrizeUnit) : nullptr;
  const Card* card = content ? content->cards.GetCardById(kPrizeCard) : nullptr;
  PrizeCard(go, {-190, 0}, "prizes/card_unit", unit ? "units/" + unit->name : "", unit ? unit->unitName : "",
            unit ? unit->unitNameEN : "");
  // The plain field names differ in language: a unit's unitName is the Spanish text, while a
  // card's cardName is the English one and cardNameES the Spanish. PrizeCard takes Spanish first.
  // The card's sprite path is used whole, whereas the unit's is built from its name.
  PrizeCard(go, {190, 0}, "prizes/card_spell", card ? card->cardSprite : "", card ? card->cardNameES : "",
            card ? card->cardName : "");
  go->SetActive(false);
  return go;
}

// Speech panel k: the panel, the speaker's name tag and the line.
GameObject* SpeechPanel(int k, GameObject* parent, const MenuTour* tour, ManageMainSceneTutorial* manager) {
  GameObject* panel = ui::Node("TextPanel" + std::to_string(k), parent, {}, kPanelSize);
  auto* image = ui::AddImage(panel, eng::Color{}, "tour/speech_panel");
  image->type = eng::Image::Type::Sliced;
  image->raycastTarget = false;
  const int speaker = ManageMainSceneTutorial::NarratorOf(k);
  // A negative speaker, or one beyond the narrators list, gives null art, and the name tag is then
  // built with an empty name.
  const MenuTour::NarratorArt* art =
      tour && speaker >= 0 && speaker < int(tour->narrators.size()) ? &tour->narrators[std::size_t(speaker)] : nullptr;
  // The tag is 56 high around y 118, from 90 to 146, so it sits across the panel's top edge at
  // 115.
  GameObject* tag = ui::Node("NameTag", panel, {-150, 118}, {560, 56});
  auto* tagImage = ui::AddImage(tag, eng::Color{}, "tour/name_tag");
  tagImage->type = eng::Image::Type::Sliced;
  tagImage->raycastTarget = false;
  const BilingualText& name = art ? art->name : kNoText;
  ui::AddLabel(ui::Node("Name", tag, {}, {520, 48}), name.spanish, name.english, 30, eng::TextAnchor::MiddleCenter,
               ui::kInk);
  const BilingualText& line = tour && k < int(tour->lines.size()) ? tour->lines[std::size_t(k)] : kNoText;
  // Stored under the same index as the panel, so step k finds its line. The text spans x -350 to
  // 490 in a panel from -520 to 520, which leaves 170 free on the left and 30 on the right.
  manager->tutorialTexts[std::size_t(k)] =
      LabelText(ui::AddLabel(ui::Node("Text", panel, {70, -4}, {840, 190}), line.spanish, line.english, 36,
                             eng::TextAnchor::MiddleLeft, ui::kDarkInk));
  panel->SetActive(k == 0);  // the tour opens on the first panel
  // The place is only recorded for the manager; the panel itself is built at the centre. Without
  // an entry in the list, panelPlaces keeps its default.
  if (tour && k < int(tour->panels.size())) manager->panelPlaces[std::size_t(k)] = tour->panels[std::size_t(k)].at;
  return panel;
}

}  // namespace

GameObject* BuildMenuTour(const MenuTour* tour) {
  GameObject* root = ui::OverlayCanvas("FirstTimeTutorial", kMenuTourSortingOrder);
  // Switching the root off first lets the manager start with all its fields set, when the caller
  // activates the tour.
  root->SetActive(false);
  auto* manager = root->AddComponent<ManageMainSceneTutorial>();
  if (tour) manager->prizeSFX = eng::AudioClip::Load(tour->prizeSound);

  GameObject* veil = Stretched("DialogBlackVeil", root);
  ui::AddImage(veil, ui::kVeil);  // the menu below takes no taps while the narrators talk
  manager->dialogBlackVeil = veil;

  GameObject* masks = Stretched("Masks", root);
  for (int k = 0; k < ManageMainSceneTutorial::NUM_MASKS; ++k)
    manager->tutorialMasksObjects[std::size_t(k)] = Highlight(k, masks, tour, manager);

  manager->cardsPrize = CardsPrize(root);

  GameObject* narrators = Stretched("Narrators", root);
  const auto art = [tour](int who) {
    return tour && who < int(tour->narrators.size()) ? &tour->narrators[std::size_t(who)] : nullptr;
  };
  // One variable serves all three calls. Each call overwrites it, so its value must be stored
  // before the next narrator is built.
  GameObject* mouth = nullptr;
  manager->queenCharacter = Narrator("Queen", narrators, art(MenuTour::QUEEN), {0, -5}, &mouth);
  manager->queenMouth = mouth;
  manager->warriorsCharacter = Narrator("Captain", narrators, art(MenuTour::WARRIORS), {0, -18}, &mouth);
  manager->warriorsMouth = mouth;
  manager->spellsCharacter = Narrator("Spellkeeper", narrators, art(MenuTour::SPELLS), {0, -11}, &mouth);
  manager->spellsMouth = mouth;

  GameObject* panels = Stretched("Texts", root);
  for (int k = 0; k < ManageMainSceneTutorial::NUM_PANELS; ++k)
    manager->textParents[std::size_t(k)] = SpeechPanel(k, panels, tour, manager);
  // The last step says its farewell without a panel of its own.
  const int last = ManageMainSceneTutorial::LAST_STEP;
  // The lines are indexed by step, so the farewell is the entry at LAST_STEP. Only its text is
  // registered with the manager, with no entry in textParents, and its object stays inactive.
  const BilingualText& farewell = tour && last < int(tour->lines.size()) ? tour->lines[std::size_t(last)] : kNoText;
  GameObject* farewellGo = ui::Node("FarewellText", panels, {}, kPanelSize);
  manager->tutorialTexts[std::size_t(last)] =
      LabelText(ui::AddLabel(farewellGo, farewell.spanish, farewell.english, 36));
  farewellGo->SetActive(false);

  const BilingualText& next = tour ? tour->nextButton : kNoText;
  const eng::Ref<ManageMainSceneTutorial> self(manager);
  eng::Button* nextButton = ui::AddButton("NextButton", root, {}, kNextSize, next.spanish, next.english,
                                          [self] { if (self) self->NextStep(); }, "ui/button_green", 38);
  // The button starts hidden at the root's centre, so it has to be activated before a tap can
  // reach NextStep.
  nextButton->gameObject()->SetActive(false);
  manager->nextButton = nextButton->gameObject();
  return root;
}

}  // namespace scenes
