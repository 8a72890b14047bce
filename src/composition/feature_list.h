/*
 * Turns the features' records and the game's own CORE record into compile-time arrays of hooks and
 * single answers. SOURCES puts CORE before FEATURES; flatten() gathers one list from these
 * sources, sorts it by order key and splits it into hooks and their origins, while answer() wants
 * exactly one source to fill a question. Lists and answers kept inside a part of a record go
 * through in_part and in_part_answer, which read a part that is not given as empty. The work is
 * done in constant evaluation, so a shared key, a missing answer or a second answer fails the
 * build, not the game.
 */
#pragma once
// The composition root's one list: every feature once, by its record (`runes::FEATURE`), in the order
// the saved-state check runs their sub-states. Every other list the game walks (the save steps, the
// content documents, the runtimes, the strike hooks, the fight's payouts, the stage finish's steps, the
// stat readers, the tester's grants) is flattened from it here at compile time, sorted by the order keys
// the records carry, and each single question takes the one record that answers it, so adding a
// feature touches its own files and one line of FEATURES.

#include "adventure/adventure_mode_catalog.h"
#include "adventure/adventure_runtime.h"
#include "adventure/adventure_schema.h"
#include "adventure/cinder_mine_schema.h"
#include "adventure/sealed_mine_schema.h"
#include "beasts/beasts.h"
#include "cloud/broadcasts.h"
#include "combat/actor_footprint.h"
#include "combat/boss_knockback.h"
#include "combat/catalogue_skill_runtime.h"
#include "combat/element_affinity.h"
#include "combat/fight_payouts.h"
#include "combat/hero_pace.h"
#include "combat/leader_actors.h"
#include "combat/paperdoll_look.h"
#include "combat/strike_hooks.h"
#include "combat/trial_leave.h"
#include "companions/companion_options.h"
#include "companions/companions_v2.h"
#include "companions/familiars.h"
#include "companions/oath_companions.h"
#include "companions/oath_inscriptions.h"
#include "companions/witness_group_catalog.h"
#include "companions/witness_support.h"
#include "composition/debug_grants.h"
#include "equipment/best_gear.h"
#include "equipment/economy_hooks.h"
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
#include "game/content_documents.h"
#include "game/feature_kit.h"
#include "game/features.h"
#include "game/social_word_content.h"
#include "game/stage_cycles.h"
#include "growth/content_unlocks.h"
#include "growth/drill_ledger.h"
#include "growth/growth_points.h"
#include "growth/growth_runtime.h"
#include "growth/morvane_lore.h"
#include "growth/promotion.h"
#include "growth/sealed_shrine.h"
#include "growth/wardens_garb.h"
#include "growth/wyrmblood.h"
#include "growth/wyrmblood_awakening.h"
#include "hero/build_fingerprint.h"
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
#include "rewards/ash_hour.h"
#include "rewards/discord_reward.h"
#include "rewards/new_path.h"
#include "rewards/playtime_gifts.h"
#include "rewards/share_reward.h"
#include "rewards/stage_finish_steps.h"
#include "save/migrations.h"
#include "save/patch_notes.h"
#include "shop/ad_bonus.h"
#include "shop/ad_gold.h"
#include "shop/ad_items.h"
#include "shop/ad_summons.h"
#include "shop/mailbox.h"
#include "shop/offer_hooks.h"
#include "shop/offers.h"
#include "shop/proposed_economy.h"
#include "shop/quest_summon.h"
#include "shop/shop_goods.h"
#include "shop/summon_milestones.h"
#include "skills/skill_brands.h"
#include "skills/skill_mastery.h"
#include "skills/skill_mods.h"
#include "skills/skill_proficiency.h"
#include "skills/skill_progression.h"
#include "spirits/bound_lanterns.h"
#include "spirits/spirit_stats.h"
#include "spirits/spirit_summon.h"
#include "story/homage.h"
#include "story/quest_progress.h"
#include "story/story_passages.h"
#include "trials/arena_duel.h"
#include "trials/dungeons.h"
#include "trials/morvane_chronicle.h"
#include "trials/raven_errands.h"
#include "trials/stage_milestones.h"
#include "trials/vigil_font.h"
#include "tutorial/help_pages.h"
#include "tutorial/tutorial_catalog.h"
#include "tutorial/tutorial_state.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>

namespace feature_list {

// One line per feature, so adding one is a one-line change.
// clang-format off
inline constexpr const Feature *FEATURES[] = {
    &skill_progression::FEATURE,
    &witness_support::FEATURE,
    &oath_inscriptions::FEATURE,
    &growth_points::FEATURE,
    &promotion::FEATURE,
    &runes::FEATURE,
    &dungeons::FEATURE,
    &morvane_lore::FEATURE,
    &wanted_hunts::FEATURE,
    &memory_tree::FEATURE,
    &familiars::FEATURE,
    &beasts::FEATURE,
    &ad_summons::FEATURE,
    &mailbox::FEATURE,
    &offers::FEATURE,
    &novice_diary::FEATURE,
    &raven_errands::FEATURE,
    &attendance::FEATURE,
    &umbral_orb::FEATURE,
    &sealed_shrine::FEATURE,
    &constellation::FEATURE,
    &morvane_chronicle::FEATURE,
    &shop_goods::FEATURE,
    &share_reward::FEATURE,
    &discord_reward::FEATURE,
    &monthly_event::FEATURE,
    &wyrmblood::FEATURE,
    &vigil_font::FEATURE,
    &skill_brands::FEATURE,
    &skill_mods::FEATURE,
    &skill_stones::FEATURE,
    &skill_mastery::FEATURE,
    &heros_legacy::FEATURE,
    &drill_ledger::FEATURE,
    &engraving::FEATURE,
    &battle_presets::FEATURE,
    &companions_v2::FEATURE,
    &companion_options::FEATURE,
    &guide_quests::FEATURE,
    &quest_board::FEATURE,
    &ad_items::FEATURE,
    &ad_gold::FEATURE,
    &ad_bonus::FEATURE,
    &new_path::FEATURE,
    &patch_notes::FEATURE,
    &playtime_gifts::FEATURE,
    &oath_companions::FEATURE,
    &adventure_schema::FEATURE,
    &seal_mantles::FEATURE,
    &class_summons::FEATURE,
    &sealed_mine_schema::FEATURE,
    &bound_lanterns::FEATURE,
    &proposed_economy::FEATURE,
    &equipment_collection::FEATURE,
    &soul_weapons::FEATURE,
    &quest_summon::FEATURE,
    &regional_essence::FEATURE,
    &tutorial_state::FEATURE,
    &skill_proficiency::FEATURE,
    &spirit_stats::FEATURE,
    &stage_milestones::FEATURE,
};
// clang-format on

// The game's own entries of the lists, placed among the features' by the same keys.
inline constexpr Placed<SaveMigrationStep> CORE_MIGRATIONS[] = {
    {10, SaveMigrations::V4_MIGRATION_LEDGER},
    {30, SaveMigrations::CATALOGUE_CRIT_SCALE},
    {40, SaveMigrations::CATALOGUE_NO_DEFENSE},
    {50, SaveMigrations::BATTERY_SAVER_SETTING},
};
// The keys set the order, not the lines, and the gaps are places a feature's document can take: 70
// is not used here, so a document with that key falls between hero_pace at 60 and the unlock gates
// at 80. A key that a feature's content already holds stops the build. The chapters are listed by
// index, 0 to 8 at keys 670 to 750, so a tenth one in CHAPTER_CONTENT would need its own line
// here.
inline constexpr Placed<ContentDocument> CORE_CONTENT[] = {
    {10, element_affinity::RULES_CONTENT},
    {20, element_affinity::REGIONS_CONTENT},
    {30, boss_knockback::CONTENT},
    {40, leader_actors::CONTENT},
    {50, actor_footprint::CONTENT},
    {60, hero_pace::CONTENT},
    {80, content_unlocks::GATES_CONTENT},
    {90, forge::CONTENT},
    {100, catalogue_stage_drops::CONTENT},
    {110, catalogue_stage_curve::CONTENT},
    {120, stage_equipment_drops::CONTENT},
    {150, construction_tables::ACTIVE_SLOT_PROGRESSION_CONTENT},
    {160, construction_tables::NORMAL_ATTACK_PROFILES_CONTENT},
    {170, construction_tables::ENCOUNTER_FLOW_CONTENT},
    {180, construction_tables::FIELD_CYCLE_CONTENT},
    {190, construction_tables::REGION_QUESTS_CONTENT},
    {290, adventure_mode_catalog::CONTENT},
    {400, stage_drop_reference::CONTENT},
    {430, wardens_garb::CONTENT},
    {480, wyrmblood_awakening::CONTENT},
    {500, summon_milestones::CONTENT},
    {510, best_gear::CONTENT},
    {530, homage::CONTENT},
    {540, story_passages::CONTENT},
    {550, stage_reference_farm::CONTENT},
    {580, paperdoll_look::CONTENT},
    {610, stage_cycles::CONTENT},
    {620, help_pages::CONTENT},
    {630, tutorial_catalog::CONTENT},
    {640, cinder_mine_schema::AREAS_CONTENT},
    {650, cinder_mine_schema::RULES_CONTENT},
    {660, adventure_runtime::ENTRIES_CONTENT},
    {670, adventure_runtime::CHAPTER_CONTENT[0]},
    {680, adventure_runtime::CHAPTER_CONTENT[1]},
    {690, adventure_runtime::CHAPTER_CONTENT[2]},
    {700, adventure_runtime::CHAPTER_CONTENT[3]},
    {710, adventure_runtime::CHAPTER_CONTENT[4]},
    {720, adventure_runtime::CHAPTER_CONTENT[5]},
    {730, adventure_runtime::CHAPTER_CONTENT[6]},
    {740, adventure_runtime::CHAPTER_CONTENT[7]},
    {750, adventure_runtime::CHAPTER_CONTENT[8]},
    {830, witness_group_catalog::CONTENT},
    {870, social_word_content::CONTENT},
    {920, morvane_guide::CONTENT},
};
// The game's own runtimes, made among the features' by the same keys.
inline constexpr Placed<FeatureRuntime> CORE_RUNTIMES[] = {
    {110, story_runtime::RUNTIME},
    {130, feature_kit::plain_runtime<broadcasts::Shelf>()},
    {150, feature_kit::plain_runtime<ash_hour::Switch>()},
    {160, feature_kit::plain_runtime<GrowthQuotes>()},
    {190, feature_kit::plain_runtime<ActingSkillsMemo>()},
};
// The recalculation's reader of the catalogue skills, and the drawer's kinds of the collection and the
// soul weapons, which belong to the game itself.
inline constexpr Placed<StatReader> CORE_STAT_READERS[] = {
    {80, {StatInput::CatalogueSkills, catalogue_skill_runtime::stat_percents}},
};
// Key 30 is left open, so a feature's kind with that key lands between the collection's
// accessories at 20 and the soul weapons at 40 once GEAR_KINDS is flattened.
inline constexpr Placed<best_gear::GearKind> CORE_GEAR_KINDS[] = {
    {10, best_gear::COLLECTION_WEAPON},
    {20, best_gear::COLLECTION_ACCESSORY},
    {40, best_gear::SOUL},
};
// Wraps the kinds in the same part type a feature's record points to, so in_part reads CORE's
// kinds as it reads a feature's.
inline constexpr best_gear::FeatureKinds CORE_BEST_GEAR{.kinds = CORE_GEAR_KINDS};
// The fight's question that no feature answers: the arena's duel runs beside the field.
inline constexpr FeaturePayouts CORE_PAYOUTS{
    .tick_arena = arena_duel::tick,
};
// The offers' questions that no one feature answers: a content gate, and the spirits a summon pays.
inline constexpr FeatureOffers CORE_OFFERS{
    .gate_open = content_unlocks::open,
    .add_spirits = spirit_summon::pay,
};

// The tester panel's grants that reach into several features or edit the game's own keys.
inline constexpr Placed<DebugGrant> CORE_GRANTS[] = {
    {10, {"Lv. +100", [](GameState &g) { return debug_grants::add_level(g, 100); }}},
    {20, {"Lv. 3000", [](GameState &g) { return debug_grants::set_level(g, 3000); }}},
    {30, {"All stages", debug_grants::unlock_stages}},
    {40, {"Gold ×", [](GameState &g) { return debug_grants::add_gold(g, debug_grants::GOLD_GRANT); }}},
    {50,
     {"Diamonds",
      [](GameState &g) { return debug_grants::add_wallet(g, "diamond", debug_grants::DIAMOND_GRANT); }}},
    {60, {"Materials", debug_grants::grant_materials}},
    {70, {"Entries", debug_grants::refill_entries}},
    {110, {"Late unlocks", [](GameState &g) { return debug_grants::grant_late_unlocks(g, false); }}},
    {120, {"Tree full", [](GameState &g) { return debug_grants::grant_late_unlocks(g, true); }}},
    {130, {"All skills", debug_grants::grant_all_skills}},
};
// Shaped as a feature so that flatten() and answer() need no special case for the game's own
// entries. It stays out of FEATURES, so the lists built from FEATURES alone, such as the saved
// sub-states, do not see it. The parts are held by address, which is why CORE_PAYOUTS, CORE_OFFERS
// and CORE_BEST_GEAR are constants at namespace scope and not temporaries. A part left out here,
// such as strikes or economy, reads as not given.
inline constexpr Feature CORE{
    .name = "core",
    .stat_readers = CORE_STAT_READERS,
    .migrations = CORE_MIGRATIONS,
    .content = CORE_CONTENT,
    .runtimes = CORE_RUNTIMES,
    .payouts = &CORE_PAYOUTS,
    .offers = &CORE_OFFERS,
    .grants = CORE_GRANTS,
    .best_gear = &CORE_BEST_GEAR,
};

// The records a list is flattened from: the game's own first, then every feature.
inline constexpr size_t SOURCE_COUNT = std::size(FEATURES) + 1;
// Built by a function because FEATURES is a plain array, which cannot be spliced into another
// array's initialiser.
constexpr std::array<const Feature *, SOURCE_COUNT> sources() {
    // The braces fill slot 0 and leave the other slots null until the loop reaches them.
    std::array<const Feature *, SOURCE_COUNT> all{&CORE};
    // The bound is on i + 1, the slot written: with 61 features SOURCE_COUNT is 62, i runs from 0
    // to 60, and the last feature lands in slot 61.
    for (size_t i = 0; i + 1 < SOURCE_COUNT; ++i)
        all[i + 1] = FEATURES[i];
    return all;
}
// The order of this array decides no list's order, since flatten() sorts by key and refuses ties,
// and answer() accepts a single source.
inline constexpr std::array<const Feature *, SOURCE_COUNT> SOURCES = sources();

// Reached only while a list is flattened at compile time, where calling it stops the build.
inline void two_hooks_of_one_list_share_an_order_key() {}

// Where a flattened hook came from, for the hook-order test.
struct From {
    // The record's name, not the entry's: "core" for the game's own hooks.
    std::string_view feature;
    // The key the hook was sorted by, kept because the flattened hook itself no longer carries it.
    uint16_t order = 0;
    // The entry's own name, which tells apart several hooks that one feature puts in the same
    // list.
    std::string_view name;
};

// Two arrays in step: from[i] tells where hooks[i] came from, so a change that reorders one must
// reorder the other.
template <class Hook, size_t N> struct Flat {
    // Kept apart from the origins so the game can be handed the bare hooks, as the FeatureList and
    // the fight's payouts are.
    std::array<Hook, N> hooks{};
    std::array<From, N> from{};
};

// A list a record holds itself, and one it holds in one of its parts (strikes, payouts, finishes).
template <auto List> constexpr auto own(const Feature &f) {
    // The list is picked by a pointer to member fixed at compile time, so
    // own<&Feature::migrations> is a plain function of a record, the form flatten() takes as Of.
    return f.*List;
}
// The same for a list one step deeper: Part names the record's member that points to a part, and
// List the member inside that part.
template <auto Part, auto List> constexpr auto in_part(const Feature &f) {
    using Span = std::remove_cvref_t<decltype((f.*Part).part->*List)>;
    // Just the chosen side is evaluated, so the pointer of a part that is not given is not
    // followed. The empty list has the same type as a filled one, which lets flatten() learn the
    // entry type from CORE even where CORE lacks the part.
    return (f.*Part).given ? (f.*Part).part->*List : Span{};
}

// Every source's entries of one list, sorted by their keys; two entries sharing a key stop the build,
// so no list's order is left to the order of the records.
template <auto Of> constexpr auto flatten() {
    using Entry = std::remove_cv_t<typename decltype(Of(CORE))::element_type>;
    using Hook = decltype(Entry::hook);
    // A first pass just to count: the arrays below need their size as a constant, so the total
    // cannot be found while filling them. Both passes must walk the same sources through the same
    // Of.
    constexpr size_t N = [] {
        size_t n = 0;
        for (const Feature *f : SOURCES)
            n += Of(*f).size();
        return n;
    }();
    // Entries are value-initialised and then assigned, so an entry type needs a constexpr default
    // state and assignment to be used in a list.
    std::array<Entry, N> entries{};
    // The source of entries[i], held beside it because an entry does not know its record.
    std::array<std::string_view, N> names{};
    size_t n = 0;
    // Copies the lists end to end in source order, so before the sort CORE's entries stand first.
    for (const Feature *f : SOURCES)
        for (const Entry &e : Of(*f)) {
            entries[n] = e;
            // n moves on after both writes, so the entry and its name share one index.
            names[n++] = f->name;
        }
    // Insertion sort by key. CORE's grants end in 70, 110, 120, 130; a feature's grant keyed 80
    // starts behind them, is swapped back past 130, 120 and 110, and stops after 70. Starting at 1
    // makes an empty list or a list of one pass straight through.
    for (size_t i = 1; i < N; ++i)
        for (size_t j = i; j > 0 && entries[j].order < entries[j - 1].order; --j) {
            std::swap(entries[j], entries[j - 1]);
            // The name moves with its entry; without this swap the origins would credit hooks to
            // the wrong features.
            std::swap(names[j], names[j - 1]);
        }
    // Drops the keys from what the game walks and keeps them in the origins.
    Flat<Hook, N> flat{};
    for (size_t i = 0; i < N; ++i) {
        // After the sort, equal keys are neighbours, so comparing each entry with the one before
        // finds a clash anywhere in the list. The function called is not constexpr, so reaching it
        // ends constant evaluation with an error that shows its name.
        if (i > 0 && entries[i].order == entries[i - 1].order)
            two_hooks_of_one_list_share_an_order_key();
        flat.hooks[i] = entries[i].hook;
        // Read from the sorted arrays at the same i as the hook, which keeps the two halves of
        // Flat in step.
        flat.from[i] = {names[i], entries[i].order, entries[i].name};
    }
    return flat;
}

// The one answer to a single question, and the feature that gives it.
template <class Answering> struct Answered {
    // The bare answer, unwrapped from the slot that also tells whether it was given.
    Answering answer{};
    // The name of the record that answered, "core" where the game itself does.
    std::string_view feature;
};

// Reaches a single question's slot inside a part. The slot carries its own given flag, so a record
// can hold the part and still leave this question open.
template <auto Part, auto Slot> constexpr auto in_part_answer(const Feature &f) {
    using Held = std::remove_cvref_t<decltype((f.*Part).part->*Slot)>;
    // A missing part yields an empty slot, which answers() then counts as no answer, the same as a
    // part that leaves the slot unset.
    return (f.*Part).given ? (f.*Part).part->*Slot : Held{};
}

// Counts the sources that fill one slot, CORE included: tick_arena is filled by CORE, so a feature
// that filled it too would raise the count to 2 and stop the build.
template <auto Of> constexpr size_t answers() {
    size_t n = 0;
    for (const Feature *f : SOURCES)
        n += Of(*f).given ? 1 : 0;
    return n;
}

// The compile-time choice of one answer. Moving a question from one feature to another means
// clearing the old slot and filling the new one in the same change, as the build fails at zero and
// at two.
template <auto Of> constexpr auto answer() {
    static_assert(answers<Of>() > 0, "no feature answers one of the game's single questions");
    static_assert(answers<Of>() < 2, "two features answer one of the game's single questions");
    using Answering = decltype(Of(CORE).answer);
    // The checks above leave exactly one match, so the loop writes found once and needs no early
    // exit.
    Answered<Answering> found{};
    for (const Feature *f : SOURCES)
        if (Of(*f).given)
            found = {Of(*f).answer, f->name};
    return found;
}

// CORE holds keys 10, 30, 40 and 50 in this list, so a feature's migration keyed 20 would run
// between the ledger step and the crit scale.
inline constexpr auto MIGRATIONS = flatten<own<&Feature::migrations>>();
// CORE adds nothing here, so these entries come from the features alone; the same holds for the
// load steps and load resets.
inline constexpr auto READ_REPAIRS = flatten<own<&Feature::read_repairs>>();
inline constexpr auto LOAD_STEPS = flatten<own<&Feature::load_steps>>();
inline constexpr auto LOAD_RESETS = flatten<own<&Feature::load_resets>>();
inline constexpr auto NEW_CHARACTER = flatten<own<&Feature::new_character>>();
// A list of its own, not a range of keys in NEW_CHARACTER: keys are compared within one list, so
// the same key may stand in both.
inline constexpr auto NEW_CHARACTER_AFTER_STORY = flatten<own<&Feature::new_character_after_story>>();
inline constexpr auto CONTENT = flatten<own<&Feature::content>>();
// RUNTIME_ERRORS keeps positions in this array, so changing a key here shifts those positions as
// well; both are worked out again at build time.
inline constexpr auto RUNTIMES = flatten<own<&Feature::runtimes>>();
inline constexpr auto RUNTIME_LINKS = flatten<own<&Feature::runtime_links>>();
// CORE leaves 80 to 100 open between "Entries" at 70 and "Late unlocks" at 110, so a feature's
// grants can be placed between the two.
inline constexpr auto GRANTS = flatten<own<&Feature::grants>>();
inline constexpr auto STAT_READERS = flatten<own<&Feature::stat_readers>>();
inline constexpr auto FINGERPRINT_PIECES = flatten<in_part<&Feature::build, &FeatureBuild::pieces>>();
// CORE gives no build part, so exactly one feature has to fill the mount slot.
inline constexpr auto MOUNT = answer<in_part_answer<&Feature::build, &FeatureBuild::mount>>();
inline constexpr auto GEAR_KINDS = flatten<in_part<&Feature::best_gear, &best_gear::FeatureKinds::kinds>>();

// The runtimes that tell content problems, by their place in RUNTIMES, in the order start-up reports
// them; two sharing a key stop the build.
constexpr size_t reporting_runtimes() {
    // Counts first, for the same reason as in flatten(): the result's size is part of its type.
    size_t n = 0;
    for (const FeatureRuntime &runtime : RUNTIMES.hooks)
        n += runtime.reports ? 1 : 0;
    return n;
}

// Makes a second order over the same runtimes. RUNTIMES is sorted by the key of each entry, while
// this sorts the reporting ones by errors_order, so when a runtime is made and when it reports can
// differ.
constexpr std::array<size_t, reporting_runtimes()> runtime_errors() {
    std::array<size_t, reporting_runtimes()> places{};
    size_t n = 0;
    // Stores the index and not the runtime, so the result can still be matched with what stands at
    // that place in RUNTIMES.
    for (size_t i = 0; i < RUNTIMES.hooks.size(); ++i)
        if (RUNTIMES.hooks[i].reports)
            places[n++] = i;
    // Swaps places and leaves RUNTIMES as it is. If the runtimes at 2, 5 and 7 report with
    // errors_order 30, 10 and 20, places goes from 2, 5, 7 to 5, 7, 2.
    for (size_t i = 1; i < places.size(); ++i)
        for (size_t j = i;
             j > 0 && RUNTIMES.hooks[places[j]].errors_order < RUNTIMES.hooks[places[j - 1]].errors_order;
             --j)
            std::swap(places[j], places[j - 1]);
    // Ties matter among the reporting runtimes alone; one that reports nothing is not in places,
    // so its errors_order is not compared.
    for (size_t i = 1; i < places.size(); ++i)
        if (RUNTIMES.hooks[places[i]].errors_order == RUNTIMES.hooks[places[i - 1]].errors_order)
            two_hooks_of_one_list_share_an_order_key();
    return places;
}

inline constexpr auto RUNTIME_ERRORS = runtime_errors();

// The lists and single answers held in the records' parts: each part names its own once, so a list or
// an answer is one line.
namespace strikes {
// The shorthand fixes the part, so a line below names just the list. A template is worked out when
// it is named: a new list in FeatureStrikes is neither flattened nor checked for shared keys until
// a line here uses it.
template <auto List> inline constexpr auto listed = flatten<in_part<&Feature::strikes, List>>();
// The same for single questions; naming one here is what makes the build demand its one answer.
template <auto Slot> inline constexpr auto answered = answer<in_part_answer<&Feature::strikes, Slot>>();
// The late factors on the next line are a separate list, so a key places a hook among its own kind
// and cannot move it from one list to the other.
inline constexpr auto HIT_FACTORS = listed<&FeatureStrikes::hit_factors>;
inline constexpr auto LATE_HIT_FACTORS = listed<&FeatureStrikes::late_hit_factors>;
inline constexpr auto HIT_OPENINGS = listed<&FeatureStrikes::hit_openings>;
inline constexpr auto HIT_RAISES = listed<&FeatureStrikes::hit_raises>;
inline constexpr auto HITS_LANDED = listed<&FeatureStrikes::hits_landed>;
inline constexpr auto GUARD_FACTORS = listed<&FeatureStrikes::guard_factors>;
inline constexpr auto STRIKE_BACKS = listed<&FeatureStrikes::strike_backs>;
inline constexpr auto TALLIES = listed<&FeatureStrikes::tallies>;
inline constexpr auto SWING_CONTACTS = listed<&FeatureStrikes::swing_contacts>;
inline constexpr auto SWINGS_LANDED = listed<&FeatureStrikes::swings_landed>;
inline constexpr auto MOVE_BONUSES = listed<&FeatureStrikes::move_bonuses>;
inline constexpr auto ENEMY_STEPS = listed<&FeatureStrikes::enemy_steps>;
inline constexpr auto ENEMY_CLOCKS = listed<&FeatureStrikes::enemy_clocks>;
inline constexpr auto SPAWN_STEPS = listed<&FeatureStrikes::spawn_steps>;
inline constexpr auto SKILL_TUNINGS = listed<&FeatureStrikes::skill_tunings>;
inline constexpr auto CAST_STEPS = listed<&FeatureStrikes::cast_steps>;
inline constexpr auto MULTI_HIT_STEPS = listed<&FeatureStrikes::multi_hit_steps>;
// CORE has no strikes part, so this and the three answers after it must each come from one
// feature.
inline constexpr auto TAKE_SPIRIT_PLAN = answered<&FeatureStrikes::take_spirit_plan>;
inline constexpr auto COLLECTION_WEAPON = answered<&FeatureStrikes::collection_weapon>;
inline constexpr auto STRIKE_COUNT = answered<&FeatureStrikes::strike_count>;
inline constexpr auto BRAND = answered<&FeatureStrikes::brand>;
} // namespace strikes

namespace payouts {
// The moments of a kill and of a tick are separate lists below. A hook's key orders it within its
// moment, and moving it to another moment means moving it to another list in its record.
template <auto List> inline constexpr auto listed = flatten<in_part<&Feature::payouts, List>>();
template <auto Slot> inline constexpr auto answered = answer<in_part_answer<&Feature::payouts, Slot>>();
inline constexpr auto KILL_BEFORE_DROPS = listed<&FeaturePayouts::kill_before_drops>;
inline constexpr auto KILL_AFTER_DROPS = listed<&FeaturePayouts::kill_after_drops>;
inline constexpr auto KILL_AFTER_XP = listed<&FeaturePayouts::kill_after_xp>;
inline constexpr auto CHEST_CYCLE_CLEARED = listed<&FeaturePayouts::chest_cycle_cleared>;
inline constexpr auto BOSS_FIGHT_START = listed<&FeaturePayouts::boss_fight_start>;
inline constexpr auto TICK_CLOCKS = listed<&FeaturePayouts::tick_clocks>;
inline constexpr auto TICK_FIGHTING = listed<&FeaturePayouts::tick_fighting>;
inline constexpr auto TICK_AFTER_SKILLS = listed<&FeaturePayouts::tick_after_skills>;
inline constexpr auto TICK_BEFORE_REMOVAL = listed<&FeaturePayouts::tick_before_removal>;
inline constexpr auto TICK_AFTER_REMOVAL = listed<&FeaturePayouts::tick_after_removal>;
// From here on the payouts are single answers, so each needs one source, where a list above may be
// empty.
inline constexpr auto SPLINTERS = answered<&FeaturePayouts::splinters>;
inline constexpr auto KILL_COMPANION_BONUS = answered<&FeaturePayouts::kill_companion_bonus>;
inline constexpr auto KILL_ADVERT_MULTIPLIER = answered<&FeaturePayouts::kill_advert_multiplier>;
inline constexpr auto KILL_STAR_GAIN = answered<&FeaturePayouts::kill_star_gain>;
inline constexpr auto KILL_EARN_SIGILS = answered<&FeaturePayouts::kill_earn_sigils>;
inline constexpr auto KILL_GOLD_BONUS = answered<&FeaturePayouts::kill_gold_bonus>;
inline constexpr auto CHEST_SKILL_REWARD = answered<&FeaturePayouts::chest_skill_reward>;
inline constexpr auto CHEST_XP_BONUS = answered<&FeaturePayouts::chest_xp_bonus>;
inline constexpr auto BOSS_ENEMY_DELTA = answered<&FeaturePayouts::boss_enemy_delta>;
inline constexpr auto BOSS_DRESS_TELEGRAPH = answered<&FeaturePayouts::boss_dress_telegraph>;
inline constexpr auto TICK_COUNT_QUEST = answered<&FeaturePayouts::tick_count_quest>;
inline constexpr auto TICK_PROMOTION_RANK = answered<&FeaturePayouts::tick_promotion_rank>;
inline constexpr auto TICK_CHECK_OFFERS = answered<&FeaturePayouts::tick_check_offers>;
// Answered by CORE through CORE_PAYOUTS, so a feature that also sets tick_arena stops the build.
inline constexpr auto TICK_ARENA = answered<&FeaturePayouts::tick_arena>;
} // namespace payouts

namespace finishes {
// No answered beside it, as the stage finish takes lists alone from this part; an empty list is
// allowed.
template <auto List> inline constexpr auto listed = flatten<in_part<&Feature::finishes, List>>();
inline constexpr auto SIDE_MODES = listed<&FeatureFinishes::side_modes>;
inline constexpr auto BEFORE_EXTRAS = listed<&FeatureFinishes::before_extras>;
inline constexpr auto AFTER_EXTRAS = listed<&FeatureFinishes::after_extras>;
} // namespace finishes

namespace economy {
// This part holds questions alone, and CORE gives no economy part, so removing the feature that
// answers one of them breaks the build until another record takes the question over.
template <auto Slot> inline constexpr auto answered = answer<in_part_answer<&Feature::economy, Slot>>();
inline constexpr auto COMPANION_BONUS = answered<&FeatureEconomy::companion_bonus>;
inline constexpr auto COMPANION_TOTALS = answered<&FeatureEconomy::companion_totals>;
inline constexpr auto STAR_GAIN = answered<&FeatureEconomy::star_gain>;
inline constexpr auto RELIC_LEGACY_FACTOR = answered<&FeatureEconomy::relic_legacy_factor>;
inline constexpr auto RELIC_LEGACY_PERCENT = answered<&FeatureEconomy::relic_legacy_percent>;
inline constexpr auto BLADE_EQUIPPED = answered<&FeatureEconomy::blade_equipped>;
inline constexpr auto QUEST_COUNT = answered<&FeatureEconomy::quest_count>;
inline constexpr auto TALISMAN_FRAGMENTS = answered<&FeatureEconomy::talisman_fragments>;
inline constexpr auto OFFLINE_SIGILS = answered<&FeatureEconomy::offline_sigils>;
} // namespace economy

namespace offers {
// CORE gives this part too, but fills two of its slots; the other questions fall to the features,
// and different features may answer different ones.
template <auto Slot> inline constexpr auto answered = answer<in_part_answer<&Feature::offers, Slot>>();
inline constexpr auto RANK = answered<&FeatureOffers::rank>;
// One of CORE's two answers in this part, the content gate's open check.
inline constexpr auto GATE_OPEN = answered<&FeatureOffers::gate_open>;
inline constexpr auto BRAND_OPEN_COUNT = answered<&FeatureOffers::brand_open_count>;
inline constexpr auto MANTLES_DISCOVERED = answered<&FeatureOffers::mantles_discovered>;
inline constexpr auto DIARY_TIER = answered<&FeatureOffers::diary_tier>;
inline constexpr auto DIARY_CURRENT_TIER = answered<&FeatureOffers::diary_current_tier>;
inline constexpr auto DIARY_SCORE = answered<&FeatureOffers::diary_score>;
inline constexpr auto EVENT_PURCHASABLE = answered<&FeatureOffers::event_purchasable>;
inline constexpr auto EVENT_VISIBLE = answered<&FeatureOffers::event_visible>;
inline constexpr auto EVENT_PERIOD_KEY = answered<&FeatureOffers::event_period_key>;
inline constexpr auto EVENT_PERIOD_END = answered<&FeatureOffers::event_period_end>;
inline constexpr auto EVENT_PASS_BOUGHT = answered<&FeatureOffers::event_pass_bought>;
inline constexpr auto EVENT_MELT = answered<&FeatureOffers::event_melt>;
inline constexpr auto EVENT_CURRENCY_ICON = answered<&FeatureOffers::event_currency_icon>;
inline constexpr auto ADD_MOON_WAX = answered<&FeatureOffers::add_moon_wax>;
inline constexpr auto ADD_OATH_SIGILS = answered<&FeatureOffers::add_oath_sigils>;
inline constexpr auto ADD_MANTLES = answered<&FeatureOffers::add_mantles>;
// CORE's other answer, the spirits' payment, so a feature must leave this slot unset.
inline constexpr auto ADD_SPIRITS = answered<&FeatureOffers::add_spirits>;
inline constexpr auto ADD_EQUIPMENT = answered<&FeatureOffers::add_equipment>;
inline constexpr auto CREDIT_DUNGEON_CURRENCY = answered<&FeatureOffers::credit_dungeon_currency>;
inline constexpr auto MANTLE_PORTRAIT = answered<&FeatureOffers::mantle_portrait>;
} // namespace offers

namespace trial_leave {
// CORE has no part here, so the three answers below come from features, each from exactly one.
template <auto Slot> inline constexpr auto answered = answer<in_part_answer<&Feature::trial_leave, Slot>>();
inline constexpr auto BOSS_ATTEMPT = answered<&FeatureTrialLeave::boss_attempt>;
inline constexpr auto BOSS_EVENT = answered<&FeatureTrialLeave::boss_event>;
inline constexpr auto ABANDON_HUNT = answered<&FeatureTrialLeave::abandon_hunt>;
} // namespace trial_leave

} // namespace feature_list
