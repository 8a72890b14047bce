// Wanted hunts: the content document, the status and its reasons, a hunt from its start in a field
// fight through its waves and boss to its settlement, recovery, the save check and its repair.
#include "quests/wanted_hunts.h"

#include "combat/enemy.h"
#include "combat/game_fight.h"
#include "game/catalogue_stage_curve.h"
#include "game/content_db.h"
#include "shop/dungeon_keys.h"
#include "support/content_fixture.h"
#include "support/game_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

using wanted_hunts::Status;

// Looks for the text anywhere in a message. Some cases below give the full wording, others stop
// after the field's colon, and both have to match.
bool wanted_has_error(const std::vector<std::string> &errors, const std::string &text) {
    return std::any_of(errors.begin(), errors.end(),
                       [&](const std::string &e) { return e.find(text) != std::string::npos; });
}

TEST(WantedContent, EveryBrokenDocumentIsAContentErrorNamingItsField) {
    const std::string path(wanted_hunts::PATH);
    // The return type is spelled out as a reference. Without it the lambda would return a copy,
    // and the edits below would be made to that copy and lost.
    auto hunt0 = [](Dict &d) -> Dict & {
        return d["regions"].as_array()[0].as_object()["hunts"].as_array()[0].as_object();
    };
    struct Case {
        const char *name;
        std::function<void(Dict &)> edit;
        std::string error;
    } cases[] = {
        {"no regions", [](Dict &d) { d["regions"] = List{}; }, path + ": regions: not a list of 1 to 100"},
        {"a free hunt", [](Dict &d) { d["feather_cost"] = 0; }, path + ": feather_cost: "},
        {"a hunt dearer than the escrow bound", [](Dict &d) { d["feather_cost"] = 1001; },
         path + ": feather_cost: "},
        {"eleven hunts in a region",
         [&](Dict &d) {
             // One more than the ten hunts a region may hold. The entries are copies of the first,
             // which is valid, so the length is what breaks the document.
             List &hunts = d["regions"].as_array()[0].as_object()["hunts"].as_array();
             while (hunts.size() < 11)
                 hunts.push_back(hunts[0]);
         },
         path + ": regions[0].hunts: not a list of 1 to 10 hunts"},
        {"a boss id with spaces", [&](Dict &d) { hunt0(d)["boss"] = "Boss A"; },
         path + ": regions[0].hunts[0].boss: not an id"},
        {"a boss the content lacks", [&](Dict &d) { hunt0(d)["boss"] = "boss_nobody"; },
         path + ": regions[0].hunts[0].boss: names no boss or enemy"},
        {"a wave actor the content lacks",
         [&](Dict &d) {
             // The actor has a well-formed id, so the error must come from looking it up in the
             // content.
             hunt0(d)["waves"] = List{Dict{{"actors", List{"enemy_nobody"}}}};
         },
         path + ": regions[0].hunts[0].waves[0].actors[0]: names no boss or enemy"},
        {"an empty wave",
         [&](Dict &d) {
             hunt0(d)["waves"] = List{Dict{{"actors", List{}}}};
         },
         path + ": regions[0].hunts[0].waves[0].actors: not a list of 1 to 12"},
        {"an arena that is no region",
         [](Dict &d) { d["regions"].as_array()[1].as_object()["arena"] = "nowhere"; },
         path + ": regions[1].arena: names no region"},
        {"no health", [&](Dict &d) { hunt0(d)["hp"] = 0; }, path + ": regions[0].hunts[0].hp: "},
        {"a region without its name", [](Dict &d) { d["regions"].as_array()[0].as_object().erase("name"); },
         path + ": regions[0].name: missing"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from its own minimal content, so one broken document cannot leak into
        // the next.
        fixture::Root root;
        fixture::minimal_content(root);
        Dict doc = fixture::wanted_rules();
        c.edit(doc);
        // The edited document has to be in place before the content is written and packed; the
        // database reads the pack.
        root.doc(path) = doc;
        root.write();
        ContentDB db(root.pack());
        EXPECT_TRUE(wanted_has_error(db.errors, c.error)) << (db.errors.empty() ? "" : db.errors.front());
    }
    // The remaining case is a document that does not exist at all. That is reported under its path
    // too, with no field to name.
    fixture::Root root;
    fixture::minimal_content(root);
    root.files.erase(path);
    root.write();
    ContentDB db(root.pack());
    EXPECT_TRUE(wanted_has_error(db.errors, path + ": "));
}

// A game over the shipped content fighting stage 1 in the field, with stage 60 reached and candles.
struct HuntGame {
    // Starts a new game and enters stage 1, because a hunt can be entered only from a field fight.
    // Stage 60 is written straight into the state and opens regions 0 to 2; region 3 needs 70. The
    // three candles are enough for one hunt with some to spare, so a spent or returned one shows
    // in the count.
    HuntGame() {
        f.services.development = true;
        game = f.make();
        EXPECT_TRUE(json::flag(game->new_game("female", "class_muhurcu"), "ok"));
        EXPECT_TRUE(json::flag(game->begin_stage(1), "ok"));
        game->state()["highest_stage"] = 60;
        dungeon_keys::add(*game, "glow", 3);
    }
    GameState &g() { return *game; }
    // Starts from the current record and replaces only the won hunts, so the other keys stay as
    // they are. Nothing is saved here, and the list is not checked against the content.
    void set_cleared(List cleared) {
        Dict record = wanted_hunts::view(g());
        record["cleared"] = std::move(cleared);
        g().state()["wanted_hunts"] = std::move(record);
    }
    // Returns copies in the order they were recorded, which lets a test hold them while the fight
    // goes on and adds more.
    std::vector<Dict> events(std::string_view kind) const {
        std::vector<Dict> out;
        for (const auto &[k, payload] : f.rec.combat)
            if (k == kind)
                out.push_back(payload);
        return out;
    }
    // Gives an empty Dict when no dungeon has ended yet, so reading a message from it yields no
    // text instead of failing.
    Dict last_result() const {
        const std::vector<Dict> all = events("dungeon_result");
        return all.empty() ? Dict{} : all.back();
    }
    int64_t candles() const { return wanted_hunts::stock(game->state()); }
    // A snapshot: the enemies are copies, and changing one does not reach the fight.
    std::vector<Enemy> living() const {
        std::vector<Enemy> out;
        for (const Enemy &e : game->combat().enemies)
            if (e.alive())
                out.push_back(e);
        return out;
    }
    // Every enemy falls; one step removes them and brings what follows.
    void slay_all() {
        // Health is set directly, without an attack, so the hero's strength and chance play no
        // part in the outcome.
        for (Enemy &e : game->combat().enemies)
            e.hp = 0.0;
        game->tick(1.0 / 30.0);
    }
    // The boss falls and is shown falling: steps until the result (at most 5 s of play).
    void slay_boss() {
        for (Enemy &e : game->combat().enemies)
            e.hp = 0.0;
        // 150 steps of a thirtieth of a second make the 5 s. The loop ends at the first recorded
        // result, so it fits one hunt per game: with an earlier result on record it would not step
        // at all.
        for (int i = 0; i < 150 && events("dungeon_result").empty(); ++i)
            game->tick(1.0 / 30.0);
    }
    // Declared before the game so that it is destroyed after it; the game is made by this fixture,
    // which also holds the recorded events.
    test_support::GameFixture f;
    std::unique_ptr<GameState> game;
};

TEST(WantedRules, TheShippedContentAndItsTiers) {
    HuntGame h;
    const wanted_hunts::Content &c = wanted_hunts::content(h.g());
    ASSERT_TRUE(c.loaded);
    EXPECT_EQ(c.regions.size(), 9u);
    int64_t hunts = 0;
    // Below any stage, so the first region passes the same strictly rising comparison as the
    // others.
    int64_t last = -1;
    for (const wanted_hunts::Region &r : c.regions) {
        hunts += int64_t(r.hunts.size());
        EXPECT_GE(r.hunts.size(), 3u);
        EXPECT_GT(r.unlock_stage, last);
        last = r.unlock_stage;
    }
    EXPECT_GE(hunts, 45);
    EXPECT_EQ(json::text(wanted_hunts::region(h.g(), 0), "name"), "The Broken Belfry");
    // One past the last of nine regions, and one before the first: both give an empty record and
    // no error.
    EXPECT_TRUE(wanted_hunts::region(h.g(), 9).empty());
    EXPECT_TRUE(wanted_hunts::region(h.g(), -1).empty());
    // Stage 60 has been reached, and region 3 opens at 70.
    EXPECT_TRUE(wanted_hunts::region_open(h.g(), 2));
    EXPECT_FALSE(wanted_hunts::region_open(h.g(), 3));
    // Hunts count from 0 in the code while the player's texts use Roman numerals from I, so index
    // 1 is hunt II.
    EXPECT_EQ(wanted_hunts::next_hunt(h.g(), 0), 0);
    EXPECT_EQ(wanted_hunts::boss_name(h.g(), wanted_hunts::hunt_for(h.g(), 0, 1)), "Ossuary Marshal");
}

TEST(WantedRules, TheStatusGivesTheFirstFailingReasonWithItsText) {
    struct Case {
        const char *name;
        std::function<void(HuntGame &)> setup;
        // A quest of -1 asks for the region's next hunt; any other value asks for that hunt by its
        // index.
        int64_t region, quest;
        std::string reason, text;
        int64_t shown_quest;
    } cases[] = {
        {"the next hunt of an open region", [](HuntGame &) {}, 0, -1, "", "", 0},
        {"a region past the stage reached, without candles either",
         [](HuntGame &h) { dungeon_keys::add(h.g(), "glow", -3); }, 3, -1, "locked", "Reach Stage 70.", 0},
        {"a hunt already won",
         [](HuntGame &h) {
             // Two hunts won means indices 0 and 1 are done, so asking for index 1 is asking for a
             // reward already paid.
             h.set_cleared(List{2, 0, 0, 0, 0, 0, 0, 0, 0});
         },
         0, 1, "claimed", "Reward claimed.", 1},
        {"a clear region shows its last hunt",
         [](HuntGame &h) {
             // All four hunts are won, so there is no next one. The status falls back to the last,
             // index 3, to have something to show.
             h.set_cleared(List{4, 0, 0, 0, 0, 0, 0, 0, 0});
         },
         0, -1, "claimed", "Reward claimed.", 3},
        {"a hunt after the next one",
         [](HuntGame &h) {
             // One hunt won makes index 1 the next. Asking for index 3 is refused, and the text
             // names the hunt that is due, II, not the one asked for.
             h.set_cleared(List{1, 0, 0, 0, 0, 0, 0, 0, 0});
         },
         0, 3, "order", "Finish hunt II first.", 3},
        {"an oath run in play",
         [](HuntGame &h) { json::rec_mut(h.g().state()["adventure"].as_object(), "active")["id"] = 1; }, 0,
         -1, "busy", "Resolve your current entry first.", 0},
        {"a mine run waiting",
         [](HuntGame &h) {
             // An entry that is merely waiting in the mine blocks a hunt just as a run in play
             // does.
             json::rec_mut(json::rec_mut(h.g().state()["adventure"].as_object(), "mine"), "pending")["id"] =
                 1;
         },
         0, -1, "busy", "Resolve your current entry first.", 0},
        {"no candle", [](HuntGame &h) { dungeon_keys::add(h.g(), "glow", -3); }, 0, -1, "feather",
         "Not enough Ash Candles.", 0},
        {"a region that does not exist", [](HuntGame &) {}, 9, -1, "unknown", "", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new game for each case, since the setups change stage, candles and records.
        HuntGame h;
        c.setup(h);
        const Status s = wanted_hunts::status(h.g(), c.region, c.quest);
        EXPECT_EQ(s.reason, c.reason);
        // Success and an empty reason must go together; neither may appear without the other.
        EXPECT_EQ(s.ok, c.reason.empty());
        EXPECT_EQ(wanted_hunts::reason_text(h.g(), s), c.text);
        // A region that does not exist has no hunt to show, so the quest is left unchecked.
        if (c.reason != "unknown") {
            EXPECT_EQ(s.quest, c.shown_quest);
        }
    }
}

TEST(WantedHunt, StartRefusalsChangeNothing) {
    struct Case {
        const char *name;
        std::function<void(HuntGame &)> setup;
        std::string message;
    } cases[] = {
        {"a stage reward waiting", [](HuntGame &h) { test_support::put_phase(h.g().combat(), "won"); },
         "Enter from a field stage."},
        {"a boss fight", [](HuntGame &h) { h.g().combat().mode = FightMode::Boss; },
         "Enter from a field stage."},
        {"a locked region's refusal comes first", [](HuntGame &h) { h.g().state()["highest_stage"] = 3; },
         "Reach Stage 10."},
        {"the entry's save fails", [](HuntGame &h) { h.g().set_debug_fail_next_commit(true); },
         "Entry was not saved. No candle spent."},
    };
    // The first two cases spoil the fight, the third the region and the last the save. All must
    // leave the game as it was, the paid candle included.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HuntGame h;
        c.setup(h);
        // Copied after the setup, so the comparison sees only what start itself changed. The
        // fight's mode is noted separately because it is read from the combat, not from this
        // state.
        const Dict before = h.g().state();
        const FightMode mode = h.g().combat().mode;
        const Dict r = wanted_hunts::start(h.g(), 0);
        EXPECT_FALSE(json::flag(r, "ok"));
        EXPECT_EQ(json::text(r, "message"), c.message);
        EXPECT_EQ(h.g().state(), before);
        EXPECT_EQ(h.g().combat().mode, mode);
        EXPECT_EQ(h.candles(), 3);
    }
    // A running hunt is no field fight, and is busy besides.
    HuntGame h;
    // Starts region 0 and then asks for region 1. Two refusals would fit, the wrong kind of fight
    // and the unfinished entry, and the second has to win.
    ASSERT_TRUE(json::flag(wanted_hunts::start(h.g(), 0), "ok"));
    EXPECT_EQ(json::text(wanted_hunts::start(h.g(), 1), "message"), "Resolve your current entry first.");
}

TEST(WantedHunt, WavesFollowOneAnotherThenTheBossWithItsTerminalEvent) {
    HuntGame h;
    // With one hunt won, index 1 is next, so naming it in start does not break the order.
    h.set_cleared(List{1, 0, 0, 0, 0, 0, 0, 0, 0});
    const Dict r = wanted_hunts::start(h.g(), 0, 1);
    ASSERT_TRUE(json::flag(r, "ok")) << json::text(r, "message");
    EXPECT_EQ(json::text(r, "message"), "Wanted: The Broken Belfry II.");
    EXPECT_EQ(h.candles(), 2);
    const Dict &active = json::rec(json::rec(h.g().state(), "wanted_hunts"), "active");
    // The escrow notes the candle just paid, so a lost or interrupted hunt can give it back.
    EXPECT_EQ(active, (Dict{{"id", 1}, {"region", 0}, {"quest", 1}, {"escrow", 1}}));
    EXPECT_EQ(h.events("dungeon_start").size(), 1u);

    const CombatState &c = h.g().combat();
    EXPECT_EQ(c.mode, FightMode::Dungeon);
    EXPECT_EQ(c.dungeon.kind, DungeonKind::Wanted);
    EXPECT_EQ(c.dungeon.run, 1);
    EXPECT_EQ(c.dungeon.arena, "region_01");
    EXPECT_EQ(c.dungeon.seconds, 80.0);
    EXPECT_EQ(c.hero_hp, c.hero_max_hp);
    const wanted_hunts::Hunt hunt = wanted_hunts::hunt_for(h.g(), 0, 1);
    // Checks the foes now standing against the hunt's own figures. ASSERT_EQ needs a function that
    // returns nothing and leaves only this lambda, so a wrong count marks the test as failed but
    // does not end it.
    auto armed = [&](size_t n, const char *what) {
        SCOPED_TRACE(what);
        const std::vector<Enemy> foes = h.living();
        ASSERT_EQ(foes.size(), n);
        for (const Enemy &e : foes) {
            // Exact comparison, as the figures are taken over from the hunt and not scaled. Wave
            // foes and the boss carry the same health, attack and evasion.
            EXPECT_EQ(e.max_hp, hunt.hp);
            EXPECT_EQ(e.attack, hunt.atk);
            EXPECT_EQ(e.evasion, hunt.miss);
            EXPECT_TRUE(e.execute_immune.value_or(false));
        }
    };
    // The first wave stands as soon as start returns, without a step of the fight.
    armed(2, "the first wave");
    EXPECT_EQ(c.dungeon.wave, 1);
    EXPECT_EQ(c.dungeon.waves, 2);
    EXPECT_FALSE(h.living()[0].terminal);
    EXPECT_FALSE(h.living()[0].wanted.has_value()) << "a wave foe is no bounty";
    h.slay_all();
    armed(3, "the second wave at once");
    EXPECT_EQ(h.g().combat().dungeon.wave, 2);
    EXPECT_EQ(h.living()[2].display_scale, 1.25);
    // The entrance event belongs to the boss, so two waves must not have raised it.
    EXPECT_TRUE(h.events("terminal_enter").empty());
    h.slay_all();
    armed(1, "the boss");
    // A copy, because the boss in the fight is felled further down.
    const Enemy boss = h.living()[0];
    EXPECT_TRUE(boss.terminal);
    EXPECT_EQ(boss.id, "boss_ossuary_marshal");
    EXPECT_EQ(boss.display_scale, hunt.boss_scale);
    EXPECT_TRUE(boss.wanted.value_or(false));
    // Turns the enemy into its record and back. The mark is optional, so if the conversion dropped
    // it the result would be an enemy without one and no error.
    EXPECT_TRUE(enemy_from(to_json(boss)).wanted.value_or(false)) << "the record form keeps the bounty mark";
    EXPECT_TRUE(h.g().combat().dungeon.boss_up);
    EXPECT_EQ(h.g().combat().dungeon.boss_hp, hunt.hp);
    const std::vector<Dict> enter = h.events("terminal_enter");
    ASSERT_EQ(enter.size(), 1u);
    EXPECT_EQ(json::text(enter[0], "terminal_id"), "wanted");
    EXPECT_EQ(json::text(enter[0], "terminal_kind"), "boss");
    EXPECT_EQ(json::text(enter[0], "boss_id"), "boss_ossuary_marshal");
    EXPECT_EQ(json::text(enter[0], "name"), "Ossuary Marshal");

    // The boss falls: the run is won through the dungeon's end and paid.
    h.slay_boss();
    const Dict result = h.last_result();
    EXPECT_TRUE(json::flag(result, "success"));
    EXPECT_EQ(json::text(result, "message"), "Wanted II slain · +25 Diamond · +50 Jade");
    // The count moves from 1 to 2, which makes hunt III the next.
    EXPECT_EQ(wanted_hunts::cleared(h.g().state(), 0), 2);
    // Still the 2 left after the entry: a win keeps the candle.
    EXPECT_EQ(h.candles(), 2);
}

TEST(WantedHunt, SettlingAWinALossAndASecondTime) {
    const int64_t cap = GameState::CURRENCY_CAP;
    struct Case {
        const char *name;
        int64_t cleared, diamonds_held;
        bool success, fail_commit;
        std::string message;
        int64_t cleared_after, candles_after, diamonds_after;
    } cases[] = {
        {"a win", 0, 0, true, false, "Wanted I slain · +20 Diamond · +40 Jade", 1, 2, 20},
        {"a win that clears the region", 3, 0, true, false,
         "Wanted IV slain · +35 Diamond · +70 Jade · REGION CLEAR", 4, 2, 35},
        {"a win into a nearly full wallet", 0, cap - 5, true, false, "Wanted I slain · +5 Diamond · +40 Jade",
         1, 2, cap},
        {"a loss", 2, 0, false, false, "The quarry escaped · 1 Ash Candle returned", 2, 3, 0},
        {"a win whose save fails", 0, 0, true, true, "The hunt result could not be saved.", 0, 2, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HuntGame h;
        // The number of hunts won also selects the one that start picks, so 3 leads to hunt IV,
        // the last of the region.
        h.set_cleared(List{c.cleared, 0, 0, 0, 0, 0, 0, 0, 0});
        h.g().state()["wallets"].as_object()["diamond"] = c.diamonds_held;
        ASSERT_TRUE(json::flag(wanted_hunts::start(h.g(), 0), "ok"));
        // Set after the start. Any earlier and the entry's own save would fail, and there would be
        // no hunt to settle.
        h.g().set_debug_fail_next_commit(c.fail_commit);
        h.g().finish_stage(c.success, "", c.success ? "unknown" : "boss_timeout");
        const Dict result = h.last_result();
        EXPECT_EQ(json::flag(result, "success"), c.success);
        EXPECT_EQ(json::text(result, "message"), c.message);
        // A result without the key counts as saved, hence the default of true.
        EXPECT_EQ(json::flag(result, "saved", true), !c.fail_commit);
        if (c.fail_commit || !c.success) {
            EXPECT_TRUE(json::rec(result, "reward").empty());
        } else {
            // Expected as the difference in the wallet, which ties the reported reward to the
            // amount that really arrived: cap - (cap - 5) = 5.
            EXPECT_EQ(json::whole(json::rec(result, "reward"), "diamond"),
                      c.diamonds_after - c.diamonds_held);
        }
        EXPECT_EQ(wanted_hunts::cleared(h.g().state(), 0), c.cleared_after);
        EXPECT_EQ(h.candles(), c.candles_after);
        EXPECT_EQ(json::whole(json::rec(h.g().state(), "wallets"), "diamond"), c.diamonds_after);
        // The hunt stays active only when its result could not be saved.
        EXPECT_EQ(json::rec(json::rec(h.g().state(), "wanted_hunts"), "active").empty(), !c.fail_commit);

        // Settling the same run again changes nothing.
        if (c.fail_commit)
            continue;
        // Repeats the settlement with the run the fight still holds. The hunt is no longer active,
        // so a second reward or a second returned candle would show up in the comparison.
        const Dict before = h.g().state();
        wanted_hunts::settle(h.g(), h.g().combat().dungeon, c.success);
        EXPECT_EQ(json::text(h.last_result(), "message"), "This hunt was already settled.");
        EXPECT_EQ(h.g().state(), before);
    }
}

// Winning the last open hunt of the last region is what raises the tier, so the test fills in all
// the others and plays just that one.
TEST(WantedHunt, ClearingEveryRegionRaisesTheTier) {
    HuntGame h;
    h.g().state()["highest_stage"] = 300;
    // More candles than the single hunt below needs, so stock cannot be the reason for a refusal.
    dungeon_keys::add(h.g(), "glow", 10);
    const wanted_hunts::Content &content = wanted_hunts::content(h.g());
    List cleared;
    for (const wanted_hunts::Region &r : content.regions)
        cleared.emplace_back(int64_t(r.hunts.size()));
    const size_t last = content.regions.size() - 1;
    // One short of the region's full count, so the next hunt is its last.
    cleared[last] = int64_t(content.regions[last].hunts.size()) - 1;
    h.set_cleared(cleared);
    ASSERT_TRUE(json::flag(wanted_hunts::start(h.g(), int64_t(last)), "ok"));
    h.g().finish_stage(true);
    const Dict result = h.last_result();
    EXPECT_NE(json::text(result, "message").find(" · REGION CLEAR"), std::string::npos);
    EXPECT_EQ(json::whole(json::rec(result, "reward"), "tier"), 1);
    EXPECT_EQ(wanted_hunts::tier(h.g().state()), 1);
    // A new tier starts every region over from its first hunt.
    for (size_t r = 0; r < content.regions.size(); ++r)
        EXPECT_EQ(wanted_hunts::cleared(h.g().state(), int64_t(r)), 0);

    // Regions open 300 stages later; bosses grow along the curve and the Jade falls to a quarter.
    const wanted_hunts::Region &first = content.regions[0];
    EXPECT_EQ(wanted_hunts::unlock_stage(h.g(), 0), first.unlock_stage + 300);
    // Region 0 opened at stage 10 and now needs 310, while the highest stage reached is 300.
    EXPECT_FALSE(wanted_hunts::region_open(h.g(), 0));
    EXPECT_EQ(wanted_hunts::status(h.g(), 0).reason, "locked");
    const wanted_hunts::Hunt &base = first.hunts[0];
    const wanted_hunts::Hunt now = wanted_hunts::hunt_for(h.g(), 0, 0);
    const catalogue_stage_curve::Curve &curve = catalogue_stage_curve::curve(*h.g().data());
    const int64_t from = first.unlock_stage;
    const int64_t to = from + 300;
    // The factor is the curve at the new opening stage divided by the curve at the old one, here
    // stage 310 over stage 10. Health and attack each use their own curve.
    EXPECT_DOUBLE_EQ(now.hp, base.hp * catalogue_stage_curve::value(curve, "boss_hp", to) /
                                 catalogue_stage_curve::value(curve, "boss_hp", from));
    EXPECT_DOUBLE_EQ(now.atk, base.atk * catalogue_stage_curve::value(curve, "boss_atk", to) /
                                  catalogue_stage_curve::value(curve, "boss_atk", from));
    EXPECT_GT(now.hp, base.hp);
    // A whole-number division, so a fraction of a Jade is dropped.
    EXPECT_EQ(now.hollow_jade, base.hollow_jade / 4);
    EXPECT_EQ(now.diamond, base.diamond);
    EXPECT_EQ(now.seconds, base.seconds);
}

TEST(WantedHunt, LeavingAbandonsAndALeftBehindHuntIsRecovered) {
    {
        HuntGame h;
        ASSERT_TRUE(json::flag(wanted_hunts::start(h.g(), 0), "ok"));
        // The record has an active hunt, but the fight is still running it. Recovering now would
        // return the candle for a hunt that can yet be won.
        EXPECT_FALSE(wanted_hunts::recover(h.g())) << "the hunt in play is no left-behind one";
        // Leaving is settled like a loss: the candle comes back and no hunt is counted as won.
        EXPECT_TRUE(json::flag(h.g().stop_combat(), "ok"));
        EXPECT_EQ(h.g().combat().mode, FightMode::Field);
        EXPECT_EQ(json::text(h.last_result(), "message"), "The quarry escaped · 1 Ash Candle returned");
        EXPECT_EQ(h.candles(), 3);
        EXPECT_EQ(wanted_hunts::cleared(h.g().state(), 0), 0);
    }
    HuntGame h;
    ASSERT_TRUE(json::flag(wanted_hunts::start(h.g(), 0), "ok"));
    // The fight is replaced under the hunt, as a restart leaves it.
    h.g().combat().mode = FightMode::Field;
    // Both parts are needed: the mode says the hero is in the field, and the empty run no longer
    // names the hunt that the record still calls active.
    h.g().combat().dungeon = DungeonRun{};
    // Losing the fight alone returns nothing; the candle stays in the escrow until recover is
    // called.
    EXPECT_EQ(h.candles(), 2);
    const int64_t revision = json::whole(json::rec(h.g().state(), "adventure"), "revision");
    EXPECT_TRUE(wanted_hunts::recover(h.g()));
    EXPECT_EQ(h.candles(), 3);
    // The adventure's revision moves by one, so the returned candle counts as a change of that
    // record.
    EXPECT_EQ(json::whole(json::rec(h.g().state(), "adventure"), "revision"), revision + 1);
    EXPECT_TRUE(json::rec(json::rec(h.g().state(), "wanted_hunts"), "active").empty());
    // With the active hunt cleared there is nothing left to recover, so a second call cannot
    // return another candle.
    EXPECT_FALSE(wanted_hunts::recover(h.g()));
    // The hunt is free to start again and costs its candle again.
    ASSERT_TRUE(json::flag(wanted_hunts::start(h.g(), 0), "ok"));
    EXPECT_EQ(h.candles(), 2);
}

TEST(WantedRecord, TheSaveCheckAndTheRepairOfAnotherRegionCount) {
    HuntGame h;
    // A plain pointer to the content; the game above keeps it alive for the whole test.
    const ContentDB *db = h.g().data().get();
    // Builds a state around an otherwise empty record. Stage 30 is part of it because the check
    // compares won hunts with the regions that stage opens: 0 and 1 are open here, 2 is not.
    auto record = [&](List cleared, Dict active = {}, int64_t seq = 0) {
        Dict d = wanted_hunts::empty(h.g());
        d["cleared"] = std::move(cleared);
        d["active"] = std::move(active);
        d["seq"] = seq;
        return Dict{{"highest_stage", 30}, {"wanted_hunts", std::move(d)}};
    };
    // One entry for each of the nine regions, the length the check insists on.
    const List none{0, 0, 0, 0, 0, 0, 0, 0, 0};
    // The valid hunt in play shows the rules the later cases break: its quest equals the number
    // already won, its id does not exceed seq, and its escrow stays within 1000, the most a hunt
    // may cost.
    struct Case {
        const char *name;
        Dict state;
        bool valid;
    } cases[] = {
        {"no record", Dict{}, true},
        {"the empty record", record(none), true},
        {"hunts won in open regions", record(List{4, 2, 0, 0, 0, 0, 0, 0, 0}), true},
        {"a hunt in play",
         record(List{1, 0, 0, 0, 0, 0, 0, 0, 0}, Dict{{"id", 2}, {"region", 0}, {"quest", 1}, {"escrow", 1}},
                2),
         true},
        {"one entry short", record(List{0, 0, 0, 0, 0, 0, 0, 0}), false},
        {"more won than the region holds", record(List{5, 0, 0, 0, 0, 0, 0, 0, 0}), false},
        {"a win in a region not open", record(List{0, 0, 1, 0, 0, 0, 0, 0, 0}), false},
        {"an active hunt out of order",
         record(none, Dict{{"id", 1}, {"region", 0}, {"quest", 1}, {"escrow", 1}}, 1), false},
        {"an active id past seq",
         record(none, Dict{{"id", 2}, {"region", 0}, {"quest", 0}, {"escrow", 1}}, 1), false},
        {"an escrow past its bound",
         record(none, Dict{{"id", 1}, {"region", 0}, {"quest", 0}, {"escrow", 1001}}, 1), false},
        {"a tier past its bound",
         [&] {
             // The helper has no parameter for the tier, so a lambda called on the spot alters a
             // finished record.
             Dict s = record(none);
             s["wanted_hunts"].as_object()["tier"] = 1001;
             return s;
         }(),
         false},
        {"version 2",
         [&] {
             Dict s = record(none);
             s["wanted_hunts"].as_object()["version"] = 2;
             return s;
         }(),
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SaveCheck check;
        check.data = db;
        EXPECT_EQ(wanted_hunts::valid(c.state, check), c.valid) << check.reason;
    }
    // A save of content with fewer or more regions is padded or cut, keeping the regions it had.
    for (List cleared : {List{3, 1}, List{3, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}}) {
        // Two entries are filled up with zeros to nine, and eleven are cut to nine. The first two
        // values have to stay in place, since a region is known by its position.
        Dict state = record(cleared);
        // The game is passed along because the right number of regions comes from its content.
        wanted_hunts::migrate(&h.g(), state);
        const List &after = json::list(json::rec(state, "wanted_hunts"), "cleared");
        ASSERT_EQ(after.size(), 9u);
        EXPECT_EQ(json::whole(after[0]), 3);
        EXPECT_EQ(json::whole(after[1]), 1);
        SaveCheck check;
        check.data = db;
        // A repaired record must pass the same check that refused a list of the wrong length
        // above.
        EXPECT_TRUE(wanted_hunts::valid(state, check)) << check.reason;
    }
}

} // namespace
