/*
 * Switches the live skill slots between saved presets and checks the saved record. apply edits
 * copies of the preset list, stores the slots in use under the preset being left, then either
 * loads the chosen preset or fills it, and commits everything together.
 */
#include "progression/battle_presets.h"

#include "base/format.h"
#include "base/validator_kit.h"
#include "game/game_state.h"

#include <algorithm>

namespace battle_presets {

namespace {

// A value that is no text becomes "" instead of being dropped, so the skills after it keep their
// slots.
List preset_slot_texts(const List &slots) {
    List out;
    for (const Value &v : slots)
        out.emplace_back(v.is_string() ? v.get_string() : "");
    return out;
}

} // namespace

int64_t active(const Dict &state) {
    return std::clamp<int64_t>(json::whole(json::rec(state, KEY), "active", 0), 0, COUNT - 1);
}

Dict apply(GameState &game, int64_t index) {
    if (index < 0 || index >= COUNT)
        return game._result(false, "Choose a preset.");
    if (game.skills_locked())
        return game._result(false, GameState::SKILLS_LOCKED_MESSAGE);
    const std::string name(NAMES[size_t(index)]);
    Dict previous = game._path_transaction_snapshot();

    Dict sub = json::rec(game.state(), KEY);
    List presets = json::list(sub, "presets");
    // Gives each of the five positions a record, so both the active and the chosen index can be
    // used directly below.
    presets.resize(size_t(COUNT), Value(Dict{}));
    for (Value &p : presets)
        if (!p.is_object())
            p = Dict{};
    const List current = preset_slot_texts(json::list(game.state(), "skill_slots"));
    // Done before the chosen preset is read. Choosing the active preset therefore stores the live
    // slots and loads the same ones back.
    presets[size_t(active(game.state()))].as_object()["skill_slots"] = current;

    const Dict &chosen = presets[size_t(index)].as_object();
    const bool empty = !chosen.contains("skill_slots");
    if (empty) {
        presets[size_t(index)].as_object()["skill_slots"] = current;
    } else {
        // Only skills still learned go back, and never more than the slots now open.
        const std::vector<std::string> known = game.available_skills();
        const List wanted = preset_slot_texts(json::list(chosen, "skill_slots"));
        // Empty slots count too: six saved slots are refused when five are open, even if the sixth
        // is "".
        if (int64_t(wanted.size()) > game.active_skill_capacity()) {
            game._restore_path_snapshot(std::move(previous));
            return game._result(false, STALE_MESSAGE);
        }
        for (const Value &v : wanted) {
            const std::string id(v.get_string());
            if (!id.empty() && std::find(known.begin(), known.end(), id) == known.end()) {
                game._restore_path_snapshot(std::move(previous));
                return game._result(false, STALE_MESSAGE);
            }
        }
        // Up to here the edits sit in copies; the live slots and the preset record are replaced
        // from this point and committed together.
        game.state()["skill_slots"] = wanted;
    }
    sub["presets"] = std::move(presets);
    sub["active"] = index;
    game.state()[KEY] = std::move(sub);
    game._recalculate();
    if (!game._commit_path_transaction(std::move(previous)))
        return game._result(false, STALE_MESSAGE);
    return game._result(true, fill(empty ? "Preset %s saved." : "Preset %s.", {name}));
}

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check, [&check](const Dict &sub) {
        if (!validator_kit::absent_or_whole_in(sub, "active", 0, double(COUNT - 1)))
            return validator_kit::fail(check, KEY, "active must be a preset index");
        const Value *presets = sub.if_contains("presets");
        if (!presets)
            return true;
        // A shorter list is fine, since apply pads it.
        if (!presets->is_array() || presets->get_array().size() > size_t(COUNT))
            return validator_kit::fail(check, KEY, "presets must be a list of at most five");
        for (const Value &p : presets->get_array()) {
            if (!p.is_object())
                return validator_kit::fail(check, KEY, "a preset must be a record");
            const Value *slots = p.get_object().if_contains("skill_slots");
            // A preset without slots is one not filled yet, which apply recognises by the missing
            // key.
            if (!slots)
                continue;
            if (!slots->is_array())
                return validator_kit::fail(check, KEY, "a preset's skill slots must be a list");
            for (const Value &s : slots->get_array())
                if (!s.is_string())
                    return validator_kit::fail(check, KEY, "a preset's skill slot must be a text");
        }
        return true;
    });
}

} // namespace battle_presets
