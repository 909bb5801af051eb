/*
 * Plays the enemy side as a chain of coroutines. LoadDependencies comes first, as it fills the
 * army, cards and waits the routines read; RunIA then starts Run, which awaits one step after
 * another, so a summon still waiting for mana holds up the card behind it. ReflexAttackedFortress
 * runs beside that loop. Questions and actions go through small virtual methods that cope with a
 * missing manager.
 */
#include "Game/ManageGameAI.h"

#include <algorithm>

#include "Game/BattleState.h"
#include "Game/ManageGame.h"
#include "Game/ManageGameCards.h"
#include "Game/ManageGameMana.h"
#include "Game/ManageGameUnits.h"
#include "Game/ManageGameUsedCards.h"
#include "Managers/EstadoJuego.h"
#include "Scriptables/Card.h"
#include "Scriptables/Level.h"
#include "Scriptables/Levels.h"
#include "Scriptables/Unit.h"
#include "Utils/Utils.h"

namespace {
constexpr int kCardOnlyWithoutFriends = 23;  // wants the player's units and none of its own
constexpr int kCardWithBothSides = 14;       // wants units of both sides
}  // namespace

void ManageGameAI::LoadDependencies(Equipment* equipment_, const Level* currentLevel_,
                                    ManageGameUnits* manageGameUnits_, ManageGameMana* manageGameMana_,
                                    ManageGameCards* manageGameCards_) {
  equipment = equipment_;
  currentLevel = currentLevel_;
  manageGameUnits = manageGameUnits_;
  manageGameMana = manageGameMana_;
  manageGameCards = manageGameCards_;
  const EstadoJuego* state = EstadoJuego::estadoJuego.get();
  if (currentLevel) {
    const bool lap = state && state->levelsProgress.laps != 0;
    minWaitingTime = lap ? currentLevel->minWaitingTime_lap2 : currentLevel->minWaitingTime;
    maxWaitingTime = lap ? currentLevel->maxWaitingTime_lap2 : currentLevel->maxWaitingTime;
    enemyArmy = lap ? currentLevel->enemyArmy_lap2 : currentLevel->enemyArmy;
    enemyCards = lap ? currentLevel->enemyCards_lap2 : currentLevel->enemyCards;
    enemyCardsProbs = lap ? currentLevel->enemyCardsProbs_lap2 : currentLevel->enemyCardsProbs;
  }
  isBossLevel = IsBossLevel();
  currentWorldIndex = Levels::GetProgressWorld(true);
  // World index 3 with the offset of 10 gives 13, so the reflex grows likelier in later worlds.
  finalProbReflexAttack = float(currentWorldIndex + offsetProbReflexAttack);
  startingBonusLevel = state && state->bonusLevel;
}

void ManageGameAI::RunIA() {
  // Also ends a reflex burst, since that runs on this component. manaPressedTimes is not reset, so
  // upgrades made before a restart still count.
  StopAllCoroutines();
  StartCoroutine(Run());
}

bool ManageGameAI::IsBossLevel() const {
  const EstadoJuego* state = EstadoJuego::estadoJuego.get();
  if (!state || state->bonusLevel) return false;
  // The last level of each 26 holds the boss: indices 25, 51 and 77 all leave remainder 25.
  return state->levelsProgress.indexCurrentGameLevel % LEVELS_PER_BOSS == LEVELS_PER_BOSS - 1;
}

bool ManageGameAI::Contains(const std::vector<int>& ids, int id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

bool ManageGameAI::IsLogicUseTheCard(const Card* card) {
  if (!card) return false;
  const int P = UnitsInBattle(true);
  const int A = UnitsInBattle(false);
  const int id = card->id;
  if (id == kCardOnlyWithoutFriends) return P > 0 && A == 0;
  if (id == kCardWithBothSides) return P > 0 && A > 0;
  // With the header's lists, 14 is the one id found in both, and it has already returned above. An
  // id in neither, such as 5, is allowed even on an empty field.
  const bool friendly = Contains(idsCardsWhenFriendlyUnitsInBattle, id);
  if (Contains(idsCardsWhenEnemyUnitsInBattle, id)) return P >= 1 || (friendly && A > 0);
  if (friendly) return A > 0;
  return true;
}

float ManageGameAI::RandomWait() const {
  return eng::Random::Range(minWaitingTime, maxWaitingTime);
}

eng::Routine ManageGameAI::Run() {
  if (isBossLevel && !isBossSpawned) co_await SpawnBoss();
  while (!IsGameFinished()) {
    // The opponent upgrades three times at most, at counts 0, 1 and 2; later rounds skip the step.
    if (manaPressedTimes <= 2) co_await PushManaButton();
    co_await Push1or2EnemyButton();
    co_await Push3or4EnemyButton();
    co_await PushCardButton();
    co_await eng::WaitForSeconds{RandomWait()};
  }
}

eng::Routine ManageGameAI::PushManaButton() {
  ManageGameMana* mana = manageGameMana.get();
  // With no mana ball to upgrade, a pause takes the step's place and the count stays, so the next
  // round asks again.
  if (!mana || !mana->enabledManaBallEnemy) {
    co_await eng::WaitForSeconds{RandomWait()};
    co_return;
  }
  while (manageGameMana && manageGameMana->manaBallCurrentEnemy < manageGameMana->manaBallCostEnemy)
    co_await eng::NextFrame{};
  co_await eng::WaitForSeconds{minWaitingTime};
  ManaBallButton_Enemy();
  ++manaPressedTimes;
}

eng::Routine ManageGameAI::SummonWhenAffordable(int slot) {
  const Unit* unit = enemyArmy[size_t(slot)];
  if (!unit) co_return;
  // Never saves up for a unit that costs the whole mana ball or more.
  if (unit->manaCost >= EnemyManaMax()) co_return;
  while (EnemyMana() < unit->manaCost) co_await eng::NextFrame{};
  co_await eng::WaitForSeconds{RandomWait()};
  // The slot may have been disabled or the battle ended during the waits, so both are asked just
  // before the summon.
  if (IsEnemyEnabled(slot) && !IsGameFinished()) InstantiateUnitButton_Enemy(slot);
}

eng::Routine ManageGameAI::Push1or2EnemyButton() {
  // On a boss level slot 0 belongs to the boss, which SpawnBoss brings in, so ordinary summons use
  // slot 1.
  int slot = isBossLevel ? 1 : (!enemyArmy[1] ? 0 : eng::Random::Range(0, 2));
  // A bonus battle opens with slot 0 whatever was drawn; clearing the flag limits this to the
  // first round.
  if (startingBonusLevel) {
    slot = 0;
    startingBonusLevel = false;
  }
  co_await SummonWhenAffordable(slot);
}

eng::Routine ManageGameAI::Push3or4EnemyButton() {
  if (!enemyArmy[2]) co_return;
  const int slot = !enemyArmy[3] ? 2 : eng::Random::Range(2, 4);
  co_await SummonWhenAffordable(slot);
}

eng::Routine ManageGameAI::PushCardButton() {
  if (ManageGameUsedCards::GetSilenceEnabled(true)) co_return;
  int chosen = -1;
  // Slots are tried in order and the first card to pass is taken, so a later slot gets its draw
  // only when those before it failed.
  for (int i = 0; i < NUM_SLOTS && chosen < 0; ++i) {
    const Card* card = enemyCards[size_t(i)];
    if (card && !IsUsedCard_Enemy(i) && Utils::ProbabilityCheck(enemyCardsProbs[size_t(i)]) && IsLogicUseTheCard(card))
      chosen = i;
  }
  if (chosen < 0) co_return;
  co_await eng::WaitForSeconds{RandomWait()};
  if (!IsGameFinished()) InstantiateCardButton_Enemy(chosen);
}

eng::Routine ManageGameAI::SpawnBoss() {
  // 0 means no escort, as slot 0 is the boss's own; otherwise one of the filled slots 1 to 3 is
  // drawn.
  int escort = 0;
  if (!enemyArmy[1])
    escort = 0;
  else if (!enemyArmy[2])
    escort = 1;
  else
    escort = !enemyArmy[3] ? eng::Random::Range(1, 3) : eng::Random::Range(1, 4);
  auto W = [] { return eng::WaitForSeconds{float(eng::Random::Range(5, 10))}; };
  co_await W();
  if (escort != 0) {
    if (!IsGameFinished()) InstantiateUnitButton_Enemy(escort);
    co_await W();
  }
  co_await W();
  if (IsGameFinished()) co_return;
  InstantiateUnitButton_Enemy(0);
  if (manageGameMana) manageGameMana->manaBallCurrentEnemy = 0;
  // Set after the boss has been called: if the battle ends earlier, the flag stays false and a
  // later Run tries again.
  isBossSpawned = true;
  co_await W();
}

// Each slot has its own draw, so one blow can bring up to four units, or three on a boss level.
// The routine itself does not compare mana with cost.
eng::Routine ManageGameAI::ReflexAttackedFortress() {
  for (int i = 0; i < NUM_SLOTS; ++i) {
    if (i == 0 && isBossLevel) continue;
    if (enemyArmy[size_t(i)] && IsEnemyEnabled(i) && Utils::ProbabilityCheck(finalProbReflexAttack) &&
        !IsGameFinished()) {
      InstantiateUnitButton_Enemy(i);
      co_await waitReflexSummon;
    }
  }
}

// ---- what the opponent asks of and does to the battle ----

int ManageGameAI::UnitsInBattle(bool playerUnits) const {
  return ManageGame::Instance ? ManageGame::Instance->CountUnitsInBattle(playerUnits) : 0;
}

bool ManageGameAI::IsEnemyEnabled(int slot) const {
  return manageGameUnits && manageGameUnits->IsEnemyEnabled(slot);
}

void ManageGameAI::InstantiateUnitButton_Enemy(int slot) {
  if (manageGameUnits) manageGameUnits->InstantiateUnitButton_Enemy(slot);
}

bool ManageGameAI::IsUsedCard_Enemy(int slot) const {
  return !manageGameCards || manageGameCards->IsUsedCard_Enemy(slot);
}

void ManageGameAI::InstantiateCardButton_Enemy(int slot) {
  if (manageGameCards) manageGameCards->InstantiateCardButton_Enemy(slot);
}

void ManageGameAI::ManaBallButton_Enemy() {
  if (manageGameMana) manageGameMana->ManaBallButton_Enemy();
}

bool ManageGameAI::IsGameFinished() const {
  return BattleState::IsBattleFinished();
}

int ManageGameAI::EnemyMana() const {
  return manageGameMana ? manageGameMana->manaBallCurrentEnemy : 0;
}

// A missing manager gives 0, so SummonWhenAffordable drops a unit of cost 0 or more at once and
// does not wait for mana that cannot come.
int ManageGameAI::EnemyManaMax() const {
  return manageGameMana ? manageGameMana->manaBallMaxEnemy : 0;
}
