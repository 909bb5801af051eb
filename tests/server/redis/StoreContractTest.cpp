// The contract of online::Store, one table of cases run against both stores:
// MemoryStore and RedisStore over a redis-server of the test's own. Versions
// and compare-and-set, versioned delete, many keys at once, sets, counters
// with windows on the service's clock, and no lost update under contention.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "online/clock.h"
#include "online/memory_store.h"
#include "online/redis_store.h"
#include "support/redis_server.h"

namespace {

using online::Store;
using online::Versioned;

enum class Kind { Memory, Redis };

class StoreContractTest : public ::testing::TestWithParam<Kind> {
 protected:
  void SetUp() override {
    if (GetParam() == Kind::Memory) {
      store = std::make_unique<online::MemoryStore>(clock);
      return;
    }
    ASSERT_TRUE(redis.Start()) << redis.error();
    store = std::make_unique<online::RedisStore>(online::RedisAddress{"127.0.0.1", redis.port()}, clock, "test:");
  }
  testsupport::RedisServer redis;
  online::FakeClock clock;
  std::unique_ptr<Store> store;
};

// One step on key "k" (or the key given). `version`: which version to pass,
// as the number of an earlier step whose version it remembers; 0 for "absent",
// -1 for Store::kAnyVersion, -2 for a version nobody ever had.
enum class Op { Get, Cas, Delete };
struct Step {
  Op op;
  const char* value;  // Cas: what to write; Get: what must be read (null: absent)
  int version;
  bool succeeds;      // Cas/Delete: whether it wrote or removed
};

TEST_P(StoreContractTest, VersionsCompareAndSetAndDelete) {
  const Step steps[] = {
      /* 0 */ {Op::Get, nullptr, 0, false},
      /* 1 */ {Op::Cas, "one", 0, true},       // create: only when absent
      /* 2 */ {Op::Cas, "again", 0, false},    // present now: refused
      /* 3 */ {Op::Get, "one", 1, false},
      /* 4 */ {Op::Cas, "two", 1, true},       // the version read
      /* 5 */ {Op::Cas, "stale", 1, false},    // a version gone by
      /* 6 */ {Op::Cas, "never", -2, false},
      /* 7 */ {Op::Get, "two", 4, false},
      /* 8 */ {Op::Delete, nullptr, 1, false},  // versioned delete, stale: kept
      /* 9 */ {Op::Get, "two", 4, false},
      /* 10 */ {Op::Delete, nullptr, 4, true},
      /* 11 */ {Op::Get, nullptr, 0, false},
      /* 12 */ {Op::Delete, nullptr, -1, false},  // nothing to delete
      /* 13 */ {Op::Cas, "", 0, true},            // re-created, empty text
      /* 14 */ {Op::Get, "", 13, false},
      /* 15 */ {Op::Cas, "x", 4, false},          // the old key's version does not fit the new one
      /* 16 */ {Op::Delete, nullptr, -1, true},
  };
  std::vector<std::uint64_t> versions(std::size(steps), 0);
  std::set<std::uint64_t> seen;
  for (size_t i = 0; i < std::size(steps); ++i) {
    const Step& s = steps[i];
    SCOPED_TRACE("step " + std::to_string(i));
    const std::uint64_t pass = s.version == -1   ? Store::kAnyVersion
                               : s.version == -2 ? 987654321
                               : s.version == 0  ? 0
                                                 : versions[s.version];
    switch (s.op) {
      case Op::Get: {
        const auto got = store->Get("k");
        ASSERT_EQ(got.has_value(), s.value != nullptr);
        if (got) {
          EXPECT_EQ(got->value, s.value);
          EXPECT_EQ(got->version, versions[s.version]);
        }
        break;
      }
      case Op::Cas: {
        const auto before = store->Get("k");
        const auto written = store->CompareAndSet("k", s.value, pass);
        ASSERT_EQ(written.has_value(), s.succeeds);
        if (written) {
          EXPECT_NE(*written, 0u);
          EXPECT_TRUE(seen.insert(*written).second) << "version " << *written << " given twice";
          versions[i] = *written;
          EXPECT_EQ(store->Get("k")->value, s.value);
        } else {
          const auto after = store->Get("k");  // a refused write changed nothing
          ASSERT_EQ(after.has_value(), before.has_value());
          if (after) {
            EXPECT_EQ(after->version, before->version);
          }
        }
        break;
      }
      case Op::Delete:
        EXPECT_EQ(store->Delete("k", pass), s.succeeds);
        break;
    }
  }
}

TEST_P(StoreContractTest, ValuesKeepEveryByte) {
  const std::string values[] = {"plain", std::string("nul\0byte", 8), "line\r\nbreak", "\xff\xfe", "é ünïcode",
                                std::string(1 << 16, 'x')};
  for (const std::string& v : values) {
    const std::string key = "bytes:" + v.substr(0, 16);
    ASSERT_TRUE(store->CompareAndSet(key, v, 0));
    EXPECT_EQ(store->Get(key)->value, v);
  }
}

TEST_P(StoreContractTest, GetManyAnswersInOrder) {
  const auto a = store->CompareAndSet("a", "1", 0);
  const auto c = store->CompareAndSet("c", "3", 0);
  const auto got = store->GetMany({"c", "b", "a", "c"});
  ASSERT_EQ(got.size(), 4u);
  ASSERT_TRUE(got[0] && got[2] && got[3]);
  EXPECT_FALSE(got[1]);
  EXPECT_EQ(got[0]->value, "3");
  EXPECT_EQ(got[0]->version, *c);
  EXPECT_EQ(got[2]->value, "1");
  EXPECT_EQ(got[2]->version, *a);
  EXPECT_EQ(got[3]->value, "3");
  EXPECT_TRUE(store->GetMany({}).empty());
}

TEST_P(StoreContractTest, SetsSayWhetherTheyChanged) {
  EXPECT_TRUE(store->SetMembers("lobbies").empty());
  EXPECT_TRUE(store->SetAdd("lobbies", "L1"));
  EXPECT_FALSE(store->SetAdd("lobbies", "L1"));
  EXPECT_TRUE(store->SetAdd("lobbies", "L2"));
  EXPECT_TRUE(store->SetAdd("lobbies", ""));
  auto members = store->SetMembers("lobbies");
  EXPECT_EQ(std::set<std::string>(members.begin(), members.end()), (std::set<std::string>{"L1", "L2", ""}));
  EXPECT_TRUE(store->SetRemove("lobbies", "L1"));
  EXPECT_FALSE(store->SetRemove("lobbies", "L1"));
  EXPECT_FALSE(store->SetRemove("other", "L2"));
  members = store->SetMembers("lobbies");
  EXPECT_EQ(std::set<std::string>(members.begin(), members.end()), (std::set<std::string>{"L2", ""}));
  // A value, a set and a counter of one name are three things.
  ASSERT_TRUE(store->CompareAndSet("lobbies", "value", 0));
  EXPECT_EQ(store->Add("lobbies", 5, std::chrono::seconds(10)), 5);
  EXPECT_EQ(store->SetMembers("lobbies").size(), 2u);
  EXPECT_EQ(store->Get("lobbies")->value, "value");
}

TEST_P(StoreContractTest, CountersRunInWindowsOfTheClock) {
  const std::chrono::milliseconds window(1000);
  EXPECT_EQ(store->Add("rate:p1", 1, window), 1);
  EXPECT_EQ(store->Add("rate:p1", 1, window), 2);
  EXPECT_EQ(store->Add("rate:p2", 7, window), 7);  // counters are separate
  clock.Advance(999);
  EXPECT_EQ(store->Add("rate:p1", -3, window), -1);
  // A longer ttl on a counter already running does not stretch its window.
  EXPECT_EQ(store->Add("rate:p1", 1, std::chrono::seconds(60)), 0);
  clock.Advance(1);  // the window that began at 0 ends at 1000
  EXPECT_EQ(store->Add("rate:p1", 1, window), 1);
  EXPECT_EQ(store->Add("rate:p2", 0, window), 0);
  clock.Advance(999);
  EXPECT_EQ(store->Add("rate:p1", 1, window), 2);
}

TEST_P(StoreContractTest, ContendedCompareAndSetLosesNoUpdate) {
  // Four writers each add 1 fifty times by read, change, compare-and-set,
  // reading again on a conflict.
  constexpr int kThreads = 4;
  constexpr int kEach = 50;
  ASSERT_TRUE(store->CompareAndSet("n", "0", 0));
  std::vector<std::thread> writers;
  std::atomic<int> conflicts{0};
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([&] {
      for (int i = 0; i < kEach; ++i) {
        for (;;) {
          const auto cur = store->Get("n");
          const std::string next = std::to_string(std::stoi(cur->value) + 1);
          if (store->CompareAndSet("n", next, cur->version)) break;
          ++conflicts;
        }
      }
    });
  }
  for (auto& w : writers) w.join();
  EXPECT_EQ(store->Get("n")->value, std::to_string(kThreads * kEach));
}

INSTANTIATE_TEST_SUITE_P(BothStores, StoreContractTest, ::testing::Values(Kind::Memory, Kind::Redis),
                         [](const auto& info) { return info.param == Kind::Memory ? "Memory" : "Redis"; });

}  // namespace
