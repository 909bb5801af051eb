/*
 * Runs a battle from set-up to clean-up. SetUp picks one level, hands it with the player's
 * equipment to the managers and then makes them load; Start sets the clock and the opponent going.
 * Fighters sit in one registry, objectsOnScene, which target queries, unit counts, the closing
 * sweep and Revive read. The end comes in as bus messages: GameOver or GameSuccess keeps the first
 * result and halts the field. OnDestroy releases what was preloaded.
 */
#include "Game/ManageGame.h"

#include <algorithm>

#include <eng/animation.h>
#include <eng/ui.h>

#include "Domain/Equipment.h"
#include "Game/BattleState.h"
#include "Game/DisplayFortress.h"
#include "Game/DisplayUnit.h"
#include "Game/ManageGameAI.h"
#include "Game/ManageGameBackgrounds.h"
#include "Game/ManageGameCards.h"
#include "Game/ManageGameCardsDrop.h"
#include "Game/ManageGameCoins.h"
#include "Game/ManageGameFortress.h"
#include "Game/ManageGameMana.h"
#include "Game/ManageGameTimer.h"
#include "Game/ManageGameUI.h"
#include "Game/ManageGameUnits.h"
#include "Game/ManageGameUsedCards.h"
#include "Managers/EstadoJuego.h"
#include "Managers/Messages.h"
#include "Managers/NotificationCenter.h"
#include "Scriptables/Level.h"
#include "Scriptables/Levels.h"
#include "Scriptables/OnlineAssets.h"
#include "Utils/EventListenersChallenges.h"
#include "Utils/Utils.h"



void ManageGame::Awake() {
  Instance = this;
  // A message without a payload counts as reason 0, which differs from the -1 that stands for no
  // defeat yet.
  RegisterMessage(Msg::GameOver, NotificationHandler([this](const Notification& n) { GameOver(n.DataOr(0)); }));
  RegisterMessage(Msg::GameSuccess, [this] { GameSuccess(); });
  // Built by the scene builder, every reference is set by now; a controller
  // made piece by piece (tests) calls SetUp itself.
  if (manageGameFortress && manageGameUnits && manageGameMana) SetUp();
}

void ManageGame::Start() {
  NotificationCenter* bus = NotificationCenter::DefaultCenter();
  bus->AddObserver(this, Msg::GameOver);
  bus->AddObserver(this, Msg::GameSuccess);
  // Without a level there is no battle to start.
  if (!currentLevel) return;
  if (manageGameTimer) manageGameTimer->StartTimer();
  if (manageGameAI) manageGameAI->RunIA();
}

void ManageGame::OnDestroy() {
  ClearAddressables();
  if (NotificationCenter* bus = NotificationCenter::DefaultCenter(false)) {
    bus->RemoveObserver(this, Msg::GameOver);
    bus->RemoveObserver(this, Msg::GameSuccess);
  }
  if (Instance == this) Instance.reset();
}

void ManageGame::SetUp() {
  if (setUpDone_) return;
  // Set before anything can fail: a set-up that stops for want of a game state or a level is not
  // tried again by a later call.
  setUpDone_ = true;
  Instance = this;
  EstadoJuego* state = EstadoJuego::estadoJuego.get();
  if (!state) {
    eng::Debug::LogError("ManageGame: no game state, the battle cannot be set up");
    return;
  }
  // Every per-battle flag starts clean.
  ManageGameUI::gameFinished = false;
  UpdateProfile();

  Equipment& equipment = state->equipment;
  // The first case that fits wins: tutorial, then bonus level, then normal progress. equipment is
  // a reference, so the tutorial's card in slot 0 and its fortress are written into the game state
  // itself.
  if (state->isFirstTime) {
    currentLevel = tutorialLevel;
    equipment.cards[0] = 11;
    equipment.fortress = 12;
  } else if (state->bonusLevel) {
    const int world = Levels::GetProgressWorld(false);
    // A world beyond the list, such as index 3 with three bonus levels, gives null and ends in the
    // error below.
    currentLevel = (world >= 0 && world < int(bonusLevels.size())) ? bonusLevels[world] : nullptr;
  } else if (state->levels) {
    currentLevel = state->levels->GetCurrentGameLevel();
  }
  if (!currentLevel) {
    eng::Debug::LogError("ManageGame: no level to fight");
    return;
  }
  const Level* level = currentLevel;

  // From here the order matters: the managers first receive equipment, level and one another, and
  // the Load calls at the end come after that, so no manager is told to load before its
  // dependencies are set.
  if (manageGameFortress) {
    manageGameFortress->equipment = &equipment;
    manageGameFortress->currentLevel = level;
  }
  if (manageGameUnits) manageGameUnits->LoadDependencies(&equipment, level, manageGameFortress.get(), manageGameMana.get());
  if (manageGameMana) manageGameMana->LoadDependencies(&equipment, level, manageGameUnits.get());
  if (manageGameCards) manageGameCards->LoadDependencies(&equipment, level, manageGameFortress.get());
  if (manageGameAI)
    manageGameAI->LoadDependencies(&equipment, level, manageGameUnits.get(), manageGameMana.get(),
                                   manageGameCards.get());
  // Any lap count but 0 adds half a minute: a level of 120 seconds then lasts 150.
  if (manageGameTimer)
    manageGameTimer->SetRemainingTime(level->levelDuration + (state->levelsProgress.laps != 0 ? 30.f : 0.f));
  if (manageGameBackgrounds) manageGameBackgrounds->LoadBackground(level);
  manageGameUsedCards = std::make_shared<ManageGameUsedCards>(level);
  if (manageGameFortress) {
    manageGameFortress->LoadFortress_Player();
    manageGameFortress->LoadFortress_Enemy();
  }
  if (manageGameUnits) manageGameUnits->LoadUnits();
  if (manageGameMana) manageGameMana->LoadManaBall();
  if (manageGameCards) manageGameCards->LoadCards();
}

void ManageGame::UpdateProfile() {
  ShowProfile(onlineAssets, playerName.get(), playerSubname.get(), playerAvatarImage.get());
}

void ManageGame::ShowProfile(const OnlineAssets* onlineAssets, eng::Text* playerName, eng::Text* playerSubname,
                             eng::Image* playerAvatarImage) {
  EstadoJuego* state = EstadoJuego::estadoJuego.get();
  if (!state) return;
  const Equipment& equipment = state->equipment;
  if (playerName) playerName->text = equipment.playerName;
  if (!onlineAssets) return;
  if (const OnlineAssets::SubnameData* subname = onlineAssets->GetEquippedSubname(); subname && playerSubname) {
    playerSubname->text = state->languageDetected == 1 ? subname->subnameEN : subname->subnameES;
  }
  if (const auto* avatar = onlineAssets->GetEquippedAvatar(); avatar && playerAvatarImage)
    playerAvatarImage->sprite = avatar->avatar;
  // The colour is looked up by the equipped index itself, and an index outside the list leaves the
  // label's colour as it was.
  const int index = equipment.currentPlayerSubname;
  if (playerSubname && index >= 0 && index < int(onlineAssets->subnames.size()))
    Utils::AssignColorToTitle(*onlineAssets, playerSubname->color, onlineAssets->subnames[index]);
}

// ---------------------------------------------------------------------------
// Registry and queries

void ManageGame::AddObjectToScene(eng::GameObject* obj) {
  if (obj) objectsOnScene.push_back(BattleField::Enter(obj));
}

// Takes out the first entry that matches and stops, since the erase invalidates the iterator. A
// loss is tallied when the entry has a unit; one without is erased uncounted. An object that is
// not listed changes nothing.
void ManageGame::RemoveObjectToScene(eng::GameObject* obj) {
  for (auto it = objectsOnScene.begin(); it != objectsOnScene.end(); ++it) {
    if (it->get() != obj) continue;
    if (const DisplayUnit* u = it->unit.get()) ++(u->playerUnit ? tallyPlayer : tallyEnemy).unitsLost;
    objectsOnScene.erase(it);
    return;
  }
}

eng::GameObject* ManageGame::GetTheNearestEnemy(eng::GameObject* source, bool sourceIsPlayer,
                                                float maxAttackDistance) const {
  return BattleField::NearestEnemy(objectsOnScene, source, sourceIsPlayer, maxAttackDistance);
}

int ManageGame::CountUnitsInBattle(bool playerUnits) const {
  return BattleField::CountUnits(objectsOnScene, playerUnits);
}

std::vector<eng::GameObject*> ManageGame::GetUnitsInBattle(bool playerUnits) const {
  return BattleField::Units(objectsOnScene, playerUnits);
}

// ---------------------------------------------------------------------------
// Statistics

void ManageGame::CountSummon(bool isPlayer) { ++(isPlayer ? tallyPlayer : tallyEnemy).summons; }
void ManageGame::CountCardPlayed(bool isPlayer) { ++(isPlayer ? tallyPlayer : tallyEnemy).cardsPlayed; }

float ManageGame::GetRemainingTime() const { return manageGameTimer ? manageGameTimer->GetRemainingTime() : 0.f; }

// Coins and cards are reported after a defeat as well; the rest needs a win. The time challenge
// counts a win with less than 30 seconds left on the clock: 29 counts, 30 does not.
void ManageGame::NotifyChallenges(bool success) {
  using EL = EventListenersChallenges;
  ReportCounts(ManageGameCoins::Instance ? ManageGameCoins::Instance->totalCoinsPacksCollected : 0,
               ManageGameCardsDrop::Instance ? ManageGameCardsDrop::Instance->totalCardsCollected : 0);
  if (!success) return;
  EL::EL_WinBattles(1);
  if (usedSpells == 0) EL::EL_WinBattlesWithouthSpells(1);
  if (GetRemainingTime() < 30) EL::EL_WinBattlesOnTime(1);
  // The player's fortress is the one above the player's summoning point.
  eng::Transform* point = manageGameFortress ? manageGameFortress->summoningPointFortressPlayer : nullptr;
  // The fortress is reached through the parent of the summoning point; if a link on the way is
  // missing, the undamaged win goes unreported.
  eng::Transform* above = point ? point->parent() : nullptr;
  const DisplayFortress* fortress = above ? above->gameObject()->GetComponent<DisplayFortress>() : nullptr;
  if (fortress && fortress->IsFullHealth()) EL::EL_WinBattlesWithouthDamage(1);
}

// ---------------------------------------------------------------------------
// Forwards

void ManageGame::InstantiateSorcererMinion(eng::Transform* sorcerer, bool isPlayer, int indexMinion,
                                           int numInstaciados) {
  if (manageGameUnits) manageGameUnits->InstantiateSorcererMinion(sorcerer, isPlayer, indexMinion, numInstaciados);
}

void ManageGame::DeactiveFireCatapult(bool isPlayer) {
  if (manageGameCards) manageGameCards->EndCardFunctionality_FireCatapult(isPlayer);
}

void ManageGame::ReflexAttackedFortress() {
  // Started on the opponent's own component, so the StopAllCoroutines in RunIA ends a running
  // burst too. Nothing starts while its object is inactive.
  if (manageGameAI && manageGameAI->gameObject()->activeInHierarchy())
    manageGameAI->StartCoroutine(manageGameAI->ReflexAttackedFortress());
}

// ---------------------------------------------------------------------------
// End of the battle and revive

void ManageGame::GameOver(int reason) {
  // The first end of the battle stands: a loss that follows a win changes neither result nor
  // reason. Stopping the clock and halting the field happen on each call regardless.
  if (battleResult == 0) {
    battleResult = -1;
    gameOverReason = reason;
  }
  if (manageGameTimer) manageGameTimer->StopTimer();
  DeactiveObjectsOnScene(false);
}

void ManageGame::GameSuccess() {
  if (battleResult == 0) battleResult = 1;
  if (manageGameTimer) manageGameTimer->StopTimer();
  DeactiveObjectsOnScene(true);
}

// Units of the winning side are merely disabled, those of the losing side die: with playerWins
// true, the player's units stay standing. Objects without a DisplayUnit at most go from walking to
// idle.
void ManageGame::DeactiveObjectsOnScene(bool playerWins) {
  // A copy is walked because a dying unit may take itself off the registry, which would invalidate
  // the iterators of this loop.
  const std::vector<OnField> copy = objectsOnScene;
  for (const OnField& ref : copy) {
    eng::GameObject* obj = ref.get();
    if (!obj) continue;
    if (eng::Animator* anim = obj->GetComponentInChildren<eng::Animator>(true); anim && anim->IsInState("Walk"))
      anim->Play("Idle");
    DisplayUnit* unit = obj->GetComponent<DisplayUnit>();
    if (!unit) continue;
    if (unit->playerUnit == playerWins)
      unit->SetEnabled(false);
    else
      unit->DieByExternalCauses();
  }
}

// Clears both sides' units but leaves other objects, such as fortresses, in the registry. Result
// and reason go back to 0 and -1, so that the next end is accepted, and the opponent's loop
// restarts after clock, fortresses and background.
void ManageGame::Revive() {
  const std::vector<OnField> copy = objectsOnScene;
  for (const OnField& ref : copy) {
    eng::GameObject* obj = ref.get();
    if (!obj || !obj->GetComponent<DisplayUnit>()) continue;
    // Erased here and not through RemoveObjectToScene, so units cleared away by a revive do not
    // count as lost.
    objectsOnScene.erase(std::find_if(objectsOnScene.begin(), objectsOnScene.end(),
                                      [obj](const OnField& e) { return e.get() == obj; }));
    eng::Destroy(obj);
  }
  battleResult = 0;
  gameOverReason = -1;
  if (manageGameTimer) manageGameTimer->Revive();
  if (manageGameFortress) manageGameFortress->Revive();
  if (manageGameBackgrounds) manageGameBackgrounds->Revive();
  if (manageGameAI) manageGameAI->RunIA();
  BattleState::ResumeMusic();
}

// ---------------------------------------------------------------------------
// Release when the scene is left

void ManageGame::ClearAddressables() {
  // Without a game state nothing is done. Otherwise the registry is emptied first, so a unit that
  // reports its removal while being destroyed finds no entry and adds no loss; the units go before
  // their preloaded references are released.
  EstadoJuego* state = EstadoJuego::estadoJuego.get();
  if (!state) return;
  objectsOnScene.clear();
  state->loadedFrozenSprites.clear();
  DestroyAllUnits();
  ReleaseUnitsPrefabsRefs();
  ReleaseIcoPrefabsRefs();
  ReleaseFrozenSpritesRefs();
}

void ManageGame::DestroyAllUnits() {
  std::vector<eng::Ref<eng::GameObject>> unitObjects;
  for (DisplayUnit* unit : eng::FindObjectsOfType<DisplayUnit>(true)) unitObjects.emplace_back(unit->gameObject());
  // A unit may sit under another one: each goes once, through its handle.
  for (const auto& ref : unitObjects)
    if (eng::GameObject* obj = ref.get(); obj && !obj->isBeingDestroyed()) eng::DestroyImmediate(obj);
}

namespace {
// Without a release hook the keys are just dropped. Emptying the list keeps a second call from
// releasing the same entries again.
void ReleaseAll(std::vector<std::string>& refs) {
  for (const std::string& key : refs)
    if (ManageGame::onReleaseAsset) ManageGame::onReleaseAsset(key);
  refs.clear();
}
}  // namespace

void ManageGame::ReleaseUnitsPrefabsRefs() {
  if (EstadoJuego* state = EstadoJuego::estadoJuego.get()) ReleaseAll(state->unitsPrefabsRef);
}

void ManageGame::ReleaseIcoPrefabsRefs() {
  if (EstadoJuego* state = EstadoJuego::estadoJuego.get()) ReleaseAll(state->icoPrefabsRef);
}

void ManageGame::ReleaseFrozenSpritesRefs() {
  if (EstadoJuego* state = EstadoJuego::estadoJuego.get()) ReleaseAll(state->frozenSpritesRef);
}
