// Witness support: the saved record's checks (members, tracks, advanced tracks and the income), the
// group catalogue's acceptance, recruitment and training through `change` with their refusals and a
// failed save, the price table and the quote's refusals, the soft top, group II's latch, the build
// fingerprint, and the fight's hooks: the hit factor, the opening cut and the income bonus rule.

#include "oath_witness_fixture.h"

#include "combat/combat_state.h"
#include "companions/witness_group_catalog.h"
#include "companions/witness_income_rules.h"
#include "equipment/equipment_collection.h"
#include "game/content_db.h"
#include "support/game_probe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace oath_witness_test;
namespace ws = witness_support;

namespace {

// A bad text is recorded as a test failure but does not stop the test, which then goes on with an
// empty record.
Dict parse(std::string_view text) {
    json::Parsed p = json::parse_object(text);
    EXPECT_TRUE(p.ok()) << p.error;
    return p.value.is_object() ? p.value.get_object() : Dict{};
}

// Returns the document by value, so a case can edit its copy without changing what the next case
// starts from.
Dict shipped_groups() {
    return test_support::shipped_document(std::string(witness_group_catalog::PATH)).as_object();
}

// The economy game with the shipped group catalogue beside the companion.
struct SupportGame : OathGame {
    // The catalogue has to be placed in the root while the base game is being built, because the
    // content is read from there. Without it the advanced tracks stay closed.
    SupportGame()
        : OathGame([](Dict &, fixture::Root &root) {
              root.files[std::string(witness_group_catalog::PATH)] = shipped_groups();
          }) {}
    // Sets the splinter purse directly in the equipment record, the same field that training is
    // paid from, so a test can choose the exact balance.
    void cubes(int64_t n) { g().state().rec_mut(EquipmentCollection::KEY)["cubes"] = n; }
    int64_t cubes() { return json::whole(json::rec(g().state(), EquipmentCollection::KEY), "cubes"); }
    int64_t support_revision() { return json::whole(ws::view(g().state()), "revision"); }
    // Every companion joined: Mara by her oath, the others in the support record.
    void join_all() {
        // Mara's joining is read from her oath and not from the support record, so she is set up
        // separately and is left out of the members below.
        owned(1);
        Dict members;
        for (const char *id : {"veyra", "neral", "sera"})
            members[id] = Dict{{"joined", true}, {"tracks", Dict{}}};
        // The revision of 4 matters to callers: a change made after this must pass 4 or it is
        // refused as out of date.
        g().state()[ws::KEY] = Dict{{"version", 1}, {"revision", 4}, {"members", members}};
    }
};

std::string said(const Dict &r) {
    return json::text(r, "message");
}

} // namespace

TEST(WitnessSupportRecord, TheValidatorKeepsEveryRuleOfTheRecord) {
    struct Case {
        const char *what;
        const char *record;
        bool ok;
    };
    // The limits differ in kind: the revision must stay below 1,000,000,000,000, while a rank may
    // equal 1,000,000. Absent fields are tolerated, as the member without joined or ranks shows,
    // where even the revision is left out, but a present field of the wrong type is not.
    const std::vector<Case> cases = {
        {"the empty record", R"({"version": 1, "revision": 0, "members": {}})", true},
        {"version 2", R"({"version": 2, "revision": 0, "members": {}})", false},
        {"a revision below the cap", R"({"version": 1, "revision": 999999999999, "members": {}})", true},
        {"a revision at the cap", R"({"version": 1, "revision": 1000000000000, "members": {}})", false},
        {"members that are no record", R"({"version": 1, "revision": 0, "members": []})", false},
        {"a latch that is no flag", R"({"version": 1, "revision": 0, "members": {}, "group_II_unlocked": 1})",
         false},
        {"trained ranks", R"({"version": 1, "revision": 3, "members": {"veyra": {"joined": true,
             "tracks": {"accuracy": 5, "opening": 1000000, "affinity": 2}}}})",
         true},
        {"another companion's track", R"({"version": 1, "revision": 0, "members": {"veyra": {"joined": true,
             "tracks": {"health": 1}}}})",
         false},
        {"a rank of 1,000,001", R"({"version": 1, "revision": 0, "members": {"sera": {"joined": true,
             "tracks": {"dodge": 1000001}}}})",
         false},
        {"a rank with a fraction", R"({"version": 1, "revision": 0, "members": {"sera": {"joined": true,
             "tracks": {"dodge": 1.5}}}})",
         false},
        {"an advanced key for Veyra", R"({"version": 1, "revision": 0, "members": {"veyra": {"joined": true,
             "tracks": {}, "advanced": {"splinter_yield": 1}}}})",
         false},
        {"Neral's own advanced track", R"({"version": 1, "revision": 0, "members": {"neral": {"joined": true,
             "tracks": {}, "advanced": {"battle_xp": 3}}}})",
         true},
        {"another's advanced track", R"({"version": 1, "revision": 0, "members": {"neral": {"joined": true,
             "tracks": {}, "advanced": {"gold_II": 3}}}})",
         false},
        {"a stranger",
         R"({"version": 1, "revision": 0, "members": {"nobody": {"joined": true, "tracks": {}}}})", false},
        {"a member without joined or ranks", R"({"version": 1, "members": {"sera": {}}})", true},
        {"joined that is no flag", R"({"version": 1, "revision": 0, "members": {"sera": {"joined": 1}}})",
         false},
        {"a sound income", R"({"version": 1, "revision": 0, "members": {}, "income": {"version": 1,
             "carry_bps": 9999, "chest": "1:2:3", "normal": {"context": "1:2:3", "seen": {"e1": true}}}})",
         true},
        {"a carry of 10,000", R"({"version": 1, "revision": 0, "members": {}, "income": {"version": 1,
             "carry_bps": 10000, "chest": "", "normal": {"context": "", "seen": {}}}})",
         false},
        {"a seen mark that is not true",
         R"({"version": 1, "revision": 0, "members": {}, "income": {"version": 1,
             "carry_bps": 0, "chest": "", "normal": {"context": "", "seen": {"e1": false}}}})",
         false},
        {"an income without its normal part", R"({"version": 1, "revision": 0, "members": {}, "income": {
             "version": 1, "carry_bps": 0, "chest": ""}})",
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Dict state{{ws::KEY, parse(c.record)}};
        // Both forms of the check must agree, and a reason is given exactly when the record is
        // refused. A sound record that left a reason behind would fail here too.
        EXPECT_EQ(ws::valid(state), c.ok);
        SaveCheck check;
        EXPECT_EQ(ws::valid(state, check), c.ok);
        EXPECT_EQ(check.reason.empty(), c.ok);
    }
    // A state with no support record at all is valid, so a save from before any recruitment still
    // passes.
    EXPECT_TRUE(ws::valid(Dict{}));
    SupportGame t;
    EXPECT_TRUE(ws::valid(t.g().state()));
}

TEST(WitnessIncomeRecord, BoundsOfTheIncomeTextsAndMarks) {
    Dict income = witness_income_rules::empty();
    EXPECT_TRUE(witness_income_rules::valid(Dict{{"income", income}}));
    // One text of 161 characters is enough to refuse the whole income.
    income["chest"] = std::string(161, 'c');
    EXPECT_FALSE(witness_income_rules::valid(Dict{{"income", income}}));
    income = witness_income_rules::empty();
    // The reference points inside the fresh record, so it is taken after the reassignment above.
    // Later additions through it show up in the income that is checked.
    Dict &seen = income["normal"].as_object()["seen"].as_object();
    for (int i = 0; i < 1000; ++i)
        seen["e" + std::to_string(i)] = true;
    EXPECT_TRUE(witness_income_rules::valid(Dict{{"income", income}}));
    // The 1,001st mark tips the record over: 1,000 marks pass, e0 to e999, and e1000 is one too
    // many.
    seen["e1000"] = true;
    EXPECT_FALSE(witness_income_rules::valid(Dict{{"income", income}}));
}

TEST(WitnessGroupCatalog, AcceptsOnlyTheWholeCatalogueWithItsFixedRules) {
    struct Case {
        const char *what;
        std::function<void(Dict &)> edit;
        bool ok;
    };
    // These two helpers return references into the document, so the edits below change the copy
    // that is then checked. They are captured by reference and must live as long as the cases.
    auto member = [](Dict &d, size_t i) -> Dict & { return d["roster"].as_array()[i].as_object(); };
    auto rules = [](Dict &d) -> Dict & { return d["original_rules"].as_object(); };
    // Each case makes one edit to the shipped document. The numeric rules have room on one side
    // only: a growth of 1.2 is accepted and 1.3 is not, and a step is refused both at 0 and at
    // 0.006.
    const std::vector<Case> cases = {
        {"the shipped catalogue", [](Dict &) {}, true},
        {"another schema", [](Dict &d) { d["schema_version"] = 2; }, false},
        {"three members", [](Dict &d) { d["roster"].as_array().pop_back(); }, false},
        {"a member twice", [&](Dict &d) { member(d, 1)["id"] = "mara_bellwatch"; }, false},
        {"a stranger", [&](Dict &d) { member(d, 3)["id"] = "nobody"; }, false},
        {"a group of two rows",
         [&](Dict &d) { member(d, 0)["groups"].as_object()["III"].as_array().pop_back(); }, false},
        {"no group III", [&](Dict &d) { member(d, 2)["groups"].as_object().erase("III"); }, false},
        {"an unknown row state",
         [&](Dict &d) {
             member(d, 0)["groups"].as_object()["I"].as_array()[0].as_object()["state"] = "open";
         },
         false},
        {"a row without a label",
         [&](Dict &d) { member(d, 1)["groups"].as_object()["II"].as_array()[1].as_object().erase("label"); },
         false},
        {"a cap of 21", [&](Dict &d) { rules(d)["advanced_cap"] = 21; }, false},
        {"a base of 11", [&](Dict &d) { rules(d)["advanced_cost_base"] = 11; }, false},
        {"a growth of 1.2", [&](Dict &d) { rules(d)["advanced_cost_growth"] = 1.2; }, true},
        {"a growth of 1.3", [&](Dict &d) { rules(d)["advanced_cost_growth"] = 1.3; }, false},
        {"a step of 0.006", [&](Dict &d) { rules(d)["advanced_step"] = 0.006; }, false},
        {"a step of 0", [&](Dict &d) { rules(d)["advanced_step"] = 0; }, false},
        {"no rules", [](Dict &d) { d.erase("original_rules"); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Dict doc = shipped_groups();
        c.edit(doc);
        EXPECT_EQ(witness_group_catalog::problems(doc, witness_group_catalog::PATH).empty(), c.ok);
    }
}

TEST(WitnessGroupCatalog, ABrokenFileIsAStartUpErrorAndAMissingOneKeepsTrainingClosed) {
    fixture::Root broken;
    fixture::minimal_content(broken);
    Dict doc = shipped_groups();
    // A cap of 30 spoils one rule only, so the error can be matched by its exact field path.
    doc["original_rules"].as_object()["advanced_cap"] = 30;
    broken.files[std::string(witness_group_catalog::PATH)] = doc;
    broken.write();
    const ContentDB with_broken(broken.pack());
    const std::string prefix = std::string(witness_group_catalog::PATH) + ": original_rules.advanced_cap: ";
    // Looks for one error that starts with the file and field, so other messages from the minimal
    // content cannot disturb the result.
    EXPECT_TRUE(std::any_of(with_broken.errors.begin(), with_broken.errors.end(),
                            [&](const std::string &e) { return e.starts_with(prefix); }));
    // The broken catalogue must also close advanced training, not only report its error; the
    // content object still exists and can be asked.
    EXPECT_FALSE(witness_group_catalog::advanced_ready(&with_broken, "neral", "battle_xp"));

    fixture::Root missing;
    fixture::minimal_content(missing);
    missing.write();
    const ContentDB without(missing.pack());
    // A missing catalogue is no error, unlike a broken one. It reads as an empty document, and the
    // step of an advanced track is then 0, so such a rank would be worth nothing.
    EXPECT_TRUE(std::none_of(without.errors.begin(), without.errors.end(), [](const std::string &e) {
        return e.starts_with(std::string(witness_group_catalog::PATH));
    }));
    EXPECT_TRUE(witness_group_catalog::document(&without).empty());
    EXPECT_EQ(ws::step("battle_xp", &without), 0.0);

    SupportGame t;
    const ContentDB *shipped = t.g().data().get();
    EXPECT_TRUE(witness_group_catalog::advanced_ready(shipped, "neral", "battle_xp"));
    // A track is ready only for its owner: gold_II is refused for Neral, and an empty track name
    // is refused as well.
    EXPECT_FALSE(witness_group_catalog::advanced_ready(shipped, "neral", "gold_II"));
    EXPECT_FALSE(witness_group_catalog::advanced_ready(shipped, "veyra", ""));
    EXPECT_EQ(witness_group_catalog::rows(shipped, "sera", "III").size(), 3u);
    EXPECT_DOUBLE_EQ(ws::step("battle_xp", shipped),
                     json::num(witness_group_catalog::rules(shipped), "advanced_step"));
}

TEST(WitnessSupportRecruit, JoiningFollowsTheStageAndMaraHerOath) {
    SupportGame t;
    EXPECT_FALSE(ws::joined(t.g().state(), "mara_bellwatch"));
    t.owned(1);
    EXPECT_TRUE(ws::joined(t.g().state(), "mara_bellwatch"));
    t.clear(10);
    // Clearing stage 10 does not help here, because Mara has already joined through her oath and
    // cannot be recruited a second time. The refusal uses the same text as a stage not yet earned.
    EXPECT_EQ(said(ws::change(t.g(), "mara_bellwatch", ws::RECRUIT, 0)), "Earn the stage first.");

    EXPECT_EQ(said(ws::change(t.g(), "sera", ws::RECRUIT, 0)), "Earn the stage first.");
    t.clear(25);
    // The stage is now earned but the caller holds revision 1 while the record is at 0, so the
    // change is refused as stale. The same call with 0 goes through below.
    EXPECT_EQ(said(ws::change(t.g(), "sera", ws::RECRUIT, 1)), "Support changed. Open again.");
    const int64_t saves = t.saves();
    const Dict joined = ws::change(t.g(), "sera", ws::RECRUIT, 0);
    EXPECT_TRUE(json::flag(joined, "ok"));
    EXPECT_EQ(said(joined), "Sera · Joined");
    EXPECT_GT(t.saves(), saves);
    // Joining is worth rank 1 in these three tracks at once, without any training being bought.
    for (const char *track : {"affliction", "dodge", "gold"})
        EXPECT_EQ(ws::rank(t.g().state(), "sera", track), 1) << track;
    EXPECT_EQ(t.support_revision(), 1);
    // The revision passed is the current one, so this refusal is about Sera having joined already
    // and not about a stale view. An unknown companion gets the stale text instead, even with the
    // right revision.
    EXPECT_EQ(said(ws::change(t.g(), "sera", ws::RECRUIT, 1)), "Earn the stage first.");
    EXPECT_EQ(said(ws::change(t.g(), "nobody", ws::RECRUIT, 1)), "Support changed. Open again.");
}

TEST(WitnessSupportRecruit, APendingRewardOrAFullRevisionRefusesAndAFailedSaveKeepsEverything) {
    SupportGame t;
    t.clear(15);
    // The stage is earned and the revision matches, so only its closeness to the cap can refuse
    // the change. The player is shown the pending-reward text for it.
    t.g().state()[ws::KEY] = Dict{{"version", 1}, {"revision", ws::CAP - 2}, {"members", Dict{}}};
    EXPECT_EQ(said(ws::change(t.g(), "veyra", ws::RECRUIT, ws::CAP - 2)), "Save pending reward first.");
    t.g().state()[ws::KEY] = ws::empty();
    test_support::put_phase(t.g().combat(), "reward_pending");
    EXPECT_EQ(said(ws::change(t.g(), "veyra", ws::RECRUIT, 0)), "Save pending reward first.");
    // Back to fighting, so that the next refusal can come only from the failing save.
    test_support::put_phase(t.g().combat(), "fighting");

    // The whole state is printed before and after, which catches a half-undone change in any
    // record and not only in the support one.
    const std::string before = t.printed();
    t.fail_saves();
    EXPECT_EQ(said(ws::change(t.g(), "veyra", ws::RECRUIT, 0)), "Support change not saved. Materials kept.");
    EXPECT_EQ(t.printed(), before);
    EXPECT_FALSE(ws::joined(t.g().state(), "veyra"));
}

TEST(WitnessSupportPrice, TheTableAndTheUnpayablePoint) {
    struct Case {
        const char *track;
        int64_t rank;
        int64_t cost;
    };
    // Rank is the one already held, so the first row is the price of going from 0 to 1. Affinity
    // starts at twice the price of dodge, 8 against 4, and climbs faster, reaching 940 at rank 50
    // where dodge asks 94. The last row of each track is the first rank that can no longer be paid
    // for.
    const std::vector<Case> cases = {
        {"dodge", 0, 4},
        {"dodge", 1, 5},
        {"dodge", 2, 6},
        {"dodge", 10, 13},
        {"dodge", 20, 39},
        {"dodge", 21, 40},
        {"dodge", 50, 94},
        {"dodge", 100, 411},
        {"dodge", 832, ws::UNPAYABLE},
        {"affinity", 0, 8},
        {"affinity", 10, 21},
        {"affinity", 50, 940},
        {"affinity", 51, 968},
        {"affinity", 754, ws::UNPAYABLE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.track) + " " + std::to_string(c.rank));
        // These tracks are priced without any content, hence the null database; only the advanced
        // tracks need the catalogue's rules.
        EXPECT_EQ(ws::price("sera", c.track, c.rank, nullptr), c.cost);
    }
    // Ranks 831 and 753 are the last that still have a real price, one below the unpayable ranks
    // in the table, so the pair fixes the exact turning point.
    EXPECT_LE(ws::price("sera", "dodge", 831, nullptr), ws::CAP);
    EXPECT_LE(ws::price("sera", "affinity", 753, nullptr), ws::CAP);
    EXPECT_EQ(ws::UNPAYABLE, 1'000'000'000'001);
    // An advanced track takes the catalogue's base and growth.
    SupportGame t;
    const ContentDB *db = t.g().data().get();
    const Dict rules = witness_group_catalog::rules(db);
    // The price is the base times the growth raised to the rank held, rounded up. At rank 0 the
    // power is 1, so the first level costs the base itself, which is the 12 splinters spent in the
    // group II test.
    EXPECT_EQ(ws::price("neral", "battle_xp", 3, db),
              int64_t(std::ceil(json::num(rules, "advanced_cost_base") *
                                std::pow(json::num(rules, "advanced_cost_growth"), 3.0))));
}

TEST(WitnessSupportQuote, RefusalsInTheirOrderThenTheTraining) {
    SupportGame t;
    struct Case {
        const char *what;
        std::function<void(SupportGame &)> setup;
        const char *id;
        const char *track;
        std::string message;
        std::string change;
    };
    // Replaces the whole support record with Neral alone at revision 2. Nobody else has joined, so
    // group II stays closed in these cases.
    auto joined_neral = [](SupportGame &g, Dict tracks) {
        g.g().state()[ws::KEY] =
            Dict{{"version", 1},
                 {"revision", 2},
                 {"members", Dict{{"neral", Dict{{"joined", true}, {"tracks", tracks}}}}}};
    };
    // Each case clears the refusals listed before it and then trips its own. Two texts are kept
    // because the quote and the change word some refusals differently: a stranger is an unknown
    // track to one and a stale view to the other, and a nearly full revision is a training limit
    // to one and a pending reward to the other.
    const std::vector<Case> cases = {
        {"a stranger", [](SupportGame &) {}, "nobody", "attack", "Unknown or unavailable track",
         "Support changed. Open again."},
        {"another's track", [](SupportGame &) {}, "neral", "dodge", "Unknown or unavailable track",
         "Unknown or unavailable track"},
        {"not joined", [](SupportGame &) {}, "neral", "mana", "Recruit first", "Recruit first"},
        {"group II closed", [&](SupportGame &g) { joined_neral(g, Dict{}); }, "neral", "battle_xp",
         "Recruit all four to unlock this training", "Recruit all four to unlock this training"},
        {"at the top rank",
         [&](SupportGame &g) {
             joined_neral(g, Dict{{"mana", ws::RANK_MAX}});
         },
         "neral", "mana", "Maximum level", "Maximum level"},
        {"the revision near the cap",
         [&](SupportGame &g) {
             joined_neral(g, Dict{});
             // Set two below the cap, the same distance that stops a recruitment, so training and
             // recruiting share one limit.
             g.g().state()[ws::KEY].as_object()["revision"] = ws::CAP - 2;
         },
         "neral", "mana", "Training limit reached", "Save pending reward first."},
        {"seven splinters for eight",
         [&](SupportGame &g) {
             joined_neral(g, Dict{});
             // Affinity at rank 0 costs 8, so 7 is the largest balance that must still be refused.
             g.cubes(7);
         },
         "neral", "affinity", "More Soul Splinters needed", "More Soul Splinters needed"},
        {"a reward waiting",
         [&](SupportGame &g) {
             joined_neral(g, Dict{});
             // With 100 splinters the price of 8 is covered, which leaves the waiting reward as
             // the only ground for refusal.
             g.cubes(100);
             test_support::put_phase(g.g().combat(), "reward_pending");
         },
         "neral", "affinity", "Save pending reward first", "Save pending reward first."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new game for each case, so that the phase, purse and record set by one cannot leak
        // into the next.
        SupportGame g;
        c.setup(g);
        const std::string before = g.printed();
        const Dict q = ws::quote(g.g(), c.id, c.track);
        EXPECT_FALSE(json::flag(q, "ok"));
        EXPECT_EQ(said(q), c.message);
        // Asking for a quote must leave the state untouched, even when it is refused.
        EXPECT_EQ(g.printed(), before);
        // The change refuses too, never spending; its pending-reward text keeps its full stop.
        EXPECT_EQ(said(ws::change(g.g(), c.id, c.track, g.support_revision())), c.change);
        EXPECT_EQ(g.printed(), before);
    }

    joined_neral(t, Dict{{"mana", 1}});
    // Exactly the price of the first affinity level, so the purse must end at 0.
    t.cubes(8);
    const Dict q = ws::quote(t.g(), "neral", "affinity");
    ASSERT_TRUE(json::flag(q, "ok")) << said(q);
    EXPECT_EQ(json::whole(q, "cost"), 8);
    // Affinity is labelled group II and yet trains with only Neral joined. The closed group holds
    // back the advanced tracks such as battle_xp, not this one.
    EXPECT_EQ(json::text(q, "group"), "II");
    EXPECT_DOUBLE_EQ(json::num(q, "next"), 0.01);
    // The revision from the quote is handed back, which ties the purchase to the state that was
    // priced. A successful change raises it by one, from 2 to 3.
    const Dict trained = ws::change(t.g(), "neral", "affinity", json::whole(q, "revision"));
    EXPECT_EQ(said(trained), "Neral · Level up");
    EXPECT_EQ(t.cubes(), 0);
    EXPECT_EQ(ws::rank(t.g().state(), "neral", "affinity"), 1);
    EXPECT_EQ(ws::rank(t.g().state(), "neral", "mana"), 1);
    EXPECT_EQ(t.support_revision(), 3);
}

TEST(WitnessSupportValues, TheSoftTopCountsLaterRanksLess) {
    struct Case {
        const char *track;
        double rank;
        double effective;
    };
    // Up to rank 20 a rank counts in full. Beyond it the softened tracks follow 20 + 20 × (1 -
    // e^(-(rank - 20) / 20)): rank 40 gives 20 + 20 × 0.632 = 32.642. Attack is not softened and
    // keeps its plain rank.
    const std::vector<Case> cases = {
        {"dodge", 20, 20.0},    {"dodge", 21, 20.975}, {"dodge", 25, 24.424},  {"dodge", 40, 32.642},
        {"dodge", 100, 39.634}, {"attack", 21, 21.0},  {"attack", 100, 100.0}, {"opening", 21, 20.975},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.track) + " " + std::to_string(c.rank));
        EXPECT_NEAR(ws::effective_rank(c.track, c.rank), c.effective, 1e-3);
        // A softened track approaches 40 but must stay under it; attack gets a bound so high that
        // it does not matter.
        EXPECT_LT(ws::effective_rank(c.track, c.rank), c.track == std::string("attack") ? 1e9 : 40.0);
    }
    const Dict state = parse(R"({"witness_support_v1": {"version": 1, "revision": 1, "members": {
        "veyra": {"joined": true, "tracks": {"accuracy": 21}}}}})");
    // The value is built on the softened rank: 21 counts as 20.975, and at 2 a rank that makes
    // 41.95 and not 42.
    EXPECT_NEAR(ws::value(state, "veyra", "accuracy"), 20.975 * 2.0, 1e-3);
}

TEST(WitnessSupportGroups, GroupTwoLatchesOnceAllFourJoinAndAdvancedTrainingOpens) {
    SupportGame t;
    EXPECT_FALSE(ws::group_II_open(t.g().state()));
    t.join_all();
    EXPECT_TRUE(ws::group_II_open(t.g().state()));
    t.cubes(1000);
    // Passes revision 4 because that is what the joined record was set up with.
    const Dict trained = ws::change(t.g(), "neral", "battle_xp", 4);
    ASSERT_TRUE(json::flag(trained, "ok")) << said(trained);
    // The flag was not in the record that was set up; the first training after all four have
    // joined writes it.
    const Dict saved = ws::view(t.g().state());
    EXPECT_TRUE(json::flag(saved, "group_II_unlocked"));
    EXPECT_EQ(ws::rank(t.g().state(), "neral", "battle_xp"), 1);
    EXPECT_EQ(t.cubes(), 1000 - 12);
    // The latch holds even when no advanced rank or full roster says so any more.
    Dict latched = ws::empty();
    // This record has no members at all, so only the saved flag can keep the group open.
    latched["group_II_unlocked"] = true;
    EXPECT_TRUE(ws::group_II_open(Dict{{ws::KEY, latched}}));
    // Every ready row opens with the group.
    EXPECT_TRUE(json::flag(ws::quote(t.g(), "sera", "gold_II"), "ok"));
}

TEST(WitnessSupportFingerprint, JoinedRanksWithTheirRules) {
    EXPECT_TRUE(ws::fingerprint(Dict{}).empty());
    // Each entry left out of the print has its own reason: crit is at rank 0, Veyra has no ranks,
    // and Neral has ranks but has not joined. Mara's advanced rank is merged in beside her
    // ordinary ones.
    const Dict state = parse(R"({"oath_companions": {"owned": true, "rank": 1},
        "witness_support_v1": {"version": 1, "revision": 5, "members": {
            "mara_bellwatch": {"joined": true, "tracks": {"attack": 2, "crit": 0}, "advanced": {"splinter_yield": 1}},
            "veyra": {"joined": true, "tracks": {}},
            "neral": {"joined": false, "tracks": {"mana": 9}}}}})");
    const Dict print = ws::fingerprint(state);
    EXPECT_EQ(json::print_sorted(Value(print)).text,
              R"({"_rules":{"attack_groups":2,"foundation":1,"skill_element_groups":2},)"
              R"("mara_bellwatch":{"attack":2,"splinter_yield":1}})");
    Dict broken = state;
    // A record that fails its checks counts as no support at all: the print is empty and ranks
    // read as 0, although the oath itself is still owned.
    broken[ws::KEY].as_object()["version"] = 2;
    EXPECT_TRUE(ws::fingerprint(broken).empty());
    EXPECT_EQ(ws::rank(broken, "mara_bellwatch", "attack"), 0);
}

TEST(WitnessSupportHooks, TheHitFactorOfAnElementAndASkill) {
    HeroStats stats;
    stats.witness_affinity.fire = 0.2;
    stats.orb_amplify.fire = 0.1;
    stats.witness_skill_damage = 0.3;
    // The three shares multiply: 1.2 × 1.1 × 1.3 = 1.716. Without a skill the last one drops out
    // and leaves 1.32, and without an element only the 1.3 remains.
    EXPECT_NEAR(ws::damage_multiplier(stats, "fire", "skill_bolt"), 1.716, 1e-12);
    EXPECT_NEAR(ws::damage_multiplier(stats, "fire", ""), 1.32, 1e-12);
    EXPECT_NEAR(ws::damage_multiplier(stats, "water", ""), 1.0, 1e-12);
    EXPECT_NEAR(ws::damage_multiplier(stats, "", "skill_bolt"), 1.3, 1e-12);
}

TEST(WitnessSupportHooks, TheOpeningCutIsAtMostHalfOnceAndNeverOnALeader) {
    struct Case {
        const char *what;
        double cut;
        std::function<void(Enemy &)> make;
        double hp;
    };
    // The cut is held between 0 and one half, so 0.8 takes 200 down to 100 and -0.3 changes
    // nothing. The last four cases use a cut that would work on a regular enemy, so only the flag
    // can stop it.
    const std::vector<Case> cases = {
        {"a regular enemy, cut clamped", 0.8, [](Enemy &) {}, 100.0},
        {"a smaller cut", 0.25, [](Enemy &) {}, 150.0},
        {"a negative cut", -0.3, [](Enemy &) {}, 200.0},
        {"a boss", 0.8, [](Enemy &e) { e.boss = true; }, 200.0},
        {"a terminal encounter", 0.8, [](Enemy &e) { e.terminal = true; }, 200.0},
        {"the field chest", 0.8, [](Enemy &e) { e.field_chest = true; }, 200.0},
        {"already cut", 0.8, [](Enemy &e) { e.witness_opening_applied = true; }, 200.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SupportGame t;
        // Replaces the companion step of the stat calculation, so the cut reaches the hero's stats
        // the normal way; it takes effect only with the recalculation that follows.
        GameProbe(t.g()).stat_hooks().step("oath_companions")->apply =
            [cut = c.cut](GameState &, HeroStats &s) { s.witness_opening_cut = cut; };
        t.g().recalculate();
        Enemy e;
        e.hp = 200.0;
        e.max_hp = 200.0;
        c.make(e);
        ws::opening(t.g(), e);
        EXPECT_DOUBLE_EQ(e.hp, c.hp);
        // The maximum falls together with the health, so the enemy starts with a full but shorter
        // bar.
        EXPECT_DOUBLE_EQ(e.max_hp, c.hp);
        // A second call on the same enemy must do nothing, or a cut of one half would leave 50 of
        // 200.
        ws::opening(t.g(), e);
        EXPECT_DOUBLE_EQ(e.hp, c.hp);
    }
}

TEST(WitnessIncomeBonus, TheCarryPaysEveryOtherKillAndNoKillTwice) {
    SupportGame t;
    t.g().begin_stage(1);
    ASSERT_TRUE(t.g().is_in_combat());
    Dict &cycle = t.g().state().rec_mut("field_cycle");
    cycle["stage"] = 1;
    const int64_t run = json::whole(cycle, "run"), number = json::whole(cycle, "cycle");
    // The cycle's own list of counted kills, each written as the run and the enemy's id. e3 is
    // left out on purpose, so it later stands for a kill the cycle never counted.
    cycle["seen"] = List{std::to_string(run) + ":e1", std::to_string(run) + ":e2"};
    t.g().state()[ws::KEY] = ws::empty();
    // Makes a dead enemy whose stage, run and cycle match the current field, so that the id alone
    // separates the three kills below.
    auto killed = [&](const char *uid) {
        Enemy e;
        e.uid = uid;
        e.hp = 0.0;
        e.field_stage = 1;
        e.field_run = run;
        e.field_cycle = number;
        return e;
    };
    // The default of -1 tells a missing income apart from a carry that is really 0.
    auto carry = [&] { return json::whole(json::rec(ws::view(t.g().state()), "income"), "carry_bps", -1); };
    const Enemy first = killed("e1"), second = killed("e2"), uncounted = killed("e3");
    // 10 × 0.05 is half a splinter: nothing is paid and 5,000 basis points are carried. The second
    // kill adds another 5,000, which makes a whole 10,000, pays 1 and brings the carry back to 0.
    EXPECT_EQ(witness_income_rules::bonus(t.g(), "normal", 10, 0.05, &first), 0);
    EXPECT_EQ(carry(), 5000);
    EXPECT_EQ(witness_income_rules::bonus(t.g(), "normal", 10, 0.05, &second), 1);
    EXPECT_EQ(carry(), 0);
    // The first kill is already marked as seen, so asking again neither pays nor adds to the
    // carry.
    EXPECT_EQ(witness_income_rules::bonus(t.g(), "normal", 10, 0.05, &first), 0);
    EXPECT_EQ(carry(), 0);
    EXPECT_EQ(witness_income_rules::bonus(t.g(), "normal", 10, 0.05, &uncounted), 0);
    // At this rate the bonus would be 10 × 0.2 = 2 whole splinters without any carry, so a result
    // of 0 shows that nothing was granted.
    EXPECT_EQ(witness_income_rules::bonus(t.g(), "normal", 10, 0.2, &first), 0);
    EXPECT_EQ(witness_income_rules::bonus(t.g(), "elsewhere", 10, 0.05, &first), 0);
    // The marks and carry written along the way must still pass the record's own checks, or the
    // next save would be refused.
    EXPECT_TRUE(ws::valid(t.g().state()));
    // Nothing pays it: the support's own payout hook gives nothing.
    EXPECT_EQ(ws::splinter_bonus(t.g(), "normal", 10, &second), 0);
}
