// A save survives the process being killed in the middle of writing it: a child process
// saves and is killed, the parent (the next start of the game) loads.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "SaveFixture.h"

namespace save_test {
namespace {

using SaveFile::SaveStage;

class SaveCrashTest : public SaveTest {
 protected:
  // A sound save with `coins`, made by a state of this process.
  EstadoJuego* SavedState(int coins) {
    EstadoJuego* state = Restart();
    state->equipment.coins = coins;
    state->Guardar();
    return state;
  }
  static bool KilledBySigkill(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return false;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  }
};

TEST_F(SaveCrashTest, KilledAtEachStepOfASaveTheGameLoadsAWholeSave) {
  struct Case {
    const char* name;
    SaveStage stage;
    int coinsAfter;  // the previous save (1) unless the new one was already in place
  };
  const Case cases[] = {
      {"half of the temporary file written", SaveStage::PartWritten, 1},
      {"the temporary file written, not flushed", SaveStage::Written, 1},
      {"flushed, not yet renamed", SaveStage::Synced, 1},
      {"just renamed", SaveStage::Renamed, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    problems.clear();
    EstadoJuego* state = SavedState(1);

    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      SaveFile::onSaveStage = [&](SaveStage s) {
        if (s == c.stage) ::raise(SIGKILL);
      };
      state->equipment.coins = 2;
      state->Guardar();
      ::_exit(0);  // not reached
    }
    ASSERT_TRUE(KilledBySigkill(pid));

    EstadoJuego* next = Restart();
    EXPECT_EQ(next->equipment.coins, c.coinsAfter);
    EXPECT_TRUE(FilesStartingWith("datos.dat.damaged").empty());
    for (const std::string& p : problems) ADD_FAILURE() << p;
    // A left-over temporary file does not disturb the next save.
    next->equipment.coins = 3;
    next->Guardar();
    EXPECT_EQ(Restart()->equipment.coins, 3);
  }
}

TEST_F(SaveCrashTest, KilledAtAnyMomentOfASavingLoopTheGameLoadsTheLastWholeSave) {
  for (const int reports : {1, 7, 20}) {
    SCOPED_TRACE(reports);
    fs::remove_all(dir);
    fs::create_directories(dir);
    EstadoJuego* state = SavedState(0);
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);

    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(pipeFds[0]);
      for (int i = 1;; ++i) {  // saves until killed, reporting each finished save
        state->equipment.coins = i;
        state->Guardar();
        if (::write(pipeFds[1], &i, sizeof i) != sizeof i) ::_exit(1);
      }
    }
    ::close(pipeFds[1]);
    int last = 0;
    for (int n = 0; n < reports; ++n) ASSERT_EQ(::read(pipeFds[0], &last, sizeof last), ssize_t(sizeof last));
    ::kill(pid, SIGKILL);
    ASSERT_TRUE(KilledBySigkill(pid));
    for (int v; ::read(pipeFds[0], &v, sizeof v) == ssize_t(sizeof v);) last = v;
    ::close(pipeFds[0]);

    EstadoJuego* next = Restart();
    // The last reported save, or the one after it if the kill came between its rename and its report.
    EXPECT_GE(next->equipment.coins, last);
    EXPECT_LE(next->equipment.coins, last + 1);
    EXPECT_TRUE(FilesStartingWith("datos.dat.damaged").empty());
    // The backup is the save before, or the same one when the kill came between making the
    // backup and the rename.
    auto backup = SaveFile::Parse(ReadBytes(SaveFile::BackupPath(file.string())));
    ASSERT_TRUE(backup) << backup.error;
    EXPECT_GE(backup.value->data.equipment.coins, next->equipment.coins - 1);
    EXPECT_LE(backup.value->data.equipment.coins, next->equipment.coins);
  }
}

}  // namespace
}  // namespace save_test
