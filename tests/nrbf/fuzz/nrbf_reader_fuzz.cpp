// libFuzzer target for the MS-NRBF reader. Any input must either fail cleanly or give a graph
// that the writer reproduces: read(write(read(input))) == read(input).
//
// Build (needs clang; the reader sources are compiled in with coverage and sanitizers):
//   CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELLMORA_FUZZ=ON \
//       -DVELLMORA_BUILD_BENCH=OFF
//   cmake --build build/fuzz --target nrbf_reader_fuzz
// Run on a scratch copy of the seed corpus (new inputs are written into the first folder):
//   mkdir -p /tmp/nrbf-corpus && cp tests/nrbf/corpus/* /tmp/nrbf-corpus/
//   build/fuzz/tests/nrbf/fuzz/nrbf_reader_fuzz /tmp/nrbf-corpus -max_len=4096 -max_total_time=300
// A crash leaves crash-<hash> in the working folder; replay it with
//   build/fuzz/tests/nrbf/fuzz/nrbf_reader_fuzz crash-<hash>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>

#include "nrbf/nrbf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto graph = nrbf::Read(std::span(data, size));
  if (!graph) return 0;
  auto bytes = nrbf::Write(graph.value());
  if (!bytes) {
    std::fprintf(stderr, "read graph not writable: %s\n", bytes.error().ToString().c_str());
    __builtin_trap();
  }
  auto again = nrbf::Read(bytes.value());
  if (!again) {
    std::fprintf(stderr, "written graph not readable: %s\n", again.error().ToString().c_str());
    __builtin_trap();
  }
  if (!(again.value() == graph.value())) {
    std::fprintf(stderr, "round trip changed the graph\n");
    __builtin_trap();
  }
  return 0;
}
