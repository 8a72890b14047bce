/*
 * Puts a started game on the novice diary's third day with a summon mission ready, then opens the
 * diary window. The record is rewritten before the window opens, so the window finds the finished
 * state.
 */
#include "debug/novice_diary_scene.h"

#include "composition/scene_seed.h"
#include "debug/host_scene.h"
#include "events/novice_diary.h"
#include "game/game_state.h"
#include "screens/events/novice_diary_ui.h"
#include "shell/atlas_main.h"

namespace novice_diary_scene {

namespace {

// Starts the diary two days ago and makes the third day's summon mission done.
void on_day_three(GameState &game) {
    namespace nd = novice_diary;
    nd::ensure(game);
    Dict record = nd::view(game.state());
    // The extra 60 places the start just past the two-day mark, inside day three.
    record["start"] = nd::now(game) - 2 * nd::DAY - 60;
    Dict base = json::rec(record, "base");
    // Progress counts from the base: with a counter of 7 and a need of 5, the base becomes 2.
    for (const nd::Mission &m : nd::doc(game).missions)
        if (m.day == 3 && m.kind == "summon_weapon")
            base["summon_weapon"] = nd::counter(game.state(), "summon_weapon") - m.need;
    record["base"] = std::move(base);
    scene_seed::apply(game, Dict{{nd::KEY, std::move(record)}});
}

} // namespace

void dress(AtlasMain &host) {
    host_scene::once_started(host, "novice_diary_scene", [](AtlasMain &screen) {
        screen._finish_story_scene("skipped");
        on_day_three(*screen.game());
        screen.set_meta(novice_diary_ui::DAY_META, Value(int64_t(3)));
        screen.open_window(novice_diary_ui::PARK_ID);
    });
}

} // namespace novice_diary_scene
