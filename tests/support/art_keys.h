#pragma once
// What a built screen draws and plays, checked against the game's data: a
// key the art or audio library does not describe would draw the magenta
// placeholder or play silence.
#include <eng/audio.h>
#include <eng/core.h>
#include <eng/render.h>
#include <eng/ui.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testsupport {

// The sprite keys of every image under `root`, hidden ones included.
inline std::vector<std::string> SpriteKeys(eng::GameObject* root) {
  std::vector<std::string> keys;
  for (eng::Image* image : root->GetComponentsInChildren<eng::Image>(true))
    if (!image->sprite.empty()) keys.push_back(image->sprite);
  return keys;
}

// Expects every sprite key described by the art library and every sound key
// by the audio library; the keys that are not, counted.
inline int ExpectDescribed(const std::vector<std::string>& sprites, const std::vector<std::string>& clips = {}) {
  int missing = 0;
  for (const std::string& key : sprites) {
    const bool has = eng::ArtLibrary::Default().Has(key);
    EXPECT_TRUE(has) << key;
    missing += !has;
  }
  for (const std::string& key : clips) {
    const bool has = eng::AudioLibrary::Default().Has(key);
    EXPECT_TRUE(has) << key;
    missing += !has;
  }
  return missing;
}

}  // namespace testsupport
