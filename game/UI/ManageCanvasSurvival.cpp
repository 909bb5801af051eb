/*
 * Drives the survival entry panel: each showing picks one of three openings from the campaign
 * progress and a saved flag, and two of them end in the same board drop. The typed texts and the
 * drop run as coroutines of this component, and the single next button has its action rebound for
 * the opening in use. CheckDailyGames has to run before StartDrop, because the end of the drop
 * reads the start button's active state to choose between a generic text and the used-up one.
 * Starting a run books it in the shared game state, then leaves through the loading scene.
 */
#include "UI/ManageCanvasSurvival.h"

#include <eng/ui.h>

#include <string>

#include "DMComponents/MultiLangTextController.h"
#include "DMComponents/TweenyCodeIA.h"
#include "Managers/EstadoJuego.h"
#include "Managers/Messages.h"
#include "Managers/NotificationCenter.h"
#include "Managers/SoundManager.h"
#include "Scriptables/Levels.h"
#include "Services/Analytics.h"
#include "content/Startup.h"

namespace {

constexpr const char* kNextScene = "SurvivalGameScene";
constexpr const char* kLoadingScene = "LoadingGameScene";

EstadoJuego* State() { return EstadoJuego::estadoJuego.get(); }

void Click() {
  if (SoundManager* sm = SoundManager::soundManager.get()) sm->playButton(0.7f);
}

void SetActive(eng::GameObject* go, bool on) {
  if (go) go->SetActive(on);
}
void SetActive(const eng::Ref<eng::GameObject>& go, bool on) { SetActive(go.get(), on); }

bool ActiveSelf(const eng::Ref<eng::GameObject>& go) { return go && go->activeSelf(); }

// Null for a missing list as well as for an index past its end; Say then uses the label's own
// texts, so a short list still leaves something to type.
const SurvivalTexts::Line* LineAt(const std::vector<SurvivalTexts::Line>* lines, std::size_t index) {
  return lines && index < lines->size() ? &(*lines)[index] : nullptr;
}

// The board's place `units` above its parent's centre, in reference pixels.
eng::Vector3 Above(float units) { return {0, units * ManageCanvasSurvival::kPixelsPerUnit, 0}; }
eng::Vector3 Scale(float s) { return {s, s, 1}; }

}  // namespace

// ---------------------------------------------------------------- opening

void ManageCanvasSurvival::OnEnable() { Opening(); }

void ManageCanvasSurvival::Opening() {
  // Whatever an earlier showing left on the panel (a first visit closed
  // half-way, a board mid-drop) is put away; each opening shows its own.
  SetActive(baseInstructions, false);
  SetActive(dialogAbyssCharacter, false);
  SetActive(notReadyTextParent, false);
  SetActive(nextButton, false);
  for (const eng::Ref<eng::GameObject>& panel : tutorialTextParents) SetActive(panel, false);

  EstadoJuego* state = State();
  // Without a game state the panel stays as cleared above: no texts, no board and no next button.
  if (!state) return;
  const SurvivalTexts* lines = Texts();

  // Progress is tested before the first-visit flag, so a player who looks in too early keeps the
  // flag and still gets the first-visit texts later.
  if (Levels::GetProgressWorld(true) == 0) {
    SetActive(dialogAbyssCharacter, true);
    SetActive(notReadyTextParent, true);
    // Not awaited, so the next button below can be pressed while the text is still being typed.
    StartCoroutine(Say(notReadyText.get(), lines ? &lines->notReady : nullptr));
    BindNext(&ManageCanvasSurvival::ClosePanel);
    SetActive(nextButton, true);
    return;
  }

  if (state->isFirstTimeSurvival) {
    state->isFirstTimeSurvival = false;
    state->Guardar();
    SetActive(dialogAbyssCharacter, true);
    // ShowTutorialStep swaps panels from step 1 on, so the panel of step 0 has to be shown here.
    if (!tutorialTextParents.empty()) SetActive(tutorialTextParents.front(), true);
    BindNext(&ManageCanvasSurvival::NextStep);
    stepRoutine_ = StartCoroutine(ShowTutorialStep());
    return;
  }

  // A text panel left on by an earlier opening would otherwise be seen before the board has landed
  // and chosen its own.
  for (const eng::Ref<MultiLangTextController>& text : genericTexts) SetActive(PanelOf(text.get()), false);
  SetActive(PanelOf(usedUpText.get()), false);
  CheckDailyGames();
  StartDrop();
}

// Switches both buttons on first and off again when the count has reached kDailyRuns, so a panel
// that was used up recovers once the count is back at 0. With 3 runs spent, 3 >= 4 fails and the
// buttons stay; with 4 they go. Without a game state they stay shown.
void ManageCanvasSurvival::CheckDailyGames() {
  SetActive(startButton, true);
  SetActive(tutorialButton, true);
  const EstadoJuego* state = State();
  // A count past the allowance (an edited save, a clock turned back) is spent as well.
  if (state && state->numDailyGamesSurvival >= kDailyRuns) {
    SetActive(startButton, false);
    SetActive(tutorialButton, false);
    // Logged on each call that finds the runs spent, so opening the panel again logs it again.
    Analytics::LogEvent("survival_full_daily_games");
  }
}

// ---------------------------------------------------------------- first-visit texts

eng::Routine ManageCanvasSurvival::ShowTutorialStep() {
  // Steps 0 to last - 1 type one text each, and step last puts the dialog away and brings the
  // board. With four texts, step 3 types the final one and step 4 closes; a value outside 0 to 4
  // ends the routine without a change.
  const int last = int(SurvivalTexts::FIRST_VISIT_TEXTS);
  const int step = tutorialStep;
  if (step < 0 || step > last) co_return;
  const std::size_t at = std::size_t(step);
  if (step < last) {
    // Step 0 has no earlier panel to hide (at - 1 would wrap round), and its own was shown by the
    // caller.
    if (step > 0 && at < tutorialTextParents.size()) {
      SetActive(tutorialTextParents[at - 1], false);
      SetActive(tutorialTextParents[at], true);
    }
    const SurvivalTexts* lines = Texts();
    MultiLangTextController* label = at < tutorialTexts.size() ? tutorialTexts[at].get() : nullptr;
    co_await Say(label, LineAt(lines ? &lines->firstVisit : nullptr, at));
    SetActive(nextButton, true);
  } else {
    // The closing step has no panel of its own; the one still showing belongs to the final text,
    // index 3 of four.
    if (at - 1 < tutorialTextParents.size()) SetActive(tutorialTextParents[at - 1], false);
    SetActive(dialogAbyssCharacter, false);
    CheckDailyGames();
    StartDrop();
  }
}

void ManageCanvasSurvival::NextStep() {
  Click();
  // Stays hidden until ShowTutorialStep has typed the new text, so one press moves one step. At
  // the closing step it is not shown again.
  SetActive(nextButton, false);
  ++tutorialStep;
  stepRoutine_ = StartCoroutine(ShowTutorialStep());
}

// Replays the first-visit texts from the board without touching isFirstTimeSurvival; the closing
// step then drops the board again.
void ManageCanvasSurvival::ShowTutorial() {
  Click();
  StopAllCoroutines();  // the board's drop and its text
  SetActive(baseInstructions, false);
  SetActive(nextButton, false);
  for (const eng::Ref<eng::GameObject>& panel : tutorialTextParents) SetActive(panel, false);
  // A full pass leaves the counter at its closing value, which would end the dialog at once.
  tutorialStep = 0;
  SetActive(dialogAbyssCharacter, true);
  if (!tutorialTextParents.empty()) SetActive(tutorialTextParents.front(), true);
  BindNext(&ManageCanvasSurvival::NextStep);
  stepRoutine_ = StartCoroutine(ShowTutorialStep());
}

// ---------------------------------------------------------------- the instruction board

void ManageCanvasSurvival::StartDrop() {
  // Stops a drop still in progress, so two of these routines don't work on the same board.
  if (dropRoutine_) StopCoroutine(dropRoutine_);
  dropRoutine_ = StartCoroutine(DropInstructions());
}

eng::Routine ManageCanvasSurvival::DropInstructions() {
  // The routine spans many frames, so it holds a reference and tests it again after each move, as
  // the board may be gone by then.
  const eng::Ref<eng::GameObject> board = baseInstructions;
  eng::RectTransform* rt = board ? eng::RectTransform::Of(board.get()) : nullptr;
  if (!rt) co_return;
  // Place and scale are set before the board is shown, so it never appears for a frame where the
  // last drop left it.
  rt->SetAnchoredPosition(Above(kDropStart.unitsAbove).xy());
  board->transform().SetLocalScale(Scale(kDropStart.scale));
  board->SetActive(true);

  // Move and scaling run side by side: the move is started without waiting, and the awaited
  // scaling of equal length times the loop. The board falls from 2000 pixels to 200 in 0.2 s, then
  // rises to 50 above the centre in 0.15 s.
  for (const DropMove& move : {kDropFall, kDropRise}) {
    StartCoroutine(TweenyCodeIA::MoverGameObjectRT(board.get(), Above(move.unitsAbove), move.seconds));
    co_await TweenyCodeIA::ScaleGameObject(board.get(), Scale(move.scale), move.seconds);
    if (!board) co_return;
  }

  if (SoundManager* sm = SoundManager::soundManager.get()) sm->playPopupON(kPopupVolume);
  StartCoroutine(TweenyCodeIA::ScaleGameObject(board.get(), Scale(kSettledScale), kSettleSeconds));

  const SurvivalTexts* lines = Texts();
  if (ActiveSelf(startButton)) {
    for (const eng::Ref<MultiLangTextController>& text : genericTexts) SetActive(PanelOf(text.get()), false);
    if (genericTexts.empty()) co_return;
    // One draw picks both the label and its authored line, so the two lists must keep the same
    // order.
    const int draw = eng::Random::Cosmetic().Range(0, int(genericTexts.size()));
    MultiLangTextController* text = genericTexts[std::size_t(draw)].get();
    SetActive(PanelOf(text), true);
    co_await Say(text, LineAt(lines ? &lines->generic : nullptr, std::size_t(draw)));
  } else {
    SetActive(PanelOf(usedUpText.get()), true);
    co_await Say(usedUpText.get(), lines ? &lines->usedUp : nullptr);
  }
}

// ---------------------------------------------------------------- starting a run

void ManageCanvasSurvival::Button_StartGame() {
  EstadoJuego* state = State();
  if (!state) return;
  Click();
  state->numDailyGamesSurvival += 1;
  state->Guardar();
  NotificationCenter::DefaultCenter()->PostNotification(this, Msg::RefreshMainInfo);
  // Hidden at once, so a second press while the loading scene comes up can't spend another run.
  SetActive(startButton, false);
  // The count has already been raised, so the first run of the day is logged as 1.
  Analytics::LogEvent("survival_start_daily_game", {{"num_daily_game", state->numDailyGamesSurvival}});
  state->survivalMode = true;  // until the run's exit clears it
  state->nextScene = kNextScene;
  eng::SceneManager::LoadScene(kLoadingScene);
}

// Hiding the object instead of destroying it lets the next showing run OnEnable, and with it a new
// Opening.
void ManageCanvasSurvival::ClosePanel() {
  Click();
  gameObject()->SetActive(false);
}

// ---------------------------------------------------------------- texts

const SurvivalTexts* ManageCanvasSurvival::Texts() const {
  if (texts) return texts;
  const Content::GameContent* content = Content::Current();
  return content && content->Loaded(SurvivalTexts::FILE_NAME) ? &content->survivalTexts : nullptr;
}

eng::GameObject* ManageCanvasSurvival::PanelOf(const MultiLangTextController* text) {
  eng::Transform* parent = text ? text->transform().parent() : nullptr;
  return parent ? parent->gameObject() : nullptr;
}

void ManageCanvasSurvival::BindNext(void (ManageCanvasSurvival::*action)()) {
  eng::Button* button = nextButton ? nextButton->GetComponent<eng::Button>() : nullptr;
  if (!button) return;
  // The button is shared between openings; with an old listener left on, one press could both
  // advance the texts and close the panel.
  button->onClick.RemoveAllListeners();
  const eng::Ref<ManageCanvasSurvival> self(this);
  button->onClick.AddListener([self, action] {
    if (self) (self.get()->*action)();
  });
}

// Returns when the typing has ended, which ShowTutorialStep takes as its sign to show the next
// button. A null label returns at once, so a missing text doesn't block the dialog.
eng::Routine ManageCanvasSurvival::Say(MultiLangTextController* label, const SurvivalTexts::Line* line) {
  if (!label) co_return;
  // The typewriter rewrites the shown text, so the authored line is the source.
  if (line)
    label->UpdateMLTexts(line->textES, line->textEN);
  else
    label->UpdateMLTexts();
  co_await TweenyCodeIA::ShowTextByChar(label->GetComponent<eng::Text>(), nullptr);
}
