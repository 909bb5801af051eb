/*
 * Carries play, stop and volume requests either into a list of events or to SDL2_mixer channels,
 * and holds the one installed backend. Play hands out a rising voice id, later calls name the
 * sound by it, and an id that is no longer known is ignored. In the mixer a clip becomes a cached
 * chunk, the chunk gets a free channel, and two tables tie voice to channel, so an old id cannot
 * touch a sound that has taken over its channel.
 */
#include "eng/audio/audio_backend.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <eng/log.h>
#include <eng/time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <unistd.h>
#endif

#include "eng/audio/audio_clip.h"

namespace eng {

// --- recorder ---

int RecordingAudioBackend::Play(const AudioClip& clip, float volume, bool loop, bool oneShot) {
  // Ids are not reused, even after Clear, which leaves voices_ and nextVoice_ alone. A voice stays
  // listed until Stop, because the recorder does not notice a clip reaching its end.
  const int id = nextVoice_++;
  voices_.push_back({id, clip.key()});
  events_.push_back(
      {AudioEvent::Kind::Play, clip.key(), volume, loop, oneShot, id, Time::realtimeSinceStartupAsDouble()});
  return id;
}

void RecordingAudioBackend::Stop(int voice) {
  auto it = std::find_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.id == voice; });
  if (it == voices_.end()) return;
  events_.push_back({AudioEvent::Kind::Stop, it->clip, 0, false, false, voice, Time::realtimeSinceStartupAsDouble()});
  voices_.erase(it);
}

void RecordingAudioBackend::SetVolume(int voice, float volume) {
  auto it = std::find_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.id == voice; });
  if (it == voices_.end()) return;
  events_.push_back(
      {AudioEvent::Kind::Volume, it->clip, volume, false, false, voice, Time::realtimeSinceStartupAsDouble()});
}

int RecordingAudioBackend::PlayCount(const std::string& key) const {
  return int(std::count_if(events_.begin(), events_.end(),
                           [&](const AudioEvent& e) { return e.kind == AudioEvent::Kind::Play && e.clip == key; }));
}

// Searches from the newest event back. The pointer leads into events_, so use it before the next
// recorded call or Clear.
const AudioEvent* RecordingAudioBackend::LastPlay(const std::string& key) const {
  for (auto it = events_.rbegin(); it != events_.rend(); ++it)
    if (it->kind == AudioEvent::Kind::Play && it->clip == key) return &*it;
  return nullptr;
}

std::vector<std::string> RecordingAudioBackend::PlayedKeys() const {
  std::vector<std::string> keys;
  for (const AudioEvent& e : events_)
    if (e.kind == AudioEvent::Kind::Play) keys.push_back(e.clip);
  return keys;
}

// --- SDL2_mixer ---

namespace {

// 16-bit mono WAV bytes of synthesized samples, for Mix_LoadWAV_RW to convert.
std::vector<Uint8> MakeWav(const std::vector<float>& samples, int rate) {
  // Two bytes a sample after a 44-byte header: 100 samples give 200 data bytes and a buffer of
  // 244. The RIFF size below leaves out the first 8 bytes, so it is 236.
  const Uint32 dataBytes = Uint32(samples.size() * 2);
  std::vector<Uint8> w(44 + dataBytes);
  auto put32 = [&](size_t at, Uint32 v) {
    for (int i = 0; i < 4; ++i) w[at + size_t(i)] = Uint8(v >> (8 * i));
  };
  auto put16 = [&](size_t at, Uint16 v) {
    w[at] = Uint8(v);
    w[at + 1] = Uint8(v >> 8);
  };
  std::memcpy(&w[0], "RIFF", 4);
  put32(4, 36 + dataBytes);
  std::memcpy(&w[8], "WAVEfmt ", 8);
  put32(16, 16);
  put16(20, 1);  // PCM
  put16(22, 1);  // mono
  put32(24, Uint32(rate));
  put32(28, Uint32(rate * 2));
  put16(32, 2);
  put16(34, 16);
  std::memcpy(&w[36], "data", 4);
  put32(40, dataBytes);
  // Clamping first keeps the scaled value within -32767..32767, so the cast to 16 bits cannot
  // wrap.
  for (size_t i = 0; i < samples.size(); ++i)
    put16(44 + i * 2, Uint16(Sint16(std::lround(std::clamp(samples[i], -1.f, 1.f) * 32767.f))));
  return w;
}

// While it lives, whatever the sound drivers print on the standard error
// stream (ALSA and its plugins write their own lines when there is no device)
// goes nowhere; the caller reports a failure in one line of its own.
class QuietDrivers {
 public:
  QuietDrivers() {
#if defined(__unix__) || defined(__APPLE__)
    // Text already buffered goes to the real stream before the redirection, which holds for the
    // whole process, other threads included.
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
#endif
  }
  ~QuietDrivers() {
#if defined(__unix__) || defined(__APPLE__)
    // What is still buffered is flushed while the stream points at /dev/null; only then does the
    // saved descriptor come back.
    std::fflush(stderr);
    if (saved_ >= 0) {
      dup2(saved_, STDERR_FILENO);
      close(saved_);
    }
#endif
  }
  QuietDrivers(const QuietDrivers&) = delete;
  QuietDrivers& operator=(const QuietDrivers&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace

struct MixerAudioBackend::Impl {
  std::map<std::string, Mix_Chunk*> chunks;
  std::map<int, int> voiceChannel;  // voice -> channel
  std::vector<int> channelVoice;    // channel -> voice now on it
  std::map<int, float> voiceVolume;
  int nextVoice = 1;
  bool subsystem = false;

  // Finds or builds the chunk of a clip. A null result is stored too, so a sound that cannot be
  // loaded is logged once and not tried again at each Play.
  Mix_Chunk* Chunk(const AudioClip& clip) {
    auto it = chunks.find(clip.key());
    if (it != chunks.end()) return it->second;
    Mix_Chunk* c = nullptr;
    if (!clip.file().empty()) {
      c = Mix_LoadWAV(clip.file().string().c_str());
      if (!c) Debug::LogError("Audio: cannot load " + clip.file().string() + ": " + Mix_GetError());
    } else if (!clip.samples().empty()) {
      std::vector<Uint8> wav = MakeWav(clip.samples(), AudioClip::kSampleRate);
      // The mixer converts the bytes into a buffer of its own, so `wav` may go away afterwards;
      // the 1 makes it close the SDL_RWops.
      c = Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), int(wav.size())), 1);
      if (!c) Debug::LogError("Audio: cannot prepare '" + clip.key() + "': " + Mix_GetError());
    }
    chunks[clip.key()] = c;
    return c;
  }
};

std::unique_ptr<MixerAudioBackend> MixerAudioBackend::Create(std::string& error) {
  std::unique_ptr<MixerAudioBackend> b(new MixerAudioBackend());
  b->impl_ = std::make_unique<Impl>();
  QuietDrivers quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = std::string("no sound: ") + SDL_GetError();
    return nullptr;
  }
  b->impl_->subsystem = true;
  if (Mix_OpenAudio(AudioClip::kSampleRate, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    error = std::string("no sound device: ") + Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // Cleared so that the destructor of `b` does not close a mixer that was not opened or quit the
    // subsystem a second time.
    b->impl_->subsystem = false;
    return nullptr;
  }
  Mix_Init(MIX_INIT_OGG);
  b->impl_->channelVoice.assign(size_t(Mix_AllocateChannels(32)), 0);
  return b;
}

MixerAudioBackend::~MixerAudioBackend() {
  if (!impl_) return;
  if (impl_->subsystem) {
    Mix_HaltChannel(-1);
    for (auto& [k, c] : impl_->chunks)
      if (c) Mix_FreeChunk(c);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

int MixerAudioBackend::Play(const AudioClip& clip, float volume, bool loop, bool /*oneShot*/) {
  Mix_Chunk* c = impl_->Chunk(clip);
  if (!c) return 0;
  // Channel -1 asks for the first free one; when all are busy the call fails and Play returns 0. A
  // loop count of -1 repeats without end.
  const int ch = Mix_PlayChannel(-1, c, loop ? -1 : 0);
  if (ch < 0) return 0;
  // A channel keeps the volume of its previous sound, so it is set at every Play: 0.5 becomes 64
  // of 128.
  Mix_Volume(ch, int(std::lround(std::clamp(volume, 0.f, 1.f) * MIX_MAX_VOLUME)));
  const int id = impl_->nextVoice++;
  if (size_t(ch) >= impl_->channelVoice.size()) impl_->channelVoice.resize(size_t(ch) + 1, 0);
  // The earlier sound on this channel has ended. If voice 5 ended on channel 2 and voice 9 now
  // takes it, forgetting 5 makes a late Stop(5) do nothing instead of cutting off 9.
  if (int old = impl_->channelVoice[size_t(ch)]) impl_->voiceChannel.erase(old);
  impl_->channelVoice[size_t(ch)] = id;
  impl_->voiceChannel[id] = ch;
  return id;
}

void MixerAudioBackend::Stop(int voice) {
  auto it = impl_->voiceChannel.find(voice);
  if (it == impl_->voiceChannel.end()) return;
  if (impl_->channelVoice[size_t(it->second)] == voice) {
    Mix_HaltChannel(it->second);
    impl_->channelVoice[size_t(it->second)] = 0;
  }
  impl_->voiceChannel.erase(it);
}

void MixerAudioBackend::SetVolume(int voice, float volume) {
  auto it = impl_->voiceChannel.find(voice);
  if (it == impl_->voiceChannel.end() || impl_->channelVoice[size_t(it->second)] != voice) return;
  Mix_Volume(it->second, int(std::lround(std::clamp(volume, 0.f, 1.f) * MIX_MAX_VOLUME)));
}

void MixerAudioBackend::SetPaused(bool paused) {
  if (paused)
    Mix_Pause(-1);
  else
    Mix_Resume(-1);
}

// --- the installed backend ---

namespace {
std::unique_ptr<AudioBackend>& Installed() {
  static std::unique_ptr<AudioBackend> backend = std::make_unique<RecordingAudioBackend>();
  return backend;
}
}  // namespace

AudioBackend& Audio::backend() {
  return *Installed();
}

// The previous backend is destroyed here, so a reference from backend() or a pointer from
// recording() must not be kept across this call.
void Audio::SetBackend(std::unique_ptr<AudioBackend> backend) {
  Installed() = backend ? std::move(backend) : std::make_unique<RecordingAudioBackend>();
}

RecordingAudioBackend* Audio::recording() {
  return dynamic_cast<RecordingAudioBackend*>(Installed().get());
}

bool Audio::OpenDevice(std::string& error) {
  auto mixer = MixerAudioBackend::Create(error);
  if (!mixer) return false;
  SetBackend(std::move(mixer));
  return true;
}

}  // namespace eng
