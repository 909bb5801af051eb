#include "eng/platform.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "eng/log.h"

namespace eng {
namespace {
std::string& DataPath() {
  static std::string p;
  return p;
}
std::string& LangOverride() {
  static std::string l;
  return l;
}
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}
}  // namespace

const std::string& Application::persistentDataPath() {
  std::string& p = DataPath();
  if (p.empty()) {
    p = DefaultDataPath();
    std::error_code ec;
    std::filesystem::create_directories(p, ec);
    if (ec) Debug::LogError("Cannot create the data folder " + p + ": " + ec.message());
  }
  return p;
}

std::string Application::DefaultDataPath() {
  // A relative XDG_DATA_HOME is invalid by the base-directory rules and is ignored.
  if (std::string xdg = Env("XDG_DATA_HOME"); !xdg.empty() && xdg[0] == '/') return xdg + "/vellmora";
  if (std::string home = Env("HOME"); !home.empty()) return home + "/.local/share/vellmora";
  return "vellmora-data";
}

void Application::SetPersistentDataPath(const std::string& dir) {
  DataPath() = dir;
  std::error_code ec;
  if (!dir.empty()) std::filesystem::create_directories(dir, ec);
  if (ec) Debug::LogError("Cannot create the data folder " + dir + ": " + ec.message());
}

std::string Application::LanguageFromLocale(const std::string& locale) {
  std::string code;
  for (char ch : locale) {
    if (!std::isalpha(static_cast<unsigned char>(ch))) break;  // "es_ES.UTF-8", "ca@valencia"
    code += char(std::tolower(static_cast<unsigned char>(ch)));
  }
  if (code.empty() || code == "c" || code == "posix") return "en";
  return code;
}

std::string Application::systemLanguage() {
  if (!LangOverride().empty()) return LangOverride();
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANGUAGE", "LANG"})
    if (std::string v = Env(var); !v.empty()) return LanguageFromLocale(v);
  return "en";
}

void Application::SetLanguageOverride(const std::string& code) { LangOverride() = code; }

}  // namespace eng
