#pragma once
// Where the service keeps what outlives one request: lobbies, join codes, rate
// counters, relay registrations. One interface, two stores: MemoryStore (one
// process) and the Redis store (several instances sharing one Redis).
//
// The contract every store keeps, and every caller may rely on:
//  - Each call is atomic on its own: a reader sees a value as one write left
//    it, never half of one. Nothing spans two calls; there are no
//    transactions.
//  - Values are versioned. Version 0 means "absent"; every successful write of
//    a key gives it a version never seen before on that key (so a write that
//    re-creates a deleted key does not look like the old one).
//  - CompareAndSet(key, value, expected) writes only when the key's version is
//    `expected` (0: only when the key is absent). On a conflict it changes
//    nothing and returns nullopt; the caller reads again, applies its change
//    to what it read and tries once more (see Retry in lobby code). Two
//    instances editing one lobby therefore never lose an update.
//  - Sets are indexes (live lobbies, codes of a relay), never the truth: a
//    member may outlive its record by a moment, so a reader checks the record
//    and drops a member whose record is gone.
//  - Add on a counter is atomic; an absent counter starts at 0 and is
//    forgotten `ttl` after it was created (rate-limit windows).
//  - Thread-safe: any call from any thread at any time.
//  - A store that cannot answer (Redis gone) throws StoreError; the service
//    turns it into an internal error. No other exception leaves a store.
#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace online {

struct Versioned {
  std::string value;
  std::uint64_t version = 0;  // never 0 for a present value
};

class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Store {
 public:
  // Delete's `expected` for "whatever version it has".
  static constexpr std::uint64_t kAnyVersion = ~std::uint64_t{0};

  virtual ~Store() = default;

  // The value under `key` with its version; nullopt when absent.
  virtual std::optional<Versioned> Get(std::string_view key) = 0;
  // Get for many keys at once, in the same order (nullopt for each absent one).
  // Each value is read atomically; the set as a whole need not be one moment.
  virtual std::vector<std::optional<Versioned>> GetMany(const std::vector<std::string>& keys) = 0;
  // Writes `value` when the key's version is `expected` (0: must be absent).
  // The new version, or nullopt on a conflict (then nothing changed).
  virtual std::optional<std::uint64_t> CompareAndSet(std::string_view key, std::string_view value,
                                                     std::uint64_t expected) = 0;
  // Removes the key when its version is `expected` (kAnyVersion: any). True
  // when it removed something; false when absent or on a conflict.
  virtual bool Delete(std::string_view key, std::uint64_t expected = kAnyVersion) = 0;

  // Sets of strings. Add/Remove say whether the set changed.
  virtual bool SetAdd(std::string_view set, std::string_view member) = 0;
  virtual bool SetRemove(std::string_view set, std::string_view member) = 0;
  // Every member, in no particular order; empty for an absent set.
  virtual std::vector<std::string> SetMembers(std::string_view set) = 0;

  // Adds `delta` to the counter and returns its new value; an absent counter
  // starts at 0 and lives `ttl` from then.
  virtual std::int64_t Add(std::string_view counter, std::int64_t delta, std::chrono::milliseconds ttl) = 0;
};

}  // namespace online
