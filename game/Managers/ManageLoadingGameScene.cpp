/*
 * Drives a loading screen from Start to the scene switch as a chain of coroutines. StartSequence
 * prepares the screen, awaits the preloading when the next scene is one of the two battle scenes,
 * and only then starts the timed scene load. The references to preload are gathered into lists on
 * EstadoJuego, and three loaders work through copies of them. Loaders and scene load leave their
 * traces in counters, flags and start times, from which Progress computes the bar without changing
 * anything. A missing game state or a failed preload is logged or skipped, and the chain still
 * goes on to a scene.
 */
#include "Managers/ManageLoadingGameScene.h"

#include <algorithm>
#include <exception>

#include <eng/render.h>

#include "Game/UnitPose.h"
#include "Managers/EstadoJuego.h"
#include "Scriptables/Level.h"
#include "Scriptables/Levels.h"
#include "Scriptables/Unit.h"
#include "Services/AssetLoader.h"

namespace {

constexpr const char* kMainLoading = "LoadingMainScene";
constexpr const char* kGameLoading = "LoadingGameScene";
constexpr const char* kBattle = "GameScene";
constexpr const char* kSurvival = "SurvivalGameScene";
constexpr const char* kMenu = "MainScene";
// Share of the progress bar taken by the preloading, when there is one.
constexpr float kPreloadShare = 0.3f;
// Share of the rest taken by the wait before the scene load.
constexpr float kWaitShare = 0.2f;

// Keeps first-insertion order: adding "a", "b", "a" leaves "a", "b". An empty reference is
// skipped, so a unit without that asset adds no load to the count.
void AddOnce(std::vector<std::string>& list, const std::string& ref) {
  if (ref.empty()) return;
  if (std::find(list.begin(), list.end(), ref) == list.end()) list.push_back(ref);
}

float Clamp01(double v) { return float(std::clamp(v, 0.0, 1.0)); }

// Starts one asset load; a store that raises an error is logged and gives no load.
std::shared_ptr<AssetLoad> StartLoad(const std::string& ref, AssetKind kind) {
  // Only errors raised while starting the load are caught here; one that fails later is seen
  // through Succeeded() in the loaders. A null result still counts as done there, so the bar does
  // not stall.
  try {
    return AssetLoader::LoadAssetAsync(ref, kind);
  } catch (const std::exception& e) {
    eng::Debug::LogError("ManageLoadingGameScene: preloading '" + ref + "' failed: " + e.what());
  } catch (...) {
    eng::Debug::LogError("ManageLoadingGameScene: preloading '" + ref + "' failed");
  }
  return nullptr;
}

void ReportFailure(const AssetLoad& op) {
  eng::Debug::LogWarning("ManageLoadingGameScene: could not preload '" + op.key + "': " + op.error);
}

// A body's drawing in every pose (its key is the standing drawing's), drawn
// into the art cache now, one body a load, so the battle's first steps and
// blows draw from the cache.
void DrawPoses(const std::string& body) {
  eng::ArtLibrary& art = eng::ArtLibrary::Default();
  // Get is called for its effect on the cache, so its result is dropped; poses the library has no
  // drawing for are skipped.
  for (const std::string& key : UnitPose::DrawingsOf(body))
    if (art.Has(key)) art.Get(key);
}

}  // namespace

ManageLoadingGameScene::ManageLoadingGameScene() {
  fontGlyphsString = std::string("abcdefghijklmn") + "ñ" + "opqrstuvwxyz" + "ABCDEFGHIJKLMN" + "Ñ" + "OPQRSTUVWXYZ" +
                     "áéíóúÁÉÍÓÚ" + "0123456789" + "!@#$%^&*()-_+=~" + "`" + ":;" + "\\" + "\"" + "'<>,.¿?!¡/" + " ";
}

void ManageLoadingGameScene::Start() {
  // The waits below run on game time: a loading entered while paused would never end.
  if (eng::Time::timeScale() <= 0) {
    eng::Debug::LogWarning("ManageLoadingGameScene: entered with the time scale at 0; it is set to 1 so the loading goes on");
    eng::Time::SetTimeScale(1);
  }
  StartCoroutine(StartSequence());
}

eng::Routine ManageLoadingGameScene::StartSequence() {
  addressablesLoaded = true;
  eng::Scene* scene = eng::SceneManager::GetActiveScene();
  // Without an active scene the name is empty and matches neither loading screen, so both setups
  // are skipped.
  const std::string active = scene ? scene->name() : std::string();
  if (active == kMainLoading) {
    if (font) font->RequestCharactersInTexture(fontGlyphsString);
  } else if (active == kGameLoading) {
    SetTip();
  }

  EstadoJuego* state = EstadoJuego::estadoJuego.get();
  // With no state both blocks below are skipped, and LoadSceneAsyncCoroutine falls back to kMenu.
  if (!state) eng::Debug::LogError("ManageLoadingGameScene: no game state; going on to the main menu");
  if (state && state->isFirstTime && active == kMainLoading) {
    // Until the campaign map was opened once, every launch starts over with the tutorial battle.
    state->nextScene = kBattle;
    state->Reset();
  }
  // For other targets preloaded_ stays false, and Progress gives the whole bar to the wait and the
  // scene load.
  if (state && (state->nextScene == kBattle || state->nextScene == kSurvival)) {
    // From here until the references are counted, Progress returns 0.
    addressablesLoaded = false;
    co_await ManageAddressables();
    // Also when the preloading was stopped by an error: the scene change goes on.
    addressablesLoaded = true;
  }
  LoadSceneAsync();
}

void ManageLoadingGameScene::SetTip() {
  EstadoJuego* state = EstadoJuego::estadoJuego.get();
  eng::GameObject* parent = tips.get();
  if (!state || !parent) return;
  const int count = parent->childCount();
  // Also protects the modulo below from a division by zero.
  if (count == 0) return;
  // The index is shared with another tip set and comes from the save: bring it into range.
  int index = state->nextLoadingTip;
  // With 5 tips, a saved 7 shows tip 2 and saves 3; showing tip 4 saves 0. Negatives are handled
  // apart because % would keep their sign.
  index = index < 0 ? 0 : index % count;
  for (int i = 0; i < count; ++i) parent->GetChild(i)->SetActive(i == index);
  state->nextLoadingTip = (index + 1) % count;
}

void ManageLoadingGameScene::LoadSceneAsync() { StartCoroutine(LoadSceneAsyncCoroutine()); }

eng::Routine ManageLoadingGameScene::LoadSceneAsyncCoroutine() {
  waitStartedAt_ = eng::Time::timeAsDouble();
  co_await eng::WaitForSeconds{WAIT_BEFORE_LOAD};
  EstadoJuego* state = EstadoJuego::estadoJuego.get();
  // The target is read after the wait, so a change of nextScene during that second still counts.
  std::string next = state ? state->nextScene : std::string(kMenu);
  if (!eng::SceneManager::IsRegistered(next)) {
    eng::Debug::LogError("ManageLoadingGameScene: there is no scene '" + next + "'; going to the main menu");
    next = kMenu;
  }
  loadStartedAt_ = eng::Time::timeAsDouble();
  sceneLoad_ = eng::SceneManager::LoadSceneAsync(next, eng::LoadSceneMode::Single);
  if (!sceneLoad_) co_return;
  // Must be set before the first yield, or the scene could appear before MIN_LOADING_TIME has
  // passed.
  sceneLoad_->allowSceneActivation = false;
  while (!sceneLoad_->isDone()) {
    // Both conditions must hold: a load ready after 0.4 s is held until more than 1.5 s have
    // passed, while one ready after 4 s is released at the next check.
    if (sceneLoad_->progress() >= READY_PROGRESS && eng::Time::timeAsDouble() > loadStartedAt_ + MIN_LOADING_TIME)
      sceneLoad_->allowSceneActivation = true;
    co_await eng::NextFrame{};
  }
}

// ---------------------------------------------------------------- preloading

void ManageLoadingGameScene::AddUnitPrefabRef(const std::string& ref) {
  // Without a game state the reference is dropped silently. The lists belong to the state and this
  // class never clears them, so entries from earlier loadings are loaded again.
  if (EstadoJuego* state = EstadoJuego::estadoJuego.get()) AddOnce(state->unitsPrefabsRef, ref);
}
void ManageLoadingGameScene::AddIcoPrefabRef(const std::string& ref) {
  if (EstadoJuego* state = EstadoJuego::estadoJuego.get()) AddOnce(state->icoPrefabsRef, ref);
}
void ManageLoadingGameScene::AddFrozenSpriteRef(const std::string& ref) {
  if (EstadoJuego* state = EstadoJuego::estadoJuego.get()) AddOnce(state->frozenSpritesRef, ref);
}

void ManageLoadingGameScene::AddPlayerRefs(EstadoJuego& state) {
  for (int slot = 0; slot < int(state.equipment.army.size()); ++slot) {
    const Unit* unit = state.equipment.GetEquippedUnit(slot);
    if (!unit) continue;
    AddUnitPrefabRef(unit->unitPrefabRef);
    // Icons are collected for the player's army only; enemies and minions add just a body and a
    // frozen sprite.
    AddIcoPrefabRef(unit->icoPrefabRef);
    AddFrozenSpriteRef(unit->frozenImageRef);
  }
}

// The order of the tests is the priority: the tutorial wins over a bonus level, which wins over
// the campaign level. A world outside bonusLevels, such as 3 with three entries, gives null, and
// AddEnemiesRef then warns and adds nothing.
const Level* ManageLoadingGameScene::EnemyLevel(EstadoJuego& state) const {
  if (state.isFirstTime) return tutorialLevel;
  if (state.bonusLevel) {
    const int world = Levels::GetProgressWorld(false);
    return world >= 0 && world < int(bonusLevels.size()) ? bonusLevels[std::size_t(world)] : nullptr;
  }
  return state.levels ? state.levels->GetCurrentGameLevel() : nullptr;
}

void ManageLoadingGameScene::AddEnemiesRef(EstadoJuego& state) {
  const Level* level = EnemyLevel(state);
  if (!level) {
    eng::Debug::LogWarning("ManageLoadingGameScene: no level to preload the enemies of");
    return;
  }
  // Every lap after the first uses the lap 2 army, not just the second one.
  const auto& army = state.levelsProgress.laps != 0 ? level->enemyArmy_lap2 : level->enemyArmy;
  for (const Unit* unit : army) {
    if (!unit) continue;
    AddUnitPrefabRef(unit->unitPrefabRef);
    AddFrozenSpriteRef(unit->frozenImageRef);
  }
}

void ManageLoadingGameScene::AddMinionsRef() {
  for (const Unit* minion : {unitMinionOne, unitMinionTwo}) {
    if (!minion) continue;
    AddUnitPrefabRef(minion->unitPrefabRef);
    AddFrozenSpriteRef(minion->frozenImageRef);
  }
}

eng::Routine ManageLoadingGameScene::ManageAddressables() {
  addressablesLoaded = false;
  EstadoJuego* state = EstadoJuego::estadoJuego.get();
  if (!state) {
    addressablesLoaded = true;
    co_return;
  }
  preloaded_ = true;
  AddPlayerRefs(*state);
  // Survival mode takes no enemies from a level; the minions are added in both cases.
  if (!state->survivalMode) AddEnemiesRef(*state);
  AddMinionsRef();
  // Counted after all references are collected and before any loader starts, since it is the
  // divisor of the progress: 6 sprites, 4 icons and 6 bodies make 16.
  preloadsTotal_ = int(state->frozenSpritesRef.size() + state->icoPrefabsRef.size() + state->unitsPrefabsRef.size());
  preloadsDone_ = 0;

  // All three are started before the first await so that they overlap; awaiting each one right
  // after starting it would run them one after another.
  const eng::Coroutine frozen = StartCoroutine(LoadsFrozenSpritesToMem());
  const eng::Coroutine icons = StartCoroutine(LoadsIcoPrefabsToMem());
  const eng::Coroutine bodies = StartCoroutine(LoadsUnitsPrefabsToMem());
  co_await frozen;
  co_await icons;
  co_await bodies;
  addressablesLoaded = true;
}

eng::Routine ManageLoadingGameScene::LoadsFrozenSpritesToMem() {
  EstadoJuego* state = EstadoJuego::estadoJuego.get();
  if (!state) co_return;
  const std::vector<std::string> refs = state->frozenSpritesRef;  // the list as it stood when the loads began
  for (const std::string& ref : refs) {
    std::shared_ptr<AssetLoad> op = StartLoad(ref, AssetKind::Sprite);
    if (op) co_await std::shared_ptr<eng::AsyncOperation>(op);
    // Counted before any exit from this pass, whether the load succeeded, failed or never started,
    // so the count can reach the total.
    ++preloadsDone_;
    // The state may have gone during the await, so the earlier pointer must not be used again.
    state = EstadoJuego::estadoJuego.get();
    if (!state) co_return;
    if (!op) continue;
    if (!op->Succeeded()) {
      ReportFailure(*op);  // the unit keeps its normal look when frozen
      continue;
    }
    // A sprite already held for this reference is kept, not replaced.
    if (!state->loadedFrozenSprites.count(ref)) state->loadedFrozenSprites[ref] = op->result;
  }
}

// Unlike the frozen sprites, the loaded objects are not stored in the state, so it need not be
// fetched again after each await.
eng::Routine ManageLoadingGameScene::LoadsIcoPrefabsToMem() {
  EstadoJuego* state = EstadoJuego::estadoJuego.get();
  if (!state) co_return;
  const std::vector<std::string> refs = state->icoPrefabsRef;
  for (const std::string& ref : refs) {
    std::shared_ptr<AssetLoad> op = StartLoad(ref, AssetKind::Object);
    if (op) co_await std::shared_ptr<eng::AsyncOperation>(op);
    ++preloadsDone_;
    if (op && !op->Succeeded()) ReportFailure(*op);
  }
}

eng::Routine ManageLoadingGameScene::LoadsUnitsPrefabsToMem() {
  EstadoJuego* state = EstadoJuego::estadoJuego.get();
  if (!state) co_return;
  const std::vector<std::string> refs = state->unitsPrefabsRef;
  for (const std::string& ref : refs) {
    std::shared_ptr<AssetLoad> op = StartLoad(ref, AssetKind::Object);
    if (op) co_await std::shared_ptr<eng::AsyncOperation>(op);
    ++preloadsDone_;
    if (op && !op->Succeeded()) ReportFailure(*op);
    // Drawing happens before the next load starts, which spreads the cost over the loads.
    if (op && op->Succeeded()) DrawPoses(ref);
  }
}

float ManageLoadingGameScene::Progress() const {
  const float preloadShare = preloaded_ ? kPreloadShare : 0.f;
  // With preloading, 8 of 16 loads done shows 0.3 * 8 / 16 = 0.15. A total of 0 means nothing is
  // counted yet and avoids dividing by zero.
  if (!addressablesLoaded)
    return preloadsTotal_ > 0 ? preloadShare * float(preloadsDone_) / float(preloadsTotal_) : 0.f;
  if (sceneLoad_ && sceneLoad_->isDone()) return 1.f;
  const float rest = 1.f - preloadShare;
  const double now = eng::Time::timeAsDouble();
  float shown = preloadShare;
  // A negative start time means the wait has not begun. Halfway through it the bar stands at 0.3 +
  // 0.7 * 0.2 * 0.5 = 0.37 with preloading, or 0.1 without.
  if (waitStartedAt_ >= 0) shown += rest * kWaitShare * Clamp01((now - waitStartedAt_) / WAIT_BEFORE_LOAD);
  if (sceneLoad_) {
    const float byLoad = Clamp01(sceneLoad_->progress() / READY_PROGRESS);
    const float byTime = Clamp01((now - loadStartedAt_) / MIN_LOADING_TIME);
    // Replaces the wait's value and starts from its end, 0.44 with preloading, so the bar does not
    // jump. The slower of load and minimum time decides: progress 0.45 gives 0.5, 1.2 s gives 0.8,
    // so the bar shows 0.3 + 0.7 * (0.2 + 0.8 * 0.5) = 0.72.
    shown = preloadShare + rest * (kWaitShare + (1.f - kWaitShare) * std::min(byLoad, byTime));
  }
  return shown;
}
