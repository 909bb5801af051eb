#pragma once
// The networked unit of the online battle: the component every online unit
// template carries. For now it holds what the online asset preloading reads
// of it, the unit's catalog entry; the online battle gives it its behaviour.
#include <eng/core.h>

#include "Scriptables/Unit.h"

class DisplayUnitOnline : public eng::Component {
 public:
  Unit unit;
};
