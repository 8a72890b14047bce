/*
 * Checks the timing and geometry of a summon reveal as plain arithmetic, without a screen or a
 * running clock. A list of card tiers goes into normal, which returns each card's times and the
 * finish at which the buttons appear. A press passes that schedule to skip, which rewrites it in
 * place, and landing reads a card's landing time before or after that. look then turns one card's
 * times and a moment into what is drawn, using the sheet and flash rules that have tests of their
 * own. Layout, tints and shake do not depend on a schedule.
 */
#include "ui/summon_reveal_schedule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ss = summon_schedule;

namespace {

// One millisecond, for expected times written as rounded decimals. Relations between computed
// times use 1e-9 instead.
constexpr double NEAR = 1e-3;
constexpr int LEGENDARY = 4, MYTHIC = 5, EPIC = 3;

// Makes n cards of tier 0 and then raises the listed ones. Indexes count from 0 and must be below
// n, as operator[] does not check them.
std::vector<int> commons_with(int n, std::vector<std::pair<int, int>> specials) {
    std::vector<int> tiers(size_t(n), 0);
    for (auto [index, tier] : specials)
        tiers[size_t(index)] = tier;
    return tiers;
}

} // namespace

TEST(SummonRevealSchedule, DealsTheCardsOfThePartsExamples) {
    struct Case {
        const char *what;
        std::vector<int> tiers;
        double last_start, last_landing, buttons;
    };
    // One card starts at 0.13, lands 0.15 later at 0.28, and the buttons follow after 0.19 at
    // 0.47. Up to nine cards start 0.15 apart, so the ninth starts at 0.13 + 8 * 0.15 = 1.33. From
    // ten on the starts share a fixed span of 1.25, which is why the remaining rows have equal
    // times.
    const std::vector<Case> cases = {
        {"one card", {0}, 0.13, 0.28, 0.47},
        {"two cards", commons_with(2, {}), 0.28, 0.43, 0.62},
        {"five cards", commons_with(5, {}), 0.73, 0.88, 1.07},
        {"nine cards", commons_with(9, {}), 1.33, 1.48, 1.67},
        {"ten cards", commons_with(10, {}), 1.38, 1.53, 1.72},
        {"eleven cards", commons_with(11, {}), 1.38, 1.53, 1.72},
        {"thirty cards", commons_with(30, {}), 1.38, 1.53, 1.72},
        {"thirty-three cards", commons_with(33, {}), 1.38, 1.53, 1.72},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const ss::Schedule s = ss::normal(c.tiers);
        ASSERT_EQ(s.cards.size(), c.tiers.size());
        EXPECT_NEAR(s.cards.back().start, c.last_start, NEAR);
        EXPECT_NEAR(ss::landing(s.cards.back()), c.last_landing, NEAR);
        EXPECT_NEAR(s.finish, c.buttons, NEAR);
    }
    // The gap is 1.25 divided by one less than the card count: 1.25 / 9 = 0.1389 and 1.25 / 29 =
    // 0.0431.
    EXPECT_NEAR(ss::stagger(10), 0.1389, 1e-4);
    EXPECT_NEAR(ss::stagger(30), 0.0431, 1e-4);
    EXPECT_NEAR(ss::stagger(33), 0.0391, 1e-4);
}

TEST(SummonRevealSchedule, AnEmptyDealShowsTheButtonsAfterTheirDelay) {
    // With no last card to read a landing from, the finish is the button delay alone, without the
    // lead before a first card.
    const ss::Schedule s = ss::normal({});
    EXPECT_TRUE(s.cards.empty());
    EXPECT_NEAR(s.finish, ss::BUTTON_DELAY, 1e-9);
}

TEST(SummonRevealSchedule, ALegendaryInlineHoldsBackTheCardsAfterIt) {
    // The Legendary card keeps its usual place at 0.13 + 0.15 = 0.28 and flashes 0.17 later, at
    // 0.45. The next card would start at 0.43 but waits for the gate at 0.45 + 0.03 = 0.48. The
    // last two are back on their own times of 0.58 and 0.73, so the finish equals that of five
    // common cards.
    const ss::Schedule s = ss::normal(commons_with(5, {{1, LEGENDARY}}));
    const ss::CardTimes &legendary = s.cards[1];
    EXPECT_TRUE(legendary.special);
    EXPECT_NEAR(legendary.strike, 0.28, NEAR);
    EXPECT_NEAR(legendary.flash_at, 0.45, NEAR);
    // A special card counts as landed at its flash, not after the usual fall of 0.15.
    EXPECT_NEAR(ss::landing(legendary), 0.45, NEAR);
    EXPECT_NEAR(s.cards[2].start, 0.48, NEAR);
    EXPECT_NEAR(s.cards[3].start, 0.58, NEAR);
    EXPECT_NEAR(s.cards[4].start, 0.73, NEAR);
    EXPECT_NEAR(s.finish, 1.07, NEAR);
}

TEST(SummonRevealSchedule, CardsCatchUpAfterAGateInStepsOfTheirGap) {
    // The cards after the gate follow it one catch-up gap apart until their own starts come later.
    const ss::Schedule s = ss::normal(commons_with(12, {{0, LEGENDARY}}));
    // Card 0 flashes at 0.30, so the gate opens at about 0.33, while card 1's own start would be
    // about 0.13 + 0.114 = 0.244.
    const double gate = s.cards[0].flash_at + ss::GATE_DELAY;
    EXPECT_NEAR(s.cards[1].start, gate, 1e-9);
    EXPECT_NEAR(s.cards[2].start, std::max(ss::LEAD + 2 * ss::stagger(12), gate + ss::CATCH_UP), 1e-9);
    // A second special card opens a gate of its own.
    const ss::Schedule two = ss::normal(commons_with(5, {{0, LEGENDARY}, {1, LEGENDARY}}));
    // Card 2's own start of 0.43 comes before this second gate, so the gate decides.
    EXPECT_NEAR(two.cards[2].start, two.cards[1].flash_at + ss::GATE_DELAY, 1e-9);
}

TEST(SummonRevealSchedule, ManyCardsDealTheirSpecialOnesLast) {
    const ss::Schedule s = ss::normal(commons_with(16, {{3, LEGENDARY}}));
    // Sixteen is the first size that defers special cards. Card 3's slot stays empty in the deal,
    // so its neighbours are two gaps apart and no gate holds them back.
    EXPECT_NEAR(s.cards[2].start + ss::stagger(16) * 2, s.cards[4].start, 1e-9);
    EXPECT_NEAR(ss::stagger(16), 0.0833, 1e-4);
    EXPECT_NEAR(ss::landing(s.cards[15]), 1.53, NEAR);
    // The deferred card strikes 0.55 after the last common landing at 1.53. It flashes 0.17 later,
    // at 2.25, and the buttons follow the flash hold of 0.12 and the delay of 0.19, at 2.56.
    EXPECT_NEAR(s.cards[3].strike, 2.08, NEAR);
    EXPECT_NEAR(ss::landing(s.cards[3]), 2.25, NEAR);
    EXPECT_NEAR(s.finish, 2.56, NEAR);

    const ss::Schedule two = ss::normal(commons_with(16, {{3, LEGENDARY}, {9, MYTHIC}}));
    // Deferred cards keep their dealing order and strike a fixed step apart, and the last of them
    // sets the finish.
    EXPECT_NEAR(two.cards[9].strike - two.cards[3].strike, ss::DEFER_STEP, 1e-9);
    EXPECT_NEAR(two.finish, two.cards[9].flash_at + ss::FLASH_HOLD + ss::BUTTON_DELAY, 1e-9);
    // Fifteen cards are still dealt in order.
    const ss::Schedule fifteen = ss::normal(commons_with(15, {{3, LEGENDARY}}));
    EXPECT_LT(fifteen.cards[3].strike, fifteen.cards[4].start);
}

TEST(SummonRevealSchedule, RevealAllLandsWhatIsStillFalling) {
    ss::Schedule s = ss::normal(commons_with(11, {{6, LEGENDARY}}));
    // With a gap of 0.125, card 1 lands at 0.13 + 0.125 + 0.15 = 0.405, before the press, while
    // card 5 would not start until 0.755.
    const double press = 0.5;
    // Read before skip, which changes the schedule in place.
    const double landed_before = ss::landing(s.cards[1]);
    ss::skip(s, press);
    // landed_fixed marks cards that were already down at the press; their landing times must not
    // move, or they would fall a second time.
    EXPECT_TRUE(s.cards[0].landed_fixed);
    EXPECT_TRUE(s.cards[1].landed_fixed);
    EXPECT_NEAR(ss::landing(s.cards[1]), landed_before, 1e-9);
    EXPECT_FALSE(s.cards[5].landed_fixed);
    // Cards still waiting or falling land together 0.15 after the press. The special card strikes
    // at the press and flashes after 0.08 instead of the usual 0.17. The buttons come 0.19 after
    // the common landing: 0.15 + 0.19 = 0.34.
    EXPECT_NEAR(ss::landing(s.cards[5]), press + 0.15, NEAR);
    EXPECT_NEAR(s.cards[6].strike, press, 1e-9);
    EXPECT_NEAR(ss::landing(s.cards[6]), press + 0.08, NEAR);
    EXPECT_NEAR(s.finish, press + 0.34, NEAR);

    // After the last landing only the button delay is left.
    ss::Schedule late = ss::normal({0});
    // The card landed at 0.28, but the delay counts from the press: 0.4 + 0.19 = 0.59.
    ss::skip(late, 0.4);
    EXPECT_NEAR(late.finish, 0.4 + 0.19, NEAR);
}

TEST(SummonRevealSchedule, TheFlashHoldsByTierAndEffectsLevel) {
    struct Case {
        int tier;
        bool low_fx;
        double hold;
    };
    // A Mythic flash holds 1.6 times as long as a Legendary one, 0.12 * 1.6 = 0.192, and low
    // effects halve both. Tier 6 holds as long as Mythic, so higher tiers do not fall back to the
    // shorter time.
    for (const Case &c : {Case{LEGENDARY, false, 0.12}, Case{MYTHIC, false, 0.192},
                          Case{LEGENDARY, true, 0.06}, Case{MYTHIC, true, 0.096}, Case{6, true, 0.096}}) {
        SCOPED_TRACE(std::to_string(c.tier) + (c.low_fx ? " low" : ""));
        EXPECT_NEAR(ss::flash_hold(c.tier, c.low_fx), c.hold, 1e-9);
        ss::CardTimes card = ss::normal({c.tier}).cards[0];
        // Sampling 1e-4 inside an edge keeps floating-point error from choosing the side. The
        // flash stays at 1 through the hold and then falls evenly to 0 over FLASH_FADE.
        EXPECT_FLOAT_EQ(ss::look(card, card.flash_at + c.hold - 1e-4, c.low_fx).flash, 1.0f);
        EXPECT_NEAR(ss::look(card, card.flash_at + c.hold + ss::FLASH_FADE / 2, c.low_fx).flash, 0.5, 1e-3);
        EXPECT_NEAR(ss::look(card, card.flash_at + c.hold + ss::FLASH_FADE, c.low_fx).flash, 0.0, 1e-6);
        EXPECT_FLOAT_EQ(ss::look(card, card.flash_at - 1e-4, c.low_fx).flash, 0.0f);
    }
}

TEST(SummonRevealSchedule, EachCardShowsItsEffectsAtTheirTimes) {
    const ss::CardTimes mythic = ss::normal({MYTHIC}).cards[0];
    const double hold = ss::flash_hold(MYTHIC, false);
    // Falling: the ghost shrinks from 3.6 sides, the beam strikes.
    ss::CardLook at_strike = ss::look(mythic, mythic.strike, false);
    EXPECT_TRUE(at_strike.ghost);
    EXPECT_FLOAT_EQ(at_strike.ghost_side, 3.6f);
    EXPECT_FLOAT_EQ(at_strike.ghost_opacity, 0.0f);
    EXPECT_TRUE(at_strike.beam.visible);
    EXPECT_TRUE(at_strike.streaks.visible);
    EXPECT_FALSE(at_strike.face);
    // Landed: face up with no white cover, beam just lingering, halo on, sparkles after the hold.
    ss::CardLook landed = ss::look(mythic, mythic.flash_at + 0.01, false);
    EXPECT_TRUE(landed.face);
    EXPECT_FALSE(landed.ghost);
    EXPECT_FLOAT_EQ(landed.white, 0.0f);
    EXPECT_TRUE(landed.beam.visible);
    EXPECT_TRUE(landed.halo.visible);
    EXPECT_FALSE(landed.sparkles.visible);
    EXPECT_TRUE(landed.rays.visible);
    EXPECT_FALSE(landed.flare.visible);
    // An effect is already gone at its end time and already visible at its start time, as the
    // sparkles show on the next line.
    EXPECT_FALSE(ss::look(mythic, mythic.flash_at + ss::BEAM_TAIL, false).beam.visible);
    EXPECT_TRUE(ss::look(mythic, mythic.flash_at + hold, false).sparkles.visible);
    // The halo stays through the flash's hold and fade and spends its last HALO_FADE seconds
    // fading, so halfway through that it is at 0.5.
    const double halo_end = mythic.flash_at + hold + ss::FLASH_FADE + ss::HALO_FADE;
    EXPECT_NEAR(ss::look(mythic, halo_end - ss::HALO_FADE / 2, false).halo.opacity, 0.5, 1e-3);
    EXPECT_FALSE(ss::look(mythic, halo_end, false).halo.visible);
    // Low effects: no streaks, halo or sparkles, and the rays stand still.
    for (double t : {mythic.strike, mythic.flash_at + 0.05, mythic.flash_at + hold + 0.1, 3.0}) {
        SCOPED_TRACE(t);
        const ss::CardLook low = ss::look(mythic, t, true);
        EXPECT_FALSE(low.streaks.visible);
        EXPECT_FALSE(low.halo.visible);
        EXPECT_FALSE(low.sparkles.visible);
        EXPECT_EQ(low.rays.frame, 0);
    }
    // The same card with full effects has moved past frame 0 by this time, so the still rays above
    // come from the low setting.
    EXPECT_NE(ss::look(mythic, mythic.flash_at + 0.5, false).rays.frame, 0);

    // An Epic card flares while it falls and shows its white cover when it lands.
    const ss::CardTimes epic = ss::normal({EPIC}).cards[0];
    EXPECT_TRUE(ss::look(epic, epic.start + 0.01, false).flare.visible);
    EXPECT_FALSE(ss::look(epic, epic.start + ss::sheet_length(ss::Sheet::Flare), false).flare.visible);
    const ss::CardLook epic_landed = ss::look(epic, ss::landing(epic) + ss::WHITE_FADE / 2, false);
    EXPECT_NEAR(epic_landed.white, 0.5, 1e-3);
    // The rays rise evenly towards an opacity of 0.9 over RAYS_FADE_IN, counted from the landing.
    EXPECT_NEAR(epic_landed.rays.opacity, 0.9 * (ss::WHITE_FADE / 2) / ss::RAYS_FADE_IN, 1e-3);
    EXPECT_FALSE(epic_landed.beam.visible);
    // A Common card has no effects at all.
    const ss::CardLook common = ss::look(ss::normal({0}).cards[0], 0.3, false);
    // A single common card lands at 0.28, so at 0.3 it is already face up.
    EXPECT_TRUE(common.face);
    EXPECT_FALSE(common.rays.visible || common.flare.visible || common.beam.visible);
}

TEST(SummonRevealSchedule, SheetsFrameByAgeLoopingOrHolding) {
    struct Case {
        ss::Sheet sheet;
        double age;
        int frame;
    };
    // A negative age shows frame 0. Rays loop: their sheet lasts 2.667 seconds, so age 2.7 is back
    // on frame 0. Flare holds its last frame, 7, even at age 1e12, where the age times a frame
    // rate would not fit an int and has to be limited before conversion.
    for (const Case &c :
         {Case{ss::Sheet::Rays, -1, 0}, Case{ss::Sheet::Rays, 0.5, 3}, Case{ss::Sheet::Rays, 2.7, 0},
          Case{ss::Sheet::Flare, 0.1, 2}, Case{ss::Sheet::Flare, 5, 7}, Case{ss::Sheet::Beam, 0.375, 0},
          Case{ss::Sheet::Sparkles, 2, 13}, Case{ss::Sheet::Halo, 1.0, 0}, Case{ss::Sheet::Flare, 1e12, 7}}) {
        SCOPED_TRACE(std::string(ss::spec(c.sheet).name) + " at " + std::to_string(c.age));
        EXPECT_EQ(ss::sheet_frame(c.sheet, c.age), c.frame);
    }
    EXPECT_NEAR(ss::sheet_length(ss::Sheet::Rays), 2.667, 1e-3);
    EXPECT_NEAR(ss::sheet_length(ss::Sheet::Streaks), 0.35, 1e-9);
}

TEST(SummonRevealSchedule, AShakeFadesFromSixPixels) {
    for (double t : {0.0, 0.013, 0.4, 1.7}) {
        const Vec2 o = ss::shake_offset(t, ss::SHAKE);
        EXPECT_LE(std::abs(o.x), 6.0f + 1e-4f);
        EXPECT_LE(std::abs(o.y), 6.0f + 1e-4f);
    }
    // The second argument is the shake time left, and the swing shrinks in proportion to it: 6
    // pixels at the full SHAKE, 3 at half, exactly 0 when none is left.
    EXPECT_NEAR(ss::shake_offset(0, ss::SHAKE).y, 6.0, 1e-4);
    EXPECT_NEAR(ss::shake_offset(0, ss::SHAKE / 2).y, 3.0, 1e-4);
    EXPECT_EQ(ss::shake_offset(0.3, 0).y, 0.0f);
}

TEST(SummonRevealSchedule, TintsKeepTheHueAtFullBrightnessTimesTheGain) {
    const Color red = Color::bytes(0xdd, 0x65, 0x56);
    const Color rays = ss::rays_tint(red);
    // Red is the brightest channel, so it is raised to the gain of 1.2 itself; green and blue stay
    // below it in their old order.
    EXPECT_NEAR(rays.r, 1.2, 1e-4);
    EXPECT_LT(rays.g, rays.r);
    EXPECT_LT(rays.b, rays.g);
    // A grey has no hue: the tint is the gain alone.
    const Color grey = ss::flare_tint(Color::bytes(0x80, 0x80, 0x80));
    // Even a half-dark grey reaches the full gain of 1.9, because brightness is normalised before
    // the gain is applied.
    EXPECT_NEAR(grey.g, 1.9, 1e-4);
    EXPECT_NEAR(grey.b, 1.9, 1e-4);
    // The Mythic beam is over-bright in its own colour; the Legendary one is fixed.
    EXPECT_NEAR(ss::beam_tint(Color::bytes(0x67, 0xd6, 0xde), MYTHIC).b, 2.0, 1e-4);
    // Two unrelated colours give the same tint, so the Legendary beam ignores the one passed in.
    EXPECT_EQ(ss::beam_tint(red, LEGENDARY), ss::beam_tint(Color::bytes(0, 0, 255), LEGENDARY));
}

TEST(SummonRevealSchedule, CardsSitInFiveColumnsCentredWhenFew) {
    ss::LayoutInput in;
    in.size = {720, 1280};
    in.cards = 3;
    const ss::Layout three = ss::layout(in);
    // Columns run from 0 to 4, and a short single row starts at (5 - 3) / 2 = 1, which puts card 1
    // on the centre line.
    EXPECT_EQ(three.columns, (std::vector<int>{1, 2, 3}));
    EXPECT_FLOAT_EQ(three.cards[1].x, std::round((720 - three.side) / 2));
    EXPECT_FLOAT_EQ(three.grid_top, 1280 * ss::ROW_TOP_FEW);

    in.cards = 11;
    const ss::Layout eleven = ss::layout(in);
    // Eleven cards fill rows of 5, 5 and 1. The lone last card goes to column 0 under the first
    // one; it is not centred as a single short row is.
    EXPECT_EQ(eleven.rows, 3);
    EXPECT_EQ(eleven.columns[4], 4);
    EXPECT_EQ(eleven.columns[5], 0);
    EXPECT_EQ(eleven.columns[10], 0);
    // The tolerance of one pixel allows for card positions rounded to whole pixels.
    EXPECT_NEAR(eleven.cards[10].y - eleven.cards[5].y, eleven.pitch_y, 1);
    EXPECT_NEAR(eleven.cards[5].y - eleven.cards[0].y, eleven.pitch_y, 1);
    EXPECT_FLOAT_EQ(eleven.cards[10].x, eleven.cards[0].x);
    EXPECT_FLOAT_EQ(eleven.grid_top, 1280 * ss::ROW_TOP_FEW);
    // Four rows would reach the buttons from the middle of the screen: they start near the top,
    // clear of the wallet when it shows over unnamed cards.
    in.cards = 20;
    EXPECT_FLOAT_EQ(ss::layout(in).grid_top, 1280 * ss::ROW_TOP_MANY);
    in.wallet = true;
    EXPECT_FLOAT_EQ(ss::layout(in).grid_top, ss::WALLET_CLEAR);
    // wallet is still true from the step above, so this shows that named cards bring back the
    // usual top even with the wallet on.
    in.named = true;
    EXPECT_FLOAT_EQ(ss::layout(in).grid_top, 1280 * ss::ROW_TOP_MANY);
}

TEST(SummonRevealSchedule, ButtonsStandOnTheBottomLine) {
    ss::LayoutInput in;
    in.size = {720, 1280};
    in.repeats = 2;
    const ss::Layout l = ss::layout(in);
    // Both sizes are rounded to whole pixels before use, as the layout's own are, so the sums
    // below can match exactly.
    const float e = std::round(720 * ss::EDGE), bh = std::round(720 * ss::BUTTON_H);
    EXPECT_FLOAT_EQ(l.done.position.y + l.done.size.y, 1280 - e);
    EXPECT_FLOAT_EQ(l.repeats[1].position.y + l.repeats[1].size.y, 1280 - e);
    EXPECT_FLOAT_EQ(l.repeats[1].position.x + l.repeats[1].size.x, 720 - e);
    // Repeat buttons stack upwards: the last stands on the bottom line beside Done, and the one
    // before it is a button height and half an edge higher.
    EXPECT_FLOAT_EQ(l.repeats[1].position.y - l.repeats[0].position.y, bh + e / 2);
    EXPECT_FLOAT_EQ(l.auto_toggle.position.x, e);
    // The top band ends at a player header reaching into it.
    in.header_top = 30;
    // The band ends at the smaller of the header's top and its own share of the height, so a
    // header at 30 cuts it short and one at 200 leaves it alone.
    EXPECT_FLOAT_EQ(ss::layout(in).top_band, 30);
    in.header_top = 200;
    EXPECT_FLOAT_EQ(ss::layout(in).top_band, std::round(1280 * ss::TOP_BAND));
}
