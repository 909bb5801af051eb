// A unit's bursts (blows, heal ticks, its fall, rain splashes): each unit
// keeps one object per effect however long it fights, and the objects go
// once the unit is gone and their sparks have faded.
#include <eng/render.h>

#include <string>

#include "Game/UnitEffects.h"
#include "units_fixture.h"

namespace {

using UC = ManageGameUsedCards;

class UnitEffectsTest : public UnitsTest {
 protected:
  void SetUp() override {
    UnitsTest::SetUp();
    UnitEffects::RegisterTemplates();
  }
  // Live effect objects made from that template.
  static int Count(const std::string& key) {
    int n = 0;
    for (eng::ParticleSystem* ps : eng::FindObjectsOfType<eng::ParticleSystem>(true))
      if (!ps->gameObject()->isBeingDestroyed() && ps->gameObject()->name.rfind(key, 0) == 0) ++n;
    return n;
  }
  static int CountAll() {
    int n = 0;
    for (const UnitEffects::Look& l : UnitEffects::Looks()) n += Count(l.key);
    return n;
  }
};

TEST_F(UnitEffectsTest, EveryUnitOfTheBattleShowsItsBlowsHealingAndFall) {
  const DisplayUnit* du = Spawn(MakeUnit("Look", "melee", 100, 10, 0, 0), true, 0);
  EXPECT_EQ(du->hitEffect, UnitEffects::kHit);
  EXPECT_EQ(du->breathOfLifeEffect, UnitEffects::kHeal);
  EXPECT_EQ(du->deadEffect, UnitEffects::kDeath);
  eng::ArtLibrary& art = eng::ArtLibrary::Default();
  art.SetDataDirectory(VELLMORA_TEST_DATA_DIR);
  for (const UnitEffects::Look& l : UnitEffects::Looks()) {
    EXPECT_TRUE(eng::Templates::Has(l.key)) << l.key;
    EXPECT_TRUE(art.Has(l.sprite)) << l.sprite;
  }
}

TEST_F(UnitEffectsTest, HealTicksSparkleFromOneObjectUnderTheUnit) {
  DisplayUnit* du = Spawn(MakeUnit("Healed", "melee", 1000, 10, 0, 0), true, 0);
  du->UpdateHealthAndShowText(900, eng::Color{1, 1, 1, 1});
  UC::cardsPlayer.extraHealthBySecond = 5;
  Step(30.05);
  EXPECT_FLOAT_EQ(du->runtimeHealth, 100.f + 5.f * 30.f);  // thirty ticks healed
  EXPECT_EQ(Count(UnitEffects::kHeal), 1);
  const eng::ParticleSystem* heal = du->effects().Find(UnitEffects::kHeal);
  ASSERT_NE(heal, nullptr);
  EXPECT_EQ(heal->gameObject()->parent(), du->gameObject());
  EXPECT_GT(heal->particleCount(), 0);  // the last tick's sparkles are up
  // Healing stops: no more sparkles, and the object stays for the next card.
  UC::cardsPlayer.extraHealthBySecond = 0;
  Step(2.0);
  EXPECT_EQ(heal->particleCount(), 0);
  EXPECT_EQ(Count(UnitEffects::kHeal), 1);
}

TEST_F(UnitEffectsTest, ALongMeleeLeavesOneSparkObjectPerStriker) {
  // Both strike about every 100 / 30 s for a minute and neither falls.
  DisplayUnit* hero = Spawn(MakeUnit("Hero", "melee", 1000000, 30, 0, 30), true, -0.3f);
  DisplayUnit* foe = Spawn(MakeUnit("Foe", "melee", 1000000, 30, 0, 30), false, 0.3f);
  Step(60.0);
  EXPECT_GT(TextsOf(hero).size(), 10u);
  EXPECT_GT(TextsOf(foe).size(), 10u);
  EXPECT_EQ(Count(UnitEffects::kHit), 2);
  ASSERT_NE(hero->effects().Find(UnitEffects::kHit), nullptr);
  ASSERT_NE(foe->effects().Find(UnitEffects::kHit), nullptr);
  EXPECT_NE(hero->effects().Find(UnitEffects::kHit), foe->effects().Find(UnitEffects::kHit));
  // The foe falls: its sparks on the field go after they fade, the hero's stay.
  eng::Ref<eng::GameObject> foeObject = foe->gameObject();
  foe->DieByExternalCauses();
  ASSERT_TRUE(StepUntil([&] { return !foeObject; }, 2.0));
  Step(UnitEffects::kLifetime + 0.1);
  EXPECT_EQ(Count(UnitEffects::kHit), 1);
  EXPECT_NE(hero->effects().Find(UnitEffects::kHit), nullptr);
}

struct FallCase {
  const char* label;
  const char* role;  // a ranged unit lingers 3 s for its shots
};

class UnitFallEffectsTest : public UnitEffectsTest, public ::testing::WithParamInterface<FallCase> {};

TEST_P(UnitFallEffectsTest, AFallenUnitsEffectsGoOnceTheirSparksHaveFaded) {
  DisplayUnit* victim = Spawn(MakeUnit("Victim", GetParam().role, 100, 10, 0, 0), true, 0);
  eng::Ref<eng::GameObject> victimObject = victim->gameObject();
  // It was healed before it fell.
  UC::cardsPlayer.extraHealthBySecond = 1;
  Step(1.05);
  ASSERT_EQ(Count(UnitEffects::kHeal), 1);
  UC::cardsPlayer.extraHealthBySecond = 0;
  victim->DieByExternalCauses();
  ASSERT_TRUE(StepUntil([&] { return Count(UnitEffects::kDeath) == 1; }, 2.0));
  ASSERT_TRUE(StepUntil([&] { return !victimObject; }, 4.0));
  // Its dust settles, then nothing of it is left.
  Step(UnitEffects::kLifetime + 0.1);
  EXPECT_EQ(CountAll(), 0);
}

INSTANTIATE_TEST_SUITE_P(Roles, UnitFallEffectsTest,
                         ::testing::Values(FallCase{"melee", "melee"}, FallCase{"ranged", "ranged"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(UnitEffectsTest, RainSplashesEndThemselves) {
  for (int i = 0; i < 200; ++i) UnitEffects::BurstOnce(UnitEffects::kArrowLand, {float(i % 10), 0, 0}, field);
  StepFrames(1);
  EXPECT_EQ(Count(UnitEffects::kArrowLand), 200);
  Step(UnitEffects::kLifetime + 0.1);
  EXPECT_EQ(Count(UnitEffects::kArrowLand), 0);
  // An unknown key makes nothing.
  UnitEffects::BurstOnce("unitfx/none", {0, 0, 0}, field);
  UnitEffects::Pool pool;
  pool.Burst("", {0, 0, 0}, field);
  EXPECT_EQ(pool.Find(""), nullptr);
  EXPECT_EQ(CountAll(), 0);
}

}  // namespace
