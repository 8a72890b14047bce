// Skill mastery over a small test mastery: the two documents' checks, the points from collections,
// awakening a page with its refusals and its failed save, the two combat multipliers, the tree's
// grades, links, quotes and purchases with their reward seals, the stat bonuses and the save check.

#include "skills/skill_mastery.h"

#include "base/save_check.h"
#include "support/mastery_content.h"

#include <gtest/gtest.h>

using namespace test_support;
namespace sm = skill_mastery;

namespace {

// A development game (so the failing commit switch is honoured) over the test mastery; the hero has
// the promotion rank `rank` and `mf_a` at rank `mf_a_rank`, 100 points a rank.
struct MasteryGame {
    // The content is added to the root and written before ContentDB reads its pack, and the
    // development flag is set before the GameState is built from those services. Keep this order
    // when adding content or services.
    explicit MasteryGame(int64_t rank = 2, int64_t mf_a_rank = 10) {
        combat_content(root);
        skill_catalogue(root);
        mastery_content(root);
        root.write();
        data = std::make_shared<const ContentDB>(root.pack());
        // The content must load without errors, or a later failure could come from a broken
        // document and not from mastery. The first error is printed to point at the row.
        EXPECT_TRUE(data->errors.empty()) << (data->errors.empty() ? "" : data->errors.front());
        f = std::make_unique<GameFixture>(nullptr, &root.pack());
        f->services.development = true;
        game = std::make_unique<GameState>(f->services, data);
        // The watcher is attached before new_game, so it also records what starting the game
        // reports. The reset at the end of the constructor clears that.
        f->watch(*game);
        game->set_save_path("");
        game->set_auto_save_enabled(false);
        game->new_game();
        g().state()["promotion"] = Dict{{"rank", rank}};
        g().state()["active_slot_floor"] = 4;
        // A rank of 0 writes no entry, which leaves the hero without the points that the "points
        // short" cases must lack. Rank 10 gives 1000 points.
        if (mf_a_rank > 0)
            g().state().rec_mut("skill_ranks")["mf_a"] = mf_a_rank;
        // Tests count changes from zero, so whatever was recorded during setup is dropped here.
        f->rec = Recorded{};
    }
    GameState &g() { return *game; }
    const ContentDB *db() const { return data.get(); }
    const Dict &state() { return g().state(); }
    // Replaces the whole record, so pages, nodes and the revision of an earlier call are gone. It
    // writes the state directly, without the checks or the commit that awaken and buy_node go
    // through.
    void mastery(Dict record) { g().state()[sm::KEY] = std::move(record); }
    // Starts again at revision 0 with no pages, so after one purchase the revision must read 1.
    void nodes(Dict levels) {
        mastery(Dict{{"version", 1}, {"revision", 0}, {"pages", Dict{}}, {"nodes", std::move(levels)}});
    }
    // Fills the slot list with exactly these ids. A skill without a rank gets rank 1, while one
    // that has a rank keeps it: after slot({"mf_a", "mf_b"}) in the default game mf_a is still at
    // 10, so the points earned from it do not drop.
    void slot(std::initializer_list<const char *> ids) {
        List slots;
        for (const char *id : ids) {
            g().state().rec_mut("skill_ranks")[id] = json::whole(json::rec(state(), "skill_ranks"), id, 1);
            slots.emplace_back(id);
        }
        g().state()["skill_slots"] = slots;
    }
    int64_t wallet(const char *id) { return json::whole(json::rec(state(), "wallets"), id); }
    // The whole state as text. Comparing two of these catches a change anywhere, such as in a
    // wallet, the revision or a record that was merely created, which checks on single fields
    // would miss.
    std::string printed() { return json::print(Value(g().state().view())).text; }

    // Members are destroyed in reverse order: first the game, then the fixture it was built from,
    // then the content, and the root last. The fixture was given a pointer to the root's pack, so
    // root has to stay declared ahead of it.
    fixture::Root root;
    std::shared_ptr<const ContentDB> data;
    std::unique_ptr<GameFixture> f;
    std::unique_ptr<GameState> game;
};

// An empty node set leaves the "nodes" key out altogether, so cases with pages alone also cover a
// record that has never held a node.
Dict record_with(Dict pages, Dict nodes = {}) {
    Dict r{{"version", 1}, {"revision", 0}, {"pages", std::move(pages)}};
    if (!nodes.empty())
        r["nodes"] = std::move(nodes);
    return r;
}

std::string message(const Dict &r) {
    return json::text(r, "message");
}

// Puts the tree document alone into a root and loads it directly. There is no skill catalogue
// here, so this covers the document's own shape; names of skills that do not exist are reported by
// ContentDB and tested separately.
std::vector<std::string> tree_errors(const Dict &doc) {
    fixture::Root root;
    root.files[std::string(sm::TREE_PATH)] = doc;
    root.write();
    std::vector<std::string> errors;
    sm::load_tree(root.pack(), errors);
    return errors;
}

std::vector<std::string> pages_errors(const Dict &doc) {
    fixture::Root root;
    root.files[std::string(sm::PATH)] = doc;
    root.write();
    std::vector<std::string> errors;
    sm::load(root.pack(), errors);
    return errors;
}

// The expected prefix ends after the field's path, which leaves the wording behind it free to
// change. Other errors may stand in the list as well.
bool has_error(const std::vector<std::string> &errors, const std::string &start) {
    return std::any_of(errors.begin(), errors.end(),
                       [&](const std::string &e) { return e.starts_with(start); });
}

} // namespace

TEST(SkillMasteryContent, EachBadFieldNamesItsRow) {
    const std::string tree(sm::TREE_PATH);
    struct Case {
        const char *name;
        std::function<void(Dict &)> edit;
        std::string error;
    };
    // Returns a reference into the document, so an edit through it reaches the copy under test.
    // The argument is the position in the list from 0, not the node's own number `i`: giving
    // position 1 the number 1 makes it clash with another node.
    auto node_at = [](Dict &d, size_t i) -> Dict & { return d["nodes"].as_array()[i].as_object(); };
    const Case cases[] = {
        {"two nodes share an index", [&](Dict &d) { node_at(d, 1)["i"] = 1; }, tree + ": nodes[1].i: "},
        {"a grade below 1", [&](Dict &d) { node_at(d, 0)["grade"] = 0; }, tree + ": nodes[0].grade: "},
        {"a column past 3", [&](Dict &d) { node_at(d, 0)["x"] = 4; }, tree + ": nodes[0].x: "},
        {"a link to no node of the grade",
         [&](Dict &d) {
             // The error path ends at the list as a whole and does not say which of its links was
             // refused.
             node_at(d, 8)["need"] = List{1, 9};
         },
         tree + ": nodes[8].need: "},
        {"a seal paying a bad wallet",
         [&](Dict &d) {
             // A reward is a pair of wallet id and amount. The amount 5 is fine here, so the id
             // alone has to cause the error.
             node_at(d, 2)["reward"] = List{"../x", 5};
         },
         tree + ": nodes[2].reward: "},
        {"a family that is no number", [&](Dict &d) { d["families"].as_object()["abc"] = List{"mf_a"}; },
         tree + ": families.abc: "},
        {"a member reference cut short",
         [&](Dict &d) { d["collections"].as_array()[0].as_object()["members"] = List{List{"skill"}}; },
         tree + ": collections[0].members[0]: "},
        {"a level as text", [&](Dict &d) { node_at(d, 0)["max"] = "3"; }, tree + ": nodes[0].max: "},
    };
    // The unedited document has to load clean, otherwise a case below could pass on an error that
    // was there before its edit.
    EXPECT_TRUE(tree_errors(mastery_tree_doc()).empty());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case keeps the edits from adding up.
        Dict doc = mastery_tree_doc();
        c.edit(doc);
        EXPECT_TRUE(has_error(tree_errors(doc), c.error));
    }

    const std::string pages(sm::PATH);
    Dict weak = mastery_pages_doc();
    // An awakening factor below 1 would weaken the skill, so the loader has to report it.
    weak["awakenings"].as_array()[1].as_object()["damage"] = 0.5;
    EXPECT_TRUE(has_error(pages_errors(weak), pages + ": awakenings[1].damage: "));
    Dict twice = mastery_pages_doc();
    // Of two equal pages the later one is reported, hence index 1.
    twice["pages"] = List{"fire", "fire"};
    EXPECT_TRUE(has_error(pages_errors(twice), pages + ": pages[1]: "));
    EXPECT_TRUE(pages_errors(mastery_pages_doc()).empty());
}

TEST(SkillMasteryContent, FamiliesAndSkillMembersMustNameCatalogueSkills) {
    fixture::Root root;
    combat_content(root);
    skill_catalogue(root);
    mastery_content(root);
    Dict &tree = root.files[std::string(sm::TREE_PATH)].as_object();
    // The key "9" is a well-formed family number, which leaves the missing skill as the one fault
    // of this row.
    tree["families"].as_object()["9"] = List{"skill_gone"};
    // Appended behind the collection the document already has, so its errors are reported at
    // collections[1]. Point, maximum and member reference are all well formed; just the skill is
    // missing from the catalogue.
    tree["collections"].as_array().push_back(
        Dict{{"point", 1}, {"members", List{List{"skill", "skill_lost"}}}, {"max", 1}});
    root.write();
    // ContentDB loads the tree together with the catalogue, which is what lets it notice names
    // that load_tree alone accepts.
    const ContentDB db(root.pack());
    const std::string at(sm::TREE_PATH);
    EXPECT_TRUE(has_error(db.errors, at + ": families.9: skill_gone"));
    EXPECT_TRUE(has_error(db.errors, at + ": collections[1].members: skill_lost"));
}

TEST(SkillMasteryPoints, EachMemberKindReadsItsLevel) {
    // Two instances of wisp split the best values: u1 has the higher rarity and u2 the higher
    // awakening. The expected 4 and 11 therefore show that each kind looks for its own maximum
    // over all instances. Rank 7.0 checks that a whole real is read like an integer.
    const Dict state{
        {"skill_ranks", Dict{{"a", 4}, {"b", 7.0}, {"c", 2}}},
        {"bound_lanterns",
         Dict{{"instances", Dict{{"u1", Dict{{"id", "wisp"}, {"rarity", 9}, {"awakening", 5}}},
                                 {"u2", Dict{{"id", "wisp"}, {"rarity", 2}, {"awakening", 11}}},
                                 {"u3", Dict{{"id", "moth"}, {"rarity", 0}, {"awakening", 1}}}}}}},
        {"companions_v2", Dict{{"levels", Dict{{"veyra", Dict{{"guard", 120}, {"edge", 200}}},
                                               {"neral", Dict{{"guard", 40}}}}}}}};
    struct Case {
        sm::Member member;
        int64_t level;
    };
    // Missing ids and passives read as 0 and do not fail. The "relic" row uses the id of a skill
    // that has a rank, so its 0 shows that an unknown kind is not looked up among the skills.
    const Case cases[] = {
        {{"skill", "a", ""}, 4},
        {{"skill", "b", ""}, 7},
        {{"skill", "gone", ""}, 0},
        {{"spirit_awakening", "wisp", ""}, 11},
        {{"spirit_awakening", "none", ""}, 0},
        // The best instance's rarity, clamped to 1..5, less one.
        {{"spirit_grade", "wisp", ""}, 4},
        {{"spirit_grade", "moth", ""}, 0},
        // 320 passive levels: 60 + 20 / 10; 40 of them: 40 / 5.
        {{"companion_level", "veyra", ""}, 62},
        {{"companion_level", "neral", ""}, 8},
        {{"companion_passive", "veyra", "guard"}, 120},
        {{"companion_passive", "veyra", "none"}, 0},
        {{"relic", "a", ""}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.member.kind + " " + c.member.id);
        EXPECT_EQ(sm::member_level(state, c.member), c.level);
    }

    // Builds a collection of skill members alone, whose levels are then the ranks above: a 4, b 7,
    // c 2.
    auto collection = [](int64_t point, int64_t max, std::vector<std::string> ids) {
        sm::Collection c{point, {}, max};
        for (const std::string &id : ids)
            c.members.push_back({"skill", id, ""});
        return c;
    };
    // The weakest member sets the level: the lowest of 4, 7 and 2 is 2, which is under the maximum
    // of 3, and 5 points a level make 10.
    EXPECT_EQ(5 * sm::collection_level(state, collection(5, 3, {"a", "b", "c"})), 10);
    // One member the player does not own counts as 0 and takes the whole collection down to 0.
    EXPECT_EQ(sm::collection_level(state, collection(5, 3, {"a", "b", "c", "gone"})), 0);
    // The lowest member level is still 2, but the maximum of 1 caps it, so 5 points remain.
    EXPECT_EQ(5 * sm::collection_level(state, collection(5, 1, {"a", "b", "c"})), 5);
    // A collection worth 0 points has level 0 although its member is at 4.
    EXPECT_EQ(sm::collection_level(state, collection(0, 3, {"a"})), 0);
    // With no members there is no lowest level to take; the result has to be 0 and not the
    // maximum.
    EXPECT_EQ(sm::collection_level(state, collection(5, 3, {})), 0);
}

TEST(SkillMasteryPoints, SpendingIsDerivedFromTheRecordAndAvailableNeverGoesNegative) {
    struct Case {
        const char *name;
        int64_t rank;
        Dict record;
        int64_t earned, spent, available;
    };
    // In the second case the two fire steps cost 30, the dropped page's step 10 and node 3 another
    // 10, so 50 of 1000 are spent. In the last one four fire steps cost 100 and two levels of node
    // 1 cost 20: 120 against 100 earned, which must show as 0 available and not as -20.
    const Case cases[] = {
        {"no record", 10, {}, 1000, 0, 1000},
        // Two fire steps (10 + 20), one level of node 3 (10); a page content dropped still counts its
        // steps, a node it dropped costs nothing it knows of.
        {"pages and nodes", 10, record_with(Dict{{"fire", 2}, {"ghost", 1}}, Dict{{"3", 1}, {"77", 5}}), 1000,
         40 + 10, 950},
        {"spent past earned", 1, record_with(Dict{{"fire", 4}}, Dict{{"1", 2}}), 100, 120, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MasteryGame mg(2, c.rank);
        // The case without a record leaves the key absent, as it is before the first purchase, and
        // does not write an empty record.
        if (!c.record.empty())
            mg.mastery(c.record);
        EXPECT_EQ(sm::points_earned(mg.db(), mg.state()), c.earned);
        EXPECT_EQ(sm::points_spent(mg.db(), mg.state()), c.spent);
        EXPECT_EQ(sm::points_available(mg.db(), mg.state()), c.available);
    }
    // An overspent record must also refuse the next purchase. Water's first step costs 10 and
    // nothing is available.
    MasteryGame poor(2, 1);
    poor.mastery(record_with(Dict{{"fire", 4}}, Dict{{"1", 2}}));
    EXPECT_EQ(message(sm::awaken(poor.g(), "water")), "Requires 10 Mastery points.");
}

TEST(SkillMasteryPages, AwakeningRefusesInOrderThenBuysTheNextStep) {
    struct Case {
        const char *name;
        int64_t rank;
        int64_t mf_a_rank;
        Dict record;
        const char *element;
        std::string refusal;
    };
    // The two fourth-step cases have points to spend, so it is the missing family that stops them.
    // The cases without a record also show that a refusal does not create one.
    const Case cases[] = {
        {"a page the content lacks", 2, 10, {}, "wind", "Unknown page."},
        {"mastery closed", 1, 10, {}, "fire", "Reach Rank 2 to open Mastery."},
        {"the last step reached", 2, 10, record_with(Dict{{"fire", 4}}), "fire",
         "This page is fully awakened."},
        {"points short", 2, 0, {}, "fire", "Requires 10 Mastery points."},
        // The fourth step asks for a whole family of the page; water's only family has one skill.
        {"no family equipped", 2, 10, record_with(Dict{{"fire", 3}}), "fire",
         "Equip every skill of one Fire family to face this awakening."},
        {"a page without a family", 2, 10, record_with(Dict{{"water", 3}}), "water",
         "Equip every skill of one Water family to face this awakening."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MasteryGame mg(c.rank, c.mf_a_rank);
        if (!c.record.empty())
            mg.mastery(c.record);
        // Taken after the case's record is in place, so the comparison below covers just what
        // awaken itself does.
        const std::string before = mg.printed();
        const Dict r = sm::awaken(mg.g(), c.element);
        EXPECT_FALSE(json::flag(r, "ok"));
        EXPECT_EQ(message(r), c.refusal);
        EXPECT_EQ(mg.printed(), before);
    }

    // The default game has rank 2 and 1000 points and no mastery record, so the first awakening
    // also has to create it.
    MasteryGame mg;
    Dict r = sm::awaken(mg.g(), "fire");
    EXPECT_TRUE(json::flag(r, "ok"));
    EXPECT_EQ(message(r), "Fire mastery · Awakening 1");
    r = sm::awaken(mg.g(), "fire");
    EXPECT_EQ(message(r), "Fire mastery · Awakening 2");
    // Fetched after both awakenings and not read again once the record is replaced further down,
    // since that replacement would invalidate the reference.
    const Dict &record = json::rec(mg.state(), sm::KEY);
    EXPECT_EQ(json::whole(record, "version"), 1);
    EXPECT_EQ(json::whole(record, "revision"), 2);
    EXPECT_EQ(sm::step(mg.db(), mg.state(), "fire"), 2);
    // The first step costs 10 and the second 20.
    EXPECT_EQ(sm::points_available(mg.db(), mg.state()), 1000 - 30);
    // A lower bound: at least one reported change per awakening, with room for further ones from
    // the same commit.
    EXPECT_GE(mg.f->rec.changed, 2);

    // With both skills of the fire family slotted the fourth step can be faced.
    mg.mastery(record_with(Dict{{"fire", 3}}));
    mg.slot({"mf_a", "mf_b"});
    // Stops here if slotting did not complete the family, because the awakening below would then
    // fail for a reason its message check hides.
    ASSERT_TRUE(sm::family_equipped(mg.g(), "fire"));
    EXPECT_EQ(message(sm::awaken(mg.g(), "fire")), "Fire mastery · Awakening 4");
}

TEST(SkillMasteryPages, AnAwakeningThatCannotBeSavedChangesNothing) {
    MasteryGame mg;
    const std::string before = mg.printed();
    // Set after the state is printed and directly ahead of awaken, so that the commit made by
    // awaken is the one that fails.
    mg.g().set_debug_fail_next_commit(true);
    const Dict r = sm::awaken(mg.g(), "fire");
    EXPECT_FALSE(json::flag(r, "ok"));
    EXPECT_EQ(message(r), "Mastery could not be saved. Nothing was spent.");
    EXPECT_EQ(mg.printed(), before);
    // The game had no record before, so undoing the awakening has to remove the key and not leave
    // an empty record behind.
    EXPECT_FALSE(mg.state().contains(sm::KEY));
}

TEST(SkillMasteryCombat, PagesAndFamiliesGiveTheStrongerFactor) {
    struct Case {
        const char *name;
        Dict record;
        const char *id;
        double damage;
        int64_t hits;
    };
    // The two damage factors are not multiplied: 1.5 from the page and 2.0 from the family give
    // 2.0, not 3.0. Hits come from the page alone, so a family without a page step still gives 1.
    // Node 4 is the family node covering mf_a and mf_b; mf_c shares the element but not the
    // family.
    const Case cases[] = {
        {"no record", {}, "mf_a", 1.0, 1},
        {"page step 1", record_with(Dict{{"fire", 1}}), "mf_c", 1.2, 1},
        // Page step 2 (1.5, 2 hits) under a family at step 3 (2.0).
        {"the family is stronger", record_with(Dict{{"fire", 2}}, Dict{{"4", 3}}), "mf_a", 2.0, 2},
        {"the family alone", record_with(Dict{}, Dict{{"4", 3}}), "mf_b", 2.0, 1},
        {"outside the family", record_with(Dict{{"fire", 2}}, Dict{{"4", 3}}), "mf_c", 1.5, 2},
        {"the page is stronger", record_with(Dict{{"fire", 4}}, Dict{{"4", 1}}), "mf_a", 3.0, 3},
        {"another element", record_with(Dict{{"fire", 4}}), "mw_a", 1.0, 1},
        {"a buff", record_with(Dict{{"fire", 4}}, Dict{{"4", 3}}), "mf_buff", 1.0, 1},
        // The test catalogue's rows write no effect: no damage skill for mastery.
        {"a row without effect", record_with(Dict{{"fire", 4}}), "skill_a", 1.0, 1},
    };
    MasteryGame mg;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one game, so the record of the case before has to go first; otherwise
        // "no record" would depend on the order of the cases.
        mg.g().state().erase(sm::KEY);
        if (!c.record.empty())
            mg.mastery(c.record);
        EXPECT_DOUBLE_EQ(sm::damage_multiplier(mg.db(), mg.state(), c.id), c.damage);
        EXPECT_EQ(sm::hits_multiplier(mg.db(), mg.state(), c.id), c.hits);
    }
}

TEST(SkillMasteryTree, GradesOpenByTheirHighestNodeAndNodesByTheirLinks) {
    MasteryGame mg;
    const ContentDB *db = mg.db();
    EXPECT_EQ(sm::grades(db), 2);
    EXPECT_TRUE(sm::grade_open(db, mg.state(), 1));
    // Every node of grade 1 but node 9 learned: grade 2 stays closed.
    mg.nodes(Dict{{"1", 1}, {"2", 1}, {"3", 1}, {"4", 1}, {"5", 1}, {"6", 1}});
    EXPECT_FALSE(sm::grade_open(db, mg.state(), 2));
    // The record now holds node 9 and nothing else. Grade 2 opens even so, which shows that the
    // lower nodes of grade 1 are not counted.
    mg.nodes(Dict{{"9", 1}});
    EXPECT_TRUE(sm::grade_open(db, mg.state(), 2));
    EXPECT_FALSE(sm::grade_open(db, mg.state(), 3)) << "no grade below holds a node";

    // Node 4 needs nodes 2 and 3.
    mg.nodes(Dict{{"1", 1}, {"2", 1}});
    // Just one of the two links is learned, and a node needs all of its links.
    EXPECT_FALSE(sm::node_open(db, mg.state(), 4));
    mg.nodes(Dict{{"1", 1}, {"2", 1}, {"3", 1}});
    EXPECT_TRUE(sm::node_open(db, mg.state(), 4));
    EXPECT_TRUE(sm::node_open(db, mg.state(), 9)) << "no links: open with its grade";

    // Grade 1 has no grade before it, yet below promotion rank 2 it stays closed, and its nodes
    // with it.
    MasteryGame closed(1);
    EXPECT_FALSE(sm::grade_open(db, closed.state(), 1));
    EXPECT_FALSE(sm::node_open(closed.db(), closed.state(), 1));
}

TEST(SkillMasteryTree, QuotesRefuseInOrder) {
    struct Case {
        const char *name;
        int64_t rank;
        int64_t mf_a_rank;
        Dict nodes;
        int64_t index;
        std::string reason;
    };
    // Some cases break two rules at once to fix the order of the checks. The closed-mastery case
    // is also at the node's maximum of 3, so rank is checked before level; the maximum case also
    // lacks points, so level is checked before price.
    const Case cases[] = {
        {"no such node", 2, 10, {}, 42, "Unknown node."},
        {"mastery closed", 1, 10, Dict{{"1", 3}}, 1, "Reach Rank 2 to open Mastery."},
        {"at its max, points short", 2, 0, Dict{{"1", 3}}, 1, "Maximum level"},
        {"grade closed", 2, 10, {}, 10, "Complete the previous grade first."},
        {"links unlearned", 2, 10, Dict{{"1", 1}}, 4, "Learn the linked nodes first."},
        {"points short", 2, 0, {}, 1, "Requires 10 Mastery points."},
        {"ready", 2, 10, Dict{{"1", 1}}, 1, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MasteryGame mg(c.rank, c.mf_a_rank);
        if (!c.nodes.empty())
            mg.nodes(c.nodes);
        const sm::Quote q = sm::node_quote(mg.db(), mg.state(), c.index);
        EXPECT_EQ(q.reason, c.reason);
        // ok and an empty reason have to agree, so a caller may go by either.
        EXPECT_EQ(q.ok, c.reason.empty());
    }
    MasteryGame mg;
    mg.nodes(Dict{{"1", 2}});
    const sm::Quote q = sm::node_quote(mg.db(), mg.state(), 1);
    EXPECT_EQ(q.level, 2);
    EXPECT_EQ(q.max, 3);
    // The price of the next level alone, not the sum for the two levels already bought.
    EXPECT_EQ(q.cost, 10);
    // Has to stop the test when no node was found, because the next line reads through it.
    ASSERT_TRUE(q.node);
    EXPECT_EQ(q.node->i, 1);
}

TEST(SkillMasteryTree, BuyingALevelPaysItsSealIntoACappedWallet) {
    struct Case {
        const char *name;
        int64_t index;
        int64_t held;
        const char *wallet;
        int64_t after;
        std::string text;
    };
    // At the cap, 999'999'999'990 + 50 would be 1'000'000'000'040; the wallet stops at
    // 1'000'000'000'000 while the message still names the full reward. A reward of 0 leaves the
    // wallet alone and is not mentioned.
    const Case cases[] = {
        {"a stat node", 1, 0, "diamond", 0, "Mastery node · Lv.2"},
        {"diamonds", 3, 7, "diamond", 57, "Mastery node · Lv.1 · +50 Diamonds"},
        {"another wallet by its id", 5, 0, "cinder", 3, "Mastery node · Lv.1 · +3 cinder"},
        {"at the cap", 3, 999'999'999'990, "diamond", 1'000'000'000'000,
         "Mastery node · Lv.1 · +50 Diamonds"},
        {"an amount of 0", 6, 7, "diamond", 7, "Mastery node · Lv.1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MasteryGame mg;
        // Node 1 is learned beforehand, which is all that nodes 3, 5 and 6 need to be bought. It
        // is also why buying node 1 here reaches level 2.
        mg.nodes(Dict{{"1", 1}});
        mg.g().state().rec_mut("wallets")[c.wallet] = c.held;
        const Dict r = sm::buy_node(mg.g(), c.index);
        EXPECT_TRUE(json::flag(r, "ok"));
        EXPECT_EQ(message(r), c.text);
        EXPECT_EQ(mg.wallet(c.wallet), c.after);
        // Node level and reward count as a single change: nodes() set revision 0, and one purchase
        // makes it 1.
        EXPECT_EQ(json::whole(json::rec(mg.state(), sm::KEY), "revision"), 1);
    }

    // Every level pays again; the first purchase makes the record and its nodes.
    MasteryGame mg;
    ASSERT_EQ(message(sm::buy_node(mg.g(), 1)), "Mastery node · Lv.1");
    EXPECT_EQ(sm::node_level(mg.db(), mg.state(), 1), 1);
    EXPECT_EQ(message(sm::buy_node(mg.g(), 3)), "Mastery node · Lv.1 · +50 Diamonds");
    EXPECT_EQ(message(sm::buy_node(mg.g(), 3)), "Mastery node · Lv.2 · +50 Diamonds");
    EXPECT_EQ(mg.wallet("diamond"), json::whole(json::rec(mg.state(), "wallets"), "diamond"));
    // Three levels were bought, one of node 1 and two of node 3, at 10 points each.
    EXPECT_EQ(sm::points_available(mg.db(), mg.state()), 1000 - 30);
}

TEST(SkillMasteryTree, APurchaseThatCannotBeSavedTakesBackItsSeal) {
    MasteryGame mg;
    mg.nodes(Dict{{"1", 1}});
    // A known balance other than 0 shows that the old amount is restored: 5 has to remain, neither
    // 55 nor 0.
    mg.g().state().rec_mut("wallets")["diamond"] = 5;
    const std::string before = mg.printed();
    mg.g().set_debug_fail_next_commit(true);
    const Dict r = sm::buy_node(mg.g(), 3);
    EXPECT_FALSE(json::flag(r, "ok"));
    EXPECT_EQ(message(r), "Mastery could not be saved. Nothing was spent.");
    EXPECT_EQ(mg.printed(), before);
    EXPECT_EQ(mg.wallet("diamond"), 5);
}

TEST(SkillMasteryStats, StatNodesAddTheirPercentToTheHero) {
    MasteryGame mg;
    // Node 1: attack 5 % a level; node 2: health 10 %; node 9 names no stat.
    mg.nodes(Dict{{"1", 3}, {"2", 2}, {"9", 1}, {"3", 4}});
    // Three levels of 5 make 15 and two levels of 10 make 20. The four levels of node 3, which
    // pays a reward, add to neither.
    const Dict totals = sm::tree_totals(mg.db(), mg.state());
    EXPECT_DOUBLE_EQ(json::num(totals, "attack_percent"), 15.0);
    EXPECT_DOUBLE_EQ(json::num(totals, "health_percent"), 20.0);
    // The totals carry a key for each of the seven stats, including those at 0.
    EXPECT_EQ(totals.size(), 7u);

    HeroStats stats;
    stats.attack = 200;
    stats.health = 1000;
    stats.inscription_hp_regen = 10;
    stats.inscription_gold = 0.5;
    // Attack becomes 200 * 1.15 = 230 and health 1000 * 1.2 = 1200. Health regeneration follows
    // the health percentage, 10 * 1.2 = 12, while the gold bonus stays at 0.5 because no gold node
    // is learned.
    sm::apply_stats(stats, mg.db(), mg.state());
    EXPECT_DOUBLE_EQ(stats.attack, 230.0);
    EXPECT_DOUBLE_EQ(stats.health, 1200.0);
    EXPECT_DOUBLE_EQ(stats.inscription_hp_regen, 12.0);
    EXPECT_DOUBLE_EQ(stats.inscription_gold, 0.5);
    EXPECT_DOUBLE_EQ(json::num(stats.mastery_tree, "attack_percent"), 15.0);

    // The other five stats go to their fractions.
    MasteryGame five;
    // These nodes count although node 9, which opens their grade, is not learned: apply_stats goes
    // by the levels in the record and does not check grades again. Totals are in percent and these
    // fields are fractions, so 8 percent is expected as 0.08.
    five.nodes(Dict{{"10", 2}, {"11", 1}, {"12", 1}, {"13", 2}, {"14", 1}});
    HeroStats s2;
    sm::apply_stats(s2, five.db(), five.state());
    EXPECT_DOUBLE_EQ(s2.inscription_gold, 0.08);
    EXPECT_DOUBLE_EQ(s2.inscription_xp, 0.04);
    EXPECT_DOUBLE_EQ(s2.witness_skill_damage, 0.03);
    EXPECT_DOUBLE_EQ(s2.orb_boss_damage, 0.04);
    EXPECT_DOUBLE_EQ(s2.orb_normal_damage, 0.01);

    // Family and seal nodes add nothing: the stats stay as they are and no totals are written.
    MasteryGame none;
    none.nodes(Dict{{"3", 2}, {"4", 1}});
    HeroStats same;
    same.attack = 200;
    sm::apply_stats(same, none.db(), none.state());
    EXPECT_DOUBLE_EQ(same.attack, 200.0);
    // Empty, and not seven zeros, when no stat node is learned.
    EXPECT_TRUE(same.mastery_tree.empty());
}

TEST(SkillMasteryStats, TheRecalculationAppliesTheTreeOnlyWhenMasteryIsOwned) {
    MasteryGame mg;
    mg.g().recalculate();
    // A copy, so that the second recalculation cannot change the values it is compared with.
    const HeroStats before = mg.g().hero_stats();
    EXPECT_TRUE(before.mastery_tree.empty());
    mg.nodes(Dict{{"1", 2}});
    // nodes() merely writes the record, so the recalculation has to be asked for here.
    mg.g().recalculate();
    const HeroStats after = mg.g().hero_stats();
    // Guards the division below.
    ASSERT_GT(before.attack, 0.0);
    // Later steps (promotion and the like) multiply too, so the share is what is compared.
    EXPECT_NEAR(after.attack / before.attack, 1.1, 1e-9);
    EXPECT_DOUBLE_EQ(json::num(after.mastery_tree, "attack_percent"), 10.0);
}

TEST(SkillMasteryValid, TheRecordsShapeAndBounds) {
    struct Case {
        const char *name;
        Value record;
        bool ok;
    };
    // Bounds come from the content where it still knows the entry: fire has 4 steps, so 5 is
    // refused, and node 1 ends at 3, so 4 is refused. Node 77 is unknown and has no such maximum,
    // but its key must still be a number, which "abc" is not.
    const Case cases[] = {
        {"a record", record_with(Dict{{"fire", 4}}, Dict{{"1", 3}}), true},
        {"whole reals", record_with(Dict{{"fire", 2.0}}, Dict{{"1", 1.0}}), true},
        // Content that no longer has a page or a node does not make the save unwritable.
        {"a page the content dropped", record_with(Dict{{"ghost", 1}}), true},
        {"a node the content dropped", record_with(Dict{}, Dict{{"77", 5}}), true},
        {"not a record", Value(5), false},
        {"version 2", Dict{{"version", 2}, {"revision", 0}, {"pages", Dict{}}}, false},
        {"no revision", Dict{{"version", 1}, {"pages", Dict{}}}, false},
        {"pages no record", Dict{{"version", 1}, {"revision", 0}, {"pages", List{}}}, false},
        {"a page at 1.5", record_with(Dict{{"fire", 1.5}}), false},
        {"a page past its steps", record_with(Dict{{"fire", 5}}), false},
        {"a node key abc", record_with(Dict{}, Dict{{"abc", 1}}), false},
        {"a node past its max", record_with(Dict{}, Dict{{"1", 4}}), false},
        {"a negative level", record_with(Dict{}, Dict{{"1", -1}}), false},
        {"nodes no record", Dict{{"version", 1}, {"revision", 0}, {"pages", Dict{}}, {"nodes", 3}}, false},
    };
    MasteryGame mg;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Dict state{{"level", 1}, {sm::KEY, c.record}};
        SaveCheck check;
        // The validator takes the steps of a page and the maximum of a node from this content.
        check.data = mg.db();
        EXPECT_EQ(sm::valid(state, check), c.ok);
    }
    SaveCheck check;
    check.data = mg.db();
    // A save that has never held a mastery record is valid.
    EXPECT_TRUE(sm::valid(Dict{{"level", 1}}, check));
}
