// The firmament over a game with a small sky on a manual clock: the opening needs, forges settled on
// read, the forge gate, speed-ups by UTC day, engraving and removing, completion, gains, the stat
// hooks, the mantle cap and the record's checks.

#include "mantles/constellation.h"

#include "economy/economy_fixture.h"
#include "game/game_state.h"
#include "mantles/memory_tree.h"
#include "mantles/seal_mantles.h"
#include "support/analytics_recorder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace cs = constellation;

namespace {

// Twelve signs of two nodes; sign 1 is fire (101 fire s gold stage, 102 fire m xp all), sign 2 opens
// at level 3, node 301 pays only in "dragon_valley". Stars cost shards and a stone; large ones need
// level 3 and a grade 1 mantle copy. Level 2 comes at 2 delivered and halves forge time.
Dict sky_doc() {
    // The index (i - 1) % 4 walks the elements in a circle: signs 1, 5 and 9 are fire, 2, 6 and 10
    // water, 3, 7 and 11 wind, 4, 8 and 12 earth. The gain test relies on 101 and 501 being alike.
    const char *elements[] = {"fire", "water", "wind", "earth"};
    List signs;
    for (int64_t i = 1; i <= 12; ++i) {
        const std::string element = elements[(i - 1) % 4];
        // A node's index carries its sign: i * 100 + k puts node 2 of sign 3 at 302. Content
        // loading refuses an index whose hundreds name another sign.
        auto nd = [&](int64_t k, const char *size, double value, const char *buff, const char *mode) {
            return Dict{{"index", i * 100 + k}, {"element", element}, {"size", size},
                        {"value", value},       {"buff", buff},       {"mode", mode}};
        };
        List nodes{nd(1, "s", 5, "gold", i == 3 ? "dragon_valley" : "stage"), nd(2, "m", 10, "xp", "all")};
        // The three divisors turn a full sign's energy into bonuses. With 60 energy they give 60 /
        // 5 = 12 amplify, 60 / 10 = 6 promotion and 60 / 20 = 3 effect.
        signs.push_back(
            Dict{{"index", i},
                 {"name", "Sign " + std::to_string(i)},
                 {"element", element},
                 {"open_level", i == 2 ? 3 : 1},
                 {"max_energy", 120},
                 {"nodes", nodes},
                 {"complete", Dict{{"amplify_per", 5}, {"promotion_per", 10}, {"effect_per", 20}}}});
    }
    List stars;
    // Four elements by three sizes make the twelve stars the content must have. Loading checks
    // each id against element and size, so the id is built from the same two values.
    for (const char *e : elements)
        for (const char *size : {"s", "m", "l"}) {
            const std::string id = std::string(e) + "_" + size;
            const bool large = std::string(size) == "l";
            Dict cost{{"light_shards", 10}, {"cinderstone", 1}};
            if (large)
                cost["mantle_grade_1"] = 1;
            // The two durations belong to the first copy and to later ones, so copy 1 takes 60 s
            // and copies 2 and 3 take 120 s before the level's cut.
            stars.push_back(Dict{{"id", id},
                                 {"element", e},
                                 {"size", size},
                                 {"point", std::string(size) == "s" ? 10 : 20},
                                 {"max", 3},
                                 {"seconds", List{60, 120}},
                                 {"cost", cost},
                                 {"open_level", large ? 3 : 1}});
        }
    auto row = [](int64_t level, int64_t need, int64_t add, double td, double atk) {
        return Dict{{"level", level},      {"need_make", need}, {"max_level_add", add},
                    {"time_decrease", td}, {"atk", atk},        {"hp", atk},
                    {"heal", 50}};
    };
    // In a level row need_make is the total delivered that ends the level: 2 lead to level 2 and 4
    // to level 3. The last row has 0 because no level follows it. The added mantle caps 0, 5 and 9
    // are what the cap checks expect.
    return Dict{{"memory_tree_levels", 1},
                {"unlock_awakening", 2},
                {"factor", 2},
                {"ad", Dict{{"daily", 2}, {"minutes", 1}}},
                {"premium", Dict{{"daily", 1}, {"minutes", 10}, {"cost", 30}}},
                {"signs", signs},
                {"stars", stars},
                {"levels", List{row(1, 2, 0, 0, 10), row(2, 4, 5, 50, 20), row(3, 0, 9, 50, 30)}}};
}

// The least memory tree: one node, open at the first awakening step.
Dict tree_doc() {
    // One node with a max of 1 lets open_up() finish the whole tree with the single entry "1": 1.
    return Dict{
        {"unlock_awakening", 1},
        {"levels",
         List{Dict{{"level", 1}, {"grade", 0}, {"need_nodes", 0}, {"types", List{1}}, {"values", List{0}}}}},
        {"nodes", List{Dict{{"index", 1}, {"main", 1}, {"number", 1}, {"max", 1}, {"cost", 0}, {"buff", 7}}}},
        {"essence", List{1}},
        {"essence_factor", Dict{{"0", 1}}},
        {"ad_daily", 0},
        {"ad_minutes", 0},
        {"ad_cooldown_minutes", 0}};
}

constexpr double START_MS = 1'700'000'000'000.0; // 22:13:20 UTC

// A running game on the small sky. Tests either go through the constellation calls or write the
// record directly to reach a state quickly; direct writes skip the checks and the save, so the
// test must keep the counts consistent itself where it needs a valid record.
struct SkyGame {
    explicit SkyGame(std::function<void(Dict &)> edit = nullptr)
        : economy(false, [edit](fixture::Root &root) {
              // The edit runs before the document goes into the content root, so a broken field is
              // met by the loader just as one in a real file would be. Without an edit the plain
              // sky is used.
              Dict doc = sky_doc();
              if (edit)
                  edit(doc);
              root.files[std::string(cs::PATH)] = doc;
              root.files[std::string(memory_tree::PATH)] = tree_doc();
          }) {
        // The clock is set before the game is made, so nothing in the game starts from another
        // time. The recalculation then gives the tests stats to read, and the reset of rec drops
        // what building the game left there.
        economy.f->clock.set_unix_ms(START_MS);
        game = economy.make();
        game->recalculate();
        economy.f->rec = {};
    }
    GameState &g() { return *game; }
    const ContentDB *db() const { return economy.data.get(); }
    // Forge ends, levels and daily uses are all asked with this one time, taken from the game's
    // clock, so wait_seconds() moves them together.
    int64_t now() { return memory_tree::now(g()); }
    void wait_seconds(double s) { economy.f->clock.advance_seconds(s); }
    // Both needs met and wallets to spend.
    void open_up() {
        // Step 2 meets the firmament's need of 2 and also the tree's need of 1. Calling open_up()
        // again refills the wallets and restores the tree but leaves the constellation record
        // alone, so a running forge and the delivered stars stay.
        g().state().rec_mut("seal_mantles")["awakening"] = 2;
        g().state()["memory_tree"] =
            Dict{{"version", 1}, {"spent", 0},     {"nodes", Dict{{"1", 1}}},
                 {"breaks", 0},  {"work", Dict{}}, {"ads", Dict{{"day", -1}, {"used", 0}}}};
        wallet("light_shards", 1000);
        wallet("cinderstone", 100);
    }
    void wallet(const char *key, int64_t amount) { g().state().rec_mut("wallets")[key] = amount; }
    int64_t held(const char *key) { return json::whole(json::rec(g().state(), "wallets"), key); }
    // Returns a copy: changing it does not change the game. Tests that edit the record go through
    // g().state() instead.
    Dict record() { return json::rec(g().state(), cs::KEY); }
    // Reads the saved count only. A forge that is due but not yet collected is missing here, while
    // cs::crafted() already counts it.
    int64_t stock(const char *id) { return json::whole(json::rec(record(), "stock"), id); }
    // Puts delivered stars straight into the record.
    void have(Dict crafted, Dict stock) {
        // Starts from an empty record, so running forges, engraved stars and daily uses are gone
        // after this call. For a record that passes cs::valid(), crafted must cover stock plus
        // engraved stars.
        Dict r = cs::empty();
        r["crafted"] = std::move(crafted);
        r["stock"] = std::move(stock);
        g().state()[cs::KEY] = std::move(r);
    }
    // Makes the write of the save's temporary file fail, which is how a test reaches the path
    // where an operation was worked out but could not be stored.
    void fail_next_save() {
        economy.f->faulty.fail_on(FaultyFileSystem::Op::Write,
                                  std::string(GameState::SAVE_FILE_NAME) + ".tmp");
    }
    static std::string said(const Dict &r) { return json::text(r, "message"); }
    // Declared before the game, so it is built first and destroyed last: the game is made from its
    // clock, files and content and must not outlive them.
    economy_test::EconomyGame economy;
    std::unique_ptr<GameState> game;
};

} // namespace

// Each case spoils one field of an otherwise good sky and expects an error that starts with the
// document's path and that field, and a document that counts as not loaded.
TEST(ConstellationContent, BrokenDocumentsAreContentErrorsNamingTheField) {
    const struct {
        const char *name;
        std::function<void(Dict &)> edit;
        std::string error;
    } cases[] = {
        {"eleven signs", [](Dict &d) { d["signs"].as_array().pop_back(); }, "signs: needs twelve signs"},
        {"eleven stars", [](Dict &d) { d["stars"].as_array().pop_back(); }, "stars: needs twelve stars"},
        {"no level rows", [](Dict &d) { d["levels"] = List{}; }, "levels: needs at least one level row"},
        {"a divisor of 0",
         [](Dict &d) { d["signs"].as_array()[0].as_object()["complete"].as_object()["effect_per"] = 0; },
         "signs[0].complete.effect_per"},
        {"a node outside its sign",
         [](Dict &d) {
             // 201 would be a node of sign 2, while sign 1 may hold only its own hundred.
             d["signs"].as_array()[0].as_object()["nodes"].as_array()[0].as_object()["index"] = 201;
         },
         "signs[0].nodes[0].index: must lie in sign 1"},
        {"a star id not its element and size",
         [](Dict &d) { d["stars"].as_array()[0].as_object()["id"] = "fire"; },
         "stars[0].id: must be its element and size joined by an underscore"},
        {"a star without durations",
         [](Dict &d) { d["stars"].as_array()[0].as_object()["seconds"] = List{}; },
         "stars[0].seconds: needs a list of at least one duration"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Content is read when the game is built, so each case needs a game of its own.
        SkyGame t(c.edit);
        const std::string want = std::string(cs::PATH) + ": " + c.error;
        bool found = false;
        // rfind with position 0 matches only at the start, which makes this a prefix test. A case
        // may therefore name just the field, as the divisor case does, and leave the wording after
        // it open.
        for (const std::string &e : t.db()->errors)
            found = found || e.rfind(want, 0) == 0;
        EXPECT_TRUE(found) << (t.db()->errors.empty() ? "no error" : t.db()->errors.front());
        // One bad field closes the whole document, so the rules never work with half a sky.
        EXPECT_FALSE(cs::doc(t.db()).loaded);
    }
    // The unedited sky must load without errors; otherwise the cases above could pass on a fault
    // of the shared document instead of their own edit. The text after << is evaluated only when
    // the check fails, so front() is not called on an empty list.
    SkyGame sound;
    EXPECT_TRUE(sound.db()->errors.empty()) << sound.db()->errors.front();
}

// Both needs are taken away in turn, with the other one met, so a refusal can come only from the
// missing one. Reads on a game without a record must answer the starting values, level 1 and no
// added cap.
TEST(ConstellationOpening, NeedsTheAwakeningAndTheMemoryTreeAndANewGameHasNoRecord) {
    SkyGame t;
    EXPECT_FALSE(t.g().state().contains(cs::KEY));
    EXPECT_EQ(cs::level(t.db(), t.g().state(), t.now()), 1);
    EXPECT_EQ(cs::max_level_add(t.db(), t.g().state(), t.now()), 0);
    EXPECT_EQ(cs::craft_block(t.g(), "fire_s"), cs::DARK);
    t.open_up();
    EXPECT_TRUE(cs::unlocked(t.db(), t.g().state(), t.now()));
    // With its only node gone the tree is unfinished, though the awakening still stands at 2.
    t.g().state()["memory_tree"].as_object()["nodes"] = Dict{};
    EXPECT_FALSE(cs::memory_tree_done(t.db(), t.g().state(), t.now()));
    EXPECT_EQ(cs::craft_block(t.g(), "fire_s"), cs::DARK);
    // This puts the tree back first. Awakening step 1 is then enough for the tree but not for the
    // firmament, which needs 2.
    t.open_up();
    t.g().state().rec_mut("seal_mantles")["awakening"] = 1;
    EXPECT_FALSE(cs::has_last_star(t.db(), t.g().state()));
    EXPECT_EQ(cs::craft_block(t.g(), "fire_s"), cs::DARK);
}

// The cases share one game and build on each other: open_up() renews wallets and tree, but crafted
// counts set by one case remain for the next. Adding or moving a case can change the level that
// later cases see.
TEST(ConstellationForge, GateTextsInTheirOrder) {
    SkyGame t;
    t.open_up();
    EXPECT_EQ(cs::craft_block(t.g(), "moon_s"), cs::UNKNOWN);
    // This forge keeps the fire nebula busy for the whole test, because the clock is not moved. It
    // also creates the record that the later setups write into.
    ASSERT_TRUE(json::flag(cs::craft(t.g(), "fire_s"), "ok"));
    const struct {
        const char *name;
        std::function<void(SkyGame &)> setup;
        const char *id;
        std::string why;
    } cases[] = {
        {"the nebula is busy", nullptr, "fire_m", "This nebula is already forging."},
        {"all forged",
         [](SkyGame &s) {
             // Three is the star's max. The total of 3 also means level 2 for the cases that
             // follow, which is why the large star is still refused for its level 3.
             s.g().state()[cs::KEY].as_object()["crafted"] = Dict{{"water_s", 3}};
         },
         "water_s", "No more of this star can be forged."},
        {"level too low", nullptr, "water_l", "Firmament Lv.3 Required"},
        {"no shards", [](SkyGame &s) { s.wallet("light_shards", 9); }, "water_m", "Not enough Light Shards."},
        {"no stone", [](SkyGame &s) { s.wallet("cinderstone", 0); }, "wind_s", "Not enough Cinderstone."},
        // Level 3 from four delivered: only spare mantle copies pay, and none is spare.
        {"no mantle copy",
         [](SkyGame &s) {
             s.g().state()[cs::KEY].as_object()["crafted"] = Dict{{"water_s", 2}, {"wind_s", 2}};
             s.g().state().rec_mut("seal_mantles")["copies"] = Dict{{"mantle_1", 1}};
         },
         "water_l", "Not enough G1 Mantle."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        t.open_up();
        if (c.setup)
            c.setup(t);
        // Taken after the setup, so the comparison at the end covers the refused craft alone.
        const Dict before = t.g().state();
        // craft_block() gives the reason beforehand and craft() must refuse with the very same
        // text, leaving wallets, forges and counts as they were.
        EXPECT_EQ(cs::craft_block(t.g(), c.id), c.why);
        const Dict r = cs::craft(t.g(), c.id);
        EXPECT_FALSE(json::flag(r, "ok"));
        EXPECT_EQ(SkyGame::said(r), c.why);
        EXPECT_EQ(t.g().state(), before);
    }
}

// Follows a star from payment to stock. A forge's end is judged when something reads it, and the
// record changes only when collect() or the next operation writes the delivery.
TEST(ConstellationForge, AForgeCountsOnceItsEndPassesAndDurationsFollowDeliveriesAndLevel) {
    SkyGame t;
    t.open_up();
    Dict r = cs::craft(t.g(), "fire_s");
    ASSERT_TRUE(json::flag(r, "ok")) << SkyGame::said(r);
    EXPECT_EQ(json::whole(r, "seconds"), 60);
    EXPECT_EQ(t.held("light_shards"), 990);
    EXPECT_EQ(t.held("cinderstone"), 99);
    // One stored operation moves the record's revision to 1.
    EXPECT_EQ(json::whole(t.record(), "revision"), 1);

    // At 59 s the star does not count yet; at exactly 60 s it does, so the end moment itself
    // belongs to the finished side.
    t.wait_seconds(59);
    EXPECT_EQ(cs::crafted(t.db(), t.g().state(), t.now(), "fire_s"), 0);
    t.wait_seconds(1);
    // Due: every read counts it, the saved record does not hold it yet.
    EXPECT_EQ(cs::crafted(t.db(), t.g().state(), t.now(), "fire_s"), 1);
    EXPECT_EQ(t.stock("fire_s"), 0);
    // A due forge no longer blocks its nebula, even before collect() has removed it from the
    // record.
    EXPECT_EQ(cs::craft_block(t.g(), "fire_m"), "");
    cs::collect(t.g());
    EXPECT_EQ(t.stock("fire_s"), 1);
    EXPECT_TRUE(json::rec(t.record(), "work").empty());

    // The second and later copies use the last duration; at level 2 half of it.
    EXPECT_EQ(cs::craft_seconds(t.db(), t.g().state(), t.now(), "fire_s"), 120);
    ASSERT_TRUE(json::flag(cs::craft(t.g(), "water_s"), "ok"));
    // The water star is now due but not written. Together with the delivered fire star that makes
    // 2, so level 2 already holds for the reads below.
    t.wait_seconds(60);
    EXPECT_EQ(cs::level(t.db(), t.g().state(), t.now()), 2);
    // The need is a total, not the remainder: 2 are delivered and the answer is 4, not 2.
    EXPECT_EQ(cs::next_need(t.db(), t.g().state(), t.now()), 4);
    // A later copy takes 120 s, and level 2 takes 50 % off, which leaves 60 s.
    EXPECT_EQ(cs::craft_seconds(t.db(), t.g().state(), t.now(), "fire_s"), 60);
    r = cs::craft(t.g(), "fire_s"); // delivers the due water star first
    EXPECT_EQ(json::whole(r, "seconds"), 60);
    EXPECT_EQ(t.stock("water_s"), 1);
    EXPECT_EQ(cs::max_level_add(t.db(), t.g().state(), t.now()), 5);
    // The level cap follows the current level, 40 + 5 = 45. The highest cap below takes no record
    // and uses the largest row of the table, 40 + 9 = 49.
    EXPECT_EQ(SealMantles::level_cap(t.db(), t.g().state(), t.now(), 40), 45);
    EXPECT_EQ(SealMantles::highest_cap(t.db(), 40), 49);
}

TEST(ConstellationForge, ACountAtItsLimitIsNeverWrittenPastIt) {
    SkyGame t;
    t.open_up();
    // Two of three allowed copies exist, so the craft below starts the last one.
    t.have(Dict{{"fire_s", 2}}, Dict{{"fire_s", 2}});
    ASSERT_TRUE(json::flag(cs::craft(t.g(), "fire_s"), "ok"));
    // An hour is many times the forge's length. The wait must still deliver one star and not one
    // for each duration that fits in.
    t.wait_seconds(3600);
    cs::collect(t.g());
    EXPECT_EQ(json::whole(json::rec(t.record(), "crafted"), "fire_s"), 3);
    EXPECT_EQ(cs::craft_block(t.g(), "fire_s"), "No more of this star can be forged.");
    // A record at max is valid only with no forge of that star running, so this also shows that
    // collect() clears the work entry together with raising the count.
    SaveCheck check;
    check.data = t.db();
    EXPECT_TRUE(cs::valid(t.g().state(), check)) << check.reason;
}

// Adverts take 1 minute off, twice a day; the paid way takes 10 minutes off for 30 diamonds, once
// a day. The two have separate daily counts. The clock stands still until the last block, so forge
// time falls only through speed-ups.
TEST(ConstellationSpeedUp, AdvertsAndDiamondsByUtcDay) {
    SkyGame t;
    t.open_up();
    test_support::AnalyticsRecorder analytics(t.g());
    EXPECT_EQ(SkyGame::said(cs::speed_up(t.g(), "fire", "ads")), "Nothing is forging there.");
    ASSERT_TRUE(json::flag(cs::craft(t.g(), "fire_s"), "ok"));
    t.wallet("diamond", 100);

    // One minute off a one-minute forge delivers it in the same operation.
    Dict r = cs::speed_up(t.g(), "fire", "ads");
    ASSERT_TRUE(json::flag(r, "ok")) << SkyGame::said(r);
    EXPECT_EQ(json::whole(r, "minutes"), 1);
    EXPECT_EQ(t.stock("fire_s"), 1);
    EXPECT_EQ(t.held("diamond"), 100);
    // Two a day less the one just used. The refused try before the forge began did not cost a use.
    EXPECT_EQ(cs::uses_left(t.db(), t.g().state(), t.now(), "ads"), 1);

    ASSERT_TRUE(json::flag(cs::craft(t.g(), "fire_s"), "ok")); // 120 s
    ASSERT_TRUE(json::flag(cs::speed_up(t.g(), "fire", "ads"), "ok"));
    // The second copy takes 120 s and lost 60, so it is still forging and the stock stays at 1.
    EXPECT_EQ(t.stock("fire_s"), 1);
    EXPECT_EQ(SkyGame::said(cs::speed_up(t.g(), "fire", "ads")), "No speed-ups left today.");
    EXPECT_TRUE(analytics.events.empty());

    // One diamond short of the price of 30: the refusal must come from the wallet, since the day's
    // paid use is still there.
    t.wallet("diamond", 29);
    EXPECT_EQ(SkyGame::said(cs::speed_up(t.g(), "fire", "paid")), "Not enough Diamond.");
    t.wallet("diamond", 100);
    r = cs::speed_up(t.g(), "fire", "paid");
    ASSERT_TRUE(json::flag(r, "ok")) << SkyGame::said(r);
    // The answer names the full 10 minutes, though only 60 s were left. The surplus is not carried
    // over to another forge.
    EXPECT_EQ(json::whole(r, "minutes"), 10);
    EXPECT_EQ(t.held("diamond"), 70);
    EXPECT_EQ(t.stock("fire_s"), 2);
    EXPECT_EQ(cs::uses_left(t.db(), t.g().state(), t.now(), "paid"), 0);
    // Only the paid speed-up leaves an analytics event; the adverts and the refused tries left
    // none.
    ASSERT_EQ(analytics.events.size(), 1u);
    EXPECT_NE(analytics.events[0].find("constellation"), std::string::npos) << analytics.events[0];

    // The next UTC day (START is 22:13 UTC) gives fresh uses.
    t.wait_seconds(2 * 3600);
    EXPECT_EQ(cs::uses_left(t.db(), t.g().state(), t.now(), "ads"), 2);
    EXPECT_EQ(cs::uses_left(t.db(), t.g().state(), t.now(), "paid"), 1);
}

// Engraving takes a star from stock into a node and removing puts it back, while crafted stays the
// same. Stock plus engraved stars must therefore stay equal through every exchange.
TEST(ConstellationEngrave, MovesStarsBetweenStockAndNodesKeepingTheirSum) {
    SkyGame t;
    t.open_up();
    t.have(Dict{{"fire_s", 1}, {"water_s", 1}}, Dict{{"fire_s", 1}, {"water_s", 1}});
    // Adds the stock to the nodes holding this star; each comparison that is true counts as 1.
    auto held_and_placed = [&](const char *id) {
        int64_t placed = 0;
        // The copy has a name so that it lives as long as the loop. A temporary inside the range
        // expression could end before the first pass.
        const Dict record = t.record();
        for (const auto &kv : json::rec(record, "slots"))
            placed += kv.value().as_string() == id;
        return t.stock(id) + placed;
    };
    EXPECT_EQ(SkyGame::said(cs::engrave(t.g(), 999, "fire_s")), cs::UNKNOWN);
    EXPECT_EQ(SkyGame::said(cs::engrave(t.g(), 101, "moon_s")), cs::UNKNOWN);
    // Sign 2 opens at level 3, and two delivered stars give only level 2.
    EXPECT_EQ(SkyGame::said(cs::engrave(t.g(), 201, "fire_s")), "This sign is still dark.");
    EXPECT_EQ(SkyGame::said(cs::engrave(t.g(), 101, "fire_m")), "No such star in hand.");

    Dict r = cs::engrave(t.g(), 101, "fire_s");
    ASSERT_TRUE(json::flag(r, "ok")) << SkyGame::said(r);
    EXPECT_EQ(json::whole(r, "energy"), 20); // matching: point × factor
    EXPECT_EQ(cs::slot_star(t.g().state(), 101), "fire_s");
    // The same star is already in the node, but the stock is empty, and that answer comes first.
    // "Already engraved." appears below only once a spare copy is in hand.
    EXPECT_EQ(SkyGame::said(cs::engrave(t.g(), 101, "fire_s")), "No such star in hand.");

    // A different star takes the node; the old one goes back to stock.
    r = cs::engrave(t.g(), 101, "water_s");
    // A water star in a fire node gives its plain 10 points, without the factor of 2.
    EXPECT_EQ(json::whole(r, "energy"), 10);
    EXPECT_EQ(t.stock("fire_s"), 1);
    EXPECT_EQ(t.stock("water_s"), 0);
    // Adds a spare water star. Crafted goes up with it, to 2, so that one in stock and one in the
    // node are both accounted for.
    t.g().state()[cs::KEY].as_object()["stock"].as_object()["water_s"] = 1;
    t.g().state()[cs::KEY].as_object()["crafted"].as_object()["water_s"] = 2;
    EXPECT_EQ(SkyGame::said(cs::engrave(t.g(), 101, "water_s")), "Already engraved.");
    EXPECT_EQ(held_and_placed("fire_s"), 1);
    EXPECT_EQ(held_and_placed("water_s"), 2);

    ASSERT_TRUE(json::flag(cs::remove(t.g(), 101), "ok"));
    EXPECT_EQ(t.stock("water_s"), 2);
    EXPECT_EQ(SkyGame::said(cs::remove(t.g(), 101)), "Nothing is engraved there.");
    EXPECT_EQ(held_and_placed("water_s"), 2);

    // Removing needs no open sign.
    t.g().state()[cs::KEY].as_object()["slots"] = Dict{{"201", "fire_s"}};
    t.g().state()[cs::KEY].as_object()["stock"].as_object()["fire_s"] = 0;
    EXPECT_TRUE(json::flag(cs::remove(t.g(), 201), "ok"));
    EXPECT_EQ(t.stock("fire_s"), 1);
}

// A sign gives its bonuses only when both nodes are filled. The test compares the figures worked
// out from the record with those the game keeps in its stats.
TEST(ConstellationCompletion, AFullSignTurnsEnergyIntoBonusesAndRaisesItsNodes) {
    SkyGame t;
    t.open_up();
    t.have(Dict{{"fire_s", 1}, {"fire_m", 1}, {"water_s", 2}},
           Dict{{"fire_s", 1}, {"fire_m", 1}, {"water_s", 2}});
    // Read before any engraving has renewed the stats, so the level's 30 % is not in it yet. The
    // check further down multiplies it in.
    const double attack = t.g().stats()->attack;
    ASSERT_TRUE(json::flag(cs::engrave(t.g(), 101, "fire_s"), "ok"));
    EXPECT_FALSE(cs::sign_complete(t.db(), t.g().state(), 1));
    EXPECT_EQ(cs::completion(t.db(), t.g().state(), 1).amplify, 0);
    // The value 5 is a percentage, hence 0.05. The first overload works from the given state, the
    // second asks the game and its kept gains; both must agree.
    EXPECT_DOUBLE_EQ(cs::gain(t.db(), t.g().state(), "stage", "gold"), 0.05);
    EXPECT_DOUBLE_EQ(cs::gain(t.g(), "stage", "gold"), 0.05);

    // 20 + 40 energy: amplify 12, promotion 6, effect 3.
    ASSERT_TRUE(json::flag(cs::engrave(t.g(), 102, "fire_m"), "ok"));
    // The game's kept gains follow the completion the engraving made.
    EXPECT_DOUBLE_EQ(cs::gain(t.g(), "stage", "gold"), 0.05 * 1.03);
    const cs::Completion c = cs::completion(t.db(), t.g().state(), 1);
    EXPECT_EQ(c.element, "fire");
    EXPECT_EQ(c.amplify, 12);
    EXPECT_EQ(c.promotion, 6);
    EXPECT_EQ(c.effect, 3);
    EXPECT_DOUBLE_EQ(cs::slot_value(t.db(), t.g().state(), 101), 5 * 1.03);
    // Amplify 12 reaches the stats as the fraction 0.12, and under the sign's own element.
    EXPECT_NEAR(t.g().stats()->orb_amplify.fire, 0.12, 1e-12);
    // Four delivered make level 3, which adds 30 %, and the promotion 6 % on top.
    EXPECT_NEAR(t.g().stats()->attack, attack * 1.30 * 1.06, 1e-6 * attack);
    EXPECT_EQ(json::whole(t.g().stats()->constellation, "promotion"), 6);

    // A sign of non-matching stars is complete with the plain points.
    t.g().state()[cs::KEY].as_object()["slots"].as_object()["401"] = "water_s";
    t.g().state()[cs::KEY].as_object()["slots"].as_object()["402"] = "water_s";
    t.g().state()[cs::KEY].as_object()["stock"].as_object()["water_s"] = 0;
    EXPECT_TRUE(cs::sign_complete(t.db(), t.g().state(), 4));
    EXPECT_EQ(cs::sign_energy(t.db(), t.g().state(), 4), 20);
}

// What a node pays depends on its own buff, mode and value, not on the star in it. Water stars
// therefore earn the full 5 % in the fire nodes 101 and 501.
TEST(ConstellationGain, CountsNodesOfTheAskedBuffAndModeWhateverStarFillsThem) {
    SkyGame t;
    t.open_up();
    EXPECT_EQ(cs::gain(t.db(), t.g().state(), "stage", "gold"), 0.0);
    t.have(Dict{{"water_s", 4}}, Dict{});
    // Each of the four signs has one of its two nodes filled, so none is complete and no effect
    // raises the values.
    t.g().state()[cs::KEY].as_object()["slots"] =
        Dict{{"101", "water_s"}, {"301", "water_s"}, {"501", "water_s"}, {"602", "water_s"}};
    const struct {
        const char *mode;
        const char *buff;
        double gain;
    } cases[] = {
        {"stage", "gold", 0.10}, // 101 and 501
        {"hollow_cave", "gold", 0.0},
        {"dragon_valley", "gold", 0.05}, // 301 only
        {"stage", "xp", 0.10},           // 602 is of every mode
        {"", "xp", 0.10},
        {"", "gold", 0.0},
        {"stage", "cube", 0.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.buff);
        // Both overloads are asked for each pair, so the game's kept gains cannot drift from a
        // fresh count.
        EXPECT_NEAR(cs::gain(t.db(), t.g().state(), c.mode, c.buff), c.gain, 1e-12);
        EXPECT_NEAR(cs::gain(t.g(), c.mode, c.buff), c.gain, 1e-12);
    }
    // The field's gold fraction carries the stage gold gain.
    t.g().recalculate();
    const double with = t.g().stats()->inscription_gold;
    t.g().state()[cs::KEY].as_object()["slots"] = Dict{};
    t.g().recalculate();
    // The difference between the two readings leaves out gold from any other source, and 5 % each
    // from 101 and 501 remains.
    EXPECT_NEAR(with - t.g().stats()->inscription_gold, 0.10, 1e-12);
    // A write straight into the record is seen by the kept gains too.
    EXPECT_EQ(cs::gain(t.g(), "stage", "gold"), 0.0);
}

// Crafting changes wallets, forges and revision at once. If the save cannot be written, all of it
// must be undone, or the player would have paid for a forge that the file does not know.
TEST(ConstellationCommit, AFailedSaveChangesNothing) {
    SkyGame t;
    t.open_up();
    t.g().state().rec_mut("seal_mantles")["copies"] = Dict{{"mantle_1", 3}};
    // The snapshot holds the whole state, so a cost that was kept or a forge that was left behind
    // would show.
    const Dict before = t.g().state();
    t.fail_next_save();
    const Dict r = cs::craft(t.g(), "fire_s");
    EXPECT_FALSE(json::flag(r, "ok"));
    EXPECT_EQ(SkyGame::said(r), cs::UNSAVED);
    EXPECT_EQ(t.g().state(), before);
}

// The record is checked against the loaded content, but strictly only for keys the content knows.
// Dropping a star from the content must not make an older save unreadable.
TEST(ConstellationValid, RejectsBrokenRecordsAndKeepsKeysTheContentDropped) {
    SkyGame t;
    SaveCheck check;
    check.data = t.db();
    // A save without the record is valid, as in a game that has not opened the firmament.
    EXPECT_TRUE(cs::valid(t.g().state(), check));
    const struct {
        const char *name;
        std::function<void(Dict &)> edit;
        bool ok;
    } cases[] = {
        {"empty", [](Dict &) {}, true},
        {"version 2", [](Dict &r) { r["version"] = 2; }, false},
        {"no revision", [](Dict &r) { r.erase("revision"); }, false},
        {"stock not a record", [](Dict &r) { r["stock"] = List{}; }, false},
        {"forging",
         [](Dict &r) {
             // An end time of 5 lies far in the past. A forge that is due and not collected is
             // still a proper record.
             r["work"] = Dict{{"fire", Dict{{"star", "fire_s"}, {"until", 5}}}};
         },
         true},
        {"a third work field",
         [](Dict &r) {
             r["work"] = Dict{{"fire", Dict{{"star", "fire_s"}, {"until", 5}, {"x", 1}}}};
         },
         false},
        {"work outside the elements",
         [](Dict &r) {
             r["work"] = Dict{{"light", Dict{{"star", "fire_s"}, {"until", 5}}}};
         },
         false},
        {"a star in another nebula",
         [](Dict &r) {
             // A forge is kept under its star's element, so fire_s may run only under "fire".
             r["work"] = Dict{{"water", Dict{{"star", "fire_s"}, {"until", 5}}}};
         },
         false},
        {"crafted at max while forging",
         [](Dict &r) {
             // A running forge counts towards the limit: 3 delivered and 1 on the way would make 4
             // of 3.
             r["crafted"] = Dict{{"fire_s", 3}};
             r["work"] = Dict{{"fire", Dict{{"star", "fire_s"}, {"until", 5}}}};
         },
         false},
        {"crafted past max",
         [](Dict &r) {
             r["crafted"] = Dict{{"fire_s", 4}};
         },
         false},
        {"stock past crafted",
         [](Dict &r) {
             // One star was made, yet one lies in stock and another in node 101, which makes 2.
             r["crafted"] = Dict{{"fire_s", 1}};
             r["stock"] = Dict{{"fire_s", 1}};
             r["slots"] = Dict{{"101", "fire_s"}};
         },
         false},
        {"a slot key not decimal",
         [](Dict &r) {
             r["slots"] = Dict{{"0101", "fire_s"}};
         },
         false},
        {"ads past the daily limit",
         [](Dict &r) {
             // The content allows 2 adverts a day, so a count of 3 is refused.
             r["ads"] = Dict{{"day", 3}, {"used", 3}};
         },
         false},
        {"paid day below -1",
         [](Dict &r) {
             r["paid"] = Dict{{"day", -2}, {"used", 0}};
         },
         false},
        // A star the content no longer has stays counted and is not a reason to refuse the save.
        {"a dropped star",
         [](Dict &r) {
             // The counts still agree, 1 in stock and 1 engraved from 2 made; only the star and
             // node 9901 are unknown to the content.
             r["crafted"] = Dict{{"moon_s", 2}};
             r["stock"] = Dict{{"moon_s", 1}};
             r["slots"] = Dict{{"9901", "moon_s"}};
         },
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case edits a new empty record and replaces the last one whole, so unlike the gate
        // cases these do not depend on their order.
        Dict r = cs::empty();
        c.edit(r);
        t.g().state()[cs::KEY] = r;
        // A new check for each case keeps a reason from an earlier refusal out of this one's
        // message.
        SaveCheck one;
        one.data = t.db();
        EXPECT_EQ(cs::valid(t.g().state(), one), c.ok) << one.reason;
    }
    // A number in place of the record must be refused, not read as an empty record.
    t.g().state()[cs::KEY] = 3;
    EXPECT_FALSE(cs::valid(t.g().state(), check));
}

// Both needs are met here, so the closed answer comes from the content alone. Reads must stay
// harmless: a null row, a cap of 0 and a plain refusal to forge.
TEST(ConstellationRunTime, AnEmptyLevelTableReadsAsClosed) {
    SkyGame t([](Dict &d) { d["levels"] = List{}; });
    t.open_up();
    EXPECT_FALSE(cs::unlocked(t.db(), t.g().state(), t.now()));
    EXPECT_EQ(cs::craft_block(t.g(), "fire_s"), cs::DARK);
    EXPECT_EQ(cs::level_row(t.db(), 1), nullptr);
    EXPECT_EQ(cs::max_level_add_cap(t.db()), 0);
}
