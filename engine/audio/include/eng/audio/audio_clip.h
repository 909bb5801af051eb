#pragma once
// Sound clips. A key ("ui/click") is a short sound synthesized from a
// description in data/audio/*.json, unless a file data/audio/<key>.ogg (or
// .wav) replaces it. The length is known without any sound device.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace eng {

enum class SynthWave { Sine, Square, Triangle, Saw, Noise, Silence };

// One note: a waveform sweeping from frequency to frequencyEnd over duration,
// shaped by an attack / decay / sustain level / release envelope, and
// softened by a low-pass filter whose cut-off sweeps from lowpass to
// lowpassEnd (0: no filter).
struct SynthSegment {
  SynthWave wave = SynthWave::Sine;
  float frequency = 440, frequencyEnd = 440;  // Hz
  float duration = 0.1f;                      // seconds
  float volume = 0.5f;                        // 0..1
  float attack = 0.005f, decay = 0.05f, sustain = 0.7f, release = 0.05f;
  float lowpass = 0, lowpassEnd = 0;  // Hz
};

// A clip: its notes one after another, or, when it has layers, the layers
// sounding together (each from its own delay); either played `repeat` times.
struct SynthDescription {
  std::string key;
  std::string file;
  std::vector<SynthSegment> segments;
  std::vector<SynthDescription> layers;
  float delay = 0;  // seconds, a layer's start within its clip
  int repeat = 1;
  float length() const;
};

// Parses one audio file: {"clips": {"key": {...}, ...}}. Problems go to
// `errors`, each naming the file and the key.
std::vector<SynthDescription> ParseAudioFile(const std::string& text, const std::string& fileLabel,
                                             std::vector<std::string>& errors);
// Mono samples in -1..1 at `sampleRate`.
std::vector<float> Synthesize(const SynthDescription& d, int sampleRate);

class AudioClip {
 public:
  static constexpr int kSampleRate = 44100;

  // The clip of a key from the default library (see AudioLibrary::Get).
  static std::shared_ptr<AudioClip> Load(const std::string& key);
  // A clip made in code (tests, tools): synthesized from `d`.
  static std::shared_ptr<AudioClip> FromDescription(const SynthDescription& d);

  const std::string& key() const { return key_; }
  const std::string& name() const { return key_; }
  // Seconds.
  float length() const { return length_; }
  // No description or file has this key: it plays as silence of length 0.
  bool missing() const { return missing_; }
  // The file that replaces the description, if any.
  const std::filesystem::path& file() const { return file_; }
  // Synthesized mono samples at kSampleRate (made on first use); empty for
  // file clips and missing ones.
  const std::vector<float>& samples() const;

 private:
  friend class AudioLibrary;
  std::string key_;
  float length_ = 0;
  bool missing_ = false;
  std::filesystem::path file_;
  std::optional<SynthDescription> synth_;
  mutable std::vector<float> samples_;
  mutable bool synthesized_ = false;
};

// Every sound described in <dataDir>/audio/*.json, read as the library reads
// them: the descriptions by key and every problem met (a file that cannot be
// read or is no regular file, a bad entry, a key described twice), each naming
// the file and the key. Never throws, never blocks on a special file.
struct AudioFolder {
  std::map<std::string, SynthDescription> descriptions;
  std::vector<std::string> problems;
};
AudioFolder ReadAudioFolder(const std::filesystem::path& dataDir);

class AudioLibrary {
 public:
  static AudioLibrary& Default();
  // The data folder; clips come from <dataDir>/audio. Forgets loaded clips.
  void SetDataDirectory(const std::filesystem::path& dataDir);
  const std::filesystem::path& dataDirectory() const { return dataDir_; }
  std::vector<std::string> AddDescriptions(const std::string& json, const std::string& fileLabel);
  const std::vector<std::string>& problems();
  bool Has(const std::string& key);
  // Never null: an unknown key gives a silent clip of length 0 (logged once).
  std::shared_ptr<AudioClip> Get(const std::string& key);

 private:
  void EnsureLoaded();
  std::filesystem::path dataDir_;
  bool loaded_ = false;
  std::map<std::string, SynthDescription> descriptions_;
  std::map<std::string, std::shared_ptr<AudioClip>> clips_;
  std::vector<std::string> problems_;
  std::set<std::string> warned_;
};

// Length in seconds of a sound file (WAV, OGG...), read without a sound device.
std::optional<float> SoundFileLength(const std::filesystem::path& file, std::string& error);

}  // namespace eng
