/*
 * Records analytics events in a bounded in-memory list, echoes them to the engine log and, once a
 * day log is attached, appends them to a file. An event is stored first, and both the log text and
 * the file line are built from that stored copy. Files are chosen by local day, while the time
 * inside a line is UTC. A failed write gives a warning and does not remove the event from the
 * list.
 */
#include "Services/Analytics.h"

#include <cstdio>
#include <ctime>
#include <system_error>

#include <eng/core.h>
#include <nlohmann/json.hpp>

namespace {

std::vector<AnalyticsEvent>& Store() {
  static eng::PerRun<std::vector<AnalyticsEvent>> events;
  return events;
}

}  // namespace

std::string AnalyticsParameter::Text() const {
  if (const auto* s = std::get_if<std::string>(&value)) return *s;
  return std::to_string(std::get<long long>(value));
}

std::optional<std::string> AnalyticsEvent::Parameter(std::string_view parameterName) const {
  for (const AnalyticsParameter& p : parameters)
    if (p.name == parameterName) return p.Text();
  return std::nullopt;
}

std::string AnalyticsEvent::ToString() const {
  std::string out = name + "(";
  for (size_t i = 0; i < parameters.size(); ++i) {
    if (i) out += ", ";
    out += parameters[i].name + "=" + parameters[i].Text();
  }
  return out + ")";
}

void Analytics::LogEvent(std::string name, std::vector<AnalyticsParameter> parameters) {
  auto& events = Store();
  // At 1000 events the oldest is dropped before the new one goes in, so the list never exceeds
  // kMaxEvents.
  if (events.size() >= kMaxEvents) events.erase(events.begin());
  events.push_back({std::move(name), std::move(parameters)});
  eng::Debug::Log("analytics: " + events.back().ToString());
  // Without a clock set, the system time is used. The one time passed here picks the file and
  // stamps the line, so both describe the same moment.
  if (app) app->Append(events.back(), clock ? clock() : std::chrono::system_clock::now());
}

// ---- the day's log ----

std::filesystem::path AnalyticsLog::FileFor(std::chrono::system_clock::time_point t) const {
  // In a zone three hours behind UTC, an event at 23:30 goes into that local day's file, though
  // its line reads 02:30 of the next day.
  const std::time_t s = std::chrono::system_clock::to_time_t(t);
  std::tm local{};
  localtime_r(&s, &local);
  char name[32];
  std::strftime(name, sizeof name, "%Y-%m-%d.jsonl", &local);
  return folder_ / name;
}

std::string AnalyticsLog::Line(const AnalyticsEvent& e, std::chrono::system_clock::time_point t) {
  const std::time_t s = std::chrono::system_clock::to_time_t(t);
  std::tm utc{};
  gmtime_r(&s, &utc);
  char time[32];
  std::strftime(time, sizeof time, "%Y-%m-%dT%H:%M:%SZ", &utc);
  nlohmann::json parameters = nlohmann::json::object();
  // Visiting the variant keeps numbers as JSON numbers. A repeated parameter name keeps its last
  // value here, whereas Parameter returns the first.
  for (const AnalyticsParameter& p : e.parameters)
    std::visit([&](const auto& v) { parameters[p.name] = v; }, p.value);
  // Invalid UTF-8 in a parameter (a player's text) is written as U+FFFD, never refused.
  return nlohmann::json{{"time", time}, {"event", e.name}, {"parameters", parameters}}.dump(
      -1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool AnalyticsLog::Append(const AnalyticsEvent& e, std::chrono::system_clock::time_point t) {
  const std::filesystem::path file = FileFor(t);
  const std::string line = Line(e, t) + "\n";
  std::FILE* f = std::fopen(file.c_str(), "ab");
  bool ok = f && std::fwrite(line.data(), 1, line.size(), f) == line.size();
  // Buffered data may reach the disk only on closing, so a failed close counts as a failed write.
  if (f && std::fclose(f) != 0) ok = false;
  if (!ok) eng::Debug::LogWarning("analytics: cannot write " + file.string());
  return ok;
}

const std::vector<AnalyticsEvent>& Analytics::events() { return Store(); }

std::vector<std::string> Analytics::eventNames() {
  std::vector<std::string> out;
  for (const AnalyticsEvent& e : Store()) out.push_back(e.name);
  return out;
}

void Analytics::Clear() { Store().clear(); }
