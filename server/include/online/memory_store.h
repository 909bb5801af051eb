#pragma once
// The store of one process: everything in maps. The default store of
// vellmora-online and the store of most tests. Counters expire on the given
// clock (a FakeClock in tests).
//
// Values are split into shards by key, each behind its own mutex, so that
// requests on different lobbies do not wait for each other (a call touches
// one shard at a time; GetMany takes each key's shard in turn). Sets and
// counters have a mutex each.
#include <array>
#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>

#include "online/clock.h"
#include "online/store.h"

namespace online {

class MemoryStore final : public Store {
 public:
  explicit MemoryStore(const Clock& clock) : clock_(clock) {}

  std::optional<Versioned> Get(std::string_view key) override;
  std::vector<std::optional<Versioned>> GetMany(const std::vector<std::string>& keys) override;
  std::optional<std::uint64_t> CompareAndSet(std::string_view key, std::string_view value,
                                             std::uint64_t expected) override;
  bool Delete(std::string_view key, std::uint64_t expected = kAnyVersion) override;
  bool SetAdd(std::string_view set, std::string_view member) override;
  bool SetRemove(std::string_view set, std::string_view member) override;
  std::vector<std::string> SetMembers(std::string_view set) override;
  std::int64_t Add(std::string_view counter, std::int64_t delta, std::chrono::milliseconds ttl) override;

  // How many keys, sets and counters it holds (tests: nothing left behind).
  std::size_t KeyCount() const;

 private:
  struct Counter {
    std::int64_t value = 0;
    std::int64_t expiresMs = 0;
  };
  struct ValueShard {
    mutable std::mutex mutex;
    std::map<std::string, Versioned, std::less<>> values;
  };
  static constexpr std::size_t kShards = 16;
  ValueShard& ShardOf(std::string_view key);

  const Clock& clock_;
  std::atomic<std::uint64_t> lastVersion_{0};  // one sequence for all keys: never reused
  std::array<ValueShard, kShards> shards_;
  mutable std::mutex setsMutex_;
  std::map<std::string, std::set<std::string, std::less<>>, std::less<>> sets_;
  mutable std::mutex countersMutex_;
  std::int64_t nextSweepMs_ = 0;
  std::map<std::string, Counter, std::less<>> counters_;
};

}  // namespace online
