#pragma once
// Art without image files: every sprite key resolves to a drawing described
// in data/art/*.json (shapes, colours, an icon symbol and a label), rasterized
// once into a surface. A PNG at data/art/<key>.png replaces the drawing; an
// unknown key gets a magenta checker placeholder with its name on it.
#include <eng/math.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

struct SDL_Surface;

namespace eng {

class TextRenderer;

enum class ArtShapeType { Rect, RoundRect, Circle, Ellipse, Polygon, Line };

// One shape of a drawing, in art pixels (origin top-left, y down).
struct ArtShape {
  ArtShapeType type = ArtShapeType::Rect;
  float x = 0, y = 0, w = 0, h = 0;      // rect, roundrect
  float radius = 0;                      // roundrect corner, circle
  float cx = 0, cy = 0, rx = 0, ry = 0;  // circle / ellipse centre and radii
  std::vector<Vector2> points;           // polygon (a triangle is a 3-point polygon); line: the two ends
  float width = 2;                       // line width
  std::optional<Color> fill;             // line: its colour
  std::optional<Color> outline;
  float outlineWidth = 0;
};

// Text set on a drawing: the icon (a big centred letter or symbol) or the label.
struct ArtText {
  std::string text;  // UTF-8
  Color color{};
  float size = 0;  // pixels
  Vector2 at;      // centre, art pixels
  bool bold = true;
  std::optional<Color> outline;  // a dark rim around the letters
};

struct ArtBorder {
  float left = 0, top = 0, right = 0, bottom = 0;
  bool any() const { return left > 0 || top > 0 || right > 0 || bottom > 0; }
};

struct ArtDescription {
  std::string key;
  std::string file;  // where it was described
  int width = 0, height = 0;
  float pixelsPerUnit = 100;
  Vector2 pivot{0.5f, 0.5f};  // normalised, (0, 0) = bottom-left
  ArtBorder border;           // kept unstretched when drawn sliced
  std::vector<ArtShape> shapes;
  std::optional<ArtText> icon;
  std::optional<ArtText> label;
};

// Every number of a drawing (coordinates, sizes, radii, widths, colour
// components) lies from -kArtMaxNumber to kArtMaxNumber: far beyond any real
// drawing, and small enough that the rasterizer's sums never overflow.
inline constexpr double kArtMaxNumber = 1e6;

// Parses one art file: {"sprites": {"key": {...}, ...}}. Problems (bad JSON,
// a missing size, an unknown shape, a number out of the drawable range...) go
// to `errors`, each naming the file, the key and the field; well-formed
// sprites are still returned.
std::vector<ArtDescription> ParseArtFile(const std::string& text, const std::string& fileLabel,
                                         std::vector<std::string>& errors);
// Every drawing described in <dataDir>/art/*.json, read as the library reads
// them: the descriptions by key and every problem met (a file that cannot be
// read or is no regular file, a bad entry, a key described twice), each naming
// the file and the key. Never throws, never blocks on a special file.
struct ArtFolder {
  std::map<std::string, ArtDescription> descriptions;
  std::vector<std::string> problems;
};
ArtFolder ReadArtFolder(const std::filesystem::path& dataDir);

// Parses a colour: "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" or [r, g, b(, a)] in 0..255.
std::optional<Color> ParseArtColor(const std::string& text);

// A rasterized sprite: straight-alpha RGBA pixels.
struct ArtImage {
  SDL_Surface* surface = nullptr;  // owned by the library
  int width = 0, height = 0;
  float pixelsPerUnit = 100;
  Vector2 pivot{0.5f, 0.5f};
  ArtBorder border;
  bool placeholder = false;
  bool fromPng = false;
};

class ArtLibrary {
 public:
  ArtLibrary();
  ~ArtLibrary();
  ArtLibrary(const ArtLibrary&) = delete;
  ArtLibrary& operator=(const ArtLibrary&) = delete;

  // The library the renderer and the components use.
  static ArtLibrary& Default();

  // The data folder; art is read from <dataDir>/art. Forgets what was loaded.
  void SetDataDirectory(const std::filesystem::path& dataDir);
  const std::filesystem::path& dataDirectory() const { return dataDir_; }
  // Adds descriptions from JSON text (tests, tools). Returns the problems.
  std::vector<std::string> AddDescriptions(const std::string& json, const std::string& fileLabel);
  // Problems met while reading the art files (each also logged once).
  const std::vector<std::string>& problems();

  // The description of a key, or null (PNG-only and unknown keys).
  const ArtDescription* Find(const std::string& key);
  bool Has(const std::string& key);
  // The rasterized sprite, made on first use. Never null: unknown keys give
  // the placeholder (logged once per key).
  const ArtImage& Get(const std::string& key);
  // Size in pixels without rasterizing a drawing.
  Vector2 SizeOf(const std::string& key);
  // Number of rasterizations done (each key at most once).
  int rasterizedCount() const { return rasterized_; }
  // Text drawing used by icons and labels; set by the renderer (the fonts live there).
  void SetFontPaths(std::string regular, std::string bold);
  // Forgets the rasterized images (descriptions stay).
  void ClearImages();
  // Grows whenever images are forgotten or replaced (textures made from them are stale).
  std::uint64_t generation() const { return generation_; }

  // Rasterizes a description into a new surface (caller owns it).
  SDL_Surface* Rasterize(const ArtDescription& d) const;
  static SDL_Surface* MakePlaceholder(const std::string& key, TextRenderer* text, int size);

 private:
  void EnsureLoaded();
  TextRenderer* Text() const;
  std::filesystem::path dataDir_;
  mutable std::unique_ptr<TextRenderer> text_;
  bool loaded_ = false;
  std::map<std::string, ArtDescription> descriptions_;
  std::map<std::string, ArtImage> images_;
  std::vector<std::string> problems_;
  std::set<std::string> warned_;
  std::string regularFont_, boldFont_;
  int rasterized_ = 0;
  std::uint64_t generation_ = 0;
};

}  // namespace eng
