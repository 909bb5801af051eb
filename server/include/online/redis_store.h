#pragma once
// The store of several service instances: everything in one Redis, so that
// lobbies, join codes, rate counters and relay registrations made through one
// instance are seen by every other (vellmora-online --store redis://HOST:PORT).
//
//   online::RedisStore store({"127.0.0.1", 6379}, clock, "vellmora:");   // throws StoreError
//
// Guarantees, over those of online::Store:
//  - One Redis may hold several deployments: every key this store touches
//    starts with its prefix, and two prefixes never see each other's data.
//  - Values, sets and counters are three name spaces, as in MemoryStore: a set
//    and a value of the same name are two things.
//  - Versions come from one sequence per deployment in Redis, so they are never
//    reused on a key, whichever instance wrote it. Compare-and-set and
//    versioned delete run as Lua scripts (EVALSHA, EVAL once a Redis has lost
//    them): atomic across instances.
//  - Counters expire on the service's clock (every instance's clock reads the
//    same time; a test drives them with a FakeClock); Redis also forgets a
//    counter some time after its window, so old windows do not pile up.
//  - The constructor checks that Redis answers; then every call that cannot
//    reach Redis throws StoreError, and a later call reconnects.
//  - Thread-safe: a pool of connections, one per concurrent caller.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "online/clock.h"
#include "online/redis_connection.h"
#include "online/store.h"

namespace online {

struct LuaScript;

class RedisStore final : public Store {
 public:
  RedisStore(RedisAddress address, const Clock& clock, std::string prefix = "vellmora:",
             RedisOptions options = {});
  ~RedisStore() override;

  std::optional<Versioned> Get(std::string_view key) override;
  std::vector<std::optional<Versioned>> GetMany(const std::vector<std::string>& keys) override;
  std::optional<std::uint64_t> CompareAndSet(std::string_view key, std::string_view value,
                                             std::uint64_t expected) override;
  bool Delete(std::string_view key, std::uint64_t expected = kAnyVersion) override;
  bool SetAdd(std::string_view set, std::string_view member) override;
  bool SetRemove(std::string_view set, std::string_view member) override;
  std::vector<std::string> SetMembers(std::string_view set) override;
  std::int64_t Add(std::string_view counter, std::int64_t delta, std::chrono::milliseconds ttl) override;

  const std::string& prefix() const { return prefix_; }

 private:
  class Lease;
  friend class Lease;
  std::unique_ptr<RedisConnection> Acquire();
  void Release(std::unique_ptr<RedisConnection> connection);
  // Runs a script by its digest, loading it by EVAL when Redis does not know it.
  RedisReply Script(RedisConnection& c, const LuaScript& script, std::vector<std::string> keys,
                    std::vector<std::string> args);

  std::string ValueKey(std::string_view key) const;
  std::string SetKey(std::string_view set) const;
  std::string CounterKey(std::string_view counter) const;

  RedisAddress address_;
  RedisOptions options_;
  const Clock& clock_;
  std::string prefix_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<RedisConnection>> idle_;
};

}  // namespace online
