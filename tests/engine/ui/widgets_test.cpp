/*
 * Drives sliders, toggles, input fields and scroll views both through their setters and through
 * simulated taps, drags and typing, then checks the value, the visible parts and the change
 * events. Each test builds its tree on the 1000x500 screen, and the pointer positions are screen
 * coordinates worked out from where the widgets sit. Listeners are added only after the starting
 * state is set where the events are counted exactly, so setup does not add to the count. Typed
 * text and keys wait for the next engine step, which is why a step stands between pushing them and
 * checking the result.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ui_fixture.h"

namespace uitest {
namespace {

// The middle of the 1000x500 screen, where a widget placed at {0, 0} on the canvas has its centre.
constexpr Vector2 kCenter{500, 250};

// The events field is how many change events the one SetValue call must raise; 0 means that the
// value was already the expected one.
struct SliderCase {
  float min, max;
  bool whole;
  float input, expected;
  int events;
};

class SliderValues : public UiFixture, public ::testing::WithParamInterface<SliderCase> {};

TEST_P(SliderValues, ClampedAndRounded) {
  const SliderCase& c = GetParam();
  Slider* s = MakeRect("Slider", MakeCanvas(), {0, 0}, {200, 20})->AddComponent<Slider>();
  s->SetMinValue(c.min);
  s->SetMaxValue(c.max);
  s->SetWholeNumbers(c.whole);
  std::vector<float> seen;
  // Added after the range is set, because the range can move the value by itself: a minimum of 5
  // has already lifted it to 5 in the last case, and the NaN then leaves it there without an
  // event.
  s->onValueChanged.AddListener([&](float v) { seen.push_back(v); });
  s->SetValue(c.input);
  EXPECT_FLOAT_EQ(s->value(), c.expected);
  EXPECT_EQ(int(seen.size()), c.events);
  // Cases without an event leave the list empty, and back() must not be called on an empty vector.
  if (!seen.empty()) {
    EXPECT_FLOAT_EQ(seen.back(), c.expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SliderValues,
                         ::testing::Values(SliderCase{0, 1, false, 0.5f, 0.5f, 1}, SliderCase{0, 1, false, 2, 1, 1},
                                           SliderCase{0, 1, false, -1, 0, 0},  // already 0: no change, no event
                                           SliderCase{0, 10, true, 3.4f, 3, 1}, SliderCase{0, 10, true, 3.6f, 4, 1},
                                           SliderCase{0, 10, true, 12.7f, 10, 1}, SliderCase{-1, 1, false, 0.25f, 0.25f, 1},
                                           SliderCase{5, 10, false, std::numeric_limits<float>::quiet_NaN(), 5, 0}));

using WidgetTest = UiFixture;

TEST_F(WidgetTest, SliderRangeChangesReclampAndMoveTheFill) {
  GameObject* canvas = MakeCanvas();
  GameObject* go = MakeRect("Slider", canvas, {0, 0}, {200, 20});
  auto* s = go->AddComponent<Slider>();
  GameObject* area = CreateUiObject("FillArea", go);
  area->GetComponent<RectTransform>()->SetAnchors({0, 0}, {1, 1});
  area->GetComponent<RectTransform>()->SetSizeDelta({0, 0});
  GameObject* fill = CreateUiObject("Fill", area);
  s->fillRect = fill->GetComponent<RectTransform>();
  s->SetMaxValue(10);
  s->SetValue(8);
  int events = 0;
  s->onValueChanged.AddListener([&](float) { ++events; });
  // The value 8 no longer fits, so it drops to 5, and that counts as a change like any other.
  s->SetMaxValue(5);
  EXPECT_FLOAT_EQ(s->value(), 5);
  EXPECT_EQ(events, 1);
  // Half of the range 0 to 5, so the fill's right anchor stands halfway across its area.
  s->SetValue(2.5f);
  EXPECT_FLOAT_EQ(s->normalizedValue(), 0.5f);
  EXPECT_EQ(fill->GetComponent<RectTransform>()->anchorMax(), (Vector2{0.5f, 1}));
}

// The value is the pointer's share of the slider's width: a tap at 550 is 150 of 200, which gives
// 0.75. A drag that leaves the slider keeps control and stops at the end of the range.
TEST_F(WidgetTest, SliderFollowsThePointer) {
  GameObject* canvas = MakeCanvas();
  GameObject* go = MakeRect("Slider", canvas, {0, 0}, {200, 20});  // x 400..600
  go->AddComponent<Image>();
  auto* s = go->AddComponent<Slider>();
  UiTest::Tap({550, 250});
  EXPECT_FLOAT_EQ(s->value(), 0.75f);
  UiTest::Drag({550, 250}, {900, 250}, 3);
  EXPECT_FLOAT_EQ(s->value(), 1);
  s->SetMaxValue(4);
  s->SetWholeNumbers(true);
  UiTest::Tap({455, 250});  // 0.275 of 4 = 1.1
  EXPECT_FLOAT_EQ(s->value(), 1);
  // At 590 an active slider would go to 0.95 * 4 = 3.8, rounded to 4, so an unchanged 1 shows that
  // the tap was ignored.
  s->interactable = false;
  UiTest::Tap({590, 250});
  EXPECT_FLOAT_EQ(s->value(), 1);
}

// The event list fixes the order too: when the second toggle is clicked, the first reports off
// before the second reports on. The click on the toggle that is already on adds nothing.
TEST_F(WidgetTest, ToggleGroupKeepsOneOn) {
  GameObject* canvas = MakeCanvas();
  auto* group = canvas->AddComponent<ToggleGroup>();
  std::vector<Toggle*> toggles;
  std::vector<std::string> events;
  for (int i = 0; i < 2; ++i) {
    GameObject* go = MakeRect("T" + std::to_string(i), canvas, {float(i) * 200, 0}, {100, 50});
    go->AddComponent<Image>();
    Toggle* t = go->AddComponent<Toggle>();
    // The index is captured by value because the loop variable changes and ends; the list is
    // captured by reference so that both toggles write to the same one.
    t->onValueChanged.AddListener([&events, i](bool on) { events.push_back(std::to_string(i) + (on ? "+" : "-")); });
    t->SetGroup(group);
    toggles.push_back(t);
  }
  EXPECT_TRUE(UiTest::Click(toggles[0]->gameObject()));
  EXPECT_TRUE(UiTest::Click(toggles[1]->gameObject()));
  EXPECT_FALSE(toggles[0]->isOn());
  EXPECT_TRUE(toggles[1]->isOn());
  UiTest::Click(toggles[1]->gameObject());  // the only one on stays on
  EXPECT_TRUE(toggles[1]->isOn());
  EXPECT_EQ(events, (std::vector<std::string>{"0+", "0-", "1+"}));

  // Now the last toggle may go off, which raises the fourth event. The silent setter after it must
  // leave the count at 4.
  group->allowSwitchOff = true;
  UiTest::Click(toggles[1]->gameObject());
  EXPECT_FALSE(group->AnyTogglesOn());
  toggles[0]->SetIsOnWithoutNotify(true);
  EXPECT_EQ(events.size(), 4u);
}

struct LimitCase {
  int limit;
  const char* text;
  const char* expected;
};

class InputFieldLimit : public UiFixture, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(InputFieldLimit, CutsToTheCharacterLimit) {
  const LimitCase& c = GetParam();
  auto* f = MakeRect("Field", MakeCanvas(), {0, 0}, {200, 40})->AddComponent<InputField>();
  f->SetCharacterLimit(c.limit);
  f->SetText(c.text);
  EXPECT_EQ(f->text(), c.expected);
}

// The limit counts UTF-16 units, so an emoji needs two and is dropped whole when only one is left.
// Zero and negative limits mean no limit. Line breaks are removed even when the text would fit.
INSTANTIATE_TEST_SUITE_P(Cases, InputFieldLimit,
                         ::testing::Values(LimitCase{5, "abcdefg", "abcde"}, LimitCase{3, "añoñ", "año"},
                                           LimitCase{3, "ab\xF0\x9F\x98\x80", "ab"},  // the emoji needs 2 units
                                           LimitCase{4, "ab\xF0\x9F\x98\x80", "ab\xF0\x9F\x98\x80"},
                                           LimitCase{0, "no limit at all", "no limit at all"},
                                           LimitCase{-2, "negative is none", "negative is none"},
                                           LimitCase{10, "two\nlines", "twolines"}));

TEST_F(WidgetTest, InputFieldTakesTypingWhileFocused) {
  GameObject* canvas = MakeCanvas();
  GameObject* go = MakeRect("Field", canvas, {0, 0}, {200, 40});
  go->AddComponent<Image>();
  auto* f = go->AddComponent<InputField>();
  auto* label = CreateUiObject("Text", go)->AddComponent<Text>();
  label->raycastTarget = false;
  auto* hint = CreateUiObject("Placeholder", go)->AddComponent<Text>();
  hint->raycastTarget = false;
  f->textComponent = label;
  f->placeholder = hint;
  f->SetCharacterLimit(4);
  std::vector<std::string> changed, ended;
  f->onValueChanged.AddListener([&](const std::string& s) { changed.push_back(s); });
  f->onEndEdit.AddListener([&](const std::string& s) { ended.push_back(s); });
  Engine::Step(1.0 / 60);

  // Typing goes to the focused field only, and the placeholder stays while the text is empty.
  Input::PushText("x");  // not focused: ignored
  Engine::Step(1.0 / 60);
  EXPECT_EQ(f->text(), "");
  EXPECT_TRUE(hint->enabled());

  UiTest::Tap(kCenter);
  EXPECT_TRUE(f->isFocused());
  EXPECT_TRUE(Input::wantsTextInput());
  Input::PushText("abc");
  Input::PushText("de");  // "e" is over the limit
  Engine::Step(1.0 / 60);
  EXPECT_EQ(f->text(), "abcd");
  // The input string keeps everything typed in the frame, also the character the field refused.
  EXPECT_EQ(Input::inputString(), "abcde");
  EXPECT_EQ(label->text, "abcd");
  EXPECT_FALSE(hint->enabled());
  // Both keys are handled in one step and in this order, so the edit ends with the shortened text.
  Input::PushKey(KeyCode::Backspace);
  Input::PushKey(KeyCode::Return);
  Engine::Step(1.0 / 60);
  EXPECT_EQ(f->text(), "abc");
  EXPECT_FALSE(f->isFocused());
  // One event for each accepted character and one for the Backspace; the refused "e" raises none.
  EXPECT_EQ(changed, (std::vector<std::string>{"a", "ab", "abc", "abcd", "abc"}));
  EXPECT_EQ(ended, (std::vector<std::string>{"abc"}));

  // Escape gives the text back; a tap elsewhere ends the edit too.
  UiTest::Tap(kCenter);
  // The field holds "abc" with a limit of 4, so the "z" would fit; Escape has to undo it.
  Input::PushText("z");
  Input::PushKey(KeyCode::Escape);
  Engine::Step(1.0 / 60);
  EXPECT_EQ(f->text(), "abc");
  UiTest::Tap(kCenter);
  UiTest::Tap({50, 50});
  EXPECT_FALSE(f->isFocused());
  // One end for Return, one for Escape and one for the tap outside.
  EXPECT_EQ(ended.size(), 3u);
}

// The filter works on the text as it is set, so each type is chosen before SetText. For integers a
// minus counts only at the front: "-12a-3" loses the letter and the second minus.
TEST_F(WidgetTest, InputFieldContentTypes) {
  auto* f = MakeRect("Field", MakeCanvas(), {0, 0}, {200, 40})->AddComponent<InputField>();
  f->contentType = InputField::ContentType::IntegerNumber;
  f->SetText("-12a-3");
  EXPECT_EQ(f->text(), "-123");
  f->contentType = InputField::ContentType::Alphanumeric;
  f->SetText("AB c!9");
  EXPECT_EQ(f->text(), "ABc9");
  f->contentType = InputField::ContentType::Password;
  auto* label = CreateUiObject("Text", f->gameObject())->AddComponent<Text>();
  f->textComponent = label;
  f->SetText("año");
  // One star for each character, not for each byte: the ñ takes two bytes but gives one star.
  EXPECT_EQ(label->text, "***");
}

// A 200x100 view (x 400..600, y 200..300) on 600x100 content, scrolled sideways.
class ScrollTest : public UiFixture {
 protected:
  // Has to run first in each test, since the members are null until then. Anchor and pivot are
  // both at the left edge, so the anchored x is how far the content's left edge lies from the
  // view's: 0 at the start and 200 - contentWidth at the far end, -400 for 600. Inertia is off so
  // that positions follow from the pointer alone.
  void Build(float contentWidth) {
    GameObject* canvas = MakeCanvas();
    view = MakeRect("View", canvas, {0, 0}, {200, 100});
    view->AddComponent<Image>();
    view->AddComponent<RectMask2D>();
    scroll = view->AddComponent<ScrollRect>();
    scroll->vertical = false;
    scroll->inertia = false;
    GameObject* c = CreateUiObject("Content", view);
    content = c->GetComponent<RectTransform>();
    content->SetAnchors({0, 0.5f}, {0, 0.5f});
    content->SetPivot({0, 0.5f});
    content->SetSizeDelta({contentWidth, 100});
    scroll->content = content;
  }
  GameObject* view = nullptr;
  ScrollRect* scroll = nullptr;
  RectTransform* content = nullptr;
};

// The position runs backwards along x: 0.25 of the 400 that can scroll is -100. Values outside 0
// to 1 stop at the nearer end, so 2 gives -400 and -3 gives 0.
TEST_F(ScrollTest, NormalizedPositionIsClamped) {
  Build(600);
  EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 0);
  const std::pair<float, float> cases[] = {{1, -400}, {0.5f, -200}, {2, -400}, {-3, 0}, {0.25f, -100}};
  for (auto [set, x] : cases) {
    scroll->SetHorizontalNormalizedPosition(set);
    EXPECT_NEAR(content->anchoredPosition().x, x, 1e-3) << set;
    EXPECT_NEAR(scroll->horizontalNormalizedPosition(), Clamp01(set), 1e-4) << set;
  }
}

TEST_F(ScrollTest, DraggingScrollsWithinTheBounds) {
  Build(600);
  std::vector<Vector2> seen;
  scroll->onValueChanged.AddListener([&](Vector2 v) { seen.push_back(v); });
  // The content moves with the pointer, 100 to the left; the 30 upwards is ignored.
  UiTest::Drag({500, 250}, {400, 280}, 5);
  EXPECT_NEAR(content->anchoredPosition().x, -100, 1e-3);
  EXPECT_FLOAT_EQ(content->anchoredPosition().y, 0);  // not vertical
  EXPECT_FALSE(seen.empty());
  // The next two drags go further than the content can, so each stops at one end: 0 on the right,
  // -400 on the left.
  UiTest::Drag({500, 250}, {900, 250}, 5);
  EXPECT_NEAR(content->anchoredPosition().x, 0, 1e-3);
  UiTest::Drag({590, 250}, {-900, 250}, 5);
  EXPECT_NEAR(content->anchoredPosition().x, -400, 1e-3);
  EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 1);
}

TEST_F(ScrollTest, DragStartingOnAButtonScrollsInsteadOfClicking) {
  Build(600);
  int clicks = 0;
  Button* b = MakeButton("Item", content->gameObject(), {0, 0}, {80, 80}, &clicks);
  // The anchors go to the content's left edge first; the anchored position set next is measured
  // from them.
  b->GetComponent<RectTransform>()->SetAnchors({0, 0.5f}, {0, 0.5f});
  b->GetComponent<RectTransform>()->SetAnchoredPosition({60, 0});  // centre at x 460
  UiTest::Drag({460, 250}, {420, 250}, 4);
  EXPECT_EQ(clicks, 0);
  EXPECT_NEAR(content->anchoredPosition().x, -40, 1e-3);
  // A plain click still works afterwards, although the button has moved 40 to the left with the
  // content.
  EXPECT_TRUE(UiTest::Click(b->gameObject()));
  EXPECT_EQ(clicks, 1);
}

TEST_F(ScrollTest, ContentIsKeptInsideTheView) {
  Build(100);  // narrower than the view
  // Content narrower than its view has no room to scroll, so the next step puts it back to 0. The
  // wider content below is brought to its nearest end, -400.
  content->SetAnchoredPosition({500, 0});
  Engine::Step(1.0 / 60);
  EXPECT_NEAR(content->anchoredPosition().x, 0, 1e-3);
  content->SetSizeDelta({600, 100});
  content->SetAnchoredPosition({-1000, 0});
  Engine::Step(1.0 / 60);
  EXPECT_NEAR(content->anchoredPosition().x, -400, 1e-3);
}

TEST_F(ScrollTest, InertiaCarriesOnAfterReleaseAndStops) {
  Build(2000);
  scroll->inertia = true;
  // Each move of 20 gets its own frame, so the drag has a speed over time when the pointer goes up
  // at 550 - 120 = 430.
  Push(UiPointerPhase::Down, {550, 250});
  for (int i = 1; i <= 6; ++i) {
    Push(UiPointerPhase::Move, {550.f - 20 * float(i), 250});
    Engine::Step(1.0 / 60);
  }
  Push(UiPointerPhase::Up, {430, 250});
  const float released = content->anchoredPosition().x;
  Engine::RunFrames(5);
  const float later = content->anchoredPosition().x;
  EXPECT_LT(later, released);  // still moving left
  Engine::RunFrames(600);
  // The velocity must reach exactly zero, not just a small value, and the content may not pass its
  // far end at 200 - 2000 = -1800.
  EXPECT_EQ(scroll->velocity, (Vector2{0, 0}));
  EXPECT_GE(content->anchoredPosition().x, -1800);
}

}  // namespace
}  // namespace uitest
