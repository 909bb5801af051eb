// The Oracles' rules on the open screen: what a hand holds round by round,
// the challenges of rounds 5, 10 and 15, the continue ladder, the day's five
// games and the collected-prizes panel.
#include <map>
#include <set>

#include "Domain/Challenges.h"
#include "Domain/Relic.h"
#include "Managers/Messages.h"
#include "OraclesFixture.h"
#include "Scriptables/Unit.h"
#include "Scriptables/Units.h"
#include "Utils/ManagePrizes.h"

namespace {

using eng::GameObject;

// ---------------------------------------------------------------- the hand

struct HandCase {
  int round;
  int deaths;  // death cards in the hand
};

class OraclesHandTest : public OraclesTest, public ::testing::WithParamInterface<HandCase> {};

// Deals the same round 200 times by calling SetCurrentHand directly. No game is started and no
// card is picked, so the loop needs no frames between deals, and the trace names the seed of a
// failing one.
TEST_P(OraclesHandTest, EveryFifthRoundHoldsFourPrizesAndEveryOtherOneDeathCard) {
  const HandCase& c = GetParam();
  Player();
  ManageCanvasOracles* m = Open();
  ASSERT_NE(m, nullptr);
  std::set<int> deathPlaces;
  for (std::uint32_t seed = 1; seed <= 200; ++seed) {
    SCOPED_TRACE(seed);
    // The prize draws and the controller's rnd are separate sources, so both are seeded to make a
    // failing hand repeatable. The factor keeps the two seeds apart: seed 2 gives rnd 15838.
    ManagePrizes::SeedRandom(seed);
    m->rnd.InitState(seed * 7919u);
    m->roundCounter = c.round;
    m->SetCurrentHand();
    ASSERT_EQ(Deaths(m), c.deaths);
    for (int i = 0; i < 4; ++i) {
      const PrizeUnit& card = m->currentHand[std::size_t(i)];
      if (card.type == PrizeTypes::DEATH_CARD) {
        deathPlaces.insert(i);
        EXPECT_EQ(card.cardPrize, scenes::kOraclesDeathFace);
        continue;
      }
      EXPECT_TRUE(card.type == PrizeTypes::COINS || card.type == PrizeTypes::UNIT_CARD ||
                  card.type == PrizeTypes::SPELL_CARD || card.type == PrizeTypes::RELICS);
      if (card.type == PrizeTypes::COINS) {
        // The table's 100 to 500 times the round's factor, rounded up.
        const float factor = ManagePrizes::OraclesCoinsMultiplier(c.round);
        // A factor of 1.125, for example, would allow 113 to 563 coins, from 112.5 and 562.5.
        EXPECT_GE(card.Coins(), int(std::ceil(100 * factor)));
        EXPECT_LE(card.Coins(), int(std::ceil(500 * factor)));
      }
    }
  }
  // The death card lies anywhere on the table.
  if (c.deaths == 1) {
    // Skipped for bonus rounds, where the set stays empty. After 200 deals a missing place is
    // hardly chance: an even draw misses a given one with odds of 0.75 to the 200th.
    EXPECT_EQ(deathPlaces, (std::set<int>{0, 1, 2, 3}));
  }
}

// Rounds 5, 10, 60 and 65 are multiples of five and hold no death card. Rounds 6 and 64 sit right
// beside such rounds, so a rule that is off by one fails.
INSTANTIATE_TEST_SUITE_P(Rounds, OraclesHandTest,
                         ::testing::Values(HandCase{1, 1}, HandCase{2, 1}, HandCase{3, 1}, HandCase{4, 1},
                                           HandCase{5, 0}, HandCase{10, 0}, HandCase{60, 0}, HandCase{65, 0},
                                           HandCase{6, 1}, HandCase{64, 1}),
                         [](const auto& info) { return "Round" + std::to_string(info.param.round); });

TEST_F(OraclesTest, ABonusRoundIsDealtOnTheBonusBackAndCannotEndTheGame) {
  Player();
  ManageCanvasOracles* m = Open();
  ASSERT_NE(m, nullptr);
  ASSERT_TRUE(StartGame());
  m->roundCounter = 4;  // the next deal is round 5
  // The card picked here still comes from the round 1 hand on the table; it is the deal after it
  // that uses the changed counter.
  ASSERT_TRUE(PickPrize(m));
  ASSERT_EQ(m->roundCounter, 5);
  ASSERT_EQ(Deaths(m), 0);
  for (int i = 0; i < 4; ++i) {
    GameObject* turn = CanvasOraclesEffects::TurnOf(Find(kCards + std::to_string(i)));
    ASSERT_NE(turn, nullptr);
    EXPECT_EQ(turn->GetComponent<eng::Image>()->sprite, "oracles/card_bonus");
  }
  const std::size_t won = m->prizePool.size();
  // Place 1 is pressed without looking for a prize first, since a hand with no death card has a
  // prize in each place. The waits are those of PickPrize.
  ASSERT_TRUE(Pick(1));
  Seconds(3.6);
  Dealt();
  EXPECT_EQ(m->roundCounter, 6);
  EXPECT_EQ(m->prizePool.size(), won + 1);
  EXPECT_FALSE(Shown("CanvasOracles/BaseGameOver"));
  EXPECT_EQ(CanvasOraclesEffects::TurnOf(Find(std::string(kCards) + "0"))->GetComponent<eng::Image>()->sprite,
            "oracles/card_back");
}

TEST_F(OraclesTest, EachCardShowsItsPrizeFaceDownUntilTurnedAndMirroredToReadTurned) {
  EstadoJuego* state = Player();
  ManageCanvasOracles* m = Open();
  ASSERT_NE(m, nullptr);
  auto relic = std::make_shared<Relic>();
  relic->amount = 3;
  relic->relicType = Relic::RelicType(2);
  const Unit* unit = &state->units->units.front();
  m->roundCounter = 3;
  m->currentHand = {PrizeUnit(PrizeTypes::COINS, 225, scenes::kOraclesCoinsFace),
                    PrizeUnit(PrizeTypes::RELICS, relic, scenes::kOraclesRelicFace), m->DeathCard(),
                    PrizeUnit(PrizeTypes::UNIT_CARD, unit, unit->prizePrefab)};
  m->RefreshCurrentHand();
  struct FaceCase {
    int card;
    const char* name;     // the face's object (its name starts so)
    std::string text;     // its first text
    std::string picture;  // its second image's sprite, or "" when not checked
  };
  const FaceCase cases[] = {
      {0, "CoinsFace", "225", ""},
      {1, "RelicFace", "+3", state->relicSprites[2]},
      {2, "DeathFace", "", ""},
      {3, unit->prizePrefab.c_str(), "", ""},
  };
  for (const FaceCase& c : cases) {
    SCOPED_TRACE(c.card);
    GameObject* card = m->baseCards->GetChild(c.card);
    GameObject* face = CanvasOraclesEffects::FaceOf(card);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->name.rfind(c.name, 0), 0u) << face->name;
    EXPECT_FALSE(face->activeSelf());  // face down
    // A half turn mirrors what the player sees. The face is flipped beforehand so that the two
    // mirrorings cancel and its text reads the right way round.
    EXPECT_EQ(face->transform().localScale().x, -1);
    EXPECT_EQ(card->transform().localScale().x, 0.4f);
    const auto texts = face->GetComponentsInChildren<eng::Text>(true);
    if (!c.text.empty()) {
      ASSERT_FALSE(texts.empty());
      EXPECT_EQ(texts.front()->text, c.text);
    }
    if (!c.picture.empty()) {
      const auto images = face->GetComponentsInChildren<eng::Image>(true);
      ASSERT_GT(images.size(), 1u);
      EXPECT_EQ(images[1]->sprite, c.picture);
    }
  }
  // Turned over, a card shows its face past half the turn and ends mirrored.
  CanvasOraclesEffects* fx = Effects();
  GameObject* card = m->baseCards->GetChild(0);
  // The turn lasts 0.2 s, or 12 frames. After 3 frames it is a quarter through and the face is
  // still hidden; after 13 it has ended at 180 degrees with the back's image switched off.
  fx->StartCoroutine(fx->ShowHideCard(card, 0, 0.2f));
  Frames(3, kFrame);
  EXPECT_FALSE(CanvasOraclesEffects::FaceOf(card)->activeSelf());
  EXPECT_GT(CanvasOraclesEffects::TurnedDegrees(card), 0);
  Frames(10, kFrame);
  EXPECT_TRUE(CanvasOraclesEffects::FaceOf(card)->activeSelf());
  EXPECT_NEAR(CanvasOraclesEffects::TurnedDegrees(card), 180, 0.01);
  EXPECT_FALSE(CanvasOraclesEffects::TurnOf(card)->GetComponent<eng::Image>()->enabled());
}

TEST_F(OraclesTest, TheRoundCounterShowsRoundOneAtOnceAndAnimatesTheNextInFourTenths) {
  Player();
  ASSERT_NE(Open(), nullptr);
  CanvasOraclesEffects* fx = Effects();
  const std::string rounds = "CanvasOracles/OracleCanvas/BaseRounds/";
  const auto shown = [&] {
    return std::vector<std::string>{TextOf(rounds + "Prev"), TextOf(rounds + "Current"), TextOf(rounds + "Next")};
  };
  // No frame runs before the check, so the first round's texts must be written within
  // StartCoroutine itself. Prev is empty because there is no round 0.
  fx->StartCoroutine(fx->RefreshRoundCounter(1));
  EXPECT_EQ(shown(), (std::vector<std::string>{"", "1", "2"}));
  // For the next round the old texts stay while the animation runs and have changed to the new
  // ones by its end; 0.45 s leaves a little over the 0.4 s it takes.
  fx->StartCoroutine(fx->RefreshRoundCounter(2));
  EXPECT_EQ(shown(), (std::vector<std::string>{"", "1", "2"}));
  Seconds(0.45);
  EXPECT_EQ(shown(), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_NEAR(fx->nextRoundText->color.a, 1, 1e-4);
}

// ---------------------------------------------------------------- round challenges

TEST_F(OraclesTest, RoundsFiveTenAndFifteenReportTheirChallengeOnceWhenDealt) {
  EstadoJuego* state = Player();
  ManageCanvasOracles* m = Open();
  ASSERT_NE(m, nullptr);
  Challenges::recordedEvents.clear();
  const int saves = state->saveRequests;
  std::map<int, std::set<ChallengeTypes>> reported;  // round -> kinds reported as it was dealt
  for (int round = 1; round <= 20; ++round) {
    const std::size_t before = Challenges::recordedEvents.size();
    m->SetRoundCounter();
    ASSERT_EQ(m->roundCounter, round);
    for (std::size_t i = before; i < Challenges::recordedEvents.size(); ++i) {
      EXPECT_EQ(Challenges::recordedEvents[i].amount, 1);
      EXPECT_TRUE(Challenges::recordedEvents[i].counted);
      reported[round].insert(Challenges::recordedEvents[i].eventType);
    }
  }
  const std::map<int, std::set<ChallengeTypes>> expected{{5, {ChallengeTypes::ORACLES_REACH_ROUND_5}},
                                                         {10, {ChallengeTypes::ORACLES_REACH_ROUND_10}},
                                                         {15, {ChallengeTypes::ORACLES_REACH_ROUND_15}}};
  // A round gets a map entry only when it reports something, so equality also proves that the
  // other 17 rounds stayed silent.
  EXPECT_EQ(reported, expected);
  // The sets above would swallow a repeated event; the plain count does not.
  EXPECT_EQ(Challenges::recordedEvents.size(), 3u);  // once each
  EXPECT_EQ(state->saveRequests, saves + 3);
}

// ---------------------------------------------------------------- the continue ladder

struct LadderCase {
  int used;
  bool offered, byVideo;
  int price, granted;
};

class OraclesLadderTest : public ::testing::TestWithParam<LadderCase> {};

TEST_P(OraclesLadderTest, TheFirstContinueIsAVideoTheSecondFortyAdCoinsThenNone) {
  const LadderCase& c = GetParam();
  const ManageCanvasOracles::ContinueStep step = ManageCanvasOracles::ContinueLadder(c.used);
  EXPECT_EQ(step.offered, c.offered);
  EXPECT_EQ(step.byVideo, c.byVideo);
  EXPECT_EQ(step.adCoinsPrice, c.price);
  EXPECT_EQ(step.adCoinsGranted, c.granted);
}

// The video is free and pays 10 ad coins, the next continue costs 40, and once two are used
// nothing is offered. The case of 3 checks that the ladder stays closed past its end.
INSTANTIATE_TEST_SUITE_P(Continues, OraclesLadderTest,
                         ::testing::Values(LadderCase{0, true, true, 0, 10}, LadderCase{1, true, false, 40, 0},
                                           LadderCase{2, false, false, 0, 0}, LadderCase{3, false, false, 0, 0}),
                         [](const auto& info) { return "Used" + std::to_string(info.param.used); });

// ---------------------------------------------------------------- five games a day

struct DailyCase {
  const char* name;
  int startedToday;
  bool plays;
};

class OraclesDailyTest : public OraclesTest, public ::testing::WithParamInterface<DailyCase> {};

// Runs both outcomes through the same lines: the expectations are chosen by `plays`, so a refused
// start is checked to leave the count, the saves, the messages and the round as they were.
TEST_P(OraclesDailyTest, AGameStartsOnlyWhileFewerThanFiveWereStartedToday) {
  const DailyCase& c = GetParam();
  EstadoJuego* state = Player();
  // Set once the menu has read the clock (a new day zeroes the count).
  ASSERT_TRUE(OpenMenu() && GoTo("Tesoros"));
  state->numDailyGamesOracles = c.startedToday;
  int* mainInfo = Watch(Msg::RefreshMainInfo);
  ManageCanvasOracles* m = Open();
  ASSERT_NE(m, nullptr);
  Seconds(3);  // the saying has been typed
  EXPECT_EQ(Shown("CanvasOracles/StartPanel/ButtonStart"), c.plays);
  EXPECT_EQ(Shown("CanvasOracles/StartPanel/Bubble/DailyLimit"), !c.plays);
  EXPECT_EQ(Count("oracles_full_daily_games"), c.plays ? 0 : 1);
  const int saves = state->saveRequests;
  *mainInfo = 0;

  EXPECT_EQ(eng::UiTest::ClickPath("CanvasOracles/StartPanel/ButtonStart"), c.plays);
  // Goes past the button to the method's own guards. From 4 games the press makes 5 and this call
  // leaves it at 5; from 5 the limit itself refuses.
  m->Button_StartGame();  // a second start, pressed or not, never counts
  Dealt();
  EXPECT_EQ(m->gameStarted, c.plays);
  EXPECT_EQ(state->numDailyGamesOracles, c.plays ? c.startedToday + 1 : c.startedToday);
  EXPECT_EQ(state->saveRequests > saves, c.plays);
  EXPECT_EQ(*mainInfo > 0, c.plays);
  EXPECT_EQ(Count("oracles_start_daily_game"), c.plays ? 1 : 0);
  EXPECT_EQ(m->roundCounter, c.plays ? 1 : 0);
  if (c.plays) {
    // Expects the start event to be the last one sent. Its number counts from one: the first game
    // of the day sends 1, the fifth 5.
    EXPECT_EQ(Analytics::events().back().Parameter("num_daily_game"), std::to_string(c.startedToday + 1));
  }
}

// 4 is the last count that may start and 5 the first that may not. 9 shows that a count above the
// limit is refused as well, not just the exact value.
INSTANTIATE_TEST_SUITE_P(Days, OraclesDailyTest,
                         ::testing::Values(DailyCase{"None", 0, true}, DailyCase{"Four", 4, true},
                                           DailyCase{"Five", 5, false}, DailyCase{"AboveFive", 9, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OraclesTest, ANewDayBringsFiveMoreGames) {
  SaveToDisk();
  EstadoJuego* state = Player();
  ASSERT_TRUE(OpenMenu() && GoTo("Tesoros"));
  state->numDailyGamesOracles = 5;
  // Stores the full count, so the 0 after the next launch comes from the change of day and not
  // from a save that never held 5.
  state->Guardar();
  ASSERT_NE(Open(), nullptr);
  Seconds(1);
  EXPECT_FALSE(Shown("CanvasOracles/StartPanel/ButtonStart"));

  state = NextLaunch(DateTime::Utc(2026, 3, 5, 9, 0, 0));
  ASSERT_TRUE(OpenMenu() && GoTo("Tesoros"));
  EXPECT_EQ(state->numDailyGamesOracles, 0);  // the challenge book rolled the day over
  ASSERT_NE(Open(), nullptr);
  Seconds(1);
  EXPECT_TRUE(Shown("CanvasOracles/StartPanel/ButtonStart"));
}

// ---------------------------------------------------------------- collected prizes

TEST_F(OraclesTest, LikePrizesShareOneEntryOfTheCollectedPrizesAndCoinsAreSummed) {
  EstadoJuego* state = Player();
  ManageCanvasOracles* m = Open();
  ASSERT_NE(m, nullptr);
  const Unit* unit = &state->units->units.front();
  auto relic = std::make_shared<Relic>();
  relic->amount = 3;
  m->prizePool = {PrizeUnit(PrizeTypes::COINS, 150), PrizeUnit(PrizeTypes::UNIT_CARD, unit),
                  PrizeUnit(PrizeTypes::COINS, 225), PrizeUnit(PrizeTypes::RELICS, relic, scenes::kOraclesRelicFace),
                  PrizeUnit(PrizeTypes::UNIT_CARD, unit)};
  m->RefreshBaseRewards();
  std::vector<std::string> counts;
  // No frame has run since the refresh, so entries on their way out may still be among the
  // children and are passed over.
  for (GameObject* entry : m->contentRewardElements->children())
    if (!entry->isBeingDestroyed()) counts.push_back(ui::ShownText(entry->FindChild("Count")));
  // Coins first, then relics, then units.
  EXPECT_EQ(counts, (std::vector<std::string>{"x 375", "x 1", "x 2"}));

  // Redrawn, the panel holds the new entries only.
  m->prizePool.pop_back();
  m->RefreshBaseRewards();
  // After one frame the replaced entries are really gone, so the next loop needs no check for
  // them.
  Frames(1, kFrame);
  counts.clear();
  for (GameObject* entry : m->contentRewardElements->children()) counts.push_back(ui::ShownText(entry->FindChild("Count")));
  EXPECT_EQ(counts, (std::vector<std::string>{"x 375", "x 1", "x 1"}));
}

}  // namespace
