#pragma once
#include <nlohmann/json.hpp>

#include "content/GameContent.h"
#include "content/Problem.h"

namespace Content {

// feriante.json: the fairground host's lines, one object per kind
// ({"Welcome": {"spanish": [...], "english": [...]}, ...}).
void LoadFeriante(const nlohmann::json& root, GameContent& out, Problems& problems);
// Every kind has at least FerianteLines::MIN_LINES lines in each language and
// no line is blank.
void CheckFeriante(const GameContent& content, Problems& problems);

}  // namespace Content
