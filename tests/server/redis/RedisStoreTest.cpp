// What the Redis store adds to the store contract: deployments kept apart by
// their prefix, two instances on one Redis sharing values and versions,
// scripts reloaded when Redis lost them, and a Redis that goes away and comes
// back.
#include <gtest/gtest.h>

#include <string>

#include "online/clock.h"
#include "online/redis_store.h"
#include "support/redis_server.h"

namespace {

using online::RedisReply;
using online::RedisStore;
using online::StoreError;

class RedisStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(redis.Start()) << redis.error(); }
  online::RedisAddress Address() const { return {"127.0.0.1", redis.port()}; }
  // Every key in the Redis, for looking at what a store left there.
  std::vector<std::string> AllKeys() {
    online::RedisConnection c(Address());
    std::vector<std::string> keys;
    for (const RedisReply& k : c.Command({"KEYS", "*"}).elements) keys.push_back(k.str);
    return keys;
  }
  testsupport::RedisServer redis;
  online::FakeClock clock;
};

TEST_F(RedisStoreTest, PrefixesKeepDeploymentsApart) {
  RedisStore blue(Address(), clock, "blue:");
  RedisStore green(Address(), clock, "green:");
  ASSERT_TRUE(blue.CompareAndSet("lobby:1", "blue's", 0));
  EXPECT_FALSE(green.Get("lobby:1"));
  ASSERT_TRUE(green.CompareAndSet("lobby:1", "green's", 0));
  blue.SetAdd("lobbies", "1");
  blue.Add("rate", 3, std::chrono::seconds(1));
  EXPECT_TRUE(green.SetMembers("lobbies").empty());
  EXPECT_EQ(green.Add("rate", 1, std::chrono::seconds(1)), 1);
  EXPECT_EQ(blue.Get("lobby:1")->value, "blue's");
  EXPECT_TRUE(blue.Delete("lobby:1"));
  EXPECT_EQ(green.Get("lobby:1")->value, "green's");
  for (const std::string& key : AllKeys()) {
    SCOPED_TRACE(key);
    EXPECT_TRUE(key.rfind("blue:", 0) == 0 || key.rfind("green:", 0) == 0);
  }
}

TEST_F(RedisStoreTest, TwoInstancesShareValuesAndVersions) {
  RedisStore one(Address(), clock);
  RedisStore two(Address(), clock);
  const auto v1 = one.CompareAndSet("lobby", "created by one", 0);
  ASSERT_TRUE(v1);
  const auto seenByTwo = two.Get("lobby");
  ASSERT_TRUE(seenByTwo);
  EXPECT_EQ(seenByTwo->value, "created by one");
  EXPECT_EQ(seenByTwo->version, *v1);
  // One writes after two read: two's write is refused and changes nothing.
  const auto v2 = one.CompareAndSet("lobby", "updated by one", *v1);
  ASSERT_TRUE(v2);
  EXPECT_FALSE(two.CompareAndSet("lobby", "lost update", seenByTwo->version));
  EXPECT_EQ(two.Get("lobby")->value, "updated by one");
  // Versions from either instance never repeat, even on a re-created key.
  ASSERT_TRUE(two.Delete("lobby"));
  const auto v3 = two.CompareAndSet("lobby", "again", 0);
  ASSERT_TRUE(v3);
  EXPECT_GT(*v3, *v2);
  EXPECT_FALSE(one.CompareAndSet("lobby", "stale", *v1));
}

TEST_F(RedisStoreTest, CountersAreClearedAwayByRedisAfterTheirWindow) {
  RedisStore store(Address(), clock);
  store.Add("rate:p", 1, std::chrono::seconds(2));
  online::RedisConnection c(Address());
  const long long pttl = c.Command({"PTTL", "vellmora:c:rate:p"}).integer;
  EXPECT_GT(pttl, 2000);
  EXPECT_LE(pttl, 62000);
}

TEST_F(RedisStoreTest, ScriptsComeBackAfterRedisForgotThem) {
  RedisStore store(Address(), clock);
  const auto v1 = store.CompareAndSet("k", "a", 0);
  ASSERT_TRUE(v1);
  online::RedisConnection c(Address());
  ASSERT_EQ(c.Command({"SCRIPT", "FLUSH"}).str, "OK");
  const auto v2 = store.CompareAndSet("k", "b", *v1);
  ASSERT_TRUE(v2);
  EXPECT_FALSE(store.CompareAndSet("k", "c", *v1));
  EXPECT_EQ(store.Get("k")->value, "b");
  EXPECT_EQ(store.Add("n", 2, std::chrono::seconds(1)), 2);
  EXPECT_FALSE(store.Delete("k", *v1));
  EXPECT_TRUE(store.Delete("k", *v2));
}

TEST_F(RedisStoreTest, AGoneRedisIsAStoreErrorAndTheStoreRecovers) {
  RedisStore store(Address(), clock);
  const auto before = store.CompareAndSet("k", "a", 0);
  ASSERT_TRUE(before);
  const int port = redis.port();
  redis.Stop();
  EXPECT_THROW(store.Get("k"), StoreError);
  EXPECT_THROW(store.GetMany({"k", "j"}), StoreError);
  EXPECT_THROW(store.CompareAndSet("k", "b", 0), StoreError);
  EXPECT_THROW(store.Delete("k"), StoreError);
  EXPECT_THROW(store.SetAdd("s", "m"), StoreError);
  EXPECT_THROW(store.SetMembers("s"), StoreError);
  EXPECT_THROW(store.Add("n", 1, std::chrono::seconds(1)), StoreError);
  // Redis is back (empty: it keeps nothing on disk); the same store works again.
  clock.Advance(1000);
  ASSERT_TRUE(redis.Start(port)) << redis.error();
  EXPECT_FALSE(store.Get("k"));
  const auto after = store.CompareAndSet("k", "b", 0);
  ASSERT_TRUE(after);
  EXPECT_GT(*after, *before);  // a version held from before fits nothing written since
  EXPECT_FALSE(store.CompareAndSet("k", "stale", *before));
  EXPECT_EQ(store.Get("k")->value, "b");
}

TEST(RedisStoreStartTest, NoRedisIsAStoreErrorAtOnce) {
  online::FakeClock clock;
  EXPECT_THROW(RedisStore({"127.0.0.1", testsupport::FreeLoopbackPort()}, clock), StoreError);
}

}  // namespace
