// The unit cards of the army and training lists: which units each list holds
// and how one card draws its unit's progress.
#include <algorithm>

#include "../Menu/MenuFixture.h"
#include "Scriptables/Units.h"
#include "UI/UiKit.h"
#include "UI/UnitInfoUI.h"
#include "scenes/UnitCards.h"

namespace {

class UnitCardsTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    state = State();
    canvas = ui::OverlayCanvas("Canvas", 0);
  }
  // Returns the live record, so a write through it is what the next card built or redrawn shows.
  // The id is used directly as the index and must lie within the array.
  UnitAttributes& Record(int id) { return state->unitAttributes[std::size_t(id)]; }
  // Children are reached by position: 0 is the picture, 1 the usable marker, 2 the short marker
  // and 3 the sparkle. Reordering them in the card builder breaks these tests.
  static bool Shown(eng::GameObject* card, int child) { return card->GetChild(child)->activeSelf(); }
  static eng::Color PictureColor(eng::GameObject* card) {
    return card->GetChild(0)->GetComponent<eng::Image>()->color;
  }

  EstadoJuego* state = nullptr;
  eng::GameObject* canvas = nullptr;
};

const eng::Color kWhite{1, 1, 1, 1};
const eng::Color kBlack{0, 0, 0, 1};

TEST_F(UnitCardsTest, ListsSplitTheCatalogByUnitTypeInTheOrderTheCampaignOffersThem) {
  const std::vector<int> infantry = scenes::ArmyListUnitIds(0);
  const std::vector<int> ranged = scenes::ArmyListUnitIds(1);
  const std::vector<int> epic = scenes::ArmyListUnitIds(2);
  // The sizes alone would not notice one unit listed twice and another left out; the last test of
  // this fixture closes that gap by finding a card for each id.
  EXPECT_EQ(infantry.size() + ranged.size() + epic.size(), state->units->units.size());
  const struct {
    int list;
    int unitId;
  } members[] = {{0, 0}, {0, 62}, {1, 29}, {1, 63}, {2, 6}, {2, 66}};
  for (const auto& m : members) {
    const std::vector<int> ids = scenes::ArmyListUnitIds(m.list);
    EXPECT_NE(std::find(ids.begin(), ids.end(), m.unitId), ids.end()) << "unit " << m.unitId;
  }
  // In the order the campaign offers them: first world, then id.
  auto order = [this](int a, int b) {
    const Unit* ua = state->units->GetUnitById(a);
    const Unit* ub = state->units->GetUnitById(b);
    // Equal worlds fall back to the id, so a list of distinct units has exactly one accepted
    // order.
    return ua->minWorldToReward != ub->minWorldToReward ? ua->minWorldToReward < ub->minWorldToReward : a < b;
  };
  for (const auto& ids : {infantry, ranged, epic}) EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end(), order));
  // The first-run tour points at the archer right after opening list 1: it must be in view.
  const auto archer = std::find(ranged.begin(), ranged.end(), 29);
  // Positions 0 to 3 count as in view. That unit 29 is in this list at all was already checked
  // with the members above.
  EXPECT_LT(archer - ranged.begin(), 4);
  // A list number outside 0 to 2 gives an empty list, not an error.
  EXPECT_TRUE(scenes::ArmyListUnitIds(3).empty());
  EXPECT_TRUE(scenes::ArmyListUnitIds(-1).empty());
}

TEST_F(UnitCardsTest, ACardDrawsItsUnitsProgress) {
  // Unit 29 needs 10 cards and costs its catalog mana.
  const Unit* archer = state->units->GetUnitById(29);
  ASSERT_NE(archer, nullptr);
  // The table below rests on this need: 10 cards are enough, 4 are short.
  ASSERT_EQ(archer->necessaryCards, 10);
  const std::string mana = std::to_string(archer->manaCost);
  // The expected columns move together. The picture is white exactly when the unit is unlocked,
  // one of the two markers shows at a time, and the text is the mana cost with the usable marker
  // but "cards/need" with the short one. The sparkle belongs to a single state: enough cards on
  // the army list for a unit not yet owned.
  const struct {
    const char* what;
    bool isTraining;
    int cards;
    bool unlocked;
    bool inTrainingRoom;
    bool tappable;
    bool white;
    bool sparkle;
    bool usableMarker;
    bool shortMarker;
    std::string text;
  } cases[] = {
      {"army: too few cards", false, 4, false, false, false, false, false, false, true, "4/10"},
      {"army: none at all", false, 0, false, false, false, false, false, false, true, "0/10"},
      {"army: ready to recruit", false, 10, false, false, true, false, true, true, false, mana},
      {"army: owned", false, 12, true, false, true, true, false, true, false, mana},
      {"army: owned and training", false, 12, true, true, true, true, false, true, false, mana},
      {"training: ready but not owned", true, 10, false, false, false, false, false, false, true, "10/10"},
      {"training: owned", true, 10, true, false, true, true, false, true, false, mana},
      {"training: owned, in a room", true, 10, true, true, false, true, false, true, false, mana},
      {"training: too few cards", true, 3, false, false, false, false, false, false, true, "3/10"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Record(29).collectedCards = c.cards;
    Record(29).unlocked = c.unlocked;
    // Written for every case, with -1 for no unit, so the previous case's trainee does not linger.
    // A unit in a room blocks the tap on the training list only; on the army list it stays
    // tappable.
    state->trainingRooms[3].idUnit = c.inTrainingRoom ? 29 : -1;
    eng::Button* button = scenes::BuildUnitInfoCard(canvas, 29, c.isTraining);
    eng::GameObject* card = button->gameObject();
    EXPECT_EQ(card->name, "UnitCard_29");
    EXPECT_EQ(button->interactable, c.tappable);
    const eng::Color picture = PictureColor(card);
    // The red channel is enough to tell white (1) from black (0).
    EXPECT_EQ(picture.r, (c.white ? kWhite : kBlack).r);
    EXPECT_EQ(Shown(card, 3), c.sparkle);
    EXPECT_EQ(Shown(card, 1), c.usableMarker);
    EXPECT_EQ(Shown(card, 2), c.shortMarker);
    EXPECT_EQ(card->GetComponent<UnitInfoUI>()->countText->text, c.text);
    // Removed at once, because the next case builds a card of the same name under the same canvas.
    eng::DestroyImmediate(card);
  }
}

TEST_F(UnitCardsTest, ACardRedrawsWhenEnabledAndWhenAskedAndTapsGiveItsUnit) {
  Record(29).collectedCards = 10;
  Record(29).unlocked = false;
  int tapped = -1;
  eng::Button* button = scenes::BuildUnitInfoCard(canvas, 29, false, [&](int id) { tapped = id; });
  eng::GameObject* card = button->gameObject();
  ASSERT_TRUE(eng::UiTest::Click(card));
  EXPECT_EQ(tapped, 29);
  // The card can be tapped although its picture is still black: the unit is ready to recruit but
  // not owned.
  EXPECT_EQ(PictureColor(card).r, 0.f);
  Record(29).unlocked = true;
  // Redraws the existing card in place. Now that the unit is owned, the picture turns white and
  // the sparkle goes.
  card->GetComponent<UnitInfoUI>()->CheckLockedUnit();
  EXPECT_EQ(PictureColor(card).r, 1.f);
  EXPECT_FALSE(Shown(card, 3));
  // Back to too few cards (a test-only state): shown the next time it is enabled.
  Record(29).collectedCards = 2;
  card->SetActive(false);
  card->SetActive(true);
  // The unit is still unlocked at this point, yet 2 cards of 10 make the card untappable: on a
  // card the count outweighs ownership.
  EXPECT_FALSE(button->interactable);
  EXPECT_EQ(card->GetComponent<UnitInfoUI>()->countText->text, "2/10");
  // Cleared first, so the 29 left by the earlier tap cannot be taken for a new one.
  tapped = -1;
  EXPECT_FALSE(eng::UiTest::Click(card));
  EXPECT_EQ(tapped, -1);
}

TEST_F(UnitCardsTest, TheListsHoldEveryUnitOnceAndFindCardsWhileHidden) {
  // Built while the screen is still hidden, as scenes build: every card is drawn all the same.
  Record(29).collectedCards = 3;
  canvas->SetActive(false);
  eng::GameObject* area = ui::Node("UnitLists", canvas, {0, 0}, {1600, 320});
  const auto built = scenes::BuildUnitLists(area, false);
  std::vector<eng::Ref<eng::GameObject>> lists(built.begin(), built.end());
  // The lookup and the text must both work while the canvas is inactive, since nothing has been
  // enabled yet to cause a redraw.
  EXPECT_EQ(scenes::FindUnitCard(lists, 29)->countText->text, "3/10");
  canvas->SetActive(true);
  EXPECT_TRUE(lists[0]->activeSelf());
  EXPECT_FALSE(lists[1]->activeSelf());
  EXPECT_FALSE(lists[2]->activeSelf());
  for (const Unit& u : state->units->units) {
    UnitInfoUI* card = scenes::FindUnitCard(lists, u.id);
    ASSERT_NE(card, nullptr) << "unit " << u.id;
    EXPECT_EQ(card->gameObject()->name, scenes::UnitCardName(u.id));
  }
  // Climbs three parents from the card to its list's root, so another layer of nesting inside the
  // lists would fail here even with the card in the right list.
  EXPECT_EQ(scenes::FindUnitCard(lists, 29)->gameObject()->parent()->parent()->parent(), lists[1].get());
  // An id without a card gives null, so callers have to check the result.
  EXPECT_EQ(scenes::FindUnitCard(lists, 99), nullptr);
  scenes::ShowUnitList(lists, 2);
  EXPECT_EQ(std::vector<bool>({lists[0]->activeSelf(), lists[1]->activeSelf(), lists[2]->activeSelf()}),
            std::vector<bool>({false, false, true}));
}

}  // namespace
