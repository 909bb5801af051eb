/*
 * Plays the cards of both sides in a battle: shows the used-card badge, runs the card's effect for
 * its duration and takes it back afterwards. One of the LoadDependencies methods supplies the
 * cards before LoadCards, which plays passive cards at once. A play goes from
 * InstantiateCardButton to ApplyCardFunctionality, then to StartCardFunctionality and, for timed
 * cards, EndCardFunctionality. Cards in the modifier table are handled by their row, the others by
 * name, mostly through coroutines. Values that change the battle go to ManageGameUsedCards when
 * Simulates() allows it, while pictures and sounds run regardless. Fire Catapult has no timed end;
 * it is finished or cancelled by its own methods.
 */
#include "Game/ManageGameCards.h"

#include <eng/animation.h>
#include <eng/ui.h>

#include <algorithm>

#include "Domain/Equipment.h"
#include "Game/BattleServices.h"
#include "Game/BattleState.h"
#include "Game/CardEffects.h"
#include "Game/ManageGame.h"
#include "Game/ManageGameFortress.h"
#include "Game/ManageGameUsedCards.h"
#include "Game/ManageSurvivalGame.h"
#include "Game/Projectile.h"
#include "Game/RainSpawner.h"
#include "Managers/EstadoJuego.h"
#include "Managers/Messages.h"
#include "Managers/NotificationCenter.h"
#include "Scriptables/Card.h"
#include "Scriptables/Level.h"
#include "Scriptables/SurvivalLevel.h"

namespace {

constexpr const char* kBadgeAnimation = "UsedCardEnter";

void Show(const eng::Ref<eng::GameObject>& obj, bool on) {
  if (obj) obj->SetActive(on);
}

void SetFill(const eng::Ref<eng::Image>& img, float amount) {
  if (img) img->fillAmount = amount;
}

// False as well when there is no game state, which selects the first-lap cards.
bool LapsPlayed() {
  return EstadoJuego::estadoJuego && EstadoJuego::estadoJuego->levelsProgress.laps != 0;
}

using RunningSum = void (*)(int, const Card*, bool, bool);
using Clip = std::string ManageGameCards::*;

// A card whose whole effect is sounds, an optional status icon and running
// sums of the registry.
struct ModifierCard {
  // Compared with Card::cardName, so the spelling and capitals must match the card's data exactly.
  const char* name;
  // Keeps EndCardFunctionality from undoing the card. Whether the end is reached at all is decided
  // by the passiveCards list, so the two must agree: a card passive just in that list is never
  // ended, one passive just here loses its shading while its sums stay.
  bool passive;
  // A pointer to a member, so that one constant table can name clips that are stored in the
  // component; it is read with this->*.
  Clip sound1;
  float volume1;
  Clip sound2;
  float volume2;
  // An index for SetStatusIcons, where 0 to 2 are weaknesses and higher ones strengths.
  int statusIcon;  // -1 for none
  // Called without a check, so a row must have it; sum2 may be null. The last argument is true at
  // the start of the card and false at its end.
  RunningSum sum1;
  RunningSum sum2;
};

using M = ManageGameUsedCards;
using C = ManageGameCards;
// A name listed here is handled by its row alone and does not reach the name tests in
// StartCardFunctionality and EndCardFunctionality. Lucky Clover shows the use of a second sum: it
// raises both coin and card drops.
const ModifierCard kModifierCards[] = {
    {"Breath of Life", false, &C::breathLifeSFX, 0.7f, nullptr, 0, -1, &M::SetExtraHealthBySecond, nullptr},
    {"Broken Armor", false, &C::brokenArmorSFX, 0.7f, nullptr, 0, 0, &M::SetExtraReduceEnemyDefense, nullptr},
    {"Coins Of Charon", true, &C::coinsOfCharonSFX, 0.6f, nullptr, 0, -1, &M::SetExtraProbEnemyDropCoin, nullptr},
    {"Demon Rage", false, &C::demonRageSFX, 1.0f, nullptr, 0, -1, &M::SetExtraCritProb, nullptr},
    {"Drunk Blacksmith", false, &C::drunkBlacksmithSFX, 0.7f, nullptr, 0, 1, &M::SetExtraReduceEnemyDamage, nullptr},
    {"Fire Defense", true, &C::fireDefenseSFX, 0.6f, nullptr, 0, -1, &M::SetExtraFireDefense, nullptr},
    {"Flaming Blade", false, &C::flamingBladeSFX, 1.7f, nullptr, 0, -1, &M::SetExtraFireAttack, nullptr},
    {"Iron Defense", false, &C::ironDefenseSFX, 1.5f, nullptr, 0, 3, &M::SetExtraDefense, nullptr},
    {"Lucky Clover", true, &C::luckyCloverSFX, 0.6f, nullptr, 0, -1, &M::SetExtraProbEnemyDropCoin,
     &M::SetExtraProbEnemyDropCard},
    {"Mirror Shield", false, &C::mirrorShieldSFX, 1.3f, nullptr, 0, -1, &M::SetExtraReflexPercentage, nullptr},
    {"Poison Defense", true, &C::poisonDefenseSFX, 0.6f, nullptr, 0, -1, &M::SetExtraPoisonDefense, nullptr},
    {"Snake Blade", false, &C::snakeBladeVoiceSFX, 0.7f, nullptr, 0, -1, &M::SetExtraPoisonAttack, nullptr},
    {"Soul Mate", false, &C::soulMateSFX, 0.6f, nullptr, 0, -1, &M::SetExtraUnitsToInstantiate, nullptr},
    {"Source of Mana", true, &C::sourceOfManaSFX, 0.6f, nullptr, 0, -1, &M::SetExtraManaSpeed, nullptr},
    {"Swamp Ground", false, &C::swampGroundSFX, 0.8f, nullptr, 0, 2, &M::SetExtraReduceEnemySpeed, nullptr},
    {"Time Control", false, &C::timeControlSFX, 0.8f, nullptr, 0, -1, &M::SetExtraRegenerationSpeed, nullptr},
    {"Winged Boots", false, &C::wingedBootsSFX, 0.8f, nullptr, 0, 5, &M::SetExtraSpeed, nullptr},
};

const ModifierCard* FindModifierCard(const std::string& name) {
  for (const ModifierCard& m : kModifierCards)
    if (name == m.name) return &m;
  // Null tells the callers to go on with the cards that have code of their own.
  return nullptr;
}

}  // namespace

// ---------------------------------------------------------------- set-up

void ManageGameCards::LoadDependencies(Equipment* equipment_, const Level* currentLevel_,
                                       ManageGameFortress* manageGameFortress_) {
  equipment = equipment_;
  currentLevel = currentLevel_;
  manageGameFortress = manageGameFortress_;
  // Without a level the enemy's cards stay as they were.
  if (!currentLevel) return;
  const bool lap = LapsPlayed();
  // Cards and levels are matched by slot index, so both must come from the same lap's lists.
  enemyCards = lap ? currentLevel->enemyCards_lap2 : currentLevel->enemyCards;
  enemyCardsLevels = lap ? currentLevel->enemyCardsLevels_lap2 : currentLevel->enemyCardsLevels;
}

// With init false the equipment and the fortress manager are kept and just the enemy's cards and
// levels change.
void ManageGameCards::LoadDependenciesSurvival(Equipment* equipment_, const SurvivalLevel* level,
                                               ManageGameFortress* manageGameFortress_, int difficultyMultiplier,
                                               bool init) {
  if (init) {
    equipment = equipment_;
    manageGameFortress = manageGameFortress_;
  }
  if (!level) return;
  enemyCards = level->enemyCards;
  // A card of level 3 with a multiplier of 2 is played at level 6.
  for (int k = 0; k < NUM_SLOTS; ++k)
    enemyCardsLevels[size_t(k)] = level->enemyCardsLevels[size_t(k)] * difficultyMultiplier;
}

// Empty slots are hidden inside the loop because ManualLayoutCards goes by the active buttons and
// by numCards. Both must be settled before it runs.
void ManageGameCards::LoadCards() {
  numCards = 0;
  for (int k = 0; k < NUM_SLOTS; ++k) {
    if (GetCard(k, true)) {
      LoadCard(k);
      ++numCards;
    } else if (cardsButtons[size_t(k)]) {
      cardsButtons[size_t(k)]->gameObject()->SetActive(false);
    }
  }
  CheckPassiveCards();
  ManualLayoutCards();
}

void ManageGameCards::LoadCard(int slotIndex) {
  const Card* card = GetCard(slotIndex, true);
  if (!card) return;
  if (eng::Button* button = cardsButtons[size_t(slotIndex)].get())
    if (auto* image = button->GetComponent<eng::Image>()) image->sprite = card->cardSprite;
  // The fill shows the same picture as the button, so the shading lies over it in the same shape.
  if (eng::Image* fill = timeImgCards[size_t(slotIndex)].get()) fill->sprite = card->cardSprite;
}

// Plays passive cards of both sides as soon as the cards are loaded. The player's slots are marked
// spent by this, so a second call would not play them again.
void ManageGameCards::CheckPassiveCards() {
  for (int k = 0; k < NUM_SLOTS; ++k) {
    if (IsPassiveCard(GetCard(k, true))) InstantiateCardButton_Player(k);
    if (IsPassiveCard(GetCard(k, false))) InstantiateCardButton_Enemy(k);
  }
}

void ManageGameCards::ManualLayoutCards() {
  // No card or a full set keeps the positions the buttons already have.
  if (numCards <= 0 || numCards >= NUM_SLOTS) return;
  static constexpr float kThree[] = {-90, 0, 90};
  static constexpr float kTwo[] = {-45, 45};
  static constexpr float kOne[] = {0};
  // The chosen row must hold numCards values. The last choice has one value, so it fits one card;
  // a count of four or more below NUM_SLOTS would need a row of its own.
  const float* xs = numCards == 3 ? kThree : numCards == 2 ? kTwo : kOne;
  int shown = 0;
  for (int k = 0; k < NUM_SLOTS && shown < numCards; ++k) {
    eng::Button* button = cardsButtons[size_t(k)].get();
    if (!button || !button->gameObject()->activeSelf()) continue;
    // With cards in slots 0 and 2 the buttons go to -45 and 45: positions follow the order of the
    // shown buttons, not the slot numbers.
    button->transform().SetLocalPosition(eng::Vector3{xs[shown++], 0, 0});
  }
}

// ---------------------------------------------------------------- play

bool ManageGameCards::Survival() const {
  return EstadoJuego::estadoJuego && EstadoJuego::estadoJuego->survivalMode;
}

// Tells whether this component may write battle values. Without a ManageGame instance the answer
// is yes, so effects still count there.
bool ManageGameCards::Simulates() const {
  return ManageGame::Instance ? ManageGame::Instance->Simulates() : true;
}

// The player's card is looked up in the equipment at each call, the enemy's in the loaded array. A
// bad index or an empty slot gives null, which callers must expect.
const Card* ManageGameCards::GetCard(int slotIndex, bool isPlayer) const {
  if (slotIndex < 0 || slotIndex >= NUM_SLOTS) return nullptr;
  if (!isPlayer) return enemyCards[size_t(slotIndex)];
  return equipment ? equipment->GetEquippedCard(slotIndex) : nullptr;
}

bool ManageGameCards::IsPassiveCard(const Card* card) const {
  return card && std::find(passiveCards.begin(), passiveCards.end(), card->cardName) != passiveCards.end();
}

// Goes by id, while StartCardFunctionality picks the effect by the name "Fire Catapult". The card
// has to carry both, or it would get the catapult's bookkeeping without its shot.
bool ManageGameCards::IsFireCatapult(const Card* card) {
  return card && card->id == Card::FIRE_CATAPULT_ID;
}

// card must not be null. The animation is set to forward and rewound before playing, because
// HideBadge runs the same clip backwards.
void ManageGameCards::ShowBadge(std::array<eng::Ref<eng::GameObject>, NUM_SLOTS>& layout,
                                std::array<eng::Ref<eng::GameObject>, NUM_SLOTS>& badges, int badge, const Card* card) {
  Show(layout[size_t(badge)], true);
  eng::GameObject* b = badges[size_t(badge)].get();
  if (!b) return;
  if (auto* text = b->GetComponentInChildren<eng::Text>(true)) text->text = card->cardName;
  b->SetActive(true);
  if (auto* anim = b->GetComponent<eng::Animation>()) {
    if (auto* state = anim->GetState(kBadgeAnimation)) {
      state->speed = 1;
      state->time = 0;
      anim->Play(kBadgeAnimation);
    }
  }
}

// Slot, button and counters are settled before the effect starts. A catapult without a target is
// cancelled from inside the effect, and CancelFireCatapult must find these changes in place to
// undo them.
void ManageGameCards::InstantiateCardButton_Player(int slotIndex) {
  if (BattleState::IsBattleFinished()) return;
  const Card* card = GetCard(slotIndex, true);
  if (!card || spentPlayer_[size_t(slotIndex)]) return;
  // Blocks a second play of the slot until ReloadCard or CancelFireCatapult clears it.
  spentPlayer_[size_t(slotIndex)] = true;
  const int b = freeSlotUsedCards;
  // Badges are handed out in a ring: after the last one, NUM_SLOTS - 1, the next is 0. The badge
  // index is thus independent of the card's slot.
  freeSlotUsedCards = b == NUM_SLOTS - 1 ? 0 : b + 1;
  ShowBadge(slotsUsedCardsLayout, slotsUsedCardsAnimated, b, card);
  if (eng::Button* button = cardsButtons[size_t(slotIndex)].get()) button->interactable = false;
  if (Survival()) {
    if (survival.usedSpellEvent) survival.usedSpellEvent();
  } else if (ManageGame::Instance) {
    ManageGame::Instance->UsedSpellEvent();
    ManageGame::Instance->CountCardPlayed(true);
  }
  StartCoroutine(ApplyCardFunctionality_Player(slotIndex, b, IsPassiveCard(card)));
}

// Does not refuse a slot that was already played; IsUsedCard_Enemy lets a caller ask first.
void ManageGameCards::InstantiateCardButton_Enemy(int slotIndex) {
  if (BattleState::IsBattleFinished()) return;
  const Card* card = GetCard(slotIndex, false);
  if (!card) return;
  const int b = freeSlotUsedCardsEnemy;
  freeSlotUsedCardsEnemy = b == NUM_SLOTS - 1 ? 0 : b + 1;
  ShowBadge(slotsUsedCardsLayoutEnemy, slotsUsedCardsAnimatedEnemy, b, card);
  usedCardEnemy[size_t(slotIndex)] = true;
  if (!Survival() && ManageGame::Instance) ManageGame::Instance->CountCardPlayed(false);
  StartCoroutine(ApplyCardFunctionality_Enemy(slotIndex, b, IsPassiveCard(card)));
}

bool ManageGameCards::IsCardReady_Player(int slotIndex) const {
  // A spent slot is told first: it needs no look-up in the catalog.
  if (slotIndex < 0 || slotIndex >= NUM_SLOTS || spentPlayer_[size_t(slotIndex)]) return false;
  const Card* card = GetCard(slotIndex, true);
  // Silence is stored under the side that cast it, so false asks for the enemy's, the one that
  // blocks the player. A catapult is also held back while nothing is in range.
  return card && !BattleState::IsBattleFinished() &&
         !ManageGameUsedCards::GetSilenceEnabled(false) && (!IsFireCatapult(card) || HasFireCatapultTarget(true));
}

bool ManageGameCards::IsUsedCard_Enemy(int slotIndex) const {
  return slotIndex >= 0 && slotIndex < NUM_SLOTS && usedCardEnemy[size_t(slotIndex)];
}

eng::Routine ManageGameCards::ApplyCardFunctionality_Player(int slotIndex, int actualSlotUsedCard, bool isPassiveCard) {
  const Card* card = GetCard(slotIndex, true);
  const size_t k = size_t(slotIndex);
  if (IsFireCatapult(card)) {
    // Known before the shot, so that a shot with nothing to aim at can undo the play.
    slotIndexFC_Player = slotIndex;
    slotIndexUsedCardFC_Player = actualSlotUsedCard;
    StartCardFunctionality(slotIndex, true, card);
    // CancelFireCatapult sets the index to -1, and FireCatapult runs within StartCardFunctionality
    // without waiting, so the result is known here.
    if (slotIndexFC_Player != slotIndex) co_return;  // not thrown: the card is ready again
    // The card stays fully shaded; its badge and effect picture go when
    // EndCardFunctionality_FireCatapult is called.
    SetFill(timeImgCards[k], 1);
    Show(cardsEffect[k], true);
    if (Survival()) StartCoroutine(ShowReloadButtonAfter(slotIndex, kReloadAfterCatapult));
    co_return;
  }
  StartCardFunctionality(slotIndex, true, card);
  // Passive cards stay shaded and lit, get no reload button in survival and do not reach
  // EndCardFunctionality.
  if (isPassiveCard) {
    SetFill(timeImgCards[k], 1);
    Show(cardsEffect[k], true);
    if (Survival() && cardsReloadButtons[k]) cardsReloadButtons[k]->gameObject()->SetActive(false);
    co_return;
  }
  StartCoroutine(FillCardWithShading_Player(slotIndex, actualSlotUsedCard));
}

eng::Routine ManageGameCards::FillCardWithShading_Player(int slotIndex, int freeSlotUsedCards_) {
  const size_t k = size_t(slotIndex);
  const Card* card = GetCard(slotIndex, true);
  Show(cardsEffect[k], true);
  float t = 0;
  const float D = card ? float(card->GetActualDuration()) : 0;
  // With a duration of 10 s the fill is 0.25 after 2.5 s. A missing card or a zero duration skips
  // the loop, and with it the division by zero.
  while (D > t) {
    SetFill(timeImgCards[k], t / D);
    t += eng::Time::deltaTime();
    co_await eng::NextFrame{};
  }
  // Started without waiting, so the effect ends on time and not after the badge's closing
  // animation.
  StartCoroutine(HideSlotUsedCards_Player(freeSlotUsedCards_));
  Show(cardsEffect[k], false);
  EndCardFunctionality(slotIndex, true, card);
  if (Survival()) {
    // This wait begins when the effect has ended. A 10 s card offers its reload 20 s plus
    // kReloadAfterTimedCard after it was played.
    co_await eng::WaitForSeconds{D + kReloadAfterTimedCard};
    if (cardsReloadButtons[k]) cardsReloadButtons[k]->gameObject()->SetActive(true);
  }
}

eng::Routine ManageGameCards::ApplyCardFunctionality_Enemy(int slotIndex, int actualSlotUsedCard, bool isPassiveCard) {
  // The card and its level as they are now: a later wave may put other cards in the slot.
  const Card* card = GetCard(slotIndex, false);
  const int cardLevel = enemyCardsLevels[size_t(slotIndex)];
  if (IsFireCatapult(card)) {
    slotIndexUsedCardFC_Enemy = actualSlotUsedCard;
    // Set before the start, because a shot without a target uses it to free the slot.
    fireCatapultSlotEnemy_ = slotIndex;
    StartCardFunctionality(slotIndex, false, card);
    co_return;
  }
  StartCardFunctionality(slotIndex, false, card);
  if (isPassiveCard) co_return;
  // Awaited, so the effect is undone once the duration is over. The card held here is the one that
  // was started, which makes start and end match even if the slot has changed.
  co_await FillCardWithShading_Enemy(slotIndex, actualSlotUsedCard, card, cardLevel);
  EndCardFunctionality(slotIndex, false, card);
}

// The enemy's cards have no shading to draw, so this just waits for the duration at the given
// level and then lets the badge go.
eng::Routine ManageGameCards::FillCardWithShading_Enemy(int slotIndex, int freeSlotUsedCards_, const Card* card,
                                                        int cardLevel) {
  (void)slotIndex;
  const float D = card ? card->GetActualDurationEnemy(cardLevel) : 0;
  co_await eng::WaitForSeconds{D};
  StartCoroutine(HideSlotUsedCards_Enemy(freeSlotUsedCards_));
}

// Takes references by value because it runs over several frames, in which the objects may be
// destroyed. A badge without the animation, or one not visible, is hidden at once.
eng::Routine ManageGameCards::HideBadge(eng::Ref<eng::GameObject> layout, eng::Ref<eng::GameObject> badge) {
  eng::Ref<eng::Animation> anim = badge ? badge->GetComponent<eng::Animation>() : nullptr;
  if (anim && anim->GetState(kBadgeAnimation) && badge->activeInHierarchy()) {
    eng::Animation::State* state = anim->GetState(kBadgeAnimation);
    state->speed = -1;
    // Playing backwards has to begin at the clip's end; at time 0 with speed -1 there would be
    // nothing left to play.
    state->time = state->length();
    anim->Play(kBadgeAnimation);
    while (anim && anim->IsPlaying(kBadgeAnimation)) co_await eng::NextFrame{};
    if (anim) {
      if (auto* s = anim->GetState(kBadgeAnimation)) {
        // Puts the clip back to forward and to its start once the closing run is over.
        s->speed = 1;
        s->time = 0;
      }
    }
  }
  Show(badge, false);
  Show(layout, false);
}

eng::Routine ManageGameCards::HideSlotUsedCards_Player(int freeSlotUsedCards_) {
  // An index of -1 is what CancelFireCatapult leaves when no catapult badge is in use.
  if (freeSlotUsedCards_ < 0 || freeSlotUsedCards_ >= NUM_SLOTS) co_return;
  co_await HideBadge(slotsUsedCardsLayout[size_t(freeSlotUsedCards_)],
                     slotsUsedCardsAnimated[size_t(freeSlotUsedCards_)]);
}

eng::Routine ManageGameCards::HideSlotUsedCards_Enemy(int freeSlotUsedCards_) {
  if (freeSlotUsedCards_ < 0 || freeSlotUsedCards_ >= NUM_SLOTS) co_return;
  co_await HideBadge(slotsUsedCardsLayoutEnemy[size_t(freeSlotUsedCards_)],
                     slotsUsedCardsAnimatedEnemy[size_t(freeSlotUsedCards_)]);
}

eng::Routine ManageGameCards::ShowReloadButtonAfter(int slotIndex, float seconds) {
  co_await eng::WaitForSeconds{seconds};
  const size_t k = size_t(slotIndex);
  // A card given back in the meantime needs no reload.
  if (cardsButtons[k] && cardsButtons[k]->interactable) co_return;
  if (cardsReloadButtons[k]) cardsReloadButtons[k]->gameObject()->SetActive(true);
}

// Ends the look of a catapult play: the badge for both sides and, for the player, the slot's
// effect picture. The slot stays spent.
void ManageGameCards::EndCardFunctionality_FireCatapult(bool isPlayer) {
  if (!isPlayer) {
    StartCoroutine(HideSlotUsedCards_Enemy(slotIndexUsedCardFC_Enemy));
    return;
  }
  StartCoroutine(HideSlotUsedCards_Player(slotIndexUsedCardFC_Player));
  if (slotIndexFC_Player >= 0 && slotIndexFC_Player < NUM_SLOTS) Show(cardsEffect[size_t(slotIndexFC_Player)], false);
}

// Undoes a catapult play: the slot is free again and the counts go back by one. The look is ended
// first, because that step reads the indices which are set to -1 further down.
void ManageGameCards::CancelFireCatapult(bool isPlayer) {
  EndCardFunctionality_FireCatapult(isPlayer);
  CardEffects::Stop("Fire Catapult", isPlayer);
  // Null in survival, so the normal battle's tallies are left alone there.
  ManageGame* game = Survival() ? nullptr : ManageGame::Instance.get();
  if (isPlayer) {
    const int k = slotIndexFC_Player;
    if (k >= 0 && k < NUM_SLOTS) {
      SetFill(timeImgCards[size_t(k)], 0);
      if (cardsButtons[size_t(k)]) cardsButtons[size_t(k)]->interactable = true;
      spentPlayer_[size_t(k)] = false;
    }
    // This value is also the sign by which ApplyCardFunctionality_Player learns that nothing was
    // thrown.
    slotIndexFC_Player = -1;
    slotIndexUsedCardFC_Player = -1;
    if (game) {
      // The floor keeps a count of 0 at 0 instead of letting it become -1.
      game->usedSpells = std::max(0, game->usedSpells - 1);
      game->tallyPlayer.cardsPlayed = std::max(0, game->tallyPlayer.cardsPlayed - 1);
    }
    if (ManageSurvivalGame* run = BattleServices::Survival()) run->usedSpells = std::max(0, run->usedSpells - 1);
    return;
  }
  // The enemy's side frees the slot in usedCardEnemy and lowers its own tally; it has no button or
  // shading to restore.
  if (fireCatapultSlotEnemy_ >= 0 && fireCatapultSlotEnemy_ < NUM_SLOTS)
    usedCardEnemy[size_t(fireCatapultSlotEnemy_)] = false;
  fireCatapultSlotEnemy_ = -1;
  slotIndexUsedCardFC_Enemy = -1;
  if (game) game->tallyEnemy.cardsPlayed = std::max(0, game->tallyEnemy.cardsPlayed - 1);
}

// Both the spent mark and the button must be reset: IsCardReady_Player goes by the mark, the tap
// by the button. The effect template is optional.
void ManageGameCards::ReloadCard(int cardSlot) {
  if (cardSlot < 0 || cardSlot >= NUM_SLOTS) return;
  const size_t k = size_t(cardSlot);
  spentPlayer_[k] = false;
  SetFill(timeImgCards[k], 0);
  if (cardsReloadButtons[k]) cardsReloadButtons[k]->gameObject()->SetActive(false);
  if (eng::Button* button = cardsButtons[k].get()) {
    button->interactable = true;
    if (!reloadCardVFX.empty() && eng::Templates::Has(reloadCardVFX))
      eng::Instantiate(reloadCardVFX, button->gameObject());
  }
}

// Carries the height of the layout entry over to its badge each frame, while x and z stay the
// badge's own. Entries that are not visible are skipped.
void ManageGameCards::Update() {
  for (int i = 0; i < NUM_SLOTS; ++i) {
    eng::GameObject* layout = slotsUsedCardsLayout[size_t(i)].get();
    eng::GameObject* badge = slotsUsedCardsAnimated[size_t(i)].get();
    if (!layout || !badge || !layout->activeInHierarchy()) continue;
    eng::Vector3 p = badge->transform().position();
    p.y = layout->transform().position().y;
    badge->transform().SetPosition(p);
  }
}

// ---------------------------------------------------------------- effects

void ManageGameCards::SetStatusIcons(bool isPlayer, int index, bool activate) {
  if (index < 0 || index >= NUM_STATUS_ICONS) return;
  // A weakness (0 to 2) shows in the row of the side that suffers it, a strength in the caster's.
  const bool playerRow = index <= 2 ? !isPlayer : isPlayer;
  Show((playerRow ? playerStatusIcons : enemyStatusIcons)[size_t(index)], activate);
}

eng::Transform* ManageGameCards::CasterSummoningPoint(bool isPlayer) const {
  if (!manageGameFortress) return nullptr;
  return isPlayer ? manageGameFortress->summoningPointFortressPlayer
                  : manageGameFortress->GetSummoningPointFortress_Enemy();
}

// Takes the card that is in the slot now. Callers that waited since the play should pass the card
// they started with instead, as the enemy's slot may hold another one.
void ManageGameCards::StartCardFunctionality(int slotIndex, bool isPlayer) {
  StartCardFunctionality(slotIndex, isPlayer, GetCard(slotIndex, isPlayer));
}

void ManageGameCards::EndCardFunctionality(int slotIndex, bool isPlayer) {
  EndCardFunctionality(slotIndex, isPlayer, GetCard(slotIndex, isPlayer));
}

// Looks and sounds come first and do not depend on Simulates(). An unknown card name still gets
// CardEffects::Play and nothing more.
void ManageGameCards::StartCardFunctionality(int slotIndex, bool isPlayer, const Card* card) {
  if (!card) return;
  const std::string& name = card->cardName;
  const bool rules = Simulates();
  CardEffects::Play(*this, *card, isPlayer, ManageGameUsedCards::CardDuration(slotIndex, card, isPlayer),
                    manageGameFortress.get());
  if (const ModifierCard* m = FindModifierCard(name)) {
    if (m->statusIcon >= 0) SetStatusIcons(isPlayer, m->statusIcon, true);
    if (m->sound1) BattleState::PlaySfx(this->*(m->sound1), m->volume1);
    if (m->sound2) BattleState::PlaySfx(this->*(m->sound2), m->volume2);
    if (rules) {
      // EndCardFunctionality makes the same call with false and must get the same card, so that
      // what was added here is what comes off.
      m->sum1(slotIndex, card, isPlayer, true);
      if (m->sum2) m->sum2(slotIndex, card, isPlayer, true);
    }
    return;
  }
  if (name == "Arrow Rain") {
    BattleState::PlaySfx(arrowRainSFX, 1.5f);
    StartCoroutine(ArrowRain(slotIndex, card, isPlayer, true));
  } else if (name == "Fire Storm") {
    BattleState::PlaySfx(fireStormSFX, 1.5f);
    StartCoroutine(FireStorm(slotIndex, card, isPlayer, true));
  } else if (name == "Burning Spirit") {
    BattleState::PlaySfx(burningSpiritVoiceSFX, 0.8f);
    StartCoroutine(BurningSpirit(slotIndex, card, isPlayer));
  } else if (name == "Frozen Spirit") {
    BattleState::PlaySfx(frozenSpiritVoiceSFX, 1.0f);
    StartCoroutine(FrozenSpirit(slotIndex, card, isPlayer));
  } else if (name == "Toxic Atmosphere") {
    BattleState::PlaySfx(toxicAtmosphereVoiceSFX, 1.0f);
    StartCoroutine(ToxicAtmosphere(slotIndex, card, isPlayer));
  } else if (name == "Fire Catapult") {
    if (rules) {
      // The damage has to be stored before the shot, since FireCatapult reads it back when it sets
      // up the projectile.
      ManageGameUsedCards::SetFireCatapultDamage(slotIndex, card, isPlayer);
      FireCatapult(isPlayer);
    }
  } else if (name == "Ghost Guard") {
    BattleState::PlaySfx(ghostGuardVoiceSFX, 1.0f);
    BattleState::PlaySfx(ghostGuardSFX, 0.7f);
    eng::Transform* point = CasterSummoningPoint(isPlayer);
    // The summoning point's parent serves as the fortress object: the effect is attached to it and
    // moved to its position.
    eng::Transform* fortress = point ? point->parent() : nullptr;
    if (fortress && !ghostGuardVFX.empty() && eng::Templates::Has(ghostGuardVFX)) {
      if (eng::GameObject* vfx = eng::Instantiate(ghostGuardVFX, fortress->gameObject()))
        vfx->transform().SetPosition(fortress->position());
    }
    if (rules) ManageGameUsedCards::SetGhostGuardEnabled(isPlayer, true);
  } else if (name == "Silence") {
    BattleState::PlaySfx(silenceSFX, 1.0f);
    StartCoroutine(ShowHideBlockCardsImage(slotIndex, isPlayer, card));
    if (rules) ManageGameUsedCards::SetSilenceEnabled(isPlayer, true);
  }
}

// Counterpart of StartCardFunctionality for timed cards. Fire Catapult has no branch here, and the
// silence picture is taken down by ShowHideBlockCardsImage after its own count.
void ManageGameCards::EndCardFunctionality(int slotIndex, bool isPlayer, const Card* card) {
  if (!card) return;
  const std::string& name = card->cardName;
  const bool rules = Simulates();
  if (const ModifierCard* m = FindModifierCard(name)) {
    if (m->passive) return;  // in effect to the end of the battle
    if (m->statusIcon >= 0) SetStatusIcons(isPlayer, m->statusIcon, false);
    if (rules) {
      m->sum1(slotIndex, card, isPlayer, false);
      if (m->sum2) m->sum2(slotIndex, card, isPlayer, false);
    }
    return;
  }
  if (name == "Arrow Rain") {
    StartCoroutine(ArrowRain(slotIndex, card, isPlayer, false));
  } else if (name == "Fire Storm") {
    StartCoroutine(FireStorm(slotIndex, card, isPlayer, false));
  } else if (name == "Burning Spirit") {
    Show(burningSpiritEnemy, false);
    Show(burningSpiritPlayer, false);
    Show(burningSpiritVFX, false);
    if (rules) {
      // A null card tells the registry that the effect is over; the start passes the card itself.
      ManageGameUsedCards::SetBurningSpiritDamage(slotIndex, nullptr, isPlayer);
      ManageGameUsedCards::SetBurningSpiritDuration(slotIndex, nullptr, isPlayer);
    }
  } else if (name == "Frozen Spirit") {
    Show(frozenSpiritEnemy, false);
    Show(frozenSpiritPlayer, false);
    Show(frozenSpiritVFX, false);
    if (rules) {
      ManageGameUsedCards::SetFrozenSpiritDamage(slotIndex, nullptr, isPlayer);
      ManageGameUsedCards::SetFrozenSpiritDuration(slotIndex, nullptr, isPlayer);
    }
  } else if (name == "Toxic Atmosphere") {
    Show(toxicAtmosphereVFX, false);
    if (rules) {
      ManageGameUsedCards::SetToxicAtmosphereDamage(slotIndex, nullptr, isPlayer);
      ManageGameUsedCards::SetToxicAtmosphereDuration(slotIndex, nullptr, isPlayer);
    }
  } else if (name == "Ghost Guard") {
    if (rules) ManageGameUsedCards::SetGhostGuardEnabled(isPlayer, false);
  } else if (name == "Silence") {
    if (rules) ManageGameUsedCards::SetSilenceEnabled(isPlayer, false);
  }
}

eng::Routine ManageGameCards::BurningSpirit(int slotIndex, const Card* usedCard, bool isPlayer) {
  co_await SpiritRoutine(slotIndex, usedCard, isPlayer, true);
}

eng::Routine ManageGameCards::FrozenSpirit(int slotIndex, const Card* usedCard, bool isPlayer) {
  co_await SpiritRoutine(slotIndex, usedCard, isPlayer, false);
}

// Shared course of both spirits: the figure appears after 1.2 s and the values are set 1.4 s
// later, 2.6 s after the play. The card's duration must be longer than that, or the end would
// clear the values before they are set.
eng::Routine ManageGameCards::SpiritRoutine(int slotIndex, const Card* usedCard, bool isPlayer, bool burning) {
  co_await eng::WaitForSeconds{1.2f};
  eng::GameObject* enemySide = (burning ? burningSpiritEnemy : frozenSpiritEnemy).get();
  eng::GameObject* playerSide = (burning ? burningSpiritPlayer : frozenSpiritPlayer).get();
  if (enemySide) {
    if (eng::Transform* point = manageGameFortress ? manageGameFortress->GetSummoningPointFortress_Enemy() : nullptr) {
      const eng::Vector3 target = point->position();
      eng::Vector3 p = enemySide->transform().position();
      // Takes x and z from the enemy's summoning point and keeps the figure's own height.
      enemySide->transform().SetPosition(eng::Vector3{target.x, p.y, target.z});
    }
    // A figure that is already showing stays on, so a cast by one side does not hide the other
    // side's.
    enemySide->SetActive(enemySide->activeSelf() || !isPlayer);
  }
  if (playerSide) playerSide->SetActive(playerSide->activeSelf() || isPlayer);
  BattleState::PlaySfx(burning ? burningSpiritSFX : frozenSpiritSFX, 0.8f);
  Show(burning ? burningSpiritVFX : frozenSpiritVFX, true);
  co_await eng::WaitForSeconds{1.4f};
  if (Simulates()) {
    if (burning) {
      ManageGameUsedCards::SetBurningSpiritDamage(slotIndex, usedCard, isPlayer);
      ManageGameUsedCards::SetBurningSpiritDuration(slotIndex, usedCard, isPlayer);
    } else {
      ManageGameUsedCards::SetFrozenSpiritDamage(slotIndex, usedCard, isPlayer);
      ManageGameUsedCards::SetFrozenSpiritDuration(slotIndex, usedCard, isPlayer);
    }
  }
  // Posted after the values are stored, so observers that look them up find them set.
  NotificationCenter::DefaultCenter()->PostNotification(
      this, burning ? Msg::UseCard_BurningSpirit : Msg::UseCard_FrozenSpirit, isPlayer);
}

// The cloud shows after 1 s and the values follow after 2 s, so the duration must be longer than 2
// s for the end to come last.
eng::Routine ManageGameCards::ToxicAtmosphere(int slotIndex, const Card* usedCard, bool isPlayer) {
  co_await eng::WaitForSeconds{1};
  Show(toxicAtmosphereVFX, true);
  BattleState::PlaySfx(toxicAtmosphereSFX, 0.4f);
  co_await eng::WaitForSeconds{1};
  if (Simulates()) {
    ManageGameUsedCards::SetToxicAtmosphereDamage(slotIndex, usedCard, isPlayer);
    ManageGameUsedCards::SetToxicAtmosphereDuration(slotIndex, usedCard, isPlayer);
  }
  NotificationCenter::DefaultCenter()->PostNotification(this, Msg::UseCard_ToxicAtmosphere, isPlayer);
}

// Called twice per play: true starts the rain after a delay, false switches the spawner off at
// once.
eng::Routine ManageGameCards::ArrowRain(int slotIndex, const Card* card, bool isPlayer, bool enable) {
  RainSpawner* spawner = (isPlayer ? arrowRainSpawner_Player : arrowRainSpawner_Enemy).get();
  if (!enable) {
    if (spawner) spawner->gameObject()->SetActive(false);
    co_return;
  }
  // The enemy level is read now and passed on by value, because the wave may change during the
  // delay.
  co_await RainRoutine(spawner, slotIndex, card, isPlayer, enemyCardsLevels[size_t(slotIndex)]);
}

eng::Routine ManageGameCards::FireStorm(int slotIndex, const Card* card, bool isPlayer, bool enable) {
  RainSpawner* spawner = (isPlayer ? fireStormSpawner_Player : fireStormSpawner_Enemy).get();
  if (!enable) {
    if (spawner) spawner->gameObject()->SetActive(false);
    co_return;
  }
  co_await RainRoutine(spawner, slotIndex, card, isPlayer, enemyCardsLevels[size_t(slotIndex)]);
}

eng::Routine ManageGameCards::RainRoutine(RainSpawner* spawner_, int slotIndex, const Card* card, bool isPlayer,
                                          int cardLevel) {
  (void)slotIndex;
  // Held as a reference, since the spawner may be destroyed during the wait; the raw pointer could
  // not tell.
  eng::Ref<RainSpawner> spawner = spawner_;
  co_await eng::WaitForSeconds{1};
  if (!spawner || !card) co_return;
  const int damage = isPlayer ? card->GetActualAmount() : card->GetActualAmountEnemy(cardLevel);
  // Damage and side are set before the spawner is switched on, so that it does not begin with
  // those of an earlier play.
  if (Simulates()) spawner->SetValues(damage, isPlayer);
  spawner->gameObject()->SetActive(true);
}

// Covers the player's cards, so a silence cast by the player returns at once. The time comes from
// the same duration and level as the enemy's card, which keeps the picture and the silence
// together.
eng::Routine ManageGameCards::ShowHideBlockCardsImage(int slotIndex, bool isPlayer, const Card* card) {
  if (isPlayer || !card) co_return;
  Show(silenceImage, true);
  float t = 0;
  const float D = card->GetActualDurationEnemy(enemyCardsLevels[size_t(slotIndex)]);
  while (D > t) {
    SetFill(silenceFill, t / D);
    t += eng::Time::deltaTime();
    co_await eng::NextFrame{};
  }
  Show(silenceImage, false);
}

// Survival asks through a callback that may be unset; that, like a missing ManageGame, counts as
// no target.
eng::GameObject* ManageGameCards::FindCatapultTarget(eng::GameObject* source, bool isPlayer, float range) const {
  if (Survival()) return survival.getTheNearestEnemy ? survival.getTheNearestEnemy(source, isPlayer, range) : nullptr;
  return ManageGame::Instance ? ManageGame::Instance->GetTheNearestEnemy(source, isPlayer, range) : nullptr;
}

bool ManageGameCards::HasFireCatapultTarget(bool isPlayer) const {
  // The fireball starts at the caster's summoning point.
  eng::Transform* point = CasterSummoningPoint(isPlayer);
  // Measures from the summoning point with the range kept from the last shot, so the test needs no
  // fireball.
  return point && FindCatapultTarget(point->gameObject(), isPlayer, catapultRange_);
}

// Creates the fireball first, because its projectile gives the range and its place is where the
// search starts. It is switched on after it has a target.
void ManageGameCards::FireCatapult(bool isPlayer) {
  eng::Transform* point = CasterSummoningPoint(isPlayer);
  eng::GameObject* fireball = nullptr;
  if (point && !fireCatapultPrefab.empty() && eng::Templates::Has(fireCatapultPrefab))
    fireball = eng::Instantiate(fireCatapultPrefab, point->gameObject());
  Projectile* projectile = fireball ? fireball->GetComponent<Projectile>() : nullptr;
  eng::GameObject* target = nullptr;
  if (projectile) {
    // The cast to int drops the fraction: an attack distance of 7.9 searches within 7. The value
    // is kept for HasFireCatapultTarget.
    catapultRange_ = float(int(projectile->attackDistance));
    target = FindCatapultTarget(fireball, isPlayer, catapultRange_);
  }
  // Also reached when the point, the template or the projectile is missing, since target stays
  // null in those cases; the play is undone just the same.
  if (!target) {
    // Nothing in range: no shot, and the card is not spent for nothing.
    if (fireball) eng::DestroyImmediate(fireball);
    CancelFireCatapult(isPlayer);
    return;
  }
  // Set up before activation, so the fireball has its target, side and damage when it becomes
  // active.
  projectile->SetProjectile(gameObject(), target, isPlayer, ManageGameUsedCards::GetFireCatapultDamage(isPlayer));
  fireball->SetActive(true);
}
