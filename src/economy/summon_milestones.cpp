/*
 * Works out which of the cumulative draw rewards a player may take and pays one out into the
 * equipment collection. A preview reads the saved claim flags, the draw ledger and the shared
 * level tables, and turns them into one row per slot with the reason that blocks it. A claim
 * builds that same preview again, so both judge by one set of rules, and it changes the state only
 * between a snapshot and a commit. The ledger's sequence and the sub-state's revision act as a
 * ticket: a claim must bring the pair it was shown, and paying raises both.
 */
#include "economy/summon_milestones.h"

#include "base/format.h"
#include "base/validator_kit.h"
#include "economy/equipment_collection.h"
#include "economy/proposed_economy.h"
#include "economy/reference_gacha.h"
#include "game/content_cache.h"
#include "game/game_state.h"

#include <string>

namespace summon_milestones {

namespace {

// Handed out by reference for a null pack and for an unusable reward row, so it has to live as
// long as the program.
const Dict NO_TABLES;

bool known_category(std::string_view category) {
    return category == "weapon" || category == "accessory";
}

// The flags of one category in a sub-state that passed `valid`.
bool claimed(const Dict &sub, std::string_view category, int64_t slot) {
    // A slot outside the list, or an entry that is not a bool, counts as not claimed.
    const List &flags = json::list(sub, category);
    return slot >= 0 && size_t(slot) < flags.size() && flags[size_t(slot)].is_bool() &&
           flags[size_t(slot)].get_bool();
}

// Finds the equipment id a reward pays. EquipmentIndex becomes a decimal text key into the
// bindings, so 12 looks up "12". An index that is not whole or in range, or a binding that is not
// text, gives an empty id, which the preview shows as an unavailable reward.
std::string reward_id(const Dict &tables, const Dict &reward, std::string_view category) {
    const Value *index = reward.if_contains("EquipmentIndex");
    if (!validator_kit::whole_in(index, 0.0, 1e9))
        return "";
    const Value *bound =
        json::rec(tables, "equipment_index_bindings").if_contains(std::to_string(json::whole(*index)));
    if (!bound || !bound->is_string())
        return "";
    std::string id(bound->get_string());
    // Both categories share one binding, so the accessory id is derived from it: "weapon_3"
    // becomes "accessory_3". Only the first match is replaced, and an id without "weapon_" stays
    // as it is.
    if (category == "accessory")
        if (const size_t at = id.find("weapon_"); at != std::string::npos)
            id.replace(at, 7, "accessory_");
    return id;
}

Dict refused() {
    Dict d;
    d["ok"] = false;
    d["reason"] = "invalid";
    d["rows"] = List{};
    return d;
}

} // namespace

const Dict &shared(FileSystem *pack) {
    if (!pack)
        return NO_TABLES;
    // The cache keeps every document for the process, so the reference outlives this call.
    return *content_cache::document(*pack, PATH);
}

Dict tables(FileSystem *pack) {
    return shared(pack);
}

Dict empty() {
    List flags(8, Value(false));
    Dict d;
    d["version"] = 1;
    d["revision"] = 0;
    d["weapon"] = flags;
    d["accessory"] = flags;
    return d;
}

bool integer(const Value *value) {
    return validator_kit::whole_in(value, 0.0, double(CAP));
}

namespace {

// The first broken rule of a present sub-state, "" when it holds.
std::string fault(const Dict &state) {
    const Value *v = state.if_contains(KEY);
    // An absent sub-state is no fault, but a present one that is not an object is.
    if (!v)
        return "";
    const Dict *d = v->if_object();
    if (!d || !validator_kit::whole_in(d->if_contains("version"), 1.0, 1.0) ||
        !integer(d->if_contains("revision")))
        return "needs version 1 and a whole revision";
    for (const char *category : {"weapon", "accessory"}) {
        const Value *flags = d->if_contains(category);
        bool ok = flags && flags->is_array() && flags->get_array().size() == 8;
        // The ok test in the loop condition keeps get_array from being called on a missing or
        // wrongly typed value.
        for (size_t i = 0; ok && i < 8; ++i)
            ok = flags->get_array()[i].is_bool();
        if (!ok)
            return std::string(category) + " must hold 8 flags";
    }
    return "";
}

} // namespace

bool valid(const Dict &state, SaveCheck &check) {
    const std::string broken = fault(state);
    return broken.empty() || validator_kit::fail(check, KEY, broken);
}

Dict preview(GameState &game, std::string_view category) {
    const Dict &state = game.state();
    // Past this check a stored sub-state is known to be an object with eight flags per category,
    // which the unguarded get_object below relies on.
    if (!known_category(category) || !fault(state).empty())
        return refused();
    const Dict &data = shared(game.services().pack);
    const Dict &ledger = json::rec(state, ProposedEconomy::KEY);
    const int64_t total = std::max<int64_t>(
        0, json::whole(ledger, category == "accessory" ? "accessory_draws" : "weapon_draws"));
    const List &levels = json::list(data, "gacha_levels");
    const std::vector<int64_t> starts = reference_gacha::level_starts(levels);
    const int64_t level = reference_gacha::level_at(total, starts);
    const Value *stored = state.if_contains(KEY);
    const Dict sub = stored ? stored->get_object() : empty();
    const int64_t sequence = json::whole(ledger, "sequence");
    const int64_t revision = json::whole(sub, "revision");
    const Dict &collection = json::rec(state, EquipmentCollection::KEY);
    // Stops two short of CAP, so the step of one that a claim adds cannot reach the clamp and
    // leave a counter unchanged.
    const bool counters_full = sequence >= CAP - 2 || revision >= CAP - 2;
    const bool collection_full = json::whole(collection, "revision") >= CAP - 2;
    const bool pending = game.combat().phase() == FightPhase::RewardPending;
    const bool locked = json::whole(state, "highest_stage") < 1;

    const List &rewards = json::list(data, "gacha_rewards");
    List rows;
    // A missing or malformed reward still gets its row, so the list has SLOTS rows and a claim can
    // index it by slot.
    for (int64_t slot = 0; slot < reference_gacha::SLOTS; ++slot) {
        const Dict *reward = size_t(slot) < rewards.size() ? rewards[size_t(slot)].if_object() : nullptr;
        const Dict &r = reward ? *reward : NO_TABLES;
        const std::string id = reward_id(data, r, category);
        const Dict def = id.empty() ? Dict{} : game.equipment_collection().definition(id);
        const int64_t count = json::whole(r, "Count");
        const bool accepted = claimed(sub, category, slot);
        const int64_t required = reference_gacha::source_draws_required(slot, starts);
        std::string reason;
        // The first matching reason wins, and an empty one means claimable. The order matters: the
        // capacity test comes after the count check, so count is positive there.
        if (accepted)
            reason = "Already claimed";
        else if (!reference_gacha::source_reward_claimable(slot, level, total, 0))
            reason = fill("Requires %d total draws", {required});
        else if (locked)
            reason = "Clear Stage 1";
        else if (pending)
            reason = "Save pending reward first";
        else if (def.empty() || count <= 0)
            reason = "Reward unavailable";
        else if (counters_full)
            reason = "Reward limit reached";
        else if (collection_full)
            reason = "Collection limit reached";
        else if (EquipmentCollection::owned_copies(state, id) > CAP - count)
            reason = "Collection capacity reached";
        Dict row;
        row["slot"] = slot;
        row["id"] = id;
        row["name"] = json::text(def, "name", id);
        row["count"] = count;
        row["draws_required"] = required;
        row["accepted"] = accepted;
        row["ok"] = reason.empty();
        row["reason"] = reason;
        rows.emplace_back(std::move(row));
    }

    Dict d;
    d["ok"] = true;
    d["category"] = std::string(category);
    d["sequence"] = sequence;
    d["revision"] = revision;
    d["progress"] = reference_gacha::source_progress(total, levels);
    d["rows"] = std::move(rows);
    d["repeat_reference"] = reference_gacha::source_repeat_reward_preview(total, 0, category, data);
    return d;
}

Dict claim(GameState &game, std::string_view category, int64_t slot, int64_t sequence, int64_t revision) {
    // A reward still being saved may yet roll back: judge the state it leaves.
    game._join_reward_save();
    const Dict shown = preview(game, category);
    if (!json::flag(shown, "ok") || slot < 0 || slot >= reference_gacha::SLOTS)
        return game._result(false, "Invalid milestone");
    // Rejects a stale or repeated request. If 7 and 2 were shown and the claim went through, the
    // state has moved on to 8 and 3, and a second call with 7 and 2 stops here.
    if (sequence != json::whole(shown, "sequence") || revision != json::whole(shown, "revision"))
        return game._result(false, "Rewards changed. Review again.");
    const Dict &row = json::list(shown, "rows")[size_t(slot)].get_object();
    if (!json::flag(row, "ok"))
        return game._result(false, json::text(row, "reason"));
    // The id and count come from the preview's own record, so the changes to the state below
    // cannot alter them.
    const std::string id = json::text(row, "id");
    const int64_t count = json::whole(row, "count");

    // Taken before the ensure calls, so that whatever they add also falls inside the transaction.
    Dict snapshot = game._path_transaction_snapshot();
    Dict &state = game.state();
    game.proposed().ensure(state);
    game.equipment_collection().ensure(state);
    const Value *stored = state.if_contains(KEY);
    // Edited as a copy and then stored whole, which also creates the sub-state on a first claim.
    Dict sub = stored ? stored->get_object() : empty();
    json::list_mut(sub, category)[size_t(slot)] = true;
    sub["revision"] = std::min(CAP, json::whole(sub, "revision") + 1);
    state[KEY] = std::move(sub);
    game.equipment_collection().grant_copies(state, id, count);
    EquipmentCollection::raise_revision(state);
    Dict &ledger = json::rec_mut(state, ProposedEconomy::KEY);
    ledger["sequence"] = std::min(CAP, json::whole(ledger, "sequence") + 1);
    game._recalculate();
    if (!game._commit_path_transaction(std::move(snapshot)))
        return game._result(false, "Reward not saved. Your claim remains available.");
    Dict extra;
    extra["id"] = id;
    extra["count"] = count;
    extra["slot"] = slot;
    return game._result(true, "Milestone reward received.", extra);
}

} // namespace summon_milestones
