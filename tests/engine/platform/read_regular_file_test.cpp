// ReadRegularFile reads regular files only, refuses what is too large before
// reading it, never blocks on a special file and never throws.
#include <eng/platform.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using eng::FileReadFailure;

class ReadRegularFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side out of each other's folder.
    // Leftovers of an earlier process with the same id are removed next.
    dir_ = fs::temp_directory_path() / ("vellmora-read-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // With an error code these calls do not throw, which matters because most tests never create
    // "locked". Its permissions are given back before the folder is deleted.
    std::error_code ec;
    fs::permissions(dir_ / "locked", fs::perms::owner_all, ec);
    fs::remove_all(dir_, ec);
  }
  fs::path Write(const std::string& name, const std::string& bytes) {
    // The stream is a temporary, destroyed at the end of this statement, so the bytes are flushed
    // and the file closed before the path is returned.
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
    return dir_ / name;
  }
  fs::path dir_;
};

TEST_F(ReadRegularFileTest, ReadsRegularFilesWholeAndThroughSymlinks) {
  // The length is given because the second byte is NUL; without it the string would end after "a".
  const std::string bytes("a\0b{\"x\":1}\n", 11);
  const fs::path file = Write("plain.json", bytes);
  fs::create_symlink(file, dir_ / "link.json");
  for (const fs::path& p : {file, dir_ / "link.json"}) {
    const eng::FileRead r = eng::ReadRegularFile(p);
    ASSERT_EQ(r.failure, FileReadFailure::None) << p;
    EXPECT_EQ(*r.bytes, bytes);
    EXPECT_EQ(r.error, "");
  }
  // An empty file is a success with zero bytes, which differs from a failure, where bytes holds no
  // value at all.
  const eng::FileRead empty = eng::ReadRegularFile(Write("empty", ""));
  ASSERT_EQ(empty.failure, FileReadFailure::None);
  EXPECT_EQ(*empty.bytes, "");
}

TEST_F(ReadRegularFileTest, RefusesWhatItMustNotReadWithoutBlocking) {
  // One byte over the limit of 1000 used in the table. Below, the same file is read with a limit
  // of 1001, so the limit itself is still allowed.
  Write("big", std::string(1001, 'x'));
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);  // no writer: opening it plainly would wait forever
  fs::create_directory(dir_ / "folder");
  // Each link points to the other, so following them never reaches a file. The system reports that
  // as an error of its own, not as a missing file.
  fs::create_symlink(dir_ / "loop_b", dir_ / "loop_a");
  fs::create_symlink(dir_ / "loop_a", dir_ / "loop_b");
  fs::create_symlink(dir_ / "nowhere", dir_ / "dangling");

  struct Case {
    const char* name;
    std::uintmax_t limit;
    FileReadFailure failure;
    // An empty text is found in any string, so the loop_a row leaves the system's wording open.
    const char* reason;  // part of the message
  };
  const Case cases[] = {
      {"missing", 1000, FileReadFailure::Missing, "no such file"},
      {"dangling", 1000, FileReadFailure::Missing, "no such file"},
      {"big", 1000, FileReadFailure::TooLarge, "1001 bytes, at most 1000"},
      {"fifo", 1000, FileReadFailure::NotRegular, "not a regular file"},
      {"folder", 1000, FileReadFailure::NotRegular, "not a regular file"},
      {"loop_a", 1000, FileReadFailure::Unreadable, ""},
  };
  for (const Case& c : cases) {
    const eng::FileRead r = eng::ReadRegularFile(dir_ / c.name, c.limit);
    EXPECT_EQ(r.failure, c.failure) << c.name;
    EXPECT_FALSE(r.bytes) << c.name;
    // The message must name the full path as it was asked for, followed by a colon and the reason.
    EXPECT_NE(r.error.find((dir_ / c.name).string() + ": "), std::string::npos) << r.error;
    EXPECT_NE(r.error.find(c.reason), std::string::npos) << r.error;
  }
  // The same file within its limit is read.
  EXPECT_EQ(eng::ReadRegularFile(dir_ / "big", 1001).failure, FileReadFailure::None);
  // Devices are special files too.
  EXPECT_EQ(eng::ReadRegularFile("/dev/zero").failure, FileReadFailure::NotRegular);
  // The text reader must refuse the pipe as well. If it waited for a writer, the test would hang
  // here.
  EXPECT_FALSE(eng::ReadTextFile(dir_ / "fifo"));
}

TEST_F(ReadRegularFileTest, AFileThatCannotBeOpenedIsUnreadableNotMissing) {
  const fs::path file = Write("locked", "{}");
  // The child needs the execute right on the folder to get as far as the file. Without it the
  // refusal would come from the folder and prove nothing about the file.
  fs::permissions(dir_, fs::perms::owner_all | fs::perms::others_exec);  // others may pass, not read
  fs::permissions(file, fs::perms::none);
  // Root reads whatever the permissions say: the read is made by a child that
  // has dropped to an ordinary user. It exits 0 when it saw Unreadable with
  // "Permission denied", 1 otherwise.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // A failed EXPECT in the child would never reach the parent's test result, so the child reports
  // through its exit code. It leaves with _exit, which skips the exit handlers and buffered output
  // it inherited from the parent.
  if (child == 0) {
    // The group is dropped first, since after setuid the process would no longer have the right to
    // change it. When the tests do not run as root, nothing is dropped and the file's permissions
    // apply as they are.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
    const eng::FileRead r = eng::ReadRegularFile(file);
    const bool seen = r.failure == FileReadFailure::Unreadable && r.error.find("Permission denied") != std::string::npos;
    ::_exit(seen ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The exit code has a meaning only if the child ended normally and not by a signal, so this
  // comes before the codes are read.
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_NE(WEXITSTATUS(status), 2) << "could not drop to an ordinary user";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "an unreadable file was not reported as unreadable";
}

TEST_F(ReadRegularFileTest, FilesWhoseSizeIsNotKnownAheadAreReadWhole) {
  // /proc files say they are empty and still hold text.
  const eng::FileRead r = eng::ReadRegularFile("/proc/self/status");
  ASSERT_EQ(r.failure, FileReadFailure::None) << r.error;
  EXPECT_NE(r.bytes->find("Name:"), std::string::npos);
  // The reported size of zero would pass any limit, so the limit has to hold for the bytes
  // actually read as well.
  EXPECT_EQ(eng::ReadRegularFile("/proc/self/status", 4).failure, FileReadFailure::TooLarge);
}

}  // namespace

namespace {

namespace fs = std::filesystem;

class FolderOfFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the folder name, so two tests of this fixture never share a
    // folder, even within one process.
    dir_ = fs::temp_directory_path() /
           ("vellmora-folder-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
            std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(FolderOfFilesTest, EverythingButFoldersIsListedAndNothingThrows) {
  std::ofstream(dir_ / "b.json") << "{}";
  std::ofstream(dir_ / "notes.txt") << "";
  ASSERT_EQ(::mkfifo((dir_ / "fifo.json").c_str(), 0600), 0);
  fs::create_symlink(dir_ / "loop_b.json", dir_ / "loop_a.json");
  fs::create_symlink(dir_ / "loop_a.json", dir_ / "loop_b.json");
  fs::create_symlink(dir_ / "nowhere", dir_ / "dangling.json");
  fs::create_directory(dir_ / "folder.json");

  std::vector<std::string> names;
  for (const fs::path& p : eng::FilesWithExtension(dir_, ".json")) names.push_back(p.filename().string());
  // A directory is walked in no set order, so this list also requires sorting by name. folder.json
  // is left out despite its extension. The outer parentheses keep the macro from splitting the
  // list at its commas.
  EXPECT_EQ(names, (std::vector<std::string>{"b.json", "dangling.json", "fifo.json", "loop_a.json", "loop_b.json"}));
  // Each one that is not a file is then refused by the reader, with its reason.
  EXPECT_EQ(eng::ReadRegularFile(dir_ / "fifo.json").failure, eng::FileReadFailure::NotRegular);
  EXPECT_EQ(eng::ReadRegularFile(dir_ / "loop_a.json").failure, eng::FileReadFailure::Unreadable);

  EXPECT_TRUE(eng::FilesWithExtension(dir_ / "missing", ".json").empty());
  EXPECT_TRUE(eng::FilesWithExtension(dir_ / "b.json", ".json").empty());  // a file is no folder
  fs::create_symlink(dir_ / "loop_d", dir_ / "loop_c");
  fs::create_symlink(dir_ / "loop_c", dir_ / "loop_d");
  // A path that cannot be resolved gives an empty list too, just like a missing folder, and no
  // exception.
  EXPECT_TRUE(eng::FilesWithExtension(dir_ / "loop_c", ".json").empty());
}

TEST_F(FolderOfFilesTest, EachDamagedFileSetAsideIsKept) {
  const fs::path file = dir_ / "settings.json";
  std::vector<fs::path> kept;
  // Each round writes to the same path again, which works as a fresh start because the file before
  // it has been moved away.
  for (const char* text : {"first", "second", "third"}) {
    std::ofstream(file) << text;
    std::string error;
    const auto aside = eng::SetAsideDamagedFile(file, error);
    ASSERT_TRUE(aside) << error;
    // The damaged file is renamed, not copied, so its old name is free for a new one.
    EXPECT_FALSE(fs::exists(file));
    kept.push_back(*aside);
  }
  // Set aside within the same second, they still get names of their own.
  for (std::size_t i = 0; i < kept.size(); ++i) {
    // With a start position of 0, rfind can match only at the very beginning, so this tests for a
    // prefix and leaves the rest of the name open.
    EXPECT_EQ(kept[i].filename().string().rfind("settings.json.damaged-", 0), 0u) << kept[i];
    std::ifstream in(kept[i]);
    std::string text;
    in >> text;
    // The order shows that no later file replaced an earlier one: had the first and third shared a
    // name, the first would now read "third".
    EXPECT_EQ(text, (std::vector<std::string>{"first", "second", "third"}[i]));
  }
  EXPECT_NE(kept[0], kept[1]);
  EXPECT_NE(kept[1], kept[2]);

  std::string error;
  // On failure the result is empty and error carries both the path and the system's own reason.
  EXPECT_FALSE(eng::SetAsideDamagedFile(dir_ / "missing.json", error));
  EXPECT_NE(error.find("cannot rename " + (dir_ / "missing.json").string()), std::string::npos) << error;
  EXPECT_NE(error.find("No such file"), std::string::npos) << error;
}

}  // namespace
