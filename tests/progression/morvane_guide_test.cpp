// The first-steps guide's rules: the content contract (each refusal from a small break of the shipped
// document), the steps read from saved facts (each fact check's error from a small bad state), the
// next uncleared stage with its gaps, the trail's end, and the promotion row over the shipped ranks.

#include "events/morvane_guide.h"

#include "game/content_db.h"
#include "growth/promotion.h"
#include "support/game_fixture.h"

#include <gtest/gtest.h>

#include <functional>

using test_support::GameFixture;
namespace mg = morvane_guide;

namespace {

// The game is declared after the fixture that makes it and is therefore destroyed first.
struct Shipped {
    Shipped() {
        game = f.make();
        game->new_game("female", "class_muhurcu");
    }
    // EXPECT does not stop the caller, so a guide that failed to parse yields an empty Value
    // instead of a null dereference. That Value is static because a reference to it is returned.
    const Value &document() const {
        const mg::Document &d = mg::doc(game->data().get());
        EXPECT_TRUE(d.parsed) << "the shipped guide loads at start-up";
        static const Value none;
        return d.parsed ? *d.parsed : none;
    }
    GameFixture f;
    std::unique_ptr<GameState> game;
};

// A complete row with all five texts, so the "six steps" case can fail only on the number of steps
// and not on a missing field.
Dict row(std::string_view id, std::string_view action = "battle") {
    return Dict{{"id", id}, {"title", "T"}, {"description", "D"}, {"action", action}, {"action_label", "GO"}};
}

// Every step done: chest, first weapon, a discovered weapon worn, stage 1, the first task.
Dict all_steps(List clears) {
    // The caller's clears must include 1, or the stage step stays open. The weapon entry has no
    // "discovered" key: a copy is enough to count as discovered, while an explicit false wins even
    // over 3 copies, as a row of the steps test shows.
    return Dict{{"first_clears", std::move(clears)},
                {"quest_rewards", Dict{{"chests", 1}, {"claimed", List{"main_boss_001"}}}},
                {"equipment_collection", Dict{{"first_weapon_claimed", true},
                                              {"equipped", Dict{{"weapon", "w1"}}},
                                              {"types", Dict{{"w1", Dict{{"copies", 1}}}}}}}};
}

// Used only as the text of a failure. "complete" and "current" both shorten to c.
std::string statuses(const Dict &projection) {
    std::string out;
    for (const Value &r : json::list(projection, "steps"))
        out += json::text(r.get_object(), "status").substr(0, 1);
    return out;
}

} // namespace

TEST(MorvaneGuideContent, EachBreakOfTheContractIsRefusedWithItsError) {
    Shipped s;
    const Value &shipped = s.document();
    ASSERT_TRUE(shipped.is_object());
    // One guide serves every case. It is configured when the first break arrives, so that case
    // also shows that a refusal drops the content accepted earlier.
    mg::Guide guide;
    EXPECT_TRUE(json::flag(guide.configure(shipped), "ok"));
    EXPECT_TRUE(guide.configured());

    using Edit = std::function<void(Dict &)>;
    // The return type must be spelled out: a deduced one would return a copy of the list, and the
    // edits would be lost.
    auto steps = [](Dict &d) -> List & { return d["steps"].as_array(); };
    // The steps are fixed in number and order, so a sixth and a swap are both refused, with
    // different errors. The long description is 300 letters and one é, which makes 301 characters
    // but 302 bytes in UTF-8. The stage template must hold %d exactly once and no other
    // placeholder.
    struct Case {
        const char *what;
        Edit edit;
        const char *error;
    } cases[] = {
        {"another revision", [](Dict &d) { d["revision"] = "morvane_guide_20261014_02"; },
         "unsupported_guide_content"},
        {"schema 2", [](Dict &d) { d["schema_version"] = 2; }, "unsupported_guide_content"},
        {"no steps", [](Dict &d) { d.erase("steps"); }, "invalid_guide_steps"},
        {"six steps", [&](Dict &d) { steps(d).push_back(row("extra")); }, "invalid_guide_steps"},
        {"two steps swapped", [&](Dict &d) { std::swap(steps(d)[0], steps(d)[1]); }, "invalid_guide_step"},
        {"a step asking for promotion", [&](Dict &d) { steps(d)[2].as_object()["action"] = "promotion"; },
         "invalid_guide_step"},
        {"an empty title", [&](Dict &d) { steps(d)[4].as_object()["title"] = ""; }, "invalid_guide_step"},
        {"a description of 301 characters",
         [&](Dict &d) { steps(d)[0].as_object()["description"] = std::string(300, 'a') + "é"; },
         "invalid_guide_step"},
        {"no complete row", [](Dict &d) { d.erase("complete"); }, "invalid_guide_fallback"},
        {"a next-stage row without its label",
         [](Dict &d) { d["next_stage"].as_object().erase("action_label"); }, "invalid_guide_fallback"},
        {"%d twice", [](Dict &d) { d["next_stage"].as_object()["description"] = "Stage %d, stage %d"; },
         "invalid_stage_template"},
        {"%s", [](Dict &d) { d["next_stage"].as_object()["description"] = "Stage %d of %s"; },
         "invalid_stage_template"},
        {"no %d", [](Dict &d) { d["next_stage"].as_object()["description"] = "The next stage"; },
         "invalid_stage_template"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A copy for each case; the shipped document is held by reference and has to stay whole
        // for the next one.
        Dict broken = shipped.as_object();
        c.edit(broken);
        const Dict answer = guide.configure(Value(broken));
        EXPECT_FALSE(json::flag(answer, "ok"));
        EXPECT_EQ(json::text(answer, "error"), c.error);
        EXPECT_FALSE(guide.configured()) << "a refusal leaves the guide unconfigured";
        // Without content evaluate() answers with an error instead of going on with the steps of
        // an earlier configure().
        EXPECT_EQ(json::text(guide.evaluate(Dict{}, 10), "error"), "guide_not_configured");
    }
    const Dict kept = shipped.as_object();
    Dict bigger = kept;
    bigger["note"] = "carried along";
    bigger["steps"].as_array()[0].as_object()["hint"] = 3;
    EXPECT_TRUE(json::flag(guide.configure(Value(bigger)), "ok")) << "other keys are allowed";
    // A value that is no record at all gets the same error as a wrong revision.
    EXPECT_EQ(json::text(guide.configure(Value("text")), "error"), "unsupported_guide_content");
}

TEST(MorvaneGuideSteps, FactsMoveThroughTheFiveStepsThenTheStages) {
    Shipped s;
    mg::Guide guide;
    ASSERT_TRUE(json::flag(guide.configure(s.document()), "ok"));
    // Each step is judged by its own facts, the first one not done is current, and later steps may
    // already be complete, as "cclcc" shows. next_stage is the lowest uncleared number whether or
    // not the steps are done: clears 1, 2 and 4 give 3, and 0 means that nothing up to max is
    // left.
    struct Case {
        const char *what;
        Dict state;
        int64_t max;
        const char *marks; // c(omplete), c(urrent), l(ater) per step
        const char *active;
        int64_t next_stage;
        bool onboarded;
    } cases[] = {
        {"nothing yet", Dict{}, 20, "cllll", "first_chest", 1, false},
        {"a claimed first weapon counts as the chest",
         Dict{{"equipment_collection", Dict{{"first_weapon_claimed", true}}}}, 20, "cccll", "equip_weapon", 1,
         false},
        {"the chest by its claimed task",
         Dict{{"quest_rewards", Dict{{"claimed", List{"tutorial_first_chest"}}}}}, 20, "cclll",
         "first_weapon", 1, false},
        {"steps 1, 4 and 5 done: step 2 is current",
         [] {
             Dict d{{"first_clears", List{1}},
                    {"quest_rewards", Dict{{"chests", 2}, {"claimed", List{"main_boss_001"}}}}};
             return d;
         }(),
         20, "cclcc", "first_weapon", 2, false},
        {"a worn weapon not yet discovered",
         Dict{{"equipment_collection",
               Dict{{"first_weapon_claimed", true},
                    {"equipped", Dict{{"weapon", "w1"}}},
                    {"types", Dict{{"w1", Dict{{"discovered", false}, {"copies", 3}}}}}}}},
         20, "cccll", "equip_weapon", 1, false},
        {"stages 1 to 7 of 20: stage 8", all_steps(List{1, 2, 3, 4, 5, 6, 7}), 20, "ccccc", "next_stage", 8,
         true},
        {"a gap counts: 1, 2 and 4 give 3", all_steps(List{1, 2, 4}), 20, "ccccc", "next_stage", 3, true},
        {"every published stage cleared", all_steps(List{1, 2, 3}), 3, "ccccc", "content_complete", 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Dict p = guide.evaluate(c.state, c.max);
        // Stops the test here, because the checks below read fields that an error answer need not
        // have.
        ASSERT_TRUE(json::flag(p, "ok")) << json::text(p, "error");
        std::string expected = c.marks;
        // "c" is complete before the first incomplete step and current at it.
        std::string got;
        // Folds "complete" and "current" into c, so the marks alone cannot tell where the current
        // step is; the active id checked below settles that.
        for (const Value &r : json::list(p, "steps"))
            got += json::text(r.get_object(), "status") == "later" ? "l" : "c";
        EXPECT_EQ(got, expected) << statuses(p);
        const Dict &active = json::rec(p, "active");
        EXPECT_EQ(json::text(active, "id"), c.active);
        EXPECT_EQ(json::whole(p, "next_stage"), c.next_stage);
        EXPECT_EQ(json::flag(p, "onboarding_complete"), c.onboarded);
        EXPECT_EQ(json::text(p, "reward_policy"), "none");
        // The third argument is what a missing key reads as, so the field has to be present and
        // false.
        EXPECT_FALSE(json::flag(p, "requires_save", true));
        if (std::string_view(c.active) == "next_stage") {
            EXPECT_EQ(json::whole(active, "stage"), c.next_stage);
            // The stage number must have replaced %d in the text, and no percent sign may remain.
            EXPECT_NE(json::text(active, "description").find(std::to_string(c.next_stage)),
                      std::string::npos);
            EXPECT_EQ(json::text(active, "description").find('%'), std::string::npos);
        }
        if (std::string_view(c.active) == "content_complete")
            EXPECT_EQ(json::text(active, "status"), "complete");
    }
}

TEST(MorvaneGuideSteps, EachBadFactIsItsOwnErrorAndChangesNothing) {
    Shipped s;
    mg::Guide guide;
    ASSERT_TRUE(json::flag(guide.configure(s.document()), "ok"));
    // The states are written as JSON text so that a row can hold the wrong types a damaged save
    // might. A bad fact does not unconfigure the guide: every row still gets its own error, not
    // "guide_not_configured".
    struct Case {
        const char *what;
        const char *state;
        int64_t max;
        const char *error;
    } cases[] = {
        {"no published stage", "{}", 0, "invalid_content_extent"},
        {"too many published stages", "{}", 100001, "invalid_content_extent"},
        {"clears that are no list", R"({"first_clears": {}})", 20, "invalid_clear_facts"},
        {"a clear of 0", R"({"first_clears": [0]})", 20, "invalid_clear_fact"},
        {"a clear of 1.5", R"({"first_clears": [1.5]})", 20, "invalid_clear_fact"},
        {"a whole real clear is fine but a text is not", R"({"first_clears": [2.0, "3"]})", 20,
         "invalid_clear_fact"},
        {"quest rewards that are no record", R"({"quest_rewards": []})", 20, "invalid_optional_namespace"},
        {"a collection that is no record", R"({"equipment_collection": 1})", 20,
         "invalid_optional_namespace"},
        {"a negative chest count", R"({"quest_rewards": {"chests": -1}})", 20, "invalid_quest_facts"},
        {"claims that are no list", R"({"quest_rewards": {"claimed": "x"}})", 20, "invalid_quest_facts"},
        {"a claim that is no text", R"({"quest_rewards": {"claimed": [5]}})", 20, "invalid_claim_fact"},
        {"a first weapon flag that is no flag", R"({"equipment_collection": {"first_weapon_claimed": 1}})",
         20, "invalid_equipment_facts"},
        {"a selection that is no text", R"({"equipment_collection": {"equipped": {"weapon": 3}}})", 20,
         "invalid_equipment_selection"},
        {"a weapon entry that is no record",
         R"({"equipment_collection": {"equipped": {"weapon": "w"}, "types": {"w": 2}}})", 20,
         "invalid_weapon_facts"},
        {"copies of 2.5",
         R"({"equipment_collection": {"equipped": {"weapon": "w"}, "types": {"w": {"copies": 2.5}}}})", 20,
         "invalid_weapon_facts"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Dict state = json::parse(c.state).value.as_object();
        const Dict p = guide.evaluate(state, c.max);
        EXPECT_FALSE(json::flag(p, "ok"));
        EXPECT_EQ(json::text(p, "error"), c.error);
    }
}

TEST(MorvaneGuideRow, ThePromotionRowTakesOverOnceTheFirstStepsAreDone) {
    Shipped s;
    GameState &game = *s.game;
    // The new hero needs a rank above his own, and the last check needs a highest rank that
    // differs from the first.
    const List ranks = promotion::ranks(game.data().get());
    ASSERT_GE(ranks.size(), 2u) << "the shipped ranks";
    mg::Guide guide;
    ASSERT_TRUE(json::flag(guide.configure(s.document()), "ok"));
    const int64_t max = game.data()->max_stage();

    // Not onboarded: the step row stays whatever the rank.
    Dict p = guide.evaluate(game.state(), max);
    EXPECT_EQ(json::text(mg::shown_row(game, p), "id"), json::text(json::rec(p, "active"), "id"));

    Dict done = all_steps(List{1});
    // Replaces each of the three sections whole, so nothing the new game put there is left to
    // count for or against a step.
    for (const auto &kv : done)
        game.state()[kv.key()] = kv.value();
    // The projection is a snapshot, so it is taken again after the state changed. It then serves
    // to the end of the test, because shown_row() reads level and rank from the game itself.
    p = guide.evaluate(game.state(), max);
    ASSERT_TRUE(json::flag(p, "onboarding_complete"));
    const Dict info = promotion::next_info(game);
    ASSERT_FALSE(json::flag(info, "max"));
    // A reference into info, which therefore has to outlive it.
    const Dict &next = json::rec(info, "next");
    const std::string rank = json::text(next, "name_en");
    game.state()["level"] = 1;
    const Dict toward = mg::shown_row(game, p);
    EXPECT_EQ(json::text(toward, "id"), "promotion");
    EXPECT_EQ(json::text(toward, "action"), "promotion");
    EXPECT_EQ(json::text(toward, "action_label"), "OPEN PROMOTION");
    // With a recommended level of 1 the hero is ready at once and the "Toward" wording would not
    // appear, so it is checked only above that.
    if (json::whole(next, "recommended_level", 1) > 1) {
        EXPECT_EQ(json::text(toward, "title"), "Toward " + rank);
        EXPECT_TRUE(json::text(toward, "description")
                        .starts_with("Grow toward Lv. " +
                                     std::to_string(json::whole(next, "recommended_level")) +
                                     ", then face "));
    }
    // Exactly the recommended level, which is already enough for the trial's wording; the lower
    // bound keeps the level at 1 or more.
    game.state()["level"] = std::max<int64_t>(1, json::whole(next, "recommended_level", 1));
    const Dict ready = mg::shown_row(game, p);
    EXPECT_EQ(json::text(ready, "title"), "The trial of " + rank);
    EXPECT_TRUE(json::text(ready, "description")
                    .ends_with(" awaits in the Promotion Hall. Win the trial to multiply your ATK and HP."));

    // The highest rank: the stage row again.
    game.state().rec_mut("promotion")["rank"] = int64_t(ranks.size() - 1);
    // Ranks count from 0, so size - 1 is the last one. This makes sure that next_info() agrees
    // before the row is judged.
    ASSERT_TRUE(json::flag(promotion::next_info(game), "max"));
    // With no promotion left to offer, the active row of the projection comes through unchanged.
    EXPECT_EQ(json::text(mg::shown_row(game, p), "id"), "next_stage");
}
