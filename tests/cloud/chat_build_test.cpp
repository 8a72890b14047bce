// Shared skill sets: the check and normal form of a received set, what each position is to the reader
// and where owned skills land in the live slots and in a preset.

#include "cloud/chat_build.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds a received set from literals, one text per position; "" stands for a position left open,
// so the index of each id is its slot.
List build_ids(std::initializer_list<const char *> ids) {
    List out;
    for (const char *id : ids)
        out.emplace_back(id);
    return out;
}

// Gives n distinct ids, skill_s0 up to skill_s(n-1), each of them well formed, so a list from here
// can fail the check by its length alone.
List build_of(int n) {
    List out;
    for (int i = 0; i < n; ++i)
        out.emplace_back("skill_s" + std::to_string(i));
    return out;
}

} // namespace

// Runs the check over one broken property at a time. A set passes when it is a list of one to ten
// texts, each empty or a well-formed id, with at least one of them filled.
TEST(ChatBuildRules, ValidAcceptsOnlyOneToTenSkillIdsWithOneFilled) {
    const std::string tail24(24, 'a');
    struct Case {
        const char *name;
        Value value;
        bool valid;
    };
    // The tail limit is tested from both sides: the prefix with 24 letters passes, one letter more
    // fails. Open positions are fine as long as an id stands somewhere. The last two rows show
    // that neither a bare text nor a record with the key "0" passes for a list.
    const Case cases[] = {
        {"one id", build_ids({"skill_fire_1"}), true},
        {"holes between", build_ids({"", "skill_a", "", "skill_b"}), true},
        {"ten", build_of(10), true},
        {"eleven", build_of(11), false},
        {"empty list", List{}, false},
        {"only empty texts", build_ids({"", ""}), false},
        {"upper case", build_ids({"skill_Fire"}), false},
        {"24 after the prefix", List{Value("skill_" + tail24)}, true},
        {"25 after the prefix", List{Value("skill_" + tail24 + "a")}, false},
        {"prefix only", build_ids({"skill_"}), false},
        {"other prefix", build_ids({"spell_a"}), false},
        {"a path", build_ids({"skill_a/../b"}), false},
        {"a number entry", List{Value("skill_a"), Value(3)}, false},
        {"null entry", List{Value("skill_a"), Value(nullptr)}, false},
        {"not a list", Value("skill_a"), false},
        {"a record", Value(Dict{{"0", "skill_a"}}), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(chat_build::valid(c.value), c.valid) << c.name;
}

// Normalizing works by itself, without the check before it: eleven entries and non-text entries,
// which the check refuses, go in here and come out in normal form.
TEST(ChatBuildRules, NormalizeKeepsTenAsTextsAndDropsTrailingEmpties) {
    struct Case {
        const char *name;
        List in;
        List out;
    };
    List ten = build_of(10);
    // Positions carry meaning, so only the end is trimmed. In the row with 7, skill_a and null,
    // both non-texts turn into "": the first stays to hold skill_a at index 1, the last is then a
    // trailing empty and goes.
    const Case cases[] = {
        {"eleven keep ten", build_of(11), ten},
        {"trailing empties", build_ids({"skill_a", "", ""}), build_ids({"skill_a"})},
        {"inner empties stay", build_ids({"", "skill_a", "", "skill_b", ""}),
         build_ids({"", "skill_a", "", "skill_b"})},
        {"non-texts become empty", List{Value(7), Value("skill_a"), Value(nullptr)},
         build_ids({"", "skill_a"})},
        {"all empty", build_ids({"", ""}), List{}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(chat_build::normalize(c.in), c.out) << c.name;
    // The message builder normalizes on its own: the set goes in with a trailing "" and is
    // expected without it.
    EXPECT_EQ(chat_build::message(build_ids({"skill_a", ""})),
              (Dict{{"kind", "build"}, {"text", "Skill set"}, {"skills", build_ids({"skill_a"})}}));
}

// Each row first derives the state of every position, then places the set with the states written
// in the row, so a wrong state and a wrong placement show up as separate failures.
TEST(ChatBuildPlacing, OwnedSkillsSwapIntoPlaceAndOthersAreCountedMissing) {
    const std::vector<std::string> owned{"skill_a", "skill_b", "skill_c", "skill_d"};
    struct Case {
        const char *name;
        List slots;
        List set;
        int64_t capacity;
        std::vector<std::string_view> states;
        List after;
        int64_t placed;
        int64_t missing;
    };
    // A wanted skill that already sits in another slot trades places with the one it displaces:
    // slots a, b, c with the set c become c, b, a. A skill from outside the slots overwrites
    // instead, so in the capacity 2 row skill_d replaces skill_a. The result is at least as long
    // as the set, even when nothing is placed.
    const Case cases[] = {
        {"swap keeps each skill once",
         build_ids({"skill_a", "skill_b", "skill_c"}),
         build_ids({"skill_b", "skill_a"}),
         3,
         {"owned", "owned"},
         build_ids({"skill_b", "skill_a", "skill_c"}),
         2,
         0},
        {"moved from a later slot",
         build_ids({"skill_a", "skill_b", "skill_c"}),
         build_ids({"skill_c"}),
         3,
         {"owned"},
         build_ids({"skill_c", "skill_b", "skill_a"}),
         1,
         0},
        {"beyond capacity is locked and the slot stays",
         build_ids({"skill_a", "skill_b", "skill_c"}),
         build_ids({"skill_d", "", "skill_a"}),
         2,
         {"owned", "empty", "locked"},
         build_ids({"skill_d", "skill_b", "skill_c"}),
         1,
         1},
        {"unknown skill keeps the slot",
         build_ids({"skill_a", "skill_b"}),
         build_ids({"skill_x", "skill_c"}),
         4,
         {"missing", "owned"},
         build_ids({"skill_a", "skill_c"}),
         1,
         1},
        {"short slots grow to the set",
         build_ids({"skill_a"}),
         build_ids({"", "", "skill_b"}),
         4,
         {"empty", "empty", "owned"},
         build_ids({"skill_a", "", "skill_b"}),
         1,
         0},
        {"nothing owned changes nothing",
         build_ids({"skill_a"}),
         build_ids({"skill_x", "skill_y"}),
         4,
         {"missing", "missing"},
         build_ids({"skill_a", ""}),
         0,
         2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(chat_build::slot_states(c.set, owned, c.capacity), c.states);
        const chat_build::Placement p = chat_build::into_slots(c.slots, c.set, c.states, c.capacity);
        EXPECT_EQ(p.skills, c.after);
        EXPECT_EQ(p.placed, c.placed);
        EXPECT_EQ(p.missing, c.missing);
    }

    // Index 3 lies beyond capacity 3, so skill_a is locked although it is owned: capacity is
    // decided before ownership.
    const List set = build_ids({"skill_b", "", "skill_x", "skill_a"});
    const auto states = chat_build::slot_states(set, owned, 3);
    EXPECT_EQ(states, (std::vector<std::string_view>{"owned", "empty", "missing", "locked"}));
    // A preset starts from nothing, not from live slots: positions that aren't owned become "" and
    // the length stays that of the set. Missing is 2, the unknown skill_x plus the locked skill_a;
    // the open position counts as neither placed nor missing.
    const chat_build::Placement preset = chat_build::into_preset(set, states);
    EXPECT_EQ(preset.skills, build_ids({"skill_b", "", "", ""}));
    EXPECT_EQ(preset.placed, 1);
    EXPECT_EQ(preset.missing, 2);
}
