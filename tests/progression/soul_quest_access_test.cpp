// The soul forge's access verdict from the saved facts, the recipes' blueprint stages and the stages
// the build has: each status with its message and lists, and each malformed fact with its error code.

#include "events/soul_quest_access.h"

#include <gtest/gtest.h>

#include <string>

namespace sqa = soul_quest_access;

namespace {

// Two recipes whose blueprints are earned on stages 5 and 12.
Dict recipes(int64_t first = 5, int64_t second = 12) {
    // The expected lists name soul_a first although soul_b is written first here, so the order of
    // writing is not what the verdict keeps.
    return Dict{{"soul_b", Dict{{"blueprint_stage", second}}}, {"soul_a", Dict{{"blueprint_stage", first}}}};
}

Dict facts(List clears, Dict owned = {}) {
    return Dict{{"first_clears", std::move(clears)}, {"soul_weapons", Dict{{"owned", std::move(owned)}}}};
}

} // namespace

TEST(SoulQuestAccess, EachStatusWithItsMessageAndLists) {
    // The unlock stage is the lowest blueprint stage the build reaches, and it stays set after
    // that stage is cleared: 5 for stages 5 and 80 with 40 stages, 0 for 50 and 60. A cleared 12.0
    // counts as stage 12. An owned recipe makes the forge available even when its blueprint lies
    // beyond the build.
    const struct {
        const char *name;
        Dict state;
        Dict recipes;
        int64_t stage_max;
        // Without a route the status is route_unavailable even for a hero with an earned recipe,
        // yet the unlock stage and the lists are still filled in.
        bool route;
        std::string status, message;
        int64_t unlock;
        List earned, owned;
    } cases[] = {
        {"nothing cleared", facts(List{1, 2}), recipes(), 40, true, "locked",
         "Defeat the Stage 5 boss to unlock your first Soul recipe.", 5, List{}, List{}},
        {"the first blueprint cleared", facts(List{5, 12.0}), recipes(), 40, true, "available",
         sqa::AVAILABLE, 5, List{"soul_a", "soul_b"}, List{}},
        {"every blueprint beyond the build", facts(List{}), recipes(50, 60), 40, true, "content_pending",
         sqa::CONTENT_PENDING, 0, List{}, List{}},
        {"owned though not published", facts(List{}, Dict{{"soul_b", 1}}), recipes(50, 60), 40, true,
         "available", sqa::AVAILABLE, 0, List{}, List{"soul_b"}},
        {"only the later one published", facts(List{}), recipes(5, 80), 40, true, "locked",
         "Defeat the Stage 5 boss to unlock your first Soul recipe.", 5, List{}, List{}},
        {"no soul record at all", Dict{{"first_clears", List{}}}, recipes(), 40, true, "locked",
         "Defeat the Stage 5 boss to unlock your first Soul recipe.", 5, List{}, List{}},
        {"owned entries of unknown recipes are ignored", facts(List{}, Dict{{"soul_z", 7}}), recipes(), 40,
         true, "locked", "Defeat the Stage 5 boss to unlock your first Soul recipe.", 5, List{}, List{}},
        {"no forge in this build", facts(List{5}), recipes(), 40, false, "route_unavailable",
         sqa::ROUTE_UNAVAILABLE, 5, List{"soul_a"}, List{}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Dict v = sqa::evaluate(c.state, c.recipes, c.stage_max, c.route);
        EXPECT_TRUE(json::flag(v, "ok"));
        EXPECT_EQ(json::text(v, "revision"), sqa::REVISION);
        EXPECT_EQ(json::text(v, "status"), c.status);
        EXPECT_EQ(json::flag(v, "available"), c.status == "available");
        EXPECT_EQ(json::text(v, "message"), c.message);
        // A missing field would read as -1, which keeps it apart from the real answer 0 for no
        // reachable blueprint.
        EXPECT_EQ(json::whole(v, "unlock_stage", -1), c.unlock);
        EXPECT_EQ(v.at("earned_recipe_ids"), Value(c.earned));
        EXPECT_EQ(v.at("owned_recipe_ids"), Value(c.owned));
        // The fallback is true, so the flag must be present and false to pass; leaving it out
        // fails the test.
        EXPECT_FALSE(json::flag(v, "requires_save", true));
        EXPECT_FALSE(json::flag(v, "changes_claim_eligibility", true));
    }
}

TEST(SoulQuestAccess, MalformedFactsGiveTheInvalidVerdictWithTheirCode) {
    // The codes tell the container from its content: invalid_clear_facts for a list that is
    // missing or of another type, invalid_clear_fact for one bad stage inside it, and likewise
    // invalid_soul_facts against invalid_owned_fact. Stage counts and blueprint stages of 100,001
    // are refused, and an owned count of 2, 0.5 or true is not read as 1.
    const struct {
        const char *name;
        Dict state;
        Dict recipes;
        int64_t stage_max;
        std::string error;
    } cases[] = {
        {"no published stage", facts(List{}), recipes(), 0, "invalid_content_extent"},
        {"more stages than any build", facts(List{}), recipes(), 100'001, "invalid_content_extent"},
        {"first clears not a list", Dict{{"first_clears", "5"}}, recipes(), 40, "invalid_clear_facts"},
        {"first clears missing", Dict{}, recipes(), 40, "invalid_clear_facts"},
        {"a half stage cleared", facts(List{3.5}), recipes(), 40, "invalid_clear_fact"},
        {"stage 0 cleared", facts(List{0}), recipes(), 40, "invalid_clear_fact"},
        {"a text stage", facts(List{"5"}), recipes(), 40, "invalid_clear_fact"},
        {"soul weapons a list", Dict{{"first_clears", List{}}, {"soul_weapons", List{}}}, recipes(), 40,
         "invalid_soul_facts"},
        {"owned a list", Dict{{"first_clears", List{}}, {"soul_weapons", Dict{{"owned", List{}}}}}, recipes(),
         40, "invalid_soul_facts"},
        {"a recipe not a record", facts(List{}), Dict{{"soul_a", 5}}, 40, "invalid_recipe_gate"},
        {"a blueprint past the stage bound", facts(List{}), recipes(5, 100'001), 40, "invalid_recipe_gate"},
        {"a blueprint missing", facts(List{}), Dict{{"soul_a", Dict{}}}, 40, "invalid_recipe_gate"},
        {"owned twice", facts(List{}, Dict{{"soul_a", 2}}), recipes(), 40, "invalid_owned_fact"},
        {"owned by half", facts(List{}, Dict{{"soul_a", 0.5}}), recipes(), 40, "invalid_owned_fact"},
        {"owned as true", facts(List{}, Dict{{"soul_a", true}}), recipes(), 40, "invalid_owned_fact"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The route is open in each row, so a missing forge cannot be the reason for the refusal.
        const Dict v = sqa::evaluate(c.state, c.recipes, c.stage_max, true);
        EXPECT_FALSE(json::flag(v, "ok", true));
        EXPECT_FALSE(json::flag(v, "available", true));
        EXPECT_EQ(json::text(v, "status"), "invalid");
        EXPECT_EQ(json::text(v, "error"), c.error);
        // The message is the same for all these faults, so the error code is what tells them
        // apart.
        EXPECT_EQ(json::text(v, "message"), sqa::INVALID);
    }
}
