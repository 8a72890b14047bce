#pragma once
// The quest summon's small content shared by its tests: three boss tasks, chests in fives, a Diamond
// cap of 1,000 and a weapon summon of one or ten whose epic pity is 10.

#include "shop/quest_summon.h"

namespace quest_summon_test {

inline quest_summon::Content small_content() {
    quest_summon::Content c;
    c.loaded = true;
    c.main_stage_count = 3;
    c.first_chest_reward = 50;
    c.first_soul_reward = 100;
    c.main_reward = 20;
    c.repeat_chests = 5;
    c.repeat_reward = 30;
    c.diamond_cap = 1000;
    c.summon.epic_pity = 10;
    c.summon.counts = {1, 10};
    return c;
}

} // namespace quest_summon_test
