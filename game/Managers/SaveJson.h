#pragma once
// The save file as a JSON document, both ways (the `vellmora-save` tool).
//
// Keys are the stored member names, nested as stored, in stored order: records are
// objects, arrays and generic lists are arrays (a list shows its entries), an enumeration
// is its integer value, an optional value is the value or null, a text is a string, a
// float is a number ("NaN", "Infinity", "-Infinity" as strings), a date is
//   {"date": "2025-12-27T11:05:00.0000000", "kind": "Utc"}   (kind Utc, Local, Unspecified)
// and a time span is the text "[-][d.]hh:mm:ss[.fffffff]".
#include <nrbf/graph.h>

#include <nlohmann/json.hpp>

#include "Managers/SaveFile.h"

namespace SaveJson {

using Json = nlohmann::ordered_json;

// The document for any stream's graph (nothing game-specific is assumed, so a damaged or
// foreign file prints too). Fails on a graph that refers back to itself or is too large.
SaveFile::Outcome<Json> ToJson(const nrbf::Graph& graph);

// A save graph from a document: the first-run save with every member the document names
// replaced by the document's value (an array replaces the whole array; its records start
// from the first-run entry at the same index, or a new record past the end; null stores
// null). An unknown member or a value of the wrong kind fails with its path. A document
// that makes a complete save gives the graph the game itself would write for it; one with
// missing or null content the load would mend keeps that content as the document gives it.
SaveFile::Outcome<nrbf::Graph> FromJson(const Json& document);

// "2025-12-27T11:05:00.0000000" for ticks of 100 ns since 0001-01-01.
std::string IsoDate(std::int64_t ticks);

}  // namespace SaveJson
