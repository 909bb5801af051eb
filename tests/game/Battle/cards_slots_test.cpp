// Card slots: loading and layout, readiness, the life of a played card (fill,
// glow, badge, end), passive cards, the enemy's plays and the survival reload.
#include "Game/ManageGame.h"
#include "Scriptables/SurvivalLevel.h"
#include "cards_fixture.h"

namespace {
using M = ManageGameUsedCards;
}

// With fewer than four cards the buttons are centred 90 apart: button i of n sits at (i - (n - 1)
// / 2) * 90. Three give -90, 0 and 90, and two give -45 and 45.
TEST_F(CardsTest, LayoutOfTheEquippedButtons) {
  struct Case {
    std::vector<int> equipped;
    std::vector<float> xs;  // local x of each equipped button, in slot order
  };
  const std::vector<Case> cases{
      {{0, 1, 2, 3}, {1000, 1001, 1002, 1003}},  // four keep the scene's places
      {{0, 2, 3}, {-90, 0, 90}},
      {{1, 3}, {-45, 45}},
      {{2}, {0}},
      {{}, {}},
  };
  const char* names[] = {"Winged Boots", "Iron Defense", "Demon Rage", "Mirror Shield"};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.equipped));
    // The cases share one set of buttons, so equipment, visibility and places are put back first.
    // Otherwise a button hidden by one case would stay hidden or misplaced in the next. An index
    // of -1 is an empty slot.
    state->equipment.cards = {-1, -1, -1, -1};
    for (int k = 0; k < 4; ++k) {
      cards->cardsButtons[size_t(k)]->gameObject()->SetActive(true);
      // Places far from any centred result, with a height of 7, tell a button that was left alone
      // from one that was laid out.
      cards->cardsButtons[size_t(k)]->transform().SetLocalPosition({1000.f + float(k), 7, 0});
    }
    for (int k : c.equipped) EquipPlayer(k, names[k]);
    // Loading reads the equipment, so it has to follow the EquipPlayer calls.
    LoadCampaign();
    EXPECT_EQ(cards->numCards, int(c.equipped.size()));
    for (int k = 0; k < 4; ++k) {
      const bool shown = std::find(c.equipped.begin(), c.equipped.end(), k) != c.equipped.end();
      EXPECT_EQ(cards->cardsButtons[size_t(k)]->gameObject()->activeSelf(), shown) << "slot " << k;
      if (!shown) {
        EXPECT_FLOAT_EQ(cards->cardsButtons[size_t(k)]->transform().localPosition().x, 1000.f + float(k));
      }
    }
    for (size_t i = 0; i < c.equipped.size(); ++i) {
      // The expected places run over the equipped cards, not the slots: for {0, 2, 3}, i = 1
      // checks button 2 at x 0.
      const eng::Vector3 p = cards->cardsButtons[size_t(c.equipped[i])]->transform().localPosition();
      EXPECT_FLOAT_EQ(p.x, c.xs[i]);
      // Centring also sets the height to 0, while a full row keeps the scene's 7.
      EXPECT_FLOAT_EQ(p.y, c.equipped.size() == 4 ? 7 : 0);
    }
  }
}

// Loading must set the same picture on two images, the button's own and the one whose fill shows
// the elapsed time.
TEST_F(CardsTest, LoadedCardShowsItsPictureOnButtonAndFill) {
  EquipPlayer(1, "Demon Rage");
  LoadCampaign();
  const std::string& sprite = CardNamed("Demon Rage")->cardSprite;
  EXPECT_EQ(cards->cardsButtons[1]->GetComponent<eng::Image>()->sprite, sprite);
  EXPECT_EQ(cards->timeImgCards[1]->sprite, sprite);
}

TEST_F(CardsTest, TimedCardRunsItsDurationAndIsSpentForTheBattle) {
  auto* game = eng::GameObject::Create("ManageGame")->AddComponent<ManageGame>();
  EquipPlayer(2, "Iron Defense", 0);  // 10 s
  LoadCampaign();
  EXPECT_TRUE(cards->IsCardReady_Player(2));
  EXPECT_FALSE(cards->IsCardReady_Player(0)) << "an empty slot is never ready";

  cards->InstantiateCardButton_Player(2);
  EXPECT_FALSE(cards->cardsButtons[2]->interactable);
  EXPECT_FALSE(cards->IsCardReady_Player(2));
  EXPECT_EQ(game->usedSpells, 1);
  // Badges are handed out in order of play and not by slot: the card of slot 2 takes badge 0, and
  // the free index moves on to 1.
  EXPECT_TRUE(Active(cards->slotsUsedCardsLayout[0]));
  ASSERT_TRUE(Active(cards->slotsUsedCardsAnimated[0]));
  EXPECT_EQ(BadgeText(cards->slotsUsedCardsAnimated[0]), "Iron Defense");
  EXPECT_EQ(cards->freeSlotUsedCards, 1);
  EXPECT_TRUE(Active(cards->cardsEffect[2]));
  // Iron Defense at level 0 gives its base of 20.
  EXPECT_FLOAT_EQ(M::GetExtraDefense(true), 20);

  Seconds(5);
  // Half of the 10 seconds has passed. The tolerance allows for time advancing in whole frames.
  EXPECT_NEAR(float(cards->timeImgCards[2]->fillAmount), 0.5f, 0.02f);
  // This brings the total to 9.9 s, just before the end, and the next 0.2 s to 10.1 s, just after
  // it. The end is thus pinned between the two checks.
  Seconds(4.9f);
  EXPECT_FLOAT_EQ(M::GetExtraDefense(true), 20);
  EXPECT_TRUE(Active(cards->cardsEffect[2]));
  Seconds(0.2f);  // past 10 s: the card ends
  EXPECT_FLOAT_EQ(M::GetExtraDefense(true), 0);
  EXPECT_FALSE(Active(cards->cardsEffect[2]));
  EXPECT_TRUE(Active(cards->slotsUsedCardsAnimated[0])) << "the badge leaves with its animation";
  // The effect and the glow stop at once, but the badge and its placeholder stay until the leaving
  // animation has run, hence the clip's length plus a margin.
  Seconds(kBadgeClip + 0.05f);
  EXPECT_FALSE(Active(cards->slotsUsedCardsAnimated[0]));
  EXPECT_FALSE(Active(cards->slotsUsedCardsLayout[0]));
  const auto* badgeState = cards->slotsUsedCardsAnimated[0]->GetComponent<eng::Animation>()->GetState("UsedCardEnter");
  EXPECT_FLOAT_EQ(badgeState->speed, 1) << "the badge animation is set back for the next play";

  // Spent for the rest of the campaign battle: a second play does nothing.
  cards->InstantiateCardButton_Player(2);
  // The counter still reads 1 and badge 1 stays hidden, so the refused play has neither counted
  // nor taken a badge.
  EXPECT_EQ(game->usedSpells, 1);
  EXPECT_FALSE(Active(cards->slotsUsedCardsAnimated[1]));
  EXPECT_FALSE(cards->IsCardReady_Player(2));
}

TEST_F(CardsTest, PassiveCardsStartAtLoadAndNeverEnd) {
  // Has to exist before LoadCampaign, because the passive card is played during loading and is
  // counted on this object.
  auto* game = eng::GameObject::Create("ManageGame")->AddComponent<ManageGame>();
  EquipPlayer(1, "Fire Defense", 1);
  EquipEnemy(3, "Source of Mana", 2);
  LoadCampaign();
  // Fire Defense at level 1 gives 10 + 5 * 1 = 15, and the enemy's Source of Mana at level 2 gives
  // 10 + 5 * 2 = 20, both without a call to play them.
  EXPECT_FLOAT_EQ(M::GetExtraFireDefense(true), 15);
  EXPECT_FLOAT_EQ(M::GetExtraManaSpeed(false), 20);
  // Two cards started but the count is 1: the enemy's card is not added to the player's spells.
  EXPECT_EQ(game->usedSpells, 1) << "a passive card counts as played";
  EXPECT_TRUE(cards->IsUsedCard_Enemy(3));
  EXPECT_FALSE(cards->IsCardReady_Player(1));
  EXPECT_FLOAT_EQ(float(cards->timeImgCards[1]->fillAmount), 1);
  EXPECT_TRUE(Active(cards->cardsEffect[1]));
  // Each side has its own row of badges starting at 0, whichever slot the card came from.
  EXPECT_EQ(BadgeText(cards->slotsUsedCardsAnimated[0]), "Fire Defense");
  EXPECT_EQ(BadgeText(cards->slotsUsedCardsAnimatedEnemy[0]), "Source of Mana");
  Seconds(60);
  EXPECT_FLOAT_EQ(M::GetExtraFireDefense(true), 15);
  EXPECT_FLOAT_EQ(M::GetExtraManaSpeed(false), 20);
  EXPECT_TRUE(Active(cards->slotsUsedCardsAnimated[0]));
  EXPECT_TRUE(Active(cards->slotsUsedCardsAnimatedEnemy[0]));
}

TEST_F(CardsTest, EnemyPlaysTakeTheBadgesInTurnAndEndAfterTheirDuration) {
  EquipEnemy(0, "Winged Boots", 2);  // 10 s
  EquipEnemy(1, "Demon Rage", 0);    // 8 s
  EquipEnemy(2, "Mirror Shield", 0);
  EquipEnemy(3, "Broken Armor", 0);
  LoadCampaign();
  for (int k = 0; k < 4; ++k) {
    EXPECT_FALSE(cards->IsUsedCard_Enemy(k));
    // Playing the slots in order makes badge k belong to slot k, which is what the name check
    // relies on.
    cards->InstantiateCardButton_Enemy(k);
    EXPECT_TRUE(cards->IsUsedCard_Enemy(k));
    EXPECT_EQ(BadgeText(cards->slotsUsedCardsAnimatedEnemy[size_t(k)]), level.enemyCards[size_t(k)]->cardName);
  }
  EXPECT_EQ(cards->freeSlotUsedCardsEnemy, 0) << "after badge 3 comes badge 0";
  EXPECT_FLOAT_EQ(M::GetExtraSpeed(false), 25);
  // Demon Rage ends at 8 s and its badge needs the clip's length to leave. The speed check below
  // also needs this wait to stay under the boots' 10 s, so the clip must be shorter than 1.9 s.
  Seconds(8.1f + kBadgeClip);
  EXPECT_FLOAT_EQ(M::GetExtraCritProb(false), 0);
  EXPECT_FALSE(Active(cards->slotsUsedCardsAnimatedEnemy[1]));
  EXPECT_FLOAT_EQ(M::GetExtraSpeed(false), 25);
  EXPECT_TRUE(Active(cards->slotsUsedCardsAnimatedEnemy[0]));
  Seconds(2);
  EXPECT_FLOAT_EQ(M::GetExtraSpeed(false), 0);
}

TEST_F(CardsTest, NothingIsPlayedOnceTheBattleIsOver) {
  EquipPlayer(0, "Winged Boots");
  EquipEnemy(0, "Demon Rage");
  LoadCampaign();
  // Set after loading, so the cards are equipped and unused and the finished battle is the only
  // reason left to refuse them.
  ManageGameUI::gameFinished = true;
  EXPECT_FALSE(cards->IsCardReady_Player(0));
  cards->InstantiateCardButton_Player(0);
  cards->InstantiateCardButton_Enemy(0);
  EXPECT_FLOAT_EQ(M::GetExtraSpeed(true), 0);
  EXPECT_FLOAT_EQ(M::GetExtraCritProb(false), 0);
  // A refused play must not mark the enemy's slot as used either.
  EXPECT_FALSE(cards->IsUsedCard_Enemy(0));
  EXPECT_FALSE(Active(cards->slotsUsedCardsAnimated[0]));
}

TEST_F(CardsTest, LapTwoEnemyCardsAndLevels) {
  level.enemyCards = {CardNamed("Demon Rage"), nullptr, nullptr, nullptr};
  level.enemyCardsLevels = {1, 0, 0, 0};
  level.enemyCards_lap2 = {CardNamed("Swamp Ground"), nullptr, nullptr, nullptr};
  level.enemyCardsLevels_lap2 = {6, 0, 0, 0};
  // A lap count of 2, and not just 1, still selects the lap-2 lists. The first-lap list holds
  // another card, so a mix-up would show.
  state->levelsProgress.laps = 2;
  LoadCampaign();
  EXPECT_EQ(cards->enemyCards[0], CardNamed("Swamp Ground"));
  EXPECT_EQ(cards->enemyCardsLevels[0], 6);
  cards->InstantiateCardButton_Enemy(0);
  EXPECT_FLOAT_EQ(M::GetExtraReduceEnemySpeed(false), 20 + 5 * 6);
  // Swamp Ground lasts 8 s plus one per level, 14 s at level 6. The lap-2 level therefore sets the
  // duration as well as the amount of 50.
  Seconds(8 + 6 + 0.1f);
  EXPECT_FLOAT_EQ(M::GetExtraReduceEnemySpeed(false), 0);
}

TEST_F(CardsTest, SurvivalShowsTheReloadOfATimedCardItsDurationPlusTenSecondsAfterItsEnd) {
  state->survivalMode = true;
  int spellEvents = 0;
  ManageGameCards::survival.usedSpellEvent = [&] { ++spellEvents; };
  EquipPlayer(0, "Winged Boots", 0);  // 8 s
  EquipPlayer(1, "Fire Defense", 0);  // passive: never reloaded
  LoadCampaign();
  // The passive card raised the event during loading, so the callback must be in place before
  // LoadCampaign.
  EXPECT_EQ(spellEvents, 1);
  cards->InstantiateCardButton_Player(0);
  EXPECT_EQ(spellEvents, 2);
  // The reload button is due 8 + 18 = 26 s after the play. The checks fall at 25.9 s and 26.1 s.
  Seconds(8 + 18 - 0.1f);  // ends at 8 s, then waits 8 + 10 s
  EXPECT_FALSE(cards->cardsReloadButtons[0]->gameObject()->activeSelf());
  Seconds(0.2f);
  EXPECT_TRUE(cards->cardsReloadButtons[0]->gameObject()->activeSelf());
  EXPECT_FALSE(cards->cardsReloadButtons[1]->gameObject()->activeSelf());

  // An empty template is enough: ReloadCard creates the effect by this name, and the test only
  // looks for it under the card's button.
  eng::Templates::Register("ReloadVFX", [](eng::GameObject&) {});
  cards->reloadCardVFX = "ReloadVFX";
  // Reloading undoes what the play had left: the button can be pressed again, the fill is back to
  // 0 and the slot counts as ready.
  cards->ReloadCard(0);
  EXPECT_FALSE(cards->cardsReloadButtons[0]->gameObject()->activeSelf());
  EXPECT_TRUE(cards->cardsButtons[0]->interactable);
  EXPECT_FLOAT_EQ(float(cards->timeImgCards[0]->fillAmount), 0);
  EXPECT_TRUE(cards->IsCardReady_Player(0));
  EXPECT_EQ(cards->cardsButtons[0]->gameObject()->FindAllWithPrefix("ReloadVFX").size(), 1u);
  cards->InstantiateCardButton_Player(0);
  EXPECT_FLOAT_EQ(M::GetExtraSpeed(true), 15) << "a reloaded card plays again";
}

TEST_F(CardsTest, SurvivalWaveMultipliesEnemyCardLevelsWithoutChangingTheWave) {
  SurvivalLevel wave;
  wave.enemyCards = {CardNamed("Demon Rage"), CardNamed("Silence"), nullptr, nullptr};
  wave.enemyCardsLevels = {1, 2, 3, 4};
  // The 3 is the level multiplier: {1, 2, 3, 4} becomes {3, 6, 9, 12}, the levels of the two empty
  // slots included.
  cards->LoadDependenciesSurvival(&state->equipment, &wave, fortress, 3, true);
  EXPECT_EQ(cards->enemyCards, wave.enemyCards);
  EXPECT_EQ(cards->enemyCardsLevels, (std::array<int, 4>{3, 6, 9, 12}));
  // The product goes into the cards' own copy. Written back to the wave, it would be multiplied
  // again at the next load.
  EXPECT_EQ(wave.enemyCardsLevels, (std::array<int, 4>{1, 2, 3, 4}));
  EXPECT_EQ(cards->equipment, &state->equipment);
}

TEST_F(CardsTest, PlayerBadgesFollowTheirPlaceholdersHeight) {
  EquipPlayer(0, "Winged Boots");
  LoadCampaign();
  cards->InstantiateCardButton_Player(0);
  // The coordinates differ on every axis, so the result {9, 4, 2} shows that only the height is
  // taken from the placeholder.
  cards->slotsUsedCardsLayout[0]->transform().SetPosition({1, 4, 0});
  cards->slotsUsedCardsAnimated[0]->transform().SetPosition({9, 0, 2});
  // The badge is moved by the per-frame update, so a frame has to pass before the check.
  Frames(1);
  const eng::Vector3 p = cards->slotsUsedCardsAnimated[0]->transform().position();
  EXPECT_FLOAT_EQ(p.x, 9);
  EXPECT_FLOAT_EQ(p.y, 4);
  EXPECT_FLOAT_EQ(p.z, 2);
}

// Four cards of both sides run together, and each must end at its own time: 10 s for Time Control,
// 11 s for Demon Rage and Breath of Life, 13 s for Mirror Shield.
TEST_F(CardsTest, DurationsFollowTheCardLevelOfEachSide) {
  struct Case {
    const char* card;
    bool isPlayer;
    int slot, level;
    float (*get)(bool);
    float seconds;  // baseDuration + level
  };
  const Case cases[] = {
      {"Demon Rage", true, 0, 3, &M::GetExtraCritProb, 8 + 3},
      {"Time Control", true, 1, 0, &M::GetExtraRegenerationSpeed, 10},
      {"Mirror Shield", false, 2, 5, &M::GetExtraReflexPercentage, 8 + 5},
      {"Breath of Life", false, 3, 1, &M::GetExtraHealthBySecond, 10 + 1},
  };
  for (const Case& c : cases) {
    if (c.isPlayer)
      EquipPlayer(c.slot, c.card, c.level);
    else
      EquipEnemy(c.slot, c.card, c.level);
  }
  LoadCampaign();
  // The cards start with no time between them, so one clock serves them all.
  for (const Case& c : cases) {
    if (c.isPlayer)
      cards->InstantiateCardButton_Player(c.slot);
    else
      cards->InstantiateCardButton_Enemy(c.slot);
  }
  float elapsed = 0;
  for (float t : {10.f, 11.f, 13.f}) {
    // Stops 0.1 s before t, counted from the plays. For t = 11 the clock stands at 10.1, so it
    // advances 0.8 s to 10.9.
    Seconds(t - 0.1f - elapsed);
    for (const Case& c : cases) {
      // Comparing floats with == is exact here, because both sides are small whole numbers.
      if (c.seconds == t) {
        EXPECT_GT(c.get(c.isPlayer), 0) << c.card << " before its end";
      }
    }
    Seconds(0.2f);
    for (const Case& c : cases) {
      if (c.seconds == t) {
        EXPECT_FLOAT_EQ(c.get(c.isPlayer), 0) << c.card << " after its end";
      }
    }
    // Matches the 0.2 s step that went from 0.1 s before t to 0.1 s after it. Without this the
    // next wait would be too long.
    elapsed = t + 0.1f;
  }
}
