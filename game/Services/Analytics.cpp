#include "Services/Analytics.h"

#include <eng/core.h>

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
  if (events.size() >= kMaxEvents) events.erase(events.begin());
  events.push_back({std::move(name), std::move(parameters)});
  eng::Debug::Log("analytics: " + events.back().ToString());
}

const std::vector<AnalyticsEvent>& Analytics::events() { return Store(); }

std::vector<std::string> Analytics::eventNames() {
  std::vector<std::string> out;
  for (const AnalyticsEvent& e : Store()) out.push_back(e.name);
  return out;
}

void Analytics::Clear() { Store().clear(); }
