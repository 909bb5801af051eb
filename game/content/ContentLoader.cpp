/*
 * Turns an assets folder into a GameContent and a list of problems, in two passes. The first
 * reads, parses and loads each entry and notes in loadedFiles those that added no problem; the
 * second runs the checks of the noted files alone. Faults travel as appended problems rather than
 * exceptions, so one bad file does not stop the next. FindAssetsDir picks the folder to pass in.
 */
#include "content/ContentLoader.h"

#include <eng/platform.h>

#include <nlohmann/json.hpp>
#include <system_error>

#include "content/ContentFiles.h"

namespace Content {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// "[json.exception.parse_error.101] parse error at line 2, column 3: ..." -> "parse error at line 2, column 3: ..."
std::string WithoutExceptionTag(const std::string& what) {
  // Text without a leading tag, or with a tag that is never closed by a bracket and a space, comes
  // back whole.
  if (!what.empty() && what[0] == '[') {
    const auto end = what.find("] ");
    if (end != std::string::npos) return what.substr(end + 2);
  }
  return what;
}

// The error_code overload does not throw on a failed lookup; it returns false, so a path that
// cannot be examined counts as no folder.
bool IsDirectory(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

// Reads and parses one file; a problem and nullopt on any fault. Only a
// regular file is read: a FIFO or device in its place is refused, never waited on.
std::optional<json> ReadJsonFile(const fs::path& path, const std::string& file, Problems& problems) {
  const eng::FileRead read = eng::ReadRegularFile(path);
  switch (read.failure) {
    case eng::FileReadFailure::None:
      break;
    case eng::FileReadFailure::Missing:
      problems.push_back({file, "", "", "file not found (looked for " + path.string() + ")"});
      return std::nullopt;
    case eng::FileReadFailure::NotRegular:
      problems.push_back({file, "", "",
                          std::string(IsDirectory(path) ? "is a folder, not a file" : "is not a regular file") + " (" +
                              path.string() + ")"});
      return std::nullopt;
    case eng::FileReadFailure::TooLarge:
    case eng::FileReadFailure::Unreadable:
      problems.push_back({file, "", "", "cannot be read (" + read.error + ")"});
      return std::nullopt;
  }
  try {
    // Reached only when the read reported no failure; the other cases return above, so bytes is
    // dereferenced just for a successful read.
    return json::parse(*read.bytes);
  } catch (const json::exception& e) {
    problems.push_back({file, "", "", "malformed JSON: " + WithoutExceptionTag(e.what())});
  }
  return std::nullopt;
}

}  // namespace

LoadResult LoadContent(const fs::path& assetsDir) { return LoadContent(assetsDir, ContentFiles()); }

LoadResult LoadContent(const fs::path& assetsDir, const std::vector<FileEntry>& files) {
  LoadResult result;
  // Stopping here gives one problem for the folder instead of a "file not found" for each entry.
  if (!IsDirectory(assetsDir)) {
    result.problems.push_back({"", "", "", "assets folder not found: " + assetsDir.string()});
    return result;
  }
  for (const FileEntry& entry : files) {
    // Load functions return nothing, so growth of the problem list is the sign of failure. With 3
    // problems before and 4 after, the file stays out of loadedFiles and its check is skipped
    // later.
    const std::size_t before = result.problems.size();
    std::optional<json> root = ReadJsonFile(assetsDir / entry.file, entry.file, result.problems);
    // ReadJsonFile has already recorded why there is no document.
    if (!root) continue;
    try {
      entry.load(*root, result.content, result.problems);
    } catch (const std::exception& e) {
      // Records built before the throw stay in the content, but this added problem keeps the file
      // from being marked as loaded.
      result.problems.push_back({entry.file, "", "", std::string("could not be loaded: ") + e.what()});
    } catch (...) {
      result.problems.push_back({entry.file, "", "", "could not be loaded: unknown error"});
    }
    if (result.problems.size() == before) result.content.loadedFiles.insert(entry.file);
  }
  return result;
}

Problems CheckContent(const GameContent& content) {
  Problems problems;
  for (const FileEntry& entry : ContentFiles()) {
    if (!entry.check || !content.Loaded(entry.file)) continue;
    try {
      entry.check(content, problems);
    } catch (const std::exception& e) {
      problems.push_back({entry.file, "", "", std::string("could not be checked: ") + e.what()});
    } catch (...) {
      problems.push_back({entry.file, "", "", "could not be checked: unknown error"});
    }
  }
  return problems;
}

Problems CheckContent(const fs::path& assetsDir) { return CheckContent(assetsDir, ContentFiles()); }

Problems CheckContent(const fs::path& assetsDir, const std::vector<FileEntry>& files) {
  LoadResult loaded = LoadContent(assetsDir, files);
  // Only the problem list is moved out; loaded.content stays intact for the checks below. Load
  // problems therefore come before rule problems in the result.
  Problems problems = std::move(loaded.problems);
  Problems rules = CheckContent(loaded.content);
  problems.insert(problems.end(), rules.begin(), rules.end());
  return problems;
}

AssetsDir FindAssetsDir(const std::optional<fs::path>& explicitDir, const fs::path& installDir,
                        const fs::path& sourceDir) {
  // A folder given explicitly never falls back to the other two: if it is empty or missing, the
  // caller gets an error instead of content from somewhere else.
  if (explicitDir) {
    if (explicitDir->empty()) return {{}, "the assets folder given is empty"};
    if (!IsDirectory(*explicitDir)) return {*explicitDir, "assets folder not found: " + explicitDir->string()};
    return {*explicitDir, ""};
  }
  if (!installDir.empty() && IsDirectory(installDir)) return {installDir, ""};
  if (!sourceDir.empty() && IsDirectory(sourceDir)) return {sourceDir, ""};
  return {{}, "no assets folder found: neither " + installDir.string() + " nor " + sourceDir.string() +
                  " exists; give one with --assets DIR"};
}

AssetsDir FindAssetsDir(const std::optional<fs::path>& explicitDir) {
#if defined(VELLMORA_DATA_INSTALL_DIR) && defined(VELLMORA_SOURCE_DATA_DIR)
  return FindAssetsDir(explicitDir, VELLMORA_DATA_INSTALL_DIR, VELLMORA_SOURCE_DATA_DIR);
#else
  // Without both build settings the two fallbacks are empty paths, which the overload above skips,
  // so only an explicit folder can succeed.
  return FindAssetsDir(explicitDir, {}, {});
#endif
}

}  // namespace Content
