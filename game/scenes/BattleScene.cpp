#include "scenes/BattleScene.h"

#include <string>

#include <eng/core.h>
#include <eng/physics2d.h>
#include <eng/ui.h>

#include "Game/DisplayFortress.h"
#include "Game/ManageGame.h"
#include "Game/ManageGameAI.h"
#include "Game/ManageGameBackgrounds.h"
#include "Game/ManageGameCards.h"
#include "Game/ManageGameCardsDrop.h"
#include "Game/ManageGameCoins.h"
#include "Game/ManageGameFortress.h"
#include "Game/ManageGameMana.h"
#include "Game/ManageGamePowerUps.h"
#include "Game/ManageGameTexts.h"
#include "Game/ManageGameTimer.h"
#include "Game/ManageGameUI.h"
#include "Game/ManageGameUnits.h"
#include "Game/RainSpawner.h"
#include "Managers/EstadoJuego.h"
#include "content/Startup.h"
#include "scenes/BattleTemplates.h"


namespace scenes {

namespace {

// Field geometry in world units: the summoning points stand on the lanes'
// height; units are built one world unit tall.
constexpr float kFortressY = -1.5f;
constexpr float kSummonOffsetX = 1.0f;
constexpr float kSummonY = -2.0f;
constexpr eng::Vector2 kFortressSize{2.5f, 4.0f};

eng::GameObject* UiObject(const std::string& name, eng::GameObject* parent) {
  return eng::CreateUiObject(name, parent);
}

eng::Text* AddText(const std::string& name, eng::GameObject* parent, const std::string& text = "") {
  eng::GameObject* obj = UiObject(name, parent);
  eng::Text* t = obj->AddComponent<eng::Text>();
  t->text = text;
  return t;
}

eng::Image* AddImage(const std::string& name, eng::GameObject* parent) {
  return UiObject(name, parent)->AddComponent<eng::Image>();
}

// One fortress variant: picture, health bar, trigger collider, summoning point (child 0).
void BuildFortressVariant(eng::GameObject* row, const Fortress& fortress, bool player) {
  eng::GameObject* variant = UiObject("Fortress_" + fortress.fortressName, row);
  variant->transform().localPosition = {0, kFortressY, 0};
  eng::GameObject* point = eng::GameObject::Create(player ? "SummoningPointPlayer" : "SummoningPointEnemy", variant);
  point->transform().localPosition = {player ? kSummonOffsetX : -kSummonOffsetX, kSummonY - kFortressY, 0};
  variant->AddComponent<eng::Image>();
  eng::Image* bar = AddImage("HealthBar", variant);
  bar->type = eng::Image::Type::Filled;
  auto* body = variant->AddComponent<eng::Rigidbody2D>();
  body->bodyType = eng::RigidbodyType2D::Kinematic;
  auto* box = variant->AddComponent<eng::BoxCollider2D>();
  box->isTrigger = true;
  box->size = kFortressSize;
  auto* df = variant->AddComponent<DisplayFortress>();
  df->fortress = &fortress;
  df->healthBarImage = bar;
  df->playerFortress = player;
  df->normalHealthBar = "HealthBarNormal";
  df->redHealthBar = "HealthBarRed";
  df->destroySFX = "battle/fortress_destroyed";
  variant->SetActive(false);
}

eng::Button* AddButton(const std::string& name, eng::GameObject* parent) {
  eng::GameObject* obj = UiObject(name, parent);
  obj->AddComponent<eng::Image>();
  return obj->AddComponent<eng::Button>();
}

}  // namespace

void BuildBattleScene(eng::Scene&) {
  Content::GameContent* content = Content::Current();
  if (!EstadoJuego::estadoJuego) {
    // Opened directly (tests, tools): a game state of its own.
    eng::GameObject* stateObject = eng::GameObject::Create("EstadoJuego");
    stateObject->AddComponent<EstadoJuego>();
  }
  if (EstadoJuego* state = EstadoJuego::estadoJuego.get()) Content::AttachTo(*state);
  // The units, shots and rains of the catalog the battle plays with.
  if (content) BattleTemplates::RegisterAll(content->units);

  // ---- battlefield ----
  eng::GameObject* field = eng::GameObject::Create("Battlefield");
  eng::GameObject* playerRow = eng::GameObject::Create("PlayerFortresses", field);
  eng::GameObject* enemyRow = eng::GameObject::Create("EnemyFortresses", field);
  if (content) {
    for (const Fortress& f : content->fortresses.fortresses) BuildFortressVariant(playerRow, f, true);
    for (const Fortress& f : content->fortresses.fortresses) BuildFortressVariant(enemyRow, f, false);
  }

  // ---- heads-up widgets ----
  eng::GameObject* canvasObject = UiObject("CanvasGame", nullptr);
  canvasObject->AddComponent<eng::Canvas>();
  eng::Text* playerName = AddText("PlayerName", canvasObject);
  eng::Text* playerSubname = AddText("PlayerSubname", canvasObject);
  eng::Image* avatar = AddImage("PlayerAvatar", canvasObject);

  eng::GameObject* army = UiObject("Army", canvasObject);
  std::array<eng::Button*, ManageGameUnits::NUM_SLOTS> unitButtons{};
  std::array<eng::Image*, ManageGameUnits::NUM_SLOTS> covers{};
  std::array<eng::Text*, ManageGameUnits::NUM_SLOTS> costs{};
  std::array<eng::GameObject*, ManageGameUnits::NUM_SLOTS> bars{};
  for (int i = 0; i < ManageGameUnits::NUM_SLOTS; ++i) {
    unitButtons[i] = AddButton("UnitButton" + std::to_string(i), army);
    unitButtons[i]->transform().localPosition = {-135.f + 90.f * float(i), 6, 0};
    covers[i] = unitButtons[i]->GetComponent<eng::Image>();
    costs[i] = AddText("ManaCost", unitButtons[i]->gameObject());
    bars[i] = UiObject("ManaBar", unitButtons[i]->gameObject());
    eng::Image* fill = AddImage("Fill", bars[i]);
    fill->type = eng::Image::Type::Filled;
    bars[i]->SetActive(false);
  }

  eng::GameObject* manaBall = UiObject("ManaBall", canvasObject);
  eng::Button* manaButton = AddButton("ManaBallButton", manaBall);
  eng::Image* manaFill = AddImage("ManaBallFill", manaBall);
  manaFill->type = eng::Image::Type::Filled;
  eng::Text* manaMax = AddText("ManaBallMax", manaBall);
  eng::Text* manaCurrent = AddText("ManaBallCurrent", manaBall);
  eng::GameObject* costBg = UiObject("ManaBallCostBg", manaBall);
  eng::Text* manaCost = AddText("ManaBallCost", manaBall);
  eng::GameObject* manaEffect = UiObject("ManaEffect", manaBall);
  manaEffect->SetActive(false);

  eng::GameObject* cardsRow = UiObject("Cards", canvasObject);
  std::array<eng::Button*, ManageGameCards::NUM_SLOTS> cardButtons{};
  std::array<eng::Button*, ManageGameCards::NUM_SLOTS> cardReloads{};
  std::array<eng::Image*, ManageGameCards::NUM_SLOTS> cardTimes{};
  for (int i = 0; i < ManageGameCards::NUM_SLOTS; ++i) {
    cardButtons[i] = AddButton("CardButton" + std::to_string(i), cardsRow);
    cardReloads[i] = AddButton("CardReload", cardButtons[i]->gameObject());
    cardReloads[i]->gameObject()->SetActive(false);
    cardTimes[i] = AddImage("CardTime", cardButtons[i]->gameObject());
    cardTimes[i]->type = eng::Image::Type::Filled;
  }

  eng::GameObject* timerObject = UiObject("Timer", canvasObject);
  eng::Text* timerText = AddText("TimerText", timerObject);
  eng::GameObject* secondsLeft = UiObject("SecondsLeft", timerObject);
  secondsLeft->SetActive(false);
  eng::GameObject* alarm = UiObject("TimeOutSfx", timerObject);
  alarm->SetActive(false);

  eng::GameObject* elixirs = UiObject("Elixirs", canvasObject);
  auto elixirButton = [&](const std::string& name) {
    eng::Button* b = AddButton(name, elixirs);
    UiObject("Icon", b->gameObject());
    AddText("Stock", b->gameObject());
    UiObject("Used", b->gameObject())->SetActive(false);
    return b;
  };
  eng::Button* timeElixir = elixirButton("TimeElixir");
  eng::Button* healthElixir = elixirButton("HealthElixir");
  eng::GameObject* healthEffect = UiObject("HealthElixirEffect", elixirs);
  healthEffect->SetActive(false);

  // ---- card effects on the field ----
  auto spawner = [&](const std::string& name, bool player) {
    eng::GameObject* obj = eng::GameObject::Create(name, field);
    obj->SetActive(false);
    auto* rs = obj->AddComponent<RainSpawner>();
    rs->isPlayer = player;
    rs->playerFortress = playerRow;
    rs->enemyFortress = enemyRow;
    // Drops come down about 1.5 units in their life: start them that far above the lanes.
    rs->dropHeight = kSummonY + 1.5f;
    return rs;
  };
  RainSpawner* arrowsPlayer = spawner("ArrowRainSpawner_Player", true);
  RainSpawner* arrowsEnemy = spawner("ArrowRainSpawner_Enemy", false);
  RainSpawner* stormPlayer = spawner("FireStormSpawner_Player", true);
  RainSpawner* stormEnemy = spawner("FireStormSpawner_Enemy", false);
  arrowsPlayer->rainPrefab = arrowsEnemy->rainPrefab = BattleTemplates::kArrowRainDrop;
  stormPlayer->rainPrefab = stormEnemy->rainPrefab = BattleTemplates::kFireStormDrop;

  // ---- managers (the controller last: it sets the battle up) ----
  eng::GameObject* managers = eng::GameObject::Create("GameManagers");
  auto* ui = managers->AddComponent<ManageGameUI>();
  (void)ui;
  managers->AddComponent<ManageGameCoins>();
  managers->AddComponent<ManageGameCardsDrop>();
  managers->AddComponent<ManageGameTexts>();

  auto* timer = managers->AddComponent<ManageGameTimer>();
  timer->_timerText = timerText;
  timer->secondsLeftText = secondsLeft;
  timer->timeOutSfx = alarm;

  auto* backgrounds = managers->AddComponent<ManageGameBackgrounds>();
  backgrounds->playerSide = playerRow;
  backgrounds->enemySide = enemyRow;

  auto* fortress = managers->AddComponent<ManageGameFortress>();
  fortress->playerFortress = playerRow;
  fortress->enemyFortress = enemyRow;

  auto* units = managers->AddComponent<ManageGameUnits>();
  for (int i = 0; i < ManageGameUnits::NUM_SLOTS; ++i) {
    units->unitsButtons[i] = unitButtons[i];
    units->unitsCovers[i] = covers[i];
    units->unitsManaCosts[i] = costs[i];
    units->unitsManaBar[i] = bars[i];
  }
  units->efectoInvocacion = "SummonEffect";
  units->efectoInvocacionEnemy = "SummonEffectEnemy";
  units->summonSfx = "battle/summon";
  if (content) {
    if (content->units.unitMinionOne) units->unitMinionOne = &*content->units.unitMinionOne;
    if (content->units.unitMinionTwo) units->unitMinionTwo = &*content->units.unitMinionTwo;
  }

  auto* mana = managers->AddComponent<ManageGameMana>();
  mana->manaBallButton = manaButton;
  mana->manaBallFill = manaFill;
  mana->manaBallMaxText = manaMax;
  mana->manaBallCurrentText = manaCurrent;
  mana->manaBallCostBg = costBg;
  mana->manaBallCostText = manaCost;
  mana->manaPaticleEffect = manaEffect;
  mana->manaUpgradeSFX = "battle/mana_upgrade";
  manaButton->onClick.AddListener([mana] { mana->ManaBallButton_Player(); });

  auto* cards = managers->AddComponent<ManageGameCards>();
  cards->fireCatapultPrefab = BattleTemplates::kCatapultFireball;
  for (int i = 0; i < ManageGameCards::NUM_SLOTS; ++i) {
    cards->cardsButtons[i] = cardButtons[i];
    cards->cardsReloadButtons[i] = cardReloads[i];
    cards->timeImgCards[i] = cardTimes[i];
    cardButtons[i]->onClick.AddListener([cards, i] { cards->InstantiateCardButton_Player(i); });
  }
  cards->arrowRainSpawner_Player = arrowsPlayer;
  cards->arrowRainSpawner_Enemy = arrowsEnemy;
  cards->fireStormSpawner_Player = stormPlayer;
  cards->fireStormSpawner_Enemy = stormEnemy;

  auto* ai = managers->AddComponent<ManageGameAI>();

  auto* powerUps = managers->AddComponent<ManageGamePowerUps>();
  powerUps->timeElixirText = timeElixir->GetComponentInChildren<eng::Text>(true);
  powerUps->healthElixirText = healthElixir->GetComponentInChildren<eng::Text>(true);
  powerUps->healthElixirEffect = healthEffect;
  powerUps->timeElixirSFX = "battle/time_elixir";
  powerUps->healthElixirSFX = "battle/health_elixir";
  timeElixir->onClick.AddListener([powerUps, timeElixir] { powerUps->UseTimeElixir(timeElixir); });
  healthElixir->onClick.AddListener([powerUps, healthElixir] { powerUps->UseHealthElixir(healthElixir); });

  for (int i = 0; i < ManageGameUnits::NUM_SLOTS; ++i)
    unitButtons[i]->onClick.AddListener([units, i] { units->InstantiateUnitButton_Player(i); });

  eng::GameObject* controllerObject = eng::GameObject::Create("ManageGame");
  auto* game = controllerObject->AddComponent<ManageGame>();
  game->onlineAssets = content ? &content->onlineAssets : nullptr;
  game->playerName = playerName;
  game->playerSubname = playerSubname;
  game->playerAvatarImage = avatar;
  game->manageGameTimer = timer;
  game->manageGameBackgrounds = backgrounds;
  game->manageGameFortress = fortress;
  game->manageGameUnits = units;
  game->manageGameMana = mana;
  game->manageGameCards = cards;
  game->manageGameAI = ai;
  if (content) {
    for (const Level& l : content->levels.bonusLevels) game->bonusLevels.push_back(&l);
    if (content->levels.tutorialLevel) game->tutorialLevel = &*content->levels.tutorialLevel;
  }
}

bool OpenBattle(int levelNumber, std::string& error) {
  Content::GameContent* content = Content::Current();
  if (!content) {
    error = "no game data loaded";
    return false;
  }
  const int count = int(content->levels.levels.size());
  if (levelNumber < 0 || levelNumber >= count) {
    error = "there is no level " + std::to_string(levelNumber) + " (levels 0 to " + std::to_string(count - 1) + ")";
    return false;
  }
  if (!EstadoJuego::estadoJuego) eng::GameObject::Create("EstadoJuego")->AddComponent<EstadoJuego>();
  EstadoJuego* state = EstadoJuego::estadoJuego.get();
  if (!state) {
    error = "the game state could not be made";
    return false;
  }
  Content::AttachTo(*state);
  state->isFirstTime = false;
  state->bonusLevel = false;
  state->survivalMode = false;
  state->levelsProgress.indexCurrentGameLevel = levelNumber;
  RegisterBattleScene();
  return eng::SceneManager::LoadScene(kBattleScene);
}

void RegisterBattleScene() { eng::SceneManager::Register(kBattleScene, BuildBattleScene); }

}  // namespace scenes
