#pragma once
// The army screen, loaded additively over the main menu, the campaign map or
// the online lobby. The player browses the units in three lists of unit cards,
// opens a unit's detail panel (four attributes with their level and training
// marks and a coin-priced upgrade each, the current values, the mana cost, the
// multiple attack and two relic slots), unlocks a unit once enough of its cards
// are collected, puts owned units into the four army slots or takes them out,
// fills a relic slot from the owned relics or sells a relic for coins, and
// reads any unit's page in the war book. The first-run tour drives it with
// "NextWarriorsTutorialStep".
//
// Guarantees:
// - player data changes only through the records and catalogs (which save);
//   selling a relic changes the purse and the relic list here and saves;
// - the army never loses its last unit: with one unit in the army every
//   remove button is disabled;
// - a unit never stands in two army slots (its add button is disabled);
// - units, relics and scene objects are held by id, shared owner or checked
//   handle, never by raw pointer across frames.
//
// Objects addressed by child position:
// - army slot n (child n of currentArmyContainer): 0 empty-slot placeholder,
//   1 the unit's card holder, 2 remove button;
// - attribute row: the level-marks and training-marks transforms have one
//   child per level 0..6; the upgrade button's first text is its price;
// - relic row (a copy of relicItemRowPrefab): 1 relic image, 2 two-language
//   description, 3 amount text, 4 carrier holder, 5 equip button, 6 redeem
//   button whose child 1 is the coin-value text.
#include <eng/audio.h>
#include <eng/core.h>
#include <eng/ui.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Domain/AttrTypes.h"

class Unit;
struct Relic;

class ManageCanvasWarriors : public eng::Component {
 public:
  using Clip = std::shared_ptr<eng::AudioClip>;
  static constexpr int kArmySlots = 4;
  static constexpr int kLists = 3;
  static constexpr int kTutorialUnitId = 29;
  static constexpr const char* kSceneName = "CanvasWarriorsScene";

  // ---- scene references, in declaration order ----
  eng::Ref<eng::Canvas> canvasComp;
  eng::Ref<eng::GameObject> propsPanel;  // its first child holds the selected unit's card
  eng::Ref<eng::GameObject> selectUnitButton;
  eng::Ref<eng::GameObject> unlockUnitButton;
  int unitSelected = -1;  // id of the unit in the detail panel; -1 while the panel is closed
  eng::Ref<eng::GameObject> currentArmyContainer;
  Clip basicButtonSFX, upgradeButtonSFX, failButtonSFX, relicButtonSFX, relicEquipButtonSFX, cardSFX, coinsSFX;
  eng::Ref<eng::GameObject> upgradeVFX;
  std::array<eng::Ref<eng::GameObject>, kLists> scrollViews;
  std::array<int, kArmySlots> prevArmyInSlot{-1, -1, -1, -1};  // unit ids last drawn per slot
  eng::Ref<eng::RectTransform> lifeValues, lifeTrainingValues;
  eng::Ref<eng::GameObject> lifeButton;
  eng::Ref<eng::RectTransform> damageValues, damageTrainingValues;
  eng::Ref<eng::GameObject> damageButton;
  eng::Ref<eng::RectTransform> defenseValues, defenseTrainingValues;
  eng::Ref<eng::GameObject> defenseButton;
  eng::Ref<eng::RectTransform> speedValues, speedTrainingValues;
  eng::Ref<eng::GameObject> speedButton;
  eng::Ref<eng::Text> currentLifeValueText, currentDamageValueText, multipleDamageValueText, currentDefenseValueText,
      currentSpeedValueText, manaCostText;
  eng::Ref<eng::GameObject> relicsPanel;
  std::string relicItemRowPrefab;  // template key of one relic row
  eng::Ref<eng::GameObject> noRelicsText;
  eng::Ref<eng::GameObject> scrollContentRelics;
  eng::Ref<eng::RectTransform> relicsSlotsContainer;
  std::string emptyRelicSlotSprite;
  int currentRelicSlot = 0;
  eng::Ref<eng::GameObject> baseScrollsWB, baseInfoWB;
  eng::Ref<eng::GameObject> warBookCard;
  eng::Ref<eng::Text> healthValueWB, attackValueWB, defenseValueWB, speedValueWB, fireValueWB, iceValueWB,
      poisonValueWB, stuntValueWB, fireDefValueWB, iceDefValueWB, poisonDefValueWB, stuntDefValueWB, critProbValueWB,
      reloadValueWB, detailsTextWB;
  int tutorialStep = 0;

  // Puts a new copy of the unit's prize card under the holder and returns it
  // (the scene sets it; without it no card is shown).
  std::function<eng::GameObject*(eng::GameObject* holder, int unitId)> placePrizeCard;

  // ---- lifecycle ----
  // The opening: camera, detail panel closed, lists back to list 0, the army
  // drawn, and the tutorial observer while the first run lasts.
  void OnEnable() override;
  void OnDestroy() override;

  // ---- bound to the screen's buttons ----
  void ShowScroll(int list);
  void ShowInfoWarriorButton(int unitId);
  void ShowInfoWarriorInArmyButton(int slot);
  void DeactivePropsPanel();
  void UnlockWarriorButton();
  void SelectWarriorButton();
  void RemoveWarriorButton(int slot);
  void UpgradeLife() { UpgradeProp(UnitAttrTypes::HEALTH); }
  void UpgradeDamage() { UpgradeProp(UnitAttrTypes::ATTACK); }
  void UpgradeDefense() { UpgradeProp(UnitAttrTypes::DEFENSE); }
  void UpgradeSpeed() { UpgradeProp(UnitAttrTypes::SPEED); }
  void Button_OpenRelics(int slot);
  void Button_CloseRelics();
  void ShowWarBookInfoButton(int unitId);
  void UnloadScene();

  // ---- bound to the relic rows ----
  void Button_EquipsRelic(const std::shared_ptr<Relic>& relic);
  void Button_RedeemRelic(const std::shared_ptr<Relic>& relic);

  // ---- the first-run tour ----
  void NextWarriorsTutorialStep();

  // ---- the screen's steps ----
  void LoadArmyInSlots();
  void CheckSelectUnitButton();
  void ShowInfoWarrior();
  // The relics of the saved list in the relic list's order: those the selected
  // unit carries (saved order), those other units carry (carrier id
  // descending), then the free ones (amount descending); equal keys keep their
  // saved order.
  std::vector<std::shared_ptr<Relic>> GetSortedRelics() const;
  // The card of the unit in the lists, hidden ones included; null when none.
  class UnitInfoUI* GetUnitInfoUIFromScrollButton(int unitId) const;
  // The unit of the unit's card in the lists; null when no list holds it.
  Unit* GetUnitImageFromScrollButton(int unitId) const;

 private:
  Unit* Selected() const;
  void UpgradeProp(UnitAttrTypes attr);
  void UpgradeSuccess();
  void UpgradeError();
  void LoadUnitInSlot(int slot, const Unit& unit);
  void CheckOnlyOneInArmy(int count);
  eng::GameObject* InstantiateWarrior(const Unit& unit, int slot, eng::GameObject* holder);
  void ResetUnitProp(const eng::Ref<eng::RectTransform>& values, const eng::Ref<eng::RectTransform>& training,
                     const eng::Ref<eng::GameObject>& button);
  void SetUnitProp(const Unit& unit, UnitAttrTypes attr, const eng::Ref<eng::RectTransform>& values,
                   const eng::Ref<eng::RectTransform>& training, const eng::Ref<eng::GameObject>& button);
  void SetRelics(const Unit& unit);
  void EmptyRelicsPanel();
  void LoadRelicContent(const std::vector<std::shared_ptr<Relic>>& relics);
  void ShowCardHolderAndArmy(bool on);
  void SetCamera();

  bool observingTutorial_ = false;
};
