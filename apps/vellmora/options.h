#pragma once
#include <optional>
#include <string>
#include <vector>

// Command-line options of the game program.
struct Options {
  bool headless = false;
  int frames = -1;  // -1: run until the window closes
  std::string dataDir;
  std::string lang;  // "es" or "en"; empty: detect
  std::string scene;
  int battle = -1;  // index of the campaign level to open the battle at (0 = the first); -1: none
  std::string assets;
  std::string screenshot;  // PNG written with the last frame drawn
  bool listScenes = false;
  bool printScene = false;  // print the active scene's name on exit
  bool help = false;
  bool testingPanel = false;  // debug builds: the menu shows its testing panel
  bool fromNotification = false;  // opened from one of the game's reminders
  // --show-reminder TITLE TEXT: show one reminder and wait (what a reminder's timer runs).
  bool showReminder = false;
  std::string reminderTitle, reminderText;
};

// Parses argv; on a bad option returns nullopt and fills `error`.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);
const char* Usage();
