#include "content/ArtCheck.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

namespace Content {

namespace fs = std::filesystem;

namespace {

void AddUnit(std::vector<SpriteReference>& out, const Unit& u, const std::string& record) {
  out.push_back({"units.json", record, "unitPrefabRef", u.unitPrefabRef});
  out.push_back({"units.json", record, "icoPrefabRef", u.icoPrefabRef});
  out.push_back({"units.json", record, "frozenImageRef", u.frozenImageRef});
}

}  // namespace

std::vector<SpriteReference> SpriteReferences(const GameContent& content) {
  std::vector<SpriteReference> out;
  for (const Unit& u : content.units.units) AddUnit(out, u, IdLabel(u.id));
  if (content.units.unitMinionOne) AddUnit(out, *content.units.unitMinionOne, "minion 1");
  if (content.units.unitMinionTwo) AddUnit(out, *content.units.unitMinionTwo, "minion 2");
  for (const Card& c : content.cards.cards) out.push_back({"cards.json", IdLabel(c.id), "cardSprite", c.cardSprite});
  for (const Fortress& f : content.fortresses.fortresses)
    out.push_back({"fortresses.json", IdLabel(f.id), "fortressName", "fortresses/" + f.fortressName});
  const auto& story = content.tutorial.storyImages;
  for (std::size_t i = 0; i < story.size(); ++i)
    out.push_back({"tutorial.json", "story image " + IndexLabel(int(i)), "sprite", story[i].sprite});
  const auto& avatars = content.onlineAssets.avatars;
  for (std::size_t i = 0; i < avatars.size(); ++i)
    out.push_back({"online_assets.json", "avatar " + IndexLabel(int(i)), "avatar", avatars[i].avatar});
  const auto& chat = content.onlineAssets.spritesMessages;
  for (std::size_t i = 0; i < chat.size(); ++i)
    out.push_back({"online_assets.json", "chat icon " + IndexLabel(int(i)), "sprite", chat[i].sprite});
  for (const Boss& b : content.bosses.bosses)
    out.push_back({Bosses::FILE_NAME, "world " + std::to_string(b.world), "picture", b.picture});
  for (std::size_t i = 0; i < content.mapStyles.size(); ++i)
    out.push_back({"map_styles.json", IndexLabel(int(i)), "backdrop", content.mapStyles[i].backdrop});
  for (const BattleBackground& b : content.backgrounds.backgrounds) {
    const std::string record = "background " + std::to_string(b.background);
    for (const std::string& key : b.layers) out.push_back({"backgrounds.json", record, "layers", key});
    out.push_back({"backgrounds.json", record, "floor", b.floor});
  }
  return out;
}

std::set<std::string> DescribedArtKeys(const fs::path& assetsDir, Problems& problems) {
  std::set<std::string> keys;
  const fs::path artDir = assetsDir / "art";
  std::error_code ec;
  if (!fs::is_directory(artDir, ec)) return keys;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(artDir, ec))
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  for (const fs::path& path : files) {
    const std::string label = "art/" + path.filename().string();
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in) {
      problems.push_back({label, "", "", "cannot be read"});
      continue;
    }
    nlohmann::json root = nlohmann::json::parse(text.str(), nullptr, false);
    if (root.is_discarded()) {
      problems.push_back({label, "", "", "malformed JSON"});
      continue;
    }
    const auto sprites = root.is_object() ? root.find("sprites") : root.end();
    if (!root.is_object() || sprites == root.end() || !sprites->is_object()) {
      problems.push_back({label, "", "sprites", "must be an object of sprite descriptions"});
      continue;
    }
    for (const auto& [key, value] : sprites->items()) keys.insert(key);
  }
  return keys;
}

Problems CheckSpriteArt(const GameContent& content, const fs::path& assetsDir) {
  Problems problems;
  const std::set<std::string> described = DescribedArtKeys(assetsDir, problems);
  for (const SpriteReference& ref : SpriteReferences(content)) {
    if (ref.key.empty() || described.count(ref.key)) continue;
    std::error_code ec;
    if (fs::is_regular_file(assetsDir / "art" / (ref.key + ".png"), ec)) continue;
    problems.push_back({ref.file, ref.record, ref.field,
                        "sprite \"" + ref.key + "\" has no drawing in art/*.json and no picture art/" + ref.key +
                            ".png"});
  }
  return problems;
}

}  // namespace Content
