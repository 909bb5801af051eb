#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Domain/DateTime.h"
#include <eng/per_run.h>

// The kinds of challenge events, one per challenge of the book.
enum class ChallengeTypes : int {
  KILL_25_UNITS = 0,
  KILL_50_UNITS = 1,
  KILL_100_UNITS = 2,
  KILL_20_INFANTRY_UNITS = 3,
  KILL_20_RANGED_UNITS = 4,
  KILL_10_EPIC_UNITS = 5,
  KILL_50_INFANTRY_UNITS = 6,
  KILL_50_RANGED_UNITS = 7,
  KILL_20_EPIC_UNITS = 8,
  INVOKE_100_UNITS = 9,
  INVOKE_50_INFANTRY_UNITS = 10,
  INVOKE_50_RANGED_UNITS = 11,
  INVOKE_50_EPIC_UNITS = 12,
  INVOKE_20_SPELLS = 13,
  UPGRADE_UNIT = 14,
  UPGRADE_TRAINING = 15,
  UPGRADE_FORTRESS = 16,
  UPGRADE_SPELL = 17,
  UPGRADE_MANA = 18,
  UPGRADE_CAPACITY_BANK = 19,
  COLLECT_MONEY_BANK = 20,
  COLLECT_COINS_ON_BATTLE = 21,
  COLLECT_CARDS_ON_BATTLE = 22,
  COLLECT_50000_COINS = 23,
  WIN_20_BATTLES = 24,
  WIN_3_BATTLES_WITHOUT_SPELLS = 25,
  WIN_3_BATTLES_ON_TIME = 26,
  WIN_3_BATTLES_WITHOUTH_DAMAGE = 27,
  ORACLES_PLAY = 28,
  ORACLES_REACH_ROUND_15 = 29,
  ADS_WATCH_VIDEO = 30,
  ADS_SPEND_100_COINS = 31,
  LEVEL_UP_BATTLE_PASS = 32,
  OPEN_3_CHESTS = 33,
  KILL_400_UNITS = 34,
  KILL_500_UNITS = 35,
  KILL_600_UNITS = 36,
  KILL_200_INFANTRY_UNITS = 37,
  KILL_200_RANGED_UNITS = 38,
  KILL_100_EPIC_UNITS = 39,
  KILL_300_INFANTRY_UNITS = 40,
  KILL_300_RANGED_UNITS = 41,
  KILL_200_EPIC_UNITS = 42,
  INVOKE_500_UNITS = 43,
  INVOKE_300_INFANTRY_UNITS = 44,
  INVOKE_300_RANGED_UNITS = 45,
  INVOKE_200_EPIC_UNITS = 46,
  INVOKE_50_SPELLS = 47,
  INVOKE_200_SPELLS = 48,
  INVOKE_300_SPELLS = 49,
  UPGRADE_UNIT_1 = 50,
  UPGRADE_UNIT_3 = 51,
  UPGRADE_UNIT_10 = 52,
  UPGRADE_UNIT_20 = 53,
  UPGRADE_TRAINING_2 = 54,
  UPGRADE_TRAINING_3 = 55,
  UPGRADE_TRAINING_10 = 56,
  UPGRADE_TRAINING_15 = 57,
  UPGRADE_FORTRESS_2 = 58,
  UPGRADE_FORTRESS_6 = 59,
  UPGRADE_FORTRESS_10 = 60,
  UPGRADE_SPELL_2 = 61,
  UPGRADE_SPELL_6 = 62,
  UPGRADE_MANA_50 = 63,
  UPGRADE_MANA_300 = 64,
  UPGRADE_INCOME_BANK = 65,
  COLLECT_MONEY_BANK_3 = 66,
  COLLECT_MONEY_BANK_20 = 67,
  COLLECT_DOUBLE_MONEY_BANK_2 = 68,
  COLLECT_DOUBLE_MONEY_BANK_10 = 69,
  COLLECT_COINS_ON_BATTLE_50 = 70,
  COLLECT_COINS_ON_BATTLE_250 = 71,
  COLLECT_CARDS_ON_BATTLE_20 = 72,
  COLLECT_CARDS_ON_BATTLE_50 = 73,
  COLLECT_CARDS_ON_BATTLE_100 = 74,
  COLLECT_60000_COINS = 75,
  COLLECT_70000_COINS = 76,
  COLLECT_80000_COINS = 77,
  COLLECT_250000_COINS = 78,
  COLLECT_400000_COINS = 79,
  WIN_100_BATTLES = 80,
  WIN_10_BATTLES_WITHOUT_SPELLS = 81,
  WIN_50_BATTLES_WITHOUT_SPELLS = 82,
  WIN_10_BATTLES_ON_TIME = 83,
  WIN_50_BATTLES_ON_TIME = 84,
  WIN_10_BATTLES_WITHOUTH_DAMAGE = 85,
  WIN_50_BATTLES_WITHOUTH_DAMAGE = 86,
  ORACLES_REACH_ROUND_5 = 87,
  ORACLES_REACH_ROUND_10 = 88,
  ADS_WATCH_VIDEO_10 = 89,
  ADS_SPEND_500_COINS = 90,
  LEVEL_UP_BATTLE_PASS_5 = 91,
  LEVEL_UP_BATTLE_PASS_20 = 92,
  LEVEL_UP_BATTLE_PASS_50 = 93,
  OPEN_10_CHESTS = 94,
  OPEN_20_CHESTS = 95,
  SPIN_THE_WHEEL_6 = 96,
  SPIN_THE_WHEEL_30 = 97,
  PLAY_KNIVES_3 = 98,
  PLAY_KNIVES_15 = 99,
  PLAY_ONLINE_5 = 100,
  PLAY_ONLINE_10 = 101,
  PLAY_ONLINE_50 = 102,
  PLAY_ONLINE_100 = 103,
  BUY_AVATAR = 104,
  USE_TIME_ELIXIR = 105,
  USE_TIME_ELIXIR_5 = 106,
  USE_HEALTH_ELIXIR = 107,
  USE_HEALTH_ELIXIR_5 = 108,
  PLAY_ABYSS = 109,
  PLAY_ABYSS_10 = 110,
  DEFEAT_WAVE = 111,
  DEFEAT_WAVE_2 = 112,
  DEFEAT_WAVE_5 = 113,
  DEFEAT_WAVE_10 = 114,
  DEFEAT_BONUS_LEVEL = 115,
  USE_GOOD_LUCK_MESSAGE = 116,
  USE_REVENGE_MESSAGE = 117,
  USE_WELL_PLAYED_MESSAGE = 118,
  SHARE_ONLINE_CODE = 119,
  DEFEAT_BOSS = 120,
  DAILY_REWARD_5 = 121,
};

inline constexpr int NUM_CHALLENGE_TYPES = 122;

// One daily or weekly challenge: its kind, progress, target, texts and flags.
struct Challenge {
  ChallengeTypes ChallengeType = ChallengeTypes::KILL_25_UNITS;
  int CurrentAmount = 0;
  int targetAmount = 1;
  bool Obtained = false;
  std::string DescriptionEn;
  std::string DescriptionEs;
  bool Active = false;
  bool Daily = false;
  bool FirstTime = false;
  int MinWorld = 0;

  Challenge() = default;
  Challenge(ChallengeTypes type, int targetAmount, std::string descriptionEn, std::string descriptionEs, bool daily,
            bool firstTime, int minWorld);

  // CurrentAmount / targetAmount in single precision, at most 1 (1 for a target below 1).
  float GetProgress() const;
  // The progress is 1.
  bool IsAchieved() const { return GetProgress() == 1.0f; }
};

// One call of Challenges::EventListener (counted tells whether it changed any
// progress). The most recent calls are kept for inspection.
struct ChallengeEvent {
  ChallengeTypes eventType;
  int amount;
  bool counted;
  bool operator==(const ChallengeEvent&) const = default;
};

// The challenge book: the ids of the last daily and weekly draws and the 122
// challenges in book order. 8 daily and 8 weekly challenges are active at a
// time; the daily set is drawn again on every new UTC day, the weekly set on
// every new season, at the game clock's first reading of a run.
struct Challenges {
  static constexpr int NUM_ACTIVE_DAILY = 8;
  static constexpr int NUM_ACTIVE_WEEKLY = 8;

  std::string idDays;    // "ddMMyyyy" of the last daily draw
  std::string idSeason;  // season number text of the last weekly draw
  std::vector<Challenge> challenges;

  // An empty book (no entries), to be filled by the load.
  Challenges() = default;
  // The full book of 122 challenges, none active, with the two ids.
  Challenges(std::string idDays, std::string idSeason);

  // Rolls the book over to the day and season of the game clock's first
  // reading: a new day id ("ddMMyyyy") zeroes the game state's three daily
  // counters and draws the daily set; then a new season id draws the weekly
  // set. Nothing while the clock is unset.
  void CheckActualChallenges();
  // Draw a new active set of that kind and store the id. A book never drawn
  // (empty id) draws its first-time set; later draws take the challenges of
  // the kind whose MinWorld is at most the world reached (laps included).
  // Every challenge of the kind is reset (progress 0, not obtained, inactive)
  // before the drawn ones become active; the other kind is left alone.
  void ResetDailyChallenges(const std::string& newIdDays);
  void ResetWeeklyChallenges(const std::string& newIdSeason);

  // New lists of the active challenges, in book order.
  std::vector<Challenge> GetAllActiveChallenges() const;
  std::vector<Challenge> GetDailyActiveChallenges() const;
  std::vector<Challenge> GetWeeklyActiveChallenges() const;

  // The first challenge of that kind, or null.
  Challenge* GetChallengeByType(ChallengeTypes challengeType);
  const Challenge* GetChallengeByType(ChallengeTypes challengeType) const;

  // Some active challenge is achieved and not yet obtained.
  bool ActiveAdviceIco() const;

  // The single entry of challenge progress: adds `amount` to the challenge of
  // that kind, active or not, with no cap (saturating at the 32-bit range),
  // while the game clock is known; nothing otherwise. Does not save.
  void EventListener(ChallengeTypes eventType, int amount);

  // The "ddMMyyyy" day id of a date.
  static std::string DayId(const DateTime& date);

  // The seed of each draw's new generator; a fresh random seed unless a test sets it.
  static inline eng::PerRun<std::function<std::uint32_t()>> drawSeed;

  // The most recent EventListener calls (at most MAX_RECORDED_EVENTS, oldest dropped first).
  static constexpr std::size_t MAX_RECORDED_EVENTS = 4096;
  static inline eng::PerRun<std::vector<ChallengeEvent>> recordedEvents;

 private:
  void ResetChallenges(bool daily, bool firstDraw);
};
