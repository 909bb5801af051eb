/*
 * Keeps the back-to-front list of sorting layer names and turns a name into its position there, so
 * a higher index lies nearer the front; an unknown name gets a fallback index and one warning
 * until the list is set again.
 */
#include "eng/render/sorting.h"

#include <eng/log.h>
#include <eng/per_run.h>

#include <set>

namespace eng {
namespace {
std::vector<std::string> DefaultLayers() {
  return {"Background", "Default", "Units", "Effects", "UI"};
}
std::vector<std::string>& Layers() {
  static PerRun<std::vector<std::string>> layers = DefaultLayers();
  return layers;
}
std::set<std::string, std::less<>>& Warned() {
  static PerRun<std::set<std::string, std::less<>>> warned;
  return warned;
}
}  // namespace

const std::vector<std::string>& SortingLayers::names() {
  return Layers();
}

void SortingLayers::Set(std::vector<std::string> backToFront) {
  if (backToFront.empty()) backToFront = DefaultLayers();
  Layers() = std::move(backToFront);
  Warned().clear();
}

void SortingLayers::ResetToDefault() {
  Set(DefaultLayers());
}

// An unknown name yields the index of "Default", which is 1 in the built-in list, or 0 when no
// layer has that name.
int SortingLayers::IndexOf(std::string_view name) {
  const auto& v = Layers();
  int fallback = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    if (v[i] == name) return int(i);
    if (v[i] == "Default") fallback = int(i);
  }
  if (Warned().insert(std::string(name)).second)
    Debug::LogWarning("Sorting layer '" + std::string(name) + "' does not exist; drawn in layer '" +
                      v[size_t(fallback)] + "'");
  return fallback;
}

}  // namespace eng
