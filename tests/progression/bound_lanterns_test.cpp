// The spirits without a game: which documents configure the runtime, what the screens read of them, how
// older records read, which saved records are refused, grades and caps, and the sync level.

#include "base/json.h"
#include "spirits/bound_lanterns.h"
#include "support/game_content.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The founding spirit's id. It may not appear in the catalogue, yet a version-1 record may still
// own and equip it.
constexpr const char *WICK = "lantern_lumen_01";

// Returned by value, so a test can edit its own document without changing what the next caller
// gets.
Dict shipped() {
    return test_support::shipped_document(std::string(bound_lanterns::DATA_PATH)).as_object();
}

// EXPECT is used because ASSERT returns without a value and cannot stand in a function that
// returns one. A refused document therefore prints its first content error and the test goes on.
// The document passed to configure is a local that dies at the return, so the runtime must not
// rely on that pointer afterwards.
BoundLanterns configured(const Dict &doc = shipped()) {
    BoundLanterns lanterns;
    const Value document = doc;
    EXPECT_TRUE(lanterns.configure(&document, bound_lanterns::DATA_PATH))
        << (lanterns.content_errors().empty() ? "" : lanterns.content_errors().front());
    return lanterns;
}

// Joins each entry as "lantern_ash=Ash Lantern", so a single vector comparison checks the ids, the
// names, their count and their order.
std::vector<std::string> roster_ids(const Dict &snapshot) {
    std::vector<std::string> out;
    for (const Value &v : json::list(snapshot, "roster"))
        out.push_back(json::text(v.get_object(), "id") + "=" + json::text(v.get_object(), "name"));
    return out;
}

// Holds enough fields for configure to accept the entry. hp_multiplier needs no period_seconds
// here, unlike the periodic roles.
Dict catalogue_entry(const char *id, const char *name) {
    return Dict{
        {"id", id},
        {"name", name},
        {"enabled", true},
        {"role", "hp_multiplier"},
        {"element", "light"},
        {"unlock_stage", 20},
        {"tuning",
         Dict{{"base_at_q1_level1_r1_a0_e0", 0.05}, {"per_unique_rank_step", 0.01}, {"hard_cap", 0.15}}}};
}

// A version-2 record owning `levels.size()` catalogue spirits (the first ids of the shipped catalogue),
// each a main Spirit at its level; `edit` changes it further.
Dict owning(const std::vector<int64_t> &levels, const std::function<void(Dict &)> &edit = nullptr) {
    // Kept in a named local because catalog refers into it for the whole loop.
    const Dict doc = shipped();
    const List &catalog = json::list(doc, "catalog");
    Dict instances;
    List owned;
    for (size_t i = 0; i < levels.size(); ++i) {
        // There is no bounds check, so levels must not be longer than the shipped catalogue.
        const std::string id = json::text(catalog[i].get_object(), "id");
        owned.emplace_back(id);
        // The instance is stored under its own id, which is what makes it a main; a copy has
        // another key but the same id. Rarity 1 with awakening 0 gives a level cap of 20, but a
        // higher normal_level such as 90 is still accepted as a valid record.
        Dict record{{"id", id},       {"normal_level", levels[i]}, {"rarity", 1},      {"unique_rank", 1},
                    {"awakening", 0}, {"evolution_stage", 0},      {"ancient", false}, {"locked", false},
                    {"main6", false}};
        instances[id] = std::move(record);
    }
    // Development and sync are left out on purpose-free ground: a record without them is sound,
    // and _saved supplies the development part. The empty equipped and the zero cooldown_remaining
    // agree with a founding spirit that is in no slot.
    Dict saved{{"version", 2},
               {"revision", 4},
               {"owned", std::move(owned)},
               {"instances", std::move(instances)},
               {"slots", List{"", "", ""}},
               {"cooldowns", Dict{}},
               {"equipped", ""},
               {"cooldown_remaining", 0.0}};
    // Runs last, on the finished record, so an edit can replace or damage any field without being
    // overwritten.
    if (edit)
        edit(saved);
    return saved;
}

// Uses the same catalogue order as owning, so id_at(i) names the spirit that received levels[i].
// An index past the end of levels names a spirit the record does not own.
std::string id_at(size_t i) {
    const Dict doc = shipped();
    return json::text(json::list(doc, "catalog")[i].get_object(), "id");
}

// Wraps a record as the game state that valid, _saved and effective_level take. Pass a low
// highest_stage when the test is about which slots count as opened.
Dict with_lanterns(Dict saved, int64_t highest_stage = 150) {
    return Dict{{"bound_lanterns", std::move(saved)}, {"highest_stage", highest_stage}, {"rng_state", "7"}};
}

} // namespace

TEST(BoundLanternsContent, TheShippedDocumentConfiguresAndBrokenOnesAreRefusedWhole) {
    struct Row {
        const char *name;
        std::function<void(Dict &)> edit;
        const char *field; // the error names it; null for a sound document
    };
    // The indexes refer to the shipped catalogue, so these rows depend on its order. For example,
    // catalog[5] must have a periodic role, or erasing its period would not be an error.
    const Row rows[] = {
        {"as shipped", nullptr, nullptr},
        {"four slots", [](Dict &d) { d["slot_count"] = 4; }, "slot_count"},
        {"two catalogue spirits with one id",
         [](Dict &d) { d["catalog"].as_array()[3].as_object()["id"] = d["catalog"].as_array()[1].at("id"); },
         "catalog[3].id"},
        {"a catalogue spirit with the founding id",
         [](Dict &d) { d["catalog"].as_array()[0].as_object()["id"] = WICK; }, "catalog[0].id"},
        {"two slot rules", [](Dict &d) { d["slot_unlocks"].as_array().pop_back(); }, "slot_unlocks"},
        {"an element outside the nine",
         [](Dict &d) { d["catalog"].as_array()[2].as_object()["element"] = "metal"; }, "catalog[2].element"},
        {"a role nobody knows", [](Dict &d) { d["catalog"].as_array()[2].as_object()["role"] = "dancer"; },
         "catalog[2].role"},
        {"a periodic role without its period",
         [](Dict &d) { d["catalog"].as_array()[5].as_object().erase("period_seconds"); },
         "catalog[5].period_seconds"},
        {"a founding spirit of the wrong element", [](Dict &d) { d["element"] = "fire"; }, "element"},
        // Caps may fall from one grade to the next, as the default ones do from 200 to 100 at grade 5.
        {"a cap that falls at a higher grade",
         [](Dict &d) {
             // One row replaces the whole shipped list, and the document must still configure.
             d["catalogue_parity"]
                 .as_object()["spirit_tables"]
                 .as_object()["level_limit"]
                 .as_object()["grade_awaken_limit"] = List{List{7, 0, 100}};
         },
         nullptr},
        {"no cap rows: the default caps apply",
         [](Dict &d) {
             // An empty list is sound content. The caps it leads to are checked in the levels test
             // below.
             d["catalogue_parity"]
                 .as_object()["spirit_tables"]
                 .as_object()["level_limit"]
                 .as_object()["grade_awaken_limit"] = List{};
         },
         nullptr},
        {"a cap row that is not three numbers",
         [](Dict &d) {
             // The error path ends in [0] because it gives the position of the bad row in the
             // list, not a grade.
             d["catalogue_parity"]
                 .as_object()["spirit_tables"]
                 .as_object()["level_limit"]
                 .as_object()["grade_awaken_limit"] = List{List{7, 0}};
         },
         "catalogue_parity.spirit_tables.level_limit.grade_awaken_limit[0]"},
        {"sync slots that are not rules", [](Dict &d) { d["level_sync"].as_object()["slots"] = List{3}; },
         "level_sync.slots[0]"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from a fresh document, so edits do not add up from row to row.
        Dict doc = shipped();
        if (row.edit)
            row.edit(doc);
        BoundLanterns lanterns;
        const Value document = doc;
        // A row without an expected field must configure. The return value and configuration_ok
        // have to agree in both cases.
        EXPECT_EQ(lanterns.configure(&document, bound_lanterns::DATA_PATH), row.field == nullptr);
        EXPECT_EQ(lanterns.configuration_ok(), row.field == nullptr);
        if (!row.field) {
            EXPECT_TRUE(lanterns.content_errors().empty());
            continue;
        }
        // The expected start of the message is the path, the field and a closing colon. The colon
        // stops a longer field name with the same beginning from matching.
        const std::string want = std::string(bound_lanterns::DATA_PATH) + ": " + row.field + ": ";
        // front() on an empty vector is undefined, so this has to stop the test before the next
        // line.
        ASSERT_FALSE(lanterns.content_errors().empty());
        // rfind with position 0 can match only at index 0, which makes this a prefix test. The
        // wording after the field stays free to change.
        EXPECT_EQ(lanterns.content_errors().front().rfind(want, 0), 0u) << lanterns.content_errors().front();
        // One bad field leaves no definitions at all, not even those of the sound spirits, and a
        // snapshot can still be asked for but reports that it is not ok.
        EXPECT_TRUE(lanterns.definitions().empty());
        EXPECT_FALSE(json::flag(lanterns.snapshot(Dict{}, 100), "ok"));
    }
}

// Here a null edit means configure is never called, whereas in the test above it means the
// document as shipped.
TEST(BoundLanternsSnapshot, TheRosterFollowsTheConfiguredDocument) {
    struct Row {
        const char *name;
        std::function<void(Dict &)> edit; // null: nothing configured
        bool ok;
        std::vector<std::string> roster;
    };
    const Row rows[] = {
        {"never configured", nullptr, false, {}},
        {"a document without a catalogue", [](Dict &d) { d.erase("catalog"); }, true, {}},
        {"catalogue in file order, the retired founder left out",
         [](Dict &d) {
             d["catalog"] =
                 List{catalogue_entry("lantern_ash", "Ash Lantern"), catalogue_entry("lantern_moth", "Moth")};
         },
         true,
         {"lantern_ash=Ash Lantern", "lantern_moth=Moth"}},
        {"an entry that is no record refuses the document",
         [](Dict &d) {
             // The second entry is sound, but it must not reach the roster on its own: one bad
             // entry refuses the whole catalogue.
             d["catalog"] = List{3, catalogue_entry("lantern_ash", "Ash")};
         },
         false,
         {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        BoundLanterns lanterns;
        if (row.edit) {
            Dict doc = shipped();
            row.edit(doc);
            const Value document = doc;
            // The result is not checked here because each row judges it through the snapshot's ok
            // flag.
            lanterns.configure(&document, "bound_lanterns.json");
        }
        const Dict snapshot = lanterns.snapshot(Dict{}, 200);
        EXPECT_EQ(json::flag(snapshot, "ok"), row.ok);
        EXPECT_EQ(roster_ids(snapshot), row.roster);
    }
}

TEST(BoundLanternsSnapshot, ANewGameShowsThreeSlotsTheRosterAndRevisionZero) {
    const BoundLanterns lanterns = configured();
    // There is no bound_lanterns record at all. Stage 30 lies between 20, where slot 0 is free,
    // and 40, where slot 1 can be bought, so the two slots must differ.
    const Dict state{{"highest_stage", 30}, {"first_clears", List{20, 25}}};
    ASSERT_TRUE(lanterns.valid(state));
    const Dict view = lanterns.snapshot(state, 150);
    ASSERT_TRUE(json::flag(view, "ok"));
    EXPECT_EQ(json::whole(view, "revision"), 0);
    EXPECT_EQ(json::list(view, "slots").size(), 3u);
    EXPECT_TRUE(json::flag(json::list(view, "slots")[0].get_object(), "partner"));
    EXPECT_TRUE(json::flag(json::list(view, "slots")[0].get_object(), "unlocked")) << "free at stage 20";
    EXPECT_FALSE(json::flag(json::list(view, "slots")[1].get_object(), "unlocked")) << "bought at stage 40";
    const List &roster = json::list(view, "roster");
    // Stops the test on a wrong size, since the lines below index into the roster.
    ASSERT_EQ(roster.size(), 12u);
    EXPECT_TRUE(json::flag(roster[0].get_object(), "claimable"));
    EXPECT_FALSE(json::flag(roster[2].get_object(), "claimable")) << "its stage was not cleared";
    // The flag at the top of the snapshot is separate from those in the roster: it stays false
    // although roster[0] can be claimed.
    EXPECT_FALSE(json::flag(view, "claimable")) << "the founding spirit is retired";

    Dict off = shipped();
    off["enabled"] = false;
    // A document that is switched off still configures and still lists its spirits, but they read
    // as not enabled. The snapshot is held by value and outlives the temporary runtime that made
    // it.
    const Dict rests = configured(off).snapshot(state, 150);
    EXPECT_EQ(json::text(rests, "message"), "This lantern rests in this build. Your bond is preserved.");
    EXPECT_FALSE(json::flag(json::list(rests, "roster")[0].get_object(), "enabled"));
}

TEST(BoundLanternsRecords, OlderRecordsReadInTheCurrentForm) {
    const BoundLanterns lanterns = configured();
    // A first record with the founding spirit equipped and cooling down.
    const Dict v1{{"version", 1},
                  {"owned", List{WICK}},
                  {"equipped", WICK},
                  {"revision", 3},
                  {"cooldown_remaining", 2.5}};
    // Stage 10 is below 20, where slot 0 becomes free, so an opened slot 0 can only come from the
    // spirit that sits in it.
    const Dict first = with_lanterns(v1, 10);
    ASSERT_TRUE(lanterns.valid(first));
    const Dict read = lanterns._saved(first);
    EXPECT_EQ(json::whole(read, "version"), 2);
    // The old single equipped id becomes slot 0, its instance is the plain one that _record
    // builds, and cooldown_remaining 2.5 moves into the cooldowns under the spirit's id.
    EXPECT_EQ(json::list(read, "slots"), (List{WICK, "", ""}));
    EXPECT_EQ(json::rec(read, "instances").at(WICK), Value(lanterns._record(WICK)));
    EXPECT_EQ(json::num(json::rec(read, "cooldowns"), WICK), 2.5);
    const Dict &development = json::rec(read, "development");
    EXPECT_EQ(json::list(development, "opened_slots"), (List{true, false, false}))
        << "slot 0 holds a spirit; the others are not free at stage 10";
    // Only the length of the seed is fixed here, not its value.
    EXPECT_EQ(json::text(development, "reward_seed").size(), 64u);
    EXPECT_TRUE(json::rec(development, "mastery").empty()) << "the founding spirit is never developed";

    // A second record without development: every slot counts as opened, each spirit gets its entry.
    const Dict second = lanterns._saved(with_lanterns(owning({5, 3}), 10));
    // The stage is 10 again, so these slots are not opened by progress. The converted first record
    // above opened only slot 0 at the same stage.
    EXPECT_EQ(json::list(json::rec(second, "development"), "opened_slots"), (List{true, true, true}));
    EXPECT_EQ(
        json::text(json::rec(json::rec(json::rec(second, "development"), "mastery"), id_at(1)), "base_uid"),
        id_at(1));

    // A sync record of another length is fitted to the content's three places.
    for (const List &opened : {List{true}, List{true, false, false, true, true}}) {
        SCOPED_TRACE(opened.size());
        // Starts from a record already in the current form, so only the sync part has the wrong
        // length.
        Dict saved = lanterns._saved(with_lanterns(owning({5, 3, 2})));
        List slots(opened.size(), Value(""));
        slots[0] = id_at(0);
        // Only the list of five has this place. Index 4 lies past the third place, so fitting must
        // drop the spirit there, while the list of one is padded with empty places.
        if (slots.size() > 3)
            slots[4] = id_at(1);
        saved["sync"] = Dict{{"opened", opened}, {"slots", slots}};
        const Dict state = with_lanterns(saved);
        EXPECT_TRUE(lanterns.valid(state));
        const Dict fitted = lanterns._saved(state);
        EXPECT_EQ(json::list(json::rec(fitted, "sync"), "slots"), (List{id_at(0), "", ""}));
        // 3 is the spirit's own normal_level from {5, 3, 2}, not a level borrowed through sync.
        EXPECT_EQ(lanterns.effective_level(state, id_at(1)), 3)
            << "dropped from sync, an ordinary main again";
    }
}

TEST(BoundLanternsRecords, BrokenSavedRecordsAreRefusedWithoutThrowing) {
    const BoundLanterns lanterns = configured();
    struct Row {
        const char *name;
        Value record;
        bool valid;
    };
    // Builds a sound record with three mains and applies the edit at once, while the table is
    // being filled. The ids a and b that the edits capture by reference must therefore be declared
    // before rows.
    auto edited = [](std::function<void(Dict &)> edit) { return Value(owning({3, 2, 1}, std::move(edit))); };
    const std::string a = id_at(0);
    const std::string b = id_at(1);
    const Row rows[] = {
        {"sound", edited(nullptr), true},
        {"a first record owning another spirit",
         Dict{{"version", 1}, {"owned", List{a}}, {"equipped", ""}, {"revision", 0}}, false},
        {"a first record owning two",
         Dict{{"version", 1}, {"owned", List{WICK, a}}, {"equipped", ""}, {"revision", 0}}, false},
        {"one spirit in two slots", edited([&](Dict &d) {
             // The copied record keeps its id, so two different uids stand for the same spirit.
             // Comparing uids alone would let this pass.
             d["instances"].as_object()[a + "~copy1_1"] = d["instances"].at(a);
             d["slots"] = List{a, a + "~copy1_1", ""};
         }),
         false},
        {"one uid in two slots", edited([&](Dict &d) {
             d["slots"] = List{a, a, ""};
         }),
         false},
        {"equipped without the founding spirit in a slot", edited([&](Dict &d) { d["equipped"] = WICK; }),
         false},
        {"cooldown mirror apart from the founding cooldown",
         edited([&](Dict &d) { d["cooldown_remaining"] = 4.0; }), false},
        {"a copies row of four", edited([&](Dict &d) {
             // A copies row needs exactly five numbers: four and six are refused, five are
             // accepted further down.
             d["copies"] = Dict{{a, List{1, 0, 0, 0}}};
         }),
         false},
        {"a copies row of six", edited([&](Dict &d) {
             d["copies"] = Dict{{a, List{1, 0, 0, 0, 0, 0}}};
         }),
         false},
        {"a copies row for a spirit not owned", edited([&](Dict &d) {
             // The record owns only the first three spirits, so index 9 is a known spirit that is
             // not owned.
             d["copies"] = Dict{{id_at(9), List{1, 0, 0, 0, 0}}};
         }),
         false},
        {"a copies row of five", edited([&](Dict &d) {
             d["copies"] = Dict{{a, List{1, 0, 0, 0, 2}}};
         }),
         true},
        {"owned missing a spirit", edited([&](Dict &d) { d["owned"].as_array().pop_back(); }), false},
        {"an instance of an unknown spirit",
         edited([&](Dict &d) { d["instances"].as_object()[a].as_object()["id"] = "nobody"; }), false},
        {"a level of zero",
         edited([&](Dict &d) { d["instances"].as_object()[b].as_object()["normal_level"] = 0; }), false},
        {"a cooldown past an hour", edited([&](Dict &d) {
             // One second over the limit of 3600.
             d["cooldowns"] = Dict{{a, 3601}};
         }),
         false},
        {"not a record", Value("lanterns"), false},
        {"wrong types everywhere",
         Dict{
             {"version", "2"}, {"owned", 3}, {"instances", List{}}, {"slots", Dict{}}, {"cooldowns", List{}}},
         false},
        {"version 2 with wrong inner types",
         Dict{{"version", 2},
              {"revision", 0},
              {"owned", List{1}},
              {"equipped", ""},
              {"instances", Dict{{"x", 4}}},
              {"slots", List{1, 2, 3}},
              {"cooldowns", Dict{{"y", "z"}}},
              {"sync", List{}}},
         false},
        {"a sync record that is no record", edited([&](Dict &d) { d["sync"] = "open"; }), false},
        {"a copy in a sync slot", edited([&](Dict &d) {
             // The copy is a proper instance, so the refusal comes from its place: sync slots take
             // mains, not copies.
             d["instances"].as_object()[a + "~copy1_1"] = d["instances"].at(a);
             d["sync"] = Dict{{"opened", List{true, false, false}}, {"slots", List{a + "~copy1_1", "", ""}}};
         }),
         false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const Dict state = with_lanterns(Dict{}, 150);
        Dict with = state;
        // Set directly because with_lanterns takes only a Dict, while some rows hold a string or
        // another wrong type.
        with["bound_lanterns"] = row.record;
        // New for each row, so a reason left by a refused record cannot show up in the next one.
        SaveCheck check;
        EXPECT_EQ(lanterns.valid(with, check), row.valid) << check.reason;
        // Works in both directions: a refusal must give a reason, and a valid record must leave it
        // empty.
        EXPECT_EQ(check.reason.empty(), row.valid);
        // Every reader stays total over whatever the record holds.
        EXPECT_NO_THROW(lanterns.snapshot(with, 100));
        // Some of these records have no instance for this id, or no readable instances, and the
        // call must still return.
        EXPECT_NO_THROW(lanterns.effective_level(with, a));
    }
    EXPECT_TRUE(lanterns.valid(Dict{})) << "a new game has no record";
    BoundLanterns unconfigured;
    EXPECT_TRUE(unconfigured.valid(Dict{}));
    // The record itself is sound, but without content it is refused. Only a state with no record
    // passes an unconfigured runtime.
    EXPECT_FALSE(unconfigured.valid(with_lanterns(owning({1}))))
        << "never judged against content that did not load";
}

TEST(BoundLanternsLevels, GradesAndCapsFollowRarityAwakeningAndTheTable) {
    const BoundLanterns shipped_caps = configured();
    Dict no_rows = shipped();
    no_rows["catalogue_parity"]
        .as_object()["spirit_tables"]
        .as_object()["level_limit"]
        .as_object()["grade_awaken_limit"] = List{};
    const BoundLanterns default_caps = configured(no_rows);
    // configured only notes a failure and carries on, so this stops the test before the caps of an
    // unconfigured runtime are compared.
    ASSERT_TRUE(default_caps.configuration_ok());
    struct Row {
        int64_t rarity, awakening, grade, grade_awakening, default_cap, shipped_cap;
    };
    // Below rarity 5 the grade is rarity minus 1 and awakening is ignored. At rarity 5, every six
    // awakenings add a grade and the remainder is the grade awakening: 7 gives grade 5 and 1. The
    // default cap is then 100 + 20 * 1 = 120, while the shipped table gives 240. Rarity 9 with
    // awakening 40 stops at grade 7, and rarity 0 with awakening -3 reads as the lowest grade.
    const Row rows[] = {
        {1, 9, 0, 0, 20, 20},    {2, 0, 1, 0, 40, 40},    {4, 0, 3, 0, 80, 80},   {5, 0, 4, 0, 100, 100},
        {5, 5, 4, 5, 200, 200},  {5, 6, 5, 0, 100, 220},  {5, 7, 5, 1, 120, 240}, {5, 12, 6, 0, 100, 340},
        {5, 18, 7, 0, 100, 460}, {9, 40, 7, 0, 100, 460}, {0, -3, 0, 0, 20, 20},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::to_string(row.rarity) + "/" + std::to_string(row.awakening));
        // Only these two fields are given, so grade, grade awakening and cap must not need the
        // rest of an instance.
        const Dict record{{"rarity", row.rarity}, {"awakening", row.awakening}};
        EXPECT_EQ(BoundLanterns::grade(record), row.grade);
        EXPECT_EQ(BoundLanterns::grade_awakening(record), row.grade_awakening);
        EXPECT_EQ(default_caps.level_cap(record), row.default_cap);
        // The full cap is expected even at highest stage 1, so low progress does not reduce it.
        EXPECT_EQ(shipped_caps.level_cap(record, Dict{{"highest_stage", 1}}), row.shipped_cap);
    }
}

TEST(BoundLanternsSync, TheSyncLevelIsTheSixthHighestMainOutsideTheSyncSlots) {
    const BoundLanterns lanterns = configured();
    struct Row {
        const char *name;
        std::vector<int64_t> levels;
        int64_t synced; // index of the main placed in sync slot 0, -1 for none
        // 0 means there is no sync level, because fewer than six mains remain outside the sync
        // slots.
        int64_t source_level;
    };
    // With {90, 80, 70, 60, 50, 40, 1} and index 6 synced, six mains remain and the sixth is 40.
    // With {90, 80, 70, 60, 50, 1} and index 5 synced, only five remain, so the source level is 0.
    // Equal levels each take a place, so eight sevens give 7.
    const Row rows[] = {
        {"no mains", {}, -1, 0},
        {"five mains", {50, 40, 30, 20, 10}, -1, 0},
        {"six mains", {50, 40, 30, 20, 10, 5}, -1, 5},
        {"seven mains", {90, 80, 70, 60, 50, 40, 30}, -1, 40},
        {"seven mains, one synced", {90, 80, 70, 60, 50, 40, 1}, 6, 40},
        {"six mains, one synced leaves five", {90, 80, 70, 60, 50, 1}, 5, 0},
        {"ties", {7, 7, 7, 7, 7, 7, 7, 7}, -1, 7},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // _saved completes the record first, and the sync part is then set on that form.
        // sync_source_level and higher_spirits take this record, while valid and effective_level
        // take the whole state.
        Dict saved = lanterns._saved(with_lanterns(owning(row.levels)));
        if (row.synced >= 0)
            saved["sync"] = Dict{{"opened", List{true, false, false}},
                                 {"slots", List{id_at(size_t(row.synced)), "", ""}}};
        const Dict state = with_lanterns(saved);
        ASSERT_TRUE(lanterns.valid(state));
        EXPECT_EQ(lanterns.sync_source_level(saved), row.source_level);
        // At most six spirits are returned, and the synced one is not counted: seven mains with
        // one synced give min(6, 7 - 1) = 6, and six with one synced give 5.
        EXPECT_EQ(int64_t(lanterns.higher_spirits(saved).size()),
                  std::min<int64_t>(6, int64_t(row.levels.size()) - (row.synced >= 0 ? 1 : 0)));
        if (row.synced >= 0) {
            // A source level of 40 is cut to 20. With a source level of 0 the expected result is
            // 0, although the spirit's own level is 1, so its own level is not a lower limit while
            // it is synced.
            EXPECT_EQ(lanterns.effective_level(state, id_at(size_t(row.synced))),
                      std::min<int64_t>(row.source_level, 20))
                << "a common spirit's cap of 20 limits the borrowed level";
        }
    }
}
