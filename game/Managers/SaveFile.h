#pragma once
// The save file: the game state as an MS-NRBF object graph rooted at a `DatosAGuardar`
// record, written so that a file never gets lost or half-written, and read back with
// every fault of a damaged or foreign file either mended or turned away.
//
// The graph holds the record classes exactly as the reference serializer (Mono's
// BinaryFormatter) writes them for the same C# classes: class records of the library
// kLibrary, generic lists as `System.Collections.Generic.List`1[[T, library]]` with
// `_items` (grown by doubling from 4), `_size` and `_version`, enumerations as inline
// `value__` structs, an optional member declared with the type of the value it holds (a
// date as `System.DateTime`, an enumeration as its class, none as
// `System.Nullable`1[[T, library]]`; the records of one class share the first one's
// declaration), and `Challenge`'s automatic properties under their backing-field names
// (`<ChallengeType>k__BackingField`, ...).
//
// Each saved class is described once, by its member table in SaveFile.cpp: the encoder,
// the direct reading and the decoder, the first-run state (DatosAGuardar::FirstRun) and the copies between the
// save records and the game state all walk those tables.
#include <nrbf/graph.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <eng/per_run.h>

#include "Managers/DatosAGuardar.h"

class EstadoJuego;

namespace SaveFile {

// The library recorded for the game's record classes.
inline constexpr const char* kLibrary = "Vellmora, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";
inline constexpr const char* kRootClass = "DatosAGuardar";
inline constexpr const char* kFileName = "datos.dat";

// A value or the reason there is none.
template <class T>
struct Outcome {
  std::optional<T> value;
  std::string error;

  static Outcome Fail(std::string reason) { return Outcome{std::nullopt, std::move(reason)}; }
  explicit operator bool() const { return value.has_value(); }
};

// ---------------------------------------------------------------- records <-> graph

// The graph of a save (the state's bonusShowing stored as bonusCompleted): the graph the
// bytes of Serialize hold. Texts that are not valid UTF-8 are stored with U+FFFD in place
// of the bad bytes; dates outside the platform's range are stored at its nearest end.
nrbf::Graph ToGraph(const DatosAGuardar& save);
nrbf::Graph ToGraph(const EstadoJuego& state);

// A new record of a saved class with the values its constructor gives ("Equipment",
// "Relic", "Challenge", ...), added to the graph; nullopt for a class the save does not use.
std::optional<nrbf::Ref> AddDefaultRecord(nrbf::Graph& graph, std::string_view className);

struct Decoded {
  DatosAGuardar data;
  // What had to be mended, one line each ("equipment.army: 2 entries, 4 expected").
  std::vector<std::string> repairs;
};

// The save a graph holds. The graph is untrusted: a root other than a `DatosAGuardar`
// record or a member holding a value of the wrong kind (a text where a number belongs, a
// record of another class) is refused with the reason; missing members, null records and
// arrays, null list entries and enumeration values out of range are mended (first-run
// values; numbers, dates and spans at the nearest end of their range) and listed in `repairs`.
Outcome<Decoded> FromGraph(const nrbf::Graph& graph);
// The same from the bytes of a file.
//
// A stream laid out as we and the platform write a save (our layouts, objects in the order
// they were first referred to) and holding nothing to mend is read straight along the
// tables into the records; any other is read through a document of the stream, as
// FromGraph reads a graph. Both give the same records, repairs and errors.
enum class ReadPath { Direct, Document };
Outcome<Decoded> Parse(std::span<const std::uint8_t> bytes, ReadPath* taken = nullptr);
// Through the document only, whatever the layout.
Outcome<Decoded> ParseThroughDocument(std::span<const std::uint8_t> bytes);

// The bytes of a save, written straight from the records (no graph is built); the same
// bytes as nrbf::Write(ToGraph(...)).
Outcome<std::vector<std::uint8_t>> Serialize(const DatosAGuardar& save);
Outcome<std::vector<std::uint8_t>> Serialize(const EstadoJuego& state);

// ---------------------------------------------------------------- files

// A save is about 30 kB: a file past this is no save of ours and is never read.
inline constexpr std::uintmax_t kMaxSaveBytes = 16u << 20;
// The file in a data folder whose lock makes one copy of the game its owner.
inline constexpr const char* kLockFileName = "vellmora.lock";

inline std::string BackupPath(const std::string& path) {
  return path + ".bak";
}
// The start of the names of a save's temporary files: each write makes its own,
// `path`.tmp-<process id>-<count>, and never opens one that is already there.
inline std::string TempPath(const std::string& path) {
  return path + ".tmp";
}

// Why the game's progress is not being saved, in the words the player is told.
enum class NotSavedWhy {
  AnotherCopy,     // another copy of the game owns the data folder
  SaveUnreadable,  // the save is there but cannot be read (permissions, a symlink loop)
  SaveNotAFile,    // a FIFO, device or folder stands where the save goes
  SaveDamaged,     // a damaged save that could not be set aside
  FolderReadOnly,  // the data folder cannot be written
  DiskFull,        // no room left
  WriteFailed,     // any other failed write
};
struct NotSaved {
  NotSavedWhy why;
  std::string detail;  // for the log: the file and the system's reason
};

// Only one copy of the game writes to a data folder: the one holding an advisory lock
// (flock) on its kLockFileName, taken on the first load or write there and kept until
// the process ends or Engine::Reset. A process never locks itself out: every later
// claim of a folder it owns succeeds, and a forked child shares its parent's lock.
enum class FolderClaim {
  Owned,           // this process owns the folder (made when missing)
  OwnedByAnother,  // another process holds the lock: for the rest of the run as well
  Unavailable,     // the lock file cannot be made or locked (a read-only folder...)
};
struct Claim {
  FolderClaim claim = FolderClaim::Unavailable;
  std::string error;  // for OwnedByAnother and Unavailable
};
Claim ClaimFolder(const std::string& folder);

// Replaces the file at `path` with `bytes` so that a crash at any moment leaves either the
// old or the new file whole: the bytes go to a temporary file of this write's own in the
// same folder, are flushed to disk, the current file (if any) becomes `path`.bak, and the
// temporary file is renamed over `path`. The folder is created when missing.
//
// Only a regular file (or nothing) is written over: a symbolic link is followed to the file
// it points at, which gets the save beside it (the link stays); a device, FIFO, socket or
// folder at the path is refused. The write claims the path's folder first (ClaimFolder):
// a folder another copy owns is refused. Returns "" or the reason of a failure (the
// current file is then untouched).
std::string WriteAtomically(const std::string& path, std::span<const std::uint8_t> bytes);

// The points of a save at which a test may stop the process.
enum class SaveStage { PartWritten, Written, Synced, Renamed };
inline eng::PerRun<std::function<void(SaveStage)>> onSaveStage;

// The whole content of a save file (eng::ReadRegularFile up to kMaxSaveBytes: a regular
// file, never blocking on a special one), or the reason it cannot be read.
Outcome<std::vector<std::uint8_t>> ReadWholeFile(const std::string& path);

struct LoadReport {
  enum class Source { NoFile, File, Backup, NothingSound, LeftInPlace };
  Source source = Source::NoFile;
  std::optional<Decoded> save;   // for File and Backup
  std::vector<std::string> log;  // what happened, for the log (damaged files, backup use)
  bool damaged = false;          // the file (and maybe its backup) is broken or far too large
  bool keepOffFile = false;      // a damaged file could not be set aside: do not write over it
  // LeftInPlace: why nothing may be saved over the file for the rest of the run.
  std::optional<NotSaved> refused;
};

// Reads the save at `path`. No file: NoFile (the first run). A file larger than
// kMaxSaveBytes (unread) or read and found broken is damaged: it is renamed to
// `path`.damaged-<UTC time> (for a symbolic link, the file it points at) and the backup
// is tried (itself set aside when damaged too); NothingSound when neither gives a save.
// A file that cannot be read (permissions, a symlink loop) or that is no regular file (a
// FIFO, device or folder) is not damaged: LeftInPlace, untouched, with `refused` set.
// A damaged file is never written over or deleted. With `mayRename` false (another copy
// owns the folder) nothing is set aside.
LoadReport Load(const std::string& path, bool mayRename = true);

// Saves the state at state.rutaArchivo; false (and logged) when the save failed or is
// refused for the run (the folder is another copy's, the file there was left in place).
bool Save(const EstadoJuego& state);
// Claims the save's folder and loads state.rutaArchivo into the state, logging what
// happened; false when there was no sound save (the caller then builds the first-run
// state). A folder another copy owns is read, never changed: saves are refused for the run.
bool LoadInto(EstadoJuego& state);
// Deletes the save at `path`, its backup and left-over temporary files, when this run may
// write there; false (and logged) when it may not (the file is then untouched).
bool Delete(const std::string& path);

// Why progress is not being saved now, or none while saves go through: set by a load that
// refuses saves for the run and by a save that fails; a save that succeeds clears it.
const std::optional<NotSaved>& ProgressNotSaved();

}  // namespace SaveFile
