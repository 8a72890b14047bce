/*
 * Checks the engraving rules on games over the small catalogue whose hero holds a weapon with a
 * board. Tests set ash, gems and levels directly in the state, then call an operation and look at
 * its message, the engraving record and the recalculated stats. The geometry, kills, operations
 * and stats each have their own tests, next to the checks of content and saves. Most cases open a
 * new game, because gem numbers, kill counts and ash all live in the state and would carry over.
 */
#include "economy_fixture.h"
#include "equipment/engraving.h"
#include "equipment/soul_weapons.h"

#include <gtest/gtest.h>

using namespace economy_test;
using Op = FaultyFileSystem::Op;
using engraving::Cell;

namespace {

constexpr const char *ENGRAVING_DOC = "data/economy/engraving_v1.json";
// A ring of eight cells: the middle one, (1,1), is a hole, and several cases use it as a place
// where no gem may lie.
constexpr const char *BOARD = "soul_gloomreaver"; // ###, #.#, ###
// The temporary name under which a save is written; the save test makes exactly this write fail.
const std::string ENGRAVING_TMP = std::string(GameState::SAVE_FILE_NAME) + ".tmp";

// Sorted keys and one canonical form for reals turn two values into comparable texts.
std::string engraving_sorted(const Value &v) {
    return json::print_sorted(v, json::Reals::Canonical).text;
}

// Reaches a nested record for editing. It returns a reference, so calls can be chained to go
// deeper and an assignment lands in the state itself.
Dict &engraving_at(Dict &d, std::string_view key) {
    return d[key].as_object();
}

// A game whose hero holds the board weapon (engraving is open).
struct Engraved : EconomyGame {
    // Passes the tweak on, so a test can change the engraving document before the content is
    // loaded.
    explicit Engraved(std::function<void(fixture::Root &)> tweak = nullptr) : EconomyGame(false, tweak) {}
    // Opens engraving the short way: the board weapon is written as owned and equipped without
    // being forged. The recalculation comes last, so the stats a test reads as its base already
    // include the weapon.
    std::unique_ptr<GameState> open() {
        auto game = make();
        game->part<SoulWeapons>().ensure(game->state());
        Dict &souls = engraving_at(game->state().edit(), "soul_weapons");
        engraving_at(souls, "owned")[BOARD] = 1;
        souls["equipped"] = BOARD;
        game->state()["engraving"] = engraving::empty();
        game->recalculate();
        return game;
    }
};

// The live engraving record of the game. Writing through it skips the operations with their costs,
// checks and saves.
Dict &eg(GameState &g) {
    return engraving_at(g.state().edit(), "engraving");
}

// Puts a gem straight into the pouch.
std::string gem(GameState &g, const char *shape, int64_t rarity = 0, int64_t level = 1) {
    // Takes the next number, as a forged gem would, and keeps counter, piece and pouch in step, so
    // the state stays valid. It costs nothing and does not look at the pouch's size, which lets
    // tests fill the pouch.
    Dict &e = eg(g);
    const int64_t seq = json::whole(e, "seq") + 1;
    e["seq"] = seq;
    const std::string uid = "gem_" + std::to_string(seq);
    engraving_at(e, "pieces")[uid] = Dict{{"shape", shape}, {"rarity", rarity}, {"level", level}};
    e["inventory"].as_array().emplace_back(uid);
    return uid;
}

// Writes the cells in the order given, so the comparisons fix their order as well as their
// positions.
std::string cells(const std::vector<Cell> &v) {
    std::string out;
    for (const Cell &c : v)
        out += "[" + std::to_string(c.first) + "," + std::to_string(c.second) + "]";
    return out;
}

int64_t chaos(GameState &g) {
    return json::whole(eg(g), "chaos");
}

const engraving::Rules &rules(GameState &g) {
    return engraving::rules(g);
}

// The check needs the game, because a saved engraving is judged by the shapes, boards and levels
// of that game's content.
bool engraving_valid(GameState &g, std::string *reason = nullptr) {
    SaveCheck check;
    check.game = &g;
    const bool ok = engraving::valid(g.state(), check);
    if (reason)
        *reason = check.reason;
    return ok;
}

} // namespace

// First the shipped document must load without an error, then a copy with a single defect must
// give exactly the message for it.
TEST(EngravingContent, ShippedDocumentPassesAndBrokenOnesAreContentErrors) {
    {
        Engraved g;
        auto game = g.open();
        ASSERT_TRUE(rules(*game).errors.empty()) << rules(*game).errors.front();
        // Collects the stats that the shapes feed. A set counts each stat once, so its size
        // reaches the number of stats only if none is left out.
        std::set<size_t> fed;
        for (const auto &s : rules(*game).shapes)
            fed.insert(s.stat);
        EXPECT_EQ(fed.size(), engraving::STAT_COUNT) << "every stat is fed by a shape";
        EXPECT_EQ(rules(*game).chaos_kill_gate, 10);
        EXPECT_EQ(rules(*game).piece_drop_kills, 25);
        EXPECT_TRUE(engraving_valid(*game));
    }
    struct Case {
        const char *name;
        std::function<void(fixture::Root &)> tweak;
        const char *error;
    };
    // Each tweak spoils one field, and the message has to name that field by its path within the
    // document.
    const Case cases[] = {
        {"drop every 0 kills", [](fixture::Root &r) { r.doc(ENGRAVING_DOC)["piece_drop_kills"] = 0; },
         "piece_drop_kills: must be a whole number of at least 1"},
        {"unknown stat",
         [](fixture::Root &r) {
             engraving_at(engraving_at(r.doc(ENGRAVING_DOC), "shapes"), "shard")["stat"] = "luck";
         },
         "shapes.shard.stat: luck is not a stat key"},
        {"odds short",
         [](fixture::Root &r) {
             r.doc(ENGRAVING_DOC)["chaos_levels"].as_array()[0].as_object()["odds"] = List{1};
         },
         "chaos_levels[0].odds: needs one weight per rarity with a positive sum"},
        {"factors short",
         [](fixture::Root &r) {
             r.doc(ENGRAVING_DOC)["rarity_factor"] = List{1, 2};
         },
         "rarity_factor: needs one number per rarity with a positive sum"},
        {"broken cells",
         [](fixture::Root &r) {
             engraving_at(engraving_at(r.doc(ENGRAVING_DOC), "shapes"), "shard")["cells"] =
                 List{List{0.5, 0}};
         },
         "shapes.shard.cells: needs whole [x, y] pairs"},
        {"label a number",
         [](fixture::Root &r) {
             engraving_at(engraving_at(r.doc(ENGRAVING_DOC), "shapes"), "shard")["label"] = 7;
         },
         "shapes.shard.label: must be a text"},
        {"refused gem path",
         [](fixture::Root &r) {
             engraving_at(engraving_at(r.doc(ENGRAVING_DOC), "shapes"), "shard")["gem"] = "/etc/passwd";
         },
         "shapes.shard.gem: not a packaged path"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Engraved g(c.tweak);
        auto game = g.open();
        // One error must show up in three places: in the engraving rules, in the content
        // database's own list, and in the save check.
        const auto &errors = rules(*game).errors;
        ASSERT_FALSE(errors.empty());
        EXPECT_EQ(errors.front(), std::string(engraving::PATH) + ": " + c.error);
        EXPECT_NE(std::find(g.data->errors.begin(), g.data->errors.end(), errors.front()),
                  g.data->errors.end());
        std::string reason;
        // With rules that did not load there is nothing to judge a saved engraving by, so the
        // check refuses it with a reason of its own, even though the state itself is in order.
        EXPECT_FALSE(engraving_valid(*game, &reason));
        EXPECT_EQ(reason, "engraving: its content did not load");
    }
}

// The boards are checked against the soul weapon recipes once every document is read: a board of no
// recipe stops the content database's load.
TEST(EngravingContent, ABoardOfNoRecipeStopsTheLoad) {
    // The added board is well formed in itself; only its name matches no recipe, which cannot be
    // seen from this document alone.
    Engraved g([](fixture::Root &r) {
        engraving_at(r.doc(ENGRAVING_DOC), "boards")["soul_x"] =
            Dict{{"mask", List{"#"}}, {"chaos_souls", 1}};
    });
    const std::vector<std::string> &errors = g.data->errors;
    EXPECT_NE(std::find(errors.begin(), errors.end(),
                        std::string(engraving::PATH) + ": boards.soul_x: belongs to no soul weapon recipe"),
              errors.end());
    // The same catalogue without the tweak loads cleanly, so the error above comes from the added
    // board.
    EXPECT_TRUE(Engraved().data->errors.empty());
}

// A turn takes the cell (x, y) to (-y, x) and then shifts the shape so that its smallest x and y
// are 0 again.
TEST(EngravingGeometry, QuarterTurnsShiftToZeroAndRotationsWrap) {
    Engraved g;
    auto game = g.open();
    const auto &r = rules(*game);
    EXPECT_EQ(cells(engraving::shape_cells(r, "hook", 0)), "[0,0][1,0][1,1]");
    // Worked through: (0,0), (1,0), (1,1) turn into (0,0), (0,1), (-1,1), and the shift by 1 in x
    // gives (1,0), (1,1), (0,1). The cells keep the order of the unturned shape.
    EXPECT_EQ(cells(engraving::shape_cells(r, "hook", 1)), "[1,0][1,1][0,1]");
    // Rotations wrap at four in both directions: 5 is the same as 1, and -1 the same as 3.
    EXPECT_EQ(cells(engraving::shape_cells(r, "hook", 5)), cells(engraving::shape_cells(r, "hook", 1)));
    EXPECT_EQ(cells(engraving::shape_cells(r, "hook", -1)), cells(engraving::shape_cells(r, "hook", 3)));
    // The mask is read row by row, and the hole at (1,1) is skipped.
    EXPECT_EQ(cells(engraving::board_cells(r, BOARD)), "[0,0][1,0][2,0][0,1][2,1][0,2][1,2][2,2]");
    struct Case {
        int64_t rot;
        int64_t stored;
    };
    for (const Case c : {Case{5, 1}, Case{-1, 3}}) {
        SCOPED_TRACE(c.rot);
        const std::string uid = gem(*game, "shard");
        // The two shards go to opposite corners, so the second is not refused for lying on the
        // first. What is looked at is the stored rotation, which must be the wrapped one.
        ASSERT_TRUE(json::flag(engraving::place(*game, BOARD, uid, {c.rot == 5 ? 0 : 2, 0}, c.rot), "ok"));
        EXPECT_EQ(json::whole(eg(*game)["boards"].as_object()[BOARD].as_array().back().as_object(), "rot"),
                  c.stored);
    }
    // The save check accepts rotations from 0 to 3 only, so storing 5 or -1 as given would make
    // the state invalid.
    EXPECT_TRUE(engraving_valid(*game));
}

// The board has the cells (0,0), (1,0) and (0,1). The hook unturned needs (1,1), but three quarter
// turns bring it to exactly these three cells.
TEST(EngravingGeometry, ATwoRowMaskIsWholeWhenItsThreeCellsAreCovered) {
    Engraved g([](fixture::Root &r) {
        engraving_at(engraving_at(r.doc(ENGRAVING_DOC), "boards"), BOARD)["mask"] = List{"##", "#."};
    });
    auto game = g.open();
    const auto &r = rules(*game);
    EXPECT_EQ(engraving::board_cells(r, BOARD).size(), 3u);
    const std::string hook = gem(*game, "hook");
    EXPECT_FALSE(engraving::can_place(*game, game->state(), BOARD, hook, {0, 0}, 0)) << "(1,1) is no cell";
    Dict r1 = engraving::place(*game, BOARD, hook, {0, 0}, 3);
    EXPECT_EQ(json::text(r1, "message"), "The board is whole.");
    EXPECT_TRUE(engraving::complete(r, game->state(), BOARD));
    // The stats already know about the whole board, so placing the gem also recalculated the hero.
    EXPECT_EQ(json::whole(game->stats()->engraving, "complete"), 1);
}

// The day's ash depends on two things, ten kills on that day and a board weapon in hand, and it is
// paid once however many kills follow.
TEST(EngravingKills, TheDailyPaymentComesOnceAfterTheGateAndWaitsForABoard) {
    Engraved g;
    auto game = g.open();
    // Counts only the drop events that carry ash; a drop event without a chaos entry does not
    // raise the number.
    auto payments = [&] {
        int n = 0;
        for (const auto &[kind, payload] : g.f->rec.combat)
            n += kind == "engraving_drop" && payload.contains("chaos") ? 1 : 0;
        return n;
    };
    // One kill past the gate: nothing for kills 1 to 9, 100 ash at kill 10, and no second payment
    // at kill 11.
    for (int kill = 1; kill <= 11; ++kill) {
        SCOPED_TRACE(kill);
        engraving::on_kill(*game);
        EXPECT_EQ(payments(), kill >= 10 ? 1 : 0);
        EXPECT_EQ(chaos(*game), kill >= 10 ? 100 : 0);
    }
    EXPECT_EQ(engraving_sorted(g.f->rec.combat.back().second), R"({"chaos":100})");
    // A new day starts the count again at 1.
    g.f->clock.advance_seconds(86400);
    engraving::on_kill(*game);
    EXPECT_EQ(json::whole(eg(*game), "day_kills"), 1);
    EXPECT_EQ(json::whole(eg(*game), "kill_day"), engraving::today(*game));
    // Reaching the gate without a board in hand pays at the first later kill with one.
    engraving_at(game->state().edit(), "soul_weapons")["equipped"] = "";
    // The new day's count goes from 1 to 12 and passes the gate at 10, but with no weapon in hand
    // the number of payments stays at the 1 of the day before.
    for (int kill = 2; kill <= 12; ++kill)
        engraving::on_kill(*game);
    EXPECT_EQ(payments(), 1);
    engraving_at(game->state().edit(), "soul_weapons")["equipped"] = BOARD;
    // Kill 13 of that day. The gate was passed long ago, so the payment must wait for the board
    // and not depend on the count being exactly 10.
    engraving::on_kill(*game);
    EXPECT_EQ(payments(), 2);
    EXPECT_EQ(chaos(*game), 200);
    EXPECT_TRUE(engraving_valid(*game));
}

// With room for a single gem, the drop at kill 25 fills the pouch and the one due at kill 50 finds
// no place.
TEST(EngravingKills, GemsDropEveryNthKillUnlessThePouchIsFull) {
    Engraved g([](fixture::Root &r) { r.doc(ENGRAVING_DOC)["inventory_slots"] = 1; });
    auto game = g.open();
    for (int kill = 1; kill <= 25; ++kill)
        engraving::on_kill(*game);
    EXPECT_EQ(engraving_sorted(eg(*game)["inventory"]), R"(["gem_1"])");
    EXPECT_EQ(json::whole(eg(*game)["pieces"].as_object()["gem_1"].as_object(), "level"), 1);
    // The lost drop does not use up a gem number either: seq stays 1 while the kill count still
    // reaches 50.
    for (int kill = 26; kill <= 50; ++kill)
        engraving::on_kill(*game);
    EXPECT_EQ(json::whole(eg(*game), "kills"), 50) << "the count moves on";
    EXPECT_EQ(json::whole(eg(*game), "seq"), 1) << "a full pouch drops nothing";
    // Nothing is counted while engraving is closed.
    engraving_at(engraving_at(game->state().edit(), "soul_weapons"), "owned").erase(BOARD);
    // Engraving is closed only when the board weapon is neither owned nor equipped, so both are
    // taken away.
    engraving_at(game->state().edit(), "soul_weapons")["equipped"] = "";
    engraving::on_kill(*game);
    EXPECT_EQ(json::whole(eg(*game), "kills"), 50);
}

// Each case starts from an open game without ash and sets up just what its refusal needs. Where
// several reasons would apply, the message shows which one is looked at first.
TEST(EngravingOperations, RefusalsInOrder) {
    struct Case {
        const char *name;
        std::function<Dict(GameState &)> run;
        const char *message;
    };
    const Case cases[] = {
        {"forge while closed",
         [](GameState &g) {
             engraving_at(g.state().edit(), "soul_weapons")["owned"] = Dict{};
             engraving_at(g.state().edit(), "soul_weapons")["equipped"] = "";
             return engraving::forge_piece(g);
         },
         "Forge a board weapon first."},
        {"forge into a full pouch",
         [](GameState &g) {
             // Thirty gems fill the pouch. There is no ash either, so the message proves that the
             // pouch is looked at before the cost.
             for (int i = 0; i < 30; ++i)
                 gem(g, "shard");
             return engraving::forge_piece(g);
         },
         "The gem pouch is full."},
        {"forge without ash", [](GameState &g) { return engraving::forge_piece(g); },
         "Requires 50 Chaos Ash."},
        {"reroll a placed gem",
         [](GameState &g) {
             const std::string uid = gem(g, "shard");
             // Ash in plenty, so the refusal can only come from the gem lying on a board.
             eg(g)["chaos"] = 1000;
             engraving::place(g, BOARD, uid, {0, 0}, 0);
             return engraving::reroll(g, uid);
         },
         "Lift the gem from its board first."},
        {"reroll without ash", [](GameState &g) { return engraving::reroll(g, gem(g, "shard")); },
         "Requires 50 Chaos Ash."},
        {"level an unknown gem", [](GameState &g) { return engraving::level_up(g, "gem_9"); },
         "Unknown gem."},
        {"level a carved gem", [](GameState &g) { return engraving::level_up(g, gem(g, "shard", 0, 15)); },
         "This gem is fully carved."},
        {"level without ash", [](GameState &g) { return engraving::level_up(g, gem(g, "shard", 0, 2)); },
         "Requires 27 Chaos Ash."},
        {"chaos level at its peak",
         [](GameState &g) {
             // Level 10 is the last one. The hero has no ash here, yet the peak is reported and
             // not a cost.
             eg(g)["chaos_level"] = 10;
             return engraving::raise_chaos_level(g);
         },
         "The chaos level is at its peak."},
        {"chaos level without ash", [](GameState &g) { return engraving::raise_chaos_level(g); },
         "Requires 500 Chaos Ash."},
        {"shatter a placed gem",
         [](GameState &g) {
             const std::string uid = gem(g, "shard");
             engraving::place(g, BOARD, uid, {0, 0}, 0);
             return engraving::discard(g, uid);
         },
         "Lift the gem from its board first."},
        {"place off the mask",
         [](GameState &g) {
             // The corner (1,1) is the hole in the ring.
             return engraving::place(g, BOARD, gem(g, "shard"), {1, 1}, 0);
         },
         "The gem does not fit there."},
        {"place on an unowned board",
         [](GameState &g) {
             // The weapon named here is not owned; the same gem at (0,0) would fit on the board
             // the hero holds.
             return engraving::place(g, "soul_cinderbrand", gem(g, "shard"), {0, 0}, 0);
         },
         "The gem does not fit there."},
        {"lift from another board",
         [](GameState &g) {
             // The gem does lie on a board, but not on the one named, and is therefore unknown
             // there.
             const std::string uid = gem(g, "shard");
             engraving::place(g, BOARD, uid, {0, 0}, 0);
             return engraving::lift(g, "soul_cinderbrand", uid);
         },
         "Unknown gem."},
        {"lift into a full pouch",
         [](GameState &g) {
             // The order matters: the gem is placed first and only then is the pouch filled, so
             // all thirty slots are taken by others when it wants to come back.
             const std::string uid = gem(g, "shard");
             engraving::place(g, BOARD, uid, {0, 0}, 0);
             for (int i = 0; i < 30; ++i)
                 gem(g, "shard");
             return engraving::lift(g, BOARD, uid);
         },
         "The gem pouch is full."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Engraved g;
        auto game = g.open();
        Dict r = c.run(*game);
        EXPECT_FALSE(json::flag(r, "ok"));
        EXPECT_EQ(json::text(r, "message"), c.message);
    }
}

// One step short of each limit, with exactly the ash it costs: the step is taken and the ash is gone.
TEST(EngravingOperations, TheLastStepBelowEachLimitIsTaken) {
    // The second function looks one step further: where a limit has been reached, the same step
    // must now be refused.
    struct Case {
        const char *name;
        std::function<Dict(GameState &)> run;
        const char *message; // empty: the rolled gem's name
        std::function<void(GameState &)> after;
    };
    const Case cases[] = {
        {"forge the gem that fills the pouch",
         [](GameState &g) {
             // With 29 of the 30 slots taken, the forged gem is the last that fits.
             for (int i = 0; i < 29; ++i)
                 gem(g, "shard");
             // The cost is asked of the module and not written as a number, so the ash covers it
             // to the last unit and must end at 0.
             eg(g)["chaos"] = engraving::roll_cost(g, g.state());
             return engraving::forge_piece(g);
         },
         "",
         [](GameState &g) {
             EXPECT_EQ(json::list(eg(g), "inventory").size(), 30u);
             EXPECT_EQ(json::text(engraving::forge_piece(g), "message"), "The gem pouch is full.");
         }},
        {"carve a gem to its last level",
         [](GameState &g) {
             // From level 14 to 15, the last level a gem can have.
             const std::string uid = gem(g, "shard", 0, 14);
             eg(g)["chaos"] =
                 engraving::level_cost(rules(g), engraving_at(engraving_at(eg(g), "pieces"), uid));
             return engraving::level_up(g, uid);
         },
         "Gem Lv. 15",
         [](GameState &g) {
             EXPECT_EQ(json::text(engraving::level_up(g, "gem_1"), "message"), "This gem is fully carved.");
         }},
        {"raise the chaos level to its peak",
         [](GameState &g) {
             // Level 9 is the last that can still be raised. The price stands in the row of the
             // level being left.
             eg(g)["chaos_level"] = 9;
             eg(g)["chaos"] = engraving::level_row(g, g.state()).level_up_cost;
             return engraving::raise_chaos_level(g);
         },
         "Chaos Lv. 10",
         [](GameState &g) {
             EXPECT_EQ(json::text(engraving::raise_chaos_level(g), "message"),
                       "The chaos level is at its peak.");
         }},
        {"lift a gem into the last free slot",
         [](GameState &g) {
             // The placed gem no longer takes up a slot, so 29 others leave exactly one free for
             // its return.
             const std::string uid = gem(g, "shard");
             engraving::place(g, BOARD, uid, {0, 0}, 0);
             for (int i = 0; i < 29; ++i)
                 gem(g, "shard");
             return engraving::lift(g, BOARD, uid);
         },
         "Gem lifted.", [](GameState &g) { EXPECT_EQ(json::list(eg(g), "inventory").size(), 30u); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Engraved g;
        auto game = g.open();
        const Dict r = c.run(*game);
        ASSERT_TRUE(json::flag(r, "ok")) << json::text(r, "message");
        if (*c.message) {
            EXPECT_EQ(json::text(r, "message"), c.message);
        }
        // The three paid steps have used up their ash; the lifted gem cost nothing and had none to
        // begin with.
        EXPECT_EQ(chaos(*game), 0);
        EXPECT_TRUE(engraving_valid(*game));
        // Runs after the checks, since it may call the same operation again.
        c.after(*game);
    }
}

// Takes two gems through the whole round of operations in one game, so each step works on what the
// steps before it left behind.
TEST(EngravingOperations, ForgePlaceLevelLiftAndShatter) {
    Engraved g;
    auto game = g.open();
    eg(*game)["chaos"] = 10'000;
    // A fixed generator state makes the forged gem the same in every run. Its shape and rarity are
    // still read from the state rather than written down here.
    game->rng().set_state(11);
    Dict forged = engraving::forge_piece(*game);
    ASSERT_TRUE(json::flag(forged, "ok"));
    const Dict &first = eg(*game)["pieces"].as_object()["gem_1"].as_object();
    const auto *shape = rules(*game).shape(json::text(first, "shape"));
    ASSERT_TRUE(shape);
    // The message is put together from the rarity's name and the shape's label, both taken from
    // the content.
    EXPECT_EQ(json::text(forged, "message"),
              rules(*game).rarities[size_t(json::whole(first, "rarity"))] + " " + shape->label + " gem");
    EXPECT_EQ(chaos(*game), 10'000 - 50);
    // The forging raised the revision by exactly one.
    EXPECT_EQ(json::whole(eg(*game), "revision"), 1);

    const std::string shard = gem(*game, "shard");
    ASSERT_TRUE(json::flag(engraving::place(*game, BOARD, shard, {1, 0}, 0), "ok"));
    const double before = json::num(engraving::totals(*game, game->state()), "attack_percent");
    // A shard at level 1 gives 0.01. The step to level 2 adds a tenth of that, which makes the
    // 0.011 below.
    EXPECT_DOUBLE_EQ(before, 0.01);
    Dict up = engraving::level_up(*game, shard);
    EXPECT_EQ(json::text(up, "message"), "Gem Lv. 2");
    EXPECT_DOUBLE_EQ(json::num(engraving::totals(*game, game->state()), "attack_percent"), 0.011)
        << "a gem on the board counts at its new level at once";
    EXPECT_EQ(json::text(engraving::raise_chaos_level(*game), "message"), "Chaos Lv. 2");
    // The shard goes back to the pouch, while gem_1, which never left it, is destroyed.
    EXPECT_EQ(json::text(engraving::lift(*game, BOARD, shard), "message"), "Gem lifted.");
    EXPECT_EQ(json::text(engraving::discard(*game, "gem_1"), "message"), "Gem shattered.");
    // A shattered gem's number is never handed out again.
    ASSERT_TRUE(json::flag(engraving::forge_piece(*game), "ok"));
    // gem_1 was forged and gem_2 put in by hand, so the next number is 3 although gem_1 is gone.
    EXPECT_TRUE(eg(*game)["pieces"].as_object().contains("gem_3"));
    EXPECT_FALSE(eg(*game)["pieces"].as_object().contains("gem_1"));
    EXPECT_TRUE(engraving_valid(*game));
}

// Checks the sum itself, its effect on the hero's stats, and the two ways of losing it: a gap in
// the board and another weapon in hand.
TEST(EngravingStats, AWholeBoardInHandAddsItsBonusAndTheRecalculationAppliesIt) {
    Engraved g;
    auto game = g.open();
    // Taken with the weapon in hand but no gem on the board, so later differences come from the
    // engraving alone.
    const double base_attack = game->stats()->attack;
    const double base_accuracy = game->stats()->accuracy;
    // Eight cells: four bars around the ring.
    const struct {
        // The first bar covers (0,0) and (1,0), the second, turned, (2,0) and (2,1), the third
        // (1,2) and (2,2), the fourth, turned, (0,1) and (0,2). Together these are all eight
        // cells, none of them twice.
        Cell at;
        int64_t rot;
    } ring[] = {{{0, 0}, 0}, {{2, 0}, 1}, {{1, 2}, 0}, {{0, 1}, 1}};
    std::string last;
    for (const auto &p : ring)
        last = json::text(engraving::place(*game, BOARD, gem(*game, "bar"), p.at, p.rot), "message");
    EXPECT_EQ(last, "The board is whole.");
    Dict t = engraving::totals(*game, game->state());
    EXPECT_EQ(json::whole(t, "complete"), 1);
    // Four bars at 0.015 and the 0.05 for the whole board make 0.11. Bars give no attack, so the
    // 0.05 of attack on the next line is the board's bonus alone.
    EXPECT_DOUBLE_EQ(json::num(t, "health_percent"), 4 * 0.015 + 0.05);
    EXPECT_DOUBLE_EQ(json::num(t, "attack_percent"), 0.05);
    // The hero's stats have changed without a recalculation asked for here: placing the gem does
    // it.
    EXPECT_DOUBLE_EQ(game->stats()->attack, base_attack * 1.05);
    EXPECT_DOUBLE_EQ(game->stats()->accuracy, base_accuracy);
    EXPECT_EQ(engraving_sorted(game->stats()->engraving), engraving_sorted(t));

    // Lifting one bar breaks the board.
    ASSERT_TRUE(json::flag(engraving::lift(*game, BOARD, "gem_4"), "ok"));
    // One gap takes away the entire bonus, so attack is back at its base although three bars
    // remain.
    EXPECT_DOUBLE_EQ(game->stats()->attack, base_attack) << "no longer whole";

    // The board counts only while its weapon is in hand.
    engraving_at(engraving_at(game->state().edit(), "soul_weapons"), "owned")["soul_ashfang"] = 1;
    // The other weapon has no board. The three bars still lie on the first one, but they count for
    // nothing while it is not in hand.
    engraving_at(game->state().edit(), "soul_weapons")["equipped"] = "soul_ashfang";
    t = engraving::totals(*game, game->state());
    EXPECT_DOUBLE_EQ(json::num(t, "health_percent"), 0.0);
    EXPECT_EQ(json::whole(t, "complete"), 0);
}

// The mask leaves out both upper corners. The gem is placed at (0,0), which is no cell of the
// board: a position names the corner of the shape's box, not one of its cells.
TEST(EngravingStats, AccuracyPointsAddToTheHundredOfAHeroWithout) {
    Engraved g([](fixture::Root &r) {
        engraving_at(engraving_at(r.doc(ENGRAVING_DOC), "boards"), BOARD)["mask"] = List{".#.", "###"};
    });
    auto game = g.open();
    EXPECT_EQ(json::text(engraving::place(*game, BOARD, gem(*game, "eye"), {0, 0}, 0), "message"),
              "The board is whole.");
    // A hero without accuracy of his own counts as 100, and the eye adds its 3 points to that
    // instead of multiplying.
    EXPECT_DOUBLE_EQ(game->stats()->accuracy, 103.0);
    EXPECT_DOUBLE_EQ(json::num(game->stats()->engraving, "accuracy"), 3.0);
    // Corners far outside any board are refused, never wrapped.
    const std::string shard = gem(*game, "shard");
    for (Cell far : {Cell{INT64_MAX, 0}, Cell{0, INT64_MIN}, Cell{-1, 1}})
        EXPECT_FALSE(engraving::can_place(*game, game->state(), BOARD, shard, far, 0));
}

// Each case edits the record directly, because the operations would not produce these states.
// Every refusal has a reason of its own, so a case cannot pass by failing at another rule.
TEST(EngravingValidation, RefusesBrokenSubStates) {
    struct Case {
        const char *name;
        std::function<void(GameState &)> edit;
        const char *reason; // "" when valid
    };
    // Writes a placement as it is given. Unlike engraving::place it neither looks at the mask nor
    // wraps the rotation.
    auto placed = [](GameState &g, const char *uid, int64_t x, int64_t y, int64_t rot) {
        json::list_mut(engraving_at(eg(g), "boards"), BOARD)
            .emplace_back(Dict{{"uid", uid}, {"x", x}, {"y", y}, {"rot", rot}});
    };
    // Adds a gem to the pieces only. A case must then put it on a board or in the pouch, since a
    // gem in neither place is itself refused.
    auto piece = [](GameState &g, const char *uid, const char *shape) {
        engraving_at(eg(g), "pieces")[uid] = Dict{{"shape", shape}, {"rarity", 0}, {"level", 1}};
    };
    const Case cases[] = {
        {"fresh", [](GameState &) {}, ""},
        {"placed gems",
         [&](GameState &g) {
             piece(g, "gem_1", "bar");
             placed(g, "gem_1", 0, 0, 0);
         },
         ""},
        {"overlap",
         [&](GameState &g) {
             // The bar lies on (0,0) and (1,0), and the shard is put on the second of these.
             piece(g, "gem_1", "bar");
             piece(g, "gem_2", "shard");
             placed(g, "gem_1", 0, 0, 0);
             placed(g, "gem_2", 1, 0, 0);
         },
         "placement gem_2 overlaps another gem"},
        {"off the mask",
         [&](GameState &g) {
             piece(g, "gem_1", "shard");
             placed(g, "gem_1", 1, 1, 0);
         },
         "placement gem_1 leaves the board"},
        {"in two places",
         [&](GameState &g) {
             // One gem both in the pouch and on a board would exist twice.
             piece(g, "gem_1", "shard");
             eg(g)["inventory"] = List{"gem_1"};
             placed(g, "gem_1", 0, 0, 0);
         },
         "a placement names a missing gem or one already placed"},
        {"in no place", [&](GameState &g) { piece(g, "gem_1", "shard"); },
         "every gem must be in the pouch or on a board"},
        {"rot above 3",
         [&](GameState &g) {
             // Placing a gem with rotation 4 would store 0, but a saved 4 is refused rather than
             // wrapped.
             piece(g, "gem_1", "shard");
             placed(g, "gem_1", 0, 0, 4);
         },
         "placement gem_1 needs whole x, y and rot from 0 to 3"},
        {"pouch twice",
         [&](GameState &g) {
             piece(g, "gem_1", "shard");
             eg(g)["inventory"] = List{"gem_1", "gem_1"};
         },
         "inventory names a missing gem or one gem twice"},
        {"unknown board", [](GameState &g) { engraving_at(eg(g), "boards")["soul_ashfang"] = List{}; },
         "board soul_ashfang has no board in the content"},
        {"chaos level 0", [](GameState &g) { eg(g)["chaos_level"] = 0; },
         "chaos_level must lie within the chaos levels"},
        {"chaos too high", [](GameState &g) { eg(g)["chaos"] = 2e15; },
         "chaos must be a whole number from 0 to 1e15"},
        {"unknown shape", [&](GameState &g) { piece(g, "gem_1", "star"); },
         "gem gem_1 needs a known shape, rarity and level"},
        {"level above max",
         [&](GameState &g) {
             // One above the last level, 15.
             piece(g, "gem_1", "shard");
             engraving_at(engraving_at(eg(g), "pieces"), "gem_1")["level"] = 16;
         },
         "gem gem_1 needs a known shape, rarity and level"},
        {"day before time", [](GameState &g) { eg(g)["kill_day"] = -2; },
         "kill_day must be a day number or -1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Engraved g;
        auto game = g.open();
        c.edit(*game);
        std::string reason;
        // An empty reason in the table marks a state that must pass.
        EXPECT_EQ(engraving_valid(*game, &reason), std::string(c.reason).empty());
        if (*c.reason) {
            EXPECT_EQ(reason, std::string("engraving: ") + c.reason);
        }
    }
}

// Each operation runs twice on the same game: first with a failing save, which must leave state
// and stats as they were, and then with the fault removed.
TEST(EngravingSaves, AFailedSaveRestoresTheStateButNotTheGenerator) {
    struct Case {
        const char *name;
        std::function<Dict(GameState &)> run;
        // Whether the operation takes a random number. Only those that roll a gem do.
        bool draws;
    };
    const Case cases[] = {
        {"forge", [](GameState &g) { return engraving::forge_piece(g); }, true},
        {"reroll", [](GameState &g) { return engraving::reroll(g, "gem_1"); }, true},
        {"level", [](GameState &g) { return engraving::level_up(g, "gem_1"); }, false},
        {"chaos level", [](GameState &g) { return engraving::raise_chaos_level(g); }, false},
        {"place",
         [](GameState &g) {
             return engraving::place(g, BOARD, "gem_1", {0, 0}, 0);
         },
         false},
        {"shatter", [](GameState &g) { return engraving::discard(g, "gem_1"); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Engraved g;
        auto game = g.open();
        // One gem, gem_1, and more ash than any case costs, so the failing save is the only reason
        // left for a refusal.
        gem(*game, "shard");
        eg(*game)["chaos"] = 10'000;
        ASSERT_TRUE(json::flag(game->save_game(), "ok"));
        // The stats are kept beside the state: an operation may already have recalculated them
        // before its save failed, and restoring the state alone would leave the hero with the
        // effect.
        const std::string state = engraving_sorted(game->state().view()),
                          stats = engraving_sorted(to_json(game->stats()));
        const uint64_t generator = game->rng().state();
        g.f->faulty.fail_on(Op::Write, ENGRAVING_TMP);
        Dict failed = c.run(*game);
        EXPECT_FALSE(json::flag(failed, "ok"));
        EXPECT_EQ(json::text(failed, "message"), "The engraving could not be saved. Nothing changed.");
        EXPECT_EQ(engraving_sorted(game->state().view()), state);
        EXPECT_EQ(engraving_sorted(to_json(game->stats())), stats);
        // The generator is deliberately not part of what is restored. After a failed forge or
        // reroll it stands further on, so the next try continues from there and does not repeat
        // the same roll.
        EXPECT_EQ(game->rng().state() != generator, c.draws) << "the generator keeps its advance";
        g.f->faulty.clear();
        // The repeated call finds gem and ash as they were before the failure, which it needs in
        // order to succeed.
        EXPECT_TRUE(json::flag(c.run(*game), "ok"));
    }
}
