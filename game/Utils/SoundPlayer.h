#pragma once
#include <eng/audio.h>
#include <eng/core.h>

#include <memory>

// Plays a sound effect, or switches the music, through the SoundManager after
// `delay` seconds of game time: when its object is enabled (playOnStary) or
// when a bound button or animation event asks. Deactivating the object
// cancels a pending sound.
class SoundPlayer : public eng::Component {
 public:
  std::shared_ptr<eng::AudioClip> clipToPlay;
  // Play the sound effect each time the object is enabled.
  bool playOnStary = false;
  float delay = 0;
  float volume = 0.5f;

  // clipToPlay as a sound effect.
  void PlayAudio();
  // Stores `clip` (when given) in clipToPlay, then as PlayAudio().
  void PlayAudio(std::shared_ptr<eng::AudioClip> clip);
  // Stores `clip` (when given) in clipToPlay, then makes it the looping music.
  void PlayMusic(std::shared_ptr<eng::AudioClip> clip = nullptr);

  void OnEnable() override;

 private:
  eng::Routine Play(std::shared_ptr<eng::AudioClip> clip, bool music);
};
