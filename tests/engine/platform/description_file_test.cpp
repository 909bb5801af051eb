// Description files: a number too large for a double refuses only the entry
// that holds it, named with its field; the other entries are still read.
#include <eng/description_file.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct HugeNumber {
  const char* what;
  // Kept as text, not as a parsed value, because the reader has to meet the number as written: the
  // messages quote it.
  std::string json;
  std::vector<std::string> read;    // the entries handed over, in order
  std::vector<std::string> errors;  // every problem, in order
};

// Holds no state; each row brings its own input and each test body its own result vectors.
class HugeNumbers : public ::testing::TestWithParam<HugeNumber> {};

TEST_P(HugeNumbers, RefuseTheirEntryAndNameIt) {
  const HugeNumber& c = GetParam();
  std::vector<std::string> errors, read;
  // The path serves only as the prefix of each message here, since the JSON is passed in directly.
  // "things" names the object to walk, and "its thing" ends the message given when that object is
  // absent. The callback notes keys alone, so a key in read means the entry was handed over.
  eng::ForEachDescription(c.json, "art/x.json", "things", "its thing", errors,
                          [&](const std::string& key, const nlohmann::json&) { read.push_back(key); });
  EXPECT_EQ(read, c.read) << c.what;
  EXPECT_EQ(errors, c.errors) << c.what;
}

// A double ends near 1.8e308, so 1e999 cannot be held. Messages quote the number as spelled,
// 1E+400 included, and add the path to the field unless the entry itself is the number. Only the
// first bad number of an entry is named. In the last row the syntax error stands alone: the huge
// number before it is not reported and no entry is handed over. The rows have no name generator,
// so the test prints what on failure.
INSTANTIATE_TEST_SUITE_P(
    Numbers, HugeNumbers,
    ::testing::Values(HugeNumber{"deep in one entry",
                                 R"({"things": {"a": {"shapes": [{"rect": [0, 0, 1e999, 4]}]}, "b": {"x": 1}}})",
                                 {"b"},
                                 {"art/x.json: a: a number out of range (1e999) at shapes[0].rect[2]"}},
                      HugeNumber{"negative, as the entry itself",
                                 R"({"things": {"a": -1e400, "b": 2, "c": 3}})",
                                 {"b", "c"},
                                 {"art/x.json: a: a number out of range (-1e400)"}},
                      HugeNumber{"two in one entry: named once",
                                 R"({"things": {"a": {"x": 1e999, "y": [1e999]}, "b": {}}})",
                                 {"b"},
                                 {"art/x.json: a: a number out of range (1e999) at x"}},
                      HugeNumber{"in two entries",
                                 R"({"things": {"a": {"x": 1E+400}, "b": {"y": [1, -9e999]}, "c": 0}})",
                                 {"c"},
                                 {"art/x.json: a: a number out of range (1E+400) at x",
                                  "art/x.json: b: a number out of range (-9e999) at y[1]"}},
                      HugeNumber{"outside the entries",
                                 R"({"comment": 1e999, "things": {"a": 1}})",
                                 {"a"},
                                 {"art/x.json: a number out of range (1e999) at comment"}},
                      HugeNumber{"the whole file",
                                 "1e999",
                                 {},
                                 {"art/x.json: a number out of range (1e999)",
                                  "art/x.json: needs a \"things\" object mapping each key to its thing"}},
                      HugeNumber{"a tiny number is zero, not an error", R"({"things": {"a": 1e-400}})", {"a"}, {}},
                      HugeNumber{
                          "broken JSON after a huge number",
                          R"({"things": {"a": 1e999, "b": )",
                          {},
                          {"art/x.json: not valid JSON ([json.exception.parse_error.101] parse error at line 1, column "
                           "30: syntax error while parsing value - unexpected end of input; expected '[', '{', or a "
                           "literal)"}}));

TEST(HugeNumbersInBulk, AFileFullOfThemIsRefusedWhole) {
  std::string json = R"({"things": {)";
  // Writes k0 to k64, 65 entries, one more than the 64 that are still reported one by one. The
  // std::string in the middle is needed because two C strings cannot be added.
  for (int i = 0; i < 65; ++i) json += (i ? ", " : "") + std::string("\"k") + std::to_string(i) + "\": 1e999";
  json += "}}";
  std::vector<std::string> errors;
  int read = 0;
  eng::ForEachDescription(json, "audio/x.json", "things", "its thing", errors,
                          [&](const std::string&, const nlohmann::json&) { ++read; });
  EXPECT_EQ(read, 0);
  // One message replaces the 65 separate ones. This must be an ASSERT, since the next line reads
  // errors[0].
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "audio/x.json: more than 64 numbers out of range; nothing of it is read");
}

TEST(NumberFrom, ChecksTheRangeBeforeNarrowing) {
  struct Case {
    nlohmann::json value;
    // Empty when the value must be refused, whether for its range or for its type.
    std::optional<double> number;
  };
  // Both ends of the range belong to it: 10 passes and 10.000001 does not. 1e308 is a valid double
  // but far beyond a float, so it has to be compared while still a double. The text "5" is
  // refused, not converted, as are an array and null.
  const Case cases[] = {
      {1.5, 1.5},
      {-10, -10},
      {10, 10},
      {10.000001, std::nullopt},
      {1e308, std::nullopt},
      {-1e308, std::nullopt},
      {9223372036854775808ull, std::nullopt},  // 2^63
      {"5", std::nullopt},
      {nlohmann::json::array({5}), std::nullopt},
      {nullptr, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(eng::NumberFrom(c.value, -10, 10), c.number) << c.value.dump();
}

}  // namespace
