#pragma once
// The authored game data for tests that play with it: loaded once per test
// program from the source data folder and made the current content.
#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "content/ContentLoader.h"
#include "content/Startup.h"

namespace testsupport {

// Loads data/ unless content is current already; a load problem fails the
// calling test with the first problem named.
inline void UseAuthoredContent() {
  if (Content::Current()) return;
  auto loaded = Content::LoadContent(VELLMORA_TEST_DATA_DIR);
  ASSERT_TRUE(loaded.ok()) << (loaded.problems.empty() ? "" : loaded.problems.front().ToString());
  Content::SetCurrent(std::make_unique<Content::GameContent>(std::move(loaded.content)));
}

}  // namespace testsupport
