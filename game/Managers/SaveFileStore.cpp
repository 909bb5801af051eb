// The save file on disk: atomic replacement with a backup, and loading that sets damaged
// files aside instead of losing or overwriting them.
#include <eng/log.h>
#include <eng/platform.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>

#include "Managers/EstadoJuego.h"
#include "Managers/SaveFile.h"

namespace SaveFile {
namespace {

namespace fs = std::filesystem;

std::string Errno(const std::string& what) {
  return what + ": " + std::strerror(errno);
}

void Stage(SaveStage stage) {
  if (onSaveStage) onSaveStage(stage);
}

// Writes all of `bytes` to `fd`, retrying short writes.
bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= std::size_t(n);
  }
  return true;
}

std::string Folder(const std::string& path) {
  const fs::path parent = fs::path(path).parent_path();
  return parent.empty() ? std::string(".") : parent.string();
}

// Flushes the folder itself, so a rename in it survives a power cut.
void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Writes `bytes` to `tmp` and flushes it to disk; "" or the reason.
std::string WriteTemp(const std::string& tmp, std::span<const std::uint8_t> bytes, bool stages) {
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return Errno("cannot create " + tmp);
  const std::size_t half = bytes.size() / 2;
  bool ok = WriteAll(fd, bytes.data(), half);
  if (ok && stages) Stage(SaveStage::PartWritten);
  ok = ok && WriteAll(fd, bytes.data() + half, bytes.size() - half);
  if (!ok) {
    const std::string reason = Errno("cannot write " + tmp);
    ::close(fd);
    ::unlink(tmp.c_str());
    return reason;
  }
  if (stages) Stage(SaveStage::Written);
  if (::fsync(fd) != 0) {
    const std::string reason = Errno("cannot flush " + tmp + " to disk");
    ::close(fd);
    ::unlink(tmp.c_str());
    return reason;
  }
  if (::close(fd) != 0) {
    const std::string reason = Errno("cannot close " + tmp);
    ::unlink(tmp.c_str());
    return reason;
  }
  return "";
}

// Makes `backup` the current file `path`, replacing the old backup in one step (so there
// is always one): a second name for the file when the file system allows, else a copy
// written the same careful way. "" or the reason.
std::string KeepBackup(const std::string& path, const std::string& backup) {
  const std::string tmp = TempPath(backup);
  ::unlink(tmp.c_str());
  if (::link(path.c_str(), tmp.c_str()) != 0) {
    auto current = ReadWholeFile(path);
    if (!current) return current.error;
    if (std::string e = WriteTemp(tmp, *current.value, false); !e.empty()) return e;
  }
  if (::rename(tmp.c_str(), backup.c_str()) != 0) {
    const std::string reason = Errno("cannot rename " + tmp + " to " + backup);
    ::unlink(tmp.c_str());
    return reason;
  }
  ::unlink(tmp.c_str());  // left when the backup already was this very file (rename does nothing then)
  return "";
}

// Renames a damaged file aside (eng::SetAsideDamagedFile: `path`.damaged-<time>, never over
// an existing file); the new name, or "" with `error` set.
std::string SetAside(const std::string& path, std::string& error) {
  const std::optional<fs::path> target = eng::SetAsideDamagedFile(path, error);
  if (!target) return "";
  SyncFolder(Folder(path));
  return target->string();
}

// Files found damaged in this run that could not be set aside: never written over.
std::mutex keptOffMutex;
std::set<std::string> keptOff;

bool KeptOff(const std::string& path) {
  std::lock_guard lock(keptOffMutex);
  return keptOff.count(path) > 0;
}

}  // namespace

Outcome<std::vector<std::uint8_t>> ReadWholeFile(const std::string& path) {
  using R = Outcome<std::vector<std::uint8_t>>;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return R::Fail(Errno("cannot open " + path));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return R::Fail(path + " is not a regular file");
  }
  std::vector<std::uint8_t> bytes;
  bytes.reserve(std::size_t(st.st_size));
  std::uint8_t buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      const std::string reason = Errno("cannot read " + path);
      ::close(fd);
      return R::Fail(reason);
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  ::close(fd);
  return {std::move(bytes), ""};
}

std::string WriteAtomically(const std::string& path, std::span<const std::uint8_t> bytes) {
  if (path.empty()) return "no save path";
  const std::string folder = Folder(path);
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return "cannot create the folder " + folder + ": " + ec.message();

  const std::string tmp = TempPath(path);
  if (std::string e = WriteTemp(tmp, bytes, true); !e.empty()) return e;
  Stage(SaveStage::Synced);

  // The previous save stays as the backup (best effort: a failure here does not stop the save).
  if (fs::is_regular_file(path, ec)) {
    if (std::string e = KeepBackup(path, BackupPath(path)); !e.empty()) {
      eng::Debug::LogWarning("SaveFile: the previous save could not be kept as a backup: " + e);
    }
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    const std::string reason = Errno("cannot rename " + tmp + " to " + path);
    ::unlink(tmp.c_str());
    return reason;
  }
  Stage(SaveStage::Renamed);
  SyncFolder(folder);
  return "";
}

LoadReport Load(const std::string& path) {
  LoadReport report;
  std::error_code ec;
  if (path.empty() || (!fs::exists(path, ec) && !fs::is_symlink(path, ec))) return report;  // the first run

  auto tryRead = [](const std::string& file) -> Outcome<Decoded> {
    auto bytes = ReadWholeFile(file);
    if (!bytes) return Outcome<Decoded>::Fail(bytes.error);
    return Parse(*bytes.value);
  };

  auto main = tryRead(path);
  if (main) {
    report.source = LoadReport::Source::File;
    report.save = std::move(main.value);
    return report;
  }
  report.damaged = true;
  std::string error;
  const std::string aside = SetAside(path, error);
  if (aside.empty()) {
    report.keepOffFile = true;
    report.log.push_back("the save " + path + " cannot be read (" + main.error + ") and could not be set aside (" +
                         error + "); it is left in place and nothing will be saved over it in this run");
  } else {
    report.log.push_back("the save " + path + " cannot be read (" + main.error + "); kept as " + aside);
  }

  const std::string backup = BackupPath(path);
  if (fs::exists(backup, ec)) {
    auto fallback = tryRead(backup);
    if (fallback) {
      report.source = LoadReport::Source::Backup;
      report.save = std::move(fallback.value);
      report.log.push_back("loaded the backup " + backup);
      return report;
    }
    std::string backupError;
    const std::string backupAside = SetAside(backup, backupError);
    report.log.push_back(
        "the backup " + backup + " cannot be read either (" + fallback.error + ")" +
        (backupAside.empty() ? "; it could not be set aside (" + backupError + ")" : "; kept as " + backupAside));
  } else {
    report.log.push_back("there is no backup " + backup);
  }
  report.source = LoadReport::Source::NothingSound;
  report.log.push_back("starting with a new player's state");
  return report;
}

bool Save(const EstadoJuego& state) {
  const std::string& path = state.rutaArchivo;
  if (path.empty()) {
    eng::Debug::LogError("SaveFile: the game state has no save path; nothing saved");
    return false;
  }
  if (KeptOff(path)) {
    eng::Debug::LogError("SaveFile: " + path + " is a damaged file that could not be set aside; nothing saved over it");
    return false;
  }
  auto bytes = Serialize(state);
  if (!bytes) {
    eng::Debug::LogError("SaveFile: " + bytes.error);
    return false;
  }
  if (std::string e = WriteAtomically(path, *bytes.value); !e.empty()) {
    eng::Debug::LogError("SaveFile: the save failed, the previous one is kept: " + e);
    return false;
  }
  return true;
}

bool LoadInto(EstadoJuego& state) {
  LoadReport report = Load(state.rutaArchivo);
  for (const std::string& line : report.log) eng::Debug::LogError("SaveFile: " + line);
  if (report.keepOffFile) {
    std::lock_guard lock(keptOffMutex);
    keptOff.insert(state.rutaArchivo);
  }
  if (!report.save) return false;
  if (!report.save->repairs.empty()) {
    std::string text = "SaveFile: the loaded save was mended:";
    for (const std::string& r : report.save->repairs) text += "\n  " + r;
    eng::Debug::LogWarning(text);
  }
  std::move(report.save->data).MoveInto(state);
  return true;
}

}  // namespace SaveFile
