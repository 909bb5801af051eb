// Every text a built screen shows, in both languages, is legible: its lines,
// laid out by the game's own font, fit inside the text's rectangle, and its
// colour stands out from the picture drawn right behind it.
//
// The draw list of the frame is read as the renderer would paint it: a text
// fits when the size the font needs (wrapped at the rectangle's width when it
// wraps) lies within the rectangle; its backdrop is the topmost solid rect or
// sprite drawn before it under the text's centre, its colour the sprite's own
// pixels under the text, tinted.
#include <SDL.h>
#include <eng/render.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "CollectionFixture.h"
#include "UI/UiKit.h"
#include "Utils/ManagePrizes.h"

namespace {

// How a case brings its screen up, from a returning player on the menu.
enum class Open { Menu, Tour, Map, Battle, BattlePaused, Loading, Prize, Collection, Shop };

struct ScreenCase {
  const char* name;
  Open open;
  const char* entry = "";  // the team zone's button, for a collection screen (the shop zone's, for a shop)
  const char* scene = "";  // the scene loaded
};

const ScreenCase kScreens[] = {
    {"Menu", Open::Menu},
    {"Tour", Open::Tour},
    {"Map", Open::Map, "", "StageSelectScene"},
    {"Battle", Open::Battle, "", "GameScene"},
    {"BattlePaused", Open::BattlePaused, "", "GameScene"},
    {"Loading", Open::Loading, "", "LoadingGameScene"},
    {"Prize", Open::Prize},
    {"Warriors", Open::Collection, "ButtonWarriors", "CanvasWarriorsScene"},
    {"Cards", Open::Collection, "ButtonCards", "CanvasCardsScene"},
    {"Fortress", Open::Collection, "ButtonFortress", "CanvasFortressScene"},
    {"Training", Open::Collection, "ButtonTraining", "CanvasTrainingScene"},
    {"AdShop", Open::Shop, "ButtonAdShop", "CanvasAdCoinsShopScene"},
    {"ProfileShop", Open::Shop, "ButtonAvatarShop", "CanvasAvatarShopScene"},
};

// Cases found and not mended yet; each belongs to its screen's design. A text
// listed here is still checked everywhere else. (screen, text it starts with)
struct Known {
  const char* screen;
  const char* text;
};
const Known kKnown[] = {
    {"", ""},  // (none yet; keeps the table non-empty)
};

// Texts drawn over the moving world (sky, clouds, the field): each must stand
// on a picture of its own, so its contrast never depends on what passes behind.
struct OnAPlate {
  const char* screen;
  const char* object;
};
const OnAPlate kOnAPlate[] = {
    {"Battle", "PlayerName"},
    {"Battle", "PlayerSubname"},
};

// WCAG's relative luminance and contrast ratio; 3:1 is the least for large text.
double Luminance(eng::Color c) {
  auto lin = [](float v) { return v <= 0.03928f ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}
double Contrast(eng::Color a, eng::Color b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
constexpr double kLeastContrast = 3.0;

// `over` laid over `under` with its own alpha.
eng::Color Blend(eng::Color over, eng::Color under) {
  const float a = over.a;
  return {over.r * a + under.r * (1 - a), over.g * a + under.g * (1 - a), over.b * a + under.b * (1 - a), 1};
}

bool Inside(const eng::UiRect& r, eng::Vector2 p) { return r.Contains(p); }

// The average opaque colour of the part of `cmd`'s picture under `area`
// (plain rects: their colour), or none when nothing opaque lies there.
std::optional<eng::Color> PictureColour(const eng::UiDrawCommand& cmd, const eng::UiRect& area) {
  if (cmd.kind == eng::UiDrawKind::Rect || cmd.sprite.empty()) return cmd.color;
  const eng::ArtImage& art = eng::ArtLibrary::Default().Get(cmd.sprite);
  if (!art.surface || art.width <= 0 || art.height <= 0 || cmd.rect.width <= 0 || cmd.rect.height <= 0)
    return std::nullopt;
  SDL_Surface* s = art.surface;
  auto toU = [&](float x) { return std::clamp((x - cmd.rect.x) / cmd.rect.width, 0.f, 1.f); };
  auto toV = [&](float y) { return std::clamp(1 - (y - cmd.rect.y) / cmd.rect.height, 0.f, 1.f); };
  const int x0 = int(toU(area.x) * float(s->w)), x1 = std::max(x0 + 1, int(toU(area.x + area.width) * float(s->w)));
  const int y0 = int(toV(area.y + area.height) * float(s->h)), y1 = std::max(y0 + 1, int(toV(area.y) * float(s->h)));
  double r = 0, g = 0, b = 0, weight = 0;
  SDL_LockSurface(s);
  for (int y = y0; y < std::min(y1, s->h); ++y)
    for (int x = x0; x < std::min(x1, s->w); ++x) {
      Uint8 pr, pg, pb, pa;
      const auto* px = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
      Uint32 value = 0;
      std::memcpy(&value, px, s->format->BytesPerPixel);
      SDL_GetRGBA(value, s->format, &pr, &pg, &pb, &pa);
      r += pr * pa, g += pg * pa, b += pb * pa, weight += pa;
    }
  SDL_UnlockSurface(s);
  // Art that leaves most of the text's box see-through is no backdrop of its own.
  if (weight < 0.35 * 255.0 * double((std::min(y1, s->h) - y0) * (std::min(x1, s->w) - x0))) return std::nullopt;
  return eng::Color{float(r / weight / 255) * cmd.color.r, float(g / weight / 255) * cmd.color.g,
                    float(b / weight / 255) * cmd.color.b, 1};
}

std::string Describe(const eng::UiDrawCommand& t) {
  std::ostringstream out;
  if (const auto* g = static_cast<const eng::Graphic*>(t.source)) {
    const eng::GameObject* go = g->gameObject();
    out << (go->parent() ? go->parent()->name + "/" : "") << go->name << ' ';
  }
  out << '"' << t.text << "\" " << t.fontSize << "px in " << t.rect.width << "x" << t.rect.height << " at ("
      << t.rect.x << ", " << t.rect.y << ")";
  return out.str();
}

class Legibility : public CollectionTest, public testing::WithParamInterface<std::tuple<ScreenCase, int>> {
 protected:
  void SetUp() override {
    CollectionTest::SetUp();
    if (!font.SetFonts(eng::FontSettings::Defaults())) GTEST_SKIP() << "no font installed";
    eng::ArtLibrary::Default().SetDataDirectory(VELLMORA_TEST_DATA_DIR);
  }
  // Lays the screens out with the game's own font, as a drawn frame does.
  void UseTheFont() {
    eng::UiServicesHook().measureText = [this](const std::string& text, int size, bool rich, bool bold, float maxWidth) {
      return font.Measure(text, size, rich, bold, maxWidth);
    };
  }

  bool Bring(const ScreenCase& c, int language) {
    state = State(language, c.open == Open::Tour);
    UseTheFont();
    switch (c.open) {
      case Open::Menu:
      case Open::Tour:
        return OpenMenu() != nullptr;
      case Open::Prize:
        // Coins from the daily rewards, over the menu, as the rewards panel gives them.
        if (!OpenMenu()) return false;
        ManagePrizes::LoadGotPrize({PrizeUnit(PrizeTypes::COINS, 250)}, PrizeOriginTypes::DAILY_REWARDS, false);
        Frames(90, kFrame);
        return eng::UiTest::FindPath("CanvasGotPrize") != nullptr;
      case Open::Collection:
        menu = OpenMenu();
        if (!menu || !GoTo("Equipo")) return false;
        state->isFirstTimeTraining = false;  // the trainer's first-visit dialog is its own case
        if (!OpenScreen(c.entry, c.scene)) return false;
        Frames(30, kFrame);
        return true;
      case Open::Shop:
        if (!OpenMenu() || !GoTo("Tienda") || !eng::UiTest::ClickPath(std::string("ZoneTienda/") + c.entry))
          return false;
        Frames(30, kFrame);
        return eng::SceneManager::IsSceneLoaded(c.scene);
      default:
        if (!eng::SceneManager::LoadScene(c.scene)) return false;
        Frames(90, kFrame);
        if (c.open == Open::BattlePaused) {
          eng::GameObject* pause = eng::GameObject::FindByName("ButtonPause");
          if (!pause || !eng::UiTest::Click(pause)) return false;
          Frames(30, kFrame);
          eng::GameObject* shown = eng::GameObject::FindByName("CanvasPause");
          return shown && shown->activeInHierarchy();
        }
        return true;
    }
  }

  static bool IsKnown(const std::string& screen, const std::string& text) {
    for (const Known& k : kKnown)
      if (*k.screen && screen == k.screen && text.rfind(k.text, 0) == 0) return true;
    return false;
  }

  eng::TextRenderer font;
};

TEST_P(Legibility, EveryShownTextFitsItsRectangleAndStandsOutFromItsBackdrop) {
  const auto& [c, language] = GetParam();
  ASSERT_TRUE(Bring(c, language)) << c.name;
  eng::Canvas::ForceUpdateCanvases();
  eng::UiDrawList list;
  eng::Ui::BuildDrawList(list);

  int checked = 0;
  std::vector<std::string> tooBig, faint, onPlate;
  for (size_t i = 0; i < list.commands.size(); ++i) {
    const eng::UiDrawCommand& t = list.commands[i];
    if (t.kind != eng::UiDrawKind::Text || t.color.a < 0.5f) continue;
    if (t.text.find_first_not_of(" \n\t") == std::string::npos) continue;
    const eng::Vector2 centre{t.rect.x + t.rect.width / 2, t.rect.y + t.rect.height / 2};
    // A row scrolled out of its list's view is not shown.
    if (t.clip && !Inside(t.clipRect, centre)) continue;
    if (IsKnown(c.name, t.text)) continue;
    ++checked;

    const eng::Vector2 need = font.Measure(t.text, t.fontSize, t.richText, t.bold, t.wrap ? t.rect.width : 0);
    if (need.x > t.rect.width + 1 || need.y * t.lineSpacing > t.rect.height + 1)
      tooBig.push_back(Describe(t) + " needs " + std::to_string(int(need.x)) + "x" + std::to_string(int(need.y)));

    // Texts coloured by markup carry their own colours; the label's is not shown.
    if (t.richText && t.text.find("<color") != std::string::npos) continue;
    // Down through the pictures under the centre to the first solid one; the
    // see-through ones above it (veils, shades) are laid over it in order.
    std::vector<eng::Color> shades;
    for (size_t j = i; j-- > 0;) {
      const eng::UiDrawCommand& back = list.commands[j];
      if (back.kind == eng::UiDrawKind::Text || back.hole || back.color.a < 0.05f || !Inside(back.rect, centre)) continue;
      if (back.fillMethod != eng::UiFillMethod::None) continue;
      std::optional<eng::Color> picture = PictureColour(back, t.rect);
      if (!picture) continue;
      if (back.color.a < 0.8f) {
        shades.push_back(eng::Color{picture->r, picture->g, picture->b, back.color.a});
        continue;
      }
      if (const auto* g = static_cast<const eng::Graphic*>(t.source)) onPlate.push_back(g->gameObject()->name);
      eng::Color behind = *picture;
      for (auto s = shades.rbegin(); s != shades.rend(); ++s) behind = Blend(*s, behind);
      double ratio = Contrast(t.color, behind);
      if (t.outline) ratio = std::max(ratio, Contrast(Blend(t.outlineColor, behind), behind));
      if (ratio < kLeastContrast)
        faint.push_back(Describe(t) + " on " + (back.sprite.empty() ? "a rect" : back.sprite) +
                        (shades.empty() ? "" : " under a shade") + ": contrast " + std::to_string(ratio));
      break;
    }
  }
  EXPECT_GT(checked, 0) << c.name << ": no text was shown";
  for (const OnAPlate& p : kOnAPlate) {
    if (c.name != std::string(p.screen)) continue;
    EXPECT_NE(std::find(onPlate.begin(), onPlate.end(), p.object), onPlate.end())
        << p.object << " has no picture of its own behind it";
  }
  for (const std::string& s : tooBig) ADD_FAILURE() << c.name << " does not fit: " << s;
  for (const std::string& s : faint) ADD_FAILURE() << c.name << " is faint: " << s;
}

INSTANTIATE_TEST_SUITE_P(BuiltScreens, Legibility, testing::Combine(testing::ValuesIn(kScreens), testing::Values(0, 1)),
                         [](const testing::TestParamInfo<std::tuple<ScreenCase, int>>& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) == 0 ? "Spanish" : "English");
                         });

// Round badges whose label is drawn in the art: the label's box lies inside
// the ring, never across it.
const char* const kRingedLabels[] = {"hud/speed_1", "hud/speed_2", "hud/speed_3"};

class RingedLabel : public testing::TestWithParam<const char*> {};

TEST_P(RingedLabel, LiesInsideItsRing) {
  eng::TextRenderer font;
  if (!font.SetFonts(eng::FontSettings::Defaults())) GTEST_SKIP() << "no font installed";
  eng::ArtLibrary art;
  art.SetDataDirectory(VELLMORA_TEST_DATA_DIR);
  const eng::ArtDescription* d = art.Find(GetParam());
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(d->label.has_value());
  const eng::ArtShape* ring = nullptr;
  for (const eng::ArtShape& s : d->shapes)
    if (s.type == eng::ArtShapeType::Circle && s.outline) ring = &s;
  ASSERT_NE(ring, nullptr);
  const float inner = ring->radius - ring->outlineWidth / 2;
  const eng::Vector2 box = font.Measure(d->label->text, int(d->label->size), false, d->label->bold, 0);
  ASSERT_GT(box.x, 0);
  for (float sx : {-0.5f, 0.5f})
    for (float sy : {-0.5f, 0.5f}) {
      const float dx = d->label->at.x + sx * box.x - ring->cx, dy = d->label->at.y + sy * box.y - ring->cy;
      EXPECT_LE(std::sqrt(dx * dx + dy * dy), inner) << d->label->text << " corner (" << sx << ", " << sy << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(Hud, RingedLabel, testing::ValuesIn(kRingedLabels),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

// A button's label reads on its face, whichever face it wears.
const char* const kFaces[] = {"ui/button_green", "ui/button_blue", "ui/button_red", "ui/button_yellow",
                              "ui/button_grey"};

class ButtonFace : public testing::TestWithParam<const char*> {};

TEST_P(ButtonFace, LabelStandsOutFromTheFace) {
  eng::ArtLibrary::Default().SetDataDirectory(VELLMORA_TEST_DATA_DIR);
  eng::Engine::Reset();
  eng::Button* button = ui::AddButton("B", ui::OverlayCanvas("C"), {}, {240, 90}, "Sí", "Yes", {}, GetParam());
  const eng::Text* label = button->GetComponentInChildren<eng::Text>(true);
  ASSERT_NE(label, nullptr);
  eng::UiDrawCommand face;
  face.kind = eng::UiDrawKind::Sprite;
  face.sprite = GetParam();
  face.rect = {0, 0, 240, 90};
  const std::optional<eng::Color> behind = PictureColour(face, {30, 20, 180, 50});
  ASSERT_TRUE(behind.has_value());
  double ratio = Contrast(label->color, *behind);
  if (const auto* rim = label->GetComponent<eng::Outline>())
    ratio = std::max(ratio, Contrast(Blend(rim->effectColor, *behind), *behind));
  EXPECT_GE(ratio, kLeastContrast);
  eng::Engine::Reset();
}

INSTANTIATE_TEST_SUITE_P(Faces, ButtonFace, testing::ValuesIn(kFaces),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param).substr(std::string("ui/button_").size());
                         });

}  // namespace
