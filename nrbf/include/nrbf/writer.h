// Writing a Graph as an MS-NRBF stream, laid out the way the reference serializer lays it out:
//  - SerializationHeaderRecord (root id 1, header id -1, version 1.0), then the root object;
//  - every class instance and array that is not a value type is written once at the top
//    level, in the order it is first met (breadth first), and members point at it with
//    MemberReference;
//  - a string is written inline (BinaryObjectString) where it is first met, later as a
//    MemberReference;
//  - a value-type class instance (ClassObject::valueType) is written inline where it is first
//    met, with a negative id;
//  - a class's first instance carries ClassWithMembersAndTypes (SystemClassWithMembersAndTypes
//    for the system library), later instances with the same layout ClassWithId; a layout
//    without member types gives ClassWithMembers / SystemClassWithMembers with every value
//    as its own record (MemberPrimitiveTyped for primitives);
//  - BinaryLibrary records come just before the first record that needs the library, each
//    library once; library and object ids share one counter;
//  - arrays: ArraySinglePrimitive (primitive elements), ArraySingleString (string elements),
//    ArraySingleObject (Object elements: object[]), BinaryArray rank 1 for every other element
//    type (Single, or Jagged when the elements are arrays), e.g. Foo[] or List`1's _items;
//  - nulls in arrays: ObjectNull for one, ObjectNullMultiple256 for a run of 2..255,
//    ObjectNullMultiple for longer runs; nulls in members are ObjectNull each;
//  - a primitive held by a member not declared Primitive is written as MemberPrimitiveTyped;
//  - MessageEnd.
// Only objects reachable from the root are written.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "nrbf/graph.h"
#include "nrbf/result.h"

namespace nrbf {

// The stream for the graph, or an Error naming the object at fault (root missing, a handle
// out of range, a value that does not fit its declared type, invalid UTF-8 text, a lone
// surrogate Char, a DateTime outside 62 bits of ticks, bad Decimal text, member counts that
// disagree, a count past 2^31-1).
Result<std::vector<std::uint8_t>> Write(const Graph& graph) noexcept;

// Appends the stream to `out` (reusing its capacity); on failure `out` is restored to its
// original size and the error is returned.
std::optional<Error> WriteTo(const Graph& graph, std::vector<std::uint8_t>& out) noexcept;

}  // namespace nrbf
