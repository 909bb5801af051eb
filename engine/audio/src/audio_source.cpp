/*
 * Plays a component's clip as one main voice, plus one-shots that may overlap it, through the
 * audio backend. Each voice is kept as a record of its id, start and length, and whether it still
 * sounds is asked of that record and the clock, not of the backend. Sources enter a shared list
 * when constructed and leave it when destroyed. A single system walks that list at the end of the
 * frame, and each live source compares its volume with the last one applied.
 */
#include "eng/audio/audio_source.h"

#include <eng/engine.h>
#include <eng/gameobject.h>
#include <eng/time.h>

#include <algorithm>
#include <cmath>

#include "eng/audio/audio_backend.h"

namespace eng {
namespace {

std::vector<AudioSource*>& Sources() {
  // Never destroyed: sources on objects torn down at exit still leave it.
  static auto* v = new std::vector<AudioSource*>;
  return *v;
}

// Pushes volume and mute changes made during the frame to the playing voices.
class AudioSync : public System {
 public:
  SystemOrder order() const override { return SystemOrder::Audio; }
  void EndOfFrame() override {
    // A copy of the list (a buffer kept from frame to frame, so a frame
    // allocates nothing), which a source's change cannot disturb.
    sources_.assign(Sources().begin(), Sources().end());
    for (AudioSource* s : sources_)
      if (!s->IsDestroyed()) s->ApplyVolume();
    sources_.clear();
  }

 private:
  std::vector<AudioSource*> sources_;  // scratch of EndOfFrame, empty between frames
};

void EnsureSyncRegistered() {
  static AudioSync sync;
  static bool registered = false;
  if (!registered) {
    Engine::AddSystem(&sync);
    registered = true;
  }
}

double Now() {
  return Time::realtimeSinceStartupAsDouble();
}

}  // namespace

AudioSource::AudioSource() {
  Sources().push_back(this);
  EnsureSyncRegistered();
}

AudioSource::~AudioSource() {
  auto& v = Sources();
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

float AudioSource::EffectiveVolume(float scale) const {
  // Only volume is capped at 1; the scale has just a lower bound, so volume 0.5 with scale 3 gives
  // 1.5.
  return mute ? 0.f : std::clamp(volume, 0.f, 1.f) * std::max(0.f, scale);
}

void AudioSource::Play() {
  if (!clip) return;
  if (main_.alive(Now())) Audio::backend().Stop(main_.id);
  main_ = {};
  main_.id = Audio::backend().Play(*clip, EffectiveVolume(1), loop, false);
  main_.start = Now();
  main_.length = clip->length();
  // A copy, so time() goes on wrapping or stopping as this voice was started, even if the loop
  // field changes later.
  main_.loop = loop;
  applied_ = EffectiveVolume(1);
}

void AudioSource::Stop() {
  const double now = Now();
  if (main_.alive(now)) Audio::backend().Stop(main_.id);
  main_ = {};
  for (const Voice& v : oneShots_)
    if (v.alive(now)) Audio::backend().Stop(v.id);
  oneShots_.clear();
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
  if (!oneShot) return;
  const double now = Now();
  // Drops ended one-shots before adding another, so a source that fires often does not pile up
  // records.
  std::erase_if(oneShots_, [&](const Voice& v) { return !v.alive(now); });
  Voice v;
  v.id = Audio::backend().Play(*oneShot, EffectiveVolume(volumeScale), false, true);
  v.start = now;
  v.length = oneShot->length();
  v.scale = volumeScale;
  // Without a positive id there is no voice to stop or adjust later, so nothing is recorded.
  if (v.id > 0) oneShots_.push_back(v);
}

bool AudioSource::isPlaying() const {
  const double now = Now();
  if (main_.alive(now)) return true;
  return std::any_of(oneShots_.begin(), oneShots_.end(), [&](const Voice& v) { return v.alive(now); });
}

float AudioSource::time() const {
  const double now = Now();
  if (!main_.alive(now)) return 0;
  const double t = now - main_.start;
  // A 2 s loop started 5 s ago reads 1; without looping it would read at most 2. The length check
  // keeps fmod from dividing by zero.
  if (main_.loop && main_.length > 0) return float(std::fmod(t, double(main_.length)));
  return float(std::min(t, double(main_.length)));
}

void AudioSource::ApplyVolume() {
  const float v = EffectiveVolume(1);
  if (v == applied_) return;
  applied_ = v;
  const double now = Now();
  if (main_.alive(now)) Audio::backend().SetVolume(main_.id, v);
  for (const Voice& o : oneShots_)
    if (o.alive(now)) Audio::backend().SetVolume(o.id, EffectiveVolume(o.scale));
}

void AudioSource::Start() {
  started_ = true;
  if (playOnAwake) Play();
}

void AudioSource::OnEnable() {
  // The first OnEnable comes before Start, which does the playing then; without started_ the clip
  // would begin twice. Later enables restart it from the beginning.
  if (started_ && playOnAwake) Play();
}

void AudioSource::OnDisable() {
  Stop();
}

void AudioSource::OnDestroy() {
  Stop();
}

}  // namespace eng
