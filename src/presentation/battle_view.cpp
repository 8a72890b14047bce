#include "presentation/battle_view.h"

#include "engine/canvas.h"

#include <algorithm>

BattleView::BattleView() : Control("BattleView") {
    set_mouse_filter(MouseFilter::Ignore);
}

void BattleView::receive(const Dict &snapshot) {
    if (snapshot.contains("fill_viewport") && !snapshot.contains("hero_position")) {
        queue_redraw();
        return;
    }
    snapshot_ = snapshot;
    ++snapshots_;
    queue_redraw();
}

void BattleView::set_arena(const Rect2 &rect) {
    if (rect == arena_)
        return;
    arena_ = rect;
    queue_redraw();
}

void BattleView::draw(Canvas &canvas) {
    canvas.draw_rect(Rect2(Vec2(), size()), SKY);
    if (arena_.size.x <= 0 || arena_.size.y <= 0 || snapshot_.empty())
        return;
    const float lane = arena_.position.y + arena_.size.y * 0.72f;
    canvas.draw_rect(Rect2(arena_.position.x, lane, arena_.size.x, arena_.position.y + arena_.size.y - lane),
                     GROUND);
    // The hero stands a quarter in from the left; the enemies keep their distance to it.
    const double hero_x = json::num(snapshot_, "hero_position", 0.0);
    const float left = arena_.position.x + arena_.size.x * 0.25f;
    // Enemies in reach stand just in front of the hero rather than inside it.
    auto screen_x = [&](double world_x) { return left + 64.0f + float(std::max(0.0, world_x - hero_x)); };
    auto bar = [&](float x, float top, double hp, double max_hp) {
        const float share = max_hp > 0 ? float(std::clamp(hp / max_hp, 0.0, 1.0)) : 0.0f;
        canvas.draw_rect(Rect2(x - 30, top - 14, 60, 6), Color(0, 0, 0, 0.6f));
        canvas.draw_rect(Rect2(x - 30, top - 14, 60 * share, 6), HEALTH);
    };
    const float hero_h = 90;
    canvas.draw_rect(Rect2(left - 22, lane - hero_h, 44, hero_h), HERO);
    bar(left, lane - hero_h, json::num(snapshot_, "hero_hp", 0.0), json::num(snapshot_, "hero_max_hp", 1.0));
    for (const Value &v : json::list(snapshot_, "enemies")) {
        if (!v.is_object())
            continue;
        const Dict &e = v.get_object();
        if (json::num(e, "hp", 0.0) <= 0)
            continue;
        const float x = screen_x(json::num(e, "position", 0.0));
        if (x < arena_.position.x - 60 || x > arena_.position.x + arena_.size.x + 60)
            continue;
        const float h = json::flag(e, "boss") ? 140.0f : 70.0f;
        canvas.draw_rect(Rect2(x - 24, lane - h, 48, h), ENEMY);
        bar(x, lane - h, json::num(e, "hp", 0.0), json::num(e, "max_hp", 1.0));
    }
}
