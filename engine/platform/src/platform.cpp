/*
 * Reads whole files under a size limit, lists folders, moves damaged files out of the way, and
 * settles the data folder and the language. File failures come back as values, while a data folder
 * that cannot be made is only logged. The data path and the language override live in
 * function-local statics shared by the Application methods; the path is worked out on the first
 * request unless it was set before.
 */
#include "eng/platform.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "eng/log.h"

namespace eng {

namespace {

FileRead Failed(FileReadFailure failure, const std::filesystem::path& file, const std::string& reason) {
  return FileRead{std::nullopt, failure, file.string() + ": " + reason};
}

}  // namespace

// Type and size are taken from the open descriptor, so they belong to the file being read even if
// its name is replaced meanwhile. The size is just a first guess: reading goes on to the end of
// the file.
FileRead ReadRegularFile(const std::filesystem::path& file, std::uintmax_t maxBytes) {
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    const int err = errno;
    if (err == ENOENT) return Failed(FileReadFailure::Missing, file, "no such file");
    // A socket fails in open itself with ENXIO; a directory opens read-only and is turned away by
    // the S_ISREG test below.
    if (err == ENXIO || err == EISDIR) return Failed(FileReadFailure::NotRegular, file, "not a regular file");
    return Failed(FileReadFailure::Unreadable, file, std::strerror(err));
  }
  // Closes fd on each return below, after the failure text has been built from errno.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return Failed(FileReadFailure::Unreadable, file, std::strerror(errno));
  if (!S_ISREG(st.st_mode)) return Failed(FileReadFailure::NotRegular, file, "not a regular file");
  if (std::uintmax_t(st.st_size) > maxBytes)
    return Failed(FileReadFailure::TooLarge, file,
                  "too large (" + std::to_string(st.st_size) + " bytes, at most " + std::to_string(maxBytes) + ")");
  // A regular file never blocks; clear the flag so reads behave plainly.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::string bytes;
  bytes.resize(std::size_t(st.st_size));
  std::size_t got = 0;
  for (;;) {
    // A full buffer must grow first, since a read of zero bytes returns 0 and would pass for the
    // end of the file. The extra byte reveals an overrun: with maxBytes 10 and 4 bytes held, the
    // buffer grows to 11, and an eleventh byte proves the file too large.
    if (got == bytes.size()) {
      if (got > maxBytes) break;
      bytes.resize(got + std::min<std::size_t>(64 * 1024, std::size_t(maxBytes - got) + 1));
    }
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Failed(FileReadFailure::Unreadable, file, std::strerror(errno));
    }
    if (n == 0) break;
    got += std::size_t(n);
  }
  if (got > maxBytes)
    return Failed(FileReadFailure::TooLarge, file, "grew past " + std::to_string(maxBytes) + " bytes while being read");
  bytes.resize(got);
  return FileRead{std::move(bytes), FileReadFailure::None, ""};
}

std::optional<std::string> ReadTextFile(const std::filesystem::path& file) {
  return ReadRegularFile(file).bytes;
}

// The extension is compared with its dot, as in ".json". An error partway ends the walk and
// returns the files gathered so far, sorted because folder order is unspecified.
std::vector<std::filesystem::path> FilesWithExtension(const std::filesystem::path& dir, const std::string& extension) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) return files;
  std::filesystem::directory_iterator it(dir, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    if (it->path().extension() != extension) continue;
    std::error_code typeEc;
    if (it->is_directory(typeEc)) continue;
    files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Tries the stamped name first, then the same name with -2, -3 and so on up to -9999.
std::optional<std::filesystem::path> SetAsideDamagedFile(const std::filesystem::path& file, std::string& error) {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &tm);
  const std::string base = file.string() + ".damaged-" + stamp;
  for (int n = 1; n < 10000; ++n) {
    const std::string target = n == 1 ? base : base + "-" + std::to_string(n);
    // Never over an existing name, even one made a moment ago by another process.
    int moved = ::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
    if (moved != 0 && (errno == EINVAL || errno == ENOSYS)) {  // a file system without the flag
      std::error_code ec;
      // symlink_status does not follow links, so a dangling link also counts as a taken name.
      if (std::filesystem::exists(std::filesystem::symlink_status(target, ec))) continue;
      moved = ::rename(file.c_str(), target.c_str());
    }
    if (moved == 0) return std::filesystem::path(target);
    if (errno == EEXIST) continue;
    error = "cannot rename " + file.string() + " to " + target + ": " + std::strerror(errno);
    return std::nullopt;
  }
  error = "cannot rename " + file.string() + ": every name " + base + "-N is taken";
  return std::nullopt;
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

// An empty stored path means none is chosen yet. If the folder cannot be created, the path is
// returned all the same.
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

// An empty dir creates nothing and makes the next persistentDataPath call fall back to the
// default.
void Application::SetPersistentDataPath(const std::string& dir) {
  DataPath() = dir;
  std::error_code ec;
  if (!dir.empty()) std::filesystem::create_directories(dir, ec);
  if (ec) Debug::LogError("Cannot create the data folder " + dir + ": " + ec.message());
}

// Keeps the leading letters in lower case: "es_ES.UTF-8" gives "es", while "C.UTF-8" stops at "c"
// and counts as English.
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
  // The first variable that is not empty decides; a list such as "de:fr" gives "de", because the
  // colon ends the code.
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANGUAGE", "LANG"})
    if (std::string v = Env(var); !v.empty()) return LanguageFromLocale(v);
  return "en";
}

void Application::SetLanguageOverride(const std::string& code) { LangOverride() = code; }

}  // namespace eng
