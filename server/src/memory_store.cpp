/*
 * Holds versioned values, string sets and expiring counters in process memory. Values are spread
 * over shards by the hash of their key, each shard with its own mutex, while the sets share one
 * mutex and the counters another. Each successful write takes a new number from one sequence that
 * the shards share, and callers hand that number back to CompareAndSet or Delete to show which
 * state they read.
 */
#include "online/memory_store.h"

#include <chrono>

namespace online {

std::int64_t RealClock::NowMs() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

MemoryStore::ValueShard& MemoryStore::ShardOf(std::string_view key) {
  return shards_[std::hash<std::string_view>{}(key) % kShards];
}

std::optional<Versioned> MemoryStore::Get(std::string_view key) {
  ValueShard& shard = ShardOf(key);
  std::lock_guard lock(shard.mutex);
  auto it = shard.values.find(key);
  if (it == shard.values.end()) return std::nullopt;
  return it->second;
}

// Takes the lock anew for each key, so the result is no snapshot across keys. Entry i belongs to
// keys[i], and a missing key gives an empty entry.
std::vector<std::optional<Versioned>> MemoryStore::GetMany(const std::vector<std::string>& keys) {
  std::vector<std::optional<Versioned>> out;
  out.reserve(keys.size());
  for (const std::string& key : keys) out.push_back(Get(key));
  return out;
}

std::optional<std::uint64_t> MemoryStore::CompareAndSet(std::string_view key, std::string_view value,
                                                        std::uint64_t expected) {
  ValueShard& shard = ShardOf(key);
  std::lock_guard lock(shard.mutex);
  auto it = shard.values.find(key);
  // A missing key counts as version 0, so expecting 0 means "create only if absent". With version
  // 7 stored, expecting 6 writes nothing.
  const std::uint64_t current = it == shard.values.end() ? 0 : it->second.version;
  if (current != expected) return std::nullopt;
  // The sequence outlives deleted keys: a key deleted and created again gets a new number, so a
  // version held from before does not match it.
  const std::uint64_t version = ++lastVersion_;
  if (it == shard.values.end()) {
    shard.values.emplace(std::string(key), Versioned{std::string(value), version});
  } else {
    it->second = Versioned{std::string(value), version};
  }
  return version;
}

bool MemoryStore::Delete(std::string_view key, std::uint64_t expected) {
  ValueShard& shard = ShardOf(key);
  std::lock_guard lock(shard.mutex);
  auto it = shard.values.find(key);
  if (it == shard.values.end()) return false;
  if (expected != kAnyVersion && it->second.version != expected) return false;
  shard.values.erase(it);
  return true;
}

bool MemoryStore::SetAdd(std::string_view set, std::string_view member) {
  std::lock_guard lock(setsMutex_);
  auto it = sets_.find(set);
  if (it == sets_.end()) it = sets_.emplace(std::string(set), std::set<std::string, std::less<>>{}).first;
  return it->second.emplace(member).second;
}

bool MemoryStore::SetRemove(std::string_view set, std::string_view member) {
  std::lock_guard lock(setsMutex_);
  auto it = sets_.find(set);
  if (it == sets_.end()) return false;
  auto m = it->second.find(member);
  if (m == it->second.end()) return false;
  it->second.erase(m);
  if (it->second.empty()) sets_.erase(it);
  return true;
}

std::vector<std::string> MemoryStore::SetMembers(std::string_view set) {
  std::lock_guard lock(setsMutex_);
  auto it = sets_.find(set);
  if (it == sets_.end()) return {};
  return {it->second.begin(), it->second.end()};
}

std::int64_t MemoryStore::Add(std::string_view counter, std::int64_t delta, std::chrono::milliseconds ttl) {
  const std::int64_t now = clock_.NowMs();
  std::lock_guard lock(countersMutex_);
  // Forget expired counters once a second, so the map does not grow with old windows.
  if (now >= nextSweepMs_) {
    nextSweepMs_ = now + 1000;
    for (auto it = counters_.begin(); it != counters_.end();) {
      it = it->second.expiresMs <= now ? counters_.erase(it) : std::next(it);
    }
  }
  auto it = counters_.find(counter);
  // The sweep may have run less than a second ago, so the counter asked for can be expired and
  // still in the map.
  if (it != counters_.end() && it->second.expiresMs <= now) {
    counters_.erase(it);
    it = counters_.end();
  }
  if (it == counters_.end()) {
    // The window is fixed at creation and later calls do not extend it: with a ttl of 1000 at time
    // 5000 it ends at 6000, even after an add at 5900.
    it = counters_.emplace(std::string(counter), Counter{0, now + ttl.count()}).first;
  }
  it->second.value += delta;
  return it->second.value;
}

std::size_t MemoryStore::KeyCount() const {
  std::size_t n = 0;
  for (const ValueShard& shard : shards_) {
    std::lock_guard lock(shard.mutex);
    n += shard.values.size();
  }
  std::scoped_lock lock(setsMutex_, countersMutex_);
  return n + sets_.size() + counters_.size();
}

}  // namespace online
