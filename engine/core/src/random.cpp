/*
 * Seeded random streams: InitState spreads a 32-bit seed over four state words, and NextU32 feeds
 * the integer, float and double draws. Equal seeds and equal call orders give equal results.
 */
#include "eng/random.h"

namespace eng {
namespace {
std::uint32_t Rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
std::uint32_t SplitMix(std::uint64_t& s) {
  std::uint64_t z = (s += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return std::uint32_t((z ^ (z >> 31)) >> 16);
}
}  // namespace

void RandomStream::InitState(std::uint32_t seed) {
  std::uint64_t s = seed;
  for (auto& w : s_) w = SplitMix(s);
  // An all-zero state would yield zeros forever.
  if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
}

std::uint32_t RandomStream::NextU32() {
  const std::uint32_t result = Rotl(s_[1] * 5, 7) * 9;
  // Taken before s_[1] changes below.
  const std::uint32_t t = s_[1] << 9;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 11);
  return result;
}

int RandomStream::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  // Widened first, as the difference can exceed an int.
  const std::uint64_t span = std::uint64_t(std::int64_t(maxExclusive) - minInclusive);
  // Lemire's multiply-shift with rejection: unbiased.
  std::uint64_t m = std::uint64_t(NextU32()) * span;
  std::uint32_t low = std::uint32_t(m);
  if (low < span) {
    // For a span of 6 the threshold is 4, so low values 0 to 3 are drawn again.
    const std::uint32_t threshold = std::uint32_t((0x100000000ull - span) % span);
    while (low < threshold) {
      m = std::uint64_t(NextU32()) * span;
      low = std::uint32_t(m);
    }
  }
  return int(std::int64_t(minInclusive) + std::int64_t(m >> 32));
}

// Uses 24 bits, which a float holds exactly; both 0 and 1 can occur.
float RandomStream::value() { return float(NextU32() >> 8) / float((1u << 24) - 1); }

float RandomStream::Range(float minInclusive, float maxInclusive) {
  const float u = value();
  // Returns the bound itself, free of rounding.
  if (u >= 1.0f) return maxInclusive;
  return minInclusive + (maxInclusive - minInclusive) * u;
}

double RandomStream::NextDouble() {
  const std::uint64_t hi = NextU32() >> 5, lo = NextU32() >> 6;  // 27 + 26 bits
  return double((hi << 26) | lo) / 9007199254740992.0;
}

RandomStream& Random::Game() {
  static RandomStream s(0x5EEDu);
  return s;
}
RandomStream& Random::Cosmetic() {
  static RandomStream s(0xC05Eu);
  return s;
}

}  // namespace eng
