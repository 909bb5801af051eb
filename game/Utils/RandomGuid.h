#pragma once
// New random GUIDs in their standard text form, drawn from the engine's game
// stream so a run seeded alike makes the same GUIDs (tests, the simulator).
//
//   RandomGuid::NewText()  ->  "3f2b8c1e-9d4a-4e7b-a1c2-5d6e7f809a1b"
//
// Guarantees: 36 characters, lower-case hexadecimal digits in groups of
// 8-4-4-4-12 separated by "-", version 4 and the RFC 4122 variant; four draws
// of 32 bits from eng::Random::Game() per GUID.
#include <string>

namespace RandomGuid {

std::string NewText();

}  // namespace RandomGuid
