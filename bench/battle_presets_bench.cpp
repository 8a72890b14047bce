// Battle presets on the game screen's hero: one switch between two filled presets with full loadouts
// (ten skill slots, three spirits, three wraithkin, a partner and two mounts, the oath page), the
// saved-state check included and its save left to the save benchmark; and whole frames with the
// battle settings window open over the fight, fully redrawn on the software renderer at 720 by 1280.

#include "beasts/beasts.h"
#include "combat/catalogue_skill_runtime.h"
#include "companions/familiars.h"
#include "companions/oath_inscriptions.h"
#include "game/game_state.h"
#include "presets/battle_presets.h"
#include "screens/presets/battle_presets_ui.h"
#include "shell/main_screen.h"
#include "spirits/bound_lanterns.h"
#include "support/spirit_party.h"

#include "headless_game.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Every shipped beast owned, with a partner and the two seats ridden.
void presets_beasts(GameState &g) {
    const beasts::Content &c = beasts::content(*g.data());
    Dict owned;
    std::vector<int64_t> riders;
    for (const beasts::Beast &b : c.beasts) {
        owned[std::to_string(b.index)] = Dict{{"level", 10}, {"exp", 0}, {"awaken", 3}, {"copies", 0}};
        if (b.rideable() && riders.size() < 2)
            riders.push_back(b.index);
    }
    Dict sub = beasts::empty();
    sub["owned"] = std::move(owned);
    sub["partner"] = c.beasts.empty() ? 0 : c.beasts.front().index;
    sub["mount"] = riders.empty() ? 0 : riders[0];
    sub["mount2"] = riders.size() < 2 ? 0 : riders[1];
    g.state()[beasts::KEY] = std::move(sub);
}

// The first familiar of each slot owned and equipped.
void presets_familiars(GameState &g) {
    const familiars::Content &c = familiars::doc(g);
    Dict owned, equipped;
    for (size_t s = 0; s < familiars::SLOTS.size(); ++s) {
        const std::string k = familiars::key(c.slots[s][0], 0);
        owned[k] = 1;
        equipped[familiars::SLOTS[s]] = k;
    }
    Dict sub = familiars::empty();
    sub["owned"] = std::move(owned);
    sub["equipped"] = std::move(equipped);
    g.state()[familiars::KEY] = std::move(sub);
}

void presets_spirits(GameState &g) {
    List party;
    for (const Value &entry : json::list(g.part<BoundLanterns>().content(), "catalog")) {
        if (party.size() == 3)
            break;
        party.emplace_back(Dict{{"id", json::text(entry.as_object(), "id")}, {"rarity", 1}});
    }
    test_support::bind_spirits(g, party, [](Dict &) {});
}

HeadlessGame &presets_screen() {
    static std::unique_ptr<HeadlessGame> run = headless_game::fighting_on("battle_presets", 1);
    return *run;
}

// Ten open slots, each holding a catalogue skill.
void presets_skills(GameState &g) {
    Dict &ranks = json::rec_mut(g.state(), "skill_ranks");
    List slots;
    for (const auto &row : catalogue_skill_runtime::catalogue(g).rows) {
        ranks[row.id] = 1;
        if (slots.size() < size_t(GameState::ACTIVE_SKILL_CAP))
            slots.emplace_back(row.id);
    }
    g.state()["active_slot_floor"] = GameState::ACTIVE_SKILL_CAP;
    g.state()["skill_slots"] = std::move(slots);
}

void BM_ApplyFullLoadouts(benchmark::State &state) {
    GameState &g = *presets_screen().shell.screen()->game();
    // The switch's own work: the saves of its commits are the save benchmark's.
    g.set_auto_save_enabled(false);
    presets_skills(g);
    presets_beasts(g);
    presets_familiars(g);
    presets_spirits(g);
    g.state()[oath_inscriptions::KEY] = oath_inscriptions::empty();
    g.recalculate();
    // Preset II differs from I by its oath page, so every switch puts a whole loadout on.
    if (!json::flag(battle_presets::save(g, 0), "ok") ||
        !json::flag(battle_presets::set_oath_page(g, 1, "gold"), "ok")) {
        state.SkipWithError("the presets could not be filled");
        return;
    }
    int64_t next = 1;
    for (auto _ : state) {
        const Dict r = battle_presets::apply(g, next);
        if (!json::flag(r, "ok")) {
            state.SkipWithError(json::text(r, "message").c_str());
            break;
        }
        next = 1 - next;
    }
    g.state().erase(battle_presets::KEY);
    g.set_auto_save_enabled(true);
}
BENCHMARK(BM_ApplyFullLoadouts)->Unit(benchmark::kMillisecond);

void BM_FrameWithBattleSettings720x1280(benchmark::State &state) {
    HeadlessGame &run = presets_screen();
    MainScreen &host = *run.shell.screen();
    battle_presets_ui::show(host);
    run.app.frame(FIXED_STEP);
    if (!host.find(battle_presets_ui::NAME)) {
        state.SkipWithError("the window did not open");
        return;
    }
    headless_game::page_frames(state, run, {}, {}, 1 << 30);
    host._close_modal();
}
BENCHMARK(BM_FrameWithBattleSettings720x1280)->Unit(benchmark::kMillisecond);

} // namespace
