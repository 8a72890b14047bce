#include "save/migrations.h"

namespace SaveMigrations {

const std::vector<std::string> &STEPS() {
    static const std::vector<std::string> steps = {
        "v4_migration_ledger",     "growth_points_v1",         "catalogue_crit_scale_v1",
        "catalogue_no_defense_v1", "battery_saver_setting_v1", "skill_lore_gauge_v1",
        "stage_milestones_1028",
    };
    return steps;
}

} // namespace SaveMigrations
