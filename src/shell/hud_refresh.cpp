// The HUD refresh: the header blocks (the top bar) and the page signature, and the HUD lookups the
// frame loop shares with it.

#include "game/content_db.h"
#include "game/game_state.h"
#include "shell/main_screen.h"
#include "shell/proto_audio.h"
#include "shell/proto_perf_sampler.h"
#include "ui/player_top_bar.h"

#include <algorithm>

void MainScreen::_update_hud() {
    if (_top_bar)
        _top_bar->refresh(game ? game->state : Dict());
    _perf->lap("hud_top_bar");
    if (audio)
        _update_hud_audio();
    _perf->lap("hud_audio");
}

// The music follows the stage's region (a generated region plays the loops of the one it is made
// from), the side mode, the menu and a living boss; a level gained is heard once.
void MainScreen::_update_hud_audio() {
    std::string region = "region_01";
    std::string boss;
    if (game && db) {
        const CombatState &c = game->combat;
        const int stage = int(std::clamp<int64_t>(c.stage, 0, INT32_MAX));
        const Dict row = db->region_for_stage(stage);
        const std::string id = json::text(row, "id", region);
        region = json::text(row, "template_region_id", id);
        const bool boss_alive = std::any_of(c.enemies.begin(), c.enemies.end(), [](const Enemy &e) {
            return e.alive() && ((e.terminal && e.boss) || e.region_boss);
        });
        if (boss_alive)
            boss = std::string(text_of(c.terminal_kind));
    }
    audio->set_region(region);
    audio->set_context(_audio_context_key());
    audio->set_menu_active(!_started);
    audio->set_boss_tier(boss);
    const int64_t level = game && _started ? json::whole(game->state, "level") : 0;
    if (_hud_level > 0 && level > _hud_level)
        audio->play_sound("level_up");
    _hud_level = level;
}

// The health and mana bars kept in step every frame arrive with the battle HUD.
void MainScreen::_sync_bars_fast() {}

// What the current page shows, so the page is rebuilt only when it changed. The battle page does
// not show the level or the best stage.
std::string MainScreen::_page_signature() const {
    if (!game || game->state.empty())
        return {};
    const Dict &s = game->state;
    if (_page_index == ROUTE_BATTLE && _expanded_panel_route < 0) {
        std::string slots;
        for (const Value &v : json::list(s, "skill_slots"))
            slots += (v.is_string() ? std::string(v.get_string()) : std::string()) + ",";
        return json::text(s, "class_id") + "|" + json::text(s, "gender") + "|" + slots;
    }
    return std::to_string(json::whole(s, "level")) + "|" + std::to_string(json::whole(s, "highest_stage")) +
           "|" + json::text(s, "class_id") + "|" + json::text(s, "gender");
}

Control *MainScreen::_hud_search(Node *where, std::string_view name, const std::string &key) {
    if (auto it = _hud_corner_cache.find(key); it != _hud_corner_cache.end()) {
        if (it->second.alive() && it->second.inside_tree())
            return it->second.as<Control>();
        _hud_corner_cache.erase(it);
    }
    if (!where)
        return nullptr;
    const double now = services_.clock ? services_.clock->monotonic_ms() : 0.0;
    if (auto miss = _hud_misses.find(key); miss != _hud_misses.end()) {
        if (now - miss->second < 250.0)
            return nullptr;
        _hud_misses.erase(miss);
    }
    auto *found = dynamic_cast<Control *>(where->find(name));
    if (found)
        _hud_corner_cache[key] = NodeRef(found);
    else
        _hud_misses[key] = now;
    return found;
}
