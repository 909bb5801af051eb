// Mana capacity, ticks and the mana ball; the countdown and the elixirs.
#include <eng/ui.h>

#include <string>
#include <vector>

#include "Game/DisplayFortress.h"
#include "Game/ManageGamePowerUps.h"
#include "Game/ManageGameUsedCards.h"
#include "Managers/Messages.h"
#include "battle_fixture.h"

namespace {

// Checks a battle's mana, clock and elixirs by setting fields, pressing buttons and moving time on
// by hand with Step and StepFrames. The mana tests follow a pool from the taps that raise its
// capacity to the ticks that refill it. The timer tests mostly run a lone timer with a listener on
// the message bus, so text, warning, alarm and posted messages show without a battle. The time-out
// test and the elixir tests build a campaign battle, where timer, fortress and stock meet. Card
// effects and the mute hook are static, so they are set before the step that reads them.
class ManaTest : public BattleFixture {};

struct CapacityCase {
  int manaAttribute;
  std::vector<int> capacities;  // at set-up, then after each tap with mana enough
};

TEST_F(ManaTest, CapacityGrowsByAFifthUpToTheAttribute) {
  // For 300 a fifth is 60, but set-up already gives 100: 160, 220, 280, then 340 is cut to 300.
  // For 1003 the fifth is 200, so the last step adds only 3. The repeated final value is one more
  // tap that changes nothing.
  const CapacityCase cases[] = {
      {300, {100, 160, 220, 280, 300, 300}},
      {1000, {200, 400, 600, 800, 1000, 1000}},
      {1003, {200, 400, 600, 800, 1000, 1003, 1003}},
      {100, {100, 100}},
  };
  for (const CapacityCase& c : cases) {
    auto* obj = eng::GameObject::Create("Mana");
    auto* m = obj->AddComponent<ManageGameMana>();
    auto* button = eng::GameObject::Create("Button", obj)->AddComponent<eng::Button>();
    m->manaBallButton = button;
    m->runtimeManaPlayer = c.manaAttribute;
    m->manaBallMax = ManageGameMana::InitialCapacity(c.manaAttribute);
    std::vector<int> seen{m->manaBallMax};
    for (size_t i = 1; i < c.capacities.size(); ++i) {
      // Refilled before each tap, because a tap costs more each time and a short pool would leave
      // the capacity as it was.
      m->manaBallCurrent = 10000;
      m->ManaBallButton_Player();
      seen.push_back(m->manaBallMax);
    }
    EXPECT_EQ(seen, c.capacities) << "MANA " << c.manaAttribute;
    EXPECT_FALSE(button->interactable) << "a final capacity shuts the button";
    eng::DestroyImmediate(obj);
  }
}

TEST_F(ManaTest, UpgradePaysRisingCostsAndSpeedsTheTicks) {
  ASSERT_NE(BuildCampaignBattle(0), nullptr);
  ManageGameMana* m = mana();
  ASSERT_EQ(m->runtimeManaPlayer, 300);  // fortress 0 at level 0
  // The first upgrade costs 50, so 60 leaves 10, which is too little for the next cost of 100.
  m->manaBallCurrent = 60;
  m->ManaBallButton_Player();
  EXPECT_EQ(m->manaBallCurrent, 10);
  EXPECT_EQ(m->manaBallCost, 100);
  EXPECT_EQ(m->manaBallMax, 160);
  EXPECT_FLOAT_EQ(m->manaBallRechargeTime, 0.075f);
  EXPECT_EQ(game->usedMana, 1);
  EXPECT_EQ(m->manaBallMaxText->text, "Max. 160");
  m->ManaBallButton_Player();  // 10 < 100: nothing
  EXPECT_EQ(m->manaBallMax, 160);
  EXPECT_EQ(game->usedMana, 1);
  // The enemy's upgrade follows the same arithmetic and ends with its flag.
  m->manaBallCurrentEnemy = 100000;
  // A capacity that grows by a fifth needs at most five taps, the fifth covering any remainder, so
  // six go past the limit.
  for (int i = 0; i < 6; ++i) m->ManaBallButton_Enemy();
  EXPECT_EQ(m->manaBallMaxEnemy, m->runtimeManaEnemy);
  EXPECT_FALSE(m->IsEnabledManaBallEnemy());
}

TEST_F(ManaTest, TicksAddOnePointEachRechargeTimeUpToTheCapacity) {
  ASSERT_NE(BuildCampaignBattle(0), nullptr);
  ManageGameMana* m = mana();
  const int start = m->manaBallCurrent;
  Step(1.0);
  // 0.1 s per tick: about ten ticks in a second.
  EXPECT_GE(m->manaBallCurrent - start, 8);
  // A range and not an exact count, since the first tick may be partly waited for and frame times
  // do not add up to whole ticks.
  EXPECT_LE(m->manaBallCurrent - start, 11);
  // With a full pool the half second, worth about five ticks, must add nothing.
  m->manaBallCurrent = m->manaBallMax;
  Step(0.5);
  EXPECT_EQ(m->manaBallCurrent, m->manaBallMax);
  // A mana speed card of 100 % makes every tick one frame long.
  ManageGameUsedCards::cardsPlayer.extraManaSpeed = 100;
  // A tick's wait of 0.1 s is six frames at 60 frames a second. Seven outlast it, so the count
  // below starts with the new speed.
  StepFrames(7);  // the wait in progress ends
  m->manaBallCurrent = 0;
  StepFrames(30);
  EXPECT_GE(m->manaBallCurrent, 29);
  // One tick a frame gives 30 in 30 frames, with one frame of slack. That stays below the capacity
  // of 100, which would otherwise cut the count.
  EXPECT_LE(m->manaBallCurrent, 30);
  ManageGameUsedCards::cardsPlayer.extraManaSpeed = 0;
}

TEST_F(ManaTest, FirstRunAddsAHundredWithTheTexts) {
  ASSERT_NE(BuildBattle(), nullptr);  // first run
  EXPECT_GE(mana()->manaBallCurrent, 100);
  const int before = mana()->manaBallCurrent;
  // Loading the texts also pays out the hundred, so each further call in a first run adds it
  // again.
  mana()->LoadManaBallTexts();
  EXPECT_EQ(mana()->manaBallCurrent, before + 100);
}

// Records what the bus delivers.
class Listener : public eng::Component {};

// Runs a timer without a battle and keeps the messages it posts, in order of arrival.
class TimerTest : public BattleFixture {
 protected:
  void MakeTimer(float seconds) {
    auto* obj = eng::GameObject::Create("Timer");
    t = obj->AddComponent<ManageGameTimer>();
    t->_timerText = eng::GameObject::Create("Text", obj)->AddComponent<eng::Text>();
    t->secondsLeftText = eng::GameObject::Create("SecondsLeft", obj);
    // The warning and the alarm start switched off, so finding one active later proves the timer
    // switched it on.
    t->secondsLeftText->SetActive(false);
    t->timeOutSfx = eng::GameObject::Create("Alarm", obj);
    t->timeOutSfx->SetActive(false);
    t->SetRemainingTime(seconds);
    t->StartTimer();
    auto* listener = eng::GameObject::Create("Listener")->AddComponent<Listener>();
    // The data goes into the entry, with -1 standing for a message without any, so a test can tell
    // GameOver with 0 from a bare one.
    listener->RegisterMessage(Msg::GameOver, NotificationHandler([this](const Notification& n) {
                                posted.push_back("GameOver:" + std::to_string(n.DataOr(-1)));
                              }));
    listener->RegisterMessage(Msg::TimeOut, [this] { posted.push_back("TimeOut"); });
    NotificationCenter::DefaultCenter()->AddObserver(listener, Msg::GameOver);
    NotificationCenter::DefaultCenter()->AddObserver(listener, Msg::TimeOut);
  }
  ManageGameTimer* t = nullptr;
  std::vector<std::string> posted;
};

TEST_F(TimerTest, FormatShowsWholeMinutesAndSeconds) {
  // Fractions are dropped, not rounded: 125.9 counts as 125 s, which is 2 x 60 + 5.
  const std::pair<float, const char*> cases[] = {{125.9f, "02:05"}, {9.5f, "00:09"}, {60, "01:00"}, {0.4f, "00:00"}};
  for (const auto& [t, text] : cases) EXPECT_EQ(ManageGameTimer::FormatTime(t), text) << t;
}

TEST_F(TimerTest, TheTextFollowsEveryShownSecondWhateverWroteItBefore) {
  MakeTimer(200);
  t->StopTimer();  // shown by hand below
  struct Case {
    float remaining;
    const char* overwrite;  // written into the text first by someone else, or null
    const char* shown;
  };
  const Case cases[] = {
      {125.9f, nullptr, "02:05"}, {125.2f, nullptr, "02:05"}, {124.9f, nullptr, "02:04"},
      {0, nullptr, "00:00"},      {124.9f, nullptr, "02:04"},  // back from zero to the same second
      {124.5f, "??", "02:04"},    {60.f, nullptr, "01:00"},
  };
  for (const Case& c : cases) {
    if (c.overwrite) t->_timerText->text = c.overwrite;
    t->SetRemainingTime(c.remaining);
    t->DisplayTime(c.remaining);
    EXPECT_EQ(t->_timerText->text, c.shown) << c.remaining;
  }
}

TEST_F(TimerTest, RunningOutShowsZeroThenPostsGameOverAndTimeOutNextFrame) {
  // A frame lasts about 0.0167 s, so the first leaves some 0.003 s and the second passes zero.
  MakeTimer(0.02f);
  StepFrames(1);  // Start registers; first countdown step
  StepFrames(1);
  ASSERT_LE(t->GetRemainingTime(), 0);
  EXPECT_EQ(t->_timerText->text, "00:00");
  EXPECT_TRUE(posted.empty());
  StepFrames(1);
  EXPECT_EQ(posted, (std::vector<std::string>{"GameOver:0", "TimeOut"}));
  EXPECT_FALSE(t->_timerIsRunning);
  // Further frames at zero must not post the two messages again.
  StepFrames(3);
  EXPECT_EQ(posted.size(), 2u);
}

TEST_F(TimerTest, WarningBetweenThirtyAndTwentySevenAlarmUnderEleven) {
  MakeTimer(31);
  Step(1.5);  // 29.5
  EXPECT_TRUE(t->secondsLeftText->activeSelf());
  EXPECT_TRUE(t->timerBlinking);
  Step(3);  // 26.5
  EXPECT_FALSE(t->secondsLeftText->activeSelf());
  EXPECT_FALSE(t->timeOutSfx->activeSelf());
  Step(16);  // 10.5
  EXPECT_TRUE(t->timeOutSfx->activeSelf());
  // A time elixir at about 5 s: 65 s, no alarm, no blinking, no warning until under 30 again.
  Step(5.5);
  Post(Msg::TimeElixirUsed);
  EXPECT_NEAR(t->GetRemainingTime(), 65, 0.1);
  EXPECT_FALSE(t->timeOutSfx->activeSelf());
  EXPECT_FALSE(t->timerBlinking);
  Step(1);
  EXPECT_FALSE(t->timerBlinking);
  EXPECT_FALSE(t->secondsLeftText->activeSelf());
}

TEST_F(TimerTest, MutedEffectsKeepTheAlarmOff) {
  BattleState::onIsSfxMuted = [] { return true; };
  MakeTimer(10);
  // Falls from 10 s to 9 s, well inside the alarm's range, so only the muting can keep it off.
  Step(1);
  EXPECT_FALSE(t->timeOutSfx->activeSelf());
}

TEST_F(TimerTest, ReviveRestartsWithAtLeastSixtySeconds) {
  MakeTimer(80);
  t->StopTimer();
  // Revive keeps the larger of the time left and 60 s: 80 stays 80, while 0 becomes 60.
  t->Revive();
  EXPECT_FLOAT_EQ(t->GetRemainingTime(), 80);
  EXPECT_TRUE(t->_timerIsRunning);
  t->SetRemainingTime(0);
  t->Revive();
  EXPECT_FLOAT_EQ(t->GetRemainingTime(), 60);
}

TEST_F(TimerTest, CampaignTimeOutEndsTheBattleAsADefeatByTime) {
  ASSERT_NE(BuildCampaignBattle(0), nullptr);
  StepFrames(1);
  timer()->SetRemainingTime(0.01f);
  // The first frame uses up the 0.01 s and the messages follow a frame later, so three frames are
  // enough for the battle to end.
  StepFrames(3);
  EXPECT_EQ(game->battleResult, -1);
  EXPECT_EQ(game->gameOverReason, Msg::GAME_OVER_TIME_RAN_OUT);
  EXPECT_TRUE(ManageGameUI::gameFinished);
  auto* own = fortress()->PlayerFortressObject()->GetComponent<DisplayFortress>();
  EXPECT_FALSE(own->pictureShown) << "TimeOut makes the player's fortress fall";
  EXPECT_TRUE(fortress()->EnemyFortressObject()->GetComponent<DisplayFortress>()->pictureShown);
}

class ElixirTest : public BattleFixture {};

TEST_F(ElixirTest, EachElixirWorksOncePaysItsStockAndSaves) {
  ASSERT_NE(BuildCampaignBattle(0), nullptr);
  state->equipment.timeElixirs = 2;
  state->equipment.healthElixirs = 0;
  auto* pu = eng::FindObjectOfType<ManageGamePowerUps>();
  ASSERT_NE(pu, nullptr);
  auto* button = eng::GameObject::FindByName("TimeElixir")->GetComponent<eng::Button>();
  StepFrames(1);
  const float before = timer()->GetRemainingTime();
  // Compared as a difference, so saves requested while the battle was built do not count.
  const int saves = state->saveRequests;
  button->Press();
  EXPECT_NEAR(timer()->GetRemainingTime(), before + 60, 0.01);
  EXPECT_EQ(state->equipment.timeElixirs, 1);
  EXPECT_EQ(state->saveRequests, saves + 1);
  EXPECT_EQ(game->usedTimeElixir, 1);
  EXPECT_EQ(pu->timeElixirText->text, "1");
  EXPECT_FALSE(button->interactable);
  EXPECT_TRUE(button->gameObject()->GetChild(2)->activeSelf());
  button->Press();  // no more taps
  EXPECT_EQ(state->equipment.timeElixirs, 1);
  // Without stock a tap does nothing at all.
  auto* health = eng::GameObject::FindByName("HealthElixir")->GetComponent<eng::Button>();
  health->Press();
  EXPECT_EQ(game->usedHealthElixir, 0);
  EXPECT_EQ(state->saveRequests, saves + 1);
}

TEST_F(ElixirTest, HealthElixirHealsAThirdCappedAtTheTotal) {
  ASSERT_NE(BuildCampaignBattle(0), nullptr);
  StepFrames(1);
  state->equipment.healthElixirs = 3;
  auto* own = fortress()->PlayerFortressObject()->GetComponent<DisplayFortress>();
  auto* pu = eng::FindObjectOfType<ManageGamePowerUps>();
  // With a total of 600: 300 + 200 = 500 after the first elixir, then 700 is cut to 600. The calls
  // bypass the button, which would allow only one use.
  own->runtimeHealth = own->totalHealth / 2;
  pu->UseHealthElixir(nullptr);
  EXPECT_FLOAT_EQ(own->runtimeHealth, own->totalHealth / 2 + own->totalHealth / 3);
  pu->UseHealthElixir(nullptr);
  EXPECT_FLOAT_EQ(own->runtimeHealth, own->totalHealth);
  EXPECT_EQ(game->usedHealthElixir, 2);
  EXPECT_TRUE(eng::GameObject::FindByName("HealthElixirEffect"));
}

}  // namespace
