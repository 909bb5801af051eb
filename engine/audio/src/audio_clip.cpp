/*
 * Turns JSON descriptions of sounds into sample buffers and finds the sound for a key. The library
 * reads the audio folder once, on first need; ClipReader checks each entry, gathers its problems
 * and drops an entry that has one. Get then prefers a sound file over a description and caches the
 * clip. A clip knows its length from the start, while synthesis waits for the first call of
 * samples(). SetDataDirectory throws all this away, and the next lookup reads again.
 */
#include "eng/audio/audio_clip.h"

#include <eng/platform.h>

#include <SDL.h>
#include <SDL_mixer.h>
#include <eng/log.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "eng/description_file.h"
#include <numbers>
#include <sstream>

namespace eng {
namespace {

using nlohmann::json;

// Reads one JSON entry into a SynthDescription. Fail notes a problem and clears `ok`, but reading
// mostly goes on, so one run can report several problems; Clip gives nothing back once `ok` is
// false. The references must outlive the reader, which lives for one callback of ParseAudioFile.
struct ClipReader {
  const std::string& file;
  const std::string& key;
  std::vector<std::string>& errors;
  bool ok = true;

  void Fail(const std::string& where, const std::string& message) {
    errors.push_back(file + ": " + key + ": " + (where.empty() ? "" : where + ": ") + message);
    ok = false;
  }
  // A field that is absent or refused leaves `out` as it was, so the defaults of SynthSegment
  // stand.
  void Number(const json& o, const char* field, const std::string& where, float& out, float lo, float hi) {
    auto it = o.find(field);
    if (it == o.end()) return;
    if (!it->is_number()) {
      Fail(where, std::string("'") + field + "' must be a number");
      return;
    }
    const std::optional<double> v = NumberFrom(*it, lo, hi);
    if (!v) {
      std::ostringstream s;
      s << "'" << field << "' must be from " << lo << " to " << hi;
      Fail(where, s.str());
      return;
    }
    out = float(*v);
  }
  // A value held or swept: a number, or [from, to]; false when a number lies outside lo..hi.
  bool Sweep(const json& v, const char* field, const std::string& where, double lo, double hi, float& from, float& to) {
    const bool one = v.is_number();
    if (!one && !(v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number())) {
      Fail(where, std::string("'") + field + "' must be a number or [from, to]");
      return true;  // said already
    }
    const auto a = NumberFrom(one ? v : v[0], lo, hi), b = NumberFrom(one ? v : v[1], lo, hi);
    if (!a || !b) return false;
    from = float(*a), to = float(*b);
    return true;
  }
  void CheckKeys(const json& o, const std::string& where, std::initializer_list<const char*> known) {
    for (auto it = o.begin(); it != o.end(); ++it) {
      bool found = it.key() == "comment";
      for (const char* k : known) found = found || it.key() == k;
      if (!found) Fail(where, "unknown field '" + it.key() + "'");
    }
  }

  void Segment(const json& o, const std::string& where, SynthSegment& s) {
    if (!o.is_object()) {
      Fail(where, "must be an object");
      return;
    }
    CheckKeys(o, where, {"wave", "frequency", "duration", "volume", "envelope", "lowpass"});
    if (auto it = o.find("wave"); it != o.end()) {
      const std::string w = it->is_string() ? it->get<std::string>() : "";
      if (w == "sine")
        s.wave = SynthWave::Sine;
      else if (w == "square")
        s.wave = SynthWave::Square;
      else if (w == "triangle")
        s.wave = SynthWave::Triangle;
      else if (w == "saw")
        s.wave = SynthWave::Saw;
      else if (w == "noise")
        s.wave = SynthWave::Noise;
      else if (w == "silence")
        s.wave = SynthWave::Silence;
      else
        Fail(where, "unknown wave '" + (it->is_string() ? w : it->dump()) +
                        "' (sine, square, triangle, saw, noise or silence)");
    }
    if (auto it = o.find("frequency"); it != o.end()) {
      // The lower bound given to Sweep is 0, so the extra tests are what refuse a frequency of 0.
      // After a wrong type Sweep returns true with both ends still at 440, and no second message
      // follows.
      if (!Sweep(*it, "frequency", where, 0, 20000, s.frequency, s.frequencyEnd) || s.frequency <= 0 ||
          s.frequencyEnd <= 0)
        Fail(where, "'frequency' must be above 0 and at most 20000 Hz");
    }
    if (auto it = o.find("lowpass"); it != o.end()) {
      if (!Sweep(*it, "lowpass", where, 20, 20000, s.lowpass, s.lowpassEnd))
        Fail(where, "'lowpass' must be from 20 to 20000 Hz");
    }
    if (!o.contains("duration") && !o.contains("segments")) Fail(where, "needs a 'duration' in seconds");
    Number(o, "duration", where, s.duration, 0.001f, 600);
    Number(o, "volume", where, s.volume, 0, 1);
    if (auto it = o.find("envelope"); it != o.end()) {
      if (!it->is_object()) {
        Fail(where, "'envelope' must be an object");
      } else {
        CheckKeys(*it, where + (where.empty() ? "" : " ") + "envelope", {"attack", "decay", "sustain", "release"});
        Number(*it, "attack", where, s.attack, 0, 600);
        Number(*it, "decay", where, s.decay, 0, 600);
        Number(*it, "sustain", where, s.sustain, 0, 1);
        Number(*it, "release", where, s.release, 0, 600);
      }
    }
  }

  // The notes of a clip or of one of its layers (`where` names the layer).
  void Voice(const json& o, const std::string& where, SynthDescription& d, bool layer) {
    const std::string prefix = where.empty() ? "" : where + " ";
    if (auto it = o.find("segments"); it != o.end()) {
      if (!it->is_array() || it->empty()) {
        Fail(where, "'segments' must be a list of notes");
        return;
      }
      // Top-level fields other than segments, repeat and delay are defaults for every note.
      json defaults = o;
      // `segments`, `repeat` and `delay` belong to the clip or layer; left in, Segment would
      // refuse them in each note.
      for (const char* f : {"segments", "repeat", "comment", "delay"}) defaults.erase(f);
      if (layer)
        CheckKeys(o, where, {"wave", "frequency", "duration", "volume", "envelope", "lowpass", "segments", "delay"});
      else
        CheckKeys(o, where, {"wave", "frequency", "duration", "volume", "envelope", "lowpass", "segments", "repeat"});
      int i = 1;
      for (const json& seg : *it) {
        SynthSegment s;
        const std::string at = prefix + "segment " + std::to_string(i++);
        if (seg.is_object()) {
          json merged = defaults;
          // A note's own field replaces the shared one. With a shared duration of 0.1, a note with
          // only a frequency lasts 0.1 s and one with duration 0.2 lasts 0.2 s. An envelope is
          // replaced whole: what the note's envelope leaves out comes from SynthSegment, not from
          // the shared envelope.
          for (auto f = seg.begin(); f != seg.end(); ++f) merged[f.key()] = f.value();
          Segment(merged, at, s);
        } else {
          Fail(at, "must be an object");
        }
        d.segments.push_back(s);
      }
    } else {
      SynthSegment s;
      json single = o;
      // Only the field that is valid here is removed, so `repeat` in a layer or `delay` in a plain
      // clip reaches Segment and is reported as unknown.
      single.erase(layer ? "delay" : "repeat");
      Segment(single, where, s);
      d.segments.push_back(s);
    }
    if (layer) Number(o, "delay", where, d.delay, 0, 600);
  }

  std::optional<SynthDescription> Clip(const json& o) {
    SynthDescription d;
    d.key = key;
    d.file = file;
    if (!o.is_object()) {
      Fail("", "must be an object");
      return std::nullopt;
    }
    if (auto it = o.find("layers"); it != o.end()) {
      CheckKeys(o, "", {"layers", "repeat"});
      if (!it->is_array() || it->empty()) {
        Fail("", "'layers' must be a list of voices");
        return std::nullopt;
      }
      int i = 1;
      for (const json& l : *it) {
        const std::string where = "layer " + std::to_string(i++);
        SynthDescription voice;
        voice.key = key;
        voice.file = file;
        if (!l.is_object())
          Fail(where, "must be an object");
        else if (l.contains("layers"))
          Fail(where, "a layer cannot hold layers");
        else
          Voice(l, where, voice, true);
        d.layers.push_back(std::move(voice));
      }
    } else {
      Voice(o, "", d, false);
    }
    if (auto r = o.find("repeat"); r != o.end()) {
      // The integer test comes first, so 2.5 and also 2.0 are refused.
      const std::optional<double> n = r->is_number_integer() ? NumberFrom(*r, 1, 1000) : std::nullopt;
      if (!n)
        Fail("", "'repeat' must be a whole number from 1 to 1000");
      else
        d.repeat = int(*n);
    }
    if (!ok) return std::nullopt;
    return d;
  }
};

// Loudness of a note at `t` seconds. Attack 0.005, decay 0.05 and sustain 0.7 give 0.5 at t =
// 0.0025 and 0.85 at t = 0.03, leaving the release aside. An attack or decay of 0 is skipped,
// which also avoids dividing by zero.
float Envelope(const SynthSegment& s, float t) {
  float level = s.sustain;
  if (s.attack > 0 && t < s.attack) {
    level = t / s.attack;
  } else if (s.decay > 0 && t < s.attack + s.decay) {
    level = 1 - (1 - s.sustain) * (t - s.attack) / s.decay;
  }
  const float untilEnd = s.duration - t;
  // The release lies inside the duration and scales the level reached so far: in a note of 0.1 s
  // with release 0.05 and a level of 0.7, t = 0.075 gives 0.7 x 0.5 = 0.35.
  if (s.release > 0 && untilEnd < s.release) level *= std::max(0.f, untilEnd / s.release);
  return level;
}

}  // namespace

// Notes add up, layers overlap. Layers of 0.3 s without delay and 0.2 s delayed by 0.25 s last
// max(0.3, 0.45) = 0.45 s, and a repeat of 2 makes 0.9 s. A repeat below 1, possible in a
// description built in code, counts as 1, as in Synthesize.
float SynthDescription::length() const {
  float one = 0;
  for (const SynthSegment& s : segments) one += s.duration;
  for (const SynthDescription& l : layers) one = std::max(one, l.delay + l.length());
  return one * float(std::max(1, repeat));
}

std::vector<SynthDescription> ParseAudioFile(const std::string& text, const std::string& fileLabel,
                                             std::vector<std::string>& errors) {
  std::vector<SynthDescription> out;
  ForEachDescription(text, fileLabel, "clips", "its sound", errors, [&](const std::string& key, const json& value) {
    ClipReader r{fileLabel, key, errors};
    if (auto d = r.Clip(value)) out.push_back(std::move(*d));
  });
  return out;
}

namespace {

// One pass of a clip's notes, or of its layers mixed, added to `out` from `at`.
// `noise` carries the noise generator from note to note and pass to pass.
void Render(const SynthDescription& d, int sampleRate, std::uint32_t& noise, std::vector<float>& out, size_t at) {
  if (!d.layers.empty()) {
    std::uint32_t layerSeed = noise;
    for (const SynthDescription& l : d.layers) {
      // Each layer's noise is its own: two noise layers do not cancel or double.
      layerSeed = layerSeed * 1664525u + 1013904223u;
      // The generator's state must not be 0, since shifts and xors would keep it there for good;
      // setting the lowest bit rules that out.
      std::uint32_t layerNoise = layerSeed | 1u;
      // Samples are added to what `out` already holds, so layers mix from a common start; a delay
      // of 0.5 s at 44100 Hz shifts by 22050 samples.
      Render(l, sampleRate, layerNoise, out, at + size_t(std::lround(l.delay * float(sampleRate))));
    }
    noise = layerSeed;
    return;
  }
  size_t w = at;
  for (const SynthSegment& s : d.segments) {
    const int n = int(std::lround(s.duration * float(sampleRate)));
    double phase = 0;
    float filtered = 0;
    for (int i = 0; i < n; ++i) {
      const float t = float(i) / float(sampleRate);
      // Dividing by n - 1 makes the last sample land on frequencyEnd; a note of one sample stays
      // at `frequency` and avoids dividing by zero.
      const float f = s.frequency + (s.frequencyEnd - s.frequency) * (n > 1 ? float(i) / float(n - 1) : 0.f);
      // Phase is summed sample by sample instead of computed from `t`, so a sweep changes pitch
      // without jumps. Keeping only the fraction makes 0..1 one cycle.
      phase += double(f) / sampleRate;
      phase -= std::floor(phase);
      const float p = float(phase);
      float v = 0;
      switch (s.wave) {
        case SynthWave::Sine:
          v = std::sin(2 * std::numbers::pi_v<float> * p);
          break;
        case SynthWave::Square:
          v = p < 0.5f ? 1.f : -1.f;
          break;
        case SynthWave::Triangle:
          v = p < 0.5f ? 4 * p - 1 : 3 - 4 * p;
          break;
        case SynthWave::Saw:
          v = 2 * p - 1;
          break;
        case SynthWave::Noise:
          // A xorshift step; the division then maps the 32-bit value to -1..1, with 2147483648
          // giving 0.
          noise ^= noise << 13, noise ^= noise >> 17, noise ^= noise << 5;
          v = float(noise) / 2147483648.f - 1.f;
          break;
        case SynthWave::Silence:
          v = 0;
          break;
      }
      if (s.lowpass > 0) {
        const float cut = s.lowpass + (s.lowpassEnd - s.lowpass) * (n > 1 ? float(i) / float(n - 1) : 0.f);
        // One-pole low-pass: the output moves a fraction of the way to the input. A cut-off of
        // 1000 Hz at 44100 Hz gives 1 - exp(-0.142), about 0.13; a lower cut-off follows more
        // slowly and sounds duller.
        filtered += (1 - std::exp(-2 * std::numbers::pi_v<float> * cut / float(sampleRate))) * (v - filtered);
        v = filtered;
      }
      // Growing with zeros also fills the silent gap before a layer that starts beyond the present
      // end.
      if (w >= out.size()) out.resize(w + 1, 0.f);
      out[w++] += v * s.volume * Envelope(s, t);
    }
  }
}

}  // namespace

std::vector<float> Synthesize(const SynthDescription& d, int sampleRate) {
  std::vector<float> out;
  out.reserve(size_t(d.length() * float(sampleRate)) + 1);
  // Noise from a fixed seed: the same clip sounds the same every run.
  std::uint32_t noise = 0x9E3779B9u;
  for (int rep = 0; rep < std::max(1, d.repeat); ++rep) Render(d, sampleRate, noise, out, out.size());
  // Clamped only after mixing: two layers at 0.8 add up to 1.6 and become 1, while parts of
  // opposite sign can first cancel.
  for (float& v : out) v = std::clamp(v, -1.f, 1.f);
  return out;
}

// --- AudioClip ---

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& key) {
  return AudioLibrary::Default().Get(key);
}

std::shared_ptr<AudioClip> AudioClip::FromDescription(const SynthDescription& d) {
  auto c = std::make_shared<AudioClip>();
  c->key_ = d.key;
  c->synth_ = d;
  c->length_ = d.length();
  return c;
}

const std::vector<float>& AudioClip::samples() const {
  // The flag is separate because an empty vector is also a finished result, for file clips and
  // missing ones.
  if (!synthesized_) {
    synthesized_ = true;
    if (synth_) samples_ = Synthesize(*synth_, kSampleRate);
  }
  return samples_;
}

// --- files ---

namespace {

// Lowest byte first: 80 BB 00 00 gives 0xBB80, which is 48000. Shifting makes the result
// independent of the machine's own byte order.
std::uint64_t LittleEndian(const unsigned char* p, int bytes) {
  std::uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// The length of an Ogg Vorbis or Ogg Opus file from its headers: the sample
// position of the last page over the sample rate of the first.
std::optional<float> OggLength(const std::filesystem::path& file) {
  const std::string data = ReadTextFile(file).value_or(std::string());
  const auto* d = reinterpret_cast<const unsigned char*>(data.data());
  if (data.size() < 64 || data.compare(0, 4, "OggS") != 0) return std::nullopt;
  // The first page holds one packet: its header segments say where it starts.
  const size_t segments = d[26];
  // An Ogg page has a 27-byte header whose last byte counts the entries of the size table after
  // it; with one entry the packet starts at 28.
  const size_t packet = 27 + segments;
  if (packet + 19 > data.size()) return std::nullopt;
  double rate = 0, preSkip = 0;
  if (data.compare(packet, 7, "\x01vorbis") == 0 && packet + 16 <= data.size()) {
    rate = double(LittleEndian(d + packet + 12, 4));
  } else if (data.compare(packet, 8, "OpusHead") == 0) {
    rate = 48000;  // Opus positions always count at 48 kHz
    preSkip = double(LittleEndian(d + packet + 10, 2));
  }
  if (rate <= 0) return std::nullopt;
  const size_t last = data.rfind("OggS");
  if (last == std::string::npos || last + 14 > data.size()) return std::nullopt;
  // The page keeps its position at offset 6. For Opus the pre-skip comes off first: (96312 - 312)
  // / 48000 = 2 s.
  const double granule = double(LittleEndian(d + last + 6, 8));
  return float(std::max(0.0, granule - preSkip) / rate);
}

}  // namespace

std::optional<float> SoundFileLength(const std::filesystem::path& file, std::string& error) {
  const std::string ext = file.extension().string();
  // An Ogg file whose headers give no length falls through to Mix_LoadMUS below; a WAV is settled
  // in its own branch, whether it loads or not.
  if (ext == ".ogg" || ext == ".OGG" || ext == ".opus")
    if (auto len = OggLength(file)) return len;
  if (ext == ".wav" || ext == ".WAV") {
    SDL_AudioSpec spec;
    Uint8* buf = nullptr;
    Uint32 len = 0;
    if (!SDL_LoadWAV(file.string().c_str(), &spec, &buf, &len)) {
      error = SDL_GetError();
      return std::nullopt;
    }
    SDL_FreeWAV(buf);
    const int bytes = SDL_AUDIO_BITSIZE(spec.format) / 8 * std::max<int>(1, spec.channels);
    // Bytes over bytes per frame over frames per second: 176400 bytes of 16-bit stereo at 44100 Hz
    // are 176400 / 4 / 44100 = 1 s.
    return spec.freq > 0 && bytes > 0 ? float(len) / float(bytes) / float(spec.freq) : 0.f;
  }
  Mix_Music* m = Mix_LoadMUS(file.string().c_str());
  if (!m) {
    error = Mix_GetError();
    return std::nullopt;
  }
  const double d = Mix_MusicDuration(m);
  Mix_FreeMusic(m);
  if (d < 0) {
    error = "its length cannot be read";
    return std::nullopt;
  }
  return float(d);
}

// --- AudioLibrary ---

AudioLibrary& AudioLibrary::Default() {
  static AudioLibrary library;
  return library;
}

// Also forgets what AddDescriptions added. Nothing is read here; the next call that needs the
// descriptions does it. Clips already handed out stay alive through their shared pointers.
void AudioLibrary::SetDataDirectory(const std::filesystem::path& dataDir) {
  dataDir_ = dataDir;
  loaded_ = false;
  descriptions_.clear();
  clips_.clear();
  problems_.clear();
  warned_.clear();
}

AudioFolder ReadAudioFolder(const std::filesystem::path& dataDir) {
  AudioFolder folder;
  for (const auto& f : FilesWithExtension(dataDir / "audio", ".json")) {
    const FileRead text = ReadRegularFile(f);
    const std::string label = "audio/" + f.filename().string();
    if (!text.bytes) {
      // A FIFO, a link that loops or leads nowhere...: reported, never waited on.
      folder.problems.push_back(label + ": cannot be read (" + text.error + ")");
      continue;
    }
    for (SynthDescription& d : ParseAudioFile(*text.bytes, label, folder.problems)) {
      // The first description of a key wins. `d` is copied, not moved, because its key is still
      // needed in the message.
      auto [it, fresh] = folder.descriptions.try_emplace(d.key, d);
      if (!fresh) folder.problems.push_back(label + ": " + d.key + ": already described in " + it->second.file);
    }
  }
  return folder;
}

void AudioLibrary::EnsureLoaded() {
  if (loaded_) return;
  loaded_ = true;
  if (dataDir_.empty()) return;
  AudioFolder folder = ReadAudioFolder(dataDir_);
  descriptions_.merge(folder.descriptions);
  for (auto& e : folder.problems) {
    Debug::LogError("Audio: " + e);
    problems_.push_back(e);
  }
}

std::vector<std::string> AudioLibrary::AddDescriptions(const std::string& json, const std::string& fileLabel) {
  EnsureLoaded();
  std::vector<std::string> errors;
  for (SynthDescription& d : ParseAudioFile(json, fileLabel, errors)) {
    // Dropping the cached clip makes the next Get use the new description; clips handed out
    // earlier keep their old sound. Problems go back to the caller and are neither logged here nor
    // kept in problems_.
    clips_.erase(d.key);
    descriptions_[d.key] = std::move(d);
  }
  return errors;
}

const std::vector<std::string>& AudioLibrary::problems() {
  EnsureLoaded();
  return problems_;
}

bool AudioLibrary::Has(const std::string& key) {
  EnsureLoaded();
  if (descriptions_.count(key)) return true;
  std::error_code ec;
  for (const char* ext : {".ogg", ".wav"})
    if (!dataDir_.empty() && std::filesystem::is_regular_file(dataDir_ / "audio" / (key + ext), ec)) return true;
  return false;
}

std::shared_ptr<AudioClip> AudioLibrary::Get(const std::string& key) {
  // A hit needs no loading, since clips_ is filled only after EnsureLoaded and emptied by
  // SetDataDirectory. Missing clips are cached too, so a sound file added later goes unnoticed
  // while the entry stands.
  if (auto it = clips_.find(key); it != clips_.end()) return it->second;
  EnsureLoaded();
  auto clip = std::make_shared<AudioClip>();
  clip->key_ = key;
  auto desc = descriptions_.find(key);
  std::error_code ec;
  for (const char* ext : {".ogg", ".wav"}) {
    const std::filesystem::path f = dataDir_.empty() ? std::filesystem::path() : dataDir_ / "audio" / (key + ext);
    if (f.empty() || !std::filesystem::is_regular_file(f, ec)) continue;
    std::string error;
    if (auto len = SoundFileLength(f, error)) {
      clip->file_ = f;
      clip->length_ = *len;
      break;
    }
    // warned_ is shared with the warning for a missing sound below, so a key is logged once in
    // all, even when both files are unreadable and nothing is described.
    if (warned_.insert(key).second)
      Debug::LogError("Audio: " + f.string() + " cannot be read (" + error + ")" +
                      (desc != descriptions_.end() ? "; the described sound plays instead" : ""));
  }
  if (clip->file_.empty()) {
    if (desc != descriptions_.end()) {
      clip->synth_ = desc->second;
      clip->length_ = desc->second.length();
    } else {
      clip->missing_ = true;
      if (warned_.insert(key).second) Debug::LogWarning("Audio: no sound is described for '" + key + "'");
    }
  }
  clips_[key] = clip;
  return clip;
}

}  // namespace eng
