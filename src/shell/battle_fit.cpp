// Where the fight shows and what it must keep clear: the arena rectangles and heights every battle
// snapshot carries, in the battle view's own units. A missing control gives the empty rectangle or
// 0, and the battle view then lays itself out on its own. The fit pass that sizes the arena strip
// and places the battle page's controls comes with the battle page.

#include "base/format.h"
#include "engine/tree.h"
#include "game/game_state.h"
#include "presentation/battle_view.h"
#include "shell/main_screen.h"

#include <cmath>

namespace {

Rect2 canvas_rect(const Control &c) {
    return Rect2(c.global_position(), c.size());
}

} // namespace

Rect2 MainScreen::_combat_arena_rect() const {
    if (!_battle)
        return Rect2();
    const Vec2 view = _battle->global_position();
    if (_page_index != ROUTE_BATTLE) {
        if (!_started || !_context_arena)
            return Rect2();
        return Rect2(_context_arena->global_position() - view, _context_arena->size());
    }
    auto *arena = _root_box ? dynamic_cast<Control *>(_root_box->find("CombatArena")) : nullptr;
    auto *host = _root_box ? dynamic_cast<Control *>(_root_box->find("FixedBattleHost")) : nullptr;
    if (!arena || !host)
        return Rect2();
    Rect2 shown = canvas_rect(*arena).intersection(canvas_rect(*host));
    shown.position -= view;
    return shown;
}

// A fight keeps the proportions it had on the battle page while the strip above another page is
// shorter.
Rect2 MainScreen::_combat_reference_arena_rect() const {
    Rect2 r = _combat_arena_rect();
    if (_page_index != ROUTE_BATTLE && !r.empty() && tree())
        r.size.y = tree()->platform().view_size().y * float(_context_body_height_fraction);
    return r;
}

Rect2 MainScreen::_combat_boss_hud_rect() const {
    if (_page_index != ROUTE_BATTLE || !_battle || !_root_box)
        return Rect2();
    auto *arena = dynamic_cast<Control *>(_root_box->find("CombatArena"));
    if (!arena || !arena->find("BattleStageOverlay"))
        return Rect2();
    return Rect2(arena->global_position() - _battle->global_position(),
                 Vec2(std::max(0.0f, arena->size().x - 152.0f), 104.0f));
}

// The lowest line of the boss health bar in an epic boss fight.
double MainScreen::_combat_epic_hud_bottom() const {
    if (_page_index != ROUTE_BATTLE || !_epic_boss_fight() || !_battle || !_root_box)
        return 0.0;
    auto *gauges = dynamic_cast<Control *>(_root_box->find("EncounterGauges"));
    if (!gauges)
        return 0.0;
    // The gauge row's second bar ends at 90 % of its height.
    return gauges->global_position().y + gauges->size().y * 0.90 - _battle->global_position().y;
}

// The top of the lower HUD band an epic boss's feet must stay above.
double MainScreen::_combat_epic_band_top() const {
    if (_combat_epic_hud_bottom() <= 0.0)
        return 0.0;
    std::optional<float> top;
    auto count = [&](const Node *n) {
        auto *c = dynamic_cast<const Control *>(n);
        if (c && c->is_visible_in_tree())
            top = std::min(top.value_or(c->global_position().y), c->global_position().y);
    };
    count(find_child("ChatStrip"));
    if (Node *prompt = find_child("BestGearPrompt"))
        count(prompt->find("AutoDrawer"));
    count(find_child("FamiliarPortrait"));
    if (!top)
        return 0.0;
    return *top - _battle->global_position().y;
}

int64_t MainScreen::_boss_time_remaining() const {
    if (!game)
        return 0;
    const double limit = game->stage_boss_time_limit();
    return std::max<int64_t>(0, json::saturate_int64(std::ceil(limit - game->combat.terminal_elapsed)));
}

std::string MainScreen::_focus_number(double value) {
    const double v = std::isfinite(value) ? std::max(0.0, value) : 0.0;
    if (v > 0.0 && v < 0.1)
        return "<0.1";
    if (std::abs(v - std::round(v)) < 1e-9)
        return fill("%d", {std::round(v)});
    return fill("%.1f", {std::floor(v * 10 + 0.000001) / 10});
}
