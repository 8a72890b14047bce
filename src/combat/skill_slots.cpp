// Active skill slots and their capacity: which skills may be slotted, how many slots are open and the
// early opening of the next one, slotting and clearing, the repair of the slot list, the locks, and
// the lookups the dock, the skill screens and casting read of a skill.

#include "game/game_state.h"

#include "base/format.h"
#include "base/validator_kit.h"
#include "cloud/game_analytics.h"
#include "combat/catalogue_skill_runtime.h"
#include "combat/combat_state.h"
#include "combat/element_affinity.h"
#include "combat/game_fight.h"
#include "combat/supplemental_skill_runtime.h"
#include "game/content_db.h"
#include "game/game_economy.h"
#include "save/game_saver.h"
#include "save/save_writer.h"

#include <algorithm>

namespace cat = catalogue_skill_runtime;

namespace {

// The skills table's entry of `id`, or null.
const Dict *table_entry(const GameState &game, std::string_view id) {
    if (!game.data())
        return nullptr;
    // An unknown id and an entry that is not an object both come back as null, so callers need a
    // single check.
    const Value *v = game.data()->skills.if_contains(id);
    return v ? v->if_object() : nullptr;
}

// The slot list as text, whatever the saved entries are.
std::vector<std::string> slot_texts(const Dict &state) {
    std::vector<std::string> out;
    // An entry that is not a string becomes an empty one instead of being dropped, so every later
    // entry keeps its position and still matches its slot index.
    for (const Value &v : json::list(state, "skill_slots"))
        out.emplace_back(v.is_string() ? std::string(v.get_string()) : std::string());
    return out;
}

List slot_list(const std::vector<std::string> &slots) {
    List out;
    for (const std::string &id : slots)
        out.emplace_back(id);
    return out;
}

bool contains(const std::vector<std::string> &ids, std::string_view id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

Dict plain(bool ok, std::string_view message) {
    Dict r;
    r["ok"] = ok;
    r["message"] = std::string(message);
    return r;
}

} // namespace

// A cooldown skill's first cast waits in the fights that are tests of strength.
bool GameFight::first_cast_waits() {
    return is_trial_of_strength(combat().mode);
}

// A skill is available when the skills table, the saved ranks and the catalogue all know its id.
// The result follows the order of the skills table, and sync_skills fills gaps in that same order.
std::vector<std::string> GameFight::available_skills() const {
    std::vector<std::string> out;
    if (game_->state().empty() || !game_->data())
        return out;
    const Dict &ranks = json::rec(game_->state(), "skill_ranks");
    const cat::Catalogue &catalogue = cat::catalogue(*game_);
    for (const auto &entry : game_->data()->skills)
        if (ranks.contains(entry.key()) && catalogue.find(entry.key()))
            out.emplace_back(entry.key());
    return out;
}

// Slots earned by a level alone: the entries of the progression's `levels` at or below it, 1 to 10.
int64_t GameFight::level_active_capacity(int64_t level) const {
    int64_t count = 0;
    for (const Value &v : json::list(game_->_active_slot_progression, "levels")) {
        // Entries that are not numbers are skipped. With levels 1, 10 and 25, level 12 counts two
        // entries and so earns two slots.
        const std::optional<double> at = json::number_of(v);
        if (at && *at <= double(level))
            ++count;
    }
    // An empty or missing list still leaves one slot open.
    return std::clamp<int64_t>(count, 1, GameState::ACTIVE_SKILL_CAP);
}

// The larger of the saved floor and the slots earned by level wins. A floor of 4 with a level that
// earns 2 gives 4, which is how a slot opened early stays open.
int64_t GameFight::active_skill_capacity() const {
    const int64_t floor = json::whole(game_->state(), "active_slot_floor", 1);
    const int64_t earned = level_active_capacity(json::whole(game_->state(), "level", 1));
    return std::clamp<int64_t>(std::max(floor, earned), 1, GameState::ACTIVE_SKILL_CAP);
}

// Capacity once earned stays, even when the progression's levels change later.
void GameFight::earn_active_skill_capacity() {
    // The capacity already includes the old floor, so calling this again keeps the value or raises
    // it, up to the cap.
    if (!game_->state().empty())
        game_->state()["active_slot_floor"] = active_skill_capacity();
}

// Here the list is read by position, while level_active_capacity counts its entries. The two agree
// as long as the levels are in ascending order, so keep them sorted.
std::string GameFight::active_slot_requirement(int64_t index) const {
    const List &levels = json::list(game_->_active_slot_progression, "levels");
    if (index < 0 || index >= GameState::ACTIVE_SKILL_CAP || index >= int64_t(levels.size()))
        return "Invalid slot";
    return fill("Lv. %d", {json::whole(levels[size_t(index)])});
}

// Gives the terms for opening one slot early without changing anything. An unknown or already open
// slot gets only a message, a slot too far ahead also gets its price, and the next slot gets the
// full quote even when the wallet falls short.
Dict GameFight::active_slot_early_quote(int64_t index) const {
    const List &costs = json::list(game_->_active_slot_progression, "early_unlock_cost");
    if (index < 0 || index >= GameState::ACTIVE_SKILL_CAP || index >= int64_t(costs.size()))
        return plain(false, "This slot cannot be opened.");
    const int64_t capacity = active_skill_capacity();
    // Indexes start at zero and capacity is a count. With 3 slots open, indexes 0 to 2 are refused
    // here and index 3 is the one for sale.
    if (index < capacity)
        return plain(false, "This slot is already open.");
    // A negative cost in the data is read as 0, so opening a slot can't add currency.
    const int64_t cost = std::max<int64_t>(0, json::whole(costs[size_t(index)]));
    const std::string currency =
        json::text(game_->_active_slot_progression, "early_unlock_currency", "hollow_jade");
    // The floor is a single number and can't describe a gap, so slots have to be opened in order.
    if (index != capacity) {
        Dict r = plain(false, "Open the slots before it first.");
        r["cost"] = cost;
        r["currency"] = currency;
        return r;
    }
    const int64_t wallet = json::whole(json::rec(game_->state(), "wallets"), currency);
    const List &levels = json::list(game_->_active_slot_progression, "levels");
    const bool affordable = wallet >= cost;
    Dict r = plain(affordable, affordable ? "" : "Not enough Hollow Jade.");
    r["index"] = index;
    r["cost"] = cost;
    r["currency"] = currency;
    r["wallet"] = wallet;
    // The cost list may be longer than the level list; a slot with no level of its own reports 0.
    r["level"] = index < int64_t(levels.size()) ? json::whole(levels[size_t(index)]) : int64_t(0);
    return r;
}

// The purchase stands once paid: a save that fails is reported and retried by the deferred save,
// and the slot stays open in play.
Dict GameFight::open_active_slot_early(int64_t index) {
    // The quote is worked out again at the moment of purchase, so price, order and balance are not
    // taken from what a screen showed earlier.
    const Dict quote = active_slot_early_quote(index);
    if (!json::flag(quote, "ok"))
        return game_->result(false, json::text(quote, "message"));
    game_->saver().join_reward_save();
    const std::string currency = json::text(quote, "currency");
    const int64_t cost = json::whole(quote, "cost");
    Dict &wallets = json::rec_mut(game_->state(), "wallets");
    wallets[currency] = json::whole(wallets, currency) - cost;
    // The quote only passes when the index equals the capacity, so this opens exactly one slot:
    // index 3 makes the floor 4. It has to be written before sync_skills, which works out the
    // capacity from it.
    game_->state()["active_slot_floor"] = index + 1;
    // Passing false leaves the new slot empty for the player to fill.
    sync_skills(false);
    if (game_->auto_save_enabled()) {
        const Dict saved = game_->save_game(true);
        if (!json::flag(saved, "ok")) {
            game_->event().emit(json::text(saved, "message", save_writer::FALLBACK_MESSAGE));
            game_->saver().mark_pending();
        }
    }
    game_->analytics().spend(currency, cost, "skill_slot");
    return game_->result(true, fill("Skill slot %d opened.", {index + 1}), Dict{{"index", index}});
}

namespace {

// Saves a changed slot list; a failed save puts back the whole state and its fight hash.
Dict commit_slots(GameState &g, Dict previous, const std::string &previous_hash, const char *failed,
                  const char *done) {
    // With auto save off nothing is written here, and the change is reported as done.
    if (g.auto_save_enabled() && !g.saver().commit_save()) {
        g.state() = std::move(previous);
        // The derived figures are rebuilt after the old state is back in place. The hash is
        // restored last, so the earlier value stands whatever the recalculation does to it.
        g.recalculate();
        g.economy().set_combat_snapshot_hash(previous_hash);
        g.saver().discard_failed_save_temp();
        return g.result(false, failed);
    }
    return g.result(true, done);
}

} // namespace

// Puts a skill into an open slot. If the skill already sits in another slot the two swap contents,
// so it is never listed twice by this call and the displaced skill is not lost.
Dict GameFight::set_skill_slot(int64_t index, std::string_view id) {
    if (skills_locked())
        return game_->result(false, GameState::SKILLS_LOCKED_MESSAGE);
    const int64_t capacity = active_skill_capacity();
    if (index < 0 || index >= capacity || !contains(available_skills(), id))
        return game_->result(false, "This skill is still locked.");
    game_->saver().join_reward_save();
    Dict previous = game_->state();
    // The hash lives outside the state, so the copy of the state does not cover it. Both have to
    // be taken before the first edit for commit_slots to be able to undo it.
    const std::string previous_hash = game_->_combat_snapshot_hash;

    std::vector<std::string> slots = slot_texts(game_->state());
    // The list is padded with empty slots up to the default count, limited by capacity, and far
    // enough to reach the index. If the default were 4, capacity 6 and index 4, the length would
    // be 5; a longer list is not cut.
    const size_t length =
        size_t(std::max<int64_t>(std::min<int64_t>(GameState::DEFAULT_ACTIVE_SKILLS, capacity), index + 1));
    if (slots.size() < length)
        slots.resize(length);
    const auto held = std::find(slots.begin(), slots.end(), id);
    // With A, B, C in the slots, placing C at index 0 moves A to where C was and gives C, B, A. If
    // the old slot was not overwritten, C would appear twice.
    if (held != slots.end() && held - slots.begin() != index)
        *held = slots[size_t(index)];
    slots[size_t(index)] = std::string(id);
    game_->state()["skill_slots"] = slot_list(slots);
    game_->recalculate();

    return commit_slots(*game_, std::move(previous), previous_hash,
                        "Your skill could not be equipped safely. Please try again.", "Skill equipped.");
}

Dict GameFight::clear_skill_slot(std::string_view id) {
    if (skills_locked())
        return game_->result(false, GameState::SKILLS_LOCKED_MESSAGE);
    std::vector<std::string> slots = slot_texts(game_->state());
    // An empty id would match the first empty slot, so it is treated as not equipped.
    const auto held = id.empty() ? slots.end() : std::find(slots.begin(), slots.end(), id);
    if (held == slots.end())
        return game_->result(false, "This skill is not equipped.");
    game_->saver().join_reward_save();
    Dict previous = game_->state();
    const std::string previous_hash = game_->_combat_snapshot_hash;
    // The slot is emptied in place, not erased. Removing B from A, B, C leaves A, empty, C, and C
    // keeps its position.
    held->clear();
    game_->state()["skill_slots"] = slot_list(slots);
    game_->recalculate();

    return commit_slots(*game_, std::move(previous), previous_hash,
                        "Your skill could not be removed safely. Please try again.", "Skill removed.");
}

// Brings the saved slot list in line with capacity and available skills. It raises the floor
// first, then blanks invalid entries, and fills gaps only when asked to.
void GameFight::sync_skills(bool fill_empty_slots) {
    if (game_->state().empty())
        return;
    // Most calls change nothing: the build is checked only when the slots, ranks or capacity moved.
    const Value slots_before = json::list(game_->state(), "skill_slots");
    // The default of -1 can't equal a real capacity, so a save without a floor counts as changed
    // once one is written.
    const int64_t floor_before = json::whole(game_->state(), "active_slot_floor", -1);
    const size_t ranks_before = json::rec(game_->state(), "skill_ranks").size();
    earn_active_skill_capacity();
    const int64_t capacity = active_skill_capacity();
    const size_t fill_capacity = size_t(std::min<int64_t>(GameState::DEFAULT_ACTIVE_SKILLS, capacity));
    const std::vector<std::string> available = available_skills();

    std::vector<std::string> slots;
    const std::vector<std::string> old = slot_texts(game_->state());
    slots.reserve(old.size());
    for (const std::string &id : old) {
        // One entry is pushed for each old one, so the size of the new list is also the current
        // index. The first of two duplicates wins: with capacity 3 and all ids available, A, A, B,
        // C becomes A, empty, B, empty.
        const bool keep = int64_t(slots.size()) < capacity && !id.empty() && contains(available, id) &&
                          !contains(slots, id);
        slots.push_back(keep ? id : "");
    }

    // The signature skill goes in first only when the list has no entries at all. A list of
    // emptied slots still has entries and does not count.
    if (fill_empty_slots && slots.empty() && game_->data()) {
        const Dict &cls = json::rec(game_->data()->classes, json::text(game_->state(), "class_id"));
        const std::string signature = json::text(cls, "signature_skill_id");
        if (contains(available, signature))
            slots.push_back(signature);
    }

    for (const std::string &id : available) {
        const Dict *entry = table_entry(*game_, id);
        // Skills acquired by card are not slotted automatically; the player has to place them. An
        // entry without an acquisition counts as legacy and is handled below.
        if (!entry || json::text(*entry, "acquisition", "legacy") == "card")
            continue;
        Dict &ranks = json::rec_mut(game_->state(), "skill_ranks");
        if (!ranks.contains(id))
            ranks[id] = 1;
        if (!fill_empty_slots || contains(slots, id))
            continue;
        // The first gap is used if it lies within the default count; without a gap the list grows
        // up to that count. With a limit of 4, A, empty, B takes the skill at index 1, while a
        // first gap at index 4 stays empty.
        const auto gap = std::find(slots.begin(), slots.end(), "");
        if (gap != slots.end()) {
            if (size_t(gap - slots.begin()) < fill_capacity)
                *gap = id;
        } else if (slots.size() < fill_capacity) {
            slots.push_back(id);
        }
    }

    game_->state()["skill_slots"] = slot_list(slots);
    // The comparison is with the list as saved, so an entry that was merely turned into an empty
    // string also counts as a change.
    if (!json::identical(slots_before, game_->state()["skill_slots"]) ||
        floor_before != json::whole(game_->state(), "active_slot_floor", -1) ||
        ranks_before != json::rec(game_->state(), "skill_ranks").size())
        game_->economy().invalidate_combat_sample();
}

const std::array<FightMode, 5> GameState::SKILL_LOCK_MODES = {
    FightMode::Boss, FightMode::Trial, FightMode::Dungeon, FightMode::Advance, FightMode::CompanionDuel};

// The lock holds only during the fighting phase of the listed modes, so slots can be changed in
// the same mode once that phase is over.
bool GameFight::skills_locked() const {
    return combat().phase() == FightPhase::Fighting &&
           std::find(GameState::SKILL_LOCK_MODES.begin(), GameState::SKILL_LOCK_MODES.end(), combat().mode) !=
               GameState::SKILL_LOCK_MODES.end();
}

// The catalogue name comes first, so the ice name applies only when skill_01 has no catalogue row.
// If no text name is found, the id itself is returned.
std::string GameFight::skill_name(std::string_view id) const {
    if (const cat::Row *row = cat::find(*game_, id))
        return row->name_en;
    if (id == "skill_01" && game_->_effects.convert_element_to == "ice")
        return "Frost Spike";
    const Dict *entry = table_entry(*game_, id);
    const Value *name = entry ? entry->if_contains("name_en") : nullptr;
    return name && name->is_string() ? std::string(name->get_string()) : std::string(id);
}

bool GameFight::is_passive_skill(std::string_view id) const {
    if (const cat::Row *row = cat::find(*game_, id))
        return row->passive();
    const Dict *entry = table_entry(*game_, id);
    return entry && json::text(*entry, "kind") == "passive";
}

double GameFight::skill_cost(std::string_view id) const {
    if (is_passive_skill(id))
        return 0.0;
    if (cat::find(*game_, id))
        return cat::eff_mana(*game_, id);
    const Dict *entry = table_entry(*game_, id);
    // Skills outside the catalogue cost at least 10. A table value of 5 becomes 10, and a missing
    // one becomes 100.
    return std::max(10.0, entry ? json::num(*entry, "resource_cost", 100.0) : 100.0);
}

double GameFight::skill_cooldown(std::string_view id) const {
    if (is_passive_skill(id))
        return 0.0;
    // The catalogue is asked before the charge check, so a counted catalogue skill still gets its
    // cooldown from eff_cooldown. The zero below applies to charge skills known only from the
    // table.
    if (const cat::Row *row = cat::find(*game_, id))
        return cat::eff_cooldown(*game_, id, row->cooldown_length());
    if (is_charge_skill(id))
        return 0.0;
    const Dict *entry = table_entry(*game_, id);
    // The floor and the default are both 4 seconds: 2.5 becomes 4, and 9 stays 9.
    return std::max(4.0, entry ? json::num(*entry, "cooldown_seconds", 4.0) : 4.0);
}

bool GameFight::is_charge_skill(std::string_view id) const {
    if (const cat::Row *row = cat::find(*game_, id))
        return row->counted();
    const Dict *entry = table_entry(*game_, id);
    return entry && json::text(*entry, "activation_mode", "cooldown") == "strike_charge";
}

int64_t GameFight::skill_charge(std::string_view id) const {
    return cat::find(*game_, id) ? cat::charge(*game_, id) : 0;
}

int64_t GameFight::skill_required_strikes(std::string_view id) const {
    if (const cat::Row *row = cat::find(*game_, id))
        return cat::eff_strikes(*game_, id, row->trigger_value);
    const Dict *entry = table_entry(*game_, id);
    // A negative or missing count, or an unknown skill, gives 0.
    return entry ? std::max<int64_t>(0, json::whole(*entry, "required_strikes", 0)) : 0;
}

// The duel lock overrides everything else. After that a charge skill is judged by its strikes
// alone, so 4 of 5 is not ready, and the others by remaining time, where no entry means no wait.
// Resource cost is not checked here.
bool GameFight::skill_is_ready(std::string_view id) const {
    if (duel_skill_locked(id))
        return false;
    if (is_charge_skill(id))
        return skill_charge(id) >= skill_required_strikes(id);
    return json::num(combat().skills_cooldown, id, 0.0) <= 0.0;
}

bool GameFight::duel_skill_locked(std::string_view id) const {
    if (combat().mode != FightMode::Advance || id.empty())
        return false;
    const std::string locked = combat().advance ? combat().advance->element : std::string();
    const Dict *entry = table_entry(*game_, id);
    // No locked element means no lock. A non-null entry also proves that the content data is
    // loaded, which the dereference below relies on.
    if (locked.empty() || !entry)
        return false;
    const Value *legacy = entry->if_contains("element");
    return element_affinity::attack_element(*game_->data(), legacy ? *legacy : Value(), *entry) == locked;
}

namespace {

// The grants whose ids older saves may carry; nothing adds to them any more.
bool known_grant(std::string_view id) {
    if (id == "early_ember_card_v1" || id == "region2_blight_card_v1" || id == "region2_skill_07_v1" ||
        id == "region2_skill_08_v1")
        return true;
    constexpr std::string_view prefix = "region2_", suffix = "_v1";
    // The length check stops prefix and suffix from sharing an underscore. "region2_v1" has 10
    // characters and matches both ends, but 8 + 3 = 11 are needed; without the check the
    // subtraction below would wrap around.
    if (!id.starts_with(prefix) || !id.ends_with(suffix) || id.size() < prefix.size() + suffix.size())
        return false;
    const std::string_view skill = id.substr(prefix.size(), id.size() - prefix.size() - suffix.size());
    const auto &ids = supplemental_skill_runtime::IDS;
    return std::find(ids.begin(), ids.end(), skill) != ids.end();
}

} // namespace

// Checks the saved record as a whole: a single bad field, card or grant rejects it, and nothing is
// repaired. Without content data there is nothing to check the cards against, so the answer is
// false.
bool GameFight::valid_skill_acquisition(const Value &value) const {
    const Dict *d = value.if_object();
    if (!d || !game_->data())
        return false;
    const Value *version = d->if_contains("version");
    const Value *cards = d->if_contains("cards");
    const Value *claimed = d->if_contains("claimed");
    if (!version || !validator_kit::whole_in(version, 1.0, 1.0) || !cards || !cards->is_object() ||
        !claimed || !claimed->is_array())
        return false;
    // Each card must belong to a skill in the table, so removing a skill from the content makes
    // records that still list its card invalid.
    for (const auto &entry : cards->get_object())
        if (!game_->data()->skills.contains(entry.key()) ||
            !validator_kit::whole_in(&entry.value(), 0.0, 1'000'000.0))
            return false;
    std::vector<std::string_view> seen;
    for (const Value &v : claimed->get_array()) {
        if (!v.is_string() || !known_grant(v.get_string()))
            return false;
        // A grant may be claimed once, so a repeated id makes the record invalid. The views in the
        // list point into the value being checked, which outlives them.
        if (std::find(seen.begin(), seen.end(), std::string_view(v.get_string())) != seen.end())
            return false;
        seen.push_back(v.get_string());
    }
    return true;
}
