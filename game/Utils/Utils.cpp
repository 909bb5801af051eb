/*
 * Turns random draws into chances and weighted picks, rounds prices, reads colour texts, finds
 * child objects and restyles buttons. The weighted picks share one generator, which SeedRandom
 * resets; ProbabilityCheck draws from the engine's random source instead, so that seed does not
 * reach it. Both name look-ups pass their matches to SingleMatch, which logs and chooses. Both
 * button methods find the label and icon through PartsOf, so they act on parts chosen by the same
 * rule.
 */
#include "Utils/Utils.h"

#include <array>
#include <cctype>
#include <chrono>
#include <utility>
#include <vector>

bool Utils::ProbabilityCheck(float val) {
  // The draw can be exactly 0, which would pass the comparison below even for a chance of 0.
  if (val == 0) return false;
  const float r = eng::Random::Range(0.f, 100.f);
  return r <= val;
}

eng::RandomStream& Utils::RandomGenerator() {
  // Built on the first call, so SeedRandom before any pick first creates it from the clock and
  // then replaces that state.
  static eng::RandomStream generator(
      std::uint32_t(std::chrono::system_clock::now().time_since_epoch().count()));
  return generator;
}

void Utils::SeedRandom(std::uint32_t seed) { RandomGenerator().InitState(seed); }

int Utils::IndexForDraw(std::span<const double> probabilities, double r) {
  double sum = 0;
  for (std::size_t i = 0; i < probabilities.size(); ++i) {
    sum += probabilities[i];
    // The strict comparison passes over a weight of 0 even when r is 0. With weights 0.5, 0.3, 0.2
    // and r = 0.6 the sums run 0.5, 0.8, so index 1 is picked.
    if (sum > r) return int(i);
  }
  // Reached when the weights sum to r or less, for instance 0.2 and 0.3 with r = 0.6. An empty
  // span also gives 0, so a caller that indexes with the result needs at least one weight.
  return 0;
}

int Utils::GetIndexByProbability(std::span<const double> probabilities) {
  return IndexForDraw(probabilities, RandomGenerator().NextDouble());
}

int Utils::RoundPrice(int value) {
  // This also catches zero and negative values, so the remainder below is never negative.
  if (value < 50) return 50;
  const std::int64_t multiple = value < 100 ? 25 : value < 1000 ? 50 : 100;
  std::int64_t q = value / multiple;
  const std::int64_t twiceRest = 2 * (value % multiple);
  // Comparing twice the remainder with the multiple finds the halfway point without fractions. 125
  // is 2 x 50 + 25, a tie with q even, and stays at 100; 175 has q = 3 and goes up to 200.
  if (twiceRest > multiple || (twiceRest == multiple && q % 2 == 1)) ++q;
  // The cast cannot overflow: the largest 32-bit int, 2147483647, has a remainder of 47 and rounds
  // down.
  return int(q * multiple);
}

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // -1 marks a bad character, since 0 is a valid digit.
  return -1;
}

struct NamedColour {
  const char* name;
  int r, g, b;
};

// Names must be lower case here, because the look-up lowers the given text before comparing.
constexpr std::array<NamedColour, 22> kNamedColours{{
    {"red", 255, 0, 0},       {"cyan", 0, 255, 255},    {"blue", 0, 0, 255},
    {"darkblue", 0, 0, 160},  {"lightblue", 173, 216, 230}, {"purple", 128, 0, 128},
    {"yellow", 255, 255, 0},  {"lime", 0, 255, 0},      {"fuchsia", 255, 0, 255},
    {"white", 255, 255, 255}, {"silver", 192, 192, 192}, {"grey", 128, 128, 128},
    {"black", 0, 0, 0},       {"orange", 255, 165, 0},  {"brown", 165, 42, 42},
    {"maroon", 128, 0, 0},    {"green", 0, 128, 0},     {"olive", 128, 128, 0},
    {"navy", 0, 0, 128},      {"teal", 0, 128, 128},    {"aqua", 0, 255, 255},
    {"magenta", 255, 0, 255},
}};

}  // namespace

bool Utils::TryParseHtmlString(std::string_view text, eng::Color& color) {
  if (text.empty()) return false;
  if (text[0] != '#') {
    std::string lower;
    // The cast is needed because tolower is undefined for negative char values, which non-ASCII
    // bytes can have.
    for (char c : text) lower += char(std::tolower(static_cast<unsigned char>(c)));
    for (const NamedColour& n : kNamedColours)
      if (lower == n.name) {
        color = eng::Color::FromBytes(n.r, n.g, n.b);
        return true;
      }
    return false;
  }
  const std::string_view hex = text.substr(1);
  std::vector<int> digits;
  for (char c : hex) {
    const int d = HexDigit(c);
    if (d < 0) return false;
    digits.push_back(d);
  }
  // Alpha starts at 255, so the forms without an alpha channel come out opaque.
  std::array<int, 4> bytes{0, 0, 0, 255};
  switch (digits.size()) {
    case 3:
    case 4:  // one digit per channel: "#F80" is "#FF8800"
      // Multiplying by 17 repeats the digit: 8 x 17 = 136, which is 0x88.
      for (std::size_t i = 0; i < digits.size(); ++i) bytes[i] = digits[i] * 17;
      break;
    case 6:
    case 8:
      for (std::size_t i = 0; i < digits.size() / 2; ++i) bytes[i] = digits[2 * i] * 16 + digits[2 * i + 1];
      break;
    default:
      return false;
  }
  // The output is written only once every check has passed, which is how a failed parse leaves it
  // unchanged.
  color = eng::Color::FromBytes(bytes[0], bytes[1], bytes[2], bytes[3]);
  return true;
}

namespace {

// The parent must not be null, since the messages read its name; both callers return early for a
// null parent.
eng::GameObject* SingleMatch(std::vector<eng::GameObject*> found, std::string_view what, std::string_view name,
                             const eng::GameObject* parent) {
  if (found.empty()) {
    eng::Debug::LogError("Utils: no " + std::string(what) + " \"" + std::string(name) + "\" under \"" +
                         parent->name + "\"");
    return nullptr;
  }
  if (found.size() > 1)
    eng::Debug::LogError("Utils: " + std::to_string(found.size()) + " objects match " + std::string(what) + " \"" +
                         std::string(name) + "\" under \"" + parent->name + "\"; the first is used");
  return found.front();
}

}  // namespace

eng::GameObject* Utils::GetGameObjectByRTNameFromParent(eng::GameObject* parent, std::string_view goName) {
  if (!parent) return nullptr;
  std::vector<eng::GameObject*> found;
  // Gathers every match instead of stopping at the first, so that SingleMatch can report
  // duplicates.
  parent->Visit(true, [&](eng::GameObject* g) {
    if (g->name == goName && g->GetComponent<eng::RectTransform>()) found.push_back(g);
    return true;
  });
  return SingleMatch(std::move(found), "UI element named", goName, parent);
}

eng::GameObject* Utils::GetGameObjectByNameStartsWithFromParent(eng::GameObject* parent,
                                                                std::string_view goNameStartWith) {
  if (!parent) return nullptr;
  return SingleMatch(parent->FindAllWithPrefix(goNameStartWith, true), "object starting with", goNameStartWith,
                     parent);
}

void Utils::DeactiveChilds(eng::GameObject* parent) {
  if (!parent) return;
  const std::vector<eng::GameObject*> children = parent->children();  // a copy: callbacks may reparent
  for (eng::GameObject* child : children) child->SetActive(false);
}

namespace {

// The label and the icon of a button: its first text, and the second image of
// its hierarchy when there are at least two (the first is the button's own).
struct ButtonParts {
  eng::Text* label = nullptr;
  eng::Image* icon = nullptr;
};

// Expects a non-null button. Either part may stay null, so callers test each before use.
ButtonParts PartsOf(eng::Button* button) {
  ButtonParts parts;
  eng::GameObject* go = button->gameObject();
  parts.label = go->GetComponentInChildren<eng::Text>();
  const std::vector<eng::Image*> images = go->GetComponentsInChildren<eng::Image>();
  if (images.size() >= 2) parts.icon = images[1];
  return parts;
}

}  // namespace

void Utils::DisableButton(eng::Button* button, bool max) {
  if (!button) return;
  button->interactable = false;
  const ButtonParts parts = PartsOf(button);
  if (parts.label) parts.label->color = eng::Color::FromBytes(200, 200, 200, 160);
  if (parts.icon) parts.icon->color = eng::Color::FromBytes(200, 200, 200, 80);
  if (max) {
    if (parts.label) {
      // The previous text is not kept, so the caller has to set it again when the button leaves
      // the MAX state.
      parts.label->text = "MAX";
      parts.label->alignment = eng::TextAnchor::MiddleRight;
    }
    if (parts.icon) parts.icon->SetEnabled(false);
  }
}

void Utils::EnableButton(eng::Button* button, bool max) {
  if (!button) return;
  button->interactable = true;
  const ButtonParts parts = PartsOf(button);
  if (parts.label) parts.label->color = eng::Color{1, 1, 1, 1};
  if (parts.icon) parts.icon->color = eng::Color{1, 1, 1, 1};
  // Pass the same max as in the earlier DisableButton call: after disabling with true, enabling
  // with false leaves the icon hidden and the label aligned right.
  if (max) {
    if (parts.label) parts.label->alignment = eng::TextAnchor::MiddleCenter;
    if (parts.icon) parts.icon->SetEnabled(true);
  }
}
