/*
 * Builds the wraithkin window and the picture helpers behind it, from art paths up to the fused
 * figure and the cards. Which page is open, the open slot, the selected copy and the combine picks
 * live in a Memory record stored as meta on the host. open_tab and open_slot write that record and
 * call show, which reads it back and builds the matching page from the game state. Button handlers
 * keep the host pointer and plain values, read game and memory again when tapped, change them
 * through the familiars functions and then rebuild a page. Page functions use the game without
 * testing it, so they are entered through show, odds or a caller that has already checked it.
 */
#include "screens/companions/familiars_ui.h"

#include "base/ascii_case.h"
#include "base/big_number.h"
#include "base/format.h"
#include "cloud/plugin.h"
#include "companions/familiars.h"
#include "engine/containers.h"
#include "engine/resources.h"
#include "engine/style_box.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "screens/companions/familiar_extras_ui.h"
#include "screens/companions/familiar_portrait.h"
#include "shop/ad_summons.h"
#include "skills/skill_rarity.h"
#include "ui/advert_summon_button.h"
#include "ui/content_unlocks_ui.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/scene_art.h"
#include "ui/screen_host.h"
#include "ui/screen_pass.h"
#include "ui/summon_reveal.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace familiars_ui {

namespace {

// Ids reach a path only when they are plain lower-case names.
bool fam_ui_safe_id(std::string_view id) {
    // The empty test has to come first, because all_of answers true for an empty range. Since only
    // a-z, 0-9 and underscore pass, an id cannot add a slash or a dot to a path: "fire" passes,
    // while "Fire" and a 49-character id do not.
    if (id.empty() || id.size() > 48)
        return false;
    return std::all_of(id.begin(), id.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; });
}

// Does not check the id itself; form_path calls it after art_path has accepted the id. Id "fire"
// at tier 2 gives ART_DIR followed by "fam_fire_t2.png".
std::string fam_ui_tier_path(std::string_view id, int tier) {
    return std::string(ART_DIR) + "fam_" + std::string(id) + "_t" + std::to_string(tier) + ".png";
}

// Tier 0 has no suffix, so it names the base weapon picture and not a "_t0" file. The id must have
// been checked by the caller, as weapon_path does.
std::string fam_ui_weapon_at(std::string_view id, int tier) {
    std::string path = std::string(ART_DIR) + "weapons/wfam_" + std::string(id);
    if (tier > 0)
        path += "_t" + std::to_string(tier);
    return path + ".png";
}

// An empty predicate counts as "nothing exists" and is tested before the call. Callers without a
// resource cache therefore fall through to the base path or to "" without a special case.
bool fam_ui_has(const Exists &exists, const std::string &path) {
    return exists && !path.empty() && exists(path);
}

// The recoloured textures of one resource cache, kept as long as the cache.
struct FamRecolorCache {
    // Keyed by path, element and the body flag. The flag belongs in the key because recolor treats
    // a body and a weapon differently, so the same path and element can give two pictures. A null
    // texture is a valid entry and records that the recolour could not be made.
    std::map<std::tuple<std::string, std::string, bool>, TextureRef, std::less<>> made;
};

} // namespace

// The predicate holds the raw cache pointer, so it must not be used after the cache is gone. A
// null cache gives an empty predicate, which fam_ui_has reads as "no file exists".
Exists exists_in(ResourceCache *art) {
    if (!art)
        return {};
    return [art](std::string_view path) { return art->exists(path); };
}

// Levels up to 3 give tier 0, 4 to 6 tier 1, 7 to 9 tier 2, and 10 or more tier 3. hand_of uses
// the result as an index, so a new tier here also needs a further hand position in each HAND row.
int form_tier(int64_t level) {
    return level >= 10 ? 3 : level >= 7 ? 2 : level >= 4 ? 1 : 0;
}

// Answers "" for a refused id but does not look whether the file exists, so a non-empty answer is
// only a candidate path.
std::string art_path(std::string_view id) {
    if (!fam_ui_safe_id(id))
        return "";
    return std::string(ART_DIR) + "fam_" + std::string(id) + ".png";
}

// Tries the picture of the exact tier and then goes straight to the base: level 8 asks for "_t2"
// and, if that is absent, skips "_t1". The base path comes back unchecked, so a caller must still
// ask whether it exists before loading it.
std::string form_path(std::string_view id, int64_t level, const Exists &exists) {
    const std::string base = art_path(id);
    if (base.empty())
        return "";
    const int tier = form_tier(level);
    if (tier > 0)
        if (std::string own = fam_ui_tier_path(id, tier); fam_ui_has(exists, own))
            return own;
    return base;
}

// Unlike form_path, a non-empty answer here has been checked, so it can be loaded without a second
// test. At tier 0 the list is {0, 0}, and a missing base file is simply asked for twice.
std::string weapon_path(std::string_view id, int64_t level, const Exists &exists) {
    if (!fam_ui_safe_id(id))
        return "";
    const int tier = form_tier(level);
    for (int t : {tier, 0})
        if (std::string path = fam_ui_weapon_at(id, t); fam_ui_has(exists, path))
            return path;
    return "";
}

// Swaps the folder inside the path that form_path chose, so "/familiars/fam_fire_t1.png" becomes
// "/familiars/clean/fam_fire_t1.png". It depends on ART_DIR ending in "/familiars/". If the chosen
// tier has no clean picture the answer is "", not the clean base, so the caller keeps the right
// form.
std::string clean_path(std::string_view id, int64_t level, const Exists &exists) {
    std::string path = form_path(id, level, exists);
    const std::string_view from = "/familiars/fam_";
    const size_t at = path.find(from);
    if (at == std::string::npos)
        return "";
    path.replace(at, from.size(), "/familiars/clean/fam_");
    return fam_ui_has(exists, path) ? path : "";
}

// Counting starts again after level 4: level 4 gives 4 stars, level 5 gives 1, level 7 gives 3,
// and from level 20 on the count stays at 16. Zero and negative levels give none.
int star_count(int64_t level) {
    if (level <= 0)
        return 0;
    return int(level <= 4 ? level : std::min<int64_t>(level - 4, 16));
}

// Needed beside star_count because the number alone is ambiguous: levels 1 and 5 both have one
// star, and only the red colour tells the second from the first.
bool stars_red(int64_t level) {
    return level > 4;
}

// Level 0 still gives a row, just without stars, so callers can add the result without testing it.
// The row ignores the mouse so that it does not take taps meant for the card beneath it.
std::unique_ptr<Control> star_row(int64_t level, float px) {
    auto row = std::make_unique<HBoxContainer>("StarRow");
    row->add_theme_constant_override("separation", 1);
    row->set_mouse_filter(MouseFilter::Ignore);
    row->set_h_size_flags(SizeFlags{Place::Center, false});
    for (int i = 0; i < star_count(level); ++i) {
        auto star = window_kit::_art(window_kit::Icon(STAR_ICON), px);
        star->set_name("Star" + std::to_string(i + 1));
        if (stars_red(level))
            star->set_modulate(RED_STAR);
        row->add_child(std::move(star));
    }
    return row;
}

// The grade is used as an index into ORDER, so it is clamped on both sides first: a negative grade
// takes the first rarity and one past the end takes the last. The clamp runs on signed numbers,
// before the cast to size_t could turn a negative grade into a huge index.
std::string_view rarity(const familiars::Content &c, int64_t level) {
    const int64_t grade = familiars::skill(c, level).grade;
    return skill_rarity::ORDER[size_t(
        std::clamp<int64_t>(grade, 0, int64_t(skill_rarity::ORDER.size()) - 1))];
}

// Unpacks a 0xRRGGBB number. The shift binds tighter than the mask, so 0x8a6ab0 gives 0x8a, 0x6a
// and 0xb0, that is 138, 106 and 176.
Color rim(const familiars::Content &c, int64_t level) {
    const uint32_t rgb = skill_rarity::color(rarity(c, level));
    return Color::bytes(int(rgb >> 16 & 0xff), int(rgb >> 8 & 0xff), int(rgb & 0xff));
}

// An unknown or empty element gets NO_ELEMENT_TINT, so the answer alone does not tell whether the
// element has a row. Code that must know asks has_tint.
Color element_tint(std::string_view element) {
    for (const auto &[name, tint] : ELEMENT_TINT)
        if (name == element)
            return tint;
    return NO_ELEMENT_TINT;
}

// recolored uses this to leave art untouched when the element has no tint, where element_tint
// would still hand back its fallback colour.
bool has_tint(std::string_view element) {
    return std::any_of(ELEMENT_TINT.begin(), ELEMENT_TINT.end(),
                       [element](const auto &row) { return row.first == element; });
}

// The position is a fraction of the body's side, not pixels; fused_layout multiplies it by px. Ids
// without a HAND row share one default for all tiers.
Vec2 hand_of(std::string_view id, int64_t level) {
    for (const Hand &h : HAND)
        if (h.id == id)
            return h.at[size_t(form_tier(level))];
    return DEFAULT_HAND;
}

// The visible part in texture pixels, before any scaling. A texture with a path is measured
// through the cache when there is one, otherwise from its own image. A null texture gives an empty
// rectangle, and a texture without known bounds counts as fully visible.
Rect2 used_rect(ResourceCache *art, const TextureRef &texture) {
    if (!texture)
        return Rect2();
    const Rect2 whole(0, 0, float(texture->width()), float(texture->height()));
    std::optional<Rect2i> bounds;
    if (art && !texture->path().empty())
        bounds = art->opaque_bounds(texture->path());
    else if (const Image *image = texture->image())
        bounds = image->opaque_bounds();
    if (!bounds)
        return whole;
    return Rect2(float(bounds->x), float(bounds->y), float(bounds->w), float(bounds->h));
}

// Pure geometry in holder pixels, with a negative `left` meaning the default BODY_LEFT. With px
// 200, left 0 and a body texture 100 wide, the scale is 2: a visible part at (10, 20) sized 50 by
// 60 lands at (20, 40) sized 100 by 120, and a hand of (0.6, 0.5) lands at (120, 100).
FusedLayout fused_layout(Vec2 body_size, Rect2 body_used, Vec2 weapon_size, Rect2 weapon_used, float px,
                         Vec2 hand, float left) {
    FusedLayout out;
    out.body = Rect2(left >= 0 ? left : BODY_LEFT * px, 0, px, px);
    const float body_scale = px / std::max(1.0f, body_size.x);
    out.body_opaque = body_used.empty() ? out.body
                                        : Rect2(out.body.position + body_used.position * body_scale,
                                                body_used.size * body_scale);
    out.hand = out.body.position + Vec2(hand.x * px, hand.y * px);
    // Without a weapon only the body, its visible part and the hand are filled in; the weapon
    // rectangles and the grip keep their defaults. This also keeps an empty weapon size out of the
    // scale below.
    if (weapon_size.x <= 0 || weapon_size.y <= 0)
        return out;
    // Scaled by the texture's width, so weapon files of different resolution show at the same
    // size, px * WEAPON_SCALE. The floor of 1 keeps the divisor away from zero.
    const float scale = px * WEAPON_SCALE / std::max(1.0f, weapon_size.x);
    // When no visible bounds are known the whole texture stands in, so the grip is still found
    // near its lower left corner.
    const Rect2 used = weapon_used.empty() ? Rect2(Vec2(0, 0), weapon_size) : weapon_used;
    // The grip sits a little in from the handle's end: the lower left of the visible blade.
    const Vec2 grip_tex(used.left() + GRIP * used.size.x, used.bottom() - GRIP * used.size.y);
    const float side = scale * weapon_size.x;
    // Solves origin + grip_tex * scale = hand, which puts the grip exactly on the hand. For a hand
    // at (120, 100), a grip at texture pixel (10, 90) and scale 0.5, the origin is (115, 55).
    const Vec2 origin = out.hand - grip_tex * scale;
    out.weapon = Rect2(origin, Vec2(side, side));
    out.weapon_opaque = Rect2(origin + used.position * scale, used.size * scale);
    out.grip = out.hand;
    return out;
}

// Works on a copy, so the cached source image stays as it was. Fully transparent pixels are
// skipped and the others get their own alpha back, which leaves the silhouette and its soft edges
// unchanged.
Image recolor(const Image &source, Color tint, bool body) {
    Image out = source;
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            const Color c = out.get_pixel(x, y);
            if (c.a <= 0.0f)
                continue;
            const float lum = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
            // The tint is scaled by brightness so that the drawing's light and shade survive.
            // Black gives 0.35 of the tint and stays coloured, mid grey gives 0.8, and white gives
            // 1.25, which can pass the top of the range and is why the result is clamped.
            const Color shaded = Color(tint.r * (0.35f + 0.9f * lum), tint.g * (0.35f + 0.9f * lum),
                                       tint.b * (0.35f + 0.9f * lum), c.a)
                                     .clamped();
            float mix = 0.6f;
            if (!body) {
                // The metal keeps its grey; only the edge's glow and the coloured parts take the tint.
                const float hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
                // A pixel counts as coloured when its channels differ by more than 0.25, and as
                // glow when its brightness is over 0.75. Steel at (0.5, 0.5, 0.55) differs by 0.05
                // with brightness about 0.51 and gets 0; (0.8, 0.4, 0.2) differs by 0.6 and gets
                // 0.75; pure white gets 0.75 through its brightness.
                mix = (hi - lo > 0.25f || lum > 0.75f) ? 0.75f : 0.0f;
            }
            if (mix > 0.0f)
                out.set_pixel(x, y, c.blended(shaded, mix).with_alpha(c.a));
        }
    return out;
}

// Null means "show the original", not an error, and fused_preview handles it that way. The first
// call for a key goes through every pixel of the picture; later calls with the same cache, path,
// element and body flag are a map lookup.
TextureRef recolored(ResourceCache &art, std::string_view path, std::string_view element, bool body) {
    if (path.empty() || !has_tint(element))
        return nullptr;
    FamRecolorCache &kept = art.kept<FamRecolorCache>();
    const auto key = std::make_tuple(std::string(path), std::string(element), body);
    if (auto it = kept.made.find(key); it != kept.made.end())
        return it->second;
    TextureRef made;
    if (TextureRef source = art.texture(path, true); source && source->image())
        made = Texture::create(recolor(*source->image(), element_tint(element), body));
    // Stored even when null, so a picture that could not be loaded or has no image is not tried
    // again on each rebuild of a page. The price is that a file which appears later is not picked
    // up while this cache lives.
    kept.made[key] = made;
    return made;
}

// Counts the entries, including the null ones kept for pictures that could not be recoloured.
size_t recolor_count(ResourceCache &art) {
    return art.kept<FamRecolorCache>().made.size();
}

// Null only when no battle familiar is equipped; a missing weapon just leaves the hand empty. When
// the cache is null or the files are absent, the holder still comes back, with its metas and
// perhaps the plate but no pictures, and has_art tells the two apart.
std::unique_ptr<Control> fused_preview(const Dict &state, float px, ResourceCache *art, bool glow_plate) {
    const familiars::Equipped battle = familiars::equipped(state, familiars::BATTLE);
    if (battle.id.empty())
        return nullptr;
    const familiars::Equipped weapon = familiars::equipped(state, familiars::WEAPON);
    const std::string element = familiars::element(state);
    const Color tint = element_tint(element);
    auto holder = std::make_unique<Control>("FusedFamiliarArt");
    holder->set_mouse_filter(MouseFilter::Ignore);
    holder->set_custom_minimum_size({px * 1.5f, px});
    holder->set_size({px * 1.5f, px});
    holder->set_meta("element", Value(element));
    holder->set_meta("tint",
                     Value(fill("%d,%d,%d", {int64_t(Color::to_byte(tint.r)), int64_t(Color::to_byte(tint.g)),
                                             int64_t(Color::to_byte(tint.b))})));
    const Exists exists = exists_in(art);
    std::string body_path = clean_path(battle.id, battle.level, exists);
    if (body_path.empty())
        body_path = form_path(battle.id, battle.level, exists);
    // The existence test is repeated here because form_path may have returned its base path
    // unchecked. The weapon path below needs no such test, since weapon_path returns only files it
    // has found.
    TextureRef body = art && fam_ui_has(exists, body_path) ? art->texture(body_path) : nullptr;
    const std::string weapon_file = weapon.id.empty() ? "" : weapon_path(weapon.id, weapon.level, exists);
    TextureRef blade = art && !weapon_file.empty() ? art->texture(weapon_file) : nullptr;
    const FusedLayout layout =
        fused_layout(body ? body->size() : Vec2(px, px), used_rect(art, body), blade ? blade->size() : Vec2(),
                     used_rect(art, blade), px, hand_of(battle.id, battle.level));
    const Vec2 size = holder->size();
    // Turns a pixel rectangle into anchors, which are fractions of the holder, with zero offsets,
    // so the parts keep their places relative to each other when the holder is resized. With px
    // 100 the holder is 150 by 100, and a part from x 30 to 130 gets the anchors 0.2 and about
    // 0.867.
    auto place = [&size](Control &part, const Rect2 &at) {
        part.set_anchors(
            Sides(at.left() / size.x, at.top() / size.y, at.right() / size.x, at.bottom() / size.y));
        part.set_offsets(Sides(0, 0, 0, 0));
    };
    if (glow_plate) {
        auto *plate = holder->make_child<Panel>("FusedGlowPlate");
        auto style = ui_kit::flat(tint.with_alpha(0.26f), tint.with_alpha(0.9f), 3, px / 2);
        plate->add_theme_stylebox_override("panel", style);
        plate->set_mouse_filter(MouseFilter::Ignore);
        place(*plate, Rect2(layout.body.left(), 0.06f * px, px, 0.88f * px));
    }
    // Without an attribute familiar neither part is recoloured.
    const struct {
        const char *name;
        TextureRef texture;
        std::string path;
        Rect2 at;
        bool body;
    } parts[] = {{"FusedBattle", body, body_path, layout.body, true},
                 {"FusedWeapon", blade, weapon_file, layout.weapon, false}};
    for (const auto &part : parts) {
        if (!part.texture)
            continue;
        // The recolour is looked up by path, so `path` must name the same file as `texture`. A
        // null answer falls back to the plain texture two lines down, and the "recolored" meta
        // records which of the two is shown.
        TextureRef shown = art ? recolored(*art, part.path, element, part.body) : nullptr;
        auto *picture = holder->make_child<TextureRect>(part.name);
        picture->set_texture(shown ? shown : part.texture);
        picture->set_ignore_texture_size(true);
        picture->set_stretch_mode(StretchMode::Scale);
        picture->set_filter(CanvasItem::FilterMode::Nearest);
        picture->set_mouse_filter(MouseFilter::Ignore);
        picture->set_meta("recolored", Value(shown != nullptr));
        // The figure stands free on its circle: no tile behind its parts.
        picture->set_meta(screen_pass::NO_TILE_BACKING, true);
        picture->set_meta(screen_pass::ICON_FILL_OFF, true);
        place(*picture, part.at);
    }
    return holder;
}

// Tells a holder with at least one picture from one that fused_preview built without finding any
// file.
bool has_art(const Control &fused) {
    return fused.find("FusedBattle") || fused.find("FusedWeapon");
}

// Always gives a control, so callers add it without a test. It also works without a game: the
// placeholder then shows the raw id and the neutral tile rim instead of the familiar's name and
// rarity colour.
std::unique_ptr<Control> form_art(ScreenHost &host, std::string_view id, int64_t level, float px) {
    ResourceCache *art = host.tree() ? host.tree()->service<ResourceCache>() : nullptr;
    const std::string path = form_path(id, level, exists_in(art));
    // form_path does not check its base path, so the file is asked for here before a picture is
    // made of it; if it is absent, the drawn tile below takes over.
    if (art && !path.empty() && art->exists(path)) {
        auto picture = window_kit::_art(window_kit::Icon(path), px);
        picture->set_name("FamiliarArt");
        return picture;
    }
    // A drawn tile with the name, never an empty square.
    auto tile = std::make_unique<PanelContainer>("FamiliarArtPlaceholder");
    tile->set_custom_minimum_size({px, px});
    tile->set_mouse_filter(MouseFilter::Ignore);
    tile->set_h_size_flags(SizeFlags{Place::Center, false});
    const familiars::Content *c = host.session().game() ? &familiars::doc(*host.session().game()) : nullptr;
    const Color edge = c ? rim(*c, level) : window_kit::TILE_RIM;
    tile->add_theme_stylebox_override("panel", ui_kit::flat(edge.darkened(0.7f), edge, 2, 10));
    auto name =
        ui_kit::plain_label(*tile, c ? c->name(id) : std::string(id), ui_kit::FONT_BADGE, ui_kit::BONE);
    name->set_name("PlaceholderName");
    name->set_horizontal_alignment(TextAlign::Center);
    name->set_vertical_alignment(TextVAlign::Center);
    name->set_autowrap(TextWrap::WordSmart);
    name->set_auto_translate(AutoTranslate::Off);
    tile->add_child(std::move(name));
    return tile;
}

// Draws one copy, with `k` holding both id and level. A locked card hides name, stars and both
// badges and darkens the art to a silhouette, but it stays tappable: the slot page relies on this
// to answer with a hint. `on_tap` may be empty.
std::unique_ptr<Button> _card(ScreenHost &host, std::string_view k, int64_t count,
                              std::function<void()> on_tap, bool chosen, bool locked, bool equipped) {
    const familiars::Copy copy = familiars::parse(k);
    const familiars::Content *c = host.session().game() ? &familiars::doc(*host.session().game()) : nullptr;
    auto card = std::make_unique<Button>("FamiliarCard_" + std::string(k));
    card->set_custom_minimum_size(CARD_SIZE);
    card->set_h_size_flags(SizeFlags{Place::Center, false});
    // Locked wins over chosen, and chosen over the rarity colour. Without a game there is no
    // rarity to look up, so the rim is white.
    const Color edge = locked   ? Color::bytes(0x2a, 0x24, 0x20)
                       : chosen ? CHOSEN_RIM
                                : (c ? rim(*c, copy.level) : WHITE);
    const float width = chosen ? 4 : 2;
    // The same box is set for all five button states, so the rim that carries rarity and choice
    // does not change on hover, press or focus.
    for (const char *state : {"normal", "hover", "pressed", "disabled", "focus"})
        card->add_theme_stylebox_override(state,
                                          ui_kit::flat(Color::bytes(0x1a, 0x14, 0x10), edge, width, 8));
    card->set_meta("chosen", Value(chosen));
    card->set_meta("locked", Value(locked));

    auto column = std::make_unique<VBoxContainer>("CardColumn");
    column->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    column->set_mouse_filter(MouseFilter::Ignore);
    column->add_theme_constant_override("separation", 2);
    std::unique_ptr<Control> art = form_art(host, copy.id, copy.level, 84);
    if (locked)
        art->set_modulate(Color(0.08f, 0.07f, 0.1f, 1.0f));
    column->add_child(std::move(art));
    if (!locked)
        column->add_child(star_row(copy.level, 16));
    auto name = ui_kit::plain_label(*card, locked ? "?" : (c ? c->name(copy.id) : copy.id),
                                    ui_kit::FONT_BADGE, ui_kit::BONE);
    name->set_name("CardName");
    name->set_horizontal_alignment(TextAlign::Center);
    name->set_auto_translate(AutoTranslate::Off);
    name->set_clip_text(true);
    column->add_child(std::move(name));
    card->add_child(std::move(column));
    if (locked)
        card->tooltip = "Summon wraithkin.";
    // A single copy gets no number; the badge starts at "x2".
    if (count > 1 && !locked) {
        auto badge = ui_kit::plain_label(*card, fill("x%d", {count}), ui_kit::FONT_BADGE, WHITE);
        badge->set_name("CardCount");
        badge->set_anchors_and_offsets_preset(LayoutPreset::TopRight);
        badge->set_mouse_filter(MouseFilter::Ignore);
        card->add_child(std::move(badge));
    }
    if (equipped && !locked) {
        auto badge = ui_kit::plain_label(*card, "E", ui_kit::FONT_BADGE, ui_kit::GOLD);
        badge->set_name("CardEquipped");
        badge->set_anchors_and_offsets_preset(LayoutPreset::TopLeft);
        badge->set_mouse_filter(MouseFilter::Ignore);
        card->add_child(std::move(badge));
    }
    ScreenHost *h = &host;
    // The callback is moved into the handler, so the card carries it and the caller's widgets need
    // not outlive this call. The click sounds before on_tap because on_tap often rebuilds the page
    // that holds this card, and nothing of the card is used after it.
    card->pressed.connect([h, on_tap = std::move(on_tap)] {
        h->feedback().play_ui_cue("click");
        if (on_tap)
            on_tap();
    });
    return card;
}

// The order of the chips is a contract with the kin page, which colours index 3 as the element
// chip whenever the plan has an element. Hits, percent and range must therefore stay the first
// three, and the element the fourth. An empty list means that the trio cannot strike yet.
std::vector<std::string> strike_chips(const familiars::Content &c, const Dict &state) {
    const familiars::Trio trio = familiars::trio(c, state);
    if (!trio.ready)
        return {};
    std::vector<std::string> chips = {fill("%d HITS", {trio.plan.hits}),
                                      fill("%d%% ATK/HIT", {int64_t(trio.plan.percent)}),
                                      fill("RANGE %d", {int64_t(trio.plan.range)})};
    if (!trio.plan.element.empty())
        chips.push_back(ascii_case::upper(trio.plan.element));
    if (trio.full)
        chips.push_back(fill("FINISHER x%d", {int64_t(trio.finisher)}));
    // Rounded, not cut: a share of 0.29 times 100 is slightly under 29 in floating point, and a
    // plain cast would print 28.
    chips.push_back(fill("BOSS HP -%d%%", {int64_t(std::lround(familiars::boss_share(c, state) * 100.0))}));
    return chips;
}

// Each line pairs the value at this level with the value one level up. A key whose familiar has no
// slot or no column in the tables gives no lines, and the detail card then shows no stat rows.
std::vector<StatLine> stat_lines(const familiars::Content &c, std::string_view k, const Dict &state) {
    const familiars::Copy copy = familiars::parse(k);
    const std::string slot = familiars::slot_of(c, copy.id);
    const int col = c.column(copy.id);
    if (slot.empty() || col < 0)
        return {};
    const int64_t last = std::max<int64_t>(0, int64_t(c.skills.size()) - 1);
    const familiars::SkillRow &now = familiars::skill(c, copy.level);
    // Stops at the last row: with 21 rows the last index is 20, so a level 20 copy compares with
    // itself. Both values are then equal, and fam_detail shows no rise.
    const familiars::SkillRow &next = familiars::skill(c, std::min(copy.level + 1, last));
    const size_t i = size_t(col);
    // Uses the portrait's own caption, so the window and the battle HUD word a strike alike: 3
    // hits at 120 percent read "3×120%". `ready` is set by hand because this plan is made up for
    // display and does not come from the equipped set.
    auto caption = [](int64_t hits, double percent) {
        familiars::StrikePlan plan;
        plan.hits = hits;
        plan.percent = percent;
        plan.ready = true;
        return familiar_portrait::strike_caption(plan);
    };
    auto pct = [](double v) { return fill("%d%%", {int64_t(v)}); };
    std::vector<StatLine> lines;
    if (slot == familiars::ATTRIBUTE) {
        std::string label = copy.id;
        // Only the first letter is raised, so "fire" gives "Fire DMG". The cast matters because
        // toupper is undefined for negative char values.
        if (!label.empty())
            label[0] = char(std::toupper(static_cast<unsigned char>(label[0])));
        lines.push_back({fill("%s DMG", {label}), fill("+%d%%", {int64_t(now.attribute[i])}),
                         fill("+%d%%", {int64_t(next.attribute[i])})});
    } else if (slot == familiars::BATTLE) {
        lines.push_back({"Hits", std::to_string(now.hits[i]), std::to_string(next.hits[i])});
        const familiars::Equipped w = familiars::equipped(state, familiars::WEAPON);
        // A strike needs both a battle and a weapon familiar, so this line appears only when the
        // other one is equipped. That partner stays at its own level in both captions, and the
        // difference shows what raising this copy alone would bring.
        if (const int wc = c.column(w.id); !w.id.empty() && wc >= 0) {
            const double percent = familiars::skill(c, w.level).percent[size_t(wc)];
            lines.push_back({"Strike DMG", caption(now.hits[i], percent), caption(next.hits[i], percent)});
        }
    } else {
        lines.push_back(
            {"Range", std::to_string(int64_t(now.range[i])), std::to_string(int64_t(next.range[i]))});
        lines.push_back({"DMG / hit", pct(now.percent[i]), pct(next.percent[i])});
        const familiars::Equipped b = familiars::equipped(state, familiars::BATTLE);
        if (const int bc = c.column(b.id); !b.id.empty() && bc >= 0) {
            const int64_t hits = familiars::skill(c, b.level).hits[size_t(bc)];
            lines.push_back({"Strike DMG", caption(hits, now.percent[i]), caption(hits, next.percent[i])});
        }
    }
    return lines;
}

// An unknown slot gives "", which open_slot uses as its test for a valid slot name.
std::string_view slot_caption(std::string_view slot) {
    for (const auto &[id, caption] : SLOT_NAMES)
        if (id == slot)
            return caption;
    return "";
}

// The window's pages: kin, slot, summon, odds and combine. Each page opens as a page sheet of the one
// host window and is rebuilt whole after every change.
namespace {

namespace fm = familiars;
namespace wk = window_kit;

constexpr std::string_view FAM_MEMORY_MARK = "familiars_memory";
constexpr Color FAM_CHIP_VIOLET = Color::bytes(0x9a, 0x7a, 0xc4);
constexpr Color FAM_DARK_TILE = Color::bytes(0x16, 0x11, 0x0d);
constexpr std::string_view FAM_AD_PLACEMENT = "familiar_summon";
constexpr std::string_view FAM_AD_FAMILY = "familiar";

std::string fam_short(double v) {
    return BigNumber::short_text(v);
}

// A negative stored amount reads as 0, here and in the two readers below, so price checks and
// count badges do not work with a negative number.
int64_t fam_soul(const Dict &state) {
    return std::max<int64_t>(0, json::whole(json::rec(state, fm::KEY), "soul"));
}

int64_t fam_diamonds(const Dict &state) {
    return std::max<int64_t>(0, json::whole(json::rec(state, "wallets"), "diamond"));
}

int64_t fam_owned(const Dict &state, std::string_view k) {
    return std::max<int64_t>(0, json::whole(json::rec(json::rec(state, fm::KEY), "owned"), k));
}

// Compares whole keys, level included, so a level 3 copy does not count as equipped while a level
// 4 copy of the same familiar is in the slot.
bool fam_equipped_anywhere(const Dict &state, std::string_view k) {
    const Dict &slots = json::rec(json::rec(state, fm::KEY), "equipped");
    return std::any_of(fm::SLOTS.begin(), fm::SLOTS.end(),
                       [&](std::string_view slot) { return json::text(slots, slot) == k; });
}

// The owned keys of a slot, highest level first, then by key.
std::vector<std::string> fam_owned_keys(const fm::Content &c, const Dict &state, std::string_view slot) {
    // Entries with a count below 1 are skipped, since a key can remain in the save after its last
    // copy is gone. Keys that the current content does not know are dropped too, before anything
    // looks up their slot.
    std::vector<std::string> keys;
    const Dict &owned = json::rec(json::rec(state, fm::KEY), "owned");
    for (const auto &entry : owned) {
        const std::string k(entry.key());
        if (json::whole(owned, k) < 1)
            continue;
        if (fm::valid_key(c, k) && fm::slot_of(c, fm::parse(k).id) == slot)
            keys.push_back(k);
    }
    // The key decides between equal levels, so the order is total and the cards do not change
    // places from one rebuild to the next.
    std::sort(keys.begin(), keys.end(), [](const std::string &a, const std::string &b) {
        const int64_t la = fm::parse(a).level, lb = fm::parse(b).level;
        return la != lb ? la > lb : a < b;
    });
    return keys;
}

// Columns of cards that fit the window's width, at most `want`.
int fam_columns(const ScreenHost &host, int want) {
    // The 8 added to the card width in the division is the grid's horizontal gap from fam_grid,
    // and the two must change together. The clamp gives at least one column even when a card is
    // wider than the room.
    const float room = std::max(200.0f, host.size().x - 2 * wk::SHEET_SIDE - 24);
    return std::clamp(int(room / (CARD_SIZE.x + 8)), 1, want);
}

std::unique_ptr<GridContainer> fam_grid(const ScreenHost &host, const std::string &name, int want) {
    auto grid = std::make_unique<GridContainer>(name);
    grid->set_columns(fam_columns(host, want));
    grid->add_theme_constant_override("h_separation", 8);
    grid->add_theme_constant_override("v_separation", 8);
    grid->set_h_size_flags(SizeFlags{Place::Center, false});
    return grid;
}

std::unique_ptr<Label> fam_text(ScreenHost &host, const std::string &text, int size, Color color,
                                const std::string &name, bool translate = true) {
    auto label = widgets::label(host.kit(), text, size, color);
    label->set_name(name);
    label->set_horizontal_alignment(TextAlign::Center);
    label->set_autowrap(TextWrap::WordSmart);
    if (!translate)
        label->set_auto_translate(AutoTranslate::Off);
    return label;
}

std::unique_ptr<Label> fam_filled(ScreenHost &host, const std::string &pattern, std::vector<FormatArg> values,
                                  int size, Color color, const std::string &name) {
    auto label = ui_kit::filled_label(host, pattern, std::move(values), size, color);
    label->set_name(name);
    label->set_horizontal_alignment(TextAlign::Center);
    label->set_autowrap(TextWrap::WordSmart);
    return label;
}

// The soul wallet in the header; a tap on it explains Wraith Soul.
void fam_soul_wallet(ScreenHost &host, const Dict &state) {
    // The wallet can be null, and then there is nothing to hang the explanation on.
    if (HBoxContainer *wallet = wk::header_wallet(host, wk::Icon(SOUL_ICON), double(fam_soul(state)),
                                                  "Wraith Soul", "FamiliarSoul"))
        wk::tip(*wallet, wk::Icon(SOUL_ICON), "Wraith Soul", "Spent when wraithkin combine.");
}

// An empty dark tile, where a picture will stand.
std::unique_ptr<Control> fam_dark_tile(float px, const std::string &name) {
    auto tile = std::make_unique<PanelContainer>(name);
    tile->set_custom_minimum_size({px, px});
    tile->set_mouse_filter(MouseFilter::Ignore);
    tile->add_theme_stylebox_override("panel", ui_kit::flat(FAM_DARK_TILE, wk::CELL_EDGE, 2, 8));
    return tile;
}

// A picture framed in its rarity colour.
std::unique_ptr<Control> fam_framed(ScreenHost &host, std::string_view id, int64_t level, float px,
                                    const std::string &name) {
    // Needs a loaded game, unlike form_art, because the rim colour comes from the game's content.
    // The pages that call it have been through that check.
    const fm::Content &c = fm::doc(*host.session().game());
    auto frame = std::make_unique<PanelContainer>(name);
    frame->set_mouse_filter(MouseFilter::Ignore);
    frame->add_theme_stylebox_override("panel", ui_kit::flat(FAM_DARK_TILE, rim(c, level), 2, 8));
    frame->add_child(form_art(host, id, level, px));
    frame->set_meta("key", Value(fm::key(id, level)));
    return frame;
}

// Opens one page of the window: a page sheet titled `title`; answers the body and the page bar's row.
struct FamPage {
    VBoxContainer *box = nullptr;
    HBoxContainer *actions = nullptr;
};
FamPage fam_page(ScreenHost &host, const std::string &title, const std::string &name, bool back_to_kin) {
    FamPage page;
    // A null box means that the window did not open. Each page tests for it and returns before
    // adding anything; `actions` is tested separately, where the buttons go in.
    page.box = wk::window(host, title, name);
    if (!page.box)
        return page;
    page.box->add_theme_constant_override("separation", wk::LIST_GAP);
    page.actions = wk::page_sheet(host);
    if (back_to_kin) {
        ScreenHost *h = &host;
        // Goes back through open_tab and not straight to the kin page, so the memory records the
        // change too and a later show does not reopen the page just left.
        host.modals().set_modal_back([h] { open_tab(*h, "kin"); });
    }
    return page;
}

// The page functions dereference the game without a test of their own, so show and odds ask this
// first. A game whose state is still empty counts as not ready.
bool fam_ready(ScreenHost &host) {
    GameState *game = host.session().game();
    return game && !game->state().empty();
}

void fam_kin_page(ScreenHost &host);
void fam_slot_page(ScreenHost &host, const std::string &slot);
void fam_summon_page(ScreenHost &host);
void fam_combine_page(ScreenHost &host);

// Free advert summons of the family left today.
int64_t fam_free_left(ScreenHost &host) {
    GameState *game = host.session().game();
    return game ? ad_summons::family_left(*game, FAM_AD_FAMILY) : 0;
}

// Kin page.

void fam_kin_page(ScreenHost &host) {
    GameState *game = host.session().game();
    const fm::Content &c = fm::doc(*game);
    const Dict &state = game->state();
    FamPage page = fam_page(host, "WRAITHKIN", WINDOW_NAME, false);
    if (!page.box)
        return;
    VBoxContainer &box = *page.box;
    box.set_meta("familiar_page", Value("kin"));
    fam_soul_wallet(host, state);

    // The circle with the fused figure standing on it.
    const float figure = std::min(240.0f, (host.size().x - 80) / 1.5f);
    // The fused figure is 1.5 times as wide as it is high, hence the division above. A host 320
    // wide gives a figure of (320 - 80) / 1.5 = 160 and a stage of 240 by 180; from 440 up the
    // figure stays at 240.
    auto *stage = box.make_child<Control>("FamiliarCircle");
    stage->set_custom_minimum_size({figure * 1.5f, figure + 20});
    stage->set_h_size_flags(SizeFlags{Place::Center, false});
    stage->set_mouse_filter(MouseFilter::Ignore);
    if (TextureRef circle = wk::_tex(host, wk::Icon(CIRCLE_ART))) {
        auto *art = stage->make_child<TextureRect>("FamiliarCircleArt");
        art->set_texture(std::move(circle));
        art->set_ignore_texture_size(true);
        art->set_stretch_mode(StretchMode::KeepAspectCentered);
        art->set_mouse_filter(MouseFilter::Ignore);
        art->set_anchors(Sides(0, 0.55f, 1, 1));
        art->set_offsets(Sides(0, 0, 0, 0));
    }
    ResourceCache *cache = host.tree() ? host.tree()->service<ResourceCache>() : nullptr;
    if (std::unique_ptr<Control> fused = fused_preview(state, figure, cache)) {
        fused->set_position({0, 0});
        stage->add_child(std::move(fused));
    }

    if (const std::string prime = fm::prime_name(c, state); !prime.empty())
        box.add_child(fam_text(host, prime, ui_kit::FONT_HEADER, ui_kit::GOLD, "FamiliarPrimeName", false));

    auto slots = fam_grid(host, "FamiliarSlots", 3);
    ScreenHost *h = &host;
    for (std::string_view slot_view : fm::SLOTS) {
        const std::string slot(slot_view);
        auto column = std::make_unique<VBoxContainer>("FamiliarSlot_" + slot);
        column->set_mouse_filter(MouseFilter::Ignore);
        column->add_child(fam_text(host, std::string(slot_caption(slot)), ui_kit::FONT_SMALL, ui_kit::MUTED,
                                   "SlotCaption"));
        const fm::Equipped e = fm::equipped(state, slot);
        if (!e.id.empty()) {
            const std::string k = fm::key(e.id, e.level);
            column->add_child(_card(
                host, k, fam_owned(state, k),
                [h, k, slot] {
                    // The selection is stored before open_slot, which reads the memory back,
                    // changes slot and tab, and rebuilds at once. In the other order the new page
                    // would still show the old selection.
                    Memory m = memory(*h);
                    m.selected = k;
                    remember(*h, m);
                    open_slot(*h, slot);
                },
                false, false, true));
        } else {
            auto add = widgets::small_button(
                host.kit(), "+", [h, slot] { open_slot(*h, slot); }, false, CARD_SIZE.x, CARD_SIZE.y);
            add->set_name("FamiliarSlotAdd_" + slot);
            column->add_child(std::move(add));
        }
        slots->add_child(std::move(column));
    }
    box.add_child(std::move(slots));

    const std::vector<std::string> chips = strike_chips(c, state);
    if (chips.empty()) {
        box.add_child(fam_text(host, "Equip a battle and a weapon wraithkin.", ui_kit::FONT_BODY,
                               ui_kit::MUTED, "StrikeNone"));
    } else {
        auto grid = std::make_unique<GridContainer>("StrikeChips");
        grid->set_columns(host.size().x >= 560 ? 3 : 2);
        grid->add_theme_constant_override("h_separation", 8);
        grid->add_theme_constant_override("v_separation", 8);
        grid->set_h_size_flags(SizeFlags{Place::Center, false});
        const fm::Trio trio = fm::trio(c, state);
        for (size_t i = 0; i < chips.size(); ++i) {
            Color color = FAM_CHIP_VIOLET;
            if (chips[i].starts_with("FINISHER"))
                color = ui_kit::GOLD;
            else if (i == 3 && !trio.plan.element.empty())
                color = element_tint(trio.plan.element);
            auto chip = wk::chip(host, chips[i], color);
            chip->set_name("StrikeChip" + std::to_string(i + 1));
            grid->add_child(std::move(chip));
        }
        box.add_child(std::move(grid));
    }

    auto doors = std::make_unique<GridContainer>("FamiliarDoors");
    doors->set_columns(host.size().x >= 640 ? 4 : 2);
    doors->add_theme_constant_override("h_separation", 8);
    doors->add_theme_constant_override("v_separation", 8);
    doors->set_h_size_flags(SizeFlags{Place::Center, false});
    const std::pair<const char *, void (*)(ScreenHost &)> DOORS[] = {{"KINSHIP", familiar_extras_ui::mastery},
                                                                     {"OSSUARY", familiar_extras_ui::altar},
                                                                     {"CRYPT", familiar_extras_ui::sanctuary},
                                                                     {"COVENS", familiar_extras_ui::presets}};
    for (const auto &[caption, open] : DOORS) {
        // The handler copies the function pointer, because DOORS is local to this call and is gone
        // by the time a door is tapped.
        auto door = widgets::small_button(
            host.kit(), caption, [h, open = open] { open(*h); }, false, 140, 56);
        door->set_name(std::string("FamiliarDoor_") + caption);
        doors->add_child(std::move(door));
    }
    box.add_child(std::move(doors));

    if (page.actions) {
        auto combine = widgets::small_button(
            host.kit(), "COMBINE", [h] { open_tab(*h, "combine"); }, false);
        combine->set_name("FamiliarCombineTab");
        page.actions->add_child(std::move(combine));
        auto summon = widgets::small_button(
            host.kit(), "SUMMON", [h] { open_tab(*h, "summon"); }, true);
        summon->set_name("FamiliarSummonTab");
        // add hands back a plain pointer to the button it now owns, which the red dot needs
        // because `summon` has been moved from.
        Button *shown = page.actions->add(std::move(summon));
        if (fam_free_left(host) > 0)
            ui_kit::red_dot(*shown);
    }
}

// Slot page.

int64_t fam_spare(const Dict &state, std::string_view k) {
    // Copies free to be spent: with 3 owned and 1 reserved, 2 are spare. The floor covers a
    // reservation larger than the number owned.
    return std::max<int64_t>(0, fam_owned(state, k) - fm::reserved(state, k));
}

void fam_detail(ScreenHost &host, VBoxContainer &box, HBoxContainer *actions, const std::string &k) {
    GameState *game = host.session().game();
    const fm::Content &c = fm::doc(*game);
    const Dict &state = game->state();
    const fm::Copy copy = fm::parse(k);
    const Color color = rim(c, copy.level);
    auto card = wk::row_card();
    card->set_name("FamiliarDetail");
    card->set_meta("key", Value(k));
    auto *column = card->make_child<VBoxContainer>("DetailColumn");
    column->set_mouse_filter(MouseFilter::Ignore);
    auto *line = column->make_child<HBoxContainer>("DetailLine");
    line->set_mouse_filter(MouseFilter::Ignore);
    line->add_theme_constant_override("separation", 12);
    line->add_child(fam_framed(host, copy.id, copy.level, 96, "DetailArt"));
    auto *info = line->make_child<VBoxContainer>("DetailInfo");
    info->set_h_size_flags(SizeFlags{Place::Fill, true});
    info->set_mouse_filter(MouseFilter::Ignore);
    auto name = fam_text(host, c.name(copy.id), ui_kit::FONT_HEADER, color, "DetailName", false);
    name->set_horizontal_alignment(TextAlign::Left);
    info->add_child(std::move(name));
    auto stars = star_row(copy.level, 18);
    stars->set_h_size_flags(SizeFlags{Place::Begin, false});
    info->add_child(std::move(stars));
    auto *tags = info->make_child<HBoxContainer>("DetailTags");
    tags->set_mouse_filter(MouseFilter::Ignore);
    auto slot_chip = wk::chip(host, std::string(slot_caption(fm::slot_of(c, copy.id))), color);
    slot_chip->set_name("DetailSlotChip");
    tags->add_child(std::move(slot_chip));
    auto rarity_chip = wk::chip(host, std::string(skill_rarity::display(rarity(c, copy.level))), color);
    rarity_chip->set_name("DetailRarityChip");
    tags->add_child(std::move(rarity_chip));

    // Levels count from 0, so with 21 levels the last is 20. There the rise is left out even if
    // the next value should differ.
    const bool last = copy.level + 1 >= c.level_count();
    int row_index = 0;
    for (const StatLine &stat : stat_lines(c, k, state)) {
        auto *row = column->make_child<HBoxContainer>("DetailStat" + std::to_string(++row_index));
        row->set_mouse_filter(MouseFilter::Ignore);
        auto label = widgets::label(host.kit(), stat.label, ui_kit::FONT_BODY, ui_kit::MUTED);
        label->set_name("StatLabel");
        label->set_h_size_flags(SizeFlags{Place::Fill, true});
        row->add_child(std::move(label));
        wk::value_cells(*row, stat.now, !last && stat.next != stat.now ? stat.next : std::string());
    }

    ScreenHost *h = &host;
    // The range test guards the index into c.levels. A level outside the table gives 0, which
    // hides the quote and the COMBINE button just like a level that cannot be upgraded.
    const double up =
        copy.level >= 0 && copy.level < c.level_count() ? c.levels[size_t(copy.level)].upgrade_prob : 0;
    if (up > 0) {
        const int64_t spare = fam_spare(state, k);
        // At least 1 even with nothing spare, so the card still quotes the chance of a single
        // copy. The upper limit is what one combine can take, so max_material must be 1 or more
        // for the clamp to be valid.
        const int64_t n = std::clamp<int64_t>(spare, 1, c.max_material);
        // The chance grows with each copy: an upgrade_prob of 15 with 3 spare copies quotes 45.
        // min_prob lifts small results and 100 is the ceiling.
        const double chance = std::clamp(std::max(c.min_prob, up * double(n)), 0.0, 100.0);
        auto *prices = column->make_child<HBoxContainer>("DetailCombineQuote");
        prices->set_alignment(BoxAlign::Center);
        prices->set_mouse_filter(MouseFilter::Ignore);
        auto chance_chip = wk::reward_chip(host, wk::Icon(STAR_ICON), fill("%d%%", {int64_t(chance)}));
        chance_chip->set_name("DetailChance");
        prices->add_child(std::move(chance_chip));
        const int64_t cost = c.levels[size_t(copy.level)].soul_cost;
        if (cost > 0) {
            auto cost_chip =
                wk::reward_chip(host, wk::Icon(SOUL_ICON), fam_short(double(cost)), fam_soul(state) < cost);
            cost_chip->set_name("DetailSoulCost");
            prices->add_child(std::move(cost_chip));
        }
        if (actions) {
            auto combine = widgets::small_button(
                host.kit(), "COMBINE",
                [h, k] {
                    GameState *g = h->session().game();
                    if (!g)
                        return;
                    const fm::Content &doc = fm::doc(*g);
                    // Counted again at the tap rather than taken from `spare`, which describes the
                    // state at the time the page was built.
                    const int64_t left = fam_spare(g->state(), k);
                    if (left <= 0) {
                        h->feedback()._toast_answer("Not enough spare wraithkin.");
                        return;
                    }
                    Memory m = memory(*h);
                    // Replaces any earlier picks with as many copies of this key as one combine
                    // allows, so the combine page opens already filled: 7 spare with a maximum of
                    // 5 gives 5 picks.
                    m.picks.assign(size_t(std::min(left, doc.max_material)), k);
                    remember(*h, m);
                    open_tab(*h, "combine");
                },
                spare > 0);
            combine->set_name("DetailCombine");
            // Dimmed but not disabled, so a tap still reaches the handler and gets the reason as a
            // toast.
            if (spare <= 0)
                combine->set_modulate(Color(1, 1, 1, wk::CHIP_DIM));
            actions->add_child(std::move(combine));
        }
    }
    if (actions) {
        const bool on = fam_equipped_anywhere(state, k);
        auto equip = widgets::small_button(
            host.kit(), on ? "EQUIPPED" : "EQUIP",
            [h, k] {
                GameState *g = h->session().game();
                if (!g)
                    return;
                const Dict result = fm::equip(*g, k);
                const bool ok = json::flag(result, "ok");
                h->feedback().play_ui_cue(ok ? "upgrade" : "error");
                h->feedback()._toast_message(json::text(result, "message"));
                // Rebuilds whichever page the memory names, so the badges and the EQUIP button are
                // drawn from the changed state.
                show(*h);
            },
            !on);
        equip->set_name("DetailEquip");
        equip->set_disabled(on);
        if (on) {
            auto mark = wk::glyph(wk::Glyph::Check, 22, ui_kit::GREEN);
            mark->set_anchors_and_offsets_preset(LayoutPreset::TopLeft);
            equip->add_child(std::move(mark));
        }
        actions->add_child(std::move(equip));
    }
    box.add_child(std::move(card));
}

void fam_slot_page(ScreenHost &host, const std::string &slot) {
    GameState *game = host.session().game();
    const fm::Content &c = fm::doc(*game);
    const Dict &state = game->state();
    Memory m = memory(host);
    // A selection used up in a combine, or of another slot, gives way to the equipped copy.
    if (m.selected.empty() || fam_owned(state, m.selected) < 1 ||
        fm::slot_of(c, fm::parse(m.selected).id) != slot) {
        const fm::Equipped e = fm::equipped(state, slot);
        // Stays empty when the slot has nothing equipped; the page then shows no detail card, only
        // the grids. The result is stored right away so that other pages do not pick up the
        // outdated key.
        m.selected = e.id.empty() ? std::string() : fm::key(e.id, e.level);
        remember(host, m);
    }
    FamPage page = fam_page(host, "WRAITHKIN", WINDOW_NAME, true);
    if (!page.box)
        return;
    VBoxContainer &box = *page.box;
    box.set_meta("familiar_page", Value("slot:" + slot));
    fam_soul_wallet(host, state);
    box.add_child(
        fam_text(host, std::string(slot_caption(slot)), ui_kit::FONT_HEADER, ui_kit::GOLD, "SlotTitle"));
    if (!m.selected.empty())
        fam_detail(host, box, page.actions, m.selected);

    ScreenHost *h = &host;
    // Captures the slot by value because the lambda is copied into the cards and outlives this
    // call. It opens the slot page directly, since the tab and the slot in memory do not change.
    auto select = [h, slot](const std::string &k) {
        Memory mm = memory(*h);
        mm.selected = k;
        remember(*h, mm);
        fam_slot_page(*h, slot);
    };
    // The position in SLOTS is also the index into c.slots, so both must list the slots in the
    // same order. An unknown slot gives SLOTS.size(), which the range test below turns into an
    // empty grid.
    const int s = int(std::find(fm::SLOTS.begin(), fm::SLOTS.end(), slot) - fm::SLOTS.begin());
    const fm::Equipped equipped = fm::equipped(state, slot);
    const std::vector<std::string> owned = fam_owned_keys(c, state, slot);
    auto kinds = fam_grid(host, "FamiliarKinds", 5);
    if (s >= 0 && s < int(fm::SLOTS.size()))
        for (const std::string &id : c.slots[size_t(s)]) {
            // One card stands for a familiar at all its levels: three copies at level 0 and one at
            // level 4 give best 4 and copies 4. If best is still -1 after the loop, none is owned
            // and the card is locked.
            int64_t best = -1, copies = 0;
            for (const std::string &k : owned)
                if (fm::parse(k).id == id) {
                    best = std::max(best, fm::parse(k).level);
                    copies += fam_owned(state, k);
                }
            const bool locked = best < 0;
            // The equipped level goes before the best one, so a familiar equipped at level 2 shows
            // level 2 even if a level 4 copy is owned. The higher copy can still be reached in the
            // "Owned" grid below. A locked familiar is drawn from its level 0 picture.
            const std::string k =
                equipped.id == id ? fm::key(id, equipped.level) : fm::key(id, std::max<int64_t>(0, best));
            auto on_tap =
                locked ? std::function<void()>([h] { h->feedback()._toast_answer("Summon wraithkin."); })
                       : std::function<void()>([select, k] { select(k); });
            kinds->add_child(_card(host, k, copies, on_tap, !locked && k == m.selected, locked,
                                   !locked && fam_equipped_anywhere(state, k)));
        }
    box.add_child(std::move(kinds));
    // With a single owned key this grid would only repeat a card from the grid above.
    if (owned.size() > 1) {
        wk::section_header(box, "Owned");
        auto grid = fam_grid(host, "FamiliarOwned", 5);
        for (const std::string &k : owned)
            grid->add_child(_card(
                host, k, fam_owned(state, k), [select, k] { select(k); }, k == m.selected, false,
                fam_equipped_anywhere(state, k)));
        box.add_child(std::move(grid));
    }
}

// Summon page.

void fam_go(ScreenHost &host, int64_t count) {
    GameState *game = host.session().game();
    if (!game)
        return;
    // On failure the summon page is opened again, because this also runs from the repeat buttons
    // of the reveal, where that page is not the one in front. On success the HUD is refreshed
    // before the reveal covers it.
    const Dict result = fm::summon(*game, count);
    if (!json::flag(result, "ok")) {
        host.feedback().play_ui_cue("error");
        host.feedback()._toast_answer(json::text(result, "message"));
        fam_summon_page(host);
        return;
    }
    host.session()._update_hud();
    std::vector<std::string> got;
    for (const Value &v : json::list(result, "got"))
        if (v.is_string())
            got.emplace_back(v.get_string());
    _results(host, got);
}

void fam_free_summon(ScreenHost &host) {
    GameState *game = host.session().game();
    if (!game || fam_free_left(host) <= 0)
        return;
    // The callback captures nothing and receives the host from the advert code, so no pointer or
    // reference taken before the advert is used after it. The game is fetched again inside.
    advert_summon_button::play(host, FAM_AD_PLACEMENT, [](ScreenHost &h) {
        const Dict result = ad_summons::family(*h.session().game(), FAM_AD_FAMILY,
                                               [](GameState &g) { return fm::summon(g, 1, true); });
        if (!json::flag(result, "ok")) {
            h.feedback().play_ui_cue("error");
            h.feedback()._toast_answer(json::text(result, "message"));
            return;
        }
        h.session()._update_hud();
        std::vector<std::string> got;
        for (const Value &v : json::list(result, "got"))
            if (v.is_string())
                got.emplace_back(v.get_string());
        _results(h, got);
    });
}

void fam_summon_page(ScreenHost &host) {
    GameState *game = host.session().game();
    const fm::Content &c = fm::doc(*game);
    const Dict &state = game->state();
    FamPage page = fam_page(host, "SUMMON", "FamiliarSummonPage", true);
    if (!page.box)
        return;
    VBoxContainer &box = *page.box;
    wk::header_wallet(host, wk::Icon(DIAMOND), double(fam_diamonds(state)), "Diamonds", "FamiliarDiamonds");

    scene_art::framed(host, box, "FamiliarBanner", 260, BANNER_ART, "FamiliarBannerArt");
    auto *samples = box.make_child<HBoxContainer>("FamiliarSamples");
    samples->set_alignment(BoxAlign::Center);
    samples->set_mouse_filter(MouseFilter::Ignore);
    for (const char *id : {"fire", "shaman", "scythe"})
        samples->add_child(form_art(host, id, 0, 96));

    const Dict &record = json::rec(state, fm::KEY);
    const int64_t counter = std::max<int64_t>(0, json::whole(record, "bonus"));
    auto *pity = box.make_child<HBoxContainer>("FamiliarPity");
    pity->set_mouse_filter(MouseFilter::Ignore);
    pity->add_theme_constant_override("separation", 8);
    auto star = wk::icon_tile(host, wk::Icon(STAR_ICON), wk::TILE_RIM, 56, std::to_string(c.bonus_level));
    star->set_name("PityStar");
    pity->add_child(std::move(star));
    // The range of the bar is at least 1, so a bonus_need of 0 gives it no zero length; the text
    // beside it prints the raw numbers.
    auto bar = wk::value_bar(host, double(counter), double(std::max<int64_t>(1, c.bonus_need)), wk::BAR_FILL,
                             fill("%d / %d", {counter, c.bonus_need}));
    bar->set_name("PityBar");
    bar->set_h_size_flags(SizeFlags{Place::Fill, true});
    bar->set_v_size_flags(SizeFlags{Place::Center, false});
    pity->add_child(std::move(bar));
    ScreenHost *h = &host;
    auto odds_button = widgets::small_button(
        host.kit(), "%", [h] { odds(*h); }, false, 56, 56);
    odds_button->set_name("FamiliarOddsButton");
    odds_button->set_auto_translate(AutoTranslate::Off);
    odds_button->tooltip = "PROBABILITIES";
    pity->add_child(std::move(odds_button));

    advert_summon_button::add(host, box,
                              {.name = "FamiliarFreeSummon",
                               .badge_name = "FamiliarAdBadge",
                               .placement = std::string(FAM_AD_PLACEMENT),
                               .left = fam_free_left(host),
                               .daily = ad_summons::FAMILY_DAILY,
                               .tap = [h] { fam_free_summon(*h); }});

    if (page.actions)
        for (int64_t n : {int64_t(1), int64_t(11)}) {
            const int64_t cost = price(c, n);
            const bool short_of = fam_diamonds(state) < cost;
            // The larger summon is highlighted only while it can be paid for. If it cannot, the
            // code below dims the button and reddens its price, and a tap still goes to fam_go,
            // which shows the refusal.
            auto button = wk::price_button(
                host, fill("SUMMON x%d", {n}), wk::Icon(DIAMOND), fam_short(double(cost)),
                [h, n] { fam_go(*h, n); }, n == 11 && !short_of, "FamiliarSummon" + std::to_string(n), false,
                200, 80);
            if (short_of) {
                button->set_modulate(Color(1, 1, 1, 0.75f));
                if (auto *amount = dynamic_cast<Label *>(button->find("PriceAmount")))
                    amount->set_font_color(ui_kit::RED);
            }
            page.actions->add_child(std::move(button));
        }
}

// Odds sheet.

void fam_odds_sheet(ScreenHost &host) {
    GameState *game = host.session().game();
    const fm::Content &c = fm::doc(*game);
    FamPage page = fam_page(host, "PROBABILITIES", "FamiliarOddsSheet", false);
    if (!page.box)
        return;
    ScreenHost *h = &host;
    // The odds are reached from the summon page, so back leads there. That is why fam_page is
    // called with false and the back action is set here.
    host.modals().set_modal_back([h] { open_tab(*h, "summon"); });
    VBoxContainer &box = *page.box;
    auto grid = fam_grid(host, "FamiliarOdds", 5);
    // One familiar stands for each level, since the odds depend on the level alone. The content
    // must have at least one familiar in its first slot.
    const std::string first = c.slots[0][0];
    for (const fm::LevelRow &row : c.levels) {
        // Levels with no weight cannot be drawn directly and get no cell. The other weights are
        // printed as percentages just as they stand, without dividing by their sum.
        if (row.gacha <= 0)
            continue;
        const Color color = rim(c, row.level);
        auto cell = std::make_unique<VBoxContainer>("OddsCell_" + std::to_string(row.level));
        cell->set_custom_minimum_size({CARD_SIZE.x, 0});
        cell->tooltip = std::string(skill_rarity::display(rarity(c, row.level)));
        cell->add_child(fam_framed(host, first, row.level, 72, "OddsArt"));
        cell->add_child(star_row(row.level, 12));
        auto weight = fam_text(host, trimmed_decimal(row.gacha, 2) + "%", ui_kit::FONT_BODY, color,
                               "OddsWeight", false);
        cell->add_child(std::move(weight));
        grid->add_child(std::move(cell));
    }
    box.add_child(std::move(grid));
    const int64_t counter = std::max<int64_t>(0, json::whole(json::rec(game->state(), fm::KEY), "bonus"));
    box.add_child(fam_filled(host, "Bonus: random %d-star wraithkin  %d / %d",
                             {c.bonus_level, counter, c.bonus_need}, ui_kit::FONT_BODY, ui_kit::MUTED,
                             "OddsBonus"));
}

// Combine page.

std::string fam_quote_reason(const Dict &quote) {
    // The last text covers an absent or unknown reason as well as an empty pick list, so each
    // failed quote has something to say.
    const std::string reason = json::text(quote, "reason");
    return reason == "group"    ? "Choose wraithkin of one kind."
           : reason == "level"  ? "Choose wraithkin of one level."
           : reason == "soul"   ? "More Wraith Soul needed."
           : reason == "copies" ? "Not enough spare wraithkin."
           : reason == "max"    ? "This level cannot rise further."
                                : "Choose wraithkin to combine.";
}

void fam_combine_page(ScreenHost &host) {
    GameState *game = host.session().game();
    const fm::Content &c = fm::doc(*game);
    const Dict &state = game->state();
    FamPage page = fam_page(host, "COMBINE", "FamiliarCombinePage", true);
    if (!page.box)
        return;
    VBoxContainer &box = *page.box;
    fam_soul_wallet(host, state);
    Memory m = memory(host);
    ScreenHost *h = &host;

    auto *flow = box.make_child<HBoxContainer>("CombineFlow");
    flow->set_alignment(BoxAlign::Center);
    flow->set_mouse_filter(MouseFilter::Ignore);
    flow->add_theme_constant_override("separation", 16);
    if (m.picks.empty()) {
        flow->add_child(fam_dark_tile(96, "CombineInput"));
        flow->add_child(fam_text(host, "→", ui_kit::FONT_HEADER, ui_kit::GOLD, "CombineArrow", false));
        flow->add_child(fam_dark_tile(96, "CombineOutput"));
    } else {
        const fm::Copy in = fm::parse(m.picks.front());
        // Previews the result of a successful combine, judged by the first pick. At the top the
        // level stays put: with 21 levels, level 20 shows level 20 again.
        const int64_t out_level = std::min(in.level + 1, std::max<int64_t>(0, c.level_count() - 1));
        flow->add_child(fam_framed(host, in.id, in.level, 96, "CombineInput"));
        flow->add_child(fam_text(host, "→", ui_kit::FONT_HEADER, ui_kit::GOLD, "CombineArrow", false));
        flow->add_child(fam_framed(host, in.id, out_level, 96, "CombineOutput"));
    }

    auto *materials = box.make_child<HBoxContainer>("CombineMaterials");
    materials->set_alignment(BoxAlign::Center);
    materials->set_mouse_filter(MouseFilter::Ignore);
    // Shares the host's width among the places: at 480 wide with 5 places each picture gets (480 -
    // 80) / 5 - 16 = 64. The buttons add 8 for their frame, so five take 360 and leave room for
    // the gaps.
    const float place_px =
        std::min(96.0f, (host.size().x - 80) / float(std::max<int64_t>(1, c.max_material)) - 16);
    for (int64_t i = 0; i < c.max_material; ++i) {
        const std::string name = "CombinePlace" + std::to_string(i + 1);
        if (size_t(i) < m.picks.size()) {
            const fm::Copy pick = fm::parse(m.picks[size_t(i)]);
            auto button = std::make_unique<Button>(name);
            button->set_custom_minimum_size({place_px + 8, place_px + 8});
            for (const char *state_name : {"normal", "hover", "pressed", "disabled", "focus"})
                button->add_theme_stylebox_override(state_name,
                                                    ui_kit::flat(FAM_DARK_TILE, rim(c, pick.level), 2, 8));
            auto art = form_art(host, pick.id, pick.level, place_px);
            art->set_anchors_and_offsets_preset(LayoutPreset::Center);
            button->add_child(std::move(art));
            button->set_meta("key", Value(m.picks[size_t(i)]));
            // Removes by place and not by key, since several places can hold the same key; the
            // later picks move up by one. The memory is read again at the tap, so the index is
            // checked against its present length.
            button->pressed.connect([h, i] {
                Memory mm = memory(*h);
                if (size_t(i) < mm.picks.size())
                    mm.picks.erase(mm.picks.begin() + i);
                remember(*h, mm);
                fam_combine_page(*h);
            });
            materials->add_child(std::move(button));
        } else {
            materials->add_child(fam_dark_tile(place_px + 8, name));
        }
    }
    box.add_child(fam_filled(host, "Select up to %d wraithkin of one level.", {c.max_material},
                             ui_kit::FONT_BODY, ui_kit::MUTED, "CombineHint"));

    bool any = false;
    for (std::string_view slot : fm::SLOTS) {
        const std::vector<std::string> keys = fam_owned_keys(c, state, slot);
        if (keys.empty())
            continue;
        any = true;
        wk::section_header(box, std::string(slot_caption(slot)));
        auto grid = fam_grid(host, "CombineGrid_" + std::string(slot), 5);
        for (const std::string &k : keys) {
            const int64_t picked = std::count(m.picks.begin(), m.picks.end(), k);
            grid->add_child(_card(
                host, k, fam_owned(state, k),
                [h, k] {
                    GameState *g = h->session().game();
                    if (!g)
                        return;
                    Memory mm = memory(*h);
                    // Picked copies stay in the owned count until the combine runs, so they are
                    // subtracted here. With 4 owned, 1 reserved and 3 already picked, 4 - 1 - 3 =
                    // 0 and the tap is refused.
                    const int64_t taken = std::count(mm.picks.begin(), mm.picks.end(), k);
                    if (fam_spare(g->state(), k) - taken <= 0) {
                        h->feedback()._toast_answer("Not enough spare wraithkin.");
                        return;
                    }
                    // A full row ignores further taps without a message. The spare check comes
                    // first, so a tap that fails both tests still gets its toast.
                    if (int64_t(mm.picks.size()) >= fm::doc(*g).max_material)
                        return;
                    mm.picks.push_back(k);
                    remember(*h, mm);
                    fam_combine_page(*h);
                },
                picked > 0, false, fam_equipped_anywhere(state, k)));
        }
        box.add_child(std::move(grid));
    }
    if (!any)
        box.add_child(
            fam_text(host, "None yet. Summon wraithkin.", ui_kit::FONT_BODY, ui_kit::MUTED, "CombineNone"));

    // Asked even for an empty pick list: the quote then fails, its reason explains the button, and
    // a quote without a chance is shown as "-".
    const Dict quote = fm::combine_quote(c, state, m.picks);
    const bool ok = json::flag(quote, "ok");
    auto *prices = box.make_child<HBoxContainer>("CombineQuote");
    prices->set_alignment(BoxAlign::Center);
    prices->set_mouse_filter(MouseFilter::Ignore);
    const bool has_chance = quote.contains("chance");
    auto chance =
        wk::reward_chip(host, wk::Icon(STAR_ICON),
                        has_chance ? fill("%d%%", {int64_t(json::num(quote, "chance"))}) : "-", !has_chance);
    chance->set_name("CombineChance");
    prices->add_child(std::move(chance));
    const int64_t cost = json::whole(quote, "soul");
    auto soul = wk::reward_chip(host, wk::Icon(SOUL_ICON), fam_short(double(cost)), fam_soul(state) < cost);
    soul->set_name("CombineSoulCost");
    prices->add_child(std::move(soul));

    if (page.actions) {
        auto go = widgets::small_button(
            host.kit(), fill("COMBINE (%d)", {int64_t(m.picks.size())}),
            [h] {
                GameState *g = h->session().game();
                if (!g)
                    return;
                Memory mm = memory(*h);
                // Quoted again at the tap, because the page may be older than the state. A refusal
                // here is explained in the page's own words, while a refusal from combine itself
                // comes with its own message and a rebuild.
                const Dict again = fm::combine_quote(fm::doc(*g), g->state(), mm.picks);
                if (!json::flag(again, "ok")) {
                    h->feedback()._toast_answer(fam_quote_reason(again));
                    return;
                }
                const Dict result = fm::combine(*g, mm.picks);
                if (!json::flag(result, "ok")) {
                    h->feedback().play_ui_cue("error");
                    h->feedback()._toast_answer(json::text(result, "message"));
                    fam_combine_page(*h);
                    return;
                }
                // The copies behind the picks have been spent, so the list must be emptied before
                // it is stored. The first result becomes the selection, so opening its slot page
                // shows the new copy; with no result the old selection stays, and fam_slot_page
                // replaces it if it is used up.
                mm.picks.clear();
                const List &got = json::list(result, "got");
                if (!got.empty() && got.front().is_string())
                    mm.selected = std::string(got.front().get_string());
                remember(*h, mm);
                // "ok" says that the combine took place and "win" whether it succeeded, so a
                // failed roll also gets this far and has its own sound.
                h->feedback().play_ui_cue(json::flag(result, "win") ? "upgrade" : "upgrade_fail");
                h->feedback()._toast_message(json::text(result, "message"));
                fam_combine_page(*h);
            },
            ok);
        go->set_name("FamiliarCombineGo");
        go->set_auto_translate(AutoTranslate::Off);
        if (!ok)
            go->set_modulate(Color(1, 1, 1, wk::CHIP_DIM));
        page.actions->add_child(std::move(go));
    }
}

} // namespace

// Without a stored record the defaults of Memory apply, and a missing tab or slot reads as "kin"
// or "attribute". The keys come back unchecked: picks and selection may name copies that are no
// longer owned, so the pages test them against the state.
Memory memory(const ScreenHost &host) {
    Memory m;
    const Value v = host.get_meta(FAM_MEMORY_MARK);
    if (!v.is_object())
        return m;
    const Dict &d = v.get_object();
    m.tab = json::text(d, "tab", "kin");
    m.slot_open = json::text(d, "slot_open", "attribute");
    m.selected = json::text(d, "selected");
    for (const Value &p : json::list(d, "picks"))
        if (p.is_string())
            m.picks.emplace_back(p.get_string());
    return m;
}

// Overwrites the whole record, so a caller reads memory first, changes its field and writes
// everything back. Being meta on the host, the record survives the rebuilds that replace the
// pages' widgets.
void remember(ScreenHost &host, const Memory &m) {
    List picks;
    for (const std::string &p : m.picks)
        picks.emplace_back(p);
    host.set_meta(
        FAM_MEMORY_MARK,
        Dict{{"tab", m.tab}, {"slot_open", m.slot_open}, {"selected", m.selected}, {"picks", picks}});
}

// Only 11 and 33 have a bundle price. With price1 at 100 and price11 at 1000, one costs 100, 11
// cost 1000, 33 cost 3000 and 5 cost 500.
int64_t price(const fm::Content &c, int64_t n) {
    return n == 33 ? 3 * c.price11 : n == 11 ? c.price11 : c.price1 * n;
}

// The game is checked before the unlock, and if either test fails the memory is left alone, so the
// wanted tab is still there for the next call. A tab name that is not recognised opens the kin
// page.
void show(ScreenHost &host) {
    if (!fam_ready(host) || !content_unlocks_ui::check(host, "wraithkin"))
        return;
    const Memory m = memory(host);
    if (m.tab == "summon")
        fam_summon_page(host);
    else if (m.tab == "combine")
        fam_combine_page(host);
    else if (m.tab == "slot")
        fam_slot_page(host, m.slot_open);
    else
        fam_kin_page(host);
}

// Any other name is stored as "kin", so the memory holds only tabs that show knows. "slot" reopens
// the slot last stored by open_slot.
void open_tab(ScreenHost &host, std::string_view which) {
    Memory m = memory(host);
    m.tab = which == "summon" || which == "combine" || which == "slot" ? std::string(which) : "kin";
    remember(host, m);
    show(host);
}

void open_slot(ScreenHost &host, std::string_view slot) {
    Memory m = memory(host);
    m.slot_open = slot_caption(slot).empty() ? "attribute" : std::string(slot);
    m.tab = "slot";
    remember(host, m);
    show(host);
}

// Leaves the memory as it is, so a later show returns to the tab that was open before the odds.
void odds(ScreenHost &host) {
    if (!fam_ready(host) || !content_unlocks_ui::check(host, "wraithkin"))
        return;
    fam_odds_sheet(host);
}

// Shows summoned keys in the order they were given. It needs only the keys, so paid and advert
// summons share it.
void _results(ScreenHost &host, const std::vector<std::string> &got) {
    GameState *game = host.session().game();
    if (!game)
        return;
    const fm::Content &c = fm::doc(*game);
    ResourceCache *cache = host.tree() ? host.tree()->service<ResourceCache>() : nullptr;
    const Exists exists = exists_in(cache);
    std::vector<summon_reveal::Row> rows;
    for (const std::string &k : got) {
        const fm::Copy copy = fm::parse(k);
        summon_reveal::Row row;
        row.rarity = std::string(rarity(c, copy.level));
        row.rarity_text = std::string(skill_rarity::display(row.rarity));
        row.texture = form_path(copy.id, copy.level, exists);
        row.name = c.name(copy.id);
        rows.push_back(std::move(row));
    }
    summon_reveal::Options options;
    options.named = true;
    options.skip = true;
    ScreenHost *h = &host;
    // Read after the summon has been carried out, so the repeat buttons are judged by the diamonds
    // that are left.
    const int64_t wallet = fam_diamonds(game->state());
    for (int64_t n : {int64_t(1), int64_t(11), int64_t(33)}) {
        const int64_t cost = price(c, n);
        // The largest repeat is offered only while it can be paid.
        if (n == 33 && wallet < cost)
            continue;
        summon_reveal::RepeatEntry entry;
        entry.count = int(n);
        entry.cost = fam_short(double(cost));
        entry.icon = std::string(DIAMOND);
        // Repeats of 1 and 11 stay in the list when they cannot be paid and are only disabled.
        // With 1000 diamonds left and a price11 of 1200, the 11 is greyed and the 33 is missing
        // altogether.
        entry.disabled = wallet < cost;
        entry.call = [h, n] { fam_go(*h, n); };
        options.repeat.push_back(std::move(entry));
    }
    options.on_confirm = [h] { fam_summon_page(*h); };
    summon_reveal::open(host, rows, options);
}

// False means only that the page name is unknown. True does not promise an open page, because show
// and odds return quietly when the game is not ready or the unlock check fails.
bool open_scene(ScreenHost &host, std::string_view page) {
    if (page.empty() || page == "kin")
        open_tab(host, "kin");
    else if (page == "summon" || page == "combine")
        open_tab(host, page);
    else if (page == "odds")
        odds(host);
    else if (page == "kinship")
        familiar_extras_ui::mastery(host);
    else if (page == "ossuary")
        familiar_extras_ui::altar(host);
    else if (page == "crypt")
        familiar_extras_ui::sanctuary(host);
    else if (page == "covens")
        familiar_extras_ui::presets(host);
    else
        return false;
    return true;
}

} // namespace familiars_ui
