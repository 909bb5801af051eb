/*
 * Loads the online unit templates a battle needs and registers them with the networking layer
 * under ids computed from unit numbers. PreloadTemplates starts a pass on the current instance and
 * waits for it; the pass gathers units from the players' armies, a bot's army and the two minions,
 * then loads and registers the templates one after another. Frozen sprites load alongside without
 * being waited for. Each pass carries the generation number it started with, and Clear or
 * destruction raises that number, so results arriving late are recognised and dropped.
 */
#include "Online/CustomLobby/ManageAddressablesOnline.h"

#include <algorithm>

#include <openssl/evp.h>

#include "Managers/EstadoJuego.h"
#include "Online/CustomLobby/CustomFakeLobbyManager.h"
#include "Online/CustomLobby/LobbyKeys.h"
#include "Online/DisplayUnitOnline.h"
#include "Online/OnlineNetwork.h"
#include "Scriptables/Units.h"
#include "Services/AssetLoader.h"

namespace {

constexpr std::uint32_t kMinionOneNumber = 998;
constexpr std::uint32_t kMinionTwoNumber = 999;

bool Holds(const std::vector<std::string>& list, const std::string& ref) {
  return std::find(list.begin(), list.end(), ref) != list.end();
}

// A load the asset store refuses at once (its own errors) fails like any other.
std::shared_ptr<AssetLoad> StartLoad(const std::string& ref, AssetKind kind, std::string& error) {
  try {
    return AssetLoader::LoadAssetAsync(ref, kind);
  } catch (const std::exception& e) {
    error = e.what();
  } catch (...) {
    error = "the asset store refused the load";
  }
  return nullptr;
}

// The four ids of an army text ("12,-1,40,3"); false when it has fewer than
// four parts or a part is no whole number.
bool ParseArmy(const std::string& text, std::vector<int>& ids) {
  ids.clear();
  std::size_t start = 0;
  // For "12,-1,40,3" the parts start at 0, 3, 6 and 9. A trailing comma leaves an empty last part,
  // which ParseIntegerText refuses.
  for (;;) {
    const std::size_t comma = text.find(',', start);
    const std::optional<int> id = ParseIntegerText(
        std::string_view(text).substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (!id) return false;
    ids.push_back(*id);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // Further parts are accepted as long as they are whole numbers; CollectArmy reads only the first
  // four.
  return ids.size() >= 4;
}

}  // namespace

void ManageAddressablesOnline::Awake() {
  // Set before the early return, so PreloadTemplates finds this component even when there is no
  // game state to take the units from.
  Instance = eng::Ref<ManageAddressablesOnline>(this);
  const EstadoJuego* state = EstadoJuego::estadoJuego.get();
  if (!state || !state->units) return;
  // A minion that is already set is kept; the catalog only fills the gaps.
  if (!unitMinionOne) unitMinionOne = state->units->unitMinionOne;
  if (!unitMinionTwo) unitMinionTwo = state->units->unitMinionTwo;
  OnlineUnitTemplates::RegisterAll(*state->units);
}

void ManageAddressablesOnline::OnDestroy() {
  // Makes callbacks and a routine still waiting on a load see their pass as outdated. The running
  // operation is then ended with an error so that its waiter does not wait on.
  ++generation_;
  if (running_ && !running_->isDone()) running_->Finish("the online asset preloading was destroyed");
  running_.reset();
  Unregister();
  for (const std::string& ref : unitsPrefabsRef) AssetLoader::Release(ref);
  for (const std::string& ref : frozenSpritesRef) AssetLoader::Release(ref);
  if (Instance.get() == this) Instance = eng::Ref<ManageAddressablesOnline>();
}

std::uint32_t ManageAddressablesOnline::GenerateHash(std::string_view text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
  // Takes the first four MD5 bytes, lowest first: a digest starting 01 02 03 04 gives 0x04030201.
  // Shifting, rather than copying memory, gives the same id whatever the device's byte order.
  return std::uint32_t(digest[0]) | std::uint32_t(digest[1]) << 8 | std::uint32_t(digest[2]) << 16 |
         std::uint32_t(digest[3]) << 24;
}

std::uint32_t ManageAddressablesOnline::ChangeGlobalObjectIdHash(const OnlineUnitTemplates::Info& onlineTemplate) {
  const std::string& name = onlineTemplate.name;
  // The id depends on this number alone, not on load order, so two devices agree on it. Unit 12
  // hashes the text "12", while a template with "MinionOne" in its name hashes "998" whatever its
  // unitId.
  std::int64_t number = onlineTemplate.unitId;
  if (name.find("MinionOne") != std::string::npos)
    number = kMinionOneNumber;
  else if (name.find("MinionTwo") != std::string::npos)
    number = kMinionTwoNumber;
  return GenerateHash(std::to_string(number));
}

void ManageAddressablesOnline::Unregister() {
  net::NetworkManager* network = OnlineNetwork::Manager();
  if (network) {
    network->forceSamePrefabs = false;
    for (const std::uint32_t id : registered_) network->RemoveNetworkPrefab(id);
  }
  // The list is emptied even when there is no networking layer to remove the ids from.
  registered_.clear();
}

// The string behind error must outlive the routine, because the result is written after the wait.
eng::Routine ManageAddressablesOnline::PreloadTemplates(std::string* error) {
  ManageAddressablesOnline* preloading = Instance.get();
  if (!preloading) {
    *error = "there is no online asset preloading in the lobby";
    co_return;
  }
  // This routine holds its own share of the operation, so the error can still be read after the
  // component has dropped running_ in Clear or OnDestroy.
  const std::shared_ptr<OnlinePreload> op = preloading->PreloadDynamicPlayerPrefab();
  const std::shared_ptr<eng::AsyncOperation> preload = op;  // a named wait: GCC 12 destroys a temporary operand twice
  co_await preload;
  *error = op->error();
}

std::shared_ptr<OnlinePreload> ManageAddressablesOnline::PreloadDynamicPlayerPrefab() {
  auto op = std::make_shared<OnlinePreload>();
  // Ends a pass still under way as failed, so at most one is current. It must come before
  // generation_ is handed to Preload, or the new pass would start out outdated.
  Clear();
  running_ = op;
  StartCoroutine(Preload(op, generation_));
  // On an inactive component the operation is ended here, so the caller is not left waiting for a
  // routine that does not proceed.
  if (!op->isDone() && !isActiveAndEnabled()) op->Finish("the online asset preloading is not active");
  return op;
}

void ManageAddressablesOnline::AddUnit(const Unit& unit) {
  // A unit found in both armies is loaded and registered once. The reference and its description
  // are pushed together because Preload matches the two lists by index.
  if (!Holds(unitsPrefabsRef, unit.unitPrefabOnlineRef)) {
    unitsPrefabsRef.push_back(unit.unitPrefabOnlineRef);
    templatesInfo_.push_back(OnlineUnitTemplates::Describe(unit));
  }
  if (!Holds(frozenSpritesRef, unit.frozenImageRef)) frozenSpritesRef.push_back(unit.frozenImageRef);
}

bool ManageAddressablesOnline::CollectArmy(const std::optional<net::PlayerRecord>& player, std::string& error) {
  // A missing player counts as success with nothing to add, as with the bot in an ordinary lobby.
  if (!player) return true;
  const auto warriors = player->data.find(LobbyKeys::KEY_PLAYER_WARRIORS);
  if (warriors == player->data.end()) {
    error = "player " + player->id + " has no army";
    return false;
  }
  if (!ParseArmy(warriors->second.value, playerArmyIdsTemp)) {
    error = "player " + player->id + " has an army that is not four unit ids: \"" + warriors->second.value + "\"";
    return false;
  }
  const EstadoJuego* state = EstadoJuego::estadoJuego.get();
  const Units* units = state ? state->units : nullptr;
  if (!units) return true;
  // A slot whose id finds no unit in the catalog is skipped rather than failing the army.
  for (std::size_t slot = 0; slot < 4; ++slot)
    if (const Unit* unit = units->GetUnitById(playerArmyIdsTemp[slot])) AddUnit(*unit);
  return true;
}

void ManageAddressablesOnline::StartFrozenSpriteLoads() {
  const eng::Ref<ManageAddressablesOnline> self(this);
  // The callback can run after a Clear or after this component is destroyed, so it carries a
  // reference it can test and the number of its pass instead of relying on this.
  const std::uint64_t generation = generation_;
  for (const std::string& ref : frozenSpritesRef) {
    std::string error;
    std::shared_ptr<AssetLoad> load = StartLoad(ref, AssetKind::Sprite, error);
    if (!load) continue;  // a frozen unit then keeps its normal sprite
    load->completed.Add([self, generation](eng::AsyncOperation& operation) {
      const auto& done = static_cast<const AssetLoad&>(operation);
      ManageAddressablesOnline* me = self.get();
      if (!me || me->generation_ != generation) {
        // Finished after a Clear(): dropped, and released unless held again.
        if (!me || !Holds(me->frozenSpritesRef, done.key)) AssetLoader::Release(done.key);
        return;
      }
      if (done.Succeeded() && !me->loadedFrozenSprites.count(done.key)) me->loadedFrozenSprites[done.key] = done.result;
    });
  }
}

eng::Routine ManageAddressablesOnline::Preload(std::shared_ptr<OnlinePreload> op, std::uint64_t generation) {
  const eng::Ref<ManageAddressablesOnline> self(this);
  std::string error;
  const auto none = [] { return std::optional<net::PlayerRecord>(); };
  const bool botLobby = lobbyPlayers.isBotLobby && lobbyPlayers.isBotLobby();
  std::optional<net::PlayerRecord> bot;
  if (botLobby)
    if (CustomFakeLobbyManager* fake = CustomFakeLobbyManager::Instance.get(); fake && fake->CurrentBotPlayer)
      bot = fake->CurrentBotPlayer->lobbyPlayer;
  // The first army that cannot be read ends the pass before any load starts, and its message
  // becomes the operation's error.
  if (!CollectArmy(lobbyPlayers.localPlayer ? lobbyPlayers.localPlayer() : none(), error) ||
      !CollectArmy(lobbyPlayers.remotePlayer ? lobbyPlayers.remotePlayer() : none(), error) ||
      !CollectArmy(bot, error)) {
    op->Finish(error);
    co_return;
  }
  if (unitMinionOne) AddUnit(*unitMinionOne);
  if (unitMinionTwo) AddUnit(*unitMinionTwo);
  StartFrozenSpriteLoads();

  // Copies, because a Clear during a wait empties the member lists while this loop still needs its
  // own entries.
  const std::vector<std::string> refs = unitsPrefabsRef;
  const std::vector<OnlineUnitTemplates::Info> infos = templatesInfo_;
  for (std::size_t i = 0; i < refs.size(); ++i) {
    std::shared_ptr<AssetLoad> load = StartLoad(refs[i], AssetKind::Object, error);
    if (!load) {
      op->Finish("the online template '" + refs[i] + "' could not be loaded: " + error);
      co_return;
    }
    co_await std::shared_ptr<eng::AsyncOperation>(load);
    ManageAddressablesOnline* me = self.get();
    // Must be tested right after the wait, before any member is touched: the component may be
    // gone, or a newer pass may own the lists. The operation needs no ending here, since whoever
    // raised the generation has finished it.
    if (!me || me->generation_ != generation) {
      // Cleared meanwhile (the preload was ended then): the late template is dropped.
      if (!me || !Holds(me->unitsPrefabsRef, refs[i])) AssetLoader::Release(refs[i]);
      co_return;
    }
    if (!load->Succeeded()) {
      op->Finish("the online template '" + refs[i] + "' could not be loaded: " + load->error);
      co_return;
    }
    const std::uint32_t id = ChangeGlobalObjectIdHash(infos[i]);
    me->globalObjectIds_[refs[i]] = id;
    net::NetworkManager* network = OnlineNetwork::Manager();
    if (!network) {
      op->Finish("there is no networking layer to register the online templates with");
      co_return;
    }
    // A refused id ends the pass, but templates registered before it stay until Clear or OnDestroy
    // removes them.
    if (!network->AddNetworkPrefab(id, refs[i])) {
      op->Finish("the online template '" + refs[i] + "' cannot take the network id " + std::to_string(id) +
                 ": another template has it");
      co_return;
    }
    // Recorded only after the layer accepted the id, so Unregister removes just the ids this
    // component added.
    me->registered_.push_back(id);
  }
  // Switched on only after the whole list is registered; Unregister switches it off again.
  if (net::NetworkManager* network = OnlineNetwork::Manager()) network->forceSamePrefabs = true;
  op->Finish("");
}

void ManageAddressablesOnline::Clear() {
  ++generation_;
  if (running_ && !running_->isDone()) running_->Finish("the online asset preloading was cleared");
  running_.reset();
  // Collected as references first, since destroying one unit can destroy others in the list; the
  // reference then tests false and is skipped.
  std::vector<eng::Ref<DisplayUnitOnline>> units;
  for (DisplayUnitOnline* unit : eng::FindObjectsOfType<DisplayUnitOnline>(true)) units.emplace_back(unit);
  for (const eng::Ref<DisplayUnitOnline>& unit : units)  // a unit inside another goes with it
    if (unit && !unit->gameObject()->isBeingDestroyed()) eng::DestroyImmediate(unit->gameObject());
  // Comes after the units are destroyed, so their templates are not unregistered and released
  // while those units still exist.
  Unregister();
  for (const std::string& ref : unitsPrefabsRef) AssetLoader::Release(ref);
  for (const std::string& ref : frozenSpritesRef) AssetLoader::Release(ref);
  // Emptied together with templatesInfo_ to keep the indexes matched. Late loads also look in
  // these lists to decide whether a newer pass holds the asset again.
  unitsPrefabsRef.clear();
  templatesInfo_.clear();
  frozenSpritesRef.clear();
  loadedFrozenSprites.clear();
  playerArmyIdsTemp.clear();
  globalObjectIds_.clear();
  registered_.clear();
}
