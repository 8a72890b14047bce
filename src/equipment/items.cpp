// Items: creation, rarity and pity, the stat formula and the item queries of the game state. Every draw
// comes from the game's shared generator in a fixed order, so a rolled-back creation replays exactly.

#include "base/format.h"
#include "combat/combat_events.h"
#include "equipment/equipment_collection.h"
#include "game/content_db.h"
#include "game/game_economy.h"
#include "game/game_state.h"

#include <algorithm>
#include <cmath>

namespace {

// The order matters: _weighted_rarity adds up weights in it, and the last one present takes
// whatever the weights leave over.
constexpr const char *RARITY_ORDER[] = {"common", "magic", "rare", "epic", "legendary"};
// Pity counts rolls since the last reset. With 19 stored, the next roll makes 20, and a common or
// magic result becomes rare.
constexpr int64_t PITY_RARE = 20;
constexpr int64_t PITY_EPIC = 60;
constexpr int64_t MAX_AFFIXES = 3;
constexpr double MAX_AFFIX_VALUE = 1000.0;
// One shared empty record, so that definition can return a reference even when it finds nothing.
const Dict NO_ITEM_RECORD;

// Looks an item id up in the content. An empty result means no database, an unknown id or an entry
// that is not a record. The reference points into the database, so it must not outlive it.
const Dict &definition(const ContentDB *db, std::string_view id) {
    const Value *def = db ? db->items.if_contains(id) : nullptr;
    return def && def->is_object() ? def->get_object() : NO_ITEM_RECORD;
}

double round_thousandth(double v) {
    return std::round(v * 1000.0) / 1000.0;
}

} // namespace

// Builds an item, adds a copy to the inventory and returns the record, or an empty one when no
// definition can be used. The draws run in this order: replacement weapon, level, then an index
// and a value for each affix. Moving, adding or skipping one changes every later result from the
// same generator state.
Dict GameEconomy::create_item(std::string_view id, int64_t fixed_level, std::string_view source,
                              bool notify) {
    std::string item_id(id);
    const Dict *def = &definition(game().data().get(), item_id);
    // New armour is never made by drops or the forge: it turns into a weapon of the same rarity.
    if (!def->empty() && json::text(*def, "slot") == "armor" &&
        (source == "normal" || source == "boss" || source == "forge")) {
        const std::vector<std::string> pool = game().data()->item_pool(source == "forge" ? "forge" : "normal",
                                                                       json::text(*def, "rarity"), "weapon");
        // Leaves before a draw is made or a uid is used.
        if (pool.empty())
            return {};
        item_id = pool[size_t(game().rng().randi_range(0, int64_t(pool.size()) - 1))];
        def = &definition(game().data().get(), item_id);
    }
    if (def->empty())
        return {};

    // A negative fixed_level asks for a roll; any other value is taken as it is, without a draw.
    int64_t level = fixed_level;
    if (level < 0) {
        const int64_t lo = json::whole(*def, "level_min", 1);
        const int64_t hi_def = json::whole(*def, "level_max", lo);
        const int64_t tier =
            std::max(json::whole(game().state(), "level", 1), json::whole(game().state(), "highest_stage"));
        // The player's progress caps the roll, but never below level_min. With levels 5 to 12 and
        // a tier of 10 the range is 5..10; with a tier of 3 it is 5..5, where the inner min alone
        // would turn the range upside down.
        level = game().rng().randi_range(lo, std::max(lo, std::min(tier, hi_def)));
    }
    // The counter lives both in the member and in the state, and the two must move together. It
    // rises only once a definition is certain.
    game()._uid += 1;
    game().state()["uid_counter"] = game()._uid;

    List affixes;
    const Value *pool_value = game().data()->loot.if_contains("affix_pools");
    // A copy of the content's list, because drawn rows are erased from it below.
    List pool;
    if (pool_value && pool_value->is_object())
        pool = json::list(pool_value->get_object(), json::text(*def, "affix_pool_id"));
    // A saved item holds at most three affixes with distinct ids and values within 0..1000; content that
    // asks for more must not make the save unwritable.
    const int64_t count = std::min<int64_t>(
        {std::max<int64_t>(0, json::whole(*def, "affix_count")), int64_t(pool.size()), MAX_AFFIXES});
    for (int64_t n = 0; n < count; ++n) {
        const int64_t index = game().rng().randi_range(0, int64_t(pool.size()) - 1);
        // Copied before the erase, which would leave a reference into the pool dangling. Erasing
        // the row keeps it from being drawn twice.
        const Value entry = pool[size_t(index)];
        pool.erase(pool.begin() + index);
        const Dict &row = entry.is_object() ? entry.get_object() : NO_ITEM_RECORD;
        const double lo = json::num(row, "min");
        const double hi = json::num(row, "max");
        const double value = round_thousandth(lo + game().rng().randf() * (hi - lo));
        const std::string affix_id = json::text(row, "id");
        // Two different pool rows may share an id. The second is dropped after both of its draws
        // are spent, so the item can end up with fewer affixes than count.
        bool repeated = false;
        for (const Value &a : affixes)
            repeated = repeated || json::text(a.get_object(), "id") == affix_id;
        if (repeated)
            continue;
        Dict affix;
        affix["id"] = affix_id;
        // The finite check comes first because clamp lets NaN through.
        affix["value"] = std::isfinite(value) ? std::clamp(value, 0.0, MAX_AFFIX_VALUE) : 0.0;
        affixes.emplace_back(std::move(affix));
    }

    Dict item;
    item["uid"] = fill("i%d", {game()._uid});
    item["item_id"] = item_id;
    item["level"] = level;
    item["upgrade"] = 0;
    item["affixes"] = std::move(affixes);
    item["locked"] = false;
    item["spent_iron"] = 0;
    item["spent_gold"] = 0;
    json::list_mut(game().state(), "inventory").push_back(item);
    if (notify)
        emit_created_item(item, source);
    return item;
}

// The rarity comes from the content definition, since the item record does not store it.
void GameEconomy::emit_created_item(const Dict &item, std::string_view source) {
    const std::string item_id = json::text(item, "item_id");
    game().emit_combat(combat_events::loot(item_id,
                                           json::text(definition(game().data().get(), item_id), "rarity"),
                                           source, json::text(item, "uid")));
}

// Weights need not sum to 1: whatever they leave over falls to the last rarity listed.
std::string GameEconomy::_weighted_rarity(const Dict &weights) {
    // Takes one draw whatever the weights hold. With common 0.6, magic 0.3 and rare 0.05, a draw
    // of 0.7 passes 0.6 and stops at 0.9, giving magic; 0.97 passes all three sums and falls to
    // rare.
    const double r = game().rng().randf();
    double sum = 0.0;
    std::string last;
    for (const char *rarity : RARITY_ORDER) {
        const Value *w = weights.if_contains(rarity);
        if (!w)
            continue;
        last = rarity;
        sum += json::number_of(*w).value_or(0.0);
        if (r < sum)
            return rarity;
    }
    return last.empty() ? "common" : last;
}

// Rolls a rarity, then lets the two saved counters override it. With rare 19 and epic 40 stored,
// the counters become 20 and 41; a common roll turns rare, and 0 and 41 are stored. An epic result
// resets both counters, a rare one only its own, and a legendary one neither.
std::string GameEconomy::_pity_rarity(const Dict &weights) {
    Dict &pity = json::rec_mut(game().state(), "pity");
    // The rare counter may pass PITY_RARE, because a legendary roll at 20 does not reset it, so
    // both share the higher bound.
    int64_t rare = std::clamp<int64_t>(json::whole(pity, "rare") + 1, 0, PITY_EPIC);
    int64_t epic = std::clamp<int64_t>(json::whole(pity, "epic") + 1, 0, PITY_EPIC);
    std::string rarity = _weighted_rarity(weights);
    // Checked first, so when both limits are reached the result is epic and both counters restart.
    if (epic >= PITY_EPIC)
        rarity = "epic";
    else if (rare >= PITY_RARE && (rarity == "common" || rarity == "magic"))
        rarity = "rare";
    if (rarity == "rare" || rarity == "epic")
        rare = 0;
    if (rarity == "epic")
        epic = 0;
    pity["rare"] = rare;
    pity["epic"] = epic;
    return rarity;
}

// Scales the base stats by level, then by upgrade. A base attack of 10 with level_min 1 gives
// round(10 * 1.2) = 12 at level 6, and floor(12 * 1.18) = 14 at upgrade 3. Rounding between the
// two steps is part of the formula; merging them would shift results.
Dict GameEconomy::item_stats(const Dict &item) const {
    const Dict &known = definition(game().data().get(), json::text(item, "item_id"));
    // An item whose definition is unknown is read as its own definition.
    const Dict &def = known.empty() ? item : known;
    const double level_min = json::num(def, "level_min", 1.0);
    const double level = json::num(item, "level", level_min);
    const double upgrade = json::num(item, "upgrade", 0.0);
    const Dict &base = json::rec(def, "base_stats_at_level_min");
    Dict out;
    for (const char *key : {"attack", "health", "element_power"}) {
        const double tier = std::round(json::num(base, key) * (1.0 + 0.04 * (level - level_min)));
        out[key] = std::floor(tier * (1.0 + 0.06 * upgrade));
    }
    return out;
}

// The pointer leads into the inventory list, so adding or removing items, as create_item does, can
// invalidate it.
Dict *GameEconomy::inventory_item(std::string_view uid) {
    Value *inventory = game().state().if_contains("inventory");
    if (uid.empty() || !inventory || !inventory->is_array())
        return nullptr;
    for (Value &v : inventory->get_array())
        if (v.is_object() && json::text(v.get_object(), "uid") == uid)
            return &v.get_object();
    return nullptr;
}

bool GameEconomy::is_item_equipped(std::string_view uid) const {
    if (uid.empty())
        return false;
    const bool collection_weapon = !game().part<EquipmentCollection>().active_weapon(game().state()).empty();
    for (const auto &kv : json::rec(game().state(), "equipped")) {
        if (!kv.value().is_string() || kv.value().get_string() != uid)
            continue;
        // An active collection weapon replaces the one in the weapon slot, which then does not
        // count as equipped. The loop goes on, as another slot might hold the same uid.
        if (kv.key() == "weapon" && collection_weapon)
            continue;
        return true;
    }
    return false;
}

namespace {

// The slots whose items count as worn, with their uids, in the order of `equipped`.
template <class Visit> bool each_worn_slot(const Dict &equipped, bool collection_weapon, Visit &&visit) {
    for (const auto &kv : equipped) {
        if (!kv.value().is_string() || kv.value().get_string().empty())
            continue;
        if (kv.key() == "weapon" && collection_weapon)
            continue;
        // The visitor returns false to stop the walk, and the caller then gets false as well.
        if (!visit(std::string_view(kv.key()), std::string_view(kv.value().get_string())))
            return false;
    }
    return true;
}

} // namespace

// Lists the worn items with their effect ids and keeps the list between calls, so that effect
// queries need not search the inventory again. The returned reference is to the memo itself, which
// a later call may rebuild.
const std::vector<GameEconomy::WornItem> &GameEconomy::_worn_items() const {
    const List &inventory = json::list(game().state(), "inventory");
    const Dict &equipped = json::rec(game().state(), "equipped");
    const bool collection_weapon = !game().part<EquipmentCollection>().active_weapon(game().state()).empty();
    // These cheap checks come first. Equal inventory sizes also keep the remembered indexes
    // comparable with the current list.
    if (_worn_memo_valid && _worn_memo_content == game().data().get() &&
        _worn_memo_inventory == inventory.size()) {
        size_t at = 0;
        const bool same =
            each_worn_slot(equipped, collection_weapon, [&](std::string_view slot, std::string_view uid) {
                if (at >= _worn_memo.size())
                    return false;
                const WornItem &w = _worn_memo[at++];
                if (w.slot != slot || w.uid != uid)
                    return false;
                // An index equal to the size marks a uid that was not found when the memo was
                // built, so there is no item to compare.
                if (w.index >= inventory.size())
                    return true;
                const Value &v = inventory[w.index];
                return v.is_object() && json::text(v.get_object(), "uid") == uid &&
                       json::text(v.get_object(), "item_id") == w.item_id;
            });
        // The count catches an emptied slot: with three remembered entries and two visited, each
        // visit matches but the memo is stale.
        if (same && at == _worn_memo.size())
            return _worn_memo;
    }
    _worn_memo.clear();
    each_worn_slot(equipped, collection_weapon, [&](std::string_view slot, std::string_view uid) {
        // The inventory size serves as the "not found" index until the search below replaces it.
        WornItem w{std::string(slot), std::string(uid), "", "", inventory.size()};
        for (size_t i = 0; i < inventory.size(); ++i) {
            const Value &v = inventory[i];
            if (!v.is_object() || json::text(v.get_object(), "uid") != uid)
                continue;
            w.index = i;
            w.item_id = json::text(v.get_object(), "item_id");
            w.effect_id = json::text(json::rec(definition(game().data().get(), w.item_id), "special_effect"),
                                     "effect_id");
            break;
        }
        _worn_memo.push_back(std::move(w));
        return true;
    });
    _worn_memo_inventory = inventory.size();
    _worn_memo_content = game().data().get();
    _worn_memo_valid = true;
    return _worn_memo;
}

// Items without a special effect are remembered with an empty effect id, and an empty query
// matches none of them.
bool GameEconomy::has_item_effect(std::string_view effect_id) const {
    for (const WornItem &w : _worn_items())
        if (!w.effect_id.empty() && w.effect_id == effect_id)
            return true;
    return false;
}
