// The beasts' operations over a game on the fixture document: calls and their generator, feeding,
// awakening, the partner, the mounts and presets, the shop's periods and payments, and scouting runs
// across UTC days. A refusal changes nothing; a save that fails takes everything back.

#include "progression/beasts_fixture.h"
#include "save/save_paths.h"
#include "support/analytics_recorder.h"

#include <gtest/gtest.h>

using namespace beast_test;

namespace {

using Op = FaultyFileSystem::Op;

// Owning three beasts is also what opens presets beyond the first in the fixture, which saving the
// third one relies on.
const Dict THREE{{"1", record(1)}, {"2", record(1)}, {"3", record(1)}};

// The draws of a call as text: "1+" a new beast, "1=5" a duplicate and its tokens, "t7" tokens.
std::string draws(const Dict &result) {
    std::string out;
    for (const Value &v : json::list(result, "got")) {
        const Dict &d = v.get_object();
        if (!out.empty())
            out += " ";
        // The index has to be asked for first: a duplicate carries tokens too, so the presence of
        // tokens does not tell the two apart.
        if (!d.contains("index"))
            out += "t" + std::to_string(json::whole(d, "tokens"));
        else if (json::flag(d, "new"))
            out += std::to_string(json::whole(d, "index")) + "+";
        else
            out += std::to_string(json::whole(d, "index")) + "=" + std::to_string(json::whole(d, "tokens"));
    }
    return out;
}

// Every refusal leaves the saved state, the game's generator and the signals as they were.
void expect_refused(BeastGame &bg, const Dict &result, const std::string &message, const std::string &before,
                    uint64_t rng) {
    // The caller takes `before` and `rng` once its set-up is done and clears the recording,
    // because the count of change signals is compared with zero. Comparing the whole printed state
    // also covers wallets, the revision and the purchase marks.
    EXPECT_FALSE(json::flag(result, "ok"));
    EXPECT_EQ(bg.message(result), message);
    EXPECT_EQ(bg.printed(), before);
    EXPECT_EQ(bg.g().rng().state(), rng);
    EXPECT_EQ(bg.f->rec.changed, 0);
}

TEST(BeastCalls, TenCallsSaveTheGeneratorOnceAndTheNextCallContinuesIt) {
    BeastGame ten;
    ten.beasts(Dict{{"wallet", Dict{{"whistles", 12}}}});
    // A copy of the game's generator moved on by one draw. Equality afterwards shows that ten
    // calls took a single number from the game and the rest from the beasts' own generator.
    Rng game_rng(ten.g().rng().state());
    game_rng.randi();
    const Dict result = beasts::summon(ten.g(), 10);
    ASSERT_TRUE(json::flag(result, "ok"));
    EXPECT_EQ(ten.message(result), "Call answered.");
    // The call generator was seeded with one draw of the game's, and its sequence is pinned.
    EXPECT_EQ(ten.g().rng().state(), game_rng.state());
    EXPECT_EQ(draws(result), "2+ 1+ t7 3+ 1=5 3=5 1=5 3=5 2=5 2=5");
    EXPECT_EQ(ten.held("whistles"), 2);
    // The seven come from the one token draw, and each of the six duplicates pays five, 37 in all.
    EXPECT_EQ(ten.held("beast_tokens"), 7 + 6 * 5);
    EXPECT_EQ(json::whole(beasts::owned(ten.g().state(), 1), "copies"), 2);
    // The ten calls are one operation and raise the revision once.
    EXPECT_EQ(json::whole(ten.sub(), "revision"), 1);

    // Four then six calls draw the same ten, and leave the same generator.
    BeastGame split;
    // Same wallet and same starting generator as above, so a difference could only come from how
    // the generator is kept between the two operations.
    split.beasts(Dict{{"wallet", Dict{{"whistles", 12}}}});
    const std::string first = draws(beasts::summon(split.g(), 4));
    const std::string rest = draws(beasts::summon(split.g(), 6));
    EXPECT_EQ(first + " " + rest, draws(result));
    EXPECT_EQ(json::text(split.sub(), "rng_state"), json::text(ten.sub(), "rng_state"));

    // A saved state that is no generator state starts afresh, as an empty one does.
    BeastGame broken;
    // The text begins with digits, so reading it as 12 would give other draws. It has to be
    // rejected as a whole and seeded again from the game's generator, which stands at the same
    // fixed state in each new game.
    broken.beasts(Dict{{"wallet", Dict{{"whistles", 12}}}, {"rng_state", "12abc"}});
    EXPECT_EQ(draws(beasts::summon(broken.g(), 10)), draws(result));
}

TEST(BeastCalls, ADuplicateOfAFullyAwakenedBeastPaysOnlyItsFullTokens) {
    // The fixture has three awakening rows, counted from 0, so 2 is the last. At 0 a duplicate
    // still leaves a copy for later steps; at 2 it is worth only the larger token payment.
    for (const int64_t awakened : {0, 2}) {
        SCOPED_TRACE(awakened);
        BeastGame bg;
        bg.beasts(
            Dict{{"owned", Dict{{"1", record(1, 0, awakened, 0)}}}, {"wallet", Dict{{"lure_wolf", 1}}}});
        // The wolf is the only one of its family in the pool, so the lure makes the draw certain.
        // The wallet holds no whistles, which shows that a lure is paid with itself alone.
        const Dict result = beasts::summon(bg.g(), 1, "lure_wolf");
        ASSERT_TRUE(json::flag(result, "ok"));
        EXPECT_EQ(draws(result), awakened == 2 ? "1=50" : "1=5");
        EXPECT_EQ(json::whole(beasts::owned(bg.g().state(), 1), "copies"), awakened == 2 ? 0 : 1);
        EXPECT_EQ(bg.held("beast_tokens"), awakened == 2 ? 50 : 5);
        EXPECT_EQ(bg.held("lure_wolf"), 0);
    }
}

TEST(BeastCalls, ACallThatCannotBeMadeChangesNothing) {
    struct Row {
        const char *what;
        int64_t count;
        const char *lure;
        const char *message;
    };
    // Each row fails for one reason. The wyrm's lure is held but no wyrm is in the call pool, and
    // `whistles` is held in plenty but is no lure.
    const Row rows[] = {
        {"no calls", 0, "", "Choose how many to call."},
        {"fewer calls than none", -3, "", "Choose how many to call."},
        {"too few whistles", 10, "", "Not enough whistles."},
        {"too few lures", 2, "lure_wolf", "Not enough lures."},
        {"a lure of no lure wallet", 1, "whistles", "Not enough lures."},
        {"a lure nothing answers", 1, "lure_wyrm", "Nothing answers this call."},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        BeastGame bg;
        // Nine whistles are one short of ten calls, and one wolf lure is one short of two.
        bg.beasts(Dict{{"wallet", Dict{{"whistles", 9}, {"lure_wolf", 1}, {"lure_wyrm", 1}}}});
        bg.f->rec = test_support::Recorded{};
        // Taken in statements of their own, since C++ does not fix the order in which a call's
        // arguments are evaluated.
        const std::string before = bg.printed();
        const uint64_t rng = bg.g().rng().state();
        expect_refused(bg, beasts::summon(bg.g(), row.count, row.lure), row.message, before, rng);
    }
}

TEST(BeastCare, FeedingRaisesAffectionUpToTheCapAndSpendsTheFruitThere) {
    struct Row {
        const char *what;
        Dict record;
        Dict fruits;
        int64_t stage;
        const char *message;
        int64_t level, exp;
    };
    // The bars are 10, 20 and 30, and fruits give 5 and 10. Three bubble fruits make 15: 10 finish
    // level 1 and 5 remain. With the elk's 50 % they make 22.5, floored to 22, which leaves 12.
    // From 15 at level 2, two heart fruits reach 35: without an awakening the bar stops at 20,
    // with one the beast enters level 3 with 15.
    const Row rows[] = {
        {"three bubble fruits pass level 1", record(1), Dict{{"bubble_fruit", 3}}, 1, "Affection Lv.2", 2, 5},
        {"the elk's seat raises the gain by half", record(1), Dict{{"bubble_fruit", 3}}, 10, "Affection Lv.2",
         2, 12},
        {"two fruits and a zero", record(1, 8), Dict{{"bubble_fruit", 2}, {"heart_fruit", 0}}, 1,
         "Affection Lv.2", 2, 8},
        {"a full bar at the cap gains nothing", record(2, 20), Dict{{"heart_fruit", 1}}, 1, "Affection Lv.2",
         2, 20},
        {"past the cap's bar the rest is lost", record(2, 15), Dict{{"heart_fruit", 2}}, 1, "Affection Lv.2",
         2, 20},
        {"awakening lifts the cap", record(2, 15, 1), Dict{{"heart_fruit", 2}}, 1, "Affection Lv.3", 3, 15},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        BeastGame bg;
        // The elk sits in the second seat in every row, so the stage alone decides whether its
        // bonus counts. It is set before the hero is recalculated.
        bg.g().state()["highest_stage"] = row.stage;
        bg.beasts(Dict{{"owned", Dict{{"1", row.record}, {"2", record(1)}}},
                       {"mount", 1},
                       {"mount2", 2},
                       {"wallet", Dict{{"bubble_fruit", 5}, {"heart_fruit", 2}}}});
        const Dict result = beasts::feed(bg.g(), 1, row.fruits);
        ASSERT_TRUE(json::flag(result, "ok"));
        EXPECT_EQ(bg.message(result), row.message);
        const Dict held = beasts::owned(bg.g().state(), 1);
        EXPECT_EQ(json::whole(held, "level"), row.level);
        EXPECT_EQ(json::whole(held, "exp"), row.exp);
        // Fruit is spent even when the bar at the cap takes none of it, and a fruit the row does
        // not name must stay untouched.
        EXPECT_EQ(bg.held("bubble_fruit"), 5 - json::whole(row.fruits, "bubble_fruit"));
        EXPECT_EQ(bg.held("heart_fruit"), 2 - json::whole(row.fruits, "heart_fruit"));
    }
}

// The feeder's "Max" against what feeding that pick does: it fills the bar at the cap, one fewer does
// not, and it never asks for more fruit than is owned.
TEST(BeastCare, MaxIsTheLeastPickFeedingFillsToTheCap) {
    // `picks` is the fruit already chosen besides bubble fruit, `bubbles` the number owned, and
    // `max` the expected answer for bubble fruit.
    struct Row {
        const char *what;
        Dict record;
        Dict picks;
        int64_t stage, bubbles;
        int64_t max;
    };
    // A new beast needs 10 + 20 = 30, so six fruits of 5, or four at 150 %. The floored row needs
    // 15: two fruits give 10 × 1.5 = 15 exactly, while flooring each fruit's 7.5 to 7 would give
    // 14 and ask for a third. Two heart fruits already give 20 of the 30 and leave two bubble
    // fruits to add.
    const Row rows[] = {
        {"a new beast needs the two levels' bars", record(1), Dict{}, 1, 10, 6},
        {"never more than owned", record(1), Dict{}, 1, 5, 5},
        {"the elk's seat makes each fruit worth half more", record(1), Dict{}, 10, 10, 4},
        {"the bonus is floored on the whole pick", record(2, 5), Dict{}, 10, 10, 2},
        {"other fruit picked counts first", record(1), Dict{{"heart_fruit", 2}}, 1, 10, 2},
        {"other fruit filling the gap leaves nothing", record(1), Dict{{"heart_fruit", 3}}, 1, 10, 0},
        {"part of a bar", record(2, 15), Dict{}, 1, 10, 1},
        {"a full bar at the cap", record(2, 20), Dict{}, 1, 10, 0},
        {"awakening opens the next level", record(2, 20, 1), Dict{}, 1, 10, 6},
    };
    const beasts::Content &c = fixture_content();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // Feeding changes the state, so the question and each trial get a fresh game with the same
        // contents.
        const auto game_with = [&](int64_t bubbles) {
            auto bg = std::make_unique<BeastGame>();
            bg->g().state()["highest_stage"] = row.stage;
            bg->beasts(Dict{{"owned", Dict{{"1", row.record}, {"2", record(1)}}},
                            {"mount", 1},
                            {"mount2", 2},
                            {"wallet", Dict{{"bubble_fruit", bubbles}, {"heart_fruit", 3}}}});
            return bg;
        };
        auto bg = game_with(row.bubbles);
        const int64_t max = beasts::feed_max(c, bg->g().state(), 1, row.picks, "bubble_fruit");
        EXPECT_EQ(max, row.max);
        EXPECT_EQ(beasts::feed_max(c, bg->g().state(), 3, row.picks, "bubble_fruit"), 0) << "not owned";
        // Feeds `n` bubble fruits along with the row's other picks and asks whether the beast
        // stands at its cap with a full bar. The cap is read from the record, because awakening
        // raises it.
        const auto fills = [&](int64_t n) {
            auto fed = game_with(row.bubbles);
            Dict pick = row.picks;
            pick["bubble_fruit"] = n;
            beasts::feed(fed->g(), 1, pick);
            const Dict held = beasts::owned(fed->g().state(), 1);
            const int64_t cap = beasts::level_cap(c, held);
            return json::whole(held, "level") == cap && json::whole(held, "exp") == c.level_row(cap).exp;
        };
        // An answer equal to the number owned may have been limited by the wallet, as with five
        // fruits giving 25 of 30, so only a smaller one must fill the bar. For an answer of 0, the
        // other picks or the saved bar must already do so.
        if (max < row.bubbles)
            EXPECT_TRUE(fills(max));
        // One fruit fewer must fall short, which makes the answer the least. Zero has nothing
        // below it to try.
        if (max > 0)
            EXPECT_FALSE(fills(max - 1));
    }
}

TEST(BeastCare, RefusedCareChangesNothing) {
    struct Row {
        const char *what;
        std::function<Dict(GameState &)> act;
        const char *message;
    };
    // The order of the refusals matters to the messages: each row meets the other conditions as
    // far as it can, so that the text names the one that failed. Slots and presets count from 0,
    // so slot 2 is a third seat and preset 3 lies past the last one.
    const std::vector<Row> rows = {
        {"feeding a stranger",
         [](GameState &g) {
             return beasts::feed(g, 6, Dict{{"bubble_fruit", 1}});
         },
         "Not owned."},
        {"more fruit than held",
         [](GameState &g) {
             return beasts::feed(g, 1, Dict{{"bubble_fruit", 6}});
         },
         "Not enough fruit."},
        {"a fruit with no experience",
         [](GameState &g) {
             return beasts::feed(g, 1, Dict{{"star_fruit", 1}});
         },
         "Not enough fruit."},
        {"no fruit",
         [](GameState &g) {
             return beasts::feed(g, 1, Dict{{"bubble_fruit", 0}});
         },
         "Choose fruits to feed."},
        {"awakening a stranger", [](GameState &g) { return beasts::awaken(g, 6); }, "Not owned."},
        {"awakening short of copies", [](GameState &g) { return beasts::awaken(g, 1); },
         "Needs 1 more of this beast."},
        {"awakening the fully awakened", [](GameState &g) { return beasts::awaken(g, 2); },
         "Fully awakened."},
        {"a partner not owned", [](GameState &g) { return beasts::set_partner(g, 6); }, "Not owned."},
        {"a third seat", [](GameState &g) { return beasts::set_mount(g, 1, 2); }, "No such mount slot."},
        {"the second seat too early", [](GameState &g) { return beasts::set_mount(g, 1, 1); },
         "Reach Stage 10 first."},
        {"riding a stranger", [](GameState &g) { return beasts::set_mount(g, 6, 0); }, "Not owned."},
        {"riding the bat", [](GameState &g) { return beasts::set_mount(g, 3, 0); },
         "This beast cannot be ridden."},
        {"a locked preset", [](GameState &g) { return beasts::save_preset(g, 3); }, "Preset locked."},
        {"an empty preset", [](GameState &g) { return beasts::load_preset(g, 0); }, "Empty preset."},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        BeastGame bg;
        // The wolf has one of the two copies its next step needs, and the elk is at the last step.
        // Star fruit is held on purpose: it is refused because the document gives it no
        // experience, not because it is missing.
        bg.beasts(
            Dict{{"owned", Dict{{"1", record(1, 0, 0, 1)}, {"2", record(1, 0, 2, 0)}, {"3", record(1)}}},
                 {"wallet", Dict{{"bubble_fruit", 5}, {"star_fruit", 3}}}});
        bg.f->rec = test_support::Recorded{};
        const std::string before = bg.printed();
        expect_refused(bg, row.act(bg.g()), row.message, before, bg.g().rng().state());
    }
}

TEST(BeastCare, AwakeningSpendsCopiesStepByStep) {
    BeastGame bg;
    bg.beasts(Dict{{"owned", Dict{{"1", record(1, 0, 0, 3)}}}});
    EXPECT_EQ(bg.message(beasts::awaken(bg.g(), 1)), "Awakened.");
    // The first step takes two of the three copies.
    EXPECT_EQ(json::whole(beasts::owned(bg.g().state(), 1), "copies"), 1);
    // The last step needs no copies.
    EXPECT_EQ(bg.message(beasts::awaken(bg.g(), 1)), "Awakened.");
    EXPECT_EQ(bg.message(beasts::awaken(bg.g(), 1)), "Fully awakened.");
    const Dict held = beasts::owned(bg.g().state(), 1);
    EXPECT_EQ(json::whole(held, "awaken"), 2);
    EXPECT_EQ(json::whole(held, "copies"), 1);
    // Two awakenings raised the revision; the refused third did not.
    EXPECT_EQ(json::whole(bg.sub(), "revision"), 2);
}

TEST(BeastCare, PartnerSeatsAndPresets) {
    BeastGame bg;
    GameState &g = bg.g();
    // Opens the second seat, without which the mounts below would be refused.
    g.state()["highest_stage"] = 10;
    bg.beasts(Dict{{"owned", THREE}});
    EXPECT_EQ(bg.message(beasts::set_partner(g, 3)), "Accompanying.");
    EXPECT_EQ(bg.message(beasts::set_mount(g, 1, 0)), "Mounted.");
    EXPECT_EQ(bg.message(beasts::set_mount(g, 2, 1)), "Mounted.");
    // The beast of the second seat moves into the first and leaves its seat empty.
    EXPECT_EQ(bg.message(beasts::set_mount(g, 2, 0)), "Mounted.");
    // A beast sits in one seat at most. Moving the elk forward pushes the wolf out of the first
    // seat and empties the second, so the wolf has to be seated again before the preset is saved.
    EXPECT_EQ(json::whole(bg.sub(), "mount"), 2);
    EXPECT_EQ(json::whole(bg.sub(), "mount2"), 0);
    EXPECT_EQ(bg.message(beasts::set_mount(g, 1, 1)), "Mounted.");

    EXPECT_EQ(bg.message(beasts::save_preset(g, 2)), "Preset 3 saved.");
    // The index counts from 0 and the message from 1. Saving the third set first fills the two
    // before it with empty objects, and loading one of those is still refused.
    EXPECT_EQ(json::print(Value(json::list(bg.sub(), "presets"))).text,
              R"([{},{},{"partner":3,"mount":2,"mount2":1}])");
    EXPECT_EQ(bg.message(beasts::load_preset(g, 1)), "Empty preset.");
    // A beast number of 0 clears the partner or the seat. Both are cleared so that loading the
    // preset has something to restore.
    EXPECT_EQ(bg.message(beasts::set_partner(g, 0)), "Sent back to the farm.");
    EXPECT_EQ(bg.message(beasts::set_mount(g, 0, 0)), "Dismounted.");
    EXPECT_EQ(bg.message(beasts::load_preset(g, 2)), "Preset 3.");
    EXPECT_EQ(json::print(Value(beasts::preset_of(g.state()))).text, R"({"partner":3,"mount":2,"mount2":1})");
    EXPECT_EQ(json::whole(bg.sub(), "preset"), 2);

    // Worn below the second seat's stage, a set keeps only what fits.
    Dict state = g.state().view();
    state["highest_stage"] = 1;
    const int64_t revision = json::whole(beasts::view(state), "revision");
    const int changed = bg.f->rec.changed;
    // Each field is dropped for a different reason: the drake is not owned, the bat cannot be
    // ridden, and the wolf's seat is closed below stage 10. The others do not keep their old
    // beasts; they become 0.
    beasts::wear_into_state(beasts::content(*bg.data), state,
                            Dict{{"partner", 6}, {"mount", 3}, {"mount2", 1}});
    EXPECT_EQ(json::print(Value(beasts::preset_of(state))).text, R"({"partner":0,"mount":0,"mount2":0})");
    EXPECT_EQ(json::whole(beasts::view(state), "revision"), revision + 1);
    EXPECT_EQ(bg.f->rec.changed, changed);
}

// A shop game with diamonds and Beast Tokens, its clock at `unix_s`.
struct ShopGame {
    // Diamonds lie in the game's own wallets, while Beast Tokens lie in the beasts' sub-state, so
    // the two are set in different places.
    BeastGame bg;
    explicit ShopGame(double unix_s) {
        bg.set_now(unix_s);
        json::rec_mut(bg.g().state(), "wallets")["diamond"] = 1000;
        bg.beasts(Dict{{"owned", Dict{{"1", record(1)}}}, {"wallet", Dict{{"beast_tokens", 25}}}});
    }
    std::string buy(int64_t id) { return bg.message(beasts::buy(bg.g(), id)); }
    int64_t diamonds() { return json::whole(json::rec(bg.g().state(), "wallets"), "diamond"); }
    std::string bought() { return json::print(Value(json::rec(bg.sub(), "bought"))).text; }
};

// Buys the same row at two moments. Limited rows sell once a period, so the second answer tells
// whether both moments fall in one period.
TEST(BeastShop, WeeksStartOnMondayAndMonthsOnTheFirstInUtc) {
    struct Row {
        const char *what;
        int64_t id;
        double first, second;
        bool sold_out;
        const char *bought;
    };
    // A purchase is kept under the row's id and its period. Only the newest period's key remains
    // in the first and third rows, so the old one is dropped when the next is bought. Day 19785 is
    // a Sunday, and the week's number rises from 2826 to 2827 at the following midnight.
    const Row rows[] = {
        {"Sunday 23:59 and Monday 00:00", 2, 1709510340, 1709510400, false, R"({"2:w2827":1})"},
        {"two hours of one Sunday", 2, 1709503140, 1709510340, true, R"({"2:w2826":1})"},
        {"leap day's last second and March's first", 3, 1709251199, 1709251200, false, R"({"3:m2024-3":1})"},
        {"once stays sold out across months", 4, 1709251199, 1709251200 + 40 * 86400.0, true,
         R"({"4:once":1})"},
        {"a day's free item", 1, 1709510340 - 3600, 1709510340, true, R"({"1:d19785":1})"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        ShopGame shop(row.first);
        EXPECT_EQ(shop.buy(row.id), "Purchased.");
        // Only the clock moves between the two purchases.
        shop.bg.set_now(row.second);
        EXPECT_EQ(shop.buy(row.id), row.sold_out ? "Sold out for now." : "Purchased.");
        EXPECT_EQ(shop.bought(), row.bought);
    }
}

TEST(BeastShop, PaymentsAndWhatTheyBuy) {
    ShopGame shop(1709510340);
    test_support::AnalyticsRecorder analytics(shop.bg.g());
    EXPECT_EQ(shop.buy(2), "Purchased.");
    EXPECT_EQ(shop.diamonds(), 950);
    EXPECT_EQ(shop.bg.held("lure_wolf"), 2);
    EXPECT_EQ(analytics.events, std::vector<std::string>{"spend beast_shop 50"});
    // A beast bought with tokens, then its duplicate; unlimited rows sell on.
    EXPECT_EQ(shop.buy(3), "Purchased.");
    // The bought beast gets a full record with level, experience, awakening and copies.
    EXPECT_EQ(beasts::owned(shop.bg.g().state(), 6).size(), 4u);
    // The drake cost 10 of the 25 tokens; the three fruits after it take one each and leave 12.
    EXPECT_EQ(shop.bg.held("beast_tokens"), 15);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(shop.buy(5), "Purchased.");
    EXPECT_EQ(shop.bg.held("bubble_fruit"), 3);
    EXPECT_EQ(shop.buy(1), "Purchased.");
    // Only the 50 diamonds were reported as spent. Token purchases and the free row add no event.
    EXPECT_EQ(analytics.events.size(), 1u);

    shop.bg.f->rec = test_support::Recorded{};
    const std::string before = shop.bg.printed();
    const uint64_t rng = shop.bg.g().rng().state();
    expect_refused(shop.bg, beasts::buy(shop.bg.g(), 99), "Unknown item.", before, rng);
    json::rec_mut(shop.bg.g().state(), "wallets")["diamond"] = 4;
    // The diamonds were just edited, so the earlier print no longer fits and a new one is taken.
    // The generator's state can be kept, as no purchase draws from it.
    const std::string poor = shop.bg.printed();
    expect_refused(shop.bg, beasts::buy(shop.bg.g(), 4), "More Diamonds needed.", poor, rng);
    beasts::buy(shop.bg.g(), 5);
    shop.bg.f->rec = test_support::Recorded{};
    // Twelve tokens were left, the purchase above took one and these eleven take the rest, so the
    // next is refused for want of a single token.
    for (int i = 0; i < 11; ++i)
        beasts::buy(shop.bg.g(), 5);
    shop.bg.f->rec = test_support::Recorded{};
    const std::string spent = shop.bg.printed();
    expect_refused(shop.bg, beasts::buy(shop.bg.g(), 5), "Not enough beast tokens.", spent, rng);
}

TEST(BeastShop, AFailedSaveGivesTheDiamondsBackAndReportsNothing) {
    ShopGame shop(1709510340);
    GameState &g = shop.bg.g();
    test_support::AnalyticsRecorder analytics(g);
    // The fixture turns saving off, so it has to be turned on here for a purchase to reach the
    // disk at all.
    g.set_save_path(GameState::SAVE_FILE_NAME);
    g.set_auto_save_enabled(true);
    // A first save must succeed, which shows that the later failure comes from the fault set below
    // and not from the set-up.
    ASSERT_TRUE(json::flag(g.save_game(), "ok"));
    // Fails the write of the temporary file.
    shop.bg.f->faulty.fail_on(Op::Write, SavePaths(GameState::SAVE_FILE_NAME).tmp());
    const std::string before = shop.bg.printed();
    EXPECT_EQ(shop.buy(2), "Could not be saved. Nothing changed.");
    // The purchase had changed the diamonds, the lures and the purchase mark, and the whole state
    // must be back as it was.
    EXPECT_EQ(shop.bg.printed(), before);
    EXPECT_EQ(shop.diamonds(), 1000);
    // The spending may be reported only after the save has succeeded, since a report could not be
    // taken back.
    EXPECT_TRUE(analytics.events.empty());
}

// A scouting game owning the wolf, elk and an awakened bat, on the first day (from `day`) whose offers
// hold scout 2 (two beasts, 7,200 s, 21 fruit), with the slot it is in.
struct ScoutGame {
    BeastGame bg;
    int64_t day = 0;
    // Stays at -1 until the search finds the scout, which is also what keeps the search going.
    int64_t slot = -1;
    explicit ScoutGame(int64_t from_day = 19785) {
        // The bat's five awakenings are worth 10 % each, the 50 % that a run with it earns.
        bg.beasts(Dict{{"owned", Dict{{"1", record(1)}, {"2", record(1)}, {"3", record(1, 0, 5, 0)}}}});
        // A day offers only two of the three scouts, so the one wanted may be absent and later
        // days are tried.
        for (day = from_day; slot < 0; ++day) {
            const std::vector<int64_t> offers =
                beasts::scout_offers(fixture_content(), bg.g().state(), day * 86400);
            for (size_t i = 0; i < offers.size(); ++i)
                if (offers[i] == 2)
                    slot = int64_t(i);
        }
        // The loop steps forward once more after the day that matched, so that step is taken back.
        --day;
    }
    // Hours count from the start of the found day and may pass 24, which leads into the next one.
    void at(int64_t hours) { bg.set_now(double(day * 86400 + hours * 3600)); }
    std::string start(std::vector<int64_t> team) {
        return bg.message(beasts::scout_start(bg.g(), slot, team));
    }
    std::string claim() { return bg.message(beasts::scout_claim(bg.g(), slot)); }
};

TEST(BeastScouting, ARunClaimedTheNextDayFreesItsSlotAndOneClaimedTheSameDayRests) {
    ScoutGame next_day;
    // The run takes two hours, so a start at 23:00 ends at 1:00 on the next day. At midnight it is
    // still out and keeps its slot; at hour 25 it is due to the second.
    next_day.at(23);
    EXPECT_EQ(next_day.claim(), "Nothing to collect.");
    EXPECT_EQ(next_day.start({1, 3}), "Scouting.");
    EXPECT_EQ(next_day.start({1, 3}), "Already scouting.");
    next_day.at(24);
    EXPECT_EQ(next_day.claim(), "Still scouting.");
    next_day.at(25);
    // 21 fruit at 150 %: 31.5 rounds up.
    const Dict claimed = beasts::scout_claim(next_day.bg.g(), next_day.slot);
    EXPECT_EQ(next_day.bg.message(claimed), "+32 Bubble Fruit");
    EXPECT_EQ(json::whole(claimed, "fruit"), 32);
    EXPECT_EQ(next_day.bg.held("bubble_fruit"), 32);
    // A run claimed on a later day than it began leaves no marker, so the slot is free for that
    // day's offer.
    EXPECT_TRUE(
        beasts::scout_runs(fixture_content(), next_day.bg.g().state(), next_day.day * 86400 + 25 * 3600)
            .empty());

    ScoutGame same_day;
    same_day.at(1);
    // The team need not follow the order of the scout's list.
    EXPECT_EQ(same_day.start({2, 1}), "Scouting.");
    same_day.at(3);
    // Neither beast is awakened, so the plain 21 are paid.
    EXPECT_EQ(same_day.claim(), "+21 Bubble Fruit");
    // The slot keeps an entry after a claim on the same day. It pays nothing again, but it blocks
    // another start until the day is over.
    EXPECT_EQ(same_day.claim(), "Nothing to collect.");
    EXPECT_EQ(same_day.start({2, 1}), "Come back tomorrow.");
    const Dict runs =
        beasts::scout_runs(fixture_content(), same_day.bg.g().state(), same_day.day * 86400 + 3 * 3600);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_TRUE(beasts::scout_done(runs.begin()->value().get_object()));
    // Tomorrow the resting marker is gone.
    EXPECT_TRUE(
        beasts::scout_runs(fixture_content(), same_day.bg.g().state(), (same_day.day + 1) * 86400).empty());
}

TEST(BeastScouting, ATeamMustBeListedOwnedFreeAndOfTheScoutsSize) {
    ScoutGame sg;
    sg.at(2);
    // Replaces the fixture's beasts: the elk is listed by the scout but not owned, and the drake
    // is owned but not listed.
    sg.bg.beasts(Dict{{"owned", Dict{{"1", record(1)}, {"3", record(1)}, {"6", record(1)}}}});
    sg.bg.f->rec = test_support::Recorded{};
    const std::string before = sg.bg.printed();
    const uint64_t rng = sg.bg.g().rng().state();
    struct Row {
        const char *what;
        int64_t slot;
        std::vector<int64_t> team;
        const char *message;
    };
    // The scout sends two beasts from 1, 2 and 3. Apart from the one that is short, the teams have
    // the right size, so they are refused for their members. Slot 5 lies past the two offers.
    const Row rows[] = {
        {"no such offer", 5, {1, 2}, "No expedition."},
        {"one beast short", sg.slot, {1}, "Send 2 beasts."},
        {"a beast twice", sg.slot, {1, 1}, "Choose listed beasts that are free."},
        {"a beast not owned", sg.slot, {1, 2}, "Choose listed beasts that are free."},
        {"a beast not listed", sg.slot, {1, 6}, "Choose listed beasts that are free."},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        expect_refused(sg.bg, beasts::scout_start(sg.bg.g(), row.slot, row.team), row.message, before, rng);
    }
    // A beast away on another run is not free.
    const int64_t other = 1 - sg.slot;
    const std::vector<int64_t> offers =
        beasts::scout_offers(fixture_content(), sg.bg.g().state(), sg.day * 86400);
    ASSERT_EQ(offers.size(), 2u);
    const beasts::Scout *away = fixture_content().scout(offers[size_t(other)]);
    // Takes the first beasts on the other scout's list, as many as it sends. For either remaining
    // scout that is one beast, the wolf or the bat, and both are owned.
    std::vector<int64_t> team(away->beasts.begin(), away->beasts.begin() + away->count);
    ASSERT_EQ(sg.bg.message(beasts::scout_start(sg.bg.g(), other, team)), "Scouting.");
    // The second beast is whichever of the wolf and the bat stayed home. The team is then listed,
    // owned and of the right size, so only the absent beast can cause the refusal.
    EXPECT_EQ(sg.start({team.front(), team.front() == 1 ? 3 : 1}), "Choose listed beasts that are free.");
}

} // namespace

// Asks on plain saved states with a given time; no game is run.
TEST(BeastAttention, TheLairAsksForAFreeShopRowADueRunOrABeastThatCanAwaken) {
    const int64_t day = 19785;
    const int64_t now = day * 86400 + 12 * 3600;
    // Marks the free daily row as taken on this day. The rows about runs and awakening include it,
    // since otherwise the free item alone would call for attention.
    const Dict quiet_shop{{"1:d19785", 1}};
    // Builds a run in slot 0. An empty team stands for a slot that rests after its claim.
    auto run = [](List team, int64_t until) {
        return Dict{{"0", Dict{{"id", 1}, {"team", std::move(team)}, {"until", until}, {"fruit", 10}}}};
    };
    struct Row {
        const char *what;
        Dict sub;
        bool attention;
    };
    // Paid rows never call for attention: with the free one taken the answer is no, though the
    // others are unbought. A run counts as due from the very second of `until`, and one second
    // earlier it does not. Two copies meet the wolf's next step and one does not, while nine on a
    // fully awakened beast have no step to serve.
    const Row rows[] = {
        {"today's free whistle not taken", Dict{}, true},
        {"the free whistle taken today", Dict{{"bought", quiet_shop}}, false},
        {"the free whistle taken yesterday", Dict{{"bought", Dict{{"1:d19784", 1}}}}, true},
        {"a run due", Dict{{"bought", quiet_shop}, {"scout", Dict{{"runs", run(List{1}, now)}}}}, true},
        {"a run still out", Dict{{"bought", quiet_shop}, {"scout", Dict{{"runs", run(List{1}, now + 1)}}}},
         false},
        {"a slot resting after today's claim",
         Dict{{"bought", quiet_shop}, {"scout", Dict{{"runs", run(List{}, now - 60)}}}}, false},
        {"copies enough for the next step",
         Dict{{"bought", quiet_shop}, {"owned", Dict{{"1", record(1, 0, 0, 2)}}}}, true},
        {"one copy short", Dict{{"bought", quiet_shop}, {"owned", Dict{{"1", record(1, 0, 0, 1)}}}}, false},
        {"fully awakened", Dict{{"bought", quiet_shop}, {"owned", Dict{{"1", record(1, 0, 2, 9)}}}}, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(beasts::attention(fixture_content(), state_with(row.sub), now), row.attention);
    }
    // A state without the beasts' part must answer no, however high its stage, although the free
    // row is untaken there too.
    EXPECT_FALSE(beasts::attention(fixture_content(), Dict{{"highest_stage", 50}}, now)) << "no lair yet";
}
