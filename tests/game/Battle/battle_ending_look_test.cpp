// How the battle scene shows its last seconds and its end: the countdown's
// warning, blinking and alarm in the last 30 s, and the fortresses' defeat:
// a fallen fortress leaves a ruin with smoke and debris; a fortress beaten
// on time stays, darkened, with its health bar. Clocks are driven by frames.
#include <eng/animation.h>
#include <eng/audio.h>
#include <eng/render.h>
#include <eng/ui.h>

#include <string>

#include "Game/DisplayFortress.h"
#include "Managers/Messages.h"
#include "UI/UiKit.h"
#include "battle_fixture.h"
#include "scenes/CountdownBlink.h"
#include "scenes/FortressPicture.h"

namespace {

// The drawings and sounds are the authored ones, read from the data folder.
class BattleEndingLook : public BattleFixture {
 protected:
  // The base SetUp runs first because it resets the engine and builds the game state; only then
  // are the current art and audio folders remembered and replaced. The tests that start several
  // battles call BattleFixture::SetUp directly instead of this override, since running it again
  // could remember the test folder as the previous one.
  void SetUp() override {
    BattleFixture::SetUp();
    previousArt = eng::ArtLibrary::Default().dataDirectory();
    previousAudio = eng::AudioLibrary::Default().dataDirectory();
    eng::ArtLibrary::Default().SetDataDirectory(VELLMORA_TEST_DATA_DIR);
    eng::AudioLibrary::Default().SetDataDirectory(VELLMORA_TEST_DATA_DIR);
  }
  // Both libraries are reached through Default(), so their folders outlast a single test. They are
  // put back here so that later tests find what was set before.
  void TearDown() override {
    eng::ArtLibrary::Default().SetDataDirectory(previousArt);
    eng::AudioLibrary::Default().SetDataDirectory(previousAudio);
    BattleFixture::TearDown();
  }
  std::filesystem::path previousArt, previousAudio;

  // The language goes into the state before the scene is built, so the battle starts with it. In
  // the cases below 0 is Spanish and 1 is English. The result is null when no controller came up,
  // which the callers assert.
  ManageGame* Battle(int language = 1) {
    state->languageDetected = language;
    ManageGame* built = BuildCampaignBattle(3);
    StepFrames(2);  // the controller starts the countdown
    return built;
  }
  // Looks the canvas up again on each call, so it stays right after a test has rebuilt the battle.
  // It gives null without a canvas, so it is dereferenced only after Battle() has succeeded.
  static eng::GameObject* Timer() {
    eng::GameObject* canvas = eng::GameObject::FindByName("CanvasGame");
    return canvas ? canvas->Find("Timer") : nullptr;
  }
};

// ---- the countdown's last seconds ----

struct CountdownCase {
  float at;  // seconds left when looked at
  bool warning;
  bool blinking;
  bool alarm;
};

// One running clock is taken through all the cases, so they must be listed from most to least time
// left; a case with more time than the one before would be looked at too late.
TEST_F(BattleEndingLook, TheLastSecondsWarnBlinkAndSoundTheAlarm) {
  ASSERT_NE(Battle(), nullptr);
  ASSERT_TRUE(timer()->_timerIsRunning);
  eng::GameObject* warning = Timer()->Find("SecondsLeft");
  eng::GameObject* alarmObject = Timer()->Find("TimeOutSfx");
  eng::Text* text = timer()->_timerText.get();
  ASSERT_NE(warning, nullptr);
  ASSERT_NE(alarmObject, nullptr);
  ASSERT_NE(text, nullptr);
  auto* alarm = alarmObject->GetComponent<eng::AudioSource>();
  ASSERT_NE(alarm, nullptr);
  EXPECT_FALSE(alarm->clip) << "read only when the alarm first sounds";
  // Taken before the blinking starts, as the reference for the steady text both above 30 s and
  // after the elixir.
  const eng::Color steady = text->color;

  // Starting at 32 s leaves about one second to the first case at 31, instead of stepping through
  // the whole battle.
  timer()->SetRemainingTime(32);
  // The cases bracket each change: blinking begins between 31 and 29 and goes on, the warning is
  // gone somewhere between 27.1 and 25, and the alarm begins between 12 and 10.
  const CountdownCase cases[] = {
      {31, false, false, false}, {29, true, true, false},  {27.1f, true, true, false},
      {25, false, true, false},  {12, false, true, false}, {10, false, true, true},
  };
  for (const CountdownCase& c : cases) {
    // The limit of 40 s is 2400 frames. The longest wait, from 25 down to 12, needs about 13 s, so
    // reaching the limit means the clock has stopped.
    ASSERT_TRUE(StepUntil([&] { return timer()->GetRemainingTime() <= c.at; }, 40)) << c.at;
    EXPECT_EQ(warning->activeInHierarchy(), c.warning) << c.at;
    EXPECT_EQ(timer()->timerBlinking, c.blinking) << c.at;
    // Looked at over one blink cycle: bright and dim both show while it blinks.
    bool bright = false, dim = false;
    // The division is cut down to whole frames, so two more are stepped to be sure a full cycle is
    // seen.
    for (int i = 0; i < int(CountdownBlink::kBlinkLength / kFrame) + 2; ++i) {
      StepFrames(1);
      bright = bright || text->color.a == 1;
      dim = dim || text->color.a < 0.5f;
    }
    // A steady text may be bright but is not also dim, so only the two together prove a blink.
    EXPECT_EQ(bright && dim, c.blinking) << c.at;
    if (!c.blinking) {
      EXPECT_EQ(text->color, steady) << c.at;
    }
    // The object and its source are checked apart, because an active object alone does not prove
    // that a sound is playing.
    EXPECT_EQ(alarmObject->activeInHierarchy(), c.alarm) << c.at;
    EXPECT_EQ(alarm->isPlaying(), c.alarm) << c.at;
  }
  ASSERT_TRUE(alarm->clip);
  EXPECT_EQ(alarm->clip->key(), "battle/time_alarm");
  EXPECT_FALSE(alarm->clip->missing()) << "the alarm is synthesized from data/audio";
  EXPECT_GT(alarm->clip->length(), 0.2f);
  EXPECT_TRUE(alarm->loop);

  // A time elixir silences the alarm and the text stands still in its colour again.
  Post(Msg::TimeElixirUsed);
  StepFrames(2);
  EXPECT_FALSE(alarm->isPlaying());
  EXPECT_FALSE(timer()->timerBlinking);
  EXPECT_EQ(text->color, steady);
}

TEST_F(BattleEndingLook, TheWarningSpeaksThePlayersLanguage) {
  const std::pair<int, const char*> cases[] = {{0, "¡Quedan 30 segundos!"}, {1, "30 seconds left!"}};
  for (const auto& [language, shown] : cases) {
    BattleFixture::SetUp();  // a new game state for each language
    ASSERT_NE(Battle(language), nullptr);
    // 29.5 s lies just inside the time in which the warning shows, and two frames are enough for
    // it to appear.
    timer()->SetRemainingTime(29.5f);
    StepFrames(2);
    eng::GameObject* label = Timer()->Find("SecondsLeft/Text");
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(label->activeInHierarchy());
    EXPECT_EQ(ui::ShownText(label), shown) << language;
  }
}

TEST_F(BattleEndingLook, MutedEffectsLeaveTheAlarmSilent) {
  // The mute is answered through this hook, set before the battle is built so that it holds from
  // the first frame.
  BattleState::onIsSfxMuted = [] { return true; };
  ASSERT_NE(Battle(), nullptr);
  // 9 s is below the 10 s at which the unmuted battle sounds its alarm, so silence here can be put
  // down to the mute.
  timer()->SetRemainingTime(9);
  StepFrames(5);
  EXPECT_TRUE(timer()->timerBlinking) << "the countdown did reach its last seconds";
  EXPECT_FALSE(Timer()->Find("TimeOutSfx")->GetComponent<eng::AudioSource>()->isPlaying());
}

// ---- the fortresses' defeat ----

struct Look {
  eng::SpriteRenderer* picture;
  eng::GameObject* ruin;
  eng::ParticleSystem* smoke;
  eng::ParticleSystem* debris;
  eng::Image* bar;
};

// Look l{} starts every pointer at null, and a part that is not found stays null. Callers
// therefore assert the parts they use before reading them.
Look LookOf(eng::GameObject* variant) {
  Look l{};
  if (!variant) return l;
  if (eng::GameObject* p = variant->Find("Picture")) l.picture = p->GetComponent<eng::SpriteRenderer>();
  l.ruin = variant->Find("Ruin");
  if (eng::GameObject* s = variant->Find("FallEffect/Smoke")) l.smoke = s->GetComponent<eng::ParticleSystem>();
  if (eng::GameObject* d = variant->Find("FallEffect/Debris")) l.debris = d->GetComponent<eng::ParticleSystem>();
  if (eng::GameObject* b = variant->Find("HealthBarCanvas/HealthBar")) l.bar = b->GetComponent<eng::Image>();
  return l;
}

struct FallCase {
  const char* label;
  bool playerSide;
};

// Runs the same fall for both sides, each in a battle of its own, and compares the parts before
// the blow, shortly after it and once the smoke has cleared.
TEST_F(BattleEndingLook, AFallenFortressLeavesARuinWithSmokeAndDebris) {
  const FallCase cases[] = {{"enemy", false}, {"player", true}};
  for (const FallCase& c : cases) {
    BattleFixture::SetUp();
    ASSERT_NE(Battle(), nullptr) << c.label;
    eng::GameObject* variant = c.playerSide ? fortress()->PlayerFortressObject() : fortress()->EnemyFortressObject();
    auto* df = variant->GetComponent<DisplayFortress>();
    const Look look = LookOf(variant);
    ASSERT_TRUE(look.picture && look.ruin && look.smoke && look.debris) << c.label;
    EXPECT_TRUE(look.picture->enabled()) << c.label;
    EXPECT_FALSE(look.ruin->activeInHierarchy()) << c.label;
    EXPECT_EQ(look.smoke->particleCount() + look.debris->particleCount(), 0) << c.label;

    // The blow exceeds the full health by 10, so the fortress falls whatever its level gives it:
    // with 500 health it would end at -10.
    df->UpdateHealthAndShowText(int(df->totalHealth) + 10, {1, 1, 1, 1});
    ASSERT_FALSE(df->pictureShown) << c.label << ": the fortress did fall";
    StepFrames(3);
    EXPECT_FALSE(look.picture->enabled()) << c.label << ": the fortress's drawing is gone";
    ASSERT_TRUE(look.ruin->activeInHierarchy()) << c.label;
    auto* ruin = look.ruin->GetComponent<eng::SpriteRenderer>();
    ASSERT_NE(ruin, nullptr);
    EXPECT_EQ(ruin->sprite, "ruins/fortress");
    for (const char* key : {"ruins/fortress", "ruins/smoke", "ruins/debris"})
      EXPECT_TRUE(eng::ArtLibrary::Default().Has(key)) << key;
    EXPECT_GT(ruin->spriteWorldSize().x, 2) << "the ruin is drawn as wide as a fortress";
    EXPECT_TRUE(ruin->enabled());
    // The enemy side is mirrored, which shows as a negative x scale; the player's ruin must keep a
    // positive one.
    EXPECT_EQ(ruin->transform().lossyScale().x < 0, !c.playerSide) << c.label << ": it faces as the fortress did";
    EXPECT_GT(look.smoke->particleCount(), 0) << c.label;
    EXPECT_GT(look.debris->particleCount(), 0) << c.label;
    EXPECT_EQ(look.picture->GetComponent<FortressPicture>()->look(), FortressPicture::Look::Fallen);
    // The smoke clears after a few seconds; the ruin stays.
    Step(5);
    EXPECT_EQ(look.smoke->particleCount() + look.debris->particleCount(), 0) << c.label;
    EXPECT_TRUE(look.ruin->activeInHierarchy()) << c.label;
  }
}

// A time-out is a defeat without a fall, so the picture, bar and remaining health stay, and only
// the tint and smoke tell of it.
TEST_F(BattleEndingLook, BeatenOnTimeTheFortressStaysWithItsBar) {
  ASSERT_NE(Battle(), nullptr);
  auto* own = fortress()->PlayerFortressObject()->GetComponent<DisplayFortress>();
  const Look look = LookOf(own->gameObject());
  ASSERT_TRUE(look.picture && look.ruin && look.bar);
  // A quarter of the health is taken so the bar is neither full nor empty: with 400 health, 100
  // goes and the fill is about 0.75. A later reset or emptying of the bar would then be noticed.
  own->UpdateHealthAndShowText(int(own->totalHealth / 4), {1, 1, 1, 1});
  const float fill = look.bar->fillAmount;
  ASSERT_GT(fill, 0.5f);
  ASSERT_LT(fill, 1.f);

  // 0.01 s is less than one frame of 1/60 s, so the countdown runs out almost at once.
  timer()->SetRemainingTime(0.01f);
  ASSERT_TRUE(StepUntil([&] { return !own->pictureShown; }, 1)) << "the time-out did take the fortress down";
  StepFrames(3);
  EXPECT_TRUE(look.picture->enabled()) << "the fortress does not vanish";
  EXPECT_EQ(look.picture->color, FortressPicture::kBeatenTint);
  EXPECT_FALSE(look.ruin->activeInHierarchy());
  EXPECT_GT(look.smoke->particleCount(), 0);
  EXPECT_TRUE(look.bar->gameObject()->activeInHierarchy());
  EXPECT_FLOAT_EQ(look.bar->fillAmount, fill) << "the bar still shows the health left";
  EXPECT_EQ(look.picture->GetComponent<FortressPicture>()->look(), FortressPicture::Look::BeatenOnTime);

  // A revive puts the fortress back as it stood.
  fortress()->Revive();
  // Two frames are too few for the smoke to clear by itself, so the zero particle count below
  // expects the revive to remove it.
  StepFrames(2);
  EXPECT_TRUE(look.picture->enabled());
  EXPECT_EQ(look.picture->color, (eng::Color{1, 1, 1, 1}));
  EXPECT_FALSE(look.ruin->activeInHierarchy());
  EXPECT_EQ(look.smoke->particleCount() + look.debris->particleCount(), 0);
}

}  // namespace
