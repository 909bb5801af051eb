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
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "CollectionFixture.h"
#include "Managers/ConstantsDM.h"
#include "Managers/Messages.h"
#include "Managers/NotificationCenter.h"
#include "UI/SaveNotice.h"
#include "UI/UiKit.h"
#include "Utils/ManagePrizes.h"

namespace {

// How a case brings its screen up, from a returning player on the menu.
enum class Open { Menu, MenuPastTheFirstWorld, Tour, Map, Battle, BattlePaused, BattleWon, BattleLost, Loading, Prize, Collection, TestingPanel, Entry, Shop, Survival };

struct ScreenCase {
  const char* name;
  Open open;
  const char* entry = "";  // the zone's button, for a collection screen or a shop; a menu path for Entry; the visit for Survival
  const char* scene = "";  // the scene loaded
  const char* zone = "Equipo";  // the menu zone of the entry, for a collection screen
};

const ScreenCase kScreens[] = {
    {"Menu", Open::Menu},
    {"MenuPastTheFirstWorld", Open::MenuPastTheFirstWorld},
    {"Tour", Open::Tour},
    {"Map", Open::Map, "", "StageSelectScene"},
    {"Battle", Open::Battle, "", "GameScene"},
    {"BattlePaused", Open::BattlePaused, "", "GameScene"},
    {"Victory", Open::BattleWon, "", "GameScene"},
    {"Defeat", Open::BattleLost, "", "GameScene"},
    {"SurvivalWave", Open::Battle, "", "SurvivalGameScene"},
    {"Loading", Open::Loading, "", "LoadingGameScene"},
    {"Prize", Open::Prize},
    {"Warriors", Open::Collection, "ButtonWarriors", "CanvasWarriorsScene"},
    {"Cards", Open::Collection, "ButtonCards", "CanvasCardsScene"},
    {"Fortress", Open::Collection, "ButtonFortress", "CanvasFortressScene"},
    {"Training", Open::Collection, "ButtonTraining", "CanvasTrainingScene"},
    {"Treasure", Open::Collection, "ButtonTreasure", "CanvasTreasureScene", "Tesoros"},
    {"DailyRewards", Open::Collection, "ButtonRewards", "CanvasRewardsScene", "Tesoros"},
    {"Oracles", Open::Collection, "ButtonOracles", "CanvasOraclesScene", "Tesoros"},
    {"TestingPanel", Open::TestingPanel},
    {"BattlePass", Open::Entry, "CanvasUI/BattlePass", "CanvasBattlePassScene"},
    {"Challenges", Open::Entry, "ZoneTesoros/ButtonChallenges", "CanvasChallengesScene"},
    {"AdShop", Open::Shop, "ButtonAdShop", "CanvasAdCoinsShopScene"},
    {"ProfileShop", Open::Shop, "ButtonAvatarShop", "CanvasAvatarShopScene"},
    {"SurvivalGate", Open::Survival, "gate"},
    {"SurvivalGuide", Open::Survival, "first"},
    {"SurvivalBoard", Open::Survival, "board"},
    {"SpinWheel", Open::Map, "", "CanvasSpinWheelMinigame"},
    {"KnifeGame", Open::Map, "", "CanvasKnifeStrikeMinigame"},
    {"Newsletter", Open::Map, "", "CanvasNewsletterScene"},
    {"Social", Open::Shop, "ButtonSocial", "CanvasSocialScene"},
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
    {"SurvivalWave", "PlayerName"},
    {"SurvivalWave", "WaveText"},
};

// A word each screen's case must have shown and checked, in Spanish and English,
// so a case that never reached its screen cannot pass on the texts behind it.
struct Heading {
  const char* screen;
  const char* spanish;
  const char* english;
};
const Heading kHeadings[] = {
    {"Victory", "¡Victoria!", "Victory!"},
    {"Defeat", "Derrota", "Defeat"},
    {"Menu", "¡Jugar!", "Play!"},
    {"SurvivalBoard", "El abismo", "The abyss"},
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
      case Open::MenuPastTheFirstWorld:
        // A player in the second world, who has not shared the first yet: the Share button shows.
        state->levelsProgress.indexLastLevel = ConstantsDM::LEVELS_PER_WORLD;
        return OpenMenu() != nullptr && eng::UiTest::FindPath("CanvasUI/ButtonShare")->activeInHierarchy();
      case Open::TestingPanel:
        if (!OpenMenu()) return false;
        NotificationCenter::DefaultCenter()->PostNotification(nullptr, "OpenCanvasTesting");
        Frames(2, kFrame);
        return eng::UiTest::FindPath("CanvasUI/CanvasTesting")->activeInHierarchy();
      case Open::Prize:
        // Coins from the daily rewards, over the menu, as the rewards panel gives them.
        if (!OpenMenu()) return false;
        ManagePrizes::LoadGotPrize({PrizeUnit(PrizeTypes::COINS, 250)}, PrizeOriginTypes::DAILY_REWARDS, false);
        Frames(90, kFrame);
        return eng::UiTest::FindPath("CanvasGotPrize") != nullptr;
      case Open::Collection:
        menu = OpenMenu();
        if (!menu || !GoTo(c.zone)) return false;
        state->isFirstTimeTraining = false;  // the trainer's first-visit dialog is its own case
        state->isFirstTimeTreasure = false;  // and so is the bank master's
        state->isFirstTimeWarriors = false;  // and the oracle master's
        if (!OpenScreen(c.entry, c.scene, std::string("Zone") + c.zone)) return false;
        Frames(30, kFrame);
        return true;
      case Open::Entry: {
        // A menu entry by its path; one inside a zone is tapped once the zone is in view.
        menu = OpenMenu();
        const std::string path = c.entry;
        if (!menu || (path.rfind("Zone", 0) == 0 && !GoTo(path.substr(4, path.find('/') - 4)))) return false;
        if (!eng::UiTest::ClickPath(path)) return false;
        Frames(30, kFrame);
        return eng::SceneManager::IsSceneLoaded(c.scene);
      }
      case Open::Shop:
        if (!OpenMenu() || !GoTo("Tienda") || !eng::UiTest::ClickPath(std::string("ZoneTienda/") + c.entry))
          return false;
        Frames(30, kFrame);
        return eng::SceneManager::IsSceneLoaded(c.scene);
      case Open::Survival: {
        // The survival entry: before the second world, on the first open visit, or the board of a later one.
        const std::string visit = c.entry;
        state->levelsProgress.indexLastLevel = visit == "gate" ? 0 : 26;
        state->isFirstTimeSurvival = visit != "board";
        state->lastWorldShared = 1;  // the menu's share offer of a new world is a case of the menu's own
        if (!OpenMenu() || !eng::UiTest::ClickPath("ZoneJugar/ButtonSurvival")) return false;
        Frames(300, kFrame);  // the board has dropped in, the text is typed out
        return eng::UiTest::FindPath("CanvasUI/CanvasSurvival")->activeInHierarchy();
      }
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
        if (c.open == Open::BattleWon || c.open == Open::BattleLost) {
          const bool won = c.open == Open::BattleWon;
          if (won) NotificationCenter::DefaultCenter()->PostNotification(nullptr, Msg::GameSuccess);
          else NotificationCenter::DefaultCenter()->PostNotification(nullptr, Msg::GameOver, Msg::GAME_OVER_FORTRESS_DESTROYED);
          // The panel slides in and counts its payout up (a defeat first offers a revive).
          Frames(60 * 12, kFrame);
          eng::GameObject* shown = eng::GameObject::FindByName(won ? "CanvasSuccess" : "CanvasGameOver");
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
  std::vector<std::string> tooBig, faint, onPlate, shownTexts;
  for (size_t i = 0; i < list.commands.size(); ++i) {
    const eng::UiDrawCommand& t = list.commands[i];
    if (t.kind != eng::UiDrawKind::Text || t.color.a < 0.5f) continue;
    if (t.text.find_first_not_of(" \n\t") == std::string::npos) continue;
    const eng::Vector2 centre{t.rect.x + t.rect.width / 2, t.rect.y + t.rect.height / 2};
    // A row scrolled out of its list's view is not shown.
    if (t.clip && !Inside(t.clipRect, centre)) continue;
    if (IsKnown(c.name, t.text)) continue;
    ++checked;
    shownTexts.push_back(t.text);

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
  for (const Heading& h : kHeadings) {
    if (c.name != std::string(h.screen)) continue;
    EXPECT_NE(std::find(shownTexts.begin(), shownTexts.end(), language == 0 ? h.spanish : h.english), shownTexts.end())
        << c.name << " did not show its heading";
  }
  for (const OnAPlate& p : kOnAPlate) {
    if (c.name != std::string(p.screen)) continue;
    EXPECT_NE(std::find(onPlate.begin(), onPlate.end(), p.object), onPlate.end())
        << p.object << " has no picture of its own behind it";
  }
  for (const std::string& s : tooBig) ADD_FAILURE() << c.name << " does not fit: " << s;
  for (const std::string& s : faint) ADD_FAILURE() << c.name << " is faint: " << s;
}

bool Overlap(const eng::UiRect& a, const eng::UiRect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}
eng::GameObject* RootOf(eng::GameObject* go) {
  while (go && go->parent()) go = go->parent();
  return go;
}
// What a player taps or reads a count from under a picture: a working button, or the
// currency bar.
std::string TappedOrCounted(eng::GameObject* go) {
  for (eng::GameObject* at = go; at; at = at->parent()) {
    if (auto* b = at->GetComponent<eng::Button>(); b && b->interactable && b->enabled()) return "button " + at->name;
    if (at->name == "Bar" && RootOf(at)->name == "CanvasCoins") return "the currency bar";
  }
  return "";
}

// The notice that progress is not being saved, brought up over each screen by a save that
// fails: it is drawn last, every reason's words fit its strip and read on its plate, and
// it lies over no button and not over the currency bar.
TEST_P(Legibility, TheNoticeThatProgressIsNotSavedReadsAndCoversNoButtonOrCount) {
  const auto& [c, language] = GetParam();
  ASSERT_TRUE(Bring(c, language)) << c.name;
  EstadoJuego* saving = EstadoJuego::estadoJuego.get();
  ASSERT_NE(saving, nullptr);
  std::error_code ec;
  std::filesystem::remove(saving->rutaArchivo, ec);
  std::filesystem::create_directories(saving->rutaArchivo);  // a folder where the save goes
  saving->Guardar();
  Frames(1, kFrame);
  eng::Canvas::ForceUpdateCanvases();
  eng::UiDrawList list;
  eng::Ui::BuildDrawList(list);

  const eng::UiDrawCommand* plate = nullptr;
  const eng::UiDrawCommand* words = nullptr;
  size_t firstOfNotice = list.commands.size();
  for (size_t i = 0; i < list.commands.size(); ++i) {
    const eng::UiDrawCommand& cmd = list.commands[i];
    const auto* g = static_cast<const eng::Graphic*>(cmd.source);
    if (!g || RootOf(g->gameObject())->name != "SaveNotice") continue;
    firstOfNotice = std::min(firstOfNotice, i);
    (cmd.kind == eng::UiDrawKind::Text ? words : plate) = &cmd;
  }
  ASSERT_NE(plate, nullptr) << c.name << ": the notice is not shown";
  ASSERT_NE(words, nullptr);
  EXPECT_EQ(words->text, language == 0 ? SaveNotice::WordsFor(SaveFile::NotSavedWhy::SaveNotAFile).spanish
                                       : SaveNotice::WordsFor(SaveFile::NotSavedWhy::SaveNotAFile).english);

  for (SaveFile::NotSavedWhy why :
       {SaveFile::NotSavedWhy::AnotherCopy, SaveFile::NotSavedWhy::SaveUnreadable, SaveFile::NotSavedWhy::SaveNotAFile,
        SaveFile::NotSavedWhy::SaveDamaged, SaveFile::NotSavedWhy::FolderReadOnly, SaveFile::NotSavedWhy::DiskFull,
        SaveFile::NotSavedWhy::WriteFailed}) {
    const SaveNotice::Words w = SaveNotice::WordsFor(why);
    const std::string& text = language == 0 ? w.spanish : w.english;
    const eng::Vector2 need = font.Measure(text, words->fontSize, words->richText, words->bold, words->rect.width);
    EXPECT_LE(need.x, words->rect.width + 1) << text;
    EXPECT_LE(need.y * words->lineSpacing, words->rect.height + 1) << text;
  }
  EXPECT_GE(Contrast(words->color, plate->color), kLeastContrast);

  // A picture wholly under a solid plain one drawn later (another screen's backdrop) is not seen.
  auto hidden = [&](size_t i) {
    // Only what lies on the screen can be seen: a button poking past its edge is
    // hidden when its on-screen part is covered.
    eng::UiRect r = list.commands[i].rect;
    const float right = std::min(r.x + r.width, 1920.f), top = std::min(r.y + r.height, 1080.f);
    r.x = std::max(r.x, 0.f);
    r.y = std::max(r.y, 0.f);
    r.width = right - r.x;
    r.height = top - r.y;
    for (size_t j = i + 1; j < firstOfNotice; ++j) {
      const eng::UiDrawCommand& over = list.commands[j];
      if (over.kind == eng::UiDrawKind::Text || !over.sprite.empty() || over.hole || over.color.a < 0.95f ||
          over.fillMethod != eng::UiFillMethod::None)
        continue;
      if (over.rect.x <= r.x && over.rect.y <= r.y && over.rect.x + over.rect.width >= r.x + r.width &&
          over.rect.y + over.rect.height >= r.y + r.height)
        return true;
    }
    return false;
  };
  for (size_t i = 0; i < firstOfNotice; ++i) {
    const eng::UiDrawCommand& cmd = list.commands[i];
    const auto* g = static_cast<const eng::Graphic*>(cmd.source);
    if (!g || cmd.color.a < 0.05f || !Overlap(cmd.rect, plate->rect)) continue;
    if ((cmd.clip && !Overlap(cmd.clipRect, plate->rect)) || hidden(i)) continue;
    const std::string covered = TappedOrCounted(g->gameObject());
    EXPECT_EQ(covered, "") << c.name << ": the notice lies over " << Describe(cmd);
  }
  for (size_t i = firstOfNotice; i < list.commands.size(); ++i) {
    const auto* g = static_cast<const eng::Graphic*>(list.commands[i].source);
    EXPECT_TRUE(g && RootOf(g->gameObject())->name == "SaveNotice")
        << "drawn over the notice: " << Describe(list.commands[i]);
  }
}

// Where the notice stands on the menu, for players whose menus show different buttons:
// its rectangle lies over none that the player can press, in either language.
struct MenuPlayer {
  const char* name;
  int lastLevel;     // the furthest level reached
  int worldsShared;  // the worlds the player has already told others about
  bool shares;       // the menu shows the Share button
};
const MenuPlayer kMenuPlayers[] = {
    {"FirstWorld", 0, 0, false},
    {"SecondWorld", ConstantsDM::LEVELS_PER_WORLD, 0, true},
    {"LastWorld", ConstantsDM::LEVELS_PER_WORLD * (ConstantsDM::NUM_WORLDS - 1) + 5, 0, true},
    {"SecondWorldShared", ConstantsDM::LEVELS_PER_WORLD, 1, false},
};

class NoticeOnTheMenu : public CollectionTest, public testing::WithParamInterface<std::tuple<MenuPlayer, int>> {};

TEST_P(NoticeOnTheMenu, LiesOverNoButtonThePlayerCanPress) {
  const auto& [player, language] = GetParam();
  state = State(language);
  state->levelsProgress.indexLastLevel = player.lastLevel;
  state->lastWorldShared = player.worldsShared;
  ASSERT_NE(OpenMenu(), nullptr);
  std::error_code ec;
  std::filesystem::remove(state->rutaArchivo, ec);
  std::filesystem::create_directories(state->rutaArchivo);  // a folder where the save goes
  state->Guardar();
  Frames(1, kFrame);
  const SaveNotice* notice = SaveNotice::saveNotice.get();
  ASSERT_NE(notice, nullptr);
  ASSERT_TRUE(notice->banner && notice->banner->activeInHierarchy()) << "the notice is not shown";
  eng::Canvas::ForceUpdateCanvases();
  const eng::Rect at = eng::RectTransform::Of(notice->banner.get())->screenRect();
  const eng::Rect screen{0, 0, 1920, 1080};
  auto overlap = [](const eng::Rect& a, const eng::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
  };
  ASSERT_TRUE(overlap(at, screen));

  std::vector<std::string> pressable;
  for (eng::Button* button : eng::FindObjectsOfType<eng::Button>()) {
    eng::GameObject* go = button->gameObject();
    if (!button->enabled() || !button->interactable || !go->activeInHierarchy()) continue;
    const eng::Rect r = eng::RectTransform::Of(go)->screenRect();
    if (!overlap(r, screen)) continue;  // a zone's entries out of view
    pressable.push_back(go->name);
    EXPECT_FALSE(overlap(r, at)) << player.name << ": the notice (" << at.x << ", " << at.y << ", " << at.width
                                 << "x" << at.height << ") lies over " << go->name << " (" << r.x << ", " << r.y
                                 << ", " << r.width << "x" << r.height << ")";
  }
  const bool shareShown = std::find(pressable.begin(), pressable.end(), "ButtonShare") != pressable.end();
  EXPECT_EQ(shareShown, player.shares);
  // The menu's own entries were among those checked: the play button and the bottom bar's four.
  EXPECT_NE(std::find(pressable.begin(), pressable.end(), "ButtonPlay"), pressable.end());
  EXPECT_GE(pressable.size(), 6u);
}

INSTANTIATE_TEST_SUITE_P(Players, NoticeOnTheMenu,
                         testing::Combine(testing::ValuesIn(kMenuPlayers), testing::Values(0, 1)),
                         [](const testing::TestParamInfo<std::tuple<MenuPlayer, int>>& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) == 0 ? "Spanish" : "English");
                         });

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
