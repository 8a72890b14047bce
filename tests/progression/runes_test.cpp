// Runes over a small catalogue: which run of sockets spells a word, setting and carving runes, the
// recipe views, blades handing their runes on, the saved record's migration and checks, the stat
// layers, the promotion gate and failed saves that leave everything as it was.

#include "relics/runes.h"

#include "game/game_state.h"
#include "progression/rune_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace rune_test;

// Uses the economy fixture without planting small_doc, so these checks bind the real content:
// changing the catalogue's size, tiers or opening rank can fail here.
TEST(RuneContent, ShippedCatalogueLoadsWithItsIndexes) {
    EconomyGame g;
    // The streamed text is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(g.data->errors.empty()) << g.data->errors.front();
    const runes::Content &c = runes::doc(g.data.get());
    ASSERT_TRUE(c.loaded);
    EXPECT_TRUE(c.enabled);
    EXPECT_GE(c.runes.size(), 16u);
    EXPECT_LE(c.runes.size(), 24u);
    // Tiers must be held without a gap from 1 to the top. by_tier gives an id and rune turns it
    // into a pointer, so the two indexes are checked against each other.
    for (int64_t t = 1; t <= c.max_tier(); ++t) {
        SCOPED_TRACE(t);
        ASSERT_NE(c.rune(c.by_tier(t)), nullptr);
        EXPECT_EQ(c.rune(c.by_tier(t))->tier, t);
    }
    // One past the top gives an empty id rather than an error.
    EXPECT_EQ(c.by_tier(c.max_tier() + 1), "");
    // The catalogue must keep at least one word that repeats a rune and one of five runes, because
    // matching has to count copies and cope with long recipes.
    bool repeated = false, five = false;
    for (const runes::Word &w : c.runewords) {
        // The index must point at the element of runewords itself, not at a copy; the addresses
        // are compared.
        EXPECT_EQ(c.word(w.id), &w);
        five = five || w.runes.size() == 5;
        for (size_t i = 0; i < w.runes.size(); ++i)
            repeated = repeated || std::count(w.runes.begin(), w.runes.end(), w.runes[i]) > 1;
    }
    EXPECT_TRUE(repeated);
    EXPECT_TRUE(five);
    EXPECT_EQ(c.sockets_by_rarity_index, (std::vector<int64_t>{1, 1, 2, 2, 3, 3}));
    EXPECT_EQ(runes::opening_rank(g.data.get()), 2);
}

// Each row breaks one field of the otherwise valid small catalogue and expects an error that names
// the field's path. The game is still constructed, since load errors are collected in a list and
// read from there.
TEST(RuneContent, BadCataloguesStopTheStartUp) {
    struct Case {
        const char *name;
        std::function<void(Dict &)> edit;
        const char *error;
    };
    // A repeated tier is reported at the second holder: a already has tier 1, so giving it to b
    // puts the error on runes[1].
    const Case cases[] = {
        {"a tier held twice", [](Dict &d) { d["runes"].as_array()[1].as_object()["tier"] = 1; },
         "runes[1].tier"},
        {"a tier past the rune count", [](Dict &d) { d["runes"].as_array()[0].as_object()["tier"] = 9; },
         "runes[0].tier"},
        {"a recipe naming no rune",
         [](Dict &d) {
             // The error names the recipe as a whole, not the position of the unknown rune.
             d["runewords"].as_array()[0].as_object()["runes"] = List{"a", "z"};
         },
         "runewords[0].runes"},
        {"an effect on no stat",
         [](Dict &d) {
             d["runes"].as_array()[0].as_object()["effects"] = Dict{{"luck", 3}};
         },
         "runes[0].effects.luck"},
        {"a band not known", [](Dict &d) { d["runes"].as_array()[0].as_object()["band"] = "rare"; },
         "runes[0].band"},
        {"a text for the opening rank",
         [](Dict &d) { d["unlock"].as_object()["promotion_rank_index"] = "two"; },
         "unlock.promotion_rank_index"},
        {"a warden the content lacks",
         [](Dict &d) { d["drops"].as_object()["warden"].as_object()["boss_id"] = "boss_zz"; },
         "drops.warden.boss_id"},
        {"a weekly dungeon the catalogue lacks",
         [](Dict &d) { d["drops"].as_object()["weekly"].as_object()["dungeon"] = "no_such_dungeon"; },
         "drops.weekly.dungeon"},
        {"a pick table with a tier short",
         [](Dict &d) { d["drops"].as_object()["mine"].as_object()["mid"].as_object()["tiers"] = List{}; },
         "drops.mine.mid.tiers"},
        {"altar weights without a list for each level",
         [](Dict &d) {
             // Two thresholds call for three weight lists, and the small catalogue has two.
             d["altar"].as_object()["level_draws"] = List{5, 10};
         },
         "altar.weights_by_level"},
        {"a combine price missing for a tier", [](Dict &d) { d["combine"].as_object()["copies"] = List{3}; },
         "combine.copies"},
        {"a transmuting band the catalogue lacks",
         [](Dict &d) { d["transmute"].as_object()["bands"] = List{"rare"}; }, "transmute.bands"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RuneGame g(c.edit);
        const std::vector<std::string> &errors = g.economy.data->errors;
        // One matching error is enough. A single bad field may lead to further errors, and their
        // number and order are left open.
        EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [&c](const std::string &e) {
            return e.find(std::string(runes::PATH) + ": " + c.error) != std::string::npos;
        })) << (errors.empty() ? "no error" : errors.front());
    }
}

// The rank comes from the catalogue when it is given there; with the unlock block gone, the
// built-in OPENING_RANK takes its place.
TEST(RuneContent, OpeningRankIsTheContents) {
    RuneGame g([](Dict &d) { d["unlock"].as_object()["promotion_rank_index"] = 3; });
    EXPECT_EQ(runes::opening_rank(g.economy.data.get()), 3);
    RuneGame missing([](Dict &d) { json::erase_stable(d, "unlock"); });
    EXPECT_EQ(runes::opening_rank(missing.economy.data.get()), runes::OPENING_RANK);
}

// A word counts when its recipe stands in neighbouring sockets in recipe order. The longest such
// word wins, and between words of equal length the one later in the catalogue.
TEST(RuneWords, WhichRunOfSocketsSpellsAWord) {
    RuneGame g;
    struct Case {
        const char *name;
        runes::Row row;
        const char *word; // "" for none
    };
    // "Later" means catalogue order, not socket position: in c, d, a, b the word ab stands further
    // along the row, yet cd wins because it follows ab in the catalogue. In a, b, c, d three words
    // fit, and abc beats ab and cd by length.
    const Case cases[] = {
        {"a contiguous run", row_of({"a", "b", ""}), "ab"},
        {"out of order", row_of({"b", "a", ""}), ""},
        {"a gap breaks the run", row_of({"a", "", "b"}), ""},
        {"a longer word over two shorter ones", row_of({"a", "b", "c", "d"}), "abc"},
        {"two words of two: the later one", row_of({"c", "d", "a", "b"}), "cd"},
        {"the longest word wins", row_of({"a", "b", "c"}), "abc"},
        {"a repeated rune counts", row_of({"", "a", "a"}), "aa"},
        {"a word longer than the row", row_of({"b"}), ""},
        {"an unknown rune spells nothing", row_of({"zz", "a"}), ""},
        {"the four-rune word over a shorter one", row_of({"b", "c", "d", "e"}), "bcde"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const runes::Word *w = runes::_spelled(g.doc(), c.row);
        // _spelled returns null when no word fits, which is compared here as the empty id.
        EXPECT_EQ(w ? w->id : "", c.word);
    }
}

// Follows one blade through five changes, so each step depends on the row and bag the step before
// left behind. Runes are neither made nor lost: what leaves a socket goes back to the bag.
TEST(RuneSockets, SetSwapAndRemove) {
    RuneGame g;
    g.have(Dict{{"a", 3}, {"b", 1}});
    // The blade has no stored row yet; the first rune creates one with an entry for each of its
    // three sockets, the unused ones empty.
    Dict r = g.g().rune_socket(THREE, 0, "a");
    EXPECT_TRUE(json::flag(r, "ok"));
    EXPECT_EQ(said(r), "Rune set.");
    EXPECT_EQ(json::text(r, "runeword"), "");
    EXPECT_EQ(g.row(THREE), (List{"a", "", ""}));
    EXPECT_EQ(g.bag(), (Dict{{"a", 2}, {"b", 1}}));
    EXPECT_EQ(g.revision(), 1);

    r = g.g().rune_socket(THREE, 1, "b");
    EXPECT_EQ(said(r), "Runeword awakened: Word ab");
    EXPECT_EQ(json::text(r, "runeword"), "Word ab");
    EXPECT_EQ(g.bag(), (Dict{{"a", 2}})); // the last b leaves the bag entirely
    EXPECT_EQ(g.awakened(), (List{"ab"}));

    // A change that leaves the word standing tells it again.
    r = g.g().rune_socket(THREE, 2, "a");
    EXPECT_EQ(said(r), "Runeword awakened: Word ab");
    EXPECT_EQ(g.bag(), (Dict{{"a", 1}}));

    // Swapping returns the socket's rune to the bag.
    r = g.g().rune_socket(THREE, 1, "a");
    EXPECT_EQ(said(r), "Runeword awakened: Word aa");
    EXPECT_EQ(g.row(THREE), (List{"a", "a", "a"}));
    EXPECT_EQ(g.bag(), (Dict{{"b", 1}}));

    // An empty rune id means removal. The gap it leaves in a, "", a breaks aa, so no word is
    // announced.
    r = g.g().rune_socket(THREE, 1, "");
    EXPECT_EQ(said(r), "Rune removed.");
    EXPECT_EQ(g.row(THREE), (List{"a", "", "a"}));
    EXPECT_EQ(g.bag(), (Dict{{"a", 1}, {"b", 1}}));
    // Awakened words stay awakened.
    EXPECT_EQ(g.awakened(), (List{"ab", "aa"}));
    // Five successful changes raise the revision by one each.
    EXPECT_EQ(g.revision(), 5);
}

// A refusal must leave the whole state equal, revision included, so the full state is compared and
// not just the runes.
TEST(RuneSockets, RefusalsChangeNothing) {
    struct Case {
        const char *name;
        const char *blade;
        int64_t index;
        const char *rune;
        const char *message;
    };
    // Socket indexes run from 0 to the count less one: 0 to 2 on the three-socket blade and 0
    // alone on the common one. A rune the catalogue lacks gets the same message as one missing
    // from the bag.
    const Case cases[] = {
        {"a blade not owned", "weapon_epic_g4", 0, "a", "Own this blade before carving runes into it."},
        {"an index below 0", THREE, -1, "a", "This blade has no such socket."},
        {"an index at the socket count", THREE, 3, "a", "This blade has no such socket."},
        {"the one socket of a common blade", ONE, 1, "a", "This blade has no such socket."},
        {"a rune not in the bag", THREE, 0, "c", "You have no such rune."},
        {"a rune the catalogue lacks", THREE, 0, "zz", "You have no such rune."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RuneGame g;
        g.have(Dict{{"a", 1}});
        const Dict before = g.g().state();
        const Dict r = g.g().rune_socket(c.blade, c.index, c.rune);
        EXPECT_FALSE(json::flag(r, "ok"));
        EXPECT_EQ(said(r), c.message);
        EXPECT_EQ(g.g().state(), before);
    }
}

// Carving draws on the bag and the blade's own sockets together, writes the recipe from the first
// socket on, then refills what is left with the spare runes in their old order. Spares that do not
// fit go to the bag.
TEST(RuneCarving, RecipeFirstSparesBehind) {
    struct Case {
        const char *name;
        Dict bag;
        List socketed;
        const char *word;
        List row;
        Dict bag_after;
    };
    // First row: a and b take two sockets, d gets the third and e goes to the bag. Second row: c
    // behind a, b would spell abc instead of ab, so the socket stays empty. Third row: one a from
    // the bag and one from the socket make up the recipe a, a.
    const Case cases[] = {
        {"spares keep their order behind the recipe", Dict{{"a", 1}, {"b", 1}}, List{"d", "e", ""}, "ab",
         List{"a", "b", "d"}, Dict{{"e", 1}}},
        {"a spare that would lengthen the word stays out", Dict{{"a", 1}, {"b", 1}}, List{"c", "", ""}, "ab",
         List{"a", "b", ""}, Dict{{"c", 1}}},
        {"a socketed copy counts towards a repeated rune", Dict{{"a", 1}}, List{"", "a", ""}, "aa",
         List{"a", "a", ""}, Dict{}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RuneGame g;
        g.have(c.bag, Dict{{THREE, c.socketed}});
        // No blade is passed: the word goes onto the worn one, which the fixture sets to THREE.
        const Dict r = g.g().rune_carve_word(c.word);
        EXPECT_TRUE(json::flag(r, "ok")) << said(r);
        EXPECT_EQ(said(r), "Runeword awakened: Word " + std::string(c.word));
        EXPECT_EQ(g.row(THREE), c.row);
        EXPECT_EQ(g.bag(), c.bag_after);
        EXPECT_EQ(g.awakened(), (List{c.word}));
    }
}

// Calls carve_word directly because the game's own method takes no blade, and two rows need one
// other than the worn blade.
TEST(RuneCarving, RefusalsChangeNothing) {
    struct Case {
        const char *name;
        const char *blade;
        const char *word;
        const char *message;
    };
    // For abc all three runes are at hand, so the two sockets of TWO are the sole obstacle; for cd
    // the c is there and d is not. An unknown word is answered like a missing rune.
    const Case cases[] = {
        {"a word not in the catalogue", THREE, "zz", "You have no such rune."},
        {"a blade not owned", "weapon_epic_g4", "ab", "Own this blade before carving runes into it."},
        {"too few sockets", TWO, "abc", "Word abc needs 3 sockets."},
        {"a recipe rune lacking", THREE, "cd", "You have no such rune."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RuneGame g;
        g.have(Dict{{"a", 1}, {"b", 1}, {"c", 1}}, Dict{{THREE, List{"a", "", ""}}});
        const Dict before = g.g().state();
        const Dict r = runes::carve_word(g.g(), c.blade, c.word);
        EXPECT_FALSE(json::flag(r, "ok"));
        EXPECT_EQ(said(r), c.message);
        EXPECT_EQ(g.g().state(), before);
    }
}

TEST(RuneWords, ProgressStatusAndDisplayOrder) {
    RuneGame g;
    // a socketed, b and a spare c in the bag; no d or e.
    g.have(Dict{{"b", 1}, {"c", 1}}, Dict{{THREE, List{"a", "b", ""}}, {TWO, List{"a"}}});
    const Dict aa = runes::recipe_progress(g.g(), "aa");
    EXPECT_EQ(json::whole(aa, "owned"), 2); // the idle blade's a counts too
    EXPECT_EQ(json::whole(aa, "total"), 2);
    // owned counts recipe places that can be filled, not copies: b is held twice, in a socket and
    // in the bag, but fills one place. With c that makes 2 of 4.
    const Dict bcde = runes::recipe_progress(g.g(), "bcde");
    EXPECT_EQ(json::whole(bcde, "owned"), 2);
    EXPECT_EQ(json::list(bcde, "missing"), (List{"d", "e"}));

    struct Case {
        const char *blade;
        const char *word;
        const char *status;
    };
    // ab stands on the blade, so it is active. abc is ready with c from the bag, but TWO has too
    // few sockets for it. cd lacks d. aa is ready because the second a may come from the idle
    // blade.
    const Case cases[] = {
        {THREE, "ab", "active"},  {THREE, "abc", "ready"}, {TWO, "abc", "sockets"},
        {THREE, "cd", "missing"}, {THREE, "aa", "ready"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.blade) + " " + c.word);
        EXPECT_EQ(runes::word_status(g.g(), c.blade, c.word), c.status);
    }
    // The active word leads the list. cd lacks one rune and bcde two; bcde is listed although its
    // four runes exceed the blade's three sockets.
    std::vector<std::string> order;
    for (const runes::Word *w : runes::words_for_blade(g.g(), THREE))
        order.push_back(w->id);
    // Ready words the later first; then missing ones, fewer missing first.
    EXPECT_EQ(order, (std::vector<std::string>{"ab", "aa", "abc", "cd", "bcde"}));
}

// The runes follow the player to the newly worn blade: a and b fill its two sockets, c finds no
// room and goes to the bag, and so does d, which was there before.
TEST(RuneBlades, EquippingMovesTheRunesAsFarAsTheSocketsGo) {
    RuneGame g;
    g.have(Dict{}, Dict{{THREE, List{"a", "b", "c"}}, {TWO, List{"d", ""}}});
    const int64_t revision = g.revision();
    // The equipment collection has a revision of its own, separate from the rune record's, and
    // equipping is asked for with that one.
    const int64_t col_revision = json::whole(json::rec(g.g().state(), "equipment_collection"), "revision");
    const Dict r = g.g().equip_collection_weapon(TWO, col_revision);
    ASSERT_TRUE(json::flag(r, "ok")) << said(r);
    EXPECT_EQ(g.row(TWO), (List{"a", "b"}));
    // The blade left behind loses its row entirely instead of keeping a row of empty sockets.
    EXPECT_TRUE(json::rec(g.record(), "sockets").if_contains(THREE) == nullptr);
    EXPECT_EQ(g.bag(), (Dict{{"d", 1}, {"c", 1}}));
    // Moving runes along with a blade does not raise the rune record's revision.
    EXPECT_EQ(g.revision(), revision);

    // Nothing stored for the blade left: nothing moves.
    const Dict before = g.record();
    runes::follow_blade(g.g(), ONE, THREE);
    EXPECT_EQ(g.record(), before);
}

// Runes on blades not worn go back to the bag, and the revision rises only when a rune really
// moved.
TEST(RuneBlades, CollectingIdleBladesSavesOnlyWhatMoved) {
    struct Case {
        const char *name;
        Dict sockets;
        const char *worn;
        bool saved;
    };
    // A row of empty sockets has nothing to give back, so it stays stored. With no blade worn
    // nothing is collected, even though TWO holds a rune.
    const Case cases[] = {
        {"runes on a blade not worn", Dict{{TWO, List{"a", ""}}, {THREE, List{"b", "", ""}}}, THREE, true},
        {"an idle row of empty sockets", Dict{{TWO, List{"", ""}}}, THREE, false},
        {"no blade worn", Dict{{TWO, List{"a", ""}}}, "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RuneGame g;
        g.wear(c.worn);
        g.have(Dict{}, c.sockets);
        const Dict before = g.record();
        runes::collect_idle(g.g());
        // Comparing the full record also shows that the revision did not move.
        if (!c.saved) {
            EXPECT_EQ(g.record(), before);
            continue;
        }
        EXPECT_EQ(g.revision(), 1);
        // The worn blade keeps its row untouched, while the emptied idle row is dropped.
        EXPECT_EQ(json::rec(g.record(), "sockets"), (Dict{{THREE, List{"b", "", ""}}}));
        EXPECT_EQ(g.bag(), (Dict{{"a", 1}}));
    }
}

// Migration turns a version-1 record into a version-2 one, carrying over odd values for the save
// check to judge rather than repairing them all.
TEST(RuneRecord, VersionOneMigrates) {
    RuneGame g;
    // Damaged on purpose in several places: a row that is no list, a fractional and a text temper
    // level, and a salt entry that the new record does not take over.
    const Dict old{{"version", 1},
                   {"revision", 4},
                   {"bag", Dict{{"a", 3}}},
                   {"sockets", Dict{{THREE, List{"a", "b"}}, {TWO, "broken"}}},
                   {"mastery", Dict{{"a", 2}, {"b", 1.5}, {"c", "x"}}},
                   {"altar", Dict{{"draws", 7}, {"pity", 10}, {"rng_state", "12"}}},
                   {"salt", 99}};
    const Dict next = runes::migrate(old, g.doc());
    EXPECT_EQ(json::whole(next, "version"), 2);
    EXPECT_EQ(json::whole(next, "revision"), 5);
    EXPECT_EQ(json::rec(next, "bag"), (Dict{{"a", 3}}));
    // Levels are tripled after dropping the fraction: 2 becomes 6, and 1.5 counts as 1 and becomes
    // 3. The text is carried unchanged.
    EXPECT_EQ(json::rec(next, "mastery"), (Dict{{"a", 6}, {"b", 3}, {"c", "x"}}));
    const Dict &altar = json::rec(next, "altar");
    EXPECT_EQ(json::whole(altar, "draws"), 7);
    EXPECT_EQ(json::whole(altar, "pity"), 9); // at most the limit less one
    EXPECT_EQ(json::whole(altar, "high_pity"), 0);
    EXPECT_EQ(json::text(altar, "rng_state"), "12");
    // Awakened words are worked out from the stored rows: a, b spells ab, and the broken row is
    // passed over.
    EXPECT_EQ(json::list(next, "awakened"), (List{"ab"}));
    EXPECT_EQ(json::whole(next, "salt"), 0);
    EXPECT_EQ(json::whole(json::rec(next, "drops"), "week"), -1);

    // Read in place: the stat step migrates the stored record once.
    g.g().state()[runes::KEY] = old;
    SaveCheck check;
    check.data = g.economy.data.get();
    // valid judges an old record by its migrated form, so the text level that migration carries
    // makes it fail.
    EXPECT_FALSE(runes::valid(g.g().state(), check)) << "a text temper level is carried and refused";
    Dict fine = old;
    fine["mastery"] = Dict{{"a", 2}};
    fine["sockets"] = Dict{{THREE, List{"a", "b"}}};
    g.g().state()[runes::KEY] = fine;
    // With the text level and the broken row gone the same record passes, still in version 1.
    EXPECT_TRUE(runes::valid(g.g().state(), check)) << check.reason;
    EXPECT_EQ(json::whole(g.record(), "version"), 1) << "judging stores nothing";
    g.g().recalculate();
    EXPECT_EQ(json::whole(g.record(), "version"), 2);
    EXPECT_EQ(json::whole(g.record(), "revision"), 5);
    // A version-2 record comes through unchanged, so a second migration does not triple the levels
    // or raise the revision again.
    EXPECT_EQ(runes::migrate(g.record(), g.doc()), g.record());
}

TEST(RuneRecord, MigrationRows) {
    RuneGame g;
    struct Case {
        const char *name;
        Dict old;
        int64_t revision;
        int64_t pity;
        Dict mastery;
        List awakened;
    };
    // Apart from the first row, the old records give no version and are migrated all the same. Two
    // blades spelling ab list it once, and the c, d stored on the one-socket blade still awakens
    // cd. At LIMIT the revision no longer rises.
    const Case cases[] = {
        {"no revision, no altar", Dict{{"version", 1}}, 1, 0, Dict{}, List{}},
        {"pity below the limit stays", Dict{{"altar", Dict{{"pity", 4}}}}, 1, 4, Dict{}, List{}},
        {"negative pity starts at 0", Dict{{"altar", Dict{{"pity", -3}}}}, 1, 0, Dict{}, List{}},
        {"a level of 0 stays 0", Dict{{"mastery", Dict{{"a", 0}}}}, 1, 0, Dict{{"a", 0}}, List{}},
        {"every blade's word awakens once",
         Dict{{"sockets", Dict{{THREE, List{"a", "b", ""}}, {TWO, List{"a", "b"}}, {ONE, List{"c", "d"}}}}},
         1, 0, Dict{}, List{"ab", "cd"}},
        {"a revision at the limit stays there", Dict{{"revision", double(runes::LIMIT)}}, runes::LIMIT, 0,
         Dict{}, List{}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Dict next = runes::migrate(c.old, g.doc());
        EXPECT_EQ(json::whole(next, "version"), 2);
        EXPECT_EQ(json::whole(next, "revision"), c.revision);
        EXPECT_EQ(json::whole(json::rec(next, "altar"), "pity"), c.pity);
        EXPECT_EQ(json::rec(next, "mastery"), c.mastery);
        EXPECT_EQ(json::list(next, "awakened"), c.awakened);
    }
}

TEST(RuneRecord, RejectedSaves) {
    // Starts from an empty record, which is valid as it is, so the one edit is the reason for the
    // refusal.
    auto with = [](std::function<void(Dict &)> edit) {
        Dict r = runes::empty();
        edit(r);
        return Value(r);
    };
    struct Case {
        const char *name;
        Value record;
    };
    // Several rows sit one step past a catalogue limit: six sockets against a cap of 5, temper 11
    // against 10, resonance 6 against 5, reforge 3 with two prices listed, pity 11 against 10 and
    // high pity 21 against 20.
    const Case cases[] = {
        {"not a record", Value(3)},
        {"no version", with([](Dict &r) { json::erase_stable(r, "version"); })},
        {"version 3", with([](Dict &r) { r["version"] = 3; })},
        {"a version-1 record without its bag",
         Value(Dict{{"version", 1}, {"sockets", Dict{}}, {"altar", Dict{}}})},
        {"a revision past the limit", with([](Dict &r) { r["revision"] = double(runes::LIMIT) + 1; })},
        {"a fractional count", with([](Dict &r) {
             r["bag"] = Dict{{"a", 1.5}};
         })},
        {"a negative count", with([](Dict &r) {
             r["bag"] = Dict{{"a", -1}};
         })},
        {"salt as text", with([](Dict &r) { r["salt"] = "9"; })},
        {"sockets as a list", with([](Dict &r) { r["sockets"] = List{}; })},
        {"a row past the socket cap", with([](Dict &r) {
             r["sockets"] = Dict{{THREE, List{"", "", "", "", "", ""}}};
         })},
        {"a socket holding a number", with([](Dict &r) {
             r["sockets"] = Dict{{THREE, List{"a", 4}}};
         })},
        {"a temper level past the top", with([](Dict &r) {
             r["mastery"] = Dict{{"a", 11}};
         })},
        {"a resonance past the top", with([](Dict &r) {
             r["resonance"] = Dict{{"ab", 6}};
         })},
        {"awakened holding a number", with([](Dict &r) { r["awakened"] = List{1}; })},
        {"more reforging than listed", with([](Dict &r) { r["reforge"] = 3; })},
        {"pity past its limit", with([](Dict &r) { r["altar"].as_object()["pity"] = 11; })},
        {"high pity past its limit", with([](Dict &r) { r["altar"].as_object()["high_pity"] = 21; })},
        {"an altar stream that is no text", with([](Dict &r) { r["altar"].as_object()["rng_state"] = 5; })},
        {"drops without a week", with([](Dict &r) { json::erase_stable(r["drops"].as_object(), "week"); })},
    };
    RuneGame g;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Dict state{{"runes", c.record}};
        SaveCheck check;
        // The limits come from the catalogue, so the check needs the loaded data.
        check.data = g.economy.data.get();
        EXPECT_FALSE(runes::valid(state, check));
    }
    SaveCheck check;
    check.data = g.economy.data.get();
    // Whole reals pass as whole numbers, and ids the catalogue no longer has stay.
    Dict kept = runes::empty();
    // A number read back as 5.0 is still whole, whereas 1.5 above is refused.
    kept["revision"] = 5.0;
    kept["bag"] = Dict{{"retired", 2}};
    kept["sockets"] = Dict{{THREE, List{"retired", ""}}};
    kept["awakened"] = List{"retired_word"};
    EXPECT_TRUE(runes::valid(Dict{{"runes", kept}}, check)) << check.reason;
    // A save with no rune record at all is accepted.
    EXPECT_TRUE(runes::valid(Dict{}, check));
}

// Runes and the word form two separate layers for each stat. The layers multiply each other and
// then the hero's value.
TEST(RuneStats, LayersInOrderWithTheirClamps) {
    RuneGame g;
    // Temper a at 2 (scale 1.2 per rune), b at 1 (the lowest of the recipe): the word scales by 1.5 × 1.5.
    g.have(Dict{}, Dict{{THREE, List{"a", "b", "a"}}},
           Dict{{"mastery", Dict{{"a", 2}, {"b", 1}}}, {"resonance", Dict{{"ab", 2}}}});
    // The arrays follow the stat order, with attack at 0 and health at 1. The word's temper is the
    // lower of a at 2 and b at 1, giving 1 + 0.5 × 1; resonance 2 gives 1 + 0.25 × 2.
    const runes::Effects e = runes::effects(g.g());
    EXPECT_EQ(e.word_id, "ab");
    EXPECT_DOUBLE_EQ(e.rune[0], 24.0);             // attack: two a's at 10 × 1.2
    EXPECT_DOUBLE_EQ(e.word[0], 10.0 * 1.5 * 1.5); // attack of the word
    EXPECT_DOUBLE_EQ(e.rune[1], 20.0 * 1.1);       // health

    HeroStats stats;
    stats.attack = 100.0;
    stats.health = 1000.0;
    stats.inscription_hp_regen = 10.0;
    stats.crit_multiplier = 1.5;
    stats.witness_affinity.fire = 0.5;
    runes::apply(g.g(), stats);
    // Rune attack 24 and word attack 22.5 are percentages, so 100 becomes 100 × 1.24 × 1.225 =
    // 151.9. Adding them up to 46.5 percent would give 146.5.
    const double attack = (1.0 + 0.24) * (1.0 + 0.225);
    EXPECT_DOUBLE_EQ(stats.attack, 100.0 * attack);
    EXPECT_DOUBLE_EQ(stats.health, 1000.0 * 1.22);
    EXPECT_DOUBLE_EQ(stats.inscription_hp_regen, 10.0 * 1.22) << "the health layer scales regeneration";
    EXPECT_DOUBLE_EQ(stats.witness_affinity.fire, 0.5);
    EXPECT_DOUBLE_EQ(json::num(stats.rune_layers, "attack"), attack);
    // A stat that no rune or word touches gets no entry, and its value stays as it was.
    EXPECT_FALSE(stats.rune_layers.contains("fire"));
    EXPECT_EQ(json::text(stats.rune_effects, "word_id"), "ab");

    // A recalculated hero carries the layers.
    g.g().recalculate();
    ASSERT_TRUE(g.g().stats().has_value());
    EXPECT_DOUBLE_EQ(json::num(g.g().stats()->rune_layers, "health"), 1.22);

    struct Case {
        const char *name;
        List row;
        std::function<void(HeroStats &)> before;
        std::function<void(const HeroStats &)> check;
    };
    // Crit would reach 900,000 × 1.5 = 1,350,000 and is cut to a million. Fire is a bonus on top
    // of 1, so the result is 1.2 × 1.1 − 1 = 0.32, not 0.2 × 1.1; that subtraction is why a small
    // tolerance is allowed.
    const Case cases[] = {
        {"crit never passes a million", List{"c", "", ""},
         [](HeroStats &s) { s.crit_multiplier = 900'000.0; },
         [](const HeroStats &s) { EXPECT_DOUBLE_EQ(s.crit_multiplier, 1'000'000.0); }},
        {"an element layer on the affinity", List{"d", "", ""},
         [](HeroStats &s) { s.witness_affinity.fire = 0.2; },
         [](const HeroStats &s) { EXPECT_NEAR(s.witness_affinity.fire, 0.32, 1e-12); }},
        {"a gold layer on the inscription gold", List{"e", "", ""}, [](HeroStats &) {},
         [](const HeroStats &s) { EXPECT_NEAR(s.inscription_gold, 0.1, 1e-12); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Replacing the record also drops the temper levels and resonance set above, so these
        // runes work at their plain strength.
        g.have(Dict{}, Dict{{THREE, c.row}});
        HeroStats s;
        c.before(s);
        runes::apply(g.g(), s);
        c.check(s);
    }
}

// Any one of three conditions switches the layers off: disabled content, no worn blade, or a rank
// below the opening one.
TEST(RuneStats, NothingChangesWhileOff) {
    struct Case {
        const char *name;
        std::function<void(Dict &)> edit;
        std::function<void(RuneGame &)> setup;
    };
    const Case cases[] = {
        {"content disabled", [](Dict &d) { d["enabled"] = false; }, [](RuneGame &) {}},
        {"no blade worn", nullptr, [](RuneGame &g) { g.wear(""); }},
        {"below the opening rank", nullptr,
         [](RuneGame &g) {
             g.g().state()["promotion"] = Dict{{"rank", 1}, {"revision", 0}};
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RuneGame g(c.edit);
        c.setup(g);
        // These runes would raise both attack and crit if the layers applied, so unchanged values
        // prove the gate.
        g.have(Dict{}, Dict{{THREE, List{"a", "b", "c"}}});
        HeroStats s;
        s.attack = 100.0;
        s.crit_multiplier = 2.0;
        runes::apply(g.g(), s);
        EXPECT_DOUBLE_EQ(s.attack, 100.0);
        EXPECT_DOUBLE_EQ(s.crit_multiplier, 2.0);
        EXPECT_TRUE(s.rune_layers.empty());
    }
}

TEST(RuneGate, LockedTextNamesTheOpeningRank) {
    struct Case {
        int64_t opening;
        const char *message;
    };
    // The player stands at rank 2, so both openings are still ahead. For 3 the text names the
    // rank; for 9 it falls back to wording without a number.
    const Case cases[] = {
        {3, "Runes awaken at the Rank 3 promotion."},
        {9, "Runes awaken at the next promotion."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.opening);
        const int64_t opening = c.opening;
        RuneGame g([opening](Dict &d) { d["unlock"].as_object()["promotion_rank_index"] = opening; });
        g.have(Dict{{"a", 1}, {"b", 1}});
        const Dict before = g.g().state();
        // Setting and carving share the same gate and message, although the bag holds all the
        // runes they need.
        for (const Dict &r : {g.g().rune_socket(THREE, 0, "a"), g.g().rune_carve_word("ab")}) {
            EXPECT_FALSE(json::flag(r, "ok"));
            EXPECT_EQ(said(r), c.message);
        }
        EXPECT_EQ(g.g().state(), before);
    }
}

// A change is all or nothing: whether the file write, the commit or the record check fails, the
// state and the computed stats must both return to what they were.
TEST(RuneSaves, AFailedSaveLeavesEverythingAsBefore) {
    struct Case {
        const char *name;
        std::function<void(RuneGame &)> fail;
        std::function<Dict(GameState &)> run;
    };
    const Case cases[] = {
        {"a socket whose write fails", [](RuneGame &g) { g.fail_next_save(); },
         [](GameState &s) { return s.rune_socket(THREE, 0, "a"); }},
        {"a carving whose commit fails", [](RuneGame &g) { g.g().set_debug_fail_next_commit(true); },
         [](GameState &s) { return s.rune_carve_word("ab"); }},
        {"a record that fails its check",
         [](RuneGame &g) {
             Dict r = g.record();
             r["salt"] = -1; // the committed copy carries it and is refused
             g.g().state()[runes::KEY] = r;
         },
         [](GameState &s) { return s.rune_socket(THREE, 0, "a"); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RuneGame g;
        g.have(Dict{{"a", 1}, {"b", 1}}, Dict{{THREE, List{"", "", "c"}}});
        // Computes the stats beforehand, since they are optional and are read below, and does so
        // while the record is still valid.
        g.g().recalculate();
        c.fail(g);
        // Taken after the failure is set up, because the last row plants its bad salt in the state
        // and that too must still be there afterwards.
        const Dict before = g.g().state();
        const Dict stats = to_json(*g.g().stats());
        const Dict r = c.run(g.g());
        EXPECT_FALSE(json::flag(r, "ok"));
        EXPECT_EQ(said(r), runes::SAVE_FAILED);
        EXPECT_EQ(g.g().state(), before);
        // Both runs would alter attack if they took effect, so equal stats show that nothing of
        // the failed change lingers in the hero.
        EXPECT_EQ(to_json(*g.g().stats()), stats);
    }
}
