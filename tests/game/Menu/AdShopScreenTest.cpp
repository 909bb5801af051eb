// The ad shop, opened from the menu as a player would: videos and their
// hourly refill, the seven offers at and just below their prices, the two
// boosts' countdowns, the unit-card offer, the ad replies and what is saved.

#include <regex>

#include "Managers/Messages.h"
#include "Managers/NotificationCenter.h"
#include "ScreenFixture.h"
#include "Scriptables/Unit.h"
#include "Scriptables/Units.h"
#include "Services/Analytics.h"
#include "Services/DesktopAdsService.h"
#include "Services/RewardedVideo.h"
#include "UI/ManageCanvasAdShop.h"
#include "Utils/ManagePrizes.h"

namespace {

using eng::GameObject;
using eng::UiTest;

constexpr const char* kCanvas = "CanvasAdShop";
constexpr const char* kVideos = "CanvasAdShop/Videos";

// Offer("Chest") gives "CanvasAdShop/Offers/Offer_Chest". The path is the offer's root, so callers
// append "/ButtonBuy" for its button or pass it as it is to ask whether the whole offer shows.
std::string Offer(const std::string& product) { return std::string(kCanvas) + "/Offers/Offer_" + product; }

// The tests change the player's state before Open(), so the shop finds those values as it opens.
// Open() stops at the first step that fails and returns nullptr, which is why each caller asserts
// on it before going on.
class AdShopScreenTest : public ScreenTest {
 protected:
  // The menu, the shop zone and its ad-shop entry, the clock reading 10:00
  // as it opens; the screen's controller.
  ManageCanvasAdShop* Open() {
    if (!OpenMenu() || !GoTo("Tienda")) return nullptr;
    // Set after the menu has opened and just before the tap, so that the shop opens at a known
    // time. The two frames below still let the clock move on a little.
    SetClock(kTen);
    if (!UiTest::ClickPath("ZoneTienda/ButtonAdShop")) return nullptr;
    Frames(2, kFrame);
    GameObject* go = GameObject::FindByName(kCanvas);
    return go ? go->GetComponent<ManageCanvasAdShop>() : nullptr;
  }

  // Reads only the button's interactable flag. A wrong path or an object without a Button also
  // gives false, so a check for a disabled button means something only if the same path has been
  // seen enabled.
  static bool Enabled(const std::string& path) {
    GameObject* go = UiTest::FindPath(path);
    auto* button = go ? go->GetComponent<eng::Button>() : nullptr;
    return button && button->interactable;
  }
  // The outcome of a tap is told by its sound. The tests compare these counts with exact numbers,
  // so a second refusal or purchase in the same test would change what they expect.
  static int Refused() { return Recorder().PlayCount("shops/refused"); }
  static int Bought() { return Recorder().PlayCount("shops/bought"); }
};

// ---------------------------------------------------------------- prices

struct PriceCase {
  // Used three ways: as the end of the offer's path, as the "product" parameter expected in the
  // analytics event, and as the first part of the test's name.
  const char* product;
  int price;
  // The ad coins in the purse when the button is tapped: the price itself or one less.
  int adsCoins;
  bool bought;
  const char* prizeScene;  // the overlay a paid card or chest opens, or ""
};

class AdShopPriceTest : public AdShopScreenTest, public ::testing::WithParamInterface<PriceCase> {};

TEST_P(AdShopPriceTest, AnOfferIsBoughtAtItsPriceAndRefusedOneCoinShort) {
  const PriceCase& c = GetParam();
  EstadoJuego* state = State();
  state->equipment.adsCoins = c.adsCoins;
  ASSERT_NE(Open(), nullptr);
  // A copy taken once the shop is open, as is the save count below, so that only what the tap does
  // is measured against them.
  const Equipment before = state->equipment;
  const int saves = state->saveRequests;
  int refreshCoins = 0;
  auto* watcher = GameObject::Create("Watcher")->AddComponent<eng::Component>();
  // The lambda writes to a local of this test by reference, so the watcher must get no
  // RefreshCoins after the test body ends. It is registered once the shop is open and so counts
  // only messages from the tap onwards.
  watcher->RegisterMessage(Msg::RefreshCoins, [&refreshCoins] { ++refreshCoins; });
  NotificationCenter::DefaultCenter()->AddObserver(watcher, Msg::RefreshCoins);

  ASSERT_TRUE(UiTest::ClickPath(Offer(c.product) + "/ButtonBuy"));
  // The amounts could be read at once, but the prize overlay is a scene and needs frames to load
  // before the check on IsSceneLoaded below.
  Frames(2, kFrame);
  EXPECT_EQ(state->equipment.adsCoins, c.bought ? c.adsCoins - c.price : c.adsCoins);
  EXPECT_EQ(Bought(), c.bought ? 1 : 0);
  EXPECT_EQ(Refused(), c.bought ? 0 : 1);
  // A purchase has to ask for at least one save, however many; a refusal must ask for none.
  EXPECT_EQ(state->saveRequests > saves, c.bought);
  EXPECT_EQ(refreshCoins, c.bought ? 1 : 0);
  EXPECT_EQ(Count("buy_in_adshop"), c.bought ? 1 : 0);
  if (c.bought) {
    // Looks at the newest event only, so nothing else may be logged after buy_in_adshop during the
    // tap and the two frames.
    EXPECT_EQ(Analytics::events().back().Parameter("product"), c.product);
  }
  const std::string product = c.product;
  // The bool adds 1 or 0. Buying TimeElixir expects one more here and no change on the next line;
  // any other product, or a refusal, expects both counts unchanged.
  EXPECT_EQ(state->equipment.timeElixirs, before.timeElixirs + (c.bought && product == "TimeElixir"));
  EXPECT_EQ(state->equipment.healthElixirs, before.healthElixirs + (c.bought && product == "HealthElixir"));
  if (*c.prizeScene) {
    EXPECT_EQ(eng::SceneManager::IsSceneLoaded(c.prizeScene), c.bought);
  }
  if (product == "DoubleCoins") {
    // Whether a boost is on depends on the time asked about, so the state's own current time is
    // passed, moments after the purchase.
    EXPECT_EQ(state->adShop.IsEquippedDoubleCoins(state->GetCurrentTime()), c.bought);
  }
  if (product == "DoubleExp") {
    EXPECT_EQ(state->adShop.IsEquippedDoubleExp(state->GetCurrentTime()), c.bought);
  }
}

// Each product comes twice, with exactly its price and with one coin less, so a change of price
// means changing both rows. For Chest, 200 of 200 buys and leaves 0, while 199 is refused and
// stays 199.
INSTANTIATE_TEST_SUITE_P(
    Offers, AdShopPriceTest,
    ::testing::Values(PriceCase{"TimeElixir", 60, 60, true, ""}, PriceCase{"TimeElixir", 60, 59, false, ""},
                      PriceCase{"HealthElixir", 60, 60, true, ""}, PriceCase{"HealthElixir", 60, 59, false, ""},
                      PriceCase{"UnitCard", 40, 40, true, "CanvasGotPrizeScene"},
                      PriceCase{"UnitCard", 40, 39, false, "CanvasGotPrizeScene"},
                      PriceCase{"SpellCard", 40, 40, true, "CanvasGotPrizeScene"},
                      PriceCase{"SpellCard", 40, 39, false, "CanvasGotPrizeScene"},
                      PriceCase{"Chest", 200, 200, true, "CanvasGotPrizeScene"},
                      PriceCase{"Chest", 200, 199, false, "CanvasGotPrizeScene"},
                      PriceCase{"DoubleCoins", 80, 80, true, ""}, PriceCase{"DoubleCoins", 80, 79, false, ""},
                      PriceCase{"DoubleExp", 80, 80, true, ""}, PriceCase{"DoubleExp", 80, 79, false, ""}),
    [](const auto& info) {
      // Test names must be unique within a suite, so a third row for a product would need another
      // suffix here.
      return std::string(info.param.product) + (info.param.bought ? "_Exactly" : "_OneShort");
    });

TEST_F(AdShopScreenTest, AnElixirBoughtWithTheLastSixtyAdCoinsIsInTheSaveFile) {
  SaveToDisk();
  EstadoJuego* state = State();
  state->equipment.adsCoins = 60;
  state->equipment.timeElixirs = 2;
  ASSERT_NE(Open(), nullptr);
  ASSERT_TRUE(UiTest::ClickPath(Offer("TimeElixir") + "/ButtonBuy"));
  // The test never saves by itself after the purchase, so 60 - 60 = 0 coins and 2 + 1 = 3 elixirs
  // can be in the file only if buying saved them. The pointer is taken anew because the next
  // launch returns its own state.
  state = NextLaunch();
  EXPECT_EQ(state->equipment.adsCoins, 0);
  EXPECT_EQ(state->equipment.timeElixirs, 3);

  // With 59 the refusal saves nothing: the file still holds what it held.
  state->equipment.adsCoins = 59;
  // The 59 coins are set by the test in memory alone. Without this save the file would still hold
  // the 0 left by the first purchase, and the check after the next launch would fail.
  state->Guardar();
  ASSERT_NE(Open(), nullptr);
  const int saves = state->saveRequests;
  ASSERT_TRUE(UiTest::ClickPath(Offer("HealthElixir") + "/ButtonBuy"));
  EXPECT_EQ(state->saveRequests, saves);
  state = NextLaunch();
  EXPECT_EQ(state->equipment.adsCoins, 59);
  EXPECT_EQ(state->equipment.healthElixirs, 0);
}

// ---------------------------------------------------------------- videos

struct VideosCase {
  const char* name;
  int stored;
  // How long before 10:00 the batch began, the time to which Open() sets the clock.
  int minutesSinceBatch;
  int available;
};

class AdShopVideosTest : public AdShopScreenTest, public ::testing::WithParamInterface<VideosCase> {};

// The expected count is min(5, stored + minutes / 60) with the division rounded down. Three stored
// and 150 minutes give 3 + 2 = 5, while 119 minutes give only 3 + 1 = 4.
TEST_P(AdShopVideosTest, TheCountIsTheStoredVideosPlusTheWholeHoursAtMostFive) {
  const VideosCase& c = GetParam();
  EstadoJuego* state = State();
  state->adShop.availableAds = c.stored;
  state->adShop.startBatchAdsDate = kTen - TimeSpan::FromMinutes(c.minutesSinceBatch);
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(TextAt(std::string(kVideos) + "/Available/Count"), std::to_string(c.available));
  // The time to the next video shows only while fewer than 5 wait.
  EXPECT_EQ(Shown(std::string(kVideos) + "/TimeToNext"), c.available < 5);
  if (c.available < 5) {
    // Minutes to the next full hour of the batch: 119 % 60 = 59 leaves 1, 245 % 60 = 5 leaves 55,
    // and a batch just begun leaves 60.
    const int left = 60 - c.minutesSinceBatch % 60;
    const std::string time = TextAt(std::string(kVideos) + "/TimeToNext/Time");
    // The clock runs on during the frames after it was set, so the text may already be a second
    // lower. With 1 minute left both "01:00" and "00:59" pass, with 60 left "60:00" and "59:59".
    EXPECT_TRUE(time == (left < 10 ? "0" : "") + std::to_string(left) + ":00" ||
                time == (left - 1 < 10 ? "0" : "") + std::to_string(left - 1) + ":59")
        << time;
  }
}

INSTANTIATE_TEST_SUITE_P(Videos, AdShopVideosTest,
                         ::testing::Values(VideosCase{"ThreeStoredTwoHoursAndAHalf", 3, 150, 5},
                                           VideosCase{"ThreeStoredOneHourFiftyNine", 3, 119, 4},
                                           VideosCase{"NoneStoredJustStarted", 0, 0, 0},
                                           VideosCase{"NoneStoredFourHours", 0, 245, 4},
                                           VideosCase{"FreshRecord", 5, 0, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdShopScreenTest, AWatchedVideoPaysFortyAdCoinsAndRestartsTheBatch) {
  SaveToDisk();
  DesktopAdsSettings settings;
  // Has to stay shorter than the 90 frames run after the tap, or the video would not have ended
  // when the payment is checked.
  settings.seconds = 0.5;
  DesktopAdsService::settingsOverride = settings;
  EstadoJuego* state = State();
  state->equipment.adsCoins = 10;
  // The video service is created by the test, after the settings override and before the shop
  // opens. The other tests that tap the watch button keep the same order.
  ASSERT_NE(RewardedVideo::Create(), nullptr);
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(TextAt(std::string(kVideos) + "/Available/Count"), "5");
  EXPECT_FALSE(Shown(std::string(kVideos) + "/TimeToNext"));

  ASSERT_TRUE(UiTest::ClickPath(std::string(kVideos) + "/ButtonWatchAd"));
  EXPECT_EQ(state->equipment.adsCoins, 10);  // nothing before the video has paid
  Frames(90, kFrame);                       // the video plays to its end
  EXPECT_EQ(state->equipment.adsCoins, 50);
  EXPECT_EQ(TextAt(std::string(kVideos) + "/Available/Count"), "4");
  EXPECT_TRUE(Shown(std::string(kVideos) + "/TimeToNext"));
  // Kept for the rest of the test: the times below are set from it, and the file must hold the
  // very same date after the next launch.
  const DateTime batch = state->adShop.startBatchAdsDate;
  EXPECT_GT(batch, kTen);  // the batch starts at the video
  EXPECT_TRUE(Shown("CanvasAdShop/AdCoinsReward/Content"));
  EXPECT_EQ(Recorder().PlayCount("ui/coin"), 1);

  // That hour counts down in minutes and seconds.
  SetClock(batch + TimeSpan::FromMinutes(30));
  OneSecond();
  const std::string time = TextAt(std::string(kVideos) + "/TimeToNext/Time");
  EXPECT_TRUE(time == "30:00" || time == "29:59") << time;
  // At the hour the video is back and the frame goes (the count read on one
  // pass is shown on the next).
  SetClock(batch + TimeSpan::FromHours(1));
  OneSecond();
  OneSecond();
  EXPECT_EQ(TextAt(std::string(kVideos) + "/Available/Count"), "5");
  EXPECT_FALSE(Shown(std::string(kVideos) + "/TimeToNext"));

  state = NextLaunch();
  EXPECT_EQ(state->equipment.adsCoins, 50);
  // The screen showed 5 again after the hour, yet the file holds 4 and the old batch date. The
  // refill is worked out from the two when needed, here 4 + 1 whole hour = 5, and is not written
  // back by showing it.
  EXPECT_EQ(state->adShop.availableAds, 4);
  EXPECT_EQ(state->adShop.startBatchAdsDate, batch);
}

TEST_F(AdShopScreenTest, WithNoVideoLeftTheWatchButtonIsRefusedWithoutARequest) {
  EstadoJuego* state = State();
  state->adShop.availableAds = 0;
  // Ten minutes are less than a whole hour, so nothing is added to the 0 stored videos.
  state->adShop.startBatchAdsDate = kTen - TimeSpan::FromMinutes(10);
  ASSERT_NE(RewardedVideo::Create(), nullptr);
  ASSERT_NE(Open(), nullptr);
  ASSERT_TRUE(UiTest::ClickPath(std::string(kVideos) + "/ButtonWatchAd"));
  // Gives a reply time to arrive, so that the missing panel and the unchanged purse below show
  // that no request was made.
  Frames(30, kFrame);
  EXPECT_EQ(Refused(), 1);
  EXPECT_EQ(Count("rewarded_ad_clicked"), 0);
  EXPECT_FALSE(Shown("CanvasAdShop/NoAdsAvailablePanel"));
  EXPECT_EQ(state->equipment.adsCoins, 0);
}

TEST_F(AdShopScreenTest, RepliesAreHandledInALaterFrameOfTheMainLoop) {
  // No ad to show: the service answers "AdError" inside the request itself.
  DesktopAdsSettings settings;
  settings.mode = DesktopAdsMode::NoFill;
  DesktopAdsService::settingsOverride = settings;
  EstadoJuego* state = State();
  ASSERT_NE(RewardedVideo::Create(), nullptr);
  ASSERT_NE(Open(), nullptr);
  Frames(5, kFrame);  // the service has tried its first load
  ASSERT_TRUE(UiTest::ClickPath(std::string(kVideos) + "/ButtonWatchAd"));
  // Logged before any frame has run since the tap, which shows that the service has already
  // answered. The panel still waits for the next frame, because the screen only notes the reply
  // and acts on it later.
  EXPECT_EQ(Count("ad_error"), 1);
  EXPECT_FALSE(Shown("CanvasAdShop/NoAdsAvailablePanel"));  // not inside the request
  Frames(1, kFrame);
  EXPECT_TRUE(Shown("CanvasAdShop/NoAdsAvailablePanel"));
  EXPECT_EQ(state->equipment.adsCoins, 0);
  ASSERT_TRUE(UiTest::ClickPath("CanvasAdShop/NoAdsAvailablePanel/Panel/ButtonClose"));
  EXPECT_FALSE(Shown("CanvasAdShop/NoAdsAvailablePanel"));

  // A payout posted from wherever pays once, on the next frame.
  NotificationCenter::DefaultCenter()->PostNotification(nullptr, Msg::ShowAdReward);
  EXPECT_EQ(state->equipment.adsCoins, 0);
  Frames(1, kFrame);
  EXPECT_EQ(state->equipment.adsCoins, 40);
  // Further frames would pay again if the noted reply were not cleared once handled.
  Frames(3, kFrame);
  EXPECT_EQ(state->equipment.adsCoins, 40);
}

// ---------------------------------------------------------------- boosts

struct BoostCase {
  const char* product;
  // 1 is English and 0 Spanish, as the labels and the test names below show.
  int language;
  // The button's text while the boost is not running; the countdown takes its place and gives it
  // back at the end.
  const char* label;
};

class AdShopBoostTest : public AdShopScreenTest, public ::testing::WithParamInterface<BoostCase> {};

TEST_P(AdShopBoostTest, ABoughtBoostDisablesItsButtonAndCountsTenMinutesDown) {
  const BoostCase& c = GetParam();
  EstadoJuego* state = State(c.language);
  state->equipment.adsCoins = 200;
  ManageCanvasAdShop* screen = Open();
  ASSERT_NE(screen, nullptr);
  const std::string button = Offer(c.product) + "/ButtonBuy";
  EXPECT_EQ(TextAt(button + "/Text"), c.label);
  EXPECT_TRUE(Enabled(button));
  // Set again because the frames in Open() have moved the clock on. No frame runs between this and
  // the tap, so the countdown starts at exactly "10:00".
  SetClock(kTen);
  ASSERT_TRUE(UiTest::ClickPath(button));
  // 200 - 80 = 120, the boost's price taken once.
  EXPECT_EQ(state->equipment.adsCoins, 120);
  EXPECT_FALSE(Enabled(button));
  EXPECT_EQ(TextAt(button + "/Text"), "10:00");
  OneSecond();
  EXPECT_EQ(TextAt(button + "/Text"), "09:59");
  // Bought again while it runs (past its disabled button): refused, nothing spent.
  if (std::string(c.product) == "DoubleCoins")
    screen->BuyDoubleCoins();
  else
    screen->BuyDoubleExp();
  EXPECT_EQ(state->equipment.adsCoins, 120);
  EXPECT_EQ(Refused(), 1);

  // One second after this, 9:59 of the ten minutes have passed and "00:01" is left. The second
  // after that reaches 10:00, the boost is over and the button gets its label back.
  SetClock(kTen + TimeSpan::FromMinutes(9) + TimeSpan::FromSeconds(58));
  OneSecond();
  EXPECT_EQ(TextAt(button + "/Text"), "00:01");
  EXPECT_FALSE(Enabled(button));
  OneSecond();
  EXPECT_EQ(TextAt(button + "/Text"), c.label);
  EXPECT_TRUE(Enabled(button));
}

INSTANTIATE_TEST_SUITE_P(Boosts, AdShopBoostTest,
                         ::testing::Values(BoostCase{"DoubleCoins", 1, "10 minutes"},
                                           BoostCase{"DoubleCoins", 0, "10 minutos"},
                                           BoostCase{"DoubleExp", 1, "10 minutes"},
                                           BoostCase{"DoubleExp", 0, "10 minutos"}),
                         [](const auto& info) {
                           return std::string(info.param.product) + (info.param.language ? "_English" : "_Spanish");
                         });

// ---------------------------------------------------------------- unit cards

TEST_F(AdShopScreenTest, TheUnitCardOfferHidesOnceNoUnitCanBeWonAndAtOnceAfterTheLastCard) {
  EstadoJuego* state = State();
  state->equipment.adsCoins = 100;
  // Asked for before the cards are changed below, while there are still units to win. The
  // assertion guards front(), which needs a list that isn't empty.
  const std::vector<const Unit*> candidates = ManagePrizes::GetPossibleRewardUnits(false);
  ASSERT_FALSE(candidates.empty());
  // Every unit complete but the first candidate, which lacks one card.
  for (const Unit& unit : state->units->units)
    state->unitAttributes.at(std::size_t(unit.id)).collectedCards = unit.necessaryCards;
  const Unit* last = candidates.front();
  // One card short makes this the only unit that can still be won, so the draw has a single
  // possible result and the test doesn't depend on chance.
  state->unitAttributes.at(std::size_t(last->id)).collectedCards = last->necessaryCards - 1;
  ASSERT_NE(Open(), nullptr);
  EXPECT_TRUE(Shown(Offer("UnitCard")));
  ASSERT_TRUE(UiTest::ClickPath(Offer("UnitCard") + "/ButtonBuy"));
  EXPECT_EQ(state->unitAttributes.at(std::size_t(last->id)).collectedCards, last->necessaryCards);
  // No frame has run since the tap: the offer must go during the purchase itself, so that it can't
  // be bought again with no unit left to win.
  EXPECT_FALSE(Shown(Offer("UnitCard")));  // at once
  // 100 - 40 = 60, still enough for another card, so the offer is not hidden for lack of coins.
  EXPECT_EQ(state->equipment.adsCoins, 60);
  EXPECT_TRUE(Shown(Offer("SpellCard")));
  Frames(2, kFrame);
  EXPECT_TRUE(eng::SceneManager::IsSceneLoaded("CanvasGotPrizeScene"));
}

// ---------------------------------------------------------------- entries and closing

TEST_F(AdShopScreenTest, TheCurrencyBarOpensTheShopOnTheMenuOnlyAndTheShopClosesBackToIt) {
  for (const char* counter : {"Coins", "AdsCoins"}) {
    SCOPED_TRACE(counter);
    // Each counter starts from a fresh engine, so the shop opened through the first one can't make
    // the second one pass.
    eng::Engine::Reset();
    State();
    ASSERT_NE(OpenMenu(), nullptr);
    ASSERT_TRUE(UiTest::ClickPath(std::string("CanvasCoins/Bar/") + counter));
    Frames(2, kFrame);
    ASSERT_TRUE(eng::SceneManager::IsSceneLoaded(ManageCanvasAdShop::kSceneName));
    // The elixirs show beside the ad coins while the shop is open.
    EXPECT_TRUE(Shown("CanvasCoins/PotionsPanel"));
    EXPECT_TRUE(Shown("CanvasAdShop/Purse/TimeElixir"));
    UiTest::ClickPath("CanvasAdShop/ButtonClose");  // the scene goes at once: the tap's target with it
    Frames(2, kFrame);
    EXPECT_FALSE(eng::SceneManager::IsSceneLoaded(ManageCanvasAdShop::kSceneName));
    EXPECT_FALSE(Shown("CanvasCoins/PotionsPanel"));
  }
  // The bar's own scene (beside the map's screens) has no shop to open: plain counters.
  eng::Engine::Reset();
  State();
  ASSERT_TRUE(eng::SceneManager::LoadScene(scenes::kCanvasCoinsScene));
  Frames(2, kFrame);
  // A counter opens the shop through a Button component; in the bar's own scene it must have none.
  for (const char* counter : {"Coins", "AdsCoins"})
    EXPECT_EQ(UiTest::FindPath(std::string("CanvasCoins/Bar/") + counter)->GetComponent<eng::Button>(), nullptr);
}

}  // namespace
