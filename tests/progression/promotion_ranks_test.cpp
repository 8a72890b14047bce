// The promotion ranks: the rank table read with the content database (and a wrong one told by file,
// row and field), the saved rank's check, the clamped rank and its rows, the stat multiplier at the
// cap, the next rank, the badges, and the stage strength past the last stage.

#include "growth/promotion.h"

#include "game/content_db.h"
#include "game/game_state.h"
#include "support/content_fixture.h"
#include "support/game_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// The path serves twice: as the key under which the fixtures store the rank file, and as the start
// of each expected error text.
const std::string RANKS(promotion::RANKS_PATH);

// The extra fields are written after the three base ones, so an extra can replace a base field:
// passing name_en 7 overwrites "Rank 0" with a number.
Dict rank_row(int64_t index, double multiplier, Dict extra = {}) {
    Dict row{{"index", index}, {"name_en", "Rank " + std::to_string(index)}, {"multiplier", multiplier}};
    for (const auto &kv : extra)
        row[kv.key()] = kv.value();
    return row;
}

// Calls the loader on a pack that holds only the rank file, without building a ContentDB. The
// table is read through the returned pointer even when there are errors, so the loader has to hand
// one back in those cases too. It is copied out because the pointer ends with this function. A
// null document stands for a file that is not there.
std::vector<std::string> load_with(const Value &doc, promotion::RankTable &out) {
    fixture::Root root;
    root.files[RANKS] = doc;
    root.write();
    std::vector<std::string> errors;
    auto loaded = promotion::load_ranks(root.pack(), errors);
    out = *static_cast<const promotion::RankTable *>(loaded.get());
    return errors;
}

// The minimal catalogue with the rank rows given.
struct RankedContent {
    // Only the ranks list of the minimal catalogue is replaced. Nothing is written until load(),
    // so a test can still edit root in between, as the stage tests do with the stage rows.
    explicit RankedContent(List rows, int stages = 20) {
        fixture::minimal_content(root, stages);
        root.doc(RANKS)["ranks"] = std::move(rows);
    }
    std::shared_ptr<const ContentDB> load() {
        root.write();
        auto db = std::make_shared<const ContentDB>(root.pack());
        // The streamed message is evaluated only when the expectation fails, so front() is never
        // called on an empty list.
        EXPECT_TRUE(db->errors.empty()) << db->errors.front();
        return db;
    }
    fixture::Root root;
};

// Row 0 has a badge that differs from its index, while rows 1 and 2 leave theirs to the default.
// The recommended levels 20 and 40 lie on either side of the level 25 used for the next rank.
List three_ranks() {
    return List{rank_row(0, 1.0, {{"badge_index", 3}}), rank_row(1, 1.5, {{"recommended_level", 20}}),
                rank_row(2, 2.0, {{"recommended_level", 40}})};
}

// A null promotion leaves the key out altogether, which is how a save without any promotion record
// is made.
Dict with_promotion(Value promotion, int64_t level = 1) {
    Dict s{{"level", level}};
    if (!promotion.is_null())
        s["promotion"] = std::move(promotion);
    return s;
}

TEST(PromotionRanks, RowsKeepTheirFieldsAndTheBadgeAndLevelDefaults) {
    promotion::RankTable table;
    // Row 0 sets both optional fields and row 1 sets neither, so given values and defaults are
    // checked side by side.
    const auto errors =
        load_with(Dict{{"ranks", List{rank_row(0, 1.0, {{"badge_index", 3}, {"recommended_level", 12}}),
                                      rank_row(1, 1.25)}}},
                  table);
    EXPECT_TRUE(errors.empty()) << errors.front();
    // Stops the test here on a wrong count, since the lines below index both rows.
    ASSERT_EQ(table.rows.size(), 2u);
    EXPECT_EQ(table.rows[0].name_en, "Rank 0");
    EXPECT_EQ(table.rows[0].badge_index, 3);
    EXPECT_EQ(table.rows[0].recommended_level, 12);
    EXPECT_EQ(table.rows[1].multiplier, 1.25);
    EXPECT_EQ(table.rows[1].badge_index, 1) << "the row's own index";
    EXPECT_EQ(table.rows[1].recommended_level, 1);
}

TEST(PromotionRanks, AWrongTableNamesItsRowAndField) {
    const std::string file = RANKS + ": ";
    // Each document holds one fault, and rows are counted from 0 in the error text. In the index
    // case the second row says 2 while standing at position 1, so the error names ranks[1].index.
    struct Case {
        const char *what;
        Value doc;
        std::string error;
    } cases[] = {
        {"no file", Value(), file + "file: missing"},
        {"no rows", Dict{{"rank", List{}}}, file + "ranks: missing"},
        {"rows not a list", Dict{{"ranks", "Squire"}}, file + "ranks: not a list"},
        {"an empty list", Dict{{"ranks", List{}}}, file + "ranks: no rows"},
        {"a row not a record", Dict{{"ranks", List{rank_row(0, 1.0), 4}}}, file + "ranks[1]: not a record"},
        {"an index out of place", Dict{{"ranks", List{rank_row(0, 1.0), rank_row(2, 1.0)}}},
         file + "ranks[1].index: not the row's own position"},
        {"no index", Dict{{"ranks", List{Dict{{"name_en", "A"}, {"multiplier", 1.0}}}}},
         file + "ranks[0].index: missing"},
        {"a name not a text", Dict{{"ranks", List{rank_row(0, 1.0, {{"name_en", 7}})}}},
         file + "ranks[0].name_en: not a text"},
        {"no multiplier", Dict{{"ranks", List{Dict{{"index", 0}, {"name_en", "A"}}}}},
         file + "ranks[0].multiplier: missing"},
        {"a multiplier of 0", Dict{{"ranks", List{rank_row(0, 0.0)}}},
         file + "ranks[0].multiplier: not a positive finite number"},
        {"a multiplier as text", Dict{{"ranks", List{rank_row(0, 1.0, {{"multiplier", "2"}})}}},
         file + "ranks[0].multiplier: not a positive finite number"},
        {"a badge not whole", Dict{{"ranks", List{rank_row(0, 1.0, {{"badge_index", 1.5}})}}},
         file + "ranks[0].badge_index: not a whole number from 0 to 98"},
        {"a badge below 0", Dict{{"ranks", List{rank_row(0, 1.0, {{"badge_index", -1}})}}},
         file + "ranks[0].badge_index: not a whole number from 0 to 98"},
        {"a level of 0", Dict{{"ranks", List{rank_row(0, 1.0, {{"recommended_level", 0}})}}},
         file + "ranks[0].recommended_level: not a whole number of at least 1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        promotion::RankTable table;
        const auto errors = load_with(c.doc, table);
        // Exactly one error is wanted: a faulty field must not be told twice or bring further
        // errors after it. The assertion also guards the read of errors[0].
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], c.error);
    }
}

TEST(PromotionRanks, TheSavedRecordIsCheckedForTypeWholenessAndTheRows) {
    RankedContent content(three_ranks());
    const auto db = content.load();
    // Three rows allow the ranks 0 to 2, so 3 is the first one refused. A number passes by being
    // whole, not by its type: 2.0 is valid and 1.5 is not. An absent record is valid, but a
    // present one needs both rank and revision.
    struct Case {
        const char *what;
        Value promotion;
        bool valid;
    } cases[] = {
        {"absent", Value(), true},
        {"the starting rank", Dict{{"rank", 0}, {"revision", 0}}, true},
        {"the last row, as a real", Dict{{"rank", 2.0}, {"revision", 2}}, true},
        {"not a record", List{0}, false},
        {"no revision", Dict{{"rank", 1}}, false},
        {"no rank", Dict{{"revision", 1}}, false},
        {"a fractional rank", Dict{{"rank", 1.5}, {"revision", 1}}, false},
        {"a negative revision", Dict{{"rank", 0}, {"revision", -1}}, false},
        {"a rank as text", Dict{{"rank", "1"}, {"revision", 1}}, false},
        {"a rank equal to the rows", Dict{{"rank", 3}, {"revision", 3}}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SaveCheck check;
        // The check holds a plain pointer, so db has to outlive it.
        check.data = db.get();
        EXPECT_EQ(promotion::valid(with_promotion(c.promotion), check), c.valid) << check.reason;
    }
    // The record is well formed, with whole numbers in both fields, so only a row limit could
    // refuse rank 40.
    SaveCheck unloaded;
    EXPECT_TRUE(promotion::valid(with_promotion(Dict{{"rank", 40}, {"revision", 40}}), unloaded))
        << "a save is never judged against a table that did not load";
}

TEST(PromotionRanks, TheRankIsClampedToTheRowsAndEachRowHasItsState) {
    RankedContent content(three_ranks());
    const auto db = content.load();
    // These records carry no revision, which valid() would refuse; rank() reads them all the same.
    // With three rows, 3 comes down to 2 and -4 goes up to 0.
    struct Case {
        Value promotion;
        int64_t rank;
    } cases[] = {{Value(), 0}, {Dict{{"rank", 1}}, 1}, {Dict{{"rank", 3}}, 2}, {Dict{{"rank", -4}}, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(json::print(c.promotion).text);
        EXPECT_EQ(promotion::rank(with_promotion(c.promotion), db.get()), c.rank);
    }
    EXPECT_EQ(promotion::rank(with_promotion(Dict{{"rank", 2}}), nullptr), 0) << "no rows, the first rank";

    // Rows up to the held rank are complete, the one right after it is the challenge, and later
    // ones are locked. Index 3 is already past the three rows and still gets an answer.
    const Dict at_one = with_promotion(Dict{{"rank", 1}, {"revision", 1}});
    EXPECT_EQ(promotion::row_state(at_one, db.get(), 0), "complete");
    EXPECT_EQ(promotion::row_state(at_one, db.get(), 1), "complete");
    EXPECT_EQ(promotion::row_state(at_one, db.get(), 2), "challenge");
    EXPECT_EQ(promotion::row_state(at_one, db.get(), 3), "locked");
}

TEST(PromotionRanks, TheMultiplierScalesAttackAndHealthWithinTheCap) {
    // The multiplier of the last row is huge on purpose, to push the product beyond what a double
    // can hold.
    RankedContent content(List{rank_row(0, 1.0), rank_row(1, 2.5), rank_row(2, 1e200)});
    test_support::GameFixture f;
    auto game = f.make(content.load());
    // At rank 1 the factor 2.5 turns 10 and 100 into 25 and 250. At rank 2, 1e200 times 1e200
    // would be infinite and ends at 1e300 instead, while a health of 5 gives 5e200 and stays below
    // the cap. An attack that is not a number becomes 0 and does not spoil the health beside it.
    struct Case {
        int64_t rank;
        double attack, health;
        double want_attack, want_health;
    } cases[] = {
        {0, 10.0, 100.0, 10.0, 100.0},
        {1, 10.0, 100.0, 25.0, 250.0},
        {2, 1e200, 1e200, 1e300, 1e300},
        {2, NAN, 5.0, 0.0, 5e200},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rank);
        // One game serves all the cases, so the record is replaced before each of them.
        game->state()["promotion"] = Dict{{"rank", c.rank}, {"revision", c.rank}};
        HeroStats stats;
        stats.attack = c.attack;
        stats.health = c.health;
        stats.crit_chance = 7.0;
        promotion::apply(*game, stats);
        EXPECT_DOUBLE_EQ(stats.attack, c.want_attack);
        EXPECT_DOUBLE_EQ(stats.health, c.want_health);
        EXPECT_EQ(stats.crit_chance, 7.0) << "only attack and health";
        // apply() also leaves the factor in the stats, and it has to agree with what multiplier()
        // reads from the same state.
        EXPECT_EQ(stats.promotion_multiplier, promotion::multiplier(game->state(), game->data().get()));
    }
}

TEST(PromotionRanks, NextInfoNamesTheNextRankUntilTheLast) {
    RankedContent content(three_ranks());
    test_support::GameFixture f;
    auto game = f.make(content.load());
    // The whole state is replaced, so promotion_info() has only a level and a promotion record to
    // work from. stage_ok compares that level with the next row's recommended level.
    game->state() = with_promotion(Dict{{"rank", 0}, {"revision", 0}}, 25);
    Dict info = game->promotion_info();
    EXPECT_FALSE(json::flag(info, "max"));
    EXPECT_EQ(json::whole(json::rec(info, "current"), "index"), 0);
    EXPECT_EQ(json::whole(json::rec(info, "next"), "index"), 1);
    EXPECT_TRUE(json::flag(info, "stage_ok")) << "level 25 reaches the next rank's 20";
    EXPECT_TRUE(json::flag(info, "ready"));

    game->state() = with_promotion(Dict{{"rank", 1}, {"revision", 1}}, 25);
    info = game->promotion_info();
    EXPECT_FALSE(json::flag(info, "stage_ok")) << "the third rank recommends level 40";
    EXPECT_TRUE(json::flag(info, "ready")) << "a trial may be tried at any level";

    // At the last row the next key is absent rather than empty, so a reader has to look at max
    // first.
    game->state() = with_promotion(Dict{{"rank", 2}, {"revision", 2}}, 25);
    info = game->promotion_info();
    EXPECT_TRUE(json::flag(info, "max"));
    EXPECT_EQ(json::whole(json::rec(info, "current"), "index"), 2);
    EXPECT_FALSE(info.contains("next"));
}

TEST(PromotionRanks, EachRankShowsItsRowsBadgeAndOneBeyondTheRowsItsOwnNumber) {
    RankedContent content(three_ranks());
    const auto db = content.load();
    EXPECT_EQ(promotion::ranks(db.get()).size(), 3u);
    // The file number is the badge index plus one, in two digits. Badge 3 gives badge_04, the
    // default badge 1 of rank 1 gives badge_02, and rank 5, which has no row, uses its own number
    // for badge_06. The upper limit of 98 for a badge therefore keeps the name at two digits.
    EXPECT_EQ(promotion::emblem_path(db.get(), 0), "assets/presentation/promotion/badge_04.png");
    EXPECT_EQ(promotion::emblem_path(db.get(), 1), "assets/presentation/promotion/badge_02.png");
    EXPECT_EQ(promotion::emblem_path(db.get(), 5), "assets/presentation/promotion/badge_06.png");
    EXPECT_TRUE(promotion::ranks(nullptr).empty()) << "no table, no ranks";
}

// Thirty stages whose health grows by 10 % a stage, whose attack shrinks, and whose defense is flat
// from a non-positive start.
List stage_rows(int count) {
    List rows;
    for (int n = 1; n <= count; ++n) {
        // Only the enemy stats differ from the fixture's row. Attack falls by 10 a stage: 380 at
        // stage 12, 270 at stage 23 and 200 at stage 30.
        Dict row = fixture::stage_row(n);
        row["base_enemy_stats"] =
            Dict{{"health", 100.0 * std::pow(1.1, n - 1)}, {"attack", 500.0 - 10.0 * n}, {"defense", -1.0}};
        rows.emplace_back(std::move(row));
    }
    return rows;
}

TEST(PromotionRanks, StageBaseReadsAuthoredStagesAndExtrapolatesWithoutShrinking) {
    RankedContent content(three_ranks(), 30);
    content.root.doc("data/stages.json")["stages"] = stage_rows(30);
    const auto db = content.load();
    ASSERT_EQ(db->max_stage(), 30);
    // Growth past the end is measured over the last seven steps, from stage 23 to stage 30.
    const double h30 = 100.0 * std::pow(1.1, 29), h23 = 100.0 * std::pow(1.1, 22);

    const promotion::StageBase authored = promotion::stage_base(*db, 12);
    EXPECT_DOUBLE_EQ(authored.health, 100.0 * std::pow(1.1, 11));
    EXPECT_DOUBLE_EQ(authored.attack, 380.0);
    EXPECT_EQ(authored.defense, 0.0) << "a stat below zero counts as none";
    EXPECT_EQ(promotion::stage_base(*db, 0), promotion::stage_base(*db, 1)) << "stages start at 1";

    // The health ratio over the seven steps is 1.1 to the 7th, so its seventh root adds 10 % for
    // stage 31, and stage 40 applies that ten times. The attack ratio is 200 / 270, below 1, and
    // is held at 1.
    const promotion::StageBase next = promotion::stage_base(*db, 31);
    EXPECT_DOUBLE_EQ(next.health, h30 * std::pow(h30 / h23, 1.0 / 7.0));
    EXPECT_DOUBLE_EQ(next.attack, 200.0) << "a shrinking stat stays flat";
    EXPECT_EQ(next.defense, 0.0);
    EXPECT_DOUBLE_EQ(promotion::stage_base(*db, 40).health, h30 * std::pow(h30 / h23, 10.0 / 7.0));

    // Growing by 1.1 a hundred million times overflows a double, so the result has to be brought
    // back to the cap instead of being left infinite.
    const promotion::StageBase far = promotion::stage_base(*db, 100'000'000);
    EXPECT_EQ(far.health, GameState::GOLD_CAP) << "a far stage stops at the cap";
    EXPECT_TRUE(std::isfinite(far.attack));
}

TEST(PromotionRanks, StageBaseWithFewStagesUsesTheSpanThereIs) {
    struct Case {
        int stages;
        // The factor from the last authored stage to the one right after it. One stage offers no
        // span to measure, so the value stays flat at 1.0. Three stages give a span of 2: the
        // ratio is 1.21 and its square root is 1.1.
        double want_31_over_last;
    } cases[] = {{1, 1.0}, {3, std::pow(1.1, 2.0 / 2.0)}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stages);
        RankedContent content(three_ranks(), c.stages);
        content.root.doc("data/stages.json")["stages"] = stage_rows(c.stages);
        const auto db = content.load();
        const double last = promotion::stage_base(*db, c.stages).health;
        EXPECT_DOUBLE_EQ(promotion::stage_base(*db, c.stages + 1).health, last * c.want_31_over_last);
    }
}

} // namespace
