/*
 * Turns tagged UTF-8 text into styled runs, writes runs back as markup, and measures or cuts text
 * in UTF-16 units. Tokenize cuts the input into text and tag tokens, Match marks the properly
 * nested pairs, and ParseRichText walks the tokens with colour and size stacks and bold and italic
 * counters. Tokens hold views into the caller's string, which must outlive them, while runs own
 * their text. RevealRichText parses too, then splits the runs at a unit budget and rebuilds one
 * string with a transparent tail.
 */
#include "eng/ui/rich_text.h"
#include "eng/ui/rich_text_escape.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>

namespace eng {
namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct NamedColor {
  const char* name;
  std::uint32_t rgb;
};
constexpr NamedColor kNamedColors[] = {
    {"aqua", 0x00ffff},    {"black", 0x000000},   {"blue", 0x0000ff},      {"brown", 0xa52a2a},
    {"cyan", 0x00ffff},    {"darkblue", 0x0000a0}, {"fuchsia", 0xff00ff},  {"green", 0x008000},
    {"grey", 0x808080},    {"gray", 0x808080},    {"lightblue", 0xadd8e6}, {"lime", 0x00ff00},
    {"magenta", 0xff00ff}, {"maroon", 0x800000},  {"navy", 0x000080},      {"olive", 0x808000},
    {"orange", 0xffa500},  {"purple", 0x800080},  {"red", 0xff0000},       {"silver", 0xc0c0c0},
    {"teal", 0x008080},    {"white", 0xffffff},   {"yellow", 0xffff00},
};

enum class TokKind { Text, Open, Close };
enum class TagName { None, Color, Bold, Italic, Size };

// For a tag, raw keeps the brackets, so an unpaired one can be shown exactly as typed. Only Match
// sets matched, on both tokens of a pair.
struct Token {
  TokKind kind = TokKind::Text;
  TagName tag = TagName::None;
  std::string_view raw;
  Color color;
  int size = 0;
  bool matched = false;
};

// Parses "<...>" content (without the brackets) into a tag, or fails.
bool ParseTag(std::string_view body, Token& t) {
  if (body.empty()) return false;
  if (body[0] == '/') {
    const std::string name = Lower(body.substr(1));
    t.kind = TokKind::Close;
    if (name == "color") t.tag = TagName::Color;
    else if (name == "b") t.tag = TagName::Bold;
    else if (name == "i") t.tag = TagName::Italic;
    else if (name == "size") t.tag = TagName::Size;
    else return false;
    return true;
  }
  // The kind is written before the name is checked, so a false return can leave t half filled;
  // Tokenize drops such a token.
  t.kind = TokKind::Open;
  const size_t eq = body.find('=');
  const std::string name = Lower(body.substr(0, eq));
  if (eq == std::string_view::npos) {
    if (name == "b") t.tag = TagName::Bold;
    else if (name == "i") t.tag = TagName::Italic;
    else return false;
    return true;
  }
  std::string_view value = body.substr(eq + 1);
  if (name == "color") {
    auto c = ParseMarkupColor(value);
    if (!c) return false;
    t.tag = TagName::Color;
    t.color = *c;
    return true;
  }
  if (name == "size") {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    // Six digits at most keep n within 999999, so the sum below cannot overflow an int.
    if (value.empty() || value.size() > 6) return false;
    int n = 0;
    for (char c : value) {
      if (c < '0' || c > '9') return false;
      n = n * 10 + (c - '0');
    }
    // Zero is refused because a run size of 0 means that no size tag applies.
    if (n <= 0) return false;
    t.tag = TagName::Size;
    t.size = n;
    return true;
  }
  return false;
}

constexpr std::string_view kNoParse = "<noparse>", kNoParseEnd = "</noparse>";

// textStart marks the first character not yet in a token and i is the scan position. A '<' that
// starts no tag moves only i, so it joins the text around it.
std::vector<Token> Tokenize(std::string_view s) {
  std::vector<Token> out;
  size_t textStart = 0, i = 0;
  auto flushText = [&](size_t end) {
    if (end <= textStart) return;
    Token t;
    t.raw = s.substr(textStart, end - textStart);
    out.push_back(t);
  };
  while (i < s.size()) {
    if (s[i] != '<') {
      ++i;
      continue;
    }
    // Everything up to the next </noparse> (or the end) is shown as written.
    if (s.substr(i, kNoParse.size()) == kNoParse) {
      flushText(i);
      const size_t from = i + kNoParse.size();
      // Without an end marker find gives npos, which the min turns into the end of the text.
      const size_t end = std::min(s.find(kNoParseEnd, from), s.size());
      Token t;
      t.raw = s.substr(from, end - from);
      if (!t.raw.empty()) out.push_back(t);
      i = std::min(s.size(), end + kNoParseEnd.size());
      textStart = i;
      continue;
    }
    const size_t close = s.find('>', i + 1);
    const size_t nextOpen = s.find('<', i + 1);
    // A '<' with no '>' after it, or with another '<' before that '>', is plain text; the later
    // '<' gets its own try.
    if (close == std::string_view::npos || (nextOpen != std::string_view::npos && nextOpen < close)) {
      ++i;
      continue;
    }
    Token t;
    t.raw = s.substr(i, close - i + 1);
    if (!ParseTag(s.substr(i + 1, close - i - 1), t)) {
      ++i;
      continue;
    }
    flushText(i);
    out.push_back(t);
    i = close + 1;
    textStart = i;
  }
  flushText(s.size());
  return out;
}

// Pairs each closing tag with the open tag on top of the stack; anything
// left unpaired stays unmatched (shown as text).
void Match(std::vector<Token>& toks) {
  std::vector<size_t> stack;
  for (size_t i = 0; i < toks.size(); ++i) {
    Token& t = toks[i];
    if (t.kind == TokKind::Open) {
      stack.push_back(i);
    } else if (t.kind == TokKind::Close) {
      // A close tag that does not fit the top leaves the stack alone. For b open, i open, b close,
      // i close, the b close finds i on top and stays unpaired, the i close pairs, and both b tags
      // end up as text.
      if (!stack.empty() && toks[stack.back()].tag == t.tag) {
        toks[stack.back()].matched = true;
        t.matched = true;
        stack.pop_back();
      }
    }
  }
}

// Decodes one code point at s[i]; a malformed byte gives U+FFFD and length 1.
char32_t Decode(std::string_view s, size_t i, size_t& len) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  // Length stays 1 until the whole sequence has passed, so after a failure the caller resumes at
  // the very next byte and a leftover continuation byte gives its own U+FFFD.
  len = 1;
  if (c < 0x80) return c;
  size_t n = 0;
  char32_t cp = 0;
  if ((c & 0xE0) == 0xC0) {
    n = 2;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    n = 3;
    cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    n = 4;
    cp = c & 0x07;
  } else {
    return 0xFFFD;
  }
  if (i + n > s.size()) return 0xFFFD;
  for (size_t k = 1; k < n; ++k) {
    const unsigned char cc = static_cast<unsigned char>(s[i + k]);
    if ((cc & 0xC0) != 0x80) return 0xFFFD;
    // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    cp = (cp << 6) | (cc & 0x3F);
  }
  // Refuses overlong forms, values above U+10FFFF and surrogates. C0 80 has the right bit pattern
  // but yields 0, below 0x80, so it fails here.
  if ((n == 2 && cp < 0x80) || (n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
      (cp >= 0xD800 && cp <= 0xDFFF))
    return 0xFFFD;
  len = n;
  return cp;
}

size_t Units(char32_t cp) { return cp >= 0x10000 ? 2 : 1; }

}  // namespace

std::optional<Color> ParseMarkupColor(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  if (value.empty()) return std::nullopt;
  if (value[0] == '#') {
    const std::string_view hex = value.substr(1);
    if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
    // Alpha starts at 255, so six digits give an opaque colour and eight overwrite it: #FF8000
    // becomes 255, 128, 0, 255.
    int bytes[4] = {0, 0, 0, 255};
    for (size_t k = 0; k < hex.size() / 2; ++k) {
      const int hi = HexDigit(hex[2 * k]), lo = HexDigit(hex[2 * k + 1]);
      if (hi < 0 || lo < 0) return std::nullopt;
      bytes[k] = hi * 16 + lo;
    }
    return Color::FromBytes(bytes[0], bytes[1], bytes[2], bytes[3]);
  }
  const std::string name = Lower(value);
  for (const NamedColor& n : kNamedColors)
    if (name == n.name)
      return Color::FromBytes(int((n.rgb >> 16) & 0xff), int((n.rgb >> 8) & 0xff), int(n.rgb & 0xff));
  return std::nullopt;
}

std::vector<TextRun> ParseRichText(std::string_view text, Color baseColor) {
  std::vector<Token> toks = Tokenize(text);
  Match(toks);
  std::vector<TextRun> runs;
  // The base entries are never popped: a pop needs a matched close tag, and its open tag has
  // pushed onto the same stack before it.
  std::vector<Color> colors{baseColor};
  std::vector<int> sizes{0};
  int bold = 0, italic = 0;
  auto append = [&](std::string_view s) {
    if (s.empty()) return;
    TextRun style{std::string(), colors.back(), bold > 0, italic > 0, sizes.back()};
    if (!runs.empty()) {
      TextRun& last = runs.back();
      // Equal neighbours merge, so an empty bold pair between two letters does not split their
      // run.
      if (last.color == style.color && last.bold == style.bold && last.italic == style.italic &&
          last.size == style.size) {
        last.text.append(s);
        return;
      }
    }
    style.text = std::string(s);
    runs.push_back(std::move(style));
  };
  for (const Token& t : toks) {
    if (t.kind == TokKind::Text || !t.matched) {
      append(t.raw);
      continue;
    }
    const bool open = t.kind == TokKind::Open;
    switch (t.tag) {
      case TagName::Color:
        if (open) colors.push_back(t.color);
        else colors.pop_back();
        break;
      case TagName::Size:
        if (open) sizes.push_back(t.size);
        else sizes.pop_back();
        break;
      case TagName::Bold: bold += open ? 1 : -1; break;
      case TagName::Italic: italic += open ? 1 : -1; break;
      case TagName::None: break;
    }
  }
  return runs;
}

std::string StripRichText(std::string_view text) {
  std::string out;
  for (const TextRun& r : ParseRichText(text, Color{})) out += r.text;
  return out;
}

std::string EscapeRichText(std::string_view text) {
  if (text.find('<') == std::string_view::npos) return std::string(text);  // nothing could be a tag
  std::string out(kNoParse);
  // A "</noparse>" inside the text would end the region: split it between two.
  for (size_t from = 0;;) {
    const size_t at = text.find(kNoParseEnd, from);
    if (at == std::string_view::npos) {
      out.append(text.substr(from));
      break;
    }
    out.append(text.substr(from, at + 1 - from));  // up to and with its '<'
    out.append(kNoParseEnd);
    out.append(kNoParse);
    // Steps past the '<' alone, so the rest of the marker is copied into the new region. For "a",
    // an end marker and "b", the regions hold "a<" and "/noparse>b", which the parser joins again.
    from = at + 1;
  }
  out.append(kNoParseEnd);
  return out;
}

namespace {

std::string HexByte(float channel) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // Clamping first keeps v in 0 to 255 and both digit lookups inside the table; 0.5 gives 127.5,
  // rounds to 128 and is written 80.
  const int v = int(std::lround(std::clamp(channel, 0.f, 1.f) * 255));
  return {kDigits[v >> 4], kDigits[v & 15]};
}

// One run back as markup; `color` none leaves the colour to what encloses it.
void AppendRun(std::string& out, std::string_view text, const std::optional<Color>& color, const TextRun& style) {
  if (text.empty()) return;
  if (style.size > 0) out += "<size=" + std::to_string(style.size) + ">";
  if (style.bold) out += "<b>";
  if (style.italic) out += "<i>";
  if (color) out += "<color=#" + HexByte(color->r) + HexByte(color->g) + HexByte(color->b) + HexByte(color->a) + ">";
  out += EscapeRichText(text);
  // The closing order must mirror the opening order, since Match pairs a close tag only with the
  // latest open one.
  if (color) out += "</color>";
  if (style.italic) out += "</i>";
  if (style.bold) out += "</b>";
  if (style.size > 0) out += "</size>";
}

}  // namespace

// The hidden part keeps size, bold and italic but drops its own colours, because an inner colour
// tag would override the transparent one around it. With 1 unit shown of a bold "abc", the result
// is a bold "a" and then a transparent bold "bc".
std::string RevealRichText(std::string_view text, std::size_t shownUnits) {
  // A colour no markup can write stands for the label's own.
  static constexpr Color kOwn{-1, -1, -1, -1};
  const std::vector<TextRun> runs = ParseRichText(text, kOwn);
  std::string shown, hidden;
  std::size_t left = shownUnits;
  for (const TextRun& run : runs) {
    const std::optional<Color> color = run.color == kOwn ? std::nullopt : std::optional<Color>(run.color);
    // The cut falls between code points, so visible is a byte prefix of run.text with at most left
    // units. That keeps the subtraction from wrapping and makes visible.size() the start of the
    // hidden rest.
    const std::string visible = Utf16TruncateTo(run.text, left);
    left -= Utf16Length(visible);
    AppendRun(shown, visible, color, run);
    AppendRun(hidden, std::string_view(run.text).substr(visible.size()), std::nullopt, run);
  }
  return shown + "<color=#FFFFFF00>" + hidden + "</color>";
}

std::size_t Utf16Length(std::string_view utf8) {
  std::size_t units = 0;
  for (size_t i = 0; i < utf8.size();) {
    size_t len;
    units += Units(Decode(utf8, i, len));
    i += len;
  }
  return units;
}

std::string Utf16Substring(std::string_view utf8, std::size_t start, std::size_t length) {
  // The end saturates at SIZE_MAX, so a huge length means the rest of the text instead of wrapping
  // to a small end.
  const std::size_t end = length == std::string_view::npos || length > SIZE_MAX - start ? SIZE_MAX : start + length;
  std::string out;
  std::size_t u = 0;
  for (size_t i = 0; i < utf8.size() && u < end;) {
    size_t len;
    const std::size_t w = Units(Decode(utf8, i, len));
    // A surrogate pair that crosses either end is left out whole. For "a" and then a two-unit
    // character, length 2 from 0 gives just "a", as 1 + 2 exceeds 2.
    if (u >= start && u + w <= end) out.append(utf8.substr(i, len));
    u += w;
    i += len;
  }
  return out;
}

std::string Utf16TruncateTo(std::string_view utf8, std::size_t maxUnits) { return Utf16Substring(utf8, 0, maxUnits); }

// Scans from the front to find where the last code point starts; a malformed tail loses one byte
// per call.
std::string RemoveLastCharacter(std::string_view utf8) {
  if (utf8.empty()) return {};
  size_t lastStart = 0;
  for (size_t i = 0; i < utf8.size();) {
    size_t len;
    Decode(utf8, i, len);
    lastStart = i;
    i += len;
  }
  return std::string(utf8.substr(0, lastStart));
}

}  // namespace eng
