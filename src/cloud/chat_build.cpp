/*
 * Checks a skill set that came through chat, says what each position means to the reader and
 * builds the skill list that results. `slot_states` gives one state per position, and both
 * placement functions read those states by index, so list and states must come from the same set.
 * The arguments stay unchanged: a placement is a new list with counts of what was placed and what
 * was missing.
 */
#include "cloud/chat_build.h"

#include <algorithm>

namespace chat_build {

// "skill_fire_2" passes with the tail "fire_2"; "skill_" alone and "skill_Fire" do not.
bool id_ok(std::string_view id) {
    if (!id.starts_with(ID_PREFIX))
        return false;
    const std::string_view tail = id.substr(ID_PREFIX.size());
    if (tail.empty() || tail.size() > ID_TAIL_MAX)
        return false;
    return std::all_of(tail.begin(), tail.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; });
}

List normalize(const List &list) {
    List out;
    // A non-text entry becomes "" instead of being dropped, because the index is the slot:
    // ["skill_a", 5, "skill_b", ""] becomes ["skill_a", "", "skill_b"].
    for (size_t i = 0; i < list.size() && i < MAX_SKILLS; ++i)
        out.emplace_back(list[i].is_string() ? std::string(list[i].get_string()) : std::string());
    while (!out.empty() && out.back().get_string().empty())
        out.pop_back();
    return out;
}

bool valid(const Value &value) {
    if (!value.is_array())
        return false;
    const List &list = value.get_array();
    if (list.empty() || list.size() > MAX_SKILLS)
        return false;
    // Empty positions are allowed between skills, so this flag is what refuses a list made only of
    // empty texts.
    bool any = false;
    for (const Value &v : list) {
        if (!v.is_string())
            return false;
        const std::string_view id = v.get_string();
        if (id.empty())
            continue;
        if (!id_ok(id))
            return false;
        any = true;
    }
    return any;
}

Dict message(const List &list) {
    return Dict{{"kind", KIND}, {"text", TITLE}, {"skills", normalize(list)}};
}

std::vector<std::string_view> slot_states(const List &list, const std::vector<std::string> &available,
                                          int64_t capacity) {
    std::vector<std::string_view> states;
    states.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string_view id = list[i].is_string() ? list[i].get_string() : std::string_view();
        if (id.empty())
            states.push_back(EMPTY);
        else if (int64_t(i) >= capacity)
            states.push_back(LOCKED);
        else if (std::find(available.begin(), available.end(), id) != available.end())
            states.push_back(OWNED);
        else
            states.push_back(MISSING);
    }
    return states;
}

Placement into_slots(const List &slots, const List &list, const std::vector<std::string_view> &states,
                     int64_t capacity) {
    Placement out;
    out.skills = slots;
    // Pads short slots up to the set's length or the capacity, whichever is less; a negative
    // capacity counts as 0. Two slots, a set of 4 and a capacity of 6 give 4 slots. Existing slots
    // are not cut off.
    const size_t reach = size_t(std::clamp<int64_t>(capacity, 0, int64_t(list.size())));
    while (out.skills.size() < reach)
        out.skills.emplace_back(std::string());
    for (size_t i = 0; i < list.size() && i < states.size(); ++i) {
        if (states[i] == EMPTY)
            continue;
        if (states[i] != OWNED || i >= out.skills.size()) {
            ++out.missing;
            continue;
        }
        const std::string_view id = list[i].get_string();
        // The search runs over the working list, so it sees earlier swaps. Slots [a, b, c] with
        // the set [c, a] become [c, b, a], then [c, a, b].
        for (size_t j = 0; j < out.skills.size(); ++j)
            if (out.skills[j].is_string() && out.skills[j].get_string() == id) {
                // A skill already in its position is not moved, but still counts as placed.
                if (j != i)
                    out.skills[j] = out.skills[i];
                break;
            }
        out.skills[i] = std::string(id);
        ++out.placed;
    }
    return out;
}

Placement into_preset(const List &list, const std::vector<std::string_view> &states) {
    Placement out;
    for (size_t i = 0; i < list.size(); ++i) {
        // A position without a state counts as missing. Locked positions also end up as "" and add
        // to `missing`.
        const std::string_view state = i < states.size() ? states[i] : MISSING;
        if (state == OWNED) {
            out.skills.emplace_back(std::string(list[i].get_string()));
            ++out.placed;
            continue;
        }
        out.skills.emplace_back(std::string());
        if (state != EMPTY)
            ++out.missing;
    }
    return out;
}

} // namespace chat_build
