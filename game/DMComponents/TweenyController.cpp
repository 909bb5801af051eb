/*
 * Moves, scales, rotates and fades objects and runs an image roulette, each as a coroutine that
 * writes a value, waits and goes on. ExecuteEffect starts the component's own effects; they keep
 * their progress in the effect props, so two runs of the same effect would share it. The FromCode
 * routines keep theirs in locals and hold an eng::Ref to the target, tested after each wait.
 * Speed-paced legs take their step from StepFor, fades from the unscaled frame time.
 */
#include "DMComponents/TweenyController.h"

#include <eng/render.h>
#include <eng/ui.h>

#include <utility>

#include "DMComponents/TweenMath.h"
#include "Managers/SoundManager.h"

using tween::Lerp;

namespace {

eng::Vector3 Flat(eng::Vector2 v) {
  return {v.x, v.y, 0};
}

float Distance(eng::Vector2 a, eng::Vector2 b) {
  return (b - a).magnitude();
}
float Distance(eng::Vector3 a, eng::Vector3 b) {
  return (b - a).magnitude();
}

float CosmeticRange(float amount) {
  return eng::Random::Cosmetic().Range(-amount, amount);
}

void PlaySfx(const std::shared_ptr<eng::AudioClip>& clip, float volume) {
  if (SoundManager* sm = SoundManager::soundManager.get()) sm->playSfx(clip, volume);
}

}  // namespace

// Speed over distance is the share of the leg covered in a second; the fixed delta makes it a
// share per physics step. At speed 8 over 4 units with a 0.02 s step, t grows by 0.04, so the leg
// takes about half a second. The speed must be above 0, or t never passes 1. Equal ends give an
// infinite step, and the leg is over after one step.
float TweenyController::StepFor(float speed, float distance) {
  return speed / distance * eng::Time::fixedDeltaTime();
}

void TweenyController::OnEnable() {
  if (commonEffectProps.onEnable) ExecuteEffect();
}

void TweenyController::Start() {
  if (commonEffectProps.onStart) ExecuteEffect();
}

void TweenyController::ExecuteEffect() {
  switch (tweenyEffectsName) {
    case TweenyEffectsName::NONE:
      break;
    case TweenyEffectsName::MOVE:
      StartCoroutine(MoveEffect());
      break;
    case TweenyEffectsName::SCALE:
      StartCoroutine(ScaleEffect());
      break;
    // Both run side by side on separate props. The rotation has no end of its own; without loop
    // the scale effect stops it too when it deactivates the object.
    case TweenyEffectsName::SCALE_AND_ROTATE:
      StartCoroutine(ScaleEffect());
      StartCoroutine(RotateEffect());
      break;
    case TweenyEffectsName::CHANGE_IMAGES:
      StartCoroutine(ChangeImagesEffect());
      break;
    case TweenyEffectsName::ROTATE:
      StartCoroutine(RotateEffect());
      break;
  }
}

void TweenyController::ResetChangeImagesProps() {
  changeImagesEffectProps.actualTimeAtMinTime = 0;
  changeImagesEffectProps.actualTimeToChange = 0;
}

// Every speed-paced leg below: t grows by `step` each physics step, the value
// follows the straight line (t clamped to 1), and once t is past 1 the exact
// end value is written.

eng::Routine TweenyController::MoveEffect() {
  // A reference, so the pingPong swap below stays in the props and the next run starts from the
  // end just reached.
  MoveEffectProps& p = moveEffectProps;
  eng::Transform& tr = transform();
  tr.SetLocalPosition(Flat(p.startPosition));
  p.step = StepFor(p.speed, Distance(p.startPosition, p.endPosition));
  p.t = 0;
  // With a step of 0.3, t runs 0.3, 0.6, 0.9, 1.2 and the clamp puts the fourth write on the end.
  // With 0.25, t equals 1 after four steps, which still passes the test, so a fifth step follows.
  while (p.t <= 1) {
    p.t += p.step;
    tr.SetLocalPosition(Flat(Lerp(p.startPosition, p.endPosition, eng::Clamp01(p.t))));
    co_await _waitFixedUpdate;
  }
  tr.SetLocalPosition(Flat(p.endPosition));
  if (!commonEffectProps.loop) {
    gameObject()->SetActive(false);
    co_return;
  }
  co_await eng::WaitForSeconds{p.interval};
  if (p.pingPong) std::swap(p.startPosition, p.endPosition);
  StartCoroutine(MoveEffect());
}

eng::Routine TweenyController::ScaleEffect() {
  ScaleEffectProps& p = scaleEffectProps;
  eng::Transform& tr = transform();
  tr.SetLocalScale(Flat(p.minScale));
  p.randomMaxScale = CosmeticRange(p.offsetMaxScale);
  p.finalMaxScale = p.maxScale + eng::Vector2{p.randomMaxScale, p.randomMaxScale};
  p.finalSpeed = p.speed + CosmeticRange(p.offsetSpeed);
  // The pace is measured on maxScale, not on the drawn finalMaxScale.
  p.step = StepFor(p.finalSpeed, Distance(p.minScale, p.maxScale));
  p.t = 0;
  while (p.t <= 1) {
    p.t += p.step;
    tr.SetLocalScale(Flat(Lerp(p.minScale, p.finalMaxScale, eng::Clamp01(p.t))));
    co_await _waitFixedUpdate;
  }
  tr.SetLocalScale(Flat(p.finalMaxScale));
  if (p.returnToMinScale) {
    co_await eng::WaitForSeconds{p.delayToReturnToMinScale};
    p.t = 0;
    while (p.t <= 1) {
      p.t += p.step;
      tr.SetLocalScale(Flat(Lerp(p.finalMaxScale, p.minScale, eng::Clamp01(p.t))));
      co_await _waitFixedUpdate;
    }
    tr.SetLocalScale(Flat(p.minScale));
  }
  if (!commonEffectProps.loop) {
    gameObject()->SetActive(false);
    co_return;
  }
  if (!enabled()) co_return;
  co_await eng::WaitForSeconds{p.timeToRestart};
  StartCoroutine(ScaleEffect());
}

eng::Routine TweenyController::RotateEffect() {
  RotateEffectProps& p = rotateEffectProps;
  eng::Transform& tr = transform();
  // Runs without end whatever loop says. Each pass turns from start to end only, then jumps back
  // to the start, so the turn looks continuous when the two z angles lie 360 degrees apart.
  for (;;) {
    tr.SetLocalEulerZ(p.startQuaternion.z);
    // Drawn anew for each pass. offsetSpeed has to stay below speed, or finalSpeed can fall to 0
    // or less and the pass never ends.
    p.finalSpeed = p.speed + CosmeticRange(p.offsetSpeed);
    p.step = StepFor(p.finalSpeed, Distance(p.startQuaternion, p.endQuaternion));
    p.t = 0;
    while (p.t <= 1) {
      p.t += p.step;
      // The blend is plain arithmetic on the angles, not the short way round: from 350 to 10 the
      // angle falls through 180.
      tr.SetLocalEulerZ(Lerp(p.startQuaternion, p.endQuaternion, eng::Clamp01(p.t)).z);
      co_await _waitFixedUpdate;
    }
    tr.SetLocalEulerZ(p.endQuaternion.z);
    co_await eng::NextFrame{};
  }
}

// Cycles the sprites of the object's image: slow at first, faster by
// decrementalTime per change down to minTimeToChange, held there until the
// held time reaches minTimeDuration, then slower again until a change time
// reaches maxTimeToChange. Each wait is a third of the change time, in game time.
eng::Routine TweenyController::ChangeImagesEffect() {
  ChangeImagesEffectProps& p = changeImagesEffectProps;
  eng::Image* image = GetComponent<eng::Image>();
  if (!image || p.images.empty()) {
    eng::Debug::LogError("TweenyController on '" + gameObject()->name +
                         "': the image roulette needs an Image and at least one sprite");
    co_return;
  }
  const eng::Ref<eng::Image> imageRef(image);
  const int count = int(p.images.size());
  p.actualTimeAtMinTime = 0;
  p.actualTimeToChange = p.maxTimeToChange - 0.01f;
  p.indexImage = eng::Random::Range(0, count);
  while (p.actualTimeToChange < p.maxTimeToChange) {
    if (!imageRef) co_return;
    // The modulo wraps an index that was moved on by one: with 3 sprites, sprite 2 showing and 2
    // drawn again, indexImage becomes 3 and the next pass shows sprite 0.
    imageRef->sprite = p.images[std::size_t(p.indexImage % count)];
    p.indexNextImage = eng::Random::Range(0, count);
    // A draw of the sprite now showing moves on by one, so two changes in a
    // row never show the same sprite (when there are two or more).
    p.indexImage = p.indexNextImage == p.indexImage % count ? p.indexNextImage + 1 : p.indexNextImage;
    PlaySfx(p.changesImagesSfx, 0.7f);
    co_await eng::WaitForSeconds{p.actualTimeToChange / 3};
    // With a maximum of 0.5, decrement 0.1, minimum 0.1 and duration 0.25, the change time falls
    // from 0.49 to 0.09. Three changes there add 0.1 each to the held time; the fourth finds 0.3
    // and turns upwards, and 0.59 ends the loop. The held time counts minTimeToChange per change,
    // not the seconds waited. decrementalTime must be above 0, or the loop never ends.
    if (p.actualTimeToChange <= p.minTimeToChange && p.actualTimeAtMinTime < p.minTimeDuration)
      p.actualTimeAtMinTime += p.minTimeToChange;
    else if (p.actualTimeAtMinTime >= p.minTimeDuration)
      p.actualTimeToChange += p.decrementalTime;
    else
      p.actualTimeToChange -= p.decrementalTime;
  }
  // Read from the image, since indexImage already points at the sprite that would have come next.
  if (imageRef) p.resultBomb = imageRef->sprite;
  PlaySfx(p.changesImagesFinalSfx, 1);
}

// --- routines for code ---

eng::Routine TweenyController::MoveEffectFromCodeRT(eng::Transform& rt, eng::Vector3 startPosition,
                                                    eng::Vector3 endPosition, float speed) {
  // rt dangles once its object is destroyed, so the reference to the object is tested after each
  // wait, before rt is touched again.
  const eng::Ref<eng::GameObject> target(rt.gameObject());
  const eng::WaitForFixedUpdate wait;
  const float step = StepFor(speed, Distance(startPosition, endPosition));
  float t = 0;
  while (t <= 1) {
    t += step;
    rt.SetLocalPosition(Lerp(startPosition, endPosition, eng::Clamp01(t)));
    co_await wait;
    if (!target) co_return;
  }
  rt.SetLocalPosition(endPosition);
}

eng::Routine TweenyController::MoveEffectFromCode(eng::GameObject* go, eng::Vector3 startPosition,
                                                  eng::Vector3 endPosition) {
  const eng::Ref<eng::GameObject> target(go);
  if (!target) co_return;
  constexpr float kSpeed = 8;
  const float step = StepFor(kSpeed, Distance(startPosition, endPosition));
  float t = 0;
  while (t <= 1) {
    t += step;
    target->transform().SetPosition(Lerp(startPosition, endPosition, eng::Clamp01(t)));
    co_await eng::WaitForFixedUpdate{};
    if (!target) co_return;
  }
  target->transform().SetPosition(endPosition);
}

eng::Routine TweenyController::ScaleEffectFromCode(eng::GameObject* go, eng::Vector2 actualScale,
                                                   eng::Vector2 targetScale, float speed, bool loop) {
  const eng::Ref<eng::GameObject> target(go);
  if (!target) co_return;
  target->transform().SetLocalScale(Flat(actualScale));
  const float step = StepFor(speed, Distance(actualScale, targetScale));
  // One leg, or with loop a double pulse: out, back, out, back.
  const int legs = loop ? 4 : 1;
  for (int leg = 0; leg < legs; ++leg) {
    // Even legs go out and odd legs come back, so four legs end on actualScale and a single one on
    // targetScale. One step serves all legs, as they cover the same distance.
    const eng::Vector2 from = leg % 2 == 0 ? actualScale : targetScale;
    const eng::Vector2 to = leg % 2 == 0 ? targetScale : actualScale;
    float t = 0;
    while (t <= 1) {
      t += step;
      target->transform().SetLocalScale(Flat(Lerp(from, to, eng::Clamp01(t))));
      co_await eng::WaitForFixedUpdate{};
      if (!target) co_return;
    }
    target->transform().SetLocalScale(Flat(to));
  }
}

eng::Routine TweenyController::ScaleEffectFromCodeV3(eng::GameObject* go, eng::Vector3 originalScale,
                                                     eng::Vector3 targetScale, float speed) {
  const eng::Ref<eng::GameObject> target(go);
  if (!target) co_return;
  // Keeps the caller's z, where ScaleEffectFromCode writes 0.
  target->transform().SetLocalScale(originalScale);
  const float step = StepFor(speed, Distance(originalScale, targetScale));
  float t = 0;
  while (t <= 1) {
    t += step;
    target->transform().SetLocalScale(Lerp(originalScale, targetScale, eng::Clamp01(t)));
    co_await eng::WaitForFixedUpdate{};
    if (!target) co_return;
  }
  target->transform().SetLocalScale(targetScale);
}

eng::Routine TweenyController::RotateEffectFromCode(eng::GameObject* go, eng::Vector3 actualQuaternion,
                                                    eng::Vector3 targetQuaternion, float speed) {
  const eng::Ref<eng::GameObject> target(go);
  if (!target) co_return;
  target->transform().SetLocalEulerZ(actualQuaternion.z);
  // Paced on all three angles though only z is applied: from (0, 0, 0) to (40, 0, 30) the distance
  // is 50, so at speed 50 the turn takes about a second and z moves at 30 degrees a second.
  const float step = StepFor(speed, Distance(actualQuaternion, targetQuaternion));
  float t = 0;
  while (t <= 1) {
    t += step;
    target->transform().SetLocalEulerZ(Lerp(actualQuaternion, targetQuaternion, eng::Clamp01(t)).z);
    co_await eng::WaitForFixedUpdate{};
    if (!target) co_return;
  }
  target->transform().SetLocalEulerZ(targetQuaternion.z);
}

namespace {

// First step: the current alpha is the start. Each frame: the alpha at t,
// then t grows by the unscaled frame time over aTime. Once t reaches 1 the
// target alpha itself is written, so a fade always ends where it was sent.
template <class Element, class Read, class Write>
eng::Routine FadeAlpha(Element* element, float aValue, float aTime, Read read, Write write) {
  const eng::Ref<Element> target(element);
  if (!target) co_return;
  const float startAlpha = read(*target);
  float t = 0;
  while (t < 1) {
    write(*target, Lerp(startAlpha, aValue, t));
    co_await eng::NextFrame{};
    if (!target) co_return;
    // With aTime 0.5 and a 0.1 s frame, t grows by 0.2. An aTime of 0 makes t infinite or NaN,
    // which both fail the loop test, so the target alpha is written one frame after the start.
    t += eng::Time::unscaledDeltaTime() / aTime;
  }
  write(*target, aValue);
}

}  // namespace

eng::Routine TweenyController::FadeToSRFromCode(eng::SpriteRenderer* sr, float aValue, float aTime) {
  return FadeAlpha(
      sr, aValue, aTime, [](const eng::SpriteRenderer& r) { return r.color.a; },
      [](eng::SpriteRenderer& r, float a) {
        r.color = eng::Color{1, 1, 1, a};
      });
}

eng::Routine TweenyController::FadeToTFromCode(eng::Text* text, float aValue, float aTime) {
  return FadeAlpha(
      text, aValue, aTime, [](const eng::Text& x) { return x.color.a; }, [](eng::Text& x, float a) { x.color.a = a; });
}

eng::Routine TweenyController::FadeToOFromCode(eng::Outline* outline, float aValue, float aTime) {
  return FadeAlpha(
      outline, aValue, aTime, [](const eng::Outline& o) { return o.effectColor.a; },
      [](eng::Outline& o, float a) { o.effectColor.a = a; });
}
