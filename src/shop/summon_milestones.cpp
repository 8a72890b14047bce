/*
 * Lets the player claim the eight cumulative draw rewards, once each for weapons and for
 * accessories. `load` turns the level tables into starts and reward rows, noting faults as it
 * goes. `preview` combines those with the draw counters of the economy ledger and the saved flags,
 * and gives each slot either an empty reason or the reason it is closed. `claim` runs the same
 * preview again, so display and payment follow one set of rules, then changes flags, collection
 * and ledger in one transaction. The ledger's sequence and the sub-state's revision tie a claim to
 * the preview it was made from.
 */
#include "shop/summon_milestones.h"

#include "base/format.h"
#include "base/validator_kit.h"
#include "combat/combat_state.h"
#include "equipment/equipment_collection.h"
#include "game/content_cache.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "save/game_saver.h"
#include "shop/proposed_economy.h"
#include "shop/reference_gacha.h"

#include <optional>
#include <string>

namespace summon_milestones {

namespace {

// Gives the `bindings` pointer in `load` a record to point at when the document has none, so the
// lookups there need no null check.
const Dict MILESTONE_NO_BINDINGS;

// The category doubles as the key of its flag list in the sub-state, so it has to be checked
// before it is used for a lookup or a write.
bool known_category(std::string_view category) {
    return category == "weapon" || category == "accessory";
}

// The flags of one category in a sub-state that passed `valid`.
bool claimed(const Dict &sub, std::string_view category, int64_t slot) {
    const List &flags = json::list(sub, category);
    // A slot out of range or a flag of another type counts as not claimed; the bounds are tested
    // before the index is used.
    return slot >= 0 && size_t(slot) < flags.size() && flags[size_t(slot)].is_bool() &&
           flags[size_t(slot)].get_bool();
}

std::string talisman_form(std::string id, std::string_view category) {
    if (category == "accessory")
        if (const size_t at = id.find("weapon_"); at != std::string::npos)
            id.replace(at, 7, "accessory_");
    return id;
}

// The rows of the list at `key`; a row that is no record is reported and kept as null, so the rows
// after it keep their slots.
std::vector<const Dict *> milestone_rows(const Dict &doc, std::string_view key,
                                         std::vector<std::string> &errors) {
    // The pointers refer into `doc`, which must outlive the returned list.
    std::vector<const Dict *> rows;
    const Value *v = doc.if_contains(key);
    if (!v)
        return rows;
    if (!v->is_array()) {
        errors.push_back(content_error::line(PATH, key, "not a list"));
        return rows;
    }
    for (const Value &row : v->get_array()) {
        if (!row.is_object())
            errors.push_back(
                content_error::line(PATH, fill("%s[%d]", {key, int64_t(rows.size())}), "not a record"));
        rows.push_back(row.if_object());
    }
    return rows;
}

// A required whole number from `lo` to `hi` at `key` of row `at` of `list`.
std::optional<int64_t> milestone_whole(const Dict &row, std::string_view list, size_t at,
                                       std::string_view key, double lo, double hi,
                                       std::vector<std::string> &errors) {
    // Names the exact field in the report, for example "gacha_rewards[2].Count".
    const std::string field = fill("%s[%d].%s", {list, int64_t(at), key});
    const Value *v = row.if_contains(key);
    if (!v) {
        errors.push_back(content_error::line(PATH, field, "missing"));
        return std::nullopt;
    }
    if (!validator_kit::whole_in(v, lo, hi)) {
        errors.push_back(content_error::line(
            PATH, field, fill("must be a whole number from %d to %d", {int64_t(lo), int64_t(hi)})));
        return std::nullopt;
    }
    return json::whole(*v);
}

// Has the same `ok` and `rows` keys as a full preview, so a caller can read both without telling
// the two apart first.
Dict refused() {
    Dict d;
    d["ok"] = false;
    d["reason"] = "invalid";
    d["rows"] = List{};
    return d;
}

} // namespace

// A fault does not stop the load: it is added to `errors`, a neutral value such as 0 or an empty
// id takes its place, and reading goes on, so one run reports the faults of all sections.
std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors) {
    auto made = std::make_shared<Tables>();
    const content_cache::Document read = content_error::read(files, PATH, errors);
    // `doc` and the row pointers taken from it refer into `read`, which therefore has to stay
    // alive to the end of the function.
    const Dict &doc = read.doc;

    // Beyond any draw count, and small enough that the starts never overflow when summed.
    constexpr double MILESTONE_NEED_LIMIT = 1e15;
    const std::vector<const Dict *> levels = milestone_rows(doc, "gacha_levels", errors);
    List level_rows;
    for (size_t i = 0; i < levels.size(); ++i) {
        // A row that is no record adds no level, while a record with a bad number still adds one,
        // with a need of 0.
        if (!levels[i])
            continue;
        const std::optional<int64_t> need = milestone_whole(*levels[i], "gacha_levels", i, "NeedGachaCount",
                                                            0.0, MILESTONE_NEED_LIMIT, errors);
        // Rebuilt with the checked number alone, in the form `reference_gacha::level_starts`
        // reads, so the rule for adding up needs stays in one place.
        Dict row;
        row["NeedGachaCount"] = need.value_or(0);
        level_rows.emplace_back(std::move(row));
    }
    made->level_starts = reference_gacha::level_starts(level_rows);

    const Dict *bindings = &MILESTONE_NO_BINDINGS;
    if (const Value *v = doc.if_contains("equipment_index_bindings")) {
        if (const Dict *d = v->if_object())
            bindings = d;
        else
            errors.push_back(content_error::line(PATH, "equipment_index_bindings", "not a record"));
    }
    // Judges all bindings once, up front, whether or not a reward uses them; the reward loop
    // relies on this to avoid a second report.
    for (const auto &[key, bound] : *bindings)
        if (!bound.is_string() || bound.get_string().empty())
            errors.push_back(content_error::line(
                PATH, fill("equipment_index_bindings.%s", {std::string_view(key)}), "not a piece id"));
    // Gives an empty id for a missing binding and for one that is no string; an empty id later
    // makes the slot unavailable.
    auto bound_id = [&](int64_t index) -> std::string {
        const Value *bound = bindings->if_contains(std::to_string(index));
        return bound && bound->is_string() ? std::string(bound->get_string()) : std::string();
    };

    const std::vector<const Dict *> rewards = milestone_rows(doc, "gacha_rewards", errors);
    for (size_t i = 0; i < rewards.size(); ++i) {
        Reward reward;
        // The position in the list is the slot number, so a broken row leaves a default reward in
        // its place instead of moving the later ones up.
        if (!rewards[i]) {
            made->rewards.push_back(std::move(reward));
            continue;
        }
        const std::optional<int64_t> index =
            milestone_whole(*rewards[i], "gacha_rewards", i, "EquipmentIndex", 0.0, 1e9, errors);
        const std::optional<int64_t> count =
            milestone_whole(*rewards[i], "gacha_rewards", i, "Count", 0.0, double(CAP), errors);
        if (index) {
            reward.equipment_index = *index;
            reward.id = bound_id(*index);
            // An empty id whose binding exists was reported by the bindings loop above, so only an
            // index with no entry at all is reported here.
            if (reward.id.empty() && !bindings->contains(std::to_string(*index)))
                errors.push_back(content_error::line(PATH,
                                                     fill("gacha_rewards[%d].EquipmentIndex", {int64_t(i)}),
                                                     "names no equipment_index_bindings entry"));
        }
        reward.count = count.value_or(0);
        made->rewards.push_back(std::move(reward));
    }

    if (const Value *display = doc.if_contains("gacha_repeat_display")) {
        const Dict *d = display->if_object();
        const Value *source = d ? d->if_contains("source_index") : nullptr;
        // The order matters: each test relies on the ones before it. A display record without
        // `source_index` is no fault; it leaves `repeat_id` unset, and the preview then shows no
        // repeat piece.
        if (!d)
            errors.push_back(content_error::line(PATH, "gacha_repeat_display", "not a record"));
        else if (source && !validator_kit::whole_in(source, 23.0, 23.0))
            // The repeat reward is the last level's top piece; no other index is shown.
            errors.push_back(content_error::line(PATH, "gacha_repeat_display.source_index", "must be 23"));
        else if (source && !bindings->contains("23"))
            errors.push_back(content_error::line(PATH, "gacha_repeat_display.source_index",
                                                 "names no equipment_index_bindings entry"));
        else if (source)
            made->repeat_id = bound_id(23);
    }
    return made;
}

const Tables &tables(const ContentDB &db) {
    return content_document::of<Tables>(db.document(CONTENT));
}

Dict empty() {
    // One flag per reward slot; `fault` insists on exactly this size, so a change in the number of
    // slots has to reach both, along with `reference_gacha::SLOTS`.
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
    if (!v)
        return "";
    const Dict *d = v->if_object();
    if (!d || !validator_kit::whole_in(d->if_contains("version"), 1.0, 1.0) ||
        !integer(d->if_contains("revision")))
        return "needs version 1 and a whole revision";
    for (const char *category : {"weapon", "accessory"}) {
        const Value *flags = d->if_contains(category);
        // The size is settled before the loop, and `ok` in the loop condition keeps a missing or
        // short list from being indexed.
        bool ok = flags && flags->is_array() && flags->get_array().size() == 8;
        for (size_t i = 0; ok && i < 8; ++i)
            ok = flags->get_array()[i].is_bool();
        if (!ok)
            return std::string(category) + " must hold 8 flags";
    }
    return "";
}

} // namespace

// Shares `fault` with `preview`, so a save that passes here is not refused there for its
// sub-state.
bool valid(const Dict &state, SaveCheck &check) {
    const std::string broken = fault(state);
    return broken.empty() || validator_kit::fail(check, KEY, broken);
}

Dict preview(GameState &game, std::string_view category) {
    const Dict &state = game.state();
    // Once `fault` finds nothing, a stored sub-state is known to be a record with whole counters
    // and eight flags, which the direct `get_object` below relies on.
    if (!known_category(category) || !fault(state).empty())
        return refused();
    const Tables &data = content_document::of<Tables>(game.data() ? game.data()->document(CONTENT) : nullptr);
    const Dict &ledger = json::rec(state, ProposedEconomy::KEY);
    // Each category has its own draw counter, so weapon draws never open accessory slots. A
    // negative counter is read as 0.
    const int64_t total = std::max<int64_t>(
        0, json::whole(ledger, category == "accessory" ? "accessory_draws" : "weapon_draws"));
    const std::vector<int64_t> &starts = data.level_starts;
    const int64_t level = reference_gacha::level_at(total, starts);
    const Value *stored = state.if_contains(KEY);
    // A save without the sub-state is shown as a fresh one, but nothing is written; the record
    // first appears with a successful claim.
    const Dict sub = stored ? stored->get_object() : empty();
    const int64_t sequence = json::whole(ledger, "sequence");
    const int64_t revision = json::whole(sub, "revision");
    const Dict &collection = json::rec(state, EquipmentCollection::KEY);
    // A claim adds 1 to both numbers, so the last one allowed takes a counter from CAP - 3 to CAP
    // - 2. Stopping short of the cap keeps the numbers changing with each claim, which the
    // stale-request test in `claim` depends on.
    const bool counters_full = sequence >= CAP - 2 || revision >= CAP - 2;
    const bool collection_full = json::whole(collection, "revision") >= CAP - 2;
    const bool pending = game.combat().phase() == FightPhase::RewardPending;
    const bool locked = json::whole(state, "highest_stage") < 1;

    List rows;
    for (int64_t slot = 0; slot < reference_gacha::SLOTS; ++slot) {
        const Reward none;
        // A table with fewer rows than slots falls back to a default reward, so the result still
        // has a row for each slot and `claim` can index it by slot.
        const Reward &r = size_t(slot) < data.rewards.size() ? data.rewards[size_t(slot)] : none;
        const std::string id = r.id.empty() ? std::string() : talisman_form(r.id, category);
        const Dict def = id.empty() ? Dict{} : game.part<EquipmentCollection>().definition(id);
        const int64_t count = r.count;
        const bool accepted = claimed(sub, category, slot);
        const int64_t required = reference_gacha::source_draws_required(slot, starts);
        // The first reason that applies is the one shown, so the order runs from the slot's own
        // progress to the player's situation and then to the limits. The later tests lean on the
        // earlier ones: the capacity test expects a known piece and a positive count.
        std::string reason;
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
        // Derived from the reason, so a closed row has a text to show and an open one has none.
        row["ok"] = reason.empty();
        row["reason"] = reason;
        rows.emplace_back(std::move(row));
    }

    Dict d;
    d["ok"] = true;
    d["category"] = std::string(category);
    d["sequence"] = sequence;
    d["revision"] = revision;
    d["progress"] = reference_gacha::source_progress(total, starts);
    d["rows"] = std::move(rows);
    // The sub-state keeps no count of repeat rewards, so 0 accepted is passed and the excess is
    // measured from the first threshold.
    d["repeat_reference"] = reference_gacha::source_repeat_reward_preview(total, 0, category, data.repeat_id);
    return d;
}

Dict claim(GameState &game, std::string_view category, int64_t slot, int64_t sequence, int64_t revision) {
    // A reward still being saved may yet roll back: judge the state it leaves.
    game.saver().join_reward_save();
    const Dict shown = preview(game, category);
    // The slot has to be in range before it indexes the rows below; a preview that is `ok` holds
    // one row for each slot.
    if (!json::flag(shown, "ok") || slot < 0 || slot >= reference_gacha::SLOTS)
        return game.result(false, "Invalid milestone");
    // Both numbers must still match what the player was shown. A second tap carries the old
    // revision, which the first claim has raised, and stops here before anything is paid.
    if (sequence != json::whole(shown, "sequence") || revision != json::whole(shown, "revision"))
        return game.result(false, "Rewards changed. Review again.");
    // The row belongs to `shown`, not to the game state, so the id and count judged by the preview
    // are the ones granted, whatever the edits below change.
    const Dict &row = json::list(shown, "rows")[size_t(slot)].get_object();
    if (!json::flag(row, "ok"))
        return game.result(false, json::text(row, "reason"));
    const std::string id = json::text(row, "id");
    const int64_t count = json::whole(row, "count");

    // Has to come before the first edit, since the commit is handed the state from before the
    // claim.
    Dict snapshot = game.path_transaction_snapshot();
    Dict &state = game.state().edit();
    game.part<ProposedEconomy>().ensure(state);
    game.part<EquipmentCollection>().ensure(state);
    const Value *stored = state.if_contains(KEY);
    // Works on a copy that is stored back whole; on the first claim it starts from the empty
    // record, as the preview did.
    Dict sub = stored ? stored->get_object() : empty();
    json::list_mut(sub, category)[size_t(slot)] = true;
    sub["revision"] = std::min(CAP, json::whole(sub, "revision") + 1);
    state[KEY] = std::move(sub);
    game.part<EquipmentCollection>().grant_copies(state, id, count);
    EquipmentCollection::raise_revision(state);
    Dict &ledger = json::rec_mut(state, ProposedEconomy::KEY);
    // The sequence is shared by both categories, so raising it also makes an open preview of the
    // other category out of date.
    ledger["sequence"] = std::min(CAP, json::whole(ledger, "sequence") + 1);
    game.recalculate();
    if (!game.commit_path_transaction(std::move(snapshot)))
        return game.result(false, "Reward not saved. Your claim remains available.");
    Dict extra;
    extra["id"] = id;
    extra["count"] = count;
    extra["slot"] = slot;
    return game.result(true, "Milestone reward received.", extra);
}

} // namespace summon_milestones
