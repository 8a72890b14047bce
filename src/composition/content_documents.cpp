// The content documents the features own, in the order the content database loads them, and the
// steps of its load that belong to the fight's catalogues.

#include "game/content_documents.h"
#include "adventure/adventure_mode_catalog.h"
#include "adventure/adventure_runtime.h"
#include "adventure/cinder_mine_schema.h"
#include "beasts/beasts.h"
#include "combat/actor_footprint.h"
#include "combat/boss_knockback.h"
#include "combat/catalogue_skill_runtime.h"
#include "combat/element_affinity.h"
#include "combat/hero_pace.h"
#include "combat/ice_binding_plan.h"
#include "combat/leader_actors.h"
#include "combat/paperdoll_look.h"
#include "companions/companion_options.h"
#include "companions/companions_v2.h"
#include "companions/familiars.h"
#include "companions/oath_companions.h"
#include "companions/witness_group_catalog.h"
#include "equipment/best_gear.h"
#include "equipment/engraving.h"
#include "equipment/equipment_collection.h"
#include "equipment/forge.h"
#include "equipment/regional_essence.h"
#include "equipment/soul_weapons.h"
#include "equipment/stage_drop_reference.h"
#include "equipment/stage_equipment_drops.h"
#include "equipment/stage_reference_farm.h"
#include "events/monthly_event.h"
#include "events/morvane_guide.h"
#include "events/novice_diary.h"
#include "game/catalogue_stage_curve.h"
#include "game/catalogue_stage_drops.h"
#include "game/construction_tables.h"
#include "game/social_word_content.h"
#include "game/stage_cycles.h"
#include "growth/content_unlocks.h"
#include "growth/drill_ledger.h"
#include "growth/growth_points.h"
#include "growth/morvane_lore.h"
#include "growth/promotion.h"
#include "growth/wardens_garb.h"
#include "growth/wyrmblood.h"
#include "growth/wyrmblood_awakening.h"
#include "mantles/class_summons.h"
#include "mantles/constellation.h"
#include "mantles/memory_tree.h"
#include "mantles/seal_mantles.h"
#include "presets/skill_stones.h"
#include "quests/attendance.h"
#include "quests/guide_quests.h"
#include "quests/quest_board.h"
#include "quests/wanted_hunts.h"
#include "relics/heros_legacy.h"
#include "relics/runes.h"
#include "relics/umbral_orb.h"
#include "save/patch_notes.h"
#include "shop/ad_gold.h"
#include "shop/offers.h"
#include "shop/proposed_economy.h"
#include "shop/quest_summon.h"
#include "shop/summon_milestones.h"
#include "skills/skill_brands.h"
#include "skills/skill_mastery.h"
#include "skills/skill_mods.h"
#include "skills/skill_progression.h"
#include "spirits/bound_lanterns.h"
#include "spirits/spirit_stats.h"
#include "story/homage.h"
#include "story/story_passages.h"
#include "trials/dungeons.h"
#include "trials/morvane_chronicle.h"
#include "trials/raven_errands.h"
#include "trials/vigil_font.h"
#include "tutorial/help_pages.h"
#include "tutorial/tutorial_catalog.h"

namespace {

constexpr ContentDocument DOCUMENTS[] = {
    element_affinity::RULES_CONTENT,
    element_affinity::REGIONS_CONTENT,
    boss_knockback::CONTENT,
    leader_actors::CONTENT,
    actor_footprint::CONTENT,
    hero_pace::CONTENT,
    soul_weapons::CONTENT,
    content_unlocks::GATES_CONTENT,
    forge::CONTENT,
    catalogue_stage_drops::CONTENT,
    catalogue_stage_curve::CONTENT,
    stage_equipment_drops::CONTENT,
    regional_essence::CONTENT,
    quest_summon::CONTENT,
    construction_tables::ACTIVE_SLOT_PROGRESSION_CONTENT,
    construction_tables::NORMAL_ATTACK_PROFILES_CONTENT,
    construction_tables::ENCOUNTER_FLOW_CONTENT,
    construction_tables::FIELD_CYCLE_CONTENT,
    construction_tables::REGION_QUESTS_CONTENT,
    dungeons::CONTENT,
    dungeons::TABLES_CONTENT,
    growth_points::CONTENT,
    drill_ledger::CONTENT,
    heros_legacy::CONTENT,
    memory_tree::CONTENT,
    constellation::CONTENT,
    morvane_lore::CONTENT,
    wanted_hunts::CONTENT,
    adventure_mode_catalog::CONTENT,
    skill_mods::CONTENT,
    skill_progression::CONTENT,
    skill_brands::CONTENT,
    skill_stones::CONTENT,
    skill_mastery::CONTENT,
    skill_mastery::TREE_CONTENT,
    beasts::CONTENT,
    beasts::RIDES_CONTENT,
    companion_options::LOOKS_CONTENT,
    companions_v2::CONTENT,
    stage_drop_reference::CONTENT,
    promotion::RANKS_CONTENT,
    promotion::TRIALS_CONTENT,
    wardens_garb::CONTENT,
    runes::CONTENT,
    umbral_orb::CONTENT,
    vigil_font::CONTENT,
    wyrmblood::CONTENT,
    wyrmblood_awakening::CONTENT,
    familiars::CONTENT,
    summon_milestones::CONTENT,
    best_gear::CONTENT,
    ad_gold::CONTENT,
    homage::CONTENT,
    story_passages::CONTENT,
    stage_reference_farm::CONTENT,
    proposed_economy::CONTENT,
    engraving::CONTENT,
    paperdoll_look::CONTENT,
    equipment_collection::CONTENT,
    offers::CONTENT,
    stage_cycles::CONTENT,
    help_pages::CONTENT,
    tutorial_catalog::CONTENT,
    cinder_mine_schema::AREAS_CONTENT,
    cinder_mine_schema::RULES_CONTENT,
    adventure_runtime::ENTRIES_CONTENT,
    adventure_runtime::CHAPTER_CONTENT[0],
    adventure_runtime::CHAPTER_CONTENT[1],
    adventure_runtime::CHAPTER_CONTENT[2],
    adventure_runtime::CHAPTER_CONTENT[3],
    adventure_runtime::CHAPTER_CONTENT[4],
    adventure_runtime::CHAPTER_CONTENT[5],
    adventure_runtime::CHAPTER_CONTENT[6],
    adventure_runtime::CHAPTER_CONTENT[7],
    adventure_runtime::CHAPTER_CONTENT[8],
    bound_lanterns::CONTENT,
    bound_lanterns::LEVEL_COSTS_CONTENT,
    spirit_stats::CONTENT,
    seal_mantles::CONTENT,
    class_summons::CONTENT,
    seal_mantles::AWAKENING_CONTENT,
    oath_companions::CONTENT,
    witness_group_catalog::CONTENT,
    quest_board::CONTENT,
    morvane_chronicle::CONTENT,
    raven_errands::CONTENT,
    social_word_content::CONTENT,
    patch_notes::CONTENT,
    attendance::CONTENT,
    guide_quests::CONTENT,
    monthly_event::CONTENT,
    morvane_guide::CONTENT,
    novice_diary::CONTENT,
};

constexpr ContentDocumentList CONTENT_DOCUMENTS{
    DOCUMENTS,
    ContentCatalogueSteps{
        catalogue_skill_runtime::merge_into,
        catalogue_skill_runtime::has_skill,
        element_affinity::check_content,
        element_affinity::normalize,
        ice_binding_plan::earned_boundary,
    },
    ContentGrowthSteps{
        [](const ContentDB &db) { return morvane_lore::death_strike_max(db); },
    },
    ContentBossSteps{promotion::add_trial_bosses},
};

} // namespace

const ContentDocumentList &shipped_content_documents() {
    return CONTENT_DOCUMENTS;
}
