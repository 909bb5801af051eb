// The fairground host: how long a message takes before its first character,
// the picture shown while speaking and after, and which lines it says.
#include <eng/core.h>
#include <eng/render.h>
#include <eng/ui.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../Presentation/PresentationFixture.h"
#include "DMComponents/MultiLangText.h"
#include "DMComponents/MultiLangTextController.h"
#include "Minigames/FerianteMessageManager.h"
#include "UI/UiKit.h"
#include "scenes/FairgroundHost.h"
#include "support/art_keys.h"

namespace {

constexpr double kFrame = 1.0 / 60;

// Four lines a kind and language, each naming its kind, language and place.
FerianteLines NumberedLines() {
  FerianteLines lines;
  for (std::size_t k = 0; k < kFerianteKinds.size(); ++k)
    for (int i = 0; i < 4; ++i) {
      lines.lists[k].spanish.push_back(std::string(kFerianteKinds[k].key) + " es " + std::to_string(i));
      lines.lists[k].english.push_back(std::string(kFerianteKinds[k].key) + " en " + std::to_string(i));
    }
  return lines;
}

class FairgroundHostTest : public PresentationTest {
 protected:
  FerianteMessageManager* Host(int language, FerianteLines lines = NumberedLines()) {
    state = MakeState(language);
    eng::GameObject* canvas = ui::OverlayCanvas("Canvas");
    FerianteMessageManager* host = scenes::BuildFairgroundHost(canvas);
    host->SetLines(lines);
    Frames(1, kFrame);
    return host;
  }
  static eng::Text* Line(FerianteMessageManager* host) { return host->ferianteText->GetComponent<MultiLangText>(); }
  // What the player reads: the characters that are not transparent.
  static std::string Visible(FerianteMessageManager* host) {
    std::string out;
    for (const eng::TextRun& run : Line(host)->Runs())
      if (run.color.a > 0) out += run.text;
    return out;
  }
  static float BubbleAlpha(FerianteMessageManager* host) {
    return host->baseText->GetComponent<eng::Image>()->color.a;
  }
  // Runs frames until the first character shows; the game time it took.
  static double UntilFirstCharacter(FerianteMessageManager* host) {
    double t = 0;
    for (int i = 0; i < 200 && Visible(host).empty(); ++i) {
      Frames(1, kFrame);
      t += kFrame;
    }
    return t;
  }
  // Runs frames until the line is typed out; the frames it took.
  static int UntilTyped(FerianteMessageManager* host) {
    int frames = 0;
    while (frames < 400 && Line(host)->text.find("<color") != std::string::npos) {
      Frames(1, kFrame);
      ++frames;
    }
    return frames;
  }
  EstadoJuego* state = nullptr;
};

TEST_F(FairgroundHostTest, TheFirstCharacterShowsAfterTheBubbleHasFadedIn) {
  FerianteMessageManager* host = Host(1);
  eng::GameObject* bubble = host->baseText.get();
  ASSERT_FALSE(bubble->activeSelf());

  // Hidden before: 0.5 s of fading in. Showing before: 0.2 s out, 0.2 s pause, 0.5 s in.
  struct Case {
    const char* what;
    double firstCharacter;
  };
  const Case cases[] = {{"bubble hidden", 0.5}, {"bubble showing", 0.9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Line(host)->text = "the last line";
    host->StartCoroutine(host->ShowText(false, FerianteMessageType::Welcome));
    // At once: the cheerful picture and an empty line.
    EXPECT_TRUE(host->ferianteFeliz->activeSelf());
    EXPECT_FALSE(host->ferianteIdle->activeSelf());
    EXPECT_EQ(Line(host)->text, "");
    const double t = UntilFirstCharacter(host);
    EXPECT_NEAR(t, c.firstCharacter, 1.5 * kFrame);
    EXPECT_TRUE(bubble->activeSelf());
    EXPECT_FLOAT_EQ(BubbleAlpha(host), 1);
    // Then a character a frame (the typewriter's first frame shows two):
    // "Welcome en N" has 12.
    EXPECT_LE(Visible(host).size(), 2u);
    EXPECT_NEAR(UntilTyped(host), 10, 1);
    EXPECT_EQ(Line(host)->text.rfind("Welcome en ", 0), 0u) << Line(host)->text;
  }
}

TEST_F(FairgroundHostTest, TheBubbleFadesInFromTransparent) {
  FerianteMessageManager* host = Host(1);
  host->StartCoroutine(host->ShowText(false, FerianteMessageType::Reward));
  Frames(15, kFrame);  // a quarter second of the half second
  EXPECT_TRUE(host->baseText->activeSelf());
  EXPECT_GT(BubbleAlpha(host), 0.35f);
  EXPECT_LT(BubbleAlpha(host), 0.65f);
  EXPECT_EQ(Visible(host), "");
}

TEST_F(FairgroundHostTest, HidingShowsTheIdlePictureAtOnceAndThenFadesTheBubble) {
  FerianteMessageManager* host = Host(1);
  host->StartCoroutine(host->ShowText(false, FerianteMessageType::Spinning));
  Frames(60, kFrame);
  ASSERT_TRUE(host->ferianteFeliz->activeSelf());
  ASSERT_FALSE(Visible(host).empty());

  host->StartCoroutine(host->HideText());
  // Before any frame: idle, while the bubble is still fully there.
  EXPECT_TRUE(host->ferianteIdle->activeSelf());
  EXPECT_FALSE(host->ferianteFeliz->activeSelf());
  EXPECT_TRUE(host->baseText->activeSelf());
  EXPECT_FLOAT_EQ(BubbleAlpha(host), 1);
  Frames(6, kFrame);
  EXPECT_LT(BubbleAlpha(host), 1);
  EXPECT_TRUE(host->baseText->activeSelf());
  Frames(9, kFrame);  // 0.25 s in all
  EXPECT_FALSE(host->baseText->activeSelf());
  EXPECT_TRUE(host->ferianteIdle->activeSelf());
}

TEST_F(FairgroundHostTest, OnlyTheLineOfThePlayersLanguageShows) {
  struct Case {
    int language;
    const char* prefix;
  };
  const Case cases[] = {{0, "Goodbye es "}, {1, "Goodbye en "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefix);
    NewRun();
    FerianteMessageManager* host = Host(c.language);
    host->StartCoroutine(host->ShowText(true, FerianteMessageType::Goodbye));
    // Asked for the idle picture, the host speaks with it.
    EXPECT_TRUE(host->ferianteIdle->activeSelf());
    EXPECT_FALSE(host->ferianteFeliz->activeSelf());
    Frames(30 + 40, kFrame);
    EXPECT_EQ(Line(host)->text.rfind(c.prefix, 0), 0u) << Line(host)->text;
  }
}

TEST_F(FairgroundHostTest, TheTwoLanguagesAreDrawnIndependently) {
  FerianteMessageManager* host = Host(1);
  std::set<std::pair<std::string, std::string>> pairs;
  for (int i = 0; i < 400; ++i)
    pairs.emplace(host->GetRandomSpanish(FerianteMessageType::ExtraRound).value_or("none"),
                  host->GetRandomEnglish(FerianteMessageType::ExtraRound).value_or("none"));
  // Every Spanish line meets every English one: 16 pairs, not the 4 of one shared draw.
  EXPECT_EQ(pairs.size(), 16u);
  for (const auto& [es, en] : pairs) {
    EXPECT_EQ(es.rfind("ExtraRound es ", 0), 0u) << es;
    EXPECT_EQ(en.rfind("ExtraRound en ", 0), 0u) << en;
  }
}

TEST_F(FairgroundHostTest, AnUnknownKindOrAnEmptyListHasNoLine) {
  FerianteLines lines = NumberedLines();
  lines.lists[2].english.clear();
  FerianteMessageManager* host = Host(1, lines);
  const auto unknown = static_cast<FerianteMessageType>(7);
  EXPECT_EQ(host->GetMessageList(unknown), nullptr);
  EXPECT_EQ(host->GetRandomSpanish(unknown), std::nullopt);
  EXPECT_EQ(host->GetRandomEnglish(unknown), std::nullopt);
  EXPECT_EQ(host->GetRandomEnglish(FerianteMessageType::Reward), std::nullopt);
  EXPECT_NE(host->GetRandomSpanish(FerianteMessageType::Reward), std::nullopt);
  ASSERT_NE(host->GetMessageList(FerianteMessageType::Goodbye), nullptr);
  EXPECT_EQ(host->GetMessageList(FerianteMessageType::Goodbye)->spanish.front(), "Goodbye es 0");

  // Nothing to say: the bubble still shows, empty.
  host->StartCoroutine(host->ShowText(false, FerianteMessageType::Reward));
  Frames(60, kFrame);
  EXPECT_TRUE(host->baseText->activeSelf());
  EXPECT_EQ(Line(host)->text, "");
  EXPECT_TRUE(errors.empty());
}

TEST_F(FairgroundHostTest, ThePlayersNameShowsAsTyped) {
  FerianteLines lines = NumberedLines();
  lines.lists[0].english = {"Welcome, playerName!"};
  FerianteMessageManager* host = Host(1, lines);
  state->equipment.playerName = "<b>Ana</b>";
  host->StartCoroutine(host->ShowText(false, FerianteMessageType::Welcome));
  Frames(30, kFrame);
  UntilTyped(host);
  EXPECT_EQ(Visible(host), "Welcome, <b>Ana</b>!");
}

// The host's two pictures and the bubble are drawings of the game's data.
TEST_F(FairgroundHostTest, TheHostIsDrawnFromTheGamesArt) {
  eng::ArtLibrary::Default().SetDataDirectory(VELLMORA_TEST_DATA_DIR);
  FerianteMessageManager* host = Host(1);
  const std::vector<std::string> keys = testsupport::SpriteKeys(host->gameObject());
  EXPECT_EQ(keys, (std::vector<std::string>{"fairground/host_cheerful", "fairground/host_idle", "fairground/bubble"}));
  EXPECT_EQ(testsupport::ExpectDescribed(keys), 0);
}

}  // namespace
