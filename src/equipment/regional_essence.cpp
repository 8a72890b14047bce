/*
 * Turns the essence document into checked rules and applies them to kills, time away and
 * exchanges. parse builds the rules, load hands them to the content database, and configure points
 * the runtime at them; from then on they are only read. What changes lives in the state's
 * "regional_essence" record: the wallet, a revision, and the offline carry and anchor. Code that
 * writes to that record calls ensure first, because it then takes the record without checking for
 * it. Kills and exchanges raise the revision, which is how an exchange prepared against an older
 * balance is recognised.
 */
#include "equipment/regional_essence.h"
#include "combat/combat_events.h"

#include "base/format.h"
#include "base/validator_kit.h"
#include "combat/combat_state.h"
#include "equipment/economy_hooks.h"
#include "game/content_cache.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "save/game_saver.h"

#include <algorithm>
#include <cmath>

namespace {

// The ids a wallet has to cover: Pale Essence and the three colours.
constexpr std::string_view ESSENCE_IDS[] = {"essence_pale", "essence_grave", "essence_shadow",
                                            "essence_ember"};

// Takes 128 bits so that callers can multiply or add first and narrow afterwards; the cast happens
// only once the value is known to lie in 0..LIMIT.
int64_t clamp_limit(__int128 v) {
    return v > RegionalEssence::LIMIT ? RegionalEssence::LIMIT : v < 0 ? 0 : static_cast<int64_t>(v);
}

bool is_essence(std::string_view id) {
    return std::find(std::begin(ESSENCE_IDS), std::end(ESSENCE_IDS), id) != std::end(ESSENCE_IDS);
}

// Narrower than is_essence: Pale Essence is an essence but not a colour, and drop_type depends on
// that difference.
bool is_colour(std::string_view id) {
    return std::find(std::begin(RegionalEssence::COLOURS), std::end(RegionalEssence::COLOURS), id) !=
           std::end(RegionalEssence::COLOURS);
}

} // namespace

// Collects problems instead of stopping at the first, so one run reports them together; only a
// missing document or one that is not a record ends it early. A null document means missing.
// Rejected fields keep their defaults, so the result has usable values even beside errors.
RegionalEssence::Rules RegionalEssence::parse(const Value *document) {
    using validator_kit::number_in;
    using validator_kit::whole_in;
    Rules r;
    auto bad = [&](std::string_view field, std::string_view what) {
        r.errors.push_back(content_error::line(PATH, field, what));
    };
    const Dict *doc = document ? document->if_object() : nullptr;
    if (!doc) {
        bad("file", document ? "not a JSON record" : "missing");
        return r;
    }
    // The number checks work on doubles, and 1,000,000,000,000 is exact as one.
    const double limit = double(LIMIT);
    // A whole number at `key`; a missing one keeps `into` unless it is required.
    auto whole = [&](const Dict &from, std::string_view key, std::string field, double minimum,
                     double maximum, int64_t &into, bool required) {
        const Value *v = from.if_contains(key);
        if (!v) {
            if (required)
                bad(field, "missing");
            return;
        }
        if (!whole_in(v, minimum, maximum)) {
            bad(field, fill("not a whole number from %d to %d", {minimum, maximum}));
            return;
        }
        into = json::whole(*v);
    };
    const Value *names = doc->if_contains("names");
    if (names && !names->is_object())
        bad("names", "not a record");
    else if (names)
        r.names = names->get_object();
    // Runs even when "names" is absent or malformed, in which case all four ids are reported as
    // missing.
    for (std::string_view id : ESSENCE_IDS)
        if (!r.names.contains(id))
            bad("names." + std::string(id), "missing");
        else if (!r.names.at(id).is_string())
            bad("names." + std::string(id), "not a text");
    if (const Value *types = doc->if_contains("region_types")) {
        if (!types->is_object())
            bad("region_types", "not a record");
        else
            for (const auto &[region, type] : types->get_object()) {
                if (!type.is_string() || !is_essence(type.get_string()))
                    bad("region_types." + std::string(region), "not a regional essence");
                else
                    r.region_types.emplace(std::string(region), std::string(type.get_string()));
            }
    }
    whole(*doc, "unlock_stage", "unlock_stage", 0, 1e15, r.unlock_stage, false);
    // Only a channel named in the document gets an entry. For the others unlocked falls back to
    // unlock_stage, so an entry of 0 is not the same as none.
    for (const char *channel : {"exchange", "offline", "online"}) {
        const std::string key = std::string(channel) + "_unlock_stage";
        if (doc->contains(key)) {
            int64_t stage = 0;
            whole(*doc, key, key, 0, 1e15, stage, false);
            r.channel_unlock.emplace(channel, stage);
        }
    }
    whole(*doc, "area_stages", "area_stages", 1, 1e15, r.area_stages, false);
    const Value *areas = doc->if_contains("stage_soul_areas");
    if (areas && !areas->is_array())
        bad("stage_soul_areas", "not a list");
    else if (areas)
        for (size_t i = 0; i < areas->get_array().size(); ++i) {
            const std::string at = fill("stage_soul_areas[%d]", {int64_t(i)});
            const List *cells = areas->get_array()[i].if_array();
            // A row of the wrong shape is left out, while a row with a bad cell is kept with that
            // cell's default.
            if (!cells || cells->size() != 3) {
                bad(at, "not [type, weight, amount]");
                continue;
            }
            Area area;
            const Value &type = (*cells)[0];
            if (!type.is_string() || !is_essence(type.get_string()))
                bad(at + ".type", "not a regional essence");
            else
                area.type = std::string(type.get_string());
            if (!whole_in(&(*cells)[1], 0, 1'000'000))
                bad(at + ".weight", "not a whole number from 0 to 1000000");
            else
                area.weight = json::whole((*cells)[1]);
            if (!number_in(&(*cells)[2], 0, limit))
                bad(at + ".amount", "not a number from 0 to 1000000000000");
            else
                area.base = json::number_of((*cells)[2]).value_or(0.0);
            r.areas.push_back(std::move(area));
        }
    // A value that is not a list was reported above and gets no second error here.
    if (!areas || (areas->is_array() && areas->get_array().empty()))
        bad("stage_soul_areas", "needs at least one row");
    const Value *chance = doc->if_contains("drop_chance");
    if (!chance)
        bad("drop_chance", "missing");
    else if (!number_in(chance, 0.0, 1.0))
        bad("drop_chance", "not a number from 0 to 1");
    else
        r.drop_chance = json::number_of(*chance).value_or(0.0);
    // Tiers keep the document's order, on which offline_units_per_period relies.
    const Value *tiers = doc->if_contains("offline_rate_tiers");
    if (tiers && !tiers->is_array())
        bad("offline_rate_tiers", "not a list");
    else if (tiers)
        for (size_t i = 0; i < tiers->get_array().size(); ++i) {
            const std::string at = fill("offline_rate_tiers[%d]", {int64_t(i)});
            const Dict *t = tiers->get_array()[i].if_object();
            if (!t) {
                bad(at, "not a record");
                continue;
            }
            Tier tier;
            whole(*t, "stage", at + ".stage", 0, 1e15, tier.stage, false);
            whole(*t, "units", at + ".units", 0, limit, tier.units, false);
            r.tiers.push_back(tier);
        }
    whole(*doc, "offline_drops_per_unit", "offline_drops_per_unit", 0, limit, r.drops_per_unit, false);
    // The minimum of 1 matters: seconds_per_pale is a divisor in accrue_offline, and ensure limits
    // the carry to one less than it.
    for (auto [key, into] : {std::pair{"offline_seconds_per_pale", &r.seconds_per_pale},
                             std::pair{"exchange_pale_cost", &r.pale_cost},
                             std::pair{"exchange_regional_credit", &r.regional_credit}})
        whole(*doc, key, key, 1, limit, *into, true);
    return r;
}

void RegionalEssence::configure(const std::shared_ptr<const ContentDB> &db) {
    const void *loaded = db ? db->document(regional_essence::CONTENT) : nullptr;
    // The pointer leads to the rules but shares ownership of the database, so the rules stay valid
    // even if the game lets go of the database. Without a document the default rules apply, and
    // rules_ is never null.
    rules_ = loaded ? std::shared_ptr<const Rules>(db, static_cast<const Rules *>(loaded))
                    : std::make_shared<const Rules>();
}

std::shared_ptr<const void> regional_essence::load(FileSystem &files, std::vector<std::string> &errors) {
    const content_cache::Document d = content_cache::read_document(files, RegionalEssence::PATH);
    const bool missing = d.status == content_cache::Document::Status::Missing;
    // A document that is present but unusable becomes an empty list, which parse reports as not a
    // record. Only a missing one is passed as null.
    const Value doc = d.ok() ? Value(d.doc) : Value(List{});
    RegionalEssence::Rules rules = RegionalEssence::parse(missing ? nullptr : &doc);
    // The database reports a broken document; a missing one stays with the rules for the game state
    // to report, which cannot run without it (a fixture folder's database may go without).
    if (!missing) {
        errors.insert(errors.end(), rules.errors.begin(), rules.errors.end());
        // Cleared once handed over, so that content_errors does not report the same problems
        // again.
        rules.errors.clear();
    }
    return std::make_shared<const RegionalEssence::Rules>(std::move(rules));
}

// Creates or repairs the saved record in place. Running it again changes nothing, so callers may
// do so before each write.
template <class State> void RegionalEssence::ensure(State &state) const {
    const Value *present = state.if_contains("regional_essence");
    if (!present || !present->is_object()) {
        Dict d;
        d["version"] = 1;
        d["wallet"] = Dict{};
        d["revision"] = 0;
        d["offline_carry"] = 0;
        // Starts at the time last seen, so a state that had no record accrues nothing for the time
        // before that.
        d["offline_anchor"] = json::whole(state, "last_seen");
        state["regional_essence"] = std::move(d);
    }
    Dict &d = state["regional_essence"].get_object();
    Dict &wallet = json::rec_mut(d, "wallet");
    auto whole_entry = [&](std::string_view id) {
        wallet[id] = std::clamp<int64_t>(json::whole(wallet, id), 0, LIMIT);
    };
    // Rules without names, as the defaults are, still give the wallet its four entries.
    if (rules_->names.empty())
        for (std::string_view id : ESSENCE_IDS)
            whole_entry(id);
    for (const auto &entry : rules_->names)
        whole_entry(entry.key());
    for (const char *key : {"version", "revision", "offline_anchor"})
        d[key] = json::whole(d, key);
    // With a stored carry of 500 and a period now of 300 seconds, the carry becomes 299, just
    // short of one Pale Essence.
    d["offline_carry"] =
        std::clamp<int64_t>(json::whole(d, "offline_carry"), 0, rules_->seconds_per_pale - 1);
}

// The template's body is in this source file, so each state type used elsewhere needs its own
// instantiation here.
template void RegionalEssence::ensure(Dict &) const;
template void RegionalEssence::ensure(SavedState &) const;

bool RegionalEssence::valid(const Dict &state, SaveCheck &check) const {
    using namespace validator_kit;
    const Value *v = state.if_contains("regional_essence");
    if (!v)
        return true;
    const Dict *d = v->if_object();
    if (!d)
        return fail(check, "regional_essence", "must be a record");
    if (!whole_in(d->if_contains("version"), 1.0, 1.0))
        return fail(check, "regional_essence", "version must be 1");
    const Dict *wallet = d->if_contains("wallet") ? d->at("wallet").if_object() : nullptr;
    if (!wallet)
        return fail(check, "regional_essence", "wallet must be a record");
    // Covers all stored entries, including ids the rules do not name.
    for (const auto &entry : *wallet)
        if (!whole_in(&entry.value(), 0.0, double(LIMIT)))
            return fail(check, "regional_essence",
                        "wallet entries must be whole numbers from 0 to 1000000000000");
    // The carry's upper bound follows the content; the load lowers it, so it is not judged here.
    for (const char *key : {"revision", "offline_carry", "offline_anchor"})
        if (!whole_in(d->if_contains(key), 0.0, 1e15))
            return fail(check, "regional_essence",
                        std::string(key) + " must be a whole number of at least 0");
    return true;
}

// A region without an entry in region_types falls back to Grave Essence.
std::string RegionalEssence::local_type(std::string_view region) const {
    auto it = rules_->region_types.find(region);
    return it == rules_->region_types.end() ? "essence_grave" : it->second;
}

// Compares the highest stage reached, so going back to an easier stage does not lock a channel
// again.
bool RegionalEssence::unlocked(const Dict &state, std::string_view channel) const {
    auto it = rules_->channel_unlock.find(channel);
    const int64_t stage = it == rules_->channel_unlock.end() ? rules_->unlock_stage : it->second;
    return json::whole(state, "highest_stage") >= stage;
}

// Maps a stage to its row, area_stages stages to a row. With 20, stages 1 to 20 give row 0 and
// stage 21 gives row 1; stages past the table stay on the last row, and stages below 1 count as 1.
// The reference belongs to the rules, or to a static empty row when there are none.
const RegionalEssence::Area &RegionalEssence::area_row(int64_t stage) const {
    static const Area none;
    const auto &areas = rules_->areas;
    if (areas.empty())
        return none;
    const int64_t row = (std::max<int64_t>(1, stage) - 1) / std::max<int64_t>(1, rules_->area_stages);
    return areas[size_t(std::clamp<int64_t>(row, 0, int64_t(areas.size()) - 1))];
}

std::string RegionalEssence::stage_type(int64_t stage) const {
    return area_row(stage).type;
}

// Rounds up, so a base of 2.5 with a bonus of 0.1 gives 2.75 and pays 3. A bonus that is not
// finite counts as 0.
int64_t RegionalEssence::drop_amount(int64_t stage, double bonus) const {
    const double raw = std::ceil(area_row(stage).base * (1.0 + (std::isfinite(bonus) ? bonus : 0.0)));
    // Clamped while still a double, because casting a value outside int64's range is undefined.
    return std::isnan(raw) ? 0 : int64_t(std::clamp(raw, 0.0, double(LIMIT)));
}

// Picks the colour from a roll in 0..1: the area's own has its weight, the two others 1 each. With
// a weight of 8 the total is 10, so a roll of 0.5 gives 5 and the area's own, 0.85 gives 8.5 and
// the first other, 0.95 gives 9.5 and the second. An area whose type is not a colour returns that
// type whatever the roll.
std::string RegionalEssence::drop_type(int64_t stage, double roll) const {
    const Area &area = area_row(stage);
    if (!is_colour(area.type))
        return area.type;
    const double w = double(std::max<int64_t>(1, area.weight));
    const double pick = std::clamp(roll, 0.0, 1.0) * (w + 2.0);
    if (pick < w)
        return area.type;
    std::vector<std::string_view> others;
    for (std::string_view c : COLOURS)
        if (c != area.type)
            others.push_back(c);
    // A roll of exactly 1 would give index 2, so the index is capped at 1.
    return std::string(others[size_t(std::min(1.0, std::floor(pick - w)))]);
}

// Works out how much accrues per second away, as units of which seconds_per_pale make one Pale
// Essence. The result is at least 1, even when a factor is 0.
int64_t RegionalEssence::offline_units_per_period(const Dict &state) const {
    const int64_t best = std::max<int64_t>(1, json::whole(state, "highest_stage"));
    int64_t units = 1;
    // The last tier that fits wins, not the highest, so the document must list stages in rising
    // order. With tiers at 1, 50 and 100, a best stage of 60 takes the second.
    for (const Tier &t : rules_->tiers)
        if (t.stage <= best)
            units = t.units;
    // Each factor can reach 10^12. Their product of up to 10^36 overflows int64 but fits in 128
    // bits.
    const __int128 total =
        static_cast<__int128>(units) * rules_->drops_per_unit * static_cast<__int128>(drop_amount(best));
    return std::max<int64_t>(1, clamp_limit(total));
}

// Gathers what a display needs without changing the state. The revision in it is the value to pass
// back to exchange as expected_revision.
Dict RegionalEssence::snapshot(const Dict &state, std::string_view region) const {
    const Dict &d = json::rec(state, "regional_essence");
    Dict s;
    s["wallet"] = json::rec(d, "wallet");
    s["names"] = rules_->names;
    s["local"] = local_type(region);
    s["revision"] = json::whole(d, "revision");
    s["unlocked"] = unlocked(state, "exchange");
    s["offline_unlocked"] = unlocked(state, "offline");
    s["offline_units_per_period"] = offline_units_per_period(state);
    s["offline_period_seconds"] = rules_->seconds_per_pale;
    s["pale_cost"] = rules_->pale_cost;
    s["regional_credit"] = rules_->regional_credit;
    return s;
}

void RegionalEssence::award_death(GameState &game) const {
    SavedState &state = game.state();
    if (!unlocked(state, "online"))
        return;
    // The first draw decides whether anything drops. The second, for the colour, is made only if
    // it does, so a miss uses one draw.
    if (game.rng().randf() >= rules_->drop_chance)
        return;
    const int64_t stage = game.combat().stage;
    const std::string colour = drop_type(stage, game.rng().randf());
    // The bonus depends on the colour, so the colour must be settled first. The amount still comes
    // from the stage's own row, even when another colour dropped.
    const int64_t amount =
        drop_amount(stage, shipped_economy_hooks().companion_bonus(game, "soul_gain:" + colour));
    ensure(state);
    Dict &d = state["regional_essence"].get_object();
    Dict &wallet = json::rec_mut(d, "wallet");
    wallet[colour] = clamp_limit(static_cast<__int128>(json::whole(wallet, colour)) + amount);
    // Makes an exchange prepared before this kill fail its revision check.
    d["revision"] = json::whole(d, "revision") + 1;
    game.emit_combat(combat_events::essence_drop(colour, amount));
}

// Works out the Pale Essence for time away and carries the remainder over. With 300 seconds per
// essence, 2 units per second, a carry of 100 and 310 counted seconds, 100 + 620 = 720 gives 2 and
// leaves 120. The wallet is not touched here: the caller gets the amount in the result.
Dict RegionalEssence::accrue_offline(Dict &state, int64_t now, int64_t last, int64_t remaining) const {
    ensure(state);
    Dict &d = state["regional_essence"].get_object();
    // The later of the two times, so a span already settled by an earlier call is not counted
    // twice.
    const int64_t anchor = std::max(last, json::whole(d, "offline_anchor"));
    // Both ends are whole Unix seconds well inside int64, so the difference cannot overflow.
    const int64_t away = now - anchor;
    const int64_t counted = std::clamp<int64_t>(away, 0, std::max<int64_t>(0, remaining));
    int64_t amount = 0;
    // A shorter absence or a locked channel yields nothing and leaves the carry as it was, but the
    // anchor below still moves.
    if (away >= 30 && unlocked(state, "offline")) {
        const __int128 accumulated = static_cast<__int128>(json::whole(d, "offline_carry")) +
                                     static_cast<__int128>(counted) * offline_units_per_period(state);
        amount = clamp_limit(accumulated / rules_->seconds_per_pale);
        // The remainder is below seconds_per_pale, the same limit that ensure sets.
        d["offline_carry"] = static_cast<int64_t>(accumulated % rules_->seconds_per_pale);
    }
    // Never moves backwards: if the clock was set back, time already counted would otherwise be
    // paid again.
    d["offline_anchor"] = std::max(anchor, now);
    Dict r;
    r["amount"] = amount;
    r["seconds"] = counted;
    return r;
}

// Checks the request in full before changing a balance, then writes debit, credit and revision as
// one transaction. With a cost of 10 and a credit of 3, an amount of 5 takes 50 Pale Essence and
// gives 15 of the target. Pale Essence is not among the targets, so the two entries always differ.
Dict RegionalEssence::exchange(GameState &game, std::string_view target, int64_t amount,
                               int64_t expected_revision) const {
    game.saver().join_reward_save();
    ensure(game.state());
    const bool known = std::find(std::begin(TARGETS), std::end(TARGETS), target) != std::end(TARGETS);
    if (!known || amount <= 0 || amount > LIMIT)
        return game.result(false, "Choose a valid amount and essence.");
    if (!unlocked(game.state(), "exchange"))
        return game.result(false, "Essence exchange is locked.");
    const Dict &d = json::rec(game.state(), "regional_essence");
    // Refuses a request based on an outdated balance. A successful exchange raises the revision
    // too, so sending the same request twice does not pay twice.
    if (json::whole(d, "revision") != expected_revision)
        return game.result(false, "Your essence balance changed. Review the exchange again.");
    // Amount and rate can each reach 10^12, so the products need 128 bits.
    const __int128 debit = static_cast<__int128>(amount) * rules_->pale_cost;
    const __int128 credit = static_cast<__int128>(amount) * rules_->regional_credit;
    const Dict &wallet = json::rec(d, "wallet");
    // Also what makes the casts below sound: past this point the debit is no more than the balance
    // held, and the credit no more than LIMIT.
    if (json::whole(wallet, "essence_pale") < debit || json::whole(wallet, target) + credit > LIMIT)
        return game.result(false, "Not enough Pale Essence, or the balance limit was reached.");

    // Must come before the first write, so that it holds the old balances and revision when it is
    // handed to the commit.
    Dict previous = game.path_transaction_snapshot();
    Dict &live = game.state()["regional_essence"].get_object();
    Dict &purse = json::rec_mut(live, "wallet");
    purse["essence_pale"] = json::whole(purse, "essence_pale") - static_cast<int64_t>(debit);
    purse[target] = json::whole(purse, target) + static_cast<int64_t>(credit);
    live["revision"] = json::whole(live, "revision") + 1;
    if (!game.commit_path_transaction(std::move(previous)))
        return game.result(false, "Exchange could not be saved. Your essence was kept.");
    Dict extra;
    extra["debit"] = static_cast<int64_t>(debit);
    extra["credit"] = static_cast<int64_t>(credit);
    extra["target"] = std::string(target);
    return game.result(true, "Essence exchanged.", extra);
}

namespace regional_essence {

// A check without a game passes a null runtime on to runtime_valid.
bool valid_saved(const Dict &state, SaveCheck &check) {
    return runtime_valid(check.game ? &check.game->part<RegionalEssence>() : nullptr, SAVED.key, state,
                         check);
}

void ensure_loaded(GameState &game, Dict &state) {
    game.part<RegionalEssence>().ensure(state);
}

// The stage argument goes unused because award_death reads the stage from the game's combat state.
void pay_kill(GameState &game, int64_t /*stage*/) {
    game.part<RegionalEssence>().award_death(game);
}

} // namespace regional_essence

// Configured before it is handed over, so the game state never holds a runtime still on default
// rules when the database has a document.
std::unique_ptr<RegionalEssence> regional_essence::make_runtime(GameState &game) {
    auto essence = std::make_unique<RegionalEssence>();
    essence->configure(game.data());
    return essence;
}
