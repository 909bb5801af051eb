// Sound: clip descriptions and lengths, what sources ask of the backend, and
// how long a sound counts as playing on a fixed clock.
#include <SDL.h>
#include <eng/audio.h>
#include <eng/core.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include "support/scoped_env.h"

namespace {

// A scratch folder of this test alone (tests may run in parallel processes).
inline std::filesystem::path ScratchDir(const std::string& what) {
  // The test's name and the process id keep the paths apart. This only builds the path, so callers
  // create and remove the folder themselves; it must be called inside a running test, because
  // current_test_info() is null outside one.
  return std::filesystem::temp_directory_path() /
         ("vellmora-" + what + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
          std::to_string(::getpid()));
}

namespace fs = std::filesystem;
using eng::AudioEvent;

// Gives each test a reset engine, a recording backend and a library with two known clips. Plays go
// to the recorder, which tests read through Log(), while Frames moves the clock that decides when
// a sound has ended. Messages other than Info collect in problems.
class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Engine::Reset();
    eng::Audio::SetBackend(nullptr);  // a fresh recorder
    previousSink_ = eng::Debug::SetSink([this](eng::LogLevel level, std::string_view msg) {
      if (level != eng::LogLevel::Info) problems.emplace_back(msg);
    });
    // Later tests count on these numbers: t/beep lasts 0.2 s with a peak of at most 0.5, and
    // t/loop lasts 0.5 s. A non-empty result would mean a fault in the JSON, and the assert then
    // ends the set-up.
    ASSERT_TRUE(lib.AddDescriptions(R"({"clips": {
        "t/beep": {"wave": "sine", "frequency": 440, "duration": 0.2, "volume": 0.5},
        "t/loop": {"wave": "square", "frequency": [200, 300], "duration": 0.5}}})",
                                    "audio/t.json")
                    .empty());
  }
  void TearDown() override {
    eng::Engine::Reset();
    eng::Audio::SetBackend(nullptr);
    // The sink captures this, so the old one must be back before the fixture is destroyed.
    // Restoring it last lets messages logged during the reset still land in problems.
    eng::Debug::SetSink(previousSink_);
  }
  static void Frames(int n, double dt = 0.05) {
    for (int i = 0; i < n; ++i) eng::Engine::Step(dt);
  }
  eng::AudioSource* Source() { return eng::GameObject::Create("speaker")->AddComponent<eng::AudioSource>(); }
  const std::vector<AudioEvent>& Log() { return eng::Audio::recording()->events(); }

  eng::AudioLibrary lib;
  std::vector<std::string> problems;

 private:
  eng::Debug::Sink previousSink_;
};

struct LengthCase {
  const char* json;
  float length;
};

class ClipLengths : public ::testing::TestWithParam<LengthCase> {};

// The length is checked twice: as stated by the parsed clip, and as the number of samples
// synthesis really produces.
TEST_P(ClipLengths, AreKnownFromTheDescription) {
  std::vector<std::string> errors;
  const auto clips = eng::ParseAudioFile(GetParam().json, "audio/x.json", errors);
  // front() on an empty list would be undefined, but gtest evaluates the streamed message only
  // when the assertion fails, and then there is an error to show.
  ASSERT_TRUE(errors.empty()) << errors.front();
  ASSERT_EQ(clips.size(), 1u);
  EXPECT_NEAR(clips[0].length(), GetParam().length, 1e-5);
  const auto samples = eng::Synthesize(clips[0], eng::AudioClip::kSampleRate);
  EXPECT_NEAR(double(samples.size()), GetParam().length * eng::AudioClip::kSampleRate, 2.0);
}

INSTANTIATE_TEST_SUITE_P(
    Descriptions, ClipLengths,
    ::testing::Values(
        LengthCase{R"({"clips": {"a": {"wave": "noise", "duration": 0.25}}})", 0.25f},
        LengthCase{
            R"({"clips": {"a": {"wave": "square", "segments": [{"frequency": 988, "duration": 0.06}, {"frequency": 1319, "duration": 0.14}]}}})",
            0.2f},
        LengthCase{
            R"({"clips": {"a": {"repeat": 3, "duration": 0.1, "segments": [{"frequency": 300}, {"wave": "silence", "duration": 0.2}]}}})",
            0.9f},
        LengthCase{R"({"clips": {"a": {"duration": 1.5, "repeat": 2}}})", 3.0f},
        // A mix lasts as long as its longest voice, delay included.
        LengthCase{
            R"({"clips": {"a": {"layers": [{"wave": "noise", "duration": 0.1, "lowpass": 800}, {"duration": 0.2, "delay": 0.15}]}}})",
            0.35f},
        LengthCase{
            R"({"clips": {"a": {"repeat": 2, "layers": [{"segments": [{"duration": 0.1}, {"duration": 0.1}]}, {"duration": 0.05}]}}})",
            0.4f}));

struct BadClip {
  const char* json;
  const char* says;
};

class ClipErrors : public ::testing::TestWithParam<BadClip> {};

TEST_P(ClipErrors, NameTheFileTheKeyAndTheFault) {
  std::vector<std::string> errors;
  const auto clips = eng::ParseAudioFile(GetParam().json, "audio/x.json", errors);
  EXPECT_TRUE(clips.empty());
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors[0].find(GetParam().says), std::string::npos) << errors[0];
  // Searching backwards from position 0 can match only at the very start, so this is a starts-with
  // check on the file name.
  EXPECT_EQ(errors[0].rfind("audio/x.json: ", 0), 0u) << errors[0];
}

// Segments and layers are counted from 1 in messages, but the path of an out-of-range number
// counts from 0, as in layers[0].volume. 1e999 and -1e400 do not fit a double and are quoted as
// written, while 1e308 does fit and so meets the field's own range check. The large repeats probe
// narrowing: 4294967297 is 2^32 + 1 and would become 1 in 32 bits, and 9223372036854775808 is one
// more than a signed 64-bit integer holds.
INSTANTIATE_TEST_SUITE_P(
    Descriptions, ClipErrors,
    ::testing::Values(
        BadClip{R"({"clips": )", "not valid JSON"}, BadClip{R"({"sounds": {}})", "needs a \"clips\" object"},
        BadClip{R"({"clips": {"sfx/x": {"wave": "piano", "duration": 1}}})", "sfx/x: unknown wave 'piano'"},
        BadClip{R"({"clips": {"sfx/x": {"wave": "sine"}}})", "sfx/x: needs a 'duration'"},
        BadClip{R"({"clips": {"sfx/x": {"duration": 1, "volume": 3}}})", "sfx/x: 'volume' must be from 0 to 1"},
        BadClip{R"({"clips": {"sfx/x": {"duration": 1, "pitch": 3}}})", "sfx/x: unknown field 'pitch'"},
        BadClip{R"({"clips": {"sfx/x": {"duration": 1, "frequency": "high"}}})", "sfx/x: 'frequency' must be"},
        BadClip{R"({"clips": {"m": {"segments": [{"duration": 1}, {"wave": "x", "duration": 1}]}}})",
                "m: segment 2: unknown wave 'x'"},
        BadClip{R"({"clips": {"m": {"layers": [{"duration": 1}, {"wave": "x", "duration": 1}]}}})",
                "m: layer 2: unknown wave 'x'"},
        BadClip{R"({"clips": {"m": {"layers": []}}})", "m: 'layers' must be a list of voices"},
        BadClip{R"({"clips": {"m": {"layers": [{"layers": [{"duration": 1}]}]}}})", "m: layer 1: a layer cannot hold"},
        BadClip{R"({"clips": {"m": {"duration": 1, "delay": 0.5}}})", "m: unknown field 'delay'"},
        BadClip{R"({"clips": {"m": {"duration": 1, "lowpass": 5}}})", "m: 'lowpass' must be from 20 to 20000 Hz"},
        BadClip{R"({"clips": {"m": {"duration": 1, "lowpass": "dark"}}})", "m: 'lowpass' must be a number or"},
        // Numbers far outside any sound: refused before they are narrowed.
        BadClip{R"({"clips": {"m": {"duration": 1e999}}})", "m: a number out of range (1e999) at duration"},
        BadClip{R"({"clips": {"m": {"layers": [{"duration": 1, "volume": -1e400}]}}})",
                "m: a number out of range (-1e400) at layers[0].volume"},
        BadClip{R"({"clips": {"m": {"duration": 1, "volume": 1e308}}})", "m: 'volume' must be from 0 to 1"},
        BadClip{R"({"clips": {"m": {"duration": 1e308}}})", "m: 'duration' must be from 0.001 to 600"},
        BadClip{R"({"clips": {"m": {"duration": 1, "frequency": [440, 1e300]}}})",
                "m: 'frequency' must be above 0 and at most 20000 Hz"},
        BadClip{R"({"clips": {"m": {"duration": 1, "lowpass": -1e300}}})", "m: 'lowpass' must be from 20 to 20000 Hz"},
        BadClip{R"({"clips": {"m": {"duration": 1, "repeat": 4294967297}}})",
                "m: 'repeat' must be a whole number from 1 to 1000"},
        BadClip{R"({"clips": {"m": {"duration": 1, "repeat": 9223372036854775808}}})",
                "m: 'repeat' must be a whole number from 1 to 1000"}));

TEST_F(AudioTest, TheSharedSoundsLoadCleanlyWithTheirLengths) {
  eng::AudioLibrary shared;
  shared.SetDataDirectory(VELLMORA_TEST_DATA_DIR);
  EXPECT_TRUE(shared.problems().empty()) << shared.problems().front();
  EXPECT_NEAR(shared.Get("ui/click")->length(), 0.05f, 1e-6);
  EXPECT_NEAR(shared.Get("ui/coin")->length(), 0.2f, 1e-6);
  for (const char* key : {"ui/click", "ui/popup", "ui/coin", "ui/error", "ui/whoosh", "music/menu", "music/battle",
                          "music/map", "music/oracles"}) {
    EXPECT_TRUE(shared.Has(key)) << key;
    EXPECT_FALSE(shared.Get(key)->samples().empty()) << key;
  }
}

// Peak of the samples from `from` to `to` seconds.
float Peak(const std::vector<float>& s, float from, float to, int rate) {
  float peak = 0;
  // The range is half open and its end is cut to the sample count, so a window past the end is
  // shortened and an empty one gives 0.
  for (size_t i = size_t(from * float(rate)); i < std::min(s.size(), size_t(to * float(rate))); ++i)
    peak = std::max(peak, std::fabs(s[i]));
  return peak;
}

// Both voices are 100 Hz squares of 0.2 s with a flat envelope, so each one's peak is its volume.
// The second starts at 0.1 s, ten whole periods later, so the waves line up and 0.9 + 0.9 = 1.8 is
// held to 1.
TEST_F(AudioTest, LayersSoundTogetherFromTheirDelaysAndTheSumStaysInRange) {
  constexpr int kRate = 8000;
  std::vector<std::string> errors;
  const auto d = eng::ParseAudioFile(R"({"clips": {"m": {"layers": [
      {"wave": "square", "frequency": 100, "duration": 0.2, "volume": 0.9, "envelope": {"attack": 0, "decay": 0, "sustain": 1, "release": 0}},
      {"wave": "square", "frequency": 100, "duration": 0.2, "volume": 0.9, "delay": 0.1, "envelope": {"attack": 0, "decay": 0, "sustain": 1, "release": 0}}]}}})",
                                     "a", errors);
  ASSERT_TRUE(errors.empty()) << errors.front();
  const auto s = eng::Synthesize(d[0], kRate);
  // Each window keeps 0.01 s away from the points where a voice starts or ends, so a sample on the
  // edge can't blur the result.
  EXPECT_NEAR(Peak(s, 0.01f, 0.09f, kRate), 0.9f, 1e-4);  // the first alone
  EXPECT_NEAR(Peak(s, 0.11f, 0.19f, kRate), 1.0f, 1e-6);  // both, held at full scale
  EXPECT_NEAR(Peak(s, 0.21f, 0.29f, kRate), 0.9f, 1e-4);  // the second alone
}

TEST_F(AudioTest, ALowpassDarkensNoiseAndTwoNoiseLayersDiffer) {
  constexpr int kRate = 44100;
  std::vector<std::string> errors;
  const auto d = eng::ParseAudioFile(R"({"clips": {
      "open": {"wave": "noise", "duration": 0.2, "volume": 1, "envelope": {"attack": 0, "decay": 0, "sustain": 1, "release": 0}},
      "dark": {"wave": "noise", "duration": 0.2, "volume": 1, "lowpass": 200, "envelope": {"attack": 0, "decay": 0, "sustain": 1, "release": 0}},
      "two": {"layers": [{"wave": "noise", "duration": 0.1}, {"wave": "noise", "duration": 0.1}]},
      "one": {"wave": "noise", "duration": 0.1}}})",
                                     "a", errors);
  ASSERT_TRUE(errors.empty()) << errors.front();
  ASSERT_EQ(d.size(), 4u);
  auto clip = [&](const std::string& key) {
    // Looks clips up by key, so the order in which the parser returns them does not matter. An
    // unknown key fails the test and gives an empty vector.
    for (const auto& c : d)
      if (c.key == key) return eng::Synthesize(c, kRate);
    ADD_FAILURE() << key;
    return std::vector<float>();
  };
  // Sample-to-sample change measures the brightness.
  auto roughness = [](const std::vector<float>& s) {
    double sum = 0;
    for (size_t i = 1; i < s.size(); ++i) sum += std::fabs(s[i] - s[i - 1]);
    // An average, so clips of different lengths compare. For an empty vector this is 0 / 0, not a
    // number, and the comparison below then fails.
    return sum / double(s.size());
  };
  EXPECT_LT(roughness(clip("dark")) * 20, roughness(clip("open")));
  // Two equal noise layers with one seed would be one layer doubled.
  const auto two = clip("two"), one = clip("one");
  ASSERT_EQ(two.size(), one.size());
  int doubled = 0;
  // Counts samples that are twice the single layer after the mix's limit of 1. A few may match by
  // chance, such as those held at the limit, so anything under a tenth is accepted.
  for (size_t i = 0; i < one.size(); ++i) doubled += std::fabs(two[i] - std::clamp(2 * one[i], -1.f, 1.f)) < 1e-6f;
  EXPECT_LT(doubled, int(one.size() / 10));
}

TEST_F(AudioTest, SynthesisStaysWithinItsVolumeAndIsTheSameEveryTime) {
  const auto clip = lib.Get("t/beep");
  const auto& s = clip->samples();
  ASSERT_FALSE(s.empty());
  float peak = 0;
  for (float v : s) peak = std::max(peak, std::fabs(v));
  EXPECT_LE(peak, 0.5f + 1e-6);
  EXPECT_GT(peak, 0.3f);
  std::vector<std::string> errors;
  const auto d = eng::ParseAudioFile(R"({"clips": {"n": {"wave": "noise", "duration": 0.05}}})", "a", errors);
  // Noise would show any random state carried over between calls, so the two vectors must match
  // sample for sample.
  EXPECT_EQ(eng::Synthesize(d[0], 8000), eng::Synthesize(d[0], 8000));
}

TEST_F(AudioTest, AnUnknownKeyIsASilentClipOfNoLengthReportedOnce) {
  auto clip = lib.Get("sfx/missing");
  ASSERT_NE(clip, nullptr);
  EXPECT_TRUE(clip->missing());
  EXPECT_EQ(clip->length(), 0);
  // Asked a second time to show that the report is made once per key, not per call.
  lib.Get("sfx/missing");
  EXPECT_EQ(std::count_if(problems.begin(), problems.end(),
                          [](const std::string& p) { return p.find("sfx/missing") != std::string::npos; }),
            1);
  auto* src = Source();
  src->PlayOneShot(clip);
  EXPECT_EQ(eng::Audio::recording()->PlayCount("sfx/missing"), 1);  // asked for, so a test can see it
  EXPECT_FALSE(src->isPlaying());
}

TEST_F(AudioTest, AWavFileReplacesTheDescriptionAndItsLengthIsReadWithoutADevice) {
  const fs::path dir = ScratchDir("audio-file");
  fs::remove_all(dir);
  fs::create_directories(dir / "audio" / "sfx");
  {
    // 0.5 s of 16-bit mono silence at 22050 Hz.
    const uint32_t rate = 22050, n = rate / 2, bytes = n * 2;
    // The enclosing block closes this stream, so the file is complete on disk before the library
    // looks at it.
    std::ofstream f(dir / "audio" / "sfx" / "boom.wav", std::ios::binary);
    // Writes the value's bytes in host order; WAV fields are little-endian, so this relies on a
    // little-endian machine.
    auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    // The comma operator keeps the writes in order. 36 + bytes is all that follows the size field:
    // 4 for WAVE, 24 for the format chunk and 8 for the data header, then the samples. 11025
    // samples of 2 bytes are 22050 bytes, and at 44100 bytes per second that is 0.5 s.
    f.write("RIFF", 4), u32(36 + bytes), f.write("WAVEfmt ", 8), u32(16), u16(1), u16(1), u32(rate), u32(rate * 2),
        u16(2), u16(16), f.write("data", 4), u32(bytes);
    const std::vector<char> silence(bytes, 0);
    f.write(silence.data(), std::streamsize(bytes));
  }
  eng::AudioLibrary files;
  files.SetDataDirectory(dir);
  // The description says 2 s and the file holds 0.5 s, so the length tells which of them was used.
  ASSERT_TRUE(files.AddDescriptions(R"({"clips": {"sfx/boom": {"duration": 2}}})", "audio/sfx.json").empty());
  const auto clip = files.Get("sfx/boom");
  EXPECT_EQ(clip->file(), dir / "audio" / "sfx" / "boom.wav");
  EXPECT_NEAR(clip->length(), 0.5f, 1e-4);
  fs::remove_all(dir);
}

// An Ogg stream's pages: the first carries the codec header with the sample
// rate, the last the position of its final sample.
void WriteOgg(const fs::path& file, const std::string& header, uint64_t lastGranule) {
  // Builds one page: marker, version, flags, the 64-bit granule position with its low byte first,
  // zeros, a segment count of 1 and that segment's size. With a single segment the packet must
  // stay under 255 bytes, since 255 means that the packet goes on in another segment. The checksum
  // is left at zero.
  auto page = [](uint8_t type, uint64_t granule, const std::string& packet) {
    std::string p = "OggS";
    p += char(0);
    p += char(type);
    for (int i = 0; i < 8; ++i) p += char((granule >> (8 * i)) & 0xFF);
    p += std::string(12, '\0');  // serial, sequence, checksum
    p += char(1);
    p += char(packet.size());
    return p + packet;
  };
  // Flag 2 marks the first page and 4 the last. The middle page carries position 1000, so a reader
  // that stops before the last page gets a wrong length. The temporary stream closes at the end of
  // the statement.
  std::ofstream(file, std::ios::binary) << page(2, 0, header) << page(0, 1000, std::string(40, 'x'))
                                        << page(4, lastGranule, "y");
}

TEST_F(AudioTest, AnOggFilesLengthIsReadFromItsPages) {
  const fs::path dir = ScratchDir("audio-ogg");
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::string vorbis = "\x01vorbis";
  vorbis += std::string(4, '\0') + char(2);      // version, channels
  // The length is given because the bytes contain zeros, which would end a plain literal early.
  // Low byte first, 0xAC44 is 44100.
  vorbis += std::string("\x44\xAC\x00\x00", 4);  // 44100 Hz
  vorbis += std::string(16, '\0');
  // 66150 samples at 44100 per second are 1.5 s.
  WriteOgg(dir / "a.ogg", vorbis, 66150);
  std::string error;
  auto len = eng::SoundFileLength(dir / "a.ogg", error);
  ASSERT_TRUE(len.has_value()) << error;
  EXPECT_NEAR(*len, 1.5f, 1e-5);
  std::string opus = "OpusHead";
  // The second operand is a string so that + joins text instead of adding two chars as numbers.
  // 0x0138, low byte first, is the pre-skip of 312.
  opus += char(1) + std::string(1, char(2)) + std::string("\x38\x01", 2) + std::string(8, '\0');  // pre-skip 312
  // Opus positions count at 48000 per second and include the pre-skip: (96312 - 312) / 48000 = 2
  // s.
  WriteOgg(dir / "b.ogg", opus, 96312);
  len = eng::SoundFileLength(dir / "b.ogg", error);
  ASSERT_TRUE(len.has_value()) << error;
  EXPECT_NEAR(*len, 2.0f, 1e-5);
  std::ofstream(dir / "c.ogg") << "not a sound";
  EXPECT_FALSE(eng::SoundFileLength(dir / "c.ogg", error).has_value());
  EXPECT_FALSE(error.empty());
  fs::remove_all(dir);
}

TEST_F(AudioTest, TheRecorderLogsPlaysStopsAndVolumesWithTheirClips) {
  auto* src = Source();
  src->clip = lib.Get("t/loop");
  src->loop = true;
  src->volume = 0.8f;
  src->Play();
  src->PlayOneShot(lib.Get("t/beep"), 0.5f);
  src->volume = 0.25f;
  Frames(1);  // volume changes reach the voices at the end of the frame
  src->mute = true;
  Frames(1);
  // 0.1 s have passed, so the 0.2 s one-shot is still sounding and Stop ends it as well as the
  // loop.
  src->Stop();

  const auto& log = Log();
  ASSERT_EQ(log.size(), 8u);
  EXPECT_EQ(log[0].kind, AudioEvent::Kind::Play);
  EXPECT_EQ(log[0].clip, "t/loop");
  EXPECT_FLOAT_EQ(log[0].volume, 0.8f);
  EXPECT_TRUE(log[0].loop);
  EXPECT_EQ(log[1].clip, "t/beep");
  EXPECT_FLOAT_EQ(log[1].volume, 0.4f);  // the source's volume times the one-shot's scale
  EXPECT_TRUE(log[1].oneShot);
  // The new volume reaches both voices (the 0.2 s one-shot still sounds after 0.05 s).
  EXPECT_EQ(log[2].kind, AudioEvent::Kind::Volume);
  EXPECT_EQ(log[2].clip, "t/loop");
  EXPECT_FLOAT_EQ(log[2].volume, 0.25f);
  EXPECT_EQ(log[3].clip, "t/beep");
  EXPECT_FLOAT_EQ(log[3].volume, 0.125f);
  // Muted: both at 0, still playing.
  EXPECT_EQ(log[4].kind, AudioEvent::Kind::Volume);
  EXPECT_FLOAT_EQ(log[4].volume, 0);
  EXPECT_FLOAT_EQ(log[5].volume, 0);
  EXPECT_EQ(log[6].kind, AudioEvent::Kind::Stop);
  EXPECT_EQ(log[6].clip, "t/loop");
  EXPECT_EQ(log[7].kind, AudioEvent::Kind::Stop);
  EXPECT_EQ(log[7].clip, "t/beep");
  EXPECT_EQ(eng::Audio::recording()->PlayedKeys(), (std::vector<std::string>{"t/loop", "t/beep"}));
}

TEST_F(AudioTest, AOneShotPlaysForItsLengthALoopUntilStopped) {
  auto* src = Source();
  src->PlayOneShot(lib.Get("t/beep"));  // 0.2 s
  auto* music = Source();
  music->clip = lib.Get("t/loop");  // 0.5 s, looping
  music->loop = true;
  music->Play();
  eng::Time::SetTimeScale(0);  // sound runs on real time, not game time
  struct Check {
    int frames;  // more frames of 0.05 s
    bool oneShot, loop;
    float loopTime;
  };
  // The frames add up from row to row: 1, 3, 5, 11 and 51, or 0.05, 0.15, 0.25, 0.55 and 2.55 s.
  // The one-shot is over by 0.25 s. The loop's time wraps at 0.5 s, so 0.55 and 2.55 both read
  // 0.05. No row falls exactly on 0.2 or 0.5 s, where rounding could decide the answer.
  const Check checks[] = {{1, true, true, 0.05f},
                          {2, true, true, 0.15f},
                          {2, false, true, 0.25f},
                          {6, false, true, 0.05f},
                          {40, false, true, 0.05f}};
  for (const Check& c : checks) {
    Frames(c.frames);
    EXPECT_EQ(src->isPlaying(), c.oneShot) << eng::Time::realtimeSinceStartup();
    EXPECT_EQ(music->isPlaying(), c.loop) << eng::Time::realtimeSinceStartup();
    EXPECT_NEAR(music->time(), c.loopTime, 1e-3) << eng::Time::realtimeSinceStartup();
  }
  music->Stop();
  EXPECT_FALSE(music->isPlaying());
  EXPECT_EQ(music->time(), 0);
}

TEST_F(AudioTest, AClipThatDoesNotLoopEndsAfterItsLength) {
  auto* src = Source();
  src->clip = lib.Get("t/beep");
  src->Play();
  Frames(2);
  EXPECT_TRUE(src->isPlaying());
  EXPECT_NEAR(src->time(), 0.1f, 1e-4);
  Frames(3);
  EXPECT_FALSE(src->isPlaying());
  src->Stop();  // nothing sounds any more: nothing to stop
  // Running out is not logged as a stop, so the play is the lone entry.
  EXPECT_EQ(Log().size(), 1u);
}

TEST_F(AudioTest, PlayingAgainRestartsAndDisablingStops) {
  auto* src = Source();
  src->clip = lib.Get("t/loop");
  src->loop = true;
  src->Play();
  Frames(2);
  // Play on a sounding source stops the old voice and starts a new one, so the log reads play,
  // stop, play, and the stop carries the first voice's number. Deactivating the object then stops
  // the second voice.
  src->Play();
  EXPECT_NEAR(src->time(), 0, 1e-6);
  src->gameObject()->SetActive(false);
  EXPECT_FALSE(src->isPlaying());
  const auto& log = Log();
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[1].kind, AudioEvent::Kind::Stop);
  EXPECT_EQ(log[1].voice, log[0].voice);
  EXPECT_EQ(log[2].kind, AudioEvent::Kind::Play);
  EXPECT_EQ(log[3].kind, AudioEvent::Kind::Stop);
  EXPECT_EQ(log[3].voice, log[2].voice);
}

TEST_F(AudioTest, PlayOnAwakePlaysWhenTheSourceStarts) {
  auto* src = Source();
  src->clip = lib.Get("t/beep");
  src->playOnAwake = true;
  EXPECT_TRUE(Log().empty());
  Frames(1);
  EXPECT_EQ(eng::Audio::recording()->PlayCount("t/beep"), 1);
}

TEST_F(AudioTest, TheMixerPlaysOnTheDummyDevice) {
  std::string error;
  auto mixer = eng::MixerAudioBackend::Create(error);
  // No driver is chosen here, so a machine where the mixer cannot open skips the test and shows
  // the reason.
  if (!mixer) GTEST_SKIP() << error;
  const auto clip = lib.Get("t/beep");
  const int voice = mixer->Play(*clip, 0.5f, false, true);
  EXPECT_GT(voice, 0);
  mixer->SetVolume(voice, 0.1f);
  mixer->Stop(voice);
  mixer->Stop(voice);  // twice is harmless
  EXPECT_EQ(mixer->Play(*lib.Get("t/never-described"), 1, false, false), 0);
}

}  // namespace

namespace {

// Runs `f` with the standard error stream going to a file; returns what was written.
template <class F>
std::string CaptureStderr(F f) {
  const std::string path = ::testing::TempDir() + "/vellmora-stderr-" + std::to_string(::getpid());
  // Text already buffered must go to the real stream before the switch, or it would end up in the
  // capture.
  std::fflush(stderr);
  const int saved = dup(2);
  FILE* file = std::fopen(path.c_str(), "w");
  // Descriptor 2 itself is redirected, not just the stderr object, so output that a C library
  // writes straight to the descriptor is caught too.
  dup2(fileno(file), 2);
  f();
  // Flushed again before the descriptor goes back, so what f printed lands in the file. f must
  // return normally: an exception would skip the restore.
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  std::fclose(file);
  std::ifstream in(path);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(path);
  return text;
}

using testsupport::ScopedEnv;

TEST(NoSoundDevice, TheDriversPrintNothingAndTheFailureIsOneLine) {
  // A sound system with no device at all: ALSA with no configuration, and a
  // driver that does not exist. Each fails; none writes to the error stream.
  struct Case {
    const char* driver;
  };
  for (const Case& c : {Case{"alsa"}, Case{"pulseaudio"}, Case{"no-such-driver"}}) {
    SCOPED_TRACE(c.driver);
    // SDL reads its driver choice from the environment, so the variables must be set before
    // Create.
    ScopedEnv driver("SDL_AUDIODRIVER", c.driver);
    ScopedEnv alsa("ALSA_CONFIG_PATH", "/nonexistent/alsa.conf");
    ScopedEnv pulse("PULSE_SERVER", "unix:/nonexistent/pulse");
    std::string error;
    std::unique_ptr<eng::MixerAudioBackend> mixer;
    const std::string printed = CaptureStderr([&] { mixer = eng::MixerAudioBackend::Create(error); });
    EXPECT_EQ(mixer, nullptr);
    EXPECT_EQ(printed, "");
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    // The stream works again afterwards.
    EXPECT_EQ(CaptureStderr([] { std::fputs("after\n", stderr); }), "after\n");
  }
}

}  // namespace

namespace {

// A sound folder with hostile files: each is named, the rest still plays and
// the refused keys are silent.
TEST_F(AudioTest, HostileSoundFilesAreNamedAndTheRestStillPlays) {
  const fs::path dir = ScratchDir("hostile-audio");
  fs::remove_all(dir);
  fs::create_directories(dir / "audio");
  // One refused and one good clip in the same file: the fault costs only its own key, and beside
  // stays usable.
  std::ofstream(dir / "audio" / "huge.json") << R"({"clips": {"huge": {"duration": 1, "volume": 1e999},
                                                              "beside": {"duration": 0.25}}})";
  // The two links point at each other, so opening either fails in the file system, even though
  // both names are listed in the folder.
  fs::create_symlink(dir / "audio" / "loop_b.json", dir / "audio" / "loop_a.json");
  fs::create_symlink(dir / "audio" / "loop_a.json", dir / "audio" / "loop_b.json");
  eng::AudioLibrary files;
  files.SetDataDirectory(dir);
  const std::vector<std::string>& found = files.problems();
  ASSERT_EQ(found.size(), 3u) << ::testing::PrintToString(found);
  EXPECT_EQ(found[0], "audio/huge.json: huge: a number out of range (1e999) at volume");
  for (std::size_t i : {1u, 2u}) {
    EXPECT_EQ(found[i].rfind(i == 1 ? "audio/loop_a.json: cannot be read (" : "audio/loop_b.json: cannot be read (", 0),
              0u)
        << found[i];
    EXPECT_NE(found[i].find("Too many levels of symbolic links"), std::string::npos) << found[i];
  }
  EXPECT_FLOAT_EQ(files.Get("beside")->length(), 0.25f);
  EXPECT_TRUE(files.Get("huge")->missing());
  fs::remove_all(dir);
}

}  // namespace
