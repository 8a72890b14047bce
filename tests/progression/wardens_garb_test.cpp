// Warden garbs: the garb table read at start-up (and a bad row told by file, row and field), garbs
// owned by promotion rank with their bonuses and line multipliers, the looks-only arena garb, the worn
// garb read from the profile, the bonus lines, and wearing through the game state.

#include "support/oath_world.h"

#include <gtest/gtest.h>

using namespace test_support;
namespace wg = wardens_garb;

namespace {

// Builds a throwaway pack whose only written file is the garb table, loads it and hands back the
// errors. A null document leaves the table out altogether, which is how the missing-file case is
// made.
std::vector<std::string> load_garbs(const Value &doc) {
    fixture::Root root;
    if (!doc.is_null())
        root.files[std::string(wg::PATH)] = doc;
    root.write();
    std::vector<std::string> errors;
    wg::load(root.pack(), errors);
    return errors;
}

List three_garbs() {
    return List{garb_row(1, "dodge", 6), garb_row(2, "gold", 5.7, 0, 2), garb_row(3, "dodge", 4, 0, 3)};
}

} // namespace

TEST(WardensGarbTable, AMissingOrWrongTableIsAStartUpError) {
    EXPECT_TRUE(load_garbs(Dict{{"garbs", three_garbs()}}).empty());
    // Spoils one field of a row that is otherwise accepted, so the single error expected below can
    // come only from that field.
    auto with = [](const char *key, Value v) {
        Dict row = garb_row(1, "xp", 2);
        row[key] = std::move(v);
        return Dict{{"garbs", List{row}}};
    };
    // The last row repeats rank 4, and the error must name the second of the two rows, the one
    // that clashes with a rank already read.
    const std::pair<Value, std::string> bad[] = {
        {Value(), "data/progression/wardens_garb_v1.json: file: missing"},
        {Value("[1, 2"), "data/progression/wardens_garb_v1.json: file: not a JSON record"},
        {Dict{}, "data/progression/wardens_garb_v1.json: garbs: missing"},
        {with("rank", 90), "garbs[0].rank"},
        {with("stat", "crit"), "garbs[0].stat"},
        {with("line", 7), "garbs[0].line"},
        {with("multiplier", 1.5), "garbs[0].multiplier"},
        {with("value", -1), "garbs[0].value"},
        {with("icon", "../secret.png"), "garbs[0].icon"},
        {with("arena", true), "garbs[0].arena"},
        {Dict{{"garbs", List{garb_row(4, "", 0), garb_row(4, "xp", 1)}}}, "garbs[1].rank"},
    };
    for (const auto &[doc, where] : bad) {
        SCOPED_TRACE(where);
        const std::vector<std::string> errors = load_garbs(doc);
        // Exactly one error is required, so a bad field must not set off follow-up complaints. The
        // text is searched rather than compared because most cases give only the row and field.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(where), std::string::npos) << errors[0];
    }
}

TEST(WardensGarb, GarbsUpToTheRankAreOwnedAndTheLargestMultiplierWins) {
    OathWorld w(three_garbs());
    GameState &g = w.g();
    EXPECT_TRUE(wg::owned(g.state(), w.db()).empty());
    EXPECT_FALSE(wg::owns(g.state(), w.db(), 1));
    w.rank(2);
    EXPECT_EQ(wg::owned(g.state(), w.db()).size(), 2u);
    EXPECT_TRUE(wg::owns(g.state(), w.db(), 2));
    EXPECT_FALSE(wg::owns(g.state(), w.db(), 3));
    EXPECT_FALSE(wg::owns(g.state(), w.db(), 7)) << "no row, no garb";
    EXPECT_EQ(wg::line_multiplier(g.state(), w.db(), 0), 2);
    w.rank(5);
    EXPECT_EQ(wg::line_multiplier(g.state(), w.db(), 0), 3);
    EXPECT_EQ(wg::line_multiplier(g.state(), w.db(), 1), 1);
    const Dict b = wg::bonuses(g.state(), w.db());
    // Dodge adds up over the owned garbs, 6 + 4 = 10, and no garb has to be worn for it.
    EXPECT_EQ(json::num(b, "dodge"), 10);
    EXPECT_EQ(json::num(b, "gold"), 5.7);

    // The arena garb is a look: listed after the promotion garbs, never owned here, worth nothing.
    const List listed = wg::listed(w.db());
    ASSERT_EQ(listed.size(), 4u);
    EXPECT_EQ(json::whole(listed[3].as_object(), "rank"), wg::ARENA_RANK);
    EXPECT_TRUE(json::flag(listed[3].as_object(), "arena"));
    EXPECT_FALSE(wg::owns(g.state(), w.db(), wg::ARENA_RANK));
    EXPECT_EQ(json::text(wg::garb(w.db(), wg::ARENA_RANK), "name"), wg::ARENA_NAME);
    EXPECT_EQ(json::text(wg::garb(w.db(), 2), "name"), "Garb 2");
    EXPECT_TRUE(wg::garb(w.db(), 95).empty());
    EXPECT_TRUE(wg::garb(w.db(), 9).empty());
}

TEST(WardensGarb, AGarbNotOwnedHereIsWornAsNoneAndItsSavedFieldStays) {
    OathWorld w(three_garbs());
    GameState &g = w.g();
    w.rank(1);
    for (const Value &field : {Value(1), Value(1.0)}) {
        json::rec_mut(g.state(), "player_profile")["worn_garb"] = field;
        EXPECT_EQ(wg::worn(g.state(), w.db()), 1);
    }
    // With rank 1, these are a garb above the rank, the arena look, a rank without a row, a
    // fraction and a text. They read as 0, yet the saved field must survive the read.
    for (const Value &field : {Value(2), Value(wg::ARENA_RANK), Value(95), Value(1.5), Value("1")}) {
        json::rec_mut(g.state(), "player_profile")["worn_garb"] = field;
        EXPECT_EQ(wg::worn(g.state(), w.db()), 0);
        EXPECT_TRUE(json::rec(g.state(), "player_profile").contains("worn_garb"));
    }
    json::rec_mut(g.state(), "player_profile")["worn_garb"] = 2;
    w.rank(2);
    EXPECT_EQ(wg::worn(g.state(), w.db()), 2) << "it shows again once owned";
}

TEST(WardensGarb, BonusLinesWriteTheValueWhole) {
    const std::pair<Dict, std::vector<std::string>> cases[] = {
        {garb_row(1, "gold", 5), {"Monster Gold +5%"}},
        {garb_row(1, "gold", 5.7), {"Monster Gold +5%"}},
        {garb_row(1, "xp", 3, 2, 2), {"Extra EXP +3%", "Oath line 3 ×2"}},
        {garb_row(1, "dodge", 12), {"Dodge +12"}},
        {garb_row(1, "accuracy", 8.9), {"Accuracy +8"}},
        {garb_row(1, "", 0, 6, 3), {"Oath line 7 ×3"}},
        {garb_row(1, "", 0, 4, 1), {}},
        {garb_row(1, "", 0, -1, 3), {}},
    };
    for (const auto &[garb, lines] : cases) {
        SCOPED_TRACE(json::print(Value(garb)).text);
        EXPECT_EQ(wg::bonus_lines(garb), lines);
    }
}

TEST(WardensGarb, WearingNeedsTheGarbAndZeroTakesItOff) {
    OathWorld w(three_garbs());
    GameState &g = w.g();
    EXPECT_EQ(json::text(g.set_worn_garb(1), "message"), "Earn this garb with a promotion first.");
    EXPECT_EQ(json::text(g.set_worn_garb(wg::ARENA_RANK), "message"),
              "Earn this garb with a promotion first.");
    w.rank(1);
    EXPECT_TRUE(json::flag(g.set_worn_garb(1), "ok"));
    EXPECT_EQ(json::whole(json::rec(g.state(), "player_profile"), "worn_garb"), 1);
    EXPECT_EQ(wg::worn(g.state(), w.db()), 1);
    EXPECT_TRUE(json::flag(g.set_worn_garb(0), "ok"));
    // Taking the garb off erases the field; no 0 is stored in the profile.
    EXPECT_FALSE(json::rec(g.state(), "player_profile").contains("worn_garb"));

    w.fail_saves();
    // The garb is owned here, so the refusal comes from the save alone, and the profile must go
    // back to having no field.
    const Dict failed = g.set_worn_garb(1);
    EXPECT_FALSE(json::flag(failed, "ok"));
    EXPECT_FALSE(json::rec(g.state(), "player_profile").contains("worn_garb")) << "the old profile is back";
}
