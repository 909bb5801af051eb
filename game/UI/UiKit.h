#pragma once
// Building blocks shared by every screen the game builds in code: placed UI
// objects, images, one- and two-language labels, buttons and the standard
// overlay canvas over the 1920x1080 reference screen.
#include <eng/core.h>
#include <eng/ui.h>

#include <functional>
#include <string>

class MultiLangTextController;

namespace ui {

// The reference screen every layout is authored for.
inline constexpr eng::Vector2 kReference{1920, 1080};

// The game's palette.
inline const eng::Color kBackdrop = eng::Color::FromBytes(24, 32, 48);
inline const eng::Color kPanel = eng::Color::FromBytes(38, 50, 74);
inline const eng::Color kPanelLight = eng::Color::FromBytes(64, 82, 118);
inline const eng::Color kAccent = eng::Color::FromBytes(232, 170, 48);
inline const eng::Color kGood = eng::Color::FromBytes(70, 170, 90);
inline const eng::Color kBad = eng::Color::FromBytes(190, 60, 50);
inline const eng::Color kInk = eng::Color::FromBytes(245, 240, 225);
inline const eng::Color kDarkInk = eng::Color::FromBytes(30, 30, 40);
inline const eng::Color kVeil = eng::Color{0, 0, 0, 0.57f};

// A UI object under `parent`, its centre `at` pixels from the parent's centre.
eng::GameObject* Node(const std::string& name, eng::GameObject* parent, eng::Vector2 at = {},
                      eng::Vector2 size = {100, 100});
// Anchors stretched over the parent, inset by `inset` on every side.
void Stretch(eng::GameObject* go, float inset = 0);
void Place(eng::GameObject* go, eng::Vector2 at, eng::Vector2 size);

eng::Image* AddImage(eng::GameObject* go, eng::Color color, const std::string& sprite = "");
// A plain text (for numbers and names that are the same in both languages).
eng::Text* AddText(eng::GameObject* go, const std::string& text, int fontSize,
                   eng::TextAnchor alignment = eng::TextAnchor::MiddleCenter, eng::Color color = kInk);
// A two-language label: the Spanish text is its own, the English one shows
// when the player's language is English.
MultiLangTextController* AddLabel(eng::GameObject* go, const std::string& spanish, const std::string& english,
                                  int fontSize, eng::TextAnchor alignment = eng::TextAnchor::MiddleCenter,
                                  eng::Color color = kInk);

// A two-language label that shrinks to fit its box (down to half its size).
MultiLangTextController* FittedLabel(eng::GameObject* go, const std::string& spanish, const std::string& english,
                                     int fontSize, eng::Color color = kInk,
                                     eng::TextAnchor alignment = eng::TextAnchor::MiddleCenter);
// A dark rim around the letters of the text on `go`, so light letters read on
// any face or picture.
eng::Outline* DarkRim(eng::GameObject* go);

// The label colour that reads on a button face: dark ink on the light faces
// (yellow, grey), light ink on every other.
eng::Color LabelColorFor(const std::string& face);

// A button with a face drawing ("ui/button_green", "_blue", "_red",
// "_yellow", "_grey", or any sprite key) and a two-language label child named
// "Text" coloured for its face (LabelColorFor; light letters carry a dark
// rim). `onClick` may be empty (wired later).
eng::Button* AddButton(const std::string& name, eng::GameObject* parent, eng::Vector2 at, eng::Vector2 size,
                       const std::string& spanish, const std::string& english,
                       std::function<void()> onClick = {}, const std::string& face = "ui/button_green",
                       int fontSize = 36);
// Makes `button` its screen's "back": Escape presses it while it is shown (the
// popup or screen opened last closes first). Returns the button.
eng::Button* AsBack(eng::Button* button);

// An overlay canvas scaled from the reference screen, drawn above lower
// sorting orders.
eng::GameObject* OverlayCanvas(const std::string& name, int sortingOrder = 0);
// A camera for a menu scene that draws only its backdrop colour.
eng::GameObject* MenuCamera(eng::Color background = kBackdrop);

// A scroll view made of `view` (placed by the caller): a "Viewport" child
// stretched over it, inset by `inset`, that clips the rows and takes the
// drags between them, and its "Content" child pinned to the start edge of
// the scroll direction (left for a horizontal list, top for a vertical one),
// spanning the viewport across and sized zero along the scroll direction.
// The content never leaves the view.
enum class ScrollAxis { Horizontal, Vertical };
struct ScrollView {
  eng::ScrollRect* scroll;
  eng::GameObject* content;
};
ScrollView MakeScrollView(eng::GameObject* view, ScrollAxis axis, float inset = 0);

// Lines the content's children up along the scroll direction and grows the
// content to hold them. `fillAcross` sizes every child to fill the content
// across the list (its own preferred size along it); otherwise children keep
// their own sizes.
struct Stacking {
  eng::RectOffset padding;
  float spacing = 0;
  eng::TextAnchor childAlignment = eng::TextAnchor::UpperLeft;
  bool fillAcross = false;
};
void StackContent(const ScrollView& view, const Stacking& stacking);

// The button click every screen plays.
void ClickSound();

// The text shown by a label or plain text: the language's one for labels.
std::string ShownText(eng::GameObject* go);

}  // namespace ui
