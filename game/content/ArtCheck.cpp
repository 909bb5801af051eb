/*
 * Cross-checks the loaded content against the art and sound files on disk and gathers what does
 * not match as problems. For sprites, the catalogs are flattened into a list of references, and
 * each key must have either a PNG or a description in the art folder's JSON. Sounds are checked
 * from the other side: the audio folder is walked and each file found is tried with the game's
 * loader. Messages from the engine's folder readers are turned into the same problem records, so a
 * caller gets one uniform list.
 */
#include "content/ArtCheck.h"

#include <eng/audio.h>
#include <eng/render/art.h>

#include <algorithm>
#include <system_error>
#include <vector>

namespace Content {

namespace fs = std::filesystem;

namespace {

// `record` is passed in because the two minions are labelled by their place and not by their id.
void AddUnit(std::vector<SpriteReference>& out, const Unit& u, const std::string& record) {
  out.push_back({"units.json", record, "unitPrefabRef", u.unitPrefabRef});
  out.push_back({"units.json", record, "icoPrefabRef", u.icoPrefabRef});
  out.push_back({"units.json", record, "frozenImageRef", u.frozenImageRef});
}

}  // namespace

std::vector<SpriteReference> SpriteReferences(const GameContent& content) {
  std::vector<SpriteReference> out;
  for (const Unit& u : content.units.units) AddUnit(out, u, IdLabel(u.id));
  // The minions are optionals that stay unset when the loader could not read them, so they are
  // tested before use.
  if (content.units.unitMinionOne) AddUnit(out, *content.units.unitMinionOne, "minion 1");
  if (content.units.unitMinionTwo) AddUnit(out, *content.units.unitMinionTwo, "minion 2");
  for (const Card& c : content.cards.cards) out.push_back({"cards.json", IdLabel(c.id), "cardSprite", c.cardSprite});
  // The content holds the bare name, so the folder is added here: a fortress named "Keep" is
  // looked up as "fortresses/Keep".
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

namespace {

// "art/units.json: units/Onager: shape 2: ..." -> the file, then the rest.
Problem FromReader(const std::string& problem) {
  // Only the first ": " splits; later ones stay in the message. Text without one becomes a message
  // with no file.
  const std::size_t colon = problem.find(": ");
  if (colon == std::string::npos) return {"", "", "", problem};
  return {problem.substr(0, colon), "", "", problem.substr(colon + 2)};
}

}  // namespace

std::set<std::string> DescribedArtKeys(const fs::path& assetsDir, Problems& problems) {
  eng::ArtFolder art = eng::ReadArtFolder(assetsDir);
  for (const std::string& p : art.problems) problems.push_back(FromReader(p));
  std::set<std::string> keys;
  for (const auto& [key, description] : art.descriptions) keys.insert(key);
  return keys;
}

Problems CheckSoundDescriptions(const fs::path& assetsDir) {
  Problems problems;
  for (const std::string& p : eng::ReadAudioFolder(assetsDir).problems) problems.push_back(FromReader(p));
  // Sound files are read by the game's own loader: for a key none of whose
  // files it can read, the game plays the description instead, or nothing.
  eng::AudioLibrary sounds;
  sounds.SetDataDirectory(assetsDir);
  const fs::path audio = assetsDir / "audio";
  std::error_code ec;
  std::vector<fs::path> files;
  // The error_code forms keep the walk from throwing. If the audio folder is missing, ec is set
  // and the loop body does not run.
  for (fs::recursive_directory_iterator it(audio, ec), end; !ec && it != end; it.increment(ec)) {
    // Has its own error code because the loop stops on `ec`: one file whose type cannot be read
    // must not end the walk.
    std::error_code typeEc;
    const std::string ext = it->path().extension().string();
    if ((ext == ".ogg" || ext == ".wav") && it->is_regular_file(typeEc)) files.push_back(it->path());
  }
  // Directory order is unspecified; sorting gives the same report on every machine.
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    // The path below audio/ without its extension, with forward slashes: audio/ui/click.ogg has
    // the key "ui/click". The copy is needed because replace_extension changes the path it is
    // called on.
    const std::string key = fs::path(file).replace_extension().lexically_relative(audio).generic_string();
    // The lookup is by key, so click.ogg and click.wav share one answer: neither is reported if
    // the loader can use one of them.
    if (sounds.Get(key)->file().empty())
      problems.push_back({"audio/" + file.lexically_relative(audio).generic_string(), "", "",
                          "cannot be read as a sound (key \"" + key + "\")"});
  }
  return problems;
}

Problems CheckSpriteArt(const GameContent& content, const fs::path& assetsDir) {
  Problems problems;
  const std::set<std::string> described = DescribedArtKeys(assetsDir, problems);
  // Pictures are read by the game's own loader: one it cannot read is drawn
  // from its description instead, or as the placeholder.
  eng::ArtLibrary pictures;
  pictures.SetDataDirectory(assetsDir);
  std::set<std::string> picturesChecked;
  for (const SpriteReference& ref : SpriteReferences(content)) {
    // Empty keys are passed over here; the unit, card, boss and background checks report them
    // under their own fields.
    if (ref.key.empty()) continue;
    std::error_code ec;
    const std::string picture = "art/" + ref.key + ".png";
    if (fs::is_regular_file(assetsDir / picture, ec)) {
      // The insert comes first, so a picture shared by several references is loaded and reported
      // once, under the first reference that names it.
      if (picturesChecked.insert(ref.key).second && !pictures.Get(ref.key).fromPng)
        problems.push_back(
            {picture, "", "",
             "cannot be read as a PNG picture (sprite \"" + ref.key + "\" of " + ref.file + " " + ref.record + ")"});
      // An existing picture settles the reference even when it is unreadable; that was reported
      // above, and the key is not also called missing.
      continue;
    }
    if (described.count(ref.key)) continue;
    problems.push_back({ref.file, ref.record, ref.field,
                        "sprite \"" + ref.key + "\" has no drawing in art/*.json and no picture " + picture});
  }
  return problems;
}

}  // namespace Content
