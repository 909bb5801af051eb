// The legacy Animation component: one-shot and looping clips, no transitions.
#include "engine/animation/animation_fixture.h"

namespace {

class LegacyAnimation : public animtest::AnimationTest {
 protected:
  // Show is added first and becomes the default clip, so Play() without a name runs it. The
  // recorder is told to listen for all four event names before any clip exists, and it is rebuilt
  // together with the object on each call.
  eng::Animation* MakeLegacy() {
    eng::GameObject* go = eng::GameObject::Create("Banner");
    recorder = go->AddComponent<animtest::Recorder>(&log);
    for (const char* h : {"start", "mid", "end", "tick"}) recorder->Listen(h);
    auto* anim = go->AddComponent<eng::Animation>();
    anim->AddClip({"Show", 1, false, {{0, "start"}, {0.5f, "mid"}, {1, "end"}}});
    anim->AddClip({"Blink", 0.5f, true, {{0.25f, "tick"}}});
    return anim;
  }
};

TEST_F(LegacyAnimation, PlayRunsTheFirstClipOnceThenStopsAndRewinds) {
  eng::Animation* anim = MakeLegacy();
  EXPECT_EQ(anim->clip, "Show");
  EXPECT_FALSE(anim->isPlaying());
  ASSERT_TRUE(anim->Play());
  EXPECT_TRUE(anim->isPlaying());
  EXPECT_TRUE(anim->IsPlaying("Show"));
  eng::Engine::Step(0.25);
  EndStep();
  eng::Engine::Step(0.25);
  EndStep();
  EXPECT_TRUE(anim->isPlaying());
  // The two steps reached 0.5 s, where mid fires. This update overshoots the 1 s end by 1.5 s, yet
  // end fires once, the clip stops and its time goes back to 0.
  anim->Update(2);
  EXPECT_EQ(log, "start|mid|end");
  EXPECT_FALSE(anim->isPlaying());
  EXPECT_EQ(anim->GetState("Show")->time, 0);
}

TEST_F(LegacyAnimation, ReversedClipPlaysFromItsEnd) {
  for (bool setTimeToLength : {true, false}) {
    SCOPED_TRACE(setTimeToLength ? "time = length" : "time left at 0");
    log.clear();
    eng::Animation* anim = MakeLegacy();
    eng::Animation::State* show = anim->GetState("Show");
    show->speed = -1;
    // At speed -1 both starts count as the end: 1 - 0.75 leaves 0.25 after the first update, and
    // the second runs past 0 and stops.
    if (setTimeToLength) show->time = show->length();
    anim->Play("Show");
    anim->Update(0.75f);
    EXPECT_TRUE(anim->isPlaying());
    EXPECT_FLOAT_EQ(show->normalizedTime(), 0.25f);
    anim->Update(0.75f);
    EXPECT_EQ(log, "end,mid,start");
    EXPECT_FALSE(anim->isPlaying());
  }
}

TEST_F(LegacyAnimation, LoopingClipKeepsPlayingUntilStopped) {
  eng::Animation* anim = MakeLegacy();
  anim->Play("Blink");
  // 1.25 s is two and a half rounds of the 0.5 s clip, so its one event is crossed three times.
  anim->Update(1.25f);
  EXPECT_EQ(log, "tick,tick,tick");
  EXPECT_TRUE(anim->isPlaying());
  anim->Stop();
  EXPECT_FALSE(anim->isPlaying());
  anim->Update(1);
  EXPECT_EQ(log, "tick,tick,tick");
}

TEST_F(LegacyAnimation, PlayingAnotherClipStopsTheFirstAndPlayingItAgainCarriesOn) {
  eng::Animation* anim = MakeLegacy();
  anim->Play("Show");
  anim->Update(0.25f);
  // Play on the clip already running keeps its time at 0.25 instead of starting over.
  anim->Play("Show");
  EXPECT_FLOAT_EQ(anim->GetState("Show")->time, 0.25f);
  anim->Play("Blink");
  EXPECT_FALSE(anim->IsPlaying("Show"));
  EXPECT_EQ(anim->GetState("Show")->time, 0);
  EXPECT_TRUE(anim->IsPlaying("Blink"));
}

TEST_F(LegacyAnimation, DisabledComponentIsFrozenAndBadInputIsReported) {
  eng::Animation* anim = MakeLegacy();
  anim->Play("Show");
  anim->SetEnabled(false);
  eng::Engine::RunFrames(10);
  EXPECT_EQ(anim->GetState("Show")->time, 0);
  EXPECT_EQ(log, "");
  EXPECT_FALSE(anim->Play("Missing"));
  EXPECT_EQ(errors.size(), 1u);
  // A refused clip is not kept: the count stays at the two from MakeLegacy.
  EXPECT_THROW(anim->AddClip({"Broken", 1, false, {{2, "late"}}}), eng::AnimationError);
  EXPECT_THROW(anim->AddClip({"", 1, false, {}}), eng::AnimationError);
  EXPECT_EQ(anim->GetClipCount(), 2);
}

TEST_F(LegacyAnimation, HandlerDestroyingTheObjectEndsTheStepSafely) {
  eng::Animation* anim = MakeLegacy();
  // Update(2) would cross all three events, but the first handler destroys the component being
  // updated. Afterwards anim dangles, so only the Ref may be asked.
  recorder->RegisterMessage("start", [anim] { eng::DestroyImmediate(anim->gameObject()); });
  eng::Ref<eng::Animation> ref(anim);
  anim->Play();
  anim->Update(2);
  EXPECT_FALSE(ref);
  EXPECT_EQ(log, "");
}

}  // namespace
