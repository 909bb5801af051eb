#pragma once
// The game's analytics sink: every event is kept in a list (the most recent
// kMaxEvents) and written to the engine log and, once the analytics service
// has started (AnalyticsInitializer), to the JSON-lines log of today in the
// data folder. Nothing leaves the machine.
#include <chrono>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <eng/core.h>
#include <eng/per_run.h>

struct AnalyticsParameter {
  std::string name;
  std::variant<std::string, long long> value;

  AnalyticsParameter(std::string n, std::string v) : name(std::move(n)), value(std::move(v)) {}
  AnalyticsParameter(std::string n, const char* v) : name(std::move(n)), value(std::string(v ? v : "")) {}
  AnalyticsParameter(std::string n, long long v) : name(std::move(n)), value(v) {}
  AnalyticsParameter(std::string n, int v) : name(std::move(n)), value(static_cast<long long>(v)) {}

  // The value as text (a number in decimal).
  std::string Text() const;
};

struct AnalyticsEvent {
  std::string name;
  std::vector<AnalyticsParameter> parameters;

  // The text of the parameter of that name, or none when the event has none.
  std::optional<std::string> Parameter(std::string_view parameterName) const;
  // "name(key=value, ...)", as logged.
  std::string ToString() const;
};

// The analytics service's application object on the desktop: one file per
// local day, <folder>/YYYY-MM-DD.jsonl, one event per line:
//   {"time":"2026-03-02T12:00:00Z","event":"report_score","parameters":{"score":1200}}
// (numbers stay numbers). A line that cannot be written is dropped with a
// warning; the game never stops for its analytics.
class AnalyticsLog {
 public:
  explicit AnalyticsLog(std::filesystem::path folder) : folder_(std::move(folder)) {}
  // The file of the local day of `t`.
  std::filesystem::path FileFor(std::chrono::system_clock::time_point t) const;
  // One line for `e`, logged at `t` (no line break).
  static std::string Line(const AnalyticsEvent& e, std::chrono::system_clock::time_point t);
  bool Append(const AnalyticsEvent& e, std::chrono::system_clock::time_point t);
  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
};

class Analytics {
 public:
  static constexpr size_t kMaxEvents = 1000;

  static void LogEvent(std::string name, std::vector<AnalyticsParameter> parameters = {});
  // The events logged so far, oldest first.
  static const std::vector<AnalyticsEvent>& events();
  // The names of the events logged so far, oldest first.
  static std::vector<std::string> eventNames();
  static void Clear();

  // The started service's log, or none before the start-up check has passed.
  static inline eng::PerRun<std::shared_ptr<AnalyticsLog>> app;
  // The clock of the lines' times (tests fix it).
  static inline eng::PerRun<std::function<std::chrono::system_clock::time_point()>> clock;
};
