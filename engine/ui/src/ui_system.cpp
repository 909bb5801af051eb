/*
 * Brings canvases up to date and maps between UI rectangles and the screen. A refresh is skipped
 * while the frame number, the generation counter and the screen size match those of the last one;
 * rect changes and Ui::MarkDirty count the generation up. Ui::Refresh covers the active root
 * canvases, RefreshCanvas a single one, and both go through RefreshRoots. The Raw helpers start no
 * refresh themselves, so callers that need current numbers refresh first. Ui::Install ties this to
 * the engine's systems, draw list and pointer input.
 */
#include "eng/ui/ui_system.h"

#include <cmath>
#include <typeinfo>
#include <unordered_map>

#include "eng/engine.h"
#include "eng/time.h"
#include "ui_internal.h"

namespace eng {

namespace {

// The UI's refresh bookkeeping. lastFrame, lastGeneration and lastScreen are
// those of the last refresh of every canvas together; each root canvas keeps
// its own (Canvas::freshness) for refreshes of that canvas alone.
struct RefreshState {
  // The starting values can't match a real state: frame -1, and generation 1 against a
  // lastGeneration of 0, so the first check leads to a refresh.
  long long lastFrame = -1;
  std::uint64_t generation = 1;
  std::uint64_t lastGeneration = 0;
  Vector2 lastScreen{-1, -1};
  // Set for the whole of RefreshRoots, size-change handlers included. Refresh requests made
  // meanwhile return at once, which keeps a handler from starting a refresh inside a refresh.
  bool inRefresh = false;
  // Narrower than inRefresh: true while roots are placed and layout runs, already false when
  // transforms are written and notices go out.
  bool inLayout = false;
  // Goes up once per root canvas laid out, not once per refresh: a refresh of three roots adds 3.
  long long layoutPasses = 0;
};
// Built at first use, so it doesn't depend on the order in which statics of different source files
// are initialized.
RefreshState& R() {
  static RefreshState r;
  return r;
}

bool DrawsFrames() { return UiServicesHook().drawsFrames; }

class UiSystem final : public System {
 public:
  SystemOrder order() const override { return SystemOrder::UiEvents; }
  void AfterRoutines() override { EventSystem::ProcessPending(); }
  // Only drawn frames need every canvas laid out when the frame ends; headless,
  // whatever reads a rectangle brings its canvas up to date itself. Sizes
  // change only through the rect setters (which bump the generation) or a new
  // screen size; only then can a size-change notice be due, so a drawn frame
  // where no rect was set costs nothing here either.
  void EndOfFrame() override {
    if (!DrawsFrames()) return;
    RefreshState& st = R();
    // The frame number is left out of this test on purpose of cost: it differs on each new frame
    // and would bring on a refresh every time.
    if (st.generation == st.lastGeneration && Screen::size() == st.lastScreen) return;
    Ui::Refresh(false);
  }
  void Reset() override {
    Input::Reset();
    Screen::Reset();
    // The generation is counted up rather than set back to its start, so a canvas that still holds
    // an older number can't match it by chance and pass for fresh.
    R().lastFrame = -1;
    ++R().generation;
    R().layoutPasses = 0;
  }
};

std::vector<Canvas*> RootCanvases() {
  std::vector<Canvas*> out;
  for (Canvas* c : Canvas::All())
    if (c->gameObject()->activeInHierarchy() && c->isRootCanvas()) out.push_back(c);
  return out;
}

template <class F>
void VisitAll(const RectTransform* rt, bool includeInactive, F&& f) {
  if (!rt || !rt->gameObject()) return;
  rt->gameObject()->Visit(includeInactive, [&](GameObject* g) {
    if (RectTransform* r = uidetail::RectOf(g)) f(r);
    return true;
  });
}

}  // namespace

namespace uidetail {

// Finds which UI roles a component's class has, as a set of bits. The typeid of *c is that of the
// concrete class, so the casts run once per class and later calls are one map lookup. A class can
// carry several bits, such as kGraphic and kLayoutElement together. c must not be null.
unsigned KindOf(const Component* c) {
  static std::unordered_map<const std::type_info*, unsigned> kinds;
  const std::type_info* t = &typeid(*c);
  if (auto it = kinds.find(t); it != kinds.end()) return it->second;
  unsigned k = 0;
  if (dynamic_cast<const Graphic*>(c)) k |= kGraphic;
  if (dynamic_cast<const CanvasGroup*>(c)) k |= kCanvasGroup;
  if (dynamic_cast<const Mask*>(c)) k |= kMask;
  if (dynamic_cast<const RectMask2D*>(c)) k |= kRectMask;
  if (dynamic_cast<const Canvas*>(c)) k |= kCanvas;
  if (dynamic_cast<const LayoutGroup*>(c)) k |= kLayoutGroup;
  if (dynamic_cast<const ContentSizeFitter*>(c)) k |= kFitter;
  if (dynamic_cast<const ILayoutElement*>(c)) k |= kLayoutElement;
  kinds.emplace(t, k);
  return k;
}

bool InLayoutPass() { return R().inLayout; }
bool InRefresh() { return R().inRefresh; }
void BumpLayout() { ++R().generation; }

namespace {
// Tests for difference, not for age: a canvas is current only if frame, generation and screen size
// are all equal to the ones it was last refreshed with.
bool Stale(const Canvas* c, long long frame, Vector2 screen) {
  const Canvas::Freshness& f = c->freshness;
  return f.frame != frame || f.generation != R().generation || !(f.screen == screen);
}

// Brings these root canvases up to date, each phase over all of them: foreign
// transform writes taken, roots placed, layout run, transforms written, then
// size changes announced (a handler sees every canvas already laid out).
// Returns the generation they were brought up to (a handler may bump it).
std::uint64_t RefreshRoots(const std::vector<Ref<Canvas>>& roots, long long frame, Vector2 screen) {
  RefreshState& st = R();
  st.inRefresh = true;
  for (auto& c : roots)
    if (c) AdoptSubtree(RectTransform::Of(c->gameObject()));
  st.inLayout = true;
  for (auto& c : roots)
    if (c) UpdateCanvasRoot(c.get());
  for (auto& c : roots)
    if (c) {
      RunLayout(RectTransform::Of(c->gameObject()));
      ++st.layoutPasses;
    }
  st.inLayout = false;
  for (auto& c : roots)
    if (c) WriteSubtree(RectTransform::Of(c->gameObject()));
  // Read before the notices go out. If a size-change handler sets a rect, the counter moves on
  // from, say, 7 to 8 while the canvases keep 7, so the next check finds them stale and lays them
  // out again.
  const std::uint64_t generation = st.generation;
  for (auto& c : roots)
    if (c) c->freshness = {frame, generation, screen};
  for (auto& c : roots)
    if (c) NotifySubtree(RectTransform::Of(c->gameObject()));
  st.inRefresh = false;
  return generation;
}
}  // namespace

void RefreshCanvas(Canvas* root, bool force) {
  // force only overrides the freshness test; an inactive canvas or a call from within a refresh is
  // still turned away.
  if (!root || R().inRefresh || !root->gameObject() || !root->gameObject()->activeInHierarchy()) return;
  const long long frame = Time::frameCount();
  const Vector2 screen = Screen::size();
  if (!force && !Stale(root, frame, screen)) return;
  // The shared lastFrame and lastGeneration stay as they are, because other canvases may still be
  // stale. A later Ui::Refresh skips this canvas by its own freshness record.
  RefreshRoots({Ref<Canvas>(root)}, frame, screen);
}

// Drawn frames need all canvases anyway, so they are refreshed together; headless, only the canvas
// that holds rt is paid for.
void EnsureFresh(const RectTransform* rt) {
  if (R().inRefresh) return;
  if (DrawsFrames()) {
    Ui::Refresh(false);
    return;
  }
  if (rt) RefreshCanvas(rt->rootCanvas(), false);
}

void AdoptSubtree(const RectTransform* rt) {
  VisitAll(rt, true, [](RectTransform* r) { r->AdoptTransform(); });
}
void WriteSubtree(const RectTransform* rt) {
  VisitAll(rt, true, [](RectTransform* r) { r->WriteTransform(); });
}
// Handlers may create, destroy or move objects, so the list is gathered before the first one runs
// and each Ref is tested again before its use. Unlike adopting and writing, notices leave inactive
// objects out.
void NotifySubtree(RectTransform* rt) {
  std::vector<Ref<RectTransform>> list;
  VisitAll(rt, false, [&](RectTransform* r) { list.emplace_back(r); });
  for (auto& r : list)
    if (r) r->NotifyIfResized();
}

// On an overlay canvas world units are screen pixels, so x and y carry over unchanged. A null root
// is treated the same way.
Vector2 WorldToScreen(const Canvas* root, Vector3 world) {
  if (!root || root->drawsAsOverlay()) return {world.x, world.y};
  return UiServicesHook().worldToScreen(root->renderCamera(), world);
}

Vector2 WorldToScreen(const RectTransform* rt, Vector3 world) { return WorldToScreen(rt ? rt->rootCanvas() : nullptr, world); }

Vector3 ScreenToWorld(const RectTransform* rt, Vector2 screen) {
  const Canvas* root = rt ? rt->rootCanvas() : nullptr;
  if (!root || root->drawsAsOverlay()) return {screen.x, screen.y, 0};
  return UiServicesHook().screenToWorld(root->renderCamera(), screen);
}

void ScreenCornersRaw(const RectTransform* rt, Vector2 out[4]) { ScreenCornersRaw(rt, rt->rootCanvas(), out); }

void ScreenCornersRaw(const RectTransform* rt, const Canvas* root, Vector2 out[4]) {
  const Rect r = rt->RawRect();
  // The corners go round the rectangle, so neighbours in the array share an edge; rt must not be
  // null.
  const Vector3 local[4] = {{r.xMin(), r.yMin(), 0}, {r.xMin(), r.yMax(), 0}, {r.xMax(), r.yMax(), 0}, {r.xMax(), r.yMin(), 0}};
  for (int i = 0; i < 4; ++i) out[i] = WorldToScreen(root, rt->transform().TransformPoint(local[i]));
}

UiRect ScreenBoundsRaw(const RectTransform* rt) { return ScreenBoundsRaw(rt, rt->rootCanvas()); }

// The upright box around the four projected corners. For a rotated rectangle it is larger than the
// rectangle: a 100 by 100 square turned by 45 degrees gives about 141 by 141.
UiRect ScreenBoundsRaw(const RectTransform* rt, const Canvas* root) {
  Vector2 c[4];
  ScreenCornersRaw(rt, root, c);
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (int i = 1; i < 4; ++i) {
    x0 = std::min(x0, c[i].x);
    x1 = std::max(x1, c[i].x);
    y0 = std::min(y0, c[i].y);
    y1 = std::max(y1, c[i].y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

bool ScreenToLocalRaw(const RectTransform* rt, Vector2 screen, Vector2* local) {
  const Vector3 s = rt->transform().lossyScale();
  // A zero scale flattens the rectangle to a line or point, so no inverse exists. *local is left
  // unwritten in this case.
  if (s.x == 0 || s.y == 0) return false;
  const Vector3 l = rt->transform().InverseTransformPoint(ScreenToWorld(rt, screen));
  // Written before the finite check, so after a false result the value must not be used.
  if (local) *local = {l.x, l.y};
  return std::isfinite(l.x) && std::isfinite(l.y);
}

bool ContainsScreenPointRaw(const RectTransform* rt, Vector2 screen) {
  Vector2 local;
  return ScreenToLocalRaw(rt, screen, &local) && rt->RawRect().Contains(local);
}

// Screen length of one local unit, measured along the local y axis only: if (0,0) and (0,1) land 2
// pixels apart the result is 2, whatever the scale in x.
float PixelScale(const RectTransform* rt, const Canvas* root) {
  const Vector2 a = WorldToScreen(root, rt->transform().TransformPoint({0, 0, 0}));
  const Vector2 b = WorldToScreen(root, rt->transform().TransformPoint({0, 1, 0}));
  return (b - a).magnitude();
}

// Fits a root canvas to the screen. World-space canvases keep the placement they were given; the
// others are centred, scaled and sized here before layout runs, since layout starts from the
// root's size.
void UpdateCanvasRoot(Canvas* c) {
  if (c->renderMode == RenderMode::WorldSpace) return;
  RectTransform* rt = RectTransform::Of(c->gameObject());
  Transform& t = c->transform();
  const Vector2 screen = Screen::size();
  const float s = c->scaleFactor();
  Vector3 center{screen.x / 2, screen.y / 2, 0};
  float worldScale = s;
  if (!c->drawsAsOverlay()) {
    Component* cam = c->renderCamera();
    // Two points one pixel apart show how large a pixel is in the world. If they lie 0.01 units
    // apart and the scale factor is 2, one canvas unit becomes 0.02 world units.
    const Vector3 w0 = UiServicesHook().screenToWorld(cam, {center.x, center.y});
    const Vector3 w1 = UiServicesHook().screenToWorld(cam, {center.x + 1, center.y});
    const float unitsPerPixel = (w1 - w0).magnitude();
    // With a zero, infinite or NaN measure the pixel-based centre and scale from above stay in
    // force.
    if (unitsPerPixel > 0 && std::isfinite(unitsPerPixel)) {
      center = w0;
      worldScale = unitsPerPixel * s;
    }
  }
  const Transform* parent = t.parent();
  const Vector3 local = parent ? parent->InverseTransformPoint(center) : center;
  Vector3 scale{worldScale, worldScale, 1};
  if (parent) {
    // Dividing by the parent's scale makes the world scale come out as wanted: for 3 under a
    // parent of 2 the local scale is 1.5. A zero parent scale is passed over to avoid a division
    // by zero.
    const Vector3 ps = parent->lossyScale();
    if (ps.x != 0) scale.x /= ps.x;
    if (ps.y != 0) scale.y /= ps.y;
  }
  if (!(t.localScale() == scale)) t.SetLocalScale(scale);
  // Turning back by the parent's angle keeps the canvas upright on screen.
  t.SetLocalEulerZ(parent ? -parent->eulerZ() : 0);
  // The size is in canvas units: a 1920 by 1080 screen at scale factor 2 gives 960 by 540.
  rt->PlaceRoot(local, screen * (1 / s));
}

}  // namespace uidetail

void Ui::Install() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  // Static because the engine is handed its address and goes on using it after this call.
  static UiSystem system;
  Engine::AddSystem(&system);
  // For the whole process: Engine::Reset brings these back.
  UiDrawListBuilderSlot() = [](UiDrawList& out) { Ui::BuildDrawList(out); };
  UiDrawListBuilderSlot().SetFresh(UiDrawListBuilderSlot().value());
  UiPointerSlot() = [](const UiPointerEvent& e) { Input::PushPointer(e); };
  UiPointerSlot().SetFresh(UiPointerSlot().value());
}

// Does no layout itself; any number of changes before the next refresh cost one pass together.
void Ui::MarkDirty() { ++R().generation; }

long long Ui::LayoutPasses() { return R().layoutPasses; }

void Ui::Refresh(bool force) {
  RefreshState& st = R();
  if (st.inRefresh) return;
  const long long frame = Time::frameCount();
  const Vector2 screen = Screen::size();
  if (!force && frame == st.lastFrame && st.generation == st.lastGeneration && screen == st.lastScreen) return;
  std::vector<Ref<Canvas>> roots;
  // Canvases already refreshed alone for this frame and generation drop out here. The list may end
  // up empty; the bookkeeping below is still brought forward.
  for (Canvas* c : RootCanvases())
    if (force || uidetail::Stale(c, frame, screen)) roots.emplace_back(c);
  // Keeps the generation returned, not the current one, so that changes made by handlers still
  // count as outstanding.
  st.lastGeneration = uidetail::RefreshRoots(roots, frame, screen);
  st.lastFrame = frame;
  st.lastScreen = screen;
}

}  // namespace eng
