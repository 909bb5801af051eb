/*
 * Fills the menu from the shared game state and keeps its advice markers current. Start registers
 * the message handlers, hands the scene's camera and canvases to the state and draws the first
 * picture; later messages run the same refreshes again. Markers that depend on the time are set in
 * a callback that WithServerTime runs after asking the clock, and the zone markers are then
 * derived from the entry markers. Opening a screen over the menu sets sceneLoadedActive and
 * openedScene_ together, and OnSceneUnloaded clears both when that same scene goes.
 */
#include "UI/ManageMainScene.h"

#include "Managers/EstadoJuego.h"
#include "Managers/Messages.h"
#include "Managers/NotificationCenter.h"
#include "Scriptables/Cards.h"
#include "Scriptables/Levels.h"
#include "Scriptables/OnlineAssets.h"
#include "Scriptables/Units.h"
#include "Services/Analytics.h"
#include "Utils/Utils.h"
#include "scenes/Placeholders.h"

namespace {

// Start subscribes to these names and OnDestroy walks the same list to unsubscribe. A name added
// here also needs its RegisterMessage handler in Start.
const char* const kObserved[] = {Msg::InternetConnectionReturn, Msg::RefreshMainInfo, Msg::OpenCanvasTesting,
                                 Msg::RefreshUserProfile};

void Show(const eng::Ref<eng::GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}

bool Shown(const eng::Ref<eng::GameObject>& go) { return go && go->activeSelf(); }

void Click() {
  if (SoundManager* sm = SoundManager::soundManager.get()) sm->playButton(0.7f);
}

}  // namespace

void ManageMainScene::Start() {
  RegisterMessage(Msg::InternetConnectionReturn, [this] { InternetConnectionReturn(); });
  RegisterMessage(Msg::RefreshMainInfo, [this] { RefreshMainInfo(); });
  RegisterMessage(Msg::OpenCanvasTesting, [this] { OpenCanvasTesting(); });
  RegisterMessage(Msg::RefreshUserProfile, [this] { RefreshUserProfile(); });
  NotificationCenter* bus = NotificationCenter::DefaultCenter();
  for (const char* name : kObserved) bus->AddObserver(this, name);

  EstadoJuego* state = EstadoJuego::estadoJuego.get();
  if (state) {
    state->cameraMainScene = mainCamera;
    state->canvasUI = canvasUI;
    state->canvasCoins = canvasCoins;
    // Image 1 is taken for languageDetected 1 and image 0 for any other value; the size check
    // keeps both indexes valid.
    if (storeBadgeImg && storeBadgeImages.size() >= 2)
      storeBadgeImg->sprite = storeBadgeImages[state->languageDetected == 1 ? 1 : 0];
  }
  RefreshUserProfile();
  // The button is switched on here but never off: 1 shared against a progress of 2 shows it, while
  // 2 against 2 leaves it as the scene set it.
  if (state && state->lastWorldShared < Levels::GetProgressWorld(true)) Show(shareButton, true);
  RefreshMainInfo();
  // The first-run tour of the menu lives on this object.
  if (state && state->isFirstTime) Show(firstTimeTutorial, true);
}

void ManageMainScene::OnEnable() {
  const eng::Ref<ManageMainScene> self(this);
  unloadedToken_ = eng::SceneManager::sceneUnloaded().Add([self](eng::Scene& scene) {
    if (self) self->OnSceneUnloaded(scene);
  });
}

void ManageMainScene::OnDisable() {
  // Zero means no subscription, so calling this twice removes nothing the second time.
  if (unloadedToken_) eng::SceneManager::sceneUnloaded().Remove(unloadedToken_);
  unloadedToken_ = 0;
}

void ManageMainScene::OnDestroy() {
  if (NotificationCenter* bus = NotificationCenter::DefaultCenter(false))
    for (const char* name : kObserved) bus->RemoveObserver(this, name);
}

const OnlineAssets* ManageMainScene::Assets() const {
  if (onlineAssets) return onlineAssets;
  EstadoJuego* state = EstadoJuego::estadoJuego.get();
  return state ? state->onlineAssets : nullptr;
}

// The name needs just the state, while the title and avatar also need the catalog. Whatever is
// missing leaves its widget as it was.
void ManageMainScene::RefreshUserProfile() {
  EstadoJuego* state = EstadoJuego::estadoJuego.get();
  if (!state) return;
  if (playerName) playerName->text = state->equipment.playerName;
  const OnlineAssets* assets = Assets();
  if (!assets) return;
  if (const OnlineAssets::SubnameData* title = assets->GetEquippedSubname(); title && playerSubname) {
    playerSubname->text = state->languageDetected != 0 ? title->subnameEN : title->subnameES;
    Utils::AssignColorToTitle(*assets, *playerSubname, *title);
  }
  if (const OnlineAssets::AvatarData* avatar = assets->GetEquippedAvatar(); avatar && playerAvatarImage)
    playerAvatarImage->sprite = avatar->avatar;
}

void ManageMainScene::RefreshMainInfo() {
  EstadoJuego* state = EstadoJuego::estadoJuego.get();
  if (!state) return;
  // A first run stops after asking the clock, so no marker, level or bar is set on this path.
  if (state->isFirstTime) {
    // The first clock reading of the run rolls the progression over and saves.
    WithServerTime([] {});
    return;
  }
  ShowMarker(adviceIcoUnits, kUnitsScene, state->units && state->units->ActiveAdviceIco());
  ShowMarker(adviceIcoSpells, kSpellsScene, state->cards && state->cards->ActiveAdviceIco());
  WithServerTime([this] {
    EstadoJuego* s = EstadoJuego::estadoJuego.get();
    if (!s) return;
    SetClockMarkers();
    if (battlePassUI) {
      if (eng::GameObject* level = battlePassUI->FindChild("Level"))
        if (auto* text = level->GetComponent<eng::Text>()) text->text = std::to_string(s->battlePass.actualLevel);
    }
    // With currentExp 30 and a total of 120 the target is 0.25. A total of zero or less gives 0
    // instead of a division by zero.
    const int total = s->battlePass.GetTotalLevelExp();
    const float target = total > 0 ? float(s->battlePass.currentExp) / float(total) : 0.0f;
    // Without this stop, two routines would pull the same slider towards different targets.
    if (barAnimation_) StopCoroutine(barAnimation_);
    barAnimation_ = StartCoroutine(AnimateExperienceBar(target));
  });
  // Has to come last: it reads the entry markers, including those that the clock callback above
  // has already set by now.
  SetZoneMarkers();
}

// Leaves the zone markers alone, so a caller has to run SetZoneMarkers afterwards. One reading of
// the time serves all the checks here that need it.
void ManageMainScene::SetClockMarkers() {
  EstadoJuego* s = EstadoJuego::estadoJuego.get();
  if (!s) return;
  const auto now = s->GetCurrentTime();
  ShowMarker(adviceIcoDailyRewards, kDailyRewardsScene, s->dailyRewards.ActiveAdviceIco());
  ShowMarker(adviceIcoTraining, kTrainingScene, s->battlePass.ActiveAdviceIco_Training(s->trainingRooms, now));
  ShowMarker(adviceIcoChallenges, kChallengesScene, s->challenges.ActiveAdviceIco());
  ShowMarker(adviceIcoTreasure, kTreasureScene, s->bank.IsFull(now));
  ShowMarker(adviceIcoBattlePass, kBattlePassScene, s->battlePass.ActiveAdviceIco());
  ShowMarker(adviceIcoAdShop, kAdShopScene, s->adShop.GetAvailableAds(now) > 0);
  ShowMarker(adviceIcoOracles, kOraclesScene, s->numDailyGamesOracles < 5);
}

// A false reason or an unbuilt screen hides the marker, so calling this again also clears an old
// one. When screenAvailable is set it replaces the placeholder registry and is not combined with
// it.
void ManageMainScene::ShowMarker(const eng::Ref<eng::GameObject>& marker, const char* scene, bool reason) {
  const bool built = screenAvailable ? screenAvailable(scene) : !scenes::IsPlaceholder(scene);
  Show(marker, reason && built);
}

// A zone lights up when at least one of its entries does. The battle-pass marker feeds no zone.
void ManageMainScene::SetZoneMarkers() {
  // From the entry markers' own state, so a hidden menu (under a prize
  // overlay) does not switch the zone markers off.
  Show(adviceIcoEquipmentZone, Shown(adviceIcoSpells) || Shown(adviceIcoTraining) || Shown(adviceIcoUnits));
  Show(adviceIcoShopZone, Shown(adviceIcoAdShop));
  Show(adviceIcoTreasureZone, Shown(adviceIcoDailyRewards) || Shown(adviceIcoChallenges) ||
                                  Shown(adviceIcoOracles) || Shown(adviceIcoTreasure));
}

// Each step closes a fraction t of the remaining gap, and t itself keeps growing, so the bar
// speeds up. The whole run takes about 2 / target seconds: with target 0.5 and a physics step of
// 0.02 s, t grows by 0.005 and passes 1 after some 200 steps, or four seconds.
eng::Routine ManageMainScene::AnimateExperienceBar(float target) {
  eng::GameObject* sliderGo = battlePassUI ? battlePassUI->FindChild("Slider") : nullptr;
  const eng::Ref<eng::Slider> slider(sliderGo ? sliderGo->GetComponent<eng::Slider>() : nullptr);
  if (!slider) co_return;
  // A zero target would make the step zero and the loop below would never end.
  if (target == 0) {
    slider->SetValue(0);
    co_return;
  }
  const float step = target * eng::Time::fixedDeltaTime() * 0.5f;
  float t = 0;
  while (t <= 1) {
    t += step;
    // The slider can go away during the wait, so it is tested on each pass.
    if (!slider) co_return;
    const float value = slider->value();
    slider->SetValue(value + (target - value) * eng::Clamp01(t));
    co_await eng::WaitForFixedUpdate{};
  }
  if (slider) slider->SetValue(target);
}

void ManageMainScene::OpenCanvasTesting() { Show(canvasTesting, true); }

void ManageMainScene::WithServerTime(std::function<void()> then) {
  EstadoJuego* state = EstadoJuego::estadoJuego.get();
  // With no state, or on an inactive object, `then` still runs, just without asking the clock. The
  // clock's bool is ignored too, so callers cannot tell these cases apart.
  if (!state || !gameObject()->activeInHierarchy()) {
    if (then) then();
    return;
  }
  // The clock's routine answers inside its first step, before StartCoroutine returns.
  StartCoroutine(state->GetServerTime([then = std::move(then)](bool) {
    if (then) then();
  }));
}

bool ManageMainScene::OpenOverMenu(const std::string& sceneName) {
  if (sceneLoadedActive) return false;
  // The flag and the name are set after the load is accepted; a refused load leaves the menu free
  // for another try.
  if (!eng::SceneManager::LoadScene(sceneName, eng::LoadSceneMode::Additive)) return false;
  sceneLoadedActive = true;
  openedScene_ = sceneName;
  return true;
}

void ManageMainScene::Button_OpenCanvasWithConnection(const std::string& sceneName) {
  Click();
  WithServerTime([this, sceneName] {
    // A refused or failed opening posts nothing.
    if (!OpenOverMenu(sceneName)) return;
    NotificationCenter::DefaultCenter()->PostNotification(this, Msg::InternetConnectionReturn);
  });
}

void ManageMainScene::Button_OpenSceneWithConnection(const std::string& sceneName) {
  Click();
  WithServerTime([sceneName] { eng::SceneManager::LoadScene(sceneName, eng::LoadSceneMode::Single); });
}

void ManageMainScene::LoadSceneAdditive(const std::string& sceneName) {
  Click();
  OpenOverMenu(sceneName);
}

void ManageMainScene::LoadStageSelectScene() {
  Click();
  eng::SceneManager::LoadScene("StageSelectScene", eng::LoadSceneMode::Single);
}

void ManageMainScene::GetFullLeaderboardData() {
  if (onShowLeaderboard) onShowLeaderboard();
  // Logged even while onShowLeaderboard is unset.
  Analytics::LogEvent("leaderboard_clicked");
}

void ManageMainScene::PlayUISound(const SoundManager::Clip& clip) {
  if (SoundManager* sm = SoundManager::soundManager.get()) sm->playSfx(clip, 0.8f);
}

void ManageMainScene::QuitGame() { eng::Engine::RequestQuit(); }

void ManageMainScene::AskToQuit() {
  if (quitConfirm) quitConfirm->SetActive(true);
}

bool ManageMainScene::OnBackPressed() {
  const bool touring = firstTimeTutorial && firstTimeTutorial->activeInHierarchy();
  if (openedScene_.empty() && !touring) AskToQuit();
  return true;
}

void ManageMainScene::OnSceneUnloaded(eng::Scene& scene) {
  EstadoJuego* state = EstadoJuego::estadoJuego.get();
  // Without a server time the markers stay as they are, but the menu is still freed below.
  if (state && state->serverTime) {
    ShowMarker(adviceIcoTraining, kTrainingScene,
               state->battlePass.ActiveAdviceIco_Training(state->trainingRooms, state->GetCurrentTime()));
    ShowMarker(adviceIcoTreasure, kTreasureScene, state->bank.IsFull(state->GetCurrentTime()));
    SetZoneMarkers();
  }
  // Only the screen the menu opened frees the menu for the next one: an
  // overlay that screen opens itself (a prize) must not let a second screen
  // stack over the first.
  if (!openedScene_.empty() && scene.name() == openedScene_) {
    sceneLoadedActive = false;
    openedScene_.clear();
  }
}
