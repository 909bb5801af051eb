#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace eng {

enum class LogLevel { Info, Warning, Error };

// The engine's log. Everything goes through one sink so tests can read what was
// logged; the default sink writes warnings and errors to stderr and info lines
// only when verbose logging is on.
class Debug {
 public:
  using Sink = std::function<void(LogLevel, std::string_view)>;
  static void Log(std::string_view msg);
  static void LogWarning(std::string_view msg);
  static void LogError(std::string_view msg);
  // Replaces the sink; returns the previous one. An empty sink restores the default.
  static Sink SetSink(Sink sink);
  static void SetVerbose(bool verbose);
};

}  // namespace eng
