/*
 * Keeps a pool of bots in the game state and acts for them in a lobby: they join after a wait,
 * send chat icons, get ready and count wins. SetCurrentBot() has to choose a bot before the lobby
 * and chat routines have any effect, and those routines show what the bot does by writing to its
 * lobby record. IsReady and IsSpeaking keep a second run or message from overlapping the first.
 * Routines started on other objects may outlive this manager, so they hold a Ref to it and test
 * that after waiting before they use it again.
 */
#include "Online/CustomLobby/CustomFakeLobbyManager.h"

#include <algorithm>
#include <array>
#include <utility>

#include "Managers/EstadoJuego.h"
#include "Online/CustomLobby/LobbyKeys.h"
#include "Utils/Utils.h"

namespace {

using MT = CustomFakeLobbyManager::MessageType;
using Difficulty = BotPlayer::DifficultyLevel;
using BotPool = std::vector<std::shared_ptr<BotPlayer>>;

using Keys = LobbyKeys;

constexpr float kRotationTick = 30;
constexpr int kReplaceMinSeconds = 20, kReplaceMaxSeconds = 120;  // [a, b)
constexpr float kJoinMinWait = 2, kJoinMaxWait = 5;
constexpr float kMessageOnShow = 2;

// How many bots of each difficulty a new pool gets: [a, b).
struct PoolShare {
  Difficulty difficulty;
  int min, maxExclusive;
};
// A new pool therefore holds 5 to 8 bots.
constexpr std::array<PoolShare, 3> kPoolShares{{{Difficulty::Easy, 2, 4}, {Difficulty::Normal, 2, 4}, {Difficulty::Hard, 1, 3}}};

// The chance (percent) that the bot answers the player's icon, by icon; 10 for any other.
constexpr std::array<float, 11> kReplyChance{30, 50, 50, 50, 40, 50, 20, 10, 10, 20, 30};

BotPool* MutablePool() {
  EstadoJuego* state = EstadoJuego::estadoJuego.get();
  return state ? &state->botPlayers : nullptr;
}

std::string Icon(MT icon) { return std::to_string(int(icon)); }

template <std::size_t N>
std::string OneOf(const std::array<MT, N>& icons) {
  return Icon(icons[std::size_t(eng::Random::Range(0, int(N)))]);
}

// A text that is not a whole number counts as 0.
int ParseWins(const std::string* text) { return text ? ParseIntegerText(*text).value_or(0) : 0; }

std::string StateOf(PlayerStateType state) { return std::string(StateText(state)); }

}  // namespace

void CustomFakeLobbyManager::Awake() { Instance = eng::Ref<CustomFakeLobbyManager>(this); }

void CustomFakeLobbyManager::OnDestroy() {
  // Awake() lets the newest manager take over Instance, so an older one destroyed later must not
  // clear it.
  if (Instance.get() == this) {
    StopAllCoroutines();
    Instance = eng::Ref<CustomFakeLobbyManager>();
  }
}

// ---- the pool ----

void CustomFakeLobbyManager::InitBotPlayers() {
  BotPool* pool = MutablePool();
  if (!pool) return;
  // The pool belongs to the game state and can outlast this manager. Bots already there are kept,
  // with only their lobby records reset below.
  if (pool->empty()) {
    for (const PoolShare& share : kPoolShares) {
      const int count = eng::Random::Range(share.min, share.maxExclusive);
      for (int i = 0; i < count; ++i) pool->push_back(std::make_shared<BotPlayer>(share.difficulty));
    }
    // The loop above adds the bots grouped by difficulty; this shuffle mixes the groups.
    for (int i = int(pool->size()) - 1; i > 0; --i)
      std::swap((*pool)[std::size_t(i)], (*pool)[std::size_t(eng::Random::Range(0, i + 1))]);
  }
  for (const auto& bot : *pool) bot->ResetLobbyPlayer();
  // Each call starts one more rotation, also when the pool was kept.
  StartCoroutine(Rotation());
}

std::vector<FakeLobby> CustomFakeLobbyManager::InjectBotLobbies() const {
  std::vector<FakeLobby> lobbies;
  for (const auto& bot : Pool()) lobbies.emplace_back(bot);
  return lobbies;
}

const std::vector<std::shared_ptr<BotPlayer>>& CustomFakeLobbyManager::Pool() {
  // Static, so that a reference can be returned when there is no game state.
  static const BotPool kEmpty;
  const BotPool* pool = MutablePool();
  return pool ? *pool : kEmpty;
}

std::shared_ptr<BotPlayer> CustomFakeLobbyManager::FindPoolBot(const std::string& botPlayerId) {
  for (const auto& bot : Pool())
    if (bot->id == botPlayerId) return bot;
  return nullptr;
}

std::shared_ptr<BotPlayer> CustomFakeLobbyManager::PickBotForQuickJoin() {
  const BotPool& pool = Pool();
  if (pool.empty()) return nullptr;
  return pool[std::size_t(eng::Random::Range(0, int(pool.size())))];
}

bool CustomFakeLobbyManager::SetCurrentBot(const std::string& botPlayerId) {
  std::shared_ptr<BotPlayer> bot = FindPoolBot(botPlayerId);
  if (!bot) return false;
  CurrentBotPlayer = std::move(bot);
  // A value left over from the previous bot would make SimulateBotLobbyBehavior() return at once
  // for the new one.
  IsReady = false;
  return true;
}

bool CustomFakeLobbyManager::IsJoinUnderWay(const std::string& botPlayerId) const {
  return std::find(joinsUnderWay_.begin(), joinsUnderWay_.end(), botPlayerId) != joinsUnderWay_.end();
}

eng::Routine CustomFakeLobbyManager::Rotation() {
  for (;;) {
    co_await eng::WaitForSeconds{kRotationTick};
    // Collected first because the loop below erases from the pool and waits, either of which could
    // invalidate an iterator into it. The shared pointers also keep a removed bot alive until its
    // difficulty is read for the replacement.
    std::vector<std::shared_ptr<BotPlayer>> expired;
    for (const auto& bot : Pool())
      if (bot->IsExpired()) expired.push_back(bot);
    for (const auto& bot : expired) {
      const bool current = CurrentBotPlayer && CurrentBotPlayer->id == bot->id;
      // Tested per bot at this point because the waits for earlier replacements leave time for a
      // join to begin. A bot passed over stays in the pool and is looked at again after a later
      // tick.
      if (current || IsJoinUnderWay(bot->id)) continue;
      BotPool* pool = MutablePool();
      if (!pool) co_return;
      std::erase_if(*pool, [&](const std::shared_ptr<BotPlayer>& b) { return b->id == bot->id; });
      // The wait is inside the loop, so replacements come one after another: two expired bots
      // drawing 40 and 60 seconds hold up the next tick by 100.
      co_await eng::WaitForSeconds{float(eng::Random::Range(kReplaceMinSeconds, kReplaceMaxSeconds))};
      // The pool is fetched anew, as the game state may have gone during the wait. Reusing the
      // difficulty preserves the pool's mix.
      if (BotPool* after = MutablePool()) after->push_back(std::make_shared<BotPlayer>(bot->difficulty));
    }
  }
}

// ---- routines run on other objects ----

eng::Routine CustomFakeLobbyManager::SimulateJoinFakeLobbyBehavior(std::string botPlayerId, std::string joinedLobbyCode) {
  const eng::Ref<CustomFakeLobbyManager> self(this);
  // The join is under way from now until this routine ends, however it ends
  // (its owner gone, this manager gone, or done).
  struct UnderWay {
    eng::Ref<CustomFakeLobbyManager> manager;
    std::string id;
    ~UnderWay() {
      if (!manager) return;
      auto& joins = manager->joinsUnderWay_;
      // Erases a single entry, so two joins under way for the same bot each keep their own mark.
      if (auto it = std::find(joins.begin(), joins.end(), id); it != joins.end()) joins.erase(it);
    }
  } underWay{self, botPlayerId};
  // Marked before the wait, so that Rotation() doesn't remove the bot while its join is pending.
  joinsUnderWay_.push_back(botPlayerId);

  co_await eng::WaitForSeconds{eng::Random::Range(kJoinMinWait, kJoinMaxWait)};
  if (!self) co_return;
  const LobbySide& side = self->lobbySide;
  const std::optional<std::string> code = side.joinedLobbyCode ? side.joinedLobbyCode() : std::nullopt;
  // The player may have left or changed lobby during the wait of 2 to 5 seconds; the join is then
  // dropped without a callback.
  if (!code || *code != joinedLobbyCode) co_return;
  std::shared_ptr<BotPlayer> bot = FindPoolBot(botPlayerId);
  // If the chosen bot has left the pool another takes its place, so the join is given up only when
  // the pool is empty.
  if (!bot) bot = PickBotForQuickJoin();
  if (!bot) {
    if (side.botJoinGivenUp) side.botJoinGivenUp();
    co_return;
  }
  if (side.joinFakeLobby) side.joinFakeLobby(bot->id);
}

eng::Routine CustomFakeLobbyManager::SimulateBotLobbyBehavior() {
  const eng::Ref<CustomFakeLobbyManager> self(this);
  if (IsReady || !CurrentBotPlayer) co_return;
  // Set at the start, long before the record says READY: it marks that this routine has run for
  // the current round, and holds until FinishGame() or SetCurrentBot() clears it.
  IsReady = true;
  int messages = 0;
  const int botWins = ParseWins(CurrentBotPlayer->LobbyPlayerValue(Keys::KEY_PLAYER_NUM_WINS));
  const int playerWins = lobbySide.localPlayerNumWins ? lobbySide.localPlayerNumWins() : 0;
  // Taken with the 20 percent check inside, about 70 percent of bots open with no icon, 24 percent
  // with one and 6 percent with two.
  if (Utils::ProbabilityCheck(30)) {
    const bool firstMeeting = botWins == 0 && playerWins == 0;
    const MT opening = firstMeeting ? (Utils::ProbabilityCheck(70) ? MT::GoodLuck : MT::IconHappy)
                                    : (Utils::ProbabilityCheck(60) ? MT::Revenge : MT::GoodGame);
    co_await SendBotMessage(Icon(opening));
    ++messages;
    if (!self) co_return;
    if (Utils::ProbabilityCheck(20)) {
      // SendBotMessage() has already waited out the 2 seconds on show, so the second icon comes
      // 4.2 to 5 seconds after the first.
      co_await eng::WaitForSeconds{eng::Random::Range(2.2f, 3.f)};
      if (!self) co_return;
      co_await self->SendBotMessage(self->GetFirstFriendlyMessage());
      ++messages;
      if (!self) co_return;
    }
  }
  // The more the bot has chatted, the shorter this wait, because each message has already used up
  // time.
  const float wait = messages == 0   ? eng::Random::Range(2.f, 6.f)
                     : messages == 1 ? eng::Random::Range(1.f, 5.f)
                                     : eng::Random::Range(0.5f, 2.f);
  co_await eng::WaitForSeconds{wait};
  // The current bot may have been cleared during the wait, so the check made at the start no
  // longer holds.
  if (!self || !self->CurrentBotPlayer) co_return;
  self->CurrentBotPlayer->UpdateLobbyPlayerData(Keys::KEY_PLAYER_STATE, StateOf(PlayerStateType::READY));
}

eng::Routine CustomFakeLobbyManager::SimulateBotLobbyResponsePlayerMessageBehavior(int playerMessage) {
  const eng::Ref<CustomFakeLobbyManager> self(this);
  // The table is indexed by the icon's number and so depends on the numbering of MessageType. The
  // bounds test comes first because the number arrives as a plain int.
  const float chance = playerMessage >= 0 && playerMessage < int(kReplyChance.size())
                           ? kReplyChance[std::size_t(playerMessage)]
                           : 10.f;
  if (Utils::ProbabilityCheck(chance)) {
    co_await eng::WaitForSeconds{eng::Random::Range(0.5f, 1.5f)};
    if (!self) co_return;
    const std::string reply = self->GetBotResponse(MT(playerMessage));
    // An empty reply means silence; sending it would overwrite the last icon and block other
    // messages for 2 seconds.
    if (!reply.empty()) co_await self->SendBotMessage(reply);
    if (!self) co_return;
  }
  // Checked apart from the reply, so a friendly icon can follow an answer or come without one.
  if (Utils::ProbabilityCheck(20)) {
    co_await eng::WaitForSeconds{eng::Random::Range(2.2f, 2.6f)};
    if (!self) co_return;
    co_await self->SendBotMessage(self->GetFriendlyMessage());
  }
}

eng::Routine CustomFakeLobbyManager::SendBotMessage(std::string message) {
  const eng::Ref<CustomFakeLobbyManager> self(this);
  // A message that comes while another is on show is dropped, not queued.
  if (IsSpeaking || !CurrentBotPlayer) co_return;
  IsSpeaking = true;
  CurrentBotPlayer->UpdateLobbyPlayerData(Keys::KEY_PLAYER_MESSAGE, CreateMessage(message));
  co_await eng::WaitForSeconds{kMessageOnShow};
  // Only the block on speaking ends here; the text stays in the record until the next message or a
  // reset.
  if (self) self->IsSpeaking = false;
}

// ---- chat icons ----

std::string CustomFakeLobbyManager::GetBotResponse(MessageType playerMessage) const {
  // Friendly icons and Sorry always get an answer, while taunts and the crying or angry icons may
  // get an empty string. Numbers outside the enum, which the caller's cast lets through, end in
  // the default case.
  switch (playerMessage) {
    case MT::Revenge:
    case MT::IconMock:
      return Utils::ProbabilityCheck(50) ? GetRandomTaunt() : "";
    case MT::GoodGame:
    case MT::Thanks:
    case MT::WellPlayed:
    case MT::GoodLuck:
      return Utils::ProbabilityCheck(70) ? Icon(MT::Thanks) : GetRandomIcon();
    case MT::Sorry:
      return Utils::ProbabilityCheck(60) ? Icon(MT::GoodGame) : GetRandomIcon();
    case MT::IconCrying:
    case MT::IconAngry:
      return Utils::ProbabilityCheck(40) ? GetRandomIcon() : "";
    default:
      return "";
  }
}

std::string CustomFakeLobbyManager::GetRandomIcon() const {
  return OneOf(std::array{MT::IconCrying, MT::IconHappy, MT::IconTired, MT::IconAngry, MT::IconMock, MT::IconSurprise});
}

std::string CustomFakeLobbyManager::GetRandomTaunt() const {
  return OneOf(std::array{MT::IconMock, MT::IconSurprise, MT::Revenge});
}

std::string CustomFakeLobbyManager::GetFriendlyMessage() const {
  return OneOf(std::array{MT::GoodGame, MT::Thanks, MT::WellPlayed});
}

std::string CustomFakeLobbyManager::GetFirstFriendlyMessage() const {
  return OneOf(std::array{MT::GoodGame, MT::GoodLuck, MT::IconHappy, MT::IconMock, MT::IconSurprise});
}

// ---- bookkeeping ----

void CustomFakeLobbyManager::FinishGame(bool success) {
  if (CurrentBotPlayer) {
    CurrentBotPlayer->UpdateLobbyPlayerData(Keys::KEY_PLAYER_STATE, StateOf(PlayerStateType::IN_LOBBY));
    if (success) {
      // Success counts as a win for the bot: "2" becomes "3", and text that isn't a number
      // restarts at "1". From then on the bot no longer opens with a first-meeting icon.
      const int wins = ParseWins(CurrentBotPlayer->LobbyPlayerValue(Keys::KEY_PLAYER_NUM_WINS));
      CurrentBotPlayer->UpdateLobbyPlayerData(Keys::KEY_PLAYER_NUM_WINS, std::to_string(wins + 1));
    }
  }
  // Lets SimulateBotLobbyBehavior() run again for a rematch with the same bot.
  IsReady = false;
}

void CustomFakeLobbyManager::OnUserJoinedNotFakeLobby() {
  // The bot stays selected; only its message, state, wins and ping code start over.
  if (CurrentBotPlayer) CurrentBotPlayer->ResetLobbyPlayer();
}
