/*
 * Keeps the growth point record in the save and works out how many points the hero has and has
 * left. The budget is computed from the level on each call; what is stored is the spent points and
 * a one-time refund. The stat steps and the GameState operations at the end forward to the
 * functions here, and spending and resetting are refused for now.
 */
#include "progression/growth_points.h"
#include "base/validator_kit.h"
#include "game/game_state.h"

#include <algorithm>
#include <utility>

void growth_points::refund_tree(SavedState &state) {
    // Looked at first without writing: this runs on every recalculation, and only once writes.
    const Value *seen = std::as_const(state).if_contains("growth_points");
    if (!seen || !seen->is_object() || seen->get_object().contains("tree_refund"))
        return;
    // Level 10 refunds 9 points. A level 1 hero stores 0, and even that marks the refund as done.
    const int64_t refund = std::max<int64_t>(0, json::whole(state, "level", 1) - 1);
    state["growth_points"].get_object()["tree_refund"] = refund;
}

// The point rules arrive with the growth screens; until then no point adds anything.
void growth_points::apply_flat(HeroStats & /*stats*/, const Dict & /*state*/) {}
void growth_points::apply_secondary(HeroStats & /*stats*/, const Dict & /*state*/) {}
void growth_points::apply_percent(HeroStats & /*stats*/, const Dict & /*state*/) {}

namespace growth_points {

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

} // namespace growth_points

namespace growth_points {

namespace {
constexpr int64_t POINTS_PER_LEVEL = 3;
constexpr int64_t POINT_LIMIT = 1'000'000'000'000;
} // namespace

void ensure(SavedState &state) {
    Value *gp = state.if_contains(KEY);
    // A value of the wrong type is replaced by a fresh record. That record has no refund yet, so
    // the next refund_tree adds it.
    if (!gp || !gp->is_object())
        gp = &(state[KEY] = Dict{{"spent", Dict{}}, {"revision", 0}});
    Dict &record = gp->get_object();
    if (!record.contains("spent") || !record.at("spent").is_object())
        record["spent"] = Dict{};
    if (!record.contains("revision"))
        record["revision"] = 0;
}

// Level 10 with a refund of 9 gives 3 × 9 + 9 = 36. Both inputs are clamped to POINT_LIMIT, so the
// sum stays far inside 64 bits.
int64_t budget(const Dict &state) {
    const int64_t level = std::clamp<int64_t>(json::whole(state, "level", 1), 1, POINT_LIMIT);
    const int64_t refund =
        std::clamp<int64_t>(json::whole(json::rec(state, KEY), "tree_refund"), 0, POINT_LIMIT);
    return POINTS_PER_LEVEL * (level - 1) + refund;
}

int64_t available(const Dict &state) {
    int64_t spent = 0;
    // A negative entry counts as 0, so a damaged save cannot gain points from it.
    for (const auto &entry : json::rec(json::rec(state, KEY), "spent"))
        spent += std::clamp<int64_t>(json::whole(entry.value()), 0, POINT_LIMIT);
    return std::max<int64_t>(0, budget(state) - spent);
}

Dict rules() {
    return {};
}

Dict spend(GameState &game, std::string_view /*stat*/, int64_t /*count*/) {
    return game._result(false, GameState::NOT_AVAILABLE);
}

Dict reset(GameState &game) {
    return game._result(false, GameState::NOT_AVAILABLE);
}

} // namespace growth_points

namespace growth_points {

// Fills in a missing key only; a value already there stays as it is, whatever its type.
void migrate_v1(Dict &document, const ContentDB &) {
    if (!document.contains("growth_points"))
        document["growth_points"] = Dict{{"spent", Dict{}}, {"revision", 0}};
}

} // namespace growth_points

namespace growth_points {

void refund_tree_for_hero(GameState &game) {
    refund_tree(game.state());
}

void apply_flat_to_hero(GameState &game, HeroStats &stats) {
    apply_flat(stats, game.state());
}

void apply_secondary_to_hero(GameState &game, HeroStats &stats) {
    apply_secondary(stats, game.state());
}

void apply_percent_to_hero(GameState &game, HeroStats &stats) {
    apply_percent(stats, game.state());
}

} // namespace growth_points

// The facade's growth point operations.

Dict GameState::growth_points_spend(std::string_view stat, int64_t count) {
    return growth_points::spend(*this, stat, count);
}

Dict GameState::growth_points_reset() {
    return growth_points::reset(*this);
}

Dict GameState::growth_points_summary() {
    // Comes first because it may write; the lines after it only read the repaired record.
    growth_points::ensure(state());
    Dict summary;
    summary["available"] = growth_points::available(state());
    summary["budget"] = growth_points::budget(state());
    summary["spent"] = json::rec(json::rec(state(), growth_points::KEY), "spent");
    summary["rules"] = growth_points::rules();
    return summary;
}
