#pragma once
// The texts of the four reminders, authored in data/notification_texts.json.
// A mark "{EMOJI_...}" stands for one of the reminder service's emoji and
// "{capacity}" (in the chest-full texts only, exactly once) for the chest's
// capacity in coins.
#include <array>
#include <string>
#include <string_view>

struct NotificationTexts {
  static constexpr const char* FILE_NAME = "notification_texts.json";
  static constexpr const char* CAPACITY_MARK = "{capacity}";
  // The emoji marks a text may hold.
  static constexpr std::array<std::string_view, 7> EMOJI_MARKS = {
      "{EMOJI_VICTORY_HAND}", "{EMOJI_WRAPPED_GIFT}", "{EMOJI_SLOT_MACHINE}", "{EMOJI_MONEY_MOUTH_FACE}",
      "{EMOJI_MONEY_BAG}",    "{EMOJI_UP_ARROW}",     "{EMOJI_FLEXED_BICEPS}"};

  struct Line {
    std::string textES;
    std::string textEN;
  };

  Line dailyRewards;
  Line oracles;
  Line bank;
  Line training;
};
