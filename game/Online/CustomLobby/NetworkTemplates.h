#pragma once
// The game's side of the networking layer's template registry: the unit
// templates an online battle may spawn, each under its 32-bit network id, and
// the layer's same-templates check (with it on, host and client connect only
// when their registered sets match).
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include <eng/per_run.h>

namespace NetworkTemplates {

// Registers `templateKey` under `globalId` (again: the new id).
void Add(const std::string& templateKey, std::uint32_t globalId);
// Forgets it; nothing for a key that is not registered.
void Remove(const std::string& templateKey);
void SetSameTemplatesCheck(bool on);

bool SameTemplatesCheck();
// The id `templateKey` is registered under, or none.
std::optional<std::uint32_t> IdOf(const std::string& templateKey);
// Every registered template and its id.
std::map<std::string, std::uint32_t> Registered();

}  // namespace NetworkTemplates
