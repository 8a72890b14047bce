/*
 * Builds the framed look of a window from two sources: a part's picture when the resource cache
 * has it, or a flat bronze-edged box. Cards, slots and framed pictures all get their frame from
 * one box maker, which keeps its boxes with the resource cache of the tree they were made for. A
 * whole window is dressed in one deferred walk that sorts its controls into slots, cards and
 * primary buttons. A mark on the root and on each dressed card or slot keeps that walk from
 * dressing them twice.
 */
#include "ui/redesign_d_kit.h"

#include "engine/resources.h"
#include "engine/tree.h"
#include "ui/button_skin_v2.h"
#include "ui/icon_fit.h"
#include "ui/screen_pass.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace redesign_d_kit {

namespace {

namespace wk = window_kit;

constexpr std::string_view PENDING = "redesign_pending";

// Every argument that shapes a box goes into its key; one left out would make different boxes
// share an entry. A "slot" with margin 12, pads of 4 and a white tint gives
// "slot|12|4,4,4,4|1,1,1,1".
std::string key_of(std::string_view part, float margin, const Sides &pad, Color tint) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "%.*s|%g|%g,%g,%g,%g|%g,%g,%g,%g", int(part.size()), part.data(),
                  double(margin), double(pad.left), double(pad.top), double(pad.right), double(pad.bottom),
                  double(tint.r), double(tint.g), double(tint.b), double(tint.a));
    return buf;
}

// Null for a control not yet in a tree, so skinning it before it is added gives the flat box even
// where the picture is packaged.
ResourceCache *files_near(const Node *near) {
    return near && near->tree() ? near->tree()->service<ResourceCache>() : nullptr;
}

Color times(Color a, Color b) {
    return Color(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
}

bool named_in(const Node &node, const std::vector<std::string> &names) {
    return std::find(names.begin(), names.end(), node.name()) != names.end();
}

} // namespace

Color _rim_tint(Color c) {
    // A channel of 0.2 becomes 0.4, while 1 stays 1; the source alpha is dropped.
    auto up = [](float v) { return v + (1 - v) * 0.25f; };
    return Color(up(c.r), up(c.g), up(c.b), 1);
}

namespace {

// The parts boxes made over one resource cache, kept with it: a box cut from a picture holds that
// cache's texture, which only the screens drawing through the same cache may share.
struct RedesignPartBoxes {
    std::map<std::string, StyleBoxRef, std::less<>> boxes;
};

StyleBoxRef make_part_box(std::string_view part, float margin, const Sides &pad, Color tint,
                          ResourceCache *files, const std::string &path) {
    if (files)
        if (TextureRef t = files->texture(path)) {
            auto box = std::make_shared<StyleBoxTexture>();
            box->texture = t;
            box->texture_margins = Sides(std::max(0.0f, margin));
            box->modulate = tint;
            box->set_content_margins(pad);
            return box;
        }
    // The tint reaches only the edge here, whereas on the picture it colours the whole box.
    auto box = ui_kit::flat(part == "slot" ? wk::TILE_FILL : PANEL_FILL, times(BRONZE, tint), 2, 6);
    box->set_content_margins(pad);
    return box;
}

} // namespace

StyleBoxRef part_box(std::string_view part, float margin, const Sides &pad, Color tint, const Node *near) {
    const std::string path = std::string(PARTS_DIR) + std::string(part) + ".png";
    ResourceCache *files = files_near(near);
    if (!files)
        return make_part_box(part, margin, pad, tint, nullptr, path);
    // Keyed by whether the picture is there too: the cache may learn of it later.
    const bool art = files->exists(path);
    auto &boxes = files->kept<RedesignPartBoxes>().boxes;
    std::string key = key_of(part, margin, pad, tint) + (art ? "|art" : "");
    // The kept box itself is handed out, so altering it later would change every control that
    // wears it.
    if (auto it = boxes.find(key); it != boxes.end())
        return it->second;
    StyleBoxRef made = make_part_box(part, margin, pad, tint, art ? files : nullptr, path);
    boxes.emplace(std::move(key), made);
    return made;
}

Control &skin_card(Control &card, float pad) {
    const std::string state = json::text(card.meta(), "row_state");
    const Sides inner(pad, pad * 0.6f, pad, pad * 0.6f);
    Color tint = WHITE;
    // Channels above 1 brighten: on the flat box the bronze edge's red goes from about 0.66 to
    // 0.86.
    if (state == "ready")
        tint = Color(1.3f, 1.15f, 0.8f, 1);
    card.add_theme_stylebox_override("panel", part_box("panel", 16, inner, tint, &card));
    // White is set for the other states too, so a card skinned again after leaving "done" loses
    // its dimming.
    card.set_modulate(state == "done" ? Color(0.72f, 0.72f, 0.72f, 1) : WHITE);
    card.set_meta(SKINNED, true);
    return card;
}

Control &skin_slot(Control &tile, Color rim) {
    tile.add_theme_stylebox_override("panel", part_box("slot", 12, Sides(4), _rim_tint(rim), &tile));
    tile.set_meta(SKINNED, true);
    return tile;
}

std::unique_ptr<PanelContainer> framed_art(const std::string &path, float height, const std::string &name) {
    auto panel = std::make_unique<PanelContainer>(name.empty() ? "FramedArt" : name);
    // No node is passed, so this frame is the flat box, made for this panel alone.
    panel->add_theme_stylebox_override("panel", part_box("panel", 16, Sides(6)));
    panel->set_custom_minimum_size({0, std::max(0.0f, height)});
    panel->set_h_size_flags(EXPAND_FILL);
    panel->set_clip_contents(true);
    panel->set_mouse_filter(MouseFilter::Pass);
    if (!path.empty()) {
        auto art = wk::_art(wk::Icon(path), 0);
        art->set_name("FramedArtPicture");
        art->set_custom_minimum_size({0, 0});
        // Covering keeps the picture's proportions and lets it overflow the frame, which is why
        // the panel clips its contents.
        art->set_stretch_mode(StretchMode::KeepAspectCovered);
        panel->add(std::move(art));
    }
    return panel;
}

std::unique_ptr<PanelContainer> pill(const Node &near, const std::string &icon, const std::string &words,
                                     const std::string &name, Color edge, float icon_px) {
    auto p = std::make_unique<PanelContainer>(name.empty() ? "Pill" : name);
    auto style = ui_kit::flat(PANEL_FILL, edge, 2, 16);
    style->set_content_margins(Sides(10, 3, 12, 3));
    p->add_theme_stylebox_override("panel", style);
    p->set_mouse_filter(MouseFilter::Pass);
    auto *row = p->make_child<HBoxContainer>("PillRow");
    row->set_mouse_filter(MouseFilter::Ignore);
    row->add_theme_constant_override("separation", 6);
    // With no icon the row holds the words alone, without an empty gap before them.
    if (!icon.empty())
        row->add(wk::_art(wk::Icon(icon), icon_px))->set_name("PillIcon");
    auto text = ui_kit::label(near, words, ui_kit::FONT_SMALL, ui_kit::BONE, 3);
    text->set_name("PillText");
    row->add(std::move(text));
    return p;
}

Button &ember_button(const Node &near, Button &button) {
    button_skin_v2::plate(near, button, "ember");
    return button;
}

void skin_deferred(Control &root, bool ember, std::vector<std::string> slots,
                   std::vector<std::string> cards) {
    if (root.has_meta(SKINNED))
        return;
    // The name lists are moved into the callback because it runs after this call has returned.
    screen_pass::later(
        NodeRef(&root), PENDING, [ember, slots = std::move(slots), cards = std::move(cards)](Node &n) {
            // Tested again because another pass may have marked the window between the request and
            // this run.
            if (n.has_meta(SKINNED))
                return;
            n.set_meta(SKINNED, true);
            // Compared by reference below: a button counts as primary only while it wears this
            // very box, not one that merely looks the same.
            const StyleBoxRef primary = button_skin_v2::box("ember", "normal");
            screen_pass::walk(n, [&](Node &node) {
                auto *c = dynamic_cast<Control *>(&node);
                if (!c || screen_pass::marked(*c, SKINNED))
                    return true;
                // Slots are tested first, so a panel named as a slot stays one even if it also
                // carries a `row_state` or is named among the cards.
                if (named_in(node, slots)) {
                    skin_slot(*c);
                } else if (dynamic_cast<PanelContainer *>(c) &&
                           (c->has_meta("row_state") || named_in(node, cards))) {
                    skin_card(*c);
                } else if (auto *b = dynamic_cast<Button *>(c)) {
                    // Compact buttons keep their look in either mode. With `ember` set, a button
                    // without text still changes only if it already wears the primary box.
                    if (!screen_pass::marked(*b, screen_pass::COMPACT_MARKER) &&
                        (b->theme_stylebox("normal") == primary || (ember && !b->text().empty())))
                        ember_button(*b, *b);
                }
                return true;
            });
        });
}

TextureRef ink_of(const TextureRef &texture) {
    if (!texture)
        return nullptr;
    return icon_fit::tight(texture);
}

TextureRef ink_cropped(std::string_view path, const Node *near) {
    ResourceCache *files = files_near(near);
    if (path.empty() || !files || !files->exists(path))
        return nullptr;
    TextureRef t = files->texture(path);
    // A file that is listed but yields no texture also ends as none, so callers need only test the
    // result.
    return t ? icon_fit::tight(t, files) : nullptr;
}

} // namespace redesign_d_kit
