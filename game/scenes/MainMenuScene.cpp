/*
 * Builds the main menu: four zones side by side in the world, a camera that moves between them,
 * and a fixed overlay with the profile, battle pass, zone buttons and popups. Each zone is a
 * world-space canvas, so going to another zone moves the view and not the buttons. The builders
 * fill the fields of ManageMainScene, MenuCameraController and MenuGreeting, which sit on one
 * inactive object that is switched on at the end, and the buttons call back into it. The coin
 * counters are built here too, both for the menu and as a scene of their own.
 */
#include "scenes/MainMenuScene.h"

#include <eng/core.h>
#include <eng/render.h>
#include <eng/ui.h>

#include <array>
#include <functional>
#include <string>

#include "DMComponents/MultiLangTextController.h"
#include "Managers/EstadoJuego.h"
#include "UI/ManageCanvasCoins.h"
#include "UI/ManageMainScene.h"
#include "UI/MenuCameraController.h"
#include "UI/MenuGreeting.h"
#include "UI/MenuJuicyIntro.h"
#include "UI/UiKit.h"
#include "UI/VirtualCamera.h"
#include "content/Startup.h"
#include "Services/ShareService.h"
#include "scenes/MenuTourCanvas.h"
#include "scenes/SurvivalEntryPanel.h"
#include "scenes/TestingPanel.h"

namespace scenes {

namespace {

using eng::GameObject;
using eng::Vector2;

// The menu's world is drawn at 100 pixels per unit: a zone is one screen wide.
constexpr float kOrthoSize = 5.4f;
// Tied to kOrthoSize, which is half the height in view: 2 * 5.4 / 0.01 = 1080 canvas pixels.
// Changing one without the other makes the zones overflow or fall short of the screen.
constexpr float kUiToWorld = 0.01f;

// A zone's index is used across the scene build: it also picks its x position in kZoneX, its
// virtual camera, its bottom button and its marker.
struct Zone {
  const char* name;    // the zone's name for GoToZona
  const char* es;      // its button's label
  const char* en;
  const char* sprite;  // its backdrop
};
// The order matters and must match kZoneX and the slots in BuildBottomBar. Index 3 is the zone the
// menu opens on.
constexpr std::array<Zone, 4> kZones = {{
    {"Tienda", "Tienda", "Shop", "menu/zone_shop"},
    {"Tesoros", "Tesoros", "Treasures", "menu/zone_treasures"},
    {"Equipo", "Equipo", "Team", "menu/zone_team"},
    {"Jugar", "Jugar", "Play", "menu/zone_play"},
}};

// A marker in the top-right corner of `parent` (a button of `size`), hidden.
GameObject* AdviceIco(GameObject* parent, Vector2 size) {
  // For a tile of 380 by 220 the centre is at (178, 98), so the 56-pixel icon sticks out 16 pixels
  // past the corner. It takes no taps, leaving them to the button beneath.
  GameObject* ico = ui::Node("AdviceIco", parent, {size.x / 2 - 12, size.y / 2 - 12}, {56, 56});
  ui::AddImage(ico, eng::Color{}, "menu/advice")->raycastTarget = false;
  ico->SetActive(false);
  return ico;
}

// The picture of what a button opens: above its name on a tile, left of it
// on a wide button. The name shrinks to the room left.
void Pictured(eng::Button* button, const std::string& picture, bool above) {
  // Needs a button made by ui::AddButton, with its label in a child called "Text"; the button's
  // current size decides the layout.
  GameObject* go = button->gameObject();
  const Vector2 size = eng::RectTransform::Of(go)->sizeDelta();
  eng::RectTransform* label = eng::RectTransform::Of(go->FindChild("Text"));
  // On a 380 by 220 tile the picture is 121 pixels square, 14 below the top edge, and the label
  // begins 135 below it. On a 560 by 190 button it is 152 square, 14 from the left, and the label
  // begins at 172.
  const float side = above ? size.y * 0.55f : size.y * 0.8f;
  GameObject* image = ui::Node("Picture", go, above ? Vector2{0, size.y / 2 - 14 - side / 2} : Vector2{-size.x / 2 + 14 + side / 2, 0},
                               {side, side});
  eng::Image* drawn = ui::AddImage(image, eng::Color{1, 1, 1, 1}, picture);
  drawn->preserveAspect = true;
  drawn->raycastTarget = false;
  if (above)
    label->SetOffsetMax({-6, -(side + 14)});
  else
    label->SetOffsetMin({side + 20, 6});
  auto* text = label->gameObject()->GetComponent<eng::Text>();
  text->resizeTextForBestFit = true;
  // The authored size is the upper limit and half of it the lower, so a label set at 40 may shrink
  // to 20 but does not grow to fill spare room.
  text->resizeTextMinSize = text->fontSize / 2;
  text->resizeTextMaxSize = text->fontSize;
}

// A menu entry: a big tile with the picture of its screen and a two-language name.
eng::Button* Entry(const std::string& name, GameObject* parent, Vector2 at, const std::string& es,
                   const std::string& en, const std::string& picture, std::function<void()> onClick,
                   const std::string& face = "ui/button_blue") {
  // The tile size is fixed at 380 by 220. Callers that add a marker pass the same size to
  // AdviceIco, so the two have to be changed together.
  eng::Button* button = ui::AddButton(name, parent, at, {380, 220}, es, en, std::move(onClick), face, 40);
  Pictured(button, picture, true);
  return button;
}

// A zone's world-space canvas, one screen wide, centred at world x.
GameObject* ZoneCanvas(const Zone& zone, float x) {
  // Has no parent, so it stands in the world and not in the overlay. Its size stays in pixels and
  // the scale turns 1920 pixels into 19.2 units, which lets the entries use the same coordinates
  // as the overlay's.
  GameObject* go = eng::CreateUiObject(std::string("Zone") + zone.name, nullptr);
  auto* canvas = go->AddComponent<eng::Canvas>();
  canvas->renderMode = eng::RenderMode::WorldSpace;
  eng::RectTransform::Of(go)->SetSizeDelta(ui::kReference);
  go->transform().SetLocalPosition({x, 0, 0});
  go->transform().SetLocalScale({kUiToWorld, kUiToWorld, 1});
  GameObject* backdrop = ui::Node("Backdrop", go);
  ui::Stretch(backdrop);
  ui::AddImage(backdrop, eng::Color{}, zone.sprite)->raycastTarget = false;
  return go;
}

MultiLangTextController* ZoneTitle(GameObject* zone, const std::string& es, const std::string& en) {
  return ui::AddLabel(ui::Node("Title", zone, {0, 290}, {1200, 110}), es, en, 72, eng::TextAnchor::MiddleCenter,
                      ui::kInk);
}

// Pops the zone's entries in when the menu opens (the backdrop stays).
void Intro(GameObject* panel) { panel->AddComponent<MenuJuicyIntro>(); }

// Fills the first zone. The ad shop and the social screen open through the call that involves a
// connection, while the profile shop is loaded directly.
void BuildShopZone(GameObject* zone, ManageMainScene* menu) {
  ZoneTitle(zone, "Tienda", "Shop");
  // Button handlers keep a Ref instead of the raw pointer, so a tap that arrives after the
  // controller is destroyed finds it empty and does nothing. The other builders follow the same
  // pattern.
  eng::Ref<ManageMainScene> m(menu);
  auto* adShop = Entry("ButtonAdShop", zone, {-450, 0}, "Tienda de anuncios", "Ad shop", "menu_entries/shop_stall",
                       [m] { if (m) m->Button_OpenCanvasWithConnection("CanvasAdCoinsShopScene"); });
  menu->adviceIcoAdShop = AdviceIco(adShop->gameObject(), {380, 220});
  Entry("ButtonAvatarShop", zone, {0, 0}, "Perfil", "Profile shop", "menu_entries/avatar_bust",
        [m] { if (m) m->LoadSceneAdditive("CanvasAvatarShopScene"); });
  Entry("ButtonSocial", zone, {450, 0}, "Social y códigos", "Social and codes", "menu_entries/megaphone",
        [m] { if (m) m->Button_OpenCanvasWithConnection("CanvasSocialScene"); });
  Intro(zone);
}

void BuildTreasuresZone(GameObject* zone, ManageMainScene* menu) {
  ZoneTitle(zone, "Tesoros", "Treasures");
  eng::Ref<ManageMainScene> m(menu);
  const Vector2 size{380, 220};
  // Makes a click handler for a scene name. The name is kept as a bare pointer, which is fine for
  // the string literals passed below but would dangle with text from a temporary string.
  auto open = [m](const char* scene) {
    return [m, scene] { if (m) m->Button_OpenCanvasWithConnection(scene); };
  };
  // The tile is made first and the marker is then hung on it, so the controller keeps just the
  // marker it has to show or hide.
  menu->adviceIcoTreasure = AdviceIco(
      Entry("ButtonTreasure", zone, {-660, 0}, "Cofre del tesoro", "Treasure chest", "menu_entries/chest", open("CanvasTreasureScene"),
            "ui/button_yellow")->gameObject(), size);
  menu->adviceIcoDailyRewards = AdviceIco(
      Entry("ButtonRewards", zone, {-220, 0}, "Recompensas diarias", "Daily rewards", "menu_entries/calendar_gift", open("CanvasRewardsScene"),
            "ui/button_yellow")->gameObject(), size);
  menu->adviceIcoChallenges = AdviceIco(
      Entry("ButtonChallenges", zone, {220, 0}, "Desafíos", "Challenges", "menu_entries/challenges_scroll", open("CanvasChallengesScene"),
            "ui/button_yellow")->gameObject(), size);
  menu->adviceIcoOracles = AdviceIco(
      Entry("ButtonOracles", zone, {660, 0}, "Oráculos", "Oracles", "menu_entries/oracle_cards", open("CanvasOraclesScene"),
            "ui/button_yellow")->gameObject(), size);
  Intro(zone);
}

void BuildTeamZone(GameObject* zone, ManageMainScene* menu) {
  ZoneTitle(zone, "Equipo", "Team");
  eng::Ref<ManageMainScene> m(menu);
  const Vector2 size{380, 220};
  // The same kind of handler maker as in the treasures zone, but for screens that load directly.
  // Training does not use it, because it opens through the connection call.
  auto additive = [m](const char* scene) {
    return [m, scene] { if (m) m->LoadSceneAdditive(scene); };
  };
  menu->adviceIcoUnits = AdviceIco(
      Entry("ButtonWarriors", zone, {-660, 0}, "Guerreros", "Warriors", "menu_entries/swords", additive("CanvasWarriorsScene"))->gameObject(),
      size);
  menu->adviceIcoSpells = AdviceIco(
      Entry("ButtonCards", zone, {-220, 0}, "Hechizos", "Spells", "menu_entries/spell_book", additive("CanvasCardsScene"))->gameObject(), size);
  Entry("ButtonFortress", zone, {220, 0}, "Fortaleza", "Fortress", "menu_entries/fortress", additive("CanvasFortressScene"));
  menu->adviceIcoTraining = AdviceIco(
      Entry("ButtonTraining", zone, {660, 0}, "Entrenamiento", "Training", "menu_entries/training_dummy",
            [m] { if (m) m->Button_OpenCanvasWithConnection("CanvasTrainingScene"); })->gameObject(),
      size);
  Intro(zone);
}

void BuildPlayZone(GameObject* zone, ManageMainScene* menu, GameObject* survivalPanel, MenuGreeting* greeting) {
  ZoneTitle(zone, "Jugar", "Play");
  eng::Ref<ManageMainScene> m(menu);
  // Left empty here; the greeting component holds the label and supplies its text.
  greeting->motivationText = ui::AddLabel(ui::Node("Motivation", zone, {0, 190}, {1500, 70}), "", "", 36,
                                          eng::TextAnchor::MiddleCenter, ui::kAccent);
  Pictured(ui::AddButton("ButtonPlay", zone, {0, 30}, {560, 190}, "¡Jugar!", "Play!",
                         [m] { if (m) m->LoadStageSelectScene(); }, "ui/button_green", 72),
           "menu_entries/play", false);
  // The panel belongs to the overlay canvas and not to this zone, so it has to exist before the
  // zone is built. The button only switches it on.
  const eng::Ref<GameObject> panel(survivalPanel);
  eng::Button* survival = ui::AddButton("ButtonSurvival", zone, {-560, -210}, {420, 130}, "Supervivencia", "Survival",
                [panel] {
                  ui::ClickSound();
                  if (panel) panel->SetActive(true);
                },
                "ui/button_red", 40);
  Pictured(survival, "menu_entries/survival", false);
  Pictured(ui::AddButton("ButtonOnline", zone, {0, -210}, {420, 130}, "Duelo en línea", "Online duel",
                         [m] { if (m) m->Button_OpenSceneWithConnection("CustomLobbySceneOnline"); }, "ui/button_blue",
                         40),
           "menu_entries/online", false);
  eng::Button* leaderboard = ui::AddButton("ButtonLeaderboard", zone, {560, -210}, {420, 130}, "Clasificación", "Leaderboard",
                [m] {
                  ui::ClickSound();
                  if (m) m->GetFullLeaderboardData();
                },
                "ui/button_grey", 40);
  Pictured(leaderboard, "menu_entries/leaderboard", false);
  Intro(zone);
}

// "Quit the game?" over a veil: Yes quits as the quit button does, No (and
// Escape) closes it.
GameObject* BuildQuitConfirm(GameObject* canvasUI, const eng::Ref<ManageMainScene>& m) {
  // The root covers the whole screen and its veil takes taps, so nothing behind the question can
  // be pressed while it is open. It is built once, hidden, and reused.
  GameObject* root = ui::Node("CanvasQuit", canvasUI);
  ui::Stretch(root);
  GameObject* veil = ui::Node("Veil", root);
  ui::Stretch(veil);
  ui::AddImage(veil, ui::kVeil);
  GameObject* panel = ui::Node("Panel", root, {0, 0}, {900, 420});
  ui::AddImage(panel, eng::Color{}, "ui/panel");
  ui::AddLabel(ui::Node("Title", panel, {0, 90}, {800, 100}), "¿Salir del juego?", "Quit the game?", 60,
               eng::TextAnchor::MiddleCenter, ui::kDarkInk);
  ui::AddButton("ButtonYes", panel, {-200, -100}, {300, 110}, "Sí", "Yes", [m] {
    ui::ClickSound();
    if (m) m->QuitGame();
  }, "ui/button_red", 40);
  // The button lies inside the object it hides, so it needs a handle back to the root; the Ref
  // turns empty if the root is destroyed.
  const eng::Ref<GameObject> self(root);
  ui::AsBack(ui::AddButton("ButtonNo", panel, {200, -100}, {300, 110}, "No", "No", [self] {
    ui::ClickSound();
    if (self) self->SetActive(false);
  }, "ui/button_green", 40));
  root->SetActive(false);
  return root;
}

// The profile: avatar, name, title and the greeting below. The plate is a
// button that opens the profile shop.
void BuildProfile(GameObject* canvasUI, ManageMainScene* menu, MenuGreeting* greeting) {
  // The profile plate is one large button, so the pictures and texts laid over it have their taps
  // turned off; otherwise they would cover parts of it.
  eng::Ref<ManageMainScene> m(menu);
  GameObject* profile = ui::AddButton("Profile", canvasUI, {-690, 440}, {520, 170}, "", "",
                                      [m] { if (m) m->LoadSceneAdditive("CanvasAvatarShopScene"); },
                                      "ui/panel_dark")
                            ->gameObject();
  GameObject* frame = ui::Node("AvatarFrame", profile, {-180, 0}, {140, 140});
  ui::AddImage(frame, ui::kAccent, "ui/circle")->raycastTarget = false;
  // The 124-pixel avatar inside the 140-pixel circle leaves an accent-coloured ring 8 pixels wide.
  GameObject* avatar = ui::Node("Avatar", frame, {0, 0}, {124, 124});
  menu->playerAvatarImage = ui::AddImage(avatar, eng::Color{}, "avatars/squire");
  menu->playerAvatarImage->raycastTarget = false;
  menu->playerName =
      ui::AddText(ui::Node("PlayerName", profile, {80, 30}, {330, 56}), "", 38, eng::TextAnchor::MiddleLeft);
  menu->playerName->richText = false;  // a typed name shows as typed
  menu->playerName->raycastTarget = false;
  menu->playerSubname = ui::AddText(ui::Node("PlayerSubname", profile, {80, -30}, {330, 44}), "", 30,
                                    eng::TextAnchor::MiddleLeft, ui::kAccent);
  menu->playerSubname->raycastTarget = false;
  // Hangs on the canvas instead of the plate, so a tap on the greeting does not count as a tap on
  // the profile.
  greeting->greetingText = ui::AddLabel(ui::Node("Greeting", canvasUI, {-560, 330}, {780, 50}), "", "", 30,
                                        eng::TextAnchor::MiddleLeft, ui::kInk);
}

// The battle pass: level, experience bar and its marker; opens its screen.
void BuildBattlePass(GameObject* canvasUI, ManageMainScene* menu) {
  // The controller is given the root button alone, not the level text or the slider. Those can be
  // reached from it only through the hierarchy, so keep the child names and nesting.
  eng::Ref<ManageMainScene> m(menu);
  eng::Button* button = ui::AddButton("BattlePass", canvasUI, {-200, 440}, {400, 150}, "", "",
                                      [m] { if (m) m->Button_OpenCanvasWithConnection("CanvasBattlePassScene"); },
                                      "ui/panel_dark");
  GameObject* go = button->gameObject();
  GameObject* star = ui::Node("Star", go, {-130, 0}, {110, 110});
  ui::AddImage(star, eng::Color{}, "icons/star")->raycastTarget = false;
  ui::AddText(ui::Node("Level", go, {-130, -4}, {100, 60}), "0", 40, eng::TextAnchor::MiddleCenter, ui::kDarkInk);
  ui::AddLabel(ui::Node("Caption", go, {55, 30}, {250, 44}), "Pase de batalla", "Battle pass", 30);
  GameObject* sliderGo = ui::Node("Slider", go, {55, -28}, {250, 28});
  ui::AddImage(sliderGo, eng::Color{}, "ui/bar_back")->raycastTarget = false;
  GameObject* fillArea = eng::CreateUiObject("Fill Area", sliderGo);
  ui::Stretch(fillArea, 3);
  GameObject* fill = eng::CreateUiObject("Fill", fillArea);
  // A size of zero adds nothing to the anchors, so the fill's width comes from the slider, which
  // moves the anchors within the fill area.
  eng::RectTransform::Of(fill)->SetSizeDelta({0, 0});
  ui::AddImage(fill, eng::Color::FromBytes(120, 200, 255), "ui/bar_fill")->raycastTarget = false;
  auto* slider = sliderGo->AddComponent<eng::Slider>();
  slider->fillRect = eng::RectTransform::Of(fill);
  // The slider is used as a progress display: the player cannot drag it, and its starting value is
  // set without raising a change event.
  slider->interactable = false;
  slider->SetValueWithoutNotify(0);
  slider->UpdateVisuals();
  menu->battlePassUI = go;
  menu->adviceIcoBattlePass = AdviceIco(go, {400, 150});
}

// The bottom bar with the four zone buttons.
void BuildBottomBar(GameObject* canvasUI, MenuCameraController* cameras, std::array<GameObject*, 4>& zoneMarkers) {
  GameObject* bar = ui::Node("BottomBar", canvasUI, {0, -490}, {1920, 100});
  ui::AddImage(bar, ui::kPanel);
  const float xs[4] = {-330, -110, 110, 330};
  eng::Ref<MenuCameraController> c(cameras);
  // Points at the controller's four button fields so that one loop can fill them. The order has to
  // be that of kZones, or a zone's button would be resized for another zone.
  eng::Ref<eng::RectTransform>* slots[4] = {&cameras->botonTienda, &cameras->botonTesoros, &cameras->botonEquipo,
                                            &cameras->botonJugar};
  for (int i = 0; i < 4; ++i) {
    // A copy as a string, which the click handler keeps for itself beyond this loop turn.
    const std::string zone = kZones[std::size_t(i)].name;
    eng::Button* b = ui::AddButton(std::string("Boton") + zone, bar, {xs[i], 0}, cameras->tamañoNormal,
                                   kZones[std::size_t(i)].es, kZones[std::size_t(i)].en,
                                   [c, zone] { if (c) c->GoToZona(zone); }, "ui/button_blue", 32);
    *slots[i] = eng::RectTransform::Of(b->gameObject());
    // Placed for the enlarged size of an active button, not the normal size it is created with, so
    // on a resting button the marker sits further out from the corner.
    zoneMarkers[std::size_t(i)] = AdviceIco(b->gameObject(), cameras->tamañoActivo);
  }
}

// Order matters here: the cameras come first because the controller needs them, then the inactive
// controller, then the canvases that fill its fields, and last the activation.
void BuildMainScene(eng::Scene&) {
  if (!EstadoJuego::estadoJuego) eng::GameObject::Create("EstadoJuego")->AddComponent<EstadoJuego>();

  // The camera and the four zone cameras; the play zone starts live.
  GameObject* cameraGo = ui::MenuCamera();
  cameraGo->GetComponent<eng::Camera>()->orthographicSize = kOrthoSize;
  // Starts right at the play zone, where the virtual camera with the highest priority also stands,
  // so the menu opens there without sliding across the others.
  cameraGo->transform().SetLocalPosition({kZoneX[3], 0, -10});
  cameraGo->AddComponent<CameraBrain>();
  std::array<VirtualCamera*, 4> virtualCameras{};
  for (std::size_t i = 0; i < 4; ++i) {
    GameObject* go = GameObject::Create(std::string("CM_") + kZones[i].name);
    go->transform().SetLocalPosition({kZoneX[i], 0, -10});
    virtualCameras[i] = go->AddComponent<VirtualCamera>();
    virtualCameras[i]->orthographicSize = kOrthoSize;
    virtualCameras[i]->priority = i == 3 ? 10 : 0;
  }

  // The controller's object is built inactive so that it starts with every field set.
  GameObject* controller = GameObject::Create("ManageMainScene");
  controller->SetActive(false);
  auto* menu = controller->AddComponent<ManageMainScene>();
  auto* cameras = controller->AddComponent<MenuCameraController>();
  auto* greeting = controller->AddComponent<MenuGreeting>();
  menu->mainCamera = cameraGo;
  cameras->CM_Tienda = virtualCameras[0];
  cameras->CM_Tesoros = virtualCameras[1];
  cameras->CM_Equipo = virtualCameras[2];
  cameras->CM_Jugar = virtualCameras[3];

  GameObject* canvasUI = ui::OverlayCanvas("CanvasUI", 10);
  menu->canvasUI = canvasUI;
  // Built ahead of the zones because the play zone's button needs it. Pieces added to the canvas
  // afterwards would lie over it, so it is moved to the end further down.
  GameObject* survival = BuildSurvivalPanel(canvasUI);

  BuildShopZone(ZoneCanvas(kZones[0], kZoneX[0]), menu);
  BuildTreasuresZone(ZoneCanvas(kZones[1], kZoneX[1]), menu);
  BuildTeamZone(ZoneCanvas(kZones[2], kZoneX[2]), menu);
  BuildPlayZone(ZoneCanvas(kZones[3], kZoneX[3]), menu, survival, greeting);

  BuildProfile(canvasUI, menu, greeting);
  BuildBattlePass(canvasUI, menu);
  std::array<GameObject*, 4> zoneMarkers{};
  BuildBottomBar(canvasUI, cameras, zoneMarkers);
  // The markers come back in kZones order: 0 is the shop, 1 the treasures and 2 the team.
  menu->adviceIcoShopZone = zoneMarkers[0];
  menu->adviceIcoTreasureZone = zoneMarkers[1];
  menu->adviceIcoEquipmentZone = zoneMarkers[2];

  eng::Ref<ManageMainScene> m(menu);
  // The share offer: sharing pays once per world reached (ShareService).
  auto* sharing = controller->AddComponent<ShareService>();
  // The service sits on the still inactive controller object, so its panel is set before it
  // starts. The share button begins hidden, and both the menu and the service hold it.
  const eng::Ref<ShareService> sharer(sharing);
  eng::Button* share = ui::AddButton("ButtonShare", canvasUI, {820, 330}, {220, 90}, "Compartir", "Share", [sharer] {
    if (sharer) sharer->TextSharingClick();
  }, "ui/button_green", 32);
  share->gameObject()->SetActive(false);
  menu->shareButton = share->gameObject();
  sharing->sharePanel = share->gameObject();
  ui::AddButton("ButtonQuit", canvasUI, {895, 475}, {90, 90}, "", "", [m] {
    ui::ClickSound();
    if (m) m->QuitGame();
  }, "ui/close");
  GameObject* badge = ui::Node("StoreBadge", canvasUI, {-820, -360}, {220, 90});
  menu->storeBadgeImg = ui::AddImage(badge, eng::Color{}, "menu/store_badge_es");
  menu->storeBadgeImg->raycastTarget = false;
  // Spanish first, then English; the badge starts with the Spanish picture.
  menu->storeBadgeImages = {"menu/store_badge_es", "menu/store_badge_en"};

  // The survival panel's veil covers everything of the menu's UI, bottom bar and markers included.
  survival->SetAsLastSibling();

  // The testing panel hangs here, hidden; the first-run tour of the menu has
  // a canvas of its own, above the screens the menu opens.
  menu->canvasTesting = BuildTestingPanel(canvasUI);
  const Content::GameContent* content = Content::Current();
  // With no loaded content the tour is built from a null pointer, so BuildMenuTour has to accept
  // one.
  menu->firstTimeTutorial = BuildMenuTour(content ? &content->menuTour : nullptr);

  // Created after the survival panel was moved to the end, so the question and its veil lie over
  // that panel as well.
  menu->quitConfirm = BuildQuitConfirm(canvasUI, m);
  // On the menu the coin and ad-coin counters open the ad shop.
  menu->canvasCoins = BuildCanvasCoins(20, [m] { if (m) m->Button_OpenCanvasWithConnection("CanvasAdCoinsShopScene"); });
  controller->SetActive(true);
}

// An icon and a number side by side; a button when it has something to open.
eng::Text* Counter(const std::string& name, GameObject* parent, Vector2 at, const std::string& icon,
                   const std::function<void()>& onClick = {}) {
  // Returns just the number's text, which is what the caller must update. Without a handler the
  // counter is a plain display, as the two elixir counters are.
  GameObject* group = ui::Node(name, parent, at, {220, 70});
  if (onClick) {
    ui::AddImage(group, eng::Color{1, 1, 1, 0});  // takes the taps over the whole counter
    group->AddComponent<eng::Button>()->onClick.AddListener(onClick);
  }
  ui::AddImage(ui::Node("Icon", group, {-75, 0}, {64, 64}), eng::Color{}, icon)->raycastTarget = false;
  return ui::AddText(ui::Node("Text", group, {35, 0}, {150, 60}), "0", 40, eng::TextAnchor::MiddleLeft);
}

// The standalone version for use over other screens: it sorts at 60 instead of the menu's 20, and
// without a shop handler its counters cannot be tapped.
void BuildCoinsScene(eng::Scene&) {
  if (!EstadoJuego::estadoJuego) eng::GameObject::Create("EstadoJuego")->AddComponent<EstadoJuego>();
  BuildCanvasCoins(60);
}

}  // namespace

// Serves both the menu and the standalone scene. An empty `openShop` is allowed and leaves the
// coin counters as plain displays. The returned canvas is already active, so the component's
// fields must all be set in here.
GameObject* BuildCanvasCoins(int sortingOrder, const std::function<void()>& openShop) {
  GameObject* canvas = ui::OverlayCanvas("CanvasCoins", sortingOrder);
  canvas->SetActive(false);  // starts once every field is set
  auto* coins = canvas->AddComponent<ManageCanvasCoins>();
  GameObject* bar = ui::Node("Bar", canvas, {450, 470}, {760, 96});
  ui::AddImage(bar, eng::Color{}, "ui/panel_dark");
  coins->coinsText = Counter("Coins", bar, {-250, 0}, "icons/coin", openShop);
  coins->adsCoinsText = Counter("AdsCoins", bar, {0, 0}, "icons/gem", openShop);
  // The potions button calls the component through a Ref, so a late tap after the canvas is gone
  // is ignored.
  const eng::Ref<ManageCanvasCoins> c(coins);
  eng::Button* potions = ui::AddButton("ButtonPotions", bar, {270, 0}, {180, 80}, "", "", [c] {
    ui::ClickSound();
    if (c) c->ShowPotionsPanel();
  }, "ui/button_grey");
  ui::AddImage(ui::Node("Time", potions->gameObject(), {-40, 0}, {56, 56}), eng::Color{}, "hud/elixir_time")
      ->raycastTarget = false;
  ui::AddImage(ui::Node("Health", potions->gameObject(), {40, 0}, {56, 56}), eng::Color{}, "hud/elixir_health")
      ->raycastTarget = false;
  // Opens just under the bar: the bar ends at 470 - 48 = 422 and this panel begins at 340 + 70 =
  // 410. It stays hidden until the potions button asks the component to show it.
  GameObject* panel = ui::Node("PotionsPanel", canvas, {450, 340}, {520, 140});
  ui::AddImage(panel, eng::Color{}, "ui/panel_dark");
  coins->timeElixirText = Counter("TimeElixir", panel, {-120, 0}, "hud/elixir_time");
  coins->healthElixirText = Counter("HealthElixir", panel, {130, 0}, "hud/elixir_health");
  panel->SetActive(false);
  coins->potionsPanel = panel;
  canvas->SetActive(true);
  return canvas;
}

void RegisterMainMenuScenes() {
  eng::SceneManager::Register(kMainScene, BuildMainScene);
  eng::SceneManager::Register(kCanvasCoinsScene, BuildCoinsScene);
}

}  // namespace scenes
