#pragma once
#include <string>
#include <vector>

#include <eng/core.h>
#include <eng/ui.h>
#include <eng/per_run.h>

#include "Game/PooledObject.h"

// Floating damage numbers and words over units and fortresses, in every battle
// scene. The text objects are a pool made when the scene starts. While nothing
// is drawn (eng::Engine::nothingDrawn) no text is shown: the pool stays as it
// is, and no jitter is drawn from the cosmetic stream.
class ManageGameTexts : public eng::Component {
 public:
  static constexpr int NUM_GAME_TEXTS_TO_GENERATE = 200;
  static inline eng::PerRun<eng::Ref<ManageGameTexts>> Instance;
  // The pick counter; it lives as long as the application.
  static inline eng::PerRun<int> actualGameTextToGenerate = 0;

  eng::Ref<eng::GameObject> gameTextsContainer;  // parent of the pooled texts
  std::string gameTextPrefab;                    // template key of a text object (a GameText below it)
  eng::Ref<eng::RectTransform> rtGameCanvas;     // the root canvas above the container
  std::vector<eng::Ref<eng::GameObject>> gameTextsPool;
  PooledObject::HandOutCache gameTextsHandOut;  // kept by PooledObject::HandOut
  eng::Ref<eng::GameObject> lastSpawnedGameText;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // Shows `text` in `color`: type 0 near a fortress (position: the fortress,
  // size: its rectangle; spread over a fifth of its scaled width each way and
  // a quarter of its scaled height up, in screen pixels), any other type near
  // a unit (position: its health bar; spread in world units).
  void InstantiateGameText(eng::Vector3 position, eng::Vector2 size, const std::string& text, eng::Color color,
                           int type);

  // Shows a unit's `n`-th floating number (n counts from 0 per unit) at a fixed
  // place of a short pattern above its health bar (`barPosition`) instead of a
  // random one: successive numbers of one unit alternate between two columns,
  // so the numbers it shows at once never cover each other. No random draw.
  void InstantiateUnitText(eng::Vector3 barPosition, const std::string& text, eng::Color color, int n);
  // The screen-pixel offset of a unit's n-th number from its health bar.
  static eng::Vector2 UnitTextSpread(int n);

  // `size` scaled by the root canvas's local scale (x by x, y by y): on the
  // screen canvas, a size in screen pixels.
  eng::Vector2 GetWorldRect(eng::Vector2 size) const;

 private:
  void MakePool();
  void Show(eng::GameObject& obj, eng::Vector2 screen, const std::string& text, eng::Color color);
};
