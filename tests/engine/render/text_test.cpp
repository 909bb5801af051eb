// Text: markup, wrapping and the letters of both languages.
#include <SDL_ttf.h>
#include <eng/render.h>
#include <eng/ui/rich_text_escape.h>

#include "fixture.h"

namespace {

using eng::RichSpan;

// Checks text from markup to measured lines. The parameterised cases feed marked-up strings to the
// span parser and compare each span's text, colour, style and size. The fixture tests need an
// installed font and are skipped without one; they look at glyphs, wrapping and widths from the
// text renderer. The last test asks for the same measurements through the hook that the UI uses.
struct MarkupCase {
  const char* text;
  std::vector<RichSpan> spans;
};

class Markup : public ::testing::TestWithParam<MarkupCase> {};

TEST_P(Markup, SplitsIntoStyledSpans) {
  EXPECT_EQ(eng::ParseRichSpans(GetParam().text, 20, false), GetParam().spans) << GetParam().text;
}

const eng::Color kRed{1, 0, 0, 1};
// Alpha 128 is the hex 80 at the end of the eight-digit colour in the cases below.
const eng::Color kHalfGreen = eng::Color::FromBytes(0, 255, 0, 128);

// An empty colour means that no tag set one. Markup that is unknown, malformed or never closed
// stays in the text and does not split the span, except that an unclosed noparse vanishes and
// shields everything up to the end.
INSTANTIATE_TEST_SUITE_P(
    RichText, Markup,
    ::testing::Values(MarkupCase{"plain", {{"plain", std::nullopt, false, false, 20}}},
                      MarkupCase{"a <color=#FF0000>red</color> b",
                                 {{"a ", std::nullopt, false, false, 20},
                                  {"red", kRed, false, false, 20},
                                  {" b", std::nullopt, false, false, 20}}},
                      MarkupCase{"<color=#00FF0080>x<b>y</b></color>",
                                 {{"x", kHalfGreen, false, false, 20}, {"y", kHalfGreen, true, false, 20}}},
                      MarkupCase{"<color=red>r</color><size=40>big</size>",
                                 {{"r", kRed, false, false, 20}, {"big", std::nullopt, false, false, 40}}},
                      MarkupCase{"<b>never closed", {{"<b>never closed", std::nullopt, false, false, 20}}},
                      MarkupCase{"closes </b>nothing", {{"closes </b>nothing", std::nullopt, false, false, 20}}},
                      MarkupCase{"<blink>x</blink>", {{"<blink>x</blink>", std::nullopt, false, false, 20}}},
                      MarkupCase{"1 < 2 > 0", {{"1 < 2 > 0", std::nullopt, false, false, 20}}},
                      MarkupCase{"<color=#GG0000>x</color>",
                                 {{"<color=#GG0000>x</color>", std::nullopt, false, false, 20}}},
                      // Plain text inside a line: drawn as written, as the UI counts it.
                      MarkupCase{"<color=red>Hi <noparse><b>Zed</b></noparse>!</color>",
                                 {{"Hi <b>Zed</b>!", kRed, false, false, 20}}},
                      MarkupCase{"<noparse><size=200>x", {{"<size=200>x", std::nullopt, false, false, 20}}}));

// What the UI escapes, the renderer draws as written.
TEST(Markup, EscapedTextIsDrawnAsWritten) {
  for (const char* typed : {"<color=red>x</color>", "<b>", "<size=200>big</size>", "a</noparse>b<i>c</i>"}) {
    // The bold tags around the escaped part show that real markup still works beside it. The last
    // sample holds a closing noparse itself, which must not end the protection early.
    const auto spans = eng::ParseRichSpans("<b>" + eng::EscapeRichText(typed) + "</b>", 20, false);
    ASSERT_EQ(spans.size(), 1u) << typed;
    EXPECT_EQ(spans[0].text, typed);
    EXPECT_TRUE(spans[0].bold);
    EXPECT_EQ(spans[0].size, 20);
  }
}

class Text : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    // Skipping in SetUp also keeps the test body from running, so the tests can take a font for
    // granted.
    if (!text.SetFonts(eng::FontSettings::Defaults())) GTEST_SKIP() << "no font installed";
  }
  eng::TextRenderer text;
};

TEST_F(Text, TheFontHasEverySpanishLetter) {
  TTF_Font* f = text.Font(20, false);
  ASSERT_NE(f, nullptr);
  for (Uint32 ch : {U'á', U'é', U'í', U'ó', U'ú', U'ñ', U'Ñ', U'¿', U'¡', U'ü'})
    EXPECT_TRUE(TTF_GlyphIsProvided32(f, ch)) << "U+" << std::hex << ch;
}

TEST_F(Text, LongTextsWrapAtTheWidthAndLinesBreakAtNewlines) {
  const std::string s = "El castillo resiste mientras los arqueros disparan desde la muralla";
  // A width of 0 turns wrapping off. The reference is read again after the next Layout call, so a
  // later layout must not invalidate an earlier one.
  const eng::TextLayout& one = text.Layout(s, 20, false, false, 0);
  EXPECT_EQ(one.lineWidths.size(), 1u);
  const eng::TextLayout& wrapped = text.Layout(s, 20, false, false, 200);
  EXPECT_GT(wrapped.lineWidths.size(), 2u);
  for (float w : wrapped.lineWidths) EXPECT_LE(w, 200);
  EXPECT_GT(wrapped.height, one.height * 2);
  const eng::TextLayout& lines = text.Layout("uno\ndos\n\ncuatro", 20, false, false, 0);
  // The empty line between the two newlines counts as well: uno, dos, nothing, cuatro.
  EXPECT_EQ(lines.lineWidths.size(), 4u);
  // A word longer than the line is broken inside it, never dropped.
  const eng::TextLayout& word = text.Layout("Supercalifragilistico", 20, false, false, 60);
  std::string joined;
  // Joining the runs gives back the whole word only if no letter was lost or added, such as a
  // hyphen at a break.
  for (const auto& run : word.runs) joined += run.text;
  EXPECT_EQ(joined, "Supercalifragilistico");
  EXPECT_GT(word.lineWidths.size(), 1u);
}

TEST_F(Text, MarkupTakesNoRoomAndSizesScale) {
  const eng::Vector2 plain = text.Measure("Hola mundo", 20, true, false, 0);
  const eng::Vector2 marked = text.Measure("Hola <color=#FF0000>mundo</color>", 20, true, false, 0);
  EXPECT_NEAR(marked.x, plain.x, 2);
  EXPECT_NEAR(plain.y, marked.y, 0.5);
  const eng::Vector2 shown = text.Measure("Hola <color=#FF0000>mundo</color>", 20, false, false, 0);
  EXPECT_GT(shown.x, plain.x * 1.5f);  // markup shown as text when rich text is off
  const eng::Vector2 big = text.Measure("Hola mundo", 40, true, false, 0);
  EXPECT_NEAR(big.x, plain.x * 2, plain.x * 0.15f);
  // The final argument scales the layout: size 20 times 2 must come out as wide as size 40, within
  // one unit.
  const eng::TextLayout& scaled = text.Layout("Hola mundo", 20, true, false, 0, 1, 2);
  EXPECT_NEAR(scaled.width, big.x, 1);
}

TEST_F(RenderTest, TheUiCanMeasureTextThroughTheRenderer) {
  // Nothing but this construction comes before the hook is used, so making a renderer must be
  // enough to install the UI services.
  eng::Renderer r;
  if (!r.text().available()) GTEST_SKIP() << "no font installed";
  const eng::Vector2 a = eng::UiServicesHook().measureText("Vellmora", 30, true, false, 0);
  EXPECT_EQ(a, r.text().Measure("Vellmora", 30, true, false, 0));
  EXPECT_EQ(eng::UiServicesHook().screenSize(), (eng::Vector2{1920, 1080}));
}

}  // namespace
