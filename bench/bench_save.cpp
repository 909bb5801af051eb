// Save and load of a full game state (67 units, 15 fortresses, 25 cards, all 122
// challenges, 20 relics), and the reference serializer (Mono's BinaryFormatter) on the
// same records for comparison, when mono and mcs are installed:
//   bench_save [--benchmark_filter=...]        our figures, then Mono's, then the ratios
// Mono's figures come from the interop program of the save tests (tests/save/interop,
// mode "bench"), compiled into a temporary folder. The last lines compare the two runs:
//   encode: ours 98.2 us, Mono 2226.3 us: 22.7x faster than Mono
//   decode: ours ...
// (ours: BM_SaveToBytes and BM_LoadFromBytes, real time; Mono: its serialize and
// deserialize means over the same bytes).
#include <benchmark/benchmark.h>
#include <nrbf/reader.h>
#include <nrbf/writer.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Managers/DatosAGuardar.h"
#include "Managers/EstadoJuego.h"
#include "Managers/SaveFile.h"

namespace {

namespace fs = std::filesystem;

// A player well into the game: every record filled, 20 relics, active challenges, dates set.
DatosAGuardar FullSave() {
  DatosAGuardar d = DatosAGuardar::FirstRun();
  for (std::size_t i = 0; i < d.unitAttributes.size(); ++i) {
    d.unitAttributes[i] = {int(i) * 3, true, 6, int(i), 5, 2, 4, 1, 3, 7};
  }
  for (auto& f : d.fortressAttributes) f = {6, 5, 4};
  for (auto& c : d.cardAttributes) c = {12, true, 9};
  for (int i = 0; i < 20; ++i) {
    auto r = std::make_shared<Relic>(Relic::RelicType(i % Relic::NUM_TYPES), 2 * (i % 11) + 2);
    if (i % 3 == 0) {
      r->unitID = i;
      r->slot = i % 2;
    }
    d.relics.push_back(r);
  }
  for (int i = 0; i < 16; ++i) d.challenges.challenges[std::size_t(i * 7)].Active = true;
  d.challenges.idDays = "27122025";
  d.challenges.idSeason = "119";
  for (int i = 0; i < 30; ++i) d.battlePass.rewards.push_back({i, i % 2 == 1, PrizeTypes::COINS, 100 * i});
  d.battlePass.id = "119";
  d.equipment.playerSubnamesPurchased = {1, 2, 3, 4, 5};
  d.equipment.playerAvatarsPurchased = {1, 2, 3};
  d.dailyRewards.lastConnectionDate = DateTime::Utc(2025, 12, 27);
  d.bank.lastCollectionDate = DateTime::Utc(2025, 12, 27, 9);
  d.bank.partialCollectionDate = DateTime::Utc(2025, 12, 27, 10);
  d.promoCodesUsed = {"WELCOME", "SPRING"};
  d.trainingRooms[0].idUnit = 4;
  d.trainingRooms[0].attrTypeSelected = UnitAttrTypes::ATTACK;
  return d;
}

EstadoJuego& FullState() {
  static EstadoJuego* state = [] {
    auto* s = new EstadoJuego();
    FullSave().MoveInto(*s);
    return s;
  }();
  return *state;
}

fs::path Scratch() {
  static const fs::path dir = [] {
    fs::path p = fs::temp_directory_path() / ("vellmora-bench-save-" + std::to_string(::getpid()));
    fs::create_directories(p);
    return p;
  }();
  return dir;
}

// The whole save in memory: the record graph built and written as a stream.
void BM_SaveToBytes(benchmark::State& st) {
  const EstadoJuego& state = FullState();
  std::size_t size = 0;
  for (auto _ : st) {
    auto bytes = SaveFile::Serialize(state);
    size = bytes.value->size();
    benchmark::DoNotOptimize(bytes);
  }
  st.counters["bytes"] = double(size);
}
BENCHMARK(BM_SaveToBytes)->Unit(benchmark::kMicrosecond);

// The parts of it: building the graph, and writing the stream.
void BM_SaveBuildGraph(benchmark::State& st) {
  const EstadoJuego& state = FullState();
  for (auto _ : st) benchmark::DoNotOptimize(SaveFile::ToGraph(state));
}
BENCHMARK(BM_SaveBuildGraph)->Unit(benchmark::kMicrosecond);

void BM_SaveWriteStream(benchmark::State& st) {
  const nrbf::Graph graph = SaveFile::ToGraph(FullState());
  std::vector<std::uint8_t> out;
  for (auto _ : st) {
    out.clear();
    benchmark::DoNotOptimize(nrbf::WriteTo(graph, out));
  }
}
BENCHMARK(BM_SaveWriteStream)->Unit(benchmark::kMicrosecond);

// Guardar as the game runs it: bytes, temporary file flushed to disk, backup, rename.
void BM_SaveToDisk(benchmark::State& st) {
  EstadoJuego& state = FullState();
  state.rutaArchivo = (Scratch() / "datos.dat").string();
  for (auto _ : st) {
    if (!SaveFile::Save(state)) st.SkipWithError("the save failed");
  }
}
BENCHMARK(BM_SaveToDisk)->Unit(benchmark::kMicrosecond);

// Reading the bytes back into the records (straight from the stream: the layout is ours), and
// into a game state.
void BM_LoadFromBytes(benchmark::State& st) {
  const std::vector<std::uint8_t> bytes = *SaveFile::Serialize(FullState()).value;
  SaveFile::ReadPath taken = SaveFile::ReadPath::Document;
  if (!SaveFile::Parse(bytes, &taken) || taken != SaveFile::ReadPath::Direct) {
    st.SkipWithError("the full save is not read straight from the stream");
  }
  for (auto _ : st) {
    auto decoded = SaveFile::Parse(bytes);
    benchmark::DoNotOptimize(decoded);
  }
}
BENCHMARK(BM_LoadFromBytes)->Unit(benchmark::kMicrosecond);

// The same bytes read through a document of the stream, as a load reads a stream laid out
// otherwise (an older or foreign writer's, or one with something to mend).
void BM_LoadThroughDocument(benchmark::State& st) {
  const std::vector<std::uint8_t> bytes = *SaveFile::Serialize(FullState()).value;
  for (auto _ : st) {
    auto decoded = SaveFile::ParseThroughDocument(bytes);
    benchmark::DoNotOptimize(decoded);
  }
}
BENCHMARK(BM_LoadThroughDocument)->Unit(benchmark::kMicrosecond);

// The parts of it: reading the stream as the load does (a document of shared layouts), and
// the records from it; reading it into a graph (what the save tool edits), and the records
// from a graph.
void BM_LoadReadDocument(benchmark::State& st) {
  const std::vector<std::uint8_t> bytes = *SaveFile::Serialize(FullState()).value;
  for (auto _ : st) benchmark::DoNotOptimize(nrbf::ReadDocument(bytes));
}
BENCHMARK(BM_LoadReadDocument)->Unit(benchmark::kMicrosecond);

void BM_LoadReadStream(benchmark::State& st) {
  const std::vector<std::uint8_t> bytes = *SaveFile::Serialize(FullState()).value;
  for (auto _ : st) benchmark::DoNotOptimize(nrbf::Read(bytes));
}
BENCHMARK(BM_LoadReadStream)->Unit(benchmark::kMicrosecond);

void BM_LoadDecodeGraph(benchmark::State& st) {
  const nrbf::Graph graph = SaveFile::ToGraph(FullState());
  for (auto _ : st) benchmark::DoNotOptimize(SaveFile::FromGraph(graph));
}
BENCHMARK(BM_LoadDecodeGraph)->Unit(benchmark::kMicrosecond);

void BM_LoadFromDiskIntoState(benchmark::State& st) {
  EstadoJuego& source = FullState();
  source.rutaArchivo = (Scratch() / "load.dat").string();
  SaveFile::Save(source);
  EstadoJuego target;
  target.rutaArchivo = source.rutaArchivo;
  for (auto _ : st) {
    if (!SaveFile::LoadInto(target)) st.SkipWithError("the load failed");
  }
}
BENCHMARK(BM_LoadFromDiskIntoState)->Unit(benchmark::kMicrosecond);

std::string Which(const char* program) {
  const std::string cmd = std::string("command -v ") + program + " 2>/dev/null";
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return "";
  char buf[512] = {};
  const bool got = std::fgets(buf, sizeof buf, p) != nullptr;
  ::pclose(p);
  std::string s = got ? buf : "";
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

struct MonoFigures {
  double serializeUs = 0, deserializeUs = 0;
};

// The value of `key=` in a line of the Mono program's output.
std::optional<double> Figure(const std::string& line, const std::string& key) {
  const std::size_t at = line.find(key + "=");
  if (at == std::string::npos) return std::nullopt;
  return std::strtod(line.c_str() + at + key.size() + 1, nullptr);
}

// Mono's BinaryFormatter on the same save: serialize and deserialize, mean of N runs.
std::optional<MonoFigures> RunMono() {
  const std::string mono = Which("mono"), mcs = Which("mcs");
  if (mono.empty() || mcs.empty()) {
    std::printf("\nMono's BinaryFormatter: not measured (mono and mcs are not installed; Debian package mono-devel)\n");
    return std::nullopt;
  }
  const fs::path src = fs::path(VELLMORA_SAVE_INTEROP_DIR);
  const fs::path out = Scratch();
  const std::string build = mcs + " -target:library -out:" + (out / "Vellmora.dll").string() + " " +
                            (src / "Records.cs").string() + " >/dev/null && " + mcs +
                            " -out:" + (out / "SaveInterop.exe").string() + " -r:" + (out / "Vellmora.dll").string() +
                            " " + (src / "SaveInterop.cs").string() + " >/dev/null";
  if (std::system(build.c_str()) != 0) {
    std::printf("\nMono's BinaryFormatter: the interop program did not compile\n");
    return std::nullopt;
  }
  const auto bytes = *SaveFile::Serialize(FullState()).value;
  const fs::path file = out / "mono-bench.dat";
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  const std::string run = mono + " " + (out / "SaveInterop.exe").string() + " bench " + file.string() + " 300";
  std::printf("\nMono's BinaryFormatter on the same save (%s):\n", run.c_str());
  std::fflush(stdout);
  FILE* p = ::popen(run.c_str(), "r");
  if (!p) return std::nullopt;
  std::optional<MonoFigures> figures;
  char buf[1024];
  while (std::fgets(buf, sizeof buf, p)) {
    std::fputs(buf, stdout);
    const std::string line = buf;
    auto ser = Figure(line, "serialize_us"), de = Figure(line, "deserialize_us");
    if (ser && de) figures = MonoFigures{*ser, *de};
  }
  if (::pclose(p) != 0) {
    std::printf("  the Mono run failed\n");
    return std::nullopt;
  }
  return figures;
}

// Keeps the real time per iteration (in microseconds) of each benchmark while printing as usual.
class KeepingReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> microseconds;

  KeepingReporter() : ConsoleReporter(OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration || r.iterations == 0) continue;
      const double seconds = r.real_accumulated_time / double(r.iterations);
      microseconds[r.benchmark_name()] = seconds * 1e6;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

void PrintRatio(const char* what, const KeepingReporter& ours, const char* benchmark, double monoUs) {
  auto it = ours.microseconds.find(benchmark);
  if (it == ours.microseconds.end() || it->second <= 0) return;
  std::printf("%s: ours %.1f us, Mono %.1f us: %.1fx faster than Mono\n", what, it->second, monoUs,
              monoUs / it->second);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  KeepingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  if (const auto mono = RunMono()) {
    std::printf("\n");
    PrintRatio("encode", reporter, "BM_SaveToBytes", mono->serializeUs);
    PrintRatio("decode", reporter, "BM_LoadFromBytes", mono->deserializeUs);
  }
  std::error_code ec;
  fs::remove_all(Scratch(), ec);
  return 0;
}
