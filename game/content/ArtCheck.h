#pragma once
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "content/GameContent.h"
#include "content/Problem.h"

namespace Content {

// A sprite key the content refers to and where: the data file, the record
// ("id 5", "minion 1", "avatar index 0") and the field.
struct SpriteReference {
  std::string file, record, field, key;
};

// Every sprite key drawn for the catalogs: a unit's body (unitPrefabRef), army
// icon (icoPrefabRef) and frozen look (frozenImageRef); a card's picture
// (cardSprite); a fortress's drawing ("fortresses/<fortressName>"); the online
// avatars and chat icons; the map styles' backdrops. Prefab keys (prizes, the online unit) are not sprites.
std::vector<SpriteReference> SpriteReferences(const GameContent& content);

// The keys described in <assetsDir>/art/*.json, read by the game's own art
// reader (eng::ReadArtFolder): every file or sprite it refuses, and so draws
// as a placeholder, is reported in `problems`.
std::set<std::string> DescribedArtKeys(const std::filesystem::path& assetsDir, Problems& problems);

// Every file or sound of <assetsDir>/audio/*.json that the game's own sound
// reader (eng::ReadAudioFolder) refuses, and so would play as silence, and
// every sound file (audio/<key>.ogg or .wav) its loader cannot read.
Problems CheckSoundDescriptions(const std::filesystem::path& assetsDir);

// One problem per sprite reference with neither a description in
// <assetsDir>/art/*.json nor a picture <assetsDir>/art/<key>.png; it names the
// record, the field and the key. Art file problems are reported too, and each
// picture the game's loader cannot read (it would fall back to the drawing).
Problems CheckSpriteArt(const GameContent& content, const std::filesystem::path& assetsDir);

}  // namespace Content
