/*
 * Looks up cosmetics in the catalog lists and applies purchases and equipment changes to the
 * shared game state. Index lookups go through one bounds-checked helper, so a bad index becomes a
 * null pointer instead of an invalid read. The buying and equipping operations run their checks
 * first, then change the equipment, then save, so a refusal leaves the coins and lists untouched.
 * The ownership tests feed the purchases of avatars and titles, which keeps an entry from being
 * paid for twice.
 */
#include "Scriptables/OnlineAssets.h"

#include <algorithm>
#include <climits>

#include "Domain/Challenges.h"
#include "Managers/EstadoJuego.h"
#include "Scriptables/Levels.h"

namespace {

// Borrows the state without taking ownership; the result is null when there is none, so callers
// test it before use.
EstadoJuego* State() { return EstadoJuego::estadoJuego.get(); }

bool Contains(const std::vector<int>& list, int index) {
  return std::find(list.begin(), list.end(), index) != list.end();
}

// The result points into the vector itself, so it must not be kept after that list is resized or
// replaced. The negative test has to precede the cast, which would turn -1 into a huge index.
template <class T>
const T* At(const std::vector<T>& list, int index) {
  if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
  return &list[static_cast<size_t>(index)];
}

}  // namespace

// Upper ends are exclusive, so neighbours share a number: 20 falls in the third range, not the
// second. A gap between ranges would leave titles there without a colour.
std::vector<OnlineAssets::TitleColorRange> OnlineAssets::DefaultTitleColors() {
  return {
      {{0, 5}, "#C47F4C"},       {{5, 20}, "#D6A878"},    {{20, 60}, "#A0A8B0"},
      {{60, 120}, "#C5D1DC"},    {{120, 220}, "#FFD700"}, {{220, 280}, "#FFE680"},
      {{280, 380}, "#339DFF"},   {{380, 420}, "#7CCFFF"}, {{420, 520}, "#00D0A8"},
      {{520, 620}, "#D948C7"},   {{620, 780}, "#FFB300"}, {{780, INT_MAX}, "#FF5C5C"},
  };
}

const OnlineAssets::AvatarData* OnlineAssets::GetEquippedAvatar() const {
  const EstadoJuego* state = State();
  return state ? At(avatars, state->equipment.currentPlayerAvatar) : nullptr;
}

const OnlineAssets::SubnameData* OnlineAssets::GetEquippedSubname() const {
  const EstadoJuego* state = State();
  return state ? At(subnames, state->equipment.currentPlayerSubname) : nullptr;
}

bool OnlineAssets::SetEquippedAvatar(int avatarIndex) const {
  EstadoJuego* state = State();
  if (!state || !At(avatars, avatarIndex)) return false;
  state->equipment.currentPlayerAvatar = avatarIndex;
  state->Guardar();
  return true;
}

bool OnlineAssets::SetEquippedSubname(int subnameIndex) const {
  EstadoJuego* state = State();
  if (!state || !At(subnames, subnameIndex)) return false;
  state->equipment.currentPlayerSubname = subnameIndex;
  state->Guardar();
  return true;
}

bool OnlineAssets::OwnsAvatar(int avatarIndex) const {
  const EstadoJuego* state = State();
  return avatarIndex == 0 || (state && Contains(state->equipment.playerAvatarsPurchased, avatarIndex));
}

bool OnlineAssets::OwnsSubname(int subnameIndex) const {
  const EstadoJuego* state = State();
  return subnameIndex == 0 || (state && Contains(state->equipment.playerSubnamesPurchased, subnameIndex));
}

const OnlineAssets::SpriteMessage* OnlineAssets::GetSpriteMessage(int spriteIndex) const {
  return At(spritesMessages, spriteIndex);
}

bool OnlineAssets::BuyNickname(const std::string& newNickname) const {
  EstadoJuego* state = State();
  if (!state || state->equipment.coins < NICKNAME_PRICE) return false;
  state->equipment.coins -= NICKNAME_PRICE;
  state->equipment.playerName = newNickname;
  state->Guardar();
  return true;
}

bool OnlineAssets::BuyAvatar(int avatarIndex) const {
  EstadoJuego* state = State();
  const AvatarData* offer = At(avatars, avatarIndex);
  if (!state || !offer || OwnsAvatar(avatarIndex)) return false;
  if (state->equipment.coins < offer->price || Levels::GetProgressWorld(true) < offer->minWorld) return false;
  state->equipment.coins -= offer->price;
  state->equipment.playerAvatarsPurchased.push_back(avatarIndex);
  // Raised before the save, so any progress the listener records at once is written with the
  // purchase.
  state->challenges.EventListener(ChallengeTypes::BUY_AVATAR, 1);
  state->Guardar();
  return true;
}

bool OnlineAssets::BuySubname(int subnameIndex) const {
  EstadoJuego* state = State();
  const SubnameData* offer = At(subnames, subnameIndex);
  if (!state || !offer || OwnsSubname(subnameIndex)) return false;
  if (state->equipment.coins < offer->price || state->numOnlineGames < offer->minOnlineGames) return false;
  state->equipment.coins -= offer->price;
  state->equipment.playerSubnamesPurchased.push_back(subnameIndex);
  state->Guardar();
  return true;
}

const std::string* OnlineAssets::GetTitleColor(int minOnlineGames) const {
  // Binding by reference matters: the returned pointer must refer to the stored text, not to a
  // loop copy.
  for (const auto& [range, colour] : titleColors)
    if (minOnlineGames >= range.first && minOnlineGames < range.second) return &colour;
  return nullptr;
}
