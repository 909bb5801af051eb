// The game program on a data folder where it may not save: it starts, plays, never
// waits on what stands where the save goes, changes nothing there, and shows the player
// that progress is not being saved.
#include <eng/core.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "Managers/DatosAGuardar.h"
#include "Managers/SaveFile.h"
#include "support/picture.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Reads to the end in binary, and gives an empty string if the file can't be opened. Don't call it
// on a FIFO: opening one for reading waits for a writer.
std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFirstRunSave(const fs::path& save) {
  const auto bytes = *SaveFile::Serialize(DatosAGuardar::FirstRun()).value;
  // The stream is a temporary, so the file is flushed and closed by the end of this statement,
  // before the game is launched on it.
  std::ofstream(save, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

class SaveFolderProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = testsupport::OwnTempDir("vellmora-save-folder");
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    eng::Engine::Reset();  // releases a folder this process claimed
    fs::remove_all(dir);
  }
  fs::path dir;
};

TEST_F(SaveFolderProgram, TheGameStartsChangesNothingAndShowsThatProgressIsNotSaved) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& folder, const fs::path& save)> make;
    // Also tells the cases apart: text here means the player must see the notice, while "" marks
    // the control case, where the notice must be absent.
    const char* logged;
  };
  const Case cases[] = {
      {"another copy holds the folder",
       [](const fs::path& folder, const fs::path& save) {
         WriteFirstRunSave(save);
         // This process plays the other copy and keeps its claim while the launched game runs. A
         // failed ASSERT leaves only this lambda, so the loop still goes on with the case.
         ASSERT_EQ(SaveFile::ClaimFolder(folder.string()).claim, SaveFile::FolderClaim::Owned);
       },
       "another copy of the game is using the data folder"},
      {"a FIFO where the save goes",
       [](const fs::path&, const fs::path& save) { ASSERT_EQ(::mkfifo(save.c_str(), 0644), 0); },
       "it is left where it is"},
      {"a folder of its own (no notice)", [](const fs::path&, const fs::path&) {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = dir / "data";
    fs::create_directories(folder);
    const fs::path save = folder / SaveFile::kFileName;
    c.make(folder, save);
    const bool told = *c.logged != 0;
    const bool fifo = fs::is_fifo(save);
    // The FIFO is left out because reading it would block the test; for that case only its file
    // type is compared after the run.
    const std::string before = told && !fifo ? Bytes(save) : "";

    const fs::path shot = dir / "shot.png";
    const auto r =
        testsupport::RunHeadless(VELLMORA_BIN, "--headless --scene MainScene --frames 30 --lang en --screenshot '" +
                                                   shot.string() + "' --data-dir '" + folder.string() + "'");
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find(c.logged), std::string::npos) << r.out;
    EXPECT_EQ(fs::is_fifo(save), fifo);
    if (told && !fifo) {
      EXPECT_EQ(Bytes(save), before);
    }
    // The banner's dark red plate (from x 980), left of its words, under the currency bar.
    const testsupport::Picture pic = testsupport::LoadPicture(shot);
    ASSERT_TRUE(pic.ok());
    // The strip is 20 wide and 68 high. The limits 0.9 and 0.1 lie far apart, so a half-drawn
    // plate fails whether or not the notice is expected.
    const double plate = pic.Share({120, 28, 24}, 6, 984, 874, 1004, 942);
    EXPECT_TRUE(told ? plate > 0.9 : plate < 0.1) << "share of the plate's colour: " << plate;

    // The next case uses the same path. The claim has to be released and the folder emptied first,
    // since mkfifo fails if the previous case's save is still there.
    eng::Engine::Reset();
    fs::remove_all(folder);
  }
}

}  // namespace
