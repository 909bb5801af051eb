#pragma once
#include <string>
#include <utility>
#include <vector>

// The online cosmetics catalog, read-only data authored in
// data/online_assets.json: the avatars and titles on offer, the chat icons of
// the lobby, the nickname price and the colours titles take by the online
// battles they require. Its operations equip and buy these cosmetics against
// the player's coins; what the player owns and wears is saved in
// EstadoJuego::equipment. With no game state every read gives none and every
// operation fails without a change.
class OnlineAssets {
 public:
  struct AvatarData {
    std::string avatar;  // sprite key
    int price = 0;       // coins
    int minWorld = 0;    // total world reached (laps included) needed to buy it
    bool operator==(const AvatarData&) const = default;
  };

  struct SubnameData {
    std::string subnameES;
    std::string subnameEN;
    int price = 0;           // coins
    int minOnlineGames = 0;  // online battles played needed to buy it
    bool operator==(const SubnameData&) const = default;
  };

  // A chat icon that lobby players send: its picture and what it says.
  struct SpriteMessage {
    std::string sprite;  // sprite key
    std::string textES;
    std::string textEN;
    bool operator==(const SpriteMessage&) const = default;
  };

  // The colour of a title by its required online battles: range [min, max).
  using TitleColorRange = std::pair<std::pair<int, int>, std::string>;
  static std::vector<TitleColorRange> DefaultTitleColors();

  int NICKNAME_PRICE = 20000;
  std::vector<AvatarData> avatars;
  std::vector<SubnameData> subnames;
  std::vector<SpriteMessage> spritesMessages;
  std::vector<TitleColorRange> titleColors = DefaultTitleColors();

  const std::vector<AvatarData>& GetAvatars() const { return avatars; }
  const std::vector<SubnameData>& GetSubnames() const { return subnames; }

  // The offer at Equipment::currentPlayerAvatar / currentPlayerSubname; none
  // when that index is outside the list.
  const AvatarData* GetEquippedAvatar() const;
  const SubnameData* GetEquippedSubname() const;
  // Store the index in the equipment and save. An index outside the list is
  // refused (false, nothing stored).
  bool SetEquippedAvatar(int avatarIndex) const;
  bool SetEquippedSubname(int subnameIndex) const;

  // The chat icon at that index; none outside the list (the index may come
  // from the other lobby player).
  const SpriteMessage* GetSpriteMessage(int spriteIndex) const;

  // Pays NICKNAME_PRICE and takes the new name (unchecked: the profile shop
  // checks it), then saves; false without enough coins.
  bool BuyNickname(const std::string& newNickname) const;
  // Entry 0 is every player's own; the others once bought.
  bool OwnsAvatar(int avatarIndex) const;
  bool OwnsSubname(int subnameIndex) const;

  // Pays the offer's price and records the index as purchased. False, with
  // nothing spent, when the offer is already owned (entry 0 included), the
  // coins are short or the total world reached is below minWorld: an offer is
  // never paid twice. Counts a bought-avatar challenge event. Buying does not
  // equip. Saves.
  bool BuyAvatar(int avatarIndex) const;
  // The same for a title, gated by the online battles played; no challenge event.
  bool BuySubname(int subnameIndex) const;

  // The colour text of the first range of titleColors containing
  // `minOnlineGames`; none when no range does.
  const std::string* GetTitleColor(int minOnlineGames) const;
};
