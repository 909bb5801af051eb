/*
 * Keeps the map of template keys to network ids and the check flag in one per-run record, which
 * the functions here read or change through Layer(). Registered() hands out a copy, so later Add
 * or Remove calls do not alter it.
 */
#include "Online/CustomLobby/NetworkTemplates.h"

namespace NetworkTemplates {

namespace {
struct Registry {
  std::map<std::string, std::uint32_t> templates;
  bool sameTemplatesCheck = false;
};
// The static inside is built on the first call, so start-up order between source files does not
// matter.
eng::PerRun<Registry>& Layer() {
  static eng::PerRun<Registry> layer;
  return layer;
}
}  // namespace

void Add(const std::string& templateKey, std::uint32_t globalId) { Layer().templates[templateKey] = globalId; }
void Remove(const std::string& templateKey) { Layer().templates.erase(templateKey); }
void SetSameTemplatesCheck(bool on) { Layer().sameTemplatesCheck = on; }
bool SameTemplatesCheck() { return Layer().sameTemplatesCheck; }

std::optional<std::uint32_t> IdOf(const std::string& templateKey) {
  const auto it = Layer().templates.find(templateKey);
  if (it == Layer().templates.end()) return std::nullopt;
  return it->second;
}

std::map<std::string, std::uint32_t> Registered() { return Layer().templates; }

}  // namespace NetworkTemplates
