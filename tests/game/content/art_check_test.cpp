// Every sprite the catalogs refer to has a drawing or a picture in data/art.
#include <SDL.h>
#include <SDL_image.h>
#include <eng/render.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "content/ArtCheck.h"
#include "content/ContentLoader.h"

namespace {

namespace fs = std::filesystem;

// Works on the shipped data in two passes. The content check looks for missing art first, then a
// second art library is asked for the same keys, so the list the check uses and what the library
// can find must agree.
TEST(ArtCheck, EverySpriteOfTheRealDataHasArt) {
  const Content::LoadResult loaded = Content::LoadContent(VELLMORA_TEST_DATA_DIR);
  // Stops here on a failed load, because the references below would come from incomplete content
  // and bury the real cause.
  ASSERT_TRUE(loaded.ok());
  const auto refs = Content::SpriteReferences(loaded.content);
  // 69 units x 3, 25 cards, 15 fortresses, the avatars and chat icons.
  EXPECT_GE(refs.size(), 69u * 3 + 25 + 15 + 1);
  // Each problem becomes a failure of its own that doesn't end the test, so one run lists all the
  // missing art instead of just the first key.
  for (const Content::Problem& p : Content::CheckSpriteArt(loaded.content, VELLMORA_TEST_DATA_DIR))
    ADD_FAILURE() << p.ToString();
  // And the drawings themselves are well formed for the art library.
  eng::ArtLibrary art;
  art.SetDataDirectory(VELLMORA_TEST_DATA_DIR);
  for (const auto& ref : refs) EXPECT_TRUE(art.Has(ref.key)) << ref.key;
  // Read after the lookups above, so that a fault noted while a key was being looked up is
  // included too.
  for (const std::string& problem : art.problems()) ADD_FAILURE() << problem;
}

// Pairs a small data folder on disk with the content from Drawn() that refers to it. Untouched,
// the pair gives no problem, so a test changes one side and can put down whatever is reported to
// that change.
class ArtCheckFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folder.
    // Tests inside one process share the path, which is why it is emptied before use.
    dir = fs::temp_directory_path() / ("vellmora-art-check-" + std::to_string(::getpid()));
    // Also matters when SetUp is called a second time within a test: files that an earlier case
    // added would otherwise still be there.
    fs::remove_all(dir);
    fs::create_directories(dir / "art" / "units");
    // Draws five of the six keys that Drawn() uses. The sixth, units/Knight/frozen, is left out on
    // purpose, so that it can be found through its PNG alone.
    Write("art/one.json", R"({"sprites": {"units/Knight": {"size": [1, 1]}, "units/Knight/icon": {"size": [1, 1]},
                                          "cards/Silence": {"size": [1, 1]}, "fortresses/Keep": {"size": [1, 1]},
                                          "avatars/squire": {"size": [1, 1]}}})");
    WritePng("art/units/Knight/frozen.png");
  }
  // A 2x2 picture the game's loader reads.
  void WritePng(const std::string& rel) {
    fs::create_directories((dir / rel).parent_path());
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 2, 2, 32, SDL_PIXELFORMAT_RGBA32);
    // IMG_SavePNG returns 0 on success. A fatal assertion leaves just this helper, so the caller
    // carries on after the failure has been recorded.
    ASSERT_EQ(IMG_SavePNG(s, (dir / rel).string().c_str()), 0);
    SDL_FreeSurface(s);
  }
  void TearDown() override { fs::remove_all(dir); }
  void Write(const std::string& rel, const std::string& text) {
    fs::create_directories((dir / rel).parent_path());
    // Opening the stream empties an existing file, which lets a test replace art/one.json or the
    // PNG with broken text. The temporary stream closes at the end of the statement, so the text
    // is on disk before a check reads it.
    std::ofstream(dir / rel) << text;
  }
  // One unit, card, fortress and avatar, all drawn.
  static Content::GameContent Drawn() {
    // The keys here must match what SetUp draws; a key changed on one side alone makes the tests
    // that expect no problem, or exactly one, fail.
    Content::GameContent content;
    Unit knight;
    knight.id = 7;
    knight.name = "Knight";
    knight.unitPrefabRef = "units/Knight";
    knight.icoPrefabRef = "units/Knight/icon";
    knight.frozenImageRef = "units/Knight/frozen";
    content.units.units.push_back(knight);
    Card card;
    card.id = 22;
    card.cardSprite = "cards/Silence";
    content.cards.cards.push_back(card);
    Fortress keep;
    keep.id = 2;
    // A fortress is given no sprite key: the check builds it from the name, so "Keep" becomes
    // "fortresses/Keep".
    keep.fortressName = "Keep";
    content.fortresses.fortresses.push_back(keep);
    content.onlineAssets.avatars = {{"avatars/squire", 0, 0}};
    // Leaves no chat icon to look up, since SetUp draws none.
    content.onlineAssets.spritesMessages.clear();
    return content;
  }
  fs::path dir;
};

TEST_F(ArtCheckFolder, DescriptionsAndPicturesBothCount) {
  // Five keys are found in art/one.json and the sixth as a picture, so an empty result needs both
  // ways of supplying art to work.
  EXPECT_TRUE(Content::CheckSpriteArt(Drawn(), dir).empty());
}

// The folder stays as SetUp made it and the content changes, one reference at a time, to a key
// that nothing draws.
TEST_F(ArtCheckFolder, AMissingDrawingNamesTheRecordFieldAndKey) {
  struct Case {
    const char* what;
    std::function<void(Content::GameContent&)> change;
    Content::Problem expected;
  };
  const Case cases[] = {
      {"unit body", [](auto& c) { c.units.units[0].unitPrefabRef = "units/Ghost"; },
       {"units.json", "id 7", "unitPrefabRef", "sprite \"units/Ghost\" has no drawing in art/*.json and no picture art/units/Ghost.png"}},
      {"minion icon",
       [](auto& c) {
         // Starts from a copy of the knight, so that the minion's body and frozen picture still
         // have art and the new icon key is the one thing missing.
         Unit m = c.units.units[0];
         m.icoPrefabRef = "units/MinionOne/icon";
         c.units.unitMinionOne = m;
       },
       {"units.json", "minion 1", "icoPrefabRef",
        "sprite \"units/MinionOne/icon\" has no drawing in art/*.json and no picture art/units/MinionOne/icon.png"}},
      {"card", [](auto& c) { c.cards.cards[0].cardSprite = "cards/Nothing"; },
       {"cards.json", "id 22", "cardSprite", "sprite \"cards/Nothing\" has no drawing in art/*.json and no picture art/cards/Nothing.png"}},
      {"fortress", [](auto& c) { c.fortresses.fortresses[0].fortressName = "Tower"; },
       {"fortresses.json", "id 2", "fortressName",
        "sprite \"fortresses/Tower\" has no drawing in art/*.json and no picture art/fortresses/Tower.png"}},
      {"chat icon", [](auto& c) { c.onlineAssets.spritesMessages = {{"chat/hello", "Hola", "Hello"}}; },
       {"online_assets.json", "chat icon index 0", "sprite",
        "sprite \"chat/hello\" has no drawing in art/*.json and no picture art/chat/hello.png"}},
  };
  for (const Case& c : cases) {
    // Built anew for each case, so that one case's missing key doesn't show up in the next.
    Content::GameContent changed = Drawn();
    c.change(changed);
    const Content::Problems problems = Content::CheckSpriteArt(changed, dir);
    // Exactly one problem also shows that the untouched keys are still found. It must be fatal,
    // because the next line reads the first entry.
    ASSERT_EQ(problems.size(), 1u) << c.what;
    EXPECT_EQ(problems[0], c.expected) << c.what << ": " << problems[0].ToString();
  }
}

TEST_F(ArtCheckFolder, AMalformedArtFileIsReportedAndItsKeysCountAsMissing) {
  // Replaces the good file with JSON that ends inside an open object.
  Write("art/one.json", "{\"sprites\": {");
  const Content::Problems problems = Content::CheckSpriteArt(Drawn(), dir);
  ASSERT_FALSE(problems.empty());
  EXPECT_EQ(problems[0].file, "art/one.json");
  // Calling rfind with position 0 can match at the start alone, so this tests the prefix. The
  // parser's own words after the bracket are left unpinned.
  EXPECT_EQ(problems[0].message.rfind("not valid JSON (", 0), 0u) << problems[0].message;
  // Body, icon, card, fortress and avatar lose their drawings; the frozen picture stays.
  EXPECT_EQ(problems.size(), 1u + 5u);
}

}  // namespace

namespace {

// The check reads the art as the game does: whatever the game would refuse
// (and draw as a placeholder, or draw instead of a picture) is a problem.
TEST_F(ArtCheckFolder, WhatTheGameRefusesIsAProblem) {
  // Here the content stays good and the files are spoiled. The folder is part of the test's state,
  // so each case needs a rebuilt one.
  struct Case {
    const char* what;
    std::function<void()> spoil;
    Content::Problem expected;
  };
  const Case cases[] = {
      {"a picture that is no PNG",
       [this] { Write("art/units/Knight/frozen.png", "not a picture"); },
       {"art/units/Knight/frozen.png", "", "",
        "cannot be read as a PNG picture (sprite \"units/Knight/frozen\" of units.json id 7)"}},
      {"a number out of range",
       [this] { Write("art/two.json", R"({"sprites": {"x/y": {"size": [1, 1e999]}}})"); },
       {"art/two.json", "", "", "x/y: a number out of range (1e999) at size[1]"}},
      {"a drawing far outside its picture",
       [this] {
         // The last number of the rect, 2e6, lies beyond the limit of 1000000, while the size and
         // the other numbers are acceptable. The message counts shapes from 1.
         Write(
             "art/two.json",
             R"({"sprites": {"x/y": {"size": [1, 1], "shapes": [{"type": "rect", "rect": [0, 0, 1, 2e6], "fill": "#fff"}]}}})");
       },
       {"art/two.json", "", "", "x/y: shape 1: 'rect' is out of the drawable range (-1000000 to 1000000)"}},
      {"a link that loops",
       [this] {
         // The first argument is the target and the second the link to create. The two links point
         // at each other, so opening either never reaches a real file. The first may be made while
         // its target doesn't exist yet.
         fs::create_symlink(dir / "art" / "b.json", dir / "art" / "a.json");
         fs::create_symlink(dir / "art" / "a.json", dir / "art" / "b.json");
       },
       {"art/a.json", "", "", "cannot be read ("}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Empties and refills the folder for each case. Without it, the art/two.json of one case would
    // still be reported in the next, and the looping links would be left lying beside the good
    // art.
    SetUp();
    c.spoil();
    const Content::Problems problems = Content::CheckSpriteArt(Drawn(), dir);
    ASSERT_FALSE(problems.empty());
    EXPECT_EQ(problems[0].file, c.expected.file);
    // Compares the start of the message, since the reason after "cannot be read (" isn't fixed by
    // the test. Further problems may follow the first.
    EXPECT_EQ(problems[0].message.rfind(c.expected.message, 0), 0u) << problems[0].ToString();
  }
}

}  // namespace

namespace {

// Puts four faults in one folder and checks them together, which also pins the order they are
// reported in: the JSON files by name, then the sound file.
TEST(SoundCheck, WhatTheGameRefusesIsAProblem) {
  const fs::path dir = fs::temp_directory_path() / ("vellmora-sound-check-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "audio" / "sfx");
  // 1e999 is too large for a double, so sfx/boom is refused. sfx/ok is valid and must add no
  // problem of its own.
  std::ofstream(dir / "audio" / "a.json")
      << R"({"clips": {"sfx/boom": {"duration": 1e999}, "sfx/ok": {"duration": 1}}})";
  // Starts with the letters of a WAV header but holds no sound, so a check of the extension or the
  // first bytes alone wouldn't catch it.
  std::ofstream(dir / "audio" / "sfx" / "broken.wav") << "RIFF, but no sound";
  fs::create_symlink(dir / "audio" / "loop_b.json", dir / "audio" / "loop_a.json");
  fs::create_symlink(dir / "audio" / "loop_a.json", dir / "audio" / "loop_b.json");
  const Content::Problems problems = Content::CheckSoundDescriptions(dir);
  // One problem from a.json, one from each of the two links and one from the WAV file. Fatal,
  // because entries up to index 3 are read below.
  ASSERT_EQ(problems.size(), 4u);
  EXPECT_EQ(problems[0],
            (Content::Problem{"audio/a.json", "", "", "sfx/boom: a number out of range (1e999) at duration"}));
  EXPECT_EQ(problems[1].file, "audio/loop_a.json");
  EXPECT_EQ(problems[2].file, "audio/loop_b.json");
  EXPECT_EQ(problems[3],
            (Content::Problem{"audio/sfx/broken.wav", "", "", "cannot be read as a sound (key \"sfx/broken\")"}));
  // The real sounds are clean.
  EXPECT_TRUE(Content::CheckSoundDescriptions(VELLMORA_TEST_DATA_DIR).empty());
  fs::remove_all(dir);
}

}  // namespace
