// The store contract (online/store.h) on the in-memory store: versions and
// compare-and-set, deletes by version, sets as indexes, expiring counters,
// and no lost update when many threads edit one key by read-modify-CAS.
#include <gtest/gtest.h>

#include <thread>

#include "online/memory_store.h"

namespace {

using online::FakeClock;
using online::MemoryStore;
using online::Store;

// Each write names the version it expects to replace and, on success, gets the new one back. A
// refused write returns nothing and must leave the value alone, which the reads between the
// attempts confirm.
TEST(MemoryStoreTest, CompareAndSetWritesOnlyOverTheExpectedVersion) {
  FakeClock clock;
  MemoryStore store(clock);
  EXPECT_FALSE(store.Get("k"));
  EXPECT_FALSE(store.CompareAndSet("k", "x", 7)) << "absent key has version 0 only";
  const auto v1 = store.CompareAndSet("k", "one", 0);
  ASSERT_TRUE(v1);
  // Zero is what callers pass for an absent key, so a stored value must never carry it.
  EXPECT_NE(*v1, 0u);
  EXPECT_FALSE(store.CompareAndSet("k", "again", 0)) << "0 means must be absent";
  EXPECT_FALSE(store.CompareAndSet("k", "stale", *v1 + 100));
  EXPECT_EQ(store.Get("k")->value, "one");
  const auto v2 = store.CompareAndSet("k", "two", *v1);
  ASSERT_TRUE(v2);
  EXPECT_NE(*v2, *v1);
  EXPECT_EQ(store.Get("k")->value, "two");
  EXPECT_EQ(store.Get("k")->version, *v2);
}

TEST(MemoryStoreTest, DeleteByVersionAndRecreatedKeysGetNewVersions) {
  FakeClock clock;
  MemoryStore store(clock);
  const auto v1 = *store.CompareAndSet("k", "one", 0);
  EXPECT_FALSE(store.Delete("k", v1 + 1)) << "a conflicting delete changes nothing";
  EXPECT_TRUE(store.Get("k"));
  EXPECT_TRUE(store.Delete("k", v1));
  EXPECT_FALSE(store.Get("k"));
  EXPECT_FALSE(store.Delete("k"));
  const auto v2 = *store.CompareAndSet("k", "one", 0);
  // If versions started over after a delete, a writer still holding v1 could overwrite the new
  // record without noticing the change.
  EXPECT_NE(v2, v1) << "a re-created key must not look like the old one";
  EXPECT_TRUE(store.Delete("k", Store::kAnyVersion));
  EXPECT_EQ(store.KeyCount(), 0u);
}

TEST(MemoryStoreTest, GetManyKeepsTheOrderOfTheKeys) {
  FakeClock clock;
  MemoryStore store(clock);
  store.CompareAndSet("a", "A", 0);
  store.CompareAndSet("c", "C", 0);
  // The request order differs from both the insertion order and the alphabet. An absent key keeps
  // its place as an empty entry, so got[i] belongs to the i-th key.
  const auto got = store.GetMany({"c", "b", "a"});
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0]->value, "C");
  EXPECT_FALSE(got[1]);
  EXPECT_EQ(got[2]->value, "A");
}

TEST(MemoryStoreTest, SetsSayWhetherTheyChanged) {
  FakeClock clock;
  MemoryStore store(clock);
  EXPECT_TRUE(store.SetAdd("s", "x"));
  EXPECT_FALSE(store.SetAdd("s", "x"));
  EXPECT_TRUE(store.SetAdd("s", "y"));
  auto members = store.SetMembers("s");
  // The set promises no order, so the members are sorted before they are compared.
  std::sort(members.begin(), members.end());
  EXPECT_EQ(members, (std::vector<std::string>{"x", "y"}));
  EXPECT_TRUE(store.SetRemove("s", "x"));
  EXPECT_FALSE(store.SetRemove("s", "x"));
  EXPECT_TRUE(store.SetRemove("s", "y"));
  EXPECT_TRUE(store.SetMembers("s").empty());
  EXPECT_EQ(store.KeyCount(), 0u) << "an emptied set is gone";
}

// Only the first Add starts the 10,000 ms window. At 9,999 ms the count goes from 3 to 4, and one
// millisecond later it is back to 1. If each Add renewed the window, the last call would give 5.
TEST(MemoryStoreTest, CountersStartAtZeroAndExpireOnTheClock) {
  FakeClock clock;
  MemoryStore store(clock);
  const std::chrono::milliseconds ttl(10'000);
  EXPECT_EQ(store.Add("c", 1, ttl), 1);
  EXPECT_EQ(store.Add("c", 2, ttl), 3);
  clock.Advance(9'999);
  EXPECT_EQ(store.Add("c", 1, ttl), 4) << "the window runs from creation";
  clock.Advance(1);
  EXPECT_EQ(store.Add("c", 1, ttl), 1) << "expired: starts over";
}

TEST(MemoryStoreTest, ReadModifyCompareAndSetLosesNoUpdateAcrossThreads) {
  FakeClock clock;
  MemoryStore store(clock);
  store.CompareAndSet("n", "0", 0);
  constexpr int kThreads = 8;
  constexpr int kEach = 500;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kEach; ++i) {
        while (true) {
          // The read has to be inside the retry loop. A failed write means another thread changed
          // the key first, so both value and version are old and must be fetched again.
          const auto cur = *store.Get("n");
          if (store.CompareAndSet("n", std::to_string(std::stoi(cur.value) + 1), cur.version)) break;
        }
      }
    });
  }
  for (auto& t : threads) t.join();
  // 8 threads times 500 increments is 4000; one overwritten update would leave a smaller number.
  EXPECT_EQ(store.Get("n")->value, std::to_string(kThreads * kEach));
}

}  // namespace
