#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>
#include "eng/per_run.h"

namespace eng {

// The whole file as bytes; none when it cannot be read.
std::optional<std::string> ReadTextFile(const std::filesystem::path& file);
// The regular files of `dir` whose extension is `extension` (".json"), sorted by
// name; empty when the folder does not exist.
std::vector<std::filesystem::path> FilesWithExtension(const std::filesystem::path& dir, const std::string& extension);

// What the game asks of the machine it runs on.
class Application {
 public:
  // Folder for saves and settings: --data-dir when given, else
  // $XDG_DATA_HOME/vellmora, else ~/.local/share/vellmora. Created on first use.
  static const std::string& persistentDataPath();
  // The default folder, read from the environment each time (not created).
  static std::string DefaultDataPath();
  static void SetPersistentDataPath(const std::string& dir);

  // Two-letter ISO 639-1 code of the system language ("es", "ca", "en"...),
  // from LC_ALL, LC_MESSAGES, LANGUAGE or LANG, or the override set by --lang.
  // "en" when nothing is set or the locale is "C"/"POSIX".
  static std::string systemLanguage();
  static void SetLanguageOverride(const std::string& code);  // empty clears it

  // Parses a locale string such as "es_ES.UTF-8" or "ca@valencia" into "es"/"ca".
  static std::string LanguageFromLocale(const std::string& locale);

  // Frame pacing asked of the program's frame loop. targetFrameRate: frames
  // per second the loop caps itself to (-1: the loop's own default cap; a
  // very high value such as 9999: no cap, the game paces itself).
  // vSyncCount: 0 = no vertical sync, 1 = wait for every display refresh.
  static inline PerRun<int> targetFrameRate = -1;
  static inline PerRun<int> vSyncCount = 1;
};

}  // namespace eng
