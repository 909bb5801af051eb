// vellmora-sim: the headless simulator. For now it checks the data assets.
//
//   vellmora-sim --check-data [--assets DIR]
//
// Exit status: 0 when the data are clean, 1 when problems were found (or the
// assets folder is missing), 2 for a wrong command line.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "content/ContentFiles.h"
#include "content/ContentLoader.h"

namespace {

constexpr const char* kUsage =
    "usage: vellmora-sim --check-data [--assets DIR]\n"
    "  --check-data    load every data file and check it; prints each problem\n"
    "  --assets DIR    read the data from DIR instead of the installed or source data folder\n"
    "  --help          show this help\n";

int UsageError(const std::string& message) {
  std::fprintf(stderr, "vellmora-sim: %s\n%s", message.c_str(), kUsage);
  return 2;
}

int CheckData(const std::optional<std::filesystem::path>& assets) {
  const Content::AssetsDir dir = Content::FindAssetsDir(assets);
  if (!dir.ok()) {
    std::fprintf(stderr, "vellmora-sim: %s\n", dir.error.c_str());
    return 1;
  }
  Content::LoadResult loaded = Content::LoadContent(dir.path);
  Content::Problems problems = std::move(loaded.problems);
  const Content::Problems rules = Content::CheckContent(loaded.content);
  problems.insert(problems.end(), rules.begin(), rules.end());
  for (const Content::Problem& p : problems) std::printf("%s\n", p.ToString().c_str());
  if (!problems.empty()) {
    std::printf("%zu problem%s in %s\n", problems.size(), problems.size() == 1 ? "" : "s", dir.path.string().c_str());
    return 1;
  }
  const Content::GameContent& c = loaded.content;
  std::printf("data OK: %zu files in %s (%zu units, %zu cards, %zu fortresses)\n", Content::ContentFiles().size(),
              dir.path.string().c_str(), c.units.units.size(), c.cards.cards.size(), c.fortresses.fortresses.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool checkData = false;
  std::optional<std::filesystem::path> assets;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--check-data") {
      checkData = true;
    } else if (arg == "--assets") {
      if (i + 1 >= argc) return UsageError("--assets needs a folder");
      assets = argv[++i];
    } else if (arg.rfind("--assets=", 0) == 0) {
      assets = std::string(arg.substr(9));
    } else if (arg == "--help" || arg == "-h") {
      std::printf("%s", kUsage);
      return 0;
    } else {
      return UsageError("unknown option: " + std::string(arg));
    }
  }
  if (!checkData) return UsageError("nothing to do");
  try {
    return CheckData(assets);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vellmora-sim: %s\n", e.what());
    return 1;
  }
}
