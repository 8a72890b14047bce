#include "progression/skill_mastery.h"

void skill_mastery::apply_stats(Dict & /*stats*/, const Dict & /*state*/) {}
