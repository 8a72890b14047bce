// The familiars' roster over a small document: the content checks, the copy keys, the saved record's
// check, summons with their pity and price, combines with their quote, equipping, Wraith Soul from
// kills and the attribute familiar's stat bonus.

#include "combat/game_fight.h"
#include "companions/familiars.h"

#include "base/rng.h"
#include "combat/combat_state.h"
#include "familiars_fixture.h"
#include "game/content_db.h"
#include "support/analytics_recorder.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

using namespace familiars_test;
namespace fm = familiars;

namespace {

// Writes the document to a fixture root and loads it through a pack, so the checks run on what was
// read from the files and not on the Dict in memory. The loaded content is dropped; the errors are
// what counts.
std::vector<std::string> load_errors(const Dict &d) {
    fixture::Root root;
    root.files[std::string(fm::PATH)] = d;
    root.write();
    std::vector<std::string> errors;
    fm::load(root.pack(), errors);
    return errors;
}

// A refused summon yields an empty list here, so callers can compare sizes without looking at the
// ok flag first.
std::vector<std::string> got_of(const Dict &result) {
    std::vector<std::string> out;
    for (const Value &v : json::list(result, "got"))
        out.emplace_back(v.as_string());
    return out;
}

} // namespace

TEST(FamiliarsContent, TheShippedDocumentLoadsWithTwelveKinds) {
    PackFileSystem pack(DRAVIK_PACK_DIR);
    std::vector<std::string> errors;
    const auto loaded = fm::load(pack, errors);
    // The message is evaluated on failure alone, so front() is not called on an empty list.
    EXPECT_TRUE(errors.empty()) << errors.front();
    const auto &c = *static_cast<const fm::Content *>(loaded.get());
    EXPECT_TRUE(c.loaded);
    EXPECT_EQ(c.ids.size(), 12u);
    EXPECT_EQ(c.slot_index("scythe"), 2);
    // The strike tests use levels 0 to 11 of this document, which takes at least twelve rows. The
    // last row may not rise, or a combine there would lead to a level that has no row.
    EXPECT_GE(c.level_count(), 12);
    EXPECT_LE(c.levels.back().upgrade_prob, 0.0);
}

TEST(FamiliarsContent, EachBadValueIsAnErrorOfItsField) {
    const std::string at = std::string(fm::PATH) + ": ";
    struct Row {
        const char *what;
        std::function<void(Dict &)> edit;
        std::string error;
    };
    // Each edit breaks one field and must give exactly one error, without follow-ups. The negative
    // weight, for example, also spoils the total of 100, but just the weight itself is reported.
    // The small document has levels 0 to 3, so index 3 is the top and a bonus_level of 4 is the
    // first one past the table.
    const Row rows[] = {
        {"weights short of 100", [](Dict &d) { d["levels"].as_array()[0].as_object()["gacha"] = 50; },
         at + "levels: the gacha weights do not total 100"},
        {"a negative weight", [](Dict &d) { d["levels"].as_array()[0].as_object()["gacha"] = -1; },
         at + "levels[0].gacha: not a number from 0 to 100"},
        {"a top level that still rises",
         [](Dict &d) { d["levels"].as_array()[3].as_object()["upgrade_prob"] = 5; },
         at + "levels[3].upgrade_prob: the top level cannot rise further: not 0 or less"},
        {"an attribute id that is no element",
         [](Dict &d) { d["slots"].as_object()["attribute"].as_array()[0] = "ice"; },
         at + "slots.attribute[0]: not fire, water, wind or earth"},
        {"an id that cannot name a file",
         [](Dict &d) { d["slots"].as_object()["weapon"].as_array()[1] = "../x"; },
         at + "slots.weapon[1]: not an id of lower-case letters, digits and underscores"},
        {"an id in two slots", [](Dict &d) { d["slots"].as_object()["weapon"].as_array()[1] = "fox"; },
         at + "slots.weapon[1]: another familiar has this id"},
        {"a pity level past the table", [](Dict &d) { d["bonus_level"] = 4; },
         at + "bonus_level: not a level of the levels table"},
        {"no pity step", [](Dict &d) { d["bonus_need"] = 0; },
         at + "bonus_need: not a whole number from 1 to 1000000000000000"},
        {"a name missing", [](Dict &d) { json::erase_stable(d["names"].as_object(), "fox"); },
         at + "names.fox: missing"},
        {"a short hits column",
         [](Dict &d) {
             d["skills"].as_array()[1].as_object()["hits"] = List{1, 2};
         },
         at + "skills[1].hits: not a list of four numbers"},
    };
    // The unedited document has to load without errors, or the rows below could be failing for a
    // reason other than their own edit.
    EXPECT_TRUE(load_errors(familiars_doc()).empty());
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // A fresh copy for each row, so one row's damage does not reach the next.
        Dict d = familiars_doc();
        row.edit(d);
        EXPECT_EQ(load_errors(d), std::vector<std::string>{row.error});
    }
}

TEST(FamiliarsKeys, OnlyCanonicalKeysOfKnownIdsAndLevelsAreValid) {
    FamiliarsGame g;
    struct Row {
        std::string key;
        std::string id;
        int64_t level;
        bool valid;
    };
    // Parsing is more lenient than validity. fire:03 reads as fire at level 3, yet it is no valid
    // key: the same copy is written fire:3, and two spellings would let one familiar be counted
    // under two entries. A level that cannot be read comes back as 0, and text without exactly one
    // colon gives no id at all.
    const Row rows[] = {
        {"fire:3", "fire", 3, true},
        {"scythe:0", "scythe", 0, true},
        {"fire:4", "fire", 4, false},
        {"fire:-1", "fire", -1, false},
        {"fire:03", "fire", 3, false},
        {"fire:+3", "fire", 0, false},
        {"fire:3.0", "fire", 3, false},
        {"fire:", "fire", 0, false},
        {"fire:3:1", "", 0, false},
        {"fire", "", 0, false},
        {":2", "", 2, false},
        {"ghost:1", "ghost", 1, false},
        {"fire:99999999999999999999", "fire", 0, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.key);
        const fm::Copy copy = fm::parse(row.key);
        EXPECT_EQ(copy.id, row.id);
        EXPECT_EQ(copy.level, row.level);
        // Validity also asks the document: level 4 is one past the table and ghost is no known id,
        // though both parse well.
        EXPECT_EQ(fm::valid_key(g.doc(), row.key), row.valid);
    }
    // The writing side takes no document, so it spells level 12 even though the small table ends
    // at 3. Checking the range is left to valid_key.
    EXPECT_EQ(fm::key("fox", 12), "fox:12");
}

TEST(FamiliarsRecord, TheSaveCheckRejectsEachBrokenRule) {
    FamiliarsGame g;
    // The base that each row breaks in one place: both equipped keys are owned and sit in the
    // slots of their ids.
    const Dict good =
        record(Dict{{"fire:1", 2}, {"fox:0", 1}}, Dict{{"attribute", "fire:1"}, {"battle", "fox:0"}});
    struct Row {
        const char *what;
        std::function<void(Dict &)> edit;
        bool valid;
    };
    const Row rows[] = {
        {"as made", [](Dict &) {}, true},
        {"covens, a crypt and mastery",
         [](Dict &r) {
             // painter:2 is not owned here and the record is still valid: a coven's keys must be
             // real keys of the right slot, while equipped keys must be owned as well. An empty
             // coven is allowed.
             r["presets"] = List{Dict{{"battle", "painter:2"}}, Dict{}};
             r["preset"] = 1;
             r["sanctuary"] = Dict{{"key", "fire:1"}, {"since", 5}};
             r["mastery"] = Dict{{"weapon", Dict{{"level", 2}, {"points", 3}}}};
         },
         true},
        {"not version 1", [](Dict &r) { r["version"] = 2; }, false},
        {"owned not a record", [](Dict &r) { r["owned"] = List{}; }, false},
        {"an equipped key not owned", [](Dict &r) { r["equipped"].as_object()["weapon"] = "scythe:0"; },
         false},
        {"a key in the wrong slot", [](Dict &r) { r["equipped"].as_object()["weapon"] = "fox:0"; }, false},
        {"a slot that is none", [](Dict &r) { r["equipped"].as_object()["tail"] = ""; }, false},
        {"a negative level", [](Dict &r) { r["owned"].as_object()["fire:-1"] = 1; }, false},
        {"a level equal to the level count", [](Dict &r) { r["owned"].as_object()["fire:4"] = 1; }, false},
        {"an owned count of 0", [](Dict &r) { r["owned"].as_object()["fox:0"] = 0; }, false},
        {"an id not defined", [](Dict &r) { r["owned"].as_object()["ghost:0"] = 1; }, false},
        {"a key with a leading zero", [](Dict &r) { r["owned"].as_object()["fire:01"] = 1; }, false},
        {"soul past its cap", [](Dict &r) { r["soul"] = 5e18; }, false},
        {"a fractional draw count", [](Dict &r) { r["draws"] = 1.5; }, false},
        {"too many covens",
         [](Dict &r) {
             // Four covens are one too many, and a coven index of 3 is refused below for the same
             // limit, as indexes count from 0 to 2.
             r["presets"] = List{Dict{}, Dict{}, Dict{}, Dict{}};
         },
         false},
        {"a coven key of another slot",
         [](Dict &r) {
             r["presets"] = List{Dict{{"battle", "fire:0"}}};
         },
         false},
        {"a coven index past the most", [](Dict &r) { r["preset"] = 3; }, false},
        {"a crypt key that is none",
         [](Dict &r) {
             r["sanctuary"] = Dict{{"key", "fire:9"}};
         },
         false},
        {"a mastery record without points",
         [](Dict &r) {
             r["mastery"] = Dict{{"battle", Dict{{"level", 1}}}};
         },
         false},
    };
    // A state without a record is valid, which is how each new game starts.
    EXPECT_TRUE(fm::valid(g.doc(), Dict{}));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        Dict r = good;
        row.edit(r);
        SaveCheck check;
        // The overload that takes a SaveCheck finds the familiars document through this pointer;
        // the other gets the document directly. Both must give the same answer for each row.
        check.data = g.economy.data.get();
        EXPECT_EQ(fm::valid(Dict{{"familiars", r}}, check), row.valid) << check.reason;
        EXPECT_EQ(fm::valid(g.doc(), Dict{{"familiars", r}}), row.valid);
    }
    SaveCheck check;
    // A record of the wrong type is refused outright, before there are any fields to look at.
    EXPECT_FALSE(fm::valid(Dict{{"familiars", 3}}, check));
}

TEST(FamiliarsRecord, ANewGameHasNoRecordAndViewAnswersAnUnstoredEmptyOne) {
    FamiliarsGame g;
    auto game = g.make();
    EXPECT_FALSE(game->state().contains(fm::KEY));
    // Reading must not store the empty record as a side effect. Kills pay Wraith Soul once a
    // record exists, so a stored one would change how a new game plays.
    EXPECT_EQ(fm::view(game->state()), fm::empty());
    EXPECT_FALSE(game->state().contains(fm::KEY));
    EXPECT_EQ(fm::prime_name(g.doc(), game->state()), "");
    // Level -1 marks an empty slot, because 0 is a real level.
    EXPECT_EQ(fm::equipped(game->state(), fm::BATTLE).level, -1);
}

TEST(FamiliarsSummon, CountsPricesAndRefusals) {
    struct Row {
        const char *what;
        int64_t count;
        bool free;
        int64_t wallet;
        bool ok;
        std::string message;
        int64_t spent;
        size_t got;
    };
    // A pity extra comes with each fourth draw, so 11 draws give 2 more and 33 give 8, which makes
    // 13 and 41. A single draw costs 10, eleven cost 100 and thirty-three 300. The count is
    // checked before the wallet: two draws on an empty wallet are told about the count, not the
    // diamonds.
    const Row rows[] = {
        {"a count of two, before the price", 2, false, 0, false, "Choose x1, x11 or x33.", 0, 0},
        {"the free single summon on an empty wallet", 1, true, 0, true, "1 wraithkin", 0, 1},
        {"one paid draw", 1, false, 10, true, "1 wraithkin", 10, 1},
        {"eleven draws at the eleven price, two pity extras", 11, false, 150, true, "13 wraithkin", 100, 13},
        {"thirty-three draws at three times it, eight extras", 33, false, 300, true, "41 wraithkin", 300, 41},
        {"short of diamonds", 11, false, 99, false, "More Diamonds needed.", 0, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        FamiliarsGame g;
        auto game = g.make();
        game->state()["wallets"].as_object()["diamond"] = row.wallet;
        // Attached before the summon so that it sees the spend event. A free summon or a refusal
        // must report none.
        test_support::AnalyticsRecorder analytics(*game);
        const Dict result = fm::summon(*game, row.count, row.free);
        EXPECT_EQ(json::flag(result, "ok"), row.ok);
        EXPECT_EQ(json::text(result, "message"), row.message);
        EXPECT_EQ(diamonds(*game), row.wallet - row.spent);
        EXPECT_EQ(got_of(result).size(), row.got);
        const std::vector<std::string> spends =
            row.spent > 0 ? std::vector<std::string>{"spend familiar_summon " + std::to_string(row.spent)}
                          : std::vector<std::string>{};
        EXPECT_EQ(analytics.events, spends);
        if (!row.ok) {
            // A refusal must not leave even an empty record behind.
            EXPECT_FALSE(game->state().contains(fm::KEY));
            continue;
        }
        // Equal keys share one entry with a count, so the counts are added up instead of counting
        // the entries.
        int64_t copies = 0;
        for (const auto &entry : json::rec(stored(*game), "owned"))
            copies += json::whole(entry.value());
        EXPECT_EQ(copies, int64_t(row.got));
        // The pity extras are not draws: 33 draws with 8 extras store 33, and the pity counter
        // keeps the remainder, 33 % 4 = 1. However many copies it gives, a summon is one revision.
        EXPECT_EQ(json::whole(stored(*game), "draws"), row.count);
        EXPECT_EQ(json::whole(stored(*game), "bonus"), row.count % 4);
        EXPECT_EQ(json::whole(stored(*game), "revision"), 1);
    }
}

TEST(FamiliarsSummon, DrawsIdThenLevelThenThePityIdRightAfterItsDraw) {
    FamiliarsGame g;
    auto game = g.make();
    game->state()["wallets"].as_object()["diamond"] = 100;
    game->state()[fm::KEY] = record(Dict{});
    // From 2, the counter reaches 4 at draws 2, 6 and 10, so there are three extras, 14 keys in
    // all, and 1 is left over at the end. From 0 there would have been two.
    stored(*game)["bonus"] = 2; // the pity counter carries over from earlier summons
    // A second generator in the same state replays the summon's random numbers. The test therefore
    // fixes which numbers are taken and in what order, not just the odds.
    Rng mirror(game->rng().state());
    const fm::Content &c = g.doc();
    std::vector<std::string> expected;
    int64_t bonus = 2;
    for (int i = 0; i < 11; ++i) {
        const std::string id = c.ids[mirror.randi() % c.ids.size()];
        double left = mirror.randf() * 100.0;
        // Stays 0 if rounding leaves a trace of the roll after the last row. Otherwise the weights
        // are taken off the roll row by row, and the row that brings it to 0 or below gives the
        // level.
        int64_t level = 0;
        for (const fm::LevelRow &row : c.levels)
            if ((left -= row.gacha) <= 0.0) {
                level = row.level;
                break;
            }
        expected.push_back(fm::key(id, level));
        if (++bonus >= 4) {
            bonus -= 4;
            // The extra takes one random number, for its id; its level is fixed at 2. A level roll
            // here would shift all the draws that follow.
            expected.push_back(fm::key(c.ids[mirror.randi() % c.ids.size()], 2));
        }
    }
    const Dict result = fm::summon(*game, 11);
    ASSERT_TRUE(json::flag(result, "ok"));
    EXPECT_EQ(got_of(result), expected);
    EXPECT_EQ(json::whole(stored(*game), "bonus"), bonus);
    // Equal states show that the summon took no random number beyond the ones replayed here.
    EXPECT_EQ(game->rng().state(), mirror.state());
}

TEST(FamiliarsSummon, AFailedSaveKeepsDiamondsCopiesAndTheGeneratorAndReportsNothing) {
    FamiliarsGame g;
    auto game = g.make();
    game->state()["wallets"].as_object()["diamond"] = 100;
    // Kept to show that the generator is put back as well: the failed summon must not use up
    // numbers, so trying again draws from the same place.
    const uint64_t seed = game->rng().state();
    test_support::AnalyticsRecorder analytics(*game);
    g.fail_next_save();
    const Dict result = fm::summon(*game, 11);
    EXPECT_FALSE(json::flag(result, "ok"));
    EXPECT_EQ(json::text(result, "message"), "The summon could not be saved.");
    EXPECT_EQ(diamonds(*game), 100);
    EXPECT_FALSE(game->state().contains(fm::KEY));
    EXPECT_EQ(game->rng().state(), seed);
    // Spending may be reported only after the save has succeeded, since here the diamonds were
    // given back.
    EXPECT_TRUE(analytics.events.empty());
}

TEST(FamiliarsCombine, TheQuoteSaysWhyAndTheChanceStaysWithinItsBounds) {
    FamiliarsGame g;
    const fm::Content &c = g.doc();
    // Four of these keys are attribute familiars of level 2 or 0 with differing counts, so that
    // picks can fail on copies, level or kind separately.
    const Dict owned{{"fire:2", 2}, {"water:2", 1}, {"wind:2", 1}, {"fox:3", 1},
                     {"fox:2", 1},  {"fire:0", 3},  {"fox:1", 2},  {"earth:3", 1}};
    struct Row {
        const char *what;
        std::vector<std::string> picks;
        Dict equipped;
        Dict crypt;
        int64_t soul;
        std::string reason;
        // -1 means that the row does not check the chance. A quote short of soul still gives its
        // chance, so there it is checked.
        double chance;
    };
    // The reasons have an order: a top-level pick with no soul says max, not soul. An equipped
    // copy and one in the crypt are each kept back, so of three fire:0 a single one is spare. At
    // level 2 each pick adds 10, so two give 20, while one is lifted from 10 to the floor of 15.
    // At level 0 each adds 30, and three give 90.
    const Row rows[] = {
        {"no picks", {}, {}, {}, 100, "count", -1},
        {"more than the most", {"fire:0", "fire:0", "fire:0", "fire:0"}, {}, {}, 100, "count", -1},
        {"two levels", {"fire:2", "fox:3"}, {}, {}, 100, "level", -1},
        {"two kinds", {"fire:2", "fox:2"}, {}, {}, 100, "group", -1},
        {"more copies than owned", {"water:2", "water:2"}, {}, {}, 100, "copies", -1},
        {"the equipped copy kept back", {"fox:1", "fox:1"}, Dict{{"battle", "fox:1"}}, {}, 100, "copies", -1},
        {"equipped and in the crypt keep two",
         {"fire:0", "fire:0"},
         Dict{{"attribute", "fire:0"}},
         Dict{{"key", "fire:0"}},
         100,
         "copies",
         -1},
        {"the top level, soul short too", {"earth:3"}, {}, {}, 0, "max", -1},
        {"soul short", {"fire:2", "water:2"}, {}, {}, 39, "soul", 20},
        {"one copy at the floor", {"fire:2"}, {}, {}, 40, "", 15},
        {"three copies", {"fire:0", "fire:0", "fire:0"}, {}, {}, 10, "", 90},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        Dict r = record(owned, row.equipped, row.soul);
        // The crypt is added just for rows that have one, so the others also show that a record
        // without it can be quoted.
        if (!row.crypt.empty())
            r["sanctuary"] = row.crypt;
        const Dict state{{"familiars", r}};
        const Dict quote = fm::combine_quote(c, state, row.picks);
        EXPECT_EQ(json::flag(quote, "ok"), row.reason.empty());
        EXPECT_EQ(json::text(quote, "reason"), row.reason);
        if (row.chance >= 0)
            EXPECT_DOUBLE_EQ(json::num(quote, "chance"), row.chance);
    }
    // Any number of copies of a low level cannot pass 100.
    Dict cheap = familiars_doc();
    // With five picks allowed, five copies at 30 each would make 150, which the quote has to hold
    // at 100.
    cheap["max_material"] = 5;
    fixture::Root root;
    root.files[std::string(fm::PATH)] = cheap;
    root.write();
    std::vector<std::string> errors;
    const auto loaded = fm::load(root.pack(), errors);
    const Dict state{{"familiars", record(Dict{{"fire:0", 5}}, {}, 100)}};
    EXPECT_DOUBLE_EQ(json::num(fm::combine_quote(*static_cast<const fm::Content *>(loaded.get()), state,
                                                 {"fire:0", "fire:0", "fire:0", "fire:0", "fire:0"}),
                               "chance"),
                     100.0);
}

TEST(FamiliarsCombine, ACombineUsesThePicksAndSoulAndGivesOneCopyBack) {
    struct Row {
        const char *what;
        std::vector<std::string> picks;
        bool mixed;
    };
    const Row rows[] = {
        {"one copy", {"fire:1"}, false},
        {"one kind", {"fox:1", "fox:1"}, false},
        {"three attribute kinds", {"fire:1", "water:1", "wind:1"}, true},
    };
    for (const Row &row : rows) {
        // Several seeds, as each one settles whether its combine wins, and the checks below must
        // hold for both outcomes.
        for (uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
            SCOPED_TRACE(std::string(row.what) + " seed " + std::to_string(seed));
            FamiliarsGame g;
            auto game = g.make();
            game->state()[fm::KEY] =
                record(Dict{{"fire:1", 1}, {"water:1", 1}, {"wind:1", 1}, {"fox:1", 2}}, {}, 50);
            game->rng().set_state(seed);
            Rng mirror(seed);
            // The first random number decides the win, at 20 per level 1 pick: 20, 40 or 60 for
            // one, two or three. The floor of 15 does not come into play at this level.
            const bool win = mirror.randf() * 100.0 < std::max(15.0, 20.0 * double(row.picks.size()));
            const Dict result = fm::combine(*game, row.picks);
            ASSERT_TRUE(json::flag(result, "ok")) << json::text(result, "message");
            EXPECT_EQ(json::flag(result, "win"), win);
            const std::vector<std::string> got = got_of(result);
            ASSERT_EQ(got.size(), 1u);
            const fm::Copy copy = fm::parse(got[0]);
            EXPECT_EQ(copy.level, win ? 2 : 1);
            // The copy given back stays in the slot of the picks. With mixed attribute kinds its
            // id may be any of that slot's, so the id is compared just when the picks are of one
            // kind.
            EXPECT_EQ(fm::slot_of(g.doc(), copy.id), fm::slot_of(g.doc(), fm::parse(row.picks[0]).id));
            if (!row.mixed)
                EXPECT_EQ(copy.id, fm::parse(row.picks[0]).id);
            EXPECT_EQ(json::text(result, "message"), std::string(win ? "Success! " : "Failed. ") + got[0]);
            // Level 1 costs 20 soul whether the combine wins or fails, and however many copies go
            // in: 50 - 20 = 30.
            EXPECT_EQ(json::whole(stored(*game), "soul"), 30);
            int64_t copies = 0;
            for (const auto &entry : json::rec(stored(*game), "owned"))
                copies += json::whole(entry.value());
            // All the picks are used up even on a win and one copy comes back, so three picks out
            // of five copies leave three.
            EXPECT_EQ(copies, 5 - int64_t(row.picks.size()) + 1);
            EXPECT_EQ(json::whole(json::rec(stored(*game), "owned"), got[0]) >= 1, true);
        }
    }
}

TEST(FamiliarsCombine, RefusalsAndAFailedSaveChangeNothing) {
    struct Row {
        std::vector<std::string> picks;
        int64_t soul;
        std::string message;
    };
    const Row rows[] = {
        {{"fire:1"}, 0, "More Wraith Soul needed."},
        {{"fox:1", "fox:1", "fox:1"}, 100, "Not enough spare wraithkin."},
        {{"fire:1", "fox:0"}, 100, "Choose wraithkin of one level."},
        {{"fire:1", "fox:1"}, 100, "Choose wraithkin of one kind."},
        {{"earth:3"}, 100, "This level cannot rise further."},
        {{}, 100, "Choose wraithkin to combine."},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.message);
        FamiliarsGame g;
        auto game = g.make();
        game->state()[fm::KEY] =
            record(Dict{{"fire:1", 1}, {"fox:0", 1}, {"fox:1", 2}, {"earth:3", 1}}, {}, row.soul);
        // The whole state is compared, not just the familiars' record, so a refusal that touched a
        // wallet or a revision would show up too.
        const Dict before = game->state();
        const Dict result = fm::combine(*game, row.picks);
        EXPECT_FALSE(json::flag(result, "ok"));
        EXPECT_EQ(json::text(result, "message"), row.message);
        EXPECT_EQ(game->state(), before);
    }
    FamiliarsGame g;
    auto game = g.make();
    game->state()[fm::KEY] = record(Dict{{"fire:1", 1}}, {}, 100);
    const Dict before = game->state();
    const uint64_t seed = game->rng().state();
    // The picks and the soul are valid here, so the failure comes from the save alone. By then the
    // copies, the soul and the random numbers have been used, and all of them must be put back.
    g.fail_next_save();
    const Dict result = fm::combine(*game, {"fire:1"});
    EXPECT_EQ(json::text(result, "message"), "The combine could not be saved.");
    EXPECT_EQ(game->state(), before);
    EXPECT_EQ(game->rng().state(), seed);
}

TEST(FamiliarsEquip, EquipsAnOwnedCopyAndNamesTheSet) {
    FamiliarsGame g;
    auto game = g.make();
    game->state()[fm::KEY] = record(Dict{{"fire:2", 1}, {"fox:1", 1}}, Dict{{"battle", "fox:1"}});
    Dict result = fm::equip(*game, "fire:2");
    ASSERT_TRUE(json::flag(result, "ok"));
    // First the name of the equipped familiar, then that of the set, which puts the attribute
    // familiar's name before the battle familiar's without a space.
    EXPECT_EQ(json::text(result, "message"), "N-fire · N-fireN-fox");
    EXPECT_EQ(fm::element(game->state()), "fire");
    // The fixture's record starts at revision 3, and one equip adds one.
    EXPECT_EQ(json::whole(stored(*game), "revision"), 4);
    EXPECT_NEAR(game->fight().fight_stats().witness_affinity.fire, 0.30, 1e-12) << "the stats follow at once";
    // A known key with no copies, an owned id at another level, an unknown id and text that is no
    // key at all are answered alike, and none of them may touch the state.
    for (const char *missing : {"water:2", "fire:1", "ghost:0", "nonsense"}) {
        SCOPED_TRACE(missing);
        const Dict before = game->state();
        result = fm::equip(*game, missing);
        EXPECT_EQ(json::text(result, "message"), "Not owned.");
        EXPECT_EQ(game->state(), before);
    }
}

TEST(FamiliarsSoul, IncomePerKillGrowsWithTheStageWithinItsBounds) {
    FamiliarsGame flat;
    EXPECT_EQ(fm::soul_per_kill(flat.doc(), 1), 1);
    EXPECT_EQ(fm::soul_per_kill(flat.doc(), 7), 1);
    EXPECT_EQ(fm::soul_per_kill(flat.doc(), 50), 10);
    // With a growth of 2, stage 3 pays 8, which is 2 to the third power. At stage 5000 the power
    // overflows a double to infinity, so the limit has to apply before the conversion to a whole
    // number, which is undefined for infinity.
    FamiliarsGame steep([](Dict &d) { d["soul_growth"] = 2.0; });
    EXPECT_EQ(fm::soul_per_kill(steep.doc(), 3), 8);
    EXPECT_EQ(fm::soul_per_kill(steep.doc(), 5000), 1'000'000'000'000) << "infinity meets the clamp";
    // A growth of 0 would pay nothing, but the lower bound still gives 1 per kill.
    FamiliarsGame none([](Dict &d) { d["soul_growth"] = 0.0; });
    EXPECT_EQ(fm::soul_per_kill(none.doc(), 10), 1);
}

TEST(FamiliarsSoul, KillsFeedOnlyAStoredRecordWithoutARevisionAndStopAtTheCap) {
    FamiliarsGame g;
    auto game = g.make();
    // Stage 50 pays 10 a kill in this document, so the record's 5 soul becomes 15 after one kill.
    game->combat().stage = 50;
    fm::on_kill(*game);
    EXPECT_FALSE(game->state().contains(fm::KEY)) << "a new game earns nothing";
    game->state()[fm::KEY] = record(Dict{}, {}, 5);
    fm::on_kill(*game);
    EXPECT_EQ(json::whole(stored(*game), "soul"), 15);
    // Still the fixture's 3: a kill does not count as a revision, unlike a summon or an equip.
    EXPECT_EQ(json::whole(stored(*game), "revision"), 3);
    // Only 3 of the 10 fit under the cap, so the soul must end exactly on it. A sum past it would
    // make a record that the save check rejects.
    stored(*game)["soul"] = fm::SOUL_CAP - 3;
    fm::on_kill(*game);
    EXPECT_EQ(json::whole(stored(*game), "soul"), fm::SOUL_CAP);
}

TEST(FamiliarsStats, TheAttributeFamiliarRaisesItsElementAfterTheExtras) {
    FamiliarsGame g;
    HeroStats stats;
    stats.attack = 100;
    stats.witness_affinity.water = 0.5;
    // The same stats go through both calls, so the first must leave them untouched for the sums
    // below to hold.
    fm::apply_to_stats(g.doc(), stats, Dict{});
    EXPECT_DOUBLE_EQ(stats.attack, 100) << "nothing without a record";
    EXPECT_DOUBLE_EQ(stats.familiar_strike_bonus, 0.0);

    Dict r = record(Dict{{"water:1", 1}}, Dict{{"attribute", "water:1"}});
    // The mastery belongs to the battle slot, which has nothing equipped, so its bonus does not
    // depend on a familiar being there.
    r["mastery"] = Dict{{"battle", Dict{{"level", 1}, {"points", 0}}}};
    fm::apply_to_stats(g.doc(), stats, Dict{{"familiars", r}});
    // Mastery level 1 of one slot: +10 % attack twice over, +5 % water, then the familiar's 20 %.
    EXPECT_DOUBLE_EQ(stats.attack, 120);
    EXPECT_NEAR(stats.witness_affinity.water, 0.5 + 0.05 + 0.20, 1e-12);
    // The mastery's 5 % goes to the equipped familiar's element and not to all four, so fire stays
    // at 0.
    EXPECT_DOUBLE_EQ(stats.witness_affinity.fire, 0.0);
    // Holds the familiar's own 20 % in percent, without the mastery's 5 or the 0.5 that was there
    // before.
    EXPECT_DOUBLE_EQ(json::num(stats.familiar_element_percent, "water"), 20.0);
}
