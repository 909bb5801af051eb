// Replays the seed corpus of the reader fuzzer (tests/nrbf/corpus) so every build exercises
// it: files named valid_* must read and round-trip, broken_* must fail cleanly.
//
// The seeds are regenerated with:
//   test_nrbf --gtest_also_run_disabled_tests --gtest_filter='NrbfCorpus.DISABLED_Regenerate'
#include <algorithm>

#include "nrbf_test_util.h"

namespace {

using namespace nrbf;
using namespace nrbf_test;

// Directory iteration gives entries in no set order, so the paths are sorted to make every run
// visit the seeds in the same sequence. Subfolders are not entered.
std::vector<std::filesystem::path> CorpusFiles() {
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(CorpusDir())) {
    if (e.is_regular_file()) files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(NrbfCorpus, SeedsReadAsTheirNamesSay) {
  const auto files = CorpusFiles();
  // An empty or wrong folder would make the loop below pass without testing anything.
  ASSERT_GE(files.size(), 5u);
  for (const auto& f : files) {
    SCOPED_TRACE(f.filename().string());
    const auto bytes = ReadFile(f);
    auto g = Read(bytes);
    const std::string name = f.filename().string();
    // The name prefix carries the expected verdict. A file with neither prefix is still read, but
    // nothing is asserted about its result.
    if (name.starts_with("valid_")) {
      ASSERT_TRUE(g.ok()) << g.error().ToString();
      auto again = Write(g.value());
      ASSERT_TRUE(again.ok()) << again.error().ToString();
      auto back = Read(again.value());
      ASSERT_TRUE(back.ok()) << back.error().ToString();
      // Graphs are compared, not bytes, because a seed may use records that the writer expresses
      // differently.
      EXPECT_TRUE(back.value() == g.value());
    } else if (name.starts_with("broken_")) {
      EXPECT_FALSE(g.ok());
    }
  }
}

void Save(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  // Binary mode keeps a 0x0A byte from being translated on Windows; an existing seed of that name
  // is replaced.
  std::ofstream out(CorpusDir() / name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Writes the generated seeds (valid_reference_sample.bin comes from the reference serializer
// and is kept as it is).
TEST(NrbfCorpus, DISABLED_Regenerate) {
  const auto sample = MustWrite(SampleGraph());
  Save("valid_sample_graph.bin", sample);

  Bytes untyped;
  untyped.header(1).library(2);
  untyped.u8(kClassWithMembers).classInfo(1, "Loose", {"n", "s", "o", "a"}).i32(2);
  // One value for each member of Loose: n is Int32 5, s a new string, o a null run of length 1,
  // and a refers to object 4, which is defined further down.
  untyped.u8(kMemberPrimitiveTyped).u8(8).i32(5).string(3, "hey").u8(kNullMultiple256).u8(1).ref(4);
  untyped.u8(kSystemClassWithMembers).classInfo(4, "System.Box", {"v", "w"});
  // The null run fills v. The nested ClassWithId fills w with object 5, which borrows the
  // four-member layout of object 1, so a Boolean and three nulls must follow.
  untyped.u8(kNullMultiple).i32(1).u8(kClassWithId).i32(5).i32(1).u8(kMemberPrimitiveTyped).u8(1).u8(1);
  untyped.u8(kObjectNull).u8(kObjectNull).u8(kObjectNull).end();
  Save("valid_untyped_records.bin", untyped.b);

  Bytes arrays;
  // The seven slots are two references, a run of four nulls and a last reference: 2 + 4 + 1.
  arrays.header(1).u8(kArrayObject).i32(1).i32(7).ref(2).ref(3).u8(kNullMultiple).i32(4).ref(4);
  // The length counts characters, not bytes: three Chars take 1, 2 and 3 bytes of UTF-8.
  arrays.u8(kArrayPrimitive).i32(2).i32(3).u8(3).raw({'a', 0xC3, 0xA9, 0xE2, 0x82, 0xAC});
  arrays.u8(kArrayString).i32(3).i32(4).string(5, "s").u8(kNullMultiple256).u8(2).ref(5);
  arrays.u8(kBinaryArray).i32(4).u8(1).i32(1).i32(1).u8(7).u8(9).ref(6);
  arrays.u8(kArrayPrimitive).i32(6).i32(2).u8(9).u64(1).u64(~0ull).end();
  Save("valid_arrays_and_null_runs.bin", arrays.b);

  Save("broken_truncated.bin", std::vector<std::uint8_t>(sample.begin(), sample.begin() + sample.size() / 2));
  Bytes twice;
  twice.header(1).string(1, "a").string(1, "b").end();
  Save("broken_id_defined_twice.bin", twice.b);
  Bytes dangling;
  dangling.header(1).u8(kArrayObject).i32(1).i32(1).ref(77).end();
  Save("broken_dangling_reference.bin", dangling.b);
  Bytes deep;
  deep.header(1);
  // Each array is the only element of the one before it, so 400 records nest well past the
  // reader's default limit of 256.
  for (int i = 1; i <= 400; ++i) deep.u8(kArrayObject).i32(i).i32(1);
  deep.u8(kObjectNull).end();
  Save("broken_deep_nesting.bin", deep.b);
  Bytes huge;
  huge.header(1).u8(kArrayObject).i32(1).i32(0x7FFFFFFF).u8(kNullMultiple).i32(0x7FFFFFFF).end();
  Save("broken_huge_null_run.bin", huge.b);
}

}  // namespace
