// The composition root: the one list that names the game's features, in the order each step runs.
// A feature declares its records in its own header; adding one touches its files and a line here.

#include "adventure/adventure_schema.h"
#include "adventure/sealed_mine_schema.h"
#include "beasts/beasts.h"
#include "companions/companion_options.h"
#include "companions/companions_v2.h"
#include "companions/familiars.h"
#include "companions/oath_companions.h"
#include "companions/oath_inscriptions.h"
#include "companions/witness_support.h"
#include "equipment/engraving.h"
#include "equipment/equipment_collection.h"
#include "equipment/regional_essence.h"
#include "equipment/soul_weapons.h"
#include "events/monthly_event.h"
#include "events/novice_diary.h"
#include "game/features.h"
#include "growth/drill_ledger.h"
#include "growth/growth_points.h"
#include "growth/morvane_lore.h"
#include "growth/promotion.h"
#include "growth/sealed_shrine.h"
#include "growth/wyrmblood.h"
#include "mantles/class_summons.h"
#include "mantles/constellation.h"
#include "mantles/memory_tree.h"
#include "mantles/seal_mantles.h"
#include "presets/battle_presets.h"
#include "presets/skill_stones.h"
#include "quests/attendance.h"
#include "quests/guide_quests.h"
#include "quests/quest_board.h"
#include "quests/wanted_hunts.h"
#include "relics/heros_legacy.h"
#include "relics/runes.h"
#include "relics/umbral_orb.h"
#include "rewards/discord_reward.h"
#include "rewards/new_path.h"
#include "rewards/playtime_gifts.h"
#include "rewards/share_reward.h"
#include "save/migrations.h"
#include "save/patch_notes.h"
#include "shop/ad_bonus.h"
#include "shop/ad_gold.h"
#include "shop/ad_items.h"
#include "shop/ad_summons.h"
#include "shop/mailbox.h"
#include "shop/offers.h"
#include "shop/proposed_economy.h"
#include "shop/quest_summon.h"
#include "shop/shop_goods.h"
#include "skills/skill_brands.h"
#include "skills/skill_mastery.h"
#include "skills/skill_mods.h"
#include "skills/skill_proficiency.h"
#include "skills/skill_progression.h"
#include "spirits/bound_lanterns.h"
#include "spirits/spirit_stats.h"
#include "trials/dungeons.h"
#include "trials/morvane_chronicle.h"
#include "trials/raven_errands.h"
#include "trials/stage_milestones.h"
#include "trials/vigil_font.h"
#include "tutorial/tutorial_state.h"

#include <array>

namespace {

// Every feature, once, in the order the saved-state check runs their sub-states (before the core keys;
// the first failure rejects). A feature's stat steps carry their own place in the recalculation.
constexpr Feature FEATURES[] = {
    {skill_progression::SAVED},
    {witness_support::SAVED},
    {oath_inscriptions::SAVED, {&oath_inscriptions::STAT_STEP, &oath_inscriptions::RECOVERY_STAT_STEP}},
    {growth_points::SAVED,
     {&growth_points::TALENT_REFUND_STEP, &growth_points::FLAT_STAT_STEP, &growth_points::SECONDARY_STAT_STEP,
      &growth_points::PERCENT_STAT_STEP}},
    {promotion::SAVED, {&promotion::STAT_STEP}},
    {runes::SAVED, {&runes::STAT_STEP}},
    {dungeons::SAVED},
    {morvane_lore::SAVED},
    {wanted_hunts::SAVED},
    {memory_tree::SAVED, {&memory_tree::STAT_STEP}},
    {familiars::SAVED, {&familiars::STAT_STEP}},
    {beasts::SAVED, {&beasts::STAT_STEP, &beasts::BUFF_STAT_STEP}},
    {ad_summons::SAVED},
    {mailbox::SAVED},
    {offers::SAVED},
    {novice_diary::SAVED},
    {raven_errands::SAVED},
    {attendance::SAVED},
    {umbral_orb::SAVED, {&umbral_orb::STAT_STEP}},
    {sealed_shrine::SAVED, {&sealed_shrine::STAT_STEP}},
    {constellation::SAVED, {&constellation::STAT_STEP, &constellation::AMPLIFY_STAT_STEP}},
    {morvane_chronicle::SAVED},
    {shop_goods::SAVED},
    {share_reward::SAVED},
    {discord_reward::SAVED},
    {monthly_event::SAVED},
    {wyrmblood::SAVED},
    {vigil_font::SAVED, {&vigil_font::STAT_STEP}},
    {skill_brands::SAVED},
    {skill_mods::SAVED, {&skill_mods::STAT_STEP}},
    {skill_stones::SAVED},
    {skill_mastery::SAVED, {&skill_mastery::STAT_STEP}},
    {heros_legacy::SAVED},
    {drill_ledger::SAVED},
    {engraving::SAVED},
    {battle_presets::SAVED},
    {companions_v2::SAVED, {&companions_v2::STAT_STEP}},
    {companion_options::SAVED, {&companion_options::STAT_STEP}},
    {guide_quests::SAVED},
    {quest_board::SAVED},
    {ad_items::SAVED},
    {ad_gold::SAVED},
    {ad_bonus::SAVED},
    {new_path::SAVED},
    {patch_notes::SAVED},
    {playtime_gifts::SAVED},
    {oath_companions::SAVED, {&oath_companions::STAT_STEP}},
    {adventure_schema::SAVED},
    {seal_mantles::SAVED, {&seal_mantles::STAT_STEP}},
    {class_summons::SAVED},
    {sealed_mine_schema::SAVED},
    {bound_lanterns::SAVED},
    {proposed_economy::SAVED},
    {equipment_collection::SAVED},
    {soul_weapons::SAVED},
    {quest_summon::SAVED},
    {regional_essence::SAVED},
    {tutorial_state::SAVED},
    {{}, {&skill_proficiency::STAT_STEP}},
    {{}, {&spirit_stats::STAT_STEP}},
};

constexpr size_t SAVED_COUNT = [] {
    size_t n = 0;
    for (const Feature &f : FEATURES)
        n += f.saved.key.empty() ? 0 : 1;
    return n;
}();

constexpr std::array<SavedFeature, SAVED_COUNT> SAVED = [] {
    std::array<SavedFeature, SAVED_COUNT> out{};
    size_t n = 0;
    for (const Feature &f : FEATURES)
        if (!f.saved.key.empty())
            out[n++] = f.saved;
    return out;
}();

// Every migration step, in the order they apply.
constexpr SaveMigrationStep MIGRATIONS[] = {
    SaveMigrations::V4_MIGRATION_LEDGER,   growth_points::MIGRATION,
    SaveMigrations::CATALOGUE_CRIT_SCALE,  SaveMigrations::CATALOGUE_NO_DEFENSE,
    SaveMigrations::BATTERY_SAVER_SETTING, skill_proficiency::LORE_GAUGE_MIGRATION,
    stage_milestones::MIGRATION,
};

constexpr SaveReadRepair READ_REPAIRS[] = {
    equipment_collection::READ_REPAIR, growth_points::READ_REPAIR, skill_mods::READ_REPAIR,
    skill_stones::READ_REPAIR,         wanted_hunts::READ_REPAIR,  seal_mantles::READ_REPAIR,
    battle_presets::READ_REPAIR,       novice_diary::READ_REPAIR,  memory_tree::READ_REPAIR,
};

constexpr LoadStep LOAD_STEPS[] = {
    equipment_collection::LOAD_STEP,
    regional_essence::LOAD_STEP,
};

constexpr LoadStep LOAD_RESETS[] = {
    quest_board::LOAD_RESET,
};

constexpr FeatureList LIST{FEATURES, SAVED, MIGRATIONS, READ_REPAIRS, LOAD_STEPS, LOAD_RESETS};

} // namespace

const FeatureList &shipped_features() {
    return LIST;
}
