#pragma once
// A folder of the running test's own: CTest runs test cases side by side in
// separate processes, and other checkouts of the game run their suites on the
// same machine, so a folder named by the test alone would be shared (emptied,
// or its save locked) by another process running the same test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace testsupport {

// <temp>/<prefix>/<suite>.<test>-<process id>; its parent is made, the folder
// itself is not.
inline std::filesystem::path OwnTempDir(const std::string& prefix) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string leaf = info ? std::string(info->test_suite_name()) + "." + info->name() : std::string("outside-a-test");
  for (char& c : leaf)
    if (c == '/') c = '_';  // parameterised test names
  const std::filesystem::path parent = std::filesystem::path(::testing::TempDir()) / prefix;
  std::filesystem::create_directories(parent);
  return parent / (leaf + "-" + std::to_string(::getpid()));
}

// The game's data folder for one test: OwnTempDir, made empty (an earlier run of
// the same test in this process may have left a save there) and removed with all
// it holds when the object goes. No other process ever reads, writes or locks
// (vellmora.lock) the saves in it.
class OwnDataFolder {
 public:
  explicit OwnDataFolder(const std::string& prefix) : path_(OwnTempDir(prefix)) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~OwnDataFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  OwnDataFolder(const OwnDataFolder&) = delete;
  OwnDataFolder& operator=(const OwnDataFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace testsupport
