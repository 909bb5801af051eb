/*
 * Builds the profile shop, where the player changes name, portrait and title. The scene builder
 * creates the canvas, attaches the manager, then hands it each button, text, container and sound
 * it works with, and switches the canvas on last. The rows of the two lists are not built with the
 * scene: they are registered as templates, and the manager receives their keys together with the
 * containers to fill. Both row kinds share the helpers for the buy button, the worn marker and the
 * lock, so a change in one of these alters both lists.
 */
#include "scenes/AvatarShopScene.h"

#include <eng/audio.h>
#include <eng/core.h>
#include <eng/ui.h>

#include <string>

#include "DMComponents/MultiLangTextController.h"
#include "Managers/EstadoJuego.h"
#include "Scriptables/OnlineAssets.h"
#include "UI/ManageCanvasAvatarShop.h"
#include "UI/ManageCanvasCoins.h"
#include "UI/UiKit.h"
#include "scenes/CollectionKit.h"

namespace scenes {

namespace {

using eng::GameObject;
using eng::Vector2;
using collection::Picture;
using collection::Sliced;
using ui::FittedLabel;

// These keys are used twice, to register a template and to tell the manager which one to use, so
// both uses must go through the constant.
constexpr const char* kPictureRow = "shops/PictureRow";
constexpr const char* kTitleRow = "shops/TitleRow";
constexpr Vector2 kPictureCell{230, 250};
constexpr Vector2 kTitleRowSize{720, 96};
const eng::Color kEquippedInk = eng::Color::FromBytes(120, 220, 130);

// Serves both as the sprite of the buy buttons and as the key from which the price colour is
// taken, so a new face brings a matching ink with it.
constexpr const char* kBuyFace = "ui/button_green";

// A price on a button face, inked as the face's own label is.
eng::Text* PriceText(GameObject* go, const std::string& price, int fontSize, eng::TextAnchor alignment) {
  eng::Text* text = collection::Bold(ui::AddText(go, price, fontSize, alignment, ui::LabelColorFor(kBuyFace)));
  text->raycastTarget = false;
  // The rim is added only where the face calls for the light ink kInk; with any other label colour
  // the price stays plain.
  if (ui::LabelColorFor(kBuyFace) == ui::kInk) ui::DarkRim(go);
  return text;
}

// A buy button: a coin and the price on a green face (the price is written by the screen).
void BuyButton(GameObject* row, Vector2 at, Vector2 size) {
  eng::Button* buy = ui::AddButton("ButtonBuy", row, at, size, "", "", {}, kBuyFace);
  // Offsets count from the button's centre. On a 200 by 58 button the coin is centred at -70 and
  // covers -90 to -50, while the price box is 140 wide around 18 and covers -52 to 88.
  Picture(ui::Node("Icon", buy->gameObject(), {-size.x / 2 + 30, 0}, {40, 40}), "icons/coin");
  eng::Text* price = PriceText(ui::Node("Price", buy->gameObject(), {18, 0}, {size.x - 60, size.y - 8}), "0", 30,
                               eng::TextAnchor::MiddleCenter);
  // A long price shrinks from 30 down to 18 to stay in its box, which does not grow with the
  // number.
  price->resizeTextForBestFit = true;
  price->resizeTextMinSize = 18;
  price->resizeTextMaxSize = 30;
}

// The marker of the one worn.
void EquippedMarker(GameObject* row, Vector2 at, Vector2 size) {
  GameObject* marker = ui::Node("Equipped", row, at, size);
  Sliced(marker, "ui/panel")->raycastTarget = false;
  collection::Bold(FittedLabel(ui::Node("Text", marker), "Equipado", "Equipped", 30, ui::kDarkInk)
                       ->GetComponent<eng::Text>());
  // The text node was made without a size; stretching gives it the marker's area less a margin of
  // 4, so it follows whatever size the row asks for.
  ui::Stretch(marker->FindChild("Text"), 4);
}

// The lock over an offer not yet reachable: its picture, what it asks and how much.
void Lock(GameObject* row, Vector2 at, Vector2 size, const std::string& es, const std::string& en) {
  // Three pieces side by side, placed from the width. For 210 the padlock covers -103 to -63, the
  // words -65 to 45 and the number 54 to 104. The words are aligned right and the number left, so
  // they read as one phrase whatever the length of the word.
  GameObject* lock = ui::Node("Lock", row, at, size);
  Picture(ui::Node("Icon", lock, {-size.x / 2 + 22, 0}, {40, 40}), "shops/lock");
  // The words between the padlock and the number.
  FittedLabel(ui::Node("Label", lock, {-10, 0}, {size.x - 100, size.y}), es, en, 28, ui::kAccent,
              eng::TextAnchor::MiddleRight);
  // The zero only holds the place: the required amount differs from row to row and is not known to
  // the template.
  eng::Text* needed = collection::Bold(ui::AddText(ui::Node("Needed", lock, {size.x / 2 - 26, 0}, {50, size.y}), "0",
                                                   30, eng::TextAnchor::MiddleLeft, ui::kAccent));
  needed->raycastTarget = false;
}

// The trailing numbers are child positions. From 1 to 4 they mean the same in both row kinds
// (marker, equip, buy, lock), so a new child belongs after the lock if those positions are to
// hold.
void BuildPictureRow(GameObject& root) {
  GameObject* row = &root;
  eng::RectTransform::Of(row)->SetSizeDelta(kPictureCell);
  Sliced(row, "ui/panel_dark")->raycastTarget = false;
  Picture(ui::Node("Avatar", row, {0, 56}, {124, 124}), "avatars/squire");                       // 0
  // The marker, the equip button and the buy button take the same spot and are all built switched
  // on. Whatever fills the row has to leave just one of them showing.
  EquippedMarker(row, {0, -88}, {200, 58});                                                       // 1
  ui::AddButton("ButtonEquip", row, {0, -88}, {200, 58}, "Equipar", "Equip", {}, "ui/button_blue", 30);  // 2
  BuyButton(row, {0, -88}, {200, 58});                                                            // 3
  Lock(row, {0, -30}, {210, 40}, "Mundo", "World");                                               // 4
}

void BuildTitleRow(GameObject& root) {
  GameObject* row = &root;
  eng::RectTransform::Of(row)->SetSizeDelta(kTitleRowSize);
  // A title row states its preferred size for the stacked list it goes into. A picture row needs
  // no such element, since its grid imposes kPictureCell on each child.
  auto* element = row->AddComponent<eng::LayoutElement>();
  element->preferredWidth = kTitleRowSize.x;
  element->preferredHeight = kTitleRowSize.y;
  Sliced(row, "ui/panel_dark")->raycastTarget = false;
  collection::Bold(FittedLabel(ui::Node("Name", row, {-220, 0}, {270, 80}), "", "", 36, ui::kInk,  // 0
                               eng::TextAnchor::MiddleLeft)
                       ->GetComponent<eng::Text>());
  EquippedMarker(row, {245, 0}, {200, 64});                                                        // 1
  ui::AddButton("ButtonEquip", row, {245, 0}, {200, 64}, "Equipar", "Equip", {}, "ui/button_blue", 30);  // 2
  BuyButton(row, {245, 0}, {200, 64});                                                             // 3
  // The lock fits between the name, which ends at -85, and the buttons, which begin at 145:
  // centred at 30 and 220 wide, it covers -80 to 140.
  Lock(row, {30, 0}, {220, 64}, "Duelos", "Duels");                                                // 4
}

// A scrolling panel whose rows the screen fills.
GameObject* RowsPanel(const std::string& name, GameObject* canvas, Vector2 at, Vector2 size, const std::string& es,
                      const std::string& en, bool grid) {
  // Returns the scrolling content and not the panel, because the rows must become children of the
  // content to be laid out and scrolled.
  GameObject* panel = ui::Node(name, canvas, at, size);
  Sliced(panel, "ui/panel_dark");
  // The heading stands outside the panel, its lower edge 6 above the panel's top, so it does not
  // scroll with the rows.
  FittedLabel(ui::Node("Heading", panel, {0, size.y / 2 + 34}, {size.x, 56}), es, en, 40, ui::kAccent);
  const ui::ScrollView view = ui::MakeScrollView(panel, ui::ScrollAxis::Vertical, 16);
  if (grid) {
    auto* layout = view.content->AddComponent<eng::GridLayoutGroup>();
    layout->cellSize = kPictureCell;
    layout->spacing = {10, 12};
    layout->padding = eng::RectOffset{8, 8, 8, 8};
    layout->constraint = eng::GridLayoutGroup::Constraint::FixedColumnCount;
    // Four columns need 4 * 230 + 3 * 10 + 16 = 966 units, which fits the 1040 of the portraits
    // panel. A wider cell or a fifth column would not.
    layout->constraintCount = 4;
    // The grid places its cells but does not resize its own object. The fitter makes the content
    // as tall as its rows, without which there would be no right height to scroll over.
    auto* fitter = view.content->AddComponent<eng::ContentSizeFitter>();
    fitter->verticalFit = eng::ContentSizeFitter::FitMode::PreferredSize;
  } else {
    ui::StackContent(view, {eng::RectOffset{8, 8, 8, 8}, 10, eng::TextAnchor::UpperCenter, false});
  }
  return view.content;
}

void BuildNickname(GameObject* canvas, ManageCanvasAvatarShop* manager, int price) {
  GameObject* band = ui::Node("Nickname", canvas, {60, 330}, {1700, 170});
  Sliced(band, "ui/panel_dark");
  FittedLabel(ui::Node("Label", band, {-700, 20}, {260, 60}), "Tu nombre", "Your name", 40, ui::kAccent,
              eng::TextAnchor::MiddleRight);
  GameObject* fieldGo = ui::Node("NicknameInput", band, {-270, 20}, {560, 84});
  ui::AddImage(fieldGo, eng::Color{}, "ui/panel");
  GameObject* textGo = eng::CreateUiObject("Text", fieldGo);
  ui::Stretch(textGo, 14);
  eng::Text* typed = ui::AddText(textGo, "", 38, eng::TextAnchor::MiddleCenter, ui::kDarkInk);
  typed->richText = false;  // a typed name shows as typed
  GameObject* placeholderGo = eng::CreateUiObject("Placeholder", fieldGo);
  // Same inset as the typed text, so the hint and the name appear in the same place.
  ui::Stretch(placeholderGo, 14);
  eng::Text* placeholder = ui::AddLabel(placeholderGo, "Escribe un nombre", "Type a name", 34,
                                        eng::TextAnchor::MiddleCenter, eng::Color::FromBytes(110, 110, 125))
                               ->GetComponent<eng::Text>();
  placeholder->fontStyle = eng::FontStyle::Italic;
  auto* field = fieldGo->AddComponent<eng::InputField>();
  field->textComponent = typed;
  field->placeholder = placeholder;
  // The listener holds a Ref and tests it before use, so a change reported after the screen is
  // gone does nothing instead of reaching a dead pointer.
  const eng::Ref<ManageCanvasAvatarShop> screen(manager);
  field->onValueChanged.AddListener([screen](const std::string&) {
    if (screen) screen->OnNicknameValueChanged();
  });
  manager->nicknameInput = field;

  eng::Button* buy = ui::AddButton("ButtonBuyNickname", band, {330, 20}, {540, 84}, "Cambiar nombre", "Change name",
                                   {}, kBuyFace, 32);
  GameObject* label = buy->gameObject()->FindChild("Text");
  // Pulls the label's right edge in to make room for coin and price. The button is 540 wide, so
  // the words end at 270 - 190 = 80, the coin covers 88 to 132 and the price 130 to 260.
  eng::RectTransform::Of(label)->SetOffsetMax({-190, -6});
  Picture(ui::Node("Icon", buy->gameObject(), {110, 0}, {44, 44}), "icons/coin");
  // Unlike the prices in the rows, this one is known at build time and is written straight away.
  PriceText(ui::Node("Price", buy->gameObject(), {195, 0}, {130, 60}), std::to_string(price), 32,
            eng::TextAnchor::MiddleLeft);
  manager->buyNicknameButton = buy;
  manager->nicknameHint = FittedLabel(ui::Node("Hint", band, {-100, -50}, {1300, 44}), "", "", 30, ui::kAccent);
}

void BuildPurse(GameObject* canvas) {
  // Anchor and pivot are both the top centre, so the offset puts the purse's top edge 30 below the
  // canvas's top, 300 to the right of the middle.
  GameObject* purse = collection::Anchored("Purse", canvas, {0.5f, 1}, {300, -30}, {360, 90}, Vector2{0.5f, 1});
  Sliced(purse, "ui/panel_dark")->raycastTarget = false;
  auto* coins = purse->AddComponent<ManageCanvasCoins>();
  GameObject* group = ui::Node("Coins", purse, {0, 0}, {320, 70});
  Picture(ui::Node("Icon", group, {-120, 0}, {60, 60}), "icons/coin");
  coins->coinsText = collection::Bold(
      ui::AddText(ui::Node("Text", group, {30, 0}, {240, 60}), "0", 40, eng::TextAnchor::MiddleLeft));
}

void BuildAvatarShop(eng::Scene&) {
  collection::PrepareScreen();

  GameObject* canvas = collection::ScreenCanvas("CanvasAvatarShop");  // starts once every field is set
  auto* manager = canvas->AddComponent<ManageCanvasAvatarShop>();
  manager->canvasComp = canvas->GetComponent<eng::Canvas>();

  collection::ScreenFrame(canvas, "Tienda de perfil", "Profile shop", {});
  // The close button is made by ScreenFrame and found by name, so this must come after that call.
  // No close action is passed to the frame; the manager gets the button instead.
  manager->closeButton = canvas->FindChild("ButtonClose")->GetComponent<eng::Button>();
  BuildPurse(canvas);
  const OnlineAssets* assets = manager->Assets();
  // Without the assets the band is still built, with a price of 0 on its button.
  BuildNickname(canvas, manager, assets ? assets->NICKNAME_PRICE : 0);
  // The two panels stand side by side: portraits cover -920 to 120 and titles 160 to 920. Both
  // reach up to 145 and their headings to 207, below the name band, which starts at 245.
  manager->containerPictures =
      RowsPanel("Pictures", canvas, {-400, -175}, {1040, 640}, "Retratos", "Portraits", true);
  manager->singlePictureTemplate = kPictureRow;
  manager->containerTitles = RowsPanel("Titles", canvas, {540, -175}, {760, 640}, "Títulos", "Titles", false);
  manager->singleTitleTemplate = kTitleRow;

  manager->upgradeButtonSFX = eng::AudioClip::Load("shops/bought");
  manager->failButtonSFX = eng::AudioClip::Load("shops/refused");
  canvas->SetActive(true);
}

}  // namespace

void RegisterAvatarShopScene() {
  eng::Templates::Register(kPictureRow, "PictureRow", BuildPictureRow);
  eng::Templates::Register(kTitleRow, "TitleRow", BuildTitleRow);
  eng::SceneManager::Register(kAvatarShopScene, BuildAvatarShop);
}

}  // namespace scenes
