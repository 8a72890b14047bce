// Companion growth over a game with two companions of its own (Veyra joined, Sera not): passive
// prices, levels and values, the enhancement with its refusals and its one commit, the totals the
// hero gets and the fight's factors, the stones of kills and first clears under the wallet cap, the
// option lines with their rewrites and locks, the advancement duel from its start to its rewards, the
// costumes, and the saved records' checks.

#include "combat/combat_events.h"
#include "combat/combat_state.h"
#include "companions/companion_options.h"
#include "companions/companions_v2.h"
#include "companions/oath_inscriptions.h"
#include "game/catalogue_stage_drops.h"
#include "game/content_db.h"
#include "growth/promotion.h"
#include "save/game_saver.h"
#include "support/analytics_recorder.h"
#include "support/game_content.h"
#include "support/game_fixture.h"
#include "support/game_probe.h"

#include <gtest/gtest.h>

#include <functional>

using namespace test_support;
namespace cv = companions_v2;
namespace co = companion_options;

namespace {

// A broken literal is recorded as a failure and gives an empty Dict, so the test that used it goes
// on and may fail again further down for that reason.
Dict growth_parse(std::string_view text) {
    json::Parsed p = json::parse_object(text);
    EXPECT_TRUE(p.ok()) << p.error;
    return p.value.is_object() ? p.value.get_object() : Dict{};
}

// The expected numbers below come from this table. k and m scale the price in Hollow Jade and in
// the companion's stone. A passive without its own max stops at max_level 10. "wind" has no
// per_level because its value follows the understanding curve. Each advancement pair is Diamonds,
// then Hollow Jade, for one grade, and duel_stage names the stage whose enemy stats that grade's
// rival is built from.
constexpr const char *GROWTH_DOC = R"({"max_level": 10, "companions": {
    "veyra": {"element": "wind", "stone": "galestone", "soul": "essence_shadow", "boss": "hollow_cave",
      "class_skin": "GALE", "passives": [
        {"id": "aim", "name": "Gale Aim", "stat": "attack_percent", "per_level": 0.1, "k": 2, "m": 3},
        {"id": "wind", "name": "Wind Understanding", "stat": "element_damage", "k": 1, "m": 1, "max": 1500},
        {"id": "hunt", "name": "Cave Hunter", "stat": "boss_damage", "per_level": 0.5, "k": 1, "m": 1,
         "limit_grade": 2},
        {"id": "cover", "name": "Cave Cover", "stat": "boss_guard", "per_level": 0.2, "k": 1, "m": 1},
        {"id": "iron", "name": "Iron Stance", "stat": "damage_resist", "per_level": 0.1, "k": 1, "m": 1}],
      "advancement": [[100, 10], [200, 20]]},
    "sera": {"element": "fire", "stone": "cinderstone", "passives": [
        {"id": "purse", "name": "Ember Purse", "stat": "gold", "per_level": 0.01, "k": 1, "m": 1}]}},
  "advancement": {"grade_factor": [0, 10, 20], "duel_stage": [3, 4]}})";

// The costumes cover the ways a look can open: grade 0 and 1 by grade, and Storm at grade 2 or
// earlier through 30 ranks. fx_element is lightning while the growth document says wind, so a test
// can tell which of the two a value was taken from.
constexpr const char *PARTY_DOC = R"({"members": [
    {"id": "veyra", "fx_element": "lightning", "costumes": [
        {"actor": "veyra_scout", "grade": 0, "name": "Scout"},
        {"actor": "veyra_gale", "grade": 1, "name": "Gale"},
        {"actor": "veyra_storm", "grade": 2, "name": "Storm", "ranks": 30}]},
    {"id": "sera", "actors": ["sera_ember"]}]})";

// A new character over the test catalogue with the companions above, the rival bosses, stage stats
// for the duels and an open oath gate, saving through a fault-injecting file system.
struct Companions {
    // The order matters: the documents are edited first, then written and packed, then loaded, and
    // the game is made from the loaded content. An edit to root after the pack is read would not
    // reach data.
    explicit Companions(double stone_percent = 0.0) {
        game_content(root);
        root.doc(std::string(cv::PATH)) = growth_parse(GROWTH_DOC);
        root.doc(std::string(co::PARTY_PATH)) = growth_parse(PARTY_DOC);
        root.doc("data/progression/content_unlocks_v1.json") = Dict{{"gates", Dict{}}};
        List &bosses = root.doc("data/bosses.json")["bosses"].as_array();
        for (const char *id : {"boss_ossuary_marshal", "boss_mire_gloamtoad"}) {
            // The first boss is copied before its id is changed, so the original row stays as it
            // was and the rival inherits every other field from it.
            Dict rival = bosses.front().as_object();
            rival["id"] = id;
            bosses.emplace_back(std::move(rival));
            Dict &tables = json::rec_mut(root.doc("data/loot.json"), "boss_tables");
            // The loot table of boss_a is copied into a value of its own before the new key is
            // inserted, so adding the entry cannot disturb the record being read.
            tables[id] = Dict(tables.at("boss_a").as_object());
        }
        // Round stats make the duel numbers easy to follow: 100 health becomes a rival with 4000,
        // and 10 attack becomes 6.
        for (Value &row : root.doc("data/stages.json")["stages"].as_array())
            row.as_object()["base_enemy_stats"] = Dict{{"health", 100.0}, {"attack", 10.0}, {"defense", 0.0}};
        // The shipped drop table is kept apart from its stone chances, which all become
        // stone_percent. With 0 a kill drops no stone and with 100 it always does, so the tests
        // need no lucky roll.
        Value drops = shipped_document(std::string(catalogue_stage_drops::PATH));
        for (Value &percent : drops.as_object()["stone_prob"].as_array())
            percent = stone_percent;
        root.files[std::string(catalogue_stage_drops::PATH)] = std::move(drops);
        root.write();
        data = std::make_shared<const ContentDB>(root.pack());
        // The message after << is evaluated when the check fails and not before, so front is not
        // called on an empty list.
        EXPECT_TRUE(data->errors.empty()) << data->errors.front();
        f = std::make_unique<GameFixture>(nullptr, &root.pack());
        game = f->make(data);
        EXPECT_TRUE(json::flag(game->new_game(), "ok"));
        // The first save has to finish before a test starts, otherwise it could run into a write
        // failure armed later or add to what is recorded.
        game->saver().wait_for_save();
        // A fixed generator state makes the rewrites and drops the same on every run. It is set
        // after new_game, so draws made there do not shift it.
        game->rng().set_state(20270102);
        // Membership is written straight into the state, and Sera is left out so that the refusals
        // for a companion who has not joined have someone to apply to. The recalculate below
        // brings the hero's stats in line with these direct edits.
        g().state()["witness_support_v1"] =
            growth_parse(R"({"version": 1, "members": {"veyra": {"joined": true}}})");
        g().state()["highest_stage"] = 10;
        g().recalculate();
        // What the setup recorded is dropped, so a test sees the events of its own steps.
        f->rec = Recorded{};
    }
    GameState &g() { return *game; }
    void wallet(std::string_view id, int64_t n) { json::rec_mut(g().state(), "wallets")[id] = n; }
    int64_t wallet(std::string_view id) { return cv::wallet(g().state(), id); }
    // This replaces the whole passive record, with revision 0 and this one companion in it. Levels
    // set by an earlier call are gone, and the hero is recalculated because the edit bypasses
    // cv::enhance.
    void levels(std::string_view companion, Dict levels) {
        g().state()[cv::KEY] =
            Dict{{"version", 1}, {"revision", 0}, {"levels", Dict{{companion, std::move(levels)}}}};
        g().recalculate();
    }
    void step(std::string_view companion, int64_t step, List lines = {}) {
        Dict m;
        if (lines.empty())
            for (int i = 0; i < 7; ++i)
                lines.emplace_back(Dict{{"stat", "attack"}, {"tier", 0}, {"locked", i >= step}});
        m["lines"] = std::move(lines);
        m["step"] = step;
        g().state()[co::KEY] =
            Dict{{"version", 1}, {"revision", 0}, {"members", Dict{{companion, std::move(m)}}}};
        g().recalculate();
    }
    // Starting from the view keeps the rest of the record in its proper shape and changes the
    // balance alone.
    void sigils(int64_t n) {
        Dict record = oath_inscriptions::view(g().state());
        record["balance"] = n;
        g().state()[oath_inscriptions::KEY] = std::move(record);
    }
    // The failure is set on the write of the save's temporary file. Nothing in this struct takes
    // it back, so the tests arm it ahead of the last change they try to save.
    void fail_saves() {
        f->faulty.fail_on(FaultyFileSystem::Op::Write, std::string(GameState::SAVE_FILE_NAME) + ".tmp");
    }
    // Both records are checked together, so a test that expects false should leave the other one
    // valid or absent. The content goes in because peaks, passives and costumes are looked up
    // there.
    bool valid() {
        SaveCheck check;
        check.data = data.get();
        return cv::valid(g().state(), check) && co::valid(g().state(), check);
    }

    // The members are destroyed in reverse order, and the declaration order relies on that: the
    // game goes first, then the fixture it saves through, then the content, and last the root
    // whose pack the fixture was given.
    fixture::Root root;
    std::shared_ptr<const ContentDB> data;
    std::unique_ptr<GameFixture> f;
    std::unique_ptr<GameState> game;
};

std::string said(const Dict &r) {
    return json::text(r, "message");
}

} // namespace

TEST(CompanionPassives, PricesLevelsAndValuesAtTheirEdges) {
    Companions w;
    const cv::Content &c = cv::doc(w.data.get());
    ASSERT_TRUE(c.loaded);
    // The price is k and m times the level, with the level held between 1 and 50. Level 0 costs as
    // much as level 1 (2 and 3), level 2 costs 2 × 2 = 4 Jade and 3 × 2 = 6 stones, and level 60
    // stays at the 100 and 150 of level 50.
    const struct {
        int64_t level, jade, stones;
    } prices[] = {{0, 2, 3}, {1, 2, 3}, {2, 4, 6}, {50, 100, 150}, {60, 100, 150}};
    for (const auto &row : prices) {
        SCOPED_TRACE(row.level);
        // The state holds a level and nothing else: the price asks neither whether the companion
        // has joined nor whether the level is past the passive's peak. Those checks belong to
        // cv::enhance.
        const Dict state{{cv::KEY, Dict{{"levels", Dict{{"veyra", Dict{{"aim", row.level}}}}}}}};
        const Dict price = cv::cost(c, state, "veyra", "aim");
        EXPECT_EQ(price.begin()->key(), "hollow_jade");
        EXPECT_EQ(json::whole(price, "hollow_jade"), row.jade);
        EXPECT_EQ(json::whole(price, "galestone"), row.stones);
    }
    // Each band of ten levels adds 0.01 more per level than the last: 0.01 up to level 10, 0.02
    // from 11, and 0.5 by level 500. The first fifty bands sum to 0.1 × (1 + ... + 50) = 127.5.
    // After that the step stays at 0.5, so 1000 more levels give 627.5, and levels past 1500 add
    // nothing.
    const std::pair<int64_t, double> understanding[] = {
        {0, 0.0}, {10, 0.10}, {11, 0.12}, {500, 127.5}, {501, 128.0}, {1500, 627.5}, {4000, 627.5}};
    for (const auto &[level, value] : understanding) {
        SCOPED_TRACE(level);
        EXPECT_DOUBLE_EQ(cv::understanding_value(level), value);
    }
    // Three levels at 0.1 each; the long literal is what 0.1 × 3 gives in double precision.
    EXPECT_DOUBLE_EQ(cv::passive_value(*cv::passive(c, "veyra", "aim"), 3), 0.30000000000000004);
    // The grade opens slots and sets the element damage a companion level gives.
    w.step("veyra", 1);
    // Grade 1 picks the factor 10 from grade_factor, meaning 10 percent or 0.1 per level. The
    // passive "hunt" has limit_grade 2, so it is still shut at this grade and open at the next
    // step tried.
    EXPECT_DOUBLE_EQ(cv::status_per_level(c, w.g().state(), "veyra"), 0.1);
    EXPECT_FALSE(cv::slot_open(w.g().state(), "veyra", *cv::passive(c, "veyra", "hunt")));
    w.step("veyra", 9);
    EXPECT_DOUBLE_EQ(cv::status_per_level(c, w.g().state(), "veyra"), 0.2) << "clamped to the last grade";
    EXPECT_TRUE(cv::slot_open(w.g().state(), "veyra", *cv::passive(c, "veyra", "hunt")));
}

TEST(CompanionPassives, EnhanceRefusesInOrderThenPaysAndRaisesOneLevel) {
    Companions w;
    // An empty setup means the row runs on the new game as it is. Calling an empty std::function
    // would throw, hence the test for it in the loop.
    struct Row {
        const char *companion;
        const char *passive;
        std::function<void(Companions &)> setup;
        const char *message;
    };
    const Row rows[] = {
        {"veyra", "nothing", nullptr, "Unknown passive."},
        {"sera", "purse", nullptr, "This companion has not joined yet."},
        {"veyra", "hunt", nullptr, "Requires Advancement 2."},
        {"veyra", "aim",
         [](Companions &c) {
             // Level 10 is max_level, the peak of a passive without its own max.
             c.levels("veyra", Dict{{"aim", 10}});
         },
         "This passive is at its peak."},
        {"veyra", "aim", [](Companions &c) { c.wallet("hollow_jade", 1); }, "Requires 2 Hollow Jade."},
        {"veyra", "aim",
         [](Companions &c) {
             // The Jade is exactly enough for level 0, so the check passes on to the stones, where
             // 2 of 3 are there. The row before stops at the Jade.
             c.wallet("hollow_jade", 2);
             c.wallet("galestone", 2);
         },
         "Requires 3 Galestone."},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.message);
        Companions c;
        if (row.setup)
            row.setup(c);
        // The copy lets the last check compare the whole state, so a refusal that spends, raises
        // or counts up a revision anywhere is noticed.
        const Dict before = c.g().state();
        const Dict r = cv::enhance(c.g(), row.companion, row.passive);
        EXPECT_FALSE(json::flag(r, "ok"));
        EXPECT_EQ(said(r), row.message);
        // A refused enhancement is also announced, once and with the same text as the answer. The
        // automatic rewrites further down behave differently and stay silent.
        EXPECT_EQ(c.f->rec.events, std::vector<std::string>{row.message});
        EXPECT_TRUE(c.g().state() == before);
    }

    // Both wallets hold more than the price of 2 and 3, so what is left (3 and 6) shows that the
    // price was taken once and the wallet was not emptied.
    w.wallet("hollow_jade", 5);
    w.wallet("galestone", 9);
    const double attack = w.g().fight().fight_stats().attack;
    const Dict r = cv::enhance(w.g(), "veyra", "aim");
    EXPECT_EQ(said(r), "Gale Aim Lv.1");
    EXPECT_EQ(w.wallet("hollow_jade"), 3);
    EXPECT_EQ(w.wallet("galestone"), 6);
    EXPECT_EQ(cv::level_of(w.g().state(), "veyra", "aim"), 1);
    EXPECT_EQ(json::whole(json::rec(w.g().state(), cv::KEY), "revision"), 1);
    // One level of "aim" is 0.1 attack_percent, so the stats of the running fight rise by a tenth
    // at once, without a new stage.
    EXPECT_DOUBLE_EQ(w.g().fight().fight_stats().attack, attack * 1.1);
    EXPECT_EQ(w.f->rec.changed, 1);

    // A failed save puts the wallets and the level back.
    w.fail_saves();
    // Level 1 still costs 2 and 3, which the remaining 3 Jade and 6 stones cover. The failed write
    // is therefore what refuses this purchase.
    EXPECT_EQ(said(cv::enhance(w.g(), "veyra", "aim")), "Could not save. Nothing was spent.");
    EXPECT_EQ(w.wallet("hollow_jade"), 3);
    EXPECT_EQ(cv::level_of(w.g().state(), "veyra", "aim"), 1);
}

TEST(CompanionPassives, OnlyJoinedCompanionsAddAndTheGuardsStayInBounds) {
    Companions w;
    const cv::Content &c = cv::doc(w.data.get());
    // Sera has levels but has not joined: nothing of hers counts.
    Dict state{{cv::KEY, Dict{{"version", 1}, {"levels", Dict{{"sera", Dict{{"purse", 5}}}}}}}};
    EXPECT_TRUE(cv::totals(c, state).empty());

    // The grade is set before the levels because "hunt" needs grade 2 to be open, and the grade
    // also gives the 0.2 per companion level used below. Each helper writes its own record, so the
    // second call keeps the first.
    w.step("veyra", 2);
    // The levels are chosen to pass the bounds: "iron" gives 9 × 0.1 = 0.9 resistance and "cover"
    // 4 × 0.2 = 0.8 guard, both above what is allowed.
    w.levels("veyra", Dict{{"wind", 10}, {"iron", 9}, {"cover", 4}, {"hunt", 2}, {"aim", 5}});
    const Dict t = cv::totals(c, w.g().state());
    // Companion level 6 at 20 % per level, and the passive's 0.10.
    EXPECT_DOUBLE_EQ(json::num(t, "element_damage:wind"), 6 * 0.2 + 0.10);
    // Two levels of "hunt" at 0.5 each. The key carries the boss context, so the bonus counts in
    // the hollow_cave dungeon and not against bosses elsewhere.
    EXPECT_DOUBLE_EQ(json::num(t, "boss_damage:hollow_cave"), 1.0);
    const HeroStats &hero = w.g().fight().fight_stats();
    EXPECT_DOUBLE_EQ(hero.damage_resist, 0.75) << "0.9 stops at 0.75";
    EXPECT_DOUBLE_EQ(hero.witness_affinity.wind, 6 * 0.2 + 0.10);
    EXPECT_EQ(hero.companions_v2, t);

    Enemy boss;
    boss.id = "boss_ossuary_marshal";
    boss.boss = true;
    Enemy plain;
    plain.id = "enemy_a";
    // The context depends on the mode and the dungeon as well as on the enemy, so the same Enemy
    // values are asked again below under other modes.
    w.g().combat().mode = FightMode::Dungeon;
    w.g().combat().dungeon.id = "hollow_cave";
    EXPECT_EQ(cv::boss_context(w.g(), boss), "hollow_cave");
    // The factor is 1 plus the 1.0 of "hunt". The plain enemy in the same dungeon stays at 1.0
    // because it is not a boss.
    EXPECT_DOUBLE_EQ(cv::boss_factor(w.g(), boss), 2.0);
    EXPECT_DOUBLE_EQ(cv::boss_factor(w.g(), plain), 1.0);
    // Guard 0.8 stops at 0.5 for bosses of its context; the resistance counts against every hit.
    EXPECT_DOUBLE_EQ(cv::guard_factor(w.g(), &boss), 0.25 * 0.5);
    EXPECT_DOUBLE_EQ(cv::guard_factor(w.g(), &plain), 0.25);
    // Damage without an attacker is allowed: the resistance still applies and no boss guard can.
    EXPECT_DOUBLE_EQ(cv::guard_factor(w.g(), nullptr), 0.25);
    // The same boss has no context in the field. There the id decides, as boss_kilnlord shows,
    // while in an advancement duel the mode alone gives "advance" for that same boss.
    w.g().combat().mode = FightMode::Field;
    EXPECT_EQ(cv::boss_context(w.g(), boss), "");
    boss.id = "boss_kilnlord";
    EXPECT_EQ(cv::boss_context(w.g(), boss), "warden");
    w.g().combat().mode = FightMode::Advance;
    EXPECT_EQ(cv::boss_context(w.g(), boss), "advance");
    // The probe writes past the 0.75 limit that recalculation keeps. 1 - 1.5 would be negative,
    // and the factor stops at 0 so that a hit cannot turn into healing.
    GameProbe(w.g()).stats()->damage_resist = 1.5;
    EXPECT_DOUBLE_EQ(cv::guard_factor(w.g(), &plain), 0.0);
}

TEST(CompanionStones, KillsAndFirstClearsPayUnderTheWalletCap) {
    {
        Companions none(0.0);
        const uint64_t rng = none.g().rng().state();
        cv::on_kill(none.g());
        EXPECT_EQ(none.g().rng().state() == rng, false) << "the roll is drawn";
        for (std::string_view stone : cv::STONES)
            EXPECT_EQ(none.wallet(stone), 0);
    }
    Companions w(100.0);
    w.g().combat().stage = 3;
    cv::on_kill(w.g());
    // Which stone drops is up to the roll, so the test adds up all kinds and checks the range of
    // the sum.
    int64_t dropped = 0;
    for (std::string_view stone : cv::STONES)
        dropped += w.wallet(stone);
    EXPECT_GE(dropped, 1);
    EXPECT_LE(dropped, 10);
    // All kinds are filled to the cap, so whichever one the next kill rolls has no room left.
    for (std::string_view stone : cv::STONES)
        w.wallet(stone, cv::WALLET_CAP);
    cv::on_kill(w.g());
    for (std::string_view stone : cv::STONES)
        EXPECT_EQ(w.wallet(stone), cv::WALLET_CAP);

    const std::pair<int64_t, int64_t> clears[] = {{1, 2}, {20, 3}, {45, 4}};
    for (const auto &[stage, jade] : clears) {
        SCOPED_TRACE(stage);
        // Emptying the wallet for each row makes its balance equal to that one payment, and the
        // return value has to say the same.
        w.wallet("hollow_jade", 0);
        EXPECT_EQ(cv::on_boss_clear(w.g(), stage), jade);
        EXPECT_EQ(w.wallet("hollow_jade"), jade);
    }
    w.wallet("hollow_jade", cv::WALLET_CAP - 1);
    // Stage 45 would pay 4, but there is room for 1. The return value is the amount that was
    // credited and not the amount due, so a caller can report it as it is.
    EXPECT_EQ(cv::on_boss_clear(w.g(), 45), 1);
    EXPECT_EQ(w.wallet("hollow_jade"), cv::WALLET_CAP);
    EXPECT_TRUE(w.valid());
    EXPECT_TRUE(json::flag(w.g().save_game(), "ok")) << "a full wallet still saves";
}

TEST(CompanionPassives, WhichSavedRecordsAreValid) {
    Companions w;
    struct Row {
        const char *name;
        const char *record;
        bool valid;
    };
    // The first row sits exactly on both peaks, 10 for "aim" from max_level and 1500 for "wind"
    // from its own max. A level of 11 for "aim" is then the first one refused.
    const Row rows[] = {
        {"levels within the peaks", R"({"version": 1, "levels": {"veyra": {"aim": 10, "wind": 1500}}})",
         true},
        {"another version", R"({"version": 2, "levels": {}})", false},
        {"no levels", R"({"version": 1})", false},
        {"an unknown companion", R"({"version": 1, "levels": {"nobody": {}}})", false},
        {"a companion without passives here", R"({"version": 1, "levels": {"neral": {}}})", false},
        {"an unknown passive", R"({"version": 1, "levels": {"veyra": {"aim2": 1}}})", false},
        {"past the peak", R"({"version": 1, "levels": {"veyra": {"aim": 11}}})", false},
        {"a negative level", R"({"version": 1, "levels": {"veyra": {"aim": -1}}})", false},
        {"a text level", R"({"version": 1, "levels": {"veyra": {"aim": "1"}}})", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        w.g().state()[cv::KEY] = growth_parse(row.record);
        EXPECT_EQ(w.valid(), row.valid);
    }
    // With the passive record gone, the wallet values are all that is left to refuse. Tidestone
    // belongs to neither companion of the test documents and its wallet is still checked.
    w.g().state().edit().erase(cv::KEY);
    for (const double wallet : {1.5, -1.0}) {
        json::rec_mut(w.g().state(), "wallets")["tidestone"] = wallet;
        EXPECT_FALSE(w.valid()) << "even without the sub-state: " << wallet;
    }
}

TEST(CompanionOptionLines, CostsTiersAndBands) {
    // The flags go to the first lines in order, and lines beyond the given ones keep the default
    // of co::Member.
    auto member_with = [](int64_t step, std::vector<bool> locked) {
        co::Member m;
        m.step = step;
        for (size_t i = 0; i < locked.size(); ++i)
            m.lines[i].locked = locked[i];
        return m;
    };
    // The price is 5 for the rewrite plus 5 for each open line that is locked, so two locks make
    // 15. When all open lines are locked there is nothing to rewrite and the price is 0, which
    // callers must not read as free.
    EXPECT_EQ(co::cost(member_with(1, {false})), 5);
    EXPECT_EQ(co::cost(member_with(3, {true, true, false})), 15);
    EXPECT_EQ(co::cost(member_with(3, {true, true, true})), 0);
    EXPECT_EQ(co::cost(co::Member{}), 0) << "no line is open";
    // The rolls run from 0 to 99 and the pairs sit around the cuts: 22 is still tier 0 and 23
    // already tier 1, 42 and 43 part tiers 1 and 2, and the top tier 5 is left with 98 and 99.
    const std::pair<int64_t, int64_t> tiers[] = {{0, 0},  {22, 0}, {23, 1}, {42, 1}, {43, 2},
                                                 {72, 2}, {73, 3}, {97, 4}, {98, 5}, {99, 5}};
    for (const auto &[roll, tier] : tiers)
        EXPECT_EQ(co::tier_of(roll), tier) << roll;
    const struct {
        int64_t grade, line;
        double multiplier;
    } bands[] = {{7, 0, 1.0},  {8, 0, 1.5},  {8, 1, 1.0},  {13, 6, 1.0}, {14, 6, 1.5},
                 {15, 0, 2.0}, {42, 6, 3.5}, {49, 0, 4.0}, {49, 6, 4.0}};
    for (const auto &row : bands) {
        SCOPED_TRACE(row.grade * 10 + row.line);
        EXPECT_DOUBLE_EQ(co::line_multiplier(row.grade, row.line), row.multiplier);
    }
    co::Member m = member_with(9, {});
    m.lines[0] = co::Line{"crit", 3, false};
    EXPECT_DOUBLE_EQ(co::line_value(m, 0), 15 * 1.5);
    EXPECT_TRUE(co::line_open(1, 0));
    EXPECT_FALSE(co::line_open(1, 1));
    const std::pair<int64_t, std::vector<double>> effects[] = {
        {0, {}},          {1, {1.0}},       {7, {1.0}},      {8, {1.0, 1.5}},
        {14, {7.0, 1.5}}, {15, {1.0, 2.0}}, {49, {7.0, 4.0}}};
    for (const auto &[grade, effect] : effects)
        EXPECT_EQ(co::grade_effect(grade), effect) << grade;
}

TEST(CompanionOptionLines, LocksAndRewritesWithTheirRefusals) {
    Companions w;
    // No member: nothing is open.
    EXPECT_EQ(said(co::toggle_lock(w.g(), "veyra", 7)), "Choose an option line.");
    // Index 7 is outside the seven lines and index 0 is a real line that has not been won, hence
    // two different answers. The range is judged first.
    EXPECT_EQ(said(co::toggle_lock(w.g(), "veyra", 0)), "Win this line in an advancement duel.");
    EXPECT_EQ(said(co::change(w.g(), "veyra")), "Unlock an open line first.");
    EXPECT_EQ(said(co::change(w.g(), "sera")), "This companion has not joined yet.");

    w.step("veyra", 2);
    w.sigils(4);
    EXPECT_EQ(said(co::change(w.g(), "veyra")), "Requires 5 Oath Sigils.") << "two open lines, none locked";
    // The lock is put on after the 5 sigil refusal on purpose: with the balance still at 4, the
    // next refusal shows the price going up to 10.
    EXPECT_EQ(said(co::toggle_lock(w.g(), "veyra", 1)), "Locked.");
    EXPECT_TRUE(co::member(w.g().state(), "veyra").lines[1].locked);
    EXPECT_EQ(said(co::change(w.g(), "veyra")), "Requires 10 Oath Sigils.");
    w.sigils(12);
    // This is a copy taken before the rewrite. It is compared afterwards, since a locked line must
    // keep its stat, its tier and its lock.
    const co::Line kept = co::member(w.g().state(), "veyra").lines[1];
    const Dict r = co::change(w.g(), "veyra");
    EXPECT_EQ(said(r), "Options rewritten.");
    EXPECT_EQ(oath_inscriptions::balance(w.g().state()), 2);
    const co::Member after = co::member(w.g().state(), "veyra");
    EXPECT_EQ(after.lines[1], kept);
    EXPECT_FALSE(after.lines[0].locked);
    EXPECT_TRUE(after.lines[2].locked) << "a closed line stays as it was";
    // step() began at revision 0, and the lock and the paid rewrite each counted one. The refused
    // attempts in between did not.
    EXPECT_EQ(co::revision(w.g().state()), 2);

    // A failed save puts the sigils and the lines back.
    w.sigils(50);
    w.fail_saves();
    EXPECT_EQ(said(co::change(w.g(), "veyra")), "Could not save. Nothing changed.");
    EXPECT_EQ(oath_inscriptions::balance(w.g().state()), 50);
    EXPECT_EQ(co::member(w.g().state(), "veyra").lines[0], after.lines[0]);
}

TEST(CompanionOptionLines, AutomaticRewritesStopAtTheFirstFindAndLockIt) {
    Companions w;
    struct Row {
        const char *name;
        std::function<void(Companions &)> setup;
        int64_t min_tier;
        const char *stat;
        int64_t rewrites;
        const char *message;
    };
    // Three rows share "Choose a target.": a search needs at least one rewrite, a tier no higher
    // than 5, and a stat that exists. An empty stat is not an error and stands for any stat.
    const Row refusals[] = {
        {"not joined", nullptr, 0, "", 5, "This companion has not joined yet."},
        {"a pending victory", [](Companions &c) { put_phase(c.g().combat(), "reward_pending"); }, 0, "", 5,
         "Save your pending victory first."},
        {"no rewrite", nullptr, 0, "", 0, "Choose a target."},
        {"a tier too high", nullptr, 6, "", 5, "Choose a target."},
        {"an unknown stat", nullptr, 0, "luck", 5, "Choose a target."},
        {"every open line locked",
         [](Companions &c) {
             // step() leaves open lines unlocked by default, so this row hands in seven locked
             // lines itself.
             c.step("veyra", 1, List(7, Value(Dict{{"stat", "attack"}, {"tier", 0}, {"locked", true}})));
         },
         0, "", 5, "Unlock an open line first."},
        {"too few sigils", [](Companions &c) { c.sigils(4); }, 0, "", 5, "Requires 5 Oath Sigils."},
    };
    for (const Row &row : refusals) {
        SCOPED_TRACE(row.name);
        Companions c;
        c.step("veyra", 1);
        c.sigils(100);
        if (row.setup)
            row.setup(c);
        // Recording starts again after the setup, so the check for silence covers auto_change
        // alone.
        c.f->rec = Recorded{};
        // Row has no companion field, so the one row that needs Sera is picked by name. The
        // std::string makes this a comparison of text; two char pointers would be compared by
        // address.
        const Dict r = co::auto_change(c.g(), std::string(row.name) == "not joined" ? "sera" : "veyra",
                                       row.min_tier, row.stat, row.rewrites);
        EXPECT_FALSE(json::flag(r, "ok"));
        EXPECT_EQ(said(r), row.message);
        EXPECT_TRUE(c.f->rec.events.empty()) << "refusals are not announced";
    }

    // Any stat at tier 0 or above: the first rewrite finds line 1 and locks it.
    w.step("veyra", 2);
    w.sigils(100);
    // With any stat and tier 0 as the target, whatever is rolled counts as a find. The search ends
    // after one rewrite whatever the generator gives, and 95 of the 100 sigils are left.
    Dict r = co::auto_change(w.g(), "veyra", 0, "", 50);
    EXPECT_EQ(said(r), "Found after 1 changes (5 sigils). The line is locked.");
    EXPECT_EQ(json::whole(r, "line"), 0);
    EXPECT_EQ(json::whole(r, "spent"), 5);
    EXPECT_EQ(oath_inscriptions::balance(w.g().state()), 95);
    co::Member m = co::member(w.g().state(), "veyra");
    EXPECT_TRUE(m.lines[0].locked);
    EXPECT_FALSE(m.lines[1].locked) << "the rest of that rewrite is still rewritten";
    EXPECT_EQ(co::cost(m), 10) << "the lock makes the next rewrite dearer";

    // The budget ends a search that finds nothing; the balance never goes below the price.
    w.sigils(25);
    r = co::auto_change(w.g(), "veyra", 5, "xp", 100000);
    EXPECT_EQ(said(r), "Not found in 2 changes (20 sigils).");
    EXPECT_EQ(json::whole(r, "line"), -1);
    EXPECT_EQ(oath_inscriptions::balance(w.g().state()), 5);

    // A failed save: nothing was spent, so the caller adds nothing.
    w.sigils(100);
    w.fail_saves();
    // The search works on any target and would have found a line, but the report must match what
    // was saved: no changes, nothing spent, and no line, shown as -1 because 0 is a real line.
    r = co::auto_change(w.g(), "veyra", 0, "", 5);
    EXPECT_EQ(said(r), "Could not save. Nothing changed.");
    EXPECT_EQ(json::whole(r, "changes"), 0);
    EXPECT_EQ(json::whole(r, "spent"), 0);
    EXPECT_EQ(json::whole(r, "line"), -1);
    EXPECT_EQ(oath_inscriptions::balance(w.g().state()), 100);
}

TEST(CompanionOptionLines, OpenLinesOfJoinedCompanionsRaiseTheHero) {
    Companions w;
    const double attack = w.g().fight().fight_stats().attack;
    const double crit = w.g().fight().fight_stats().crit_multiplier;
    List lines;
    lines.emplace_back(Dict{{"stat", "attack"}, {"tier", 5}, {"locked", false}});
    // This line is locked and still counts in the totals: a lock keeps a line from being rewritten
    // and does not switch it off.
    lines.emplace_back(Dict{{"stat", "crit"}, {"tier", 0}, {"locked", true}});
    lines.emplace_back(Dict{{"stat", "resist"}, {"tier", 5}, {"locked", false}});
    // These four are unlocked attack lines of the top tier, yet step 3 leaves them closed. If they
    // counted, attack would be 100 and not the 20 of the first line.
    for (int i = 3; i < 7; ++i)
        lines.emplace_back(Dict{{"stat", "attack"}, {"tier", 5}, {"locked", false}});
    w.step("veyra", 3, lines);
    EXPECT_EQ(co::totals(w.g().state()), (Dict{{"attack", 20.0}, {"crit", 5.0}, {"resist", 20.0}}));
    // The totals are in percent: 20 multiplies attack by 1.2, while the 5 of crit is added to the
    // multiplier as 0.05.
    EXPECT_DOUBLE_EQ(w.g().fight().fight_stats().attack, attack * 1.2);
    EXPECT_DOUBLE_EQ(w.g().fight().fight_stats().crit_multiplier, crit + 0.05);
    // step() replaces the record, so Veyra's lines are gone and Sera's are the ones left to count.
    w.step("sera", 3, lines);
    EXPECT_TRUE(co::totals(w.g().state()).empty()) << "Sera has not joined";
}

TEST(CompanionOptionLines, WhichSavedRecordsAreValid) {
    Companions w;
    const std::string line = R"({"stat": "attack", "tier": 0, "locked": true})";
    // The given line comes first and six good ones follow, so the list has the required seven and
    // a refusal can be blamed on the first.
    auto lines = [&](const std::string &first) {
        std::string out = "[" + first;
        for (int i = 1; i < 7; ++i)
            out += ", " + line;
        return out + "]";
    };
    struct Row {
        const char *name;
        std::string member;
        bool valid;
    };
    // The whole member shows the upper bounds for step 2: classes 1 and 2, skin 2, and a look of
    // its own companion. The later rows drop to step 1, where class 2 and skin 2 have not been
    // won. The lock must be a real flag; the number 1 is refused.
    const Row rows[] = {
        {"a whole member",
         R"({"lines": )" + lines(line) +
             R"(, "step": 2, "classes": [1, 2], "skin": 2, "look": "veyra_gale"})",
         true},
        {"six lines", R"({"lines": [], "step": 0})", false},
        {"a step past 49", R"({"lines": )" + lines(line) + R"(, "step": 50})", false},
        {"an unknown stat",
         R"({"lines": )" + lines(R"({"stat": "luck", "tier": 0, "locked": true})") + R"(, "step": 1})",
         false},
        {"a tier past 5",
         R"({"lines": )" + lines(R"({"stat": "xp", "tier": 6, "locked": true})") + R"(, "step": 1})", false},
        {"a lock that is no flag",
         R"({"lines": )" + lines(R"({"stat": "xp", "tier": 1, "locked": 1})") + R"(, "step": 1})", false},
        {"a class not won", R"({"lines": )" + lines(line) + R"(, "step": 1, "classes": [2]})", false},
        {"a skin not won", R"({"lines": )" + lines(line) + R"(, "step": 1, "skin": 2})", false},
        {"a look of another companion",
         R"({"lines": )" + lines(line) + R"(, "step": 1, "look": "sera_ember"})", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row holds just the member's text, which is put into a full record here so that the
        // version and the companion are right.
        w.g().state()[co::KEY] = growth_parse(R"({"version": 1, "members": {"veyra": )" + row.member + "}}");
        EXPECT_EQ(w.valid(), row.valid);
    }
    w.g().state()[co::KEY] = growth_parse(R"({"version": 1, "members": {"nobody": {}}})");
    EXPECT_FALSE(w.valid());
    w.g().state()[co::KEY] = growth_parse(R"({"version": 2, "members": {}})");
    EXPECT_FALSE(w.valid());
}

TEST(CompanionDuels, APreviewAndAStartFromTheField) {
    Companions w;
    EXPECT_EQ(said(co::start_duel(w.g(), "sera")), "This companion has not joined yet.");
    // Veyra has joined, but no stage has been started in this test yet. The same call succeeds
    // below once begin_stage(2) has put the game in the field.
    EXPECT_EQ(said(co::start_duel(w.g(), "veyra")), "Challenge from a field stage.");
    // The preview needs no field stage. Stage 3 is the first entry of duel_stage, and 100 and 10
    // are the first advancement pair, since Veyra is still at grade 0.
    const Dict preview = co::duel_preview(w.g(), "veyra");
    EXPECT_EQ(json::whole(preview, "stage"), 3);
    EXPECT_EQ(json::whole(preview, "diamonds"), 100);
    EXPECT_EQ(json::whole(preview, "jade"), 10);
    EXPECT_DOUBLE_EQ(json::num(preview, "health"), 100.0 * 40.0);
    EXPECT_DOUBLE_EQ(json::num(preview, "attack"), 6.0);
    // Sera's fire is the element of the hero's slotted skill: her rival takes half again its health.
    w.g().state()["skill_slots"] = List{"skill_a"};
    const Dict fire = co::duel_preview(w.g(), "sera");
    EXPECT_EQ(json::whole(fire, "same_element"), 1);
    EXPECT_DOUBLE_EQ(json::num(fire, "health"), 100.0 * 40.0 * 1.5);

    w.g().begin_stage(2);
    ASSERT_EQ(w.g().combat().mode, FightMode::Field);
    // The hero is almost dead in the field, so the later check that health equals its maximum
    // shows that a duel begins with a full heal.
    w.g().combat().hero_hp = 1.0;
    w.f->rec = Recorded{};
    EXPECT_EQ(said(co::start_duel(w.g(), "veyra")), "Advancement duel.");
    const CombatState &c = w.g().combat();
    EXPECT_EQ(c.mode, FightMode::Advance);
    // The duel record is optional, and the check must hold before it is dereferenced on the next
    // line.
    ASSERT_TRUE(c.advance);
    // The record keeps the companion, the grade before the win, the time limit in seconds and the
    // element. The limit is the one stage_boss_time_limit returns below.
    EXPECT_EQ(*c.advance, (AdvanceDuel{"veyra", 0, 45.0, "wind"}));
    EXPECT_EQ(c.hero_hp, c.hero_max_hp);
    ASSERT_EQ(c.enemies.size(), 1u);
    const Enemy &rival = c.enemies[0];
    EXPECT_EQ(rival.id, "boss_ossuary_marshal");
    EXPECT_EQ(rival.name, "Veyra");
    EXPECT_DOUBLE_EQ(rival.max_hp, 4000.0);
    EXPECT_EQ(rival.affinity_element, Element::Wind);
    EXPECT_EQ(rival.visual_id, "veyra_gale") << "dressed in the look its win gives";
    EXPECT_TRUE(rival.mirror_x.value_or(false));
    EXPECT_DOUBLE_EQ(w.g().stage_boss_time_limit(), 45.0);
    ASSERT_FALSE(w.f->rec.combat.empty());
    EXPECT_EQ(w.f->rec.combat.back().first, "advance_start");
    EXPECT_EQ(json::text(w.f->rec.combat.back().second, "cid"), "veyra");
    EXPECT_FALSE(w.g().state().contains(co::KEY)) << "a start saves nothing";

    // The rival's telegraphs carry the companion, not a counter hint.
    BossTelegraph t;
    t.label = "Bell pattern";
    t.counter_hint = "Dodge it";
    co::dress_duel_cast(w.g(), t);
    EXPECT_EQ(t.label, "Veyra");
    EXPECT_EQ(t.counter_hint, "");
    EXPECT_EQ(t.telegraph_style, "bell_collapse");
    EXPECT_EQ(t.companion, "veyra");
    EXPECT_EQ(t.fx_sheet, "assets/presentation/skill_fx/companion_v274/companion_swing_lightning");

    // Leaving the duel returns to the field without settling it.
    w.f->rec = Recorded{};
    EXPECT_EQ(said(w.g().stop_combat()), "Returned to the field. No boss reward.");
    EXPECT_EQ(w.g().combat().mode, FightMode::Field);
    // The duel may send other events on the way out, so all of them are looked through for a
    // result that must not be there.
    for (const auto &[kind, payload] : w.f->rec.combat)
        EXPECT_NE(kind, "advance_result");
    EXPECT_FALSE(w.g().state().contains(co::KEY));
}

TEST(CompanionDuels, AWinRaisesTheGradeOpensALineAndPays) {
    Companions w;
    // The new game's own balances are taken as the base, so the checks are about what the win
    // adds.
    const int64_t diamonds = cv::wallet(w.g().state(), "diamond");
    const int64_t jade = cv::wallet(w.g().state(), "hollow_jade");
    w.g().begin_stage(2);
    ASSERT_TRUE(json::flag(co::start_duel(w.g(), "veyra"), "ok"));
    w.f->rec = Recorded{};
    // The recorder is made after the duel has started and lists what the win earns. The Diamonds
    // appear there and the 10 Hollow Jade do not.
    AnalyticsRecorder earned(w.g());
    // The fight is not played out: the stage is ended directly as won, which runs the same
    // settlement from grade to rewards.
    w.g().finish_stage(true);
    EXPECT_EQ(earned.events, std::vector<std::string>{"earn diamond 100 companion_quest"});
    EXPECT_EQ(w.g().combat().phase(), FightPhase::Won);
    EXPECT_TRUE(w.g().combat().trial_done);
    const co::Member m = co::member(w.g().state(), "veyra");
    EXPECT_EQ(m.step, 1);
    EXPECT_FALSE(m.lines[0].locked) << "the line it opened";
    EXPECT_TRUE(m.lines[1].locked) << "a default line";
    EXPECT_EQ(m.classes, std::vector<int64_t>{1});
    EXPECT_EQ(m.skin, 1);
    EXPECT_EQ(m.look, "veyra_gale");
    EXPECT_EQ(cv::wallet(w.g().state(), "diamond"), diamonds + 100);
    EXPECT_EQ(cv::wallet(w.g().state(), "hollow_jade"), jade + 10);
    ASSERT_FALSE(w.f->rec.combat.empty());
    const Dict &result = w.f->rec.combat.back().second;
    EXPECT_EQ(w.f->rec.combat.back().first, "advance_result");
    EXPECT_TRUE(json::flag(result, "success"));
    EXPECT_EQ(json::text(result, "message"), "Veyra Costume 1 won · +100 Diamonds · +10 Hollow Jade");
    EXPECT_EQ(json::text(result, "name"), "Veyra Costume 1");
    EXPECT_EQ(json::list(result, "rewards").size(), 2u);
    EXPECT_EQ(co::class_code(w.data.get(), "veyra", 1), "GALE_001");
    EXPECT_TRUE(w.valid());

    // The same stage starts again; a lost duel pays nothing and still ends "won".
    w.g().begin_stage(2);
    ASSERT_TRUE(json::flag(co::start_duel(w.g(), "veyra"), "ok"));
    EXPECT_EQ(w.g().combat().enemies[0].id, "boss_mire_gloamtoad");
    w.f->rec = Recorded{};
    w.g().finish_stage(false, "", "time_out");
    EXPECT_EQ(w.g().combat().phase(), FightPhase::Won);
    const Dict &lost = w.f->rec.combat.back().second;
    EXPECT_FALSE(json::flag(lost, "success"));
    EXPECT_EQ(json::text(lost, "message"), "The rival stands. Try again when stronger.");
    EXPECT_TRUE(json::list(lost, "rewards").empty());
    EXPECT_EQ(co::member(w.g().state(), "veyra").step, 1);

    // A victory that cannot be saved is rolled back whole.
    w.g().begin_stage(2);
    ASSERT_TRUE(json::flag(co::start_duel(w.g(), "veyra"), "ok"));
    w.fail_saves();
    w.f->rec = Recorded{};
    // The recorder still holds the 100 Diamonds of the first win, which would hide whether the
    // failed one reported anything.
    earned.events.clear();
    w.g().finish_stage(true);
    EXPECT_TRUE(earned.events.empty()) << "nothing earned, nothing reported";
    EXPECT_EQ(json::text(w.f->rec.combat.back().second, "message"), "The victory could not be saved.");
    EXPECT_FALSE(json::flag(w.f->rec.combat.back().second, "success"));
    EXPECT_EQ(co::member(w.g().state(), "veyra").step, 1);
    // The second win would have paid 200 more. The balance still shows the first 100, so the
    // reward was rolled back along with the grade.
    EXPECT_EQ(cv::wallet(w.g().state(), "diamond"), diamonds + 100);
}

TEST(CompanionDuels, CostumesAreWornOnceWonAndTheLastGradeEndsTheDuels) {
    Companions w;
    EXPECT_EQ(said(co::equip(w.g(), "sera", "sera_ember")), "This companion has not joined yet.");
    EXPECT_EQ(said(co::equip(w.g(), "veyra", "veyra_gale")), "Win its advancement duel first.");
    // An actor that is not among her costumes gets the same answer as one not yet won.
    EXPECT_EQ(said(co::equip(w.g(), "veyra", "nobody")), "Win its advancement duel first.");
    w.step("veyra", 1);
    EXPECT_EQ(said(co::equip(w.g(), "veyra", "veyra_scout")), "Equipped.");
    EXPECT_EQ(co::member(w.g().state(), "veyra").look, "veyra_scout");
    EXPECT_EQ(co::worn(w.g(), "veyra")->actor, "veyra_scout");
    // A row with ranks opens before its grade once the passives reach them.
    w.levels("veyra", Dict{{"wind", 30}});
    EXPECT_EQ(said(co::equip(w.g(), "veyra", "veyra_storm")), "Equipped.");
    // The duel for a grade shows the costume whose row has that grade, whatever she is wearing at
    // the time.
    EXPECT_EQ(co::duel_actor(co::costumes(*w.data, "veyra"), 1), "veyra_gale");
    EXPECT_EQ(co::class_name_of("veyra", 12), "Veyra Costume 12");

    // 49 is the highest step a saved record may hold, so there is no further duel to describe. The
    // preview is compared as a whole: it carries the refusal and no stage, health or reward.
    w.step("veyra", 49);
    const Dict preview = co::duel_preview(w.g(), "veyra");
    EXPECT_EQ(preview, (Dict{{"ok", false}, {"message", "Every costume is won."}}));
}
