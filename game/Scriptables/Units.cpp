/*
 * Searches the unit list by id and reports, stopping at the first hit, whether any unit can be
 * unlocked.
 */
#include "Scriptables/Units.h"

#include "Domain/CatalogLookup.h"

const Unit* Units::GetUnitById(int id) const { return catalog_lookup::FindById(units, id); }

Unit* Units::GetUnitById(int id) { return catalog_lookup::FindById(units, id); }

bool Units::ActiveAdviceIco() const {
  for (const Unit& unit : units) {
    if (unit.ReadyToUnlock()) return true;
  }
  return false;
}
