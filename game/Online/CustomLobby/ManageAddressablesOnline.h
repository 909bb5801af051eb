#pragma once
// Prepares the networked unit templates of one online battle before the
// networking layer starts, on both devices.
//
// The host creates the battle's units and the networking layer recreates each
// of them on the client from a registered template both peers know by a
// 32-bit network id. So, before the relay connection opens, this component
// loads the online template of every unit in both players' armies and of the
// two minions, gives each the network id of its unit's catalog id (host and
// client arrive at the same ids without exchanging anything), registers them
// and switches the layer's same-templates check on. It also starts loading the
// frozen-look sprite of each of these units. Clear() undoes all of it. One per
// lobby scene, reached through Instance.
//
// Guarantees:
//  - Every template is loaded, given its id and registered once, in the order
//    first met: the local army, the remote army, in a bot lobby the bot's army
//    again, then minion one and minion two; the loads run one after another.
//  - Templates go to the lobby scene's networking layer (OnlineNetwork), named
//    by their asset key.
//  - The preload completes once every template is registered (error() empty),
//    or with an error at the first template that fails to load, army text
//    that is not four numbers, or no networking layer; templates registered
//    before stay registered until the next Clear(). A newer preload or a Clear() ends an older
//    preload with an error.
//  - Sprite loads run in the background; a sprite finished after Clear() (or
//    after this component is gone) is dropped and released, never added.
//  - Clear() leaves nothing behind: no online unit object, nothing
//    registered, no template or sprite loaded by this component, empty lists.
//
// Network ids (GenerateHash): the first four bytes of the MD5 digest of the
// unit's catalog id in decimal text, read little-endian; the minions' templates
// use 998 and 999.
//
//   | text  | id         |
//   |-------|------------|
//   | "0"   | 2216742351 |
//   | "998" | 2228793498 |
//   | "999" | 1568868023 |
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <eng/core.h>
#include <eng/per_run.h>

#include "Online/OnlineUnitTemplates.h"
#include "Scriptables/Unit.h"
#include "net/lobby_client.h"

// The preload under way: done once it succeeded or failed.
class OnlinePreload : public eng::AsyncOperation {
 public:
  // Why it failed; empty once it succeeded.
  const std::string& error() const { return error_; }
  bool Succeeded() const { return isDone() && error_.empty(); }
  void Finish(std::string error) {
    error_ = std::move(error);
    Complete();
  }

 private:
  std::string error_;
};

class ManageAddressablesOnline : public eng::Component {
 public:
  // Where the preload finds the two players (the lobby manager fills it in).
  // An empty entry reads as "no such player" / "not a bot lobby".
  struct LobbyPlayers {
    std::function<std::optional<net::PlayerRecord>()> localPlayer;
    std::function<std::optional<net::PlayerRecord>()> remotePlayer;
    std::function<bool()> isBotLobby;
  };

  // The newest component; none once it is destroyed.
  static inline eng::PerRun<eng::Ref<ManageAddressablesOnline>> Instance;

  // The two minions of the online battle (the game state's catalog's, unless set).
  std::optional<Unit> unitMinionOne;
  std::optional<Unit> unitMinionTwo;
  // Online templates of the coming battle, each once, in the order added.
  std::vector<std::string> unitsPrefabsRef;
  // The army of the player being collected (unit catalog ids, -1 empty).
  std::vector<int> playerArmyIdsTemp;
  // Frozen-look sprites of the same units, each once.
  std::vector<std::string> frozenSpritesRef;
  // Frozen sprites loaded so far, by their reference's asset key.
  std::map<std::string, std::string> loadedFrozenSprites;
  LobbyPlayers lobbyPlayers;

  void Awake() override;
  void OnDestroy() override;

  // Starts the preload and returns it (awaitable with co_await).
  std::shared_ptr<OnlinePreload> PreloadDynamicPlayerPrefab();
  // The preload of Instance as the relay manager awaits it
  // (CustomRelayManager::preloadTemplates): leaves "" in `error` once every
  // template is registered, else why not.
  static eng::Routine PreloadTemplates(std::string* error);
  // Destroys every online unit object, switches the same-templates check off,
  // unregisters and releases the templates, releases the sprites, empties the
  // lists and the map.
  void Clear();
  const std::map<std::string, std::string>& GetFrozenSprites() const { return loadedFrozenSprites; }

  // The network id of a template: 998 when its name holds "MinionOne", else
  // 999 when it holds "MinionTwo", else GenerateHash of its unit's id.
  static std::uint32_t ChangeGlobalObjectIdHash(const OnlineUnitTemplates::Info& onlineTemplate);
  static std::uint32_t GenerateHash(std::string_view text);
  // The network id given to each registered template, by template key.
  const std::map<std::string, std::uint32_t>& GlobalObjectIds() const { return globalObjectIds_; }

 private:
  eng::Routine Preload(std::shared_ptr<OnlinePreload> op, std::uint64_t generation);
  // Adds one player's army; false (with `error`) when its army text is unusable.
  bool CollectArmy(const std::optional<net::PlayerRecord>& player, std::string& error);
  void AddUnit(const Unit& unit);
  void StartFrozenSpriteLoads();
  // Takes this preload's templates out of the networking layer, check off.
  void Unregister();

  std::vector<OnlineUnitTemplates::Info> templatesInfo_;  // beside unitsPrefabsRef
  std::map<std::string, std::uint32_t> globalObjectIds_;
  std::vector<std::uint32_t> registered_;                  // network ids registered with the layer
  std::shared_ptr<OnlinePreload> running_;                 // the preload under way
  std::uint64_t generation_ = 0;                           // one more at every Clear()
};
