// The tween component on a fixed frame clock: frames of 0.02 s, one physics
// step each. Speeds and distances are picked so a leg is 4 steps of t = 0.25.
#include <eng/render.h>

#include <set>

#include "DMComponents/TweenyController.h"
#include "Managers/SoundManager.h"
#include "PresentationFixture.h"

namespace {

// With one physics step per frame, a routine's pace is speed / distance * 0.02, so 25 over 2 units
// gives t = 0.25. Changing this value shifts the expected traces and frame counts that are built
// on it.
constexpr double kDt = 0.02;

class TweenyControllerTest : public PresentationTest {
 protected:
  // A controller set up for `effect` on a new object; nothing runs until the
  // effect is executed (or the flags ask for it).
  static TweenyController* Make(TweenyEffectsName effect, bool loop = false, bool onEnable = false,
                                bool onStart = false) {
    // The object is inactive while the component is added and filled in, so the start flags find
    // complete settings when a test activates it. Each test has to call SetActive(true) itself.
    auto* go = eng::GameObject::Create("Tweened");
    go->SetActive(false);
    auto* tc = go->AddComponent<TweenyController>();
    tc->tweenyEffectsName = effect;
    // The aggregate's order is loop, onStart, onEnable, while Make takes onEnable before onStart.
    // All three are bools, so a mix-up would still compile.
    tc->commonEffectProps = {loop, onStart, onEnable};
    // A move of 2 units at 25 per second: t grows by 0.25 per step.
    tc->moveEffectProps.startPosition = {0, 0};
    tc->moveEffectProps.endPosition = {2, 0};
    tc->moveEffectProps.speed = 25;
    tc->moveEffectProps.interval = 0.1f;
    // A scale from (1, 1) to (1, 3) at 25: also t = 0.25 per step.
    tc->scaleEffectProps.minScale = {1, 1};
    tc->scaleEffectProps.maxScale = {1, 3};
    tc->scaleEffectProps.speed = 25;
    // Both waits of 0.1 s last 5 frames of kDt.
    tc->scaleEffectProps.delayToReturnToMinScale = 0.1f;
    tc->scaleEffectProps.timeToRestart = 0.1f;
    tc->rotateEffectProps.startQuaternion = {0, 0, 0};
    tc->rotateEffectProps.endQuaternion = {0, 0, 40};
    // The turn is 40 degrees, so 500 / 40 * 0.02 again gives t = 0.25 per step.
    tc->rotateEffectProps.speed = 500;
    return tc;
  }
  static float X(const TweenyController* tc) { return tc->gameObject()->transform().localPosition().x; }
  // x of the object after each of `frames` frames.
  static std::vector<float> TraceX(TweenyController* tc, int frames) {
    // Steps before it samples, so what ExecuteEffect wrote during its own call is not in the
    // trace. For the standard move that write is x = 0.5, and the trace begins at 1.
    std::vector<float> xs;
    for (int i = 0; i < frames; ++i) {
      eng::Engine::Step(kDt);
      xs.push_back(X(tc));
    }
    return xs;
  }
};

TEST_F(TweenyControllerTest, AMoveWithoutLoopEndsHiddenOnItsEndPosition) {
  TweenyController* tc = Make(TweenyEffectsName::MOVE);
  tc->gameObject()->SetActive(true);
  // A position off the line shows that the effect begins at startPosition and not where the object
  // happens to be.
  tc->gameObject()->transform().SetLocalPosition({5, 5, 5});
  tc->ExecuteEffect();
  // The start is written first, then the first step along the line; z is 0.
  EXPECT_EQ(tc->gameObject()->transform().localPosition(), (eng::Vector3{0.5f, 0, 0}));
  EXPECT_EQ(TraceX(tc, 3), (std::vector<float>{1, 1.5f, 2}));
  // The end value is reached on the third frame, but the object is hidden later, within the next
  // two frames. Code that waits for the hiding must allow for them.
  EXPECT_TRUE(tc->gameObject()->activeSelf());
  Frames(2, kDt);
  EXPECT_FALSE(tc->gameObject()->activeSelf());
  EXPECT_EQ(tc->gameObject()->transform().localPosition(), (eng::Vector3{2, 0, 0}));
}

TEST_F(TweenyControllerTest, LoopingMovesPingPongOrJumpBack) {
  // Both traces have a period of 10 frames: the move is over at frame 5, the wait takes 5 more,
  // and frame 10 already shows the first step of the next leg. With pingPong that is 2 - 0.5 =
  // 1.5; without it, x restarts at 0 and shows 0.5.
  struct Case {
    bool pingPong;
    std::vector<float> trace;
  };
  // The leg, two more steps on the end value and the 0.1 s wait, then the next leg.
  const Case cases[] = {
      {true, {1, 1.5f, 2, 2, 2, 2, 2, 2, 2, 1.5f, 1, 0.5f, 0, 0, 0}},
      {false, {1, 1.5f, 2, 2, 2, 2, 2, 2, 2, 0.5f, 1, 1.5f, 2, 2, 2}},
  };
  for (const Case& c : cases) {
    NewRun();
    TweenyController* tc = Make(TweenyEffectsName::MOVE, /*loop=*/true);
    tc->moveEffectProps.pingPong = c.pingPong;
    tc->gameObject()->SetActive(true);
    tc->ExecuteEffect();
    EXPECT_EQ(TraceX(tc, int(c.trace.size())), c.trace) << "pingPong " << c.pingPong;
    EXPECT_TRUE(tc->gameObject()->activeSelf());
  }
  // The swap persists in the settings, also across a deactivation.
  NewRun();
  // The onEnable flag starts this run, so there is no ExecuteEffect call. Ten frames are just
  // enough to enter the second leg, where the swapped ends can be seen in the settings.
  TweenyController* tc = Make(TweenyEffectsName::MOVE, true, /*onEnable=*/true);
  tc->moveEffectProps.pingPong = true;
  tc->gameObject()->SetActive(true);
  Frames(10, kDt);
  tc->gameObject()->SetActive(false);
  EXPECT_EQ(tc->moveEffectProps.startPosition, (eng::Vector2{2, 0}));
  tc->gameObject()->SetActive(true);
  EXPECT_FLOAT_EQ(X(tc), 1.5f);  // anew from the swapped start
}

TEST_F(TweenyControllerTest, AMoveFreezesWhileTheTimeIsStopped) {
  TweenyController* tc = Make(TweenyEffectsName::MOVE);
  tc->gameObject()->SetActive(true);
  tc->ExecuteEffect();
  // Stopped time gives no physics steps. The 20 frames are not made up for afterwards: the first
  // frame at normal scale moves x by a single step, from 0.5 to 1.
  eng::Time::SetTimeScale(0);
  Frames(20, kDt);
  EXPECT_FLOAT_EQ(X(tc), 0.5f);
  eng::Time::SetTimeScale(1);
  Frames(1, kDt);
  EXPECT_FLOAT_EQ(X(tc), 1);
}

TEST_F(TweenyControllerTest, AScaleWithoutLoopEndsHiddenOnItsLastScale) {
  for (bool returns : {false, true}) {
    NewRun();
    TweenyController* tc = Make(TweenyEffectsName::SCALE);
    tc->scaleEffectProps.returnToMinScale = returns;
    tc->gameObject()->SetActive(true);
    tc->ExecuteEffect();
    // The scale settings are two-dimensional, so the effect writes z = 0, and the scales expected
    // below keep that 0.
    EXPECT_EQ(tc->gameObject()->transform().localScale().z, 0);
    // 30 frames are 0.6 s, enough for the growth, the 0.1 s delay and the way back when
    // returnToMinScale is set.
    Frames(30, kDt);
    EXPECT_FALSE(tc->gameObject()->activeSelf()) << returns;
    const eng::Vector3 expected = returns ? eng::Vector3{1, 1, 0} : eng::Vector3{1, 3, 0};
    EXPECT_EQ(tc->gameObject()->transform().localScale(), expected) << returns;
  }
}

TEST_F(TweenyControllerTest, AScaleDrawsItsLargeScaleAndSpeedPerRun) {
  // The draw is added to both axes of maxScale: 0.5 would give (1.5, 3.5), and -0.5 would give
  // (0.5, 2.5). The results stay readable in the settings after ExecuteEffect, which is what the
  // loop checks.
  TweenyController* tc = Make(TweenyEffectsName::SCALE, /*loop=*/true);
  tc->scaleEffectProps.offsetMaxScale = 0.5f;
  tc->scaleEffectProps.offsetSpeed = 3;
  tc->gameObject()->SetActive(true);
  std::set<float> drawn;
  for (int run = 0; run < 5; ++run) {
    tc->ExecuteEffect();
    const ScaleEffectProps& p = tc->scaleEffectProps;
    EXPECT_LE(std::abs(p.randomMaxScale), 0.5f);
    EXPECT_EQ(p.finalMaxScale, (eng::Vector2{1 + p.randomMaxScale, 3 + p.randomMaxScale}));
    // The 2 is the distance from minScale (1, 1) to maxScale (1, 3). A drawn speed of 28 gives a
    // step of 0.28 and 22 gives 0.22, whatever large scale was drawn.
    EXPECT_LE(std::abs(p.finalSpeed - p.speed), 3);
    // The pace is measured on maxScale, not on the drawn one.
    EXPECT_FLOAT_EQ(p.step, p.finalSpeed / 2 * 0.02f);
    drawn.insert(p.randomMaxScale);
    // Deactivating ends the looping run before the next one begins; otherwise two runs would work
    // on the same settings. onEnable is off here, so activating the object does not start a run by
    // itself.
    tc->gameObject()->SetActive(false);
    tc->gameObject()->SetActive(true);
  }
  // More than one distinct value in five runs shows that the offset is drawn anew and not kept
  // from the first run.
  EXPECT_GT(drawn.size(), 1u);
}

TEST_F(TweenyControllerTest, ALoopingScaleRepeatsOnlyWhileEnabled) {
  TweenyController* tc = Make(TweenyEffectsName::SCALE, /*loop=*/true);
  tc->gameObject()->SetActive(true);
  tc->ExecuteEffect();
  Frames(5, kDt);  // grown
  EXPECT_EQ(tc->gameObject()->transform().localScale(), (eng::Vector3{1, 3, 0}));
  Frames(5, kDt);  // 0.1 s later: restarted from the small scale
  EXPECT_EQ(tc->gameObject()->transform().localScale(), (eng::Vector3{1, 1.5f, 0}));
  // Disabled (object still active): the current run ends without a repeat.
  tc->SetEnabled(false);
  // With a period of 10 frames, a loop still alive would restart on the last of these 20 frames
  // and show y = 1.5. The full scale of 3 therefore proves that the repeat was dropped. Unlike a
  // run without loop, this one leaves the object visible.
  Frames(20, kDt);
  EXPECT_EQ(tc->gameObject()->transform().localScale(), (eng::Vector3{1, 3, 0}));
  EXPECT_TRUE(tc->gameObject()->activeSelf());
}

TEST_F(TweenyControllerTest, ARotationRepeatsForeverEvenWithoutLoop) {
  TweenyController* tc = Make(TweenyEffectsName::ROTATE);
  tc->gameObject()->SetActive(true);
  tc->ExecuteEffect();
  // 40 degrees at 500 per second: t grows by 0.25 per step.
  std::vector<float> zs;
  for (int i = 0; i < 12; ++i) {
    eng::Engine::Step(kDt);
    zs.push_back(tc->gameObject()->transform().localEulerZ());
  }
  // The period is 6 frames, as no wait follows the leg. ExecuteEffect itself writes 10, the trace
  // goes on from 20 to 40, holds 40 for two more frames, then shows 10 again as the first step of
  // the next turn.
  EXPECT_EQ(zs, (std::vector<float>{20, 30, 40, 40, 40, 10, 20, 30, 40, 40, 40, 10}));
  EXPECT_TRUE(tc->gameObject()->activeSelf());
}

TEST_F(TweenyControllerTest, ScaleAndRotateRunTogetherAndStopTogether) {
  TweenyController* tc = Make(TweenyEffectsName::SCALE_AND_ROTATE);
  tc->gameObject()->SetActive(true);
  tc->ExecuteEffect();
  eng::Engine::Step(kDt);
  EXPECT_FLOAT_EQ(tc->gameObject()->transform().localScale().y, 2);
  EXPECT_FLOAT_EQ(tc->gameObject()->transform().localEulerZ(), 20);
  Frames(10, kDt);
  // The rotation has no end of its own, so hiding the object is what stops it. The assertion
  // guards the comparison below, which means nothing while the object is active.
  ASSERT_FALSE(tc->gameObject()->activeSelf());  // the scale ended and hid the object
  const float z = tc->gameObject()->transform().localEulerZ();
  Frames(20, kDt);
  EXPECT_EQ(tc->gameObject()->transform().localEulerZ(), z);  // so the rotation stopped
}

TEST_F(TweenyControllerTest, StartFlagsRunTheEffectOnEnableAndOnStart) {
  struct Case {
    bool onEnable, onStart;
    // A run writes t = 0.25 as it begins, and a step in the same frame makes it 0.5, whether it
    // began on enable or on start. With both flags, t is 0.25 from the run begun on start plus
    // 0.25 from each of the two routines, which is 0.75.
    float tAfterFirstFrame;  // two runs side by side share and advance t twice
  };
  const Case cases[] = {{false, false, 0}, {true, false, 0.5f}, {false, true, 0.5f}, {true, true, 0.75f}};
  for (const Case& c : cases) {
    NewRun();
    TweenyController* tc = Make(TweenyEffectsName::MOVE, false, c.onEnable, c.onStart);
    tc->gameObject()->SetActive(true);
    eng::Engine::Step(kDt);
    EXPECT_FLOAT_EQ(tc->moveEffectProps.t, c.tAfterFirstFrame) << c.onEnable << c.onStart;
  }
}

TEST_F(TweenyControllerTest, TheImageRouletteSlowsDownAndStops) {
  // The roulette's sounds go through the sound manager, so this test builds one with just an
  // effects source; the recorder then supplies the times and volumes checked below.
  auto* smGo = eng::GameObject::Create("SoundManager");
  auto* sfx = smGo->AddComponent<eng::AudioSource>();
  SoundManager* sm = smGo->AddComponent<SoundManager>();
  sm->sourceSfx = sfx;

  TweenyController* tc = Make(TweenyEffectsName::CHANGE_IMAGES);
  auto* image = tc->gameObject()->AddComponent<eng::Image>();
  // A reference to the component's own settings, not a copy: the routine updates
  // actualTimeToChange and resultBomb while the test reads them.
  ChangeImagesEffectProps& p = tc->changeImagesEffectProps;
  p.images = {"bomb/a", "bomb/b", "bomb/c"};
  p.maxTimeToChange = 1.5f;
  p.minTimeToChange = 0.5f;
  p.decrementalTime = 0.5f;
  p.minTimeDuration = 1;
  p.changesImagesSfx = Clip("sfx/tick", 0.05f);
  p.changesImagesFinalSfx = Clip("sfx/ding", 0.3f);
  tc->gameObject()->SetActive(true);

  std::vector<std::string> shown;
  std::vector<float> changeTimes;
  tc->ExecuteEffect();
  // The waits add up to 6.43 / 3, about 2.1 s, so 500 frames (5 s) leave ample room while still
  // ending the test if the final sound never comes.
  for (int frame = 0; frame < 500 && Recorder().PlayCount("sfx/ding") == 0; ++frame) {
    // Takes one sample per tick: the first right after ExecuteEffect, the later ones when the tick
    // count has passed the number of samples. Checking before the step reads the state left by the
    // frame that made the change.
    if (shown.empty() || shown.size() < std::size_t(Recorder().PlayCount("sfx/tick"))) {
      shown.push_back(image->sprite);
      changeTimes.push_back(p.actualTimeToChange);
    }
    eng::Engine::Step(0.01);
  }
  // The time falls by decrementalTime until it is below minTimeToChange (1.49, 0.99, 0.49), holds
  // there for three changes, then climbs by the same amount. The next value, 1.99, is past
  // maxTimeToChange and comes with the final sound instead of another tick.
  const std::vector<float> expected{1.49f, 0.99f, 0.49f, 0.49f, 0.49f, 0.99f, 1.49f};
  ASSERT_EQ(changeTimes.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(changeTimes[i], expected[i], 1e-5) << i;
  EXPECT_NEAR(p.actualTimeToChange, 1.99f, 1e-5);
  for (std::size_t i = 1; i < shown.size(); ++i) EXPECT_NE(shown[i], shown[i - 1]) << i;
  EXPECT_EQ(p.resultBomb, image->sprite);

  // Each change waits a third of its change time (game time, frames of 0.01 s).
  std::vector<double> ticks;
  double ding = 0;
  for (const eng::AudioEvent& e : Recorder().events()) {
    if (e.kind != eng::AudioEvent::Kind::Play) continue;
    if (e.clip == "sfx/tick") {
      ticks.push_back(e.time);
      EXPECT_FLOAT_EQ(e.volume, 0.7f);
    }
    if (e.clip == "sfx/ding") {
      ding = e.time;
      EXPECT_FLOAT_EQ(e.volume, 1);
    }
  }
  // The final sound closes the last wait, so seven ticks give seven gaps. A wait ends on a whole
  // frame and can run up to 0.01 s over: 1.49 / 3 = 0.497 s becomes about 0.50 s. Hence the
  // tolerance of just over one frame.
  ticks.push_back(ding);
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(ticks[i + 1] - ticks[i], expected[i] / 3, 0.0101) << i;
}

TEST_F(TweenyControllerTest, OneSpriteRouletteShowsItAtEveryChange) {
  TweenyController* tc = Make(TweenyEffectsName::CHANGE_IMAGES);
  auto* image = tc->gameObject()->AddComponent<eng::Image>();
  ChangeImagesEffectProps& p = tc->changeImagesEffectProps;
  // With a single sprite there is no different one to change to, so the rule that neighbours
  // differ cannot hold. The roulette must still finish, fill resultBomb and report no error.
  p.images = {"bomb/only"};
  p.maxTimeToChange = 0.3f;
  p.minTimeToChange = 0.1f;
  p.decrementalTime = 0.1f;
  p.minTimeDuration = 0.2f;
  tc->gameObject()->SetActive(true);
  tc->ExecuteEffect();
  Frames(200, 0.01);
  EXPECT_EQ(image->sprite, "bomb/only");
  EXPECT_EQ(p.resultBomb, "bomb/only");
  EXPECT_TRUE(errors.empty());
}

// --- the routines for code ---

class FromCodeTest : public TweenyControllerTest {
 protected:
  void SetUp() override {
    TweenyControllerTest::SetUp();
    // The routines are static and act on the object passed to them. Running them on a separate
    // object lets them outlive the target, which the test with the destroyed target relies on.
    runner = eng::GameObject::Create("Runner")->AddComponent<TweenyController>();
    target = eng::GameObject::Create("Target");
  }
  TweenyController* runner = nullptr;
  eng::GameObject* target = nullptr;
};

// The distance includes z here: from (0, 0, 0) to (2, 0, 2) it is 2 * sqrt(2), and a speed of 25 *
// sqrt(2) brings t back to 0.25 per step.
TEST_F(FromCodeTest, MovesStepPerPhysicsStepAndEndExactly) {
  // Local position, its first write already one step along the line.
  eng::Coroutine move = runner->StartCoroutine(
      TweenyController::MoveEffectFromCodeRT(target->transform(), {0, 0, 0}, {2, 0, 2}, 25 * 1.4142135f));
  EXPECT_NEAR(target->transform().localPosition().x, 0.5f, 1e-5);
  EXPECT_NEAR(target->transform().localPosition().z, 0.5f, 1e-5);
  eng::Time::SetTimeScale(0);
  Frames(10, kDt);
  EXPECT_NEAR(target->transform().localPosition().x, 0.5f, 1e-5);
  eng::Time::SetTimeScale(1);
  Frames(5, kDt);
  EXPECT_FALSE(move.IsRunning());
  EXPECT_EQ(target->transform().localPosition(), (eng::Vector3{2, 0, 2}));

  // World position at the fixed 8 units per second: 0.16 units per step.
  auto* parent = eng::GameObject::Create("Parent");
  // The parent's offset of 10 tells world from local position: a routine that wrote local values
  // would put the target near x = 10.16 instead of 0.16.
  parent->transform().SetLocalPosition({10, 0, 0});
  target->SetParent(parent, false);
  move = runner->StartCoroutine(TweenyController::MoveEffectFromCode(target, {0, 0, 0}, {1.6f, 0, 0}));
  EXPECT_NEAR(target->transform().position().x, 0.16f, 1e-5);
  // The 1.6 units take ten steps of 0.16. The first is made inside StartCoroutine and nine follow
  // here, so the target has arrived while the routine still needs a frame or two to end.
  Frames(9, kDt);
  EXPECT_TRUE(move.IsRunning());
  Frames(2, kDt);
  EXPECT_FALSE(move.IsRunning());
  EXPECT_NEAR(target->transform().position().x, 1.6f, 1e-5);
}

TEST_F(FromCodeTest, ScalesEndOnTheirLastLeg) {
  struct Case {
    bool loop;
    int framesToEnd;
    eng::Vector3 end;
  };
  // (1, 1) to (1, 3) at 25: t grows by 0.25 per step; four legs with loop.
  const Case cases[] = {{false, 5, {1, 3, 0}}, {true, 20, {1, 1, 0}}};
  for (const Case& c : cases) {
    target->transform().SetLocalScale({7, 7, 7});
    eng::Coroutine scale =
        runner->StartCoroutine(TweenyController::ScaleEffectFromCode(target, {1, 1}, {1, 3}, 25, c.loop));
    EXPECT_EQ(target->transform().localScale(), (eng::Vector3{1, 1.5f, 0}));
    // Checking one frame before the end and again on it pins the exact length, so an extra or
    // missing step in a leg fails the test.
    Frames(c.framesToEnd - 1, kDt);
    EXPECT_TRUE(scale.IsRunning()) << c.loop;
    Frames(1, kDt);
    EXPECT_FALSE(scale.IsRunning()) << c.loop;
    EXPECT_EQ(target->transform().localScale(), c.end) << c.loop;
  }
  // The distance is 2 * sqrt(3), so this speed reduces to 12.5 * 0.02 = 0.25 per step. This
  // variant also scales z, where the two-dimensional one sets it to 0.
  eng::Coroutine v3 = runner->StartCoroutine(
      TweenyController::ScaleEffectFromCodeV3(target, {1, 1, 1}, {3, 3, 3}, 2 * 1.7320508f * 12.5f));
  Frames(5, kDt);
  EXPECT_FALSE(v3.IsRunning());
  EXPECT_EQ(target->transform().localScale(), (eng::Vector3{3, 3, 3}));
  // 40 degrees at 500 per second step by 10, so the first write is 20. Unlike the ROTATE effect,
  // this routine ends after one turn.
  eng::Coroutine turn =
      runner->StartCoroutine(TweenyController::RotateEffectFromCode(target, {0, 0, 10}, {0, 0, 50}, 500));
  EXPECT_FLOAT_EQ(target->transform().localEulerZ(), 20);
  Frames(5, kDt);
  EXPECT_FALSE(turn.IsRunning());
  EXPECT_EQ(target->transform().localEulerZ(), 50);
}

// Equal ends make the distance zero, and the pace is a division by it. The position must still
// come out exactly as given, with the routine over one step later.
TEST_F(FromCodeTest, EqualEndsFinishAtTheNextStepAndAGoneTargetEndsTheRoutine) {
  eng::Coroutine move =
      runner->StartCoroutine(TweenyController::MoveEffectFromCodeRT(target->transform(), {1, 1, 0}, {1, 1, 0}, 5));
  EXPECT_EQ(target->transform().localPosition(), (eng::Vector3{1, 1, 0}));
  Frames(1, kDt);
  EXPECT_FALSE(move.IsRunning());

  // 9 units at 1 per second would take 9 s, so the target is destroyed well before the move could
  // end. The runner is still alive, so the routine has to notice the loss itself.
  move = runner->StartCoroutine(TweenyController::MoveEffectFromCodeRT(target->transform(), {0, 0, 0}, {9, 0, 0}, 1));
  eng::Destroy(target);
  Frames(3, kDt);
  EXPECT_FALSE(move.IsRunning());
  EXPECT_TRUE(errors.empty());
}

TEST_F(FromCodeTest, FadesRunOnRealTimeAndEndOnTheirAlpha) {
  auto* sr = target->AddComponent<eng::SpriteRenderer>();
  // Red shows that the sprite fade replaces the colour with white, while the text fade below keeps
  // its own colour and changes just the alpha.
  sr->color = {1, 0, 0, 1};
  auto* textGo = eng::CreateUiObject("Label");
  auto* text = textGo->AddComponent<eng::Text>();
  text->color = {0.2f, 0.4f, 0.6f, 1};
  auto* outline = textGo->AddComponent<eng::Outline>();

  eng::Time::SetTimeScale(0);  // a pause does not stop them
  // 0.125 s in frames of 1/32 s: t grows by 0.25 per frame.
  eng::Coroutine srFade = runner->StartCoroutine(TweenyController::FadeToSRFromCode(sr, 0, 0.125f));
  EXPECT_EQ(sr->color, (eng::Color{1, 1, 1, 1}));  // white at once
  runner->StartCoroutine(TweenyController::FadeToTFromCode(text, 0.2f, 0.125f));
  runner->StartCoroutine(TweenyController::FadeToOFromCode(outline, 1, 0.125f));
  // 1/32 s and 0.125 s are exact in binary, so alphas such as 0.75 can be compared with EXPECT_EQ.
  Frames(1, 0.03125);
  EXPECT_EQ(sr->color.a, 0.75f);
  Frames(2, 0.03125);
  EXPECT_EQ(sr->color.a, 0.25f);
  EXPECT_TRUE(srFade.IsRunning());
  // The fourth frame both lands on the target alpha and ends the routine, with none of the extra
  // frames that the physics-stepped routines need.
  Frames(1, 0.03125);
  EXPECT_FALSE(srFade.IsRunning());
  EXPECT_EQ(sr->color, (eng::Color{1, 1, 1, 0}));
  EXPECT_EQ(text->color, (eng::Color{0.2f, 0.4f, 0.6f, 0.2f}));
  EXPECT_EQ(outline->effectColor, (eng::Color{0, 0, 0, 1}));
}

}  // namespace
