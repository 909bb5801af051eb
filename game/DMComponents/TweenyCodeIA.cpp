/*
 * Tweens that move, scale, turn and fade objects and reveal text, written as coroutines that do
 * one step and then wait. They hold their targets through Ref and test them again after a wait,
 * because the object may be destroyed in between. Functions that return a Routine leave starting
 * it to the caller. ScaleGameObjectAndChilds and the two AllColors fades start theirs on the game
 * state, and set the end values directly if there is none to run them.
 */
#include "DMComponents/TweenyCodeIA.h"

#include <eng/ui.h>
#include <eng/ui/rich_text_escape.h>

#include <cmath>
#include <numbers>
#include <string>

#include "DMComponents/TweenMath.h"
#include "Managers/EstadoJuego.h"

using tween::Lerp;

namespace {

constexpr float kDegToRad = std::numbers::pi_v<float> / 180.f;

// The object the self-running tweens live on: the game state, which outlives scenes.
EstadoJuego* Host() {
  // A game state that is inactive or disabled counts as none, which sends callers down their
  // set-at-once path.
  EstadoJuego* host = EstadoJuego::estadoJuego.get();
  if (host && host->isActiveAndEnabled()) return host;
  return nullptr;
}

void NoHost(const char* what) {
  eng::Debug::LogWarning(std::string("TweenyCodeIA::") + what +
                         ": no game state to run the tween on; the end values are set at once");
}

// Colour from (rgb, originalAlpha) to (rgb, targetAlpha) over `time` seconds.
template <class Element, class Access>
eng::Routine FadeColor(Element* element, float time, float originalAlpha, float targetAlpha, Access colorOf) {
  const eng::Ref<Element> target(element);
  if (!target) co_return;
  // The rgb part is read once, so a colour change made by other code during the fade is
  // overwritten at the next step.
  eng::Color from = colorOf(*target);
  eng::Color to = from;
  from.a = originalAlpha;
  to.a = targetAlpha;
  float e = 0;
  // With a time of 0 or less the loop is skipped and the target colour is set in the first step.
  // Fading 0 to 1 over 2 seconds at 0.5 seconds a frame shows 0, 0.25, 0.5 and 0.75, then 1 from
  // the line after the loop.
  while (e < time) {
    colorOf(*target) = Lerp(from, to, eng::Clamp01(e / time));
    co_await eng::NextFrame{};
    if (!target) co_return;
    e += eng::Time::deltaTime();
  }
  colorOf(*target) = to;
}

eng::Color& ColorOf(eng::Graphic& g) {
  return g.color;
}
eng::Color& ColorOf(eng::Outline& o) {
  return o.effectColor;
}

void FadeAll(const char* what, eng::GameObject* gameObject, float time, float originalAlpha, float targetAlpha) {
  if (!gameObject) return;
  // Collected once, at the call: elements added below the object later don't join the fade.
  const auto images = gameObject->GetComponentsInChildren<eng::Image>();
  const auto texts = gameObject->GetComponentsInChildren<eng::Text>();
  const auto outlines = gameObject->GetComponentsInChildren<eng::Outline>();
  EstadoJuego* host = Host();
  if (!host) {
    NoHost(what);
    // Only alpha is touched, as in the running fade, which keeps rgb too.
    for (eng::Image* i : images) i->color.a = targetAlpha;
    for (eng::Text* t : texts) t->color.a = targetAlpha;
    for (eng::Outline* o : outlines) o->effectColor.a = targetAlpha;
    return;
  }
  for (eng::Image* i : images) host->StartCoroutine(TweenyCodeIA::Fade(i, time, originalAlpha, targetAlpha));
  for (eng::Text* t : texts) host->StartCoroutine(TweenyCodeIA::Fade(t, time, originalAlpha, targetAlpha));
  for (eng::Outline* o : outlines) host->StartCoroutine(TweenyCodeIA::Fade(o, time, originalAlpha, targetAlpha));
}

}  // namespace

// Goes in a straight line from wherever the object is at the first step. Time is added before the
// write, so that step already moves it: 2 seconds at 0.5 seconds a frame gives 0.25, 0.5, 0.75 and
// 1. With tiempo 0 or less it lands on destino at once. Either way the routine waits one more
// frame before it ends.
eng::Routine TweenyCodeIA::MoverGameObject(eng::GameObject* obj, eng::Vector3 destino, float tiempo) {
  const eng::Ref<eng::GameObject> target(obj);
  if (!target) co_return;
  const eng::Vector3 inicio = target->transform().position();
  const float rate = tiempo > 0 ? 1 / tiempo : 0;
  float e = 0;
  while (e < 1) {
    e = tiempo > 0 ? e + eng::Time::deltaTime() * rate : 1;
    target->transform().SetPosition(Lerp(inicio, destino, eng::Clamp01(e)));
    co_await eng::NextFrame{};
    if (!target) co_return;
  }
}

// Like MoverGameObject, but on the anchored position, so the z of destino is dropped. A null
// object ends it silently; one without a RectTransform is logged as an error.
eng::Routine TweenyCodeIA::MoverGameObjectRT(eng::GameObject* obj, eng::Vector3 destino, float tiempo) {
  const eng::Ref<eng::RectTransform> rt(obj ? obj->GetComponent<eng::RectTransform>() : nullptr);
  if (!rt) {
    if (obj) eng::Debug::LogError("TweenyCodeIA::MoverGameObjectRT: '" + obj->name + "' is not a UI element");
    co_return;
  }
  const eng::Vector2 inicio = rt->anchoredPosition();
  const eng::Vector2 goal = destino.xy();
  const float rate = tiempo > 0 ? 1 / tiempo : 0;
  float e = 0;
  while (e < 1) {
    e = tiempo > 0 ? e + eng::Time::deltaTime() * rate : 1;
    rt->SetAnchoredPosition(Lerp(inicio, goal, eng::Clamp01(e)));
    co_await eng::NextFrame{};
    if (!rt) co_return;
  }
}

eng::Routine TweenyCodeIA::ScaleGameObject(eng::GameObject* gameObject, eng::Vector3 newScale, float time) {
  const eng::Ref<eng::GameObject> target(gameObject);
  if (!target) co_return;
  const eng::Vector3 from = target->transform().localScale();
  float e = 0;
  // Time is added after the wait, so the first frame still shows the starting scale; the line
  // after the loop sets the exact end.
  while (e < time) {
    target->transform().SetLocalScale(Lerp(from, newScale, eng::Clamp01(e / time)));
    co_await eng::NextFrame{};
    if (!target) co_return;
    e += eng::Time::deltaTime();
  }
  target->transform().SetLocalScale(newScale);
}

void TweenyCodeIA::ScaleGameObjectAndChilds(eng::GameObject* gameObject, eng::Vector3 newScale, float time) {
  if (!gameObject) return;
  // Direct children only. Their local scale is set on top of the parent's, so a newScale of 2
  // makes a child 4 times its unscaled size in the world.
  const std::vector<eng::GameObject*> children = gameObject->children();
  EstadoJuego* host = Host();
  if (!host) {
    NoHost("ScaleGameObjectAndChilds");
    gameObject->transform().SetLocalScale(newScale);
    for (eng::GameObject* child : children) child->transform().SetLocalScale(newScale);
    return;
  }
  host->StartCoroutine(ScaleGameObject(gameObject, newScale, time));
  for (eng::GameObject* child : children) host->StartCoroutine(ScaleGameObject(child, newScale, time));
}

// Drifts between random points until the object is gone or the routine is stopped. The points are
// drawn around the first position, not the current one, so the object never wanders out of that
// square.
eng::Routine TweenyCodeIA::Floating(eng::GameObject* obj, float radius) {
  const eng::Ref<eng::GameObject> target(obj);
  if (!target) co_return;
  eng::RandomStream& random = eng::Random::Cosmetic();
  const eng::Vector3 initPos = target->transform().position();
  for (;;) {
    const eng::Vector3 startPos = target->transform().position();
    const float x = random.Range(initPos.x - radius, initPos.x + radius);
    const float y = random.Range(initPos.y - radius, initPos.y + radius);
    const eng::Vector3 endPos{x, y, initPos.z};
    float t = 0;
    while (t < 1) {
      // Each leg takes about 0.67 seconds (1 / 1.5) whatever its length, so far points are reached
      // at a higher speed.
      t += eng::Time::deltaTime() * 1.5f;
      target->transform().SetPosition(Lerp(startPos, endPos, eng::Clamp01(t)));
      co_await eng::NextFrame{};
      if (!target) co_return;
    }
  }
}

// From 350 to 10 degrees at t = 0.5 the half angles are 175 and 5. Their product sum is negative,
// so the second is flipped, and the blend comes out at 360, which is upright, and not at 180.
float TweenyCodeIA::BlendAngleZ(float fromDeg, float toDeg, float t) {
  // Rotations about z as quaternions (w, z); the blend takes the short way.
  const float aw = std::cos(fromDeg * kDegToRad / 2), az = std::sin(fromDeg * kDegToRad / 2);
  float bw = std::cos(toDeg * kDegToRad / 2), bz = std::sin(toDeg * kDegToRad / 2);
  // A quaternion and its negative are the same rotation; a negative sum means the two lie on the
  // long way round.
  if (aw * bw + az * bz < 0) {
    bw = -bw;
    bz = -bz;
  }
  // The blended pair isn't of unit length, which does no harm: atan2 depends only on the ratio of
  // z to w.
  const float w = aw + (bw - aw) * t, z = az + (bz - az) * t;
  return eng::NormalizeAngle(2 * std::atan2(z, w) / kDegToRad);
}

eng::Routine TweenyCodeIA::Rotating(eng::GameObject* go, float angleZ, float speed) {
  const eng::Ref<eng::GameObject> target(go);
  if (!target) co_return;
  // Upright first: the origin keeps the x and y angles (none in a 2D
  // transform) and has no z angle.
  target->transform().SetEulerZ(0);
  // Written as a negation so that NaN is caught too; it also keeps 1 / speed below from dividing
  // by zero.
  if (!(speed > 0)) {
    // No swing ever ends: the object stays upright.
    for (;;) co_await eng::NextFrame{};
  }
  eng::RandomStream& random = eng::Random::Cosmetic();
  // Seconds for one swing: a speed of 4 gives 0.25.
  const double swing = 1.0 / double(speed);
  for (;;) {
    const float z = random.Range(-angleZ, angleZ);
    const float startRotation = target->transform().eulerZ();
    // Kept in double, so the small differences between frames stay exact after a long running
    // time.
    const double startTime = eng::Time::timeAsDouble();
    while (eng::Time::timeAsDouble() - startTime < swing) {
      const float t = eng::Clamp01(float((eng::Time::timeAsDouble() - startTime) * speed));
      target->transform().SetEulerZ(BlendAngleZ(startRotation, z, t));
      co_await eng::NextFrame{};
      if (!target) co_return;
    }
    // The loop ends without having drawn t = 1, so the angle is set exactly here. The next swing
    // starts from it in the same step, without a wait.
    target->transform().SetEulerZ(z);
  }
}

// The lambda is needed because ColorOf is overloaded and can't be handed over by name alone. It
// returns a reference, through which FadeColor both reads and writes.
eng::Routine TweenyCodeIA::Fade(eng::Image* img, float time, float originalAlpha, float targetAlpha) {
  return FadeColor(img, time, originalAlpha, targetAlpha, [](eng::Image& i) -> eng::Color& { return ColorOf(i); });
}

eng::Routine TweenyCodeIA::Fade(eng::Text* txt, float time, float originalAlpha, float targetAlpha) {
  return FadeColor(txt, time, originalAlpha, targetAlpha, [](eng::Text& t) -> eng::Color& { return ColorOf(t); });
}

eng::Routine TweenyCodeIA::Fade(eng::Outline* otl, float time, float originalAlpha, float targetAlpha) {
  return FadeColor(otl, time, originalAlpha, targetAlpha, [](eng::Outline& o) -> eng::Color& { return ColorOf(o); });
}

// Runs the same fade as FadeOutAllColors; the direction comes from the two alphas, and the name
// only serves the warning.
void TweenyCodeIA::FadeInAllColors(eng::GameObject* gameObject, float time, float originalAlpha, float targetAlpha) {
  FadeAll("FadeInAllColors", gameObject, time, originalAlpha, targetAlpha);
}

void TweenyCodeIA::FadeOutAllColors(eng::GameObject* gameObject, float time, float originalAlpha, float targetAlpha) {
  FadeAll("FadeOutAllColors", gameObject, time, originalAlpha, targetAlpha);
}

eng::Routine TweenyCodeIA::ShowTextByChar(eng::Text* uiText, eng::GameObject* bocaGO) {
  const eng::Ref<eng::Text> text(uiText);
  const eng::Ref<eng::GameObject> boca(bocaGO);
  if (!text) co_return;
  // The whole text is copied at the start, so anything other code writes to the label during the
  // reveal is overwritten.
  std::string full = text->text;
  text->richText = true;
  static constexpr std::string_view kPlayerName = "playerName";
  if (full.find(kPlayerName) != std::string::npos) {
    // The name shows as the player typed it, never as markup.
    const EstadoJuego* state = EstadoJuego::estadoJuego.get();
    const std::string name = eng::EscapeRichText(state ? state->equipment.playerName : std::string());
    // The search goes on behind the inserted name. Otherwise a player who is called "playerName"
    // would be replaced again and again without end.
    for (std::size_t at = full.find(kPlayerName); at != std::string::npos;
         at = full.find(kPlayerName, at + name.size()))
      full.replace(at, kPlayerName.size(), name);
  }
  // Counted with the tags stripped, so markup takes up no steps of the reveal.
  const std::size_t length = eng::Utf16Length(eng::StripRichText(full));
  std::size_t index = 0;
  bool mostrarBoca = false;
  float tiempoBoca = 0;
  constexpr float frecuenciaBoca = 0.1f;
  if (boca) boca->SetActive(true);
  for (;;) {
    if (!text) co_return;
    // Reached one step after the last character, or at once for an empty text. It hides boca,
    // whichever way it was last flipped, and puts the full text in place.
    if (index >= length) {
      if (boca) boca->SetActive(false);
      text->text = full;
      co_return;
    }
    ++index;
    // The rest is laid out but fully transparent, so the text keeps its final layout.
    text->text = eng::RevealRichText(full, index);
    if (boca) {
      tiempoBoca += eng::Time::deltaTime();
      // Flips boca after at least 0.1 seconds: with frames of 0.04 that is each third frame, at
      // 0.12, and the surplus is dropped.
      if (tiempoBoca >= frecuenciaBoca) {
        mostrarBoca = !mostrarBoca;
        boca->SetActive(mostrarBoca);
        tiempoBoca = 0;
      }
    }
    // One character is shown per frame, so 60 characters take 60 frames and the pace follows the
    // frame rate.
    co_await eng::WaitForEndOfFrame{};
  }
}
