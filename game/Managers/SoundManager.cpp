#include "Managers/SoundManager.h"

#include "Managers/EstadoJuego.h"

namespace {

bool IsBattleScene(const std::string& name) {
  return name == "GameScene" || name == "GameSceneOnline";
}

}  // namespace

float SoundManager::MusicMultiplier() {
  const EstadoJuego* state = EstadoJuego::estadoJuego.get();
  return state ? state->musicMultiplier : 1.f;
}

float SoundManager::SfxMultiplier() {
  const EstadoJuego* state = EstadoJuego::estadoJuego.get();
  return state ? state->sfxMultiplier : 1.f;
}

SoundManager* SoundManager::Create(eng::GameObject* parent) {
  eng::GameObject* go = eng::GameObject::Create("SoundManager", parent);
  const eng::Ref<eng::GameObject> alive(go);
  auto* music = go->AddComponent<eng::AudioSource>();
  music->loop = true;
  auto* sfx = go->AddComponent<eng::AudioSource>();
  SoundManager* sm = go->AddComponent<SoundManager>();
  if (!alive) return nullptr;  // another instance already runs: this copy removed itself
  sm->sourceMusic = music;
  sm->sourceSfx = sfx;
  sm->bgmInGame = eng::AudioClip::Load("music/battle");
  sm->bgmInMain = eng::AudioClip::Load("music/menu");
  sm->bgmInSelect = eng::AudioClip::Load("music/map");
  sm->bgmInOracles = eng::AudioClip::Load("music/oracles");
  sm->audioButton = eng::AudioClip::Load("ui/click");
  sm->audioPopupON = eng::AudioClip::Load("ui/popup");
  return sm;
}

void SoundManager::Awake() {
  if (!eng::ClaimSingleInstance(soundManager, this)) return;
  sceneLoadedToken_ = eng::SceneManager::sceneLoaded().Add(
      [this](eng::Scene& scene, eng::LoadSceneMode) { OnSceneLoaded(scene.name()); });
}

void SoundManager::OnDestroy() {
  if (sceneLoadedToken_) eng::SceneManager::sceneLoaded().Remove(sceneLoadedToken_);
  sceneLoadedToken_ = 0;
  if (soundManager.get() == this) soundManager = nullptr;
}

void SoundManager::OnApplicationQuit() {
  if (soundManager.get() == this) soundManager = nullptr;
}

void SoundManager::OnSceneLoaded(const std::string& sceneName) {
  if (sceneName == "MainScene")
    playMusicInMenu(0.1f);
  else if (IsBattleScene(sceneName))
    playMusicInGame(0.2f);
  else if (sceneName == "StageSelectScene" || sceneName == "LoadingGameScene")
    playMusicInSelectScene(0.3f);
  // An additive load over a battle (the prize overlay) ends controlled mode too.
  controlledSFXs = IsBattleScene(sceneName);
}

bool SoundManager::MusicIs(const Clip& clip) const {
  return sourceMusic && clip && sourceMusic->clip == clip;
}

bool SoundManager::MusicPlaying() const {
  return sourceMusic && sourceMusic->isPlaying();
}

void SoundManager::PlaySelectedBGM(float volume, const Clip& clip) {
  defaultVolumeOfCurrentMusic = volume;
  eng::AudioSource* music = sourceMusic.get();
  if (!music) return;
  music->Stop();
  music->clip = clip;
  music->loop = true;
  music->volume = volume * MusicMultiplier();
  music->Play();
}

// The menu music is kept as it is whenever it is the clip, even when stopped.
void SoundManager::playMusicInMenu(float volume) {
  if (!MusicIs(bgmInMain)) PlaySelectedBGM(volume, bgmInMain);
}

void SoundManager::playMusicInGame(float volume) {
  if (!(MusicIs(bgmInGame) && MusicPlaying())) PlaySelectedBGM(volume, bgmInGame);
}

void SoundManager::playMusicInSelectScene(float volume) {
  if (!(MusicIs(bgmInSelect) && MusicPlaying())) PlaySelectedBGM(volume, bgmInSelect);
}

void SoundManager::playMusicInOracles(float volume) {
  if (!(MusicIs(bgmInOracles) && MusicPlaying())) PlaySelectedBGM(volume, bgmInOracles);
}

void SoundManager::PlaySelectedBGMWithFade(const Clip& clip, float volume, float fadeDuration) {
  StartCoroutine(FadeOutInBGM(volume, clip, fadeDuration));
}

void SoundManager::ChangeMusicVolume() {
  if (sourceMusic) sourceMusic->volume = defaultVolumeOfCurrentMusic * MusicMultiplier();
}

void SoundManager::playSfx(const Clip& clip, float volume) {
  StopAllCoroutines();
  const float v = volume * SfxMultiplier();
  if (controlledSFXs) {
    StartCoroutine(ControlledSfx(clip, v));
  } else if (sourceSfx) {
    sourceSfx->PlayOneShot(clip, v);
  }
}

void SoundManager::playButton(const Clip& clip, float volume) {
  if (sourceSfx) sourceSfx->PlayOneShot(clip, volume * SfxMultiplier());
}

void SoundManager::playButton(float volume) {
  playButton(audioButton, volume);
}

void SoundManager::playPopupON(float volume) {
  playButton(audioPopupON, volume);
}

// The same clip again before the last one ended plays at half volume; the
// clip is forgotten once it has sounded its whole length with nothing played
// after it (every playSfx stops this routine before it gets there).
eng::Routine SoundManager::ControlledSfx(Clip clip, float volume) {
  if (currentClip && currentClip == clip)
    volume *= 0.5f;
  else
    currentClip = clip;
  if (sourceSfx) sourceSfx->PlayOneShot(clip, volume);
  co_await eng::WaitForSecondsRealtime{clip ? clip->length() : 0.f};
  currentClip = nullptr;
}

// Fades the music out from where it is, switches the clip, and fades the new
// one in to targetVolume x the music setting. The asked volume of the music
// (defaultVolumeOfCurrentMusic) stays as it was.
eng::Routine SoundManager::FadeOutInBGM(float targetVolume, Clip newClip, float fadeDuration) {
  if (!sourceMusic) co_return;
  const float start = sourceMusic->volume;
  const float goal = targetVolume * MusicMultiplier();
  float t = 0;
  while (t < fadeDuration) {
    sourceMusic->volume = start * (1 - t / fadeDuration);
    t += eng::Time::deltaTime();
    co_await eng::NextFrame{};
    if (!sourceMusic) co_return;
  }
  sourceMusic->Stop();
  sourceMusic->clip = newClip;
  sourceMusic->loop = true;
  sourceMusic->volume = 0;
  sourceMusic->Play();
  t = 0;
  while (t < fadeDuration) {
    sourceMusic->volume = goal * t / fadeDuration;
    t += eng::Time::deltaTime();
    co_await eng::NextFrame{};
    if (!sourceMusic) co_return;
  }
  sourceMusic->volume = goal;
}
