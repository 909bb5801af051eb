#pragma once
// A folder of the running test's own: CTest runs test cases side by side in
// separate processes, so a fixed folder would be shared (and emptied) by others.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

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

}  // namespace testsupport
