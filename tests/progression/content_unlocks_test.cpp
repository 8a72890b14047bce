/*
 * Checks the table of gates that decides from a hero's level, cleared stage, rank or existing
 * state whether a feature is open. Small tables are written to a content root, read by the same
 * loader the game uses, and then asked for the open answer, the message and the label. The state
 * passed in is a bare record for most tests and a real game for one. Newly opened gates are
 * remembered in the settings, so the order of calls matters there: the first look only notes what
 * is open. The last test holds the shipped table against other shipped data.
 */
#include "growth/content_unlocks.h"

#include "game/game_state.h"
#include "support/content_fixture.h"
#include "support/game_content.h"
#include "support/game_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

namespace {

// The least state a gate can be asked about. Entries in extra are written last, so they may add
// keys or replace the three basic ones.
Dict hero(int64_t level, int64_t best, Dict extra = {}) {
    Dict s{{"level", level}, {"highest_stage", best}, {"settings", Dict{}}};
    for (const auto &kv : extra)
        s[kv.key()] = kv.value();
    return s;
}

// The gates table as the content database loads it, and what its load reported.
struct LoadedGates {
    content_unlocks::Gates gates;
    std::vector<std::string> errors;
};

// `doc` null leaves the table out.
LoadedGates load_gates(const Value &doc) {
    // The root must be written before it is read as a pack. A null document stands for a table
    // that is not there, and a text or wrong shape goes to the loader as it is.
    fixture::Root root;
    root.files[std::string(content_unlocks::PATH)] = doc;
    root.write();
    LoadedGates out;
    const auto loaded = content_unlocks::load_gates(root.pack(), out.errors);
    // The loader hands back a general pointer, and the cast does no check at run time. The gates
    // are copied out because the loaded object ends with this function.
    out.gates = *static_cast<const content_unlocks::Gates *>(loaded.get());
    return out;
}

// For tables that are meant to be good: a load error fails the test here and shows its text,
// instead of surfacing later as an odd answer.
content_unlocks::Gates gates_of(Dict gates) {
    LoadedGates read = load_gates(Dict{{"gates", std::move(gates)}});
    EXPECT_TRUE(read.errors.empty()) << read.errors.front();
    return read.gates;
}

TEST(ContentUnlocks, OpenMessageAndLabelFollowTheGate) {
    // The gate without a name shows its id in the message. The ranked gate also has a level, to
    // show that its message speaks of the rank while its label keeps the level.
    const content_unlocks::Gates g = gates_of(Dict{
        {"both", Dict{{"name", "Cinder Mine"}, {"level", 10}, {"stage", 20}}},
        {"ranked", Dict{{"name", "Seal Mantles"}, {"rank", 3}, {"level", 5}}},
        {"far_rank", Dict{{"name", "Oaths"}, {"rank", 99}}},
        {"kept", Dict{{"name", "Ledger"}, {"level", 40}, {"keep_if_state", "drill_ledger"}}},
        {"stage_only", Dict{{"stage", 7}}},
        {"level_only", Dict{{"name", "Errands"}, {"level", 4}}},
    });
    struct Row {
        const char *id;
        Dict state;
        bool open;
        const char *message;
        const char *label;
    };
    // Message and label belong to the gate and stay the same once it is open. Level and stage must
    // both be reached: 9 with stage 20 and 10 with stage 19 stay closed. For keep_if_state the key
    // only has to exist, so an empty ledger opens the gate at level 1. A state with no level
    // counts as below the need, and an id the table lacks is open, with no message.
    const Row rows[] = {
        {"both", hero(9, 20), false, "Reach Lv. 10 and clear Stage 20 to open Cinder Mine.",
         "Lv. 10 · Stage 20"},
        {"both", hero(10, 19), false, "Reach Lv. 10 and clear Stage 20 to open Cinder Mine.",
         "Lv. 10 · Stage 20"},
        {"both", hero(10, 20), true, "Reach Lv. 10 and clear Stage 20 to open Cinder Mine.",
         "Lv. 10 · Stage 20"},
        // No promotion rank is held yet, so a rank gate stays closed whatever the level.
        {"ranked", hero(50, 100), false, "Promote to rank 3 to open Seal Mantles.", "Lv. 5"},
        {"far_rank", hero(1, 0), false, "Promote to rank 99 to open Oaths.", "Locked"},
        {"kept", hero(1, 0, Dict{{"drill_ledger", Dict{}}}), true, "Reach Lv. 40 to open Ledger.", "Lv. 40"},
        {"kept", hero(39, 0), false, "Reach Lv. 40 to open Ledger.", "Lv. 40"},
        {"kept", hero(40, 0), true, "Reach Lv. 40 to open Ledger.", "Lv. 40"},
        {"stage_only", hero(1, 6), false, "Clear Stage 7 to open stage_only.", "Stage 7"},
        {"stage_only", hero(1, 7), true, "Clear Stage 7 to open stage_only.", "Stage 7"},
        {"level_only", Dict{{"highest_stage", 0}}, false, "Reach Lv. 4 to open Errands.", "Lv. 4"},
        {"no_such_gate", hero(1, 0), true, "", "Locked"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.id);
        EXPECT_EQ(content_unlocks::open(g, row.state, row.id), row.open);
        EXPECT_EQ(content_unlocks::message(g, row.id), row.message);
        EXPECT_EQ(content_unlocks::label(g, row.id), row.label);
    }
}

// The first call only notes what is open already, so a player is not told of features long in use.
// Later calls answer the gates opened since then and add them to gates_seen.
TEST(ContentUnlocks, FreshIsSilentFirstThenAnswersEachNewGateOnceInTableOrder) {
    const content_unlocks::Gates g = gates_of(Dict{{"early", Dict{{"level", 1}}},
                                                   {"c", Dict{{"level", 5}}},
                                                   {"a", Dict{{"level", 5}}},
                                                   {"b", Dict{{"stage", 3}}},
                                                   {"late", Dict{{"level", 9}}}});
    Dict state = hero(1, 0);
    EXPECT_TRUE(content_unlocks::fresh(g, state).empty());
    EXPECT_EQ(json::list(json::rec(state, "settings"), "gates_seen"), (List{"early"}));
    EXPECT_TRUE(content_unlocks::fresh(g, state).empty());

    // Level 5 opens c and a, and stage 3 opens b, while late still needs 9. The ids are out of
    // alphabetical order on purpose of the check: c, a, b can only be the table's order.
    state["level"] = 5;
    state["highest_stage"] = 3;
    EXPECT_EQ(content_unlocks::fresh(g, state), (std::vector<std::string>{"c", "a", "b"}));
    EXPECT_TRUE(content_unlocks::fresh(g, state).empty());
    EXPECT_EQ(json::list(json::rec(state, "settings"), "gates_seen"), (List{"early", "c", "a", "b"}));

    // Level 9 would open several gates, but with no settings there is nowhere to note them. The
    // call answers nothing and does not create the record.
    Dict no_settings{{"level", 9}};
    EXPECT_TRUE(content_unlocks::fresh(g, no_settings).empty());
    EXPECT_FALSE(no_settings.contains("settings"));
}

TEST(ContentUnlocks, FreshOnAGameReadsTheShippedGatesAndWritesOnlyTheSettings) {
    test_support::GameFixture f;
    auto game = f.make();
    ASSERT_TRUE(json::flag(game->new_game("female", "class_muhurcu"), "ok"));
    EXPECT_TRUE(content_unlocks::fresh(*game).empty()) << "the first look is silent";
    // Raised directly, after the first look has noted the gates open at the start. The one id
    // expected below is thus a gate that opens on the way to level 10.
    game->state()["level"] = 10;
    // The stamps are taken after the level was written, so a later difference comes from fresh()
    // alone. It may touch the settings and nothing else in this pair.
    const uint64_t level = game->state().stamp("level");
    const uint64_t settings = game->state().stamp("settings");
    EXPECT_EQ(content_unlocks::fresh(*game), (std::vector<std::string>{"raven_errands"}));
    EXPECT_TRUE(content_unlocks::fresh(*game).empty());
    EXPECT_EQ(game->state().stamp("level"), level) << "a background save need not copy the rest";
    EXPECT_NE(game->state().stamp("settings"), settings);
}

TEST(ContentUnlocks, AMissingTableOpensEveryGateAndABrokenOneIsAContentError) {
    // With no table there is nothing to hold a feature back: the gate is open and no error is
    // reported.
    const LoadedGates missing = load_gates(nullptr);
    EXPECT_TRUE(content_unlocks::open(missing.gates, hero(1, 0), "cinder_mine"));
    EXPECT_TRUE(missing.errors.empty());

    const std::string at = std::string(content_unlocks::PATH) + ": ";
    struct Row {
        const char *name;
        Value doc;
        std::vector<std::string> errors;
    };
    // The first table has five broken gates and six errors, since gate e has two. Loading goes on
    // after an error, and the fields are checked in a fixed order: e lists rank first, yet its
    // name is reported first.
    const Row rows[] = {
        {"a broken gate of each kind",
         Dict{{"gates", Dict{{"a", Dict{{"level", -1}}},
                             {"b", Dict{{"stage", 2.5}}},
                             {"c", Dict{{"keep_if_state", 3}}},
                             {"d", 4},
                             {"e", Dict{{"rank", "one"}, {"name", List{}}}}}}},
         {at + "gates.a.level: not a whole number from 0 to 1000000000",
          at + "gates.b.stage: not a whole number from 0 to 1000000000",
          at + "gates.c.keep_if_state: not a text", at + "gates.d: not a record",
          at + "gates.e.name: not a text", at + "gates.e.rank: not a whole number from 0 to 1000000000"}},
        {"a table without its gates", Dict{{"doors", Dict{}}}, {at + "gates: missing"}},
        {"gates that are no record", Dict{{"gates", List{}}}, {at + "gates: not a record"}},
        {"no JSON", "{gates", {at + "file: not a JSON record"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The whole list is compared, so an extra, missing or reordered error fails the case.
        EXPECT_EQ(load_gates(row.doc).errors, row.errors);
    }
}

TEST(ContentUnlocks, TheShippedTableGatesEveryPlacedFeatureCoherently) {
    // Reads the real data from the source tree, so a change to the shipped table can fail this
    // test without any change in code.
    PackFileSystem pack(DRAVIK_SOURCE_DIR);
    ASSERT_TRUE(pack.exists(content_unlocks::PATH));
    std::vector<std::string> errors;
    const auto loaded = content_unlocks::load_gates(pack, errors);
    EXPECT_EQ(errors, std::vector<std::string>{});
    // The typed table keeps every gate of the file, in its order.
    const content_unlocks::Gates &table = *static_cast<const content_unlocks::Gates *>(loaded.get());
    const Dict gates =
        json::rec(test_support::shipped_document(std::string(content_unlocks::PATH)).as_object(), "gates");
    // Sizes are settled first, with an assertion that stops the test, because the loop below uses
    // one index for both lists.
    ASSERT_EQ(table.gates.size(), gates.size());
    for (size_t i = 0; i < table.gates.size(); ++i)
        EXPECT_EQ(table.gates[i].id, (gates.begin() + i)->key());
    // A gate added to or taken from the shipped table needs this number changed as well.
    EXPECT_EQ(gates.size(), 17u);
    for (const auto &entry : gates) {
        const std::string id(entry.key());
        SCOPED_TRACE(id);
        const Dict &gate = entry.value().as_object();
        EXPECT_FALSE(content_unlocks::where(id).empty());
        EXPECT_TRUE(gate.contains("name"));
        EXPECT_TRUE(gate.contains("level") || gate.contains("stage"));
        // Works both ways: a gate placed under promotion must name a rank, and a gate placed
        // elsewhere must not.
        EXPECT_EQ(gate.contains("rank"), content_unlocks::where(id) == "Hero · Promotion");
    }
    // The relic stage is written in two files. They must agree, or the gate would open at another
    // stage than the economy data states.
    const Dict balance = test_support::shipped_document("data/economy/economy_balance_v2.json").as_object();
    EXPECT_EQ(json::whole(json::rec(gates, "relic_summons"), "stage"),
              json::whole(json::rec(balance, "relic"), "unlock_stage"));
    const Dict souls = test_support::shipped_document("data/economy/soul_weapons.json").as_object();
    // Starts at the largest number so that any recipe lowers it. An empty recipe list would leave
    // it there and fail the comparison with the gate's stage.
    int64_t first_blueprint = INT64_MAX;
    for (const Value &recipe : json::list(souls, "recipes"))
        first_blueprint = std::min(first_blueprint, json::whole(recipe.as_object(), "blueprint_stage"));
    EXPECT_EQ(json::whole(json::rec(gates, "soul_forge"), "stage"), first_blueprint);
    // A state that already holds soul_weapons keeps the forge open, even below the stage.
    EXPECT_EQ(json::text(json::rec(gates, "soul_forge"), "keep_if_state"), "soul_weapons");
}

} // namespace
