// Loading and checking of backgrounds.json: the battlefield's look per
// background index.
#include "content/BackgroundsFile.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Scriptables/Backgrounds.h"
#include "Scriptables/Levels.h"
#include "content/Record.h"

namespace Content {

using nlohmann::json;

namespace {

const char* const kFile = "backgrounds.json";

}  // namespace

// Appends what can be read and leaves ranges, gaps and empty texts to CheckBackgrounds. An entry
// with a faulty field is still kept, so the later check sees it too.
void LoadBackgrounds(const json& root, GameContent& out, Problems& problems) {
  CheckTopLevelKeys(root, kFile, {"backgrounds"}, problems);
  const json* list = ReadList(root, kFile, "backgrounds", problems);
  if (!list) return;
  std::vector<std::pair<int, std::string>> ids;
  for (std::size_t i = 0; i < list->size(); ++i) {
    Record r(problems, kFile, IndexLabel(int(i)), (*list)[i]);
    if (!r.IsObject()) continue;
    BattleBackground b;
    b.background = r.Int("background");
    // From here on problems name the background and not its position in the list.
    r.SetLabel("background " + std::to_string(b.background));
    b.name = r.Text("name");
    b.floor = r.Text("floor");
    if (const json* layers = r.Array("layers")) {
      for (std::size_t k = 0; k < layers->size(); ++k) {
        // A layer that is not a string is reported and left out while the others are kept, so
        // CheckBackgrounds counts only the layers that were strings.
        if ((*layers)[k].is_string())
          b.layers.push_back((*layers)[k].get<std::string>());
        else
          r.Fail("layers", "entry " + std::to_string(k) + " must be an art key (a string)");
      }
    }
    r.CheckNoUnknownKeys();
    // Takes the label while the record is still in scope; the duplicate test below needs it after
    // the loop.
    ids.emplace_back(b.background, r.label());
    out.backgrounds.backgrounds.push_back(std::move(b));
  }
  // Goes through the entries in file order: with indices 0, 1, 1 the third entry is reported, not
  // the second.
  std::set<int> seen;
  for (const auto& [id, label] : ids)
    if (!seen.insert(id).second) problems.push_back({kFile, label, "background", "appears more than once"});
}

// Works in three passes: mark the indices present, report the gaps, then check each entry's own
// fields. An entry with an index out of range still goes through the last pass, so one run shows
// all its problems.
void CheckBackgrounds(const GameContent& content, Problems& problems) {
  const std::vector<BattleBackground>& all = content.backgrounds.backgrounds;
  // Every index a level or a survival wave may name has its look, and no other.
  const int count = Levels::NUM_BACKGROUNDS;
  std::vector<bool> seen(std::size_t(count), false);
  for (const BattleBackground& b : all) {
    // The range test also guards the write to `seen` below, which has room for indices 0 to count
    // - 1 only.
    if (b.background < 0 || b.background >= count)
      problems.push_back({kFile, "background " + std::to_string(b.background), "background",
                          "out of range: backgrounds run from 0 to " + std::to_string(count - 1)});
    else
      seen[std::size_t(b.background)] = true;
  }
  // Each gap gets a problem of its own, without a record since there is no entry to point at.
  for (int i = 0; i < count; ++i)
    if (!seen[std::size_t(i)])
      problems.push_back({kFile, "", "backgrounds",
                          "background " + std::to_string(i) + " is missing; the levels may use every index from 0 to " +
                              std::to_string(count - 1)});
  for (const BattleBackground& b : all) {
    const std::string record = "background " + std::to_string(b.background);
    auto fail = [&](const char* field, const std::string& message) { problems.push_back({kFile, record, field, message}); };
    if (Blank(b.name)) fail("name", "must not be empty");
    // An empty list and one longer than MAX_LAYERS share a message, which gives the number found.
    if (b.layers.empty() || int(b.layers.size()) > BattleBackground::MAX_LAYERS)
      fail("layers", "must list 1 to " + std::to_string(BattleBackground::MAX_LAYERS) + " pictures, found " +
                         std::to_string(b.layers.size()));
    for (const std::string& key : b.layers)
      if (Blank(key)) fail("layers", "an art key must not be empty");
    if (Blank(b.floor)) fail("floor", "must not be empty");
  }
}

}  // namespace Content
