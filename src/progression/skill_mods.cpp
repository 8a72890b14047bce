#include "progression/skill_mods.h"

void skill_mods::apply_stats(const GameState & /*game*/, Dict & /*stats*/) {}
