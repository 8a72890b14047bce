// Skill stones over the skill test catalogue (`skill_a` and `skill_cap` fire, `skill_bolt` water,
// `skill_count` fire and counted, `skill_delay` wind) with three pages: setting and emptying sockets
// and every refusal, the page in force following the battle preset, the hooks on top of the
// refinements', the saved sub-state's check and the read repair, and the document's loader.

#include "combat/catalogue_skill_runtime.h"
#include "presets/battle_presets.h"
#include "presets/skill_stones.h"
#include "save/save_paths.h"
#include "skills/skill_mods.h"
#include "support/skill_mods_content.h"

#include <gtest/gtest.h>

using namespace test_support;
namespace ss = skill_stones;

namespace {

using Op = FaultyFileSystem::Op;

Dict stone_row(int64_t index, int64_t slot, const char *element, const char *grade, int64_t value,
               int64_t need_stage) {
    return Dict{{"index", index}, {"slot", slot},   {"element", element},
                {"grade", grade}, {"value", value}, {"need_stage", need_stage},
                {"order", index}};
}

// Socket 0 takes stones 1, 2, 6 and 7, socket 1 takes stone 3, and socket 2 takes stones 4 and 5.
// The tests name stones by these indices and count on their values. A sign of -1 turns a value
// into a cut, 1 into a gain.
Dict stones_doc() {
    return Dict{
        {"pages", 3},
        {"slots", List{Dict{{"id", "haste"},
                            {"name", "Haste"},
                            {"label", "cooldown"},
                            {"sign", -1},
                            {"stat", "cooldown"}},
                       Dict{{"id", "linger"},
                            {"name", "Linger"},
                            {"label", "duration"},
                            {"sign", 1},
                            {"stat", "duration"}},
                       Dict{{"id", "fervor"},
                            {"name", "Fervor"},
                            {"label", "strikes"},
                            {"sign", -1},
                            {"stat", "strikes"}}}},
        {"stones", List{stone_row(1, 0, "fire", "c", 20, 5), stone_row(2, 0, "water", "c", 10, 5),
                        stone_row(3, 1, "fire", "c", 50, 5), stone_row(4, 2, "fire", "b", 15, 5),
                        stone_row(5, 2, "fire", "a", 50, 5), stone_row(6, 0, "fire", "x", 150, 5),
                        stone_row(7, 0, "fire", "a", 40, 30)}},
    };
}

// The stones gate opens at stage 3.
struct StoneGame : ModsGame {
    // The edit runs while the base class is being built, so both documents are in place before the
    // game reads its data. The stage is written after that, once there is a state to write to.
    StoneGame(Value doc = stones_doc())
        : ModsGame(skill_mods_doc(), [doc](fixture::Root &root) {
              root.files[std::string(ss::PATH)] = doc;
              root.files["data/progression/content_unlocks_v1.json"] = Dict{
                  {"gates",
                   Dict{{"skill_stone",
                         Dict{{"name", "Skill Stones"}, {"stage", 3}, {"keep_if_state", "skill_stones"}}}}}};
          }) {
        // Stage 10 lies past the gate at 3 and the need_stage of 5, yet short of the 30 that stone
        // 7 asks, so a new game owns stones 1 to 6.
        g().state()["highest_stage"] = 10;
    }
    void preset(int64_t active) { g().state()["battle_presets"] = Dict{{"active", active}}; }
    // Writes the sub-state straight into the state, past the refusals of equip. That is how tests
    // hold a stone the hero does not own or a page of the wrong length.
    void pages(List pages) { g().state()[ss::KEY] = Dict{{"version", 1}, {"revision", 0}, {"pages", pages}}; }
    std::string equip(int64_t page, int64_t slot, int64_t index) {
        return json::text(ss::equip(g(), page, slot, index), "message");
    }
};

// Puts the sub-state under its key in an otherwise empty state, so the answer depends on nothing
// else a save holds.
bool stones_valid(const StoneGame &sg, const Value &sub) {
    Dict state{{std::string(ss::KEY), sub}};
    SaveCheck check;
    check.data = sg.data.get();
    return ss::valid(state, check);
}

} // namespace

TEST(SkillStones, WithoutTheSubStateEveryHookKeepsItsBaseAndEveryPageIsEmpty) {
    StoneGame sg;
    const GameState &g = sg.g();
    EXPECT_DOUBLE_EQ(ss::cooldown(g, "skill_a", 5.0), 5.0);
    EXPECT_DOUBLE_EQ(ss::duration(g, "skill_a", 8.0), 8.0);
    EXPECT_EQ(ss::strikes(g, "skill_count", 5), 5);
    // Pages -1 and 7 lie outside the three pages and still read as three empty sockets, so a
    // caller need not check the page before asking.
    for (int64_t page : {-1, 0, 2, 7})
        EXPECT_EQ(ss::worn(g, page), (std::vector<int64_t>{0, 0, 0}));
    EXPECT_EQ(ss::view(g), ss::empty(ss::content(g)));
    EXPECT_EQ(json::list(ss::view(g), "pages").size(), 3u);
}

TEST(SkillStones, SettingAStoneRefusesInOrderAndCommitsOnlyAChange) {
    StoneGame sg;
    GameState &g = sg.g();
    g.state()["highest_stage"] = 1;
    EXPECT_EQ(sg.equip(0, 0, 1), "Clear Stage 3 to open Skill Stones.");
    // Even emptying waits for the gate.
    EXPECT_EQ(sg.equip(0, 0, 0), "Clear Stage 3 to open Skill Stones.");
    g.state()["highest_stage"] = 10;

    struct Case {
        const char *name;
        int64_t page, slot, index;
        std::string message;
    };
    // The game is past the gate here, so the messages come from the arguments. Pages and sockets
    // count from 0, which makes 3 the first index past either end. Stone 7 needs stage 30 while
    // the game stands at 10.
    const Case refusals[] = {
        {"a page past the last", 3, 0, 1, "Choose a socket."},
        {"a page below the first", -1, 0, 1, "Choose a socket."},
        {"no such socket", 0, 3, 1, "Choose a socket."},
        {"emptying an empty socket", 0, 0, 0, "The socket is empty."},
        {"a stone of another socket", 0, 0, 3, "That stone does not fit this socket."},
        {"no such stone", 0, 0, 99, "That stone does not fit this socket."},
        {"a stone above the highest stage", 0, 0, 7, "Clear Stage 30 to own this stone."},
    };
    for (const Case &c : refusals) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sg.equip(c.page, c.slot, c.index), c.message);
        // A refusal does not even leave an empty sub-state behind, so the rows can share one game.
        EXPECT_FALSE(g.state().contains(ss::KEY));
    }

    EXPECT_EQ(sg.equip(1, 0, 1), "Haste · Fire · C set.");
    EXPECT_EQ(sg.equip(1, 0, 1), "Already set.");
    EXPECT_EQ(sg.equip(1, 0, 2), "Haste · Water · C set.");
    EXPECT_EQ(ss::worn(g, 1), (std::vector<int64_t>{2, 0, 0}));
    // Any page may be edited; the page in force stays the first.
    EXPECT_EQ(ss::worn(g), (std::vector<int64_t>{0, 0, 0}));
    EXPECT_EQ(sg.equip(1, 0, 0), "Stone removed.");
    EXPECT_EQ(ss::worn(g, 1), (std::vector<int64_t>{0, 0, 0}));
    // Set, replace and remove make three commits. The repeated set and the refusals add nothing to
    // the revision.
    EXPECT_EQ(json::whole(ss::view(g), "revision"), 3);
    EXPECT_TRUE(sg.f->rec.events.size() >= 4);
}

// With auto save on, equip has to write the save before its change may stand, and a failed write
// must undo the change in memory.
TEST(SkillStones, AFailedSaveLeavesThePagesAsTheyWere) {
    StoneGame sg;
    GameState &g = sg.g();
    g.set_save_path(GameState::SAVE_FILE_NAME);
    g.set_auto_save_enabled(true);
    ASSERT_TRUE(json::flag(g.save_game(), "ok"));
    // The fault sits on the write of the temporary file, and is set after the good save because it
    // would fail that one too.
    sg.f->faulty.fail_on(Op::Write, SavePaths(GameState::SAVE_FILE_NAME).tmp());
    const std::string before = sg.printed();
    EXPECT_EQ(sg.equip(0, 0, 1), "Could not be saved. Nothing changed.");
    EXPECT_EQ(sg.printed(), before);
}

TEST(SkillStones, ThePageInForceIsTheActivePresetsAndActsOnItsElementAfterTheRefinements) {
    StoneGame sg;
    GameState &g = sg.g();
    // Fire cooldown 20 % on page 0, fire duration 50 % on page 1, fire strikes 15 % and the water
    // cooldown stone on the last page.
    sg.pages(List{List{1, 0, 0}, List{0, 3, 0}, List{2, 0, 4}});
    // No preset is stored yet, so page 0 is in force: 10 s less 20 % is 8 s for both fire skills,
    // while the water and wind skills keep their base.
    EXPECT_DOUBLE_EQ(ss::cooldown(g, "skill_a", 10.0), 8.0);
    EXPECT_DOUBLE_EQ(ss::cooldown(g, "skill_cap", 10.0), 8.0);
    EXPECT_DOUBLE_EQ(ss::cooldown(g, "skill_bolt", 10.0), 10.0);
    EXPECT_DOUBLE_EQ(ss::cooldown(g, "skill_delay", 10.0), 10.0);
    EXPECT_DOUBLE_EQ(ss::cooldown(g, "not_a_skill", 10.0), 10.0);
    EXPECT_DOUBLE_EQ(ss::duration(g, "skill_a", 8.0), 8.0);

    // Moving the preset swaps the whole page: the cooldown stone of page 0 stops acting and stone
    // 3 lengthens 8 s by half, to 12 s.
    sg.preset(1);
    EXPECT_DOUBLE_EQ(ss::cooldown(g, "skill_a", 10.0), 10.0);
    EXPECT_DOUBLE_EQ(ss::duration(g, "skill_a", 8.0), 12.0);
    // A preset past the last page uses the last page.
    sg.preset(4);
    EXPECT_EQ(ss::active_page(g), 2);
    // Stone 2 takes 10 % off the water skill, 10 s to 9 s. The fire stone on this page cuts
    // strikes, so the fire cooldown stays whole.
    EXPECT_DOUBLE_EQ(ss::cooldown(g, "skill_bolt", 10.0), 9.0);
    EXPECT_DOUBLE_EQ(ss::cooldown(g, "skill_a", 10.0), 10.0);

    // Stones apply to what the refinement rows left: 10 s less 4 % is 9.6 s, then the water stone's 10 %.
    sg.mods(Dict{{"refine", Dict{{"skill_bolt", Dict{{"rows", List{mods_row("cooldown", "top", 4)}}}}}}});
    // The cuts multiply: 9.6 s times 0.9 is 8.64 s, where adding 4 % and 10 % would give 8.6 s.
    // The tolerance allows for rounding in the reals and is far too small to hide that difference.
    EXPECT_NEAR(catalogue_skill_runtime::eff_cooldown(g, "skill_bolt", 10.0), 9.6 * 0.9, 1e-9);

    // A stone the hero does not own yet gives nothing, though the page holds it.
    sg.preset(0);
    sg.pages(List{List{7, 0, 0}, List{0, 0, 0}, List{0, 0, 0}});
    EXPECT_DOUBLE_EQ(ss::cooldown(g, "skill_a", 10.0), 10.0);
    // Ownership is judged when the hook is asked, so reaching stage 30 wakes stone 7 without
    // touching the page: 10 s less 40 % is 6 s.
    g.state()["highest_stage"] = 30;
    EXPECT_DOUBLE_EQ(ss::cooldown(g, "skill_a", 10.0), 6.0);
}

TEST(SkillStones, StrikesRoundDownToAtLeastOneAndACutPastTheWholeStopsAtZero) {
    struct Case {
        const char *name;
        List page;
        int64_t base;
        int64_t strikes;
        double cooldown_of_10;
    };
    // 15 % off 10 leaves 8.5 and becomes 8, and 50 % off 3 leaves 1.5 and becomes 1. Half of 1
    // would round down to 0, so the floor of one strike applies. The 150 % cut would bring 10 s to
    // -5 s and is held at 0.
    const Case cases[] = {
        {"no stone", List{0, 0, 0}, 10, 10, 10.0},      {"15 % of 10", List{0, 0, 4}, 10, 8, 10.0},
        {"50 % of 3", List{0, 0, 5}, 3, 1, 10.0},       {"50 % of 1", List{0, 0, 5}, 1, 1, 10.0},
        {"a cut of 150 %", List{6, 0, 0}, 10, 10, 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StoneGame sg;
        sg.pages(List{c.page, List{0, 0, 0}, List{0, 0, 0}});
        EXPECT_EQ(ss::strikes(sg.g(), "skill_count", c.base), c.strikes);
        EXPECT_DOUBLE_EQ(ss::cooldown(sg.g(), "skill_a", 10.0), c.cooldown_of_10);
    }
}

TEST(SkillStones, TheSameStoneOnTwoPagesCountsOnWhicheverIsInForce) {
    StoneGame sg;
    GameState &g = sg.g();
    // Placing a stone does not use it up: page 2 accepts stone 1 while page 0 still holds it.
    ASSERT_TRUE(json::flag(ss::equip(g, 0, 0, 1), "ok"));
    ASSERT_TRUE(json::flag(ss::equip(g, 2, 0, 1), "ok"));
    for (int64_t preset : {0, 1, 2}) {
        SCOPED_TRACE(preset);
        sg.preset(preset);
        EXPECT_DOUBLE_EQ(ss::cooldown(g, "skill_a", 10.0), preset == 1 ? 10.0 : 8.0);
    }
}

TEST(SkillStones, TextsNameTheSocketElementAndGrade) {
    StoneGame sg;
    const GameState &g = sg.g();
    EXPECT_EQ(ss::stone_name(g, 4), "Fervor · Fire · B");
    EXPECT_EQ(ss::effect_text(g, 4), "Fire skill strikes -15%");
    EXPECT_EQ(ss::effect_text(g, 3), "Fire skill duration +50%");
    // The file name is built from the socket's id and the element; the grade has no part in it.
    EXPECT_EQ(ss::icon_path(g, 2), "assets/presentation/icons/stones/stone_haste_water.png");
    EXPECT_EQ(ss::stone_name(g, 99), "");
    EXPECT_EQ(ss::owned_count(g), 6);
    // The assertion ends the test on a null pointer, since the next line reads through it.
    ASSERT_NE(ss::next_stone(g), nullptr);
    EXPECT_EQ(ss::next_stone(g)->index, 7);
    std::vector<int64_t> haste;
    for (const ss::Stone *s : ss::stones_for_slot(g, 0))
        haste.push_back(s->index);
    EXPECT_EQ(haste, (std::vector<int64_t>{1, 2, 6, 7}));
}

TEST(SkillStones, TheSavedPagesAreCheckedAndAReadSaveIsFittedToTheDocument) {
    StoneGame sg;
    struct Case {
        const char *name;
        Value sub;
        bool valid;
    };
    const auto with_pages = [](List pages, Value revision = 0) {
        return Value(Dict{{"version", 1}, {"revision", revision}, {"pages", pages}});
    };
    // The check is lenient about lengths, which the read repair fits, and strict about content.
    // Ownership is not judged: stone 7 passes at stage 10. A stone must exist and belong to the
    // socket of its position, so stone 3 is refused in socket 0 but accepted in socket 1.
    const Case cases[] = {
        {"a fresh sub-state", ss::empty(ss::content(sg.g())), true},
        {"a stone not owned yet", with_pages(List{List{7, 0, 0}}), true},
        {"fewer pages and sockets (fitted on read)", with_pages(List{List{1, 3}}), true},
        {"a whole real", with_pages(List{List{1.0, 0, 0}}, 2.0), true},
        {"not a record", List{}, false},
        {"version 2", Dict{{"version", 2}, {"revision", 0}, {"pages", List{}}}, false},
        {"revision past the bound", with_pages(List{}, 2'000'000'001), false},
        {"a page that is no list", with_pages(List{3}), false},
        {"an entry above 1000", with_pages(List{List{1001, 0, 0}}), false},
        {"a fraction", with_pages(List{List{1.5, 0, 0}}), false},
        {"a stone in another socket", with_pages(List{List{3, 0, 0}}), false},
        {"no such stone", with_pages(List{List{99, 0, 0}}), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(stones_valid(sg, c.sub), c.valid);
    }
    Dict absent;
    SaveCheck check;
    EXPECT_TRUE(ss::valid(absent, check));

    Dict state{
        {std::string(ss::KEY), Dict{{"version", 1},
                                    {"revision", 4},
                                    {"pages", List{List{1, 3}, List{0, 0, 4, 9}, List{}, List{2, 0, 0}}}}}};
    // Page 0 gains an empty third socket, page 1 loses its fourth entry, the empty page becomes
    // three zeros, and the fourth page goes with its stone 2 because the document has three pages.
    ss::repair_read(&sg.g(), state);
    EXPECT_EQ(json::list(json::rec(state, ss::KEY), "pages"),
              (List{List{1, 3, 0}, List{0, 0, 4}, List{0, 0, 0}}));
    // A save that fits is left exactly as it was.
    const Dict fitting{{std::string(ss::KEY), ss::empty(ss::content(sg.g()))}};
    Dict kept = fitting;
    ss::repair_read(&sg.g(), kept);
    EXPECT_EQ(kept, fitting);
}

TEST(SkillStones, ASaveFromOtherPagesAndSocketsLoadsFittedAndKeepsItsStones) {
    StoneGame sg;
    GameState &g = sg.g();
    g.set_save_path(GameState::SAVE_FILE_NAME);
    g.set_auto_save_enabled(true);
    sg.pages(List{List{1, 3}, List{0, 0, 4, 0}, List{}, List{}, List{2, 0, 0}});
    ASSERT_TRUE(json::flag(g.save_game(), "ok"));
    // Emptying the pages in memory first means that what the view shows afterwards must have come
    // from the file.
    g.state()[ss::KEY] = ss::empty(ss::content(g));
    ASSERT_TRUE(json::flag(g.load_game(false), "ok"));
    // Stones 1, 3 and 4 keep their places. Stone 2 was on the fifth page, which the document does
    // not have, and is gone.
    EXPECT_EQ(json::list(ss::view(g), "pages"), (List{List{1, 3, 0}, List{0, 0, 4}, List{0, 0, 0}}));
    EXPECT_DOUBLE_EQ(ss::cooldown(g, "skill_a", 10.0), 8.0);
}

TEST(SkillStones, TheDocumentsFaultsAreNamed) {
    struct Case {
        const char *name;
        std::function<void(Dict &)> edit;
        std::string error;
    };
    // An error reads as the document's path, then the place of the fault, then the fault. List
    // places count from 0, so stones[1] is the row with index 2.
    const std::string at = std::string(ss::PATH) + ": ";
    const Case cases[] = {
        {"no sockets", [](Dict &d) { d.erase("slots"); }, at + "slots: missing"},
        {"an unknown stat", [](Dict &d) { d["slots"].as_array()[1].as_object()["stat"] = "speed"; },
         at + "slots[1].stat: not cooldown, duration or strikes"},
        {"an index used twice", [](Dict &d) { d["stones"].as_array()[1].as_object()["index"] = 1; },
         at + "stones[1].index: used by an earlier stone"},
        {"an unknown element", [](Dict &d) { d["stones"].as_array()[0].as_object()["element"] = "void"; },
         at + "stones[0].element: not fire, water, wind or earth"},
        {"a stone without its stage",
         [](Dict &d) { d["stones"].as_array()[2].as_object().erase("need_stage"); },
         at + "stones[2].need_stage: missing"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Dict doc = stones_doc();
        c.edit(doc);
        fixture::Root root;
        root.files[std::string(ss::PATH)] = doc;
        root.write();
        std::vector<std::string> errors;
        ss::load(root.pack(), errors);
        // Calling front() on an empty vector is undefined, so the test stops here if the loader
        // reported nothing.
        ASSERT_FALSE(errors.empty());
        EXPECT_EQ(errors.front(), c.error);
    }
}
