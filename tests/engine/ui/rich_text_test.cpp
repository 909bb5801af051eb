/*
 * Checks the markup parser and the text helpers around it: escaping typed text, revealing a line
 * step by step, stripping tags, reading colours and measuring strings in UTF-16 units. Most tests
 * compare the list of styled runs that parsing gives, so escaping and revealing are judged by what
 * a reader would see and not by the exact markup. Tags that do not form a valid pair are expected
 * to stay visible as text. No engine state is involved, so the tests need no setup.
 */
#include <gtest/gtest.h>

#include <eng/ui/rich_text.h>
#include <eng/ui/rich_text_escape.h>

namespace {

using eng::Color;
using eng::TextRun;

// The base colour passed to the parser; text outside a colour tag comes out in it.
const Color kWhite{1, 1, 1, 1};

}  // namespace

namespace eng {
// GoogleTest finds this printer through the argument's namespace, so it has to live in eng beside
// TextRun; inside the unnamed namespace failed comparisons would not use it.
void PrintTo(const TextRun& r, std::ostream* os) {
  *os << "{\"" << r.text << "\" rgba(" << r.color.r << "," << r.color.g << "," << r.color.b << "," << r.color.a
      << ") b" << r.bold << " i" << r.italic << " s" << r.size << "}";
}
}  // namespace eng

namespace {

const Color kRed = Color::FromBytes(255, 0, 0);

// The expected runs list text, colour, bold, italic and size; a size of 0 means that no size tag
// applies.
struct RunCase {
  const char* name;
  const char* input;
  std::vector<TextRun> expected;
};

class RichTextRuns : public ::testing::TestWithParam<RunCase> {};

TEST_P(RichTextRuns, ParsesIntoRuns) {
  const RunCase& c = GetParam();
  EXPECT_EQ(eng::ParseRichText(c.input, kWhite), c.expected) << c.input;
}

// A closing tag brings back the style around it: in Nested the text after the inner pair is red
// again, not white. Hex colours need six or eight digits, so #FFF leaves both of its tags as text.
// A pair with nothing inside gives no run at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, RichTextRuns,
    ::testing::Values(
        RunCase{"Plain", "hello", {{"hello", kWhite}}},
        RunCase{"Empty", "", {}},
        RunCase{"HexRgba",
                "a<color=#00FF0080>b</color>c",
                {{"a", kWhite}, {"b", Color::FromBytes(0, 255, 0, 128)}, {"c", kWhite}}},
        RunCase{"HexRgbLowerCase", "<color=#ff0000>x</color>", {{"x", kRed}}},
        RunCase{"Named", "<color=red>x</color>y", {{"x", kRed}, {"y", kWhite}}},
        RunCase{"NamedQuoted", "<color=\"red\">x</color>", {{"x", kRed}}},
        RunCase{"TransparentReveal",
                "Hel<color=#00000000>lo</color>",
                {{"Hel", kWhite}, {"lo", Color::FromBytes(0, 0, 0, 0)}}},
        RunCase{"Nested",
                "<color=red>a<color=#0000FFFF>b</color>c</color>",
                {{"a", kRed}, {"b", Color::FromBytes(0, 0, 255)}, {"c", kRed}}},
        RunCase{"BoldItalicSize",
                "<b>B</b><i>I</i><size=30>S</size>",
                {{"B", kWhite, true, false, 0}, {"I", kWhite, false, true, 0}, {"S", kWhite, false, false, 30}}},
        RunCase{"UnclosedTagIsText", "<color=red>x", {{"<color=red>x", kWhite}}},
        RunCase{"StrayCloseIsText", "x</color>", {{"x</color>", kWhite}}},
        RunCase{"UnknownColorIsText", "<color=notacolor>x</color>", {{"<color=notacolor>x</color>", kWhite}}},
        RunCase{"BadHexLengthIsText", "<color=#FFF>x</color>", {{"<color=#FFF>x</color>", kWhite}}},
        RunCase{"UnknownTagIsText", "<u>x</u>", {{"<u>x</u>", kWhite}}},
        RunCase{"CrossedTagIsText",  // </b> would close <b> inside <i>: shown; <i>..</i> still pairs
                "<b><i>x</b></i>",
                {{"<b>", kWhite}, {"x</b>", kWhite, false, true, 0}}},
        RunCase{"LoneBracket", "a < b > c", {{"a < b > c", kWhite}}},
        RunCase{"EmptyPairDropped", "<color=red></color>x", {{"x", kWhite}}},
        RunCase{"Utf8Kept", "<color=red>año</color>", {{"año", kRed}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Text a player typed shows exactly as typed inside any marked-up line.
TEST(RichText, EscapedTextShowsAsWritten) {
  // The typed </noparse> rows are the hard ones: that tag ends a region where markup is left
  // alone, so one or several of them inside the text must not let the rest be read as tags.
  struct Case {
    const char* typed;
    bool changed;  // without a bracket nothing needs escaping
  };
  const Case cases[] = {
      {"Ana", false},
      {"Ñandú 🐉", false},
      {"<color=red>x</color>", true},
      {"<b>", true},
      {"<size=200>big</size>", true},
      {"<noparse>x", true},
      {"</noparse>", true},
      {"a</noparse>b</noparse></noparse>c", true},
      {"<", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const std::string escaped = eng::EscapeRichText(c.typed);
    // Text without a bracket must come back byte for byte.
    EXPECT_EQ(escaped != c.typed, c.changed);
    EXPECT_EQ(eng::ParseRichText(escaped, kWhite), (std::vector<TextRun>{{c.typed, kWhite}}));
    // Inside a coloured line the line's style reaches the typed text, nothing of it escapes.
    EXPECT_EQ(eng::ParseRichText("<color=red>[" + escaped + "]</color> ok", kWhite),
              (std::vector<TextRun>{{std::string("[") + c.typed + "]", kRed}, {" ok", kWhite}}));
  }
  EXPECT_EQ(eng::EscapeRichText(""), "");
  // An unclosed region runs to the end.
  EXPECT_EQ(eng::ParseRichText("a<noparse><b>x</b>", kWhite), (std::vector<TextRun>{{"a<b>x</b>", kWhite}}));
}

// The typewriter's frames: the first n characters seen, the rest laid out
// but transparent; no tag and no escaped name is ever cut in half.
TEST(RichText, RevealShowsTheFirstCharactersOnly) {
  // Hidden text is transparent white whatever colour it will have later, so hidden parts of
  // different colours join into one run, as in the row that shows 0 characters.
  const Color kHidden{1, 1, 1, 0};
  const std::string line = "Hi <color=red>" + eng::EscapeRichText("<b>Zed</b>") + "</color>!";
  struct Case {
    std::size_t shown;
    std::vector<TextRun> runs;
  };
  // The line shows 3 + 10 + 1 = 14 characters, and the escaped name counts as the 10 that are
  // seen. Showing 5 gives "Hi " and "<b", 13 leaves only the "!" hidden, and a count past the end
  // shows the whole line.
  const Case cases[] = {
      {0, {{"Hi <b>Zed</b>!", kHidden}}},
      {2, {{"Hi", kWhite}, {" <b>Zed</b>!", kHidden}}},
      {5, {{"Hi ", kWhite}, {"<b", kRed}, {">Zed</b>!", kHidden}}},
      {13, {{"Hi ", kWhite}, {"<b>Zed</b>", kRed}, {"!", kHidden}}},
      {14, {{"Hi ", kWhite}, {"<b>Zed</b>", kRed}, {"!", kWhite}}},
      {99, {{"Hi ", kWhite}, {"<b>Zed</b>", kRed}, {"!", kWhite}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    const std::string frame = eng::RevealRichText(line, c.shown);
    EXPECT_EQ(eng::ParseRichText(frame, kWhite), c.runs) << frame;
    // The characters are the same at each step; only their colour differs, so text still to come
    // already takes its place.
    EXPECT_EQ(eng::StripRichText(frame), "Hi <b>Zed</b>!");
  }
  // Bold and size survive on both sides of the cut; a plain line keeps its plain form.
  EXPECT_EQ(eng::ParseRichText(eng::RevealRichText("<b>ab</b><size=30>c</size>", 1), kWhite),
            (std::vector<TextRun>{{"a", kWhite, true, false, 0},
                                  {"b", kHidden, true, false, 0},
                                  {"c", kHidden, false, false, 30}}));
  // Compared as a string, since parsing would not tell whether the visible part was wrapped in
  // needless tags.
  EXPECT_EQ(eng::RevealRichText("Hola", 1), "H<color=#FFFFFF00>ola</color>");
}

// Removes only what the parser would take as a tag, so an unclosed one is kept.
TEST(RichText, StripKeepsShownCharacters) {
  EXPECT_EQ(eng::StripRichText("<color=red>Vida</color> <b>100</b>"), "Vida 100");
  EXPECT_EQ(eng::StripRichText("<color=red>x"), "<color=red>x");
}

struct Utf16Case {
  const char* text;
  size_t length;
};

class Utf16Lengths : public ::testing::TestWithParam<Utf16Case> {};

// The length is in UTF-16 units, not bytes or characters: the euro sign is three bytes but one
// unit, and the emoji lies above U+FFFF and takes a surrogate pair. Bytes that do not decode count
// one each, so a sequence cut after two bytes gives 2.
TEST_P(Utf16Lengths, CountsAsCSharp) { EXPECT_EQ(eng::Utf16Length(GetParam().text), GetParam().length) << GetParam().text; }

INSTANTIATE_TEST_SUITE_P(Cases, Utf16Lengths,
                         ::testing::Values(Utf16Case{"", 0}, Utf16Case{"abc", 3}, Utf16Case{"año", 3},
                                           Utf16Case{"€", 1}, Utf16Case{"a\xF0\x9F\x98\x80", 3},  // a + emoji (pair)
                                           Utf16Case{"\xFF\xFE", 2},                              // malformed bytes
                                           Utf16Case{"\xE2\x82", 2}));                            // cut sequence

TEST(Utf16, SubstringCountsUnitsAndNeverSplitsACharacter) {
  // The literal is split because c and d are hex digits and would otherwise be read as part of the
  // \x80 escape. Units 0 and 1 are a and b, 2 and 3 the emoji, 4 and 5 c and d.
  const std::string s = "ab\xF0\x9F\x98\x80" "cd";  // a b [emoji=2 units] c d
  EXPECT_EQ(eng::Utf16Substring(s, 0, 2), "ab");
  EXPECT_EQ(eng::Utf16Substring(s, 2, 2), "\xF0\x9F\x98\x80");
  EXPECT_EQ(eng::Utf16Substring(s, 0, 3), "ab");  // the emoji would be split
  EXPECT_EQ(eng::Utf16Substring(s, 4), "cd");
  // A start past the 6 units gives an empty string, not an error.
  EXPECT_EQ(eng::Utf16Substring(s, 10, 5), "");
  EXPECT_EQ(eng::Utf16TruncateTo("año", 2), "añ");
  EXPECT_EQ(eng::RemoveLastCharacter("añ"), "a");
  // The whole emoji goes, both units and all four bytes.
  EXPECT_EQ(eng::RemoveLastCharacter("a\xF0\x9F\x98\x80"), "a");
  EXPECT_EQ(eng::RemoveLastCharacter(""), "");
}

// Names match whatever their case, and the last two of eight digits are the alpha: 80 is 128. Bad
// digits and empty text give no value instead of a default colour.
TEST(RichText, MarkupColorValues) {
  EXPECT_EQ(eng::ParseMarkupColor("#FF000080"), Color::FromBytes(255, 0, 0, 128));
  EXPECT_EQ(eng::ParseMarkupColor("Yellow"), Color::FromBytes(255, 255, 0));
  EXPECT_FALSE(eng::ParseMarkupColor("#GG0000").has_value());
  EXPECT_FALSE(eng::ParseMarkupColor("").has_value());
}

}  // namespace
