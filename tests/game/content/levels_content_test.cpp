/*
 * Builds campaign and shop data as JSON in memory, loads it and compares the exact problems
 * reported. Each half has a builder for a good file; a test takes it, breaks one part and passes
 * it to the loader and, in most tests, on to the check if the loader found nothing. Levels refer
 * to units, cards and fortresses by id, so their content starts with the small catalogs of
 * campaign_fixture, which must be there before loading. The shop starts from fresh content.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "campaign_fixture.h"
#include "content/CampaignFiles.h"

namespace {

using nlohmann::json;
using campaign_fixture::Strings;
using Lines = std::vector<std::string>;

// ---------------------------------------------------------------- levels.json

json RegularLevel() {
  // In the slot lists -1 means empty and loads as null. Units 0 and 1 cost 30 and 40 mana, well
  // within the 280 that fortress 0 reaches, and the one card has a chance above 0, so the checks
  // find nothing here.
  return {{"enemyFortress", 0},           {"enemyFortress_lap2", 0},
          {"enemyArmy", {0, 1, -1, -1}},  {"enemyArmy_lap2", {0, 1, 0, -1}},
          {"enemyCards", {0, -1, -1, -1}}, {"enemyCardsProbs", {20, 0, 0, 0}}};
}

json BossLevel() {
  // Unit 2 is the Epic and costs 400 mana, more than fortress 0 ever reaches, yet it is accepted
  // in slot 0 of a boss level. Slot 1 is filled because a boss needs a unit beside it. The second
  // lap uses fortress 1, which gives a second id to follow.
  return {{"enemyFortress", 0}, {"enemyFortress_lap2", 1}, {"enemyArmy", {2, 0, -1, -1}},
          {"enemyArmy_lap2", {2, 1, 0, 1}}, {"enemyArmyLevels_lap2", {5, 3, 3, 3}}};
}

// A campaign that passes every check: 468 levels with a boss every 26th,
// 18 bonus levels and the tutorial level.
json GoodCampaign() {
  // The cases below address levels by index, so the layout matters to them.
  json root;
  root["levels"] = json::array();
  // Boss levels fall on the indices 25, 51, 77 and so on up to 467, the last of each world. The
  // cases that break boss rules use 51 and 77; those on ordinary rules stay clear of these
  // indices.
  for (int i = 0; i < 468; ++i) root["levels"].push_back((i + 1) % 26 == 0 ? BossLevel() : RegularLevel());
  root["bonusLevels"] = json::array();
  for (int i = 0; i < 18; ++i) root["bonusLevels"].push_back(RegularLevel());
  // Fills slots 0 to 2, which the tutorial level needs, and uses unit 0 twice, which is allowed.
  root["tutorialLevel"] = {{"enemyFortress", 0}, {"enemyFortress_lap2", 0}, {"enemyArmy", {0, 0, 1, -1}},
                           {"enemyArmy_lap2", {0, 0, 1, -1}}};
  // Four spin-wheel stops, and none of the positions is in the knife list too. All of them lie
  // between 0 and 33, as the check demands.
  root["spinWheelsLevelsIndex"] = {6, 13, 20, 27};
  root["knivesLevelsIndex"] = {3, 10, 17, 24, 31};
  return root;
}

// Ids are turned into references while loading, so the caller must pass content that already holds
// the catalogs. It keeps that content and can look into it afterwards.
Content::Problems LoadLevels(const json& root, Content::GameContent& content) {
  Content::Problems problems;
  Content::LoadLevels(root, content, problems);
  return problems;
}

// Load and, when that found nothing, check: every problem of the file.
Lines LoadAndCheck(const json& root, Content::GameContent content = campaign_fixture::MakeContent()) {
  // The content comes by value, so each call without a second argument gets new catalogs, and a
  // caller can move in its own.
  Content::Problems problems = LoadLevels(root, content);
  // Skipped after a load problem, because a level that failed to load would break further rules
  // and add messages that say nothing new.
  if (problems.empty()) Content::CheckLevels(content, problems);
  return Strings(problems);
}

TEST(LevelsContent, AGoodCampaignLoadsWithEveryReference) {
  Content::GameContent content = campaign_fixture::MakeContent();
  // Fatal, as the reads below need the levels in place.
  ASSERT_EQ(Strings(LoadLevels(GoodCampaign(), content)), Lines{});
  Content::Problems problems;
  Content::CheckLevels(content, problems);
  EXPECT_EQ(Strings(problems), Lines{});

  const Levels& levels = content.levels;
  ASSERT_EQ(levels.levels.size(), 468u);
  // Index 25 is the first boss level, the 26th of world 0.
  const Level& boss = levels.levels[25];
  // Compares addresses: a slot refers to the unit inside the catalog itself and doesn't hold a
  // copy.
  EXPECT_EQ(boss.enemyArmy[0], content.units.GetUnitById(2));
  // The -1 of the file has become null.
  EXPECT_EQ(boss.enemyArmy[2], nullptr);
  EXPECT_EQ(boss.enemyFortress_lap2, content.fortresses.GetFortressById(1));
  EXPECT_EQ(boss.enemyArmyLevels_lap2, (std::array<int, 4>{5, 3, 3, 3}));
  // Fields left out take the construction values.
  const Level& first = levels.levels[0];
  EXPECT_EQ(first.levelDuration, 120.f);
  EXPECT_EQ(first.distanceBetweenFortresses, 1504.f);
  EXPECT_EQ(first.minWaitingTime_lap2, 1.f);
  EXPECT_EQ(first.maxWaitingTime, 8.f);
  EXPECT_EQ(first.enemyCards[0], content.cards.GetCardById(0));
  EXPECT_EQ(first.enemyCardsProbs, (std::array<float, 4>{20, 0, 0, 0}));
  EXPECT_EQ(levels.bonusLevels.size(), 18u);
  ASSERT_TRUE(levels.tutorialLevel.has_value());
  EXPECT_EQ(levels.spinWheelsLevelsIndex, (std::vector<int>{6, 13, 20, 27}));

  // Moving the content keeps the references valid.
  Content::GameContent moved = std::move(content);
  // Slots refer into the catalogs of the same content, so a move has to leave the units where they
  // are. The expected address is taken from the moved content, whose own catalog the slot must now
  // match.
  EXPECT_EQ(moved.levels.levels[25].enemyArmy[0], moved.units.GetUnitById(2));
}

// These faults are found by the loader alone; the check isn't called. The catalogs hold units 0 to
// 3, cards 0 and 1 and fortresses 0 and 1, so 99, 7 and 15 exist nowhere. Positions in the
// messages count from 0.
TEST(LevelsContent, BrokenRecordsAreNamedByFileRecordAndField) {
  struct Case {
    const char* what;
    std::function<void(json&)> change;
    Lines problems;
  };
  const Case cases[] = {
      {"a slot list too short", [](json& r) { r["levels"][3]["enemyArmy"] = {0, 1}; },
       {"levels.json: index 3: enemyArmy: must hold 4 entries (one per slot), found 2"}},
      {"an unknown unit", [](json& r) { r["levels"][3]["enemyArmy_lap2"] = {0, 99, -1, -1}; },
       {"levels.json: index 3: enemyArmy_lap2: unit id 99 does not exist"}},
      {"an unknown card", [](json& r) { r["bonusLevels"][2]["enemyCards"] = {7, -1, -1, -1}; },
       {"levels.json: bonus level index 2: enemyCards: card id 7 does not exist"}},
      {"an unknown fortress", [](json& r) { r["tutorialLevel"]["enemyFortress"] = 15; },
       {"levels.json: tutorial level: enemyFortress: fortress id 15 does not exist"}},
      {"a text for a number", [](json& r) { r["levels"][0]["levelDuration"] = "long"; },
       {"levels.json: index 0: levelDuration: must be a finite number, found a text"}},
      {"a misspelt field", [](json& r) { r["levels"][1]["enemyArmyLevel"] = {1, 1, 1, 1}; },
       {"levels.json: index 1: enemyArmyLevel: unknown field"}},
      {"a level that is no object", [](json& r) { r["levels"][4] = 12; },
       {"levels.json: index 4: must be an object, found an integer"}},
      {"no tutorial level", [](json& r) { r.erase("tutorialLevel"); }, {"levels.json: tutorialLevel: missing"}},
      {"no campaign", [](json& r) { r["levels"] = "all of them"; },
       {"levels.json: levels: must be a list, found a text"}},
      {"a stray top-level key", [](json& r) { r["level"] = json::array(); }, {"levels.json: level: unknown field"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    json root = GoodCampaign();
    c.change(root);
    // Catalogs for this case alone, since loading writes the levels into the content.
    Content::GameContent content = campaign_fixture::MakeContent();
    EXPECT_EQ(Strings(LoadLevels(root, content)), c.problems);
  }
}

TEST(LevelsContent, ReferencesIntoABrokenCatalogAreNotReported) {
  json root = GoodCampaign();
  // With units.json loaded, an id of 99 is reported as one that doesn't exist. Here the same id
  // must pass without a word.
  root["levels"][3]["enemyArmy"] = {0, 99, -1, -1};
  Content::GameContent content = campaign_fixture::MakeContent();
  content.loadedFiles = {"cards.json", "fortresses.json"};  // units.json failed on its own
  // Load and check must both stay silent. Otherwise one broken units.json would bring a message
  // for level after level and hide its own fault.
  EXPECT_EQ(LoadAndCheck(root, std::move(content)), Lines{});
}

// The edits use ids that exist and values of the right type, so the loader accepts them and the
// check gets to run. Each rule is broken in a level whose other values obey it.
TEST(LevelsContent, ChecksTheRulesTheBattleReliesOn) {
  struct Case {
    const char* what;
    std::function<void(json&)> change;
    Lines problems;
  };
  const Case cases[] = {
      {"a level without an enemy fortress", [](json& r) { r["levels"][0].erase("enemyFortress_lap2"); },
       {"levels.json: index 0: enemyFortress_lap2: every level needs an enemy fortress"}},
      {"an empty first army slot", [](json& r) { r["levels"][3]["enemyArmy"] = {-1, 1, -1, -1}; },
       {"levels.json: index 3: enemyArmy: slot 0 must hold a unit: the AI summons from it in every level"}},
      {"a boss alone", [](json& r) { r["levels"][51]["enemyArmy"] = {2, -1, -1, -1}; },
       {"levels.json: index 51: enemyArmy: a boss level needs a unit in slot 1 beside the boss"}},
      {"a boss that is no epic", [](json& r) { r["levels"][77]["enemyArmy_lap2"] = {0, 1, -1, -1}; },
       {"levels.json: index 77: enemyArmy_lap2: the boss in slot 0 must be an Epic unit, found unit id 0"}},
      {"slot 3 behind an empty slot 2", [](json& r) { r["levels"][4]["enemyArmy"] = {0, 1, -1, 0}; },
       {"levels.json: index 4: enemyArmy: slot 3 holds a unit while slot 2 is empty: the AI never summons it"}},
      {"a unit the enemy's mana never affords", [](json& r) { r["levels"][5]["enemyArmy"] = {0, 3, -1, -1}; },
       {"levels.json: index 5: enemyArmy: unit id 3 in slot 1 costs 300 mana, but the enemy's mana capacity "
        "reaches only 280: the AI would never summon it"}},
      {"the epic outside a boss slot", [](json& r) { r["bonusLevels"][0]["enemyArmy"] = {0, 1, 2, -1}; },
       {"levels.json: bonus level index 0: enemyArmy: unit id 2 in slot 2 costs 400 mana, but the enemy's mana "
        "capacity reaches only 280: the AI would never summon it"}},
      {"a card never played", [](json& r) { r["levels"][6]["enemyCardsProbs"] = {0, 0, 0, 0}; },
       {"levels.json: index 6: enemyCardsProbs: the card in slot 0 has chance 0 and would never be played"}},
      {"a gap in the cards",
       [](json& r) {
         // Unit and card lists treat a gap alike: slot 1 is filled while slot 0 is empty.
         r["levels"][7]["enemyCards_lap2"] = {-1, 1, -1, -1};
         // Gives the card in slot 1 a chance of 30. With 0 it would also be reported as never
         // played, and the case is about the gap alone.
         r["levels"][7]["enemyCardsProbs_lap2"] = {0, 30, 0, 0};
       },
       {"levels.json: index 7: enemyCards_lap2: slot 1 holds a card while slot 0 is empty: fill the card slots from "
        "slot 0"}},
      {"values out of range",
       [](json& r) {
         // Four fields break their upper limit at once: 11 over 10, 7 over 6, 6 over 5 and 120
         // over 100. All four must be named, so the check may not stop at the first.
         auto& l = r["levels"][8];
         l["enemyCardsLevels"] = {11, 0, 0, 0};
         l["enemyFortressLevel_lap2"] = 7;
         l["background"] = 6;
         l["enemyCardsProbs"] = {120, 0, 0, 0};
       },
       {"levels.json: index 8: background: must lie between 0 and 5, found 6",
        "levels.json: index 8: enemyCardsLevels: must lie between 0 and 10, found 11",
        "levels.json: index 8: enemyCardsProbs: must lie between 0 and 100, found 120",
        "levels.json: index 8: enemyFortressLevel_lap2: must lie between 0 and 6, found 7"}},
      {"waits that never end or run backwards",
       [](json& r) {
         // The two laps are checked apart. In the first, a minimum of 0 is refused, though it is
         // below the default maximum of 8. In the second, both values are above 0 but the maximum
         // of 2 is less than the minimum of 3.
         r["levels"][9]["minWaitingTime"] = 0;
         r["levels"][9]["minWaitingTime_lap2"] = 3;
         r["levels"][9]["maxWaitingTime_lap2"] = 2;
       },
       {"levels.json: index 9: minWaitingTime: must be above 0, found 0",
        "levels.json: index 9: maxWaitingTime_lap2: must not be below minWaitingTime_lap2 (3), found 2"}},
      {"a short tutorial army", [](json& r) { r["tutorialLevel"]["enemyArmy"] = {0, 1, -1, -1}; },
       {"levels.json: tutorial level: enemyArmy: the tutorial level needs units in slots 0 to 2, slot 2 is empty"}},
      {"a level missing", [](json& r) { r["levels"].erase(r["levels"].size() - 1); },
       {"levels.json: levels: must hold 468 levels (18 worlds of 26), found 467"}},
      {"a bonus level missing", [](json& r) { r["bonusLevels"].erase(0); },
       {"levels.json: bonusLevels: must hold one bonus level per world (18), found 17"}},
      {"mini-game stops that do not fit the map",
       [](json& r) {
         // Three faults in one list: three stops where four are needed, position 34 just past the
         // last one, 33, and position 13, which the knife list below repeats.
         r["spinWheelsLevelsIndex"] = {6, 13, 34};
         // Keeps its five entries, with 13 in place of 31. The clash is reported once, against the
         // spin wheels, and not again for this list.
         r["knivesLevelsIndex"] = {3, 10, 17, 24, 13};
       },
       {"levels.json: spinWheelsLevelsIndex: must list 4 map positions, found 3",
        "levels.json: spinWheelsLevelsIndex: map position 13 is both a spin-wheel and a knife-game stop",
        "levels.json: spinWheelsLevelsIndex: map position 34 must lie between 0 and 33"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    json root = GoodCampaign();
    c.change(root);
    Lines got = LoadAndCheck(root);
    // Sorting both sides leaves the order of the checks open, while a missing, extra or doubled
    // problem still fails.
    std::sort(got.begin(), got.end());
    Lines want = c.problems;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
  }
}

TEST(LevelsContent, ReachableManaFollowsTheAiUpgrades) {
  // Starting capacity 100 below a MANA of 505, else a fifth of it; three upgrades of a fifth each.
  const std::pair<int, int> cases[] = {{80, 100}, {100, 100}, {120, 120}, {300, 280}, {450, 370},
                                       {505, 404}, {1000, 800}, {2000, 1600}};
  // For 300 the start is 100 and each upgrade adds 60, so 280 is reached. For 1000 the start is
  // 200 and each adds 200, giving 800. Small values show the limits: 120 would come to 172 but
  // stops at 120, and 80 stays at the starting 100. Around the switch, 450 gives 370 and 505 gives
  // 404.
  for (const auto& [mana, capacity] : cases) EXPECT_EQ(Content::ReachableEnemyManaCapacity(mana), capacity) << mana;
}

// ---------------------------------------------------------------- online_assets.json

json GoodShop() {
  // The two colour ranges meet at 10, where the first ends and the second begins, and the second
  // runs to the largest 32-bit int. Both titles, at 0 and 30 games, therefore lie in a range.
  return json::parse(R"({
    "NICKNAME_PRICE": 15000,
    "avatars": [{"avatar": "avatars/a", "price": 0, "minWorld": 0},
                {"avatar": "avatars/b", "price": 900, "minWorld": 3}],
    "subnames": [{"subnameES": "Recluta", "subnameEN": "Recruit", "price": 0, "minOnlineGames": 0},
                 {"subnameES": "Leyenda", "subnameEN": "Legend", "price": 500, "minOnlineGames": 30}],
    "spritesMessages": [{"sprite": "chat/hello", "textES": "¡Hola!", "textEN": "Hello!"}],
    "titleColors": [{"min": 0, "max": 10, "color": "#112233"}, {"min": 10, "max": 2147483647, "color": "#445566"}]
  })");
}

Lines LoadAndCheckShop(const json& root, Content::GameContent* out = nullptr) {
  // Needs no catalogs, as the shop's entries don't refer to units, cards or fortresses by id.
  Content::GameContent content;
  Content::Problems problems;
  Content::LoadOnlineAssets(root, content, problems);
  // A missing field or a wrong type ends it at the loader; prices, gates, ranges and doubles are
  // compared only once everything has been read.
  if (problems.empty()) Content::CheckOnlineAssets(content, problems);
  if (out) *out = std::move(content);
  return Strings(problems);
}

TEST(OnlineAssetsContent, AGoodCatalogLoads) {
  Content::GameContent content;
  ASSERT_EQ(LoadAndCheckShop(GoodShop(), &content), Lines{});
  const OnlineAssets& shop = content.onlineAssets;
  EXPECT_EQ(shop.NICKNAME_PRICE, 15000);
  EXPECT_EQ(shop.avatars[1], (OnlineAssets::AvatarData{"avatars/b", 900, 3}));
  EXPECT_EQ(shop.subnames[1], (OnlineAssets::SubnameData{"Leyenda", "Legend", 500, 30}));
  EXPECT_EQ(shop.spritesMessages[0].textES, "¡Hola!");
  ASSERT_EQ(shop.titleColors.size(), 2u);
  // 30 is past the first range, which ends at 10, so the second colour is expected.
  EXPECT_EQ(*shop.GetTitleColor(30), "#445566");

  // Without a price or colours the catalog keeps its own.
  json bare = GoodShop();
  bare.erase("NICKNAME_PRICE");
  bare.erase("titleColors");
  // LoadAndCheckShop fills new content and then replaces the caller's. The values of the first
  // load are gone, so what is read below can't be the 15000 left over from it.
  ASSERT_EQ(LoadAndCheckShop(bare, &content), Lines{});
  EXPECT_EQ(content.onlineAssets.NICKNAME_PRICE, 20000);
  EXPECT_EQ(content.onlineAssets.titleColors, OnlineAssets::DefaultTitleColors());
}

// Covers faults of both steps, each made by one edit. Moving the second range's start to 12 leaves
// 10 and 11 without a colour; ending it at 20 leaves the title for 30 games outside.
TEST(OnlineAssetsContent, BrokenEntriesAreNamed) {
  struct Case {
    const char* what;
    std::function<void(json&)> change;
    Lines problems;
  };
  const Case cases[] = {
      {"a title without English", [](json& r) { r["subnames"][1].erase("subnameEN"); },
       {"online_assets.json: title index 1: subnameEN: missing"}},
      {"a price as text", [](json& r) { r["avatars"][1]["price"] = "900"; },
       {"online_assets.json: avatar index 1: price: must be an integer, found a text"}},
      {"a blank chat text", [](json& r) { r["spritesMessages"][0]["textEN"] = "  "; },
       {"online_assets.json: chat icon index 0: textEN: must not be empty"}},
      {"two equal avatars", [](json& r) { r["avatars"][1]["avatar"] = "avatars/a"; },
       {"online_assets.json: avatar index 1: avatar: \"avatars/a\" is also the picture of avatar index 0"}},
      {"a negative gate", [](json& r) { r["avatars"][1]["minWorld"] = -1; },
       {"online_assets.json: avatar index 1: minWorld: must be at least 0, found -1"}},
      {"colour ranges with a gap",
       [](json& r) { r["titleColors"][1]["min"] = 12; },
       {"online_assets.json: colour range index 1: min: must be 10 (where the range before ends), found 12"}},
      {"a colour that is no colour", [](json& r) { r["titleColors"][0]["color"] = "gold"; },
       {"online_assets.json: colour range index 0: color: \"gold\" is no HTML colour (#RRGGBB or #RRGGBBAA)"}},
      {"a title beyond every range",
       [](json& r) { r["titleColors"][1]["max"] = 20; },
       {"online_assets.json: title index 1: minOnlineGames: 30 lies in no range of titleColors"}},
      {"no chat icons", [](json& r) { r["spritesMessages"] = json::array(); },
       {"online_assets.json: spritesMessages: must offer at least one chat icon"}},
      {"no avatars at all", [](json& r) { r.erase("avatars"); }, {"online_assets.json: avatars: missing"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    json root = GoodShop();
    c.change(root);
    // Each case expects a single problem, so the lists can be compared directly, without sorting.
    EXPECT_EQ(LoadAndCheckShop(root), c.problems);
  }
}

}  // namespace
