#include "ui/hud_gate.h"

#include "base/clock.h"
#include "combat/combat_state.h"
#include "engine/control.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "presentation/battle_view.h"
#include "ui/screen_host.h"
#include "ui/world_hold.h"

#include <algorithm>
#include <cstdio>

namespace hud_gate {

namespace {

void put_rect(std::string &out, const Control *c) {
    if (!c || !c->is_visible_in_tree()) {
        out += "-|";
        return;
    }
    const Rect2 r = c->global_rect();
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%.1f,%.1f,%.1f,%.1f|", r.position.x, r.position.y, r.size.x,
                  r.size.y);
    out += buffer;
}

// What the HUD's widgets are placed against: the page and the expanded panel, the visible screen,
// the fight's place, the window layer and whether a story scene plays.
std::string compute_signature(const ScreenHost &host) {
    std::string out =
        std::to_string(host.page_index()) + "|" + std::to_string(host.expanded_panel_route()) + "|";
    put_rect(out, &host);
    put_rect(out, dynamic_cast<const Control *>(host.find_child("PersistentBattleContext")));
    put_rect(out, host.battle_view());
    // The battle page's arena moves with what is above it (a top bar grown to finger size).
    put_rect(out, host.battle_space());
    put_rect(out, host.overlay());
    out += host.story_scene_active() ? "1" : "0";
    return out;
}

} // namespace

bool special_fight(const ScreenHost *host) {
    if (!host)
        return false;
    if (const GameState *game = host->game()) {
        const CombatState &combat = game->combat();
        if (combat.mode != FightMode::Field || combat.encounter_phase() == EncounterPhase::Terminal)
            return true;
    }
    return world_hold::held(host);
}

bool screen_layer_open(const ScreenHost *host) {
    if (!host)
        return false;
    const Node *modal = host->overlay();
    const Node *toast = host->toast();
    for (Node *child : host->children()) {
        if (child == modal || child == toast || child->queued_for_freeing())
            continue;
        auto *item = dynamic_cast<const CanvasItem *>(child);
        if (item && item->is_visible() && item->z_index() >= SCREEN_LAYER_Z)
            return true;
    }
    return false;
}

std::string layout_signature(const ScreenHost &host) {
    // Kept on the host for the frame, so every widget that asks in one frame costs one computation.
    auto &host_meta = const_cast<ScreenHost &>(host);
    const Tree *tree = host.tree();
    if (tree && json::whole(host.meta(), HOST_SIGNATURE_FRAME, -1) == tree->frame() &&
        host.has_meta(HOST_SIGNATURE))
        return json::text(host.meta(), HOST_SIGNATURE);
    std::string signature = compute_signature(host);
    if (tree) {
        host_meta.set_meta(HOST_SIGNATURE, Value(signature));
        host_meta.set_meta(HOST_SIGNATURE_FRAME, Value(tree->frame()));
    }
    return signature;
}

bool settled(Node *widget, const ScreenHost *host) {
    if (!widget || !host)
        return false;
    const Clock *clock = host->services().clock;
    const double now = clock ? clock->monotonic_ms() : 0.0;
    const std::string signature = layout_signature(*host);
    const bool same = widget->has_meta(WIDGET_SIGNATURE) && widget->has_meta(WIDGET_CHECKED_AT) &&
                      json::text(widget->meta(), WIDGET_SIGNATURE) == signature;
    if (same && clock) {
        const double age = now - json::num(widget->meta(), WIDGET_CHECKED_AT, -1e18);
        if (age >= 0.0 && age < SETTLE_MS)
            return true;
    }
    widget->set_meta(WIDGET_SIGNATURE, Value(signature));
    widget->set_meta(WIDGET_CHECKED_AT, Value(now));
    return false;
}

float spirits_left(const Rect2 &view) {
    return view.left() + view.size.x * 0.04f;
}

float analysis_left(const Rect2 &view) {
    return spirits_left(view) + SPIRITS_W + ANALYSIS_GAP;
}

float band_bottom(const Rect2 &view, const Rect2 &arena) {
    return std::min(arena.bottom(), view.bottom()) - CHAT_H - CHAT_GAP;
}

Vec2 corner_position(const Control &control, const Rect2 &view, float arena_top) {
    return {view.right() - 8.0f - control.size().x, std::max(arena_top, view.top()) + 2.0f};
}

} // namespace hud_gate
