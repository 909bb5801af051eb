// The army screen's relic list and war book: order, equip, sale, carriers.
#include <sstream>

#include "ArmyFixture.h"

namespace {

using T = Relic::RelicType;

// Taps through the army screen's relic list and war book page, then compares three views of each
// action: the state in memory, what the screen shows, and what Reloaded() reads back. Relics are
// seeded with AddRelic before Open, because the rows are built from them. OpenRelicList goes
// through the unit's panel, and the slot it taps is the one that Equip later fills. Rows are
// addressed by index, so the tests lean on the list's order: own relics, other carriers, then free
// ones.
class ArmyRelicsTest : public ArmyTest {
 protected:
  // The knight's panel, then the relic list of its slot.
  void OpenRelicList(int slot) {
    // The relic slots sit inside the unit's panel. It stays open after an equip, so army slot 0 is
    // tapped only when the panel is hidden, and the helper can be called several times in one
    // test.
    if (!Shown("PropsPanel")) {
      ASSERT_TRUE(Tap("ArmySlots/Slot0"));
    }
    ASSERT_TRUE(Tap("PropsPanel/RelicSlots/Slot" + std::to_string(slot)));
    Frames(1, kFrame);
    ASSERT_TRUE(Shown("RelicsPanel"));
  }
  // Rows are read by child index: 1 is the relic's picture, 2 its description, 3 its amount, 4 the
  // carrier's holder, and 6 holds the price text as its own child 1.
  static std::string RowText(eng::GameObject* row, int child) { return ui::ShownText(row->GetChild(child)); }
  // Looks the rows up on every call, since a sale draws the list again and row objects kept from
  // before would be stale.
  static bool TapRow(int row, const char* button) {
    return eng::UiTest::Click(RelicRows()[std::size_t(row)]->FindChild(button));
  }
  static bool CarrierShown(eng::GameObject* row) { return row->GetChild(4)->activeSelf(); }
};

// Two rounds sell a relic from row 0, once carried and once free. From 100 coins, amount 4 pays
// 4000 and leaves 4100; amount 8 leaves 8100. The STUNT relic of 2 stays behind to show that only
// the tapped one goes.
TEST_F(ArmyRelicsTest, SellingARelicPaysAThousandCoinsPerPointAndEmptiesItsSlot) {
  struct Case {
    const char* what;
    int unitId;  // the carrier, -1 for a free relic
    int amount;
  };
  for (const Case& c : {Case{"carried by the knight", 62, 4}, Case{"free", -1, 8}}) {
    SCOPED_TRACE(c.what);
    // Each round counts two rows before the sale and one relic after it, which holds only when
    // nothing is left from the round before.
    Restart();
    Owned(62);
    state->equipment.coins = 100;
    // A free relic has -1 for both unit and slot. The carried one sits in slot 0, the slot the
    // list is opened for.
    const std::shared_ptr<Relic> sold = AddRelic(T::FIRE, c.amount, c.unitId, c.unitId == -1 ? -1 : 0);
    AddRelic(T::STUNT, 2);
    state->Guardar();
    Open();
    OpenRelicList(0);
    EXPECT_FALSE(Shown("PropsPanel/CardHolder"));
    EXPECT_FALSE(Shown("ArmySlots"));
    ASSERT_EQ(RelicRows().size(), 2u);
    const int row = 0;  // the knight's own relic comes first; free ones by amount
    EXPECT_EQ(RowText(RelicRows()[std::size_t(row)], 3), "+" + std::to_string(c.amount));
    EXPECT_EQ(ui::ShownText(RelicRows()[std::size_t(row)]->GetChild(6)->GetChild(1)), std::to_string(1000 * c.amount));
    // Drops the sounds of opening the screen and the list, so that Sounds() below holds the sale's
    // alone.
    Recorder().Clear();
    ASSERT_TRUE(TapRow(row, "ButtonRedeem"));
    Frames(1, kFrame);
    EXPECT_EQ(state->equipment.coins, 100 + 1000 * c.amount);
    ASSERT_EQ(state->relics.size(), 1u);
    EXPECT_NE(state->relics[0], sold);
    EXPECT_EQ(RelicSlotSprite(0), "army/relic_empty");
    EXPECT_EQ(posted, (std::vector<std::string>{Msg::RefreshCoins}));
    EXPECT_EQ(Analytics::eventNames(), (std::vector<std::string>{"relic_redeem"}));
    // The last two are the pair that opening the list plays; the sale adds the coins to them.
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"army/coins", "army/relic", "ui/popup"}));
    // The list is drawn again without it.
    ASSERT_EQ(RelicRows().size(), 1u);
    EXPECT_EQ(RowText(RelicRows()[0], 3), "+2");
    EXPECT_FALSE(Shown("RelicsPanel/NoRelics"));
    // The test does not save after the sale, so the new total and the single relic must come from
    // the sale's own save.
    const auto saved = Reloaded();
    EXPECT_EQ(saved->equipment.coins, 100 + 1000 * c.amount);
    ASSERT_EQ(saved->relics.size(), 1u);
    EXPECT_EQ(saved->relics[0]->amount, 2);
  }
  // The last relic sold leaves the message that there are none.
  ASSERT_TRUE(TapRow(0, "ButtonRedeem"));
  Frames(1, kFrame);
  EXPECT_TRUE(RelicRows().empty());
  EXPECT_TRUE(Shown("RelicsPanel/NoRelics"));
}

// The steps share one state and each starts from the result of the one before, so their order
// matters. A relic slot holds one relic: putting b into slot 0 sends a back to (-1, -1), while c,
// in another unit's slot, is left alone.
TEST_F(ArmyRelicsTest, EquippingMovesARelicIntoTheSlotItWasOpenedFor) {
  Owned(62);
  Owned(0);
  const auto a = AddRelic(T::FIRE, 4, 62, 1);
  const auto b = AddRelic(T::POISON, 6);
  const auto c = AddRelic(T::FROZEN, 2, 0, 0);
  state->Guardar();
  Open();
  ASSERT_TRUE(Tap("ArmySlots/Slot0"));
  EXPECT_EQ(RelicSlotSprite(0), "army/relic_empty");
  EXPECT_EQ(RelicSlotSprite(1), "relics/fire");
  struct Step {
    const char* what;
    int slot;          // the relic slot the list is opened for
    int row;           // the row tapped
    const char* type;  // the relic tapped, as its picture
    std::array<std::pair<int, int>, 3> after;  // unit and slot of a, b, c
  };
  // The row numbers follow the list's order at that moment. In the third step it is a (the
  // knight's), c (unit 0's), b (free), so b is row 2. After that step b is the knight's and a is
  // free, which puts c in row 1.
  const Step steps[] = {
      {"from the other slot: moves", 0, 0, "relics/fire", {{{62, 0}, {-1, -1}, {0, 0}}}},
      {"the one already there: stays", 0, 0, "relics/fire", {{{62, 0}, {-1, -1}, {0, 0}}}},
      {"a free one: the old one comes off", 0, 2, "relics/poison", {{{-1, -1}, {62, 0}, {0, 0}}}},
      {"another unit's: taken from it", 1, 1, "relics/frozen", {{{-1, -1}, {62, 0}, {62, 1}}}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    OpenRelicList(s.slot);
    eng::GameObject* row = RelicRows()[std::size_t(s.row)];
    // Proves that the row index names the intended relic before it is tapped; a change in the
    // list's order fails here and not in the equip checks.
    ASSERT_EQ(row->GetChild(1)->GetComponent<eng::Image>()->sprite, s.type);
    Recorder().Clear();
    Analytics::Clear();
    ASSERT_TRUE(TapRow(s.row, "ButtonEquip"));
    Frames(1, kFrame);
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"army/relic_equip", "ui/click"}));
    EXPECT_EQ(Analytics::eventNames(), (std::vector<std::string>{"relic_equipped"}));
    EXPECT_FALSE(Shown("RelicsPanel"));
    EXPECT_TRUE(Shown("ArmySlots"));
    EXPECT_TRUE(Shown("PropsPanel/CardHolder"));
    EXPECT_EQ(RelicSlotSprite(s.slot), s.type);
    // The pointers are the same objects the state holds, so they show the new unit and slot
    // without a lookup.
    const std::array<std::shared_ptr<Relic>, 3> relics{a, b, c};
    for (std::size_t i = 0; i < relics.size(); ++i)
      EXPECT_EQ(std::make_pair(relics[i]->unitID, relics[i]->slot), s.after[i]) << "relic " << i;
  }
  EXPECT_EQ(RelicSlotSprite(0), "relics/poison");
  EXPECT_EQ(RelicSlotSprite(1), "relics/frozen");
  // The relics are still saved as a, b, c: equipping changes a relic's unit and slot but not its
  // place in the saved list.
  const auto saved = Reloaded();
  ASSERT_EQ(saved->relics.size(), 3u);
  EXPECT_EQ(std::make_pair(saved->relics[0]->unitID, saved->relics[0]->slot), std::make_pair(-1, -1));
  EXPECT_EQ(std::make_pair(saved->relics[1]->unitID, saved->relics[1]->slot), std::make_pair(62, 0));
  EXPECT_EQ(std::make_pair(saved->relics[2]->unitID, saved->relics[2]->slot), std::make_pair(62, 1));
}

// The seeds are mixed so that no group is already in place. The rows must not follow the amount
// alone either: the knight's +2 stands before his +14.
TEST_F(ArmyRelicsTest, TheListShowsTheUnitsOwnThenOtherCarriersThenFreeRelicsKeepingTies) {
  Owned(62);
  // In saved order: amount, carrier, slot.
  AddRelic(T::STUNT, 4);
  AddRelic(T::POISON, 6, 5, 0);
  AddRelic(T::FIRE, 8);
  AddRelic(T::FROZEN, 2, 62, 1);
  AddRelic(T::STUNT_DEFENSE, 10, 10, 0);
  AddRelic(T::FROZEN_DEFENSE, 4);
  AddRelic(T::FIRE_DEFENSE, 12, 5, 1);
  AddRelic(T::POISON_DEFENSE, 14, 62, 0);
  Open();
  OpenRelicList(0);
  const std::vector<eng::GameObject*> rows = RelicRows();
  ASSERT_EQ(rows.size(), 8u);
  // The knight's two keep their saved order, even though the first is in slot 1 and the second in
  // slot 0. Unit 10's relic precedes unit 5's pair, which stays as saved, +6 then +12. Among the
  // free ones +8 leads, and the two +4 keep their saved order, stunt before frozen defense.
  const struct {
    const char* amount;
    const char* description;
    bool carrier;
  } expected[] = {
      {"+2", "Frozen damage", true},    {"+14", "Poison defense", true}, {"+10", "Stunt defense", true},
      {"+6", "Poison damage", true},    {"+12", "Fire defense", true},   {"+8", "Fire damage", false},
      {"+4", "Stunt damage", false},    {"+4", "Frozen defense", false},
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(RowText(rows[i], 3), expected[i].amount);
    EXPECT_EQ(RowText(rows[i], 2), expected[i].description);
    EXPECT_EQ(CarrierShown(rows[i]), expected[i].carrier);
  }
  // A carrier's picture is its prize card at 0.6 of the holder.
  ASSERT_EQ(rows[2]->GetChild(4)->childCount(), 1);
  EXPECT_FLOAT_EQ(rows[2]->GetChild(4)->GetChild(0)->transform().localScale().x, 0.6f);
  EXPECT_FALSE(Shown("RelicsPanel/NoRelics"));
}

// Amount and description come from the relic itself, so an unknown carrier costs the row only its
// picture. Unit 0's relic is the control: its row has a card in the holder.
TEST_F(ArmyRelicsTest, ARelicCarriedByAUnitNoListHoldsShowsWithoutItsCarrier) {
  Owned(62);
  const auto lost = AddRelic(T::FIRE, 6, 99, 0);  // a carrier id the catalog lacks
  AddRelic(T::POISON, 2, 0, 1);
  state->Guardar();
  Open();
  OpenRelicList(0);
  const std::vector<eng::GameObject*> rows = RelicRows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(RowText(rows[0], 3), "+6");
  EXPECT_EQ(RowText(rows[0], 2), "Fire damage");
  EXPECT_FALSE(CarrierShown(rows[0]));
  EXPECT_EQ(rows[0]->GetChild(4)->childCount(), 0);
  EXPECT_TRUE(CarrierShown(rows[1]));
  EXPECT_EQ(rows[1]->GetChild(4)->childCount(), 1);
  // The row still works: the relic can be equipped.
  ASSERT_TRUE(TapRow(0, "ButtonEquip"));
  // Equipping overwrites the unknown id 99 with the knight's.
  EXPECT_EQ(lost->unitID, 62);
  EXPECT_EQ(RelicSlotSprite(0), "relics/fire");
  // The message after << is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(errors.empty()) << errors.front();
}

// Stream formatting drops trailing zeros: 12.0f gives "12" and 1.5f gives "1.5", where
// std::to_string would give "12.000000".
std::string Decimal(float v) {
  std::ostringstream out;
  out << v;
  return out.str();
}

TEST_F(ArmyRelicsTest, TheWarBookPageAddsTheRelicsToTheStatusValues) {
  Owned(62);
  AddRelic(T::FIRE, 4, 62, 0);
  AddRelic(T::FROZEN_DEFENSE, 6, 62, 1);
  AddRelic(T::POISON, 8, 0, 0);  // another unit's: not counted
  Open();
  // The catalog unit supplies the values without relics; the table below adds the 4 and the 6
  // itself.
  const Unit* u = state->units->GetUnitById(62);
  ASSERT_TRUE(Tap("ButtonWarBook"));
  EXPECT_TRUE(Shown("WarBook/BookLists"));
  EXPECT_FALSE(Shown("WarBook/BookPage"));
  Recorder().Clear();
  eng::GameObject* card = At("WarBook/BookLists")->FindInDescendants("BookCard_62");
  ASSERT_NE(card, nullptr);
  // The card may lie outside the visible part of its list, where a click cannot reach it. The list
  // is scrolled from 0 to 1 in steps of 0.05 until a click lands, and stops there so the page
  // opens once.
  auto* scroll = card->GetComponentInParent<eng::ScrollRect>();
  bool tapped = false;
  for (int step = 0; step <= 20 && !tapped; ++step) {
    scroll->SetHorizontalNormalizedPosition(float(step) / 20);
    tapped = eng::UiTest::Click(card);
  }
  ASSERT_TRUE(tapped);
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"army/basic", "army/card"}));
  EXPECT_FALSE(Shown("WarBook/BookLists"));
  ASSERT_TRUE(Shown("WarBook/BookPage"));
  // Fire and ice defense include the knight's relics. Poison stays at the unit's own value
  // although unit 0 carries 8, and stunt defense has no relic at all.
  const struct {
    const char* stat;
    std::string shown;
  } stats[] = {
      {"StatHealth", std::to_string(u->GetActualPropertyValue(UnitAttrTypes::HEALTH))},
      {"StatSpeed", std::to_string(u->GetActualPropertyValue(UnitAttrTypes::SPEED))},
      {"StatFire", Decimal(u->fireDamage + 4)},
      {"StatIceDef", Decimal(u->frozenDefense + 6)},
      {"StatPoison", Decimal(u->poisonDamage)},
      {"StatStuntDef", Decimal(u->stuntDefense)},
      {"StatCrit", Decimal(u->critProb) + "%"},
      {"StatReload", Decimal(u->reloadTime) + "s"},
  };
  for (const auto& s : stats) EXPECT_EQ(Text("WarBook/BookPage/" + std::string(s.stat) + "/Value"), s.shown) << s.stat;
  EXPECT_EQ(Text("WarBook/BookPage/Details"), u->unitDescriptionEN);
  EXPECT_EQ(At("WarBook/BookPage/Card")->childCount(), 1);
  // Back to the lists, then out of the book.
  ASSERT_TRUE(Tap("WarBook/BookPage/ButtonBookBack"));
  EXPECT_TRUE(Shown("WarBook/BookLists"));
  ASSERT_TRUE(Tap("WarBook/ButtonCloseBook"));
  EXPECT_FALSE(Shown("WarBook"));
  EXPECT_TRUE(Shown("ArmySlots"));
}

}  // namespace
