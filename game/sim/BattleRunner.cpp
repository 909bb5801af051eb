/*
 * Plays battles and survival runs with no person at the controls and reports how they went. A run
 * resets the engine, prepares the player's state, loads the scene and then steps fixed frames
 * while SimPlayer presses the buttons, until there is a result or the frame limit is reached. One
 * seed feeds the game's random streams and the simulated player, and the end state is hashed into
 * a digest so that two runs can be compared. The Run functions don't validate their options, so
 * the matching Check function has to be called first. Results are copied into the report before
 * the closing reset destroys the scene.
 */
#include "sim/BattleRunner.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>

#include <eng/core.h>

#include "Domain/Equipment.h"
#include "Game/DisplayFortress.h"
#include "Game/DisplayUnit.h"
#include "Game/ManageGame.h"
#include "Game/ManageGameCards.h"
#include "Game/ManageGameMana.h"
#include "Game/ManageGameTimer.h"
#include "Game/ManageGameUI.h"
#include "Game/ManageGameUnits.h"
#include "Game/ManageSurvivalGame.h"
#include "Managers/ConstantsDM.h"
#include "Managers/EstadoJuego.h"
#include "Managers/SoundManager.h"
#include "Scriptables/Card.h"
#include "Scriptables/Unit.h"
#include "content/GameContent.h"
#include "content/Startup.h"
#include "scenes/BattleScene.h"
#include "scenes/SurvivalScene.h"

namespace sim {

namespace {

// FNV-1a, 64 bits.
class Digest {
 public:
  // Each byte is mixed into all that came before, so order matters: adding, removing or moving a
  // hashed field changes every digest and breaks comparison with stored ones.
  void Bytes(const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) {
      h_ ^= p[i];
      h_ *= 1099511628211ull;
    }
  }
  // Widening to long long makes each integer take the same number of bytes, whatever type the
  // caller had.
  void Int(long long v) { Bytes(&v, sizeof v); }
  // Hashes the exact bits, with no rounding: the smallest drift in a position or health shows up,
  // and 0.0 and -0.0 count as different.
  void Float(float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    Bytes(&bits, sizeof bits);
  }
  // The length goes first so that neighbouring strings can't run together: "ab" then "c" hashes
  // differently from "a" then "bc".
  void Text(const std::string& s) {
    Int(static_cast<long long>(s.size()));
    Bytes(s.data(), s.size());
  }
  std::string Hex() const {
    // Sixteen hex digits, padded with zeros, plus the terminator.
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h_));
    return buf;
  }

 private:
  std::uint64_t h_ = 1469598103934665603ull;
};

// Covers the clock, both sides' mana and tallies, and the objects still on the field. A missing
// timer or mana manager adds nothing to the hash.
std::string StateDigest(const ManageGame& game, long long frames, const std::string& result) {
  Digest d;
  d.Int(frames);
  d.Text(result);
  if (const ManageGameTimer* t = game.manageGameTimer.get()) d.Float(t->GetRemainingTime());
  if (const ManageGameMana* m = game.manageGameMana.get()) {
    for (int v : {m->manaBallCurrent, m->manaBallMax, m->manaBallCost, m->manaBallCurrentEnemy, m->manaBallMaxEnemy,
                  m->manaBallCostEnemy})
      d.Int(v);
  }
  for (int v : {game.totalUnitsKilled, game.totalUnitsInvoked, game.usedSpells, game.usedMana,
                game.tallyPlayer.summons, game.tallyPlayer.unitsLost, game.tallyPlayer.cardsPlayed,
                game.tallyEnemy.summons, game.tallyEnemy.unitsLost, game.tallyEnemy.cardsPlayed})
    d.Int(v);
  // Objects are hashed in list order, so the same units in another order give another digest.
  // References to destroyed objects are skipped.
  for (const auto& ref : game.objectsOnScene) {
    const eng::GameObject* obj = ref.get();
    if (!obj) continue;
    d.Text(obj->name);
    const eng::Vector3 p = obj->transform().position();
    d.Float(p.x);
    d.Float(p.y);
    if (const DisplayUnit* u = obj->GetComponent<DisplayUnit>()) d.Float(u->runtimeHealth);
    if (const DisplayFortress* f = obj->GetComponent<DisplayFortress>()) d.Float(f->runtimeHealth);
  }
  return d.Hex();
}

// Card ids by what they need on the field (the opponent reads the same lists).
constexpr int kCardsNeedingFoes[] = {0, 8, 18, 15, 6, 11, 23, 14, 17, 20};
// Id 14 is in both lists and 23 is among those needing foes, but CardUseful settles these two by
// their own rules before it looks at the lists.
constexpr int kCardsNeedingFriends[] = {16, 2, 9, 3, 14, 13, 1};
constexpr int kCardOnlyWithoutFriends = 23;
constexpr int kCardWithBothSides = 14;

template <std::size_t N>
bool Contains(const int (&ids)[N], int id) {
  return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

// Whether a card does something now, with `own` and `foes` units on the field.
bool CardUseful(const Card& card, std::size_t own, std::size_t foes) {
  // Must come before the list test, which would accept this card whenever there are foes: with 2
  // own units and 3 foes it is held back here.
  if (card.id == kCardOnlyWithoutFriends) return foes > 0 && own == 0;
  // Being in both lists would let this card through with one side present; here 0 own units and 2
  // foes is not enough.
  if (card.id == kCardWithBothSides) return foes > 0 && own > 0;
  const bool friendly = Contains(kCardsNeedingFriends, card.id);
  if (Contains(kCardsNeedingFoes, card.id)) return foes > 0 || (friendly && own > 0);
  if (friendly) return own > 0;
  // A card in neither list needs nothing on the field, so it is played as soon as it is ready.
  return true;
}

// The player's side. A player is no machine: after each action (a mana-ball
// upgrade, a summon, a card) the next one comes after a reaction time drawn
// from its own generator (seeded with the battle's seed, so the game's random
// stream is left alone). At each decision:
//  1. the mana ball is upgraded whenever it can be and is paid for;
//  2. while upgrades remain, mana is saved for the next one, and units are
//     summoned only when the enemy has more units on the field;
//  3. the dearest ready slot goes first; when it cannot be paid yet the mana
//     is kept for it (cheaper slots wait) unless the enemy has more units;
//  4. otherwise a ready card is played when it has something to act on.
class SimPlayer {
 public:
  static constexpr double kMinReaction = 0.3;  // battle seconds
  static constexpr double kMaxReaction = 1.8;

  // Shifting the seed and mixing it with a constant keeps this generator's start away from the
  // plain seed given to the game's stream, and seed 0 still gives a nonzero state.
  explicit SimPlayer(std::uint32_t seed) : state_(0x632BE59BD9B4E019ull ^ (std::uint64_t(seed) << 17)) {}

  // What the player sees and touches: its army, mana ball and cards, and the
  // units of each side on the field.
  struct Hand {
    // Any of the three managers may be null; Decide then skips the actions that need it.
    ManageGameUnits* units = nullptr;
    ManageGameMana* mana = nullptr;
    ManageGameCards* cards = nullptr;
    std::size_t own = 0;
    std::size_t foes = 0;
  };

  // The field is looked at only when the player is about to decide: between
  // decisions it waits out its reaction time without counting anything.
  template <typename Battle>
  void Act(bool finished, Battle& battle) {
    // The pause is measured in engine time, so it depends on the frames stepped and not on how
    // fast the machine runs them.
    const double now = eng::Time::timeAsDouble();
    if (finished || now < nextAction_) return;
    const Hand hand{battle.manageGameUnits.get(), battle.manageGameMana.get(), battle.manageGameCards.get(),
                    std::size_t(battle.CountUnitsInBattle(true)), std::size_t(battle.CountUnitsInBattle(false))};
    // Only an action starts a new pause. If nothing could be done, the player looks again on the
    // next frame. A draw of 0.5 gives 0.3 + 1.5 * 0.5 = 1.05 seconds.
    if (Decide(hand)) nextAction_ = now + kMinReaction + (kMaxReaction - kMinReaction) * Unit01();
  }
  // The two modes keep their finished flag in different places, a static one for battles and a
  // member for survival; from there both share the template above.
  void Act(ManageGame& game) { Act(ManageGameUI::gameFinished, game); }
  void Act(ManageSurvivalGame& run) { Act(run.gameFinished, run); }

 private:
  // splitmix64: a fixed generator, the same on every platform.
  double Unit01() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53. The result
    // can be 0 but never 1, so a pause stays below kMaxReaction.
    return double(z >> 11) / double(1ull << 53);
  }

  // Presses at most one button per call and returns true if it did. The order of the blocks is the
  // order of priority: mana ball, then units, then cards.
  bool Decide(const Hand& hand) {
    ManageGameUnits* units = hand.units;
    ManageGameMana* mana = hand.mana;
    const std::size_t own = hand.own;
    const std::size_t foes = hand.foes;
    // Equal numbers don't count as outnumbered, so on an empty field the player still saves for
    // upgrades.
    const bool outnumbered = foes > own;
    if (units && mana) {
      const bool canUpgrade = mana->manaBallMax < mana->runtimeManaPlayer;
      // An upgrade that can't be paid yet doesn't end the decision: units may still be summoned
      // when outnumbered, and cards are tried in any case.
      if (canUpgrade && mana->manaBallCurrent >= mana->manaBallCost) {
        mana->ManaBallButton_Player();
        return true;
      }
      if (!canUpgrade || outnumbered) {
        std::array<int, ManageGameUnits::NUM_SLOTS> order{};
        for (int i = 0; i < ManageGameUnits::NUM_SLOTS; ++i) order[size_t(i)] = i;
        auto cost = [&](int slot) {
          const Unit* u = units->currentArmy[size_t(slot)];
          // An empty slot ranks below a unit that costs nothing, so it sorts last.
          return u ? u->manaCost : -1;
        };
        // The stable sort keeps slot order among equal costs, so the choice is the same on every
        // platform. Costs 3, 5, empty, 5 give the order 1, 3, 0, 2.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return cost(a) > cost(b); });
        for (int slot : order) {
          const Unit* unit = units->currentArmy[size_t(slot)];
          // A unit dearer than the mana ball can hold is passed over. Waiting for it would block
          // the cheaper slots, as the mana could not reach its cost at this size.
          if (!unit || !units->IsPlayerSlotReady(slot) || unit->manaCost > mana->manaBallMax) continue;
          if (mana->manaBallCurrent >= unit->manaCost) {
            units->InstantiateUnitButton_Player(slot);
            return true;
          }
          // With 4 mana and ready units costing 6 and 3, the player waits for the 6, but when
          // outnumbered goes on and summons the 3. The break leaves only this loop, so cards are
          // still considered.
          if (!outnumbered) break;  // keep the mana for this one
        }
      }
    }
    if (ManageGameCards* cards = hand.cards) {
      for (int slot = 0; slot < ManageGameCards::NUM_SLOTS; ++slot) {
        if (!cards->IsCardReady_Player(slot)) continue;  // most slots, most of the battle: a card plays once
        const Card* card = cards->equipment ? cards->equipment->GetEquippedCard(slot) : nullptr;
        // If the card can't be looked up, the slot being ready is enough to press it.
        if (!card || CardUseful(*card, own, foes)) {
          cards->InstantiateCardButton_Player(slot);
          return true;
        }
      }
    }
    return false;
  }

  std::uint64_t state_;
  // Zero lets the player decide on the first frame.
  double nextAction_ = 0;
};

// Raises whatever is equipped at the time of the call, so the army and cards must be set first.
// Empty slots hold -1 and fail the range check, as do ids with no attributes. Training levels are
// left alone.
void ApplyUpgrades(EstadoJuego& state, int k) {
  for (int id : state.equipment.army) {
    if (id < 0 || id >= int(state.unitAttributes.size())) continue;
    UnitAttributes& a = state.unitAttributes[size_t(id)];
    a.unlocked = true;
    a.currentHealthLevel = a.currentAttackLevel = a.currentDefenseLevel = a.currentSpeedLevel = k;
  }
  for (int id : state.equipment.cards) {
    if (id < 0 || id >= int(state.cardAttributes.size())) continue;
    state.cardAttributes[size_t(id)].unlocked = true;
    state.cardAttributes[size_t(id)].currentLevel = k;
  }
  const int f = state.equipment.fortress;
  if (f >= 0 && f < int(state.fortressAttributes.size())) {
    FortressAttributes& a = state.fortressAttributes[size_t(f)];
    a.currentHealthLevel = a.currentDefenseLevel = a.currentManaLevel = k;
  }
}

// Replaces the whole equipment and then sets its levels, training included. Ids out of range stay
// equipped but get no levels.
void ApplyProgress(EstadoJuego& state, const Content::ExpectedProgress& p) {
  state.equipment.army = p.army;
  state.equipment.cards = p.cards;
  state.equipment.fortress = p.fortress;
  for (int id : p.army) {
    if (id < 0 || id >= int(state.unitAttributes.size())) continue;
    UnitAttributes& a = state.unitAttributes[size_t(id)];
    a.unlocked = true;
    a.currentHealthLevel = a.currentAttackLevel = a.currentDefenseLevel = a.currentSpeedLevel = p.unitLevel;
    a.currentTrainingHealthLevel = a.currentTrainingAttackLevel = a.currentTrainingDefenseLevel =
        a.currentTrainingSpeedLevel = p.trainingLevel;
  }
  for (int id : p.cards) {
    if (id < 0 || id >= int(state.cardAttributes.size())) continue;
    state.cardAttributes[size_t(id)].unlocked = true;
    state.cardAttributes[size_t(id)].currentLevel = p.cardLevel;
  }
  if (p.fortress >= 0 && p.fortress < int(state.fortressAttributes.size())) {
    FortressAttributes& a = state.fortressAttributes[size_t(p.fortress)];
    a.currentHealthLevel = a.currentDefenseLevel = a.currentManaLevel = p.fortressLevel;
  }
}

template <std::size_t N>
void Equip(std::array<int, N>& slots, const std::vector<int>& ids) {
  // Clearing first leaves unused slots empty instead of keeping the old equipment: {7, 2} in four
  // slots becomes {7, 2, -1, -1}. Ids beyond the last slot are dropped.
  slots.fill(-1);
  for (std::size_t i = 0; i < ids.size() && i < N; ++i) slots[i] = ids[i];
}

// A fresh process state for one run: the engine reset (nothing drawn when
// `unseen`), both random streams seeded, and a player past the first run whose
// state is never read from or written to disk.
EstadoJuego* FreshRun(unsigned seed, bool unseen) {
  eng::Engine::Reset();
  eng::Engine::SetNothingDrawn(unseen);
  eng::Random::Game().InitState(seed);
  // A different seed from the game's stream, so the two don't run through the same numbers.
  eng::Random::Cosmetic().InitState(seed ^ 0x9E3779B9u);
  // The hooks are cleared before the component is created, so that it has none to call while
  // starting up.
  EstadoJuego::onLoad = nullptr;
  EstadoJuego::onSave = nullptr;
  EstadoJuego* state = eng::GameObject::Create("EstadoJuego")->AddComponent<EstadoJuego>();
  Content::AttachTo(*state);
  state->isFirstTime = false;
  state->bonusLevel = false;
  // The engine owns this object: the pointer is good only until the next Engine::Reset.
  return state;
}

}  // namespace

// An empty text is a valid empty list, while nullopt means the text is malformed. "3,-1,7" gives
// three ids; "1,,2", "4x" and "1,2," are refused.
std::optional<std::vector<int>> ParseIdList(const std::string& text) {
  std::vector<int> out;
  if (text.empty()) return out;
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) {
    if (item.empty()) return std::nullopt;
    std::size_t used = 0;
    try {
      const int v = std::stoi(item, &used);
      // std::stoi stops at the first character it can't use, so "4x" would pass as 4 without this
      // check. Leading spaces count as used, so "1, 2" is accepted.
      if (used != item.size()) return std::nullopt;
      out.push_back(v);
    } catch (const std::exception&) {
      // Reached when the item is not a number or doesn't fit in an int.
      return std::nullopt;
    }
  }
  // std::getline yields no empty item after a final comma, so the loop alone would not notice it.
  if (!text.empty() && text.back() == ',') return std::nullopt;
  return out;
}

// Returns the first problem found, worded for the command line, or an empty string when there is
// none. The progress option is not examined here.
std::string CheckOptions(const BattleOptions& o, const Content::GameContent& content) {
  const int levels = int(content.levels.levels.size());
  if (o.level < 0 || o.level >= levels)
    return "--level must be between 0 and " + std::to_string(levels - 1) + " (got " + std::to_string(o.level) + ")";
  if (o.lap < 0) return "--lap must be 0 or more";
  if (o.upgrades < 0 || o.upgrades > Unit::MAX_LEVEL)
    return "--upgrades must be between 0 and " + std::to_string(Unit::MAX_LEVEL);
  if (o.army) {
    if (o.army->size() > 4) return "--army takes at most 4 unit ids";
    // An id of -1 is allowed and leaves that slot empty.
    for (int id : *o.army)
      if (id != -1 && !content.units.GetUnitById(id)) return "--army: no unit has id " + std::to_string(id);
  }
  if (o.cards) {
    if (o.cards->size() > 4) return "--cards takes at most 4 card ids";
    for (int id : *o.cards)
      if (id != -1 && !content.cards.GetCardById(id)) return "--cards: no spell card has id " + std::to_string(id);
  }
  // Written as a negation so that NaN is refused too; the run divides by this value to get its
  // frame limit.
  if (!(o.frameTime > 0)) return "the frame time must be positive";
  return "";
}

BattleReport RunBattle(const BattleOptions& o) {
  BattleReport report;
  report.level = o.level;
  report.lap = o.lap;
  report.seed = o.seed;

  EstadoJuego* state = FreshRun(o.seed, o.unseen);
  state->survivalMode = false;
  state->levelsProgress.indexCurrentGameLevel = o.level;
  // The last level is raised to the chosen one if it was lower, so the two indices stay
  // consistent.
  state->levelsProgress.indexLastLevel = std::max(state->levelsProgress.indexLastLevel, o.level);
  state->levelsProgress.laps = o.lap;
  // Played at normal speed, boss battles without their introduction panel.
  state->speedIndex = 0;
  ManageGameUI::skipBossPanel = true;
  // A given progress takes the place of the army, cards and upgrades options, which are then
  // ignored.
  if (o.progress) {
    ApplyProgress(*state, *o.progress);
  } else {
    if (o.army) Equip(state->equipment.army, *o.army);
    if (o.cards) Equip(state->equipment.cards, *o.cards);
    ApplyUpgrades(*state, o.upgrades);
  }

  if (o.heard) SoundManager::Create();
  scenes::RegisterBattleScene();
  eng::SceneManager::LoadScene(scenes::kBattleScene);
  // The battle's controller, read only while it lives: a frame may end the battle scene.
  const eng::Ref<ManageGame> game = ManageGame::Instance;
  // Rounded up, so a part of a frame still counts: 10 seconds at 0.03 per frame allow 334 frames.
  const long long maxFrames = static_cast<long long>(std::ceil(o.maxSeconds / o.frameTime));
  long long frames = 0;
  SimPlayer player(o.seed);
  // A battleResult of 0 means undecided. The player acts after each step, so its presses take
  // effect from the next frame on.
  while (game && frames < maxFrames && game->battleResult == 0) {
    eng::Engine::Step(o.frameTime);
    ++frames;
    if (game) player.Act(*game);
  }
  if (!game) {
    report.result = "timeout";
    report.frames = frames;
    report.seconds = eng::Time::timeAsDouble();
    // With the controller gone there is no state to hash. This is the digest of no data, the same
    // for each run that ends this way.
    report.digest = Digest().Hex();
    eng::Engine::Reset();
    return report;
  }
  // A negative result counts as a defeat only with a game over reason; without one it is reported
  // as a timeout, like a battle still undecided at the frame limit.
  if (game->battleResult > 0)
    report.result = "victory";
  else if (game->battleResult < 0 && game->gameOverReason != 0)
    report.result = "defeat";
  else
    report.result = "timeout";
  report.frames = frames;
  report.seconds = eng::Time::timeAsDouble();
  // The tallies hold losses, not kills, so each side's kills are the units the other side lost.
  report.player = {game->tallyPlayer.summons, game->tallyEnemy.unitsLost, game->tallyPlayer.cardsPlayed};
  report.enemy = {game->tallyEnemy.summons, game->tallyPlayer.unitsLost, game->tallyEnemy.cardsPlayed};
  // Has to come before the reset below, which destroys the objects being hashed.
  report.digest = StateDigest(*game, frames, report.result);
  eng::Engine::Reset();
  return report;
}

// The strings are written without escaping, which suits what the runs put there: a plain result
// word and hex digits.
std::string BattleReport::ToJson() const {
  char seconds_[32];
  // Formatted apart because a stream's default of six significant digits would turn 1234.5678 into
  // 1234.57.
  std::snprintf(seconds_, sizeof seconds_, "%.3f", seconds);
  std::ostringstream out;
  auto side = [&](const SideStats& s) {
    std::ostringstream o;
    o << "{\"summons\":" << s.summons << ",\"kills\":" << s.kills << ",\"cards\":" << s.cardsPlayed << "}";
    return o.str();
  };
  out << "{\"level\":" << level << ",\"lap\":" << lap << ",\"seed\":" << seed << ",\"result\":\"" << result
      << "\",\"seconds\":" << seconds_ << ",\"frames\":" << frames << ",\"player\":" << side(player)
      << ",\"enemy\":" << side(enemy) << ",\"digest\":\"" << digest << "\"";
  // The key is left out altogether when no value was set.
  if (drawn) out << ",\"drawn\":" << *drawn;
  out << "}";
  return out.str();
}


namespace {

// Waves won and kills are passed in because they add up over several waves, while the other
// counters are read from the run and state as they stand at the end.
std::string SurvivalDigest(const ManageSurvivalGame& run, const EstadoJuego& state, long long frames,
                           const std::string& result, int wavesWon, int kills) {
  Digest d;
  d.Int(frames);
  d.Text(result);
  for (int v : {wavesWon, kills, state.survivalCurrentWave, state.survivalCheckpoint, run.totalSpawnedUnits,
                run.totalAmountUnits, run.totalUnitsInvoked, run.usedSpells, run.usedMana})
    d.Int(v);
  if (const ManageGameMana* m = run.manageGameMana.get())
    for (int v : {m->manaBallCurrent, m->manaBallMax, m->manaBallCost}) d.Int(v);
  for (const auto& ref : run.objectsOnScene) {
    const eng::GameObject* obj = ref.get();
    if (!obj) continue;
    d.Text(obj->name);
    const eng::Vector3 p = obj->transform().position();
    d.Float(p.x);
    d.Float(p.y);
    if (const DisplayUnit* u = ref.unit.get()) d.Float(u->runtimeHealth);
    if (const DisplayFortress* f = ref.fortress.get()) d.Float(f->runtimeHealth);
  }
  return d.Hex();
}

// The victory screen is up this long after a won wave; the simulated player then presses Next.
constexpr double kNextAfterWin = 3;

}  // namespace

// Waves 0 to 5 give world 1, 6 to 11 world 2, and so on up to the last index, NUM_WORLDS - 1. A
// negative wave counts as 0.
int SurvivalProgressionWorld(int wave) {
  // Survival opens in the second world; every six waves ask for the next world's army.
  return std::min(ConstantsDM::NUM_WORLDS - 1, 1 + std::max(0, wave) / 6);
}

std::string CheckSurvivalOptions(const SurvivalOptions& o, const Content::GameContent& content) {
  if (content.survivalLevels.empty()) return "survival.json holds no wave";
  if (o.wave < 0) return "--survival must be 0 or more";
  if (o.waves < 1) return "--waves must be 1 or more";
  if (!(o.frameTime > 0)) return "the frame time must be positive";
  return "";
}

SurvivalReport RunSurvival(const SurvivalOptions& o) {
  SurvivalReport report;
  report.wave = o.wave;
  report.seed = o.seed;

  EstadoJuego* state = FreshRun(o.seed, false);
  state->survivalMode = true;
  // Rounds down to the start of the wave's checkpoint block: with blocks of 5, wave 13 would have
  // checkpoint 10.
  state->survivalCheckpoint = o.wave - o.wave % ManageSurvivalGame::kWavesPerCheckpoint;
  state->survivalCurrentWave = o.wave;
  state->speedIndex = 0;
  if (o.progress) ApplyProgress(*state, *o.progress);

  scenes::RegisterSurvivalScene();
  eng::SceneManager::LoadScene(scenes::kSurvivalScene);
  const eng::Ref<ManageSurvivalGame> run = ManageSurvivalGame::Instance;
  const long long maxFrames = static_cast<long long>(std::ceil(o.maxSeconds / o.frameTime));
  long long frames = 0;
  int wavesWon = 0;
  int kills = 0;
  SimPlayer player(o.seed);
  std::string result = "timeout";
  while (run && frames < maxFrames) {
    eng::Engine::Step(o.frameTime);
    ++frames;
    // The step may have ended the scene, so the reference is tested again before use. The result
    // then stays "timeout".
    if (!run) break;
    if (!run->gameFinished) {
      player.Act(*run);
      continue;
    }
    // The wave is over: won when the run moved on to the next wave.
    const bool won = state->survivalCurrentWave > run->currentWave;
    if (!won) {
      result = "defeat";
      break;
    }
    ++wavesWon;
    // The last wave leaves the loop before Next is pressed; its kills are added after the loop.
    if (wavesWon >= o.waves) {
      result = "victory";
      break;
    }
    const double resume = eng::Time::timeAsDouble() + kNextAfterWin;
    // The engine keeps running while the victory screen is up, and these frames count towards the
    // limit.
    while (run && frames < maxFrames && eng::Time::timeAsDouble() < resume) {
      eng::Engine::Step(o.frameTime);
      ++frames;
    }
    if (!run) break;
    // Collected before pressing Next, while the counter still belongs to the wave just won.
    kills += run->totalUnitsKilled;
    run->Button_Next();
  }
  report.frames = frames;
  report.seconds = eng::Time::timeAsDouble();
  report.wavesWon = wavesWon;
  report.result = result;
  if (run) {
    kills += run->totalUnitsKilled;
    report.kills = kills;
    report.digest = SurvivalDigest(*run, *state, frames, result, wavesWon, kills);
  } else {
    // The run's own counters went with it, so the report's kills keep their default value.
    report.digest = Digest().Hex();
  }
  eng::Engine::Reset();
  return report;
}

// "survival" holds the wave the run started from; add "waves_won" to see how far it got.
std::string SurvivalReport::ToJson() const {
  char seconds_[32];
  std::snprintf(seconds_, sizeof seconds_, "%.3f", seconds);
  std::ostringstream out;
  out << "{\"survival\":" << wave << ",\"seed\":" << seed << ",\"waves_won\":" << wavesWon << ",\"result\":\""
      << result << "\",\"seconds\":" << seconds_ << ",\"frames\":" << frames << ",\"kills\":" << kills
      << ",\"digest\":\"" << digest << "\"}";
  return out.str();
}

}  // namespace sim
