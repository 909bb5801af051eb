#pragma once
// Where the catalogs find the player's saved progress: the records of the game
// state at a catalog id. Each returns null when there is no game state or no
// record at that id, so a catalog entry never reads out of range.
struct UnitAttributes;
struct CardAttributes;
struct FortressAttributes;

namespace catalog_state {

UnitAttributes* UnitRecord(int id);
CardAttributes* CardRecord(int id);
FortressAttributes* FortressRecord(int id);
// Saves the whole game state, when there is one.
void Save();

}  // namespace catalog_state
