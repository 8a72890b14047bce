/*
 * Builds pictures of the hero outside the fight: a bust widget, a full-body texture, and the look
 * and placement of a figure. The bust and the body both fill in an `ArmedBody` and let `pose`
 * fetch its appearance from the atlas battle view, so they match what the fight draws. When no
 * pose is to be had, the bust falls back to stored art and then to a plain disc, while `body`
 * returns null. Pixels are read through private copies, since the screen's textures may no longer
 * hold theirs.
 */
#include "presentation/hero_portrait.h"

#include "base/format.h"
#include "combat/battle_snapshot.h"
#include "combat/paperdoll_look.h"
#include "engine/canvas.h"
#include "engine/canvas_item.h"
#include "engine/render_backend.h"
#include "engine/widgets.h"
#include "equipment/equipment_collection.h"
#include "game/game_economy.h"
#include "game/game_state.h"
#include "growth/wardens_garb.h"
#include "presentation/atlas_battle_view.h"
#include "ui/host_battle.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/screen_host.h"

#include <algorithm>

namespace hero_portrait {

std::string gender_of(const Dict &state) {
    // Anything other than "female", a missing entry included, counts as male; the other functions
    // here apply the same rule.
    return json::text(state, "gender") == "female" ? "female" : "male";
}

int64_t worn_garb(const GameState &game) {
    return wardens_garb::worn(game);
}

std::string bust_path(std::string_view gender, int64_t garb) {
    const std::string g = gender == "female" ? "female" : "male";
    return garb > 0 ? fill(GARB_BUST, {g, garb}) : fill(BUST, {g});
}

TextureRef bust(ScreenHost &host, std::string_view gender) {
    const int64_t garb = host.session().game() ? worn_garb(*host.session().game()) : 0;
    // A garb without a picture of its own falls through to the plain bust, so a missing file does
    // not leave the hero without a portrait.
    if (garb > 0)
        if (TextureRef dressed = widgets::hud_picture(host.kit(), bust_path(gender, garb)))
            return dressed;
    return widgets::hud_picture(host.kit(), bust_path(gender, 0));
}

namespace {

// Without any bust art the portrait is still a face: a skin disc on the body's colour.
class PortraitDisc : public Control {
public:
    explicit PortraitDisc(bool female) : Control("HeroBust"), female_(female) {}

protected:
    void draw(Canvas &canvas) override {
        const Vec2 s = size();
        // Sizes follow the shorter side: in a 64 by 64 control the body disc has radius 32, and
        // the face has radius 14.4 with its centre 25.6 from the top.
        const float r = std::min(s.x, s.y) / 2;
        const Color cloth = female_ ? Color::bytes(74, 96, 150) : Color::bytes(120, 62, 44);
        canvas.draw_circle(s * 0.5f, r, cloth);
        canvas.draw_circle(Vec2(s.x / 2, s.y * 0.4f), r * 0.45f, Color::bytes(228, 184, 146));
    }

private:
    bool female_;
};

// A copy of a look's picture that this painting owns: the pixels while the texture still holds
// them, else read again from its packaged file (the screen's renderer keeps only its own copy once
// it has drawn a picture).
TextureRef portrait_own_copy(ScreenHost &host, const TextureRef &texture) {
    if (!texture)
        return nullptr;
    // Held pixels are preferred because they need no file access. Null comes back when there is no
    // pack, no path, or a file that cannot be read or decoded, so callers must test the result.
    if (const Image *held = texture->image())
        return Texture::create(*held);
    FileSystem *pack = host.session().services().pack;
    if (!pack || texture->path().empty())
        return nullptr;
    const std::optional<std::string> bytes = pack->read_text(texture->path());
    std::optional<Image> image = bytes ? Image::decode(*bytes) : std::nullopt;
    return image ? Texture::create(std::move(*image)) : nullptr;
}

// How much of the figure's height the bust keeps, from the top of the head.
constexpr float PORTRAIT_UPPER = 0.55f;

// The hero's look in the garb worn, its body only and cut to the upper part of its visible pixels
// (the whole region when they cannot be read); empty without a game or a pose.
AppearanceRecord portrait_look(ScreenHost &host, std::string_view gender) {
    GameState *game = host.session().game();
    if (!game)
        return {};
    ArmedBody figure("HeroBustPose");
    figure.gender = gender == "female" ? "female" : "male";
    figure.garb = worn_garb(*game);
    if (!figure.pose(host))
        return {};
    AppearanceRecord look = figure.appearance();
    // The weapon and the near hand are separate layers of the look, so they are removed here to
    // leave the body alone.
    look.weapon = AppearanceWeapon{};
    look.near_hand_texture = nullptr;
    look.body_bounds.reset();
    Rect2 seen(look.region.position, look.region.size);
    // The screen's renderer may hold the sheet's pixels no more; a copy of its own is read then.
    const TextureRef held = portrait_own_copy(host, look.texture);
    if (const Image *pixels = held ? held->image() : nullptr) {
        const Rect2i in{int(look.region.position.x), int(look.region.position.y), int(look.region.size.x),
                        int(look.region.size.y)};
        // The bounds are relative to the cropped region, so the region's origin is added back. For
        // a region at (128, 0) with visible pixels at (20, 10), the figure starts at (148, 10).
        const Rect2i used = pixels->cropped(in).opaque_bounds();
        if (used.w > 0 && used.h > 0)
            seen = Rect2(look.region.position + Vec2(float(used.x), float(used.y)),
                         Vec2(float(used.w), float(used.h)));
    }
    // The cut is taken from the visible height, not the cell's, so empty space above the head does
    // not count: 40 visible rows keep 22. At least one row remains.
    look.region =
        Rect2(seen.position, Vec2(seen.size.x, std::max(1.0f, std::round(seen.size.y * PORTRAIT_UPPER))));
    look.pivot = Vec2();
    look.action.clear();
    return look;
}

} // namespace

std::unique_ptr<Control> bust_rect(ScreenHost &host, std::string_view gender, float side) {
    // The posed look comes first, then the bust picture, then the disc. All three carry the same
    // name, minimum size and mouse setting, so a caller can treat them alike.
    if (const AppearanceRecord look = portrait_look(host, gender); !look.empty()) {
        auto cut = std::make_unique<CharacterAppearanceView>("HeroBust");
        cut->set_appearance(look);
        cut->set_custom_minimum_size({side, side});
        cut->set_mouse_filter(MouseFilter::Ignore);
        return cut;
    }
    TextureRef art = bust(host, gender);
    if (!art) {
        auto disc = std::make_unique<PortraitDisc>(gender == "female");
        disc->set_custom_minimum_size({side, side});
        disc->set_mouse_filter(MouseFilter::Ignore);
        return disc;
    }
    auto picture = std::make_unique<TextureRect>("HeroBust");
    picture->set_texture(std::move(art));
    // Lets `side` decide the size instead of the picture's own dimensions; the aspect is kept
    // inside that square.
    picture->set_ignore_texture_size(true);
    picture->set_stretch_mode(StretchMode::KeepAspectCentered);
    picture->set_filter(CanvasItem::FilterMode::Nearest);
    picture->set_custom_minimum_size({side, side});
    picture->set_mouse_filter(MouseFilter::Ignore);
    return picture;
}

// Gender, garb, sword and weapon art must be set before this call, as they are copied into the
// request here. It fails when the current battle view is not the atlas one, or when the view
// returns an empty appearance.
bool ArmedBody::pose(ScreenHost &host) {
    auto *atlas = dynamic_cast<AtlasBattleView *>(host.battle().battle_view());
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

TextureRef body(ScreenHost &host, std::string_view gender, std::string_view facing, Vec2i size) {
    GameState *game = host.session().game();
    if (!game || size.x <= 0 || size.y <= 0)
        return nullptr;
    ArmedBody figure("HeroBodyPainting");
    figure.gender = gender == "female" ? "female" : "male";
    figure.garb = worn_garb(*game);
    // The sword look the fight dresses the hero in, and none while the fight draws no looks.
    figure.pd_sword = game->economy().paperdoll_on() ? game->economy().paperdoll_sword() : std::string();
    // A hero with no held art still gets the default sword.
    const std::string held = game->part<EquipmentCollection>().held_art(game->state());
    figure.art_key = held.empty() ? std::string(DEFAULT_SWORD) : held;
    if (!figure.pose(host))
        return nullptr;
    AppearanceRecord look = figure.appearance();
    // The painting goes through a separate software renderer, so it needs textures with readable
    // pixels. A body without them ends the painting, whereas a missing weapon or hand is merely
    // left out.
    look.texture = portrait_own_copy(host, look.texture);
    if (!look.texture)
        return nullptr;
    if (look.weapon) {
        look.weapon.texture = portrait_own_copy(host, look.weapon.texture);
        if (!look.weapon.texture)
            look.weapon = AppearanceWeapon{};
    }
    if (look.near_hand_texture)
        look.near_hand_texture = portrait_own_copy(host, look.near_hand_texture);
    figure.set_appearance(look);
    figure.set_size(Vec2(float(size.x), float(size.y)));

    // Drawing is recorded into a list first and then replayed on the off-screen target, so the
    // figure's usual paint code serves here too.
    DrawList list;
    Canvas canvas(list);
    figure.paint(canvas);
    std::unique_ptr<SdlRenderBackend> target = SdlRenderBackend::software(size.x, size.y);
    if (!target)
        return nullptr;
    target->set_pictures(false);
    // The fully transparent background is what lets the opaque bounds below find the figure alone.
    target->begin_frame(Color(0, 0, 0, 0));
    replay(list, ReplayState{}, *target);
    target->end_frame();
    std::optional<Image> painted = target->read_pixels();
    if (!painted || painted->opaque_bounds().w <= 0)
        return nullptr;
    // The view centres the figure; the feet go to the bottom of the picture.
    const Rect2i used = painted->opaque_bounds();
    Image placed(size.x, size.y);
    // Centres the visible part and rests it on the bottom row: in a 96 by 120 picture, a figure of
    // 40 by 100 lands at (28, 20).
    placed.blit(*painted, used, Vec2i((size.x - used.w) / 2, size.y - used.h));
    // Any facing that contains "west" is mirrored, diagonals included; other facings keep the pose
    // as painted.
    if (facing.find("west") != std::string_view::npos)
        placed = placed.mirrored_x();
    return Texture::create(std::move(placed), true);
}

Dict card_look(ScreenHost &host, const Dict &card, std::string_view /*gender*/) {
    // A card with none of these keys yields an empty look, which a caller can tell apart from a
    // hero in plain clothes.
    if (!card.contains("garb") && !card.contains("weapon") && !card.contains("sword"))
        return {};
    Dict look;
    const int64_t garb = json::whole(card, "garb");
    // A garb outside 1 to 99 becomes 0, so 120 on a card counts as none.
    look["garb"] = garb >= 1 && garb <= 99 ? garb : 0;
    const std::string weapon = json::text(card, "weapon");
    look["art_key"] = weapon.empty() ? std::string(DEFAULT_SWORD) : weapon;
    const std::string sword = json::text(card, "sword");
    // The sword is passed on only if the database's paperdoll look lists it; otherwise the key
    // stays absent.
    if (!sword.empty() && paperdoll_look::swords(paperdoll_look::look(host.session().db())).contains(sword))
        look["sword_id"] = sword;
    return look;
}

void stand_in_light(ArmedBody &body, Vec2 point, float scale, float right_edge) {
    // A zero or negative scale is taken as 1, which keeps the box from collapsing or turning
    // inside out.
    const float s = scale > 0 ? scale : 1.0f;
    const Vec2 size{PD_CONTENT_HEIGHT * s, PD_CONTENT_HEIGHT * s};
    // The box is centred on the point unless that would cross `right_edge`: with a side of 100, a
    // point at 180 and an edge at 200, left is 100 instead of 130. The foot anchor keeps the
    // original point even then.
    const float left = std::min(point.x - size.x / 2, right_edge - size.x);
    body.place_scale = s;
    body.foot_anchor = point;
    body.set_position({left, point.y - size.y});
    body.set_size(size);
}

} // namespace hero_portrait
