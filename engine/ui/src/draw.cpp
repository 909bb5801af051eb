// Walking the canvases: what is drawn, in which order, with which clipping;
// and the draw list the renderer paints.
#include <algorithm>
#include <cmath>
#include <tuple>

#include "eng/ui/ui_system.h"
#include "ui_internal.h"

namespace eng {
namespace uidetail {
namespace {

// A canvas that is walked and sorted on its own: a root, or a nested one with overrideSorting.
struct Group {
  Canvas* canvas;
  bool overlay;
  int layer;
  int order;
  size_t creation;
};

UiRect Intersect(const UiRect& a, const UiRect& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  // Rectangles that don't meet get size 0 instead of a negative one: x 0..10 with 20..30 gives x0
  // = 20, x1 = 10, width 0.
  return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

// Shown at all: every canvas above is enabled and no object above is inactive.
bool CanvasShown(const Canvas* c) {
  if (!c->isActiveAndEnabled()) return false;
  for (GameObject* g = c->gameObject()->parent(); g; g = g->parent())
    if (const Canvas* p = g->GetComponent<Canvas>(); p && !p->enabled()) return false;
  return true;
}

// Alpha of the canvas groups above (not on) an object.
float InheritedAlpha(GameObject* go) {
  float a = 1;
  for (GameObject* g = go; g; g = g->parent()) {
    bool stop = false;
    for (CanvasGroup* cg : g->GetComponents<CanvasGroup>()) {
      if (!cg->enabled()) continue;
      a *= cg->alpha;
      // Only noted here, so the other groups on this same object still multiply in before the
      // climb ends.
      if (cg->ignoreParentGroups) stop = true;
    }
    if (stop) break;
  }
  return a;
}

// Passed by value down the tree: a child inherits what its ancestors set, and siblings don't see
// each other's changes.
struct WalkState {
  float alpha = 1;
  bool clip = false;
  UiRect clipAll;
  // For graphics drawn outside the innermost mask: the clip of the other
  // masks and the innermost mask's rectangle.
  bool outerClip = false;
  UiRect clipOuter;
  bool innerMask = false;
  UiRect innerMaskRect;
};

// Depth first, an object before its children and children in order, so entries later in `out` are
// painted over earlier ones.
void Walk(GameObject* go, WalkState st, Canvas* group, const Canvas* root, bool isGroupRoot, std::vector<Entry>& out) {
  if (!go->activeInHierarchy()) return;
  Canvas* canvas = nullptr;
  Mask* mask = nullptr;
  RectMask2D* rectMask = nullptr;
  Graphic* graphic = nullptr;
  for (auto& comp : go->components()) {
    Component* c = comp.get();
    if (c->IsDestroyed()) continue;
    const unsigned kind = KindOf(c);
    if (kind == 0) continue;
    if (kind & kGraphic) {
      if (!graphic) graphic = static_cast<Graphic*>(c);
    } else if (kind & kCanvasGroup) {
      auto* cg = static_cast<CanvasGroup*>(c);
      // Applied before the entry is made, so a group also fades the graphic on its own object.
      if (cg->enabled()) st.alpha = cg->ignoreParentGroups ? cg->alpha : st.alpha * cg->alpha;
    } else if (kind & kMask) {
      if (!mask && c->enabled()) mask = static_cast<Mask*>(c);
    } else if (kind & kRectMask) {
      if (!rectMask && c->enabled()) rectMask = static_cast<RectMask2D*>(c);
    } else if (kind & kCanvas) {
      if (!canvas) canvas = static_cast<Canvas*>(c);
    }
  }
  // An overriding canvas gets its own Walk from CollectEntries; descending into it here would list
  // its graphics twice. isGroupRoot lets that own walk get past this line.
  if (!isGroupRoot && canvas && (!canvas->enabled() || canvas->overrideSorting)) return;  // hidden, or its own group

  if (Graphic* g = graphic; g && g->enabled()) {
    Entry e;
    e.graphic = g;
    e.canvas = group;
    e.root = root;
    e.alpha = st.alpha;
    // A hidden mask graphic still gets an entry, because raycasts use the same list and can hit
    // it.
    e.drawn = !(mask && !mask->showMaskGraphic);
    // An inverted graphic shows outside the innermost mask: that mask becomes a hole, and just the
    // other masks clip it.
    if (g->materialStencilComp == StencilCompare::NotEqual && st.innerMask) {
      e.clip = st.outerClip;
      e.clipRect = st.clipOuter;
      e.hole = true;
      e.holeRect = st.innerMaskRect;
    } else {
      e.clip = st.clip;
      e.clipRect = st.clipAll;
    }
    out.push_back(e);
  }
  // Comes after the entry is pushed, so a mask clips its descendants but not its own graphic.
  if (mask || rectMask) {
    if (RectTransform* rt = RectOf(go)) {
      const UiRect r = ScreenBoundsRaw(rt, root);
      if (mask) {
        // The clip so far becomes the outer one, and this mask the innermost. With mask B inside
        // mask A, inverted graphics below B are clipped to A and have B as the hole.
        st.outerClip = st.clip;
        st.clipOuter = st.clipAll;
        st.innerMask = true;
        st.innerMaskRect = r;
      } else {
        // A rect mask is never the hole, so it narrows the outer clip as well as the full one.
        st.clipOuter = st.outerClip ? Intersect(st.clipOuter, r) : r;
        st.outerClip = true;
      }
      st.clipAll = st.clip ? Intersect(st.clipAll, r) : r;
      st.clip = true;
    }
  }
  const auto& kids = go->children();
  for (size_t i = 0; i < kids.size(); ++i) Walk(kids[i], st, group, root, false, out);
}

std::vector<Group> SortedGroups() {
  std::vector<Group> groups;
  const auto& reg = CanvasRegistry();
  for (size_t i = 0; i < reg.size(); ++i) {
    Canvas* c = reg[i];
    if (c->IsDestroyed() || !c->gameObject()) continue;
    if (!c->isRootCanvas() && !c->overrideSorting) continue;
    if (!CanvasShown(c)) continue;
    const bool overlay = c->drawsAsOverlay();
    // Overlay canvases ignore sorting layers and share layer 0.
    groups.push_back({c, overlay, overlay ? 0 : UiServicesHook().sortingLayerIndex(c->sortingLayerName), c->sortingOrder, i});
  }
  std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
    // false sorts before true, so overlays come last and end up on top. Equal orders fall back to
    // the registry index, which puts the canvas created later above.
    return std::tie(a.overlay, a.layer, a.order, a.creation) < std::tie(b.overlay, b.layer, b.order, b.creation);
  });
  return groups;
}

Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

constexpr float kRadToDeg = 180.f / 3.14159265358979323846f;

}  // namespace

std::vector<Entry> CollectEntries() {
  std::vector<Entry> out;
  for (const Group& g : SortedGroups()) {
    WalkState st;
    // The walk starts at the group's canvas, so the fade of groups above a nested one has to be
    // brought in here. Clips are not: an overriding canvas starts unclipped.
    st.alpha = g.canvas->isRootCanvas() ? 1.f : InheritedAlpha(g.canvas->gameObject()->parent());
    Walk(g.canvas->gameObject(), st, g.canvas, g.canvas->rootCanvas(), true, out);
  }
  return out;
}

// Climbs from the graphic to the top, applying the masks and groups met on the way to one screen
// point; false means the point must not hit this graphic.
bool RaycastValid(const Graphic* g, Vector2 screen) {
  bool ignoreParentGroups = false;
  const bool invert = g->materialStencilComp == StencilCompare::NotEqual;
  bool innerMaskSeen = false;
  for (GameObject* t = g->gameObject(); t;) {
    bool continueTraversal = true;
    for (auto& comp : t->components()) {
      Component* c = comp.get();
      if (c->IsDestroyed()) continue;
      const unsigned kind = KindOf(c);
      if (!(kind & (kCanvas | kCanvasGroup | kMask | kRectMask))) continue;
      // Ends the climb after this object, matching the fresh clip state its group gets when drawn.
      // The object's remaining components are still checked.
      if (auto* cv = dynamic_cast<Canvas*>(c); cv && cv->overrideSorting) continueTraversal = false;
      if (auto* cg = dynamic_cast<CanvasGroup*>(c)) {
        if (!cg->enabled()) continue;
        if (!ignoreParentGroups) {
          // The ignoring group itself can still block; groups met after it are skipped.
          if (cg->ignoreParentGroups) ignoreParentGroups = true;
          if (!cg->blocksRaycasts) return false;
        }
      } else if (auto* m = dynamic_cast<Mask*>(c)) {
        if (!m->isActiveAndEnabled()) continue;
        const bool inside = ContainsScreenPointRaw(RectTransform::Of(t), screen);
        // For an inverted graphic the first mask above it works the other way round: a point
        // inside is rejected. Masks further up must contain the point as usual.
        if (invert && !innerMaskSeen && t != g->gameObject()) {
          innerMaskSeen = true;
          if (inside) return false;
        } else if (!inside) {
          return false;
        }
      } else if (auto* rm = dynamic_cast<RectMask2D*>(c)) {
        if (!rm->isActiveAndEnabled()) continue;
        if (!ContainsScreenPointRaw(RectTransform::Of(t), screen)) return false;
      }
    }
    t = continueTraversal ? t->parent() : nullptr;
  }
  return true;
}

}  // namespace uidetail

// Appends to `out` without clearing it. The order matters: layout and widget visuals must be
// current before the entries' corners, colors and alpha are read.
void Ui::BuildDrawList(UiDrawList& out) {
  Refresh(true);
  for (Selectable* s : Selectable::All()) s->RefreshVisuals();
  for (const uidetail::Entry& e : uidetail::CollectEntries()) {
    if (!e.drawn) continue;
    const Graphic* g = e.graphic;
    const RectTransform* rt = uidetail::RectOf(g->gameObject());
    if (!rt) continue;
    Vector2 c[4];
    uidetail::ScreenCornersRaw(rt, e.root, c);
    // The rectangle's width and height edges on screen, both from corner 0, so rotation and
    // mirroring survive in their directions.
    const Vector2 ex = c[3] - c[0], ey = c[1] - c[0];
    const float w = ex.magnitude(), h = ey.magnitude();
    if (!(w > 0) || !(h > 0)) continue;
    if (e.clip && (e.clipRect.width <= 0 || e.clipRect.height <= 0)) continue;
    if (e.clip) {
      const UiRect b = uidetail::ScreenBoundsRaw(rt, e.root);
      if (b.x >= e.clipRect.x + e.clipRect.width || b.x + b.width <= e.clipRect.x ||
          b.y >= e.clipRect.y + e.clipRect.height || b.y + b.height <= e.clipRect.y)
        continue;
    }

    UiDrawCommand cmd;
    cmd.source = g;
    Color color = uidetail::Multiply(g->color, g->rendererColor());
    color.a *= g->rendererAlpha() * e.alpha;
    cmd.color = color;

    const Vector2 p = rt->pivot();
    // The pivot's place on screen. The rectangle is stored unrotated around it, to be turned about
    // the pivot by cmd.rotation.
    const Vector2 at = c[0] + ex * p.x + ey * p.y;
    // A negative cross product means the rectangle is mirrored. With corner 0 at (100, 0), ex =
    // (-100, 0), ey = (0, 50) and pivot (0.25, 0.5), det is -5000: the angle is 90 - 90 = 0, flipX
    // is set, pivot x becomes 0.75, and the pivot at x 75 puts the left edge at 75 - 75 = 0.
    const float det = ex.x * ey.y - ex.y * ey.x;
    float rot;
    if (det >= 0) {
      rot = std::atan2(ex.y, ex.x) * uidetail::kRadToDeg;
      cmd.pivot = p;
      cmd.rect = {at.x - w * p.x, at.y - h * p.y, w, h};
    } else {
      rot = std::atan2(ey.y, ey.x) * uidetail::kRadToDeg - 90;
      cmd.flipX = true;
      cmd.pivot = {1 - p.x, p.y};
      cmd.rect = {at.x - w * (1 - p.x), at.y - h * p.y, w, h};
    }
    while (rot <= -180) rot += 360;
    while (rot > 180) rot -= 360;
    // Drops rounding noise from atan2 so upright graphics have a rotation of exactly 0.
    cmd.rotation = std::fabs(rot) < 1e-3f ? 0 : rot;
    cmd.clip = e.clip;
    cmd.clipRect = e.clipRect;
    cmd.hole = e.hole;
    cmd.holeRect = e.holeRect;

    const float pixelScale = uidetail::PixelScale(rt, e.root);
    if (!g->FillDrawCommand(cmd, pixelScale)) continue;
    if (const Outline* o = g->gameObject()->GetComponent<Outline>(); o && o->enabled()) {
      cmd.outline = true;
      Color oc = o->effectColor;
      // With useGraphicAlpha the outline fades along with the graphic; the canvas groups' alpha
      // applies either way.
      oc.a *= e.alpha * (o->useGraphicAlpha ? g->color.a * g->rendererColor().a * g->rendererAlpha() : 1.f);
      cmd.outlineColor = oc;
      cmd.outlineDistance = o->effectDistance * pixelScale;
    }
    // A fully transparent graphic is kept while its outline can still be seen.
    if (cmd.color.a <= 0 && !(cmd.outline && cmd.outlineColor.a > 0)) continue;
    out.commands.push_back(std::move(cmd));
  }
}

}  // namespace eng
