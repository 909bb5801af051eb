// The first-run battle's tutorial, played through the battle scene with taps.
#include "tutorial_fixture.h"

#include <eng/audio.h>
#include <eng/render.h>

#include "Managers/SoundManager.h"
#include "Scriptables/TutorialTexts.h"

namespace {

// Gives null both for an unknown path and for an object without an Image, so a caller that
// dereferences the result relies on the widget being there.
eng::Image* ImageAt(const std::string& path) {
  eng::GameObject* go = eng::UiTest::FindPath(path);
  return go ? go->GetComponent<eng::Image>() : nullptr;
}

// What takes a tap at the centre of a heads-up widget.
eng::GameObject* TopAt(const std::string& hudPath) {
  eng::GameObject* go = eng::UiTest::FindPath(hudPath);
  if (!go) return nullptr;
  return eng::UiTest::TopGraphicAt(*eng::UiTest::ScreenCenter(go)).gameObject;
}

// The step button lies over the heads-up widget it points at.
void ExpectOver(eng::GameObject* stepButton, const std::string& hudPath) {
  // A failed ASSERT leaves only this helper, not the calling test, which goes on with the failure
  // recorded.
  ASSERT_NE(stepButton, nullptr);
  eng::GameObject* widget = eng::UiTest::FindPath(hudPath);
  ASSERT_NE(widget, nullptr) << hudPath;
  const eng::Vector2 a = *eng::UiTest::ScreenCenter(stepButton);
  const eng::Vector2 b = *eng::UiTest::ScreenCenter(widget);
  // Only the centres are compared, within one unit on each axis; a step button of another size
  // than its widget still passes.
  EXPECT_NEAR(a.x, b.x, 1) << hudPath;
  EXPECT_NEAR(a.y, b.y, 1) << hudPath;
}

}  // namespace

TEST_F(TutorialFixture, FirstFrameStopsTheClockAndTheMusicAndTypesTheWelcome) {
  SoundManager* sm = SoundManager::Create();
  ASSERT_NE(sm, nullptr);
  // Music has to be playing before the tutorial starts, or the later check that it stopped would
  // prove nothing.
  sm->PlaySelectedBGM(0.5f, sm->bgmInGame);
  // The battle is built as a separate step here so that the pause and speed buttons can be looked
  // up before the tutorial hides them.
  BuildBattle();
  // The heads-up's pause and speed buttons.
  eng::GameObject* pause = eng::UiTest::FindPath("CanvasGame/ButtonPause");
  eng::GameObject* speed = eng::UiTest::FindPath("CanvasGame/ButtonSpeed");
  ASSERT_NE(pause, nullptr);
  ASSERT_NE(speed, nullptr);
  ASSERT_NE(StartTutorial(), nullptr);
  EXPECT_FALSE(pause->activeSelf());
  EXPECT_FALSE(speed->activeSelf());
  EXPECT_TRUE(tutorial->gameObject()->activeInHierarchy()) << "the first-run battle opens the tutorial canvas";
  EXPECT_EQ(eng::Time::timeScale(), 0.f);
  EXPECT_FALSE(sm->sourceMusic->isPlaying());
  EXPECT_TRUE(Active("IntroStep"));
  EXPECT_TRUE(Active("InputBlocker"));
  EXPECT_FALSE(Active("NextButton"));

  // The welcome grows by one character a frame while the clock stands still.
  const std::string& english = Content::Current()->tutorial.introText.english;
  // Some characters may already be visible after the start, so growth is measured from this count:
  // three more frames must add exactly three. The time scale is 0 throughout, which shows that the
  // typing does not depend on the scaled clock.
  const std::size_t before = Visible(tutorial->introText.get()).size();
  StepFrames(3);
  EXPECT_EQ(Visible(tutorial->introText.get()).size(), before + 3);
  // Equality with the authored string also means that no markup for hiding untyped characters is
  // left in the finished text.
  ASSERT_TRUE(StepUntil([&] { return tutorial->introText->text == english; }, 30));

  // The confirmed name brings the music back.
  PassIntro();
  EXPECT_TRUE(sm->sourceMusic->isPlaying());
}

TEST_F(TutorialFixture, OrdinaryBattleLeavesTheTutorialCanvasOff) {
  BuildCampaignBattle(0);
  StepFrames(2);
  // The canvas exists in an ordinary battle too, only switched off, so the search must include
  // inactive objects.
  ManageGameTutorial* t = eng::FindObjectOfType<ManageGameTutorial>(true);
  ASSERT_NE(t, nullptr);
  EXPECT_FALSE(t->gameObject()->activeInHierarchy());
  EXPECT_EQ(eng::Time::timeScale(), 1.f);
}

// The confirm button takes taps only with a new, non-blank nickname and a chosen avatar.
TEST_F(TutorialFixture, ConfirmNeedsANewNameAndAnAvatar) {
  // Each row is one attempt at the intro form. The avatarFirst flag sets whether the avatar is
  // tapped before or after typing, because either action may be the one that completes the form.
  struct Case {
    const char* typed;
    int avatar;  // -1: none chosen
    bool avatarFirst;
    bool accepted;
    std::string hint;  // English hint under the field
  };
  const TutorialTexts& texts = Content::Current()->tutorial;
  // The rows with the current name show that surrounding spaces do not make it new, and the row of
  // four spaces counts as empty. The last two rows reach the same accepted state in opposite
  // orders.
  const Case cases[] = {
      {"", 0, false, false, texts.hintEmptyName.english},
      {"    ", 1, false, false, texts.hintEmptyName.english},
      {"Guerrero1234", 0, false, false, texts.hintSameName.english},
      {"  Guerrero1234 ", 0, false, false, texts.hintSameName.english},
      {"Ana", -1, false, false, texts.hintChooseAvatar.english},
      {"Ana", 1, false, true, texts.hintReady.english},
      {"Ana", 0, true, true, texts.hintReady.english},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("typed '") + c.typed + "' avatar " + std::to_string(c.avatar));
    // Each row needs an untouched form and profile, so the objects of the previous row are dropped
    // and the fixture is set up again inside the loop.
    eng::Engine::Reset();
    SetUp();
    ASSERT_NE(StartTutorial(), nullptr);
    eng::Button* confirm = tutorial->setAvatarAndNameButton.get();
    EXPECT_FALSE(confirm->interactable);
    const std::string avatarPath = "IntroStep/Avatar" + std::to_string(c.avatar);
    if (c.avatar >= 0 && c.avatarFirst) {
      ASSERT_TRUE(Click(avatarPath));
    }
    tutorial->nicknameInput->SetText(c.typed);
    if (c.avatar >= 0 && !c.avatarFirst) {
      ASSERT_TRUE(Click(avatarPath));
    }
    EXPECT_EQ(confirm->interactable, c.accepted);
    EXPECT_EQ(tutorial->nicknameHint->text, c.hint);
    // With no avatar chosen the index is -1, which matches neither ring, so both must be off.
    for (int i = 0; i < 2; ++i)
      EXPECT_EQ(Active("IntroStep/Avatar" + std::to_string(i) + "/Ring"), i == c.avatar) << "ring " << i;

    // Click reports whether the tap was taken, so a disabled button must give false. A refused tap
    // leaves the intro open and the old player name in place, as the next two checks require.
    EXPECT_EQ(Click("IntroStep/SetAvatarAndNameButton"), c.accepted);
    EXPECT_EQ(Active("IntroStep"), !c.accepted);
    EXPECT_EQ(state->equipment.playerName, c.accepted ? "Ana" : "Guerrero1234");
  }
}

TEST_F(TutorialFixture, ConfirmedNameAndAvatarReachTheProfileAndTheNarrator) {
  ASSERT_NE(StartTutorial(), nullptr);
  TypeNickname("  Ana María ");
  // The field keeps the spaces as typed; trimming shows only in the stored name after the confirm
  // button is pressed.
  EXPECT_EQ(tutorial->nicknameInput->text(), "  Ana María ");
  ASSERT_TRUE(Click("IntroStep/Avatar1"));
  ASSERT_TRUE(Click("IntroStep/SetAvatarAndNameButton"));

  EXPECT_EQ(state->equipment.playerName, "Ana María");
  EXPECT_EQ(state->equipment.currentPlayerAvatar, 1);
  EXPECT_EQ(eng::UiTest::FindPath("CanvasGame/PlayerName")->GetComponent<eng::Text>()->text, "Ana María");
  EXPECT_EQ(ImageAt("CanvasGame/PlayerAvatar")->sprite, Content::Current()->onlineAssets.avatars[1].avatar);
  EXPECT_FALSE(Active("IntroStep"));
  EXPECT_TRUE(Active("Texts/TextPanel0"));

  // Line 0 greets the player by the chosen name, typed while the clock stands still.
  ASSERT_TRUE(WaitFor("NextButton"));
  EXPECT_EQ(eng::Time::timeScale(), 0.f);
  std::string expected = Content::Current()->tutorial.narratorTexts[0].english;
  // The placeholder is 10 characters long and must occur in the authored line: if find fails,
  // replace throws std::out_of_range and the test fails there.
  expected.replace(expected.find("playerName"), 10, "Ana María");
  EXPECT_EQ(tutorial->tutorialTexts[0]->text, expected);
}

TEST_F(TutorialFixture, TypedNicknameIsCutToTheLongestName) {
  ASSERT_NE(StartTutorial(), nullptr);
  TypeNickname("ÑandúÑandúÑandúÑandú");  // 20 characters, 26 bytes
  // The limit counts characters, not bytes: three words of 5 characters plus one more make 16.
  // Since Ñ and ú take two bytes each in UTF-8, a cut at 16 bytes would already have ended after
  // the third Ñ.
  EXPECT_EQ(tutorial->nicknameInput->text(), "ÑandúÑandúÑandúÑ");
  // No avatar has been chosen yet, so this acceptance concerns the name alone and not the whole
  // form.
  EXPECT_TRUE(tutorial->NicknameAccepted());
}

TEST_F(TutorialFixture, SecondTypingStopsTheFirstHalfWay) {
  ASSERT_NE(StartTutorial(), nullptr);
  eng::Text* first = tutorial->tutorialTexts[3].get();
  eng::Text* second = tutorial->tutorialTexts[4].get();
  tutorial->ShowTextByChar(first);
  StepFrames(5);
  // A copy is taken because the label could still change; the later comparison needs the text as
  // it stood when the second typing began.
  const std::string halfShown = first->text;
  // The colour tag with zero alpha hides the characters not typed yet, so finding it confirms that
  // the line was caught half way.
  ASSERT_NE(halfShown.find("<color=#FFFFFF00>"), std::string::npos);
  tutorial->ShowTextByChar(second, tutorial->nextButton.get());
  // At one character a frame this is room for a line of about 400 characters, and also time enough
  // for the first line to move on if its typing were still running.
  StepFrames(400);
  EXPECT_EQ(first->text, halfShown);
  EXPECT_EQ(second->text, Content::Current()->tutorial.narratorTexts[4].english);
  EXPECT_TRUE(Active("NextButton"));
}

TEST_F(TutorialFixture, LineTypedAgainStartsFromItsAuthoredText) {
  // Language 0 selects the Spanish texts, as the comparison below shows; it is set before the
  // tutorial starts.
  state->languageDetected = 0;
  ASSERT_NE(StartTutorial(), nullptr);
  eng::Text* line = tutorial->tutorialTexts[3].get();
  tutorial->ShowTextByChar(line);
  StepFrames(5);
  // The label now holds a half-typed line with hiding markup in it. The second typing must start
  // over from the authored line instead of taking that content as its source.
  tutorial->ShowTextByChar(line, tutorial->nextButton.get());
  StepFrames(3);
  const std::string& spanish = Content::Current()->tutorial.narratorTexts[3].spanish;
  // The call shows 1 character and three frames add 3, giving 4. Had the first typing been
  // continued, more than 4 would be visible after its five frames.
  EXPECT_EQ(Visible(line), spanish.substr(0, 4)) << "one character at once, then one a frame";
  ASSERT_TRUE(WaitFor("NextButton"));
  EXPECT_EQ(line->text, spanish);
}

// One playthrough of the guided steps up to the free battle. Each PlayTo leaves the battle in the
// state the next checks start from, so the blocks cannot be reordered; counters are read just
// before a step and compared by their difference.
TEST_F(TutorialFixture, GuidedStepsDriveTheBattle) {
  ASSERT_NE(StartTutorial(), nullptr);
  PlayTo(1);
  // Step 1 shows the enemy fortress with the clock running, then stops it again.
  ASSERT_TRUE(WaitFor("NextButton"));
  EXPECT_EQ(eng::Time::timeScale(), 0.f);
  EXPECT_TRUE(Active("Texts/TextPanel1"));
  EXPECT_FALSE(Active("Texts/TextPanel0"));
  PlayTo(2);
  EXPECT_EQ(eng::Time::timeScale(), 1.f) << "after the player's fortress the clock keeps running";

  // While the blocker is on, the battle's own controls take no taps.
  EXPECT_EQ(TopAt("CanvasGame/Army/UnitButton0"), Find("InputBlocker"));
  EXPECT_EQ(TopAt("CanvasGame/ManaBall/ManaBallButton"), Find("InputBlocker"));

  PlayTo(3);
  ASSERT_TRUE(WaitFor("UpgradeManaButton"));
  ExpectOver(Find("UpgradeManaButton"), "CanvasGame/ManaBall/ManaBallButton");
  // Read before the step so that the check holds for whatever the starting cost is; a rise of 50
  // is the sign that one upgrade was really bought.
  const int costBefore = mana()->manaBallCost;
  PlayTo(4);
  EXPECT_EQ(mana()->manaBallCost, costBefore + 50) << "the mana ball is upgraded";
  EXPECT_FALSE(Active("UpgradeManaButton"));
  ASSERT_TRUE(WaitFor("InstatiateWarriorButton"));
  ExpectOver(Find("InstatiateWarriorButton"), "CanvasGame/Army/UnitButton0");

  const int playerSummons = game->tallyPlayer.summons;
  PlayTo(5);
  EXPECT_EQ(game->tallyPlayer.summons, playerSummons + 1) << "the first army slot is summoned";
  EXPECT_FALSE(Active("InputBlocker"));
  EXPECT_NE(TopAt("CanvasGame/Army/UnitButton0"), Find("InputBlocker"));

  // Three seconds later the enemy rushes: 24 units in about ten seconds.
  const int enemySummons = game->tallyEnemy.summons;
  // The limits are slightly above the expected durations, 3.2 s for the three-second wait and 11 s
  // for the rush, so a late step fails instead of being waited for.
  ASSERT_TRUE(StepUntil([&] { return tutorial->tutorialStep == 6; }, 3.2));
  ASSERT_TRUE(StepUntil([&] { return tutorial->tutorialStep == 7; }, 11));
  // A lower bound, so that further enemy summons during the same time do not break the test.
  EXPECT_GE(game->tallyEnemy.summons - enemySummons, 24);
  EXPECT_EQ(eng::Time::timeScale(), 0.f);
  EXPECT_TRUE(Active("Texts/TextPanel6"));
  ASSERT_TRUE(WaitFor("ShowCardsButton"));
  ExpectOver(Find("ShowCardsButton"), "CanvasGame/Cards");

  // Earlier sounds are dropped so that the front entry is the first one played by the step that
  // switches to the cards.
  sounds.clear();
  PlayTo(8);
  EXPECT_EQ(eng::Time::timeScale(), 1.f);
  ASSERT_FALSE(sounds.empty());
  EXPECT_EQ(sounds.front(), (std::pair<std::string, float>{"tutorial/card_switch", 0.3f}));
  ASSERT_TRUE(WaitFor("UseSpellButton"));
  EXPECT_EQ(eng::Time::timeScale(), 0.f);
  ExpectOver(Find("UseSpellButton"), "CanvasGame/Cards/CardButton0");

  const int spells = game->tallyPlayer.cardsPlayed;
  PlayTo(9);
  EXPECT_EQ(game->tallyPlayer.cardsPlayed, spells + 1) << "the first spell card is played";
  EXPECT_EQ(eng::Time::timeScale(), 1.f);
  EXPECT_FALSE(Active("UseSpellButton"));
  EXPECT_FALSE(Active("Texts/TextPanel7"));
}

TEST_F(TutorialFixture, VictoryStoryEndsInTheMainMenuThroughTheLoadingScene) {
  ASSERT_NE(StartTutorial(), nullptr);
  PlayTo(9);
  // The result screen's first-run victory hands over.
  ManageGameUI::gameFinished = true;
  PlayTo(10);
  EXPECT_TRUE(Active("InputBlocker"));
  EXPECT_TRUE(Active("Texts/TextPanel8"));

  PlayTo(12);
  eng::Image* picture = tutorial->storyImages[0].get();
  EXPECT_TRUE(picture->gameObject()->activeInHierarchy());
  // The picture is caught as it starts to fade in. After 2.5 s its alpha must be near 0.5, and 2.6
  // s later, 5.1 s in all, it must be fully opaque: a steady fade of about five seconds.
  EXPECT_LT(picture->color.a, 0.05f);
  Step(2.5);
  EXPECT_NEAR(picture->color.a, 0.5f, 0.05f);
  EXPECT_EQ(picture->GetComponentInChildren<eng::Text>()->color.a, picture->color.a) << "the caption fades in with it";
  Step(2.6);
  EXPECT_EQ(picture->color.a, 1.f);
  // The second picture may not appear while the first is still fading in.
  EXPECT_FALSE(tutorial->storyImages[1]->gameObject()->activeInHierarchy());

  PlayTo(ManageGameTutorial::LAST_STEP);
  // The reference turns false once its object is destroyed with the scene, so the raw picture
  // pointer taken above must not be used after this point.
  EXPECT_FALSE(tutorial) << "the battle scene is left";
  EXPECT_EQ(eng::SceneManager::GetActiveScene()->name(), "LoadingGameScene");
  EXPECT_EQ(state->nextScene, "MainScene");
  // The flag is static and outlives the scene; left raised, it would make the next battle look
  // finished from its first frame.
  EXPECT_FALSE(ManageGameUI::gameFinished);
  EXPECT_EQ(eng::Time::timeScale(), 1.f);
}

// A defeat at any moment plays the battle again through the loading scene with the clock running.
TEST_F(TutorialFixture, DefeatRetriesThroughTheLoadingScene) {
  struct Case {
    const char* moment;
    int step;
  };
  // The moments cover both a stopped and a running clock. At the card switch the time scale is 0,
  // so the wait before the retry has to pass without the scaled clock.
  const Case cases[] = {{"nickname panel", 0}, {"mana ball", 3}, {"rush", 6}, {"card switch", 7},
                        {"spell card shown", 8}, {"free battle", 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.moment);
    eng::Engine::Reset();
    SetUp();
    ASSERT_NE(StartTutorial(), nullptr);
    PlayTo(c.step);
    if (c.step == 6) Step(1);  // well into the rush
    Post(Msg::GameOver, 1);
    // Together the two steps place the scene change between 0.9 and 1.2 s after the defeat: the
    // battle is still there at the first check and gone by the end of the second.
    Step(0.9);
    ASSERT_TRUE(tutorial) << "the battle stays a second";
    ASSERT_TRUE(StepUntil([&] { return !tutorial; }, 0.3));
    EXPECT_EQ(eng::SceneManager::GetActiveScene()->name(), "LoadingGameScene");
    EXPECT_EQ(state->nextScene, "GameScene");
    EXPECT_EQ(eng::Time::timeScale(), 1.f);
    EXPECT_FALSE(ManageGameUI::gameFinished);
    // A defeat does not use up the first run, so the player still counts as new when the battle is
    // loaded again.
    EXPECT_TRUE(state->isFirstTime);
  }
}

TEST_F(TutorialFixture, DefeatNoticeAfterTheVictoryIsIgnored) {
  ASSERT_NE(StartTutorial(), nullptr);
  PlayTo(10);
  Post(Msg::GameOver, 1);
  // Twice the second that a retry waits, so a retry started by mistake would have left the scene
  // by now.
  Step(2);
  ASSERT_TRUE(tutorial);
  EXPECT_FALSE(tutorial->Retrying());
  EXPECT_EQ(eng::SceneManager::GetActiveScene()->name(), "GameScene");
}

// Every narrator line, in either language, is set inside its scroll with a
// margin clear of the rim, and all of it fits there in the game's own font.
TEST_F(TutorialFixture, NarratorLinesFitInsideTheScrollInBothLanguages) {
  eng::TextRenderer font;
  // Without a font the measurements would say nothing about the real layout, so the test is
  // skipped rather than passed.
  if (!font.SetFonts(eng::FontSettings::Defaults())) GTEST_SKIP() << "no font installed";
  // Installed before the tutorial starts, so the scene's texts are measured with the same renderer
  // as the checks below. The lambda refers to the local font and does not own it.
  eng::UiServicesHook().measureText = [&font](const std::string& text, int size, bool rich, bool bold, float width) {
    return font.Measure(text, size, rich, bold, width);
  };
  constexpr float kRim = 24;  // the scroll's rolled edge and its inner line
  const auto& lines = Content::Current()->tutorial.narratorTexts;
  ASSERT_NE(StartTutorial(), nullptr);
  int checked = 0;
  // Both bounds keep the indexing valid; if there are fewer authored lines than text panels, the
  // count at the end fails the test.
  for (int k = 0; k < ManageGameTutorial::NUM_TEXTS && k < int(lines.size()); ++k) {
    eng::Text* text = tutorial->tutorialTexts[std::size_t(k)].get();
    ASSERT_NE(text, nullptr);
    const eng::Rect box = eng::RectTransform::Of(text->gameObject())->RawRect();
    const eng::Rect panel = eng::RectTransform::Of(text->gameObject()->parent())->RawRect();
    const eng::Vector2 at = text->rectTransform()->anchoredPosition();
    // Adding the anchored position to the box's own offset gives its edge in the panel's
    // coordinates. For a panel from -200 to 200 and a rim of 24, the text must lie between -176
    // and 176.
    EXPECT_GE(at.x + box.x - panel.x, kRim) << k;
    EXPECT_LE(at.x + box.x + box.width, panel.x + panel.width - kRim) << k;
    EXPECT_GE(at.y + box.y - panel.y, kRim) << k;
    EXPECT_LE(at.y + box.y + box.height, panel.y + panel.height - kRim) << k;
    for (const std::string& line : {lines[std::size_t(k)].spanish, lines[std::size_t(k)].english}) {
      text->text = line;
      // Read after the line is assigned, so that it is the size used for this very text.
      const int size = text->EffectiveFontSize();
      const eng::Vector2 need = font.Measure(line, size, text->richText, text->bold(), box.width);
      // Width and height may exceed the box by one unit, which absorbs rounding in the
      // measurement.
      EXPECT_LE(need.x, box.width + 1) << line;
      EXPECT_LE(need.y, box.height + 1) << line << " at " << size << "px";
      ++checked;
    }
  }
  // Each panel counts twice, once per language, so lines missing from the content cannot pass
  // unnoticed.
  EXPECT_GE(checked, 2 * ManageGameTutorial::NUM_TEXTS);
}
