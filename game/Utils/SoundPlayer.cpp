/*
 * Funnels every request into one routine that stores the clip, waits out the delay and then calls
 * the SoundManager.
 */
#include "Utils/SoundPlayer.h"

#include <utility>

#include "Managers/SoundManager.h"

void SoundPlayer::OnEnable() {
  if (playOnStary) PlayAudio();
}

void SoundPlayer::PlayAudio() {
  StartCoroutine(Play(nullptr, false));
}

void SoundPlayer::PlayAudio(std::shared_ptr<eng::AudioClip> clip) {
  StartCoroutine(Play(std::move(clip), false));
}

void SoundPlayer::PlayMusic(std::shared_ptr<eng::AudioClip> clip) {
  StartCoroutine(Play(std::move(clip), true));
}

eng::Routine SoundPlayer::Play(std::shared_ptr<eng::AudioClip> clip, bool music) {
  if (clip) clipToPlay = std::move(clip);
  // clipToPlay is read only after this wait, so a clip stored by another request in the meantime
  // is the one played.
  co_await eng::WaitForSeconds{delay};
  SoundManager* sm = SoundManager::soundManager.get();
  if (!sm) co_return;
  if (music)
    sm->PlaySelectedBGM(volume, clipToPlay);
  else
    sm->playSfx(clipToPlay, volume);
}
