/*
 * Turns a promotion rank index into what a screen draws: a colour from a fixed table, an emblem
 * picture, and a badge that lays the emblem over a disc of that colour. The badge takes both from
 * the same index, while the current emblem first works the index out from the saved state. Each
 * badge is built anew and belongs to the caller.
 */
#include "ui/rank_badge.h"

#include "engine/canvas.h"
#include "engine/control.h"
#include "growth/promotion.h"
#include "ui/screen_host.h"
#include "ui/window_kit.h"

#include <algorithm>

namespace rank_badge {

namespace {

// The rank's coloured disc behind its emblem.
class PromotionBadgeDisc : public Control {
public:
    PromotionBadgeDisc(Color color) : Control("PromotionBadge"), color_(color) {
        set_mouse_filter(MouseFilter::Ignore);
    }
    Color disc() const { return color_; }

protected:
    void draw(Canvas &canvas) override {
        // The radius follows the shorter side: a 50 pixel badge gets 23, leaving 2 pixels free at
        // each edge.
        canvas.draw_circle(size() * 0.5f, std::min(size().x, size().y) * 0.46f, color_);
    }

private:
    Color color_;
};

} // namespace

// Clamped while still signed: -3 becomes 0 instead of a huge unsigned index, and 40 becomes 26.
Color tint(int64_t rank_index) {
    return TINTS[size_t(std::clamp<int64_t>(rank_index, 0, int64_t(TINTS.size()) - 1))];
}

TextureRef emblem(int64_t rank_index, ScreenHost &host) {
    return widgets::hud_picture(host.kit(), promotion::emblem_path(host.session().db(), rank_index));
}

TextureRef current_emblem(const Dict &state, ScreenHost &host) {
    if (promotion::rank_table(host.session().db()).rows.empty())
        return nullptr;
    return emblem(promotion::rank(state, host.session().db()), host);
}

std::unique_ptr<Control> badge(ScreenHost &host, int64_t index, float pixels) {
    auto disc = std::make_unique<PromotionBadgeDisc>(tint(index));
    disc->set_custom_minimum_size({pixels, pixels});
    disc->set_meta("rank", index);
    if (TextureRef art = emblem(index, host)) {
        auto picture = window_kit::_art(window_kit::Icon(art), pixels);
        picture->set_name("PromotionEmblem");
        picture->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        disc->add_child(std::move(picture));
    }
    return disc;
}

} // namespace rank_badge
