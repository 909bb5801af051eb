/*
 * Checks which text a label shows before and after its first frame, depending on the game state's
 * language and on whether code has already filled the label. Each test sets the language first,
 * then builds a label and its controller, optionally calls UpdateMLTexts, and steps the engine so
 * that the controller starts. The language reaches the controller through the static EstadoJuego
 * pointer, so it must be in place before the label is updated or started. The main rule under test
 * is that texts given by code are not replaced by the authored ones when the label starts.
 */
#include <gtest/gtest.h>

#include <eng/core.h>

#include <optional>
#include <string>

#include "DMComponents/MultiLangText.h"
#include "DMComponents/MultiLangTextController.h"
#include "Managers/EstadoJuego.h"
#include "support/temp_dir.h"

namespace {

constexpr int kSpanish = 0;
constexpr int kEnglish = 1;

class MultiLangTextTest : public ::testing::Test {
 protected:
  // A game state reads (and locks) its data folder as it wakes: one of the test's own.
  void SetUp() override {
    // The path has to be set before a game state is created, because the state reads its folder
    // while waking.
    eng::Engine::Reset();
    EstadoJuego::persistentDataPath = dataDir_.path().string();
  }
  void TearDown() override {
    // Objects go before the path is cleared. The folder itself is a member of the fixture, so it
    // outlives this call.
    eng::Engine::Reset();
    EstadoJuego::persistentDataPath.clear();
  }

  // A game state with the given language, or none at all.
  static void SetLanguage(std::optional<int> language) {
    if (!language) {
      EstadoJuego::estadoJuego = nullptr;
      return;
    }
    auto* state = eng::GameObject::Create("EstadoJuego")->AddComponent<EstadoJuego>();
    // Set after AddComponent, so it replaces whatever language the state settled on while waking.
    state->languageDetected = *language;
    EstadoJuego::estadoJuego = state;
  }

  // An authored label, "Hola" in Spanish, with its controller; not started yet.
  static MultiLangTextController* Label(const std::string& english = "Hello", bool active = true) {
    auto* go = eng::GameObject::Create("Label");
    // Switched off before the components are added, so an inactive label has never been active
    // when a test fills it.
    go->SetActive(active);
    auto* text = go->AddComponent<MultiLangText>();
    text->text = "Hola";
    text->englishText = english;
    // Added after the text, so the controller finds its label on the same object.
    return go->AddComponent<MultiLangTextController>();
  }
  static const std::string& Shown(MultiLangTextController* c) { return c->GetComponent<MultiLangText>()->text; }
  static void FirstFrame() { eng::Engine::Step(1.0 / 60); }

 private:
  testsupport::OwnDataFolder dataDir_{"vellmora-labels"};
};

TEST_F(MultiLangTextTest, LabelShowsTheDetectedLanguage) {
  enum class Before { Nothing, UpdateAuthored, UpdateWithCodeTexts };
  struct Case {
    const char* what;
    std::optional<int> language;
    std::string englishText;
    Before before;  // what code does before the label's first frame
    std::string shownBefore, shownAfter;
  };
  const Case cases[] = {
      {"spanish keeps the authored text", kSpanish, "Hello", Before::Nothing, "Hola", "Hola"},
      {"spanish: UpdateMLTexts() leaves it untouched", kSpanish, "Hello", Before::UpdateAuthored, "Hola", "Hola"},
      {"spanish: code texts show the spanish one", kSpanish, "Hello", Before::UpdateWithCodeTexts, "Código", "Código"},
      {"english switches at start", kEnglish, "Hello", Before::Nothing, "Hola", "Hello"},
      {"english: UpdateMLTexts() switches at once", kEnglish, "Hello", Before::UpdateAuthored, "Hello", "Hello"},
      {"english: code texts survive the start", kEnglish, "Hello", Before::UpdateWithCodeTexts, "Code", "Code"},
      {"english with an empty englishText shows nothing", kEnglish, "", Before::Nothing, "Hola", ""},
      {"no game state counts as english", std::nullopt, "Hello", Before::Nothing, "Hola", "Hello"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Drops the previous case's label and game state, so each case starts with its own language.
    eng::Engine::Reset();
    SetLanguage(k.language);
    MultiLangTextController* c = Label(k.englishText);
    // The controller already knows its label before the first frame, which is what lets code fill
    // the text that early.
    ASSERT_NE(c->myMLText.get(), nullptr);
    EXPECT_FALSE(c->hasBeenUpdated);
    if (k.before == Before::UpdateAuthored) c->UpdateMLTexts();
    if (k.before == Before::UpdateWithCodeTexts) c->UpdateMLTexts("Código", "Code");
    // Either form of the call raises the flag at once, before the label starts.
    EXPECT_EQ(c->hasBeenUpdated, k.before != Before::Nothing);
    EXPECT_EQ(Shown(c), k.shownBefore);
    FirstFrame();
    EXPECT_EQ(Shown(c), k.shownAfter);
  }
}

TEST_F(MultiLangTextTest, CodeTextsAfterTheStartReplaceTheLabel) {
  SetLanguage(kEnglish);
  MultiLangTextController* c = Label();
  FirstFrame();
  c->UpdateMLTexts("Monedas: 5", "Coins: 5");
  EXPECT_EQ(Shown(c), "Coins: 5");
  // A further frame must not bring the authored English text back over the code text.
  FirstFrame();
  EXPECT_EQ(Shown(c), "Coins: 5");
}

TEST_F(MultiLangTextTest, LabelFilledBeforeItsObjectWasEverActiveKeepsTheCodeText) {
  SetLanguage(kEnglish);
  MultiLangTextController* c = Label("Hello", /*active=*/false);
  c->UpdateMLTexts("Código", "Code");
  EXPECT_EQ(Shown(c), "Code");
  // The first activation comes only after the text was filled, so the label's start runs late and
  // still has to leave "Code" alone.
  c->gameObject()->SetActive(true);
  FirstFrame();
  EXPECT_EQ(Shown(c), "Code");
}

TEST_F(MultiLangTextTest, ControllerWithoutALabelDoesNothing) {
  SetLanguage(kEnglish);
  auto* c = eng::GameObject::Create("Bare")->AddComponent<MultiLangTextController>();
  c->UpdateMLTexts("Hola", "Hello");
  c->UpdateMLTexts();
  FirstFrame();
  EXPECT_EQ(c->myMLText.get(), nullptr);
  // The flag records the call, not a change of text, so it is raised even with no label to fill.
  EXPECT_TRUE(c->hasBeenUpdated);
}

}  // namespace
