// While nothing is drawn (eng::Engine::SetNothingDrawn, a headless battle)
// what only shows skips its work: the units keep the drawing they have, no
// particle is emitted (summons, card looks), no floating number is shown. The
// same battle with the switch off does all of it.
#include <eng/render.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "Game/CardEffects.h"
#include "Game/DisplayUnit.h"
#include "Game/ManageGameCards.h"
#include "Game/ManageGameTexts.h"
#include "Scriptables/Card.h"
#include "battle_fixture.h"

namespace {

// Each case: a piece of the table below, drawn or with nothing drawn.
class NothingDrawnTest : public BattleFixture, public ::testing::WithParamInterface<std::tuple<int, bool>> {
 protected:
  void SetUp() override {
    BattleFixture::SetUp();
    previousArt = eng::ArtLibrary::Default().dataDirectory();
    eng::ArtLibrary::Default().SetDataDirectory(VELLMORA_TEST_DATA_DIR);  // the units' pose drawings
  }
  void TearDown() override {
    eng::ArtLibrary::Default().SetDataDirectory(previousArt);
    BattleFixture::TearDown();
  }
  // A campaign battle of this run, a frame into it, with the switch as given.
  void Build(bool nothingDrawn) {
    eng::Engine::SetNothingDrawn(nothingDrawn);
    ASSERT_NE(BuildCampaignBattle(3), nullptr);
    StepFrames(1);
  }

 public:
  // What the pieces below use.
  static int LiveParticles() {
    int n = 0;
    for (const eng::ParticleSystem* ps : eng::FindObjectsOfType<eng::ParticleSystem>()) n += ps->particleCount();
    return n;
  }
  using BattleFixture::content;
  using BattleFixture::Step;
  using BattleFixture::StepFrames;
  using BattleFixture::units;
  ManageGame* battle() const { return game; }

 private:
  std::filesystem::path previousArt;
};

// How much of a piece's work showed in one run: 0 when none did.
struct Piece {
  const char* what;
  std::function<int(NothingDrawnTest&)> work;
};

const Piece kPieces[] = {
    {"a walking unit's pose (drawings it went through after its first)",
     [](NothingDrawnTest& t) {
       auto* u = t.units()->InstantiateUnit_Player(0)->GetComponent<DisplayUnit>();
       auto* body = u->anim->gameObject()->GetComponent<eng::SpriteRenderer>();
       std::set<std::string> drawings;
       for (int i = 0; i < 90; ++i) {
         t.StepFrames(1);
         drawings.insert(body->sprite);
       }
       EXPECT_TRUE(u->anim->enabled() && !u->isDead) << "the unit walked";
       return int(drawings.size()) - 1;
     }},
    {"a summon's and a spell card's particles (most alive at once)",
     [](NothingDrawnTest& t) {
       t.units()->InstantiateUnit_Player(0);
       t.units()->InstantiateUnit_Enemy(0);
       t.Step(0.5);
       const Card* card = t.content().cards.GetCardByName("Iron Defense");
       t.battle()->manageGameCards->StartCardFunctionality(0, true, card);
       int most = 0;
       for (int i = 0; i < 60; ++i) {
         t.StepFrames(1);
         most = std::max(most, NothingDrawnTest::LiveParticles());
       }
       EXPECT_NE(CardEffects::Find("Iron Defense", true), nullptr) << "the card was played";
       EXPECT_TRUE(CardEffects::Find("Iron Defense", true)->isEmitting()) << "its look plays";
       return most;
     }},
    {"floating numbers over a unit and a fortress (texts shown)",
     [](NothingDrawnTest& t) {
       ManageGameTexts* texts = ManageGameTexts::Instance.get();
       auto* u = t.units()->InstantiateUnit_Player(0)->GetComponent<DisplayUnit>();
       t.Step(0.1);  // on its lane
       u->runtimeHealth = u->totalHealth = 1e6f;
       u->TakeBasicDamage(1000, 0);
       t.StepFrames(2);
       texts->InstantiateGameText({0, 0, 0}, {10, 10}, "12", eng::Color{1, 0, 0, 1}, 0);
       int shown = 0;
       for (const auto& obj : texts->gameTextsPool) shown += obj && obj->activeSelf();
       EXPECT_LT(u->runtimeHealth, 1e6f) << "the unit was hit";
       return shown;
     }},
};

TEST_P(NothingDrawnTest, APresentationPieceSkipsItsWorkOnlyWhileNothingIsDrawn) {
  const auto [piece, nothingDrawn] = GetParam();
  const Piece& p = kPieces[piece];
  SCOPED_TRACE(std::string(p.what) + (nothingDrawn ? ", nothing drawn" : ", drawn"));
  Build(nothingDrawn);
  const int work = p.work(*this);
  if (nothingDrawn) {
    EXPECT_EQ(work, 0);
  } else {
    EXPECT_GT(work, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Pieces, NothingDrawnTest,
                         ::testing::Combine(::testing::Range(0, int(std::size(kPieces))), ::testing::Bool()));

}  // namespace
