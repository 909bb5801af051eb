// Frame pacing against a fake real-time clock: the test moves the clock by
// each frame's work, the sleeps move it by what was asked, and every reading
// moves it by one microsecond (so a busy wait ends).
#include <eng/platform.h>

#include "Managers/FrameRateManager.h"
#include "PresentationFixture.h"

namespace {

constexpr double kPeriod = 1.0 / 60;
constexpr double kTick = 1e-6;

class FrameRateManagerTest : public PresentationTest {
 protected:
  void SetUp() override {
    PresentationTest::SetUp();
    eng::Time::SetRealtimeSource([this] { return now += kTick; });
    FrameRateManager::sleepFunction = [this](int ms) {
      sleeps.push_back(ms);
      now += ms / 1000.0;
    };
  }
  static FrameRateManager* Make(const std::string& name = "FrameRateManager") {
    auto* go = eng::GameObject::Create(name);
    const eng::Ref<eng::GameObject> alive(go);
    auto* frm = go->AddComponent<FrameRateManager>();
    return alive ? frm : nullptr;
  }
  // One frame whose own work takes `work` seconds; returns when it ended.
  double Frame(double work) {
    sleeps.clear();
    now += work;
    eng::Engine::Step(kPeriod);
    return now;
  }

  double now = 100;
  std::vector<int> sleeps;
};

TEST_F(FrameRateManagerTest, FramesEndOnTheirDueTimesBySleepingThenBusyWaiting) {
  FrameRateManager* frm = Make();
  ASSERT_NE(frm, nullptr);
  EXPECT_EQ(eng::Application::targetFrameRate, 9999);
  EXPECT_EQ(eng::Application::vSyncCount, 0);
  const double start = frm->currentFrameTime;
  for (int k = 1; k <= 5; ++k) {
    const double end = Frame(0.005);
    // 16.67 - 5 - 10 = 1.67 ms of sleep, truncated to 1; the rest busy-waited.
    EXPECT_EQ(sleeps, std::vector<int>{1}) << k;
    EXPECT_NEAR(end, start + k * kPeriod, 3 * kTick) << k;
    EXPECT_GE(end, start + k * kPeriod - 1e-9) << k;
  }
  // A stopped game time does not stop the pacing.
  eng::Time::SetTimeScale(0);
  EXPECT_NEAR(Frame(0.002), start + 6 * kPeriod, 3 * kTick);
  EXPECT_EQ(sleeps, std::vector<int>{4});
}

TEST_F(FrameRateManagerTest, AfterALongFrameTheLagIsWorkedOffThenPacingResumes) {
  FrameRateManager* frm = Make();
  const double start = frm->currentFrameTime;
  Frame(0.005);
  const double longEnd = Frame(0.1);
  EXPECT_TRUE(sleeps.empty());
  EXPECT_NEAR(longEnd - start, kPeriod + 0.1, 1e-4);
  EXPECT_NEAR(longEnd - frm->currentFrameTime, 0.1 - kPeriod, 1e-4);  // about 83 ms behind
  // Frames of 5 ms then end without waiting until the due times catch up.
  double previous = longEnd;
  int unpaced = 0;
  for (; unpaced < 20; ++unpaced) {
    const double end = Frame(0.005);
    if (end - previous > 0.006) break;
    EXPECT_TRUE(sleeps.empty());
    previous = end;
  }
  EXPECT_EQ(unpaced, 7);
  EXPECT_NEAR(now, start + (2 + 8) * kPeriod, 3 * kTick);  // paced again, on its due time
  EXPECT_NEAR(Frame(0.005), start + 11 * kPeriod, 3 * kTick);
  EXPECT_EQ(sleeps, std::vector<int>{1});
}

TEST_F(FrameRateManagerTest, TimeInTheBackgroundIsNotWorkedOffByUncappedFrames) {
  FrameRateManager* frm = Make();
  Frame(0.005);
  eng::Engine::SetApplicationPaused(true);
  now += 600;  // ten minutes away; no frames meanwhile
  eng::Engine::SetApplicationPaused(false);
  const double back = now;
  EXPECT_NEAR(frm->currentFrameTime, back, 3 * kTick);
  // The first frame back is paced like any other.
  EXPECT_NEAR(Frame(0.005), back + kPeriod, 3 * kTick);
  EXPECT_EQ(sleeps, std::vector<int>{1});
  EXPECT_NEAR(Frame(0.005), back + 2 * kPeriod, 3 * kTick);
}

TEST_F(FrameRateManagerTest, ALaterCopyRemovesItselfAndLeavesThePacingAlone) {
  FrameRateManager* first = Make();
  first->TargetFrameRate = 30;
  const double start = first->currentFrameTime;
  EXPECT_EQ(Make("FrameRateManagerCopy"), nullptr);
  EXPECT_EQ(FrameRateManager::frameRateManager.get(), first);
  EXPECT_NEAR(Frame(0.005), start + 1.0 / 30, 3 * kTick);
  EXPECT_EQ(sleeps, std::vector<int>{18});  // 33.3 - 5 - 10 ms

  // Gone, the frame loop caps itself again.
  eng::DestroyImmediate(first->gameObject());
  EXPECT_EQ(FrameRateManager::frameRateManager.get(), nullptr);
  EXPECT_EQ(eng::Application::targetFrameRate, -1);
  EXPECT_EQ(eng::Application::vSyncCount, 1);
}

TEST_F(FrameRateManagerTest, AHeadlessFrameClockIsNeverWaitedFor) {
  eng::Time::SetRealtimeSource(nullptr);  // real time is the sum of the frame times
  Make();
  eng::Engine::RunFrames(50, 1.0 / 240);
  eng::Engine::RunFrames(50, 1.0 / 60);
  EXPECT_TRUE(sleeps.empty());
}

}  // namespace
