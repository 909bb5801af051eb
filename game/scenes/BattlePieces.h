#pragma once
#include <array>
#include <string>

#include "Game/ManageGameCards.h"
#include "Game/ManageGameUnits.h"

namespace eng {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace eng
namespace Content {
struct GameContent;
}
class Fortress;
class ManageGameBackgrounds;
class ManageGameCoins;
class ManageGameFortress;
class ManageGameMana;
class ManageGamePowerUps;
class RainSpawner;

// The pieces both battle scenes (the campaign's "GameScene" and survival's
// "SurvivalGameScene") are built from, in the order a scene builds them: the
// content and templates, the field and its camera, the heads-up canvas and its
// widgets, the card effects on the field and the shared battle managers wired
// to those widgets. Each builder makes its objects only; the caller keeps the
// order (component order on one object is the order things wake and update).
namespace scenes {

// The game state made when there is none, the content attached to it, and the
// units, shots, rains and pickups of the catalog registered as templates.
Content::GameContent* PrepareBattleContent();

// The field: the two fortress rows. The player's row holds one variant per
// catalog fortress (child i = fortress id i); the enemy's too when
// `enemyFortresses`, else it is left empty for the caller (survival's gate).
struct BattleStage {
  eng::GameObject* field = nullptr;
  eng::GameObject* playerRow = nullptr;
  eng::GameObject* enemyRow = nullptr;
  eng::GameObject* camera = nullptr;
};
BattleStage BuildBattleStage(const Content::GameContent* content, bool enemyFortresses);

// One fortress variant on `row` (switched off): its picture (the fortress's
// own, or `pictureKey`), health bar, trigger collider, fall effects and
// summoning point (child 0).
eng::GameObject* BuildFortressVariant(eng::GameObject* row, const Fortress& fortress, bool player,
                                      const std::string& pictureKey = "");

// The overlay canvas over the whole 1920x1080 screen (widgets placed from the centre).
eng::GameObject* BuildHudCanvas();

struct ProfileStrip {
  eng::Text* name = nullptr;
  eng::Text* subname = nullptr;
  eng::Image* avatar = nullptr;
};
ProfileStrip BuildProfileStrip(eng::GameObject* canvas);

struct ArmyRow {
  std::array<eng::Button*, ManageGameUnits::NUM_SLOTS> buttons{};
  std::array<eng::Image*, ManageGameUnits::NUM_SLOTS> covers{};
  std::array<eng::Text*, ManageGameUnits::NUM_SLOTS> costs{};
  std::array<eng::GameObject*, ManageGameUnits::NUM_SLOTS> bars{};
};
ArmyRow BuildArmyRow(eng::GameObject* canvas);

struct ManaBallWidgets {
  eng::Button* button = nullptr;
  eng::Image* fill = nullptr;
  eng::Text* max = nullptr;
  eng::Text* current = nullptr;
  eng::GameObject* costBg = nullptr;
  eng::Text* cost = nullptr;
  eng::GameObject* effect = nullptr;
};
ManaBallWidgets BuildManaBall(eng::GameObject* canvas);

// The four card buttons, each with its reload button (hidden) and time fill.
struct CardRow {
  eng::GameObject* row = nullptr;
  std::array<eng::Button*, ManageGameCards::NUM_SLOTS> buttons{};
  std::array<eng::Button*, ManageGameCards::NUM_SLOTS> reloads{};
  std::array<eng::Image*, ManageGameCards::NUM_SLOTS> times{};
};
CardRow BuildCardRow(eng::GameObject* canvas);

struct ElixirWidgets {
  eng::Button* time = nullptr;
  eng::Button* health = nullptr;
  eng::GameObject* healthEffect = nullptr;
};
ElixirWidgets BuildElixirs(eng::GameObject* canvas);

struct RainSpawners {
  RainSpawner* arrowsPlayer = nullptr;
  RainSpawner* arrowsEnemy = nullptr;
  RainSpawner* stormPlayer = nullptr;
  RainSpawner* stormEnemy = nullptr;
};
RainSpawners BuildRainSpawners(const BattleStage& stage);

// The pickups and floating texts over the HUD: ManageGameCoins,
// ManageGameCardsDrop and ManageGameTexts on `managers`.
void AddPickupManagers(eng::GameObject* managers, eng::GameObject* canvas);

// The field's managers on `managers`, in this order, wired to the widgets:
// backgrounds, fortresses, units, mana, cards.
struct FieldManagers {
  ManageGameBackgrounds* backgrounds = nullptr;
  ManageGameFortress* fortress = nullptr;
  ManageGameUnits* units = nullptr;
  ManageGameMana* mana = nullptr;
  ManageGameCards* cards = nullptr;
};
FieldManagers AddFieldManagers(eng::GameObject* managers, const Content::GameContent* content,
                               const BattleStage& stage, const ArmyRow& army, const ManaBallWidgets& mana,
                               const CardRow& cards, const RainSpawners& rains);

// The elixir buttons' manager on `managers`.
ManageGamePowerUps* AddPowerUps(eng::GameObject* managers, const ElixirWidgets& elixirs);

// The army buttons summon their slot (wired last, as the campaign scene does).
void WireArmyButtons(const ArmyRow& army, ManageGameUnits* units);

}  // namespace scenes
