/*
 * Builds a fresh scene for each test, while the authored content is loaded once and shared. A test
 * equips cards, which writes to the game state for the player and to the level for the enemy, then
 * calls LoadCampaign to hand both to the cards object. After that it starts and ends cards
 * directly or by playing a slot, and moves time on with Seconds or Frames. Results are read from
 * the scene objects, the recorded sounds and the static values of ManageGameUsedCards.
 */
#pragma once
// A small card scene: the game state with the authored catalogs, a campaign
// level with the enemy's cards, both fortresses with their summoning points,
// and a ManageGameCards whose buttons, fills, glows, badges and status icons
// are plain objects the tests can look at.
#include <eng/animation.h>
#include <eng/core.h>
#include <eng/ui.h>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Game/BattleState.h"
#include "Game/ManageGameCards.h"
#include "Game/ManageGameFortress.h"
#include "Game/ManageGameUI.h"
#include "Game/ManageGameUsedCards.h"
#include "Managers/EstadoJuego.h"
#include "Scriptables/Card.h"
#include "Scriptables/Level.h"
#include "content/ContentLoader.h"
#include "support/temp_dir.h"

class CardsTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60;
  static constexpr float kBadgeClip = 0.25f;

  static void SetUpTestSuite() {
    // GoogleTest calls this once for each suite built on the fixture, but the content is static
    // and common to them, so later suites find it loaded.
    if (content) return;
    auto loaded = Content::LoadContent(VELLMORA_TEST_DATA_DIR);
    ASSERT_TRUE(loaded.ok());
    content = std::make_unique<Content::GameContent>(std::move(loaded.content));
  }

  void SetUp() override {
    eng::Engine::Reset();
    dataDir_.emplace("vellmora-cards");
    // The path is set before the state object is created, so whatever that reads or writes under
    // it stays in this test's own folder.
    EstadoJuego::persistentDataPath = dataDir_->path().string();
    EstadoJuego::onSave = nullptr;
    EstadoJuego::onLoad = nullptr;
    state = eng::GameObject::Create("EstadoJuego")->AddComponent<EstadoJuego>();
    state->cards = &content->cards;
    state->units = &content->units;
    state->fortresses = &content->fortresses;
    // -1 marks an empty slot.
    state->equipment.cards = {-1, -1, -1, -1};
    sounds.clear();
    BattleState::onPlaySfx = [this](const std::string& clip, float volume) { sounds.emplace_back(clip, volume); };
    // The card values are read through static functions, so this object needn't be kept; it
    // matters only for what constructing it does.
    ManageGameUsedCards fresh(&level);

    // Fortresses and their summoning points.
    auto* field = eng::GameObject::Create("Field");
    fortress = field->AddComponent<ManageGameFortress>();
    auto* playerFort = eng::GameObject::Create("PlayerFortress", field);
    playerFort->transform().SetLocalPosition({-7, 0, 0});
    auto* enemyFort = eng::GameObject::Create("EnemyFortress", field);
    enemyFort->transform().SetLocalPosition({7, 0, 0});
    // The points sit at their fortress's origin, x -7 and 7, and are its children, so parent()
    // leads back to the fortress.
    fortress->summoningPointFortressPlayer = &eng::GameObject::Create("SummoningPoint", playerFort)->transform();
    fortress->summoningPointFortressEnemy = &eng::GameObject::Create("SummoningPoint", enemyFort)->transform();

    auto* obj = eng::GameObject::Create("ManageGameCards");
    cards = obj->AddComponent<ManageGameCards>();
    for (int k = 0; k < 4; ++k) {
      const size_t i = size_t(k);
      auto* button = eng::GameObject::Create("CardButton" + std::to_string(k), obj);
      button->AddComponent<eng::Image>();
      cards->cardsButtons[i] = button->AddComponent<eng::Button>();
      auto* fill = eng::GameObject::Create("Fill", button);
      cards->timeImgCards[i] = fill->AddComponent<eng::Image>();
      cards->timeImgCards[i]->fillAmount = 0;
      cards->cardsEffect[i] = Hidden("Glow", button);
      auto* reload = Hidden("Reload", button);
      cards->cardsReloadButtons[i] = reload->AddComponent<eng::Button>();
      cards->slotsUsedCardsLayout[i] = Hidden("Place" + std::to_string(k), obj);
      cards->slotsUsedCardsAnimated[i] = Badge("Badge" + std::to_string(k), obj);
      cards->slotsUsedCardsLayoutEnemy[i] = Hidden("EnemyPlace" + std::to_string(k), obj);
      cards->slotsUsedCardsAnimatedEnemy[i] = Badge("EnemyBadge" + std::to_string(k), obj);
    }
    for (size_t i = 0; i < 6; ++i) {
      cards->playerStatusIcons[i] = Hidden("PlayerIcon" + std::to_string(i), obj);
      cards->enemyStatusIcons[i] = Hidden("EnemyIcon" + std::to_string(i), obj);
    }
    cards->silenceImage = Hidden("Silence", obj);
    cards->silenceFill = cards->silenceImage->AddComponent<eng::Image>();
    // Each member gets an object of its own and only the name is shared, so tell them apart by
    // member, not by name.
    for (auto* s :
         {&cards->burningSpiritPlayer, &cards->burningSpiritEnemy, &cards->frozenSpiritPlayer,
          &cards->frozenSpiritEnemy, &cards->burningSpiritVFX, &cards->frozenSpiritVFX, &cards->toxicAtmosphereVFX})
      *s = Hidden("Effect", obj);
  }

  void TearDown() override {
    // The scene goes before its data folder is deleted.
    eng::Engine::Reset();
    EstadoJuego::persistentDataPath.clear();
    dataDir_.reset();
  }

  static eng::GameObject* Hidden(const std::string& name, eng::GameObject* parent) {
    auto* g = eng::GameObject::Create(name, parent);
    g->SetActive(false);
    return g;
  }
  static eng::GameObject* Badge(const std::string& name, eng::GameObject* parent) {
    auto* g = eng::GameObject::Create(name, parent);
    eng::GameObject::Create("Text", g)->AddComponent<eng::Text>();
    auto* anim = g->AddComponent<eng::Animation>();
    // The clip has no tracks and counts only for its length of 0.25 s.
    anim->AddClip(eng::AnimationClip{"UsedCardEnter", kBadgeClip, false, {}});
    g->SetActive(false);
    return g;
  }

  const Card* CardNamed(const std::string& name) const {
    const Card* c = content->cards.GetCardByName(name);
    // EXPECT, since ASSERT can't be used in a function that returns a value: an unknown name is
    // reported and null is still returned.
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  // The player's level belongs to the card, found by its id, so one card in two slots has one
  // level. The enemy's levels belong to the slots.
  void SetPlayerLevel(const Card* card, int level) { state->cardAttributes[size_t(card->id)].currentLevel = level; }
  // Equips the card in the player's slot at that level.
  void EquipPlayer(int slot, const std::string& name, int level = 0) {
    const Card* c = CardNamed(name);
    state->equipment.cards[size_t(slot)] = c->id;
    SetPlayerLevel(c, level);
  }
  // Puts the card in the enemy's slot at that level (first lap).
  void EquipEnemy(int slot, const std::string& name, int cardLevel = 0) {
    level.enemyCards[size_t(slot)] = CardNamed(name);
    level.enemyCardsLevels[size_t(slot)] = cardLevel;
  }
  // Cards have to be equipped before this call, since passive ones start in here.
  void LoadCampaign() {
    cards->LoadDependencies(&state->equipment, &level, fortress);
    cards->LoadCards();
  }
  static void Frames(int n) { eng::Engine::RunFrames(n, kFrame); }
  // Rounds to whole frames: 1.15 s is 69 frames and 0.1 s is 6.
  static void Seconds(float s) { Frames(int(s / kFrame + 0.5f)); }

  // A null reference counts as inactive, and hidden parents aren't looked at.
  bool Active(const eng::Ref<eng::GameObject>& g) const { return g && g->activeSelf(); }
  std::string BadgeText(const eng::Ref<eng::GameObject>& badge) const {
    return badge->GetComponentInChildren<eng::Text>(true)->text;
  }

  static inline std::unique_ptr<Content::GameContent> content;
  EstadoJuego* state = nullptr;
  Level level;
  ManageGameFortress* fortress = nullptr;
  ManageGameCards* cards = nullptr;
  std::vector<std::pair<std::string, float>> sounds;

 private:
  std::optional<testsupport::OwnDataFolder> dataDir_;
};
