/*
 * Builds the fairground host's pictures and speech bubble under a given parent and connects them
 * to a FerianteMessageManager, which is returned to the caller. The idle picture is the only part
 * visible at first.
 */
#include "scenes/FairgroundHost.h"

#include <eng/ui.h>

#include "DMComponents/MultiLangTextController.h"
#include "Minigames/FerianteMessageManager.h"
#include "UI/UiKit.h"
#include "content/Startup.h"

namespace scenes {

namespace {

// The host's art is 400 x 600, the bubble's 640 x 320 with its writing area
// in the top 256 pixels.
constexpr eng::Vector2 kHostArt{400, 600};
// The bubble keeps this size whatever the host's height is; only the host's pictures scale.
constexpr eng::Vector2 kBubbleArt{640, 320};

eng::GameObject* Picture(const char* name, eng::GameObject* parent, const char* sprite) {
  eng::GameObject* go = ui::Node(name, parent);
  ui::Stretch(go);
  ui::AddImage(go, eng::Color{1, 1, 1, 1}, sprite)->raycastTarget = false;
  return go;
}

}  // namespace

FerianteMessageManager* BuildFairgroundHost(eng::GameObject* parent, const FairgroundHostLayout& layout) {
  // Keeps the art's proportions: the default height of 640 gives 640 / 600 = 1.067 and a width of
  // about 427.
  const float scale = layout.height / kHostArt.y;
  eng::GameObject* host = ui::Node("FairgroundHost", parent, layout.at, {kHostArt.x * scale, layout.height});
  auto* manager = host->AddComponent<FerianteMessageManager>();
  eng::GameObject* feliz = Picture("FerianteFeliz", host, "fairground/host_cheerful");
  feliz->SetActive(false);
  manager->ferianteFeliz = feliz;
  manager->ferianteIdle = Picture("FerianteIdle", host, "fairground/host_idle");

  eng::GameObject* bubble = ui::Node("Bubble", host, layout.bubbleAt, kBubbleArt);
  // The image begins fully transparent as well as inactive, so activating the bubble is not enough
  // to make its picture visible.
  ui::AddImage(bubble, eng::Color{1, 1, 1, 0}, "fairground/bubble")->raycastTarget = false;
  // Spans 141 down to -69 from the bubble's centre, inside the writing area, which runs from 160
  // to -96.
  eng::GameObject* text = ui::Node("Text", bubble, {0, 36}, {560, 210});
  manager->ferianteText = ui::FittedLabel(text, "", "", 40, ui::kDarkInk);
  bubble->SetActive(false);
  manager->baseText = bubble;

  // With no content, or when the file did not load, the manager is returned without lines.
  if (const Content::GameContent* content = Content::Current())
    if (content->Loaded(FerianteLines::FILE_NAME)) manager->SetLines(content->feriante);
  return manager;
}

}  // namespace scenes
