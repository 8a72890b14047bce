// The composition root: the one list that names the game's features, in the order each step runs.
// A feature declares its records in its own header; adding one touches its files and a line here.

#include "economy/ad_bonus.h"
#include "economy/ad_gold.h"
#include "economy/ad_items.h"
#include "economy/ad_summons.h"
#include "economy/discord_reward.h"
#include "economy/engraving.h"
#include "economy/equipment_collection.h"
#include "economy/mailbox.h"
#include "economy/new_path.h"
#include "economy/offers.h"
#include "economy/playtime_gifts.h"
#include "economy/proposed_economy.h"
#include "economy/quest_summon.h"
#include "economy/regional_essence.h"
#include "economy/share_reward.h"
#include "economy/shop_goods.h"
#include "economy/soul_weapons.h"
#include "game/features.h"
#include "progression/adventure_schema.h"
#include "progression/attendance.h"
#include "progression/battle_presets.h"
#include "progression/beasts.h"
#include "progression/bound_lanterns.h"
#include "progression/class_summons.h"
#include "progression/companion_options.h"
#include "progression/companions_v2.h"
#include "progression/constellation.h"
#include "progression/drill_ledger.h"
#include "progression/dungeons.h"
#include "progression/familiars.h"
#include "progression/growth_points.h"
#include "progression/guide_quests.h"
#include "progression/heros_legacy.h"
#include "progression/memory_tree.h"
#include "progression/monthly_event.h"
#include "progression/morvane_chronicle.h"
#include "progression/morvane_lore.h"
#include "progression/novice_diary.h"
#include "progression/oath_companions.h"
#include "progression/oath_inscriptions.h"
#include "progression/promotion.h"
#include "progression/quest_board.h"
#include "progression/raven_errands.h"
#include "progression/runes.h"
#include "progression/seal_mantles.h"
#include "progression/sealed_mine_schema.h"
#include "progression/sealed_shrine.h"
#include "progression/skill_brands.h"
#include "progression/skill_mastery.h"
#include "progression/skill_mods.h"
#include "progression/skill_proficiency.h"
#include "progression/skill_progression.h"
#include "progression/skill_stones.h"
#include "progression/stage_milestones.h"
#include "progression/umbral_orb.h"
#include "progression/vigil_font.h"
#include "progression/wanted_hunts.h"
#include "progression/witness_support.h"
#include "progression/wyrmblood.h"
#include "save/migrations.h"
#include "save/patch_notes.h"

namespace {

// The saved-state check runs these before the core keys, in this order; the first failure rejects.
constexpr SavedFeature SAVED[] = {
    skill_progression::SAVED, witness_support::SAVED,   oath_inscriptions::SAVED,
    growth_points::SAVED,     promotion::SAVED,         runes::SAVED,
    dungeons::SAVED,          morvane_lore::SAVED,      wanted_hunts::SAVED,
    memory_tree::SAVED,       familiars::SAVED,         beasts::SAVED,
    ad_summons::SAVED,        mailbox::SAVED,           offers::SAVED,
    novice_diary::SAVED,      raven_errands::SAVED,     attendance::SAVED,
    umbral_orb::SAVED,        sealed_shrine::SAVED,     constellation::SAVED,
    morvane_chronicle::SAVED, shop_goods::SAVED,        share_reward::SAVED,
    discord_reward::SAVED,    monthly_event::SAVED,     wyrmblood::SAVED,
    vigil_font::SAVED,        skill_brands::SAVED,      skill_mods::SAVED,
    skill_stones::SAVED,      skill_mastery::SAVED,     heros_legacy::SAVED,
    drill_ledger::SAVED,      engraving::SAVED,         battle_presets::SAVED,
    companions_v2::SAVED,     companion_options::SAVED, guide_quests::SAVED,
    quest_board::SAVED,       ad_items::SAVED,          ad_gold::SAVED,
    ad_bonus::SAVED,          new_path::SAVED,          patch_notes::SAVED,
    playtime_gifts::SAVED,    oath_companions::SAVED,   adventure_schema::SAVED,
    seal_mantles::SAVED,      class_summons::SAVED,     sealed_mine_schema::SAVED,
    bound_lanterns::SAVED,    proposed_economy::SAVED,  equipment_collection::SAVED,
    soul_weapons::SAVED,      quest_summon::SAVED,      regional_essence::SAVED,
};

// Every migration step, in the order they apply.
constexpr SaveMigrationStep MIGRATIONS[] = {
    SaveMigrations::V4_MIGRATION_LEDGER,   growth_points::MIGRATION,
    SaveMigrations::CATALOGUE_CRIT_SCALE,  SaveMigrations::CATALOGUE_NO_DEFENSE,
    SaveMigrations::BATTERY_SAVER_SETTING, skill_proficiency::LORE_GAUGE_MIGRATION,
    stage_milestones::MIGRATION,
};

constexpr SaveReadRepair READ_REPAIRS[] = {
    equipment_collection::READ_REPAIR,
};

constexpr LoadStep LOAD_STEPS[] = {
    equipment_collection::LOAD_STEP,
    regional_essence::LOAD_STEP,
};

constexpr LoadStep LOAD_RESETS[] = {
    quest_board::LOAD_RESET,
};

constexpr FeatureList FEATURES{SAVED, MIGRATIONS, READ_REPAIRS, LOAD_STEPS, LOAD_RESETS};

} // namespace

const FeatureList &shipped_features() {
    return FEATURES;
}
