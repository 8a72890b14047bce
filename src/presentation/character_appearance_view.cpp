/*
 * Fits a hero's body and held weapon into a control and paints them as one centred picture.
 * Setting a record measures the opaque parts of a held pose, and those bounds feed the joint
 * rectangle from which each paint takes its scale and origin. All geometry is kept relative to the
 * foot until painting, where canvas transforms carry it into the control. Measurements are
 * remembered per texture and region, because the pixels may be gone when the same look is set
 * again.
 */
#include "presentation/character_appearance_view.h"

#include "engine/canvas.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The opaque pixels of `region` of the texture, relative to the region's corner; none when its
// pixels are not held or the region is clear.
std::optional<Rect2> opaque_part(const TextureRef &texture, const Rect2 &region) {
    if (!texture || !texture->image())
        return std::nullopt;
    // The corner is rounded down and the size to the nearest whole pixel, as the image is cropped
    // on whole pixels.
    const Rect2i r{int(std::floor(region.position.x)), int(std::floor(region.position.y)),
                   int(std::round(region.size.x)), int(std::round(region.size.y))};
    const Rect2i found = texture->image()->cropped(r).opaque_bounds();
    if (found.w <= 0 || found.h <= 0)
        return std::nullopt;
    return Rect2(float(found.x), float(found.y), float(found.w), float(found.h));
}

List pair(Vec2 v) {
    return List{double(v.x), double(v.y)};
}

List rect_list(const Rect2 &r) {
    return List{double(r.position.x), double(r.position.y), double(r.size.x), double(r.size.y)};
}

} // namespace

CharacterAppearanceView::CharacterAppearanceView(std::string name) : Control(std::move(name)) {
    set_mouse_filter(MouseFilter::Ignore);
    set_filter(FilterMode::Nearest);
    set_clip_contents(true);
}

// Entries hold their texture weakly, so remembering a measurement does not keep it alive, and dead
// entries are dropped on each call.
std::optional<Rect2> CharacterAppearanceView::opaque_bounds(const TextureRef &texture, const Rect2 &region) {
    std::erase_if(measured_, [](const Measured &m) { return m.texture.expired(); });
    for (const Measured &m : measured_)
        if (m.texture.lock() == texture && m.region == region)
            return m.bounds;
    std::optional<Rect2> found = opaque_part(texture, region);
    // Only a successful measurement is stored, so a failed one is tried again next time.
    if (found)
        measured_.push_back({texture, region, *found});
    return found;
}

void CharacterAppearanceView::set_appearance(const AppearanceRecord &value) {
    appearance_ = value;
    // Other actions keep whatever bounds the record brought, and native_bounds falls back to the
    // full region when there are none.
    if (appearance_.action == "ready_hold" && !appearance_.empty()) {
        appearance_.body_bounds = opaque_bounds(appearance_.texture, appearance_.region);
        AppearanceWeapon &weapon = appearance_.weapon;
        if (weapon && weapon.texture->width() > 0)
            if (std::optional<Rect2> seen =
                    opaque_bounds(weapon.texture, Rect2(Vec2(), weapon.texture->size()))) {
                // Turns image pixels into units of the weapon's square: a side of 48 for an image
                // 64 wide gives 0.75, so an opaque part starting at pixel 16 starts at 12.
                const float k = float(weapon.side / weapon.texture->width());
                weapon.visible_bounds = Rect2(seen->position * k, seen->size * k);
            }
    }
    queue_redraw();
}

Rect2 CharacterAppearanceView::native_bounds() const {
    const AppearanceRecord &a = appearance_;
    if (a.empty())
        return Rect2();
    Rect2 body = a.body_bounds.value_or(Rect2(Vec2(), a.region.size));
    body.position -= a.pivot;
    if (!a.weapon)
        return body;
    Rect2 seen =
        a.weapon.visible_bounds.value_or(Rect2(Vec2(), Vec2(float(a.weapon.side), float(a.weapon.side))));
    // Measured from the grip, so the turn below pivots about the hand; adding the socket then
    // carries the result to the foot's coordinates.
    seen.position -= a.weapon.grip;
    const float c = float(std::cos(a.angle)), s = float(std::sin(a.angle));
    Vec2 lo = body.position, hi = body.position + body.size;
    const Vec2 far = seen.position + seen.size;
    // After a turn any corner can be the outermost, so all four are tested. At a quarter turn the
    // corner (10, 0) lands at (0, 10) before the socket is added.
    for (const Vec2 corner :
         {seen.position, Vec2(far.x, seen.position.y), far, Vec2(seen.position.x, far.y)}) {
        const Vec2 turned = Vec2(corner.x * c - corner.y * s, corner.x * s + corner.y * c) + a.socket;
        lo = Vec2(std::min(lo.x, turned.x), std::min(lo.y, turned.y));
        hi = Vec2(std::max(hi.x, turned.x), std::max(hi.y, turned.y));
    }
    return Rect2(lo, hi - lo);
}

void CharacterAppearanceView::draw(Canvas &canvas) {
    draw_witness_ = Dict{};
    const Rect2 bounds = native_bounds();
    const Vec2 area = size();
    const float room = 2.0f * MARGIN;
    // Leaves before the divisions below when the look is empty or the margins use up the whole
    // control.
    if (bounds.size.x <= 0.0f || bounds.size.y <= 0.0f || area.x <= room || area.y <= room)
        return;
    const AppearanceRecord &a = appearance_;
    // The tighter axis decides, so proportions are kept: an area of 232 by 332 and bounds of 100
    // by 100 give min(2, 3) = 2.
    const float s = std::min((area.x - room) / bounds.size.x, (area.y - room) / bounds.size.y);
    // Where the foot falls in the control. Continuing that example with bounds starting at (-50,
    // -90), it is (16 + 100, 66 + 180) = (116, 246).
    const Vec2 origin = (area - bounds.size * s) / 2.0f - bounds.position * s;
    const Rect2 body(-a.pivot, a.region.size);
    canvas.set_transform(origin, 0.0f, Vec2(s, s));
    canvas.draw_texture_region(a.texture, body, a.region);
    if (a.weapon) {
        const float side = float(a.weapon.side);
        // Moves the origin to the hand before turning, so the weapon rotates about its grip.
        canvas.set_transform(origin + a.socket * s, float(a.angle), Vec2(s, s));
        canvas.draw_texture_rect(a.weapon.texture, Rect2(-a.weapon.grip, Vec2(side, side)));
    }
    // Drawn last so the fingers cover the weapon. It reuses the body's rectangle and region, so
    // both sheets must share one layout.
    if (a.near_hand_texture) {
        canvas.set_transform(origin, 0.0f, Vec2(s, s));
        canvas.draw_texture_region(a.near_hand_texture, body, a.region);
    }
    canvas.reset_transform();
    draw_witness_ = Dict{{"actor", a.actor},
                         {"frame", a.frame},
                         {"action", a.action},
                         {"native_bounds", rect_list(bounds)},
                         {"painted_bounds", rect_list(Rect2(origin + bounds.position * s, bounds.size * s))},
                         {"socket", pair(a.socket)},
                         {"weapon_family", a.weapon.family.empty() ? std::string("baked") : a.weapon.family},
                         {"scale", double(s)}};
}
