#pragma once
#include <cstdint>
#include <limits>

// Coin amounts and counters are 32-bit. Every payout goes through these so
// that a sum that would not fit stops at the largest (or smallest) value
// instead of wrapping round to a negative purse.
struct CoinMath {
  static constexpr int MAX = std::numeric_limits<int>::max();
  static constexpr int MIN = std::numeric_limits<int>::min();

  // `value` brought into the 32-bit range.
  static constexpr int Saturate(std::int64_t value) { return value > MAX ? MAX : value < MIN ? MIN : int(value); }
  // `current` + `amount`, saturated.
  static constexpr int Add(int current, std::int64_t amount) {
    // |amount| beyond 2^62 cannot make a difference once saturated; keep the sum in range.
    constexpr std::int64_t bound = std::int64_t(1) << 62;
    if (amount > bound) amount = bound;
    if (amount < -bound) amount = -bound;
    return Saturate(std::int64_t(current) + amount);
  }
  // Adds `amount` to `purse` in place, saturated.
  static constexpr void AddTo(int& purse, std::int64_t amount) { purse = Add(purse, amount); }
};
