// Loading and checking of online_assets.json: the online cosmetics catalog.
#include <cctype>
#include <map>
#include <string>

#include "Scriptables/OnlineAssets.h"
#include "content/CampaignFiles.h"
#include "content/Record.h"

namespace Content {

using nlohmann::json;

namespace {

const char* const kFile = "online_assets.json";

// "#RRGGBB" or "#RRGGBBAA".
bool IsHtmlColour(const std::string& s) {
  // The lengths include the "#": 1 + 6 digits for RGB and 1 + 8 with alpha. An empty text fails
  // here, before its first character is read.
  if (s.size() != 7 && s.size() != 9) return false;
  if (s[0] != '#') return false;
  // The cast is needed because isxdigit is undefined for negative values, which a plain char can
  // hold for non-ASCII bytes.
  for (std::size_t i = 1; i < s.size(); ++i)
    if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
  return true;
}

// Calls read(record) for every object of the list under `key`; `label` names a record.
template <class Read>
void ForEachRecord(const json& root, const char* key, const std::string& label, Problems& problems, Read read) {
  // ReadList reports a missing or wrong list itself, so a null result needs no further message.
  const json* list = ReadList(root, kFile, key, problems);
  if (!list) return;
  for (std::size_t i = 0; i < list->size(); ++i) {
    Record r(problems, kFile, label + " " + IndexLabel(static_cast<int>(i)), (*list)[i]);
    // The Record constructor has already reported an entry that is no object. Skipping it avoids a
    // "missing" problem for each of its fields.
    if (!r.IsObject()) continue;
    read(r);
    // Runs after the callback, because only the keys the callback asked for count as known.
    r.CheckNoUnknownKeys();
  }
}

// Adds problems under one fixed record label. The methods can be const because they change the
// referenced list and not the checker itself.
struct Checker {
  Problems& problems;
  std::string record;
  void Fail(const std::string& field, const std::string& message) const {
    problems.push_back({kFile, record, field, message});
  }
  void NotBlank(const char* field, const std::string& value) const {
    if (Blank(value)) Fail(field, "must not be empty");
  }
  void NotNegative(const char* field, int value) const {
    if (value < 0) Fail(field, "must be at least 0, found " + std::to_string(value));
  }
};

std::string Label(const char* kind, std::size_t i) { return std::string(kind) + " " + IndexLabel(static_cast<int>(i)); }

}  // namespace

void LoadOnlineAssets(const json& root, GameContent& out, Problems& problems) {
  CheckTopLevelKeys(root, kFile, {"NICKNAME_PRICE", "avatars", "subnames", "spritesMessages", "titleColors"},
                    problems);
  OnlineAssets& assets = out.onlineAssets;
  if (root.is_object()) {
    Record top(problems, kFile, "", root);
    // The value already held is passed as the default, so a file without this key leaves the price
    // unchanged.
    assets.NICKNAME_PRICE = top.Int("NICKNAME_PRICE", assets.NICKNAME_PRICE);
  }
  // Entries keep the order of the file, and that matters: entry 0 is the one every player starts
  // with. Entries that are no objects are left out, so later ones move up by one.
  ForEachRecord(root, "avatars", "avatar", problems, [&](Record& r) {
    OnlineAssets::AvatarData a;
    a.avatar = r.Text("avatar");
    a.price = r.Int("price");
    a.minWorld = r.Int("minWorld");
    assets.avatars.push_back(a);
  });
  ForEachRecord(root, "subnames", "title", problems, [&](Record& r) {
    OnlineAssets::SubnameData s;
    s.subnameES = r.Text("subnameES");
    s.subnameEN = r.Text("subnameEN");
    s.price = r.Int("price");
    s.minOnlineGames = r.Int("minOnlineGames");
    assets.subnames.push_back(s);
  });
  ForEachRecord(root, "spritesMessages", "chat icon", problems, [&](Record& r) {
    OnlineAssets::SpriteMessage m;
    m.sprite = r.Text("sprite");
    m.textES = r.Text("textES");
    m.textEN = r.Text("textEN");
    assets.spritesMessages.push_back(m);
  });
  // The colour ranges are optional: without them the catalog keeps its own table.
  if (root.is_object() && root.contains("titleColors")) {
    // The ranges are gathered aside and then replace the whole table, never mixing with the one
    // already there. If the key is present but is no list, the result is an empty table, which
    // CheckOnlineAssets then reports.
    std::vector<OnlineAssets::TitleColorRange> colours;
    ForEachRecord(root, "titleColors", "colour range", problems, [&](Record& r) {
      const int min = r.Int("min");
      const int max = r.Int("max");
      colours.push_back({{min, max}, r.Text("color")});
    });
    assets.titleColors = std::move(colours);
  }
}

void CheckOnlineAssets(const GameContent& content, Problems& problems) {
  const OnlineAssets& assets = content.onlineAssets;
  const Checker file{problems, ""};
  if (assets.NICKNAME_PRICE < 1)
    file.Fail("NICKNAME_PRICE", "must be at least 1, found " + std::to_string(assets.NICKNAME_PRICE));

  // The profile shop tells the equipped offer by its content, so no two offers may be equal.
  if (assets.avatars.empty()) file.Fail("avatars", "must offer at least one avatar (entry 0 is every player's first)");
  // Maps each picture to the first index that uses it. If entries 0, 2 and 5 share a picture,
  // emplace keeps 0, and entries 2 and 5 each get a problem naming index 0.
  std::map<std::string, std::size_t> avatarKeys;
  for (std::size_t i = 0; i < assets.avatars.size(); ++i) {
    const auto& a = assets.avatars[i];
    const Checker c{problems, Label("avatar", i)};
    c.NotBlank("avatar", a.avatar);
    c.NotNegative("price", a.price);
    c.NotNegative("minWorld", a.minWorld);
    // Blank pictures are left out of the duplicate test, since NotBlank has already reported each
    // of them.
    if (auto [it, fresh] = avatarKeys.emplace(a.avatar, i); !fresh && !Blank(a.avatar))
      c.Fail("avatar", "\"" + a.avatar + "\" is also the picture of avatar index " + std::to_string(it->second));
  }

  if (assets.subnames.empty()) file.Fail("subnames", "must offer at least one title (entry 0 is every player's first)");
  // One map for each language, because two titles may be equal in one and differ in the other;
  // each clash is reported on its own field.
  std::map<std::string, std::size_t> titlesES, titlesEN;
  for (std::size_t i = 0; i < assets.subnames.size(); ++i) {
    const auto& s = assets.subnames[i];
    const Checker c{problems, Label("title", i)};
    c.NotBlank("subnameES", s.subnameES);
    c.NotBlank("subnameEN", s.subnameEN);
    c.NotNegative("price", s.price);
    c.NotNegative("minOnlineGames", s.minOnlineGames);
    // A negative number of games is already reported above, so the colour is looked up only for
    // valid ones. This joins two lists: a change to titleColors can make a title fail here.
    if (s.minOnlineGames >= 0 && !assets.GetTitleColor(s.minOnlineGames))
      c.Fail("minOnlineGames", std::to_string(s.minOnlineGames) + " lies in no range of titleColors");
    if (auto [it, fresh] = titlesES.emplace(s.subnameES, i); !fresh && !Blank(s.subnameES))
      c.Fail("subnameES", "\"" + s.subnameES + "\" is also title index " + std::to_string(it->second));
    if (auto [it, fresh] = titlesEN.emplace(s.subnameEN, i); !fresh && !Blank(s.subnameEN))
      c.Fail("subnameEN", "\"" + s.subnameEN + "\" is also title index " + std::to_string(it->second));
  }

  if (assets.spritesMessages.empty()) file.Fail("spritesMessages", "must offer at least one chat icon");
  for (std::size_t i = 0; i < assets.spritesMessages.size(); ++i) {
    const auto& m = assets.spritesMessages[i];
    const Checker c{problems, Label("chat icon", i)};
    c.NotBlank("sprite", m.sprite);
    c.NotBlank("textES", m.textES);
    c.NotBlank("textEN", m.textEN);
  }

  // The ranges follow each other from 0 upwards without gaps or overlaps.
  if (assets.titleColors.empty()) file.Fail("titleColors", "must hold at least one colour range");
  // Each range must start where the one before ended. With 0-10, 10-50 and 60-100, the third is
  // reported: 50 expected, 60 found.
  int expectedMin = 0;
  for (std::size_t i = 0; i < assets.titleColors.size(); ++i) {
    const auto& [range, colour] = assets.titleColors[i];
    const Checker c{problems, Label("colour range", i)};
    if (range.first != expectedMin)
      c.Fail("min", "must be " + std::to_string(expectedMin) + " (where the range before ends), found " +
                        std::to_string(range.first));
    // An equal max is refused too, as such a range would cover nothing.
    if (range.second <= range.first)
      c.Fail("max", "must be above min (" + std::to_string(range.first) + "), found " + std::to_string(range.second));
    if (!IsHtmlColour(colour)) c.Fail("color", "\"" + colour + "\" is no HTML colour (#RRGGBB or #RRGGBBAA)");
    // Goes on from the max actually found, even after a fault, so a single gap gives one problem
    // and not one for every range behind it.
    expectedMin = range.second;
  }
}

}  // namespace Content
