// Skill cards over the combat test catalogue with one skill of every rarity: the rarity table, the
// upgrade quote and its refusals, prices, summons with their rollbacks, the field chest, the saved
// sub-state's check and the card rules' loader.

#include "save/save_paths.h"
#include "skills/skill_progression.h"
#include "skills/skill_rarity.h"
#include "support/advert_host.h"
#include "support/analytics_recorder.h"
#include "support/skill_content.h"

#include <gtest/gtest.h>

#include <map>

using namespace test_support;
namespace sp = skill_progression;

namespace {

using Op = FaultyFileSystem::Op;

// One catalogue row per rarity; the others keep a name the table does not list.
const std::map<std::string, std::string> RARITIES = {{"skill_a", "Common"},        {"skill_bolt", "Great"},
                                                     {"skill_cap", "Rare"},        {"skill_count", "Epic"},
                                                     {"skill_rally", "Legendary"}, {"skill_delay", "Mythic"},
                                                     {"skill_vigor", "Immortal"}};

// Lists inside a step and under base are indexed by grade, Common first. Steps are keyed by level,
// which is rank minus one: a Great skill at rank 3 is at level 2, so the second card step applies
// and costs 4. The price factor turns to 2 at level 3, so Great jade goes from 20 to 40 at rank 4.
Dict priced_rules() {
    return Dict{{"level_cap", 5},
                {"card_cost",
                 Dict{{"steps", List{List{0, List{1, 2, 3, 4, 5, 6}}, List{2, List{2, 4, 6, 8, 10, 12}}}}}},
                {"price", Dict{{"base", List{10, 20, 30, 40, 50, 60}},
                               {"factor_steps", List{List{0, 1}, List{3, 2}}}}}};
}

// A development game (so the failing commit switch is honoured) over the skill catalogue.
struct CardGame {
    // Rarities and rules have to be patched into the root before it is written and packed, because
    // both the content database and the fixture are built from that pack. An id left out of the
    // map keeps its row as it was, which is how tests empty a rarity.
    explicit CardGame(Dict rules = priced_rules(), std::map<std::string, std::string> rarities = RARITIES) {
        combat_content(root);
        skill_catalogue(root);
        Dict &doc = root.doc("data/combat/catalogue_skills_v1.json");
        for (Value &row : doc["skills"].as_array()) {
            Dict &r = row.as_object();
            if (auto it = rarities.find(std::string(r["id"].as_string())); it != rarities.end())
                r["rarity"] = it->second;
        }
        // Empty rules mean "leave the catalogue's rules alone", not "clear them"; tests pass
        // Dict{} to get unpriced behaviour.
        if (!rules.empty())
            doc["rules"] = std::move(rules);
        root.write();
        data = std::make_shared<const ContentDB>(root.pack());
        f = std::make_unique<GameFixture>(nullptr, &root.pack());
        // Set before the game is built from these services; the failing commit in the upgrade test
        // depends on it.
        f->services.development = true;
        game = std::make_unique<GameState>(f->services, data);
        f->watch(*game);
        game->set_save_path("");
        // Off by default, so a test that needs real writes, such as the failing save, has to call
        // saving_on() first.
        game->set_auto_save_enabled(false);
        game->new_game();
        // Summons are refused with "Clear Stage 1" while this is 0, so each game starts just past
        // that gate.
        game->state()["highest_stage"] = 1;
        // Seeded after new_game(), so whatever that does to the generator cannot shift the
        // recorded draw sequence.
        game->rng().set_state(20270101);
        // Drops what was recorded during setup; tests that look at events see only their own.
        f->rec = Recorded{};
    }
    GameState &g() { return *game; }
    // Writes the rank straight into the state with no check against the cap or the catalogue, so a
    // test can place a skill at its maximum level directly.
    void learn(const std::string &id, int64_t rank) { g().state().rec_mut("skill_ranks")[id] = rank; }
    // Sets the spare cards held for a skill. Having cards does not make the skill learned; that
    // depends on skill_ranks alone.
    void cards(const std::string &id, int64_t n) {
        json::rec_mut(g().state().rec_mut("skill_acquisition"), "cards")[id] = n;
    }
    int64_t cards_of(const std::string &id) {
        return json::whole(json::rec(json::rec(g().state(), "skill_acquisition"), "cards"), id);
    }
    // Replaces the whole record, so a currency that is not named is gone rather than kept at its
    // old amount.
    void wallets(Dict w) { g().state()["wallets"] = std::move(w); }
    int64_t wallet(const char *id) { return json::whole(json::rec(g().state(), "wallets"), id); }
    void saving_on() {
        g().set_save_path(GameState::SAVE_FILE_NAME);
        g().set_auto_save_enabled(true);
    }
    // The whole state as text. Comparing it before and after a call proves that a refusal or
    // rollback left no field changed, including ones the test does not name. The generator is
    // compared separately.
    std::string printed() { return json::print(Value(g().state().view())).text; }

    // Members are destroyed in reverse order, so the game goes first, before the fixture whose
    // services it was built from and the root whose pack that fixture was given. Keep this order
    // when adding members.
    fixture::Root root;
    std::shared_ptr<const ContentDB> data;
    std::unique_ptr<GameFixture> f;
    std::unique_ptr<GameState> game;
};

} // namespace

TEST(SkillRarity, EveryTierAndAnUnknownName) {
    struct Row {
        const char *name;
        int tier;
        const char *shown;
        uint32_t color;
        double duration, low;
        // The one value that tells a real Common from a name that merely fell back to tier 0.
        bool listed;
    };
    const Row rows[] = {
        {"Common", 0, "Common", 0xb7b8b3, 0.70, 0.45, true},
        {"Great", 1, "Great", 0x51ba89, 0.92, 0.53, true},
        {"Rare", 2, "Rare", 0xd49a4c, 1.14, 0.61, true},
        {"Epic", 3, "Epic", 0xad6fdb, 1.36, 0.69, true},
        {"Legendary", 4, "Legendary", 0xdd6556, 1.58, 0.77, true},
        {"Mythic", 5, "Mythic", 0x67d6de, 1.80, 0.85, true},
        {"Immortal", 6, "Deathless", 0xe6cf78, 2.02, 0.93, true},
        {"immortal", 0, "immortal", 0xb7b8b3, 0.70, 0.45, false},
        {"Shiny", 0, "Shiny", 0xb7b8b3, 0.70, 0.45, false},
        {"", 0, "", 0xb7b8b3, 0.70, 0.45, false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(skill_rarity::tier(r.name), r.tier);
        EXPECT_EQ(skill_rarity::display(r.name), r.shown);
        EXPECT_EQ(skill_rarity::color(r.name), r.color);
        EXPECT_NEAR(skill_rarity::duration(r.name), r.duration, 1e-9);
        EXPECT_NEAR(skill_rarity::duration(r.name, true), r.low, 1e-9);
        EXPECT_EQ(skill_rarity::listed(r.name), r.listed);
    }
}

TEST(SkillCards, QuoteRefusesInOrder) {
    CardGame cg;
    GameState &g = cg.g();
    // Every refusal holds at first; each row mends the one before it.
    g.state()[sp::KEY] =
        Dict{{"version", 1}, {"revision", sp::CAP - 2}, {"leaves", 0}, {"draws", 0}, {"pity", 0}};
    // Replaces all wallets with zero jade; the row that mends this gives exactly 40, showing that
    // the exact price is enough.
    cg.wallets(Dict{{"hollow_jade", 0}});
    put_phase(g.combat(), "reward_pending");
    // The order of the rows is the order of the checks. A message can appear only once everything
    // above it has been mended, so moving a check in the quote makes a row report its neighbour's
    // message.
    struct Row {
        const char *expected;
        // Runs after the row's own expectations and so prepares the next row. Learning at rank 5,
        // the cap, clears "Skill locked" while keeping "Maximum level" in force until rank 4 is
        // set.
        std::function<void()> mend;
    };
    const Row rows[] = {
        {"Skill locked", [&] { cg.learn("skill_bolt", 5); }},
        {"Upgrade limit reached", [&] { g.state()[sp::KEY].as_object()["revision"] = sp::CAP - 3; }},
        {"Maximum level", [&] { cg.learn("skill_bolt", 4); }},
        {"More cards needed", [&] { cg.cards("skill_bolt", 4); }},
        {"More Hollow Jade needed",
         [&] {
             cg.wallets(Dict{{"hollow_jade", 40}});
         }},
        {"Save pending reward first", [&] { put_phase(g.combat(), "idle"); }},
        {"", [] {}},
    };
    // Rank 4 of a Great skill: 4 cards (the step from level 3) and 20 × 2 Hollow Jade.
    cg.cards("skill_bolt", 3);
    // The revision bound shows here as well: CAP - 2 is refused and CAP - 3 passes.
    for (const Row &r : rows) {
        SCOPED_TRACE(r.expected);
        const Dict q = g.skill_upgrade_quote("skill_bolt");
        EXPECT_EQ(json::text(q, "message"), r.expected);
        EXPECT_EQ(json::text(q, "reason"), r.expected);
        EXPECT_EQ(json::flag(q, "ok"), std::string_view(r.expected).empty());
        r.mend();
    }
    // The full record is compared, so a new or renamed field in the quote fails here. Rank 4 with
    // cap 5 is still upgradable because the cap itself can be reached.
    const Dict q = g.skill_upgrade_quote("skill_bolt");
    EXPECT_EQ(q, (Dict{{"ok", true},
                       {"id", "skill_bolt"},
                       {"rank", 4},
                       {"next_rank", 5},
                       {"cap", 5},
                       {"cards", 4},
                       {"owned_cards", 4},
                       {"jade", 40},
                       {"owned_jade", 40},
                       {"owned_leaves", 0},
                       {"leaves", 0},
                       {"gold", 0},
                       {"iron", 0},
                       {"message", ""},
                       {"reason", ""}}));
    // Quoting is silent even when it refuses; the toast comes from upgrade_skill().
    EXPECT_TRUE(cg.f->rec.events.empty());
}

// Cards and jade are plentiful throughout, so neither can be what blocks the quote. The first
// refusal comes from the missing rank, the second from a sub-state that fails its check.
TEST(SkillCards, BrokenSubStateOrUnlearnedSkillIsLocked) {
    CardGame cg;
    cg.cards("skill_bolt", 10);
    cg.wallets(Dict{{"hollow_jade", 1000}});
    EXPECT_EQ(json::text(cg.g().skill_upgrade_quote("skill_bolt"), "message"), "Skill locked");
    cg.learn("skill_bolt", 1);
    // Pity 20 is one past the highest value the check accepts. The quote then answers as for a
    // locked skill instead of pricing from a broken record.
    cg.g().state()[sp::KEY] =
        Dict{{"version", 1}, {"revision", 0}, {"leaves", 0}, {"draws", 0}, {"pity", 20}};
    EXPECT_EQ(json::text(cg.g().skill_upgrade_quote("skill_bolt"), "message"), "Skill locked");
}

// Costs are looked up by grade and by the last step whose level has been reached. A grade past the
// end of a list uses its last entry: Immortal is tier 6, yet costs the sixth entries, 6 cards and
// 60 jade. An unlisted rarity, as on skill_haste, is priced as Common, and rank 0 costs the same
// as rank 1.
TEST(SkillCards, PricesFollowGradeAndTheLastMatchingStep) {
    struct Row {
        const char *id;
        int64_t rank;
        int64_t cards, jade;
        // False picks the game without priced rules, where a skill costs one card and jade depends
        // on grade: 30 for Great even at rank 9, 150 for Immortal.
        bool priced;
    };
    const Row rows[] = {
        {"skill_a", 1, 1, 10, true},     {"skill_bolt", 1, 2, 20, true},    {"skill_bolt", 2, 2, 20, true},
        {"skill_bolt", 3, 4, 20, true},  {"skill_bolt", 4, 4, 40, true},    {"skill_bolt", 0, 2, 20, true},
        {"skill_delay", 1, 6, 60, true}, {"skill_vigor", 1, 6, 60, true},   {"skill_haste", 3, 2, 10, true},
        {"skill_bolt", 9, 1, 30, false}, {"skill_vigor", 1, 1, 150, false},
    };
    CardGame priced;
    CardGame defaults(Dict{});
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.id) + " rank " + std::to_string(r.rank) + (r.priced ? "" : " default"));
        GameState &g = r.priced ? priced.g() : defaults.g();
        EXPECT_EQ(sp::card_cost(g, r.id, r.rank), r.cards);
        EXPECT_EQ(sp::jade_cost(g, r.id, r.rank), r.jade);
    }
}

// Runs the same upgrade twice, first with a failing commit and then for real, so the second result
// also shows that the first left nothing behind.
TEST(SkillCards, UpgradePaysAndRaisesTheRankOrKeepsEverythingWhenTheSaveFails) {
    CardGame cg;
    GameState &g = cg.g();
    cg.learn("skill_bolt", 1);
    cg.cards("skill_bolt", 5);
    cg.wallets(Dict{{"hollow_jade", 100}});

    // The switch covers a single commit: the next upgrade succeeds without it being turned off.
    g.set_debug_fail_next_commit(true);
    const std::string before = cg.printed();
    Dict r = g.upgrade_skill("skill_bolt");
    EXPECT_FALSE(json::flag(r, "ok"));
    EXPECT_EQ(json::text(r, "message"), "Upgrade not saved. Materials kept.");
    // Rank, cards, jade and revision are all part of this text, so a partial rollback fails here.
    EXPECT_EQ(cg.printed(), before);

    // From rank 1 the price is 2 cards and 20 jade, taking 5 cards to 3 and 100 jade to 80.
    r = g.upgrade_skill("skill_bolt");
    EXPECT_TRUE(json::flag(r, "ok"));
    EXPECT_EQ(json::text(r, "message"), "Row skill_bolt · Lv.2");
    EXPECT_EQ(json::whole(json::rec(g.state(), "skill_ranks"), "skill_bolt"), 2);
    EXPECT_EQ(cg.cards_of("skill_bolt"), 3);
    EXPECT_EQ(cg.wallet("hollow_jade"), 80);
    // One, not two: the failed attempt did not use up a revision.
    EXPECT_EQ(json::whole(sp::view(g.state()), "revision"), 1);
    EXPECT_GE(cg.f->rec.changed, 1);

    // A refusal is toasted and changes nothing.
    cg.wallets(Dict{{"hollow_jade", 0}});
    // Rank 2 still asks for 2 cards and 3 are left, so jade is the only thing missing.
    const std::string refused = cg.printed();
    r = g.upgrade_skill("skill_bolt");
    EXPECT_EQ(json::text(r, "message"), "More Hollow Jade needed");
    EXPECT_EQ(cg.printed(), refused);
    EXPECT_EQ(cg.f->rec.events.back(), "More Hollow Jade needed");
}

// A card costs one ticket or 300 diamonds, with 11 cards for the price of 10 and 33 for the price
// of 30. Tickets are used if they cover the whole price, otherwise diamonds pay all of it; the two
// are never mixed, so 9 tickets and 3000 diamonds buy eleven cards for 3000 diamonds. Three cards
// can be drawn only free, and a free draw only with three.
TEST(SkillCards, SummonPricesPayInOneCurrency) {
    struct Row {
        int64_t count;
        bool free;
        int64_t tickets, diamonds;
        const char *message;
        // The quoted price, which a free draw reports too although nothing is taken. An invalid
        // count quotes 0.
        int64_t cost;
        const char *currency;
    };
    const Row rows[] = {
        {1, false, 1, 0, "", 1, "skill_ticket"},
        {1, false, 0, 300, "", 300, "diamond"},
        {10, false, 10, 0, "", 10, "skill_ticket"},
        {11, false, 10, 0, "", 10, "skill_ticket"},
        {11, false, 9, 3000, "", 3000, "diamond"},
        {11, false, 9, 2999, "More Skill Summon Tickets needed", 3000, "diamond"},
        {33, false, 30, 0, "", 30, "skill_ticket"},
        {33, false, 29, 9000, "", 9000, "diamond"},
        {3, true, 0, 0, "", 900, "diamond"},
        {3, true, 3, 0, "", 3, "skill_ticket"},
        {3, false, 3, 900, "Invalid draw", 0, "skill_ticket"},
        {2, true, 5, 900, "Invalid draw", 0, "skill_ticket"},
        {0, false, 5, 900, "Invalid draw", 0, "skill_ticket"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::to_string(r.count) + (r.free ? " free" : "") + " with " +
                     std::to_string(r.tickets) + " tickets, " + std::to_string(r.diamonds) + " diamonds");
        // A new game per row keeps the revision at 0, which is what summon() is told to expect
        // below.
        CardGame cg;
        cg.wallets(Dict{{"skill_ticket", r.tickets}, {"diamond", r.diamonds}});
        const Dict q = sp::summon_quote(cg.g(), r.count, r.free);
        EXPECT_EQ(json::text(q, "message"), r.message);
        EXPECT_EQ(json::whole(q, "cost"), r.cost);
        EXPECT_EQ(json::text(q, "currency"), r.currency);
        EXPECT_EQ(json::text(q, "currency_label"),
                  std::string(r.currency) == "diamond" ? "Diamonds" : "Tickets");
        // Weights out of 10000 for the six drawable grades, Common first: 40% Common down to 1%
        // Mythic. Immortal has no entry and so is not drawn. Refused quotes carry the weights as
        // well.
        EXPECT_EQ(json::list(q, "next_weights"), (List{4000, 3000, 2000, 800, 100, 100}));
        const Dict done = sp::summon(cg.g(), r.count, 0, r.free);
        EXPECT_EQ(json::flag(done, "ok"), std::string_view(r.message).empty());
        if (!json::flag(done, "ok"))
            continue;
        const bool by_ticket = std::string(r.currency) == "skill_ticket";
        // Three free cards quote 900 diamonds or 3 tickets but must leave both wallets as they
        // were.
        const int64_t paid = r.free ? 0 : r.cost;
        EXPECT_EQ(cg.wallet("skill_ticket"), r.tickets - (by_ticket ? paid : 0));
        EXPECT_EQ(cg.wallet("diamond"), r.diamonds - (by_ticket ? 0 : paid));
        EXPECT_EQ(json::whole(done, "cost"), r.cost);
        EXPECT_EQ(json::list(done, "ids").size(), size_t(r.count));
        EXPECT_EQ(json::text(done, "message"), "Skill cards received.");
        const Dict sub = sp::view(cg.g().state());
        // One summon moves the revision by one however many cards it gives, while draws grows by
        // the card count.
        EXPECT_EQ(json::whole(sub, "revision"), 1);
        EXPECT_EQ(json::whole(sub, "draws"), r.count);
    }
}

// Each row breaks one condition in a game that could otherwise draw, then checks the message and
// that the state is untouched.
TEST(SkillCards, SummonRefusals) {
    struct Row {
        const char *name;
        std::function<void(CardGame &)> setup;
        bool free;
        // The revision the caller believes is current. Where the sub-state is moved to CAP - 2
        // this follows it, so the row meets the draw limit and not the stale screen refusal.
        int64_t revision;
        const char *message;
    };
    // A sub-state that passes its check, so the limit rows fail on the counter and not as a broken
    // record.
    auto sub = [](int64_t revision, int64_t draws) {
        return Dict{{"version", 1}, {"revision", revision}, {"leaves", 0}, {"draws", draws}, {"pity", 0}};
    };
    const Row rows[] = {
        {"no stage cleared", [](CardGame &cg) { cg.g().state()["highest_stage"] = 0; }, false, 0,
         "Clear Stage 1"},
        {"revision spent", [&](CardGame &cg) { cg.g().state()[sp::KEY] = sub(sp::CAP - 2, 0); }, false,
         sp::CAP - 2, "Draw limit reached"},
        {"draws spent", [&](CardGame &cg) { cg.g().state()[sp::KEY] = sub(0, sp::CAP - 10); }, false, 0,
         "Draw limit reached"},
        {"a stale screen", [](CardGame &) {}, false, 1, "Draw changed. Open again."},
        {"a broken sub-state",
         [](CardGame &cg) {
             cg.g().state()[sp::KEY] = Dict{{"version", 2}};
         },
         false, 0, "Invalid draw"},
        {"reward pending, free", [](CardGame &cg) { put_phase(cg.g().combat(), "reward_pending"); }, true, 0,
         "Save pending reward first"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        CardGame cg;
        // Enough for each draw below, so no row can be refused for lack of money.
        cg.wallets(Dict{{"skill_ticket", 5}, {"diamond", 9000}});
        r.setup(cg);
        const std::string before = cg.printed();
        // A free draw must ask for three cards, or "Invalid draw" would hide the refusal under
        // test.
        const Dict done = sp::summon(cg.g(), r.free ? 3 : 1, r.revision, r.free);
        EXPECT_FALSE(json::flag(done, "ok"));
        EXPECT_EQ(json::text(done, "message"), r.message);
        EXPECT_EQ(cg.printed(), before);
    }
}

// Pins the exact sequence for the seed set in CardGame. A change to the weights, the pools or the
// number and order of generator calls can shift it, and the recorded list then has to be renewed
// on purpose.
TEST(SkillCards, AFixedGeneratorDrawsARecordedSequenceAndRepeatsTeachOnce) {
    CardGame cg;
    GameState &g = cg.g();
    cg.wallets(Dict{{"skill_ticket", 30}});
    // Thirty tickets are the exact price of 33 cards, and 0 is the revision of a new game.
    const Dict done = g.summon_skill_cards(33, 0);
    ASSERT_TRUE(json::flag(done, "ok"));
    List ids = json::list(done, "ids");
    const List recorded = {
        "skill_cap",  "skill_count", "skill_a",    "skill_cap",  "skill_bolt", "skill_cap",  "skill_bolt",
        "skill_bolt", "skill_cap",   "skill_bolt", "skill_a",    "skill_cap",  "skill_bolt", "skill_bolt",
        "skill_cap",  "skill_a",     "skill_cap",  "skill_bolt", "skill_cap",  "skill_a",    "skill_bolt",
        "skill_a",    "skill_bolt",  "skill_bolt", "skill_a",    "skill_bolt", "skill_cap",  "skill_a",
        "skill_a",    "skill_cap",   "skill_a",    "skill_bolt", "skill_a"};
    EXPECT_EQ(ids, recorded);
    // The class skill was known before; every other id is taught once, by its first card.
    std::map<std::string, int64_t> drawn;
    for (const Value &id : ids)
        ++drawn[std::string(id.as_string())];
    // Rebuilds the expected list in order of first appearance, since the result is compared with
    // order.
    List learned;
    for (const Value &id : ids)
        if (std::string(id.as_string()) != "skill_a" &&
            std::find(learned.begin(), learned.end(), id) == learned.end())
            learned.push_back(id);
    EXPECT_EQ(json::list(done, "learned"), learned);
    for (const auto &[id, n] : drawn) {
        SCOPED_TRACE(id);
        EXPECT_EQ(json::whole(json::rec(g.state(), "skill_ranks"), id), 1);
        // The card that teaches a skill is used up by doing so and is not stored. skill_count is
        // drawn once and ends with 0 spare cards, while the already known skill_a keeps every card
        // drawn.
        EXPECT_EQ(cg.cards_of(id), id == "skill_a" ? n : n - 1);
    }
}

// Three ways a paid draw can fail after its price was affordable. In each the wallet, cards, ranks
// and generator must return to where they were, and no spending may be reported.
TEST(SkillCards, AnEmptyPoolAFullSkillOrAFailedSaveLeavesEverythingAsBefore) {
    enum class Fault { EmptyPool, FullSkill, FailedSave };
    struct Row {
        const char *name;
        Fault fault;
        const char *message;
    };
    const Row rows[] = {
        {"a rolled rarity without skills", Fault::EmptyPool, "Card inventory full. Nothing spent."},
        {"every skill at its card cap", Fault::FullSkill, "Card inventory full. Nothing spent."},
        {"a save that fails", Fault::FailedSave, "Draw not saved. Diamonds kept."},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // This case also needs the unpriced rules: a priced catalogue that lacks a drawable rarity
        // is a load error. Only skill_a keeps a listed rarity, so a roll past Common finds nothing
        // to give.
        const bool empty_pool = r.fault == Fault::EmptyPool;
        CardGame cg(empty_pool ? Dict{} : priced_rules(),
                    empty_pool ? std::map<std::string, std::string>{{"skill_a", "Common"}} : RARITIES);
        GameState &g = cg.g();
        AnalyticsRecorder analytics(g);
        cg.saving_on();
        // Ten cards at 300 diamonds each, with no tickets, so the price is met exactly.
        cg.wallets(Dict{{"skill_ticket", 0}, {"diamond", 3000}});
        if (r.fault == Fault::FullSkill)
            for (const auto &[id, rarity] : RARITIES) {
                // The skill must be learned as well, because the first card of an unlearned skill
                // teaches it and is not added to the stored cards.
                cg.learn(id, 1);
                cg.cards(id, sp::CARD_CAP);
            }
        // A good save has to go through before the fault is armed; otherwise the row would not
        // show that the draw's own save is what failed.
        ASSERT_TRUE(json::flag(g.save_game(), "ok"));
        if (r.fault == Fault::FailedSave)
            cg.f->faulty.fail_on(Op::Write, SavePaths(GameState::SAVE_FILE_NAME).tmp());
        const std::string before = cg.printed();
        // Were the generator not restored, repeating a failed draw would give different cards.
        const uint64_t rng = g.rng().state();
        const Dict done = g.summon_skill_cards(10, 0);
        EXPECT_FALSE(json::flag(done, "ok"));
        EXPECT_EQ(json::text(done, "message"), r.message);
        EXPECT_EQ(cg.printed(), before);
        EXPECT_EQ(g.rng().state(), rng);
        EXPECT_TRUE(analytics.events.empty());
    }
}

TEST(SkillCards, ADiamondDrawIsReportedOnceSaved) {
    CardGame cg;
    AnalyticsRecorder analytics(cg.g());
    cg.wallets(Dict{{"diamond", 300}});
    ASSERT_TRUE(json::flag(cg.g().summon_skill_cards(1, 0), "ok"));
    // The exact list shows a single event with the diamonds spent, the counterpart to the empty
    // list after a failed save.
    EXPECT_EQ(analytics.events, (std::vector<std::string>{"spend skill_summon 300"}));
}

TEST(SkillCards, AnAdvertPaysThreeFreeCards) {
    CardGame cg;
    GameState &g = cg.g();
    cg.wallets(Dict{});
    // No advert plugin on the desktop: the simulated advert pays at once.
    test_support::AdvertHost host(g);
    // Filled by the callback and read straight after the call, so the test relies on the reply
    // arriving before advert_summon() returns.
    Dict result;
    sp::advert_summon(host, 0, [&](const Dict &r) { result = r; });
    EXPECT_TRUE(json::flag(result, "ok"));
    EXPECT_EQ(json::list(result, "ids").size(), 3u);
    // The result still names the normal price, 3 × 300, though the empty wallet paid nothing.
    EXPECT_EQ(json::whole(result, "cost"), 900);
    EXPECT_EQ(cg.wallet("diamond"), 0);
    // Free cards count towards draws just as paid ones do.
    EXPECT_EQ(json::whole(sp::view(g.state()), "draws"), 3);
}

TEST(SkillCards, AFieldChestPaysLeavesAndOneCard) {
    CardGame cg;
    GameState &g = cg.g();
    const Dict chest = sp::earn_chest(g);
    EXPECT_EQ(json::whole(chest, "leaves"), 5);
    EXPECT_EQ(json::whole(chest, "card_count"), 1);
    const std::string card = json::text(chest, "card");
    ASSERT_FALSE(card.empty());
    // Holds whichever card was rolled: a new skill is taught by it and a known one already has a
    // rank.
    EXPECT_TRUE(json::rec(g.state(), "skill_ranks").contains(card));
    const Dict sub = sp::view(g.state());
    EXPECT_EQ(json::whole(sub, "revision"), 1);
    EXPECT_EQ(json::whole(sub, "leaves"), 5);
    // A chest uses a revision but its card is not a counted draw, unlike a summon.
    EXPECT_EQ(json::whole(sub, "draws"), 0);

    // Leaves stop below the cap; spent counters pay nothing at all.
    g.state()[sp::KEY] =
        Dict{{"version", 1}, {"revision", 0}, {"leaves", sp::CAP - 3}, {"draws", 0}, {"pity", 0}};
    // Only the leaves that fit are paid and reported: CAP - 3 has room for 2 of the 5, ending at
    // CAP - 1, the highest value kept.
    EXPECT_EQ(json::whole(sp::earn_chest(g), "leaves"), 2);
    EXPECT_EQ(json::whole(sp::view(g.state()), "leaves"), sp::CAP - 1);
    // With draws this high the chest returns an empty record and writes nothing, even though it
    // would not have raised draws itself.
    g.state()[sp::KEY].as_object()["draws"] = sp::CAP - 11;
    const std::string before = cg.printed();
    EXPECT_TRUE(sp::earn_chest(g).empty());
    EXPECT_EQ(cg.printed(), before);
}

// A chest differs from a summon here: with no skill of the rolled rarity it still pays its leaves
// and uses a revision, where a summon undoes everything.
TEST(SkillCards, AFieldChestPaysItsLeavesWhenTheRolledRarityHasNoSkill) {
    CardGame cg(Dict{}, {{"skill_a", "Common"}});
    GameState &g = cg.g();
    // The first seed whose first roll lands past Common.
    uint64_t seed = 1;
    // Rolls 1 to 4000 are Common, matching the first weight. A separate generator does the
    // probing, so the game's own is not advanced.
    for (;; ++seed) {
        Rng probe(seed);
        if (probe.randi_range(1, 10000) > 4000)
            break;
    }
    // Replays the probed roll inside the chest. This works only while the rarity roll is the first
    // thing earn_chest() takes from the generator.
    g.rng().set_state(seed);
    const Dict chest = sp::earn_chest(g);
    EXPECT_EQ(chest, (Dict{{"leaves", 5}, {"card", ""}, {"card_count", 0}, {"learned", false}}));
    EXPECT_EQ(json::whole(sp::view(g.state()), "revision"), 1);
}

// Covers both sides of the bounds: pity passes at 19 and fails at 20, revision passes at CAP - 1
// and fails at CAP. A state without the record is valid, but a record that is present must be
// complete.
TEST(SkillCards, TheSubStateCheck) {
    auto with = [](Value sub) { return Dict{{"skill_progression", std::move(sub)}}; };
    // Starts from a valid record and changes one field, so a failing row points at that field
    // alone.
    auto sub = [](const char *key, Value v) {
        Dict d = sp::empty();
        d[key] = std::move(v);
        return Value(d);
    };
    struct Row {
        const char *name;
        Dict state;
        bool ok;
    };
    Dict missing = sp::empty();
    missing.erase("draws");
    const Row rows[] = {
        {"absent", Dict{}, true},
        {"empty", with(sp::empty()), true},
        {"pity 19", with(sub("pity", 19)), true},
        {"pity 20", with(sub("pity", 20)), false},
        {"revision at its bound", with(sub("revision", sp::CAP - 1)), true},
        {"revision at CAP", with(sub("revision", sp::CAP)), false},
        {"a whole real", with(sub("leaves", 3.0)), true},
        {"a fraction", with(sub("leaves", 2.5)), false},
        {"negative draws", with(sub("draws", -1)), false},
        {"version 2", with(sub("version", 2)), false},
        {"a missing field", with(missing), false},
        {"no record", with(Value(3)), false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        SaveCheck check;
        EXPECT_EQ(sp::valid(r.state, check), r.ok);
    }
}

TEST(SkillCards, ACountedDrawClearsPity) {
    CardGame cg;
    cg.wallets(Dict{{"skill_ticket", 1}});
    // Seven is an ordinary valid pity, so the 0 afterwards can only come from the draw resetting
    // it.
    cg.g().state()[sp::KEY] = Dict{{"version", 1}, {"revision", 0}, {"leaves", 0}, {"draws", 0}, {"pity", 7}};
    ASSERT_TRUE(json::flag(cg.g().summon_skill_cards(1, 0), "ok"));
    EXPECT_EQ(json::whole(sp::view(cg.g().state()), "pity"), 0);
}

// Loader errors give the file, the path down to the offending element with its indices, and what
// was expected there. The text is compared in full, so rewording a message means changing it here
// too.
TEST(SkillCards, CardRulesLoadErrorsNameTheField) {
    struct Row {
        const char *name;
        Dict rules;
        std::string error;
    };
    const std::string file = "data/combat/catalogue_skills_v1.json: ";
    const Row rows[] = {
        {"card_cost no record", Dict{{"card_cost", 3}}, file + "rules.card_cost: not a record"},
        {"a step no pair", Dict{{"card_cost", Dict{{"steps", List{List{0}}}}}},
         file + "rules.card_cost.steps[0]: not a pair of a level and a value"},
        {"five counts", Dict{{"card_cost", Dict{{"steps", List{List{0, List{1, 1, 1, 1, 1}}}}}}},
         file + "rules.card_cost.steps[0][1]: not a list of six card counts, one per grade"},
        {"a count as text", Dict{{"card_cost", Dict{{"steps", List{List{0, List{1, 1, "x", 1, 1, 1}}}}}}},
         file + "rules.card_cost.steps[0][1][2]: not a whole number from 0 to 1000000"},
        {"a negative threshold", Dict{{"price", Dict{{"factor_steps", List{List{-1, 2}}}}}},
         file + "rules.price.factor_steps[0][0]: not a whole number from 0 to 1000000"},
        {"an empty base", Dict{{"price", Dict{{"base", List{}}}}},
         file + "rules.price.base: empty: it needs a price per grade"},
        {"a fractional price", Dict{{"price", Dict{{"base", List{1.5}}}}},
         file + "rules.price.base[0]: not a whole number from 0 to 1000000000000"},
        {"a fractional lore rule", Dict{{"proficiency_points_per_level", 1.5}},
         file +
             "rules.proficiency_points_per_level: not a whole number from -1000000000000 to 1000000000000"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // Bad rules do not stop the game from being built; the loader collects its complaints in
        // errors.
        CardGame cg(r.rules);
        const std::vector<std::string> &errors = cg.data->errors;
        // Searches instead of comparing the whole list, so further errors caused by the same
        // incomplete rules do not fail the row.
        EXPECT_NE(std::find(errors.begin(), errors.end(), r.error), errors.end());
    }
}

// skill_delay is the only Mythic skill, so leaving it out empties a rarity that the weights can
// roll. The whole list is compared: this must be the only error.
TEST(SkillCards, APricedCatalogueNeedsASkillOfEveryDrawableRarity) {
    std::map<std::string, std::string> rarities = RARITIES;
    rarities.erase("skill_delay");
    CardGame cg(priced_rules(), rarities);
    EXPECT_EQ(cg.data->errors,
              std::vector<std::string>{
                  "data/combat/catalogue_skills_v1.json: skills: no skill of rarity Mythic to draw"});
    // The control: with the full map, the same priced rules load without errors.
    CardGame whole;
    EXPECT_TRUE(whole.data->errors.empty());
}

// Runs on the fixture's default content instead of the test catalogue. Tiers 0 to 5 match the six
// weights and each needs at least one skill, or a roll could find an empty pool.
TEST(SkillCards, ShippedContentDrawsEveryRarity) {
    test_support::GameFixture f;
    auto game = f.make();
    ASSERT_TRUE(game->data()->errors.empty());
    game->new_game();
    for (int tier = 0; tier < 6; ++tier) {
        SCOPED_TRACE(tier);
        EXPECT_FALSE(sp::pool(*game, tier).empty());
    }
    // Immortal is a listed rarity but has no weight, so its pool must stay empty.
    EXPECT_TRUE(sp::pool(*game, 6).empty());
}
