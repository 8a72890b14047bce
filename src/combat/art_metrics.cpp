/*
 * Keeps the drawing scale and body height of each actor in one constant table and serves it in
 * three forms: the rows themselves, a hashed index for single lookups, and two ordered maps with
 * one column each. Index and maps are derived from the rows on first use and then kept for the
 * rest of the run, so a figure is changed in the table alone. They differ on unknown names: the
 * single lookups answer a default, while the maps simply lack the name and leave the choice to
 * their reader.
 */
#include "combat/art_metrics.h"

#include <unordered_map>

namespace art_metrics {

// The array's size is fixed by `ROW_COUNT`, which has to change with every row added or removed.
// Too small a count does not compile, but too large a one does, and fills the end with rows that
// describe no actor.
const std::array<Row, ROW_COUNT> &ROWS() {
    // Each row is name, scale, body height. Both figures are doubles, so swapping them compiles.
    // The footprint code multiplies them: the four vigil shards share a height of 87 and shrink by
    // scale alone, from 0.85 * 87 = 73.95 through 68.73 and 63.51 to 57.42.
    static constexpr std::array<Row, ROW_COUNT> rows = {{
        // Hero bodies.
        {"arel", 0.75, 56.0},
        {"ira", 0.75, 56.0},
        // First enemies and the minion.
        {"skeleton", 0.73, 85.0},
        {"hound", 0.93, 57.0},
        {"guardian", 0.72, 89.0},
        {"acolyte", 0.72, 87.0},
        {"wraith", 1.2, 27.0},
        // Early bosses.
        {"bell_devourer", 0.79, 118.0},
        {"boss_crypt_sentry", 0.87, 103.0},
        {"ossuary_marshal", 0.75, 121.0},
        {"iron_cantor", 0.75, 120.0},
        // Trial bosses.
        {"trial_ash_effigy", 0.62, 124.0},
        {"trial_gravemonger", 0.66, 148.0},
        {"trial_mother_of_thorns", 0.66, 152.0},
        {"trial_fallen_seraph", 0.66, 149.0},
        {"trial_burrow_maw", 0.94, 105.0},
        {"trial_lord_of_dread", 0.66, 149.0},
        {"trial_hellforge_tyrant", 0.66, 152.0},
        {"trial_morvane_sovereign", 0.74, 152.0},
        {"trial_iron_sexton", 0.9, 116.0},
        {"trial_pale_choirmaster", 0.9, 116.0},
        {"trial_moonsteel_warden", 0.9, 118.0},
        {"trial_drowned_bell_ringer", 0.9, 115.0},
        {"trial_runeglass_oracle", 0.9, 121.0},
        {"trial_gilded_pyre_knight", 0.9, 123.0},
        {"trial_the_unbroken", 0.9, 115.0},
        // Region enemies and bosses.
        {"mire_reedgill", 0.54, 119.0},
        {"mire_fetish", 0.46, 122.0},
        {"mire_shaman", 0.5, 117.0},
        {"blight_wanderer", 0.55, 121.0},
        {"rime_ghoul", 0.54, 118.0},
        {"frost_sentinel", 0.62, 118.0},
        {"crypt_scribe", 0.52, 119.0},
        {"gloamtoad", 0.68, 147.0},
        {"hexmother_ula", 0.66, 150.0},
        {"rootwidow", 1.13, 102.0},
        {"frostfang", 1.13, 76.0},
        {"stitchgut", 0.7, 148.0},
        {"pale_herald", 0.68, 148.0},
        {"breathkeeper", 0.76, 151.0},
        {"unslain_ember", 0.95, 150.0},
        {"vigil_shard", 0.85, 87.0},
        {"vigil_shard_c1", 0.79, 87.0},
        {"vigil_shard_c2", 0.73, 87.0},
        {"vigil_shard_c3", 0.66, 87.0},
        {"kilnlord", 0.95, 152.0},
        // Drill targets.
        {"drill_dummy", 0.85, 97.0},
        {"drill_varn", 0.75, 106.0},
        // Rift bosses.
        {"rift_herald_of_ruin", 0.75, 239.0},
        {"rift_lord_of_greed", 0.75, 238.0},
        {"rift_origin_of_chaos", 0.75, 243.0},
        // World bosses.
        {"wb_fire", 0.75, 234.0},
        {"wb_frost", 0.75, 212.0},
        {"wb_earth", 0.75, 202.0},
        {"wb_storm", 0.75, 231.0},
        // Guild bosses.
        {"gb_warlord", 0.75, 193.0},
        {"gb_hydra", 0.75, 228.0},
        {"gb_lantern", 0.75, 214.0},
        // Further region enemies and bosses.
        {"slag_worker", 0.54, 116.0},
        {"bellows_hunter", 0.54, 118.0},
        {"bellows_heart", 0.68, 242.0},
        {"shadow_strider", 0.54, 114.0},
        {"void_preacher", 0.54, 118.0},
        {"nameless_echo", 0.68, 232.0},
        {"reed_archer", 0.54, 120.0},
        {"mire_mudjaw", 0.54, 119.0},
        {"reed_matron", 0.68, 239.0},
        {"gloom_augur", 0.54, 118.0},
        {"gnomon_sentinel", 0.54, 118.0},
        {"orrery_king", 0.68, 242.0},
        {"orrery_thrall", 0.54, 120.0},
        {"starfall_wretch", 0.54, 114.0},
        {"cave_warden", 0.95, 150.0},
        {"marrow_gleaner", 0.54, 121.0},
        {"sap_stalker", 0.54, 115.0},
        {"rib_warden", 0.54, 124.0},
        {"spore_crone", 0.54, 116.0},
        {"marrow_elder", 0.68, 248.0},
        {"stone_husk", 0.54, 121.0},
        {"rift_runner", 0.54, 121.0},
        {"coffin_sentinel", 0.54, 121.0},
        {"soot_reader", 0.54, 117.0},
        {"chasm_hollow_cantor", 0.52, 121.0},
        {"hellkiln_rivet_slinger", 0.54, 120.0},
        {"hellkiln_furnace_hauler", 0.54, 114.0},
        {"chasm_starless_penitent", 0.54, 116.0},
        // Leaders.
        {"leader_furnace_hauler_overseer", 0.54, 124.0},
        {"leader_starless_penitent_overseer", 0.54, 123.0},
        {"leader_morvane_warden", 0.54, 119.0},
        {"leader_bellows_hunter_overseer", 0.54, 124.0},
        {"leader_bitterreed_marksman", 0.54, 120.0},
        {"leader_bone_bridgewarden", 0.54, 113.0},
        {"leader_breathkeepers_champion", 0.62, 121.0},
        {"leader_catacomb_knight", 0.62, 116.0},
        {"leader_chainwater_channel_warden", 0.54, 119.0},
        {"leader_chillwind_reader", 0.52, 117.0},
        {"leader_choir_mistress", 0.52, 121.0},
        {"leader_coffin_castellan", 0.54, 122.0},
        {"leader_drowned_abbot", 0.55, 122.0},
        {"leader_drowned_gatekeeper", 0.54, 118.0},
        {"leader_elder_mirefire", 0.5, 122.0},
        {"leader_fetish_bloodknife", 0.46, 119.0},
        {"leader_fetish_chieftain", 0.46, 120.0},
        {"leader_gate_sentinel", 0.62, 117.0},
        {"leader_ghoul_packleader", 0.54, 124.0},
        {"leader_glacier_knight_captain", 0.62, 120.0},
        {"leader_gloom_augur_overseer", 0.54, 117.0},
        {"leader_gnawbone", 0.54, 123.0},
        {"leader_gnomon_sentinel_overseer", 0.54, 120.0},
        {"leader_high_scribe_vael", 0.52, 121.0},
        {"leader_hollow_cantor_overseer", 0.54, 118.0},
        {"leader_keeper_of_runes", 0.52, 114.0},
        {"leader_larder_ghoul", 0.54, 120.0},
        {"leader_leech_bloated_wanderer", 0.55, 119.0},
        {"leader_marrow_gleaner_overseer", 0.54, 122.0},
        {"leader_miremarked_wanderer", 0.55, 123.0},
        {"leader_old_mudjaw", 0.54, 119.0},
        {"leader_orrery_thrall_overseer", 0.54, 114.0},
        {"leader_reedgill_tidecaller", 0.54, 123.0},
        {"leader_reedgill_warlord", 0.54, 116.0},
        {"leader_reedknife_lookout", 0.54, 118.0},
        {"leader_reliquary_warden", 0.62, 122.0},
        {"leader_rib_warden_overseer", 0.54, 123.0},
        {"leader_rift_packleader", 0.54, 118.0},
        {"leader_rivet_slinger_overseer", 0.54, 120.0},
        {"leader_sap_stalker_overseer", 0.54, 121.0},
        {"leader_shadow_tear_overseer", 0.54, 114.0},
        {"leader_skullfire_seer", 0.5, 119.0},
        {"leader_slag_worker_overseer", 0.54, 123.0},
        {"leader_sluice_watch_mudjaw", 0.54, 119.0},
        {"leader_soot_precentor", 0.54, 120.0},
        {"leader_sourwater_carrier", 0.55, 117.0},
        {"leader_spire_stalker", 0.54, 111.0},
        {"leader_spore_crone_overseer", 0.54, 122.0},
        {"leader_starfall_wretch_overseer", 0.54, 122.0},
        {"leader_the_last_scribe", 0.52, 118.0},
        {"leader_throne_guard", 0.62, 118.0},
        {"leader_void_preacher_overseer", 0.54, 121.0},
    }};
    return rows;
}

// Matches the exact name, including case, and answers null for an unknown one. The row belongs to
// the static table, so the pointer stays valid for the rest of the run and must not be freed.
const Row *find(std::string_view name) {
    // Filled by the first call only. The keys are views and the values are addresses, both
    // pointing into the static rows, so nothing is copied; this works only because the rows are
    // never moved or rebuilt.
    static const std::unordered_map<std::string_view, const Row *> index = [] {
        std::unordered_map<std::string_view, const Row *> m;
        // The loop variable has to be a reference, since a copy's address would be dead after its
        // turn. `emplace` keeps the first of two rows with the same name, and `column` does
        // likewise, so index and maps agree on a duplicate.
        for (const Row &row : ROWS())
            m.emplace(row.name, &row);
        return m;
    }();
    auto it = index.find(name);
    return it == index.end() ? nullptr : it->second;
}

// "hound" gives 0.93. An unknown name gives the default without any sign of it, so a caller that
// must tell the two apart has to use `find`.
double actor_scale(std::string_view name) {
    const Row *row = find(name);
    return row ? row->scale : DEFAULT_SCALE;
}

// "hound" gives 57. The footprint code does not come through here: it searches its copy of the
// height map and brings its own default.
double body_height(std::string_view name) {
    const Row *row = find(name);
    return row ? row->body_height : DEFAULT_BODY_HEIGHT;
}

namespace {

// One column of the rows by actor name.
std::map<std::string, double, std::less<>> column(double Row::*member) {
    // The member pointer picks the column, so one loop serves both maps. Names are copied into the
    // keys, and the transparent comparison lets readers search with a string view without building
    // a string.
    std::map<std::string, double, std::less<>> m;
    for (const Row &row : ROWS())
        m.emplace(std::string(row.name), row.*member);
    return m;
}

} // namespace

// Built once and returned by reference, which stays valid for the rest of the run;
// `actor_footprint` copies it into its own tables. It has the same names as `ACTOR_SCALES`, so art
// found here has a scale as well.
const std::map<std::string, double, std::less<>> &BODY_HEIGHTS() {
    static const std::map<std::string, double, std::less<>> table = column(&Row::body_height);
    return table;
}

// Its scales are plain factors on the body height, with boss and display enlargement left out; the
// footprint code multiplies those in later.
const std::map<std::string, double, std::less<>> &ACTOR_SCALES() {
    static const std::map<std::string, double, std::less<>> table = column(&Row::scale);
    return table;
}

} // namespace art_metrics
