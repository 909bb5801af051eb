#pragma once
#include <eng/audio.h>
#include <eng/core.h>

#include <memory>
#include <string>
#include <vector>

namespace eng {
class Outline;
class SpriteRenderer;
class Text;
}  // namespace eng

// The effect ExecuteEffect runs.
enum class TweenyEffectsName : int {
  NONE = 0,
  MOVE = 1,
  SCALE = 2,
  SCALE_AND_ROTATE = 3,
  CHANGE_IMAGES = 4,
  ROTATE = 5,
};

// When an effect starts and whether it repeats.
struct CommonEffectProps {
  // Repeat the move or scale effect; when false those effects hide their object at the end.
  bool loop = false;
  // Run the effect when the object is first started.
  bool onStart = false;
  // Run the effect each time the object is enabled.
  bool onEnable = false;
};

struct MoveEffectProps {
  // Local positions (z is always written as 0).
  eng::Vector2 startPosition, endPosition;
  float speed = 0;        // local units per second
  float interval = 0;     // seconds waited at the end before a repeat
  bool pingPong = false;  // swap start and end for each repeat
  float step = 0, t = 0;  // working
};

struct ScaleEffectProps {
  // Local scales (z is always written as 0).
  eng::Vector2 minScale, maxScale;
  float offsetMaxScale = 0;  // largest random amount added to both components of maxScale
  float speed = 0;           // scale units per second
  float offsetSpeed = 0;     // largest random amount added to the speed
  bool returnToMinScale = false;
  float delayToReturnToMinScale = 0;  // seconds the large scale is held
  float timeToRestart = 0;            // seconds waited before a repeat
  // --- working ---
  float step = 0, t = 0;
  float randomMaxScale = 0;
  eng::Vector2 finalMaxScale;
  float finalSpeed = 0;
};

struct RotateEffectProps {
  // Euler angles in degrees (local rotation), despite the names. The engine's
  // transforms turn about z only, so only the z angle reaches the object; the
  // pace still follows the straight line between the two angle triples.
  eng::Vector3 startQuaternion, endQuaternion;
  float speed = 0;                        // degrees per second
  float offsetSpeed = 0;                  // largest random amount added to the speed
  float step = 0, t = 0, finalSpeed = 0;  // working
};

struct ChangeImagesEffectProps {
  std::vector<std::string> images;  // sprite keys, at least one
  float maxTimeToChange = 0, decrementalTime = 0, minTimeToChange = 0, minTimeDuration = 0;
  std::shared_ptr<eng::AudioClip> changesImagesSfx;       // at each change
  std::shared_ptr<eng::AudioClip> changesImagesFinalSfx;  // when the roulette stops
  // --- working ---
  int indexImage = 0, indexNextImage = 0;
  float actualTimeAtMinTime = 0, actualTimeToChange = 0;
  std::string resultBomb;  // the sprite left showing when the roulette stopped
};

// Plays one configured effect on its object: a straight move, a pulsing
// scale, a rocking rotation or an image roulette. It starts when the object is
// first started (onStart), each time it is enabled (onEnable), or when a
// button or animation event calls ExecuteEffect. Moves, scales and rotations
// step once per physics step at a speed; deactivating the object stops them.
//
// The static FromCode routines animate any object given to them; the caller
// runs the returned routine on a behaviour of its own, which decides when it stops.
class TweenyController : public eng::Component {
 public:
  TweenyEffectsName tweenyEffectsName = TweenyEffectsName::NONE;
  CommonEffectProps commonEffectProps;
  MoveEffectProps moveEffectProps;
  ScaleEffectProps scaleEffectProps;
  RotateEffectProps rotateEffectProps;
  ChangeImagesEffectProps changeImagesEffectProps;
  // The one wait of every step of this component's moves, scales and rotations.
  eng::WaitForFixedUpdate _waitFixedUpdate;

  void OnEnable() override;
  void Start() override;

  // Runs the effect chosen by tweenyEffectsName on this component.
  void ExecuteEffect();
  void ResetChangeImagesProps();

  eng::Routine MoveEffect();
  eng::Routine ScaleEffect();
  eng::Routine RotateEffect();
  eng::Routine ChangeImagesEffect();

  // --- routines for code; each does nothing until the caller runs it ---
  // Local position of `rt` from start to end (all three axes), one step per
  // physics step at `speed` units per second; its first write is already one
  // step along the line.
  static eng::Routine MoveEffectFromCodeRT(eng::Transform& rt, eng::Vector3 startPosition, eng::Vector3 endPosition,
                                           float speed);
  // World position, at 8 units per second.
  static eng::Routine MoveEffectFromCode(eng::GameObject* go, eng::Vector3 startPosition, eng::Vector3 endPosition);
  // Local scale (z written as 0); with loop a double pulse that ends on actualScale.
  static eng::Routine ScaleEffectFromCode(eng::GameObject* go, eng::Vector2 actualScale, eng::Vector2 targetScale,
                                          float speed, bool loop);
  static eng::Routine ScaleEffectFromCodeV3(eng::GameObject* go, eng::Vector3 originalScale, eng::Vector3 targetScale,
                                            float speed);
  // Local Euler angles in degrees (only z reaches the object).
  static eng::Routine RotateEffectFromCode(eng::GameObject* go, eng::Vector3 actualQuaternion,
                                           eng::Vector3 targetQuaternion, float speed);
  // Alpha fades from the current alpha to aValue over aTime seconds of
  // unscaled time (they go on during a pause), every frame, ending exactly on
  // aValue. The sprite renderer's colour becomes white with that alpha; the
  // text and outline keep their red, green and blue.
  static eng::Routine FadeToSRFromCode(eng::SpriteRenderer* sr, float aValue, float aTime);
  static eng::Routine FadeToTFromCode(eng::Text* text, float aValue, float aTime);
  static eng::Routine FadeToOFromCode(eng::Outline* outline, float aValue, float aTime);

  // The step that covers `distance` at `speed` in t units per physics step.
  static float StepFor(float speed, float distance);
};
