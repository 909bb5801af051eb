/*
 * Puts both sides' units on the battlefield and keeps track of which army slots may summon.
 * LoadDependencies must come before LoadUnits, which fills the slots and prepares the summoning
 * effects; survival battles use LoadDependenciesSurvival alone. A slot's summon places the unit
 * through PutOnField, charges its mana, starts the slot's reload and may add free copies. New
 * units take a lane and a drawing order from per-side counters that keep rising through the
 * battle. The reload routines and the mana reviews share the slot flags, so that a slot opens only
 * when it is both reloaded and affordable.
 */
#include "Game/ManageGameUnits.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include <eng/physics2d.h>
#include <eng/render.h>
#include <eng/ui.h>

#include "Domain/Equipment.h"
#include "Game/BattleServices.h"
#include "Game/BattleState.h"
#include "Game/DisplayUnit.h"
#include "Game/ManageGame.h"
#include "Game/ManageGameFortress.h"
#include "Game/ManageGameMana.h"
#include "Game/ManageGameUsedCards.h"
#include "Game/SideLook.h"
#include "Managers/EstadoJuego.h"
#include "Scriptables/Level.h"
#include "Scriptables/Unit.h"

namespace {

// An enemy's unit looks the other way: its x scale made negative.
void FaceLeft(eng::Transform& t) {
  const eng::Vector3 s = t.localScale();
  // Taking the absolute value first keeps a unit that already faces left from being turned back.
  t.SetLocalScale({-std::abs(s.x), s.y, s.z});
}

// Used to find the enemy slot whose level the sorcerer's minions take over.
constexpr int kSorcererId = 63;

// A text shorter than the prefix is simply unequal, since substr stops at its end.
bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Without a loaded state the battle counts as the first lap.
bool InLaps() {
  const EstadoJuego* state = EstadoJuego::estadoJuego.get();
  return state && state->levelsProgress.laps != 0;
}

bool SurvivalMode() {
  const EstadoJuego* state = EstadoJuego::estadoJuego.get();
  return state && state->survivalMode;
}

bool FirstRun() {
  const EstadoJuego* state = EstadoJuego::estadoJuego.get();
  return state && state->isFirstTime;
}

// A regeneration bonus of 100 percent or more makes the reload zero or negative; this raises it to
// the current frame's length.
float AtLeastFrame(float seconds) { return std::max(seconds, eng::Time::deltaTime()); }

}  // namespace

// The buttons are spread evenly around the centre: two stand at -45 and 45, three at -90, 0 and
// 90. ManualLayoutWarriors never asks for other counts.
eng::Vector3 ManageGameUnits::ButtonLayoutPosition(int numUnits, int index) {
  switch (numUnits) {
    case 1: return {0, 6, 0};
    case 2: return {index == 0 ? -45.f : 45.f, 6, 0};
    case 3: return {-90.f + 90.f * float(index), 6, 0};
    default: return {0, 6, 0};
  }
}

void ManageGameUnits::LoadDependencies(Equipment* eq, const Level* level, ManageGameFortress* fortress,
                                       ManageGameMana* mana) {
  equipment = eq;
  currentLevel = level;
  manageGameFortress = fortress;
  manageGameMana = mana;
  // Without a level the enemy army and its levels keep what they held.
  if (!level) return;
  const bool laps = InLaps();
  // Army and levels must come from the same lap, because they are matched slot by slot.
  enemyArmy = laps ? level->enemyArmy_lap2 : level->enemyArmy;
  enemyArmyLevels = laps ? level->enemyArmyLevels_lap2 : level->enemyArmyLevels;
}

void ManageGameUnits::LoadUnit(const Unit* unit, int slot, eng::Text* manaCostText) {
  if (!unit) return;
  if (eng::Button* button = unitsButtons[slot].get(); button && eng::Templates::Has(unit->icoPrefabRef)) {
    // As the first sibling the icon is drawn beneath the button's other children, so they stay
    // visible over it.
    if (eng::GameObject* icon = eng::Instantiate(unit->icoPrefabRef, button->gameObject())) icon->SetAsFirstSibling();
  }
  if (manaCostText) manaCostText->text = std::to_string(unit->manaCost);
}

// Fills the four army slots from the equipment; empty slots hide their buttons.
void ManageGameUnits::LoadArmySlots() {
  numUnits = 0;
  for (int slot = 0; slot < NUM_SLOTS; ++slot) {
    const Unit* unit = equipment ? equipment->GetEquippedUnit(slot) : nullptr;
    // Written for empty slots as well, so that no unit from an earlier load remains.
    currentArmy[slot] = unit;
    if (unit) {
      ++numUnits;
      LoadUnit(unit, slot, unitsManaCosts[slot].get());
    } else if (unitsButtons[slot]) {
      // ManualLayoutWarriors relies on this: it skips inactive buttons when it hands out
      // positions.
      unitsButtons[slot]->gameObject()->SetActive(false);
    }
  }
}

void ManageGameUnits::LoadUnits() {
  LoadArmySlots();
  // One effect per side is created up front under its summoning point, and PlaySummonEffect
  // replays it for each summon.
  if (manageGameFortress) {
    if (eng::Transform* p = manageGameFortress->GetSummoningPointFortress_Player())
      cloneEfectoInvocacion = MakeEffect(efectoInvocacion, p->gameObject());
    if (eng::Transform* e = manageGameFortress->GetSummoningPointFortress_Enemy())
      cloneEfectoInvocacionEnemy = MakeEffect(efectoInvocacionEnemy, e->gameObject());
  }
  ManualLayoutWarriors();
  // A loaded slot takes taps as its button does, until the first mana review.
  for (int slot = 0; slot < NUM_SLOTS; ++slot)
    slotActive_[slot] = currentArmy[slot] && (!unitsButtons[slot] || unitsButtons[slot]->interactable);
}

// Survival has no enemy army to load and no enemy summoning effect; its enemies arrive through
// InstantiateUnit_Survival.
void ManageGameUnits::LoadDependenciesSurvival(Equipment* eq, ManageGameFortress* fortress, ManageGameMana* mana) {
  equipment = eq;
  manageGameFortress = fortress;
  manageGameMana = mana;
  LoadArmySlots();
  if (manageGameFortress)
    if (eng::Transform* p = manageGameFortress->GetSummoningPointFortress_Player())
      cloneEfectoInvocacion = MakeEffect(efectoInvocacion, p->gameObject());
  ManualLayoutWarriors();
}

eng::ParticleSystem* ManageGameUnits::MakeEffect(const std::string& key, eng::GameObject* parent) {
  if (key.empty() || !eng::Templates::Has(key)) return nullptr;
  eng::GameObject* copy = eng::Instantiate(key, parent);
  eng::ParticleSystem* ps = copy ? copy->GetComponentInChildren<eng::ParticleSystem>(true) : nullptr;
  // Stopped at once, so that the effect does not play when the battle loads.
  if (ps) ps->Stop(true);
  return ps;
}

void ManageGameUnits::ManualLayoutWarriors() {
  // With four units the buttons keep the positions they have in the scene.
  if (numUnits < 1 || numUnits > 3) return;
  int index = 0;
  for (int slot = 0; slot < NUM_SLOTS; ++slot) {
    eng::Button* button = unitsButtons[slot].get();
    if (!button || !button->gameObject()->activeSelf()) continue;
    // The index counts visible buttons, not slots: with only slots 0 and 2 filled they get -45 and
    // 45, without a gap.
    button->transform().SetLocalPosition(ButtonLayoutPosition(numUnits, index++));
  }
}

// ---------------------------------------------------------------------------
// Summons

void ManageGameUnits::InstantiateUnitButton_Player(int slot) {
  // Neither mana nor reload is checked here. The caller has to know that the slot is ready, as
  // IsPlayerSlotReady tells.
  if (slot < 0 || slot >= NUM_SLOTS || BattleState::IsBattleFinished()) return;
  const Unit* unit = currentArmy[slot];
  if (!unit) return;
  InstantiateUnit_Player(slot);
  // Mana is charged once, for the summon itself. The copies made by SoulMateCopies go straight to
  // InstantiateUnit_Player and cost nothing.
  if (manageGameMana) manageGameMana->SubstractToCurrentMana_Player(unit->manaCost);
  StartCoroutine(ReloadPlayerSlot(slot));
  StartCoroutine(SoulMateCopies(slot, true));
}

// The opponent's counterpart, where IsEnemyEnabled tells beforehand whether the slot may summon.
void ManageGameUnits::InstantiateUnitButton_Enemy(int slot) {
  if (slot < 0 || slot >= NUM_SLOTS || BattleState::IsBattleFinished()) return;
  const Unit* unit = enemyArmy[slot];
  if (!unit) return;
  InstantiateUnit_Enemy(slot);
  if (manageGameMana) manageGameMana->SubstractToCurrentMana_Enemy(unit->manaCost);
  StartCoroutine(ReloadEnemySlot(slot));
  StartCoroutine(SoulMateCopies(slot, false));
}

eng::GameObject* ManageGameUnits::InstantiateUnit_Player(int slot) {
  if (slot < 0 || slot >= NUM_SLOTS) return nullptr;
  const Unit* unit = currentArmy[slot];
  // The level 0 is a filler, since PutOnField uses the level for enemy units only. A null unit
  // comes back as a null object, so the unit can be read after the check below.
  eng::GameObject* obj = PutOnField(unit, true, 0);
  if (!obj) return nullptr;
  BattleServices::UnitInvokedEvent(unit->unitType);
  if (ManageGame* game = BattleServices::Campaign()) game->CountSummon(true);
  return obj;
}

eng::GameObject* ManageGameUnits::InstantiateUnit_Enemy(int slot) {
  if (slot < 0 || slot >= NUM_SLOTS) return nullptr;
  eng::GameObject* obj = PutOnField(enemyArmy[slot], false, enemyArmyLevels[slot]);
  // Counted only when a unit really appeared, which includes free copies.
  if (ManageGame* game = BattleServices::Campaign(); obj && game) game->CountSummon(false);
  return obj;
}

eng::GameObject* ManageGameUnits::PutOnField(const Unit* unit, bool isPlayer, int enemyLevel) {
  if (!unit || !eng::Templates::Has(unit->unitPrefabRef) || !manageGameFortress) return nullptr;
  eng::Transform* point = isPlayer ? manageGameFortress->summoningPointFortressPlayer
                                   : manageGameFortress->GetSummoningPointFortress_Enemy();
  if (!point) return nullptr;
  eng::GameObject* obj = eng::Instantiate(unit->unitPrefabRef, point->gameObject());
  if (!obj) return nullptr;
  // Side and level are set while the unit is still waiting, so they are in place when
  // EnableWarrior calls EnableUnit.
  if (DisplayUnit* du = obj->GetComponent<DisplayUnit>()) {
    du->playerUnit = isPlayer;
    if (!isPlayer) du->enemyArmyLevel = enemyLevel;
  }
  if (!isPlayer) FaceLeft(obj->transform());
  // The unit stands still and without a collider until EnableWarrior wakes it 0.06 seconds later.
  DisableWarrior(obj);
  StartCoroutine(EnableWarrior(obj, false));
  if (isPlayer) {
    ManagePositionsAndLayers(obj, yCoordsUnitPlayer, ordersInLayerUnitPlayer, actualIndexCoordLayerPlayer);
    // Each side has its own counter, moved on by two lanes per summon; ManagePositionsAndLayers
    // wraps it to a valid lane.
    actualIndexCoordLayerPlayer += 2;
  } else {
    ManagePositionsAndLayers(obj, yCoordsUnitEnemy, ordersInLayerUnitEnemy, actualIndexCoordLayerEnemy);
    actualIndexCoordLayerEnemy += 2;
  }
  PlaySummonEffect(isPlayer);
  BattleState::PlaySfx(summonSfx, isPlayer ? 0.4f : (FirstRun() ? 0.2f : 0.5f));
  return obj;
}

void ManageGameUnits::PlaySummonEffect(bool isPlayer) {
  eng::ParticleSystem* ps = (isPlayer ? cloneEfectoInvocacion : cloneEfectoInvocacionEnemy).get();
  if (!ps) return;
  // Stopping first makes the effect start over when summons follow each other quickly.
  ps->Stop(true);
  ps->Play();
}

void ManageGameUnits::DisableWarrior(eng::GameObject* unitObject) {
  if (!unitObject) return;
  if (DisplayUnit* du = unitObject->GetComponent<DisplayUnit>()) du->SetEnabled(false);
  if (eng::Collider2D* col = unitObject->GetComponent<eng::Collider2D>()) col->SetEnabled(false);
}

eng::Routine ManageGameUnits::EnableWarrior(eng::Ref<eng::GameObject> unitObject, bool survival) {
  co_await eng::WaitForSeconds{0.06f};
  // The unit may have been destroyed during the wait, so it is looked up again before use.
  eng::GameObject* obj = unitObject.get();
  if (!obj || obj->isBeingDestroyed()) co_return;
  DisplayUnit* du = obj->GetComponent<DisplayUnit>();
  if (du) du->SetEnabled(true);
  // Flying units do not get their collider switched on, so after PutOnField they stay without one.
  if (eng::Collider2D* col = obj->GetComponent<eng::Collider2D>(); col && !(du && du->unit.flyingUnit))
    col->SetEnabled(true);
  (void)survival;
  BattleServices::AddObjectToScene(obj);
  if (du) du->EnableUnit();
}

eng::GameObject* ManageGameUnits::InstantiateUnit_Survival(const Unit* unit, int level, eng::Transform* waveOrigin,
                                                           int multiplier) {
  if (!unit || !waveOrigin || !eng::Templates::Has(unit->unitPrefabRef)) return nullptr;
  eng::GameObject* obj = eng::Instantiate(unit->unitPrefabRef, waveOrigin->gameObject());
  if (!obj) return nullptr;
  if (DisplayUnit* du = obj->GetComponent<DisplayUnit>()) {
    du->playerUnit = false;
    // A level 5 unit with a multiplier of 3 fights at level 15.
    du->enemyArmyLevel = level * multiplier;
  }
  FaceLeft(obj->transform());
  StartCoroutine(EnableWarrior(obj, true));
  // Survival units share the enemy lane counter and orders with PutOnField, but skip its summoning
  // effect, sound and summon count.
  ManagePositionsAndLayers(obj, yCoordsUnitEnemy, ordersInLayerUnitEnemy, actualIndexCoordLayerEnemy);
  actualIndexCoordLayerEnemy += 2;
  return obj;
}

eng::GameObject* ManageGameUnits::InstantiateSorcererMinion(eng::Transform* sorcerer, bool isPlayer, int indexMinion,
                                                            int numInstaciados) {
  if (!sorcerer || !unitMinionOne || !unitMinionTwo || !manageGameFortress) return nullptr;
  // Both minion templates must exist, even though a single call creates just one of them.
  if (!eng::Templates::Has(unitMinionOne->unitPrefabRef) || !eng::Templates::Has(unitMinionTwo->unitPrefabRef))
    return nullptr;
  const Unit* minion = indexMinion == 1 ? unitMinionOne : unitMinionTwo;
  eng::Transform* point =
      isPlayer ? manageGameFortress->summoningPointFortressPlayer : manageGameFortress->GetSummoningPointFortress_Enemy();
  if (!point) return nullptr;
  eng::GameObject* obj = eng::Instantiate(minion->unitPrefabRef, point->gameObject());
  if (!obj) return nullptr;
  DisplayUnit* du = obj->GetComponent<DisplayUnit>();
  if (du) {
    du->playerUnit = isPlayer;
    // Outside survival a minion takes the level of the sorcerer's slot, or of slot 0 when the army
    // has no sorcerer.
    if (!isPlayer) du->enemyArmyLevel = SurvivalMode() ? 4 : enemyArmyLevels[GetEnemyBillySorcererSlot()];
  }
  if (!isPlayer) FaceLeft(obj->transform());
  StartCoroutine(MinionLife(obj));
  // Minions act at once, without the short wait of ordinary summons.
  if (du) du->EnableUnit();
  // The minion is created under the fortress's summoning point and only then moved next to its
  // sorcerer, the first kind slightly above and the other slightly below.
  eng::Vector3 at = sorcerer->position();
  at.y += indexMinion == 1 ? 0.04f : -0.04f;
  obj->transform().SetPosition(at);
  int order = 0;
  if (eng::Canvas* canvas = sorcerer->gameObject()->GetComponentInChildren<eng::Canvas>(true)) order = canvas->sortingOrder;
  // With a sorcerer at order 300 and a count of 21, 21 % 19 = 2 adds 20, giving 120 for the first
  // kind and 520 for the other. The added part is at most 180, less than the 200 of the offset, so
  // the first kind stays behind the sorcerer and the other in front.
  order += (numInstaciados % 19) * 10 + (indexMinion == 1 ? -200 : 200);
  ManagePositionsAndLayersMinions(obj, order);
  BattleServices::AddObjectToScene(obj);
  return obj;
}

eng::Routine ManageGameUnits::MinionLife(eng::Ref<eng::GameObject> minion) {
  co_await _waitTime_selfDeathMinion;
  // Minions still alive when the battle ends are left standing.
  if (BattleState::IsBattleFinished()) co_return;
  eng::GameObject* obj = minion.get();
  if (!obj || obj->isBeingDestroyed()) co_return;
  if (DisplayUnit* du = obj->GetComponent<DisplayUnit>()) du->DieByExternalCauses();
}

// ---------------------------------------------------------------------------
// Lanes and drawing orders

void ManageGameUnits::ManagePositionsAndLayers(eng::GameObject* unitObject, std::array<float, NUM_LANES>& heights,
                                               std::array<int, NUM_LANES>& orders, int counter) {
  if (!unitObject) return;
  // The second modulo brings a negative counter into range as well: with 6 lanes, -1 becomes (-1 +
  // 6) % 6 = 5.
  const int i = ((counter % NUM_LANES) + NUM_LANES) % NUM_LANES;
  eng::Vector3 at = unitObject->transform().position();
  at.y = heights[i];
  unitObject->transform().SetPosition(at);
  ApplyDrawingOrder(unitObject, orders[i]);
  // The arrays are passed by reference, so the next unit in this lane is drawn in front of this
  // one. A unit uses orders from its base up to base + 5, so a step of 10 keeps neighbours from
  // mixing.
  orders[i] += 10;
}

void ManageGameUnits::ManagePositionsAndLayersMinions(eng::GameObject* minion, int order) {
  ApplyDrawingOrder(minion, order);
}

void ManageGameUnits::ApplyDrawingOrder(eng::GameObject* unitObject, int order) {
  if (!unitObject) return;
  // The layers from back to front are the canvas and banner at the base order, the figure one
  // above, and the four state effects at two to five above.
  if (eng::Canvas* canvas = unitObject->GetComponentInChildren<eng::Canvas>(true)) canvas->sortingOrder = order;
  if (eng::SpriteRenderer* sprite = unitObject->GetComponentInChildren<eng::SpriteRenderer>(true))
    sprite->sortingOrder = order + 1;
  // The side's banner just behind its own figure.
  for (eng::SpriteRenderer* sprite : unitObject->GetComponentsInChildren<eng::SpriteRenderer>(true))
    if (sprite->gameObject()->name == SideLook::kBannerName) sprite->sortingOrder = order;
  for (int k = 0; k < 4; ++k) {
    for (eng::GameObject* child : unitObject->children()) {
      // For each prefix only the first matching child is handled, together with its direct
      // children; deeper effects keep their own order.
      if (!StartsWith(child->name, startOfStateNames[k])) continue;
      if (auto* ps = child->GetComponent<eng::ParticleSystem>()) ps->sortingOrder = order + k + 2;
      for (eng::GameObject* grandChild : child->children())
        if (auto* ps = grandChild->GetComponent<eng::ParticleSystem>()) ps->sortingOrder = order + k + 2;
      break;
    }
  }
}

// ---------------------------------------------------------------------------
// Slots

void ManageGameUnits::ReviewManaWarriors_Player() {
  // Without a mana manager the mana counts as 0, which leaves only free units available.
  const int mana = manageGameMana ? manageGameMana->manaBallCurrent : 0;
  for (int slot = 0; slot < NUM_SLOTS; ++slot) {
    const Unit* unit = currentArmy[slot];
    if (!unit) continue;
    // An affordable slot that is still reloading is left as it is; ReloadPlayerSlot opens it when
    // its time is up.
    if (unit->manaCost > mana)
      DeactiveWarriorButton(slot);
    else if (!reloading_[slot])
      ActiveWarriorButton(slot);
  }
}

void ManageGameUnits::ReviewManaWarriors_Enemy() {
  const int mana = manageGameMana ? manageGameMana->manaBallCurrentEnemy : 0;
  for (int slot = 0; slot < NUM_SLOTS; ++slot) {
    const Unit* unit = enemyArmy[slot];
    if (!unit) continue;
    // Here enabledManaEnemies is false during a reload, so enough mana alone does not open the
    // slot.
    if (unit->manaCost > mana)
      enabledEnemies[slot] = false;
    else if (enabledManaEnemies[slot])
      enabledEnemies[slot] = true;
  }
}

bool ManageGameUnits::IsEnemyEnabled(int slot) const { return slot >= 0 && slot < NUM_SLOTS && enabledEnemies[slot]; }

void ManageGameUnits::ActiveWarriorButton(int slot) {
  // Readiness is kept apart from the button, so a slot without one can still be asked through
  // IsPlayerSlotReady.
  slotActive_[slot] = true;
  if (eng::Button* b = unitsButtons[slot].get()) b->interactable = true;
  if (eng::Image* cover = unitsCovers[slot].get()) cover->color.a = 1;
}

void ManageGameUnits::DeactiveWarriorButton(int slot) {
  slotActive_[slot] = false;
  if (eng::Button* b = unitsButtons[slot].get()) b->interactable = false;
  if (eng::Image* cover = unitsCovers[slot].get()) cover->color.a = 0.5f;
}

bool ManageGameUnits::IsPlayerSlotReady(int slot) const {
  return slot >= 0 && slot < NUM_SLOTS && currentArmy[slot] && slotActive_[slot];
}

int ManageGameUnits::GetEnemyBillySorcererSlot() const {
  for (int slot = 0; slot < NUM_SLOTS; ++slot)
    if (enemyArmy[slot] && enemyArmy[slot]->id == kSorcererId) return slot;
  // Callers use the result as an array index, so a valid slot is returned even when no sorcerer is
  // found.
  return 0;
}

eng::Routine ManageGameUnits::ReloadPlayerSlot(int slot) {
  const Unit* unit = currentArmy[slot];
  DeactiveWarriorButton(slot);
  // While this is set, ReviewManaWarriors_Player cannot reopen the slot, however much mana comes
  // in.
  reloading_[slot] = true;
  eng::GameObject* bar = unitsManaBar[slot].get();
  if (bar) bar->SetActive(true);
  float elapsed = 0;
  // The bonus is a percentage: a reload of 10 seconds with a bonus of 20 takes 10 * 0.8 = 8
  // seconds.
  const float reload =
      AtLeastFrame((unit ? unit->reloadTime : 0.f) * (1 - ManageGameUsedCards::GetExtraRegenerationSpeed(true) / 100));
  while (elapsed < reload) {
    // The bar is fetched again on each frame, since it may disappear between frames. Its first
    // child fills from 0 towards 1 in game time.
    if (eng::GameObject* b = unitsManaBar[slot].get(); b && b->childCount() > 0)
      if (eng::Image* fill = b->GetChild(0)->GetComponent<eng::Image>()) fill->fillAmount = elapsed / reload;
    elapsed += eng::Time::deltaTime();
    co_await eng::NextFrame{};
  }
  if (eng::GameObject* b = unitsManaBar[slot].get()) b->SetActive(false);
  reloading_[slot] = false;
  // Mana may have been spent elsewhere during the reload. If it falls short now, a later mana
  // review opens the slot.
  if (unit && manageGameMana && manageGameMana->manaBallCurrent >= unit->manaCost) ActiveWarriorButton(slot);
}

eng::Routine ManageGameUnits::ReloadEnemySlot(int slot) {
  const Unit* unit = enemyArmy[slot];
  // Both flags are lowered: the first closes the slot, the second keeps the mana review from
  // opening it before the wait is over.
  enabledEnemies[slot] = false;
  enabledManaEnemies[slot] = false;
  const float reload =
      AtLeastFrame((unit ? unit->reloadTime : 0.f) * (1 - ManageGameUsedCards::GetExtraRegenerationSpeed(false) / 100));
  co_await eng::WaitForSeconds{reload};
  enabledManaEnemies[slot] = true;
  if (unit && manageGameMana && manageGameMana->manaBallCurrentEnemy >= unit->manaCost) enabledEnemies[slot] = true;
}

// Adds at most two copies, one second apart, and none for Epic units. They do not restart the
// slot's reload.
eng::Routine ManageGameUnits::SoulMateCopies(int slot, bool isPlayer) {
  const Unit* unit = isPlayer ? currentArmy[slot] : enemyArmy[slot];
  if (!unit || unit->unitType == Unit::UnitType::Epic) co_return;
  if (ManageGameUsedCards::GetExtraUnitsToInstantiate(isPlayer) < 1) co_return;
  co_await eng::WaitForSeconds{1};
  if (isPlayer)
    InstantiateUnit_Player(slot);
  else
    InstantiateUnit_Enemy(slot);
  // The bonus is read again after the first copy, so one that has dropped below 2 by then cancels
  // the second.
  if (ManageGameUsedCards::GetExtraUnitsToInstantiate(isPlayer) < 2) co_return;
  co_await eng::WaitForSeconds{1};
  if (isPlayer)
    InstantiateUnit_Player(slot);
  else
    InstantiateUnit_Enemy(slot);
}
