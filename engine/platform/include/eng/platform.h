#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>
#include "eng/per_run.h"

namespace eng {

// Reading a file the game was handed (a description, a catalog, a save, the
// settings). Guarantees:
// - only a regular file is read (a symbolic link counts as what it points at);
//   a FIFO, device, socket or folder is refused without blocking or reading;
// - a file larger than `maxBytes` is refused before any byte is read (and one
//   that grows past it while being read is refused too);
// - nothing throws: every failure is a `FileReadFailure` with a message that
//   names the file and the reason.
enum class FileReadFailure {
  None,        // read whole
  Missing,     // nothing at the path
  NotRegular,  // a FIFO, device, socket or folder
  TooLarge,    // larger than the limit
  Unreadable,  // there, but it cannot be opened or read (permissions, a symlink loop, I/O error)
};
struct FileRead {
  std::optional<std::string> bytes;  // set exactly when `failure` is None
  FileReadFailure failure = FileReadFailure::None;
  std::string error;  // "" when read; else "<file>: <reason>"
};
// Far above any text asset the game ships (the largest is a few hundred kB).
inline constexpr std::uintmax_t kMaxAssetFileBytes = 64u << 20;
FileRead ReadRegularFile(const std::filesystem::path& file, std::uintmax_t maxBytes = kMaxAssetFileBytes);

// The whole file as bytes (ReadRegularFile with the asset limit); none when it
// cannot be read.
std::optional<std::string> ReadTextFile(const std::filesystem::path& file);
// The entries of `dir` whose extension is `extension` (".json"), sorted by
// name, folders left out; empty when the folder does not exist or cannot be
// listed. Whatever else stands there under such a name (a FIFO, a link that
// leads nowhere or loops) is listed too, so the reader reports it
// (ReadRegularFile) rather than passing over it. Never throws.
std::vector<std::filesystem::path> FilesWithExtension(const std::filesystem::path& dir, const std::string& extension);

// Keeps a damaged file (a save, the settings) that the game will not use but
// must not lose: renames it to <file>.damaged-<UTC time> ("20251227T150405Z"),
// adding "-2", "-3"... when that name is taken, so every damaged copy is kept
// and none is written over. The new name, or none with `error` set
// ("cannot rename A to B: reason").
std::optional<std::filesystem::path> SetAsideDamagedFile(const std::filesystem::path& file, std::string& error);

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
