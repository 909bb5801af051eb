// The save on a hostile disk: what stands where the save goes may be no file at all, a file
// that cannot be read, a link, a huge file; the folder may be read-only, full, or in use
// by another copy of the game. Nothing is lost, nothing blocks, and the player is told
// when progress is not being saved.
#include <fcntl.h>
#include <sys/stat.h>

#include "SaveFixture.h"
#include "SaveSample.h"

namespace save_test {
namespace {

using SaveFile::NotSavedWhy;

// A sound save's bytes for planting as a save, a link's target or a backup. Each test picks its
// own coin count, so the number read back tells which of the planted files was loaded.
std::vector<std::uint8_t> SampleBytes(int coins) {
  DatosAGuardar d = Sample();
  d.equipment.coins = coins;
  return *SaveFile::Serialize(d).value;
}

// Parses the file directly, without starting a run, so a check in the middle of a test leaves the
// running state alone. Bytes that do not parse give -1, a count no test here saves, so a match on
// coins also shows that the file is a whole save.
int CoinsIn(const fs::path& p) {
  auto save = SaveFile::Parse(ReadBytes(p));
  return save ? save.value->data.equipment.coins : -1;
}

// The expected text comes from the notice's own table, so these comparisons check which reason is
// shown, not its wording; the full-disk test pins that wording for one reason.
std::string English(NotSavedWhy why) {
  return SaveNotice::WordsFor(why).english;
}

class SaveDiskTest : public SaveTest {
 protected:
  // The rights come back before the base class's teardown runs. The error code overload keeps a
  // failure here, such as a folder that is gone, from throwing.
  void TearDown() override {
    std::error_code ec;
    fs::permissions(dir, fs::perms::owner_all, ec);  // a folder a test made read-only
    SaveTest::TearDown();
  }
  // Only the reason, copied out so that it compares directly with a NotSavedWhy; empty while
  // nothing keeps progress from being saved.
  std::optional<NotSavedWhy> Why() const {
    const auto& notSaved = SaveFile::ProgressNotSaved();
    return notSaved ? std::optional(notSaved->why) : std::nullopt;
  }
  // The left-over temporary files of the save and its backup.
  std::vector<fs::path> Temporaries() const { return FilesStartingWith("datos.dat.tmp"); }
  // A sound save holding `coins`, written by a run that then ends (its lock released).
  void SavedBefore(int coins) {
    EstadoJuego* state = Restart();
    state->equipment.coins = coins;
    state->Guardar();
    // A failed assertion here returns from this helper only; the calling test goes on.
    ASSERT_EQ(CoinsIn(file), coins);
    eng::Engine::Reset();
  }
};

// ---------------------------------------------------------------- what stands at the path

// What is found at the path, as lstat tells it, and where a link points.
std::string Kind(const fs::path& p) {
  struct stat st {};
  // lstat looks at the link itself, so a link that leads nowhere or to itself is still reported as
  // a link. With stat the link to itself would come out as "nothing".
  if (::lstat(p.c_str(), &st) != 0) return "nothing";
  // The text stored in the link, not resolved: a relative link gives "link to elsewhere/real.dat".
  if (S_ISLNK(st.st_mode)) return "link to " + fs::read_symlink(p).string();
  if (S_ISFIFO(st.st_mode)) return "fifo";
  if (S_ISDIR(st.st_mode)) return "folder";
  if (S_ISREG(st.st_mode)) return "file";
  return "other";
}

TEST_F(SaveDiskTest, WhatIsNoReadableSaveIsLeftInPlaceAndNothingIsSavedOverIt) {
  struct Case {
    const char* name;
    // Returns nothing because the FIFO case uses ASSERT_EQ, which needs a void function.
    std::function<void(const fs::path&)> make;
    const char* kind;  // Kind() before and after
    NotSavedWhy why;
  };
  const Case cases[] = {
      {"a FIFO (a load that opened it plainly would wait forever)",
       [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, "fifo", NotSavedWhy::SaveNotAFile},
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }, "folder", NotSavedWhy::SaveNotAFile},
      {"a link to a device", [](const fs::path& p) { fs::create_symlink("/dev/null", p); }, "link to /dev/null",
       NotSavedWhy::SaveNotAFile},
      {"a link to itself (it cannot be opened)", [](const fs::path& p) { fs::create_symlink(p.filename(), p); },
       "link to datos.dat", NotSavedWhy::SaveUnreadable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // remove_all deletes a link and not what it points at, so clearing up after the device case
    // leaves /dev/null alone.
    fs::remove_all(dir);
    fs::create_directories(dir);
    problems.clear();
    c.make(file);
    // A sound backup stands beside the unreadable save. Its 9 coins must still be there, byte for
    // byte, after the refused saves, as a save that went ahead would have put something else in
    // its place.
    const std::vector<std::uint8_t> backup = SampleBytes(9);
    WriteBytes(SaveFile::BackupPath(file.string()), backup);

    EstadoJuego* state = Restart();
    EXPECT_TRUE(state->isFirstTime);
    EXPECT_TRUE(Logged("it is left where it is and nothing will be saved in this run"));
    // Three of the cases are things other than a file and give SaveNotAFile; the link to itself
    // cannot be followed to anything, so it gives SaveUnreadable.
    EXPECT_EQ(Why(), c.why);
    EXPECT_EQ(NoticeShown(), English(c.why));

    // Saves and the tutorial's start-over are refused: nothing at the path changes.
    state->equipment.coins = 5;
    state->Guardar();
    state->Reset();
    EXPECT_EQ(Kind(file), c.kind);
    EXPECT_EQ(ReadBytes(SaveFile::BackupPath(file.string())), backup);
    EXPECT_TRUE(FilesStartingWith("datos.dat.damaged").empty());
    EXPECT_TRUE(Temporaries().empty());
    EXPECT_EQ(NoticeShown(), English(c.why));
    // Looks past the link at the device: a save renamed over the link's target would have left a
    // regular file at /dev/null.
    struct stat null {};
    ASSERT_EQ(::stat("/dev/null", &null), 0);
    EXPECT_TRUE(S_ISCHR(null.st_mode));

    // Once it is gone, the next run saves again and the notice goes.
    fs::remove(file);
    // A new run is needed, since the refusal holds for the whole run that met the obstacle, even
    // after the path is clear.
    state = Restart();
    state->equipment.coins = 6;
    state->Guardar();
    EXPECT_EQ(CoinsIn(file), 6);
    EXPECT_EQ(NoticeShown(), "");
  }
}

TEST_F(SaveDiskTest, ASaveThatCannotBeOpenedIsNotSetAsideAndNeverReplaced) {
  SavedBefore(7);
  const std::vector<std::uint8_t> sound = ReadBytes(file);
  // Only root may read the save; anybody may write in the folder, so only the game's own
  // refusal keeps the save there.
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
  fs::permissions(dir, fs::perms::all);

  // The change of user stays in the child, so the parent keeps the rights it needs to read the
  // save for the checks below.
  const ChildRun child = InChild([&](std::string& out) {
    if (!DropToNobody()) return kCannotDropToNobody;
    EstadoJuego* state = Restart();
    out += "first run: " + std::to_string(state->isFirstTime) + "\n";
    out += "notice: " + NoticeShown() + "\n";
    state->equipment.coins = 1;
    state->Guardar();
    state->Reset();
    out += "after: " + NoticeShown() + "\n";
    return 0;
  });
  // Becoming another user takes root rights, so an ordinary account skips the test instead of
  // failing it.
  if (child.code == kCannotDropToNobody) GTEST_SKIP() << "this process cannot become another user";
  ASSERT_EQ(child.code, 0);
  const std::string told = English(NotSavedWhy::SaveUnreadable);
  // to_string turns the bool into "1". The same notice must stand before and after the refused
  // save and Reset.
  EXPECT_EQ(child.out, "first run: 1\nnotice: " + told + "\nafter: " + told + "\n");
  EXPECT_EQ(ReadBytes(file), sound);
  EXPECT_TRUE(FilesStartingWith("datos.dat.damaged").empty());
  EXPECT_TRUE(Temporaries().empty());
  // Back with the right to read the save, the game loads the 7 coins: the refusal cost the player
  // nothing.
  EXPECT_EQ(Restart()->equipment.coins, 7);
}

// ---------------------------------------------------------------- links

TEST_F(SaveDiskTest, ALinkedSaveIsWrittenWhereTheLinkPointsAndTheLinkStays) {
  struct Case {
    const char* name;
    bool relative;
    bool targetThere;
  };
  const Case cases[] = {
      {"an absolute link", false, true},
      {"a relative link", true, true},
      {"a link to a save still to be made", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir);
    fs::create_directories(dir / "elsewhere");
    const fs::path target = dir / "elsewhere" / "real.dat";
    // In the last case the link dangles: the game starts with 0 coins, and its first save has to
    // create the target.
    if (c.targetThere) WriteBytes(target, SampleBytes(3));
    // A relative link is resolved from the folder that holds it, not from the working directory,
    // so this text leads to the same file as the absolute one.
    const fs::path link = c.relative ? fs::path("elsewhere") / "real.dat" : target;
    fs::create_symlink(link, file);

    EstadoJuego* state = Restart();
    EXPECT_EQ(state->equipment.coins, c.targetThere ? 3 : 0);
    state->equipment.coins = 11;
    state->Guardar();
    // Two saves, so that the backup has a known content: the save of 12 must leave the 11 before
    // it as the backup.
    state->equipment.coins = 12;
    state->Guardar();

    EXPECT_EQ(Kind(file), "link to " + link.string());
    EXPECT_EQ(CoinsIn(target), 12);
    // The backup belongs beside the link, under the save's own name, not beside the target.
    EXPECT_EQ(CoinsIn(SaveFile::BackupPath(file.string())), 11);
    EXPECT_TRUE(Temporaries().empty());
    // Only real.dat may be in the target's folder: no temporary file, backup or lock left next to
    // it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "elsewhere"), fs::directory_iterator()), 1);
    EXPECT_EQ(Restart()->equipment.coins, 12);
  }
}

TEST_F(SaveDiskTest, ADamagedSaveBehindALinkIsSetAsideWhereItIsAndTheLinkGetsTheNextSave) {
  fs::create_directories(dir / "elsewhere");
  const fs::path target = dir / "elsewhere" / "real.dat";
  // Three bytes that are no save, and no backup to fall back on, so the run starts as a first run.
  WriteBytes(target, {1, 2, 3});
  fs::create_symlink(target, file);

  EstadoJuego* state = Restart();
  EXPECT_TRUE(state->isFirstTime);
  std::vector<fs::path> aside;
  for (const auto& e : fs::directory_iterator(dir / "elsewhere")) aside.push_back(e.path());
  // One entry means that the damaged file was moved, not copied: the link dangles until the next
  // save fills its target again.
  ASSERT_EQ(aside.size(), 1u);
  // rfind from position 0 tests for a prefix. The new name is built on the target's name,
  // real.dat, not on the link's.
  EXPECT_EQ(aside[0].filename().string().rfind("real.dat.damaged-", 0), 0u);
  EXPECT_EQ(ReadBytes(aside[0]), (std::vector<std::uint8_t>{1, 2, 3}));

  state->equipment.coins = 4;
  state->Guardar();
  EXPECT_EQ(Kind(file), "link to " + target.string());
  EXPECT_EQ(CoinsIn(target), 4);
}

// ---------------------------------------------------------------- huge files

TEST_F(SaveDiskTest, ASaveFarLargerThanAnyRealOneIsSetAsideUnreadAndTheBackupLoads) {
  struct Case {
    const char* name;
    off_t size;
  };
  // The cast comes before the shift because 4 << 30 does not fit an int. The second case is the
  // smallest size that must be refused.
  const Case cases[] = {
      {"4 GiB (reading it whole would end the game)", off_t(4) << 30},
      {"one byte past the limit", off_t(SaveFile::kMaxSaveBytes) + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    problems.clear();
    {
      const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(::ftruncate(fd, c.size), 0);  // sparse: it takes no room on the disk
      ::close(fd);
    }
    WriteBytes(SaveFile::BackupPath(file.string()), SampleBytes(4));

    EXPECT_EQ(Restart()->equipment.coins, 4);
    EXPECT_TRUE(Logged("too large"));
    const auto aside = FilesStartingWith("datos.dat.damaged-");
    ASSERT_EQ(aside.size(), 1u);
    // The file set aside keeps its full length, so nothing was cut off on the way.
    EXPECT_EQ(fs::file_size(aside[0]), std::uintmax_t(c.size));
    // Unlike a save that cannot be read, one that is too large has been moved out of the way, so
    // this run may save.
    EXPECT_FALSE(SaveFile::ProgressNotSaved());

    // The save tool keeps to the same limit: it reports the file as too large and exits with 1.
    const RunResult checked = Shell(Quote(VELLMORA_SAVE_BIN) + " check " + Quote(aside[0].string()), dir);
    EXPECT_EQ(checked.exitCode, 1);
    EXPECT_NE(checked.err.find("too large"), std::string::npos) << checked.err;
  }
}

// ---------------------------------------------------------------- two copies of the game

TEST_F(SaveDiskTest, ASecondCopyOfTheGamePlaysOnButWritesNothingInTheFolder) {
  // This process must hold no lock when it forks, or the child could not become the folder's
  // owner; the helper ends its run for that reason.
  SavedBefore(1);
  // The first copy: it owns the folder until it has saved once more and quits.
  int ready[2], go[2];
  // Two pipes set the order: over `ready` the child says that it has loaded, over `go` the parent
  // lets it start saving.
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(go), 0);
  const pid_t first = ::fork();
  ASSERT_GE(first, 0);
  if (first == 0) {
    ::close(ready[0]);
    ::close(go[1]);
    EstadoJuego* state = MakeState();
    // Whether the child got the folder, sent as one byte: 'y' if its progress can be saved.
    const char owned = SaveFile::ProgressNotSaved() ? 'n' : 'y';
    char signal = 0;
    // Waits for the parent's byte. If the pipe closes without one, read returns 0 and the child
    // exits with 1.
    if (::write(ready[1], &owned, 1) != 1 || ::read(go[0], &signal, 1) != 1) ::_exit(1);
    int failed = 0;
    // 50 saves, so at most 50 failures, which fits in an exit status. The last two leave 150 in
    // the save and 149 in the backup.
    for (int coins = 101; coins <= 150; ++coins) {  // while the second copy tries to save too
      state->equipment.coins = coins;
      state->Guardar();
      if (SaveFile::ProgressNotSaved()) ++failed;
    }
    ::_exit(failed);
  }
  ::close(ready[1]);
  ::close(go[0]);
  char owned = 0;
  // Blocks until the first copy has loaded. Without this wait the second copy could start first
  // and take the folder itself.
  ASSERT_EQ(::read(ready[0], &owned, 1), 1);
  EXPECT_EQ(owned, 'y');

  // The second copy reads the save but changes nothing.
  EstadoJuego* second = Restart();
  EXPECT_EQ(second->equipment.coins, 1);
  EXPECT_TRUE(Logged("another copy of the game is using the data folder"));
  EXPECT_EQ(NoticeShown(), English(NotSavedWhy::AnotherCopy));
  second->equipment.coins = 99;
  second->Guardar();
  second->Reset();
  EXPECT_EQ(CoinsIn(file), 1);
  // A refused Reset leaves the state in memory as it was, so the player keeps playing with the 99
  // coins.
  EXPECT_EQ(second->equipment.coins, 99);
  EXPECT_TRUE(Temporaries().empty());
  // The save tool stays out as well.
  const RunResult tool = Shell(Quote(VELLMORA_SAVE_BIN) + " new " + Quote(file.string()), dir);
  EXPECT_EQ(tool.exitCode, 1);
  EXPECT_NE(tool.err.find("another copy of the game is using the data folder"), std::string::npos) << tool.err;
  EXPECT_NE(tool.err.find("nothing was written"), std::string::npos) << tool.err;
  EXPECT_EQ(CoinsIn(file), 1);

  // Both save at once: every save of the first copy goes through, the second one's are refused.
  ASSERT_EQ(::write(go[1], "g", 1), 1);
  // As many saves as the child makes, run against them; any that got through could show up as 99
  // coins in the save or the backup.
  for (int n = 0; n < 50; ++n) second->Guardar();
  int status = 0;
  ASSERT_EQ(::waitpid(first, &status, 0), first);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "saves of the first copy that failed: " << status;
  ::close(ready[0]);
  ::close(go[1]);
  EXPECT_EQ(CoinsIn(file), 150);
  EXPECT_EQ(CoinsIn(SaveFile::BackupPath(file.string())), 149);
  EXPECT_TRUE(Temporaries().empty());

  // For the rest of its run the second copy still writes nothing (its state is stale).
  second->Guardar();
  // The first copy has ended, yet the second must not take over the folder: its 99 coins would
  // replace the 150 saved since it loaded.
  EXPECT_EQ(CoinsIn(file), 150);
  EXPECT_EQ(NoticeShown(), English(NotSavedWhy::AnotherCopy));

  // Its next run owns the folder.
  EstadoJuego* next = Restart();
  EXPECT_EQ(next->equipment.coins, 150);
  EXPECT_EQ(NoticeShown(), "");
}

TEST_F(SaveDiskTest, TheSaveToolWritesOnlyIntoAFolderNoGameOwns) {
  EstadoJuego* state = Restart();  // this process owns the folder now
  state->equipment.coins = 5;
  state->Guardar();
  const std::vector<std::uint8_t> before = ReadBytes(file);
  const RunResult refused = Shell(Quote(VELLMORA_SAVE_BIN) + " new " + Quote(file.string()), dir);
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.err.find("another copy of the game"), std::string::npos) << refused.err;
  EXPECT_EQ(ReadBytes(file), before);

  eng::Engine::Reset();  // the game quits
  const RunResult written = Shell(Quote(VELLMORA_SAVE_BIN) + " new " + Quote(file.string()), dir);
  EXPECT_EQ(written.exitCode, 0) << written.err;
  // With the folder free the tool does replace the save: the 5 coins give way to a new player's 0.
  // An unreadable result would give -1.
  EXPECT_EQ(CoinsIn(file), 0);
}

TEST_F(SaveDiskTest, TheSaveToolRefusesToWriteOverWhatIsNoSaveFile) {
  struct Case {
    const char* name;
    std::string path;
    const char* says;
  };
  const Case cases[] = {
      {"a device", "/dev/full", "/dev/full, which is a device, not a save file"},
      {"a folder", (dir / "folder").string(), "which is a folder, not a save file"},
      {"a link to a device", (dir / "null.dat").string(), "points at /dev/null, which is a device"},
  };
  // The cases above hold only paths, so the folder and the link can be made after them.
  fs::create_directory(dir / "folder");
  fs::create_symlink("/dev/null", dir / "null.dat");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult r = Shell(Quote(VELLMORA_SAVE_BIN) + " new " + Quote(c.path), dir);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
  struct stat st {};
  ASSERT_EQ(::stat("/dev/full", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  // The refusal must leave no lock file beside the device either.
  EXPECT_FALSE(fs::exists("/dev/vellmora.lock"));
  EXPECT_EQ(Kind(dir / "null.dat"), "link to /dev/null");
  EXPECT_TRUE(fs::is_empty(dir / "folder"));
}

TEST_F(SaveDiskTest, TheSaveToolReadsOnlyRegularFilesAndNeverWaitsOnOne) {
  ASSERT_EQ(::mkfifo((dir / "fifo.dat").c_str(), 0644), 0);
  fs::create_directory(dir / "folder.dat");
  // Each would hang a plain read: opening a FIFO waits for a writer, and /dev/zero never ends. The
  // folder is the plain case of something that is no file.
  for (const std::string& path :
       {(dir / "fifo.dat").string(), (dir / "folder.dat").string(), std::string("/dev/zero")}) {
    for (const char* command : {"check", "dump"}) {
      SCOPED_TRACE(std::string(command) + " " + path);
      const RunResult r = Shell(Quote(VELLMORA_SAVE_BIN) + " " + command + " " + Quote(path), dir);
      EXPECT_EQ(r.exitCode, 1);
      EXPECT_NE(r.err.find("not a regular file"), std::string::npos) << r.err;
    }
  }
  EXPECT_EQ(Kind(dir / "fifo.dat"), "fifo");
}

// ---------------------------------------------------------------- folders that take no save

TEST_F(SaveDiskTest, OnAFullDiskThePlayerIsToldUntilASaveGoesThrough) {
  for (const char* language : {"en", "es"}) {
    SCOPED_TRACE(language);
    EstadoJuego::languageOverride = language;
    fs::remove_all(dir);
    fs::create_directories(dir);
    EstadoJuego* state = Restart();
    state->equipment.coins = 1;
    state->Guardar();
    const std::vector<std::uint8_t> before = ReadBytes(file);
    EXPECT_EQ(NoticeShown(), "");
    {
      // A limit on file size makes the write fail partway, as a full disk would. It ends with this
      // block, so the later save has room again.
      ScopedFileSizeLimit full(4096);  // a save is far larger
      state->equipment.coins = 2;
      state->Guardar();
    }
    EXPECT_TRUE(Logged("the save failed, the previous one is kept"));
    EXPECT_EQ(Why(), NotSavedWhy::DiskFull);
    const SaveNotice::Words words = SaveNotice::WordsFor(NotSavedWhy::DiskFull);
    EXPECT_EQ(NoticeShown(), std::string(language) == "es" ? words.spanish : words.english);
    // The failed save must leave the earlier file, with its 1 coin, untouched to the byte.
    EXPECT_EQ(ReadBytes(file), before);
    EXPECT_TRUE(Temporaries().empty());

    // The same run recovers without a restart: the 2 coins were still in memory, and the first
    // save that goes through clears the notice.
    state->Guardar();
    EXPECT_EQ(NoticeShown(), "");
    EXPECT_EQ(CoinsIn(file), 2);
  }
  // The exact words are pinned here because the check in the loop takes its expected text from the
  // same table as the notice.
  EXPECT_EQ(SaveNotice::WordsFor(NotSavedWhy::DiskFull).spanish,
            "No se está guardando tu progreso: el disco está lleno");
  EXPECT_EQ(SaveNotice::WordsFor(NotSavedWhy::DiskFull).english, "Your progress is not being saved: the disk is full");
}

TEST_F(SaveDiskTest, InAFolderThatCannotBeWrittenTheGamePlaysOnAndTellsThePlayer) {
  SavedBefore(7);
  const std::vector<std::uint8_t> sound = ReadBytes(file);
  // With the lock file gone, the child would have to create one in a folder where it may not
  // write.
  fs::remove(dir / SaveFile::kLockFileName);
  // Other users may list the folder and read from it but create nothing there, so the load works
  // and the save cannot.
  fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                           fs::perms::others_exec);

  const ChildRun child = InChild([&](std::string& out) {
    if (!DropToNobody()) return kCannotDropToNobody;
    EstadoJuego* state = Restart();
    out += "coins: " + std::to_string(state->equipment.coins) + "\n";
    out += "before: " + NoticeShown() + "\n";
    state->equipment.coins = 8;
    state->Guardar();
    out += "after: " + NoticeShown() + "\n";
    return 0;
  });
  if (child.code == kCannotDropToNobody) GTEST_SKIP() << "this process cannot become another user";
  ASSERT_EQ(child.code, 0);
  // The middle line is empty: the run starts without a warning, and the player is told only once a
  // save has failed.
  EXPECT_EQ(child.out, "coins: 7\nbefore: \nafter: " + English(NotSavedWhy::FolderReadOnly) + "\n");
  EXPECT_EQ(ReadBytes(file), sound);
}

}  // namespace
}  // namespace save_test
