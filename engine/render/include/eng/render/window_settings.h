#pragma once
// The window's remembered choices, kept in a JSON settings file (the game
// keeps it at <persistent data folder>/settings.json) beside whatever other
// settings the file holds.
#include <filesystem>
#include <string>

namespace eng {

struct WindowSettings {
  bool fullscreen = false;
};

// A missing file or field gives the default. A file that cannot be read as a
// JSON object also gives the defaults, and `warning` says so.
WindowSettings LoadWindowSettings(const std::filesystem::path& file, std::string* warning = nullptr);

// Writes the window's fields, keeping every other field of the file. The new
// file replaces the old one only once written whole; an unreadable old file is
// kept aside as <file>.bad rather than lost. False with `error` on failure.
bool SaveWindowSettings(const std::filesystem::path& file, const WindowSettings& settings, std::string& error);

}  // namespace eng
