#pragma once
// Text set with SDL2_ttf: font loading, rich-text markup, line wrapping and
// a cache of laid-out texts.
#include <eng/math.h>

#include <list>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

namespace eng {

// A stretch of text with one look, from rich-text markup.
struct RichSpan {
  std::string text;
  std::optional<Color> color;  // none: the element's colour
  bool bold = false;
  bool italic = false;
  int size = 0;  // pixels
  constexpr bool operator==(const RichSpan&) const = default;
};

// Splits text with <color=#RRGGBB[AA]>/<color=name>, <b>, <i>, <size=N> tags
// (each closed by </color>, </b>, </i>, </size>; they nest) into spans. Tags
// it does not know, and tags without their matching partner, stay as written
// (the UI's rich-text rules, so what is drawn is what the UI counts).
std::vector<RichSpan> ParseRichSpans(const std::string& text, int baseSize, bool baseBold);
// A colour by HTML name ("red", "lightblue"...) or "#RRGGBB[AA]"/"#RGB[A]".
std::optional<Color> ParseHtmlColor(const std::string& text);

// One piece of laid-out text: its spot is relative to the block's top-left
// corner, in pixels, y down.
struct LayoutRun {
  std::string text;
  std::optional<Color> color;
  bool bold = false;
  int size = 0;
  int line = 0;
  float x = 0, y = 0, width = 0, height = 0;
};

struct TextLayout {
  std::vector<LayoutRun> runs;
  std::vector<float> lineWidths;
  float width = 0, height = 0;
};

// Where fonts come from. The regular and bold paths are settings; by default
// the DejaVu Sans files of fonts-dejavu-core, or $VELLMORA_FONT.
struct FontSettings {
  std::string regularPath;
  std::string boldPath;
  static FontSettings Defaults();
};

class TextRenderer {
 public:
  TextRenderer();
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  // Opens the fonts; false (and a logged error, once) when the regular font
  // cannot be opened. A missing bold font falls back to the regular one.
  bool SetFonts(const FontSettings& fonts);
  bool available() const { return available_; }
  const FontSettings& fonts() const { return fonts_; }

  // Lays out `text` at fontSize pixels (and <size=N> tags) times `scale`,
  // wrapped at maxWidth pixels when > 0. Cached by all of its arguments; the
  // reference stays valid until the next EndFrame.
  const TextLayout& Layout(const std::string& text, int fontSize, bool richText, bool bold, float maxWidth,
                           float lineSpacing = 1, float scale = 1);
  Vector2 Measure(const std::string& text, int fontSize, bool richText, bool bold, float maxWidth);

  // White glyphs on transparent (to be tinted), or null. Caller owns it.
  SDL_Surface* RenderRun(const std::string& text, int size, bool bold);
  TTF_Font* Font(int size, bool bold);
  // Drops layouts not used for a while (call once per frame).
  void EndFrame();
  size_t cachedLayouts() const { return layouts_.size(); }

 private:
  float RunWidth(const std::string& text, int size, bool bold);
  float MeasureRun(const std::string& text, int size, bool bold);
  TextLayout Build(const std::string& text, int fontSize, bool richText, bool bold, float maxWidth, float lineSpacing,
                   float scale);
  FontSettings fonts_;
  bool available_ = false;
  bool warned_ = false;
  std::unordered_map<long long, TTF_Font*> fontCache_;
  struct Cached {
    TextLayout layout;
    long long lastUsed = 0;
  };
  std::unordered_map<std::string, Cached> layouts_;
  std::unordered_map<std::string, float> widths_;  // of runs, by text, size and weight
  long long frame_ = 0;
};

}  // namespace eng
