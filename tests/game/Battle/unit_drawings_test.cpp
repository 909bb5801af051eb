// The units' drawings as the art files hold them (scripts/gen-art.py writes
// them): every unit looks like no other, in battle and on its army icon; each
// has its poses (walking, striking, falling), which differ from its standing
// drawing and from each other and stand on the same feet; a unit keeps its
// size class; every world boss has a portrait of its own, unlike any other;
// and no drawing of any art file carries letters where a picture belongs.
#include <SDL.h>
#include <eng/render.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Game/UnitPose.h"
#include "Scriptables/Bosses.h"
#include "content/Startup.h"
#include "support/content.h"

namespace {

namespace fs = std::filesystem;

nlohmann::json ReadArt(const fs::path& file) {
  std::ifstream in(file);
  return nlohmann::json::parse(in, nullptr, false);
}

std::vector<const Unit*> AllUnits() {
  const Units& units = Content::Current()->units;
  std::vector<const Unit*> all;
  for (const Unit& u : units.units) all.push_back(&u);
  if (units.unitMinionOne) all.push_back(&*units.unitMinionOne);
  if (units.unitMinionTwo) all.push_back(&*units.unitMinionTwo);
  return all;
}

std::string IconOf(const Unit& u) { return u.icoPrefabRef.empty() ? u.unitPrefabRef + "/icon" : u.icoPrefabRef; }

class UnitDrawingsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testsupport::UseAuthoredContent(); }
  void SetUp() override {
    art = ReadArt(fs::path(VELLMORA_TEST_DATA_DIR) / "art" / "units.json");
    ASSERT_FALSE(art.is_discarded());
    units = AllUnits();
    ASSERT_EQ(units.size(), 69u) << "the 67 units and the 2 minions";
    library.SetDataDirectory(VELLMORA_TEST_DATA_DIR);
  }
  const nlohmann::json& Sprite(const std::string& key) const { return art["sprites"][key]; }

  // Rows of an art's lowest opaque pixel and of its pivot, from the top.
  struct Rows {
    int feet = -1;
    float pivot = 0;
  };
  Rows RowsOf(const std::string& key) {
    const eng::ArtImage& img = library.Get(key);
    Rows r;
    r.pivot = float(img.height) * (1 - img.pivot.y);
    if (!img.surface) return r;
    for (int y = img.height - 1; y >= 0 && r.feet < 0; --y) {
      const Uint8* row = static_cast<const Uint8*>(img.surface->pixels) + y * img.surface->pitch;
      for (int x = 0; x < img.width; ++x)
        if (row[x * 4 + 3] > 32) {  // a fallen unit is drawn faded
          r.feet = y;
          break;
        }
    }
    return r;
  }
  // Opaque rows of an art, top to bottom.
  int OpaqueHeight(const std::string& key) {
    const eng::ArtImage& img = library.Get(key);
    int top = -1, bottom = -1;
    for (int y = 0; y < img.height; ++y) {
      const Uint8* row = static_cast<const Uint8*>(img.surface->pixels) + y * img.surface->pitch;
      for (int x = 0; x < img.width; ++x)
        if (row[x * 4 + 3] > 128) {
          if (top < 0) top = y;
          bottom = y;
          break;
        }
    }
    return top < 0 ? 0 : bottom - top + 1;
  }

  nlohmann::json art;
  std::vector<const Unit*> units;
  eng::ArtLibrary library;
};

TEST_F(UnitDrawingsTest, EveryUnitAndEveryArmyIconLooksLikeNoOther) {
  std::map<std::string, std::string> bodies, icons;  // shapes -> unit
  for (const Unit* u : units) {
    SCOPED_TRACE(u->name);
    ASSERT_TRUE(art["sprites"].contains(u->unitPrefabRef));
    ASSERT_TRUE(art["sprites"].contains(IconOf(*u)));
    const std::string body = Sprite(u->unitPrefabRef)["shapes"].dump();
    const std::string icon = Sprite(IconOf(*u))["shapes"].dump();
    EXPECT_GE(Sprite(u->unitPrefabRef)["shapes"].size(), 8u) << "a figure, not a token";
    EXPECT_LE(Sprite(u->unitPrefabRef)["shapes"].size(), 60u) << "drawing cost";
    const auto [b, newBody] = bodies.emplace(body, u->name);
    EXPECT_TRUE(newBody) << "drawn like " << b->second;
    const auto [i, newIcon] = icons.emplace(icon, u->name);
    EXPECT_TRUE(newIcon) << "icon like " << i->second;
  }
}

TEST_F(UnitDrawingsTest, EveryUnitHasItsPosesEachItsOwnDrawing) {
  for (const Unit* u : units) {
    SCOPED_TRACE(u->name);
    std::map<std::string, std::string> seen;  // shapes -> pose
    for (std::string_view suffix : UnitPose::kSuffixes) {
      const std::string key = u->unitPrefabRef + std::string(suffix);
      ASSERT_TRUE(art["sprites"].contains(key)) << key;
      const nlohmann::json& sprite = Sprite(key);
      EXPECT_LE(sprite["shapes"].size(), 60u) << key;
      const auto [it, fresh] = seen.emplace(sprite["shapes"].dump(), key);
      EXPECT_TRUE(fresh) << key << " is drawn as " << it->second;
    }
  }
}

TEST_F(UnitDrawingsTest, WalkingAndStrikingPosesStandOnTheUnitsFeet) {
  // Each pose is its own art, of its own size: its pivot (the animator's
  // place, half a unit above the feet) must keep the feet where the standing
  // drawing has them, or the unit would hop while it walks. A fallen unit
  // lies on the same ground.
  for (const Unit* u : units) {
    SCOPED_TRACE(u->name);
    const Rows standing = RowsOf(u->unitPrefabRef);
    ASSERT_GE(standing.feet, 0);
    const float ground = float(standing.feet) - standing.pivot;
    EXPECT_NEAR(ground, 50, 4) << "feet half a unit below the animator's place";
    for (const char* pose : {"/walk_0", "/walk_1", "/attack_0", "/attack_1", "/death_1"}) {
      const Rows r = RowsOf(u->unitPrefabRef + pose);
      ASSERT_GE(r.feet, 0) << pose;
      EXPECT_NEAR(float(r.feet) - r.pivot, ground, 4) << pose;
    }
  }
}

TEST_F(UnitDrawingsTest, UnitsKeepTheirSizeClass) {
  // Standing drawings, in art pixels (100 to a world unit): a common unit
  // about one unit tall (the battle draws it 2.2 times, over 90 px on screen),
  // an epic half as tall again, a minion smaller.
  struct Class {
    const char* what;
    bool (*is)(const Unit&);
    int atLeast, atMost;
  };
  const Class classes[] = {
      {"minion", [](const Unit& u) { return u.role == "minion"; }, 50, 80},
      {"epic", [](const Unit& u) { return u.unitType == Unit::UnitType::Epic; }, 110, 200},
      {"common", [](const Unit& u) { return u.role != "minion" && u.unitType != Unit::UnitType::Epic; }, 75, 150},
  };
  for (const Class& c : classes) {
    int count = 0;
    for (const Unit* u : units) {
      if (!c.is(*u)) continue;
      ++count;
      const int height = OpaqueHeight(u->unitPrefabRef);
      EXPECT_GE(height, c.atLeast) << c.what << " " << u->name;
      EXPECT_LE(height, c.atMost) << c.what << " " << u->name;
    }
    EXPECT_GT(count, 0) << c.what;
  }
}

// Whether UTF-8 text holds a letter (Latin, with or without accents).
bool HasLetter(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    // U+00C0..U+024F (accented Latin letters) start with 0xC3..0xC9.
    if (c >= 0xC3 && c <= 0xC9) return true;
  }
  return false;
}

TEST_F(UnitDrawingsTest, EveryWorldBossIsDrawnAsItselfLikeNoOther) {
  const nlohmann::json bosses = ReadArt(fs::path(VELLMORA_TEST_DATA_DIR) / "art" / "bosses.json");
  ASSERT_FALSE(bosses.is_discarded());
  const Bosses& catalog = Content::Current()->bosses;
  ASSERT_EQ(catalog.bosses.size(), 18u);
  struct Drawn {
    std::string key;
    const eng::ArtImage* image;
  };
  std::vector<Drawn> drawn;
  for (const Boss& b : catalog.bosses) {
    SCOPED_TRACE(b.nameEN);
    ASSERT_TRUE(bosses["sprites"].contains(b.picture)) << b.picture << " is not drawn in art/bosses.json";
    const nlohmann::json& sprite = bosses["sprites"][b.picture];
    EXPECT_FALSE(sprite.contains("icon") || sprite.contains("label")) << "letters on a portrait";
    EXPECT_GE(sprite["shapes"].size(), 15u) << "a figure on its land, not a token";
    EXPECT_FALSE(art["sprites"].contains(b.picture)) << "a unit's drawing";
    const eng::ArtImage& img = library.Get(b.picture);
    ASSERT_NE(img.surface, nullptr);
    EXPECT_FALSE(img.placeholder);
    drawn.push_back({b.picture, &img});
  }
  // Any two differ over a good part of the picture, not only in a detail.
  auto differing = [](const eng::ArtImage& a, const eng::ArtImage& b) {
    if (a.width != b.width || a.height != b.height) return 1.0;
    int n = 0;
    for (int y = 0; y < a.height; ++y) {
      const Uint8* ra = static_cast<const Uint8*>(a.surface->pixels) + y * a.surface->pitch;
      const Uint8* rb = static_cast<const Uint8*>(b.surface->pixels) + y * b.surface->pitch;
      for (int x = 0; x < a.width * 4; x += 4) {
        int d = 0;
        for (int c = 0; c < 4; ++c) d = std::max(d, std::abs(int(ra[x + c]) - int(rb[x + c])));
        n += d > 48;
      }
    }
    return double(n) / double(a.width * a.height);
  };
  for (std::size_t i = 0; i < drawn.size(); ++i)
    for (std::size_t j = i + 1; j < drawn.size(); ++j)
      EXPECT_GT(differing(*drawn[i].image, *drawn[j].image), 0.15) << drawn[i].key << " looks like " << drawn[j].key;
}

TEST(ArtLetters, HasLetterTellsLettersFromSymbols) {
  struct Case {
    const char* text;
    bool letter;
  };
  const Case cases[] = {{"Sw", true}, {"x1.5", true}, {"ñ", true}, {"É", true}, {"★", false},
                        {"$", false}, {"0/6", false}, {"☠", false}, {"❄", false}, {"+", false}};
  for (const Case& c : cases) EXPECT_EQ(HasLetter(c.text), c.letter) << c.text;
}

TEST(ArtLetters, NoDrawingInAnyArtFileCarriesLetters) {
  // Words are allowed only where the words are what the sprite shows: a spell
  // card's title, a chat message, the speed buttons' figures, the store's
  // button and the ad shop's "x2" boosts. Portraits, units, the story's pictures and the narrators carry no
  // text at all, not even a symbol.
  const std::vector<std::string> words = {"cards/", "chat/", "hud/speed_", "menu/store_badge_", "shops/boost_"};
  const std::vector<std::string> pictures = {"units/", "bosses/", "avatars/", "tutorial/", "tour/", "training/trainer"};
  auto starts = [](const std::string& key, const std::vector<std::string>& prefixes) {
    return std::any_of(prefixes.begin(), prefixes.end(), [&](const std::string& p) { return key.rfind(p, 0) == 0; });
  };
  int files = 0, sprites = 0;
  for (const auto& entry : fs::directory_iterator(fs::path(VELLMORA_TEST_DATA_DIR) / "art")) {
    if (entry.path().extension() != ".json") continue;
    ++files;
    const nlohmann::json art = ReadArt(entry.path());
    ASSERT_FALSE(art.is_discarded()) << entry.path();
    for (const auto& [key, sprite] : art["sprites"].items()) {
      ++sprites;
      SCOPED_TRACE(entry.path().filename().string() + ": " + key);
      for (const char* field : {"icon", "label"}) {
        if (!sprite.contains(field)) continue;
        EXPECT_FALSE(starts(key, pictures)) << field << " on a picture";
        const nlohmann::json& t = sprite[field];
        const std::string text = t.is_string() ? t.get<std::string>() : t.value("text", "");
        if (!starts(key, words)) {
          EXPECT_FALSE(HasLetter(text)) << field << " \"" << text << "\"";
        }
      }
    }
  }
  EXPECT_GT(files, 15);
  EXPECT_GT(sprites, 500);
}

}  // namespace
