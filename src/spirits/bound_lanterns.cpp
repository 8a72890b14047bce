/*
 * Checks the spirit content document and the level price lists, installs them in the runtime, and
 * reads, validates, upgrades and commits the spirit record of a saved game. A document passes
 * content_problems before install fills content_, definitions_ and founding_id_, and the code for
 * saved games then judges records against those members. Reading starts in _saved, which brings a
 * copy of the stored record to the present shape and leaves the game state alone. Writing ends in
 * _commit, which refreshes the mirrored fields, stores the record and commits the game.
 * broken_rule judges the record as it is stored, so snapshot asks it first and calls _saved
 * afterwards.
 */
#include "spirits/bound_lanterns.h"
#include "base/format.h"
#include "base/validator_kit.h"
#include "combat/combat_state.h"
#include "game/content_db.h"
#include "game/content_loaders.h"
#include "game/feature_kit.h"
#include "game/game_state.h"
#include "shop/offers.h"
#include "spirits/spirit_growth_rules.h"
#include "spirits/spirit_role_rules.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace bound_lanterns {

namespace {

constexpr int64_t LANTERN_STAGE_MAX = 100000;
constexpr int64_t LANTERN_PRICE_MAX = 1'000'000'000;
// Still below 2^53, so the bound stays exact when it is passed to whole_in as a double.
constexpr int64_t LANTERN_LEVEL_PRICE_MAX = 1'000'000'000'000'000;

// An exact, case-sensitive match against the fixed element list; an empty text gets no special
// treatment.
bool lantern_element(std::string_view element) {
    return std::find(BoundLanterns::ELEMENTS.begin(), BoundLanterns::ELEMENTS.end(), element) !=
           BoundLanterns::ELEMENTS.end();
}

// `{stage, price}` rows of a list; `where` names the list.
void check_price_rows(const Dict &holder, std::string_view key, std::string_view path,
                      const std::string &where, std::vector<std::string> &errors,
                      std::optional<size_t> exact) {
    content_error::Fields f{path, holder, where, errors};
    // A list with a fixed length is also a required one: slot_unlocks has to be present, while
    // level_sync.slots, checked without a length, may be left out.
    const Value *v = f.present(key, exact.has_value());
    if (!v)
        return;
    if (!v->is_array() || (exact && v->get_array().size() != *exact)) {
        f.fail(key, exact ? "not a list of 3 rules" : "not a list");
        return;
    }
    const List &rows = v->get_array();
    for (size_t i = 0; i < rows.size(); ++i) {
        // Builds the full path of the row for the error text. With where "level_sync.", key
        // "slots" and i = 2 it gives "level_sync.slots[2]", and the added dot below makes
        // "level_sync.slots[2]." the prefix for the row's own fields.
        const std::string at = where + std::string(key) + "[" + std::to_string(i) + "]";
        if (!rows[i].is_object()) {
            // A bad row is reported and skipped, so one pass over the list still covers the rows
            // after it.
            errors.push_back(content_error::line(path, at, "not a record"));
            continue;
        }
        content_error::Fields row{path, rows[i].get_object(), at + ".", errors};
        // The values are read for their range checks alone; nothing is kept from them here.
        int64_t ignored = 0;
        row.whole("stage", ignored, 0, LANTERN_STAGE_MAX, true);
        row.whole("price", ignored, 0, LANTERN_PRICE_MAX, true);
    }
}

// Checks one catalogue record. `ids` is shared by the whole catalogue and grows with each new id,
// so a repeated id is reported at the later entry, not at the first.
void check_catalogue_entry(const Dict &entry, const std::string &where, std::string_view path,
                           std::set<std::string, std::less<>> &ids, std::vector<std::string> &errors) {
    content_error::Fields f{path, entry, where, errors};
    std::string id;
    f.text("id", id, true);
    if (!id.empty() && !ids.insert(id).second)
        f.fail("id", "another spirit has this id");
    if (const Value *name = f.present("name", true); name && !name->is_string())
        f.fail("name", "not a text");
    // Stays false when the field is missing or is not a boolean, so such an entry gets its own
    // error but skips the role checks below.
    bool enabled = false;
    if (const Value *v = f.present("enabled", true)) {
        if (!v->is_bool())
            f.fail("enabled", "not true or false");
        else
            enabled = v->get_bool();
    }
    std::string role;
    f.text("role", role, true);
    // For an entry in general the element may be missing or null; a value that is given has to be
    // one of the listed elements.
    const Value *element = entry.if_contains("element");
    if (element && !element->is_null() && !(element->is_string() && lantern_element(element->get_string())))
        f.fail("element", "not one of the nine elements");
    // A disabled entry may be incomplete: its id, name, role and element have been checked by now,
    // but the numbers its role needs are not asked for until it is enabled.
    if (!enabled || role.empty())
        return;
    if (role == "support") {
        if (json::text(entry, "trigger") != "committed_normal_contact")
            f.fail("trigger", "must be \"committed_normal_contact\"");
        // The general test above lets a missing or null element through; an enabled support spirit
        // must name one.
        if (!element || !element->is_string())
            f.fail("element", "not one of the nine elements");
        // One scratch variable serves both range checks, as the values themselves are not used.
        double number = 0;
        f.real("mana_restore", number, 0.01, 100.0, true);
        f.real("cooldown_seconds", number, 0.01, BoundLanterns::COOLDOWN_MAX, true);
        return;
    }
    // Roles other than support are judged by the role rules, which give back one problem text, or
    // an empty one when the definition is accepted.
    const std::string problem = spirit_role_rules::definition_problem(entry);
    if (!problem.empty())
        errors.push_back(std::string(path) + ": " + where + problem);
}

// Checks the optional table of level caps. When a record on the way down to it is absent the
// lookup ends without a list, and the default caps stand.
void check_level_limits(const Dict &document, std::string_view path, std::vector<std::string> &errors) {
    const Dict &tables = json::rec(json::rec(document, "catalogue_parity"), "spirit_tables");
    const Value *limits = json::rec(tables, "level_limit").if_contains("grade_awaken_limit");
    if (!limits)
        return;
    const std::string where = "catalogue_parity.spirit_tables.level_limit.grade_awaken_limit";
    if (!limits->is_array()) {
        errors.push_back(content_error::line(path, where, "not a list"));
        return;
    }
    // A grade without a row keeps its default cap; caps may fall from one grade to the next, as the
    // defaults themselves do at grade 5.
    const List &rows = limits->get_array();
    for (size_t i = 0; i < rows.size(); ++i) {
        const List *row = rows[i].if_array();
        // Upper bounds for grade, grade awakening and cap. The lower bounds are 0, 0 and 1, so {8,
        // 0, 1} fails on its grade (8 > 7) and {5, 6, 0} fails on its cap (0 < 1).
        const std::array<double, 3> highest = {7, 18, double(BoundLanterns::LEVEL_MAX)};
        // `row` is null when the entry is not a list. `ok` is then false and the loop condition
        // stops before the pointer is dereferenced; it also stops at the first bad cell, giving
        // one error per row.
        bool ok = row && row->size() == 3;
        for (size_t k = 0; ok && k < 3; ++k)
            ok = validator_kit::whole_in(&(*row)[k], k == 2 ? 1 : 0, highest[k]);
        if (!ok)
            errors.push_back(content_error::line(path, where + "[" + std::to_string(i) + "]",
                                                 "not a row of grade, grade awakening and cap"));
    }
}

// The level_sync record is optional. When present it must be a record, because its fields are read
// through get_object below.
void check_level_sync(const Dict &document, std::string_view path, std::vector<std::string> &errors) {
    const Value *sync = document.if_contains("level_sync");
    if (!sync)
        return;
    if (!sync->is_object()) {
        errors.push_back(content_error::line(path, "level_sync", "not a record"));
        return;
    }
    const Dict &d = sync->get_object();
    // No exact length is passed, so the number of sync slots is the content's choice, unlike the
    // fixed three of slot_unlocks.
    check_price_rows(d, "slots", path, "level_sync.", errors, std::nullopt);
    content_error::Fields f{path, d, "level_sync.", errors};
    std::string currency;
    f.text("currency", currency, false, false);
    // A range whose two ends are equal accepts one value. The field may be left out, but it cannot
    // change the number the code is built with.
    if (const Value *higher = d.if_contains("higher_spirits");
        higher && !validator_kit::whole_in(higher, double(BoundLanterns::HIGHER_SPIRITS),
                                           double(BoundLanterns::HIGHER_SPIRITS)))
        f.fail("higher_spirits", "must be 6");
}

} // namespace

// Gathers the problems of the whole document instead of stopping at the first; an empty result
// means the document may be installed. Both load_content and configure rely on it, and install
// reads catalogue entries without checking their types again.
std::vector<std::string> content_problems(const Dict &document, std::string_view path) {
    std::vector<std::string> errors;
    content_error::Fields f{path, document, "", errors};
    int64_t whole = 0;
    double number = 0;
    std::string text;
    if (f.whole("schema_version", whole, 1, 1, true) && whole != 1)
        f.fail("schema_version", "must be 1");
    if (const Value *v = f.present("enabled", true); v && !v->is_bool())
        f.fail("enabled", "not true or false");
    std::string founding;
    f.text("id", founding, true);
    if (const Value *name = f.present("name", true); name && !name->is_string())
        f.fail("name", "not a text");
    const std::pair<const char *, const char *> fixed[] = {
        {"element", "light"}, {"role", "support"}, {"trigger", "committed_normal_contact"}};
    // The comparison with `want` comes first, so a missing key fails there and document.at, which
    // throws for an absent key, is not reached.
    for (const auto &[key, want] : fixed)
        if (json::text(document, key) != want || !document.at(key).is_string())
            f.fail(key, fill("must be \"%s\"", {want}));
    f.whole("unlock_stage", whole, 1, LANTERN_STAGE_MAX, true);
    f.real("mana_restore", number, 0.01, 100.0, true);
    f.real("cooldown_seconds", number, 0.01, BoundLanterns::COOLDOWN_MAX, true);
    // The contains test guards the at call, and it also makes the field optional: a document
    // without slot_count is accepted.
    if (document.contains("slot_count") &&
        !validator_kit::whole_in(&document.at("slot_count"), double(BoundLanterns::SLOT_COUNT),
                                 double(BoundLanterns::SLOT_COUNT)))
        f.fail("slot_count", "must be 3");
    // Passing the exact length makes slot_unlocks required, with one row for each of the three
    // ordinary slots.
    check_price_rows(document, "slot_unlocks", path, "", errors, size_t(BoundLanterns::SLOT_COUNT));
    f.text("slot_unlock_currency", text, true);
    bool growth = false;
    f.flag("growth_enabled", growth);
    // The growth rules are consulted only when growth is switched on, so a document with growth
    // off may carry an unfinished configuration.
    if (growth && !spirit_growth_rules::valid_configuration(document))
        f.fail("progression", "the growth configuration is not sound");
    // Absent and null both mean no bonus is given; snapshot passes null on to the screens in
    // either case.
    if (const Value *partner = document.if_contains("partner_bonus");
        partner && !partner->is_null() && !json::finite_of(partner))
        f.fail("partner_bonus", "not a finite number");
    if (const Value *catalog = document.if_contains("catalog")) {
        if (!catalog->is_array()) {
            f.fail("catalog", "not a list");
        } else {
            // Seeded with the founding id, because install keys the founding spirit and the
            // catalogue entries in one dictionary. A catalogue entry that reused the founding id
            // would overwrite the founding definition.
            std::set<std::string, std::less<>> ids;
            if (!founding.empty())
                ids.insert(founding);
            const List &entries = catalog->get_array();
            for (size_t i = 0; i < entries.size(); ++i) {
                const std::string where = "catalog[" + std::to_string(i) + "].";
                // The prefix ends in a dot for field names, so the dot is cut when the entry
                // itself is at fault: "catalog[2]." becomes "catalog[2]".
                if (!entries[i].is_object())
                    errors.push_back(
                        content_error::line(path, where.substr(0, where.size() - 1), "not a record"));
                else
                    check_catalogue_entry(entries[i].get_object(), where, path, ids, errors);
            }
        }
    }
    check_level_sync(document, path, errors);
    check_level_limits(document, path, errors);
    return errors;
}

std::shared_ptr<const void> load_content(FileSystem &files, std::vector<std::string> &errors) {
    return content_loaders::load_keeping_missing<Content>(
        files, DATA_PATH, errors, [&](const Dict &doc, Content &content) {
            // The problems are collected in a list of their own, so errors already in `errors`
            // from elsewhere cannot make a good document count as bad.
            std::vector<std::string> problems = content_problems(doc, DATA_PATH);
            errors.insert(errors.end(), problems.begin(), problems.end());
            // The document is kept only when nothing is wrong with it. Otherwise `loaded` is not
            // set here and configure_from takes its other branch.
            if (problems.empty()) {
                content.document = doc;
                content.loaded = true;
            }
        });
}

// Checks that the spirits named in offers can be paid out under this document. The answer comes
// from the loaded document itself, so no BoundLanterns object has to exist yet.
void resolve_offers(const ContentDB &db, const void *loaded, std::vector<std::string> &errors) {
    const Content &c = content_document::of<Content>(loaded);
    // As a game over this document answers: the founding lantern is no spirit an offer can pay.
    const auto defined = [&](std::string_view id) {
        // With the document unloaded or switched off, this answers false for each id asked about,
        // so no spirit counts as defined.
        if (!c.loaded || !json::flag(c.document, "enabled") || id == json::text(c.document, "id"))
            return false;
        // The first entry with the id settles the answer. content_problems has refused repeated
        // ids, so there is no second entry to consider.
        for (const Value &entry : json::list(c.document, "catalog"))
            if (const Dict *d = entry.if_object(); d && json::text(*d, "id") == id)
                return json::flag(*d, "enabled");
        return false;
    };
    offers::check_reward_items(db, "spirit", defined, errors);
}

std::shared_ptr<const void> load_level_costs(FileSystem &files, std::vector<std::string> &errors) {
    return content_loaders::load_keeping_missing<
        LevelCosts>(files, LEVEL_COSTS_PATH, errors, [&](const Dict &doc, LevelCosts &costs) {
        // `errors` may hold lines from before this call, so success is judged by growth: with 2
        // lines on entry, the prices count as loaded only if there are still 2 at the end.
        const size_t before = errors.size();
        // Pairs each document key with the column it fills, so both lists go through the same
        // checks. A missing or empty list is an error, not a list of free levels.
        for (const auto &[key, column] : {std::pair{"oil", &costs.oil}, std::pair{"cubes", &costs.cubes}}) {
            const Value *v = doc.if_contains(key);
            if (!v || !v->is_array() || v->get_array().empty()) {
                errors.push_back(
                    content_error::line(LEVEL_COSTS_PATH, key, "not a non-empty list of prices"));
                continue;
            }
            const List &prices = v->get_array();
            // A price lands at its own index in the column only while the prices before it are
            // accepted. A refused price is not pushed and would shift the later ones down by one,
            // which is why a single error empties both columns below.
            for (size_t i = 0; i < prices.size(); ++i) {
                if (!validator_kit::whole_in(&prices[i], -1, double(LANTERN_LEVEL_PRICE_MAX)))
                    errors.push_back(content_error::line(LEVEL_COSTS_PATH,
                                                         std::string(key) + "[" + std::to_string(i) + "]",
                                                         "not a whole number from -1 to 1e15"));
                else
                    column->push_back(json::whole(prices[i]));
            }
        }
        costs.loaded = errors.size() == before;
        // Either both columns are complete or both are empty, so no caller meets one list without
        // the other or a list with gaps closed up.
        if (!costs.loaded) {
            costs.oil.clear();
            costs.cubes.clear();
        }
    });
}

} // namespace bound_lanterns

// Configuration.

void BoundLanterns::unconfigure() {
    // Resets what comes from the spirit document. content_errors_, level_costs_ and data_ are left
    // as they are, so the callers set the error list themselves.
    invalidate_cache();
    configuration_ok_ = false;
    content_ = Dict{};
    definitions_ = Dict{};
    founding_id_.clear();
}

// Replaces the configuration from a raw document. The old one is dropped first, so after a failure
// nothing of it remains in use and content_errors_ says why.
bool BoundLanterns::configure(const Value *document, std::string_view name) {
    unconfigure();
    // Has to come before the dereference below: document is opened as a record only once this
    // check has reported nothing.
    content_errors_ = validator_kit::unloaded_content(document, "Bound lanterns", name);
    if (!content_errors_.empty())
        return false;
    const Dict &doc = document->get_object();
    content_errors_ = bound_lanterns::content_problems(doc, name);
    if (!content_errors_.empty())
        return false;
    install(doc);
    return true;
}

// Takes a document that content_problems has accepted and does no checking itself; get_object on a
// catalogue entry that is not a record would throw.
void BoundLanterns::install(const Dict &doc) {
    invalidate_cache();
    founding_id_ = json::text(doc, "id");
    // The founding spirit's definition is a copy of the whole document. Retiring it switches off
    // the copy alone, while content_ keeps the document's own flag, which is the switch for the
    // feature as a whole.
    Dict founding = doc;
    if (WICK_RETIRED)
        founding["enabled"] = false;
    definitions_[founding_id_] = std::move(founding);
    for (const Value &entry : json::list(doc, "catalog"))
        definitions_[json::text(entry.get_object(), "id")] = entry;
    content_ = doc;
    configuration_ok_ = true;
}

void BoundLanterns::configure_from(const ContentDB *db) {
    const auto &content = feature_kit::doc<bound_lanterns::Content>(db, bound_lanterns::CONTENT);
    const auto &costs = content_document::of<bound_lanterns::LevelCosts>(
        db ? db->document(bound_lanterns::LEVEL_COSTS_CONTENT) : nullptr);
    // The prices are taken over whether or not the spirit document loaded, and the unconfigure
    // calls below do not clear them.
    level_costs_ = costs;
    // A plain pointer without ownership, so the content database has to outlive this object.
    data_ = db;
    if (content.loaded) {
        // The database checked it once for every game state made over it.
        unconfigure();
        content_errors_.clear();
        install(content.document);
    } else {
        // A broken document is the content database's error already; a missing one is reported here.
        unconfigure();
        content_errors_ = content.errors;
    }
    // Price list errors are added after both branches have set content_errors_. The list can
    // therefore be non-empty while configuration_ok_ is true, so neither one stands in for the
    // other.
    content_errors_.insert(content_errors_.end(), costs.errors.begin(), costs.errors.end());
}

// Swaps the price columns without touching the spirit document. The cache is dropped after the
// swap, so nothing cached under the old prices outlives them.
void BoundLanterns::configure_level_costs(bound_lanterns::LevelCosts costs) {
    level_costs_ = std::move(costs);
    invalidate_cache();
}

// The test for content_ matters before configuration: founding_id_ is empty then, and an empty id
// would otherwise match it.
bool BoundLanterns::is_retired(std::string_view id) const {
    return WICK_RETIRED && !content_.empty() && id == founding_id_;
}

// Three switches must agree: the configuration is installed, the document is enabled, and the
// spirit's own definition is enabled. A retired founding spirit fails at the third even when the
// document is on.
bool BoundLanterns::_usable(std::string_view id) const {
    if (!configuration_ok_ || !json::flag(content_, "enabled"))
        return false;
    const Value *definition = definitions_.if_contains(id);
    return definition && definition->is_object() && json::flag(definition->get_object(), "enabled");
}

// Records.

Dict BoundLanterns::_empty() {
    // Deliberately a version 1 record, so a game without stored spirits goes through `upgraded` in
    // _saved and gains the same fields as an old save.
    return Dict{
        {"version", 1}, {"owned", List{}}, {"equipped", ""}, {"revision", 0}, {"cooldown_remaining", 0.0}};
}

Dict BoundLanterns::_record(std::string_view id) const {
    // The numbers are the lowest that broken_rule accepts for these axes, so a fresh record passes
    // its range checks.
    return Dict{{"id", id},         {"normal_level", 1}, {"rarity", 1},
                {"unique_rank", 1}, {"awakening", 0},    {"evolution_stage", 0},
                {"ancient", false}, {"locked", false},   {"main6", false}};
}

// Turns a version 1 record into version 2, using the spirit's id as the uid of its single
// instance. Owned ["a"], equipped "a" and a cooldown of 2.5 become instances {"a": ...}, slots
// ["a", "", ""] and a founding cooldown of 2.5. The old fields stay in place as mirrors of the new
// ones.
Dict BoundLanterns::upgraded(Dict saved) const {
    saved["version"] = 2;
    Dict instances;
    for (const Value &owned : json::list(saved, "owned"))
        if (owned.is_string())
            instances[owned.get_string()] = _record(owned.get_string());
    List slots{"", "", ""};
    const std::string equipped = json::text(saved, "equipped");
    if (!equipped.empty())
        slots[0] = equipped;
    saved["instances"] = std::move(instances);
    saved["slots"] = std::move(slots);
    saved["cooldowns"] = Dict{{founding_id_, json::num(saved, "cooldown_remaining", 0.0)}};
    return saved;
}

// A sync record brought to the content's slot count: missing places read closed and empty, places past
// the count go (their spirits become ordinary mains again). Anything not shaped as lists is left for
// the check to refuse.
static void lanterns_fit_sync(Dict &saved, int64_t count) {
    Value *sync = saved.if_contains("sync");
    if (!sync || !sync->is_object())
        return;
    Dict &d = sync->get_object();
    Value *opened = d.if_contains("opened");
    Value *slots = d.if_contains("slots");
    if (!opened || !slots || !opened->is_array() || !slots->is_array())
        return;
    List &o = opened->get_array();
    List &s = slots->get_array();
    // Both lists get the same length so an index means the same place in each. With a count of 3,
    // [true] and ["x"] become [true, false, false] and ["x", "", ""].
    o.resize(size_t(count), Value(false));
    s.resize(size_t(count), Value(""));
}

Dict BoundLanterns::_saved(const Dict &state) const {
    const Value *stored = state.if_contains(NAMESPACE);
    // Copies the stored record, so the changes below stay out of the game state until _commit
    // writes them back. A missing or misshapen record reads as an empty one.
    Dict saved = stored && stored->is_object() ? stored->get_object() : _empty();
    // Comes before the growth steps, which then work on a record with instances, slots and
    // cooldowns.
    if (json::whole(saved, "version") == 1)
        saved = upgraded(std::move(saved));
    lanterns_fit_sync(saved, sync_count());
    spirit_growth_rules::decorate(*this, state, saved);
    spirit_growth_rules::fold_spares(*this, state, saved);
    spirit_growth_rules::migrate_copy_ratio(*this, saved);
    spirit_growth_rules::migrate_to_copies(*this, saved);
    return saved;
}

// Derives the older fields `equipped` and `cooldown_remaining` from slots and cooldowns, never the
// other way round. broken_rule refuses a record where they disagree, so this has to run after a
// change to the slots or to the founding cooldown.
void BoundLanterns::_sync_legacy(Dict &saved) const {
    const Dict &instances = json::rec(saved, "instances");
    bool held = false;
    for (const Value &uid : json::list(saved, "slots")) {
        if (!uid.is_string() || uid.get_string().empty())
            continue;
        const Value *record = instances.if_contains(uid.get_string());
        // Slots hold uids, so the spirit is found through its instance record. A uid without a
        // record is passed over.
        held =
            held || (record && record->is_object() && json::text(record->get_object(), "id") == founding_id_);
    }
    // Written only when it changes: the fight's step runs this and must not allocate.
    const std::string_view equipped = held ? std::string_view(founding_id_) : std::string_view();
    // The index operator creates the field as null when it is missing; null is not a text, so the
    // test below then writes it.
    Value &mirror = saved["equipped"];
    if (!mirror.is_string() || mirror.get_string() != equipped)
        mirror = equipped;
    saved["cooldown_remaining"] = json::num(json::rec(saved, "cooldowns"), founding_id_, 0.0);
}

bool BoundLanterns::_number(const Value *value, double minimum, double maximum) {
    return validator_kit::number_in(value, minimum, maximum);
}

bool BoundLanterns::_integer(const Value *value, double minimum, double maximum) {
    return validator_kit::whole_in(value, minimum, maximum);
}

// The check of the saved sub-state.

std::string BoundLanterns::broken_rule(const Dict &state) const {
    // Returns the first rule that is broken, or an empty text. The order matters: later steps open
    // values whose types the earlier ones have confirmed. A state without the record passes even
    // when the content did not load, since there is nothing to judge.
    const Value *stored = state.if_contains(NAMESPACE);
    if (!stored)
        return "";
    if (!configuration_ok_)
        return "its content did not load";
    if (!stored->is_object())
        return "must be a record";
    const Dict &s = stored->get_object();
    const Value *version = s.if_contains("version");
    if (!_integer(version, 1, 2))
        return "version must be 1 or 2";
    if (!_integer(s.if_contains("revision"), 0, double(REVISION_CAP)))
        return "revision out of range";
    // This field may be absent, in which case the mirror check near the end reads it as 0.
    if (const Value *cd = s.if_contains("cooldown_remaining"); cd && !_number(cd, 0, COOLDOWN_MAX))
        return "cooldown_remaining out of range";
    const Value *owned = s.if_contains("owned");
    const Value *equipped = s.if_contains("equipped");
    if (!owned || !owned->is_array() || !equipped || !equipped->is_string())
        return "owned must be a list and equipped a text";
    const List &owned_list = owned->get_array();
    const std::string_view equipped_id = equipped->get_string();
    if (json::whole(*version) == 1) {
        // A version 1 record is settled here without looking at version 2 fields. With founding id
        // "f", owned ["f"] passes with equipped "f" or "", while owned [] with equipped "f" is
        // refused.
        const bool one_founding =
            owned_list.empty() || (owned_list.size() == 1 && owned_list[0].is_string() &&
                                   owned_list[0].get_string() == founding_id_);
        const bool equipped_owned =
            equipped_id.empty() || (!owned_list.empty() && equipped_id == founding_id_);
        return one_founding && equipped_owned ? "" : "a first record owns only the founding spirit";
    }
    const Value *instances_v = s.if_contains("instances");
    const Value *slots_v = s.if_contains("slots");
    const Value *cooldowns_v = s.if_contains("cooldowns");
    if (!instances_v || !instances_v->is_object() || instances_v->get_object().size() > size_t(INSTANCE_CAP))
        return "instances must be a record of at most 100000";
    if (!slots_v || !slots_v->is_array() || slots_v->get_array().size() != size_t(SLOT_COUNT))
        return "slots must be a list of 3";
    if (!cooldowns_v || !cooldowns_v->is_object())
        return "cooldowns must be a record";
    const Dict &instances = instances_v->get_object();
    // Collects the spirits that have an instance. Several uids may share one spirit, so this set
    // can be smaller than the number of instances.
    std::set<std::string, std::less<>> ids;
    for (const auto &entry : instances) {
        const Dict *record = entry.value().if_object();
        if (entry.key().empty() || !record)
            return "an instance must be a record under a uid";
        const Value *id = record->if_contains("id");
        // Asks only that the definition exists, not that it is enabled, so a spirit that was
        // switched off or retired does not make an existing save invalid.
        if (!id || !id->is_string() || !definitions_.contains(id->get_string()))
            return "an instance names no known spirit";
        const double big = double(LEVEL_MAX);
        if (!_integer(record->if_contains("normal_level"), 1, big) ||
            !_integer(record->if_contains("rarity"), 1, big) ||
            !_integer(record->if_contains("unique_rank"), 1, 5) ||
            !_integer(record->if_contains("awakening"), 0, big) ||
            !_integer(record->if_contains("evolution_stage"), 0, big))
            return "an instance's axes are out of range";
        for (const char *flag : {"ancient", "locked", "main6"})
            if (!validator_kit::is_flag(record->if_contains(flag)))
                return "an instance's flags must be true or false";
        ids.insert(std::string(id->get_string()));
    }
    std::set<std::string, std::less<>> listed;
    for (const Value &v : owned_list)
        if (!v.is_string() || !ids.contains(v.get_string()) ||
            !listed.insert(std::string(v.get_string())).second)
            return "owned must list each spirit with an instance once";
    // The loop proved that owned has no repeats and no spirit without an instance; equal sizes
    // then prove that none is missing. With instances of a, a and b, owned ["a"] passes the loop
    // but fails here, 1 against 2.
    if (listed.size() != ids.size())
        return "owned must list each spirit with an instance once";
    // Holds spirit ids, not uids: two different instances of the same spirit may be owned together
    // but may not stand in two slots.
    std::set<std::string, std::less<>> active;
    bool founding_held = false;
    for (const Value &v : slots_v->get_array()) {
        if (!v.is_string())
            return "a slot must be a text";
        if (v.get_string().empty())
            continue;
        const Value *record = instances.if_contains(v.get_string());
        if (!record)
            return "a slot names no instance";
        const std::string id = json::text(record->get_object(), "id");
        if (!active.insert(id).second)
            return "two slots hold the same spirit";
        founding_held = founding_held || id == founding_id_;
    }
    // Cooldowns are keyed by spirit id, unlike slots, which name instances.
    for (const auto &entry : cooldowns_v->get_object())
        if (!definitions_.contains(entry.key()) || !_number(&entry.value(), 0, COOLDOWN_MAX))
            return "a cooldown is out of range";
    // Copies, inventory and spares are optional; a record without them is still valid.
    if (const Value *copies = s.if_contains("copies")) {
        if (!copies->is_object())
            return "copies must be a record";
        for (const auto &entry : copies->get_object()) {
            const List *row = entry.value().if_array();
            if (!listed.contains(entry.key()) || !row || row->size() != 5)
                return "copies must hold five counts per owned spirit";
            for (const Value &count : *row)
                if (!_integer(&count, 0, 1e9))
                    return "copies must hold five counts per owned spirit";
        }
    }
    if (const Value *inventory = s.if_contains("inventory")) {
        if (!inventory->is_object() ||
            !validator_kit::absent_or_whole_in(inventory->get_object(), "expansions", 0, 1000))
            return "inventory expansions out of range";
    }
    if (const Value *spares = s.if_contains("spares")) {
        if (!spares->is_object())
            return "spares must be a record";
        // The founding spirit is barred from spares although it may be listed as owned.
        for (const auto &entry : spares->get_object())
            if (!listed.contains(entry.key()) || entry.key() == founding_id_ ||
                !_integer(&entry.value(), 0, double(REVISION_CAP)))
                return "spares must count owned spirits";
    }
    // Two cases pass: equipped is the founding id while a slot holds that spirit, or equipped is
    // empty while none does. Another spirit's id is refused even if it stands in a slot.
    if ((equipped_id == founding_id_) != founding_held ||
        (!equipped_id.empty() && equipped_id != founding_id_))
        return "equipped must mirror the slots";
    const double founding_cooldown = json::num(cooldowns_v->get_object(), founding_id_, 0.0);
    // Compared with a small tolerance because both are floating-point numbers; a missing value
    // counts as 0 on either side.
    if (std::fabs(json::num(s, "cooldown_remaining", 0.0) - founding_cooldown) > 1e-6)
        return "cooldown_remaining must mirror the founding cooldown";
    // The content's number of sync slots may differ from the one the record was saved with.
    // Fitting a copy first keeps such a save from being refused for its list lengths, and leaves
    // the stored record unchanged.
    Dict fitted = s;
    lanterns_fit_sync(fitted, sync_count());
    if (!spirit_growth_rules::valid(*this, fitted))
        return "its growth record is not sound";
    if (!_valid_sync(fitted, state))
        return "its Level Sync record is not sound";
    // Slots are tested for being open only once the record has a development part, which _commit
    // writes. An upgraded record without one is not held to this rule.
    if (s.contains("development")) {
        const List &slots = slots_v->get_array();
        for (int64_t i = 0; i < SLOT_COUNT; ++i)
            if (!slots[size_t(i)].get_string().empty() && !spirit_growth_rules::unlocked(*this, state, s, i))
                return "a spirit stands in a closed slot";
    }
    return "";
}

// Applies the same rules as the overload below, but passes the broken rule on to the save check
// under this record's name.
bool BoundLanterns::valid(const Dict &state, SaveCheck &check) const {
    const std::string rule = broken_rule(state);
    return rule.empty() || validator_kit::fail(check, NAMESPACE, rule);
}

bool BoundLanterns::valid(const Dict &state) const {
    return broken_rule(state).empty();
}

// The screens' view.

Dict BoundLanterns::snapshot(const Dict &state, int64_t published_stage_max) const {
    // A refusal carries only ok, available and message, so a caller has to look at ok before
    // reading other keys. Validity is settled before _saved upgrades and migrates the record.
    if (!configuration_ok_ || !valid(state) || published_stage_max < 1 || published_stage_max > 100000)
        return Dict{{"ok", false},
                    {"available", false},
                    {"message", "The lantern cannot be read. Your character is unchanged."}};
    const Dict saved = _saved(state);
    const List &clears = json::list(state, "first_clears");
    // Stages are compared as numbers, and entries of the list that are not numbers are passed
    // over.
    auto cleared = [&clears](int64_t stage) {
        return std::any_of(clears.begin(), clears.end(), [stage](const Value &v) {
            const std::optional<double> n = json::number_of(v);
            return n && *n == double(stage);
        });
    };
    auto owns = [&saved](std::string_view id) {
        const List &owned = json::list(saved, "owned");
        return std::any_of(owned.begin(), owned.end(),
                           [id](const Value &v) { return v.is_string() && v.get_string() == id; });
    };
    const int64_t founding_stage = json::whole(content_, "unlock_stage");
    const bool enabled = json::flag(content_, "enabled");
    const bool owned = owns(founding_id_);
    // Needs both conditions: the founding stage lies within the published stages, and its boss has
    // been cleared.
    const bool unlocked = state.contains("first_clears") && state.at("first_clears").is_array() &&
                          founding_stage <= published_stage_max && cleared(founding_stage);
    // Later assignments win. A disabled document overrides the text for an owned spirit, which
    // overrides the two about the road and the binding, which override this default.
    std::string message = fill("Defeat the Stage %d boss to find this wandering light.", {founding_stage});
    if (founding_stage > published_stage_max)
        message = "This light waits beyond the available road.";
    else if (unlocked)
        message = "Bind Wick once, without spending currency.";
    if (owned)
        message = "Only equipped Spirits help in battle.";
    if (!enabled)
        message = "This lantern rests in this build. Your bond is preserved.";

    const int64_t highest = json::whole(state, "highest_stage");
    const Dict &instances = json::rec(saved, "instances");
    const List &slot_uids = json::list(saved, "slots");
    List slots;
    // Gives one entry for each of the three slots, even when the saved list is shorter; a missing
    // or non-text uid reads as an empty slot.
    for (int64_t i = 0; i < SLOT_COUNT; ++i) {
        const std::string uid =
            size_t(i) < slot_uids.size()
                ? (slot_uids[size_t(i)].is_string() ? std::string(slot_uids[size_t(i)].get_string())
                                                    : std::string())
                : "";
        const Value *record = uid.empty() ? nullptr : instances.if_contains(uid);
        const Dict rule = slot_rule(i);
        // `unlocked` comes from the growth rules while stage_reached compares the highest stage
        // alone, so a slot can have its stage reached and still be closed.
        slots.emplace_back(Dict{{"index", i},
                                {"partner", i == 0},
                                {"uid", uid},
                                {"record", record ? *record : Value(Dict{})},
                                {"unlocked", spirit_growth_rules::unlocked(*this, state, saved, i)},
                                {"unlock_stage", json::whole(rule, "stage")},
                                {"price", json::whole(rule, "price")},
                                {"stage_reached", highest >= json::whole(rule, "stage")}});
    }
    const Dict &mastery = json::rec(json::rec(saved, "development"), "mastery");
    List roster;
    // The roster covers the catalogue whether owned or not. A retired founding spirit is left out
    // of it and appears only in the top-level fields.
    for (const auto &entry : definitions_) {
        if (is_retired(entry.key()))
            continue;
        const Dict &d = entry.value().get_object();
        const std::string element = json::text(d, "element");
        // An entry without a stage reads as 100000, the largest published_stage_max accepted
        // above, so it cannot be claimed before that very stage is published and cleared.
        const int64_t stage = json::whole(d, "unlock_stage", 100000);
        const bool usable = _usable(entry.key());
        const bool own = owns(entry.key());
        const Value *blockers = d.if_contains("blockers");
        const Value *visual = d.if_contains("visual");
        const Value *master = mastery.if_contains(entry.key());
        roster.emplace_back(
            Dict{{"id", entry.key()},
                 {"name", json::text(d, "name")},
                 {"element", element},
                 {"source_affinity", json::text(d, "source_affinity", element)},
                 {"role", json::text(d, "role")},
                 {"enabled", usable},
                 {"blockers", blockers ? *blockers : Value(List{})},
                 {"visual", visual ? *visual : Value(Dict{})},
                 {"owned", own},
                 {"claimable", usable && !own && cleared(stage) && stage <= published_stage_max},
                 {"unlock_stage", stage},
                 {"mastery", master ? *master : Value(Dict{})}});
    }
    const Value *partner = content_.if_contains("partner_bonus");
    // An owned founding spirit stays available even when the document is disabled, so a bond is
    // still shown. Claiming asks for more: enabled, unlocked, not yet owned and not retired.
    return Dict{{"ok", true},
                {"sync", sync_snapshot(state, saved)},
                {"id", founding_id_},
                {"name", json::text(content_, "name")},
                {"element", json::text(content_, "element")},
                {"role", json::text(content_, "role")},
                {"mana_restore", json::num(content_, "mana_restore")},
                {"cooldown_seconds", json::num(content_, "cooldown_seconds")},
                {"unlock_stage", founding_stage},
                {"enabled", enabled},
                {"available", (enabled && unlocked) || owned},
                {"claimable", enabled && unlocked && !owned && !is_retired(founding_id_)},
                {"owned", owned},
                {"equipped", json::text(saved, "equipped") == founding_id_},
                {"revision", json::whole(saved, "revision")},
                {"cooldown_remaining", json::num(saved, "cooldown_remaining")},
                {"message", message},
                {"slots", std::move(slots)},
                {"instances", instances},
                {"roster", std::move(roster)},
                {"partner_bonus", partner ? *partner : Value(nullptr)},
                {"slot_count", SLOT_COUNT}};
}

// The shared commit.

Dict BoundLanterns::_commit(GameState &game, Dict saved, Dict previous, std::string_view message) {
    // `previous` is the snapshot from before the caller's changes. While a battle reward is
    // pending it is restored and `saved` is dropped, so a refused action leaves nothing half done.
    if (game.combat().phase() == FightPhase::RewardPending) {
        game.restore_path_snapshot(std::move(previous));
        return game.result(false, PENDING_REWARD);
    }
    // Runs before the record is stored, so the mirrored fields agree with slots and cooldowns when
    // broken_rule next reads them.
    _sync_legacy(saved);
    const Dict &state = game.state();
    Dict &development = json::rec_mut(saved, "development");
    List &opened = json::list_mut(development, "opened_slots");
    // Opened slots are remembered: resize keeps the stored values, and the loop turns places to
    // true but does not close one. [true, false, false] with the second slot now unlocked becomes
    // [true, true, false].
    opened.resize(size_t(SLOT_COUNT), Value(false));
    for (int64_t i = 0; i < SLOT_COUNT; ++i)
        if (spirit_growth_rules::unlocked(*this, state, saved, i))
            opened[size_t(i)] = true;
    // Stops at the cap instead of passing it, because broken_rule refuses a larger revision. At
    // the cap, further commits leave the number unchanged.
    saved["revision"] = std::min(REVISION_CAP, json::whole(saved, "revision") + 1);
    // The record must be in the state before recalculate, so that derived values are worked out
    // from the new spirits, and before the transaction that commits them.
    game.state()[NAMESPACE] = std::move(saved);
    game.recalculate();
    if (!game.commit_path_transaction(std::move(previous)))
        return game.result(false, UNSAVED);
    return game.result(true, message);
}

namespace bound_lanterns {

// Maps rarity and awakening to a stage from 0 to 7. Rarities 1 to 4 give 0 to 3 and ignore
// awakening; rarity 5 gives 4 plus one for each full six awakenings, so awakening 0 gives 4, 7
// gives 5 and 18 gives 7. Values outside the ranges are clamped first.
int64_t evolution_of(const Dict &record) {
    const int64_t rarity = std::clamp<int64_t>(json::whole(record, "rarity", 1), 1, 5);
    if (rarity < 5)
        return rarity - 1;
    return 4 + std::clamp<int64_t>(json::whole(record, "awakening", 0), 0, 18) / 6;
}

bool valid_saved(const Dict &state, SaveCheck &check) {
    // A check may come without a game; a null runtime is then handed on instead of asking a null
    // game for its part.
    return runtime_valid(check.game ? &check.game->part<BoundLanterns>() : nullptr, SAVED.key, state, check);
}

} // namespace bound_lanterns

// Builds the runtime from the game's content database. Content problems do not stop it: the object
// is returned unconfigured and keeps the reasons in content_errors_.
std::unique_ptr<BoundLanterns> bound_lanterns::make_runtime(GameState &game) {
    auto lanterns = std::make_unique<BoundLanterns>();
    lanterns->configure_from(game.data().get());
    return lanterns;
}

// Reports the health bonus the spirits give for the game's current state, computed on request and
// not stored.
Dict bound_lanterns::stat_reading(const GameState &game) {
    Dict d;
    d["health"] = game.part<BoundLanterns>().health_bonus(game.state());
    return d;
}
