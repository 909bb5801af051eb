/*
 * Runs the bank screen, where coins pile up until they are collected and where income and capacity
 * can be upgraded. Amounts, prices and limits come from the bank in the shared game state; the
 * screen shows them and passes on button presses. Successful upgrades and both kinds of collection
 * end in RefreshCanvasInfo, which redraws the figures and restarts the two routines that guard the
 * collect buttons. The doubled collection is paid only when its reward message arrives. On the
 * first visit a typed dialog covers the base panel, advanced by NextStep.
 */
#include "UI/ManageCanvasTreasure.h"

#include <eng/templates.h>

#include "DMComponents/MultiLangTextController.h"
#include "DMComponents/TweenyCodeIA.h"
#include "Managers/EstadoJuego.h"
#include "Managers/Messages.h"
#include "Managers/NotificationCenter.h"
#include "Managers/SoundManager.h"
#include "Services/Analytics.h"
#include "UI/CollectionScreens.h"
#include "Utils/Utils.h"

namespace {

// Seconds between two checks in both button routines.
constexpr float kRefreshStep = 1;

// Can be null, so every caller tests it before use.
EstadoJuego* State() { return EstadoJuego::estadoJuego.get(); }

void Click() {
  if (SoundManager* sm = SoundManager::soundManager.get()) sm->playButton(0.7f);
}

void PlaySfx(const ManageCanvasTreasure::Clip& clip, float volume) {
  if (SoundManager* sm = SoundManager::soundManager.get()) sm->playSfx(clip, volume);
}

void SetActive(const eng::Ref<eng::GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}

eng::Button* ButtonOf(const eng::Ref<eng::GameObject>& go) { return go ? go->GetComponent<eng::Button>() : nullptr; }

void SetText(const eng::Ref<eng::Text>& text, int value) {
  if (text) text->text = std::to_string(value);
}

void Post(eng::Component* sender, const char* name) { NotificationCenter::DefaultCenter()->PostNotification(sender, name); }

// Only the maximum mark (the first part) stays shown.
void ShowMaxMark(const std::vector<eng::Ref<eng::GameObject>>& parts) {
  for (const eng::Ref<eng::GameObject>& part : parts) SetActive(part, false);
  // The loop has hidden the first part as well, so it is switched back on here; an empty list has
  // no front to show.
  if (!parts.empty()) SetActive(parts.front(), true);
}

}  // namespace

// ---------------------------------------------------------------- lifecycle

void ManageCanvasTreasure::Start() {
  RegisterMessage(Msg::CollectDoubleAccumulatedReward, [this] { CollectDoubleAccumulatedReward(); });
  RegisterMessage(Msg::AdError, [this] { AdError(); });
  NotificationCenter::DefaultCenter()->AddObserver(this, Msg::CollectDoubleAccumulatedReward);
  NotificationCenter::DefaultCenter()->AddObserver(this, Msg::AdError);
}

void ManageCanvasTreasure::OnDestroy() {
  // With false the centre may come back null, and then there is nothing to unregister from.
  if (NotificationCenter* bus = NotificationCenter::DefaultCenter(false)) {
    bus->RemoveObserver(this, Msg::CollectDoubleAccumulatedReward);
    bus->RemoveObserver(this, Msg::AdError);
  }
}

void ManageCanvasTreasure::OnEnable() {
  // Without a main menu camera the canvas keeps the one it has.
  if (canvasComp)
    if (eng::Camera* camera = collection::MainMenuCamera()) canvasComp->worldCamera = eng::Ref<eng::Component>(camera);
  RefreshCanvasInfo();
}

// ---------------------------------------------------------------- drawing

void ManageCanvasTreasure::RefreshCanvasInfo() {
  EstadoJuego* state = State();
  if (!state) return;
  // The old routines are stopped before new ones start, so repeated refreshes never leave two
  // loops driving the same button.
  if (collectRoutine_) StopCoroutine(collectRoutine_);
  if (chestRoutine_) StopCoroutine(chestRoutine_);
  const Bank& bank = state->bank;
  SetText(incomeText, bank.GetIncome());
  SetText(incomePriceText, bank.GetIncomePrice());
  SetText(capacityText, bank.GetCapacity());
  SetText(capacityPriceText, bank.GetCapacityPrice());
  CheckMaxLevels();
  collectRoutine_ = StartCoroutine(CollectButtonRoutine());
  chestRoutine_ = StartCoroutine(ChestRoutine());
  if (state->isFirstTimeTreasure) {
    SetActive(basePanel, false);
    SetActive(panelTutorial, true);
    // Cleared and saved before the dialog starts, so leaving halfway does not bring the
    // introduction back.
    state->isFirstTimeTreasure = false;
    state->Guardar();
    StartCoroutine(ShowDialog());
  }
}

// Works in one direction only: it switches to the maximum mark and leaves the parts alone while a
// level can still rise.
void ManageCanvasTreasure::CheckMaxLevels() {
  const EstadoJuego* state = State();
  if (!state) return;
  if (state->bank.IsMaxIncomeReached()) ShowMaxMark(incomeButtonChilds);
  if (state->bank.IsMaxCapacityReached()) ShowMaxMark(capacityButtonChilds);
}

// Keeps the plain collect button disabled until kTicksBetweenCollections seconds have passed since
// the bank's last time mark; exactly that many is enough. It ends once the button is enabled, so
// only a refresh can make it disable the button again.
eng::Routine ManageCanvasTreasure::CollectButtonRoutine() {
  while (true) {
    const EstadoJuego* state = State();
    if (!state) co_return;
    if (state->bank.GetDifSecondsLast(state->GetCurrentTime()) >= float(kTicksBetweenCollections)) break;
    Utils::DisableButton(ButtonOf(collectAccumulatedButton), false);
    co_await eng::WaitForSecondsRealtime{kRefreshStep};
  }
  Utils::EnableButton(ButtonOf(collectAccumulatedButton), false);
}

eng::Routine ManageCanvasTreasure::ChestRoutine() {
  Utils::DisableButton(ButtonOf(collectDoubleAccumulatedButton), false);
  while (true) {
    // Fetched anew on each pass, because the state may have gone during the wait.
    const EstadoJuego* state = State();
    if (!state) co_return;
    const auto now = state->GetCurrentTime();
    // Written before the full check, so the final amount is on screen when the loop ends.
    SetText(accumulatedText, state->bank.GetAccumulated(now));
    if (state->bank.IsFull(now)) break;
    co_await eng::WaitForSecondsRealtime{kRefreshStep};
  }
  Utils::EnableButton(ButtonOf(collectDoubleAccumulatedButton), false);
}

// ---------------------------------------------------------------- upgrades

void ManageCanvasTreasure::Button_IncomeLevelUp() {
  EstadoJuego* state = State();
  if (!state) return;
  // The bank's answer alone picks the path: true saves and redraws, false only plays sounds.
  if (state->bank.IncomeLevelUp(state->GetCurrentTime(), state->equipment.coins, state->challenges)) {
    UpgradeSuccess();
    Analytics::LogEvent("bank_income_upgraded");
  } else {
    UpgradeError();
  }
}

void ManageCanvasTreasure::Button_CapacityLevelUp() {
  EstadoJuego* state = State();
  if (!state) return;
  if (state->bank.CapacityLevelUp(state->GetCurrentTime(), state->equipment.coins, state->challenges)) {
    UpgradeSuccess();
    Analytics::LogEvent("bank_capacity_upgraded");
  } else {
    UpgradeError();
  }
}

void ManageCanvasTreasure::UpgradeSuccess() {
  Click();
  PlaySfx(successBuySFX, 0.5f);
  if (EstadoJuego* state = State()) state->Guardar();
  Post(this, Msg::RefreshCoins);
  Post(this, Msg::RefreshMainInfo);
  RefreshCanvasInfo();
}

void ManageCanvasTreasure::UpgradeError() {
  Click();
  PlaySfx(failedBuySFX, 0.2f);
}

// ---------------------------------------------------------------- collecting

void ManageCanvasTreasure::Button_CollectAccumulated() {
  EstadoJuego* state = State();
  if (!state) return;
  Click();
  PlaySfx(treasureSFX, 0.8f);
  // Saved only if the bank reports a collection, while the refresh below runs either way.
  if (state->bank.CollectAccumulated(false, state->GetCurrentTime(), state->equipment.coins)) state->Guardar();
  AfterCollection();
  Analytics::LogEvent("bank_collect_accumulated");
}

void ManageCanvasTreasure::Button_CollectDoubleAccumulated_Request() {
  Click();
  // Nothing is paid here. The name of the reward message travels as the payload, and payment waits
  // for the handler registered in Start.
  NotificationCenter::DefaultCenter()->PostNotification(this, Msg::RewardRequest,
                                                        std::string(Msg::CollectDoubleAccumulatedReward));
}

void ManageCanvasTreasure::CollectDoubleAccumulatedReward() {
  EstadoJuego* state = State();
  if (!state) return;
  if (adCoinsReward) adCoinsReward->Play();
  state->equipment.adsCoins += kDoubleCollectAdCoins;
  state->bank.CollectAccumulated(true, state->GetCurrentTime(), state->equipment.coins);
  // Saved even when the bank refused, so the ad coins are never lost.
  state->Guardar();
  AfterCollection();
}

void ManageCanvasTreasure::AfterCollection() {
  Post(this, Msg::RefreshCoins);
  Post(this, Msg::RefreshMainInfo);
  if (!collectVFX.empty() && eng::Templates::Has(collectVFX)) eng::Instantiate(collectVFX, gameObject());
  // Needed because both routines may already have finished; restarting them checks the buttons
  // against the bank's new state.
  RefreshCanvasInfo();
}

void ManageCanvasTreasure::AdError() { SetActive(noAdsAvailablePanel, true); }

// ---------------------------------------------------------------- first visit

eng::Routine ManageCanvasTreasure::TypeText(int step) {
  MultiLangTextController* label =
      step >= 0 && std::size_t(step) < tutorialTexts.size() ? tutorialTexts[std::size_t(step)].get() : nullptr;
  // A missing label returns at once, so the dialog still reaches its next button.
  if (label) co_await TweenyCodeIA::ShowTextByChar(label->GetComponent<eng::Text>(), bankMasterMouth.get());
}

eng::Routine ManageCanvasTreasure::ShowDialog() {
  // A local copy keeps this run on one step even if tutorialStep changes while the text is being
  // typed.
  const int step = tutorialStep;
  if (step >= 0 && std::size_t(step) < tutorialTexts.size())
    if (MultiLangTextController* label = tutorialTexts[std::size_t(step)].get()) label->UpdateMLTexts();
  if (step == 0) {
    co_await TypeText(0);
    SetActive(nextButton, true);
  } else if (step < kTutorialSteps) {
    // Step 0 was handled above and a negative step turns into a huge index that fails this test,
    // so step - 1 is valid inside. Going from 0 to 1 hides parent 0 and shows parent 1.
    if (std::size_t(step) < textParents.size()) {
      SetActive(textParents[std::size_t(step - 1)], false);
      SetActive(textParents[std::size_t(step)], true);
    }
    co_await TypeText(step);
    SetActive(nextButton, true);
  } else if (step == kTutorialSteps) {
    SetActive(panelTutorial, false);
    SetActive(basePanel, true);
  }
}

void ManageCanvasTreasure::NextStep() {
  Click();
  // Hidden until the next line is fully typed, so a second press cannot start two dialogs at once.
  // The press after the last line raises the step to kTutorialSteps, which closes the tutorial and
  // shows the base panel.
  SetActive(nextButton, false);
  ++tutorialStep;
  StartCoroutine(ShowDialog());
}

// ---------------------------------------------------------------- closing

void ManageCanvasTreasure::UnloadScene() {
  Click();
  eng::SceneManager::UnloadSceneAsync(kSceneName);
}
