#pragma once
// Skill sets shared in chat: the message, the check of a set received from another player, what each
// position means for the reader, and where the reader's owned skills land in their live slots or in
// a preset's skill list. Only plain data here; the game's writers put the placed list on the hero.

#include "base/json.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace chat_build {

inline constexpr const char *TITLE = "Skill set";
inline constexpr const char *KIND = "build";
inline constexpr size_t MAX_SKILLS = 10;
// A skill id: "skill_" and 1 to 24 of a-z, 0-9 and "_".
inline constexpr std::string_view ID_PREFIX = "skill_";
inline constexpr size_t ID_TAIL_MAX = 24;

inline constexpr const char *NOTHING_TO_SHARE = "No skills to share";
inline constexpr const char *UNUSABLE = "This skill set cannot be used.";
inline constexpr const char *NONE_LEARNED = "None of these skills are learned yet.";
inline constexpr const char *NOT_SAVED = "The skills could not be saved. Nothing changed.";
inline constexpr const char *CHOOSE_PRESET = "Choose a preset.";

// What a position of a set is to the reader.
inline constexpr std::string_view EMPTY = "empty";
inline constexpr std::string_view LOCKED = "locked";
inline constexpr std::string_view OWNED = "owned";
inline constexpr std::string_view MISSING = "missing";

bool id_ok(std::string_view id);
// The first ten entries as texts (anything else becomes ""), trailing empty texts dropped.
List normalize(const List &list);
// A list of 1 to 10 texts, at least one non-empty, every non-empty one a skill id.
bool valid(const Value &value);
// {kind, text, skills} with the normalised list.
Dict message(const List &list);

// One state per position: "empty", "locked" (at or past `capacity`), "owned" (in `available`) or
// "missing".
std::vector<std::string_view> slot_states(const List &list, const std::vector<std::string> &available,
                                          int64_t capacity);

struct Placement {
    List skills;
    int64_t placed = 0;
    int64_t missing = 0;
};
// The live slots after the set: each owned skill goes to its position, swapping with the slot that
// held it, so no skill is slotted twice; missing and locked positions keep what they held.
Placement into_slots(const List &slots, const List &list, const std::vector<std::string_view> &states,
                     int64_t capacity);
// A preset's new skill list: owned skills at their positions, "" everywhere else.
Placement into_preset(const List &list, const std::vector<std::string_view> &states);

} // namespace chat_build
