#include "progression/skill_proficiency.h"

void skill_proficiency::apply(const GameState & /*game*/, Dict & /*stats*/) {}
