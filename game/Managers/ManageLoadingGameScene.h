#pragma once
// The controller of the two loading screens. "LoadingMainScene" opens the game:
// it warms up the font and, on a first launch, starts over with a fresh save
// and the tutorial battle. "LoadingGameScene" stands between the menus and the
// battles: it shows the next tip. Both then preload the units a battle can
// show (when the next scene is one) and load EstadoJuego::nextScene in the
// background, letting it appear once it is 90 % loaded and held long enough.
#include <eng/core.h>

#include <memory>
#include <string>
#include <vector>

#include "UI/GameFont.h"

class Unit;
class Level;
class EstadoJuego;

class ManageLoadingGameScene : public eng::Component {
 public:
  // Seconds since the background load began before the next scene may appear.
  static constexpr float MIN_LOADING_TIME = 1.5f;
  // Seconds of game time waited before the background load begins.
  static constexpr float WAIT_BEFORE_LOAD = 1.0f;
  // Progress at which a held scene load counts as ready.
  static constexpr float READY_PROGRESS = 0.9f;

  // Parent of the tips; each child is one tip and one is shown at a time.
  eng::Ref<eng::GameObject> tips;
  // The characters the font is warmed up with: both languages' letters, digits
  // and punctuation, 105 code points ending in a space.
  std::string fontGlyphsString;
  GameFont* font = nullptr;
  const Unit* unitMinionOne = nullptr;
  const Unit* unitMinionTwo = nullptr;
  // The bonus level of each world (index = world within the lap).
  std::vector<const Level*> bonusLevels;
  const Level* tutorialLevel = nullptr;
  // False while the preloading of this scene runs.
  bool addressablesLoaded = true;

  ManageLoadingGameScene();

  void Start() override;

  // Hides every tip and shows the one at EstadoJuego::nextLoadingTip (brought
  // into range first: modulo the number of tips, a negative index becomes 0),
  // then moves the index on to the next tip.
  void SetTip();
  // Starts the background load of the next scene.
  void LoadSceneAsync();
  // Collects the references of the units the next battle can show and loads
  // them: the frozen sprites, the army icons and the unit bodies side by side.
  // As each body loads, its drawings in every pose are drawn into the art cache.
  eng::Routine ManageAddressables();

  // Each appends the reference to its list of the game state unless the list holds it already.
  static void AddUnitPrefabRef(const std::string& ref);
  static void AddIcoPrefabRef(const std::string& ref);
  static void AddFrozenSpriteRef(const std::string& ref);

  // How far the loading has come, 0 to 1 (what the progress bar shows).
  float Progress() const;
  // The background scene load, once begun (null before).
  const std::shared_ptr<eng::AsyncOperation>& sceneLoad() const { return sceneLoad_; }

 private:
  eng::Routine StartSequence();
  eng::Routine LoadSceneAsyncCoroutine();
  eng::Routine LoadsFrozenSpritesToMem();
  eng::Routine LoadsIcoPrefabsToMem();
  eng::Routine LoadsUnitsPrefabsToMem();
  void AddPlayerRefs(EstadoJuego& state);
  void AddEnemiesRef(EstadoJuego& state);
  void AddMinionsRef();
  const Level* EnemyLevel(EstadoJuego& state) const;

  std::shared_ptr<eng::AsyncOperation> sceneLoad_;
  double loadStartedAt_ = 0;
  double waitStartedAt_ = -1;
  int preloadsTotal_ = 0;
  int preloadsDone_ = 0;
  bool preloaded_ = false;  // this scene preloaded units
};
