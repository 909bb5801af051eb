/*
 * Draws the campaign map for the world the player has reached and answers taps on it. Start picks
 * the map style first and then lets SetButtons walk that style's stops, giving each one its look
 * and its handler. Level stops lead to the level panel and from there to the battle; minigame,
 * army and card screens load additively over the map. When one of those closes, OnSceneUnloaded
 * redraws the part it may have changed. Progress and equipment are read afresh from the shared
 * game state at each drawing, so the map keeps little more than the current world and the minigame
 * last opened.
 */
#include "UI/ManageStageSelectScene.h"

#include <eng/open_url.h>

#include <string>

#include "DMComponents/MultiLangTextController.h"
#include "Managers/EstadoJuego.h"
#include "Managers/Messages.h"
#include "Managers/NotificationCenter.h"
#include "Managers/SoundManager.h"
#include "Scriptables/Cards.h"
#include "Scriptables/Level.h"
#include "Scriptables/Levels.h"
#include "Scriptables/Units.h"
#include "Services/Analytics.h"
#include "Services/MakerWebServices.h"
#include "UI/UiKit.h"
#include "Utils/ConstantsDM.h"
#include "Utils/ManagePrizes.h"

namespace {

constexpr int kLevelsPerWorld = ConstantsDM::LEVELS_PER_WORLD;
constexpr int kSlots = Level::NUM_SLOTS;
// These names both load a scene and identify it again when OnSceneUnloaded receives its name, so
// they must match the scene names exactly.
constexpr const char* kSpinWheelScene = "CanvasSpinWheelMinigame";
constexpr const char* kKnivesScene = "CanvasKnifeStrikeMinigame";
constexpr const char* kNewsletterScene = "CanvasNewsletterScene";
constexpr const char* kWarriorsScene = "CanvasWarriorsScene";
constexpr const char* kCardsScene = "CanvasCardsScene";
constexpr const char* kCoinsScene = "CanvasCoinsScene";

// Null when there is no game state; callers test the result and then draw the map with defaults.
EstadoJuego* State() { return EstadoJuego::estadoJuego.get(); }

// The campaign of the game state; its default stop layout when none is loaded.
const Levels& Campaign() {
  // Built once and kept for the whole run, so the reference handed out stays valid.
  static const Levels defaults;
  EstadoJuego* state = State();
  return state && state->levels ? *state->levels : defaults;
}

// The campaign-wide index of the highest unlocked level. Its remainder by kLevelsPerWorld is the
// place inside the world.
int LastLevel() { return Levels::GetIndexOfLastLevelSuccess(); }
// 0 on the first pass through the campaign, and also without a game state.
int Laps() { return State() ? State()->levelsProgress.laps : 0; }

// The frames drawn under a row of card slots: the row's sibling "<row>Frames".
void ShowFramesOf(const eng::Ref<eng::GameObject>& row, bool on) {
  // The link is by object name alone: renaming a row or its frames ends it silently, since a
  // missing sibling is skipped.
  if (!row || !row->parent()) return;
  if (eng::GameObject* frames = row->parent()->FindChild(row->name + "Frames")) frames->SetActive(on);
}

void Show(const eng::Ref<eng::GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}

// A card picture in a slot: the catalog's card template when there is one,
// else the card drawn from the picture's sprite with the name under it.
void PlaceCard(eng::GameObject* slot, const std::string& templateKey, const std::string& sprite,
               const std::string& nameES, const std::string& nameEN) {
  // Once the template exists the drawn fallback is not used, even if instantiating it gives
  // nothing.
  if (eng::Templates::Has(templateKey)) {
    if (eng::GameObject* card = eng::Instantiate(templateKey, slot)) ui::Stretch(card);
    return;
  }
  eng::GameObject* card = eng::CreateUiObject("CardImage", slot);
  ui::Stretch(card);
  // Frame and picture ignore raycasts, so the card does not catch taps meant for what lies around
  // it.
  ui::AddImage(card, eng::Color{}, "map/card_frame")->raycastTarget = false;
  eng::GameObject* picture = ui::Node("Picture", card, {0, 14}, {100, 100});
  ui::AddImage(picture, eng::Color{}, sprite)->preserveAspect = true;
  picture->GetComponent<eng::Image>()->raycastTarget = false;
  // Shown in the player's language from the first frame.
  ui::AddLabel(ui::Node("Name", card, {0, -56}, {124, 44}), nameES, nameEN, 16, eng::TextAnchor::MiddleCenter,
               ui::kDarkInk)
      ->UpdateMLTexts(nameES, nameEN);
}

// Empties slot `index` of a container: its card picture goes and the slot hides.
eng::GameObject* ClearSlot(eng::GameObject* container, int index) {
  // A missing container or a missing child gives null, which makes the drawing loops skip that
  // slot.
  if (!container || index >= container->childCount()) return nullptr;
  eng::GameObject* slot = container->GetChild(index);
  // The children must go at once: the loop reads childCount again after each removal and would not
  // end if destruction were deferred. A slot that held nothing keeps the active state it had.
  if (slot->childCount() > 0) {
    while (slot->childCount() > 0) eng::DestroyImmediate(slot->GetChild(slot->childCount() - 1));
    slot->SetActive(false);
  }
  return slot;
}

}  // namespace

// ---------------------------------------------------------------- lifecycle

void ManageStageSelectScene::OnEnable() {
  // The callback holds a Ref instead of a bare pointer, so an unload reported after this component
  // is gone does nothing.
  unloadedToken_ = eng::SceneManager::sceneUnloaded().Add([ref = eng::Ref<ManageStageSelectScene>(this)](eng::Scene& s) {
    if (ref) ref->OnSceneUnloaded(s.name());
  });
}

// Token 0 stands for "not subscribed", so a second disable removes nothing.
void ManageStageSelectScene::OnDisable() {
  if (unloadedToken_) eng::SceneManager::sceneUnloaded().Remove(unloadedToken_);
  unloadedToken_ = 0;
}

// The order matters. The world index must be known before the style is chosen, and the style must
// be active before SetButtons, because StopButtons searches inside it. CheckMotivationPanel also
// needs the world index.
void ManageStageSelectScene::Start() {
  // 1. The newsletter service tells the map of a new subscription.
  RegisterMessage(Msg::NewsletterSuccess, [this] { NewsletterSuccess(); });
  NotificationCenter::DefaultCenter()->AddObserver(this, Msg::NewsletterSuccess);

  EstadoJuego* state = State();
  // 2. Hand-over values of other screens.
  if (state) {
    // LoadBonusGameScene sets bonusLevel and LoadGameScene does not clear it. Without this reset
    // an ordinary battle after a bonus one would still carry the flag.
    state->bonusLevel = false;
    state->canvasUI.reset();
    state->canvasCoins.reset();
    state->cameraMainScene.reset();
  }

  // 3. The world caption.
  currentWorldIndex = Levels::GetProgressWorld(true);
  // The index counts from 0 and the caption from 1: index 0 reads "World 1".
  const std::string number = std::to_string(currentWorldIndex + 1);
  if (currentWorldText) currentWorldText->UpdateMLTexts("Mundo " + number, "World " + number);

  // 4. The world's map style; the scroll content takes its width.
  for (auto& style : worldStyles) Show(style, false);
  if (!worldStyles.empty()) {
    // Worlds beyond the last style begin again at the first: with six styles, world index 7 uses
    // style 7 % 6 = 1.
    currentWorld = worldStyles[static_cast<size_t>(currentWorldIndex % static_cast<int>(worldStyles.size()))];
    if (currentWorld) {
      currentWorld->SetActive(true);
      if (eng::GameObject* parent = currentWorld->parent()) {
        const float width = eng::RectTransform::Of(currentWorld.get())->rect().width;
        eng::RectTransform::Of(parent)->SetSizeWithCurrentAnchors(eng::RectTransform::Axis::Horizontal, width);
      }
    }
  }

  // The world's boss on its stop.
  if (!worldStyles.empty()) {
    // Two different world numbers are at work. The total world chooses the style and so the
    // portrait object, while the world within the lap chooses the picture. On a replay lap a boss
    // therefore keeps its face even if its map style differs.
    const size_t style = static_cast<size_t>(currentWorldIndex % static_cast<int>(worldStyles.size()));
    const int world = Levels::GetProgressWorld(false);
    if (style < bossPortraits.size() && bossPortraits[style] && world >= 0 && world < static_cast<int>(bossPictures.size()))
      bossPortraits[style]->sprite = bossPictures[static_cast<size_t>(world)];
  }

  // 5. The map opens where the highest unlocked level lies.
  if (scrollView) {
    // Places 0 to 9 open at the left end, 10 to 14 in the middle and later ones at the right end.
    // With 26 levels per world, level index 38 is place 38 % 26 = 12 and opens at 0.5. Movement is
    // stopped first so that leftover scrolling does not carry the map away from that position.
    const int p = LastLevel() % kLevelsPerWorld;
    const float position = p <= 9 ? 0.f : (p <= 14 ? 0.5f : 1.f);
    scrollView->StopMovement();
    scrollView->SetHorizontalNormalizedPosition(position);
  }

  // 6. The stops.
  SetButtons();

  // 7. The first visit: the only place the first-run flag is cleared.
  if (state && state->isFirstTime) {
    Show(firstTimeCanvas, true);
    state->isFirstTime = false;
    // Saved at once, so that leaving the game now does not bring the first-visit canvas back.
    state->Guardar();
  }

  // 8. The bonus offer.
  CheckMotivationPanel();

  // 9. The replay-lap look.
  Show(epicModeBG, Laps() > 0);
  Show(epicModeText, Laps() > 0);

  // The scene asks for the newsletter offer once the map is set up.
  CheckNewsletterButton();
}

// Takes back the registration made in Start. The center may come back null here, and then the
// removal is skipped.
void ManageStageSelectScene::OnDestroy() {
  if (auto* bus = NotificationCenter::DefaultCenter(false)) bus->RemoveObserver(this, Msg::NewsletterSuccess);
}

// ---------------------------------------------------------------- stops

std::vector<eng::Button*> ManageStageSelectScene::StopButtons() const {
  // Empty until Start has chosen a world. The position in this list is the stop index by which the
  // campaign knows its minigames, so inactive buttons, which are left out, must not be part of the
  // path.
  if (!currentWorld) return {};
  return currentWorld->GetComponentsInChildren<eng::Button>(false);
}

// Two counters run here: i counts every stop, indexLevelOnWorld only the level stops. If stop 3 is
// a spin wheel, stops 0 to 2 are levels 0 to 2, the wheel receives 3 without using it up, and stop
// 4 becomes level 3.
void ManageStageSelectScene::SetButtons() {
  EstadoJuego* state = State();
  // bonusShowing is set by CheckMotivationPanel and saved, so the bonus buttons return on later
  // visits although the panel itself does not.
  if (state && state->bonusShowing)
    for (auto& b : buttonBonus) Show(b, true);
  const Levels& levels = Campaign();
  const std::vector<eng::Button*> stops = StopButtons();
  int indexLevelOnWorld = 0;
  for (int i = 0; i < static_cast<int>(stops.size()); ++i) {
    eng::Button* b = stops[static_cast<size_t>(i)];
    // A minigame stop receives the index of the level that follows it, and so opens as soon as
    // that level is unlocked.
    if (levels.IsSpinWheelButton(i)) {
      SetSpinWheelButton(b, i, indexLevelOnWorld);
    } else if (levels.IsKnivesButton(i)) {
      SetKnivesButton(b, i, indexLevelOnWorld);
    } else {
      // This test takes the stop index, not the level index.
      if (Levels::IsFinalLevelButton(i))
        SetFinalButton(b, indexLevelOnWorld);
      else
        SetLevelButton(b, indexLevelOnWorld);
      ++indexLevelOnWorld;
    }
  }
}

void ManageStageSelectScene::PlaceArrow(eng::GameObject* parent, eng::Vector3 scale) {
  eng::GameObject* arrow = eng::Instantiate(arrowTemplate, parent);
  if (!arrow) return;
  arrow->transform().SetLocalScale(scale);
  // It points down at the stop from just above its edge, whatever its size.
  auto* rt = eng::RectTransform::Of(arrow);
  // Half the stop's height, half the arrow's height and a gap of 4. The rect ignores the arrow's
  // own scale, hence the factor: a stop 100 high and an arrow 40 high at scale 1.6 give 50 + 32 +
  // 4 = 86.
  const float above = eng::RectTransform::Of(parent)->rect().height / 2 + rt->rect().height * scale.y / 2 + 4;
  rt->SetAnchoredPosition({0, above});
}

// Compares the stop's level with the highest unlocked one. If that is 7, level 8 shows as locked
// and takes no handler, level 7 is marked as current, and level 6 shows as completed and can be
// played again.
void ManageStageSelectScene::SetLevelButton(eng::Button* button, int indexLevelOnWorld) {
  eng::GameObject* go = button->gameObject();
  // All markers go off first, so just one is lit below whatever the scene had active. A button
  // with fewer children is accepted.
  for (int k = 0; k < 3 && k < go->childCount(); ++k) go->GetChild(k)->SetActive(false);
  const int c = Levels::GetIndexOfLevelButton(indexLevelOnWorld);
  const int last = LastLevel();
  // Cleared before the locked case returns, so a locked stop does nothing when tapped and a second
  // pass does not leave two handlers.
  button->onClick.RemoveAllListeners();
  if (c > last) {
    if (go->childCount() > 1) go->GetChild(1)->SetActive(true);
    return;
  }
  if (c < last) {
    if (go->childCount() > 2) go->GetChild(2)->SetActive(true);
  } else {
    if (go->childCount() > 0) {
      go->GetChild(0)->SetActive(true);
      // The arrow hangs under the marker at scale 1 because it inherits the 1.6 that the whole
      // button gets below.
      PlaceArrow(go->GetChild(0), {1, 1, 1});
    }
    go->transform().SetLocalScale({1.6f, 1.6f, 1});
  }
  button->onClick.AddListener([this, c] { OpenLevelPanel(c); });
}

// The boss can be fought only while it is the highest unlocked level. Before that and after it the
// button is disabled, with no replay as on ordinary level stops.
void ManageStageSelectScene::SetFinalButton(eng::Button* button, int indexLevelOnWorld) {
  const int c = Levels::GetIndexOfLevelButton(indexLevelOnWorld);
  button->onClick.RemoveAllListeners();
  if (c != LastLevel()) {
    button->interactable = false;
    return;
  }
  button->interactable = true;
  // This button is not enlarged itself, so the arrow brings its own 1.6 to match the one on a
  // level stop.
  PlaceArrow(button->gameObject(), {1.6f, 1.6f, 1.6f});
  button->onClick.AddListener([this, c] { OpenLevelPanel(c); });
  // Re-arms the motivation panel for the next world (saved with the next save).
  if (EstadoJuego* state = State()) state->motivation = true;
}

void ManageStageSelectScene::SetSpinWheelButton(eng::Button* b, int stopIndex, int indexLevelOnWorld) {
  // Leaves the stop exactly as the scene set it up, handlers included.
  if (LastLevel() < Levels::GetIndexOfLevelButton(indexLevelOnWorld)) return;  // still out of reach
  b->onClick.RemoveAllListeners();
  eng::GameObject* go = b->gameObject();
  // A played wheel disappears, but its object stays active. Switching it off would drop it from
  // StopButtons and shift the index of each later stop.
  if (Campaign().IsSpinWheelPlayed(stopIndex)) {
    b->interactable = false;
    if (auto* image = go->GetComponent<eng::Image>()) image->SetEnabled(false);
    for (eng::GameObject* child : go->children()) child->SetActive(false);
    return;
  }
  // The handler keeps a Ref, so it does nothing once the button has been destroyed.
  const eng::Ref<eng::Button> ref(b);
  b->onClick.AddListener([this, ref, stopIndex, indexLevelOnWorld] {
    if (ref) OpenMinigame(true, ref.get(), stopIndex, indexLevelOnWorld);
  });
  b->interactable = true;
  // White removes any tint from the images, hidden ones included, so they show in their own
  // colours.
  for (eng::Image* image : go->GetComponentsInChildren<eng::Image>(true)) image->color = eng::Color{1, 1, 1, 1};
}

// Follows the same three cases as the spin wheel: out of reach, played, playable. The difference
// is the look, which is child 0 switched on or off, without touching the colours.
void ManageStageSelectScene::SetKnivesButton(eng::Button* b, int stopIndex, int indexLevelOnWorld) {
  if (LastLevel() < Levels::GetIndexOfLevelButton(indexLevelOnWorld)) return;  // still out of reach
  b->onClick.RemoveAllListeners();
  eng::GameObject* go = b->gameObject();
  eng::GameObject* look = go->childCount() > 0 ? go->GetChild(0) : nullptr;
  if (Campaign().IsKnivesPlayed(stopIndex)) {
    b->interactable = false;
    if (auto* image = go->GetComponent<eng::Image>()) image->SetEnabled(false);
    if (look) look->SetActive(false);
    return;
  }
  const eng::Ref<eng::Button> ref(b);
  b->onClick.AddListener([this, ref, stopIndex, indexLevelOnWorld] {
    if (ref) OpenMinigame(false, ref.get(), stopIndex, indexLevelOnWorld);
  });
  b->interactable = true;
  if (look) look->SetActive(true);
}

void ManageStageSelectScene::OpenMinigame(bool spinWheel, eng::Button* button, int stopIndex, int indexLevelOnWorld) {
  const Levels& levels = Campaign();
  // Tested again because the handler stays attached until the stop is redrawn, which happens only
  // when the minigame scene unloads.
  if (spinWheel ? levels.IsSpinWheelPlayed(stopIndex) : levels.IsKnivesPlayed(stopIndex)) return;
  const char* scene = spinWheel ? kSpinWheelScene : kKnivesScene;
  if (eng::SceneManager::IsSceneLoaded(scene)) return;  // already open
  ui::ClickSound();
  // The stop index goes into the shared state and into the map's own fields. OnSceneUnloaded needs
  // the latter, with the button, to redraw this one stop.
  if (EstadoJuego* state = State()) state->tmpMinigameIndex = stopIndex;
  tmpMinigameIndex = stopIndex;
  tmpMinigameIndexLevelOnWorld = indexLevelOnWorld;
  tmpMinigameButton = button;
  eng::SceneManager::LoadScene(scene, eng::LoadSceneMode::Additive);
  Analytics::LogEvent(spinWheel ? "spinwheel_access" : "knives_access");
}

// ---------------------------------------------------------------- level panel

void ManageStageSelectScene::OpenLevelPanel(int levelIndex) {
  ui::ClickSound();
  // Must come before DrawArmies and DrawSpells: they take no level argument but read the current
  // level from the campaign.
  Levels::SetCurrentGameLevel(levelIndex);
  // Read back from the state rather than taken from the argument, which serves only when there is
  // no state.
  const int current = State() ? State()->levelsProgress.indexCurrentGameLevel : levelIndex;
  // With 26 levels per world, level index 27 gives 27 % 26 + 1 = 2, the second level of its world.
  numLevel = current % kLevelsPerWorld + 1;
  if (worldLevelNumbers && worldLevelNumbers->childCount() > 0) {
    if (auto* label = worldLevelNumbers->GetChild(0)->GetComponent<MultiLangTextController>())
      label->UpdateMLTexts("Nivel " + std::to_string(numLevel), "Level " + std::to_string(numLevel));
  }
  DrawArmies();
  DrawSpells();
  Show(infoLevelPanel, true);
}

// Rebuilds both rows from nothing. It also runs when the army screen closes, so units changed
// there appear in a panel that is still open. Without a current level the enemy row stays empty.
void ManageStageSelectScene::DrawArmies() {
  EstadoJuego* state = State();
  const Level* level = state && state->levels ? state->levels->GetCurrentGameLevel() : nullptr;
  const bool lap2 = Laps() != 0;
  for (int i = 0; i < kSlots; ++i) {
    if (eng::GameObject* slot = ClearSlot(enemyArmyContainer.get(), i)) {
      // The second army list serves every lap after the first, not just the second lap.
      const Unit* unit = level ? (lap2 ? level->enemyArmy_lap2 : level->enemyArmy)[static_cast<size_t>(i)] : nullptr;
      if (unit) {
        PlaceCard(slot, unit->prizePrefab, unit->icoPrefabRef, unit->unitName, unit->unitNameEN);
        slot->SetActive(true);
      }
    }
    if (eng::GameObject* slot = ClearSlot(playerArmyContainer.get(), i)) {
      const Unit* unit = state ? state->equipment.GetEquippedUnit(i) : nullptr;
      if (unit) {
        PlaceCard(slot, unit->prizePrefab, unit->icoPrefabRef, unit->unitName, unit->unitNameEN);
        slot->SetActive(true);
      }
    }
  }
}

// Works like DrawArmies for the cards and also notes whether each side has at least one, which
// decides between the row's frames and its "no spell" text. It runs again when the card screen
// closes.
void ManageStageSelectScene::DrawSpells() {
  EstadoJuego* state = State();
  const Level* level = state && state->levels ? state->levels->GetCurrentGameLevel() : nullptr;
  const bool lap2 = Laps() != 0;
  bool enemyHasCard = false, playerHasCard = false;
  for (int i = 0; i < kSlots; ++i) {
    if (eng::GameObject* slot = ClearSlot(enemySpellsContainer.get(), i)) {
      const Card* card = level ? (lap2 ? level->enemyCards_lap2 : level->enemyCards)[static_cast<size_t>(i)] : nullptr;
      if (card) {
        enemyHasCard = true;
        PlaceCard(slot, card->cardPrize, card->cardSprite, card->cardNameES, card->cardName);
        slot->SetActive(true);
      }
    }
    if (eng::GameObject* slot = ClearSlot(playerSpellsContainer.get(), i)) {
      const Card* card = state ? state->equipment.GetEquippedCard(i) : nullptr;
      if (card) {
        playerHasCard = true;
        PlaceCard(slot, card->cardPrize, card->cardSprite, card->cardNameES, card->cardName);
        slot->SetActive(true);
      }
    }
  }
  // Set on every drawing in both directions, so the text goes away again once a card has been
  // equipped.
  Show(textEnemyNoSpell, !enemyHasCard);
  Show(textPlayerNoSpell, !playerHasCard);
  // A row with no card shows its line alone: the empty frames give way to it.
  ShowFramesOf(enemySpellsContainer, enemyHasCard);
  ShowFramesOf(playerSpellsContainer, playerHasCard);
}

// The slots are only hidden; their card pictures stay until ClearSlot removes them at the next
// drawing.
void ManageStageSelectScene::Button_CloseCanvasInfo() {
  ui::ClickSound();
  Show(infoLevelPanel, false);
  for (const auto* container : {&enemyArmyContainer, &playerArmyContainer, &enemySpellsContainer, &playerSpellsContainer})
    if (*container)
      for (eng::GameObject* slot : (*container)->children()) slot->SetActive(false);
}

// ---------------------------------------------------------------- leaving the map

void ManageStageSelectScene::LoadMainSceneAndOpenCanvas(bool warriors) {
  // In spite of the method's name the main scene is not loaded. The screen is added over the map,
  // so the map lives on and hears of its closing in OnSceneUnloaded. Each scene is checked first
  // to avoid a second copy.
  ui::ClickSound();
  const char* screen = warriors ? kWarriorsScene : kCardsScene;
  if (!eng::SceneManager::IsSceneLoaded(screen)) eng::SceneManager::LoadScene(screen, eng::LoadSceneMode::Additive);
  if (!eng::SceneManager::IsSceneLoaded(kCoinsScene))
    eng::SceneManager::LoadSceneAsync(kCoinsScene, eng::LoadSceneMode::Additive);
}

void ManageStageSelectScene::LoadGameScene() {
  if (battleStarting_) return;  // one battle per tap, however fast the taps come
  // Shared with the bonus battle, so only one of the two can start. The class does not clear it
  // again, as LoadBattle leaves the map.
  battleStarting_ = true;
  if (SoundManager* sm = SoundManager::soundManager.get()) sm->playSfx(fightSFX, 0.2f);
  StartCoroutine(LoadBattle());
  Analytics::LogEvent("start_game_scene", {{"world", currentWorldIndex}, {"level", numLevel}});
}

void ManageStageSelectScene::LoadBonusGameScene() {
  if (battleStarting_) return;
  battleStarting_ = true;
  if (SoundManager* sm = SoundManager::soundManager.get()) sm->playSfx(fightSFX, 0.2f);
  // Must be set before the battle loads; the next Start of the map clears it.
  if (EstadoJuego* state = State()) state->bonusLevel = true;
  StartCoroutine(LoadBattle());
  Analytics::LogEvent("start_bonus_game", {{"world", currentWorldIndex}, {"level", numLevel}});
}

// Both kinds of battle pass through here. The destination is stored in the state first, and after
// 0.8 seconds the loading scene is opened instead of the battle itself.
eng::Routine ManageStageSelectScene::LoadBattle() {
  if (EstadoJuego* state = State()) state->nextScene = "GameScene";
  co_await eng::WaitForSeconds{0.8f};
  eng::SceneManager::LoadScene("LoadingGameScene");
}

void ManageStageSelectScene::LoadMainScene() {
  ui::ClickSound();
  eng::SceneManager::LoadScene("MainScene");
}

// ---------------------------------------------------------------- bonus offer

void ManageStageSelectScene::CheckMotivationPanel() {
  EstadoJuego* state = State();
  // The offer belongs to the first lap and needs the armed flag, which SetFinalButton sets again
  // at each boss.
  if (!state || !state->motivation || Laps() != 0) return;
  // True when the highest unlocked level is the fifteenth of this world. With 26 levels per world
  // and world index 1, level index 40 gives 40 - 26 + 1 = 15. The next multiple, 30, lies beyond
  // the world's end.
  if ((LastLevel() - kLevelsPerWorld * currentWorldIndex + 1) % 15 != 0) return;
  if (currentWorldIndex >= 0 && currentWorldIndex < static_cast<int>(motivationTexts.size()))
    Show(motivationTexts[static_cast<size_t>(currentWorldIndex)], true);
  Show(motivationPanel, true);
  for (auto& b : buttonBonus) Show(b, true);
  // Disarmed and saved together with bonusShowing, so the panel appears once while the buttons
  // stay for later visits.
  state->motivation = false;
  state->bonusShowing = true;
  state->Guardar();
}

// ---------------------------------------------------------------- closing screens

void ManageStageSelectScene::OnSceneUnloaded(const std::string& sceneName) {
  const bool wheel = sceneName == kSpinWheelScene;
  if (wheel || sceneName == kKnivesScene) {
    if (SoundManager* sm = SoundManager::soundManager.get()) sm->playMusicInSelectScene(0.3f);
    // Runs the stop's setup again, which asks the campaign whether it has been played. A minigame
    // closed without being recorded as played leaves its stop open for another try.
    if (tmpMinigameButton) {
      if (wheel)
        SetSpinWheelButton(tmpMinigameButton.get(), tmpMinigameIndex, tmpMinigameIndexLevelOnWorld);
      else
        SetKnivesButton(tmpMinigameButton.get(), tmpMinigameIndex, tmpMinigameIndexLevelOnWorld);
    }
    // The rating is considered only after the spin wheel, not after the knives.
    if (wheel) CheckRateButton();
  } else if (sceneName == kWarriorsScene) {
    DrawArmies();
  } else if (sceneName == kCardsScene) {
    DrawSpells();
  }
}

// ---------------------------------------------------------------- rating

void ManageStageSelectScene::CheckRateButton() {
  // Level index 10, the eleventh level, is the first that qualifies; on a replay lap any level
  // does.
  if (Laps() > 0 || LastLevel() > 9) ShowInAppReview();
}

void ManageStageSelectScene::ShowInAppReview() {
  // One flow at a time: ReviewFlow clears the flag when it is done, whether or not it succeeded.
  if (reviewInProgress) return;
  reviewInProgress = true;
  StartCoroutine(ReviewFlow());
}

eng::Routine ManageStageSelectScene::ReviewFlow() {
  // The waits are named: the platform answers through the shared flags.
  auto answered = std::make_shared<bool>(false);
  // Starts as true, so that with no request function the flow counts as failed and the launch is
  // skipped. The three flags are shared because the platform may call back after this coroutine is
  // gone.
  auto error = std::make_shared<bool>(true);
  auto ended = std::make_shared<bool>(false);
  if (requestReviewFlow) {
    requestReviewFlow([answered, error](bool failed) {
      *error = failed;
      *answered = true;
    });
  } else {
    *answered = true;  // no review flow on this platform
  }
  // An answer given during the request itself is fine too: the flag is then already set and the
  // wait ends on its first check.
  const eng::WaitUntil untilAnswered{[answered] { return *answered; }};
  co_await untilAnswered;
  if (!*error) {
    if (launchReviewFlow)
      launchReviewFlow([ended] { *ended = true; });
    else
      *ended = true;
    const eng::WaitUntil untilEnded{[ended] { return *ended; }};
    co_await untilEnded;
    // Reached only when the request succeeded and the flow ended, so a failed request leaves the
    // last rated world as it was.
    if (EstadoJuego* state = State()) {
      state->lastWorldRated = Levels::GetProgressWorld(true);
      state->Guardar();
    }
  }
  reviewInProgress = false;
}

void ManageStageSelectScene::DesktopRequestReviewFlow(std::function<void(bool error)> answer) {
  const std::string page = MakerWeb::Settings().storeReviewAddress;
  answer(!(page.rfind("https://", 0) == 0 && eng::IsOpenableUrl(page)));
}

// Reports the end right after opening the page, without waiting for the player to come back from
// the browser.
void ManageStageSelectScene::DesktopLaunchReviewFlow(std::function<void()> ended) {
  eng::OpenUrl(MakerWeb::Settings().storeReviewAddress);
  ended();
}

void ManageStageSelectScene::Button_Rate(int stars) {
  ui::ClickSound();
  EstadoJuego* state = State();
  // Four stars or more open the store page and mark the game as rated. Fewer stars do neither, but
  // the world is recorded below in both cases.
  if (stars > 3) {
    if (state) state->rated = true;
    eng::OpenUrl(MakerWeb::Settings().storePageAddress);
  }
  if (state) {
    state->lastWorldRated = Levels::GetProgressWorld(true);
    state->Guardar();
  }
  Show(panelReview, false);
  Analytics::LogEvent("rate_clicked", {{"rating", stars}});
}

// ---------------------------------------------------------------- newsletter

void ManageStageSelectScene::Button_Subscribe() {
  ui::ClickSound();
  // Only opens the form. The reward follows separately, when the success message reaches
  // NewsletterSuccess.
  if (!eng::SceneManager::IsSceneLoaded(kNewsletterScene))
    eng::SceneManager::LoadSceneAsync(kNewsletterScene, eng::LoadSceneMode::Additive);
  Analytics::LogEvent("newsletter_opened");
}

void ManageStageSelectScene::CheckNewsletterButton() {
  EstadoJuego* state = State();
  // The index counts from 0, so > 3 means the fifth world or later. The button is only ever shown
  // here, not hidden again.
  if (state && !state->subscribed && Levels::GetProgressWorld(true) > 3 && state->serverTime.has_value())
    Show(newsletterButton, true);
}

// The prizes are drawn once and kept in prizePool, so the set that is saved is the same one handed
// on to LoadGotPrize.
void ManageStageSelectScene::NewsletterSuccess() {
  prizePool = ManagePrizes::GetChestPrizes(PrizeOriginTypes::DAILY_REWARDS);
  ManagePrizes::SavePrizes(prizePool);
  ManagePrizes::LoadGotPrize(prizePool, PrizeOriginTypes::DAILY_REWARDS, true);
}
