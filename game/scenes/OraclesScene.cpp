/*
 * Builds the oracles card game as a tree of UI objects under one inactive canvas and connects it
 * to the two components that run it. RegisterTemplates comes first, then BuildOracles adds the
 * manager and the effects component, and the Build functions create one part each and store what
 * the components need in their fields. Button presses travel back through callbacks that hold a
 * reference to the manager. Creation order matters throughout, as later siblings are drawn over
 * earlier ones. The canvas is activated last, when both components are filled in.
 */
#include "scenes/OraclesScene.h"

#include <eng/animation.h>
#include <eng/audio.h>
#include <eng/core.h>
#include <eng/templates.h>
#include <eng/ui.h>

#include <array>
#include <functional>
#include <string>

#include "DMComponents/MultiLangTextController.h"
#include "DMComponents/TweenyCodeIA.h"
#include "Domain/Relic.h"
#include "Managers/EstadoJuego.h"
#include "UI/Oracles/CanvasOraclesEffects.h"
#include "UI/Oracles/ManageCanvasOracles.h"
#include "UI/UiKit.h"
#include "scenes/CollectionKit.h"
#include "scenes/PrizeOverlayScenes.h"
#include "scenes/RewardsKit.h"

namespace scenes {

namespace {

using eng::GameObject;
using eng::Vector2;
using Screen = eng::Ref<ManageCanvasOracles>;
using collection::Anchored;
using collection::Picture;
using collection::Sliced;
using ui::FittedLabel;

const eng::Color kWhite{1, 1, 1, 1};
// With alpha 0 an image shows nothing but can still be hit by a tap. The card roots use it, since
// what the player sees of a card is its Turn child.
const eng::Color kClear{1, 1, 1, 0};
const eng::Color kMystic = eng::Color::FromBytes(214, 186, 255);

// The oracle master's art is 420 x 640; his mouth sits at (210, 300) of it, under his hood.
constexpr Vector2 kMasterArt{420, 640};
constexpr Vector2 kMouthArt{210, 300};

// One text in both languages. The members point at string literals, which live as long as the
// program, so a Line can be copied freely.
struct Line {
  const char* es;
  const char* en;
};

// What the master says on the start panel, one picked at random each time.
constexpr std::array<Line, 3> kSayings = {{
    {"Bienvenido, playerName. Las cartas del destino te esperan: ¿te atreves a elegir?",
     "Welcome, playerName. The cards of fate await you: do you dare to choose?"},
    {"Tres cartas esconden tesoros y una, la muerte. Cuanto más lejos llegues, mayores serán los premios.",
     "Three cards hide treasures and one hides death. The further you go, the greater the prizes."},
    {"Los oráculos nunca mienten... pero tampoco lo cuentan todo. ¿Jugamos una partida?",
     "The oracles never lie... but they never tell everything either. Shall we play?"},
}};
constexpr Line kDailyLimit{"Por hoy las cartas ya han hablado cinco veces. Vuelve mañana y leeremos de nuevo tu destino.",
                           "The cards have spoken five times today. Come back tomorrow and we will read your fate again."};

// The first visit's dialog, also the instructions during a game.
constexpr std::array<Line, ManageCanvasOracles::kTutorialPages> kPages = {{
    {"Soy el maestro de los oráculos. En cada ronda reparto cuatro cartas boca abajo: tres esconden premios y una, "
     "la carta de la muerte.",
     "I am the master of the oracles. Each round I deal four cards face down: three hide prizes and one hides the "
     "death card."},
    {"Elige una carta. Si es un premio, lo guardas y pasamos a la siguiente ronda, con premios cada vez mayores.",
     "Pick a card. If it is a prize, you keep it and we move on to the next round, with ever greater prizes."},
    {"Cada cinco rondas llega una ronda de bonus: las cuatro cartas son premios y la muerte no puede alcanzarte.",
     "Every fifth round is a bonus round: all four cards are prizes and death cannot reach you."},
    {"Recoge tus premios entre rondas. Si sale la muerte lo pierdes todo, salvo que sigas con un vídeo o con 40 "
     "gemas. ¡Cinco partidas al día!",
     "Collect your prizes between rounds. If death comes up you lose it all, unless you go on with a video or 40 "
     "gems. Five games a day!"},
}};

// Turns a manager method without arguments into a button callback. The reference is copied into
// the callback and tested on each press, so an empty one makes the press do nothing. A method that
// takes an argument needs its own lambda, as the cards have.
std::function<void()> Call(const Screen& screen, void (ManageCanvasOracles::*op)()) {
  return [screen, op] {
    if (screen) (screen.get()->*op)();
  };
}

// Drifts every child of its object gently while shown.
class OraclesAmbience : public eng::Component {
 public:
  // Walks the direct children once per enabling, so a child added while the object is already
  // enabled would stay still until the next time.
  void OnEnable() override {
    // The canvas scale is multiplied in so that the drift keeps its proportion to the picture: at
    // a scale of 0.5 the radius is 0.075 world units instead of 0.15. The absolute value keeps it
    // positive under a mirrored scale.
    const float radius = 0.15f * CanvasOraclesEffects::kWorldUnit * std::abs(transform().lossyScale().y);
    for (GameObject* child : gameObject()->children()) StartCoroutine(TweenyCodeIA::Floating(child, radius));
  }
};

// ---------------------------------------------------------------- templates

// A face stretched over its card.
GameObject* FaceRoot(GameObject& root) {
  ui::Stretch(&root);
  return &root;
}

// Ties each key to a function that fills an empty root object. BuildOracles later gives the
// manager the same keys, not objects, so a key changed in one place has to stay the same constant
// in the other. The lambdas capture nothing and can outlive this call.
void RegisterTemplates() {
  eng::Templates::Register(kOraclesCoinsFace, "CoinsFace", [](GameObject& root) {
    Picture(FaceRoot(root), "oracles/face_coins");
    GameObject* amount = ui::Node("Amount", &root, {0, -136}, {230, 70});
    collection::Bold(ui::AddText(amount, "0", 54, eng::TextAnchor::MiddleCenter, ui::kAccent));
    ui::DarkRim(amount);
  });
  eng::Templates::Register(kOraclesRelicFace, "RelicFace", [](GameObject& root) {
    Picture(FaceRoot(root), "prizes/card_relic");
    Picture(ui::Node("Picture", &root, {0, 36}, {200, 200}), "ui/circle");
    GameObject* amount = ui::Node("Amount", &root, {0, -136}, {230, 70});
    collection::Bold(ui::AddText(amount, "+1", 54, eng::TextAnchor::MiddleCenter, ui::kAccent));
  });
  eng::Templates::Register(kOraclesDeathFace, "DeathFace", [](GameObject& root) {
    Picture(FaceRoot(root), "oracles/face_death");
    FittedLabel(ui::Node("Name", &root, {0, -136}, {220, 60}), "Muerte", "Death", 46, ui::kInk);
  });
  eng::Templates::Register(kOraclesPrizeElement, "PrizeElement", [](GameObject& root) {
    // The faces stretch to their card, but an entry has a fixed size: its 180 width has to fit the
    // 190 wide list made in BuildRewards.
    eng::RectTransform::Of(&root)->SetSizeDelta({180, 90});
    Sliced(&root, "oracles/entry")->raycastTarget = false;
    Picture(ui::Node("Icon", &root, ManageCanvasOracles::kEntryFaceAt, {60, 60}), "icons/coin");
    // Centred at 30 and 116 wide, the count covers -28 to 88, just inside the plate's right edge
    // at 90.
    GameObject* count = ui::Node("Count", &root, {30, 0}, {116, 80});
    eng::Text* text = collection::Bold(ui::AddText(count, "x 1", 30, eng::TextAnchor::MiddleLeft, ui::kInk));
    text->horizontalOverflow = eng::HorizontalWrapMode::Overflow;  // "x 12000" on one line
  });
}

// ---------------------------------------------------------------- the game

void BuildRounds(GameObject* game, CanvasOraclesEffects* fx) {
  GameObject* rounds = Anchored("BaseRounds", game, {0.5f, 1}, {0, 0}, {600, 180});
  Sliced(ui::Node("Plate", rounds, {0, 0}, {600, 180}), "oracles/round_plate")->raycastTarget = false;
  FittedLabel(ui::Node("Title", rounds, {0, 50}, {300, 50}), "Ronda", "Round", 36, kMystic);
  // Makes one round number, empty at first, and returns it for the effects component to keep. The
  // boxes are 160 wide with centres 190 apart, which leaves a gap of 30 between neighbours; the
  // middle one stands out by its size and full opacity.
  const auto number = [rounds](const char* name, float x, int size, eng::Color color) {
    return collection::Bold(ui::AddText(ui::Node(name, rounds, {x, -20}, {160, 100}), "", size,
                                        eng::TextAnchor::MiddleCenter, color));
  };
  const eng::Color dim{1, 1, 1, 0.55f};
  fx->prevRoundText = number("Prev", -190, 48, dim);
  fx->currentRoundText = number("Current", 0, 80, ui::kAccent);
  fx->nextRoundText = number("Next", 190, 48, dim);
  rounds->SetActive(false);
  fx->baseRounds = rounds;
}

void BuildCards(GameObject* game, ManageCanvasOracles* manager, CanvasOraclesEffects* fx, const Screen& screen) {
  // Created before BaseCards so that the rays and stars are drawn behind the cards.
  GameObject* particles = ui::Node("BaseParticles", game, {0, 120}, {900, 900});
  Picture(particles, "oracles/prize_rays");
  // Each vector packs a position and a size: {-300, 250, 70} is a 70 by 70 star at (-300, 250).
  // The z never reaches the layout as a depth.
  for (const eng::Vector3 star : {eng::Vector3{-300, 250, 70}, {320, 200, 56}, {-260, -230, 48}, {280, -260, 64}})
    Picture(ui::Node("Star", particles, {star.x, star.y}, {star.z, star.z}), "icons/star");
  particles->SetActive(false);
  fx->baseParticles = particles;

  GameObject* cards = ui::Node("BaseCards", game, {0, 0}, {1600, 600});
  for (int i = 0; i < CanvasOraclesEffects::kCards; ++i) {
    // All the cards start on the same point, so they lie stacked until something moves them. The
    // number in the name is the index that the tap callback reports.
    GameObject* card = ui::Node("Card_" + std::to_string(i), cards, CanvasOraclesEffects::At(0, -300).xy(),
                                ManageCanvasOracles::kFaceSize);
    ui::AddImage(card, kClear);  // takes the taps
    auto* button = card->AddComponent<eng::Button>();
    // A tap on a card has no effect until the button is made interactable, so a card cannot be
    // picked merely because it is visible.
    button->interactable = false;
    // The index is captured by value, which gives each card its own number; a reference would
    // dangle once the loop ends.
    button->onClick.AddListener([screen, i] {
      if (screen) screen->Button_DiscoverCard(i);
    });
    // The visible side is a child apart from the button, so it can be turned or given a face while
    // the tap area stays as it is. Its image ignores raycasts to let taps reach the card root.
    GameObject* turn = ui::Node("Turn", card);
    ui::Stretch(turn);
    ui::AddImage(turn, kWhite, "oracles/card_back")->raycastTarget = false;
  }
  cards->SetActive(false);
  // Manager and effects share this one object, so hiding or reordering the cards through one is
  // seen by the other.
  manager->baseCards = cards;
  fx->baseCards = cards;
}

void BuildRewards(GameObject* game, ManageCanvasOracles* manager, CanvasOraclesEffects* fx, const Screen& screen) {
  // Anchored to the left side of the game but with a centred pivot, so the point from At is the
  // middle of the panel and not its edge. BuildBonus does the same on the right side.
  GameObject* rewards = Anchored("BaseRewards", game, {0, 0.5f}, CanvasOraclesEffects::At(-140, 12).xy(),
                                 {200, 820}, Vector2{0.5f, 0.5f});
  Sliced(rewards, "ui/panel_dark")->raycastTarget = false;
  FittedLabel(ui::Node("Title", rewards, {0, 370}, {190, 60}), "Premios", "Prizes", 40, ui::kAccent);
  // The view spans -290 to 330, between the title, which begins at 340, and the button, which ends
  // at -295. Making it taller would run it under one of them.
  GameObject* view = ui::Node("List", rewards, {0, 20}, {190, 620});
  const ui::ScrollView list = ui::MakeScrollView(view, ui::ScrollAxis::Vertical);
  list.content->name = "Content";
  ui::StackContent(list, {eng::RectOffset{}, 8, eng::TextAnchor::UpperCenter, false});
  // The manager gets the stacked content and not the view, because entries must be parented to the
  // content to be laid out and scrolled.
  manager->contentRewardElements = list.content;
  // This button is bound to opening the confirmation panel. The method that takes the prizes,
  // Button_GetPrizes, is bound to ButtonConfirm in BuildGetPrizes.
  ui::AddButton("ButtonCollect", rewards, {0, -345}, {186, 100}, "Recoger", "Collect",
                Call(screen, &ManageCanvasOracles::Button_OpenGetPrizesPanel), "ui/button_green", 36);
  rewards->SetActive(false);
  fx->baseRewards = rewards;
}

void BuildBonus(GameObject* game, CanvasOraclesEffects* fx) {
  GameObject* bonus = Anchored("BaseBonus", game, {1, 0.5f}, CanvasOraclesEffects::At(130, 12).xy(), {120, 780},
                               Vector2{0.5f, 0.5f});
  Sliced(bonus, "ui/panel_dark")->raycastTarget = false;
  FittedLabel(ui::Node("Title", bonus, {0, 355}, {112, 50}), "Bonus", "Bonus", 34, ui::kAccent);
  GameObject* content = ui::Node("Content", bonus, {0, -25}, {110, 690});
  for (int k = 0; k < CanvasOraclesEffects::kBonusElements; ++k) {
    // Elements go down in steps of 57, which leaves 7 between plates 50 high. With twelve of them
    // the centres run from 313 to 313 - 57 * 11 = -314, so the plates reach from 338 to -339 and
    // fit the content's range of 345 to -345. More elements would need a smaller step.
    GameObject* element = ui::Node("Bonus_" + std::to_string(k), content, {0, 313 - 57.f * float(k)}, {100, 50});
    // Added before the plate, so the glow lies behind it and shows as a rim: 116 by 64 against 100
    // by 50 leaves 8 at the sides and 7 above and below.
    GameObject* highlight = ui::Node("Highlight", element, {0, 0}, {116, 64});
    Picture(highlight, "oracles/bonus_glow");
    highlight->SetActive(false);
    Sliced(ui::Node("Plate", element, {0, 0}, {100, 50}), "oracles/bonus_plate")->raycastTarget = false;
    // The label is the number of the bonus round. With a bonus every fifth round, as the tutorial
    // says, k = 0 reads 5 and k = 11 reads 60.
    collection::Bold(ui::AddText(ui::Node("Text", element, {0, 0}, {96, 48}),
                                 std::to_string(ManageCanvasOracles::kBonusEvery * (k + 1)), 34,
                                 eng::TextAnchor::MiddleCenter, ui::kInk));
  }
  bonus->SetActive(false);
  fx->baseBonus = bonus;
  // The elements are children in the order of k, so child k stands for round kBonusEvery * (k +
  // 1). Nothing else may be added to this node without breaking that match.
  fx->contentRoundElements = content;
}

void BuildUpgradesPerRound(GameObject* game, ManageCanvasOracles* manager) {
  GameObject* strip = ui::Node("UpgradesPerRound", game, {0, -496}, {1580, 72});
  Sliced(strip, "oracles/entry")->raycastTarget = false;
  // The label is right-aligned and ends at -360, and the factors are left-aligned and begin at
  // -350, so the two read as one line with a gap of 10.
  FittedLabel(ui::Node("Title", strip, {-560, 0}, {400, 60}), "Monedas por ronda:", "Coins per round:", 32,
              ui::kAccent, eng::TextAnchor::MiddleRight);
  // Plain text that is not calculated from anything here, so a change to the coin factors has to
  // be repeated in this string. It reads as ranges of rounds: round 4 falls in 3-4 and has ×1.5,
  // and from round 18 on the factor is ×4.
  eng::Text* factors = ui::AddText(ui::Node("Factors", strip, {180, 0}, {1060, 60}),
                                   "1-2 ×1   3-4 ×1.5   5-7 ×2   8-9 ×2.5   10-13 ×3   14-17 ×3.5   18+ ×4", 28,
                                   eng::TextAnchor::MiddleLeft, ui::kInk);
  factors->horizontalOverflow = eng::HorizontalWrapMode::Overflow;
  strip->SetActive(false);
  manager->baseUpgradesPerRound = strip;
}

GameObject* BuildGame(GameObject* canvas, ManageCanvasOracles* manager, CanvasOraclesEffects* fx,
                      const Screen& screen) {
  // This root stays active. Its parts are hidden one by one by their builders, so each can be
  // shown at its own moment of the game.
  GameObject* game = ui::Node("OracleCanvas", canvas);
  ui::Stretch(game);
  manager->oracleCanvas = game;
  BuildUpgradesPerRound(game, manager);
  BuildRounds(game, fx);
  BuildCards(game, manager, fx, screen);
  BuildRewards(game, manager, fx, screen);
  BuildBonus(game, fx);
  eng::Button* help = ui::AddButton("ButtonHelp", game, {850, 484}, {180, 80}, "Ayuda", "Help",
                                    Call(screen, &ManageCanvasOracles::Button_OpenInstructionsPanel), "ui/button_blue",
                                    34);
  help->gameObject()->SetActive(false);
  fx->buttonHelp = help->gameObject();
  return game;
}

// ---------------------------------------------------------------- the oracle master

// The master's figure under `parent` at `at`, `height` tall; his mouth, hidden.
GameObject* Master(GameObject* parent, Vector2 at, float height) {
  // The height alone sets the scale, and the width follows to keep the proportions: 820 gives 820
  // / 640 = 1.28125 and a width of about 538.
  const float scale = height / kMasterArt.y;
  GameObject* master = ui::Node("Master", parent, at, {kMasterArt.x * scale, height});
  Picture(master, "oracles/master");
  // Art coordinates start at the top left with y downwards, while node positions start at the
  // parent's centre with y upwards, hence the swapped subtraction for y. For a height of 820 the
  // mouth lands at x = 0 and y = (320 - 300) * 1.28125, about 26 above the centre.
  GameObject* mouth =
      ui::Node("Mouth", master, {(kMouthArt.x - kMasterArt.x / 2) * scale, (kMasterArt.y / 2 - kMouthArt.y) * scale},
               {64 * scale, 34 * scale});
  Picture(mouth, "oracles/master_mouth");
  mouth->SetActive(false);
  // Callers get the mouth because it is the part the manager keeps; the figure is reachable as its
  // parent.
  return mouth;
}

// A speech line in the bubble: its holder (hidden) and its two-language text.
MultiLangTextController* Saying(GameObject* bubble, const std::string& name, const Line& line) {
  GameObject* holder = ui::Node(name, bubble, {0, 10}, {900, 300});
  MultiLangTextController* text = FittedLabel(ui::Node("Text", holder, {0, 0}, {860, 260}), line.es, line.en, 44,
                                              ui::kDarkInk);
  // The holder is hidden, not the text, so showing a line means activating the parent of the
  // returned text.
  holder->SetActive(false);
  return text;
}

void BuildStartPanel(GameObject* canvas, ManageCanvasOracles* manager, const Screen& screen) {
  GameObject* panel = ui::Node("StartPanel", canvas);
  ui::Stretch(panel);
  manager->oraclesMasterMouth = Master(panel, {-500, -40}, 820);
  FittedLabel(ui::Node("Title", panel, {250, 400}, {1000, 110}), "Los Oráculos", "The Oracles", 84, ui::kAccent);
  GameObject* bubble = ui::Node("Bubble", panel, {250, 130}, {1000, 360});
  Sliced(bubble, "oracles/bubble")->raycastTarget = false;
  // These lines and the daily limit one occupy the same place in the bubble, so showing two at
  // once would print one over the other.
  for (std::size_t i = 0; i < kSayings.size(); ++i)
    manager->genericTexts.emplace_back(Saying(bubble, "Saying_" + std::to_string(i), kSayings[i]));
  manager->dailyLimitText = Saying(bubble, "DailyLimit", kDailyLimit);
  eng::Button* start = ui::AddButton("ButtonStart", panel, {250, -200}, {460, 140}, "Jugar", "Play",
                                     Call(screen, &ManageCanvasOracles::Button_StartGame), "ui/button_green", 56);
  manager->startButton = start->gameObject();
  ui::AsBack(ui::AddButton("ButtonClose", panel, {840, 470}, {200, 90}, "Cerrar", "Close",
                           Call(screen, &ManageCanvasOracles::Button_Close), "ui/button_red", 34));
  panel->SetActive(false);
  manager->startPanel = panel;
}

void BuildTutorial(GameObject* canvas, ManageCanvasOracles* manager, const Screen& screen) {
  GameObject* panel = ui::Node("TutorialPanel", canvas);
  ui::Stretch(panel);
  // First child of the panel, so that the master, the pages and the buttons are drawn over the
  // dark layer.
  GameObject* veil = ui::Node("Veil", panel);
  ui::Stretch(veil);
  ui::AddImage(veil, eng::Color{0, 0, 0, 0.75f});
  manager->oraclesMasterTutorialMouth = Master(panel, {-560, -90}, 760);
  // The page index is shared by kPages, tutorialTexts and tutorialTextParents. Raising
  // kTutorialPages without adding texts still compiles, but leaves null pointers in the new Lines;
  // lowering it below the number of texts does not compile.
  for (std::size_t i = 0; i < kPages.size(); ++i) {
    GameObject* page = ui::Node("Page_" + std::to_string(i), panel, {300, 160}, {1080, 420});
    Sliced(page, "oracles/bubble")->raycastTarget = false;
    manager->tutorialTexts[i] =
        FittedLabel(ui::Node("Text", page, {0, 10}, {980, 340}), kPages[i].es, kPages[i].en, 44, ui::kDarkInk);
    // The pages lie on top of each other, so just the first starts visible and a page must be
    // hidden when another is shown.
    page->SetActive(i == 0);
    manager->tutorialTextParents[i] = page;
  }
  eng::Button* next = ui::AddButton("ButtonNext", panel, {560, -300}, {380, 110}, "Siguiente", "Next",
                                    Call(screen, &ManageCanvasOracles::NextStep), "ui/button_green", 40);
  next->gameObject()->SetActive(false);
  manager->nextButton = next->gameObject();
  ui::AsBack(ui::AddButton("ButtonClose", panel, {840, 470}, {200, 90}, "Cerrar", "Close",
                           Call(screen, &ManageCanvasOracles::Button_CloseInstructionsPanel), "ui/button_red", 34));
  panel->SetActive(false);
  manager->tutorialPanel = panel;
}

// ---------------------------------------------------------------- the panels

void BuildGameOver(GameObject* canvas, ManageCanvasOracles* manager, CanvasOraclesEffects* fx, const Screen& screen) {
  // The numbers in the comments below are child positions under this panel and come from the order
  // of creation. A node inserted among them shifts the later ones, so new ones belong at the end.
  GameObject* panel = ui::Node("BaseGameOver", canvas);
  ui::Stretch(panel);
  GameObject* gradient = ui::Node("Gradient", panel);  // 0: the dark hole; takes the taps below
  ui::Stretch(gradient);
  fx->gradientHole = ui::AddImage(gradient, eng::Color{0, 0, 0, 0.8f}, "oracles/gradient_hole");
  GameObject* title = ui::Node("Title", panel, {0, 300}, {1200, 120});  // 1
  FittedLabel(title, "¡La carta de la muerte!", "The death card!", 84, ui::kBad);
  ui::DarkRim(title);
  GameObject* adCoins = ui::Node("AdCoins", panel, {0, 190}, {700, 80});  // 2
  FittedLabel(ui::Node("Label", adCoins, {-150, 0}, {380, 70}), "Tus gemas:", "Your gems:", 40, ui::kInk,
              eng::TextAnchor::MiddleRight);
  Picture(ui::Node("Icon", adCoins, {80, 0}, {64, 64}), "icons/gem");
  manager->playerAdCoinsText = collection::Bold(
      ui::AddText(ui::Node("Text", adCoins, {200, 0}, {160, 70}), "0", 48, eng::TextAnchor::MiddleLeft, ui::kAccent));

  // Both buttons are created without a position. Their RectTransforms are handed to the effects
  // component further down.
  eng::Button* giveUp = ui::AddButton("ButtonGiveUp", panel, {}, {400, 130}, "Rendirse", "Give up",
                                      Call(screen, &ManageCanvasOracles::Button_GiveUp), "ui/button_red", 44);
  eng::Button* cont = ui::AddButton("ButtonContinue", panel, {}, {480, 150}, "Continuar", "Continue",
                                    Call(screen, &ManageCanvasOracles::Button_Continue), "ui/button_green", 44);
  // With anchor and pivot both at the bottom centre, a position is the distance from the panel's
  // bottom to the button's lower edge: y = 40 leaves 40 free below either button, although one is
  // 130 high and the other 150.
  for (GameObject* button : {giveUp->gameObject(), cont->gameObject()}) {
    eng::RectTransform* rt = eng::RectTransform::Of(button);
    rt->SetAnchors({0.5f, 0}, {0.5f, 0});
    rt->SetPivot({0.5f, 0});
  }
  // Relies on AddButton naming its label "Text". The label moves 50 to the left to make room for
  // the mark or price centred at 165.
  GameObject* label = cont->gameObject()->FindChild("Text");
  eng::RectTransform::Of(label)->SetAnchoredPosition({-50, 0});
  GameObject* adIco = ui::Node("AdIco", cont->gameObject(), {165, 0}, {96, 96});
  Picture(adIco, "oracles/ad_mark");
  // Takes the same place as the video mark, because continuing costs either a video or gems. Both
  // start active here, so one of them has to be hidden before the panel is shown.
  GameObject* price = ui::Node("Price", cont->gameObject(), {165, 0}, {130, 80});
  GameObject* priceValue = ui::Node("Text", price, {-22, 0}, {80, 70});
  // The price on the button follows the constant, but the last tutorial page spells out 40 gems in
  // both languages and must be edited along with it.
  collection::Bold(ui::AddText(priceValue, std::to_string(ManageCanvasOracles::ORACLES_PRICE), 42,
                               eng::TextAnchor::MiddleRight, ui::kInk));
  ui::DarkRim(priceValue);
  GameObject* priceIcon = ui::Node("Icon", price, {44, 0}, {56, 56});
  Picture(priceIcon, "icons/gem");

  fx->baseGameOver = panel;
  fx->buttonGiveUp = giveUp->gameObject();
  fx->buttonContinue = cont->gameObject();
  fx->buttonGiveUpRT = eng::RectTransform::Of(giveUp->gameObject());
  fx->buttonContinueRT = eng::RectTransform::Of(cont->gameObject());
  fx->adIco = adIco;
  // The value and the gem are stored separately and their Price parent is not, so hiding the price
  // means hiding both.
  fx->continueButtonMoneyValue = priceValue;
  fx->continueButtonMoneyImage = priceIcon;
  panel->SetActive(false);
}

void BuildGetPrizes(GameObject* canvas, CanvasOraclesEffects* fx, const Screen& screen) {
  GameObject* panel = ui::Node("BaseGetPrizes", canvas);
  ui::Stretch(panel);
  GameObject* box = ui::Node("Box", panel, {0, 0}, {1000, 480});  // 0: the dialog box
  // The veil is an image on the panel itself, which is drawn behind its children; a separate veil
  // node made first would take position 0 from the box.
  ui::AddImage(panel, eng::Color{0, 0, 0, 0.6f});                  // the veil takes the taps below
  Sliced(box, "ui/panel")->raycastTarget = true;
  FittedLabel(ui::Node("Text", box, {0, 90}, {900, 200}), "¿Recoger tus premios y terminar la partida?",
              "Collect your prizes and end the game?", 52, ui::kDarkInk);
  ui::AddButton("ButtonConfirm", box, {210, -140}, {360, 120}, "Recoger", "Collect",
                Call(screen, &ManageCanvasOracles::Button_GetPrizes), "ui/button_green", 42);
  ui::AsBack(ui::AddButton("ButtonCancel", box, {-210, -140}, {360, 120}, "Seguir jugando", "Keep playing",
                           Call(screen, &ManageCanvasOracles::Button_CloseGetPrizesPanel), "ui/button_grey", 38));
  panel->SetActive(false);
  fx->baseGetPrizes = panel;
}

void BuildAdPanels(GameObject* canvas, ManageCanvasOracles* manager) {
  // Created after the game-over panel, like the message panel below, so both appear over it.
  GameObject* popup = ui::Node("AdCoinsReward", canvas, {0, -40}, {420, 130});
  manager->adCoinsReward =
      rewards::AdCoinsPopup(popup, "+" + std::to_string(ManageCanvasOracles::kAdContinueAdCoins));
  manager->noAdsAvailablePanel = collection::MessagePanel(
      "NoAdsAvailablePanel", canvas, "Sin vídeos", "No videos",
      "Ahora mismo no hay ningún vídeo disponible. Inténtalo de nuevo o ríndete: tus premios siguen en juego.",
      "No video is available right now. Try again or give up: your prizes are still at stake.");
}

void BuildBackdrop(GameObject* canvas, ManageCanvasOracles* manager) {
  GameObject* backdrop = ui::Node("Backdrop", canvas);
  ui::Stretch(backdrop);
  ui::AddImage(backdrop, kWhite, "oracles/backdrop");  // takes the taps meant for the menu
  GameObject* ambience = ui::Node("Ambience", canvas);
  ui::Stretch(ambience);
  // Position and size packed together as for the stars: {-820, 380, 40} is a 40 by 40 sparkle at
  // (-820, 380).
  const std::array<eng::Vector3, 10> sparkles{{{-820, 380, 40},
                                               {-610, -330, 30},
                                               {-330, 450, 26},
                                               {-120, -420, 34},
                                               {90, 330, 24},
                                               {360, -380, 30},
                                               {560, 420, 36},
                                               {780, -250, 28},
                                               {860, 150, 22},
                                               {-880, 60, 26}}};
  for (std::size_t i = 0; i < sparkles.size(); ++i)
    Picture(ui::Node("Sparkle_" + std::to_string(i), ambience, {sparkles[i].x, sparkles[i].y},
                     {sparkles[i].z, sparkles[i].z}),
            "oracles/sparkle");
  // Added once all the sparkles are in place, because the component looks for its children when it
  // is enabled.
  ambience->AddComponent<OraclesAmbience>();
  ambience->SetActive(false);
  manager->particleSystemParent = ambience;
}

void BuildOracles(eng::Scene&) {
  collection::PrepareScreen();
  RegisterTemplates();
  EstadoJuego* state = EstadoJuego::estadoJuego.get();
  // Fills in just the relic pictures that are still empty, with the list index as the relic type,
  // and keeps those already set. The list belongs to the shared game state, which must exist by
  // now, so the pictures outlast this screen. An empty list is left empty.
  for (int type = 0; type < int(state->relicSprites.size()); ++type)
    if (state->relicSprites[std::size_t(type)].empty()) state->relicSprites[std::size_t(type)] = RelicSprite(type);

  GameObject* canvas = collection::ScreenCanvas("CanvasOracles");  // starts once every field is set
  auto* fx = canvas->AddComponent<CanvasOraclesEffects>();
  auto* manager = canvas->AddComponent<ManageCanvasOracles>();
  // One reference serves all the builders, and each callback keeps its own copy, so this local may
  // end with the function.
  const Screen screen(manager);
  manager->canvasComp = canvas->GetComponent<eng::Canvas>();

  // The order of these calls is the stacking order on the canvas: the backdrop lies under
  // everything and the tutorial over everything, which lets it cover a running game when opened
  // from Help.
  BuildBackdrop(canvas, manager);
  BuildGame(canvas, manager, fx, screen);
  BuildStartPanel(canvas, manager, screen);
  BuildGameOver(canvas, manager, fx, screen);
  BuildAdPanels(canvas, manager);
  BuildGetPrizes(canvas, fx, screen);
  BuildTutorial(canvas, manager, screen);

  manager->cardNormalSprite = "oracles/card_back";
  manager->cardBonusSprite = "oracles/card_bonus";
  manager->coinsPrizeCard = kOraclesCoinsFace;
  manager->relicPrizeCard = kOraclesRelicFace;
  manager->deathPrizeCard = kOraclesDeathFace;
  manager->prizeElementPrefab = kOraclesPrizeElement;
  manager->prizeElementCoinsSprite = "icons/coin";
  manager->buildCard = &BuildPrizeCard;
  manager->discoverSFX = eng::AudioClip::Load("oracles/discover");
  manager->correctCardSFX = eng::AudioClip::Load("oracles/correct");
  manager->deathCardSFX = eng::AudioClip::Load("oracles/death");
  fx->failedBuySFX = eng::AudioClip::Load("oracles/refused");
  // Must stay last: components may read their fields as soon as they wake, so a field assigned
  // below this line could be read while still empty. Panels hidden above remain hidden.
  canvas->SetActive(true);
}

}  // namespace

// Links the scene name to its builder; no object is created by this call.
void RegisterOraclesScene() { eng::SceneManager::Register(kOraclesScene, BuildOracles); }

}  // namespace scenes
