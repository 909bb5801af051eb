// Every spell card, played by either side in the campaign battle, shows its
// look where it acts (over the units it helps or harms, over the fortress it
// works on) for as long as the card lasts, and the look goes away afterwards.
// The looks are particles only: found by their effect object, and seen as
// drawn pixels of a mark's colour in an offscreen frame.
#include <eng/render.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Game/CardEffects.h"
#include "Game/DisplayUnit.h"
#include "Game/ManageGameCards.h"
#include "Game/ManageGameUsedCards.h"
#include "battle_fixture.h"

namespace {

using CardEffects::Place;

struct CardCase {
  const char* card;
  Place place;
  float ownSeconds;  // 0: lasts as long as the card
};

// Where each card of the catalog acts, and how long a card without a span of
// its own is shown.
const CardCase kCards[] = {
    {"Arrow Rain", Place::FoeUnits, 0},
    {"Winged Boots", Place::CasterUnits, 0},
    {"Iron Defense", Place::CasterUnits, 0},
    {"Flaming Blade", Place::CasterUnits, 0},
    {"Coins Of Charon", Place::CasterFortress, 3},
    {"Source of Mana", Place::CasterFortress, 3},
    {"Broken Armor", Place::FoeUnits, 0},
    {"Time Control", Place::CasterFortress, 0},
    {"Burning Spirit", Place::FoeUnits, 0},
    {"Demon Rage", Place::CasterUnits, 0},
    {"Fire Defense", Place::CasterFortress, 3},
    {"Fire Storm", Place::FoeUnits, 0},
    {"Lucky Clover", Place::CasterFortress, 3},
    {"Snake Blade", Place::CasterUnits, 0},
    {"Mirror Shield", Place::CasterUnits, 0},
    {"Frozen Spirit", Place::FoeUnits, 0},
    {"Breath of Life", Place::CasterUnits, 0},
    {"Swamp Ground", Place::FoeUnits, 0},
    {"Toxic Atmosphere", Place::FoeUnits, 0},
    {"Poison Defense", Place::CasterFortress, 3},
    {"Drunk Blacksmith", Place::FoeUnits, 0},
    {"Fire Catapult", Place::CasterFortress, 2},
    {"Silence", Place::FoeFortress, 0},
    {"Ghost Guard", Place::CasterFortress, 0},
    {"Soul Mate", Place::CasterFortress, 0},
};

bool MarksPlayerSide(Place place, bool casterIsPlayer) {
  return (place == Place::CasterUnits || place == Place::CasterFortress) == casterIsPlayer;
}

// Whether a live mark of `fx` is over `at`: within `reach` across and from the
// point to a little above it.
bool MarkOver(const eng::ParticleSystem& fx, eng::Vector3 at, float reach) {
  for (const eng::Particle& p : fx.particles()) {
    const eng::Vector3 w = fx.ParticleWorldPosition(p);
    if (std::abs(w.x - at.x) <= reach && w.y >= at.y - 0.5f && w.y <= at.y + 3.5f) return true;
  }
  return false;
}

class CardEffectsTest : public BattleFixture {
 protected:
  void SetUp() override {
    BattleFixture::SetUp();
    ASSERT_NE(BuildCampaignBattle(3), nullptr);
    StepFrames(1);
    cards = game->manageGameCards.get();
    ASSERT_NE(cards, nullptr);
    ASSERT_NE(fortress(), nullptr);
  }

  // Two sturdy units of each side, a second into their walk (still near their fortresses).
  void Field() {
    for (int i = 0; i < 2; ++i) {
      for (eng::GameObject* obj : {units()->InstantiateUnit_Player(0), units()->InstantiateUnit_Enemy(0)}) {
        ASSERT_NE(obj, nullptr);
        auto* u = obj->GetComponent<DisplayUnit>();
        u->runtimeHealth = u->totalHealth = 1e7f;
      }
      Step(0.5);
    }
  }
  std::vector<eng::Vector3> Alive(bool player) const {
    std::vector<eng::Vector3> out;
    for (DisplayUnit* u : eng::FindObjectsOfType<DisplayUnit>())
      if (u->playerUnit == player && !u->isDead) out.push_back(u->transform().position());
    return out;
  }
  DisplayUnit* FrontUnit(bool player) const {
    for (DisplayUnit* u : eng::FindObjectsOfType<DisplayUnit>())
      if (u->playerUnit == player && !u->isDead) return u;
    return nullptr;
  }
  eng::Vector3 FortressOf(bool player) const {
    return (player ? fortress()->GetSummoningPointFortress_Player() : fortress()->GetSummoningPointFortress_Enemy())
        ->position();
  }

  // Plays every card of the catalog for `caster` on a fresh field, checking
  // each look where it acts, then steps on until every look has gone.
  void PlayEveryCard(bool caster) {
    Field();
    SCOPED_TRACE(caster ? "played by the player" : "played by the enemy");
    struct Shown {
      const CardCase* c;
      double until;  // seconds from now the look lasts
    };
    std::vector<Shown> shown;
    for (const CardCase& c : kCards) {
      SCOPED_TRACE(c.card);
      const Card* card = content().cards.GetCardByName(c.card);
      ASSERT_NE(card, nullptr);
      // The catapult needs a foe in its range: one steps up to the caster's gate for the throw.
      const bool catapult = std::string(c.card) == "Fire Catapult";
      DisplayUnit* foe = catapult ? FrontUnit(!caster) : nullptr;
      const eng::Vector3 foeWasAt = foe ? foe->transform().position() : eng::Vector3{};
      if (foe) foe->transform().SetPosition(FortressOf(caster) + eng::Vector3{caster ? 2.f : -2.f, 0, 0});
      const bool thrown = !catapult || cards->HasFireCatapultTarget(caster);
      cards->StartCardFunctionality(0, caster, card);
      if (foe) foe->transform().SetPosition(foeWasAt);
      eng::ParticleSystem* fx = CardEffects::Find(c.card, caster);
      ASSERT_NE(fx, nullptr);
      ASSERT_TRUE(thrown) << "the field is laid out for the catapult to find a target";
      EXPECT_TRUE(fx->gameObject()->activeInHierarchy());
      EXPECT_TRUE(fx->isEmitting());
      const bool playerSide = MarksPlayerSide(c.place, caster);
      EXPECT_TRUE(MarkOver(*fx, FortressOf(playerSide), 1.5f)) << "no mark at the fortress it acts on";
      EXPECT_FALSE(MarkOver(*fx, FortressOf(!playerSide), 1.5f)) << "a mark at the other side's fortress";
      if (c.place == Place::CasterUnits || c.place == Place::FoeUnits) {
        const std::vector<eng::Vector3> marked = Alive(playerSide);
        ASSERT_EQ(marked.size(), 2u);
        for (const eng::Vector3& at : marked) EXPECT_TRUE(MarkOver(*fx, at, 1.f)) << "a unit it acts on is not marked";
        for (const eng::Vector3& at : Alive(!playerSide))
          EXPECT_FALSE(MarkOver(*fx, at, 0.6f)) << "a unit of the other side is marked";
      }
      const double seconds = c.ownSeconds > 0 ? c.ownSeconds
                             : caster         ? double(card->GetActualDuration())
                                      : double(card->GetActualDurationEnemy(ManageGameUsedCards::GetEnemyCardLevel(0)));
      ASSERT_GT(seconds, 1.0);
      shown.push_back({&c, seconds});
    }
    // Half a second at a time: every look keeps coming while its card lasts
    // and has left the field a mark's lifetime after.
    double longest = 0;
    for (const Shown& s : shown) longest = std::max(longest, s.until);
    for (double t = 0.5; t < longest + CardEffects::kParticleLifetime + 1; t += 0.5) {
      Step(0.5);
      for (const Shown& s : shown) {
        const eng::ParticleSystem* fx = CardEffects::Find(s.c->card, caster);
        ASSERT_NE(fx, nullptr) << s.c->card;
        if (t < s.until - 0.1) {
          EXPECT_TRUE(fx->isEmitting()) << s.c->card << " stopped early, at " << t << " s";
          // The units it acts on are marked again while it lasts, where they walk now.
          if (s.c->place == Place::CasterUnits || s.c->place == Place::FoeUnits) {
            for (const eng::Vector3& at : Alive(MarksPlayerSide(s.c->place, caster)))
              EXPECT_TRUE(MarkOver(*fx, at, 1.5f)) << s.c->card << ": a unit unmarked at " << t << " s";
          }
        }
        if (t > s.until + CardEffects::kParticleLifetime + 0.05) {
          EXPECT_FALSE(fx->IsAlive()) << s.c->card << " still shown at " << t << " s";
          EXPECT_EQ(fx->particleCount(), 0) << s.c->card;
        }
      }
    }
  }

  ManageGameCards* cards = nullptr;
};

}  // namespace

TEST_F(CardEffectsTest, EveryCardOfThePlayerShowsWhereItActsForItsTimeThenGoes) {
  PlayEveryCard(true);
}

TEST_F(CardEffectsTest, EveryCardOfTheEnemyShowsWhereItActsForItsTimeThenGoes) {
  PlayEveryCard(false);
}

TEST_F(CardEffectsTest, ACatapultThrownAtNothingTakesItsLookBack) {
  // No enemy on the field: the throw is undone, and so is its look.
  ASSERT_FALSE(cards->HasFireCatapultTarget(true));
  cards->StartCardFunctionality(0, true, content().cards.GetCardByName("Fire Catapult"));
  eng::ParticleSystem* fx = CardEffects::Find("Fire Catapult", true);
  ASSERT_NE(fx, nullptr) << "the look was never shown";
  EXPECT_FALSE(fx->IsAlive());
  EXPECT_EQ(fx->particleCount(), 0);
}

TEST_F(CardEffectsTest, ALookIsDrawnInItsMarksColoursAndLeavesTheFrame) {
  eng::ArtLibrary::Default().SetDataDirectory(VELLMORA_TEST_DATA_DIR);
  Field();
  auto backend = std::make_unique<eng::OffscreenRenderBackend>(1920, 1080, eng::Vector2{1920, 1080});
  ASSERT_TRUE(backend->ok()) << backend->error();
  eng::OffscreenRenderBackend* frame = backend.get();
  eng::Renderer renderer(std::move(backend));
  // The heal mark's green (data/art/card_effects.json, cardfx/heal) and the
  // frost mark's pale blue (cardfx/frost).
  struct Case {
    const char* card;
    bool caster;
    int r, g, b;
  } cases[] = {
      {"Breath of Life", true, 0x3B, 0xE0, 0x5A},
      {"Frozen Spirit", false, 0x9B, 0xE3, 0xFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.card);
    auto count = [&] {
      renderer.DrawFrame();
      int n = 0;
      for (int y = 0; y < 1080; ++y)
        for (int x = 0; x < 1920; ++x) {
          const eng::Color p = frame->PixelAt(x, y);
          if (std::abs(int(std::lround(p.r * 255)) - c.r) <= 10 && std::abs(int(std::lround(p.g * 255)) - c.g) <= 10 &&
              std::abs(int(std::lround(p.b * 255)) - c.b) <= 10)
            ++n;
        }
      return n;
    };
    // The same frame with the look's marks and without them.
    auto withAndWithout = [&](eng::ParticleSystem& fx) {
      const int with = count();
      std::vector<eng::Particle> marks(std::size_t(fx.particleCount()));
      const int n = fx.GetParticles(marks);
      fx.Clear();
      const int without = count();
      fx.SetParticles(marks, n);
      return std::pair{with, without};
    };
    const Card* card = content().cards.GetCardByName(c.card);
    cards->StartCardFunctionality(0, c.caster, card);
    StepFrames(6);
    eng::ParticleSystem* fx = CardEffects::Find(c.card, c.caster);
    ASSERT_NE(fx, nullptr);
    const auto [during, bare] = withAndWithout(*fx);
    EXPECT_GE(during - bare, 300) << "with the look " << during << ", without " << bare;
    Step(card->GetActualDuration() + 15.0);
    const auto [after, afterBare] = withAndWithout(*fx);
    EXPECT_EQ(after, afterBare);
  }
}

TEST(CardEffectLooks, EveryCardHasALookDrawnWithoutLetters) {
  testsupport::UseAuthoredContent();
  std::ifstream in(std::string(VELLMORA_TEST_DATA_DIR) + "/art/card_effects.json");
  const nlohmann::json art = nlohmann::json::parse(in, nullptr, false);
  ASSERT_FALSE(art.is_discarded());
  const auto& catalog = Content::Current()->cards.cards;
  ASSERT_EQ(catalog.size(), 25u);
  for (const Card& card : catalog) {
    SCOPED_TRACE(card.cardName);
    const CardEffects::Look* look = CardEffects::LookOf(card.cardName);
    ASSERT_NE(look, nullptr);
    const std::string sprite = look->sprite;
    EXPECT_EQ(sprite.rfind("cardfx/", 0), 0u);
    ASSERT_TRUE(art["sprites"].contains(sprite));
    EXPECT_FALSE(art["sprites"][sprite].contains("icon"));
    EXPECT_FALSE(art["sprites"][sprite].contains("label"));
  }
}
