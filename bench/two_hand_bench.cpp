// The two-hand paper-doll hero over the shipped manifests and artgen's art: checking one base
// manifest, one frame's sample during a combo, one figure painted mid keyed swing into a draw list,
// the whole battle page frame with the paper-doll hero fighting the stage boss, fully redrawn on the
// software renderer at 720 by 1280, and the disc prewarm of both genders' bodies and every sword.
#include "base/clock.h"
#include "base/files.h"
#include "dummy_video.h"
#include "engine/app.h"
#include "engine/render_backend.h"
#include "engine/resources.h"
#include "engine/tree.h"
#include "game/game_state.h"
#include "headless_game.h"
#include "packed_view.h"
#include "presentation/reed_archer_battle_view.h"
#include "support/combat_content.h"

#include <benchmark/benchmark.h>

namespace {

// The using-declaration makes _canvas reachable from outside the view, so a benchmark can point
// the view at a canvas of its own.
class Probe : public ReedArcherBattleView {
public:
    using BattleView::_canvas;
};

// Takes the manifest by value, so the edits stay in this copy. Every frame of every clip gets its
// body_noblade_png path as body_png.
Dict as_candidate(Dict doc) {
    doc["weapon_mode"] = "baked";
    for (auto &clip : json::rec_mut(doc, "clips"))
        for (Value &f : json::list_mut(clip.value().as_object(), "frames"))
            f.as_object()["body_png"] = json::text(f.as_object(), "body_noblade_png");
    return doc;
}

struct Scene : PackedView<Probe> {
    test_support::CombatGame game;
    BattleSnapshot snapshot;
    explicit Scene(Vec2i pixels) {
        GameState &g = game.g();
        g.begin_stage(1);
        open(pixels);
        view->set_world(&g, game.data.get());
        SnapshotScene scene;
        // The arena starts 64 units down and takes 70% of the view's height: 896 units for a view
        // 1280 high.
        scene.arena_rect = SnapshotRect{0, 64, double(platform.view.x), double(platform.view.y) * 0.7};
        snapshot = battle_snapshot::build(g, scene);
        // These overrides must follow build, which assigns the whole snapshot, and come before
        // set_snapshot hands it to the view.
        snapshot.hero.gender = "male";
        snapshot.hero.weapon_type = "sword";
        snapshot.hero.paperdoll_sword = "";
        // A swing caught before its blow: age 0.15 of 0.5 s is 30% through, short of the contact
        // at 40% (0.2 s), which agrees with contact_fired being false.
        snapshot.hero.normal_action =
            Dict{{"uid", "n1"},          {"age", 0.15},      {"duration", 0.5},
                 {"contact_ratio", 0.4}, {"combo_index", 2}, {"contact_fired", false}};
        view->set_snapshot(snapshot);
        // Half a second of view time passes here, before a benchmark starts its clock.
        for (int i = 0; i < 30; ++i)
            view->_frame(1.0 / 60.0);
    }
    // Asks the view's own test about the hero it holds, so a benchmark can stop instead of timing
    // some other way of drawing.
    bool drawn() const { return view->_uses_two_hand(view->snapshot().hero); }
};

void BM_TwoHandValidateBaseManifest(benchmark::State &state) {
    Scene s({720, 1280});
    const std::optional<std::string> text = s.files.read_text(paperdoll_look::MALE_BASE);
    // A file that can't be read becomes empty text, which is no JSON object, so the check below
    // covers a missing manifest as well as a malformed one.
    const json::Parsed parsed = json::parse_object(text.value_or(""));
    if (!parsed.ok()) {
        state.SkipWithError("no male base manifest");
        return;
    }
    // Converted once, ahead of the loop, so the time is that of validation alone.
    const Dict candidate = as_candidate(parsed.value.get_object());
    for (auto _ : state)
        benchmark::DoNotOptimize(s.view->validate_two_hand(candidate));
}
BENCHMARK(BM_TwoHandValidateBaseManifest)->Unit(benchmark::kMillisecond);

void BM_TwoHandSample(benchmark::State &state) {
    Scene s({720, 1280});
    if (!s.drawn()) {
        state.SkipWithError("the hero is not drawn by the two-hand layer");
        return;
    }
    const SnapshotHero &hero = s.view->snapshot().hero;
    for (auto _ : state) {
        // The view's frame step is inside the timed loop, so the result is a step plus a sample.
        s.view->_frame(1.0 / 60.0);
        benchmark::DoNotOptimize(s.view->_two_hand_sample(hero));
    }
}
BENCHMARK(BM_TwoHandSample)->Unit(benchmark::kMicrosecond);

void BM_TwoHandPaperdollDrawSwingRecording(benchmark::State &state) {
    Scene s({720, 1280});
    if (!s.drawn()) {
        state.SkipWithError("the hero is not drawn by the two-hand layer");
        return;
    }
    const SnapshotHero &hero = s.view->snapshot().hero;
    DrawList list;
    for (auto _ : state) {
        // Without this the list would grow with each pass; cleared, it ends with one figure's
        // commands, which is what the commands counter reports.
        list.clear();
        Canvas canvas(list);
        s.view->_canvas = &canvas;
        s.view->_draw_hero(Vec2(100.0f, 156.0f), hero);
        // The canvas lives for one iteration only, so the view must let go of it before it is
        // destroyed.
        s.view->_canvas = nullptr;
    }
    state.counters["commands"] = double(list.commands.size());
    state.counters["swing"] = s.view->pd_witness().swing == "over" ? 1.0 : 0.0;
}
BENCHMARK(BM_TwoHandPaperdollDrawSwingRecording)->Unit(benchmark::kMicrosecond);

void BM_TwoHandBattlePageFrame720x1280(benchmark::State &state) {
    // Static, because the library may call this function several times while it settles the
    // iteration count; the fight is set up once and carries on.
    static const std::unique_ptr<HeadlessGame> fight = headless_game::male_hero_boss_fight("two_hand_page");
    HeadlessGame &run = *fight;
    headless_game::keep_boss(run);
    int64_t paperdoll = 0;
    // If the battle view is of another type the cast gives null, and the share comes out as 0.
    const auto *view = dynamic_cast<const TwoHandView *>(run.shell.screen()->battle_view());
    // Whether the frame before drew the paper doll.
    auto counted = [&] { paperdoll += view && view->two_hand_witness().drawn; };
    const int64_t n = headless_game::page_frames(state, run, counted);
    // The callback looks back at the previous frame, so the last one needs this extra look: 100
    // frames give 101 looks, hence the division by n + 1.
    counted();
    state.counters["paperdoll_share"] = double(paperdoll) / double(n + 1); // the frame before the run too
}
BENCHMARK(BM_TwoHandBattlePageFrame720x1280)->Unit(benchmark::kMillisecond);

void BM_TwoHandDiscPrewarmBothGenders(benchmark::State &state) {
    Scene s({720, 1280});
    // Both models are fetched before the loop, which keeps the lookup out of the time; one
    // iteration covers the two bodies together.
    const TwoHandView::Entry *male = s.view->_pd_model(paperdoll_look::MALE_BASE);
    const TwoHandView::Entry *female = s.view->_pd_model(paperdoll_look::FEMALE_BASE);
    if (!male || !female) {
        state.SkipWithError("no base models");
        return;
    }
    for (auto _ : state) {
        s.view->_pd_prewarm_discs(male->model);
        s.view->_pd_prewarm_discs(female->model);
    }
}
BENCHMARK(BM_TwoHandDiscPrewarmBothGenders)->Unit(benchmark::kMillisecond);

} // namespace
