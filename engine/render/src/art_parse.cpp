// Reading art descriptions from data/art/*.json.
#include <cmath>
#include <nlohmann/json.hpp>

#include "eng/description_file.h"
#include <set>

#include "eng/render/art.h"
#include "eng/render/text_renderer.h"

namespace eng {
namespace {

using nlohmann::json;

// Collects the problems of one sprite, each prefixed with the file and key.
struct SpriteReader {
  // Borrowed references: the reader must not outlive the file label, the key or the error list it
  // was built from. ParseArtFile makes one reader per sprite, inside the callback.
  const std::string& file;
  const std::string& key;
  std::vector<std::string>& errors;
  // Cleared by Fail and not set back, so a single problem makes Sprite return nothing. It is also
  // read before some "needs ..." messages, to avoid a second complaint about a field already
  // reported.
  bool ok = true;

  // An empty `where` stands for the sprite itself and leaves that part out: "file: key: message"
  // instead of "file: key: shape 2: message". Failing does not stop the parse by itself, so one
  // pass can report several problems of a sprite.
  void Fail(const std::string& where, const std::string& message) {
    errors.push_back(file + ": " + key + ": " + (where.empty() ? "" : where + ": ") + message);
    ok = false;
  }

  // Every number of a drawing is refused outside the drawable range.
  static std::optional<float> Drawable(const json& v) {
    // The range is checked before narrowing to float, and a refused number comes back empty, so
    // callers test the result before using it.
    const auto n = NumberFrom(v, -kArtMaxNumber, kArtMaxNumber);
    return n ? std::optional<float>(float(*n)) : std::nullopt;
  }
  // The limit goes through a whole-number cast because to_string prints six decimals for a
  // floating value.
  std::string OutOfRange(const char* field) const {
    const std::string limit = std::to_string(static_cast<long long>(kArtMaxNumber));
    return std::string("'") + field + "' is out of the drawable range (-" + limit + " to " + limit + ")";
  }

  // True means `out` was written. A missing field returns false with no error and a wrong one
  // returns false after Fail; both leave `out` alone, so callers put the default there first.
  bool Number(const json& obj, const char* field, const std::string& where, float& out) {
    auto it = obj.find(field);
    if (it == obj.end()) return false;
    if (!it->is_number()) {
      Fail(where, std::string("'") + field + "' must be a number");
      return false;
    }
    const auto v = Drawable(*it);
    if (!v) {
      Fail(where, OutOfRange(field));
      return false;
    }
    out = *v;
    return true;
  }

  // [a, b, ...] of exactly n numbers.
  bool Numbers(const json& obj, const char* field, const std::string& where, size_t n, float* out) {
    auto it = obj.find(field);
    if (it == obj.end()) return false;
    // The length must match exactly, since `out` points at a caller's array with room for n
    // floats.
    if (!it->is_array() || it->size() != n) {
      Fail(where, std::string("'") + field + "' must be a list of " + std::to_string(n) + " numbers");
      return false;
    }
    for (size_t i = 0; i < n; ++i) {
      if (!(*it)[i].is_number()) {
        Fail(where, std::string("'") + field + "' must be a list of " + std::to_string(n) + " numbers");
        return false;
      }
      const auto v = Drawable((*it)[i]);
      if (!v) {
        Fail(where, OutOfRange(field));
        return false;
      }
      // Values are stored as they pass, so a failure at a later element leaves `out` partly
      // filled. Callers read it only after a true result.
      out[i] = *v;
    }
    return true;
  }

  // Returns empty both for a missing field (no error) and for an unreadable one (after Fail).
  // Callers that require a colour use `ok` to tell the two apart.
  std::optional<Color> ColorField(const json& obj, const char* field, const std::string& where) {
    auto it = obj.find(field);
    if (it == obj.end()) return std::nullopt;
    std::optional<Color> c;
    if (it->is_string()) {
      c = ParseArtColor(it->get<std::string>());
    } else if (it->is_array() && (it->size() == 3 || it->size() == 4)) {
      bool numbers = true;
      // Each entry has to pass before the dereferences below. A refused one leaves `c` empty and
      // ends in the shared message.
      for (auto& v : *it) numbers = numbers && Drawable(v);
      if (numbers) {
        // Channels are given as 0 to 255 and stored as fractions, with a missing fourth entry
        // counted as 255: [255, 128, 0] becomes 1, about 0.502, 0 and alpha 1.
        const float a = it->size() == 4 ? *Drawable((*it)[3]) : 255.f;
        c = Color{*Drawable((*it)[0]) / 255.f, *Drawable((*it)[1]) / 255.f, *Drawable((*it)[2]) / 255.f, a / 255.f};
      }
    }
    if (!c) Fail(where, std::string("'") + field + "' is not a colour (\"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a])");
    return c;
  }

  // Turns a misspelt field into an error instead of a silently kept default. A newly supported
  // field must be added to the caller's `known` list as well as read, or it is refused here;
  // "comment" passes in every object checked.
  void CheckKeys(const json& obj, const std::string& where, std::initializer_list<const char*> known) {
    for (auto it = obj.begin(); it != obj.end(); ++it) {
      bool found = it.key() == "comment";
      for (const char* k : known) found = found || it.key() == k;
      if (!found) Fail(where, "unknown field '" + it.key() + "'");
    }
  }

  // A bad entry drops the points gathered so far. Shape skips its count checks on an empty list,
  // so a bad point yields one message and not two.
  std::vector<Vector2> Points(const json& obj, const std::string& where) {
    std::vector<Vector2> pts;
    auto it = obj.find("points");
    if (it == obj.end() || !it->is_array()) {
      Fail(where, "needs 'points': a list of [x, y]");
      return pts;
    }
    for (auto& p : *it) {
      if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number()) {
        Fail(where, "every point must be [x, y]");
        return {};
      }
      const auto x = Drawable(p[0]), y = Drawable(p[1]);
      if (!x || !y) {
        Fail(where, OutOfRange("points"));
        return {};
      }
      pts.push_back({*x, *y});
    }
    return pts;
  }

  // Takes either a bare string or an object with 'text'. Both start from defaults worked out from
  // the sprite's size, which Sprite has validated before calling this.
  std::optional<ArtText> Text(const json& obj, const char* field, int w, int h, bool isIcon) {
    auto it = obj.find(field);
    if (it == obj.end()) return std::nullopt;
    const std::string where = field;
    ArtText t;
    // For a 64 x 32 sprite an icon gets 0.6 * 32 = 19.2, while a label gets 10, because 0.2 * 32 =
    // 6.4 is below the minimum.
    t.size = isIcon ? 0.6f * float(std::min(w, h)) : std::max(10.f, 0.2f * float(h));
    t.at = {float(w) / 2, float(h) / 2};
    t.bold = true;
    if (it->is_string()) {
      t.text = it->get<std::string>();
      return t;
    }
    if (!it->is_object()) {
      Fail(where, "must be a text or an object with 'text'");
      return std::nullopt;
    }
    const json& o = *it;
    CheckKeys(o, where, {"text", "color", "size", "at", "bold", "outline"});
    if (!o.contains("text") || !o["text"].is_string()) {
      Fail(where, "needs 'text'");
      return std::nullopt;
    }
    t.text = o["text"].get<std::string>();
    if (auto c = ColorField(o, "color", where)) t.color = *c;
    Number(o, "size", where, t.size);
    float at[2];
    if (Numbers(o, "at", where, 2, at)) t.at = {at[0], at[1]};
    if (o.contains("bold")) {
      if (o["bold"].is_boolean())
        t.bold = o["bold"].get<bool>();
      else
        Fail(where, "'bold' must be true or false");
    }
    t.outline = ColorField(o, "outline", where);
    // The defaults are above 0 for any size Sprite accepts, so this catches a given 'size'. The
    // text is still returned; Sprite drops the whole description because Fail cleared `ok`.
    if (t.size <= 0) Fail(where, "'size' must be above 0");
    return t;
  }

  // Sets defaults from the sprite's size, overwrites them with the given fields, then checks the
  // outcome and appends the shape to `d`. A shape that failed a late check may still be appended,
  // which has no effect, as Sprite returns nothing once `ok` is false. `index` serves the
  // messages.
  void Shape(const json& s, int index, ArtDescription& d) {
    const std::string where = "shape " + std::to_string(index);
    if (!s.is_object()) {
      Fail(where, "must be an object");
      return;
    }
    auto typeIt = s.find("type");
    if (typeIt == s.end() || !typeIt->is_string()) {
      Fail(where, "needs a 'type' (rect, roundrect, circle, ellipse, triangle, polygon or line)");
      return;
    }
    const std::string type = typeIt->get<std::string>();
    ArtShape sh;
    const float W = float(d.width), H = float(d.height);
    float v[4];
    if (type == "rect" || type == "roundrect") {
      sh.type = type == "rect" ? ArtShapeType::Rect : ArtShapeType::RoundRect;
      CheckKeys(s, where, {"type", "rect", "radius", "fill", "outline", "outlineWidth"});
      sh.x = 0, sh.y = 0, sh.w = W, sh.h = H;
      if (Numbers(s, "rect", where, 4, v)) sh.x = v[0], sh.y = v[1], sh.w = v[2], sh.h = v[3];
      // Worked out after 'rect' is read, so it follows the final size: 40 x 20 gives 0.15 * 20 =
      // 3. A plain rect starts at 0 but also accepts 'radius'.
      sh.radius = sh.type == ArtShapeType::RoundRect ? 0.15f * std::min(sh.w, sh.h) : 0;
      Number(s, "radius", where, sh.radius);
      if (sh.w <= 0 || sh.h <= 0) Fail(where, "'rect' needs a width and height above 0");
    } else if (type == "circle") {
      sh.type = ArtShapeType::Circle;
      CheckKeys(s, where, {"type", "center", "radius", "fill", "outline", "outlineWidth"});
      // Without fields the circle is centred and as large as fits: a 64 x 32 sprite gives centre
      // (32, 16) and radius 16.
      sh.cx = W / 2, sh.cy = H / 2, sh.radius = std::min(W, H) / 2;
      if (Numbers(s, "center", where, 2, v)) sh.cx = v[0], sh.cy = v[1];
      Number(s, "radius", where, sh.radius);
      if (sh.radius <= 0) Fail(where, "'radius' must be above 0");
    } else if (type == "ellipse") {
      sh.type = ArtShapeType::Ellipse;
      CheckKeys(s, where, {"type", "center", "radii", "fill", "outline", "outlineWidth"});
      sh.cx = W / 2, sh.cy = H / 2, sh.rx = W / 2, sh.ry = H / 2;
      if (Numbers(s, "center", where, 2, v)) sh.cx = v[0], sh.cy = v[1];
      if (Numbers(s, "radii", where, 2, v)) sh.rx = v[0], sh.ry = v[1];
      if (sh.rx <= 0 || sh.ry <= 0) Fail(where, "'radii' must be above 0");
    } else if (type == "triangle" || type == "polygon") {
      sh.type = ArtShapeType::Polygon;
      CheckKeys(s, where, {"type", "points", "fill", "outline", "outlineWidth"});
      sh.points = Points(s, where);
      if (type == "triangle" && !sh.points.empty() && sh.points.size() != 3)
        Fail(where, "a triangle needs exactly 3 points");
      if (type == "polygon" && !sh.points.empty() && sh.points.size() < 3)
        Fail(where, "a polygon needs at least 3 points");
    } else if (type == "line") {
      sh.type = ArtShapeType::Line;
      CheckKeys(s, where, {"type", "from", "to", "width", "color"});
      float a[2], b[2];
      // Both ends are read before either result is tested, so a wrong 'from' does not hide a wrong
      // 'to'.
      const bool hasFrom = Numbers(s, "from", where, 2, a), hasTo = Numbers(s, "to", where, 2, b);
      if (!hasFrom || !hasTo) {
        // Said only while nothing has been reported, since a malformed end already has its own
        // message. `ok` covers the whole sprite, so an earlier problem silences this one too.
        if (ok) Fail(where, "a line needs 'from' and 'to'");
        return;
      }
      sh.points = {{a[0], a[1]}, {b[0], b[1]}};
      Number(s, "width", where, sh.width);
      // A line keeps its colour in `fill` and returns early, passing by the fill and outline
      // handling that the closed shapes share below.
      sh.fill = ColorField(s, "color", where);
      if (!sh.fill && ok) Fail(where, "a line needs a 'color'");
      if (sh.width <= 0) Fail(where, "'width' must be above 0");
      d.shapes.push_back(sh);
      return;
    } else {
      Fail(where, "unknown shape type '" + type + "' (rect, roundrect, circle, ellipse, triangle, polygon or line)");
      return;
    }
    sh.fill = ColorField(s, "fill", where);
    sh.outline = ColorField(s, "outline", where);
    // Set before the field is read: an outline without a width gets 2, and a given 'outlineWidth'
    // replaces it.
    if (sh.outline) sh.outlineWidth = 2;
    Number(s, "outlineWidth", where, sh.outlineWidth);
    if (!sh.fill && !sh.outline && ok) Fail(where, "needs a 'fill' or an 'outline' colour");
    d.shapes.push_back(sh);
  }

  // Returns at once on a missing or bad 'size', because the defaults of shapes and texts depend on
  // it. Later problems are gathered, and `ok` decides at the end whether the description is handed
  // out.
  std::optional<ArtDescription> Sprite(const json& s) {
    if (!s.is_object()) {
      Fail("", "must be an object");
      return std::nullopt;
    }
    CheckKeys(s, "", {"size", "pixelsPerUnit", "pivot", "border", "shapes", "icon", "label"});
    ArtDescription d;
    d.key = key;
    d.file = file;
    float size[2];
    if (!Numbers(s, "size", "", 2, size)) {
      if (ok) Fail("", "needs 'size': [width, height] in pixels");
      return std::nullopt;
    }
    // Wholeness is tested on the float, before the cast to int would cut 64.5 down to 64.
    if (size[0] < 1 || size[1] < 1 || size[0] > 4096 || size[1] > 4096 || size[0] != std::floor(size[0]) ||
        size[1] != std::floor(size[1])) {
      Fail("", "'size' must be whole numbers of pixels from 1 to 4096");
      return std::nullopt;
    }
    d.width = int(size[0]), d.height = int(size[1]);
    Number(s, "pixelsPerUnit", "", d.pixelsPerUnit);
    if (d.pixelsPerUnit <= 0) Fail("", "'pixelsPerUnit' must be above 0");
    float pv[2];
    if (Numbers(s, "pivot", "", 2, pv)) d.pivot = {pv[0], pv[1]};
    if (auto it = s.find("border"); it != s.end()) {
      if (it->is_number()) {
        // Stays 0 when the number is refused; the error is recorded by then and the sprite will be
        // dropped.
        float b = 0;
        Number(s, "border", "", b);
        d.border = {b, b, b, b};
      } else if (it->is_object()) {
        CheckKeys(*it, "border", {"left", "top", "right", "bottom"});
        Number(*it, "left", "border", d.border.left);
        Number(*it, "top", "border", d.border.top);
        Number(*it, "right", "border", d.border.right);
        Number(*it, "bottom", "border", d.border.bottom);
      } else {
        Fail("border", "must be a number or {left, top, right, bottom}");
      }
    }
    if (auto it = s.find("shapes"); it != s.end()) {
      if (!it->is_array()) {
        Fail("", "'shapes' must be a list");
      } else {
        int i = 1;
        // Shapes are numbered from 1 in messages, so the first entry of the list is "shape 1".
        for (const json& sh : *it) Shape(sh, i++, d);
      }
    }
    d.icon = Text(s, "icon", d.width, d.height, true);
    d.label = Text(s, "label", d.width, d.height, false);
    if (!ok) return std::nullopt;
    return d;
  }
};

}  // namespace

std::optional<Color> ParseArtColor(const std::string& text) {
  return ParseHtmlColor(text);
}

std::vector<ArtDescription> ParseArtFile(const std::string& text, const std::string& fileLabel,
                                         std::vector<std::string>& errors) {
  std::vector<ArtDescription> out;
  // A new reader for each key starts with `ok` true, so a faulty sprite is left out while the
  // others in the file are still returned.
  ForEachDescription(text, fileLabel, "sprites", "its drawing", errors, [&](const std::string& key, const json& value) {
    SpriteReader r{fileLabel, key, errors};
    if (auto d = r.Sprite(value)) out.push_back(std::move(*d));
  });
  return out;
}

}  // namespace eng
