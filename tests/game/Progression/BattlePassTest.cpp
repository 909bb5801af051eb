/*
 * Checks the battle pass, from experience and seasons to claimed rewards and the two advice
 * markers, and then the loader of the reward track. The pass tests run on the shared state, where
 * NewRunAt() decides the season and a season change resets the pass and the training rooms
 * together, or on a bare BattlePass when claims alone matter. The track tests load the authored
 * file, then break a small valid document in one place at a time and look for the problem by
 * record and field. A document goes through Load first, and through Check if Load found nothing.
 */
#include <fstream>

#include "Domain/BattlePassTrack.h"
#include "ProgressionFixture.h"

namespace {

using T = ChallengeTypes;
using BattlePassTest = ProgressionTest;

TEST_F(BattlePassTest, ExperienceClimbsTheLevelCurve) {
  ReadClock();
  struct Case {
    int level, exp, add;
    int newLevel, newExp, gained;
  };
  // A level costs 50 + 25 * level. From level 2 with 100 exp, adding 300 gives 400; levels 2, 3
  // and 4 cost 100, 125 and 150, which leaves 25 at level 5. Reaching level 20 from nothing takes
  // 5750, so 5749 stops at level 19 with 524 of the 525 needed. The last row adds nothing and must
  // leave the pass at level 7 for the check after the loop.
  const Case cases[] = {
      {0, 0, 50, 1, 0, 1},     {0, 0, 49, 0, 49, 0},      {2, 100, 300, 5, 25, 3},
      {0, 0, 125, 2, 0, 2},    {0, 0, 500, 5, 0, 5},      {0, 0, 1625, 10, 0, 10},
      {0, 0, 5750, 20, 0, 20}, {0, 0, 5749, 19, 524, 19}, {7, 10, 0, 7, 10, 0},
  };
  for (const Case& c : cases) {
    // The rows share one state, so old progress is wiped to let AllProgress() show what this row
    // reported.
    for (Challenge& ch : state->challenges.challenges) ch.CurrentAmount = 0;
    BattlePass& pass = state->battlePass;
    pass.actualLevel = c.level;
    pass.currentExp = c.exp;
    EXPECT_EQ(pass.AddExp(c.add), c.gained) << c.level << "+" << c.add;
    EXPECT_EQ(pass.GetActualLevel(), c.newLevel) << c.level << "+" << c.add;
    EXPECT_EQ(pass.GetCurrentExp(), c.newExp) << c.level << "+" << c.add;
    EXPECT_LT(pass.GetCurrentExp(), pass.GetTotalLevelExp());
    // Levels gained are reported only when there are some.
    const std::map<T, int> expected = c.gained == 0 ? std::map<T, int>{}
                                                    : std::map<T, int>{{T::LEVEL_UP_BATTLE_PASS, c.gained},
                                                                       {T::LEVEL_UP_BATTLE_PASS_5, c.gained},
                                                                       {T::LEVEL_UP_BATTLE_PASS_20, c.gained},
                                                                       {T::LEVEL_UP_BATTLE_PASS_50, c.gained}};
    EXPECT_EQ(AllProgress(), expected) << c.level << "+" << c.add;
  }
  EXPECT_EQ(state->battlePass.GetTotalLevelExp(), 25 * 7 + 50);
}

TEST_F(BattlePassTest, ANewSeasonStartsOverAndLocksTheGatedRooms) {
  NewRunAt(DateTime::Utc(2024, 5, 1));  // season 33
  // The reference is held across the NewRunAt() calls below, so the later checks depend on the
  // pass being reset in place.
  BattlePass& pass = state->battlePass;
  EXPECT_EQ(pass.id, std::optional<std::string>("33"));
  pass.AddExp(5750);  // level 20
  pass.AddReward({3, false, PrizeTypes::COINS, 500});
  pass.UnlockAllTrainingRooms(state->trainingRooms);
  std::vector<bool> unlocked;
  for (const TrainingRoom& r : state->trainingRooms) unlocked.push_back(r.unlocked);
  EXPECT_EQ(unlocked, (std::vector<bool>{true, true, true, true, true, false, false, false}));  // 0,5..20 of 30,40,50
  state->trainingRooms[1].idUnit = 4;  // a locked room keeps its unit

  // Two days short of the next run, but still before the season changes, so neither the level nor
  // the claims may be dropped.
  NewRunAt(DateTime::Utc(2024, 5, 5, 23));  // same season: kept
  EXPECT_EQ(pass.GetActualLevel(), 20);

  NewRunAt(DateTime::Utc(2024, 5, 7));  // season 34
  EXPECT_EQ(pass.id, std::optional<std::string>("34"));
  EXPECT_EQ(pass.GetActualLevel(), 0);
  EXPECT_EQ(pass.GetCurrentExp(), 0);
  EXPECT_TRUE(pass.rewards.empty());
  EXPECT_TRUE(state->trainingRooms[0].unlocked);  // minBattlePassLevel 0
  // Locking starts at index 1, since room 0 asks for level 0 and is open even to a pass that has
  // just been reset.
  for (std::size_t i = 1; i < state->trainingRooms.size(); ++i) EXPECT_FALSE(state->trainingRooms[i].unlocked) << i;
  EXPECT_EQ(state->trainingRooms[1].idUnit, 4);
}

TEST_F(BattlePassTest, ClaimedRewards) {
  BattlePass pass;
  // With no claims the answer is 100, and claims up to level 40 do not change it; a claim at 103
  // raises it.
  EXPECT_EQ(pass.LevelLastReward(), 100);
  // Even levels go to the premium track and odd ones to the free track, so each level has exactly
  // one of its two slots claimed.
  for (int level = 1; level <= 40; ++level) pass.AddReward({level, level % 2 == 0, PrizeTypes::COINS, 100});
  EXPECT_EQ(pass.LevelLastReward(), 100);
  pass.AddReward({103, true, PrizeTypes::RELICS, 1});
  EXPECT_EQ(pass.LevelLastReward(), 103);

  // Level 2 was claimed as premium coins, yet asking with a chest finds it, because type and
  // amount are not compared.
  EXPECT_TRUE(pass.HasReward({2, true, PrizeTypes::CHEST, 1}));  // level and track decide
  EXPECT_FALSE(pass.HasReward({2, false, PrizeTypes::COINS, 100}));
  EXPECT_FALSE(pass.HasReward({41, false, PrizeTypes::COINS, 100}));
}

TEST_F(BattlePassTest, TheRewardMarkerCountsBothTracksOfReachedLevels) {
  struct Case {
    int level;
    int claimedUpTo;  // free and premium claimed up to this level
    bool extraFree;   // and the free slot of the next one
    bool marker;
  };
  // Each reached level offers two claims. Level 3 with levels 1 and 2 claimed plus the free slot
  // of 3 has five of six, so the marker is on. Seven claims at level 3 must not light it, although
  // the number differs from six. Level 0 has nothing to claim.
  const Case cases[] = {{0, 0, false, false}, {3, 2, true, true},  {3, 3, false, false},
                        {3, 3, true, false},  {5, 3, false, true}, {1, 0, false, true}};
  for (const Case& c : cases) {
    BattlePass pass;
    pass.actualLevel = c.level;
    for (int l = 1; l <= c.claimedUpTo; ++l) {
      pass.AddReward({l, false, PrizeTypes::COINS, 1});
      pass.AddReward({l, true, PrizeTypes::COINS, 1});
    }
    if (c.extraFree) pass.AddReward({c.claimedUpTo + 1, false, PrizeTypes::COINS, 1});
    EXPECT_EQ(pass.ActiveAdviceIco(), c.marker) << c.level << " " << c.claimedUpTo << " " << c.extraFree;
  }
}

TEST_F(BattlePassTest, TheTrainingMarker) {
  ReadClock();
  const DateTime now = *state->GetCurrentTime();
  BattlePass& pass = state->battlePass;
  // Removes the reasons for a marker as long as the pass is below level 50: the rooms are locked,
  // out of reach, and occupied by training that has just begun. Each scenario below then adds one
  // reason of its own.
  auto resetRooms = [&] {
    for (TrainingRoom& r : state->trainingRooms) {
      r.unlocked = false;
      r.idUnit = 0;  // busy
      r.startTime = now;
      r.minBattlePassLevel = 50;
    }
  };
  resetRooms();
  EXPECT_FALSE(pass.ActiveAdviceIco_Training(state->trainingRooms, state->GetCurrentTime()));

  state->trainingRooms[2].startTime = now - TimeSpan::FromHours(3);
  EXPECT_FALSE(pass.ActiveAdviceIco_Training(state->trainingRooms, state->GetCurrentTime()));  // exactly 3 h: not yet
  // One second past three hours is enough. The room is still locked here, so finished training
  // counts regardless of that flag.
  state->trainingRooms[2].startTime = now - TimeSpan::FromHours(3) - TimeSpan::FromSeconds(1);
  EXPECT_TRUE(pass.ActiveAdviceIco_Training(state->trainingRooms, state->GetCurrentTime()));

  // Clears the finished training in room 2, which would otherwise keep the marker on and hide what
  // the level does.
  resetRooms();
  pass.actualLevel = 50;  // a locked room whose level is reached
  EXPECT_TRUE(pass.ActiveAdviceIco_Training(state->trainingRooms, state->GetCurrentTime()));

  resetRooms();
  // Back below the rooms' minimum, so that the seven locked rooms stay silent and room 5 alone
  // decides.
  pass.actualLevel = 0;
  state->trainingRooms[5].unlocked = true;
  EXPECT_FALSE(pass.ActiveAdviceIco_Training(state->trainingRooms, state->GetCurrentTime()));  // unlocked but busy
  // A room is free at -1; 0 is a real unit, which is why resetRooms() can use it for a busy room.
  state->trainingRooms[5].idUnit = -1;
  EXPECT_TRUE(pass.ActiveAdviceIco_Training(state->trainingRooms, state->GetCurrentTime()));  // unlocked and free
}

// ---------------------------------------------------------------- the reward track

TEST_F(BattlePassTest, TheAuthoredTrackLoadsCleanly) {
  BattlePassTrack track;
  Content::Problems problems;
  const bool ok =
      BattlePassTrack::LoadFile(std::filesystem::path(VELLMORA_TEST_DATA_DIR) / "battle_pass.json", track, problems);
  // Listed before the assertion stops the test, so that one run shows the full set of faults in
  // the authored file.
  for (const Content::Problem& p : problems) ADD_FAILURE() << p.ToString();
  ASSERT_TRUE(ok);
  // Levels 1 to 101 with a free and a premium slot each make 202.
  EXPECT_EQ(track.rewards.size(), 202u);
  for (int level = 1; level <= 101; ++level)
    for (const bool premium : {false, true}) EXPECT_NE(track.GetReward(level, premium), nullptr) << level;
  // Level 101 is the last one with slots of its own; asking beyond it gives null, not the slots of
  // 101.
  EXPECT_EQ(track.GetReward(102, false), nullptr);

  // The second argument of SlotText picks the language, 0 for Spanish and 1 for English, and the
  // amount replaces the placeholder in the label.
  const PrizeBP coins{4, false, PrizeTypes::COINS, 1500};
  EXPECT_EQ(track.SlotText(coins, 0), "1500 monedas");
  EXPECT_EQ(track.SlotText(coins, 1), "1500 coins");
  EXPECT_EQ(track.SlotText({10, true, PrizeTypes::CHEST, 1}, 1), "Chest");
  // The premium slot of level 101 shows the surprise text in place of the relic label, while the
  // free slot of the same level keeps its plain coin text.
  EXPECT_EQ(track.SlotText({101, true, PrizeTypes::RELICS, 1}, 0), "Premio sorpresa");
  EXPECT_EQ(track.SlotText({101, false, PrizeTypes::COINS, 15000}, 1), "15000 coins");
}

// A small valid track (levels 1-101, both tracks) to break one way at a time.
nlohmann::json ValidTrack() {
  nlohmann::json texts = {{"COINS", {{"es", "{amount} monedas"}, {"en", "{amount} coins"}}},
                          {"UNIT_CARD", {{"es", "Carta"}, {"en", "Card"}}},
                          {"SPELL_CARD", {{"es", "Hechizo"}, {"en", "Spell"}}},
                          {"RELICS", {{"es", "Reliquia"}, {"en", "Relic"}}},
                          {"CHEST", {{"es", "Cofre"}, {"en", "Chest"}}},
                          {"SURPRISE", {{"es", "Sorpresa"}, {"en", "Surprise"}}}};
  nlohmann::json rewards = nlohmann::json::array();
  // The order fixes the indexes the fault cases rely on: level n has its free slot at 2 * (n - 1)
  // and its premium slot right after. Index 5 is thus premium level 3, and index 201 is premium
  // level 101.
  for (int level = 1; level <= 101; ++level) {
    rewards.push_back({{"level", level}, {"isPremium", false}, {"type", "COINS"}, {"amount", 100 * level}});
    rewards.push_back({{"level", level}, {"isPremium", true}, {"type", "RELICS"}, {"amount", 1}});
  }
  return {{"texts", texts}, {"rewards", rewards}};
}

TEST_F(BattlePassTest, TrackFaultsAreReportedByRecordAndField) {
  // An empty record stands for the document as a whole, as with a missing slot, which has no index
  // to name. An empty field marks the row that expects no problem.
  struct Case {
    const char* what;
    std::function<void(nlohmann::json&)> breakIt;
    std::string record;
    std::string field;
  };
  const Case cases[] = {
      {"nothing broken", [](nlohmann::json&) {}, "", ""},
      {"a missing slot", [](nlohmann::json& j) { j["rewards"].erase(5); }, "", "rewards"},
      {"a duplicate slot", [](nlohmann::json& j) { j["rewards"][2]["level"] = 1; }, "index 2", "level"},
      {"a level above the tail", [](nlohmann::json& j) { j["rewards"][201]["level"] = 102; }, "index 201", "level"},
      {"a level 0 slot", [](nlohmann::json& j) { j["rewards"][0]["level"] = 0; }, "index 0", "level"},
      {"an unknown kind", [](nlohmann::json& j) { j["rewards"][1]["type"] = "DEATH_CARD"; }, "index 1", "type"},
      {"a coin slot of 0", [](nlohmann::json& j) { j["rewards"][0]["amount"] = 0; }, "index 0", "amount"},
      {"a relic slot of 3", [](nlohmann::json& j) { j["rewards"][1]["amount"] = 3; }, "index 1", "amount"},
      {"a misspelt key", [](nlohmann::json& j) { j["rewards"][0]["premium"] = true; }, "index 0", "premium"},
      {"a missing label", [](nlohmann::json& j) { j["texts"].erase("CHEST"); }, "texts", "CHEST"},
      {"an empty label", [](nlohmann::json& j) { j["texts"]["RELICS"]["en"] = ""; }, "texts RELICS", "en"},
      {"coins without amount", [](nlohmann::json& j) { j["texts"]["COINS"]["es"] = "monedas"; }, "texts COINS", "es"},
  };
  for (const Case& c : cases) {
    // Built anew for each row, so that one fault cannot leak into the next.
    nlohmann::json doc = ValidTrack();
    c.breakIt(doc);
    BattlePassTrack track;
    Content::Problems problems;
    BattlePassTrack::Load(doc, track, problems);
    // Check looks at the finished track, so it runs only when Load had no complaint. A row passes
    // whichever of the two reports the fault.
    if (problems.empty()) BattlePassTrack::Check(track, problems);
    // The unbroken document proves that ValidTrack() raises no problem itself; otherwise the other
    // rows could pass on a fault they did not cause.
    if (c.field.empty()) {
      EXPECT_TRUE(problems.empty()) << c.what;
      continue;
    }
    ASSERT_FALSE(problems.empty()) << c.what;
    // One change can cause several faults: moving index 2 to level 1 makes a duplicate and also
    // leaves level 2 without its free slot. The expected problem may therefore stand anywhere in
    // the list.
    bool found = false;
    for (const Content::Problem& p : problems) found = found || (p.record == c.record && p.field == c.field);
    EXPECT_TRUE(found) << c.what << ": first problem " << problems.front().ToString();
  }
}

TEST_F(BattlePassTest, AnUnreadableTrackFileIsAProblem) {
  const auto path = dataDir / "battle_pass.json";
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before LoadFile opens it.
  std::ofstream(path) << "{ \"rewards\": [ ";
  BattlePassTrack track;
  Content::Problems problems;
  EXPECT_FALSE(BattlePassTrack::LoadFile(path, track, problems));
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].message.find("malformed JSON"), std::string::npos);
  // Emptied so that the count below belongs to the missing file alone.
  problems.clear();
  EXPECT_FALSE(BattlePassTrack::LoadFile(dataDir / "missing.json", track, problems));
  EXPECT_EQ(problems.size(), 1u);
}

}  // namespace
