// The hero layers over the packaged data and artgen's art: `resolve_sword` of a player who has found
// every weapon and chose an event look; one draw pass of the battle view chain recorded, the male
// sword hero mid-swing in native frames with eight contact flashes up and twelve enemies on the lane;
// and the whole battle page frame with a male sword hero fighting the stage boss, fully redrawn on
// the software renderer at 720 by 1280.
#include "base/clock.h"
#include "base/files.h"
#include "combat/battle_snapshot.h"
#include "combat/paperdoll_look.h"
#include "engine/app.h"
#include "engine/resources.h"
#include "engine/tree.h"
#include "game/game_state.h"
#include "presentation/actor_manifest.h"
#include "presentation/reed_archer_battle_view.h"
#include "support/combat_content.h"

#include "dummy_video.h"
#include "headless_game.h"
#include "lane_enemies.h"
#include "packed_view.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

void BM_ResolveSword(benchmark::State &state) {
    PackFileSystem files(DRAVIK_PACK_DIR);
    std::vector<std::string> errors;
    const paperdoll_look::Look pack = paperdoll_look::read(files, errors);
    Dict types;
    for (std::string_view rarity : paperdoll_look::RARITIES)
        for (int g = 1; g <= 4; ++g)
            types["weapon_" + std::string(rarity) + "_g" + std::to_string(g)] = Dict{{"copies", 1}};
    const Dict player{{"look_weapon", "hollowfrost"}, {"looks_owned", List{"look_emberwake", "hollowfrost"}}};
    const Dict saved{{"player_profile", player}, {"equipment_collection", Dict{{"types", types}}}};
    for (auto _ : state)
        benchmark::DoNotOptimize(paperdoll_look::resolve_sword(pack, saved, "weapon_rare_g2"));
    state.SetLabel(paperdoll_look::resolve_sword(pack, saved, "weapon_rare_g2"));
}
BENCHMARK(BM_ResolveSword)->Unit(benchmark::kMicrosecond);

struct Chain : PackedView<ReedArcherBattleView> {
    test_support::CombatGame game;
    Chain() {
        GameState &g = game.g();
        g.begin_stage(1);
        line_up_enemies(g);
        open({720, 1280});
        view->set_world(&g, game.data.get());
        SnapshotScene scene;
        scene.arena_rect = SnapshotRect{0, 64, double(platform.view.x), double(platform.view.y) * 0.7};
        BattleSnapshot snapshot = battle_snapshot::build(g, scene);
        snapshot.hero.gender = "male";
        snapshot.hero.weapon_type = "sword";
        snapshot.hero.hp = snapshot.hero.max_hp = 100.0;
        snapshot.hero.normal_action =
            Dict{{"uid", "normal_1"},     {"age", 0.45},      {"duration", 1.0},       {"contact_ratio", 0.4},
                 {"contact_fired", true}, {"combo_index", 3}, {"weapon_type", "sword"}};
        view->set_snapshot(std::move(snapshot));
        for (int i = 0; i < 30; ++i)
            view->_frame(1.0 / 60.0);
        for (int i = 0; i < 8; ++i) {
            HitEvent hit;
            hit.amount = 5;
            hit.target_uid = "e" + std::to_string(i);
            hit.normal_action_uid = "normal_1";
            hit.normal_weapon_type = "sword";
            hit.position = Point{150.0 + 14.0 * i, 160.0};
            view->show_hit(hit);
        }
    }
};

void BM_ComboLayerDrawPassRecorded(benchmark::State &state) {
    Chain c;
    for (auto _ : state) {
        c.view->queue_redraw();
        c.view->update_draw_list();
    }
    state.counters["flashes"] = double(c.view->melee_flashes().size());
    state.SetLabel(json::flag(c.view->normal_frame_witness(), "native") ? "native swing" : "atlas swing");
}
BENCHMARK(BM_ComboLayerDrawPassRecorded)->Unit(benchmark::kMicrosecond);

void BM_BattlePageFrameComboHero720x1280(benchmark::State &state) {
    static const std::unique_ptr<HeadlessGame> fight = headless_game::male_hero_boss_fight("combo_page");
    HeadlessGame &run = *fight;
    headless_game::keep_boss(run);
    headless_game::page_frames(state, run);
    // The paper-doll layer above draws a sword hero whenever its manifests ship.
    const auto *two_hand = dynamic_cast<const TwoHandView *>(run.shell.screen()->battle_view());
    const auto *view = dynamic_cast<const ComboHeroView *>(run.shell.screen()->battle_view());
    if (two_hand && two_hand->two_hand() && !two_hand->pd_witness().sword.empty())
        state.SetLabel("paper-doll hero");
    else
        state.SetLabel(view && json::text(view->attachment_witness(), "body") == "arel" ? "native hero"
                                                                                        : "atlas hero");
}
BENCHMARK(BM_BattlePageFrameComboHero720x1280)->Unit(benchmark::kMillisecond);

} // namespace
