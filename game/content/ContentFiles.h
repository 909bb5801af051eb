#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "content/GameContent.h"
#include "content/Problem.h"

namespace Content {

// One data file of the assets folder and the two functions that serve it.
//
// `load` receives the parsed file (a missing file and malformed JSON are
// reported by the loader before it is called), builds its records into the
// content and reports structural faults (missing field, wrong type, duplicate
// id) through Content::Record.
//
// `check` (may be null) runs after every file has been loaded, and only when
// its own file loaded without a problem; it checks the rules of the data
// (ranges, required records, references to other files). A reference into
// another file is checked only when content.Loaded(thatFile), so one broken
// file does not flood the others with follow-on problems.
//
// Neither function may throw; the loader still catches anything thrown and
// reports it against the file.
struct FileEntry {
  std::string file;  // relative to the assets folder, e.g. "units.json"
  void (*load)(const nlohmann::json& root, GameContent& out, Problems& problems);
  void (*check)(const GameContent& content, Problems& problems);
};

// Every data file, in load order. The table lives in ContentFiles.cpp; a new
// data file is one more line there.
const std::vector<FileEntry>& ContentFiles();

// The catalog files.
void LoadUnits(const nlohmann::json& root, GameContent& out, Problems& problems);
void CheckUnits(const GameContent& content, Problems& problems);
void LoadCards(const nlohmann::json& root, GameContent& out, Problems& problems);
void CheckCards(const GameContent& content, Problems& problems);
void LoadFortresses(const nlohmann::json& root, GameContent& out, Problems& problems);
void CheckFortresses(const GameContent& content, Problems& problems);

// tutorial.json: what the first-run battle's narrator says and shows.
void LoadTutorial(const nlohmann::json& root, GameContent& out, Problems& problems);
// Fourteen narrator lines and three story pictures, no text blank in either
// language, a nickname length of 1 to 64 characters; the first-run battle
// offers the first two online avatars, so the cosmetics catalog must have them.
void CheckTutorial(const GameContent& content, Problems& problems);

// The 25 card names whose effects the battle knows, in the order of its table.
const std::vector<std::string>& KnownCardNames();
// The cards that take effect when a battle is loaded and never end.
const std::vector<std::string>& PassiveCardNames();

}  // namespace Content
