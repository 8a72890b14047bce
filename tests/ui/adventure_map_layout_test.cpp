// Where the adventure map puts its markers, on the plain rectangle model: the marker scale between
// its limits, the title floor that keeps titles readable on screen, markers pushed apart, spurs only
// for markers off the road, and the corner doors packed from the last.

#include "screens/adventure/adventure_map_layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace aml = adventure_map_layout;

namespace {

// Points are in art pixels, and each neighbouring pair forms one straight segment. The spur test
// takes its places from this list: (176, 242) is the fifth point and (201, 117) the middle of the
// first segment, so changing a point here changes what those rows prove.
const std::vector<Vec2> ROAD = {{190, 96},  {212, 138}, {262, 178}, {252, 216}, {176, 242},
                                {116, 276}, {100, 318}, {128, 354}, {206, 374}, {272, 400},
                                {270, 432}, {196, 470}, {112, 520}, {86, 580},  {80, 636}};

// Gives every test the same toggle, single door and road, so that a result depends on the board
// size and the places alone. A test that needs other doors overwrites them on the returned input
// before the layout runs.
aml::Input board_of(Vec2 size, std::vector<Vec2> places) {
    aml::Input in;
    in.board = size;
    in.toggle = {136, 64};
    in.doors = {{124, 96}};
    in.places = std::move(places);
    in.road = ROAD;
    return in;
}

} // namespace

TEST(AdventureMapLayout, TheMarkerScaleAndTitleFloorStayWithinTheirLimits) {
    struct Row {
        const char *name;
        Vec2 board;
        std::vector<Vec2> places;
        float k;
        int floor;
    };
    // The floor is 16 divided by k, rounded up: 16 / 0.68 = 23.5 gives 24, 16 / 0.6 = 26.7 gives
    // 27, and 16 / 0.75 = 21.3 gives 22. A board 300 wide scales as 300 / 400 = 0.75, while one
    // 200 wide would come to 0.5 and is held at 0.68. The short board goes lower than that, to
    // 0.6, because of its height.
    const Row rows[] = {
        {"a tall board keeps full size", {696, 1100}, {{190, 100}}, 1.0f, 16},
        {"a narrow board shrinks with its width no further than 0.68", {200, 1100}, {{190, 100}}, 0.68f, 24},
        {"a short board with a wide spread shrinks to 0.6", {696, 400}, {{96, 150}, {208, 566}}, 0.6f, 27},
        {"a board 300 wide shrinks with its width", {300, 1400}, {{190, 100}}, 0.75f, 22},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const aml::Output out = aml::_layout_nodes(board_of(row.board, row.places));
        EXPECT_NEAR(out.k, row.k, 1e-4);
        EXPECT_EQ(out.title_floor, row.floor);
        EXPECT_GE(out.title_floor * out.k, 16.0f - 1e-3f) << "a title is never below 16 px on screen";
        // The largest pill title is 24 unless the floor is higher, so the range from floor to
        // maximum is never inverted; at k 0.6 both are 27.
        EXPECT_EQ(out.pill_max, std::max(24, row.floor));
        ASSERT_EQ(out.markers.size(), row.places.size());
        for (const Rect2 &m : out.markers) {
            EXPECT_NEAR(m.size.x, 200 * row.k, 1e-3);
            // The ribbon sticks out to the left of the marker's own rectangle and scales with k,
            // while the inset from the board's edge does not scale.
            EXPECT_GE(m.left() - aml::RIBBON_OVERHANG * out.k, aml::MAP_INSET - 1e-3f)
                << "the ribbon stays in";
            EXPECT_GE(m.top(), out.top - 1e-3f);
        }
        // The art covers the board and its crop never shows past it.
        EXPECT_GE(aml::ART_SIZE.x * out.art_scale, row.board.x - 1e-3f);
        EXPECT_GE(aml::ART_SIZE.y * out.art_scale, row.board.y - 1e-3f);
        EXPECT_GE(out.art_crop.y, 0.0f);
        // The scaled art's height less the board's height is the furthest the crop can go before
        // the art's lower edge would come into view.
        EXPECT_LE(out.art_crop.y, aml::ART_SIZE.y * out.art_scale - row.board.y + 1e-3f);
    }
}

TEST(AdventureMapLayout, NothingIsPlacedWhileTheBoardHasNoSize) {
    const aml::Output out = aml::_layout_nodes(board_of({0, 0}, {{190, 100}}));
    EXPECT_TRUE(out.markers.empty());
    EXPECT_TRUE(out.spurs.empty());
}

// The anchor is centred across the marker and lies ANCHOR_DROP, scaled by k, below its top. The
// two places are far enough apart that neither marker is pushed, since a pushed marker would no
// longer stand on its place.
TEST(AdventureMapLayout, AMarkerStandsWithItsAnchorOnItsPlace) {
    const std::vector<Vec2> places = {{190, 300}, {250, 404}};
    const aml::Output out = aml::_layout_nodes(board_of({696, 1100}, places));
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const Vec2 place = places[i];
        const Vec2 anchor(out.markers[i].center().x, out.markers[i].top() + aml::ANCHOR_DROP * out.k);
        // Places are in art pixels: scaling gives the position on the full art, and subtracting
        // the crop gives the position on the board.
        const Vec2 on_board = place * out.art_scale - out.art_crop;
        EXPECT_NEAR(anchor.x, on_board.x, 1e-2);
        EXPECT_NEAR(anchor.y, on_board.y, 1e-2);
    }
}

TEST(AdventureMapLayout, OverlappingMarkersArePushedApartButNotAboveTheBand) {
    struct Row {
        const char *name;
        std::vector<Vec2> places;
    };
    const Row rows[] = {
        {"two on one place", {{190, 300}, {190, 300}}},
        {"three close together", {{190, 300}, {200, 320}, {180, 340}}},
        {"one near the top under another", {{190, 20}, {190, 40}}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const aml::Output out = aml::_layout_nodes(board_of({696, 1100}, row.places));
        for (size_t a = 0; a < out.markers.size(); ++a) {
            EXPECT_GE(out.markers[a].top(), out.top - 1e-3f);
            for (size_t b = a + 1; b < out.markers.size(); ++b) {
                if (out.markers[a].top() <= out.top + 1e-3f && out.markers[b].top() <= out.top + 1e-3f)
                    continue; // both held at the band's top: nothing higher to go
                // The parts are compared and not the whole rectangles, so the empty corners of two
                // markers may overlap as long as nothing drawn in them does.
                for (const Rect2 &pa : aml::marker_parts(out.markers[a], out.k))
                    for (const Rect2 &pb : aml::marker_parts(out.markers[b], out.k))
                        EXPECT_FALSE(pa.intersects(pb)) << a << " meets " << b;
            }
        }
    }
    // The upper marker moves by the overlap plus 2; the lower one stays.
    std::vector<Rect2> two = {Rect2(100, 500, 200, 152), Rect2(100, 480, 200, 152)};
    // The order in the vector is not the order of height: index 0 is the lower marker, with its
    // top at 500, and index 1 the upper one at 480. Rectangles are moved in place.
    aml::_unstack(two, 1, 0);
    EXPECT_EQ(two[0].top(), 500);
    // Part 0 is the seal at a marker's top and part 2 the pill at its bottom, so this measures
    // from the upper marker's pill down to the lower marker's seal.
    const float gap = aml::marker_parts(two[0], 1)[0].top() - aml::marker_parts(two[1], 1)[2].bottom();
    EXPECT_NEAR(gap, 2, 1e-3) << "the upper pill now ends 2 above the lower seal";
}

TEST(AdventureMapLayout, SpursReachTheRoadOnlyFromMarkersOffIt) {
    struct Row {
        const char *name;
        Vec2 place;
        bool spur;
    };
    // The third place is 6 below the point (176, 242) but about 5.2 from the segment that leads on
    // to (116, 276), near enough to count as on the road. The last place is about 49 from its
    // nearest segment.
    const Row rows[] = {
        {"on a road point", {176, 242}, false},
        {"on a road segment", {201, 117}, false},
        {"6 art px beside the road", {176, 248}, false},
        {"far from the road", {150, 200}, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const aml::Output out = aml::_layout_nodes(board_of({696, 1100}, {row.place}));
        // A place on the road adds no entry at all, not an empty one, so an index into the spurs
        // is not an index into the places.
        ASSERT_EQ(out.spurs.size(), row.spur ? 1u : 0u);
        if (!row.spur)
            continue;
        const std::vector<Vec2> &spur = out.spurs[0];
        ASSERT_EQ(spur.size(), 2u);
        // Spurs stay in art pixels, unlike markers, so the start compares with the place directly,
        // without scale or crop.
        EXPECT_NEAR(spur[0].x, row.place.x, 0.05);
        EXPECT_NEAR(spur[0].y, row.place.y, 0.05);
        // A point that already lies on the road is its own nearest point, which is what makes this
        // a test of being on it.
        EXPECT_EQ(aml::_nearest_on_road(spur[1], ROAD), spur[1]) << "it ends on the road";
    }
}

TEST(AdventureMapLayout, TheNearestPointOfTheRoadIsTakenOverEverySegment) {
    const std::vector<Vec2> road = {{0, 0}, {100, 0}, {100, 100}};
    struct Row {
        Vec2 point, nearest;
    };
    // (130, 60) falls square onto the second segment, and (-30, -40) lies before the start, so it
    // is held to the first point. (90, 10) is 10 from both segments, and the earlier one wins the
    // tie.
    for (const Row &row : {Row{{50, -20}, {50, 0}}, Row{{130, 60}, {100, 60}}, Row{{-30, -40}, {0, 0}},
                           Row{{90, 10}, {90, 0}}}) {
        SCOPED_TRACE(row.point.x);
        const Vec2 at = aml::_nearest_on_road(row.point, road);
        EXPECT_NEAR(at.x, row.nearest.x, 1e-4);
        EXPECT_NEAR(at.y, row.nearest.y, 1e-4);
    }
    // With no road, the point itself comes back.
    EXPECT_EQ(aml::_nearest_on_road({5, 5}, {}), Vec2(5, 5));
}

TEST(AdventureMapLayout, DoorsFillTheBottomRowFromTheLastAndKeepMarkersAboveThem) {
    // Three doors of 124 in a row 280 wide: the last two at the bottom, the first above them.
    const std::vector<Vec2> doors = {{124, 96}, {124, 96}, {124, 96}};
    // The row is 280 wide and ends at x 300, y 700. The last door starts at 300 - 124 = 176, and
    // the next at 176 - 8 - 124 = 44. Three doors with their gaps need 388, so the first goes up a
    // row, to 604 - 8 - 96 = 500.
    const std::vector<Rect2> at = aml::pack_doors(doors, 280, 300, 700);
    EXPECT_EQ(at[2], Rect2(176, 604, 124, 96));
    EXPECT_EQ(at[1], Rect2(44, 604, 124, 96));
    EXPECT_EQ(at[0], Rect2(176, 500, 124, 96));

    // The first place is at the right, below the lone door of the upper row; the second is at the
    // left, where just the bottom row limits it.
    aml::Input in = board_of({320, 1100}, {{300, 620}, {80, 620}});
    in.doors = doors;
    const aml::Output out = aml::_layout_nodes(in);
    EXPECT_EQ(out.bottom, out.doors[2].top() - 6) << "the bottom row's top, less 6";
    EXPECT_LE(out.markers[0].bottom(), out.doors[0].top() - 6 + 1e-3f)
        << "a marker reaching under the upper row stays above it";
    EXPECT_LE(out.markers[1].bottom(), out.bottom + 1e-3f);
}

TEST(AdventureMapLayout, ADoorCaptionWrapsByWordsOnlyWhenItHasASpaceAndIsTooWide) {
    // Ten pixels a letter at size 18, scaled with the size.
    const auto measure = [](std::string_view text, int size) {
        return float(text.size()) * 10.0f * size / 18;
    };
    struct Row {
        const char *caption;
        float width;
        bool wrap;
        int size;
    };
    // Each letter is 10 wide at size 18. CHRONICLE is 90 wide there and reaches 60 at size 12.
    // BATTLE ROAD is 110 on one line, but its longer word is 60. BATTLEFIELD alone is 110, and 94
    // / 110 * 18 = 15.4 rounds down to 15. EXTRAORDINARY would need a size near 5 and stops at 11,
    // still wider than its room.
    const Row rows[] = {
        {"VAULT", 94, false, 18},          // fits at its largest size
        {"CHRONICLE", 60, false, 12},      // one word too wide shrinks, never wraps
        {"BATTLE ROAD", 94, true, 18},     // two words, each fits on its own line
        {"OLD BATTLEFIELD", 94, true, 15}, // wraps and fits its longest word
        {"EXTRAORDINARY", 40, false, 11},  // shrinks no further than the least size
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.caption);
        const aml::CaptionFit fit = aml::fit_caption(row.caption, row.width, 18, 11, measure);
        EXPECT_EQ(fit.wrap, row.wrap);
        EXPECT_EQ(fit.size, row.size);
    }
}
