#pragma once
// A data file written by a test into a folder of its own and checked the way
// the game checks its content at start-up, and tables of broken files with
// the problems each must report.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "content/ContentFiles.h"
#include "content/ContentLoader.h"
#include "content/GameContent.h"
#include "support/temp_dir.h"

namespace testsupport {

// A text in both languages, {"spanish": "<text> (es)", "english": "<text>"}.
inline nlohmann::json BilingualPair(const std::string& text) {
  return {{"spanish", text + " (es)"}, {"english", text}};
}

// One fault spoiled into a sound file, and the field a problem must name
// ("" for some problem; none at all for the case named "valid").
struct Spoiled {
  const char* what;
  void (*spoil)(nlohmann::json&);
  std::string field;
};
// Loads and checks a spoiled copy of `sound` per case with one file's loader
// and checker.
inline void ExpectFaultsByField(const nlohmann::json& sound,
                                void (*load)(const nlohmann::json&, Content::GameContent&, Content::Problems&),
                                void (*check)(const Content::GameContent&, Content::Problems&),
                                std::span<const Spoiled> cases) {
  for (const Spoiled& c : cases) {
    SCOPED_TRACE(c.what);
    nlohmann::json root = sound;
    c.spoil(root);
    Content::GameContent content;
    Content::Problems problems;
    load(root, content, problems);
    check(content, problems);
    if (std::string(c.what) == "valid") {
      EXPECT_TRUE(problems.empty()) << problems.front().ToString();
    } else if (c.field.empty()) {
      EXPECT_FALSE(problems.empty());
    } else {
      bool found = false;
      for (const auto& p : problems) found = found || p.field == c.field;
      EXPECT_TRUE(found) << (problems.empty() ? "no problem" : problems.front().ToString());
    }
  }
}

class OneDataFileTest : public ::testing::Test {
 protected:
  explicit OneDataFileTest(std::string file) : file_(std::move(file)) {}

  void SetUp() override {
    dir_ = OwnTempDir("vellmora-" + file_);
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // The problems found in `json` as the file's only copy, no other file checked.
  Content::Problems Check(const std::string& json) const {
    std::ofstream(dir_ / file_) << json;
    std::vector<Content::FileEntry> files;
    for (const Content::FileEntry& e : Content::ContentFiles())
      if (e.file == file_) files.push_back(e);
    return Content::CheckContent(dir_, files);
  }

  struct Reported {
    const char* what;
    std::string json;
    std::string expected;  // the first problem, as reported ("" for none)
    std::size_t count = 1;
  };
  // Each file reports exactly `count` problems, `expected` the first.
  void ExpectReports(std::span<const Reported> cases) const {
    for (const Reported& c : cases) {
      SCOPED_TRACE(c.what);
      const Content::Problems problems = Check(c.json);
      std::string all;
      for (const Content::Problem& p : problems) all += p.ToString() + "\n";
      ASSERT_EQ(problems.size(), c.count) << all;
      if (c.count > 0) {
        EXPECT_EQ(problems[0].ToString(), c.expected) << all;
      }
    }
  }

 private:
  std::string file_;
  std::filesystem::path dir_;
};

}  // namespace testsupport
