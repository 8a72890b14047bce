// Claiming, the three battle slots and levels bought with Lantern Oil and Soul Splinters.

#include "base/big_number.h"
#include "base/format.h"
#include "combat/combat_state.h"
#include "equipment/equipment_collection.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "growth/content_unlocks.h"
#include "spirits/bound_lanterns.h"
#include "spirits/spirit_growth_rules.h"
#include "trials/vigil_font.h"

#include <algorithm>

namespace {

// The same key serves the open test and the refusal message in closed_gate, so both speak of one
// gate.
constexpr std::string_view LANTERN_GATE = "spirits";

// A negative stored balance counts as 0, so a price of 0 can be met whatever the wallet holds.
int64_t lantern_wallet(const Dict &state, std::string_view currency) {
    return std::max<int64_t>(0, json::whole(json::rec(state, "wallets"), currency));
}

// Writes to the live state, not to a copy, so a caller takes its snapshot first. The balance is
// floored at 0 instead of the payment being refused, which makes it the caller's duty to check the
// price against lantern_wallet beforehand, as unlock_slot does.
void lantern_pay(GameState &game, std::string_view currency, int64_t price) {
    if (price <= 0)
        return;
    Dict &wallets = game.state().rec_mut("wallets");
    wallets[currency] = std::max<int64_t>(0, json::whole(wallets, currency) - price);
}

// An empty slot, an index outside the list and an entry that is not a string all give "". Loops
// can therefore run to SLOT_COUNT without checking the length of the stored list, but they can't
// tell these cases apart.
std::string lantern_slot_uid(const Dict &saved, int64_t slot) {
    const List &slots = json::list(saved, "slots");
    if (slot < 0 || size_t(slot) >= slots.size() || !slots[size_t(slot)].is_string())
        return "";
    return std::string(slots[size_t(slot)].get_string());
}

} // namespace

// An empty optional means the caller may go on. The gate also counts as open while no content is
// loaded, since the refusal text is built from that content; code after this check must still cope
// with a null game.data(), as claim does by passing a top stage of 0.
std::optional<Dict> BoundLanterns::closed_gate(GameState &game) {
    if (content_unlocks::open(game, LANTERN_GATE) || !game.data())
        return std::nullopt;
    return game.result(false, content_unlocks::message(content_unlocks::gates(*game.data()), LANTERN_GATE,
                                                       game.data().get()));
}

Dict BoundLanterns::claim(GameState &game, int64_t expected_revision) {
    if (std::optional<Dict> closed = closed_gate(game))
        return *closed;
    // Whether the light can be claimed and its revision come from one snapshot, so both checks
    // below judge the same moment.
    const Dict view = snapshot(game.state(), game.data() ? game.data()->max_stage() : 0);
    if (!json::flag(view, "ok") || !json::flag(view, "claimable"))
        return game.result(false, "This light is not ready to bind.");
    if (json::whole(view, "revision") != expected_revision)
        return game.result(false, STALE_LANTERN);
    Dict previous = game.path_transaction_snapshot();
    Dict saved = _saved(game.state());
    // The founding lantern's definition id doubles as its instance uid, so it goes into both the
    // owned list and the instances map under one key. Both edits touch only the local copy until
    // _commit is called.
    json::list_mut(saved, "owned").emplace_back(founding_id_);
    json::rec_mut(saved, "instances")[founding_id_] = _record(founding_id_);
    return _commit(game, std::move(saved), std::move(previous),
                   "The light is bound. Equip it to receive its help.");
}

Dict BoundLanterns::claim_spirit(GameState &game, std::string_view id, int64_t expected_revision) {
    if (std::optional<Dict> closed = closed_gate(game))
        return *closed;
    return spirit_growth_rules::claim(*this, game, id, expected_revision);
}

// An id puts that instance into slot 0, while an empty id takes the founding lantern out of
// whichever slot holds it. The revision is not compared here but in equip_slot, to which both
// paths lead.
Dict BoundLanterns::equip(GameState &game, std::string_view id, int64_t expected_revision) {
    if (std::optional<Dict> closed = closed_gate(game))
        return *closed;
    if (!configuration_ok_ || !valid(game.state()))
        return game.result(false, "This lantern is unavailable.");
    const Dict saved = _saved(game.state());
    if (id.empty()) {
        const Dict &instances = json::rec(saved, "instances");
        for (int64_t slot = 0; slot < SLOT_COUNT; ++slot) {
            // Slots hold instance uids, so the record has to be looked up before its definition id
            // can be compared with the founding one.
            const Value *record = instances.if_contains(lantern_slot_uid(saved, slot));
            if (record && json::text(record->get_object(), "id") == founding_id_)
                return equip_slot(game, "", slot, expected_revision);
        }
        return game.result(false, "Choose a different owned lantern.");
    }
    if (!json::rec(saved, "instances").contains(id))
        return game.result(false, "Choose an owned Spirit instance.");
    return equip_slot(game, id, 0, expected_revision);
}

// An empty uid clears the slot. A uid that already sits in another slot trades places with the
// occupant of the target slot, so no Spirit drops out of the slots by being moved.
Dict BoundLanterns::equip_slot(GameState &game, std::string_view uid, int64_t slot,
                               int64_t expected_revision) {
    if (std::optional<Dict> closed = closed_gate(game))
        return *closed;
    const Dict &state = game.state();
    if (!configuration_ok_ || !valid(state))
        return game.result(false, "This lantern is unavailable.");
    Dict saved = _saved(state);
    if (json::whole(saved, "revision") != expected_revision)
        return game.result(false, STALE_LANTERN);
    // The last test also refuses clearing a slot that is already empty, because both uids are then
    // "".
    if (slot < 0 || slot >= SLOT_COUNT || lantern_slot_uid(saved, slot) == uid)
        return game.result(false, "Choose a different slot or Spirit.");
    int64_t from = -1;
    if (!uid.empty()) {
        // Only filling a slot needs it to be open; clearing skips this test and the ones for
        // duplicates below.
        if (!spirit_growth_rules::unlocked(*this, state, saved, slot))
            return game.result(false, "Open this slot first.");
        const Value *record = json::rec(saved, "instances").if_contains(uid);
        const std::string id = record && record->is_object() ? json::text(record->get_object(), "id") : "";
        if (!record || !_usable(id))
            return game.result(false, "This Spirit is not available in this build.");
        const Dict &instances = json::rec(saved, "instances");
        // This pass does two jobs: it finds the slot the instance comes from, and it looks for
        // another instance with the same definition id. The target slot is left out of the second
        // test because its occupant is about to leave, so one copy of a Spirit can directly
        // replace another.
        for (int64_t other = 0; other < SLOT_COUNT; ++other) {
            const std::string there = lantern_slot_uid(saved, other);
            if (there == uid) {
                from = other;
                continue;
            }
            const Value *held = there.empty() ? nullptr : instances.if_contains(there);
            if (other != slot && held && json::text(held->get_object(), "id") == id)
                return game.result(false, "Only one instance of each Spirit may be active.");
        }
    }
    Dict previous = game.path_transaction_snapshot();
    List &slots = json::list_mut(saved, "slots");
    // The occupant must be copied to the old slot before the target is overwritten, or it would be
    // lost. With slots A, B, C, putting C into slot 0 gives from = 2; slot 2 receives A, then slot
    // 0 receives C, which leaves C, B, A.
    if (from >= 0)
        slots[size_t(from)] = slots[size_t(slot)];
    slots[size_t(slot)] = uid;
    return _commit(game, std::move(saved), std::move(previous), "Spirit slots updated.");
}

Dict BoundLanterns::slot_rule(int64_t slot) const {
    const List &rules = json::list(content_, "slot_unlocks");
    // A slot without a usable rule gets price 0, so it is the stage of 100000 that keeps it shut
    // for a player below that stage. Lowering that number would make such slots free.
    if (slot < 0 || size_t(slot) >= rules.size() || !rules[size_t(slot)].is_object())
        return Dict{{"stage", 100000}, {"price", 0}};
    const Dict &rule = rules[size_t(slot)].get_object();
    return Dict{{"stage", json::whole(rule, "stage")}, {"price", json::whole(rule, "price")}};
}

// Every refusal comes before the payment: range and validity, revision, already open, stage, then
// balance. Nothing in the live state changes until all of them have passed.
Dict BoundLanterns::unlock_slot(GameState &game, int64_t slot, int64_t expected_revision) {
    if (std::optional<Dict> closed = closed_gate(game))
        return *closed;
    const Dict &state = game.state();
    if (!configuration_ok_ || !valid(state) || slot < 0 || slot >= SLOT_COUNT)
        return game.result(false, "This slot is unavailable.");
    Dict saved = _saved(state);
    if (json::whole(saved, "revision") != expected_revision)
        return game.result(false, STALE_LANTERN);
    if (spirit_growth_rules::unlocked(*this, state, saved, slot))
        return game.result(false, "This slot is already open.");
    const Dict rule = slot_rule(slot);
    const int64_t stage = json::whole(rule, "stage");
    const int64_t price = json::whole(rule, "price");
    if (json::whole(state, "highest_stage") < stage)
        return game.result(false, fill("Reach Stage %d first.", {stage}));
    const std::string currency = json::text(content_, "slot_unlock_currency");
    if (lantern_wallet(state, currency) < price)
        return game.result(false, fill("Requires %d Hollow Jade.", {price}));
    // Must come before lantern_pay, which changes the wallet in the live state at once, while
    // saved is a separate copy that reaches the game through _commit.
    Dict previous = game.path_transaction_snapshot();
    lantern_pay(game, currency, price);
    List &opened = json::list_mut(json::rec_mut(saved, "development"), "opened_slots");
    // The stored list may be shorter than the number of slots, so it is brought to full length
    // before it is indexed, with added entries closed. An empty list and slot 1 give false, true,
    // false.
    opened.resize(size_t(SLOT_COUNT), Value(false));
    opened[size_t(slot)] = true;
    return _commit(game, std::move(saved), std::move(previous), fill("Spirit slot %d opened.", {slot + 1}));
}

Dict BoundLanterns::growth_preview(const Dict &state, std::string_view uid, std::string_view axis) const {
    return spirit_growth_rules::preview(*this, state, uid, axis);
}

Dict BoundLanterns::grow(GameState &game, std::string_view uid, std::string_view axis,
                         int64_t expected_revision, const List &ingredients) {
    if (std::optional<Dict> closed = closed_gate(game))
        return *closed;
    return spirit_growth_rules::grow(*this, game, uid, axis, expected_revision, ingredients);
}

// Grades and caps.

int64_t BoundLanterns::grade(const Dict &record) {
    // Rarities 1 to 4 map to grades 0 to 3 whatever the awakening. Rarity 5 starts at grade 4 and
    // gains one grade for every 6 awakenings: 0 to 5 give 4, 13 gives 4 + 13 / 6 = 6, and 18 gives
    // 7. Values out of range are clamped first, so the result stays within 0 to 7.
    const int64_t rarity = std::clamp<int64_t>(json::whole(record, "rarity", 1), 1, 5);
    if (rarity < 5)
        return rarity - 1;
    const int64_t awakening = std::clamp<int64_t>(json::whole(record, "awakening"), 0, 18);
    return awakening >= 18 ? 7 : 4 + awakening / 6;
}

// The awakening steps made inside the current grade, the partner of grade: awakening 13 is grade 6
// with 1 step. It is 0 below rarity 5 and at the full 18. level_cap looks up its rows by this
// pair.
int64_t BoundLanterns::grade_awakening(const Dict &record) {
    const int64_t rarity = std::clamp<int64_t>(json::whole(record, "rarity", 1), 1, 5);
    const int64_t awakening = std::clamp<int64_t>(json::whole(record, "awakening"), 0, 18);
    return rarity < 5 || awakening >= 18 ? 0 : awakening % 6;
}

// The price of going from this level to the next, so level 1 reads entry 0. Levels past the table
// keep paying its last entry: with three prices, level 5 reads index 2. An unknown column or an
// empty table gives -1, which level_with_oil takes as a refusal and refund_levels counts as 0.
int64_t BoundLanterns::level_cost(std::string_view column, int64_t level) const {
    const std::vector<int64_t> *prices = column == "oil"     ? &level_costs_.oil
                                         : column == "cubes" ? &level_costs_.cubes
                                                             : nullptr;
    if (!prices || prices->empty())
        return -1;
    const size_t at = size_t(std::clamp<int64_t>(level - 1, 0, int64_t(prices->size()) - 1));
    return (*prices)[at];
}

namespace {
// Gives -1 both for an instance that does not exist and for a column without prices, so a caller
// must treat a negative result as "no price" and not as an amount.
int64_t lantern_next_price(const BoundLanterns &lanterns, const Dict &state, std::string_view uid,
                           std::string_view column) {
    const Dict saved = lanterns._saved(state);
    const Value *record = json::rec(saved, "instances").if_contains(uid);
    if (!record || !record->is_object())
        return -1;
    return lanterns.level_cost(column, json::whole(record->get_object(), "normal_level", 1));
}
} // namespace

int64_t BoundLanterns::oil_cost(const Dict &state, std::string_view uid) const {
    return lantern_next_price(*this, state, uid, "oil");
}

int64_t BoundLanterns::cube_cost(const Dict &state, std::string_view uid) const {
    return lantern_next_price(*this, state, uid, "cubes");
}

int64_t BoundLanterns::level_cap(const Dict &record, const Dict &state) const {
    const int64_t g = grade(record);
    const int64_t a = grade_awakening(record);
    // The fallback when no content row matches: grades 0 to 3 give 20, 40, 60 and 80, and from
    // grade 4 on it is 100 plus 20 for each step, so grade 4 with 3 steps gives 160.
    int64_t cap = g < 4 ? 20 * (g + 1) : 100 + 20 * a;
    const Dict &tables = json::rec(json::rec(content_, "catalogue_parity"), "spirit_tables");
    for (const Value &row : json::list(json::rec(tables, "level_limit"), "grade_awaken_limit")) {
        const List *r = row.if_array();
        // A row is read as grade, step and cap, and rows of another shape are skipped. The loop
        // does not stop at a match, so the last matching row decides.
        if (r && r->size() == 3 && json::whole((*r)[0]) == g && json::whole((*r)[1]) == a)
            cap = json::whole((*r)[2]);
    }
    // The extra levels from the font apply from grade 5 up, that is rarity 5 with at least 6
    // awakenings. Passing an empty state yields the cap without them.
    if (g >= 5 && !state.empty())
        cap += vigil_font::level_expand(data_, state);
    return cap;
}

// Raises one Spirit by a single level and pays in two currencies kept in different records. Both
// prices and both balances are checked before either is touched, so a refusal never leaves one of
// them half paid. The founding lantern can't be levelled this way.
Dict BoundLanterns::level_with_oil(GameState &game, std::string_view uid) {
    const Dict &state = game.state();
    if (!valid(state) || !configuration_ok_)
        return game.result(false, "Spirits are unavailable.");
    Dict saved = _saved(state);
    Value *found = json::rec_mut(saved, "instances").if_contains(uid);
    if (!found || !found->is_object() || json::text(found->get_object(), "id") == founding_id_)
        return game.result(false, "Choose an owned Spirit.");
    const int64_t level = json::whole(found->get_object(), "normal_level", 1);
    const int64_t cap = level_cap(found->get_object(), state);
    if (level >= cap)
        return game.result(false, fill("Evolve or awaken this Spirit to raise its Lv.%d cap.", {cap}));
    const int64_t oil_price = level_cost("oil", level);
    const int64_t splinter_price = level_cost("cubes", level);
    if (oil_price < 0 || splinter_price < 0)
        return game.result(false, PRICES_UNAVAILABLE);
    Dict font = vigil_font::view(state);
    const int64_t oil = std::max<int64_t>(0, json::whole(font, "oil"));
    const Dict &collection = json::rec(state, EquipmentCollection::KEY);
    // Copied out as a number because collection refers into the live state, which is written to
    // further down.
    const int64_t splinters = std::max<int64_t>(0, json::whole(collection, "cubes"));
    if (oil < oil_price)
        return game.result(false,
                           fill("Requires %s Lantern Oil.", {BigNumber::short_text(double(oil_price))}));
    if (splinters < splinter_price)
        return game.result(
            false, fill("Requires %s Soul Splinters.", {BigNumber::short_text(double(splinter_price))}));

    // The splinters and the oil are written straight into the live state below, so the snapshot
    // has to be taken ahead of both.
    Dict previous = game.path_transaction_snapshot();
    if (splinter_price > 0)
        game.state().rec_mut(EquipmentCollection::KEY)["cubes"] = splinters - splinter_price;
    font["oil"] = oil - oil_price;
    // The oil belongs to the font's record, which has a revision of its own. It is raised with the
    // balance, so a font revision read earlier no longer matches.
    font["revision"] = json::whole(font, "revision") + 1;
    game.state()[vigil_font::KEY] = std::move(font);
    Dict &record = json::rec_mut(json::rec_mut(saved, "instances"), uid);
    record["normal_level"] = level + 1;
    const std::string name = json::text(json::rec(definitions_, json::text(record, "id")), "name", "Spirit");
    return _commit(game, std::move(saved), std::move(previous), fill("%s · Lv. %d", {name, level + 1}));
}
