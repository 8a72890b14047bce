#pragma once
// The host's routes and windows, as a screen reaches them through `host.routes()`
// (ui/screen_host.h): the page shown and the move to another, the windows the host opens itself
// (a section, a detail, the settings), the parking of feature windows and the marks screens
// that run over the host leave for each other.

#include "base/json.h"

#include <functional>
#include <string>
#include <string_view>

class Node;
class ScreenRegistry;
class VBoxContainer;

class HostRoutes {
public:
    static constexpr int ROUTE_BATTLE = 0;

    virtual ~HostRoutes() = default;

    // Routes and pages.
    virtual int page_index() const = 0;
    virtual void _navigate(int index) = 0;
    // The route whose panel is expanded over the arena (-1: none).
    virtual int expanded_panel_route() const = 0;
    // A story scene is playing over the page.
    virtual bool story_scene_active() const = 0;
    // A tutorial is running on this host.
    virtual bool tutorial_running() const { return false; }
    // The pages and windows this host opens by id (src/ui/screen_registry.h); null: none.
    virtual const ScreenRegistry *screen_registry() const { return nullptr; }
    // Redraws the navigation dock's selected route; a host without a dock does nothing.
    virtual void refresh_nav_visuals() {}

    // What the host opens itself.
    // The character page on one of its tabs (0 "Enhance", 2 "Promotion").
    virtual void _open_character_section(int section) = 0;
    // The equipment page on one category ("weapon" or "accessory").
    virtual void _open_equipment_category(std::string_view category) {
        (void)category;
        _navigate(1);
    }
    // The shop on a tab ("summon", "packs", "goods", "keys") and, for "summon", a sub-tab.
    virtual void _open_shop(std::string_view tab, std::string_view sub = "") {
        (void)tab;
        (void)sub;
        _navigate(7);
    }
    // "Attribute Info": the element matchups, with BACK.
    virtual void _show_attribute_info() = 0;
    // The detail window of a learned skill: its name, EQUIP into a slot or REMOVE from one.
    virtual void _show_skill_detail(std::string_view id) = 0;
    // The live slot assignment of a learned skill: the skills page with its open slots lit.
    virtual void _show_skill_slots(std::string_view id) = 0;
    // The hero profile on its first tab, and the body change window ("female" or "male"; `after`
    // runs on confirm and on cancel).
    virtual void _show_player_profile() = 0;
    virtual void _change_gender(const std::string &id, std::function<void()> after = {}) = 0;
    virtual void _show_settings() = 0;
    // Task Rewards ("TaskRewards"): the task rows with their claims and GO routes. A host without it
    // opens nothing.
    virtual void _show_quest_rewards() {}
    // The first-steps guide ("MORVANE GUIDE"); a host without it opens nothing.
    virtual void _show_morvane_guide() {}
    // The stage selection window, which opens only in field and dungeon fights.
    virtual void _show_stages(std::string_view region_id = "") { (void)region_id; }
    // The soul forge window; `has_soul_weapons` tells whether this host offers it.
    virtual bool has_soul_weapons() const { return false; }
    virtual void _show_soul_weapons() {}
    // Sharing the game (the share sheet, or the store link copied where there is none) and the
    // community server's invite, each with its one-time reward; a host without them does nothing.
    virtual void _share_game_link() {}
    virtual void _open_discord() {}

    // Window parking: a window asks `window_reuse` before it builds (true: a kept one was shown
    // again, nothing to build) and marks its new content box with `window_park_mark`. A host that
    // keeps no windows always builds.
    virtual bool window_reuse(const std::string &id, const List &extra = {}) {
        (void)id;
        (void)extra;
        return false;
    }
    virtual void window_park_mark(const std::string &id, VBoxContainer *box, const List &extra = {}) {
        (void)id;
        (void)box;
        (void)extra;
    }

    // A screen that must hear the host's notifications first registers under `key`; null removes it.
    virtual void set_host_mark(std::string_view key, Node *node) {
        (void)key;
        (void)node;
    }
    // The live node registered under `key`, or null.
    virtual Node *host_mark(std::string_view key) const {
        (void)key;
        return nullptr;
    }
};
