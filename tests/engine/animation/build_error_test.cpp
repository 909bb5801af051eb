// A template or scene whose animator is described wrongly cannot be built: the
// build stops with a BuildError naming the template (or scene) and the state,
// nothing of it is left, and the world goes on working.
#include <functional>
#include <ostream>

#include "engine/animation/animation_fixture.h"

namespace {

constexpr const char* kMade = "MadeByTheBuild";  // the tag of every object the builders below make

// Counts Awake calls, so a test sees that no component of a failed build woke.
class Waker : public eng::Component {
 public:
  explicit Waker(int* awoken) : awoken_(awoken) {}
  void Awake() override { ++*awoken_; }

 private:
  int* awoken_;
};

// A unit body: a child with a Waker, then an animator built from `attackLength`.
void BuildUnit(eng::GameObject& root, int* awoken, float attackLength) {
  root.tag = kMade;
  eng::GameObject* body = eng::GameObject::Create("Body", &root);
  body->tag = kMade;
  body->AddComponent<Waker>(awoken);
  root.AddComponent<Waker>(awoken);
  root.AddComponent<eng::Animator>()->controller =
      eng::AnimatorController::Builder().State("Walk", 1).Loop().State("Attack", attackLength).Build();
}

std::size_t MadeObjects() { return eng::GameObject::FindGameObjectsWithTag(kMade).size(); }

class BuildErrorTest : public animtest::AnimationTest {
 protected:
  void SetUp() override {
    AnimationTest::SetUp();
    eng::Templates::Register("Unit_12", [this](eng::GameObject& root) { BuildUnit(root, &awoken, 0); });
    eng::Templates::Register("Unit_1", [this](eng::GameObject& root) { BuildUnit(root, &awoken, 0.5f); });
  }
  void TearDown() override {
    AnimationTest::TearDown();
    eng::Templates::Clear();
  }
  int awoken = 0;
};

constexpr const char* kZeroAttack = "AnimatorController: state 'Attack': length must be a number > 0 (got 0)";

TEST_F(BuildErrorTest, ATemplateWithABadStateIsReportedByNameAndLeavesNothing) {
  eng::GameObject* parent = eng::GameObject::Create("Field");
  try {
    eng::Instantiate("Unit_12", parent);
    FAIL() << "the template was built";
  } catch (const eng::BuildError& e) {
    EXPECT_EQ(e.kind(), eng::BuildError::Kind::Template);
    EXPECT_EQ(e.name(), "Unit_12");
    EXPECT_EQ(std::string(e.what()), std::string("the template \"Unit_12\" cannot be built: ") + kZeroAttack);
  }
  EXPECT_EQ(MadeObjects(), 0u);
  EXPECT_EQ(parent->childCount(), 0);
  EXPECT_EQ(awoken, 0);

  // The world goes on: a sound template builds and wakes normally.
  eng::GameObject* unit = eng::Instantiate("Unit_1", parent);
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(MadeObjects(), 2u);
  EXPECT_EQ(awoken, 2);
}

// Scenes that cannot be built, one way or another.
struct BadScene {
  const char* name;
  std::function<void(int* awoken)> build;
  eng::BuildError::Kind kind;  // what the error names
  const char* named;
  friend void PrintTo(const BadScene& c, std::ostream* os) { *os << c.name; }
};

class SceneBuildErrors : public BuildErrorTest, public ::testing::WithParamInterface<BadScene> {};

TEST_P(SceneBuildErrors, TheLoadStopsNamingTheCulpritAndNoSceneIsLeft) {
  const BadScene& c = GetParam();
  eng::SceneManager::Register("Arena", [&](eng::Scene&) {
    eng::GameObject::Create("Ground")->tag = kMade;
    c.build(&awoken);
  });
  eng::SceneManager::Register("Menu", [](eng::Scene&) {});
  ASSERT_TRUE(eng::SceneManager::LoadScene("Menu"));
  try {
    eng::SceneManager::LoadScene("Arena");
    FAIL() << "the scene was built";
  } catch (const eng::BuildError& e) {
    EXPECT_EQ(e.kind(), c.kind);
    EXPECT_EQ(e.name(), c.named);
    EXPECT_NE(std::string(e.what()).find(kZeroAttack), std::string::npos) << e.what();
  }
  EXPECT_FALSE(eng::SceneManager::IsSceneLoaded("Arena"));
  EXPECT_EQ(eng::SceneManager::GetSceneByName("Arena"), nullptr);
  EXPECT_EQ(MadeObjects(), 0u);
  EXPECT_EQ(awoken, 0);

}

// Asks for a scene load from its first Update; kept across loads.
class Loader : public eng::Component {
 public:
  Loader(std::string scene, int* updates) : scene_(std::move(scene)), updates_(updates) {}
  void Update() override {
    if (++*updates_ == 1) eng::SceneManager::LoadScene(scene_);
  }

 private:
  std::string scene_;
  int* updates_;
};

TEST_P(SceneBuildErrors, ALoadAskedForDuringAFrameEndsThatFrameAndTheNextOneRuns) {
  const BadScene& c = GetParam();
  eng::SceneManager::Register("Arena", [&](eng::Scene&) { c.build(&awoken); });
  int updates = 0;
  eng::GameObject* loader = eng::GameObject::Create("Loader");
  loader->AddComponent<Loader>("Arena", &updates);
  eng::DontDestroyOnLoad(loader);
  EXPECT_THROW(eng::Engine::Step(1.0 / 60), eng::BuildError);
  EXPECT_EQ(updates, 1);
  EXPECT_FALSE(eng::SceneManager::IsSceneLoaded("Arena"));
  EXPECT_EQ(MadeObjects(), 0u);

  eng::Engine::Step(1.0 / 60);
  EXPECT_EQ(updates, 2);
  EXPECT_TRUE(errors.empty()) << errors.front();
}

// Units placed by a routine, a frame apart: the bad one ends the frame with
// the error, as it would from Update.
class Spawner : public eng::Component {
 public:
  explicit Spawner(int* placed) : placed_(placed) {}
  void Start() override { StartCoroutine(Place()); }

 private:
  eng::Routine Place() {
    eng::Instantiate("Unit_1");
    ++*placed_;
    co_await eng::NextFrame{};
    eng::Instantiate("Unit_12");
    ++*placed_;
  }
  int* placed_;
};

TEST_F(BuildErrorTest, ATemplateARoutinePlacesEndsTheFrameNotJustTheRoutine) {
  int placed = 0;
  eng::GameObject::Create("Spawner")->AddComponent<Spawner>(&placed);
  eng::Engine::Step(1.0 / 60);
  ASSERT_EQ(placed, 1);
  ASSERT_EQ(MadeObjects(), 2u);  // the sound unit and its body
  try {
    eng::Engine::Step(1.0 / 60);
    FAIL() << "the bad template was built";
  } catch (const eng::BuildError& e) {
    EXPECT_EQ(e.name(), "Unit_12");
  }
  EXPECT_EQ(placed, 1);
  EXPECT_EQ(MadeObjects(), 2u);
  EXPECT_TRUE(errors.empty()) << errors.front();  // not logged as a routine's own failure
  eng::Engine::Step(1.0 / 60);  // the next frame runs
  EXPECT_TRUE(errors.empty()) << errors.front();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SceneBuildErrors,
    ::testing::Values(
        // The scene's own animator: the scene is named.
        BadScene{"SceneAnimator",
                 [](int* awoken) {
                   eng::GameObject* banner = eng::GameObject::Create("Banner");
                   banner->tag = kMade;
                   BuildUnit(*banner, awoken, 0);
                 },
                 eng::BuildError::Kind::Scene, "Arena"},
        // A template the scene places: the template is named, the scene goes too.
        BadScene{"TemplateInTheScene",
                 [](int*) {
                   eng::Instantiate("Unit_1");
                   eng::Instantiate("Unit_12");
                 },
                 eng::BuildError::Kind::Template, "Unit_12"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
