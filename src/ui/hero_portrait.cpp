/*
 * Chooses the hero's bust picture and prepares the drawn body of a hero with garb and sword. A
 * bust goes from gender and garb to a path, then through the host to a texture and a node. For the
 * body, a card's fields are checked into a look, the body's own fields are turned into an
 * appearance, and its box is placed by the feet. No state is held here between calls.
 */
#include "ui/hero_portrait.h"

#include "base/format.h"
#include "combat/battle_snapshot.h"
#include "combat/paperdoll_look.h"
#include "engine/canvas_item.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "presentation/atlas_battle_view.h"
#include "progression/wardens_garb.h"
#include "ui/screen_host.h"

#include <algorithm>

namespace hero_portrait {

std::string gender_of(const Dict &state) {
    return json::text(state, "gender") == "female" ? "female" : "male";
}

int64_t worn_garb(const GameState &game) {
    return wardens_garb::worn(game.state());
}

// A rank of 0 or less gives the plain bust: ("female", 3) ends in bust_female_garb_3.png, ("", 0)
// in bust_male.png.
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

// False when the battle view is no atlas view, which leaves the previous appearance in place, or
// when the look gives an empty appearance.
bool ArmedBody::pose(ScreenHost &host) {
    auto *atlas = dynamic_cast<AtlasBattleView *>(host.battle_view());
    if (!atlas)
        return false;
    SnapshotHero look;
    look.gender = gender == "female" ? "female" : "male";
    look.garb = garb;
    look.worn_garb = garb;
    look.paperdoll_sword = pd_sword;
    look.collection_weapon_art = art_key;
    set_appearance(atlas->appearance_preview_data(look));
    return !appearance().empty();
}

Dict card_look(ScreenHost &host, const Dict &card, std::string_view /*gender*/) {
    // A card with none of the three keys gives an empty look; with any one of them, `garb` and
    // `art_key` are both filled.
    if (!card.contains("garb") && !card.contains("weapon") && !card.contains("sword"))
        return {};
    Dict look;
    const int64_t garb = json::whole(card, "garb");
    // Ranks outside 1 to 99 count as no garb: 100 becomes 0.
    look["garb"] = garb >= 1 && garb <= 99 ? garb : 0;
    const std::string weapon = json::text(card, "weapon");
    look["art_key"] = weapon.empty() ? std::string(DEFAULT_SWORD) : weapon;
    const std::string sword = json::text(card, "sword");
    // A sword the paperdoll table does not list leaves `sword_id` out.
    if (!sword.empty() && paperdoll_look::swords(paperdoll_look::look(host.db())).contains(sword))
        look["sword_id"] = sword;
    return look;
}

void stand_in_light(ArmedBody &body, Vec2 point, float scale, float right_edge) {
    const float s = scale > 0 ? scale : 1.0f;
    const Vec2 size{PD_CONTENT_HEIGHT * s, PD_CONTENT_HEIGHT * s};
    // Centred on the point unless that would cross `right_edge`: a box 200 wide at x 300 with the
    // edge at 350 starts at 150, not 200. The foot anchor stays at the point either way.
    const float left = std::min(point.x - size.x / 2, right_edge - size.x);
    body.place_scale = s;
    body.foot_anchor = point;
    body.set_position({left, point.y - size.y});
    body.set_size(size);
}

} // namespace hero_portrait
