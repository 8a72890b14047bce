// Legacy gear held by the game state: forging a random item for gold and Ash Iron, equipping,
// locking, upgrading up to +10, claiming the items kept aside, the inventory catalogue, the equip
// preview and training. Salvage is retired: items are never destroyed.

#include "equipment/forge.h"
#include "combat/combat_state.h"

#include "base/format.h"
#include "combat/game_fight.h"
#include "equipment/equipment_collection.h"
#include "equipment/stage_equipment_drops.h"
#include "equipment/worn_weapon.h"
#include "game/content_db.h"
#include "game/game_economy.h"
#include "game/game_state.h"
#include "game/growth_rules.h"
#include "save/game_saver.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Gold is kept as a real number and Ash Iron as a whole one, hence the two types. The refusal text
// in `forge` spells out 15 and 3 by hand, so a change here needs the same change there.
constexpr double FORGE_GOLD = 15.0;
constexpr int64_t FORGE_IRON = 3;
constexpr double FORGE_COOLDOWN = 2.0;
// Chance that the pick is limited to the slot in `forge_slot`. The other 40% draws from the whole
// rarity pool, which can hit that slot too: if it makes up a quarter of the pool, its real share
// is 0.6 + 0.4 × 0.25 = 0.7.
constexpr double PREFERRED_SLOT_CHANCE = 0.6;
// Also the length of the two price tables. Raising it without adding prices would fill the new
// ranks with zeros, making those upgrades free.
constexpr int64_t MAX_UPGRADE = 10;
// ceil(30 × 1.28^r) gold and ceil(5 × 1.22^r) Ash Iron for ranks 0 to 9.
constexpr std::array<int64_t, MAX_UPGRADE> UPGRADE_GOLD = {30, 39, 50, 63, 81, 104, 132, 169, 217, 277};
// Both tables are indexed by the rank before the upgrade: going from +4 to +5 costs 81 gold and 12
// Ash Iron. Taking an item from +0 to +10 costs 1162 gold and 149 Ash Iron in total.
constexpr std::array<int64_t, MAX_UPGRADE> UPGRADE_IRON = {5, 7, 8, 10, 12, 14, 17, 21, 25, 30};
constexpr const char *PENDING = "Save pending reward first.";
// Lives as long as the program, so `item_definition` can hand out a reference to it when there is
// no definition.
const Dict NO_FORGE_RECORD;

// The reference points into the database or to the shared empty record, so it must not outlive
// `db`. With the empty record, a text lookup such as `slot` gives "", which callers treat as no
// such item.
const Dict &item_definition(const ContentDB *db, std::string_view id) {
    const Value *def = db ? db->items.if_contains(id) : nullptr;
    return def && def->is_object() ? def->get_object() : NO_FORGE_RECORD;
}

// The methods here that change the saved state ask this before they take a snapshot, so a forge,
// equip, claim, lock or upgrade cannot mix with a fight reward still waiting to be saved.
bool reward_pending(const GameState &game) {
    return game.combat().phase() == FightPhase::RewardPending;
}

// Clamping keeps a damaged save within the rules: a stored 14 reads as 10 and -2 as 0. A result of
// 10 is still one past the last price, so the tables need a further limit.
int64_t upgrade_rank(const Dict &item) {
    return std::clamp<int64_t>(json::whole(item, "upgrade"), 0, MAX_UPGRADE);
}

std::string item_name(const ContentDB *db, const Dict &item) {
    const std::string id = json::text(item, "item_id");
    return json::text(item_definition(db, id), "name_en", id);
}

} // namespace

// The forge has no document of its own to parse, so this returns a small non-null value. The real
// check needs the finished database and happens in `resolve_table`.
std::shared_ptr<const void> forge::load_nothing(FileSystem &, std::vector<std::string> &) {
    return std::make_shared<const bool>(true);
}

void forge::resolve_table(const ContentDB &db, const void *, std::vector<std::string> &errors) {
    const std::vector<std::string> found = content_errors(db);
    errors.insert(errors.end(), found.begin(), found.end());
}

// Checks that each rarity the forge can produce has at least one item to give, since an empty pool
// would make `forge` refuse after the roll. A missing table gives no error here.
std::vector<std::string> forge::content_errors(const ContentDB &db) {
    const Value *table = json::rec(db.loot, "tables").if_contains("forge_proto");
    if (!table || !table->is_object())
        return {};
    // Pity turns a roll into rare or epic whatever the weights say.
    std::vector<std::string> rollable = {"rare", "epic"};
    // Zero, negative and non-numeric weights are skipped. The search keeps rare and epic from
    // being reported twice: weights of common 70, rare 5 and uncommon 0 lead to checks of rare,
    // epic and common.
    for (const auto &entry : table->get_object())
        if (json::number_of(entry.value()).value_or(0.0) > 0.0 &&
            std::find(rollable.begin(), rollable.end(), entry.key()) == rollable.end())
            rollable.emplace_back(entry.key());
    std::vector<std::string> errors;
    for (const std::string &rarity : rollable)
        if (db.item_pool("forge", rarity).empty())
            errors.push_back(content_error::line("data/loot.json", "tables.forge_proto." + rarity,
                                                 "can be rolled but no item has the source forge"));
    return errors;
}

Dict GameEconomy::forge() {
    if (game().state().empty())
        return game().result(false, "Create a character first.");
    if (reward_pending(game()))
        return game().result(false, PENDING);
    if (json::num(game().state(), "forge_timer") > 0.0)
        return game().result(false, "The forge is preparing.");
    if (json::num(game().state(), "gold") < FORGE_GOLD ||
        json::whole(game().state(), "ash_iron") < FORGE_IRON)
        return game().result(false, "Requires 15 Gold and 3 Ash Iron.");
    if (!game().data())
        return game().result(false, "The forge pool is empty; your resources were refunded.");

    // Taken before the payment so that it holds the untouched state. The random state and the uid
    // counter are kept beside it and put back separately, which makes a repeated forge draw the
    // same rolls.
    Dict snapshot = game().path_transaction_snapshot();
    const uint64_t old_rng = game().rng().state();
    const int64_t old_uid = game()._uid;
    // A refusal after the payment gives everything back, so the same forge can be repeated.
    auto undo = [&](std::string_view message) {
        // The snapshot is moved out here, so `undo` works once and its result must be returned at
        // once.
        game().restore_path_snapshot(std::move(snapshot));
        game().rng().set_state(old_rng);
        game()._uid = old_uid;
        return game().result(false, message);
    };
    add_currency(-FORGE_GOLD, -double(FORGE_IRON));
    // Set after the snapshot, so a forge that is undone leaves no cooldown behind.
    game().state()["forge_timer"] = FORGE_COOLDOWN;

    // The random draws run in a fixed order: rarity, preferred slot, then the item. Reordering
    // them changes what a given random state yields.
    const std::string rarity =
        _pity_rarity(json::rec(json::rec(game().data()->loot, "tables"), "forge_proto"));
    const bool preferred = game().rng().randf() < PREFERRED_SLOT_CHANCE;
    std::vector<std::string> pool =
        game().data()->item_pool("forge", rarity, preferred ? json::text(game().state(), "forge_slot") : "");
    // The preferred slot may have no item of this rarity. The rarity already rolled is kept and
    // the slot is dropped.
    if (pool.empty())
        pool = game().data()->item_pool("forge", rarity);
    if (pool.empty())
        return undo("The forge pool is empty; your resources were refunded.");
    // The pool cannot be empty here, so the upper bound is at least 0; five items give an index
    // from 0 to 4.
    const std::string pick = pool[size_t(game().rng().randi_range(0, int64_t(pool.size()) - 1))];
    Dict item = create_item(pick, -1, "forge", false);
    if (item.empty())
        return undo("The forge could not create an item. Your resources were kept.");

    // The commit takes over the snapshot, so on failure just the random state and the uid counter
    // are put back by hand.
    if (!game().commit_path_transaction(std::move(snapshot))) {
        game().rng().set_state(old_rng);
        game()._uid = old_uid;
        return game().result(false, "The forge could not save your item. Your resources were kept.");
    }
    // Announced after the commit, so listeners do not hear of an item whose save failed.
    emit_created_item(item, "forge");
    const Dict &def = item_definition(game().data().get(), json::text(item, "item_id"));
    return game().result(true,
                         fill("%s · %s", {ContentDB::rarity_name(json::text(def, "rarity")),
                                          item_name(game().data().get(), item)}),
                         Dict{{"item", item}, {"salvaged", false}});
}

Dict GameEconomy::equip(std::string_view uid) {
    if (reward_pending(game()))
        return game().result(false, PENDING);
    const Dict *item = inventory_item(uid);
    const std::string slot =
        item ? json::text(item_definition(game().data().get(), json::text(*item, "item_id")), "slot") : "";
    if (!item || (slot != "weapon" && slot != "armor" && slot != "talisman"))
        return game().result(false, "Item not found.");
    // Armour passes when it is the piece already worn; other armour is refused, even when owned.
    if (slot == "armor" && json::text(json::rec(game().state(), "equipped"), "armor") != uid)
        return game().result(false, "Legacy armour is retained. New equipment uses Weapons and Accessories.");
    const std::string name = item_name(game().data().get(), *item);
    // Read before the state changes, because the closing message for a weapon compares what was
    // worn before and after.
    const worn_weapon::Worn before = worn_weapon::of(game());

    Dict snapshot = game().path_transaction_snapshot();
    // The sub-state must exist before its `equipped` record is edited below.
    game().part<EquipmentCollection>().ensure(game().state());
    if (slot == "weapon") {
        // A legacy weapon and a collection weapon are never worn together.
        json::rec_mut(json::rec_mut(game().state(), EquipmentCollection::KEY), "equipped")["weapon"] = "";
        EquipmentCollection::raise_revision(game().state());
    }
    json::rec_mut(game().state(), "equipped")[slot] = std::string(uid);
    // Runs before the commit so that the stats already match the new equipment when the state is
    // saved.
    recalculate();
    if (!game().commit_path_transaction(std::move(snapshot)))
        return game().result(false, "Equip could not be saved. Your previous equipment remains active.");
    if (slot != "weapon")
        return game().result(true, name + " equipped.");
    return game().result(true, worn_weapon::equip_message(name, before, worn_weapon::of(game())));
}

Dict GameEconomy::claim_overflow() {
    if (json::list(game().state(), "overflow_items").empty())
        return game().result(false, "No pending equipment rewards.", Dict{{"claimed", 0}});
    if (reward_pending(game()))
        return game().result(false, PENDING, Dict{{"claimed", 0}});
    Dict snapshot = game().path_transaction_snapshot();
    game().part<EquipmentCollection>().ensure(game().state());
    // The list is moved out and replaced by an empty one, so the loop walks a local copy while
    // `grant_copies` and the inventory edits change the state.
    List kept = std::move(json::list_mut(game().state(), "overflow_items"));
    game().state()["overflow_items"] = List{};
    int64_t claimed = 0;
    // A record that is not an object grants no collection copy but still moves to the inventory
    // and counts as claimed. Three records with one malformed give `claimed` 3 and at most 2
    // copies.
    for (Value &record : kept) {
        if (record.is_object())
            if (const std::string type = _overflow_collection_type(record.get_object()); !type.empty())
                game().part<EquipmentCollection>().grant_copies(game().state(), type, 1);
        json::list_mut(game().state(), "inventory").push_back(std::move(record));
        ++claimed;
    }
    // One raise covers the whole claim, however many copies were granted.
    EquipmentCollection::raise_revision(game().state());
    recalculate();
    if (!game().commit_path_transaction(std::move(snapshot)))
        return game().result(false, "Loot could not be saved. Your overflow items were kept.",
                             Dict{{"claimed", 0}});
    return game().result(true, fill("Claimed %d equipment copies.", {claimed}), Dict{{"claimed", claimed}});
}

// Finds the collection type that a kept item is worth, using the stage drop table. Any slot other
// than talisman, armour included, counts as a weapon.
std::string GameEconomy::_overflow_collection_type(const Dict &item) const {
    const bool talisman =
        json::text(item_definition(game().data().get(), json::text(item, "item_id")), "slot") == "talisman";
    const std::string category = talisman ? "accessory" : "weapon";
    if (!game().data())
        return "";
    // At least 1, so that the clamp below has a valid range. An item of level 40 with a best stage
    // of 25 starts at stage 25 and walks down to the first eligible stage.
    const int64_t top = std::max<int64_t>(1, json::whole(game().state(), "highest_stage"));
    // The walk starts at the item's level, never above the best stage.
    for (int64_t s = std::clamp<int64_t>(json::whole(item, "level", 1), 1, top); s >= 1; --s) {
        const Dict preview = stage_equipment_drop_preview(s);
        if (json::flag(preview, "eligible"))
            return stage_equipment_drops::type_for(*game().data(), json::whole(preview, "equipment_index"),
                                                   category);
    }
    // No stage down to 1 was eligible, so the type at equipment index 0 is used.
    return stage_equipment_drops::type_for(*game().data(), 0, category);
}

// Groups the inventory by `item_id`, in the order each id is first met. The entry shows its first
// copy unless a worn one turns up later.
List GameEconomy::legacy_equipment_catalogue() const {
    List entries;
    for (const Value &v : json::list(game().state(), "inventory")) {
        if (!v.is_object())
            continue;
        const Dict &item = v.get_object();
        const std::string id = json::text(item, "item_id");
        const std::string uid = json::text(item, "uid");
        auto found = std::find_if(entries.begin(), entries.end(), [&](const Value &e) {
            return json::text(e.get_object(), "item_id") == id;
        });
        if (found == entries.end()) {
            entries.emplace_back(Dict{{"item_id", id}, {"copies", 0}, {"uids", List{}}, {"item", item}});
            // Adding an entry can move the list's storage, so the iterator is taken again instead
            // of reusing the one from the search.
            found = entries.end() - 1;
        }
        Dict &entry = found->get_object();
        entry["copies"] = json::whole(entry, "copies") + 1;
        json::list_mut(entry, "uids").emplace_back(uid);
        if (is_item_equipped(uid))
            entry["item"] = item;
    }
    return entries;
}

// Answers the fight stats as if the item were worn, by equipping it on a separate preview state;
// the live one stays as it is. An unowned item or one without a slot gives an empty record. Unlike
// `equip`, it does not refuse armour that is not worn.
Dict GameEconomy::preview_equip_stats(std::string_view uid) const {
    const Dict *item = const_cast<GameEconomy *>(this)->inventory_item(uid);
    if (!item)
        return {};
    const std::string slot =
        json::text(item_definition(game().data().get(), json::text(*item, "item_id")), "slot");
    if (slot.empty())
        return {};
    std::unique_ptr<GameState> probe = game().make_preview();
    if (slot == "weapon") {
        // As the equip does: the collection's weapon comes off, or the item would change nothing.
        probe->part<EquipmentCollection>().ensure(probe->state());
        json::rec_mut(json::rec_mut(probe->state(), EquipmentCollection::KEY), "equipped")["weapon"] = "";
    }
    json::rec_mut(probe->state(), "equipped")[slot] = std::string(uid);
    probe->recalculate();
    return to_json(probe->fight().fight_stats());
}

Dict GameEconomy::set_locked(std::string_view uid, bool value) {
    if (reward_pending(game()))
        return game().result(false, PENDING);
    if (!inventory_item(uid))
        return game().result(false, "Item not found.");
    // The item is looked up again after the snapshot instead of keeping the pointer from the check
    // above. Setting the value it already has still commits.
    Dict snapshot = game().path_transaction_snapshot();
    (*inventory_item(uid))["locked"] = value;
    if (!game().commit_path_transaction(std::move(snapshot)))
        return game().result(false, "Protection could not be saved. Your previous setting was kept.");
    return game().result(true, value ? "Item locked." : "Item unlocked.");
}

Dict GameEconomy::salvage(std::string_view /*uid*/) {
    return game().result(false, "Salvage has been retired; your items are preserved.");
}

Dict GameEconomy::salvage_common() {
    return game().result(false, "Salvage has been retired; your items are preserved.");
}

// Always gives a price, even where no upgrade is possible: an unknown item is priced as rank 0 and
// a +10 item as rank 9, which keeps the index inside the tables. `upgrade` refuses both before
// asking.
Dict GameEconomy::upgrade_cost(std::string_view uid) const {
    const Dict *item = const_cast<GameEconomy *>(this)->inventory_item(uid);
    const int64_t rank = std::min<int64_t>(item ? upgrade_rank(*item) : 0, MAX_UPGRADE - 1);
    return Dict{{"gold", UPGRADE_GOLD[size_t(rank)]}, {"ash_iron", UPGRADE_IRON[size_t(rank)]}};
}

Dict GameEconomy::upgrade(std::string_view uid) {
    const Dict *item = inventory_item(uid);
    if (!item || upgrade_rank(*item) >= MAX_UPGRADE)
        return game().result(false, "This item cannot be upgraded further.");
    if (reward_pending(game()))
        return game().result(false, PENDING);
    const Dict cost = upgrade_cost(uid);
    const int64_t gold = json::whole(cost, "gold"), iron = json::whole(cost, "ash_iron");
    if (json::num(game().state(), "gold") < double(gold) || json::whole(game().state(), "ash_iron") < iron)
        return game().result(false, fill("Requires %d Gold and %d Ash Iron.", {gold, iron}));

    // While saves are deferred the commit only marks a pending save and cannot fail, so no snapshot
    // is needed; a debug failure still needs one to put back.
    const bool needs_snapshot = !(game().defer_saves() && game().auto_save_enabled()) ||
                                (game().debug_fail_next_commit() && game().development_build());
    // Stays empty when no snapshot is needed, and is handed to the commit that way.
    Dict snapshot;
    if (needs_snapshot)
        snapshot = game().path_transaction_snapshot();
    else
        game().saver().join_reward_save();
    add_currency(-double(gold), -double(iron));
    // Fetched anew after the payment instead of through the earlier `item` pointer.
    Dict &live = *inventory_item(uid);
    const int64_t rank = upgrade_rank(live) + 1;
    live["upgrade"] = rank;
    // Running totals of what went into this item, held between 0 and the currency cap. After two
    // upgrades from +0, `spent_iron` has grown by 5 + 7 = 12 and `spent_gold` by 30 + 39 = 69.
    live["spent_iron"] =
        std::clamp<int64_t>(json::whole(live, "spent_iron") + iron, 0, GameState::CURRENCY_CAP);
    live["spent_gold"] =
        std::clamp<int64_t>(json::whole(live, "spent_gold") + gold, 0, GameState::CURRENCY_CAP);
    // The name and the rank are copies, so the success message does not read `live` after the
    // commit.
    const std::string name = item_name(game().data().get(), live);
    recalculate();
    if (!game().commit_path_transaction(std::move(snapshot)))
        return game().result(false,
                             "Upgrade could not be saved. Your resources and previous rank were kept.");
    return game().result(true, fill("%s +%d", {name, rank}));
}

// Zero means that the stat cannot be trained, not that training is free. Otherwise the price
// follows from the current training level of that stat.
double GameEconomy::train_cost(std::string_view stat) const {
    if (!growth_rules::source_stat(stat))
        return 0.0;
    return growth_rules::cost(stat, json::whole(json::rec(game().state(), "training"), stat),
                              game().data().get());
}
