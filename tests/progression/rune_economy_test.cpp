// The Grave Salt economy over the small catalogue: the price rules, each crafting operation's
// refusals in order and its success, the drop hooks on their one saved stream, the altar's draws with
// their pity and levels, and failed saves that give everything back.

#include "relics/runes.h"

#include "base/digest.h"
#include "base/format.h"
#include "base/rng.h"
#include "game/game_state.h"
#include "game/server_time.h"
#include "progression/rune_fixture.h"
#include "shop/ad_summons.h"
#include "support/analytics_recorder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace rune_test;

namespace {

// Returns a reference into the document itself, so an assignment through it changes the table. It
// is meant for the edit functions handed to a `RuneGame`, which alter a section such as "field" or
// "warden" before the test plays on it.
Dict &drops_of(Dict &d, const char *section) {
    return json::rec_mut(json::rec_mut(d, "drops"), section);
}

// Reads only the "diamond" entry, so a test can compare the balance left after a draw with an
// exact number.
int64_t wallet(const GameState &g) {
    return json::whole(json::rec(g.state(), "wallets"), "diamond");
}

// Sets the balance instead of adding to it, so the amount passed is the exact sum the next draw
// can spend.
void fund(GameState &g, int64_t diamonds) {
    g.state().rec_mut("wallets")["diamond"] = diamonds;
}

// Builds a list in the same value type that drops carry under "runes", so a whole drop can be
// compared in order, duplicates included.
List ids(std::initializer_list<const char *> list) {
    List out;
    for (const char *id : list)
        out.emplace_back(id);
    return out;
}

// `n` copies of `id` in draw order.
List repeated(const char *id, size_t n) {
    // The altar tests start from this uniform list and overwrite the positions where a raise or a
    // new level gives another rune.
    return List(n, Value(id));
}

} // namespace

// Calls the price functions directly on the content document, without a purchase. The expected
// numbers also set the prices that the crafting cases further down pay, so a change in the small
// catalogue's tables has to be carried through to them.
TEST(RunePrices, TablesByBandTierAndRank) {
    RuneGame g;
    const runes::Content &c = g.doc();
    struct Temper {
        const char *rune;
        int64_t level, copies, salt;
    };
    // low: every 2 from base 1, one more per 4 levels, none at level 0; salt 10 x 1.5^level.
    const Temper tempers[] = {
        {"a", 0, 0, 10},   {"a", 1, 0, 15},   {"a", 2, 1, 22},   {"a", 4, 2, 50},           {"a", 8, 3, 256},
        {"e", 0, 2, 20},   {"e", 3, 3, 160},  {"e", 4, 0, 320},  {"f", 5, 0, runes::LIMIT}, // capped
        {"a", 10, -1, -1}, {"a", -1, -1, -1}, {"zz", 0, -1, -1},
    };
    // Salt is rounded down: rune a at level 2 costs 10 x 2.25 = 22.5, so 22, and at level 4 it
    // costs 50.6, so 50. Copies at level 8 are 1 plus one for each 4 levels, so 3. A pair of -1
    // means there is no step to buy: the top level 10, a negative level or an unknown rune.
    for (const Temper &t : tempers) {
        SCOPED_TRACE(std::string(t.rune) + " at " + std::to_string(t.level));
        const runes::Cost cost = runes::temper_cost(c, t.rune, t.level);
        EXPECT_EQ(cost.copies, t.copies);
        EXPECT_EQ(cost.salt, t.salt);
    }
    struct Other {
        const char *name;
        runes::Cost got, want;
    };
    // As with tempering, -1 in both fields means the operation does not exist for that rune. It
    // must stay distinct from a price of 0, which is a real price: tempering rune a at level 0
    // takes 0 copies.
    const Other others[] = {
        {"combine tier 1", runes::combine_cost(c, "a"), {3, 5}},
        {"combine tier 6", runes::combine_cost(c, "f"), {5, 10}},
        {"combine the last tier", runes::combine_cost(c, "g"), {-1, -1}},
        {"combine no rune", runes::combine_cost(c, "zz"), {-1, -1}},
        {"transmute a high rune", runes::transmute_cost(c, "f"), {2, 50}},
        {"transmute a low rune", runes::transmute_cost(c, "a"), {-1, -1}},
    };
    for (const Other &o : others) {
        SCOPED_TRACE(o.name);
        EXPECT_EQ(o.got.copies, o.want.copies);
        EXPECT_EQ(o.got.salt, o.want.salt);
    }
    // The value is for one copy, so shattering three of rune c pays 9. An unknown rune is worth 0
    // here, not the -1 that the cost functions use.
    EXPECT_EQ(runes::shatter_value(c, "c"), 3);
    EXPECT_EQ(runes::shatter_value(c, "zz"), 0);
    // Table 10, 20; then 20 x 1.25^(rank - 1) rounded down; max 5.
    const std::vector<std::pair<int64_t, int64_t>> ranks = {{0, 10}, {1, 20}, {2, 25},
                                                            {3, 31}, {4, 39}, {5, -1}};
    // Growth starts from the unrounded table price, not from the last rounded one: rank 4 is 20 x
    // 1.25^3 = 39.06, so 39, while growing the rounded 31 of rank 3 would give 38.
    for (const auto &[rank, price] : ranks)
        EXPECT_EQ(runes::resonance_cost(c, rank), price) << rank;
    // With growth 2 the price at rank 3 is 20 x 2^2 = 80, which shows that the factor is read from
    // the document.
    RuneGame steep([](Dict &d) { d["resonance"].as_object()["growth_after_table"] = 2.0; });
    EXPECT_EQ(runes::resonance_cost(steep.doc(), 3), 80);
    // The count of reforgings already done is the index into the price list, so the third one,
    // with two done, has no price.
    for (const auto &[done, price] : std::vector<std::pair<int64_t, int64_t>>{{0, 10}, {1, 20}, {2, -1}})
        EXPECT_EQ(runes::reforge_cost(c, Dict{{"reforge", done}}), price) << done;
}

// Runs the operations from a table, one fresh game per row. Where a row breaks two rules at once,
// the message shows which check comes first: combining 2 copies with 0 salt names the copies, not
// the salt.
TEST(RuneCrafting, RefusalsInOrderThenSuccess) {
    struct Case {
        const char *name;
        Dict bag;
        int64_t salt;
        // Laid over the fixture's record along with `salt`, for cases that need mastery, awakened
        // words, resonance or earlier reforgings.
        Dict extra; // other fields of the record
        std::function<Dict(GameState &)> run;
        const char *message;
        bool ok;
    };
    // These helpers bind the arguments now and run the operation later, on the game that the loop
    // builds for the row. Capturing the bare pointer is enough because the ids are string
    // literals, which last as long as the program.
    auto temper = [](const char *id) { return [id](GameState &s) { return s.rune_temper(id); }; };
    auto combine = [](const char *id) { return [id](GameState &s) { return s.rune_combine(id); }; };
    auto shatter = [](const char *id, int64_t n) {
        return [id, n](GameState &s) { return s.rune_shatter(id, n); };
    };
    auto transmute = [](const char *id, const char *to) {
        return [id, to](GameState &s) { return s.rune_transmute(id, to); };
    };
    auto resonate = [](const char *id) { return [id](GameState &s) { return s.rune_resonate(id); }; };
    auto reforge = [](GameState &s) { return s.rune_reforge(); };
    const Dict awake{{"awakened", List{"ab"}}};
    // Salt refusals sit one below the price and the paid successes exactly on it: combining fails
    // with 4 and works with 5, transmuting fails with 49 and works with 50. The other refusals
    // mostly hold plenty of salt, so that only the rule under test can stop them.
    const Case cases[] = {
        {"combine the last tier",
         {{"g", 9}},
         99,
         {},
         combine("g"),
         "This rune cannot be combined further.",
         false},
        {"combine no rune", {}, 99, {}, combine("zz"), "This rune cannot be combined further.", false},
        {"combine short of copies",
         {{"a", 2}},
         0,
         {},
         combine("a"),
         "Combining needs 3 Rune a runes.",
         false},
        {"combine short of salt", {{"a", 3}}, 4, {}, combine("a"), "Combining needs 5 Grave Salt.", false},
        {"combine", {{"a", 3}}, 5, {}, combine("a"), "Rune b rune forged.", true},
        {"temper at the top",
         {{"a", 9}},
         99,
         {{"mastery", Dict{{"a", 10}}}},
         temper("a"),
         "This rune cannot be tempered further.",
         false},
        {"temper no rune", {}, 99, {}, temper("zz"), "This rune cannot be tempered further.", false},
        {"temper short of copies",
         {{"a", 1}},
         0,
         {{"mastery", Dict{{"a", 4}}}},
         temper("a"),
         "Tempering needs 2 spare Rune a runes.",
         false},
        {"temper short of salt", {}, 9, {}, temper("a"), "Tempering needs 10 Grave Salt.", false},
        {"temper without a copy", {}, 10, {}, temper("a"), "Rune a tempered to 1.", true},
        {"shatter none", {{"a", 2}}, 0, {}, shatter("a", 0), "You have no such rune to shatter.", false},
        {"shatter more than held",
         {{"a", 2}},
         0,
         {},
         shatter("a", 3),
         "You have no such rune to shatter.",
         false},
        {"shatter no rune", {}, 0, {}, shatter("zz", 1), "You have no such rune to shatter.", false},
        {"shatter three", {{"c", 3}}, 1, {}, shatter("c", 3), "+9 Grave Salt.", true},
        {"transmute a low rune",
         {{"a", 9}},
         99,
         {},
         transmute("a", "b"),
         "Only high and legendary runes transmute, within their band.",
         false},
        {"transmute into itself",
         {{"f", 9}},
         99,
         {},
         transmute("f", "f"),
         "Only high and legendary runes transmute, within their band.",
         false},
        {"transmute across bands",
         {{"f", 9}},
         99,
         {},
         transmute("f", "e"),
         "Only high and legendary runes transmute, within their band.",
         false},
        {"transmute into no rune",
         {{"f", 9}},
         99,
         {},
         transmute("f", "zz"),
         "Only high and legendary runes transmute, within their band.",
         false},
        {"transmute short of copies",
         {{"f", 1}},
         99,
         {},
         transmute("f", "g"),
         "Transmuting needs 2 Rune f runes.",
         false},
        {"transmute short of salt",
         {{"f", 2}},
         49,
         {},
         transmute("f", "g"),
         "Transmuting needs 50 Grave Salt.",
         false},
        {"transmute", {{"f", 2}}, 50, {}, transmute("f", "g"), "Rune f transmuted into Rune g.", true},
        {"reforge past the list", {}, 99, {{"reforge", 2}}, reforge, "Every reforging is done.", false},
        {"reforge short of salt", {}, 19, {{"reforge", 1}}, reforge, "Reforging needs 20 Grave Salt.", false},
        {"reforge", {}, 10, {}, reforge, "The blades take another socket.", true},
        {"resonate a sleeping word", {}, 99, {}, resonate("ab"), "Awaken this runeword first.", false},
        {"resonate no word", {}, 99, {}, resonate("zz"), "Awaken this runeword first.", false},
        {"resonate at the top",
         {},
         99,
         {{"awakened", List{"ab"}}, {"resonance", Dict{{"ab", 5}}}},
         resonate("ab"),
         "This runeword cannot resonate further.",
         false},
        {"resonate short of salt", {}, 9, awake, resonate("ab"), "Resonance needs 10 Grave Salt.", false},
        {"resonate", {}, 10, awake, resonate("ab"), "Word ab resonates (1).", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RuneGame g;
        // The row is const, so its extra fields are copied before the salt is added to them.
        Dict extra = c.extra;
        extra["salt"] = c.salt;
        g.have(c.bag, {}, extra);
        // Taken after the record is set up, so the comparison below covers only what the operation
        // itself did.
        const Dict before = g.g().state();
        const Dict r = c.run(g.g());
        EXPECT_EQ(said(r), c.message);
        EXPECT_EQ(json::flag(r, "ok"), c.ok);
        // A refusal must leave the entire state equal, not just the bag and the salt. A success
        // raises the revision exactly once, from the 0 that the fixture leaves.
        if (!c.ok)
            EXPECT_EQ(g.g().state(), before);
        else
            EXPECT_EQ(g.revision(), 1);
    }
}

// Runs six operations in a row on one game, so each works on what the earlier ones left and the
// salt can be followed as a running sum.
TEST(RuneCrafting, WhatEachSuccessChanges) {
    RuneGame g;
    // Rune a is both in the bag and in a socket of the `THREE` row. That lets the tempering below
    // show which of the two it spends.
    g.have(Dict{{"a", 4}, {"c", 3}, {"f", 2}}, Dict{{THREE, List{"a", "", ""}}},
           Dict{{"salt", 200}, {"awakened", List{"ab"}}, {"mastery", Dict{{"a", 2}}}});
    EXPECT_EQ(json::text(g.g().rune_combine("a"), "rune"), "b");
    // Three of the four copies of a are spent and one b is added; the other runes keep their
    // counts.
    EXPECT_EQ(g.bag(), (Dict{{"a", 1}, {"b", 1}, {"c", 3}, {"f", 2}}));
    EXPECT_EQ(runes::salt(g.record()), 195);
    // Level 2 takes one spare copy from the bag, never the socketed one.
    EXPECT_TRUE(json::flag(g.g().rune_temper("a"), "ok"));
    EXPECT_EQ(runes::mastery(g.record(), "a"), 3);
    // The last spare copy is gone, and its key goes with it: the bag drops an entry that reaches
    // zero, so tests can compare bags without zero counts.
    EXPECT_FALSE(g.bag().contains("a"));
    EXPECT_EQ(g.row(THREE), (List{"a", "", ""}));
    EXPECT_EQ(runes::salt(g.record()), 195 - 22);
    EXPECT_EQ(json::whole(g.g().rune_shatter("c", 2), "salt"), 6);
    EXPECT_EQ(json::whole(g.bag(), "c"), 1);
    EXPECT_EQ(json::text(g.g().rune_transmute("f", "g"), "rune"), "g");
    EXPECT_FALSE(g.bag().contains("f"));
    EXPECT_EQ(json::whole(g.bag(), "g"), 1);
    // Read before reforging and compared as a difference, so the test does not depend on how many
    // sockets the row starts with.
    const int64_t blade = runes::socket_count(g.g(), THREE);
    EXPECT_TRUE(json::flag(g.g().rune_reforge(), "ok"));
    EXPECT_EQ(runes::socket_count(g.g(), THREE), blade + 1);
    EXPECT_TRUE(json::flag(g.g().rune_resonate("ab"), "ok"));
    EXPECT_EQ(runes::resonance(g.record(), "ab"), 1);
    // In order: 195 after combining, 22 for tempering from level 2, 6 back for two shattered c, 50
    // for transmuting, 10 for the first reforging and 10 for the first resonance, which leaves
    // 109.
    EXPECT_EQ(runes::salt(g.record()), 195 - 22 + 6 - 50 - 10 - 10);
    // Six successful operations, one revision each.
    EXPECT_EQ(g.revision(), 6);
}

// Checks the promotion gate from both sides: player operations answer with a message, while drop
// hooks silently return an empty record.
TEST(RuneCrafting, LockedRunesRefuseEveryOperation) {
    RuneGame g;
    g.have(Dict{{"a", 9}}, {}, Dict{{"salt", 999}});
    // Set after the fixture's own setup and below the required rank 2. The bag, salt and Diamonds
    // are ample, so nothing but the rank can be the reason for a refusal.
    g.g().state()["promotion"] = Dict{{"rank", 1}, {"revision", 0}};
    fund(g.g(), 1000);
    const Dict before = g.g().state();
    // All five operations run on the same game before the first message is checked. This works
    // because a refusal changes nothing that the next call would see.
    for (const Dict &r : {g.g().rune_combine("a"), g.g().rune_temper("a"), g.g().rune_shatter("a", 1),
                          g.g().rune_reforge(), g.g().rune_summon(1, "diamond")})
        EXPECT_EQ(said(r), "Runes awaken at the Rank 2 promotion.");
    for (const Dict &drop :
         {runes::on_kill(g.g(), 5), runes::on_mine(g.g()), runes::dungeon_drop(g.g(), "drill_yard", true),
          runes::on_stage_clear(g.g(), 5, true, "region_boss", "boss_a")})
        EXPECT_TRUE(drop.empty());
    // The saved random stream is part of this state, so equality also shows that a locked hook
    // neither seeds the stream nor rolls on it.
    EXPECT_EQ(g.g().state(), before);
}

// Follows the saved stream with a second generator, `expected`, advanced by hand. A hook that
// rolled once too often, or started the stream anew, would leave a different state text.
TEST(RuneDrops, OneStreamSeededOnceAndSavedAfterEveryRoll) {
    RuneGame g;
    g.have({});
    // A miss: the stream starts from the stage's seed and moves; nothing else does.
    const Dict before = g.record();
    EXPECT_TRUE(runes::on_kill(g.g(), 4).empty());
    // The seed is the hash of a text that ends in the stage number. A miss consumes one number, so
    // one `randf` brings the model level with the game.
    Rng expected(digest::fnv1a32("morvane_runes_4"));
    expected.randf();
    Dict after = g.record();
    EXPECT_EQ(json::text(json::rec(after, "drops"), "rng_state"), expected.state_text());
    // The stream text is blanked because it was empty before the kill; what remains of the record
    // must then match the old one exactly.
    json::rec_mut(after, "drops")["rng_state"] = "";
    EXPECT_EQ(after, before);
    // Every later hook continues the same stream, whatever its own seed would be.
    struct Hook {
        const char *name;
        std::function<Dict(GameState &)> run;
    };
    const Hook hooks[] = {
        {"mine", [](GameState &s) { return runes::on_mine(s); }},
        {"dungeon", [](GameState &s) { return runes::dungeon_drop(s, "hollow_cave", false); }},
        {"clear", [](GameState &s) { return runes::on_stage_clear(s, 9, false, "region_boss", ""); }},
        {"kill", [](GameState &s) { return runes::on_kill(s, 200); }},
    };
    // The hooks run on the same game without a reset, and with these tables none of them gets past
    // its first roll. One step of the model per hook is therefore enough, and the order of the
    // list matters.
    for (const Hook &h : hooks) {
        SCOPED_TRACE(h.name);
        h.run(g.g());
        expected.randf();
        EXPECT_EQ(json::text(json::rec(g.record(), "drops"), "rng_state"), expected.state_text());
    }
    // The other seeds of an empty stream.
    const std::vector<std::pair<std::function<Dict(GameState &)>, std::string>> seeds = {
        {[](GameState &s) { return runes::on_mine(s); }, "morvane_runes_7"},
        {[](GameState &s) { return runes::dungeon_drop(s, "hollow_cave", true); },
         fill("morvane_runes_%d", {int64_t(digest::fnv1a32("hollow_cave"))})},
    };
    // Each entry needs a fresh game, since a seed is used only while the stream is empty. For a
    // dungeon, the number in the text is the hash of its id.
    for (const auto &[run, text] : seeds) {
        SCOPED_TRACE(text);
        RuneGame fresh;
        fresh.have({});
        run(fresh.g());
        Rng seeded(digest::fnv1a32(text));
        seeded.randf();
        EXPECT_EQ(json::text(json::rec(fresh.record(), "drops"), "rng_state"), seeded.state_text());
    }
}

TEST(RuneDrops, KillsMissWithoutARevisionAndHitFromTheSameState) {
    // Makes an edit function that fixes the base chance of a field drop: 0 makes a kill miss and 1
    // makes it hit, whatever the roll.
    auto chance = [](double base) { return [base](Dict &d) { drops_of(d, "field")["chance_base"] = base; }; };
    RuneGame never(chance(0.0));
    never.have({});
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(runes::on_kill(never.g(), 3).empty());
    // Misses still move the saved stream, as the test above shows, but they do not count as a
    // revision.
    EXPECT_EQ(never.revision(), 0);
    EXPECT_TRUE(never.bag().empty());

    // Stage 4 is served by the first table, stage 5 by the second.
    RuneGame always(chance(1.0));
    always.have({});
    // A kill's drop has the same shape as the other hooks' drops, so it carries a "salt" of 0
    // beside its rune.
    EXPECT_EQ(runes::on_kill(always.g(), 4), (Dict{{"runes", ids({"a"})}, {"salt", 0}}));
    EXPECT_EQ(runes::on_kill(always.g(), 5), (Dict{{"runes", ids({"b"})}, {"salt", 0}}));
    EXPECT_EQ(always.bag(), (Dict{{"a", 1}, {"b", 1}}));
    EXPECT_EQ(always.revision(), 2);

    // Two games on the same saved stream drop the same runes, and a hit picks from the roll after
    // the one it was judged on, as if the copy had rolled alone.
    auto run = [&] {
        // Gives the first stage table two equally likely tiers, 1 and 3, at a chance of one half,
        // so both the hit and the choice depend on the stream.
        RuneGame g([&](Dict &d) {
            chance(0.5)(d);
            Dict &table = drops_of(d, "field")["by_stage"].as_array()[0].as_object();
            table["weights"] = List{1, 1};
            table["tiers"] = List{1, 3};
        });
        g.have({}, {}, Dict{{"drops", Dict{{"rng_state", "12345"}, {"week", -1}}}});
        List got;
        for (int i = 0; i < 40; ++i) {
            const Dict drop = runes::on_kill(g.g(), 2);
            for (const Value &id : json::list(drop, "runes"))
                got.push_back(id);
        }
        // One rune and one revision per hit; the misses among the 40 kills add neither.
        EXPECT_EQ(g.revision(), int64_t(got.size()));
        return std::make_pair(got, json::text(json::rec(g.record(), "drops"), "rng_state"));
    };
    const auto first = run();
    // The second run builds its own game from the same state text, so equality covers both the
    // runes and the final stream.
    EXPECT_EQ(first, run());
    Rng model;
    ASSERT_TRUE(model.set_state_text("12345"));
    List want;
    // A miss uses one number and a hit two. The first is held against the chance 0.5, the second
    // is scaled by the total weight 2: a roll of 0.3 gives 0.6, below the first weight, so rune a;
    // a roll of 0.7 gives 1.4, so rune c.
    for (int i = 0; i < 40; ++i)
        if (model.randf() < 0.5)
            want.emplace_back(model.randf() * 2.0 < 1.0 ? "a" : "c");
    EXPECT_EQ(first.first, want);
    EXPECT_EQ(first.second, model.state_text());
    // Keeps the comparison from passing with two empty lists, should the chosen state never hit.
    EXPECT_FALSE(want.empty());
}

// Expects two kinds of nothing: an empty record when a clear pays nothing at all, and an empty
// rune list beside the salt when only salt is paid.
TEST(RuneDrops, StageClearsByKind) {
    struct Case {
        const char *name;
        std::function<void(Dict &)> edit;
        int64_t stage;
        bool first;
        const char *kind;
        const char *boss;
        Dict drop;
    };
    // The region boss is chosen by the clear's kind, the warden by the boss id with the ordinary
    // kind "boss". The warden's legendary takes the place of its high rune, so the drop is g alone
    // and not f and g.
    const Case cases[] = {
        {"a first clear pays its salt", nullptr, 40, true, "boss", "", Dict{{"runes", List{}}, {"salt", 10}}},
        {"per 100 stages, capped", nullptr, 1000, true, "boss", "", Dict{{"runes", List{}}, {"salt", 12}}},
        {"a first clear's rune", [](Dict &d) { drops_of(d, "first_clear")["rune_chance"] = 1.0; }, 1, true,
         "boss", "", Dict{{"runes", ids({"a"})}, {"salt", 10}}},
        {"a repeated clear pays nothing", nullptr, 40, false, "boss", "", Dict{}},
        {"a region boss's first clear", nullptr, 20, true, "region_boss", "",
         Dict{{"runes", ids({"e", "e", "f"})}, {"salt", 17}}},
        {"a region boss again", [](Dict &d) { drops_of(d, "region_boss")["repeat_chance"] = 1.0; }, 20, false,
         "region_boss", "", Dict{{"runes", ids({"e"})}, {"salt", 0}}},
        {"the warden", nullptr, 30, true, "boss", "boss_a", Dict{{"runes", ids({"f"})}, {"salt", 110}}},
        {"the warden's legendary", [](Dict &d) { drops_of(d, "warden")["legendary_chance"] = 1.0; }, 30, true,
         "boss", "boss_a", Dict{{"runes", ids({"g"})}, {"salt", 110}}},
        {"the warden again", nullptr, 30, false, "boss", "boss_a", Dict{}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RuneGame g(c.edit);
        g.have({});
        EXPECT_EQ(runes::on_stage_clear(g.g(), c.stage, c.first, c.kind, c.boss), c.drop);
        // A paying clear is a single revision however many runes it brings; the region boss gives
        // three at once.
        EXPECT_EQ(g.revision(), c.drop.empty() ? 0 : 1);
        // The record starts without salt, so the balance must equal the drop's amount. For an
        // empty drop, reading "salt" gives 0.
        EXPECT_EQ(runes::salt(g.record()), json::whole(c.drop, "salt"));
    }
}

TEST(RuneDrops, DungeonsWeeklyAndMines) {
    RuneGame g;
    g.have({});
    // An ordinary dungeon that gains nothing still pays, with an empty text.
    RuneGame dry([](Dict &d) { drops_of(d, "dungeon")["salt_fail"] = 0; });
    dry.have({});
    // A lost run with the salt for losing set to 0, so there is nothing to gain. The hook still
    // returns a filled record and counts a revision, unlike a kill that misses.
    const Dict nothing = runes::dungeon_drop(dry.g(), "hollow_cave", false);
    EXPECT_EQ(nothing, (Dict{{"runes", List{}}, {"salt", 0}}));
    EXPECT_EQ(runes::drop_text(dry.g(), nothing), "");
    EXPECT_EQ(dry.revision(), 1);

    EXPECT_EQ(runes::dungeon_drop(g.g(), "hollow_cave", true), (Dict{{"runes", List{}}, {"salt", 3}}));
    // The weekly dungeon's first run of the week pays, lost or won; the next only the ordinary drop.
    EXPECT_EQ(runes::dungeon_drop(g.g(), "drill_yard", false), (Dict{{"runes", ids({"g"})}, {"salt", 41}}));
    // The paid week is stored in the record, and the next run is compared with it to decide
    // whether the weekly reward is still due.
    EXPECT_EQ(json::whole(json::rec(g.record(), "drops"), "week"), runes::week(g.g()));
    EXPECT_EQ(runes::dungeon_drop(g.g(), "drill_yard", true), (Dict{{"runes", List{}}, {"salt", 3}}));
    // Weeks turn on Monday 00:00 UTC.
    const int64_t monday = (runes::week(g.g()) + 1) * 7 - 3;
    // Day 0 of Unix time was a Thursday, hence the 3 days taken off: the week after week 0 starts
    // on day 1 x 7 - 3 = 4, a Monday. The clock is moved to one second before that midnight, where
    // the old week still holds.
    g.economy.f->clock.advance_seconds(double(monday * 86400) - server_time::unix_now(g.g()) - 1);
    EXPECT_EQ(runes::dungeon_drop(g.g(), "drill_yard", true), (Dict{{"runes", List{}}, {"salt", 3}}));
    g.economy.f->clock.advance_seconds(1);
    // A won run pays 43 here, against 3 for a win already paid this week, so the weekly part is
    // 40. The lost run above paid 41, which leaves 1 for losing.
    EXPECT_EQ(runes::dungeon_drop(g.g(), "drill_yard", true), (Dict{{"runes", ids({"g"})}, {"salt", 43}}));

    EXPECT_EQ(runes::on_mine(g.g()), (Dict{{"runes", List{}}, {"salt", 2}}));
    RuneGame lucky([](Dict &d) { drops_of(d, "mine")["chance"] = 1.0; });
    lucky.have({});
    const Dict mined = runes::on_mine(lucky.g());
    EXPECT_EQ(mined, (Dict{{"runes", ids({"e"})}, {"salt", 2}}));
    EXPECT_EQ(runes::drop_text(lucky.g(), mined), "+Rune e rune, 2 Grave Salt");
    // An id without a catalogue entry is shown as it is, and a salt of 0 is left out of the text.
    EXPECT_EQ(runes::drop_text(lucky.g(), Dict{{"runes", ids({"a", "zz"})}, {"salt", 0}}),
              "+Rune a rune, zz rune");
}

TEST(RuneAltar, RefusalsInOrder) {
    struct Case {
        const char *name;
        std::function<void(RuneGame &)> set;
        int64_t count;
        const char *funding;
        std::string message;
    };
    // The count is checked before the funding, so 0 runes for gold complains about the count. Free
    // draws skip the count rule: 5 is refused for Diamonds, but with "free" the answer is about
    // the day's offerings.
    const Case cases[] = {
        {"five runes", nullptr, 5, "diamond", "Choose 1, 10 or 30 runes."},
        {"no count before the funding", nullptr, 0, "gold", "Choose 1, 10 or 30 runes."},
        {"short of Diamonds", [](RuneGame &g) { fund(g.g(), 99); }, 10, "diamond", "Requires 100 Diamond."},
        {"another currency", nullptr, 1, "gold", "Choose how to pay."},
        {"the day's offerings spent",
         [](RuneGame &g) {
             // The marks are made on a working copy, and only the adverts' record is put back into
             // the game.
             Dict s = g.g().state().view();
             for (int i = 0; i < 3; ++i)
                 ad_summons::mark_rune(s, ad_summons::now(g.g()) - 10'000);
             g.g().state()[ad_summons::KEY] = json::rec(s, ad_summons::KEY);
         },
         5, "free", "Today's free offering is spent."},
        {"the cooldown running",
         [](RuneGame &g) {
             Dict s = g.g().state().view();
             // One mark leaves offerings for the day, so only the wait since that draw can refuse
             // this one.
             ad_summons::mark_rune(s, ad_summons::now(g.g()) - 61);
             g.g().state()[ad_summons::KEY] = json::rec(s, ad_summons::KEY);
         },
         3, "free", fill(ad_summons::REFILLS, {9})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RuneGame g;
        // The marks reach up to 10'000 seconds back and must fall on the current UTC day to use up
        // its offerings, so the clock is first moved well away from its start.
        g.economy.f->clock.advance_seconds(86400.0 * 100 + 20'000);
        g.have({});
        if (c.set)
            c.set(g);
        const Dict before = g.g().state();
        const Dict r = g.g().rune_summon(c.count, c.funding);
        EXPECT_FALSE(json::flag(r, "ok"));
        EXPECT_EQ(said(r), c.message);
        // Covers the wallet, the pity counters and the stream too: a refused draw must not roll.
        EXPECT_EQ(g.g().state(), before);
    }
}

TEST(RuneAltar, PityRaisesLegendaryThenHighThenMid) {
    // Every roll is tier 1: the 10th draw is raised to the mid tier, the 20th to high, the 30th to
    // legendary, and each raise resets the counters it satisfies.
    RuneGame g;
    g.have({});
    // Exactly the price of 30 runes at 10 each, which is why the wallet ends at 0.
    fund(g.g(), 300);
    test_support::AnalyticsRecorder seen(g.g());
    const Dict r = g.g().rune_summon(30, "diamond");
    ASSERT_TRUE(json::flag(r, "ok")) << said(r);
    EXPECT_EQ(said(r), "The altar answers.");
    // Indices count from 0, so index 9 is the 10th draw. The mid raise there leaves the high
    // counter running, so that one comes due at the 20th; the high raise in turn leaves the
    // legendary counter running to the 30th.
    List want = repeated("a", 30);
    want[9] = "e";
    want[19] = "f";
    want[29] = "g";
    EXPECT_EQ(json::list(r, "runes"), want);
    EXPECT_EQ(wallet(g.g()), 0);
    const Dict view = runes::altar_view(g.g());
    EXPECT_EQ(json::whole(view, "draws"), 30);
    EXPECT_EQ(json::whole(view, "pity"), 0);
    EXPECT_EQ(json::whole(view, "high_pity"), 0);
    EXPECT_EQ(json::whole(view, "legendary_pity"), 0);
    // The whole batch is reported as one purchase with its total, not once per rune.
    EXPECT_EQ(seen.events, (std::vector<std::string>{"spend rune_summon 300"}));

    // All three due at once: the legendary raise wins and every counter starts again.
    RuneGame same([](Dict &d) {
        Dict &altar = d["altar"].as_object();
        altar["pity_limit"] = 3;
        altar["high_pity_limit"] = 3;
        altar["legendary_pity_limit"] = 3;
    });
    same.have({});
    fund(same.g(), 100);
    EXPECT_EQ(json::list(same.g().rune_summon(10, "diamond"), "runes"),
              (List{"a", "a", "g", "a", "a", "g", "a", "a", "g", "a"}));
    // The last g is the ninth draw, so the tenth leaves the counter at 1.
    EXPECT_EQ(json::whole(runes::altar_view(same.g()), "pity"), 1);
}

TEST(RuneAltar, ABatchRisesALevelMidway) {
    RuneGame g([](Dict &d) {
        Dict &altar = d["altar"].as_object();
        // With a single threshold the altar has two levels, the second from 5 draws on. The high
        // and legendary limits are lifted far beyond the batch so that no raise hides the change
        // of weights.
        altar["level_draws"] = List{5};
        altar["high_pity_limit"] = 1000;
        altar["legendary_pity_limit"] = 1000;
    });
    g.have({});
    fund(g.g(), 1000);
    EXPECT_EQ(json::whole(runes::altar_view(g.g()), "level"), 1);
    EXPECT_EQ(json::whole(runes::altar_view(g.g()), "next_level_at"), 5);
    // The level is worked out anew for each draw from the draws already made. The sixth draw has 5
    // behind it and uses the second level's weights, which allow only the fifth tier, rune e.
    List want = repeated("e", 30);
    for (size_t i = 0; i < 5; ++i)
        want[i] = "a";
    EXPECT_EQ(json::list(g.g().rune_summon(30, "diamond"), "runes"), want);
    const Dict view = runes::altar_view(g.g());
    EXPECT_EQ(json::whole(view, "level"), 2);
    EXPECT_TRUE(view.at("next_level_at").is_null());
    EXPECT_EQ(json::list(view, "weights"), (List{0, 0, 0, 0, 100}));
    // `altar_level` counts levels from 0, while the view shows them from 1. Exactly 5 draws
    // already reach the next level.
    EXPECT_EQ(runes::altar_level(g.doc(), 4), 0);
    EXPECT_EQ(runes::altar_level(g.doc(), 5), 1);
}

TEST(RuneAltar, FreeDrawsGiveThreeAndTheDaysFirstPaysSalt) {
    RuneGame g;
    g.economy.f->clock.advance_seconds(86400.0 * 100 + 3600);
    g.have({});
    test_support::AnalyticsRecorder seen(g.g());
    EXPECT_TRUE(json::flag(runes::altar_view(g.g()), "free_ready"));
    // Asks for 30 and gets 3: a free draw ignores the requested count, as the later request for 1
    // shows again.
    const Dict first = g.g().rune_summon(30, "free");
    EXPECT_EQ(json::list(first, "runes").size(), 3u);
    EXPECT_EQ(json::whole(first, "salt"), 9);
    EXPECT_EQ(runes::salt(g.record()), 9);
    EXPECT_EQ(ad_summons::rune_left(g.g().state(), ad_summons::now(g.g())), 2);
    EXPECT_EQ(json::whole(runes::altar_view(g.g()), "free_wait"), ad_summons::RUNE_COOLDOWN);
    g.economy.f->clock.advance_seconds(double(ad_summons::RUNE_COOLDOWN));
    const Dict second = g.g().rune_summon(1, "free");
    EXPECT_EQ(json::list(second, "runes").size(), 3u);
    EXPECT_EQ(json::whole(second, "salt"), 0);
    g.economy.f->clock.advance_seconds(double(ad_summons::RUNE_COOLDOWN));
    EXPECT_TRUE(json::flag(g.g().rune_summon(3, "free"), "ok"));
    // The wait has passed, so this refusal can only come from the daily limit of three.
    g.economy.f->clock.advance_seconds(double(ad_summons::RUNE_COOLDOWN));
    EXPECT_EQ(said(g.g().rune_summon(3, "free")), "Today's free offering is spent.");
    EXPECT_FALSE(json::flag(runes::altar_view(g.g()), "free_ready"));
    // The next UTC day pays its salt again.
    g.economy.f->clock.advance_seconds(86400.0);
    EXPECT_EQ(json::whole(g.g().rune_summon(3, "free"), "salt"), 9);
    EXPECT_EQ(runes::salt(g.record()), 18);
    // Four free draws of three runes went through; the refused one added nothing. Free runes count
    // towards the altar's level like paid ones.
    EXPECT_EQ(json::whole(runes::altar_view(g.g()), "draws"), 12);
    EXPECT_TRUE(seen.events.empty());
}

// Makes the save fail after the draw has been worked out and expects the state from before, for
// both ways of paying.
TEST(RuneAltar, AFailedSaveGivesEverythingBack) {
    struct Case {
        const char *name;
        int64_t count;
        const char *funding;
        bool adverts_before;
    };
    const Case cases[] = {
        {"a diamond draw", 10, "diamond", false},
        {"a first advert draw", 3, "free", false},
        {"a later advert draw", 3, "free", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RuneGame g;
        g.economy.f->clock.advance_seconds(86400.0 * 100 + 3600);
        g.have(Dict{{"a", 1}});
        fund(g.g(), 250);
        // With an earlier mark the adverts' record already exists and must come back with its old
        // contents; without one, the draw's own mark must vanish again. The 5000 seconds put the
        // earlier draw past its cooldown, or the draw would be refused before it saved.
        if (c.adverts_before) {
            Dict s = g.g().state().view();
            ad_summons::mark_rune(s, ad_summons::now(g.g()) - 5000);
            g.g().state()[ad_summons::KEY] = json::rec(s, ad_summons::KEY);
        }
        test_support::AnalyticsRecorder seen(g.g());
        const Dict before = g.g().state();
        // Armed after the snapshot, so the failure strikes the draw's own save.
        g.fail_next_save();
        const Dict r = g.g().rune_summon(c.count, c.funding);
        EXPECT_FALSE(json::flag(r, "ok"));
        EXPECT_EQ(said(r), runes::SAVE_FAILED);
        EXPECT_EQ(g.g().state(), before);
        EXPECT_EQ(wallet(g.g()), 250);
        // A spend may be reported only once the save has succeeded; otherwise the analytics would
        // show Diamonds that were given back.
        EXPECT_TRUE(seen.events.empty());
    }
}
