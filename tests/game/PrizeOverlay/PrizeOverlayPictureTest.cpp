// The prize overlay drawn offscreen over the widget gallery with the game's
// own catalogs and art, in both languages: the picture is not blank, the veil
// darkens what lies below, and the texts drawn are those of the language.
#include <SDL.h>
#include <eng/render.h>

#include <algorithm>
#include <set>
#include <tuple>

#include "PrizeOverlayFixture.h"
#include "content/ContentLoader.h"

namespace {

class PrizeOverlayPictureTest : public PrizeOverlayTest {
 protected:
  void SetUp() override {
    PrizeOverlayTest::SetUp();
    eng::ArtLibrary::Default().SetDataDirectory(VELLMORA_TEST_DATA_DIR);
    loaded = Content::LoadContent(VELLMORA_TEST_DATA_DIR);
  }
  void TearDown() override {
    renderer.reset();
    PrizeOverlayTest::TearDown();
  }

  // The gallery with the game's catalogs under the overlay.
  void StartWithCatalogs(int language) {
    NewRun();
    units.units.clear();
    cards.cards.clear();
    Start(language);
    state->units = &loaded.content.units;
    state->cards = &loaded.content.cards;
  }

  // Draws the current frame at half the reference size.
  void Draw() {
    if (!renderer) {
      auto backend = std::make_unique<eng::OffscreenRenderBackend>(960, 540, eng::Vector2{1920, 1080});
      ASSERT_TRUE(backend->ok()) << backend->error();
      frame = backend.get();
      renderer = std::make_unique<eng::Renderer>(std::move(backend));
    }
    renderer->DrawFrame();
  }
  // An output pixel at a point of the reference screen (origin bottom-left).
  eng::Color At(float x, float y) const { return frame->PixelAt(int(x / 2), int((1080 - y) / 2)); }
  std::size_t Colours() const {
    std::set<std::tuple<int, int, int>> colours;
    for (int y = 0; y < 540; y += 5)
      for (int x = 0; x < 960; x += 5) {
        const eng::Color c = frame->PixelAt(x, y);
        colours.emplace(int(c.r * 255), int(c.g * 255), int(c.b * 255));
      }
    return colours.size();
  }
  static std::vector<std::string> DrawnTexts() {
    eng::UiDrawList list;
    eng::Ui::BuildDrawList(list);
    std::vector<std::string> texts;
    for (const eng::UiDrawCommand& c : list.commands)
      if (c.kind == eng::UiDrawKind::Text && c.color.a > 0) texts.push_back(c.text);
    return texts;
  }
  static bool Drawn(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }

  Content::LoadResult loaded;
  std::unique_ptr<eng::Renderer> renderer;
  eng::OffscreenRenderBackend* frame = nullptr;
};

TEST_F(PrizeOverlayPictureTest, TheCoinsAndACardGroupAreDrawnInEachLanguage) {
  ASSERT_TRUE(loaded.ok());
  const Unit* unit = loaded.content.units.GetUnitById(1);
  ASSERT_NE(unit, nullptr);
  struct Case {
    int language;
    const char* coinsTitle;
    const char* groupTitle;
    std::string unitName;
    const char* other;  // a text of the other language, never drawn
  };
  const Case cases[] = {
      {0, "¡Has ganado monedas!", "¡Cartas de guerrero!", unit->unitName, "You won coins!"},
      {1, "You won coins!", "Warrior cards!", unit->unitNameEN, "¡Has ganado monedas!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.coinsTitle);
    renderer.reset();
    StartWithCatalogs(c.language);
    const PrizeUnit card(PrizeTypes::UNIT_CARD, unit, unit->prizePrefab);
    Open({Coins(1500), card, card}, PrizeOriginTypes::SHOP);
    Run(0.5);  // the veil has faded in
    Draw();
    std::vector<std::string> texts = DrawnTexts();
    EXPECT_TRUE(Drawn(texts, c.coinsTitle));
    EXPECT_TRUE(Drawn(texts, "1500"));
    EXPECT_FALSE(Drawn(texts, c.other));
    EXPECT_GT(Colours(), 20u) << "the picture looks blank";
    // The gallery's orange swatch at (300, 760) shows darkened through the veil.
    const eng::Color swatch = At(300, 760);
    EXPECT_LT(swatch.r, 0.4f);
    EXPECT_GT(swatch.r, swatch.b);
    // The gold coin in the middle is drawn over the veil.
    const eng::Color coin = At(960, 600);
    EXPECT_GT(coin.r, 0.6f);
    EXPECT_LT(coin.b, 0.3f);

    Run(1.5);  // the group of two cards of one unit
    Draw();
    texts = DrawnTexts();
    EXPECT_TRUE(Drawn(texts, c.groupTitle));
    EXPECT_TRUE(Drawn(texts, c.unitName));
    EXPECT_TRUE(Drawn(texts, "x 2"));
    EXPECT_FALSE(Drawn(texts, c.coinsTitle));
    EXPECT_GT(Colours(), 20u) << "the picture looks blank";
    // The unit card's frame fills the middle of the screen.
    const eng::Color cardFrame = At(960 - 130, 590);
    EXPECT_GT(cardFrame.b, cardFrame.r);
  }
}

TEST_F(PrizeOverlayPictureTest, TheChestAndItsCardsAreDrawnInEachLanguage) {
  ASSERT_TRUE(loaded.ok());
  const Unit* unit = loaded.content.units.GetUnitById(2);
  const Card* spell = loaded.content.cards.GetCardById(3);
  ASSERT_NE(unit, nullptr);
  ASSERT_NE(spell, nullptr);
  struct Case {
    int language;
    const char* title;
    std::string unitName;
    std::string spellName;
  };
  const Case cases[] = {
      {0, "¡Has abierto un cofre!", unit->unitName, spell->cardNameES},
      {1, "You opened a chest!", unit->unitNameEN, spell->cardName},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    renderer.reset();
    StartWithCatalogs(c.language);
    const PrizeUnit unitCard(PrizeTypes::UNIT_CARD, unit, unit->prizePrefab);
    const PrizeUnit spellCard(PrizeTypes::SPELL_CARD, spell, spell->cardPrize);
    Open({Coins(10000), unitCard, spellCard, spellCard}, PrizeOriginTypes::DAILY_REWARDS, true);
    Run(1.2);  // the coins and both cards are out
    Draw();
    const std::vector<std::string> texts = DrawnTexts();
    EXPECT_TRUE(Drawn(texts, c.title));
    EXPECT_TRUE(Drawn(texts, "10000"));
    EXPECT_TRUE(Drawn(texts, c.unitName));
    EXPECT_TRUE(Drawn(texts, c.spellName));
    EXPECT_TRUE(Drawn(texts, "x 1"));
    EXPECT_TRUE(Drawn(texts, "x 2"));
    EXPECT_GT(Colours(), 20u) << "the picture looks blank";
  }
}

// Every relic type has a picture of its own in the game's art, and the
// overlay's art files read without a problem.
TEST_F(PrizeOverlayPictureTest, EveryRelicTypeHasAPicture) {
  eng::ArtLibrary& art = eng::ArtLibrary::Default();
  std::set<std::string> keys;
  for (int type = 0; type < Relic::NUM_TYPES; ++type) {
    const std::string key = scenes::RelicSprite(type);
    EXPECT_TRUE(art.Has(key)) << key;
    keys.insert(key);
  }
  EXPECT_EQ(keys.size(), std::size_t(Relic::NUM_TYPES));
  EXPECT_EQ(scenes::RelicSprite(-1), "");
  EXPECT_EQ(scenes::RelicSprite(Relic::NUM_TYPES), "");
  for (const char* key : {"prizes/card_unit", "prizes/card_spell", "prizes/card_relic", "prizes/shine", "prizes/chest",
                          "prizes/chest_glow", "prizes/badge"})
    EXPECT_TRUE(art.Has(key)) << key;
  EXPECT_TRUE(art.problems().empty()) << art.problems().front();
}

}  // namespace
