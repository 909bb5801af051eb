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
// avatars and chat icons. Prefab keys (prizes, the online unit) are not sprites.
std::vector<SpriteReference> SpriteReferences(const GameContent& content);

// The keys described in <assetsDir>/art/*.json (the "sprites" objects).
// Unreadable or malformed art files are reported in `problems`.
std::set<std::string> DescribedArtKeys(const std::filesystem::path& assetsDir, Problems& problems);

// One problem per sprite reference with neither a description in
// <assetsDir>/art/*.json nor a picture <assetsDir>/art/<key>.png; it names the
// record, the field and the key. Art file problems are reported too.
Problems CheckSpriteArt(const GameContent& content, const std::filesystem::path& assetsDir);

}  // namespace Content
