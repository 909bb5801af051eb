/*
 * Gives each object its life token and a unique id.
 */
#include "eng/object.h"

namespace eng {
namespace {
std::uint64_t gNextId = 1;
}
Object::Object() : life_(std::make_shared<detail::Life>()), id_(gNextId++) {}
Object::~Object() { MarkDead(); }
}  // namespace eng
