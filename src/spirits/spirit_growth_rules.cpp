/*
 * Builds, migrates and validates the saved development data of the spirits, turns battle kills
 * into bond XP and copies, and carries out merging, equipping, claiming, growing and inventory
 * purchases. Spare copies are kept as five counts per spirit, one for each grade, and a copy is
 * worth four of the grade below. A player action edits a working copy of the saved record,
 * compares its revision with the one the caller expects, and hands the result to lanterns._commit
 * with a snapshot of the game taken beforehand. The last functions put the feature gate in front
 * of four of these actions.
 */
#include "spirits/spirit_growth_rules.h"
#include "base/digest.h"
#include "base/find_row.h"
#include "base/format.h"
#include "base/validator_kit.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "growth/content_unlocks.h"
#include "spirits/bound_lanterns.h"
#include "trials/vigil_font.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace spirit_growth_rules {

namespace {

// Grades run from 1 to 5 and a grade's count sits at index grade - 1. Raising this also means
// widening the five-element arrays of copies_of() and merge_all_preview(), and GROWTH_OLD_RARITY,
// which has one entry for each step below the top.
constexpr int64_t GROWTH_GRADES = 5;
// Ceiling for one stored count. It also keeps the migration arithmetic far inside 64 bits, where
// the largest factor applied to a count is 256.
constexpr int64_t GROWTH_COPY_MAX = 1'000'000'000;
// The development axes: their fixed bounds, the value of a fresh instance and the recipe list of a step.
struct GrowthAxis {
    std::string_view name;
    int64_t low, high, fresh;
    // Key of the step list in the content's progression block. When empty, valid_configuration()
    // asks for no list and preview() prices the step with growth_level_bond().
    std::string_view recipes;
};
// The content must repeat these bounds exactly, and high - low is also the number of recipes it
// must supply: 18 for awakening, 4 for rarity. A bound changed here alone makes
// valid_configuration() fail.
constexpr GrowthAxis GROWTH_AXES[] = {
    {"normal_level", 1, 1'000'000, 1, ""},
    {"rarity", 1, 5, 1, "rarity_recipes"},
    {"unique_rank", 1, 5, 1, "unique_rank_recipes"},
    {"awakening", 0, 18, 0, "awakening_recipes"},
    {"evolution_stage", 0, 7, 0, "evolution_recipes"},
};

const GrowthAxis *growth_axis(std::string_view name) {
    return find_row::where(GROWTH_AXES, &GrowthAxis::name, name);
}

// Spares one rarity step cost under the retired three-to-one model, from rarity 1, 2, 3 and 4.
constexpr std::array<int64_t, 4> GROWTH_OLD_RARITY = {2, 6, 18, 54};
constexpr const char *GROWTH_UNAVAILABLE = "Spirits are unavailable.";
constexpr const char *GROWTH_NEEDS_FOUR = "Needs four copies of the same rarity.";

// Whether the slot holds some instance.
bool growth_slot_filled(const Dict &saved, int64_t slot) {
    const List &slots = json::list(saved, "slots");
    return slot >= 0 && size_t(slot) < slots.size() && slots[size_t(slot)].is_string() &&
           !slots[size_t(slot)].get_string().empty();
}

// A slot opens by progress alone when its rule has a price of zero and the highest stage has
// reached the rule's stage. A slot with a price depends on the opened_slots flag that unlocked()
// reads first.
bool growth_free_at_stage(const BoundLanterns &lanterns, const Dict &state, int64_t slot) {
    const Dict rule = lanterns.slot_rule(slot);
    return json::whole(rule, "price") == 0 &&
           json::whole(state, "highest_stage") >= json::whole(rule, "stage");
}

// Untouched: every axis where a fresh instance (or a fresh copy of its grade) has it.
bool growth_untouched(const Dict &record) {
    // An equipped copy starts at the values of its grade: grade 3 means rarity 3 and evolution
    // stage 2, as equip_copy() sets them. Compared with rarity 1 it would look developed, and
    // fold_spares() would not return it to the counts.
    const int64_t g = copy_grade_of(record);
    const int64_t rarity = g > 0 ? g : 1;
    const int64_t evolution = g > 0 ? g - 1 : 0;
    return json::whole(record, "normal_level", 1) == 1 && json::whole(record, "unique_rank", 1) == 1 &&
           json::whole(record, "awakening") == 0 && json::whole(record, "rarity", 1) == rarity &&
           json::whole(record, "evolution_stage") == evolution;
}

// The spirit's main instance: the one its development entry names.
const Dict *growth_main_instance(const Dict &saved, std::string_view id) {
    // An entry without a base_uid falls back to the spirit's id, which is the uid claim() gives
    // the first instance.
    const Dict &entry = json::rec(json::rec(json::rec(saved, "development"), "mastery"), id);
    const Value *main = json::rec(saved, "instances").if_contains(json::text(entry, "base_uid", id));
    return main ? main->if_object() : nullptr;
}

// One non-empty trace of spending, a receipt list or a spent object, protects an instance from
// folding. Fields of the wrong type count as nothing here, but valid() rejects them.
bool growth_spent_on(const Dict &record) {
    const Value *receipts = record.if_contains("investment_receipts");
    const Value *spent = record.if_contains("spent");
    return (receipts && receipts->is_array() && !receipts->get_array().empty()) ||
           (spent && spent->is_object() && !spent->get_object().empty());
}

} // namespace

// Accepts the progression block when its bounds equal GROWTH_AXES and its recipes cover each step
// once. growth_recipe() may therefore stop at the first match, and a recipe's copy price is at
// least 1.
bool valid_configuration(const Dict &document) {
    const Value *progression = document.if_contains("progression");
    if (!progression || !progression->is_object())
        return false;
    const Dict &p = progression->get_object();
    const Value *axes = p.if_contains("axes");
    if (!axes || !axes->is_object())
        return false;
    for (const GrowthAxis &axis : GROWTH_AXES) {
        const Value *bounds = axes->get_object().if_contains(axis.name);
        const List *pair = bounds ? bounds->if_array() : nullptr;
        if (!pair || pair->size() != 2 || !integer(&(*pair)[0], 0, 1e6) || !integer(&(*pair)[1], 0, 1e6) ||
            json::whole((*pair)[0]) != axis.low || json::whole((*pair)[1]) != axis.high)
            return false;
    }
    for (const GrowthAxis &axis : GROWTH_AXES) {
        if (axis.recipes.empty())
            continue;
        const Value *list = p.if_contains(axis.recipes);
        if (!list || !list->is_array() || int64_t(list->get_array().size()) != axis.high - axis.low)
            return false;
        // Distinct starting levels and the length check together prove that no step is missing.
        // For evolution_stage, 7 entries with a "from" between 0 and 6 must be all seven levels if
        // none repeats.
        std::set<int64_t> froms;
        for (const Value &v : list->get_array()) {
            const Dict *entry = v.if_object();
            if (!entry || !integer(entry->if_contains("from"), double(axis.low), double(axis.high - 1)) ||
                !integer(entry->if_contains("to"), 1, 20) ||
                json::whole(*entry, "to") != json::whole(*entry, "from") + 1 ||
                !integer(entry->if_contains("same_identity_spares"), 1, 200) ||
                !froms.insert(json::whole(*entry, "from")).second)
                return false;
            if (const Value *price = entry->if_contains("light_shards"); price && !integer(price, 0, 1e6))
                return false;
            // The grade is optional. An awakening recipe without one takes copies of the top grade
            // in preview().
            if (const Value *grade = entry->if_contains("copy_grade"); grade && !integer(grade, 1, 5))
                return false;
            if (const Value *needs = entry->if_contains("requires")) {
                if (!needs->is_object())
                    return false;
                // Each requirement names an axis and the least value it must have. A value above
                // that axis's range could not be reached in play, so it is refused while the
                // content is checked.
                for (const auto &need : needs->get_object()) {
                    const GrowthAxis *on = growth_axis(need.key());
                    if (!on || !integer(&need.value(), double(on->low), double(on->high)))
                        return false;
                }
            }
        }
    }
    return true;
}

// Builds the development block for a save that has none; calling it again changes nothing.
// fold_spares() and both migrations return early until the block exists, so this has to run before
// them.
void decorate(const BoundLanterns &lanterns, const Dict &state, Dict &saved) {
    if (saved.contains("development"))
        return;
    const Value *stored = state.if_contains(BoundLanterns::NAMESPACE);
    // State stored as version 2 keeps all slots open. Otherwise a slot starts open when it is free
    // at the stage reached or already holds an instance, so an equipped spirit does not end up in
    // a closed slot.
    const bool was_v2 = stored && stored->is_object() && json::whole(stored->get_object(), "version") == 2;
    List opened;
    for (int64_t slot = 0; slot < BoundLanterns::SLOT_COUNT; ++slot)
        opened.emplace_back(was_v2 || growth_free_at_stage(lanterns, state, slot) ||
                            growth_slot_filled(saved, slot));
    // The same rng_state gives the same reward_seed, and a fixed word stands in when there is
    // none. The digest's 64 hex characters are the length valid() demands.
    const Value *rng = state.if_contains("rng_state");
    const std::string seed =
        rng && rng->is_string() ? std::string(rng->get_string()) : std::string("prototype");
    Dict mastery;
    const Dict &instances = json::rec(saved, "instances");
    for (const Value &owned : json::list(saved, "owned")) {
        if (!owned.is_string() || owned.get_string() == lanterns.founding_id())
            continue;
        // The smallest uid among the spirit's instances becomes the main one, so the choice does
        // not depend on dictionary order. An owned spirit without an instance gets no entry,
        // because valid() requires base_uid to name one.
        std::string base;
        for (const auto &entry : instances) {
            const Dict *record = entry.value().if_object();
            if (record && json::text(*record, "id") == owned.get_string() &&
                (base.empty() || std::string_view(entry.key()) < base))
                base = std::string(entry.key());
        }
        if (!base.empty())
            mastery[owned.get_string()] =
                Dict{{"base_uid", base}, {"kills", 0}, {"bond_xp", 0}, {"spares_generated", 0}};
    }
    // Added after the loops are done with instances, since a new key in saved may move the members
    // that reference points to.
    saved["development"] = Dict{{"version", 1},
                                {"mastery", std::move(mastery)},
                                {"opened_slots", std::move(opened)},
                                {"reward_seed", digest::sha256_hex(seed + ":spirit_rewards_v1")},
                                {"normal_receipts", Dict{{"cycle", ""}, {"seen", Dict{}}}},
                                {"chest_receipt", ""}};
}

// Returns plain duplicate instances to the spare stock. A record is folded if its spirit has a
// development entry, it is not the main instance, nothing holds it, it carries no special flag,
// and it shows neither spending nor growth.
void fold_spares(const BoundLanterns &lanterns, const Dict &state, Dict &saved) {
    Value *instances_value = saved.if_contains("instances");
    if (!saved.contains("development") || !instances_value || !instances_value->is_object())
        return;
    // Collects the uids still in use by presets, Level Sync slots and spirit slots. Folding one of
    // these would leave a reference to an instance that is gone. The preset callback is optional,
    // hence the test before the call.
    std::set<std::string, std::less<>> kept;
    if (lanterns.preset_holds())
        for (std::string &uid : lanterns.preset_holds()(state))
            kept.insert(std::move(uid));
    for (const Value &uid : json::list(json::rec(saved, "sync"), "slots"))
        if (uid.is_string())
            kept.insert(std::string(uid.get_string()));
    for (const Value &uid : json::list(saved, "slots"))
        if (uid.is_string())
            kept.insert(std::string(uid.get_string()));
    const Dict &mastery = json::rec(json::rec(saved, "development"), "mastery");
    const bool copies_model = json::whole(saved, "copies_model") >= 1;
    Dict &instances = instances_value->get_object();
    // Uids are gathered first and erased in a second pass, because erasing inside the loop would
    // change the dictionary it walks.
    std::vector<std::string> folded;
    for (const auto &entry : instances) {
        const Dict *record = entry.value().if_object();
        if (!record)
            continue;
        const std::string id = json::text(*record, "id");
        const Dict *development = mastery.contains(id) ? mastery.at(id).if_object() : nullptr;
        // Without a development entry it is unknown which instance is the main one, so the record
        // stays.
        if (!development || json::text(*development, "base_uid") == std::string_view(entry.key()) ||
            kept.contains(std::string_view(entry.key())))
            continue;
        if (json::flag(*record, "locked") || json::flag(*record, "main6") || json::flag(*record, "ancient") ||
            growth_spent_on(*record) || !growth_untouched(*record))
            continue;
        folded.emplace_back(entry.key());
    }
    for (const std::string &uid : folded) {
        // A full copy, since the next line erases the record it comes from.
        const Dict record = instances.at(uid).get_object();
        json::erase_stable(instances, uid);
        const std::string id = json::text(record, "id");
        if (copies_model) {
            // A record without a copy_grade reports 0 and goes back as a grade 1 copy.
            add_copies(saved, id, std::max<int64_t>(1, copy_grade_of(record)), 1);
        } else {
            Dict &spares = json::rec_mut(saved, "spares");
            spares[id] = json::whole(spares, id) + 1;
        }
    }
}

// Revalues spare pools saved under the older ratio; a missing copy_ratio reads as 3. Steps the
// pool could pay for at the old prices become the worth of the same steps now, and the rest
// converts in proportion. It must run before migrate_to_copies(), which empties the pools.
void migrate_copy_ratio(const BoundLanterns & /*lanterns*/, Dict &saved) {
    if (!saved.contains("development") || json::whole(saved, "copy_ratio", 3) >= COPY_RATIO)
        return;
    // Marked before the pools are examined, so a save without pools is not converted later, and no
    // key is added to saved while the loop holds pointers into it.
    saved["copy_ratio"] = COPY_RATIO;
    Value *spares = saved.if_contains("spares");
    if (!spares || !spares->is_object())
        return;
    for (auto &pool : spares->get_object()) {
        const int64_t units = std::clamp<int64_t>(json::whole(pool.value()), 0, GROWTH_COPY_MAX);
        const Dict *main = growth_main_instance(saved, pool.key());
        // With no main instance there is no rarity to price the steps from, so the pool keeps its
        // number.
        if (units <= 0 || !main)
            continue;
        int64_t r = std::clamp<int64_t>(json::whole(*main, "rarity", 1), 1, GROWTH_GRADES);
        int64_t left = units;
        int64_t paid = 0;
        // Ten units at rarity 1 pay 2 for a credit of 3, then 6 for a credit of 12. That stops at
        // rarity 3 with 2 units left and 15 credited, as the next step costs 18.
        while (r < GROWTH_GRADES && left >= GROWTH_OLD_RARITY[size_t(r - 1)]) {
            left -= GROWTH_OLD_RARITY[size_t(r - 1)];
            paid += 3 * copy_value(r);
            ++r;
        }
        // The rest converts at the ratio of the step it stopped short of.
        const int64_t share = r == GROWTH_GRADES
                                  ? (left * 256 + 80) / 81
                                  : (left * 3 * copy_value(r) + GROWTH_OLD_RARITY[size_t(r - 1)] - 1) /
                                        GROWTH_OLD_RARITY[size_t(r - 1)];
        // A pool does not shrink through the conversion: the example ends at max(10, 15 + 6) = 21.
        pool.value() = std::min(GROWTH_COPY_MAX, std::max(units, paid + share));
    }
}

// Turns each pool of spare units into copies by grade while keeping its worth. The copies_model
// mark stops a second run and also tells fold_spares() to add copies instead of spare units.
void migrate_to_copies(const BoundLanterns & /*lanterns*/, Dict &saved) {
    if (!saved.contains("development") || json::whole(saved, "copies_model") >= 1)
        return;
    saved["copies_model"] = 1;
    if (!saved.contains("copies") || !saved.at("copies").is_object())
        saved["copies"] = Dict{};
    if (!saved.contains("inventory") || !saved.at("inventory").is_object())
        saved["inventory"] = Dict{{"expansions", 0}};
    const Value *spares = saved.if_contains("spares");
    if (!spares || !spares->is_object()) {
        saved["spares"] = Dict{};
        return;
    }
    // Copied because add_copies() writes to saved inside the loop and may move the pools being
    // walked.
    const Dict pools = spares->get_object();
    for (const auto &pool : pools) {
        int64_t units = std::clamp<int64_t>(json::whole(pool.value()), 0, GROWTH_COPY_MAX);
        if (units <= 0)
            continue;
        const Dict *main = growth_main_instance(saved, pool.key());
        // Filling starts at the main instance's rarity. With 21 units at rarity 1, three grade 1
        // copies leave 18 and three grade 2 copies leave 6, while three of grade 3 would need 48.
        int64_t g = main ? std::clamp<int64_t>(json::whole(*main, "rarity", 1), 1, GROWTH_GRADES) : 1;
        // Three copies of each grade from the main Spirit's own, as far as the pool reaches...
        while (g < GROWTH_GRADES && units >= 3 * copy_value(g)) {
            add_copies(saved, pool.key(), g, 3);
            units -= 3 * copy_value(g);
            ++g;
        }
        // ...then the rest in the largest copies it pays for.
        for (int64_t grade = GROWTH_GRADES; grade >= 1; --grade) {
            // The 6 units left in the example become one grade 2 and two grade 1 copies, so the
            // spirit ends with 5 and 4, worth 5 + 16 = 21. A grade 1 copy is worth one unit, so
            // nothing remains after the last pass.
            const int64_t n = units / copy_value(grade);
            add_copies(saved, pool.key(), grade, n);
            units -= n * copy_value(grade);
        }
    }
    saved["spares"] = Dict{};
}

// Checks the development block and the instances against each other. A save without the block
// passes, as decorate() has yet to build it. Otherwise each mastery entry must belong to an owned
// spirit other than the founding one, and its base_uid must name an instance of that same spirit.
bool valid(const BoundLanterns &lanterns, const Dict &saved) {
    const Value *dv = saved.if_contains("development");
    if (!dv)
        return true;
    const Dict *d = dv->if_object();
    if (!d || !integer(d->if_contains("version"), 1, 1) ||
        !validator_kit::is_record(d->if_contains("mastery")))
        return false;
    const Value *opened = d->if_contains("opened_slots");
    if (!opened || !opened->is_array() || opened->get_array().size() != size_t(BoundLanterns::SLOT_COUNT) ||
        !std::all_of(opened->get_array().begin(), opened->get_array().end(),
                     [](const Value &v) { return v.is_bool(); }))
        return false;
    const Value *seed = d->if_contains("reward_seed");
    const Value *chest = d->if_contains("chest_receipt");
    if (!seed || !seed->is_string() || seed->get_string().size() != 64 || !chest || !chest->is_string() ||
        chest->get_string().size() > 200)
        return false;
    const Value *receipts = d->if_contains("normal_receipts");
    const Dict *r = receipts ? receipts->if_object() : nullptr;
    const Value *cycle = r ? r->if_contains("cycle") : nullptr;
    const Value *seen = r ? r->if_contains("seen") : nullptr;
    if (!cycle || !cycle->is_string() || cycle->get_string().size() > 200 || !seen || !seen->is_object() ||
        seen->get_object().size() > 1000)
        return false;
    // The seen receipts act as a set: a key is present with the value true or it is absent, so a
    // stored false is refused.
    for (const auto &kv : seen->get_object())
        if (kv.key().size() > 100 || !kv.value().is_bool() || !kv.value().get_bool())
            return false;

    std::set<std::string, std::less<>> owned;
    for (const Value &v : json::list(saved, "owned"))
        if (v.is_string())
            owned.insert(std::string(v.get_string()));
    const Dict &instances = json::rec(saved, "instances");
    const Dict &mastery = d->at("mastery").get_object();
    for (const auto &kv : mastery) {
        const Dict *entry = kv.value().if_object();
        if (!entry || !owned.contains(std::string_view(kv.key())) || kv.key() == lanterns.founding_id())
            return false;
        const Value *base = entry->if_contains("base_uid");
        const Value *main = base && base->is_string() ? instances.if_contains(base->get_string()) : nullptr;
        if (!main || !main->is_object() || json::text(main->get_object(), "id") != std::string_view(kv.key()))
            return false;
        if (!integer(entry->if_contains("kills"), 0, double(BOND_MAX)) ||
            !integer(entry->if_contains("bond_xp"), 0, double(BOND_MAX)) ||
            !integer(entry->if_contains("spares_generated"), 0, 60))
            return false;
        // earn() keeps both rules: it hands out at most one copy per KILLS_PER_COPY kills and caps
        // bond XP at the kill count. grow() lowers bond XP but leaves kills alone, so spending
        // cannot break them.
        const int64_t kills = json::whole(*entry, "kills");
        if (json::whole(*entry, "spares_generated") > kills / KILLS_PER_COPY ||
            json::whole(*entry, "bond_xp") > kills)
            return false;
    }
    // The axes' bounds: the content's, or the fixed ones while the content has no progression block.
    const Dict &axes = json::rec(json::rec(lanterns.content(), "progression"), "axes");
    for (const auto &kv : instances) {
        const Dict *record = kv.value().if_object();
        if (!record)
            return false;
        const Value *spent_receipts = record->if_contains("investment_receipts");
        const Value *spent = record->if_contains("spent");
        if ((spent_receipts && !spent_receipts->is_array()) || (spent && !spent->is_object()))
            return false;
        const std::string id = json::text(*record, "id");
        // The founding spirit has no mastery entry, so its record passes after the type checks
        // above.
        if (id == lanterns.founding_id())
            continue;
        if (!mastery.contains(id) || json::flag(*record, "ancient"))
            return false;
        for (const GrowthAxis &axis : GROWTH_AXES) {
            const List &bounds = json::list(axes, axis.name);
            const double low =
                bounds.size() == 2 ? json::number_of(bounds[0]).value_or(0.0) : double(axis.low);
            const double high =
                bounds.size() == 2 ? json::number_of(bounds[1]).value_or(0.0) : double(axis.high);
            const Value *v = record->if_contains(axis.name);
            // A missing axis stands for its fresh value, which must then lie within the bounds
            // itself: an absent unique_rank counts as 1 and fits 1 to 5.
            if (v ? !integer(v, low, high) : double(axis.fresh) < low || double(axis.fresh) > high)
                return false;
        }
    }
    return true;
}

// A slot is open through its stored flag or through the stage reached. The second test opens a
// free slot as soon as the stage allows, without opened_slots having to be rewritten.
bool unlocked(const BoundLanterns &lanterns, const Dict &state, const Dict &saved, int64_t slot) {
    if (slot < 0 || slot >= BoundLanterns::SLOT_COUNT)
        return false;
    const List &opened = json::list(json::rec(saved, "development"), "opened_slots");
    if (size_t(slot) < opened.size() && opened[size_t(slot)].is_bool() && opened[size_t(slot)].get_bool())
        return true;
    return growth_free_at_stage(lanterns, state, slot);
}

// Zero marks a record that was not made from a graded copy; equip_copy() stores 1 to 5. Values out
// of range are pulled in, so callers can calculate with the result.
int64_t copy_grade_of(const Dict &record) {
    return std::clamp<int64_t>(json::whole(record, "copy_grade"), 0, GROWTH_GRADES);
}

bool integer(const Value *value, double low, double high) {
    return BoundLanterns::_integer(value, low, high);
}

// Worth of one copy in grade 1 units. Two bits of shift per grade multiply by four, giving 1, 4,
// 16, 64 and 256, and the clamp keeps the shift between 0 and 8.
int64_t copy_value(int64_t grade) {
    return int64_t(1) << (2 * (std::clamp<int64_t>(grade, 1, GROWTH_GRADES) - 1));
}

// Missing rows and short rows read as zeros, and entries past the fifth are ignored. The clamp
// stops a negative stored count from lowering a total such as the one in used_slots().
std::array<int64_t, 5> copies_of(const Dict &saved, std::string_view id) {
    std::array<int64_t, 5> out{};
    const List &row = json::list(json::rec(saved, "copies"), id);
    for (size_t g = 0; g < out.size() && g < row.size(); ++g)
        out[g] = std::clamp<int64_t>(json::whole(row[g]), 0, GROWTH_COPY_MAX);
    return out;
}

// A grade outside 1 to 5 answers 0. equip_copy() depends on this, as it has no grade check of its
// own and refuses such a request because no copy is left.
int64_t copy_count(const Dict &saved, std::string_view id, int64_t grade) {
    if (grade < 1 || grade > GROWTH_GRADES)
        return 0;
    return copies_of(saved, id)[size_t(grade - 1)];
}

// Takes the full number or nothing. A count of zero succeeds without touching the row, which
// grow() needs for level steps, whose copy price is 0.
bool take_copies(Dict &saved, std::string_view id, int64_t grade, int64_t count) {
    if (count < 0 || grade < 1 || grade > GROWTH_GRADES)
        return false;
    const int64_t held = copy_count(saved, id, grade);
    if (held < count)
        return false;
    if (count == 0)
        return true;
    List &row = json::list_mut(json::rec_mut(saved, "copies"), id);
    while (row.size() < size_t(GROWTH_GRADES))
        row.emplace_back(0);
    row[size_t(grade - 1)] = held - count;
    return true;
}

// The stored number of expansions is bounded first, so a negative one cannot bring the room below
// its base size.
int64_t capacity(const Dict &saved) {
    const int64_t expansions =
        std::clamp<int64_t>(json::whole(json::rec(saved, "inventory"), "expansions"), 0, 1000);
    return std::min(INVENTORY_MAX, INVENTORY_BASE + INVENTORY_STEP * expansions);
}

// Each owned spirit takes a slot, except RETIRED_ID, and each spare copy takes one whatever its
// grade, so merging frees room. An equipped copy has moved from copies to instances and is not
// counted.
int64_t used_slots(const Dict &saved) {
    int64_t used = 0;
    for (const Value &owned : json::list(saved, "owned"))
        if (!owned.is_string() || owned.get_string() != RETIRED_ID)
            ++used;
    for (const auto &row : json::rec(saved, "copies"))
        for (int64_t n : copies_of(saved, row.key()))
            used += n;
    return used;
}

// Can be negative, because add_copies() does not check the room. earn() gives nothing at zero or
// below.
int64_t free_slots(const Dict &saved) {
    return capacity(saved) - used_slots(saved);
}

// The price follows the expansions already bought: after 3, the next costs 500 + 750 = 1250
// diamond or 1000 + 1500 = 2500 hollow_jade. The 0 for another currency does not mean free;
// expand() refuses such names before asking.
int64_t expand_price(const Dict &saved, std::string_view currency) {
    const int64_t k = std::clamp<int64_t>(json::whole(json::rec(saved, "inventory"), "expansions"), 0, 1000);
    if (currency == "diamond")
        return 500 + 250 * k;
    if (currency == "hollow_jade")
        return 1000 + 500 * k;
    return 0;
}

// Turns COPY_RATIO copies of one grade into a single copy of the next. Grade 5 has nothing above
// it, so the accepted range ends at 4.
Dict merge(BoundLanterns &lanterns, GameState &game, std::string_view id, int64_t grade,
           int64_t expected_revision) {
    if (!lanterns.configuration_ok() || !lanterns.valid(game.state()))
        return game.result(false, GROWTH_UNAVAILABLE);
    Dict saved = lanterns._saved(game.state());
    // A different revision means the record has changed since the caller read it, so the request
    // is refused before anything is taken.
    if (json::whole(saved, "revision") != expected_revision)
        return game.result(false, BoundLanterns::STALE_SPIRITS);
    if (grade < 1 || grade > GROWTH_GRADES - 1)
        return game.result(false, "Legendary copies are the highest rarity.");
    Dict previous = game.path_transaction_snapshot();
    // A shortage needs no restore: take_copies() changes nothing when it fails, and saved is a
    // local working copy.
    if (!take_copies(saved, id, grade, COPY_RATIO))
        return game.result(false, GROWTH_NEEDS_FOUR);
    add_copies(saved, id, grade + 1, 1);
    return lanterns._commit(game, std::move(saved), std::move(previous), "");
}

// Counts whole sets spirit by spirit, since copies of different spirits do not merge together.
// With sets of four, counts of 7 and 6 give 1 + 1 = 2 sets, not 13 / 4 = 3. Each row is a [grade,
// sets] pair, and grades without a set are left out.
Dict merge_all_preview(const Dict &saved) {
    std::array<int64_t, 5> sets{};
    for (const auto &row : json::rec(saved, "copies")) {
        const std::array<int64_t, 5> counts = copies_of(saved, row.key());
        for (int64_t g = 1; g < GROWTH_GRADES; ++g)
            sets[size_t(g - 1)] += counts[size_t(g - 1)] / COPY_RATIO;
    }
    List rows;
    int64_t total = 0;
    for (int64_t g = 1; g < GROWTH_GRADES; ++g)
        if (sets[size_t(g - 1)] > 0) {
            rows.emplace_back(List{g, sets[size_t(g - 1)]});
            total += sets[size_t(g - 1)];
        }
    return Dict{{"sets", total}, {"rows", std::move(rows)}};
}

Dict merge_all(BoundLanterns &lanterns, GameState &game, int64_t expected_revision) {
    if (!lanterns.configuration_ok() || !lanterns.valid(game.state()))
        return game.result(false, GROWTH_UNAVAILABLE);
    Dict saved = lanterns._saved(game.state());
    if (json::whole(saved, "revision") != expected_revision)
        return game.result(false, BoundLanterns::STALE_SPIRITS);
    // Worked out before any copy moves, because the counts would give other numbers afterwards. It
    // refuses an empty merge and supplies the figures reported on success.
    const Dict plan = merge_all_preview(saved);
    if (json::whole(plan, "sets") <= 0)
        return game.result(false, GROWTH_NEEDS_FOUR);
    Dict previous = game.path_transaction_snapshot();
    // The ids are copied so the loop does not walk the dictionary that take_copies() and
    // add_copies() write to.
    std::vector<std::string> ids;
    for (const auto &row : json::rec(saved, "copies"))
        ids.emplace_back(row.key());
    for (const std::string &id : ids) {
        // Each grade merges from the counts it held before this call: what a merge makes waits.
        const std::array<int64_t, 5> before = copies_of(saved, id);
        for (int64_t g = 1; g < GROWTH_GRADES; ++g) {
            const int64_t s = before[size_t(g - 1)] / COPY_RATIO;
            // The take cannot fall short: merging the grade below adds to this one and removes
            // nothing from it.
            if (s > 0 && take_copies(saved, id, g, s * COPY_RATIO))
                add_copies(saved, id, g + 1, s);
        }
    }
    Dict result = lanterns._commit(game, std::move(saved), std::move(previous), "");
    if (json::flag(result, "ok")) {
        result["sets"] = plan.at("sets");
        result["rows"] = plan.at("rows");
    }
    return result;
}

// Buys one inventory expansion. The currency is checked first, because it becomes a wallet key and
// expand_price() answers 0 for a name it does not know.
Dict expand(BoundLanterns &lanterns, GameState &game, std::string_view currency, int64_t expected_revision) {
    if (currency != "diamond" && currency != "hollow_jade")
        return game.result(false, "Choose Diamonds or Emeralds.");
    if (!lanterns.configuration_ok() || !lanterns.valid(game.state()))
        return game.result(false, GROWTH_UNAVAILABLE);
    Dict saved = lanterns._saved(game.state());
    if (json::whole(saved, "revision") != expected_revision)
        return game.result(false, BoundLanterns::STALE_SPIRITS);
    if (capacity(saved) >= INVENTORY_MAX)
        return game.result(false, "The inventory is at its largest.");
    const int64_t price = expand_price(saved, currency);
    const int64_t held = std::max<int64_t>(0, json::whole(json::rec(game.state(), "wallets"), currency));
    if (held < price)
        return game.result(false, currency == "diamond" ? "Not enough Diamonds." : "Not enough Emeralds.");
    // The charge below hits the live wallet, not the working copy. A snapshot taken after it would
    // hold the reduced balance.
    Dict previous = game.path_transaction_snapshot();
    game.state().rec_mut("wallets")[currency] = held - price;
    Dict &inventory = json::rec_mut(saved, "inventory");
    inventory["expansions"] = std::clamp<int64_t>(json::whole(inventory, "expansions"), 0, 1000) + 1;
    Dict result = lanterns._commit(game, std::move(saved), std::move(previous), "");
    // Reported only once the spend is saved.
    if (json::flag(result, "ok"))
        game.analytics().spend(currency, price, "spirit_slots");
    return result;
}

// Adds copies without looking at the room, so a caller bound by it asks free_slots() first, as
// earn() does. A count of zero or less is ignored and makes no row, the grade is pulled into 1 to
// 5, and whatever exceeds the ceiling is dropped.
void add_copies(Dict &saved, std::string_view id, int64_t grade, int64_t count) {
    if (count <= 0)
        return;
    grade = std::clamp<int64_t>(grade, 1, GROWTH_GRADES);
    Dict &copies = json::rec_mut(saved, "copies");
    List &row = json::list_mut(copies, id);
    while (row.size() < size_t(GROWTH_GRADES))
        row.emplace_back(0);
    row[size_t(grade - 1)] = std::min(GROWTH_COPY_MAX, json::whole(row[size_t(grade - 1)]) + count);
}

// Takes one spare copy out of the counts and puts it in a slot as an instance of its own. The main
// instance keeps its development.
Dict equip_copy(BoundLanterns &lanterns, GameState &game, std::string_view id, int64_t grade, int64_t slot,
                int64_t expected_revision) {
    const Dict &state = game.state();
    if (!lanterns.configuration_ok() || !lanterns.valid(state) || !lanterns._usable(id) ||
        id == lanterns.founding_id())
        return game.result(false, "This Spirit is not available in this build.");
    Dict saved = lanterns._saved(state);
    if (json::whole(saved, "revision") != expected_revision)
        return game.result(false, BoundLanterns::STALE_SPIRITS);
    if (slot < 0 || slot >= BoundLanterns::SLOT_COUNT || !unlocked(lanterns, state, saved, slot))
        return game.result(false, "Open this slot first.");
    const List &owned = json::list(saved, "owned");
    const bool held = std::any_of(owned.begin(), owned.end(),
                                  [&](const Value &v) { return v.is_string() && v.get_string() == id; });
    if (!held || copy_count(saved, id, grade) < 1)
        return game.result(false, "No copy of this rarity is left.");

    Dict previous = game.path_transaction_snapshot();
    take_copies(saved, id, grade, 1);
    Dict &instances = json::rec_mut(saved, "instances");
    std::string uid;
    // The empty uid forces the first pass, then n rises until the name is unused. Folding a copy
    // back frees its name, so a number can return.
    for (int64_t n = 1; uid.empty() || instances.contains(uid); ++n)
        uid = fill(COPY_FORMAT, {id, grade, n});
    Dict record = lanterns._record(id);
    // These three fields must agree the way growth_untouched() expects, or the copy could not fold
    // back into the counts.
    record["rarity"] = grade;
    record["evolution_stage"] = grade - 1;
    record["copy_grade"] = grade;
    instances[uid] = std::move(record);
    List &slots = json::list_mut(saved, "slots");
    slots.resize(size_t(BoundLanterns::SLOT_COUNT), Value(""));
    // A spirit may fill one slot, so its other instances leave theirs, the main one included. The
    // new uid is written after this loop, because it is already in instances under the same id and
    // would be cleared as well.
    for (Value &held_uid : slots) {
        const Value *other = held_uid.is_string() ? instances.if_contains(held_uid.get_string()) : nullptr;
        if (other && other->is_object() && json::text(other->get_object(), "id") == id)
            held_uid = "";
    }
    slots[size_t(slot)] = uid;
    return lanterns._commit(game, std::move(saved), std::move(previous), "Spirit slots updated.");
}

void earn(const BoundLanterns &lanterns, Dict &saved) {
    if (!saved.contains("development"))
        return;
    // Runs at every counted kill: the ids are read in place, and copied only for the rare kill that
    // earns a copy (making its row may move the records they live in).
    for (int64_t slot = 0; slot < BoundLanterns::SLOT_COUNT; ++slot) {
        // Looked up again for each slot, since add_copies() in an earlier pass may have moved the
        // list and the records.
        const List &slots = json::list(saved, "slots");
        const Value *uid = size_t(slot) < slots.size() ? &slots[size_t(slot)] : nullptr;
        const Value *record =
            uid && uid->is_string() ? json::rec(saved, "instances").if_contains(uid->get_string()) : nullptr;
        const Value *id_v = record && record->is_object() ? record->get_object().if_contains("id") : nullptr;
        if (!id_v || !id_v->is_string())
            continue;
        const std::string_view id = id_v->get_string();
        Value *entry = json::rec_mut(json::rec_mut(saved, "development"), "mastery").if_contains(id);
        if (!lanterns._usable(id) || !entry || !entry->is_object())
            continue;
        Dict &d = entry->get_object();
        const int64_t kills = std::clamp<int64_t>(json::whole(d, "kills"), 0, BOND_MAX);
        // At the ceiling the whole step is skipped, so kills, bond XP and copies stop together.
        if (kills >= BOND_MAX)
            continue;
        d["kills"] = kills + 1;
        // After grow() has spent some, bond XP lies below kills and climbs by one again. The
        // minimum keeps it at or below kills, as valid() demands.
        d["bond_xp"] = std::min(kills + 1, std::clamp<int64_t>(json::whole(d, "bond_xp"), 0, BOND_MAX) + 1);
        const int64_t earned = (kills + 1) / KILLS_PER_COPY;
        // The debt comes from totals, not from this kill. With 3 copies earned, 1 given and 1 slot
        // free, min(3 - 1, 1) gives one copy and the stored number becomes 2; the third is tried
        // again at a later kill.
        const int64_t generated = std::clamp<int64_t>(json::whole(d, "spares_generated"), 0, earned);
        // The room is counted only when a copy is owed.
        const int64_t give = earned > generated ? std::min(earned - generated, free_slots(saved)) : 0;
        if (give > 0) {
            // id points into a record inside saved, and d is a reference into it too. The id is
            // copied and the number stored before add_copies() can move them.
            const std::string owner(id);
            d["spares_generated"] = generated + give;
            add_copies(saved, owner, 1, give);
        }
    }
}

// Joins three numbers, so the key changes when the stage, the run or the cycle does.
std::string cycle_key(const GameState &game) {
    const Dict &cycle = json::rec(game.state(), "field_cycle");
    return fill("%d:%d:%d",
                {json::whole(cycle, "stage"), json::whole(cycle, "run"), json::whole(cycle, "cycle")});
}

// Grants a spirit for a boss victory: it must not be owned yet, and its unlock stage must lie
// within the loaded content and appear in first_clears. Neither a price nor free room is asked
// for.
Dict claim(BoundLanterns &lanterns, GameState &game, std::string_view id, int64_t expected_revision) {
    const Dict &state = game.state();
    if (!lanterns.configuration_ok() || !lanterns.valid(state) || !lanterns._usable(id) ||
        id == lanterns.founding_id())
        return game.result(false, "Choose an available Spirit.");
    Dict saved = lanterns._saved(state);
    if (json::whole(saved, "revision") != expected_revision)
        return game.result(false, BoundLanterns::STALE_SPIRITS);
    const Dict &definition = json::rec(lanterns.definitions(), id);
    const int64_t stage = json::whole(definition, "unlock_stage", 100000);
    // Without game data the highest stage is 0, which refuses a spirit with any positive unlock
    // stage.
    const int64_t max_stage = game.data() ? game.data()->max_stage() : 0;
    bool cleared = false;
    for (const Value &v : json::list(state, "first_clears"))
        cleared = cleared || (json::number_of(v) && *json::number_of(v) == double(stage));
    bool owned = false;
    for (const Value &v : json::list(saved, "owned"))
        owned = owned || (v.is_string() && v.get_string() == id);
    if (owned || stage > max_stage || !cleared)
        return game.result(false, "Earn this Spirit's first boss victory before claiming it.");

    Dict previous = game.path_transaction_snapshot();
    json::list_mut(saved, "owned").emplace_back(id);
    // The first instance uses the spirit's id as its uid, and base_uid below repeats it, which
    // forms the link valid() checks.
    json::rec_mut(saved, "instances")[id] = lanterns._record(id);
    json::rec_mut(json::rec_mut(saved, "development"), "mastery")[id] =
        Dict{{"base_uid", id}, {"kills", 0}, {"bond_xp", 0}, {"spares_generated", 0}};
    // A claimed spirit starts with its whole period as cooldown, held between 0 and COOLDOWN_MAX.
    // Without a finite period none is written.
    if (const std::optional<double> period = json::finite_of(definition, "period_seconds"))
        json::rec_mut(saved, "cooldowns")[id] = std::clamp(*period, 0.0, BoundLanterns::COOLDOWN_MAX);
    return lanterns._commit(game, std::move(saved), std::move(previous),
                            "Spirit claimed for free. Equip it to activate its role.");
}

namespace {

constexpr const char *GROWTH_READY = "Ready. The main Spirit is retained.";
constexpr const char *GROWTH_SHORT_COPIES = "Needs more copies of this Spirit at that rarity.";
constexpr const char *GROWTH_SHORT_ELEMENT = "Needs two copies of same-element Spirits at this grade.";
constexpr const char *GROWTH_MORE_BOND = "Earn more bound battle XP.";
constexpr const char *GROWTH_SHARDS = "Requires %d Light Shards.";
// Distinct spirits at Mythic or higher before awakening goes past its first form.
constexpr int64_t GROWTH_MYTHIC_GATE = 12;
// The gate applies to steps that start at this level or above: going from 5 to 6 passes without
// it, going from 6 to 7 needs the twelve spirits.
constexpr int64_t GROWTH_MYTHIC_AWAKENING = 6;

// The default of -1 lies below every axis, so an entry without a "from" matches no level. Null
// means there is no step from here.
const Dict *growth_recipe(const BoundLanterns &lanterns, const GrowthAxis &axis, int64_t from) {
    for (const Value &v : json::list(json::rec(lanterns.content(), "progression"), axis.recipes)) {
        const Dict *entry = v.if_object();
        if (entry && json::whole(*entry, "from", -1) == from)
            return entry;
    }
    return nullptr;
}

// The content's upper bound is used when the pair is complete, otherwise the built-in one, the
// same choice valid() makes.
int64_t growth_high(const BoundLanterns &lanterns, const GrowthAxis &axis) {
    const List &bounds =
        json::list(json::rec(json::rec(lanterns.content(), "progression"), "axes"), axis.name);
    return bounds.size() == 2 ? json::whole(bounds[1]) : axis.high;
}

// The spirits of one element with a development entry: the spirit itself first, then the others in
// ascending id order.
std::vector<std::string> growth_element_spirits(const BoundLanterns &lanterns, const Dict &saved,
                                                const std::string &id) {
    const std::string element = json::text(json::rec(lanterns.definitions(), id), "element");
    std::vector<std::string> others;
    for (const auto &kv : json::rec(json::rec(saved, "development"), "mastery"))
        if (std::string_view(kv.key()) != id &&
            json::text(json::rec(lanterns.definitions(), kv.key()), "element") == element)
            others.emplace_back(kv.key());
    // Sorting comes before the spirit itself goes to the front. Its own copies are thus used
    // first, and the order of the rest does not depend on the dictionary.
    std::sort(others.begin(), others.end());
    others.insert(others.begin(), id);
    return others;
}

// Where the copies of a unique-rank step come from: [id, count] rows, empty when they fall short.
List growth_element_plan(const BoundLanterns &lanterns, const Dict &saved, const std::string &id,
                         int64_t grade, int64_t needed) {
    // For 2 needed, with 1 own copy and 3 of the next spirit, the plan is [[id, 1], [other, 1]]. A
    // shortage gives an empty list instead of a partial one. A need of 0 would look the same, but
    // recipes ask for at least 1.
    List plan;
    int64_t left = needed;
    for (const std::string &other : growth_element_spirits(lanterns, saved, id)) {
        if (left <= 0)
            break;
        const int64_t take = std::min(left, copy_count(saved, other, grade));
        if (take > 0) {
            plan.emplace_back(List{other, take});
            left -= take;
        }
    }
    return left > 0 ? List{} : plan;
}

int64_t growth_element_count(const BoundLanterns &lanterns, const Dict &saved, const std::string &id,
                             int64_t grade) {
    int64_t total = 0;
    for (const std::string &other : growth_element_spirits(lanterns, saved, id))
        total += copy_count(saved, other, grade);
    return total;
}

bool growth_in_sync(const Dict &saved, std::string_view uid) {
    for (const Value &v : json::list(json::rec(saved, "sync"), "slots"))
        if (v.is_string() && v.get_string() == uid)
            return true;
    return false;
}

// Leaving level 1 costs 20, level 2 costs 25 and level 10 costs 20 + 5 * 9 = 65. The price stops
// at BOND_MAX, the most bond XP a spirit can hold, so no level is priced out of reach.
int64_t growth_level_bond(int64_t level) {
    return std::min<int64_t>(BOND_MAX, 20 + 5 * (std::max<int64_t>(level, 1) - 1));
}

int64_t growth_light_shards(const Dict &state) {
    return std::max<int64_t>(0, json::whole(json::rec(state, "wallets"), "light_shards"));
}

std::string growth_axis_words(std::string_view axis) {
    std::string words(axis);
    std::replace(words.begin(), words.end(), '_', ' ');
    return words;
}

} // namespace

// Works out one step without changing anything; grow() reads its verdict, cost and copy grade from
// the result. A false ok means the axis, configuration, state or uid is unusable. A step that is
// merely refused keeps ok true with can_apply false, so the caller still gets the reason and the
// figures found so far.
Dict preview(const BoundLanterns &lanterns, const Dict &state, std::string_view uid, std::string_view axis) {
    const GrowthAxis *on = growth_axis(axis);
    if (!lanterns.configuration_ok() || !lanterns.valid(state) || !on)
        return Dict{{"ok", false}, {"message", "Choose a valid Spirit progression axis."}};
    const Dict saved = lanterns._saved(state);
    const Value *found = json::rec(saved, "instances").if_contains(uid);
    if (!found || !found->is_object())
        return Dict{{"ok", false}, {"message", "Choose an owned Spirit."}};
    const Dict &record = found->get_object();
    const int64_t current = json::whole(record, axis, on->fresh);
    Dict out{{"ok", true},
             {"uid", uid},
             {"axis", axis},
             {"current", current},
             {"record", record},
             {"can_apply", false},
             {"cost", nullptr},
             {"ingredients", List{}},
             {"revision", json::whole(saved, "revision")},
             {"message", "This Spirit's development is not available."}};
    const std::string id = json::text(record, "id");
    const Value *entry_v = json::rec(json::rec(saved, "development"), "mastery").if_contains(id);
    if (id == lanterns.founding_id() || !json::flag(lanterns.content(), "growth_enabled") || !entry_v ||
        !entry_v->is_object())
        return out;
    const Dict &entry = entry_v->get_object();
    const int64_t bond = json::whole(entry, "bond_xp");
    out["bond_xp"] = bond;
    out["kills"] = json::whole(entry, "kills");
    // Returns a copy of out as it stands, so fields must be filled in before say() is called.
    auto say = [&out](std::string message) {
        out["message"] = std::move(message);
        return out;
    };
    // Development belongs to the instance that mastery names. Equipped copies stay as they were
    // made and can fold back later.
    if (json::text(entry, "base_uid") != uid)
        return say("Develop the retained main Spirit, not a spare.");
    if (current >= growth_high(lanterns, *on))
        return say("This development path is complete.");

    int64_t count = 0;
    int64_t grade = 1;
    int64_t bond_cost = 0;
    int64_t shards = 0;
    if (on->recipes.empty()) {
        bond_cost = growth_level_bond(current);
        // Stored before the sync and level cap tests, so that a refusal still carries the price.
        out["cost"] = Dict{{"same_identity_spares", 0}, {"bond_xp", bond_cost}, {"light_shards", 0}};
        if (growth_in_sync(saved, uid))
            return say("A Spirit in a Level Sync slot cannot level up.");
        if (const int64_t cap = lanterns.level_cap(record, state); current >= cap)
            return say(fill("Evolve or awaken to raise the Lv.%d cap.", {cap}));
    } else {
        const Dict *recipe = growth_recipe(lanterns, *on, current);
        if (!recipe) {
            // Without a recipe the step counts as unavailable: the bond figures are withdrawn and
            // the default message stands.
            out.erase("bond_xp");
            out.erase("kills");
            return out;
        }
        const int64_t spares = json::whole(*recipe, "same_identity_spares");
        const int64_t rarity = std::clamp<int64_t>(json::whole(record, "rarity", 1), 1, GROWTH_GRADES);
        if (on->name == "rarity") {
            // Rarity recipes are priced in grade 1 units but paid in copies of the present rarity:
            // 12 units at rarity 2 are 12 / 4 = 3 copies. The division rounds down, so prices need
            // to be multiples of the copy's worth.
            grade = rarity;
            count = spares / copy_value(grade);
        } else if (on->name == "unique_rank") {
            grade = rarity;
            count = spares;
        } else if (on->name == "awakening") {
            // Awakening takes the grade from its recipe, not from the spirit's rarity.
            grade = std::clamp<int64_t>(json::whole(*recipe, "copy_grade", GROWTH_GRADES), 1, GROWTH_GRADES);
            count = spares;
        } else {
            // Evolution leaves the grade at its starting value and is paid in grade 1 copies.
            count = spares;
        }
        shards = std::max<int64_t>(0, json::whole(*recipe, "light_shards"));
        out["spare_count"] = copy_count(saved, id, grade);
        out["copy_grade"] = grade;
        out["cost"] = Dict{{"same_identity_spares", count}, {"bond_xp", 0}, {"light_shards", shards}};
        // An axis missing from the record counts as its fresh value, so a new spirit meets a
        // requirement of unique_rank 1.
        for (const auto &need : json::rec(*recipe, "requires")) {
            const int64_t least = json::whole(need.value());
            const GrowthAxis *other = growth_axis(need.key());
            if (json::whole(record, need.key(), other ? other->fresh : 0) < least)
                return say(fill("Requires %s %d.", {growth_axis_words(need.key()), least}));
        }
        // This axis is paid with copies of same-element spirits, so the number moves to
        // copies_needed and the price in own copies becomes 0. It returns from inside this block
        // and skips the ingredient labels below.
        if (on->name == "unique_rank") {
            out["copies_needed"] = count;
            out["cost"].as_object()["same_identity_spares"] = 0;
            out["copy_count"] = growth_element_count(lanterns, saved, id, grade);
            if (BoundLanterns::grade(record) < 4)
                return say("Its skill opens at Legendary.");
            List plan = growth_element_plan(lanterns, saved, id, grade, count);
            const bool ready = !plan.empty();
            out["copies"] = std::move(plan);
            out["can_apply"] = ready;
            return say(ready ? GROWTH_READY : GROWTH_SHORT_ELEMENT);
        }
        if (on->name == "awakening" && current >= GROWTH_MYTHIC_AWAKENING &&
            vigil_font::mythic_count(state) < GROWTH_MYTHIC_GATE)
            return say("Collect all twelve Spirits at Mythic first.");
    }
    List ingredients;
    // The labels are made from the count and stored nowhere. grow() compares how many come back
    // with the cost.
    for (int64_t k = 1; k <= count; ++k)
        ingredients.emplace_back(fill("%s:copy:%d:%d", {id, grade, k}));
    out["ingredients"] = std::move(ingredients);
    // A level step asks for 0 copies and 0 shards, so bond XP alone decides it. A recipe step has
    // no bond cost and turns on copies and shards.
    const bool copies_held = copy_count(saved, id, grade) >= count;
    const bool ready = bond >= bond_cost && copies_held && growth_light_shards(state) >= shards;
    out["can_apply"] = ready;
    if (ready)
        return say(GROWTH_READY);
    // Names a single shortage in fixed order: bond XP, then copies, then shards.
    if (bond_cost > 0)
        return say(GROWTH_MORE_BOND);
    return say(copies_held ? fill(GROWTH_SHARDS, {shards}) : std::string(GROWTH_SHORT_COPIES));
}

// Carries out the step that preview() describes. Bounds, requirements and level caps are judged
// there and not repeated here, so a new rule belongs in preview().
Dict grow(BoundLanterns &lanterns, GameState &game, std::string_view uid, std::string_view axis,
          int64_t expected_revision, const List &ingredients) {
    const Dict seen = preview(lanterns, game.state(), uid, axis);
    if (!json::flag(seen, "ok") || !json::flag(seen, "can_apply"))
        return game.result(false, json::text(seen, "message"));
    Dict saved = lanterns._saved(game.state());
    if (json::whole(saved, "revision") != expected_revision)
        return game.result(false, BoundLanterns::STALE_SPIRITS);
    const Dict &record = json::rec(json::rec(saved, "instances"), uid);
    const std::string id = json::text(record, "id");
    // A level step has no copy_grade; the default of 1 is harmless because its copy count is 0.
    const int64_t grade = json::whole(seen, "copy_grade", 1);
    const int64_t rarity = std::clamp<int64_t>(json::whole(record, "rarity", 1), 1, GROWTH_GRADES);
    const int64_t current = json::whole(seen, "current");
    const Dict &cost = json::rec(seen, "cost");

    Dict previous = game.path_transaction_snapshot();
    // Every check runs on the working copy before anything is taken; a refusal puts the snapshot back.
    auto refuse = [&](std::string_view message) {
        // The snapshot is moved away here, so refuse() can be used once and its result must be
        // returned.
        game.restore_path_snapshot(std::move(previous));
        return game.result(false, message);
    };
    if (axis == "unique_rank") {
        const List plan =
            growth_element_plan(lanterns, saved, id, rarity, json::whole(seen, "copies_needed"));
        if (plan.empty())
            return refuse(GROWTH_SHORT_ELEMENT);
        // The results of take_copies() need no test: the plan lists a spirit once and asks for no
        // more than it holds.
        for (const Value &row : plan) {
            const List &r = row.get_array();
            take_copies(saved, r[0].get_string(), rarity, json::whole(r[1]));
        }
        json::rec_mut(json::rec_mut(saved, "instances"), uid)["unique_rank"] = current + 1;
        return lanterns._commit(game, std::move(saved), std::move(previous),
                                "Skill enhanced. The main Spirit was retained.");
    }
    const int64_t count = json::whole(cost, "same_identity_spares");
    // Level steps expect an empty list. Another length means the list was made for a different
    // price.
    if (int64_t(ingredients.size()) != count)
        return refuse("Review the exact spare ingredients again.");
    // Copies leave the working copy only, so the shard and bond checks below can still refuse
    // without a trace.
    if (!take_copies(saved, id, grade, count))
        return refuse(GROWTH_SHORT_COPIES);
    const int64_t shards = json::whole(cost, "light_shards");
    const int64_t held = growth_light_shards(game.state());
    if (held < shards)
        return refuse(fill(GROWTH_SHARDS, {shards}));
    Dict &entry = json::rec_mut(json::rec_mut(json::rec_mut(saved, "development"), "mastery"), id);
    const int64_t bond = json::whole(entry, "bond_xp");
    const int64_t bond_cost = json::whole(cost, "bond_xp");
    if (bond < bond_cost)
        return refuse(GROWTH_MORE_BOND);
    entry["bond_xp"] = bond - bond_cost;
    // current + 1 stays within the axis, because preview() refuses a step at the upper bound.
    json::rec_mut(json::rec_mut(saved, "instances"), uid)[axis] = current + 1;
    // The live wallet changes last, when no check is left that could refuse.
    if (shards > 0)
        game.state().rec_mut("wallets")["light_shards"] = held - shards;
    return lanterns._commit(game, std::move(saved), std::move(previous),
                            "Spirit developed. Other progress, equipment and recovery were retained.");
}

} // namespace spirit_growth_rules

// The game state's spirit operations: the feature gate first, then the rules.

namespace {

std::optional<Dict> spirits_closed(GameState &game) {
    constexpr std::string_view gate = "spirits";
    // An open gate lets the action pass, and so does missing content data, from which no gate
    // message could be built. Otherwise the result holds the refusal, ready to return.
    if (content_unlocks::open(game, gate) || !game.data())
        return std::nullopt;
    return game.result(
        false, content_unlocks::message(content_unlocks::gates(*game.data()), gate, game.data().get()));
}

} // namespace

namespace spirit_growth_rules {

// A closed gate's refusal is returned unchanged, before the spirit part is fetched or any rule
// runs.
Dict equip_spirit_copy(GameState &game, std::string_view id, int64_t grade, int64_t slot,
                       int64_t expected_revision) {
    if (std::optional<Dict> closed = spirits_closed(game))
        return *closed;
    return spirit_growth_rules::equip_copy(game.part<BoundLanterns>(), game, id, grade, slot,
                                           expected_revision);
}

Dict merge_spirit_copies(GameState &game, std::string_view id, int64_t grade, int64_t expected_revision) {
    if (std::optional<Dict> closed = spirits_closed(game))
        return *closed;
    return spirit_growth_rules::merge(game.part<BoundLanterns>(), game, id, grade, expected_revision);
}

Dict merge_all_spirit_copies(GameState &game, int64_t expected_revision) {
    if (std::optional<Dict> closed = spirits_closed(game))
        return *closed;
    return spirit_growth_rules::merge_all(game.part<BoundLanterns>(), game, expected_revision);
}

// The gate answers before expand() does, so a closed feature does not report a wrong currency or a
// short balance.
Dict expand_spirit_inventory(GameState &game, std::string_view currency, int64_t expected_revision) {
    if (std::optional<Dict> closed = spirits_closed(game))
        return *closed;
    return spirit_growth_rules::expand(game.part<BoundLanterns>(), game, currency, expected_revision);
}

} // namespace spirit_growth_rules
