#pragma once
// Where sounds go: the sound card through SDL2_mixer, or a recorder that only
// writes down what was asked (headless runs and tests).
#include <memory>
#include <string>
#include <vector>

namespace eng {

class AudioClip;

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // Starts a voice; returns its id (above 0), or 0 when it cannot play.
  virtual int Play(const AudioClip& clip, float volume, bool loop, bool oneShot) = 0;
  virtual void Stop(int voice) = 0;
  virtual void SetVolume(int voice, float volume) = 0;
  virtual void SetPaused(bool /*paused*/) {}
  virtual const char* kind() const = 0;
};

// One call the recorder saw.
struct AudioEvent {
  enum class Kind { Play, Stop, Volume };
  Kind kind = Kind::Play;
  std::string clip;  // the clip's key
  float volume = 0;  // Play and Volume
  bool loop = false;
  bool oneShot = false;
  int voice = 0;
  double time = 0;  // Time::realtimeSinceStartup when it was asked
};

class RecordingAudioBackend : public AudioBackend {
 public:
  int Play(const AudioClip& clip, float volume, bool loop, bool oneShot) override;
  void Stop(int voice) override;
  void SetVolume(int voice, float volume) override;
  const char* kind() const override { return "recording"; }

  const std::vector<AudioEvent>& events() const { return events_; }
  void Clear() { events_.clear(); }
  // Play calls of a clip key.
  int PlayCount(const std::string& key) const;
  // The last Play of a key, or null.
  const AudioEvent* LastPlay(const std::string& key) const;
  // Every Play, in order, as the clip keys.
  std::vector<std::string> PlayedKeys() const;

 private:
  struct Voice {
    int id;
    std::string clip;
  };
  std::vector<AudioEvent> events_;
  std::vector<Voice> voices_;
  int nextVoice_ = 1;
};

// The sound card through SDL2_mixer.
class MixerAudioBackend : public AudioBackend {
 public:
  // Null with `error` filled when no sound device can be opened.
  static std::unique_ptr<MixerAudioBackend> Create(std::string& error);
  ~MixerAudioBackend() override;
  int Play(const AudioClip& clip, float volume, bool loop, bool oneShot) override;
  void Stop(int voice) override;
  void SetVolume(int voice, float volume) override;
  void SetPaused(bool paused) override;
  const char* kind() const override { return "mixer"; }

 private:
  MixerAudioBackend() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The backend every AudioSource plays through: a recorder until the program
// installs another.
class Audio {
 public:
  static AudioBackend& backend();
  static void SetBackend(std::unique_ptr<AudioBackend> backend);  // null: a fresh recorder
  // The recorder, when it is the backend.
  static RecordingAudioBackend* recording();
  // Tries the sound card; keeps the recorder (and says why) when it cannot.
  static bool OpenDevice(std::string& error);
};

}  // namespace eng
