// The cross-promotion panel shows only what may be shown: games whose store
// page opens, pictures of the pack; a feed that fails or reads badly gives
// way to the packed copy.
#include <array>

#include <eng/render.h>

#include "Services/Analytics.h"
#include "Services/CrossPromotionService.h"
#include "Utils/Utils.h"
#include "web_fixture.h"

namespace {

// A feed for this game with `games` (each a JSON object's fields).
std::string Feed(const std::vector<std::string>& games, const std::string& target = "com.Dunmarrow.Vellmora") {
  std::string list;
  // The comma goes in front of every game but the first, so an empty list stays valid JSON. Braces
  // are added here, which is why Game returns bare fields.
  for (const std::string& g : games) list += (list.empty() ? "" : ",") + ("{" + g + "}");
  return R"({"gamesPromotion": [{"gameTarget": ")" + target + R"(", "games": [)" + list + "]}]}";
}

// Values are pasted in unescaped: a quote or backslash in a title or address would break the feed.
// The default image is one the pack has, so a test that names none still gets a real picture.
std::string Game(const std::string& title, const std::string& store, int order = 0, int frequency = 0,
                 const std::string& image = "skyforge", const std::string& video = "") {
  return R"("title": ")" + title + R"(", "androidMarketURL": ")" + store + R"(", "imageURL": ")" + image +
         R"(", "videoURL": ")" + video + R"(", "order": )" + std::to_string(order) +
         R"(, "frequency": )" + std::to_string(frequency);
}

class CrossPromotionTest : public WebScreenTest {
 protected:
  void SetUp() override {
    WebScreenTest::SetUp();
    eng::ArtLibrary::Default().SetDataDirectory(VELLMORA_TEST_DATA_DIR);  // the pack's pictures
  }
  // A panel with `slots` slots (inactive), each a Title text, a Picture and a button.
  CrossPromotionService* Panel(int slots, bool oneVideo) {
    eng::GameObject* canvas = ui::OverlayCanvas("Canvas", 0);
    eng::GameObject* panel = ui::Node("Promo", canvas, {0, 0}, {1200, 300});
    // The panel stays off while it is put together; each test switches it on once the feed and the
    // host are set, so the service starts with its fields filled in.
    panel->SetActive(false);
    if (oneVideo) {
      ui::AddText(ui::Node("Title", panel, {0, -100}, {400, 40}), "", 30);
      panel->AddComponent<eng::Button>();
    }
    for (int i = 0; i < slots; ++i) {
      eng::GameObject* slot = ui::Node("Slot" + std::to_string(i), panel, {float(i) * 200, 0}, {180, 200});
      slot->AddComponent<eng::LayoutElement>();
      slot->AddComponent<eng::Button>();
      ui::AddText(ui::Node("Title", slot, {0, -80}, {180, 40}), "", 24);
      ui::AddImage(ui::Node("Picture", slot, {0, 10}, {160, 90}), eng::Color{1, 1, 1, 1});
      slot->SetActive(false);
    }
    auto* service = panel->AddComponent<CrossPromotionService>();
    service->oneVideo = oneVideo;
    service->promoImage = ui::AddImage(ui::Node("PromoImage", panel, {0, 0}, {320, 180}), eng::Color{1, 1, 1, 1});
    service->promoImage->gameObject()->SetActive(false);
    return service;
  }
  static std::vector<std::string> ShownTitles(CrossPromotionService* panel) {
    std::vector<std::string> titles;
    // Names from Slot0 to Slot7 are tried, and missing or inactive ones are skipped; a panel with
    // more than eight slots would be read short.
    for (int i = 0; i < 8; ++i)
      if (eng::GameObject* slot = panel->gameObject()->FindChild("Slot" + std::to_string(i)))
        if (slot->activeSelf()) titles.push_back(ui::ShownText(slot->FindChild("Title")));
    return titles;
  }
};

TEST_F(CrossPromotionTest, OnlyGamesWithAStorePageThatOpensAreKept) {
  struct Case {
    const char* store;
    const char* opened;  // "" when the game is dropped
  };
  // An https store address passes unchanged. A market details link with a plain package id is
  // rewritten to the https store page. The remaining rows, among them plain http and an address
  // with a user part, give an empty string.
  const Case cases[] = {
      {"https://play.google.com/store/apps/details?id=com.Dunmarrow.Skyforge",
       "https://play.google.com/store/apps/details?id=com.Dunmarrow.Skyforge"},
      {"market://details?id=com.Dunmarrow.Skyforge", "https://play.google.com/store/apps/details?id=com.Dunmarrow.Skyforge"},
      {"", ""},
      {"http://play.google.com/store", ""},
      {"javascript:alert(1)", ""},
      {"file:///etc/passwd", ""},
      {"market://details?id=../../x", ""},
      {"market://search?q=x", ""},
      {"https://user@evil.example/", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.store);
    EXPECT_EQ(CrossPromotionService::OpenableStoreAddress(c.store), c.opened);
    const auto feed = GamesPromotion::Read(Feed({Game("A", c.store)}));
    ASSERT_TRUE(feed);
    EXPECT_EQ(CrossPromotionService::TargetGames(*feed).size(), std::string(c.opened).empty() ? 0u : 1u);
  }
  // Only the first entry for this game counts; another game's entry never does.
  const auto feed = GamesPromotion::Read(R"({"gamesPromotion": [
      {"gameTarget": "com.Other.Game", "games": [{"title": "X", "androidMarketURL": "https://x.example"}]},
      {"gameTarget": "com.Dunmarrow.Vellmora", "games": [{"title": "B", "androidMarketURL": "https://b.example"}]},
      {"gameTarget": "com.Dunmarrow.Vellmora", "games": [{"title": "C", "androidMarketURL": "https://c.example"}]}]})");
  ASSERT_TRUE(feed);
  const auto games = CrossPromotionService::TargetGames(*feed);
  ASSERT_EQ(games.size(), 1u);
  EXPECT_EQ(games[0].title, "B");
}

TEST_F(CrossPromotionTest, PicturesAreOnlyThePacks) {
  struct Case {
    const char* imageURL;
    const char* picture;
  };
  // imageURL is treated as a bare picture name that gets the promo/ prefix. So promo/skyforge
  // falls back to the default even though that picture exists, as do names the pack lacks and
  // anything that looks like a path or an address.
  const Case cases[] = {
      {"skyforge", "promo/skyforge"},
      {"tidecaller", "promo/tidecaller"},
      {"", "promo/default"},
      {"nosuchpicture", "promo/default"},
      {"../skyforge", "promo/default"},
      {"promo/skyforge", "promo/default"},
      {"..", "promo/default"},
      {"https://evil.example/a.png", "promo/default"},
      {"C:\\x", "promo/default"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.imageURL);
    EXPECT_EQ(CrossPromotionService::PictureFor(c.imageURL), c.picture);
  }
}

TEST_F(CrossPromotionTest, TheChoiceByWeightFollowsTheFrequencies) {
  const auto games = [](std::vector<int> frequencies) {
    std::vector<GameData> g;
    for (int f : frequencies) {
      g.emplace_back();
      g.back().frequency = f;
    }
    return g;
  };
  struct Case {
    std::vector<int> frequencies;
    std::array<int, 3> chances;  // percent of the draws 0..99 each game gets
  };
  // Draws are compared with the running sum of the frequencies, and draws beyond the last sum go
  // to the first game. For {10, 10} the sums are 10 and 20: draws 0 to 9 give the first game, 10
  // to 19 the second, and the 80 left over go to the first, making 90 and 10.
  const Case cases[] = {{{50, 30, 20}, {50, 30, 20}}, {{10, 10}, {90, 10, 0}}, {{0, 0, 0}, {100, 0, 0}},
                        {{100}, {100, 0, 0}}};
  for (const Case& c : cases) {
    std::array<int, 3> got{};
    // A choice of -1 becomes a huge size_t here, and at() throws on it instead of writing outside
    // the array.
    for (int r = 0; r < 100; ++r) ++got.at(size_t(CrossPromotionService::ChooseByWeight(games(c.frequencies), r)));
    EXPECT_EQ(got, c.chances);
  }
  // With no games there is no index to give, so callers have to check for -1 before indexing.
  EXPECT_EQ(CrossPromotionService::ChooseByWeight({}, 10), -1);
}

TEST_F(CrossPromotionTest, TheListShowsTheLowestOrdersInTheSlotsThereAre) {
  // Z has the lowest order but cannot be opened, so it must be dropped before the slots are dealt
  // out; otherwise it would take the first slot.
  const std::string five = Feed({Game("E", "https://e.example", 5), Game("B", "https://b.example", 2),
                                 Game("Z", "", 0),  // no store page: never shown
                                 Game("A", "https://a.example", 1), Game("D", "https://d.example", 4),
                                 Game("C", "https://c.example", 3)});
  struct Case {
    int slots;
    std::string feed;
    std::vector<std::string> titles;
  };
  // The second row has orders 2, 1, 2: A comes first and B stays ahead of C, which needs a stable
  // sort. Its two spare slots stay inactive and so add no titles.
  const Case cases[] = {
      {3, five, {"A", "B", "C"}},
      {5, Feed({Game("B", "https://b.example", 2), Game("A", "https://a.example", 1), Game("C", "https://c.example", 2)}),
       {"A", "B", "C"}},  // equal orders keep the feed's order
  };
  for (const Case& c : cases) {
    NewRun();
    CrossPromotionService::packedFeedOverride = c.feed;
    SetHost("");  // no service: the packed copy
    CrossPromotionService* panel = Panel(c.slots, false);
    panel->gameObject()->SetActive(true);
    Frames(2, kFrame);
    EXPECT_EQ(ShownTitles(panel), c.titles);
  }
  // A tap opens the game's store page.
  eng::GameObject* slot = eng::FindObjectsOfType<CrossPromotionService>(true).front()->gameObject()->FindChild("Slot0");
  slot->GetComponent<eng::Button>()->onClick.Invoke();
  EXPECT_EQ(opened, std::vector<std::string>{"https://a.example"});
  EXPECT_EQ(Analytics::events().back().Parameter("game_title"), "A");
}

TEST_F(CrossPromotionTest, OneVideoModeWithNoStorePageShowsNothing) {
  // One address is empty and the other plain http, so no game survives the filter and the panel
  // has nothing to choose from.
  CrossPromotionService::packedFeedOverride = Feed({Game("A", ""), Game("B", "http://b.example")});
  SetHost("");
  CrossPromotionService* panel = Panel(0, true);
  panel->gameObject()->SetActive(true);
  Frames(5, kFrame);
  EXPECT_TRUE(panel->targetGames.empty());
  EXPECT_FALSE(panel->promoImage->gameObject()->activeSelf());
  EXPECT_EQ(ui::ShownText(panel->gameObject()->FindChild("Title")), "");
}

TEST_F(CrossPromotionTest, AVideoThatCannotBeDecodedShowsItsPicture) {
  // A single game with frequency 100 takes every draw from 0 to 99, so the choice by weight cannot
  // make this test vary.
  CrossPromotionService::packedFeedOverride =
      Feed({Game("T", "https://t.example", 0, 100, "tidecaller", "https://dunmarrow.example/t.mp4")});
  SetHost("");
  CrossPromotionService* panel = Panel(0, true);
  panel->gameObject()->SetActive(true);
  Frames(5, kFrame);
  EXPECT_EQ(ui::ShownText(panel->gameObject()->FindChild("Title")), "T");
  EXPECT_TRUE(panel->promoImage->gameObject()->activeSelf());
  EXPECT_EQ(panel->promoImage->sprite, "promo/tidecaller");
}

TEST_F(CrossPromotionTest, AFetchedFeedIsUsedAndABadOneGivesWayToThePackedCopy) {
  CrossPromotionService::packedFeedOverride = Feed({Game("Packed", "https://p.example", 1)});
  struct Case {
    const char* what;
    std::optional<eng::WebReply> reply;
    const char* shown;
  };
  // The second and third replies arrive with status 200, so a successful request is not enough:
  // the body must also parse as a feed with the right types.
  const Case cases[] = {
      {"the fetched feed", eng::WebReply{eng::WebOutcome::Success, 200, Feed({Game("Fetched", "https://f.example")}), ""},
       "Fetched"},
      {"not JSON", eng::WebReply{eng::WebOutcome::Success, 200, "<html>", ""}, "Packed"},
      {"wrong types", eng::WebReply{eng::WebOutcome::Success, 200, R"({"gamesPromotion": [{"games": "x"}]})", ""},
       "Packed"},
      {"a server error", eng::WebReply{eng::WebOutcome::ServerError, 500, "", "x"}, "Packed"},
      {"unreachable", eng::WebReply{eng::WebOutcome::Unreachable, 0, "", "x"}, "Packed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewRun();
    // Set again for each case after the new run and before the panel is switched on, so every
    // fallback has the same known feed to show.
    CrossPromotionService::packedFeedOverride = Feed({Game("Packed", "https://p.example", 1)});
    CrossPromotionService* panel = Panel(1, false);
    panel->gameObject()->SetActive(true);
    ASSERT_EQ(fake->sent.size(), 1u);
    EXPECT_EQ(fake->sent[0].request.address, "https://maker.test/CrossPromotionGames.json");
    fake->Answer(*c.reply);
    Frames(2, kFrame);
    EXPECT_EQ(ShownTitles(panel), std::vector<std::string>{c.shown});
  }
}

TEST_F(CrossPromotionTest, ThePackedCopyShowsTheMakersGames) {
  SetHost("");
  CrossPromotionService* panel = Panel(3, false);
  panel->gameObject()->SetActive(true);
  Frames(2, kFrame);
  // This test sets no override, so the titles are those of the packed feed itself and must be
  // updated along with it.
  EXPECT_EQ(ShownTitles(panel), (std::vector<std::string>{"Skyforge", "Tidecaller", "Lantern Keep"}));
  for (const GameData& g : panel->targetGames) EXPECT_NE(CrossPromotionService::PictureFor(g.imageURL), "promo/default");
}

TEST_F(CrossPromotionTest, TheConnectionProbeAsksForTheFeed) {
  struct Case {
    const char* what;
    eng::WebReply reply;
    bool connected;
  };
  // Only a successful answer counts as connected: a 404 or 503 gives false although a server did
  // reply.
  const Case cases[] = {
      {"success", {eng::WebOutcome::Success, 200, "{}", ""}, true},
      {"an error status", {eng::WebOutcome::Refused, 404, "", "x"}, false},
      {"a server error", {eng::WebOutcome::ServerError, 503, "", "x"}, false},
      {"a connection error", {eng::WebOutcome::Unreachable, 0, "", "x"}, false},
      {"a timeout", {eng::WebOutcome::Timeout, 0, "", "x"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewRun();
    std::optional<bool> result;
    state->StartCoroutine(Utils::CheckInternetConnection([&](bool ok) { result = ok; }));
    ASSERT_EQ(fake->sent.size(), 1u);
    EXPECT_EQ(fake->sent[0].request.address, "https://maker.test/CrossPromotionGames.json");
    EXPECT_EQ(fake->sent[0].request.timeoutSeconds, 30);
    // Still empty here: an empty optional and false differ, so this shows the callback waits for
    // the reply.
    EXPECT_FALSE(result);
    fake->Answer(c.reply);
    Frames(2, kFrame);
    EXPECT_EQ(result, c.connected);
  }
  NewRun();
  // Without a host the callback still has to be called, or a caller would wait forever; it gets
  // false within one frame.
  SetHost("");
  std::optional<bool> result;
  state->StartCoroutine(Utils::CheckInternetConnection([&](bool ok) { result = ok; }));
  Frames(1, kFrame);
  EXPECT_EQ(result, false);
}

}  // namespace
