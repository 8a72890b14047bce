// The Umbral Orb's pieces over the small table: the draw order of a roll and its saved stream,
// summons against the mana and the pending cap, the filter, wearing with inheritance and refunds,
// grouping and dismantling, awakening and its reset, resonance, and what all of it adds to the hero.

#include "umbral_fixture.h"

#include "combat/enemy.h"
#include "support/analytics_recorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace umbral_test;

namespace {

// A game whose orb is at `level` with `mana`, the other fields as given.
void orb_at(OrbGame &t, int64_t level, double mana, Dict fields = {}) {
    // Level and mana are written last, so they win over the same keys in the given fields.
    fields["level"] = level;
    fields["mana"] = mana;
    t.have(std::move(fields));
}

// Equal copies fill the pending list up to just below its cap of 60. A count of zero or less gives
// an empty list.
List pending_of(int64_t n, const Dict &p) {
    List out;
    for (int64_t i = 0; i < n; ++i)
        out.emplace_back(p);
    return out;
}

} // namespace

// A second generator with the same seed repeats the draws by hand in the expected order. That
// order is a rule to keep: the stream's state is saved, so drawing in another order, or once more
// or less, would change the pieces a saved game rolls next.
TEST(UmbralPieces, ARollDrawsGradeTypeSpreadThenEachLine) {
    OrbGame t([](Dict &d) {
        d["main_roll"] = List{-10, 10};
        // Level 2 gets equal weights for grades 3 and 4 and none for the others, so that the test
        // covers exactly two outcomes.
        d["gacha"].as_array()[1].as_object()["prob"] = List{0, 0, 0, 1, 1, 0};
    });
    const uo::Content &c = t.doc();
    Rng rng(1234), mirror(1234);
    const uo::Piece p = uo::roll(c, rng, 2);

    // The weights add up to 2: a draw below 1 falls to grade 3, the rest to grade 4.
    const double g = mirror.randf() * 2.0;
    const int64_t grade = g < 1.0 ? 3 : 4;
    const int64_t type = mirror.randi_range(0, 3);
    const double r = mirror.randf_range(-10, 10);
    EXPECT_EQ(p.grade, grade);
    EXPECT_EQ(p.type, c.types[size_t(type)].id);
    EXPECT_EQ(p.level, 2);
    const double factor = grade == 3 ? 1.0 : 1.5;
    // The spread is a percentage on the base of 20 times the grade's factor, rounded to the
    // nearest whole number. A grade 4 piece with a spread of +10 gets 20 × 1.5 × 1.1 = 33.
    EXPECT_EQ(p.main, std::floor(20.0 * factor * (1.0 + r / 100.0) + 0.5));
    ASSERT_EQ(int64_t(p.options.size()), grade == 3 ? 1 : 2);
    for (const uo::Line &l : p.options) {
        // A line takes two draws, first its element out of five, then its value, 5 or 10 with
        // equal weight.
        EXPECT_EQ(l.element, c.option_elements[size_t(mirror.randi_range(0, 4))]);
        EXPECT_EQ(l.value, mirror.randf() * 2.0 < 1.0 ? 5.0 : 10.0);
    }
    EXPECT_EQ(p.awaken, 0);
    // Equal states at the end show that the roll made no draw beyond the mirrored ones.
    EXPECT_EQ(rng.state(), mirror.state());
}

TEST(UmbralPieces, APickWalksTheWeightsAndFallsBackToTheLast) {
    struct Case {
        std::vector<double> weights;
        size_t expect;
    };
    // Each draw is randf() × total; a zero weight is never picked before a positive one.
    Rng probe(5);
    // The first draw of this seed, used to place the border between two weights just beside it.
    const double x = probe.randf();
    // With x as the draw, the weights add up to about 2, so the pick looks at about 2x. The third
    // case puts the border a hair above that point and gets index 0; the fourth puts it a hair
    // below and gets index 1.
    const std::vector<Case> cases = {{{1.0}, 0},
                                     {{0.0, 1.0}, 1},
                                     {{x * 2.0 + 1e-9, 2.0 - x * 2.0}, 0},
                                     {{x * 2.0 - 1e-9, 2.0 - x * 2.0}, 1}};
    for (const Case &c : cases) {
        // A fresh generator for each case makes the pick see the same first draw as the probe.
        Rng rng(5);
        EXPECT_EQ(uo::_pick(rng, c.weights), c.expect);
    }
}

// A summon gives as many pieces as mana and room allow instead of refusing a count that is too
// high. It refuses only when not even one is possible.
TEST(UmbralPieces, SummonsStopAtTheManaOrTheCap) {
    OrbGame t;
    orb_at(t, 1, 125);
    // At 10 mana each, 125 pays for 12 of the 30 asked for. The rest of 5 stays, and the 120 spent
    // is added to what was used.
    Dict r = uo::summon(t.g(), 30);
    ASSERT_TRUE(json::flag(r, "ok"));
    EXPECT_EQ(json::list(r, "items").size(), 12u);
    EXPECT_EQ(json::whole(r, "dismantled"), 0);
    EXPECT_EQ(t.num("mana"), 5.0);
    EXPECT_EQ(t.num("used"), 120.0);
    EXPECT_EQ(t.pending().size(), 12u);
    EXPECT_EQ(json::list(r, "items"), t.pending());
    EXPECT_EQ(said(uo::summon(t.g(), 1)), "Not enough Umbral Mana.");

    // 58 pending pieces leave room for two, so two of the ten are made and paid for: 1000 - 20 =
    // 980.
    orb_at(t, 1, 1000, Dict{{"pending", pending_of(58, piece("ring", 0, 1, 10))}});
    r = uo::summon(t.g(), 10);
    EXPECT_EQ(json::list(r, "items").size(), 2u);
    EXPECT_EQ(t.pending().size(), size_t(uo::PENDING_CAP));
    EXPECT_EQ(t.num("mana"), 980.0);
    // A full pending list is refused with the text for too little mana, although 980 is left, and
    // it costs nothing.
    EXPECT_EQ(said(uo::summon(t.g(), 1)), "Not enough Umbral Mana.");
    EXPECT_EQ(t.num("mana"), 980.0);
}

TEST(UmbralPieces, TheGateClosesSummons) {
    OrbGame t;
    t.g().state()["highest_stage"] = 1;
    EXPECT_FALSE(uo::unlocked(t.g()));
    // The wording of the refusal is left open; what counts is that there is one and that no record
    // is created.
    EXPECT_NE(said(uo::summon(t.g(), 1)), "");
    EXPECT_FALSE(t.g().state().contains(uo::KEY));
}

TEST(UmbralPieces, FilterVictimsAreCountedShownAndLeaveRoom) {
    OrbGame t;
    // Level 2 rolls Mythic pieces; rules asking for a grade above 5 take every element but water.
    const Dict above{{"grade", 6}, {"options", List{}}};
    // 200 mana at 20 each allows ten pieces, while the pending list has room for two. Rings,
    // bracelets and earrings are destroyed on arrival, and the water pendants have no rule and are
    // kept.
    orb_at(t, 2, 200,
           Dict{{"pending", pending_of(58, piece("ring", 0, 1, 10))},
                {"filter", Dict{{"fire", above}, {"wind", above}, {"earth", above}}}});
    Dict r = uo::summon(t.g(), 10);
    ASSERT_TRUE(json::flag(r, "ok"));
    const List &items = json::list(r, "items");
    int64_t pendants = 0;
    for (const Value &v : items)
        pendants += json::text(v.as_object(), "type") == "pendant" ? 1 : 0;
    // The result lists destroyed pieces along with the kept ones, so that the player can be shown
    // them all; those not kept must add up to the dismantled count.
    EXPECT_EQ(json::whole(r, "dismantled"), int64_t(items.size()) - pendants);
    EXPECT_EQ(int64_t(t.pending().size()), 58 + pendants);
    EXPECT_LE(pendants, 2);
    // The destroyed pieces left room: only the second kept pendant, or the mana, ends the summon.
    EXPECT_TRUE(int64_t(items.size()) == 10 || pendants == 2);
    // At least one piece has to fall to the filter, otherwise the run would show nothing about
    // room being left.
    EXPECT_GT(int64_t(items.size()), pendants);
}

// The state of the generator is saved with the record after a summon. Loading a game and summoning
// again therefore gives the same pieces, and the next summon goes on from where the last one
// stopped.
TEST(UmbralPieces, TheSameStreamRollsTheSamePieces) {
    OrbGame a, b;
    orb_at(a, 2, 100, Dict{{"rng_state", "987654321"}});
    orb_at(b, 2, 100, Dict{{"rng_state", "987654321"}});
    const List first = json::list(uo::summon(a.g(), 5), "items");
    EXPECT_EQ(first, json::list(uo::summon(b.g(), 5), "items"));
    // The stored state has to move on, or each summon would repeat the one before.
    EXPECT_NE(json::text(a.record(), "rng_state"), "987654321");
    EXPECT_EQ(a.record(), b.record());

    // Without a stream, or with one that does not read, the generator starts from the entropy source.
    OrbGame c, d;
    orb_at(c, 2, 100);
    orb_at(d, 2, 100, Dict{{"rng_state", "twelve"}});
    // The expectation is a roll from seed 42, which stands for what the fixture's entropy source
    // supplies. One roll is enough for both games, since a missing and an unreadable state lead to
    // the same start.
    Rng seeded(42);
    const uo::Piece expect = uo::roll(c.doc(), seeded, 2);
    EXPECT_EQ(uo::piece_of(json::list(uo::summon(c.g(), 1), "items")[0]), expect);
    EXPECT_EQ(uo::piece_of(json::list(uo::summon(d.g(), 1), "items")[0]), expect);
    // What is saved is the state after the roll, not the seed.
    EXPECT_EQ(json::text(c.record(), "rng_state"), seeded.state_text());
}

TEST(UmbralPieces, TheFilterKeepsByGradeAndExactLines) {
    OrbGame t;
    // The rule asks for grade 3 and two fire lines. The other entries must not matter: a count of
    // 0 asks for nothing, and the text and the pair without a count are skipped as malformed.
    const Dict rule{{"grade", 3}, {"options", List{List{"fire", 2}, List{"all", 0}, "junk", List{"water"}}}};
    struct Case {
        const char *name;
        int64_t level;
        Dict piece;
        Dict filter;
        bool keeps;
    };
    const List two_fire{line("fire", 5), line("fire", 5)};
    const List fire_all{line("fire", 5), line("all", 5)};
    // A piece is kept when its element has no rule, or when it meets the rule's grade and each of
    // its line counts. An "all" line does not stand in for a fire line, nor a fire line for "all".
    // Below level 2 the filter is closed and keeps everything.
    const std::vector<Case> cases = {
        {"two fire lines", 2, piece("ring", 3, 1, 10, two_fire), Dict{{"fire", rule}}, true},
        {"one fire and one all line", 2, piece("ring", 3, 1, 10, fire_all), Dict{{"fire", rule}}, false},
        {"a grade below the rule", 2, piece("ring", 2, 1, 10, two_fire), Dict{{"fire", rule}}, false},
        {"below the opening level", 1, piece("ring", 0, 1, 10), Dict{{"fire", rule}}, true},
        {"another element's rule", 2, piece("pendant", 0, 1, 10), Dict{{"fire", rule}}, true},
        {"an empty rule", 2, piece("ring", 0, 1, 10), Dict{{"fire", Dict{}}}, true},
        {"only a grade", 2, piece("ring", 3, 1, 10), Dict{{"fire", Dict{{"grade", 3}}}}, true},
        {"an all condition counts only all lines", 2, piece("ring", 4, 1, 10, two_fire),
         Dict{{"fire", Dict{{"options", List{List{"all", 1}}}}}}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Dict record = uo::empty();
        record["level"] = c.level;
        record["filter"] = c.filter;
        EXPECT_EQ(uo::passes_view(t.doc(), record, uo::piece_of(c.piece)), c.keeps);
    }
    orb_at(t, 1, 0);
    EXPECT_EQ(said(uo::set_filter(t.g(), "fire", 3, List{})), "Opens at Umbral Orb Lv.2.");
    orb_at(t, 2, 0);
    // The grade asked for, 9, is stored as 5, the highest there is, so a rule made this way cannot
    // shut out every piece.
    ASSERT_TRUE(json::flag(uo::set_filter(t.g(), "fire", 9, List{List{"fire", 2}}), "ok"));
    EXPECT_EQ(json::rec(t.record(), "filter"),
              (Dict{{"fire", Dict{{"grade", 5}, {"options", List{List{"fire", 2}}}}}}));
}

// A new Mythic piece takes over the awakening step of the old one from orb level 3 on. Where it
// does not, the fragments spent on a Mythic old piece come back. The two ways exclude each other,
// or a step would be paid out and kept at once.
TEST(UmbralPieces, WearingInheritsFromTheInheritLevelAndRefundsOtherwise) {
    struct Case {
        const char *name;
        int64_t level;
        int64_t old_grade;
        int64_t new_grade;
        int64_t awaken;    // the new piece's step
        int64_t fragments; // after the equip, from 1
    };
    // Two steps cost 10 + 20 fragments, so a refund turns the 1 in the record into 31. An old
    // piece below Mythic with steps gets no refund, and below the inherit level its steps are
    // simply gone.
    const std::vector<Case> cases = {
        {"a Mythic from the inherit level takes the step", 3, 5, 5, 2, 1},
        {"below the inherit level the old steps come back", 2, 5, 5, 0, 31},
        {"a lesser new piece gets the refund", 3, 5, 4, 0, 31},
        {"an awakened old piece that is not Mythic passes its step on", 3, 4, 5, 2, 1},
        {"below the inherit level an old piece that is not Mythic refunds nothing", 2, 4, 5, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OrbGame t;
        orb_at(t, c.level, 0,
               Dict{{"fragments", 1},
                    {"slots", Dict{{"ring", piece("ring", c.old_grade, 1, 10, {}, 2)}}},
                    {"pending", List{piece("pendant", 0, 1, 1), piece("ring", c.new_grade, 2, 40)}}});
        // The ring lies at index 1, behind a pendant, so taking the first piece by mistake would
        // show.
        const Dict r = uo::equip(t.g(), 1);
        ASSERT_TRUE(json::flag(r, "ok"));
        const uo::Piece worn = uo::piece_of(json::rec(t.record(), "slots").at("ring"));
        EXPECT_EQ(worn.main, 40.0);
        EXPECT_EQ(worn.awaken, c.awaken);
        // The returned item already carries the inherited step, just as it is stored in the slot.
        EXPECT_EQ(uo::piece_of(json::rec(r, "item")), worn);
        EXPECT_EQ(json::whole(t.record(), "fragments"), c.fragments);
        // The pendant alone is left: the old ring does not go back to the pending list.
        EXPECT_EQ(t.pending().size(), 1u);
    }
    OrbGame t;
    // The only piece is of an unknown type, so index 0 is refused like the indices outside the
    // list.
    orb_at(t, 1, 0, Dict{{"pending", List{piece("crown", 1, 1, 1)}}});
    EXPECT_EQ(said(uo::equip(t.g(), 1)), "Unknown piece.");
    EXPECT_EQ(said(uo::equip(t.g(), -1)), "Unknown piece.");
    EXPECT_EQ(said(uo::equip(t.g(), 0)), "Unknown piece.");
}

// One call looks at each slot, and a pending piece has to be truly stronger than the worn one to
// replace it.
TEST(UmbralPieces, EquipBestTakesTheStrongestAndTheEarliestOfEqualPower) {
    OrbGame t;
    const List lines{line("fire", 5)};
    orb_at(t, 1, 0,
           Dict{{"slots", Dict{{"pendant", piece("pendant", 5, 3, 100)}}},
                {"pending", List{piece("ring", 2, 1, 20, lines), piece("pendant", 5, 3, 50),
                                 piece("ring", 2, 1, 20, lines), piece("ring", 1, 1, 20, {}),
                                 piece("earrings", 0, 1, 5)}}});
    const uo::Content &c = t.doc();
    // The ring's own-element line counts double but adds just 0.1 here. Lines therefore decide
    // only between pieces that the larger terms leave level.
    EXPECT_EQ(uo::power(c, uo::piece_of(t.pending()[0])), 20.0 * 1000 + 20 + 0.01 * 5 * 2);
    ASSERT_TRUE(json::flag(uo::equip_best(t.g()), "ok"));
    const Dict slots = json::rec(t.record(), "slots");
    EXPECT_EQ(uo::piece_of(slots.at("ring")).grade, 2);
    EXPECT_EQ(uo::piece_of(slots.at("earrings")).main, 5.0);
    EXPECT_EQ(uo::piece_of(slots.at("pendant")).main, 100.0);
    // The first ring went; its twin, the lesser ring and the weaker pendant stay.
    EXPECT_EQ(t.pending(), (List{piece("pendant", 5, 3, 50), piece("ring", 2, 1, 20, lines),
                                 piece("ring", 1, 1, 20, {})}));
    // The twin ring is equal in power to the worn one. If a tie counted as better, repeated calls
    // would go on swapping pieces and using them up.
    EXPECT_EQ(said(uo::equip_best(t.g())), "Nothing better to equip.");
}

TEST(UmbralPieces, StacksAndDismantlingKeepTheOrderOfTheRest) {
    OrbGame t;
    const Dict a = piece("ring", 0, 1, 10), b = piece("ring", 3, 1, 10, {line("fire", 5)});
    const Dict c = piece("pendant", 4, 1, 10);
    orb_at(t, 1, 0, Dict{{"pending", List{a, b, a, c, b, a}}});
    // Stacks come in the order in which their piece first appears, and the indices point into the
    // pending list. They hold only until that list changes.
    const std::vector<uo::Stack> groups = uo::stacks(t.pending());
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].indices, (std::vector<int64_t>{0, 2, 5}));
    EXPECT_EQ(groups[1].indices, (std::vector<int64_t>{1, 4}));
    EXPECT_EQ(groups[2].item, uo::piece_of(c));

    // The bound is exclusive: below 4 means three pieces of grade 0 and two of grade 3, while the
    // grade 4 pendant stays.
    const uo::DismantlePreview preview = uo::dismantle_preview(t.g().state(), 4);
    EXPECT_EQ(preview.remove, 5);
    EXPECT_EQ(preview.keep, 1);
    EXPECT_EQ(preview.by_grade, (std::array<int64_t, 6>{3, 0, 0, 2, 0, 0}));

    // The list has six pieces, so index 6 is just past its end.
    EXPECT_EQ(said(uo::dismantle(t.g(), 6)), "Nothing to dismantle.");
    // Removing index 1 moves the later pieces up by one, and the others keep their order.
    EXPECT_EQ(json::whole(uo::dismantle(t.g(), 1), "count"), 1);
    EXPECT_EQ(t.pending(), (List{a, a, c, b, a}));
    EXPECT_EQ(json::whole(uo::dismantle_below(t.g(), 1), "count"), 3);
    EXPECT_EQ(t.pending(), (List{c, b}));
    // The remaining grades are 4 and 3, and 3 is not below 3.
    EXPECT_EQ(said(uo::dismantle_below(t.g(), 3)), "Nothing to dismantle.");
    // An index of -1 stands for the whole list.
    EXPECT_EQ(json::whole(uo::dismantle(t.g(), -1), "count"), 2);
    EXPECT_EQ(said(uo::dismantle(t.g(), -1)), "Nothing to dismantle.");
}

// The save check lets such pieces through, so the readers have to bring them into range: a grade
// is clamped to 0 to 5, options that are no list count as none, and a malformed line is dropped
// while the good one beside it stays.
TEST(UmbralPieces, HandEditedPendingPiecesReadWithoutACrash) {
    OrbGame t;
    Dict odd = piece("ring", 9, 1, 10);
    odd["options"] = 5;
    orb_at(t, 2, 0,
           Dict{{"pending", List{odd, "junk", piece("pendant", -4, 1, 10, List{1, line("fire", 5)})}}});
    const uo::Piece p = uo::piece_of(t.pending()[0]);
    EXPECT_EQ(p.grade, 5);
    EXPECT_TRUE(p.options.empty());
    EXPECT_EQ(uo::grade_name(t.doc(), 9), "Mythic");
    EXPECT_EQ(uo::grade_name(t.doc(), -2), "G0");
    EXPECT_EQ(uo::piece_of(t.pending()[2]).options.size(), 1u);
    // The text entry counts as a piece of its own here and in the preview, so that the indices
    // still match the stored list and it can be dismantled.
    EXPECT_EQ(uo::stacks(t.pending()).size(), 3u);
    EXPECT_EQ(uo::dismantle_preview(t.g().state(), 6).remove, 3);
    EXPECT_EQ(said(uo::equip(t.g(), 1)), "Unknown piece.");
    // Wearing writes back the piece as it was read, so the slot gets grade 5 and not the stored 9.
    ASSERT_TRUE(json::flag(uo::equip(t.g(), 0), "ok"));
    EXPECT_EQ(json::whole(json::rec(json::rec(t.record(), "slots"), "ring"), "grade"), 5);
    EXPECT_EQ(said(uo::summon(t.g(), 0)), "Not enough Umbral Mana.");
}

TEST(UmbralPieces, AwakeningRefusesInOrderAndTheResetRefundsEveryStep) {
    OrbGame t;
    test_support::AnalyticsRecorder analytics(t.g());
    orb_at(
        t, 1, 0,
        Dict{{"fragments", 25},
             {"slots", Dict{{"ring", piece("ring", 5, 1, 100)}, {"pendant", piece("pendant", 4, 1, 10)}}}});
    // The grade is asked about first: the pendant is refused for it although the orb's level is
    // too low as well. An empty slot gets the same answer.
    EXPECT_EQ(said(uo::awaken(t.g(), "pendant")), "Only Mythic pieces awaken.");
    EXPECT_EQ(said(uo::awaken(t.g(), "bracelet")), "Only Mythic pieces awaken.");
    EXPECT_EQ(said(uo::awaken(t.g(), "ring")), "Opens at Umbral Orb Lv.2.");
    t.g().state()[uo::KEY].as_object()["level"] = 2;
    // The first step costs 10, which leaves 15; the second costs 20 and is refused.
    ASSERT_TRUE(json::flag(uo::awaken(t.g(), "ring"), "ok"));
    EXPECT_EQ(json::whole(t.record(), "fragments"), 15);
    EXPECT_EQ(said(uo::awaken(t.g(), "ring")), "Not enough Umbral Fragments.");
    t.g().state()[uo::KEY].as_object()["fragments"] = 20;
    ASSERT_TRUE(json::flag(uo::awaken(t.g(), "ring"), "ok"));
    // No fragments are left at this point either, so this text shows that the check for the last
    // step comes before the one for the price.
    EXPECT_EQ(said(uo::awaken(t.g(), "ring")), "Fully awakened.");
    const uo::Piece ring = uo::piece_of(json::rec(t.record(), "slots").at("ring"));
    EXPECT_EQ(ring.awaken, 2);
    // A cost of -1 means that there is no further step. Zero would read as a free one.
    EXPECT_EQ(uo::awaken_cost(t.doc(), ring), -1);
    // Two steps add 25 percent to the main value of 100.
    EXPECT_DOUBLE_EQ(uo::main_value(t.doc(), ring), 125.0);

    EXPECT_EQ(said(uo::reset_awaken(t.g(), "pendant")), "Nothing to reset.");
    // The reset costs 50 Diamonds, so 49 is one short.
    t.diamonds(49);
    EXPECT_EQ(said(uo::reset_awaken(t.g(), "ring")), "Not enough Diamonds.");
    t.diamonds(60);
    t.fail_saves();
    const std::string before = t.printed();
    EXPECT_EQ(said(uo::reset_awaken(t.g(), "ring")), uo::SAVE_FAILED);
    // Wallet, fragments and awakening step have to go back together. A refund kept after a failed
    // save would give the fragments twice.
    EXPECT_EQ(t.printed(), before);
    EXPECT_TRUE(analytics.events.empty());
    t.economy.f->faulty.clear();
    ASSERT_TRUE(json::flag(uo::reset_awaken(t.g(), "ring"), "ok"));
    EXPECT_EQ(t.diamonds(), 10);
    // Both steps come back in full, 10 + 20, on top of the 0 that were left.
    EXPECT_EQ(json::whole(t.record(), "fragments"), 30);
    EXPECT_EQ(uo::piece_of(json::rec(t.record(), "slots").at("ring")).awaken, 0);
    EXPECT_EQ(analytics.events, std::vector<std::string>{"spend umbral_reset 50"});
}

TEST(UmbralPieces, ReadyResonanceNodesAreClaimedTogetherAndStayClaimed) {
    OrbGame t;
    const Dict slots{{"ring", piece("ring", 0, 6, 1)}, {"pendant", piece("pendant", 0, 5, 1)}};
    orb_at(t, 1, 0, Dict{{"slots", slots}});
    // Resonance opens with orb level 2; at level 1 the same pieces make nothing ready.
    EXPECT_TRUE(uo::resonance_ready(t.doc(), t.g().state()).empty());
    EXPECT_EQ(said(uo::claim_resonance(t.g())), "No resonance node is ready.");
    orb_at(t, 2, 0, Dict{{"slots", slots}});
    // The total is that of the worn pieces' levels, 6 + 5 = 11, which is enough for the first two
    // nodes.
    EXPECT_EQ(uo::total_level(t.g().state()), 11);
    EXPECT_EQ(uo::resonance_ready(t.doc(), t.g().state()), (std::vector<int64_t>{0, 1}));
    const Dict r = uo::claim_resonance(t.g());
    EXPECT_EQ(json::whole(r, "count"), 2);
    EXPECT_EQ(json::list(t.record(), "resonance"), (List{0, 1}));
    EXPECT_EQ(said(uo::claim_resonance(t.g())), "No resonance node is ready.");

    // A lower total later keeps both.
    t.g().state()[uo::KEY].as_object()["slots"] = Dict{{"ring", piece("ring", 0, 1, 1)}};
    EXPECT_TRUE(uo::resonance_claimed(t.g().state(), 1));
    const uo::ResonanceTotals totals = uo::resonance_totals(t.doc(), t.g().state());
    EXPECT_EQ(totals.atk, 4.0);
    EXPECT_EQ(totals.hp, 6.0);
    EXPECT_EQ(totals.all, 5.0);
}

TEST(UmbralPieces, BonusesTakeTheBestLevelAndTheOwnedValueRow) {
    OrbGame t;
    struct Case {
        int64_t level;
        uo::LevelBonus bonus;
    };
    // Level 2 keeps the 5 and 10 of level 1 and gains the boss and recovery bonuses; level 3
    // brings nothing new here.
    for (const Case &c : std::vector<Case>{{1, {5, 0, 0, 10}}, {2, {5, 8, 20, 10}}, {3, {5, 8, 20, 10}}}) {
        SCOPED_TRACE(c.level);
        orb_at(t, c.level, 0);
        const uo::LevelBonus b = uo::level_bonus(t.doc(), t.g().state());
        EXPECT_EQ(b.normal, c.bonus.normal);
        EXPECT_EQ(b.boss, c.bonus.boss);
        EXPECT_EQ(b.recovery, c.bonus.recovery);
        EXPECT_EQ(b.attack, c.bonus.attack);
    }
    struct Owned {
        int64_t level, mythic;
        double main, all;
    };
    const char *types[] = {"ring", "pendant", "bracelet", "earrings"};
    // Four Mythic pieces give nothing at level 1, because the bonus opens at level 2. From there
    // the number of Mythic pieces chooses the row: one gives 10, three give 30, and the fourth
    // leaves main at 30 and adds 5 to all.
    for (const Owned &c :
         std::vector<Owned>{{1, 4, 0, 0}, {2, 0, 0, 0}, {2, 1, 10, 0}, {2, 3, 30, 0}, {2, 4, 30, 5}}) {
        SCOPED_TRACE(c.mythic);
        Dict slots;
        // All four slots are filled in each case, so the result depends on the grades and not on
        // how many pieces are worn.
        for (int64_t i = 0; i < 4; ++i)
            slots[types[i]] = piece(types[i], i < c.mythic ? 5 : 4, 1, 10);
        orb_at(t, c.level, 0, Dict{{"slots", slots}});
        const uo::OwnedValue o = uo::owned_value(t.doc(), t.g().state());
        EXPECT_EQ(o.main, c.main);
        EXPECT_EQ(o.all, c.all);
    }
    // A table may have a single row. With this buff its value goes to all and leaves main at 0.
    OrbGame single([](Dict &d) { d["owned_value"] = List{Dict{{"buff", 100}, {"value", 7}}}; });
    orb_at(single, 2, 0, Dict{{"slots", Dict{{"ring", piece("ring", 5, 1, 10)}}}});
    const uo::OwnedValue o = uo::owned_value(single.doc(), single.g().state());
    EXPECT_EQ(o.all, 7.0);
    EXPECT_EQ(o.main, 0.0);
}

TEST(UmbralPieces, TheStatHookWritesTheOrbStatsAndWeighsTheOwnElementDouble) {
    OrbGame t;
    HeroStats none;
    none.attack = 100;
    // Without a record the hook leaves the stats alone; not even the bonus of level 1 applies.
    uo::apply_to_stats(none, t.doc(), Dict{});
    EXPECT_EQ(none.attack, 100.0);

    // A fire ring: main 20 (+25 % at step 2), lines fire 5 (×2), all 5 and water 10.
    orb_at(t, 2, 0,
           Dict{{"slots", Dict{{"ring", piece("ring", 5, 6, 20,
                                              List{line("fire", 5), line("all", 5), line("water", 10)}, 2)},
                               {"pendant", piece("pendant", 0, 5, 10)}}},
                {"resonance", List{1, 7}}});
    // The preset values tell two kinds of stat apart. The orb's own ones are overwritten, so the
    // 9s must vanish and a second run cannot pile up, while affinity, attack, health and
    // regeneration build on what is there.
    HeroStats s;
    s.attack = 100;
    s.health = 1000;
    s.inscription_hp_regen = 10;
    s.witness_affinity.fire = 0.5;
    s.orb_amplify.earth = 9;
    s.orb_boss_damage = 9;
    uo::apply_to_stats(s, t.doc(), t.g().state());
    // Owned value at level 2 with one Mythic worn: main 10 %.
    EXPECT_DOUBLE_EQ(s.witness_affinity.fire, 0.5 + 0.25 + 25.0 * 10 / 10000);
    EXPECT_DOUBLE_EQ(s.witness_affinity.water, 0.1 + 10.0 * 10 / 10000);
    // The fire line counts double on a fire ring, 2 × 5 percent, then come 5 from the "all" line
    // and 5 from resonance, 0.20 in total. The water line reaches the same sum undoubled, since
    // the ring is not its element.
    EXPECT_DOUBLE_EQ(s.orb_amplify.fire, 0.10 + 0.05 + 0.05);
    EXPECT_DOUBLE_EQ(s.orb_amplify.water, 0.10 + 0.05 + 0.05);
    EXPECT_DOUBLE_EQ(s.orb_amplify.wind, 0.05 + 0.05);
    EXPECT_DOUBLE_EQ(s.orb_amplify.earth, 0.05 + 0.05);
    EXPECT_DOUBLE_EQ(s.orb_normal_damage, 0.05);
    EXPECT_DOUBLE_EQ(s.orb_boss_damage, 0.08);
    // The 10 percent of the level and the 3 of resonance are added before they multiply: 100
    // becomes 113, not 100 × 1.10 × 1.03.
    EXPECT_DOUBLE_EQ(s.attack, 100 * (1 + (10 + 3) / 100.0));
    EXPECT_DOUBLE_EQ(s.health, 1000 * 1.04);
    EXPECT_DOUBLE_EQ(s.inscription_hp_regen, 10 * 1.2);

    // Bosses and terminal enemies take the boss bonus in place of the normal one; the two are not
    // combined.
    Enemy field, boss, terminal;
    boss.boss = true;
    terminal.terminal = true;
    EXPECT_DOUBLE_EQ(uo::target_factor(s, field), 1.05);
    EXPECT_DOUBLE_EQ(uo::target_factor(s, boss), 1.08);
    EXPECT_DOUBLE_EQ(uo::target_factor(s, terminal), 1.08);
}

TEST(UmbralPieces, TheRecalculationRunsTheHook) {
    OrbGame t;
    t.g().recalculate();
    // A new game has no record, so this is the attack without the orb. It is read before the
    // second recalculation to have something to compare with.
    const double before = t.g().hero_stats().attack;
    orb_at(t, 1, 0);
    t.g().recalculate();
    const HeroStats after = t.g().hero_stats();
    EXPECT_DOUBLE_EQ(after.orb_normal_damage, 0.05);
    // Level 1 adds 10 percent attack. The factor is exact only if the hook runs once per
    // recalculation and starts from fresh stats.
    EXPECT_DOUBLE_EQ(after.attack, before * 1.1);
}
