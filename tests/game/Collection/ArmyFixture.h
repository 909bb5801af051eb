#pragma once
// The army screen opened from the menu, on a save that lives in a file, so a
// test can read back what the screen saved.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CollectionFixture.h"
#include "Managers/Messages.h"
#include "Managers/NotificationCenter.h"
#include "Managers/SaveFile.h"
#include "Scriptables/Units.h"
#include "Services/Analytics.h"
#include "UI/ManageCanvasWarriors.h"
#include "UI/UiKit.h"
#include "UI/UnitInfoUI.h"

class ArmyTest : public CollectionTest {
 protected:
  static constexpr const char* kRoot = "CanvasWarriors/Content/";

  void SetUp() override {
    CollectionTest::SetUp();
    FreshPlayer();
  }
  // A new player on a save file of its own: the first army and no coins.
  void FreshPlayer() {
    UseSaveFile();
    state = State();
    state->equipment.army = {62, -1, -1, -1};
    Analytics::Clear();
    posted.clear();
  }
  // The next case of a table: a new run with the save file gone.
  void Restart() {
    std::error_code ignored;
    std::filesystem::remove(state->rutaArchivo, ignored);
    std::filesystem::remove(SaveFile::BackupPath(state->rutaArchivo), ignored);
    NewRun();
    EstadoJuego::deviceUtcNow = [] { return DateTime::Utc(2026, 3, 4, 10, 0, 0); };
    scenes::RegisterAll();
    FreshPlayer();
  }

  // The menu, its team zone, then the warriors button; the screen's first frames.
  ManageCanvasWarriors* Open() {
    menu = OpenMenu();
    if (state->isFirstTime) PutTourAway();
    EXPECT_TRUE(GoTo("Equipo"));
    EXPECT_TRUE(eng::UiTest::ClickPath("ZoneEquipo/ButtonWarriors"));
    Frames(2, kFrame);
    WatchMessages({Msg::RefreshCoins, Msg::RefreshMainInfo});
    Recorder().Clear();
    return Screen();
  }
  static ManageCanvasWarriors* Screen() {
    eng::GameObject* go = eng::UiTest::FindPath("CanvasWarriors");
    return go ? go->GetComponent<ManageCanvasWarriors>() : nullptr;
  }
  static eng::GameObject* At(const std::string& path) {
    return eng::UiTest::FindPath(path.empty() ? "CanvasWarriors" : kRoot + path);
  }
  static bool Tap(const std::string& path) { return eng::UiTest::ClickPath(kRoot + path); }
  static bool Shown(const std::string& path) { return IsShown(At(path)); }
  static bool Interactable(const std::string& path) { return IsEnabled(At(path)); }
  static std::string Text(const std::string& path) { return ui::ShownText(At(path)); }
  // A list's card, hidden lists included.
  static eng::GameObject* Card(int unitId) {
    eng::GameObject* lists = At("UnitLists");
    return lists ? lists->FindInDescendants("UnitCard_" + std::to_string(unitId)) : nullptr;
  }
  static std::string CardText(int unitId) { return Card(unitId)->GetComponent<UnitInfoUI>()->countText->text; }

  // Shows the card's list with its tab, scrolls it into view and taps it.
  static bool TapCard(int unitId) {
    eng::GameObject* card = Card(unitId);
    if (!card) return false;
    for (int n = 0; n < 3; ++n) {
      eng::GameObject* list = At("UnitLists/UnitList" + std::to_string(n));
      if (card->IsChildOf(list) && !list->activeSelf()) Tap("ButtonList" + std::to_string(n));
    }
    auto* scroll = card->GetComponentInParent<eng::ScrollRect>();
    for (int step = 0; step <= 20; ++step) {
      scroll->SetHorizontalNormalizedPosition(float(step) / 20);
      if (eng::UiTest::Click(card)) return true;
    }
    return false;
  }

  // The army slots' remove buttons that can be pressed.
  static std::vector<bool> RemoveButtons() {
    std::vector<bool> out;
    for (int n = 0; n < 4; ++n) out.push_back(Interactable("ArmySlots/Slot" + std::to_string(n) + "/ButtonRemove"));
    return out;
  }

  // The save as the next launch reads it.
  static std::unique_ptr<EstadoJuego> Reloaded() {
    auto saved = std::make_unique<EstadoJuego>();
    saved->rutaArchivo = EstadoJuego::estadoJuego->rutaArchivo;
    EXPECT_TRUE(EstadoJuego::LoadFromFile(*saved));
    return saved;
  }

  static std::vector<std::string> Sounds() { return Recorder().PlayedKeys(); }

  static std::shared_ptr<Relic> AddRelic(Relic::RelicType type, int amount, int unitId = -1, int slot = -1) {
    auto relic = std::make_shared<Relic>(type, amount);
    relic->unitID = unitId;
    relic->slot = slot;
    EstadoJuego::estadoJuego->relics.push_back(relic);
    return relic;
  }
  // The relic list's rows on show, in order.
  static std::vector<eng::GameObject*> RelicRows() {
    std::vector<eng::GameObject*> rows;
    for (eng::GameObject* row : At("RelicsPanel/ScrollView/Viewport/Content")->children())
      if (!row->isBeingDestroyed()) rows.push_back(row);
    return rows;
  }
  static std::string RelicSlotSprite(int slot) {
    return At("PropsPanel/RelicSlots/Slot" + std::to_string(slot))->GetComponent<eng::Image>()->sprite;
  }

  UnitAttributes& Record(int id) { return state->unitAttributes[std::size_t(id)]; }
  void Owned(int id, int cards = 10) {
    Record(id).unlocked = true;
    Record(id).collectedCards = cards;
  }
};
