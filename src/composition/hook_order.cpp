#include "composition/hook_order.h"
#include "composition/feature_list.h"

#include <string_view>

namespace {

constexpr std::string_view STAT_POINT_NAMES[STAT_POINTS] = {
    "character",  "skills",   "base",    "relics",        "equipment", "trees",
    "companions", "recovery", "bonuses", "skill_bonuses", "promotion", "final",
};

void line(std::string &out, std::string_view list, uint16_t order, std::string_view feature,
          std::string_view detail = {}) {
    out.append(list).append(": ").append(std::to_string(order)).append(" ").append(feature);
    if (!detail.empty())
        out.append(" ").append(detail);
    out.push_back('\n');
}

template <class Hook, size_t N, class Detail>
void flat_lines(std::string &out, std::string_view list, const feature_list::Flat<Hook, N> &flat,
                Detail detail) {
    for (size_t i = 0; i < N; ++i) {
        std::string named(detail(flat.hooks[i]));
        if (!flat.from[i].name.empty())
            named.append(named.empty() ? "" : " ").append(flat.from[i].name);
        line(out, list, flat.from[i].order, flat.from[i].feature, named);
    }
}

template <class Hook, size_t N>
void flat_lines(std::string &out, std::string_view list, const feature_list::Flat<Hook, N> &flat) {
    flat_lines(out, list, flat, [](const Hook &) { return std::string_view(); });
}

std::string_view kill_lap(const KillPayout &payout) {
    return payout.lap;
}

} // namespace

std::string shipped_hook_order() {
    namespace fl = feature_list;
    std::string out;
    uint16_t place = 0;
    for (const Feature *feature : fl::FEATURES)
        if (!feature->saved.key.empty())
            line(out, "saved", ++place, feature->name, feature->saved.key);
    for (const StatStep &step : shipped_stat_hooks().steps)
        line(out, std::string("stat_steps.").append(STAT_POINT_NAMES[size_t(step.at)]), step.order,
             step.name);
    flat_lines(out, "migrations", fl::MIGRATIONS, [](const SaveMigrationStep &s) { return s.id; });
    flat_lines(out, "read_repairs", fl::READ_REPAIRS);
    flat_lines(out, "load_steps", fl::LOAD_STEPS);
    flat_lines(out, "load_resets", fl::LOAD_RESETS);
    flat_lines(out, "new_character", fl::NEW_CHARACTER);
    flat_lines(out, "new_character_after_story", fl::NEW_CHARACTER_AFTER_STORY);
    flat_lines(out, "content", fl::CONTENT, [](const ContentDocument &d) { return d.path; });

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

    namespace pay = fl::payouts;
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

    namespace fin = fl::finishes;
    flat_lines(out, "finishes.side_modes", fin::SIDE_MODES);
    flat_lines(out, "finishes.before_extras", fin::BEFORE_EXTRAS);
    flat_lines(out, "finishes.after_extras", fin::AFTER_EXTRAS);
    return out;
}
