#pragma once
#include <cstdint>

namespace eng {

// A seedable generator (xoshiro128**). Range(int, int) excludes the upper bound
// and gives `min` for an empty range; Range(float, float) includes both ends.
class RandomStream {
 public:
  explicit RandomStream(std::uint32_t seed = 0x5EEDu) { InitState(seed); }
  void InitState(std::uint32_t seed);
  std::uint32_t NextU32();
  int Range(int minInclusive, int maxExclusive);
  float Range(float minInclusive, float maxInclusive);
  // Uniform in [0, 1], both ends included.
  float value();
  // Uniform in [0, 1).
  double NextDouble();

 private:
  std::uint32_t s_[4];
};

// The two engine streams: the game stream drives every game-state draw, the
// cosmetic stream everything that only changes the look (jitter, particles),
// so a run with a window and a headless run with the same seed play alike.
class Random {
 public:
  static RandomStream& Game();
  static RandomStream& Cosmetic();
  static void InitState(std::uint32_t seed) { Game().InitState(seed); }
  static int Range(int minInclusive, int maxExclusive) { return Game().Range(minInclusive, maxExclusive); }
  static float Range(float minInclusive, float maxInclusive) { return Game().Range(minInclusive, maxInclusive); }
  static float value() { return Game().value(); }
};

}  // namespace eng
