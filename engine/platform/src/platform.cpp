#include "eng/platform.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "eng/log.h"

namespace eng {

std::optional<std::string> ReadTextFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::vector<std::filesystem::path> FilesWithExtension(const std::filesystem::path& dir, const std::string& extension) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) return files;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec))
    if (e.is_regular_file() && e.path().extension() == extension) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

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
