/*
 * Draws the army screen from the saved game state and turns button presses into changes on units,
 * equipment and relics. Most actions follow one path: find the selected unit by unitSelected, let
 * the record make the change, then redraw the affected part from the state and post a message so
 * that other views can refresh. unitSelected links the card lists, the detail panel and the relic
 * panel, so it must be set before the panel is drawn. prevArmyInSlot remembers which card each
 * army slot shows and must be reset when a slot is emptied.
 */
#include "UI/ManageCanvasWarriors.h"

#include <eng/render.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "DMComponents/MultiLangTextController.h"
#include "Domain/Relic.h"
#include "Managers/EstadoJuego.h"
#include "Managers/Messages.h"
#include "Managers/NotificationCenter.h"
#include "Managers/SoundManager.h"
#include "Scriptables/Unit.h"
#include "Scriptables/Units.h"
#include "Services/Analytics.h"
#include "UI/CollectionScreens.h"
#include "UI/UnitInfoUI.h"
#include "Utils/EventListenersChallenges.h"
#include "Utils/Utils.h"

namespace {

constexpr int kPlaceholder = 0;
constexpr int kCardHolder = 1;
constexpr int kRemoveButton = 2;

constexpr int kRelicImage = 1;
constexpr int kRelicDescription = 2;
constexpr int kRelicAmount = 3;
constexpr int kRelicCarrier = 4;
constexpr int kRelicEquip = 5;
constexpr int kRelicRedeem = 6;
// Shrinks the carrier's prize card to 60% of its size in each direction so that it fits in a relic
// row.
constexpr float kCarrierScale = 0.6f;

EstadoJuego* State() { return EstadoJuego::estadoJuego.get(); }

SoundManager* Sounds() { return SoundManager::soundManager.get(); }
void PlayButton(const ManageCanvasWarriors::Clip& clip, float volume) {
  if (SoundManager* sm = Sounds()) sm->playButton(clip, volume);
}
void PlaySfx(const ManageCanvasWarriors::Clip& clip, float volume) {
  if (SoundManager* sm = Sounds()) sm->playSfx(clip, volume);
}
void Click() {
  if (SoundManager* sm = Sounds()) sm->playButton(0.7f);
}

void Post(eng::Component* sender, const char* message) {
  NotificationCenter::DefaultCenter()->PostNotification(sender, message);
}

// Gives null for an unknown id and also while the game state or its unit catalog is absent, so
// callers need a single null test.
Unit* UnitById(int id) {
  EstadoJuego* state = State();
  return state && state->units ? state->units->GetUnitById(id) : nullptr;
}

void Show(eng::GameObject* go, bool on) {
  if (go) go->SetActive(on);
}
void Show(const eng::Ref<eng::GameObject>& go, bool on) { Show(go.get(), on); }

// A null parent or an index outside the children gives null. Calls can therefore be nested, and
// the result can go straight to Show, SetText or ButtonOf, which accept null.
eng::GameObject* Child(eng::GameObject* go, int index) {
  return go && index >= 0 && index < go->childCount() ? go->GetChild(index) : nullptr;
}

// The children not already on their way out, in order.
std::vector<eng::GameObject*> LiveChildren(eng::GameObject* go) {
  // The pointers are copied out first, so a caller can destroy the objects while walking the
  // result without disturbing the parent's own child list.
  std::vector<eng::GameObject*> out;
  if (!go) return out;
  for (eng::GameObject* c : go->children())
    if (c && !c->isBeingDestroyed()) out.push_back(c);
  return out;
}

// Children already being destroyed are passed over, so a second call before they are gone takes
// the next live child instead of hitting the same one again.
void DestroyFirstChild(eng::GameObject* holder) {
  const std::vector<eng::GameObject*> live = LiveChildren(holder);
  if (!live.empty()) eng::Destroy(live.front());
}

void DestroyChildren(eng::GameObject* holder) {
  for (eng::GameObject* c : LiveChildren(holder)) eng::Destroy(c);
}

eng::Button* ButtonOf(eng::GameObject* go) { return go ? go->GetComponent<eng::Button>() : nullptr; }
eng::Button* ButtonOf(const eng::Ref<eng::GameObject>& go) { return ButtonOf(go.get()); }

void SetText(const eng::Ref<eng::Text>& text, const std::string& value) {
  if (text) text->text = value;
}
// Writes to the first text found in the object or below it, hidden ones included, so a button's
// label can be set before the button is shown.
void SetText(eng::GameObject* go, const std::string& value) {
  if (auto* text = go ? go->GetComponentInChildren<eng::Text>(true) : nullptr) text->text = value;
}

// A float as a decimal number: whole values without a fraction ("12"), others
// with what they need ("2.5").
std::string Decimal(float value) {
  // Default stream formatting gives up to six significant digits and drops trailing zeros, so
  // 12.0f prints as 12 and 0.1f as 0.1, where std::to_string would give 12.000000 and 0.100000.
  std::ostringstream out;
  out << value;
  return out.str();
}

// The relic type's numeric value is the index into relicSprites, so the sprite list must keep the
// enum's order. A type beyond the list gives an empty sprite name.
std::string RelicSpriteOf(Relic::RelicType type) {
  EstadoJuego* state = State();
  const auto index = static_cast<std::size_t>(type);
  return state && index < state->relicSprites.size() ? state->relicSprites[index] : std::string();
}

void SetSprite(eng::GameObject* go, const std::string& sprite) {
  if (auto* image = go ? go->GetComponent<eng::Image>() : nullptr) image->sprite = sprite;
}

}  // namespace

// ---------------------------------------------------------------- lifecycle

void ManageCanvasWarriors::OnEnable() {
  // The screen can be enabled more than once; the test keeps the handler from being registered
  // again each time.
  if (!HasMessage(Msg::NextWarriorsTutorialStep))
    RegisterMessage(Msg::NextWarriorsTutorialStep, [this] { NextWarriorsTutorialStep(); });
  SetCamera();
  // Closing the panel clears unitSelected, so the CheckSelectUnitButton call inside
  // LoadArmyInSlots returns early during the opening.
  DeactivePropsPanel();
  ShowScroll(0);
  LoadArmyInSlots();
  EstadoJuego* state = State();
  if (state && state->isFirstTime) {
    NotificationCenter::DefaultCenter()->AddObserver(this, Msg::NextWarriorsTutorialStep);
    observingTutorial_ = true;
  }
}

void ManageCanvasWarriors::OnDestroy() {
  // The flag is set in OnEnable during the first run and cleared by the last tour step, so there
  // is nothing to remove when the screen never observed or has already stopped.
  if (!observingTutorial_) return;
  if (auto* bus = NotificationCenter::DefaultCenter(false)) bus->RemoveObserver(this, Msg::NextWarriorsTutorialStep);
}

void ManageCanvasWarriors::SetCamera() {
  if (!canvasComp) return;
  // The main menu's camera is preferred; the engine's main camera stands in when the menu has none
  // to offer.
  eng::Component* camera = collection::MainMenuCamera();
  if (!camera) camera = eng::Camera::main();
  canvasComp->worldCamera = camera;
}

Unit* ManageCanvasWarriors::Selected() const { return UnitById(unitSelected); }

// ---------------------------------------------------------------- lists and panel

void ManageCanvasWarriors::ShowScroll(int list) {
  // Each list is stopped and rewound before it is hidden, so it neither keeps gliding nor reopens
  // at an old position. An index outside 0 to 2 leaves all three lists hidden.
  for (auto& view : scrollViews) {
    if (!view) continue;
    if (auto* scroll = view->GetComponent<eng::ScrollRect>()) {
      scroll->StopMovement();
      scroll->SetHorizontalNormalizedPosition(0);
    }
    view->SetActive(false);
  }
  if (list >= 0 && list < kLists) Show(scrollViews[std::size_t(list)], true);
}

void ManageCanvasWarriors::DeactivePropsPanel() {
  // ShowInfoWarriorButton ignores the unit that is already selected, so without this reset the
  // same unit could not be reopened after closing the panel.
  unitSelected = -1;
  Show(propsPanel, false);
}

UnitInfoUI* ManageCanvasWarriors::GetUnitInfoUIFromScrollButton(int unitId) const {
  for (const auto& view : scrollViews) {
    if (!view) continue;
    for (UnitInfoUI* card : view->GetComponentsInChildren<UnitInfoUI>(true))
      if (card->unitId == unitId) return card;
  }
  return nullptr;
}

Unit* ManageCanvasWarriors::GetUnitImageFromScrollButton(int unitId) const {
  UnitInfoUI* card = GetUnitInfoUIFromScrollButton(unitId);
  return card ? card->unit() : nullptr;
}

eng::GameObject* ManageCanvasWarriors::InstantiateWarrior(const Unit& unit, int slot, eng::GameObject* holder) {
  if (!holder) return nullptr;
  // A slot of 0 or more replaces just the first live card in an army slot's holder; -1, used for
  // the detail panel, clears the holder completely. The old card goes before the new one is
  // placed, because afterwards the new card could be the one removed.
  if (slot >= 0)
    DestroyFirstChild(holder);
  else
    DestroyChildren(holder);
  return placePrizeCard ? placePrizeCard(holder, unit.id) : nullptr;
}

void ManageCanvasWarriors::ShowInfoWarriorButton(int unitId) {
  PlayButton(basicButtonSFX, 0.5f);
  PlayButton(cardSFX, 0.7f);
  // The sounds come before this test, so tapping the selected card again still clicks but rebuilds
  // nothing. An unknown id likewise leaves the current selection and panel as they were.
  if (unitId == unitSelected) return;
  Unit* unit = UnitById(unitId);
  if (!unit) return;
  // Must be set before ShowInfoWarrior, which finds its unit through Selected().
  unitSelected = unitId;
  InstantiateWarrior(*unit, -1, Child(propsPanel.get(), 0));
  // Shown first: the buttons' looks are set on their shown parts.
  Show(propsPanel, true);
  ShowInfoWarrior();
}

void ManageCanvasWarriors::ShowInfoWarriorInArmyButton(int slot) {
  EstadoJuego* state = State();
  if (!state || slot < 0 || slot >= kArmySlots) return;
  if (Unit* unit = state->equipment.GetEquippedUnit(slot)) ShowInfoWarriorButton(unit->id);
}

void ManageCanvasWarriors::CheckSelectUnitButton() {
  const Unit* unit = Selected();
  EstadoJuego* state = State();
  if (!unit || !state) return;
  // An unlocked unit gets the select button, disabled if it is already in the army; a locked one
  // gets the unlock button. With necessaryCards at 10, 9 collected cards leave unlocking disabled
  // and 10 enable it.
  if (unit->IsUnlocked()) {
    Show(unlockUnitButton, false);
    Show(selectUnitButton, true);
    const auto& army = state->equipment.army;
    const bool inArmy = std::find(army.begin(), army.end(), unit->id) != army.end();
    if (inArmy)
      Utils::DisableButton(ButtonOf(selectUnitButton), false);
    else
      Utils::EnableButton(ButtonOf(selectUnitButton), false);
  } else {
    Show(unlockUnitButton, true);
    Show(selectUnitButton, false);
    if (unit->GetCollectedCards() >= unit->necessaryCards)
      Utils::EnableButton(ButtonOf(unlockUnitButton), false);
    else
      Utils::DisableButton(ButtonOf(unlockUnitButton), false);
  }
}

void ManageCanvasWarriors::ResetUnitProp(const eng::Ref<eng::RectTransform>& values,
                                         const eng::Ref<eng::RectTransform>& training,
                                         const eng::Ref<eng::GameObject>& button) {
  // SetUnitProp only switches marks on and only disables the button, so this reset has to run
  // first. Otherwise the marks of the previous unit or level would stay lit, and a button disabled
  // at the maximum level would stay disabled for the next unit.
  Utils::EnableButton(ButtonOf(button), true);
  for (const auto* marks : {&values, &training})
    if (*marks) Utils::DeactiveChilds((*marks)->gameObject());
}

void ManageCanvasWarriors::SetUnitProp(const Unit& unit, UnitAttrTypes attr, const eng::Ref<eng::RectTransform>& values,
                                       const eng::Ref<eng::RectTransform>& training,
                                       const eng::Ref<eng::GameObject>& button) {
  // The level is used directly as the child index: level 3 lights child 3 of the level marks, and
  // the training level picks its own mark in the same way. At MAX_LEVEL the button is disabled and
  // no price is written.
  const int level = unit.GetActualLevel(attr);
  if (values) Show(Child(values->gameObject(), level), true);
  if (training) Show(Child(training->gameObject(), unit.GetActualTrainingLevel(attr)), true);
  if (level >= Unit::MAX_LEVEL)
    Utils::DisableButton(ButtonOf(button), true);
  else
    SetText(button.get(), std::to_string(unit.GetActualPrice(attr)));
}

void ManageCanvasWarriors::ShowInfoWarrior() {
  const Unit* unit = Selected();
  if (!unit) return;
  CheckSelectUnitButton();
  struct Row {
    UnitAttrTypes attr;
    const eng::Ref<eng::RectTransform>& values;
    const eng::Ref<eng::RectTransform>& training;
    const eng::Ref<eng::GameObject>& button;
    const eng::Ref<eng::Text>& current;
  };
  // One row per attribute keeps its marks, button and value text together. The rows hold
  // references to the screen's members, so the table must not outlive this call.
  const Row rows[] = {
      {UnitAttrTypes::HEALTH, lifeValues, lifeTrainingValues, lifeButton, currentLifeValueText},
      {UnitAttrTypes::ATTACK, damageValues, damageTrainingValues, damageButton, currentDamageValueText},
      {UnitAttrTypes::DEFENSE, defenseValues, defenseTrainingValues, defenseButton, currentDefenseValueText},
      {UnitAttrTypes::SPEED, speedValues, speedTrainingValues, speedButton, currentSpeedValueText},
  };
  for (const Row& row : rows) {
    ResetUnitProp(row.values, row.training, row.button);
    SetUnitProp(*unit, row.attr, row.values, row.training, row.button);
  }
  for (const Row& row : rows) SetText(row.current, std::to_string(unit->GetActualPropertyValue(row.attr)));
  if (multipleDamageValueText) {
    // Toggles the label's parent, so whatever surrounds the number disappears with it when the
    // unit has no multiple attack.
    Show(multipleDamageValueText->gameObject()->parent(), unit->multipleAttack > 0);
    multipleDamageValueText->text = "x" + std::to_string(unit->multipleAttack);
  }
  SetText(manaCostText, std::to_string(unit->manaCost));
  SetRelics(*unit);
}

void ManageCanvasWarriors::SetRelics(const Unit& unit) {
  if (!relicsSlotsContainer) return;
  eng::GameObject* slots = relicsSlotsContainer->gameObject();
  for (int slot = 0; slot < 2; ++slot) {
    eng::GameObject* image = Child(slots, slot);
    // The empty picture is set first and then overwritten if the slot holds a relic, which clears
    // the previous unit's relic from the slot.
    SetSprite(image, emptyRelicSlotSprite);
    if (const Relic* relic = unit.GetRelic(slot)) SetSprite(image, RelicSpriteOf(relic->relicType));
  }
}

// ---------------------------------------------------------------- the army

void ManageCanvasWarriors::LoadArmyInSlots() {
  EstadoJuego* state = State();
  if (!state || !currentArmyContainer) return;
  // Counts the occupied slots as they are drawn; CheckOnlyOneInArmy needs the total to decide
  // whether removal is still allowed.
  int count = 0;
  for (int n = 0; n < kArmySlots; ++n) {
    eng::GameObject* slot = Child(currentArmyContainer.get(), n);
    if (!slot) continue;
    Unit* unit = state->equipment.GetEquippedUnit(n);
    if (!unit) {
      Show(Child(slot, kPlaceholder), true);
      DestroyFirstChild(Child(slot, kCardHolder));
      Utils::DisableButton(ButtonOf(Child(slot, kRemoveButton)), false);
      continue;
    }
    // Done here and not left to LoadUnitInSlot, which returns early when the card is unchanged.
    // When the army grows from one unit to two, the first slot keeps its card, but its remove
    // button was disabled and must come back.
    Utils::EnableButton(ButtonOf(Child(slot, kRemoveButton)), false);
    LoadUnitInSlot(n, *unit);
    ++count;
  }
  // Refreshes the detail panel's add button after an army change: a unit just added becomes
  // unavailable, and one just removed can be added again.
  CheckSelectUnitButton();
  // Must follow the loop, which has just enabled the remove button of each occupied slot.
  CheckOnlyOneInArmy(count);
}

void ManageCanvasWarriors::LoadUnitInSlot(int slot, const Unit& unit) {
  // Skips a slot that already shows this unit, so adding one unit does not rebuild the other
  // cards. This relies on prevArmyInSlot matching what is on screen.
  if (prevArmyInSlot[std::size_t(slot)] == unit.id) return;
  prevArmyInSlot[std::size_t(slot)] = unit.id;
  eng::GameObject* slotGo = Child(currentArmyContainer.get(), slot);
  Show(Child(slotGo, kPlaceholder), false);
  eng::GameObject* holder = Child(slotGo, kCardHolder);
  InstantiateWarrior(unit, slot, holder);
  if (eng::Button* remove = ButtonOf(Child(slotGo, kRemoveButton))) remove->interactable = true;
  Show(holder, true);
}

void ManageCanvasWarriors::CheckOnlyOneInArmy(int count) {
  // With a count of 0 or 1 the remove buttons of all four slots are disabled; from 2 on, the
  // states set by LoadArmyInSlots stand.
  if (count > 1 || !currentArmyContainer) return;
  for (int n = 0; n < kArmySlots; ++n)
    Utils::DisableButton(ButtonOf(Child(Child(currentArmyContainer.get(), n), kRemoveButton)), false);
}

void ManageCanvasWarriors::UnlockWarriorButton() {
  Unit* unit = Selected();
  // The collected cards are not counted here; CheckSelectUnitButton does that by keeping the
  // unlock button disabled until there are enough.
  if (!unit) return;
  PlaySfx(upgradeButtonSFX, 0.5f);
  Show(upgradeVFX, true);
  unit->Unlock();
  // The card in the scroll lists has its own locked look, which ShowInfoWarrior does not touch, so
  // it is updated separately.
  if (UnitInfoUI* card = GetUnitInfoUIFromScrollButton(unit->id)) card->CheckLockedUnit();
  ShowInfoWarrior();
  Post(this, Msg::RefreshMainInfo);
  Analytics::LogEvent("warrior_unlocked");
}

void ManageCanvasWarriors::SelectWarriorButton() {
  EstadoJuego* state = State();
  const Unit* unit = Selected();
  if (!state || !unit) return;
  // A full army plays the refusal sound and changes nothing.
  if (!state->equipment.ExistsFreeArmySlot()) {
    PlayButton(failButtonSFX, 0.5f);
    return;
  }
  PlayButton(basicButtonSFX, 0.5f);
  PlaySfx(cardSFX, 0.7f);
  state->equipment.AddEquippedUnit(*unit);
  LoadArmyInSlots();
}

void ManageCanvasWarriors::RemoveWarriorButton(int slot) {
  EstadoJuego* state = State();
  if (!state || slot < 0 || slot >= kArmySlots || !state->equipment.GetEquippedUnit(slot)) return;
  PlaySfx(basicButtonSFX, 0.5f);
  PlaySfx(cardSFX, 0.7f);
  state->equipment.RemoveEquippedUnit(slot);
  // LoadArmyInSlots does not clear this entry for an empty slot. If it kept the old id, putting
  // the same unit back into this slot would be taken as already drawn, and its card would not
  // appear.
  prevArmyInSlot[std::size_t(slot)] = -1;
  LoadArmyInSlots();
}

// ---------------------------------------------------------------- upgrades

void ManageCanvasWarriors::UpgradeProp(UnitAttrTypes attr) {
  EstadoJuego* state = State();
  const Unit* unit = Selected();
  if (!state || !unit) return;
  // UpgradeAttr receives the equipment, which holds the coins, and its result picks the outcome. A
  // refusal only plays a sound, so the panel is not redrawn.
  if (unit->UpgradeAttr(state->equipment, attr))
    UpgradeSuccess();
  else
    UpgradeError();
}

void ManageCanvasWarriors::UpgradeSuccess() {
  PlayButton(upgradeButtonSFX, 0.5f);
  Post(this, Msg::RefreshCoins);
  Post(this, Msg::RefreshMainInfo);
  ShowInfoWarrior();
  Analytics::LogEvent("warrior_upgraded");
}

void ManageCanvasWarriors::UpgradeError() { PlayButton(failButtonSFX, 0.5f); }

// ---------------------------------------------------------------- relics

void ManageCanvasWarriors::ShowCardHolderAndArmy(bool on) {
  Show(Child(propsPanel.get(), 0), on);
  Show(currentArmyContainer, on);
}

void ManageCanvasWarriors::Button_OpenRelics(int slot) {
  PlayButton(relicButtonSFX, 0.5f);
  if (SoundManager* sm = Sounds()) sm->playPopupON(0.4f);
  // Remembered because the row buttons pass only their relic; Button_EquipsRelic reads the target
  // slot from here.
  currentRelicSlot = slot;
  ShowCardHolderAndArmy(false);
  // Rows are rebuilt at each opening, so Button_RedeemRelic can call this method again to refresh
  // the list after a sale. Without the clearing, the rows would pile up.
  EmptyRelicsPanel();
  const std::vector<std::shared_ptr<Relic>> relics = GetSortedRelics();
  Show(noRelicsText, relics.empty());
  LoadRelicContent(relics);
  if (relicsPanel)
    if (auto* scroll = relicsPanel->GetComponentInChildren<eng::ScrollRect>(true)) {
      scroll->StopMovement();
      scroll->SetVerticalNormalizedPosition(1);
    }
  Show(relicsPanel, true);
}

void ManageCanvasWarriors::Button_CloseRelics() {
  Click();
  ShowCardHolderAndArmy(true);
  Show(relicsPanel, false);
}

void ManageCanvasWarriors::EmptyRelicsPanel() { DestroyChildren(scrollContentRelics.get()); }

std::vector<std::shared_ptr<Relic>> ManageCanvasWarriors::GetSortedRelics() const {
  std::vector<std::shared_ptr<Relic>> carried, others, free;
  EstadoJuego* state = State();
  if (!state) return carried;
  for (const auto& relic : state->relics) {
    if (!relic) continue;
    // The test for a selected unit matters because free relics carry unitID -1, the same value as
    // no selection. Without it, free relics would count as carried while the panel is closed and
    // would miss their sorting by amount.
    if (unitSelected >= 0 && relic->unitID == unitSelected)
      carried.push_back(relic);
    else if (relic->unitID != -1)
      others.push_back(relic);
    else
      free.push_back(relic);
  }
  // Example with unit 5 selected and saved carriers 3, free (amount 2), 5, 9, free (amount 7): the
  // result is 5, 9, 3, free 7, free 2. The carried group needs no sorting, and the stable sorts
  // keep saved order on ties.
  std::stable_sort(others.begin(), others.end(), [](const auto& a, const auto& b) { return a->unitID > b->unitID; });
  std::stable_sort(free.begin(), free.end(), [](const auto& a, const auto& b) { return a->amount > b->amount; });
  carried.insert(carried.end(), others.begin(), others.end());
  carried.insert(carried.end(), free.begin(), free.end());
  return carried;
}

void ManageCanvasWarriors::LoadRelicContent(const std::vector<std::shared_ptr<Relic>>& relics) {
  if (!scrollContentRelics) return;
  // The listeners hold a checked handle to the screen and a weak pointer to the relic, so a press
  // after either is gone does nothing, and a row does not keep a sold relic alive.
  const eng::Ref<ManageCanvasWarriors> self(this);
  for (const auto& relic : relics) {
    eng::GameObject* row = eng::Instantiate(relicItemRowPrefab, scrollContentRelics.get());
    // The rows share one template, so if one copy cannot be made the loop stops instead of trying
    // the rest.
    if (!row) return;
    SetSprite(Child(row, kRelicImage), RelicSpriteOf(relic->relicType));
    if (eng::GameObject* description = Child(row, kRelicDescription))
      if (auto* label = description->GetComponent<MultiLangTextController>())
        label->UpdateMLTexts(relic->descriptionES, relic->descriptionEN);
    SetText(Child(row, kRelicAmount), "+" + std::to_string(relic->amount));
    eng::GameObject* carrier = Child(row, kRelicCarrier);
    // Hidden first and shown again only once a carrier is found, so a free relic's row shows no
    // carrier.
    Show(carrier, false);
    if (relic->unitID != -1 && carrier) {
      // A carrier that no list holds (an id the catalog lacks) leaves the row
      // without its picture.
      if (const Unit* unit = GetUnitImageFromScrollButton(relic->unitID)) {
        if (eng::GameObject* card = placePrizeCard ? placePrizeCard(carrier, unit->id) : nullptr)
          card->transform().SetLocalScale({kCarrierScale, kCarrierScale, kCarrierScale});
        Show(carrier, true);
      }
    }
    eng::GameObject* redeem = Child(row, kRelicRedeem);
    SetText(Child(redeem, 1), std::to_string(relic->coinsRedeem));
    const std::weak_ptr<Relic> weak = relic;
    if (eng::Button* equip = ButtonOf(Child(row, kRelicEquip))) {
      // Drops listeners already on the copied button, leaving the one added below as its only
      // action.
      equip->onClick.RemoveAllListeners();
      equip->onClick.AddListener([self, weak] {
        // The locked pointer owns the relic for the whole call, which Button_RedeemRelic needs
        // because it takes the relic out of the saved list and still reads it afterwards.
        if (auto r = weak.lock(); r && self) self->Button_EquipsRelic(r);
      });
    }
    if (eng::Button* sell = ButtonOf(redeem)) {
      sell->onClick.RemoveAllListeners();
      sell->onClick.AddListener([self, weak] {
        if (auto r = weak.lock(); r && self) self->Button_RedeemRelic(r);
      });
    }
  }
}

void ManageCanvasWarriors::Button_EquipsRelic(const std::shared_ptr<Relic>& relic) {
  const Unit* unit = Selected();
  if (!relic || !unit) return;
  PlayButton(relicEquipButtonSFX, 0.5f);
  // The slot's current relic is released before the new one is assigned, so that two relics do not
  // claim the same slot of the unit.
  if (Relic* current = unit->GetRelic(currentRelicSlot)) current->RemoveRelic();
  relic->AssignRelic(*unit, currentRelicSlot);
  Analytics::LogEvent("relic_equipped");
  // Closing brings back the card holder and the army, which were hidden while the relic list was
  // open; the panel is then redrawn with the new relic and values.
  Button_CloseRelics();
  ShowInfoWarrior();
}

void ManageCanvasWarriors::Button_RedeemRelic(const std::shared_ptr<Relic>& relic) {
  EstadoJuego* state = State();
  if (!relic || !state) return;
  // Detaches the relic from its carrier before it leaves the saved list, so a relic in use can be
  // sold too.
  relic->RemoveRelic();
  state->equipment.coins += relic->coinsRedeem;
  // The argument must be a pointer of its own and not a reference to an element of state->relics,
  // since erasing shifts those elements. The relic is still read on the next line.
  std::erase(state->relics, relic);
  EventListenersChallenges::EL_CollectCoins(relic->coinsRedeem);
  // Saved after both the purse and the list have changed, so the two go into the same save: with
  // 100 coins and a relic worth 25, it holds 125 coins and no relic.
  state->Guardar();
  PlaySfx(coinsSFX, 0.8f);
  Analytics::LogEvent("relic_redeem");
  Post(this, Msg::RefreshCoins);
  // Rebuilds the list for the same slot without the sold relic and shows the no-relics text if
  // that was the last one.
  Button_OpenRelics(currentRelicSlot);
  ShowInfoWarrior();
}

// ---------------------------------------------------------------- the war book

void ManageCanvasWarriors::ShowWarBookInfoButton(int unitId) {
  PlayButton(basicButtonSFX, 0.5f);
  PlayButton(cardSFX, 0.7f);
  // The page works from the id it is given and leaves unitSelected alone, so reading the war book
  // does not change the detail panel's selection.
  const Unit* unit = UnitById(unitId);
  if (!unit) return;
  eng::GameObject* holder = warBookCard.get();
  if (holder) {
    DestroyChildren(holder);
    if (placePrizeCard) placePrizeCard(holder, unit->id);
  }
  // Either relic may be null when its slot is empty. Both are passed on for each elemental value
  // below.
  const Relic* r1 = unit->GetRelic(0);
  const Relic* r2 = unit->GetRelic(1);
  SetText(healthValueWB, std::to_string(unit->GetActualPropertyValue(UnitAttrTypes::HEALTH)));
  SetText(attackValueWB, std::to_string(unit->GetActualPropertyValue(UnitAttrTypes::ATTACK)));
  SetText(defenseValueWB, std::to_string(unit->GetActualPropertyValue(UnitAttrTypes::DEFENSE)));
  SetText(speedValueWB, std::to_string(unit->GetActualPropertyValue(UnitAttrTypes::SPEED)));
  using T = Relic::RelicType;
  // Pairs each text with the unit's base value and the relic type that belongs to it; a new
  // elemental value needs one more entry here.
  const struct {
    const eng::Ref<eng::Text>& text;
    float base;
    T type;
  } status[] = {
      {fireValueWB, unit->fireDamage, T::FIRE},           {fireDefValueWB, unit->fireDefense, T::FIRE_DEFENSE},
      {iceValueWB, unit->frozenDamage, T::FROZEN},        {iceDefValueWB, unit->frozenDefense, T::FROZEN_DEFENSE},
      {poisonValueWB, unit->poisonDamage, T::POISON},     {poisonDefValueWB, unit->poisonDefense, T::POISON_DEFENSE},
      {stuntValueWB, unit->stuntProb, T::STUNT},          {stuntDefValueWB, unit->stuntDefense, T::STUNT_DEFENSE},
  };
  for (const auto& s : status) SetText(s.text, Decimal(unit->GetActualPropertyRelicValue(s.base, s.type, r1, r2)));
  SetText(detailsTextWB, MultiLangTextController::IsEnglish() ? unit->unitDescriptionEN : unit->unitDescription);
  SetText(critProbValueWB, Decimal(unit->critProb) + "%");
  SetText(reloadValueWB, Decimal(unit->reloadTime) + "s");
  Show(baseScrollsWB, false);
  Show(baseInfoWB, true);
}

// ---------------------------------------------------------------- the tour and closing

void ManageCanvasWarriors::NextWarriorsTutorialStep() {
  // Each message performs one step: open list 1, select the tour's unit, unlock it, add it to the
  // army, close the screen. Steps 2 and 3 act on the selection made in step 1, so the order
  // matters. The counter advances even if a step found nothing to do, and later messages fall
  // through to the default.
  switch (tutorialStep) {
    case 0:
      Click();
      ShowScroll(1);
      break;
    case 1:
      if (const Unit* unit = UnitById(kTutorialUnitId)) ShowInfoWarriorButton(unit->id);
      break;
    case 2:
      UnlockWarriorButton();
      break;
    case 3:
      SelectWarriorButton();
      break;
    case 4:
      // Stops observing before the screen closes and clears the flag, so OnDestroy does not remove
      // the observer a second time.
      if (auto* bus = NotificationCenter::DefaultCenter(false)) bus->RemoveObserver(this, Msg::NextWarriorsTutorialStep);
      observingTutorial_ = false;
      UnloadScene();
      break;
    default:
      break;
  }
  ++tutorialStep;
}

void ManageCanvasWarriors::UnloadScene() {
  Click();
  collection::CloseScreen(kSceneName);
}
