/*
 * Turns the support companions' bonuses into combat effects and reads their training from the
 * save. The combat side works from hero stats that are already calculated: a single health cut per
 * regular enemy and a factor on the hero's hits. The save side answers who has joined and at what
 * rank, and rank reads only a support record that passes its shape check. Mara's joining comes
 * from the oath companion record instead, though her ranks still come from the support record.
 */
#include "progression/witness_support.h"
#include "base/validator_kit.h"

#include "combat/combat_state.h"
#include "game/game_state.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace witness_support {

void opening(GameState &game, Enemy &enemy) {
    if (enemy.witness_opening_applied.value_or(false) || enemy.boss || enemy.terminal ||
        enemy.is_field_chest())
        return;
    // Marked before the cut is known, so an enemy met with no cut is also settled and a later stat
    // change cannot shorten its health.
    enemy.witness_opening_applied = true;
    const double cut = std::clamp(game._fight_stats().witness_opening_cut, 0.0, 0.5);
    // Written as a negated test so that NaN, which the clamp lets through, also leaves the enemy
    // untouched.
    if (!(cut > 0.0))
        return;
    // Both values shrink by the same share, which keeps the health fraction: a cut of 0.2 turns
    // 300 of 500 into 240 of 400.
    enemy.hp *= 1.0 - cut;
    enemy.max_hp *= 1.0 - cut;
}

double damage_multiplier(const HeroStats &stats, std::string_view element, std::string_view skill_id) {
    double factor = 1.0;
    // Affinity and amplify multiply each other: 0.2 and 0.1 give 1.2 × 1.1 = 1.32, and a skill
    // bonus of 0.5 raises that to 1.98. An element that is not in the table keeps factor 1.
    for (const auto &[name, member] : ELEMENT_FRACTIONS)
        if (name == element)
            factor = (1.0 + stats.witness_affinity.*member) * (1.0 + stats.orb_amplify.*member);
    if (!skill_id.empty())
        factor *= 1.0 + stats.witness_skill_damage;
    return factor;
}

} // namespace witness_support

Dict witness_support::fingerprint(const Dict & /*state*/) {
    return {};
}

namespace witness_support {

namespace {

constexpr int64_t RANK_MAX = 1000000;

bool whole_in(const Value &v, int64_t low, int64_t high) {
    const std::optional<double> n = json::number_of(v);
    return n && std::isfinite(*n) && *n == std::floor(*n) && *n >= double(low) && *n <= double(high);
}

// The saved support record when it reads as a well-formed one, else null. Only the parts that the
// readers below rely on are checked: the whole-save validator answers for the rest.
const Dict *support_record(const Dict &state) {
    const Value *v = state.if_contains(KEY);
    const Dict *record = v ? v->if_object() : nullptr;
    if (!record)
        return nullptr;
    const Value *version = record->if_contains("version");
    const Value *members = record->if_contains("members");
    if (!version || !whole_in(*version, 1, 1) || !members || !members->is_object())
        return nullptr;
    // One unknown companion, unknown track or bad rank rejects the whole record, so every
    // companion's rank then reads 0. A missing joined flag or tracks table is accepted.
    for (const auto &[id, member] : members->get_object()) {
        const Definition *def = definition(id);
        const Dict *m = member.if_object();
        if (!def || !m)
            return nullptr;
        const Value *joined = m->if_contains("joined");
        if (joined && !joined->is_bool())
            return nullptr;
        if (const Value *tracks = m->if_contains("tracks")) {
            if (!tracks->is_object())
                return nullptr;
            for (const auto &[track, value] : tracks->get_object()) {
                // The affinity track is allowed for every companion although no definition lists
                // it.
                const bool known = track == "affinity" || std::find(def->tracks.begin(), def->tracks.end(),
                                                                    track) != def->tracks.end();
                if (!known || !whole_in(value, 0, RANK_MAX))
                    return nullptr;
            }
        }
    }
    return record;
}

const Dict *member_of(const Dict &record, std::string_view id) {
    const Value *members = record.if_contains("members");
    const Value *member = members && members->is_object() ? members->get_object().if_contains(id) : nullptr;
    return member ? member->if_object() : nullptr;
}

} // namespace

const Definition *definition(std::string_view id) {
    for (const Definition &d : DEFINITIONS)
        if (d.id == id)
            return &d;
    return nullptr;
}

bool joined(const Dict &state, std::string_view id) {
    if (!definition(id))
        return false;
    if (id == "mara_bellwatch") {
        const Value *oath = state.if_contains("oath_companions");
        const Value *owned = oath && oath->is_object() ? oath->get_object().if_contains("owned") : nullptr;
        return owned && owned->is_bool() && owned->get_bool();
    }
    const Dict *record = support_record(state);
    const Dict *member = record ? member_of(*record, id) : nullptr;
    const Value *flag = member ? member->if_contains("joined") : nullptr;
    return flag && flag->is_bool() && flag->get_bool();
}

int64_t rank(const Dict &state, std::string_view id, std::string_view track) {
    // Ranks saved for a companion who has not joined stay in the record but count as 0.
    if (!joined(state, id))
        return 0;
    // Looked up again because Mara can be joined without any support record; her ranks are then 0.
    const Dict *record = support_record(state);
    const Dict *member = record ? member_of(*record, id) : nullptr;
    const Value *tracks = member ? member->if_contains("tracks") : nullptr;
    const Value *value = tracks && tracks->is_object() ? tracks->get_object().if_contains(track) : nullptr;
    // support_record has already limited this to a whole number from 0 to RANK_MAX.
    return value ? json::whole(*value) : 0;
}

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

double hit_factor(const GameState & /*game*/, const HeroStats &hero, const Enemy & /*target*/,
                  std::string_view element, std::string_view skill_id) {
    return damage_multiplier(hero, element, skill_id);
}

} // namespace witness_support

namespace witness_support {

Value fingerprint_piece(const GameState &game) {
    return fingerprint(game.state());
}

} // namespace witness_support
