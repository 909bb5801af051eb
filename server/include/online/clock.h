#pragma once
// The service's sense of time: Unix milliseconds. Everything that expires
// (tokens, lobbies without a heartbeat, rate windows, relay allocations) reads
// it here, so a test drives expiry with FakeClock instead of waiting.
#include <atomic>
#include <cstdint>

namespace online {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since the Unix epoch. Thread-safe.
  virtual std::int64_t NowMs() const = 0;
  std::int64_t NowSeconds() const { return NowMs() / 1000; }
};

// The wall clock (system_clock).
class RealClock final : public Clock {
 public:
  std::int64_t NowMs() const override;
};

// A clock that moves only when told to. Starts at `startMs` (a fixed day in
// 2027, so created stamps and token expiries look like real ones).
class FakeClock final : public Clock {
 public:
  explicit FakeClock(std::int64_t startMs = 1'800'000'000'000) : now_(startMs) {}
  std::int64_t NowMs() const override { return now_.load(); }
  void Set(std::int64_t ms) { now_.store(ms); }
  void Advance(std::int64_t ms) { now_.fetch_add(ms); }
  void AdvanceSeconds(double s) { Advance(static_cast<std::int64_t>(s * 1000)); }

 private:
  std::atomic<std::int64_t> now_;
};

}  // namespace online
