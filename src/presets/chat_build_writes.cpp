/*
 * Puts a shared skill list on the hero or into a stored preset, and takes it back again. Both ways
 * in check the list, work out which skills can be placed, and stop before writing when none can.
 * The write then goes through one of two helpers, for the live slots or for a preset's record. A
 * successful answer carries what was there before, which the caller hands to the matching undo.
 */
#include "presets/chat_build_writes.h"

#include "game/game_economy.h"
#include "game/game_state.h"
#include "growth/record_commit.h"
#include "presets/battle_presets.h"

#include <algorithm>
#include <utility>

namespace chat_build {

namespace {

// Equal to the revision cap in battle_presets.cpp; the two count the same record and should change
// together.
constexpr int64_t PRESET_REVISION_LIMIT = 1'000'000'000'000'000;

Dict refused(GameState &game, std::string_view message) {
    return game.result(false, message, Dict{{"placed", 0}, {"missing", 0}});
}

Dict write_slots(GameState &game, List slots, Dict extra) {
    // Checked here so that placing a list and undoing it are both refused while skills are locked.
    if (game.skills_locked())
        return game.result(false, GameState::SKILLS_LOCKED_MESSAGE);
    Dict snapshot = game.path_transaction_snapshot();
    game.state()["skill_slots"] = std::move(slots);
    game.recalculate();
    game.economy().invalidate_combat_sample();
    if (!game.commit_path_transaction(std::move(snapshot)))
        return game.result(false, NOT_SAVED);
    return game.result(true, "", extra);
}

// Changes only the stored record, so it neither asks about the skill lock nor recalculates the
// hero. Callers must have bounded the index.
Dict write_preset(GameState &game, int64_t index, Dict preset, const Dict &extra) {
    Dict snapshot = game.path_transaction_snapshot();
    Dict sub = game.state().view().contains(battle_presets::KEY) ? battle_presets::view(game.state().view())
                                                                 : battle_presets::empty();
    List &presets = json::list_mut(sub, "presets");
    // With two entries and index 4, three empty records are added so that the index exists.
    while (presets.size() <= size_t(index))
        presets.emplace_back(Dict{});
    presets[size_t(index)] = std::move(preset);
    return record_commit::commit(game, std::move(snapshot), battle_presets::KEY, std::move(sub),
                                 PRESET_REVISION_LIMIT, NOT_SAVED, "", extra);
}

// Null covers an index outside the presets and a stored list too short to reach it. The pointer
// leads into the state, so copy the entry before writing.
const Value *preset_entry(const GameState &game, int64_t index) {
    if (index < 0 || index >= battle_presets::COUNT)
        return nullptr;
    const List &presets = json::list(battle_presets::view(game.state().view()), "presets");
    return size_t(index) < presets.size() ? &presets[size_t(index)] : nullptr;
}

} // namespace

List from_loadout(const GameState &game) {
    return normalize(json::list(game.state().view(), "skill_slots"));
}

List from_preset(const GameState &game, int64_t index) {
    const Value *entry = preset_entry(game, index);
    if (!entry || !entry->is_object())
        return List{};
    return normalize(json::list(entry->get_object(), "skills"));
}

std::vector<std::string_view> slot_states(const GameState &game, const List &list) {
    return chat_build::slot_states(list, game.available_skills(), game.active_skill_capacity());
}

Dict apply(GameState &game, const Value &list) {
    if (!valid(list))
        return refused(game, UNUSABLE);
    const List &set = list.get_array();
    // A copy, because the write replaces these slots and the answer returns them for `undo`.
    const List previous = json::list(game.state().view(), "skill_slots");
    const Placement p = into_slots(previous, set, slot_states(game, set), game.active_skill_capacity());
    if (p.placed == 0)
        return game.result(false, NONE_LEARNED, Dict{{"placed", 0}, {"missing", p.missing}});
    return write_slots(game, p.skills,
                       Dict{{"placed", p.placed}, {"missing", p.missing}, {"previous", previous}});
}

Dict undo(GameState &game, const List &previous) {
    return write_slots(game, previous, Dict{});
}

Dict to_preset(GameState &game, int64_t index, const Value &list) {
    if (!valid(list))
        return refused(game, UNUSABLE);
    if (index < 0 || index >= battle_presets::COUNT)
        return refused(game, CHOOSE_PRESET);
    // The active preset's loadout is the one on the hero, and the next switch would overwrite a
    // change made only to its record. `previous` in this answer is a list of slots, so it belongs
    // to `undo`, not `undo_preset`.
    if (index == battle_presets::active(game.state().view()))
        return apply(game, list);
    const List &set = list.get_array();
    const Value *entry = preset_entry(game, index);
    const Dict previous = entry && entry->is_object() ? entry->get_object() : Dict{};
    // An empty preset takes its other fields from the live loadout, but `previous` stays empty, so
    // undoing empties the preset again.
    Dict working = previous.empty() ? battle_presets::current(game) : previous;
    const Placement p = into_preset(set, slot_states(game, set));
    if (p.placed == 0)
        return game.result(false, NONE_LEARNED, Dict{{"placed", 0}, {"missing", p.missing}});
    working["skills"] = p.skills;
    return write_preset(game, index, std::move(working),
                        Dict{{"placed", p.placed}, {"missing", p.missing}, {"previous", previous}});
}

Dict undo_preset(GameState &game, int64_t index, const Dict &previous) {
    if (index < 0 || index >= battle_presets::COUNT)
        return game.result(false, CHOOSE_PRESET);
    return write_preset(game, index, previous, Dict{});
}

} // namespace chat_build
