#pragma once
// The first-run tour of the main menu. It lives on the menu's tour object,
// which the menu shows while the first-run flag is set, and runs step 0 when
// that object is first shown. In twenty steps three narrators (the queen, the
// warriors' captain and the spells' keeper) show the cards won in the first
// battle, lead the player into the army screen to recruit and add a unit,
// into the spells screen to unlock and equip a card, and back to the play
// button. The army and spells screens follow through "NextWarriorsTutorialStep"
// (posted at the start of steps 7 to 11) and "NextSpellsTutorialStep" (steps
// 14 to 17).
//
// Guarantees:
// - Each step gives its line the player's language, makes its changes, types
//   the line with its narrator's mouth talking and, where the step says so,
//   offers Next (before the typing, so the player may go on at once, or after).
//   A step started while an earlier one still types lets both finish typing.
// - A highlight mask is a dark veil with a hole over one element, looked up by
//   name when the mask is shown and followed while it is shown. A tap in the
//   hole moves on (and presses a menu element's own button when the mask says
//   so). A mask whose element is not there shows no hole and offers Next, so a
//   missing screen never traps the player.
// - Steps beyond 19 do nothing. Nothing of the tour is saved: a later launch
//   with the first-run flag still set starts again from step 0.
#include <eng/core.h>
#include <eng/ui.h>

#include <array>
#include <vector>

#include "Managers/SoundManager.h"
#include "Scriptables/MenuTour.h"

class ManageMainSceneTutorial;

// One highlight mask: its object holds the hole (a Mask) with the veil drawn
// around it (an InvertedUIMask child) and, beside them, the tap catcher.
class TourHighlight : public eng::Component {
 public:
  MenuTour::MaskTarget target;
  eng::Ref<eng::RectTransform> hole;     // stencil hole, moved over the element
  eng::Ref<eng::RectTransform> veil;     // child of the hole, kept over the whole screen
  eng::Ref<eng::RectTransform> catcher;  // the ring that takes the tap in the hole
  eng::Ref<ManageMainSceneTutorial> tour;
  int index = 0;                         // the mask's number in the tour
  float padding = 18;                    // hole margin around the element, in reference pixels

  // Looks the element up by name (the first name found; exact names also
  // when hidden, a prefix only among shown objects) and places the hole.
  void OnEnable() override;
  // Keeps the hole over the element as the camera and the layout move.
  void LateUpdate() override;

  // The element the hole stands over now: the first found one shown; null when none.
  eng::GameObject* Current() const;
  bool Found() const { return !found_.empty(); }
  // The hole's rectangle on the screen, in pixels; empty when there is no hole.
  eng::Rect HoleOnScreen() const;

  // A tap in the hole.
  void Tap();

 private:
  void Place();
  std::vector<eng::Ref<eng::GameObject>> found_;
};

class ManageMainSceneTutorial : public eng::Component {
 public:
  static constexpr int NUM_STEPS = MenuTour::NUM_LINES;
  static constexpr int NUM_PANELS = MenuTour::NUM_PANELS;
  static constexpr int NUM_MASKS = MenuTour::NUM_MASKS;
  static constexpr int LAST_STEP = NUM_STEPS - 1;
  // Step 1's cards picture: shown this long after the line, for this long.
  static constexpr float PRIZE_DELAY = 1;
  static constexpr float PRIZE_SHOWN = 3;
  static constexpr float PRIZE_VOLUME = 0.3f;

  // ---- scene data ----
  eng::Ref<eng::GameObject> dialogBlackVeil;
  eng::Ref<eng::GameObject> nextButton;
  eng::Ref<eng::GameObject> queenCharacter, queenMouth;
  eng::Ref<eng::GameObject> warriorsCharacter, warriorsMouth;
  eng::Ref<eng::GameObject> spellsCharacter, spellsMouth;
  eng::Ref<eng::GameObject> cardsPrize;
  std::array<eng::Ref<eng::GameObject>, NUM_PANELS> textParents;
  std::array<eng::Ref<eng::GameObject>, NUM_MASKS> tutorialMasksObjects;
  std::array<eng::Ref<eng::Text>, NUM_STEPS> tutorialTexts;  // two-language labels
  SoundManager::Clip prizeSFX;
  int tutorialStep = 0;

  // Where each speech panel stands (reference pixels from the screen centre).
  std::array<eng::Vector2, NUM_PANELS> panelPlaces{};

  void Start() override;
  // Keeps the shown panel, its narrator and Next clear of the open hole.
  void LateUpdate() override;

  // The Next button and every hole: click, Next hidden, the next step runs.
  void NextStep();

  // The mask shown now, or null.
  TourHighlight* OpenMask() const;

  // Who speaks the line of `step` (a MenuTour::Narrator); -1 for a step
  // without typing or beyond the tour.
  static int NarratorOf(int step);

 private:
  eng::Routine RunStep(int step);
  void Seat(int panel);
};
