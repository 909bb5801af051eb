/*
 * Builds the training rooms screen as a tree of interface nodes and hands the parts to
 * ManageCanvasTraining, which runs it. BuildTraining creates the canvas and its manager first,
 * then the trainer, the rooms and the arrows, and then the layers that open over them: selection,
 * result, coin popup, ad message and first-visit dialog. Buttons reach the manager through Call,
 * which checks that it still exists. The canvas is switched on as the last step, when the manager
 * has its fields. Dialog texts come from the loaded content, with fallbacks when there is none.
 */
#include "scenes/TrainingScene.h"

#include <eng/animation.h>
#include <eng/audio.h>
#include <eng/core.h>
#include <eng/render.h>
#include <eng/ui.h>

#include <array>
#include <functional>
#include <string>

#include "DMComponents/MultiLangTextController.h"
#include "Domain/TrainingRoom.h"
#include "Managers/EstadoJuego.h"
#include "UI/ManageCanvasTraining.h"
#include "UI/UiKit.h"
#include "content/Startup.h"
#include "scenes/CollectionKit.h"
#include "scenes/RewardsKit.h"
#include "scenes/UnitCards.h"

namespace scenes {

namespace {

using eng::GameObject;
using eng::Vector2;
using Screen = eng::Ref<ManageCanvasTraining>;
using collection::Picture;
using collection::Sliced;
using ui::FittedLabel;

const eng::Color kWhite{1, 1, 1, 1};

// The four attributes as the screen names and draws them, by attribute index.
struct AttrLook {
  // Names the objects too: "Health" gives the button "Attr_Health" in the selection and the
  // picture "Health" in the result panel.
  const char* name;
  const char* es;
  const char* en;
  const char* sprite;
};
// The order matters. The position in this table is the number passed to SelectPropButton, and
// BuildTraining reads entries 0 to 3 as health, attack, defense and speed.
constexpr std::array<AttrLook, 4> kAttrLooks = {{
    {"Health", "Vida", "Health", "training/attr_health"},
    {"Attack", "Ataque", "Attack", "training/attr_attack"},
    {"Defense", "Defensa", "Defense", "training/attr_defense"},
    {"Speed", "Velocidad", "Speed", "training/attr_speed"},
}};

// Used for the buttons as first built and also given to the manager, so both draw the same two
// faces.
constexpr const char* kDisabledFace = "training/button_off";
constexpr const char* kEnabledFace = "ui/button_green";

// The trainer's art is 400 x 600; his mouth sits at (200, 190) of it.
constexpr Vector2 kTrainerArt{400, 600};
// Measured from the top left corner of the art, with y growing downwards; Trainer converts it to
// an offset from the centre, with y growing upwards.
constexpr Vector2 kMouthArt{200, 190};

// A button action: the screen's operation, while the screen is alive.
std::function<void()> Call(const Screen& screen, void (ManageCanvasTraining::*op)()) {
  // Captures by value: the builder's own Screen is gone by the time a button is pressed. A press
  // after the manager has been destroyed does nothing.
  return [screen, op] {
    if (screen) (screen.get()->*op)();
  };
}
// The same for an operation that takes a number (a list, a room step, an attribute).
std::function<void()> Call(const Screen& screen, void (ManageCanvasTraining::*op)(int), int argument) {
  return [screen, op, argument] {
    if (screen) (screen.get()->*op)(argument);
  };
}

// Pins an element to one point of its parent. With both anchors on the same point the size delta
// is the plain size, and the position is the offset from that point.
void Anchor(GameObject* go, Vector2 anchor, Vector2 at, Vector2 size) {
  eng::RectTransform* rt = eng::RectTransform::Of(go);
  rt->SetAnchors(anchor, anchor);
  rt->SetSizeDelta(size);
  rt->SetAnchoredPosition(at);
}

// A veil over the whole screen that takes the taps meant for what lies below.
GameObject* Veil(GameObject* parent, float alpha = 0.6f) {
  GameObject* veil = ui::Node("Veil", parent);
  ui::Stretch(veil);
  ui::AddImage(veil, eng::Color{0, 0, 0, alpha});
  return veil;
}

// A full-screen layer under the canvas. Later siblings are drawn over earlier ones, so the order
// of the calls decides which layer ends up on top.
GameObject* Overlay(const std::string& name, GameObject* canvas) {
  GameObject* go = ui::Node(name, canvas);
  ui::Stretch(go);
  return go;
}

// The trainer: his body and the mouth the typewriter moves (hidden until he talks).
GameObject* Trainer(const std::string& name, GameObject* parent, Vector2 at, float height, GameObject** mouth) {
  // One factor scales the body and the mouth together. At a height of 640 it is 640 / 600 = 1.067,
  // so the body is about 427 wide and the mouth sits at x = 0 and (300 - 190) * 1.067 = 117 above
  // the centre.
  const float scale = height / kTrainerArt.y;
  GameObject* trainer = ui::Node(name, parent, at, {kTrainerArt.x * scale, height});
  Picture(trainer, "training/trainer");
  *mouth =
      ui::Node("Mouth", trainer, {(kMouthArt.x - kTrainerArt.x / 2) * scale, (kTrainerArt.y / 2 - kMouthArt.y) * scale},
               {64 * scale, 34 * scale});
  // The caller gets the mouth through the pointer argument, which must not be null, and passes it
  // on to the manager.
  Picture(*mouth, "training/trainer_mouth");
  (*mouth)->SetActive(false);
  return trainer;
}

// A speech bubble holding one two-language text.
MultiLangTextController* Bubble(const std::string& name, GameObject* parent, Vector2 at, Vector2 size, int fontSize,
                                const std::string& es = "", const std::string& en = "") {
  GameObject* frame = ui::Node(name, parent, at, size);
  // The bubble is only a picture: it must not catch taps meant for what lies behind it.
  ui::AddImage(frame, kWhite, "training/bubble")->raycastTarget = false;
  // Leaves a border inside the frame: a 560 x 190 bubble has a 490 x 130 text area, raised by 8.
  // The size must stay above 70 x 60 or no area is left.
  GameObject* text = ui::Node("Text", frame, {0, 8}, {size.x - 70, size.y - 60});
  return FittedLabel(text, es, en, fontSize, ui::kDarkInk);
}

// ---------------------------------------------------------------- rooms

std::string RequirementEs(int level) {
  // Level 0 means that no battle pass level is needed, so it gets its own sentence; level 5 reads
  // "Pase de batalla: nivel 5".
  return level == 0 ? "Abierta desde el principio" : "Pase de batalla: nivel " + std::to_string(level);
}
std::string RequirementEn(int level) {
  return level == 0 ? "Open from the start" : "Battle pass level " + std::to_string(level);
}

// Builds room n, counted from 0. The children are added in a fixed order: frame 0, time 1, unit
// holder 2, collect 3, finish now 4, and the lock last. A new child put between them would shift
// the positions noted below and could end up over or under the wrong parts.
GameObject* BuildRoom(int n, GameObject* rooms, const Screen& screen) {
  const int level = TrainingRoom::MinBattlePassLevelOf(n);
  // The same level feeds the requirement line and the lock's text, so the two agree.
  GameObject* room = ui::Node("Room_" + std::to_string(n), rooms);
  ui::Stretch(room);

  // 0: the frame, its attribute icon first.
  GameObject* frame = ui::Node("Frame", room);
  ui::Stretch(frame);
  ui::AddImage(frame, kWhite, "training/room_frame")->raycastTarget = false;
  GameObject* icon = ui::Node("AttrIcon", frame, {-340, 120}, {170, 170});
  Picture(icon, "training/attr_health");
  icon->SetActive(false);
  // Rooms are shown counting from 1, so n = 0 reads "Room 1 of 8". The 8 is written out in both
  // languages and does not follow NUM_TRAINING_ROOMS.
  FittedLabel(ui::Node("Title", frame, {0, 335}, {800, 80}), "Sala " + std::to_string(n + 1) + " de 8",
              "Room " + std::to_string(n + 1) + " of 8", 56);
  FittedLabel(ui::Node("Requirement", frame, {0, 272}, {800, 50}), RequirementEs(level), RequirementEn(level), 34,
              ui::kAccent);

  // 1: the time left.
  ui::AddText(ui::Node("Time", room, {0, -190}, {560, 100}), ManageCanvasTraining::kFullTime, 84,
              eng::TextAnchor::MiddleCenter, ui::kInk);

  // 2: the unit holder with the empty slot that opens the selection.
  GameObject* holder = ui::Node("UnitHolder", room, {0, 70}, {300, 300});
  eng::Button* slot = ui::AddButton("ButtonUnitSlot", holder, {0, 0}, {300, 300}, "", "",
                                    Call(screen, &ManageCanvasTraining::UnitSlotButton), "training/slot_empty");
  // The slot follows the holder's size from here on, whatever size the button was created with.
  ui::Stretch(slot->gameObject());
  FittedLabel(ui::Node("Text", slot->gameObject(), {0, -100}, {270, 60}), "Elige un guerrero", "Choose a warrior", 34,
              ui::kDarkInk);

  // 3 and 4: collect, and finish now with an ad.
  ui::AddButton("ButtonGetResult", room, {-250, -320}, {440, 110}, "Recoger", "Collect",
                Call(screen, &ManageCanvasTraining::GetResultButton), "ui/button_green", 40);
  // Created without a caption because the ad mark needs room on the left: the icon covers -200 to
  // -130 and the text -125 to 205 of a button reaching from -220 to 220.
  eng::Button* now = ui::AddButton("ButtonFinishNow", room, {250, -320}, {440, 110}, "", "",
                                   Call(screen, &ManageCanvasTraining::GetResultNowButton), "ui/button_yellow");
  Picture(ui::Node("Icon", now->gameObject(), {-165, 0}, {70, 70}), "results/ad");
  FittedLabel(ui::Node("Text", now->gameObject(), {40, 0}, {330, 90}), "Terminar ya", "Finish now", 40, ui::kDarkInk);

  // Last: the lock over a room the battle pass has not opened yet.
  // Below the frame's title and level, which stay readable.
  GameObject* lock = ui::Node("Lock", room);
  ui::Stretch(lock, 12);
  // Replaces the top margin of 12 with 150 and keeps 12 on the right. In a room 800 high the
  // lock's top edge is then at 250, under the title at 335 and about at the foot of the
  // requirement line at 272.
  eng::RectTransform::Of(lock)->SetOffsetMax({-12, -150});
  // Unlike the frame's image, this one keeps taking taps, so the room's buttons under it can't be
  // pressed while the lock is shown.
  ui::AddImage(lock, kWhite, "training/lock_overlay");
  FittedLabel(ui::Node("Text", lock, {0, -170}, {900, 120}),
              "Se abre en el nivel " + std::to_string(level) + " del pase de batalla",
              "Opens at battle pass level " + std::to_string(level), 44);
  lock->SetActive(false);

  // The rooms lie on top of each other at the same place, so just the first one starts visible.
  room->SetActive(n == 0);
  return room;
}

// ---------------------------------------------------------------- selection

void BuildSelection(GameObject* canvas, ManageCanvasTraining* manager, const Screen& screen) {
  GameObject* view = Overlay("TrainingSelection", canvas);
  ui::AddImage(view, kWhite, "training/backdrop");  // over the rooms' title
  FittedLabel(ui::Node("Title", view, {0, 455}, {1400, 80}), "Elige un guerrero y un atributo",
              "Choose a warrior and an attribute", 56);

  GameObject* tabs = ui::Node("SelectCategoryButtons", view, {0, 360}, {1200, 100});
  // The list number goes from the tab straight to ShowUnitList, again only while the manager
  // exists.
  BuildUnitListTabs(tabs, {0, 0}, [screen](int list) {
    if (screen) screen->ShowUnitList(list);
  });
  GameObject* area = ui::Node("UnitLists", view, {0, 120}, {1800, 330});
  // Appended in the order BuildUnitLists returns them, which fixes the index of each list in
  // scrollViews.
  for (GameObject* list : BuildUnitLists(area, true)) manager->scrollViews.emplace_back(list);

  // Shares the middle of the view with the unit lists, so it starts hidden to keep them uncovered.
  GameObject* chosen = ui::Node("SelectedWarriorSlot", view, {0, 140}, {250, 330});
  ui::AddImage(ui::Node("Frame", chosen, {0, 0}, {250, 330}), kWhite, "training/slot_frame")->raycastTarget = false;
  chosen->SetActive(false);

  GameObject* attrs = ui::Node("AttributeButtons", view, {0, -170}, {1600, 170});
  for (std::size_t k = 0; k < kAttrLooks.size(); ++k) {
    const AttrLook& look = kAttrLooks[k];
    const int attr = int(k);
    // Four buttons, 380 apart and centred on the row: x is -570, -190, 190 and 570. At a width of
    // 350 that leaves gaps of 30. A fifth attribute would be centred at 950, outside the 1600 wide
    // row.
    eng::Button* b =
        ui::AddButton(std::string("Attr_") + look.name, attrs, {-570.0f + 380.0f * float(k), 0}, {350, 150}, "", "",
                      Call(screen, &ManageCanvasTraining::SelectPropButton, attr), kDisabledFace);
    // The label first and the icon second: the disabled look greys both.
    FittedLabel(ui::Node("Text", b->gameObject(), {50, 14}, {220, 70}), look.es, look.en, 40);
    Picture(ui::Node("Icon", b->gameObject(), {-110, 0}, {104, 104}), look.sprite);
    ui::AddText(ui::Node("Level", b->gameObject(), {50, -38}, {220, 44}), "", 30, eng::TextAnchor::MiddleCenter,
                ui::kAccent);
  }
  FittedLabel(ui::Node("Hint", view, {0, -300}, {1400, 56}), "El entrenamiento dura 3 horas y sube un nivel",
              "A training lasts 3 hours and adds one level", 34, ui::kAccent);

  ui::AsBack(ui::AddButton("ButtonCancel", view, {-300, -415}, {440, 110}, "Cancelar", "Cancel",
                           Call(screen, &ManageCanvasTraining::UnitSlotCancelButton), "ui/button_red", 40));
  eng::Button* start = ui::AddButton("ButtonStartTraining", view, {300, -415}, {440, 110}, "Entrenar", "Train",
                                     Call(screen, &ManageCanvasTraining::StartTrainingButton), kDisabledFace, 40);

  view->SetActive(false);
  // The manager has no other way shown here to get these parts, so a part added above that it has
  // to switch must be handed over here as well.
  manager->trainingSelectionContainer = view;
  manager->startButton = start->gameObject();
  manager->upgradablePropsButtonsContainer = attrs;
  manager->selectedWarriorSlot = chosen;
  manager->selectCategoryButtons = tabs;
}

// ---------------------------------------------------------------- result, ads, first visit

std::shared_ptr<const eng::AnimatorController> ResultController() {
  // Built on the first call and shared by later openings of the screen. Its single state is also
  // the default one, so the animator has a state to begin with.
  static const std::shared_ptr<const eng::AnimatorController> controller =
      eng::AnimatorController::Builder().State("Show", 2).Default("Show").Build();
  return controller;
}

void BuildResult(GameObject* canvas, ManageCanvasTraining* manager) {
  GameObject* result = Overlay("PanelTrainingCompleted", canvas);
  Veil(result);
  GameObject* panel = ui::Node("Panel", result, {0, 0}, {1040, 740});
  Sliced(panel, "training/result_panel")->raycastTarget = false;
  FittedLabel(ui::Node("Title", panel, {0, 290}, {860, 90}), "¡Entrenamiento completado!", "Training complete!", 60,
              ui::kDarkInk);
  GameObject* holder = ui::Node("UnitTrainingCompleted", panel, {-210, -40}, {300, 400});
  // The shine goes in before the pedestal and is drawn behind it. Whatever is put into the holder
  // later is drawn over both.
  Picture(ui::Node("Shine", holder, {0, 0}, {520, 520}), "prizes/shine");
  Picture(ui::Node("Pedestal", holder, {0, -200}, {320, 70}), "training/pedestal");
  GameObject* images = ui::Node("AttrImages", panel, {250, -40}, {320, 320});
  // The four pictures share one spot and start hidden, in the order of kAttrLooks; showing two at
  // once would overlap them.
  for (const AttrLook& look : kAttrLooks) {
    GameObject* image = ui::Node(look.name, images, {0, 30}, {240, 240});
    Picture(image, look.sprite);
    FittedLabel(ui::Node("Caption", image, {0, -165}, {320, 70}), std::string(look.es) + " +1",
                std::string(look.en) + " +1", 48, ui::kDarkInk);
    image->SetActive(false);
  }
  result->AddComponent<eng::Animator>()->controller = ResultController();
  result->SetActive(false);
  manager->panelTrainingCompleted = result;
  manager->trainingCompletedAttrTypesImages = images;
  manager->unitTrainingCompleted = holder;
}

void BuildAdCoins(GameObject* canvas, ManageCanvasTraining* manager) {
  // The text is made from the manager's own constant, so a changed reward shows up here without an
  // edit.
  GameObject* popup = ui::Node("AdCoinsReward", canvas, {0, 380}, {420, 130});
  manager->adCoinsReward =
      rewards::AdCoinsPopup(popup, "+" + std::to_string(ManageCanvasTraining::kFinishNowAdCoins));
}

void BuildNoAds(GameObject* canvas, ManageCanvasTraining* manager) {
  manager->noAdsAvailablePanel = collection::MessagePanel(
      "NoAdsAvailablePanel", canvas, "Sin anuncios", "No ads",
      "Ahora mismo no hay ningún anuncio disponible. Inténtalo más tarde: el entrenamiento sigue.",
      "No ad is available right now. Try again later: the training goes on.");
}

void BuildTutorial(GameObject* canvas, ManageCanvasTraining* manager, const Screen& screen,
                   const TrainingTexts* texts) {
  GameObject* panel = Overlay("TutorialPanel", canvas);
  Veil(panel, 0.7f);
  GameObject* mouth = nullptr;
  Trainer("TrainingMaster", panel, {-560, -90}, 760, &mouth);
  manager->trainingMasterTutorialMouth = mouth;
  for (std::size_t i = 0; i < TrainingTexts::DIALOG_LINES; ++i) {
    // The number of bubbles is fixed by DIALOG_LINES and not by the content. If the content holds
    // 2 lines, later bubbles are still built, with empty text, so the manager's lists keep their
    // full length.
    const bool authored = texts && i < texts->dialog.size();
    MultiLangTextController* text =
        Bubble("DialogFrame_" + std::to_string(i), panel, {300, 160}, {1080, 420}, 46,
               authored ? texts->dialog[i].textES : "", authored ? texts->dialog[i].textEN : "");
    GameObject* frame = ManageCanvasTraining::FrameOf(text);
    frame->SetActive(i == 0);
    // The frame and its text are appended together: index i means the same dialog line in both
    // lists. The manager starts with frame 0 visible.
    manager->tutorialTextParents.emplace_back(frame);
    manager->tutorialTexts.emplace_back(text);
  }
  eng::Button* next = ui::AddButton("ButtonNextDialog", panel, {560, -300}, {380, 110}, "Siguiente", "Next",
                                    Call(screen, &ManageCanvasTraining::NextStep), "ui/button_green", 40);
  next->gameObject()->SetActive(false);
  panel->SetActive(false);
  manager->tutorialPanel = panel;
  manager->nextDialogButton = next->gameObject();
}

// ---------------------------------------------------------------- the screen

void BuildTraining(eng::Scene&) {
  collection::PrepareScreen();

  const Content::GameContent* content = Content::Current();
  // Points into the current content without copying it, so the content must outlive the screen. It
  // is null when there is no content or the texts file was not loaded, and the code below has to
  // allow for that.
  const TrainingTexts* texts = content && content->Loaded(TrainingTexts::FILE_NAME) ? &content->trainingTexts : nullptr;

  GameObject* canvas = collection::ScreenCanvas("CanvasTraining");  // starts once every field is set
  auto* manager = canvas->AddComponent<ManageCanvasTraining>();
  const Screen screen(manager);
  manager->canvasComp = canvas->GetComponent<eng::Canvas>();
  manager->texts = texts;

  GameObject* backdrop = ui::Node("Backdrop", canvas);
  ui::Stretch(backdrop);
  ui::AddImage(backdrop, kWhite, "training/backdrop");  // takes the taps meant for the menu
  FittedLabel(ui::Node("Title", canvas, {0, 470}, {1200, 90}), "Salas de entrenamiento", "Training rooms", 64);

  // The trainer with his greetings above him.
  GameObject* mouth = nullptr;
  GameObject* trainer = Trainer("TrainingMaster", canvas, {-640, -110}, 640, &mouth);
  // The greetings hang under the trainer, so hiding him hides them too.
  trainer->SetActive(false);  // shown once the first visit's dialog is over
  manager->trainingMasterMainChar = trainer;
  manager->trainingMasterMouth = mouth;
  // At least one greeting is built, so genericTexts is never left empty: without texts, or with an
  // empty list, the count is 1 and the bubble says "Hello!". With 3 authored greetings there are 3
  // bubbles.
  const std::size_t greetings = texts && !texts->greetings.empty() ? texts->greetings.size() : 1;
  for (std::size_t i = 0; i < greetings; ++i) {
    const bool authored = texts && i < texts->greetings.size();
    MultiLangTextController* text =
        Bubble("Greeting_" + std::to_string(i), trainer, {40, 420}, {560, 190}, 38,
               authored ? texts->greetings[i].textES : "¡Hola!", authored ? texts->greetings[i].textEN : "Hello!");
    ManageCanvasTraining::FrameOf(text)->SetActive(false);
    manager->genericTexts.emplace_back(text);
  }

  GameObject* rooms = ui::Node("Rooms", canvas, {250, -40}, {1120, 800});
  for (int n = 0; n < ConstantsDM::NUM_TRAINING_ROOMS; ++n) BuildRoom(n, rooms, screen);
  manager->roomsContainer = rooms;
  // The arrows pass -1 and 1 as the room step. The rooms area reaches from -310 to 810, so centres
  // at -390 and 890 put both arrows 80 outside its edges.
  manager->prevButton = ui::AddButton("ButtonPrevRoom", canvas, {-390, -40}, {110, 150}, "", "",
                                      Call(screen, &ManageCanvasTraining::ShowNeighbourRoom, -1), "ui/arrow_left")
                            ->gameObject();
  manager->nextButton = ui::AddButton("ButtonNextRoom", canvas, {890, -40}, {110, 150}, "", "",
                                      Call(screen, &ManageCanvasTraining::ShowNeighbourRoom, 1), "ui/arrow_right")
                            ->gameObject();
  // Position and size are left empty because Anchor sets them next, relative to the top right
  // corner: a 100 wide button centred 70 inwards stays 20 away from both edges.
  eng::Button* close = ui::AsBack(ui::AddButton("ButtonClose", canvas, {}, {}, "", "",
                                                Call(screen, &ManageCanvasTraining::UnloadScene), "ui/close"));
  Anchor(close->gameObject(), {1, 1}, {-70, -70}, {100, 100});
  manager->closeButton = close->gameObject();

  // Added after the rooms and arrows so that these layers cover them. The tutorial comes last and
  // lies over the others.
  BuildSelection(canvas, manager, screen);
  BuildResult(canvas, manager);
  BuildAdCoins(canvas, manager);
  BuildNoAds(canvas, manager);
  BuildTutorial(canvas, manager, screen, texts);

  manager->disabledButtonSprite = kDisabledFace;
  manager->enableButtonSprite = kEnabledFace;
  manager->health = kAttrLooks[0].sprite;
  manager->attack = kAttrLooks[1].sprite;
  manager->defense = kAttrLooks[2].sprite;
  manager->speed = kAttrLooks[3].sprite;
  manager->startTrainingSFX = eng::AudioClip::Load("training/start");
  manager->endTrainingSFX = eng::AudioClip::Load("training/end");
  // Keep this last: a field set after it could be missing when the manager starts.
  canvas->SetActive(true);
}

}  // namespace

// Has to run before the scene is loaded by name.
void RegisterTrainingScene() {
  eng::SceneManager::Register(kTrainingScene, BuildTraining);
}

}  // namespace scenes
