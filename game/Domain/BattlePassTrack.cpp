/*
 * Reads the reward track and its labels from JSON and reports whatever breaks the track's rules.
 * LoadFile drives the work: it reads and parses the file, Load copies the fields into the track,
 * and Check tests the rules across slots only when loading added no problem. Faults are gathered
 * in the shared problems list instead of stopping at the first, so one run shows as many as
 * possible. After loading, GetReward finds a slot and SlotText turns it into a label.
 */
#include "Domain/BattlePassTrack.h"

#include <eng/platform.h>

#include <map>
#include <sstream>
#include <utility>

#include "content/Record.h"

namespace {

using nlohmann::json;

// The JSON spelling of each kind with its PrizeTypes value. Load uses the pairs to read a slot's
// type, to find the label texts and to recognise known keys, and Check walks them again. Each
// value is also an index into kindTexts, so a new kind needs that array to grow with it.
const std::vector<std::pair<std::string, int>>& KindNames() {
  static const std::vector<std::pair<std::string, int>> names{
      {"COINS", int(PrizeTypes::COINS)},           {"UNIT_CARD", int(PrizeTypes::UNIT_CARD)},
      {"SPELL_CARD", int(PrizeTypes::SPELL_CARD)}, {"RELICS", int(PrizeTypes::RELICS)},
      {"CHEST", int(PrizeTypes::CHEST)},
  };
  return names;
}

constexpr const char* kSurpriseKey = "SURPRISE";

// A missing or mistyped entry adds a problem and leaves `out` as it was, which is empty when
// called from Load.
void ReadText(Content::Problems& problems, const json& texts, const std::string& key, BattlePassTrack::Text& out) {
  const auto it = texts.find(key);
  if (it == texts.end()) {
    problems.push_back({BattlePassTrack::FILE_NAME, "texts", key, "missing"});
    return;
  }
  Content::Record r(problems, BattlePassTrack::FILE_NAME, "texts " + key, *it);
  if (!r.IsObject()) {
    problems.push_back({BattlePassTrack::FILE_NAME, "texts", key, "must be an object with \"es\" and \"en\""});
    return;
  }
  out.es = r.Text("es");
  out.en = r.Text("en");
  r.CheckNoUnknownKeys();
}

// `what` must not be empty: an empty pattern matches at every position and the loop would not end.
// The search goes on after the inserted text, so a replacement that contains the pattern is not
// expanded again.
std::string Replace(std::string text, const std::string& what, const std::string& with) {
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
  return text;
}

}  // namespace

// The pointer leads into `rewards` and holds only until that vector changes. With duplicate slots
// the first in file order wins.
const PrizeBP* BattlePassTrack::GetReward(int level, bool isPremium) const {
  for (const PrizeBP& r : rewards)
    if (r.level == level && r.isPremium == isPremium) return &r;
  return nullptr;
}

std::string BattlePassTrack::SlotText(const PrizeBP& reward, int language) const {
  const Text* text = nullptr;
  // Only the premium slot beyond level 100 takes the surprise label; the free tail slot still
  // shows the label of its own kind.
  if (reward.isPremium && reward.level > FIXED_LEVELS) {
    text = &surpriseText;
  } else {
    const int kind = int(reward.type);
    // A kind without a label gives an empty text instead of an index outside the array.
    if (kind < 0 || kind >= int(kindTexts.size())) return "";
    text = &kindTexts[std::size_t(kind)];
  }
  // Any language other than 0 reads the English text. An amount of 250 turns "{amount}" into
  // "250", and a label without the mark comes back unchanged.
  return Replace(language == 0 ? text->es : text->en, "{amount}", std::to_string(reward.amount));
}

void BattlePassTrack::Load(const json& root, BattlePassTrack& out, Content::Problems& problems) {
  // Starts from an empty track, so loading twice into the same object does not pile up slots.
  out = BattlePassTrack();
  Content::CheckTopLevelKeys(root, FILE_NAME, {"texts", "rewards"}, problems);
  if (root.is_object()) {
    const auto texts = root.find("texts");
    if (texts == root.end()) {
      problems.push_back({FILE_NAME, "", "texts", "missing"});
    } else if (!texts->is_object()) {
      problems.push_back({FILE_NAME, "", "texts", "must be an object"});
    } else {
      for (const auto& [name, value] : KindNames()) ReadText(problems, *texts, name, out.kindTexts[std::size_t(value)]);
      ReadText(problems, *texts, kSurpriseKey, out.surpriseText);
      for (auto it = texts->begin(); it != texts->end(); ++it) {
        const std::string& key = it.key();
        // Keys that start with an underscore are passed over, which leaves room for notes in the
        // file.
        if (!key.empty() && key[0] == '_') continue;
        bool known = key == kSurpriseKey;
        for (const auto& kind : KindNames()) known = known || key == kind.first;
        if (!known) problems.push_back({FILE_NAME, "texts", key, "unknown field"});
      }
    }
  }
  const json* list = Content::ReadList(root, FILE_NAME, "rewards", problems);
  if (!list) return;
  int index = 0;
  for (const json& item : *list) {
    // The index advances even for an entry that is then skipped, so the labels keep matching
    // positions in the file.
    Content::Record r(problems, FILE_NAME, Content::IndexLabel(index++), item);
    if (!r.IsObject()) {
      r.Fail("", "must be an object");
      continue;
    }
    PrizeBP reward;
    reward.level = r.Int("level");
    reward.isPremium = r.Bool("isPremium");
    reward.type = PrizeTypes(r.Choice("type", KindNames()));
    reward.amount = r.Int("amount");
    r.CheckNoUnknownKeys();
    out.rewards.push_back(reward);
  }
}

void BattlePassTrack::Check(const BattlePassTrack& track, Content::Problems& problems) {
  std::map<std::pair<int, bool>, int> seen;  // (level, premium) -> first index
  for (std::size_t i = 0; i < track.rewards.size(); ++i) {
    const PrizeBP& r = track.rewards[i];
    const std::string label = Content::IndexLabel(int(i));
    if (r.level < 1 || r.level > TAIL_LEVEL)
      problems.push_back({FILE_NAME, label, "level",
                          "must be 1 to " + std::to_string(TAIL_LEVEL) + ", found " + std::to_string(r.level)});
    // emplace keeps the first entry of a level and track, so every later duplicate is reported
    // against that first index.
    const auto [at, inserted] = seen.emplace(std::pair{r.level, r.isPremium}, int(i));
    if (!inserted)
      problems.push_back({FILE_NAME, label, "level",
                          std::string("a second ") + (r.isPremium ? "premium" : "free") + " slot of level " +
                              std::to_string(r.level) + " (the first is " + Content::IndexLabel(at->second) + ")"});
    const int kind = int(r.type);
    if (kind < int(PrizeTypes::COINS) || kind > int(PrizeTypes::CHEST))
      problems.push_back({FILE_NAME, label, "type", "must be COINS, UNIT_CARD, SPELL_CARD, RELICS or CHEST"});
    if (r.type == PrizeTypes::COINS && r.amount < 1)
      problems.push_back(
          {FILE_NAME, label, "amount", "a coin slot pays at least 1, found " + std::to_string(r.amount)});
    if (r.type != PrizeTypes::COINS && r.amount != 1)
      problems.push_back(
          {FILE_NAME, label, "amount", "must be 1 for a slot that is not coins, found " + std::to_string(r.amount)});
  }
  // Walks all 202 pairs of level and track, so a gap is reported even though no slot exists to
  // carry the fault.
  for (int level = 1; level <= TAIL_LEVEL; ++level)
    for (const bool premium : {false, true})
      if (!seen.count({level, premium}))
        problems.push_back(
            {FILE_NAME, "", "rewards",
             std::string("no ") + (premium ? "premium" : "free") + " slot for level " + std::to_string(level)});

  const auto checkText = [&](const std::string& key, const Text& text) {
    if (text.es.empty()) problems.push_back({FILE_NAME, "texts " + key, "es", "must not be empty"});
    if (text.en.empty()) problems.push_back({FILE_NAME, "texts " + key, "en", "must not be empty"});
  };
  for (const auto& [name, value] : KindNames()) checkText(name, track.kindTexts[std::size_t(value)]);
  checkText(kSurpriseKey, track.surpriseText);
  const Text& coins = track.kindTexts[std::size_t(PrizeTypes::COINS)];
  // An empty coin label was reported just above and is not reported a second time for lacking the
  // mark.
  for (const auto& [lang, text] : {std::pair{"es", &coins.es}, std::pair{"en", &coins.en}})
    if (!text->empty() && text->find("{amount}") == std::string::npos)
      problems.push_back({FILE_NAME, "texts COINS", lang, "must show the amount with {amount}"});
}

bool BattlePassTrack::LoadFile(const std::filesystem::path& path, BattlePassTrack& out, Content::Problems& problems) {
  // The list may already hold problems from elsewhere, so success means that it has not grown
  // since this point.
  const std::size_t before = problems.size();
  // Only a regular file is read: a FIFO in its place is refused, never waited on.
  const eng::FileRead text = eng::ReadRegularFile(path);
  if (!text.bytes) {
    problems.push_back({FILE_NAME, "", "", "cannot be read (" + text.error + ")"});
    return false;
  }
  json root;
  try {
    root = json::parse(*text.bytes);
  } catch (const json::exception& e) {
    problems.push_back({FILE_NAME, "", "", std::string("malformed JSON: ") + e.what()});
    return false;
  }
  Load(root, out, problems);
  // Check relies on complete fields and on slot indices that match the file. Entries skipped by
  // Load would shift the indices and show up again as missing levels.
  if (problems.size() == before) Check(out, problems);
  return problems.size() == before;
}
