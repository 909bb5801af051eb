#pragma once
// The campaign map opened on the authored content, a game state of a chosen
// campaign position, a sound manager and a fixed frame clock.
#include <eng/open_url.h>
#include <eng/render.h>

#include <memory>
#include <set>
#include <string>

#include "support/content.h"
#include "../Presentation/PresentationFixture.h"
#include "Scriptables/Levels.h"
#include "Services/Analytics.h"
#include "UI/ManageStageSelectScene.h"
#include "content/ContentLoader.h"
#include "content/Startup.h"
#include "scenes/Scenes.h"
#include "scenes/StageSelectScene.h"

class MapTest : public PresentationTest {
 protected:
  static constexpr double kFrame = 1.0 / 60;

  static void SetUpTestSuite() {
    testsupport::UseAuthoredContent();
  }

  void SetUp() override {
    PresentationTest::SetUp();
    ASSERT_NE(Content::Current(), nullptr);
    scenes::RegisterAll();
    NewState();
  }

  // A returning player (the first visit is behind) at the start of the campaign.
  void NewState(int language = 1) {
    NewRun();
    eng::urlOpener = [this](const std::string& a) { opened.push_back(a); };
    MakeSoundManager();
    state = MakeState(language);
    state->isFirstTime = false;
  }

  // Opens the map at campaign position `last` (indexLastLevel) of lap `laps`.
  void Open(int last, int laps = 0) {
    state->levelsProgress.indexLastLevel = last;
    state->levelsProgress.indexCurrentGameLevel = last;
    state->levelsProgress.laps = laps;
    saves0 = state->saveRequests;
    ASSERT_TRUE(eng::SceneManager::LoadScene(scenes::kStageSelectScene));
    Frames(1, kFrame);
    ASSERT_NE(Map(), nullptr);
  }

  static ManageStageSelectScene* Map() {
    auto all = eng::FindObjectsOfType<ManageStageSelectScene>(true);
    return all.empty() ? nullptr : all.front();
  }
  static const Levels& Campaign() { return Content::Current()->levels; }

  // Stop `i` of the style on show.
  static eng::GameObject* Stop(int i) {
    eng::GameObject* world = Map()->currentWorld.get();
    return world ? world->Find("Stops/Stop" + std::to_string(i)) : nullptr;
  }
  static std::string StopPath(int i) {
    return "Canvas/ScrollView/Viewport/Content/" + Map()->currentWorld->name + "/Stops/Stop" + std::to_string(i);
  }
  static bool Active(const std::string& path) {
    eng::GameObject* go = eng::UiTest::FindPath(path);
    return go && go->activeInHierarchy();
  }
  static std::string TextOf(const std::string& path) {
    eng::GameObject* go = eng::UiTest::FindPath(path);
    auto* t = go ? go->GetComponent<eng::Text>() : nullptr;
    return t ? t->text : "<missing " + path + ">";
  }
  // Every text the UI draws now.
  static std::set<std::string> DrawnTexts() {
    eng::UiDrawList list;
    eng::Ui::BuildDrawList(list);
    std::set<std::string> texts;
    for (const eng::UiDrawCommand& c : list.commands)
      if (c.kind == eng::UiDrawKind::Text) texts.insert(c.text);
    return texts;
  }
  static int Count(const std::string& event) {
    int n = 0;
    for (const auto& e : Analytics::events()) n += e.name == event;
    return n;
  }
  static const AnalyticsEvent* Last(const std::string& event) {
    const AnalyticsEvent* found = nullptr;
    for (const auto& e : Analytics::events())
      if (e.name == event) found = &e;
    return found;
  }

  EstadoJuego* state = nullptr;
  int saves0 = 0;
  std::vector<std::string> opened;
};
