// Skill sets from chat written into the hero: the live slots with their swap and undo, a preset with
// its undo, the fight's lock on the live slots and the active preset only, and a failed save that
// changes nothing.

#include "combat/combat_state.h"
#include "presets/battle_presets.h"
#include "presets/chat_build_writes.h"
#include "save/save_paths.h"
#include "support/skill_content.h"

#include <gtest/gtest.h>

using namespace test_support;
namespace bp = battle_presets;

namespace {

// An empty string is kept as an entry, so a list can leave a gap at a position, as the sets below
// do.
List chat_ids(std::initializer_list<const char *> ids) {
    List out;
    for (const char *id : ids)
        out.emplace_back(id);
    return out;
}

// Three open slots holding skill_a, skill_bolt and skill_cap; skill_count is learned but not slotted.
struct ChatSetGame : SkillGame {
    // The rank of skill_count goes straight into the state after the slots are filled, which is
    // what leaves it learned but unslotted. The recalculation follows these raw edits so that it
    // sees them.
    ChatSetGame() {
        learn_and_slot({"skill_a", "skill_bolt", "skill_cap"});
        json::rec_mut(g().state(), "skill_ranks")["skill_count"] = 1;
        g().state()["active_slot_floor"] = 3;
        g().recalculate();
        saving_on();
    }
    List slots() { return json::list(g().state().view(), "skill_slots"); }
    // This hands out a reference, so a test that needs the preset from before a write has to copy
    // it first. The index must exist; it is not checked here.
    const Value &preset(int64_t i) { return json::list(bp::view(g().state().view()), "presets")[size_t(i)]; }
    // The whole state as text, so one comparison covers fields a test does not think to name.
    std::string printed() { return json::print(Value(g().state().view())).text; }
    // The fault sits on the write of the save's temporary file.
    void fail_saves() {
        f->faulty.fail_on(FaultyFileSystem::Op::Write, SavePaths(GameState::SAVE_FILE_NAME).tmp());
    }
    // The mode is set by hand once the stage has begun, so no boss has to be reached by play.
    void boss_fight() {
        g().begin_stage(1);
        g().combat().mode = FightMode::Boss;
    }
};

} // namespace

TEST(ChatBuildWrites, TheLiveSlotsSwapTheSharedSetInAndUndoPutsThemBack) {
    ChatSetGame cg;
    GameState &g = cg.g();
    const List before = cg.slots();
    EXPECT_EQ(chat_build::from_loadout(g), before);

    // The set is read by position. The first two skills change places, the empty third position
    // leaves skill_cap where it was, and skill_x is counted as missing.
    const Dict r = chat_build::apply(g, Value(chat_ids({"skill_bolt", "skill_a", "", "skill_x"})));
    ASSERT_TRUE(json::flag(r, "ok")) << json::text(r, "message");
    EXPECT_EQ(cg.slots(), chat_ids({"skill_bolt", "skill_a", "skill_cap"}));
    EXPECT_EQ(json::whole(r, "placed"), 2);
    EXPECT_EQ(json::whole(r, "missing"), 1) << "the fourth position lies past the three open slots";
    EXPECT_EQ(json::list(r, "previous"), before);

    // The undo is given the list that the apply returned, so the caller has to keep that result.
    ASSERT_TRUE(json::flag(chat_build::undo(g, json::list(r, "previous")), "ok"));
    EXPECT_EQ(cg.slots(), before);
}

TEST(ChatBuildWrites, RefusalsAndAFailedSaveChangeNothing) {
    struct Case {
        const char *name;
        Value set;
        int64_t preset; // -2: the live slots
        bool fail_save;
        const char *message;
    };
    // Both failing-save rows use skill_count, which is learned but not slotted: the set would
    // really change something, so an unchanged state shows that the write was taken back. The
    // capital letters in Skill_A make the whole set unusable, not merely unlearned.
    const Case cases[] = {
        {"not a set", Value(chat_ids({"Skill_A"})), -2, false, chat_build::UNUSABLE},
        {"not a set, to a preset", Value(List{}), 2, false, chat_build::UNUSABLE},
        {"no such preset", Value(chat_ids({"skill_a"})), 5, false, chat_build::CHOOSE_PRESET},
        {"none learned", Value(chat_ids({"skill_x", "skill_y"})), -2, false, chat_build::NONE_LEARNED},
        {"none learned, to a preset", Value(chat_ids({"skill_x"})), 2, false, chat_build::NONE_LEARNED},
        {"the save fails", Value(chat_ids({"skill_count"})), -2, true, chat_build::NOT_SAVED},
        {"the save fails, to a preset", Value(chat_ids({"skill_count"})), 2, true, chat_build::NOT_SAVED},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new game for each row keeps an armed save fault from reaching the next one.
        ChatSetGame cg;
        if (c.fail_save)
            cg.fail_saves();
        const std::string before = cg.printed();
        const Dict r = c.preset == -2 ? chat_build::apply(cg.g(), c.set)
                                      : chat_build::to_preset(cg.g(), c.preset, c.set);
        EXPECT_FALSE(json::flag(r, "ok"));
        EXPECT_EQ(json::text(r, "message"), c.message);
        EXPECT_EQ(cg.printed(), before);
    }
}

TEST(ChatBuildWrites, AnotherPresetTakesTheSetDuringABossFightAndItsUndoRestoresTheEmptyRecord) {
    ChatSetGame cg;
    GameState &g = cg.g();
    cg.boss_fight();
    const Value set(chat_ids({"skill_count", "skill_x", "skill_a"}));
    // Here -1 stands for the live slots and the other value is the active preset's index; a boss
    // fight locks both with the same message.
    for (int64_t live : {int64_t(-1), bp::active(g.state().view())}) {
        const std::string before = cg.printed();
        const Dict r = live < 0 ? chat_build::apply(g, set) : chat_build::to_preset(g, live, set);
        EXPECT_EQ(json::text(r, "message"), GameState::SKILLS_LOCKED_MESSAGE);
        EXPECT_EQ(cg.printed(), before);
    }

    // Any preset but the active one will do: 3, or 2 when 3 is active.
    const int64_t other = bp::active(g.state().view()) == 3 ? 2 : 3;
    ASSERT_FALSE(bp::filled(cg.preset(other)));
    // A copy, because the write below replaces what the reference would show.
    const Value old_preset = cg.preset(other);
    const int64_t revision = json::whole(bp::view(g.state().view()), "revision");
    const Dict r = chat_build::to_preset(g, other, set);
    ASSERT_TRUE(json::flag(r, "ok")) << json::text(r, "message");
    // Unlike the live slots, the preset gets an empty string where a skill is not learned: skill_x
    // leaves position two blank and counts as missing, while the other two are placed.
    EXPECT_EQ(json::list(cg.preset(other).as_object(), "skills"), chat_ids({"skill_count", "", "skill_a"}));
    EXPECT_EQ(chat_build::from_preset(g, other), chat_ids({"skill_count", "", "skill_a"}));
    EXPECT_EQ(json::whole(r, "placed"), 2);
    EXPECT_EQ(json::whole(r, "missing"), 1);
    // One write raises the revision by exactly one.
    EXPECT_EQ(json::whole(bp::view(g.state().view()), "revision"), revision + 1);
    EXPECT_EQ(cg.slots(), chat_ids({"skill_a", "skill_bolt", "skill_cap"})) << "the live slots stay";

    // The boss fight is still running here, and the undo passes because this preset is not the
    // active one.
    ASSERT_TRUE(json::flag(chat_build::undo_preset(g, other, json::rec(r, "previous")), "ok"));
    EXPECT_EQ(cg.preset(other), old_preset);
    // An empty preset and an index that names no preset both read as an empty list.
    EXPECT_EQ(chat_build::from_preset(g, other), List{});
    EXPECT_EQ(chat_build::from_preset(g, -1), List{});
    g.combat().finish_stage(true, 1.0);
}
