/*
 * Checks how the per-stage curve and drop columns are read, continued past their last row and
 * written into stage records. Cases put the documents in a fixture root, write it and read them
 * back through curve::read and drops::read, which add their complaints to the caller's error list.
 * A record goes through wave_density::apply, which reshapes its waves, and then through
 * curve::apply, whose health multiplier and rewards depend on how many monsters those waves hold.
 * The columns are mostly flat or grow at a fixed rate, so the expected numbers can be worked out
 * by hand. The last case takes the same route through ContentDB, which runs both steps while
 * loading.
 */
#include "game/catalogue_stage_curve.h"
#include "game/catalogue_stage_drops.h"
#include "game/wave_density.h"

#include "game/content_db.h"
#include "support/content_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

namespace curve = catalogue_stage_curve;
namespace drops = catalogue_stage_drops;
using fixture::column;
using fixture::Root;

// The parentheses ask for n copies of v. Braces could build a two-element list holding the count
// and the value instead.
List repeat(int n, Value v) {
    return List(size_t(n), v);
}

// Curve columns hp = 100·1.01^i, boss_hp = 5·hp, boss_atk = 10·1.01^i, gold = 2, exp = 1, level_xp = 10..
Dict curve_doc(int n = 1000) {
    // Row i serves stage i + 1, so stage 1 has hp 100 and stage 2 has 101. boss_hp grows at the
    // same rate as hp, which keeps their ratio at 5, and the flat gold and exp columns turn a
    // reward into a count of units times 2 or times 1.
    return Dict{{"hp", column(n, 100, 1.01)},      {"boss_hp", column(n, 500, 1.01)},
                {"boss_atk", column(n, 10, 1.01)}, {"gold", column(n, 2, 1.0)},
                {"exp", column(n, 1, 1.0)},        {"level_xp", column(n, 10, 1.02)}};
}

// Monster count 2 everywhere but stage 5 (4) and stage 40 (20, more than a table may hold, which the
// rules still clamp); a 1,000-row table.
Dict drops_doc(int n = 1000) {
    // n must be at least 40, because index 39 is written without a check. The 20 stored there is
    // outside the range the reader accepts, so this document is reported as it stands, and cases
    // that use it and compare errors put 2 there first.
    List counts = repeat(n, Value(2));
    counts[4] = 4;
    counts[39] = 20;
    List factor{List{90, 95}, List{100, 90}, List{200, 80}};
    return Dict{{"stages", n},
                {"monster_count", counts},
                {"equipment_prob", repeat(n, Value(1.5))},
                {"equipment_index", repeat(n, Value(3.0))},
                {"cube", column(n, 1, 1.0)},
                {"stone_prob", repeat(n, Value(2.0))},
                {"dice", repeat(n, Value(1))},
                {"boss_scale", repeat(n, Value(1.0))},
                {"gold_auto", repeat(n, Value(7.0))},
                {"diamond_auto", repeat(n, Value(0.5))},
                {"gold_factor", factor}};
}

// The two documents as their loaders read them, and what the loaders reported.
struct Docs {
    Root root;
    std::vector<std::string> errors;
    curve::Curve curve_table;
    drops::Table drops_table;
    // An empty Dict leaves its document out altogether, which is how a case tests its absence. The
    // write has to follow both assignments and precede pack(), since the tables are read from that
    // pack. The curve is read first, so its errors come before those of the drops.
    Docs(Dict c = curve_doc(), Dict d = drops_doc()) {
        if (!c.empty())
            root.doc(std::string(curve::PATH)) = std::move(c);
        if (!d.empty())
            root.doc(std::string(drops::PATH)) = std::move(d);
        root.write();
        curve_table = curve::read(root.pack(), errors);
        drops_table = drops::read(root.pack(), errors);
    }
    // The accessor shares its name with the namespace alias. curve::Curve still resolves inside
    // the struct, because a name in front of :: is looked up only among namespaces and types.
    const curve::Curve &curve() const { return curve_table; }
    const drops::Table &drops() const { return drops_table; }
};

// Holds values the two steps must replace, such as the 0.8 spacing and the boss_scale of 9.0, next
// to values they must keep, such as music, ash_iron and item_id. The local stage is 7 whatever
// stage number a case passes later, so a case that depends on it has to set it.
Dict authored(std::initializer_list<std::pair<const char *, int>> wave1,
              std::initializer_list<std::pair<const char *, int>> wave2 = {}) {
    auto wave = [](int number, std::initializer_list<std::pair<const char *, int>> spawns) {
        List s;
        for (auto [id, count] : spawns)
            s.emplace_back(Dict{{"enemy_id", id}, {"count", count}});
        return Dict{{"wave", number},
                    {"spawns", s},
                    {"elite_last_enemy", true},
                    {"spawn_spacing_seconds", 0.8},
                    {"music", "drums"}};
    };
    List waves{wave(1, wave1)};
    if (wave2.size())
        waves.emplace_back(wave(2, wave2));
    return Dict{{"waves", waves},
                {"local_stage", 7},
                {"terminal", Dict{{"kind", "leader"}, {"enemy_id", "a"}, {"boss_scale", 9.0}}},
                {"first_clear_extra", Dict{{"gold", 1}, {"item_id", "item_001"}}},
                {"reward", Dict{{"ash_iron", 4}}}};
}

// Counts the monsters of the entire stage, not of one wave: ten waves of three give 30.
int64_t total(const Dict &row) {
    int64_t n = 0;
    for (const auto &w : json::list(row, "waves"))
        for (const auto &s : json::list(w.as_object(), "spawns"))
            n += json::whole(s.as_object(), "count");
    return n;
}

// The table asks for 2 monsters, but a pack has at least 3, and ten passes of 3 make 30. The
// authored wave of 5 shrinks to 3, so each monster first gets 5/3 of its health and a wave stays
// worth five authored monsters.
TEST(WaveDensity, StageTwelveBecomesTenPassesOfThree) {
    Docs docs;
    Dict row = authored({{"a", 5}});
    wave_density::apply(docs.drops(), row, 12);
    const List &waves = json::list(row, "waves");
    ASSERT_EQ(waves.size(), 10u);
    for (size_t i = 0; i < waves.size(); ++i) {
        const Dict &w = waves[i].as_object();
        EXPECT_EQ(json::whole(w, "wave"), int64_t(i + 1));
        // With true as the fallback, a wave that lacks the key fails here, so density has to store
        // false explicitly.
        EXPECT_FALSE(json::flag(w, "elite_last_enemy", true));
        EXPECT_DOUBLE_EQ(json::num(w, "spawn_spacing_seconds"), 0.05);
        EXPECT_EQ(json::text(w, "music"), "drums");
        EXPECT_EQ(json::list(w, "spawns"), (List{Dict{{"enemy_id", "a"}, {"count", 3}}}));
    }
    EXPECT_EQ(total(row), 30);
    EXPECT_EQ(json::whole(row, "max_simultaneous_enemies"), 3);
    EXPECT_DOUBLE_EQ(json::num(row, "wave_health_multiplier"), 5.0 / 3.0);
    EXPECT_TRUE(json::flag(row, "density_applied"));

    // The curve step replaces the density multiplier. The table counts 10 x 2 = 20 kills while the
    // waves hold 30 monsters, so each carries 20/30 of the health. It runs after density because
    // it divides by the number of monsters left in the waves.
    curve::apply(docs.curve(), docs.drops(), row, 12);
    EXPECT_DOUBLE_EQ(json::num(row, "wave_health_multiplier"), 20.0 / 30.0);
    EXPECT_EQ(curve::pack_reference_kills(docs.drops(), row, 12, 30), 20);
    // 20 reference kills + 10 chest + 3 boss units at 2 gold and 1 experience.
    EXPECT_EQ(json::whole(json::rec(row, "reward"), "gold"), 66);
    EXPECT_EQ(json::whole(json::rec(row, "reward"), "xp"), 33);
    // Reward entries that the curve does not price survive. Only gold and xp are set here, and the
    // first-clear gold goes from 1 to 20 while its item stays.
    EXPECT_EQ(json::whole(json::rec(row, "reward"), "ash_iron"), 4);
    EXPECT_EQ(json::whole(json::rec(row, "first_clear_extra"), "gold"), 20);
    EXPECT_EQ(json::text(json::rec(row, "first_clear_extra"), "item_id"), "item_001");
    // Boss health 500 over hp 100 gives the 5. The terminal earns 3 of the 33 paid units, and the
    // authored scale of 9.0 gives way to 2.6, the scale of a leader at local stage 7.
    const Dict &t = json::rec(row, "terminal");
    EXPECT_DOUBLE_EQ(json::num(t, "health_multiplier"), 5.0);
    EXPECT_DOUBLE_EQ(json::num(t, "attack_multiplier"), 1.0);
    EXPECT_DOUBLE_EQ(json::num(t, "reward_share"), 3.0 / 33.0);
    EXPECT_DOUBLE_EQ(json::num(t, "boss_scale"), 2.6);
    const Dict &stats = json::rec(row, "base_enemy_stats");
    EXPECT_DOUBLE_EQ(json::num(stats, "health"), json::num(json::rec(row, "catalogue_curve"), "hp"));
    EXPECT_DOUBLE_EQ(json::num(stats, "defense"), 0.0);

    // Density runs once per record.
    Dict again = row;
    // The density_applied flag left by the first run turns this call into a no-op. A second pass
    // would otherwise replace the curve's 20/30 with a ratio of pack sizes.
    wave_density::apply(docs.drops(), again, 12);
    EXPECT_EQ(again, row);
}

// Five passes of 3 make 15 monsters. Doubling the 10 reference kills for payment brings the stage
// to the same 33 units that a ten-pass stage with this monster count earns.
TEST(WaveDensity, OpeningStagesFightFivePassesAndPayForTen) {
    Docs docs;
    Dict row = authored({{"a", 3}});
    wave_density::apply(docs.drops(), row, 3);
    EXPECT_EQ(json::list(row, "waves").size(), 5u);
    curve::apply(docs.curve(), docs.drops(), row, 3);
    // Reference kills min(15, 5 x 2) = 10, paid as 20.
    EXPECT_DOUBLE_EQ(json::num(row, "wave_health_multiplier"), 10.0 / 15.0);
    EXPECT_EQ(json::whole(json::rec(row, "reward"), "gold"), 2 * (20 + 13));
}

TEST(WaveDensity, SpeciesKeepTheirSharesInEveryPass) {
    Root root;
    // 200 rows are the fewest monster_count may have without an error. The other columns are left
    // out, and the empty error list below shows that their absence is not reported.
    List counts = repeat(200, Value(9));
    root.doc(std::string(drops::PATH)) = Dict{{"stages", 200}, {"monster_count", counts}};
    root.write();
    std::vector<std::string> errors;
    const drops::Table table = drops::read(root.pack(), errors);
    EXPECT_TRUE(errors.empty());
    // Counts are pooled over both waves before they are shared out: a has 4 + 3 = 7 of 9 and b has
    // 2 of 9. So b appears in every pass although the second authored wave had none. The
    // multiplier divides the average authored wave, (6 + 3) / 2 = 4.5, by the pack of 9.
    Dict row = authored({{"a", 4}, {"b", 2}}, {{"a", 3}});
    wave_density::apply(table, row, 50);
    for (const auto &w : json::list(row, "waves"))
        EXPECT_EQ(json::list(w.as_object(), "spawns"),
                  (List{Dict{{"enemy_id", "a"}, {"count", 7}}, Dict{{"enemy_id", "b"}, {"count", 2}}}));
    EXPECT_DOUBLE_EQ(json::num(row, "wave_health_multiplier"), 4.5 / 9.0);
}

TEST(WaveDensity, SmallSpeciesGetOneAndTheLastTakesTheRest) {
    Docs docs; // pack 3 at stage 12
    Dict row = authored({{"a", 100}, {"b", 1}, {"c", 1}, {"d", 1}});
    wave_density::apply(docs.drops(), row, 12);
    // a: round(100/103 x 3) = 3 fills the pack; the others get nothing and are left out.
    EXPECT_EQ(json::list(json::list(row, "waves")[0].as_object(), "spawns"),
              (List{Dict{{"enemy_id", "a"}, {"count", 3}}}));
    // Four equal shares of 3 are 0.75 each and round to 1. After a and b have taken one apiece,
    // one place is left for c, and d finds the pack full. Rounding all four independently would
    // give a pack of 4.
    Dict even = authored({{"a", 1}, {"b", 1}, {"c", 1}, {"d", 1}});
    wave_density::apply(docs.drops(), even, 12);
    EXPECT_EQ(json::list(json::list(even, "waves")[0].as_object(), "spawns"),
              (List{Dict{{"enemy_id", "a"}, {"count", 1}}, Dict{{"enemy_id", "b"}, {"count", 1}},
                    Dict{{"enemy_id", "c"}, {"count", 1}}}));
}

// The pack itself is not cut down: ten passes of 20 still make 200 monsters. Only the number shown
// at the same time is held at 18.
TEST(WaveDensity, PacksAboveTheScreenCapShowEighteen) {
    Docs docs;
    Dict row = authored({{"a", 5}});
    wave_density::apply(docs.drops(), row, 40);
    EXPECT_EQ(total(row), 200);
    EXPECT_EQ(json::whole(row, "max_simultaneous_enemies"), 18);
}

TEST(WaveDensity, LeavesReferenceFarmsEmptyAndMarkedRecordsAlone) {
    Docs docs;
    // Either mark is enough by itself to keep the record exactly as it was.
    for (auto mark : {"reference_farm", "density_applied"}) {
        Dict row = authored({{"a", 5}});
        row[mark] = true;
        Dict before = row;
        wave_density::apply(docs.drops(), row, 12);
        EXPECT_EQ(row, before) << mark;
    }
    Dict empty{{"waves", List{}}};
    wave_density::apply(docs.drops(), empty, 12);
    EXPECT_EQ(empty, (Dict{{"waves", List{}}}));
    // This record does have a wave, but its counts add up to zero, so there is no total to take
    // shares of and nothing may change.
    Dict zero = authored({{"a", 0}});
    Dict before = zero;
    wave_density::apply(docs.drops(), zero, 12);
    EXPECT_EQ(zero, before);
}

TEST(StageCurve, ColumnsContinueGeometricallyPastTheTable) {
    Docs docs;
    double last = json::number_of(json::list(curve_doc(), "hp")[999]).value();
    double back = json::number_of(json::list(curve_doc(), "hp")[799]).value();
    // The rate past the table is the average growth over the last 200 steps, from row 799 to row
    // 999. Stage 1000 is the last row, so stage 1001 is the first to be multiplied by it.
    double rate = std::pow(last / back, 1.0 / 200.0);
    EXPECT_DOUBLE_EQ(curve::value(docs.curve(), "hp", 1000), last);
    EXPECT_DOUBLE_EQ(curve::value(docs.curve(), "hp", 1001), last * rate);
    EXPECT_DOUBLE_EQ(curve::value(docs.curve(), "hp", 1002), last * std::pow(rate, 2));
    // Stages below 1 take the first row. A flat column has a rate of 1 and so stays at 2, and an
    // unknown column gives 0.
    EXPECT_DOUBLE_EQ(curve::value(docs.curve(), "hp", 0), 100.0);
    EXPECT_DOUBLE_EQ(curve::value(docs.curve(), "hp", -5), 100.0);
    EXPECT_DOUBLE_EQ(curve::value(docs.curve(), "gold", 5000), 2.0);
    EXPECT_DOUBLE_EQ(curve::value(docs.curve(), "nothing", 5), 0.0);
    // Far past the table the values stay finite.
    double far = curve::value(docs.curve(), "hp", 100'200);
    EXPECT_TRUE(std::isfinite(far));
    EXPECT_LE(far, 1e300);
    EXPECT_TRUE(std::isfinite(curve::value(docs.curve(), "hp", 2'000'000'000)));
}

TEST(StageCurve, LevelCostsAndTheirRunningSums) {
    Docs docs;
    const List xp = column(1000, 10, 1.02);
    double sum = 0;
    for (const auto &v : xp)
        sum += v.as_double();
    // level_cost takes a zero-based rank, and a negative one counts as rank 0. level_prefix takes
    // a number of ranks, so a prefix of 2 covers ranks 0 and 1, 10 + 10.2.
    EXPECT_DOUBLE_EQ(curve::level_cost(docs.curve(), 0), 10.0);
    EXPECT_DOUBLE_EQ(curve::level_cost(docs.curve(), -3), 10.0);
    EXPECT_DOUBLE_EQ(curve::level_prefix(docs.curve(), 0), 0.0);
    EXPECT_DOUBLE_EQ(curve::level_prefix(docs.curve(), 1), 10.0);
    EXPECT_DOUBLE_EQ(curve::level_prefix(docs.curve(), 2), 10.0 + 10.2);
    EXPECT_NEAR(curve::level_prefix(docs.curve(), 1000), sum, sum * 1e-12);
    double last = xp[999].as_double();
    // Past the table a rank costs 1.01 times the one before, although the column itself grows by
    // 1.02. The rate is fixed here and not measured from the rows as it is for hp.
    EXPECT_DOUBLE_EQ(curve::level_cost(docs.curve(), 1000), last * 1.01);
    EXPECT_DOUBLE_EQ(curve::level_cost(docs.curve(), 1001), last * 1.01 * 1.01);
    // Past the table the sum is the sum of the continued costs.
    double walked = curve::level_prefix(docs.curve(), 1000);
    for (int r = 1000; r < 1010; ++r)
        walked += curve::level_cost(docs.curve(), r);
    EXPECT_NEAR(curve::level_prefix(docs.curve(), 1010), walked, walked * 1e-12);
    // The price of level L to L + 1 is the cost of rank L - 1.
    EXPECT_NEAR(curve::level_prefix(docs.curve(), 1005) - curve::level_prefix(docs.curve(), 1004),
                curve::level_cost(docs.curve(), 1004), curve::level_cost(docs.curve(), 1004) * 1e-9);
    EXPECT_LE(curve::level_prefix(docs.curve(), 1'000'000), 1e300);
}

TEST(StageCurve, TerminalScalesByKind) {
    Docs docs;
    struct Case {
        const char *kind;
        int local;
        double scale; // 0: removed
    } cases[] = {
        {"leader", 7, 2.6}, {"leader", 20, 3.2}, {"leader", 40, 3.2}, {"boss", 10, 0}, {"miniboss", 5, 0}};
    for (const auto &c : cases) {
        Dict row = authored({{"a", 3}});
        row["local_stage"] = c.local;
        json::rec_mut(row, "terminal")["kind"] = c.kind;
        // The stage passed is 7 in each case while local_stage varies, so the scale must come from
        // the record's own local stage. A boss or miniboss loses the authored 9.0 instead of
        // getting another value.
        curve::apply(docs.curve(), docs.drops(), row, 7);
        const Dict &t = json::rec(row, "terminal");
        if (c.scale == 0)
            EXPECT_FALSE(t.contains("boss_scale")) << c.kind;
        else
            EXPECT_DOUBLE_EQ(json::num(t, "boss_scale"), c.scale) << c.kind << c.local;
    }
    // A record without a terminal gets none, and without waves counts no kills.
    Dict bare{{"local_stage", 3}};
    // With no kills, only the 10 chest units and 3 boss units remain, and 13 x 2 gold makes 26.
    curve::apply(docs.curve(), docs.drops(), bare, 3);
    EXPECT_FALSE(bare.contains("terminal"));
    EXPECT_DOUBLE_EQ(json::num(bare, "wave_health_multiplier"), 0.0);
    EXPECT_EQ(json::whole(json::rec(bare, "reward"), "gold"), 26);
}

TEST(StageCurve, WithoutTheDocumentRecordsKeepTheirNumbers) {
    // Leaving both documents out is a valid state and reports nothing. The curve step then leaves
    // the record alone, and the drop getters answer with fallbacks: one monster, no cube and a
    // gold factor of 100 percent.
    Docs docs(Dict{}, Dict{});
    Dict row = authored({{"a", 3}});
    Dict before = row;
    curve::apply(docs.curve(), docs.drops(), row, 3);
    EXPECT_EQ(row, before);
    EXPECT_TRUE(docs.errors.empty());
    // Without drops every pack is the minimum and passes stay five or ten.
    EXPECT_EQ(drops::monster_count(docs.drops(), 12), 1);
    EXPECT_EQ(wave_density::size_for(docs.drops(), 12), 3);
    EXPECT_EQ(drops::cube(docs.drops(), 12), 0);
    EXPECT_EQ(drops::gold_factor_percent(docs.drops(), 500), 100);
}

TEST(StageCurve, ShortColumnsExtendFlatAndAreReported) {
    Dict c = curve_doc(150);
    // A rate needs two rows that lie 200 apart, hence 201 entries. The columns with 150 rows
    // repeat their last value, while gold with 300 rows keeps growing.
    c["gold"] = column(300, 2, 1.01);
    Docs docs(c, Dict{});
    EXPECT_DOUBLE_EQ(curve::value(docs.curve(), "hp", 151), curve::value(docs.curve(), "hp", 150));
    EXPECT_DOUBLE_EQ(curve::value(docs.curve(), "hp", 5000), curve::value(docs.curve(), "hp", 150));
    EXPECT_GT(curve::value(docs.curve(), "gold", 301), curve::value(docs.curve(), "gold", 300));
    const std::string path(curve::PATH);
    // level_xp also has 150 rows but is not reported, which fits its fixed growth past the table.
    // The comparison covers the order of the messages too.
    EXPECT_EQ(docs.errors, (std::vector<std::string>{
                               path + ": hp: needs 201 entries", path + ": boss_hp: needs 201 entries",
                               path + ": boss_atk: needs 201 entries", path + ": exp: needs 201 entries"}));
}

// A hostile last cube entry saturates instead of overflowing as the count grows past the table.
TEST(StageDrops, CubePastTheTableSaturates) {
    // Converting a double as large as 1e300 straight to int64_t is undefined in C++, so it has to
    // be limited first. The stages cover the last row, a stage where the count has grown, and the
    // largest int.
    Dict d = drops_doc();
    d["cube"] = repeat(1000, Value(1e300));
    Docs docs(curve_doc(), d);
    EXPECT_EQ(drops::cube(docs.drops(), 1000), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(drops::cube(docs.drops(), 1025), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(drops::cube(docs.drops(), std::numeric_limits<int>::max()),
              std::numeric_limits<int64_t>::max());
}

TEST(StageDrops, ColumnsClampAndContinuePastTheTable) {
    Docs docs;
    EXPECT_EQ(drops::_rows(docs.drops()), 1000);
    // The count of 20 comes back unchanged: the reader reports it as out of range but keeps it in
    // the table.
    EXPECT_EQ(drops::monster_count(docs.drops(), 40), 20);
    EXPECT_EQ(drops::monster_count(docs.drops(), 0), 2);
    // The last 200 rows repeat.
    EXPECT_EQ(drops::monster_count(docs.drops(), 1001), drops::monster_count(docs.drops(), 801));
    EXPECT_EQ(drops::passes(5), 5);
    EXPECT_EQ(drops::passes(6), 10);
    // Stage 0 lies below the opening range and so gets ten passes, not five.
    EXPECT_EQ(drops::passes(0), 10);
    // Five passes of 4 monsters are 20 kills. The cycle count doubles them, in line with the
    // doubled pay of the opening stages.
    EXPECT_EQ(drops::field_kills(docs.drops(), 5), 20);
    EXPECT_EQ(drops::cycle_kills(docs.drops(), 5), 40);
    EXPECT_EQ(drops::cube(docs.drops(), 1000), 1);
    // Stage 1025, 25 stages past the last row, adds ten to the last row's 1, while stage 1009 adds
    // nothing. The growth comes in steps, not with each stage.
    EXPECT_EQ(drops::cube(docs.drops(), 1025), 11);
    EXPECT_EQ(drops::cube(docs.drops(), 1009), 1);
    EXPECT_EQ(drops::dice(docs.drops(), 3), 1);
    EXPECT_DOUBLE_EQ(drops::stone_percent(docs.drops(), 3000), 2.0);
    EXPECT_DOUBLE_EQ(drops::boss_scale(docs.drops(), 3), 1.0);

    // Stage 10 drops an accessory. Stage 0 is divisible by ten as well, yet it counts as a weapon
    // stage.
    Dict eq10 = drops::equipment(docs.drops(), 10);
    EXPECT_EQ(json::text(eq10, "category"), "accessory");
    EXPECT_DOUBLE_EQ(json::num(eq10, "percent"), 1.5);
    EXPECT_EQ(eq10.at("index"), Value(3));
    EXPECT_EQ(json::text(drops::equipment(docs.drops(), 11), "category"), "weapon");
    EXPECT_EQ(json::text(drops::equipment(docs.drops(), 0), "category"), "weapon");

    // Up to stage 1000 the income is read from its column. Past that, gold is 45 times the curve
    // value times the monster count, 45 x 2 x 2 = 180, and cube income is 24 times the cube count,
    // 264 at stage 1025. exp_auto has no column here but is computed all the same, while
    // diamond_auto stays at its table value.
    EXPECT_DOUBLE_EQ(drops::auto_income(docs.drops(), docs.curve(), "gold_auto", 0), 0.0);
    EXPECT_DOUBLE_EQ(drops::auto_income(docs.drops(), docs.curve(), "gold_auto", 1000), 7.0);
    EXPECT_DOUBLE_EQ(drops::auto_income(docs.drops(), docs.curve(), "gold_auto", 1001),
                     45.0 * curve::value(docs.curve(), "gold", 1001) * 2);
    EXPECT_DOUBLE_EQ(drops::auto_income(docs.drops(), docs.curve(), "exp_auto", 1001),
                     45.0 * curve::value(docs.curve(), "exp", 1001) * 2);
    EXPECT_DOUBLE_EQ(drops::auto_income(docs.drops(), docs.curve(), "cube_auto", 1025), 24.0 * 11);
    EXPECT_DOUBLE_EQ(drops::auto_income(docs.drops(), docs.curve(), "diamond_auto", 5000), 0.5);
}

TEST(StageDrops, GoldFactorByBestStage) {
    Docs docs;
    // The highest step reached decides: 95 has passed only the step at 90, 199 has passed 100, and
    // 5000 has passed 200. At 89 none is reached and the factor is 100.
    EXPECT_EQ(drops::gold_factor_percent(docs.drops(), 89), 100);
    EXPECT_EQ(drops::gold_factor_percent(docs.drops(), 95), 95);
    EXPECT_EQ(drops::gold_factor_percent(docs.drops(), 199), 90);
    EXPECT_EQ(drops::gold_factor_percent(docs.drops(), 5000), 80);
    // 1000.7 x 95 / 100 is 950.665, which is floored to 950. At stage 50 no factor applies and the
    // amount keeps its fraction.
    EXPECT_DOUBLE_EQ(drops::apply_gold_factor(docs.drops(), 1000.7, 95), std::floor(1000.7 * 95 / 100.0));
    EXPECT_DOUBLE_EQ(drops::apply_gold_factor(docs.drops(), 1000.7, 50), 1000.7);
}

TEST(StageDrops, ShortMonsterCountsRepeatAndBadOnesAreReported) {
    const std::string path(drops::PATH);
    Root root;
    // A table with fewer than 200 rows repeats as a whole: stage 4 wraps round to row 0 and stage
    // 6 to row 2. The short column is reported, but the table returned still answers.
    List counts{2, 3, 4};
    root.doc(path) = Dict{{"stages", 3}, {"monster_count", counts}};
    root.write();
    std::vector<std::string> errors;
    const drops::Table short_table = drops::read(root.pack(), errors);
    EXPECT_EQ(drops::monster_count(short_table, 4), 2);
    EXPECT_EQ(drops::monster_count(short_table, 6), 4);
    EXPECT_EQ(errors, std::vector<std::string>{path + ": monster_count: needs 200 entries"});

    // Each edit breaks one value of a document that is otherwise accepted, so exactly one message
    // is expected and a duplicate report fails the case.
    struct Case {
        const char *name;
        std::function<void(Dict &)> edit;
        std::string error;
    } cases[] = {
        {"a pack too large", [](Dict &d) { json::list_mut(d, "monster_count")[7] = 19; },
         path + ": monster_count[7]: must be a whole number from 1 to 18"},
        {"an empty pack", [](Dict &d) { json::list_mut(d, "monster_count")[9] = 0; },
         path + ": monster_count[9]: must be a whole number from 1 to 18"},
        {"a text for a pack", [](Dict &d) { json::list_mut(d, "monster_count")[2] = "3"; },
         path + ": monster_count[2]: not a finite number"},
        {"a negative chance", [](Dict &d) { json::list_mut(d, "equipment_prob")[4] = -1.5; },
         path + ": equipment_prob[4]: must not be negative"},
        {"a column that is no list", [](Dict &d) { d["cube"] = 3; }, path + ": cube: not a list"},
        {"a fractional row count", [](Dict &d) { d["stages"] = 10.5; },
         path + ": stages: must be a whole number from 0 to 1e9"},
        {"a gold step that is no pair", [](Dict &d) { d["gold_factor"] = List{List{90}}; },
         path + ": gold_factor[0]: not a pair of best stage and percent"},
        {"a gold percent as text",
         [](Dict &d) {
             d["gold_factor"] = List{List{90, "95"}};
         },
         path + ": gold_factor[0][1]: must be a whole number from 0 to 1e6"},
        {"a missing pack column", [](Dict &d) { d.erase("monster_count"); },
         path + ": monster_count: needs 200 entries"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Root bad;
        Dict d = drops_doc(200);
        // The 20 that drops_doc stores for stage 40 would add an error of its own to each case.
        json::list_mut(d, "monster_count")[39] = 2;
        c.edit(d);
        bad.doc(path) = d;
        bad.write();
        std::vector<std::string> found;
        const drops::Table table = drops::read(bad.pack(), found);
        EXPECT_EQ(found, std::vector<std::string>{c.error});
    }
}

TEST(StageCurve, ContentLoadPricesEveryStageAndReportsShortTables) {
    Root root;
    fixture::minimal_content(root);
    root.doc(std::string(curve::PATH)) = curve_doc();
    Dict d = drops_doc();
    json::list_mut(d, "monster_count")[39] = 2;
    root.doc(std::string(drops::PATH)) = d;
    root.write();
    ContentDB db(root.pack());
    EXPECT_TRUE(db.errors.empty()) << db.errors.front();
    // The record behind the handle is copied. Ten waves and a multiplier of 20/30 show that the
    // load ran density first and the curve second.
    const Dict s12 = *db.stage(12);
    EXPECT_EQ(json::list(s12, "waves").size(), 10u);
    EXPECT_DOUBLE_EQ(json::num(s12, "wave_health_multiplier"), 20.0 / 30.0);
    EXPECT_TRUE(s12.contains("catalogue_curve"));

    Root short_root;
    fixture::minimal_content(short_root);
    short_root.doc(std::string(curve::PATH)) = curve_doc(100);
    List counts = repeat(50, Value(2));
    // The reader reports the 30 but keeps it, so stage 4 is built with packs of 30 and then breaks
    // the encounter limit as well.
    counts[3] = 30;
    short_root.doc(std::string(drops::PATH)) = Dict{{"stages", 50}, {"monster_count", counts}};
    short_root.write();
    ContentDB bad(short_root.pack());
    // The short tables cause several errors at once, so this looks for a single message instead of
    // comparing the entire list.
    auto reported = [&](const std::string &error) {
        return std::find(bad.errors.begin(), bad.errors.end(), error) != bad.errors.end();
    };
    EXPECT_TRUE(reported(std::string(curve::PATH) + ": hp: needs 201 entries"));
    EXPECT_TRUE(
        reported(std::string(drops::PATH) + ": monster_count[3]: must be a whole number from 1 to 18"));
    // An authored pack above eighteen fails the encounter check too.
    EXPECT_NE(std::find(bad.errors.begin(), bad.errors.end(),
                        "data/stages.json: stage_01_04: wave must contain one to eighteen normal enemies"),
              bad.errors.end());
}

} // namespace
