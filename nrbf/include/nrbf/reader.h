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
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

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

// The objects of one stream as read, for a reader that only looks: the same objects, Refs
// and checks as Read, but every instance of a class shares the one layout its stream
// declared (ClassWithId copies nothing), its texts are views of the stream's bytes, which
// must outlive it, and the values of all its objects sit in one array of the document (no
// allocation per object). Read-only; references to its objects, layouts and values stay
// valid while the document lives (moves included; it is not copied).
struct DocClass {
  const ClassLayout& layout;
  std::span<const Value> values;  // one per member, in layout order
  bool valueType = false;
  // The value of the first member with that name, or null when there is none.
  const Value* Find(std::string_view name) const;
};
struct DocArray {
  const MemberType& element;
  std::span<const Value> elements;
};
struct DocString {
  std::string_view value;  // UTF-8, in the stream's bytes
};
using DocObject = std::variant<DocString, DocClass, DocArray>;

class Document {
 public:
  Document() = default;
  Document(Document&&) = default;
  Document& operator=(Document&&) = default;
  Document(const Document&) = delete;  // its objects' values point into its own array
  Document& operator=(const Document&) = delete;

  std::optional<Ref> root;

  std::size_t size() const { return objects_.size(); }
  bool Contains(Ref r) const { return r.index < objects_.size(); }
  const DocObject& at(Ref r) const { return objects_.at(r.index); }
  // The object as the given kind, or nullptr when it is of another kind or out of range.
  const DocClass* GetClass(Ref r) const { return Contains(r) ? std::get_if<DocClass>(&objects_[r.index]) : nullptr; }
  const DocArray* GetArray(Ref r) const { return Contains(r) ? std::get_if<DocArray>(&objects_[r.index]) : nullptr; }
  const DocString* GetString(Ref r) const {
    return Contains(r) ? std::get_if<DocString>(&objects_[r.index]) : nullptr;
  }
  // What a value points at, when it is a reference to an object of that kind; else nullptr.
  const std::string_view* StringOf(const Value& v) const {
    const Ref* r = v.RefIf();
    const DocString* s = r ? GetString(*r) : nullptr;
    return s ? &s->value : nullptr;
  }
  const DocClass* ClassOf(const Value& v) const {
    const Ref* r = v.RefIf();
    return r ? GetClass(*r) : nullptr;
  }
  const DocArray* ArrayOf(const Value& v) const {
    const Ref* r = v.RefIf();
    return r ? GetArray(*r) : nullptr;
  }

  // The same objects as a Graph (every layout copied into its instances).
  Graph ToGraph() const;

 private:
  friend class DocumentBuilder;
  std::vector<DocObject> objects_;
  std::vector<std::unique_ptr<Value[]>> blocks_;  // every object's values, each object's in one run
  std::deque<ClassLayout> layouts_;
  std::deque<MemberType> elements_;
};

Result<Document> ReadDocument(std::span<const std::uint8_t> bytes, const ReadOptions& options = {},
                             ReadStats* stats = nullptr) noexcept;

}  // namespace nrbf
