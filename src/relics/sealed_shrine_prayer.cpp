/*
 * Runs one prayer at an effigy: the refusals are tried in turn, the price leaves the record of the
 * feature that owns the currency, and one random draw or a full progress count raises the level.
 * Reading a balance and spending it both pick the owner's record by the same currency code, while
 * the open check compares another feature's mark with the shrine's requirement. All edits fall
 * between the snapshot and the commit in `pray`, so the spending helpers rely on their caller to
 * save or undo.
 */
#include "relics/sealed_shrine_prayer.h"

#include "base/format.h"
#include "companions/familiar_extras.h"
#include "companions/familiars.h"
#include "equipment/engraving.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "growth/wyrmblood.h"
#include "growth/wyrmblood_awakening.h"
#include "relics/umbral_orb.h"

#include <algorithm>
#include <cmath>

namespace sealed_shrine {

namespace {

// The revision caps of the records the currencies live in.
constexpr int64_t SP_ENGRAVING_REVISION_CAP = 1'000'000'000'000'000;
constexpr int64_t SP_FAMILIARS_REVISION_CAP = 1'000'000'000'000'000;

// Lowers a whole counter of another feature's record by `price` (not below 0) and raises that
// record's revision; a record that is not there holds nothing to spend.
void sp_spend_whole(GameState &game, std::string_view key, std::string_view field, double price,
                    int64_t revision_cap) {
    const Value *v = std::as_const(game.state()).if_contains(key);
    if (!v || !v->is_object())
        return;
    Dict record = v->get_object();
    const int64_t held = std::max<int64_t>(0, json::whole(record, field));
    // The price is rounded down to whole units: 12.7 taken from 20 pays 12 and leaves 8. A price
    // at or above what is held leaves 0, not a negative count.
    const int64_t paid = int64_t(std::floor(price));
    record[field] = paid >= held ? 0 : held - paid;
    record["revision"] = std::min(revision_cap, std::max<int64_t>(0, json::whole(record, "revision")) + 1);
    game.state()[key] = std::move(record);
}

void sp_spend(GameState &game, std::string_view currency, double price) {
    // The codes must match those in `balance`: one that is readable there but has no branch here
    // would cost nothing, and one unknown there reads as 0 and blocks a positive price.
    if (currency == "wyrm_cinder") {
        if (std::as_const(game.state()).contains(wyrmblood::KEY))
            wyrmblood_awakening::spend(game.state(), price);
    } else if (currency == "wyrmheart_ash") {
        sp_spend_whole(game, wyrmblood::KEY, "ash", price, wyrmblood::ASH_CAP);
    } else if (currency == "chaos_ash") {
        sp_spend_whole(game, engraving::KEY, "chaos", price, SP_ENGRAVING_REVISION_CAP);
    } else if (currency == "wraith_soul") {
        sp_spend_whole(game, familiars::KEY, "soul", price, SP_FAMILIARS_REVISION_CAP);
    } else if (currency == "umbral_mana") {
        const Value *v = std::as_const(game.state()).if_contains(umbral_orb::KEY);
        if (!v || !v->is_object())
            return;
        Dict record = v->get_object();
        // This counter is fractional, so the price comes off unrounded, unlike the whole counters
        // above.
        record["mana"] = std::max(0.0, json::num(record, "mana") - price);
        record["revision"] =
            std::min(umbral_orb::LIMIT, std::max<int64_t>(0, json::whole(record, "revision")) + 1);
        game.state()[umbral_orb::KEY] = std::move(record);
    }
}

} // namespace

double balance(const GameState &game, std::string_view id) {
    const Dict &state = game.state();
    const std::string &code = def(game.data().get(), id).currency;
    auto counter = [&](std::string_view key, std::string_view field) {
        return double(std::max<int64_t>(0, json::whole(json::rec(state, key), field)));
    };
    if (code == "wyrm_cinder")
        return double(std::max<int64_t>(0, json::whole(wyrmblood_awakening::view(state), "cinder")));
    if (code == "wyrmheart_ash")
        return counter(wyrmblood::KEY, "ash");
    if (code == "chaos_ash")
        return counter(engraving::KEY, "chaos");
    if (code == "wraith_soul")
        return counter(familiars::KEY, "soul");
    if (code == "umbral_mana")
        return std::max(0.0, json::num(json::rec(state, umbral_orb::KEY), "mana"));
    return 0.0;
}

int64_t condition_value(const GameState &game, std::string_view id) {
    const Dict &state = game.state();
    const ContentDB *db = game.data().get();
    switch (def(db, id).open_type) {
    case 5:
        return state.contains(engraving::KEY) ? engraving::chaos_level(game, state) : 0;
    case 6:
        // `umbral_orb::level` answers 1 without a record, so the test for the record is what makes
        // a player without an orb count as 0 and fail a threshold of 1.
        return state.contains(umbral_orb::KEY) ? umbral_orb::level(state, umbral_orb::doc(db)) : 0;
    case 7:
        return state.contains(familiars::KEY) ? familiar_extras::stars(state) : 0;
    case 8:
        return wyrmblood_awakening::stage(db, state);
    default:
        return 0;
    }
}

bool is_open(const GameState &game, std::string_view id) {
    // A negative requirement means there is no next threshold. Without the sign test a mark of 0
    // would pass a requirement of -1.
    const int64_t need = requirement(game, id);
    return need >= 0 && condition_value(game, id) >= need;
}

Dict pray(GameState &game, std::string_view id) {
    const ContentDB *db = game.data().get();
    const Statue &s = def(db, id);
    if (s.id.empty() || rows(db, id).empty())
        return game.result(false, "Unknown effigy.");
    const int64_t day = today(game);
    Entry e = statue(game.state(), id, day);
    const int64_t top = max_level(db, id);
    // Tested before the threshold, so a finished effigy gets this answer and no row past its last
    // level is read.
    if (e.level >= top)
        return game.result(false, "Fully released.");
    if (!is_open(game, id))
        return game.result(false, requirement_text(game, id));
    const double price = cost(game, id);
    if (balance(game, id) < price)
        return game.result(false, fill("Not enough %s.", {currency_name(db, id)}));
    const double odds = chance(game, id);
    const Row at = row(db, id, e.level);

    // Taken before the price is spent, so a failed save returns the currency together with the
    // shrine's entry.
    Dict snapshot = game.path_transaction_snapshot();
    sp_spend(game, s.currency, price);
    const double draw = game.rng().randf() * 100.0;
    e.count = std::min(COUNT_CAP, e.count + 1);
    e.day = day;
    e.progress += 1;
    // The odds are percent: at 30, a draw of 29.9 releases and 30.0 does not. With a row maximum
    // of 5, the fifth prayer since the last release succeeds whatever the draw, because progress
    // is raised first.
    const bool released = draw < odds || e.progress >= at.max;
    if (released) {
        e.level = std::min(top, e.level + 1);
        e.progress = 0;
    }
    Dict record = view(game.state());
    Dict &entries = json::rec_mut(record, "statues");
    entries[id] = Dict{{"level", e.level}, {"progress", e.progress}, {"count", e.count}, {"day", e.day}};
    record["revision"] =
        std::min(REVISION_CAP, std::clamp<int64_t>(json::whole(record, "revision"), 0, REVISION_CAP) + 1);
    game.state()[KEY] = std::move(record);
    game.recalculate();
    if (!game.commit_path_transaction(std::move(snapshot)))
        return game.result(false, SAVE_FAILED);
    return game.result(true, released ? fill("Released! Lv.%d", {e.level}) : std::string(),
                       Dict{{"released", released}, {"level", e.level}, {"cost", price}});
}

} // namespace sealed_shrine
