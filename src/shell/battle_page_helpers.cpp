// What the battle snapshot carries of the stage: its region, the actor of its terminal encounter,
// whether the fight is an epic boss, the hero's raised stats and every actor the stage can show.
// Dungeon regions, epic fights, buffs and the roster arrive with their features.

#include "combat/leader_actors.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "shell/main_screen.h"

#include <algorithm>

namespace {

// Terminal visuals kept per stage; the content does not change while the game runs, so the memo
// only needs a bound, not a check.
constexpr size_t TERMINAL_VISUALS_KEPT = 32;

int stage_number(int64_t stage) {
    return int(std::clamp<int64_t>(stage, 0, INT32_MAX));
}

} // namespace

std::string MainScreen::_battle_region_id() const {
    if (!game || !db)
        return "region_01";
    const std::string region = json::text(*db->stage(stage_number(game->combat.stage)), "region_id");
    return region.empty() ? "region_01" : region;
}

std::string MainScreen::_terminal_visual(int64_t stage) {
    if (auto it = _terminal_visuals.find(stage); it != _terminal_visuals.end())
        return it->second;
    std::string visual;
    if (db) {
        const StageRecord row = db->stage(stage_number(stage));
        const Dict &terminal = json::rec(*row, "terminal");
        const std::string boss_id = json::text(terminal, "boss_id");
        const std::string id = boss_id.empty() ? json::text(terminal, "enemy_id") : boss_id;
        const Dict &table = boss_id.empty() ? db->enemies : db->bosses;
        const Value *def = table.if_contains(id);
        visual = def && def->is_object() ? json::text(def->get_object(), "visual_id", id) : id;
        if (std::string leader = leader_actors::actor(*db, terminal); !leader.empty())
            visual = std::move(leader);
    }
    if (_terminal_visuals.size() >= TERMINAL_VISUALS_KEPT)
        _terminal_visuals.clear();
    _terminal_visuals[stage] = visual;
    return visual;
}

std::string MainScreen::_audio_context_key() const {
    if (!audio_context.empty())
        return audio_context;
    if (!game)
        return {};
    switch (game->combat.mode) {
    case FightMode::Arena:
        return "arena_duel";
    case FightMode::Dungeon:
        return "dungeon_" + json::text(game->combat.dungeon, "id");
    case FightMode::Trial:
        return "promotion_trial";
    default:
        return {};
    }
}

bool MainScreen::_epic_boss_fight() const {
    return false;
}

std::vector<std::string> MainScreen::_hero_buff_stats() const {
    return {};
}

VisualEnvelope MainScreen::_stage_visual_envelope(int64_t /*stage*/) {
    return {};
}
