/*
 * Turns a skill's saved refinement rows into changes of its mana, cooldown, strikes and damage.
 * Each of these sums the rows of one option through rows_sum and then applies the total once; the
 * tuned functions only fetch the state from the game for them. Separately, load reads the slot
 * proficiency points, which the skill proficiency migration uses.
 */
#include "progression/skill_mods.h"
#include "base/format.h"
#include "base/validator_kit.h"
#include "combat/element_affinity.h"
#include "combat/enemy.h"
#include "game/content_db.h"
#include "game/game_state.h"

#include <algorithm>
#include <cmath>

void skill_mods::apply_stats(const GameState & /*game*/, HeroStats & /*stats*/) {}

namespace skill_mods {

namespace {

// The sum of the `value` of the skill's refinement rows of option `opt`; a value that is no finite
// number counts as 0.
double rows_sum(const Dict &state, std::string_view id, std::string_view opt) {
    // Rows of one option add up before they are applied, so mana rows of 10 and 15 cut 25 percent
    // at once instead of 10 and then 15 of the rest.
    const Dict &entry = json::rec(json::rec(json::rec(state, KEY), "refine"), id);
    double sum = 0.0;
    for (const Value &v : json::list(entry, "rows")) {
        const Dict *row = v.if_object();
        if (!row || json::text(*row, "opt") != opt)
            continue;
        const double value = json::num(*row, "value");
        // A single NaN or infinity would spoil the whole sum, so such a row is left out.
        if (std::isfinite(value))
            sum += value;
    }
    return sum;
}

// A cut of `percent` leaves a share of at least 0.
double cut(double percent) {
    // A total of 120 percent gives 0, not -0.2. There is no upper bound: a total of -20 raises the
    // value to 1.2 times its base.
    return std::max(0.0, 1.0 - percent / 100.0);
}

} // namespace

double mana(const Dict &state, std::string_view id, double base) {
    return base * cut(rows_sum(state, id, "mana"));
}

double cooldown(const Dict &state, std::string_view id, double base) {
    return base * cut(rows_sum(state, id, "cooldown"));
}

int64_t strikes(const Dict &state, std::string_view id, double base) {
    // The small addition makes up for binary rounding before the floor. With base 20 and 90
    // percent, 1 - 0.9 falls just below 0.1 and the product just below 2, which would floor to 1
    // instead of 2. A real fraction still rounds down: 5 at 30 percent gives 3.
    const double n = std::floor(base * cut(rows_sum(state, id, "strikes")) + 0.0001);
    // Even a full cut leaves one strike, so a cast cannot end up with none.
    return std::max<int64_t>(1, json::saturate_int64(n, 1));
}

double duration(const Dict & /*state*/, std::string_view /*id*/, double base) {
    return base;
}

double damage(const GameState &game, std::string_view id, const Enemy &enemy) {
    // Damage and counter rows form two separate factors: 20 percent damage and 50 percent counter
    // give 1.2 x 1.5 = 1.8 against an enemy the element is strong against.
    double factor = 1.0 + rows_sum(game.state(), id, "damage") / 100.0;
    // Without content the skill's element cannot be looked up, so only the damage rows count.
    if (!game.data())
        return factor;
    const std::string element = json::text(json::rec(game.data()->skills, id), "catalogue_element");
    if (element_affinity::relation(*game.data(), Value(element), Value(text_of(enemy.affinity_element))) ==
        "strong")
        factor *= 1.0 + rows_sum(game.state(), id, "counter") / 100.0;
    return std::max(0.0, factor);
}

std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors) {
    auto made = std::make_shared<Content>();
    const content_cache::Document d = content_error::read(files, PATH, errors);
    const Value *grounds = d.doc.if_contains("grounds");
    if (!grounds)
        return made;
    if (!grounds->is_object()) {
        errors.push_back(content_error::line(PATH, "grounds", "not a record"));
        return made;
    }
    const Value *levels = grounds->get_object().if_contains("slot_proficiency");
    if (!levels)
        return made;
    if (!levels->is_array()) {
        errors.push_back(content_error::line(PATH, "grounds.slot_proficiency", "not a list"));
        return made;
    }
    for (const Value &v : levels->get_array()) {
        const std::optional<double> at = json::finite_of(&v);
        if (!at) {
            // The vector's size is also the index of the bad entry, because each entry before it
            // was added. For 10, 20, "x", 40 the error names index 2, and the list keeps 10 and
            // 20.
            errors.push_back(content_error::line(
                PATH, fill("grounds.slot_proficiency[%d]", {int64_t(made->slot_proficiency.size())}),
                "not a finite number"));
            return made;
        }
        made->slot_proficiency.push_back(*at);
    }
    return made;
}

const Content &content(const ContentDB &db) {
    return content_document::of<Content>(db.document(CONTENT));
}

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

double tuned_mana(const GameState &game, std::string_view id, double base) {
    return mana(game.state(), id, base);
}

double tuned_cooldown(const GameState &game, std::string_view id, double base) {
    return cooldown(game.state(), id, base);
}

double tuned_duration(const GameState &game, std::string_view id, double base) {
    return duration(game.state(), id, base);
}

int64_t counted_strikes(const GameState &game, std::string_view id, double base) {
    return strikes(game.state(), id, base);
}

} // namespace skill_mods

namespace skill_mods {

void apply_to_hero(GameState &game, HeroStats &stats) {
    apply_stats(game, stats);
}

} // namespace skill_mods
