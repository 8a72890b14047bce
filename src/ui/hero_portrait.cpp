#include "ui/hero_portrait.h"

#include "base/format.h"
#include "engine/canvas_item.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "progression/wardens_garb.h"
#include "ui/screen_host.h"

namespace hero_portrait {

std::string gender_of(const Dict &state) {
    return json::text(state, "gender") == "female" ? "female" : "male";
}

int64_t worn_garb(const GameState &game) {
    return wardens_garb::worn(game.state);
}

std::string bust_path(std::string_view gender, int64_t garb) {
    const std::string g = gender == "female" ? "female" : "male";
    return garb > 0 ? fill(GARB_BUST, {g, garb}) : fill(BUST, {g});
}

TextureRef bust(ScreenHost &host, std::string_view gender) {
    const int64_t garb = host.game() ? worn_garb(*host.game()) : 0;
    if (garb > 0)
        if (TextureRef dressed = host._hud_picture(bust_path(gender, garb)))
            return dressed;
    return host._hud_picture(bust_path(gender, 0));
}

std::unique_ptr<Control> bust_rect(ScreenHost &host, std::string_view gender, float side) {
    auto picture = std::make_unique<TextureRect>("HeroBust");
    picture->set_texture(bust(host, gender));
    picture->set_ignore_texture_size(true);
    picture->set_stretch_mode(StretchMode::KeepAspectCentered);
    picture->set_filter(CanvasItem::FilterMode::Nearest);
    picture->set_custom_minimum_size({side, side});
    picture->set_mouse_filter(MouseFilter::Ignore);
    return picture;
}

} // namespace hero_portrait
