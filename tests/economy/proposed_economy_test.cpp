// The draw economy over the shipped balance and level tables: quotes and packs, weapon and talisman
// draws with their summon levels, the free first weapon, relic draws and enhancement, and the ledger's
// check. Every refused or unsaved draw must leave the state, the wallet and the generator as they were.

#include "base/rng.h"
#include "economy_fixture.h"
#include "equipment/equipment_collection.h"
#include "shop/proposed_economy.h"
#include "support/analytics_recorder.h"

#include <gtest/gtest.h>

using namespace economy_test;
using Op = FaultyFileSystem::Op;
using test_support::put_phase;

namespace {

constexpr const char *TABLES = "data/economy/rea700_tables.json";
constexpr const char *BALANCE = "data/economy/economy_balance_v2.json";
constexpr int64_t CAP = ProposedEconomy::CAP;
const char *const RARITIES[] = {"Common", "Great", "Rare", "Epic", "Legendary", "Mythic"};

// The first summon level draws only Common pieces, every later one only Mythic pieces.
void two_tone_levels(fixture::Root &root) {
    List &levels = root.doc(TABLES)["gacha_levels"].as_array();
    // Every rarity is set to 0 before one is set to 100, so each row still sums to 100. The
    // content check refuses a level row with any other sum.
    for (size_t i = 0; i < levels.size(); ++i) {
        Dict &row = levels[i].as_object();
        for (const char *r : RARITIES)
            row[r] = 0.0;
        row[i == 0 ? "Common" : "Mythic"] = 100.0;
    }
}

// Turns a value into one comparable text with its keys in order. Whole states are compared this
// way before and after a call, and short lists against literals such as [11,33].
std::string economy_sorted(const Value &v) {
    return json::print_sorted(v, json::Reals::Canonical).text;
}

// A live reference into the game's state, so tests can write counters through it. It is fetched
// anew for each use, which keeps it from outliving a state that a draw has put back.
Dict &ledger(GameState &game) {
    return game.state()[ProposedEconomy::KEY].as_object();
}

// The number a draw must be handed back as proof of a current quote. A successful draw raises it
// by one, and a draw given another number is refused as stale.
int64_t sequence(GameState &game) {
    return json::whole(ledger(game), "sequence");
}

// Assigns the wallet directly, without a purchase or a save, so a test can choose the exact
// balance a price is held against.
void set_diamonds(GameState &game, int64_t n) {
    json::rec_mut(game.state(), "wallets")["diamond"] = n;
}

int64_t diamonds(GameState &game) {
    return json::whole(json::rec(game.state(), "wallets"), "diamond");
}

// Keeps the order of the draws and has one entry for each, duplicates included. The level-crossing
// test depends on that order to tell the first five draws from the rest.
std::vector<std::string> ids_of(const Dict &result) {
    std::vector<std::string> out;
    for (const Value &v : json::list(result, "ids"))
        out.emplace_back(v.get_string());
    return out;
}

// A generator state whose first roll of 0..1 is below (or not below) `edge`.
uint64_t seed_where(bool below, double edge) {
    // Returns the first match counting up from 1, and loops on when there is none, so edge has to
    // lie strictly between 0 and 1. The enhancement test hands the result to set_state, which must
    // leave a generator where Rng(s) starts.
    for (uint64_t s = 1;; ++s)
        if ((Rng(s).randf() < edge) == below)
            return s;
}

// A player who cleared stage 1: the weapon draws are open.
std::unique_ptr<GameState> player(EconomyGame &g) {
    // Stage 1 is also below the 10 that relic draws need, so tests of relic draws raise
    // highest_stage themselves.
    auto game = g.make();
    game->state()["highest_stage"] = 1;
    return game;
}

// Runs the economy's save check on any state, not just the game's own, so tests can pass edited
// copies. The reason comes back empty when the state is accepted.
bool check(const GameState &game, const Dict &state, std::string *reason = nullptr) {
    SaveCheck c;
    const bool ok = game.part<ProposedEconomy>().valid(state, c);
    if (reason)
        *reason = c.reason;
    return ok;
}

} // namespace

TEST(DrawEconomyContent, ShippedTablesLoadClean) {
    EconomyGame g;
    auto game = player(g);
    const ProposedEconomy &p = game->part<ProposedEconomy>();
    // The streamed front() is evaluated only when the expectation fails, which is when the list
    // has an entry to show.
    EXPECT_TRUE(p.content_errors().empty()) << p.content_errors().front();
    EXPECT_TRUE(game->content_errors().empty()) << game->content_errors().front();
    // The cumulative rewards need level 6 before 70,650 draws and level 7 at the repeat threshold.
    const Dict progress = p.summon_progress(0);
    // Entries count from 0 while the shown levels count from 1. Entry 7 is therefore the start of
    // what the preview calls Lv.8, the level it shows at 98150 draws.
    const List &starts = json::list(progress, "level_starts");
    // Stops the test here, because the checks below index up to entry 7.
    ASSERT_GE(starts.size(), 8u);
    EXPECT_LE(json::whole(starts[6]), 70650);
    EXPECT_GT(json::whole(starts[7]), 70650);
    EXPECT_LE(json::whole(starts[7]), 98150);
    double total = 0.0;
    for (double w : p.level_odds(0))
        total += w;
    // The odds are percents, not fractions, and their floating-point sum can miss 100 by a tiny
    // amount.
    EXPECT_NEAR(total, 100.0, 1e-9);
}

// Each row spoils one figure in the tables of its own game. The error must name the document, the
// path to the figure and the rule it breaks.
TEST(DrawEconomyContent, BrokenBalanceIsAStartUpError) {
    struct Row {
        const char *name;
        std::function<void(fixture::Root &)> tweak;
        const char *error;
    };
    const std::vector<Row> rows = {
        {"grade weights summing to 0",
         [](fixture::Root &r) {
             r.doc(BALANCE)["weapon"].as_object()["grade_weights"] = List{0, 0, 0, 0};
         },
         "data/economy/economy_balance_v2.json: weapon.grade_weights: must not sum to 0"},
        {"no training prices", [](fixture::Root &r) { r.doc(BALANCE)["training_prices_gold"] = List{}; },
         "data/economy/economy_balance_v2.json: training_prices_gold: is empty"},
        {"a level row off 100",
         [](fixture::Root &r) { r.doc(TABLES)["gacha_levels"].as_array()[3].as_object()["Common"] = 41.0; },
         "data/economy/rea700_tables.json: gacha_levels[3]: percents must sum to 100"},
        {"a label without its value",
         [](fixture::Root &r) {
             // The label is text into which the relic's value is put, so it needs a %s to mark the
             // place. "Eye" has none.
             r.doc(BALANCE)["relic"].as_object()["defs"].as_object()["relic_eye"].as_object()["label"] =
                 "Eye";
         },
         "data/economy/economy_balance_v2.json: relic.defs.relic_eye.label: must hold one %s"},
        {"a training price a text",
         [](fixture::Root &r) { r.doc(BALANCE)["training_prices_gold"].as_array()[1] = "a text"; },
         "data/economy/economy_balance_v2.json: training_prices_gold[1]: must be a whole number of at least "
         "0"},
        {"no balance document", [](fixture::Root &r) { r.files[BALANCE] = nullptr; },
         "data/economy/economy_balance_v2.json: file: missing"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EconomyGame g(false, row.tweak);
        auto game = player(g);
        const auto &errors = game->part<ProposedEconomy>().content_errors();
        // Looks for the expected error anywhere in the list, since one broken figure may lead to
        // further errors.
        EXPECT_NE(std::find(errors.begin(), errors.end(), row.error), errors.end())
            << (errors.empty() ? "no errors" : errors.front());
        // Start-up tells it: through the content database, or through the game when a document is missing.
        std::vector<std::string> told = g.data->errors;
        for (std::string &e : game->content_errors())
            told.push_back(std::move(e));
        // A count of 1 over both joined lists catches an error that start-up never tells and also
        // one told twice.
        EXPECT_EQ(std::count(told.begin(), told.end(), row.error), 1);
    }
    // What the broken figures still answer: no odds and free training.
    EconomyGame zero(false, [](fixture::Root &r) {
        // With weights that sum to 0 there is nothing to divide a rarity's percent by. The odds
        // have to come out as 0, and a not-a-number would fail the comparison below.
        r.doc(BALANCE)["weapon"].as_object()["grade_weights"] = List{0, 0, 0, 0};
        r.doc(BALANCE)["training_prices_gold"] = List{};
    });
    auto game = player(zero);
    for (double w : game->part<ProposedEconomy>().level_odds(2))
        EXPECT_EQ(w, 0.0);
    // With an empty price list there is no entry to read for any rank, so the answer must be 0 and
    // not a read past the end.
    EXPECT_EQ(game->part<ProposedEconomy>().training_cost_for_rank(3), 0);
}

TEST(DrawEconomyQuote, PackPricesDecideTheCounts) {
    struct Row {
        const char *name;
        Value bundles;
        const char *public_counts;
        const char *supported_counts;
    };
    // A pack is offered only when its price is a whole number above 0, so 0, 300.5 and the text
    // "300" each drop the 11 pack and leave the 33 pack. Counts 1 and 10 are always supported, but
    // become public only when there are no packs.
    const std::vector<Row> rows = {
        {"both packs", Dict{{"11", 300}, {"33", 850}}, "[11,33]", "[1,10,11,33]"},
        {"a free pack", Dict{{"11", 0}, {"33", 850}}, "[33]", "[1,10,33]"},
        {"a fractional price", Dict{{"11", 300.5}, {"33", 850}}, "[33]", "[1,10,33]"},
        {"a price as text", Dict{{"11", "300"}, {"33", 850}}, "[33]", "[1,10,33]"},
        {"no packs", nullptr, "[1,10]", "[1,10]"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EconomyGame g(false, [&](fixture::Root &r) {
            Dict &weapon = r.doc(BALANCE)["weapon"].as_object();
            // A null in the row means that the key itself is removed, which differs from an empty
            // or broken price table.
            if (row.bundles.is_null())
                weapon.erase("reference_bundles");
            else
                weapon["reference_bundles"] = row.bundles;
        });
        auto game = player(g);
        const Dict q = game->collection_summon_preview(1);
        EXPECT_EQ(economy_sorted(json::list(q, "public_counts")), row.public_counts);
        EXPECT_EQ(economy_sorted(json::list(q, "supported_counts")), row.supported_counts);
    }
    EconomyGame g;
    auto game = player(g);
    set_diamonds(*game, 100);
    struct Quote {
        int64_t count;
        const char *reason;
        const char *message;
        int64_t cost;
    };
    // Ten draws cost ten times the single price, 10 × 30 = 300, while 33 take the pack's own price
    // of 850 and not 990. A count that is not supported has no price, so its cost is 0.
    for (const Quote &q : std::vector<Quote>{{1, "", "", 30},
                                             {10, "funds", "Requires 300 Diamonds.", 300},
                                             {33, "funds", "Requires 850 Diamonds.", 850},
                                             {5, "invalid_count", "Choose an available summon pack.", 0}}) {
        SCOPED_TRACE(q.count);
        const Dict d = game->collection_summon_preview(q.count);
        EXPECT_EQ(json::text(d, "reason"), q.reason);
        EXPECT_EQ(json::text(d, "message"), q.message);
        EXPECT_EQ(json::whole(d, "cost"), q.cost);
        EXPECT_EQ(json::flag(d, "ok"), std::string(q.reason).empty());
    }
    // The player has cleared only stage 1 here, and the lock is answered before the 100 diamonds
    // matter.
    const Dict relic = game->relic_summon_preview(1);
    EXPECT_EQ(json::text(relic, "reason"), "locked");
    EXPECT_EQ(json::text(relic, "message"), "Clear Stage 10 to unlock this summon.");
    // Stage 10 itself opens it.
    game->state()["highest_stage"] = 9;
    EXPECT_TRUE(json::flag(game->relic_summon_preview(1), "locked"));
    game->state()["highest_stage"] = 10;
    EXPECT_FALSE(json::flag(game->relic_summon_preview(1), "locked"));
    game->state()["highest_stage"] = 1;
    // A count of 5 alone is refused as an unavailable pack. Getting the pending message instead
    // shows that a waiting reward is checked before the count.
    put_phase(game->combat(), "reward_pending");
    EXPECT_EQ(json::text(game->collection_summon_preview(5), "message"), "Save pending reward first.");
}

TEST(DrawEconomyPreview, TextsAndOddsOfTheSummonLevel) {
    EconomyGame g;
    auto game = player(g);
    Dict q = game->collection_summon_preview(10);
    EXPECT_EQ(json::text(q, "level_progress_text"), "Summon Lv.1 | 0 draws | Next level: 100 draws");
    EXPECT_EQ(
        json::text(q, "rules_text"),
        "Each draw rolls a rarity from the current summon level, then a grade within it (Grade 4/3/2/1 "
        "= 40/30/20/10%). The summon level rises with total draws and never resets; each draw in a pack "
        "uses the level it has reached. Draws grant collection copies; owned power applies once per "
        "discovered type.");
    EXPECT_EQ(json::whole(q, "max_level"), 8);
    // Grade positions 4/3/2/1 share a rarity's percent 40/30/20/10.
    const List &weights = json::list(q, "weights");
    // Six rarities with four grades each make 24 entries, ordered by rarity and then from grade 4
    // down to 1.
    ASSERT_EQ(weights.size(), 24u);
    // Common has 70 percent at the first level. Grade 4 takes 40% of it, 70 × 0.4 = 28, and grade
    // 1, at index 3, takes 10%, which is 7.
    EXPECT_DOUBLE_EQ(*json::number_of(weights[0]), 28.0);
    EXPECT_DOUBLE_EQ(*json::number_of(weights[3]), 7.0);
    const List &outcomes = json::list(q, "outcomes");
    ASSERT_EQ(outcomes.size(), 24u);
    const Dict &first = outcomes[0].as_object();
    EXPECT_EQ(json::text(first, "id"), "weapon_common_g4");
    EXPECT_EQ(json::text(first, "rarity"), "Common");
    EXPECT_EQ(json::whole(first, "grade"), 4);
    EXPECT_DOUBLE_EQ(json::num(first, "standard_percent"), 28.0);
    EXPECT_EQ(json::list(json::rec(q, "milestones"), "rows").size(), 8u);

    // Writing the total directly is enough, because the summon level is worked out from it and not
    // stored. At the last level the text loses its "Next level" part and next_level_draws is 0.
    ledger(*game)["weapon_draws"] = 98150;
    q = game->collection_summon_preview(10);
    EXPECT_EQ(json::text(q, "level_progress_text"), "Summon Lv.8 | 98150 draws");
    EXPECT_EQ(json::whole(q, "next_level_draws"), 0);
    // Talismans have their own draw total, so they are still at Lv.1 while weapons stand at 98150
    // draws.
    const Dict t = game->talisman_summon_preview(1);
    EXPECT_EQ(json::list(t, "ids")[0].as_string(), "accessory_common_g4");
    EXPECT_EQ(json::text(t, "level_progress_text"), "Summon Lv.1 | 0 draws | Next level: 100 draws");
}

TEST(DrawEconomyPreview, OutcomesAreKeptForAFrameAndFollowTheCollection) {
    EconomyGame g;
    auto game = player(g);
    const Dict first = game->collection_summon_preview(1);
    // Copies handed out are the caller's: changing one leaves the next preview alone.
    Dict mine = first;
    // Edits a copy of a copy. If previews shared their kept rows with the caller, the 99 would
    // turn up in the next preview.
    mine["outcomes"].as_array()[0].as_object()["copies"] = 99;
    EXPECT_EQ(economy_sorted(game->collection_summon_preview(10)["outcomes"]),
              economy_sorted(first.at("outcomes")));
    // A piece gained without a draw shows once the collection's revision moves.
    game->part<EquipmentCollection>().grant_copies(game->state(), "weapon_common_g4", 2);
    // Kept outcomes are rebuilt when this revision moves, so code that grants copies outside a
    // draw has to raise it or the preview goes on showing the old counts.
    EquipmentCollection::raise_revision(game->state());
    const Dict after = game->collection_summon_preview(1);
    // Row 0 is weapon_common_g4, the piece just granted, so it must show 2 copies and count as
    // discovered.
    EXPECT_EQ(json::whole(json::list(after, "outcomes")[0].as_object(), "copies"), 2);
    EXPECT_TRUE(json::flag(json::list(after, "outcomes")[0].as_object(), "discovered"));
    // The milestone table follows its sub-state within the frame; a new frame builds it anew.
    Dict sub{{"version", 1},
             {"revision", 4},
             {"weapon", List(8, Value(false))},
             {"accessory", List(8, Value(false))}};
    game->state()["reference_summon_milestones"] = sub;
    // The new sub-state shows without a frame change, so the kept table must be compared against
    // it on each preview.
    EXPECT_EQ(json::whole(json::rec(game->collection_summon_preview(1), "milestones"), "revision"), 4);
    const int64_t before =
        json::whole(json::rec(game->collection_summon_preview(1), "milestones"), "sequence");
    // The sequence alone does not rebuild the milestone table. Within the frame it goes on showing
    // the earlier number, and only advance_frame_serial brings in the 5 added here.
    ledger(*game)["sequence"] = before + 5;
    EXPECT_EQ(json::whole(json::rec(game->collection_summon_preview(1), "milestones"), "sequence"), before);
    game->advance_frame_serial();
    EXPECT_EQ(json::whole(json::rec(game->collection_summon_preview(1), "milestones"), "sequence"),
              before + 5);
}

TEST(DrawEconomyDraw, APackCrossingALevelRollsItsTailAtTheNewLevel) {
    EconomyGame g(false, two_tone_levels);
    auto game = player(g);
    test_support::AnalyticsRecorder analytics(*game);
    set_diamonds(*game, 1000);
    // Level 2 starts at 100 draws. The ten draws begin with totals 95 to 104, so the first five
    // roll at level 1 and the last five at level 2.
    ledger(*game)["weapon_draws"] = 95;
    const int64_t seq = sequence(*game);
    const Dict r = game->summon_collection_weapons(10, seq);
    ASSERT_TRUE(json::flag(r, "ok")) << json::text(r, "message");
    const std::vector<std::string> ids = ids_of(r);
    ASSERT_EQ(ids.size(), 10u);
    // With the two-tone tables the rarity in an id reveals the level used: indexes 0 to 4 must be
    // Common and 5 to 9 Mythic. A pack rolled wholly at its starting level would give ten Common
    // pieces.
    for (size_t i = 0; i < ids.size(); ++i)
        EXPECT_NE(ids[i].find(i < 5 ? "_common_" : "_mythic_"), std::string::npos) << i << " " << ids[i];
    EXPECT_EQ(json::text(r, "message"), "Weapons received.");
    EXPECT_EQ(json::whole(r, "cost"), 300);
    EXPECT_EQ(json::whole(r, "wallet"), 700);
    EXPECT_EQ(diamonds(*game), 700);
    EXPECT_EQ(json::whole(ledger(*game), "weapon_draws"), 105);
    EXPECT_EQ(sequence(*game), seq + 1);
    int64_t received = 0;
    // One row can stand for several copies of the same piece, so the counts are added up and not
    // the rows.
    for (const Value &row : json::list(r, "received"))
        received += json::whole(row.as_object(), "received");
    EXPECT_EQ(received, 10);
    // The pack is reported as a single spend of 300, not as ten spends of 30.
    EXPECT_EQ(analytics.events, std::vector<std::string>{"spend gear_summon 300"});
    // Draws carry no event of their own.
    EXPECT_TRUE(g.f->rec.events.empty());
}

// Rows give a setup, a quote and the one refusal expected. Where several reasons apply at once,
// the expected one shows which check comes first.
TEST(DrawEconomyDraw, RefusalsLeaveStateWalletAndGeneratorAlone) {
    struct Row {
        const char *name;
        std::function<void(GameState &)> setup;
        int64_t count;
        bool stale;
        bool free;
        const char *category;
        const char *reason;
        const char *message;
    };
    const std::vector<Row> rows = {
        {"a stale quote before every other refusal",
         [](GameState &g) {
             // No diamonds, a waiting reward and the unsupported count 7 would each refuse this
             // draw too, so "stale" can only be the answer if the sequence is checked first.
             set_diamonds(g, 0);
             put_phase(g.combat(), "reward_pending");
         },
         7, true, false, "weapon", "stale", "The summon quote changed. Review it and try again."},
        {"too few diamonds", [](GameState &g) { set_diamonds(g, 299); }, 10, false, false, "weapon", "funds",
         "Requires 300 Diamonds."},
        {"a free talisman draw while a reward waits",
         [](GameState &g) { put_phase(g.combat(), "reward_pending"); }, 1, false, true, "accessory",
         "pending", "Save pending reward first."},
        {"a pack nobody sells", [](GameState &g) { set_diamonds(g, 10000); }, 12, false, false, "weapon",
         "invalid_count", "Choose an available summon pack."},
        {"a copy limit inside the pack",
         [](GameState &g) {
             // No draws have been made, so all ten rolls are Common, and all four Common grades
             // are already full. The 1000 diamonds cover the price of 300, which rules out a
             // refusal for funds.
             set_diamonds(g, 1000);
             for (const char *id :
                  {"weapon_common_g4", "weapon_common_g3", "weapon_common_g2", "weapon_common_g1"})
                 g.part<EquipmentCollection>().grant_copies(g.state(), id, CAP);
         },
         10, false, false, "weapon", "capacity",
         "This collection has reached its copy limit. Your Diamonds are unchanged."},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EconomyGame g(false, two_tone_levels);
        auto game = player(g);
        test_support::AnalyticsRecorder analytics(*game);
        row.setup(*game);
        // Taken after the setup, so the wallet and copies it wrote belong to the state that must
        // survive.
        const std::string before = economy_sorted(game->state().view());
        const uint64_t rng = game->rng().state();
        // A stale row asks with a number one above the current one; the others use the current
        // number.
        const int64_t seq = sequence(*game) + (row.stale ? 1 : 0);
        // Accessory rows call draw_weapon directly in order to pass the free flag. Weapon rows go
        // through the game's own call and leave that column unused.
        const Dict r = std::string(row.category) == "accessory"
                           ? game->part<ProposedEconomy>().draw_weapon(*game, row.count, seq, "accessory", row.free)
                           : game->summon_collection_weapons(row.count, seq);
        EXPECT_FALSE(json::flag(r, "ok"));
        EXPECT_EQ(json::text(r, "reason"), row.reason);
        EXPECT_EQ(json::text(r, "message"), row.message);
        EXPECT_EQ(economy_sorted(game->state().view()), before);
        // The generator must be where it was however far the draw had got, or a refused draw would
        // change what the next one gives.
        EXPECT_EQ(game->rng().state(), rng);
        EXPECT_TRUE(analytics.events.empty());
    }
}

TEST(DrawEconomyDraw, AnUnsavedDrawGivesEverythingBack) {
    EconomyGame g;
    auto game = player(g);
    test_support::AnalyticsRecorder analytics(*game);
    set_diamonds(*game, 1000);
    const std::string before = economy_sorted(game->state().view());
    const uint64_t rng = game->rng().state();
    // Breaks the write of the temporary save file, so the draw itself can succeed and only the
    // saving fails. Everything taken and given by then has to be undone.
    g.f->faulty.fail_on(Op::Write, std::string(GameState::SAVE_FILE_NAME) + ".tmp");
    const Dict r = game->summon_collection_weapons(11, sequence(*game));
    EXPECT_FALSE(json::flag(r, "ok"));
    EXPECT_EQ(json::text(r, "reason"), "save");
    EXPECT_EQ(json::text(r, "message"),
              "The summon could not be saved. Your Diamonds and rewards are unchanged.");
    EXPECT_EQ(economy_sorted(game->state().view()), before);
    EXPECT_EQ(game->rng().state(), rng);
    EXPECT_TRUE(analytics.events.empty());
    // Once the disk works again the same quote goes through.
    g.f->faulty.clear();
    // The failed draw must not have used up the sequence, so the quote is still current and is
    // accepted. Eleven draws cost 300 here, the pack's price and not 11 × 30.
    const Dict again = game->summon_collection_weapons(11, sequence(*game));
    ASSERT_TRUE(json::flag(again, "ok"));
    EXPECT_EQ(json::whole(again, "cost"), 300);
    EXPECT_EQ(ids_of(again).size(), 11u);
}

TEST(DrawEconomyDraw, TalismansGoToTheirOwnCounter) {
    EconomyGame g(false, two_tone_levels);
    auto game = player(g);
    // Exactly the price of one draw, to show that the funds check refuses only a balance below the
    // price.
    set_diamonds(*game, 30);
    const Dict r = game->summon_collection_talismans(1, sequence(*game));
    ASSERT_TRUE(json::flag(r, "ok"));
    EXPECT_EQ(json::text(r, "message"), "Talismans received.");
    EXPECT_TRUE(ids_of(r)[0].starts_with("accessory_common_"));
    EXPECT_EQ(json::whole(ledger(*game), "accessory_draws"), 1);
    EXPECT_EQ(json::whole(ledger(*game), "weapon_draws"), 0);
    EXPECT_EQ(EquipmentCollection::owned_copies(game->state(), ids_of(r)[0]), 1);
    EXPECT_EQ(diamonds(*game), 0) << "the price met exactly is paid";
}

// The free first weapon is a fixed piece, not a roll, so the generator stays where it was and the
// id is known beforehand.
TEST(DrawEconomyFreeFirst, TheRareBladeIsGivenOnce) {
    EconomyGame g;
    auto game = player(g);
    ASSERT_TRUE(game->free_first_weapon_available());
    // A waiting reward blocks ordinary draws, even a free talisman, but must not block this one.
    put_phase(game->combat(), "reward_pending");
    const uint64_t rng = game->rng().state();
    const Dict r = game->summon_free_first_weapon();
    ASSERT_TRUE(json::flag(r, "ok")) << json::text(r, "message");
    EXPECT_EQ(json::text(r, "message"), "Weapons received.");
    EXPECT_TRUE(json::flag(r, "free_first"));
    EXPECT_EQ(json::whole(r, "cost"), 0);
    EXPECT_EQ(ids_of(r), std::vector<std::string>{"weapon_rare_g4"});
    EXPECT_EQ(EquipmentCollection::owned_copies(game->state(), "weapon_rare_g4"), 1);
    EXPECT_EQ(game->rng().state(), rng);
    EXPECT_FALSE(game->free_first_weapon_available());
    // The refusal has its own reason, "used", and the copy count read below must stay at 1.
    const Dict again = game->summon_free_first_weapon();
    EXPECT_EQ(json::text(again, "reason"), "used");
    EXPECT_EQ(json::text(again, "message"), "Your free summon is already used.");
    EXPECT_EQ(EquipmentCollection::owned_copies(game->state(), "weapon_rare_g4"), 1);
}

TEST(DrawEconomyFreeFirst, PlayersPastTheStartNeverSeeIt) {
    EconomyGame g;
    auto game = player(g);
    struct Row {
        const char *name;
        Dict ledger;
        int64_t highest;
        bool used;
    };
    // These ledgers lack free_first_draw_used, and ensure has to decide it from what they hold.
    // Earlier weapon draws or a highest stage above 5 mark it as used; stage 5 itself still leaves
    // it open.
    const std::vector<Row> rows = {
        {"weapons drawn before the flag", Dict{{"version", 1}, {"weapon_draws", 3}}, 0, true},
        {"past stage 5", Dict{{"version", 1}, {"weapon_draws", 0}}, 6, true},
        {"a new player", Dict{{"version", 1}, {"weapon_draws", 0}}, 5, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row works on its own copy, so the flag that ensure writes for one row cannot carry
        // over to the next.
        Dict state = game->state();
        state[ProposedEconomy::KEY] = row.ledger;
        state["highest_stage"] = row.highest;
        game->part<ProposedEconomy>().ensure(state);
        EXPECT_EQ(json::flag(json::rec(state, ProposedEconomy::KEY), "free_first_draw_used"), row.used);
        // accessory_draws is missing from the rows as well, and ensure fills it with 0.
        EXPECT_EQ(json::whole(json::rec(state, ProposedEconomy::KEY), "accessory_draws"), 0);
    }
}

TEST(DrawEconomyRelics, AFreeDrawNeedsNoDiamonds) {
    EconomyGame g;
    auto game = player(g);
    test_support::AnalyticsRecorder analytics(*game);
    game->state()["highest_stage"] = 10;
    set_diamonds(*game, 0);
    // With no diamonds the paid draw is refused for funds, which shows that the free flag is what
    // lets the next call through.
    const Dict paid = game->summon_relics(1, sequence(*game));
    EXPECT_EQ(json::text(paid, "reason"), "funds");
    const Dict r = game->summon_relics(1, sequence(*game), true);
    ASSERT_TRUE(json::flag(r, "ok")) << json::text(r, "message");
    EXPECT_EQ(json::text(r, "message"), "Relics received.");
    EXPECT_EQ(json::whole(r, "cost"), 0);
    EXPECT_EQ(diamonds(*game), 0);
    const std::string id = ids_of(r)[0];
    const Dict &row = json::rec(json::rec(ledger(*game), "relics"), id);
    // The first copy unlocks the relic at level 1 and stays in the copy count, so one copy means
    // no spare.
    EXPECT_EQ(json::whole(row, "copies"), 1);
    EXPECT_EQ(json::whole(row, "level"), 1);
    const Dict &received = json::list(r, "received")[0].as_object();
    EXPECT_EQ(json::whole(received, "received"), 1);
    EXPECT_EQ(json::text(received, "name"), game->part<ProposedEconomy>().relic_name(id));
    EXPECT_TRUE(analytics.events.empty()) << "a free draw spends nothing";
    const Dict preview = game->relic_summon_preview(11);
    EXPECT_EQ(json::text(preview, "rules_text"),
              "All 3 relics have the same summon chance. Effects are passive; no slot is needed. The first "
              "copy unlocks a relic; each spare copy is one enhance attempt.");
    // Each of the three relics has an equal share, 100 / 3 percent.
    EXPECT_NEAR(json::num(preview, "identity_percent"), 100.0 / 3.0, 1e-12);
    EXPECT_EQ(json::list(preview, "catalog").size(), 3u);
}

TEST(DrawEconomyRelics, SuccessChanceFallsToItsFloor) {
    EconomyGame g;
    auto game = player(g);
    const ProposedEconomy &p = game->part<ProposedEconomy>();
    // The chance falls by 1.678 for each level: 98.322 at level 1 and 83.22 at level 10. At level
    // 54 it would be 9.388, so the floor of 10 takes over and holds from there on.
    for (auto [level, rate] : std::vector<std::pair<int64_t, double>>{
             {0, 100.0}, {1, 98.322}, {10, 83.22}, {54, 10.0}, {200, 10.0}}) {
        SCOPED_TRACE(level);
        EXPECT_NEAR(p.relic_success(level), rate, 1e-9);
    }
}

TEST(DrawEconomyRelics, EnhancingSpendsACopyWhateverTheOutcome) {
    struct Row {
        int64_t level;
        double rate;
    };
    // The first step, and the last one below the cap of 50.
    for (const Row &at : {Row{1, 98.322}, Row{49, 17.778}}) {
        for (bool wins : {true, false}) {
            SCOPED_TRACE(std::to_string(at.level) + (wins ? " success" : " resisted"));
            EconomyGame g;
            auto game = player(g);
            game->part<ProposedEconomy>().ensure(game->state());
            // Written over the ledger after ensure has made its relics record. Two copies leave
            // one spare, enough for a single attempt.
            json::rec_mut(ledger(*game), "relics")["relic_cinder"] =
                Dict{{"copies", 2}, {"xp", 0}, {"level", at.level}};
            // Picks a generator state whose first roll lies on the wanted side of the rate, for
            // example below 0.98322 for a success at level 1. This works only while relic_enhance
            // decides the outcome with its first roll.
            game->rng().set_state(seed_where(wins, at.rate / 100.0));
            const Dict r = game->part<ProposedEconomy>().relic_enhance(*game, "relic_cinder");
            // "ok" says that the attempt took place, not that it worked; the outcome is in
            // "success". A resisted attempt therefore still announces its message and one change.
            ASSERT_TRUE(json::flag(r, "ok"));
            EXPECT_EQ(json::flag(r, "success"), wins);
            EXPECT_NEAR(json::num(r, "rate"), at.rate, 1e-9);
            const std::string won = "Success! Lv." + std::to_string(at.level + 1);
            EXPECT_EQ(json::text(r, "message"), wins ? won : "The relic resisted.");
            EXPECT_EQ(g.f->rec.events, std::vector<std::string>{json::text(r, "message")});
            EXPECT_EQ(g.f->rec.changed, 1);
            const Dict &row = json::rec(json::rec(ledger(*game), "relics"), "relic_cinder");
            // Both outcomes take the count from 2 to 1, and only the level depends on the roll.
            EXPECT_EQ(json::whole(row, "copies"), 1);
            EXPECT_EQ(json::whole(row, "level"), wins ? at.level + 1 : at.level);
        }
    }
}

TEST(DrawEconomyRelics, EnhancementRefusals) {
    struct Row {
        const char *id;
        Dict row;
        const char *message;
    };
    // The last row has eight spare copies, so only its level of 50 can refuse it. The second has a
    // single copy, and that one keeps the relic unlocked and cannot be spent.
    const std::vector<Row> rows = {
        {"relic_moon", Dict{{"copies", 5}, {"xp", 0}, {"level", 1}}, "Unknown relic."},
        {"relic_cinder", Dict{{"copies", 1}, {"xp", 0}, {"level", 1}}, "Needs a spare copy of this relic."},
        {"relic_cinder", Dict{{"copies", 9}, {"xp", 0}, {"level", 50}},
         "This relic is at its highest level."},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.message);
        EconomyGame g;
        auto game = player(g);
        game->part<ProposedEconomy>().ensure(game->state());
        // The record always goes under relic_cinder. The first row asks for relic_moon, so its
        // five copies must not help.
        json::rec_mut(ledger(*game), "relics")["relic_cinder"] = row.row;
        const std::string before = economy_sorted(game->state().view());
        const Dict r = game->part<ProposedEconomy>().relic_enhance(*game, row.id);
        EXPECT_FALSE(json::flag(r, "ok"));
        EXPECT_EQ(json::text(r, "message"), row.message);
        EXPECT_EQ(economy_sorted(game->state().view()), before);
    }
}

TEST(DrawEconomyRelics, ValuesLabelsAndPercents) {
    EconomyGame g(false, [](fixture::Root &r) {
        Dict &defs = r.doc(BALANCE)["relic"].as_object()["defs"].as_object();
        // Fixed bands make the expected values below independent of the shipped ones for this
        // relic.
        defs["relic_cinder"].as_object()["bands"] = List{1.0, 1.2, 1.5};
    });
    auto game = player(g);
    const ProposedEconomy &p = game->part<ProposedEconomy>();
    struct Value_ {
        const char *id;
        int64_t level;
        double value;
    };
    // The value is level × 0.5 × the band's factor. Level 9 gives 9 × 0.5 × 1.0 = 4.5, level 10
    // gives 10 × 0.5 × 1.2 = 6.0, and level 25 gives 25 × 0.5 × 1.5 = 18.75. Level 0 and an
    // unknown id both give 0.
    for (const Value_ &v : std::vector<Value_>{{"relic_cinder", 25, 18.75},
                                               {"relic_cinder", 9, 4.5},
                                               {"relic_cinder", 10, 6.0},
                                               {"relic_cinder", 0, 0.0},
                                               {"relic_nothing", 5, 0.0}}) {
        SCOPED_TRACE(std::string(v.id) + " " + std::to_string(v.level));
        EXPECT_NEAR(p.relic_value(v.id, v.level), v.value, 1e-12);
    }
    // Values are shown with one decimal, so 12.345 becomes "12.3". Sizes below 0.1 other than 0
    // keep their further digits, since one decimal would turn 0.004 into "0.0" and hide the
    // effect.
    for (auto [value, text] : std::vector<std::pair<double, const char *>>{{0.05, "0.05"},
                                                                           {0.004, "0.004"},
                                                                           {0.0, "0.0"},
                                                                           {0.1, "0.1"},
                                                                           {12.345, "12.3"},
                                                                           {-0.02, "-0.02"}}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ProposedEconomy::_relic_pct(value), text);
    }
    game->part<ProposedEconomy>().ensure(game->state());
    Dict &relics = json::rec_mut(ledger(*game), "relics");
    relics["relic_cinder"] = Dict{{"copies", 3}, {"xp", 0}, {"level", 9}};
    relics["relic_eye"] = Dict{{"copies", 1}, {"xp", 0}, {"level", 2}};
    const Dict cinder = p.relic_catalog_row(*game, "relic_cinder");
    EXPECT_EQ(json::text(cinder, "effect_label"), "Attack +4.5%");
    // The next value is the whole effect at level 10, not the gain. It also steps into the second
    // band there, which is why it rises by 1.5 and not by 0.5.
    EXPECT_EQ(json::text(cinder, "next_value"), "+6.0%");
    EXPECT_EQ(json::whole(cinder, "spares"), 2);
    EXPECT_EQ(json::whole(cinder, "level_cap"), 50);
    EXPECT_FALSE(json::flag(cinder, "uncapped"));
    const Dict eye = p.relic_catalog_row(*game, "relic_eye");
    EXPECT_EQ(json::text(eye, "name"), "Watcher's Eye");
    // The label is in percent: level 2 gives 4.0 and level 3 would give 6.0.
    EXPECT_EQ(json::text(eye, "effect_label"), "Critical damage +4.0%");
    EXPECT_EQ(json::text(eye, "next_value"), "+6.0%");
    EXPECT_EQ(json::whole(eye, "spares"), 0);
    const Dict bonuses = p.relic_bonuses(game->state());
    EXPECT_NEAR(json::num(bonuses, "attack_percent"), 4.5, 1e-12);
    // Critical damage is added to a multiplier, so its 4.0 percent is handed out as 0.04, while
    // attack_percent stays in percent as 4.5.
    EXPECT_NEAR(json::num(bonuses, "crit_multiplier"), 0.04, 1e-12);
    EXPECT_EQ(json::num(bonuses, "health_percent"), 0.0);
    // A legacy run's result raises its relic.
    game->state()["heros_legacy"] = Dict{{"results", Dict{{"relic_cinder", 50}}}};
    // The stored result of 50 raises the relic's value by half: 4.5 × 1.5 = 6.75.
    EXPECT_NEAR(json::num(p.relic_bonuses(game->state()), "attack_percent"), 6.75, 1e-12);
}

TEST(DrawEconomyLedger, SavedLedgerRules) {
    EconomyGame g;
    auto game = player(g);
    struct Row {
        const char *name;
        std::function<void(Dict &)> edit;
        bool ok;
        const char *reason;
    };
    // A missing ledger is accepted, but one that is there must have the right version, every
    // counter and only known relics. Limits are tested on both sides: 1e12 passes and 1e12 + 1
    // does not, relic level 50 passes and 51 does not.
    const std::vector<Row> rows = {
        {"the ledger of a new game", [](Dict &) {}, true, ""},
        {"no ledger", [](Dict &s) { s.erase(ProposedEconomy::KEY); }, true, ""},
        {"another version", [](Dict &s) { s[ProposedEconomy::KEY].as_object()["version"] = 2; }, false,
         "economy_balance_v2: needs version 1"},
        {"a fractional draw count",
         [](Dict &s) { s[ProposedEconomy::KEY].as_object()["weapon_draws"] = 2.5; }, false,
         "economy_balance_v2: weapon_draws must be a whole number from 0 to 1e12"},
        {"kills past the cap",
         [](Dict &s) { s[ProposedEconomy::KEY].as_object()["normal_kills"] = 1e12 + 1; }, false,
         "economy_balance_v2: normal_kills must be a whole number from 0 to 1e12"},
        {"a missing counter", [](Dict &s) { s[ProposedEconomy::KEY].as_object().erase("relic_pity"); }, false,
         "economy_balance_v2: relic_pity must be a whole number from 0 to 1e12"},
        {"an unknown relic",
         [](Dict &s) {
             // The record itself is well formed, so the unknown id is the only thing left to
             // refuse.
             json::rec_mut(s[ProposedEconomy::KEY].as_object(), "relics")["relic_moon"] =
                 Dict{{"copies", 1}, {"xp", 0}, {"level", 1}};
         },
         false, "economy_balance_v2: relics.relic_moon is not a relic"},
        {"a relic above its cap",
         [](Dict &s) {
             json::rec_mut(s[ProposedEconomy::KEY].as_object(), "relics")["relic_eye"] =
                 Dict{{"copies", 1}, {"xp", 0}, {"level", 51}};
         },
         false, "economy_balance_v2: relics.relic_eye is above the relic cap"},
        {"a relic at its cap",
         [](Dict &s) {
             json::rec_mut(s[ProposedEconomy::KEY].as_object(), "relics")["relic_eye"] =
                 Dict{{"copies", 1}, {"xp", 0}, {"level", 50}};
         },
         true, ""},
        {"counters at the cap", [](Dict &s) { s[ProposedEconomy::KEY].as_object()["normal_kills"] = 1e12; },
         true, ""},
        {"a broken milestone record",
         [](Dict &s) {
             // The weapon list has 7 flags, one short of the 8 summon levels. This record lies
             // outside the ledger, yet the same check covers it.
             s["reference_summon_milestones"] = Dict{{"version", 1},
                                                     {"revision", 0},
                                                     {"weapon", List(7, Value(false))},
                                                     {"accessory", List(8, Value(false))}};
         },
         false, "reference_summon_milestones: weapon must hold 8 flags"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The edit is made on a copy, so the game stays valid and the rows do not affect each
        // other.
        Dict state = game->state();
        row.edit(state);
        std::string reason;
        EXPECT_EQ(check(*game, state, &reason), row.ok);
        EXPECT_EQ(reason, row.reason);
    }
}

TEST(DrawEconomyOther, TrainingAndOfflineFigures) {
    EconomyGame g;
    auto game = player(g);
    const ProposedEconomy &p = game->part<ProposedEconomy>();
    EXPECT_EQ(p.training_cost_for_rank(0), 100);
    // A negative rank is priced like rank 0.
    EXPECT_EQ(p.training_cost_for_rank(-4), 100);
    EXPECT_EQ(p.training_cost_for_rank(1000), 8745);
    const Dict none = p.offline_reference(0);
    // Stage 0 means that nothing is cleared yet, which is told apart from a cleared stage without
    // a reference row, such as 7. Callers can tell the cases by "source".
    EXPECT_EQ(json::text(none, "source"), "no_clear");
    EXPECT_EQ(json::text(p.offline_reference(7), "source"), "missing_reference");
    const Dict ten = p.offline_reference(10, 0.5);
    EXPECT_EQ(json::text(ten, "source"), "reference");
    EXPECT_DOUBLE_EQ(json::num(ten, "gold_per_second"), 4.5);
    EXPECT_DOUBLE_EQ(json::num(ten, "xp_per_second"), 3.0);
    EXPECT_EQ(json::whole(ten, "stage"), 10);
    // The spawn count of -2 must add nothing, which leaves 6 + 4 = 10 kills. Were it subtracted, 8
    // kills would give 12 a minute instead of 15.
    const Dict row{{"waves", List{Dict{{"spawns", List{Dict{{"count", 6}}, Dict{{"count", -2}}}}},
                                  Dict{{"spawns", List{Dict{{"count", 4}}}}}}},
                   {"reference_clear_seconds", 40}};
    // 10 kills × 2 Soul Splinters × 60 s × 0.5 / 40 s.
    EXPECT_EQ(p.offline_cubes_per_minute(row, 2.0, 0.5), 15);
    EXPECT_EQ(p.offline_cubes_per_minute(row, 0.0, 0.5), 0);
    // An empty row has neither waves nor a clear time. The answer must be 0, without dividing by
    // the missing time.
    EXPECT_EQ(p.offline_cubes_per_minute(Dict{}, 2.0, 0.5), 0);
    // A negative factor would give -30 by the same formula, so the result is held at 0 and cannot
    // take anything from the player.
    EXPECT_EQ(p.offline_cubes_per_minute(row, 2.0, -1.0), 0);
}
