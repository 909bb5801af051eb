/*
 * Answers questions that the battle objects share (is it over, do the rules run here) and routes
 * their sound requests. An installed hook takes a call whole; the sound manager is consulted when
 * no hook is set, and with neither the call does nothing.
 */
#include "Game/BattleState.h"

#include <eng/audio.h>

#include "Game/BattleServices.h"
#include "Game/ManageGame.h"
#include "Game/ManageSurvivalGame.h"
#include "Game/ManageGameUI.h"
#include "Managers/SoundManager.h"

namespace BattleState {

bool IsBattleFinished() {
  // In survival mode the wave's flag, once the survival controller is there.
  if (const ManageSurvivalGame* survival = BattleServices::Survival()) return survival->gameFinished;
  return ManageGameUI::gameFinished;
}

bool Simulates() { return ManageGame::Instance ? ManageGame::Instance->Simulates() : true; }

void PlaySfx(const std::string& clip, float volume) {
  if (clip.empty()) return;
  if (onPlaySfx) {
    onPlaySfx(clip, volume);
  } else if (SoundManager* sm = SoundManager::soundManager.get()) {
    // A key that loads no clip plays nothing.
    if (auto c = eng::AudioClip::Load(clip)) sm->playSfx(c, volume);
  }
}

bool IsSfxMuted() {
  if (onIsSfxMuted) return onIsSfxMuted();
  const SoundManager* sm = SoundManager::soundManager.get();
  // A manager without an effects source counts as not muted.
  return sm && sm->sourceSfx && sm->sourceSfx->mute;
}

void ResumeMusic() {
  if (onResumeMusic) {
    onResumeMusic();
  } else if (SoundManager* sm = SoundManager::soundManager.get(); sm && sm->sourceMusic) {
    sm->sourceMusic->Play();
  }
}

}  // namespace BattleState
