/*
 * Runs the diamond summons for weapons, talismans and relics, along with relic enhancement,
 * equipment drops from kills and several balance figures. Two documents are parsed once into a
 * `Content` that the methods read, while progress lives in a ledger inside the saved state. A
 * preview quotes a price and a sequence number, and the draw must bring that number back. A paid
 * draw then takes a snapshot, changes the state, recalculates and commits, and raises the sequence
 * so that older quotes go stale. Relic levels flow back into the stats through `relic_bonuses`.
 */
#include "shop/proposed_economy.h"

#include "base/format.h"
#include "base/validator_kit.h"
#include "cloud/game_analytics.h"
#include "combat/combat_state.h"
#include "combat/game_fight.h"
#include "equipment/economy_hooks.h"
#include "equipment/equipment_collection.h"
#include "equipment/stage_equipment_drops.h"
#include "game/content_cache.h"
#include "game/content_db.h"
#include "game/content_loaders.h"
#include "game/game_state.h"
#include "game/reference_math.h"
#include "game/server_time.h"
#include "save/game_saver.h"
#include "shop/ad_items.h"
#include "shop/reference_gacha.h"
#include "shop/summon_milestones.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <set>

namespace {

constexpr int64_t CAP = ProposedEconomy::CAP;
constexpr const char *STALE = "The summon quote changed. Review it and try again.";
constexpr const char *CAPACITY = "This collection has reached its copy limit. Your Diamonds are unchanged.";
constexpr const char *UNSAVED = "The summon could not be saved. Your Diamonds and rewards are unchanged.";
constexpr const char *WEAPON_RULES =
    "Each draw rolls a rarity from the current summon level, then a grade within it (Grade 4/3/2/1 = "
    "40/30/20/10%). The summon level rises with total draws and never resets; each draw in a pack uses the "
    "level it has reached. Draws grant collection copies; owned power applies once per discovered type.";
constexpr const char *RELIC_RULES =
    "All %d relics have the same summon chance. Effects are passive; no slot is needed. The first copy "
    "unlocks a relic; each spare copy is one enhance attempt.";
// A size listed here is offered only when the content's bundle record holds a valid price for it.
constexpr int64_t PACK_SIZES[] = {11, 33};

// Fallback names, used when the relic's definition is absent or has no name.
const std::map<std::string, std::string, std::less<>> RELIC_NAMES = {{"relic_cinder", "Cinder Reliquary"},
                                                                     {"relic_bastion", "Bastion Reliquary"},
                                                                     {"relic_eye", "Watcher's Eye"}};

// The bonuses the stat recalculation always reads, present even when no relic gives them.
constexpr const char *BONUS_KEYS[] = {
    "attack_percent", "health_percent", "crit_multiplier", "attack_speed_percent",
    "hp_regen_ratio", "gold_ratio",     "accuracy",        "dodge"};

int64_t clamp_cap(int64_t v) {
    return std::clamp<int64_t>(v, 0, CAP);
}

// Reads a stored counter so that a value outside 0 to `CAP` cannot reach the arithmetic that
// follows.
int64_t capped(const Dict &d, std::string_view key) {
    return clamp_cap(json::whole(d, key));
}

// Accepts null, so the result of `if_contains` can be passed straight in. The type test must
// precede the dereference of the number.
bool finite_number(const Value *v) {
    return v && json::is_number(*v) && std::isfinite(*json::number_of(*v));
}

// Swaps the first `weapon_` for `accessory_`, so `weapon_x` becomes `accessory_x`. An id without
// that part comes back unchanged.
std::string accessory_form(std::string id) {
    if (const size_t at = id.find("weapon_"); at != std::string::npos)
        id.replace(at, 7, "accessory_");
    return id;
}

int64_t diamonds(const Dict &state) {
    return capped(json::rec(state, "wallets"), "diamond");
}

// The common shape of a refused draw: `reason` is a short code for the calling code and `message`
// is the text to show.
Dict failure(std::string_view reason, std::string_view message) {
    Dict d;
    d["ok"] = false;
    d["reason"] = std::string(reason);
    d["message"] = std::string(message);
    return d;
}

List texts(const std::vector<std::string> &values) {
    List out;
    for (const std::string &v : values)
        out.emplace_back(v);
    return out;
}

// Saves a draw; on success the spend is reported (only once it is on disk) and the result's common
// part is filled. A failed save puts the generator back.
Dict commit_draw(GameState &game, Dict snapshot, uint64_t old_rng, int64_t cost, const char *tag,
                 const std::vector<std::string> &ids) {
    // The snapshot is handed over here, so the caller cannot use it again after this call,
    // whatever the result.
    if (!game.commit_path_transaction(std::move(snapshot))) {
        game.rng().set_state(old_rng);
        return failure("save", UNSAVED);
    }
    game.analytics().spend("diamond", cost, tag);
    Dict r;
    r["ok"] = true;
    r["ids"] = texts(ids);
    r["cost"] = cost;
    r["wallet"] = diamonds(game.state());
    r["currency_label"] = "Diamonds";
    return r;
}

// Locale-free fixed decimals.
std::string fixed(double v, int decimals) {
    // The largest double has 309 digits before the point, so 400 characters leave room for the
    // sign, the point and the few decimals used here.
    char buffer[400];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, decimals);
    return r.ec == std::errc() ? std::string(buffer, r.ptr) : std::string("0");
}

} // namespace

// One relic's rule. The defaults describe a relic that adds nothing, has a single neutral band and
// shows its bare value.
struct RelicDef {
    std::string id;
    std::string name;
    std::string effect;
    double per_level = 0.0;
    // One multiplier for each ten levels, applied relative to the first. `relic_value` expects at
    // least one entry.
    std::vector<double> bands{1.0};
    std::string label = "%s";
};

// The parsed balance. Positions carry meaning: `weapon_ids` and `accessory_ids` run in parallel,
// ordered by rarity and then by grade, and `rarity_rows` has one row per summon level with one
// percent per rarity key.
struct ProposedEconomy::Content {
    Dict balance;
    List gacha_levels;
    // The total draws at which each summon level begins, indexed by the zero-based level.
    std::vector<int64_t> starts;
    // Per level row, the percent of each rarity key.
    std::vector<std::vector<double>> rarity_rows;
    std::vector<std::string> weapon_ids, accessory_ids, rarity_keys;
    std::vector<double> grade_weights;
    // The sum of the accepted grade weights. A total of 0 makes `level_odds` answer zeros instead
    // of dividing.
    double grade_total = 0.0;
    int64_t weapon_cost = 0, relic_cost = 0, relic_cap = 0, unlock_stage = 0;
    Dict weapon_bundles, relic_bundles;
    std::vector<std::string> relic_ids;
    // In document order: the relic bonuses add them up in that order.
    std::vector<RelicDef> defs;
    double success_start = 100.0, success_per_level = 1.678, success_floor = 10.0;
    std::vector<int64_t> training;
    Dict offline_references;
    std::vector<std::string> errors;
    // Both documents are there, so the content database took the problems.
    bool loaded = false;

    // The pointer leads into `defs`, so it stays good only while that vector is unchanged.
    const RelicDef *def(std::string_view id) const {
        for (const RelicDef &d : defs)
            if (d.id == id)
                return &d;
        return nullptr;
    }
    bool is_relic(std::string_view id) const {
        return std::find(relic_ids.begin(), relic_ids.end(), id) != relic_ids.end();
    }
    // Anything other than `accessory` is treated as the weapon category.
    const std::vector<std::string> &ids(std::string_view category) const {
        return category == "accessory" ? accessory_ids : weapon_ids;
    }
};

namespace {

using Content = ProposedEconomy::Content;

// Every problem names its document, its row and its field.
using ContentError =
    std::function<void(std::string_view path, const std::string &field, std::string_view what)>;

// Needs `rarity_keys` and `weapon_ids` already filled, which is why `build` calls it last. A bad
// row is reported and reading goes on, so one pass can list several problems.
void read_level_rows(Content &c, const Dict &tables, const ContentError &error) {
    c.gacha_levels = json::list(tables, "gacha_levels");
    const List &levels = c.gacha_levels;
    if (levels.size() < 8)
        error(summon_milestones::PATH, "gacha_levels", "needs at least 8 rows");
    c.starts = reference_gacha::level_starts(levels);
    for (size_t i = 0; i < levels.size(); ++i) {
        const std::string where = "gacha_levels[" + std::to_string(i) + "]";
        const Dict *row = levels[i].if_object();
        std::vector<double> percents(c.rarity_keys.size(), 0.0);
        if (!row) {
            error(summon_milestones::PATH, where, "must be a record");
            // A row of zeros is still added, because `rarity_rows` is indexed by level and
            // skipping one would shift the levels after it.
            c.rarity_rows.push_back(std::move(percents));
            continue;
        }
        // The last row is exempt, as no further level follows it.
        if (i + 1 < levels.size() && !validator_kit::whole_in(row->if_contains("NeedGachaCount"), 0.0, 1e15))
            error(summon_milestones::PATH, where + ".NeedGachaCount", "must be a whole number of at least 0");
        double sum = 0.0;
        for (size_t k = 0; k < c.rarity_keys.size(); ++k) {
            // A missing rarity counts as 0 percent; the sum check below notices when that leaves a
            // gap.
            const Value *p = row->if_contains(c.rarity_keys[k]);
            if (!p)
                continue;
            if (!validator_kit::number_in(p, 0.0, 100.0)) {
                error(summon_milestones::PATH, where + "." + c.rarity_keys[k],
                      "must be a percent from 0 to 100");
                continue;
            }
            percents[k] = *json::number_of(*p);
            sum += percents[k];
        }
        // The tolerance absorbs the rounding of decimal percents added as doubles.
        if (std::fabs(sum - 100.0) > 1e-9)
            error(summon_milestones::PATH, where, "percents must sum to 100");
        c.rarity_rows.push_back(std::move(percents));
    }
    const List &rewards = json::list(tables, "gacha_rewards");
    if (rewards.size() < 8)
        error(summon_milestones::PATH, "gacha_rewards", "needs at least 8 rows");
    const Dict &bindings = json::rec(tables, "equipment_index_bindings");
    // Only the first eight reward rows are checked; later ones are left alone.
    for (size_t i = 0; i < std::min<size_t>(rewards.size(), 8); ++i) {
        const std::string where = "gacha_rewards[" + std::to_string(i) + "]";
        const Dict *row = rewards[i].if_object();
        if (!row) {
            error(summon_milestones::PATH, where, "must be a record");
            continue;
        }
        // Both fields are tested before the row is given up, so a row with two mistakes reports
        // both.
        bool whole = true;
        if (!validator_kit::whole_in(row->if_contains("EquipmentIndex"), 0.0, 1e9)) {
            error(summon_milestones::PATH, where + ".EquipmentIndex", "must be a whole number of at least 0");
            whole = false;
        }
        if (!validator_kit::whole_in(row->if_contains("Count"), 1.0, double(CAP))) {
            error(summon_milestones::PATH, where + ".Count", "must be a whole number of at least 1");
            whole = false;
        }
        if (!whole)
            continue;
        // The bindings are keyed by decimal text, so an index of 12 is looked up as "12". The
        // bound value must also be one of the weapon ids read earlier.
        const Value *id = bindings.if_contains(std::to_string(json::whole(*row, "EquipmentIndex")));
        if (!id || !id->is_string() ||
            std::find(c.weapon_ids.begin(), c.weapon_ids.end(), id->get_string()) == c.weapon_ids.end())
            error(summon_milestones::PATH, where + ".EquipmentIndex", "not bound to a weapon id");
    }
}

// Bad fields are reported and most are replaced by usable values, such as a cap of 1 or a single
// band of 1.0, so that the relic formulas still have something to work with.
void read_relics(Content &c, const Dict &relic, const ContentError &error) {
    std::set<std::string> seen;
    for (const Value &v : json::list(relic, "ids")) {
        // The insert is the last test, so it sees only non-empty texts; its failure marks a
        // duplicate.
        if (!v.is_string() || v.get_string().empty() || !seen.insert(std::string(v.get_string())).second) {
            error(ProposedEconomy::PATH, "relic.ids", "must be distinct texts");
            continue;
        }
        c.relic_ids.emplace_back(v.get_string());
    }
    if (c.relic_ids.empty())
        error(ProposedEconomy::PATH, "relic.ids", "is empty");
    for (const auto &kv : json::rec(relic, "defs")) {
        const std::string id(kv.key());
        const Dict *d = kv.value().if_object();
        if (!d) {
            error(ProposedEconomy::PATH, "relic.defs." + id, "must be a record");
            continue;
        }
        RelicDef def;
        def.id = id;
        def.name = json::text(*d, "name");
        def.effect = json::text(*d, "effect");
        if (def.effect.empty())
            error(ProposedEconomy::PATH, "relic.defs." + id + ".effect", "needs an effect");
        if (!finite_number(d->if_contains("per_level")))
            error(ProposedEconomy::PATH, "relic.defs." + id + ".per_level", "must be a number");
        // An unusable step becomes 0, and the relic then adds nothing at any level.
        def.per_level = finite_number(d->if_contains("per_level")) ? json::num(*d, "per_level") : 0.0;
        if (const Value *bands = d->if_contains("bands")) {
            def.bands.clear();
            // A value that is not an array is read as an empty list, which ends in the `must not
            // be empty` report and the default band.
            for (const Value &b : bands->is_array() ? bands->get_array() : List{}) {
                if (!finite_number(&b) || *json::number_of(b) <= 0.0) {
                    error(ProposedEconomy::PATH, "relic.defs." + id + ".bands", "must be numbers above 0");
                    continue;
                }
                def.bands.push_back(*json::number_of(b));
            }
            if (def.bands.empty()) {
                error(ProposedEconomy::PATH, "relic.defs." + id + ".bands", "must not be empty");
                def.bands = {1.0};
            }
        }
        if (const Value *label = d->if_contains("label")) {
            def.label = label->is_string() ? std::string(label->get_string()) : "";
            // The label is later filled with a single value, so it needs exactly one `%s`. The
            // second search starts two characters on, just past the first match.
            const size_t first = def.label.find("%s");
            if (first == std::string::npos || def.label.find("%s", first + 2) != std::string::npos)
                error(ProposedEconomy::PATH, "relic.defs." + id + ".label", "must hold one %s");
        }
        c.defs.push_back(std::move(def));
    }
    const Value *cap = relic.if_contains("cap");
    if (!validator_kit::whole_in(cap, 1.0, 1e15))
        error(ProposedEconomy::PATH, "relic.cap", "must be a whole number of at least 1");
    c.relic_cap = validator_kit::whole_in(cap, 1.0, 1e15) ? json::whole(*cap) : 1;
    const Value *unlock = relic.if_contains("unlock_stage");
    if (!validator_kit::whole_in(unlock, 0.0, 1e9))
        error(ProposedEconomy::PATH, "relic.unlock_stage", "must be a whole number of at least 0");
    c.unlock_stage = json::whole(relic, "unlock_stage");
    if (!validator_kit::whole_in(relic.if_contains("cost"), 0.0, double(CAP)))
        error(ProposedEconomy::PATH, "relic.cost", "must be a whole number from 0 to 1e12");
    c.relic_cost = capped(relic, "cost");
    c.relic_bundles = json::rec(relic, "reference_bundles");
    const Dict &success = json::rec(relic, "success");
    // These three settings are optional. An absent one silently takes its default, while one that
    // is present but not a finite number is reported and takes the default too.
    for (const char *key : {"start", "per_level", "floor"})
        if (const Value *v = success.if_contains(key); v && !finite_number(v))
            error(ProposedEconomy::PATH, std::string("relic.success.") + key, "must be a number");
    auto number = [&](const char *key, double def) {
        return finite_number(success.if_contains(key)) ? json::num(success, key) : def;
    };
    c.success_start = number("start", 100.0);
    c.success_per_level = number("per_level", 1.678);
    c.success_floor = number("floor", 10.0);
}

// Parses both documents into one `Content` and gathers problems instead of stopping at the first.
// The order matters: rarity keys, grade weights and weapon ids are read before the level rows,
// which are checked against them.
Content build(FileSystem &files) {
    Content c;
    const ContentError error = [&c](std::string_view path, const std::string &field, std::string_view what) {
        c.errors.push_back(content_error::line(path, field, what));
    };
    bool missing = false;
    auto required = [&](std::string_view path) {
        content_cache::Document d = content_error::required(files, path, c.errors);
        // Once one document has failed to load, the flag stays set, and `loaded` below ends up
        // false.
        missing = missing || !d.ok();
        return std::move(d.doc);
    };
    c.balance = required(ProposedEconomy::PATH);
    const Dict tables = required(summon_milestones::PATH);

    const Dict &weapon = json::rec(c.balance, "weapon");
    const List &rarity_keys = json::list(weapon, "rarity_keys");
    for (size_t i = 0; i < rarity_keys.size(); ++i) {
        const Value &v = rarity_keys[i];
        if (v.is_string() && !v.get_string().empty())
            c.rarity_keys.emplace_back(v.get_string());
        else
            error(ProposedEconomy::PATH, "weapon.rarity_keys[" + std::to_string(i) + "]", "must be a name");
    }
    if (c.rarity_keys.empty())
        error(ProposedEconomy::PATH, "weapon.rarity_keys", "is empty");
    const List &grade_weights = json::list(weapon, "grade_weights");
    for (size_t i = 0; i < grade_weights.size(); ++i) {
        const Value &v = grade_weights[i];
        if (!validator_kit::number_in(&v, 0.0, 1e9)) {
            error(ProposedEconomy::PATH, "weapon.grade_weights[" + std::to_string(i) + "]",
                  "must be a number of at least 0");
            continue;
        }
        c.grade_weights.push_back(*json::number_of(v));
        c.grade_total += c.grade_weights.back();
    }
    if (c.grade_total <= 0.0)
        error(ProposedEconomy::PATH, "weapon.grade_weights", "must not sum to 0");
    const List &ids = json::list(weapon, "ids");
    for (size_t i = 0; i < ids.size(); ++i) {
        const Value &v = ids[i];
        // The prefix is required because the talisman id is made by replacing it.
        if (!v.is_string() || !std::string_view(v.get_string()).starts_with("weapon_")) {
            error(ProposedEconomy::PATH, "weapon.ids[" + std::to_string(i) + "]", "must be a weapon type id");
            continue;
        }
        c.weapon_ids.emplace_back(v.get_string());
        // Added in the same step as the weapon id, so one rolled index fits either list.
        c.accessory_ids.push_back(accessory_form(c.weapon_ids.back()));
    }
    // The ids form a grid of rarity by grade: 8 rarity keys with 4 grade weights need 32 ids.
    // `roll_equipment` relies on that layout.
    if (c.weapon_ids.empty() || c.weapon_ids.size() != c.rarity_keys.size() * c.grade_weights.size())
        error(ProposedEconomy::PATH, "weapon.ids", "needs one id per rarity key and grade weight");
    if (!validator_kit::whole_in(weapon.if_contains("cost"), 0.0, double(CAP)))
        error(ProposedEconomy::PATH, "weapon.cost", "must be a whole number from 0 to 1e12");
    c.weapon_cost = capped(weapon, "cost");
    c.weapon_bundles = json::rec(weapon, "reference_bundles");

    read_relics(c, json::rec(c.balance, "relic"), error);
    const List &training = json::list(c.balance, "training_prices_gold");
    for (size_t i = 0; i < training.size(); ++i) {
        const Value &v = training[i];
        if (!validator_kit::whole_in(&v, 0.0, 1e15)) {
            error(ProposedEconomy::PATH, "training_prices_gold[" + std::to_string(i) + "]",
                  "must be a whole number of at least 0");
            continue;
        }
        c.training.push_back(json::whole(v));
    }
    if (c.training.empty())
        error(ProposedEconomy::PATH, "training_prices_gold", "is empty");
    c.offline_references = json::rec(c.balance, "offline_references");
    read_level_rows(c, tables, error);
    c.loaded = !missing;
    return c;
}

} // namespace

// Read once with the content database; the content keeps a copy of its problems for `content_errors`.
// With a document missing the database takes none of them (they follow from the gap); the game tells them.
std::shared_ptr<const void> proposed_economy::load_content(FileSystem &files,
                                                           std::vector<std::string> &errors) {
    // The content is returned as `shared_ptr<const void>`, which still destroys it as a `Content`
    // when the last owner lets go.
    auto c = std::make_shared<Content>(build(files));
    if (c->loaded)
        errors.insert(errors.end(), c->errors.begin(), c->errors.end());
    return c;
}

// Results remembered between calls. It sits behind a pointer so that the const methods can update
// it; nothing in it is saved.
struct ProposedEconomy::Memo {
    // The outcomes and the milestone preview of one category, and what they were built from.
    struct Entry {
        // An entry may be reused only if it was filled and the game, draws, revision, frame and
        // milestone text all still match.
        bool filled = false;
        const GameState *game = nullptr;
        int64_t draws = 0, revision = 0, frame = 0;
        std::string milestones_print;
        List outcomes;
        Dict milestones;
    };
    // Index 0 serves weapons and index 1 talismans.
    Entry entries[2];
    // The equipment drop profile of the stage the kills were last made on.
    const GameState *drop_game = nullptr;
    // With the game and the buff flag, this forms the key under which `drop_profile` was built.
    int64_t drop_stage = 0;
    bool drop_buff = false;
    Dict drop_profile;
};

ProposedEconomy::ProposedEconomy(const ContentDB *db) : db_(db), memo_(std::make_unique<Memo>()) {
    content_ = &content_loaders::packaged_or_stand_in<Content>(db, proposed_economy::CONTENT, "Draw economy");
}

// Defined here because `Memo` is completed in this file, and destroying a `unique_ptr` needs the
// complete type.
ProposedEconomy::~ProposedEconomy() = default;

const std::vector<std::string> &ProposedEconomy::content_errors() const {
    return content_->errors;
}

const std::vector<std::string> &ProposedEconomy::untold_errors() const {
    return content_loaders::untold_errors(*content_);
}

const Dict &ProposedEconomy::rules() const {
    return content_->balance;
}

// The ledger.

template <class State> void ProposedEconomy::ensure(State &state) const {
    // Gives the state a usable ledger. A missing one, or one that is not a record, is replaced by
    // a fresh one, while values already present are kept, so calling this again changes nothing.
    Value *present = state.if_contains(KEY);
    if (!present || !present->is_object()) {
        Dict d;
        d["version"] = 1;
        d["sequence"] = 0;
        d["weapon_draws"] = 0;
        d["weapon_pity"] = 0;
        d["relic_pity"] = 0;
        d["normal_drop_pity"] = 0;
        d["normal_kills"] = 0;
        d["relics"] = Dict{};
        state[KEY] = std::move(d);
        present = state.if_contains(KEY);
    }
    Dict &ledger = present->get_object();
    // Adds counters an existing ledger may lack, without touching those it has.
    for (const char *key :
         {"normal_drop_pity", "normal_kills", "accessory_draws", "accessory_pity", "accessory_drop_pity"})
        if (!ledger.contains(key))
            ledger[key] = 0;
    // The flag is worked out from progress when absent: a player with weapon draws, or whose
    // highest stage is above `FREE_FIRST_MAX_STAGE`, counts as having used the free draw. Once
    // stored, it is not derived again.
    if (!ledger.contains("free_first_draw_used"))
        ledger["free_first_draw_used"] = json::whole(ledger, "weapon_draws") > 0 ||
                                         json::whole(state, "highest_stage") > FREE_FIRST_MAX_STAGE;
}

// The template's body is in this file, so the two state types other files may call it with are
// instantiated here.
template void ProposedEconomy::ensure(Dict &) const;
template void ProposedEconomy::ensure(SavedState &) const;

// Lets quotes and previews read a ledger without creating one. The fallback is static, so the
// returned reference stays valid even when the state has no ledger.
const Dict &ProposedEconomy::_quote_ledger(const Dict &state) const {
    static const Dict fallback{
        {"sequence", 0}, {"weapon_draws", 0}, {"weapon_pity", 0}, {"relic_pity", 0}, {"relics", Dict{}}};
    const Value *v = state.if_contains(KEY);
    return v && v->is_object() ? v->get_object() : fallback;
}

// Stops at the first rule that is broken and reports it through `check`. A state without a ledger
// is accepted, since `ensure` creates one when it is needed.
bool ProposedEconomy::valid(const Dict &state, SaveCheck &check) const {
    using namespace validator_kit;
    if (!summon_milestones::valid(state, check))
        return false;
    if (const Value *cycle = state.if_contains("field_cycle"); cycle && cycle->is_object()) {
        const Dict &c = cycle->get_object();
        if (!absent_or_whole_in(c, "xp_paid", 0.0, 1e15))
            return fail(check, "field_cycle", "xp_paid must be a whole number from 0 to 1e15");
        if (!absent_or_whole_in(c, "gold_paid", 0.0, GameState::GOLD_CAP))
            return fail(check, "field_cycle", "gold_paid must be a whole number from 0 to the gold cap");
    }
    const Value *v = state.if_contains(KEY);
    if (!v)
        return true;
    const Dict *ledger = v->if_object();
    // A range from 1 to 1 accepts exactly version 1.
    if (!ledger || !whole_in(ledger->if_contains("version"), 1.0, 1.0))
        return fail(check, KEY, "needs version 1");
    for (const char *key :
         {"sequence", "weapon_draws", "weapon_pity", "relic_pity", "normal_drop_pity", "normal_kills"})
        if (!whole_in(ledger->if_contains(key), 0.0, double(CAP)))
            return fail(check, KEY, std::string(key) + " must be a whole number from 0 to 1e12");
    // Unlike the counters above, these may be absent, and `ensure` fills them in as 0.
    for (const char *key : {"accessory_draws", "accessory_pity", "accessory_drop_pity"})
        if (!absent_or_whole_in(*ledger, key, 0.0, double(CAP)))
            return fail(check, KEY, std::string(key) + " must be a whole number from 0 to 1e12");
    const Value *relics = ledger->if_contains("relics");
    if (!relics || !relics->is_object())
        return fail(check, KEY, "relics must be a record");
    const Content &c = *content_;
    for (const auto &kv : relics->get_object()) {
        const std::string id(kv.key());
        // Without the relic rules a row is judged by its shape only.
        if (c.loaded && !c.is_relic(id))
            return fail(check, KEY, "relics." + id + " is not a relic");
        const Dict *row = kv.value().if_object();
        if (!row || !whole_in(row->if_contains("level"), 0.0, double(CAP)) ||
            !whole_in(row->if_contains("xp"), 0.0, double(CAP)) ||
            !whole_in(row->if_contains("copies"), 0.0, double(CAP)))
            return fail(check, KEY, "relics." + id + " needs whole level, xp and copies from 0 to 1e12");
        // The cap comes from the content, so it is applied only when both documents were loaded.
        if (c.loaded && json::whole(*row, "level") > c.relic_cap)
            return fail(check, KEY, "relics." + id + " is above the relic cap");
    }
    return true;
}

// Summon levels and odds.

int64_t ProposedEconomy::summon_level(int64_t draws) const {
    // The level counts from 0, and the previews add 1 before showing it. Negative draws are read
    // as 0.
    return reference_gacha::level_at(std::max<int64_t>(0, draws), content_->starts);
}

Dict ProposedEconomy::summon_progress(int64_t draws) const {
    return reference_gacha::source_progress(std::max<int64_t>(0, draws), content_->gacha_levels);
}

// Spreads each rarity's percent over the grades and returns one flat list in the order of the ids.
// A rarity of 50 percent with grade weights 40, 30, 20 and 10 gives 20, 15, 10 and 5.
std::vector<double> ProposedEconomy::level_odds(int64_t level) const {
    const Content &c = *content_;
    std::vector<double> out;
    out.reserve(c.weapon_ids.size());
    // Kept as a named local because `row` may refer to it for the rest of the method.
    const std::vector<double> none(c.rarity_keys.size(), 0.0);
    const std::vector<double> &row =
        c.rarity_rows.empty()
            ? none
            : c.rarity_rows[size_t(std::clamp<int64_t>(level, 0, int64_t(c.rarity_rows.size()) - 1))];
    for (size_t r = 0; r < c.rarity_keys.size(); ++r)
        for (double g : c.grade_weights)
            out.push_back(c.grade_total > 0.0 ? row[r] * g / c.grade_total : 0.0);
    return out;
}

// Turns two independent rolls from 0 to 1 into an index into the id lists. With 4 grades, rarity 2
// and grade 1 give 2 * 4 + 1 = 9.
int64_t ProposedEconomy::roll_equipment(int64_t level, double rarity_roll, double grade_roll) const {
    const Content &c = *content_;
    if (c.rarity_rows.empty() || c.grade_weights.empty())
        return 0;
    const std::vector<double> &row =
        c.rarity_rows[size_t(std::clamp<int64_t>(level, 0, int64_t(c.rarity_rows.size()) - 1))];
    // A roll of 1 would land on the very end of the weights, so it is held just below; a roll that
    // is not finite counts as 0.
    auto clamp_roll = [](double r) { return std::isfinite(r) ? std::clamp(r, 0.0, 0.999999999) : 0.0; };
    // The roll is scaled by the row's real sum, so a row that does not add up to 100 is still
    // covered from end to end.
    double row_total = 0.0;
    for (double p : row)
        row_total += p;
    const int64_t rarity =
        std::max<int64_t>(0, reference_math::weighted_point(row, clamp_roll(rarity_roll) * row_total));
    const int64_t grade = std::max<int64_t>(
        0, reference_math::weighted_point(c.grade_weights, clamp_roll(grade_roll) * c.grade_total));
    const int64_t index = rarity * int64_t(c.grade_weights.size()) + grade;
    // With no ids this still answers 0, so a caller must check that the list is not empty before
    // indexing it.
    return std::clamp<int64_t>(index, 0, std::max<int64_t>(0, int64_t(c.weapon_ids.size()) - 1));
}

// Quotes and previews.

Dict ProposedEconomy::_draw_quote(GameState &game, int64_t count, int64_t unlock, int64_t unit_cost,
                                  const Dict &bundles) const {
    // Prices one draw and names the first thing that blocks it, without changing the state.
    // Previews show the result, and draws ask again to be sure it still holds.
    const Dict &state = game.state();
    // Counts of 1 and 10 are supported whatever the content says; a pack joins them only with a
    // valid price.
    List supported{1, 10}, packs;
    int64_t cost = 0;
    for (int64_t size : PACK_SIZES) {
        const Value *price = bundles.if_contains(std::to_string(size));
        if (!validator_kit::whole_in(price, 1.0, double(CAP)))
            continue;
        packs.emplace_back(size);
        supported.emplace_back(size);
        // A bundle's price covers the whole pack, while counts of 1 and 10 are charged per draw.
        if (count == size)
            cost = json::whole(*price);
    }
    if (count == 1 || count == 10)
        cost = count * unit_cost;
    const bool is_supported =
        count == 1 || count == 10 || std::find(packs.begin(), packs.end(), Value(count)) != packs.end();
    const int64_t wallet = diamonds(state);
    const bool locked = json::whole(state, "highest_stage") < unlock;
    std::string reason, message;
    // The order of these tests matters. An unsupported count has a cost of 0 and would pass the
    // funds test, so it is caught earlier. Funds come last, so a free draw that ignores `funds`
    // knows that none of the other reasons applies.
    if (game.combat().phase() == FightPhase::RewardPending) {
        reason = "pending";
        message = "Save pending reward first.";
    } else if (!is_supported) {
        reason = "invalid_count";
        message = "Choose an available summon pack.";
    } else if (locked) {
        reason = "locked";
        message = fill("Clear Stage %d to unlock this summon.", {unlock});
    } else if (wallet < cost) {
        reason = "funds";
        message = fill("Requires %d Diamonds.", {cost});
    }
    Dict q;
    q["ok"] = reason.empty();
    q["reason"] = reason;
    q["message"] = message;
    q["locked"] = locked;
    q["unlock_stage"] = unlock;
    q["count"] = count;
    q["cost"] = cost;
    q["wallet"] = wallet;
    q["currency"] = "diamond";
    q["currency_label"] = "Diamonds";
    // The draw must be called with this number. Another draw or a relic attempt in between raises
    // it and makes the quote stale.
    q["sequence"] = json::whole(_quote_ledger(state), "sequence");
    // The supported list must be read here, before the next line moves it away. Packs are shown
    // when there are any; otherwise 1 and 10 are.
    q["public_counts"] = packs.empty() ? supported : packs;
    q["supported_counts"] = std::move(supported);
    return q;
}

Dict ProposedEconomy::_weapon_identity(GameState &game, std::string_view id) const {
    const Dict def = game.part<EquipmentCollection>().definition(id);
    // A type that was not yet found may have no stored record, so the pointer can be null and the
    // type then shows as undiscovered.
    const Value *stored =
        json::rec(json::rec(game.state(), EquipmentCollection::KEY), "types").if_contains(id);
    const Dict *record = stored ? stored->if_object() : nullptr;
    Dict row;
    row["id"] = std::string(id);
    row["name"] = json::text(def, "name", id);
    row["rarity"] = json::text(def, "rarity");
    row["grade"] = json::whole(def, "grade");
    row["copies"] = EquipmentCollection::owned_copies(game.state(), id);
    row["discovered"] = record && EquipmentCollection::_discovered(*record);
    return row;
}

// Builds one row per id, pairing it with the odds at the same position. Both percent fields hold
// the same number, because the odds here depend on the level alone.
List ProposedEconomy::_outcomes(GameState &game, std::string_view category, int64_t level) const {
    const std::vector<double> odds = level_odds(level);
    const std::vector<std::string> &ids = content_->ids(category);
    List out;
    out.reserve(ids.size());
    for (size_t i = 0; i < ids.size(); ++i) {
        Dict row = _weapon_identity(game, ids[i]);
        const double percent = i < odds.size() ? odds[i] : 0.0;
        row["standard_percent"] = percent;
        row["next_draw_percent"] = percent;
        out.emplace_back(std::move(row));
    }
    return out;
}

// Combines the quote with the level, odds and milestones of one category. It reads the game state
// without changing it, and stores the costly lists in the memo.
Dict ProposedEconomy::weapon_preview(GameState &game, int64_t count, std::string_view category) const {
    const Content &c = *content_;
    const bool talisman = category == "accessory";
    const std::string_view cat = talisman ? "accessory" : "weapon";
    const Dict &ledger = _quote_ledger(game.state());
    const int64_t draws = capped(ledger, talisman ? "accessory_draws" : "weapon_draws");
    const int64_t level = summon_level(draws);

    Dict q = _draw_quote(game, count, 1, c.weapon_cost, c.weapon_bundles);
    q["level"] = level + 1;
    q["max_level"] = int64_t(c.rarity_rows.size());
    q["draws"] = draws;
    q["ids"] = texts(c.ids(cat));
    List weights;
    for (double w : level_odds(level))
        weights.emplace_back(w);
    q["weights"] = std::move(weights);

    // A summon screen asks for several pack sizes in one frame: the outcome list and the milestone
    // table are built once for what they show.
    Memo::Entry &memo = memo_->entries[talisman ? 1 : 0];
    const Value *milestones = game.state().if_contains(summon_milestones::KEY);
    // Printing with sorted keys gives equal records equal text, so the strings can be compared in
    // place of the records.
    std::string printed = milestones ? json::print_sorted(*milestones).text : "";
    const int64_t revision = json::whole(json::rec(game.state(), EquipmentCollection::KEY), "revision");
    // The level is not part of the key, because it follows from the draws.
    if (!memo.filled || memo.game != &game || memo.draws != draws || memo.revision != revision ||
        memo.frame != game.frame_serial() || memo.milestones_print != printed) {
        memo.filled = true;
        memo.game = &game;
        memo.draws = draws;
        memo.revision = revision;
        memo.frame = game.frame_serial();
        memo.milestones_print = std::move(printed);
        memo.outcomes = _outcomes(game, cat, level);
        memo.milestones = summon_milestones::preview(game, cat);
    }
    q["milestones"] = memo.milestones;
    // A value of 0 means the last level has been reached, and the progress text then leaves out
    // the next goal.
    const int64_t next = level + 1 < int64_t(c.starts.size()) ? c.starts[size_t(level + 1)] : 0;
    q["next_level_draws"] = next;
    std::string progress = fill("Summon Lv.%d | %d draws", {level + 1, draws});
    if (next > 0)
        progress += fill(" | Next level: %d draws", {next});
    q["level_progress_text"] = progress;
    q["outcomes"] = memo.outcomes;
    q["rules_text"] = WEAPON_RULES;
    return q;
}

Dict ProposedEconomy::relic_preview(GameState &game, int64_t count) const {
    const Content &c = *content_;
    Dict q = _draw_quote(game, count, c.unlock_stage, c.relic_cost, c.relic_bundles);
    q["relics"] = json::rec(_quote_ledger(game.state()), "relics");
    // Relics are drawn evenly, so with 3 of them each has 100 / 3, about 33.3 percent. The empty
    // list is tested first to avoid dividing by zero.
    q["identity_percent"] = c.relic_ids.empty() ? 0.0 : 100.0 / double(c.relic_ids.size());
    List catalog;
    for (const std::string &id : c.relic_ids)
        catalog.emplace_back(relic_catalog_row(game, id));
    q["catalog"] = std::move(catalog);
    q["rules_text"] = fill(RELIC_RULES, {int64_t(c.relic_ids.size())});
    return q;
}

// Draws.

List ProposedEconomy::_weapon_results(GameState &game, const std::vector<std::string> &ids) const {
    // Folds the draws into one row per type, in the order first drawn: A, B, A becomes A with 2
    // received and B with 1. It reads current copies, so it must run after the grants.
    std::vector<std::string> order;
    std::map<std::string, int64_t> drawn;
    for (const std::string &id : ids)
        if (drawn[id]++ == 0)
            order.push_back(id);
    List out;
    for (const std::string &id : order) {
        Dict row = _weapon_identity(game, id);
        row["received"] = drawn[id];
        out.emplace_back(std::move(row));
    }
    return out;
}

List ProposedEconomy::_relic_results(GameState &game, const std::vector<std::string> &ids,
                                     const std::vector<int64_t> &added) const {
    // `added` runs in parallel with `ids` and holds 0 for a draw that met the copy cap, so a relic
    // can be listed with 0 received.
    std::vector<std::string> order;
    std::map<std::string, int64_t> received;
    for (size_t i = 0; i < ids.size(); ++i) {
        // This must run before the sum below, which creates the entry.
        if (!received.contains(ids[i]))
            order.push_back(ids[i]);
        received[ids[i]] += added[i];
    }
    List out;
    for (const std::string &id : order) {
        Dict row = relic_catalog_row(game, id);
        row["received"] = received[id];
        out.emplace_back(std::move(row));
    }
    return out;
}

// Buys or gives `count` pieces of one category. `free` waives the cost and the funds check and
// nothing else; a stale quote, a locked summon, a pending reward or an unsupported count still
// refuses.
Dict ProposedEconomy::draw_weapon(GameState &game, int64_t count, int64_t sequence, std::string_view category,
                                  bool free) const {
    // A reward still being saved may yet roll back: judge the state it leaves.
    game.saver().join_reward_save();
    const Content &c = *content_;
    const bool talisman = category == "accessory";
    // The ledger must exist from here on, since the code below opens it with `get_object`.
    ensure(game.state());
    const Dict quote = _draw_quote(game, count, 1, c.weapon_cost, c.weapon_bundles);
    // A second tap that carries the same quote is refused here, because the first draw raised the
    // sequence.
    if (sequence != json::whole(json::rec(game.state(), KEY), "sequence"))
        return failure("stale", STALE);
    // Rolling from an empty list would still give index 0, so the draw stops before it can index
    // nothing.
    if (c.weapon_ids.empty())
        return failure("invalid_count", "Choose an available summon pack.");
    const std::string reason = json::text(quote, "reason");
    if (!reason.empty() && !(free && reason == "funds"))
        return failure(reason, json::text(quote, "message"));
    const int64_t cost = free ? 0 : json::whole(quote, "cost");

    // The snapshot and the generator's state are both taken before the first change, so that a
    // refusal further down can undo the whole pack.
    Dict snapshot = game.path_transaction_snapshot();
    const uint64_t old_rng = game.rng().state();
    Dict &state = game.state().edit();
    // The quote has shown that the wallet covers the cost, or the cost is 0, so the balance does
    // not go below zero.
    json::rec_mut(state, "wallets")["diamond"] = diamonds(state) - cost;
    const char *counter = talisman ? "accessory_draws" : "weapon_draws";
    // The count advances in this local during the loop, which lets `summon_level` see each draw,
    // and is written back once afterwards.
    int64_t draws = capped(state[KEY].get_object(), counter);
    std::vector<std::string> ids;
    ids.reserve(size_t(std::max<int64_t>(0, count)));
    for (int64_t i = 0; i < count; ++i) {
        // Each draw takes two numbers from the generator, rarity first. Swapping them would change
        // what a given generator state yields.
        const double rarity_roll = game.rng().randf();
        const double grade_roll = game.rng().randf();
        // A level reached inside a pack applies to the rest of it.
        const int64_t index = roll_equipment(summon_level(draws), rarity_roll, grade_roll);
        const std::string &id = c.ids(talisman ? "accessory" : "weapon")[size_t(index)];
        // Reaching the cap partway cancels the entire pack: state and generator go back, so
        // neither the payment nor the earlier pieces remain.
        if (EquipmentCollection::owned_copies(state, id) >= CAP) {
            game.state() = std::move(snapshot["state"].as_object());
            game.rng().set_state(old_rng);
            return failure("capacity", CAPACITY);
        }
        game.part<EquipmentCollection>().grant_copies(state, id, 1);
        draws = std::min(CAP, draws + 1);
        ids.push_back(id);
    }
    // The ledger is looked up again after the grants, as inserting into a JSON object can move its
    // values.
    Dict &ledger = state[KEY].get_object();
    ledger[counter] = draws;
    ledger["sequence"] = std::min(CAP, capped(ledger, "sequence") + 1);
    // The memo behind `weapon_preview` compares this revision, so without it a later preview in
    // the same frame could show old copy counts.
    EquipmentCollection::raise_revision(state);
    game.recalculate();
    Dict r = commit_draw(game, std::move(snapshot), old_rng, cost, "gear_summon", ids);
    if (!json::flag(r, "ok"))
        return r;
    r["received"] = _weapon_results(game, ids);
    r["message"] = talisman ? "Talismans received." : "Weapons received.";
    return r;
}

// Follows the same path as `draw_weapon`, but picks evenly from the relic ids and has no summon
// level or draw counter to advance.
Dict ProposedEconomy::draw_relic(GameState &game, int64_t count, int64_t sequence, bool free) const {
    // A reward still being saved may yet roll back: judge the state it leaves.
    game.saver().join_reward_save();
    const Content &c = *content_;
    ensure(game.state());
    const Dict quote = _draw_quote(game, count, c.unlock_stage, c.relic_cost, c.relic_bundles);
    if (sequence != json::whole(json::rec(game.state(), KEY), "sequence"))
        return failure("stale", STALE);
    const std::string reason = json::text(quote, "reason");
    if (!reason.empty() && !(free && reason == "funds"))
        return failure(reason, json::text(quote, "message"));
    // The random range below ends at size minus 1, so an empty list has to be refused first.
    if (c.relic_ids.empty())
        return failure("invalid_count", "Choose an available summon pack.");
    const int64_t cost = free ? 0 : json::whole(quote, "cost");

    Dict snapshot = game.path_transaction_snapshot();
    const uint64_t old_rng = game.rng().state();
    Dict &state = game.state().edit();
    json::rec_mut(state, "wallets")["diamond"] = diamonds(state) - cost;
    Dict &relics = json::rec_mut(state[KEY].get_object(), "relics");
    std::vector<std::string> ids;
    std::vector<int64_t> added;
    for (int64_t i = 0; i < count; ++i) {
        const std::string &id =
            c.relic_ids[size_t(game.rng().randi_range(0, int64_t(c.relic_ids.size()) - 1))];
        Dict &row = json::rec_mut(relics, id);
        const int64_t copies = capped(row, "copies");
        // A relic at the cap gains no copy, and the 0 is recorded for the result rows.
        const int64_t gain = copies < CAP ? 1 : 0;
        row["copies"] = copies + gain;
        row["xp"] = capped(row, "xp");
        // The first copy lifts a new relic from level 0 to 1; a higher level is kept.
        row["level"] = std::max<int64_t>(1, capped(row, "level"));
        ids.push_back(id);
        added.push_back(gain);
    }
    Dict &ledger = state[KEY].get_object();
    ledger["sequence"] = std::min(CAP, capped(ledger, "sequence") + 1);
    game.recalculate();
    Dict r = commit_draw(game, std::move(snapshot), old_rng, cost, "relic_summon", ids);
    if (!json::flag(r, "ok"))
        return r;
    r["received"] = _relic_results(game, ids, added);
    r["message"] = "Relics received.";
    return r;
}

// Takes a mutable state because `ensure` may have to create the ledger or work out the flag first.
bool ProposedEconomy::free_first_available(Dict &state) const {
    ensure(state);
    return !json::flag(state[KEY].get_object(), "free_first_draw_used");
}

// Gives one fixed weapon once. Nothing is rolled and no diamonds move, so there is no generator
// state to keep and no spend to report. The draw counter is not raised either.
Dict ProposedEconomy::draw_free_first(GameState &game) const {
    // A reward still being saved may yet roll back: judge the state it leaves.
    game.saver().join_reward_save();
    if (!free_first_available(game.state().edit()))
        return failure("used", "Your free summon is already used.");
    const std::string id(FREE_FIRST_WEAPON);
    if (EquipmentCollection::owned_copies(game.state(), id) >= CAP)
        return failure("capacity", CAPACITY);
    Dict snapshot = game.path_transaction_snapshot();
    Dict &state = game.state().edit();
    game.part<EquipmentCollection>().grant_copies(state, id, 1);
    EquipmentCollection::raise_revision(state);
    Dict &ledger = state[KEY].get_object();
    // Set in the same transaction as the copy, so the gift and its mark are saved together.
    ledger["free_first_draw_used"] = true;
    ledger["sequence"] = std::min(CAP, capped(ledger, "sequence") + 1);
    game.recalculate();
    if (!game.commit_path_transaction(std::move(snapshot)))
        return failure("save", "The summon could not be saved.");
    Dict r;
    r["ok"] = true;
    r["ids"] = List{Value(id)};
    r["cost"] = 0;
    r["wallet"] = diamonds(game.state());
    r["currency_label"] = "Diamonds";
    r["received"] = _weapon_results(game, {id});
    r["message"] = "Weapons received.";
    r["free_first"] = true;
    return r;
}

// Runs for a kill: on an eligible stage it counts the kill, makes one roll and on success adds one
// piece.
void ProposedEconomy::award_normal(GameState &game) const {
    const double now = server_time::unix_now(game);
    const bool buff = ad_items::active(game.state(), "equip", now);
    // The profile is content: every kill of a stage shares it.
    Memo &m = *memo_;
    // An empty profile is not treated as remembered, so it is asked for again on the next kill.
    if (m.drop_game != &game || m.drop_stage != game.combat().stage || m.drop_buff != buff ||
        m.drop_profile.empty()) {
        m.drop_profile = game.stage_equipment_drop_preview(game.combat().stage, buff);
        m.drop_game = &game;
        m.drop_stage = game.combat().stage;
        m.drop_buff = buff;
    }
    const Dict &profile = m.drop_profile;
    // Leaving here means that an ineligible stage neither counts the kill nor uses a random
    // number.
    if (!json::flag(profile, "eligible"))
        return;
    SavedState &state = game.state();
    ensure(state);
    game.part<EquipmentCollection>().ensure(state);
    Dict &ledger = state[KEY].get_object();
    ledger["normal_kills"] = std::min(CAP, capped(ledger, "normal_kills") + 1);
    // The kill has already been counted, so a failed roll still leaves that trace.
    if (!stage_equipment_drops::roll_succeeds(profile, game.rng().randf()))
        return;
    const std::string id = json::text(profile, "type_id");
    // At the copy cap the drop is let go without a message.
    if (id.empty() || EquipmentCollection::owned_copies(state, id) >= CAP)
        return;
    // Nothing is emitted or saved here: the regular autosave stores the piece.
    game.part<EquipmentCollection>().grant_copies(state, id, 1);
    EquipmentCollection::raise_revision(state);
    // When the fight takes on the recalculation, it is not done here; otherwise the new piece is
    // worked into the stats at once.
    if (!game.fight().defer_recalculation())
        game.recalculate();
}

// Relics.

std::string ProposedEconomy::relic_name(std::string_view id) const {
    if (const RelicDef *def = content_->def(id); def && !def->name.empty())
        return def->name;
    if (auto it = RELIC_NAMES.find(id); it != RELIC_NAMES.end())
        return it->second;
    return std::string(id);
}

// Level times step, scaled by the band for that group of ten levels. With a step of 0.5 and bands
// 1 and 1.5, level 9 gives 4.5, and level 12 uses the second band for 12 * 0.5 * 1.5 = 9. Levels
// beyond the last band keep using it.
double ProposedEconomy::relic_value(std::string_view id, int64_t level) const {
    const RelicDef *def = content_->def(id);
    if (!def || level <= 0 || def->bands.empty())
        return 0.0;
    const size_t band = size_t(std::min<int64_t>(level / 10, int64_t(def->bands.size()) - 1));
    // Dividing by the first band makes levels 1 to 9 worth the plain step. The lower limit keeps a
    // tiny band from blowing up the result.
    return double(level) * def->per_level * def->bands[band] / std::max(0.0001, def->bands.front());
}

// The percent chance falls in a straight line to a floor. With the default figures, level 10 gives
// 100 - 16.78 = 83.22, and level 54 would give 9.388, so the floor of 10 holds.
double ProposedEconomy::relic_success(int64_t level) const {
    const Content &c = *content_;
    const double rate = c.success_start - c.success_per_level * double(std::max<int64_t>(0, level));
    // The floor is itself limited to 100, because `std::clamp` requires its lower bound not to
    // exceed the upper one.
    return std::clamp(rate, std::min(c.success_floor, 100.0), 100.0);
}

// Spends one spare copy on one attempt, whether it succeeds or not. The level rises by 1 on
// success and stays as it was otherwise.
Dict ProposedEconomy::relic_enhance(GameState &game, std::string_view id) const {
    // A reward still being saved may yet roll back: judge the state it leaves.
    game.saver().join_reward_save();
    const Content &c = *content_;
    if (!c.is_relic(id))
        return game.result(false, "Unknown relic.");
    // The checks read through the fallback ledger, so a refused attempt does not create one in the
    // state.
    const Dict &row = json::rec(json::rec(_quote_ledger(game.state()), "relics"), id);
    const int64_t level = capped(row, "level");
    if (level >= c.relic_cap)
        return game.result(false, "This relic is at its highest level.");
    // One copy is the relic itself, so at least two are needed before one may be spent.
    if (capped(row, "copies") < 2)
        return game.result(false, "Needs a spare copy of this relic.");

    Dict snapshot = game.path_transaction_snapshot();
    ensure(game.state());
    Dict &ledger = game.state()[KEY].get_object();
    Dict &live = json::rec_mut(json::rec_mut(ledger, "relics"), id);
    const double rate = relic_success(level);
    live["copies"] = capped(live, "copies") - 1;
    // The roll is scaled to percent: at a rate of 83.22, a roll of 0.5 becomes 50 and wins, while
    // 0.9 becomes 90 and loses.
    const bool win = game.rng().randf() * 100.0 < rate;
    if (win)
        live["level"] = std::min(c.relic_cap, level + 1);
    ledger["sequence"] = std::min(CAP, capped(ledger, "sequence") + 1);
    game.recalculate();
    if (!game.commit_path_transaction(std::move(snapshot)))
        return game.result(false, "The attempt could not be saved. Nothing was spent.");
    Dict extra;
    extra["success"] = win;
    extra["rate"] = rate;
    return game.result(true, win ? fill("Success! Lv.%d", {level + 1}) : "The relic resisted.", extra);
}

// Small values get more decimals so that they do not show as zero: 0.126 gives "0.1", 0.05 gives
// "0.05" and 0.004 gives "0.004".
std::string ProposedEconomy::_relic_pct(double p) {
    if (!std::isfinite(p))
        return "0.0";
    const double magnitude = std::fabs(p);
    if (magnitude >= 0.1 || p == 0.0)
        return fixed(p, 1);
    return fixed(p, magnitude >= 0.01 ? 2 : 3);
}

Dict ProposedEconomy::relic_catalog_row(GameState &game, std::string_view id) const {
    const Content &c = *content_;
    const Dict &stored = json::rec(json::rec(_quote_ledger(game.state()), "relics"), id);
    const int64_t level = capped(stored, "level");
    const int64_t copies = capped(stored, "copies");
    const RelicDef *def = c.def(id);
    const std::string label = def ? def->label : "%s";
    // The size of the step decides the unit. From 0.1 upward the value is shown as a plain number
    // with one decimal; below that it is a fraction shown as a percent, so 0.005 reads "0.5%".
    const bool tenths = def && def->per_level >= 0.1;
    auto shown = [&](double v) { return tenths ? fixed(v, 1) : _relic_pct(v * 100.0) + "%"; };
    std::string next;
    // `next_value` is built without the label's words, so the plus and percent signs around the
    // label's `%s` are copied by hand. A label holding `+%s%%` turns a next value of 4.5 into
    // "+4.5%".
    if (label.find("+%s") != std::string::npos)
        next += "+";
    next += shown(relic_value(id, level + 1));
    if (label.find("%s%%") != std::string::npos)
        next += "%";
    Dict row;
    row["id"] = std::string(id);
    row["name"] = relic_name(id);
    row["level"] = level;
    row["xp"] = capped(stored, "xp");
    row["copies"] = copies;
    row["level_cap"] = c.relic_cap;
    row["uncapped"] = c.relic_cap >= 1'000'000;
    row["next_xp"] = 0;
    row["effect_label"] = fill(label, {shown(relic_value(id, level))});
    row["next_value"] = next;
    // The first copy is the relic itself and does not count as an attempt.
    row["spares"] = std::max<int64_t>(0, copies - 1);
    row["success"] = relic_success(level);
    return row;
}

// Sums the relics into one record of effects for the stat calculation. The relics a player does
// not own have level 0 and add 0, so they need no special case.
Dict ProposedEconomy::relic_bonuses(const Dict &state) const {
    Dict d;
    for (const char *key : BONUS_KEYS)
        d[key] = 0.0;
    const Dict &relics = json::rec(_quote_ledger(state), "relics");
    const EconomyHooks &hooks = shipped_economy_hooks();
    const double legacy = hooks.relic_legacy_factor(db_, state);
    for (const RelicDef &def : content_->defs) {
        // A stored level above the cap counts as the cap.
        const int64_t level = std::min(capped(json::rec(relics, def.id), "level"), content_->relic_cap);
        // The extra percent multiplies the relic's own value: 10 makes it 1.1 times as large. The
        // legacy factor below touches attack and health only.
        double value = relic_value(def.id, level) * (1.0 + hooks.relic_legacy_percent(state, def.id) / 100.0);
        if (def.effect == "attack_percent" || def.effect == "health_percent")
            value *= legacy;
        // Several relics may share an effect, so the value is added to what is there. An effect
        // outside `BONUS_KEYS` starts from 0.
        d[def.effect] = json::num(d, def.effect) + value;
    }
    return d;
}

// Other balance figures.

int64_t ProposedEconomy::training_cost_for_rank(int64_t rank) const {
    // Negative ranks pay the first price and ranks beyond the list keep paying the last one. An
    // empty list costs 0.
    const std::vector<int64_t> &prices = content_->training;
    if (prices.empty())
        return 0;
    return prices[size_t(std::clamp<int64_t>(rank, 0, int64_t(prices.size()) - 1))];
}

// Gives the offline income per second, with `source` telling how it was found. The three rates are
// set to 0 first, so the early answers carry them as well.
Dict ProposedEconomy::offline_reference(int64_t stage, double rate_factor, const Dict &profile) const {
    Dict d;
    d["gold_per_second"] = 0.0;
    d["iron_per_second"] = 0.0;
    d["xp_per_second"] = 0.0;
    if (stage <= 0) {
        d["source"] = "no_clear";
        d["stage"] = 0;
        return d;
    }
    // A profile handed in replaces the content's row for the stage.
    const Dict &p =
        profile.empty() ? json::rec(content_->offline_references, std::to_string(stage)) : profile;
    if (p.empty()) {
        d["source"] = "missing_reference";
        d["stage"] = stage;
        return d;
    }
    // A factor that is not finite gives zero income, so it cannot spread into the rates.
    const double rate = std::isfinite(rate_factor) ? rate_factor : 0.0;
    auto per_second = [&](const char *key) {
        const double v = json::num(p, key);
        return std::isfinite(v) ? v * rate : 0.0;
    };
    d["gold_per_second"] = per_second("gold_per_second_at_factor1");
    d["iron_per_second"] = per_second("iron_per_second_at_factor1");
    d["xp_per_second"] = per_second("xp_per_second_at_factor1");
    d["source"] = "reference";
    // This is the stage the reference row names, which need not be the one asked for.
    d["stage"] = json::whole(p, "source_stage");
    return d;
}

int64_t ProposedEconomy::offline_cubes_per_minute(const Dict &stage_row, double cubes_per_kill,
                                                  double rate_factor) const {
    // Writing the tests as `!(x > 0.0)` also turns away NaN, which `x <= 0.0` would let through.
    if (stage_row.empty() || !(cubes_per_kill > 0.0) || !(rate_factor > 0.0))
        return 0;
    double kills = 0.0;
    for (const Value &w : json::list(stage_row, "waves"))
        if (w.is_object())
            for (const Value &s : json::list(w.get_object(), "spawns"))
                if (s.is_object())
                    kills += std::max(
                        0.0, double(std::clamp<int64_t>(json::whole(s.get_object(), "count"), 0, 100'000)));
    // The clear time is held to at least one second, so the division below cannot meet zero or
    // inflate the result.
    const double authored = json::num(stage_row, "reference_clear_seconds", 1.0);
    const double seconds = std::isfinite(authored) ? std::max(1.0, authored) : 1.0;
    // The whole stage is treated as repeating without pause and the result is rounded down: 30
    // kills at 0.5 cubes, factor 1 and 40 seconds give 22.5, so 22 per minute.
    const double per_minute = std::floor(kills * cubes_per_kill * 60.0 * rate_factor / seconds);
    return std::isfinite(per_minute) ? std::max<int64_t>(0, json::saturate_int64(per_minute)) : 0;
}

namespace proposed_economy {

bool valid_saved(const Dict &state, SaveCheck &check) {
    // A check without a game passes null here, so `runtime_valid` receives no runtime of this game
    // in that case.
    return runtime_valid(check.game ? &check.game->part<ProposedEconomy>() : nullptr, SAVED.key, state,
                         check);
}

void pay_kill(GameState &game, int64_t /*stage*/) {
    // The stage argument is ignored; `award_normal` takes the stage from the running fight.
    game.part<ProposedEconomy>().award_normal(game);
}

} // namespace proposed_economy

std::unique_ptr<ProposedEconomy> proposed_economy::make_runtime(GameState &game) {
    return std::make_unique<ProposedEconomy>(game.data().get());
}

Dict proposed_economy::stat_reading(const GameState &game) {
    return game.part<ProposedEconomy>().relic_bonuses(game.state());
}
