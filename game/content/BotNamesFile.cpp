// Loading and checking of bot_names.json: the bots' nicknames.
#include "content/BotNamesFile.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "content/Record.h"

namespace Content {

using nlohmann::json;

namespace {

const char* const kFile = BotNames::FILE_NAME;

// Returns the strings of the list under `key`. An entry that is not a string is reported and
// dropped while the rest are kept; a list that cannot be read gives an empty result.
std::vector<std::string> ReadNames(const json& root, const char* key, Problems& problems) {
  std::vector<std::string> out;
  const json* list = ReadList(root, kFile, key, problems);
  if (!list) return out;
  for (std::size_t i = 0; i < list->size(); ++i) {
    if (!(*list)[i].is_string()) {
      problems.push_back({kFile, IndexLabel(int(i)), key, "must be a string"});
      continue;
    }
    out.push_back((*list)[i].get<std::string>());
  }
  return out;
}

std::string Lower(std::string s) {
  // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
  // plain char outside ASCII can have.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

}  // namespace

void LoadBotNames(const json& root, GameContent& out, Problems& problems) {
  // Starts from an empty set, so loading again replaces the names instead of adding to them.
  out.botNames = {};
  CheckTopLevelKeys(root, kFile, {"names", "twice"}, problems);
  out.botNames.names = ReadNames(root, "names", problems);
  out.botNames.twice = ReadNames(root, "twice", problems);
}

void CheckBotNames(const GameContent& content, Problems& problems) {
  const BotNames& names = content.botNames;
  // Holds the lower-cased names seen so far.
  std::set<std::string> seen;
  for (std::size_t i = 0; i < names.names.size(); ++i) {
    const std::string& name = names.names[i];
    if (!BotNames::IsGamerTag(name))
      problems.push_back({kFile, IndexLabel(int(i)), "names",
                          "\"" + name + "\" must be " + std::to_string(BotNames::MIN_LENGTH) + " to " +
                              std::to_string(BotNames::MAX_LENGTH) +
                              " characters of ASCII letters, digits, \"_\" and \"-\""});
    // Case is ignored here: "Rex" followed by "rex" counts as a repeat, and the later one is
    // reported.
    if (!seen.insert(Lower(name)).second)
      problems.push_back({kFile, IndexLabel(int(i)), "names", "\"" + name + "\" is listed twice"});
  }
  // Counts the entries as loaded, including those reported above as malformed or repeated.
  if (names.names.size() < BotNames::MIN_NAMES)
    problems.push_back({kFile, "", "names",
                        "needs at least " + std::to_string(BotNames::MIN_NAMES) + " names, found " +
                            std::to_string(names.names.size())});
  std::set<std::string> doubled;
  for (std::size_t i = 0; i < names.twice.size(); ++i) {
    const std::string& name = names.twice[i];
    // Unlike the repeat test above, this compares case exactly: "rex" in `twice` does not match
    // "Rex" in `names`.
    if (std::find(names.names.begin(), names.names.end(), name) == names.names.end())
      problems.push_back({kFile, IndexLabel(int(i)), "twice", "\"" + name + "\" is not one of the names"});
    // A name may stand in `twice` once; a second mention is reported even if the name is also
    // unknown.
    if (!doubled.insert(name).second)
      problems.push_back({kFile, IndexLabel(int(i)), "twice", "\"" + name + "\" is given twice"});
  }
}

}  // namespace Content
