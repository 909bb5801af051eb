/*
 * Sends messages to the installed sink or, without one, to stderr. A sink gets every level; the
 * verbose switch matters on the stderr path alone, where info lines are dropped unless it is on.
 */
#include "eng/log.h"

#include <cstdio>
#include <utility>

namespace eng {
namespace {
bool gVerbose = false;
Debug::Sink& SinkRef() {
  static Debug::Sink sink;
  return sink;
}
void Emit(LogLevel level, std::string_view msg) {
  if (auto& s = SinkRef()) return s(level, msg);
  if (level == LogLevel::Info && !gVerbose) return;
  const char* tag = level == LogLevel::Error ? "error" : level == LogLevel::Warning ? "warning" : "info";
  std::fprintf(stderr, "[%s] %.*s\n", tag, int(msg.size()), msg.data());
}
}  // namespace

void Debug::Log(std::string_view msg) { Emit(LogLevel::Info, msg); }
void Debug::LogWarning(std::string_view msg) { Emit(LogLevel::Warning, msg); }
void Debug::LogError(std::string_view msg) { Emit(LogLevel::Error, msg); }
// Hands back the previous sink, so a caller can restore it.
Debug::Sink Debug::SetSink(Sink sink) { return std::exchange(SinkRef(), std::move(sink)); }
void Debug::SetVerbose(bool verbose) { gVerbose = verbose; }

}  // namespace eng
