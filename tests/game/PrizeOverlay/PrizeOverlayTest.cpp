// The prize overlay: the coins, then each group of like prizes; the chest;
// manual stepping with its buttons; closing and the scene it unloads.
#include "PrizeOverlayFixture.h"

namespace {

using O = PrizeOriginTypes;
using R = Relic::RelicType;

TEST_F(PrizeOverlayTest, AMixedPoolIsShownAsCoinsThenRelicUnitAndSpellGroups) {
  Start();
  Open({Coins(100), UnitCard(0), RelicPrize(R::FIRE, 5), SpellCard(1), UnitCard(2), RelicPrize(R::POISON, 3),
        UnitCard(0), RelicPrize(R::FIRE, 5), Coins(200), RelicPrize(R::FIRE, 5)},
       O::SHOP);
  ManageCanvasGotPrize* overlay = Overlay();
  ASSERT_NE(overlay, nullptr);
  // Like relics are grouped by kind and amount; the groups in order relics, units, spells.
  ASSERT_EQ(overlay->allRewardsGroups.size(), 5u);
  EXPECT_EQ(overlay->relicsGroups.size(), 2u);
  EXPECT_EQ(overlay->unitsGroups.size(), 2u);
  EXPECT_EQ(overlay->spellsGroups.size(), 1u);
  EXPECT_FALSE(Shows("ButtonSkip"));
  EXPECT_FALSE(Shows("ButtonNext"));

  struct Step {
    double wait;  // seconds since the previous check
    const char* view;
    const char* count;
    const char* card;    // the card's first text
    const char* sprite;  // a relic card's picture, "" for other cards
    const char* title;
  };
  const Step steps[] = {
      {0.0, "coins", "", "", "", ""},
      {1.9, "cards", "x 3", "+5", "relics/fire", "Relics!"},
      {2.5, "cards", "x 1", "+3", "relics/poison", "Relics!"},
      {2.5, "cards", "x 2", "Warrior 0", "", "Warrior cards!"},
      {2.5, "cards", "x 1", "Warrior 2", "", "Warrior cards!"},
      {2.5, "cards", "x 1", "Spell 1", "", "Spell cards!"},
  };
  int index = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE("step " + std::to_string(index++));
    Run(s.wait);
    EXPECT_EQ(View(), s.view);
    if (std::string(s.view) == "coins") {
      EXPECT_EQ(TextAt("GotCoins/Amount"), "300");
      continue;
    }
    EXPECT_EQ(TextAt("GotCards/Count"), s.count);
    EXPECT_EQ(TextAt("GotCards/Title"), s.title);
    eng::GameObject* card = GroupCard();
    EXPECT_EQ(CardText(card), s.card);
    if (*s.sprite) {
      ASSERT_NE(card, nullptr);
      const auto images = card->GetComponentsInChildren<eng::Image>(true);
      ASSERT_GT(images.size(), 1u);
      EXPECT_EQ(images[1]->sprite, s.sprite);
    }
    // The card shown before is gone: one card in the holder.
    EXPECT_EQ(Find("GotCards/Card/Holder")->childCount(), 1);
  }
  EXPECT_EQ(SoundsOf("ui/prize"), std::vector<float>(6, 0.3f));
  EXPECT_EQ(counter->count, 1);

  // After the last group: the closing fade, then the overlay unloads itself.
  Run(2.5);
  EXPECT_EQ(View(), "");
  EXPECT_TRUE(overlay->closing());
  EXPECT_TRUE(eng::SceneManager::IsSceneLoaded("CanvasGotPrizeScene"));
  Run(0.5);
  EXPECT_FALSE(eng::SceneManager::IsSceneLoaded("CanvasGotPrizeScene"));
  EXPECT_TRUE(Unloaded("CanvasGotPrizeScene"));
  EXPECT_FALSE(state->prizePool.has_value());
  EXPECT_TRUE(eng::SceneManager::IsSceneLoaded(scenes::kWidgetGalleryScene));
  EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(PrizeOverlayTest, TheCurrencyBarIsToldToRedrawOneSecondAfterTheCoins) {
  Start();
  Open({Coins(300), UnitCard(0), UnitCard(1)}, O::DAILY_REWARDS);
  Run(0.9);
  EXPECT_EQ(counter->count, 0);
  Run(0.2);
  EXPECT_EQ(counter->count, 1);
  // 1.8 s of coins and 2.5 s for each group, then the overlay closes.
  Run(0.8);
  EXPECT_EQ(View(), "cards");
  Run(2.5);
  EXPECT_EQ(View(), "cards");
  Run(2.3);
  EXPECT_EQ(View(), "cards");
  Run(0.2);
  EXPECT_TRUE(Overlay()->closing());
  EXPECT_EQ(counter->count, 1);
}

// An empty pool, or none handed over at all, closes at once, in both steppings.
TEST_F(PrizeOverlayTest, AnEmptyPoolClosesAtOnce) {
  struct Case {
    const char* name;
    O origin;
    bool handOver;
    int clicks;  // the manual stepping's first step clicks Next, then Skip
  };
  const Case cases[] = {
      {"automatic", O::SHOP, true, 0},
      {"manual", O::ORACLES, true, 2},
      {"nothing handed over", O::BATTLE_PASS, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewRun();
    eng::Audio::SetBackend(nullptr);
    units.units.clear();
    cards.cards.clear();
    Start();
    if (c.handOver) {
      Open({}, c.origin);
    } else {
      state->prizeOrigin = c.origin;
      eng::SceneManager::LoadScene("CanvasGotPrizeScene", eng::LoadSceneMode::Additive);
      eng::Engine::Step(kFrame);
    }
    ASSERT_NE(Overlay(), nullptr);
    EXPECT_TRUE(Overlay()->closing());
    EXPECT_EQ(View(), "");
    EXPECT_EQ(Recorder().PlayCount("ui/click"), c.clicks);
    EXPECT_TRUE(SoundsOf("ui/prize").empty());
    Run(0.5);
    EXPECT_FALSE(eng::SceneManager::IsSceneLoaded("CanvasGotPrizeScene"));
    EXPECT_EQ(counter->count, 0);
  }
}

// The Oracles step by hand: the buttons appear 1.8 s into each step, Next's
// caption tells whether a group remains.
TEST_F(PrizeOverlayTest, ManualSteppingShowsTheButtonsLateAndCaptionsNext) {
  struct Case {
    int language;
    const char* next;
    const char* done;
    const char* skip;
  };
  const Case cases[] = {{0, "Siguiente", "¡Listo!", "Saltar"}, {1, "Next", "Done!", "Skip"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.next);
    NewRun();
    units.units.clear();
    cards.cards.clear();
    unloaded.clear();
    Start(c.language);
    Open({Coins(500), UnitCard(1)}, O::ORACLES);
    EXPECT_EQ(View(), "coins");
    EXPECT_EQ(TextAt("GotCoins/Amount"), "500");
    EXPECT_FALSE(Shows("ButtonNext"));
    Run(1.7);
    EXPECT_FALSE(Shows("ButtonNext"));
    EXPECT_FALSE(eng::UiTest::ClickPath("CanvasGotPrize/ButtonNext"));
    Run(0.2);
    ASSERT_TRUE(Shows("ButtonNext"));
    EXPECT_TRUE(Shows("ButtonSkip"));
    EXPECT_EQ(TextAt("ButtonNext/Text"), c.next);
    EXPECT_EQ(TextAt("ButtonSkip/Text"), c.skip);
    Run(0.3);  // faded in

    ASSERT_TRUE(eng::UiTest::ClickPath("CanvasGotPrize/ButtonNext"));
    eng::Engine::Step(kFrame);
    EXPECT_EQ(View(), "cards");
    EXPECT_EQ(TextAt("GotCards/Count"), "x 1");
    // The buttons take no input while they fade out and stay hidden.
    EXPECT_FALSE(eng::UiTest::ClickPath("CanvasGotPrize/ButtonNext"));
    Run(0.3);
    EXPECT_FALSE(Shows("ButtonNext"));
    Run(1.6);
    ASSERT_TRUE(Shows("ButtonNext"));
    EXPECT_EQ(TextAt("ButtonNext/Text"), c.done);
    Run(0.3);

    ASSERT_TRUE(eng::UiTest::ClickPath("CanvasGotPrize/ButtonNext"));
    eng::Engine::Step(kFrame);
    EXPECT_TRUE(Overlay()->closing());
    Run(0.5);
    EXPECT_FALSE(eng::SceneManager::IsSceneLoaded("CanvasGotPrizeScene"));
    EXPECT_TRUE(Unloaded("CanvasGotPrizeScene"));
  }
}

TEST_F(PrizeOverlayTest, SkipClosesAtOnceWhateverRemains) {
  Start();
  Open({Coins(500), UnitCard(0), SpellCard(0), RelicPrize(R::FROZEN, 2)}, O::ORACLES);
  Run(2.1);
  ASSERT_TRUE(eng::UiTest::ClickPath("CanvasGotPrize/ButtonSkip"));
  EXPECT_TRUE(Overlay()->closing());
  EXPECT_EQ(Overlay()->nextRewardsGroup, 0);
  // The buttons fade out and take no more input.
  EXPECT_FALSE(eng::UiTest::ClickPath("CanvasGotPrize/ButtonNext"));
  Run(0.5);
  EXPECT_FALSE(eng::SceneManager::IsSceneLoaded("CanvasGotPrizeScene"));
  EXPECT_EQ(Recorder().PlayCount("ui/click"), 2);  // the opening Next, then Skip
}

// The scene unloaded is the battle one for battle prizes, the other one for
// every other origin; the menu's canvases hide while the overlay shows.
TEST_F(PrizeOverlayTest, TheOverlayUnloadsTheSceneOfItsOrigin) {
  struct Case {
    O origin;
    const char* scene;
  };
  const Case cases[] = {
      {O::ON_GAME, "CanvasGotPrizeGameScene"},   {O::SHOP, "CanvasGotPrizeScene"},
      {O::BATTLE_PASS, "CanvasGotPrizeScene"},   {O::DAILY_REWARDS, "CanvasGotPrizeScene"},
      {O::ORACLES, "CanvasGotPrizeScene"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.origin));
    NewRun();
    units.units.clear();
    cards.cards.clear();
    unloaded.clear();
    Start();
    eng::GameObject* menuCanvas = eng::GameObject::Create("MenuCanvas");
    eng::GameObject* coinsBar = eng::GameObject::Create("CoinsBar");
    state->canvasUI = menuCanvas;
    state->canvasCoins = coinsBar;
    Open({Coins(50)}, c.origin);
    EXPECT_TRUE(eng::SceneManager::IsSceneLoaded(c.scene));
    EXPECT_FALSE(menuCanvas->activeSelf());
    EXPECT_FALSE(coinsBar->activeSelf());
    EXPECT_EQ(View(), "coins");
    if (c.origin == O::ORACLES) {
      Run(2.1);
      ASSERT_TRUE(eng::UiTest::ClickPath("CanvasGotPrize/ButtonNext"));
    } else {
      Run(1.9);
    }
    Run(0.5);
    EXPECT_EQ(unloaded, std::vector<std::string>{c.scene});
    EXPECT_TRUE(menuCanvas->activeSelf());
    EXPECT_TRUE(coinsBar->activeSelf());
  }
}

// The badge shows only when this group made the card ready.
TEST_F(PrizeOverlayTest, TheReadyBadgeMarksCardsThisGroupMadeReady) {
  struct Case {
    const char* name;
    bool unit;
    int collected;  // after the group was granted
    int group;
    bool unlocked;
    int level;
    bool badge;
  };
  const Case cases[] = {
      {"unit reaching exactly its cards", true, 10, 3, false, 0, true},
      {"unit ready before", true, 12, 2, false, 0, false},
      {"unit still short", true, 9, 3, false, 0, false},
      {"unit already recruited", true, 10, 3, true, 0, false},
      {"spell from 8 to 11", false, 11, 3, false, 3, true},
      {"spell from 9 to 10", false, 10, 1, false, 0, true},
      {"spell from 10 to 12", false, 12, 2, false, 3, false},
      {"spell at the top level", false, 11, 3, true, 10, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewRun();
    units.units.clear();
    cards.cards.clear();
    Start();
    std::vector<PrizeUnit> pool;
    if (c.unit) {
      state->unitAttributes[1].collectedCards = c.collected;
      state->unitAttributes[1].unlocked = c.unlocked;
      pool.assign(std::size_t(c.group), UnitCard(1));
    } else {
      state->cardAttributes[2].collectedCards = c.collected;
      state->cardAttributes[2].unlocked = c.unlocked;
      state->cardAttributes[2].currentLevel = c.level;
      pool.assign(std::size_t(c.group), SpellCard(2));
    }
    Open(pool, O::SHOP);
    eng::GameObject* card = GroupCard();
    ASSERT_NE(card, nullptr);
    const std::string badgeName = c.unit ? "UnitReadyBadge" : "SpellReadyBadge";
    Run(0.5);
    eng::GameObject* badge = card->FindAllWithPrefix(badgeName).empty() ? nullptr
                                                                          : card->FindAllWithPrefix(badgeName).front();
    EXPECT_EQ(badge != nullptr, c.badge);
    if (!badge) continue;
    EXPECT_FALSE(badge->activeSelf());  // it pops up 0.8 s after the card
    Run(0.45);
    EXPECT_TRUE(badge->activeSelf());
    Run(0.3);
    const eng::Vector3 scale = badge->transform().localScale();
    EXPECT_NEAR(scale.x, 1, 1e-4);
    EXPECT_NEAR(scale.y, 1, 1e-4);
  }
}

TEST_F(PrizeOverlayTest, AChestShowsItsCoinsAndTwoCardGroupsThenCloses) {
  Start();
  Open({Coins(5000), UnitCard(0), UnitCard(0), SpellCard(1), SpellCard(1), SpellCard(1)}, O::DAILY_REWARDS, true);
  EXPECT_EQ(View(), "chest");
  EXPECT_TRUE(Shows("GotChest/ChestAnim/Glow"));
  EXPECT_TRUE(Shows("GotChest/ChestAnim/Box"));
  EXPECT_EQ(TextAt("GotChest/ChestCoins/Amount"), "5000");
  EXPECT_EQ(TextAt("GotChest/ChestCards1/Count"), "x 2");
  EXPECT_EQ(TextAt("GotChest/ChestCards2/Count"), "x 3");
  EXPECT_FALSE(Shows("ButtonNext"));
  EXPECT_EQ(SoundsOf("ui/prize").size(), 1u);

  // The opening animation brings out the coins, then the cards.
  EXPECT_FALSE(Shows("GotChest/ChestCoins"));
  EXPECT_FALSE(Shows("GotChest/ChestCards1"));
  Run(0.5);
  EXPECT_TRUE(Shows("GotChest/ChestCoins"));
  EXPECT_FALSE(Shows("GotChest/ChestCards1"));
  Run(0.5);
  EXPECT_TRUE(Shows("GotChest/ChestCards1"));
  EXPECT_TRUE(Shows("GotChest/ChestCards2"));
  EXPECT_EQ(CardText(ManageCanvasGotPrize::ShownCard(Find("GotChest/ChestCards1/Holder"))), "Warrior 0");
  EXPECT_EQ(CardText(ManageCanvasGotPrize::ShownCard(Find("GotChest/ChestCards2/Holder"))), "Spell 1");
  EXPECT_EQ(counter->count, 1);
  // The chest opens at the animation's end (1.5 s) and sounds a second later.
  Run(1.4);
  EXPECT_TRUE(SoundsOf("ui/chest").empty());
  Run(0.2);
  EXPECT_EQ(SoundsOf("ui/chest"), std::vector<float>{0.7f});
  EXPECT_EQ(SoundsOf("ui/prize"), (std::vector<float>{0.3f, 0.3f}));
  Run(3.8);
  EXPECT_FALSE(Overlay()->closing());
  Run(0.2);
  EXPECT_TRUE(Overlay()->closing());
  Run(0.5);
  EXPECT_FALSE(eng::SceneManager::IsSceneLoaded("CanvasGotPrizeScene"));
  EXPECT_FALSE(state->prizePool.has_value());
}

// A chest pool with a single card group leaves the second slot empty.
TEST_F(PrizeOverlayTest, AChestWithOneCardGroupLeavesTheSecondSlotEmpty) {
  Start();
  Open({Coins(2000), SpellCard(0)}, O::SHOP, true);
  Run(1.0);
  EXPECT_TRUE(Shows("GotChest/ChestCards1"));
  EXPECT_FALSE(Shows("GotChest/ChestCards2"));
  EXPECT_EQ(ManageCanvasGotPrize::ShownCard(Find("GotChest/ChestCards2/Holder")), nullptr);
  Run(6.0);
  EXPECT_FALSE(eng::SceneManager::IsSceneLoaded("CanvasGotPrizeScene"));
  EXPECT_TRUE(errors.empty()) << errors.front();
}

// A relic type's picture set on the game state replaces the built-in one.
TEST_F(PrizeOverlayTest, TheGameStatesRelicPictureIsUsedWhenSet) {
  Start();
  state->relicSprites[int(R::STUNT_DEFENSE)] = "icons/gem";
  Open({RelicPrize(R::STUNT_DEFENSE, 4), RelicPrize(R::STUNT_DEFENSE, 4)}, O::BATTLE_PASS);
  ASSERT_EQ(View(), "cards");
  eng::GameObject* card = GroupCard();
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(CardText(card), "+4");
  EXPECT_EQ(TextAt("GotCards/Count"), "x 2");
  EXPECT_EQ(card->GetComponentsInChildren<eng::Image>(true)[1]->sprite, "icons/gem");
}

}  // namespace
