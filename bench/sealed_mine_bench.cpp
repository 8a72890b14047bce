// The sealed mine on a late-game character over the shipped content: an entry (the sandbox's copy of
// the saved state and the entry's save), a settlement (its save), one screen frame of a held run (the
// sandbox's step, the banner and gauges, the snapshot and the dock), and the whole frame of the vault
// fight fully redrawn on the software renderer at 720 by 1280.
#include "adventure/sealed_mine.h"
#include "adventure/sealed_mine_trial.h"
#include "combat/combat_state.h"
#include "engine/app.h"
#include "engine/widgets.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "save/game_saver.h"
#include "screens/adventure/sealed_mine_ui.h"
#include "shell/main_screen.h"
#include "support/game_fixture.h"
#include "support/late_game.h"

#include "dummy_video.h"
#include "headless_game.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// Both save benchmarks build a fresh one of these before their loop, so neither starts from state
// the other has changed. Set-up ends with no run open. Auto-saving is left as the game has it,
// because the saves are part of what is timed.
struct VaultBenchWorld {
    VaultBenchWorld() : data(std::make_shared<const ContentDB>(fx.pack)) {
        game = std::make_unique<GameState>(fx.services, data);
        game->set_save_path(GameState::SAVE_FILE_NAME);
        game->rng().set_state(17);
        game->new_game("female", "class_muhurcu");
        // The late-game fixture's skills are ones the shipped catalogue lacks; every save must pass
        // the check like a real player's.
        const Value slots = game->state()["skill_slots"];
        const Value ranks = game->state()["skill_ranks"];
        test_support::late_game(*game);
        // These go back only after late_game has run, since late_game would otherwise overwrite
        // them again. The copies were taken straight after new_game, so the character ends with a
        // new player's skills and a late player's other state.
        game->state()["skill_slots"] = slots;
        game->state()["skill_ranks"] = ranks;
        // Each item gets the lowest level its catalogue entry allows: one whose level_min is 30
        // becomes level 30. An item the catalogue lacks, or an entry without level_min, gets level
        // 1.
        for (Value &item : game->state()["inventory"].as_array()) {
            Dict &row = item.as_object();
            const Value *def = data->items.if_contains(json::text(row, "item_id"));
            row["level"] = def && def->is_object() ? json::whole(def->get_object(), "level_min", 1) : 1;
        }
        game->state()["equipped"] = Dict{{"weapon", ""}, {"armor", ""}, {"talisman", ""}};
        game->state()["first_clears"] = List{1, 2, 3, 4, 5};
        // A save begun during set-up is finished here, so that it cannot overlap the first timed
        // entry.
        game->saver().wait_for_save();
    }
    // Member order matters. data is built from fx.pack and game from both, so fx must come first;
    // destruction runs the other way, so the game goes before the content and the fixture it was
    // given.
    test_support::GameFixture fx;
    std::shared_ptr<const ContentDB> data;
    std::unique_ptr<GameState> game;
    SealedMine mine;
};

// Read from the saved state right before each begin instead of being remembered, so a revision
// changed by the previous round is picked up.
int64_t vault_revision(const GameState &game) {
    return json::whole(json::rec(game.state().view(), sealed_mine::KEY), "revision");
}

void BM_SealedMineBegin(benchmark::State &st) {
    VaultBenchWorld w;
    for (auto _ : st) {
        const Dict r = w.mine.begin(*w.game, vault_revision(*w.game));
        st.PauseTiming();
        if (!json::flag(r, "ok")) {
            st.SkipWithError(json::text(r, "message").c_str());
            return;
        }
        // The run is given up off the clock, so the next begin starts without one still open and
        // only the entry itself is timed.
        w.mine.abandon(*w.game);
        st.ResumeTiming();
    }
    st.counters["state_keys"] = double(w.game->state().size());
}
BENCHMARK(BM_SealedMineBegin)->Unit(benchmark::kMillisecond);

void BM_SealedMineSettle(benchmark::State &st) {
    VaultBenchWorld w;
    for (auto _ : st) {
        // Settling uses up a run, so each round needs a new entry first, made with the timer
        // stopped.
        st.PauseTiming();
        const Dict r = w.mine.begin(*w.game, vault_revision(*w.game));
        if (!json::flag(r, "ok")) {
            st.SkipWithError(json::text(r, "message").c_str());
            return;
        }
        // Ending the stage directly gives settle a finished run without a fight being played out.
        w.mine.trial()->finish_stage(false, "");
        st.ResumeTiming();
        const Dict settled = w.mine.settle(*w.game);
        if (!json::flag(settled, "ok")) {
            st.SkipWithError(json::text(settled, "message").c_str());
            return;
        }
    }
}
BENCHMARK(BM_SealedMineSettle)->Unit(benchmark::kMillisecond);

// The game in play with a run in the vault, its foes and hero kept alive.
struct VaultScene {
    std::unique_ptr<HeadlessGame> run;
    // Points into the game that run owns. Null means the vault did not open, and both frame
    // benchmarks then skip.
    SealedMineScreen *screen = nullptr;
};

// Built on first use and shared by both frame benchmarks, so the second one carries on with the
// fight the first one left.
VaultScene &vault_scene() {
    static VaultScene s = [] {
        VaultScene made;
        static const std::string dir = headless_game::new_game_save("sealed_mine", [](Dict &state) {
            state["highest_stage"] = 5;
            state["first_clears"] = List{1, 2, 3, 4, 5};
        });
        // The dummy driver has to be chosen before the app starts, or starting it could ask for a
        // real display.
        dummy_video();
        made.run = std::make_unique<HeadlessGame>(dir);
        made.run->app.start();
        for (int i = 0; i < 3; ++i)
            made.run->app.frame(FIXED_STEP);
        MainScreen *host = made.run->shell.screen();
        SealedMineScreen *screen = host ? SealedMineScreen::open(*host) : nullptr;
        // The opened screen gets a few frames before its button is looked up by name below.
        for (int i = 0; i < 3; ++i)
            made.run->app.frame(FIXED_STEP);
        // Emitting the button's own signal enters the mine the way a click would. A missing host,
        // a missing button or a control of another type gives null, and nothing is pressed.
        if (auto *enter = host ? dynamic_cast<Button *>(host->find("EnterSealedMine")) : nullptr)
            enter->pressed.emit();
        for (int i = 0; i < 30; ++i)
            made.run->app.frame(FIXED_STEP);
        // The screen is kept only if it holds the world after the thirty frames, which shows that
        // the entry went through.
        made.screen = screen && screen->holding_world() ? screen : nullptr;
        return made;
    }();
    return s;
}

// Keeps the fight going however long the benchmark runs.
void vault_keep_alive(SealedMineTrial &trial) {
    // Foes are refilled by setting hp and max_hp together, so their health stays full in
    // proportion. Going through the whole list also covers foes that joined since the last call.
    trial.combat().hero_hp = trial.combat().hero_max_hp;
    for (Enemy &e : trial.combat().enemies)
        e.hp = e.max_hp = 1e12;
}

void BM_SealedMineScreenFrame(benchmark::State &st) {
    VaultScene &s = vault_scene();
    if (!s.screen || !s.screen->runtime().trial())
        return st.SkipWithError("the vault did not open");
    SealedMineTrial &trial = *s.screen->runtime().trial();
    int64_t n = 0;
    for (auto _ : st) {
        // Refills happen at steps 30, 60, 90 and so on, with the timer stopped. Doing it at every
        // step would add the cost of pausing to each measurement.
        if (++n % 30 == 0) {
            st.PauseTiming();
            vault_keep_alive(trial);
            st.ResumeTiming();
        }
        s.screen->step(FIXED_STEP);
    }
    // Once a run has ended, a step no longer measures a fight, so the figures are rejected.
    if (!trial.terminal_result().empty())
        st.SkipWithError("the run ended during the benchmark");
}
BENCHMARK(BM_SealedMineScreenFrame)->Unit(benchmark::kMicrosecond);

void BM_SealedMineFightFrame720x1280(benchmark::State &st) {
    VaultScene &s = vault_scene();
    if (!s.screen || !s.screen->runtime().trial())
        return st.SkipWithError("the vault did not open");
    SealedMineTrial &trial = *s.screen->runtime().trial();
    s.run->app.painter().set_full_redraws(true);
    int64_t n = 0;
    for (auto _ : st) {
        if (++n % 30 == 0) {
            st.PauseTiming();
            vault_keep_alive(trial);
            st.ResumeTiming();
        }
        // Runs the whole app frame, drawing included, where the benchmark above calls only the
        // screen's own step.
        s.run->app.frame(FIXED_STEP);
    }
    // The scene outlives this benchmark, so the painter is put back to partial redraws for
    // whatever uses it next.
    s.run->app.painter().set_full_redraws(false);
    if (!trial.terminal_result().empty())
        st.SkipWithError("the run ended during the benchmark");
}
BENCHMARK(BM_SealedMineFightFrame720x1280)->Unit(benchmark::kMillisecond);

} // namespace
