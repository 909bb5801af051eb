// Loading and checking of menu_tour.json: the first-run tour of the main menu.
#include "content/MenuTourFile.h"

#include <string>

#include "content/Record.h"

namespace Content {

using nlohmann::json;

namespace {

const char* const kFile = MenuTour::FILE_NAME;

// Asking for both keys also marks them as read, which the unknown-key check relies on. A missing
// text is reported and comes back empty.
BilingualText ReadPair(Record& r) {
  BilingualText text;
  text.spanish = r.Text("spanish");
  text.english = r.Text("english");
  return text;
}

// The languages are tested separately, so a pair with both texts blank gives two problems under
// the same field.
void CheckPair(const BilingualText& text, const std::string& record, const std::string& field, Problems& problems) {
  if (Blank(text.spanish)) problems.push_back({kFile, record, field, "the Spanish text must not be empty"});
  if (Blank(text.english)) problems.push_back({kFile, record, field, "the English text must not be empty"});
}

// Reports a wrong list size against the file as a whole, with an empty record. A difference in
// either direction counts: 18 or 20 found where 19 are expected both fail.
void CheckCount(std::size_t found, int expected, const char* field, const char* what, Problems& problems) {
  if (int(found) != expected)
    problems.push_back({kFile, "", field,
                        "must hold " + std::to_string(expected) + " " + what + ", found " + std::to_string(found)});
}

}  // namespace

void LoadMenuTour(const json& root, GameContent& out, Problems& problems) {
  CheckTopLevelKeys(root, kFile, {"lines", "narrators", "panels", "masks", "nextButton", "prizeSound"}, problems);
  MenuTour& tour = out.menuTour;
  // Starts from an empty tour, since the lists below are filled by appending; without it a second
  // load into the same content would double them.
  tour = MenuTour{};
  ForEachListedRecord(root, kFile, "lines", "line", problems, [&](Record& r) { tour.lines.push_back(ReadPair(r)); });
  ForEachListedRecord(root, kFile, "narrators", "narrator", problems, [&](Record& r) {
    MenuTour::NarratorArt narrator;
    if (const json* name = r.Object("name")) {
      // The nested object gets its own Record, with " name" added to the label, so its problems
      // point at the name. It also keeps its own set of read keys and therefore needs its own
      // unknown-key check.
      Record n(problems, kFile, r.label() + " name", *name);
      narrator.name = ReadPair(n);
      n.CheckNoUnknownKeys();
    }
    narrator.sprite = r.Text("sprite");
    narrator.mouth = r.Text("mouth");
    tour.narrators.push_back(std::move(narrator));
  });
  ForEachListedRecord(root, kFile, "panels", "panel", problems, [&](Record& r) {
    const std::vector<float> at = r.FloatList("at");
    // A missing "at" gives an empty list, so it is reported both as missing and as not being [x,
    // y].
    if (at.size() != 2) r.Fail("at", "must be [x, y]");
    // A panel is added even when its position was refused, with a default vector, so the later
    // panels keep their index and the count check sees the true number.
    tour.panels.push_back({at.size() == 2 ? eng::Vector2{at[0], at[1]} : eng::Vector2{}});
  });
  ForEachListedRecord(root, kFile, "masks", "mask", problems, [&](Record& r) {
    MenuTour::MaskTarget mask;
    mask.scene = r.Text("scene");
    if (const json* names = r.Array("names")) {
      // Entries that are no strings are reported and skipped, while the other names of the mask
      // are kept in their order.
      for (const json& name : *names) {
        if (name.is_string())
          mask.names.push_back(name.get<std::string>());
        else
          r.Fail("names", "must hold element names");
      }
    }
    mask.performsAction = r.Bool("performsAction");
    tour.masks.push_back(std::move(mask));
  });
  if (root.is_object()) {
    // No unknown-key check on this record: it reads just two of the top-level keys and would
    // report the four lists as unknown. CheckTopLevelKeys has covered them already.
    Record top(problems, kFile, "", root);
    if (const json* next = top.Object("nextButton")) {
      Record r(problems, kFile, "nextButton", *next);
      tour.nextButton = ReadPair(r);
      r.CheckNoUnknownKeys();
    }
    tour.prizeSound = top.Text("prizeSound");
  }
}

void CheckMenuTour(const GameContent& content, Problems& problems) {
  const MenuTour& tour = content.menuTour;
  // A wrong count does not end the checking; the loops below run over the sizes found, not the
  // expected ones.
  CheckCount(tour.lines.size(), MenuTour::NUM_LINES, "lines", "lines", problems);
  CheckCount(tour.narrators.size(), MenuTour::NUM_NARRATORS, "narrators", "narrators", problems);
  CheckCount(tour.panels.size(), MenuTour::NUM_PANELS, "panels", "panels", problems);
  CheckCount(tour.masks.size(), MenuTour::NUM_MASKS, "masks", "masks", problems);
  for (std::size_t i = 0; i < tour.lines.size(); ++i) CheckPair(tour.lines[i], "line " + std::to_string(i), "", problems);
  for (std::size_t i = 0; i < tour.narrators.size(); ++i) {
    const std::string label = "narrator " + std::to_string(i);
    CheckPair(tour.narrators[i].name, label, "name", problems);
    if (Blank(tour.narrators[i].sprite)) problems.push_back({kFile, label, "sprite", "must not be empty"});
    if (Blank(tour.narrators[i].mouth)) problems.push_back({kFile, label, "mouth", "must not be empty"});
  }
  for (std::size_t i = 0; i < tour.masks.size(); ++i) {
    const std::string label = "mask " + std::to_string(i);
    const MenuTour::MaskTarget& mask = tour.masks[i];
    if (Blank(mask.scene)) problems.push_back({kFile, label, "scene", "must not be empty"});
    if (mask.names.empty()) problems.push_back({kFile, label, "names", "must name at least one element"});
    // A name made of the prefix mark alone is treated as empty too, since no text follows the
    // mark.
    for (const std::string& name : mask.names)
      if (Blank(name) || name == std::string(1, MenuTour::PREFIX_MARK))
        problems.push_back({kFile, label, "names", "an element name must not be empty"});
  }
  CheckPair(tour.nextButton, "", "nextButton", problems);
  if (Blank(tour.prizeSound)) problems.push_back({kFile, "", "prizeSound", "must not be empty"});
}

}  // namespace Content
