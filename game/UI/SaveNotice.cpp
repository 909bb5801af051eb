#include "UI/SaveNotice.h"

#include <eng/ui.h>

#include "DMComponents/MultiLangTextController.h"
#include "UI/UiKit.h"

namespace {

using SaveFile::NotSavedWhy;

// Where the banner stands (x 20 to 700): under the menu's currency bar (x 70 to 830, down
// to y 422), left of the menu's Share button (from x 710) and right of the zone titles,
// clear of the battle's clock, the map's banner and its rating button (from x 805). A
// screen whose layout fills that spot names its own.
constexpr eng::Vector2 kAt{360, 368};
struct Spot {
  const char* scene;
  eng::Vector2 at;
};
const Spot kSpots[] = {
    // The card strip fills the right half; the top row between the title and the close
    // button is free.
    {"CanvasCardsScene", {160, 478}},
    // The weekly tab and the countdown sit under the title; the band under the
    // last row of challenges is free.
    {"CanvasChallengesScene", {0, -502}},
};
constexpr eng::Vector2 kSize{680, 76};
constexpr int kFontSize = 24;

eng::Vector2 SpotNow() {
  for (const Spot& spot : kSpots)
    if (eng::SceneManager::IsSceneLoaded(spot.scene)) return spot.at;
  return kAt;
}

const eng::Color kPlate = eng::Color::FromBytes(120, 28, 24);

}  // namespace

SaveNotice* SaveNotice::Create() {
  if (SaveNotice* shown = saveNotice.get()) return shown;
  eng::GameObject* canvas = ui::OverlayCanvas("SaveNotice", kSortingOrder);
  // Built inactive so that the component wakes with its pieces in place.
  canvas->SetActive(false);
  auto* notice = canvas->AddComponent<SaveNotice>();
  eng::GameObject* banner = ui::Node("Banner", canvas, kAt, kSize);
  ui::AddImage(banner, kPlate)->raycastTarget = false;
  eng::GameObject* line = eng::CreateUiObject("Text", banner);
  ui::Stretch(line, 6);
  notice->text = ui::AddLabel(line, "", "", kFontSize, eng::TextAnchor::MiddleCenter, ui::kInk);
  banner->SetActive(false);
  notice->banner = banner;
  canvas->SetActive(true);
  return notice;
}

SaveNotice::Words SaveNotice::WordsFor(NotSavedWhy why) {
  struct Reason {
    const char* spanish;
    const char* english;
  };
  Reason r{"no se pudo escribir la partida", "the save could not be written"};
  switch (why) {
    case NotSavedWhy::AnotherCopy:
      r = {"otra copia del juego está abierta", "another copy of the game is open"};
      break;
    case NotSavedWhy::SaveUnreadable:
      r = {"no se puede leer el archivo de partida", "the save file cannot be read"};
      break;
    case NotSavedWhy::SaveNotAFile:
      r = {"el archivo de partida no es un archivo normal", "the save file is not a regular file"};
      break;
    case NotSavedWhy::SaveDamaged:
      r = {"el archivo de partida está dañado", "the save file is damaged"};
      break;
    case NotSavedWhy::FolderReadOnly:
      r = {"no se puede escribir en la carpeta de datos", "the data folder cannot be written"};
      break;
    case NotSavedWhy::DiskFull:
      r = {"el disco está lleno", "the disk is full"};
      break;
    case NotSavedWhy::WriteFailed:
      break;
  }
  return {std::string("No se está guardando tu progreso: ") + r.spanish,
          std::string("Your progress is not being saved: ") + r.english};
}

void SaveNotice::Awake() {
  eng::ClaimSingleInstance(saveNotice, this);
}

void SaveNotice::Update() {
  eng::GameObject* shown = banner.get();
  if (!shown) return;
  const std::optional<SaveFile::NotSaved>& notSaved = SaveFile::ProgressNotSaved();
  if (!notSaved) {
    if (shown->activeSelf()) shown->SetActive(false);
    shownWhy_ = -1;
    return;
  }
  const bool english = MultiLangTextController::IsEnglish();
  if (int(notSaved->why) != shownWhy_ || english != shownInEnglish_) {
    const Words words = WordsFor(notSaved->why);
    if (MultiLangTextController* label = text.get()) label->UpdateMLTexts(words.spanish, words.english);
    shownWhy_ = int(notSaved->why);
    shownInEnglish_ = english;
  }
  const eng::Vector2 at = SpotNow();
  eng::RectTransform* rect = eng::RectTransform::Of(shown);
  if (rect->anchoredPosition() != at) rect->SetAnchoredPosition(at);
  if (!shown->activeSelf()) shown->SetActive(true);
}
