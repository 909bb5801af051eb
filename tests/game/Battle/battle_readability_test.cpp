// A crowded battle a player can follow, drawn offscreen at 1920x1080: both
// sides show their colours (banners and health bars), a common unit's drawing
// stands at least 90 px tall, the floating numbers of one unit never cover
// each other and fade out, and no unit drawing carries letters (an enemy is
// the mirror image of its drawing, so letters would read backwards).
#include <eng/render.h>
#include <eng/ui.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Game/DisplayUnit.h"
#include "Game/GameText.h"
#include "Game/ManageGameTexts.h"
#include "Game/SideLook.h"
#include "battle_fixture.h"

namespace {

struct Rgb {
  int r, g, b;
};

Rgb ToRgb(eng::Color c) { return {int(std::lround(c.r * 255)), int(std::lround(c.g * 255)), int(std::lround(c.b * 255))}; }

bool Near(Rgb a, Rgb b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// Level 3 with both armies on the field: the player's and the enemy's first
// slot summoned a few times, walked into each other.
class BattleReadabilityTest : public BattleFixture {
 protected:
  void SetUp() override {
    BattleFixture::SetUp();
    eng::ArtLibrary::Default().SetDataDirectory(VELLMORA_TEST_DATA_DIR);
    BuildCampaignBattle(3);
    StepFrames(1);
    ASSERT_NE(units(), nullptr);
    texts = ManageGameTexts::Instance.get();
    ASSERT_NE(texts, nullptr);
  }
  void TearDown() override {
    renderer.reset();
    BattleFixture::TearDown();
  }

  void Crowd(int perSide) {
    for (int i = 0; i < perSide; ++i) {
      ASSERT_NE(units()->InstantiateUnit_Player(0), nullptr);
      ASSERT_NE(units()->InstantiateUnit_Enemy(0), nullptr);
      Step(0.7);
    }
  }

  std::vector<DisplayUnit*> Alive(bool player) const {
    std::vector<DisplayUnit*> out;
    for (DisplayUnit* u : eng::FindObjectsOfType<DisplayUnit>())
      if (u->playerUnit == player && !u->isDead) out.push_back(u);
    return out;
  }

  void Draw() {
    if (!renderer) {
      auto backend = std::make_unique<eng::OffscreenRenderBackend>(1920, 1080, eng::Vector2{1920, 1080});
      ASSERT_TRUE(backend->ok()) << backend->error();
      frame = backend.get();
      renderer = std::make_unique<eng::Renderer>(std::move(backend));
    }
    renderer->DrawFrame();
  }
  std::vector<Rgb> Pixels() const {
    std::vector<Rgb> out(std::size_t(1920) * 1080);
    for (int y = 0; y < 1080; ++y)
      for (int x = 0; x < 1920; ++x) out[std::size_t(y) * 1920 + std::size_t(x)] = ToRgb(frame->PixelAt(x, y));
    return out;
  }
  static int Count(const std::vector<Rgb>& pixels, Rgb colour, int tolerance = 8) {
    return int(std::count_if(pixels.begin(), pixels.end(), [&](Rgb p) { return Near(p, colour, tolerance); }));
  }

  ManageGameTexts* texts = nullptr;
  std::unique_ptr<eng::Renderer> renderer;
  eng::OffscreenRenderBackend* frame = nullptr;
};

TEST_F(BattleReadabilityTest, BothSidesShowTheirColoursOnBannersAndHealthBars) {
  Crowd(4);
  ASSERT_GE(Alive(true).size(), 2u);
  ASSERT_GE(Alive(false).size(), 2u);
  for (DisplayUnit* u : Alive(true)) EXPECT_TRUE(u->healthBarColor == SideLook::kPlayerBarColor);
  for (DisplayUnit* u : Alive(false)) EXPECT_TRUE(u->healthBarColor == SideLook::kEnemyBarColor);
  Draw();
  const std::vector<Rgb> pixels = Pixels();
  struct Case {
    const char* what;
    Rgb colour;
    int atLeast;
  } cases[] = {
      {"player banner", {0x2F, 0x7B, 0xFF}, 300},
      {"enemy banner", {0xE0, 0x35, 0x2B}, 300},
      {"player health bar", ToRgb(SideLook::kPlayerBarColor), 150},
      {"enemy health bar", ToRgb(SideLook::kEnemyBarColor), 150},
  };
  for (const Case& c : cases) EXPECT_GE(Count(pixels, c.colour), c.atLeast) << c.what;
}

TEST_F(BattleReadabilityTest, ACommonUnitIsDrawnAtLeast90PixelsTall) {
  Crowd(3);
  // The enemy's front unit and the player's, each measured as the pixels its
  // body's drawing changes: the frame with it and the frame without it.
  for (bool player : {true, false}) {
    SCOPED_TRACE(player ? "player" : "enemy");
    std::vector<DisplayUnit*> alive = Alive(player);
    ASSERT_FALSE(alive.empty());
    DisplayUnit* unit = alive.front();
    ASSERT_TRUE(unit->anim);
    auto* body = unit->anim->gameObject()->GetComponent<eng::SpriteRenderer>();
    ASSERT_NE(body, nullptr);
    Draw();
    const std::vector<Rgb> with = Pixels();
    body->SetEnabled(false);
    Draw();
    const std::vector<Rgb> without = Pixels();
    body->SetEnabled(true);
    int top = 1080, bottom = -1;
    for (int y = 0; y < 1080; ++y)
      for (int x = 0; x < 1920; ++x)
        if (!Near(with[std::size_t(y) * 1920 + std::size_t(x)], without[std::size_t(y) * 1920 + std::size_t(x)], 4)) {
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
    ASSERT_GE(bottom, 0) << "the unit's body is not drawn";
    EXPECT_GE(bottom - top + 1, 90);
    EXPECT_LE(bottom - top + 1, 400) << "more than one unit measured";
  }
}

TEST_F(BattleReadabilityTest, NumbersOfOneUnitStayApartAndFadeOut) {
  // Both sides: an enemy is mirrored, its numbers are not.
  for (bool player : {true, false}) {
    SCOPED_TRACE(player ? "player" : "enemy");
    eng::GameObject* obj = player ? units()->InstantiateUnit_Player(0) : units()->InstantiateUnit_Enemy(0);
    ASSERT_NE(obj, nullptr);
    auto* unit = obj->GetComponent<DisplayUnit>();
    Step(0.1);  // enabled and placed on its lane, walking
    unit->runtimeHealth = unit->totalHealth = 1e6f;
    // A hit every 0.25 s, close to the 0.2 s a unit waits between two
    // numbers: four numbers are up together.
    std::vector<eng::GameObject*> shown;
    for (int i = 0; i < 4; ++i) {
      if (i > 0) StepFrames(15);
      unit->TakeBasicDamage(1000 + i, 0);
      eng::GameObject* last = texts->lastSpawnedGameText.get();
      ASSERT_TRUE(last && (shown.empty() || shown.back() != last)) << "hit " << i << " showed no number";
      shown.push_back(last);
    }
    // A four-digit number in the battle's text style covers about 80 x 30 px.
    for (std::size_t a = 0; a < shown.size(); ++a) {
      ASSERT_TRUE(shown[a]->activeSelf()) << a;
      for (std::size_t b = a + 1; b < shown.size(); ++b) {
        const eng::Vector3 pa = shown[a]->GetComponentInChildren<eng::Text>()->transform().position();
        const eng::Vector3 pb = shown[b]->GetComponentInChildren<eng::Text>()->transform().position();
        EXPECT_TRUE(std::abs(pa.x - pb.x) >= 75 || std::abs(pa.y - pb.y) >= 32)
            << "numbers " << a << " and " << b << " overlap at (" << pa.x << ", " << pa.y << ") and (" << pb.x << ", "
            << pb.y << ")";
      }
    }
    // Full strength when new; the first, shown 0.75 s ago, is fading.
    auto alpha = [](eng::GameObject* g) { return g->GetComponentInChildren<eng::Text>()->color.a; };
    EXPECT_FLOAT_EQ(alpha(shown.back()), 1.f);
    EXPECT_LT(alpha(shown.front()), 0.6f);
    EXPECT_GT(alpha(shown.front()), 0.f);
    for (eng::GameObject* g : shown) g->SetActive(false);
  }
}

TEST(UnitDrawings, NoBattlefieldDrawingOfAUnitCarriesLetters) {
  testsupport::UseAuthoredContent();
  std::ifstream in(std::string(VELLMORA_TEST_DATA_DIR) + "/art/units.json");
  const nlohmann::json art = nlohmann::json::parse(in, nullptr, false);
  ASSERT_FALSE(art.is_discarded());
  const Units& units = Content::Current()->units;
  std::vector<const Unit*> all;
  for (const Unit& u : units.units) all.push_back(&u);
  if (units.unitMinionOne) all.push_back(&*units.unitMinionOne);
  if (units.unitMinionTwo) all.push_back(&*units.unitMinionTwo);
  ASSERT_GT(all.size(), 60u);
  for (const Unit* u : all) {
    for (const std::string& key : {u->unitPrefabRef, u->frozenImageRef.empty() ? u->unitPrefabRef + "/frozen" : u->frozenImageRef}) {
      SCOPED_TRACE(key);
      ASSERT_TRUE(art["sprites"].contains(key));
      const nlohmann::json& sprite = art["sprites"][key];
      EXPECT_FALSE(sprite.contains("icon")) << "letters on a drawing that is mirrored for the enemy";
      EXPECT_FALSE(sprite.contains("label")) << "letters on a drawing that is mirrored for the enemy";
    }
  }
}

}  // namespace
