/*
 * Turns two knockback events into short-lived nodes on an overlay: rising text above the hero, or
 * a puff of sheet frames at the hero's foot. `on_event` finds the foot through `hero_foot` and
 * picks one of two builders, and each builder hands its node to tweens that free it at the end.
 * Positions are worked out in canvas units and turned into the overlay's own just before they are
 * set. `parse_sheet` reads the frame lists and also serves the burst sheets of the boss skill
 * node.
 */
#include "presentation/boss_knockback_fx.h"

#include "engine/resources.h"
#include "engine/tree.h"
#include "engine/tween.h"
#include "engine/widgets.h"
#include "presentation/atlas_battle_view.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace boss_knockback_fx {

namespace {

Vec2 pivot_of(const Dict &frame, Vec2 fallback) {
    const Dict &pivot = json::rec(frame, "pivot");
    return {float(json::num(pivot, "x", fallback.x)), float(json::num(pivot, "y", fallback.y))};
}

// Canvas units to the overlay's own.
Vec2 to_local(const Control &overlay, Vec2 global) {
    return overlay.global_transform().inverse().apply(global);
}

// Two tweens run side by side on one label. The rise ends after 0.8 s; the fade waits 0.8 * 0.45 =
// 0.36 s and then takes 0.8 s, so it ends at 1.16 s and is the one that frees the label.
void show_dodge(Control &overlay, Vec2 foot, const Rect2 &arena) {
    auto text = std::make_unique<Label>("KnockbackDodge", "DODGE");
    text->set_mouse_filter(MouseFilter::Ignore);
    // An arena 540 wide gives 27; widths up to 440 stay at 22 and from 720 up at 36.
    text->set_font_size(int(std::clamp(std::round(arena.size.x * 0.05f), 22.0f, 36.0f)));
    text->set_font_color(DODGE_COLOR);
    text->set_outline(DODGE_OUTLINE_WIDTH, DODGE_OUTLINE);
    text->set_autowrap(TextWrap::None);
    Label *label = overlay.add(std::move(text));
    const Vec2 size = label->combined_minimum_size();
    label->set_size(size);
    const Vec2 start = dodge_origin(foot, size, arena);
    label->set_position(to_local(overlay, start));
    const float rise = arena.size.y * 0.06f;
    const Vec2 from = label->position();
    std::shared_ptr<Tween> moving = overlay.tree()->create_tween(*label);
    moving->set_trans(Trans::Linear);
    moving->method([label](Vec2 p) { label->set_position(p); }, from, from - Vec2(0, rise), DODGE_SECONDS);
    std::shared_ptr<Tween> fading = overlay.tree()->create_tween(*label);
    fading->set_trans(Trans::Linear);
    fading->interval(DODGE_SECONDS * DODGE_FADE_DELAY);
    fading->method([label](double a) { label->set_modulate(Color(1, 1, 1, float(a))); }, 1.0, 0.0,
                   DODGE_SECONDS);
    fading->callback([label] { label->queue_free(); });
}

void play_dust(Control &overlay, Vec2 foot, const Rect2 &arena) {
    ResourceCache *cache = overlay.tree()->service<ResourceCache>();
    if (!cache)
        return;
    const std::string image = std::string(DUST) + ".png";
    const std::string list = std::string(DUST) + ".json";
    if (!cache->exists(image) || !cache->exists(list))
        return;
    // Read afresh for every landing: the list is small and lands rarely.
    const std::optional<std::string> text = cache->files().read_text(list);
    const std::optional<Sheet> sheet = text ? parse_sheet(*text, DUST_PIVOT, DUST_FRAME_MS) : std::nullopt;
    if (!sheet || sheet->frames.empty())
        return;
    TextureRef texture = cache->texture(image);
    if (!texture)
        return;
    const SheetFrame &first = sheet->frames.front();
    const float width = arena.size.x * 0.3f;
    // A 64 by 32 frame in an arena 400 wide shows at 120 by 60. The floor of 1 keeps a frame
    // narrower than a pixel from blowing up the height.
    const Vec2 size(width, width * first.frame.size.y / std::max(1.0f, first.frame.size.x));
    auto dust = std::make_unique<TextureRect>("KnockbackDust");
    dust->set_mouse_filter(MouseFilter::Ignore);
    dust->set_filter(CanvasItem::FilterMode::Nearest);
    dust->set_ignore_texture_size(true);
    dust->set_stretch_mode(StretchMode::KeepAspectCentered);
    dust->set_texture(texture);
    dust->set_region(first.frame);
    TextureRect *node = overlay.add(std::move(dust));
    node->set_size(size);
    // Puts the frame's pivot on the foot: with pivot (0.5, 0.85) a 120 by 60 puff starts 60 left
    // of it and 51 above.
    node->set_position(to_local(overlay, foot - size * first.pivot));
    std::shared_ptr<Tween> frames = overlay.tree()->create_tween(*node);
    for (size_t i = 0; i < sheet->frames.size(); ++i) {
        // Frame 0 is already the region, so only later frames need a callback. The rectangle is
        // captured by value because `sheet` is gone when the callback runs.
        if (i > 0)
            frames->callback([node, rect = sheet->frames[i].frame] { node->set_region(rect); });
        frames->interval(sheet->frames[i].seconds);
    }
    frames->callback([node] { node->queue_free(); });
}

} // namespace

std::optional<Sheet> parse_sheet(std::string_view text, Vec2 default_pivot, double default_ms) {
    const json::Parsed doc = json::parse_object(text);
    if (!doc.ok())
        return std::nullopt;
    const Dict &root = doc.value.get_object();
    Sheet sheet;
    sheet.ground_row = std::max(0.0, json::num(json::rec(root, "meta"), "ground_row", 0.0));
    for (const Value &v : json::list(root, "frames")) {
        const Dict *row = v.if_object();
        if (!row)
            continue;
        const Dict &r = json::rec(*row, "frame");
        SheetFrame frame;
        frame.frame = Rect2(float(json::num(r, "x")), float(json::num(r, "y")), float(json::num(r, "w")),
                            float(json::num(r, "h")));
        if (!std::isfinite(frame.frame.size.x) || !std::isfinite(frame.frame.size.y) || frame.frame.empty())
            continue;
        frame.pivot = pivot_of(*row, default_pivot);
        const double ms = json::num(*row, "duration", default_ms);
        // A non-finite duration is replaced before the floor of 1 ms applies, so no interval is
        // zero or negative.
        frame.seconds = std::max(1.0, std::isfinite(ms) ? ms : default_ms) / 1000.0;
        sheet.frames.push_back(frame);
    }
    // Only the first frame's pivot counts.
    for (SheetFrame &f : sheet.frames)
        f.pivot = sheet.frames.front().pivot;
    return sheet;
}

Vec2 dodge_origin(Vec2 foot, Vec2 size, const Rect2 &arena) {
    // Foot (120, 480), text 100 by 30 and arena height 600 give (70, 480 - 192 - 30) = (70, 258)
    // before the clamps.
    Vec2 at = foot - Vec2(size.x / 2.0f, 0.32f * arena.size.y + size.y);
    // The right limit is applied first and the left one last, so a text wider than the arena keeps
    // its left edge inside.
    at.x = std::max(arena.left() + 4.0f, std::min(at.x, arena.right() - size.x - 4.0f));
    at.y = std::max(at.y, arena.top() + 4.0f);
    return at;
}

Vec2 hero_foot(const BattleView *battle, const Rect2 &arena) {
    if (const auto *atlas = dynamic_cast<const AtlasBattleView *>(battle))
        return atlas->hero_global_foot();
    // An arena at (0, 100) of 400 by 600 gives (120, 580).
    return arena.position + arena.size * Vec2(0.3f, 0.8f);
}

void on_event(Control *overlay, std::string_view kind, const BattleView *battle, const Rect2 &arena) {
    if (!overlay || !overlay->tree() || !battle || arena.empty())
        return;
    const Vec2 foot = hero_foot(battle, arena);
    if (kind == KINDS[0])
        show_dodge(*overlay, foot, arena);
    else if (kind == KINDS[1])
        play_dust(*overlay, foot, arena);
}

} // namespace boss_knockback_fx
