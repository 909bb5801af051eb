#pragma once
// The game's analytics sink: every event is kept in a list (the most recent
// kMaxEvents) and written to the engine log. Nothing leaves the machine.
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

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

class Analytics {
 public:
  static constexpr size_t kMaxEvents = 1000;

  static void LogEvent(std::string name, std::vector<AnalyticsParameter> parameters = {});
  // The events logged so far, oldest first.
  static const std::vector<AnalyticsEvent>& events();
  // The names of the events logged so far, oldest first.
  static std::vector<std::string> eventNames();
  static void Clear();
};
