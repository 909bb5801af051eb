/*
 * Gives the catalogs access to the saved records, using the catalog id directly as the position in
 * the record list. The game state is fetched again on every call.
 */
#include "Scriptables/CatalogState.h"

#include "Domain/CardAttributes.h"
#include "Domain/FortressAttributes.h"
#include "Domain/UnitAttributes.h"
#include "Managers/EstadoJuego.h"

namespace catalog_state {

namespace {

template <class Vec>
auto* At(Vec& records, int id) {
  using T = typename Vec::value_type;
  // The null is cast to T* because both returns must deduce the same type. The pointer refers into
  // the vector, so it must not be kept across a resize.
  if (id < 0 || static_cast<std::size_t>(id) >= records.size()) return static_cast<T*>(nullptr);
  return &records[static_cast<std::size_t>(id)];
}

}  // namespace

UnitAttributes* UnitRecord(int id) {
  EstadoJuego* state = EstadoJuego::estadoJuego.get();
  return state ? At(state->unitAttributes, id) : nullptr;
}

CardAttributes* CardRecord(int id) {
  EstadoJuego* state = EstadoJuego::estadoJuego.get();
  return state ? At(state->cardAttributes, id) : nullptr;
}

FortressAttributes* FortressRecord(int id) {
  EstadoJuego* state = EstadoJuego::estadoJuego.get();
  return state ? At(state->fortressAttributes, id) : nullptr;
}

void Save() {
  if (EstadoJuego* state = EstadoJuego::estadoJuego.get()) state->Guardar();
}

}  // namespace catalog_state
