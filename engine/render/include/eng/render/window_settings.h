#pragma once
// The game's settings file (the game keeps it at <persistent data
// folder>/settings.json): one JSON object whose fields each part of the game
// reads for itself; the window keeps its remembered choices there.
#include <cstdint>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace eng {

// What the settings file holds. Guarantees:
// - a missing file gives an empty object and no warning;
// - a file that was read and is not a JSON object (damaged text, a number too
//   large for a double such as 1e999, a list) is renamed aside as
//   <file>.damaged-<time> (SetAsideDamagedFile: each damaged copy is kept) and
//   gives an empty object;
// - anything that cannot be read (a FIFO, a folder, no permission) is left
//   where it is and gives an empty object; nothing blocks or throws;
// - `warning` (when given) says what was wrong and what became of the file.
nlohmann::json ReadSettingsFile(const std::filesystem::path& file, std::string* warning = nullptr);

// Far above any settings file the game writes (a few hundred bytes).
inline constexpr std::uintmax_t kMaxSettingsFileBytes = 1u << 20;

struct WindowSettings {
  bool fullscreen = false;
};

// The window's fields of the settings file (ReadSettingsFile); a missing or
// wrong field gives the default.
WindowSettings LoadWindowSettings(const std::filesystem::path& file, std::string* warning = nullptr);

// Writes the window's fields, keeping every other field of the file. The new
// file replaces the old one only once written whole; a damaged old file is
// set aside as ReadSettingsFile does rather than lost, and one that cannot be
// read is never replaced (its other settings would be lost). False with
// `error` on failure.
bool SaveWindowSettings(const std::filesystem::path& file, const WindowSettings& settings, std::string& error);

}  // namespace eng
