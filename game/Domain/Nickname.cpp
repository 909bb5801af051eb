/*
 * Turns typed text into a nickname fit to keep, and judges it. Clean, CodePoints and Truncate walk
 * the bytes through DecodeAt, which reports a length of at least one byte, so their loops end even
 * on broken UTF-8. Check expects a name that has already gone through Clean, and Explain turns its
 * verdict into a message. No state is kept between calls.
 */
#include "Domain/Nickname.h"

#include <cstdint>
#include <vector>

namespace Nickname {

namespace {

// One decoded character and its bytes; `valid` false for a broken sequence
// (one byte is consumed then).
struct Decoded {
  // The defaults are the failure result: skipping a single byte lets decoding pick up again at the
  // next one.
  char32_t code = 0;
  std::size_t length = 1;
  bool valid = false;
};

// `i` must be below s.size(), since the lead byte is read unchecked.
Decoded DecodeAt(std::string_view s, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char lead = byte(i);
  Decoded d;
  std::size_t extra = 0;
  char32_t code = 0;
  if (lead < 0x80) {
    d.code = lead;
    d.valid = true;
    return d;
  }
  // The high bits of the lead byte tell how many bytes follow, and its low bits start the code:
  // 0xC3 means one more byte and a start value of 3.
  if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    code = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    code = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    code = lead & 0x07;
  } else {
    return d;
  }
  // Must come before the loop, which reads up to s[i + extra].
  if (i + extra >= s.size()) return d;  // cut short
  for (std::size_t k = 1; k <= extra; ++k) {
    const unsigned char b = byte(i + k);
    if ((b & 0xC0) != 0x80) return d;
    // Six more bits per byte: 0xC3 0xB1 gives (3 << 6) | 0x31 = 0xF1.
    code = (code << 6) | (b & 0x3F);
  }
  // Overlong forms, surrogates and values past the last plane are not characters.
  static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
  // `extra` picks the smallest code that needs that many bytes: 0xC1 0x81 decodes to 0x41, below
  // 0x80, and is refused.
  if (code < kSmallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return d;
  d.code = code;
  d.length = extra + 1;
  d.valid = true;
  return d;
}

bool IsBlank(char32_t c) {
  return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == U'\v' || c == U'\f' || c == 0xA0 ||
         c == 0x1680 || (c >= 0x2000 && c <= 0x200B) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

bool IsDropped(char32_t c) {
  // Must come first: tab and newline are below 0x20 and would otherwise be dropped as control
  // characters.
  if (IsBlank(c)) return false;  // kept inside the name, trimmed at the ends
  return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

}  // namespace

std::string Clean(std::string_view typed) {
  struct Piece {
    std::string_view bytes;
    bool blank;
  };
  // The pieces are views into `typed`; the bytes are copied once, into `out`.
  std::vector<Piece> kept;
  for (std::size_t i = 0; i < typed.size();) {
    const Decoded d = DecodeAt(typed, i);
    if (d.valid && !IsDropped(d.code)) kept.push_back({typed.substr(i, d.length), IsBlank(d.code)});
    i += d.length;
  }
  // Trimming runs after the dropping, so a control character before a leading space does not
  // shield that space.
  std::size_t first = 0, last = kept.size();
  while (first < last && kept[first].blank) ++first;
  while (last > first && kept[last - 1].blank) --last;
  std::string out;
  for (std::size_t k = first; k < last; ++k) out += kept[k].bytes;
  return out;
}

// A broken byte counts as one character, in step with Truncate.
int CodePoints(std::string_view utf8) {
  int count = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    i += DecodeAt(utf8, i).length;
    ++count;
  }
  return count;
}

// A maximum of zero or less gives an empty text.
std::string Truncate(std::string_view utf8, int maxCodePoints) {
  std::size_t i = 0;
  for (int n = 0; n < maxCodePoints && i < utf8.size(); ++n) i += DecodeAt(utf8, i).length;
  return std::string(utf8.substr(0, i));
}

Verdict Check(const std::string& cleaned, const std::string& currentName) {
  if (cleaned.empty()) return Verdict::Empty;
  if (CodePoints(cleaned) > MAX_LENGTH) return Verdict::TooLong;
  // An exact byte comparison: a change of letter case makes a new name.
  if (cleaned == currentName) return Verdict::SameAsCurrent;
  return Verdict::Ok;
}

BilingualText Explain(Verdict verdict) {
  const std::string max = std::to_string(MAX_LENGTH);
  switch (verdict) {
    case Verdict::Ok: return {};
    case Verdict::Empty: return {"Escribe tu nombre.", "Type your name."};
    case Verdict::TooLong:
      return {"Tu nombre puede tener hasta " + max + " letras.", "Your name can have up to " + max + " letters."};
    case Verdict::SameAsCurrent: return {"Elige un nombre nuevo.", "Choose a new name."};
  }
  return {};
}

}  // namespace Nickname
