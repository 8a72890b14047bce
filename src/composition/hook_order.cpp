/*
 * Writes the shipped feature lists out as one text, a line for each entry, to show which feature
 * sits where in each list. Lists of many hooks go through flat_lines, which hands each entry to
 * line; slots with a single answering feature go through answer_line. Saved keys, stat steps and
 * runtime errors have their own loops, because their number or name comes from elsewhere. All of
 * them append to the same string, so the order of the calls is the order of the text. The listed
 * hooks are not run: only their names, orders and labels are read.
 */
#include "composition/hook_order.h"
#include "composition/feature_list.h"

#include <string_view>

namespace {

// Indexed by the numeric value of a step's point, so the names must stand in the order of those
// values: value 0 reads "character", value 3 "relics". Too many names fail to compile, but too few
// leave empty names at the end without an error.
constexpr std::string_view STAT_POINT_NAMES[STAT_POINTS] = {
    "character",  "skills",   "base",    "relics",        "equipment", "trees",
    "companions", "recovery", "bonuses", "skill_bonuses", "promotion", "final",
};

// With list "saved", order 2, feature "bag" and detail "items" this appends "saved: 2 bag items"
// and a newline.
void line(std::string &out, std::string_view list, uint16_t order, std::string_view feature,
          std::string_view detail = {}) {
    out.append(list).append(": ").append(std::to_string(order)).append(" ").append(feature);
    // The space belongs to the detail, so a line without one ends right after the feature name,
    // with no trailing blank.
    if (!detail.empty())
        out.append(" ").append(detail);
    out.push_back('\n');
}

// hooks and from are read side by side: entry i of from tells the order, feature and optional name
// of hook i. Entries are printed as they stand, with no sorting here, and a list of length zero
// adds nothing to the text.
template <class Hook, size_t N, class Detail>
void flat_lines(std::string &out, std::string_view list, const feature_list::Flat<Hook, N> &flat,
                Detail detail) {
    for (size_t i = 0; i < N; ++i) {
        // An owned string, because the entry's name may be joined on below. The explicit
        // construction also lets detail return a string_view, which does not turn into a string by
        // itself.
        std::string named(detail(flat.hooks[i]));
        // Detail "a" and name "b" give "a b"; with either one empty the other stands alone, so no
        // stray space gets in.
        if (!flat.from[i].name.empty())
            named.append(named.empty() ? "" : " ").append(flat.from[i].name);
        line(out, list, flat.from[i].order, flat.from[i].feature, named);
    }
}

// For hooks with nothing of their own to show: the empty detail leaves just the entry's name, if
// it has one, after the feature.
template <class Hook, size_t N>
void flat_lines(std::string &out, std::string_view list, const feature_list::Flat<Hook, N> &flat) {
    flat_lines(out, list, flat, [](const Hook &) { return std::string_view(); });
}

// One feature fills the slot, so there is no order to print: slot "build.mount" answered by "bag"
// reads "answer.build.mount: bag".
template <class Answering>
void answer_line(std::string &out, std::string_view slot, const feature_list::Answered<Answering> &answered) {
    out.append("answer.").append(slot).append(": ").append(answered.feature).push_back('\n');
}

std::string_view kill_lap(const KillPayout &payout) {
    return payout.lap;
}

} // namespace

// Each list is named here by hand, so a new list in feature_list stays out of the text until it
// gets a call of its own. Moving a call changes the text but not the order in which the game runs
// its hooks.
std::string shipped_hook_order() {
    namespace fl = feature_list;
    std::string out;
    // Saved keys carry no order number, so they are counted here. The count goes up only for a
    // feature that has a key: key, no key, key gives 1 and 2, without a gap.
    uint16_t place = 0;
    for (const Feature *feature : fl::FEATURES)
        if (!feature->saved.key.empty())
            line(out, "saved", ++place, feature->name, feature->saved.key);
    // The point becomes part of the list name, so a step at value 3 is listed under
    // "stat_steps.relics". The joined name is a temporary that lives until line returns, long
    // enough for the view taken of it.
    for (const StatStep &step : shipped_stat_hooks().steps)
        line(out, std::string("stat_steps.").append(STAT_POINT_NAMES[size_t(step.at)]), step.order,
             step.name);
    flat_lines(out, "stat_readers", fl::STAT_READERS);
    flat_lines(out, "fingerprint_pieces", fl::FINGERPRINT_PIECES,
               [](const FingerprintPiece &p) { return p.key; });
    answer_line(out, "build.mount", fl::MOUNT);
    flat_lines(out, "best_gear_kinds", fl::GEAR_KINDS, [](const best_gear::GearKind &k) { return k.kind; });
    flat_lines(out, "migrations", fl::MIGRATIONS, [](const SaveMigrationStep &s) { return s.id; });
    flat_lines(out, "read_repairs", fl::READ_REPAIRS);
    flat_lines(out, "load_steps", fl::LOAD_STEPS);
    flat_lines(out, "load_resets", fl::LOAD_RESETS);
    flat_lines(out, "new_character", fl::NEW_CHARACTER);
    flat_lines(out, "new_character_after_story", fl::NEW_CHARACTER_AFTER_STORY);
    flat_lines(out, "content", fl::CONTENT, [](const ContentDocument &d) { return d.path; });
    // This is also the order in which FeatureRuntimes makes the runtimes; it destroys them from
    // the last line up.
    flat_lines(out, "runtimes", fl::RUNTIMES, [](const FeatureRuntime &r) { return r.slot; });
    // RUNTIME_ERRORS holds positions in RUNTIMES, walked just as FeatureRuntimes::errors does: if
    // it began 2, 0, the third runtime would be printed first. The number shown is errors_order,
    // not the order used in the "runtimes" lines above.
    for (size_t i : fl::RUNTIME_ERRORS)
        line(out, "runtime_errors", fl::RUNTIMES.hooks[i].errors_order, fl::RUNTIMES.from[i].feature,
             fl::RUNTIMES.hooks[i].slot);
    // The GameParts constructor runs these in the same order, once its runtimes, economy, fight
    // and saver exist.
    flat_lines(out, "runtime_links", fl::RUNTIME_LINKS);
    flat_lines(out, "grants", fl::GRANTS, [](const DebugGrant &g) { return g.label; });

    namespace st = fl::strikes;
    flat_lines(out, "strikes.hit_factors", st::HIT_FACTORS);
    flat_lines(out, "strikes.late_hit_factors", st::LATE_HIT_FACTORS);
    flat_lines(out, "strikes.hit_openings", st::HIT_OPENINGS);
    flat_lines(out, "strikes.hit_raises", st::HIT_RAISES);
    flat_lines(out, "strikes.hits_landed", st::HITS_LANDED);
    flat_lines(out, "strikes.guard_factors", st::GUARD_FACTORS);
    flat_lines(out, "strikes.strike_backs", st::STRIKE_BACKS);
    flat_lines(out, "strikes.tallies", st::TALLIES);
    flat_lines(out, "strikes.swing_contacts", st::SWING_CONTACTS);
    flat_lines(out, "strikes.swings_landed", st::SWINGS_LANDED);
    flat_lines(out, "strikes.move_bonuses", st::MOVE_BONUSES);
    flat_lines(out, "strikes.enemy_steps", st::ENEMY_STEPS);
    flat_lines(out, "strikes.enemy_clocks", st::ENEMY_CLOCKS);
    flat_lines(out, "strikes.spawn_steps", st::SPAWN_STEPS);
    flat_lines(out, "strikes.skill_tunings", st::SKILL_TUNINGS);
    flat_lines(out, "strikes.cast_steps", st::CAST_STEPS);
    flat_lines(out, "strikes.multi_hit_steps", st::MULTI_HIT_STEPS);
    answer_line(out, "strikes.take_spirit_plan", st::TAKE_SPIRIT_PLAN);
    answer_line(out, "strikes.collection_weapon", st::COLLECTION_WEAPON);
    answer_line(out, "strikes.strike_count", st::STRIKE_COUNT);
    answer_line(out, "strikes.brand", st::BRAND);

    namespace pay = fl::payouts;
    // The three kill lists pass kill_lap, so each line shows the payout's lap ahead of the entry's
    // name.
    flat_lines(out, "payouts.kill_before_drops", pay::KILL_BEFORE_DROPS, kill_lap);
    flat_lines(out, "payouts.kill_after_drops", pay::KILL_AFTER_DROPS, kill_lap);
    flat_lines(out, "payouts.kill_after_xp", pay::KILL_AFTER_XP, kill_lap);
    flat_lines(out, "payouts.chest_cycle_cleared", pay::CHEST_CYCLE_CLEARED);
    flat_lines(out, "payouts.boss_fight_start", pay::BOSS_FIGHT_START);
    flat_lines(out, "payouts.tick_clocks", pay::TICK_CLOCKS);
    flat_lines(out, "payouts.tick_fighting", pay::TICK_FIGHTING);
    flat_lines(out, "payouts.tick_after_skills", pay::TICK_AFTER_SKILLS);
    flat_lines(out, "payouts.tick_before_removal", pay::TICK_BEFORE_REMOVAL);
    flat_lines(out, "payouts.tick_after_removal", pay::TICK_AFTER_REMOVAL);
    answer_line(out, "payouts.splinters", pay::SPLINTERS);
    answer_line(out, "payouts.kill_companion_bonus", pay::KILL_COMPANION_BONUS);
    answer_line(out, "payouts.kill_advert_multiplier", pay::KILL_ADVERT_MULTIPLIER);
    answer_line(out, "payouts.kill_star_gain", pay::KILL_STAR_GAIN);
    answer_line(out, "payouts.kill_earn_sigils", pay::KILL_EARN_SIGILS);
    answer_line(out, "payouts.kill_gold_bonus", pay::KILL_GOLD_BONUS);
    answer_line(out, "payouts.chest_skill_reward", pay::CHEST_SKILL_REWARD);
    answer_line(out, "payouts.chest_xp_bonus", pay::CHEST_XP_BONUS);
    answer_line(out, "payouts.boss_enemy_delta", pay::BOSS_ENEMY_DELTA);
    answer_line(out, "payouts.boss_dress_telegraph", pay::BOSS_DRESS_TELEGRAPH);
    answer_line(out, "payouts.tick_count_quest", pay::TICK_COUNT_QUEST);
    answer_line(out, "payouts.tick_promotion_rank", pay::TICK_PROMOTION_RANK);
    answer_line(out, "payouts.tick_check_offers", pay::TICK_CHECK_OFFERS);
    answer_line(out, "payouts.tick_arena", pay::TICK_ARENA);

    namespace fin = fl::finishes;
    flat_lines(out, "finishes.side_modes", fin::SIDE_MODES);
    flat_lines(out, "finishes.before_extras", fin::BEFORE_EXTRAS);
    flat_lines(out, "finishes.after_extras", fin::AFTER_EXTRAS);

    namespace offer = fl::offers;
    // These slots hold single answers only, so the lines have no numbers and their sequence is
    // simply that of the calls.
    answer_line(out, "offers.rank", offer::RANK);
    answer_line(out, "offers.gate_open", offer::GATE_OPEN);
    answer_line(out, "offers.brand_open_count", offer::BRAND_OPEN_COUNT);
    answer_line(out, "offers.mantles_discovered", offer::MANTLES_DISCOVERED);
    answer_line(out, "offers.diary_tier", offer::DIARY_TIER);
    answer_line(out, "offers.diary_current_tier", offer::DIARY_CURRENT_TIER);
    answer_line(out, "offers.diary_score", offer::DIARY_SCORE);
    answer_line(out, "offers.event_purchasable", offer::EVENT_PURCHASABLE);
    answer_line(out, "offers.event_visible", offer::EVENT_VISIBLE);
    answer_line(out, "offers.event_period_key", offer::EVENT_PERIOD_KEY);
    answer_line(out, "offers.event_period_end", offer::EVENT_PERIOD_END);
    answer_line(out, "offers.event_pass_bought", offer::EVENT_PASS_BOUGHT);
    answer_line(out, "offers.event_melt", offer::EVENT_MELT);
    answer_line(out, "offers.event_currency_icon", offer::EVENT_CURRENCY_ICON);
    answer_line(out, "offers.add_moon_wax", offer::ADD_MOON_WAX);
    answer_line(out, "offers.add_oath_sigils", offer::ADD_OATH_SIGILS);
    answer_line(out, "offers.add_mantles", offer::ADD_MANTLES);
    answer_line(out, "offers.add_spirits", offer::ADD_SPIRITS);
    answer_line(out, "offers.add_equipment", offer::ADD_EQUIPMENT);
    answer_line(out, "offers.credit_dungeon_currency", offer::CREDIT_DUNGEON_CURRENCY);
    answer_line(out, "offers.mantle_portrait", offer::MANTLE_PORTRAIT);

    namespace leave = fl::trial_leave;
    // The same three entries fill TRIAL_LEAVE: there the answer is taken, here just the name of
    // the feature behind it.
    answer_line(out, "trial_leave.boss_attempt", leave::BOSS_ATTEMPT);
    answer_line(out, "trial_leave.boss_event", leave::BOSS_EVENT);
    answer_line(out, "trial_leave.abandon_hunt", leave::ABANDON_HUNT);

    namespace eco = fl::economy;
    answer_line(out, "economy.companion_bonus", eco::COMPANION_BONUS);
    answer_line(out, "economy.companion_totals", eco::COMPANION_TOTALS);
    answer_line(out, "economy.star_gain", eco::STAR_GAIN);
    answer_line(out, "economy.relic_legacy_factor", eco::RELIC_LEGACY_FACTOR);
    answer_line(out, "economy.relic_legacy_percent", eco::RELIC_LEGACY_PERCENT);
    answer_line(out, "economy.blade_equipped", eco::BLADE_EQUIPPED);
    answer_line(out, "economy.quest_count", eco::QUEST_COUNT);
    answer_line(out, "economy.talisman_fragments", eco::TALISMAN_FRAGMENTS);
    answer_line(out, "economy.offline_sigils", eco::OFFLINE_SIGILS);
    return out;
}
