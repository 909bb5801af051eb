/*
 * Plays the menu's first-run tour from a table of steps. Start and NextStep launch RunStep, which
 * posts the step's message, applies its panel, mask and narrator changes in order, types the line
 * and then does what the row asks for afterwards. While a mask is on, its TourHighlight follows
 * one element of another scene, fits the hole around it and turns a tap into NextStep, or brings
 * up Next when there is no element. Seat keeps the panel, the narrators and Next together and away
 * from that hole, and LateUpdate repeats it each frame.
 */
#include "UI/ManageMainSceneTutorial.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "DMComponents/MultiLangTextController.h"
#include "DMComponents/TweenyCodeIA.h"
#include "Managers/Messages.h"
#include "Managers/NotificationCenter.h"
#include "UI/UiKit.h"

namespace {

// ---------------------------------------------------------------------------
// The twenty steps. Each names the message it posts first, the changes it
// makes before the typing (in order; WaitSecond pauses the step for one
// second of game time), whose voice types the line and what follows the line.

enum class Do { PanelOff, PanelOn, MaskOff, MaskOn, VeilOn, VeilOff, NarratorsOff, Queen, Warriors, Spells, NextOn,
                WaitSecond };
struct Change {
  Do what;
  int index = -1;  // the panel or mask
};
enum class Voice { None, Queen, Warriors, Spells };
// Next shows the button once the line is typed, and CardsPrize shows the prize before that. With
// Nothing, the step goes on through a NextOn change or a lit mask, except for the last step, which
// ends the tour.
enum class After { Nothing, Next, CardsPrize };

struct StepPlan {
  const char* posts;  // null: posts nothing
  std::vector<Change> changes;
  Voice voice;
  After after;
};

constexpr const char* kWarriors = Msg::NextWarriorsTutorialStep;
constexpr const char* kSpells = Msg::NextSpellsTutorialStep;

// A row's position is its step number, so the rows must stay in line with NUM_STEPS and
// tutorialTexts. Rows hold just the differences from the step before, so whatever one switches on
// a later one must switch off: mask 5 goes on in step 8, stays through step 9 and goes off in step
// 10.
const std::vector<StepPlan>& Plans() {
  using D = Do;
  // Static, because RunStep keeps a reference to its row across its waits.
  static const std::vector<StepPlan> plans = {
      /* 0 */ {nullptr, {{D::Queen}}, Voice::Queen, After::Next},
      /* 1 */ {nullptr, {{D::PanelOff, 0}, {D::PanelOn, 1}}, Voice::Queen, After::CardsPrize},
      /* 2 */ {nullptr, {{D::PanelOff, 1}, {D::PanelOn, 2}, {D::MaskOn, 0}, {D::VeilOff}}, Voice::Queen, After::Nothing},
      /* 3 */
      {nullptr,
       {{D::PanelOff, 2}, {D::MaskOff, 0}, {D::NarratorsOff}, {D::WaitSecond}, {D::Queen}, {D::PanelOn, 3},
        {D::MaskOn, 1}},
       Voice::Queen, After::Nothing},
      /* 4 */
      {nullptr,
       {{D::PanelOff, 3}, {D::MaskOff, 1}, {D::NarratorsOff}, {D::VeilOn}, {D::Warriors}, {D::PanelOn, 4}, {D::NextOn}},
       Voice::Warriors, After::Nothing},
      /* 5 */
      {nullptr, {{D::PanelOff, 4}, {D::PanelOn, 5}, {D::MaskOn, 2}, {D::VeilOff}, {D::NextOn}}, Voice::Warriors,
       After::Nothing},
      /* 6 */
      {nullptr, {{D::PanelOff, 5}, {D::PanelOn, 6}, {D::MaskOff, 2}, {D::MaskOn, 3}}, Voice::Warriors, After::Nothing},
      /* 7 */
      {kWarriors, {{D::PanelOff, 6}, {D::PanelOn, 7}, {D::MaskOff, 3}, {D::MaskOn, 4}}, Voice::Warriors, After::Nothing},
      /* 8 */
      {kWarriors, {{D::PanelOff, 7}, {D::PanelOn, 8}, {D::MaskOff, 4}, {D::MaskOn, 5}}, Voice::Warriors, After::Nothing},
      /* 9 */ {kWarriors, {{D::PanelOff, 8}, {D::PanelOn, 9}}, Voice::Warriors, After::Nothing},
      /* 10 */
      {kWarriors, {{D::PanelOff, 9}, {D::PanelOn, 10}, {D::MaskOff, 5}, {D::MaskOn, 6}, {D::NextOn}}, Voice::Warriors,
       After::Nothing},
      /* 11 */
      {kWarriors,
       {{D::PanelOff, 10}, {D::PanelOn, 11}, {D::MaskOff, 6}, {D::MaskOn, 7}, {D::NarratorsOff}, {D::Queen}},
       Voice::Queen, After::Nothing},
      /* 12 */
      {nullptr,
       {{D::VeilOn}, {D::MaskOff, 7}, {D::PanelOff, 11}, {D::PanelOn, 12}, {D::NarratorsOff}, {D::Spells}, {D::NextOn}},
       Voice::Spells, After::Nothing},
      /* 13 */ {nullptr, {{D::VeilOff}, {D::PanelOff, 12}, {D::PanelOn, 13}, {D::MaskOn, 8}}, Voice::Spells, After::Nothing},
      /* 14 */
      {kSpells, {{D::PanelOff, 13}, {D::PanelOn, 14}, {D::MaskOff, 8}, {D::MaskOn, 9}}, Voice::Spells, After::Nothing},
      /* 15 */
      {kSpells, {{D::PanelOff, 14}, {D::PanelOn, 15}, {D::MaskOff, 9}, {D::MaskOn, 10}}, Voice::Spells, After::Nothing},
      /* 16 */
      {kSpells, {{D::MaskOff, 10}, {D::VeilOn}, {D::PanelOff, 15}, {D::PanelOn, 16}, {D::NextOn}}, Voice::Spells,
       After::Nothing},
      /* 17 */
      {kSpells,
       {{D::VeilOff}, {D::PanelOff, 16}, {D::PanelOn, 17}, {D::MaskOn, 11}, {D::NarratorsOff}, {D::Queen}},
       Voice::Queen, After::Nothing},
      /* 18 */
      {nullptr,
       {{D::MaskOff, 11}, {D::PanelOff, 17}, {D::NarratorsOff}, {D::WaitSecond}, {D::Queen}, {D::MaskOn, 12},
        {D::PanelOn, 18}},
       Voice::Queen, After::Nothing},
      /* 19 */ {nullptr, {{D::MaskOff, 12}, {D::NarratorsOff}, {D::PanelOff, 18}}, Voice::None, After::Nothing},
  };
  return plans;
}

void Show(const eng::Ref<eng::GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}

void ApplyLanguage(eng::Text* text) {
  if (!text) return;
  if (auto* controller = text->gameObject()->GetComponent<MultiLangTextController>()) controller->UpdateMLTexts();
}

// Whether `name` (a trailing '*' makes it a prefix) names `go`.
bool Names(const std::string& name, const eng::GameObject& go) {
  // Only the characters before the mark are compared: "Card*" matches both "Card" and "CardGold"
  // but not "Car", and a lone "*" matches any name.
  if (!name.empty() && name.back() == MenuTour::PREFIX_MARK)
    return go.name.compare(0, name.size() - 1, name, 0, name.size() - 1) == 0;
  return go.name == name;
}

bool IsPrefix(const std::string& name) { return !name.empty() && name.back() == MenuTour::PREFIX_MARK; }

// The first object of the scene that `name` names: pre-order over the scene's
// roots; a prefix only among shown objects.
eng::GameObject* FindInScene(const std::string& sceneName, const std::string& name) {
  eng::Scene* scene = eng::SceneManager::GetSceneByName(sceneName);
  if (!scene) return nullptr;
  const bool shownOnly = IsPrefix(name);
  for (eng::GameObject* root : scene->GetRootGameObjects()) {
    if (!root || root->IsDestroyed()) continue;
    eng::GameObject* hit = nullptr;
    root->Visit(!shownOnly, [&](eng::GameObject* go) {
      // An exact name may hit a hidden object, which Current then passes over until it is shown.
      // The RectTransform is required here because Place reads it without a test.
      if (Names(name, *go) && go->GetComponent<eng::RectTransform>() && (!shownOnly || go->activeInHierarchy())) {
        hit = go;
        return false;
      }
      return true;
    });
    if (hit) return hit;
  }
  return nullptr;
}

// The comparisons are strict, so rectangles that merely touch do not overlap. An empty one
// overlaps nothing, which lets Seat pass an empty hole when no mask is open.
bool Overlap(const eng::Rect& a, const eng::Rect& b) {
  return a.width > 0 && a.height > 0 && b.width > 0 && b.height > 0 && a.xMin() < b.xMax() && b.xMin() < a.xMax() &&
         a.yMin() < b.yMax() && b.yMin() < a.yMax();
}

// Where the narrator and Next stand beside a speech panel, and the space the
// three take together (reference pixels from the panel's centre).
constexpr eng::Vector2 kNarratorOffset{-600, 10};
constexpr eng::Vector2 kNextOffset{390, -150};
// Spans x from -760 to 530 and y from -200 to 180 around the panel's centre. It has to grow if one
// of the offsets above moves its object outside.
constexpr eng::Rect kPanelGroup{-760, -200, 1290, 380};

}  // namespace

// ---------------------------------------------------------------------------
// Highlight masks

void TourHighlight::OnEnable() {
  // The search runs once each time the mask is enabled, and found_ keeps the order of
  // target.names. An element created later is not picked up until the mask is enabled again.
  found_.clear();
  for (const std::string& name : target.names)
    if (eng::GameObject* go = FindInScene(target.scene, name)) found_.emplace_back(go);
  Place();
}

// Repeated each frame because the element can move, be hidden or go away while the mask is on.
void TourHighlight::LateUpdate() { Place(); }

// Earlier names win. A hidden element is skipped but stays in found_, so it can take the hole back
// when it is shown again.
eng::GameObject* TourHighlight::Current() const {
  for (const eng::Ref<eng::GameObject>& go : found_)
    if (go && go->activeInHierarchy()) return go.get();
  return nullptr;
}

eng::Rect TourHighlight::HoleOnScreen() const {
  if (!hole) return {};
  const eng::Vector2 at = hole->anchoredPosition(), size = hole->sizeDelta();
  // The hole's position is its centre: (100, 50) with a size of 40 by 20 gives a rectangle
  // starting at (80, 40).
  return {at.x - size.x / 2, at.y - size.y / 2, size.x, size.y};
}

void TourHighlight::Place() {
  auto* root = eng::RectTransform::Of(gameObject());
  if (!root || !hole) return;
  // These zeros stand when there is no element or a corner cannot be converted, and that closes
  // the hole.
  eng::Vector2 at{}, size{};
  if (eng::GameObject* element = Current()) {
    // The element's bounds on the screen, in this canvas's units.
    const eng::Rect onScreen = eng::RectTransform::Of(element)->screenRect();
    eng::Vector2 a{}, b{};
    if (eng::RectTransformUtility::ScreenPointToLocalPointInRectangle(root, onScreen.min(), &a) &&
        eng::RectTransformUtility::ScreenPointToLocalPointInRectangle(root, onScreen.max(), &b)) {
      at = {(a.x + b.x) / 2, (a.y + b.y) / 2};
      // Padding goes on both sides, so a width of 100 with padding 8 becomes 116. The absolute
      // value keeps the size positive whichever way round the corners come out.
      size = {std::abs(b.x - a.x) + 2 * padding, std::abs(b.y - a.y) + 2 * padding};
    }
  }
  hole->SetAnchoredPosition(at);
  hole->SetSizeDelta(size);
  if (veil) {
    // The veil covers the whole screen whatever its size, wherever the hole is.
    veil->SetAnchoredPosition({-at.x, -at.y});
    veil->SetSizeDelta(root->rect().size());
  }
  if (catcher) {
    catcher->SetAnchoredPosition(at);
    catcher->SetSizeDelta(size);
    const bool open = size.x > 0 && size.y > 0;
    // An empty hole switches the catcher off. SetActive is called just when the state changes,
    // since this runs each frame.
    if (catcher->gameObject()->activeSelf() != open) catcher->gameObject()->SetActive(open);
  }
  // No element, or one that went away, leaves no hole; the player goes on with Next.
  if (!Current() && tour && tour->nextButton && !tour->nextButton->activeSelf())
    tour->nextButton->SetActive(true);
}

void TourHighlight::Tap() {
  if (!isActiveAndEnabled() || !tour) return;
  eng::Button* own = nullptr;
  if (target.performsAction)
    if (eng::GameObject* element = Current()) own = element->GetComponent<eng::Button>();
  // The button is picked before NextStep, because the new step can close this mask or change what
  // Current returns. It is pressed afterwards, when the tour has already moved on, and tested
  // again in case the step removed it.
  const eng::Ref<eng::Button> pressed(own);
  tour->NextStep();
  if (pressed) pressed->Press();
}

// ---------------------------------------------------------------------------
// The tour

void ManageMainSceneTutorial::Start() { StartCoroutine(RunStep(tutorialStep)); }

void ManageMainSceneTutorial::NextStep() {
  ui::ClickSound();
  // Has to come before StartCoroutine: the new step may show Next in its first run, and hiding it
  // later would undo that.
  Show(nextButton, false);
  ++tutorialStep;
  StartCoroutine(RunStep(tutorialStep));
}

// Gives -1 for a step outside the table and also for step 19, which has no voice.
int ManageMainSceneTutorial::NarratorOf(int step) {
  if (step < 0 || step >= NUM_STEPS) return -1;
  switch (Plans()[std::size_t(step)].voice) {
    case Voice::Queen: return MenuTour::QUEEN;
    case Voice::Warriors: return MenuTour::WARRIORS;
    case Voice::Spells: return MenuTour::SPELLS;
    case Voice::None: break;
  }
  return -1;
}

// Rows that swap masks turn the old one off before the new one on, so the first active mask found
// here is the one the step means.
TourHighlight* ManageMainSceneTutorial::OpenMask() const {
  for (const eng::Ref<eng::GameObject>& mask : tutorialMasksObjects)
    if (mask && mask->activeSelf())
      if (auto* highlight = mask->GetComponent<TourHighlight>()) return highlight;
  return nullptr;
}

eng::Routine ManageMainSceneTutorial::RunStep(int step) {
  if (step < 0 || step >= NUM_STEPS) co_return;  // the tour is over
  const StepPlan& plan = Plans()[std::size_t(step)];
  // Goes out ahead of the changes, and so before this step's mask looks for its element.
  if (plan.posts) NotificationCenter::DefaultCenter()->PostNotification(this, plan.posts);
  const eng::Ref<eng::Text> line = tutorialTexts[std::size_t(step)];
  ApplyLanguage(line.get());

  // An index out of range, such as the default -1, gives an empty Ref, which Show ignores.
  const auto panel = [this](int k) -> eng::Ref<eng::GameObject> {
    return k >= 0 && k < NUM_PANELS ? textParents[std::size_t(k)] : eng::Ref<eng::GameObject>();
  };
  const auto mask = [this](int k) -> eng::Ref<eng::GameObject> {
    return k >= 0 && k < NUM_MASKS ? tutorialMasksObjects[std::size_t(k)] : eng::Ref<eng::GameObject>();
  };
  for (const Change& c : plan.changes) {
    switch (c.what) {
      case Do::PanelOff: Show(panel(c.index), false); break;
      case Do::PanelOn:
        Show(panel(c.index), true);
        // Seated at once so that the panel does not appear in an old place. In many rows the mask
        // opens after the panel, and LateUpdate then seats it again around the new hole.
        Seat(c.index);
        break;
      case Do::MaskOff: Show(mask(c.index), false); break;
      case Do::MaskOn: {
        const eng::Ref<eng::GameObject> m = mask(c.index);
        Show(m, true);
        // Read after Show, because the mask does its search in OnEnable.
        const TourHighlight* highlight = m ? m->GetComponent<TourHighlight>() : nullptr;
        if (!highlight || !highlight->Found()) Show(nextButton, true);  // nothing to tap: Next instead
        break;
      }
      case Do::VeilOn: Show(dialogBlackVeil, true); break;
      case Do::VeilOff: Show(dialogBlackVeil, false); break;
      case Do::NarratorsOff:
        Show(queenCharacter, false);
        Show(warriorsCharacter, false);
        Show(spellsCharacter, false);
        break;
      case Do::Queen: Show(queenCharacter, true); break;
      case Do::Warriors: Show(warriorsCharacter, true); break;
      case Do::Spells: Show(spellsCharacter, true); break;
      case Do::NextOn: Show(nextButton, true); break;
      // Holds back the rest of the row as well: steps 3 and 18 take down the panel, mask and
      // narrator, pause, and then bring in the queen and the next panel.
      case Do::WaitSecond: co_await eng::WaitForSeconds{1}; break;
    }
  }

  eng::GameObject* mouth = nullptr;
  switch (plan.voice) {
    case Voice::Queen: mouth = queenMouth.get(); break;
    case Voice::Warriors: mouth = warriorsMouth.get(); break;
    case Voice::Spells: mouth = spellsMouth.get(); break;
    case Voice::None: break;
  }
  // The step waits here until the line is typed, so whatever follows comes after the speech. A
  // step with no voice or no text goes straight on.
  if (plan.voice != Voice::None && line) co_await TweenyCodeIA::ShowTextByChar(line.get(), mouth);

  switch (plan.after) {
    case After::Nothing: break;
    case After::Next: Show(nextButton, true); break;
    case After::CardsPrize:
      // Next appears after the prize is gone, so the step lasts for the whole showing.
      co_await eng::WaitForSeconds{PRIZE_DELAY};
      Show(cardsPrize, true);
      if (SoundManager* sm = SoundManager::soundManager.get(); sm && prizeSFX) sm->playSfx(prizeSFX, PRIZE_VOLUME);
      co_await eng::WaitForSeconds{PRIZE_SHOWN};
      Show(cardsPrize, false);
      Show(nextButton, true);
      break;
  }
}

// ---------------------------------------------------------------------------
// Layout: the shown panel with its narrator and Next, clear of the hole

void ManageMainSceneTutorial::Seat(int k) {
  if (k < 0 || k >= NUM_PANELS || !textParents[std::size_t(k)]) return;
  // Starts from the stored place and not from where the panel is now; otherwise a panel moved to
  // the other half would flip back on the next frame.
  eng::Vector2 at = panelPlaces[std::size_t(k)];
  const TourHighlight* open = OpenMask();
  const eng::Rect hole = open ? open->HoleOnScreen() : eng::Rect{};
  // A panel at (0, 200) makes a group from y 0 to 380. If a hole at y 100 to 200 lies under it,
  // the mirrored group runs from -400 to -20 and is clear, so the panel moves to y -200. When both
  // places overlap the hole, it stays where it was.
  const auto group = [](eng::Vector2 c) {
    return eng::Rect{c.x + kPanelGroup.x, c.y + kPanelGroup.y, kPanelGroup.width, kPanelGroup.height};
  };
  // A panel that would cover the hole goes to the other half of the screen.
  if (Overlap(group(at), hole) && !Overlap(group({at.x, -at.y}), hole)) at.y = -at.y;
  eng::RectTransform::Of(textParents[std::size_t(k)].get())->SetAnchoredPosition(at);
  // Hidden narrators are moved too, so one that is switched on later in the step is already in
  // place.
  for (const eng::Ref<eng::GameObject>* narrator : {&queenCharacter, &warriorsCharacter, &spellsCharacter})
    if (*narrator) eng::RectTransform::Of(narrator->get())->SetAnchoredPosition(at + kNarratorOffset);
  if (nextButton) eng::RectTransform::Of(nextButton.get())->SetAnchoredPosition(at + kNextOffset);
}

void ManageMainSceneTutorial::LateUpdate() {
  // The highest shown index wins, and only that panel is seated, since the narrators and Next can
  // stand beside just one.
  for (int k = NUM_PANELS - 1; k >= 0; --k) {
    if (textParents[std::size_t(k)] && textParents[std::size_t(k)]->activeSelf()) {
      Seat(k);
      return;
    }
  }
}
