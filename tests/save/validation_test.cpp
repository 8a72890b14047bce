/*
 * Checks which save documents the game's saver accepts, what reason it gives for a refusal, and
 * what it writes into a document while judging it. `rules_root` prepares the catalogue once, and a
 * `Checker` makes a game on it and hands documents to that game's saver. In the table tests a
 * row's edit changes a fresh `small_state`, the document goes through `check`, and the verdict,
 * the reason or the changed document is compared. The expected reasons also pin the order of
 * judging: wallets come before features, and features before the core rules. The last test takes
 * the content away from parts of a running game and looks at the start-up errors too.
 */
#include "base/log.h"
#include "game/features.h"
#include "mantles/class_summons.h"
#include "mantles/seal_mantles.h"
#include "save/game_saver.h"
#include "save/validation.h"
#include "spirits/bound_lanterns.h"
#include "support/game_content.h"
#include "support/game_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

using namespace test_support;

namespace {

// The test catalogue plus what the core rules look up: an active and a passive skill with their rank
// limits, a talent node, a talisman and an offline cap.
fixture::Root &rules_root() {
    // The static makes the edits run on the first call, and later calls return the same root. A
    // test that changed these documents would change them for the tests that run after it in the
    // same process.
    static fixture::Root &root = fixture::kept_root([](fixture::Root &r) {
        game_content(r);
        // Appended to what `game_content` put there, so its own skills stay usable in the rows.
        // The limit of 5 on skill_01 is what the rank rows lean on: 4.5 passes and 6 is refused.
        List &skills = r.doc("data/skills.json")["skills"].as_array();
        skills.emplace_back(Dict{{"id", "skill_01"},
                                 {"prototype", true},
                                 {"kind", "active"},
                                 {"rank_max", 5},
                                 {"catalogue_element", "fire"}});
        // A known skill that is passive, so the `auto passive` row fails for its kind and not for
        // an unknown id. It has no rank_max.
        skills.emplace_back(Dict{
            {"id", "skill_02"}, {"prototype", true}, {"kind", "passive"}, {"catalogue_element", "water"}});
        // This assigns the whole list, where skills and items are appended to, so node_a is the
        // one node in the document. Its limit of 3 makes rank 4 the first whole rank refused.
        r.doc("data/skill_tree_nodes.json")["nodes"] =
            List{Dict{{"id", "node_a"}, {"prototype", true}, {"rank_max", 3}}};
        List &items = r.doc("data/items.json")["items"].as_array();
        // The talisman of the `equipped twice` row, which puts the same uid in two places.
        items.emplace_back(Dict{{"id", "item_t"},
                                {"prototype", true},
                                {"rarity", "common"},
                                {"slot", "talisman"},
                                {"sources", List{"forge"}},
                                {"level_min", 1},
                                {"level_max", 10}});
        // Pending seconds may reach this cap plus 604800, so 3600 + 604800 = 608400 is the highest
        // value kept as it is. A new cap here means new numbers in the pending rows.
        r.doc("data/balance.json")["offline"] = Dict{{"cap_seconds", 3600}};
        r.write();
    });
    return root;
}

// A plain item at level 1 with no upgrade or affixes, so a row can spoil one field and leave the
// rest valid. The uid is the letter i and a number, and `uid_counter` must be at least that
// number: rows that need to get past this rule set the counter as well.
Dict item(const char *uid, const char *id = "item_001") {
    return Dict{{"uid", uid},        {"item_id", id},   {"level", 1},      {"upgrade", 0},
                {"affixes", List{}}, {"locked", false}, {"spent_iron", 0}, {"spent_gold", 0}};
}

// One game with its own log sink, built on the shared catalogue. The fixture and the content
// database are made from the same pack, so both see the rules added above.
struct Checker {
    Checker() : f(nullptr, &rules_root().pack()) {
        data = std::make_shared<const ContentDB>(rules_root().pack());
        // The streamed message is evaluated only when the expectation fails, so `front()` is not
        // called on an empty list.
        EXPECT_TRUE(data->errors.empty()) << data->errors.front();
        game = f.make(data);
    }
    // Validates `doc` in place; the reason is kept in `reason`.
    bool check(Dict &doc, bool identity = false) {
        // The reason is read straight after the verdict, because it belongs to the saver's last
        // judgement. With `identity` true a missing `character_identity` is made from the
        // document's class and gender; with false it is a refusal.
        const bool ok = game->saver().valid_state(doc, identity);
        reason = game->saver().last_reject_reason();
        return ok;
    }
    // Declared first, so the sink exists before the fixture and the game are built and is
    // destroyed after them. Members are destroyed in reverse order, so the game also goes before
    // the content and the fixture it was made from.
    log_line::TestSink sink;
    GameFixture f;
    std::shared_ptr<const ContentDB> data;
    std::unique_ptr<GameState> game;
    std::string reason;
};

using Edit = std::function<void(Dict &)>;

} // namespace

TEST(Validation, NewCharacterPassesAndKeepsItsForm) {
    Checker c;
    Dict doc = small_state();
    // The check works on `doc` itself, so the slot floor read below is the one the check left
    // there, not the one `small_state` began with.
    ASSERT_TRUE(c.check(doc)) << c.reason;
    EXPECT_TRUE(c.reason.empty());
    EXPECT_EQ(json::whole(doc, "active_slot_floor"), 3) << "raised to the three slots level 1 owns";
}

// One row per core rule: the edit that breaks it and the start of its reason, which must name the rule.
TEST(Validation, EachCoreRuleRejectsWithItsReason) {
    // `exact` comes last and defaults to false, so a row can leave it out and have its reason
    // compared as a prefix.
    struct Row {
        const char *name;
        Edit edit;
        const char *reason; // a prefix; the whole reason when `exact`
        bool exact = false;
    };
    const std::vector<Row> rows = {
        {"pending essence",
         [](Dict &d) {
             // Essence must be a whole number. The record also lacks gold, yet the reason names
             // the essence, so essence is judged before gold.
             d["offline_pending"] = Dict{{"essence_pale", 1.5}};
         },
         "offline_pending.essence_pale"},
        {"acquisition",
         [](Dict &d) {
             d["skill_acquisition"] = Dict{{"version", 2}};
         },
         "skill_acquisition"},
        {"acquisition grant",
         [](Dict &d) {
             d["skill_acquisition"] =
                 Dict{{"version", 1}, {"cards", Dict{}}, {"claimed", List{"region2_skill_19_v1"}}};
         },
         "skill_acquisition"},
        {"acquisition cards",
         [](Dict &d) {
             d["skill_acquisition"] =
                 Dict{{"version", 1}, {"cards", Dict{{"skill_01", 1000001}}}, {"claimed", List{}}};
         },
         "skill_acquisition"},
        {"auto passive",
         [](Dict &d) {
             // The entry has the right shape, and the skill exists. What fails is that skill_02 is
             // passive.
             d["skill_auto"] = Dict{{"skill_02", Dict{{"enabled", true}, {"priority", 50}}}};
         },
         "skill_auto"},
        {"auto priority",
         [](Dict &d) {
             d["skill_auto"] = Dict{{"skill_01", Dict{{"enabled", true}, {"priority", 100}}}};
         },
         "skill_auto"},
        {"auto third key",
         [](Dict &d) {
             // Enabled and priority are valid here, so the extra key alone causes the refusal: an
             // entry holds exactly those two.
             d["skill_auto"] = Dict{{"skill_01", Dict{{"enabled", true}, {"priority", 5}, {"x", 1}}}};
         },
         "skill_auto"},
        {"identity gender", [](Dict &d) { d["character_identity"].get_object()["gender"] = "male"; },
         "character_identity.gender"},
        {"identity tier",
         [](Dict &d) { d["character_identity"].get_object()["origin_root_class_id"] = "class_warden"; },
         "character_identity.origin_root_class_id"},
        {"types record", [](Dict &d) { d["training"] = List{}; }, "training: must be a record"},
        {"types list", [](Dict &d) { d["first_clears"] = Dict{}; }, "first_clears: must be a list"},
        {"types slots", [](Dict &d) { d["skill_slots"] = "skill_01"; }, "skill_slots must be an array", true},
        {"types number", [](Dict &d) { d["last_seen"] = "now"; }, "last_seen: must be a number"},
        {"class", [](Dict &d) { d["class_id"] = "class_nobody"; }, "class_id"},
        {"gender",
         [](Dict &d) {
             // The identity's copy is changed along with it. With `gender` alone changed the two
             // would disagree, and the reason would be the one for `character_identity.gender`,
             // which does not start with the expected text.
             d["gender"] = "other";
             d["character_identity"].get_object()["gender"] = "other";
         },
         "gender"},
        {"identity root", [](Dict &d) { d["class_id"] = "class_ashen"; },
         "character_identity.origin_root_class_id: must be the root"},
        {"level", [](Dict &d) { d["level"] = 1.5; }, "level"},
        {"level limit", [](Dict &d) { d["level"] = 1'000'001; }, "level"},
        {"level zero", [](Dict &d) { d["level"] = 0; }, "level: must be a whole number from 1 to 1000000",
         true},
        {"highest", [](Dict &d) { d["highest_stage"] = 21; }, "highest_stage"},
        {"gold", [](Dict &d) { d["gold"] = -1.0; }, "gold"},
        {"xp", [](Dict &d) { d["xp"] = 2e300; }, "xp"},
        {"ash iron", [](Dict &d) { d["ash_iron"] = 2e15; }, "ash_iron"},
        {"uid counter", [](Dict &d) { d["uid_counter"] = -1; }, "uid_counter"},
        {"selected past best", [](Dict &d) { d["selected_stage"] = 3; }, "selected_stage"},
        {"selected zero", [](Dict &d) { d["selected_stage"] = 0; }, "selected_stage"},
        {"selected two past best",
         [](Dict &d) {
             // The selected stage may be at most one past the best: with a best of 4, stage 5
             // passes in the boundary test and 6 is refused here. The first clears are filled in
             // to match the best stage of 4.
             d["highest_stage"] = 4;
             d["selected_stage"] = 6;
             d["first_clears"] = List{1, 2, 3, 4};
         },
         "selected_stage: must be an existing stage up to one past highest_stage", true},
        {"switch", [](Dict &d) { d["auto_forge"] = 1; }, "auto_forge: must be a bool"},
        {"settings sound", [](Dict &d) { d["settings"].get_object().erase("sound"); }, "settings.sound"},
        {"settings scientific", [](Dict &d) { d["settings"].get_object()["scientific_numbers"] = "yes"; },
         "settings.scientific_numbers must be a bool", true},
        {"settings fps", [](Dict &d) { d["settings"].get_object()["fps"] = 45; }, "settings.fps"},
        {"pity", [](Dict &d) { d["pity"].get_object()["epic"] = 61; }, "pity.epic"},
        {"forge timer", [](Dict &d) { d["forge_timer"] = 2.5; }, "forge_timer"},
        {"rng text", [](Dict &d) { d["rng_state"] = "12a"; }, "rng_state"},
        {"rng number", [](Dict &d) { d["rng_state"] = 12; }, "rng_state"},
        {"slots repeated",
         [](Dict &d) {
             // Empty slots may repeat, as other rows show with several of them, but a skill may
             // sit in one slot only.
             d["skill_slots"] = List{"skill_01", "", "skill_01"};
         },
         "skill_slots"},
        {"slots unknown", [](Dict &d) { d["skill_slots"] = List{"skill_zz"}; }, "skill_slots"},
        {"slots eleven", [](Dict &d) { d["skill_slots"] = List(11, Value("")); }, "skill_slots"},
        {"floor", [](Dict &d) { d["active_slot_floor"] = 11; }, "active_slot_floor"},
        {"capacity",
         [](Dict &d) {
             // The character owns three slots, so a skill in the fourth is out of reach. The
             // document still carries its `active_slot_floor`; when that key is missing the same
             // slots pass, because the floor is then derived from them.
             d["skill_slots"] = List{"", "", "", "skill_01"};
         },
         "skill_slots: must be empty"},
        {"ranks unknown",
         [](Dict &d) {
             d["skill_ranks"] = Dict{{"skill_zz", 1}};
         },
         "skill_ranks.skill_zz"},
        {"ranks max",
         [](Dict &d) {
             d["skill_ranks"] = Dict{{"skill_01", 6}};
         },
         "skill_ranks.skill_01"},
        {"ranks default max",
         [](Dict &d) {
             // skill_a is a skill this file does not add. Rank 11 is refused where rank 10 passes
             // in the boundary test.
             d["skill_ranks"] = Dict{{"skill_a", 11}};
         },
         "skill_ranks.skill_a"},
        {"first clears",
         [](Dict &d) {
             d["first_clears"] = List{1, 0};
         },
         "first_clears"},
        {"first clears past", [](Dict &d) { d["first_clears"] = List{21}; }, "first_clears"},
        {"first clears in part",
         [](Dict &d) {
             d["first_clears"] = List{1, 2.5};
         },
         "first_clears"},
        {"first clears past as a large number", [](Dict &d) { d["first_clears"] = List{uint64_t(1) << 63}; },
         "first_clears"},
        {"sample",
         [](Dict &d) {
             // The best stage is raised to 2 so that the sample's stage is within it, which leaves
             // the zero duration as the fault.
             d["highest_stage"] = 2;
             d["samples"] = List{
                 Dict{{"stage", 2}, {"seconds", 0.0}, {"gold", 1}, {"ash_iron", 1}, {"build_hash", "h"}}};
         },
         "samples.seconds"},
        {"sample stage",
         [](Dict &d) {
             d["samples"] =
                 List{Dict{{"stage", 25}, {"seconds", 1}, {"gold", 1}, {"ash_iron", 1}, {"build_hash", "h"}}};
         },
         "samples.stage"},
        {"pending gold",
         [](Dict &d) {
             // Gold is required in a pending record and is not filled in when absent.
             d["offline_pending"] = Dict{{"ash_iron", 0}, {"seconds", 10}};
         },
         "offline_pending.gold"},
        {"pending seconds",
         [](Dict &d) {
             // Negative seconds are refused, while seconds above the upper bound are lowered to
             // it.
             d["offline_pending"] = Dict{{"gold", 1.0}, {"ash_iron", 0}, {"seconds", -1}};
         },
         "offline_pending.seconds"},
        {"item unknown", [](Dict &d) { d["inventory"] = List{item("i1", "item_zz")}; }, "inventory: item_id"},
        {"item level",
         [](Dict &d) {
             Dict i = item("i1");
             i["level"] = 11;
             d["inventory"] = List{i};
             d["uid_counter"] = 1;
         },
         "inventory: level"},
        {"item upgrade",
         [](Dict &d) {
             Dict i = item("i1");
             i["upgrade"] = 11.5;
             d["inventory"] = List{i};
             d["uid_counter"] = 1;
         },
         "inventory: upgrade"},
        {"item affixes",
         [](Dict &d) {
             Dict i = item("i1");
             i["affixes"] = List{Dict{{"id", "a"}, {"value", 1}}, Dict{{"id", "a"}, {"value", 2}}};
             d["inventory"] = List{i};
             d["uid_counter"] = 1;
         },
         "inventory: every affix"},
        {"item uid form", [](Dict &d) { d["inventory"] = List{item("x1")}; }, "inventory: uid"},
        {"shared uid",
         [](Dict &d) {
             // Uids are unique across both lists together, not within each one. The reason names
             // `overflow_items`, where the second use is found.
             d["inventory"] = List{item("i1")};
             d["overflow_items"] = List{item("i1")};
             d["uid_counter"] = 1;
         },
         "overflow_items: uid i1 is used twice"},
        {"uid counter behind",
         [](Dict &d) {
             // The counter has to reach the highest number in use. For i12 a counter of 11 is one
             // short, and 12 passes in the boundary test.
             d["inventory"] = List{item("i12")};
             d["uid_counter"] = 11;
         },
         "uid_counter: must reach"},
        {"training",
         [](Dict &d) {
             d["training"] = Dict{{"attack", 1}};
         },
         "training"},
        {"training cap",
         [](Dict &d) {
             // One past the cap for crit_chance: 1000 passes in the boundary test.
             d["training"] = Dict{{"attack", 1}, {"health", 1}, {"crit_chance", 1001}};
         },
         "training"},
        {"training defense",
         [](Dict &d) {
             // Three keys, as many as a valid record has, but defense stands where crit_chance
             // belongs. Counting the keys would not be enough to catch it.
             d["training"] = Dict{{"attack", 1}, {"health", 1}, {"defense", 1}};
         },
         "training"},
        {"equipped keys", [](Dict &d) { d["equipped"].get_object()["ring"] = ""; }, "equipped: must hold"},
        {"equipped overflow",
         [](Dict &d) {
             // The item is valid and the counter covers its uid, but it lies in the overflow list.
             // Worn items must be in the inventory.
             d["overflow_items"] = List{item("i1")};
             d["uid_counter"] = 1;
             d["equipped"].get_object()["weapon"] = "i1";
         },
         "equipped.weapon"},
        {"equipped slot",
         [](Dict &d) {
             // The uid is found in the inventory, so what is left to fail is the slot of item_009,
             // which is not the weapon's.
             d["inventory"] = List{item("i1", "item_009")};
             d["uid_counter"] = 1;
             d["equipped"].get_object()["weapon"] = "i1";
         },
         "equipped.weapon"},
        {"equipped twice",
         [](Dict &d) {
             // A talisman in the armor slot also breaks the slot rule, but the expected reason is
             // the double use, so that must be reported ahead of the wrong slot.
             d["inventory"] = List{item("i1", "item_t")};
             d["uid_counter"] = 1;
             d["equipped"].get_object()["talisman"] = "i1";
             d["equipped"].get_object()["armor"] = "i1";
         },
         "equipped.talisman: is worn twice"},
        {"tree unknown",
         [](Dict &d) {
             // An unknown node is refused even at rank 0, where it would give the character
             // nothing.
             d["tree_ranks"] = Dict{{"node_zz", 0}};
         },
         "tree_ranks.node_zz"},
        {"tree max",
         [](Dict &d) {
             d["tree_ranks"] = Dict{{"node_a", 4}};
         },
         "tree_ranks.node_a"},
    };
    // A new document for each row is needed because the check writes into it, and a new Checker
    // keeps log lines from earlier rows from satisfying the sink's test.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Checker c;
        Dict doc = small_state();
        row.edit(doc);
        EXPECT_FALSE(c.check(doc));
        if (row.exact)
            EXPECT_EQ(c.reason, row.reason);
        else
            EXPECT_TRUE(c.reason.starts_with(row.reason)) << c.reason;
        // The log line must carry the same full reason that the saver returns, also in rows where
        // the reason itself is compared by prefix.
        EXPECT_TRUE(c.sink.contains("Save candidate rejected: " + c.reason));
    }
}

// Values at the edges of the rules that must pass, with what the check leaves in the document.
TEST(Validation, BoundaryValuesPassAndNormalise) {
    // `after` is null in rows where passing is all that matters, and the loop skips it then.
    struct Row {
        const char *name;
        Edit edit;
        std::function<void(const Dict &)> after;
    };
    const std::vector<Row> rows = {
        {"wallet at cap", [](Dict &d) { d["wallets"].get_object()["tickets"] = int64_t(1'000'000'000'000); },
         nullptr},
        {"fps real", [](Dict &d) { d["settings"].get_object()["fps"] = 60.0; }, nullptr},
        {"fps thirty", [](Dict &d) { d["settings"].get_object()["fps"] = 30.9; }, nullptr},
        {"defaults",
         [](Dict &d) {
             // All three keys may be missing from a save. The check adds them in their empty form,
             // so code that runs later can rely on them being there.
             d.erase("skill_acquisition");
             d.erase("skill_auto");
             d.erase("overflow_items");
         },
         [](const Dict &d) {
             EXPECT_EQ(json::print_sorted(d.at("skill_acquisition")).text,
                       R"({"cards":{},"claimed":[],"version":1})");
             EXPECT_TRUE(json::rec(d, "skill_auto").empty() && d.at("skill_auto").is_object());
             EXPECT_TRUE(d.at("overflow_items").is_array());
         }},
        {"derived floor",
         [](Dict &d) {
             // Without the key the floor comes from the slots in use: the skill is in the fourth
             // slot, so the floor becomes 4, above the three that level 1 owns.
             d.erase("active_slot_floor");
             d["skill_slots"] = List{"", "", "", "skill_01"};
         },
         [](const Dict &d) { EXPECT_EQ(json::whole(d, "active_slot_floor"), 4); }},
        {"floor from a retired loadout",
         [](Dict &d) {
             // Loadouts count towards a missing floor. Loadout a has a skill in its fifth slot,
             // which gives 5. Loadout b reaches the seventh slot, but its unknown skill_zz rules
             // the whole loadout out, so the floor is 5 and not 7. The key is removed once it has
             // been used.
             d.erase("active_slot_floor");
             d["loadouts"] =
                 Dict{{"a", Dict{{"skill_slots", List{"", "", "", "", "skill_01"}}}},
                      {"b", Dict{{"skill_slots", List{"skill_zz", "", "", "", "", "", "skill_01"}}}}};
         },
         [](const Dict &d) {
             EXPECT_EQ(json::whole(d, "active_slot_floor"), 5)
                 << "the loadout with an unknown skill counts for nothing";
             EXPECT_FALSE(d.contains("loadouts"));
         }},
        {"uid counter level",
         [](Dict &d) {
             d["inventory"] = List{item("i12")};
             d["uid_counter"] = 12;
         },
         nullptr},
        {"signed rng", [](Dict &d) { d["rng_state"] = "+42"; }, nullptr},
        {"rng lowest", [](Dict &d) { d["rng_state"] = "-9223372036854775808"; }, nullptr},
        {"ash iron above the currency cap", [](Dict &d) { d["ash_iron"] = 2e12; }, nullptr},
        {"level at its limit", [](Dict &d) { d["level"] = 1'000'000; }, nullptr},
        {"pity at its bound",
         [](Dict &d) {
             // The bound is inclusive: 60 passes here, and 61 is refused for epic in the table
             // above.
             d["pity"] = Dict{{"rare", 60}, {"epic", 60}};
         },
         nullptr},
        {"training at its caps",
         [](Dict &d) {
             d["training"] = Dict{{"attack", 2'275'000}, {"health", 0}, {"crit_chance", 1000}};
         },
         nullptr},
        {"selected one past best",
         [](Dict &d) {
             d["highest_stage"] = 4;
             d["selected_stage"] = 5;
             d["first_clears"] = List{1, 2, 3, 4};
         },
         nullptr},
        {"full pending",
         [](Dict &d) {
             // Every value here must survive together, among them the full 608400 seconds. Gold
             // may go far beyond the range of a 64-bit integer, so it cannot be held to
             // whole-number limits.
             d["offline_pending"] = Dict{{"gold", 1e300},
                                         {"ash_iron", 5},
                                         {"seconds", 3600 + 604800},
                                         {"xp", 1e15},
                                         {"essence_pale", 3}};
         },
         nullptr},
        {"pending seconds past a smaller cap are lowered",
         [](Dict &d) {
             // 608401 seconds is one too many. The save still loads, with the value lowered to
             // 608400, so a cap that has shrunk since the save was written does not make it
             // unreadable.
             d["offline_pending"] = Dict{{"gold", 1.0}, {"ash_iron", 0}, {"seconds", 3600 + 604800 + 1}};
         },
         [](const Dict &d) {
             EXPECT_EQ(json::whole(json::rec(d, "offline_pending"), "seconds"), 3600 + 604800);
         }},
        {"ranks within",
         [](Dict &d) {
             // Ranks need not be whole: 4.5 lies under the limit of 5. Rounding or refusing
             // fractions here would turn away saves that pass now.
             d["skill_ranks"] = Dict{{"skill_01", 4.5}, {"skill_a", 10}};
         },
         nullptr},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Checker c;
        Dict doc = small_state();
        row.edit(doc);
        EXPECT_TRUE(c.check(doc)) << c.reason;
        // The expectation above does not stop the row, so after a refusal this still runs, on a
        // document that may be only partly normalised.
        if (row.after)
            row.after(doc);
    }
}

// Wallet amounts are whole numbers from 0 to 1000000000000, both ends included. The type counts as
// well: the text "3" and the value true are refused, not converted.
TEST(Validation, WalletsTable) {
    for (const auto &[value, ok] : std::vector<std::pair<Value, bool>>{{1.5, false},
                                                                       {-1, false},
                                                                       {int64_t(1'000'000'000'001), false},
                                                                       {int64_t(1'000'000'000'000), true},
                                                                       {"3", false},
                                                                       {true, false}}) {
        SCOPED_TRACE(json::print(value).text);
        Checker c;
        Dict doc = small_state();
        doc["wallets"].get_object()["keys"] = value;
        EXPECT_EQ(c.check(doc), ok) << c.reason;
        if (!ok) {
            EXPECT_TRUE(c.reason.starts_with("wallets.keys")) << c.reason;
        }
    }
}

TEST(Validation, OldIdentityIsMadeOnlyWhenAllowed) {
    Checker c;
    Dict without = small_state();
    without.erase("character_identity");
    // Copied before the first check, so the second starts from a document that no check has
    // touched.
    Dict allowed = without;
    // The flag defaults to false, and a missing identity is then reported in the same words as one
    // of the wrong type.
    EXPECT_FALSE(c.check(without));
    EXPECT_EQ(c.reason, "character_identity: must be a record");
    ASSERT_TRUE(c.check(allowed, true)) << c.reason;
    EXPECT_EQ(json::print_sorted(allowed.at("character_identity")).text,
              R"({"gender":"female","origin_root_class_id":"class_muhurcu"})");
    Dict warden = small_state();
    warden.erase("character_identity");
    // class_warden is not a starting class, so the identity must name the root it grew from,
    // class_muhurcu, and not the class the document holds.
    warden["class_id"] = "class_warden";
    ASSERT_TRUE(c.check(warden, true)) << c.reason;
    EXPECT_EQ(json::text(json::rec(warden, "character_identity"), "origin_root_class_id"), "class_muhurcu");
}

// Reasons are compared whole here, unlike in the core table. Several features give just their key
// as the reason, so a longer text would fail these rows.
TEST(Validation, FeatureReasonsAndOrder) {
    struct Row {
        const char *name;
        Edit edit;
        const char *reason;
    };
    const std::vector<Row> rows = {
        {"share version",
         [](Dict &d) {
             d["share_reward"] = Dict{{"version", 2}, {"claimed", true}};
         },
         "share_reward"},
        {"share claimed",
         [](Dict &d) {
             // The number 1 does not stand in for true: `claimed` has to be a bool.
             d["share_reward"] = Dict{{"version", 1}, {"claimed", 1}};
         },
         "share_reward"},
        {"discord", [](Dict &d) { d["discord_reward"] = List{}; }, "discord_reward"},
        {"monthly", [](Dict &d) { d["monthly_event"] = 3; }, "monthly_event"},
        {"brands", [](Dict &d) { d["skill_brands"] = "x"; }, "skill_brands"},
        // Two failing validators: the earlier in the table speaks.
        {"earlier wins",
         [](Dict &d) {
             // The edit spoils skill_brands first, but the validators' own order decides, and
             // discord_reward comes earlier in it.
             d["skill_brands"] = "x";
             d["discord_reward"] = List{};
         },
         "discord_reward"},
        {"feature before core",
         [](Dict &d) {
             // Both values are wrong. The feature's reason is expected, so the core rule for gold
             // has not been reached.
             d["gold"] = -1.0;
             d["monthly_event"] = 3;
         },
         "monthly_event"},
        {"wallets before features",
         [](Dict &d) {
             // The wallet is judged before the features get their turn, so the wrong share_reward
             // goes unmentioned.
             d["wallets"].get_object()["diamond"] = -1;
             d["share_reward"] = 1;
         },
         "wallets.diamond: must be a whole number from 0 to 1000000000000"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Checker c;
        Dict doc = small_state();
        row.edit(doc);
        EXPECT_FALSE(c.check(doc));
        EXPECT_EQ(c.reason, row.reason);
    }
    // Adding or removing a validator fails this line, and the number has to be changed with it.
    EXPECT_EQ(feature_validator_count(), 58);
}

// A feature listed twice, or two features sharing a key, would judge one sub-state twice.
TEST(Validation, FeatureListNamesEachKeyOnce) {
    std::set<std::string_view> keys;
    for (const SavedFeature &feature : shipped_features().saved) {
        // `insert` reports false in `second` when the key is already in the set, so a repeated key
        // fails under its own name and the loop goes on to the rest.
        EXPECT_TRUE(keys.insert(feature.key).second) << feature.key;
        EXPECT_NE(feature.valid, nullptr) << feature.key;
    }
}

// The validators built in full, and the checks a validator makes besides its own key.
TEST(Validation, BuiltValidatorsAndTheirWalletChecks) {
    // The empty default lets passing rows leave the reason out; it is compared only for rows that
    // must be refused.
    struct Row {
        const char *name;
        Edit edit;
        bool ok;
        const char *reason = "";
    };
    // Some validators look past their own key. A save without diamond is refused by quest_summon,
    // whose reason names the wallet, so erasing a currency can fail in a feature that seems
    // unrelated.
    const std::vector<Row> rows = {
        {"share ok",
         [](Dict &d) {
             d["share_reward"] = Dict{{"version", 1}, {"claimed", false}};
         },
         true},
        {"patch notes text", [](Dict &d) { d["patch_notes_seen"] = "1.2"; }, true},
        {"patch notes number", [](Dict &d) { d["patch_notes_seen"] = 12; }, false,
         "patch_notes_seen: must be text"},
        {"attendance ok",
         [](Dict &d) {
             // 20 is the highest count accepted, since 21 is refused in the next row. The day may
             // be negative.
             d["attendance"] = Dict{{"claimed", 20}, {"last_day", -3}};
         },
         true},
        {"attendance claimed",
         [](Dict &d) {
             d["attendance"] = Dict{{"claimed", 21}, {"last_day", 1}};
         },
         false, "attendance: claimed"},
        {"attendance day",
         [](Dict &d) {
             d["attendance"] = Dict{{"claimed", 2}};
         },
         false, "attendance: last_day"},
        {"raven ok",
         [](Dict &d) {
             // `until` may be 0 but not negative, and `n` may not be 0, as the two rows after this
             // show.
             d["raven_errands"] = Dict{{"n", 31}, {"until", 0}, {"arrive", 5}, {"revision", 2}};
         },
         true},
        {"raven n",
         [](Dict &d) {
             d["raven_errands"] = Dict{{"n", 0}, {"until", 0}, {"arrive", 5}, {"revision", 2}};
         },
         false, "raven_errands: n"},
        {"raven negative",
         [](Dict &d) {
             d["raven_errands"] = Dict{{"n", 3}, {"until", -1}, {"arrive", 5}, {"revision", 2}};
         },
         false, "raven_errands: until"},
        {"companion stone", [](Dict &d) { d["wallets"].get_object()["tidestone"] = 2e13; }, false,
         "wallets.tidestone"},
        {"hollow jade at the oath bound",
         [](Dict &d) { d["wallets"].get_object()["hollow_jade"] = int64_t(1'000'000'000'000); }, true},
        {"class ticket", [](Dict &d) { d["wallets"].get_object()["class_ticket"] = 7; }, true},
        {"diamond missing", [](Dict &d) { d["wallets"].get_object().erase("diamond"); }, false,
         "quest_summon: wallets.diamond"},
        {"field cycle xp",
         [](Dict &d) {
             d["field_cycle"] = Dict{{"xp_paid", 1.5}};
         },
         false, "field_cycle: xp_paid"},
        {"field cycle gold",
         [](Dict &d) {
             d["field_cycle"] = Dict{{"gold_paid", -1}};
         },
         false, "field_cycle: gold_paid"},
        {"field cycle ok",
         [](Dict &d) {
             // The two amounts follow different rules: xp_paid must be whole, while gold_paid may
             // be as large as 1e200 but not negative.
             d["field_cycle"] = Dict{{"xp_paid", 1e15}, {"gold_paid", 1e200}};
         },
         true},
        {"summon milestones",
         [](Dict &d) {
             // The weapon list holds seven flags and the accessory list eight, and the reason must
             // name the weapon list.
             d["reference_summon_milestones"] = Dict{{"version", 1},
                                                     {"revision", 0},
                                                     {"weapon", List(7, Value(false))},
                                                     {"accessory", List(8, Value(false))}};
         },
         false, "reference_summon_milestones: weapon"},
        {"unbuilt feature of the wrong type", [](Dict &d) { d["runes"] = List{}; }, false,
         "runes: must be a record"},
        {"sealed shrine's empty record",
         [](Dict &d) {
             d["sealed_shrine"] = Dict{{"version", 1}, {"revision", 0}, {"statues", Dict{}}};
         },
         true},
        {"sealed shrine without its version",
         [](Dict &d) {
             // A record that is present must carry its version. Unknown content is refused, not
             // taken for an empty shrine.
             d["sealed_shrine"] = Dict{{"anything", 1}};
         },
         false, "sealed_shrine: version must be 1"},
        {"adventure", [](Dict &d) { d["adventure"] = 1; }, false, "adventure: must be a record"},
        {"chronicle", [](Dict &d) { d["chronicle"] = "x"; }, false, "chronicle: must be a record"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Checker c;
        Dict doc = small_state();
        row.edit(doc);
        EXPECT_EQ(c.check(doc), row.ok) << c.reason;
        if (!row.ok) {
            EXPECT_TRUE(c.reason.starts_with(row.reason)) << c.reason;
        }
    }
}

// Numbers from a hostile file never overflow a conversion: each is refused with a reason naming it.
TEST(Validation, HostileNumbersAreRefusedByName) {
    struct Row {
        const char *name;
        Edit edit;
        const char *reason;
    };
    // Converting a double such as 1e300 to an integer type that cannot hold it is undefined in
    // C++, so the range has to be tested on the double before any conversion. A rule that converts
    // first may pass or fail these rows by chance.
    const std::vector<Row> rows = {
        {"long rng", [](Dict &d) { d["rng_state"] = "99999999999999999999"; }, "rng_state"},
        {"rng just past", [](Dict &d) { d["rng_state"] = "9223372036854775808"; }, "rng_state"},
        {"thirty-digit uid",
         [](Dict &d) {
             // Thirty digits do not fit in 64 bits. The counter is set high so that the refusal
             // has to come from reading the uid, not from comparing it with the counter.
             d["inventory"] = List{item("i123456789012345678901234567890")};
             d["uid_counter"] = 1e15;
         },
         "inventory: uid"},
        {"uid past the bound",
         [](Dict &d) {
             // This number fits in 64 bits but is one past 1e15. The reason must still be the
             // uid's own, not that the counter fails to reach it.
             d["inventory"] = List{item("i1000000000000001")};
             d["uid_counter"] = 1e15;
         },
         "inventory: uid"},
        {"huge rank",
         [](Dict &d) {
             d["skill_ranks"] = Dict{{"skill_01", 1e300}};
         },
         "skill_ranks.skill_01"},
        {"huge tree rank",
         [](Dict &d) {
             // A huge negative value, so the lower end of the range is tested before converting as
             // well.
             d["tree_ranks"] = Dict{{"node_a", -1e300}};
         },
         "tree_ranks.node_a"},
        {"huge selected stage", [](Dict &d) { d["selected_stage"] = 1e300; }, "selected_stage"},
        {"huge highest stage", [](Dict &d) { d["highest_stage"] = 1e300; }, "highest_stage"},
        {"huge level", [](Dict &d) { d["level"] = 1e300; }, "level"},
        {"huge floor", [](Dict &d) { d["active_slot_floor"] = 9e18; }, "active_slot_floor"},
        {"huge upgrade",
         [](Dict &d) {
             Dict i = item("i1");
             i["upgrade"] = 1e300;
             d["inventory"] = List{i};
             d["uid_counter"] = 1;
         },
         "inventory: upgrade"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Checker c;
        Dict doc = small_state();
        row.edit(doc);
        EXPECT_FALSE(c.check(doc));
        EXPECT_TRUE(c.reason.starts_with(row.reason)) << c.reason;
    }
}

// A refusal does not undo what the check has written. The missing `skill_auto` is filled in before
// gold is found to be negative, so a caller that needs the document as it was must keep a copy.
TEST(Validation, CandidateThatFailsPartWayKeepsEarlierNormalisations) {
    Checker c;
    Dict doc = small_state();
    doc.erase("skill_auto");
    doc["gold"] = -1.0;
    EXPECT_FALSE(c.check(doc));
    EXPECT_TRUE(doc.contains("skill_auto"));
}

TEST(Validation, UnconfiguredContentIsAStartUpErrorNotARejection) {
    Checker c;
    // A null document stands for content that could not be loaded; the path is what the error text
    // shows. This changes the part inside this Checker's game, not the shared catalogue.
    c.game->part<ClassSummons>().configure(nullptr, "data/progression/class_summons.json");
    const std::vector<std::string> errors = c.game->content_errors();
    // An assertion that stops the test, because the next line reads the first element.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Class summons content could not be loaded: data/progression/class_summons.json");
    Dict without = small_state();
    EXPECT_TRUE(c.check(without)) << "a save without the key stays loadable";
    Dict with = small_state();
    // With its content missing the part cannot judge its own record, so the save is refused
    // instead of the record being dropped or accepted unread.
    with["class_summons"] = Dict{{"version", 1}};
    EXPECT_FALSE(c.check(with));
    EXPECT_EQ(c.reason, "class_summons: its content did not load");
    // Errors add up across parts: these two and the class summons make three.
    c.game->part<SealMantles>().configure(nullptr, "mantles");
    c.game->part<BoundLanterns>().configure(nullptr, "lanterns");
    EXPECT_EQ(c.game->content_errors().size(), 3u);
    Dict mantles = small_state();
    // Even an empty record is refused. What matters is that the key is present, not what it holds.
    mantles["seal_mantles"] = Dict{};
    EXPECT_FALSE(c.check(mantles));
    EXPECT_EQ(c.reason, "seal_mantles: its content did not load");
    const Value document = test_support::shipped_document("data/progression/class_summons.json");
    // Configuring again with a real document clears this part's error and leaves the other two, so
    // the count goes from 3 to 2.
    c.game->part<ClassSummons>().configure(&document, "data/progression/class_summons.json");
    EXPECT_EQ(c.game->content_errors().size(), 2u) << "a sound document is configured again";
}
