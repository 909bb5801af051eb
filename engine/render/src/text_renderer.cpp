/*
 * Parses colours and rich-text markup, opens fonts and breaks text into positioned runs. Layout
 * looks in its cache first and on a miss has Build parse the spans, measure words through
 * RunWidth, fill lines and place runs on a shared baseline; RenderRun then rasterises one run's
 * text. SetFonts has to succeed before real glyphs are available; until then Font returns null and
 * widths and heights are estimated from the font size. Fonts, word widths and layouts are cached
 * separately, and all three caches are emptied when the fonts change.
 */
#include "eng/render/text_renderer.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <eng/log.h>
#include <eng/per_run.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>

namespace eng {
namespace {

struct NamedColor {
  const char* name;
  int r, g, b;
};
// Names must be lower case here, since the lookup lowers the input before comparing.
constexpr NamedColor kNamedColors[] = {
    {"aqua", 0, 255, 255},    {"black", 0, 0, 0},       {"blue", 0, 0, 255},          {"brown", 165, 42, 42},
    {"cyan", 0, 255, 255},    {"darkblue", 0, 0, 160},  {"fuchsia", 255, 0, 255},     {"green", 0, 128, 0},
    {"grey", 128, 128, 128},  {"gray", 128, 128, 128},  {"lightblue", 173, 216, 230}, {"lime", 0, 255, 0},
    {"magenta", 255, 0, 255}, {"maroon", 128, 0, 0},    {"navy", 0, 0, 128},          {"olive", 128, 128, 0},
    {"orange", 255, 165, 0},  {"purple", 128, 0, 128},  {"red", 255, 0, 0},           {"silver", 192, 192, 192},
    {"teal", 0, 128, 128},    {"white", 255, 255, 255}, {"yellow", 255, 255, 0},
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// UTF-8 bytes of the form 10xxxxxx continue a character, so counting or cutting text has to step
// over them.
bool IsContinuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

int CodepointCount(const std::string& s) {
  int n = 0;
  for (unsigned char c : s) n += IsContinuation(c) ? 0 : 1;
  return n;
}

// Font paths already reported, so repeated SetFonts calls with the same bad path log one error.
std::set<std::string>& WarnedFonts() {
  static PerRun<std::set<std::string>> warned;
  return warned;
}

}  // namespace

// Accepts a colour name in any letter case, or # followed by 3, 4, 6 or 8 hex digits, where the
// fourth component is alpha. Anything else gives nullopt, which ParseRichSpans uses to leave a bad
// colour tag visible as text.
std::optional<Color> ParseHtmlColor(const std::string& text) {
  if (text.empty()) return std::nullopt;
  if (text[0] != '#') {
    std::string lower;
    for (char c : text) lower += char(std::tolower(static_cast<unsigned char>(c)));
    for (const auto& n : kNamedColors)
      if (lower == n.name) return Color::FromBytes(n.r, n.g, n.b);
    return std::nullopt;
  }
  const std::string hex = text.substr(1);
  // Checked before the digits are combined, because HexDigit's -1 would otherwise slip into the
  // sums.
  for (char c : hex)
    if (HexDigit(c) < 0) return std::nullopt;
  auto pair = [&](size_t i) { return HexDigit(hex[i]) * 16 + HexDigit(hex[i + 1]); };
  // Multiplying by 17 doubles the digit: 8 becomes 136, the same as hex 88, and F becomes 255.
  auto single = [&](size_t i) { return HexDigit(hex[i]) * 17; };
  switch (hex.size()) {
    case 3:
      return Color::FromBytes(single(0), single(1), single(2));
    case 4:
      return Color::FromBytes(single(0), single(1), single(2), single(3));
    case 6:
      return Color::FromBytes(pair(0), pair(2), pair(4));
    case 8:
      return Color::FromBytes(pair(0), pair(2), pair(4), pair(6));
    default:
      return std::nullopt;
  }
}

// Works in three passes: split the text into tokens, pair opening and closing tags, then walk the
// tokens with a stack of styles. Tags without a partner come out as ordinary characters, so no
// input is rejected. Empty text gives no spans.
std::vector<RichSpan> ParseRichSpans(const std::string& text, int baseSize, bool baseBold) {
  enum class Kind { Text, Open, Close };
  enum Tag { kColor, kBold, kItalic, kSize };
  struct Token {
    Kind kind = Kind::Text;
    Tag tag = kColor;
    std::string text;  // the characters (Text) or the whole tag as written
    std::optional<Color> color;
    int size = 0;
    bool matched = false;
  };
  // Tokens: runs of text and the tags this markup knows.
  std::vector<Token> tokens;
  static constexpr std::string_view kNoParse = "<noparse>", kNoParseEnd = "</noparse>";
  for (size_t i = 0; i < text.size();) {
    // Everything up to the next </noparse> (or the end) is shown as written.
    if (std::string_view(text).substr(i, kNoParse.size()) == kNoParse) {
      const size_t from = i + kNoParse.size();
      // With no end marker, find returns npos and the clamp makes the rest of the text literal;
      // the clamp on i below then keeps it from passing the end.
      const size_t end = std::min(text.find(kNoParseEnd, from), text.size());
      // Literal text joins the preceding text token, so a token is only started after a tag or at
      // the beginning.
      if (tokens.empty() || tokens.back().kind != Kind::Text) tokens.push_back({});
      tokens.back().text.append(text, from, end - from);
      i = std::min(text.size(), end + kNoParseEnd.size());
      continue;
    }
    if (text[i] == '<') {
      const size_t close = text.find('>', i + 1);
      if (close != std::string::npos) {
        const std::string tag = text.substr(i + 1, close - i - 1);
        Token t;
        // The tag is kept as written so that it can be shown unchanged if it never finds a
        // partner.
        t.text = text.substr(i, close - i + 1);
        bool known = true;
        if (tag.rfind("color=", 0) == 0) {
          std::string v = tag.substr(6);
          if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
            v = v.substr(1, v.size() - 2);
          t.color = ParseHtmlColor(v);
          known = t.color.has_value();
          t.kind = Kind::Open, t.tag = kColor;
        } else if (tag == "b" || tag == "i") {
          t.kind = Kind::Open, t.tag = tag == "b" ? kBold : kItalic;
        } else if (tag.rfind("size=", 0) == 0) {
          char* end = nullptr;
          const long v = std::strtol(tag.c_str() + 5, &end, 10);
          // The whole value must be a number from 1 to 999: "20" passes, while "20px", "0" and an
          // empty value leave the tag as text.
          known = end && *end == '\0' && v > 0 && v < 1000 && tag.size() > 5;
          t.kind = Kind::Open, t.tag = kSize, t.size = int(v);
        } else if (tag == "/color" || tag == "/b" || tag == "/i" || tag == "/size") {
          t.kind = Kind::Close;
          t.tag = tag == "/color" ? kColor : tag == "/b" ? kBold : tag == "/i" ? kItalic : kSize;
        } else {
          known = false;
        }
        if (known) {
          tokens.push_back(std::move(t));
          i = close + 1;
          continue;
        }
      }
    }
    // An unknown tag also lands here, and only its first character is consumed. Scanning resumes
    // right after it, so a real tag that follows a stray less-than sign is still recognised.
    if (tokens.empty() || tokens.back().kind != Kind::Text) tokens.push_back({});
    tokens.back().text += text[i++];
  }
  // Pair each closing tag with the innermost open one of its kind; the rest is text.
  std::vector<size_t> open;
  for (size_t k = 0; k < tokens.size(); ++k) {
    if (tokens[k].kind == Kind::Open) open.push_back(k);
    // Only the top of the stack is compared, so matched pairs are properly nested. For b opened, i
    // opened, b closed, i closed, the b closing fails against i, then i pairs up; both b tags are
    // shown as text and only i takes effect.
    if (tokens[k].kind == Kind::Close && !open.empty() && tokens[open.back()].tag == tokens[k].tag) {
      tokens[open.back()].matched = tokens[k].matched = true;
      open.pop_back();
    }
  }
  struct Style {
    std::optional<Color> color;
    bool bold, italic;
    int size;
  };
  // The bottom entry is the base style and is never popped, so add can read the top at any time.
  std::vector<Style> stack{{std::nullopt, baseBold, false, baseSize}};
  std::vector<RichSpan> out;
  // Appends to the previous span when the style is equal, so an unmatched tag does not split the
  // text around it.
  auto add = [&](const std::string& chars) {
    if (chars.empty()) return;
    const Style& st = stack.back();
    if (!out.empty() && out.back().color == st.color && out.back().bold == st.bold && out.back().italic == st.italic &&
        out.back().size == st.size)
      out.back().text += chars;
    else
      out.push_back({chars, st.color, st.bold, st.italic, st.size});
  };
  for (const Token& t : tokens) {
    if (t.kind == Kind::Text || !t.matched) {
      add(t.text);
    } else if (t.kind == Kind::Open) {
      // Starts from a copy of the current style, so nested tags add up and popping restores
      // everything the tag changed.
      Style st = stack.back();
      if (t.tag == kColor) st.color = t.color;
      if (t.tag == kBold) st.bold = true;
      if (t.tag == kItalic) st.italic = true;
      if (t.tag == kSize) st.size = t.size;
      stack.push_back(st);
    } else if (stack.size() > 1) {
      stack.pop_back();
    }
  }
  return out;
}

// The environment variable wins and serves for both weights, without a check that the file exists.
// Otherwise the first directory holding the regular face is used, with that face standing in for a
// missing bold one.
FontSettings FontSettings::Defaults() {
  FontSettings f;
  if (const char* env = std::getenv("VELLMORA_FONT"); env && *env) {
    f.regularPath = env;
    f.boldPath = env;
    return f;
  }
  const char* dirs[] = {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu", "/usr/share/fonts/TTF",
                        "/usr/local/share/fonts"};
  // Passing an error code makes the file checks return false instead of throwing on an unreadable
  // path.
  std::error_code ec;
  for (const char* d : dirs) {
    const std::filesystem::path regular = std::filesystem::path(d) / "DejaVuSans.ttf";
    if (std::filesystem::is_regular_file(regular, ec)) {
      f.regularPath = regular.string();
      const std::filesystem::path bold = std::filesystem::path(d) / "DejaVuSans-Bold.ttf";
      f.boldPath = std::filesystem::is_regular_file(bold, ec) ? bold.string() : f.regularPath;
      return f;
    }
  }
  f.regularPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  f.boldPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  return f;
}

TextRenderer::TextRenderer() {
  TTF_Init();
}

TextRenderer::~TextRenderer() {
  // Fonts have to be closed while SDL_ttf is still initialised, so this comes before TTF_Quit.
  for (auto& [k, f] : fontCache_) TTF_CloseFont(f);
  fontCache_.clear();
  TTF_Quit();
}

bool TextRenderer::SetFonts(const FontSettings& fonts) {
  for (auto& [k, f] : fontCache_) TTF_CloseFont(f);
  fontCache_.clear();
  // Cached layouts and widths were measured with the old fonts and would misplace text drawn with
  // the new ones.
  layouts_.clear();
  widths_.clear();
  fonts_ = fonts;
  if (fonts_.boldPath.empty()) fonts_.boldPath = fonts_.regularPath;
  available_ = false;
  TTF_Font* probe = fonts_.regularPath.empty() ? nullptr : TTF_OpenFont(fonts_.regularPath.c_str(), 12);
  if (!probe) {
    if (WarnedFonts().insert(fonts_.regularPath).second)
      Debug::LogError("Cannot open the font '" + fonts_.regularPath + "' (" + TTF_GetError() +
                      "); texts are not drawn. Install fonts-dejavu-core or set VELLMORA_FONT.");
    return false;
  }
  // The probe is kept as the regular 12-point font; the key must follow the formula in Font, size
  // * 2 plus 1 for bold, so it is 24 here.
  fontCache_[12 * 2] = probe;
  available_ = true;
  return true;
}

// Returns a font owned by the cache, or null when none can be opened; callers must not close it.
// Sizes are clamped to 1 to 512, so larger requests share the 512 font.
TTF_Font* TextRenderer::Font(int size, bool bold) {
  if (!available_) return nullptr;
  size = std::clamp(size, 1, 512);
  const long long key = (long long)size * 2 + (bold ? 1 : 0);
  auto it = fontCache_.find(key);
  if (it != fontCache_.end()) return it->second;
  TTF_Font* f = TTF_OpenFont((bold ? fonts_.boldPath : fonts_.regularPath).c_str(), size);
  if (!f && bold) f = TTF_OpenFont(fonts_.regularPath.c_str(), size);
  if (f) TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
  // A failed open is stored as null too, so the file is not tried again for each word.
  fontCache_[key] = f;
  return f;
}

float TextRenderer::RunWidth(const std::string& text, int size, bool bold) {
  if (text.empty()) return 0;
  // Words come back again and again (labels, the digits of counters): their
  // widths are kept.
  std::string key = text;
  // The separator keeps text and size apart: without it "ab1" at size 2 and "ab" at size 12 would
  // share a key.
  key += '\x1f';
  key += std::to_string(size);
  key += bold ? 'b' : 'n';
  if (auto it = widths_.find(key); it != widths_.end()) return it->second;
  // The whole cache is dropped at the limit, which bounds memory at the cost of measuring current
  // words again.
  if (widths_.size() >= 8192) widths_.clear();
  const float w = MeasureRun(text, size, bold);
  widths_.emplace(std::move(key), w);
  return w;
}

float TextRenderer::MeasureRun(const std::string& text, int size, bool bold) {
  if (TTF_Font* f = Font(size, bold)) {
    // A run of spaces has no ink to measure: count its advances.
    if (text.find_first_not_of(' ') == std::string::npos) {
      int minx, maxx, miny, maxy, advance = 0;
      if (TTF_GlyphMetrics32(f, ' ', &minx, &maxx, &miny, &maxy, &advance) == 0)
        return float(advance) * float(text.size());
    }
    int w = 0, h = 0;
    if (TTF_SizeUTF8(f, text.c_str(), &w, &h) == 0) return float(w);
  }
  // Estimate for when no font is available or measuring fails: four characters at size 20 give
  // 0.55 * 20 * 4 = 44. Code points are counted, not bytes, so accented letters do not widen the
  // text.
  return 0.55f * float(size) * float(CodepointCount(text));
}

// The surface is new and belongs to the caller; null means no font, empty text or a failed render.
// Glyphs are white so that a colour can be multiplied in when drawing.
SDL_Surface* TextRenderer::RenderRun(const std::string& text, int size, bool bold) {
  TTF_Font* f = Font(size, bold);
  if (!f || text.empty()) return nullptr;
  return TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{255, 255, 255, 255});
}

// Returns a reference into the cache, so it must not be held across SetFonts or an EndFrame sweep.
// Every argument that affects the result has to be part of the key.
const TextLayout& TextRenderer::Layout(const std::string& text, int fontSize, bool richText, bool bold, float maxWidth,
                                       float lineSpacing, float scale) {
  std::string key = text;
  key += '\x1f';
  key += std::to_string(fontSize);
  key += richText ? 'r' : 'p';
  key += bold ? 'b' : 'n';
  // Widths are keyed in quarter pixels, and zero or negative ones share the key for no wrapping:
  // 100.1 and 100.2 both become 400 and use the same layout.
  key += std::to_string(int(std::max(0.f, maxWidth) * 4));
  key += ':';
  key += std::to_string(int(lineSpacing * 100));
  key += ':';
  key += std::to_string(int(scale * 1000));
  auto it = layouts_.find(key);
  if (it == layouts_.end())
    it =
        layouts_.emplace(std::move(key), Cached{Build(text, fontSize, richText, bold, maxWidth, lineSpacing, scale), 0})
            .first;
  it->second.lastUsed = frame_;
  return it->second.layout;
}

Vector2 TextRenderer::Measure(const std::string& text, int fontSize, bool richText, bool bold, float maxWidth) {
  const TextLayout& l = Layout(text, fontSize, richText, bold, maxWidth);
  return {l.width, l.height};
}

void TextRenderer::EndFrame() {
  ++frame_;
  // Swept now and then, not every frame: a sweep walks every cached layout.
  if (layouts_.size() < 2048 || frame_ % 16 != 0) return;
  // Drops layouts unused for more than 120 frames; Layout refreshes lastUsed on each request, so
  // text still being shown survives.
  std::erase_if(layouts_, [&](const auto& kv) { return kv.second.lastUsed < frame_ - 120; });
}

TextLayout TextRenderer::Build(const std::string& text, int fontSize, bool richText, bool bold, float maxWidth,
                               float lineSpacing, float scale) {
  std::vector<RichSpan> spans = richText ? ParseRichSpans(text, fontSize, bold)
                                         : std::vector<RichSpan>{{text, std::nullopt, bold, false, fontSize}};
  if (scale <= 0) scale = 1;
  // Scaling comes after parsing so that sizes set by tags grow as well; 15 at scale 1.5 becomes
  // 23. Widths are then measured at the scaled size, so maxWidth is compared in scaled pixels.
  for (RichSpan& sp : spans) sp.size = std::max(1, int(std::lround(float(sp.size) * scale)));
  fontSize = std::max(1, int(std::lround(float(fontSize) * scale)));
  // Pieces: words, runs of spaces and line breaks, each within one span.
  struct Piece {
    size_t span;
    std::string text;
    bool space = false, newline = false;
    float width = 0;
  };
  std::vector<Piece> pieces;
  for (size_t s = 0; s < spans.size(); ++s) {
    const std::string& t = spans[s].text;
    size_t i = 0;
    while (i < t.size()) {
      if (t[i] == '\n') {
        // Each break is its own piece, so consecutive ones produce empty lines.
        pieces.push_back({s, "", false, true});
        ++i;
        continue;
      }
      const bool space = t[i] == ' ' || t[i] == '\t';
      size_t j = i;
      while (j < t.size() && t[j] != '\n' && ((t[j] == ' ' || t[j] == '\t') == space)) ++j;
      Piece p{s, t.substr(i, j - i), space};
      // A tab counts as a single space, which also lets MeasureRun treat the run as blanks.
      if (space) std::replace(p.text.begin(), p.text.end(), '\t', ' ');
      p.width = RunWidth(p.text, spans[s].size, spans[s].bold);
      pieces.push_back(std::move(p));
      i = j;
    }
  }

  // A word may be made of several pieces (markup inside it); split overlong words by character.
  auto splitToFit = [&](Piece& p, float room) -> Piece {
    // Returns the head that fits in `room` (at least one character); p keeps the rest.
    size_t cut = 0, best = 0;
    while (cut < p.text.size()) {
      size_t next = cut + 1;
      while (next < p.text.size() && IsContinuation(static_cast<unsigned char>(p.text[next]))) ++next;
      // The test on best lets the first character through even when it is too wide; without it the
      // head could be empty and the line loop would never advance.
      if (best > 0 && RunWidth(p.text.substr(0, next), spans[p.span].size, spans[p.span].bold) > room) break;
      best = next;
      cut = next;
    }
    Piece head{p.span, p.text.substr(0, best), false};
    head.width = RunWidth(head.text, spans[p.span].size, spans[p.span].bold);
    p.text = p.text.substr(best);
    p.width = RunWidth(p.text, spans[p.span].size, spans[p.span].bold);
    return head;
  };

  std::vector<std::vector<Piece>> lines(1);
  float lineW = 0;
  bool wrapped = false;  // the current line began where a long one was broken
  auto breakLine = [&](bool byWrap) {
    if (byWrap)
      while (!lines.back().empty() && lines.back().back().space) lines.back().pop_back();
    lines.emplace_back();
    lineW = 0;
    wrapped = byWrap;
  };
  for (size_t i = 0; i < pieces.size();) {
    Piece& p = pieces[i];
    if (p.newline) {
      breakLine(false);
      ++i;
      continue;
    }
    if (p.space) {
      if (!(wrapped && lines.back().empty())) {
        lines.back().push_back(p);
        lineW += p.width;
      }
      ++i;
      continue;
    }
    // The whole word: this piece and the non-space pieces right after it.
    size_t j = i;
    float wordW = 0;
    while (j < pieces.size() && !pieces[j].space && !pieces[j].newline) wordW += pieces[j++].width;
    bool lineHasWord = false;
    for (const Piece& q : lines.back()) lineHasWord = lineHasWord || !q.space;
    if (maxWidth > 0 && lineW + wordW > maxWidth && lineHasWord) {
      breakLine(true);
      continue;  // the word again, on the fresh line
    }
    if (maxWidth > 0 && lineW + wordW > maxWidth) {
      // Longer than a whole line: break it by character.
      Piece head = splitToFit(p, maxWidth - lineW);
      lines.back().push_back(head);
      if (p.text.empty()) ++i;
      breakLine(true);
      continue;
    }
    for (; i < j; ++i) {
      lines.back().push_back(pieces[i]);
      lineW += pieces[i].width;
    }
  }

  TextLayout out;
  float y = 0;
  for (size_t li = 0; li < lines.size(); ++li) {
    auto& line = lines[li];
    if (maxWidth > 0)
      while (!line.empty() && line.back().space) line.pop_back();
    int skip = 0, ascent = 0;
    for (const Piece& p : line) {
      if (TTF_Font* f = Font(spans[p.span].size, spans[p.span].bold)) {
        skip = std::max(skip, TTF_FontLineSkip(f));
        ascent = std::max(ascent, TTF_FontAscent(f));
      } else {
        skip = std::max(skip, int(1.2f * float(spans[p.span].size)));
        ascent = std::max(ascent, spans[p.span].size);
      }
    }
    if (line.empty()) {
      if (TTF_Font* f = Font(fontSize, bold)) {
        skip = TTF_FontLineSkip(f);
        ascent = TTF_FontAscent(f);
      } else {
        skip = int(1.2f * float(fontSize));
        ascent = fontSize;
      }
    }
    float x = 0;
    for (size_t k = 0; k < line.size();) {
      LayoutRun run;
      const size_t span = line[k].span;
      const float startX = x;
      while (k < line.size() && line[k].span == span) {
        run.text += line[k].text;
        x += line[k].width;
        ++k;
      }
      const RichSpan& sp = spans[span];
      run.color = sp.color;
      run.bold = sp.bold;
      run.size = sp.size;
      run.line = int(li);
      run.x = startX;
      run.width = x - startX;
      if (TTF_Font* f = Font(sp.size, sp.bold)) {
        run.y = y + float(ascent - TTF_FontAscent(f));
        run.height = float(TTF_FontHeight(f));
      } else {
        run.y = y + float(ascent - sp.size);
        run.height = 1.2f * float(sp.size);
      }
      bool blank = true;
      for (char c : run.text) blank = blank && c == ' ';
      if (!blank) out.runs.push_back(std::move(run));
    }
    out.lineWidths.push_back(x);
    out.width = std::max(out.width, x);
    const float advance = float(skip) * lineSpacing;
    y += li + 1 < lines.size() ? advance : float(skip);
  }
  out.height = y;
  return out;
}

}  // namespace eng
