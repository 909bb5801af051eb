// Art descriptions: parsing, rasterizing, placeholders and PNG replacements.
#include <SDL.h>
#include <SDL_image.h>
#include <eng/render.h>

#include <filesystem>
#include <fstream>

#include "fixture.h"

namespace {

namespace fs = std::filesystem;

// Reads four bytes as red, green, blue, alpha, so the surface must have that byte layout, and x
// and y must lie inside it: nothing is checked here. Rows are pitch bytes apart, which may be more
// than width times 4. With a pitch of 160, pixel (30, 10) starts at byte 10 * 160 + 30 * 4 = 1720.
eng::Color PixelOf(SDL_Surface* s, int x, int y) {
  const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
  return eng::Color::FromBytes(p[0], p[1], p[2], p[3]);
}

// One faulty art file: a label for failure messages, the whole file as text, and a piece of the
// message the parser must give for it.
struct BadArt {
  const char* what;
  const char* json;
  const char* says;
};

class ArtErrors : public ::testing::TestWithParam<BadArt> {};

TEST_P(ArtErrors, NameTheFileTheKeyAndTheFault) {
  std::vector<std::string> errors;
  const auto sprites = eng::ParseArtFile(GetParam().json, "art/test.json", errors);
  EXPECT_TRUE(sprites.empty()) << GetParam().what;
  // Must stop the test, not just note the failure, since the lines below index the first error.
  ASSERT_FALSE(errors.empty()) << GetParam().what;
  EXPECT_NE(errors[0].find(GetParam().says), std::string::npos) << GetParam().what << ": " << errors[0];
  // A search with rfind from position 0 can only match at the very start, so this is a "begins
  // with" test: each message opens with the name passed to the parser.
  EXPECT_EQ(errors[0].rfind("art/test.json: ", 0), 0u) << errors[0];
}

// Messages name the sprite key and then the shape, counted from 1, while the path given for an
// out-of-range number counts from 0, as in shapes[0].rect[2]. There are two limits on size: 1e999
// does not fit a double and is refused wherever it stands, while 1e308 does fit and is stopped by
// the drawable range of plus or minus 1000000. The polygon point at 1000001 lies just one past
// that edge. A colour component of 1e308 is reported as a bad colour, not as a range fault.
INSTANTIATE_TEST_SUITE_P(
    Descriptions, ArtErrors,
    ::testing::Values(
        BadArt{"bad JSON", R"({"sprites": {"a": )", "not valid JSON"},
        BadArt{"no sprites object", R"({"sprite": {}})", "needs a \"sprites\" object"},
        BadArt{"unknown shape",
               R"({"sprites": {"units/Bad": {"size": [10, 10], "shapes": [{"type": "hexagon", "fill": "#fff"}]}}})",
               "units/Bad: shape 1: unknown shape type 'hexagon'"},
        BadArt{"no size", R"({"sprites": {"icons/NoSize": {"shapes": []}}})", "icons/NoSize: needs 'size'"},
        BadArt{"size zero", R"({"sprites": {"k": {"size": [0, 10]}}})", "k: 'size' must be whole numbers"},
        BadArt{
            "four-point triangle",
            R"({"sprites": {"k": {"size": [9, 9], "shapes": [{"type": "triangle", "points": [[0,0],[1,0],[1,1],[0,1]], "fill": "#000"}]}}})",
            "k: shape 1: a triangle needs exactly 3 points"},
        BadArt{"bad colour", R"({"sprites": {"k": {"size": [9, 9], "shapes": [{"type": "rect", "fill": "#GG0000"}]}}})",
               "k: shape 1: 'fill' is not a colour"},
        BadArt{"misspelt field",
               R"({"sprites": {"k": {"size": [9, 9], "shapes": [{"type": "circle", "colour": "#fff"}]}}})",
               "k: shape 1: unknown field 'colour'"},
        BadArt{"shape with no colour", R"({"sprites": {"k": {"size": [9, 9], "shapes": [{"type": "ellipse"}]}}})",
               "k: shape 1: needs a 'fill' or an 'outline'"},
        BadArt{"line with no colour",
               R"({"sprites": {"k": {"size": [9, 9], "shapes": [{"type": "line", "from": [0, 0], "to": [5, 5]}]}}})",
               "k: shape 1: a line needs a 'color'"},
        BadArt{"label without text", R"({"sprites": {"k": {"size": [9, 9], "label": {"size": 4}}}})",
               "k: label: needs 'text'"},
        // Numbers no drawing needs: refused before they reach the rasterizer.
        BadArt{
            "a number too large for a double",
            R"({"sprites": {"k": {"size": [9, 9], "shapes": [{"type": "rect", "rect": [0, 0, 1e999, 4], "fill": "#fff"}]}}})",
            "k: a number out of range (1e999) at shapes[0].rect[2]"},
        BadArt{
            "a rect far off the art",
            R"({"sprites": {"k": {"size": [9, 9], "shapes": [{"type": "rect", "rect": [1e308, 0, 4, 4], "fill": "#fff"}]}}})",
            "k: shape 1: 'rect' is out of the drawable range (-1000000 to 1000000)"},
        BadArt{
            "a radius of 2^63",
            R"({"sprites": {"k": {"size": [9, 9], "shapes": [{"type": "circle", "radius": 9223372036854775808, "fill": "#fff"}]}}})",
            "k: shape 1: 'radius' is out of the drawable range"},
        BadArt{
            "a centre far off",
            R"({"sprites": {"k": {"size": [9, 9], "shapes": [{"type": "ellipse", "center": [4, -1e7], "fill": "#fff"}]}}})",
            "k: shape 1: 'center' is out of the drawable range"},
        BadArt{
            "radii far too large",
            R"({"sprites": {"k": {"size": [9, 9], "shapes": [{"type": "ellipse", "radii": [1e300, 4], "fill": "#fff"}]}}})",
            "k: shape 1: 'radii' is out of the drawable range"},
        BadArt{
            "a polygon point far off",
            R"({"sprites": {"k": {"size": [9, 9], "shapes": [{"type": "polygon", "points": [[0, 0], [9, 0], [4, 1000001]], "fill": "#fff"}]}}})",
            "k: shape 1: 'points' is out of the drawable range"},
        BadArt{
            "a line end far off",
            R"({"sprites": {"k": {"size": [9, 9], "shapes": [{"type": "line", "from": [0, 0], "to": [-4e15, 1], "color": "#fff"}]}}})",
            "k: shape 1: 'to' is out of the drawable range"},
        BadArt{
            "a line width far too large",
            R"({"sprites": {"k": {"size": [9, 9], "shapes": [{"type": "line", "from": [0, 0], "to": [4, 1], "width": 1e20, "color": "#fff"}]}}})",
            "k: shape 1: 'width' is out of the drawable range"},
        BadArt{
            "an outline far too wide",
            R"({"sprites": {"k": {"size": [9, 9], "shapes": [{"type": "rect", "outline": "#fff", "outlineWidth": 1e39}]}}})",
            "k: shape 1: 'outlineWidth' is out of the drawable range"},
        BadArt{"a colour component far off",
               R"({"sprites": {"k": {"size": [9, 9], "shapes": [{"type": "rect", "fill": [1e308, 0, 0]}]}}})",
               "k: shape 1: 'fill' is not a colour"},
        BadArt{"a huge size", R"({"sprites": {"k": {"size": [1e308, 9]}}})", "k: 'size' is out of the drawable range"},
        BadArt{"a text far off", R"({"sprites": {"k": {"size": [9, 9], "icon": {"text": "A", "at": [1e30, 4]}}}})",
               "k: icon: 'at' is out of the drawable range"},
        BadArt{"a border far too wide", R"({"sprites": {"k": {"size": [9, 9], "border": 1e300}}})",
               "k: 'border' is out of the drawable range"}));

// A fault costs only the sprite it is in: the parser returns the sound ones and puts the messages
// in the errors vector, so a caller has to look at both.
TEST(ArtParse, AGoodSpriteBesideABadOneStillLoads) {
  std::vector<std::string> errors;
  const auto sprites = eng::ParseArtFile(R"({"sprites": {
      "good": {"size": [20, 10], "pixelsPerUnit": 50, "pivot": [0.5, 0],
               "shapes": [{"type": "rect", "fill": [255, 0, 0]}], "icon": "A"},
      "bad": {"size": [20, 10], "shapes": [{"type": "blob"}]}}})",
                                         "art/x.json", errors);
  ASSERT_EQ(sprites.size(), 1u);
  EXPECT_EQ(sprites[0].key, "good");
  EXPECT_EQ(sprites[0].width, 20);
  EXPECT_EQ(sprites[0].pixelsPerUnit, 50);
  EXPECT_EQ(sprites[0].pivot, (eng::Vector2{0.5f, 0}));
  ASSERT_TRUE(sprites[0].shapes[0].fill.has_value());
  // A colour may also be an array of components from 0 to 255; with no fourth one the alpha is
  // full, so [255, 0, 0] becomes (1, 0, 0, 1).
  EXPECT_EQ(*sprites[0].shapes[0].fill, (eng::Color{1, 0, 0, 1}));
  ASSERT_TRUE(sprites[0].icon.has_value());
  // The icon was given as a bare string, which is taken as its text.
  EXPECT_EQ(sprites[0].icon->text, "A");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("bad: shape 1"), std::string::npos);
}

// Three digits stand for doubled ones, so #F00 is #FF0000. An eighth-digit form adds alpha: 80 in
// hex is 128. Anything else, such as five digits, an unknown name or no text at all, gives an
// empty optional rather than a fallback colour, so the caller can report it.
TEST(ArtParse, Colours) {
  EXPECT_EQ(eng::ParseArtColor("#F00"), (eng::Color{1, 0, 0, 1}));
  EXPECT_EQ(eng::ParseArtColor("#00FF0080"), eng::Color::FromBytes(0, 255, 0, 128));
  EXPECT_EQ(eng::ParseArtColor("#336699"), eng::Color::FromBytes(0x33, 0x66, 0x99));
  EXPECT_EQ(eng::ParseArtColor("white"), (eng::Color{1, 1, 1, 1}));
  EXPECT_FALSE(eng::ParseArtColor("#12345").has_value());
  EXPECT_FALSE(eng::ParseArtColor("chartreuse-ish").has_value());
  EXPECT_FALSE(eng::ParseArtColor("").has_value());
}

TEST_F(RenderTest, TheSharedArtFileLoadsCleanly) {
  eng::ArtLibrary lib;
  lib.SetDataDirectory(VELLMORA_TEST_DATA_DIR);
  // The text after << is only evaluated when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(lib.problems().empty()) << lib.problems().front();
  for (const char* key : {"ui/panel", "ui/button_green", "ui/button_blue", "ui/button_red", "icons/coin", "icons/gem",
                          "icons/star", "ui/arrow_right", "ui/close"}) {
    EXPECT_TRUE(lib.Has(key)) << key;
    const eng::ArtImage& img = lib.Get(key);
    // Get hands out a picture even for a key it does not know, so getting an image proves nothing
    // by itself; the placeholder flag tells the two apart.
    EXPECT_FALSE(img.placeholder) << key;
    EXPECT_GT(img.width, 0) << key;
  }
  // This list comes from the fixture, not from the library. It is checked after the loop so that
  // anything reported while the art was being drawn counts too.
  EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST_F(RenderTest, ShapesRasterizeWithTheirColoursOnce) {
  eng::ArtLibrary lib;
  // The rect gives no position or size and so covers the whole 40 by 20 art. The circle spans x
  // from 25 to 35 and y from 5 to 15, and comes second in the list, so it is painted over the
  // rect.
  ASSERT_TRUE(lib.AddDescriptions(R"({"sprites": {"test/box": {"size": [40, 20], "shapes": [
      {"type": "rect", "fill": "#0000FF", "outline": "#FFFF00", "outlineWidth": 4},
      {"type": "circle", "center": [30, 10], "radius": 5, "fill": "#FF0000"}]}}})",
                                  "art/t.json")
                  .empty());
  const eng::ArtImage& img = lib.Get("test/box");
  ASSERT_NE(img.surface, nullptr);
  EXPECT_EQ(img.width, 40);
  EXPECT_EQ(img.height, 20);
  EXPECT_TRUE(NearColor(PixelOf(img.surface, 10, 10), {0, 0, 1, 1}));  // fill
  // The outline is 4 wide and lies within the art, so x = 1 falls in the band, while x = 10 above
  // is well past it.
  EXPECT_TRUE(NearColor(PixelOf(img.surface, 1, 10), {1, 1, 0, 1}));   // outline, inside the edge
  EXPECT_TRUE(NearColor(PixelOf(img.surface, 30, 10), {1, 0, 0, 1}));  // the circle over it
  lib.Get("test/box");
  // The second Get must return the drawing already made. The count is read before the next sprite
  // is added, as drawing that one would raise it.
  EXPECT_EQ(lib.rasterizedCount(), 1);
  // Outside a circle the art stays transparent.
  ASSERT_TRUE(lib.AddDescriptions(
                     R"({"sprites": {"test/dot": {"size": [20, 20], "shapes": [{"type": "circle", "fill": "#fff"}]}}})",
                     "art/t2.json")
                  .empty());
  // With no centre or radius the circle sits in the middle of the art. The corner is about 14
  // pixels from the centre at (10, 10), more than the 10 that fit in a 20 by 20 art, so nothing is
  // painted there.
  EXPECT_EQ(PixelOf(lib.Get("test/dot").surface, 0, 0).a, 0);
  EXPECT_TRUE(NearColor(PixelOf(lib.Get("test/dot").surface, 10, 10), {1, 1, 1, 1}));
}

TEST_F(RenderTest, UnknownKeysGetAPlaceholderAndAreReportedOnce) {
  eng::ArtLibrary lib;
  // An unknown key still gives a surface that can be drawn, so a caller need not test for null;
  // the fault shows as a visible checker and one reported problem.
  const eng::ArtImage& img = lib.Get("units/Onager");
  EXPECT_TRUE(img.placeholder);
  ASSERT_NE(img.surface, nullptr);
  EXPECT_TRUE(NearColor(PixelOf(img.surface, 2, 2), {1, 0, 1, 1}));  // magenta checker
  // Asked again so that a report per call, which would flood the log when a sprite is drawn each
  // frame, would raise the count below to 2.
  lib.Get("units/Onager");
  EXPECT_EQ(CountProblemsContaining("units/Onager"), 1);
  // Handing out the placeholder must not register the key: Has still answers whether real art
  // exists.
  EXPECT_FALSE(lib.Has("units/Onager"));
}

TEST_F(RenderTest, APngUnderTheKeyReplacesTheDrawing) {
  const fs::path dir = ScratchDir("art-png");
  // Cleared first as well as last, because an ASSERT that fails leaves the test at once and skips
  // the removal at the end.
  fs::remove_all(dir);
  // The slash in a key is a folder below art, so units/Knight is looked for at
  // art/units/Knight.png.
  fs::create_directories(dir / "art" / "units");
  {
    // Size and colour both differ from the description below (30 by 12 and green, against 100 by
    // 100 and blue), so either one shows which source was used.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 30, 12, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 200, 0, 255));
    ASSERT_EQ(IMG_SavePNG(s, (dir / "art" / "units" / "Knight.png").string().c_str()), 0);
    SDL_FreeSurface(s);
  }
  eng::ArtLibrary lib;
  lib.SetDataDirectory(dir);
  ASSERT_TRUE(lib.AddDescriptions(R"({"sprites": {"units/Knight": {"size": [100, 100], "pixelsPerUnit": 50,
      "shapes": [{"type": "rect", "fill": "#0000FF"}]}}})",
                                  "art/units.json")
                  .empty());
  // Asked before any Get: the size already comes from the PNG, not from the 100 by 100 in the
  // description, so layout and drawing agree.
  EXPECT_EQ(lib.SizeOf("units/Knight"), (eng::Vector2{30, 12}));
  const eng::ArtImage& img = lib.Get("units/Knight");
  EXPECT_TRUE(img.fromPng);
  // The description was accepted but its shapes were never drawn, since the PNG took their place.
  EXPECT_EQ(lib.rasterizedCount(), 0);
  EXPECT_TRUE(NearColor(PixelOf(img.surface, 5, 5), eng::Color::FromBytes(0, 200, 0)));
  EXPECT_EQ(img.pixelsPerUnit, 50);  // the description's other settings still hold
  fs::remove_all(dir);
}

TEST_F(RenderTest, ASpritesWorldSizeIsItsArtSizeOverPixelsPerUnit) {
  // The renderer below is given only a key, not a library, so the descriptions have to go into the
  // default one.
  ASSERT_TRUE(
      eng::ArtLibrary::Default()
          .AddDescriptions(
              R"({"sprites": {"test/world-size": {"size": [250, 50], "shapes": [{"type": "rect", "fill": "#fff"}]},
                                                   "test/world-size-ppu": {"size": [250, 50], "pixelsPerUnit": 25, "shapes": [{"type": "rect", "fill": "#fff"}]}}})",
              "art/test.json")
          .empty());
  auto* s = eng::GameObject::Create("s")->AddComponent<eng::SpriteRenderer>("test/world-size");
  // No pixelsPerUnit is given, and the result shows a default of 100: 250 / 100 = 2.5 and 50 / 100
  // = 0.5.
  EXPECT_EQ(s->spriteWorldSize(), (eng::Vector2{2.5f, 0.5f}));
  // Changing the key is enough: the size is worked out from the current sprite, here 250 / 25 = 10
  // and 50 / 25 = 2, and no refresh call is needed.
  s->sprite = "test/world-size-ppu";
  EXPECT_EQ(s->spriteWorldSize(), (eng::Vector2{10, 2}));
}

}  // namespace

namespace {

// An art folder with one hostile entry of each kind beside sound files: the
// library names each, draws the rest and gives the refused keys placeholders.
TEST_F(RenderTest, HostileArtFilesAreNamedAndTheRestStillDraws) {
  const fs::path dir = ScratchDir("hostile-art");
  fs::remove_all(dir);
  fs::create_directories(dir / "art");
  // The stream is a temporary, destroyed at the end of the statement, so each file is flushed and
  // closed before the library reads the folder.
  auto write = [&](const char* name, const std::string& text) { std::ofstream(dir / "art" / name) << text; };
  write("good.json", R"({"sprites": {"good": {"size": [8, 8], "shapes": [{"type": "rect", "fill": "#f00"}]}}})");
  // One sprite with a bad number and a sound one in the same file: the refusal has to stop at the
  // sprite and leave its neighbour usable.
  write("huge.json", R"({"sprites": {"huge": {"size": [8, 8], "pixelsPerUnit": 1e999},
                                     "beside": {"size": [8, 8], "shapes": [{"type": "rect", "fill": "#0f0"}]}}})");
  write(
      "far.json",
      R"({"sprites": {"far": {"size": [8, 8], "shapes": [{"type": "circle", "center": [1e308, 9223372036854775808], "fill": "#f00"}]}}})");
  // A link may be made before its target exists. Once both are in place each leads to the other,
  // so opening either one fails in the system and not in the JSON parser.
  fs::create_symlink(dir / "art" / "loop_b.json", dir / "art" / "loop_a.json");
  fs::create_symlink(dir / "art" / "loop_a.json", dir / "art" / "loop_b.json");
  fs::create_symlink(dir / "art" / "nowhere", dir / "art" / "dangling.json");

  eng::ArtLibrary lib;
  lib.SetDataDirectory(dir);
  struct Expected {
    const char* starts;
    const char* says;
  };
  // Compared index by index, so the order matters: the problems come sorted by file name. A new
  // faulty file needs its entry at its place in that order. good.json adds none.
  const Expected expected[] = {
      {"art/dangling.json: cannot be read (", "no such file"},
      {"art/far.json: far: shape 1: 'center' is out of the drawable range", ""},
      {"art/huge.json: huge: a number out of range (1e999) at pixelsPerUnit", ""},
      {"art/loop_a.json: cannot be read (", "Too many levels of symbolic links"},
      {"art/loop_b.json: cannot be read (", "Too many levels of symbolic links"},
  };
  const std::vector<std::string>& found = lib.problems();
  // Stops the test on a different count, because the loop below uses the same index for both
  // lists.
  ASSERT_EQ(found.size(), std::size(expected)) << ::testing::PrintToString(found);
  for (std::size_t i = 0; i < found.size(); ++i) {
    EXPECT_EQ(found[i].rfind(expected[i].starts, 0), 0u) << found[i];
    EXPECT_NE(found[i].find(expected[i].says), std::string::npos) << found[i];
    // Each problem must be both kept in the library's own list and logged, and logged a single
    // time.
    EXPECT_EQ(CountProblemsContaining(found[i]), 1) << "logged once: " << found[i];
  }
  EXPECT_TRUE(NearColor(PixelOf(lib.Get("good").surface, 4, 4), eng::Color{1, 0, 0, 1}));
  EXPECT_TRUE(NearColor(PixelOf(lib.Get("beside").surface, 4, 4), eng::Color{0, 1, 0, 1}));
  for (const char* refused : {"huge", "far"}) {
    // The two lookups differ for a refused key: Find returns null, so a caller can tell that the
    // art is missing, while Get gives the placeholder to draw.
    EXPECT_EQ(lib.Find(refused), nullptr) << refused;
    EXPECT_TRUE(lib.Get(refused).placeholder) << refused;
  }
  fs::remove_all(dir);
}

}  // namespace
