/*
 * Loads and saves window settings as a JSON object on disk. Both directions start from ReadObject,
 * which sorts the file into one of four states; loading falls back to defaults on a bad file,
 * while saving changes one key in what was read and swaps the result in through a temporary file.
 */
#include "eng/render/window_settings.h"

#include <eng/platform.h>

#include <fstream>

namespace eng {
namespace {

namespace fs = std::filesystem;

// Damaged means the content is unusable, so the file may be set aside and replaced. Unreadable
// means the content is unknown, so the file must stay untouched.
enum class Read { Missing, Ok, Damaged, Unreadable };

// The object is filled only for Ok and stays an empty object otherwise, so callers can search it
// without checking the state.
struct Settings {
  Read read = Read::Missing;
  nlohmann::json object = nlohmann::json::object();
  std::string problem;  // for Damaged and Unreadable
};

Settings ReadObject(const fs::path& file) {
  Settings s;
  const FileRead text = ReadRegularFile(file, kMaxSettingsFileBytes);
  switch (text.failure) {
    case FileReadFailure::None:
      break;
    case FileReadFailure::Missing:
      return s;
    case FileReadFailure::TooLarge:  // a regular file, but no settings file is that large
      s.read = Read::Damaged;
      s.problem = text.error;
      return s;
    case FileReadFailure::NotRegular:
    case FileReadFailure::Unreadable:
      s.read = Read::Unreadable;
      s.problem = text.error;
      return s;
  }
  // Every error of the JSON reader (a syntax error, a number out of range...) is caught.
  nlohmann::json j = nlohmann::json::parse(*text.bytes, nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded()) {
    s.read = Read::Damaged;
    s.problem = file.string() + ": not valid JSON";
  } else if (!j.is_object()) {
    s.read = Read::Damaged;
    s.problem = file.string() + ": not a JSON object";
  } else {
    s.read = Read::Ok;
    s.object = std::move(j);
  }
  return s;
}

// Sets a damaged file aside: "kept as <name>", or "" with `error` set.
std::string KeepAside(const fs::path& file, std::string& error) {
  const auto aside = SetAsideDamagedFile(file, error);
  return aside ? "kept as " + aside->string() : "";
}

}  // namespace

nlohmann::json ReadSettingsFile(const fs::path& file, std::string* warning) {
  Settings s = ReadObject(file);
  if (s.read == Read::Damaged) {
    std::string error;
    std::string what = KeepAside(file, error);
    if (what.empty()) what = "it is left in place (" + error + ")";
    if (warning)
      *warning = "the settings file cannot be used (" + s.problem + "); " + what + "; using the default settings";
  } else if (s.read == Read::Unreadable) {
    if (warning) *warning = "the settings file cannot be read (" + s.problem + "); using the default settings";
  }
  return std::move(s.object);
}

WindowSettings LoadWindowSettings(const fs::path& file, std::string* warning) {
  WindowSettings s;
  const nlohmann::json j = ReadSettingsFile(file, warning);
  // A value of another type, such as the number 1, keeps the default; get<bool> would throw on it.
  if (auto it = j.find("fullscreen"); it != j.end() && it->is_boolean()) s.fullscreen = it->get<bool>();
  return s;
}

bool SaveWindowSettings(const fs::path& file, const WindowSettings& settings, std::string& error) {
  Settings s = ReadObject(file);
  if (s.read == Read::Unreadable) {
    error = "the settings file cannot be read (" + s.problem + "), so it is not replaced";
    return false;
  }
  if (s.read == Read::Damaged) {
    std::string aside;
    // The rename below would overwrite the damaged file, so saving stops unless it was set aside
    // first.
    if (KeepAside(file, aside).empty()) {
      error = "cannot keep the damaged " + file.string() + " aside: " + aside;
      return false;
    }
  }
  nlohmann::json& j = s.object;
  // Other keys already in the file are kept. After a missing or damaged file this is the only key
  // written.
  j["fullscreen"] = settings.fullscreen;
  // Appends to the full name, so a.json gives a.json.tmp in the same directory, which lets the
  // rename replace the file without copying across file systems.
  const fs::path tmp = fs::path(file).concat(".tmp");
  std::error_code ec;
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    out.flush();
    out.close();
    // Checked after close, so that errors from the final write are seen too.
    if (!out) {
      error = "cannot write " + tmp.string();
      fs::remove(tmp, ec);
      return false;
    }
  }
  fs::rename(tmp, file, ec);
  if (ec) {
    error = "cannot replace " + file.string() + ": " + ec.message();
    // This reuses ec, so the message above has to be built first.
    fs::remove(tmp, ec);
    return false;
  }
  return true;
}

}  // namespace eng
