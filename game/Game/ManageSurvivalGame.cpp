/*
 * Drives a survival run through coroutines that hand over to one another: SetUp prepares the first
 * wave and the battle managers, Start launches NextWave, SurvivalEnemies sends units in streaks,
 * and CheckSuccess waits for the enemy side to empty. They share totalSpawnedUnits,
 * currentWarriorIndex and gameFinished, so streaks that overlap still stop at the same total. A
 * wave's end arrives as a message; play then goes on through Button_Next or ReviveWave, or stops
 * at Button_Exit. SetWave must run before NextWave, because it picks the level and multiplier the
 * coroutines read. Progress that outlives the scene is kept in EstadoJuego.
 */
#include "Game/ManageSurvivalGame.h"

#include <algorithm>

#include <eng/animation.h>
#include <eng/audio.h>
#include <eng/render.h>
#include <eng/ui.h>

#include "Domain/Equipment.h"
#include "Game/BattleState.h"
#include "Game/DisplayFortress.h"
#include "Game/DisplayUnit.h"
#include "Game/ManageGame.h"
#include "Game/ManageGameBackgrounds.h"
#include "Game/ManageGameCards.h"
#include "Game/ManageGameFortress.h"
#include "Game/ManageGameMana.h"
#include "Game/ManageGameUnits.h"
#include "Game/ManageGameUsedCards.h"
#include "Game/ManageSurvivalGameUI.h"
#include "Managers/EstadoJuego.h"
#include "Managers/Messages.h"
#include "Managers/NotificationCenter.h"
#include "Managers/SoundManager.h"
#include "Scriptables/Card.h"
#include "Scriptables/SurvivalLevel.h"
#include "Services/Analytics.h"
#include "Services/AssetLoader.h"
#include "UI/UiKit.h"
#include "Utils/EventListenersChallenges.h"

namespace {

constexpr const char* kLoadingScene = "LoadingGameScene";
constexpr const char* kMenuScene = "MainScene";
// This id and the next also appear in the idsCardsWhen... lists. IsLogicUseTheCard tests the two
// constants first, so their stricter rules win over the lists.
constexpr int kCardOnlyOnAnEmptyEnemySide = 23;
constexpr int kCardNeedingBothSides = 14;

EstadoJuego* State() { return EstadoJuego::estadoJuego.get(); }

bool Contains(const std::vector<int>& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

bool Holds(const std::vector<std::string>& refs, const std::string& ref) {
  return std::find(refs.begin(), refs.end(), ref) != refs.end();
}

// Does nothing while no release callback is installed.
void Release(const std::string& key) {
  if (ManageGame::onReleaseAsset) ManageGame::onReleaseAsset(key);
}

// Clearing the list after the release keeps a second call from releasing the same keys again.
void ReleaseAll(std::vector<std::string>& refs) {
  for (const std::string& key : refs) Release(key);
  refs.clear();
}

// The frozen pictures of a wave: each one that loads joins the pictures frozen
// units are drawn with, under its asset id; a failed load is left out.
eng::Routine LoadFrozenSprites(std::vector<std::string> refs) {
  // The list is taken by value because the coroutine outlives its caller: a later wave may clear
  // waveFrozenSpritesRef while a load is still pending here.
  for (const std::string& ref : refs) {
    std::shared_ptr<AssetLoad> op = AssetLoader::LoadAssetAsync(ref, AssetKind::Sprite);
    co_await std::shared_ptr<eng::AsyncOperation>(op);
    // Fetched again after each wait, since the game state may have gone while the load was
    // running.
    EstadoJuego* state = State();
    if (!state) co_return;
    if (op->Succeeded() && !state->loadedFrozenSprites.count(ref)) state->loadedFrozenSprites[ref] = op->result;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Lifecycle

void ManageSurvivalGame::Awake() {
  // A second controller destroys itself before it registers anything. OnDestroy makes the same
  // Instance test, so the copy's removal leaves the first one's assets and services alone.
  if (Instance && Instance.get() != this) {
    eng::Destroy(gameObject());
    return;
  }
  Instance = this;
  RegisterMessage(Msg::GameOver, [this] { GameOver(); });
  RegisterMessage(Msg::GameSuccess, [this] { GameSuccess(); });
  // The two services look Instance up at each call instead of capturing this, so a call made after
  // the controller is gone finds null and does nothing or returns null.
  ManageGameCards::survival.usedSpellEvent = [] {
    if (ManageSurvivalGame* s = Instance.get()) s->UsedSpellEvent();
  };
  ManageGameCards::survival.getTheNearestEnemy = [](eng::GameObject* source, bool isPlayer, float range) {
    const ManageSurvivalGame* s = Instance.get();
    return s ? s->GetTheNearestEnemy(source, isPlayer, range) : nullptr;
  };
  if (manageGameFortress && manageGameUnits && manageGameMana) SetUp();
}

void ManageSurvivalGame::SetUp() {
  if (setUpDone_) return;
  // Set before the state is checked, so a set-up that fails is not tried again by a later call.
  setUpDone_ = true;
  EstadoJuego* state = State();
  if (!state) {
    eng::Debug::LogError("ManageSurvivalGame: no game state, the run cannot be set up");
    return;
  }
  Equipment& equipment = state->equipment;
  ManageGame::ShowProfile(onlineAssets, playerName.get(), playerSubname.get(), playerAvatarImage.get());
  if (adCoinsAmountText) adCoinsAmountText->text = std::to_string(equipment.adsCoins);

  // A run starts at the checkpoint; a scene reloaded within a run keeps its wave.
  if (state->survivalCurrentWave == 0) state->survivalCurrentWave = state->survivalCheckpoint;
  // Must come before the loading below: it chooses currentSurvivalLevel and difficultyMultiplier,
  // which the used-card record, the cards and the background are given.
  SetWave();
  if (!currentSurvivalLevel) return;
  manageGameUsedCards = std::make_shared<ManageGameUsedCards>(currentSurvivalLevel);

  // Managers receive their dependencies first; the fortress, units and cards are loaded only after
  // that, at the end of the method.
  if (manageGameFortress) manageGameFortress->LoadDependenciesSurvival(&equipment);
  if (manageGameUnits) manageGameUnits->LoadDependenciesSurvival(&equipment, manageGameFortress.get(), manageGameMana.get());
  if (manageGameMana) manageGameMana->LoadDependenciesSurvival(&equipment, manageGameUnits.get(), true);
  if (manageGameCards)
    manageGameCards->LoadDependenciesSurvival(&equipment, currentSurvivalLevel, manageGameFortress.get(),
                                              difficultyMultiplier, true);
  // The field keeps the look and width of the run's first wave.
  if (manageGameBackgrounds) manageGameBackgrounds->LoadSurvivalBackground(currentSurvivalLevel);
  if (manageGameFortress) manageGameFortress->LoadFortress_Survival(true);
  if (manageGameUnits) manageGameUnits->LoadUnits();
  if (manageGameCards) manageGameCards->LoadCards();
}

void ManageSurvivalGame::Start() {
  EstadoJuego* state = State();
  if (SoundManager* sm = SoundManager::soundManager.get(); sm && !bossBGM.empty())
    sm->PlaySelectedBGM(0.5f, eng::AudioClip::Load(bossBGM));
  NotificationCenter* bus = NotificationCenter::DefaultCenter();
  bus->AddObserver(this, Msg::GameOver);
  bus->AddObserver(this, Msg::GameSuccess);
  if (ManageSurvivalGameUI* ui = manageSurvivalGameUI.get(); ui && state) ui->speedIndex = state->speedIndex;
  // One summon effect is made under the gate and reused for the whole run. It is stopped here at
  // once, and SurvivalEnemies restarts it for each unit.
  if (waveOrigin && !efectoInvocacionEnemy.empty() && eng::Templates::Has(efectoInvocacionEnemy)) {
    if (eng::GameObject* copy = eng::Instantiate(efectoInvocacionEnemy, waveOrigin.get())) {
      cloneEfectoInvocacionEnemy = copy->GetComponentInChildren<eng::ParticleSystem>(true);
      if (cloneEfectoInvocacionEnemy) cloneEfectoInvocacionEnemy->Stop(true);
    }
  }
  // SetUp leaves the level null when the state or the wave definition is missing; no countdown
  // starts then.
  if (!currentSurvivalLevel) return;
  StartCoroutine(NextWave());
}

void ManageSurvivalGame::OnDestroy() {
  if (Instance.get() != this) return;  // a second copy that removed itself
  // Runs while Instance is still set; the reset comes last, after the observers and card services
  // have been detached.
  ClearAddressables();
  if (NotificationCenter* bus = NotificationCenter::DefaultCenter(false)) {
    bus->RemoveObserver(this, Msg::GameOver);
    bus->RemoveObserver(this, Msg::GameSuccess);
  }
  ManageGameCards::survival = ManageGameCards::SurvivalServices{};
  Instance.reset();
}

// ---------------------------------------------------------------------------
// Waves

int ManageSurvivalGame::CheckpointAfterWin(int wonWave, int checkpoint) {
  // Examples: winning wave index 8 from checkpoint 0 gives next 9 and d 9, so the checkpoint stays
  // 0. Winning index 9 gives next 10 and d 10, so it becomes 10. Winning index 22 from checkpoint
  // 10 gives next 23 and d 13, and 23 - 3 makes it 20.
  const int next = wonWave + 1;
  const int d = next - checkpoint;
  return d >= kWavesPerCheckpoint ? next - d % kWavesPerCheckpoint : checkpoint;
}

void ManageSurvivalGame::SetWave() {
  EstadoJuego* state = State();
  ResetCounters();
  if (ManageSurvivalGameUI* ui = manageSurvivalGameUI.get()) ui->ResetWavePrizes();
  checkPointReached = false;
  if (manageGameFortress) manageGameFortress->LoadFortress_Survival(false);
  // Without a game state the wave falls back to index 0 and the label to English. The label counts
  // from 1, so index 0 reads "Wave 1".
  currentWave = state ? state->survivalCurrentWave : 0;
  const bool english = !state || state->languageDetected == 1;
  if (waveText) waveText->text = (english ? "Wave " : "Oleada ") + std::to_string(currentWave + 1);
  // Lets the streak and clear-check coroutines act again, since both leave when they find this
  // flag set.
  gameFinished = false;
  // Index 99 plays definition 99 with multiplier 1; index 100 starts over at definition 0 with
  // multiplier 2; index 250 plays definition 50 with multiplier 3.
  difficultyMultiplier = DifficultyMultiplier(currentWave);
  const int definition = DefinitionIndex(currentWave);
  // A definition outside the list gives null, and NextWave, SurvivalEnemies and ManageWaveRefs
  // each return early on it.
  currentSurvivalLevel = definition < int(survivalLevels.size()) ? survivalLevels[size_t(definition)] : nullptr;
  if (!currentSurvivalLevel)
    eng::Debug::LogError("ManageSurvivalGame: no survival wave definition " + std::to_string(definition));
  if (elixirButton && state && state->equipment.healthElixirs > 0) elixirButton->interactable = true;
}

eng::Routine ManageSurvivalGame::NextWave() {
  // Asked for before the countdown so that the bodies have time to load: three faces of 1 s, 5 s
  // after the horn and 1 s before the first unit make about 9 s of game time.
  ManageWaveRefs();
  if (eng::Image* face = countDownImage.get()) {
    face->gameObject()->SetActive(true);
    for (const std::string& sprite : countDownImages) {
      // The image is tested again on each face, because it may be destroyed during a wait.
      if (countDownImage) countDownImage->sprite = sprite;
      co_await eng::WaitForSeconds{kCountdownFaceSeconds};
    }
    if (countDownImage) countDownImage->gameObject()->SetActive(false);
  } else {
    // With no countdown image the wave still waits as long as the three faces would take, so its
    // timing does not change.
    co_await eng::WaitForSeconds{kCountdownFaceSeconds * float(countDownImages.size())};
  }
  BattleState::PlaySfx(startHornSFX, 0.6f);
  // The chosen speed takes effect only now, after the countdown.
  if (ManageSurvivalGameUI* ui = manageSurvivalGameUI.get()) ui->ApplySpeed();
  const SurvivalLevel* level = currentSurvivalLevel;
  if (!level) co_return;
  // The totals are reset before the first streak starts, because SurvivalEnemies compares them to
  // know when the wave has been fully sent.
  totalAmountUnits = level->TotalAmountUnits();
  totalSpawnedUnits = 0;
  currentWarriorIndex = 0;
  if (EstadoJuego* state = State(); state && manageGameCards)
    manageGameCards->LoadDependenciesSurvival(&state->equipment, level, manageGameFortress.get(), difficultyMultiplier,
                                              false);
  co_await eng::WaitForSeconds{kWaitAfterHorn};
  StartCoroutine(SurvivalEnemies());
}

// Sends one streak, then schedules the next and ends. With 2 units of a first kind, 3 of a second
// and spawnAmount 4, the first streak sends two of each; the next one sends the fifth unit,
// reaches the total and starts CheckSuccess instead of another streak.
eng::Routine ManageSurvivalGame::SurvivalEnemies() {
  const SurvivalLevel* level = currentSurvivalLevel;
  if (!level) co_return;
  int streak = 0;  // units sent by this streak
  int ofKind = 0;  // units of the current kind sent by this streak
  // Only the opening of a wave gets this pause; later streaks find the counter above 0 and send at
  // once.
  if (totalSpawnedUnits == 0) co_await eng::WaitForSeconds{kFirstUnitDelay};
  const int lastKind = int(level->waveUnits.size()) - 1;
  while (true) {
    // Another streak (one left from before a revive) may have sent the last unit.
    if (gameFinished || totalSpawnedUnits >= totalAmountUnits) co_return;
    // The index is shared by all streaks of the wave, so a new one carries on with the kind where
    // the last one stopped.
    const size_t kind = size_t(std::clamp(currentWarriorIndex, 0, lastKind));
    if (manageGameUnits && waveOrigin)
      manageGameUnits->InstantiateUnit_Survival(level->waveUnits[kind].enemyToSpawn, level->waveUnitsLevels[kind],
                                                &waveOrigin->transform(), difficultyMultiplier);
    if (eng::ParticleSystem* effect = cloneEfectoInvocacionEnemy.get()) {
      effect->Stop(true);
      effect->Play();
    }
    BattleState::PlaySfx(summonSfx, 0.5f);
    // Counted whether or not a body appeared, so a unit whose prefab is not ready cannot keep the
    // wave from reaching its total. No wait lies between the test at the top of the loop and this
    // increment, so two overlapping streaks cannot both send the last unit.
    ++totalSpawnedUnits;
    ++streak;
    ++ofKind;
    // Only the streak that sends the last unit gets here, and it starts the clear check. No
    // further streak or spell is scheduled from this point.
    if (totalSpawnedUnits >= totalAmountUnits) {
      StartCoroutine(CheckSuccess());
      co_return;
    }
    if (ofKind >= level->waveUnits[kind].amountToSpawn) {
      ofKind = 0;
      currentWarriorIndex = std::min(currentWarriorIndex + 1, lastKind);
    }
    if (streak < level->spawnAmount) {
      co_await eng::WaitForSeconds{level->spawnInterval};
      continue;
    }
    // Both delays start together at the end of the streak, so the spell comes before or after the
    // next streak depending on which interval is shorter.
    StartCoroutine(StreakAfter(level->spawnStreakInterval));
    StartCoroutine(CastAfter(level->spellUseInterval));
    co_return;
  }
}

eng::Routine ManageSurvivalGame::StreakAfter(float seconds) {
  co_await eng::WaitForSeconds{seconds};
  // No check is needed after the wait: SurvivalEnemies tests gameFinished and the total before it
  // sends anything.
  StartCoroutine(SurvivalEnemies());
}

eng::Routine ManageSurvivalGame::CastAfter(float seconds) {
  co_await eng::WaitForSeconds{seconds};
  CastEnemySpell();
}

eng::Routine ManageSurvivalGame::CheckSuccess() {
  while (true) {
    // Waits before the first look, so even an empty field takes 2 s of game time to count as won.
    co_await eng::WaitForSeconds{kClearCheckSeconds};
    if (CountUnitsInBattle(false) == 0) {
      NotificationCenter::DefaultCenter()->PostNotification(this, Msg::GameSuccess);
      co_return;
    }
    if (gameFinished) co_return;
  }
}

void ManageSurvivalGame::ReleaseWaveRefs() {
  EstadoJuego* state = State();
  ReleaseAll(waveUnitsPrefabsRef);
  for (const std::string& ref : waveFrozenSpritesRef) {
    // The picture leaves the shared map before its asset is released, so no frozen unit is given a
    // released sprite.
    if (state) state->loadedFrozenSprites.erase(ref);
    Release(ref);
  }
  waveFrozenSpritesRef.clear();
}

void ManageSurvivalGame::ManageWaveRefs() {
  // The last wave's assets go first, because the lists are rebuilt from empty below.
  ReleaseWaveRefs();
  const EstadoJuego* state = State();
  const SurvivalLevel* level = currentSurvivalLevel;
  if (!state || !level) return;
  for (const WaveUnit& w : level->waveUnits) {
    const Unit* unit = w.enemyToSpawn;
    if (!unit) continue;
    // Prefabs the state already lists are skipped, so releasing the wave does not release them
    // too. The second test keeps a unit used by several kinds from being listed, and later
    // released, twice.
    if (!unit->unitPrefabRef.empty() && !Holds(state->unitsPrefabsRef, unit->unitPrefabRef) &&
        !Holds(waveUnitsPrefabsRef, unit->unitPrefabRef))
      waveUnitsPrefabsRef.push_back(unit->unitPrefabRef);
    if (!unit->frozenImageRef.empty() && !Holds(state->frozenSpritesRef, unit->frozenImageRef) &&
        !Holds(waveFrozenSpritesRef, unit->frozenImageRef))
      waveFrozenSpritesRef.push_back(unit->frozenImageRef);
  }
  // Bodies are not waited for: one still loading when its turn comes is not sent.
  for (const std::string& ref : waveUnitsPrefabsRef) AssetLoader::LoadAssetAsync(ref, AssetKind::Object);
  if (!waveFrozenSpritesRef.empty()) StartCoroutine(LoadFrozenSprites(waveFrozenSpritesRef));
}

// ---------------------------------------------------------------------------
// End of a wave

void ManageSurvivalGame::GameOver() {
  // Called with false: the player's units die and the enemy's stop where they stand. It comes
  // before the gameFinished test, so it also runs when the message arrives after the wave has
  // ended.
  DeactiveObjectsOnScene(false);
  if (gameFinished) return;
  // Back to normal speed whatever speed was being played, since the result screens wait in game
  // time.
  eng::Time::SetTimeScale(1);
  gameFinished = true;
  if (ManageSurvivalGameUI* ui = manageSurvivalGameUI.get()) ui->Finish(false);
  Analytics::LogEvent("survival_wave_over", {{"wave", currentWave}});
}

void ManageSurvivalGame::GameSuccess() {
  DeactiveObjectsOnScene(true);
  if (gameFinished) return;
  if (EstadoJuego* state = State()) {
    // Takes the index of the wave just won, so it must run before survivalCurrentWave is raised
    // below. currentWave keeps the won index until the next SetWave, and the UI's double-coin
    // offer relies on that.
    const int raised = CheckpointAfterWin(state->survivalCurrentWave, state->survivalCheckpoint);
    if (raised != state->survivalCheckpoint) {
      state->survivalCheckpoint = raised;
      // Set before Finish, because the victory screen reads it to decide whether to play the
      // checkpoint panel.
      checkPointReached = true;
    }
    // Touches on the field stay off behind the victory screen until Button_Next turns them on
    // again.
    if (manageGameBackgrounds) manageGameBackgrounds->SetTakesTouches(false);
    ++state->survivalCurrentWave;
  }
  eng::Time::SetTimeScale(1);
  gameFinished = true;
  if (ManageSurvivalGameUI* ui = manageSurvivalGameUI.get()) ui->Finish(true);
  Analytics::LogEvent("survival_wave_success");
}

void ManageSurvivalGame::DeactiveObjectsOnScene(bool playerWins) {
  // Works on a copy, so an entry removed from objectsOnScene while units die cannot disturb the
  // loop.
  const BattleField::Field copy = objectsOnScene;
  for (const BattleField::OnField& ref : copy) {
    eng::GameObject* obj = ref.get();
    if (!obj) continue;
    // Units caught walking are put in their idle pose first; otherwise a disabled one would keep
    // playing its walk on the spot.
    if (eng::Animator* anim = obj->GetComponentInChildren<eng::Animator>(true); anim && anim->IsInState("Walk"))
      anim->Play("Idle");
    DisplayUnit* unit = obj->GetComponent<DisplayUnit>();
    if (!unit) continue;
    // With playerWins true, player units are disabled and enemy units die; with false it is the
    // reverse. After a win the UI calls it again with false, which clears the player's remaining
    // units.
    if (unit->playerUnit == playerWins)
      unit->SetEnabled(false);
    else
      unit->DieByExternalCauses();
  }
}

void ManageSurvivalGame::NotifyChallenges(bool, int coinPacks) {
  EventListenersChallenges::EL_PlayAbyss(1);
  ReportCounts(coinPacks, std::nullopt);
}

void ManageSurvivalGame::ReviveWave() {
  // Both sides leave the field; they are not counted as kills.
  const BattleField::Field copy = objectsOnScene;
  for (const BattleField::OnField& ref : copy) {
    eng::GameObject* obj = ref.get();
    // Entries that are not units stay on the field.
    if (!obj || !ref.unit) continue;
    BattleField::Remove(objectsOnScene, obj);
    eng::Destroy(obj);
  }
  // Cleared before the coroutines start, as both would otherwise end at once.
  gameFinished = false;
  if (manageGameFortress) manageGameFortress->Revive();
  if (manageGameBackgrounds) manageGameBackgrounds->Revive();
  // With 7 of 12 units sent, a new streak goes on from the current kind. With all 12 sent only the
  // clear check is left, and since the field was just emptied it reports success after 2 s.
  if (totalSpawnedUnits < totalAmountUnits)
    StartCoroutine(SurvivalEnemies());
  else
    StartCoroutine(CheckSuccess());
  BattleState::ResumeMusic();
}

void ManageSurvivalGame::Button_Next() {
  ui::ClickSound();
  BattleState::ResumeMusic();
  if (manageGameBackgrounds) manageGameBackgrounds->SetTakesTouches(true);
  if (ManageSurvivalGameUI* ui = manageSurvivalGameUI.get()) ui->CloseVictoryScreen();
  // GameSuccess has already advanced the saved wave, so this loads the next one. It must come
  // before NextWave, which reads the level chosen here.
  SetWave();
  StartCoroutine(NextWave());
  if (EstadoJuego* state = State(); state && manageGameMana)
    manageGameMana->LoadDependenciesSurvival(&state->equipment, manageGameUnits.get(), false);
}

void ManageSurvivalGame::Button_Exit() {
  EstadoJuego* state = State();
  if (!state) return;
  // Zero makes the next SetUp start from the checkpoint: leaving at index 27 with checkpoint 20
  // begins the next run at index 20, shown as wave 21. Set before Guardar so that the save
  // includes it.
  state->survivalCurrentWave = 0;
  ui::ClickSound();
  gameFinished = false;
  if (const ManageSurvivalGameUI* ui = manageSurvivalGameUI.get()) state->speedIndex = ui->speedIndex;
  state->Guardar();
  // Tested before the time scale is restored below, which would hide that the game was paused.
  if (eng::Time::timeScale() == 0) Analytics::LogEvent("survival_exit_from_pause");
  eng::Time::SetTimeScale(1);
  state->survivalMode = false;
  state->nextScene = kMenuScene;
  eng::SceneManager::LoadScene(kLoadingScene);
}

// ---------------------------------------------------------------------------
// Services of the shared battle objects

void ManageSurvivalGame::AddObjectToScene(eng::GameObject* obj) {
  if (obj) objectsOnScene.push_back(BattleField::Enter(obj));
}

void ManageSurvivalGame::RemoveObjectToScene(eng::GameObject* obj) { BattleField::Remove(objectsOnScene, obj); }

std::vector<eng::GameObject*> ManageSurvivalGame::GetUnitsInBattle(bool playerUnits) const {
  return BattleField::Units(objectsOnScene, playerUnits);
}

int ManageSurvivalGame::CountUnitsInBattle(bool playerUnits) const {
  return BattleField::CountUnits(objectsOnScene, playerUnits);
}

eng::GameObject* ManageSurvivalGame::GetTheNearestEnemy(eng::GameObject* source, bool sourceIsPlayer,
                                                        float maxAttackDistance) const {
  return BattleField::NearestEnemy(objectsOnScene, source, sourceIsPlayer, maxAttackDistance);
}

void ManageSurvivalGame::InstantiateSorcererMinion(eng::Transform* sorcerer, bool isPlayer, int indexMinion,
                                                   int numInstaciados) {
  if (manageGameUnits) manageGameUnits->InstantiateSorcererMinion(sorcerer, isPlayer, indexMinion, numInstaciados);
}

void ManageSurvivalGame::DeactiveFireCatapult(bool isPlayer) {
  if (manageGameCards) manageGameCards->EndCardFunctionality_FireCatapult(isPlayer);
}

// ---------------------------------------------------------------------------
// The enemy's spells and the reload

void ManageSurvivalGame::CastEnemySpell() {
  ManageGameCards* cards = manageGameCards.get();
  if (!cards || ManageGameUsedCards::GetSilenceEnabled(true)) return;
  // Slots are tried in order and the first usable card ends the search, so a call casts at most
  // one spell. If each slot is empty, used or refused by the card rule, nothing is cast.
  for (int slot = 0; slot < ManageGameCards::NUM_SLOTS; ++slot) {
    const Card* card = cards->enemyCards[size_t(slot)];
    if (!card || cards->IsUsedCard_Enemy(slot) || !IsLogicUseTheCard(*card)) continue;
    // Once the wave is over, the card found is left unplayed.
    if (!gameFinished) cards->InstantiateCardButton_Enemy(slot);
    return;
  }
}

bool ManageSurvivalGame::IsLogicUseTheCard(const Card& card) const {
  const int p = CountUnitsInBattle(true);
  const int e = CountUnitsInBattle(false);
  // Card 23 with 2 player units and 1 enemy unit is refused here, although its list alone would
  // allow it.
  if (card.id == kCardOnlyOnAnEmptyEnemySide) return e == 0 && p > 0;
  // Card 14 is in both lists, which would accept units on either side; this asks for both.
  if (card.id == kCardNeedingBothSides) return e > 0 && p > 0;
  const bool whenFoes = Contains(idsCardsWhenEnemyUnitsInBattle, card.id);
  const bool whenFriends = Contains(idsCardsWhenFriendlyUnitsInBattle, card.id);
  // A card in neither list does not depend on the field and can be played even when it is empty.
  if (!whenFoes && !whenFriends) return true;
  if (whenFoes && p > 0) return true;
  // Reached when the player-units rule did not apply or failed. Card 16, listed only for the
  // enemy's own units, is refused with 4 player units and no enemy ones.
  return whenFriends && e > 0;
}

void ManageSurvivalGame::ReloadCardButton(int cardSlot) {
  EstadoJuego* state = State();
  if (!state) return;
  // Exactly 5 coins are enough and leave 0; with 4 the player hears the refusal sound and nothing
  // is spent.
  if (state->equipment.adsCoins < kReloadPrice) {
    BattleState::PlaySfx(wrongReloadSFX, 0.5f);
    return;
  }
  BattleState::PlaySfx(reloadSFX, 0.5f);
  state->equipment.adsCoins -= kReloadPrice;
  // Saved right after the payment, so the new balance is stored before the card is made ready.
  state->Guardar();
  if (adCoinsAmountText) adCoinsAmountText->text = std::to_string(state->equipment.adsCoins);
  if (manageGameCards) manageGameCards->ReloadCard(cardSlot);
}

// ---------------------------------------------------------------------------
// Release when the scene is left

void ManageSurvivalGame::ClearAddressables() {
  EstadoJuego* state = State();
  if (!state) return;
  // The field list and the picture map are emptied before the units are destroyed and the keys
  // released, so neither keeps entries for things that are gone.
  objectsOnScene.clear();
  state->loadedFrozenSprites.clear();
  ManageGame::DestroyAllUnits();
  ManageGame::ReleaseUnitsPrefabsRefs();
  ReleaseAll(waveUnitsPrefabsRef);
  ManageGame::ReleaseIcoPrefabsRefs();
  ManageGame::ReleaseFrozenSpritesRefs();
  // ReleaseAll is enough here, without ReleaseWaveRefs: the whole picture map has been cleared, so
  // there are no single entries left to erase.
  ReleaseAll(waveFrozenSpritesRef);
}
