#pragma once
#include <functional>
#include <string>

#include <eng/per_run.h>

// Small shared reads of the battle's state, kept in one place so the single-
// player and online battles ask the same questions the same way.
namespace BattleState {

// The battle-over flag the battle objects consult: the survival wave's
// ManageSurvivalGame::gameFinished in survival mode (while its controller
// exists), else the campaign's ManageGameUI::gameFinished.
bool IsBattleFinished();

// Whether this peer runs the battle's rules: the controller's seam (always
// true offline; true without a controller).
bool Simulates();

// Presentation hooks (tests and tools plug in here); unset, the calls below go
// to the sound manager when there is one. Sounds never change the battle, so
// headless battles play alike.
inline eng::PerRun<std::function<void(const std::string& clip, float volume)>> onPlaySfx;
inline eng::PerRun<std::function<bool()>> onIsSfxMuted;
// The music source plays again (after a revive).
inline eng::PerRun<std::function<void()>> onResumeMusic;

// Plays the sound effect of that clip key (volume 0 to 1); nothing for "".
void PlaySfx(const std::string& clip, float volume);
// Whether the effects source is muted (false without a sound manager).
bool IsSfxMuted();
// The music source plays again (after a revive).
void ResumeMusic();

}  // namespace BattleState
