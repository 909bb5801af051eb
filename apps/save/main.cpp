// vellmora-save: inspect, check and make save files.
//   vellmora-save dump FILE             the save as JSON (stored member names, nested as stored)
//   vellmora-save check FILE            exit 0 for a sound save, 1 with the reason for a damaged one
//   vellmora-save new FILE              write a first-run save
//   vellmora-save load-json JSON FILE   write a save from a JSON document like the one dump prints
//   vellmora-save --help                this usage
// Exit codes: 0 done, 1 the file or document is unusable (or cannot be written), 2 bad usage.
#include <nrbf/reader.h>
#include <nrbf/writer.h>

#include <eng/platform.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "Managers/DatosAGuardar.h"
#include "Managers/SaveFile.h"
#include "Managers/SaveJson.h"

namespace {

constexpr const char* kUsage =
    "usage: vellmora-save dump FILE             the save as JSON\n"
    "       vellmora-save check FILE            exit 0 for a sound save, 1 with the reason for a damaged one\n"
    "       vellmora-save new FILE              write a first-run save\n"
    "       vellmora-save load-json JSON FILE   write a save from a JSON document like the one dump prints\n"
    "       vellmora-save --help                this usage\n";

int Usage() {
  std::cerr << kUsage;
  return 2;
}

int Fail(const std::string& message) {
  std::cerr << "vellmora-save: " << message << "\n";
  return 1;
}

int Dump(const std::string& path) {
  auto bytes = SaveFile::ReadWholeFile(path);
  if (!bytes) return Fail(bytes.error);
  auto graph = nrbf::Read(*bytes.value);
  if (!graph) return Fail(path + " is not a readable save stream: " + graph.error().ToString());
  auto json = SaveJson::ToJson(graph.value());
  if (!json) return Fail(path + ": " + json.error);
  std::cout << json.value->dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
  return 0;
}

int Check(const std::string& path) {
  auto bytes = SaveFile::ReadWholeFile(path);
  if (!bytes) return Fail(bytes.error);
  auto save = SaveFile::Parse(*bytes.value);
  if (!save) {
    std::cout << path << ": damaged: " << save.error << "\n";
    return 1;
  }
  std::cout << path << ": sound\n";
  for (const std::string& r : save.value->repairs) std::cout << "  the game mends on loading: " << r << "\n";
  return 0;
}

int Write(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  // The same lock the game takes: never a write into a folder a running game owns.
  if (std::string e = SaveFile::WriteAtomically(path, bytes); !e.empty()) return Fail(e + "; nothing was written");
  return 0;
}

int New(const std::string& path) {
  auto bytes = SaveFile::Serialize(DatosAGuardar::FirstRun());
  if (!bytes) return Fail(bytes.error);
  return Write(path, *bytes.value);
}

int LoadJson(const std::string& jsonPath, const std::string& path) {
  // Only a regular file is read: a FIFO in its place is refused, never waited on.
  const eng::FileRead text = eng::ReadRegularFile(jsonPath);
  if (!text.bytes) return Fail("cannot read " + text.error);
  SaveJson::Json document;
  try {
    document = SaveJson::Json::parse(*text.bytes);
  } catch (const SaveJson::Json::exception& e) {
    return Fail(jsonPath + " is not valid JSON: " + e.what());
  }
  auto graph = SaveJson::FromJson(document);
  if (!graph) return Fail(jsonPath + ": " + graph.error);
  auto bytes = nrbf::Write(*graph.value);
  if (!bytes) return Fail(jsonPath + ": the save cannot be encoded: " + bytes.error().ToString());
  if (auto save = SaveFile::FromGraph(*graph.value)) {
    for (const std::string& r : save.value->repairs) std::cerr << "note: the game mends on loading: " << r << "\n";
  }
  return Write(path, bytes.value());
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::cout << kUsage;
    return 0;
  }
  if (args.size() == 2 && args[0] == "dump") return Dump(args[1]);
  if (args.size() == 2 && args[0] == "check") return Check(args[1]);
  if (args.size() == 2 && args[0] == "new") return New(args[1]);
  if (args.size() == 3 && args[0] == "load-json") return LoadJson(args[1], args[2]);
  return Usage();
}
