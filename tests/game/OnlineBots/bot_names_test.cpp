// The bots' nicknames: the authored list keeps the nickname rule and reads as
// real players' tags, and a broken file names what is wrong.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "content/BotNamesFile.h"
#include "content/ContentLoader.h"
#include "game/content/campaign_fixture.h"

namespace {

using nlohmann::json;
using campaign_fixture::Strings;
using Lines = std::vector<std::string>;

// The `unsigned char` parameter matters: `std::tolower` is undefined for negative values, which a
// plain `char` can hold for bytes outside ASCII.
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

// Checking runs only after a load that reported nothing, so a malformed entry yields its load
// problem alone and not the check's problems as well. The result is the full problem list as text,
// empty for a good file.
Lines LoadAndCheck(const json& root) {
  Content::GameContent content;
  Content::Problems problems;
  Content::LoadBotNames(root, content, problems);
  if (problems.empty()) Content::CheckBotNames(content, problems);
  return Strings(problems);
}

// Numbers start at 1000, so each name has nine characters and differs from the others: a count of
// 300 gives "Rider1000" to "Rider1299". The cases below rely on "Rider1000" being at index 0.
json ManyNames(int count) {
  json names = json::array();
  for (int i = 0; i < count; ++i) names.push_back("Rider" + std::to_string(1000 + i));
  return names;
}

}  // namespace

TEST(BotNamesContent, TheAuthoredListKeepsTheNicknameRule) {
  const auto loaded = Content::LoadContent(
      VELLMORA_TEST_DATA_DIR, {{BotNames::FILE_NAME, &Content::LoadBotNames, &Content::CheckBotNames}});
  // The message reads `front()`, which needs at least one problem; gtest evaluates it only when
  // the assertion fails.
  ASSERT_TRUE(loaded.ok()) << loaded.problems.front().ToString();
  EXPECT_EQ(Strings(Content::CheckContent(loaded.content)), Lines{});
  const BotNames& names = loaded.content.botNames;
  ASSERT_GE(names.names.size(), BotNames::MIN_NAMES);
  // Lowercase copies serve both later checks: names that differ only in case count as duplicates,
  // and the word search needs no case handling.
  std::vector<std::string> lowered;
  for (const std::string& name : names.names) {
    EXPECT_TRUE(BotNames::IsGamerTag(name)) << name;
    EXPECT_LE(int(name.size()), Nickname::MAX_LENGTH) << name;
    lowered.push_back(Lower(name));
  }
  // `adjacent_find` compares neighbours only, so the sort has to come first to bring equal names
  // together.
  std::sort(lowered.begin(), lowered.end());
  EXPECT_EQ(std::adjacent_find(lowered.begin(), lowered.end()), lowered.end()) << "a name is listed twice";
  // The names that come up twice as often are names of the list.
  EXPECT_FALSE(names.twice.empty());
  for (const std::string& name : names.twice)
    EXPECT_NE(std::find(names.names.begin(), names.names.end(), name), names.names.end()) << name;
  // A doubled name adds one extra entry: 300 names with 10 of them doubled would give 310 entries.
  EXPECT_EQ(names.Entries().size(), names.names.size() + names.twice.size());

  // Nothing a player in either language would take offence at, in any case
  // and inside longer tags.
  const char* const offensive[] = {"fuck", "shit", "bitch", "cunt",  "nigg",  "fag",   "whore", "slut", "rape",
                                   "nazi", "hitler", "puta", "puto", "mierda", "joder", "cabron", "coño", "pendej",
                                   "marica", "zorra", "verga", "polla", "idiota", "retard", "kill", "sex"};
  for (const std::string& name : lowered)
    for (const char* word : offensive) EXPECT_EQ(name.find(word), std::string::npos) << name << " holds " << word;
}

TEST(BotNamesContent, ABrokenListNamesEveryFault) {
  // With 300 names this sits exactly on the accepted minimum, as the "too few" case fails with
  // 299. It must load without problems, or the cases below would report more than their own fault.
  json good = {{"names", ManyNames(300)}, {"twice", {"Rider1000"}}};
  EXPECT_EQ(LoadAndCheck(good), Lines{});

  // `problems` is the complete expected list, so a case fails on an extra report as well as on a
  // missing or reworded one.
  struct Case {
    const char* label;
    std::function<void(json&)> spoil;
    Lines problems;
  };
  // The lengths fall outside the limits on either side: "Abc" has 3 characters,
  // "TheVeryLongestName" 18. A duplicate is reported at its later position, so "RIDER1000" is
  // blamed at index 6 and not at index 0. The 299-name list still holds "Rider1000", which keeps
  // `twice` valid and leaves the count as the only problem.
  const Case cases[] = {
      {"too short", [](json& r) { r["names"][3] = "Abc"; },
       {"bot_names.json: index 3: names: \"Abc\" must be 4 to 16 characters of ASCII letters, digits, \"_\" and \"-\""}},
      {"too long", [](json& r) { r["names"][4] = "TheVeryLongestName"; },
       {"bot_names.json: index 4: names: \"TheVeryLongestName\" must be 4 to 16 characters of ASCII letters, digits, "
        "\"_\" and \"-\""}},
      {"a space", [](json& r) { r["names"][5] = "Dark Wolf"; },
       {"bot_names.json: index 5: names: \"Dark Wolf\" must be 4 to 16 characters of ASCII letters, digits, \"_\" and "
        "\"-\""}},
      {"twice in another case", [](json& r) { r["names"][6] = "RIDER1000"; },
       {"bot_names.json: index 6: names: \"RIDER1000\" is listed twice"}},
      {"doubled name not listed", [](json& r) { r["twice"] = {"Stranger"}; },
       {"bot_names.json: index 0: twice: \"Stranger\" is not one of the names"}},
      {"doubled twice", [](json& r) { r["twice"] = {"Rider1001", "Rider1001"}; },
       {"bot_names.json: index 1: twice: \"Rider1001\" is given twice"}},
      {"too few", [](json& r) { r["names"] = ManyNames(299); },
       {"bot_names.json: names: needs at least 300 names, found 299"}},
      {"not a string", [](json& r) { r["names"][2] = 7; }, {"bot_names.json: index 2: names: must be a string"}},
  };
  for (const Case& c : cases) {
    // Each case spoils its own copy; changing `good` itself would carry one fault into the next
    // case.
    json root = good;
    c.spoil(root);
    EXPECT_EQ(LoadAndCheck(root), c.problems) << c.label;
  }
}
