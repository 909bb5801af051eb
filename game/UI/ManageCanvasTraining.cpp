/*
 * Runs the training screen, where a unit occupies a room for a set number of hours and then has
 * one attribute upgraded. LoadCanvas redraws the rooms from EstadoJuego's trainingRooms and
 * restarts a countdown for each. The player's choice gathers in unitSelected and attrTypeSelected
 * until StartTrainingButton hands it to the room on show; GetResultButton and EndTraining later
 * apply the upgrade, free the room and redraw. Room objects are matched to the data by index and
 * their parts by child position, so the order of objects in the scene is part of the contract.
 */
#include "UI/ManageCanvasTraining.h"

#include <eng/render.h>

#include <array>
#include <cstdio>

#include "DMComponents/MultiLangTextController.h"
#include "Domain/CoinMath.h"
#include "DMComponents/TweenyCodeIA.h"
#include "Managers/EstadoJuego.h"
#include "Managers/Messages.h"
#include "Managers/NotificationCenter.h"
#include "Managers/SoundManager.h"
#include "Utils/TimeText.h"
#include "Scriptables/Unit.h"
#include "Scriptables/Units.h"
#include "Services/Analytics.h"
#include "UI/CollectionScreens.h"
#include "UI/UiKit.h"
#include "UI/UnitInfoUI.h"
#include "Utils/Utils.h"
#include "content/Startup.h"
#include "scenes/UnitCards.h"

namespace {

// Children of a room object, by position (the lock overlay is the last one).
constexpr int kFrame = 0;
constexpr int kTime = 1;
constexpr int kUnitHolder = 2;
constexpr int kGetResult = 3;
constexpr int kFinishNow = 4;

// SelectPropButton takes a button's position as the index into this list, while
// CheckMaxTrainingProps and ShowTrainingLevels use int(attr) as the child index. Both numberings
// must agree with the order of the buttons in the scene.
constexpr std::array<UnitAttrTypes, 4> kAttrs = {UnitAttrTypes::HEALTH, UnitAttrTypes::ATTACK, UnitAttrTypes::DEFENSE,
                                                 UnitAttrTypes::SPEED};

constexpr float kResultSeconds = 2;
constexpr float kCountdownStep = 1;

EstadoJuego* State() {
  return EstadoJuego::estadoJuego.get();
}

void PlaySfx(const ManageCanvasTraining::Clip& clip, float volume) {
  if (SoundManager* sm = SoundManager::soundManager.get()) sm->playSfx(clip, volume);
}

void SetActive(eng::GameObject* go, bool on) {
  if (go) go->SetActive(on);
}

// Null for a null object and for an index outside its children, so calls can be nested and the
// result handed to SetActive, SetFace or ButtonOf untested.
eng::GameObject* Child(eng::GameObject* go, int index) {
  if (!go || index < 0 || index >= go->childCount()) return nullptr;
  return go->GetChild(index);
}

// An object without children asks for index -1, which Child answers with null.
eng::GameObject* LastChild(eng::GameObject* go) {
  return go ? Child(go, go->childCount() - 1) : nullptr;
}

eng::Button* ButtonOf(eng::GameObject* go) {
  return go ? go->GetComponent<eng::Button>() : nullptr;
}

void SetFace(eng::GameObject* go, const std::string& sprite) {
  if (auto* image = go ? go->GetComponent<eng::Image>() : nullptr) image->sprite = sprite;
}

// Destroys every child of `holder` from index `from` on.
void DestroyChildrenFrom(eng::GameObject* holder, int from) {
  if (!holder) return;
  // Runs from the end, so the indexes still to come stay valid if a child leaves the list, and
  // passes over children whose destruction is already under way.
  for (int i = holder->childCount() - 1; i >= from; --i)
    if (eng::GameObject* child = holder->GetChild(i); child && !child->isBeingDestroyed()) eng::Destroy(child);
}

// A copy of a card's picture (its child 0) under `holder`, over the whole holder.
eng::GameObject* CopyPicture(eng::GameObject* picture, eng::GameObject* holder) {
  if (!picture || !holder) return nullptr;
  const auto* source = picture->GetComponent<eng::Image>();
  eng::GameObject* copy = eng::CreateUiObject(picture->name, holder);
  ui::Stretch(copy, 8);
  eng::Image* image = ui::AddImage(copy, eng::Color{1, 1, 1, 1}, source ? source->sprite : std::string());
  image->preserveAspect = true;
  // The copy ignores pointer hits, so it doesn't swallow taps meant for the slot or room it
  // covers.
  image->raycastTarget = false;
  return copy;
}

// The unit's name in the player's language under its picture.
void NameUnder(eng::GameObject* picture, const Unit& unit) {
  if (!picture) return;
  eng::GameObject* name = eng::CreateUiObject("Name", picture);
  eng::RectTransform* rt = eng::RectTransform::Of(name);
  // Both anchors sit at the bottom centre of the picture, so the name keeps its place under the
  // lower edge whatever the picture's size.
  rt->SetAnchors({0.5f, 0}, {0.5f, 0});
  rt->SetSizeDelta({320, 50});
  rt->SetAnchoredPosition({0, -30});
  ui::AddLabel(name, unit.unitName, unit.unitNameEN, 34)->UpdateMLTexts(unit.unitName, unit.unitNameEN);
}

const Unit* UnitById(int id) {
  const EstadoJuego* state = State();
  return state && state->units ? state->units->GetUnitById(id) : nullptr;
}

void Post(eng::Component* sender, const char* name) {
  NotificationCenter::DefaultCenter()->PostNotification(sender, name);
}

}  // namespace

// ---------------------------------------------------------------- lifecycle

void ManageCanvasTraining::Start() {
  AddListenersToUnitButtons();
  // Handlers are registered before the component joins as an observer, so no message can reach it
  // without one.
  RegisterMessage(Msg::GetResultNowReward, [this] { GetResultNowReward(); });
  RegisterMessage(Msg::AdError, [this] { AdError(); });
  NotificationCenter::DefaultCenter()->AddObserver(this, Msg::GetResultNowReward);
  NotificationCenter::DefaultCenter()->AddObserver(this, Msg::AdError);
}

void ManageCanvasTraining::OnDestroy() {
  // The bus may already be gone when the game shuts down, so it is asked for with false and tested
  // before use.
  if (NotificationCenter* bus = NotificationCenter::DefaultCenter(false)) {
    bus->RemoveObserver(this, Msg::GetResultNowReward);
    bus->RemoveObserver(this, Msg::AdError);
  }
}

void ManageCanvasTraining::OnEnable() {
  EstadoJuego* state = State();
  // The canvas draws through the main menu's camera, which is looked up at each enable; when there
  // is none the canvas keeps its present setting.
  if (canvasComp)
    if (eng::Camera* camera = collection::MainMenuCamera()) canvasComp->worldCamera = eng::Ref<eng::Component>(camera);
  // Unlocking comes before the drawing, so a newly opened room shows at once. The dialog and the
  // greeting are started after LoadCanvas because it stops all coroutines and would cut them off.
  UnlockTrainingRooms();
  LoadCanvas();
  if (state && state->isFirstTimeTraining) {
    // Cleared before the dialog begins and saved without waiting for its end, so it isn't repeated
    // when the screen is closed half-way.
    state->isFirstTimeTraining = false;
    SetActive(tutorialPanel.get(), true);
    state->Guardar();
    StartCoroutine(ShowDialog());
  } else {
    SetActive(trainingMasterMainChar.get(), true);
    ShowGreeting();
  }
}

void ManageCanvasTraining::AddListenersToUnitButtons() {
  for (const eng::Ref<eng::GameObject>& list : scrollViews) {
    if (!list) continue;
    // Inactive cards are included, since a list may be hidden when this runs and its cards would
    // be left without a tap action.
    for (UnitInfoUI* card : list->GetComponentsInChildren<UnitInfoUI>(true)) {
      eng::Button* button = card->GetComponent<eng::Button>();
      if (!button) continue;
      // Replacing the listeners leaves each card with this one action, even if the method runs
      // again.
      button->onClick.RemoveAllListeners();
      // The listener holds references instead of raw pointers and tests them at the tap, so a tap
      // after either object is gone does nothing.
      const eng::Ref<ManageCanvasTraining> self(this);
      const eng::Ref<eng::Button> tapped(button);
      button->onClick.AddListener([self, tapped] {
        if (self && tapped) self->SelectUnitButton(tapped.get());
      });
    }
  }
}

// ---------------------------------------------------------------- texts

const TrainingTexts* ManageCanvasTraining::Texts() const {
  // A table set on the component wins over the loaded content. Null is a valid answer:
  // SwitchLanguage then uses the label's own texts.
  if (texts) return texts;
  const Content::GameContent* content = Content::Current();
  return content && content->Loaded(TrainingTexts::FILE_NAME) ? &content->trainingTexts : nullptr;
}

// Must run before the typing starts, since ShowTextByChar is handed just the text component and no
// line. A null table or an index past its end falls back to the label's own texts.
void ManageCanvasTraining::SwitchLanguage(MultiLangTextController* label, const std::vector<TrainingTexts::Line>* lines,
                                          std::size_t index) {
  if (!label) return;
  // The typewriter rewrites the shown text, so the authored line is the source.
  if (lines && index < lines->size())
    label->UpdateMLTexts((*lines)[index].textES, (*lines)[index].textEN);
  else
    label->UpdateMLTexts();
}

eng::GameObject* ManageCanvasTraining::FrameOf(const MultiLangTextController* label) {
  eng::Transform* parent = label ? label->transform().parent() : nullptr;
  return parent ? parent->gameObject() : nullptr;
}

// Hides the frames of all greetings, then shows and types one drawn at random. The same draw
// indexes the labels and the authored lines, so both lists must keep one order.
void ManageCanvasTraining::ShowGreeting() {
  for (const eng::Ref<MultiLangTextController>& text : genericTexts) SetActive(FrameOf(text.get()), false);
  if (genericTexts.empty()) return;
  const int draw = eng::Random::Cosmetic().Range(0, int(genericTexts.size()));
  MultiLangTextController* text = genericTexts[std::size_t(draw)].get();
  if (!text) return;
  const TrainingTexts* lines = Texts();
  SwitchLanguage(text, lines ? &lines->greetings : nullptr, std::size_t(draw));
  SetActive(FrameOf(text), true);
  StartCoroutine(TweenyCodeIA::ShowTextByChar(text->GetComponent<eng::Text>(), trainingMasterMouth.get()));
}

// ---------------------------------------------------------------- drawing

void ManageCanvasTraining::UnlockTrainingRooms() {
  EstadoJuego* state = State();
  if (!state) return;
  state->battlePass.UnlockAllTrainingRooms(state->trainingRooms);
  state->Guardar();
  Post(this, Msg::RefreshMainInfo);
}

// The order of the steps counts. UnlockRoom switches on every child of a room but the overlay, and
// CheckRoomsOnTraining then hides those that don't fit its state. StopAllCoroutines ends the old
// countdowns, which would otherwise double with each redraw, but also a running dialog, greeting
// or result; callers that want one start it afterwards.
void ManageCanvasTraining::LoadCanvas() {
  CheckStartButtonEnabled();
  CheckLockedUnlockedRooms();
  CheckRoomsOnTraining();
  StopAllCoroutines();
  SetActive(trainingMasterMouth.get(), false);  // a greeting cut short leaves it open
  StartCountdowns();
}

void ManageCanvasTraining::CheckStartButtonEnabled() {
  eng::Button* button = ButtonOf(startButton.get());
  if (!button) return;
  // No unit is marked by -1, so id 0 counts as a choice.
  if (unitSelected >= 0 && attrTypeSelected) {
    SetFace(startButton.get(), enableButtonSprite);
    Utils::EnableButton(button, false);
  } else {
    SetFace(startButton.get(), disabledButtonSprite);
    Utils::DisableButton(button, false);
  }
}

void ManageCanvasTraining::CheckLockedUnlockedRooms() {
  const EstadoJuego* state = State();
  if (!state || !roomsContainer) return;
  const int level = state->battlePass.actualLevel;
  for (const TrainingRoom& room : state->trainingRooms) {
    eng::GameObject* go = Child(roomsContainer.get(), room.numRoom);
    if (!go) continue;
    // A room is locked just while it is free. One still in training stays open below its minimum
    // level, so its result can be collected: with a minimum of 5 and a level of 3, an occupied
    // room opens and an empty one locks.
    if (level < room.minBattlePassLevel && room.IsFree())
      LockRoom(go);
    else
      UnlockRoom(go);
  }
}

// Switches everything off, then brings back the frame and the overlay, so no time, unit or button
// shows on a locked room.
void ManageCanvasTraining::LockRoom(eng::GameObject* room) {
  Utils::DeactiveChilds(room);
  SetActive(Child(room, kFrame), true);
  SetActive(LastChild(room), true);
}

void ManageCanvasTraining::UnlockRoom(eng::GameObject* room) {
  for (eng::GameObject* child : room->children()) SetActive(child, true);
  SetActive(LastChild(room), false);
}

void ManageCanvasTraining::CheckRoomsOnTraining() {
  const EstadoJuego* state = State();
  if (!state || !roomsContainer) return;
  for (const TrainingRoom& room : state->trainingRooms) {
    eng::GameObject* go = Child(roomsContainer.get(), room.numRoom);
    if (!go) continue;
    if (room.IsFree())
      RoomFree(go);
    else
      RoomOnTraining(go, room);
  }
}

void ManageCanvasTraining::RoomFree(eng::GameObject* room) {
  SetActive(Child(Child(room, kFrame), 0), false);
  // The countdown writes nothing while a room is free, so the full time has to be put back here or
  // the last training's time would stay.
  if (auto* time = Child(room, kTime) ? Child(room, kTime)->GetComponent<eng::Text>() : nullptr) time->text = kFullTime;
  eng::GameObject* holder = Child(room, kUnitHolder);
  // Child 0 of the holder stands for the empty slot and is kept; what follows it are pictures
  // added by RoomOnTraining.
  SetActive(Child(holder, 0), true);
  DestroyChildrenFrom(holder, 1);
  SetActive(Child(room, kGetResult), false);
  SetActive(Child(room, kFinishNow), false);
}

// Speed is the fall-through: an unset attribute equals none of the three tested values and gets
// the speed sprite as well.
std::string ManageCanvasTraining::AttrSprite(std::optional<UnitAttrTypes> attr) const {
  if (attr == UnitAttrTypes::HEALTH) return health;
  if (attr == UnitAttrTypes::ATTACK) return attack;
  if (attr == UnitAttrTypes::DEFENSE) return defense;
  return speed;
}

void ManageCanvasTraining::RoomOnTraining(eng::GameObject* room, const TrainingRoom& training) {
  const EstadoJuego* state = State();
  eng::GameObject* icon = Child(Child(room, kFrame), 0);
  SetFace(icon, AttrSprite(training.attrTypeSelected));
  SetActive(icon, true);
  eng::GameObject* holder = Child(room, kUnitHolder);
  SetActive(Child(holder, 0), false);
  // LoadCanvas also redraws rooms that were already training, so the earlier picture goes first or
  // copies would pile up.
  DestroyChildrenFrom(holder, 1);
  eng::GameObject* picture = CopyPicture(GetUnitImageFromScrollButton(training.idUnit), holder);
  if (const Unit* unit = UnitById(training.idUnit)) NameUnder(picture, *unit);
  // Shown from the start of a training; the countdown decides whether it can be pressed.
  SetActive(Child(room, kGetResult), true);
  // Offered while today's uses are below kMaxDailyFinishNow. The countdown hides it again once the
  // time is up.
  SetActive(Child(room, kFinishNow), state && state->numDailyUsesEndTrainingNow < kMaxDailyFinishNow);
}

// Borrows the picture from the unit's card in the selection lists. A unit without a card there
// gives null, and CopyPicture then adds nothing.
eng::GameObject* ManageCanvasTraining::GetUnitImageFromScrollButton(int unitId) const {
  UnitInfoUI* card = scenes::FindUnitCard(scrollViews, unitId);
  return card ? Child(card->gameObject(), 0) : nullptr;
}

// ---------------------------------------------------------------- countdowns

void ManageCanvasTraining::StartCountdowns() {
  const EstadoJuego* state = State();
  if (!state) return;
  // Free rooms get a routine too; each one checks on every turn whether there is anything to
  // count.
  for (const TrainingRoom& room : state->trainingRooms) StartCoroutine(CountdownTrainingRoom(room.numRoom));
}

std::string ManageCanvasTraining::FormatRemaining(long long seconds) {
  return TimeText::HoursMinutesSeconds(seconds);
}

// Loops until its coroutine is stopped, as LoadCanvas does before starting new ones. The scene
// parts are found once and kept as references, while the room and the clock are read on each turn,
// since a room can be freed or the clock set in between.
eng::Routine ManageCanvasTraining::CountdownTrainingRoom(int numRoom) {
  eng::GameObject* go = Child(roomsContainer.get(), numRoom);
  const eng::Ref<eng::Text> time(Child(go, kTime) ? Child(go, kTime)->GetComponent<eng::Text>() : nullptr);
  const eng::Ref<eng::Button> getResult(ButtonOf(Child(go, kGetResult)));
  const eng::Ref<eng::GameObject> finishNow(Child(go, kFinishNow));
  for (;;) {
    const EstadoJuego* state = State();
    // Found by index on each turn instead of keeping a pointer across the wait, which would dangle
    // if the vector were reallocated.
    const TrainingRoom* room = state && numRoom >= 0 && std::size_t(numRoom) < state->trainingRooms.size()
                                   ? &state->trainingRooms[std::size_t(numRoom)]
                                   : nullptr;
    const std::optional<DateTime> now = state ? state->GetCurrentTime() : std::nullopt;
    if (room && !room->IsFree() && now) {
      // The end is computed from the stored start, so time spent away from the screen counts. Were
      // kTrainingHours 8, a start at 10:00 would leave 30 minutes at 17:30.
      const TimeSpan remaining = room->startTime + TimeSpan::FromHours(kTrainingHours) - *now;
      if (remaining.ticks < 0) {
        if (time) time->text = FormatRemaining(0);
        if (getResult) Utils::EnableButton(getResult.get(), false);
        SetActive(finishNow.get(), false);
      } else {
        // The division drops the part second, so with 0.4 s left the label already reads zero
        // while the button is still off. The result opens when the remainder turns negative.
        if (time) time->text = FormatRemaining(remaining.ticks / TimeSpan::TicksPerSecond);
        if (getResult) Utils::DisableButton(getResult.get(), false);
      }
    }
    // Waits in real time, so a pause of the game doesn't hold it up. A late turn causes no drift,
    // because the remainder comes from the clock and not from counting turns.
    co_await eng::WaitForSecondsRealtime{kCountdownStep};
  }
}

// ---------------------------------------------------------------- rooms

int ManageCanvasTraining::GetActualRoomIndex() const {
  if (!roomsContainer) return 0;
  // No index is stored: the room on show is the first child whose own flag is on. With none active
  // the answer is 0.
  for (int i = 0; i < roomsContainer->childCount(); ++i)
    if (roomsContainer->GetChild(i)->activeSelf()) return i;
  return 0;
}

// Leaves at most one room active, which GetActualRoomIndex relies on. An n outside the children
// hides every room.
void ManageCanvasTraining::ShowRoom(int n) {
  if (!roomsContainer) return;
  for (int i = 0; i < roomsContainer->childCount(); ++i) roomsContainer->GetChild(i)->SetActive(i == n);
}

void ManageCanvasTraining::ShowNeighbourRoom(int step) {
  ui::ClickSound();
  const int count = roomsContainer ? roomsContainer->childCount() : 0;
  if (count == 0) return;
  // The remainder of a negative number is negative, so count is added before the second one. With
  // 4 rooms, one step back from 0 gives -1, then 3; one step on from 3 gives 4 % 4 = 0.
  ShowRoom(((GetActualRoomIndex() + step) % count + count) % count);
}

// ---------------------------------------------------------------- selection

void ManageCanvasTraining::SetRoomsViewActive(bool on) {
  // Hiding the container leaves each room's own flag as it was, so GetActualRoomIndex still finds
  // the chosen room while the selection is open.
  SetActive(roomsContainer.get(), on);
  SetActive(trainingMasterMainChar.get(), on);
  SetActive(prevButton.get(), on);
  SetActive(nextButton.get(), on);
  SetActive(closeButton.get(), on);
}

void ManageCanvasTraining::UnitSlotButton() {
  ui::ClickSound();
  SetRoomsViewActive(false);
  scenes::ShowUnitList(scrollViews, 0);
  SetActive(trainingSelectionContainer.get(), true);
}

void ManageCanvasTraining::ShowUnitList(int list) {
  ui::ClickSound();
  scenes::ShowUnitList(scrollViews, list);
}

// Takes the unit from the card on the tapped button, then swaps the lists for a slot with a copy
// of its picture. A button without a card, or a card without a unit, changes nothing.
void ManageCanvasTraining::SelectUnitButton(eng::Button* button) {
  UnitInfoUI* card = button ? button->GetComponent<UnitInfoUI>() : nullptr;
  const Unit* unit = card ? card->unit() : nullptr;
  if (!unit) return;
  ui::ClickSound();
  unitSelected = unit->id;
  CheckMaxTrainingProps(*unit);
  ShowTrainingLevels(unit);
  SetActive(selectCategoryButtons.get(), false);
  SetScrollViewActive();
  DestroyChildrenFrom(selectedWarriorSlot.get(), 1);
  CopyPicture(Child(button->gameObject(), 0), selectedWarriorSlot.get());
  SetActive(selectedWarriorSlot.get(), true);
  // Comes after CheckMaxTrainingProps, which may have cleared the chosen attribute.
  CheckStartButtonEnabled();
}

void ManageCanvasTraining::CheckMaxTrainingProps(const Unit& unit) {
  for (UnitAttrTypes attr : kAttrs) {
    eng::GameObject* go = Child(upgradablePropsButtonsContainer.get(), int(attr));
    // Blocks the attributes that have reached the cap and leaves the others alone;
    // DeselectUnitButton enables the buttons again.
    if (unit.GetActualTrainingLevel(attr) < kMaxTrainingLevel) continue;
    if (eng::Button* button = ButtonOf(go)) Utils::DisableButton(button, false);
    SetFace(go, disabledButtonSprite);
    // The attribute can be chosen before the unit. Left in place at the cap, it would let the
    // start button accept a level beyond the maximum.
    if (attrTypeSelected == attr) attrTypeSelected.reset();
  }
}

// DeselectUnitButton passes null to blank the labels. For a unit at level 3 a label reads "Level
// 3/" or "Nivel 3/", followed by the maximum.
void ManageCanvasTraining::ShowTrainingLevels(const Unit* unit) {
  const bool english = MultiLangTextController::IsEnglish();
  for (UnitAttrTypes attr : kAttrs) {
    eng::GameObject* go = Child(upgradablePropsButtonsContainer.get(), int(attr));
    eng::GameObject* level = go ? go->FindChild("Level") : nullptr;
    auto* text = level ? level->GetComponent<eng::Text>() : nullptr;
    if (!text) continue;
    text->text = unit ? std::string(english ? "Level " : "Nivel ") +
                            std::to_string(unit->GetActualTrainingLevel(attr)) + "/" + std::to_string(kMaxTrainingLevel)
                      : std::string();
  }
}

// Hides all the lists and remembers the one that was open, so DeselectUnitButton can bring it
// back. When none is open, the one remembered before is kept.
void ManageCanvasTraining::SetScrollViewActive() {
  for (const eng::Ref<eng::GameObject>& list : scrollViews) {
    if (list && list->activeSelf()) scrollViewSelected = list;
    SetActive(list.get(), false);
  }
}

void ManageCanvasTraining::DeselectUnitButton() {
  unitSelected = -1;
  ShowTrainingLevels(nullptr);
  ui::ClickSound();
  SetActive(selectCategoryButtons.get(), true);
  SetActive(scrollViewSelected.get(), true);
  SetActive(selectedWarriorSlot.get(), false);
  DestroyChildrenFrom(selectedWarriorSlot.get(), 1);
  // The blocks belonged to the unit just dropped, so every attribute button is enabled again. A
  // chosen attribute stays chosen.
  if (upgradablePropsButtonsContainer)
    for (eng::GameObject* go : upgradablePropsButtonsContainer->children())
      if (eng::Button* button = ButtonOf(go)) Utils::EnableButton(button, false);
  CheckStartButtonEnabled();
}

void ManageCanvasTraining::SelectPropButton(int attr) {
  if (attr < 0 || attr >= int(kAttrs.size())) return;
  ui::ClickSound();
  attrTypeSelected = kAttrs[std::size_t(attr)];
  // All faces are reset before the chosen one is lit, so one stands out at a time. This changes
  // the looks alone; the other buttons can still be pressed to change the choice.
  if (upgradablePropsButtonsContainer)
    for (eng::GameObject* go : upgradablePropsButtonsContainer->children()) SetFace(go, disabledButtonSprite);
  SetFace(Child(upgradablePropsButtonsContainer.get(), attr), enableButtonSprite);
  CheckStartButtonEnabled();
}

void ManageCanvasTraining::DeselectPropButton() {
  attrTypeSelected.reset();
  if (upgradablePropsButtonsContainer)
    for (eng::GameObject* go : upgradablePropsButtonsContainer->children()) SetFace(go, disabledButtonSprite);
  CheckStartButtonEnabled();
}

// Clears both choices on the way back to the rooms, so the next selection begins empty.
// StartTrainingButton leaves through here as well.
void ManageCanvasTraining::UnitSlotCancelButton() {
  SetRoomsViewActive(true);
  DeselectUnitButton();
  DeselectPropButton();
  SetActive(trainingSelectionContainer.get(), false);
}

// ---------------------------------------------------------------- training

void ManageCanvasTraining::StartTrainingButton() {
  PlaySfx(startTrainingSFX, 0.5f);
  EstadoJuego* state = State();
  // Unit and room are read before UnitSlotCancelButton below, which sets unitSelected back to -1.
  const Unit* unit = UnitById(unitSelected);
  const int index = GetActualRoomIndex();
  // Saves just when the room has accepted the unit; it is given the attribute and the time as
  // optionals, either of which may be unset. The selection closes and the rooms are redrawn in
  // both cases.
  if (state && unit && std::size_t(index) < state->trainingRooms.size() &&
      state->trainingRooms[std::size_t(index)].OccupiesRoom(*unit, attrTypeSelected, state->GetCurrentTime()))
    state->Guardar();
  UnitSlotCancelButton();
  LoadCanvas();
  Analytics::LogEvent("training_start");
}

void ManageCanvasTraining::GetResultButton() {
  ui::ClickSound();
  EstadoJuego* state = State();
  const int index = GetActualRoomIndex();
  if (!state || std::size_t(index) >= state->trainingRooms.size()) return;
  const TrainingRoom& room = state->trainingRooms[std::size_t(index)];
  // Upgrades the unit here and leaves freeing the room and saving to EndTraining. When the room's
  // id matches no unit, neither happens.
  if (const Unit* unit = UnitById(room.idUnit)) {
    unit->UpgradeTrainingAttr(room.attrTypeSelected);
    StartCoroutine(EndTraining(unit->id, index));
  }
  Analytics::LogEvent("training_end");
}

eng::Routine ManageCanvasTraining::EndTraining(int unitId, int numRoom) {
  EstadoJuego* state = State();
  if (!state || std::size_t(numRoom) >= state->trainingRooms.size()) co_return;
  TrainingRoom& room = state->trainingRooms[std::size_t(numRoom)];
  // Noted before the room is freed, because the image is switched on after that and off again once
  // the wait is over. An unset attribute counts as index 0.
  trainingCompletedAttrTypeSelected = room.attrTypeSelected ? int(*room.attrTypeSelected) : 0;
  room.FreeRoom();
  // The upgrade and the freed room are saved before the result is shown, so leaving during the two
  // seconds loses nothing.
  state->Guardar();
  Post(this, Msg::RefreshMainInfo);
  scenes::PlaceUnitPrizeCard(unitTrainingCompleted.get(), unitId);
  eng::GameObject* image = Child(trainingCompletedAttrTypesImages.get(), trainingCompletedAttrTypeSelected);
  SetActive(image, true);
  SetActive(panelTrainingCompleted.get(), true);
  PlaySfx(endTrainingSFX, 0.3f);

  co_await eng::WaitForSeconds{kResultSeconds};
  SetActive(panelTrainingCompleted.get(), false);
  // Puts the animated parts back to their starting pose, so the panel can play from the beginning
  // next time.
  if (auto* animator = panelTrainingCompleted ? panelTrainingCompleted->GetComponent<eng::Animator>() : nullptr)
    animator->Rebind();
  // Keeps children 0 and 1 and clears what follows, so the next result doesn't find this unit's
  // card.
  DestroyChildrenFrom(unitTrainingCompleted.get(), 2);
  SetActive(Child(trainingCompletedAttrTypesImages.get(), trainingCompletedAttrTypeSelected), false);
  // Has to stay the last step: LoadCanvas stops all coroutines, this one included.
  LoadCanvas();
}

void ManageCanvasTraining::GetResultNowButton() {
  ui::ClickSound();
  // Asks for the reward and gives the message to be sent in answer; GetResultNowReward runs when
  // that message arrives, and nothing is granted here.
  NotificationCenter::DefaultCenter()->PostNotification(this, Msg::RewardRequest, std::string(Msg::GetResultNowReward));
}

void ManageCanvasTraining::GetResultNowReward() {
  EstadoJuego* state = State();
  if (!state) return;
  if (adCoinsReward) adCoinsReward->Play();
  CoinMath::AddTo(state->equipment.adsCoins, kFinishNowAdCoins);
  Post(this, Msg::RefreshCoins);
  // Coins and use are counted before GetResultButton, so the save in EndTraining takes them in.
  // The time left isn't checked on this path.
  CoinMath::AddTo(state->numDailyUsesEndTrainingNow, 1);
  GetResultButton();
}

void ManageCanvasTraining::AdError() {
  SetActive(noAdsAvailablePanel.get(), true);
}

// ---------------------------------------------------------------- first visit

eng::GameObject* ManageCanvasTraining::DialogFrame(int index) const {
  return index >= 0 && std::size_t(index) < tutorialTextParents.size() ? tutorialTextParents[std::size_t(index)].get()
                                                                       : nullptr;
}

// A missing label ends at once, so ShowDialog goes on to the next button and the dialog doesn't
// get stuck.
eng::Routine ManageCanvasTraining::TypeDialogText(int index) {
  MultiLangTextController* label =
      index >= 0 && std::size_t(index) < tutorialTexts.size() ? tutorialTexts[std::size_t(index)].get() : nullptr;
  if (label) co_await TweenyCodeIA::ShowTextByChar(label->GetComponent<eng::Text>(), trainingMasterTutorialMouth.get());
}

// Plays the step held in tutorialStep. Steps 0 to 2 type a text and then show the next button;
// step 3 puts the panel away and greets as on later visits. Step 0 doesn't switch its frame on, so
// that frame has to be active already.
eng::Routine ManageCanvasTraining::ShowDialog() {
  if (tutorialStep >= 0 && std::size_t(tutorialStep) < tutorialTexts.size()) {
    const TrainingTexts* lines = Texts();
    SwitchLanguage(tutorialTexts[std::size_t(tutorialStep)].get(), lines ? &lines->dialog : nullptr,
                   std::size_t(tutorialStep));
  }
  switch (tutorialStep) {
    case 0:
      co_await TypeDialogText(0);
      SetActive(nextDialogButton.get(), true);
      break;
    case 1:
    case 2:
      SetActive(DialogFrame(tutorialStep - 1), false);
      SetActive(DialogFrame(tutorialStep), true);
      co_await TypeDialogText(tutorialStep);
      SetActive(nextDialogButton.get(), true);
      break;
    case 3:
      SetActive(tutorialPanel.get(), false);
      SetActive(trainingMasterMainChar.get(), true);
      ShowGreeting();
      break;
    default:
      break;
  }
}

void ManageCanvasTraining::NextStep() {
  ui::ClickSound();
  // Hidden until the next text has been typed, so a second press can't start another step over it.
  SetActive(nextDialogButton.get(), false);
  ++tutorialStep;
  StartCoroutine(ShowDialog());
}

// ---------------------------------------------------------------- closing

void ManageCanvasTraining::UnloadScene() {
  ui::ClickSound();
  eng::SceneManager::UnloadSceneAsync(kSceneName);
}
