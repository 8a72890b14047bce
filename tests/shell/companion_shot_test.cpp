// The running game with the figures beside the hero. With two companions joined, the party walks
// behind the hero in artgen's sheets: the tab in each drawn cell's corner on the shot is the one of
// the clip and frame the view says it drew. The arena rival scene shows the rival mirrored: the
// shot's pixels at the mirrored places of its body frame have that frame's colours.

#include "artgen_companions.h"
#include "companions/witness_support.h"
#include "debug/arena_rival_scene.h"
#include "game/game_state.h"
#include "game_run.h"
#include "presentation/two_hand_view.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace game_run;

namespace {

// The world point is scaled first and then offset by the view's origin, which is therefore in
// scaled units; the global transform comes last and gives shot pixels.
Vec2 screen_of(const AtlasBattleView &view, Vec2 world) {
    return view.global_transform().apply(view.origin() + world * float(view.scale()));
}

// Compares channel by channel and leaves alpha out. The default tolerance of 0.06 is about 15
// steps of 255, room for filtering and rounding in the shot.
bool near(Color a, Color b, float tolerance = 0.06f) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// Any clip name other than these three counts as idle, so an unexpected name is held against the
// idle row's tabs.
int row_of(const std::string &clip) {
    if (clip == "move")
        return artgen_companions::MOVE;
    if (clip == "attack")
        return artgen_companions::ATTACK;
    if (clip == "cast")
        return artgen_companions::CAST;
    return artgen_companions::IDLE;
}

} // namespace

TEST(CompanionShot, ThePartyWalksBehindTheHeroInItsDrawnFrames) {
    Scratch data;
    GameRun run(data.str());
    ASSERT_TRUE(run.started());
    create(run);
    SavedState &state = run.game().state();
    // Two separate records each bring one companion, the owned oath companion and the joined
    // veyra, which makes the two figures expected below. Both are written before the frames run,
    // so the view can pick them up.
    state["oath_companions"] = Dict{{"owned", true}, {"rank", 1}};
    state[witness_support::KEY] =
        Dict{{"version", 1}, {"revision", 1}, {"members", Dict{{"veyra", Dict{{"joined", true}}}}}};
    run.frames(20);
    auto *view = dynamic_cast<AtlasBattleView *>(run.screen().battle_view());
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->companion_party.ready);
    const Image shot = run.shot("companion_party");
    const std::vector<CompanionPartyView::Figure> figures = view->companion_party.figures();
    ASSERT_EQ(figures.size(), 2u);
    const Vec2 hero = view->_render_position("hero", view->_hero_position(view->snapshot().hero));
    for (const CompanionPartyView::Figure &f : figures) {
        SCOPED_TRACE(f.id);
        EXPECT_LT(f.foot.x, hero.x);
        // The middle of the cell's tab.
        const float per_pixel = f.dest.size.x / float(artgen_companions::CELL_W);
        // One sheet pixel is per_pixel world units wide, so a cell drawn at twice its sheet size
        // puts the probe 3 units in from the corner of dest on both axes.
        const Vec2 at = screen_of(*view, f.dest.position + Vec2(1.5f, 1.5f) * per_pixel);
        const Color seen = shot.get_pixel(int(at.x), int(at.y));
        EXPECT_TRUE(near(seen, artgen_companions::frame_tab(1, row_of(f.clip), f.frame)))
            << f.clip << " " << f.frame << " seen " << seen.r << "," << seen.g << "," << seen.b;
    }
}

TEST(ArenaRivalScene, TheShotShowsTheRivalMirrored) {
    Scratch data;
    GameRun run(data.str());
    ASSERT_TRUE(run.app().tree().change_scene(arena_rival_scene::SCENE));
    create(run);
    run.frames(10);
    auto *view = dynamic_cast<TwoHandView *>(run.screen().battle_view());
    ASSERT_NE(view, nullptr);
    const Image shot = run.shot("arena_rival");
    const TwoHandView::RivalWitness w = view->rival_witness();
    ASSERT_TRUE(w.drawn);
    ASSERT_TRUE(w.paperdoll);
    EXPECT_EQ(w.sword,
              TwoHandView::arena_sword(paperdoll_look::look(run.screen().db()), "immortal_lastlight"));
    const TwoHandView::Entry *entry = view->_pd_model(w.model);
    ASSERT_NE(entry, nullptr);
    const TwoHandView::Frame &pose = entry->model.clip(w.clip)->frames[size_t(w.frame)];
    // The frame's own picture is decoded from the pack as the reference, so the expected colours
    // do not depend on the drawing under test.
    const std::string bytes = read_file(fs::path(DRAVIK_PACK_DIR) / pose.body_png);
    const std::optional<Image> body = Image::decode(bytes);
    ASSERT_TRUE(body);

    const SnapshotEnemy &rival = view->snapshot().enemies.at(0);
    const Vec2 foot =
        view->_render_position("enemy:" + rival.enemy.uid, view->_map_position(rival.enemy.position));
    // World units per body pixel: a model 90 units high from 180 nominal pixels at an arena scale
    // of 1 gives 0.5.
    const double b =
        entry->model.body_height_world / entry->model.nominal_body_height_px * view->_arena_body_scale();
    int mirrored = 0, plain = 0, samples = 0;
    for (int y = 0; y < body->height(); y += 2)
        for (int x = 0; x < body->width(); x += 2) {
            const Color c = body->get_pixel(x, y);
            // A pixel that is not fully opaque blends with what lies behind it, so its colour on
            // the shot could not be foretold.
            if (c.a < 1.0f)
                continue;
            bool uniform = true;
            // The neighbours two pixels away must have exactly the same colour, so a probe that
            // lands slightly off still hits it. The bounds are tested before get_pixel, and pixels
            // within two of the border drop out.
            for (int d = -2; d <= 2 && uniform; d += 2)
                for (int e = -2; e <= 2 && uniform; e += 2)
                    uniform = x + d >= 0 && y + e >= 0 && x + d < body->width() && y + e < body->height() &&
                              body->get_pixel(x + d, y + e) == c;
            if (!uniform)
                continue;
            // Takes the pixel's centre relative to the foot pivot. With x 10 and a pivot at 30
            // this is -19.5, and the mirrored probe goes to +19.5; y is the same for both.
            const Vec2 local(float(x + 0.5f - pose.foot_pivot.x), float(y + 0.5f - pose.foot_pivot.y));
            const Vec2 m = screen_of(*view, foot + Vec2(-local.x, local.y) * float(b));
            const Vec2 p = screen_of(*view, foot + local * float(b));
            ++samples;
            mirrored += near(shot.get_pixel(int(m.x), int(m.y)), c);
            plain += near(shot.get_pixel(int(p.x), int(p.y)), c);
        }
    ASSERT_GT(samples, 20) << mirrored << " " << plain;
    // With 50 samples at least 31 must match; the rest may be hidden by whatever else is drawn
    // over the body.
    EXPECT_GT(mirrored, samples * 6 / 10) << samples << " " << plain;
    // A nearly symmetric body could match both ways, so the mirrored places must also win over the
    // plain ones.
    EXPECT_GT(mirrored, plain);
}
