#pragma once
// The store of one process: everything in maps behind one mutex. The default
// store of vellmora-online and the store of most tests. Counters expire on the
// given clock (a FakeClock in tests).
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
  const Clock& clock_;
  mutable std::mutex mutex_;
  std::int64_t nextSweepMs_ = 0;
  std::uint64_t lastVersion_ = 0;  // one sequence for all keys: never reused
  std::map<std::string, Versioned, std::less<>> values_;
  std::map<std::string, std::set<std::string, std::less<>>, std::less<>> sets_;
  std::map<std::string, Counter, std::less<>> counters_;
};

}  // namespace online
