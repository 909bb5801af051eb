#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// The fixed order of sorting layers, back to front. The game may replace it
// once at start-up; a renderer naming a layer that is not in the list draws in
// "Default" (or the first layer when there is no "Default") and logs once.
class SortingLayers {
 public:
  static const std::vector<std::string>& names();
  static void Set(std::vector<std::string> backToFront);
  static void ResetToDefault();  // {"Background", "Default", "Units", "Effects", "UI"}
  static int IndexOf(std::string_view name);
};

}  // namespace eng
