// The running game with the paper-doll hero: a male bearer fights with his sword and the two-hand
// layer draws him through a whole combo. Over the shipped art the shot shows the body's own
// colours at its feet and the sword's at its blade; over tabbed body frames the tab beside the
// feet tells which frame is showing, and it is the one the painter says it drew.

#include "artgen_combo.h"
#include "artgen_two_hand.h"
#include "game/game_state.h"
#include "game_run.h"
#include "presentation/two_hand_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace game_run;

namespace {

std::optional<Image> packaged_image(const std::string &root, const std::string &path) {
    const std::string bytes = read_file(fs::path(root) / path);
    return bytes.empty() ? std::nullopt : Image::decode(bytes);
}

Vec2 screen_of(const TwoHandView &view, Vec2 world) {
    return view.global_transform().apply(view.origin() + world * float(view.scale()));
}

// Frame pixel `px` (relative to the foot pixel) of the figure as last drawn, on the screen.
Vec2 figure_pixel(const TwoHandView &view, Vec2 px) {
    const TwoHandView::Witness &w = view.two_hand_witness();
    return screen_of(view, w.foot + px * float(w.body_scale));
}

bool near(Color a, Color b, float tolerance = 0.1f) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// An opaque pixel of `img` whose neighbourhood of `reach` pixels around has its colour, nearest to
// `around`, and for which `keep` holds; (-1, -1) when none.
Vec2i uniform_spot(const Image &img, Vec2i around, const std::function<bool(Vec2i)> &keep, int reach = 2) {
    Vec2i best{-1, -1};
    int best_d = 1 << 30;
    for (int y = 2; y < img.height() - 2; ++y)
        for (int x = 2; x < img.width() - 2; ++x) {
            const Color c = img.get_pixel(x, y);
            if (c.a < 1.0f || !keep({x, y}))
                continue;
            bool same = true;
            for (int dy = -reach; dy <= reach && same; ++dy)
                for (int dx = -reach; dx <= reach && same; ++dx)
                    same = img.get_pixel(x + dx, y + dy) == c;
            const int d = (x - around.x) * (x - around.x) + (y - around.y) * (y - around.y);
            if (same && d < best_d) {
                best = {x, y};
                best_d = d;
            }
        }
    return best;
}

void choose_male(GameRun &run) {
    run.frames(2);
    ASSERT_TRUE(run.find<Button>("BearerCard_male"));
    run.tap("BearerCard_male");
    create(run);
    ASSERT_EQ(run.game().state()["gender"].as_string(), "male");
}

int frame_of_path(const std::string &path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? -1 : std::atoi(path.c_str() + slash + 1);
}

} // namespace

TEST(TwoHandShots, TheShippedMaleSwordHeroThroughAFullCombo) {
    Scratch data;
    GameRun run(data.str());
    choose_male(run);
    auto *view = dynamic_cast<TwoHandView *>(run.screen().battle_view());
    ASSERT_TRUE(view);
    std::set<int> combos;
    for (int i = 0; i < 3600 && combos.size() < 3; ++i) {
        run.frames(1);
        const TwoHandView::Witness &w = view->two_hand_witness();
        if (w.drawn && w.action == "attack")
            combos.insert(w.combo_index);
    }
    EXPECT_EQ(combos, (std::set<int>{1, 2, 3}));

    // A figure standing or walking between swings: its body and its sword as the art has them.
    Image shot;
    for (int i = 0; i < 600; ++i) {
        shot = run.shot("two_hand_fight");
        const TwoHandView::Witness &w = view->two_hand_witness();
        if (w.drawn && w.action != "attack" && w.action != "death" && !view->pd_witness().art.empty())
            break;
    }
    const TwoHandView::PainterWitness pd = view->pd_witness();
    ASSERT_FALSE(pd.art.empty());
    ASSERT_FALSE(pd.behind);
    const std::optional<Image> body = packaged_image(DRAVIK_PACK_DIR, pd.body);
    const std::optional<Image> art = packaged_image(DRAVIK_PACK_DIR, pd.art);
    ASSERT_TRUE(body && art);
    const Vec2 pivot = view->two_hand_last_pivot();
    // The hero's body colour just above its foot.
    const Vec2i leg = uniform_spot(*body, Vec2i{int(pivot.x), int(pivot.y) - 12}, [](Vec2i) { return true; });
    ASSERT_GE(leg.x, 0);
    const Vec2 at = figure_pixel(*view, Vec2(float(leg.x), float(leg.y)) - pivot);
    const Color seen = shot.get_pixel(int(at.x), int(at.y));
    const Color painted = body->get_pixel(leg.x, leg.y);
    EXPECT_TRUE(near(seen, painted) || near(seen, painted * TwoHandView::HURT_FLASH))
        << "body pixel at " << at.x << "," << at.y;
    // The sword's colour along its blade, away from the fist and clear of the body.
    const Vec2i blade = uniform_spot(
        *art, Vec2i{100, 64},
        [&](Vec2i a) {
            const Vec2 frame = pd.art_origin + pivot + Vec2(float(a.x), float(a.y));
            return body->get_pixel(int(frame.x), int(frame.y)).a == 0.0f &&
                   (Vec2(float(a.x), float(a.y)) - Vec2(64, 64)).length() > 20.0f;
        },
        1);
    ASSERT_GE(blade.x, 0);
    const Vec2 blade_at = figure_pixel(*view, pd.art_origin + Vec2(float(blade.x), float(blade.y)));
    const Color steel = shot.get_pixel(int(blade_at.x), int(blade_at.y));
    const Color drawn = art->get_pixel(blade.x, blade.y);
    EXPECT_TRUE(near(steel, drawn) || near(steel, drawn * TwoHandView::HURT_FLASH) || !pd.glint)
        << "sword pixel at " << blade_at.x << "," << blade_at.y;
}

TEST(TwoHandShots, TabbedFramesShowTheComboSequence) {
    Scratch root;
    for (const char *dir : {"assets/fonts", "data"}) {
        fs::create_directories(root.path / dir);
        for (const auto &entry : fs::directory_iterator(fs::path(DRAVIK_PACK_DIR) / dir))
            fs::create_symlink(entry.path(), root.path / dir / entry.path().filename());
    }
    artgen_two_hand::Options tabs;
    tabs.frame_tabs = true;
    ASSERT_EQ(artgen_two_hand::write((fs::path(DRAVIK_PACK_DIR) / "data").string(), root.str(), tabs), "");
    ASSERT_EQ(artgen_combo::write((fs::path(DRAVIK_PACK_DIR) / "data").string(), root.str(), true), "");

    Scratch data;
    GameRun run(data.str(), root.str());
    choose_male(run);
    auto *view = dynamic_cast<TwoHandView *>(run.screen().battle_view());
    ASSERT_TRUE(view);
    std::set<int> combos;
    std::map<int, std::set<int>> shown;
    int checked = 0;
    auto enough = [&] {
        for (int combo : {1, 2, 3})
            if (shown[combo].size() < 3)
                return false;
        return checked >= 12;
    };
    for (int i = 0; i < 3600 && !enough(); ++i) {
        run.frames(1);
        const TwoHandView::Witness &w = view->two_hand_witness();
        if (!w.drawn || w.action != "attack")
            continue;
        const std::optional<Image> pixels = run.app().render_backend()->read_pixels();
        ASSERT_TRUE(pixels);
        const Vec2 tab =
            figure_pixel(*view, Vec2(float(artgen_two_hand::TAB_AT.x), float(artgen_two_hand::TAB_AT.y)) +
                                    Vec2(3.0f, 3.0f));
        const int seen = artgen_two_hand::tab_frame(pixels->get_pixel(int(tab.x), int(tab.y)));
        const int painted = frame_of_path(view->pd_witness().body);
        // The screen shows the frame the painter says it drew (a slash or a spark may cover the tab).
        if (seen >= 0) {
            EXPECT_EQ(seen, painted) << view->pd_witness().body;
            ++checked;
        }
        combos.insert(w.combo_index);
        shown[w.combo_index].insert(painted);
    }
    EXPECT_EQ(combos, (std::set<int>{1, 2, 3}));
    EXPECT_GE(checked, 12);
    // Every step of the combo moves through several body frames.
    for (const auto &[combo, frames] : shown)
        EXPECT_GE(frames.size(), 3u) << combo;
    run.shot("two_hand_tabs");
}
