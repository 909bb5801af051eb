// Loading and checking of map_styles.json (the campaign map's looks).
#include "content/MapStylesFile.h"

#include <cctype>
#include <cmath>
#include <set>
#include <string>

#include "Scriptables/Levels.h"
#include "Scriptables/MapStyle.h"
#include "Utils/ConstantsDM.h"
#include "content/Record.h"

namespace Content {

using nlohmann::json;

namespace {

// Loads the looks of the campaign map and its motivation texts, then checks that each style's path
// can be drawn and seen. Loading keeps every entry, even a faulty one, and leaves judgement of the
// values to CheckMapStyles. That check also depends on the campaign: which stops are levels
// follows from the spin-wheel and knife-game positions in Levels, so levels.json should be loaded
// before it runs. Those level stops are then compared with the part of the map in view when it
// opens on each of them.
const char* const kFile = "map_styles.json";
// Stops closer than this along the path would cover each other.
constexpr float kMinStopGap = 100;
constexpr float kMaxWidth = 20000;

// Rounds to the nearest whole number, for messages only: 99.6 is shown as "100", while the
// comparisons use the exact value.
std::string Num(float v) { return std::to_string(static_cast<int>(std::lround(v))); }

bool IsHexColour(const std::string& s) {
  if (s.size() != 7 || s[0] != '#') return false;
  // Hex digits of either case pass. The cast is needed because isxdigit is undefined for negative
  // values, which a plain char can hold.
  for (size_t i = 1; i < s.size(); ++i)
    if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
  return true;
}

std::vector<MapStyle::Stop> ReadStops(Record& r) {
  std::vector<MapStyle::Stop> stops;
  const json* list = r.Array("stops");
  if (!list) return stops;
  for (size_t i = 0; i < list->size(); ++i) {
    const json& item = (*list)[i];
    // The order matters: the entry must be known to be an array of exactly two before item[0] and
    // item[1] are read.
    if (!item.is_array() || item.size() != 2 || !item[0].is_number() || !item[1].is_number()) {
      r.Fail("stops", "stop " + std::to_string(i) + " must be a pair of numbers [x, y]");
      continue;
    }
    stops.push_back({item[0].get<float>(), item[1].get<float>()});
  }
  return stops;
}

// The map positions of the level stops, in path order (26 of 35).
std::vector<int> LevelStopPositions(const Levels& levels) {
  // The index is the level's place within its world and the value is its map position. If position
  // 2 is the first special stop, the list begins 0, 1, 3, so the third level sits at stop 3.
  std::vector<int> out;
  for (int i = 0; i < Levels::MAP_STOPS_PER_WORLD; ++i)
    if (!levels.IsSpinWheelButton(i) && !levels.IsKnivesButton(i)) out.push_back(i);
  return out;
}

void CheckStyle(const MapStyle& style, const std::string& record, const std::vector<int>& levelStops,
                Problems& problems) {
  auto fail = [&](const std::string& field, const std::string& message) {
    problems.push_back({kFile, record, field, message});
  };
  if (style.name.empty()) fail("name", "must not be empty");
  if (style.nameES.empty()) fail("nameES", "must not be empty");
  if (style.backdrop.empty()) fail("backdrop", "must not be empty");
  if (!IsHexColour(style.ground)) fail("ground", "must be a colour \"#RRGGBB\", found \"" + style.ground + "\"");
  if (style.width < MapStyle::VIEW_WIDTH || style.width > kMaxWidth) {
    fail("width", "must lie between " + Num(MapStyle::VIEW_WIDTH) + " and " + Num(kMaxWidth) + " pixels, found " +
                      Num(style.width));
    return;  // the positions cannot be judged against a wrong width
  }
  const int count = static_cast<int>(style.stops.size());
  if (count != Levels::MAP_STOPS_PER_WORLD) {
    fail("stops", "must hold " + std::to_string(Levels::MAP_STOPS_PER_WORLD) + " stops, found " +
                      std::to_string(count));
    // The code below indexes stops by map position, up to the last one of the world, so it may run
    // only with the exact number present.
    return;
  }
  // The margin on all four sides keeps the whole disc of a stop inside the map, not just its
  // centre.
  const float r = MapStyle::STOP_RADIUS;
  for (int i = 0; i < count; ++i) {
    const MapStyle::Stop& s = style.stops[static_cast<size_t>(i)];
    const std::string where = "stop " + std::to_string(i) + " at (" + Num(s.x) + ", " + Num(s.y) + ")";
    if (s.x < r || s.x > style.width - r || s.y < r || s.y > MapStyle::MAP_HEIGHT - r)
      fail("stops", where + " lies outside the map (" + Num(r) + " to " + Num(style.width - r) + " across, " +
                        Num(r) + " to " + Num(MapStyle::MAP_HEIGHT - r) + " up)");
    if (i == 0) continue;
    const MapStyle::Stop& prev = style.stops[static_cast<size_t>(i - 1)];
    // The gap is measured only when the order is right, so a pair of neighbours gives at most one
    // of these two problems. From (100, 100) to (160, 180) is 60 across and 80 up, a distance of
    // exactly 100, which passes.
    if (s.x <= prev.x) {
      fail("stops", where + " is not to the right of stop " + std::to_string(i - 1) +
                        " (the path runs from left to right in path order)");
    } else if (std::hypot(s.x - prev.x, s.y - prev.y) < kMinStopGap) {
      fail("stops", where + " is closer than " + Num(kMinStopGap) + " pixels to stop " + std::to_string(i - 1));
    }
  }
  // The map opens where the highest unlocked level's stop can be seen.
  for (size_t p = 0; p < levelStops.size(); ++p) {
    const int stop = levelStops[p];
    const float x = style.stops[static_cast<size_t>(stop)].x;
    // The opening scroll is used as a fraction of the distance the view can travel: at 0.5, with a
    // map 2000 wider than the view, the left edge lies at 1000. It is asked for by the level's
    // place p, not by its map position.
    const float left = MapStyle::OpeningScroll(static_cast<int>(p)) * (style.width - MapStyle::VIEW_WIDTH);
    if (x < left + r || x > left + MapStyle::VIEW_WIDTH - r)
      fail("stops", "stop " + std::to_string(stop) + " (level " + std::to_string(p + 1) + ", x " + Num(x) +
                        ") is off screen when the map opens on that level (it shows " + Num(left) + " to " +
                        Num(left + MapStyle::VIEW_WIDTH) + ")");
  }
}

}  // namespace

void LoadMapStyles(const json& root, GameContent& out, Problems& problems) {
  CheckTopLevelKeys(root, kFile, {"styles", "motivationTexts"}, problems);
  if (const json* list = ReadList(root, kFile, "styles", problems)) {
    for (size_t i = 0; i < list->size(); ++i) {
      Record r(problems, kFile, IndexLabel(static_cast<int>(i)), (*list)[i]);
      // The entry is stored whatever its problems, so its index here matches the one in the JSON
      // and the check pass labels the same style.
      MapStyle style;
      style.name = r.Text("name");
      style.nameES = r.Text("nameES");
      style.width = r.Float("width");
      style.ground = r.Text("ground");
      style.backdrop = r.Text("backdrop");
      style.stops = ReadStops(r);
      r.CheckNoUnknownKeys();
      out.mapStyles.push_back(std::move(style));
    }
  }
  if (const json* list = ReadList(root, kFile, "motivationTexts", problems)) {
    for (size_t i = 0; i < list->size(); ++i) {
      Record r(problems, kFile, "motivation text " + IndexLabel(static_cast<int>(i)), (*list)[i]);
      MapMotivationText text;
      text.textES = r.Text("textES");
      text.textEN = r.Text("textEN");
      r.CheckNoUnknownKeys();
      out.mapMotivationTexts.push_back(std::move(text));
    }
  }
}

void CheckMapStyles(const GameContent& content, Problems& problems) {
  const auto& styles = content.mapStyles;
  if (static_cast<int>(styles.size()) != MapStyle::NUM_STYLES)
    problems.push_back({kFile, "", "styles",
                        "must hold " + std::to_string(MapStyle::NUM_STYLES) + " map styles, found " +
                            std::to_string(styles.size())});
  // The kinds of the stops come with the campaign; its defaults without it.
  const Levels defaults;
  // Both choices are existing const objects, so the reference binds to one of them without a copy;
  // the default Levels is a named local so that it outlives this line.
  const Levels& levels = content.Loaded("levels.json") ? content.levels : defaults;
  const std::vector<int> levelStops = LevelStopPositions(levels);
  std::set<std::string> names;
  for (size_t i = 0; i < styles.size(); ++i) {
    const std::string record = IndexLabel(static_cast<int>(i));
    if (!styles[i].name.empty() && !names.insert(styles[i].name).second)
      problems.push_back({kFile, record, "name", "\"" + styles[i].name + "\" names another style too"});
    CheckStyle(styles[i], record, levelStops, problems);
  }
  const auto& texts = content.mapMotivationTexts;
  if (static_cast<int>(texts.size()) != ConstantsDM::NUM_WORLDS)
    problems.push_back({kFile, "", "motivationTexts",
                        "must hold one text per world (" + std::to_string(ConstantsDM::NUM_WORLDS) + "), found " +
                            std::to_string(texts.size())});
  for (size_t i = 0; i < texts.size(); ++i) {
    const std::string record = "motivation text " + IndexLabel(static_cast<int>(i));
    // Each language is checked separately, so a text lacking both gives two problems.
    if (texts[i].textES.empty()) problems.push_back({kFile, record, "textES", "must not be empty"});
    if (texts[i].textEN.empty()) problems.push_back({kFile, record, "textEN", "must not be empty"});
  }
}

}  // namespace Content
