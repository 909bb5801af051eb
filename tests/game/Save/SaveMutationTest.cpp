// The whole save under seeded mutations of the sample files (bits flipped, bytes set,
// numbers overwritten with the ends of their types, runs cut out, doubled or the file cut
// short), a fixed seed so that every run tries the same files. Whatever a load takes, it
// takes for good: the records it gives, saved and loaded again, come back the same with
// nothing to mend, the second save's bytes are the first one's, and the direct and the
// document readings agree.
#include <cstdint>
#include <limits>
#include <random>

#include "SaveFixture.h"
#include "SaveSample.h"

namespace save_test {
namespace {

std::vector<std::vector<std::uint8_t>> Seeds() {
  std::vector<std::vector<std::uint8_t>> seeds;
  for (const char* name : {"sample", "first-run", "awkward"}) {
    seeds.push_back(ReadBytes(fs::path(VELLMORA_TESTS_DIR) / "save" / "samples" / (std::string(name) + ".dat")));
  }
  seeds.push_back(*SaveFile::Serialize(Sample()).value);
  return seeds;
}

template <class T>
void Put(std::vector<std::uint8_t>& b, std::size_t at, T v) {
  for (std::size_t i = 0; i < sizeof(T) && at + i < b.size(); ++i) b[at + i] = std::uint8_t(std::uint64_t(v) >> (8 * i));
}

// One to four edits of a seed.
std::vector<std::uint8_t> Mutate(std::vector<std::uint8_t> b, std::mt19937_64& rng) {
  constexpr std::int32_t kInts[] = {std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min(),
                                    -1, 0, 587202562, 1 << 30};
  constexpr std::int64_t kLongs[] = {std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min(),
                                     -1, std::int64_t(1) << 62};
  const auto pick = [&](std::size_t n) { return std::size_t(rng() % n); };
  const int edits = 1 + int(rng() % 4);
  for (int e = 0; e < edits && !b.empty(); ++e) {
    const std::size_t at = pick(b.size());
    switch (rng() % 7) {
      case 0:
        b[at] ^= std::uint8_t(1u << (rng() % 8));
        break;
      case 1:
        b[at] = std::uint8_t(rng());
        break;
      case 2:
        Put(b, at, kInts[pick(std::size(kInts))]);
        break;
      case 3:
        Put(b, at, kLongs[pick(std::size(kLongs))]);
        break;
      case 4: {
        const std::size_t n = std::min(b.size() - at, 1 + pick(64));
        b.erase(b.begin() + long(at), b.begin() + long(at + n));
        break;
      }
      case 5: {
        const std::size_t n = std::min(b.size() - at, 1 + pick(64));
        const std::vector<std::uint8_t> run(b.begin() + long(at), b.begin() + long(at + n));
        b.insert(b.begin() + long(pick(b.size())), run.begin(), run.end());
        break;
      }
      default:
        b.resize(at);
        break;
    }
  }
  return b;
}

TEST(SaveMutationTest, WhatALoadTakesSavesAndLoadsBackUnchanged) {
  constexpr int kMutantsPerSeed = 1500;
  std::mt19937_64 rng(20261228);
  const auto seeds = Seeds();
  int loaded = 0, mended = 0;
  for (std::size_t s = 0; s < seeds.size(); ++s) {
    ASSERT_FALSE(seeds[s].empty());
    for (int i = 0; i < kMutantsPerSeed; ++i) {
      const std::vector<std::uint8_t> mutant = Mutate(seeds[s], rng);
      SaveFile::ReadPath path{};
      const auto first = SaveFile::Parse(mutant, &path);
      const auto document = SaveFile::ParseThroughDocument(mutant);
      ASSERT_EQ(bool(first), bool(document)) << "seed " << s << " mutant " << i << ": " << first.error << document.error;
      if (!first) continue;
      ++loaded;
      if (!first.value->repairs.empty()) ++mended;
      ASSERT_EQ(ListingOf(document.value->data), ListingOf(first.value->data)) << "seed " << s << " mutant " << i;
      ASSERT_EQ(document.value->repairs, first.value->repairs) << "seed " << s << " mutant " << i;
      if (path == SaveFile::ReadPath::Direct) {
        ASSERT_TRUE(first.value->repairs.empty());
      }

      const auto saved = SaveFile::Serialize(first.value->data);
      ASSERT_TRUE(saved) << saved.error;
      const auto second = SaveFile::Parse(*saved.value);
      ASSERT_TRUE(second) << "seed " << s << " mutant " << i << ": " << second.error;
      ASSERT_TRUE(second.value->repairs.empty())
          << "seed " << s << " mutant " << i << ": the saved records still needed " << second.value->repairs.front();
      ASSERT_EQ(ListingOf(second.value->data), ListingOf(first.value->data)) << "seed " << s << " mutant " << i;
      ASSERT_EQ(*SaveFile::Serialize(second.value->data).value, *saved.value) << "seed " << s << " mutant " << i;
    }
  }
  // The mutants reach the records: many load, many of those with something mended.
  EXPECT_GT(loaded, 500);
  EXPECT_GT(mended, 200);
}

}  // namespace
}  // namespace save_test
