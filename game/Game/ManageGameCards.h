#pragma once
#include <eng/core.h>

#include <array>
#include <functional>
#include <string>
#include <vector>
#include <eng/per_run.h>

struct Equipment;
class Level;
class SurvivalLevel;
class Card;
class ManageGameFortress;
class RainSpawner;

namespace eng {
class Button;
class Image;
}  // namespace eng

// The spell cards of both sides: the player's four card buttons (play, time in
// effect, end), the enemy's card plays chosen by the opponent or the survival
// waves, the two columns of used-card badges, the passive cards started at
// load, and what every one of the 25 cards does when it starts and ends.
class ManageGameCards : public eng::Component {
 public:
  static constexpr int NUM_SLOTS = 4;
  static constexpr int NUM_STATUS_ICONS = 6;
  // When a survival slot's reload button shows: this long after the catapult
  // is thrown; the card's duration plus this long after a timed card's end.
  static constexpr float kReloadAfterCatapult = 15;
  static constexpr float kReloadAfterTimedCard = 10;

  // ---- dependencies ----
  Equipment* equipment = nullptr;
  const Level* currentLevel = nullptr;
  eng::Ref<ManageGameFortress> manageGameFortress;

  // ---- the player's card buttons ----
  std::array<eng::Ref<eng::Button>, NUM_SLOTS> cardsButtons;
  std::array<eng::Ref<eng::Button>, NUM_SLOTS> cardsReloadButtons;
  std::array<eng::Ref<eng::Image>, NUM_SLOTS> timeImgCards;
  std::array<eng::Ref<eng::GameObject>, NUM_SLOTS> cardsEffect;
  // ---- the player's badge column ----
  std::array<eng::Ref<eng::GameObject>, NUM_SLOTS> slotsUsedCardsLayout;
  std::array<eng::Ref<eng::GameObject>, NUM_SLOTS> slotsUsedCardsAnimated;
  int freeSlotUsedCards = 0;
  int numCards = 0;
  std::string reloadCardVFX;  // template key
  // ---- the enemy's badge column ----
  std::array<eng::Ref<eng::GameObject>, NUM_SLOTS> slotsUsedCardsLayoutEnemy;
  std::array<eng::Ref<eng::GameObject>, NUM_SLOTS> slotsUsedCardsAnimatedEnemy;
  int freeSlotUsedCardsEnemy = 0;
  std::array<bool, NUM_SLOTS> usedCardEnemy{false, false, false, false};
  // ---- card effects in the scene ----
  eng::Ref<eng::GameObject> silenceImage;
  eng::Ref<eng::Image> silenceFill;
  eng::Ref<RainSpawner> arrowRainSpawner_Player;
  eng::Ref<RainSpawner> arrowRainSpawner_Enemy;
  eng::Ref<RainSpawner> fireStormSpawner_Player;
  eng::Ref<RainSpawner> fireStormSpawner_Enemy;
  std::string fireCatapultPrefab;  // template key of the fireball (its name begins with "Catapult")
  int slotIndexFC_Player = -1;
  int slotIndexUsedCardFC_Player = -1;
  int slotIndexUsedCardFC_Enemy = -1;
  std::array<eng::Ref<eng::GameObject>, NUM_STATUS_ICONS> playerStatusIcons;
  std::array<eng::Ref<eng::GameObject>, NUM_STATUS_ICONS> enemyStatusIcons;
  // Sound clip keys (empty = silent).
  std::string silenceSFX, breathLifeSFX, brokenArmorSFX, burningSpiritSFX, burningSpiritVoiceSFX,
      toxicAtmosphereVoiceSFX, toxicAtmosphereSFX, frozenSpiritSFX, frozenSpiritVoiceSFX, wingedBootsSFX, demonRageSFX,
      drunkBlacksmithSFX, flamingBladeSFX, snakeBladeVoiceSFX, ghostGuardSFX, ghostGuardVoiceSFX, ironDefenseSFX,
      fireDefenseSFX, poisonDefenseSFX, swampGroundSFX, soulMateSFX, mirrorShieldSFX, arrowRainSFX, fireStormSFX;
  // The four cards that otherwise make no sound when they start.
  std::string coinsOfCharonSFX, luckyCloverSFX, sourceOfManaSFX, timeControlSFX;
  std::string ghostGuardVFX;  // template key
  eng::Ref<eng::GameObject> toxicAtmosphereVFX;
  eng::Ref<eng::GameObject> burningSpiritVFX;
  eng::Ref<eng::GameObject> frozenSpiritVFX;
  eng::Ref<eng::GameObject> burningSpiritPlayer;
  eng::Ref<eng::GameObject> burningSpiritEnemy;
  eng::Ref<eng::GameObject> frozenSpiritPlayer;
  eng::Ref<eng::GameObject> frozenSpiritEnemy;
  std::vector<std::string> passiveCards{"Fire Defense", "Poison Defense", "Source of Mana", "Coins Of Charon",
                                        "Lucky Clover"};
  // ---- the enemy's cards ----
  std::array<const Card*, NUM_SLOTS> enemyCards{};
  std::array<int, NUM_SLOTS> enemyCardsLevels{};

  // What the survival controller provides once it exists; unset in the
  // campaign. The battle-over flag comes through BattleState.
  struct SurvivalServices {
    std::function<void()> usedSpellEvent;
    std::function<eng::GameObject*(eng::GameObject* source, bool sourceIsPlayer, float maxAttackDistance)>
        getTheNearestEnemy;
  };
  static inline eng::PerRun<SurvivalServices> survival;

  // ---- set-up ----
  void LoadDependencies(Equipment* equipment, const Level* currentLevel, ManageGameFortress* manageGameFortress);
  void LoadDependenciesSurvival(Equipment* equipment, const SurvivalLevel* currentLevel,
                                ManageGameFortress* manageGameFortress, int difficultyMultiplier, bool init);
  void LoadCards();
  void LoadCard(int slotIndex);
  void CheckPassiveCards();
  void ManualLayoutCards();

  // ---- play ----
  void InstantiateCardButton_Player(int slotIndex);
  void InstantiateCardButton_Enemy(int slotIndex);
  bool IsUsedCard_Enemy(int slotIndex) const;
  // The player's card of that slot can be played now: equipped, not yet played
  // (or reloaded since), the battle running, no enemy Silence over the buttons,
  // and for the Fire Catapult something in its range.
  bool IsCardReady_Player(int slotIndex) const;
  // Whether a Fire Catapult thrown now by that side would find a target.
  bool HasFireCatapultTarget(bool isPlayer) const;
  void EndCardFunctionality_FireCatapult(bool isPlayer);
  void ReloadCard(int cardSlot);

  // ---- effects of the 25 cards ----
  // The card of a side's slot: the equipped card, or the enemy's card of that slot.
  const Card* GetCard(int slotIndex, bool isPlayer) const;
  bool IsPassiveCard(const Card* card) const;
  static bool IsFireCatapult(const Card* card);
  void StartCardFunctionality(int slotIndex, bool isPlayer);
  void StartCardFunctionality(int slotIndex, bool isPlayer, const Card* card);
  void EndCardFunctionality(int slotIndex, bool isPlayer);
  // Ends the given card (the one that was played from that slot).
  void EndCardFunctionality(int slotIndex, bool isPlayer, const Card* card);
  void SetStatusIcons(bool isPlayer, int index, bool activate);

  // ---- timed routines ----
  eng::Routine ApplyCardFunctionality_Player(int slotIndex, int actualSlotUsedCard, bool isPassiveCard);
  eng::Routine ApplyCardFunctionality_Enemy(int slotIndex, int actualSlotUsedCard, bool isPassiveCard);
  eng::Routine FillCardWithShading_Player(int slotIndex, int freeSlotUsedCards);
  // Waits the duration of `card` at `cardLevel`, the enemy card that was played.
  eng::Routine FillCardWithShading_Enemy(int slotIndex, int freeSlotUsedCards, const Card* card, int cardLevel);
  eng::Routine HideSlotUsedCards_Player(int freeSlotUsedCards);
  eng::Routine HideSlotUsedCards_Enemy(int freeSlotUsedCards);
  eng::Routine BurningSpirit(int slotIndex, const Card* usedCard, bool isPlayer);
  eng::Routine FrozenSpirit(int slotIndex, const Card* usedCard, bool isPlayer);
  eng::Routine ToxicAtmosphere(int slotIndex, const Card* usedCard, bool isPlayer);
  eng::Routine ArrowRain(int slotIndex, const Card* card, bool isPlayer, bool enable);
  eng::Routine FireStorm(int slotIndex, const Card* card, bool isPlayer, bool enable);
  eng::Routine ShowHideBlockCardsImage(int slotIndex, bool isPlayer, const Card* card);
  // Throws the fireball from the caster's fortress. With nothing in range the
  // shot is not thrown and the card is given back (EndCardFunctionality_FireCatapult
  // hides its badge and glow).
  void FireCatapult(bool isPlayer);

  // Whether this side runs the rules (always offline).
  bool Simulates() const;

  // Every frame the player's badges follow their placeholders' heights.
  void Update() override;

 private:
  eng::Routine SpiritRoutine(int slotIndex, const Card* usedCard, bool isPlayer, bool burning);
  eng::Routine RainRoutine(RainSpawner* spawner, int slotIndex, const Card* card, bool isPlayer, int cardLevel);
  eng::Routine ShowReloadButtonAfter(int slotIndex, float seconds);
  void ShowBadge(std::array<eng::Ref<eng::GameObject>, NUM_SLOTS>& layout,
                 std::array<eng::Ref<eng::GameObject>, NUM_SLOTS>& badges, int badge, const Card* card);
  eng::Routine HideBadge(eng::Ref<eng::GameObject> layout, eng::Ref<eng::GameObject> badge);
  // The catapult found nothing to aim at: the play is undone and the card ready again.
  void CancelFireCatapult(bool isPlayer);
  eng::Transform* CasterSummoningPoint(bool isPlayer) const;
  bool Survival() const;
  eng::GameObject* FindCatapultTarget(eng::GameObject* source, bool isPlayer, float range) const;
  int fireCatapultSlotEnemy_ = -1;
  // The fireball's range (a squared distance), as the last fireball made gave it.
  float catapultRange_ = 150;
  std::array<bool, NUM_SLOTS> spentPlayer_{};
};
