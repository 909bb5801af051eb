/*
 * Exercises a small shop of avatars, titles, chat icons and title colours against the player's
 * saved state. The fixture tests work on one `state`, whose equipment holds the coins, purchases
 * and worn indices, so the table tests reset the fields they depend on in each pass. A purchase is
 * judged by what it leaves behind: coins taken, the index added to the owned list, a save
 * requested and, for avatars, a challenge event. Refusals must leave all of that as it was. The
 * last test empties the engine first, so the same shop has no state to work on.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CatalogFixture.h"
#include "Domain/Challenges.h"
#include "Scriptables/OnlineAssets.h"

namespace {

// Three avatars and three titles with rising prices and gates.
OnlineAssets MakeShop() {
  OnlineAssets shop;
  // After the path come the price in coins and the world the player must have reached. Entry 0
  // counts as owned from the start, so successful purchases use index 1 or 2.
  shop.avatars = {{"avatars/a", 0, 0}, {"avatars/b", 1000, 2}, {"avatars/c", 5000, 20}};
  // The last number is a count of online battles here, not a world: entry 1 costs 800 coins and
  // needs 5 battles.
  shop.subnames = {{"Recluta", "Recruit", 0, 0}, {"Soldado", "Soldier", 800, 5}, {"Leyenda", "Legend", 3000, 520}};
  shop.spritesMessages = {{"chat/hello", "¡Hola!", "Hello!"}, {"chat/bye", "¡Adiós!", "Bye!"}};
  return shop;
}

class OnlineAssetsTest : public CatalogTest {
 protected:
  Equipment& equipment() { return state->equipment; }
  // Adds up the amounts instead of counting entries, so a single event with amount 2 would also
  // fail a check for 1. The recorded list lives outside the fixture, so tests clear it before the
  // purchase they measure.
  int BuyAvatarEvents() const {
    int n = 0;
    for (const auto& e : Challenges::recordedEvents) n += e.eventType == ChallengeTypes::BUY_AVATAR ? e.amount : 0;
    return n;
  }

  OnlineAssets shop = MakeShop();
};

TEST_F(OnlineAssetsTest, NicknameCostsItsPriceExactly) {
  struct Case {
    int coins;
    bool bought;
    int coinsAfter;
  };
  // The price is 20000: that sum ends at 0, 25000 leaves 5000, and 19999 is refused with nothing
  // taken.
  const Case cases[] = {{20000, true, 0}, {19999, false, 19999}, {25000, true, 5000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.coins);
    // A successful pass leaves "Lancelot" behind, so without this reset the refused case after it
    // could not show that the old name stays.
    equipment().playerName = "Warrior_1";
    equipment().coins = c.coins;
    state->saveRequests = 0;
    EXPECT_EQ(shop.BuyNickname("Lancelot"), c.bought);
    EXPECT_EQ(equipment().coins, c.coinsAfter);
    EXPECT_EQ(equipment().playerName, c.bought ? "Lancelot" : "Warrior_1");
    EXPECT_EQ(state->saveRequests, c.bought ? 1 : 0);
  }
}

TEST_F(OnlineAssetsTest, AvatarPurchaseNeedsCoinsAndTheWorld) {
  struct Case {
    const char* what;
    int coins;
    int lastLevel;
    int laps;
    int index;
    bool bought;
  };
  // Level 51 still counts as world 1 and 52 as world 2. With laps at 1 the same 52 counts as world
  // 20, so a lap adds 18 worlds.
  const Case cases[] = {
      {"enough coins, world 2 reached", 1000, 52, 0, 1, true},
      {"one coin short", 999, 52, 0, 1, false},
      {"rich but world 1 only", 100000, 51, 0, 1, false},
      {"world 20 counts laps: world 2 of lap 2", 5000, 52, 1, 2, true},
      {"world 19 is not enough", 5000, 26, 1, 2, false},
      {"no such avatar", 100000, 467, 3, 3, false},
      {"no such avatar", 100000, 467, 3, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    equipment().coins = c.coins;
    // An avatar left over from the pass before would be refused as already owned, hiding whether
    // the coins or the world decided.
    equipment().playerAvatarsPurchased.clear();
    state->levelsProgress.indexLastLevel = c.lastLevel;
    state->levelsProgress.laps = c.laps;
    state->saveRequests = 0;
    Challenges::recordedEvents.clear();
    EXPECT_EQ(shop.BuyAvatar(c.index), c.bought);
    if (c.bought) {
      // Only bought cases get here, so the invalid indices 3 and -1 never reach this lookup.
      EXPECT_EQ(equipment().coins, c.coins - shop.avatars[static_cast<size_t>(c.index)].price);
      EXPECT_EQ(equipment().playerAvatarsPurchased, std::vector<int>{c.index});
      EXPECT_EQ(BuyAvatarEvents(), 1);
      EXPECT_EQ(state->saveRequests, 1);
    } else {
      EXPECT_EQ(equipment().coins, c.coins);
      EXPECT_TRUE(equipment().playerAvatarsPurchased.empty());
      EXPECT_EQ(BuyAvatarEvents(), 0);
      EXPECT_EQ(state->saveRequests, 0);
    }
    EXPECT_EQ(equipment().currentPlayerAvatar, 0) << "buying does not equip";
  }
}

TEST_F(OnlineAssetsTest, AnOwnedAvatarOrTitleIsNeverPaidTwice) {
  // After both purchases 8200 coins remain, more than either price, and both gates stay met, so
  // ownership is what makes the repeat fail.
  equipment().coins = 10000;
  state->levelsProgress.indexLastLevel = 60;
  state->numOnlineGames = 10;
  EXPECT_TRUE(shop.BuyAvatar(1));
  EXPECT_TRUE(shop.BuySubname(1));
  // Cleared after the two real purchases, so the zeros checked below speak only of the refused
  // attempts.
  state->saveRequests = 0;
  Challenges::recordedEvents.clear();
  // Bought ones, and entry 0 that every player owns, are refused untouched.
  for (int index : {1, 0}) {
    SCOPED_TRACE(index);
    EXPECT_FALSE(shop.BuyAvatar(index));
    EXPECT_FALSE(shop.BuySubname(index));
  }
  EXPECT_EQ(equipment().coins, 10000 - 1000 - 800);
  EXPECT_EQ(equipment().playerAvatarsPurchased, std::vector<int>{1});
  EXPECT_EQ(equipment().playerSubnamesPurchased, std::vector<int>{1});
  EXPECT_EQ(BuyAvatarEvents(), 0);
  EXPECT_EQ(state->saveRequests, 0);
  EXPECT_TRUE(shop.OwnsAvatar(0) && shop.OwnsAvatar(1) && !shop.OwnsAvatar(2));
  EXPECT_TRUE(shop.OwnsSubname(0) && shop.OwnsSubname(1) && !shop.OwnsSubname(2));
}

TEST_F(OnlineAssetsTest, TitlePurchaseNeedsCoinsAndOnlineBattles) {
  struct Case {
    const char* what;
    int coins;
    int games;
    int index;
    bool bought;
  };
  // In the last case coins and battles exceed the demands of all three titles, so only the index,
  // one past the end, can cause the refusal.
  const Case cases[] = {
      {"exactly enough of both", 800, 5, 1, true},
      {"one battle short", 800, 4, 1, false},
      {"one coin short", 799, 50, 1, false},
      {"no such title", 100000, 1000, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    equipment().coins = c.coins;
    equipment().playerSubnamesPurchased.clear();
    state->numOnlineGames = c.games;
    state->saveRequests = 0;
    Challenges::recordedEvents.clear();
    EXPECT_EQ(shop.BuySubname(c.index), c.bought);
    EXPECT_EQ(equipment().coins, c.bought ? c.coins - 800 : c.coins);
    EXPECT_EQ(equipment().playerSubnamesPurchased, c.bought ? std::vector<int>{c.index} : std::vector<int>{});
    EXPECT_EQ(state->saveRequests, c.bought ? 1 : 0);
    EXPECT_TRUE(Challenges::recordedEvents.empty()) << "a title counts no challenge event";
  }
}

TEST_F(OnlineAssetsTest, EquippingStoresTheIndexAndSaves) {
  // Stops the test on null, because the next line dereferences the pointer.
  ASSERT_NE(shop.GetEquippedAvatar(), nullptr);
  EXPECT_EQ(*shop.GetEquippedAvatar(), shop.avatars[0]);
  EXPECT_EQ(*shop.GetEquippedSubname(), shop.subnames[0]);

  EXPECT_TRUE(shop.SetEquippedAvatar(2));
  EXPECT_TRUE(shop.SetEquippedSubname(1));
  EXPECT_EQ(equipment().currentPlayerAvatar, 2);
  EXPECT_EQ(equipment().currentPlayerSubname, 1);
  // Each accepted change asks for its own save, and the refused ones further down must leave this
  // count at 2.
  EXPECT_EQ(state->saveRequests, 2);
  EXPECT_EQ(shop.GetEquippedAvatar()->avatar, "avatars/c");
  EXPECT_EQ(shop.GetEquippedSubname()->subnameEN, "Soldier");

  // An index outside the list is refused and keeps what was worn.
  EXPECT_FALSE(shop.SetEquippedAvatar(3));
  EXPECT_FALSE(shop.SetEquippedSubname(-1));
  EXPECT_EQ(equipment().currentPlayerAvatar, 2);
  EXPECT_EQ(equipment().currentPlayerSubname, 1);
  EXPECT_EQ(state->saveRequests, 2);

  // A damaged save pointing past the list shows no offer rather than a stray one.
  equipment().currentPlayerAvatar = 7;
  EXPECT_EQ(shop.GetEquippedAvatar(), nullptr);
}

TEST_F(OnlineAssetsTest, ChatIconsAreLookedUpSafely) {
  ASSERT_NE(shop.GetSpriteMessage(1), nullptr);
  EXPECT_EQ(shop.GetSpriteMessage(1)->textEN, "Bye!");
  // The index comes from the other lobby player.
  EXPECT_EQ(shop.GetSpriteMessage(2), nullptr);
  EXPECT_EQ(shop.GetSpriteMessage(-5), nullptr);
}

TEST(OnlineAssetsColours, TitleColourFollowsItsRange) {
  // The colour ranges come with a default-built shop, and the number of games is passed in, so
  // neither MakeShop nor a game state is needed.
  const OnlineAssets shop;
  struct Case {
    int games;
    const char* colour;
  };
  // The pairs 4 and 5, and 779 and 780, sit on both sides of a limit. The last range has no upper
  // end within reach, as 100000 still gets its colour.
  const Case cases[] = {{0, "#C47F4C"},   {4, "#C47F4C"},   {5, "#D6A878"},   {19, "#D6A878"},
                        {520, "#D948C7"}, {779, "#FFB300"}, {780, "#FF5C5C"}, {100000, "#FF5C5C"}};
  for (const Case& c : cases) {
    const std::string* colour = shop.GetTitleColor(c.games);
    ASSERT_NE(colour, nullptr) << c.games;
    EXPECT_EQ(*colour, c.colour) << c.games;
  }
  EXPECT_EQ(shop.GetTitleColor(-1), nullptr);
  EXPECT_EQ(shop.titleColors.size(), 12u);
}

TEST(OnlineAssetsWithoutState, EverythingFails) {
  // Drops any state that earlier tests left in the engine.
  eng::Engine::Reset();
  const OnlineAssets shop = MakeShop();
  EXPECT_EQ(shop.GetEquippedAvatar(), nullptr);
  EXPECT_FALSE(shop.BuyNickname("x"));
  EXPECT_FALSE(shop.BuyAvatar(0));
  EXPECT_FALSE(shop.BuySubname(0));
  // Index 0 lies within the list, so it is the absent state that makes this fail.
  EXPECT_FALSE(shop.SetEquippedAvatar(0));
}

}  // namespace
