// Loading and checking of tips.json: the tips of the loading screen.
#include "content/TipsFile.h"

#include <string>

#include "content/Record.h"

namespace Content {

// Reads the loading tips from JSON into the content and checks them afterwards. Loading first
// empties the list, so a repeated load does not append, and it leaves out elements that are no
// objects. Checking numbers tips by their place in the list, which equals their place in the file
// when no element was left out.
void LoadTips(const nlohmann::json& root, GameContent& out, Problems& problems) {
  out.loadingTips.clear();
  CheckTopLevelKeys(root, kTipsFile, {"tips"}, problems);
  const nlohmann::json* list = ReadList(root, kTipsFile, "tips", problems);
  if (!list) return;
  for (std::size_t i = 0; i < list->size(); ++i) {
    Record r(problems, kTipsFile, IndexLabel(int(i)), (*list)[i]);
    if (!r.IsObject()) {
      r.Fail("", "must be an object");
      continue;
    }
    LoadingTip tip;
    tip.es = r.Text("es");
    tip.en = r.Text("en");
    r.CheckNoUnknownKeys();
    out.loadingTips.push_back(std::move(tip));
  }
}

void CheckTips(const GameContent& content, Problems& problems) {
  const auto& tips = content.loadingTips;
  for (std::size_t i = 0; i < tips.size(); ++i) {
    if (Blank(tips[i].es)) problems.push_back({kTipsFile, IndexLabel(int(i)), "es", "must not be empty"});
    if (Blank(tips[i].en)) problems.push_back({kTipsFile, IndexLabel(int(i)), "en", "must not be empty"});
  }
  // With kMinTips at 12, 11 tips are reported and 12 pass.
  if (int(tips.size()) < kMinTips)
    problems.push_back({kTipsFile, "", "tips",
                        "needs at least " + std::to_string(kMinTips) + " tips, found " + std::to_string(tips.size())});
}

}  // namespace Content
