#include "progression/promotion_ui.h"

#include "base/log.h"
#include "engine/canvas.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "progression/promotion.h"
#include "ui/promotion_page.h"
#include "ui/screen_host.h"
#include "ui/window_kit.h"

#include <algorithm>
#include <string>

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
        canvas.draw_circle(size() * 0.5f, std::min(size().x, size().y) * 0.46f, color_);
    }

private:
    Color color_;
};

} // namespace

namespace promotion_ui {

std::unique_ptr<Control> badge(ScreenHost &host, int64_t index, float pixels) {
    auto disc = std::make_unique<PromotionBadgeDisc>(promotion_page::tint(index));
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

void show_intro(ScreenHost &host) {
    host.play_ui_cue("error");
    host._toast_message(GameState::NOT_AVAILABLE);
}

void show_ceremony(ScreenHost & /*host*/, int64_t rank) {
    log_line::info("PROMOTION_CEREMONY", "rank " + std::to_string(rank));
}

TextureRef emblem(int64_t rank_index, ScreenHost &host) {
    return host._hud_picture(promotion::emblem_path(host.db(), rank_index));
}

TextureRef current_emblem(const Dict &state, ScreenHost &host) {
    if (promotion::rank_table(host.db()).rows.empty())
        return nullptr;
    return emblem(promotion::rank(state, host.db()), host);
}

TextureRef boss_portrait(ScreenHost & /*host*/, std::string_view /*actor*/, int /*pixels*/) {
    return nullptr;
}

} // namespace promotion_ui
