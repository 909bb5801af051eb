/*
 * Checks the book of challenges: its contents, how daily and weekly sets are drawn, and how
 * progress is counted. A new run compares the day and the season with the ids stored in the book
 * and redraws the kind that has changed, wiping the progress of that kind. A book with empty ids
 * gets two fixed first sets; after that the draw is random and limited by the world reached. The
 * tests therefore prepare the ids, the clock or the seed first, trigger a draw, and then look at
 * the active challenges. Progress comes in through EventListener(), which needs the clock to have
 * been read.
 */
#include <algorithm>
#include <set>

#include "ProgressionFixture.h"

namespace {

using T = ChallengeTypes;
using ChallengeBookTest = ProgressionTest;

// A set drops duplicates, so a size of eight also proves that eight different challenges were
// drawn.
std::set<T> Types(const std::vector<Challenge>& list) {
  std::set<T> out;
  for (const Challenge& c : list) out.insert(c.ChallengeType);
  return out;
}

// The fixed sets of the first draw, eight of each kind. Other tests lean on them: the marker test
// needs KILL_100_UNITS to be active after the first reading.
const std::set<T> kFirstDaily{T::ADS_WATCH_VIDEO,       T::KILL_100_UNITS,       T::ORACLES_PLAY,
                              T::UPGRADE_CAPACITY_BANK, T::UPGRADE_UNIT_3,       T::UPGRADE_TRAINING_2,
                              T::UPGRADE_FORTRESS_2,    T::USE_GOOD_LUCK_MESSAGE};
const std::set<T> kFirstWeekly{T::COLLECT_COINS_ON_BATTLE_250,
                               T::WIN_100_BATTLES,
                               T::ORACLES_REACH_ROUND_10,
                               T::LEVEL_UP_BATTLE_PASS_50,
                               T::SPIN_THE_WHEEL_30,
                               T::BUY_AVATAR,
                               T::DEFEAT_BOSS,
                               T::DAILY_REWARD_5};

TEST_F(ChallengeBookTest, TheBookHoldsEveryKindOnceWithItsTexts) {
  const Challenges book("", "");
  ASSERT_EQ(book.challenges.size(), 122u);
  std::set<int> values;
  int daily = 0;
  for (const Challenge& c : book.challenges) {
    values.insert(int(c.ChallengeType));
    daily += c.Daily ? 1 : 0;
    EXPECT_EQ(c.CurrentAmount, 0);
    EXPECT_FALSE(c.Active || c.Obtained);
    EXPECT_GE(c.targetAmount, 1);
  }
  // 122 different values, the lowest 0 and the highest 121, leave no gap and no repeat among the
  // types.
  EXPECT_EQ(values.size(), 122u);
  EXPECT_EQ(*values.begin(), 0);
  EXPECT_EQ(*values.rbegin(), 121);
  // The remaining 57 are weekly.
  EXPECT_EQ(daily, 65);
  EXPECT_EQ(book.challenges.front().ChallengeType, T::ADS_SPEND_100_COINS);  // book order, not value order
  EXPECT_EQ(book.challenges.back().ChallengeType, T::DAILY_REWARD_5);

  struct Row {
    T type;
    int target;
    bool daily;
    int minWorld;
    const char* en;
    const char* es;
  };
  // The target is not always the number in the name: reaching round 15 of the oracles is done
  // once, so its target is 1. Texts are compared whole, with their accents and punctuation.
  const Row rows[] = {
      {T::KILL_10_EPIC_UNITS, 10, true, 10, "Kill 10 'Epic' type units", "Elimina 10 unidades de tipo 'épica'"},
      {T::INVOKE_50_EPIC_UNITS, 50, true, 10, "Invoke a total of 50 'Epic' type units",
       "Invoca un total de 50 unidades de tipo 'epica'"},
      {T::ORACLES_REACH_ROUND_15, 1, false, 0, "Reach round 15 of the oracles", "Llega a la ronda 15 de los oráculos"},
      {T::UPGRADE_TRAINING_2, 2, true, 0, "Upgrade your units 2 times using training.",
       "Mejora 2 veces tus unidades usando el entrenamiento"},
      {T::WIN_3_BATTLES_WITHOUTH_DAMAGE, 3, true, 0, "Win 3 battles without taking damage in your fortress",
       "Gana 3 batallas sin recibir daños en tu fortaleza"},
      {T::USE_REVENGE_MESSAGE, 1, true, 0, "Use the 'Rematch' message in online mode",
       "Usa el mensaje 'Revancha' en el modo online"},
      {T::INVOKE_300_SPELLS, 300, false, 4, "Use 300 spells", "Utiliza 300 hechizos"},
      {T::PLAY_ABYSS_10, 10, false, 1, "Play 10 rounds in the Abyss", "Juega 10 partidas al Abismo"},
      {T::COLLECT_400000_COINS, 400000, false, 0, "Earn a total of 400000 gold coins",
       "Gana un total de 400000 monedas de oro"},
  };
  for (const Row& r : rows) {
    const Challenge* c = book.GetChallengeByType(r.type);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->targetAmount, r.target) << r.en;
    EXPECT_EQ(c->Daily, r.daily) << r.en;
    EXPECT_EQ(c->MinWorld, r.minWorld) << r.en;
    EXPECT_EQ(c->DescriptionEn, r.en);
    EXPECT_EQ(c->DescriptionEs, r.es);
  }
}

TEST_F(ChallengeBookTest, TheFirstDrawIsTheFirstTimeSetsAtAnyWorld) {
  for (const int world : {0, 12}) {
    SetProgress(world);
    // Empty ids mean never drawn. Without a fresh book the second pass, at the same date, would
    // keep the set of the first and prove nothing about world 12.
    state->challenges = Challenges("", "");
    NewRunAt(DateTime::Utc(2024, 5, 1, 10));
    EXPECT_EQ(Types(state->challenges.GetDailyActiveChallenges()), kFirstDaily) << world;
    EXPECT_EQ(Types(state->challenges.GetWeeklyActiveChallenges()), kFirstWeekly) << world;
  }
}

TEST_F(ChallengeBookTest, DayAndSeasonDecideWhatIsDrawnAgain) {
  // 2024-05-01 is a Wednesday; 2024-05-06 00:00 still ends that season.
  struct Run {
    DateTime at;
    bool newDaily;
    bool newWeekly;
  };
  // The rows build on one another, since each run is compared with the ids the run before it left
  // behind. Reordering them changes what is expected. The last two are one second apart and show
  // that the day and the season change independently.
  const Run runs[] = {
      {DateTime::Utc(2024, 5, 1, 10), true, true},        // the first draw
      {DateTime::Utc(2024, 5, 1, 23, 59), false, false},  // the same UTC day
      {DateTime::Utc(2024, 5, 2, 0, 1), true, false},     // a new day, same season
      {DateTime::Utc(2024, 5, 6, 0, 0), true, false},     // Monday 00:00 belongs to the ending season
      {DateTime::Utc(2024, 5, 6, 0, 0, 1), false, true},  // same day, new season
  };
  for (const Run& run : runs) {
    // Progress on every challenge: a redraw of a kind wipes that kind only.
    for (Challenge& c : state->challenges.challenges) c.CurrentAmount = 1;
    NewRunAt(run.at);
    const auto daily = state->challenges.GetDailyActiveChallenges();
    const auto weekly = state->challenges.GetWeeklyActiveChallenges();
    // Eight of each kind are active after each run, whether the set was redrawn or kept.
    ASSERT_EQ(daily.size(), 8u);
    ASSERT_EQ(weekly.size(), 8u);
    for (const Challenge& c : state->challenges.challenges)
      EXPECT_EQ(c.CurrentAmount, (c.Daily ? run.newDaily : run.newWeekly) ? 0 : 1)
          << c.DescriptionEn << " at run " << run.at.Day() << " " << run.at.Second();
  }
  // The day id is written as day, month, year without separators. It did not change in the last
  // run, while the season id did.
  EXPECT_EQ(state->challenges.idDays, "06052024");
  EXPECT_EQ(state->challenges.idSeason, "34");
}

TEST_F(ChallengeBookTest, LaterDrawsKeepToTheWorldReached) {
  // INVOKE_50_EPIC_UNITS asks for world 10 and INVOKE_300_SPELLS for world 4, so a player in world
  // 3 has reached neither.
  const std::set<T> late{T::INVOKE_50_EPIC_UNITS, T::KILL_100_EPIC_UNITS, T::INVOKE_300_SPELLS};
  struct Case {
    int world;
    int laps;
    bool canDrawLate;
  };
  // Same world, but one finished lap opens the later challenges: the limit looks at the furthest
  // point reached, not just at the current world.
  const Case cases[] = {{3, 0, false}, {3, 1, true}};
  for (const Case& c : cases) {
    SetProgress(c.world, c.laps);
    // Ids that are not empty skip the fixed first sets, which would otherwise be drawn in the
    // first round.
    state->challenges = Challenges("01012024", "1");  // already drawn once
    std::set<T> drawn;
    // Many rounds, because the two rows need different proof: without a lap a late challenge must
    // not turn up even once, and with a lap each of the three has to turn up at some point. The
    // ids are plain text here and need not be dates.
    for (int day = 0; day < 60; ++day) {
      state->challenges.ResetDailyChallenges("day" + std::to_string(day));
      state->challenges.ResetWeeklyChallenges("season" + std::to_string(day));
      EXPECT_EQ(state->challenges.GetDailyActiveChallenges().size(), 8u);
      EXPECT_EQ(state->challenges.GetWeeklyActiveChallenges().size(), 8u);
      for (const Challenge& a : state->challenges.GetAllActiveChallenges()) drawn.insert(a.ChallengeType);
    }
    for (const T t : late) EXPECT_EQ(drawn.count(t) == 1, c.canDrawLate) << int(t) << " laps " << c.laps;
  }
}

TEST_F(ChallengeBookTest, TheSameSeedDrawsTheSameSet) {
  std::vector<std::set<T>> sets;
  for (int i = 0; i < 2; ++i) {
    // A new book for each round, so that both draws start from the same state and the seed is the
    // one thing that steers them.
    Challenges book("01012024", "1");
    Challenges::drawSeed = [] { return 42u; };
    book.ResetDailyChallenges("02012024");
    sets.push_back(Types(book.GetDailyActiveChallenges()));
  }
  EXPECT_EQ(sets[0], sets[1]);
  // Rules out that the two sets are equal merely because both are empty.
  EXPECT_EQ(sets[0].size(), 8u);
}

TEST_F(ChallengeBookTest, ProgressIsIgnoredUntilTheClockIsRead) {
  state->challenges.EventListener(T::KILL_25_UNITS, 5);
  // Looked at before the clock is read, because the first draw would wipe the amount and hide
  // whether the event had been ignored.
  EXPECT_EQ(Progress(T::KILL_25_UNITS), 0);
  ReadClock();
  // An inactive challenge counts too, until the next draw of its kind wipes it.
  Challenge* inactive = nullptr;
  // A daily one is needed, as the run a day later is certain to redraw that kind but not the
  // weekly one. The pointer stays in use after that run, so it relies on the draw changing the
  // book's entries in place.
  for (Challenge& c : state->challenges.challenges)
    if (c.Daily && !c.Active) inactive = &c;
  ASSERT_NE(inactive, nullptr);
  state->challenges.EventListener(inactive->ChallengeType, 5);
  EXPECT_EQ(inactive->CurrentAmount, 5);
  state->challenges.EventListener(inactive->ChallengeType, -2);  // a negative amount lowers progress
  EXPECT_EQ(inactive->CurrentAmount, 3);
  NewRunAt(device + TimeSpan::FromDays(1));
  EXPECT_EQ(inactive->CurrentAmount, 0);
}

TEST_F(ChallengeBookTest, ProgressAchievementAndTheMarker) {
  struct Case {
    int current;
    int target;
    float progress;
    bool achieved;
  };
  // The fraction is capped at 1, so 150 of 100 reads the same as 100 of 100. Achieved starts
  // exactly at the target; 99 of 100 is not enough.
  const Case cases[] = {{0, 100, 0.0f, false},  {50, 100, 0.5f, false}, {99, 100, 0.99f, false},
                        {100, 100, 1.0f, true}, {150, 100, 1.0f, true}, {1, 3, 1.0f / 3.0f, false}};
  for (const Case& c : cases) {
    Challenge ch(T::KILL_100_UNITS, c.target, "", "", true, false, 0);
    ch.CurrentAmount = c.current;
    EXPECT_FLOAT_EQ(ch.GetProgress(), c.progress) << c.current;
    EXPECT_EQ(ch.IsAchieved(), c.achieved) << c.current;
  }

  ReadClock();
  EXPECT_FALSE(state->challenges.ActiveAdviceIco());
  Challenge* inactive = nullptr;
  for (Challenge& c : state->challenges.challenges)
    if (!c.Active) inactive = &c;
  inactive->CurrentAmount = inactive->targetAmount;  // achieved but not drawn: no marker
  EXPECT_FALSE(state->challenges.ActiveAdviceIco());
  // Part of the fixed first daily set, hence active after the reading above. Its target is 100, so
  // the 150 reported below achieve it.
  Challenge* active = state->challenges.GetChallengeByType(T::KILL_100_UNITS);
  ASSERT_TRUE(active->Active);
  state->challenges.EventListener(T::KILL_100_UNITS, 150);
  EXPECT_TRUE(state->challenges.ActiveAdviceIco());
  // Once the reward is taken the challenge no longer lights the marker, though it stays active and
  // achieved.
  active->Obtained = true;
  EXPECT_FALSE(state->challenges.ActiveAdviceIco());
}

TEST_F(ChallengeBookTest, ProgressSaturatesInsteadOfWrapping) {
  ReadClock();
  // Counting does not stop at the target of 400000 but goes on up to the maximum, where the
  // further 1000 no longer fit. This challenge is not in the first weekly set, so it also counts
  // while inactive.
  state->challenges.EventListener(T::COLLECT_400000_COINS, CoinMath::MAX - 10);
  state->challenges.EventListener(T::COLLECT_400000_COINS, 1000);
  EXPECT_EQ(Progress(T::COLLECT_400000_COINS), CoinMath::MAX);
}

}  // namespace
