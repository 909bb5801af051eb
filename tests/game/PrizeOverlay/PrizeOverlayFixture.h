#pragma once
// The prize overlay opened over the widget gallery with small catalogs, the
// way an opener hands a pool over, on the fixed frame clock.
#include <eng/audio.h>
#include <eng/core.h>
#include <eng/ui.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "DMComponents/MultiLangText.h"
#include "Domain/Relic.h"
#include "Managers/Messages.h"
#include "Managers/NotificationCenter.h"
#include "Scriptables/Cards.h"
#include "Scriptables/Units.h"
#include "UI/ManageCanvasGotPrize.h"
#include "Utils/ManagePrizes.h"
#include "game/Presentation/PresentationFixture.h"
#include "scenes/PrizeOverlayScenes.h"
#include "scenes/Scenes.h"
#include "scenes/WidgetGallery.h"

// Counts the "RefreshCoins" posts.
class RefreshCoinsCounter : public eng::Component {
 public:
  int count = 0;
  void Start() override {
    RegisterMessage(Msg::RefreshCoins, [this] { ++count; });
    NotificationCenter::DefaultCenter()->AddObserver(this, Msg::RefreshCoins);
  }
};

class PrizeOverlayTest : public PresentationTest {
 protected:
  static constexpr double kFrame = 1.0 / 60;

  void SetUp() override {
    PresentationTest::SetUp();
    eng::AudioLibrary::Default().SetDataDirectory(VELLMORA_TEST_DATA_DIR);
    scenes::RegisterAll();
  }

  // The game state in `language`, the small catalogs, a sound manager, the
  // gallery underneath and a listener of "RefreshCoins".
  void Start(int language = 1) {
    state = MakeState(language);
    MakeSoundManager();
    for (int id = 0; id < 3; ++id) {
      Unit u;
      u.id = id;
      u.name = "Unit" + std::to_string(id);
      u.unitName = "Guerrero " + std::to_string(id);
      u.unitNameEN = "Warrior " + std::to_string(id);
      u.necessaryCards = 10;
      u.icoPrefabRef = "units/Unit" + std::to_string(id) + "/icon";
      u.prizePrefab = "UnitCard" + std::to_string(id);
      units.units.push_back(u);
    }
    for (int id = 0; id < 3; ++id) {
      Card c;
      c.id = id;
      c.cardName = "Spell " + std::to_string(id);
      c.cardNameES = "Hechizo " + std::to_string(id);
      c.cardSprite = "cards/Spell" + std::to_string(id);
      c.cardPrize = "SpellCard" + std::to_string(id);
      cards.cards.push_back(c);
    }
    state->units = &units;
    state->cards = &cards;
    ASSERT_TRUE(eng::SceneManager::LoadScene(scenes::kWidgetGalleryScene));
    counter = eng::GameObject::Create("Counter")->AddComponent<RefreshCoinsCounter>();
    // (Listeners go with every engine reset.)
    eng::SceneManager::sceneUnloaded().Add([this](eng::Scene& s) { unloaded.push_back(s.name()); });
    eng::Engine::Step(kFrame);
  }

  const Unit* UnitAt(int id) const { return &units.units[std::size_t(id)]; }
  const Card* CardAt(int id) const { return &cards.cards[std::size_t(id)]; }
  static PrizeUnit Coins(int amount) { return PrizeUnit(PrizeTypes::COINS, amount); }
  PrizeUnit UnitCard(int id) const { return PrizeUnit(PrizeTypes::UNIT_CARD, UnitAt(id), UnitAt(id)->prizePrefab); }
  PrizeUnit SpellCard(int id) const { return PrizeUnit(PrizeTypes::SPELL_CARD, CardAt(id), CardAt(id)->cardPrize); }
  static PrizeUnit RelicPrize(Relic::RelicType type, int amount) {
    return PrizeUnit(PrizeTypes::RELICS, std::make_shared<Relic>(type, amount), "");
  }

  // Opens the overlay as every opener does and runs its first frame.
  void Open(const std::vector<PrizeUnit>& pool, PrizeOriginTypes origin, bool isChest = false) {
    ManagePrizes::LoadGotPrize(pool, origin, isChest);
    eng::Engine::Step(kFrame);
  }
  // Lets `seconds` pass, frame by frame.
  static void Run(double seconds) { Frames(int(std::lround(seconds / kFrame)), kFrame); }

  static eng::GameObject* Find(const std::string& path) { return eng::UiTest::FindPath("CanvasGotPrize/" + path); }
  static ManageCanvasGotPrize* Overlay() {
    eng::GameObject* canvas = eng::UiTest::FindPath("CanvasGotPrize");
    return canvas ? canvas->GetComponent<ManageCanvasGotPrize>() : nullptr;
  }
  static bool Shows(const std::string& path) {
    eng::GameObject* go = Find(path);
    return go && go->activeInHierarchy();
  }
  static std::string TextAt(const std::string& path) {
    eng::GameObject* go = Find(path);
    if (!go) return "<missing " + path + ">";
    auto* t = go->GetComponent<eng::Text>();
    return t ? t->text : "<no text at " + path + ">";
  }
  // Which view is on screen: "coins", "cards", "chest" or "" for none.
  static std::string View() {
    std::string shown;
    for (const auto& [path, name] : {std::pair{"GotCoins", "coins"}, {"GotCards", "cards"}, {"GotChest", "chest"}})
      if (Shows(path)) shown += shown.empty() ? name : std::string("+") + name;
    return shown;
  }
  // The card shown in the group view.
  static eng::GameObject* GroupCard() { return ManageCanvasGotPrize::ShownCard(Find("GotCards/Card/Holder")); }
  // The first text of a card (its name, or a relic's amount).
  static std::string CardText(eng::GameObject* card) {
    if (!card) return "<no card>";
    auto* t = card->GetComponentInChildren<eng::Text>(true);
    return t ? t->text : "<no text>";
  }
  // The volumes a sound was played at, in order.
  static std::vector<float> SoundsOf(const std::string& key) {
    std::vector<float> volumes;
    for (const eng::AudioEvent& e : Recorder().events())
      if (e.clip == key && e.kind == eng::AudioEvent::Kind::Play) volumes.push_back(e.volume);
    return volumes;
  }
  bool Unloaded(const std::string& name) const {
    for (const std::string& n : unloaded)
      if (n == name) return true;
    return false;
  }

  EstadoJuego* state = nullptr;
  RefreshCoinsCounter* counter = nullptr;
  Units units;
  Cards cards;
  std::vector<std::string> unloaded;
};
