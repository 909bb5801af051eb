#pragma once
#include <functional>
#include <optional>

#include "Domain/DateTime.h"
#include <eng/per_run.h>

struct Challenges;

// The treasure chest that fills with coins over time: one income every 5 s of
// game time up to a capacity, whether the game runs or not. Income and
// capacity are bought in 20 levels each. All times are game-clock times: what
// depends on the time takes `now`, the game clock's reading
// (EstadoJuego::GetCurrentTime), none while the clock is unset. The purse and
// the challenges are the caller's too; nothing here saves.
struct Bank {
  using Now = std::optional<DateTime>;

  static constexpr int MAX_LEVEL = 20;
  static constexpr int BASE_INCOME = 2;
  static constexpr int BASE_CAPACITY = 1000;
  static constexpr int BASE_PRICE = 1000;
  static constexpr int SECONDS_PER_TICK = 5;

  int levelIncome = 0;
  int levelCapacity = 0;
  std::optional<DateTime> lastCollectionDate;     // the last collection (or the first start)
  std::optional<DateTime> partialCollectionDate;  // from when the current income runs
  int partialAccumulated = 0;                     // coins banked at partialCollectionDate

  // Coins per tick: 2 x levelIncome + 2.
  int GetIncome() const;
  // 500 x levelIncome + 1000.
  int GetIncomePrice() const;
  // 1000 x levelCapacity + 1000.
  int GetCapacity() const;
  // 1000 x levelCapacity + 1000.
  int GetCapacityPrice() const;
  bool IsMaxIncomeReached() const { return levelIncome >= MAX_LEVEL; }
  bool IsMaxCapacityReached() const { return levelCapacity >= MAX_LEVEL; }

  // Whole 5-second ticks from partialCollectionDate (lastCollectionDate) to
  // the game time now; 0 while the clock is unset, the date is not set, or the
  // game time lies before the date (a device clock set back).
  float GetDifSecondsPartial(const Now& now) const;
  float GetDifSecondsLast(const Now& now) const;

  // The coins in the bank: partialAccumulated plus the ticks since
  // partialCollectionDate times the income, at most the capacity, and never
  // less than partialAccumulated; 0 while the clock is unset or the bank has
  // not started.
  int GetAccumulated(const Now& now) const;
  bool IsFull(const Now& now) const { return GetAccumulated(now) == GetCapacity(); }

  // Buy one level with `coins` when they suffice and the level is below 20:
  // what has accumulated is banked first so the new value applies from now
  // on, and the level-up counts for `challenges`. False, nothing changed,
  // otherwise, and while the game clock is unset.
  bool IncomeLevelUp(const Now& now, int& coins, Challenges& challenges);
  bool CapacityLevelUp(const Now& now, int& coins, Challenges& challenges);

  // Pays out the bank into `coins` (twice the amount when doubled), reports
  // the collection to the challenges and empties the bank; true when it paid,
  // and the caller then saves. Nothing while the clock is unset (false).
  bool CollectAccumulated(bool collectDouble, const Now& now, int& coins);

  // First start: both dates take `serverTime`, the clock's first reading,
  // when the bank has not started yet.
  void CheckInitBank(const Now& serverTime);

  // Called after a capacity level-up so the bank-full reminders are rebuilt.
  static inline eng::PerRun<std::function<void()>> onUpdateBankText;

 private:
  static float TicksSince(const Now& now, const std::optional<DateTime>& date);
};
