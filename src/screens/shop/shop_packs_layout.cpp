// The pack kit's amount texts for cards and tiles, and the layout helpers of the shop's composed
// windows: a fixed-layout canvas on which every element stands at an absolute rectangle from the
// window frame's corner, with the window's own close button moved onto it.

#include "base/big_number.h"
#include "base/format.h"
#include "base/json.h"
#include "engine/containers.h"
#include "engine/font.h"
#include "engine/resources.h"
#include "engine/style_box.h"
#include "engine/text_layout.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "screens/shop/shop_packs.h"
#include "ui/host_modals.h"
#include "ui/offer_fx.h"
#include "ui/screen_host.h"
#include "ui/screen_pass.h"
#include "ui/ui_kit.h"

#include <algorithm>
#include <string>

namespace shop_packs {

// A negative number is shown as 0, so -5 gives "0".
std::string thousands(int64_t n) {
    return group_thousands(std::to_string(n < 0 ? 0 : n));
}

// The order of the cases matters. Mantles and looks have their own text and leave first. Hero
// types come before the size check, so they show "×" and the whole count however large it is.
// Other amounts are written out up to 999,999 and handed to the short form from 1,000,000 on. A
// missing amount counts as 1.
std::string card_amount(const Dict &reward, bool abbreviated) {
    const std::string type = json::text(reward, "type");
    if (type == "mantle" || type == "look")
        return amount_text(reward, abbreviated);
    const int64_t amount = json::whole(reward, "amount", 1);
    if (hero_type(type))
        return fill("×%d", {amount});
    if (amount < 1'000'000)
        return thousands(amount);
    return BigNumber::short_text(double(amount), abbreviated);
}

// Reads the abbreviation setting at the moment of the call, so a later change of it does not touch
// texts already made.
std::string card_amount(const Dict &reward) {
    return card_amount(reward, BigNumber::abbreviate);
}

namespace {

// Kept in the resource cache, so the choice holds for everything that shares that cache. It starts
// as on, which means animation runs until set_animate turns it off.
struct AnimateSwitch {
    bool on = true;
};

ResourceCache *layout_cache(const Node &node) {
    return node.tree() ? node.tree()->service<ResourceCache>() : nullptr;
}

// The rules are hidden and not removed, so the tree keeps its shape while it is being walked.
void hide_rules(Node &root) {
    screen_pass::walk(root, [](Node &n) {
        if (auto *rule = dynamic_cast<HSeparator *>(&n))
            rule->hide();
        return true;
    });
}

} // namespace

bool animate(ResourceCache *files) {
    return files ? files->kept<AnimateSwitch>().on : true;
}

// Without a cache there is nowhere to keep the choice: the call does nothing and animate goes on
// answering true.
void set_animate(ResourceCache *files, bool on) {
    if (files)
        files->kept<AnimateSwitch>().on = on;
}

// Stacks the layers on one centre, glows first so that the art lies on top. The stage takes up
// only `px` in the layout, and the glows may reach past it: with `px` 100 and rays, the rays are
// 210 wide, 55 beyond each side, and the halo is 130. Without rays a fainter halo has the size of
// the art.
std::unique_ptr<Control> _chest_stage(ScreenHost &host, std::string_view art, Color glow, float px,
                                      std::string name, bool rays) {
    auto stage = std::make_unique<Control>(std::move(name));
    stage->set_custom_minimum_size({px, px});
    stage->set_mouse_filter(MouseFilter::Ignore);
    stage->set_v_size_flags(SizeFlags{Place::Center, false});
    auto layer = [&](std::string_view path, float factor, Color tint, bool is_glow) {
        auto pic = _art(host, path, px * factor);
        pic->set_name(is_glow ? "PackArtGlow" : "PackArt");
        pic->set_meta(screen_pass::NO_TILE_BACKING, true);
        if (is_glow) {
            pic->set_meta(screen_pass::LIGHT_OVERLAY, true);
            pic->set_filter(CanvasItem::FilterMode::Linear);
            pic->set_modulate_color(tint);
        }
        const float side = px * factor;
        // All four anchors sit at the centre and the offsets go half a side each way, so a layer
        // stays centred whatever its factor.
        pic->set_anchors(Sides(0.5f));
        pic->set_offsets(Sides(-side / 2, -side / 2, side / 2, side / 2));
        stage->add(std::move(pic));
    };
    // Works on a copy of the colour, so `glow` itself keeps its alpha for the next layer.
    auto alpha = [](Color c, float a) {
        c.a = a;
        return c;
    };
    if (rays) {
        layer(offer_fx::RAYS, 2.1f, alpha(offer_fx::lightened(glow, 0.3f), 0.8f), true);
        layer(offer_fx::HALO, 1.3f, alpha(glow, 0.65f), true);
    } else {
        layer(offer_fx::HALO, 1.0f, alpha(glow, 0.45f), true);
    }
    layer(art, 1.0f, WHITE, false);
    return stage;
}

int seal_word_px(ScreenHost &host) {
    const std::string word = upper_case(ui_kit::tr_text(host, "VALUE"), "");
    FontRef font = ui_kit::face(host);
    // Without a font the width is estimated at 0.62 of the 16 px size per character: "VALUE" gives
    // 49.6, rounded up to 50, and 59 with the 9 added below.
    const float width = font ? font->string_width(word, 16) : 0.62f * 16 * float(word.size());
    return int(std::ceil(width)) + 9;
}

// The part to take off at the top and again at the bottom: a least height of 64 drawn as 44 gives
// 10. A button already lower than the wanted height gives 0, so it is never drawn larger.
float shrink_cut(float least_h, float visual_h) {
    return std::max(0.0f, (least_h - visual_h) / 2);
}

// Makes a button look lower without making it smaller. Negative expand margins pull the drawn box
// in at the top and bottom, while the vertical content margins stay as they were. The cut is
// measured once, before any style is replaced, so all states shrink alike. Each state's box is
// cloned first, so other buttons with the same theme keep theirs.
void shrink_draw(Button &button, float visual_h, float pad) {
    const float cut = shrink_cut(button.combined_minimum_size().y, visual_h);
    for (std::string_view state : {"normal", "hover", "pressed", "focus", "disabled", "hover_pressed"}) {
        StyleBoxRef had = button.theme_stylebox(state);
        if (!had)
            continue;
        std::shared_ptr<StyleBox> copy = had->clone();
        const Sides e = copy->expand_margins();
        copy->set_expand_margins(Sides(e.left, -cut, e.right, -cut));
        const Sides c = copy->content_margins();
        copy->set_content_margins(Sides(pad, c.top, pad, c.bottom));
        button.add_theme_stylebox_override(state, copy);
    }
}

// With all anchors at 0 the offsets are plain distances from the parent's top left corner: a
// rectangle at (117, 94) of 104 by 40 becomes the sides 117, 94, 221, 134.
Control *_place(Control &parent, std::unique_ptr<Control> child, const Rect2 &rect) {
    child->set_anchors(Sides(0, 0, 0, 0));
    child->set_offsets(Sides(rect.position.x, rect.position.y, rect.position.x + rect.size.x,
                             rect.position.y + rect.size.y));
    return parent.add(std::move(child));
}

Control *popup_layout(ScreenHost &host, VBoxContainer &box, float h, float w, const Rect2 &close_rect) {
    if (PanelContainer *panel = host.modals().modal_panel()) {
        panel->set_custom_minimum_size({w, panel->custom_minimum_size().y});
        panel->set_h_size_flags(SizeFlags{Place::Center, false});
    }
    auto *outer = box.make_child<Control>("OfferLayout");
    outer->set_custom_minimum_size({w - 54, h - 32});
    outer->set_mouse_filter(MouseFilter::Pass);
    auto *canvas = outer->make_child<Control>(std::string(CANVAS));
    canvas->set_anchors(Sides(0, 0, 0, 0));
    // A first guess at the frame's corner, `w` by `h` in size. _own_close later replaces it with
    // the measured position.
    canvas->set_offsets(Sides(-POP_PAD, -POP_PAD, w - POP_PAD, h - POP_PAD));
    canvas->set_mouse_filter(MouseFilter::Pass);
    // _own_close runs later and is handed only the canvas, so the rectangle travels with it as
    // metadata.
    canvas->set_meta("close_rect", List{close_rect.position.x, close_rect.position.y, close_rect.size.x,
                                        close_rect.size.y});
    NodeRef canvas_ref(canvas);
    NodeRef host_ref(&host);
    ScreenHost *hp = &host;
    if (Tree *tree = host.tree())
        tree->defer(canvas, [hp, host_ref, canvas_ref] {
            // The window or the host may be gone by the time this runs. The raw pointer is used
            // only after the reference says that the host is alive.
            if (host_ref.alive())
                _own_close(*hp, canvas_ref);
        });
    return canvas;
}

// Moves the close button onto the canvas, hides the rest of the window and lines the canvas up
// with the panel. It runs twice for a window, so each step must bear repeating. It does nothing
// when the canvas is gone or does not belong to the panel now open, as when another window has
// taken its place.
void _own_close(ScreenHost &host, const NodeRef &canvas_ref) {
    auto *canvas = canvas_ref.as<Control>();
    PanelContainer *panel = host.modals().modal_panel();
    if (!canvas || !panel || !panel->is_ancestor_of(canvas))
        return;
    const List &r = json::list(canvas->meta(), "close_rect");
    Rect2 close_rect = r.size() == 4 ? Rect2(float(r[0].to_number<double>()), float(r[1].to_number<double>()),
                                             float(r[2].to_number<double>()), float(r[3].to_number<double>()))
                                     : CLOSE_RECT;
    // The close button hangs past the panel's right edge: on a phone with a notch it moves in to keep
    // inside the safe area. The panel sits centred in the room the margins leave.
    if (Tree *tree = host.tree()) {
        const Sides safe = host.modals().safe_margins();
        const float view_w = tree->platform().view_size().x;
        const float panel_left =
            safe.left + (view_w - safe.horizontal() - panel->custom_minimum_size().x) / 2;
        // With a view of 700, a right margin of 40 and a panel of 646, the panel starts at 7. A
        // button whose right edge is at 660 on the canvas would end at 667, past the limit of 660,
        // and moves in by 7.
        if (const float spill = panel_left + close_rect.right() - (view_w - safe.right); spill > 0)
            close_rect.position.x -= spill;
    }
    if (Button *close = host.modals().modal_close(); close && close->parent() != canvas) {
        // The header must be noted before the move, because afterwards the button's parent is the
        // canvas.
        Node *header = close->parent();
        close->reparent(canvas);
        close->set_z_index(4);
        close->set_anchors(Sides(0, 0, 0, 0));
        close->set_offsets(Sides(close_rect.position.x, close_rect.position.y,
                                 close_rect.position.x + close_rect.size.x,
                                 close_rect.position.y + close_rect.size.y));
        if (auto *hc = dynamic_cast<CanvasItem *>(header))
            hc->hide();
        // The canvas and its close button reach past the scroll area, which would otherwise cut
        // them off.
        for (Node *n = canvas->parent(); n && n != panel; n = n->parent())
            if (auto *scroll = dynamic_cast<ScrollContainer *>(n))
                scroll->set_clip_contents(false);
    }
    // Climbs from the canvas to the panel and hides everything beside that path. The close button
    // must already be on the canvas here, or it would vanish along with its header.
    for (Node *child = canvas; child && child != panel; child = child->parent()) {
        Node *up = child->parent();
        if (!up)
            break;
        for (Node *sibling : up->children())
            if (sibling != child && !sibling->is_ancestor_of(canvas))
                if (auto *item = dynamic_cast<CanvasItem *>(sibling))
                    item->hide();
    }
    if (auto *outer = dynamic_cast<Control *>(canvas->parent())) {
        // The distance from the outer box to the panel puts the canvas on the panel's corner: with
        // the panel at (37, 100) and the box at (64, 116), the offsets start at -27, -16. The size
        // is kept.
        const Vec2 at = panel->global_position() - outer->global_position();
        const Vec2 size = canvas->size();
        canvas->set_offsets(Sides(at.x, at.y, at.x + size.x, at.y + size.y));
    }
    // Hiding the siblings can shift the layout, so the position is measured again one frame later.
    // The mark is set before that run is scheduled, so the second run does not ask for a third.
    if (!screen_pass::marked(*canvas, "_relaid")) {
        canvas->set_meta("_relaid", true);
        ScreenHost *hp = &host;
        NodeRef host_ref(&host);
        if (Tree *tree = host.tree())
            tree->after_frames(canvas, 1, [hp, host_ref, canvas_ref] {
                if (host_ref.alive())
                    _own_close(*hp, canvas_ref);
            });
    }
}

void _bare_window(ScreenHost &host) {
    PanelContainer *panel = host.modals().modal_panel();
    if (!panel)
        return;
    panel->add_theme_stylebox_override("panel", std::make_shared<StyleBoxEmpty>());
    hide_rules(*panel);
    ScreenHost *hp = &host;
    NodeRef host_ref(&host);
    if (Tree *tree = host.tree()) {
        // The header is stripped once as soon as the tree gets to it and again a frame later,
        // which also catches parts added in between. _strip_header only hides and restyles, so
        // repeating it does no harm.
        tree->defer(panel, [hp, host_ref] {
            if (host_ref.alive())
                _strip_header(*hp);
        });
        tree->after_frames(panel, 1, [hp, host_ref] {
            if (host_ref.alive())
                _strip_header(*hp);
        });
    }
}

void _strip_header(ScreenHost &host) {
    Button *close = host.modals().modal_close();
    if (!close || !close->parent())
        return;
    Node *header = close->parent();
    // Once _own_close has moved the button, its parent is the canvas, and stripping that would
    // hide the labels of the window's own content.
    if (header->name() == CANVAS)
        return;
    if (auto *row = dynamic_cast<BoxContainer *>(header))
        row->set_alignment(BoxAlign::End);
    screen_pass::walk(*header, [close](Node &n) {
        // Answering false keeps the walk out of the close button, so a label inside it stays
        // visible.
        if (&n == close)
            return false;
        if (auto *label = dynamic_cast<Label *>(&n))
            label->hide();
        else if (auto *b = dynamic_cast<Button *>(&n); b && b->text() == "?")
            b->hide();
        else if (n.name() == "WindowTitleBand")
            if (auto *c = dynamic_cast<CanvasItem *>(&n))
                c->hide();
        return true;
    });
    if (auto *hc = dynamic_cast<Control *>(header))
        hc->add_theme_stylebox_override("panel", std::make_shared<StyleBoxEmpty>());
    if (auto *up = dynamic_cast<PanelContainer *>(header->parent()))
        up->add_theme_stylebox_override("panel", std::make_shared<StyleBoxEmpty>());
}

// Finds the title by its exact text, so it must be called after the title is set, and it affects
// every label in the panel with that text. The text is then shown as it stands and not translated
// again.
void _keep_title(ScreenHost &host, const std::string &text) {
    PanelContainer *panel = host.modals().modal_panel();
    if (!panel)
        return;
    screen_pass::walk(*panel, [&text](Node &n) {
        if (auto *label = dynamic_cast<Label *>(&n); label && label->text() == text)
            label->set_auto_translate(AutoTranslate::Off);
        return true;
    });
}

} // namespace shop_packs
