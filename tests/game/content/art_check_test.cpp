// Every sprite the catalogs refer to has a drawing or a picture in data/art.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <eng/render.h>

#include "content/ArtCheck.h"
#include "content/ContentLoader.h"

namespace {

namespace fs = std::filesystem;

TEST(ArtCheck, EverySpriteOfTheRealDataHasArt) {
  const Content::LoadResult loaded = Content::LoadContent(VELLMORA_TEST_DATA_DIR);
  ASSERT_TRUE(loaded.ok());
  const auto refs = Content::SpriteReferences(loaded.content);
  // 69 units x 3, 25 cards, 15 fortresses, the avatars and chat icons.
  EXPECT_GE(refs.size(), 69u * 3 + 25 + 15 + 1);
  for (const Content::Problem& p : Content::CheckSpriteArt(loaded.content, VELLMORA_TEST_DATA_DIR))
    ADD_FAILURE() << p.ToString();
  // And the drawings themselves are well formed for the art library.
  eng::ArtLibrary art;
  art.SetDataDirectory(VELLMORA_TEST_DATA_DIR);
  for (const auto& ref : refs) EXPECT_TRUE(art.Has(ref.key)) << ref.key;
  for (const std::string& problem : art.problems()) ADD_FAILURE() << problem;
}

class ArtCheckFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("vellmora-art-check-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "art" / "units");
    Write("art/one.json", R"({"sprites": {"units/Knight": {"size": [1, 1]}, "units/Knight/icon": {"size": [1, 1]},
                                          "cards/Silence": {"size": [1, 1]}, "fortresses/Keep": {"size": [1, 1]},
                                          "avatars/squire": {"size": [1, 1]}}})");
    Write("art/units/Knight/frozen.png", "a picture is enough; its content is not read here");
  }
  void TearDown() override { fs::remove_all(dir); }
  void Write(const std::string& rel, const std::string& text) {
    fs::create_directories((dir / rel).parent_path());
    std::ofstream(dir / rel) << text;
  }
  // One unit, card, fortress and avatar, all drawn.
  static Content::GameContent Drawn() {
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
    keep.fortressName = "Keep";
    content.fortresses.fortresses.push_back(keep);
    content.onlineAssets.avatars = {{"avatars/squire", 0, 0}};
    content.onlineAssets.spritesMessages.clear();
    return content;
  }
  fs::path dir;
};

TEST_F(ArtCheckFolder, DescriptionsAndPicturesBothCount) {
  EXPECT_TRUE(Content::CheckSpriteArt(Drawn(), dir).empty());
}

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
    Content::GameContent changed = Drawn();
    c.change(changed);
    const Content::Problems problems = Content::CheckSpriteArt(changed, dir);
    ASSERT_EQ(problems.size(), 1u) << c.what;
    EXPECT_EQ(problems[0], c.expected) << c.what << ": " << problems[0].ToString();
  }
}

TEST_F(ArtCheckFolder, AMalformedArtFileIsReportedAndItsKeysCountAsMissing) {
  Write("art/one.json", "{\"sprites\": {");
  const Content::Problems problems = Content::CheckSpriteArt(Drawn(), dir);
  ASSERT_FALSE(problems.empty());
  EXPECT_EQ(problems[0], (Content::Problem{"art/one.json", "", "", "malformed JSON"}));
  // Body, icon, card, fortress and avatar lose their drawings; the frozen picture stays.
  EXPECT_EQ(problems.size(), 1u + 5u);
}

}  // namespace
