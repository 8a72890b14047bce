/*
 * Supplies familiar visuals to other screens: a tint per element, and one picture fused from the
 * equipped battle and weapon familiars. The fused control is built from the saved state through
 * familiars::equipped, with each id turned into a file path and looked up in the resource cache.
 * Opening the familiars screen itself only writes a log line.
 */
#include "progression/familiars_ui.h"

#include "base/log.h"
#include "engine/resources.h"
#include "engine/widgets.h"
#include "progression/familiars.h"

namespace familiars_ui {

Color element_tint(std::string_view element) {
    for (const auto &[name, tint] : ELEMENT_TINT)
        if (name == element)
            return tint;
    // Reached for an empty element too, so a strike without an attribute familiar still has a
    // tint.
    return NO_ELEMENT_TINT;
}

// Slashes and dots are refused, so an accepted id always names one file directly under ART_DIR.
std::string art_path(std::string_view id) {
    if (id.empty() || id.size() > 48)
        return "";
    for (char c : id)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return "";
    return std::string(ART_DIR) + std::string(id) + ".png";
}

std::unique_ptr<Control> fused_preview(const Dict &state, float px, ResourceCache *art) {
    const familiars::Equipped battle = familiars::equipped(state, familiars::BATTLE);
    if (battle.id.empty())
        return nullptr;
    auto holder = std::make_unique<Control>("FusedFamiliarArt");
    holder->set_mouse_filter(MouseFilter::Ignore);
    holder->set_custom_minimum_size({px * 1.5f, px});
    holder->set_size({px * 1.5f, px});
    const familiars::Equipped weapon = familiars::equipped(state, familiars::WEAPON);
    // The weapon goes first, so the battle familiar stands in front of it.
    const std::pair<std::string, Rect2> parts[] = {
        {weapon.id, Rect2(px * 0.5f, 0, px, px)},
        {battle.id, Rect2(0, 0, px, px)},
    };
    for (const auto &[id, place] : parts) {
        const std::string path = art_path(id);
        if (!art || path.empty() || !art->exists(path))
            continue;
        TextureRef texture = art->texture(path);
        if (!texture)
            continue;
        auto *picture = holder->make_child<TextureRect>(id == battle.id ? "FusedBattle" : "FusedWeapon");
        picture->set_texture(std::move(texture));
        picture->set_ignore_texture_size(true);
        picture->set_stretch_mode(StretchMode::KeepAspectCentered);
        picture->set_filter(CanvasItem::FilterMode::Nearest);
        picture->set_mouse_filter(MouseFilter::Ignore);
        // Shares of the holder, so the holder may be stretched.
        const Vec2 size = holder->size();
        // With px 64 the holder is 96 by 64: the weapon spans 32 to 96, giving anchors 1/3 to 1,
        // and the battle familiar 0 to 2/3.
        picture->set_anchors(Sides(place.left() / size.x, place.top() / size.y, place.right() / size.x,
                                   place.bottom() / size.y));
        picture->set_offsets(Sides(0, 0, 0, 0));
    }
    return holder;
}

// Pictures are the only children fused_preview adds, so none means every picture was left out.
bool has_art(const Control &fused) {
    return fused.child_count() > 0;
}

void show(ScreenHost & /*host*/) {
    log_line::info("FAMILIARS_SCREEN", "open");
}

} // namespace familiars_ui
