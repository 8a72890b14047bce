// The regional story's rules over fixture states: the content contract, the quests as their stages
// clear, the repair of a saved record, the migration of older characters and the scenes that are
// reserved once each. Every answer, refusals included, carries a zero economy delta.

#include "story/quest_progress.h"

#include "base/files.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Parses the document anew on each call, so a test can edit its own copy. EXPECT is used because
// ASSERT can't stand in a function that returns a value. The run therefore goes on after a failed
// read, and the "{}" gives the parser an empty document, which configure then refuses.
Dict shipped_quests() {
    PackFileSystem pack(DRAVIK_PACK_DIR);
    const std::optional<std::string> text = pack.read_text("data/story/region_quests.json");
    EXPECT_TRUE(text);
    return json::parse_object(text.value_or("{}")).value.as_object();
}

// Hands the story back even when configure refused the content. The caller's own checks then fail
// as well, because evaluate answers content_not_configured.
QuestProgress configured() {
    QuestProgress story;
    EXPECT_TRUE(json::flag(story.configure(shipped_quests()), "ok"));
    return story;
}

// Keeps the order and the repeats it is given, so a test can feed in unsorted and doubled clears
// such as 5, 1, 3, 2, 2.
List stages(std::initializer_list<int64_t> numbers) {
    List out;
    for (int64_t n : numbers)
        out.emplace_back(n);
    return out;
}

// The last stage is included: 3 gives 1, 2, 3, while 0 gives an empty list.
List stages_up_to(int64_t last) {
    List out;
    for (int64_t n = 1; n <= last; ++n)
        out.emplace_back(n);
    return out;
}

// Builds the two durable facts the story works from. Without a second argument the best stage is
// the largest clear, or 0 when there are none. An explicit value, 0 included, is taken as it is,
// which lets a test make the facts disagree: clears 1 and 4 with a best stage of 3 put stage 4
// beyond the best.
Dict core_with(const List &clears, int64_t highest = -1) {
    int64_t top = 0;
    for (const Value &v : clears)
        top = std::max(top, json::whole(v));
    return Dict{{"highest_stage", highest < 0 ? top : highest}, {"first_clears", clears}};
}

// Packs the journal into one letter per quest, in journal order, so the whole region compares as
// one string. "ccalllllll" means two finished quests, the active one and seven held back. An empty
// status adds no letter, which shortens the string and fails the comparison.
std::string statuses(const Dict &answer) {
    std::string out;
    for (const Value &row : json::list(answer, "journal"))
        out += json::text(row.get_object(), "status").substr(0, 1);
    return out;
}

// Returns a reference, so the answer has to outlive its use. Calling this on a temporary answer
// works within one full expression, but the result must not be kept beyond it.
const Dict &scenes_of(const Dict &answer) {
    return json::rec(json::rec(answer, "story"), "scene_first_seen");
}

// Returns a string of its own, so unlike scenes_of the result can outlast a temporary answer.
std::string disposition(const Dict &answer, std::string_view scene) {
    return json::text(json::rec(scenes_of(answer), scene), "disposition");
}

// Compares printed text with sorted keys, so the order of insertion doesn't matter but the set of
// keys does: a missing key, an extra one, or a 0 where rank should be null fails.
void expect_zero_delta(const Dict &answer) {
    const Dict zero{{"gold", 0},       {"ash_iron", 0},    {"xp", 0},
                    {"items", List{}}, {"skills", List{}}, {"rank", nullptr}};
    EXPECT_EQ(json::print_sorted(json::rec(answer, "economy_delta")).text, json::print_sorted(zero).text);
}

// A saved record as the game stores it after a reservation of the intro.
Dict saved_record(const QuestProgress &story, const Dict &core) {
    // Needs a core without clears, since the intro is refused once stage 1 is cleared. The
    // generation 4 is looked up again after a load to see that it survives.
    return json::rec(story.reserve_scene(core, nullptr, "scene_intro",
                                         Dict{{"kind", "intro"}, {"identity_confirmed", true}, {"stage", 1}},
                                         4),
                     "story");
}

// Each case breaks a fresh copy of the shipped document in one place. With a single fault per
// copy, the expected error doesn't depend on the order in which configure makes its checks.
TEST(QuestProgressContent, EachBrokenDocumentNamesItsProblem) {
    using Edit = std::function<void(Dict &)>;
    // The explicit return type matters: without it the lambda would return a Dict by value and the
    // edits would land in a copy instead of the document.
    auto quest = [](Dict &d, int i) -> Dict & { return d["quests"].as_array()[size_t(i)].as_object(); };
    struct Case {
        const char *what;
        Edit edit;
        const char *error;
    };
    // The index passed to quest counts from 0, so quest(d, 3) is the fourth quest. Making it
    // require r01_01 skips the two quests between them, and the chain is refused although r01_01
    // exists.
    const Case cases[] = {
        {"an extra field", [](Dict &d) { d["extra"] = 1; }, "unexpected_content_fields"},
        {"a field missing", [](Dict &d) { d.erase("region_id"); }, "unexpected_content_fields"},
        {"another schema", [](Dict &d) { d["schema_version"] = 2; }, "unsupported_content_contract"},
        {"another revision", [](Dict &d) { d["content_revision"] = "story_x"; },
         "unsupported_content_contract"},
        {"another extent", [](Dict &d) { d["published_stage_max"] = 30; }, "unsupported_content_contract"},
        {"another region", [](Dict &d) { d["region_id"] = "region_02"; }, "unsupported_content_contract"},
        {"the rank chain on", [](Dict &d) { d["rank_chain_enabled"] = true; },
         "unsupported_content_contract"},
        {"nine quests", [](Dict &d) { d["quests"].as_array().pop_back(); }, "ten_regional_quests_required"},
        {"quests no list", [](Dict &d) { d["quests"] = Dict{}; }, "ten_regional_quests_required"},
        {"a quest no record", [](Dict &d) { d["quests"].as_array()[2] = "r01_03"; }, "invalid_quest"},
        {"a quest field more", [&](Dict &d) { quest(d, 4)["note"] = "x"; }, "unexpected_quest_fields"},
        {"ids out of order", [&](Dict &d) { quest(d, 1)["id"] = "r01_03"; }, "invalid_regional_objective"},
        {"order", [&](Dict &d) { quest(d, 1)["order"] = 2.5; }, "invalid_regional_objective"},
        {"a broken chain", [&](Dict &d) { quest(d, 3)["requires_quest_ids"] = List{"r01_01"}; },
         "invalid_regional_objective"},
        {"the first requiring", [&](Dict &d) { quest(d, 0)["requires_quest_ids"] = List{"r01_10"}; },
         "invalid_regional_objective"},
        {"targets", [&](Dict &d) { quest(d, 1)["target_stage_numbers"] = List{2}; },
         "invalid_regional_objective"},
        {"ledger key", [&](Dict &d) { quest(d, 5)["ledger_key"] = "story.r01_06"; },
         "invalid_regional_objective"},
        {"a quest that pays", [&](Dict &d) { quest(d, 0)["reward_kind"] = "gold"; },
         "invalid_regional_objective"},
        {"an empty title", [&](Dict &d) { quest(d, 9)["title"] = ""; }, "missing_english_text"},
        {"a summary no text", [&](Dict &d) { quest(d, 8)["summary"] = 9; }, "missing_english_text"},
    };
    const Dict good = shipped_quests();
    QuestProgress story;
    ASSERT_TRUE(json::flag(story.configure(good), "ok"));
    EXPECT_EQ(story.quests().size(), 10u);
    // Whole reals count as whole numbers.
    Dict reals = good;
    // The counterpart is the order of 2.5 among the cases, which is refused: a real passes here
    // because it has no fractional part.
    reals["schema_version"] = 1.0;
    EXPECT_TRUE(json::flag(story.configure(reals), "ok"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Dict doc = good;
        c.edit(doc);
        // The first case runs against a story that still holds the good content, so it also shows
        // that a refused document discards what was accepted before.
        const Dict r = story.configure(doc);
        // The fallback of true makes an answer without an "ok" field fail here, instead of passing
        // for a refusal.
        EXPECT_FALSE(json::flag(r, "ok", true));
        EXPECT_EQ(json::text(r, "error"), c.error);
        EXPECT_FALSE(story.configured());
        EXPECT_EQ(json::text(story.evaluate(core_with({}), nullptr), "error"), "content_not_configured");
    }
    // A root that is no object has an error of its own, distinct from the one for wrong fields.
    EXPECT_EQ(json::text(story.configure(Value(List{})), "error"), "invalid_content");
}

// No saved record is passed in the table, so the quests follow from the clears alone. A quest is
// complete when its targets are cleared and the quests before it are complete.
TEST(QuestProgressQuests, CompleteInOrderAsTheirStagesClear) {
    struct Case {
        const char *what;
        List clears;
        std::string statuses; // c, a, l per quest
        // The first unfinished quest, or empty when the region is done. The expected
        // region_complete is derived from this field, so the two can't disagree.
        std::string active;
        // Cleared targets per quest. They are counted even while a quest is held back, so a count
        // can reach its full number before the quest completes.
        std::vector<int64_t> counts;
    };
    // With 1, 2, 3 and 5 cleared, r01_01 has its stage 1 and r01_02 its stages 2 and 3. r01_03
    // needs 4 and 5 and has one of them, so it stays active with a count of 1. Clearing 6 to 10 as
    // well fills r01_04 with 3 and r01_05 with 2, yet both stay held back until stage 4 falls.
    const Case cases[] = {
        {"nothing cleared", {}, "alllllllll", "r01_01", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"stages 1, 2, 3, 5", stages({1, 2, 3, 5}), "ccalllllll", "r01_03", {1, 2, 1, 0, 0, 0, 0, 0, 0, 0}},
        // One uncleared target holds back every later quest.
        {"all but 4",
         stages({1, 2, 3, 5, 6, 7, 8, 9, 10}),
         "ccalllllll",
         "r01_03",
         {1, 2, 1, 3, 2, 0, 0, 0, 0, 0}},
        {"the region", stages_up_to(20), "cccccccccc", "", {1, 2, 2, 3, 2, 2, 3, 3, 1, 1}},
    };
    const QuestProgress story = configured();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Dict r = story.evaluate(core_with(c.clears), nullptr);
        ASSERT_TRUE(json::flag(r, "ok"));
        EXPECT_EQ(statuses(r), c.statuses);
        EXPECT_EQ(json::text(r, "active_quest_id"), c.active);
        EXPECT_EQ(json::flag(r, "region_complete"), c.active.empty());
        std::vector<int64_t> counts;
        for (const Value &row : json::list(r, "journal"))
            counts.push_back(json::whole(row.get_object(), "count"));
        EXPECT_EQ(counts, c.counts);
        expect_zero_delta(r);
        EXPECT_EQ(json::text(r, "trial_message"), "Seal Trials are still in development.");
        EXPECT_FALSE(json::flag(r, "trial_available", true));
    }

    // Unsorted clears with stage 2 twice must give the same quests as 1, 2, 3, 5. The unfinished
    // r01_03 already keeps stage 5 as evidence while it waits for stage 4.
    const Dict r = story.evaluate(core_with(stages({5, 1, 3, 2, 2})), nullptr);
    const Dict &record = json::rec(r, "story");
    EXPECT_EQ(json::print(json::list(record, "completed_quest_ids")).text, R"(["r01_01","r01_02"])");
    EXPECT_EQ(json::print(json::list(record, "completion_ledger_keys")).text,
              R"(["story.complete.r01_01","story.complete.r01_02"])");
    EXPECT_EQ(json::print(json::list(json::rec(record, "objective_evidence"), "r01_03.clear")).text, "[5]");
    const Dict &first = json::list(r, "journal")[0].get_object();
    EXPECT_EQ(json::text(first, "title"), "The Waking Seal");
    EXPECT_EQ(json::whole(first, "target_count"), 1);
}

// The news is the difference between the quests recomputed from the clears and those listed in the
// saved record, so it depends on which record the caller passes in.
TEST(QuestProgressQuests, NewlyCompletedAreThoseMissingFromTheSavedRecord) {
    const QuestProgress story = configured();
    // Copied out of the temporary answer, because evaluate takes the address of a record that has
    // to live on through the calls below.
    const Value before = story.evaluate(core_with(stages({1})), nullptr).at("story");
    // The record lists r01_01. Stages 2 and 3 add r01_02, and 4 and 5 add r01_03, so these two are
    // new and r01_01 is not reported again.
    const Dict r = story.evaluate(core_with(stages({1, 2, 3, 4, 5})), &before);
    EXPECT_EQ(json::print(json::list(r, "newly_completed_quest_ids")).text, R"(["r01_02","r01_03"])");
    EXPECT_TRUE(
        json::list(story.evaluate(core_with(stages({1})), &before), "newly_completed_quest_ids").empty());
}

// Unlike a damaged story record, which is repaired, damaged stage facts stop the operation with ok
// false. The story can't rebuild them, since its quests are computed from them.
TEST(QuestProgressQuests, StageFactsOutsideTheStoryRefuseEveryOperation) {
    struct Case {
        const char *what;
        Dict core;
        const char *error;
    };
    // Two errors are told apart: one for the best stage or the list as a whole, the other for a
    // single entry. The 26 clears are copies of stage 1 under a best stage of 25, so no entry is
    // wrong by itself and the list is refused as a whole.
    const Case cases[] = {
        {"stage 30 with 30 clears", core_with(stages_up_to(30)), "invalid_durable_stage_facts"},
        {"stage 26", core_with({}, 26), "invalid_durable_stage_facts"},
        {"a fractional stage", Dict{{"highest_stage", 2.5}}, "invalid_durable_stage_facts"},
        {"clears no list", Dict{{"highest_stage", 3}, {"first_clears", "1,2"}},
         "invalid_durable_stage_facts"},
        {"26 clears", Dict{{"highest_stage", 25}, {"first_clears", List(26, Value(1))}},
         "invalid_durable_stage_facts"},
        {"a clear of 0", core_with(stages({0, 1}), 1), "invalid_durable_clear"},
        {"a clear above the best stage", core_with(stages({1, 4}), 3), "invalid_durable_clear"},
        {"a clear as text", Dict{{"highest_stage", 3}, {"first_clears", List{"1"}}}, "invalid_durable_clear"},
    };
    const QuestProgress story = configured();
    // The record is sound, so a refusal below can't be blamed on it.
    const Value record = saved_record(story, core_with({}));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The five operations get the same facts. The last one has an empty payload, and still the
        // error must be about the facts, so they take precedence over a faulty payload.
        const Dict answers[] = {
            story.evaluate(c.core, &record),
            story.reserve_scene(c.core, &record, "scene_crypt_pre",
                                Dict{{"kind", "preboss"}, {"stage", 5}, {"boss_id", "boss_crypt_sentry"}}, 1),
            story.finish_scene(c.core, &record, "scene_intro", "completed"),
            story.replay_scene(c.core, &record, "scene_intro"),
            story.consume_stage_result(c.core, &record, Dict{}),
        };
        for (const Dict &r : answers) {
            EXPECT_FALSE(json::flag(r, "ok", true));
            EXPECT_EQ(json::text(r, "error"), c.error);
            // Without a story in the answer, a caller has nothing it could store over the record
            // it already has.
            EXPECT_FALSE(r.contains("story"));
            expect_zero_delta(r);
        }
    }
    // Absent facts are a new character's; repeats are dropped.
    EXPECT_TRUE(json::flag(story.evaluate(Dict{}, nullptr), "ok"));
    // Three entries of stage 1 count as one clear: the first quest completes and the second
    // becomes active.
    EXPECT_EQ(statuses(story.evaluate(core_with(stages({1, 1, 1})), nullptr)), "callllllll");
}

TEST(QuestProgressRepair, ABrokenRecordIsQuarantinedWholeAndRepaired) {
    const QuestProgress story = configured();
    // The clears are ahead of the record below, which lists r01_01 alone. Stages 1, 2 and 3
    // complete r01_02 too, so the check at the end can tell recomputed quests from copied ones.
    const Dict core = core_with(stages({1, 2, 3}));
    Dict good = saved_record(story, core_with({}));
    good["completed_quest_ids"] = List{"r01_01"};
    struct Case {
        const char *what;
        // Yields a Value and not a Dict, because one case passes a plain string where the record
        // should be.
        std::function<Value()> make;
        bool quarantined;
        // The intro's disposition after a load, and whether every scene became interrupted.
        const char *intro;
        bool all_interrupted;
    };
    // Keeps edit by value, since the parameter is gone by the time the inner lambda runs, and good
    // by reference, since it lives as long as the table. The edit works on a copy, so one case
    // can't spoil the next.
    auto edited = [&](std::function<void(Dict &)> edit) {
        return [&good, edit] {
            Dict d = good;
            edit(d);
            return Value(d);
        };
    };
    // Damage has two grades. When the revision, the schema, the record itself, its scenes table or
    // the number of completed quests is wrong, the known scenes are all marked interrupted, so
    // none can play again by mistake. With the smaller faults further down, the record is still
    // quarantined but the scenes it doesn't mention stay open.
    const Case cases[] = {
        {"a sound record", edited([](Dict &) {}), false, "interrupted", false},
        {"another revision", edited([](Dict &d) { d["content_revision"] = "story_20250101_01"; }), true,
         "interrupted", true},
        {"another schema", edited([](Dict &d) { d["schema_version"] = 2; }), true, "interrupted", true},
        {"no record at all", [] { return Value("story"); }, true, "interrupted", true},
        {"scenes no record", edited([](Dict &d) { d["scene_first_seen"] = List{}; }), true, "interrupted",
         true},
        {"eleven completed", edited([](Dict &d) { d["completed_quest_ids"] = List(11, Value("r01_01")); }),
         true, "interrupted", true},
        {"an extra key", edited([](Dict &d) { d["notes"] = "hello"; }), true, "interrupted", false},
        {"an unknown quest", edited([](Dict &d) {
             d["completed_quest_ids"] = List{"r01_01", "r09_01"};
         }),
         true, "interrupted", false},
        {"evidence no record", edited([](Dict &d) { d["objective_evidence"] = 3; }), true, "interrupted",
         false},
        {"a foreign migration", edited([](Dict &d) { d["migration_applied_revision"] = "x"; }), true,
         "interrupted", false},
        {"an unknown scene",
         edited([](Dict &d) { d["scene_first_seen"].as_object()["scene_../../x"] = Dict{}; }), true,
         "interrupted", false},
        {"a scene record with a key more",
         edited([](Dict &d) { d["scene_first_seen"].as_object()["scene_intro"].as_object()["x"] = 1; }), true,
         "interrupted", false},
        {"a scene record of a wrong disposition", edited([](Dict &d) {
             d["scene_first_seen"].as_object()["scene_intro"].as_object()["disposition"] = "done";
         }),
         true, "interrupted", false},
        {"a generation out of range", edited([](Dict &d) {
             // The cast comes before the shift because shifting a plain int by 40 bits is
             // undefined where int has 32.
             d["scene_first_seen"].as_object()["scene_intro"].as_object()["first_seen_save_generation"] =
                 int64_t(1) << 40;
         }),
         true, "interrupted", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Made once and kept, as the quarantined copy is later compared with exactly this value.
        const Value incoming = c.make();
        // The last two arguments turn migration off and mark the call as a load. The load is why
        // even the sound record's reserved intro comes back interrupted.
        const Dict r = story.evaluate(core, &incoming, false, true);
        // A broken record is no refusal: the answer is ok and carries the repaired story beside
        // the quarantined one.
        ASSERT_TRUE(json::flag(r, "ok"));
        if (c.quarantined)
            EXPECT_EQ(json::print_sorted(r.at("quarantined_namespace")).text,
                      json::print_sorted(incoming).text);
        else
            EXPECT_TRUE(r.at("quarantined_namespace").is_null());
        EXPECT_EQ(disposition(r, "scene_intro"), c.intro);
        size_t interrupted = 0;
        for (const auto &entry : scenes_of(r))
            interrupted += json::text(entry.value().get_object(), "disposition") == "interrupted";
        // Checked in both directions: where the flag is false, at least one scene must have
        // escaped, so a small fault may not close the whole story.
        EXPECT_EQ(interrupted == QuestProgress::SCENES.size(), c.all_interrupted);
        // An id the story doesn't know must not reach the rebuilt record; it survives just in the
        // quarantined copy.
        EXPECT_FALSE(scenes_of(r).contains("scene_../../x"));
        // The record is rebuilt with its eight keys and the quests recomputed from the clears.
        const Dict &record = json::rec(r, "story");
        EXPECT_EQ(record.size(), 8u);
        EXPECT_EQ(json::text(record, "content_revision"), QuestProgress::REVISION);
        EXPECT_EQ(json::print(json::list(record, "completed_quest_ids")).text, R"(["r01_01","r01_02"])");
    }
}

// A scene still reserved at a load was cut off before it ended, whereas during play the same entry
// is simply a scene in progress. The last argument of evaluate tells the two apart.
TEST(QuestProgressRepair, AReservedSceneBecomesInterruptedOnlyWhenLoaded) {
    const QuestProgress story = configured();
    const Value record = saved_record(story, core_with({}));
    ASSERT_EQ(json::text(json::rec(json::rec(record.get_object(), "scene_first_seen"), "scene_intro"),
                         "disposition"),
              "reserved");
    EXPECT_EQ(disposition(story.evaluate(core_with({}), &record, false, true), "scene_intro"), "interrupted");
    EXPECT_EQ(disposition(story.evaluate(core_with({}), &record, false, false), "scene_intro"), "reserved");
    const Dict loaded = story.evaluate(core_with({}), &record, false, true);
    // The generation set by saved_record is kept: interrupting changes the disposition, not when
    // the scene was first seen.
    EXPECT_EQ(json::whole(json::rec(scenes_of(loaded), "scene_intro"), "first_seen_save_generation"), 4);
    // Becoming interrupted is normal on a load and doesn't count as a repair, so nothing is
    // quarantined.
    EXPECT_TRUE(loaded.at("quarantined_namespace").is_null());
}

// Migration applies when there is no record and the third argument is true. The intro is
// suppressed even without a clear; the others follow the stages, so 12 clears cover the crypt at
// stage 5 and the marshal at stage 10 but not the later scenes.
TEST(QuestProgressRepair, AnOlderCharacterSkipsTheScenesBehindIt) {
    const QuestProgress story = configured();
    struct Case {
        const char *what;
        List clears;
        std::vector<const char *> suppressed;
    };
    const Case cases[] = {
        {"nothing cleared", {}, {"scene_intro"}},
        {"stages 1 to 12", stages_up_to(12), {"scene_intro", "scene_crypt_pre", "scene_marshal_pre"}},
        {"the region",
         stages_up_to(20),
         {"scene_intro", "scene_crypt_pre", "scene_marshal_pre", "scene_cantor_pre", "scene_bell_pre",
          "scene_bell_victory"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Dict core = core_with(c.clears);
        const Dict r = story.evaluate(core, nullptr, true, true);
        // The size together with the ids below pins the exact set: an additional suppressed scene
        // fails here, a missing one in the loop.
        ASSERT_EQ(scenes_of(r).size(), c.suppressed.size());
        for (const char *id : c.suppressed) {
            EXPECT_EQ(disposition(r, id), "migration_suppressed") << id;
            // Generation 0 marks a scene that was passed over by the migration and not by a
            // reservation in some save.
            EXPECT_EQ(json::whole(json::rec(scenes_of(r), id), "first_seen_save_generation"), 0);
        }
        EXPECT_EQ(json::text(json::rec(r, "story"), "migration_applied_revision"), QuestProgress::REVISION);
        const Value migrated = r.at("story");
        for (const QuestProgress::Scene &s : QuestProgress::SCENES)
            if (scenes_of(r).contains(s.id))
                EXPECT_FALSE(json::flag(story.reserve_scene(core, &migrated, s.id, Dict{}, 3), "reserved"));
    }
    // A character with a record, or a new one, is not migrated.
    const Value record = saved_record(story, core_with({}));
    EXPECT_EQ(scenes_of(story.evaluate(core_with({}), &record, true, true)).size(), 1u);
    // Twelve clears alone suppress nothing: without the migration flag the scenes table stays
    // empty.
    EXPECT_TRUE(scenes_of(story.evaluate(core_with(stages_up_to(12)), nullptr, false, true)).empty());
}

// A preboss scene fits when its own stage is the next one to fight, and the victory when stage 20
// is already among the clears and the result says it was the first time.
TEST(QuestProgressScenes, EachSceneIsReservedOnceForTheActionThatFitsIt) {
    const QuestProgress story = configured();
    const Dict intro{{"kind", "intro"}, {"identity_confirmed", true}, {"stage", 1}};
    // The stage is a Value so that both 5 and 5.0 can be passed.
    auto preboss = [](Value stage, std::string boss) {
        return Dict{{"kind", "preboss"}, {"stage", stage}, {"boss_id", boss}};
    };
    auto victory = [](bool first_clear, int64_t stage = 20, std::string boss = "boss_01") {
        return Dict{{"kind", "victory"},
                    {"result", Dict{{"success", true},
                                    {"stage", stage},
                                    {"region_id", "region_01"},
                                    {"first_clear", first_clear},
                                    {"boss_id", boss}}}};
    };
    struct Case {
        const char *what;
        Dict core;
        const char *scene;
        Dict action;
        int64_t generation;
        bool reserved;
    };
    // For the crypt at stage 5, clears up to 4 fit. Up to 3 leaves stage 4 in between, and up to 5
    // means the fight is over. With clears up to 9, stage 10 is next, but it isn't the crypt's
    // stage. The largest generation is accepted and one more is refused.
    const Case cases[] = {
        {"the intro of a new character", core_with({}), "scene_intro", intro, 1, true},
        {"the intro after a clear", core_with(stages({1})), "scene_intro", intro, 1, false},
        {"the intro without identity", core_with({}), "scene_intro",
         Dict{{"kind", "intro"}, {"identity_confirmed", false}, {"stage", 1}}, 1, false},
        {"the intro as a preboss", core_with({}), "scene_intro", preboss(1, ""), 1, false},
        {"the crypt at stage 5", core_with(stages_up_to(4)), "scene_crypt_pre",
         preboss(5, "boss_crypt_sentry"), 9, true},
        {"the crypt with a whole real", core_with(stages_up_to(4)), "scene_crypt_pre",
         preboss(5.0, "boss_crypt_sentry"), 9, true},
        {"the crypt with the wrong boss", core_with(stages_up_to(4)), "scene_crypt_pre",
         preboss(5, "boss_01"), 9, false},
        {"the crypt two stages ahead", core_with(stages_up_to(3)), "scene_crypt_pre",
         preboss(5, "boss_crypt_sentry"), 9, false},
        {"the crypt once cleared", core_with(stages_up_to(5)), "scene_crypt_pre",
         preboss(5, "boss_crypt_sentry"), 9, false},
        {"the crypt at another stage", core_with(stages_up_to(9)), "scene_crypt_pre",
         preboss(10, "boss_crypt_sentry"), 9, false},
        {"the bell before its fight", core_with(stages_up_to(19)), "scene_bell_pre", preboss(20, "boss_01"),
         9, true},
        {"the victory on the first clear", core_with(stages_up_to(20)), "scene_bell_victory", victory(true),
         9, true},
        {"the victory on a later win", core_with(stages_up_to(20)), "scene_bell_victory", victory(false), 9,
         false},
        {"the victory of an uncleared stage", core_with(stages_up_to(19)), "scene_bell_victory",
         victory(true), 9, false},
        {"the victory of stage 10", core_with(stages_up_to(20)), "scene_bell_victory",
         victory(true, 10, "boss_ossuary_marshal"), 9, false},
        {"a quest id", core_with({}), "r01_01", intro, 1, false},
        {"a negative generation", core_with({}), "scene_intro", intro, -1, false},
        {"a generation too large", core_with({}), "scene_intro", intro, QuestProgress::GENERATION_MAX + 1,
         false},
        {"the largest generation", core_with({}), "scene_intro", intro, QuestProgress::GENERATION_MAX, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Dict r = story.reserve_scene(c.core, nullptr, c.scene, c.action, c.generation);
        // A scene that doesn't fit is an ordinary answer with ok true and reserved false, unlike
        // the bad stage facts, which give ok false.
        ASSERT_TRUE(json::flag(r, "ok"));
        EXPECT_EQ(json::flag(r, "reserved"), c.reserved);
        // Set together with the reservation: the caller has to save the record before it shows the
        // scene, or a crash could let the scene play twice.
        EXPECT_EQ(json::flag(r, "requires_persist_before_presentation"), c.reserved);
        expect_zero_delta(r);
        if (!c.reserved) {
            EXPECT_TRUE(scenes_of(r).empty());
            continue;
        }
        const Dict &rec = json::rec(scenes_of(r), c.scene);
        EXPECT_EQ(json::text(rec, "disposition"), "reserved");
        // The repeat uses the same core, action and generation, so the saved record is the sole
        // reason for the second refusal.
        EXPECT_EQ(json::whole(rec, "first_seen_save_generation"), c.generation);
        // Once reserved it is never reserved again.
        const Value saved = r.at("story");
        EXPECT_FALSE(
            json::flag(story.reserve_scene(c.core, &saved, c.scene, c.action, c.generation), "reserved"));
    }
}

TEST(QuestProgressScenes, OnlyAReservedSceneEndsAndAReplayIsJournalText) {
    const QuestProgress story = configured();
    const Dict core = core_with({});
    const Value reserved = saved_record(story, core);
    for (const char *how : {"completed", "skipped", "interrupted"}) {
        SCOPED_TRACE(how);
        // The new record comes back in the answer and the one passed in stays as it was, so the
        // three endings can start from the same reserved record.
        const Dict r = story.finish_scene(core, &reserved, "scene_intro", how);
        EXPECT_TRUE(json::flag(r, "changed"));
        EXPECT_EQ(disposition(r, "scene_intro"), how);
        expect_zero_delta(r);
        // A finished scene stays as it ended.
        const Value done = r.at("story");
        const Dict again = story.finish_scene(core, &done, "scene_intro", "skipped");
        EXPECT_FALSE(json::flag(again, "changed"));
        EXPECT_EQ(disposition(again, "scene_intro"), how);
    }
    // The first two are dispositions a record can hold, but a scene can't be finished into them;
    // the third is unknown.
    for (const char *how : {"reserved", "migration_suppressed", "gone"})
        EXPECT_FALSE(json::flag(story.finish_scene(core, &reserved, "scene_intro", how), "changed")) << how;
    // This scene has no entry in the record, so there is nothing to finish.
    EXPECT_FALSE(json::flag(story.finish_scene(core, &reserved, "scene_crypt_pre", "completed"), "changed"));

    // A scene can be replayed as soon as the record has it, even while reserved. The mode is the
    // same when no replay is available, so it can't serve as the test for that.
    const Dict replay = story.replay_scene(core, &reserved, "scene_intro");
    EXPECT_TRUE(json::flag(replay, "replay_available"));
    EXPECT_EQ(json::text(replay, "mode"), "journal_text_only");
    EXPECT_FALSE(json::flag(story.replay_scene(core, &reserved, "scene_crypt_pre"), "replay_available"));
    EXPECT_EQ(json::text(story.replay_scene(core, &reserved, "scene_crypt_pre"), "mode"),
              "journal_text_only");
}

// Accepting a result and owing the victory scene are separate answers: a later win or a stage
// without a boss is accepted but makes no scene due.
TEST(QuestProgressScenes, OnlyTheFirstClearOfTheRegionBossMakesTheVictoryDue) {
    const QuestProgress story = configured();
    const Dict result{{"success", true},
                      {"stage", 20},
                      {"region_id", "region_01"},
                      {"first_clear", true},
                      {"boss_id", "boss_01"}};
    // Called while the table is being built, each time on a new copy, so result itself stays the
    // valid first clear.
    auto with = [&](std::function<void(Dict &)> edit) {
        Dict d = result;
        edit(d);
        return d;
    };
    struct Case {
        const char *what;
        Dict payload;
        bool accepted;
        const char *due;
    };
    // A result is turned down when it was lost, comes from another region, names a boss that isn't
    // the stage's or lies past stage 20. Stage 19 has no boss, so there an empty boss id is the
    // right one.
    const Case cases[] = {
        {"the first clear", result, true, "scene_bell_victory"},
        {"a later win", with([](Dict &d) { d["first_clear"] = false; }), true, ""},
        {"a lost fight", with([](Dict &d) { d["success"] = false; }), false, ""},
        {"another region", with([](Dict &d) { d["region_id"] = "region_02"; }), false, ""},
        {"another boss", with([](Dict &d) { d["boss_id"] = "boss_iron_cantor"; }), false, ""},
        {"a stage without a boss", with([](Dict &d) {
             d["stage"] = 19;
             d["boss_id"] = "";
         }),
         true, ""},
        {"stage 21", with([](Dict &d) { d["stage"] = 21; }), false, ""},
    };
    // Stage 20 is already among the clears, as the victory scene requires; first_clear in the
    // payload is what tells the first win from a later one.
    const Dict core = core_with(stages_up_to(20));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Dict r = story.consume_stage_result(core, nullptr, c.payload);
        EXPECT_EQ(json::flag(r, "accepted_event"), c.accepted);
        EXPECT_EQ(json::text(r, "live_victory_scene_id"), c.due);
        expect_zero_delta(r);
    }
    // The scene is reserved here but not finished, and that is enough for the same result to make
    // nothing due afterwards.
    const Value seen = json::rec(story.reserve_scene(core, nullptr, "scene_bell_victory",
                                                     Dict{{"kind", "victory"}, {"result", result}}, 3),
                                 "story");
    EXPECT_EQ(json::text(story.consume_stage_result(core, &seen, result), "live_victory_scene_id"), "");
}

} // namespace
