// The battle's sounds come with its templates: every unit, shot, rain and
// spell card of the authored content names its clips, and every clip it names
// is described in data/audio.
#include <eng/audio.h>
#include <eng/core.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Game/DisplayUnit.h"
#include "Game/ManageGame.h"
#include "Game/ManageGameCards.h"
#include "Game/ManageGameFortress.h"
#include "Game/ManageGameUnits.h"
#include "Scriptables/Card.h"
#include "Game/RainObject.h"
#include "Game/RainSpawner.h"
#include "battle_fixture.h"
#include "scenes/BattleSounds.h"
#include "scenes/BattleTemplates.h"

namespace {

// Checks that the sounds named by the battle's templates and cards exist in the audio library and
// can be heard. Each test starts from a campaign battle, a library loaded from the test data and a
// switched-off holder. Most tests copy templates under that holder and read the clip keys from
// their components, without playing anything. One test plays the spell cards in the running battle
// and looks at the clips the fixture recorded in sounds. The last two walk the full key list and
// the samples behind it.
class BattleSoundsTest : public BattleFixture {
 protected:
  void SetUp() override {
    BattleFixture::SetUp();
    library.SetDataDirectory(VELLMORA_TEST_DATA_DIR);
    // The message is built only when the check fails, so front() is not called on an empty list.
    ASSERT_TRUE(library.problems().empty()) << library.problems().front();
    ASSERT_NE(BuildCampaignBattle(0), nullptr);
    // Copies are made under a switched-off holder: nothing of them runs.
    holder = eng::GameObject::Create("Holder");
    // Must be off before the first copy is placed under it, or the copy would come alive in the
    // battle.
    holder->SetActive(false);
  }
  eng::GameObject* Copy(const std::string& key) { return eng::Instantiate(key, holder); }
  // A key a template names: set, and described.
  void ExpectDescribed(const std::string& key, const std::string& what) {
    // A non-fatal check, so one missing key does not hide the others in the same loop. An empty
    // key is reported once and not looked up as well.
    EXPECT_FALSE(key.empty()) << what;
    if (!key.empty()) {
      EXPECT_TRUE(library.Has(key)) << what << ": '" << key << "' is not described";
    }
  }

  eng::AudioLibrary library;
  eng::GameObject* holder = nullptr;
};

TEST_F(BattleSoundsTest, EveryUnitAttacksDiesAndMeleeUnitsStrikeWithDescribedSounds) {
  std::vector<const Unit*> all;
  for (const Unit& u : content().units.units) all.push_back(&u);
  if (content().units.unitMinionOne) all.push_back(&*content().units.unitMinionOne);
  if (content().units.unitMinionTwo) all.push_back(&*content().units.unitMinionTwo);
  ASSERT_EQ(all.size(), 69u);  // 67 units and the sorcerer's two minions
  std::set<std::string> kinds;
  for (const Unit* u : all) {
    SCOPED_TRACE(u->name);
    eng::GameObject* obj = Copy(u->unitPrefabRef);
    ASSERT_NE(obj, nullptr);
    const DisplayUnit* du = obj->GetComponent<DisplayUnit>();
    ASSERT_NE(du, nullptr);
    ExpectDescribed(du->attackSfx, "attack");
    ExpectDescribed(du->deadSFX, "death");
    // A shooter's blow is its shot's arrival; every other unit's blow sounds.
    if (!BattleTemplates::IsShooterRole(u->role)) ExpectDescribed(du->hitSfx, "blow");
    if (u->flyingUnit) ExpectDescribed(du->initialSfx, "entrance");
    // Collects the kinds met on the way. The comparison after the loop fails if a kind loses its
    // last unit or a new one appears, so the list there has to follow the content.
    kinds.insert(BattleSounds::KindOf(*u));
  }
  EXPECT_EQ(kinds, (std::set<std::string>{"flyer", "heavy", "kamikaze", "magic", "melee", "ranged", "siege"}));
}

TEST_F(BattleSoundsTest, UnitsOfOneKindSpreadOverTheirFamily) {
  // Foot soldiers are the crowd: several members of the family are heard.
  std::set<std::string> attacks, blows, deaths;
  for (const Unit& u : content().units.units) {
    // Only this kind is counted, since units of another kind would add their own clips to the sets
    // and blur the numbers below.
    if (BattleSounds::KindOf(u) != "melee") continue;
    const DisplayUnit* du = Copy(u.unitPrefabRef)->GetComponent<DisplayUnit>();
    attacks.insert(du->attackSfx);
    blows.insert(du->hitSfx);
    deaths.insert(du->deadSFX);
  }
  // Sets drop repeats, so these are numbers of different clips, however many units share them:
  // three attacks, three blows and two deaths.
  EXPECT_EQ(attacks.size(), 3u);
  EXPECT_EQ(blows.size(), 3u);
  EXPECT_EQ(deaths.size(), 2u);
}

TEST_F(BattleSoundsTest, EveryShotAndRainDropSoundsWhereTheRulesPlayIt) {
  struct ShotCase {
    const char* key;
    // When false, the launch key must be exactly empty, so a barrel that gains a launch sound
    // fails too.
    bool launch;  // the barrel's launch is its thrower's lit fuse
  };
  const ShotCase shots[] = {
      {BattleTemplates::kArrow, true},      {BattleTemplates::kPellet, true},
      {BattleTemplates::kSiegeStone, true}, {BattleTemplates::kSorcererBolt, true},
      {BattleTemplates::kBarrel, false},    {BattleTemplates::kCatapultFireball, true},
  };
  for (const ShotCase& c : shots) {
    SCOPED_TRACE(c.key);
    const Projectile* p = Copy(c.key)->GetComponent<Projectile>();
    ASSERT_NE(p, nullptr);
    if (c.launch)
      ExpectDescribed(p->originSFX, "launch");
    else
      EXPECT_EQ(p->originSFX, "");
    ExpectDescribed(p->hitSFX, "arrival");
  }
  for (const char* key : {BattleTemplates::kArrowRainDrop, BattleTemplates::kFireStormDrop}) {
    const RainObject* r = Copy(key)->GetComponent<RainObject>();
    ASSERT_NE(r, nullptr) << key;
    ExpectDescribed(r->hitSfx, key);
  }
  ManageGameCards* cards = game->manageGameCards.get();
  ASSERT_NE(cards, nullptr);
  // Both sides have their own spawners, so a sound set on the player's alone would leave the
  // enemy's rain silent.
  for (const eng::Ref<RainSpawner>& s : {cards->arrowRainSpawner_Player, cards->arrowRainSpawner_Enemy,
                                         cards->fireStormSpawner_Player, cards->fireStormSpawner_Enemy}) {
    ASSERT_TRUE(s);
    ExpectDescribed(s->projectileSound, s->gameObject()->name);
  }
  EXPECT_NE(cards->arrowRainSpawner_Player->projectileSound, cards->fireStormSpawner_Player->projectileSound);
}

TEST_F(BattleSoundsTest, EverySpellCardSoundOfTheBattleIsSetDescribedAndItsOwn) {
  const ManageGameCards* cards = game->manageGameCards.get();
  ASSERT_NE(cards, nullptr);
  using C = ManageGameCards;
  // Pointers to members let one loop read all the fields. A new card sound is checked only once it
  // is listed here.
  const std::string C::*fields[] = {
      &C::silenceSFX,         &C::breathLifeSFX,         &C::brokenArmorSFX,
      &C::burningSpiritSFX,   &C::burningSpiritVoiceSFX, &C::toxicAtmosphereVoiceSFX,
      &C::toxicAtmosphereSFX, &C::frozenSpiritSFX,       &C::frozenSpiritVoiceSFX,
      &C::wingedBootsSFX,     &C::demonRageSFX,          &C::drunkBlacksmithSFX,
      &C::flamingBladeSFX,    &C::snakeBladeVoiceSFX,    &C::ghostGuardSFX,
      &C::ghostGuardVoiceSFX, &C::ironDefenseSFX,        &C::fireDefenseSFX,
      &C::poisonDefenseSFX,   &C::swampGroundSFX,        &C::soulMateSFX,
      &C::mirrorShieldSFX,    &C::arrowRainSFX,          &C::fireStormSFX,
      &C::coinsOfCharonSFX,   &C::luckyCloverSFX,        &C::sourceOfManaSFX,
      &C::timeControlSFX,
  };
  std::set<std::string> distinct;
  for (auto field : fields) {
    ExpectDescribed(cards->*field, "a card sound");
    distinct.insert(cards->*field);
  }
  // The 28 fields must give 28 different keys. Two fields sharing a clip would leave 27 in the
  // set, and so would two left empty.
  EXPECT_EQ(distinct.size(), std::size(fields));
}

TEST_F(BattleSoundsTest, EverySpellCardIsHeardWhenPlayedWithAnAudibleClipOfItsOwn) {
  ManageGameCards* cards = game->manageGameCards.get();
  ASSERT_NE(cards, nullptr);
  // A sturdy foe on the field, for the catapult to throw at.
  eng::GameObject* foeObject = game->manageGameUnits->InstantiateUnit_Enemy(0);
  ASSERT_NE(foeObject, nullptr);
  Step(0.2);
  auto* foe = foeObject->GetComponent<DisplayUnit>();
  // Enough health to outlast all the cards played in the loop, since the catapult needs a living
  // target when its turn comes.
  foe->runtimeHealth = foe->totalHealth = 1e7f;
  ASSERT_EQ(content().cards.cards.size(), 25u);
  std::map<std::string, std::set<std::string>> heard;  // card: the spell clips it played
  for (const Card& card : content().cards.cards) {
    SCOPED_TRACE(card.cardName);
    if (card.cardName == "Fire Catapult") {
      // The foe steps up to the player's gate for the throw.
      foeObject->transform().SetPosition(cards->manageGameFortress->GetSummoningPointFortress_Player()->position() +
                                         eng::Vector3{2, 0, 0});
      ASSERT_TRUE(cards->HasFireCatapultTarget(true));
    }
    // Emptied for each card, so a clip played for the one before is not credited to this one.
    sounds.clear();
    cards->StartCardFunctionality(0, true, &card);
    // The spirits speak first and strike 1.2 s later.
    Step(2.0);
    std::set<std::string>& clips = heard[card.cardName];
    for (const auto& [clip, volume] : sounds)
      if (clip.rfind("spells/", 0) == 0) {
        clips.insert(clip);
        EXPECT_GT(volume, 0.f) << clip;
      }
    ASSERT_FALSE(clips.empty()) << "played without a sound";
    for (const std::string& clip : clips) {
      ASSERT_TRUE(library.Has(clip)) << clip << " is not described";
      float peak = 0;
      for (float v : library.Get(clip)->samples()) peak = std::max(peak, std::fabs(v));
      EXPECT_GT(peak, 0.1f) << clip << " is silent";
    }
    // Ends the card's effect before the next one starts, so the effects do not pile up over the 25
    // cards.
    cards->EndCardFunctionality(0, true, &card);
  }
  // No two cards sound alike.
  std::set<std::set<std::string>> distinct;
  // Whole sets are compared, so two cards may share a clip as long as one of them also plays
  // something else.
  for (const auto& [name, clips] : heard) distinct.insert(clips);
  EXPECT_EQ(distinct.size(), heard.size());
}

TEST_F(BattleSoundsTest, EveryKeyTheBattleCanNameIsDescribed) {
  const std::vector<std::string> keys = BattleSounds::AllKeys();
  // Without a lower bound an empty list would pass the loop below with nothing checked.
  EXPECT_GT(keys.size(), 60u);
  for (const std::string& k : keys) EXPECT_TRUE(library.Has(k)) << k;
  EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), keys.size());
}

TEST_F(BattleSoundsTest, EveryBattleSoundIsAudibleShortAndNotDistorted) {
  // Layers add up: a mix whose voices meet at their peaks is cut at full
  // scale, which sounds as crackle.
  for (const std::string& k : BattleSounds::AllKeys()) {
    const auto clip = library.Get(k);
    const std::vector<float>& s = clip->samples();
    ASSERT_FALSE(s.empty()) << k;
    float peak = 0;
    size_t cut = 0;
    for (float v : s) {
      peak = std::max(peak, std::fabs(v));
      // The comparison adds 1 for a sample at full scale in either direction and 0 for the rest.
      cut += std::fabs(v) >= 0.999f;
    }
    EXPECT_GT(peak, 0.1f) << k;
    // Fewer than one sample in 200 may be cut: a clip of 44100 samples allows at most 219. The
    // division is whole, so a clip under 200 samples gives a limit of 0 and fails even with none
    // cut.
    EXPECT_LT(cut, s.size() / 200) << k << ": " << cut << " of " << s.size() << " samples at full scale";
    EXPECT_LE(clip->length(), 2.f) << k;
  }
}

}  // namespace
