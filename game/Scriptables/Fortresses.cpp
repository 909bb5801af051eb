/*
 * Finds a fortress by id through the shared catalog lookup, read-only or mutable.
 */
#include "Scriptables/Fortresses.h"

#include "Domain/CatalogLookup.h"

const Fortress* Fortresses::GetFortressById(int id) const { return catalog_lookup::FindById(fortresses, id); }

Fortress* Fortresses::GetFortressById(int id) { return catalog_lookup::FindById(fortresses, id); }
