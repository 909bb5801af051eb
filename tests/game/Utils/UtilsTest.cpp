/*
 * Checks the Utils helpers against fixed expectations: percentage rolls, weighted draws, price
 * rounding, colour parsing, title colours chosen by range, and searches through a tree of UI
 * objects. The base fixture resets the engine around each test and gathers Error-level log
 * messages, so the search tests can check both the object found and the number of complaints. A
 * second fixture builds the tree on top of that. Tests that draw random numbers seed the generator
 * first, so a failed tolerance can be repeated.
 */
#include <gtest/gtest.h>

#include <eng/core.h>
#include <eng/ui.h>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Scriptables/OnlineAssets.h"
#include "Utils/Utils.h"

namespace {

class UtilsTest : public ::testing::Test {
 protected:
  // The reset comes before the sink, so whatever it logs stays out of errors. The lambda captures
  // this, so TearDown has to take it out before the fixture dies.
  void SetUp() override {
    eng::Engine::Reset();
    previousSink_ = eng::Debug::SetSink([this](eng::LogLevel level, std::string_view msg) {
      if (level == eng::LogLevel::Error) errors.emplace_back(msg);
    });
  }
  void TearDown() override {
    eng::Engine::Reset();
    eng::Debug::SetSink(previousSink_);
  }
  std::vector<std::string> errors;

 private:
  eng::Debug::Sink previousSink_;
};

// A wrong comparison at 0 or 100 may show on only one draw in a hundred, so a single try would
// probably miss it.
TEST_F(UtilsTest, ProbabilityCheckEnds) {
  eng::Random::InitState(7);
  for (int i = 0; i < 2000; ++i) {
    EXPECT_FALSE(Utils::ProbabilityCheck(0));
    EXPECT_FALSE(Utils::ProbabilityCheck(-5));
    EXPECT_TRUE(Utils::ProbabilityCheck(100));
    EXPECT_TRUE(Utils::ProbabilityCheck(250));
  }
}

TEST_F(UtilsTest, ProbabilityCheckPassesAboutAsOftenAsAsked) {
  eng::Random::InitState(11);
  int passed = 0;
  for (int i = 0; i < 10000; ++i) passed += Utils::ProbabilityCheck(30) ? 1 : 0;
  EXPECT_NEAR(passed / 10000.0, 0.30, 0.02);
}

TEST_F(UtilsTest, IndexForDrawWalksTheRunningSum) {
  const std::vector<double> prizes{0.7, 0.1, 0.18, 0.02};
  // The running sums are 0.7, 0.8, 0.98 and 1.0, and the result is the first index whose sum
  // exceeds the draw. A draw equal to a sum therefore moves on: 0.7 gives 1, not 0.
  const std::pair<double, int> cases[] = {
      {0.0, 0}, {0.69999, 0}, {0.7, 1}, {0.79, 1}, {0.8, 2}, {0.9799, 2}, {0.98, 3}, {0.999999, 3},
  };
  for (auto [r, index] : cases) EXPECT_EQ(Utils::IndexForDraw(prizes, r), index) << r;

  const std::vector<double> zeros{0, 0, 0, 0};
  EXPECT_EQ(Utils::IndexForDraw(zeros, 0.0), 0);
  EXPECT_EQ(Utils::IndexForDraw(zeros, 0.5), 0);
  // Weights below the draw: 0.
  EXPECT_EQ(Utils::IndexForDraw(std::vector<double>{0.1, 0.2}, 0.5), 0);
  // An empty list also gives 0, so the caller has to know the list is not empty before indexing
  // with the result.
  EXPECT_EQ(Utils::IndexForDraw(std::vector<double>{}, 0.5), 0);
  // Weights need not add up to 1.
  EXPECT_EQ(Utils::IndexForDraw(std::vector<double>{0, 3, 5}, 0.5), 1);
}

TEST_F(UtilsTest, GetIndexByProbabilityIsSeedableAndFollowsTheWeights) {
  Utils::SeedRandom(42);
  std::vector<int> first;
  for (int i = 0; i < 20; ++i) first.push_back(Utils::GetIndexByProbability({0.25, 0.25, 0.5}));
  Utils::SeedRandom(42);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(Utils::GetIndexByProbability({0.25, 0.25, 0.5}), first[i]);

  std::map<int, int> counts;
  for (int i = 0; i < 10000; ++i) ++counts[Utils::GetIndexByProbability({0.7, 0.1, 0.18, 0.02})];
  EXPECT_NEAR(counts[0] / 10000.0, 0.70, 0.02);
  EXPECT_NEAR(counts[1] / 10000.0, 0.10, 0.02);
  EXPECT_NEAR(counts[2] / 10000.0, 0.18, 0.02);
  // The tolerance is halved because with 0.02 an index that is never drawn would still pass.
  EXPECT_NEAR(counts[3] / 10000.0, 0.02, 0.01);
  for (int i = 0; i < 500; ++i) EXPECT_EQ(Utils::GetIndexByProbability({0, 0, 0, 0}), 0);
}

TEST_F(UtilsTest, RoundPrice) {
  // The rows fit a floor of 50, then the nearest multiple of 25 below 100, of 50 up to 1000 and of
  // 100 above. Ties go to the even multiple: 125 is 2.5 fifties and gives 100, 175 is 3.5 and
  // gives 200. The largest int rounds down, as the next hundred would not fit.
  const std::pair<int, int> cases[] = {
      {-10, 50},   {0, 50},         {49, 50},       {50, 50},          {62, 50},
      {63, 75},    {87, 75},        {88, 100},      {99, 100},         {100, 100},
      {124, 100},  {125, 100},      {126, 150},     {175, 200},        {999, 1000},
      {1000, 1000}, {1249, 1200},   {1250, 1200},   {1350, 1400},      {98765, 98800},
      {2147483647, 2147483600},
  };
  for (auto [value, price] : cases) EXPECT_EQ(Utils::RoundPrice(value), price) << value;
}

TEST_F(UtilsTest, HtmlColours) {
  struct Case {
    const char* text;
    eng::Color colour;
  };
  // A hash takes 3, 4, 6 or 8 hex digits in either case; short forms double each digit, so #F80
  // reads as FF 88 00. Names ignore case and have their own values: darkblue is 0, 0, 160, where
  // CSS has 0, 0, 139.
  const Case good[] = {
      {"#C47F4C", eng::Color::FromBytes(0xC4, 0x7F, 0x4C)},
      {"#ff5c5c", eng::Color::FromBytes(0xFF, 0x5C, 0x5C)},
      {"#11223344", eng::Color::FromBytes(0x11, 0x22, 0x33, 0x44)},
      {"#F80", eng::Color::FromBytes(0xFF, 0x88, 0x00)},
      {"#F808", eng::Color::FromBytes(0xFF, 0x88, 0x00, 0x88)},
      {"red", eng::Color::FromBytes(255, 0, 0)},
      {"Lime", eng::Color::FromBytes(0, 255, 0)},
      {"darkblue", eng::Color::FromBytes(0, 0, 160)},
      {"lightblue", eng::Color::FromBytes(173, 216, 230)},
      {"grey", eng::Color::FromBytes(128, 128, 128)},
      {"orange", eng::Color::FromBytes(255, 165, 0)},
      {"teal", eng::Color::FromBytes(0, 128, 128)},
  };
  for (const Case& c : good) {
    eng::Color out{0, 0, 0, 0};
    EXPECT_TRUE(Utils::TryParseHtmlString(c.text, out)) << c.text;
    EXPECT_EQ(out, c.colour) << c.text;
  }
  for (const char* bad : {"", "#", "#12", "#12345", "#1234567", "#GGHHII", "C47F4C", "reddish", "#C47F4C ", " red"}) {
    // The odd start value shows that a failed parse leaves the caller's colour alone.
    eng::Color out{0.5f, 0.5f, 0.5f, 0.5f};
    EXPECT_FALSE(Utils::TryParseHtmlString(bad, out)) << bad;
    EXPECT_EQ(out, (eng::Color{0.5f, 0.5f, 0.5f, 0.5f})) << bad;
  }
}

// A catalog shaped like the online cosmetics catalog.
struct FakeSubname {
  int minOnlineGames;
};
// AssignColorToTitle accepts this type as well as OnlineAssets, so it relies on the member names
// titleColors and minOnlineGames; renaming them on one side breaks the other.
struct FakeAssets {
  std::vector<std::pair<std::pair<int, int>, std::string>> titleColors;
};

TEST_F(UtilsTest, TitleColourByRequiredOnlineBattles) {
  // Each range includes its lower bound and excludes its upper one: 5 belongs to the second row,
  // and 19 is still in it. Nothing covers 60 to 779.
  const FakeAssets assets{{{{0, 5}, "#C47F4C"},
                           {{5, 20}, "#D6A878"},
                           {{20, 60}, "not a colour"},
                           {{780, 2147483647}, "#FF5C5C"}}};
  const eng::Color untouched{0.1f, 0.2f, 0.3f, 1};
  struct Case {
    int games;
    std::optional<eng::Color> colour;
  };
  const Case cases[] = {
      {0, eng::Color::FromBytes(0xC4, 0x7F, 0x4C)},  {4, eng::Color::FromBytes(0xC4, 0x7F, 0x4C)},
      {5, eng::Color::FromBytes(0xD6, 0xA8, 0x78)},  {19, eng::Color::FromBytes(0xD6, 0xA8, 0x78)},
      {30, std::nullopt},                             // its colour does not parse
      {100, std::nullopt},                            // no range holds it
      {780, eng::Color::FromBytes(0xFF, 0x5C, 0x5C)}, {5000, eng::Color::FromBytes(0xFF, 0x5C, 0x5C)},
      {-1, std::nullopt},
  };
  for (const Case& c : cases) {
    eng::Color text = untouched;
    Utils::AssignColorToTitle(assets, text, FakeSubname{c.games});
    EXPECT_EQ(text, c.colour.value_or(untouched)) << c.games;
  }
}

TEST_F(UtilsTest, TitleColourTakesTheFirstRangeInTableOrder) {
  // 3 lies in both ranges and the earlier row wins, so reordering the table can change colours.
  const FakeAssets overlapping{{{{0, 100}, "red"}, {{0, 10}, "blue"}}};
  EXPECT_EQ(Utils::TitleColorFor(overlapping.titleColors, 3), eng::Color::FromBytes(255, 0, 0));
}

TEST_F(UtilsTest, TitleColourFromTheCosmeticsCatalog) {
  const OnlineAssets assets;
  OnlineAssets::SubnameData title;
  eng::Text* label = eng::CreateUiObject("Subname")->AddComponent<eng::Text>();
  title.minOnlineGames = 5;
  Utils::AssignColorToTitle(assets, *label, title);
  EXPECT_EQ(label->color, eng::Color::FromBytes(0xD6, 0xA8, 0x78));
  title.minOnlineGames = 780;
  Utils::AssignColorToTitle(assets, *label, title);
  EXPECT_EQ(label->color, eng::Color::FromBytes(0xFF, 0x5C, 0x5C));
}

// --- look-ups of child objects ---

class UtilsHierarchyTest : public UtilsTest {
 protected:
  // The base set-up resets the engine, so it has to run before the tree is built. Label sits under
  // Panel, Row and BuyButton; Slot_3 sits under the inactive Hidden; Other has no parent and must
  // stay out of reach.
  void SetUp() override {
    UtilsTest::SetUp();
    root = eng::CreateUiObject("Panel");
    auto* row = eng::CreateUiObject("Row", root);
    button = eng::CreateUiObject("BuyButton", row);
    label = eng::CreateUiObject("Label", button);
    hidden = eng::CreateUiObject("Hidden", root);
    hiddenChild = eng::CreateUiObject("Slot_3", hidden);
    hidden->SetActive(false);
    eng::CreateUiObject("Other", nullptr);
  }
  eng::GameObject *root, *button, *label, *hidden, *hiddenChild;
};

TEST_F(UtilsHierarchyTest, ByNameFindsDescendantsActiveOrNot) {
  EXPECT_EQ(Utils::GetGameObjectByRTNameFromParent(root, "Label"), label);
  EXPECT_EQ(Utils::GetGameObjectByRTNameFromParent(root, "Slot_3"), hiddenChild);
  EXPECT_EQ(Utils::GetGameObjectByRTNameFromParent(root, "Panel"), root);
  EXPECT_TRUE(errors.empty());

  EXPECT_EQ(Utils::GetGameObjectByRTNameFromParent(root, "Other"), nullptr);  // not under the parent
  EXPECT_EQ(Utils::GetGameObjectByRTNameFromParent(root, "Lab"), nullptr);    // whole names only
  // Each of the two failed searches logs one error. The null parent is tried after this count, so
  // whether it logs is left open.
  EXPECT_EQ(errors.size(), 2u);
  EXPECT_EQ(Utils::GetGameObjectByRTNameFromParent(nullptr, "Label"), nullptr);
}

TEST_F(UtilsHierarchyTest, ByNameSkipsObjectsThatAreNotUIElements) {
  // A plain object (no RectTransform) of the same name does not count.
  eng::GameObject* plain = eng::GameObject::Create("Marker", button);
  EXPECT_EQ(Utils::GetGameObjectByRTNameFromParent(root, "Marker"), nullptr);
  eng::GameObject* ui = eng::CreateUiObject("Marker", hidden);
  EXPECT_EQ(Utils::GetGameObjectByRTNameFromParent(root, "Marker"), ui);
  EXPECT_NE(plain, ui);
  // The prefix look-up takes objects of any kind.
  EXPECT_EQ(Utils::GetGameObjectByNameStartsWithFromParent(button, "Mark"), plain);
}

TEST_F(UtilsHierarchyTest, ADuplicateNameGivesTheFirstAndIsLogged) {
  auto* second = eng::CreateUiObject("Label", hidden);
  EXPECT_EQ(Utils::GetGameObjectByRTNameFromParent(root, "Label"), label);
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_EQ(Utils::GetGameObjectByRTNameFromParent(hidden, "Label"), second);
}

TEST_F(UtilsHierarchyTest, ByPrefix) {
  EXPECT_EQ(Utils::GetGameObjectByNameStartsWithFromParent(root, "Slot_"), hiddenChild);
  EXPECT_EQ(Utils::GetGameObjectByNameStartsWithFromParent(root, "Buy"), button);
  EXPECT_EQ(Utils::GetGameObjectByNameStartsWithFromParent(root, "Nothing"), nullptr);
  EXPECT_EQ(errors.size(), 1u);
}

TEST_F(UtilsHierarchyTest, DeactiveChildsTouchesOnlyDirectChildren) {
  Utils::DeactiveChilds(root);
  EXPECT_TRUE(root->activeSelf());
  for (eng::GameObject* child : root->children()) EXPECT_FALSE(child->activeSelf());
  EXPECT_TRUE(button->activeSelf());  // a grandchild keeps its own flag
  EXPECT_FALSE(button->activeInHierarchy());
  Utils::DeactiveChilds(nullptr);
}

}  // namespace
