// The helpers of the headless runs that make or reach into a game state, kept here so that a benchmark
// that only drives the screen builds without the game state's header.

#include "headless_game.h"

#include "combat/combat_state.h"
#include "game/content_db.h"
#include "game/game_state.h"

namespace headless_game {

void write_save(const std::string &dir, int best, const std::function<void(Dict &)> &edit) {
    RealFileSystem files(dir);
    PackFileSystem pack(DRAVIK_PACK_DIR);
    SystemClock clock;
    ServerClock server(clock);
    GameServices services{&files, &pack, &clock, &server};
    auto db = std::make_shared<ContentDB>(pack);
    if (best > 0)
        db->ensure_horizon(best);
    GameState game(services, db);
    game.new_game("female", "class_muhurcu");
    if (best > 0) {
        game.state()["highest_stage"] = best;
        game.state()["selected_stage"] = best;
    }
    if (edit)
        edit(game.state().edit());
    game.save_game();
}

bool boss_up(HeadlessGame &run) {
    for (const Enemy &e : run.shell.screen()->game()->combat().enemies)
        if ((e.boss || e.terminal) && e.alive())
            return true;
    return false;
}

void keep_boss(HeadlessGame &run) {
    GameState &game = *run.shell.screen()->game();
    for (int i = 0; i < 900 && !boss_up(run); ++i) {
        if (game.boss_challenge_ready())
            game.begin_stage_boss();
        run.app.frame(FIXED_STEP);
    }
    for (Enemy &e : game.combat().enemies)
        if ((e.boss || e.terminal) && e.alive())
            e.hp = e.max_hp = 1e12;
    game.combat().hero_hp = game.combat().hero_max_hp = 1e12;
    game.combat().terminal_elapsed = 0.0;
}

} // namespace headless_game
