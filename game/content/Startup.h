#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "content/GameContent.h"

class EstadoJuego;

namespace Content {

// The content the running game plays with: loaded once at start, then only read.
// Null until LoadForGame succeeded (or a test installed its own).
GameContent* Current();
void SetCurrent(std::unique_ptr<GameContent> content);

// Finds the assets folder (--assets when given), loads every data file and
// checks it. On any problem returns false and describes each one in `report`
// (file, record, field), so start-up can stop with a clear message.
bool LoadForGame(const std::optional<std::filesystem::path>& assetsDir, std::string& report);

// Points the game state's catalog references at the current content.
void AttachTo(EstadoJuego& state);

}  // namespace Content
