#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "content/ContentFiles.h"
#include "content/GameContent.h"
#include "content/Problem.h"

namespace Content {

struct LoadResult {
  GameContent content;
  // Missing or unreadable files, malformed JSON, missing or mistyped fields,
  // duplicate ids. Empty when every file loaded.
  Problems problems;
  bool ok() const { return problems.empty(); }
};

// Reads every data file of ContentFiles() from `assetsDir` and builds the
// catalogs. Never throws: every fault becomes a problem naming its file.
LoadResult LoadContent(const std::filesystem::path& assetsDir);
// The same over the given data files only (tests load a few files this way).
LoadResult LoadContent(const std::filesystem::path& assetsDir, const std::vector<FileEntry>& files);

// The rules of the data over already loaded content (each file's check, for
// the files that loaded).
Problems CheckContent(const GameContent& content);

// LoadContent followed by CheckContent: every problem of the assets folder.
Problems CheckContent(const std::filesystem::path& assetsDir);
Problems CheckContent(const std::filesystem::path& assetsDir, const std::vector<FileEntry>& files);

struct AssetsDir {
  std::filesystem::path path;
  std::string error;  // empty when found
  bool ok() const { return error.empty(); }
};

// The assets folder: `explicitDir` (the --assets setting) when given, which
// must then exist; else the installed data folder when it exists; else the
// source tree's data folder.
AssetsDir FindAssetsDir(const std::optional<std::filesystem::path>& explicitDir);
// The same with the two fallback folders given (the build's defaults above).
AssetsDir FindAssetsDir(const std::optional<std::filesystem::path>& explicitDir,
                        const std::filesystem::path& installDir, const std::filesystem::path& sourceDir);

}  // namespace Content
