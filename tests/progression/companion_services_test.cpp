// What the companion views read of the saved state and the packaged files: who has joined, training
// ranks, the worn look, passive totals and a beast's ride art. Hostile saves read as nothing.

#include "base/json.h"
#include "beasts/beasts.h"
#include "companions/companion_options.h"
#include "companions/companions_v2.h"
#include "companions/witness_support.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Gives each test its JSON fixture as a Dict. A text that fails to parse is recorded as a test
// failure with the parser's message, but the test runs on, because EXPECT_TRUE does not return.
Dict parse(std::string_view text) {
    json::Parsed p = json::parse_object(text);
    EXPECT_TRUE(p.ok()) << p.error;
    // The type is checked before get_object, so a broken fixture yields an empty Dict and the
    // later expectations still run.
    return p.value.is_object() ? p.value.get_object() : Dict{};
}

// Mara owned through her oath, Veyra joined with trained tracks, Neral met but not joined.
Dict support_state() {
    // Each member covers a different case: Mara's support record says not joined while her oath
    // says owned, Veyra has ranks that count, and Neral has a rank that must stay hidden. Sera is
    // left out on purpose, so she stands for a companion with no record. Changing a number here
    // changes what two tests expect.
    return parse(R"({
        "oath_companions": {"owned": true, "rank": 1},
        "witness_support_v1": {"version": 1, "revision": 3, "members": {
            "mara_bellwatch": {"joined": false, "tracks": {"attack": 4, "crit": 2}},
            "veyra": {"joined": true, "tracks": {"accuracy": 5, "attack": 7, "opening": 1}},
            "neral": {"joined": false, "tracks": {"mana": 9}}}}})");
}

} // namespace

// Ranks depend on joining: a saved track counts once joined() holds for that companion, and reads
// as 0 otherwise. An id that is not known gives false or 0 rather than a failure.
TEST(WitnessSupportReaders, JoinedAndRankFollowTheSavedRecords) {
    const Dict state = support_state();
    EXPECT_TRUE(witness_support::joined(state, "mara_bellwatch")); // her oath, not her support record
    EXPECT_TRUE(witness_support::joined(state, "veyra"));
    EXPECT_FALSE(witness_support::joined(state, "neral"));
    EXPECT_FALSE(witness_support::joined(state, "sera"));
    EXPECT_FALSE(witness_support::joined(state, "nobody"));
    // Mara's support record has joined false, yet her rank 4 is read, because her oath decides
    // that she has joined.
    EXPECT_EQ(witness_support::rank(state, "mara_bellwatch", "attack"), 4);
    EXPECT_EQ(witness_support::rank(state, "veyra", "attack"), 7);
    // Veyra has joined but has no health track saved, and a missing track is rank 0.
    EXPECT_EQ(witness_support::rank(state, "veyra", "health"), 0);
    EXPECT_EQ(witness_support::rank(state, "neral", "mana"), 0); // not joined
    EXPECT_EQ(witness_support::rank(state, "nobody", "attack"), 0);
    // Pins Neral's place in the table, so reordering the definitions fails here.
    EXPECT_EQ(witness_support::DEFINITIONS[2].id, "neral");
}

// The support record is accepted or refused as a whole. Each edit spoils one spot, and even ranks
// the edit did not touch must then read as 0, so no reader may salvage the good parts.
TEST(WitnessSupportReaders, AMalformedRecordReadsAsNoRanks) {
    struct Row {
        const char *name;
        // Receives the record stored under witness_support::KEY, not the whole state, so the oath
        // that makes Mara joined stays as it was.
        std::function<void(Dict &)> edit;
    };
    const Row rows[] = {
        {"another version", [](Dict &r) { r["version"] = 2; }},
        {"members no record", [](Dict &r) { r["members"] = List{}; }},
        {"an unknown companion", [](Dict &r) { json::rec_mut(r, "members")["stranger"] = Dict{}; }},
        {"another companion's track",
         [](Dict &r) {
             // The value 1 is a fine rank; the row is refused because mana is not one of Veyra's
             // tracks, though Neral's record has it.
             json::rec_mut(json::rec_mut(json::rec_mut(r, "members"), "veyra"), "tracks")["mana"] = 1;
         }},
        {"a rank too high",
         [](Dict &r) {
             json::rec_mut(json::rec_mut(json::rec_mut(r, "members"), "veyra"), "tracks")["attack"] = 1000001;
         }},
        {"a broken rank",
         [](Dict &r) {
             // A fractional rank is not rounded down to 1; it voids the record.
             json::rec_mut(json::rec_mut(json::rec_mut(r, "members"), "veyra"), "tracks")["attack"] = 1.5;
         }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Built afresh for each row, so one edit cannot carry over and hide what the next one
        // does.
        Dict state = support_state();
        row.edit(json::rec_mut(state, witness_support::KEY));
        // Unedited, these two would read 5 and 4. Neither value is changed by any row, so a 0 here
        // can come from nothing but the refusal of the whole record.
        EXPECT_EQ(witness_support::rank(state, "veyra", "accuracy"), 0);
        EXPECT_EQ(witness_support::rank(state, "mara_bellwatch", "attack"), 0);
    }
}

TEST(CompanionOptionsReaders, MemberAndRevisionDefaultToNothing) {
    EXPECT_EQ(companion_options::member(Dict{}, "veyra").step, 0);
    EXPECT_EQ(companion_options::revision(Dict{}), 0);
    // Steps outside the accepted range read as 0, the same as no step: -4 is not kept, and 1e300,
    // which fits no integer type, must not reach a plain cast. A bad step in one member leaves
    // Veyra's 9 and the revision intact.
    const Dict state = parse(R"({"companion_options": {"version": 1, "revision": 12, "members": {
        "veyra": {"step": 9, "look": "veyra_b"}, "sera": {"step": -4}, "neral": {"step": 1e300}}}})");
    EXPECT_EQ(companion_options::member(state, "veyra").step, 9);
    EXPECT_EQ(companion_options::member(state, "veyra").look, "veyra_b");
    EXPECT_EQ(companion_options::member(state, "sera").step, 0);
    EXPECT_EQ(companion_options::member(state, "neral").step, 0);
    EXPECT_EQ(companion_options::revision(state), 12);
}

// A look is open when the saved step reaches its grade, or when the companion's trained ranks add
// up to its own ranks figure. A chosen look is worn while it is open; otherwise the last open one
// in the list is.
TEST(CompanionOptionsReaders, TheWornLookIsTheChosenOpenOneElseTheLastOpen) {
    // Veyra has plain actors, so her looks are derived from list position, while Sera also has
    // costumes that state their grades. Sera's single actor beside three costumes shows which list
    // is used.
    const Dict party = parse(R"({"members": [
        {"id": "veyra", "actors": ["veyra_a", "veyra_b", "veyra_c"], "tier_names": ["Scout", "Ranger"]},
        {"id": "sera", "actors": ["sera_a"], "costumes": [
            {"actor": "sera_a", "grade": 0, "name": "Ember"},
            {"actor": "sera_b", "grade": 7, "name": "Blaze", "ranks": 10},
            {"actor": "sera_c", "grade": 14, "name": "Pyre"}]}]})");
    const std::vector<companion_options::Costume> veyra = companion_options::costumes(party, "veyra");
    ASSERT_EQ(veyra.size(), 3u);
    // The second actor gets grade 7 and the second tier name. With no ranks figure, training
    // cannot open it early.
    EXPECT_EQ(veyra[1], (companion_options::Costume{"veyra_b", 7, "Ranger", std::nullopt}));
    // There are three actors but two tier names, so the third look keeps an empty name and is not
    // dropped.
    EXPECT_EQ(veyra[2].name, "");
    const std::vector<companion_options::Costume> sera = companion_options::costumes(party, "sera");
    ASSERT_EQ(sera.size(), 3u);

    struct Row {
        const char *name;
        const char *state;
        const char *id;
        const char *actor;
    };
    // Worked cases: step 8 is past grade 7, so veyra_b opens but the third look does not. Sera has
    // no step; her tracks 4 + 3 + 3 = 10 meet the 10 ranks of sera_b, while 4 + 3 + 2 = 9 leave
    // her in sera_a. The same 10 ranks do not open sera_c, which has no ranks figure.
    const Row rows[] = {
        {"no options: the first look", "{}", "veyra", "veyra_a"},
        {"step 7 opens the second", R"({"companion_options": {"members": {"veyra": {"step": 8}}}})", "veyra",
         "veyra_b"},
        {"the chosen open look",
         R"({"companion_options": {"members": {"veyra": {"step": 14, "look": "veyra_a"}}}})", "veyra",
         "veyra_a"},
        {"a chosen look no longer open",
         R"({"companion_options": {"members": {"veyra": {"step": 7, "look": "veyra_c"}}}})", "veyra",
         "veyra_b"},
        {"training opens a costume before its grade",
         R"({"witness_support_v1": {"version": 1, "members": {"sera": {"joined": true,
             "tracks": {"affliction": 4, "dodge": 3, "gold": 3}}}}})",
         "sera", "sera_b"},
        {"training short of it", R"({"witness_support_v1": {"version": 1, "members": {"sera": {"joined": true,
             "tracks": {"affliction": 4, "dodge": 3, "gold": 2}}}}})",
         "sera", "sera_a"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const Dict state = parse(row.state);
        const auto worn = companion_options::worn(state, row.id, companion_options::costumes(party, row.id));
        // Must be an ASSERT, since the next line dereferences the result.
        ASSERT_TRUE(worn);
        EXPECT_EQ(worn->actor, row.actor);
    }
    // Neral is not in the party document, so there is no look to fall back on and the result is
    // empty.
    EXPECT_FALSE(companion_options::worn(Dict{}, "neral", companion_options::costumes(party, "neral")));
}

// A wrong grade, ranks or name is reported but the look is kept; a look is lost when its actor is
// missing, empty or not a text. Reading goes on after an error, so one member can give several
// messages.
TEST(CompanionOptionsReaders, AWrongLookIsNamedAndALookWithoutAnActorLeftOut) {
    struct Row {
        const char *member;
        std::vector<std::string> errors;
        size_t looks; // of the member "sera"
    };
    // The messages are compared in order, so tier name errors must come before actor errors. An
    // index in a message is the position in the source list, counting entries that were left out.
    // When costumes is not a list, that is reported and the looks come from actors instead.
    const Row rows[] = {
        {R"({"id": "sera", "costumes": [{"actor": "sera_a", "grade": 7, "name": "Ember", "ranks": 3}]})",
         {},
         1},
        {R"({"id": "sera", "costumes": [{"actor": "sera_a", "grade": 50}]})",
         {"members[0].costumes[0].grade: not a whole number from 0 to 49"},
         1},
        {R"({"id": "sera", "costumes": [{"actor": "sera_a", "grade": "high"}]})",
         {"members[0].costumes[0].grade: not a whole number from 0 to 49"},
         1},
        {R"({"id": "sera", "costumes": [{"actor": "sera_a", "ranks": -1}]})",
         {"members[0].costumes[0].ranks: not a whole number of at least 0"},
         1},
        {R"({"id": "sera", "costumes": [{"actor": "sera_a", "name": 3}]})",
         {"members[0].costumes[0].name: not a text"},
         1},
        {R"({"id": "sera", "costumes": [{"grade": 0}, {"actor": ""}, 4]})",
         {"members[0].costumes[0].actor: missing", "members[0].costumes[1].actor: not a non-empty text",
          "members[0].costumes[2]: not a record"},
         0},
        {R"({"id": "sera", "costumes": {}, "actors": ["sera_a"]})", {"members[0].costumes: not a list"}, 1},
        {R"({"id": "sera", "actors": ["sera_a", 7, "sera_b"], "tier_names": ["Ember", null]})",
         {"members[0].tier_names[1]: not a text", "members[0].actors[1]: not a non-empty text"},
         2},
        {R"({"actors": ["sera_a"]})", {"members[0].id: missing"}, 0},
        {R"("sera")", {"members[0]: not a record"}, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.member);
        std::vector<std::string> errors;
        // The row becomes the sole entry of the members list, which is why each expected path
        // starts with members[0].
        const companion_options::Looks looks =
            companion_options::read_looks(parse(std::string(R"({"members": [)") + row.member + "]}"), errors);
        std::vector<std::string> expected;
        for (const std::string &e : row.errors)
            expected.push_back(std::string(companion_options::PARTY_PATH) + ": " + e);
        EXPECT_EQ(errors, expected);
        const auto sera = looks.members.find("sera");
        // A member that is absent and one with no looks both count as 0 here, so the rows do not
        // tell those two apart.
        EXPECT_EQ(sera == looks.members.end() ? 0u : sera->second.size(), row.looks);
    }
    std::vector<std::string> errors;
    EXPECT_TRUE(companion_options::read_looks(parse(R"({"members": {}})"), errors).members.empty());
    EXPECT_EQ(errors,
              std::vector<std::string>{std::string(companion_options::PARTY_PATH) + ": members: not a list"});
}

// Whole numbers count even when written as 4.0, so 3 + 4 = 7. The negative level and the text add
// nothing; adding -2 would give 5. A companion whose entry is not a record totals 0.
TEST(CompanionLevels, PassiveTotalSumsTheSavedLevels) {
    const Dict state = parse(R"({"companions_v2": {"levels": {
        "veyra": {"a": 3, "b": 4.0, "c": -2, "d": "x"}, "sera": 5}}})");
    EXPECT_EQ(companions_v2::passive_total(state, "veyra"), 7);
    EXPECT_EQ(companions_v2::passive_total(state, "sera"), 0);
    EXPECT_EQ(companions_v2::passive_total(Dict{}, "neral"), 0);
}

// Up to 300 passives a level costs 5, rounded down: 299 gives 59 and 300 gives 60. Beyond that a
// level costs 10, so 309 is still 60, 310 is 61, and 1000 gives 60 + 700 / 10 = 130.
TEST(CompanionLevels, TheLevelSlowsToOneInTenPastThreeHundred) {
    const struct {
        int64_t passives;
        int64_t level;
    } rows[] = {{0, 0}, {4, 0}, {5, 1}, {299, 59}, {300, 60}, {309, 60}, {310, 61}, {1000, 130}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.passives);
        // One passive holds the whole amount, so the last row also shows that a single saved level
        // of 1000 is counted in full.
        const Dict state{{"companions_v2", Dict{{"levels", Dict{{"veyra", Dict{{"a", row.passives}}}}}}}};
        EXPECT_EQ(companions_v2::companion_level(state, "veyra"), row.level);
    }
    EXPECT_EQ(companions_v2::companion_level(Dict{}, "veyra"), 0);
}

TEST(BeastRideArt, ARowReadsWhole) {
    // Beast 3 fills in nearly everything and beast 4 has just a sheet and a cell, so the second
    // shows the defaults. The text keys become the numbers that find() takes.
    const Dict doc = parse(R"({"beasts": {
        "3": {"sheet": "assets/presentation/beasts/boar.png", "cell": 64, "scale": 0.9,
              "clips": {"idle": {"row": 0, "frames": 4, "fps": 5, "order": [0, 1, 2, 1]},
                        "run": {"row": 1, "frames": 6}, "attack": {"row": 2, "frames": 4}},
              "stride_world": 70, "seat": [30, 20], "foot_y": 60, "shadow": 30, "front_px": 58},
        "4": {"sheet": "assets/presentation/beasts/elk.png", "cell": 80}}})");
    std::vector<std::string> errors;
    const beasts::Rides rides = beasts::read_rides(doc, errors);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(errors.empty()) << errors.front();
    const beasts::RideRow *row = rides.find(3);
    ASSERT_TRUE(row && row->present());
    EXPECT_EQ(row->sheet, "assets/presentation/beasts/boar.png");
    EXPECT_EQ(row->idle.order, (std::vector<int>{0, 1, 2, 1}));
    EXPECT_DOUBLE_EQ(row->idle.fps, 5.0);
    EXPECT_EQ(row->run.row, 1);
    EXPECT_EQ(row->attack.frames, 4);
    EXPECT_DOUBLE_EQ(row->seat_x, 30.0);
    EXPECT_DOUBLE_EQ(row->foot_y, 60.0);
    EXPECT_DOUBLE_EQ(row->shadow, 30.0);
    EXPECT_EQ(row->front_px, 58.0);
    // What a row leaves out reads as the row's defaults.
    const beasts::RideRow *elk = rides.find(4);
    ASSERT_TRUE(elk);
    EXPECT_DOUBLE_EQ(elk->scale, 1.0);
    EXPECT_DOUBLE_EQ(elk->stride_world, 60.0);
    EXPECT_DOUBLE_EQ(elk->foot_y, 0.0);
    EXPECT_DOUBLE_EQ(elk->idle.fps, 6.0);
    // The front stays unset when left out, unlike foot_y, which becomes 0, so a caller can tell no
    // value from a value of zero.
    EXPECT_FALSE(elk->front_px);
    // An index without a row gives a null pointer, which callers must check before use.
    EXPECT_FALSE(rides.find(0) || rides.find(9));
    errors.clear();
    // A document with no beasts at all is accepted: no rows and no error.
    EXPECT_TRUE(beasts::read_rides(Dict{}, errors).rows.empty());
    EXPECT_TRUE(errors.empty());
}

// Stricter than the companion looks: one wrong value drops the whole row, even when the sheet and
// cell are good.
TEST(BeastRideArt, AWrongValueIsNamedAndItsRowLeftOut) {
    struct Row {
        const char *row;
        const char *error;
    };
    // Leaving out an optional value is fine, but writing it as null is an error, as front_px
    // shows. A clip's order may name frames 0 to frames - 1, so with 4 frames the entry 4 at
    // position 1 is refused.
    const Row rows[] = {
        {R"({"cell": 64})", "beasts.5.sheet: missing"},
        {R"({"sheet": "../outside.png", "cell": 64})", "beasts.5.sheet: not a packaged path"},
        {R"({"sheet": "a.png"})", "beasts.5.cell: missing"},
        {R"({"sheet": "a.png", "cell": "big"})", "beasts.5.cell: not a number above 0"},
        {R"({"sheet": "a.png", "cell": 64, "scale": 0})", "beasts.5.scale: not a number above 0"},
        {R"({"sheet": "a.png", "cell": 64, "foot_y": "low"})", "beasts.5.foot_y: not a finite number"},
        {R"({"sheet": "a.png", "cell": 64, "shadow": -1})", "beasts.5.shadow: not a number of at least 0"},
        {R"({"sheet": "a.png", "cell": 64, "front_px": null})", "beasts.5.front_px: not a finite number"},
        {R"({"sheet": "a.png", "cell": 64, "seat": [1]})", "beasts.5.seat: not two finite numbers"},
        {R"({"sheet": "a.png", "cell": 64, "clips": []})", "beasts.5.clips: not a record"},
        {R"({"sheet": "a.png", "cell": 64, "clips": {"run": {"frames": 2.5}}})",
         "beasts.5.clips.run.frames: not a whole number from 0 to 4096"},
        {R"({"sheet": "a.png", "cell": 64, "clips": {"idle": {"frames": 4, "order": [0, 4]}}})",
         "beasts.5.clips.idle.order[1]: not a frame of the clip"},
        {R"(7)", "beasts.5: not a record"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.row);
        std::vector<std::string> errors;
        const beasts::Rides rides =
            beasts::read_rides(parse(std::string(R"({"beasts": {"5": )") + r.row + "}}"), errors);
        // Compares the whole list, so each row must give exactly one message, opening with the
        // path of the ride file.
        EXPECT_EQ(errors, std::vector<std::string>{std::string(beasts::RIDE_PATH) + ": " + r.error});
        EXPECT_FALSE(rides.find(5));
    }
    std::vector<std::string> errors;
    // The key must be the plain form of the number. With the leading zero, "05" is a different
    // JSON key from "5", though both would mean beast 5.
    beasts::read_rides(parse(R"({"beasts": {"05": {"sheet": "a.png", "cell": 64}}})"), errors);
    EXPECT_EQ(errors,
              std::vector<std::string>{std::string(beasts::RIDE_PATH) + ": beasts.05: not a beast index"});
}
