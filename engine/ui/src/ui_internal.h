#pragma once
// Shared by the UI's sources: refresh state, coordinate mapping and the
// ordered list of what the canvases show.
#include <vector>

#include "eng/ui.h"

namespace eng::uidetail {

// --- refresh state ---
// Layout is brought up to date when something reads it, one root canvas at a
// time: a canvas is stale once the frame, the layout generation (bumped by
// every change of a size or of what is laid out) or the screen size differ
// from when it was last refreshed. While a renderer draws frames
// (UiServices::drawsFrames) every read refreshes all canvases and every frame
// ends laid out, as drawn frames need; headless, a frame where nothing reads
// a rectangle lays nothing out.
bool InLayoutPass();
bool InRefresh();
void BumpLayout();
// Brings the root canvas above `rt` up to date (every canvas while frames are
// drawn), unless a refresh is running. Nothing for a rectangle under no canvas.
void EnsureFresh(const RectTransform* rt);
// Brings one active root canvas up to date now if stale (force: always).
void RefreshCanvas(Canvas* root, bool force);

// --- subtrees (inactive objects included) ---
void AdoptSubtree(const RectTransform* rt);
void WriteSubtree(const RectTransform* rt);
// Active objects only.
void NotifySubtree(RectTransform* rt);

// What a component is, as bits, classified once per dynamic type (the UI
// walks look at every component of every object several times a frame).
enum KindBit : unsigned {
  kGraphic = 1u << 0,
  kCanvasGroup = 1u << 1,
  kMask = 1u << 2,
  kRectMask = 1u << 3,
  kCanvas = 1u << 4,
  kLayoutGroup = 1u << 5,
  kFitter = 1u << 6,
  kLayoutElement = 1u << 7,  // implements ILayoutElement
};
unsigned KindOf(const Component* c);

// The object's RectTransform, or null: found once, then read from the
// object's slot (GameObject::uiRectSlot) without a component search.
RectTransform* RectOf(const GameObject* go);

// --- coordinates ---
Vector2 WorldToScreen(const RectTransform* rt, Vector3 world);
Vector2 WorldToScreen(const Canvas* root, Vector3 world);
Vector3 ScreenToWorld(const RectTransform* rt, Vector2 screen);
// Without bringing layout up to date.
void ScreenCornersRaw(const RectTransform* rt, Vector2 out[4]);
UiRect ScreenBoundsRaw(const RectTransform* rt);
// The same with the root canvas already known.
void ScreenCornersRaw(const RectTransform* rt, const Canvas* root, Vector2 out[4]);
UiRect ScreenBoundsRaw(const RectTransform* rt, const Canvas* root);
bool ScreenToLocalRaw(const RectTransform* rt, Vector2 screen, Vector2* local);
bool ContainsScreenPointRaw(const RectTransform* rt, Vector2 screen);
// Screen pixels per local unit (vertical), for font sizes.
float PixelScale(const RectTransform* rt, const Canvas* root);

// --- layout ---
void RunLayout(RectTransform* root);

// --- what the canvases show, back to front ---
struct Entry {
  Graphic* graphic = nullptr;
  Canvas* canvas = nullptr;  // the canvas (root or override-sorting) it is drawn with
  const Canvas* root = nullptr;  // the root canvas above it
  float alpha = 1;           // enclosing group alphas
  bool drawn = true;         // false for a mask's hidden graphic
  bool clip = false;
  UiRect clipRect;
  bool hole = false;
  UiRect holeRect;
};
std::vector<Entry> CollectEntries();
// Unity-style raycast filter walk: canvas groups and masks above the graphic.
bool RaycastValid(const Graphic* g, Vector2 screen);

// --- canvases ---
std::vector<Canvas*>& CanvasRegistry();
std::vector<Selectable*>& SelectableRegistry();
void UpdateCanvasRoot(Canvas* c);

// --- input ---
void ResetEventSystem();

inline float Axis(Vector2 v, int axis) { return axis == 0 ? v.x : v.y; }
inline void SetAxis(Vector2& v, int axis, float value) { (axis == 0 ? v.x : v.y) = value; }

}  // namespace eng::uidetail
