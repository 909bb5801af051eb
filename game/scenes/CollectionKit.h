#pragma once
// Pieces shared by the collection screens (army, spell cards, fortress,
// training rooms, shops, rewards): the screen's canvas and full-screen frame
// (backdrop, title, close button), the message panel and anchored, pictured
// and bold UI objects on top of the ones of UI/UiKit.h.
#include <eng/core.h>
#include <eng/ui.h>

#include <functional>
#include <optional>
#include <string>

namespace scenes::collection {

// Where every collection screen's canvas draws: over the menu and its
// currency bar (20), under the first-run menu tour (200).
inline constexpr int kScreenSortingOrder = 50;

// Called first by a screen's builder: makes the game's state when there is
// none and, when the screen is opened on its own (tools, tests: it is the
// only scene loaded), a camera to draw on. True when opened on its own.
bool PrepareScreen();

// A screen's overlay canvas, drawn at kScreenSortingOrder, that keeps the
// whole reference screen in view on any window shape; hidden, so that the
// screen starts only once its builder has set every field and shows it.
eng::GameObject* ScreenCanvas(const std::string& name);

// Anchored at a point of the parent (fractions of its size), its pivot there
// too unless given.
eng::GameObject* Anchored(const std::string& name, eng::GameObject* parent, eng::Vector2 anchor, eng::Vector2 at,
                          eng::Vector2 size, std::optional<eng::Vector2> pivot = {});
// A picture that keeps its proportions and lets taps through.
eng::Image* Picture(eng::GameObject* go, const std::string& sprite);
// A panel drawing stretched by its border.
eng::Image* Sliced(eng::GameObject* go, const std::string& sprite);
eng::Text* Bold(eng::Text* text);

// The backdrop that covers what lies below (and takes its taps), the
// two-language title in the top-left corner and the close button
// "ButtonClose" in the top-right one.
void ScreenFrame(eng::GameObject* canvas, const std::string& titleES, const std::string& titleEN,
                 std::function<void()> onClose);

// A title and a body on a panel over a veil, with a red "ButtonClose" that
// hides it (and answers Escape); the root, stretched over `parent` and hidden.
eng::GameObject* MessagePanel(const std::string& name, eng::GameObject* parent, const std::string& titleES,
                              const std::string& titleEN, const std::string& bodyES, const std::string& bodyEN);

}  // namespace scenes::collection
