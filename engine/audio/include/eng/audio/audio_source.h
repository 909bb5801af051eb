#pragma once
#include <eng/component.h>

#include <memory>
#include <vector>

#include "eng/audio/audio_clip.h"

namespace eng {

// Plays clips through Audio::backend(). A clip that does not loop counts as
// playing for its length of real time (Time::realtimeSinceStartup), the same
// with a sound card and headless. Changes of volume and mute reach the voices
// that are playing at the end of the frame. Disabling or destroying the
// source stops its sounds.
class AudioSource : public Component {
 public:
  std::shared_ptr<AudioClip> clip;
  bool loop = false;
  bool mute = false;
  float volume = 1;          // 0..1
  bool playOnAwake = false;  // plays `clip` when the source starts and each time it is enabled again

  AudioSource();
  ~AudioSource() override;

  // Plays `clip` from its start (a clip already playing starts over).
  void Play();
  // Stops `clip` and every one-shot of this source.
  void Stop();
  // Plays a clip once at volume x volumeScale, beside whatever plays already.
  void PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale = 1);
  // `clip` or a one-shot is still sounding.
  bool isPlaying() const;
  // Seconds into `clip` (0 when it is not playing).
  float time() const;

  // Pushes volume and mute to the voices now (the engine does it every frame).
  void ApplyVolume();

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  struct Voice {
    int id = 0;
    double start = 0;
    float length = 0;
    bool loop = false;
    float scale = 1;
    bool alive(double now) const { return id > 0 && (loop || now - start < double(length)); }
  };
  float EffectiveVolume(float scale) const;
  Voice main_;
  std::vector<Voice> oneShots_;
  float applied_ = -1;
  bool started_ = false;
};

}  // namespace eng
