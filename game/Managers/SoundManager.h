#pragma once
#include <eng/audio.h>
#include <eng/core.h>

#include <memory>
#include <string>
#include <eng/per_run.h>

// Plays the game's music and sound effects through two sources: a looping
// music source and a source for one-shot effects. One instance lives across
// scene changes (`soundManager`); a later copy removes itself. It picks the
// music by the name of every scene that loads, and every volume it is given
// (0 to 1) is scaled by the player's settings: effects by
// EstadoJuego::sfxMultiplier, music by EstadoJuego::musicMultiplier.
//
// In a battle scene effects play in controlled mode: the same clip played
// again while it still sounds plays at half the requested volume.
class SoundManager : public eng::Component {
 public:
  using Clip = std::shared_ptr<eng::AudioClip>;

  static inline eng::PerRun<eng::Ref<SoundManager>> soundManager;

  eng::Ref<eng::AudioSource> sourceSfx;
  eng::Ref<eng::AudioSource> sourceMusic;
  Clip bgmInGame, bgmInMain, bgmInSelect, bgmInOracles;
  Clip audioButton, audioPopupON;
  // The clip of the last controlled effect, until its length has passed.
  Clip currentClip;
  // The volume asked for the current music, before the music setting.
  float defaultVolumeOfCurrentMusic = 0;
  // On while the last loaded scene is a battle scene.
  bool controlledSFXs = false;

  // Stops the music, sets `clip` and plays it looped at volume x music setting.
  void PlaySelectedBGM(float volume, const Clip& clip);
  // Each starts its music unless it is already the music (see the .cpp).
  void playMusicInMenu(float volume);
  void playMusicInGame(float volume);
  void playMusicInSelectScene(float volume);
  void playMusicInOracles(float volume);
  // Fades the music out, switches to `clip` and fades it in, each over fadeDuration seconds.
  void PlaySelectedBGMWithFade(const Clip& clip, float volume, float fadeDuration);
  // The music setting changed: the music plays at its asked volume x the setting.
  void ChangeMusicVolume();

  // A sound effect. Stops every timed routine of the manager first (a
  // controlled effect's wait, a music fade); in controlled mode a repeat of
  // the clip still sounding plays at half volume.
  void playSfx(const Clip& clip, float volume);
  // Plain one-shots: never controlled, never stopping anything.
  void playButton(const Clip& clip, float volume);
  void playButton(float volume);
  void playPopupON(float volume);

  // Picks the music for a scene that has just loaded (called on every load).
  void OnSceneLoaded(const std::string& sceneName);

  // An object "SoundManager" with the two sources and the standard clips of
  // the audio library ("music/battle", "music/menu", "music/map",
  // "music/oracles", "ui/click", "ui/popup"), under `parent` (null: a root).
  static SoundManager* Create(eng::GameObject* parent = nullptr);

  static float MusicMultiplier();
  static float SfxMultiplier();

  void Awake() override;
  void OnDestroy() override;
  void OnApplicationQuit() override;

 private:
  eng::Routine ControlledSfx(Clip clip, float volume);
  eng::Routine FadeOutInBGM(float targetVolume, Clip newClip, float fadeDuration);
  bool MusicIs(const Clip& clip) const;
  bool MusicPlaying() const;

  eng::Event<eng::Scene&, eng::LoadSceneMode>::Token sceneLoadedToken_ = 0;
};
