// What each card does when it starts and when it ends, for either side.
#include "Game/DisplayFortress.h"
#include "Game/ManageGame.h"
#include "Game/Projectile.h"
#include "Game/RainSpawner.h"
#include "Managers/Messages.h"
#include "Managers/NotificationCenter.h"
#include "Scriptables/SurvivalLevel.h"
#include "cards_fixture.h"

namespace {

using M = ManageGameUsedCards;
using Clip = std::string ManageGameCards::*;

// One row of the table: a card and the getter through which its effect is read back. The getter's
// flag picks the side, true for the player, and icon is an index into both rows of status icons.
struct ModifierCase {
  const char* card;
  float (*get)(bool);
  int icon;  // -1: none
  bool passive;
  // A pointer to member, so the table can name the clip field before any ManageGameCards exists;
  // the test binds it to its own object with ->*.
  Clip sound;  // nullptr: silent
  float volume;
};

float UnitsToInstantiate(bool p) {
  return float(M::GetExtraUnitsToInstantiate(p));
}

// Icons 0 to 2 are weaknesses put on the other side, 3 and 5 are strengths of the caster. The test
// relies on this split when it picks the row to check.
const ModifierCase kModifierCases[] = {
    {"Breath of Life", &M::GetExtraHealthBySecond, -1, false, &ManageGameCards::breathLifeSFX, 0.7f},
    {"Broken Armor", &M::GetExtraReduceEnemyDefense, 0, false, &ManageGameCards::brokenArmorSFX, 0.7f},
    {"Coins Of Charon", &M::GetExtraProbEnemyDropCoin, -1, true, nullptr, 0},
    {"Demon Rage", &M::GetExtraCritProb, -1, false, &ManageGameCards::demonRageSFX, 1.0f},
    {"Drunk Blacksmith", &M::GetExtraReduceEnemyDamage, 1, false, &ManageGameCards::drunkBlacksmithSFX, 0.7f},
    {"Fire Defense", &M::GetExtraFireDefense, -1, true, &ManageGameCards::fireDefenseSFX, 0.6f},
    {"Flaming Blade", &M::GetExtraFireAttack, -1, false, &ManageGameCards::flamingBladeSFX, 1.7f},
    {"Iron Defense", &M::GetExtraDefense, 3, false, &ManageGameCards::ironDefenseSFX, 1.5f},
    {"Lucky Clover", &M::GetExtraProbEnemyDropCard, -1, true, nullptr, 0},
    {"Mirror Shield", &M::GetExtraReflexPercentage, -1, false, &ManageGameCards::mirrorShieldSFX, 1.3f},
    {"Poison Defense", &M::GetExtraPoisonDefense, -1, true, &ManageGameCards::poisonDefenseSFX, 0.6f},
    {"Snake Blade", &M::GetExtraPoisonAttack, -1, false, &ManageGameCards::snakeBladeVoiceSFX, 0.7f},
    {"Soul Mate", &UnitsToInstantiate, -1, false, &ManageGameCards::soulMateSFX, 0.6f},
    {"Source of Mana", &M::GetExtraManaSpeed, -1, true, nullptr, 0},
    {"Swamp Ground", &M::GetExtraReduceEnemySpeed, 2, false, &ManageGameCards::swampGroundSFX, 0.8f},
    {"Time Control", &M::GetExtraRegenerationSpeed, -1, false, nullptr, 0},
    {"Winged Boots", &M::GetExtraSpeed, 5, false, &ManageGameCards::wingedBootsSFX, 0.8f},
};

// Counts the spirit and toxic messages with their caster flag.
class SpellListener : public eng::Component {
 public:
  std::vector<std::pair<std::string, bool>> heard;
  void Awake() override {
    for (const char* name : {Msg::UseCard_BurningSpirit, Msg::UseCard_FrozenSpirit, Msg::UseCard_ToxicAtmosphere}) {
      // The handler captures its own copy of the name, so the entry it writes doesn't depend on
      // the loop variable. A message without a flag would be recorded as false.
      std::string n = name;
      RegisterMessage(
          n, NotificationHandler([this, n](const Notification& note) { heard.emplace_back(n, note.DataOr(false)); }));
      NotificationCenter::DefaultCenter()->AddObserver(this, n);
    }
  }
};

}  // namespace

class ModifierCardTest : public CardsTest, public ::testing::WithParamInterface<ModifierCase> {};

TEST_P(ModifierCardTest, StartsAndEndsForBothSides) {
  const ModifierCase& c = GetParam();
  // The clip name is set before loading, because a passive card plays its sound as it starts
  // there.
  if (c.sound) cards->*(c.sound) = "clip";
  // Different slots and levels keep the two sides apart: mixing them up would give the wrong
  // amount wherever levels 2 and 3 differ.
  EquipPlayer(0, c.card, 2);
  EquipEnemy(1, c.card, 3);
  LoadCampaign();  // passive cards start here by themselves
  const Card* card = CardNamed(c.card);
  const float playerAmount = float(card->GetActualAmount());
  const float enemyAmount = float(card->GetActualAmountEnemy(3));
  // A timed card must add nothing until it is started. A passive one is already running after the
  // load, so starting it here would be a second start.
  if (!c.passive) {
    EXPECT_FLOAT_EQ(c.get(true), 0);
    cards->StartCardFunctionality(0, true);
    cards->StartCardFunctionality(1, false);
  }
  EXPECT_FLOAT_EQ(c.get(true), playerAmount);
  EXPECT_FLOAT_EQ(c.get(false), enemyAmount);
  if (c.sound) {
    const std::vector<std::pair<std::string, float>> expected{{"clip", c.volume}, {"clip", c.volume}};
    EXPECT_EQ(sounds, expected);
  } else {
    EXPECT_TRUE(sounds.empty());
  }
  if (c.icon >= 0) {
    const size_t i = size_t(c.icon);
    // Both sides cast it: the icon shows in both rows.
    EXPECT_TRUE(Active(cards->playerStatusIcons[i]));
    EXPECT_TRUE(Active(cards->enemyStatusIcons[i]));
    // Only the player's cast ends here; the enemy's goes on. With Broken Armor, icon 0, the enemy
    // row goes dark and the player row stays lit; with Iron Defense, icon 3, it is the reverse.
    cards->EndCardFunctionality(0, true);
    // A weakness shows in the row of the side that suffers it; a strength in the caster's.
    const bool weakness = c.icon <= 2;
    EXPECT_EQ(Active(cards->enemyStatusIcons[i]), !weakness);
    EXPECT_EQ(Active(cards->playerStatusIcons[i]), weakness);
  } else {
    for (size_t i = 0; i < 6; ++i)
      EXPECT_FALSE(Active(cards->playerStatusIcons[i]) || Active(cards->enemyStatusIcons[i]));
    cards->EndCardFunctionality(0, true);
  }
  // Ending is called for passive cards too, to show that it leaves their amount in place.
  cards->EndCardFunctionality(1, false);
  // A passive card never ends; a timed one takes back exactly what it added.
  EXPECT_FLOAT_EQ(c.get(true), c.passive ? playerAmount : 0);
  EXPECT_FLOAT_EQ(c.get(false), c.passive ? enemyAmount : 0);
}

INSTANTIATE_TEST_SUITE_P(Cards, ModifierCardTest, ::testing::ValuesIn(kModifierCases),
                         [](const ::testing::TestParamInfo<ModifierCase>& info) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, so the spaces go: "Breath of Life" becomes "BreathofLife".
                           std::string name = info.param.card;
                           std::erase(name, ' ');
                           return name;
                         });

// The table row checks only the card chance; here the coin chance is read as well, 5 each at level
// 0.
TEST_F(CardsTest, LuckyCloverRaisesBothDropChances) {
  EquipPlayer(2, "Lucky Clover", 0);
  LoadCampaign();
  EXPECT_FLOAT_EQ(M::GetExtraProbEnemyDropCoin(true), 5);
  EXPECT_FLOAT_EQ(M::GetExtraProbEnemyDropCard(true), 5);
}

TEST_F(CardsTest, UnknownCardNameDoesNothing) {
  // The catalog entry is copied, so the change of name stays in this test and the shared content
  // keeps its own. Only the case differs, and that is enough for no effect to start.
  Card odd = *CardNamed("Winged Boots");
  odd.cardName = "winged boots";
  cards->StartCardFunctionality(0, true, &odd);
  EXPECT_FLOAT_EQ(M::GetExtraSpeed(true), 0);
  EXPECT_FALSE(Active(cards->playerStatusIcons[5]));
}

TEST_F(CardsTest, SpiritsStrikeAfterTheirDelayAndEndClearsOnlyTheCaster) {
  auto* listener = eng::GameObject::Create("Listener")->AddComponent<SpellListener>();
  // Burning Spirit does 8 damage at level 0 and 18 at level 2, so the two sides' values can be
  // told apart below.
  EquipPlayer(0, "Burning Spirit", 0);
  EquipEnemy(0, "Burning Spirit", 2);
  EquipEnemy(1, "Toxic Atmosphere", 1);
  LoadCampaign();
  // The fortress stands at x 7, so the point ends up at 7 + 0.5 = 7.5. The figure starts at y 3
  // and z 9 to show that its height is kept while its depth becomes 0.
  fortress->summoningPointFortressEnemy->gameObject()->transform().SetLocalPosition({0.5f, 0, 0});
  cards->burningSpiritEnemy->transform().SetPosition({0, 3, 9});

  cards->StartCardFunctionality(0, false);
  cards->StartCardFunctionality(1, false);
  // The waits add up and enclose each moment: the figure appears between 1.15 and 1.25 s, the
  // toxic damage between 1.9 and 2.1 s, the spirit's damage between 2.5 and 2.7 s.
  Seconds(1.15f);
  EXPECT_FALSE(Active(cards->burningSpiritEnemy));
  Seconds(0.1f);  // 1.25 s: the spirit stands over the enemy's summoning point
  EXPECT_TRUE(Active(cards->burningSpiritEnemy));
  EXPECT_FALSE(Active(cards->burningSpiritPlayer)) << "only the caster's figure comes up";
  EXPECT_TRUE(Active(cards->burningSpiritVFX));
  const eng::Vector3 p = cards->burningSpiritEnemy->transform().position();
  EXPECT_FLOAT_EQ(p.x, 7.5f);
  EXPECT_FLOAT_EQ(p.y, 3);
  EXPECT_FLOAT_EQ(p.z, 0);
  EXPECT_EQ(M::GetBurningSpiritDamage(false), 0);
  Seconds(0.65f);  // 1.9 s
  EXPECT_EQ(M::GetToxicAtmosphereDamage(false), 0);
  Seconds(0.2f);  // 2.1 s: the toxic cloud lands
  EXPECT_EQ(M::GetToxicAtmosphereDamage(false), 13);
  EXPECT_FLOAT_EQ(M::GetToxicAtmosphereDuration(false), 7);
  Seconds(0.4f);  // 2.5 s
  EXPECT_EQ(M::GetBurningSpiritDamage(false), 0);
  Seconds(0.2f);  // 2.7 s
  EXPECT_EQ(M::GetBurningSpiritDamage(false), 18);
  EXPECT_FLOAT_EQ(M::GetBurningSpiritDuration(false), 8);
  // Toxic Atmosphere was started second but is heard first, since its delay is shorter: the list
  // follows the order of the strikes, not of the casts.
  const std::vector<std::pair<std::string, bool>> heard{{Msg::UseCard_ToxicAtmosphere, false},
                                                        {Msg::UseCard_BurningSpirit, false}};
  EXPECT_EQ(listener->heard, heard);

  // The player casts the same spirit: separate values; the end of the enemy's
  // clears only the enemy's, and hides both figures and the shared effect.
  cards->StartCardFunctionality(0, true);
  Seconds(2.7f);
  EXPECT_EQ(M::GetBurningSpiritDamage(true), 8);
  EXPECT_TRUE(Active(cards->burningSpiritPlayer));
  cards->EndCardFunctionality(0, false);
  EXPECT_EQ(M::GetBurningSpiritDamage(false), 0);
  EXPECT_FLOAT_EQ(M::GetBurningSpiritDuration(false), 0);
  EXPECT_EQ(M::GetBurningSpiritDamage(true), 8);
  EXPECT_FALSE(Active(cards->burningSpiritPlayer));
  EXPECT_FALSE(Active(cards->burningSpiritEnemy));
  EXPECT_FALSE(Active(cards->burningSpiritVFX));
  cards->EndCardFunctionality(1, false);
  EXPECT_EQ(M::GetToxicAtmosphereDamage(false), 0);
  EXPECT_FALSE(Active(cards->toxicAtmosphereVFX));
}

TEST_F(CardsTest, RainStartsAfterOneSecondAndStopsAtTheEnd) {
  // An empty template is enough: the spawner has something to create, and the drops themselves
  // play no part.
  eng::Templates::Register("TestDrop", [](eng::GameObject&) {});
  auto makeSpawner = [&](const char* name) {
    auto* g = Hidden(name, cards->gameObject());
    auto* s = g->AddComponent<RainSpawner>();
    s->rainPrefab = "TestDrop";
    return s;
  };
  cards->arrowRainSpawner_Player = makeSpawner("ArrowsPlayer");
  cards->fireStormSpawner_Enemy = makeSpawner("StormEnemy");
  EquipPlayer(1, "Arrow Rain", 2);
  EquipEnemy(3, "Fire Storm", 4);
  LoadCampaign();

  cards->StartCardFunctionality(1, true);
  cards->StartCardFunctionality(3, false);
  Seconds(0.9f);
  EXPECT_FALSE(cards->arrowRainSpawner_Player->gameObject()->activeSelf());
  Seconds(0.2f);
  ASSERT_TRUE(cards->arrowRainSpawner_Player->gameObject()->activeSelf());
  // Damage grows by 5 per level: 12 + 10 = 22 for the arrows at level 2, and 18 + 20 = 38 for the
  // storm at level 4.
  EXPECT_EQ(cards->arrowRainSpawner_Player->damage, 12 + 5 * 2);
  EXPECT_TRUE(cards->arrowRainSpawner_Player->isPlayer);
  ASSERT_TRUE(cards->fireStormSpawner_Enemy->gameObject()->activeSelf());
  EXPECT_EQ(cards->fireStormSpawner_Enemy->damage, 18 + 5 * 4);
  EXPECT_FALSE(cards->fireStormSpawner_Enemy->isPlayer);

  cards->EndCardFunctionality(1, true);
  cards->EndCardFunctionality(3, false);
  EXPECT_FALSE(cards->arrowRainSpawner_Player->gameObject()->activeSelf());
  EXPECT_FALSE(cards->fireStormSpawner_Enemy->gameObject()->activeSelf());
}

TEST_F(CardsTest, SilenceCoversThePlayersButtonsOnlyWhenTheEnemyCastsIt) {
  EquipPlayer(0, "Silence", 0);
  EquipPlayer(1, "Winged Boots", 0);
  EquipEnemy(2, "Silence", 4);  // 10 s
  LoadCampaign();

  cards->StartCardFunctionality(0, true);
  EXPECT_TRUE(M::GetSilenceEnabled(true));
  Frames(2);
  EXPECT_FALSE(Active(cards->silenceImage)) << "the player's silence shows nothing";
  cards->EndCardFunctionality(0, true);
  EXPECT_FALSE(M::GetSilenceEnabled(true));

  ASSERT_TRUE(cards->IsCardReady_Player(1));
  cards->StartCardFunctionality(2, false);
  EXPECT_TRUE(M::GetSilenceEnabled(false));
  // Slot 1 holds a different card that was ready a moment ago, so the enemy's silence blocks more
  // than the slot with the same card.
  EXPECT_FALSE(cards->IsCardReady_Player(1)) << "the block image takes the taps";
  Seconds(5);
  EXPECT_TRUE(Active(cards->silenceImage));
  // Half of the 10 s has passed. The tolerance of 0.01 is a tenth of a second here, or six frames.
  EXPECT_NEAR(float(cards->silenceFill->fillAmount), 0.5f, 0.01f);
  // At 10.1 s the image has gone by itself, before EndCardFunctionality is called.
  Seconds(5.1f);
  EXPECT_FALSE(Active(cards->silenceImage));
  cards->EndCardFunctionality(2, false);
  EXPECT_TRUE(cards->IsCardReady_Player(1));
}

TEST_F(CardsTest, GhostGuardGuardsTheCastersFortress) {
  // The template is registered under the same text as ghostGuardVFX, and the copies are later
  // found by that prefix.
  eng::Templates::Register("GhostGuard", [](eng::GameObject&) {});
  cards->ghostGuardVFX = "GhostGuard";
  cards->ghostGuardSFX = "guard";
  cards->ghostGuardVoiceSFX = "voice";
  EquipEnemy(0, "Ghost Guard", 0);
  LoadCampaign();
  cards->StartCardFunctionality(0, false);
  EXPECT_TRUE(M::GetGhostGuardEnabled(false));
  EXPECT_FALSE(M::GetGhostGuardEnabled(true));
  const std::vector<std::pair<std::string, float>> expected{{"voice", 1.0f}, {"guard", 0.7f}};
  EXPECT_EQ(sounds, expected);
  // The copy is looked for under the enemy's fortress, the parent of its summoning point, so a
  // guard put on the player's side wouldn't be found.
  eng::GameObject* enemyFort = fortress->summoningPointFortressEnemy->parent()->gameObject();
  auto copies = enemyFort->FindAllWithPrefix("GhostGuard");
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_FLOAT_EQ(copies[0]->transform().position().x, 7);
  cards->EndCardFunctionality(0, false);
  EXPECT_FALSE(M::GetGhostGuardEnabled(false));
  EXPECT_EQ(enemyFort->FindAllWithPrefix("GhostGuard").size(), 1u) << "the end leaves the effect copy";
}

// ---- the Fire Catapult ----

class CatapultTest : public CardsTest {
 protected:
  // The base set-up runs first because it resets the engine and creates the cards object that gets
  // the prefab name.
  void SetUp() override {
    CardsTest::SetUp();
    eng::Templates::Register("CatapultFireball", [](eng::GameObject& root) {
      root.AddComponent<Projectile>()->attackDistance = Projectile::AttackDistanceType::LONG;
    });
    cards->fireCatapultPrefab = "CatapultFireball";
  }
  static size_t Fireballs() { return eng::FindObjectsOfType<Projectile>(true).size(); }
};

TEST_F(CatapultTest, PlayerShotWithoutTargetGivesTheCardBack) {
  EquipPlayer(0, "Fire Catapult", 1);
  LoadCampaign();
  EXPECT_FALSE(cards->IsCardReady_Player(0)) << "nothing in range";
  // Calling the method directly bypasses the button, so the shot is tried even though the card
  // isn't ready, and the give-back path runs.
  cards->InstantiateCardButton_Player(0);  // tapped anyway
  Seconds(0.5f);                           // the badge's exit animation
  EXPECT_EQ(Fireballs(), 0u) << "no fireball is left behind";
  EXPECT_FALSE(Active(cards->slotsUsedCardsAnimated[0]));
  EXPECT_FALSE(Active(cards->slotsUsedCardsLayout[0]));
  EXPECT_FALSE(Active(cards->cardsEffect[0]));
  EXPECT_FLOAT_EQ(float(cards->timeImgCards[0]->fillAmount), 0);
  EXPECT_TRUE(cards->cardsButtons[0]->interactable);
  // -1 means that no slot has a thrown catapult.
  EXPECT_EQ(cards->slotIndexFC_Player, -1);
  // Not spent: the next tap is taken again.
  cards->InstantiateCardButton_Player(0);
  // The second tap takes badge 1, not 0, although the first badge is hidden again.
  EXPECT_TRUE(Active(cards->slotsUsedCardsAnimated[1]));
}

TEST_F(CatapultTest, EnemyShotWithoutTargetLeavesTheSlotPlayable) {
  EquipEnemy(2, "Fire Catapult", 0);
  LoadCampaign();
  cards->InstantiateCardButton_Enemy(2);
  Seconds(0.5f);
  EXPECT_FALSE(cards->IsUsedCard_Enemy(2));
  EXPECT_FALSE(Active(cards->slotsUsedCardsAnimatedEnemy[0]));
  EXPECT_EQ(Fireballs(), 0u);
}

TEST_F(CatapultTest, ThrownShotKeepsBadgeAndGlowUntilTheFireballEnds) {
  auto* game = eng::GameObject::Create("ManageGame")->AddComponent<ManageGame>();
  auto* target = eng::GameObject::Create("EnemyFortressBody");
  // This is 7 units from the player's fortress at x -7, near enough to be a target.
  target->transform().SetPosition({0, 0, 0});
  target->AddComponent<DisplayFortress>()->playerFortress = false;
  game->AddObjectToScene(target);
  EquipPlayer(3, "Fire Catapult", 2);
  LoadCampaign();

  EXPECT_TRUE(cards->IsCardReady_Player(3));
  cards->InstantiateCardButton_Player(3);
  ASSERT_EQ(Fireballs(), 1u);
  Projectile* shot = eng::FindObjectsOfType<Projectile>(true)[0];
  EXPECT_EQ(shot->damage, 200);
  EXPECT_TRUE(shot->isPlayer);
  EXPECT_EQ(shot->gameObject()->parent(), fortress->summoningPointFortressPlayer->gameObject());
  EXPECT_TRUE(Active(cards->cardsEffect[3]));
  EXPECT_FLOAT_EQ(float(cards->timeImgCards[3]->fillAmount), 1);
  EXPECT_EQ(game->usedSpells, 1);
  EXPECT_FALSE(cards->IsCardReady_Player(3));

  // The call names only the side, so the slot has to be remembered from the throw: glow 3 goes
  // out. The badge is number 0, since badges don't follow the number of the button.
  cards->EndCardFunctionality_FireCatapult(true);
  Seconds(0.5f);
  EXPECT_FALSE(Active(cards->cardsEffect[3]));
  EXPECT_FALSE(Active(cards->slotsUsedCardsAnimated[0]));
  EXPECT_FALSE(cards->IsCardReady_Player(3)) << "a thrown catapult is spent";
}

TEST_F(CatapultTest, SurvivalShowsTheReloadFifteenSecondsAfterTheThrow) {
  state->survivalMode = true;
  auto* target = eng::GameObject::Create("Target");
  target->transform().SetPosition({-3, 0, 0});
  // In survival mode the target comes from this hook. It ignores its arguments, so distance plays
  // no part in whether one is found.
  ManageGameCards::survival.getTheNearestEnemy = [target](eng::GameObject*, bool, float) { return target; };
  EquipPlayer(1, "Fire Catapult", 0);
  LoadCampaign();
  cards->InstantiateCardButton_Player(1);
  EXPECT_FALSE(cards->IsCardReady_Player(1));
  EXPECT_TRUE(Active(cards->cardsEffect[1]));
  Seconds(14.9f);
  EXPECT_FALSE(cards->cardsReloadButtons[1]->gameObject()->activeSelf());
  Seconds(0.2f);
  EXPECT_TRUE(cards->cardsReloadButtons[1]->gameObject()->activeSelf());
}

// ---- an enemy card ends as the card that was played ----

TEST_F(CardsTest, EnemyCardEndsAsTheCardThatWasPlayed) {
  EquipEnemy(0, "Iron Defense", 0);  // 10 s, +20 defense
  LoadCampaign();
  cards->InstantiateCardButton_Enemy(0);
  EXPECT_FLOAT_EQ(M::GetExtraDefense(false), 20);
  EXPECT_TRUE(Active(cards->enemyStatusIcons[3]));

  // A new survival wave puts another card (8 s) in the same slot meanwhile.
  SurvivalLevel wave;
  wave.enemyCards = {CardNamed("Winged Boots"), nullptr, nullptr, nullptr};
  wave.enemyCardsLevels = {0, 0, 0, 0};
  cards->LoadDependenciesSurvival(&state->equipment, &wave, fortress, 1, false);

  // 9 s lies between the 8 s of Winged Boots and the 10 s of Iron Defense, so an end timed by the
  // slot's new card would already have shown.
  Seconds(9);
  EXPECT_FLOAT_EQ(M::GetExtraDefense(false), 20) << "still the played card's duration";
  EXPECT_TRUE(Active(cards->slotsUsedCardsAnimatedEnemy[0]));
  // 10.5 s in all, past the played card's end. Ending whatever the slot holds now would leave the
  // defense at 20 and take away speed that was never added.
  Seconds(1.5f);
  EXPECT_FLOAT_EQ(M::GetExtraDefense(false), 0);
  EXPECT_FLOAT_EQ(M::GetExtraSpeed(false), 0) << "the slot's new card was never started";
  EXPECT_FALSE(Active(cards->enemyStatusIcons[3]));
  EXPECT_FALSE(Active(cards->slotsUsedCardsAnimatedEnemy[0]));
}
