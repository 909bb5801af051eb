#pragma once
#include <array>
#include <vector>

#include <eng/core.h>

class Level;
class SurvivalLevel;

namespace eng {
class Camera;
class Image;
class RectTransform;
class ScrollRect;
}  // namespace eng

// Dresses the battlefield and moves the view over it. The field is the
// content of a horizontal scroll view as wide as the level's distance between
// the fortresses (in canvas units); when it is wider than the screen the
// player can drag it and the background's picture layers slide at their own
// speeds. The camera that shows the field follows the content: the content's
// left edge on the screen is where the field's left edge is drawn. At the
// start of a battle the view pans to the enemy fortress and back, at its end to
// the winner's side. In laps the pictures are darkened and particles show.
class ManageGameBackgrounds : public eng::Component {
 public:
  static constexpr int MAX_LAYERS = 4;
  // A layer's x is the content's x minus OFFSET plus its parallax shift.
  static constexpr float OFFSET = -8.926208f;
  // World distance between a layer's first picture and its continuation.
  static constexpr float OFFSET_BG2 = 32.6f;
  // A field at most this much wider than the canvas does not scroll.
  static constexpr float SCROLL_MARGIN = 20;
  // Field pixels per world unit: the two fortress rows stand the level's
  // distance apart in field pixels.
  static constexpr float kPixelsPerWorldUnit = 60;

  int numBackgroundImages = MAX_LAYERS;
  const Level* currentLevel = nullptr;
  const SurvivalLevel* currentSurvivalLevel = nullptr;
  std::array<float, MAX_LAYERS> imageVelocities{9, 6, 4, 1};
  // The scroll view (its own image decides whether the field takes touches) and its content.
  eng::Ref<eng::ScrollRect> canvasGameScrollRect;
  eng::Ref<eng::RectTransform> canvasGameContent;
  // The first-run tutorial canvas: switched on instead of the opening pan
  // while the first-run flag is set, which starts the tutorial.
  eng::Ref<eng::GameObject> canvasTutorial;
  // One background and one floor per background index. A background has two
  // children (the first row of layer pictures and its continuation), each
  // with one child per layer.
  std::vector<eng::Ref<eng::GameObject>> backgrounds, floors;
  eng::Ref<eng::GameObject> epicModeParticles;
  eng::Color epicColor{0.5f, 0.5f, 0.5f, 1};
  eng::Ref<eng::GameObject> backgroundEnabled;
  std::array<eng::Ref<eng::GameObject>, MAX_LAYERS> backgroundImages1, backgroundImages2;
  float contentWidth = 0, canvasWidth = 0;
  eng::Vector3 enemyFortressPos{}, startPos{};

  // The camera that shows the field (its x follows the content) and the
  // parents of the two fortress rows, placed at the two ends of the field.
  eng::Ref<eng::Camera> fieldCamera;
  eng::Ref<eng::GameObject> playerSide, enemySide;

  void Awake() override;
  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;

  void LoadBackground(const Level* level);
  void LoadSurvivalBackground(const SurvivalLevel* level);
  // Shows background `background` and sets the field up for it (both loads).
  void DressField(int background);
  void DisableAllBackgrounds();
  void EnableBackgroundLevel(int n);
  void SetBackgroundImages();
  void SetEnemyFortressPosition();
  void CheckIfScrollIsNecessary();
  void SetVelocities();
  void UpdateBackgroundsPositions();

  // The opening pan there and back, and its two halves (for the tutorial).
  eng::Routine ShowEnemyFortress();
  eng::Routine ShowEnemyFortressOnly();
  eng::Routine ShowPlayerFortressOnly();
  // The closing pan: to the enemy's side on a win, back to the player's on a defeat.
  eng::Routine SlowMotionTime(bool success);
  void GameOver();
  void GameSuccess();
  // The field takes touches again.
  void Revive();

  // True while the field scrolls (wider than the screen).
  bool isScrolling() const;
  // Whether the field takes touches (drags) now.
  bool takesTouches() const;
  void SetTakesTouches(bool on);
  // World units per canvas unit of the scroll view's canvas, from the camera.
  float WorldUnitsPerCanvasUnit() const;
  // Puts the camera where it shows the content's current position.
  void FollowContent();
  // The world x where the camera shows the content's left edge.
  float ContentWorldX() const;

 private:
  eng::Image* TouchImage() const;
  float DistanceBetweenFortresses() const;
  // The content sits at the left edge of the view with its pivot there (x 0)
  // and moves left as the view goes right: its anchored x runs from 0 (the
  // player's end) to canvasWidth - contentWidth (the enemy's end). Everything
  // below reads and writes it without a layout pass.
  float ContentX() const;
  // World units (screen pixels) per canvas unit of the scroll view's canvas.
  float CanvasScale() const;
  // 0 at the player's end, 1 at the enemy's.
  float NormalizedPosition() const;
  // Keeps the content between the field's two ends.
  void ClampField();
  eng::Vector3 ContentPosition() const;
  void SetContentPosition(eng::Vector3 p);
  // The field's width in world units (the content's width).
  float FieldWorldWidth() const;
  // Places the layers once for a view that does not scroll.
  void PlaceStillLayers();
  // Whether a pan step moved the content (by more than kStillDistance canvas units).
  static constexpr float kStillDistance = 1e-3f;
  bool Moved(float localXBefore, float frameTime) const;
  // The two halves of the opening pan.
  eng::Routine PanToEnemy(bool waitAfter);
  eng::Routine PanBack();

  // The content's x the camera and the layers were last placed for.
  eng::Vector3 contentOrigin_{};
  bool followed_ = false;
  float followedX_ = 0;
  // Set by the closing pan: the opening pan's loops stop and leave the touches off.
  bool closing_ = false;
};
