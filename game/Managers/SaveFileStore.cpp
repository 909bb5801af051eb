// The save file on disk: one owner per data folder, atomic replacement with a backup,
// and loading that sets damaged files aside instead of losing or overwriting them.
#include <eng/log.h>
#include <eng/platform.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "Managers/EstadoJuego.h"
#include "Managers/SaveFile.h"

namespace SaveFile {
namespace {

namespace fs = std::filesystem;

std::string Errno(const std::string& what, int err = errno) {
  return what + ": " + std::strerror(err);
}

// What a failed system call means for the player.
NotSavedWhy WhyOf(int err) {
  switch (err) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return NotSavedWhy::DiskFull;
    case EROFS:
    case EACCES:
    case EPERM:
      return NotSavedWhy::FolderReadOnly;
    default:
      return NotSavedWhy::WriteFailed;
  }
}

NotSaved Failure(NotSavedWhy why, std::string detail) {
  return NotSaved{why, std::move(detail)};
}
NotSaved SystemFailure(const std::string& what) {
  const int err = errno;
  return NotSaved{WhyOf(err), Errno(what, err)};
}

// A lock this process holds on a data folder's lock file; released when the last holder goes.
struct FolderLock {
  int fd = -1;
  dev_t device = 0;
  ino_t inode = 0;
  FolderLock() = default;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock() {
    if (fd >= 0) ::close(fd);
  }
};

// What this run knows of its save folders; Engine::Reset forgets it (and releases the locks).
struct Store {
  std::map<std::string, std::shared_ptr<FolderLock>> owned;  // by folder, as claimed
  std::set<std::string> ownedByAnother;                      // folders another copy held
  std::map<std::string, NotSaved> refused;                   // save paths not written in this run
  std::optional<NotSaved> notSaved;                          // what the player is told
  unsigned temporaries = 0;                                  // temporary files made
};
eng::PerRun<Store> store;
std::mutex storeMutex;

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

// The folder as one key however it was spelled ("a/b", "a/./b/").
std::string FolderKey(const std::string& folder) {
  std::error_code ec;
  fs::path p = fs::absolute(folder, ec);
  if (ec) p = folder;
  std::string key = p.lexically_normal().string();
  while (key.size() > 1 && key.back() == '/') key.pop_back();
  return key;
}

// Flushes the folder itself, so a rename in it survives a power cut.
void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// "a FIFO", "a folder"... for what stands at a path.
std::string KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// Where a write to `path` lands: `path` itself when it is a regular file or nothing, the
// file a symbolic link finally points at (made when missing); anything else is refused.
std::optional<NotSaved> Destination(const std::string& path, std::string& file) {
  std::string at = path;
  for (int links = 0; links < 40; ++links) {
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0) {
      if (errno == ENOENT) {
        file = at;
        return std::nullopt;
      }
      return SystemFailure("cannot reach " + at);
    }
    if (S_ISREG(st.st_mode)) {
      file = at;
      return std::nullopt;
    }
    if (!S_ISLNK(st.st_mode)) {
      return Failure(NotSavedWhy::SaveNotAFile, (at == path ? at : path + " points at " + at) + ", which is " +
                                                    KindOf(st.st_mode) + ", not a save file");
    }
    std::error_code ec;
    const fs::path target = fs::read_symlink(at, ec);
    if (ec) return Failure(WhyOf(ec.value()), "cannot read the link " + at + ": " + ec.message());
    at = target.is_absolute() ? target.string() : (fs::path(at).parent_path() / target).string();
  }
  return Failure(NotSavedWhy::SaveUnreadable, path + ": too many levels of symbolic links");
}

// A name for a temporary file beside `file` that no other write uses: TempPath-<pid>-<count>.
std::string TempName(const std::string& file) {
  std::lock_guard lock(storeMutex);
  return TempPath(file) + "-" + std::to_string(::getpid()) + "-" + std::to_string(++store.temporaries);
}

// A new temporary file beside `file`, open for writing, never one that was already there.
int CreateTemp(const std::string& file, std::string& tmp) {
  for (;;) {
    tmp = TempName(file);
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
}

// Writes `bytes` to a new temporary file beside `file` and flushes it to disk; its name
// in `tmp`, or the failure (nothing left behind).
std::optional<NotSaved> WriteTemp(const std::string& file, std::span<const std::uint8_t> bytes, bool stages,
                                  std::string& tmp) {
  const int fd = CreateTemp(file, tmp);
  if (fd < 0) return SystemFailure("cannot create a temporary file beside " + file);
  auto fail = [&](const std::string& what) {
    NotSaved failure = SystemFailure(what + " " + tmp);
    ::close(fd);
    ::unlink(tmp.c_str());
    return failure;
  };
  const std::size_t half = bytes.size() / 2;
  bool ok = WriteAll(fd, bytes.data(), half);
  if (ok && stages) Stage(SaveStage::PartWritten);
  ok = ok && WriteAll(fd, bytes.data() + half, bytes.size() - half);
  if (!ok) return fail("cannot write");
  if (stages) Stage(SaveStage::Written);
  if (::fsync(fd) != 0) return fail("cannot flush to disk");
  if (::close(fd) != 0) {
    NotSaved failure = SystemFailure("cannot close " + tmp);
    ::unlink(tmp.c_str());
    return failure;
  }
  return std::nullopt;
}

// Makes `backup` the current file `file`, replacing the old backup in one step (so there
// is always one): a second name for the file when the file system allows, else a copy
// written the same careful way. Only a regular file (or nothing) at `backup` is replaced.
std::optional<std::string> KeepBackup(const std::string& file, const std::string& backup) {
  struct stat st {};
  if (::lstat(backup.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    return backup + " is " + KindOf(st.st_mode) + " and is left as it is";
  std::string tmp = TempName(backup);
  if (::link(file.c_str(), tmp.c_str()) != 0) {
    auto current = ReadWholeFile(file);
    if (!current) return current.error;
    if (auto failure = WriteTemp(backup, *current.value, false, tmp)) return failure->detail;
  }
  if (::rename(tmp.c_str(), backup.c_str()) != 0) {
    const std::string reason = Errno("cannot rename " + tmp + " to " + backup);
    ::unlink(tmp.c_str());
    return reason;
  }
  ::unlink(tmp.c_str());  // left when the backup already was this very file (rename does nothing then)
  return std::nullopt;
}

// Removes the temporary files that writes to `path` (beside the file a link points at
// too) and to its backup left behind when they were stopped: their names start with
// TempPath. Only the folder's owner may: no other write is going on there.
void RemoveLeftovers(const std::string& path) {
  std::string file;
  if (Destination(path, file)) file = path;
  for (const std::string& of : {file, BackupPath(path)}) {
    const std::string prefix = fs::path(TempPath(of)).filename().string();
    std::error_code ec;
    for (auto it = fs::directory_iterator(Folder(of), ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
      const std::string name = it->path().filename().string();
      if (name != prefix && name.rfind(prefix + "-", 0) != 0) continue;
      std::error_code entry;
      if (it->is_regular_file(entry) && !it->is_symlink(entry)) fs::remove(it->path(), entry);
    }
  }
}

// Renames a damaged file aside (eng::SetAsideDamagedFile: `path`.damaged-<time>, never
// over an existing file); for a symbolic link, the file it points at, so the link gets
// the next save. The new name, or "" with `error` set.
std::string SetAside(const std::string& path, std::string& error) {
  std::string file;
  if (auto notAFile = Destination(path, file)) {
    error = notAFile->detail;
    return "";
  }
  const std::optional<fs::path> target = eng::SetAsideDamagedFile(file, error);
  if (!target) return "";
  SyncFolder(Folder(file));
  return target->string();
}

std::optional<NotSaved> RefusalOf(const std::string& path) {
  std::lock_guard lock(storeMutex);
  auto it = store.refused.find(path);
  if (it == store.refused.end()) return std::nullopt;
  return it->second;
}

void Refuse(const std::string& path, const NotSaved& why) {
  std::lock_guard lock(storeMutex);
  store.refused.emplace(path, why);
  store.notSaved = why;
}

void Tell(const std::optional<NotSaved>& notSaved) {
  std::lock_guard lock(storeMutex);
  store.notSaved = notSaved;
}

// Writes `bytes` at `path` (see WriteAtomically); the failure, if any.
std::optional<NotSaved> Write(const std::string& path, std::span<const std::uint8_t> bytes) {
  if (path.empty()) return Failure(NotSavedWhy::WriteFailed, "no save path");
  std::string file;
  if (auto refused = Destination(path, file)) return refused;
  const std::string folder = Folder(path);
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return Failure(WhyOf(ec.value()), "cannot create the folder " + folder + ": " + ec.message());
  const Claim claim = ClaimFolder(folder);
  if (claim.claim == FolderClaim::OwnedByAnother) return Failure(NotSavedWhy::AnotherCopy, claim.error);
  if (claim.claim == FolderClaim::Unavailable) {
    // The lock cannot be made where a save cannot be made either: say why the save cannot.
    std::string tmp;
    if (auto failure = WriteTemp(file, {}, false, tmp)) return failure;
    ::unlink(tmp.c_str());
    return Failure(NotSavedWhy::WriteFailed, claim.error);
  }

  std::string tmp;
  if (auto failure = WriteTemp(file, bytes, true, tmp)) return failure;
  Stage(SaveStage::Synced);

  // The previous save stays as the backup (best effort: a failure here does not stop the save).
  if (fs::is_regular_file(file, ec)) {
    if (auto e = KeepBackup(file, BackupPath(path))) {
      eng::Debug::LogWarning("SaveFile: the previous save could not be kept as a backup: " + *e);
    }
  }
  if (::rename(tmp.c_str(), file.c_str()) != 0) {
    NotSaved failure = SystemFailure("cannot rename " + tmp + " to " + file);
    ::unlink(tmp.c_str());
    return failure;
  }
  Stage(SaveStage::Renamed);
  SyncFolder(Folder(file));
  return std::nullopt;
}

std::string InUse(const std::string& folder) {
  return "another copy of the game is using the data folder " + folder + " (it holds " + kLockFileName + ")";
}

}  // namespace

Claim ClaimFolder(const std::string& folder) {
  const std::string key = FolderKey(folder);
  {
    std::lock_guard lock(storeMutex);
    if (store.owned.count(key)) return {FolderClaim::Owned, ""};
    if (store.ownedByAnother.count(key)) return {FolderClaim::OwnedByAnother, InUse(key)};
  }
  std::error_code ec;
  fs::create_directories(key, ec);
  const std::string lockFile = (fs::path(key) / kLockFileName).string();
  int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0 && (errno == EACCES || errno == EROFS)) fd = ::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return {FolderClaim::Unavailable, Errno("cannot open the lock file " + lockFile)};
  auto held = std::make_shared<FolderLock>();
  held->fd = fd;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    return {FolderClaim::Unavailable, "the lock file " + lockFile + " is not a regular file"};
  held->device = st.st_dev;
  held->inode = st.st_ino;

  std::lock_guard lock(storeMutex);
  // The same folder by another name: the lock this process already holds.
  for (const auto& [name, other] : store.owned) {
    if (other->device == held->device && other->inode == held->inode) {
      store.owned.emplace(key, other);
      return {FolderClaim::Owned, ""};
    }
  }
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) {
      store.ownedByAnother.insert(key);
      return {FolderClaim::OwnedByAnother, InUse(key)};
    }
    return {FolderClaim::Unavailable, Errno("cannot lock " + lockFile)};
  }
  store.owned.emplace(key, std::move(held));
  return {FolderClaim::Owned, ""};
}

Outcome<std::vector<std::uint8_t>> ReadWholeFile(const std::string& path) {
  using R = Outcome<std::vector<std::uint8_t>>;
  eng::FileRead read = eng::ReadRegularFile(path, kMaxSaveBytes);
  if (!read.bytes) {
    const bool opened =
        read.failure == eng::FileReadFailure::NotRegular || read.failure == eng::FileReadFailure::TooLarge;
    return R::Fail((opened ? "cannot read " : "cannot open ") + read.error);
  }
  return {std::vector<std::uint8_t>(read.bytes->begin(), read.bytes->end()), ""};
}

std::string WriteAtomically(const std::string& path, std::span<const std::uint8_t> bytes) {
  if (auto failure = Write(path, bytes)) return failure->detail;
  return "";
}

LoadReport Load(const std::string& path, bool mayRename) {
  LoadReport report;
  if (path.empty()) return report;

  // The save a file holds; the failure kind says whether the file is damaged.
  struct Read {
    eng::FileReadFailure failure = eng::FileReadFailure::None;
    Outcome<Decoded> save;
  };
  auto read = [](const std::string& file) {
    eng::FileRead bytes = eng::ReadRegularFile(file, kMaxSaveBytes);
    if (!bytes.bytes) return Read{bytes.failure, Outcome<Decoded>::Fail(bytes.error)};
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.bytes->data());
    Outcome<Decoded> save = Parse(std::span<const std::uint8_t>(data, bytes.bytes->size()));
    if (!save) save.error = file + ": " + save.error;
    return Read{eng::FileReadFailure::None, std::move(save)};
  };
  auto damaged = [](const Read& r) {
    return r.failure == eng::FileReadFailure::TooLarge || (r.failure == eng::FileReadFailure::None && !r.save);
  };
  // Renames a damaged file aside; "; kept as X" or why it could not be.
  auto setAside = [&](const std::string& file, bool& keptInPlace) -> std::string {
    if (!mayRename) {
      keptInPlace = true;
      return "; another copy of the game owns the folder, so it is left in place";
    }
    std::string error;
    const std::string aside = SetAside(file, error);
    keptInPlace = aside.empty();
    return aside.empty() ? "; it could not be set aside (" + error + ")" : "; kept as " + aside;
  };

  Read main = read(path);
  if (main.failure == eng::FileReadFailure::Missing) return report;  // the first run
  if (main.save) {
    report.source = LoadReport::Source::File;
    report.save = std::move(main.save.value);
    return report;
  }
  if (!damaged(main)) {
    // Not a save that was read and found broken: nothing is known to be wrong with it.
    const bool special = main.failure == eng::FileReadFailure::NotRegular;
    report.source = LoadReport::Source::LeftInPlace;
    report.refused = NotSaved{special ? NotSavedWhy::SaveNotAFile : NotSavedWhy::SaveUnreadable, main.save.error};
    report.log.push_back("the save cannot be read (" + main.save.error +
                         "); it is left where it is and nothing will be saved in this run");
    return report;
  }

  report.damaged = true;
  bool keptInPlace = false;
  const std::string outcome = setAside(path, keptInPlace);
  report.keepOffFile = keptInPlace;
  report.log.push_back("the save " + path + " cannot be read (" + main.save.error + ")" + outcome +
                       (keptInPlace ? "; nothing will be saved over it in this run" : ""));

  const std::string backup = BackupPath(path);
  Read fallback = read(backup);
  if (fallback.save) {
    report.source = LoadReport::Source::Backup;
    report.save = std::move(fallback.save.value);
    report.log.push_back("loaded the backup " + backup);
    return report;
  }
  if (fallback.failure == eng::FileReadFailure::Missing) {
    report.log.push_back("there is no backup " + backup);
  } else if (damaged(fallback)) {
    bool backupKept = false;
    report.log.push_back("the backup " + backup + " cannot be read either (" + fallback.save.error + ")" +
                         setAside(backup, backupKept));
  } else {
    report.log.push_back("the backup cannot be read either (" + fallback.save.error + "); it is left where it is");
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
  if (std::optional<NotSaved> refused = RefusalOf(path)) {
    Tell(refused);
    eng::Debug::Log("SaveFile: not saved (" + refused->detail + ")");
    return false;
  }
  auto bytes = Serialize(state);
  if (!bytes) {
    eng::Debug::LogError("SaveFile: " + bytes.error);
    Tell(NotSaved{NotSavedWhy::WriteFailed, bytes.error});
    return false;
  }
  if (std::optional<NotSaved> failure = Write(path, *bytes.value)) {
    if (failure->why == NotSavedWhy::AnotherCopy) {
      Refuse(path, *failure);
      eng::Debug::LogError("SaveFile: " + failure->detail + "; this copy plays on without saving");
    } else {
      Tell(failure);
      eng::Debug::LogError("SaveFile: the save failed, the previous one is kept: " + failure->detail);
    }
    return false;
  }
  Tell(std::nullopt);
  return true;
}

bool LoadInto(EstadoJuego& state) {
  const std::string& path = state.rutaArchivo;
  bool mayRename = true;
  if (!path.empty()) {
    const Claim claim = ClaimFolder(Folder(path));
    if (claim.claim == FolderClaim::OwnedByAnother) {
      mayRename = false;
      Refuse(path, NotSaved{NotSavedWhy::AnotherCopy, claim.error});
      eng::Debug::LogError("SaveFile: " + claim.error + "; this copy plays on without saving");
    } else if (claim.claim == FolderClaim::Owned) {
      RemoveLeftovers(path);
    }
  }
  LoadReport report = Load(path, mayRename);
  for (const std::string& line : report.log) eng::Debug::LogError("SaveFile: " + line);
  if (report.refused) Refuse(path, *report.refused);
  if (report.keepOffFile && mayRename) {
    Refuse(path, NotSaved{NotSavedWhy::SaveDamaged,
                          path + " is a damaged file that could not be set aside; nothing saved over it"});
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

bool Delete(const std::string& path) {
  if (path.empty()) return false;
  std::optional<NotSaved> refused = RefusalOf(path);
  if (!refused) {
    const Claim claim = ClaimFolder(Folder(path));
    if (claim.claim == FolderClaim::OwnedByAnother) refused = NotSaved{NotSavedWhy::AnotherCopy, claim.error};
  }
  if (refused) {
    eng::Debug::LogError("SaveFile: " + path + " is not deleted (" + refused->detail + ")");
    return false;
  }
  // For a symbolic link, the file it points at: the link gets the next save.
  std::string file;
  if (auto notAFile = Destination(path, file)) {
    eng::Debug::LogError("SaveFile: " + path + " is not deleted (" + notAFile->detail + ")");
    return false;
  }
  std::error_code ec;
  // The backup goes too, so that a later damaged file cannot bring back the old progress.
  fs::remove(BackupPath(path), ec);
  RemoveLeftovers(path);
  if (!fs::remove(file, ec) && ec) {
    eng::Debug::LogError("SaveFile: could not delete " + file + ": " + ec.message());
    return false;
  }
  return true;
}

const std::optional<NotSaved>& ProgressNotSaved() {
  return store.notSaved;
}

}  // namespace SaveFile
