#include "eng/render/window_settings.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace eng {
namespace {

namespace fs = std::filesystem;

enum class Read { Missing, Ok, Damaged };

Read ReadObject(const fs::path& file, nlohmann::json& out) {
  out = nlohmann::json::object();
  std::error_code ec;
  if (!fs::exists(file, ec)) return Read::Missing;
  std::ifstream in(file, std::ios::binary);
  if (!in) return Read::Damaged;
  std::stringstream text;
  text << in.rdbuf();
  try {
    nlohmann::json j = nlohmann::json::parse(text.str());
    if (!j.is_object()) return Read::Damaged;
    out = std::move(j);
    return Read::Ok;
  } catch (const nlohmann::json::parse_error&) {
    return Read::Damaged;
  }
}

}  // namespace

WindowSettings LoadWindowSettings(const fs::path& file, std::string* warning) {
  WindowSettings s;
  nlohmann::json j;
  if (ReadObject(file, j) == Read::Damaged) {
    if (warning) *warning = "the settings file " + file.string() + " cannot be read; using the default settings";
    return s;
  }
  if (auto it = j.find("fullscreen"); it != j.end() && it->is_boolean()) s.fullscreen = it->get<bool>();
  return s;
}

bool SaveWindowSettings(const fs::path& file, const WindowSettings& settings, std::string& error) {
  nlohmann::json j;
  std::error_code ec;
  if (ReadObject(file, j) == Read::Damaged) {
    fs::rename(file, fs::path(file).concat(".bad"), ec);
    if (ec) {
      error = "cannot keep the unreadable " + file.string() + " aside: " + ec.message();
      return false;
    }
  }
  j["fullscreen"] = settings.fullscreen;
  const fs::path tmp = fs::path(file).concat(".tmp");
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << j.dump(2) << "\n";
    out.flush();
    if (!out) {
      error = "cannot write " + tmp.string();
      fs::remove(tmp, ec);
      return false;
    }
  }
  fs::rename(tmp, file, ec);
  if (ec) {
    error = "cannot replace " + file.string() + ": " + ec.message();
    fs::remove(tmp, ec);
    return false;
  }
  return true;
}

}  // namespace eng
