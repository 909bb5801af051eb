#include "online/memory_store.h"

#include <chrono>

namespace online {

std::int64_t RealClock::NowMs() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::optional<Versioned> MemoryStore::Get(std::string_view key) {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

std::vector<std::optional<Versioned>> MemoryStore::GetMany(const std::vector<std::string>& keys) {
  std::lock_guard lock(mutex_);
  std::vector<std::optional<Versioned>> out;
  out.reserve(keys.size());
  for (const std::string& key : keys) {
    auto it = values_.find(key);
    out.push_back(it == values_.end() ? std::nullopt : std::optional<Versioned>(it->second));
  }
  return out;
}

std::optional<std::uint64_t> MemoryStore::CompareAndSet(std::string_view key, std::string_view value,
                                                        std::uint64_t expected) {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  const std::uint64_t current = it == values_.end() ? 0 : it->second.version;
  if (current != expected) return std::nullopt;
  const std::uint64_t version = ++lastVersion_;
  if (it == values_.end()) {
    values_.emplace(std::string(key), Versioned{std::string(value), version});
  } else {
    it->second = Versioned{std::string(value), version};
  }
  return version;
}

bool MemoryStore::Delete(std::string_view key, std::uint64_t expected) {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) return false;
  if (expected != kAnyVersion && it->second.version != expected) return false;
  values_.erase(it);
  return true;
}

bool MemoryStore::SetAdd(std::string_view set, std::string_view member) {
  std::lock_guard lock(mutex_);
  auto it = sets_.find(set);
  if (it == sets_.end()) it = sets_.emplace(std::string(set), std::set<std::string, std::less<>>{}).first;
  return it->second.emplace(member).second;
}

bool MemoryStore::SetRemove(std::string_view set, std::string_view member) {
  std::lock_guard lock(mutex_);
  auto it = sets_.find(set);
  if (it == sets_.end()) return false;
  auto m = it->second.find(member);
  if (m == it->second.end()) return false;
  it->second.erase(m);
  if (it->second.empty()) sets_.erase(it);
  return true;
}

std::vector<std::string> MemoryStore::SetMembers(std::string_view set) {
  std::lock_guard lock(mutex_);
  auto it = sets_.find(set);
  if (it == sets_.end()) return {};
  return {it->second.begin(), it->second.end()};
}

std::int64_t MemoryStore::Add(std::string_view counter, std::int64_t delta, std::chrono::milliseconds ttl) {
  const std::int64_t now = clock_.NowMs();
  std::lock_guard lock(mutex_);
  // Forget expired counters once a second, so the map does not grow with old windows.
  if (now >= nextSweepMs_) {
    nextSweepMs_ = now + 1000;
    for (auto it = counters_.begin(); it != counters_.end();) {
      it = it->second.expiresMs <= now ? counters_.erase(it) : std::next(it);
    }
  }
  auto it = counters_.find(counter);
  if (it != counters_.end() && it->second.expiresMs <= now) {
    counters_.erase(it);
    it = counters_.end();
  }
  if (it == counters_.end()) {
    it = counters_.emplace(std::string(counter), Counter{0, now + ttl.count()}).first;
  }
  it->second.value += delta;
  return it->second.value;
}

std::size_t MemoryStore::KeyCount() const {
  std::lock_guard lock(mutex_);
  return values_.size() + sets_.size() + counters_.size();
}

}  // namespace online
