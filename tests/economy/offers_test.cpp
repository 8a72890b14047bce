// The offer catalogue and the offer state: what start-up refuses, the clocks and periods at their
// edges, each trigger at its edge, the read-only questions of the shop, and the save check.

#include "shop/offers.h"

#include "events/novice_diary.h"
#include "game/content_db.h"
#include "save/game_saver.h"
#include "skills/skill_brands.h"
#include "support/content_fixture.h"
#include "support/game_content.h"
#include "support/game_fixture.h"
#include "support/offer_state.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using test_support::GameFixture;

namespace {

// A character over the fixture catalogue (tests/fixtures/economy/offers_v1.json).
struct CatalogueGame {
    CatalogueGame() {
        // The steps build on each other: the files must be in place before write(), and the pack
        // must be written before the content and the fixture read it. That is why the fixture is
        // held by pointer and made here rather than as a plain member.
        test_support::game_content(root);
        // The gates, the brands and the diary as shipped, for the triggers that read them.
        for (const char *path :
             {"data/progression/content_unlocks_v1.json", "data/progression/skill_brands_v1.json",
              "data/progression/novice_diary_v1.json"})
            root.files[path] = test_support::shipped_document(path);
        root.write();
        data = std::make_shared<const ContentDB>(root.pack());
        f = std::make_unique<GameFixture>(nullptr, &root.pack());
        game = f->make(data);
        // The tests change the state by hand, often into something no real game reaches, and do
        // not want it saved along the way.
        game->set_auto_save_enabled(false);
        game->new_game("female", "class_muhurcu");
    }
    GameState &g() { return *game; }
    // An unknown id gives an empty record, not an error, so a misspelt id in a test reads as an
    // offer without limits, window or trigger.
    const Dict &offer(std::string_view id) { return offers::offer(*game, id); }
    // Makes the record first if it is missing, then hands out a reference into the live state, so
    // a test can set single fields as if earlier play had left them.
    Dict &record() {
        offers::ensure(*game);
        return json::rec_mut(game->state(), offers::KEY);
    }
    void at(int64_t unix_seconds) { f->clock.set_unix_ms(double(unix_seconds) * 1000.0); }
    // Declared first so that it is destroyed last: the content, the fixture and the game are all
    // built on its pack.
    fixture::Root root;
    std::shared_ptr<const ContentDB> data;
    std::unique_ptr<GameFixture> f;
    std::unique_ptr<GameState> game;
};

// The start-up errors of a catalogue written as `text` beside the minimal content.
std::vector<std::string> catalogue_errors(const std::string &text) {
    fixture::Root root;
    test_support::game_content(root);
    // The catalogue is stored as plain text, so a case can also hand over JSON that does not
    // parse.
    root.files[std::string(fixture::OFFERS_PATH)] = Value(text);
    root.write();
    return ContentDB(root.pack()).errors;
}

// Looks for a part of the message, so a case gives the field's path and as much of the wording as
// matters. Other errors may stand beside it.
bool any_names(const std::vector<std::string> &errors, const std::string &part) {
    return std::any_of(errors.begin(), errors.end(),
                       [&](const std::string &e) { return e.find(part) != std::string::npos; });
}

// `text` with its first `from` made `to`.
std::string swapped(std::string text, std::string_view from, std::string_view to) {
    // A `from` that does not occur leaves the text unchanged, and the case would then fail because
    // the expected error is missing.
    const size_t at = text.find(from);
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// The smallest offer that start-up accepts, always with id "a" at index 0. `fields` is raw JSON
// added after the trigger, for example "max_buy": -1, so a case shows just the rule it breaks.
std::string one_offer(const std::string &fields) {
    return R"({"offers": [{"id": "a", "name": "A", "kind": "special", "trigger": {"type": "always"})" +
           (fields.empty() ? "" : ", " + fields) + "}]}";
}

} // namespace

TEST(OfferCatalogue, ABrokenCatalogueStopsStartUpNamingTheRule) {
    struct Case {
        const char *what;
        std::string text;
        std::string names;
    };
    const std::string reward = R"({"type": "diamond", "amount": 5})";
    // Each case breaks one rule and names the path start-up must report, with indexes counted from
    // 0. Several values sit one past their limit: 8761 hours is 365 × 24 + 1 and 3651 days is 10 ×
    // 365 + 1.
    const Case cases[] = {
        {"malformed", "{\"offers\": [", "data/economy/offers_v1.json: file:"},
        {"no list", R"({"free_mail_hours": 24})", "offers_v1.json: offers: missing"},
        {"an id twice",
         R"({"offers": [{"id": "a", "name": "A", "kind": "special", "trigger": {"type": "always"}},
                        {"id": "a", "name": "B", "kind": "special", "trigger": {"type": "always"}}]})",
         "offers[1].id: a is listed twice"},
        {"an id that is no plain name", swapped(one_offer(""), R"("id": "a")", R"("id": "../a")"),
         "offers[0].id: not a plain id"},
        {"an unknown kind", swapped(one_offer(""), "special", "bazaar"), "offers[0].kind: unknown kind"},
        {"an unknown trigger", swapped(one_offer(""), "always", "moonrise"), "offers[0].trigger.type"},
        {"a window over a year", one_offer(R"("window_hours": 8761)"), "offers[0].window_hours"},
        {"a cooldown over ten years", one_offer(R"("cooldown_days": 3651)"), "offers[0].cooldown_days"},
        {"no daily days", one_offer(R"("daily_days": 0)"), "offers[0].daily_days"},
        {"a year and a day of days", one_offer(R"("daily_days": 367)"), "offers[0].daily_days"},
        {"a negative limit", one_offer(R"("max_buy": -1)"), "offers[0].max_buy"},
        {"negative mileage", one_offer(R"("mileage": -5)"), "offers[0].mileage"},
        {"a free chest", one_offer(R"("cost": {"amount": 0})"), "offers[0].cost.amount"},
        {"a fraction of a count", one_offer(R"("max_buy": 1.5)"), "offers[0].max_buy"},
        {"fund steps out of order",
         one_offer(R"("stage_rewards": [{"stage": 20, "rewards": [)" + reward +
                   R"(]}, {"stage": 10, "rewards": []}])"),
         "offers[0].stage_rewards[1].stage"},
        {"a pass score past the track",
         one_offer(R"("pass_track": [{"score": 100000001, "reward": )" + reward + "}]"),
         "offers[0].pass_track[0].score"},
        {"a question past the ledger", one_offer(R"("quiz": [{"q": 17, "free": )" + reward + "}]"),
         "offers[0].quiz[0].q"},
        {"a reward nothing pays", one_offer(R"("rewards": [{"type": "gold", "amount": 5}])"),
         "offers[0].rewards[0].type: not a reward the game pays"},
        {"an empty reward", one_offer(R"("daily_rewards": [{"type": "diamond", "amount": 0}])"),
         "offers[0].daily_rewards[0].amount"},
        {"an unknown skill", one_offer(R"("rewards": [{"type": "skill", "amount": 1, "item": "skill_zz"}])"),
         "offers[0].rewards[0].item: names no skill: skill_zz"},
        {"a weapon past the collection",
         one_offer(R"("rewards": [{"type": "weapon", "amount": 1, "item": "weapon_99"}])"),
         "offers[0].rewards[0].item: names no weapon position"},
        {"a talisman named as a weapon",
         one_offer(R"("rewards": [{"type": "accessory", "amount": 1, "item": "weapon_2"}])"),
         "offers[0].rewards[0].item: must be accessory_"},
        {"a look no one can wear",
         one_offer(R"("rewards": [{"type": "look", "amount": 1, "item": "no_look"}])"),
         "offers[0].rewards[0].item: names no look"},
        {"a requirement of nothing", one_offer(R"("requires": "b")"),
         "offers[0].requires: names no offer: b"},
        {"one product twice",
         R"({"offers": [{"id": "a", "sku": "p", "name": "A", "kind": "special", "trigger": {"type": "always"}},
                        {"id": "b", "sku": "p", "name": "B", "kind": "special", "trigger": {"type": "always"}}]})",
         "offers[1].sku: p is sold twice"},
        {"an ad-free pack that comes back", one_offer(R"("ad_free": true, "cooldown_days": 7)"),
         "offers[0].cooldown_days: must be 0"},
        {"a pass that comes back", swapped(one_offer(R"("cooldown_days": 7)"), "special", "diary_pass"),
         "offers[0].cooldown_days: must be 0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> errors = catalogue_errors(c.text);
        EXPECT_TRUE(any_names(errors, c.names)) << (errors.empty() ? "no error" : errors.front());
    }
    {
        SCOPED_TRACE("missing");
        fixture::Root root;
        test_support::game_content(root);
        // An empty Value takes the document out of the pack. This has to be told apart from a file
        // that is there but does not parse, which the "malformed" case covers.
        root.files[std::string(fixture::OFFERS_PATH)] = Value();
        root.write();
        EXPECT_TRUE(any_names(ContentDB(root.pack()).errors, "data/economy/offers_v1.json: file: missing"));
    }
    // The counterpart to the refusals: the same small offer with a good reward gives no error at
    // all, so the errors above come from the rule each case breaks and not from the surrounding
    // content.
    EXPECT_TRUE(
        catalogue_errors(one_offer(R"("rewards": [{"type": "weapon", "amount": 2, "item": "weapon_3"}])"))
            .empty());
}

TEST(OfferCatalogue, SpiritAndMantleRowsNameWhatTheirOwnersDefine) {
    struct Case {
        const char *what;
        const char *type;
        const char *item;
        bool owner_missing;
        bool accepted;
    };
    // lantern_lumen_01 is defined in the content and is still refused, so being listed there is
    // not enough for a spirit to be a reward. When the owner's document is gone, even a good id
    // must be refused, as nothing is left to confirm it.
    const Case cases[] = {
        {"a spirit of the catalogue", "spirit", "spirit_ember_moth", false, true},
        {"a mantle of the collection", "mantle", "mantle_ash_linen", false, true},
        {"an unknown spirit", "spirit", "spirit_zz", false, false},
        {"the founding lantern, which is no spirit to pay", "spirit", "lantern_lumen_01", false, false},
        {"an unknown mantle", "mantle", "mantle_zz", false, false},
        {"a spirit without the spirits document", "spirit", "spirit_ember_moth", true, false},
        {"a mantle without the mantles document", "mantle", "mantle_ash_linen", true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fixture::Root root;
        test_support::game_content(root);
        // The shipped spirits and mantles come with the content; a case may take its owner's away.
        if (c.owner_missing)
            root.files[c.type == std::string("spirit") ? "data/progression/bound_lanterns.json"
                                                       : "data/progression/seal_mantles.json"] = Value();
        root.files[std::string(fixture::OFFERS_PATH)] =
            Value(one_offer(std::string(R"("rewards": [{"type": ")") + c.type +
                            R"(", "amount": 1, "item": ")" + c.item + R"("}])"));
        root.write();
        const std::vector<std::string> errors = ContentDB(root.pack()).errors;
        // The wording is the same whether the id is unknown or its document is missing, so one
        // text serves all the refused cases.
        const std::string refusal =
            std::string("offers[0].rewards[0].item: names no ") + c.type + ": " + c.item;
        // For a refused case other errors are allowed too, as a removed document may bring its
        // own. An accepted case must have none whatsoever.
        EXPECT_EQ(any_names(errors, refusal), !c.accepted) << (errors.empty() ? "no error" : errors.front());
        if (c.accepted)
            EXPECT_TRUE(errors.empty()) << errors.front();
    }
}

TEST(OfferCatalogue, EveryShippedIdStaysInTheCatalogue) {
    // Static, so the pack lives longer than the content read from it.
    static PackFileSystem shipped(DRAVIK_PACK_DIR);
    const ContentDB db(shipped);
    ASSERT_TRUE(db.errors.empty()) << db.errors.front();
    const offers::Catalogue &c = offers::catalogue(&db);
    ASSERT_TRUE(c.loaded);
    // Read from the source tree and not from the pack, since the list is test data. An id is added
    // here when it ships and then stays.
    std::ifstream list(std::string(DRAVIK_SOURCE_DIR) + "/tests/economy/shipped_offer_ids.txt");
    ASSERT_TRUE(list.good());
    std::string id;
    int listed = 0;
    while (std::getline(list, id)) {
        // Blank lines and lines starting with # are notes in the list, not ids.
        if (id.empty() || id.starts_with("#"))
            continue;
        ++listed;
        EXPECT_TRUE(c.find(id)) << id << " was shipped and must stay: saves name it";
    }
    // An empty list would let the loop pass without having checked a single id.
    EXPECT_GT(listed, 0);
    // These are required by name whatever the list holds, so dropping a line there cannot hide
    // that one of them is gone.
    for (const char *needed : {"funds_short", "gear_short", "starter_free", "event_pass", "diary_pass_novice",
                               "diary_pass_middle", "diary_pass_advanced"})
        EXPECT_TRUE(c.find(needed)) << needed;
    EXPECT_EQ(c.free_mail_hours, 24);
}

TEST(OfferClock, PeriodKeysAndEndsHoldAtTheirEdges) {
    constexpr int64_t DAY = 86'400;
    // 2023-12-15 12:00 UTC, and the first second of 2024.
    constexpr int64_t MID_DECEMBER = 1'702'641'600;
    constexpr int64_t NEW_YEAR = 1'704'067'200;
    struct Row {
        const char *period;
        int64_t t, key, end;
    };
    // An end is the first second of the next period, so the last second of day 0 still has key 0
    // and ends at DAY. A week's key is (day + 3) / 7: day 3 gives 0 and day 4, the first Monday,
    // gives 1. A month's key is year × 12 plus the month counted from 0, so December 2023 is 24287
    // and January 2024 follows as 24288. A period without a clock, known or not, has key 0 and end
    // -1.
    const Row rows[] = {
        {"day", 0, 0, DAY},
        {"day", DAY - 1, 0, DAY},
        {"day", DAY, 1, 2 * DAY},
        // Day 0 is a Thursday: the first Monday is day 4.
        {"week", 0, 0, 4 * DAY},
        {"week", 4 * DAY - 1, 0, 4 * DAY},
        {"week", 4 * DAY, 1, 11 * DAY},
        {"month", MID_DECEMBER, 2023 * 12 + 11, NEW_YEAR},
        {"month", NEW_YEAR - 1, 2023 * 12 + 11, NEW_YEAR},
        {"month", NEW_YEAR, 2024 * 12, NEW_YEAR + 31 * DAY},
        // 2024 is a leap year: February has 29 days.
        {"month", NEW_YEAR + 31 * DAY, 2024 * 12 + 1, NEW_YEAR + 60 * DAY},
        {"none", MID_DECEMBER, 0, -1},
        {"fortnight", MID_DECEMBER, 0, -1},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.period) + " " + std::to_string(r.t));
        EXPECT_EQ(offers::period_key(r.period, r.t), r.key);
        EXPECT_EQ(offers::period_end(r.period, r.t), r.end);
    }
}

TEST(OfferClock, NowNeverFallsBelowTheHighWaterMark) {
    CatalogueGame cg;
    cg.at(1'800'000'000);
    // The first call makes the record and answers true; the second finds it in place and answers
    // false, which tells a caller whether anything changed.
    EXPECT_TRUE(offers::ensure(cg.g()));
    EXPECT_FALSE(offers::ensure(cg.g())) << "made once";
    EXPECT_EQ(json::whole(cg.record(), "hwm"), 1'800'000'000);
    // An hour back on the device clock. system_now follows it, but now holds to the highest time
    // recorded, so windows and daily limits cannot be had again by turning the clock back.
    cg.at(1'800'000'000 - 3600);
    EXPECT_EQ(offers::system_now(cg.g()), 1'800'000'000 - 3600);
    EXPECT_EQ(offers::now(cg.g()), 1'800'000'000) << "the clock set back an hour moves nothing back";
    // Once the clock is past the mark again, time moves on as usual.
    cg.at(1'800'000'100);
    EXPECT_EQ(offers::now(cg.g()), 1'800'000'100);
}

TEST(OfferState, EnsurePassesOverTimedOffersAlreadyDueAndReplacesAWrongRecord) {
    CatalogueGame cg;
    // The stage has to be set before ensure runs, because ensure decides at that moment which
    // timed offers are already due.
    cg.g().state()["highest_stage"] = 3;
    // A text where a record belongs is replaced as if nothing had been there, and ensure answers
    // true.
    cg.g().state()[offers::KEY] = "not a record";
    EXPECT_TRUE(offers::ensure(cg.g()));
    const Dict &opened = json::rec(cg.record(), "opened");
    // Due now: the always-on timed packs and the stage 3 pack; the rank packs are not.
    EXPECT_EQ(json::print_sorted(Value(opened)).text, R"({"ember_pack":0,"key_pack":0,"test_pack":0})");
    // Two different answers: 0 means the offer was passed over and its window stays closed, -1
    // means it has not opened yet and still can.
    EXPECT_EQ(offers::opened_at(cg.g().state(), "test_pack"), 0);
    EXPECT_EQ(offers::opened_at(cg.g().state(), "rank_two"), -1);
    EXPECT_FALSE(offers::active(cg.g(), cg.offer("test_pack"))) << "a passed-over window never opens";
    EXPECT_EQ(offers::seconds_left(cg.g(), cg.offer("test_pack")), 0);
    EXPECT_TRUE(offers::view(Dict{}).empty());
}

TEST(OfferTriggers, EachTypeHoldsAtItsEdgeAndNotBelow) {
    CatalogueGame cg;
    GameState &g = cg.g();
    // Picks the first skill that can carry a brand, so the brand_timed row does not depend on a
    // particular skill id.
    std::string brandable;
    for (const auto &kv : g.data()->skills)
        if (brandable.empty() && skill_brands::brandable(g, kv.key()))
            brandable = kv.key();
    struct Row {
        const char *what;
        Dict offer;
        std::function<void(GameState &, bool)> reach; // true: just at the edge, false: just short
    };
    // Builds an offer with only the trigger under test. `more` adds fields that belong to the
    // offer and not to its trigger, such as min_stage or need.
    auto trig = [](const char *type, Value value, Dict more = {}) {
        Dict o{{"id", "t"}, {"trigger", Dict{{"type", type}, {"value", value}}}};
        for (const auto &kv : more)
            o[kv.key()] = kv.value();
        return o;
    };
    auto stage = [](GameState &game, int64_t n) { game.state()["highest_stage"] = n; };
    auto offer_field = [&](const char *field, Value v) { cg.record()[field] = v; };
    // All rows share one game and what a row sets stays set, so each one writes the fields its own
    // trigger reads, both for the edge and for just short of it.
    const Row rows[] = {
        {"stage", trig("stage", 7), [&](GameState &game, bool at) { stage(game, at ? 7 : 6); }},
        {"stage_timed", trig("stage_timed", 7), [&](GameState &game, bool at) { stage(game, at ? 7 : 6); }},
        {"level", trig("level", 5), [](GameState &game, bool at) { game.state()["level"] = at ? 5 : 4; }},
        {"rank", trig("rank", 2),
         [](GameState &game, bool at) {
             game.state()["promotion"] = Dict{{"rank", at ? 2 : 1}, {"revision", 0}};
         }},
        {"promotion_timed", trig("promotion_timed", 2),
         [](GameState &game, bool at) {
             game.state()["promotion"] = Dict{{"rank", at ? 2 : 1}, {"revision", 0}};
         }},
        {"gate", trig("gate", "hollow_cave"), [&](GameState &game, bool at) { stage(game, at ? 25 : 24); }},
        {"unlock_timed", trig("unlock_timed", "hollow_cave"),
         [&](GameState &game, bool at) { stage(game, at ? 25 : 24); }},
        {"skill_timed", trig("skill_timed", 2),
         [](GameState &game, bool at) {
             // The number of known skills counts, not their ranks: two skills at rank 1 reach a
             // value of 2.
             game.state()["skill_ranks"] = at ? Dict{{"skill_a", 1}, {"skill_b", 1}} : Dict{{"skill_a", 1}};
         }},
        {"brand_timed", trig("brand_timed", 1),
         [&](GameState &game, bool at) {
             // A value of 1 asks for one brand, and the skill reaches it at rank 40, not at 39.
             game.state()["skill_ranks"] = Dict{{brandable, at ? 40 : 39}};
         }},
        {"class_timed", trig("class_timed", 2),
         [](GameState &game, bool at) {
             game.state()["seal_mantles"] = Dict{{"discovered", at ? List{"m1", "m2"} : List{"m1"}}};
         }},
        {"away_timed", trig("away_timed", 2, Dict{{"min_stage", 5}}),
         [&](GameState &game, bool at) {
             stage(game, 5);
             // The trigger's value is in days while the gap is in seconds, so 2 days is 172,800
             // and one second less is not enough.
             offer_field("gap", at ? 2 * 86'400 : 2 * 86'400 - 1);
         }},
        {"away_timed below its stage", trig("away_timed", 2, Dict{{"min_stage", 5}}),
         [&](GameState &game, bool at) {
             stage(game, at ? 5 : 4);
             // Three days away is more than the two asked for, so here the stage alone decides.
             offer_field("gap", 3 * 86'400);
         }},
        {"stuck_timed", trig("stuck_timed", 3),
         [&](GameState &, bool at) {
             offer_field("stuck", Dict{{"key", "10:boss"}, {"n", at ? 3 : 2}});
         }},
        {"funds_timed of diamonds", trig("funds_timed", 2),
         [&](GameState &, bool at) {
             offer_field("short", Dict{{"n", at ? 2 : 1}});
         }},
        {"funds_timed of splinters", trig("funds_timed", 1, Dict{{"need", "soul_splinter"}}),
         [&](GameState &, bool at) {
             // With a need named, that currency's own counter is read. The general n stands at 5
             // in both runs, so a check that read it by mistake would already hold in the short
             // one.
             offer_field("short", Dict{{"n", 5}, {"soul_splinter", at ? 1 : 0}});
         }},
        {"session_timed", trig("session_timed", 4),
         [&](GameState &, bool at) { offer_field("sessions", at ? 4 : 3); }},
        {"diary", trig("diary", "middle"),
         [](GameState &game, bool at) {
             // The diary record is written in full, with a start at the present, so that the tier
             // is the one thing that differs between the two runs.
             game.state()["novice_diary"] = Dict{{"tier", at ? "middle" : "novice"},
                                                 {"start", novice_diary::now(game)},
                                                 {"base", Dict{}},
                                                 {"claimed", List{}},
                                                 {"miles", List{}}};
         }},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        // Just short comes first and the edge second, so the answer is seen to turn from false to
        // true.
        for (bool at : {false, true}) {
            r.reach(g, at);
            EXPECT_EQ(offers::condition(g, r.offer), at) << (at ? "at the edge" : "short of it");
        }
    }
    // The brand_timed row says something only if a brandable skill was found.
    ASSERT_FALSE(brandable.empty());
    EXPECT_TRUE(offers::condition(g, trig("always", 0)));
    EXPECT_FALSE(offers::condition(g, trig("event", 0))) << "no event window is open";
    // A trigger type nobody knows never holds, so an offer with one stays closed rather than
    // always open.
    EXPECT_FALSE(offers::condition(g, trig("moonrise", 0)));
    g.state().edit().erase("novice_diary");
    EXPECT_FALSE(offers::condition(g, trig("diary", "novice"))) << "a diary not started holds no tier";
}

TEST(OfferState, PurchaseCountsAndClocksFollowTheCurrentPeriod) {
    CatalogueGame cg;
    GameState &g = cg.g();
    constexpr int64_t MONDAY = 1'704'672'000; // 2024-01-08 00:00 UTC
    cg.at(MONDAY + 3600);
    Dict &r = cg.record();
    // Days since 1970, the same number the daily period uses as its key: 1,704,672,000 / 86,400 =
    // 19,730.
    const int64_t today = MONDAY / 86'400;
    r["bought"] = Dict{{"daily_pack", 5}, {"weekly_pack", 1}, {"free_pack", 2}};
    // Each entry is the period's key and the count within it. The daily pair is from yesterday,
    // while the weekly key (19,730 + 3) / 7 = 2819 is that of the current week.
    r["period"] = Dict{{"daily_pack", List{today - 1, 2}}, {"weekly_pack", List{(today + 3) / 7, 1}}};
    // The lifetime count does not start again with a new day; only the count within the period
    // does.
    EXPECT_EQ(offers::bought(g.state(), "daily_pack"), 5);
    EXPECT_EQ(offers::bought_in_period(g, cg.offer("daily_pack")), 0) << "yesterday's pair counts nothing";
    // The daily limit is 2. Had yesterday's pair still counted, none would be left.
    EXPECT_EQ(offers::remaining(g, cg.offer("daily_pack")), 2);
    // The pair belongs to this week, so its one purchase uses up the weekly limit.
    EXPECT_EQ(offers::remaining(g, cg.offer("weekly_pack")), 0);
    EXPECT_EQ(offers::remaining(g, cg.offer("free_pack")), 0) << "no period: every delivery counts";
    EXPECT_EQ(offers::remaining(g, cg.offer("topup_small")), offers::UNLIMITED);
    // The clock stands one hour into the day and into the week, so 23 hours remain of the one and
    // 7 days less an hour of the other.
    EXPECT_EQ(offers::seconds_left(g, cg.offer("daily_pack")), 86'400 - 3600);
    EXPECT_EQ(offers::seconds_left(g, cg.offer("weekly_pack")), 7 * 86'400 - 3600);
    EXPECT_EQ(offers::seconds_left(g, cg.offer("topup_small")), -1) << "no window and no period";
    // Only free offers have mails that expire. With no offer given, the answer is the catalogue's
    // own setting, which is 12 in this fixture.
    EXPECT_EQ(offers::mail_hours(g, &cg.offer("free_pack")), 12);
    EXPECT_EQ(offers::mail_hours(g, &cg.offer("topup_small")), 0);
    EXPECT_EQ(offers::mail_hours(g), 12);
    EXPECT_TRUE(offers::offer(g, "no_such_offer").empty());
    // An unknown offer has no limit to run out of, so remaining alone does not say that something
    // can be bought; active has to be asked as well.
    EXPECT_EQ(offers::remaining(g, offers::offer(g, "no_such_offer")), offers::UNLIMITED);
    EXPECT_FALSE(offers::active(g, offers::offer(g, "no_such_offer")));
}

TEST(OfferState, OnSaleFollowsTheOpeningTheWindowAndTheRequirement) {
    CatalogueGame cg;
    GameState &g = cg.g();
    cg.at(1'800'000'000);
    Dict &r = cg.record();
    EXPECT_FALSE(offers::active(g, cg.offer("weekly_pack"))) << "never opened";
    // Opened long before the present, to show that age does not close an offer that has no window.
    json::rec_mut(r, "opened")["weekly_pack"] = 1'700'000'000;
    EXPECT_TRUE(offers::active(g, cg.offer("weekly_pack"))) << "an opened offer without a window stays";
    test_support::open_offer(g, "ember_pack");
    EXPECT_TRUE(offers::active(g, cg.offer("ember_pack")));
    EXPECT_EQ(offers::seconds_left(g, cg.offer("ember_pack")), 2 * 3600);
    // The window is two hours long and half open: it still holds in its last second and is closed
    // from the moment it ends.
    cg.at(1'800'000'000 + 2 * 3600 - 1);
    EXPECT_TRUE(offers::active(g, cg.offer("ember_pack")));
    cg.at(1'800'000'000 + 2 * 3600);
    EXPECT_FALSE(offers::active(g, cg.offer("ember_pack")));
    EXPECT_EQ(offers::seconds_left(g, cg.offer("ember_pack")), 0);

    // The offer is open here, so the missing requirement is the one thing that keeps it off sale.
    json::rec_mut(r, "opened")["after_fund"] = 1'700'000'000;
    EXPECT_FALSE(offers::active(g, cg.offer("after_fund"))) << "its fund was never delivered";
    test_support::own_offer(g, "stage_fund");
    EXPECT_TRUE(offers::active(g, cg.offer("after_fund")));
}

TEST(OfferState, TimedListEndsSoonestFirstAndHidesOutrankedPromotions) {
    CatalogueGame cg;
    GameState &g = cg.g();
    cg.at(1'800'000'000);
    // Opened in an order different from the expected one, so the list must really be sorted by the
    // time left.
    for (const char *id : {"key_pack", "ember_pack", "rank_two"})
        test_support::open_offer(g, id);
    EXPECT_EQ(offers::timed_active(g), (std::vector<std::string>{"ember_pack", "key_pack", "rank_two"}));
    // The offer for the higher rank hides the one for the lower, although the lower one's window
    // is still running.
    test_support::open_offer(g, "rank_four");
    // Delivering the pack reaches its purchase limit, which takes it off the list before its
    // window ends.
    test_support::own_offer(g, "ember_pack");
    EXPECT_EQ(offers::timed_active(g), (std::vector<std::string>{"key_pack", "rank_four"}))
        << "sold out, and outranked for good";
}

namespace {

// A good offer state over the fixture catalogue, with every field the check reads.
Dict good_offer_state() {
    // The ids all exist in the fixture catalogue, since the check looks them up. The values fit
    // together too: day 20,833 in period and drip is the day of the hwm, 1,800,000,000 / 86,400
    // rounded down. It must stay valid, or the refused rows of the next test would be refused for
    // the wrong reason.
    return Dict{{"version", 1},
                {"revision", 4},
                {"hwm", 1'800'000'000},
                {"opened", Dict{{"test_pack", 0}, {"ember_pack", 1'800'000'000}}},
                {"bought", Dict{{"free_pack", 2}}},
                {"period", Dict{{"daily_pack", List{20'833, 1}}}},
                {"tokens", List{"free:free_pack:1", "free:free_pack:2"}},
                {"queue", List{"test_pack"}},
                {"quiz", Dict{{"quiz_pass", Dict{{"done", List{0}}, {"free", List{0}}, {"paid", List{}}}}}},
                {"diary_paid", Dict{{"novice", List{10}}}},
                {"first", Dict{{"topup_small", true}}},
                {"seen", 1'800'000'000},
                {"gap", 0},
                {"sessions", 3},
                {"stuck", Dict{{"key", "10:boss"}, {"n", 2}}},
                {"short", Dict{{"n", 1}}},
                {"fund", Dict{{"stage_fund", 2}}},
                {"drip", List{Dict{{"id", "daily_pack"}, {"from", 20'833}, {"days", 30}, {"sent", 1}}}},
                {"catalog", 3}};
}

} // namespace

TEST(OfferState, TheSaveCheckHoldsEveryRule) {
    CatalogueGame cg;
    struct Row {
        const char *what;
        std::function<void(Dict &)> edit;
        bool ok;
    };
    // set and drop return a small edit for one field, so a row reads as a single change to the
    // good record. The key and the value are captured by copy because the edit runs later, in the
    // loop.
    auto set = [](const char *key, Value v) { return [key, v](Dict &r) { r[key] = v; }; };
    auto drop = [](const char *key) { return [key](Dict &r) { r.erase(key); }; };
    // One more than the 256 tokens a save may hold.
    List many_tokens;
    for (int i = 0; i < 257; ++i)
        many_tokens.emplace_back("t" + std::to_string(i));
    // One more than the 100 running payouts a save may hold. Each is good in itself, so it is the
    // number that is refused.
    List many_drips;
    for (int i = 0; i < 101; ++i)
        many_drips.emplace_back(Dict{{"id", "daily_pack"}, {"from", 0}, {"days", 1}, {"sent", 0}});
    // The number before the colon groups the rows by rule. Leaving out fund or sessions is
    // accepted while leaving out bought, quiz or queue is not, so a newly added field has to be
    // placed in one group or the other. A fund count of 3 is refused because stage_fund has two
    // steps.
    const Row rows[] = {
        {"good", [](Dict &) {}, true},
        {"1: a text", [](Dict &r) { r = Dict{}; }, false},
        {"2: version 2", set("version", 2), false},
        {"2: a negative revision", set("revision", -1), false},
        {"2: a fractional hwm", set("hwm", 1.5), false},
        {"3: opened a list", set("opened", List{}), false},
        {"3: no bought", drop("bought"), false},
        {"3: period a list", set("period", List{}), false},
        {"3: no quiz", drop("quiz"), false},
        {"3: diary_paid a number", set("diary_paid", 1), false},
        {"3: tokens a record", set("tokens", Dict{}), false},
        {"3: no queue", drop("queue"), false},
        {"4: first a list", set("first", List{}), false},
        {"4: stuck a text", set("stuck", "x"), false},
        {"4: short a list", set("short", List{}), false},
        {"4: no fund at all", drop("fund"), true},
        {"5: a fund of an unknown offer", set("fund", Dict{{"gone", 1}}), false},
        {"5: more fund steps than the offer has", set("fund", Dict{{"stage_fund", 3}}), false},
        {"6: a negative gap", set("gap", -1), false},
        {"6: sessions a text", set("sessions", "3"), false},
        {"6: no sessions", drop("sessions"), true},
        {"7: more than 100 payouts", set("drip", many_drips), false},
        {"7: a payout of an unknown offer",
         set("drip", List{Dict{{"id", "gone"}, {"from", 0}, {"days", 1}, {"sent", 0}}}), false},
        {"7: a payout of 367 days",
         set("drip", List{Dict{{"id", "daily_pack"}, {"from", 0}, {"days", 367}, {"sent", 0}}}), false},
        {"7: a payout sent past a year",
         set("drip", List{Dict{{"id", "daily_pack"}, {"from", 0}, {"days", 5}, {"sent", 367}}}), false},
        {"8: 257 tokens", set("tokens", many_tokens), false},
        {"8: a token that is no text", set("tokens", List{1}), false},
        {"9: an opening of an unknown offer", set("opened", Dict{{"gone", 1}}), false},
        {"9: an opening below -1", set("opened", Dict{{"test_pack", -2}}), false},
        {"10: a count of an unknown offer", set("bought", Dict{{"gone", 1}}), false},
        {"10: a count past a million", set("bought", Dict{{"free_pack", 1'000'001}}), false},
        {"11: a period of an unknown offer", set("period", Dict{{"gone", List{1, 1}}}), false},
        {"11: a period of three numbers", set("period", Dict{{"daily_pack", List{1, 1, 1}}}), false},
        {"11: a negative period key", set("period", Dict{{"daily_pack", List{-1, 1}}}), false},
        {"12: a queued unknown offer", set("queue", List{"gone"}), false},
        {"12: a queued number", set("queue", List{1}), false},
        {"13: a ledger of an unknown offer",
         set("quiz", Dict{{"gone", Dict{{"done", List{}}, {"free", List{}}, {"paid", List{}}}}}), false},
        {"13: question 17",
         set("quiz", Dict{{"quiz_pass", Dict{{"done", List{17}}, {"free", List{}}, {"paid", List{}}}}}),
         false},
        {"13: a ledger without paid",
         set("quiz", Dict{{"quiz_pass", Dict{{"done", List{}}, {"free", List{}}}}}), false},
        {"14: an unknown tier", set("diary_paid", Dict{{"expert", List{}}}), false},
        {"14: a score past 1000", set("diary_paid", Dict{{"novice", List{1001}}}), false},
        {"anything else is not examined", set("catalog", "any"), true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // A fresh copy of the state and of the good record for each row, so no edit reaches the
        // next one or the game itself.
        Dict state = cg.g().state();
        Dict record = good_offer_state();
        row.edit(record);
        // The edits work on a record and cannot turn it into something else, so the rule that it
        // must be a record is tested by putting a text in its place.
        if (std::string_view(row.what).starts_with("1:"))
            state[offers::KEY] = "not a record";
        else
            state[offers::KEY] = record;
        // The check needs the content and the game to look up offer ids, and it leaves the rule
        // that failed in `reason`, which is printed when a row goes wrong.
        SaveCheck check;
        check.data = cg.data.get();
        check.game = cg.game.get();
        EXPECT_EQ(offers::valid(state, check), row.ok) << check.reason;
        // The save validator asks the same of a whole candidate.
        EXPECT_EQ(cg.g().saver().valid_state(state), row.ok);
    }
    SaveCheck check;
    // A save without any offer record is accepted, and the check gets that far without content or
    // a game.
    EXPECT_TRUE(offers::valid(Dict{}, check)) << "no offer state";
}
