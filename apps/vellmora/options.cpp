/*
 * Turns the command line into an Options value and holds the matching help text. The words are
 * read once from left to right, and an option with a value takes the word after it. The first
 * mistake ends the parse with nullopt and a message for the caller to print. Only the form of the
 * values is judged here; whether a scene or level exists is found out later, when the program
 * tries to open it.
 */
#include "options.h"

#include <charconv>

// The NDEBUG block here and the one in ParseOptions belong together: with NDEBUG defined the help
// omits --testing-panel and the parser calls it an unknown option.
const char* Usage() {
  return "usage: vellmora [options]\n"
         "  --headless          run without a window (no display or sound needed)\n"
         "  --frames N          run N frames, then exit\n"
         "  --data-dir DIR      folder for the save file and settings\n"
         "                      (default $XDG_DATA_HOME/vellmora or ~/.local/share/vellmora)\n"
         "  --lang es|en        play in Spanish or English (default: the system language)\n"
         "  --scene NAME        start in another registered scene\n"
         "  --battle N          open the campaign battle of level index N (0 to 467)\n"
         "  --list-scenes       print the registered scene names and exit\n"
         "  --print-scene       on exit, print the active scene's name as 'scene: NAME'\n"
         "  --assets DIR        read the data assets from DIR\n"
         "  --screenshot FILE   write the last frame drawn to FILE (PNG) before exiting\n"
#ifndef NDEBUG
         "  --testing-panel     (debug builds) open the main menu's testing panel\n"
#endif
         "  --from-notification the game was opened from one of its reminders\n"
         "  --show-reminder TITLE TEXT  show one reminder on the desktop and wait (run by its timer)\n"
         "  --help              show this help\n";
}

// Expects the arguments without the program name. `error` is written only on failure. An option
// given twice keeps its last value.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
  Options o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moves i onto the value so the loop skips it. It takes any word, even one that starts with
    // dashes.
    auto value = [&](const char* what) -> std::optional<std::string> {
      if (i + 1 >= args.size()) {
        error = a + " needs " + what;
        return std::nullopt;
      }
      return args[++i];
    };
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--list-scenes") {
      o.listScenes = true;
    } else if (a == "--print-scene") {
      o.printScene = true;
#ifndef NDEBUG
    } else if (a == "--testing-panel") {
      o.testingPanel = true;
#endif
    } else if (a == "--from-notification") {
      o.fromNotification = true;
    } else if (a == "--show-reminder") {
      auto title = value("a title and a text");
      if (!title) return std::nullopt;
      auto text = value("a title and a text");
      if (!text) return std::nullopt;
      o.showReminder = true;
      o.reminderTitle = *title;
      o.reminderText = *text;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--frames") {
      auto v = value("a number of frames");
      if (!v) return std::nullopt;
      int n = 0;
      auto [p, ec] = std::from_chars(v->data(), v->data() + v->size(), n);
      // Three tests, because from_chars stops quietly at the first character it cannot use: ec
      // catches text without a number or one too big for int, p catches leftovers as in "12x", and
      // n < 0 keeps out -1, which means "until the window closes".
      if (ec != std::errc() || p != v->data() + v->size() || n < 0) {
        error = "--frames needs a whole number of frames, not '" + *v + "'";
        return std::nullopt;
      }
      o.frames = n;
    } else if (a == "--battle") {
      auto v = value("a level number");
      if (!v) return std::nullopt;
      int n = 0;
      auto [p, ec] = std::from_chars(v->data(), v->data() + v->size(), n);
      // Negative values are refused because -1 stands for no battle. No upper limit is tested
      // here.
      if (ec != std::errc() || p != v->data() + v->size() || n < 0) {
        error = "--battle needs a level index from 0, not '" + *v + "'";
        return std::nullopt;
      }
      o.battle = n;
    } else if (a == "--screenshot") {
      auto v = value("a PNG file name");
      if (!v) return std::nullopt;
      // An empty name in Options means no screenshot, so accepting one would silently drop the
      // request.
      if (v->empty()) {
        error = "--screenshot needs a file name";
        return std::nullopt;
      }
      o.screenshot = *v;
    } else if (a == "--data-dir" || a == "--scene" || a == "--assets" || a == "--lang") {
      auto v = value(a == "--lang" ? "es or en" : a == "--scene" ? "a scene name" : "a folder");
      if (!v) return std::nullopt;
      if (v->empty()) {
        error = a + " needs a value";
        return std::nullopt;
      }
      if (a == "--lang" && *v != "es" && *v != "en") {
        error = "--lang takes es or en, not '" + *v + "'";
        return std::nullopt;
      }
      (a == "--data-dir" ? o.dataDir : a == "--scene" ? o.scene : a == "--assets" ? o.assets : o.lang) = *v;
    } else {
      error = "unknown option '" + a + "'";
      return std::nullopt;
    }
  }
  // Tested after the loop so that it holds in either order.
  if (o.battle >= 0 && !o.scene.empty()) {
    error = "--battle and --scene do not go together";
    return std::nullopt;
  }
  return o;
}
