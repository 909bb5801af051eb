/*
 * Shows one background and floor for a battle, sizes the scroll content to the level's distance
 * and keeps camera, picture layers and scroll content in step. Both loads end in DressField, whose
 * steps feed one another: the chosen background gives the layers, the distance gives the content
 * width, and the measured widths decide scrolling and parallax. The content's anchored x is the
 * one moving value; drags and pans change it, and LateUpdate derives the camera and layer places
 * from it. The opening and closing pans are coroutines that share startPos, enemyFortressPos and
 * closing_, and the closing one stops the opening one through that flag.
 */
#include "Game/ManageGameBackgrounds.h"

#include <algorithm>
#include <cmath>

#include <eng/render.h>
#include <eng/ui.h>

#include "Managers/EstadoJuego.h"
#include "Managers/Messages.h"
#include "Managers/NotificationCenter.h"
#include "Scriptables/Level.h"
#include "Scriptables/SurvivalLevel.h"

namespace {

// Used when no camera shows the field: the battle's 1080-unit-high canvas
// over a view 20 world units high.
constexpr float kDefaultWorldUnitsPerCanvasUnit = 20.f / 1080.f;

// Does not limit t, so callers pass it through Clamp01. From 0 to -480 with t 0.25 gives -120.
eng::Vector3 Lerp(eng::Vector3 a, eng::Vector3 b, float t) { return a + (b - a) * t; }
float Clamp01(float t) { return std::clamp(t, 0.f, 1.f); }

void SetLocalX(eng::Transform& t, float x) {
  eng::Vector3 p = t.localPosition();
  p.x = x;
  t.SetLocalPosition(p);
}

EstadoJuego* State() { return EstadoJuego::estadoJuego.get(); }
bool Survival() {
  const EstadoJuego* state = State();
  return state && state->survivalMode;
}

}  // namespace

// The handlers are set here and the observers are added in Start; GameOver and GameSuccess need
// both halves to be reached by a message.
void ManageGameBackgrounds::Awake() {
  RegisterMessage(Msg::GameOver, [this] { GameOver(); });
  RegisterMessage(Msg::GameSuccess, [this] { GameSuccess(); });
}

void ManageGameBackgrounds::Start() {
  NotificationCenter* bus = NotificationCenter::DefaultCenter();
  bus->AddObserver(this, Msg::GameOver);
  bus->AddObserver(this, Msg::GameSuccess);
}

// Takes back the two subscriptions made in Start, provided there is still a center to take them
// from.
void ManageGameBackgrounds::OnDestroy() {
  if (NotificationCenter* bus = NotificationCenter::DefaultCenter(false)) {
    bus->RemoveObserver(this, Msg::GameOver);
    bus->RemoveObserver(this, Msg::GameSuccess);
  }
}

void ManageGameBackgrounds::LateUpdate() {
  if (!isScrolling()) return;
  // Nothing to follow while the content stays where it was.
  const float x = ContentX();
  // Exact comparison is enough, because followedX_ was read back from the same anchored x.
  // followed_ forces the first pass, when followedX_ has no meaning yet.
  if (followed_ && x == followedX_) return;
  // The content is kept inside the view before the camera and the layers follow it.
  ClampField();
  // The camera goes first: UpdateBackgroundsPositions gets the content's world x from the camera's
  // position and would lag one step behind in the other order.
  FollowContent();
  UpdateBackgroundsPositions();
  followed_ = true;
  // Read again, since ClampField may have changed the x taken at the top.
  followedX_ = ContentX();
}

// ---------------------------------------------------------------------------
// Set-up

void ManageGameBackgrounds::LoadBackground(const Level* level) {
  currentLevel = level;
  // A null level is remembered, but the field keeps the look it had.
  if (level) DressField(level->background);
}

void ManageGameBackgrounds::LoadSurvivalBackground(const SurvivalLevel* level) {
  currentSurvivalLevel = level;
  if (level) DressField(level->background);
}

// The order matters. SetBackgroundImages reads backgroundEnabled, CheckIfScrollIsNecessary
// measures the width that SetEnemyFortressPosition has just set, and SetVelocities divides the two
// widths measured there.
void ManageGameBackgrounds::DressField(int background) {
  DisableAllBackgrounds();
  EnableBackgroundLevel(background);
  SetBackgroundImages();
  SetEnemyFortressPosition();
  CheckIfScrollIsNecessary();
  SetVelocities();
}

void ManageGameBackgrounds::DisableAllBackgrounds() {
  for (const auto& b : backgrounds)
    if (b) b->SetActive(false);
  for (const auto& f : floors)
    if (f) f->SetActive(false);
}

// A bad index logs an error and leaves no layers to move, so the position loops run zero times. A
// missing floor is accepted without a message.
void ManageGameBackgrounds::EnableBackgroundLevel(int n) {
  eng::GameObject* background = n >= 0 && n < int(backgrounds.size()) ? backgrounds[std::size_t(n)].get() : nullptr;
  eng::GameObject* floor = n >= 0 && n < int(floors.size()) ? floors[std::size_t(n)].get() : nullptr;
  if (!background) {
    eng::Debug::LogError("ManageGameBackgrounds: there is no background " + std::to_string(n));
    backgroundEnabled.reset();
    numBackgroundImages = 0;
    return;
  }
  backgroundEnabled = background;
  eng::GameObject* firstRow = background->childCount() > 0 ? background->GetChild(0) : nullptr;
  // The layer count comes from the first row alone and is capped at MAX_LAYERS, the size of the
  // image and velocity arrays.
  numBackgroundImages = firstRow ? std::min(firstRow->childCount(), MAX_LAYERS) : 0;

  const EstadoJuego* state = State();
  // Survival battles keep their normal colours even when laps have been played.
  if (state && state->levelsProgress.laps > 0 && !state->survivalMode) {
    for (eng::GameObject* part : {background, floor}) {
      if (!part) continue;
      for (eng::SpriteRenderer* sprite : part->GetComponentsInChildren<eng::SpriteRenderer>(true))
        sprite->color = epicColor;
      for (eng::Image* image : part->GetComponentsInChildren<eng::Image>(true)) image->color = epicColor;
    }
    if (epicModeParticles) epicModeParticles->SetActive(true);
  }
  if (floor) floor->SetActive(true);
  background->SetActive(true);
}

void ManageGameBackgrounds::SetBackgroundImages() {
  // Emptied first, so that a background with fewer layers, or none at all, does not leave the
  // previous one's pictures in the arrays.
  backgroundImages1 = {};
  backgroundImages2 = {};
  eng::GameObject* background = backgroundEnabled.get();
  if (!background) return;
  for (int row = 0; row < 2 && row < background->childCount(); ++row) {
    eng::GameObject* parent = background->GetChild(row);
    auto& images = row == 0 ? backgroundImages1 : backgroundImages2;
    for (int i = 0; i < MAX_LAYERS && i < parent->childCount(); ++i) images[std::size_t(i)] = parent->GetChild(i);
  }
}

// A survival level takes precedence when both levels are set. Without a level the distance is 0,
// which gives a field that does not scroll.
float ManageGameBackgrounds::DistanceBetweenFortresses() const {
  if (currentSurvivalLevel) return currentSurvivalLevel->distanceBetweenFortresses;
  if (currentLevel) return currentLevel->distanceBetweenFortresses;
  return 0;
}

void ManageGameBackgrounds::SetEnemyFortressPosition() {
  const float d = DistanceBetweenFortresses();
  if (eng::RectTransform* content = canvasGameContent.get())
    content->SetSizeWithCurrentAnchors(eng::RectTransform::Axis::Horizontal, d);
  // The fortress rows stand at the two ends of the field.
  const float half = d / kPixelsPerWorldUnit / 2;
  if (playerSide) SetLocalX(playerSide->transform(), -half);
  if (enemySide) SetLocalX(enemySide->transform(), half);
}

// Measures content and canvas, then sets up either a still or a scrolling field. With a canvas
// 1920 wide, content of 1940 stays still and 1941 scrolls.
void ManageGameBackgrounds::CheckIfScrollIsNecessary() {
  eng::RectTransform* content = canvasGameContent.get();
  eng::ScrollRect* scroll = canvasGameScrollRect.get();
  if (!content || !scroll) return;
  // The content's width was changed just before this; the layout has to be brought up to date or
  // the rect would still give the old width.
  eng::Canvas::ForceUpdateCanvases();
  contentWidth = content->rect().width;
  const eng::Canvas* canvas = eng::RectTransform::Of(scroll->gameObject())->canvas();
  const eng::Canvas* root = canvas ? canvas->rootCanvas() : nullptr;
  canvasWidth = root ? eng::RectTransform::Of(root->gameObject())->rect().width : contentWidth;
  // Where the content's pivot lies in the world with the content at the view's left end.
  contentOrigin_ = content->transform().position();
  // Takes the present scroll offset out again, so the origin is the same wherever the content
  // stood when the field was dressed.
  contentOrigin_.x -= ContentX() * CanvasScale();

  const EstadoJuego* state = State();
  const bool firstRun = state && state->isFirstTime;
  if (contentWidth <= canvasWidth + SCROLL_MARGIN) {
    // No scrolling, no parallax, no pans.
    scroll->SetEnabled(false);
    FollowContent();
    PlaceStillLayers();
    // The first-run battle opens its tutorial on any field.
    if (firstRun && canvasTutorial) canvasTutorial->SetActive(true);
    return;
  }
  scroll->SetEnabled(true);
  scroll->StopMovement();
  // The two ends of the field, until the opening pan finds them.
  startPos = contentOrigin_;
  enemyFortressPos = contentOrigin_;
  // Canvas 1920 and content 2400 put the enemy's end 480 canvas units left of the origin, times
  // the canvas scale.
  enemyFortressPos.x += (canvasWidth - contentWidth) * CanvasScale();
  FollowContent();
  UpdateBackgroundsPositions();
  if (firstRun) {
    if (canvasTutorial) canvasTutorial->SetActive(true);
  } else {
    StartCoroutine(ShowEnemyFortress());
  }
}

void ManageGameBackgrounds::SetVelocities() {
  // Widths not measured yet would mean a division by zero; the factors stay as they are.
  if (canvasWidth <= 0) return;
  // Content 2400 over canvas 1920 gives 1.25, which picks the factors 2.5, 2, 1.5 and 1. The less
  // there is to scroll, the smaller the shifts.
  const float r = contentWidth / canvasWidth;
  if (r < 1.05f)
    imageVelocities = {0.2f, 0.15f, 0.1f, 0.05f};
  else if (r < 1.1f)
    imageVelocities = {0.4f, 0.3f, 0.2f, 0.1f};
  else if (r < 1.2f)
    imageVelocities = {2.0f, 1.5f, 1.0f, 0.5f};
  else if (r < 1.3f)
    imageVelocities = {2.5f, 2.0f, 1.5f, 1.0f};
  else if (r < 1.6f)
    imageVelocities = {4, 3, 2, 1};
  // 1.6 or more: the factors already held.
}

// Once the camera has followed, c works out as the field's fixed left edge, so the shift p *
// velocity is what moves a layer. At p 0.5 a factor of 4 shifts it 2 world units to the right. A
// layer with a larger factor goes further along with the camera and so seems to pass more slowly.
void ManageGameBackgrounds::UpdateBackgroundsPositions() {
  const float p = NormalizedPosition();
  const float c = ContentWorldX();
  for (int i = 0; i < numBackgroundImages && i < MAX_LAYERS; ++i) {
    const float x = c + p * imageVelocities[std::size_t(i)] - OFFSET;
    if (eng::GameObject* first = backgroundImages1[std::size_t(i)].get()) {
      eng::Vector3 at = first->transform().position();
      at.x = x;
      first->transform().SetPosition(at);
    }
    if (eng::GameObject* next = backgroundImages2[std::size_t(i)].get()) {
      eng::Vector3 at = next->transform().position();
      at.x = x + OFFSET_BG2;
      next->transform().SetPosition(at);
    }
  }
}

// Same placing as in UpdateBackgroundsPositions without the parallax term. It also needs
// FollowContent to have run, because ContentWorldX reads the camera.
void ManageGameBackgrounds::PlaceStillLayers() {
  const float c = ContentWorldX();
  for (int i = 0; i < numBackgroundImages && i < MAX_LAYERS; ++i) {
    for (int row = 0; row < 2; ++row) {
      eng::GameObject* layer = (row == 0 ? backgroundImages1 : backgroundImages2)[std::size_t(i)].get();
      if (!layer) continue;
      eng::Vector3 at = layer->transform().position();
      at.x = c - OFFSET + (row == 1 ? OFFSET_BG2 : 0.f);
      layer->transform().SetPosition(at);
    }
  }
}

// ---------------------------------------------------------------------------
// The view

bool ManageGameBackgrounds::isScrolling() const {
  return canvasGameScrollRect && canvasGameScrollRect->enabled() && canvasGameContent;
}

eng::Image* ManageGameBackgrounds::TouchImage() const {
  return canvasGameScrollRect ? canvasGameScrollRect->GetComponent<eng::Image>() : nullptr;
}

bool ManageGameBackgrounds::takesTouches() const {
  const eng::Image* image = TouchImage();
  return image && image->raycastTarget;
}

// Switches the raycast target of the scroll view's own image, so drags stop while the scroll view
// stays enabled and the pans can still run.
void ManageGameBackgrounds::SetTakesTouches(bool on) {
  if (eng::Image* image = TouchImage()) image->raycastTarget = on;
}

float ManageGameBackgrounds::WorldUnitsPerCanvasUnit() const {
  const eng::Camera* camera = fieldCamera.get();
  const eng::ScrollRect* scroll = canvasGameScrollRect.get();
  const eng::Canvas* canvas = scroll ? eng::RectTransform::Of(scroll->gameObject())->canvas() : nullptr;
  const eng::Canvas* root = canvas ? canvas->rootCanvas() : nullptr;
  const float height = root ? eng::RectTransform::Of(root->gameObject())->RawRect().height : 0.f;
  if (!camera || height <= 0) return kDefaultWorldUnitsPerCanvasUnit;
  // The camera shows twice its orthographic size in height: size 10 over a canvas 1080 high gives
  // 20 / 1080, about 0.0185.
  return 2 * camera->orthographicSize / height;
}

float ManageGameBackgrounds::FieldWorldWidth() const { return contentWidth * WorldUnitsPerCanvasUnit(); }

float ManageGameBackgrounds::ContentX() const {
  return canvasGameContent ? canvasGameContent->RawAnchoredPosition().x : 0.f;
}

float ManageGameBackgrounds::CanvasScale() const {
  const eng::ScrollRect* scroll = canvasGameScrollRect.get();
  const eng::Canvas* canvas = scroll ? eng::RectTransform::Of(scroll->gameObject())->canvas() : nullptr;
  const eng::Canvas* root = canvas ? canvas->rootCanvas() : nullptr;
  const float k = root ? root->transform().lossyScale().x : 1.f;
  // SetContentPosition divides by this value, so a zero scale is replaced by 1.
  return k != 0 ? k : 1.f;
}

float ManageGameBackgrounds::NormalizedPosition() const {
  const float hidden = contentWidth - canvasWidth;
  // With 480 units hidden, a content x of -120 gives 0.25. Nothing hidden gives 0 rather than a
  // division by zero.
  return hidden > 0 ? Clamp01(-ContentX() / hidden) : 0.f;
}

void ManageGameBackgrounds::ClampField() {
  eng::RectTransform* content = canvasGameContent.get();
  if (!content) return;
  const eng::Vector2 at = content->RawAnchoredPosition();
  // Canvas 1920 and content 2400 allow -480 to 0, so -600 becomes -480. The min keeps the lower
  // bound at or below 0 for narrow content, as std::clamp requires.
  const float x = std::clamp(at.x, std::min(0.f, canvasWidth - contentWidth), 0.f);
  if (x != at.x) content->SetAnchoredPosition({x, at.y});
}

// The content's pivot in the world; its place follows its anchored x.
eng::Vector3 ManageGameBackgrounds::ContentPosition() const {
  eng::Vector3 at = contentOrigin_;
  at.x += ContentX() * CanvasScale();
  return at;
}

// Inverse of ContentPosition: the world offset from the origin is turned back into canvas units. y
// and z of p are ignored.
void ManageGameBackgrounds::SetContentPosition(eng::Vector3 p) {
  eng::RectTransform* content = canvasGameContent.get();
  if (!content) return;
  // Moved through its anchored position, the way the scroll view moves it.
  const eng::Vector2 at = content->RawAnchoredPosition();
  content->SetAnchoredPosition({(p.x - contentOrigin_.x) / CanvasScale(), at.y});
}

void ManageGameBackgrounds::FollowContent() {
  eng::Camera* camera = fieldCamera.get();
  if (!camera) return;
  const float s = WorldUnitsPerCanvasUnit();
  float x = 0;  // a field that does not scroll is shown centred
  if (isScrolling()) {
    const float fieldLeft = -FieldWorldWidth() / 2;
    const float contentX = ContentX();
    // At content x 0 the view's left edge meets the field's left edge. With the scale 20 / 1080,
    // canvas 1920 and content 2400, the camera runs from about -4.4 there to 4.4 at x -480.
    x = fieldLeft + canvasWidth * s / 2 - contentX * s;
  }
  eng::Vector3 at = camera->transform().position();
  at.x = x;
  camera->transform().SetPosition(at);
}

float ManageGameBackgrounds::ContentWorldX() const {
  const float s = WorldUnitsPerCanvasUnit();
  const float cameraX = fieldCamera ? fieldCamera->transform().position().x : 0.f;
  const float contentX = isScrolling() ? ContentX() : 0.f;
  return cameraX - canvasWidth * s / 2 + contentX * s;
}

// ---------------------------------------------------------------------------
// Pans

bool ManageGameBackgrounds::Moved(float localXBefore, float frameTime) const {
  // A step in which no time passed (the scene's first frame) proves nothing;
  // the scroll view's clamp may leave rounding dust at the field's ends.
  if (frameTime <= 0) return true;
  return std::fabs(std::fabs(ContentX()) - std::fabs(localXBefore)) > kStillDistance;
}

// Each step interpolates from the current place with a growing t, so the pan speeds up. The loop
// ends when ClampField has stopped the content, or when t reaches 1.
eng::Routine ManageGameBackgrounds::PanToEnemy(bool waitAfter) {
  if (!isScrolling()) co_return;
  const eng::Vector3 d{DistanceBetweenFortresses(), 0, 0};
  // The target is a full field width away, while just contentWidth - canvasWidth can be scrolled:
  // at scale 1, 2400 against 480. The clamp, not the target, ends the pan.
  enemyFortressPos = ContentPosition() - d;
  startPos = ContentPosition();
  float t = 0;
  // The scroll view keeps the content in its bounds: the pan ends where the
  // content stops moving.
  while (true) {
    const float before = ContentX();
    const float dt = eng::Time::deltaTime();
    t += dt * 0.0001f;
    SetContentPosition(Lerp(ContentPosition(), enemyFortressPos, Clamp01(t)));
    co_await eng::WaitForSeconds{0.001f};
    // Checked after the wait, because the closing pan may have started meanwhile; a further step
    // or clamp here would work against it.
    if (!isScrolling() || closing_) co_return;
    ClampField();
    if (!(Moved(before, dt) && t < 1)) break;
  }
  // Replaces the far target by the end really reached, which the closing pan of a won battle uses.
  enemyFortressPos = ContentPosition();
  if (waitAfter) co_await eng::WaitForSeconds{0.5f};
}

eng::Routine ManageGameBackgrounds::PanBack() {
  if (closing_) co_return;
  if (isScrolling()) {
    float t = 0;
    while (true) {
      const float before = ContentX();
      const float dt = eng::Time::deltaTime();
      t += dt * 0.1f;
      SetContentPosition(Lerp(ContentPosition(), startPos, Clamp01(t)));
      co_await eng::WaitForSeconds{0.001f};
      // Leaves before the touches are switched on, since the closing pan has just switched them
      // off. A field that stopped scrolling breaks out instead and still gets them back.
      if (closing_) co_return;
      if (!isScrolling()) break;
      ClampField();
      if (!(Moved(before, dt) && t < 1)) break;
    }
  }
  // The player may drag the field from now on.
  SetTakesTouches(true);
}

eng::Routine ManageGameBackgrounds::ShowEnemyFortress() {
  co_await PanToEnemy(true);
  co_await PanBack();
}

eng::Routine ManageGameBackgrounds::ShowEnemyFortressOnly() { co_await PanToEnemy(false); }

// Returns to startPos, which PanToEnemy recorded when it set off.
eng::Routine ManageGameBackgrounds::ShowPlayerFortressOnly() {
  co_await eng::WaitForSeconds{0.5f};
  co_await PanBack();
}

// Touches and time scale are set on a still field too; the pan itself needs a scrolling one. t
// grows by 2.5 per second, so the target is reached after 0.4 s.
eng::Routine ManageGameBackgrounds::SlowMotionTime(bool success) {
  // An opening pan still running gives the view over.
  closing_ = true;
  SetTakesTouches(false);
  eng::Time::SetTimeScale(1);
  if (!isScrolling()) co_return;
  const eng::Vector3 target = success ? enemyFortressPos : startPos;
  float t = 0;
  while (t < 1) {
    t += eng::Time::deltaTime() * 2.5f;
    SetContentPosition(Lerp(ContentPosition(), target, Clamp01(t)));
    co_await eng::WaitForSecondsRealtime{0.001f};
    if (!isScrolling()) co_return;
    ClampField();
  }
}

void ManageGameBackgrounds::GameOver() {
  StartCoroutine(SlowMotionTime(false));
}

void ManageGameBackgrounds::GameSuccess() {
  // A won survival wave leaves the view where it is.
  if (Survival()) return;
  StartCoroutine(SlowMotionTime(true));
}

void ManageGameBackgrounds::Revive() {
  // Without this PanToEnemy and PanBack would go on stopping early after a revive.
  closing_ = false;
  SetTakesTouches(true);
}
