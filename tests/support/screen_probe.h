#pragma once
// The tests' one way into what the game screen keeps to itself: the game, content and device it
// drives, put in place of its own so a test can run the screen on a fixture, and the battle page's
// controls. A test asserts through
// the screen's operations wherever they say enough, and comes here only for the rest.

#include "shell/main_screen.h"
#include "ui/screen_content.h"

#include <memory>
#include <utility>

class ScreenProbe {
public:
    explicit ScreenProbe(MainScreen &screen) : screen_(screen) {}

    void use_game(GameState *game) { screen_.current_game_ = game; }
    void use_content(std::shared_ptr<const ContentDB> db) { screen_.db_ = std::move(db); }
    void use_device(Device *device) { screen_.device_ = device; }
    void use_screen_content(std::unique_ptr<const ScreenContent> content) {
        screen_.screen_content_ = std::move(content);
    }
    // The battle page's slot controls, forgotten when a test or benchmark frees what it built.
    void forget_skill_slots() {
        screen_._skill_buttons.clear();
        screen_._skill_labels.clear();
    }

    // What the screen keeps for itself, for a test to read or plant: the frame loop's clocks and
    // switches, the pending boss result, the HUD's and the battle page's controls.
    auto &auto_boss_attempt() { return screen_._auto_boss_attempt; }
    auto &auto_boss_lost() { return screen_._auto_boss_lost; }
    auto &auto_gear_phase() { return screen_._auto_gear_phase; }
    auto &battle_level() { return screen_._battle_level; }
    auto &boss_result_pending() { return screen_._boss_result_pending; }
    auto &encounter_gauges() { return screen_._encounter_gauges; }
    auto &expanded_panel_route() { return screen_._expanded_panel_route; }
    auto &foreground_presence_timer() { return screen_._foreground_presence_timer; }
    auto &header_health() { return screen_._header_health; }
    auto &header_level() { return screen_._header_level; }
    auto &header_xp_percentage() { return screen_._header_xp_percentage; }
    auto &header_xp() { return screen_._header_xp; }
    auto &level_flash_seen_level() { return screen_._level_flash_seen_level; }
    auto &modal_back() { return screen_._modal_back; }
    auto &pending_skill_assignment() { return screen_._pending_skill_assignment; }
    auto &perf() { return screen_._perf; }
    auto &reward_retry_button() { return screen_._reward_retry_button; }
    auto &route_gate_notice() { return screen_._route_gate_notice; }
    auto &skill_buttons() { return screen_._skill_buttons; }
    auto &skill_labels() { return screen_._skill_labels; }
    auto &snapshot_timer() { return screen_._snapshot_timer; }
    auto &stage_number() { return screen_._stage_number; }
    auto &stage_title() { return screen_._stage_title; }
    auto &story_active() { return screen_._story_active; }
    auto &toast_is_flavor() { return screen_._toast_is_flavor; }
    auto &advert_showing() { return screen_.advert_showing; }
    auto &audio_context() { return screen_.audio_context; }
    auto &boot_warming() { return screen_.boot_warming; }
    auto &page_builders() { return screen_.page_builders; }
    auto &panel_chrome_builds() { return screen_.panel_chrome_builds; }
    auto &result_beat_enabled() { return screen_.result_beat_enabled; }
    auto &world_recoveries() { return screen_.world_recoveries; }

private:
    MainScreen &screen_;
};
