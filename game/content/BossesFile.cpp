// Loading and checking of bosses.json: one boss per campaign world.
#include <algorithm>
#include <map>
#include <string>

#include "Utils/ConstantsDM.h"
#include "content/BossesFile.h"
#include "content/Record.h"

namespace Content {

using nlohmann::json;

namespace {
// CheckBosses searches for this at position 0 only, so "bosses/x" passes and "art/bosses/x" does
// not.
const char* const kPicturePrefix = "bosses/";
}  // namespace

void LoadBosses(const json& root, GameContent& out, Problems& problems) {
  const char* file = Bosses::FILE_NAME;
  const json* list = ReadList(root, file, "bosses", problems);
  if (!list) return;
  CheckTopLevelKeys(root, file, {"bosses"}, problems);
  std::vector<std::pair<int, std::string>> ids;
  for (std::size_t i = 0; i < list->size(); ++i) {
    Record r(problems, file, IndexLabel(static_cast<int>(i)), (*list)[i]);
    if (!r.IsObject()) continue;
    Boss b;
    b.world = r.Int("world");
    // Entries without a world stay out of the duplicate test, so several of them are not taken for
    // repeats of one another. The list position is kept as the label there because two entries for
    // the same world would both read "world N".
    if (r.Has("world")) {
      ids.emplace_back(b.world, IndexLabel(static_cast<int>(i)));
      r.SetLabel("world " + std::to_string(b.world));
    }
    b.nameES = r.Text("nameES");
    b.nameEN = r.Text("nameEN");
    b.picture = r.Text("picture");
    r.CheckNoUnknownKeys();
    out.bosses.bosses.push_back(std::move(b));
  }
  CheckUniqueIds(ids, file, problems);
}

void CheckBosses(const GameContent& content, Problems& problems) {
  const char* file = Bosses::FILE_NAME;
  std::vector<int> worlds;
  for (const Boss& b : content.bosses.bosses) worlds.push_back(b.world);
  // Gets every world as loaded, repeats included, and checks them against the number of worlds in
  // the campaign.
  CheckIdRange(worlds, ConstantsDM::NUM_WORLDS, file, problems);
  std::map<std::string, int> drawnFor;  // portrait: the first world it is drawn for
  for (const Boss& b : content.bosses.bosses) {
    const std::string label = "world " + std::to_string(b.world);
    if (b.nameES.empty()) problems.push_back({file, label, "nameES", "must not be empty"});
    if (b.nameEN.empty()) problems.push_back({file, label, "nameEN", "must not be empty"});
    if (b.picture.empty()) {
      problems.push_back({file, label, "picture", "must not be empty"});
      // Leaves the map untouched, so two bosses without a picture are not also reported as sharing
      // one.
      continue;
    }
    // Every boss is drawn as itself: a portrait of its own.
    if (b.picture.rfind(kPicturePrefix, 0) != 0) {
      problems.push_back(
          {file, label, "picture", "must be a boss portrait \"bosses/<name>\", found \"" + b.picture + "\""});
      // A picture outside bosses/ is likewise not entered as a portrait.
      continue;
    }
    // emplace keeps the first entry. If worlds 2, 5 and 9 use one picture, 2 is stored and the
    // problems for 5 and 9 both point back to world 2.
    const auto [first, own] = drawnFor.emplace(b.picture, b.world);
    if (!own)
      problems.push_back({file, label, "picture",
                          "\"" + b.picture + "\" is the portrait of world " + std::to_string(first->second) + " too"});
  }
}

}  // namespace Content
