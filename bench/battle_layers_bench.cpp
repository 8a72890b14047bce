// The whole battle page of a running game on a second-region stage, redrawn whole on the software
// renderer at 720 by 1280: first without the region's spore rows and with no spirit slotted, then
// with both rows and three slotted spirits' pets beside the hero, in the same run. The packaged root
// is the build's own with three spirit portraits added, since no spirit is packaged yet.
#include "base/json.h"
#include "engine/app.h"
#include "engine/image.h"
#include "game/game_state.h"
#include "presentation/atlas_battle_view.h"
#include "shell/shell.h"

#include "dummy_video.h"
#include "headless_game.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr const char *PET_IDS[] = {"lantern_ash", "lantern_moth", "lantern_wisp"};

// The build's packaged root, linked file by file into a scratch folder, with the three portraits.
std::string pack_with_portraits() {
    namespace fs = std::filesystem;
    const fs::path root = headless_game::scratch("battle_layers_pack");
    for (const char *folder : {"data", "scenes", "assets"})
        fs::copy(fs::path(DRAVIK_PACK_DIR) / folder, root / folder,
                 fs::copy_options::recursive | fs::copy_options::create_hard_links);
    fs::create_directories(root / "assets/presentation/spirits");
    const Color faces[] = {Color::bytes(0xe0, 0x70, 0x40), Color::bytes(0x70, 0xa0, 0xe0),
                           Color::bytes(0xc0, 0xe0, 0x70)};
    for (size_t i = 0; i < 3; ++i)
        Image(64, 64, faces[i])
            .save_png(
                (root / "assets/presentation/spirits" / (std::string(PET_IDS[i]) + "_e0.png")).string());
    return root.string();
}

Dict three_spirits() {
    Dict instances;
    List slots;
    for (const char *id : PET_IDS) {
        const std::string uid = std::string("u_") + id;
        instances[uid] = Dict{{"id", id}, {"evolution_stage", 0}};
        slots.emplace_back(uid);
    }
    return Dict{
        {"version", 2}, {"revision", 1}, {"slots", std::move(slots)}, {"instances", std::move(instances)}};
}

struct SecondRegion {
    std::unique_ptr<HeadlessGame> run;
    AtlasBattleView *view = nullptr;
    RegionAmbientFx rows;
    SecondRegion() {
        const std::string pack = pack_with_portraits();
        const std::string dir = headless_game::scratch("battle_layers_save");
        headless_game::write_save(dir, 21);
        dummy_video();
        run = std::make_unique<HeadlessGame>(dir, false, pack);
        run->app.start();
        for (int i = 0; i < 60; ++i)
            run->app.frame(FIXED_STEP);
        view = dynamic_cast<AtlasBattleView *>(run->shell.screen()->battle_view());
        if (view)
            rows = view->region_ambient;
    }
};

SecondRegion &second_region() {
    static SecondRegion scene;
    return scene;
}

void BM_BattlePageFrameSecondRegion720x1280(benchmark::State &state) {
    SecondRegion &s = second_region();
    if (!s.view) {
        state.SkipWithError("no atlas view");
        return;
    }
    GameState &game = *s.run->shell.screen()->game();
    const bool layers = state.range(0) != 0;
    game.state()["bound_lanterns"] = layers ? three_spirits() : Dict{};
    s.view->region_ambient = layers ? s.rows : RegionAmbientFx{};
    s.run->app.frame(FIXED_STEP);
    s.run->app.painter().set_full_redraws(true);
    double pets = 0.0;
    for (auto _ : state) {
        game.combat().hero_hp = game.combat().hero_max_hp;
        s.run->app.frame(FIXED_STEP);
        pets += double(s.view->spirit_pets.pets().size());
    }
    s.run->app.painter().set_full_redraws(false);
    state.counters["pets"] = pets / double(state.iterations());
    state.counters["rows"] = s.view->region_ambient.rows(s.view->_side_region)
                                 ? double(s.view->region_ambient.rows(s.view->_side_region)->size())
                                 : 0.0;
    state.SetLabel("stage " + std::to_string(game.combat().stage) + ", " + s.view->_side_region);
}
BENCHMARK(BM_BattlePageFrameSecondRegion720x1280)
    ->ArgName("rows_and_pets")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
