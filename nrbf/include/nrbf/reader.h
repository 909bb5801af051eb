// Reading an MS-NRBF stream into a Graph.
//
// Safe on untrusted input: every count and length is checked against the bytes that remain,
// nesting is bounded, and any malformed stream gives an Error (offset and reason); nothing
// throws out of Read.
//
//   auto g = nrbf::Read(bytes);
//   if (!g) { log(g.error().ToString()); return; }
//   const nrbf::ClassObject* save = g->GetClass(*g->root);
//   const nrbf::Value* coins = save->Find("coins");
//   if (coins && coins->AsPrimitive()) use(coins->AsPrimitive()->AsInt32().value_or(0));
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "nrbf/graph.h"
#include "nrbf/result.h"

namespace nrbf {

struct ReadOptions {
  // Deepest nesting of records written inside other records (inline class and array records).
  std::uint32_t maxDepth = 256;
  // Null runs (ObjectNullMultiple) are the only records that expand: their total is capped.
  std::uint64_t maxNullSlots = std::uint64_t{1} << 20;
  // Whether bytes may follow the MessageEnd record (a save file is one whole stream).
  bool allowTrailingBytes = false;
};

struct ReadStats {
  std::size_t bytesConsumed = 0;  // up to and including MessageEnd
};

// Reads one stream: SerializationHeaderRecord, records, MessageEnd. Object ids are resolved
// (forward references too) into Refs; the library ids and metadata ids of the stream are not
// kept. Objects appear in the graph in stream order; g.root is the header's root object.
Result<Graph> Read(std::span<const std::uint8_t> bytes, const ReadOptions& options = {},
                   ReadStats* stats = nullptr) noexcept;

}  // namespace nrbf
