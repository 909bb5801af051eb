// A unit's body takes the pose of its animator's state: it strides while it
// walks, winds up and strikes as its blow lands, falls and lies when it dies;
// a frozen unit keeps its frozen look until it thaws; a unit without pose
// drawings keeps its standing one.
#include <SDL.h>
#include <SDL_image.h>
#include <eng/render.h>

#include <fstream>
#include <string>
#include <vector>

#include "Game/UnitPose.h"
#include "support/temp_dir.h"
#include "units_fixture.h"

namespace {

TEST(UnitPoseFrames, EachStateShowsItsDrawingOverItsClip) {
  using F = UnitPose::Frame;
  struct Case {
    const char* state;
    float time;
    F frame;
  };
  const Case cases[] = {
      {"Walk", 0.f, F::kWalk0},     {"Walk", 0.24f, F::kWalk0},   {"Walk", 0.3f, F::kStanding},
      {"Walk", 0.5f, F::kWalk1},    {"Walk", 0.8f, F::kStanding}, {"Walk", 3.1f, F::kWalk0},  // a later loop
      {"Idle", 0.6f, F::kStanding}, {"Hit", 0.f, F::kAttack0},    {"Hit", 0.49f, F::kAttack0},
      {"Hit", 0.5f, F::kAttack1},   {"Hit", 0.67f, F::kAttack1},  {"Hit", 0.9f, F::kStanding},
      {"Death", 0.f, F::kDeath0},   {"Death", 0.5f, F::kDeath1},  {"Death", 1.f, F::kDeath1},
      {"", 0.f, F::kStanding},
  };
  for (const Case& c : cases) EXPECT_EQ(UnitPose::FrameFor(c.state, c.time), c.frame) << c.state << " " << c.time;
}

class UnitPoseTest : public UnitsTest {
 protected:
  void SetUp() override {
    UnitsTest::SetUp();
    // The default art library is shared by the whole process, so its folder is remembered before
    // it is replaced, and TearDown puts it back even when a test has pointed it at a folder of its
    // own.
    previousArt = eng::ArtLibrary::Default().dataDirectory();
    eng::ArtLibrary::Default().SetDataDirectory(VELLMORA_TEST_DATA_DIR);
    swordsman = *content().units.GetUnitById(0);
    ASSERT_EQ(swordsman.name, "Swordsman");
  }
  void TearDown() override {
    eng::ArtLibrary::Default().SetDataDirectory(previousArt);
    UnitsTest::TearDown();
  }
  // The sprite sits on the animator's object, not on the unit's own; without an animator there is
  // no body and the result is null.
  static eng::SpriteRenderer* Body(DisplayUnit* u) {
    return u->anim ? u->anim->gameObject()->GetComponent<eng::SpriteRenderer>() : nullptr;
  }
  // The body's drawing after each of `frames` frames (no repeats in a row).
  static std::vector<std::string> Drawings(DisplayUnit* u, int frames) {
    std::vector<std::string> out;
    // The body is looked up again after the step, since a frame can take it away. The unit itself
    // is a plain pointer, so callers must choose a frame count it outlives.
    for (int i = 0; i < frames && u && Body(u); ++i) {
      StepFrames(1);
      if (!Body(u)) break;
      // Only changes are recorded: frames A A B A give A, B, A. One entry therefore means the
      // drawing never changed.
      if (out.empty() || out.back() != Body(u)->sprite) out.push_back(Body(u)->sprite);
    }
    return out;
  }
  static bool Has(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
  }

  std::filesystem::path previousArt;
  Unit swordsman;
};

TEST_F(UnitPoseTest, AWalkingUnitStridesThroughItsCycle) {
  DisplayUnit* u = Spawn(swordsman, true, -6);
  const std::string key = swordsman.unitPrefabRef;
  const std::vector<std::string> seen = Drawings(u, 120);  // two walk cycles of 0.8 s
  // The strides alternate, the standing drawing between each two.
  std::vector<std::string> strides;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    if (seen[i] == key) continue;
    ASSERT_TRUE(seen[i] == key + "/walk_0" || seen[i] == key + "/walk_1") << seen[i];
    if (!strides.empty()) {
      EXPECT_NE(seen[i], strides.back()) << "the same stride twice";
      // Reading the entry before is in range: a stride already stored means i is at least 1.
      EXPECT_EQ(seen[i - 1], key) << "no standing drawing between two strides";
    }
    strides.push_back(seen[i]);
  }
  // 120 frames are 2 s, two and a half cycles with two strides each, so four is a floor that
  // leaves room for a late start.
  EXPECT_GE(strides.size(), 4u);
  EXPECT_TRUE(Has(seen, key + "/walk_0"));
  EXPECT_TRUE(Has(seen, key + "/walk_1"));
}

TEST_F(UnitPoseTest, ABlowLandsWhileTheStrikeIsDrawn) {
  DisplayUnit* attacker = Spawn(swordsman, true, -0.3f);
  DisplayUnit* target = Spawn(MakeUnit("Target", "melee", 100000, 0, 0, 0), false, 0.3f);
  const std::string key = swordsman.unitPrefabRef;
  // Remembers a wind-up seen in any frame since the last blow. It is cleared after each blow, so
  // one wind-up cannot vouch for two.
  bool woundUp = false;
  int blows = 0;
  for (int frame = 0; frame < 900 && blows < 3; ++frame) {
    // Health is read before the step and the drawing after it, so a loss is matched with the
    // drawing of the very frame that caused it.
    const float before = target->runtimeHealth;
    StepFrames(1);
    const std::string& drawing = Body(attacker)->sprite;
    woundUp = woundUp || drawing == key + "/attack_0";
    if (target->runtimeHealth < before) {
      ++blows;
      EXPECT_TRUE(woundUp) << "blow " << blows << " without a wind-up";
      EXPECT_EQ(drawing, key + "/attack_1") << "blow " << blows;
      woundUp = false;
    }
  }
  EXPECT_EQ(blows, 3) << "the attacker never struck";
}

TEST_F(UnitPoseTest, AFrozenUnitKeepsItsFrozenLookUntilItThaws) {
  DisplayUnit* u = Spawn(swordsman, true, -6);
  const std::string frozen = swordsman.frozenImageRef.empty() ? swordsman.unitPrefabRef + "/frozen" : swordsman.frozenImageRef;
  // The table is keyed by the unit's own reference, even an empty one, while the value is the
  // fallback key worked out above.
  state->loadedFrozenSprites[swordsman.frozenImageRef] = frozen;
  Step(0.2);
  u->StartCoroutine(u->FrozenCoroutine(1));
  const std::vector<std::string> whileFrozen = Drawings(u, 48);  // 0.8 s of the 1 s
  ASSERT_FALSE(whileFrozen.empty());
  EXPECT_EQ(whileFrozen.back(), frozen);
  // The first frame may still show the earlier drawing: {walk_0, frozen} allows 1 + 1 entries,
  // frozen from the start allows 1. A pose breaking in would add more.
  EXPECT_EQ(whileFrozen.size(), 1u + (whileFrozen.front() != frozen)) << "the frozen look was replaced";
  EXPECT_FALSE(u->anim->enabled());
  Step(0.5);  // thawed
  EXPECT_TRUE(u->anim->enabled());
  // One second covers more than a whole 0.8 s cycle, so the first stride must turn up.
  const std::vector<std::string> after = Drawings(u, 60);
  EXPECT_FALSE(Has(after, frozen)) << "still frozen after the thaw";
  EXPECT_TRUE(Has(after, swordsman.unitPrefabRef + "/walk_0"));
}

TEST_F(UnitPoseTest, ADyingUnitFallsThenLies) {
  DisplayUnit* u = Spawn(swordsman, true, -6);
  Step(0.1);
  u->DieByExternalCauses();
  const std::string key = swordsman.unitPrefabRef;
  std::vector<std::string> seen;
  eng::Ref<DisplayUnit> ref(u);
  // A step can destroy the unit, so the reference is tested before each look at the body, and the
  // drawing is noted before stepping.
  for (int i = 0; i < 40 && ref && ref->gameObject()->activeInHierarchy(); ++i) {
    if (seen.empty() || seen.back() != Body(u)->sprite) seen.push_back(Body(u)->sprite);
    StepFrames(1);
  }
  const std::vector<std::string> fall = {key + "/death_0", key + "/death_1"};
  ASSERT_GE(seen.size(), 2u);
  // Only the last two entries count, as a walking drawing may come first. The size check above
  // keeps end() - 2 in range.
  EXPECT_EQ(std::vector<std::string>(seen.end() - 2, seen.end()), fall);
}

TEST_F(UnitPoseTest, AUnitWithoutPoseDrawingsKeepsItsStandingOne) {
  DisplayUnit* u = Spawn(MakeUnit("Plain", "melee", 100, 10, 0, 30), true, -6);
  const std::vector<std::string> seen = Drawings(u, 60);
  // Proves the unit really walked; an idle one would keep its standing drawing anyway.
  ASSERT_TRUE(u->anim->IsInState("Walk"));
  EXPECT_EQ(seen, std::vector<std::string>{"test/Plain"});
}

TEST_F(UnitPoseTest, APictureFileForAUnitShowsInEveryPose) {
  // The art of a unit with its poses drawn; the standing drawing also has a
  // picture file, which replaces the drawing: then no drawn pose may show.
  const testsupport::OwnDataFolder folder("vellmora-pose-picture");
  const std::filesystem::path& dir = folder.path();
  std::filesystem::create_directories(dir / "art" / "test");
  {
    // The inner scope closes the stream, so the file is fully written before the library reads it.
    std::ofstream art(dir / "art" / "poses.json");
    art << R"({"sprites": {)";
    // The comma is left out only for the empty suffix, so the JSON is valid only while that suffix
    // comes first in the list.
    for (std::string_view suffix : UnitPose::kSuffixes)
      art << (suffix.empty() ? "" : ", ") << "\"test/Pictured" << suffix
          << R"(": {"size": [20, 40], "shapes": [{"type": "rect", "fill": "#808080"}]})";
    art << "}}";
  }
  // The drawn pass must run first, because the picture file stays in the folder once written.
  for (bool picture : {false, true}) {
    SCOPED_TRACE(picture ? "with a picture file" : "drawn only");
    if (picture) {
      SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 20, 40, 32, SDL_PIXELFORMAT_RGBA32);
      ASSERT_NE(s, nullptr);
      ASSERT_EQ(IMG_SavePNG(s, (dir / "art" / "test" / "Pictured.png").string().c_str()), 0);
      SDL_FreeSurface(s);
    }
    // Set again in each pass, after the picture is saved, so the library is pointed at the folder
    // in its final state.
    eng::ArtLibrary::Default().SetDataDirectory(dir);
    Unit u = MakeUnit("Pictured", "melee", 100, 10, 0, 30);
    DisplayUnit* unit = Spawn(u, true, picture ? -6.f : -3.f);
    const std::vector<std::string> seen = Drawings(unit, 60);
    if (picture)
      EXPECT_EQ(seen, std::vector<std::string>{"test/Pictured"});
    else
      EXPECT_TRUE(Has(seen, "test/Pictured/walk_0"));
    eng::Destroy(unit->gameObject());
    StepFrames(1);
  }
}

}  // namespace

// A unit caught mid-stride by a stun or a frost (without a frozen look of its
// own) stands still in its standing drawing until it moves again.
struct HaltCase {
  // Becomes the last part of the test's name, so it must be unique and hold no spaces.
  const char* label;
  bool frozen;  // else stunned
};

class UnitPoseHaltTest : public UnitPoseTest, public ::testing::WithParamInterface<HaltCase> {};

TEST_P(UnitPoseHaltTest, AHaltedUnitStandsStillInsteadOfHoldingItsStride) {
  DisplayUnit* u = Spawn(swordsman, true, -6);
  const std::string key = swordsman.unitPrefabRef;
  const auto striding = [&] { return Body(u)->sprite == key + "/walk_0" || Body(u)->sprite == key + "/walk_1"; };
  // Halting must begin on a stride; from the standing drawing the test would prove nothing.
  ASSERT_TRUE(StepUntil(striding, 1.0));
  if (GetParam().frozen) {
    // The coroutine is started by hand here, so the flag and the handle are set by hand too. The
    // flags are expected to be down again once it ends.
    u->isFrozen = true;
    u->frozenCoroutine = u->StartCoroutine(u->FrozenCoroutine(2));
  } else {
    u->isStunned = true;
    u->stunnedCoroutine = u->StartCoroutine(u->StunnedCoroutine(2));
  }
  const float x = u->transform().position().x;
  const std::vector<std::string> halted = Drawings(u, 90);  // 1.5 s of the 2 s
  EXPECT_FALSE(u->anim->enabled());
  // A single entry means the stride was gone by the end of the first halted frame; one frame more
  // of it would add a second.
  EXPECT_EQ(halted, std::vector<std::string>{key});
  EXPECT_FLOAT_EQ(u->transform().position().x, x);
  // 1.5 s and 0.6 s make 2.1 s, just past the 2 s halt.
  Step(0.6);  // free again: it strides on
  EXPECT_FALSE(u->isStunned || u->isFrozen);
  const std::vector<std::string> after = Drawings(u, 60);
  EXPECT_TRUE(Has(after, key + "/walk_0") || Has(after, key + "/walk_1"));
  EXPECT_GT(u->transform().position().x, x);
}

INSTANTIATE_TEST_SUITE_P(Halts, UnitPoseHaltTest,
                         ::testing::Values(HaltCase{"Stunned", false}, HaltCase{"Frozen", true}),
                         [](const auto& info) { return std::string(info.param.label); });
